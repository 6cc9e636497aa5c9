/*
 * Decides whether font bytes can be embedded in a PDF and collects what the application shows
 * about them. inspect_font_bytes recognises the file by its first four bytes, unpacks WOFF into a
 * plain font, and passes the result to describe, which reads the tables, refuses unusable fonts
 * and gathers warnings. Numbers are big-endian and read through helpers that answer nullopt past
 * the end; where a result is dereferenced at once, an earlier size check has already covered it.
 */
#include "fonts/font_inspector.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include <fmt/format.h>
#include <zlib.h>

#include "util/app_error.hpp"
#include "util/digest.hpp"
#include "util/text.hpp"
#include "util/utf8_codec.hpp"

namespace tovrin::fonts {

namespace {

// ---- bounds-checked big-endian reads -------------------------------------------------------

// Whether [offset, offset + length) lies inside a span of `size` bytes (64-bit sums).
bool fits(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
    // Subtracts instead of adding, so huge values cannot wrap round. With size 10, offset 8 and
    // length 4, the first test passes and 4 <= 2 fails. The first test also keeps size - offset
    // from going below zero.
    return offset <= size && length <= size - offset;
}

std::optional<std::uint16_t> read_u16(ByteSpan b, std::uint64_t off) {
    if (!fits(off, 2, b.size())) return std::nullopt;
    return static_cast<std::uint16_t>((b[off] << 8) | b[off + 1]);
}

std::optional<std::uint32_t> read_u32(ByteSpan b, std::uint64_t off) {
    if (!fits(off, 4, b.size())) return std::nullopt;
    return (static_cast<std::uint32_t>(b[off]) << 24) | (static_cast<std::uint32_t>(b[off + 1]) << 16) |
           (static_cast<std::uint32_t>(b[off + 2]) << 8) | static_cast<std::uint32_t>(b[off + 3]);
}

void put_u16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

using Tag = std::array<std::uint8_t, 4>;

// Reads exactly four characters, so a shorter tag must be padded with spaces, as in "CFF ".
Tag tag_of(const char* s) { return {static_cast<std::uint8_t>(s[0]), static_cast<std::uint8_t>(s[1]),
                                    static_cast<std::uint8_t>(s[2]), static_cast<std::uint8_t>(s[3])}; }

// Compares by count because one of the signatures contains zero bytes, at which a string
// comparison would stop.
bool starts_with(ByteSpan b, const char* sig) { return b.size() >= 4 && std::memcmp(b.data(), sig, 4) == 0; }

// ---- text ----------------------------------------------------------------------------------

// Bytes as UTF-8 text, every malformed sequence replaced by U+FFFD (maximal subparts).
std::string utf8_lossy(ByteSpan b) {
    std::string out;
    char32_t cp = 0;
    int needed = 0, seen = 0;
    // The range allowed for the next continuation byte. Some lead bytes narrow it: E0 and F0 to
    // keep out overlong forms, ED to keep out surrogates, F4 to stay within U+10FFFF.
    std::uint8_t lower = 0x80, upper = 0xBF;
    for (std::size_t i = 0; i < b.size();) {
        std::uint8_t c = b[i];
        if (needed == 0) {
            ++i;
            if (c <= 0x7F) {
                out.push_back(static_cast<char>(c));
            } else if (c >= 0xC2 && c <= 0xDF) {
                needed = 1;
                cp = c & 0x1F;
            } else if (c >= 0xE0 && c <= 0xEF) {
                if (c == 0xE0) lower = 0xA0;
                if (c == 0xED) upper = 0x9F;
                needed = 2;
                cp = c & 0x0F;
            } else if (c >= 0xF0 && c <= 0xF4) {
                if (c == 0xF0) lower = 0x90;
                if (c == 0xF4) upper = 0x8F;
                needed = 3;
                cp = c & 0x07;
            } else {
                // Reached by a stray continuation byte, by C0 and C1, which could only begin
                // overlong forms, and by F5 and above, which would exceed U+10FFFF.
                utf8_append(out, 0xFFFD);
            }
            continue;
        }
        if (c < lower || c > upper) {
            cp = 0;
            needed = seen = 0;
            lower = 0x80;
            upper = 0xBF;
            utf8_append(out, 0xFFFD);
            continue;  // the byte is looked at again as the start of a sequence
        }
        ++i;
        // The narrowed range holds for the first continuation byte only; later ones may be
        // anything from 80 to BF.
        lower = 0x80;
        upper = 0xBF;
        // Each continuation byte adds six bits: E2 82 B9 goes from 0x2 to 0x82 to 0x20B9.
        cp = (cp << 6) | (c & 0x3F);
        if (++seen == needed) {
            utf8_append(out, cp);
            cp = 0;
            needed = seen = 0;
        }
    }
    // The input ended in the middle of a sequence, which counts as one malformed piece.
    if (needed != 0) utf8_append(out, 0xFFFD);
    return out;
}

// UTF-16 big-endian; an odd last byte is dropped, unpaired surrogates become U+FFFD.
std::string utf16be_to_utf8(ByteSpan b) {
    std::string out;
    std::size_t n = b.size() / 2;
    for (std::size_t i = 0; i < n; ++i) {
        char32_t u = static_cast<char32_t>((b[2 * i] << 8) | b[2 * i + 1]);
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 < n) {
                char32_t l = static_cast<char32_t>((b[2 * i + 2] << 8) | b[2 * i + 3]);
                if (l >= 0xDC00 && l <= 0xDFFF) {
                    // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
                    // 0x1F600.
                    utf8_append(out, 0x10000 + ((u - 0xD800) << 10) + (l - 0xDC00));
                    ++i;
                    continue;
                }
            }
            // Only the high half is replaced; the unit after it is read afresh on the next turn.
            utf8_append(out, 0xFFFD);
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            utf8_append(out, 0xFFFD);
        } else {
            utf8_append(out, u);
        }
    }
    return out;
}

