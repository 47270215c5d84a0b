#include "PresetManager.h"

#include "ParameterIds.h"
#include "ParameterWrites.h"
#include "Parameters.h"

#include <cmath>

namespace skyfold::plugin
{

namespace
{

namespace pid = dsp::pid;

// One parameter a factory preset writes, with its plain value taken from the record.
struct PresetField
{
    const char* id;
    float (*value)(const FactoryPreset&);
};

template <auto member> float plain(const FactoryPreset& preset)
{
    return static_cast<float>(preset.*member);
}

// "lfeSlope" holds an item index: "24 dB/oct" for a record slope of 24 or more, else "12 dB/oct".
float slopeItem(const FactoryPreset& preset)
{
    return preset.lfeSlope >= 24 ? 1.0f : 0.0f;
}

// Write order.
constexpr PresetField presetFields[] = {
    {pid::centerMode, plain<&FactoryPreset::centerMode>},
    {pid::lfeMode, plain<&FactoryPreset::lfeMode>},
    {pid::compatibility, plain<&FactoryPreset::compatibility>},
    {pid::stemMode, plain<&FactoryPreset::stemMode>},
    {pid::dropVox, plain<&FactoryPreset::dropVox>},
    {pid::verticalLfeExclude, plain<&FactoryPreset::verticalLfeExclude>},
    {pid::excludeDirect, plain<&FactoryPreset::excludeDirect>},
    {pid::excludeAmbience, plain<&FactoryPreset::excludeAmbience>},
    {pid::excludeLfe, plain<&FactoryPreset::excludeLfe>},
    {pid::separation, plain<&FactoryPreset::separation>},
    {pid::transientSens, plain<&FactoryPreset::transientSens>},
    {pid::decorrelation, plain<&FactoryPreset::decorrelation>},
    {pid::microPunch, plain<&FactoryPreset::microPunch>},
    {pid::directWidth, plain<&FactoryPreset::directWidth>},
    {pid::onPhase, plain<&FactoryPreset::onPhase>},
    {pid::offPhase, plain<&FactoryPreset::offPhase>},
    {pid::heightRear, plain<&FactoryPreset::heightRear>},
    {pid::ambienceLevel, plain<&FactoryPreset::ambienceLevel>},
    {pid::surroundLevel, plain<&FactoryPreset::surroundLevel>},
    {pid::rearLevel, plain<&FactoryPreset::rearLevel>},
    {pid::rearHighCut, plain<&FactoryPreset::rearHighCut>},
    {pid::heightHighCut, plain<&FactoryPreset::heightHighCut>},
    {pid::lfeLpf, plain<&FactoryPreset::lfeLpf>},
    {pid::lfeGain, plain<&FactoryPreset::lfeGain>},
    {pid::lfePhase, plain<&FactoryPreset::lfePhase>},
    {pid::lfeSlope, slopeItem},
};

} // namespace

PresetManager::PresetManager(juce::AudioProcessorValueTreeState& t)
    : tree(t), preset(t.getParameter(pid::preset))
{
    lastApplied = currentIndex();
}

int PresetManager::currentIndex() const noexcept
{
    // Read from the parameter itself, which a host may set without telling the listeners.
    return preset != nullptr ? static_cast<int>(preset->convertFrom0to1(preset->getValue())) : 0;
}

void PresetManager::apply(int presetIndex)
{
    const auto* values = factoryPreset(presetIndex);
    if (values == nullptr)
        return;
    applying = true;
    for (const auto& field : presetFields)
        setParameterValue(field.id, field.value(*values));
    applying = false;
}

void PresetManager::setParameterValue(const char* id, float plainValue)
{
    auto* parameter = tree.getParameter(id);
    // Not a number, nothing to clamp to: the parameter keeps its value.
    if (parameter == nullptr || !std::isfinite(plainValue))
        return;
    const float normalised = normalisedFromPlain(*parameter, plainValue);
    if (differsFrom(*parameter, normalised))
        parameter->setValueNotifyingHost(normalised);
}

void PresetManager::request() noexcept
{
    if (applying)
        return;
    pendingIndex.exchange(currentIndex());
    pending.exchange(true);
}

int PresetManager::arrived()
{
    if (pending.exchange(false))
        return pendingIndex.load();
    const int selected = currentIndex();
    return selected != lastApplied ? selected : -1;
}

void PresetManager::applyArrived()
{
    if (applying)
        return;
    const int index = arrived();
    if (index < 0)
        return;
    lastApplied = index;
    apply(index);
}

void PresetManager::poll()
{
    applyArrived();
    returnToCustomIfEdited();
}

void PresetManager::returnToCustomIfEdited()
{
    if (applying || pending.load())
        return;
    const int selected = currentIndex();
    if (selected > 0 && selected == lastApplied && !matches(selected))
        writeWithoutApplying([this] { setParameterValue(pid::preset, 0.0f); });
}

bool PresetManager::matches(int presetIndex) const
{
    const auto* values = factoryPreset(presetIndex);
    if (values == nullptr)
        return false;
    for (const auto& field : presetFields)
        if (const auto* parameter = tree.getParameter(field.id))
            if (differsFrom(*parameter, normalisedFromPlain(*parameter, field.value(*values))))
                return false;
    return true;
}

} // namespace skyfold::plugin
