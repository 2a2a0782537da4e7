/*
 * Hashes data with MD5, SHA-1, SHA-256 or SHA-512 through OpenSSL's EVP interface. Each Digest
 * owns one context, which the constructor starts and finish restarts, so one object can hash
 * several inputs in turn. Any failed step clears the usable flag. After that, updates are ignored
 * and finish returns an empty vector, which callers take as failure.
 */
#include "platform/digest.h"

#include <openssl/evp.h>

#include "platform/log.h"

namespace platform {
namespace {

// Maps the enum to OpenSSL's digest; a value outside the four cases yields nullptr.
const EVP_MD* evpDigest(DigestAlgorithm algorithm) {
    switch (algorithm) {
        case DigestAlgorithm::MD5:
            return EVP_md5();
        case DigestAlgorithm::SHA1:
            return EVP_sha1();
        case DigestAlgorithm::SHA256:
            return EVP_sha256();
        case DigestAlgorithm::SHA512:
            return EVP_sha512();
    }
    return nullptr;
}

struct ContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

struct Digest::Context {
    std::unique_ptr<EVP_MD_CTX, ContextDeleter> evp{EVP_MD_CTX_new()};
    // A digest the crypto library refused (a policy that forbids MD5, no memory) yields an empty
    // result rather than a wrong one.
    bool usable = false;
};

namespace {

// Initialises the context for the algorithm and logs the algorithm's name when that fails; a null
// context from a failed allocation also counts as failure.
bool start(EVP_MD_CTX* context, DigestAlgorithm algorithm) {
    if (context != nullptr && EVP_DigestInit_ex(context, evpDigest(algorithm), nullptr) == 1) {
        return true;
    }
    log::error("the {} digest is not available", digestAlgorithmName(algorithm));
    return false;
}

}  // namespace

Digest::Digest(DigestAlgorithm algorithm)
    : algorithm_(algorithm), context_(std::make_unique<Context>()) {
    context_->usable = start(context_->evp.get(), algorithm_);
}

Digest::~Digest() = default;
Digest::Digest(Digest&&) noexcept = default;
Digest& Digest::operator=(Digest&&) noexcept = default;

void Digest::update(std::span<const std::byte> chunk) {
    if (context_ == nullptr || !context_->usable || chunk.empty()) {
        return;
    }
    if (EVP_DigestUpdate(context_->evp.get(), chunk.data(), chunk.size()) != 1) {
        context_->usable = false;
    }
}

void Digest::update(std::string_view chunk) {
    update(std::as_bytes(std::span(chunk)));
}

// For example, SHA256 fills 32 of the EVP_MAX_MD_SIZE bytes and the vector is trimmed to that
// length. On failure the length stays 0, giving an empty result, and a moved-from Digest with no
// context also returns empty.
std::vector<std::uint8_t> Digest::finish() {
    if (context_ == nullptr) {
        return {};
    }
    std::vector<std::uint8_t> result(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    if (!context_->usable || EVP_DigestFinal_ex(context_->evp.get(), result.data(), &length) != 1) {
        length = 0;
    }
    result.resize(length);
    // Restarting here lets the same Digest hash a fresh input without being rebuilt.
    context_->usable = start(context_->evp.get(), algorithm_);
    return result;
}

std::string Digest::finishHex(HexCase letterCase) {
    return hexString(finish(), letterCase);
}

std::vector<std::uint8_t> digestOf(DigestAlgorithm algorithm, std::string_view data) {
    Digest digest(algorithm);
    digest.update(data);
    return digest.finish();
}

}  // namespace platform
