/*
 * Builds small synthetic fonts, alters their tables or raw bytes, and checks that the inspector
 * either describes them correctly or refuses with the exact message. Most cases start from
 * minimal_font(), replace or remove tables through the builder, and pass the built bytes to
 * refusal() or inspect(). The cmap and name groups also call the lookup functions directly on
 * single tables, which lets them check the choice of records and subtables apart from the
 * whole-font checks. Where a font has several defects, the expected message also fixes which check
 * runs first.
 */
#include "fonts/font_inspector.hpp"

#include <gtest/gtest.h>

#include "fonts/font_builder.hpp"
#include "util/app_error.hpp"
#include "util/digest.hpp"

namespace tovrin::fonts {
namespace {

using namespace tovrin::test::fonts;

// Turns both outcomes into a string, so one EXPECT_EQ can check a refusal or an acceptance. Only
// AppError is caught: an exception of another type escapes and fails the calling test.
std::string refusal(const Bytes& b) {
    try {
        inspect_font_bytes(b);
    } catch (const AppError& e) {
        return e.what();
    }
    return "(accepted)";
}

// For fonts expected to pass. A refusal is not caught here, so it ends the calling test as a
// failure.
FontInfo inspect(const Bytes& b) { return inspect_font_bytes(b).info; }

// These messages are compared whole, so a change of wording in the inspector has to be repeated
// here.
const char* const kVariable =
    "Variable fonts are not supported: a PDF would embed only the default instance. Import a static font file (one "
    "weight per file).";
const char* const kNoOutlines = "The font has no glyph outlines (no glyf or CFF table), so it cannot be embedded.";
const char* const kBitmapOnly =
    "This font only permits bitmap embedding (OS/2 fsType), so it cannot be embedded in a PDF.";
const char* const kRestricted =
    "This font's licence flags (OS/2 fsType: restricted licence) forbid embedding it in documents.";
const char* const kNoSubset =
    "The font asks not to be subset when embedded; Tovrin always embeds only the glyphs used. Check that your "
    "licence allows this.";
const char* const kPreviewPrint =
    "The font allows embedding for preview and print only. Tovrin's PDFs are read-only, which this permits.";
const char* const kNoRupee = "The font has no rupee sign (\u20B9); amounts fall back to IBM Plex Sans for that glyph.";

TEST(FontInspector, DescribesAValidFont) {
    Bytes b = minimal_font().build();
    InspectedFont r = inspect_font_bytes(b);
    EXPECT_EQ(r.data, b);
    const FontInfo& i = r.info;
    EXPECT_EQ(i.format, "ttf");
    EXPECT_EQ(i.source_format, "ttf");
    EXPECT_EQ(i.family, "Acme Sans");
    EXPECT_EQ(i.subfamily, "Regular");
    EXPECT_EQ(i.full_name, "Acme Sans Regular");
    EXPECT_EQ(i.postscript_name, "AcmeSans-Regular");
    EXPECT_EQ(i.weight, 400);
    EXPECT_FALSE(i.italic);
    EXPECT_EQ(i.fs_type, 0);
    EXPECT_EQ(i.num_glyphs, 97);
    EXPECT_TRUE(i.has_rupee);
    EXPECT_TRUE(i.has_basic_latin);
    EXPECT_EQ(i.size, b.size());
    EXPECT_EQ(i.sha256, sha256_hex(b));
    EXPECT_TRUE(i.warnings.empty());

    Json j = font_info_json(i);
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    // Comparing vectors is sensitive to order, so this fixes the sequence in which the keys are
    // iterated as well as their names.
    EXPECT_EQ(keys, (std::vector<std::string>{"format", "sourceFormat", "family", "subfamily", "fullName",
                                              "postscriptName", "weight", "italic", "fsType", "numGlyphs", "hasRupee",
                                              "hasBasicLatin", "size", "sha256", "warnings"}));
    EXPECT_TRUE(j["warnings"].is_array());
}

TEST(FontInspector, SizeAndSignatureChecksComeFirst) {
    Bytes max = minimal_font().build();
    max.resize(kMaxFontBytes, 0);  // bytes after the last table are left alone
    EXPECT_EQ(refusal(max), "(accepted)");
    // One byte over the limit and also starting with a collection signature: the size message has
    // to win over the collection message.
    Bytes over = bytes_of("ttcf");
    over.resize(kMaxFontBytes + 1, 0);
    EXPECT_EQ(refusal(over), "The font file is larger than the 16 MB limit");

    struct Case {
        Bytes bytes;
        std::string message;
    };
    // Takes a signature and fills up with zeros to n bytes. Callers with zero bytes inside the
    // signature pass an explicit length to std::string, since a plain literal would end at the
    // first zero.
    auto padded = [](std::string sig, std::size_t n) {
        Bytes b = bytes_of(sig);
        b.resize(n, 0);
        return b;
    };
    // The header announces one table, but the 12 bytes end where its 16-byte directory record
    // would begin.
    Bytes one_table = padded(std::string("\x00\x01\x00\x00\x00\x01", 6), 12);
    Bytes no_tables = padded(std::string("\x00\x01\x00\x00\x00\x00", 6), 12);
    // The count is 0x0081 = 129. Its directory would need 12 + 129 * 16 = 2076 bytes and fits into
    // 4000, so it is the count that is refused and not a truncated file.
    Bytes many_tables = padded(std::string("true\x00\x81", 6), 4000);
    std::vector<Case> cases = {
        {padded("OTTO", 11), "This is not a font file (it is too small)"},
        {padded("ttcf", 64), "Font collections (.ttc/.otc) are not supported. Import a single TTF or OTF file."},
        {padded("wOF2", 64),
         "WOFF2 fonts cannot be used: they embed in a PDF without glyph outlines (invisible text). Import the TTF, "
         "OTF or WOFF file instead."},
        {padded("%PDF-1.7", 64), "This is not a TrueType, OpenType or WOFF font file."},
        {one_table, "The font file is truncated"},
        {no_tables, "The font file has an invalid table directory"},
        {many_tables, "The font file has an invalid table directory"},
        {padded("wOFF", 13), "The WOFF file is damaged"},
    };
    for (const auto& c : cases) EXPECT_EQ(refusal(c.bytes), c.message);
}

TEST(FontInspector, TableOutsideTheFileNamesItsTag) {
    Bytes b = minimal_font().build();
    // Stretch the length of the fourth record ("head") past the end.
    std::size_t rec = 12 + 16 * 3;
    // The edits below rely on "head" being the fourth record, at 12 + 16 * 3 = 60. If the
    // builder's tables change, this stops the test before it alters the wrong record.
    ASSERT_EQ(std::string(b.begin() + rec, b.begin() + rec + 4), "head");
    // A record holds tag, checksum, offset and length, four bytes each. Byte 12 is the high byte
    // of the length, so the table now claims at least 0x7F000000 bytes.
    b[rec + 12] = 0x7F;
    EXPECT_EQ(refusal(b), "Table 'head' lies outside the file");

    // offset + length overflowing 32 bits must not wrap around.
    Bytes c = minimal_font().build();
    for (int k = 8; k < 16; ++k) c[rec + k] = 0xFF;
    EXPECT_EQ(refusal(c), "Table 'head' lies outside the file");

    // A tag that is not UTF-8 is shown with replacement characters.
    Bytes d = minimal_font().build();
    // 0xFF cannot occur in UTF-8 and becomes one replacement character. 0xC3 becomes another,
    // while the 'd' after it is kept because it is no continuation byte.
    d[rec] = 0xFF;
    d[rec + 1] = 'e';
    d[rec + 2] = 0xC3;  // a lead byte without its continuation
    d[rec + 3] = 'd';
    // The odd tag alone is not what is refused here; the stretched length brings up the message
    // that prints it.
    d[rec + 12] = 0x7F;
    EXPECT_EQ(refusal(d), "Table '\uFFFDe\uFFFDd' lies outside the file");
}

TEST(FontInspector, RefusesInTheDocumentedOrder) {
    struct Case {
        std::string name;
        SfntBuilder font;
        std::string message;
    };
    // Many of these fonts have two or more defects, and the message shows which check comes first.
    // Together they give the order: variable font, outlines, head, cmap, name, maxp, embedding
    // flags, usable character map, readable name.
    std::vector<Case> cases;
    cases.push_back({"fvar", minimal_font().set("fvar", Bytes(16, 0)).remove("glyf"), kVariable});
    // The glyf outlines are still present, so a CFF2 table by itself is enough to count as a
    // variable font.
    cases.push_back({"CFF2", minimal_font().set("CFF2", Bytes(16, 0)), kVariable});
    cases.push_back({"no glyf", minimal_font().remove("glyf"), kNoOutlines});
    cases.push_back({"no loca", minimal_font().remove("loca").remove("head"), kNoOutlines});
    // "CFF " replaces glyf and loca as outlines, so the font passes that check and fails only at
    // the missing head.
    cases.push_back({"CFF outlines", minimal_font().remove("glyf").remove("loca").set("CFF ", Bytes(8, 0)).remove("head"),
                     "The font has no head table"});
    cases.push_back({"head first", minimal_font().remove("head").remove("cmap").remove("name"),
                     "The font has no head table"});
    cases.push_back({"cmap next", minimal_font().remove("cmap").remove("name").remove("maxp"),
                     "The font has no cmap table"});
    cases.push_back({"name next", minimal_font().remove("name").remove("maxp"), "The font has no name table"});
    cases.push_back({"no maxp", minimal_font().remove("maxp"), "The font has no usable maxp table"});
    // The glyph count occupies bytes 4 and 5 of maxp, so a table cut to five bytes holds only half
    // of it.
    cases.push_back({"short maxp", minimal_font().set("maxp", maxp_table(3, 5)), "The font has no usable maxp table"});
    cases.push_back({"bitmap before cmap", minimal_font().set("OS/2", os2_table(400, 0x0200)).set("cmap", Bytes(2, 0)),
                     kBitmapOnly});
    // The only subtable is for platform 1 (Macintosh). It is well formed but does not count as a
    // Unicode map.
    cases.push_back({"no unicode map", minimal_font().set("cmap", cmap_table({{1, 0, cmap_format4({{0x20, 0x7E, 1}})}})),
                     "The font has no usable Unicode character map"});
    cases.push_back({"cmap before names", minimal_font().set("cmap", Bytes(2, 0)).set("name", Bytes(2, 0)),
                     "The font has no usable Unicode character map"});
    // A PostScript name (ID 6) alone does not satisfy the name check, because neither a family nor
    // a full name can be formed from it.
    cases.push_back({"no readable name", minimal_font().set("name", name_table({{3, 6, "PsOnly"}})),
                     "The font has no readable name"});
    for (const auto& c : cases) EXPECT_EQ(refusal(c.font.build()), c.message) << c.name;
}

TEST(FontInspector, EmbeddingFlags) {
    struct Case {
        std::uint16_t fs_type;
        std::string refusal;  // "" when accepted
        std::vector<std::string> warnings;
    };
    // When several permission bits are set, the most permissive one decides: 0x0006 (restricted
    // and preview) is accepted with the preview warning, and 0x000A (restricted and editable)
    // without one. Bitmap-only is tested before the restricted bit, as 0x0202 shows. 0x0100 adds
    // its own warning and does not lift a restriction, so 0x0102 is still refused.
    std::vector<Case> cases = {
        {0x0000, "", {}},
        {0x0002, kRestricted, {}},
        {0x0006, "", {kPreviewPrint}},
        {0x000A, "", {}},
        {0x0004, "", {kPreviewPrint}},
        {0x0008, "", {}},
        {0x000C, "", {}},
        {0x0102, kRestricted, {}},
        {0x0300, kBitmapOnly, {}},
        {0x0202, kBitmapOnly, {}},
        {0x0100, "", {kNoSubset}},
        {0x0104, "", {kNoSubset, kPreviewPrint}},
    };
    for (const auto& c : cases) {
        Bytes b = minimal_font().set("OS/2", os2_table(400, c.fs_type)).build();
        if (!c.refusal.empty()) {
            EXPECT_EQ(refusal(b), c.refusal) << c.fs_type;
            // A refused font yields no FontInfo, so there is nothing further to compare.
            continue;
        }
        FontInfo i = inspect(b);
        EXPECT_EQ(i.fs_type, c.fs_type);
        EXPECT_EQ(i.warnings, c.warnings) << c.fs_type;
    }
    // An OS/2 table shorter than 10 bytes carries no flags.
    FontInfo short_os2 = inspect(minimal_font().set("OS/2", os2_table(700, 0x0002, 0, 8)).build());
    // The builder was given the restricted flag, but fsType lies in bytes 8 and 9 and is cut off
    // at 8 bytes. The weight in bytes 4 and 5 is still read.
    EXPECT_EQ(short_os2.fs_type, 0);
    EXPECT_EQ(short_os2.weight, 700);
    FontInfo no_os2 = inspect(minimal_font().remove("OS/2").build());
    EXPECT_EQ(no_os2.fs_type, 0);
    EXPECT_EQ(no_os2.weight, 400);
}

TEST(FontInspector, WeightClass) {
    // Zero and values above 1000 fall back to 400. The rest is clamped to 100..900 without
    // rounding to hundreds: 50 gives 100, 350 stays 350 and 950 gives 900.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> cases = {
        {0, 400}, {1, 100}, {50, 100}, {100, 100}, {350, 350}, {700, 700},
        {900, 900}, {950, 900}, {1000, 900}, {1001, 400}, {1200, 400}};
    for (auto [cls, expected] : cases) {
        EXPECT_EQ(inspect(minimal_font().set("OS/2", os2_table(cls)).build()).weight, expected) << cls;
    }
    // Six bytes are enough for the weight.
    EXPECT_EQ(inspect(minimal_font().set("OS/2", os2_table(300, 0, 0, 6)).build()).weight, 300);
    // Five bytes hold only half of the weight field, so the default 400 applies. The input 300
    // differs from that default, which keeps the two outcomes apart.
    EXPECT_EQ(inspect(minimal_font().set("OS/2", os2_table(300, 0, 0, 5)).build()).weight, 400);
}

TEST(FontInspector, ItalicFlag) {
    struct Case {
        std::string name;
        SfntBuilder font;
        bool italic;
    };
    // fsSelection lies in bytes 62 and 63 of OS/2, so it counts only when the table has 64 bytes;
    // then macStyle in head is ignored. With a shorter or absent OS/2, macStyle decides.
    std::vector<Case> cases;
    cases.push_back({"fsSelection italic", minimal_font().set("OS/2", os2_table(400, 0, 0x0001)), true});
    cases.push_back({"fsSelection oblique", minimal_font().set("OS/2", os2_table(400, 0, 0x0200)), true});
    cases.push_back({"fsSelection regular wins over macStyle",
                     minimal_font().set("OS/2", os2_table(400, 0, 0x0040, 64)).set("head", head_table(0x0002)), false});
    cases.push_back({"OS/2 of 60 bytes: macStyle",
                     minimal_font().set("OS/2", os2_table(400, 0, 0x0001, 60)).set("head", head_table(0x0002)), true});
    // In macStyle bit 0 means bold and bit 1 italic, so 0x0001 is an upright face. The italic bit
    // given to OS/2 is beyond its 60 bytes.
    cases.push_back({"OS/2 of 60 bytes, upright head",
                     minimal_font().set("OS/2", os2_table(400, 0, 0x0001, 60)).set("head", head_table(0x0001)), false});
    cases.push_back({"no OS/2, italic head", minimal_font().remove("OS/2").set("head", head_table(0x0002)), true});
    // macStyle occupies bytes 44 and 45, so a head of 45 bytes cuts it and the font counts as
    // upright.
    cases.push_back({"head too short", minimal_font().remove("OS/2").set("head", head_table(0x0002, 45)), false});
    for (const auto& c : cases) EXPECT_EQ(inspect(c.font.build()).italic, c.italic) << c.name;
}

TEST(FontInspector, CoverageAndWarnings) {
    // Everything but the space, no rupee sign.
    Bytes b = minimal_font()
                  .set("cmap", cmap_table({{3, 1, cmap_format4({{0x21, 0x7E, 2}})}}))
                  .set("OS/2", os2_table(400, 0x0104))
                  .build();
    FontInfo i = inspect(b);
    EXPECT_FALSE(i.has_basic_latin);
    EXPECT_FALSE(i.has_rupee);
    // Order matters in this comparison: embedding warnings first, then Latin coverage, then the
    // rupee sign. 0x21 to 0x7E covers 94 of the 95 characters.
    EXPECT_EQ(i.warnings,
              (std::vector<std::string>{kNoSubset, kPreviewPrint,
                                        "The font lacks 1 of the 95 basic Latin characters; those fall back to IBM "
                                        "Plex Sans.",
                                        kNoRupee}));

    // A range that maps to glyph 0 counts as missing.
    Bytes zero = minimal_font()
                     .set("cmap", cmap_table({{3, 1, cmap_format4({{0x20, 0x40, 1}, {0x41, 0x5A, 0}, {0x5B, 0x7E, 40},
                                                                   {0x20B9, 0x20B9, 90}}, true)}}))
                     .build();
    FontInfo z = inspect(zero);
    EXPECT_TRUE(z.has_rupee);
    // The segment 0x41 to 0x5A has 26 letters, which is the number reported. The rupee sign has a
    // glyph here, so it adds no warning.
    EXPECT_EQ(z.warnings, (std::vector<std::string>{
                              "The font lacks 26 of the 95 basic Latin characters; those fall back to IBM Plex Sans."}));
}

TEST(FontCmap, SubtableChoice) {
    Bytes fmt4 = cmap_format4({{0x20, 0x7E, 1}});
    Bytes fmt12 = cmap_format12({{0x20, 0x7E, 1}, {0x20B9, 0x20B9, 96}});
    // 3/1 format 4 listed first, 3/10 format 12 later: format 12 wins.
    Bytes both = cmap_table({{3, 1, fmt4}, {3, 10, fmt12}});
    auto sub = select_cmap_subtable(both);
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->format, 12);
    EXPECT_TRUE(inspect(minimal_font().set("cmap", both).build()).has_rupee);

