#include "StatusParameterReader.h"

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
    : stemMode(tree.getRawParameterValue("stemMode")),
      excludeDirect(tree.getRawParameterValue("excludeDirect")),
      excludeAmbience(tree.getRawParameterValue("excludeAmbience")),
      excludeLfe(tree.getRawParameterValue("excludeLfe")),
      bypass(tree.getRawParameterValue("bypass"))
{
}

StatusParameters StatusParameterReader::read() const
{
    return {rawOrZero(stemMode), rawOrZero(excludeDirect), rawOrZero(excludeAmbience),
            rawOrZero(excludeLfe), rawOrZero(bypass)};
}
} // namespace qmui
