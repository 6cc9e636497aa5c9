/*
 * Checks how a WOFF is unpacked into a plain sfnt font and which damaged files are refused. Tests
 * build a WOFF in memory, often change single header bytes, and pass it to decode_woff or, for the
 * font type, to inspect_font_bytes. Good output is taken apart again with directory and be32_at,
 * and bad input is compared by message through woff_error. The byte positions used throughout
 * follow the WOFF layout: a 44-byte header, then one 20-byte entry per table holding tag, offset,
 * stored length, original length and checksum.
 */
#include <gtest/gtest.h>

#include "fonts/font_builder.hpp"
#include "fonts/font_inspector.hpp"
#include "util/app_error.hpp"
#include "util/digest.hpp"

namespace tovrin::fonts {
namespace {

using namespace tovrin::test::fonts;

// Turns a refusal into a string that can be compared. If decoding succeeds it returns "(decoded)",
// so a missing refusal shows up as a readable mismatch. Exceptions other than AppError pass
// through and fail the test.
std::string woff_error(const Bytes& b) {
    try {
        decode_woff(b);
    } catch (const AppError& e) {
        return e.what();
    }
    return "(decoded)";
}

// Reads a big-endian number. The upper bytes are widened before the shift, so a high first byte
// does not land in a signed int's sign bit. The caller must make sure that at + 3 is still inside
// the data.
std::uint32_t be32_at(const Bytes& b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

struct Record {
    std::string tag;
    std::uint32_t checksum, offset, length;
};

// Reads the table count from bytes 4 and 5, then one 16-byte record per table after the 12-byte
// header. It checks no bounds, so it is meant for output that decode_woff has returned.
std::vector<Record> directory(const Bytes& sfnt) {
    std::vector<Record> out;
    std::size_t n = (sfnt[4] << 8) | sfnt[5];
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t at = 12 + 16 * i;
        out.push_back({std::string(sfnt.begin() + at, sfnt.begin() + at + 4), be32_at(sfnt, at + 4),
                       be32_at(sfnt, at + 8), be32_at(sfnt, at + 12)});
    }
    return out;
}

TEST(Woff, RebuildsTheSfntInTagOrder) {
    Bytes name = default_names();
    Bytes cmap = default_cmap();
    Bytes os2 = os2_table(700);
    // Runs once with compressed tables and once with stored ones, as the rebuilt font must be the
    // same in layout and content.
    for (bool compress : {true, false}) {
        // The explicit length 4 is needed because the signature contains zero bytes, at which a
        // plain C string would end.
        Bytes woff = woff_from_tables(std::string("\x00\x01\x00\x00", 4),
                                      {{"name", name, compress}, {"cmap", cmap, compress}, {"OS/2", os2, compress}});
        Bytes sfnt = decode_woff(woff);
        // With three tables the largest power of two is 2, so the range is 2 * 16 = 32, the
        // selector is 1 and the shift is 3 * 16 - 32 = 16.
        EXPECT_EQ(Bytes(sfnt.begin(), sfnt.begin() + 12),
                  (Bytes{0, 1, 0, 0, 0, 3, 0, 32, 0, 1, 0, 16}));  // searchRange 32, selector 1, shift 16
        auto dir = directory(sfnt);
        ASSERT_EQ(dir.size(), 3u);
        // Tags sort by byte value, which puts upper-case "OS/2" before "cmap". The tables were
        // passed in as name, cmap, OS/2, so keeping the input order would fail.
        EXPECT_EQ(dir[0].tag, "OS/2");
        EXPECT_EQ(dir[1].tag, "cmap");
        EXPECT_EQ(dir[2].tag, "name");
        EXPECT_EQ(dir[0].offset, 12u + 48);
        // Each table starts on a multiple of four: a length of 78 would take up 80 bytes. The
        // recorded length stays unpadded, as checked in the loop below.
        EXPECT_EQ(dir[1].offset, dir[0].offset + ((os2.size() + 3) & ~3u));
        EXPECT_EQ(dir[2].offset, dir[1].offset + ((cmap.size() + 3) & ~3u));
        EXPECT_EQ(dir[0].checksum, 0x12345678u);  // copied as it stands
        const Bytes* originals[] = {&os2, &cmap, &name};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(dir[i].length, originals[i]->size());
            EXPECT_EQ(Bytes(sfnt.begin() + dir[i].offset, sfnt.begin() + dir[i].offset + dir[i].length), *originals[i]);
        }
        EXPECT_EQ(sfnt.size() % 4, 0u);
        EXPECT_EQ(sfnt.size(), dir[2].offset + ((name.size() + 3) & ~3u));
    }
}

TEST(Woff, InspectsTheRebuiltFont) {
    SfntBuilder font = minimal_font();
    Bytes woff = woff_from_font(font);
    InspectedFont r = inspect_font_bytes(woff);
    EXPECT_EQ(r.info.source_format, "woff");
    EXPECT_EQ(r.info.format, "ttf");
    EXPECT_EQ(r.info.family, "Acme Sans");
    EXPECT_EQ(r.data, decode_woff(woff));
    EXPECT_EQ(r.info.size, r.data.size());
    EXPECT_EQ(r.info.sha256, sha256_hex(r.data));
    EXPECT_NE(r.info.sha256, sha256_hex(font.build()));  // another byte sequence, another content name

    // Swaps the TrueType outlines for a CFF table and changes the signature, so the result must be
    // reported as "otf" while the source format stays "woff".
    SfntBuilder cff = minimal_font().remove("glyf").remove("loca").set("CFF ", Bytes(64, 7));
    cff.signature = "OTTO";
    InspectedFont o = inspect_font_bytes(woff_from_font(cff, false));
    EXPECT_EQ(o.info.format, "otf");
    EXPECT_EQ(o.info.source_format, "woff");
    EXPECT_EQ(std::string(o.data.begin(), o.data.begin() + 4), "OTTO");
}

TEST(Woff, RefusesFlavoursThatAreNoSingleFont) {
    SfntBuilder font = minimal_font();
    for (const char* flavor : {"ttcf", "wOFF", "junk", "\0\0\0\0"}) {
        // Copies exactly four bytes, which keeps the last flavour as four zero bytes instead of an
        // empty string.
        font.signature = std::string(flavor, 4);
        try {
            inspect_font_bytes(woff_from_font(font));
            ADD_FAILURE() << "accepted flavour " << font.signature;
        } catch (const AppError& e) {
            EXPECT_STREQ(e.what(), "The WOFF file does not hold a TrueType or OpenType font.");
        }
    }
    // "true" is an accepted signature for TrueType outlines, so not every flavour made of letters
    // is refused.
    font.signature = "true";
    EXPECT_NO_THROW(inspect_font_bytes(woff_from_font(font)));
}

TEST(Woff, DamagedFiles) {
    Bytes data(100, 0);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i % 10);  // compresses well
    const std::string flavor("\x00\x01\x00\x00", 4);
    // Stores bytes that are already compressed and marks them as not to be compressed again, then
    // overwrites the original length at 12 bytes into the entry. This lets a test announce any
    // size for a given stream.
    auto one_table = [&](Bytes stored, std::uint32_t orig) {
        Bytes w = woff_from_tables(flavor, {{"glyf", stored, false}});
        // patch origLength of entry 0
        w[44 + 12] = static_cast<std::uint8_t>(orig >> 24);
        w[44 + 13] = static_cast<std::uint8_t>(orig >> 16);
        w[44 + 14] = static_cast<std::uint8_t>(orig >> 8);
        w[44 + 15] = static_cast<std::uint8_t>(orig);
        return w;
    };
    Bytes z = zlib_compress(data);
    // 12 bytes of header, 16 for one record and 100 of data make 128, which needs no padding.
    EXPECT_EQ(decode_woff(one_table(z, 100)).size(), 12u + 16 + 100);
    // Inflated result one byte longer or shorter than announced.
    EXPECT_EQ(woff_error(one_table(z, 99)), "The WOFF file is damaged");
    EXPECT_EQ(woff_error(one_table(z, 101)), "The WOFF file is damaged");
    // compLength above origLength.
    EXPECT_EQ(woff_error(one_table(z, static_cast<std::uint32_t>(z.size() - 1))), "The WOFF file is damaged");
    // A broken zlib stream: bad header, then a bad Adler-32 checksum.
    Bytes bad = z;
    // Spoils the first byte of the zlib header, so inflating fails at the start. The checksum case
    // below fails only after all the data has been unpacked.
    bad[0] ^= 0xFF;
    EXPECT_EQ(woff_error(one_table(bad, 100)), "The WOFF file is damaged");
    Bytes bad_sum = z;
    bad_sum.back() ^= 0x01;
    EXPECT_EQ(woff_error(one_table(bad_sum, 100)), "The WOFF file is damaged");
    // Empty table stored as it is.
    EXPECT_EQ(decode_woff(one_table({}, 0)).size(), 12u + 16);