    // Ranks: 0/x format 12 beats 3/1 format 4; 3/1 format 4 beats 0/x format 4.
    auto chosen_offset = [](const Bytes& t) { return select_cmap_subtable(t)->offset; };
    Bytes t1 = cmap_table({{3, 1, fmt4}, {0, 4, fmt12}});
    EXPECT_EQ(select_cmap_subtable(t1)->format, 12);
    Bytes t2 = cmap_table({{0, 3, fmt4}, {3, 1, fmt4}});
    // The header takes 4 bytes and two records take 16, so the first subtable starts at 20. Adding
    // its size gives the start of the second, the 3/1 one.
    EXPECT_EQ(chosen_offset(t2), 4u + 16 + fmt4.size());
    Bytes t3 = cmap_table({{0, 3, fmt4}, {0, 4, fmt4}});
    EXPECT_EQ(chosen_offset(t3), 4u + 16);  // equal rank: the earlier record
    // Platform 3 encoding 1 with format 12 and encoding 10 with format 4 are no candidates.
    EXPECT_FALSE(select_cmap_subtable(cmap_table({{3, 1, fmt12}, {3, 10, fmt4}, {1, 0, fmt4}})));

    // A record whose subtable lies outside spoils the whole choice.
    Bytes bad = cmap_table({{3, 1, fmt4}, {3, 10, fmt12}});
    // Skips the header (4) and the first record (8), then reaches the offset field (4) of the
    // second. The first record is still intact, yet no subtable is returned.
    bad[4 + 8 + 4] = 0x7F;
    EXPECT_FALSE(select_cmap_subtable(bad));
    // Too short or empty.
    EXPECT_FALSE(select_cmap_subtable(Bytes{0, 0, 0}));
    // A complete header that announces zero records.
    EXPECT_FALSE(select_cmap_subtable(Bytes{0, 0, 0, 0}));
    // A record count that runs past the end of the table.
    Bytes cut = cmap_table({{3, 1, fmt4}});
    cut[2] = 0xFF;
    cut[3] = 0xFF;
    EXPECT_FALSE(select_cmap_subtable(cut));
}

