// Rewrites the plug-in description the framework generates for the LV2 bundle, so LV2 hosts are
// told what the processor itself says: every parameter described as hosts read patch
// parameters (see ParameterTtl.h), the plug-in's class, version and maintainer, every audio port
// named by its bus and speaker with the LFE stem designated as LFE, no empty preset, and the
// UI's features and extension data each on its own list. Run after every build of the bundle;
// running it again changes nothing.
#include "BedSpeakers.h"
#include "ParameterIds.h"
#include "ParameterTtl.h"
#include "PluginProcessor.h"

#include <iostream>

namespace
{

// Port names start with the bus they belong to, in the processor's bus order.
constexpr const char* kInputPrefixes[] = {"Input"};
constexpr const char* kOutputPrefixes[] = {"Bed", "Direct", "Ambience", "LFE"};

constexpr const char* kPortGroups = "http://lv2plug.in/ns/ext/port-groups#";

[[noreturn]] void fail(const juce::String& message)
{
    std::cerr << "skyfold-lv2-ttl: " << message << std::endl;
    std::exit(1);
}

// The text of the statement about `subject` ("plug:monitor"), from the line break before it up
// to its closing " .".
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

// Removes the first `line` after `after` (the start when empty); it need not be there.
void removeLine(juce::String& ttl, const juce::String& line, const juce::String& after = {})
{
    const int from = after.isEmpty() ? 0 : ttl.indexOf(after);
    const int at = from < 0 ? -1 : ttl.indexOf(from, line);
    if (at >= 0)
        ttl = ttl.replaceSection(at, line.length(), {});
}

void describeParameters(juce::String& ttl, juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter);
        if (ranged == nullptr || ranged->getParameterID() == skyfold::dsp::pid::bypass)
            continue;
        const auto range = statementOf(ttl, "plug:" + ranged->getParameterID());
        if (range.isEmpty())
            fail("no description of " + ranged->getParameterID());
        // From the subject to the closing " .\n".
        ttl = ttl.replaceSection(range.getStart() + 1, range.getLength() + 2,
                                 skyfold::lv2::parameterStatement(*ranged));
    }
}

// LV2 hosts bypass through the framework's "enabled" port, which drives "bypass" before every
// block: described as a parameter too it would show twice, and a host's write to it would not
// last. The processor keeps the parameter; the description drops it.
void dropBypassParameter(juce::String& ttl)
{
    const auto subject = "plug:" + juce::String(skyfold::dsp::pid::bypass);
    const auto range = statementOf(ttl, subject);
    if (range.isEmpty())
        return;
    ttl = ttl.replaceSection(range.getStart(), range.getLength() + 3, {}); // with its " .\n"
    ttl = ttl.replace("\t\t" + subject + " ,\n", {});
}

// The plug-in's own statement: its class, its version (LV2 has two numbers, and this URI
// carries no major version, so they are the product's major and minor; doap:revision keeps
// the full version) and a maintainer without the empty mailbox the framework writes.
void describePlugin(juce::String& ttl)
{
    const auto subject = "<" + juce::String(JucePlugin_LV2URI) + ">";
    auto range = statementOf(ttl, subject);
    if (range.isEmpty())
        fail("no description of the plug-in");
    const auto version = juce::StringArray::fromTokens(SKYFOLD_VERSION, ".", "");
    if (replaceValue(ttl, range, range.getStart(), "lv2:minorVersion ", version[0]) < 0 ||
        replaceValue(ttl, range, range.getStart(), "lv2:microVersion ", version[1]) < 0)
        fail("the plug-in has no version");
    if (replaceValue(ttl, range, range.getStart(), "\ta ",
                     "lv2:Plugin , lv2:SpatialPlugin , doap:Project") < 0)
        fail("the plug-in has no class");
    removeLine(ttl, "\t\tfoaf:mbox <> ;\n");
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
        skyfold::dsp::BedSpeakers speakers;
        if (!skyfold::plugin::bedSpeakersOf(layout, speakers))
            fail("a bus has channels without a speaker");
        // The LFE stem is one mono channel to the framework, a centre; it carries the LFE.
        const bool lfeStem = !isInput && b == skyfold::plugin::QuillmoorSkyfoldProcessor::lfeBus;
        for (int ch = 0; ch < layout.size(); ++ch)
        {
            juce::String name = prefixes[b];
            if (layout.size() > 1)
                name << " "
                     << skyfold::dsp::speakerInfo(speakers.speakers[static_cast<std::size_t>(ch)])
                            .name;
            const auto symbol =
                juce::String(isInput ? "audio_in_" : "audio_out_") + juce::String(++port);
            const int at = ttl.indexOf("lv2:symbol \"" + symbol + "\" ;");
            if (at < 0)
                fail("no port " + symbol);
            juce::Range<int> range(at, ttl.indexOf(at, "]"));
            if (replaceValue(ttl, range, at, "lv2:name ", name.quoted()) < 0)
                fail("port " + symbol + " has no name");
            if (lfeStem &&
                replaceValue(ttl, range, at, "lv2:designation ",
                             "<" + juce::String(kPortGroups) + "lowFrequencyEffects>") < 0)
                fail("port " + symbol + " has no designation");
        }
    }
}

// The framework declares one preset, unnamed and holding nothing but a program number; the
// factory presets are the "preset" parameter's items, so the bundle declares none.
void dropEmptyPreset(juce::String& manifest)
{
    const auto range = statementOf(manifest, "<" + juce::String(JucePlugin_LV2URI) + ":preset1>");
    if (!range.isEmpty())
        manifest = manifest.replaceSection(range.getStart(), range.getLength() + 3, {});
}

// The UI's lists as the vocabulary has them: "noUserResize" is a feature, not extension data,
// and the options interface is extension data (listed there already), not a feature.
void fixUiLists(juce::String& ui)
{
    removeLine(ui, "\t\tui:noUserResize ,\n", "lv2:extensionData");
    removeLine(ui, "\t\topts:interface ,\n", "lv2:optionalFeature");
}

// Reads, rewrites and writes back one file of the bundle; an unchanged file is left alone.
template <typename Rewrite> void rewrite(const juce::File& file, Rewrite&& change)
{
    const auto original = file.loadFileAsString();
    if (original.isEmpty())
        fail("cannot read " + file.getFullPathName());
    auto text = original;
    change(text);
    if (text != original && !file.replaceWithText(text, false, false, "\n"))
        fail("cannot write " + file.getFullPathName());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        fail("usage: skyfold-lv2-ttl BUNDLE");
    const juce::ScopedJuceInitialiser_GUI framework;
    const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);

    skyfold::plugin::QuillmoorSkyfoldProcessor processor;
    rewrite(bundle.getChildFile("dsp.ttl"),
            [&](juce::String& ttl)
            {
                dropBypassParameter(ttl);
                describeParameters(ttl, processor);
                describePlugin(ttl);
                patchPortNames(ttl, processor, true);
                patchPortNames(ttl, processor, false);
            });
    rewrite(bundle.getChildFile("manifest.ttl"), dropEmptyPreset);
    rewrite(bundle.getChildFile("ui.ttl"), fixUiLists);
    return 0;
}
