#pragma once

#include "Render.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace skyfold::render
{

// What a command line asks for. Its options come from one table (CommandLine.cpp) that also
// gives the help text, the rules on where each option may go and what a batch's worker is told.
struct Options
{
    enum class Action
    {
        render,
        help,
        version,
        listParameters,
        listPresets,
        mergeSummaries, // the files given into the one of -o
        manualPage,
        bashCompletion
    };

    Action action = Action::render;
    RenderRequest request;          // the one-file render; in a batch, what every file shares
    juce::String bedName = "7.1.4"; // --bed as typed, checked once every option is read
    bool quiet = false;
    bool strict = false; // a "check" verdict exits with ExitCode::toCheck
    // A batch's worker: its request comes on standard input, its progress and QC report go to
    // standard output as lines.
    bool worker = false;

    // Many files in one run (--batch or --manifest); the bed output is then the output folder.
    struct Batch
    {
        bool enabled = false;
        std::vector<juce::File> inputs; // files and folders, in the order given
        juce::File manifest;
        int jobs = 0; // renders at a time; 0: one per core
        int shardIndex = 1, shardCount = 1;
        bool force = false;
        bool noMkdir = false; // refuse output folders that do not exist instead of making them
        bool stems = false;   // write NAME.direct.wav and the other stems beside each bed
        juce::File summaryCsv, summaryJson;
    } batch;

    std::vector<int> given; // the rows of the options table given, in the order given
};

// Parses the arguments after the program name. Relative paths are taken from `base`. Throws
// a usage Failure for anything it cannot accept, an option given where it does not go among
// them. A batch's own options are only read here; planBatch() checks them.
Options parseCommandLine(const juce::StringArray& args,
                         const juce::File& base = juce::File::getCurrentWorkingDirectory());

// The request of one line of a manifest, INPUT OUTPUT [OPTION...], on top of what the batch's
// command line gives every file (`batch`); relative paths are taken from `base`. Throws a usage
// Failure for an option that goes only on the command line, and for anything a one-file
// render would refuse.
RenderRequest manifestLineRequest(const Options& batch, const juce::StringArray& fields,
                                  const juce::File& base);

// What a batch tells a worker: the request as a JSON object, one member per option a manifest
// line may carry ("input", "output", "bed", "set"...), with absolute paths; and the request
// read back from it, checked as a one-file render's.
juce::String requestToJson(const RenderRequest& request);
RenderRequest requestFromJson(const juce::String& json);

// The help text, the manual page (roff) and the bash completion script, each made from the
// options table.
juce::String usageText();
juce::String manualPage();
juce::String bashCompletion();

} // namespace skyfold::render
