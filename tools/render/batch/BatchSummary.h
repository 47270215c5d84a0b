#pragma once

#include "batch/BatchRunner.h"

namespace skyfold::render
{

// What the batch's QC says of one file: "ok", "check" (rendered, with notes saying what to
// check), "skipped" or "failed". A skipped file's notes come from its recorded QC.
struct Verdict
{
    juce::String verdict;
    juce::StringArray notes;
};

// "check" when the render warned (of a truncated source, say), when samples were at full scale in
// a file or changed by the engine's output clamp, when the unity
// sum of bed and stems is off by more than -60 dB, or when the fold differs from the source by more
// than -60 dB although no stem was routed out of the bed.
Verdict verdictOf(const BatchResult& result);
// The verdict of a rendered file's QC report (as JSON): "ok" or "check".
Verdict qcVerdict(const juce::var& qc);

// The QC of every file of the batch (of the shard), one row each: its place in the batch, the
// input, each output in a column (or member) of its kind, the verdict, why it was rendered or
// skipped, and the figures of its QC report (a skipped file's from its record).
juce::String summaryCsv(const BatchPlan& plan, const std::vector<BatchResult>& results);
juce::String summaryJson(const BatchPlan& plan, const std::vector<BatchResult>& results);

// Writes the summaries asked for (an empty file: not that one), each complete or not at all.
void writeSummaries(const BatchPlan& plan, const std::vector<BatchResult>& results,
                    const juce::File& csv, const juce::File& json);

// The summaries of a batch's shards, all CSV or all JSON as written above, merged into the one
// summary the whole batch would have written: rows in batch order, totals counted again. Throws
// a usage Failure for summaries of different kinds or batches, a file that is in two of them,
// and one that is not such a summary; a file Failure when one cannot be read.
juce::String mergeSummaries(const std::vector<juce::File>& summaries);

} // namespace skyfold::render
