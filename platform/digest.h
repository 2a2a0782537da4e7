#pragma once

// Message digests (MD5, SHA-1, SHA-256, SHA-512) computed incrementally, so a file of any size
// can be digested in bounded memory: whoever reads the data feeds it in chunks.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class DigestAlgorithm { MD5, SHA1, SHA256, SHA512 };

// "MD5", "SHA1", "SHA256" or "SHA512", matched exactly (case-sensitive); nullopt otherwise.
std::optional<DigestAlgorithm> digestAlgorithmNamed(std::string_view name);
std::string_view digestAlgorithmName(DigestAlgorithm algorithm);
// Bytes in a finished digest: 16, 20, 32 or 64.
std::size_t digestLength(DigestAlgorithm algorithm);

enum class HexCase { Lower, Upper };

// Two hexadecimal digits per byte, first byte first.
std::string hexString(std::span<const std::uint8_t> bytes, HexCase letterCase = HexCase::Lower);

class Digest {
  public:
    explicit Digest(DigestAlgorithm algorithm);
    ~Digest();
    Digest(Digest&&) noexcept;
    Digest& operator=(Digest&&) noexcept;
    Digest(const Digest&) = delete;
    Digest& operator=(const Digest&) = delete;

    DigestAlgorithm algorithm() const { return algorithm_; }

    void update(std::span<const std::byte> chunk);
    void update(std::string_view chunk);

    // Ends this digest and starts a fresh one, so the object can be reused.
    std::vector<std::uint8_t> finish();
    std::string finishHex(HexCase letterCase = HexCase::Lower);

  private:
    struct Context;
    DigestAlgorithm algorithm_;
    std::unique_ptr<Context> context_;
};

// Digest of whole data held in memory.
std::vector<std::uint8_t> digestOf(DigestAlgorithm algorithm, std::string_view data);

// Streams the file through a fixed-size buffer (kFileChunkSize), so memory stays bounded
// whatever the file's size. nullopt when the file cannot be opened or read (also a folder).
// For the platform's own use: the system's code reads user files through the fs module and
// feeds a Digest itself.
constexpr std::size_t kFileChunkSize = std::size_t{1} << 20;
std::optional<std::vector<std::uint8_t>> digestFile(DigestAlgorithm algorithm,
                                                    const std::filesystem::path& path);

}  // namespace platform