// ---- sfnt table directory ------------------------------------------------------------------

struct TableRecord {
    Tag tag;
    std::uint32_t offset;
    std::uint32_t length;
};

// The constructor checks every record against the file size, so find can cut out a table without
// checking again. It keeps a view, not a copy: the font bytes must outlive the directory and the
// spans it returns.
class TableDirectory {
public:
    TableDirectory(ByteSpan data) : data_(data) {
        auto num_tables = read_u16(data, 4);
        if (!num_tables || *num_tables < 1 || *num_tables > 128) {
            throw AppError("The font file has an invalid table directory");
        }
        for (std::uint64_t i = 0; i < *num_tables; ++i) {
            // A 12-byte header is followed by 16-byte records of tag, checksum, offset and length.
            // The checksum at + 4 is skipped, so it is not verified.
            std::uint64_t at = 12 + 16 * i;
            if (!fits(at, 16, data.size())) throw AppError("The font file is truncated");
            TableRecord r{{data[at], data[at + 1], data[at + 2], data[at + 3]}, *read_u32(data, at + 8),
                          *read_u32(data, at + 12)};
            if (!fits(r.offset, r.length, data.size())) {
                fail("Table '{}' lies outside the file", utf8_lossy(ByteSpan(r.tag.data(), 4)));
            }
            records_.push_back(r);
        }
    }

    // The bytes of the first table with this tag.
    std::optional<ByteSpan> find(const char* tag) const {
        Tag t = tag_of(tag);
        for (const auto& r : records_) {
            if (r.tag == t) return data_.subspan(r.offset, r.length);
        }
        return std::nullopt;
    }
    bool has(const char* tag) const { return find(tag).has_value(); }

private:
    ByteSpan data_;
    std::vector<TableRecord> records_;
};

// ---- WOFF ----------------------------------------------------------------------------------

[[noreturn]] void woff_damaged() { throw AppError("The WOFF file is damaged"); }

// Rounds up to a multiple of four: 5 gives 8, and 8 stays 8.
std::uint64_t padded4(std::uint64_t n) { return (n + 3) & ~std::uint64_t{3}; }

