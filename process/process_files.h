// Process files on disk: the open and save dialogs, the reader and the writer (Win32).
#pragma once

#include <windows.h>
#include <commdlg.h>

#include "base/process_model.h"

// Reads a process file into the two buffers and its tail into the live settings. Nothing
// changes unless the whole file reads: a failure reports File Error 1 (after System Error 5
// for an unknown version) and returns 0.
u32 ReadProcessFile(const char* path, ProcessHeader* header, ProcessStep* steps);
// As ReadProcessFile, into a record of the caller's own; the live settings are left alone.
u32 ReadProcessFileCopy(const char* path, ProcessRecord* process);

// ReadProcessFile into CurrentProcess; the instruction document becomes the file's own (the
// same path with ".pdf"), or none when the file did not read.
u32 ReadCurrentProcessFile(const char* path);

// The open dialog with path's text as the initial name; reads the chosen file into
// CurrentProcess (ReadCurrentProcessFile) and shows its instruction document. 0 when cancelled
// or not read.
u32 OpenProcessFile(HWND owner, char* path, u32 size);

// The save dialog; writes CurrentProcess as version 2 and copies the instruction document
// beside it. 0 when cancelled, not creatable (silently) or not written (File Error 1).
u32 SaveProcessFile(HWND owner);

// The dialog records the two functions above show, for the component tests.
void BuildProcessOpenDialog(OPENFILENAMEA* dialog, HWND owner, char* path, u32 size);
void BuildProcessSaveDialog(OPENFILENAMEA* dialog, HWND owner, char* path, u32 size);
