#include "XmlNesting.h"

#include <gtest/gtest.h>

using skyfold::plugin::measureXmlNesting;
using skyfold::plugin::XmlShape;

namespace
{

int depthOf(const juce::XmlElement& element)
{
    int deepest = 0;
    for (const auto* child : element.getChildIterator())
        deepest = std::max(deepest, depthOf(*child));
    return element.isTextElement() ? 0 : 1 + deepest;
}

juce::String repeated(const char* piece, int times)
{
    return juce::String::repeatedString(piece, times);
}

} // namespace

TEST(XmlNesting, MeasuresAsTheParserReadsAndRefusesWhatItCannotBound)
{
    struct Case
    {
        const char* what;
        juce::String text;
        XmlShape shape; // with a limit of 3 levels
    };
    const Case cases[] = {
        {"one element", "<a/>", XmlShape::plain},
        {"declaration, attributes, text", "<?xml version=\"1.0\"?> <a x=\"1\" y='2'>t<b/></a>",
         XmlShape::plain},
        {"three levels", "<a><b><c/></b></a>", XmlShape::plain},
        {"four levels", "<a><b><c><d/></c></b></a>", XmlShape::tooDeep},
        {"siblings do not add up", "<a><b><c/></b><b><c/></b></a>", XmlShape::plain},
        {"a closer in a comment", "<a><!--</a>--><b><c><d/></c></b></a>", XmlShape::tooDeep},
        {"a closer in a value", "<a x=\"/>\"><b y='</b>'><c><d/></c></b></a>", XmlShape::tooDeep},
        {"a closer in character data", "<a><![CDATA[</a>]]><b><c><d/></c></b></a>",
         XmlShape::tooDeep},
        {"a comment inside a tag", "<a <!-- /> --> ><b><c><d/></c></b></a>", XmlShape::tooDeep},
        {"instructions before the root", "<?xml version=\"1.0\"?><?pi </a> ?><a/>",
         XmlShape::plain},
        {"an instruction inside an element", "<a><?pi?>t</a>", XmlShape::unreadable},
        {"what follows the root is not read", "<a/><b><c><d>", XmlShape::plain},
        {"the five entities and numbers", "<a x=\"&amp;&quot;&#60;&#x3C;\">&lt;&GT;&apos;</a>",
         XmlShape::plain},
        {"a document type", "<!DOCTYPE a [<!ENTITY e \"<b><c><d/></c></b>\">]><a>&e;</a>",
         XmlShape::unreadable},
        {"another entity", "<a>&e;</a>", XmlShape::unreadable},
        {"an entity running past its quote", "<a x=\"&\"/><b y=\";\"/>", XmlShape::unreadable},
        {"no closing tag", "<a><b>", XmlShape::unreadable},
        {"an unterminated value", "<a x=\"1>", XmlShape::unreadable},
        {"an unterminated comment", "<a><!-- </a>", XmlShape::unreadable},
        {"an unquoted value", "<a x=1/>", XmlShape::unreadable},
        {"a space before the name", "< a/>", XmlShape::unreadable},
        {"nothing", "", XmlShape::unreadable},
        {"50,000 levels", repeated("<a>", 50000) + repeated("</a>", 50000), XmlShape::tooDeep},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(measureXmlNesting(c.text, 3), c.shape);
        if (c.shape == XmlShape::plain)
        {
            const auto xml = juce::parseXML(c.text);
            ASSERT_NE(xml, nullptr);
            EXPECT_LE(depthOf(*xml), 3);
        }
    }
}

// Texts built from the pieces that could mislead a measure: whenever it calls one plain, the
// parser's tree is no deeper than the limit.
TEST(XmlNesting, NeverUnderstatesWhatTheParserBuilds)
{
    const char* pieces[] = {"<a>",  "</a>", "<b/>",      "<c x='", "'>", "\"", "/>",
                            "<!--", "-->",  "<![CDATA[", "]]>",    "<?", "?>", "&amp;",
                            "&e;",  " ",    ">",         "<",      "t"};
    juce::Random random(77);
    int plain = 0;
    for (int round = 0; round < 100000; ++round)
    {
        juce::String text = "<r>";
        for (int n = random.nextInt(30); n > 0; --n)
            text << pieces[random.nextInt(static_cast<int>(std::size(pieces)))];
        if (measureXmlNesting(text, 4) != XmlShape::plain)
            continue;
        ++plain;
        if (const auto xml = juce::parseXML(text))
        {
            ASSERT_LE(depthOf(*xml), 4) << text;
        }
    }
    EXPECT_GT(plain, 2500);
}