// Inflates a zlib stream that must give exactly `expected` bytes; takes at most expected + 1.
std::vector<std::uint8_t> inflate_exactly(ByteSpan in, std::uint32_t expected) {
    // The spare byte exposes a stream that is too long: it either fills the buffer without ending
    // or ends with a count other than `expected`.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(expected) + 1);
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) woff_damaged();
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    int rc;
    do {
        rc = inflate(&zs, Z_FINISH);
    } while (rc == Z_OK && zs.avail_out > 0 && zs.avail_in > 0);
    std::uint64_t produced = zs.total_out;
    // Released before the check below, because woff_damaged throws and would leave the inflate
    // state allocated.
    inflateEnd(&zs);
    if (rc != Z_STREAM_END || produced != expected) woff_damaged();
    out.resize(expected);
    return out;
}

// ---- the character map ---------------------------------------------------------------------

std::optional<std::uint32_t> glyph_format4(const CmapSubtable& s, std::uint32_t cp) {
    // Format 4 covers 16-bit codes only. nullopt means that no segment holds the code or that the
    // data is cut off, while 0 is the missing glyph; cmap_has_glyph treats both as absent.
    if (cp > 0xFFFF) return std::nullopt;
    ByteSpan t = s.table;
    auto seg_x2 = read_u16(t, s.offset + 6);
    if (!seg_x2) return std::nullopt;
    // The field holds twice the segment count. Clearing the lowest bit keeps the array positions
    // even when the value is odd.
    std::uint64_t seg2 = *seg_x2 & 0xFFFEu;
    std::uint64_t seg_count = seg2 / 2;
    std::uint64_t end_at = s.offset + 14;
    // Four parallel arrays follow each other, with two bytes of padding after the end codes, hence
    // 16 here and 14 above. Three segments make seg2 6, which puts ends at 14, starts at 22,
    // deltas at 28 and range offsets at 34.
    std::uint64_t start_at = s.offset + 16 + seg2;
    std::uint64_t delta_at = s.offset + 16 + 2 * seg2;
    std::uint64_t range_at = s.offset + 16 + 3 * seg2;
    for (std::uint64_t i = 0; i < seg_count; ++i) {
        auto end = read_u16(t, end_at + 2 * i);
        if (!end) return std::nullopt;
        // Segments are sorted by end code, so the first one that reaches `cp` is the only
        // candidate. If it starts above `cp`, the code falls in a gap.
        if (*end < cp) continue;
        auto start = read_u16(t, start_at + 2 * i);
        auto delta = read_u16(t, delta_at + 2 * i);
        auto range = read_u16(t, range_at + 2 * i);
        if (!start || !delta || !range) return std::nullopt;
        if (cp < *start) return std::nullopt;
        // The delta works modulo 65536, which allows negative steps: code 0x41 with delta 0xFFC4
        // gives 0x10005, masked to glyph 5.
        if (*range == 0) return (cp + *delta) & 0xFFFFu;
        // The range offset counts from its own place in the array, not from the start of the
        // table, and each code after the segment's start moves two bytes further.
        std::uint64_t at = range_at + 2 * i + *range + 2 * static_cast<std::uint64_t>(cp - *start);
        auto v = read_u16(t, at);
        if (!v) return std::nullopt;
        // Zero is the missing glyph and must be returned before the delta is added, or it would
        // look like a real one.
        if (*v == 0) return 0u;
        return (static_cast<std::uint32_t>(*v) + *delta) & 0xFFFFu;
    }
    return std::nullopt;
}

// Walks 12-byte groups of first code, last code and first glyph. A group from 0x20 to 0x7E
// starting at glyph 3 maps 0x41 to 3 + 0x21 = 36. The sum is 64-bit so that it cannot wrap to 0
// and pass for a missing glyph. An overstated group count ends at the first group outside the
// data.
std::optional<std::uint64_t> glyph_format12(const CmapSubtable& s, std::uint32_t cp) {
    ByteSpan t = s.table;
    auto num_groups = read_u32(t, s.offset + 12);
    if (!num_groups) return std::nullopt;
    for (std::uint64_t g = 0; g < *num_groups; ++g) {
        std::uint64_t at = s.offset + 16 + 12 * g;
        auto first = read_u32(t, at);
        auto last = read_u32(t, at + 4);
        auto glyph = read_u32(t, at + 8);
        if (!first || !last || !glyph) return std::nullopt;
        if (*first <= cp && cp <= *last) return static_cast<std::uint64_t>(*glyph) + (cp - *first);
    }
    return std::nullopt;
}

