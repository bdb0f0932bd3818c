// The activity log "Tvk.log": who used the station and what was started, one block per start.
#pragma once

#include <cstdio>

// Local time of one log line.
struct LogTime {
    int Month, Day, Year, Hour, Minute, Second;
};

// The open log file, or none. Platform-free: the caller gives the path and the time. Each
// writer's lines are on disk when it returns.
class CActivityLog {
public:
    // Opens the file for appending in text mode and writes the launch line; 0 when it could
    // not be opened (the program then runs without a log).
    int Launch(const char* path, const LogTime& time);
    void Login(const LogTime& time, const char* name);
    void RunOn(const LogTime& time, const char* name);
    void SetupOn(const LogTime& time);
    // Writes the finish line and closes the file; later writes do nothing.
    void Finish(const LogTime& time);
    int IsOpen() const { return m_File != nullptr; }

private:
    FILE* m_File = nullptr;
};

// The program's log, kept in UserSession.ActivityLog; each writer does nothing without a file.
void LogLaunch();
void LogLogin(const char* name);
void LogRunOn(const char* name);
void LogSetupOn();
void LogFinish();

// Where the log writers take the time; tests set a fixed clock, nullptr restores local time.
typedef LogTime (*LogClock)();
void SetLogClock(LogClock clock);
