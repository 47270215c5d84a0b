#include "RenderFixture.h"

#include <csignal>
#include <cstring>
#include <pty.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{

#if defined(__SANITIZE_ADDRESS__)
constexpr bool addressSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool addressSanitized = true;
#else
constexpr bool addressSanitized = false;
#endif
#else
constexpr bool addressSanitized = false;
#endif

using skyfold::test::RenderProcess;

// Waits until the bed's hidden temporary file (or the one `pattern` matches) holds audio: the
// render is under way.
bool waitUntilRendering(const juce::File& folder, const juce::String& pattern = ".bed.wav.*")
{
    const double deadline = juce::Time::getMillisecondCounterHiRes() + 20000.0;
    while (juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        for (const auto& entry : juce::RangedDirectoryIterator(folder, false, pattern))
            if (entry.getFileSize() > 0)
                return true;
        juce::Thread::sleep(5);
    }
    return false;
}

class Outputs : public skyfold::test::RenderFixture
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        writeWav(file("in.wav"), programme(2), 32);
    }

    juce::String in() const { return file("in.wav").getFullPathName(); }

    // Old outputs with known bytes, to be found unchanged after a failed run.
    static void writeOldOutputs(const juce::File& folder)
    {
        for (const auto* name : {"bed.wav", "qc.json", "state.bin"})
            folder.getChildFile(name).replaceWithText(juce::String("the old ") + name);
    }

    static void expectOldOutputs(const juce::File& folder)
    {
        for (const auto* name : {"bed.wav", "qc.json", "state.bin"})
            EXPECT_EQ(folder.getChildFile(name).loadFileAsString(), juce::String("the old ") + name)
                << name;
    }

    static juce::StringArray allOutputs(const juce::File& folder)
    {
        return {"-o",           folder.getChildFile("bed.wav").getFullPathName(),
                "--json",       folder.getChildFile("qc.json").getFullPathName(),
                "--save-state", folder.getChildFile("state.bin").getFullPathName()};
    }

    static juce::StringArray namesIn(const juce::File& folder)
    {
        juce::StringArray names;
        // Hidden files count: a temporary file left behind would be one.
        for (const auto& entry :
             juce::RangedDirectoryIterator(folder, false, "*", juce::File::findFilesAndDirectories))
            names.add(entry.getFile().getFileName());
        names.sort(false);
        return names;
    }
};