// ---- the inspection ------------------------------------------------------------------------

const char* const kNoSubsetWarning =
    "The font asks not to be subset when embedded; Tovrin always embeds only the glyphs used. Check that your "
    "licence allows this.";
const char* const kPreviewPrintWarning =
    "The font allows embedding for preview and print only. Tovrin's PDFs are read-only, which this permits.";

// Expects a plain font, already unpacked. `source_format` records what the user's file was, while
// info.format follows from the tables, so a WOFF file ends up as "woff" and "ttf" or "otf". The
// size and checksum describe the unpacked bytes too.
FontInfo describe(ByteSpan data, std::string source_format) {
    FontInfo info;
    info.source_format = std::move(source_format);
    TableDirectory dir(data);

    if (dir.has("fvar") || dir.has("CFF2")) {
        throw AppError(
            "Variable fonts are not supported: a PDF would embed only the default instance. Import a static font "
            "file (one weight per file).");
    }
    bool cff = dir.has("CFF ");
    if (!cff && !(dir.has("glyf") && dir.has("loca"))) {
        throw AppError("The font has no glyph outlines (no glyf or CFF table), so it cannot be embedded.");
    }
    auto head = dir.find("head");
    if (!head) throw AppError("The font has no head table");
    auto cmap = dir.find("cmap");
    if (!cmap) throw AppError("The font has no cmap table");
    auto name = dir.find("name");
    if (!name) throw AppError("The font has no name table");
    auto maxp = dir.find("maxp");
    // Six bytes are needed because the glyph count sits at offset 4.
    if (!maxp || maxp->size() < 6) throw AppError("The font has no usable maxp table");
    info.num_glyphs = *read_u16(*maxp, 4);

    auto os2 = dir.find("OS/2");
    if (os2 && os2->size() >= 10) {
        info.fs_type = *read_u16(*os2, 8);
        if (info.fs_type & 0x0200) {
            throw AppError(
                "This font only permits bitmap embedding (OS/2 fsType), so it cannot be embedded in a PDF.");
        }
        // The font is refused only when restricted is the sole permission bit set. A value of
        // 0x0006 also allows preview and print, so it passes here and gets the warning below.
        if ((info.fs_type & 0x000E) == 0x0002) {
            throw AppError(
                "This font's licence flags (OS/2 fsType: restricted licence) forbid embedding it in documents.");
        }
        if (info.fs_type & 0x0100) info.warnings.emplace_back(kNoSubsetWarning);
        // Bit 0x0008 grants editable embedding, so the warning applies only when 0x0004 is set
        // without it.
        if ((info.fs_type & 0x000C) == 0x0004) info.warnings.emplace_back(kPreviewPrintWarning);
    }

    info.weight = 400;
    if (os2 && os2->size() >= 6) {
        std::uint16_t w = *read_u16(*os2, 4);
        // Zero and values above 1000 keep the default of 400; the rest are pulled into range, so
        // 50 becomes 100 and 950 becomes 900.
        if (w >= 1 && w <= 1000) info.weight = std::clamp<std::uint16_t>(w, 100, 900);
    }

    // The style flags at offset 62 count as italic with bit 0 (italic) or bit 9 (oblique). Without
    // them the italic bit of the head table's style field decides.
    if (os2 && os2->size() >= 64) {
        std::uint16_t sel = *read_u16(*os2, 62);
        info.italic = (sel & 0x0001) != 0 || (sel & 0x0200) != 0;
    } else if (head->size() >= 46) {
        info.italic = (*read_u16(*head, 44) & 0x0002) != 0;
    }

    auto sub = select_cmap_subtable(*cmap);
    if (!sub) throw AppError("The font has no usable Unicode character map");
    info.has_rupee = cmap_has_glyph(*sub, 0x20B9);
    // Space to tilde, both included: 0x7E - 0x20 + 1 = 95, the number in the message.
    std::uint32_t missing = count_missing_glyphs(*sub, 0x20, 0x7E);
    if (missing > 0) {
        info.warnings.push_back(fmt::format(
            "The font lacks {} of the 95 basic Latin characters; those fall back to IBM Plex Sans.", missing));
    }
    info.has_basic_latin = missing == 0;
    if (!info.has_rupee) {
        info.warnings.emplace_back(
            "The font has no rupee sign (\u20B9); amounts fall back to IBM Plex Sans for that glyph.");
    }

    // Names 16 and 17 hold the typographic family and style and are preferred to 1 and 2, which
    // group at most four styles. A light weight may be "Foo Light" and "Regular" in the older pair
    // but "Foo" and "Light" in this one.
    info.family = lookup_font_name(*name, 16);
    if (info.family.empty()) info.family = lookup_font_name(*name, 1);
    info.subfamily = lookup_font_name(*name, 17);
    if (info.subfamily.empty()) info.subfamily = lookup_font_name(*name, 2);
    info.full_name = lookup_font_name(*name, 4);
    // Trimming drops the joining space when either part is empty. With both empty the result is
    // empty as well, which the check below relies on.
    if (info.full_name.empty()) info.full_name = trim(info.family + " " + info.subfamily);
    info.postscript_name = lookup_font_name(*name, 6);
    if (info.family.empty() && info.full_name.empty()) throw AppError("The font has no readable name");

    info.format = cff ? "otf" : "ttf";
    info.size = data.size();
    info.sha256 = sha256_hex(data.data(), data.size());
    return info;
}

}  // namespace

