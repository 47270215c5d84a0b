#include "cli/CommandLine.h"

#include "system/Failure.h"
#include "system/QuotedField.h"
#include "system/ToolVersion.h"

#include <iterator>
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
        failUsage("--shard takes K/N with 1 <= K <= N, not " + quoteField(text));
    return {index.getIntValue(), count.getIntValue()};
}

int integerArgument(const juce::String& option, const juce::String& text, int low, int high)
{
    if (!text.containsOnly("0123456789") || text.isEmpty() || text.length() > 9 ||
        text.getIntValue() < low || text.getIntValue() > high)
        failUsage(option + " takes a whole number from " + juce::String(low) + " to " +
                  juce::String(high) + ", not " + quoteField(text));
    return text.getIntValue();
}

// A level in dB: a decimal number, optionally signed, within low ... high.
double decibelArgument(const juce::String& option, const juce::String& text, double low,
                       double high)
{
    const auto digits = text.trimCharactersAtStart("+-");
    const bool number = text.length() <= 12 && digits.isNotEmpty() &&
                        digits.containsOnly("0123456789.") &&
                        digits.indexOfChar('.') == digits.lastIndexOfChar('.') && digits != "." &&
                        text.length() - digits.length() <= 1;
    const double value = text.getDoubleValue();
    if (!number || value < low || value > high)
        failUsage(option + " takes a level in dB from " + juce::String(low) + " to " +
                  juce::String(high) + ", not '" + text + "'");
    return value;
}

// An option's value as given, with what it needs to read it.
struct Argument
{
    const juce::String& option; // as typed
    const juce::String& text;
    const juce::File& base;

    juce::File path() const { return resolvePath(base, text); }
    int integer(int low, int high) const { return integerArgument(option, text, low, high); }
    // True for `first`, false for `second`; anything else is a usage failure.
    bool isFirstOf(const char* first, const char* second) const
    {
        if (text != first && text != second)
            failUsage(option + " takes " + first + " or " + second + ", not '" + text + "'");
        return text == first;
    }
    double decibels(double low, double high) const
    {
        return decibelArgument(option, text, low, high);
    }
};

// Where an option may be given: in a one-file render, on a batch's command line, on a line of
// a manifest (and so to a batch's worker).
enum Where : unsigned
{
    alone = 1,
    inBatch = 2,
    onLine = 4,
    everywhere = alone | inBatch | onLine
};

enum class Section
{
    input,
    settings,
    report,
    batch,
    internal // for the tool's own use: in no help text, manual page or completion
};

struct OptionRow
{
    const char* names; // as the help shows them; the first is the one messages use
    const char* value; // what it takes, as the help names it; nullptr: a switch
    unsigned where;
    Section section;
    const char* help; // its lines in the help text; nullptr: left out of it
    void (*apply)(Options&, const Argument&);
    // The texts that give a request's setting again, for a worker: an option on a line must say
    // what it set (a switch: any text when on); none when the request has it as by default.
    juce::StringArray (*handOver)(const RenderRequest&);
};

juce::StringArray pathOf(const juce::File& file)
{
    return file == juce::File() ? juce::StringArray() : juce::StringArray(file.getFullPathName());
}

template <Output output> void setOutput(Options& o, const Argument& a)
{
    o.request.output(output) = a.path();
}

template <Output output> juce::StringArray outputPath(const RenderRequest& r)
{
    return pathOf(r.output(output));
}

template <Options::Action action> void setAction(Options& o, const Argument&)
{
    o.action = action;
}

