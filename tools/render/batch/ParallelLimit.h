#pragma once

#include <juce_core/juce_core.h>

namespace skyfold::render
{

// How many renders a batch runs at a time, and why when fewer than asked for.
struct ParallelLimit
{
    int jobs = 1;
    juce::String note; // empty when `jobs` is what was asked for
};

// What a worker takes of this process's descriptors (the two pipes it is read through) and of
// its user's processes (a render's threads, as counted on a running one).
constexpr int descriptorsPerWorker = 2;
constexpr int threadsPerWorker = 4;

// `wanted` renders at a time, or as many as the descriptors this process may open beside those
// it has open (`openDescriptors`) and the processes its user may run leave room for, given the
// soft limits `descriptorLimit` and `processLimit` (RLIM_INFINITY for none).
ParallelLimit limitParallel(int wanted, long openDescriptors, unsigned long descriptorLimit,
                            unsigned long processLimit);

// The same, with this process's limits and open descriptors.
ParallelLimit limitParallel(int wanted);

} // namespace skyfold::render
