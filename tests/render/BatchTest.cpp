#include "RenderFixture.h"
#include "RiffReader.h"

#include "batch/Manifest.h"
#include "output/BedFormats.h"

#include <functional>
#include <set>
#include <unistd.h>

namespace
{

using skyfold::test::RunResult;

// A tenth of a second is enough for a file of a batch: the batch is what is tested.
constexpr int shortLength = 4800;

class Batch : public skyfold::test::RenderFixture
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        source = programme(2, shortLength);
    }

    juce::File make(const juce::String& relative) const
    {
        const auto target = file(relative);
        target.getParentDirectory().createDirectory();
        target.deleteFile(); // the writer's stream would add to it
        writeWav(target, source, 24);
        return target;
    }

    juce::String path(const juce::String& relative) const
    {
        return file(relative).getFullPathName();
    }

    // Every file below `folder` (hidden ones too), relative to it, sorted; links to folders
    // are not followed.
    juce::StringArray filesBelow(const juce::String& folder) const
    {
        juce::StringArray names;
        for (const auto& entry : juce::RangedDirectoryIterator(
                 file(folder), true, "*", juce::File::findFiles, juce::File::FollowSymlinks::no))
            names.add(entry.getFile().getRelativePathFrom(file(folder)));
        names.sort(false);
        return names;
    }

    // Runs a command that is not the renderer itself; stdout and stderr together.
    static RunResult runCommand(const juce::StringArray& command)
    {
        juce::ChildProcess process;
        RunResult result;
        if (!process.start(command))
            return result;
        result.output = process.readAllProcessOutput();
        process.waitForProcessToFinish(60000);
        result.exitCode = static_cast<int>(process.getExitCode());
        return result;
    }

    juce::AudioBuffer<float> source;
};

// The inputs each file of a batch summary names, in order.
juce::StringArray summaryInputs(const juce::var& summary)
{
    juce::StringArray inputs;
    if (const auto* files = summary["files"].getArray())
        for (const auto& entry : *files)
            inputs.add(entry["input"].toString());
    return inputs;
}

TEST_F(Batch, AFolderRendersEveryAudioFileAsItsOwnRenderWould)
{
    make("in/a.wav");
    file("in/sub").createDirectory();
    writeFlac(file("in/sub/b.flac"), source, 16);
    make("in/.hidden.wav");
    make("in/.cache/c.wav");
    file("in/notes.txt").replaceWithText("not audio");

    const juce::StringArray settings{"--set", "separation=70", "--bits", "16"};
    juce::StringArray args{"--batch",
                           path("in"),
                           "-o",
                           path("out"),
                           "--stems",
                           "--summary-csv",
                           path("qc.csv"),
                           "--summary-json",
                           path("qc.json"),
                           "-q"};
    args.addArray(settings);
    const auto result = run(args);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(filesBelow("out"),
              juce::StringArray({"a.714.record.json", "a.714.wav", "a.ambience.wav", "a.direct.wav",
                                 "a.lfe.wav", "sub/b.714.record.json", "sub/b.714.wav",
                                 "sub/b.ambience.wav", "sub/b.direct.wav", "sub/b.lfe.wav"}));

    // Byte for byte what a render of that one file with the same options gives.
    juce::StringArray single{path("in/a.wav"), "-o",         path("single.wav"), "--direct",
                             path("d.wav"),    "--ambience", path("amb.wav"),    "--lfe",
                             path("l.wav"),    "-q"};
    single.addArray(settings);
    ASSERT_EQ(run(single).exitCode, 0);
    EXPECT_TRUE(file("out/a.714.wav").hasIdenticalContentTo(file("single.wav")));
    EXPECT_TRUE(file("out/a.direct.wav").hasIdenticalContentTo(file("d.wav")));

    const auto summary = juce::JSON::parse(file("qc.json"));
    EXPECT_EQ(summaryInputs(summary), juce::StringArray(path("in/a.wav"), path("in/sub/b.flac")));
    EXPECT_EQ((int)summary["ok"], 2);
    const auto& first = summary["files"][0];
    EXPECT_EQ(first["verdict"].toString(), "ok");
    EXPECT_EQ(first["outputs"]["direct"].toString(), path("out/a.direct.wav"));
    EXPECT_EQ(first["outputs"]["record"].toString(), path("out/a.714.record.json"));
    EXPECT_EQ(first["reason"].toString(), "not rendered before");
    EXPECT_NEAR((double)first["qc"]["seconds"], 0.1, 1.0e-9);
    EXPECT_LT((double)first["qc"]["foldMaxDifferenceDb"], -60.0);

    juce::StringArray rows;
    rows.addLines(file("qc.csv").loadFileAsString().trimEnd());
    ASSERT_EQ(rows.size(), 3);
    // One column for each kind of output.
    EXPECT_TRUE(rows[0].startsWith("index,input,layout,bed,direct,ambience,lfe,json,state,record,"
                                   "verdict,reason,notes,seconds,sourceLoudnessLufs"))
        << rows[0];
    EXPECT_TRUE(rows[1].startsWith("0," + path("in/a.wav") + ",7.1.4," + path("out/a.714.wav") +
                                   "," + path("out/a.direct.wav") + ","))
        << rows[1];
    EXPECT_TRUE(rows[2].contains(path("out/sub/b.lfe.wav") + ",,," +
                                 path("out/sub/b.714.record.json") +
                                 ",ok,not rendered before,,0.1,"))
        << rows[2];
}

