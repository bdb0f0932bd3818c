// The process records: a header and 30 steps, held in memory byte for byte as in a process file.
// Platform-free, so the file reader and writer can be fuzzed and tested natively.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/types.h"

enum : u32 {
    ProcessStepCount = 30,
    ProcessZoneSlots = 6,
    ProcessFileVersion = 2,   // every writer of a process stores this version
};

// What a process is.
enum ProcessType : u32 {
    ProcessRemoval = 1,
    ProcessPlacement = 2,
    // 3 to 9: a calibration run, equal to the CalibrationType that built it
    ProcessManual = 10,
    PlacementVariant = 11,
    RemovalCopy = 12,
};

// What a step does.
enum StepKind : u32 {
    InitializeSystem = 0,
    ProcessInformation = 1,
    AttachCupNozzle = 2,
    CameraOut = 3,
    InitializeCamera = 4,
    CameraSettings = 5,
    CameraHome = 6,
    MoveNozzle = 7,
    NozzleHeight = 8,
    ReleaseHeadLock = 9,
    VacuumLeakage = 10,
    LiftMethod = 11,
    RemovalProfile = 12,
    ReflowHome = 13,
    PreReleaseComponent = 14,
    ReleaseComponent = 15,
    Finish = 16,
    SecondCameraOut = 17,
    PlaceFixture = 18,
    PickupComponent = 19,
    ReplaceComponent = 20,
    SecondPickupComponent = 21,
    SecondReflowHome = 22,
    RemoveFluxPlate = 23,
    MoveComponent = 24,
    ComponentHeight = 25,
    SecondPreReleaseComponent = 26,
    SecondReleaseComponent = 27,
    SecondMoveNozzle = 28,
    PlacementProfile = 29,
    VacuumTubeNeutral = 30,
    EndProcess = 31,
    CalSetup = 32,
    CalCameraHome = 33,
    CalFixtureCenter = 34,
    CalAlign = 35,
    CalFocus = 36,
    CalRealign = 37,
    CalHeadAlign = 38,
    CalCameraCenter = 39,
    CalMirrorCenter = 40,
    CalPlace = 41,
    CalPickUp = 42,
    CalPlaceSpare = 43,
    CalAlignment = 44,
    CalHome = 45,
    CalFinish = 46,
    CalEnd = 47,
    CalFixPlate = 48,
    CalPreset = 49,
    CalFixtureTempReflow = 50,
    CalTempReflowHead = 51,
    CalTempPreheater = 52,
    CalFlowPreheater = 53,
    CalFlowReflowLow = 54,
    CalFlowReflowMedium = 55,
    CalFlowReflowHigh = 56,
    CalFixtureFlowPreheater = 57,
    CalFixtureFlowReflow = 58,
    CalProfileReflowHead = 59,
    CalProfilePreheater = 60,
    DippingHeight = 61,
    NozzleBackstepHeight = 62,
    SecondNozzleHeight = 63,
    ManualSpare = 64,
    Manual = 65,
    ManualFinish = 66,
    CalFocusFinal = 67,
    VisionPlaceholder = 68,
    PickupMethod = 69,
    FeederCameraSettings = 70,
    FeederPickupComponent = 71,
    BlankPlaceholder = 72,
    CameraOutAlt = 73,
    MoveNozzleAlt = 74,
    ReleaseComponentAlt = 75,
};

// ZoneMode word of a zone slot: air flow in bits 0-7, preheater selection in bits 8-15.
enum : u32 {
    ZoneAirMask = 0x00FF,
    ZonePreheaterMask = 0xFF00,
    ZonePreheaterShift = 8,
    PreheaterSmall = 1,
    PreheaterLarge = 2,
    PreheaterBoth = 3,
};
constexpr u32 ZoneAirFlow(u32 zoneMode) { return zoneMode & ZoneAirMask; }
constexpr u32 ZonePreheater(u32 zoneMode) { return (zoneMode & ZonePreheaterMask) >> ZonePreheaterShift; }

