// The real stationsim program: its ptys, control socket, transcript and ready file.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "sim_rig.h"

// Runs the built simulator as a child process for each test and checks it from outside, through
// pty links in a temporary directory and a loopback TCP control connection. SetUp spawns the child
// and waits for its ready text, from which Control later takes the port number. The tests open the
// links in raw mode, exchange frames and compare bytes, and the transcript is read last, once the
// traffic it must hold has passed. TearDown ends the child before deleting the directory.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// A file that does not exist yet reads as an empty string; SetUp's wait loop depends on that.
std::string ReadFile(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Bytes that arrive on fd within ms milliseconds, stopping early once want bytes are in.
Bytes ReadFor(int fd, int ms, size_t want) {
    Bytes got;
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (got.size() < want && Clock::now() < end) {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 10) > 0 && (p.revents & POLLIN)) {
            uint8_t buf[512];
            // One read may take more than want: with 7 wanted and 9 waiting, all 9 come back, so a
            // comparison also catches surplus bytes.
            ssize_t n = read(fd, buf, sizeof buf);
            if (n > 0) got.insert(got.end(), buf, buf + n);
        }
    }
    return got;
}

int OpenRaw(const std::string& path) {
    // O_NOCTTY keeps the pty from becoming the test's controlling terminal.
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return fd;
    termios t;
    tcgetattr(fd, &t);
    // Without raw mode the terminal layer could echo, translate or hold back bytes until a
    // newline, and binary frames would not pass unchanged.
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    return fd;
}

class SimProgram : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/stationsim-test.XXXXXX";
        // mkdtemp fills in the X's in place, so tmpl must be a writable array.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        mkdir((dir_ + "/ports").c_str(), 0700);
        std::string ports = dir_ + "/ports", ready = dir_ + "/ready", tr = dir_ + "/t.jsonl";
        const std::string hw = "0000030000006464646464640000000000006400000000E2E2E2E2E200000000";
        // Control port 0 lets the system pick a free one. The pointers come from c_str(), so the
        // strings must outlive the spawn.
        const char* argv[] = {STATIONSIM_PATH, "--link", ports.c_str(), "--silent-port", "3",
                              "--control-tcp", "0", "--transcript", tr.c_str(), "--ready-file",
                              ready.c_str(), "--program-running", "--hw", hw.c_str(), nullptr};
        ASSERT_EQ(posix_spawn(&pid_, STATIONSIM_PATH, nullptr, nullptr, const_cast<char**>(argv), environ), 0);
        auto end = Clock::now() + std::chrono::seconds(10);
        while (ReadFile(ready).empty() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        readyText_ = ReadFile(ready);
        ASSERT_NE(readyText_.find("control-tcp=127.0.0.1:"), std::string::npos) << readyText_;
    }

    void TearDown() override {
        // TearDown also runs after a failed SetUp; pid_ is still -1 if nothing was spawned, and
        // kill(-1) would signal every process it may.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            for (int i = 0; i < 100 && waitpid(pid_, &status, WNOHANG) == 0; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            // 0 means still running after about 2 seconds (100 times 20 ms). If the loop already
            // reaped the child, this gives -1 and no signal goes to a stale pid.
            if (waitpid(pid_, &status, WNOHANG) == 0) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
            }
        }
        std::string cmd = "rm -rf '" + dir_ + "'";
        if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", dir_.c_str());
    }

    std::string Control(const std::string& line) {
        int port = std::atoi(readyText_.substr(readyText_.find("127.0.0.1:") + 10).c_str());
        int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            close(s);
            return "connect failed";
        }
        std::string l = line + "\n";
        if (write(s, l.data(), l.size()) != static_cast<ssize_t>(l.size())) return "write failed";
        Bytes r = ReadFor(s, 2000, 1);
        std::string reply(r.begin(), r.end());
        while (reply.find('\n') == std::string::npos) {
            Bytes more = ReadFor(s, 500, 1);
            if (more.empty()) break;
            reply.append(more.begin(), more.end());
        }
        close(s);
        // With no newline, find gives npos and the whole partial text is returned, empty on a
        // timeout.
        return reply.substr(0, reply.find('\n'));
    }

    std::string dir_;
    std::string readyText_;
    pid_t pid_ = -1;
};

TEST_F(SimProgram, AnswersOnItsPtyAndWritesTheTranscript) {
    struct stat st;
    EXPECT_EQ(lstat((dir_ + "/ports/COM2").c_str(), &st), -1);  // not simulated: absent
    int fd = OpenRaw(dir_ + "/ports/COM1");
    ASSERT_GE(fd, 0);
    // The length is given because the frame holds a zero byte. The bytes sum to 0 modulo 256: 06 +
    // 00 + FA = 100 hex.
    ASSERT_EQ(write(fd, "\x06\x00\xFA", 3), 3);
    EXPECT_EQ(ReadFor(fd, 2000, 7), (Bytes{0x06, 0x04, 0x2C, 0x01, 0x00, 0x04, 0xC5}));
    close(fd);

    // Closed and opened again, the port still answers (the simulator holds it open).
    fd = OpenRaw(dir_ + "/ports/COM1");
    ASSERT_GE(fd, 0);
    EXPECT_EQ(Control("press next"), "ok");
    ASSERT_EQ(write(fd, "\x06\x00\xFA", 3), 3);
    // The press turns the last data byte from 04 to 06, setting bit 1, which SimRig::Input reads
    // as input 12.
    EXPECT_EQ(ReadFor(fd, 2000, 7), SimRig::Reply({0x2C, 0x01, 0x00, 0x06}));
    // Both op 6 requests count, so the tally outlives closing the port.
    EXPECT_EQ(Control("get counts"), "ok 6=2");
    EXPECT_EQ(Control("get hw").substr(0, 15), "ok 00 00 03 00 ") << "the launch's record";
    EXPECT_EQ(Control("mark done"), "ok");
    close(fd);

    // A silent port takes bytes and never answers.
    int silent = OpenRaw(dir_ + "/ports/COM3");
    ASSERT_GE(silent, 0);
    ASSERT_EQ(write(silent, "\x01\x00\xFF", 3), 3);
    EXPECT_TRUE(ReadFor(silent, 300, 1).empty());
    close(silent);

    std::string t = ReadFile(dir_ + "/t.jsonl");
    EXPECT_NE(t.find("\"port\":1,\"dir\":\"in\",\"hex\":\"06 00 FA\",\"op\":6,\"meaning\":\"read digital inputs\"}"),
              std::string::npos) << t;
    EXPECT_NE(t.find("\"dir\":\"out\",\"hex\":\"06 04 2C 01 00 04 C5\",\"op\":6"), std::string::npos) << t;
    EXPECT_NE(t.find("\"event\":\"mark\",\"text\":\"done\""), std::string::npos) << t;
    EXPECT_NE(t.find("\"port\":3,\"dir\":\"in\",\"hex\":\"01 00 FF\""), std::string::npos) << t;
}

TEST_F(SimProgram, HangupTakesThePortAway) {
    int fd = OpenRaw(dir_ + "/ports/COM1");
    ASSERT_GE(fd, 0);
    EXPECT_EQ(Control("fault hangup"), "ok");
    auto end = Clock::now() + std::chrono::seconds(2);
    bool hung = false;
    while (!hung && Clock::now() < end) {
        pollfd p = {fd, POLLIN, 0};
        // poll reports POLLHUP and POLLERR unasked; plain input alone does not end the loop.
        hung = poll(&p, 1, 20) > 0 && (p.revents & (POLLHUP | POLLERR));
    }
    EXPECT_TRUE(hung);
    close(fd);
}

}  // namespace