// Every option, in the order the help lists them.
const OptionRow optionTable[] = {
    {"--demo", nullptr, alone, Section::input,
     "render the built-in 20-second demo programme instead",
     [](Options& o, const Argument&) { o.request.demo = true; }, nullptr},
    {"--allow-truncated", nullptr, everywhere, Section::input,
     "render what a truncated input holds, with a warning in the\n"
     "QC, instead of refusing it",
     [](Options& o, const Argument&) { o.request.allowTruncated = true; },
     [](const RenderRequest& r)
     { return r.allowTruncated ? juce::StringArray("on") : juce::StringArray(); }},
    {"-o, --output", "FILE", everywhere, Section::input, "the bed (WAV)", setOutput<Output::bed>,
     outputPath<Output::bed>},
    {"--bed", "LAYOUT", everywhere, Section::input,
     "7.1.4 (default), 7.1.2, 7.0.4, 7.0.2, 5.1.4, 5.1.2, 7.1, 7.0,\n"
     "5.1, 5.0, stereo or mono; a bed without an LFE drops it",
     [](Options& o, const Argument& a) { o.bedName = a.text; },
     [](const RenderRequest& r) { return juce::StringArray(r.bed->name); }},
    {"--direct", "FILE", alone | onLine, Section::input,
     "enable the \"Direct / Lead\" output and write it (stereo WAV)", setOutput<Output::direct>,
     outputPath<Output::direct>},
    {"--ambience", "FILE", alone | onLine, Section::input,
     "enable the \"Ambience / Height\" output and write it (stereo WAV)",
     setOutput<Output::ambience>, outputPath<Output::ambience>},
    {"--lfe", "FILE", alone | onLine, Section::input,
     "enable the \"LFE\" output and write it (mono WAV)\n"
     "(stems carry signal when stemMode is \"Complementary Object\")",
     setOutput<Output::lfe>, outputPath<Output::lfe>},
    {"--bits", "16|24|32", everywhere, Section::input,
     "16- or 24-bit PCM, or 32-bit float (default); PCM is rounded\n"
     "half to even to its word length",
     [](Options& o, const Argument& a)
     {
         if (a.text != "16" && a.text != "24" && a.text != "32")
             failUsage("--bits takes 16, 24 or 32, not " + quoteField(a.text));
         o.request.bits = a.text.getIntValue();
     },
     [](const RenderRequest& r) { return juce::StringArray(juce::String(r.bits)); }},
    {"--format", "wav|adm|flac", everywhere, Section::input,
     "how the bed and stems are written (default: as their names\n"
     "say; .flac is FLAC, anything else WAV): WAV; ADM BWF, a WAV\n"
     "whose chna and axml chunks name every track's speaker; FLAC\n"
     "(16 or 24 bits, up to 8 channels per file)",
     [](Options& o, const Argument& a)
     {
         o.request.format = findFormat(a.text);
         if (!o.request.format)
             failUsage("--format takes " + formatNames() + ", not '" + a.text + "'");
     },
     [](const RenderRequest& r)
     { return r.format ? juce::StringArray(formatName(*r.format)) : juce::StringArray(); }},
    {"--order", "wav|film", everywhere, Section::input,
     "channel order of the bed: WAV order (default), or film order\n"
     "L R C LFE and the rest as the bed lists them (see below), for\n"
     "chains that ignore the channel mask",
     [](Options& o, const Argument& a)
     { o.request.order = a.isFirstOf("wav", "film") ? ChannelOrder::wav : ChannelOrder::film; },
     [](const RenderRequest& r)
     { return r.order == ChannelOrder::film ? juce::StringArray("film") : juce::StringArray(); }},
    {"--split", nullptr, everywhere, Section::input,
     "write one mono file per speaker, NAME.L.wav, NAME.R.wav...\n"
     "(NAME: the output's name without its extension; the speakers'\n"
     "names per bed are listed below), in place of each output",
     [](Options& o, const Argument&) { o.request.split = true; },
     [](const RenderRequest& r)
     { return r.split ? juce::StringArray("on") : juce::StringArray(); }},
    // Levels of a delivery.
    {"--dither", "tpdf|none", everywhere, Section::input,
     "at 16 and 24 bits: TPDF dither of +-1 LSB (default), the\n"
     "same on every run, or none; full scale and samples of exactly\n"
     "zero are stored as they are, never dithered",
     [](Options& o, const Argument& a)
     { o.request.dither = a.isFirstOf("tpdf", "none") ? Dither::tpdf : Dither::none; },
     [](const RenderRequest& r)
     { return r.dither == Dither::tpdf ? juce::StringArray() : juce::StringArray("none"); }},
    {"--trim", "DB", everywhere, Section::input,
     "a gain from -60 to +24 dB ahead of the processor: the bed's\n"
     "fold returns the trimmed source, and the QC reads it",
     [](Options& o, const Argument& a) { o.request.trimDb = a.decibels(-60.0, 24.0); },
     [](const RenderRequest& r)
     { return r.trimDb == 0.0 ? juce::StringArray() : juce::StringArray(juce::String(r.trimDb)); }},
    {"--headroom", "auto[=CEILING]", everywhere, Section::input,
     "search for the trim (from --trim down) at which no channel of\n"
     "the bed or the stems reaches CEILING dBTP (default -1, from -20\n"
     "to 0) and nothing is clamped; each trim tried is rendered and\n"
     "measured again, and the QC gives the one kept",
     [](Options& o, const Argument& a)
     {
         const auto ceiling = a.text.fromFirstOccurrenceOf("auto=", false, false);
         if (a.text != "auto" && (!a.text.startsWith("auto=") || ceiling.isEmpty()))
             failUsage("--headroom takes auto or auto=CEILING, not '" + a.text + "'");
         o.request.headroomCeilingDb =
             a.text == "auto" ? defaultCeilingDb
                              : Argument{a.option, ceiling, a.base}.decibels(-20.0, 0.0);
     },
     [](const RenderRequest& r)
     {
         return r.headroomCeilingDb
                    ? juce::StringArray("auto=" + juce::String(*r.headroomCeilingDb))
                    : juce::StringArray();
     }},
    {"--loudness", "LUFS", everywhere, Section::input,
     "search for the trim that brings the bed's integrated loudness\n"
     "(-60 to 0 LUFS) to LUFS, never above the true-peak ceiling of\n"
     "--headroom (-1 dBTP unless given); a target the ceiling stops\n"
     "short is a warning in the QC. There is no limiter: it would\n"
     "break the fold",
     [](Options& o, const Argument& a) { o.request.loudnessLufs = a.decibels(-60.0, 0.0); },
     [](const RenderRequest& r)
     {
         return r.loudnessLufs ? juce::StringArray(juce::String(*r.loudnessLufs))
                               : juce::StringArray();
     }},
    {"--loudness-of", "bed|fold", everywhere, Section::input,
     "what --loudness is set on: the bed (default) or its stereo fold",
     [](Options& o, const Argument& a) { o.request.loudnessOfFold = !a.isFirstOf("bed", "fold"); },
     [](const RenderRequest& r)
     { return r.loudnessOfFold ? juce::StringArray("fold") : juce::StringArray(); }},
    {"--block", "N", everywhere, Section::input,
     "host block size in samples, 1 to 65536 (default 512)",
     [](Options& o, const Argument& a) { o.request.blockSize = a.integer(1, maxBlockSize); },
     [](const RenderRequest& r) { return juce::StringArray(juce::String(r.blockSize)); }},

    {"--state", "FILE", everywhere, Section::settings, "restore a saved plug-in state first",
     [](Options& o, const Argument& a) { o.request.settings.state = a.path(); },
     [](const RenderRequest& r) { return pathOf(r.settings.state); }},
    {"--preset", "NAME", everywhere, Section::settings,
     "apply a factory preset (see --list-presets)",
     [](Options& o, const Argument& a) { o.request.settings.preset = a.text; },
     [](const RenderRequest& r)
     {
         return r.settings.preset.isEmpty() ? juce::StringArray()
                                            : juce::StringArray(r.settings.preset);
     }},
    {"--set", "ID=TEXT", everywhere, Section::settings,
     "set a parameter from text, as typed into the plug-in\n"
     "(e.g. --set rearHighCut=\"12 kHz\" --set lowAnchor=on);\n"
     "repeatable; see --list-parameters",
     [](Options& o, const Argument& a)
     {
         if (!a.text.containsChar('=') || a.text.startsWithChar('='))
             failUsage("--set takes ID=TEXT, not " + quoteField(a.text));
         o.request.settings.parameters.emplace_back(
             a.text.upToFirstOccurrenceOf("=", false, false).trim(),
             a.text.fromFirstOccurrenceOf("=", false, false));
     },
     [](const RenderRequest& r)
     {
         juce::StringArray texts;
         for (const auto& [id, text] : r.settings.parameters)
             texts.add(id + "=" + text);
         return texts;
     }},
    {"--save-state", "FILE", alone | onLine, Section::settings,
     "write the plug-in state after the render", setOutput<Output::savedState>,
     outputPath<Output::savedState>},

    {"--json", "FILE", alone | onLine, Section::report, "write the QC report as JSON as well",
     setOutput<Output::qcJson>, outputPath<Output::qcJson>},
    {"--record", "FILE", alone | onLine, Section::report,
     "write a record of how the outputs were made (the version, hashes\n"
     "of the input's audio and of the settings, the QC) as JSON; a\n"
     "batch keeps one beside each bed as NAME.714.record.json",
     setOutput<Output::record>, outputPath<Output::record>},
    {"--if-changed", nullptr, alone | onLine, Section::report,
     "with --record: leave the outputs alone, and print their recorded\n"
     "QC, when they are complete and the record shows this version\n"
     "made them from the same input audio and settings (what a batch\n"
     "does unless --force)",
     [](Options& o, const Argument&) { o.request.ifChanged = true; },
     [](const RenderRequest& r)
     { return r.ifChanged ? juce::StringArray("on") : juce::StringArray(); }},
    {"--snapshot", "FILE", alone, Section::report,
     "write a PNG of the plug-in window after the render (compact\n"
     "view; add --detail for the detail view); needs a display",
     setOutput<Output::snapshot>, nullptr},
    {"--detail", nullptr, alone, Section::report, nullptr,
     [](Options& o, const Argument&) { o.request.snapshotDetail = true; }, nullptr},
    {"-q, --quiet", nullptr, alone | inBatch, Section::report, "print nothing but errors",
     [](Options& o, const Argument&) { o.quiet = true; }, nullptr},
    {"--strict", nullptr, alone | inBatch, Section::report,
     "exit with 3 when the QC's verdict is \"check\" (in a batch: any\n"
     "file's, unless one failed)",
     [](Options& o, const Argument&) { o.strict = true; }, nullptr},
    {"--list-parameters", nullptr, alone | inBatch, Section::report,
     "index, id, name, default and range of every parameter",
     setAction<Options::Action::listParameters>, nullptr},
    {"--list-presets", nullptr, alone | inBatch, Section::report, "the factory preset names",
     setAction<Options::Action::listPresets>, nullptr},
    {"-h, --help", nullptr, alone | inBatch, Section::report, "this text",
     setAction<Options::Action::help>, nullptr},
    {"--version", nullptr, alone | inBatch, Section::report, "the version",
     setAction<Options::Action::version>, nullptr},
    {"--batch-worker", nullptr, alone, Section::internal, nullptr,
     [](Options& o, const Argument&) { o.worker = o.quiet = true; }, nullptr},
    {"--manual-page", nullptr, alone, Section::internal, nullptr,
     setAction<Options::Action::manualPage>, nullptr},
    {"--bash-completion", nullptr, alone, Section::internal, nullptr,
     setAction<Options::Action::bashCompletion>, nullptr},

    {"--batch", nullptr, inBatch, Section::batch,
     "render the files given and the audio files (.wav .wave .aif\n"
     ".aiff .aifc .flac) in the folders given, with their subfolders\n"
     "(hidden names skipped), into the folder of -o as NAME.714.wav\n"
     "(the bed's name without dots), keeping the folders' layout",
     [](Options& o, const Argument&) { o.batch.enabled = true; }, nullptr},
    {"--stems", nullptr, inBatch, Section::batch,
     "write NAME.direct.wav, NAME.ambience.wav, NAME.lfe.wav as well",
     [](Options& o, const Argument&) { o.batch.stems = true; }, nullptr},
    {"--manifest", "LIST", inBatch, Section::batch,
     "render the lines of LIST, one file per line:\n"
     "  INPUT OUTPUT [--bed, --preset, --set, --direct, --json...]\n"
     "fields split at blanks, \"quoted\" or 'quoted' when they hold\n"
     "one, # starts a comment; relative paths are taken from the\n"
     "folder of LIST; a line's options come after those given here",
     [](Options& o, const Argument& a)
     {
         o.batch.enabled = true;
         o.batch.manifest = a.path();
     },
     nullptr},
    {"-j, --jobs", "N", inBatch, Section::batch,
     "files rendered at a time (default: one per core it may use),\n"
     "no more than the open-file and process limits leave room for",
     [](Options& o, const Argument& a) { o.batch.jobs = a.integer(1, maxJobs); }, nullptr},
    {"--shard", "K/N", inBatch, Section::batch,
     "render only the K-th of N slices of the batch (every N-th file\n"
     "from the K-th on): one slice per machine or per array task",
     [](Options& o, const Argument& a)
     { std::tie(o.batch.shardIndex, o.batch.shardCount) = shardArgument(a.text); },
     nullptr},
    {"--force", nullptr, inBatch, Section::batch,
     "render every file again (otherwise a file is skipped when its\n"
     "outputs are complete and its record matches: see --record)",
     [](Options& o, const Argument&) { o.batch.force = true; }, nullptr},
    {"--no-mkdir", nullptr, inBatch, Section::batch,
     "refuse an output folder that does not exist (a mistyped path in\n"
     "a manifest) instead of making it",
     [](Options& o, const Argument&) { o.batch.noMkdir = true; }, nullptr},
    {"--summary-csv", "FILE", inBatch, Section::batch, "write the QC of every file as CSV",
     [](Options& o, const Argument& a) { o.batch.summaryCsv = a.path(); }, nullptr},
    {"--summary-json", "FILE", inBatch, Section::batch, "write the QC of every file as JSON",
     [](Options& o, const Argument& a) { o.batch.summaryJson = a.path(); }, nullptr},
    {"--merge-summaries", nullptr, alone, Section::batch,
     "merge the summaries given (all --summary-csv or all\n"
     "--summary-json files of one batch's shards) into -o FILE, in\n"
     "batch order, as the whole batch would have written it",
     setAction<Options::Action::mergeSummaries>, nullptr},
};
constexpr int numOptionRows = static_cast<int>(std::size(optionTable));

