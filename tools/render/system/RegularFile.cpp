#include "system/RegularFile.h"

#include "system/Failure.h"
#include "system/SystemText.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace skyfold::render
{
RegularFile::RegularFile(const juce::File& file) : path(file)
{
    const auto name = file.getFullPathName();
    fd = open(name.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT)
        failFile(name + ": no such file");
    if (fd < 0)
        failFile("cannot read " + name + ": " + systemReason(errno));
    struct stat info = {};
    if (fstat(fd, &info) != 0)
    {
        const int error = errno;
        close(fd);
        failFile("cannot read " + name + ": " + systemReason(error));
    }
    if (!S_ISREG(info.st_mode))
    {
        close(fd);
        failFile(name + " is " + fileKind(info.st_mode) + ", not a regular file");
    }
    bytes = static_cast<juce::int64>(info.st_size);
}

RegularFile::~RegularFile()
{
    close(fd);
}

size_t RegularFile::readAt(juce::int64 offset, void* dest, size_t count) const
{
    size_t done = 0;
    while (done < count)
    {
        const auto got = pread(fd, static_cast<char*>(dest) + done, count - done,
                               static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            failFile("cannot read " + path.getFullPathName() + ": " + systemReason(errno));
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    return done;
}

juce::MemoryBlock readSmallFile(const juce::File& file, size_t maxBytes, const juce::String& what)
{
    const RegularFile input(file);
    if (input.size() > static_cast<juce::int64>(maxBytes))
        failFile(file.getFullPathName() + " holds " + juce::String(input.size()) +
                 " bytes, more than any " + what);
    juce::MemoryBlock data(static_cast<size_t>(input.size()));
    data.setSize(input.readAt(0, data.getData(), data.getSize()));
    return data;
}

} // namespace skyfold::render
