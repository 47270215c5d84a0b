#pragma once

#include <juce_core/juce_core.h>

namespace skyfold::test
{

// A state blob whose XML nests `levels` elements inside "PARAMETERS", built by hand: the
// framework's writer would recurse as deeply as its parser. The levels need no closing tags for
// the parser to descend, which keeps 50,000 of them within the state's size bound.
inline juce::MemoryBlock nestedStateBlob(int levels)
{
    const juce::String xml =
        "<?xml version=\"1.0\"?> <PARAMETERS>" + juce::String::repeatedString("<a>", levels);
    const auto length = xml.getNumBytesAsUTF8() + 1;
    juce::MemoryOutputStream blob;
    blob.write("VC2!", 4);
    blob.writeInt(static_cast<int>(length));
    blob.write(xml.toRawUTF8(), length);
    return blob.getMemoryBlock();
}

} // namespace skyfold::test
