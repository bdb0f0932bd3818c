// Link floor: the same exchanges as link_bench from a native reader that wakes on every byte
// (poll), against the wire-paced simulator. What it measures over the wire time belongs to the
// simulator's pacing, not to our link; link_bench's ratios are read against these.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Ten bits carry each byte on the wire, so a byte takes about 0.52 ms; op 5, with 3 bytes out and
// 68 back, needs 71 * 0.5208 = 36.98 ms.
constexpr double kByteMs = 10.0 * 1000.0 / 19200.0;

// The monotonic clock has an arbitrary zero, so only differences between two readings mean
// anything; setting the system time does not make it jump.
double NowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Case {
    const char* name;
    unsigned char request[3];
    int replyBytes;
    std::vector<double> ms;
};

}  // namespace

int main(int argc, char** argv) {
    int rounds = 200;
    for (int i = 1; i + 1 < argc; ++i)
        if (!strcmp(argv[i], "--rounds")) rounds = atoi(argv[i + 1]);
    const char* dir = getenv("TORVIK_PORTS_DIR");
    if (!dir) {
        fprintf(stderr, "link_floor: run beside the simulator (tests/tools/with-station)\n");
        return 2;
    }
    std::string path = std::string(dir) + "/COM1";
    // O_NONBLOCK leaves the waiting to poll, whose timeout can then end an exchange; O_NOCTTY
    // keeps the port from becoming the controlling terminal.
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        perror("link_floor: COM1");
        return 1;
    }
    // In raw mode bytes arrive as sent and at once; canonical mode would hold them back until a
    // line end.
    termios tio;
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    tcsetattr(fd, TCSANOW, &tio);

    // The three bytes of each request sum to 0 modulo 256, as in 0x06 + 0x00 + 0xFA = 0x100.
    Case cases[] = {
        {"op 1 (status)", {0x01, 0x00, 0xFF}, 3 + 1, {}},
        {"op 6 (digital inputs)", {0x06, 0x00, 0xFA}, 3 + 4, {}},
        {"op 5 (analog inputs)", {0x05, 0x00, 0xFB}, 3 + 65, {}},
    };
    for (int r = 0; r < rounds; ++r) {
        for (Case& c : cases) {
            // Bytes left over from an earlier exchange would count towards this reply and shorten
            // its time.
            tcflush(fd, TCIFLUSH);
            double start = NowMs();
            if (write(fd, c.request, sizeof c.request) != static_cast<ssize_t>(sizeof c.request)) {
                perror("link_floor: write");
                return 1;
            }
            int got = 0;
            unsigned char bytes[256];
            // A reply may come in pieces, so only its length ends the loop; the contents are not
            // checked. The 2500 ms bound applies to each wait, not to the whole reply.
            while (got < c.replyBytes) {
                pollfd p = {fd, POLLIN, 0};
                if (poll(&p, 1, 2500) <= 0) {
                    fprintf(stderr, "link_floor: %s: no reply\n", c.name);
                    return 1;
                }
                ssize_t n = read(fd, bytes, sizeof bytes);
                if (n > 0) got += static_cast<int>(n);
            }
            c.ms.push_back(NowMs() - start);
        }
    }
    close(fd);

    printf("link floor (native reader woken by every byte), %d rounds, simulator pacing 19200 baud\n", rounds);
    printf("%-24s %10s %10s %8s %10s %10s %10s\n", "exchange", "median ms", "wire ms", "ratio", "over ms",
           "mean ms", "mean ratio");
    std::string medians;
    for (Case& c : cases) {
        double wire = (3 + c.replyBytes) * kByteMs;
        double mean = 0;
        for (double x : c.ms) mean += x;
        mean /= static_cast<double>(c.ms.size());
        std::sort(c.ms.begin(), c.ms.end());
        // With an even count this takes the upper of the two middle values: index 100 of 200.
        double median = c.ms[c.ms.size() / 2];
        printf("%-24s %10.2f %10.2f %8.3f %10.2f %10.2f %10.3f\n", c.name, median, wire, median / wire,
               median - wire, mean, mean / wire);
        char m[32];
        // Commas and case order match what link_bench parses after --floor, so reordering the
        // cases here means reordering them there.
        snprintf(m, sizeof m, "%s%.3f", medians.empty() ? "" : ",", median);
        medians += m;
    }
    printf("goal: ratio <= 1.05 for every op (the simulator paces as fine as the wire)\n");
    // For link_bench --floor, which shows the link's own time over this floor.
    printf("floor medians ms: %s\n", medians.c_str());
    return 0;
}