    Bytes good = woff_from_tables(flavor, {{"glyf", data, true}, {"head", head_table(), true}});
    // numTables 0 and 129.
    Bytes n0 = good;
    // The table count is a two-byte number at offset 12 of the WOFF header. Its high byte is
    // already 0 here, so the next case only has to set the low one.
    n0[12] = 0;
    n0[13] = 0;
    EXPECT_EQ(woff_error(n0), "The WOFF file is damaged");
    Bytes n129 = good;
    n129[13] = 129;
    EXPECT_EQ(woff_error(n129), "The WOFF file is damaged");
    // Directory entry cut off by the file's end.
    EXPECT_EQ(woff_error(Bytes(good.begin(), good.begin() + 44 + 30)), "The WOFF file is damaged");
    // Data beyond the end, also when offset + length overflows 32 bits.
    Bytes past = good;
    // Sets the top byte of the first table's offset, which moves it to about 2 GB, far beyond the
    // file's end.
    past[44 + 4] = 0x7F;
    EXPECT_EQ(woff_error(past), "The WOFF file is damaged");
    Bytes wrap = good;
    // Fills offset and stored length of the second entry, so both become 0xFFFFFFFF and their sum
    // no longer fits in 32 bits.
    for (int k = 4; k < 12; ++k) wrap[44 + 20 + k] = 0xFF;
    EXPECT_EQ(woff_error(wrap), "The WOFF file is damaged");
}

