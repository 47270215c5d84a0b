#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace skyfold::render
{

// One render of a batch manifest: the input, the output and the per-file options.
struct ManifestLine
{
    int number = 0;           // in the file, from 1
    juce::StringArray fields; // INPUT OUTPUT [OPTION...]
};

// Reads a manifest: one render per line, fields separated by spaces or tabs, a field with
// spaces in "double" or 'single' quotes (or the space escaped with a backslash), blank lines
// and lines starting with # ignored. Throws a file Failure when it cannot be read and a usage
// Failure naming FILE:LINE when a line cannot be split, holds a control byte or is not UTF-8,
// or a field is longer than any path. Takes time in proportion to the manifest's size.
std::vector<ManifestLine> readManifest(const juce::File& manifest);

// The fields of one line; throws a usage Failure naming what is wrong.
juce::StringArray splitManifestLine(const juce::String& line);

} // namespace skyfold::render
