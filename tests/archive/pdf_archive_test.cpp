/*
 * Drives the PDF archive through its commands: archive_pdf takes a raw body plus two headers,
 * read_archive returns the bytes, and archive_status reports the record. The PDF lives in a file
 * named after its SHA-256, while the invoice row holds that hash, the fingerprint and the time.
 * Tests therefore damage the file or the row separately and watch which error comes back. Clock
 * and file-fault hooks are process-wide, so a test that sets one must clear it before going on.
 */
#include "archive/pdf_archive.hpp"

#include <chrono>
#include <fstream>

#include <gtest/gtest.h>

#include "commands/files/raw_request.hpp"
#include "support/test_app.hpp"
#include "util/clock.hpp"
#include "util/digest.hpp"
#include "util/file_ops.hpp"
#include "util/text.hpp"

namespace tovrin {
namespace {

using test::TestApp;

// The "%PDF-1.7" line takes 9 bytes, so the text starts at offset 9. Different texts give
// different hashes and so different archive files.
Bytes pdf_bytes(const std::string& text) {
    std::string s = "%PDF-1.7\n" + text + "\n%%EOF\n";
    return Bytes(s.begin(), s.end());
}

class ArchiveTest : public ::testing::Test {
protected:
    // Inserts the row directly, which lets a test start from any status. The id is read inside the
    // same with() call, on the connection that did the insert.
    std::int64_t add_invoice(const std::string& number, const std::string& status = "issued") {
        return app.state().db.with([&](db::Connection& c) {
            c.execute(
                "INSERT INTO invoices (number, invoice_date, created_at, updated_at, status) "
                "VALUES (?1, '2026-04-01', '2026-04-01T10:00:00+00:00', '2026-04-01T10:00:00+00:00', ?2)",
                number, status);
            return c.last_insert_rowid();
        });
    }

    CommandReply archive(std::int64_t id, const Bytes& pdf, const std::string& fingerprint = "fp-1") {
        return app.call_raw("archive_pdf", pdf, {{"x-invoice-id", std::to_string(id)}, {"x-fingerprint", fingerprint}});
    }
    // A reply that is not a string becomes "", so a later comparison with a hash fails as an
    // ordinary expectation instead of throwing from get().
    std::string archive_ok(std::int64_t id, const Bytes& pdf, const std::string& fingerprint = "fp-1") {
        Json j = app.ok(archive(id, pdf, fingerprint));
        return j.is_string() ? j.get<std::string>() : "";
    }
    CommandReply read(std::int64_t id) { return app.call("read_archive", {{"invoiceId", id}}); }
    // The name depends on the content alone, not on the invoice, which is why two invoices can
    // point at one file.
    std::filesystem::path file_of(const std::string& hash) { return app.dirs().local_data_dir / "archive" / (hash + ".pdf"); }

    TestApp app;
};

TEST_F(ArchiveTest, StoresReadsAndReportsTheOriginal) {
    std::int64_t id = add_invoice("INV-1");
    EXPECT_EQ(app.ok("archive_status", {{"invoiceId", id}}).dump(), R"({"archived":false})");

    Bytes pdf = pdf_bytes("first render");
    std::string hash = archive_ok(id, pdf, "  abc123  ");
    EXPECT_EQ(hash, sha256_hex(pdf));
    EXPECT_EQ(read_file_bytes(file_of(hash)), pdf);

    CommandReply r = read(id);
    ASSERT_EQ(r.kind, CommandReply::Kind::Bytes) << r.text;
    EXPECT_EQ(r.bytes, pdf);

    Json st = app.ok("archive_status", {{"invoiceId", id}});
    std::vector<std::string> keys;
    // Collects the keys in the order they were written, so the comparison below also fails if the
    // fields are reordered.
    for (auto it = st.begin(); it != st.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"archived", "sha256", "fingerprint", "archivedAt"}));
    EXPECT_EQ(st["archived"], true);
    EXPECT_EQ(st["sha256"], hash);
    EXPECT_EQ(st["fingerprint"], "abc123");  // trimmed
    EXPECT_FALSE(std::filesystem::exists(file_of(hash).string() + ".tmp"));
}

