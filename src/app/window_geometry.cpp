/*
 * Keeps window positions and sizes as a JSON object keyed by window label, and fits a remembered
 * one to the current work areas. Loading picks one label's entry out of the file's text; saving
 * reads the old text first so that other labels survive, then replaces the whole file. Failures
 * end here: loading answers nothing, saving prints a message. Loading does not fit the geometry,
 * so clamp_to_monitors is a separate step for the caller.
 */
#include "app/window_geometry.hpp"

#include <algorithm>
#include <iostream>

#include "util/file_ops.hpp"
#include "util/strict_json.hpp"

namespace tovrin {

namespace {

// A gap between the two gives a negative width or height. Both must be positive, since two
// negatives would multiply to a positive area.
long long overlap(const WindowGeometry& g, const ScreenRect& r) {
    long long w = std::min<long long>(g.x + g.width, r.x + r.width) - std::max(g.x, r.x);
    long long h = std::min<long long>(g.y + g.height, r.y + r.height) - std::max(g.y, r.y);
    return (w > 0 && h > 0) ? w * h : 0;
}

// A window as large as the area or larger starts at the area's edge; without this return the upper
// bound of std::clamp could fall below the lower one. Position 1000 with size 1360 in an area from
// 0 to 1920 gives 560.
int clamp_position(int pos, int size, int area_pos, int area_size) {
    if (size >= area_size) return area_pos;
    return std::clamp(pos, area_pos, area_pos + area_size - size);
}

}  // namespace

std::optional<WindowGeometry> parse_window_state(std::string_view text, std::string_view label) {
    try {
        std::optional<Json> parsed = parse_json_loose(text);
        if (!parsed || !parsed->is_object()) return std::nullopt;
        SortedJson all = *parsed;
        auto it = all.find(std::string(label));
        if (it == all.end() || !it->is_object()) return std::nullopt;
        const SortedJson& e = *it;
        WindowGeometry g;
        // A missing key or a value of another type leaves the default from WindowGeometry, so a
        // partial entry still loads.
        auto read_int = [&](const char* key, int& out) {
            auto f = e.find(key);
            if (f != e.end() && f->is_number_integer()) out = f->get<int>();
        };
        auto read_bool = [&](const char* key, bool& out) {
            auto f = e.find(key);
            if (f != e.end() && f->is_boolean()) out = f->get<bool>();
        };
        read_int("x", g.x);
        read_int("y", g.y);
        read_int("width", g.width);
        read_int("height", g.height);
        read_bool("maximized", g.maximized);
        read_bool("visible", g.visible);
        read_bool("decorated", g.decorated);
        read_bool("fullscreen", g.fullscreen);
        return g;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string window_state_text(std::string_view previous_text, std::string_view label, const WindowGeometry& g) {
    SortedJson all = SortedJson::object();
    try {
        std::optional<Json> prev = parse_json_loose(previous_text);
        // Text that holds no JSON object leaves the empty one, and the result then has this
        // label's entry alone.
        if (prev && prev->is_object()) all = *prev;
    } catch (const std::exception&) {
    }
    all[std::string(label)] = SortedJson{{"x", g.x},
                                         {"y", g.y},
                                         {"width", g.width},
                                         {"height", g.height},
                                         {"maximized", g.maximized},
                                         {"visible", g.visible},
                                         {"decorated", g.decorated},
                                         {"fullscreen", g.fullscreen}};
    return all.dump(2);
}

std::optional<WindowGeometry> load_window_state(const std::filesystem::path& file, std::string_view label) {
    try {
        auto bytes = read_file_bytes(file);
        return parse_window_state(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                  label);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void save_window_state(const std::filesystem::path& file, std::string_view label, const WindowGeometry& g) {
    std::string previous;
    try {
        auto bytes = read_file_bytes(file);
        previous.assign(bytes.begin(), bytes.end());
    } catch (const std::exception&) {
    }
    try {
        write_file_atomically(file, window_state_text(previous, label, g));
    } catch (const std::exception& e) {
        std::cerr << "Could not save the window state: " << e.what() << std::endl;
    }
}

WindowGeometry clamp_to_monitors(WindowGeometry g, const std::vector<ScreenRect>& work_areas) {
    g.visible = true;
    // Raised before the overlap is measured, and also when no work area is known.
    g.width = std::max(g.width, kWindowMinWidth);
    g.height = std::max(g.height, kWindowMinHeight);
    if (work_areas.empty()) return g;
    const ScreenRect* best = &work_areas.front();
    long long best_overlap = 0;
    for (const auto& r : work_areas) {
        long long o = overlap(g, r);
        // Strictly greater, so on a tie the earlier area wins and without any overlap the first
        // one stays.
        if (o > best_overlap) {
            best_overlap = o;
            best = &r;
        }
    }
    const ScreenRect& area = *best;
    // The inner max keeps the clamp bounds in order when the area is smaller than the minimum: an
    // area 800 wide gives width 960, which clamp_position then puts at the area's left edge.
    g.width = std::clamp(g.width, kWindowMinWidth, std::max(kWindowMinWidth, area.width));
    g.height = std::clamp(g.height, kWindowMinHeight, std::max(kWindowMinHeight, area.height));
    g.x = clamp_position(g.x, g.width, area.x, area.width);
    g.y = clamp_position(g.y, g.height, area.y, area.height);
    return g;
}

}  // namespace tovrin
