// Shows a process's instruction document with the viewer of the setting "InstructionViewer".
#pragma once

#include "base/process_model.h"

// Starts the viewer on documentPath, working in the root of drive C, without waiting for it.
// An empty or missing setting opens the document with the system's own handler. Returns 1
// when a viewer was started.
u32 StartInstructionViewer(const char* documentPath);
