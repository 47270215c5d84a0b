#include "system/StopSignals.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace skyfold::render
{
namespace
{

std::atomic<bool> stopFlag{false};
std::atomic<int> firstSignal{0};
pid_t ownPid = 0;

struct NamedSignal
{
    int number;
    const char* name;
};

constexpr NamedSignal stopSignals[] = {{SIGINT, "SIGINT"},
                                       {SIGTERM, "SIGTERM"},
                                       {SIGHUP, "SIGHUP"},
                                       {SIGQUIT, "SIGQUIT"},
                                       {SIGPIPE, "SIGPIPE"}};

void onStopSignal(int signal, siginfo_t* info, void*)
{
    // The kernel signs a broken-pipe SIGPIPE with the writer's own pid.
    if (signal == SIGPIPE && info != nullptr && info->si_pid == ownPid)
        return;
    int none = 0;
    firstSignal.compare_exchange_strong(none, signal);
    stopFlag.store(true);
}

} // namespace

void installStopSignals()
{
    ownPid = getpid();
    struct sigaction action = {};
    action.sa_sigaction = onStopSignal;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const auto& s : stopSignals)
        sigaction(s.number, &action, nullptr);
    std::signal(SIGXFSZ, SIG_IGN);
}

const std::atomic<bool>& stopRequested()
{
    return stopFlag;
}

int stopSignal()
{
    return firstSignal.load();
}

int exitCodeForStop(int signal)
{
    return signal == SIGTERM ? 128 + SIGINT : 128 + signal;
}

juce::String signalName(int signal)
{
    for (const auto& s : stopSignals)
        if (s.number == signal)
            return s.name;
    return "signal " + juce::String(signal);
}

void openMissingStandardStreams()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        if (fcntl(fd, F_GETFD) == -1)
        {
            const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
            if (opened >= 0 && opened != fd)
            {
                dup2(opened, fd);
                close(opened);
            }
        }
}

} // namespace skyfold::render
