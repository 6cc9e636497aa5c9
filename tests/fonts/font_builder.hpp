#pragma once
// Tiny sfnt and WOFF files assembled byte by byte for the font tests.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <zlib.h>

namespace tovrin::test::fonts {

using Bytes = std::vector<std::uint8_t>;

inline void be16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}
inline void be32(Bytes& b, std::uint32_t v) {
    be16(b, v >> 16);
    be16(b, v & 0xFFFF);
}
inline void put16(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
}
inline Bytes bytes_of(const std::string& s) { return Bytes(s.begin(), s.end()); }
inline std::string tag_string(const char (&t)[5]) { return std::string(t, 4); }

// "head": 54 bytes, macStyle at 44.
inline Bytes head_table(std::uint16_t mac_style = 0, std::size_t length = 54) {
    Bytes b(54, 0);
    b[0] = 0; b[1] = 1;                            // version 1.0
    b[12] = 0x5F; b[13] = 0x0F; b[14] = 0x3C; b[15] = 0xF5;  // magic
    put16(b, 18, 1000);                            // unitsPerEm
    put16(b, 44, mac_style);
    b.resize(length, 0);
    return b;
}

inline Bytes maxp_table(std::uint16_t num_glyphs, std::size_t length = 6) {
    Bytes b;
    be32(b, 0x00005000);
    be16(b, num_glyphs);
    b.resize(length, 0);
    return b;
}

// "OS/2": usWeightClass at 4, fsType at 8, fsSelection at 62.
inline Bytes os2_table(std::uint16_t weight = 400, std::uint16_t fs_type = 0, std::uint16_t fs_selection = 0x40,
                       std::size_t length = 96) {
    Bytes b(96, 0);
    put16(b, 0, 4);
    put16(b, 4, weight);
    put16(b, 6, 5);
    put16(b, 8, fs_type);
    put16(b, 62, fs_selection);
    b.resize(length, 0);
    return b;
}

struct Range {
    std::uint32_t first;
    std::uint32_t last;
    std::uint16_t glyph;  // glyph of `first`; 0 maps the whole range to glyph 0 ("no glyph")
};

// A format 4 subtable; ranges sorted and within the BMP. `via_array` stores glyph ids in the
// glyph id array (idRangeOffset not 0) instead of using idDelta.
inline Bytes cmap_format4(std::vector<Range> ranges, bool via_array = false) {
    ranges.push_back({0xFFFF, 0xFFFF, 0});
    std::size_t seg = ranges.size();
    Bytes ends, starts, deltas, offsets, glyphs;
    for (std::size_t i = 0; i < seg; ++i) {
        const Range& r = ranges[i];
        be16(ends, r.last);
        be16(starts, r.first);
        bool last_seg = i + 1 == seg;
        if (via_array && !last_seg) {
            be16(deltas, 0);
            // distance from this idRangeOffset entry to the glyph entries at the array's end
            std::size_t offset_pos = i;  // index in the offsets array
            std::size_t to_array = (seg - offset_pos) * 2 + glyphs.size();
            be16(offsets, static_cast<std::uint32_t>(to_array));
            for (std::uint32_t cp = r.first; cp <= r.last; ++cp) {
                be16(glyphs, r.glyph == 0 ? 0 : r.glyph + (cp - r.first));
            }
        } else {
            std::uint32_t delta = last_seg ? 1 : (r.glyph == 0 ? (0x10000 - r.first) & 0xFFFF
                                                               : (r.glyph - r.first) & 0xFFFF);
            be16(deltas, delta);
            be16(offsets, 0);
        }
    }
    Bytes b;
    be16(b, 4);
    be16(b, 0);  // length, filled below
    be16(b, 0);  // language
    be16(b, static_cast<std::uint32_t>(seg * 2));
    be16(b, 0);
    be16(b, 0);
    be16(b, 0);
    b.insert(b.end(), ends.begin(), ends.end());
    be16(b, 0);  // reservedPad
    b.insert(b.end(), starts.begin(), starts.end());
    b.insert(b.end(), deltas.begin(), deltas.end());
    b.insert(b.end(), offsets.begin(), offsets.end());
    b.insert(b.end(), glyphs.begin(), glyphs.end());
    put16(b, 2, static_cast<std::uint32_t>(std::min<std::size_t>(b.size(), 0xFFFF)));
    return b;
}