struct SectionText
{
    Section section;
    const char* title;
    const char* before; // lines above its options
    const char* after;  // lines below them
};

const SectionText sectionTexts[] = {
    {Section::input, "Input and output",
     "  INPUT                 WAV (RIFF or RF64), AIFF, AIFF-C or FLAC, mono or stereo,\n"
     "                        8 to 384 kHz, recognised by content whatever its name\n",
     ""},
    {Section::settings, "Settings, applied in this order", "", ""},
    {Section::report, "Report", "", ""},
    {Section::batch,
     "Batch: many files, each rendered with the options above by a process of its own", "",
     "Every file is checked before the first render (a line's syntax, options and settings,\n"
     "that its input can be read and its output folders made) and every problem is listed,\n"
     "with its line; output folders are made as needed. A record of how each bed was made\n"
     "is kept beside it (NAME.714.record.json), and a file is skipped when its outputs are\n"
     "complete and its record matches; the summaries say why each was rendered or skipped.\n"
     "A failed file is reported and the batch goes on; the exit status is then 1. Verdicts:\n"
     "ok; check (samples at full scale in a file or changed by the engine's clamp, a\n"
     "unity-sum error or a fold difference above -60 dB when no stem is routed out, or a\n"
     "warning, such as a loudness target the ceiling stops short); skipped; failed. On a\n"
     "terminal one line shows the files done, the hours of audio, the speed and the time\n"
     "left.\n"},
};

