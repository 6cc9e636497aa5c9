// The start-up sequence derives the images of a logo stored without them; a failure there is
// printed and the start goes on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "app/startup.hpp"
#include "store/settings_record.hpp"
#include "db/open_database.hpp"
#include "logo/image_fixtures.hpp"
#include "support/temp_home.hpp"

namespace tovrin {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// A fresh home for one start; unattended mode keeps the automatic backup thread from starting.
class ScopedHome {
public:
    // The member dir is constructed before this body runs, so its path is ready. Build the object
    // before setup_app, which finds its folders through these variables; the 1 makes setenv
    // replace a value already set.
    ScopedHome() {
        setenv("HOME", dir.path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir.path() / "data").c_str(), 1);
        setenv("TOVRIN_SELFTEST_OUT", "", 1);
    }
    // Environment variables belong to the whole process, so they must not leak into later tests.
    // This body runs while dir still exists, as members are destroyed after it.
    ~ScopedHome() {
        unsetenv("TOVRIN_SELFTEST_OUT");
        test::isolate_home();
    }
    fs::path data_dir() const { return dir.path() / "config" / kAppIdentifier; }
    test::TempDir dir;
};

// Leaves the data folder as a start would find it with an underived logo: the asset on disk and a
// row with a path but no metrics. The UPDATE relies on row 1 existing once open_database returns.
// The connection is closed on return, before setup_app opens the same database.
void store_legacy_logo(const fs::path& data, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(data / "assets");
    std::ofstream(data / "assets" / "legacy.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    db::Connection c = db::open_database(data / "tovrin.db", data / "backups");
    c.execute("UPDATE app_settings SET logo_path = 'assets/legacy.png', logo_meta = '' WHERE id = 1");
}

TEST(StartupLogo, DerivesTheImagesOfALegacyLogo) {
    ScopedHome home;
    test::TestImage img(64, 32, test::Px{0, 0, 0, 0});
    img.fill_rect(4, 4, 56, 24, test::Px{90, 10, 10, 255});
    store_legacy_logo(home.data_dir(), test::png_rgba(img));

    // Capture has to begin before setup_app, since a derivation failure shows only as a line on
    // stderr.
    testing::internal::CaptureStderr();
    auto state = setup_app(nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(state);
    EXPECT_THAT(err, Not(HasSubstr("logo")));
    const Settings s = state->db.with([](db::Connection& c) { return load_settings(c); });
    EXPECT_EQ(s.logo_original_path, "assets/legacy.png");
    // An ASSERT, because both optionals are dereferenced below.
    ASSERT_TRUE(s.logo_path && s.logo_knockout_path);
    EXPECT_TRUE(fs::exists(home.data_dir() / *s.logo_path));
    EXPECT_TRUE(fs::exists(home.data_dir() / *s.logo_knockout_path));
    // 56 by 24 is the filled block without the 4-pixel clear margin.
    EXPECT_THAT(s.logo_meta, HasSubstr(R"("width":56,"height":24)"));
}

TEST(StartupLogo, AnUnreadableLogoIsReportedAndTheStartGoesOn) {
    ScopedHome home;
    // A PNG signature followed by zeros passes as a PNG and fails in decoding.
    store_legacy_logo(home.data_dir(), {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0});

    testing::internal::CaptureStderr();
    auto state = setup_app(nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(state);
    EXPECT_THAT(err, HasSubstr("Could not derive the logo images: Could not read the image: "));
    const Settings s = state->db.with([](db::Connection& c) { return load_settings(c); });
    EXPECT_EQ(s.logo_path, "assets/legacy.png");
    // Metrics that stay empty still mark the logo as underived, so a later start can try again.
    EXPECT_EQ(s.logo_meta, "");
}

}  // namespace
}  // namespace tovrin
