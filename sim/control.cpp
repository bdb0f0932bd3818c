// The simulator's control commands: buttons, switches, sensors, faults and state read-outs.
#include <cmath>
#include <cstring>

#include "sim/station.h"
#include "sim/text.h"

namespace sim {
namespace {

const char kUsage[] = "err unknown command (see stationsim --help)";

// Gives 1 for the first word, 0 for the second and -1 for anything else, so a caller can refuse a
// bad word before it changes any state. The comparison is exact: with "closed" and "open", the
// word "open" gives 0 and "Closed" gives -1.
int SwitchWord(const std::string& w, const char* one, const char* zero) {
    if (w == one) return 1;
    if (w == zero) return 0;
    return -1;
}

}  // namespace

// Time is brought up to now first, so what has elapsed counts under the settings from before the
// command. Motor power is worked out again after every line, refused ones too, because the
// commands change switches and flags by plain assignment.
std::string Station::Control(const std::string& raw, double now) {
    Advance(now);
    std::string reply = ControlLine(raw, now);
    UpdateMotorPower(now);
    return reply;
}

// The first branch that matches both the command word and the word count answers the line. A known
// command with the wrong number of words therefore falls through to the usage reply: "press" alone
// ends there, while "press left" gets the error of its own branch. Arguments are checked before
// they are stored, so a refused command leaves the settings as they were.
std::string Station::ControlLine(const std::string& raw, double now) {
    std::string line = raw;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    std::vector<std::string> w = SplitWords(line);
    if (w.empty()) return "err empty command";
    // This refers into the local word list, not into the station, so it stays valid even when
    // restart replaces the whole object.
    const std::string& c = w[0];
    if (c == "mark") {
        // The text is cut from the line rather than joined from the words, so runs of spaces
        // inside it survive: "mark  heat  on" logs "heat  on". With nothing after the word, the
        // position equals the line's length and the text is empty.
        size_t at = line.find("mark") + 4;
        while (at < line.size() && line[at] == ' ') ++at;
        LogEvent("mark", "text", line.substr(at), now);
        return "ok";
    }
    if ((c == "press" || c == "release") && w.size() == 2) {
        bool on = c == "press";
        if (w[1] == "up") up_ = on;
        else if (w[1] == "down") down_ = on;
        else if (w[1] == "next") next_ = on;
        else return "err press up|down|next";
        return "ok";
    }
    // Only the word count separates this form from the plain switch below, so "safety cut" without
    // on or off is answered by the error of the open|closed branch.
    if (c == "safety" && w.size() == 3 && w[1] == "cut") {
        int v = SwitchWord(w[2], "on", "off");
        if (v < 0) return "err safety cut on|off";
        safetyCutsMotor_ = v == 1;
        return "ok";
    }
    if (c == "safety" && w.size() == 2) {
        int v = SwitchWord(w[1], "closed", "open");
        if (v < 0) return "err safety open|closed";
        safetyClosed_ = v == 1;
        return "ok";
    }
    if (c == "slide" && w.size() == 2) {
        int was = slide_;
        if (w[1] == "home") slide_ = 0;
        else if (w[1] == "moving") slide_ = 1;
        else if (w[1] == "out") slide_ = 2;
        else return "err slide home|moving|out";
        // The time is stamped only on leaving home. Going on from moving to out keeps the first
        // stamp, and so does repeating a position.
        if (was == 0 && slide_ != 0) slideLeftAt_ = now;
        return "ok";
    }
    if (c == "input" && w.size() == 3) {
        long n = 0;
        // The input number itself is the index into forced_, with no shift to zero, so the array
        // needs a slot 13. There -1 means not forced, and 0 or 1 is the forced value.
        if (!ParseInt(w[1], 10, n) || n < 1 || n > 13) return "err input 1..13";
        if (w[2] == "auto") forced_[n] = -1;
        else if (w[2] == "0" || w[2] == "1") forced_[n] = w[2] == "1";
        else return "err input N 0|1|auto";
        return "ok";
    }
    if (c == "temp" && w.size() == 3) {
        long ch = 0;
        double v = 0;
        if (!ParseInt(w[1], 10, ch) || ch < 0 || ch > 15) return "err temp channel 0..15";
        bool nan = w[2] == "nan";
        // NaN in fixed_ means that no value is fixed, so it cannot also stand for a channel that
        // reads NaN. That case has its own flag, which the next accepted temp command for the
        // channel sets or clears.
        if (w[2] == "auto" || nan) fixed_[ch] = NAN;
        else if (ParseNumber(w[2], v) && !std::isnan(v)) fixed_[ch] = v;
        else return "err temp CH VALUE|nan|auto";
        notANumber_[ch] = nan;
        return "ok";
    }
    if (c == "heater" && w.size() == 4 && w[2] == "limit") {
        long loop = 0;
        double v = 0;
        if (!ParseInt(w[1], 10, loop) || loop < 2 || loop > 4) return "err heater loop 2..4";
        if (w[3] == "auto") drive_.limit[loop] = 700.0;
        else if (ParseNumber(w[3], v)) drive_.limit[loop] = v;
        else return "err heater LOOP limit C|auto";
        return "ok";
    }
    if (c == "vacuum" && w.size() == 2) {
        double v = 0;
        // The vacuum is channel 9 of the same table the temp command writes, so the later of the
        // two commands wins.
        if (w[1] == "auto") fixed_[9] = NAN;
        else if (ParseNumber(w[1], v) && !std::isnan(v)) fixed_[9] = v;
        else return "err vacuum VALUE|auto";
        // Without this, an earlier "temp 9 nan" would go on hiding the value set here.
        notANumber_[9] = false;
        return "ok";
    }
    if (c == "component" && w.size() == 2) {
        int v = SwitchWord(w[1], "on", "off");
        if (v < 0) return "err component on|off";
        drive_.component = v == 1;
        return "ok";
    }
    if (c == "program" && w.size() == 2) {
        int v = SwitchWord(w[1], "running", "boot");
        if (v < 0) return "err program running|boot";
        running_ = v == 1;
        rebootUntil_ = 0.0;  // the state is set now, a reboot under way or not
        return "ok";
    }
    if (c == "set" && w.size() == 3 && w[1] == "hw") {
        std::vector<uint8_t> b;
        // The count is checked before the copy, so bytes that cannot be read or are too few leave
        // the record whole.
        if (!ParseHexBytes(w[2], b) || b.size() != 32) return "err set hw takes 32 hex bytes";
        std::memcpy(hardware_.data(), b.data(), 32);
        return "ok";
    }
    if (c == "set" && w.size() == 3 && w[1] == "head") {
        double h = 0;
        if (!ParseNumber(w[2], h)) return "err set head INCHES";
        if (stepper_.Moving()) return "err the head is moving";
        stepper_.PlaceHead(h);
        return "ok";
    }
    if (c == "restart" && w.size() == 1) {
        // Back to how the simulator started, for a test that wants a fresh station; the ports,
        // a hang-up and the transcript stay as they are.
        auto sink = std::move(transcript_);
        // Saved beside the transcript because the assignment below replaces every member.
        bool hungUp = hangup_;
        *this = Station(options_);
        WireDevices();
        transcript_ = std::move(sink);
        hangup_ = hungUp;
        Advance(now);
        LogEvent("restart", "text", "station back to its start state", now);
        return "ok";
    }
    if (c == "camera" && w.size() == 3) {
        // Until a restart, which gives the camera the times it was launched with.
        if (!camera_.timing.Set(w[1], w[2])) return "err camera start-ms|ack-ms|travel-ms MS (0-600000)";
        return "ok";
    }
    if (c == "drive" && w.size() >= 2 && w[1] == "position") {
        // Only the single word "auto" removes the override. "drive position auto x" stores the
        // text "auto x", and "drive position" alone stores an empty text, which is not the same as
        // having none.
        if (w.size() == 3 && w[2] == "auto") {
            stepper_.positionText.reset();
        } else {
            // The text as typed after the word, spaces within it kept.
            size_t at = line.find("position") + 8;
            while (at < line.size() && line[at] == ' ') ++at;
            stepper_.positionText = line.substr(at);
        }
        return "ok";
    }
    if (c == "drive" && w.size() == 3 && w[1] == "framing") {
        if (w[2] == "plain") stepper_.framing = StepperDrive::Framing::Plain;
        else if (w[2] == "leading") stepper_.framing = StepperDrive::Framing::Leading;
        else return "err drive framing plain|leading";
        return "ok";
    }
    if (c == "time-scale" && w.size() == 2) {
        double scale = 0.0;
        // The range test is written as a negation so that NaN, for which both comparisons are
        // false, is refused as well.
        if (!ParseNumber(w[1], scale) || !(scale >= kMinTimeScale && scale <= kMaxTimeScale))
            return "err time-scale 1..1000";
        // The time so far counts at the old scale. The scale belongs to the simulator's clock,
        // not to the station, so a restart keeps it.
        Advance(now);
        // Restart builds the new station from options_, so the scale is kept there as well as in
        // the running thermal model.
        options_.timeScale = scale;
        thermal_.timeScale = scale;
        LogEvent("time-scale", "text", Format("%g", scale), now);
        return "ok";
    }
    if (c == "fault") return FaultCommand(w, now);
    if (c == "get") return GetCommand(w, now);
    return kUsage;
}

// Handles two sorts of fault. The named ones up to camera-silent set a state at once and log it;
// the rest describe a fault in the controller's replies and are queued in faults_, with an
// optional count and op.
std::string Station::FaultCommand(const std::vector<std::string>& w, double now) {
    if (w.size() < 2) return "err fault what?";
    const std::string& k = w[1];
    // Sets the given member through the reference and logs the event. The explicit std::string
    // makes the lambda return the same type as the function.
    auto simple = [&](bool& flag, bool on, const char* what) {
        flag = on;
        LogEvent("fault", "what", what, now);
        return std::string("ok");
    };
    if (k == "clear" && w.size() == 2) {
        // Drops the queued reply faults and resets the state faults one by one, so a new state
        // fault needs its own line here. A hang-up is not undone by this.
        faults_.clear();
        silent_ = false;
        drive_.overTemperature = false;
        drive_.deadBlowers = 0;
        stuckHome_ = -1;
        camera_.errorNext = -1;
        camera_.silent = false;
        stepper_.silent = false;
        LogEvent("fault", "what", "clear", now);
        return "ok";
    }
    if (k == "silent" && w.size() == 2) return simple(silent_, true, "controller silent");
    if (k == "drive-silent" && w.size() == 2) return simple(stepper_.silent, true, "stepper drive silent");
    if (k == "hangup" && w.size() == 2) {
        replies_.clear();  // nothing more leaves a port that is gone
        return simple(hangup_, true, "hang up the controller's port");
    }
    if (k == "overtemp" && w.size() == 3) {
        int v = SwitchWord(w[2], "on", "off");
        if (v < 0) return "err fault overtemp on|off";
        return simple(drive_.overTemperature, v == 1, v ? "over-temperature on" : "over-temperature off");
    }
    if (k == "blower-dead" && w.size() == 3) {
        int channel = std::atoi(w[2].c_str());
        // Text that is not a number reads as 0 and fails the range; the length test refuses forms
        // such as "2x" or "02".
        if (channel < 2 || channel > 4 || w[2].size() != 1) return "err fault blower-dead 2|3|4";
        // One bit per channel, added to those already set: channel 2 gives 0x04, and channel 4
        // after it makes 0x14.
        drive_.deadBlowers |= static_cast<uint8_t>(1u << channel);
        LogEvent("fault", "what", "blower " + w[2] + " dead", now);
        return "ok";
    }
    if (k == "stuck-home" && w.size() == 3) {
        if (w[2] == "open") stuckHome_ = 1;
        else if (w[2] == "closed") stuckHome_ = 0;
        else if (w[2] == "off") stuckHome_ = -1;
        else return "err fault stuck-home open|closed|off";
        LogEvent("fault", "what", "head home switch stuck " + w[2], now);
        return "ok";
    }
    if (k == "camera-error" && w.size() == 3) {
        long ee = 0;
        // The code is read as hex, so "41" means 65. Zero is a real code here, since "no error" is
        // -1.
        if (!ParseInt(w[2], 16, ee) || ee < 0 || ee > 255) return "err fault camera-error EE (hex)";
        camera_.errorNext = static_cast<int>(ee);
        LogEvent("fault", "what", "camera error " + Format("%02lX", ee) + " on the next packet", now);
        return "ok";
    }
    if (k == "camera-silent" && w.size() == 2) {
        return simple(camera_.silent, true, "camera silent: no network change, no answers");
    }

    // Starting values that the words after the kind may overwrite. The -1 lies outside the 0 to
    // 255 that op= accepts, so it cannot be mistaken for an op.
    ReplyFault f{FaultKind::Drop, 1, -1, 0};
    size_t at = 2;
    if (k == "drop") f.kind = FaultKind::Drop;
    else if (k == "badcheck") f.kind = FaultKind::BadCheck;
    else if (k == "garbage") f.kind = FaultKind::Garbage;
    else if (k == "overlength") f.kind = FaultKind::Overlength;
    else if (k == "short") f.kind = FaultKind::Short;
    else if (k == "delay" || k == "refuse" || k == "cut") {
        long v = 0;
        if (w.size() < 3) return "err fault " + k + " needs a value";
        bool refuse = k == "refuse";
        // A refusal code is hex and must fit a byte, while a delay or cut is decimal: "refuse 10"
        // stores 16, "delay 10" stores 10.
        if (!ParseInt(w[2], refuse ? 16 : 10, v) || v < 0 || (refuse && v > 255)) {
            return refuse ? "err fault refuse CODE (hex)" : k == "cut" ? "err fault cut BYTES" : "err fault delay MS";
        }
        f.kind = refuse ? FaultKind::Refuse : k == "cut" ? FaultKind::Cut : FaultKind::Delay;
        f.value = static_cast<int>(v);
        // The third word was the value, so the options start one word later. "fault delay 200 3
        // op=7" gives value 200, count 3 and op 7, whereas in "fault drop 3" the third word is
        // already the count.
        at = 3;
    } else {
        return "err unknown fault";
    }
    // The options may come in either order, and a repeated one overwrites the earlier. A count
    // must be above zero, and one bad word refuses the whole fault.
    for (; at < w.size(); ++at) {
        long v = 0;
        if (w[at].rfind("op=", 0) == 0 && ParseInt(w[at].substr(3), 10, v) && v >= 0 && v < 256) {
            f.op = static_cast<int>(v);
        } else if (ParseInt(w[at], 10, v) && v > 0) {
            f.count = static_cast<int>(v);
        } else {
            return "err fault " + k + ": [COUNT] [op=N]";
        }
    }
    // Queued only after every word has been accepted, and added behind the earlier faults rather
    // than replacing them.
    faults_.push_back(f);
    return "ok";
}

// Reports state without assigning any. The figures are up to date because Control has advanced the
// station before the line is read.
std::string Station::GetCommand(const std::vector<std::string>& w, double now) {
    (void)now;
    if (w.size() < 2) return "err get what?";
    const std::string& k = w[1];
    if (k == "outputs") return "ok " + Hex(drive_.outputs, 3);
    if (k == "analog") return "ok " + Hex(drive_.analog, 5);
    if (k == "status") return Format("ok %02X", StatusByte());
    if (k == "inputs") {
        std::array<uint8_t, 4> b = InputBytes();
        return "ok " + Hex(b.data(), 4);
    }
    if (k == "hw") return "ok " + Hex(hardware_.data(), hardware_.size());
    if (k == "loops") {
        std::string s = "ok";
        for (int l = 2; l <= 4; ++l) {
            s += Format(" %d:sp=%.1f,mode=%d,gain=%.3f,int=%.3f", l, drive_.setPoint[l], drive_.mode[l],
                        gain_[l], integration_[l]);
        }
        return s;
    }
    if (k == "head") {
        return Format("ok height=%.6f counter=%.6f moving=%d vm=%.6f accl=%.6f decl=%.6f",
                      stepper_.Height(), stepper_.Counter(), stepper_.Moving() ? 1 : 0, stepper_.vm,
                      stepper_.accl, stepper_.decl);
    }
    if (k == "camera") {
        // The messages field is 1 or 0 for whether a message is waiting, not how many; answers
        // still on their way are not counted.
        return Format("ok power=%d started=%d zoom=%d focus=%d messages=%d", camera_.powered(),
                      camera_.started(), camera_.zoom, camera_.focus, camera_.MessageWaiting() ? 1 : 0);
    }
    if (k == "temps") {
        std::string s = "ok";
        for (int ch = 0; ch < 16; ++ch) {
            // The NaN flag comes first, then a fixed value, then the thermal model. After "temp 3
            // 25" channel 3 shows 25.00, and after "temp 3 auto" it shows the model's value again.
            s += Format(" %.2f", notANumber_[ch] ? NAN : std::isnan(fixed_[ch]) ? thermal_.Channel(ch) : fixed_[ch]);
        }
        return s;
    }
    if (k == "counts") {
        std::string s = "ok";
        for (const auto& [op, n] : counts_) s += Format(" %d=%u", op, n);
        return s;
    }
    if (k == "program") {
        // Without an address the reply gives the load totals; with an address and a count it gives
        // the bytes of the image themselves.
        if (w.size() == 2) return Format("ok blocks=%zu bytes=%zu", blocks_, bytesLoaded_);
        long addr = 0, count = 0;
        // The address is hex and the count decimal. A range may end exactly at 65536: FF00 with
        // 256 is 65280 + 256 and passes, with 257 it is refused. One reply carries at most 4096
        // bytes.
        if (w.size() != 4 || !ParseInt(w[2], 16, addr) || !ParseInt(w[3], 10, count) || addr < 0 ||
            count < 0 || addr + count > 65536 || count > 4096) {
            return "err get program [ADDR(hex) COUNT]";
        }
        return "ok " + Hex(image_.data() + addr, static_cast<size_t>(count));
    }
    return "err unknown get";
}

}  // namespace sim