TEST(FontCmap, GlyphLookup) {
    Bytes t4 = cmap_table({{3, 1, cmap_format4({{0x41, 0x43, 10}, {0x61, 0x63, 0}, {0x20AC, 0x20AC, 7}}, true)}});
    auto s4 = select_cmap_subtable(t4);
    ASSERT_TRUE(s4);
    EXPECT_TRUE(cmap_has_glyph(*s4, 0x41));
    EXPECT_TRUE(cmap_has_glyph(*s4, 0x43));
    EXPECT_FALSE(cmap_has_glyph(*s4, 0x44));  // in the gap: below the next segment's start
    EXPECT_FALSE(cmap_has_glyph(*s4, 0x62));  // glyph id array holds 0
    EXPECT_TRUE(cmap_has_glyph(*s4, 0x20AC));
    EXPECT_FALSE(cmap_has_glyph(*s4, 0x1F600));  // beyond the BMP in format 4
    // Both ends are included: 0x40 and 0x44 have no glyph, 0x41 to 0x43 do.
    EXPECT_EQ(count_missing_glyphs(*s4, 0x40, 0x44), 2u);

    // idDelta arithmetic is modulo 65536: a delta that wraps to 0 is "no glyph".
    Bytes wrap = cmap_format4({{0x30, 0x30, 5}});
    // Format 4 has 14 header bytes, then end codes for the segment and the closing one (4),
    // padding (2) and start codes (4), so idDelta is at 24. The delta is 0xFFD0, and 0x30 + 0xFFD0
    // = 0x10000, which is 0 modulo 65536.
    put16(wrap, 14 + 4 + 2 + 4 + 0, (0x10000 - 0x30) & 0xFFFF);  // idDelta of segment 0
    Bytes wrap_table = cmap_table({{3, 1, wrap}});  // the subtable is a view into its table
    auto sw = select_cmap_subtable(wrap_table);
    EXPECT_FALSE(cmap_has_glyph(*sw, 0x30));

    Bytes t12 = cmap_table({{3, 10, cmap_format12({{0x20, 0x7E, 3}, {0x1F600, 0x1F600, 200}, {0x2000, 0x2000, 0}})}});
    auto s12 = select_cmap_subtable(t12);
    ASSERT_TRUE(s12);
    EXPECT_TRUE(cmap_has_glyph(*s12, 0x1F600));
    // This group starts at glyph 0, so being listed in a group is not enough to count as present.
    EXPECT_FALSE(cmap_has_glyph(*s12, 0x2000));
    EXPECT_FALSE(cmap_has_glyph(*s12, 0x1F601));
    EXPECT_EQ(count_missing_glyphs(*s12, 0x20, 0x7E), 0u);

    // A group count larger than the table: reads stop at the table's end.
    Bytes big = cmap_format12({{0x20, 0x21, 1}});
    // Byte 12 is the high byte of the 32-bit group count, which now claims more than four billion
    // groups.
    big[12] = 0xFF;
    Bytes big_table = cmap_table({{3, 10, big}});
    auto sb = select_cmap_subtable(big_table);
    EXPECT_TRUE(cmap_has_glyph(*sb, 0x21));
    // 0x22 is in no real group, so the search has to go on past the last one and end at the
    // table's edge.
    EXPECT_FALSE(cmap_has_glyph(*sb, 0x22));
}