TEST_F(ArchiveTest, IsWriteOnce) {
    std::int64_t id = add_invoice("INV-1");
    Bytes pdf = pdf_bytes("original");
    // The time is captured once so that the clock stands still. With the clock moved on five hours
    // later, a rewritten record would show another archivedAt and differ from `before`.
    auto t0 = std::chrono::system_clock::now();
    set_clock_for_tests([t0] { return t0; });
    std::string first = archive_ok(id, pdf, "fp-first");
    Json before = app.ok("archive_status", {{"invoiceId", id}});

    // The same bytes again, later, with another fingerprint: same hash, first record kept.
    set_clock_for_tests([t0] { return t0 + std::chrono::hours(5); });
    EXPECT_EQ(archive_ok(id, pdf, "fp-second"), first);
    EXPECT_EQ(app.ok("archive_status", {{"invoiceId", id}}), before);
    set_clock_for_tests(nullptr);

    // Different bytes are refused and nothing is written.
    Bytes other = pdf_bytes("another render");
    EXPECT_EQ(app.err(archive(id, other)),
              "This invoice already has an archived original; the issued PDF cannot be replaced");
    // Looks where the refused bytes would have landed: the hash of the new content, not that of
    // the existing original.
    EXPECT_FALSE(std::filesystem::exists(file_of(sha256_hex(other))));
    EXPECT_EQ(app.ok("archive_status", {{"invoiceId", id}}), before);

    // Two invoices with byte-identical PDFs share one file.
    std::int64_t id2 = add_invoice("INV-2");
    EXPECT_EQ(archive_ok(id2, pdf), first);
    EXPECT_EQ(read(id2).bytes, pdf);
}

TEST_F(ArchiveTest, MissingOrDamagedFileIsReportedAndRepairedByTheSameBytes) {
    std::int64_t id = add_invoice("INV-1");
    Bytes pdf = pdf_bytes("the legal original");
    std::string hash = archive_ok(id, pdf);
    auto path = file_of(hash);

    std::filesystem::remove(path);
    // The row still holds the hash here, so the invoice counts as archived and the error concerns
    // the file. Sending the same bytes again is accepted because their hash equals the stored one.
    EXPECT_EQ(app.err(read(id)), "The archived PDF file is missing");
    EXPECT_EQ(archive_ok(id, pdf), hash);
    EXPECT_EQ(read(id).bytes, pdf);

    // One byte changed, same length: reported on read, and archiving the identical bytes
    // again rewrites the file instead of keeping the damaged one.
    Bytes damaged = pdf;
    // Offset 12 is the space after "the", past the 9-byte header. Flipping bit 0x20 turns it into
    // a zero byte, so the length and the PDF signature still match and only the checksum can
    // reveal the change.
    damaged[12] ^= 0x20;
    write_file_atomically(path, damaged);
    EXPECT_EQ(app.err(read(id)), "The archived PDF is corrupted (its checksum no longer matches)");
    EXPECT_EQ(archive_ok(id, pdf), hash);
    EXPECT_EQ(read_file_bytes(path), pdf);
    EXPECT_EQ(read(id).bytes, pdf);

    // A file of another length is rewritten as well.
    write_file_atomically(path, std::string("%PDF-"));
    EXPECT_EQ(archive_ok(id, pdf), hash);
    EXPECT_EQ(read(id).bytes, pdf);

    // Some other read failure names the error.
    std::filesystem::remove(path);
    // A directory under the PDF's name exists but cannot be read as a file, which leads past the
    // "missing" message to the general one. Only its prefix is compared, since the rest is the
    // system's error text.
    std::filesystem::create_directories(path);
    std::string e = app.err(read(id));
    EXPECT_EQ(e.rfind("Could not read the archived PDF: ", 0), 0u) << e;
}

