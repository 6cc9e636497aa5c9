#pragma once
// Our own reader of font files (TrueType, OpenType and WOFF 1.0). Font files are hostile
// input: every offset and length is checked against the end of the data or of its table
// before it is used, and sums of two 32-bit values are formed in 64 bits.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "util/strict_json.hpp"

namespace tovrin::fonts {

// The largest font file, and the largest sfnt a WOFF file may expand to (16 MiB).
inline constexpr std::uint64_t kMaxFontBytes = 16ull * 1024 * 1024;

using ByteSpan = std::span<const std::uint8_t>;

// What an inspection found out about a font.
struct FontInfo {
    std::string format;         // "otf" with a "CFF " table, else "ttf"
    std::string source_format;  // "ttf", "otf" or "woff"
    std::string family;
    std::string subfamily;
    std::string full_name;
    std::string postscript_name;
    std::uint16_t weight = 400;
    bool italic = false;
    std::uint16_t fs_type = 0;
    std::uint16_t num_glyphs = 0;
    bool has_rupee = false;
    bool has_basic_latin = false;
    std::uint64_t size = 0;
    std::string sha256;
    std::vector<std::string> warnings;
};

// The JSON form: format, sourceFormat, family, subfamily, fullName, postscriptName, weight,
// italic, fsType, numGlyphs, hasRupee, hasBasicLatin, size, sha256, warnings.
Json font_info_json(const FontInfo& info);

// An inspection's result: the description and the font data (the sfnt; for a WOFF input the
// rebuilt sfnt, never the WOFF bytes).
struct InspectedFont {
    FontInfo info;
    std::vector<std::uint8_t> data;
};

// Inspects a font file. Pure: touches no file, database or lock. Throws AppError with the
// sentence for the user when the font cannot be used.
InspectedFont inspect_font_bytes(ByteSpan bytes);

// Rebuilds the sfnt that a WOFF 1.0 file packs. Throws AppError "The WOFF file is damaged" or
// "The font expands to more than the 16 MB limit".
std::vector<std::uint8_t> decode_woff(ByteSpan woff);

// The chosen Unicode subtable of a "cmap" table; `table` views the whole "cmap" table (which
// must outlive it) and bounds every read of the lookups below.
struct CmapSubtable {
    ByteSpan table;
    std::uint64_t offset = 0;
    std::uint16_t format = 0;  // 4 or 12
};

std::optional<CmapSubtable> select_cmap_subtable(ByteSpan cmap);
// Whether the subtable maps the code point to a glyph other than 0.
bool cmap_has_glyph(const CmapSubtable& sub, std::uint32_t code_point);
// How many code points of first..last (inclusive) have no glyph.
std::uint32_t count_missing_glyphs(const CmapSubtable& sub, std::uint32_t first, std::uint32_t last);

// The best string of one name ID of a "name" table, trimmed; "" when there is none.
std::string lookup_font_name(ByteSpan name_table, std::uint16_t name_id);

}  // namespace tovrin::fonts
