#include "PageControls.h"

#include "ChoiceSegment.h"
#include "Knob.h"
#include "Toggle.h"

namespace qmui
{

// clang-format off
const std::array<ControlSpec, 46> kPageControls{{
    {"dropVox",            ControlKind::toggle,  "DROP VOX"},
    {"phaseLock",          ControlKind::toggle,  "PHASE LOCK"},
    {"kill",               ControlKind::toggle,  "KILL"},
    {"verticalLfeExclude", ControlKind::toggle,  "VERTICAL LFE EXCLUDE"},
    {"downmixIncludeLfe",  ControlKind::toggle,  "DOWNMIX LFE"},
    {"excludeDirect",      ControlKind::toggle,  "DIRECT"},
    {"excludeAmbience",    ControlKind::toggle,  "AMBIENCE"},
    {"excludeLfe",         ControlKind::toggle,  "LFE"},
    {"centerMode",         ControlKind::segment, ""},
    {"compatibility",      ControlKind::segment, "BROAD|EXACT"},
    {"lfeMode",            ControlKind::segment, ""},
    {"lfeSlope",           ControlKind::segment, ""},
    {"stemMode",           ControlKind::segment, "FULL BED|COMPLEMENTARY"},
    {"monitor",            ControlKind::segment, ""},
    {"directWidth",        ControlKind::knob,    "Width"},
    {"onPhase",            ControlKind::knob,    "On-Phase"},
    {"offPhase",           ControlKind::knob,    "Off-Phase"},
    {"heightRear",         ControlKind::knob,    "Height Rear"},
    {"heightHighCut",      ControlKind::knob,    "Height H-Cut"},
    {"rearHighCut",        ControlKind::knob,    "Rear H-Cut"},
    {"rearLevel",          ControlKind::knob,    "Rear"},
    {"surroundLevel",      ControlKind::knob,    "Surround"},
    {"ambienceLevel",      ControlKind::knob,    "Ambience"},
    {"separation",         ControlKind::knob,    "Separation"},
    {"transientSens",      ControlKind::knob,    "Transient"},
    {"decorrelation",      ControlKind::knob,    "Diffusion"},
    {"microPunch",         ControlKind::knob,    "Micro Punch"},
    {"hfCoherent",         ControlKind::toggle,  "HF COHERENT"},
    {"hfCut",              ControlKind::knob,    "HF Cut"},
    {"binauralComp",       ControlKind::knob,    "Binaural Comp"},
    {"midProtect",         ControlKind::knob,    "Mid Protect"},
    {"lowAnchor",          ControlKind::knob,    "Low Anchor"},
    {"binauralGuard",      ControlKind::knob,    "Binaural Guard"},
    {"decoPrecision",      ControlKind::knob,    "Deco Precision"},
    {"anchorTrim",         ControlKind::knob,    "Anchor Trim"},
    {"anchorTarget",       ControlKind::segment, "L / R|L / C / R"},
    {"anchorStem",         ControlKind::segment, "DIRECT|BED"},
    {"anchorMono",         ControlKind::toggle,  "ANCHOR MONO"},
    {"anchorLfe",          ControlKind::toggle,  "ANCHOR LFE"},
    {"lfeLpf",             ControlKind::knob,    "LFE LPF"},
    {"lfeGain",            ControlKind::knob,    "LFE Gain"},
    {"lfePhase",           ControlKind::knob,    "LFE Phase"},
    {"auxDirectTrim",      ControlKind::knob,    "Direct Trim"},
    {"auxAmbienceTrim",    ControlKind::knob,    "Amb Trim"},
    {"auxLfeTrim",         ControlKind::knob,    "LFE Trim"},
    {"outputGain",         ControlKind::knob,    "Output"},
}};
// clang-format on

std::unique_ptr<juce::Component> makeControl(juce::AudioProcessorValueTreeState& tree,
                                             const ControlSpec& entry)
{
    std::unique_ptr<juce::Component> control;
    switch (entry.kind)
    {
        case ControlKind::knob:
            // Values carry their units in the parameter's own texts.
            control = std::make_unique<Knob>(tree, entry.id, entry.label, juce::String());
            break;
        case ControlKind::toggle:
            control = std::make_unique<Toggle>(tree, entry.id, entry.label, "ink");
            break;
        case ControlKind::segment:
            control = std::make_unique<ChoiceSegment>(
                tree, entry.id, juce::StringArray::fromTokens(entry.label, "|", ""));
            break;
    }
    control->setComponentID(entry.id);
    return control;
}

} // namespace qmui
