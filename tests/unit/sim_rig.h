// A simulated station run in-process on a virtual clock, with the program's side of the frames.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "link/frame_codec.h"
#include "sim/station.h"

typedef std::vector<uint8_t> Bytes;

struct SimRig {
    sim::Station station;
    double t = 0.0;
    std::vector<std::string> transcript;

    // Most tests talk to the controller's program; the boot monitor's own tests start without it.
    static sim::Options ProgramRunning(sim::Options o = sim::Options()) {
        o.programRunning = true;
        return o;
    }

    explicit SimRig(const sim::Options& options = ProgramRunning()) : station(options) {
        station.SetTranscript([this](const std::string& line) { transcript.push_back(line); });
    }

    // Lets time pass in small steps, as the server's loop does.
    void Wait(double seconds) {
        double end = t + seconds;
        while (t < end) {
            t += 0.001;
            station.Advance(t);
        }
    }

    // Writes raw bytes and returns what came back within ms milliseconds.
    Bytes Raw(const Bytes& bytes, int ms = 5) {
        station.Receive(1, bytes.data(), bytes.size(), t);
        Bytes out;
        for (int i = 0; i < ms; ++i) {
            Wait(0.001);
            station.TakeOutput(1, t, out);
        }
        return out;
    }

    static Bytes Frame(uint8_t op, const Bytes& payload = {}) {
        Bytes f(payload.size() + 3);
        frame::Build(op, payload.data(), static_cast<uint8_t>(payload.size()), f.data());
        return f;
    }

    // An acknowledgement carrying data, as the controller sends it.
    static Bytes Reply(const Bytes& data) {
        Bytes r = {0x06, static_cast<uint8_t>(data.size())};
        r.insert(r.end(), data.begin(), data.end());
        r.push_back(frame::CheckByte(r.data(), r.size()));
        return r;
    }

    Bytes Request(uint8_t op, const Bytes& payload = {}) { return Raw(Frame(op, payload)); }

    std::string Control(const std::string& line) { return station.Control(line, t); }

    // A stepper line the way the program sends it: op 11, then op 14 every 100 ms until a reply
    // waits, then op 16. Returns the reply text, or "" when none came within the bound.
    std::string StepperLine(const std::string& line, double bound = 30.0) {
        Bytes text(line.begin(), line.end());
        text.push_back('\r');
        EXPECT_EQ(Request(11, text), (Bytes{0x06, 0x00, 0xFA}));
        return NextStepperReply(bound);
    }

    std::string NextStepperReply(double bound = 30.0) {
        for (double waited = 0; waited < bound; waited += 0.1) {
            Bytes flags = Request(14);
            if (flags.size() == 4 && (flags[2] & 1)) {
                Bytes r = Request(16);
                return std::string(r.begin() + 2, r.end() - 1);
            }
            Wait(0.1);
        }
        return "";
    }

    // Input 1..13 as the program reads it from op 6.
    int Input(int n) {
        Bytes r = Request(6);
        EXPECT_EQ(r.size(), 7u);
        if (r.size() != 7) return -1;
        if (n <= 7) return (r[2] >> n) & 1;
        if (n <= 10) return (r[3] >> (n - 8)) & 1;
        return (r[5] >> (n - 11)) & 1;
    }
};
