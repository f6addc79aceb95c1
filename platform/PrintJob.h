#pragma once

#include <string>

// A document to print: an HTML page laid out right to left, one page where it
// fits. Both texts are Windows-1256; the HTML is the caller's, escaped where
// it holds outside text.
struct CPrintJob {
    std::string strTitle;  // the print queue's and the PDF's title
    std::string strHtml;
};

enum class EPrintResult {
    Printed,    // sent to the printer or written to the file
    Cancelled,  // the user closed the print dialog
    Failed,     // no printing here, or the page could not be written
};

// Prints through the current backend: the desktop's print dialog (with "save
// as PDF"), or whatever a headless backend does with the request.
EPrintResult PrintDocument(const CPrintJob& job);
