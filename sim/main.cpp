// stationsim: serves the simulated station on pseudo-terminals, with a control socket and a
// transcript, for the program under Wine and for tests.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "sim/station.h"
#include "sim/text.h"
#include "sim/usage.h"

namespace {

// The handler may interrupt any instruction, so it only sets this flag, of the type the language
// lets a signal handler write. The main loop tests it once per round; a signal that lands just
// before the wait is therefore noticed after at most 20 ms.
volatile sig_atomic_t g_stop = 0;
// A control client that sends this much without a line end is not speaking the protocol.
const size_t kMaxControlLine = 65536;
void OnSignal(int) { g_stop = 1; }

// Seconds since the first call, which fixes the zero point. The monotonic clock keeps a change of
// the system time from shifting reply times. The nanosecond difference may be negative and the sum
// still comes out right: from 5.9 s to 7.1 s gives 2 - 0.8 = 1.2.
double Now() {
    static timespec start = [] {
        timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        return t;
    }();
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec - start.tv_sec) + (t.tv_nsec - start.tv_nsec) / 1e9;
}

// A descriptor of -1 means closed. The struct has no destructor, so copying it into the vector
// does not close anything; ClosePort must be called for that. Bytes in out were released by the
// station but not yet accepted by the pseudo-terminal.
struct Port {
    int number;
    int master = -1;
    int slave = -1;   // held open so the port outlives the program closing it
    std::string slavePath;
    std::string link;
    std::vector<uint8_t> out;
};

struct Client {
    int fd;
    std::string in;
    std::string out;
};

bool OpenPort(Port& p) {
    p.master = posix_openpt(O_RDWR | O_NOCTTY);
    if (p.master < 0 || grantpt(p.master) != 0 || unlockpt(p.master) != 0) return false;
    const char* name = ptsname(p.master);
    if (!name) return false;
    p.slavePath = name;
    p.slave = open(name, O_RDWR | O_NOCTTY);
    if (p.slave < 0) return false;
    termios t;
    if (tcgetattr(p.slave, &t) != 0) return false;
    // Frames are binary. Without raw mode the terminal layer would echo them, translate carriage
    // returns and hold input back until a line end.
    cfmakeraw(&t);
    cfsetispeed(&t, B19200);
    cfsetospeed(&t, B19200);
    if (tcsetattr(p.slave, TCSANOW, &t) != 0) return false;
    // With nobody reading the other side, a blocking write would stop the whole single-threaded
    // loop. Non-blocking, the bytes not taken wait in Port::out.
    fcntl(p.master, F_SETFL, fcntl(p.master, F_GETFL) | O_NONBLOCK);
    return true;
}

void ClosePort(Port& p) {
    if (p.master >= 0) close(p.master);
    if (p.slave >= 0) close(p.slave);
    // Marking both as closed lets the final cleanup call this again for a port that was already
    // hung up, without closing a descriptor number that something else may have got since.
    p.master = p.slave = -1;
    if (!p.link.empty()) unlink(p.link.c_str());
}

// Listens on the loopback address only. Port 0 makes the kernel pick a free port, so the real
// number is read back with getsockname and handed out through chosen. Returns -1 on failure with
// the socket closed.
int ListenTcp(int port, int& chosen) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t len = sizeof a;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 8) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        close(fd);
        return -1;
    }
    chosen = ntohs(a.sin_port);
    return fd;
}

// Clears a leftover of an earlier run, but never a file of another kind someone put there.
void RemoveIf(const std::string& path, mode_t type) {
    struct stat st;
    // lstat looks at the link itself. A link left by an earlier run usually points to a terminal
    // that is gone, and stat would fail on it and leave it in place.
    if (lstat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == type) unlink(path.c_str());
}

