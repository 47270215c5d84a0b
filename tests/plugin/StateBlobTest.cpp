#include "StateBlob.h"
#include "NestedStateBlob.h"
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>

using namespace skyfold::test;

namespace
{

juce::String xmlText(const juce::MemoryBlock& blob)
{
    return juce::String::fromUTF8(static_cast<const char*>(blob.getData()) + 8,
                                  static_cast<int>(blob.getSize()) - 9);
}

juce::MemoryBlock wrap(const juce::XmlElement& xml)
{
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary(xml, blob);
    return blob;
}

// Moves every parameter but "preset" and "bypass" to a seeded random legal value.
void scramble(Processor& processor, int seed)
{
    juce::Random random(seed);
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p);
        if (ranged->paramID != "preset" && ranged->paramID != "bypass")
            setPlain(processor, ranged->paramID.toRawUTF8(),
                     ranged->convertFrom0to1(random.nextFloat()));
    }
}

void expectSameSlots(const skyfold::plugin::ABState& actual,
                     const skyfold::plugin::ABState& expected)
{
    EXPECT_EQ(actual.activeSlot(), expected.activeSlot());
    for (int index : {0, 1})
    {
        EXPECT_EQ(actual.isValid(index), expected.isValid(index)) << index;
        EXPECT_EQ(actual.slot(index), expected.slot(index)) << index;
    }
}

} // namespace

TEST(StateBlob, WrapsSingleLineXmlWithParametersSlotsAndDetailFlag)
{
    Processor processor;
    setPlain(processor, "outputGain", -4.5f);
    const auto blob = saveState(processor);
    const auto* bytes = static_cast<const unsigned char*>(blob.getData());

    ASSERT_GT(blob.getSize(), 9u);
    EXPECT_EQ(std::memcmp(bytes, "VC2!", 4), 0);
    std::size_t length = 0;
    for (int i = 7; i >= 4; --i)
        length = length << 8 | bytes[i];
    EXPECT_EQ(length, blob.getSize() - 9);
    EXPECT_EQ(bytes[blob.getSize() - 1], 0);

    const auto text = xmlText(blob);
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS "));
    EXPECT_FALSE(text.containsAnyOf("\r\n"));

    const auto xml = juce::parseXML(text);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "PARAMETERS");
    EXPECT_EQ(xml->getStringAttribute("uiExpanded"), "0");
    // One PARAM per parameter, then the slots.
    ASSERT_EQ(xml->getNumChildElements(), skyfold::dsp::numParameters + 1);
    juce::StringArray ids;
    for (int i = 0; i < skyfold::dsp::numParameters; ++i)
    {
        const auto* child = xml->getChildElement(i);
        EXPECT_EQ(child->getTagName(), "PARAM");
        const auto id = child->getStringAttribute("id");
        ids.add(id);
        EXPECT_FLOAT_EQ(static_cast<float>(child->getDoubleAttribute("value")),
                        plainValue(processor, id.toRawUTF8()))
            << id;
    }
    for (const auto* p : processor.getParameters())
        EXPECT_TRUE(ids.contains(dynamic_cast<const juce::RangedAudioParameter*>(p)->paramID));

    const auto* ab = xml->getChildElement(skyfold::dsp::numParameters);
    EXPECT_EQ(ab->getTagName(), "AB");
    EXPECT_EQ(ab->getStringAttribute("active"), "0");
    ASSERT_EQ(ab->getNumChildElements(), 2);
    const auto* a = ab->getChildElement(0);
    const auto* b = ab->getChildElement(1);
    EXPECT_EQ(a->getTagName(), "SLOT");
    EXPECT_EQ(a->getAttributeName(0), "index");
    EXPECT_EQ(a->getAttributeName(1), "valid");
    EXPECT_EQ(a->getStringAttribute("index"), "0");
    EXPECT_EQ(a->getStringAttribute("valid"), "1");
    // "index", "valid", then every parameter but "bypass".
    const int slotAttributes = 2 + skyfold::dsp::numParameters - 1;
    ASSERT_EQ(a->getNumAttributes(), slotAttributes);
    EXPECT_EQ(a->getAttributeName(2), "preset");
    EXPECT_FALSE(a->hasAttribute("bypass"));
    EXPECT_FLOAT_EQ(static_cast<float>(a->getDoubleAttribute("outputGain")), 19.5f / 36.0f);
    EXPECT_EQ(b->getStringAttribute("index"), "1");
    EXPECT_EQ(b->getStringAttribute("valid"), "0");
    EXPECT_EQ(b->getNumAttributes(), 2);

    processor.selectSlot(1);
    processor.setUiExpanded(true);
    const auto second = juce::parseXML(xmlText(saveState(processor)));
    EXPECT_EQ(second->getStringAttribute("uiExpanded"), "1");
    EXPECT_EQ(second->getChildByName("AB")->getStringAttribute("active"), "1");
    EXPECT_EQ(second->getChildByName("AB")->getChildElement(1)->getNumAttributes(), slotAttributes);
}

