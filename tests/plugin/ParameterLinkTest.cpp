#include "EngineSettingsFields.h"
#include "ExpectedParameters.h"
#include "ProcessorTestSupport.h"
#include "SettingsSnapshot.h"

#include <gtest/gtest.h>

#include <string>

using namespace skyfold::test;

namespace
{

// A legal value of the parameter well away from its default: a choice or switch moves to
// another item, a number to a point of its travel that is neither end nor the default.
float distinctivePlain(juce::RangedAudioParameter& p)
{
    const float defaultPlain = p.convertFrom0to1(p.getDefaultValue());
    if (dynamic_cast<juce::AudioParameterFloat*>(&p) == nullptr) // choices and switches
        return defaultPlain > 0.5f ? 0.0f : p.convertFrom0to1(1.0f);
    for (const float normalised : {0.37f, 0.71f})
        if (const float plain = p.convertFrom0to1(normalised); plain != defaultPlain)
            return plain;
    return p.convertFrom0to1(0.5f);
}

// What the engine record holds for a parameter at `plain`: the value itself, except that
// "lfeSlope" is held in dB per octave.
double engineValueFor(const juce::String& id, float plain)
{
    if (id == "lfeSlope")
        return plain > 0.5f ? 24.0 : 12.0;
    return plain;
}

bool hasEngineField(const juce::String& id)
{
    for (const auto& field : engineFields)
        if (id == field.name)
            return true;
    return false;
}

} // namespace

TEST(ParameterLink, EveryIdTheSnapshotReadsIsAParameter)
{
    Processor processor;
    EXPECT_TRUE(skyfold::plugin::SettingsSnapshot::unresolvedIds(processor.parameters).isEmpty())
        << skyfold::plugin::SettingsSnapshot::unresolvedIds(processor.parameters)
               .joinIntoString(", ");
}

// Each parameter moves exactly the engine field of its own name to its value, and nothing
// else; "preset" and "bypass" move none (the processor acts on them itself).
TEST(ParameterLink, EachParameterReachesExactlyTheEngineFieldItNames)
{
    for (const auto& expected : expectedParameters)
    {
        const juce::String id = expected.id;
        SCOPED_TRACE(id.toStdString());
        Processor processor;
        const auto before = processor.readParameters();
        auto& p = parameter(processor, expected.id);
        const float plain = distinctivePlain(p);
        p.setValueNotifyingHost(p.convertTo0to1(plain));
        const auto after = processor.readParameters();

        const auto changed = differingFields(before, after);
        if (!hasEngineField(id))
        {
            EXPECT_TRUE(id == "preset" || id == "bypass");
            EXPECT_TRUE(changed.empty());
            continue;
        }
        EXPECT_EQ(changed, std::vector<std::string>{id.toStdString()});
        for (const auto& field : engineFields)
        {
            if (id != field.name)
                continue;
            EXPECT_NEAR(field.read(after), engineValueFor(id, plainValue(processor, expected.id)),
                        1.0e-4);
        }
    }
}
