#include "system/StopSignals.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// The renderer must tell a SIGPIPE raised by its own write to a reader that went away (the
// write fails, the render goes on) from one sent to stop it.
TEST(StopSignals, AnOwnBrokenPipeIsIgnoredAndOneSentFromOutsideStops)
{
    using namespace skyfold::render;
    installStopSignals();

    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    EXPECT_EQ(write(ends[1], "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    close(ends[1]);
    EXPECT_FALSE(stopRequested().load());

    const pid_t sender = fork();
    if (sender == 0)
    {
        kill(getppid(), SIGPIPE);
        _exit(0);
    }
    ASSERT_GT(sender, 0);
    waitpid(sender, nullptr, 0);
    for (int i = 0; i < 1000 && !stopRequested().load(); ++i)
        usleep(1000);
    EXPECT_TRUE(stopRequested().load());
    EXPECT_EQ(stopSignal(), SIGPIPE);
    EXPECT_EQ(signalName(stopSignal()), "SIGPIPE");
}

} // namespace
