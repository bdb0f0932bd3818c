// Stands in for the instruction viewer: records how it was started, in %TORVIK_VIEWER_LOG%, and
// the start-up information it was given in %TORVIK_VIEWER_STARTUP_LOG% when that is set.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool RecordStartup(const char* path) {
    STARTUPINFOA si = {};
    GetStartupInfoA(&si);
    FILE* f = fopen(path, "wb");
    if (!f) return false;
    fprintf(f, "desktop=%s\n", si.lpDesktop ? si.lpDesktop : "(none)");
    fprintf(f, "title=%s\n", si.lpTitle ? si.lpTitle : "(none)");
    fprintf(f, "flags=%lu\nshow=%u\nx=%lu\ny=%lu\n", si.dwFlags, si.wShowWindow, si.dwX, si.dwY);
    return fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const char* startupLog = getenv("TORVIK_VIEWER_STARTUP_LOG");
    if (startupLog && !RecordStartup(startupLog)) return 1;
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