juce::StringArray namesOf(const OptionRow& row)
{
    auto names = juce::StringArray::fromTokens(row.names, ", ", "");
    names.removeEmptyStrings();
    return names;
}

juce::String firstName(const OptionRow& row)
{
    return namesOf(row)[0];
}

// The name a worker's request knows an option by: its long name without the dashes.
juce::String requestKey(const OptionRow& row)
{
    const auto names = namesOf(row);
    return names[names.size() - 1].trimCharactersAtStart("-");
}

int findOption(const juce::String& name)
{
    for (int r = 0; r < numOptionRows; ++r)
        if (namesOf(optionTable[r]).contains(name))
            return r;
    return -1;
}

// Reads `args` into `options`, on top of what it holds; what is not an option goes to
// `positional`.
void parseInto(Options& options, juce::StringArray& positional, const juce::StringArray& args,
               const juce::File& base)
{
    for (int i = 0; i < args.size(); ++i)
    {
        juce::String option = args[i];
        juce::String text; // the VALUE of --option=VALUE, or the next argument
        bool attached = false;
        if (option.startsWith("--") && option.containsChar('='))
        {
            text = option.fromFirstOccurrenceOf("=", false, false);
            option = option.upToFirstOccurrenceOf("=", false, false);
            attached = true;
        }
        const int row = findOption(option);
        if (row < 0)
        {
            if (option.startsWithChar('-') && option != "-")
                failUsage("unknown option " + quoteField(option) + " (see --help)");
            positional.add(option);
            continue;
        }
        const auto& entry = optionTable[row];
        if (entry.value == nullptr && attached)
            failUsage(option + " takes no value");
        if (entry.value != nullptr && !attached)
        {
            if (i + 1 >= args.size())
                failUsage(option + " needs a value");
            text = args[++i];
        }
        entry.apply(options, {option, text, base});
        options.given.push_back(row);
    }
}

