// Formats and appends the lines of the activity log.
#include "app/activity_log.h"

// Keeps one text file open from Launch to Finish and appends one time-stamped line per event, with
// the time supplied by the caller. Launch returns 1 when the file is open, even if it already was,
// and 0 when it cannot be opened; without an open file the other methods do nothing.
int CActivityLog::Launch(const char* path, const LogTime& t) {
    if (m_File)
        return 1;
    m_File = std::fopen(path, "at");
    if (!m_File)
        return 0;
    std::fprintf(m_File, "\n\n\n\n%d/%d/%d  %d:%02d:%02d : Launch\n", t.Month, t.Day, t.Year,
                 t.Hour, t.Minute, t.Second);
    return 1;
}

void CActivityLog::Login(const LogTime& t, const char* name) {
    if (m_File)
        std::fprintf(m_File, "%d/%d/%d  %d:%02d:%02d  Login  %s\n", t.Month, t.Day, t.Year,
                     t.Hour, t.Minute, t.Second, name);
}

void CActivityLog::RunOn(const LogTime& t, const char* name) {
    if (m_File)
        std::fprintf(m_File, "%d/%d/%d  %d:%02d:%02d  Run_On %s\n", t.Month, t.Day, t.Year,
                     t.Hour, t.Minute, t.Second, name);
}

void CActivityLog::SetupOn(const LogTime& t) {
    if (m_File)
        std::fprintf(m_File, "%d/%d/%d  %d:%02d:%02d  Setup On\n", t.Month, t.Day, t.Year,
                     t.Hour, t.Minute, t.Second);
}

void CActivityLog::Finish(const LogTime& t) {
    if (!m_File)
        return;
    std::fprintf(m_File, "%d/%d/%d  %d:%02d:%02d : Finish\n", t.Month, t.Day, t.Year, t.Hour,
                 t.Minute, t.Second);
    std::fclose(m_File);
    // Clearing the pointer turns later entries into no-ops and lets another Launch open the file
    // again.
    m_File = nullptr;
}