struct ProcessHeader {
    u32 Type;             // ProcessType
    u16 Version;          // selects the tail of a process file: 0, 1 or 2
    u16 VersionMinor;     // always 1
    char FileName[260];   // name and extension only, no directory
    char CupPartNumber[16];
    char NozzlePartNumber[16];
    char ChipPackage[16];
    char ComponentRef[16];
    char PcbDescription[32];
};
static_assert(sizeof(ProcessHeader) == 364);
static_assert(offsetof(ProcessHeader, Version) == 4);
static_assert(offsetof(ProcessHeader, VersionMinor) == 6);
static_assert(offsetof(ProcessHeader, FileName) == 8);
static_assert(offsetof(ProcessHeader, CupPartNumber) == 268);
static_assert(offsetof(ProcessHeader, NozzlePartNumber) == 284);
static_assert(offsetof(ProcessHeader, ChipPackage) == 300);
static_assert(offsetof(ProcessHeader, ComponentRef) == 316);
static_assert(offsetof(ProcessHeader, PcbDescription) == 332);

struct ZoneSetpointPair {
    f32 PreheatSetpoint;
    f32 HeadSetpoint;
};

struct ProcessStep {
    u32 Kind;             // StepKind
    u32 TabLabelId;
    u32 Use;
    u32 ShowPrompt;
    char Prompt[255];
    char BackPrompt[255];
    char ActionPrompt[255];
    char CupPartNumber[16];
    char NozzlePartNumber[16];
    u8 Reserved[3];       // kept so a record goes to its file exactly as it is in memory
    u32 LiftMethod;
    u32 PickupMethod;
    f32 BottomLampLevel;
    f32 TopLampLevel;
    f32 TaughtHeight;     // inches below Home; at or below 0 means Home
    f32 VacuumThreshold;
    f32 CameraZoom;
    f32 CameraFocus;
    u32 ZoneMode[ProcessZoneSlots];
    ZoneSetpointPair ZoneSetpoint[ProcessZoneSlots];
    u32 ZoneDurationMs[ProcessZoneSlots];   // a non-zero first entry marks a profile step
    u32 HasTab;
};
static_assert(sizeof(ProcessStep) == 948);
static_assert(offsetof(ProcessStep, Prompt) == 16);
static_assert(offsetof(ProcessStep, BackPrompt) == 271);
static_assert(offsetof(ProcessStep, ActionPrompt) == 526);
static_assert(offsetof(ProcessStep, CupPartNumber) == 781);
static_assert(offsetof(ProcessStep, NozzlePartNumber) == 797);
static_assert(offsetof(ProcessStep, Reserved) == 813);
static_assert(offsetof(ProcessStep, LiftMethod) == 816);
static_assert(offsetof(ProcessStep, PickupMethod) == 820);
static_assert(offsetof(ProcessStep, BottomLampLevel) == 824);
static_assert(offsetof(ProcessStep, TaughtHeight) == 832);
static_assert(offsetof(ProcessStep, CameraFocus) == 844);
static_assert(offsetof(ProcessStep, ZoneMode) == 848);
static_assert(offsetof(ProcessStep, ZoneSetpoint) == 872);
static_assert(offsetof(ProcessStep, ZoneDurationMs) == 920);
static_assert(offsetof(ProcessStep, HasTab) == 944);

struct ProcessRecord {
    ProcessHeader Header;
    ProcessStep StepTable[ProcessStepCount];
};
static_assert(sizeof(ProcessRecord) == 364 + 30 * 948);
static_assert(offsetof(ProcessRecord, StepTable) == 364);

// The one process in memory, shared by the wizards, the file reader and writer and the
// profile window.
extern ProcessRecord CurrentProcess;

// Index of the profile step, or -1: searching upward, a Finish record ends the search before
// the zone test of the same record, so a profile step after Finish is never found.
i32 FindProfileStep(const ProcessStep* steps);

// Ends a text field with a NUL when it holds none; a field that is already terminated is left
// byte for byte as it is, so well-formed files still read back unchanged.
void TerminateField(char* field, size_t width);
template <size_t N>
void Terminate(char (&field)[N]) { TerminateField(field, N); }

// TerminateField for each text of a header.
void TerminateHeaderTexts(ProcessHeader* header);

// True when value is a finite number within [low, high]. Numbers from files pass through
// this before they become heights, setpoints, levels or integer conversions.
constexpr bool FiniteInRange(f32 value, f32 low, f32 high) { return value >= low && value <= high; }
