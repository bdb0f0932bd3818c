// Formats and appends the lines of the activity log.
#include "base/activity_log.h"

#include <cstring>

#include "base/user_file.h"

namespace {

// The longest texts the log is given: a login field's, and the process file name of a
// process header (260 bytes with its terminator).
const size_t LoginChars = UserTextChars;
const size_t FileNameChars = 259;

// Every line: the time stamp, its tag and, for some, a text that came from outside (a user
// file, a process file). That text is written as one piece of the one line: at most the chars
// of its field, and no control character that could end the line or start a forged one.
void WriteLine(FILE* file, const LogTime& t, const char* tag, const char* text = nullptr,
               size_t chars = 0) {
    std::fprintf(file, "%d/%d/%d  %d:%02d:%02d%s", t.Month, t.Day, t.Year, t.Hour, t.Minute,
                 t.Second, tag);
    size_t length = text ? strnlen(text, chars) : 0;
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        std::fputc(c < 0x20 || c == 0x7F ? '?' : c, file);
    }
    std::fputc('\n', file);
    // Out of the buffer at once: a program that crashes or is ended with the session never
    // closes the file, and a run's lines would be lost with it.
    std::fflush(file);
}

}  // namespace

int CActivityLog::Launch(const char* path, const LogTime& t) {
    if (m_File)
        return 1;
    m_File = std::fopen(path, "at");
    if (!m_File)
        return 0;
    // Four empty lines set each start's block apart.
    std::fputs("\n\n\n\n", m_File);
    WriteLine(m_File, t, " : Launch");
    return 1;
}

void CActivityLog::Login(const LogTime& t, const char* name) {
    if (m_File)
        WriteLine(m_File, t, "  Login  ", name, LoginChars);
}

void CActivityLog::RunOn(const LogTime& t, const char* name) {
    if (m_File)
        WriteLine(m_File, t, "  Run_On ", name, FileNameChars);
}

void CActivityLog::SetupOn(const LogTime& t) {
    if (m_File)
        WriteLine(m_File, t, "  Setup On");
}

void CActivityLog::Finish(const LogTime& t) {
    if (!m_File)
        return;
    WriteLine(m_File, t, " : Finish");
    std::fclose(m_File);
    m_File = nullptr;
}
