#include "ExpectedParameters.h"
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

// What the LV2 bundle's description tells a host, read from the built bundle: each option of a
// choice parameter, selected by its scale point through the LV2 hosting, must be the option the
// plug-in then holds; every audio port must say which bus and speaker it is.
namespace
{

using skyfold::test::PluginFormat;
using skyfold::test::processOneBlock;

juce::String bundleDescription()
{
    return juce::File(SKYFOLD_LV2_BUNDLE).getChildFile("dsp.ttl").loadFileAsString();
}

// The quoted text after `key` in `text`, from `from` on; empty when there is none.
juce::String quotedAfter(const juce::String& text, const juce::String& key, int from = 0)
{
    const int at = text.indexOf(from, key + " \"");
    if (at < 0)
        return {};
    const int start = at + key.length() + 2;
    return text.substring(start, text.indexOf(start, "\""));
}

// The bare word after `key` (up to " ;" or the statement's end), or empty.
juce::String valueAfter(const juce::String& text, const juce::String& key, int from = 0)
{
    const int at = text.indexOf(from, key + " ");
    if (at < 0)
        return {};
    const int start = at + key.length() + 1;
    const int end = text.indexOf(start, " ;");
    return text.substring(start, end < 0 ? text.length() : end).trim();
}

// Every parameter statement of the description, by id.
std::map<juce::String, juce::String> parameterStatements(const juce::String& ttl)
{
    std::map<juce::String, juce::String> result;
    for (int at = 0; (at = ttl.indexOf(at, "\nplug:")) >= 0;)
    {
        const int end = ttl.indexOf(at + 1, " .\n");
        const auto statement = ttl.substring(at + 1, end < 0 ? ttl.length() : end);
        at = end < 0 ? ttl.length() : end;
        if (statement.contains("a lv2:Parameter"))
            result[statement.upToFirstOccurrenceOf("\n", false, false)
                       .fromFirstOccurrenceOf("plug:", false, false)] = statement;
    }
    return result;
}

struct Enumeration
{
    juce::String id, name;
    juce::StringArray labels; // the scale points, in the order the description lists them
    std::vector<int> values;  // each one's rdf:value
};

std::vector<Enumeration> enumerations(const juce::String& ttl)
{
    std::vector<Enumeration> result;
    for (const auto& [id, statement] : parameterStatements(ttl))
    {
        if (!statement.contains("lv2:scalePoint"))
            continue;
        Enumeration e{id, quotedAfter(statement, "rdfs:label"), {}, {}};
        for (int p = statement.indexOf("lv2:scalePoint"); p >= 0;)
        {
            const auto label = quotedAfter(statement, "rdfs:label", p);
            if (label.isEmpty())
                break;
            p = statement.indexOf(p, "rdfs:label \"" + label + "\"") + 1;
            e.labels.add(label);
            e.values.push_back(valueAfter(statement, "rdf:value", p).getIntValue());
        }
        result.push_back(e);
    }
    return result;
}

// The plug-in's own value of a parameter, from the state it hands the LV2 host.
float storedValue(juce::AudioPluginInstance& plugin, const juce::String& id)
{
    juce::MemoryBlock state;
    plugin.getStateInformation(state);
    const auto text = state.toString();
    const int key = text.indexOf(":StateString>");
    const int start = text.indexOf(key, "\"") + 1;
    juce::MemoryBlock blob;
    if (key < 0 || !blob.fromBase64Encoding(text.substring(start, text.indexOf(start, "\""))))
        return -1.0f;
    const auto xml = juce::AudioProcessor::getXmlFromBinary(blob.getData(), (int)blob.getSize());
    if (xml == nullptr)
        return -1.0f;
    for (const auto* param : xml->getChildWithTagNameIterator("PARAM"))
        if (param->getStringAttribute("id") == id)
            return static_cast<float>(param->getDoubleAttribute("value"));
    return -1.0f;
}

TEST(Lv2Description, EveryScalePointSelectsTheOptionItNames)
{
    juce::String error;
    const auto lv2 = skyfold::test::loadBuiltPlugin(PluginFormat::lv2, 48000.0, 512, error);
    ASSERT_NE(lv2, nullptr) << error;
    // The processor's own option texts, as the VST3 bundle reports them.
    const auto vst3 = skyfold::test::loadBuiltPlugin(PluginFormat::vst3, 48000.0, 512, error);
    ASSERT_NE(vst3, nullptr) << error;
    lv2->prepareToPlay(48000.0, 512);

    const auto described = enumerations(bundleDescription());
    int choicesWithThreeOrMore = 0;
    for (const auto& e : described)
    {
        SCOPED_TRACE(e.id.toStdString());
        auto* parameter = skyfold::test::parameterNamed(*lv2, e.name);
        auto* reference = skyfold::test::parameterNamed(*vst3, e.name);
        ASSERT_TRUE(parameter != nullptr && reference != nullptr);
        juce::StringArray options;
        const int steps = reference->getNumSteps();
        for (int k = 0; k < steps && steps > 1; ++k)
            options.add(
                reference->getText(static_cast<float>(k) / static_cast<float>(steps - 1), 100));
        ASSERT_EQ(e.labels.size(), options.size());
        choicesWithThreeOrMore += options.size() >= 3 ? 1 : 0;
        // Backwards, so that every option is a change from the one before. A host sends the
        // scale point's value; the hosted parameter's travel is the declared 0 … n - 1.
        for (int k = e.labels.size(); --k >= 0;)
        {
            const auto& label = e.labels[k];
            parameter->setValueNotifyingHost(static_cast<float>(e.values[(std::size_t)k]) /
                                             static_cast<float>(options.size() - 1));
            processOneBlock(*lv2);
            const float stored = storedValue(*lv2, e.id);
            ASSERT_GE(stored, 0.0f) << "no stored value";
            const int index = juce::roundToInt(stored);
            ASSERT_TRUE(juce::isPositiveAndBelow(index, options.size())) << stored;
            EXPECT_EQ(options[index], label) << "the scale point \"" << label << "\" selected";
        }
    }
    // "preset", "monitor", "centerMode" and "lfeMode".
    EXPECT_EQ(choicesWithThreeOrMore, 4);
}

// What hosts read of each parameter: choices and toggles as integer ranges 0 … n - 1 with a
// scale point per option and no port properties (which only ports may carry); every other
// parameter a float range with its default and the unit the processor labels it with.
TEST(Lv2Description, ChoicesAreIntegerRangesWithScalePointsAndEveryUnitIsThere)
{
    juce::String error;
    const auto vst3 = skyfold::test::loadBuiltPlugin(PluginFormat::vst3, 48000.0, 512, error);
    ASSERT_NE(vst3, nullptr) << error;
    // The processor's labels, as the VST3 reports them, and their names in LV2's units.
    const std::map<juce::String, juce::String> units{
        {"dB", "units:db"}, {"Hz", "units:hz"}, {"%", "units:pc"}, {"deg", "units:degree"}};

    const auto statements = parameterStatements(bundleDescription());
    std::size_t described = 0;
    for (const auto& expected : skyfold::test::expectedParameters)
    {
        if (juce::String(expected.id) == "bypass")
            continue; // the "enabled" port's
        SCOPED_TRACE(expected.id);
        const auto found = statements.find(expected.id);
        ASSERT_NE(found, statements.end()) << "not described";
        const auto& statement = found->second;
        ++described;
        EXPECT_FALSE(statement.contains("lv2:portProperty"));
        const auto number = [&](const char* key) { return valueAfter(statement, key); };
        if (expected.kind != skyfold::test::ParameterKind::flt)
        {
            const int last = expected.kind == skyfold::test::ParameterKind::toggle
                                 ? 1
                                 : juce::roundToInt(expected.end);
            EXPECT_EQ(number("rdfs:range"), "atom:Int");
            EXPECT_EQ(number("lv2:minimum"), "0");
            EXPECT_EQ(number("lv2:maximum"), juce::String(last));
            EXPECT_EQ(number("lv2:default"), juce::String(juce::roundToInt(expected.defaultValue)));
            for (int value = 0; value <= last; ++value)
                EXPECT_TRUE(statement.contains("rdf:value " + juce::String(value) + " ;"))
                    << "no scale point " << value;
            EXPECT_FALSE(statement.contains("rdf:value " + juce::String(last + 1) + " ;"));
            continue;
        }
        EXPECT_EQ(number("rdfs:range"), "atom:Float");
        for (const auto& [key, plain] :
             {std::pair{"lv2:minimum", expected.start}, std::pair{"lv2:maximum", expected.end},
              std::pair{"lv2:default", expected.defaultValue}})
        {
            EXPECT_TRUE(number(key).contains(".")) << key << " is not a float literal";
            EXPECT_FLOAT_EQ(number(key).getFloatValue(), plain) << key;
        }
        const juce::AudioProcessorParameter* reference = nullptr;
        for (const auto* parameter : vst3->getParameters())
            if (parameter->getName(100) == expected.name)
                reference = parameter;
        ASSERT_NE(reference, nullptr);
        const auto unit = units.find(reference->getLabel());
        ASSERT_NE(unit, units.end()) << "label \"" << reference->getLabel() << "\"";
        EXPECT_EQ(number("units:unit"), unit->second);
    }
    EXPECT_EQ(described, statements.size());
}

TEST(Lv2Description, EveryAudioPortIsNamedByBusAndSpeaker)
{
    const auto ttl = bundleDescription();
    // The bundle's port order: each bus in turn, its channels in the framework's order.
    const juce::StringArray expected{"Input L",  "Input R",    "Bed L",      "Bed R",   "Bed C",
                                     "Bed LFE",  "Bed Lss",    "Bed Rss",    "Bed Ltf", "Bed Rtf",
                                     "Bed Ltr",  "Bed Rtr",    "Bed Lrs",    "Bed Rrs", "Direct L",
                                     "Direct R", "Ambience L", "Ambience R", "LFE"};
    // The designations the framework gives stay (the heights have none in the vocabulary).
    const std::map<juce::String, juce::String> designations{
        {"Input L", "left"},     {"Bed L", "left"},
        {"Bed C", "center"},     {"Bed LFE", "lowFrequencyEffects"},
        {"Bed Lss", "sideLeft"}, {"Bed Rrs", "rearRight"},
        {"Direct R", "right"},   {"LFE", "lowFrequencyEffects"}};

    juce::StringArray names;
    for (int at = 0; (at = ttl.indexOf(at, "lv2:AudioPort ;")) >= 0; ++at)
    {
        const auto port = ttl.substring(at, ttl.indexOf(at, "]"));
        names.add(quotedAfter(port, "lv2:name"));
        const auto found = designations.find(names[names.size() - 1]);
        if (found != designations.end())
        {
            EXPECT_TRUE(port.contains("port-groups#" + found->second + ">"))
                << names[names.size() - 1] << " lost its designation";
        }
    }
    EXPECT_EQ(names.joinIntoString(", "), expected.joinIntoString(", "));
}

} // namespace
