// The simulated station as one object: frames, boot monitor, inputs and outputs, devices,
// faults, control commands and transcript.
#include "sim/station.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "sim/check_byte.h"
#include "sim/text.h"
#include "sim/type_k.h"

namespace sim {
namespace {

// Refusal codes of the simulated controller (0xEB, a bad check byte, is the controller's own).
const uint8_t kBadCheck = 0xEB;
const uint8_t kUnknownOp = 0xE0;
const uint8_t kWrongLength = 0xE1;
const uint8_t kDownloadRefused = 0xE2;
const uint8_t kStartRefused = 0xE3;
const uint8_t kNoSuchLoop = 0xE4;
const uint8_t kNoCarriageReturn = 0xE5;
const uint8_t kNoProgram = 0xE6;
const uint8_t kGarbageByte = 0xA5;

// Builds 06, length, data, check byte; the check byte covers everything before it. One status byte
// makes a frame of four bytes, no data a frame of three. The length is a single byte, so n must
// not exceed 255.
std::vector<uint8_t> Ack(const uint8_t* data = nullptr, size_t n = 0) {
    std::vector<uint8_t> r(n + 3);
    r[0] = 0x06;
    r[1] = static_cast<uint8_t>(n);
    if (n) std::memcpy(&r[2], data, n);
    r[n + 2] = CheckByte(r.data(), n + 2);
    return r;
}

// Two bytes with no length field. The first byte, 15 against 06, is how Frame tells a refusal from
// an acknowledgement.
std::vector<uint8_t> Refusal(uint8_t code) { return {0x15, code}; }

// Copied because the four bytes may sit at any offset in a frame, where reading them through a
// float pointer is not allowed.
float ReadFloat(const uint8_t* p) {
    float f;
    std::memcpy(&f, p, 4);
    return f;
}

const char* OpName(int op) {
    switch (op) {
    case 1: return "read status";
    case 5: return "read analog inputs";
    case 6: return "read digital inputs";
    case 12: return "reset";
    case 14: return "read message status";
    case 15: return "read camera reply";
    case 16: return "read stepper reply";
    case 18: return "read hardware record";
    case 19: return "write hardware record";
    default: return "unknown op";
    }
}

// What the boot monitor does on its own, before a program runs: everything else is the program's.
bool BootMonitorOp(int op) { return op == 1 || op == 2 || op == 3 || op == 12; }

// A stepper text without its line end; the transcript escapes whatever else it holds.
std::string Printable(const std::string& s) {
    std::string t = s;
    while (!t.empty() && (t.back() == '\r' || t.back() == '\n')) t.pop_back();
    return t;
}

// Bytes of a paced reply started at start that have crossed the wire by now. The wait for the
// next byte ends at start + k bytes exactly; dividing that back may fall short of k by a rounding
// error, which must not hold the byte for another turn.
size_t PacedBytesDue(double start, double now) {
    // If the division gives 2.9999999 for the third byte, the added millionth of a byte lifts it
    // over 3 before the cast cuts the fraction off. The addition is far too small to release a
    // byte early in any way that matters.
    double bytes = (now - start) / Station::kByteSeconds + 1e-6;
    return bytes > 0 ? static_cast<size_t>(bytes) : 0;
}

}  // namespace

const std::array<uint8_t, 32> kDefaultHardware = {
    0, 0, 10, 5, 0, 0, 100, 100, 100, 100, 100, 100, 0, 0, 0, 0,
    0, 0, 100, 0, 0, 0, 0, 0xE2, 0xE2, 0xE2, 0xE2, 0xE2, 0, 0, 0, 0};

Station::Station(const Options& options)
    : options_(options), running_(options.programRunning), image_(65536, 0xFF),
      hardware_(options.hardware), stepper_(options.head) {
    // NAN means "no fixed value, use the thermal model" and -1 below means "not forced, follow the
    // simulated state". Zero could not serve in either place, since it is a value one may want to
    // set.
    for (double& f : fixed_) f = NAN;
    for (int& f : forced_) f = -1;
    thermal_.timeScale = options.timeScale;
    camera_.timing = options.camera;
    WireDevices();
}

// The callbacks hold this, so the station must stay at its address: a copied or moved station
// would still log through the old one.
void Station::WireDevices() {
    stepper_.framing = options_.leadingLineEnd ? StepperDrive::Framing::Leading : StepperDrive::Framing::Plain;
    stepper_.onMotion = [this](const char* what, const std::string& text, double at) {
        LogEventText("move", what, text, at);
    };
    thermal_.onOverheat = [this](const std::string& text, double at) { LogEventText("hazard", "overheat", text, at); };
}

void Station::UpdateMotorPower(double now) {
    // A forced input 5 counts here as it does in InputBytes, so the motor and the reported input
    // agree. Power is cut only if the circuit is open and safetyCutsMotor_ is set; the drive is
    // told only when the result changes.
    bool closed = forced_[5] >= 0 ? forced_[5] == 1 : safetyClosed_;
    bool power = closed || !safetyCutsMotor_;
    if (power != stepper_.MotorPower()) stepper_.SetMotorPower(power, now);
}

void Station::WatchForSlideCollision(double now) {
    // With the slide out the head has room down to 2.25 in of the program's count (the limit of
    // the moves the camera pages allow); below it, driven down, it meets the slide. A move under
    // way when the slide leaves gets the time a program's interlock needs to stop it: two 100 ms
    // ticks, its exchanges and the stop's run-out.
    const double kClearance = 2.25 - StepperDrive::kHomeOffset + 0.002;
    const double kReactionSeconds = 0.5;
    // Height grows as the head goes down: 0 is home and larger values are nearer the end of
    // travel. Hence "greater than" means below the clearance.
    bool danger = slide_ != 0 && stepper_.MovingDown() && stepper_.Height() > kClearance;
    if (!danger) {
        // Cleared once the danger has passed, so each separate episode is logged once and not on
        // each call.
        collisionLogged_ = false;
        return;
    }
    // Within the reaction time nothing is marked as logged, so a move that is still running after
    // half a second is reported by a later call.
    if (collisionLogged_ || now - slideLeftAt_ <= kReactionSeconds) return;
    collisionLogged_ = true;
    LogEventText("hazard", "slide",
                 Format("head moving down into the camera slide, height=%f", stepper_.Height()), now);
}

bool Station::HasPort(int port) const {
    return port == options_.controllerPort ||
           std::find(options_.silentPorts.begin(), options_.silentPorts.end(), port) !=
               options_.silentPorts.end();
}

// Inputs are numbered from 1 and packed unevenly: 1-7 go to the same bit of byte 0, 8-10 to bits
// 0-2 of byte 1, 11-13 to bits 0-2 of byte 3, and byte 2 stays zero. Input 9 alone gives 00 02 00
// 00, input 13 alone 00 00 00 04.
std::array<uint8_t, 4> Station::InputBytes() const {
    bool raw[14] = {};
    double h = stepper_.Height();
    // A stuck home switch replaces the value taken from the height, but a forced input 1 still
    // overrides both further down.
    raw[1] = stuckHome_ >= 0 ? stuckHome_ == 1 : h > 0.0;
    raw[2] = h < StepperDrive::kEndOfTravel;
    // Inputs 3 and 4 together show the slide: state 0 turns only 4 off, state 2 only 3 off, and
    // any other state leaves both on.
    raw[3] = slide_ != 2;
    raw[4] = slide_ != 0;
    raw[5] = safetyClosed_;
    raw[8] = true;
    raw[9] = up_;
    raw[10] = down_;
    raw[12] = next_;
    raw[13] = !drive_.overTemperature && !thermal_.Overheated();
    std::array<uint8_t, 4> b = {0, 0, 0, 0};
    for (int i = 1; i <= 13; ++i) {
        bool v = forced_[i] >= 0 ? forced_[i] == 1 : raw[i];
        if (!v) continue;
        if (i <= 7) b[0] |= static_cast<uint8_t>(1 << i);
        else if (i <= 10) b[1] |= static_cast<uint8_t>(1 << (i - 8));
        else b[3] |= static_cast<uint8_t>(1 << (i - 11));
    }
    return b;
}

// Writes one JSON object per line. A negative op leaves the field out, for bytes that were not
// taken as a frame. Only meaning is escaped, so dir must be plain text such as the "in" and "out"
// used here.
void Station::LogFrame(int port, const char* dir, const uint8_t* bytes, size_t count, int op,
                       const std::string& meaning, double now) {
    if (!transcript_) return;
    std::string line = Format("{\"t\":%.3f,\"port\":%d,\"dir\":\"%s\",\"hex\":\"", now, port, dir) +
                       Hex(bytes, count) + "\"";
    if (op >= 0) line += Format(",\"op\":%d", op);
    line += ",\"meaning\":" + JsonString(meaning) + "}";
    transcript_(line);
}

// Here field is the name of the JSON key, unlike in LogEventText, which has the fixed keys "what"
// and "text". Fault events also carry the controller's port.
void Station::LogEvent(const char* event, const std::string& field, const std::string& text,
                       double now) {
    if (!transcript_) return;
    std::string line = Format("{\"t\":%.3f,", now);
    if (std::strcmp(event, "fault") == 0) line += Format("\"port\":%d,", options_.controllerPort);
    line += Format("\"event\":\"%s\",", event) + JsonString(field) + ":" + JsonString(text) + "}";
    transcript_(line);
}

void Station::LogEventText(const char* event, const std::string& what, const std::string& text, double now) {
    if (!transcript_) return;
    transcript_(Format("{\"t\":%.3f,\"event\":\"%s\",\"what\":", now, event) + JsonString(what) +
                ",\"text\":" + JsonString(text) + "}");
}

void Station::Receive(int port, const uint8_t* bytes, size_t count, double now) {
    if (!HasPort(port) || count == 0) return;
    // Brings the devices up to now and drops an incomplete frame that has timed out. Without this,
    // its stale bytes would be joined to the new request and spoil it.
    Advance(now);
    if (!IsControllerPort(port)) {
        LogFrame(port, "in", bytes, count, -1, "port without a controller: not answered", now);
        return;
    }
    if (hangup_) return;
    Inbox& in = inbox_[port];
    // The arrival time of the oldest waiting byte is the base for both the resync timeout and the
    // paced wire time.
    if (in.pending.empty()) in.firstAt = now;
    in.pending.insert(in.pending.end(), bytes, bytes + count);
    // A frame is op, length, data and check byte, so it is complete at length + 3 bytes: 3 for a
    // request without data, 6 for one with three. One call may complete several frames.
    while (in.pending.size() >= 2 && in.pending.size() >= in.pending[1] + 3u) {
        size_t n = in.pending[1] + 3u;
        std::vector<uint8_t> f(in.pending.begin(), in.pending.begin() + static_cast<long>(n));
        in.pending.erase(in.pending.begin(), in.pending.begin() + static_cast<long>(n));
        double due = now;
        if (options_.pace) {
            // The frame is in only when its last byte would have crossed the wire.
            double start = std::max(in.firstAt, inputFree_);
            // Frames that arrive together are laid end to end on the simulated wire. At 520 us a
            // byte, two 6-byte frames read at once are due 3.12 ms and 6.24 ms after the first
            // byte. The request takes effect now; only its reply is dated by due.
            inputFree_ = start + static_cast<double>(n) * kByteSeconds;
            due = std::max(now, inputFree_);
        }
        Frame(f, now, due);
        // Bytes left over begin another frame, whose timeout must not count from the frame just
        // handled.
        in.firstAt = now;
    }
}

void Station::Advance(double now) {
    // The head moves first so that the collision check sees its present height.
    stepper_.Advance(now);
    WatchForSlideCollision(now);
    camera_.Advance(now);
    thermal_.Advance(now, drive_);
    for (auto& [port, in] : inbox_) {
        if (!in.pending.empty() && now - in.firstAt > kResyncSeconds) {
            LogFrame(port, "in", in.pending.data(), in.pending.size(), in.pending[0],
                     "incomplete frame dropped after 100 ms", now);
            in.pending.clear();
        }
    }
}

// Tells the main loop to wait 1 ms at a time instead of 20. Waiting input bytes count as work too,
// so that their timeout in Advance is noticed promptly.
bool Station::Busy() const {
    if (stepper_.Moving() || !replies_.empty()) return true;
    if ((camera_.powered() && !camera_.started()) || camera_.MessagesDue()) return true;
    for (const auto& [port, in] : inbox_) {
        if (!in.pending.empty()) return true;
    }
    return false;
}

// A reply starts when it is due or when the line is free, whichever is later. Returns the time its
// last byte has left; without pacing that is simply the start, and the line is never held.
double Station::QueueReply(std::vector<uint8_t> bytes, int op, std::string meaning, double due) {
    Reply r;
    r.start = std::max(due, lineFree_);
    double end = r.start;
    // Uses bytes.size(), so it must stay before the move below empties the vector.
    if (options_.pace) lineFree_ = end = r.start + static_cast<double>(bytes.size()) * kByteSeconds;
    r.bytes = std::move(bytes);
    r.op = op;
    r.meaning = std::move(meaning);
    replies_.push_back(std::move(r));
    return end;
}

// Before the reply is logged its start is the next event, as TakeOutput writes the transcript line
// then. After that it is the end of the next byte: with 3 bytes sent, four byte times after the
// start. Infinity means nothing is queued.
double Station::NextOutputAt() const {
    if (replies_.empty()) return std::numeric_limits<double>::infinity();
    const Reply& r = replies_.front();
    if (!r.logged || !options_.pace) return r.start;
    return r.start + static_cast<double>(r.sent + 1) * kByteSeconds;
}

// Appends to out what may leave by now. Replies go strictly in queue order: a front reply that has
// not started or is not finished holds back those behind it, so a delayed reply also delays its
// successors.
void Station::TakeOutput(int port, double now, std::vector<uint8_t>& out) {
    if (!IsControllerPort(port)) return;
    while (!replies_.empty()) {
        Reply& r = replies_.front();
        if (r.start > now) return;
        // Logged once, in full, when the reply starts and not when it is queued, even if the bytes
        // then leave one at a time. A reply cut to no bytes is still logged before it is removed.
        if (!r.logged) {
            r.logged = true;
            LogFrame(port, "out", r.bytes.data(), r.bytes.size(), r.op, r.meaning, now);
        }
        size_t due = r.bytes.size();
        if (options_.pace) due = std::min(due, PacedBytesDue(r.start, now));
        if (due > r.sent) {
            out.insert(out.end(), r.bytes.begin() + static_cast<long>(r.sent),
                       r.bytes.begin() + static_cast<long>(due));
            r.sent = due;
        }
        if (r.sent < r.bytes.size()) return;
        replies_.pop_front();
    }
}

// Takes the first entry that fits, in list order; a negative op fits any request. One use is
// counted off and the entry is removed with its last one.
bool Station::TakeFault(int op, ReplyFault& fault) {
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (it->op >= 0 && it->op != op) continue;
        // Copied before the entry may be erased, as the iterator is invalid afterwards.
        fault = *it;
        if (--it->count <= 0) faults_.erase(it);
        return true;
    }
    return false;
}