TEST(StateBlob, RoundTripRestoresEverythingAndAppliesNoPreset)
{
    Processor source;
    scramble(source, 7);
    source.selectSlot(1);
    scramble(source, 8);
    setPlain(source, "bypass", 1.0f);
    setPlain(source, "preset", 5.0f); // names "Orchestral Hall", not yet applied
    source.setUiExpanded(true);
    const auto blob = saveState(source);
    const auto saved = normalisedValues(source);
    const auto savedSlots = source.getSlots();

    Processor restored;
    restoreState(restored, blob);
    EXPECT_EQ(normalisedValues(restored), saved);
    expectSameSlots(restored.getSlots(), savedSlots);
    EXPECT_TRUE(restored.isUiExpanded());

    // Left to the message loop, the stored preset is not written; the values that no longer
    // match it return the selector to "Custom".
    auto expected = saved;
    expected[0] = 0.0f;
    pumpMessages(250);
    EXPECT_EQ(normalisedValues(restored), expected);

    // Restored slots recall exactly what was stored.
    HostRecorder host(restored);
    restored.selectSlot(0);
    restored.selectSlot(1);
    const auto ids = host.changedIds();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "separation"), 2);
    EXPECT_EQ(normalisedValues(restored), expected);
}

TEST(StateBlob, RestoreWhoseValuesMatchTheStoredPresetKeepsItsName)
{
    Processor source;
    setPlain(source, "preset", 2.0f);
    pumpMessages(150);
    const auto blob = saveState(source);

    Processor restored;
    restoreState(restored, blob);
    pumpMessages(250);
    EXPECT_EQ(plainValue(restored, "preset"), 2.0f);
    EXPECT_EQ(normalisedValues(restored), normalisedValues(source));
}

