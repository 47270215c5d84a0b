#include "system/FileIdentity.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace skyfold::render
{
namespace
{

// The path with every link resolved, as far as it exists; the rest spelled as given.
std::string realPath(const juce::File& file)
{
    juce::StringArray rest;
    for (auto at = file;; at = at.getParentDirectory())
    {
        char resolved[PATH_MAX];
        if (realpath(at.getFullPathName().toRawUTF8(), resolved) != nullptr)
        {
            std::string path = resolved;
            for (int i = rest.size(); i-- > 0;)
                path += (path.back() == '/' ? "" : "/") + rest[i].toStdString();
            return path;
        }
        if (at.isRoot())
            return file.getFullPathName().toStdString();
        rest.add(at.getFileName());
    }
}

} // namespace

std::string fileIdentity(const juce::File& file)
{
    struct stat info = {};
    if (stat(file.getFullPathName().toRawUTF8(), &info) == 0)
        return "inode " + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
    return "path " + realPath(file);
}

bool isSameOrInside(const juce::File& inner, const juce::File& folder)
{
    const auto innerPath = realPath(inner), folderPath = realPath(folder);
    if (folderPath == "/")
        return true;
    return innerPath == folderPath || innerPath.rfind(folderPath + "/", 0) == 0;
}

} // namespace skyfold::render
