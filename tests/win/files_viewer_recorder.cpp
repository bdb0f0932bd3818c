// Stands in for the instruction viewer: records how it was started, in %TORVIK_VIEWER_LOG%.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const char* log = getenv("TORVIK_VIEWER_LOG");
    if (!log) return 1;
    char folder[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof folder, folder);
    FILE* f = fopen(log, "wb");
    if (!f) return 1;
    fprintf(f, "argc=%d\n", argc);
    for (int i = 1; i < argc; i++) fprintf(f, "arg%d=%s\n", i, argv[i]);
    fprintf(f, "cwd=%s\n", folder);
    fclose(f);
    return 0;
}