// The first option given that does not go `where`, by its first name; empty when none.
juce::String givenOutside(const Options& options, Where where)
{
    for (const int row : options.given)
        if ((optionTable[row].where & where) == 0)
            return firstName(optionTable[row]);
    return {};
}

void resolveBed(Options& options)
{
    options.request.bed = findBedFormat(options.bedName);
    if (options.request.bed == nullptr)
        failUsage("--bed takes " + bedFormatNames() + ", not " + quoteField(options.bedName));
}

// The checks of a one-file render once its options are read (its bed among them): one input
// at most, then the request itself.
void finishOneFile(Options& options, const juce::StringArray& positional, const juce::File& base)
{
    if (positional.size() > 1)
        failUsage("more than one input given: " + quoteField(positional[1]));
    if (!positional.isEmpty())
        options.request.input = resolvePath(base, positional[0]);
    checkRequest(options.request);
}

} // namespace

Options parseCommandLine(const juce::StringArray& args, const juce::File& base)
{
    Options options;
    juce::StringArray positional;
    parseInto(options, positional, args, base);
    if (options.action == Options::Action::mergeSummaries)
    {
        for (const auto& text : positional)
            options.batch.inputs.push_back(resolvePath(base, text));
        if (!options.request.writes(Output::bed))
            failUsage("--merge-summaries needs -o FILE for the merged summary");
        for (const auto& input : options.batch.inputs)
            if (input == options.request.output(Output::bed))
                failUsage("-o would overwrite the summary " + input.getFullPathName());
        return options;
    }
    if (options.action != Options::Action::render)
        return options;
    if (options.worker)
    {
        if (options.given.size() > 1 || !positional.isEmpty())
            failUsage("--batch-worker takes its request on standard input, and nothing else");
        return options;
    }
    resolveBed(options);
    if (options.batch.enabled)
    {
        for (const auto& text : positional)
            options.batch.inputs.push_back(resolvePath(base, text));
        if (const auto single = givenOutside(options, inBatch); single.isNotEmpty())
            failUsage(single + " names one file: in a batch, give it on a line of a --manifest "
                               "(see --help)");
        return options;
    }
    if (const auto batchOnly = givenOutside(options, alone); batchOnly.isNotEmpty())
        failUsage(batchOnly + " only goes with --batch or --manifest");
    finishOneFile(options, positional, base);
    return options;
}

