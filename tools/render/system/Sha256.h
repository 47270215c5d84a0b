#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace skyfold::render
{

// SHA-256 of bytes fed in pieces; `hex()` gives the digest as 64 lower-case hex digits.
class Sha256
{
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void add(const void* data, size_t size);
    void add(const juce::String& text) { add(text.toRawUTF8(), text.getNumBytesAsUTF8()); }
    juce::String hex(); // ends the hash

private:
    struct Context;
    std::unique_ptr<Context> context;
};

} // namespace skyfold::render
