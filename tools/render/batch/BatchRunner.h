#pragma once

#include "batch/BatchPlan.h"

#include <vector>

namespace skyfold::render
{

struct BatchResult
{
    enum class Status
    {
        rendered,
        skipped, // its outputs were complete and their record matched
        failed
    };
    Status status = Status::failed;
    juce::String message; // why it failed
    juce::String reason;  // why it was rendered or skipped
    juce::var qc;         // the render's QC report, as in its --json; a skipped job's recorded one
};

// Renders the plan's jobs, `parallel` at a time, each by a worker process of its own (this
// program with --batch-worker, reading its request from standard input), so every file gets a fresh
// processor and a file that brings its render down takes no other with it. A job whose outputs are
// complete and match their record is skipped by its worker (RenderRecord.h) unless `force`. A
// job that cannot start for want of descriptors or processes waits for a running one to end. A
// failure is printed as it happens and the batch goes on, the temporary files of a worker that
// died removed; a stop signal stops the running workers (they leave nothing behind) and starts
// no more.
std::vector<BatchResult> runBatch(const BatchPlan& plan, bool force, bool quiet);

// Every file `request` writes.
std::vector<juce::File> filesWritten(const RenderRequest& request);

} // namespace skyfold::render
