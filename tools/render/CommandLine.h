#pragma once

#include "BedFormats.h"
#include "Stems.h"

#include <juce_core/juce_core.h>

#include <array>
#include <utility>
#include <vector>

namespace skyfold::render
{

struct Options
{
    enum class Action
    {
        render,
        help,
        version,
        listParameters,
        listPresets
    };

    Action action = Action::render;
    juce::File input; // empty with `demo`
    bool demo = false;
    juce::File bedOutput;
    const BedFormat* bed = nullptr;
    std::array<juce::File, numStems> stemOutputs; // empty: that bus stays disabled
    juce::String preset;
    std::vector<std::pair<juce::String, juce::String>> settings; // --set ID=TEXT, in order
    juce::File stateInput, stateOutput, jsonOutput;
    juce::File snapshotOutput; // a PNG of the editor after the render
    bool snapshotDetail = false;
    int blockSize = 512;
    int bits = 32;
    bool quiet = false;
    bool allowTruncated = false; // render what a truncated input holds instead of refusing it
};

// Parses the arguments after the program name. Relative paths are taken from the working
// directory. Throws a usage Failure for anything it cannot accept.
Options parseCommandLine(const juce::StringArray& args);

juce::String usageText();

} // namespace skyfold::render