TEST_F(Batch, AFailedFileFailsTheBatchWhileTheOthersRenderAndReRunsSkipWhatIsComplete)
{
    make("in/1.wav");
    file("in/2.wav").replaceWithText("not audio at all");
    make("in/3.wav");
    const juce::StringArray args{"--batch", path("in"),       "-o",           path("out"), "-j",
                                 "2",       "--summary-json", path("qc.json")};

    const auto first = run(args);
    EXPECT_EQ(first.exitCode, 1);
    EXPECT_TRUE(first.output.contains("skyfold-render: " + path("in/2.wav") + " is not a WAV"))
        << first.output;
    EXPECT_EQ(filesBelow("out"), juce::StringArray({"1.714.record.json", "1.714.wav",
                                                    "3.714.record.json", "3.714.wav"}));
    auto summary = juce::JSON::parse(file("qc.json"));
    EXPECT_EQ((int)summary["ok"], 2);
    EXPECT_EQ((int)summary["failed"], 1);
    EXPECT_EQ(summary["files"][1]["verdict"].toString(), "failed");
    EXPECT_TRUE(summary["files"][1]["message"].toString().contains("not a WAV")) << first.output;

    // A complete output is left alone; one cut short is rendered again.
    const juce::Time longAgo(2001, 0, 1, 0, 0);
    ASSERT_TRUE(file("out/1.714.wav").setLastModificationTime(longAgo));
    juce::MemoryBlock complete;
    ASSERT_TRUE(file("out/3.714.wav").loadFileAsData(complete));
    ASSERT_TRUE(file("out/3.714.wav").replaceWithData(complete.getData(), complete.getSize() / 2));
    EXPECT_EQ(run(args).exitCode, 1);
    EXPECT_EQ(file("out/1.714.wav").getLastModificationTime(), longAgo);
    EXPECT_EQ(file("out/3.714.wav").getSize(), (juce::int64)complete.getSize());
    summary = juce::JSON::parse(file("qc.json"));
    EXPECT_EQ(summary["files"][0]["verdict"].toString(), "skipped");
    EXPECT_EQ(summary["files"][2]["verdict"].toString(), "ok");

    auto forced = args;
    forced.add("--force");
    EXPECT_EQ(run(forced).exitCode, 1);
    EXPECT_NE(file("out/1.714.wav").getLastModificationTime(), longAgo);
    EXPECT_EQ(filesBelow("out"), juce::StringArray({"1.714.record.json", "1.714.wav",
                                                    "3.714.record.json", "3.714.wav"}));
}

