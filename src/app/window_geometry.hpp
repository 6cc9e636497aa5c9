#pragma once
// The main window's remembered geometry (".window-state.json" in the application data folder)
// and the rule that brings a remembered window back onto a visible monitor area.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

inline constexpr int kWindowWidth = 1360;
inline constexpr int kWindowHeight = 900;
inline constexpr int kWindowMinWidth = 960;
inline constexpr int kWindowMinHeight = 600;
inline constexpr const char* kWindowStateFile = ".window-state.json";

struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The six remembered properties of one window.
struct WindowGeometry {
    int x = 0;
    int y = 0;
    int width = kWindowWidth;
    int height = kWindowHeight;
    bool maximized = false;
    bool visible = true;
    bool decorated = true;
    bool fullscreen = false;
};

// Reads the entry of window `label` from the file's text; nothing when absent or unreadable.
std::optional<WindowGeometry> parse_window_state(std::string_view text, std::string_view label);
// The file's text with the entry of `label` replaced (other entries kept).
std::string window_state_text(std::string_view previous_text, std::string_view label, const WindowGeometry& g);

std::optional<WindowGeometry> load_window_state(const std::filesystem::path& file, std::string_view label);
// Written atomically; errors are reported on stderr only (geometry is not worth failing for).
void save_window_state(const std::filesystem::path& file, std::string_view label, const WindowGeometry& g);

// Fits a remembered geometry to the monitors' work areas (the primary first): the size is kept
// between the minimum and the work area, the window lies wholly inside the work area it
// overlaps most (the primary when it overlaps none), and it is always visible and decorated
// unless remembered undecorated.
WindowGeometry clamp_to_monitors(WindowGeometry g, const std::vector<ScreenRect>& work_areas);

}  // namespace tovrin
