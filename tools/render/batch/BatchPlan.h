#pragma once

#include "cli/CommandLine.h"

#include <vector>

namespace skyfold::render
{

// One file of a batch: a one-file render of its own.
struct BatchJob
{
    juce::String name;  // the input as the summary names it
    juce::String where; // for messages: "list.txt:12", or the input
    size_t index = 0;   // its place in the whole batch, every shard together
    RenderRequest request;
};

struct BatchPlan
{
    std::vector<BatchJob> jobs;      // this shard's, in batch order
    size_t batchSize = 0;            // the jobs of every shard together
    int parallel = 1;                // renders at a time
    juce::String parallelNote;       // why `parallel` is less than asked for, if it is
    std::vector<juce::File> folders; // output folders to create before rendering
    int shardIndex = 1, shardCount = 1;
};

// Turns a batch command line into its jobs. Listed files and the audio files found in listed
// folders (recursively, hidden names skipped, in name order) are written to the folder of -o
// as NAME.BED.wav (NAME.714.wav for 7.1.4), keeping the folders' own layout below it; a
// manifest gives each line's input, output and options, relative paths taken from the
// manifest's folder. Each job keeps a record beside its bed (RenderRecord.h) and is rendered
// only when that shows a change, unless --force. Every job is checked before anything is
// rendered: the line's syntax, its options and settings (tried on a processor), that its input
// can be read and that its outputs' folders exist or can be made. Throws one usage Failure
// listing every problem found, each with its file or line.
BatchPlan planBatch(const Options& options);

// Indices of the `shard`-th (from 1) of `shards` slices of `count` jobs: every shards-th job
// from the shard-th on, so the slices are disjoint, cover every job and depend only on the
// order of the batch.
std::vector<size_t> shardSlice(size_t count, int shard, int shards);

} // namespace skyfold::render
