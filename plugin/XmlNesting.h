#pragma once

#include <juce_core/juce_core.h>

namespace skyfold::plugin
{

enum class XmlShape
{
    plain,     // plain XML whose elements nest no deeper than the limit
    tooDeep,   // nests deeper than the limit
    unreadable // not plain XML (see below)
};

// Measures how deeply a text's elements nest without building anything, so a hostile text can
// be refused before the XML parser, which recurses once per level, ever sees it. The measure
// follows the parser's own reading of elements, attributes, comments, character data, the five
// named and numeric entities, and processing instructions before the root element. Anything
// else is unreadable: a document type (its entities can expand into elements), another entity,
// a processing instruction inside an element (the parser can loop for ever on one), a broken
// tag, a text that ends inside an element. The parser may read such text in ways the measure
// cannot bound, and the plug-in never writes it.
XmlShape measureXmlNesting(const juce::String& text, int maxDepth);

} // namespace skyfold::plugin