// Blobs edited the way older saves, other products or damaged sessions may look.
TEST(StateBlob, EditedBlobs)
{
    struct Case
    {
        const char* name;
        std::function<void(juce::XmlElement&)> edit;
        std::function<void(Processor& restored, const juce::MemoryBlock& before)> check;
    };
    const Case cases[] = {
        {"no slots", [](juce::XmlElement& xml) { xml.deleteAllChildElementsWithTagName("AB"); },
         [](Processor& restored, const juce::MemoryBlock&)
         {
             const auto slots = restored.getSlots();
             EXPECT_EQ(slots.activeSlot(), 0);
             EXPECT_TRUE(slots.isValid(0));
             EXPECT_FALSE(slots.isValid(1));
             EXPECT_EQ(plainValue(restored, "separation"), 61.0f);
             HostRecorder host(restored);
             restored.selectSlot(1);
             EXPECT_TRUE(host.changes.empty());
             EXPECT_EQ(restored.getSlots().slot(1), slots.slot(0));
         }},
        {"other root", [](juce::XmlElement& xml) { xml.setTagName("PRESETS"); },
         [](Processor& restored, const juce::MemoryBlock& before)
         { EXPECT_EQ(saveState(restored), before); }},
        {"root in other case", [](juce::XmlElement& xml) { xml.setTagName("parameters"); },
         [](Processor& restored, const juce::MemoryBlock&)
         { EXPECT_EQ(plainValue(restored, "separation"), 61.0f); }},
        {"missing PARAM",
         [](juce::XmlElement& xml)
         {
             for (auto* child : xml.getChildWithTagNameIterator("PARAM"))
                 if (child->getStringAttribute("id") == "separation")
                 {
                     xml.removeChildElement(child, true);
                     break;
                 }
         },
         [](Processor& restored, const juce::MemoryBlock&)
         {
             EXPECT_EQ(plainValue(restored, "separation"), 40.0f);
             EXPECT_EQ(plainValue(restored, "outputGain"), -7.0f);
         }},
        // Values that are not finite numbers count as missing: the default, not the value the
        // instance had, and nothing of them is saved again.
        {"PARAM values that are no numbers",
         [](juce::XmlElement& xml)
         {
             const std::pair<const char*, const char*> damaged[] = {
                 {"outputGain", "nan"},   {"separation", "-Infinity"}, {"lfeGain", "INF"},
                 {"directWidth", "wide"}, {"lowAnchor", ""},           {"hfCut", "1e999"}};
             for (auto* child : xml.getChildWithTagNameIterator("PARAM"))
                 for (const auto& [id, value] : damaged)
                     if (child->getStringAttribute("id") == id)
                         child->setAttribute("value", value);
             xml.getChildByName("AB")->getChildElement(0)->setAttribute("rearLevel", "nan");
         },
         [](Processor& restored, const juce::MemoryBlock&)
         {
             for (const auto& [id, value] : {std::pair{"outputGain", 0.0f},
                                             {"separation", 40.0f},
                                             {"lfeGain", -10.0f},
                                             {"directWidth", 25.0f},
                                             {"lowAnchor", 0.0f},
                                             {"hfCut", 5000.0f}})
                 EXPECT_EQ(plainValue(restored, id), value) << id;
             EXPECT_EQ(plainValue(restored, "rearHighCut"), 12500.0f);
             const auto text = xmlText(saveState(restored)).toLowerCase();
             EXPECT_FALSE(text.contains("nan") || text.contains("inf")) << text;
         }},
        {"a huge PARAM value",
         [](juce::XmlElement& xml)
         {
             for (auto* child : xml.getChildWithTagNameIterator("PARAM"))
                 if (child->getStringAttribute("id") == "separation")
                     child->setAttribute("value", "-1e30");
         },
         [](Processor& restored, const juce::MemoryBlock&)
         { EXPECT_EQ(plainValue(restored, "separation"), 0.0f); }},
    };

    Processor source;
    setPlain(source, "separation", 61.0f);
    setPlain(source, "outputGain", -7.0f);
    setPlain(source, "rearHighCut", 12500.0f);
    const auto xml = juce::parseXML(xmlText(saveState(source)));

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Processor restored;
        restored.selectSlot(1);
        setPlain(restored, "outputGain", 3.0f);
        const auto before = saveState(restored);
        auto edited = *xml;
        c.edit(edited);
        restoreState(restored, wrap(edited));
        c.check(restored, before);
    }
}

// Truncated, bit-flipped and random blobs: none may crash, and one the framework cannot unwrap
// to a "PARAMETERS" tree must change nothing at all.
TEST(StateBlob, DamagedBlobsNeverCrashAndInvalidOnesChangeNothing)
{
    Processor source;
    scramble(source, 11);
    source.selectSlot(1);
    scramble(source, 12);
    const auto good = saveState(source);

    Processor processor;
    juce::Random random(2024);
    int invalid = 0;
    auto attempt = [&](const juce::MemoryBlock& blob)
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary(blob.getData(),
                                                                static_cast<int>(blob.getSize()));
        const bool valid = xml != nullptr && xml->getTagName().equalsIgnoreCase("PARAMETERS");
        const auto before = saveState(processor);
        const bool expanded = processor.isUiExpanded();
        restoreState(processor, blob);
        if (!valid)
        {
            ++invalid;
            ASSERT_EQ(saveState(processor), before);
            ASSERT_EQ(processor.isUiExpanded(), expanded);
        }
        else
        {
            restoreState(processor, good);
            processor.setUiExpanded(!processor.isUiExpanded());
        }
    };

    const auto* bytes = static_cast<const char*>(good.getData());
    for (std::size_t size = 0; size < good.getSize(); size += 1 + good.getSize() / 1500)
        attempt(juce::MemoryBlock(bytes, size));
    for (int i = 0; i < 2000; ++i)
    {
        juce::MemoryBlock flipped(good);
        for (int flips = 1 + random.nextInt(3); flips > 0; --flips)
            flipped[random.nextInt(static_cast<int>(flipped.getSize()))] ^=
                static_cast<char>(1 << random.nextInt(8));
        attempt(flipped);
    }
    for (int i = 0; i < 1000; ++i)
    {
        juce::MemoryBlock noise(static_cast<std::size_t>(random.nextInt(96)));
        random.fillBitsRandomly(noise.getData(), noise.getSize());
        if (i % 2 == 0 && noise.getSize() >= 8)
            std::memcpy(noise.getData(), "VC2!", 4);
        attempt(noise);
    }
    EXPECT_GT(invalid, 2500);
}

