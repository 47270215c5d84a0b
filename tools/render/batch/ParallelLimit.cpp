#include "batch/ParallelLimit.h"

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

namespace skyfold::render
{
namespace
{

// Descriptors the batch itself opens beside its workers' pipes: three more pipes while a worker
// starts, the summaries being written and their locks, a file being checked for completeness.
constexpr long batchDescriptors = 16;

long countOpenDescriptors()
{
    DIR* const folder = opendir("/proc/self/fd");
    if (folder == nullptr)
        return batchDescriptors;
    long count = -1; // the folder's own descriptor
    while (const dirent* entry = readdir(folder))
        count += entry->d_name[0] != '.' ? 1 : 0;
    closedir(folder);
    return count;
}

unsigned long softLimit(int resource)
{
    rlimit limit{};
    return getrlimit(resource, &limit) == 0 ? limit.rlim_cur : RLIM_INFINITY;
}

} // namespace

ParallelLimit limitParallel(int wanted, long openDescriptors, unsigned long descriptorLimit,
                            unsigned long processLimit)
{
    ParallelLimit limit{wanted, {}};
    const auto cap = [&](unsigned long room, const juce::String& why)
    {
        const int most =
            static_cast<int>(std::max<unsigned long>(1, std::min<unsigned long>(room, 1u << 20)));
        if (most < limit.jobs)
        {
            limit.jobs = most;
            limit.note = "-j " + juce::String(wanted) + " is more than " + why +
                         " leave room for: " + juce::String(most) + " at a time";
        }
    };
    if (descriptorLimit != RLIM_INFINITY)
    {
        const long spare = static_cast<long>(std::min<unsigned long>(descriptorLimit, 1ul << 30)) -
                           openDescriptors - batchDescriptors;
        cap(static_cast<unsigned long>(std::max(0l, spare)) / descriptorsPerWorker,
            "the " + juce::String(static_cast<juce::int64>(descriptorLimit)) +
                " files this process may open (ulimit -n)");
    }
    if (processLimit != RLIM_INFINITY)
        cap(processLimit / threadsPerWorker,
            "the " + juce::String(static_cast<juce::int64>(processLimit)) +
                " processes its user may run (ulimit -u)");
    return limit;
}

ParallelLimit limitParallel(int wanted)
{
    // The process limit binds no one with the privileges to pass it.
    return limitParallel(wanted, countOpenDescriptors(), softLimit(RLIMIT_NOFILE),
                         geteuid() == 0 ? RLIM_INFINITY : softLimit(RLIMIT_NPROC));
}

} // namespace skyfold::render