Json font_info_json(const FontInfo& i) {
    Json j = Json::object();
    j["format"] = i.format;
    j["sourceFormat"] = i.source_format;
    j["family"] = i.family;
    j["subfamily"] = i.subfamily;
    j["fullName"] = i.full_name;
    j["postscriptName"] = i.postscript_name;
    j["weight"] = i.weight;
    j["italic"] = i.italic;
    j["fsType"] = i.fs_type;
    j["numGlyphs"] = i.num_glyphs;
    j["hasRupee"] = i.has_rupee;
    j["hasBasicLatin"] = i.has_basic_latin;
    j["size"] = i.size;
    j["sha256"] = i.sha256;
    j["warnings"] = i.warnings;
    return j;
}

// Rebuilds a plain font in two passes: first the tables are read and unpacked, then they are
// written in tag order behind a new directory. The caller has already checked the signature, and
// describe later checks the result like any other font.
std::vector<std::uint8_t> decode_woff(ByteSpan woff) {
    // The table count occupies bytes 12 and 13, so at least 14 bytes are needed; the header copies
    // further down rely on this as well.
    if (woff.size() <= 13) woff_damaged();
    std::uint16_t num_tables = *read_u16(woff, 12);
    if (num_tables < 1 || num_tables > 128) woff_damaged();

    struct Entry {
        Tag tag;
        std::uint32_t checksum;
        std::vector<std::uint8_t> data;
    };
    std::vector<Entry> entries;
    entries.reserve(num_tables);
    // The size of the finished font, counted ahead: the directory first, then each table with its
    // padding.
    std::uint64_t total = 12 + 16 * static_cast<std::uint64_t>(num_tables);
    for (std::uint64_t t = 0; t < num_tables; ++t) {
        std::uint64_t at = 44 + 20 * t;
        if (!fits(at, 20, woff.size())) woff_damaged();
        std::uint32_t offset = *read_u32(woff, at + 4);
        std::uint32_t comp_length = *read_u32(woff, at + 8);
        std::uint32_t orig_length = *read_u32(woff, at + 12);
        std::uint32_t checksum = *read_u32(woff, at + 16);
        if (!fits(offset, comp_length, woff.size())) woff_damaged();
        total += padded4(orig_length);
        // Checked before the table is unpacked, so a small file that claims huge tables is refused
        // before memory is taken for them. It also keeps the offsets written later within 32 bits.
        if (orig_length > kMaxFontBytes || total > kMaxFontBytes) {
            throw AppError("The font expands to more than the 16 MB limit");
        }
        ByteSpan stored = woff.subspan(offset, comp_length);
        Entry e{{woff[at], woff[at + 1], woff[at + 2], woff[at + 3]}, checksum, {}};
        // WOFF stores a table uncompressed when compression would not shrink it, and equal lengths
        // mark that case. A stored length above the original is invalid.
        if (comp_length == orig_length) {
            e.data.assign(stored.begin(), stored.end());
        } else if (comp_length > orig_length) {
            woff_damaged();
        } else {
            e.data = inflate_exactly(stored, orig_length);
        }
        entries.push_back(std::move(e));
    }
    // A font directory must be in ascending tag order. The stable sort keeps tables with equal
    // tags in file order, so find still meets the same one first.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });

    // These fields describe a binary search over the directory, based on the largest power of two
    // within the table count. Ten tables give selector 3, range 16 * 8 = 128 and shift 160 - 128 =
    // 32.
    std::uint16_t entry_selector = 0;
    while ((2u << entry_selector) <= num_tables) ++entry_selector;
    std::uint16_t search_range = static_cast<std::uint16_t>(16u << entry_selector);
    std::uint16_t range_shift = static_cast<std::uint16_t>(16u * num_tables - search_range);

    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(total));
    out.insert(out.end(), woff.begin() + 4, woff.begin() + 8);     // flavor as it stands
    out.insert(out.end(), woff.begin() + 12, woff.begin() + 14);   // numTables as it stands
    put_u16(out, search_range);
    put_u16(out, entry_selector);
    put_u16(out, range_shift);
    // Offsets are assigned here before the data is written, so the loop below must keep the same
    // table order and the same padding. The recorded length leaves the padding out.
    std::uint64_t offset = 12 + 16 * static_cast<std::uint64_t>(num_tables);
    for (const auto& e : entries) {
        out.insert(out.end(), e.tag.begin(), e.tag.end());
        put_u32(out, e.checksum);
        put_u32(out, static_cast<std::uint32_t>(offset));
        put_u32(out, static_cast<std::uint32_t>(e.data.size()));
        offset += padded4(e.data.size());
    }
    for (const auto& e : entries) {
        out.insert(out.end(), e.data.begin(), e.data.end());
        out.resize(out.size() + (padded4(e.data.size()) - e.data.size()), 0);
    }
    return out;
}

