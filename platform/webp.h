#pragma once

// The WebP encoder's steps, each on its own, so a caller can run them in the order it needs:
// a configuration from a preset (then adjusted and validated), a picture, pixel import from
// RGB, RGBA or BGRA rows, conversion to YUV with alpha, clean-up of fully transparent areas,
// encoding into a memory writer, and freeing the picture and the writer's buffer.
//
// Every call that can fail returns false (or an empty result) and never throws.

#include <cstdint>
#include <memory>
#include <span>

namespace platform::webp {

// The largest width and height a WebP picture can have.
inline constexpr int kMaxDimension = 16383;

enum class Preset { Default, Picture, Photo, Drawing, Icon, Text };
enum class ImageHint { Default, Picture, Photo, Graph };
enum class Colorspace { YUV420, YUV420A };

// The encoder's tuning. The numeric fields keep the encoder's own ranges so that a value out of
// range reaches validation, as it would with the encoder itself.
struct Config {
    int lossless = 0;  // 0 lossy, 1 lossless
    float quality = 75;
    int method = 4;  // 0 fast .. 6 slower and better
    ImageHint imageHint = ImageHint::Default;
    int targetSize = 0;
    float targetPSNR = 0;
    int segments = 4;
    int snsStrength = 50;
    int filterStrength = 60;
    int filterSharpness = 0;
    int filterType = 1;
    int autofilter = 0;
    int alphaCompression = 1;
    int alphaFiltering = 1;
    int alphaQuality = 100;
    int pass = 1;
    int showCompressed = 0;
    int preprocessing = 0;
    int partitions = 0;
    int partitionLimit = 0;
    int emulateJpegSize = 0;
    int threadLevel = 0;
    int lowMemory = 0;
    int nearLossless = 100;
    int exact = 0;
    int useDeltaPalette = 0;
    int useSharpYuv = 0;
    int qmin = 0;
    int qmax = 100;
};

// Fills config from the preset at the quality; false when the encoder library does not match
// the version this code was built against.
bool configInit(Config& config, Preset preset, float quality);
// True when every field lies in its valid range.
bool validateConfig(const Config& config);

enum class EncodeError {
    Ok,
    OutOfMemory,
    BitstreamOutOfMemory,
    NullParameter,
    InvalidConfiguration,
    BadDimension,
    Partition0Overflow,
    PartitionOverflow,
    BadWrite,
    FileTooBig,
    UserAbort,
    Other,
};

// Collects the encoder's output in memory.
class MemoryWriter {
  public:
    MemoryWriter();
    ~MemoryWriter();
    MemoryWriter(const MemoryWriter&) = delete;
    MemoryWriter& operator=(const MemoryWriter&) = delete;

    void init();
    std::span<const std::uint8_t> bytes() const;
    // Frees the collected bytes.
    void clear();

  private:
    friend class Picture;
    struct State;
    std::unique_ptr<State> state_;
};

// The picture handed to the encoder. Its memory is freed by free() (and, should the caller
// forget, by the destructor).
class Picture {
  public:
    Picture();
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // Resets every field; false on a library version mismatch.
    bool init();

    void setWidth(int width);
    void setHeight(int height);
    int width() const;
    int height() const;
    void setColorspace(Colorspace colorspace);
    Colorspace colorspace() const;
    // The encoder writes its output into this writer, which must outlive the encoding.
    void setWriter(MemoryWriter& writer);

    // Copies width x height pixels from rows bytesPerRow apart; false when out of memory or
    // when the size is not set.
    bool importRGB(const std::uint8_t* pixels, int bytesPerRow);
    bool importRGBA(const std::uint8_t* pixels, int bytesPerRow);
    bool importBGRA(const std::uint8_t* pixels, int bytesPerRow);

    // Converts imported ARGB samples to YUV (with alpha); false when there are none.
    bool argbToYUVA(Colorspace colorspace);
    // Flattens fully transparent blocks so they cost fewer bits.
    void cleanupTransparentArea();

    EncodeError errorCode() const;
    void free();

  private:
    friend bool encode(const Config& config, Picture& picture);
    struct State;
    std::unique_ptr<State> state_;
};

// Encodes the picture with the configuration into the picture's writer.
bool encode(const Config& config, Picture& picture);

}  // namespace platform::webp
