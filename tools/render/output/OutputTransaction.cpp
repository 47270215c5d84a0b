#include "output/OutputTransaction.h"

#include "system/Failure.h"
#include "system/SystemText.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace skyfold::render
{
namespace
{

// How one temporary file went into place, so that it can be undone.
enum class Placed
{
    swapped,  // exchanged with the old target, which now sits under the temporary name
    created,  // there was no old target
    replaced, // renamed over an old target on a file system that cannot exchange names
};

// Empty when the temporary file is in place, else why not.
juce::String moveIntoPlace(const std::string& temp, const std::string& target, Placed& placed)
{
    struct stat info = {};
    if (lstat(target.c_str(), &info) == 0)
    {
        if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode))
            return "it is no longer a regular file";
        if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0)
        {
            placed = Placed::swapped;
            return {};
        }
        // File systems without the exchange get a plain rename, which cannot be undone.
        placed = errno == ENOENT ? Placed::created : Placed::replaced;
        if (errno != EINVAL && errno != ENOSYS && errno != ENOENT)
            return systemReason(errno);
    }
    else
        placed = Placed::created;
    return std::rename(temp.c_str(), target.c_str()) == 0 ? juce::String() : systemReason(errno);
}

void undo(Placed placed, const std::string& temp, const std::string& target)
{
    if (placed == Placed::swapped)
        renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE);
    else if (placed == Placed::created)
        std::rename(target.c_str(), temp.c_str());
}

std::string targetPath(const PendingFile& file)
{
    return file.target().getFullPathName().toStdString();
}

void syncDirectory(const juce::File& directory)
{
    const int fd = open(directory.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0)
    {
        fsync(fd);
        close(fd);
    }
}

} // namespace

PendingFile& OutputTransaction::add(const juce::File& target)
{
    return *files.emplace_back(std::make_unique<PendingFile>(target));
}

void OutputTransaction::commit()
{
    for (auto& file : files)
        file->finish();

    std::vector<Placed> done;
    for (auto& file : files)
    {
        Placed placed = Placed::created;
        const auto problem = moveIntoPlace(file->temporaryPath(), targetPath(*file), placed);
        if (problem.isNotEmpty())
        {
            for (size_t i = done.size(); i-- > 0;)
                undo(done[i], files[i]->temporaryPath(), targetPath(*files[i]));
            failFile("cannot replace " + file->target().getFullPathName() + ": " + problem);
        }
        done.push_back(placed);
    }
    // The old contents of exchanged targets now sit under the temporary names, and the
    // PendingFiles remove them; renamed ones are gone from there.
    for (size_t i = 0; i < files.size(); ++i)
    {
        if (done[i] != Placed::swapped)
            files[i]->release();
        syncDirectory(files[i]->target().getParentDirectory());
    }
}

} // namespace skyfold::render
