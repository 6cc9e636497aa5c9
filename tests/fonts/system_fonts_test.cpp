// The inspector against the open fonts that Debian ships (fonts-dejavu-core, fonts-noto-core).
// The expected values are those of the fonts' own OS/2, head and name tables.
#include <filesystem>

#include <gtest/gtest.h>

#include "fonts/font_inspector.hpp"
#include "util/digest.hpp"
#include "util/file_ops.hpp"

namespace tovrin::fonts {
namespace {

// One row per font file: the path relative to the font root, then the fields the inspector should
// report for it.
struct Expected {
    const char* file;
    const char* family;
    const char* subfamily;
    const char* full_name;
    const char* postscript_name;
    std::uint16_t weight;
    bool italic;
    std::uint16_t fs_type;
    bool has_rupee;
    bool has_basic_latin;
};

// Some rows cover less usual combinations. DejaVuMathTeXGyre has fsType 12 (bits 4 and 8
// together), lacks the rupee sign and has a full name equal to its PostScript name.
// NotoSansDevanagari-Bold has the rupee sign without full basic Latin, so the two coverage flags
// are shown to be independent.
const Expected kFonts[] = {
    {"dejavu/DejaVuSans.ttf", "DejaVu Sans", "Book", "DejaVu Sans", "DejaVuSans", 400, false, 0, true, true},
    {"dejavu/DejaVuSans-BoldOblique.ttf", "DejaVu Sans", "Bold Oblique", "DejaVu Sans Bold Oblique",
     "DejaVuSans-BoldOblique", 700, true, 0, true, true},
    {"dejavu/DejaVuSans-ExtraLight.ttf", "DejaVu Sans", "ExtraLight", "DejaVu Sans ExtraLight", "DejaVuSans-ExtraLight",
     200, false, 0, true, true},
    {"dejavu/DejaVuSerif-Italic.ttf", "DejaVu Serif", "Italic", "DejaVu Serif Italic", "DejaVuSerif-Italic", 400, true, 0,
     true, true},
    {"dejavu/DejaVuMathTeXGyre.ttf", "DejaVu Math TeX Gyre", "Regular", "DejaVuMathTeXGyre-Regular",
     "DejaVuMathTeXGyre-Regular", 400, false, 12, false, true},
    {"noto/NotoSans-Regular.ttf", "Noto Sans", "Regular", "Noto Sans Regular", "NotoSans-Regular", 400, false, 0, true,
     true},
    {"noto/NotoSans-BoldItalic.ttf", "Noto Sans", "Bold Italic", "Noto Sans Bold Italic", "NotoSans-BoldItalic", 700,
     true, 0, true, true},
    {"noto/NotoSansDevanagari-Bold.ttf", "Noto Sans Devanagari", "Bold", "Noto Sans Devanagari Bold",
     "NotoSansDevanagari-Bold", 700, false, 0, true, false},
};

TEST(SystemFonts, AgreeWithTheirOwnTables) {
    const std::filesystem::path root = "/usr/share/fonts/truetype";
    int checked = 0;
    for (const Expected& e : kFonts) {
        std::filesystem::path p = root / e.file;
        // A missing file is passed over, so the test still checks whichever of the listed fonts
        // are installed.
        if (!std::filesystem::exists(p)) continue;
        ++checked;
        auto bytes = read_file_bytes(p);
        InspectedFont r = inspect_font_bytes(bytes);
        const FontInfo& i = r.info;
        SCOPED_TRACE(e.file);
        EXPECT_EQ(i.format, "ttf");
        EXPECT_EQ(i.source_format, "ttf");
        EXPECT_EQ(i.family, e.family);
        EXPECT_EQ(i.subfamily, e.subfamily);
        EXPECT_EQ(i.full_name, e.full_name);
        EXPECT_EQ(i.postscript_name, e.postscript_name);
        EXPECT_EQ(i.weight, e.weight);
        EXPECT_EQ(i.italic, e.italic);
        EXPECT_EQ(i.fs_type, e.fs_type);
        EXPECT_EQ(i.has_rupee, e.has_rupee);
        EXPECT_EQ(i.has_basic_latin, e.has_basic_latin);
        EXPECT_EQ(i.size, bytes.size());
        EXPECT_EQ(i.sha256, sha256_hex(bytes));
        // For a plain TTF the returned data must equal the input byte for byte, which is why size
        // and digest above are compared with the bytes read from disk.
        EXPECT_EQ(r.data, bytes);
    }
    // Skips only if none of the files was found; otherwise a run that compared nothing would be
    // reported as a pass.
    if (checked == 0) GTEST_SKIP() << "fonts-dejavu-core and fonts-noto-core are not installed";
}

// Every font of the two packages is read without a refusal.
TEST(SystemFonts, EveryPackagedFontIsAccepted) {
    int seen = 0;
    for (const char* dir : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/noto"}) {
        // directory_iterator throws when its directory does not exist, so this check has to come
        // first.
        if (!std::filesystem::is_directory(dir)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            // The iterator does not descend into subdirectories, and files with other extensions
            // are not counted in seen.
            if (entry.path().extension() != ".ttf") continue;
            ++seen;
            // EXPECT rather than ASSERT lets the loop go on after a refusal, so one run names each
            // font that fails. Reading the file happens inside the macro too, so an exception from
            // there is reported with the same path.
            EXPECT_NO_THROW(inspect_font_bytes(read_file_bytes(entry.path()))) << entry.path();
        }
    }
    if (seen == 0) GTEST_SKIP() << "no packaged fonts installed";
}

}  // namespace
}  // namespace tovrin::fonts
