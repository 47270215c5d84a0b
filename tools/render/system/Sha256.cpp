#include "system/Sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace skyfold::render
{

struct Sha256::Context
{
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(md); }
};

Sha256::Sha256() : context(std::make_unique<Context>())
{
    if (context->md == nullptr || EVP_DigestInit_ex(context->md, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("cannot start a SHA-256 hash");
}

Sha256::~Sha256() = default;

void Sha256::add(const void* data, size_t size)
{
    EVP_DigestUpdate(context->md, data, size);
}

juce::String Sha256::hex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context->md, digest, &length);
    return juce::String::toHexString(digest, (int)length, 0);
}

} // namespace skyfold::render
