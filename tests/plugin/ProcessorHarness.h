#pragma once

#include "PluginProcessor.h"

#include <gtest/gtest.h>

namespace skyfold::test
{

using Set = juce::AudioChannelSet;
using Layout = juce::AudioProcessor::BusesLayout;

// A host layout: the input, the bed and the three aux buses (disabled unless given).
inline Layout makeLayout(Set in, Set bed, Set direct = Set::disabled(),
                         Set ambience = Set::disabled(), Set lfe = Set::disabled())
{
    Layout layout;
    layout.inputBuses.add(in);
    for (const auto& set : {bed, direct, ambience, lfe})
        layout.outputBuses.add(set);
    return layout;
}

// Sets a parameter from its plain value, as the host or an editor control would.
inline void setParameter(skyfold::plugin::QuillmoorSkyfoldProcessor& p, const char* id, float plain)
{
    auto* param = p.parameters.getParameter(id);
    ASSERT_NE(param, nullptr) << id;
    param->setValueNotifyingHost(param->convertTo0to1(plain));
}

} // namespace skyfold::test
