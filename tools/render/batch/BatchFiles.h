#pragma once

#include "batch/BatchPlan.h"

#include <utility>
#include <vector>

namespace skyfold::render
{

// What a batch reads and writes, compared by the files the paths name (links and other
// spellings alike): no two writes (a job's outputs, --json, --save-state, the summaries) name
// one file, and no write names a file the batch reads (an input, a state, the manifest). A
// job may save the state it read, as a one-file render may; a state one job writes is read by
// no other, as which of them would come first depends on the order the renders end in.
// `summaries` pairs each summary's option with its file. Throws a usage Failure naming the
// line or option and the file.
void checkBatchFiles(const std::vector<BatchJob>& jobs, const juce::File& manifest,
                     const std::vector<std::pair<juce::String, juce::File>>& summaries);

} // namespace skyfold::render
