#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace skyfold::render
{

// Which file a path names, whatever its spelling or the links on its way: "inode DEV:INO" for a
// file that exists, and for one that does not exist yet the real path of its nearest existing
// folder with the rest of the path below it. Two paths name the same file exactly when their
// identities are equal.
std::string fileIdentity(const juce::File& file);

// `inner` is `folder` or lies below it, links followed.
bool isSameOrInside(const juce::File& inner, const juce::File& folder);

} // namespace skyfold::render
