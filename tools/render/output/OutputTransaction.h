#pragma once

#include "output/PendingFile.h"

#include <memory>
#include <vector>

namespace skyfold::render
{

// Every output of one run, committed together: each is written to its own PendingFile, and
// only when all of them are complete and on disk are they renamed into place. A failure at any
// point, the renames included, leaves every target as it was and no temporary file behind.
class OutputTransaction
{
public:
    // Opens the temporary file for `target`; throws like PendingFile does. The reference stays
    // valid for the transaction's life.
    PendingFile& add(const juce::File& target);

    // Finishes every file, then moves them all into place. Throws a file Failure, after putting
    // back whatever it had already replaced, when any step fails.
    void commit();

private:
    std::vector<std::unique_ptr<PendingFile>> files;
};

} // namespace skyfold::render
