// Talking to the station simulator's control socket over Winsock.
#include "tests/tools/win/sim_control.h"

#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// One lock covers the socket and the unread bytes together, so a command and its reply cannot mix
// with another thread's. Connect and Drop take no lock themselves: they must be called with it
// held, as SimCommand does.
std::mutex gLock;
SOCKET gSocket = INVALID_SOCKET;
// Bytes received beyond the last reply handed out. They belong to the current connection, so Drop
// clears them: half a reply from an old connection would otherwise be put in front of the next
// one's first line.
std::string gPending;

bool Connect() {
    if (gSocket != INVALID_SOCKET) return true;
    // Set only once WSAStartup has succeeded, so a failed start is tried again on the next
    // command.
    static bool started = false;
    if (!started) {
        WSADATA data;
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return false;
        started = true;
    }
    const char* where = getenv("TORVIK_SIM_CONTROL");
    if (!where) return false;
    std::string s(where);
    size_t colon = s.rfind(':');
    if (colon == std::string::npos) return false;
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<u_short>(atoi(s.c_str() + colon + 1)));
    // inet_pton takes only a numeric IPv4 address, so a host given by name, as in
    // "localhost:5000", ends here with false.
    if (inet_pton(AF_INET, s.substr(0, colon).c_str(), &addr.sin_addr) != 1) return false;
    SOCKET sock = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (sock == INVALID_SOCKET) return false;
    // In milliseconds, and for each single send or recv: a reply that arrives in several pieces
    // may take longer in all.
    DWORD timeout = 5000;
    setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    if (connect(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        closesocket(sock);
        return false;
    }
    // Stored only after the connect succeeded; after a failure the next command starts again with
    // a new socket.
    gSocket = sock;
    return true;
}

void Drop() {
    if (gSocket != INVALID_SOCKET) closesocket(gSocket);
    gSocket = INVALID_SOCKET;
    gPending.clear();
}

}  // namespace

std::string SimCommand(const std::string& line) {
    std::lock_guard<std::mutex> hold(gLock);
    if (!Connect()) return "";
    std::string out = line + "\n";
    // A failed or partial send may leave half a line at the other end, so the connection is given
    // up rather than reused.
    if (send(gSocket, out.data(), static_cast<int>(out.size()), 0) != static_cast<int>(out.size())) {
        Drop();
        return "";
    }
    for (;;) {
        // TCP keeps no line boundaries: a reply may come in pieces, or more than one line in a
        // single recv. What is already pending is therefore searched before waiting for more.
        size_t nl = gPending.find('\n');
        if (nl != std::string::npos) {
            std::string reply = gPending.substr(0, nl);
            gPending.erase(0, nl + 1);
            if (!reply.empty() && reply.back() == '\r') reply.pop_back();
            return reply;
        }
        char buf[512];
        int n = recv(gSocket, buf, sizeof buf, 0);
        // 0 means that the other side closed, a negative result an error or a timeout. Dropping
        // the connection also keeps a late reply from being taken as the answer to the next
        // command.
        if (n <= 0) {
            Drop();
            return "";
        }
        gPending.append(buf, n);
    }
}

bool SimOk(const std::string& line) { return line.rfind("ok", 0) == 0; }

double SimHeadValue(const std::string& name) {
    std::string reply = SimCommand("get head");
    // The space before and the "=" after make the whole name match: "height" is not found inside "
    // minheight=1". The same two characters are the + 2 that leads to the number below.
    size_t at = reply.find(" " + name + "=");
    if (!SimOk(reply) || at == std::string::npos) {
        ADD_FAILURE() << "no " << name << " in the simulator's head: \"" << reply << "\"";
        return NAN;
    }
    return std::atof(reply.c_str() + at + name.size() + 2);
}

double SimTemperature(int ch) {
    std::string reply = SimCommand("get temps");
    const char* p = reply.c_str();
    if (SimOk(reply) && ch >= 0 && ch < 16) {
        // Skips "ok"; strtod passes over the blanks before each number. For "ok 21.5 22.0" and
        // channel 1, the first pass reads 21.5 and moves on, the second returns 22.0. A reply with
        // too few numbers leaves the loop and fails below.
        p += 2;
        for (int i = 0; i <= ch; ++i) {
            char* end = nullptr;
            double v = std::strtod(p, &end);
            if (end == p) break;
            if (i == ch) return v;
            p = end;
        }
    }
    ADD_FAILURE() << "no channel " << ch << " in the simulator's temperatures: \"" << reply << "\"";
    return NAN;
}

void ExpectSimHeadHomed() {
    // The margin is 0.000488 for the step plus 0.0001 for rounding, about 0.00059 in. The NaN of
    // an unanswered query fails this check too.
    EXPECT_NEAR(SimHeadValue("height"), -0.05, 1.0 / 2048 + 1e-4);
    EXPECT_NEAR(SimHeadValue("counter"), 0.0, 1e-6);
}