inline Bytes cmap_format12(const std::vector<Range>& groups) {
    Bytes b;
    be16(b, 12);
    be16(b, 0);
    be32(b, static_cast<std::uint32_t>(16 + 12 * groups.size()));
    be32(b, 0);
    be32(b, static_cast<std::uint32_t>(groups.size()));
    for (const Range& g : groups) {
        be32(b, g.first);
        be32(b, g.last);
        be32(b, g.glyph);
    }
    return b;
}

struct CmapEntry {
    std::uint16_t platform;
    std::uint16_t encoding;
    Bytes subtable;
};

inline Bytes cmap_table(const std::vector<CmapEntry>& entries) {
    Bytes b;
    be16(b, 0);
    be16(b, static_cast<std::uint32_t>(entries.size()));
    std::size_t offset = 4 + 8 * entries.size();
    for (const auto& e : entries) {
        be16(b, e.platform);
        be16(b, e.encoding);
        be32(b, static_cast<std::uint32_t>(offset));
        offset += e.subtable.size();
    }
    for (const auto& e : entries) b.insert(b.end(), e.subtable.begin(), e.subtable.end());
    return b;
}

// Basic Latin and the rupee sign, on platform 3 encoding 1.
inline Bytes default_cmap() {
    return cmap_table({{3, 1, cmap_format4({{0x20, 0x7E, 1}, {0x20B9, 0x20B9, 96}})}});
}

struct NameRecord {
    std::uint16_t platform;
    std::uint16_t name_id;
    std::string text;  // UTF-8 here; written as UTF-16BE for platforms 0 and 3, as bytes for 1
};

inline Bytes utf16be(const std::string& s) {
    Bytes out;
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        std::uint32_t cp;
        int n;
        if (c < 0x80) { cp = c; n = 1; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; n = 2; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; n = 3; }
        else { cp = c & 0x07; n = 4; }
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        i += n;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            be16(out, 0xD800 + (cp >> 10));
            be16(out, 0xDC00 + (cp & 0x3FF));
        } else {
            be16(out, cp);
        }
    }
    return out;
}

inline Bytes name_table(const std::vector<NameRecord>& records) {
    Bytes strings;
    Bytes b;
    be16(b, 0);
    be16(b, static_cast<std::uint32_t>(records.size()));
    be16(b, static_cast<std::uint32_t>(6 + 12 * records.size()));
    for (const auto& r : records) {
        Bytes s = r.platform == 1 ? bytes_of(r.text) : utf16be(r.text);
        be16(b, r.platform);
        be16(b, r.platform == 3 ? 1 : 0);
        be16(b, r.platform == 3 ? 0x409 : 0);
        be16(b, r.name_id);
        be16(b, static_cast<std::uint32_t>(s.size()));
        be16(b, static_cast<std::uint32_t>(strings.size()));
        strings.insert(strings.end(), s.begin(), s.end());
    }
    b.insert(b.end(), strings.begin(), strings.end());
    return b;
}

inline Bytes default_names() {
    return name_table({{3, 1, "Acme Sans"}, {3, 2, "Regular"}, {3, 4, "Acme Sans Regular"}, {3, 6, "AcmeSans-Regular"}});
}

// An sfnt with tables in the order given (the directory is written in that order).
struct SfntBuilder {
    std::string signature = std::string("\x00\x01\x00\x00", 4);
    std::vector<std::pair<std::string, Bytes>> tables;

    SfntBuilder& set(const std::string& tag, Bytes data) {
        for (auto& t : tables) {
            if (t.first == tag) {
                t.second = std::move(data);
                return *this;
            }
        }
        tables.emplace_back(tag, std::move(data));
        return *this;
    }
    SfntBuilder& remove(const std::string& tag) {
        tables.erase(std::remove_if(tables.begin(), tables.end(), [&](const auto& t) { return t.first == tag; }),
                     tables.end());
        return *this;
    }

