#include "StatusParameterReader.h"
#include "ParameterIds.h"

namespace qmui
{
namespace
{
float rawOrZero(const std::atomic<float>* value)
{
    return value != nullptr ? value->load(std::memory_order_relaxed) : 0.0f;
}
} // namespace

StatusParameterReader::StatusParameterReader(juce::AudioProcessorValueTreeState& tree)
    : stemMode(tree.getRawParameterValue(qmsk::pid::stemMode)),
      excludeDirect(tree.getRawParameterValue(qmsk::pid::excludeDirect)),
      excludeAmbience(tree.getRawParameterValue(qmsk::pid::excludeAmbience)),
      excludeLfe(tree.getRawParameterValue(qmsk::pid::excludeLfe)),
      bypass(tree.getRawParameterValue(qmsk::pid::bypass))
{
}

StatusParameters StatusParameterReader::read() const
{
    return {rawOrZero(stemMode), rawOrZero(excludeDirect), rawOrZero(excludeAmbience),
            rawOrZero(excludeLfe), rawOrZero(bypass)};
}
} // namespace qmui
