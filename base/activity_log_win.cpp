// The program's activity log writers: "Tvk.log" beside the program, stamped with local time.
#include <windows.h>

#include "base/activity_log.h"
#include "base/program_dir.h"
#include "base/users.h"

namespace {

LogClock Clock = nullptr;

LogTime Now() {
    if (Clock)
        return Clock();
    SYSTEMTIME t;
    GetLocalTime(&t);
    return {t.wMonth, t.wDay, t.wYear, t.wHour, t.wMinute, t.wSecond};
}

}  // namespace

void SetLogClock(LogClock clock) { Clock = clock; }

void LogLaunch() {
    char path[MAX_PATH];
    if (ProgramFilePath("Tvk.log", path, sizeof path))
        UserSession.ActivityLog.Launch(path, Now());
}

void LogLogin(const char* name) { UserSession.ActivityLog.Login(Now(), name); }
void LogRunOn(const char* name) { UserSession.ActivityLog.RunOn(Now(), name); }
void LogSetupOn() { UserSession.ActivityLog.SetupOn(Now()); }
void LogFinish() { UserSession.ActivityLog.Finish(Now()); }
