#pragma once
// A decoded image: 8-bit RGBA pixels, row after row, four bytes per pixel.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace tovrin::logo {

struct FreeDeleter {
    void operator()(std::uint8_t* p) const { std::free(p); }
};
using PixelBuffer = std::unique_ptr<std::uint8_t[], FreeDeleter>;

// An uninitialised buffer of `size` bytes; throws std::bad_alloc. Large buffers are placed so
// that the system can back them with huge pages: first-touch page faults on a 256 MB image
// otherwise cost more than decoding it.
PixelBuffer allocate_pixels(std::size_t size);

struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // width * height * 4 bytes; left uninitialised on allocation, the decoder fills every byte.
    PixelBuffer pixels;
    // True when the decoder knows that every alpha value is 255 (no alpha channel, no tRNS),
    // which spares the transparency scan.
    bool known_opaque = false;

    std::size_t row_bytes() const { return static_cast<std::size_t>(width) * 4; }
    std::size_t byte_count() const { return row_bytes() * height; }
    std::uint8_t* row(std::uint32_t y) { return pixels.get() + row_bytes() * y; }
    const std::uint8_t* row(std::uint32_t y) const { return pixels.get() + row_bytes() * y; }
};

// Allocates the pixel buffer of a width x height image without zeroing it.
RgbaImage allocate_rgba(std::uint32_t width, std::uint32_t height);

}  // namespace tovrin::logo
