#include "XmlNesting.h"

#include <cstring>

namespace skyfold::plugin
{

namespace
{

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The parser's name characters within ASCII. Other names are unreadable here.
bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == ':' || c == '.';
}

bool isDigit(char c, bool hex)
{
    return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
}

class Scanner
{
public:
    explicit Scanner(const juce::String& text)
        : p(text.toRawUTF8()), end(p + text.getNumBytesAsUTF8())
    {
    }

    XmlShape measure(int maxDepth)
    {
        if (!skipSpace(true) || !startsWith("<"))
            return XmlShape::unreadable;
        int depth = 0;
        // Each round starts at the '<' of an element and ends at the '<' of the next one.
        for (;;)
        {
            ++p;
            if (!name())
                return XmlShape::unreadable;
            if (++depth > maxDepth)
                return XmlShape::tooDeep;
            const auto tag = attributes();
            if (tag == Tag::broken)
                return XmlShape::unreadable;
            if (tag == Tag::empty && --depth == 0)
                return XmlShape::plain;
            if (!content(depth))
                return XmlShape::unreadable;
            if (depth == 0)
                return XmlShape::plain; // the parser reads nothing after the root element
        }
    }

private:
    enum class Tag
    {
        open,  // ended with '>': content follows
        empty, // ended with "/>"
        broken
    };

    bool startsWith(const char* s) const
    {
        const auto n = std::strlen(s);
        return static_cast<std::size_t>(end - p) >= n && std::memcmp(p, s, n) == 0;
    }

    // `lower` is in lower case.
    bool startsWithIgnoringCase(const char* lower) const
    {
        const auto n = std::strlen(lower);
        if (static_cast<std::size_t>(end - p) < n)
            return false;
        for (std::size_t i = 0; i < n; ++i)
            if (juce::CharacterFunctions::toLowerCase(static_cast<juce::juce_wchar>(p[i])) !=
                static_cast<juce::juce_wchar>(lower[i]))
                return false;
        return true;
    }

    bool skipPast(const char* marker)
    {
        for (; p < end; ++p)
            if (startsWith(marker))
            {
                p += std::strlen(marker);
                return true;
            }
        return false;
    }

    // A run the parser passes over whole: from its opening to its closing marker.
    struct Run
    {
        const char* open;
        const char* close;
    };
    static constexpr Run comment{"<!--", "-->"};
    static constexpr Run instruction{"<?", "?>"};
    static constexpr Run characterData{"<![CDATA[", "]]>"};

    enum class Skipped
    {
        none,
        run,
        unterminated
    };

    template <std::size_t N> Skipped skipRun(const Run (&runs)[N])
    {
        for (const auto& run : runs)
            if (startsWith(run.open))
            {
                p += std::strlen(run.open);
                return skipPast(run.close) ? Skipped::run : Skipped::unterminated;
            }
        return Skipped::none;
    }

    // Space and comments, which the parser skips wherever it skips space, and before the root
    // element processing instructions too. Inside an element an instruction is refused: the
    // parser loops for ever on one that text follows.
    bool skipSpace(bool inProlog = false)
    {
        for (;;)
        {
            while (p < end && isSpace(*p))
                ++p;
            const auto skipped = inProlog ? skipRun({comment, instruction}) : skipRun({comment});
            if (skipped != Skipped::run)
                return skipped == Skipped::none && (inProlog || !startsWith(instruction.open));
        }
    }

    bool name()
    {
        const char* start = p;
        while (p < end && isNameChar(*p))
            ++p;
        return p != start;
    }

    // At '&': one of the entities the parser resolves to a single character.
    bool entity()
    {
        ++p;
        for (const char* named : {"amp;", "quot;", "apos;", "lt;", "gt;"})
            if (startsWithIgnoringCase(named))
            {
                p += std::strlen(named);
                return true;
            }
        if (p >= end || *p != '#')
            return false;
        ++p;
        const bool hex = p < end && (*p == 'x' || *p == 'X');
        if (hex)
            ++p;
        int digits = 0;
        for (; p < end && isDigit(*p, hex); ++p)
            ++digits;
        if (digits == 0 || digits > (hex ? 8 : 12) || p >= end || *p != ';')
            return false;
        ++p;
        return true;
    }

    bool quoted()
    {
        const char quote = *p++;
        while (p < end && *p != quote)
            if (*p != '&')
                ++p;
            else if (!entity())
                return false;
        if (p >= end)
            return false;
        ++p;
        return true;
    }

    // After an element's name: its attributes, up to "/>" or '>'.
    Tag attributes()
    {
        for (;;)
        {
            if (!skipSpace())
                return Tag::broken;
            if (startsWith("/>"))
            {
                p += 2;
                return Tag::empty;
            }
            if (startsWith(">"))
            {
                ++p;
                return Tag::open;
            }
            if (!name() || !skipSpace() || !startsWith("="))
                return Tag::broken;
            ++p;
            if (!skipSpace() || !(startsWith("\"") || startsWith("'")) || !quoted())
                return Tag::broken;
        }
    }

    // Text, comments and closing tags, until the '<' of the next element or until the root
    // element closes (depth 0). False for anything unreadable.
    bool content(int& depth)
    {
        while (p < end)
        {
            if (*p == '&')
            {
                if (!entity())
                    return false;
            }
            else if (*p != '<')
            {
                ++p;
            }
            else if (const auto skipped = skipRun({comment, characterData});
                     skipped != Skipped::none)
            {
                if (skipped == Skipped::unterminated)
                    return false;
            }
            else if (startsWith("</"))
            {
                if (!skipPast(">"))
                    return false;
                if (--depth == 0)
                    return true;
            }
            else
            {
                return true; // the next element
            }
        }
        return false;
    }

    const char* p;
    const char* const end;
};

} // namespace

XmlShape measureXmlNesting(const juce::String& text, int maxDepth)
{
    return Scanner(text).measure(maxDepth);
}

} // namespace skyfold::plugin
