#include "Parameters.h"

#include "BedLayouts.h"
#include "CheckedParameter.h"
#include "ParameterIds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <vector>

namespace skyfold::plugin
{

namespace pid = skyfold::dsp::pid;

namespace
{

using Attributes = juce::AudioParameterFloatAttributes;

// --- Number forms ---------------------------------------------------------------------------

// Up to six significant digits, no trailing zeros: 25 -> "25", 25.3 -> "25.3".
juce::String general(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}

// Exactly one decimal, magnitude rounded half up: -10 -> "-10.0", 2.25 -> "2.3".
juce::String oneDecimal(float value)
{
    const double magnitude = std::floor(std::abs(static_cast<double>(value)) * 10.0 + 0.5) / 10.0;
    char text[32];
    std::snprintf(text, sizeof(text), "%s%.1f", value < 0.0f && magnitude > 0.0 ? "-" : "",
                  magnitude);
    return text;
}

// --- Value-to-text families -----------------------------------------------------------------

juce::String percentText(float value, int)
{
    return general(value) + " %";
}

// The bottom of a level range is -24 dB of gain, not silence, so it reads "-24.0" like every
// other level; the host shows the "dB" label beside it.
juce::String levelText(float value, int)
{
    return oneDecimal(value);
}

juce::String frequencyText(float value, int)
{
    if (value >= 1000.0f)
        return oneDecimal(value / 1000.0f) + " kHz";
    return general(value) + " Hz";
}

juce::String compensationText(float value, int)
{
    return value < 0.05f ? juce::String("OFF") : oneDecimal(value) + " dB";
}

juce::String phaseText(float value, int)
{
    return general(value) + " deg";
}

juce::String anchorText(float value, int)
{
    if (value < 40.0f)
        return "OFF";
    return general(juce::jlimit(80.0f, 300.0f, value)) + " Hz";
}

juce::String trimText(float value, int)
{
    return (value >= 0.0f ? "+" : "") + oneDecimal(value) + " dB";
}

// --- Text-to-value parsing ------------------------------------------------------------------

// A typed "nan", "inf" or "-Infinity" reads as a number that is not finite: the parsers hand it
// on as NaN, which every range passes through and the typed-value check refuses. An infinity left
// as it is would be clamped by the range and pass for its end. A finite number too large for a
// float is only out of range, and the range clamps it like any other.
float finiteOrNaN(double value)
{
    if (!std::isfinite(value))
        return std::numeric_limits<float>::quiet_NaN();
    constexpr double largest = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(value, -largest, largest));
}

// The framework's own reading of a number, with the refusal above.
float parseNumber(const juce::String& text)
{
    return finiteOrNaN(text.getDoubleValue());
}

float parseFrequency(const juce::String& input)
{
    auto text = input.trim().toLowerCase();
    bool kilo = false;
    if (text.endsWith("khz"))
    {
        text = text.dropLastCharacters(3);
        kilo = true;
    }
    else if (text.endsWith("hz"))
    {
        text = text.dropLastCharacters(2);
    }
    text = text.trim().replaceCharacter(',', '.');
    const double value = text.getDoubleValue();
    return finiteOrNaN(kilo ? value * 1000.0 : value);
}

float parseAnchor(const juce::String& input)
{
    auto text = input.trim().toLowerCase();
    if (text.isEmpty() || text == "off")
        return 0.0f;
    if (text == "on")
        return 200.0f;
    if (text.endsWith("hz"))
        text = text.dropLastCharacters(2);
    const float value = finiteOrNaN(text.trim().getDoubleValue());
    return std::isnan(value) ? value : juce::jlimit(80.0f, 300.0f, value);
}

float parseTrim(const juce::String& input)
{
    const float value = finiteOrNaN(input.trim().getDoubleValue());
    return std::isnan(value) ? value : juce::jlimit(-3.0f, 3.0f, value);
}

// --- Attribute builders ---------------------------------------------------------------------

Attributes percentAttributes()
{
    return Attributes()
        .withLabel("%")
        .withStringFromValueFunction(percentText)
        .withValueFromStringFunction(parseNumber);
}

Attributes levelAttributes()
{
    return Attributes()
        .withLabel("dB")
        .withStringFromValueFunction(levelText)
        .withValueFromStringFunction(parseNumber);
}

Attributes hzAttributes()
{
    return Attributes()
        .withLabel("Hz")
        .withStringFromValueFunction(frequencyText)
        .withValueFromStringFunction(parseFrequency);
}

// "lowAnchor": an off zone over the bottom 15 % of the travel, then whole hertz 80 … 300 Hz.
juce::NormalisableRange<float> lowAnchorRange()
{
    return juce::NormalisableRange<float>(
        0.0f, 300.0f,
        [](float, float, float n)
        { return n <= 0.15f ? 0.0f : (n - 0.15f) / 0.85f * 220.0f + 80.0f; },
        [](float, float, float x)
        {
            // NaN passes through, as the linear ranges pass it, so a refused text stays refused.
            if (std::isnan(x))
                return x;
            if (x < 40.0f)
                return 0.0f;
            if (x < 80.0f)
                return 0.15f;
            // 80 Hz itself sits just above the off zone, so it reads back as 80 Hz, not off.
            return std::max(std::nextafter(0.15f, 1.0f),
                            (std::min(x, 300.0f) - 80.0f) * 0.85f / 220.0f + 0.15f);
        },
        [](float, float, float x)
        {
            if (x < 40.0f)
                return 0.0f;
            const float r = std::round(x);
            return r < 80.0f ? 80.0f : std::min(r, 300.0f);
        });
}

// --- Factory presets ------------------------------------------------------------------------

// clang-format off
constexpr std::array<FactoryPreset, numFactoryPresets> presets{{
    //  name                    cM lM cp sM  vox    vLfe  exD   exA   exL   sep tSens deco dW  on  off hR   amb  sur rear rearHC heightHC lpf gain  ph slope punch
    {"Music Bed 7.1.4",         0, 0, 0, 0, false, true,  true, true, true,  32, 60,  62,  20,  0, 28,  65, 100, 70, 60, 16000, 16000, 80, -10, 0, 24, 0},
    {"Vocal Upfront",           1, 0, 1, 0, true,  true,  true, true, true,  24, 75,  55,  12,  0, 20,  55,  90, 60, 55, 14000, 14000, 90, -10, 0, 24, 0},
    {"Wide Cinematic",          1, 0, 0, 0, false, true,  true, true, true,  55, 55,  75,  45, 10, 55,  85, 115, 90, 85, 18000, 17000, 70, -10, 0, 24, 0},
    {"Ambient Bloom",           0, 0, 0, 0, false, true,  true, true, true,  72, 40,  85,  35, 25, 70,  90, 120, 95, 90, 15000, 13000, 90, -10, 0, 12, 0},
    {"Orchestral Hall",         2, 0, 1, 0, false, true,  true, true, true,  50, 50,  70,  30, 15, 45,  85, 105, 80, 80, 17000, 16000, 60, -10, 0, 24, 0},
    {"Height Lift",             0, 0, 0, 0, false, true,  true, true, true,  35, 65,  70,  25, 55, 45, 100, 100, 70, 70, 16000, 18000, 80, -10, 0, 24, 0},
    {"Object Split (Unity)",    0, 0, 0, 0, false, true,  true, true, true,  45, 60,  65,  20,  0, 40,  70, 100, 75, 70, 16000, 16000, 80, -10, 0, 24, 0},
    {"LFE Split 80",            0, 0, 0, 0, false, true,  true, true, true,  30, 60,  60,  15,  0, 25,  60, 100, 70, 60, 16000, 16000, 80, -10, 0, 24, 0},
    {"LFE Off (Full Range)",    0, 0, 0, 0, false, false, true, true, false, 35, 60,  60,  20,  0, 30,  65, 100, 75, 70, 16000, 16000, 80, -10, 0, 24, 0},
    {"Broadcast Safe",          0, 0, 1, 0, true,  true,  true, true, true,  18, 80,  45,  10,  0, 14,  40,  85, 55, 50, 14000, 14000,100, -10, 0, 24, 0},
}};
// clang-format on

// "Custom", then every factory preset's name.
std::vector<const char*> presetItems()
{
    std::vector<const char*> items{"Custom"};
    for (const auto& preset : presets)
        items.push_back(preset.name);
    return items;
}

// --- The parameter table --------------------------------------------------------------------

enum class Kind
{
    choice,
    toggle,
    percent,
    level,
    frequency,
    compensation,
    phase,
    anchor,
    trim
};

struct Row
{
    const char* id;
    const char* name;
    Kind kind;
    float start = 0.0f; // float range start (choice: unused)
    float end = 0.0f;   // float range end
    float step = 0.0f;
    float skew = 1.0f;
    float defaultValue = 0.0f;           // plain value; choice: item index; toggle: 0 or 1
    std::vector<const char*> items = {}; // choice items
};

constexpr float highCutSkew = 1.17924964f; // 12 kHz at mid-travel

Row choice(const char* id, const char* name, std::vector<const char*> items, int defaultIndex = 0)
{
    return {id, name, Kind::choice, 0, 0, 0, 1, static_cast<float>(defaultIndex), std::move(items)};
}

Row toggle(const char* id, const char* name, bool on = false)
{
    return {id, name, Kind::toggle, 0, 0, 0, 1, on ? 1.0f : 0.0f};
}

Row number(const char* id, const char* name, Kind kind, float start, float end, float step,
           float defaultValue, float skew = 1.0f)
{
    return {id, name, kind, start, end, step, skew, defaultValue};
}

Row percent(const char* id, const char* name, float defaultValue, float maximum = 100.0f)
{
    return number(id, name, Kind::percent, 0.0f, maximum, 0.1f, defaultValue);
}

const std::vector<Row>& parameterTable()
{
    using K = Kind;
    // clang-format off
    static const std::vector<Row> rows{
        choice (pid::preset,          "Preset", presetItems()),
        choice (pid::monitor,         "Monitor", {"7.1.4 Bed", "ITU Downmix", "Exact Source", "Binaural"}),
        toggle (pid::bypass,          "Internal Bypass"),
        toggle (pid::kill,            "Kill"),
        number (pid::outputGain,      "Output Gain", K::level, -24, 12, 0.1f, 0),
        choice (pid::centerMode,      "Center Mode", {"Music", "Discrete", "Composite"}),
        toggle (pid::dropVox,         "Drop VOX"),
        choice (pid::compatibility,   "Downmix Compatibility", {"Broad", "Exact"}),
        percent(pid::directWidth,     "Direct Width", 25),
        percent(pid::onPhase,         "On-phase Vertical", 0),
        percent(pid::offPhase,        "Off-phase Vertical", 35),
        percent(pid::heightRear,      "Height Rear Level", 70),
        number (pid::rearHighCut,     "Rear High Cut", K::frequency, 2000, 20000, 1, 16000, highCutSkew),
        number (pid::heightHighCut,   "Height High Cut", K::frequency, 2000, 20000, 1, 16000, highCutSkew),
        percent(pid::rearLevel,       "Rear Level", 70),
        percent(pid::surroundLevel,   "Surround Level", 75),
        percent(pid::ambienceLevel,   "Ambience Level", 100, 150),
        percent(pid::separation,      "Separation", 40),
        percent(pid::transientSens,   "Transient Sensitivity", 60),
        percent(pid::decorrelation,   "Decorrelation", 65),
        percent(pid::microPunch,      "Micro Punch (L/C/R)", 0),
        toggle (pid::hfCoherent,      "HF Coherent", true),
        number (pid::hfCut,           "HF Coherent Cut", K::frequency, 4000, 6000, 1, 5000),
        number (pid::binauralComp,    "Binaural Comp", K::compensation, 0, 3, 0.1f, 2),
        choice (pid::lfeMode,         "LFE Mode", {"Off", "Parallel Send", "Bass Split"}),
        number (pid::lfeLpf,          "LFE Low Pass", K::frequency, 40, 120, 1, 80),
        choice (pid::lfeSlope,        "LFE Slope", {"12 dB/oct", "24 dB/oct"}, 1),
        number (pid::lfeGain,         "LFE Gain", K::level, -24, 6, 0.1f, -10),
        number (pid::lfePhase,        "LFE Phase", K::phase, -180, 180, 1, 0),
        toggle (pid::verticalLfeExclude, "Vertical LFE Exclude", true),
        toggle (pid::downmixIncludeLfe, "Downmix Include LFE"),
        choice (pid::stemMode,        "Stem Mode", {"Full 7.1.4 Bed", "Complementary Object"}),
        toggle (pid::excludeDirect,   "Exclude Direct from Bed", true),
        toggle (pid::excludeAmbience, "Exclude Ambience from Bed", true),
        toggle (pid::excludeLfe,      "Exclude LFE from Bed", true),
        number (pid::auxDirectTrim,   "Direct Stem Trim", K::level, -24, 6, 0.1f, 0),
        number (pid::auxAmbienceTrim, "Ambience Stem Trim", K::level, -24, 6, 0.1f, 0),
        number (pid::auxLfeTrim,      "LFE Stem Trim", K::level, -24, 6, 0.1f, 0),
        toggle (pid::phaseLock,       "Phase Lock"),
        percent(pid::midProtect,      "Mid Protect", 0),
        number (pid::lowAnchor,       "Low Anchor", K::anchor, 0, 300, 0, 0),
        number (pid::anchorTrim,      "Anchor Trim", K::trim, -3, 3, 0.1f, 0),
        choice (pid::anchorTarget,    "Anchor Target", {"L / R", "L / C / R"}),
        toggle (pid::anchorMono,      "Anchor Mono"),
        toggle (pid::anchorLfe,       "Anchor LFE"),
        choice (pid::anchorStem,      "Anchor Stem", {"Direct", "Bed"}),
        percent(pid::decoPrecision,   "Deco Precision", 0),
        percent(pid::binauralGuard,   "Binaural Guard", 0),
    };
    // clang-format on
    return rows;
}

Attributes floatAttributes(Kind kind)
{
    switch (kind)
    {
        case Kind::percent:
            return percentAttributes();
        case Kind::level:
            return levelAttributes();
        case Kind::frequency:
            return hzAttributes();
        case Kind::compensation:
            return Attributes()
                .withLabel("dB")
                .withStringFromValueFunction(compensationText)
                .withValueFromStringFunction(parseNumber);
        case Kind::phase:
            return Attributes()
                .withLabel("deg")
                .withStringFromValueFunction(phaseText)
                .withValueFromStringFunction(parseNumber);
        case Kind::anchor:
            return Attributes()
                .withLabel("Hz")
                .withStringFromValueFunction(anchorText)
                .withValueFromStringFunction(parseAnchor);
        case Kind::trim:
            return Attributes()
                .withLabel("dB")
                .withStringFromValueFunction(trimText)
                .withValueFromStringFunction(parseTrim);
        case Kind::choice:
        case Kind::toggle:
            break;
    }
    return {};
}

std::unique_ptr<juce::RangedAudioParameter> makeParameter(const Row& row)
{
    const juce::ParameterID id{row.id, 1};
    if (row.kind == Kind::choice)
        return std::make_unique<CheckedChoice>(
            id, row.name, juce::StringArray(row.items.data(), static_cast<int>(row.items.size())),
            static_cast<int>(row.defaultValue));
    if (row.kind == Kind::toggle)
        return std::make_unique<CheckedBool>(id, row.name, row.defaultValue > 0.5f);

    const auto range = row.kind == Kind::anchor
                           ? lowAnchorRange()
                           : juce::NormalisableRange<float>(row.start, row.end, row.step, row.skew);
    return std::make_unique<CheckedFloat>(id, row.name, range, row.defaultValue,
                                          floatAttributes(row.kind));
}

} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& row : parameterTable())
        layout.add(makeParameter(row));
    return layout;
}

juce::StringArray presetChoices()
{
    const auto items = presetItems();
    return juce::StringArray(items.data(), static_cast<int>(items.size()));
}

const FactoryPreset* factoryPreset(int presetIndex)
{
    if (presetIndex < 1 || presetIndex > numFactoryPresets)
        return nullptr;
    return &presets[static_cast<std::size_t>(presetIndex - 1)];
}

const char* outputChannelName(int numChannels, int index)
{
    return dsp::bedChannelNameForWidth(numChannels, index);
}

} // namespace skyfold::plugin