    Bytes build() const {
        Bytes b = bytes_of(signature);
        std::uint32_t n = static_cast<std::uint32_t>(tables.size());
        be16(b, n);
        std::uint32_t sel = 0;
        while ((2u << sel) <= n) ++sel;
        be16(b, 16u << sel);
        be16(b, sel);
        be16(b, 16 * n - (16u << sel));
        std::size_t offset = 12 + 16 * tables.size();
        for (const auto& [tag, data] : tables) {
            Bytes t = bytes_of(tag);
            b.insert(b.end(), t.begin(), t.end());
            be32(b, 0);  // checksum: never checked
            be32(b, static_cast<std::uint32_t>(offset));
            be32(b, static_cast<std::uint32_t>(data.size()));
            offset += (data.size() + 3) & ~std::size_t{3};
        }
        for (const auto& [tag, data] : tables) {
            b.insert(b.end(), data.begin(), data.end());
            b.resize((b.size() + 3) & ~std::size_t{3}, 0);
        }
        return b;
    }
};

// A small, valid TrueType font: Acme Sans Regular, weight 400, basic Latin and the rupee sign.
inline SfntBuilder minimal_font() {
    SfntBuilder f;
    f.set("OS/2", os2_table())
        .set("cmap", default_cmap())
        .set("glyf", Bytes(8, 0))
        .set("head", head_table())
        .set("loca", Bytes(4, 0))
        .set("maxp", maxp_table(97))
        .set("name", default_names());
    return f;
}

struct WoffTable {
    std::string tag;
    Bytes data;        // the table's original bytes
    bool compress = true;
};

inline Bytes zlib_compress(const Bytes& data) {
    uLongf n = compressBound(static_cast<uLong>(data.size()));
    Bytes out(n);
    compress2(out.data(), &n, data.data(), static_cast<uLong>(data.size()), 9);
    out.resize(n);
    return out;
}

// A WOFF 1.0 file from the tables of an sfnt, directory in the order given.
inline Bytes woff_from_tables(const std::string& flavor, const std::vector<WoffTable>& tables) {
    Bytes body;
    std::vector<std::tuple<std::string, std::uint32_t, std::uint32_t, std::uint32_t>> dir;
    std::size_t offset = 44 + 20 * tables.size();
    for (const auto& t : tables) {
        Bytes stored = t.compress ? zlib_compress(t.data) : t.data;
        if (t.compress && stored.size() >= t.data.size()) stored = t.data;  // as the format wants
        dir.emplace_back(t.tag, static_cast<std::uint32_t>(offset + body.size()),
                         static_cast<std::uint32_t>(stored.size()), static_cast<std::uint32_t>(t.data.size()));
        body.insert(body.end(), stored.begin(), stored.end());
        body.resize((body.size() + 3) & ~std::size_t{3}, 0);
    }
    Bytes b = bytes_of("wOFF");
    Bytes fl = bytes_of(flavor);
    b.insert(b.end(), fl.begin(), fl.end());
    be32(b, static_cast<std::uint32_t>(44 + 20 * tables.size() + body.size()));  // length
    be16(b, static_cast<std::uint32_t>(tables.size()));
    be16(b, 0);
    b.resize(44, 0);
    for (const auto& [tag, off, comp, orig] : dir) {
        Bytes t = bytes_of(tag);
        b.insert(b.end(), t.begin(), t.end());
        be32(b, off);
        be32(b, comp);
        be32(b, orig);
        be32(b, 0x12345678);
    }
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

inline Bytes woff_from_font(const SfntBuilder& f, bool compress = true) {
    std::vector<WoffTable> tables;
    for (const auto& [tag, data] : f.tables) tables.push_back({tag, data, compress});
    return woff_from_tables(f.signature, tables);
}

}  // namespace tovrin::test::fonts