// Chooses a Unicode subtable by rank, not by position. Format 12 comes before format 4 because it
// also reaches codes above U+FFFF. A record or offset outside the table gives nullopt, even if a
// usable subtable was found earlier.
std::optional<CmapSubtable> select_cmap_subtable(ByteSpan cmap) {
    if (cmap.size() < 4) return std::nullopt;
    std::uint16_t count = *read_u16(cmap, 2);
    if (count == 0) return std::nullopt;
    std::optional<CmapSubtable> best;
    // 99 is also the rank of unsupported subtables, so the strict comparison below never picks
    // one, and among equal ranks the first stays.
    int best_rank = 99;
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t at = 4 + 8 * i;
        if (!fits(at, 8, cmap.size())) return std::nullopt;
        std::uint16_t platform = *read_u16(cmap, at);
        std::uint16_t encoding = *read_u16(cmap, at + 2);
        std::uint32_t offset = *read_u32(cmap, at + 4);
        auto format = read_u16(cmap, offset);
        if (!format) return std::nullopt;
        int rank = 99;
        if (platform == 3 && encoding == 10 && *format == 12) rank = 0;
        else if (platform == 0 && *format == 12) rank = 1;
        else if (platform == 3 && encoding == 1 && *format == 4) rank = 2;
        else if (platform == 0 && *format == 4) rank = 3;
        if (rank < best_rank) {
            best_rank = rank;
            // The offset is kept with the whole cmap table, so later glyph reads are bounded by
            // that table and not by the subtable's own length field.
            best = CmapSubtable{cmap, offset, *format};
        }
    }
    return best;
}

bool cmap_has_glyph(const CmapSubtable& sub, std::uint32_t code_point) {
    if (sub.format == 4) {
        auto g = glyph_format4(sub, code_point);
        return g && *g != 0;
    }
    if (sub.format == 12) {
        auto g = glyph_format12(sub, code_point);
        return g && *g != 0;
    }
    // select_cmap_subtable yields only formats 4 and 12; a subtable of another format counts as
    // having no glyphs.
    return false;
}

std::uint32_t count_missing_glyphs(const CmapSubtable& sub, std::uint32_t first, std::uint32_t last) {
    std::uint32_t missing = 0;
    // The counter is 64-bit so that the loop would still end if `last` were the largest 32-bit
    // value.
    for (std::uint64_t cp = first; cp <= last; ++cp) {
        if (!cmap_has_glyph(sub, static_cast<std::uint32_t>(cp))) ++missing;
    }
    return missing;
}