TEST_F(ArchiveTest, RefusalsInOrder) {
    std::int64_t issued = add_invoice("INV-1");
    std::int64_t draft = add_invoice("INV-2", "draft");
    std::int64_t cancelled = add_invoice("INV-3", "cancelled");
    Bytes pdf = pdf_bytes("x");

    // No raw body.
    EXPECT_EQ(app.err(app.call("archive_pdf", {{"invoiceId", issued}})), "Expected a raw binary request body");
    // Headers.
    EXPECT_EQ(app.err(app.call_raw("archive_pdf", pdf, {{"x-fingerprint", "f"}})), "Missing x-invoice-id header");
    EXPECT_EQ(app.err(app.call_raw("archive_pdf", pdf, {{"x-invoice-id", "1"}})), "Missing x-fingerprint header");
    // Covers trailing letters, a sign without digits, blanks, an inner space, hex, a fraction, and
    // 9223372036854775808, which is one more than the largest 64-bit signed value.
    for (std::string bad : {"42a", "+", "-", "", "  ", "4 2", "0x10", "9223372036854775808", "1.0"}) {
        EXPECT_EQ(app.err(app.call_raw("archive_pdf", pdf, {{"x-invoice-id", bad}, {"x-fingerprint", "f"}})),
                  "x-invoice-id must be a number")
            << bad;
    }
    // Spaces around the id are accepted here although parse_decimal_i64 itself refuses " 1", so
    // the command has to trim the header before parsing it.
    std::string id_text = " " + std::to_string(issued) + " ";
    EXPECT_EQ(app.ok(app.call_raw("archive_pdf", pdf, {{"x-invoice-id", id_text}, {"x-fingerprint", "f"}})),
              Json(sha256_hex(pdf)));
    // Fingerprint length: 256 stored, 257 and blank refused.
    std::int64_t other = add_invoice("INV-4");
    EXPECT_EQ(app.err(archive(other, pdf, std::string(257, 'a'))), "x-fingerprint must be 1-256 characters");
    // Three spaces are within the length limit as sent; they are refused because the length is
    // taken after trimming, when nothing is left.
    EXPECT_EQ(app.err(archive(other, pdf, "   ")), "x-fingerprint must be 1-256 characters");
    archive_ok(other, pdf, std::string(256, 'b'));
    EXPECT_EQ(app.ok("archive_status", {{"invoiceId", other}})["fingerprint"], std::string(256, 'b'));

    // Body checks.
    EXPECT_EQ(app.err(archive(issued, Bytes{'%', 'P', 'D', 'F'})), "The data is not a PDF");
    EXPECT_EQ(app.err(archive(issued, Bytes{'<', 'h', 't', 'm', 'l', '>'})), "The data is not a PDF");
    // Invoice checks.
    EXPECT_EQ(app.err(archive(9999, pdf)), "Invoice not found");
    EXPECT_EQ(app.err(archive(draft, pdf)), "Only an issued invoice can be archived (this one is draft)");
    // A cancelled invoice was issued once and may still be archived, so of the three statuses used
    // here only draft is turned away.
    EXPECT_EQ(archive_ok(cancelled, pdf), sha256_hex(pdf));

    // Reads.
    EXPECT_EQ(app.err(read(9999)), "Invoice not found");
    EXPECT_EQ(app.err(read(draft)), "This invoice has no archived PDF");
    EXPECT_EQ(app.err("archive_status", {{"invoiceId", 9999}}), "Invoice not found");
    app.state().db.with([&](db::Connection& c) {
        // Plants the right digest in upper case. The reply is "malformed" and not "missing", so
        // the stored hash must be lower-case hex and its form is checked before the file is looked
        // up.
        c.execute("UPDATE invoices SET archived_pdf_sha256 = ?1 WHERE id = ?2", to_upper_ascii(sha256_hex(pdf)), draft);
    });
    EXPECT_EQ(app.err(read(draft)), "The stored archive hash is malformed");
}

TEST_F(ArchiveTest, SizeLimitIs64MiB) {
    std::int64_t a = add_invoice("INV-1");
    std::int64_t b = add_invoice("INV-2");
    // The limit is inclusive: exactly kMaxArchivedPdfBytes is stored and read back, one byte more
    // is refused. Two invoices are used so that neither result depends on what the other call left
    // behind.
    Bytes big(kMaxArchivedPdfBytes, 0);
    std::memcpy(big.data(), "%PDF-", 5);
    Bytes over = big;
    over.push_back(0);
    EXPECT_EQ(app.err(archive(a, over)), "The PDF is larger than the 64 MB archive limit");
    EXPECT_EQ(archive_ok(b, big), sha256_hex(big));
    EXPECT_EQ(read(b).bytes.size(), kMaxArchivedPdfBytes);
}

TEST_F(ArchiveTest, FailedWriteLeavesTheRowAndNoTemporaryFile) {
    std::int64_t id = add_invoice("INV-1");
    Bytes pdf = pdf_bytes("x");
    // Fails only the "rename" step; an empty error_code lets the other steps run. The write thus
    // gets as far as its temporary file, and the failure comes just before the final name would
    // appear.
    set_file_fault_hook_for_tests([](std::string_view step, const fs::path&) {
        return step == "rename" ? std::make_error_code(std::errc::io_error) : std::error_code{};
    });
    std::string e = app.err(archive(id, pdf));
    set_file_fault_hook_for_tests(nullptr);
    EXPECT_EQ(e.rfind("Could not write ", 0), 0u) << e;
    EXPECT_EQ(app.ok("archive_status", {{"invoiceId", id}}).dump(), R"({"archived":false})");
    auto dir = app.dirs().local_data_dir / "archive";
    // An empty folder rules out both the final PDF and a temporary file, whatever the latter is
    // called.
    EXPECT_TRUE(std::filesystem::is_empty(dir));

    // An unusable archive folder.
    std::filesystem::remove_all(dir);
    // Puts a regular file where the folder belongs, so creating the directory fails before any PDF
    // is written.
    write_file_atomically(dir, std::string("not a folder"));
    e = app.err(archive(id, pdf));
    EXPECT_EQ(e.rfind("Could not create the archive folder: ", 0), 0u) << e;
}

TEST(DecimalHeader, Parsing) {
    struct Case {
        std::string text;
        std::optional<std::int64_t> value;
    };
    // The negative range reaches one further than the positive: 9223372036854775808 overflows, yet
    // with a minus sign it is INT64_MIN and must parse. One sign at most is allowed, and leading
    // zeros stay decimal, so "007" is 7.
    std::vector<Case> cases = {
        {"42", 42},
        {"+42", 42},
        {"-42", -42},
        {"007", 7},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"1e3", std::nullopt},
        {" 1", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_decimal_i64(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace tovrin