// Expects one complete frame of f[1] + 3 bytes, which Receive ensures. Log entries carry now,
// while the reply and the reboot test use due, the time the request's last byte is in.
void Station::Frame(const std::vector<uint8_t>& f, double now, double due) {
    const int port = options_.controllerPort;
    const uint8_t op = f[0];
    const uint8_t n = f[1];
    const bool rebooting = due < rebootUntil_;
    const char* unheard = silent_ ? " (controller silent: not answered)"
                          : rebooting ? " (controller rebooting: not answered)"
                                      : "";
    // A frame with a bad check byte is logged and refused but not executed. It is not counted
    // either, and it does not use up a fault.
    if (!SumsToZero(f.data(), f.size())) {
        LogFrame(port, "in", f.data(), f.size(), op, std::string("bad check byte") + unheard, now);
        if (!*unheard) QueueReply(Refusal(kBadCheck), op, "refused EB: bad check byte", due);
        return;
    }
    // Stands before the test for a silent or rebooting controller, so requests that go unanswered
    // are counted as well.
    ++counts_[op];
    // The request goes into the transcript before anything it causes.
    std::string what;
    switch (op) {
    case 2:
        // The lengths are tested here because Execute has not run yet: a request it will refuse
        // for its length is described first and may lack the bytes the longer text reads.
        what = n >= 2 ? Format("download block at 0x%02X%02X, %d bytes", f[2], f[3], n - 2)
                      : "download block (too short)";
        break;
    case 3: what = "start program"; break;
    case 7:
        what = "write digital outputs";
        if (n == 3) what += " " + Hex(&f[2], 3);
        break;
    case 8:
        what = "write analog outputs";
        if (n == 5) what += " " + Hex(&f[2], 5);
        break;
    case 9:
        what = n == 10 ? Format("loop tuning: loop %d mode %d gain %.3f integration %.3f", f[2], f[3],
                                ReadFloat(&f[4]), ReadFloat(&f[8]))
                       : "loop tuning";
        break;
    case 10:
        what = n == 5 ? Format("set point: loop %d %.1f", f[2], ReadFloat(&f[3])) : "set point";
        break;
    case 11: what = "stepper: " + Printable(std::string(f.begin() + 2, f.end() - 1)); break;
    case 13: what = "camera: " + Hex(&f[2], n); break;
    default: what = OpName(op);
    }
    what += unheard;
    LogFrame(port, "in", f.data(), f.size(), op, what, now);
    if (*unheard) return;

    ReplyFault fault{};
    bool faulted = TakeFault(op, fault);
    // Dropped and refused requests return before Execute, so they change nothing in the station.
    // With the other kinds the request takes full effect and only the reply suffers.
    if (faulted && fault.kind == FaultKind::Drop) {
        LogEvent("fault", "what", Format("drop request and reply of op %d", op), now);
        return;
    }
    if (faulted && fault.kind == FaultKind::Refuse) {
        LogEvent("fault", "what", Format("refuse op %d with 15 %02X", op, fault.value), now);
        QueueReply(Refusal(static_cast<uint8_t>(fault.value)), op,
                   Format("refused %02X (fault)", fault.value), due);
        return;
    }
    Result r = Execute(op, &f[2], n, now);
    // Decided before the faults below change the bytes. A garbage byte would hide the 06, and a
    // reply cut to nothing would have no first byte to read.
    const bool reset = op == 12 && r.bytes[0] == 0x06;
    // A refusal has no check byte or data to spoil; only the delay applies to it.
    if (faulted && (r.bytes[0] == 0x06 || fault.kind == FaultKind::Delay)) {
        std::vector<uint8_t>& b = r.bytes;
        switch (fault.kind) {
        case FaultKind::Delay:
            due += fault.value / 1000.0;
            LogEvent("fault", "what", Format("delay reply to op %d by %d ms", op, fault.value), now);
            break;
        case FaultKind::BadCheck:
            // Adding one, with FF wrapping to 00, always gives a byte different from the right
            // one.
            b.back() = static_cast<uint8_t>(b.back() + 1);
            LogEvent("fault", "what", Format("bad check byte in reply to op %d", op), now);
            break;
        case FaultKind::Garbage:
            b.insert(b.begin(), kGarbageByte);
            LogEvent("fault", "what", Format("garbage byte before reply to op %d", op), now);
            break;
        case FaultKind::Overlength: {
            // Strips the header and check byte, pads the data with zeros to 255 and builds the
            // frame anew. Its length and check byte are therefore valid, and only the amount of
            // data is unexpected, 258 bytes in all.
            std::vector<uint8_t> data(b.begin() + 2, b.end() - 1);
            data.resize(255, 0x00);
            b = Ack(data.data(), data.size());
            LogEvent("fault", "what", Format("overlength reply to op %d", op), now);
            break;
        }
        case FaultKind::Short:
            // An empty acknowledgement with a correct check byte: well formed, but without the
            // data the request asked for.
            b = Ack();
            LogEvent("fault", "what", Format("short reply to op %d", op), now);
            break;
        case FaultKind::Cut:
            // A value of 0 removes the whole reply. One that is already short enough stays intact,
            // though the event is logged all the same.
            if (b.size() > static_cast<size_t>(fault.value)) b.resize(static_cast<size_t>(fault.value));
            LogEvent("fault", "what", Format("reply to op %d cut after %d bytes", op, fault.value), now);
            break;
        default: break;
        }
    }
    double sent = QueueReply(std::move(r.bytes), op, r.meaning, due);
    if (reset) {
        // The reboot counts from the end of the acknowledgement, including any delay or paced
        // sending, so the reset's own reply still gets out.
        rebootUntil_ = sent + kRebootSeconds;
        LogEvent("reboot", "text", Format("controller rebooting until t=%.3f: not answering", rebootUntil_), now);
    }
}

