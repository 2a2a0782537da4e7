#include <array>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/sim/media/image_codecs.h"

namespace platform::sim::media {

// One strip as read and, where the layouts differ, converted.
struct StripsInLayout::Strip {
    Bitmap read;
    Bitmap converted;
    std::vector<std::uint8_t*> readRows;
    std::vector<std::uint8_t*> rows;  // what the writer gets
    std::string error;                // why rows is empty
};

// The strips in a ring: the thread reads into the slots the writer has given back, and the writer
// keeps the strip it was last handed until it asks for the next.
struct StripsInLayout::Reader {
    static constexpr std::size_t kSlots = 3;

    Reader(ImageRows& rows, AlphaInfo writerLayout, int stripRows)
        : source(rows), layout(writerLayout) {
        for (Strip& strip : slots) {
            if (std::optional<Bitmap> read =
                    makeBitmap(rows.width(), stripRows, rows.alphaInfo())) {
                strip.read = std::move(*read);
            }
            for (int y = 0; y < strip.read.height; ++y) {
                strip.readRows.push_back(strip.read.row(y));
            }
        }
        thread = std::thread([this] { readAll(); });
    }

    ~Reader() {
        {
            const std::scoped_lock lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        thread.join();
    }

    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    void readAll() {
        readStrips();
        {
            const std::scoped_lock lock(mutex);
            readerDone = true;
        }
        changed.notify_all();
    }

    void readStrips() {
        int rowsRead = 0;
        bool failed = false;
        while (rowsRead < source.height() && !failed) {
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return stopping || filled < given + kSlots; });
                if (stopping) {
                    return;
                }
            }
            Strip& strip = slots[filled % kSlots];
            fill(strip);
            rowsRead += int(strip.rows.size());
            failed = strip.rows.empty();
            {
                const std::scoped_lock lock(mutex);
                ++filled;
            }
            changed.notify_all();
        }
    }

    void fill(Strip& strip) {
        strip.rows.clear();
        strip.error.clear();
        if (strip.readRows.empty()) {
            strip.error = "out of memory";
            return;
        }
        const int got = source.read(strip.readRows.data(), int(strip.readRows.size()), strip.error);
        if (got <= 0) {
            return;
        }
        if (layout == strip.read.alphaInfo) {
            strip.rows.assign(strip.readRows.begin(), strip.readRows.begin() + got);
            return;
        }
        // convertBitmap works pixel by pixel, so a strip converts to the rows the whole picture
        // would have.
        Bitmap rowsRead = strip.read;
        rowsRead.height = got;
        rowsRead.pixels.resize(rowsRead.bytesPerRow * std::size_t(got));
        strip.converted = convertBitmap(rowsRead, layout);
        for (int y = 0; y < strip.converted.height; ++y) {
            strip.rows.push_back(strip.converted.row(y));
        }
    }

    std::span<std::uint8_t* const> next(std::string& error) {
        std::unique_lock lock(mutex);
        if (holding) {
            ++given;
            holding = false;
            changed.notify_all();
        }
        const std::size_t wanted = taken;
        changed.wait(lock, [&] { return filled > wanted || readerDone; });
        if (filled <= wanted) {
            error = "the image has fewer rows than it announces";
            return {};
        }
        ++taken;
        holding = true;
        const Strip& strip = slots[wanted % kSlots];
        if (strip.rows.empty()) {
            error = strip.error;
        }
        return strip.rows;
    }

    ImageRows& source;
    const AlphaInfo layout;
    std::array<Strip, kSlots> slots;
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t filled = 0;  // strips the thread has filled
    std::size_t taken = 0;   // strips handed to the writer
    std::size_t given = 0;   // strips the writer is done with
    bool holding = false;    // the writer still uses the strip it took last
    bool stopping = false;
    bool readerDone = false;  // every row read, a strip failed, or stopped
    std::thread thread;
};

StripsInLayout::StripsInLayout(ImageRows& source, AlphaInfo layout, int stripRows)
    : reader_(std::make_unique<Reader>(source, layout, stripRows)) {}

StripsInLayout::~StripsInLayout() = default;

std::span<std::uint8_t* const> StripsInLayout::next(std::string& error) {
    return reader_->next(error);
}

}  // namespace platform::sim::media
