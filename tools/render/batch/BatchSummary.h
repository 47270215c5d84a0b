#pragma once

#include "batch/BatchRunner.h"

namespace skyfold::render
{

// What the batch's QC says of one file: "ok", "check" (rendered, with notes saying what to
// check), "skipped" or "failed".
struct Verdict
{
    juce::String verdict;
    juce::StringArray notes;
};

// "check" when the render warned (of a truncated source, say), when samples clipped, when the unity
// sum of bed and stems is off by more than -60 dB, or when the fold differs from the source by more
// than -60 dB although no stem was routed out of the bed.
Verdict verdictOf(const BatchResult& result);

// The QC of every file of the batch, one row each: the input, its outputs, the verdict and the
// figures of its QC report.
juce::String summaryCsv(const BatchPlan& plan, const std::vector<BatchResult>& results);
juce::String summaryJson(const BatchPlan& plan, const std::vector<BatchResult>& results);

// Writes the summaries asked for (an empty file: not that one), each complete or not at all.
void writeSummaries(const BatchPlan& plan, const std::vector<BatchResult>& results,
                    const juce::File& csv, const juce::File& json);

} // namespace skyfold::render
