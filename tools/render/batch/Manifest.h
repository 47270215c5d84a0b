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
    juce::String error;       // why the line cannot be split into fields; empty when it can
};

// Reads a manifest: one render per line, fields separated by spaces or tabs, a field with
// spaces in "double" or 'single' quotes (or the space escaped with a backslash), blank lines
// and lines starting with # ignored. Throws a file Failure when it cannot be read; a line that
// cannot be split, holds a control byte or is not UTF-8, or has a field longer than any path is
// returned with its error, so every bad line can be reported at once. Takes time in proportion
// to the manifest's size.
std::vector<ManifestLine> readManifest(const juce::File& manifest);

// The fields of one line; throws a usage Failure naming what is wrong.
juce::StringArray splitManifestLine(const juce::String& line);

} // namespace skyfold::render
