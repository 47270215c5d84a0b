#include "RenderFixture.h"

#include "batch/ParallelLimit.h"
#include "output/PendingFile.h"
#include "system/FileIdentity.h"

#include <sys/resource.h>
#include <unistd.h>

namespace
{

using namespace skyfold::render;

class BatchLimits : public skyfold::test::RenderFixture
{
protected:
    void link(const juce::String& name, const juce::String& target) const
    {
        ASSERT_EQ(symlink(target.toRawUTF8(), file(name).getFullPathName().toRawUTF8()), 0);
    }
};

struct IdentityCase
{
    const char* what;
    const char* a;
    const char* b;
    bool same;
};

TEST_F(BatchLimits, PathsAreComparedByTheFileTheyNameWhetherItExistsOrNot)
{
    file("a.wav").replaceWithText("a");
    file("b.wav").replaceWithText("b");
    file("out").createDirectory();
    link("here", ".");
    link("outlink", "out");
    link("alias.wav", "a.wav");
    ASSERT_EQ(::link(file("a.wav").getFullPathName().toRawUTF8(),
                     file("hard.wav").getFullPathName().toRawUTF8()),
              0);
    const IdentityCase cases[] = {
        {"one spelling", "a.wav", "a.wav", true},
        {"through a link to the folder", "a.wav", "here/a.wav", true},
        {"a link to the file", "a.wav", "alias.wav", true},
        {"a hard link", "a.wav", "hard.wav", true},
        {"two files", "a.wav", "b.wav", false},
        {"not yet written, through a linked folder", "out/x.wav", "outlink/x.wav", true},
        {"not yet written, in a folder not yet made", "out/new/x.wav", "outlink/new/x.wav", true},
        {"not yet written and written", "out/x.wav", "a.wav", false},
        {"two names not yet written", "out/x.wav", "out/y.wav", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fileIdentity(file(c.a)) == fileIdentity(file(c.b)), c.same)
            << fileIdentity(file(c.a)) << " / " << fileIdentity(file(c.b));
    }
}

TEST_F(BatchLimits, AFolderInsideAnotherIsFoundThroughLinks)
{
    file("in/sub").createDirectory();
    file("in2").createDirectory();
    link("inlink", "in");
    link("sublink", "in/sub");
    const IdentityCase cases[] = {
        {"the folder itself through a link", "inlink", "in", true},
        {"a folder below it", "in/sub", "in", true},
        {"a link to a folder below it", "sublink", "in", true},
        {"a folder not yet made below a link to it", "inlink/up/new", "in", true},
        {"a folder beside it whose name begins alike", "in2", "in", false},
        {"the folder above it", "in", "in/sub", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(isSameOrInside(file(c.a), file(c.b)), c.same);
    }
}

struct ParallelCase
{
    const char* what;
    int wanted;
    long open;
    unsigned long descriptors, processes;
    int jobs;
    const char* note; // empty: none
};

TEST(ParallelLimit, JobsAreCappedToTheDescriptorsAndProcessesThereAreWithANote)
{
    constexpr auto none = RLIM_INFINITY;
    const ParallelCase cases[] = {
        {"room enough", 4, 10, 1024, none, 4, ""},
        {"48 descriptors for 40 jobs", 40, 10, 48, none, 11, "the 48 files this process may open"},
        {"no room at all still renders one", 3, 1000, 48, none, 1, "ulimit -n"},
        {"processes", 40, 10, none, 40, 10, "the 40 processes its user may run (ulimit -u)"},
        {"the tighter of the two", 40, 10, 48, 8, 2, "ulimit -u"},
        {"no limits", 1024, 10, none, none, 1024, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto limit = limitParallel(c.wanted, c.open, c.descriptors, c.processes);
        EXPECT_EQ(limit.jobs, c.jobs);
        EXPECT_EQ(limit.note.isEmpty(), juce::String(c.note).isEmpty()) << limit.note;
        EXPECT_TRUE(limit.note.contains(c.note)) << limit.note;
    }
}

TEST_F(BatchLimits, OnlyTheAbandonedTemporariesOfTheTargetsAreRemoved)
{
    for (const char* name : {".x.wav.abc123", ".x.wav.ABC123", ".x.wav.abc12", ".other.wav.abc123",
                             "x.wav", ".y.wav.zz99zz"})
        file(name).replaceWithText("left");
    // A writer that is still at work keeps its temporary file locked.
    PendingFile live(file("y.wav"));
    const auto liveName = juce::File(live.temporaryPath()).getFileName();

    EXPECT_EQ(removeAbandonedTemporaries({file("x.wav"), file("y.wav")}), 2);
    juce::StringArray kept{".other.wav.abc123", ".x.wav.ABC123", ".x.wav.abc12", "x.wav"};
    kept.add(liveName);
    kept.sort(false);
    EXPECT_EQ(filesInDir(), kept);
}

} // namespace
