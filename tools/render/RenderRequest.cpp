#include "Render.h"

#include "system/Failure.h"

#include <filesystem>

namespace skyfold::render
{
namespace
{

// Two paths name the same file: spelled alike, or (when both exist) linked to one another.
bool sameFile(const juce::File& a, const juce::File& b)
{
    if (a == b)
        return true;
    std::error_code error;
    return a.exists() && b.exists() &&
           std::filesystem::equivalent(a.getFullPathName().toStdString(),
                                       b.getFullPathName().toStdString(), error);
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
    static constexpr OutputKind kinds[numOutputs] = {
        {"-o", true},      {"--direct", true},      {"--ambience", true}, {"--lfe", true},
        {"--json", false}, {"--save-state", false}, {"--snapshot", false}};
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
        if (outputs[(size_t)o] != juce::File())
            files.emplace_back(static_cast<Output>(o), outputs[(size_t)o]);
    return files;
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
    if (request.bed == nullptr)
        failUsage("no bed layout given");
    checkPaths(request);
}

} // namespace skyfold::render