int ListenUnix(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // A path exactly as long as the array is refused too, since strcpy also writes the ending
    // zero.
    if (path.size() >= sizeof a.sun_path) {
        close(fd);
        return -1;
    }
    std::strcpy(a.sun_path, path.c_str());
    // bind fails if the path already exists, so a socket left from an earlier run has to go first.
    RemoveIf(path, S_IFSOCK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 8) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Prints the text for the current errno, so it has to follow the failing call with nothing in
// between. The result is the exit status: 1 for failures at run time, 2 for a bad command line.
int Fail(const char* what) {
    std::fprintf(stderr, "stationsim: %s: %s\n", what, std::strerror(errno));
    return 1;
}

int Usage(const char* what) {
    std::fprintf(stderr, "stationsim: %s (see --help)\n", what);
    return 2;
}

// Waits for the ports and clients up to timeoutMs, but not past dueAt (the simulator's clock):
// a paced reply leaves byte by byte at the times its wire would deliver them, each counted from
// the reply's start, so a wake that comes late does not delay the bytes after it.
bool WaitForWork(std::vector<pollfd>& fds, int timeoutMs, double dueAt) {
    double wait = timeoutMs / 1e3;
    double untilDue = dueAt - Now();
    // With no reply queued dueAt is infinite and the timeout stands. With a timeout of 1 ms and a
    // byte due in 0.4 ms the wait becomes 400000 ns, which is why ppoll is used and not poll with
    // its whole milliseconds. A time already past gives a wait of zero.
    if (untilDue < wait) wait = untilDue > 0 ? untilDue : 0;
    timespec t;
    t.tv_sec = static_cast<time_t>(wait);
    t.tv_nsec = static_cast<long>((wait - static_cast<double>(t.tv_sec)) * 1e9);
    // An interrupted wait counts as success, so a stop signal leads back to the loop's test of
    // g_stop and the normal cleanup. The revents fields then keep the zeros they were set up with.
    return ppoll(fds.data(), fds.size(), &t, nullptr) >= 0 || errno == EINTR;
}

bool PortNumber(const char* text, int& n) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    // The whole text must be a number: "" fails on the first test, "3x" on the second. On failure
    // n is left as it was.
    if (!*text || *end || v < 1 || v > 4) return false;
    n = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    sim::Options options;
    std::string linkDir, controlPath, readyFile, transcriptPath;
    // -1 means no TCP control socket was asked for; 0 is a valid request for any free port.
    int controlTcp = -1;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option that needs a value but stands last matches none of the branches that test
        // this, and ends in the "unknown or incomplete" message.
        bool more = i + 1 < argc;
        if (a == "--help") {
            std::fputs(sim::kUsage, stdout);
            return 0;
        } else if (a == "--pace") {
            options.pace = true;
        } else if (a == "--program-running") {
            options.programRunning = true;
        } else if (a == "--link" && more) {
            linkDir = argv[++i];
        } else if (a == "--controller-port" && more) {
            if (!PortNumber(argv[++i], options.controllerPort)) return Usage("--controller-port takes 1-4");
        } else if (a == "--silent-port" && more) {
            int n = 0;
            if (!PortNumber(argv[++i], n)) return Usage("--silent-port takes 1-4");
            options.silentPorts.push_back(n);
        } else if (a == "--control" && more) {
            controlPath = argv[++i];
        } else if (a == "--control-tcp" && more) {
            long port = 0;
            if (!sim::ParseInt(argv[++i], 10, port) || port < 0 || port > 65535) {
                return Usage("--control-tcp takes a port number");
            }
            controlTcp = static_cast<int>(port);
        } else if (a == "--ready-file" && more) {
            readyFile = argv[++i];
        } else if (a == "--transcript" && more) {
            transcriptPath = argv[++i];
        } else if (a == "--time-scale" && more) {
            // The range is written as a negated "inside" test so that a NaN, for which each
            // comparison is false, is refused as well. The --tc-offset test below works the same
            // way.
            if (!sim::ParseNumber(argv[++i], options.timeScale) ||
                !(options.timeScale >= sim::Station::kMinTimeScale && options.timeScale <= sim::Station::kMaxTimeScale))
                return Usage("--time-scale takes a factor from 1 to 1000");
        } else if (a == "--tc-offset" && more) {
            if (!sim::ParseNumber(argv[++i], options.tcOffset) ||
                !(std::fabs(options.tcOffset) <= sim::Station::kMaxTcOffset))
                return Usage("--tc-offset takes degrees C from -20 to 20");
        } else if (a == "--drive-framing" && more) {
            std::string f = argv[++i];
            if (f != "plain" && f != "leading") return Usage("--drive-framing takes plain or leading");
            options.leadingLineEnd = f == "leading";
        } else if (a.rfind("--camera-", 0) == 0 && more) {
            // The nine characters of "--camera-" are cut off and the rest, such as "start-ms", is
            // the name given to Set, which also decides whether that name exists.
            if (!options.camera.Set(a.substr(9), argv[++i]))
                return Usage("--camera-start-ms, --camera-ack-ms and --camera-travel-ms take 0-600000 ms");
        } else if (a == "--reset-outputs" && more) {
            std::string r = argv[++i];
            if (r != "off" && r != "keep") return Usage("--reset-outputs takes off or keep");
            options.resetKeepsOutputs = r == "keep";
        } else if (a == "--hw" && more) {
            std::vector<uint8_t> b;
            if (!sim::ParseHexBytes(argv[++i], b) || b.size() != options.hardware.size())
                return Usage("--hw takes the 32-byte hardware record in hex");
            std::copy(b.begin(), b.end(), options.hardware.begin());
        } else if (a == "--head" && more) {
            if (!sim::ParseNumber(argv[++i], options.head)) return Usage("--head takes inches");
        } else {
            std::fprintf(stderr, "stationsim: unknown or incomplete option '%s' (see --help)\n", a.c_str());
            return 2;
        }
    }
    if (linkDir.empty()) {
        std::fprintf(stderr, "stationsim: --link DIR is required (see --help)\n");
        return 2;
    }

    // Timed waits end at their deadline, not up to the default 50 us of slack after it: a byte
    // on the paced wire lasts 520 us.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    // Writing to a control client that has gone would otherwise end the process. Ignored, the
    // write fails with an error and only that client is dropped.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGTERM, OnSignal);
    signal(SIGINT, OnSignal);
    // Fixes the zero of the clock before the station exists, so transcript times count from
    // start-up.
    Now();

    sim::Station station(options);
    FILE* transcript = nullptr;
    if (!transcriptPath.empty()) {
        transcript = std::fopen(transcriptPath.c_str(), "w");
        if (!transcript) return Fail("cannot write the transcript");
        station.SetTranscript([transcript](const std::string& line) {
            std::fputs(line.c_str(), transcript);
            std::fputc('\n', transcript);
            // Flushed line by line so that a test can read the transcript while the simulator is
            // still running.
            std::fflush(transcript);
        });
    }

    std::vector<Port> ports;
    for (int n = 1; n <= 4; ++n) {
        if (!station.HasPort(n)) continue;
        Port p;
        p.number = n;
        if (!OpenPort(p)) return Fail("cannot open a pseudo-terminal");
        p.link = linkDir + "/COM" + std::to_string(n);
        RemoveIf(p.link, S_IFLNK);
        if (symlink(p.slavePath.c_str(), p.link.c_str()) != 0) return Fail("cannot make the port symlink");
        ports.push_back(p);
    }

    int tcpFd = -1, unixFd = -1, tcpPort = 0;
    if (controlTcp >= 0 && (tcpFd = ListenTcp(controlTcp, tcpPort)) < 0) return Fail("cannot listen on TCP");
    if (!controlPath.empty() && (unixFd = ListenUnix(controlPath)) < 0) return Fail("cannot make the control socket");

    if (!readyFile.empty()) {
        // Written once the ports and sockets are up, under another name and then renamed. Whoever
        // waits for the ready file thus finds it complete or not at all.
        std::string tmp = readyFile + ".tmp";
        FILE* f = std::fopen(tmp.c_str(), "w");
        if (!f) return Fail("cannot write the ready file");
        if (tcpFd >= 0) std::fprintf(f, "control-tcp=127.0.0.1:%d\n", tcpPort);
        if (unixFd >= 0) std::fprintf(f, "control=%s\n", controlPath.c_str());
        for (const Port& p : ports) std::fprintf(f, "COM%d=%s\n", p.number, p.slavePath.c_str());
        std::fclose(f);
        if (rename(tmp.c_str(), readyFile.c_str()) != 0) return Fail("cannot write the ready file");
    }

    std::vector<Client> clients;
    uint8_t buf[4096];
    while (!g_stop) {
        std::vector<pollfd> fds;
        // The order of fds is relied on below: ports first, so fds[i] belongs to ports[i], then
        // two listener slots, then the clients. A closed port or unused listener keeps its slot
        // with a descriptor of -1, which poll skips.
        for (const Port& p : ports) {
            short ev = POLLIN;
            // Asked for only with bytes waiting; a writable port would otherwise end each wait at
            // once and keep the processor busy.
            if (!p.out.empty()) ev |= POLLOUT;
            fds.push_back({p.master, static_cast<short>(p.master >= 0 ? ev : 0), 0});
        }
        size_t listenAt = fds.size();
        fds.push_back({tcpFd, POLLIN, 0});
        fds.push_back({unixFd, POLLIN, 0});
        size_t clientAt = fds.size();
        for (const Client& c : clients) {
            fds.push_back({c.fd, static_cast<short>(POLLIN | (c.out.empty() ? 0 : POLLOUT)), 0});
        }
        // Short naps while something is under way, and never past the next reply byte's time.
        if (!WaitForWork(fds, station.Busy() ? 1 : 20, station.NextOutputAt())) return Fail("poll");
        double now = Now();

        for (size_t i = 0; i < ports.size(); ++i) {
            Port& p = ports[i];
            if (p.master < 0) continue;
            if (fds[i].revents & POLLIN) {
                ssize_t n = read(p.master, buf, sizeof buf);
                if (n > 0) station.Receive(p.number, buf, static_cast<size_t>(n), now);
            }
        }
        // Comes after reading and before TakeOutput, so a request read in this round can have its
        // reply sent in the same round.
        station.Advance(now);
        for (Port& p : ports) {
            if (p.master < 0) continue;
            if (station.IsControllerPort(p.number) && station.hangupRequested()) {
                ClosePort(p);
                continue;
            }
            station.TakeOutput(p.number, now, p.out);
            if (!p.out.empty()) {
                ssize_t n = write(p.master, p.out.data(), p.out.size());
                // A short write keeps the remainder at the front, ahead of later reply bytes, and
                // POLLOUT brings the loop back for it.
                if (n > 0) p.out.erase(p.out.begin(), p.out.begin() + n);
            }
        }

        for (size_t l = listenAt; l < listenAt + 2; ++l) {
            if (fds[l].fd >= 0 && (fds[l].revents & POLLIN)) {
                int c = accept(fds[l].fd, nullptr, nullptr);
                if (c >= 0) {
                    fcntl(c, F_SETFL, fcntl(c, F_GETFL) | O_NONBLOCK);
                    clients.push_back({c, "", ""});
                }
            }
        }
        for (size_t i = 0; i < clients.size(); ++i) {
            Client& c = clients[i];
            // A client accepted in this round has no slot in fds yet and gets no events until the
            // next one. The index match holds because clients are appended but not removed before
            // this loop ends.
            short re = i + clientAt < fds.size() && fds[i + clientAt].fd == c.fd ? fds[i + clientAt].revents : 0;
            bool closed = false;
            if (re & (POLLIN | POLLHUP | POLLERR)) {
                ssize_t n = read(c.fd, buf, sizeof buf);
                if (n > 0) c.in.append(reinterpret_cast<char*>(buf), static_cast<size_t>(n));
                else if (n == 0 || (errno != EAGAIN && errno != EINTR)) closed = true;
                if (c.in.size() > kMaxControlLine && c.in.find('\n') == std::string::npos) closed = true;
            }
            size_t nl;
            // One read may bring several commands, or part of one. Complete lines are answered in
            // order, and a partial line stays in c.in for the next read.
            while ((nl = c.in.find('\n')) != std::string::npos) {
                std::string line = c.in.substr(0, nl);
                c.in.erase(0, nl + 1);
                c.out += station.Control(line, Now()) + "\n";
            }
            if (!c.out.empty()) {
                ssize_t n = write(c.fd, c.out.data(), c.out.size());
                if (n > 0) c.out.erase(0, static_cast<size_t>(n));
                else if (n < 0 && errno != EAGAIN && errno != EINTR) closed = true;
            }
            // Removing the client here would shift the indexes that pair clients with fds. The
            // extra -1 keeps descriptor 0 distinguishable: 0 becomes -1, 5 becomes -6, and the
            // same formula turns them back.
            if (closed) c.fd = -c.fd - 1;  // marked; closed below
        }
        for (size_t i = 0; i < clients.size();) {
            if (clients[i].fd < 0) {
                close(-clients[i].fd - 1);
                clients.erase(clients.begin() + static_cast<long>(i));
            } else {
                ++i;
            }
        }
    }

    for (Port& p : ports) ClosePort(p);
    for (Client& c : clients) close(c.fd);
    if (tcpFd >= 0) close(tcpFd);
    if (unixFd >= 0) {
        close(unixFd);
        // Closing a Unix socket leaves its file behind, so the path is removed separately.
        unlink(controlPath.c_str());
    }
    if (transcript) std::fclose(transcript);
    return 0;
}
