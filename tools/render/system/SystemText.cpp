#include "system/SystemText.h"

#include <cstring>
#include <sys/stat.h>

namespace skyfold::render
{

juce::String systemReason(int error)
{
    return juce::String::fromUTF8(std::strerror(error));
}

juce::String fileKind(mode_t mode)
{
    if (S_ISREG(mode))
        return "a regular file";
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISFIFO(mode))
        return "a fifo";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "a special file";
}

} // namespace skyfold::render
