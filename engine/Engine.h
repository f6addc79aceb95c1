#pragma once

// What the screens call: the working-memory operations and the running of
// inferences over the knowledge-base document.
#include "engine/Firing.h"
#include "engine/WorkingMemoryOps.h"