TEST_F(Outputs, ATargetThatIsNotARegularFileIsRefusedBeforeRendering)
{
    ASSERT_EQ(mkfifo(file("fifo").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE(file("folder").createDirectory());
    ASSERT_EQ(symlink("/dev/null", file("null").getFullPathName().toRawUTF8()), 0);
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const auto socketPath = file("socket").getFullPathName();
    ASSERT_LT(socketPath.length(), (int)sizeof(address.sun_path));
    std::strcpy(address.sun_path, socketPath.toRawUTF8());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);

    struct Case
    {
        const char* option;
        const char* target;
        const char* kind;
    };
    const Case cases[] = {{"-o", "fifo", "a fifo"},
                          {"-o", "folder", "a directory"},
                          {"-o", "socket", "a socket"},
                          {"-o", "null", "a device"},
                          {"--json", "fifo", "a fifo"},
                          {"--save-state", "folder", "a directory"},
                          {"--snapshot", "socket", "a socket"}};
    const auto before = namesIn(dir);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.option) + " " + c.target);
        juce::StringArray args{in(), "-o", file("bed.wav").getFullPathName(), "-q"};
        if (juce::String(c.option) == "-o")
            args.set(2, file(c.target).getFullPathName());
        else
            args.addArray({c.option, file(c.target).getFullPathName()});
        const auto result = run(args);
        EXPECT_EQ(result.exitCode, 2) << result.output;
        EXPECT_TRUE(result.output.contains("will not write")) << result.output;
        EXPECT_TRUE(result.output.contains(c.kind)) << result.output;
        EXPECT_EQ(namesIn(dir), before);
    }
    struct stat info
    {
    };
    ASSERT_EQ(stat(file("fifo").getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    close(sock);
}

TEST_F(Outputs, TheInputIsNeverOverwrittenWhateverThePathSays)
{
    ASSERT_EQ(symlink(in().toRawUTF8(), file("link.wav").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ(link(in().toRawUTF8(), file("hard.wav").getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE(file("sub").createDirectory());
    const juce::String spellings[] = {dir.getFullPathName() + "/./in.wav",
                                      dir.getFullPathName() + "/sub/../in.wav",
                                      file("link.wav").getFullPathName(),
                                      file("hard.wav").getFullPathName(), "/proc/self/cwd/in.wav"};
    juce::MemoryBlock original;
    ASSERT_TRUE(file("in.wav").loadFileAsData(original));
    for (const auto& output : spellings)
    {
        SCOPED_TRACE(output);
        RenderProcess render({in(), "-o", output, "-q"}, {-1, -1, 0, dir.getFullPathName()});
        ASSERT_TRUE(render.wait(60000));
        EXPECT_EQ(render.exitCode, 2);
        EXPECT_TRUE(render.errorText.contains("would overwrite the input")) << render.errorText;
    }
    juce::MemoryBlock after;
    ASSERT_TRUE(file("in.wav").loadFileAsData(after));
    EXPECT_EQ(after, original);
}

TEST_F(Outputs, ANameAtTheFileSystemsLimitIsWritten)
{
    const auto name = juce::String::repeatedString("b", 251) + ".wav";
    ASSERT_EQ(name.length(), 255);
    const auto result = run({in(), "-o", file(name).getFullPathName(), "-q"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(readHeader(file(name)).channels, 12);
    EXPECT_EQ(namesIn(dir), juce::StringArray(name, "in.wav"));
}

// Every output of a run goes in together: a write that fails, whether in the bed during the
// render or in the report after the bed is complete, leaves the old outputs byte for byte.
TEST_F(Outputs, AFullDiskLeavesEveryOldOutputAsItWas)
{
    const auto disk = file("disk");
    ASSERT_TRUE(disk.createDirectory());
    if (geteuid() != 0 ||
        mount("tmpfs", disk.getFullPathName().toRawUTF8(), "tmpfs", 0, "size=4m") != 0)
        GTEST_SKIP() << "mounting a small file system needs root";
    struct Unmount
    {
        juce::String path;
        ~Unmount() { umount2(path.toRawUTF8(), MNT_DETACH); }
    } unmount{disk.getFullPathName()};

    // 0.5 s of 12 channels of float and its header, in whole pages.
    constexpr long bedBytes = 24000L * 12 * 4 + 104;
    const long page = sysconf(_SC_PAGESIZE);
    const long bedPages = (bedBytes + page - 1) / page;
    struct Case
    {
        const char* what;
        long freePages;
    };
    const Case cases[] = {{"the bed does not fit", bedPages / 2},
                          {"the bed fits, nothing after it does", bedPages}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (const auto& name : namesIn(disk))
            disk.getChildFile(name).deleteFile();
        writeOldOutputs(disk);
        struct statvfs space
        {
        };
        ASSERT_EQ(statvfs(disk.getFullPathName().toRawUTF8(), &space), 0);
        const long freeNow = static_cast<long>(space.f_bavail * space.f_frsize) / page;
        ASSERT_GT(freeNow, c.freePages);
        juce::MemoryBlock filler(static_cast<size_t>((freeNow - c.freePages) * page), true);
        ASSERT_TRUE(
            disk.getChildFile("filler").replaceWithData(filler.getData(), filler.getSize()));

        auto args = juce::StringArray{in(), "-q"};
        args.addArray(allOutputs(disk));
        const auto result = run(args);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.output.contains("No space left on device")) << result.output;
        expectOldOutputs(disk);
        EXPECT_EQ(namesIn(disk), juce::StringArray({"bed.wav", "filler", "qc.json", "state.bin"}));
    }
}

TEST_F(Outputs, AFileSizeLimitFailsTheRunAndLeavesTheOldOutputs)
{
    writeOldOutputs(dir);
    auto args = juce::StringArray{in(), "-q"};
    args.addArray(allOutputs(dir));
    RenderProcess render(args, {-1, -1, 64 * 1024, {}});
    ASSERT_TRUE(render.wait(60000));
    EXPECT_EQ(render.exitCode, 1);
    EXPECT_TRUE(render.errorText.contains("bed.wav: File too large")) << render.errorText;
    expectOldOutputs(dir);
    EXPECT_EQ(namesIn(dir), juce::StringArray({"bed.wav", "in.wav", "qc.json", "state.bin"}));
}

TEST_F(Outputs, AStopSignalMidRenderLeavesNothingAndExitsWithItsNumber)
{
    writeOldOutputs(dir);
    for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE})
    {
        SCOPED_TRACE(strsignal(number));
        // A one-sample block makes the 20-second demo take long enough to be caught in it.
        auto args = juce::StringArray{"--demo", "--block", "1", "-q"};
        args.addArray(allOutputs(dir));
        RenderProcess render(args, {});
        ASSERT_TRUE(waitUntilRendering(dir));
        render.signal(number);
        ASSERT_TRUE(render.wait(20000));
        // SIGTERM keeps the 130 that scripts already rely on; the others exit 128 + the signal.
        EXPECT_EQ(render.exitCode, number == SIGTERM ? 130 : 128 + number);
        EXPECT_TRUE(render.errorText.contains("no file was written")) << render.errorText;
        expectOldOutputs(dir);
        EXPECT_EQ(namesIn(dir), juce::StringArray({"bed.wav", "in.wav", "qc.json", "state.bin"}));
    }
}

TEST_F(Outputs, AStoppedSplitLeavesNoneOfItsSpeakersFiles)
{
    const auto before = namesIn(dir);
    RenderProcess render({"--demo", "--block", "1", "-q", "--split", "--bed", "5.1", "-o",
                          dir.getChildFile("bed.wav").getFullPathName()},
                         {});
    ASSERT_TRUE(waitUntilRendering(dir, ".bed.Rs.wav.*"));
    render.signal(SIGTERM);
    ASSERT_TRUE(render.wait(20000));
    EXPECT_EQ(render.exitCode, 130);
    EXPECT_EQ(namesIn(dir), before);
}

TEST_F(Outputs, AnOutputThatCannotGoInPlaceTakesBackTheOnesBeforeIt)
{
    writeOldOutputs(dir);
    auto args = juce::StringArray{"--demo", "--block", "1", "-q"};
    args.addArray(allOutputs(dir));
    RenderProcess render(args, {});
    ASSERT_TRUE(waitUntilRendering(dir));
    // The report's target turns into a directory while the bed renders: the bed, already
    // moved into place when the report's turn comes, must go back.
    ASSERT_TRUE(file("qc.json").deleteFile());
    ASSERT_TRUE(file("qc.json").createDirectory());
    ASSERT_TRUE(render.wait(60000));
    EXPECT_EQ(render.exitCode, 1);
    EXPECT_TRUE(render.errorText.contains("qc.json: it is no longer a regular file"))
        << render.errorText;
    EXPECT_EQ(file("bed.wav").loadFileAsString(), "the old bed.wav");
    EXPECT_EQ(file("state.bin").loadFileAsString(), "the old state.bin");
    EXPECT_EQ(namesIn(dir), juce::StringArray({"bed.wav", "in.wav", "qc.json", "state.bin"}));
}

TEST_F(Outputs, AStreamNobodyReadsNeverStopsARender)
{
    // Standard error and standard output as pipes whose reader has gone away, and standard
    // error as a terminal that was closed while the progress bar draws on it.
    int errPipe[2], outPipe[2];
    ASSERT_EQ(pipe(errPipe), 0);
    ASSERT_EQ(pipe(outPipe), 0);
    close(errPipe[0]);
    close(outPipe[0]);
    int master = -1, terminal = -1;
    ASSERT_EQ(openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
    close(master);

    struct Case
    {
        const char* what;
        RenderProcess::Setting streams;
        juce::StringArray extra;
        int exitCode;
    };
    const Case cases[] = {
        {"a failing run with a closed standard error",
         {-1, errPipe[1], 0, {}},
         {"--set", "nothing=1"},
         2},
        {"the report to a closed standard output", {outPipe[1], -1, 0, {}}, {}, 0},
        {"progress to a closed terminal", {-1, terminal, 0, {}}, {"--block", "64"}, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        file("bed.wav").deleteFile();
        auto args = juce::StringArray{in(), "-o", file("bed.wav").getFullPathName()};
        args.addArray(c.extra);
        RenderProcess render(args, c.streams);
        ASSERT_TRUE(render.wait(60000));
        EXPECT_EQ(render.exitCode, c.exitCode);
        EXPECT_EQ(file("bed.wav").existsAsFile(), c.exitCode == 0);
    }
    for (const int fd : {errPipe[1], outPipe[1], terminal})
        close(fd);
}

// Inputs that would block or never end are refused at once, and a sample rate taken from a
// hostile header allocates nothing.
TEST_F(Outputs, InputsThatCouldHangOrExhaustMemoryAreRefusedAtOnce)
{
    ASSERT_EQ(mkfifo(file("fifo").getFullPathName().toRawUTF8(), 0600), 0);
    juce::MemoryOutputStream huge;
    huge.write("RIFF\0\0\0\0WAVEfmt ", 16);
    huge.writeInt(16);
    huge.writeShort(1);
    huge.writeShort(2);
    huge.writeInt(std::numeric_limits<int>::max());
    huge.writeInt(0);
    huge.writeShort(4);
    huge.writeShort(16);
    huge.write("data", 4);
    huge.writeInt(19200);
    huge.writeRepeatedByte(0, 19200);
    file("huge.wav").replaceWithData(huge.getData(), huge.getDataSize());

    const juce::StringArray inputs[] = {{"/dev/zero"},
                                        {file("fifo").getFullPathName()},
                                        {in(), "--state", file("fifo").getFullPathName()},
                                        {file("huge.wav").getFullPathName()}};
    for (const auto& input : inputs)
    {
        SCOPED_TRACE(input.joinIntoString(" "));
        auto args = input;
        args.addArray({"-o", file("bed.wav").getFullPathName()});
        RenderProcess render(args, {});
        // A generous bound for a loaded machine; these end in a few milliseconds.
        ASSERT_TRUE(render.wait(5000)) << "still running after 5 s";
        EXPECT_EQ(render.exitCode, 1) << render.errorText;
        // AddressSanitizer's shadow memory alone is more than the bound.
        if (!addressSanitized)
        {
            EXPECT_LT(render.maxResidentKb, 64 * 1024) << "peak memory in KB";
        }
        EXPECT_FALSE(file("bed.wav").exists());
    }
}

} // namespace