// The camera gets its power from bit 2 of the second output byte, so all changes of the outputs
// must go through here. A reset that clears them switches the camera off as well.
void Station::SetOutputs(const uint8_t* bytes, double now) {
    std::memcpy(drive_.outputs, bytes, 3);
    camera_.Power((drive_.outputs[1] & 0x04) != 0, now);
}

void Station::ResetController(double now) {
    // From here on only the boot monitor's requests are accepted, until op 3 starts the program
    // again.
    running_ = false;
    if (!options_.resetKeepsOutputs) {
        const uint8_t off[3] = {0, 0, 0};
        SetOutputs(off, now);
        std::memset(drive_.analog, 0, sizeof drive_.analog);
    }
    // Set points and modes are reset even when the outputs are kept. The stored gain and
    // integration, the hardware record and the forced inputs stay as they are.
    for (int i = 0; i < 5; ++i) {
        drive_.setPoint[i] = -300.0f;
        drive_.mode[i] = 1;
    }
    stepper_.Reset(now);
}

Station::Result Station::AnalogReply(double now) {
    thermal_.Advance(now, drive_);  // outputs switched in this same instant count already
    float v[16];
    for (int ch = 0; ch < 16; ++ch) {
        // The order sets the precedence: a fixed value replaces the model's, and a channel marked
        // as not a number overrides both.
        v[ch] = static_cast<float>(std::isnan(fixed_[ch]) ? thermal_.Channel(ch) : fixed_[ch]);
        if (notANumber_[ch]) v[ch] = NAN;
    }
    std::string meaning = Format("analog: cj %.2f", v[0]);
    for (int ch = 1; ch <= 5; ++ch) {
        // The text takes the temperature before the same element is overwritten with millivolts,
        // so the transcript shows degrees while the wire carries the thermocouple reading. v[0]
        // stays a temperature and serves as the cold junction for all five.
        meaning += Format(", tc%d %.2f C", ch, v[ch]);
        // The thermocouples' cold ends sit tcOffset below what the cold-junction sensor reads:
        // the offset that a station's thermocouple shifts correct.
        v[ch] = notANumber_[ch] ? NAN
                                : static_cast<float>(TypeKReadingMillivolts(v[ch], v[0] - options_.tcOffset));
    }
    meaning += Format(", head %.2f, large %.2f, small %.2f, overtemp %.2f, vacuum %.1f", v[7], v[6],
                      v[11], v[8], v[9]);
    // One count byte and 16 floats of 4 bytes each make 65.
    uint8_t data[65];
    data[0] = 16;
    std::memcpy(data + 1, v, sizeof v);  // little-endian host, as on the wire
    return {Ack(data, sizeof data), meaning};
}

