#include "Render.h"

#include "system/Failure.h"
#include "system/FileIdentity.h"

namespace skyfold::render
{
namespace
{

// The stem a stem output carries.
Stem stemOf(Output output)
{
    return static_cast<Stem>(static_cast<int>(output) - static_cast<int>(Output::direct));
}

// Two paths name the same file, whatever their spellings and links, written yet or not.
bool sameFile(const juce::File& a, const juce::File& b)
{
    return a == b || fileIdentity(a) == fileIdentity(b);
}

// No output may overwrite an input or another output. Saving the state over the state that
// was read is the one exception: it is read before anything is written.
void checkPaths(const RenderRequest& request)
{
    const auto outputs = request.written();
    const auto& state = request.settings.state;
    for (size_t i = 0; i < outputs.size(); ++i)
    {
        const auto& [output, file] = outputs[i];
        const juce::String option = outputKind(output).option;
        if (request.input != juce::File() && sameFile(file, request.input))
            failUsage(option + " would overwrite the input " + request.input.getFullPathName());
        if (output != Output::savedState && state != juce::File() && sameFile(file, state))
            failUsage(option + " would overwrite the state file " + state.getFullPathName());
        for (size_t j = 0; j < i; ++j)
            if (sameFile(file, outputs[j].second))
                failUsage(option + " and " + outputKind(outputs[j].first).option +
                          " name the same file");
    }
}

} // namespace

const OutputKind& outputKind(Output output)
{
    static constexpr OutputKind kinds[numOutputs] = {{"-o", true, "bed"},
                                                     {"--direct", true, "direct"},
                                                     {"--ambience", true, "ambience"},
                                                     {"--lfe", true, "lfe"},
                                                     {"--json", false, "json"},
                                                     {"--save-state", false, "state"},
                                                     {"--snapshot", false, "snapshot"},
                                                     {"--record", false, "record"}};
    return kinds[static_cast<int>(output)];
}

Output stemOutput(Stem stem)
{
    return static_cast<Output>(static_cast<int>(Output::direct) + static_cast<int>(stem));
}

std::vector<std::pair<Output, juce::File>> RenderRequest::written() const
{
    std::vector<std::pair<Output, juce::File>> files;
    for (int o = 0; o < numOutputs; ++o)
    {
        const auto output = static_cast<Output>(o);
        const auto& target = outputs[(size_t)o];
        if (target == juce::File())
            continue;
        if (!split || !outputKind(output).audio)
            files.emplace_back(output, target);
        else
            for (const auto& file : splitTargets(target, signal(output).speakers))
                files.emplace_back(output, file);
    }
    return files;
}

SignalLayout RenderRequest::signal(Output audio) const
{
    SignalLayout layout;
    if (audio == Output::bed)
    {
        layout = {bed->name, bed->name + " bed", {}, {}};
        for (const auto& channel : bed->channels)
        {
            layout.speakers.add(channel.label);
            layout.waveBits.push_back(channel.waveBit);
        }
        return layout;
    }
    const auto stem = stemOf(audio);
    const bool lfe = stem == Stem::lfe;
    const auto mask = stemFormat(stem).channelMask;
    layout = {lfe ? "lfe" : "stereo", juce::String(stemFormat(stem).name) + " stem", {}, {}};
    for (int bit = 0; bit < 32; ++bit)
        if ((mask >> bit & 1u) != 0)
            layout.waveBits.push_back(1u << bit);
    layout.speakers = lfe ? juce::StringArray{"LFE"} : juce::StringArray{"L", "R"};
    return layout;
}

Delivery RenderRequest::delivery(Output audio) const
{
    return {resolveFormat(output(audio), format), order, split, bits};
}

void checkRequest(const RenderRequest& request)
{
    if (request.demo == (request.input != juce::File()))
        failUsage(request.demo ? "--demo takes no input file"
                               : "no input file given (or --demo; see --help)");
    if (!request.writes(Output::bed))
        failUsage("no output given: -o BED.wav");
    if (request.snapshotDetail && !request.writes(Output::snapshot))
        failUsage("--detail only goes with --snapshot FILE");
    if (request.loudnessOfFold && !request.loudnessLufs)
        failUsage("--loudness-of only goes with --loudness LUFS");
    if (request.bed == nullptr)
        failUsage("no bed layout given");
    for (int o = 0; o < numOutputs; ++o)
        if (const auto output = static_cast<Output>(o);
            outputKind(output).audio && request.writes(output))
        {
            const auto signal = request.signal(output);
            checkDelivery(request.delivery(output), signal.speakers.size(), signal.description);
        }
    if (request.ifChanged && !request.writes(Output::record))
        failUsage("--if-changed only goes with --record FILE");
    checkPaths(request);
}

} // namespace skyfold::render
