/*
 * Passes a print job to the current backend; the base class version answers Failed.
 */
#include "platform/PrintJob.h"

#include "platform/Backend.h"

EPrintResult CPlatformBackend::PrintDocument(const CPrintJob&) {
    return EPrintResult::Failed;
}

EPrintResult PrintDocument(const CPrintJob& job) {
    return GetBackend().PrintDocument(job);
}
