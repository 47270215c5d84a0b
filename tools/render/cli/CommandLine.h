#pragma once

#include "output/BedFormats.h"
#include "output/Stems.h"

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
    // A batch's worker: progress and the QC report go to standard output as lines.
    bool worker = false;

    // Many files in one run (--batch or --manifest); `bedOutput` is then the output folder.
    struct Batch
    {
        bool enabled = false;
        std::vector<juce::File> inputs; // files and folders, in the order given
        juce::File manifest;
        int jobs = 0; // renders at a time; 0: one per core
        int shardIndex = 1, shardCount = 1;
        bool force = false;
        bool stems = false; // write NAME.direct.wav and the other stems beside each bed
        juce::File summaryCsv, summaryJson;
    } batch;
};

// Parses the arguments after the program name. Relative paths are taken from `base`. Throws
// a usage Failure for anything it cannot accept. A batch's own options are only read here;
// planBatch() checks them.
Options parseCommandLine(const juce::StringArray& args,
                         const juce::File& base = juce::File::getCurrentWorkingDirectory());

// The command line, with absolute paths, of the one-file render `options` describe (without
// the input or the output where those are not set).
juce::StringArray commandLineFor(const Options& options);

juce::String usageText();

} // namespace skyfold::render