TEST(Woff, ExpansionLimit) {
    const std::string flavor("\x00\x01\x00\x00", 4);
    const std::string kLimit = "The font expands to more than the 16 MB limit";
    // Overwrites the announced original length of one entry, highest byte first, without touching
    // the stored data.
    auto set_orig = [](Bytes& w, std::size_t entry, std::uint32_t orig) {
        std::size_t at = 44 + 20 * entry + 12;
        w[at] = static_cast<std::uint8_t>(orig >> 24);
        w[at + 1] = static_cast<std::uint8_t>(orig >> 16);
        w[at + 2] = static_cast<std::uint8_t>(orig >> 8);
        w[at + 3] = static_cast<std::uint8_t>(orig);
    };
    // A first table announcing 17 MiB, with garbage that would be "damaged" if it were inflated.
    Bytes garbage(64, 0xAB);
    Bytes w = woff_from_tables(flavor, {{"glyf", garbage, false}});
    set_orig(w, 0, 17u << 20);
    EXPECT_EQ(woff_error(w), kLimit);

    // Tables that each fit but together cross the limit: refused at the crossing table, before
    // its garbage is inflated.
    Bytes nine_mib(9u << 20, 0);
    // 9 MiB fit alone, but the second table announces another 9, which makes 18.
    Bytes two = woff_from_tables(flavor, {{"glyf", nine_mib, true}, {"loca", garbage, false}});
    set_orig(two, 1, 9u << 20);
    EXPECT_EQ(woff_error(two), kLimit);

    // The running size counts the directory and the padding: exactly at the limit passes.
    std::uint32_t fits = static_cast<std::uint32_t>(kMaxFontBytes - (12 + 16));
    Bytes exact(fits, 0);
    EXPECT_EQ(decode_woff(woff_from_tables(flavor, {{"glyf", exact, true}})).size(), kMaxFontBytes);
    Bytes over(fits + 1, 0);
    EXPECT_EQ(woff_error(woff_from_tables(flavor, {{"glyf", over, true}})), kLimit);
}

}  // namespace
}  // namespace tovrin::fonts