RenderRequest manifestLineRequest(const Options& batch, const juce::StringArray& fields,
                                  const juce::File& base)
{
    for (int f = 2; f < fields.size(); ++f)
    {
        const auto name = fields[f].upToFirstOccurrenceOf("=", false, false);
        if (const int row = findOption(name); row >= 0 && (optionTable[row].where & onLine) == 0)
            failUsage(name + " belongs on the command line, not on a line");
    }
    Options line;
    line.request = batch.request;
    line.bedName = batch.bedName;
    juce::StringArray args{fields[0], "-o", fields[1]};
    for (int f = 2; f < fields.size(); ++f)
        args.add(fields[f]);
    juce::StringArray positional;
    parseInto(line, positional, args, base);
    resolveBed(line);
    finishOneFile(line, positional, base);
    return line.request;
}

juce::String requestToJson(const RenderRequest& request)
{
    auto* object = new juce::DynamicObject();
    const juce::var json(object);
    if (request.input != juce::File())
        object->setProperty("input", request.input.getFullPathName());
    for (const auto& row : optionTable)
    {
        if ((row.where & onLine) == 0)
            continue;
        const auto texts = row.handOver(request);
        if (texts.isEmpty())
            continue;
        juce::var value(row.value == nullptr ? juce::var(true) : juce::var(texts[0]));
        if (texts.size() > 1)
        {
            value = juce::var(juce::Array<juce::var>());
            for (const auto& text : texts)
                value.append(text);
        }
        object->setProperty(requestKey(row), value);
    }
    return juce::JSON::toString(json, true);
}

RenderRequest requestFromJson(const juce::String& json)
{
    const auto parsed = juce::JSON::parse(json);
    auto* object = parsed.getDynamicObject();
    if (object == nullptr)
        failUsage("a worker's request must be a JSON object");
    Options options;
    juce::StringArray positional;
    const auto base = juce::File::getCurrentWorkingDirectory();
    for (const auto& [key, value] : object->getProperties())
    {
        if (key.toString() == "input")
        {
            positional.add(value.toString());
            continue;
        }
        int row = -1;
        for (int r = 0; r < numOptionRows && row < 0; ++r)
            if ((optionTable[r].where & onLine) != 0 &&
                requestKey(optionTable[r]) == key.toString())
                row = r;
        if (row < 0)
            failUsage("a worker's request has no member '" + key.toString() + "'");
        const auto& entry = optionTable[row];
        const auto name = firstName(entry);
        if (entry.value == nullptr)
        {
            if (!value.isBool() || !static_cast<bool>(value))
                failUsage("a worker's request gives " + name + " as something other than true");
            entry.apply(options, {name, {}, base});
            continue;
        }
        const auto* list = value.getArray();
        for (const auto& text : list != nullptr ? *list : juce::Array<juce::var>{value})
        {
            if (!text.isString())
                failUsage("a worker's request gives " + name + " as something other than text");
            entry.apply(options, {name, text.toString(), base});
        }
    }
    resolveBed(options);
    finishOneFile(options, positional, base);
    return options.request;
}

