// Rewrites the plug-in description the framework generates for the LV2 bundle, so LV2 hosts are
// told what the processor itself says: a choice parameter's scale points in the parameter's own
// units (its option index, as the range is declared), and every audio port named by its bus and
// speaker. Run after every build of the bundle; running it again changes nothing.
#include "BedSpeakers.h"
#include "ParameterIds.h"
#include "PluginProcessor.h"

#include <iostream>

namespace
{

// Port names start with the bus they belong to, in the processor's bus order.
constexpr const char* kInputPrefixes[] = {"Input"};
constexpr const char* kOutputPrefixes[] = {"Bed", "Direct", "Ambience", "LFE"};

[[noreturn]] void fail(const juce::String& message)
{
    std::cerr << "skyfold-lv2-ttl: " << message << std::endl;
    std::exit(1);
}

// The text of the statement about `subject` ("plug:monitor"), up to its closing " .".
juce::Range<int> statementOf(const juce::String& ttl, const juce::String& subject)
{
    const int start = ttl.indexOf("\n" + subject + "\n");
    if (start < 0)
        return {};
    const int end = ttl.indexOf(start, " .\n");
    return {start, end < 0 ? ttl.length() : end};
}

// Replaces the value after `key` (up to " ;") inside `range`, from position `from`. Returns the
// position after the value, or -1 when the key is not there.
int replaceValue(juce::String& ttl, juce::Range<int>& range, int from, const juce::String& key,
                 const juce::String& value)
{
    const int at = ttl.indexOf(from, key);
    if (at < 0 || at >= range.getEnd())
        return -1;
    const int begin = at + key.length();
    const int end = ttl.indexOf(begin, " ;");
    if (end < 0)
        return -1;
    ttl = ttl.replaceSection(begin, end - begin, value);
    range.setEnd(range.getEnd() + value.length() - (end - begin));
    return begin + value.length();
}

void patchScalePoints(juce::String& ttl, const juce::AudioParameterChoice& choice)
{
    const auto subject = "plug:" + choice.getParameterID();
    auto range = statementOf(ttl, subject);
    if (range.isEmpty())
        fail("no description of " + subject);
    int from = ttl.indexOf(range.getStart(), "lv2:scalePoint");
    if (from < 0 || from >= range.getEnd())
        fail(subject + " has no scale points");
    for (;;)
    {
        const int label = ttl.indexOf(from, "rdfs:label \"");
        if (label < 0 || label >= range.getEnd())
            break;
        const int textStart = label + 12;
        const auto text = ttl.substring(textStart, ttl.indexOf(textStart, "\""));
        from = textStart + text.length();
        const int index = choice.choices.indexOf(text);
        if (index < 0)
            fail(subject + " has no option \"" + text + "\"");
        from = replaceValue(ttl, range, from, "rdf:value ", juce::String(index));
        if (from < 0)
            fail("unreadable scale point of " + subject);
    }
}

// LV2 hosts bypass through the framework's "enabled" port, which drives "bypass" before every
// block: described as a parameter too it would show twice, and a host's write to it would not
// last. The processor keeps the parameter; the description drops it.
void dropBypassParameter(juce::String& ttl)
{
    const auto range = statementOf(ttl, "plug:" + juce::String(qmsk::pid::bypass));
    if (range.isEmpty())
        fail("no description of the bypass parameter");
    ttl = ttl.replaceSection(range.getStart(), range.getLength() + 3, {}); // with its " .\n"
    ttl = ttl.replace("\t\tplug:" + juce::String(qmsk::pid::bypass) + " ,\n", {});
}

void patchPortNames(juce::String& ttl, juce::AudioProcessor& processor, bool isInput)
{
    int port = 0;
    const auto& prefixes = isInput ? kInputPrefixes : kOutputPrefixes;
    const int numBuses = processor.getBusCount(isInput);
    if (numBuses >
        static_cast<int>(isInput ? std::size(kInputPrefixes) : std::size(kOutputPrefixes)))
        fail("a bus has no port name");
    for (int b = 0; b < numBuses; ++b)
    {
        const auto layout = processor.getBus(isInput, b)->getDefaultLayout();
        qmsk::BedSpeakers speakers;
        if (!bedSpeakersOf(layout, speakers))
            fail("a bus has channels without a speaker");
        for (int ch = 0; ch < layout.size(); ++ch)
        {
            juce::String name = prefixes[b];
            if (layout.size() > 1)
                name << " "
                     << qmsk::speakerInfo(speakers.speakers[static_cast<std::size_t>(ch)]).name;
            const auto symbol =
                juce::String(isInput ? "audio_in_" : "audio_out_") + juce::String(++port);
            const int at = ttl.indexOf("lv2:symbol \"" + symbol + "\" ;");
            if (at < 0)
                fail("no port " + symbol);
            juce::Range<int> range(at, ttl.indexOf(at, "]"));
            if (replaceValue(ttl, range, at, "lv2:name ", name.quoted()) < 0)
                fail("port " + symbol + " has no name");
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        fail("usage: skyfold-lv2-ttl BUNDLE/dsp.ttl");
    const juce::ScopedJuceInitialiser_GUI framework;
    const juce::File file(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    const auto original = file.loadFileAsString();
    if (original.isEmpty())
        fail("cannot read " + file.getFullPathName());

    QuillmoorSkyfoldProcessor processor;
    auto ttl = original;
    for (auto* parameter : processor.getParameters())
        if (const auto* choice = dynamic_cast<juce::AudioParameterChoice*>(parameter))
            patchScalePoints(ttl, *choice);
    if (ttl.contains("\nplug:" + juce::String(qmsk::pid::bypass) + "\n"))
        dropBypassParameter(ttl);
    patchPortNames(ttl, processor, true);
    patchPortNames(ttl, processor, false);

    if (ttl != original && !file.replaceWithText(ttl, false, false, "\n"))
        fail("cannot write " + file.getFullPathName());
    return 0;
}
