// Private window messages and commands exchanged between the program's windows.
#pragma once

#include <windows.h>

enum : UINT {
    MsgStoreVisionSettings = 1026,
    MsgLoadVisionSettings = 1027,
    MsgClearProfile = 1028,
    MsgProfilePhase = 1029,
    MsgStoreZones = 1030,
    MsgLoadZones = 1031,
    MsgStartProfileRun = 1032,
    MsgMotionRequest = 1033,
    MsgMotionDone = 1034,
    MsgCancelMotion = 1035,
    MsgWizardClosed = 1036,
    MsgNoCommPort = 1037,
    MsgBusy = 1038,
    MsgFocusFirst = 1039,
    MsgGetJogDistance = 1040,
    MsgShowPanelControls = 1041,
    MsgHidePanelControls = 1042,
    MsgSetCurveVisibility = 1043,
    MsgCameraSlide = 1044,
    MsgStopSlidePoll = 1045,
    MsgReadTemperatures = 1046,
    MsgGetVacuum = 1047,
};

enum : WORD {
    CmdProcessRun = 1000,
    CmdProcessSetup = 1001,
    CmdSystemSetup = 1002,
    CmdProfileRadio = 1003,
    CmdVisionRadio = 1004,
    CmdStartCalibration = 1005,
    CmdShowHomeScreen = 1100,
    CmdStartRun = 2503,
    CmdCancelRun = 2504,
};
