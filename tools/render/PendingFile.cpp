#include "PendingFile.h"

#include "Failure.h"

namespace skyfold::render
{

PendingFile::PendingFile(const juce::File& target)
    : file(target, juce::TemporaryFile::useHiddenFile)
{
    if (target.isDirectory())
        failFile("cannot write " + target.getFullPathName() + ": it is a directory");
    if (!target.getParentDirectory().isDirectory())
        failFile("cannot write " + target.getFullPathName() + ": no such directory");
    output = std::make_unique<juce::FileOutputStream>(file.getFile());
    if (output->failedToOpen())
        failFile("cannot write " + target.getFullPathName() + ": " +
                 output->getStatus().getErrorMessage());
}

void PendingFile::check(bool ok) const
{
    if (!ok || output == nullptr || output->getStatus().failed())
        failFile("cannot write " + target().getFullPathName() +
                 (output != nullptr && output->getStatus().failed()
                      ? ": " + output->getStatus().getErrorMessage()
                      : juce::String()));
}

void PendingFile::commit()
{
    output->flush();
    check(true);
    output.reset();
    if (!file.overwriteTargetFileWithTemporary())
        failFile("cannot replace " + target().getFullPathName());
}

void writeFileAtomically(const juce::File& target, const void* data, size_t size)
{
    PendingFile pending(target);
    pending.check(pending.stream().write(data, size));
    pending.commit();
}

} // namespace skyfold::render
