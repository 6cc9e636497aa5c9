/*
 * Hands out uninitialised pixel memory for decoders to fill. allocate_rgba sets the dimensions
 * first, because byte_count derives the buffer size from them.
 */
#include "logo/rgba_image.hpp"

#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tovrin::logo {

PixelBuffer allocate_pixels(std::size_t size) {
    constexpr std::size_t kHugePage = 2u << 20;
    void* p = nullptr;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (size >= 16 * kHugePage) {
        // aligned_alloc wants a multiple of the alignment, so 33 MiB is rounded up to 34 MiB.
        const std::size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
        p = std::aligned_alloc(kHugePage, rounded);
        if (p != nullptr) ::madvise(p, rounded, MADV_HUGEPAGE);  // a hint; failure changes nothing
    }
#endif
    // Also the fallback when the aligned request fails. One byte for size zero keeps null meaning
    // failure alone.
    if (p == nullptr) p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    return PixelBuffer(static_cast<std::uint8_t*>(p));
}

RgbaImage allocate_rgba(std::uint32_t width, std::uint32_t height) {
    RgbaImage img;
    img.width = width;
    img.height = height;
    img.pixels = allocate_pixels(img.byte_count());
    return img;
}

}  // namespace tovrin::logo
