#include "StatusParameterReader.h"
#include "ParameterIds.h"

namespace skyfold::ui
{
namespace
{
float rawOrZero(const std::atomic<float>* value)
{
    return value != nullptr ? value->load(std::memory_order_relaxed) : 0.0f;
}
} // namespace

StatusParameterReader::StatusParameterReader(juce::AudioProcessorValueTreeState& tree)
    : stemMode(tree.getRawParameterValue(dsp::pid::stemMode)),
      excludeDirect(tree.getRawParameterValue(dsp::pid::excludeDirect)),
      excludeAmbience(tree.getRawParameterValue(dsp::pid::excludeAmbience)),
      excludeLfe(tree.getRawParameterValue(dsp::pid::excludeLfe)),
      bypass(tree.getRawParameterValue(dsp::pid::bypass))
{
}

StatusParameters StatusParameterReader::read() const
{
    return {rawOrZero(stemMode), rawOrZero(excludeDirect), rawOrZero(excludeAmbience),
            rawOrZero(excludeLfe), rawOrZero(bypass)};
}
} // namespace skyfold::ui