namespace
{

const char* const synopsis = R"(usage: skyfold-render INPUT -o BED.wav [options]
       skyfold-render --demo -o BED.wav [options]
       skyfold-render --batch FILE|FOLDER... -o FOLDER [options]
       skyfold-render --manifest LIST [options]
       skyfold-render --merge-summaries SUMMARY... -o FILE
       skyfold-render --list-parameters | --list-presets | --help | --version
)";

const char* const description =
    R"(Upmixes a stereo (or mono) WAV, AIFF or FLAC file into a speaker bed through the
Quillmoor Skyfold processor, at the file's own sample rate, and prints a QC report.
)";

// What follows the options, as titled paragraphs.
std::vector<std::pair<juce::String, juce::String>> trailer()
{
    return {
        {"WAV files", "WAV files are WAVE_FORMAT_EXTENSIBLE with a channel mask, channels in "
                      "WAV order:\n" +
                          wavOrderText() + "Stems: direct and ambience FL FR, LFE as LFE.\n"},
        {"Film order", "Film order (--order film), and the speakers' names of --split files:\n" +
                           filmOrderText() + "Stems: direct and ambience L R, LFE as LFE.\n"},
        {"QC", R"(QC, measured on the samples as the files store them: loudness (LUFS) and true peak
(dBTP) of the source (after --trim) and of the bed's ITU stereo fold (L + 0.707 of C
and of each left surround and height; the rear heights at 0.5 when downmix
compatibility is "Exact"; the LFE at 0.5 when "Downmix Include LFE" is on); the bed's
own loudness (BS.1770-4: every channel but the LFE, the surrounds beside the listener
at 1.41); the loudness range (EBU Tech 3342) and largest momentary and short-term
loudness of all three; the largest difference between the fold and the source, the
fold's L/R correlation, each channel's sample and true peak, clipped samples (at full
scale in a file, and those the engine's output clamp changed, before the output gain,
channel by channel) and speed.
A mono source is measured as one channel; the fold is compared with the stereo the
processor hears, the mono on both sides. The --json report's layout is versioned and
described by qc-report.schema.json.
The output files of a run appear together and only when all are complete; a failed
render leaves existing files alone, and only regular files are ever replaced.
)"},
        {"Exit status",
         R"(Exit status: 0 done, 1 file problem (in a batch: any file failed), 2 usage problem,
3 rendered with a "check" verdict under --strict (in a batch: a file to check and none
failed), 128 + N stopped by signal N (130 for Ctrl-C and SIGTERM); a stopped run
leaves no file behind (a stopped batch keeps the files it finished).
)"}};
}

// Text for a manual page: backslashes and dashes as roff wants them, no line starting with a
// control character.
juce::String roff(const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines(text.replace("\\", "\\e").replace("-", "\\-"));
    for (auto& line : lines)
        if (line.startsWithChar('.') || line.startsWithChar('\''))
            line = "\\&" + line;
    return lines.joinIntoString("\n");
}

// The option's names and value in bold and italics.
juce::String roffOption(const OptionRow& row)
{
    juce::StringArray names;
    for (const auto& name : namesOf(row))
        names.add("\\fB" + roff(name) + "\\fR");
    auto text = names.joinIntoString(", ");
    if (row.value != nullptr)
        text << " \\fI" << roff(row.value) << "\\fR";
    return text;
}

// The words the shell may complete after an option that takes a value; a command when they
// come from the tool itself, at the time of completing.
juce::String completionWords(const OptionRow& row)
{
    const juce::String value = row.value;
    if (value == "FILE" || value == "LIST")
        return "files";
    if (value == "LAYOUT")
        return "words '" + bedFormatNames().replace("|", " ") + "'";
    if (value.containsChar('|'))
        return "words '" + value.replace("|", " ") + "'";
    if (value == "NAME")
        return "lines \"$(\"$1\" --list-presets 2>/dev/null | sed 's/^ *[0-9]*  //')\"";
    if (value == "ID=TEXT")
        return "ids \"$(\"$1\" --list-parameters 2>/dev/null | awk 'NR > 1 { print $2 }')\"";
    return "none";
}

} // namespace

