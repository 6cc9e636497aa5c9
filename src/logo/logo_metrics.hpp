#pragma once
// The measurements of a derived logo and the stored paths of its files.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "util/strict_json.hpp"

namespace tovrin::logo {

struct LogoMetrics {
    std::uint32_t width = 0;   // of the derived print image
    std::uint32_t height = 0;
    double aspect = 0;         // width / height
    double ink_density = 0;    // ink pixels / (width * height)
    std::array<int, 3> mean_color{0, 0, 0};
    std::string kind;          // "wordmark", "mark" or "tall"
    bool has_alpha = false;
    bool opaque_background = true;
    std::uint32_t source_width = 0;
    std::uint32_t source_height = 0;
};

struct LogoPaths {
    std::string original_path;
    std::string print_path;
    std::optional<std::string> knockout_path;
    LogoMetrics metrics;
};

// "wordmark" at an aspect of 2.5 or more, "tall" at 0.6 or less, else "mark".
const char* logo_kind_for_aspect(double aspect);

Json logo_metrics_to_json(const LogoMetrics& m);
// The compact JSON text stored in the settings' logo_meta column.
std::string logo_metrics_json(const LogoMetrics& m);
Json logo_paths_to_json(const LogoPaths& p);

}  // namespace tovrin::logo
