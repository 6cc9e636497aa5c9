#pragma once
// The logo pipeline: from the bytes of a PNG, JPEG or WebP logo to a print image, a knockout
// image for logos with transparency, and the measurements the documents place it by.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "logo/image_kind.hpp"
#include "logo/logo_metrics.hpp"

namespace tovrin::logo {

// Everything derived from a source, before anything is written.
struct DerivedLogo {
    ImageKind source_kind = ImageKind::Png;
    LogoMetrics metrics;
    std::vector<std::uint8_t> print_png;                    // RGBA with transparency, else RGB
    std::optional<std::vector<std::uint8_t>> knockout_png;  // white with the print image's alpha
};

// Checks, decodes, crops to the ink, scales to at most 1200 pixels on the longer side, cleans,
// quantises, measures and encodes. Throws AppError with the pipeline's sentence.
DerivedLogo derive_logo(std::span<const std::uint8_t> source);

// The file key: the first 4 bytes of the source's SHA-256 in lower-case hexadecimal.
std::string logo_file_key(std::span<const std::uint8_t> source);

// Derives and writes into the asset store: the original (only when `original_path` is none),
// "logo-{key}-print.png" and, with transparency, "logo-{key}-knockout.png". Files that are
// already present are left as they are. Throws AppError.
LogoPaths derive_logo_images(const std::filesystem::path& data_dir, std::span<const std::uint8_t> source,
                             const std::optional<std::string>& original_path);

}  // namespace tovrin::logo
