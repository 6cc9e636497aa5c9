/*
 * Exercises restoring a window's saved placement: clamp_to_monitors fits a stored rectangle to the
 * current work areas, and the state functions carry it to and from a JSON file with one entry per
 * window name. Reading reports absent or unusable state as an empty result.
 */
#include <gtest/gtest.h>

#include "app/window_geometry.hpp"
#include "support/temp_home.hpp"

namespace tovrin {
namespace {

struct ClampCase {
    const char* what;
    WindowGeometry in;
    WindowGeometry out;
};

WindowGeometry g(int x, int y, int w, int h) {
    WindowGeometry r;
    r.x = x;
    r.y = y;
    r.width = w;
    r.height = h;
    return r;
}

TEST(WindowGeometry, ClampsIntoTheMonitorItOverlapsMost) {
    // A 1920x1050 primary work area and a 1280x1024 monitor to its right.
    const std::vector<ScreenRect> areas{{0, 30, 1920, 1050}, {1920, 0, 1280, 1024}};
    // A window that sticks out is pushed back just far enough to touch the edge, not centred. Far
    // off screen, x = 0 + 1920 - 1360 = 560 and y = 30 + 1050 - 900 = 180; on the second monitor,
    // x = 1920 + 1280 - 1000 = 2200 and y = 0 + 1024 - 700 = 324.
    const ClampCase cases[] = {
        {"fits: unchanged", g(100, 100, 1360, 900), g(100, 100, 1360, 900)},
        {"far off screen: back on the primary", g(9000, 9000, 1360, 900), g(560, 180, 1360, 900)},
        {"negative position", g(-500, -40, 1360, 900), g(0, 30, 1360, 900)},
        {"below the minimum", g(10, 40, 300, 200), g(10, 40, 960, 600)},
        {"larger than the work area", g(0, 0, 5000, 3000), g(0, 30, 1920, 1050)},
        {"mostly on the second monitor stays there", g(2000, 100, 1000, 700), g(2000, 100, 1000, 700)},
        {"hanging off the second monitor's right edge", g(2800, 500, 1000, 700), g(2200, 324, 1000, 700)},
    };
    for (const auto& c : cases) {
        WindowGeometry r = clamp_to_monitors(c.in, areas);
        EXPECT_EQ(r.x, c.out.x) << c.what;
        EXPECT_EQ(r.y, c.out.y) << c.what;
        EXPECT_EQ(r.width, c.out.width) << c.what;
        EXPECT_EQ(r.height, c.out.height) << c.what;
    }
}

TEST(WindowGeometry, NeverRestoresInvisibleOrBelowTheMinimumOnATinyScreen) {
    WindowGeometry in = g(0, 0, 100, 100);
    in.visible = false;
    // The minimum of 960x600 wins over an 800x500 screen, and the origin stays at the area's
    // corner instead of going to 800 - 960 = -160, so the top left of the window remains
    // reachable.
    WindowGeometry r = clamp_to_monitors(in, {{0, 0, 800, 500}});
    EXPECT_TRUE(r.visible);
    EXPECT_EQ(r.width, kWindowMinWidth);
    EXPECT_EQ(r.height, kWindowMinHeight);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
}

TEST(WindowGeometry, FileKeepsOtherWindowsAndRejectsGarbage) {
    WindowGeometry w = g(12, 34, 1000, 700);
    w.maximized = true;
    w.fullscreen = false;
    w.decorated = false;
    std::string text = window_state_text(R"({"other":{"x":1}})", "main", w);
    auto back = parse_window_state(text, "main");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->x, 12);
    EXPECT_EQ(back->height, 700);
    EXPECT_TRUE(back->maximized);
    EXPECT_FALSE(back->decorated);
    // The entry for "other" holds nothing but x and still parses, which shows both that it
    // survived the merge and that absent fields do not make an entry unreadable.
    EXPECT_TRUE(parse_window_state(text, "other"));

    EXPECT_FALSE(parse_window_state("not json", "main"));
    EXPECT_FALSE(parse_window_state("[]", "main"));
    EXPECT_FALSE(parse_window_state(R"({"main": 5})", "main"));
    // Ill-typed fields fall back to the defaults instead of failing.
    auto odd = parse_window_state(R"({"main":{"width":"wide","height":700.5,"x":3}})", "main");
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->width, kWindowWidth);
    EXPECT_EQ(odd->x, 3);

    test::TempDir dir;
    save_window_state(dir / ".window-state.json", "main", w);
    auto loaded = load_window_state(dir / ".window-state.json", "main");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->width, 1000);
    EXPECT_FALSE(load_window_state(dir / "missing.json", "main"));
}

}  // namespace
}  // namespace tovrin
