#include "batch/BatchRunner.h"

#include "cli/CommandLine.h"
#include "output/PendingFile.h"
#include "pipeline/Progress.h"
#include "system/Failure.h"
#include "system/StopSignals.h"
#include "system/SystemText.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace skyfold::render
{
namespace
{

constexpr int pollIntervalMs = 100;
constexpr int maxErrorBytes = 4096; // of a worker's standard error, kept for its message

// One worker process and what it has said so far.
struct Worker
{
    size_t job = 0;
    pid_t pid = -1;
    int out = -1, err = -1; // its standard output and error; -1 once closed
    std::string pendingLine, errors;
    juce::var qc;
    juce::String reason; // why it renders, or why it was skipped
    bool skipped = false;
    double doneSeconds = 0.0, fraction = 0.0;
};

void closePipe(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// Hands the worker its request on a pipe to its standard input. A request is a few hundred
// bytes, far less than a pipe holds, so this never waits on the worker.
void sendRequest(int fd, const juce::String& request)
{
    const std::string text = request.toStdString();
    for (size_t sent = 0; sent < text.size();)
    {
        const auto wrote = write(fd, text.data() + sent, text.size() - sent);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            failFile("cannot hand a render its request: " + systemReason(errno));
        sent += (size_t)wrote;
    }
}

// The system had no room for another worker: too many open files or processes. One that
// ends makes room.
class NoRoomForWorker : public Failure
{
public:
    using Failure::Failure;
};

[[noreturn]] void failToStart(int error)
{
    const auto message = "cannot start a render: " + systemReason(error);
    if (error == EMFILE || error == ENFILE || error == EAGAIN || error == ENOMEM)
        throw NoRoomForWorker(ExitCode::fileProblem, message);
    failFile(message);
}

Worker spawnWorker(size_t job, const RenderRequest& request)
{
    const auto self = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    std::string path = self.getFullPathName().toStdString(), flag = "--batch-worker";
    char* argv[] = {path.data(), flag.data(), nullptr};

    int pipes[3][2]; // the worker's standard input, output and error
    for (int p = 0; p < 3; ++p)
        if (pipe2(pipes[p], O_CLOEXEC) != 0)
        {
            const int error = errno;
            for (int q = 0; q < p; ++q)
                for (const int fd : pipes[q])
                    close(fd);
            failToStart(error);
        }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipes[0][0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipes[1][1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipes[2][1], STDERR_FILENO);

    Worker worker;
    worker.job = job;
    const int spawned = posix_spawn(&worker.pid, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipes[0][0]);
    close(pipes[1][1]);
    close(pipes[2][1]);
    worker.out = pipes[1][0];
    worker.err = pipes[2][0];
    int in = pipes[0][1];
    if (spawned != 0)
    {
        closePipe(in);
        closePipe(worker.out);
        closePipe(worker.err);
        failToStart(spawned);
    }
    try
    {
        sendRequest(in, requestToJson(request));
    }
    catch (const Failure&)
    {
        // The worker reads a cut-off request as no request and fails; its message says so.
    }
    closePipe(in);
    return worker;
}

// A line of the worker's standard output: why it renders or skips, its progress, or its QC
// report at the end.
void takeLine(Worker& worker, const std::string& line)
{
    if (line.rfind("qc ", 0) == 0)
    {
        worker.qc = juce::JSON::parse(juce::String::fromUTF8(line.c_str() + 3));
        return;
    }
    if (line.rfind("reason ", 0) == 0)
    {
        worker.reason = juce::String::fromUTF8(line.c_str() + 7);
        return;
    }
    if (line == "skipped")
    {
        worker.skipped = true;
        return;
    }
    long long done = 0, total = 0;
    double rate = 0.0;
    if (std::sscanf(line.c_str(), "progress %lld %lld %lf", &done, &total, &rate) == 3 &&
        total > 0 && rate > 0.0)
    {
        worker.doneSeconds = static_cast<double>(done) / rate;
        worker.fraction = static_cast<double>(done) / static_cast<double>(total);
    }
}

// Reads what is waiting on one of the worker's pipes; closes it at its end.
void drain(Worker& worker, int& fd)
{
    char buffer[4096];
    const auto got = read(fd, buffer, sizeof(buffer));
    if (got < 0 && errno == EINTR)
        return;
    if (got <= 0)
    {
        closePipe(fd);
        return;
    }
    if (&fd == &worker.err)
    {
        worker.errors.append(buffer, (size_t)got);
        if (worker.errors.size() > (size_t)maxErrorBytes)
            worker.errors.erase(0, worker.errors.size() - (size_t)maxErrorBytes);
        return;
    }
    worker.pendingLine.append(buffer, (size_t)got);
    for (auto end = worker.pendingLine.find('\n'); end != std::string::npos;
         end = worker.pendingLine.find('\n'))
    {
        takeLine(worker, worker.pendingLine.substr(0, end));
        worker.pendingLine.erase(0, end + 1);
    }
}

// The worker's own last word on what went wrong.
juce::String lastError(const Worker& worker)
{
    juce::StringArray lines;
    lines.addLines(juce::String::fromUTF8(worker.errors.c_str()).trimEnd());
    auto message = lines.isEmpty() ? juce::String() : lines[lines.size() - 1];
    return message.startsWith("skyfold-render: ") ? message.substring(16) : message;
}

BatchResult resultOf(const Worker& worker, int status)
{
    BatchResult result;
    result.reason = worker.reason;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && worker.qc.isObject())
    {
        result.status =
            worker.skipped ? BatchResult::Status::skipped : BatchResult::Status::rendered;
        result.qc = worker.qc;
        return result;
    }
    if (WIFSIGNALED(status))
        result.message = "the render crashed (" + juce::String(strsignal(WTERMSIG(status))) + ")";
    else if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        result.message = "the render gave no QC report";
    else
        result.message = lastError(worker);
    if (result.message.isEmpty())
        result.message = "the render failed with exit status " + juce::String(WEXITSTATUS(status));
    return result;
}

class Batch
{
public:
    Batch(const BatchPlan& batchPlan, bool forceAll, bool quiet)
        : plan(batchPlan), force(forceAll), progress(!quiet), results(plan.jobs.size())
    {
        counts.total = static_cast<int>(plan.jobs.size());
    }

    std::vector<BatchResult> run()
    {
        while ((!stopping && next < plan.jobs.size()) || !running.empty())
        {
            if (!stopping && stopRequested().load())
                stopAll();
            startWorkers();
            waitForOutput();
            reapFinished();
            progress.update(currentCounts());
        }
        for (; next < plan.jobs.size(); ++next)
            results[next].message = "not rendered: the batch was stopped";
        progress.clear();
        return results;
    }

private:
    void stopAll()
    {
        stopping = true;
        for (const auto& worker : running)
            kill(worker.pid, SIGTERM);
    }

    void startWorkers()
    {
        while (!stopping && running.size() < (size_t)plan.parallel && next < plan.jobs.size())
        {
            const auto& job = plan.jobs[next];
            try
            {
                running.push_back(spawnWorker(next, job.request));
            }
            catch (const NoRoomForWorker& failure)
            {
                // The job waits for a running one to end; with none running, none will.
                if (!running.empty())
                    return;
                fail(next, failure.what());
            }
            catch (const Failure& failure)
            {
                fail(next, failure.what());
            }
            ++next;
        }
    }

    void waitForOutput()
    {
        std::vector<pollfd> fds;
        for (const auto& worker : running)
            for (const int fd : {worker.out, worker.err})
                if (fd >= 0)
                    fds.push_back({fd, POLLIN, 0});
        if (fds.empty())
            return;
        if (poll(fds.data(), fds.size(), pollIntervalMs) <= 0)
            return;
        for (auto& worker : running)
            for (int* fd : {&worker.out, &worker.err})
                for (const auto& polled : fds)
                    if (*fd >= 0 && polled.fd == *fd && polled.revents != 0)
                        drain(worker, *fd);
    }

    void reapFinished()
    {
        for (auto it = running.begin(); it != running.end();)
        {
            if (it->out >= 0 || it->err >= 0)
            {
                ++it;
                continue;
            }
            int status = 0;
            while (waitpid(it->pid, &status, 0) < 0 && errno == EINTR)
            {
            }
            if (!it->skipped)
                audioSecondsDone +=
                    it->qc.isObject() ? static_cast<double>(it->qc["seconds"]) : it->doneSeconds;
            auto result = resultOf(*it, status);
            if (force && result.reason.isEmpty())
                result.reason = "--force";
            if (result.status == BatchResult::Status::failed)
            {
                // A worker that died (killed, crashed) left its temporary files behind.
                removeAbandonedTemporaries(filesWritten(plan.jobs[it->job].request));
                fail(it->job, result.message);
            }
            else
            {
                results[it->job] = std::move(result);
                ++counts.finished;
            }
            it = running.erase(it);
        }
    }

    void fail(size_t job, const juce::String& message)
    {
        results[job].status = BatchResult::Status::failed;
        results[job].message = message;
        ++counts.finished;
        ++counts.failed;
        progress.clear();
        // Most messages name the input already.
        const auto& where = plan.jobs[job].where;
        const auto line = message.startsWith(where) ? message : where + ": " + message;
        std::fprintf(stderr, "skyfold-render: %s\n", line.toRawUTF8());
        std::fflush(stderr);
    }

    BatchCounts currentCounts()
    {
        auto now = counts;
        now.audioSeconds = audioSecondsDone;
        double partial = 0.0;
        for (const auto& worker : running)
        {
            now.audioSeconds += worker.doneSeconds;
            partial += worker.fraction;
        }
        now.fractionDone = counts.total > 0 ? (counts.finished + partial) / counts.total : 1.0;
        return now;
    }

    const BatchPlan& plan;
    const bool force;
    BatchProgress progress;
    std::vector<BatchResult> results;
    std::vector<Worker> running;
    size_t next = 0;
    bool stopping = false;
    BatchCounts counts;
    double audioSecondsDone = 0.0;
};

} // namespace

std::vector<BatchResult> runBatch(const BatchPlan& plan, bool force, bool quiet)
{
    return Batch(plan, force, quiet).run();
}

std::vector<juce::File> filesWritten(const RenderRequest& request)
{
    std::vector<juce::File> files;
    for (const auto& [kind, file] : request.written())
        files.push_back(file);
    return files;
}

} // namespace skyfold::render
