#pragma once

// What a host must see of the 48 parameters, written out independently of the plug-in's own
// parameter source, in their binding order.
namespace skyfold::test
{

enum class ParameterKind
{
    flt,
    choice,
    toggle
};

struct ExpectedParameter
{
    const char* id;
    const char* name;
    ParameterKind kind;
    float start;
    float end;
    float defaultValue; // plain; choice: item index; toggle: 0/1
    float textValue;    // a plain value shown as `text`
    const char* text;   // nullptr: no text case
    const char* parseInput = nullptr;
    float parsed = 0.0f;
};

inline const ExpectedParameter expectedParameters[] = {
    {"preset", "Preset", ParameterKind::choice, 0, 10, 0, 0, "Custom"},
    {"monitor", "Monitor", ParameterKind::choice, 0, 3, 0, 3, "Binaural"},
    {"bypass", "Internal Bypass", ParameterKind::toggle, 0, 1, 0, 0, nullptr},
    {"kill", "Kill", ParameterKind::toggle, 0, 1, 0, 0, nullptr},
    {"outputGain", "Output Gain", ParameterKind::flt, -24, 12, 0, -23.9f, "-23.9", "-6.5", -6.5f},
    {"centerMode", "Center Mode", ParameterKind::choice, 0, 2, 0, 2, "Composite"},
    {"dropVox", "Drop VOX", ParameterKind::toggle, 0, 1, 0, 0, nullptr},
    {"compatibility", "Downmix Compatibility", ParameterKind::choice, 0, 1, 0, 1, "Exact"},
    {"directWidth", "Direct Width", ParameterKind::flt, 0, 100, 25, 25.3f, "25.3 %", "40 %", 40},
    {"onPhase", "On-phase Vertical", ParameterKind::flt, 0, 100, 0, 0, "0 %"},
    {"offPhase", "Off-phase Vertical", ParameterKind::flt, 0, 100, 35, 35, "35 %"},
    {"heightRear", "Height Rear Level", ParameterKind::flt, 0, 100, 70, 70, "70 %"},
    {"rearHighCut", "Rear High Cut", ParameterKind::flt, 2000, 20000, 16000, 16000, "16.0 kHz",
     "12,5 kHz", 12500},
    {"heightHighCut", "Height High Cut", ParameterKind::flt, 2000, 20000, 16000, 12000, "12.0 kHz",
     "500", 2000},
    {"rearLevel", "Rear Level", ParameterKind::flt, 0, 100, 70, 70, "70 %"},
    {"surroundLevel", "Surround Level", ParameterKind::flt, 0, 100, 75, 75, "75 %"},
    {"ambienceLevel", "Ambience Level", ParameterKind::flt, 0, 150, 100, 150, "150 %"},
    {"separation", "Separation", ParameterKind::flt, 0, 100, 40, 40, "40 %"},
    {"transientSens", "Transient Sensitivity", ParameterKind::flt, 0, 100, 60, 60, "60 %"},
    {"decorrelation", "Decorrelation", ParameterKind::flt, 0, 100, 65, 65, "65 %"},
    {"microPunch", "Micro Punch (L/C/R)", ParameterKind::flt, 0, 100, 0, 0, "0 %"},
    {"hfCoherent", "HF Coherent", ParameterKind::toggle, 0, 1, 1, 0, nullptr},
    {"hfCut", "HF Coherent Cut", ParameterKind::flt, 4000, 6000, 5000, 5000, "5.0 kHz", "12khz",
     6000},
    {"binauralComp", "Binaural Comp", ParameterKind::flt, 0, 3, 2, 0, "OFF"},
    {"lfeMode", "LFE Mode", ParameterKind::choice, 0, 2, 0, 2, "Bass Split"},
    {"lfeLpf", "LFE Low Pass", ParameterKind::flt, 40, 120, 80, 80, "80 Hz", "100 hz", 100},
    {"lfeSlope", "LFE Slope", ParameterKind::choice, 0, 1, 1, 1, "24 dB/oct"},
    {"lfeGain", "LFE Gain", ParameterKind::flt, -24, 6, -10, -10, "-10.0"},
    {"lfePhase", "LFE Phase", ParameterKind::flt, -180, 180, 0, -90, "-90 deg"},
    {"verticalLfeExclude", "Vertical LFE Exclude", ParameterKind::toggle, 0, 1, 1, 0, nullptr},
    {"downmixIncludeLfe", "Downmix Include LFE", ParameterKind::toggle, 0, 1, 0, 0, nullptr},
    {"stemMode", "Stem Mode", ParameterKind::choice, 0, 1, 0, 1, "Complementary Object"},
    {"excludeDirect", "Exclude Direct from Bed", ParameterKind::toggle, 0, 1, 1, 0, nullptr},
    {"excludeAmbience", "Exclude Ambience from Bed", ParameterKind::toggle, 0, 1, 1, 0, nullptr},
    {"excludeLfe", "Exclude LFE from Bed", ParameterKind::toggle, 0, 1, 1, 0, nullptr},
    {"auxDirectTrim", "Direct Stem Trim", ParameterKind::flt, -24, 6, 0, 0, "0.0"},
    {"auxAmbienceTrim", "Ambience Stem Trim", ParameterKind::flt, -24, 6, 0, -24, "-24.0"},
    {"auxLfeTrim", "LFE Stem Trim", ParameterKind::flt, -24, 6, 0, -23.8f, "-23.8"},
    {"phaseLock", "Phase Lock", ParameterKind::toggle, 0, 1, 0, 0, nullptr},
    {"midProtect", "Mid Protect", ParameterKind::flt, 0, 100, 0, 0, "0 %"},
    {"lowAnchor", "Low Anchor", ParameterKind::flt, 0, 300, 0, 0, "OFF", "on", 200},
    {"anchorTrim", "Anchor Trim", ParameterKind::flt, -3, 3, 0, 0, "+0.0 dB", "+5", 3},
    {"anchorTarget", "Anchor Target", ParameterKind::choice, 0, 1, 0, 1, "L / C / R"},
    {"anchorMono", "Anchor Mono", ParameterKind::toggle, 0, 1, 0, 0, nullptr},
    {"anchorLfe", "Anchor LFE", ParameterKind::toggle, 0, 1, 0, 0, nullptr},
    {"anchorStem", "Anchor Stem", ParameterKind::choice, 0, 1, 0, 1, "Bed"},
    {"decoPrecision", "Deco Precision", ParameterKind::flt, 0, 100, 0, 0, "0 %"},
    {"binauralGuard", "Binaural Guard", ParameterKind::flt, 0, 100, 0, 0, "0 %"},
};

} // namespace skyfold::test