TEST(FontNames, Lookup) {
    // Platform 3 beats platform 1 whatever the order; platform 0 beats platform 1.
    Bytes t = name_table({{1, 4, "Mac Full"}, {3, 4, "Windows Full"}, {1, 1, "Mac Family"}, {0, 1, "Unicode Family"},
                          {1, 2, "Caf\xE9"}});
    EXPECT_EQ(lookup_font_name(t, 4), "Windows Full");
    EXPECT_EQ(lookup_font_name(t, 1), "Unicode Family");
    EXPECT_EQ(lookup_font_name(t, 2), "Caf\u00E9");  // Macintosh bytes taken as code points
    EXPECT_EQ(lookup_font_name(t, 6), "");

    // Typographic names (16, 17) win over 1 and 2; white space is trimmed; blank strings pass over.
    FontInfo i = inspect(minimal_font()
                             .set("name", name_table({{3, 1, "Acme"}, {3, 2, "Bold Italic"}, {3, 16, "  "},
                                                      {3, 17, " Semi Bold "}, {1, 16, "Acme Pro"}}))
                             .build());
    // The typographic family for platform 3 is blank, so the platform 1 record with the same ID is
    // used before falling back to "Acme" from ID 1.
    EXPECT_EQ(i.family, "Acme Pro");
    EXPECT_EQ(i.subfamily, "Semi Bold");
    EXPECT_EQ(i.full_name, "Acme Pro Semi Bold");
    EXPECT_EQ(i.postscript_name, "");

    // Without name ID 4 the full name is family and subfamily.
    FontInfo f = inspect(minimal_font().set("name", name_table({{3, 1, "Acme"}, {3, 2, "Regular"}})).build());
    EXPECT_EQ(f.full_name, "Acme Regular");
    // A subfamily but no family: empty family, the subfamily as full name, accepted.
    FontInfo s = inspect(minimal_font().set("name", name_table({{3, 2, "Bold"}})).build());
    EXPECT_EQ(s.family, "");
    // The missing family leaves no leading space in the joined name.
    EXPECT_EQ(s.full_name, "Bold");

    // UTF-16: surrogate pairs, unpaired surrogates and an odd last byte.
    Bytes u = name_table({{3, 1, "x"}});
    // Removes the two UTF-16 bytes of "x" at the end of the table, so the new string starts at the
    // offset the record already holds.
    u.resize(u.size() - 2);
    // D83D DE00 is the pair for U+1F600. D800 is followed by 0041 and DC00 has no high half before
    // it, so each becomes U+FFFD while A and B survive. The thirteenth byte is half a unit and is
    // dropped.
    Bytes s16 = {0xD8, 0x3D, 0xDE, 0x00, 0xD8, 0x00, 0x00, 0x41, 0xDC, 0x00, 0x00, 0x42, 0x00};
    u.insert(u.end(), s16.begin(), s16.end());
    // The name header is 6 bytes and the length field is at byte 8 of a record.
    put16(u, 6 + 8, static_cast<std::uint32_t>(s16.size()));
    EXPECT_EQ(lookup_font_name(u, 1), "\U0001F600\uFFFDA\uFFFDB");

    // A record count beyond the table gives nothing at all.
    Bytes over = name_table({{3, 1, "Acme"}, {3, 4, "Acme Regular"}});
    // Forty records of 12 bytes after the 6-byte header would need 486 bytes, more than this table
    // has.
    over[3] = 40;
    EXPECT_EQ(lookup_font_name(over, 1), "");
    EXPECT_EQ(refusal(minimal_font().set("name", over).build()), "The font has no readable name");
    // A wanted string outside the table spoils the lookup, even after a good one.
    Bytes spoilt = name_table({{3, 1, "Acme"}, {1, 1, "Acme"}});
    // Points the second record's string offset (byte 10 of the record) far outside the table. The
    // first record, with the preferred platform, stays valid.
    put16(spoilt, 6 + 12 + 10, 0x7000);
    EXPECT_EQ(lookup_font_name(spoilt, 1), "");
    EXPECT_EQ(lookup_font_name(spoilt, 2), "");  // not wanted: only its nameID is checked
    EXPECT_EQ(lookup_font_name(Bytes{0, 0, 0}, 1), "");
}

TEST(FontInspector, FormatFollowsTheTables) {
    // format is taken from the outline tables and source_format from the signature, so a font with
    // glyf outlines under "OTTO" reports "ttf" and "otf".
    SfntBuilder otto_glyf = minimal_font();
    otto_glyf.signature = "OTTO";
    FontInfo a = inspect(otto_glyf.build());
    EXPECT_EQ(a.format, "ttf");
    EXPECT_EQ(a.source_format, "otf");

    SfntBuilder cff = minimal_font().remove("glyf").remove("loca").set("CFF ", Bytes(40, 1));
    cff.signature = "OTTO";
    FontInfo b = inspect(cff.build());
    EXPECT_EQ(b.format, "otf");

    SfntBuilder tru = minimal_font();
    tru.signature = "true";
    EXPECT_EQ(inspect(tru.build()).source_format, "ttf");
}

}  // namespace
}  // namespace tovrin::fonts
