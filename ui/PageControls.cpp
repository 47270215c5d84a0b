#include "PageControls.h"

#include "ChoiceSegment.h"
#include "Knob.h"
#include "Toggle.h"

namespace skyfold::ui
{

namespace pid = dsp::pid;

// clang-format off
const std::array<ControlSpec, numPageControls> kPageControls{{
    {pid::dropVox,         ControlKind::toggle,  "DROP VOX"},
    {pid::phaseLock,       ControlKind::toggle,  "PHASE LOCK"},
    {pid::kill,            ControlKind::toggle,  "KILL"},
    {pid::verticalLfeExclude, ControlKind::toggle,  "VERTICAL LFE EXCLUDE"},
    {pid::downmixIncludeLfe, ControlKind::toggle,  "DOWNMIX LFE"},
    {pid::excludeDirect,   ControlKind::toggle,  "DIRECT"},
    {pid::excludeAmbience, ControlKind::toggle,  "AMBIENCE"},
    {pid::excludeLfe,      ControlKind::toggle,  "LFE"},
    {pid::centerMode,      ControlKind::segment, ""},
    {pid::compatibility,   ControlKind::segment, "BROAD|EXACT"},
    {pid::lfeMode,         ControlKind::segment, ""},
    {pid::lfeSlope,        ControlKind::segment, ""},
    {pid::stemMode,        ControlKind::segment, "FULL BED|COMPLEMENTARY"},
    {pid::monitor,         ControlKind::segment, ""},
    {pid::directWidth,     ControlKind::knob,    "Width"},
    {pid::onPhase,         ControlKind::knob,    "On-Phase"},
    {pid::offPhase,        ControlKind::knob,    "Off-Phase"},
    {pid::heightRear,      ControlKind::knob,    "Height Rear"},
    {pid::heightHighCut,   ControlKind::knob,    "Height H-Cut"},
    {pid::rearHighCut,     ControlKind::knob,    "Rear H-Cut"},
    {pid::rearLevel,       ControlKind::knob,    "Rear"},
    {pid::surroundLevel,   ControlKind::knob,    "Surround"},
    {pid::ambienceLevel,   ControlKind::knob,    "Ambience"},
    {pid::separation,      ControlKind::knob,    "Separation"},
    {pid::transientSens,   ControlKind::knob,    "Transient"},
    {pid::decorrelation,   ControlKind::knob,    "Diffusion"},
    {pid::microPunch,      ControlKind::knob,    "Micro Punch"},
    {pid::hfCoherent,      ControlKind::toggle,  "HF COHERENT"},
    {pid::hfCut,           ControlKind::knob,    "HF Cut"},
    {pid::binauralComp,    ControlKind::knob,    "Binaural Comp"},
    {pid::midProtect,      ControlKind::knob,    "Mid Protect"},
    {pid::lowAnchor,       ControlKind::knob,    "Low Anchor"},
    {pid::binauralGuard,   ControlKind::knob,    "Binaural Guard"},
    {pid::decoPrecision,   ControlKind::knob,    "Deco Precision"},
    {pid::anchorTrim,      ControlKind::knob,    "Anchor Trim"},
    {pid::anchorTarget,    ControlKind::segment, "L / R|L / C / R"},
    {pid::anchorStem,      ControlKind::segment, "DIRECT|BED"},
    {pid::anchorMono,      ControlKind::toggle,  "ANCHOR MONO"},
    {pid::anchorLfe,       ControlKind::toggle,  "ANCHOR LFE"},
    {pid::lfeLpf,          ControlKind::knob,    "LFE LPF"},
    {pid::lfeGain,         ControlKind::knob,    "LFE Gain"},
    {pid::lfePhase,        ControlKind::knob,    "LFE Phase"},
    {pid::auxDirectTrim,   ControlKind::knob,    "Direct Trim"},
    {pid::auxAmbienceTrim, ControlKind::knob,    "Amb Trim"},
    {pid::auxLfeTrim,      ControlKind::knob,    "LFE Trim"},
    {pid::outputGain,      ControlKind::knob,    "Output"},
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

} // namespace skyfold::ui
