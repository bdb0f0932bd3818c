// Any bytes as a process record in memory, header and steps, whatever wrote them: the zones a
// profile window loads from each step, its time axis and time field, and the printout's lines,
// padded and wrapped. Texts are read only within their fields, zones follow each other and go
// back to the step unchanged, and every printed line is cut into segments that make progress.
#include <cstdlib>
#include <cstring>
#include <string>

#include "process/printout_text.h"
#include "profile/profile_layout.h"
#include "profile/zone_table.h"

namespace {

ProcessRecord Record;

void Require(bool ok) {
    if (!ok) std::abort();
}

std::string Text(u32 id) { return "T" + std::to_string(id) + ": "; }

int Extent(const char*, size_t length, void* context) {
    ++*static_cast<u32*>(context);
    return static_cast<int>(length);
}

void CheckZones(const ProcessStep& step) {
    ProfileZone zones[ProfileZoneCount];
    std::memset(zones, 0x5A, sizeof zones);
    LoadZonesFromStep(zones, &step);
    Require(zones[0].StartMs == 0);
    for (u32 z = 0; z < ProfileZoneCount; ++z) {
        if (z) Require(zones[z].StartMs == zones[z - 1].EndMs);
        Require(zones[z].EndMs - zones[z].StartMs == (z == ClosingZone ? ClosingZoneMs : step.ZoneDurationMs[z]));
    }
    Require(zones[ClosingZone].HeadSetpoint == HeaterOffSetpoint &&
            zones[ClosingZone].PreheatSetpoint == HeaterOffSetpoint);

    ProcessStep back = step;
    StoreZonesToStep(zones, &back);
    for (u32 z = 0; z < ClosingZone; ++z) {
        Require(back.ZoneMode[z] == step.ZoneMode[z] && back.ZoneDurationMs[z] == step.ZoneDurationMs[z]);
        Require(std::memcmp(&back.ZoneSetpoint[z], &step.ZoneSetpoint[z], sizeof step.ZoneSetpoint[z]) == 0);
    }

    const TimeAxisSteps axis = ComputeTimeAxisSteps(zones);
    Require(axis.LabelStep > 0 && axis.MidStep > 0 && axis.MinorStep > 0);
    Require(static_cast<i64>(axis.AxisSeconds) * 1000 > zones[4].EndMs);
    const i32 times[] = {INT32_MIN, -1, 0, static_cast<i32>(zones[2].EndMs), static_cast<i32>(zones[4].EndMs), INT32_MAX};
    for (u32 mode = 0; mode < 5; ++mode)
        for (i32 t : times) Require(TimeFieldValueMs(mode, t, zones) >= 0);
}

void CheckLine(const PrintLine& line) {
    std::string padded;
    if (PadLabelToColumn(line.Text, 1, line.ValueColumn, &padded)) Require(padded.size() >= line.ValueColumn);
    if (PadLabelToColumn(line.Text, 0, line.ValueColumn, &padded)) Require(padded.size() >= line.ValueColumn);
    for (int width : {1, 12, 60}) {
        size_t start = 0;
        u32 measured = 0;
        while (start < line.Text.size()) {
            const size_t end = NextSegmentEnd(line.Text, start, width, Extent, &measured);
            Require(end > start && end <= line.Text.size());
            start = end;
        }
        Require(measured <= line.Text.size() + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::memset(&Record, 0, sizeof Record);
    std::memcpy(&Record, data, size < sizeof Record ? size : sizeof Record);

    for (const ProcessStep& step : Record.StepTable) CheckZones(step);

    for (u32 centigrade = 0; centigrade < 2; ++centigrade) {
        const std::vector<PrintLine> lines = ProcessPrintLines(Record.Header, Record.StepTable, Text, centigrade);
        // Header, then per shown step its title, 5 zones of up to 5 lines and a blank.
        Require(lines.size() >= 9 && lines.size() <= 9 + ProcessStepCount * 27);
        for (const PrintLine& line : lines) {
            Require(line.Text.size() <= 300);
            CheckLine(line);
        }
    }
    return 0;
}