// The parser recurses once per level: a blob nested far deeper than any state, or far larger,
// is refused before it is parsed and changes nothing. Up to the bound a state still restores.
TEST(StateBlob, OverdeepAndOversizedBlobsChangeNothing)
{
    Processor source;
    setPlain(source, "separation", 61.0f);
    const auto xml = juce::parseXML(xmlText(saveState(source)));

    // An unknown child of the root, nested so the deepest element sits at `depth`.
    auto nestedTo = [&](int depth)
    {
        auto edited = *xml;
        auto* parent = &edited;
        for (int level = 2; level <= depth; ++level)
            parent = parent->createNewChildElement("EXTRA");
        return wrap(edited);
    };
    auto padded = [&](int bytes)
    {
        auto edited = *xml;
        edited.setAttribute("padding", juce::String::repeatedString("x", bytes));
        return wrap(edited);
    };
    struct Case
    {
        const char* what;
        juce::MemoryBlock blob;
        bool restores;
    };
    const Case cases[] = {
        {"at the nesting bound", nestedTo(skyfold::plugin::maxStateNesting), true},
        {"one level deeper", nestedTo(skyfold::plugin::maxStateNesting + 1), false},
        {"50,000 levels", nestedStateBlob(50000), false},
        {"just within the size bound", padded(skyfold::plugin::maxStateBytes - 8 * 1024), true},
        {"over the size bound", padded(skyfold::plugin::maxStateBytes), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Processor processor;
        const auto before = saveState(processor);
        restoreState(processor, c.blob);
        if (c.restores)
            EXPECT_EQ(plainValue(processor, "separation"), 61.0f);
        else
            EXPECT_EQ(saveState(processor), before);
    }
}

// Without a prepared engine nothing else will pick a restore up, so it is taken at once; while
// the host may be processing, the next block's snapshot takes it instead.
TEST(StateBlob, EngineTakesRestoredValuesAtOnceOnlyBeforePreparation)
{
    Processor source;
    setPlain(source, "separation", 80.0f);
    const auto blob = saveState(source);

    Processor unprepared;
    restoreState(unprepared, blob);
    EXPECT_EQ(unprepared.getEngine().getSettings().separation, 80.0f);

    Processor prepared;
    prepared.prepareToPlay(48000.0, 64);
    restoreState(prepared, blob);
    EXPECT_EQ(prepared.getEngine().getSettings().separation, 40.0f);
    juce::AudioBuffer<float> buffer(12, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    prepared.processBlock(buffer, midi);
    EXPECT_EQ(prepared.getEngine().getSettings().separation, 80.0f);
}

// A host saving and restoring on its own thread while the user switches and copies slots:
// whatever the interleaving, each slot ends whole (valid with every value, or empty).
TEST(StateBlob, SaveAndRestoreOnAHostThreadAlongsideSlotActions)
{
    Processor processor;
    scramble(processor, 3);
    const auto blob = saveState(processor);

    std::atomic<bool> done{false};
    std::thread host(
        [&]
        {
            for (int i = 0; i < 300; ++i)
            {
                juce::MemoryBlock saved;
                processor.getStateInformation(saved);
                const auto& next = i % 2 == 0 ? blob : saved;
                processor.setStateInformation(next.getData(), static_cast<int>(next.getSize()));
            }
            done = true;
        });
    for (int i = 0; i == 0 || !done; ++i)
    {
        processor.selectSlot(i % 2);
        processor.copyActiveSlotToOther();
    }
    host.join();

    const auto slots = processor.getSlots();
    for (int slot = 0; slot < 2; ++slot)
        EXPECT_EQ(slots.slot(slot).size(), slots.isValid(slot) ? 47u : 0u) << "slot " << slot;
}
