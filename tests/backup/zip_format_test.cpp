// The backup file's bytes: entry order, methods, stamps, ZIP64 fields, and that standard
// readers accept what the writer produces.
#include <gtest/gtest.h>

#include <cstring>

#include "backup_fixture.hpp"
#include "backup/backup_writer.hpp"

namespace tovrin::test {
namespace {

// Reads a little-endian field, so bytes 50 4B give 0x4B50. The casts to unsigned char matter
// because char may be signed, and a byte such as 0x80 would otherwise spread its sign bit over the
// upper byte.
std::uint16_t u16(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}
std::uint32_t u32(const std::string& b, std::size_t at) {
    return static_cast<std::uint32_t>(u16(b, at)) | (static_cast<std::uint32_t>(u16(b, at + 2)) << 16);
}
std::uint64_t u64(const std::string& b, std::size_t at) {
    return static_cast<std::uint64_t>(u32(b, at)) | (static_cast<std::uint64_t>(u32(b, at + 4)) << 32);
}

// csize32 and usize32 hold the classic header fields as found; usize and csize hold the real sizes
// from the ZIP64 extra field.
struct LocalHeader {
    std::string name;
    std::uint16_t version, flags, method, time, date;
    std::uint32_t csize32, usize32;
    std::uint16_t extra_id, extra_len;
    std::uint64_t usize, csize;
};

// Walks the local headers from the start of the file (sizes from the ZIP64 extra field).
std::vector<LocalHeader> local_headers(const std::string& b) {
    std::vector<LocalHeader> out;
    std::size_t at = 0;
    // Stops at the first signature that is not a local header, which in a sound archive is the
    // start of the central directory.
    while (at + 4 <= b.size() && u32(b, at) == 0x04034b50) {
        LocalHeader h;
        h.version = u16(b, at + 4);
        h.flags = u16(b, at + 6);
        h.method = u16(b, at + 8);
        h.time = u16(b, at + 10);
        h.date = u16(b, at + 12);
        h.csize32 = u32(b, at + 18);
        h.usize32 = u32(b, at + 22);
        std::uint16_t nlen = u16(b, at + 26), xlen = u16(b, at + 28);
        h.name = b.substr(at + 30, nlen);
        std::size_t x = at + 30 + nlen;
        // Expects the ZIP64 field to come first in the extra data: id, length, then the
        // uncompressed size ahead of the compressed one.
        h.extra_id = u16(b, x);
        h.extra_len = u16(b, x + 2);
        h.usize = u64(b, x + 4);
        h.csize = u64(b, x + 12);
        out.push_back(h);
        // The next header is expected right behind the data. For "assets/a.png" with one byte of
        // content this adds 30 + 12 + 20 + 1 = 63, where 20 is the 4-byte field header plus 16
        // bytes of sizes.
        at = x + xlen + h.csize;
    }
    return out;
}

class ZipFormat : public ::testing::Test {
protected:
    DataFolders f;
    fs::path dest() const { return f.tmp.path() / "out" / "b.zip"; }
};

TEST_F(ZipFormat, EntriesInOrderWithMethodsStampAndZip64Extra) {
    f.make_database();
    put_file(f.dirs.data_dir / "assets" / "b.png", "b");
    put_file(f.dirs.data_dir / "assets" / "a.png", "a");
    // A capital C sorts before a and b because names are ordered by byte value (0x43 before 0x61).
    put_file(f.dirs.data_dir / "assets" / "C.png", "C");
    put_file(f.dirs.local_data_dir / "archive" / "sub" / "x.pdf", "pdf");
    put_file(f.dirs.local_data_dir / "fonts" / "a.ttf", std::string(3000, 'a'));
    // Tests ordering by whole path: "fonts/a.ttf" precedes "fonts/a/b.ttf" since "." is 0x2E and
    // "/" is 0x2F.
    put_file(f.dirs.local_data_dir / "fonts" / "a" / "b.ttf", std::string(3000, 'b'));
    // The empty folder and the two links made next must leave no entry in the archive.
    fs::create_directories(f.dirs.local_data_dir / "archive" / "empty");
    fs::create_symlink(f.dirs.data_dir / "assets" / "a.png", f.dirs.data_dir / "assets" / "link.png");
    fs::create_directory_symlink(f.dirs.local_data_dir / "archive", f.dirs.local_data_dir / "fonts" / "dirlink");

    auto r = backup::write_backup_archive(f.dirs, dest(), now());
    std::string bytes = get_file(dest());
    auto hs = local_headers(bytes);
    std::vector<std::string> names;
    for (auto& h : hs) names.push_back(h.name);
    EXPECT_EQ(names, (std::vector<std::string>{"tovrin.db", "assets/C.png", "assets/a.png", "assets/b.png",
                                               "archive/sub/x.pdf", "fonts/a.ttf", "fonts/a/b.ttf", "manifest.json"}));
    for (auto& h : hs) {
        SCOPED_TRACE(h.name);
        bool deflated = h.name == "tovrin.db" || h.name.starts_with("fonts/") || h.name == "manifest.json";
        EXPECT_EQ(h.method, deflated ? 8 : 0);
        // 0x0021 is the DOS date for 1 January 1980: year offset 0, month 1 shifted left by 5, day
        // 1. The stamp is fixed and does not follow now().
        EXPECT_EQ(h.date, 0x0021);
        EXPECT_EQ(h.time, 0x0000);
        EXPECT_EQ(h.version, 45);
        EXPECT_EQ(h.flags, 0);
        EXPECT_EQ(h.extra_id, 0x0001);
        EXPECT_EQ(h.extra_len, 16);
        // All ones in the 32-bit fields sends a reader to the ZIP64 extra field, which is used
        // here even for entries of one byte.
        EXPECT_EQ(h.csize32, 0xFFFFFFFFu);
        EXPECT_EQ(h.usize32, 0xFFFFFFFFu);
        if (!deflated) {
            EXPECT_EQ(h.usize, h.csize);
        }
    }
    // Eight entries less manifest.json, which is not counted.
    EXPECT_EQ(r.file_count, 7u);
    // No ZIP64 end record for a small archive; the plain end record closes the file.
    EXPECT_EQ(bytes.find("PK\x06\x06"), std::string::npos);
    // Without a comment the end record is exactly 22 bytes, its last two holding the comment
    // length.
    EXPECT_EQ(u32(bytes, bytes.size() - 22), 0x06054b50u);
    EXPECT_EQ(u16(bytes, bytes.size() - 2), 0);  // no comment
}

TEST_F(ZipFormat, ManifestLayoutAndChecksumsMatchEveryEntry) {
    f.make_database();
    f.add_data_files();
    auto r = backup::write_backup_archive(f.dirs, dest(), now());
    const fs::path x = f.tmp.path() / "x";
    // unzip serves as a reader independent of the project's code. ASSERT stops here on failure,
    // since the checks below need the extracted files.
    ASSERT_EQ(run("unzip -q -o " + dest().string() + " -d " + x.string()), 0);
    std::string text = get_file(x / "manifest.json");
    EXPECT_EQ(text.find('\t'), std::string::npos);
    EXPECT_NE(text.back(), '\n');
    EXPECT_TRUE(text.starts_with("{\n  \"format\": \"tovrin.backup.v1\",\n  \"app_version\": \"1.2.0\",\n"
                                 "  \"schema_version\": 12,\n  \"created_at\": \"" + r.created_at + "\",\n"
                                 "  \"files\": [\n    {\n      \"path\": \"tovrin.db\",\n      \"sha256\": \""));
    auto m = backup::parse_manifest(text);
    EXPECT_EQ(backup::serialize_manifest(m), text);  // round trip
    ASSERT_EQ(m.files.size(), r.file_count);
    std::uint64_t total = 0;
    for (auto& mf : m.files) {
        std::string content = get_file(x / mf.path);
        EXPECT_EQ(sha256_hex(content), mf.sha256) << mf.path;
        EXPECT_EQ(content.size(), mf.size) << mf.path;
        total += mf.size;
    }
    EXPECT_EQ(total, r.total_bytes);
    // The snapshot carries the schema version the manifest names.
    auto c = db::Connection::open(x / "tovrin.db", SQLITE_OPEN_READONLY);
    EXPECT_EQ(c.query_row("PRAGMA user_version", [](const db::Row& row) { return row.i64(0); }), 12);
}

TEST_F(ZipFormat, UnzipAndPythonZipfileAccept) {
    f.make_database();
    f.add_data_files();
    // Python decodes names as UTF-8 only when the entry's flag says so, and as code page 437
    // otherwise, so this name comes back intact only with the right flag.
    put_file(f.dirs.data_dir / "assets" / "naïve €.png", "non-ascii name");
    backup::write_backup_archive(f.dirs, dest(), now());
    EXPECT_EQ(run("unzip -tq " + dest().string() + " >/dev/null"), 0);
    std::string py =
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "assert z.testzip() is None\n"
        "names = z.namelist()\n"
        "assert names[0] == 'tovrin.db' and names[-1] == 'manifest.json', names\n"
        "assert 'assets/naïve €.png' in names, names\n"
        "for i in z.infolist(): assert i.date_time == (1980, 1, 1, 0, 0, 0), i\n";
    put_file(f.tmp.path() / "check.py", py);
    EXPECT_EQ(run("python3 " + (f.tmp.path() / "check.py").string() + " " + dest().string()), 0);
}

TEST(ZipWriter, Zip64EndRecordWhenEntriesExceedTheClassicCount) {
    TempDir t;
    const fs::path out = t.path() / "many.zip";
    {
        int fd = ::open(out.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        backup::ZipWriter w(fd);
        // The classic end record counts entries in 16 bits, at most 65,535, so 70,000 needs the
        // ZIP64 end record and its locator, searched for below by their signatures.
        for (int i = 0; i < 70000; ++i) {
            std::string name = "assets/" + std::to_string(i);
            w.start_entry(name, {});
            // Each entry holds its own name, so reading the last one back also proves that its
            // offset is right.
            w.write(name.data(), name.size());
        }
        // This has to come before the descriptor is closed, as the closing records are still to be
        // written.
        w.finish();
        ::close(fd);
    }
    std::string bytes = get_file(out);
    EXPECT_NE(bytes.find("PK\x06\x06"), std::string::npos);
    EXPECT_NE(bytes.find("PK\x06\x07"), std::string::npos);
    std::string py =
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "assert len(z.infolist()) == 70000\n"
        "assert z.read('assets/69999') == b'assets/69999'\n";
    put_file(t.path() / "check.py", py);
    EXPECT_EQ(run("python3 " + (t.path() / "check.py").string() + " " + out.string()), 0);
    EXPECT_EQ(run("unzip -tq " + out.string() + " >/dev/null"), 0);
}

TEST(ZipWriter, DeflatedEntryLargerThanTheBufferRoundTrips) {
    TempDir t;
    const fs::path out = t.path() / "big.zip";
    std::string big;
    // long long is needed: 399,999 * 7919 is about 3.17 billion, beyond a 32-bit int. Each item
    // adds at least two characters, so the data has at least 800,000 bytes.
    for (long long i = 0; i < 400000; ++i) big += std::to_string(i * 7919 % 100003) + ",";
    {
        int fd = ::open(out.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        backup::ZipWriter w(fd);
        w.start_entry("fonts/big.ttf", {backup::ZipMethod::Deflate, 6});
        for (std::size_t at = 0; at < big.size(); at += 65536) w.write(big.data() + at, std::min<std::size_t>(65536, big.size() - at));
        // A second entry shows that the compressed stream before it was ended properly and that
        // later offsets still fit.
        w.start_entry("archive/after.pdf", {});
        w.write("after", 5);
        w.finish();
        ::close(fd);
    }
    const fs::path x = t.path() / "x";
    ASSERT_EQ(run("unzip -q " + out.string() + " -d " + x.string()), 0);
    EXPECT_EQ(get_file(x / "fonts" / "big.ttf"), big);
    EXPECT_EQ(get_file(x / "archive" / "after.pdf"), "after");
}

}  // namespace
}  // namespace tovrin::test
