#include "cli/CommandLine.h"

#include "system/Failure.h"

#include <filesystem>
#include <optional>
#include <tuple>

namespace skyfold::render
{
namespace
{

constexpr int maxBlockSize = 65536;
constexpr int maxJobs = 1024;

juce::File resolvePath(const juce::File& base, const juce::String& text)
{
    if (text.isEmpty())
        failUsage("an empty path was given");
    return base.getChildFile(text);
}

// "K/N" of --shard: the K-th of N slices, 1 <= K <= N.
std::pair<int, int> shardArgument(const juce::String& text)
{
    const auto index = text.upToFirstOccurrenceOf("/", false, false);
    const auto count = text.fromFirstOccurrenceOf("/", false, false);
    const bool digits = index.isNotEmpty() && count.isNotEmpty() && index.length() <= 9 &&
                        count.length() <= 9 && index.containsOnly("0123456789") &&
                        count.containsOnly("0123456789");
    if (!digits || index.getIntValue() < 1 || index.getIntValue() > count.getIntValue())
        failUsage("--shard takes K/N with 1 <= K <= N, not '" + text + "'");
    return {index.getIntValue(), count.getIntValue()};
}

int integerArgument(const juce::String& option, const juce::String& text, int low, int high)
{
    if (!text.containsOnly("0123456789") || text.isEmpty() || text.length() > 9 ||
        text.getIntValue() < low || text.getIntValue() > high)
        failUsage(option + " takes a whole number from " + juce::String(low) + " to " +
                  juce::String(high) + ", not '" + text + "'");
    return text.getIntValue();
}

// The action an option like --help asks for instead of a render.
std::optional<Options::Action> actionOption(const juce::String& option)
{
    using Action = Options::Action;
    static const std::pair<const char*, Action> actions[] = {
        {"-h", Action::help},
        {"--help", Action::help},
        {"--version", Action::version},
        {"--list-parameters", Action::listParameters},
        {"--list-presets", Action::listPresets}};
    for (const auto& [name, action] : actions)
        if (option == name)
            return action;
    return std::nullopt;
}

// The stem that --direct, --ambience or --lfe asks for, or -1.
int stemOption(const juce::String& option)
{
    for (int s = 0; s < numStems; ++s)
        if (option == juce::String("--") + stemFormat(static_cast<Stem>(s)).name)
            return s;
    return -1;
}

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
void checkPaths(const Options& options)
{
    std::vector<std::pair<juce::String, juce::File>> outputs{{"-o", options.bedOutput}};
    for (int s = 0; s < numStems; ++s)
        outputs.emplace_back(juce::String("--") + stemFormat(static_cast<Stem>(s)).name,
                             options.stemOutputs[(size_t)s]);
    outputs.emplace_back("--json", options.jsonOutput);
    outputs.emplace_back("--save-state", options.stateOutput);
    outputs.emplace_back("--snapshot", options.snapshotOutput);

    for (size_t i = 0; i < outputs.size(); ++i)
    {
        const auto& [option, file] = outputs[i];
        if (file == juce::File())
            continue;
        if (options.input != juce::File() && sameFile(file, options.input))
            failUsage(option + " would overwrite the input " + options.input.getFullPathName());
        if (option != "--save-state" && options.stateInput != juce::File() &&
            sameFile(file, options.stateInput))
            failUsage(option + " would overwrite the state file " +
                      options.stateInput.getFullPathName());
        for (size_t j = 0; j < i; ++j)
            if (outputs[j].second != juce::File() && sameFile(file, outputs[j].second))
                failUsage(option + " and " + outputs[j].first + " name the same file");
    }
}

} // namespace

Options parseCommandLine(const juce::StringArray& args, const juce::File& base)
{
    Options options;
    juce::String bedName = "7.1.4";
    juce::StringArray positional;
    auto pathArgument = [&base](const juce::String& text) { return resolvePath(base, text); };

    auto& batch = options.batch;

    for (int i = 0; i < args.size(); ++i)
    {
        juce::String option = args[i];
        juce::String attached; // the VALUE of --option=VALUE
        bool hasAttached = false;
        if (option.startsWith("--") && option.containsChar('='))
        {
            attached = option.fromFirstOccurrenceOf("=", false, false);
            option = option.upToFirstOccurrenceOf("=", false, false);
            hasAttached = true;
        }
        auto value = [&]() -> juce::String
        {
            if (hasAttached)
                return attached;
            if (i + 1 >= args.size())
                failUsage(option + " needs a value");
            return args[++i];
        };
        auto flag = [&]
        {
            if (hasAttached)
                failUsage(option + " takes no value");
        };

        if (const auto action = actionOption(option))
        {
            flag();
            options.action = *action;
        }
        else if (option == "--demo")
        {
            flag();
            options.demo = true;
        }
        else if (option == "--allow-truncated")
        {
            flag();
            options.allowTruncated = true;
        }
        else if (option == "--quiet" || option == "-q")
        {
            flag();
            options.quiet = true;
        }
        else if (option == "-o" || option == "--output")
            options.bedOutput = pathArgument(value());
        else if (option == "--bed")
            bedName = value();
        else if (const int stem = stemOption(option); stem >= 0)
            options.stemOutputs[(size_t)stem] = pathArgument(value());
        else if (option == "--preset")
            options.preset = value();
        else if (option == "--set")
        {
            const auto assignment = value();
            if (!assignment.containsChar('=') || assignment.startsWithChar('='))
                failUsage("--set takes ID=TEXT, not '" + assignment + "'");
            options.settings.emplace_back(
                assignment.upToFirstOccurrenceOf("=", false, false).trim(),
                assignment.fromFirstOccurrenceOf("=", false, false));
        }
        else if (option == "--state")
            options.stateInput = pathArgument(value());
        else if (option == "--save-state")
            options.stateOutput = pathArgument(value());
        else if (option == "--json")
            options.jsonOutput = pathArgument(value());
        else if (option == "--snapshot")
            options.snapshotOutput = pathArgument(value());
        else if (option == "--detail")
        {
            flag();
            options.snapshotDetail = true;
        }
        else if (option == "--block")
            options.blockSize = integerArgument(option, value(), 1, maxBlockSize);
        else if (option == "--bits")
        {
            const auto text = value();
            if (text != "16" && text != "24" && text != "32")
                failUsage("--bits takes 16, 24 or 32, not '" + text + "'");
            options.bits = text.getIntValue();
        }
        else if (option == "--batch-worker")
        {
            flag();
            options.worker = options.quiet = true;
        }
        else if (option == "--batch")
        {
            flag();
            batch.enabled = true;
        }
        else if (option == "--manifest")
        {
            batch.enabled = true;
            batch.manifest = pathArgument(value());
        }
        else if (option == "-j" || option == "--jobs")
            batch.jobs = integerArgument(option, value(), 1, maxJobs);
        else if (option == "--shard")
            std::tie(batch.shardIndex, batch.shardCount) = shardArgument(value());
        else if (option == "--force")
        {
            flag();
            batch.force = true;
        }
        else if (option == "--stems")
        {
            flag();
            batch.stems = true;
        }
        else if (option == "--summary-csv")
            batch.summaryCsv = pathArgument(value());
        else if (option == "--summary-json")
            batch.summaryJson = pathArgument(value());
        else if (option.startsWithChar('-') && option != "-")
            failUsage("unknown option '" + option + "' (see --help)");
        else
            positional.add(option);
    }

    if (options.action != Options::Action::render)
        return options;

    options.bed = findBedFormat(bedName);
    if (options.bed == nullptr)
        failUsage("--bed takes " + bedFormatNames() + ", not '" + bedName + "'");
    for (const auto& text : positional)
        batch.inputs.push_back(pathArgument(text));
    if (batch.enabled)
        return options;
    const std::pair<bool, const char*> batchOptions[] = {
        {batch.jobs != 0, "-j"},
        {batch.shardCount != 1, "--shard"},
        {batch.force, "--force"},
        {batch.stems, "--stems"},
        {batch.summaryCsv != juce::File(), "--summary-csv"},
        {batch.summaryJson != juce::File(), "--summary-json"}};
    for (const auto& [given, name] : batchOptions)
        if (given)
            failUsage(juce::String(name) + " only goes with --batch or --manifest");
    if (positional.size() > 1)
        failUsage("more than one input given: '" + positional[1] + "'");
    if (!positional.isEmpty())
        options.input = batch.inputs.front();
    if (options.demo == (options.input != juce::File()))
        failUsage(options.demo ? "--demo takes no input file"
                               : "no input file given (or --demo; see --help)");
    if (options.bedOutput == juce::File())
        failUsage("no output given: -o BED.wav");
    if (options.snapshotDetail && options.snapshotOutput == juce::File())
        failUsage("--detail only goes with --snapshot FILE");
    checkPaths(options);
    return options;
}

juce::StringArray commandLineFor(const Options& options)
{
    juce::StringArray args{"--bed",   options.bed->name,
                           "--bits",  juce::String(options.bits),
                           "--block", juce::String(options.blockSize)};
    auto path = [&args](const char* option, const juce::File& file)
    {
        if (file != juce::File())
            args.addArray({option, file.getFullPathName()});
    };
    if (options.input != juce::File())
        args.add(options.input.getFullPathName());
    path("-o", options.bedOutput);
    for (int s = 0; s < numStems; ++s)
        path((juce::String("--") + stemFormat(static_cast<Stem>(s)).name).toRawUTF8(),
             options.stemOutputs[(size_t)s]);
    path("--state", options.stateInput);
    if (options.allowTruncated)
        args.add("--allow-truncated");
    if (options.preset.isNotEmpty())
        args.addArray({"--preset", options.preset});
    for (const auto& [id, text] : options.settings)
        args.addArray({"--set", id + "=" + text});
    path("--save-state", options.stateOutput);
    path("--json", options.jsonOutput);
    return args;
}

juce::String usageText()
{
    return R"(usage: skyfold-render INPUT -o BED.wav [options]
       skyfold-render --demo -o BED.wav [options]
       skyfold-render --batch FILE|FOLDER... -o FOLDER [options]
       skyfold-render --manifest LIST [options]
       skyfold-render --list-parameters | --list-presets | --help | --version

Upmixes a stereo (or mono) WAV, AIFF or FLAC file into a speaker bed through the
Quillmoor Skyfold processor, at the file's own sample rate, and prints a QC report.

Input and output
  INPUT                 WAV (RIFF or RF64), AIFF, AIFF-C or FLAC, mono or stereo,
                        8 to 384 kHz, recognised by content whatever its name
  --demo                render the built-in 20-second demo programme instead
  --allow-truncated     render what a truncated input holds, with a warning in the
                        QC, instead of refusing it
  -o, --output FILE     the bed (WAV)
  --bed LAYOUT          7.1.4 (default), 7.1.2, 7.0.4, 7.0.2, 5.1.4, 5.1.2, 7.1, 7.0,
                        5.1, 5.0, stereo or mono; a bed without an LFE drops it
  --direct FILE         enable the "Direct / Lead" output and write it (stereo WAV)
  --ambience FILE       enable the "Ambience / Height" output and write it (stereo WAV)
  --lfe FILE            enable the "LFE" output and write it (mono WAV)
                        (stems carry signal when stemMode is "Complementary Object")
  --bits 16|24|32       16- or 24-bit PCM, or 32-bit float (default)
  --block N             host block size in samples, 1 to 65536 (default 512)

Settings, applied in this order
  --state FILE          restore a saved plug-in state first
  --preset NAME         apply a factory preset (see --list-presets)
  --set ID=TEXT         set a parameter from text, as typed into the plug-in
                        (e.g. --set rearHighCut="12 kHz" --set lowAnchor=on);
                        repeatable; see --list-parameters
  --save-state FILE     write the plug-in state after the render

Report
  --json FILE           write the QC report as JSON as well
  --snapshot FILE       write a PNG of the plug-in window after the render (compact
                        view; add --detail for the detail view); needs a display
  -q, --quiet           print nothing but errors
  --list-parameters     index, id, name, default and range of every parameter
  --list-presets        the factory preset names
  -h, --help            this text
  --version             the version

Batch: many files, each rendered with the options above by a process of its own
  --batch               render the files given and the audio files (.wav .wave .aif
                        .aiff .aifc .flac) in the folders given, with their subfolders
                        (hidden names skipped), into the folder of -o as NAME.714.wav
                        (the bed's name without dots), keeping the folders' layout
  --stems               write NAME.direct.wav, NAME.ambience.wav, NAME.lfe.wav as well
  --manifest LIST       render the lines of LIST, one file per line:
                          INPUT OUTPUT [--bed, --preset, --set, --direct, --json...]
                        fields split at blanks, "quoted" or 'quoted' when they hold
                        one, # starts a comment; relative paths are taken from the
                        folder of LIST; a line's options come after those given here
  -j, --jobs N          files rendered at a time (default: one per core it may use)
  --shard K/N           render only the K-th of N slices of the batch (every N-th file
                        from the K-th on): one slice per machine or per array task
  --force               render again files whose outputs are all there and complete
                        (otherwise they are skipped)
  --summary-csv FILE    write the QC of every file as CSV
  --summary-json FILE   write the QC of every file as JSON
Every file's settings are checked before the first render. A failed file is reported
and the batch goes on; the exit status is then 1. Verdicts: ok; check (clipped
samples, a unity-sum error or a fold difference above -60 dB when no stem is routed
out, or a warning); skipped; failed. On a terminal one line shows the files done,
the hours of audio, the speed and the time left.

WAV files are WAVE_FORMAT_EXTENSIBLE with a channel mask, channels in WAV order:
)" + wavOrderText() +
           R"(Stems: direct and ambience FL FR, LFE as LFE.

QC: loudness (LUFS) and true peak (dBTP) of the source and of the bed's ITU stereo
fold (L + 0.707 of C and of each left surround and height; the rear heights at 0.5
when downmix compatibility is "Exact"; the LFE at 0.5 when "Downmix Include LFE" is
on), the largest difference between the fold and the source, the fold's L/R
correlation, the channel peaks, clipped samples (at or above full scale) and speed.
The output files of a run appear together and only when all are complete; a failed
render leaves existing files alone, and only regular files are ever replaced.

Exit status: 0 done, 1 file problem (in a batch: any file failed), 2 usage problem,
128 + N stopped by signal N (130 for Ctrl-C and SIGTERM); a stopped run leaves no file
behind (a stopped batch keeps the files it finished).
)";
}

} // namespace skyfold::render