// Returns the best string for a name id, preferring platform 3, then 0, then 1, and the first
// within a platform. An empty answer means not found or damaged: a record cut off by the end of
// the table, or a matching one whose text lies outside it, discards a string already found.
std::string lookup_font_name(ByteSpan t, std::uint16_t name_id) {
    if (t.size() < 6) return {};
    std::uint16_t count = *read_u16(t, 2);
    if (count == 0) return {};
    std::uint16_t string_offset = *read_u16(t, 4);
    std::string best;
    int best_rank = 99;
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t at = 6 + 12 * i;
        auto id = read_u16(t, at + 6);
        if (!id) return {};
        if (*id != name_id) continue;
        auto length = read_u16(t, at + 8);
        auto offset = read_u16(t, at + 10);
        if (!length || !offset) return {};
        std::uint64_t start = static_cast<std::uint64_t>(string_offset) + *offset;
        if (!fits(start, *length, t.size())) return {};
        if (best_rank == 0) continue;  // nothing can beat an earlier platform 3 string
        // Readable without a check, since the id six bytes further on has just been read.
        std::uint16_t platform = *read_u16(t, at);
        ByteSpan raw = t.subspan(start, *length);
        int rank;
        std::string text;
        if (platform == 3) {
            rank = 0;
        } else if (platform == 0) {
            rank = 1;
        } else if (platform == 1) {
            rank = 2;
        } else {
            continue;
        }
        if (rank >= best_rank) continue;
        if (rank == 2) {
            // Platform 1 strings hold one byte per character, each taken as a code point; the
            // other two platforms use UTF-16.
            for (std::uint8_t c : raw) utf8_append(text, c);
        } else {
            text = utf16be_to_utf8(raw);
        }
        text = trim(text);
        // A blank string does not claim its rank, so a lower-ranked platform can still supply the
        // name.
        if (text.empty()) continue;
        best = std::move(text);
        best_rank = rank;
    }
    return best;
}

// The one entry point that joins recognition, unpacking and inspection. `data` in the result is a
// plain font even for a WOFF file, and `info` is derived from those bytes, not from the ones
// passed in.
InspectedFont inspect_font_bytes(ByteSpan bytes) {
    if (bytes.size() > kMaxFontBytes) throw AppError("The font file is larger than the 16 MB limit");
    // Twelve bytes are the fixed header of a plain font, ahead of its table records.
    if (bytes.size() < 12) throw AppError("This is not a font file (it is too small)");
    InspectedFont out;
    std::string source;
    if (starts_with(bytes, "\x00\x01\x00\x00") || starts_with(bytes, "true")) {
        source = "ttf";
        out.data.assign(bytes.begin(), bytes.end());
    } else if (starts_with(bytes, "OTTO")) {
        source = "otf";
        out.data.assign(bytes.begin(), bytes.end());
    } else if (starts_with(bytes, "ttcf")) {
        throw AppError("Font collections (.ttc/.otc) are not supported. Import a single TTF or OTF file.");
    } else if (starts_with(bytes, "wOF2")) {
        throw AppError(
            "WOFF2 fonts cannot be used: they embed in a PDF without glyph outlines (invisible text). Import the "
            "TTF, OTF or WOFF file instead.");
    } else if (starts_with(bytes, "wOFF")) {
        source = "woff";
        out.data = decode_woff(bytes);
        // The packed font must itself be a single TrueType or OpenType font: a collection or an
        // unknown flavour would pass here and break every document that uses it.
        ByteSpan sfnt(out.data);
        if (!(starts_with(sfnt, "\x00\x01\x00\x00") || starts_with(sfnt, "true") || starts_with(sfnt, "OTTO"))) {
            throw AppError("The WOFF file does not hold a TrueType or OpenType font.");
        }
    } else {
        throw AppError("This is not a TrueType, OpenType or WOFF font file.");
    }
    // Runs last because it needs the unpacked bytes; if it throws, the caller gets no partly
    // filled result.
    out.info = describe(out.data, std::move(source));
    return out;
}

}  // namespace tovrin::fonts