// Carries out one request whose check byte is good and returns the reply with its transcript text.
// With n of 0, d points at the check byte, so each case tests the length before it uses the data.
Station::Result Station::Execute(uint8_t op, const uint8_t* d, uint8_t n, double now) {
    auto wrong = [&] { return Result{Refusal(kWrongLength), "refused E1: wrong length"}; };
    // Tested ahead of the length and of unknown ops, so without a program even a malformed request
    // of another kind gets E6.
    if (!running_ && !BootMonitorOp(op)) {
        return {Refusal(kNoProgram), "refused E6: boot monitor, no program running"};
    }
    switch (op) {
    case 1: {
        if (n) return wrong();
        uint8_t s = StatusByte();
        return {Ack(&s, 1), Format("status %02X", s)};
    }
    case 2: {
        // Two address bytes and at most 226 of content. A block with only an address is accepted,
        // stores nothing and still counts as a block.
        if (n < 2 || n > 228) return wrong();
        if (running_) return {Refusal(kDownloadRefused), "refused E2: a program is running"};
        // The address comes high byte first, unlike the floats: 82 00 is 0x8200. The sum below is
        // computed in size_t and cannot wrap, so two bytes at 0xFFFF give 65537 and are refused.
        size_t addr = d[0] * 256u + d[1];
        size_t count = n - 2u;
        if (addr + count > image_.size()) {
            return {Refusal(kDownloadRefused), "refused E2: block beyond 64 KiB"};
        }
        std::memcpy(&image_[addr], d + 2, count);
        ++blocks_;
        bytesLoaded_ += count;
        return {Ack(), "block stored"};
    }
    case 3:
        if (n != 2 || d[0] != 0x82 || d[1] != 0x00) {
            return {Refusal(kStartRefused), "refused E3: start only at 0x8200"};
        }
        if (running_) return {Refusal(kStartRefused), "refused E3: a program is running"};
        running_ = true;
        return {Ack(), "program started"};
    case 5:
        if (n) return wrong();
        return AnalogReply(now);
    case 6: {
        if (n) return wrong();
        std::array<uint8_t, 4> b = InputBytes();
        return {Ack(b.data(), 4), "inputs " + Hex(b.data(), 4)};
    }
    case 7:
        if (n != 3) return wrong();
        SetOutputs(d, now);
        return {Ack(), "ack"};
    case 8:
        if (n != 5) return wrong();
        std::memcpy(drive_.analog, d, 5);
        return {Ack(), "ack"};
    case 9:
        if (n != 10) return wrong();
        // Also keeps the index inside the five-element arrays of set points and modes.
        if (d[0] < 2 || d[0] > 4) return {Refusal(kNoSuchLoop), "refused E4: no such loop"};
        drive_.mode[d[0]] = d[1];
        gain_[d[0]] = ReadFloat(d + 2);
        integration_[d[0]] = ReadFloat(d + 6);
        return {Ack(), "ack"};
    case 10:
        if (n != 5) return wrong();
        if (d[0] < 2 || d[0] > 4) return {Refusal(kNoSuchLoop), "refused E4: no such loop"};
        drive_.setPoint[d[0]] = ReadFloat(d + 1);
        return {Ack(), "ack"};
    case 11:
        // The test for an empty request must come first, since d[n - 1] would otherwise read
        // before the data.
        if (n < 1 || d[n - 1] != '\r') {
            return {Refusal(kNoCarriageReturn), "refused E5: stepper line without carriage return"};
        }
        // The carriage return is left off. The acknowledgement only says that the line was passed
        // on; an answer from the drive is announced by op 14 and fetched with op 16.
        stepper_.Line(std::string(d, d + n - 1), now);
        return {Ack(), "ack"};
    case 12:
        if (n) return wrong();
        ResetController(now);
        return {Ack(), "ack: controller reset"};
    case 13:
        if (n < 1) return wrong();
        camera_.Packet(d, n, now);
        return {Ack(), "ack"};
    case 14: {
        if (n) return wrong();
        // Bit 0 stands for the stepper and bit 1 for the camera, so 03 means both have something
        // to fetch.
        uint8_t flags = static_cast<uint8_t>((stepper_.ReplyWaiting(now) ? 1 : 0) |
                                             (camera_.MessageWaiting() ? 2 : 0));
        return {Ack(&flags, 1), Format("message status %02X", flags)};
    }
    case 15: {
        if (n) return wrong();
        // Asking with nothing waiting is not an error: the answer is an empty acknowledgement, as
        // with the stepper in op 16.
        if (!camera_.MessageWaiting()) return {Ack(), "no camera message"};
        std::vector<uint8_t> m = camera_.TakeMessage();
        return {Ack(m.data(), m.size()), "camera message: " + Hex(m)};
    }
    case 16: {
        if (n) return wrong();
        if (!stepper_.ReplyWaiting(now)) return {Ack(), "no stepper reply"};
        std::string t = stepper_.TakeReply();
        if (t.size() > 255) t.resize(255);  // what one reply's length byte can carry
        return {Ack(reinterpret_cast<const uint8_t*>(t.data()), t.size()),
                "stepper reply: " + Printable(t)};
    }
    case 18:
        if (n) return wrong();
        return {Ack(hardware_.data(), hardware_.size()), "hardware record"};
    case 19:
        if (n != 32) return wrong();
        // Replaces the whole record, which op 18 returns from then on, and a controller reset does
        // not undo it.
        std::memcpy(hardware_.data(), d, 32);
        return {Ack(), "ack"};
    default:
        return {Refusal(kUnknownOp), "refused E0: unknown op"};
    }
}

}  // namespace sim