juce::String usageText()
{
    juce::String text = juce::String(synopsis) + "\n" + description;
    constexpr int helpColumn = 24;
    for (const auto& section : sectionTexts)
    {
        text << "\n" << section.title << "\n" << section.before;
        for (const auto& row : optionTable)
        {
            if (row.section != section.section || row.help == nullptr)
                continue;
            auto left = juce::String("  ") + row.names;
            if (row.value != nullptr)
                left << " " << row.value;
            juce::StringArray lines;
            lines.addLines(row.help);
            // A name too long for its column has a line of its own.
            if (left.length() >= helpColumn)
            {
                text << left << "\n";
                left.clear();
            }
            for (const auto& line : lines)
            {
                text << left.paddedRight(' ', helpColumn) << line << "\n";
                left.clear();
            }
        }
        text << section.after;
    }
    for (const auto& [title, paragraph] : trailer())
        text << "\n" << paragraph;
    return text;
}

juce::String manualPage()
{
    juce::String page;
    page << ".TH SKYFOLD\\-RENDER 1 \"\" \"" << roff(toolVersion()) << "\" \"User Commands\"\n"
         << ".SH NAME\nskyfold\\-render \\- upmix a stereo file into a speaker bed through "
            "Quillmoor Skyfold, with a QC report\n"
         << ".SH SYNOPSIS\n.nf\n"
         << roff(juce::String(synopsis)
                     .fromFirstOccurrenceOf("usage: ", false, false)
                     .replace("\n       ", "\n"))
         << "\n.fi\n.SH DESCRIPTION\n"
         << roff(description) << "\n";
    for (const auto& section : sectionTexts)
    {
        page << ".SH "
             << roff(juce::String(section.title)
                         .upToFirstOccurrenceOf(":", false, false)
                         .toUpperCase())
             << "\n";
        if (juce::String(section.before).isNotEmpty())
            page << ".nf\n" << roff(section.before) << "\n.fi\n";
        for (const auto& row : optionTable)
            if (row.section == section.section && row.help != nullptr)
                page << ".TP\n" << roffOption(row) << "\n.nf\n" << roff(row.help) << "\n.fi\n";
        if (juce::String(section.after).isNotEmpty())
            page << ".PP\n" << roff(section.after) << "\n";
    }
    for (const auto& [title, paragraph] : trailer())
        page << ".SH " << roff(title.toUpperCase()) << "\n.nf\n" << roff(paragraph) << "\n.fi\n";
    return page;
}

juce::String bashCompletion()
{
    juce::StringArray options;
    juce::String cases;
    for (const auto& row : optionTable)
    {
        if (row.section == Section::internal)
            continue;
        const auto names = namesOf(row);
        options.addArray(names);
        if (row.value != nullptr)
            cases << "        " << names.joinIntoString("|") << ") _skyfold_render_complete "
                  << completionWords(row) << "; return ;;\n";
    }
    return R"(# bash completion for skyfold-render, generated from its options table.

# _skyfold_render_complete files|none|words LIST|lines TEXT|ids TEXT
_skyfold_render_complete()
{
    local IFS=$'\n'
    case "$1" in
        files) COMPREPLY=($(compgen -f -- "$cur")) ;;
        words) COMPREPLY=($(IFS=' '; compgen -W "$2" -- "$cur")) ;;
        lines) COMPREPLY=($(compgen -W "$2" -- "$cur")) ;;
        ids) COMPREPLY=($(compgen -S = -W "$2" -- "$cur")); compopt -o nospace 2>/dev/null ;;
        none) COMPREPLY=() ;;
    esac
}

_skyfold_render()
{
    local cur="${COMP_WORDS[COMP_CWORD]}" prev="${COMP_WORDS[COMP_CWORD-1]}"
    set -- "${COMP_WORDS[0]}"
    case "$prev" in
)" + cases +
           R"(    esac
    if [[ "$cur" == -* ]]; then
        _skyfold_render_complete words ')" +
           options.joinIntoString(" ") + R"('
    else
        _skyfold_render_complete files
    fi
}
complete -o filenames -F _skyfold_render skyfold-render
)";
}

} // namespace skyfold::render