TEST_F(Batch, AManifestGivesEachLineItsOutputAndSettings)
{
    make("in/my song.wav");
    make("in/other.wav");
    file("list/out").createDirectory();
    file("list/m.txt")
        .replaceWithText("# the catalogue\n"
                         "\n"
                         "\"../in/my song.wav\" out/song.wav\n"
                         "../in/other.wav 'out/other 51.wav' --bed 5.1 --set separation=90 "
                         "--json out/other.json  # the odd one\n");
    const auto result = run({"--manifest", path("list/m.txt"), "--bits", "16", "-q"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(filesBelow("list/out"),
              juce::StringArray({"other 51.record.json", "other 51.wav", "other.json",
                                 "song.record.json", "song.wav"}));
    EXPECT_EQ(readHeader(file("list/out/song.wav")).bits, 16);

    ASSERT_EQ(run({path("in/other.wav"), "-o", path("single.wav"), "--bits", "16", "--bed", "5.1",
                   "--set", "separation=90", "-q"})
                  .exitCode,
              0);
    EXPECT_TRUE(file("list/out/other 51.wav").hasIdenticalContentTo(file("single.wav")));
}

// Each line may choose its own format, order and split; a re-run finds every kind complete.
TEST_F(Batch, AManifestLineChoosesHowItsFilesAreWritten)
{
    make("in.wav");
    file("m.txt").replaceWithText("in.wav a.wav --format adm --bed 5.1.4 --bits 24\n"
                                  "in.wav b.flac --bed 5.1 --bits 16 --direct b.direct.flac\n"
                                  "in.wav c.wav --split --bed 5.1\n"
                                  "in.wav d.wav --order film --bed 5.1 --json d.json\n"
                                  "in.wav e.wav --bed 5.1\n");
    ASSERT_EQ(run({"--manifest", path("m.txt"), "-q"}).exitCode, 0);
    EXPECT_EQ(filesBelow("."),
              juce::StringArray({"a.record.json", "a.wav", "b.direct.flac", "b.flac",
                                 "b.record.json", "c.C.wav", "c.L.wav", "c.LFE.wav", "c.Ls.wav",
                                 "c.R.wav", "c.Rs.wav", "c.record.json", "d.json", "d.record.json",
                                 "d.wav", "e.record.json", "e.wav", "in.wav", "m.txt"}));
    EXPECT_EQ(skyfold::test::readRiff(file("a.wav")).chunk("chna").getSize(), 4u + 10u * 40u);

    // Film order and the split files carry the WAV-order bed's channels, speaker by speaker.
    const auto& bed = *skyfold::render::findBedFormat("5.1");
    const auto wavOrder = read(file("e.wav")), film = read(file("d.wav"));
    const auto fileOrder = bed.fileOrder();
    // The QC's peaks follow the film-order file.
    const auto qc = juce::JSON::parse(file("d.json"));
    EXPECT_EQ(qc["output"]["order"].toString(), "film");
    for (int ch = 0; ch < bed.numChannels(); ++ch)
    {
        const auto& peak = qc["peaks"][ch];
        const float magnitude = film.getMagnitude(ch, 0, film.getNumSamples());
        EXPECT_EQ(peak["channel"].toString(), bed.channels[(size_t)ch].label);
        EXPECT_EQ((bool)peak["silent"], magnitude == 0.0f);
        if (magnitude > 0.0f)
        {
            EXPECT_NEAR((double)peak["peakDbfs"], 20.0 * std::log10(magnitude), 1.0e-4);
        }
    }
    for (int j = 0; j < bed.numChannels(); ++j)
    {
        const int channel = fileOrder[(size_t)j];
        const auto* label = bed.channels[(size_t)channel].label;
        SCOPED_TRACE(label);
        const auto split = read(file(juce::String("c.") + label + ".wav"));
        for (int i = 0; i < wavOrder.getNumSamples(); i += 97)
        {
            ASSERT_EQ(film.getSample(channel, i), wavOrder.getSample(j, i));
            ASSERT_EQ(split.getSample(0, i), wavOrder.getSample(j, i));
        }
    }

    const auto again = run({"--manifest", path("m.txt"), "--summary-csv", path("qc.csv"), "-q"});
    ASSERT_EQ(again.exitCode, 0) << again.output;
    juce::StringArray rows;
    rows.addLines(file("qc.csv").loadFileAsString().trim());
    rows.remove(0); // the header
    ASSERT_EQ(rows.size(), 5);
    for (const auto& row : rows)
        EXPECT_TRUE(row.contains(",skipped,")) << row;
}

// An editor that leaves no newline at the end still means its last line.
TEST_F(Batch, AManifestsLastLineWithoutANewlineIsRendered)
{
    make("a.wav");
    file("m.txt").replaceWithText("a.wav first.wav\na.wav last.wav");
    const auto result = run({"--manifest", path("m.txt"), "-q"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(file("first.wav").existsAsFile());
    EXPECT_TRUE(file("last.wav").existsAsFile());
}

// A re-run skips a file only when every output it would write is there: a stem deleted since
// is rendered again.
TEST_F(Batch, AReRunRendersAgainAFileWhoseStemWasDeleted)
{
    make("in/a.wav");
    const juce::StringArray args{"--batch", path("in"), "-o", path("out"), "--stems", "-q"};
    ASSERT_EQ(run(args).exitCode, 0);
    ASSERT_TRUE(file("out/a.ambience.wav").deleteFile());
    const auto summary = file("qc.json");
    auto again = args;
    again.addArray({"--summary-json", summary.getFullPathName()});
    ASSERT_EQ(run(again).exitCode, 0);
    EXPECT_TRUE(file("out/a.ambience.wav").existsAsFile());
    EXPECT_EQ(juce::JSON::parse(summary)["files"][0]["verdict"].toString(), "ok");
}

// The summary's entry of the batch's first file.
juce::var firstEntry(const juce::File& summary)
{
    return juce::JSON::parse(summary)["files"][0];
}

struct ReRunCase
{
    const char* what;
    std::function<void()> change; // done to the first run's inputs or outputs
    juce::StringArray args;       // added to the first run's
    const char* verdict;
    const char* reason; // part of it
};

TEST_F(Batch, AReRunRendersExactlyTheFilesWhoseOutputsOrRecordNoLongerMatch)
{
    make("in/a.wav");
    const juce::StringArray args{"--batch",        path("in"),     "-o",
                                 path("out"),      "--stems",      "-q",
                                 "--summary-json", path("qc.json")};
    auto rewrite = [this](const juce::String& name, std::function<juce::String(juce::String)> edit)
    { file(name).replaceWithText(edit(file(name).loadFileAsString())); };
    const ReRunCase cases[] = {
        {"unchanged", [] {}, {}, "skipped", "up to date"},
        {"another preset", [] {}, {"--preset", "Wide Cinematic"}, "ok", "the settings changed"},
        {"another --set", [] {}, {"--set", "separation=70"}, "ok", "separation=70"},
        {"a new master",
         [this]
         {
             auto quieter = source;
             quieter.applyGain(0.5f);
             file("in/a.wav").deleteFile();
             writeWav(file("in/a.wav"), quieter, 24);
         },
         {},
         "ok",
         "the input's audio changed"},
        {"made by another version",
         [&]
         {
             rewrite("out/a.714.record.json", [](juce::String text)
                     { return text.replace("\"skyfold-render ", "\"skyfold-render 0.9.0-"); });
         },
         {},
         "ok",
         "made by skyfold-render 0.9.0-"},
        {"the bed deleted",
         [this] { file("out/a.714.wav").deleteFile(); },
         {},
         "ok",
         "bed output missing"},
        {"a stem cut short",
         [this]
         {
             juce::MemoryBlock bytes;
             file("out/a.lfe.wav").loadFileAsData(bytes);
             file("out/a.lfe.wav").replaceWithData(bytes.getData(), bytes.getSize() - 100);
         },
         {},
         "ok",
         "lfe output incomplete"},
        {"the record deleted",
         [this] { file("out/a.714.record.json").deleteFile(); },
         {},
         "ok",
         "record output missing"},
        {"a record that is not one",
         [this]
         { file("out/a.714.record.json").replaceWithText(R"({"recordVersion": 1, "qc": {}})"); },
         {},
         "ok",
         "its record is unreadable"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        file("out").deleteRecursively();
        make("in/a.wav");
        ASSERT_EQ(run(args).exitCode, 0);
        const auto first = firstEntry(file("qc.json"));
        ASSERT_EQ(first["reason"].toString(), "not rendered before");

        c.change();
        auto again = args;
        again.addArray(c.args);
        ASSERT_EQ(run(again).exitCode, 0);
        const auto entry = firstEntry(file("qc.json"));
        EXPECT_EQ(entry["verdict"].toString(), c.verdict);
        EXPECT_TRUE(entry["reason"].toString().contains(c.reason)) << entry["reason"].toString();
        // A skipped file keeps the QC of the render that made its outputs, timings and all.
        if (juce::String(c.verdict) == "skipped")
            EXPECT_EQ(juce::JSON::toString(entry["qc"]), juce::JSON::toString(first["qc"]));
        else
            EXPECT_NE((double)entry["qc"]["renderSeconds"], (double)first["qc"]["renderSeconds"]);
        // Whatever the first run left, the second leaves a set that a third run skips.
        ASSERT_EQ(run(args).exitCode, 0);
        EXPECT_EQ(firstEntry(file("qc.json"))["verdict"].toString(),
                  c.args.isEmpty() ? "skipped" : "ok");
    }

    auto forced = args;
    forced.add("--force");
    ASSERT_EQ(run(forced).exitCode, 0);
    EXPECT_EQ(firstEntry(file("qc.json"))["reason"].toString(), "--force");
}

// The QC of every file, whatever shard rendered it and however often it was submitted.
juce::String withoutTimings(const juce::File& summary)
{
    auto json = juce::JSON::parse(summary);
    if (auto* files = json["files"].getArray())
        for (auto& entry : *files)
            if (auto* qc = entry["qc"].getDynamicObject())
                for (const char* timing : {"renderSeconds", "speed"})
                    qc->removeProperty(timing);
    return juce::JSON::toString(json);
}

TEST_F(Batch, ShardsKeepTheirQcWhenSubmittedAgainAndMergeIntoTheWholeBatch)
{
    make("a.wav");
    juce::String manifest;
    for (int line = 1; line <= 5; ++line)
        manifest << "a.wav out/" << line << ".wav --set separation=" << 10 * line << "\n";
    file("m.txt").replaceWithText(manifest);
    auto batch = [&](const juce::String& shard, const juce::String& summaries)
    {
        return run({"--manifest", path("m.txt"), "--shard", shard, "-q", "--summary-csv",
                    path(summaries + ".csv"), "--summary-json", path(summaries + ".json")});
    };

    for (const int shard : {1, 2, 3})
        ASSERT_EQ(batch(juce::String(shard) + "/3", "shard" + juce::String(shard)).exitCode, 0);
    // Shard 2 submitted again after its job failed elsewhere: its files are skipped, their QC
    // kept from the records.
    ASSERT_EQ(batch("2/3", "again").exitCode, 0);
    const auto first = juce::JSON::parse(file("shard2.json"));
    const auto again = juce::JSON::parse(file("again.json"));
    ASSERT_EQ(again["files"].size(), 2);
    EXPECT_EQ((int)again["skipped"], 2);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(again["files"][i]["verdict"].toString(), "skipped");
        EXPECT_EQ(juce::JSON::toString(again["files"][i]["qc"]),
                  juce::JSON::toString(first["files"][i]["qc"]));
    }

    for (const char* kind : {"csv", "json"})
    {
        SCOPED_TRACE(kind);
        const juce::String ext = juce::String(".") + kind;
        ASSERT_EQ(run({"--merge-summaries", path("shard3" + ext), path("shard1" + ext),
                       path("shard2" + ext), "-o", path("merged" + ext)})
                      .exitCode,
                  0);
        // A file in two of them is refused, and nothing is written.
        const auto twice = run({"--merge-summaries", path("shard2" + ext), path("again" + ext),
                                "-o", path("refused" + ext)});
        EXPECT_EQ(twice.exitCode, 2);
        EXPECT_TRUE(twice.output.contains("as well")) << twice.output;
        EXPECT_FALSE(file("refused" + ext).exists());
    }

    // A CSV read back as it was written: the skipped rows' reasons hold commas, so they are quoted.
    ASSERT_TRUE(file("again.csv").loadFileAsString().contains("\"up to date: the same input, "));
    ASSERT_EQ(run({"--merge-summaries", path("again.csv"), "-o", path("alone.csv")}).exitCode, 0);
    EXPECT_EQ(file("alone.csv").loadFileAsString(), file("again.csv").loadFileAsString());

    // The whole batch at once, into the same outputs: the same summary as the merged shards.
    file("out").deleteRecursively();
    ASSERT_EQ(batch("1/1", "whole").exitCode, 0);
    EXPECT_EQ(file("merged.csv").loadFileAsString(), file("whole.csv").loadFileAsString());
    EXPECT_EQ(withoutTimings(file("merged.json")), withoutTimings(file("whole.json")));
    EXPECT_EQ(juce::JSON::parse(file("merged.json"))["files"].size(), 5);
}

TEST_F(Batch, AManifestIsCheckedWholeAndEveryProblemListedBeforeAnythingIsRendered)
{
    make("a.wav");
    file("in").createDirectory();
    file("blocker").replaceWithText("a file where a folder would go");
    file("m.txt").replaceWithText("a.wav out/fine.wav\n"
                                  "a.wav \"out/x.wav\n"
                                  "a.wav\n"
                                  "a.wav out/y.wav --frobnicate\n"
                                  "a.wav out/z.wav --set loudness=3\n"
                                  "a.wav out/p.wav --preset \"No Such Preset\"\n"
                                  "missing.wav out/m.wav\n"
                                  "in out/folder.wav\n"
                                  "a.wav blocker/sub/b.wav\n"
                                  "a.wav out/fine.wav\n");
    const auto before = filesBelow("");
    const auto result = run({"--manifest", path("m.txt")});
    EXPECT_EQ(result.exitCode, 2);
    for (const char* problem :
         {"9 problems found before rendering; nothing was rendered",
          "m.txt:2: a double quote is not closed", "m.txt:3: a line needs an input and an output",
          "m.txt:4: unknown option '--frobnicate'", "m.txt:5: unknown parameter 'loudness'",
          "m.txt:6: unknown preset 'No Such Preset'", "m.txt:7: " /* the input */, "missing.wav",
          "m.txt:8: ", "in is a directory", "m.txt:9: cannot write", "blocker is not a folder",
          "m.txt:10: ", "is written by m.txt:1 as well"})
        EXPECT_TRUE(result.output.contains(problem)) << problem << " missing from\n"
                                                     << result.output;
    EXPECT_FALSE(result.output.contains("m.txt:1:")) << result.output;
    EXPECT_EQ(filesBelow(""), before);

    // Once the lines are right, the folders they name are made as a batch makes its own.
    file("m.txt").replaceWithText("a.wav out/deep/fine.wav\n");
    ASSERT_EQ(run({"--manifest", path("m.txt"), "-q"}).exitCode, 0);
    EXPECT_TRUE(file("out/deep/fine.wav").existsAsFile());
}

struct RefusedCase
{
    const char* what;
    const char* manifest; // written to m.txt when not null
    juce::StringArray args;
    const char* message;
};

TEST_F(Batch, BadBatchesAreRefusedBeforeAnythingIsRendered)
{
    make("a.wav");
    make("in/b.wav");
    const RefusedCase cases[] = {
        {"unclosed quote", "a.wav \"b.wav\n", {}, "m.txt:1: a double quote is not closed"},
        {"one field", "a.wav\n", {}, "m.txt:1: a line needs an input and an output"},
        {"batch option on a line", "a.wav x.wav -j 4\n", {}, "m.txt:1: -j belongs on the command"},
        {"unknown parameter on a later line",
         "a.wav x.wav\na.wav y.wav --set loudness=3\n",
         {},
         "m.txt:2: unknown parameter 'loudness'"},
        {"two lines with one output", "a.wav x.wav\nin/b.wav x.wav\n", {}, "m.txt:1 as well"},
        {"a line over another's input", "a.wav x.wav\nin/b.wav a.wav\n", {}, "would overwrite"},
        {"no inputs", nullptr, {"--batch", "-o", "DIR/out"}, "no files or folders given"},
        {"no output folder", nullptr, {"--batch", "DIR/in"}, "no output folder given"},
        {"output inside the input", nullptr, {"--batch", "DIR/in", "-o", "DIR/in/up"}, "inside"},
        {"one-file option",
         nullptr,
         {"--batch", "DIR/in", "-o", "DIR/out", "--json", "DIR/q.json"},
         "--json names one file"},
        {"output folder with a manifest", "a.wav x.wav\n", {"-o", "DIR/out"}, "-o does not go"},
        {"shard out of range", "a.wav x.wav\n", {"--shard", "3/2"}, "--shard takes K/N"},
        {"shard not a fraction", "a.wav x.wav\n", {"--shard", "1"}, "--shard takes K/N"},
        {"summary over an input",
         "a.wav x.wav\n",
         {"--summary-csv", "DIR/a.wav"},
         "--summary-csv: would overwrite"},
        {"batch option without a batch",
         nullptr,
         {"DIR/a.wav", "-o", "DIR/x.wav", "-j", "2"},
         "-j only goes with --batch"},
        {"a folder not to be made", "a.wav new/x.wav\n", {"--no-mkdir"}, "no such folder"},
        {"summary in no folder",
         "a.wav x.wav\n",
         {"--summary-json", "DIR/none/qc.json"},
         "no such directory"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        juce::StringArray args;
        if (c.manifest != nullptr)
        {
            file("m.txt").replaceWithText(c.manifest);
            args.addArray({"--manifest", path("m.txt")});
        }
        for (const auto& arg : c.args)
            args.add(arg.replace("DIR", dir.getFullPathName()));
        const auto before = filesBelow("");
        const auto result = run(args);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.output.contains(c.message)) << result.output;
        EXPECT_EQ(filesBelow(""), before);
    }
}

struct UnreadableManifestCase
{
    const char* what;
    std::string bytes;
    const char* message;
};

TEST_F(Batch, AManifestLineThatIsNotTextIsRefusedNamingItAndNoLineIsDropped)
{
    make("a.wav");
    const std::string longField(1 << 19, 'a');
    const UnreadableManifestCase cases[] = {
        {"a NUL in an output",
         std::string("a.wav x.wav\na.wav y\0.wav\na.wav z.wav\na.wav w.wav\n", 48),
         "m.txt:2: holds the control byte 00 at byte 8"},
        {"an escape sequence", "a.wav x.wav --set separation=5\x1b[2J\n",
         "m.txt:1: holds the "
         "control byte 1b"},
        {"a form feed on a later line", "a.wav x.wav\n\na.wav\fy.wav\n",
         "m.txt:3: holds the "
         "control byte 0c"},
        {"a delete", "a.wav x\x7f.wav\n", "m.txt:1: holds the control byte 7f"},
        {"bytes that are not UTF-8", "a.wav x\xff\xfe.wav\n", "m.txt:1: is not UTF-8 text"},
        {"a field of half a megabyte", "a.wav " + longField + ".wav\n",
         "m.txt:1: a field is longer than any path or option (more than 4096 bytes): 'aaaa"},
        {"a value of half a megabyte",
         "a.wav x.wav --set separation=" + std::string(1 << 19, '9') + "\n",
         "m.txt:1: a field is longer than any path"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(file("m.txt").replaceWithData(c.bytes.data(), c.bytes.size()));
        const auto before = filesBelow("");
        const auto result = run({"--manifest", path("m.txt"), "--summary-csv", path("qc.csv")});
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.output.contains(c.message)) << result.output;
        // The one problem, under the line that says nothing was rendered.
        EXPECT_EQ(result.output.trimEnd().indexOfChar('\n'),
                  result.output.trimEnd().lastIndexOfChar('\n'))
            << result.output;
        EXPECT_LT(result.output.length(), 400) << "a field was echoed in full";
        EXPECT_EQ(filesBelow(""), before);
    }

    // Text it can read loses nothing: a byte-order mark, CRLF line ends, tabs, a last line
    // without its end.
    const std::string text = "\xef\xbb\xbf"
                             "a.wav\tx.wav\r\n# a note\r\na.wav y.wav\r\n\r\n"
                             "a.wav 'z \xc3\xa9.wav'\r\na.wav w.wav";
    ASSERT_TRUE(file("m.txt").replaceWithData(text.data(), text.size()));
    const auto result = run({"--manifest", path("m.txt"), "--summary-json", path("qc.json"), "-q"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(summaryInputs(juce::JSON::parse(file("qc.json"))).size(), 4);
    for (const char* name : {"x.wav", "y.wav", "z \xc3\xa9.wav", "w.wav"})
        EXPECT_TRUE(file(juce::String::fromUTF8(name)).existsAsFile()) << name;
}

struct IdentityCase
{
    const char* what;
    const char* manifest; // written to m.txt when not null
    juce::StringArray args;
    int exitCode;
    juce::StringArray keys;    // each in the message
    juce::StringArray written; // the files the run adds, below the scratch folder
    int summaryRows;           // -1: no summary written
};

TEST_F(Batch, FilesAreComparedByTheFileTheyNameAcrossTheWholeBatch)
{
    make("a.wav");
    make("b.wav");
    make("in/c.wav");
    file("out").createDirectory();
    for (const auto& [name, target] :
         {std::pair{"outlink", "out"}, std::pair{"here", "."}, std::pair{"inlink", "in"}})
        ASSERT_EQ(symlink(target, path(name).toRawUTF8()), 0);
    // A state a line may read and save again.
    ASSERT_EQ(
        run({path("a.wav"), "-o", path("x.wav"), "-q", "--save-state", path("own.state")}).exitCode,
        0);
    file("x.wav").deleteFile();

    const IdentityCase cases[] = {
        {"one output through a linked folder",
         "a.wav out/x.wav\nb.wav outlink/x.wav\n",
         {},
         2,
         {"m.txt:2: ", "outlink/x.wav is written by m.txt:1 as well"},
         {},
         -1},
        {"another line's input through a link to its folder",
         "a.wav x.wav\nb.wav here/a.wav\n",
         {"--force"},
         2,
         {"m.txt:2: would overwrite ", "here/a.wav, the input of m.txt:1"},
         {},
         -1},
        {"the manifest as an output",
         "a.wav m.txt\n",
         {},
         2,
         {"m.txt:1: would overwrite", "the manifest"},
         {},
         -1},
        {"the manifest as the JSON, through a link",
         "a.wav x.wav --json here/m.txt\n",
         {},
         2,
         {"m.txt:1: would overwrite", "here/m.txt, the manifest"},
         {},
         -1},
        {"the manifest as a summary",
         "a.wav x.wav\n",
         {"--summary-json", "DIR/here/m.txt"},
         2,
         {"--summary-json: would overwrite", "the manifest"},
         {},
         -1},
        {"a state another line reads",
         "a.wav x.wav --save-state s.state\nb.wav y.wav --state s.state\n",
         {},
         2,
         {"m.txt:1: would overwrite", "s.state, the state m.txt:2 reads"},
         {},
         -1},
        {"a line saving the state it read",
         "a.wav x.wav --state own.state --save-state own.state\n",
         {},
         0,
         {},
         {"x.record.json", "x.wav"},
         1},
        {"the output folder a link to the input folder",
         nullptr,
         {"--batch", "DIR/in", "-o", "DIR/inlink"},
         2,
         {"the output folder", "is inside the input folder"},
         {},
         -1},
        {"the output folder inside the input folder's link",
         nullptr,
         {"--batch", "DIR/inlink", "-o", "DIR/in/out"},
         2,
         {"is inside the input folder"},
         {},
         -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        juce::StringArray args{"--summary-csv", path("qc.csv")};
        if (c.manifest != nullptr)
        {
            file("m.txt").replaceWithText(c.manifest);
            args.addArray({"--manifest", path("m.txt")});
        }
        for (const auto& arg : c.args)
            args.add(arg.replace("DIR", dir.getFullPathName()));
        auto expected = filesBelow("");
        const auto result = run(args);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
        for (const auto& key : c.keys)
            EXPECT_TRUE(result.output.contains(key)) << key << " missing from " << result.output;
        expected.addArray(c.written);
        if (c.summaryRows >= 0)
            expected.add("qc.csv");
        expected.sort(false);
        EXPECT_EQ(filesBelow(""), expected);
        if (c.summaryRows >= 0)
        {
            juce::StringArray rows;
            rows.addLines(file("qc.csv").loadFileAsString().trimEnd());
            EXPECT_EQ(rows.size(), 1 + c.summaryRows);
        }
        for (const auto& name : c.written)
            file(name).deleteFile();
        file("qc.csv").deleteFile();
    }
}

TEST_F(Batch, JobsAreCappedToTheDescriptorsThereAreWithANote)
{
    for (int i = 0; i < 20; ++i)
        make("in/" + juce::String(i) + ".wav");
    const auto result = runCommand({"bash", "-c",
                                    "ulimit -n 48 && exec " + juce::String(SKYFOLD_RENDER) +
                                        " --batch '" + path("in") + "' -o '" + path("out") +
                                        "' -j 40 --summary-json '" + path("qc.json") + "' 2>&1"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(result.output.contains("note: -j 40 is more than the 48 files this process may "
                                       "open (ulimit -n) leave room for: "))
        << result.output;
    EXPECT_FALSE(result.output.contains("Too many open files")) << result.output;
    EXPECT_EQ(filesBelow("out").size(), 40) << "a bed and its record for each file";
    EXPECT_EQ((int)juce::JSON::parse(file("qc.json"))["ok"], 20);
}

TEST_F(Batch, TemporaryFilesOfKilledWorkersAndOfEarlierRunsAreRemovedAndOnlyThose)
{
    // Left by a run that was killed beside both outputs, and files not of this batch's naming.
    file("out").createDirectory();
    for (const char* name :
         {".1.714.wav.k1ll3d", ".2.714.wav.abc123", ".notes.txt.abc123", ".1.714.wav.keep"})
        file(juce::String("out/") + name).replaceWithText("left");
    const auto longer = programme(2, 48000 * 30);
    file("in").createDirectory();
    writeWav(file("in/1.wav"), longer, 16);
    make("in/2.wav"); // rendered after the first is killed

    // The worker is killed as soon as its temporary file is there.
    const auto script = juce::String(SKYFOLD_RENDER) + " --batch '" + path("in") + "' -o '" +
                        path("out") + "' -j 1 --summary-json '" + path("qc.json") +
                        "' -q 2>&1 & batch=$!; for i in $(seq 2000); do "
                        "worker=$(pgrep -P $batch); "
                        "[ -n \"$worker\" ] && ls -a '" +
                        path("out") +
                        "' | grep -q '^\\.1\\.714\\.wav\\.[a-z0-9]\\{6\\}$' && break; "
                        "sleep 0.005; done; kill -KILL $worker; wait $batch; echo \"exit $?\"";
    const auto result = runCommand({"bash", "-c", script});
    EXPECT_TRUE(result.output.contains("exit 1")) << result.output;
    EXPECT_TRUE(result.output.contains("the render crashed (Killed)")) << result.output;
    EXPECT_EQ(filesBelow("out"), juce::StringArray({".1.714.wav.keep", ".notes.txt.abc123",
                                                    "2.714.record.json", "2.714.wav"}));
    const auto summary = juce::JSON::parse(file("qc.json"));
    EXPECT_EQ((int)summary["failed"], 1);
    EXPECT_EQ((int)summary["ok"], 1);
    EXPECT_EQ(summary["files"][0]["verdict"].toString(), "failed");
    EXPECT_EQ(summary["files"][1]["verdict"].toString(), "ok");
}

TEST_F(Batch, TheShardsOfAManifestCoverEveryFileExactlyOnce)
{
    make("a.wav");
    juce::String manifest;
    juce::StringArray outputs;
    for (int line = 1; line <= 7; ++line)
    {
        manifest << "a.wav out" << line << ".wav\n";
        outputs.add(path("out" + juce::String(line) + ".wav"));
    }
    file("m.txt").replaceWithText(manifest);

    for (const int shards : {1, 3, 9})
    {
        SCOPED_TRACE(shards);
        std::multiset<juce::String> rendered;
        for (int shard = 1; shard <= shards; ++shard)
        {
            const auto result = run({"--manifest", path("m.txt"), "--shard",
                                     juce::String(shard) + "/" + juce::String(shards), "--force",
                                     "-q", "--summary-json", path("qc.json")});
            ASSERT_EQ(result.exitCode, 0) << result.output;
            const auto summary = juce::JSON::parse(file("qc.json"));
            const auto* files = summary["files"].getArray();
            ASSERT_NE(files, nullptr);
            for (const auto& entry : *files)
                rendered.insert(entry["outputs"]["bed"].toString());
        }
        EXPECT_EQ(rendered, std::multiset<juce::String>(outputs.begin(), outputs.end()));
    }
}

struct SlurmCase
{
    const char* what;
    juce::StringArray environment;
    std::vector<int> lines; // the manifest lines the task renders
};

TEST_F(Batch, TheSlurmScriptRendersTheShardOfItsTask)
{
    make("a.wav");
    juce::String manifest;
    for (int line = 1; line <= 5; ++line)
        manifest << "a.wav out" << line << ".wav\n";
    file("m.txt").replaceWithText(manifest);
    const SlurmCase cases[] = {
        {"task 2 of 1-3",
         {"SLURM_ARRAY_TASK_ID=2", "SLURM_ARRAY_TASK_MIN=1", "SLURM_ARRAY_TASK_COUNT=3"},
         {2, 5}},
        {"task 4 of 0-4:2",
         {"SLURM_ARRAY_TASK_ID=4", "SLURM_ARRAY_TASK_MIN=0", "SLURM_ARRAY_TASK_STEP=2",
          "SLURM_ARRAY_TASK_COUNT=3"},
         {3}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        juce::StringArray command{"/usr/bin/env", "SLURM_CPUS_PER_TASK=2",
                                  "SKYFOLD_RENDER=" SKYFOLD_RENDER,
                                  "SKYFOLD_SUMMARY_DIR=" + dir.getFullPathName()};
        command.addArray(c.environment);
        command.addArray({"bash", SKYFOLD_SLURM_SCRIPT, path("m.txt"), "-q"});
        const auto result = runCommand(command);
        ASSERT_EQ(result.exitCode, 0) << result.output;

        juce::StringArray expected{"a.wav", "m.txt"};
        for (const int line : c.lines)
            expected.addArray(
                {"out" + juce::String(line) + ".wav", "out" + juce::String(line) + ".record.json"});
        const auto shard = c.environment[0] == "SLURM_ARRAY_TASK_ID=2" ? "2-of-3" : "3-of-3";
        expected.add(juce::String("skyfold-batch-") + shard + ".csv");
        expected.add(juce::String("skyfold-batch-") + shard + ".json");
        expected.sort(false);
        EXPECT_EQ(filesBelow(""), expected);
        for (const auto& name : filesBelow(""))
            if (name.startsWith("out") || name.startsWith("skyfold-batch"))
                file(name).deleteFile();
    }

    // Outside a job array the script says so instead of rendering everything.
    const auto outside = runCommand(
        {"/usr/bin/env", "-u", "SLURM_ARRAY_TASK_ID", "bash", SKYFOLD_SLURM_SCRIPT, path("m.txt")});
    EXPECT_EQ(outside.exitCode, 2);
    EXPECT_TRUE(outside.output.contains("not a task of a job array")) << outside.output;
}

TEST_F(Batch, AStopSignalKeepsTheFinishedFilesAndLeavesNoPartialOne)
{
    const auto longer = programme(2, 48000 * 8);
    for (const char* name : {"in/1.wav", "in/2.wav", "in/3.wav", "in/4.wav"})
    {
        file(name).getParentDirectory().createDirectory();
        writeWav(file(name), longer, 16);
    }
    // The shell stops the batch as soon as its first file is in place (or after ten seconds).
    const auto script = juce::String(SKYFOLD_RENDER) + " --batch '" + path("in") + "' -o '" +
                        path("out") + "' -j 1 -q & batch=$!; for i in $(seq 1000); do [ -e '" +
                        path("out/1.714.wav") + "' ] && break; sleep 0.01; done; " +
                        "kill -TERM $batch; wait $batch; echo \"exit $?\"";
    const auto result = runCommand({"bash", "-c", script});
    EXPECT_TRUE(result.output.contains("exit 130")) << result.output;
    EXPECT_TRUE(result.output.contains("stopped by SIGTERM")) << result.output;
    auto left = filesBelow("out");
    EXPECT_TRUE(left.contains("1.714.wav"));
    // Each finished bed with its record beside it, and no record without its bed.
    for (const auto& name : left)
        EXPECT_EQ(left.contains(name.replace(".record.json", ".wav")),
                  left.contains(name.replace(".wav", ".record.json")))
            << name;
    for (int i = left.size(); --i >= 0;)
        if (left[i].endsWith(".record.json"))
            left.remove(i);
    EXPECT_LT(left.size(), 4) << left.joinIntoString(" ");
    for (const auto& name : left)
    {
        EXPECT_FALSE(name.startsWithChar('.')) << "a temporary file was left: " << name;
        EXPECT_EQ(read(file("out/" + name)).getNumSamples(), longer.getNumSamples()) << name;
    }
}

TEST_F(Batch, OnATerminalOneLineShowsTheWholeBatch)
{
    const auto second = programme(2, 48000);
    for (const char* name : {"in/1.wav", "in/2.wav"})
    {
        file(name).getParentDirectory().createDirectory();
        writeWav(file(name), second, 16);
    }
    // script(1) gives the batch a terminal to draw on.
    const auto result = runCommand({"script", "-qfec",
                                    juce::String(SKYFOLD_RENDER) + " --batch '" + path("in") +
                                        "' -o '" + path("out") + "' -j 1",
                                    "/dev/null"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    for (const char* part : {"/2 files, ", " of audio, ", "x real time, ", " left\033[K",
                             "2 files: 2 rendered (0 to check), 0 skipped, 0 failed"})
        EXPECT_TRUE(result.output.contains(part)) << part << " missing from " << result.output;
    EXPECT_FALSE(result.output.contains("% [")) << "a file's own progress bar was drawn";
}

struct SplitCase
{
    const char* line;
    juce::StringArray fields;
};

TEST(ManifestLine, SplitsOnBlanksAndKeepsQuotedAndEscapedOnes)
{
    using skyfold::render::splitManifestLine;
    const SplitCase cases[] = {
        {"a.wav b.wav", {"a.wav", "b.wav"}},
        {"  \"my song.wav\"\t'out put.wav' --set \"x=1 2\"\r",
         {"my song.wav", "out put.wav", "--set", "x=1 2"}},
        {"a\\ b.wav c.wav # a note", {"a b.wav", "c.wav"}},
        {"\"say \\\"hi\\\".wav\" x#y.wav 'it\\s'", {"say \"hi\".wav", "x#y.wav", "it\\s"}},
        {"# the whole line", {}},
        {"'' b", {"", "b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitManifestLine(c.line), c.fields) << c.line;
    EXPECT_THROW(splitManifestLine("a.wav 'b.wav"), std::exception);
}

} // namespace
