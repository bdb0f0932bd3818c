// Piecewise-linear maps between nominal and actual heater temperatures, with their points taken
// from the zone adjustments of the hardware settings record.
#pragma once

#include "link/hardware_record.h"

class CCorrector {
public:
    i32 count = 0;
    f32 actual[10] = {};
    f32 nominal[10] = {};

    // Takes the points from the program's hardware settings object.
    virtual void Load() = 0;

    f32 MapNominalToActual(f32 x) const;
    f32 MapActualToNominal(f32 x) const;
    f32 MapNominalToActualLimited(f32 x) const;
    f32 MapActualToNominalLimited(f32 x) const;

protected:
    void SetPoints(const f32 nominals[4], const i32 adjustments[4]);
};

class CLPrehCorr : public CCorrector {
public:
    void Load() override { LoadFrom(*GetHardwareSettings()); }
    void LoadFrom(const HardwareSettingsObject& hw);
};

class CSPrehCorr : public CCorrector {
public:
    void Load() override { LoadFrom(*GetHardwareSettings()); }
    void LoadFrom(const HardwareSettingsObject& hw);
};

class CReflCorr : public CCorrector {
public:
    void Load() override { LoadFrom(*GetHardwareSettings()); }
    void LoadFrom(const HardwareSettingsObject& hw);
};

// The program's three correctors (defined with the loop parameters).
extern CReflCorr ReflowCorrector;
extern CSPrehCorr SmallPreheatCorrector;
extern CLPrehCorr LargePreheatCorrector;
