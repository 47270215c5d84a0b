#include "PresetManager.h"

#include "ParameterWrites.h"
#include "Parameters.h"

#include <cmath>

namespace
{

using qmsk::FactoryPreset;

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
    {"centerMode", plain<&FactoryPreset::centerMode>},
    {"lfeMode", plain<&FactoryPreset::lfeMode>},
    {"compatibility", plain<&FactoryPreset::compatibility>},
    {"stemMode", plain<&FactoryPreset::stemMode>},
    {"dropVox", plain<&FactoryPreset::dropVox>},
    {"verticalLfeExclude", plain<&FactoryPreset::verticalLfeExclude>},
    {"excludeDirect", plain<&FactoryPreset::excludeDirect>},
    {"excludeAmbience", plain<&FactoryPreset::excludeAmbience>},
    {"excludeLfe", plain<&FactoryPreset::excludeLfe>},
    {"separation", plain<&FactoryPreset::separation>},
    {"transientSens", plain<&FactoryPreset::transientSens>},
    {"decorrelation", plain<&FactoryPreset::decorrelation>},
    {"microPunch", plain<&FactoryPreset::microPunch>},
    {"directWidth", plain<&FactoryPreset::directWidth>},
    {"onPhase", plain<&FactoryPreset::onPhase>},
    {"offPhase", plain<&FactoryPreset::offPhase>},
    {"heightRear", plain<&FactoryPreset::heightRear>},
    {"ambienceLevel", plain<&FactoryPreset::ambienceLevel>},
    {"surroundLevel", plain<&FactoryPreset::surroundLevel>},
    {"rearLevel", plain<&FactoryPreset::rearLevel>},
    {"rearHighCut", plain<&FactoryPreset::rearHighCut>},
    {"heightHighCut", plain<&FactoryPreset::heightHighCut>},
    {"lfeLpf", plain<&FactoryPreset::lfeLpf>},
    {"lfeGain", plain<&FactoryPreset::lfeGain>},
    {"lfePhase", plain<&FactoryPreset::lfePhase>},
    {"lfeSlope", slopeItem},
};

} // namespace

PresetManager::PresetManager(juce::AudioProcessorValueTreeState& t)
    : tree(t), preset(t.getParameter("preset"))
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
    const auto* values = qmsk::factoryPreset(presetIndex);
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
    const float normalised = qmsk::normalisedFromPlain(*parameter, plainValue);
    if (qmsk::differsFrom(*parameter, normalised))
        parameter->setValueNotifyingHost(normalised);
}

bool PresetManager::request()
{
    if (applying)
        return false;
    pendingIndex.exchange(currentIndex());
    pending.exchange(true);
    return true;
}

void PresetManager::takeRequest()
{
    if (applying || !pending.exchange(false))
        return;
    lastApplied = pendingIndex.load();
    apply(lastApplied);
}

void PresetManager::poll()
{
    if (applying)
        return;
    const int selected = currentIndex();
    if (selected != lastApplied)
    {
        lastApplied = selected;
        apply(selected);
    }
    if (selected > 0 && !matches(selected))
        writeWithoutApplying([this] { setParameterValue("preset", 0.0f); });
}

bool PresetManager::matches(int presetIndex) const
{
    const auto* values = qmsk::factoryPreset(presetIndex);
    if (values == nullptr)
        return false;
    for (const auto& field : presetFields)
        if (const auto* parameter = tree.getParameter(field.id))
            if (qmsk::differsFrom(*parameter,
                                  qmsk::normalisedFromPlain(*parameter, field.value(*values))))
                return false;
    return true;
}
