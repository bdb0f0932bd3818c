// Paths of the program's own files, built from the directory of the program itself.
#pragma once

#include <cstddef>

// Fills out with the program's directory, a backslash and name. The directory is taken once,
// from the program's own module, so neither a search path nor a current directory changed by a
// file dialog can redirect the program's files. Returns 1, or 0 when the path does not fit.
int ProgramFilePath(const char* name, char* out, size_t size);
