/*
 * Stores invoice PDFs in files named by their SHA-256 and ties each to its invoice row through
 * that hash. Archiving checks the bytes and the invoice first, then writes the file, and updates
 * the row last. Reading goes the other way, from the row's hash to the file, and hashes the bytes
 * again before handing them out. The status functions use the row alone and do not look at the
 * file.
 */
#include "archive/pdf_archive.hpp"

#include <cstring>

#include "util/text.hpp"
#include "util/app_error.hpp"
#include "util/clock.hpp"
#include "util/content_file.hpp"
#include "util/digest.hpp"
#include "util/file_ops.hpp"
#include "util/text.hpp"

namespace tovrin {

std::filesystem::path archive_file_path(const std::filesystem::path& local_data_dir, std::string_view sha256) {
    // Checked before the path is built, so a damaged database value cannot bring separators or
    // ".." into the file name.
    if (!is_sha256_hex(sha256)) throw AppError("The stored archive hash is malformed");
    return local_data_dir / "archive" / (std::string(sha256) + ".pdf");
}

std::int64_t parse_invoice_id_header(std::string_view value) {
    auto id = parse_decimal_i64(trim(value));
    if (!id) throw AppError("x-invoice-id must be a number");
    return *id;
}

std::string parse_fingerprint_header(std::string_view value) {
    std::string fp = trim(value);
    // The length is counted in bytes after trimming, so a value of spaces alone is refused as
    // empty.
    if (fp.empty() || fp.size() > 256) throw AppError("x-fingerprint must be 1-256 characters");
    return fp;
}

std::string archive_invoice_pdf(db::Connection& c, const std::filesystem::path& local_data_dir,
                                const std::vector<std::uint8_t>& pdf, std::int64_t invoice_id,
                                const std::string& fingerprint) {
    // The size test comes first because memcmp reads five bytes. Only this signature is checked,
    // not the rest of the PDF's structure.
    if (pdf.size() < 5 || std::memcmp(pdf.data(), "%PDF-", 5) != 0) throw AppError("The data is not a PDF");
    if (pdf.size() > kMaxArchivedPdfBytes) throw AppError("The PDF is larger than the 64 MB archive limit");

    struct Row {
        std::string status;
        std::optional<std::string> hash;
    };
    auto row = c.query_opt(
        "SELECT status, archived_pdf_sha256 FROM invoices WHERE id = ?1",
        [](const db::Row& r) { return Row{r.text(0), r.opt_text(1)}; }, invoice_id);
    if (!row) throw AppError("Invoice not found");
    if (row->status != "issued" && row->status != "cancelled") {
        fail("Only an issued invoice can be archived (this one is {})", row->status);
    }

    std::string hash = sha256_hex(pdf);
    // A row without a hash is a first archiving and passes. With a hash, only the same bytes go
    // on, which lets a repeated call repair the file.
    if (row->hash && *row->hash != hash) {
        throw AppError("This invoice already has an archived original; the issued PDF cannot be replaced");
    }

    std::filesystem::path path = archive_file_path(local_data_dir, hash);
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) fail("Could not create the archive folder: {}", io_error_text(ec));
    // A file under this name is kept only when it really holds these bytes: one of the right
    // length but with damaged content is written again.
    if (!content_file_matches(path, pdf.size(), hash)) write_file_atomically(path, pdf);

    // The row is updated only after the file is in place, so a failed write leaves no hash
    // pointing at nothing. If the update itself fails, the file stays and a repeated call can use
    // it. On a repeat the first fingerprint and time are kept.
    if (!row->hash) {
        c.execute(
            "UPDATE invoices SET archived_pdf_sha256 = ?1, archived_fingerprint = ?2, archived_at = ?3 WHERE id = ?4",
            hash, fingerprint, stored_time_now(), invoice_id);
    }
    return hash;
}

std::vector<std::uint8_t> read_archived_pdf(db::Connection& c, const std::filesystem::path& local_data_dir,
                                            std::int64_t invoice_id) {
    auto row = c.query_opt(
        "SELECT archived_pdf_sha256 FROM invoices WHERE id = ?1",
        [](const db::Row& r) { return r.opt_text(0); }, invoice_id);
    if (!row) throw AppError("Invoice not found");
    // Two levels of optional: the outer one is empty when there is no such invoice, the inner one
    // when its hash column is NULL.
    if (!*row) throw AppError("This invoice has no archived PDF");
    const std::string& hash = **row;
    std::filesystem::path path = archive_file_path(local_data_dir, hash);
    std::vector<std::uint8_t> bytes;
    if (auto ec = read_whole_file(path, bytes)) {
        // A missing file gets its own message, apart from other read errors.
        if (ec == std::errc::no_such_file_or_directory) throw AppError("The archived PDF file is missing");
        fail("Could not read the archived PDF: {}", io_error_text(ec));
    }
    if (sha256_hex(bytes) != hash) throw AppError("The archived PDF is corrupted (its checksum no longer matches)");
    return bytes;
}

ArchiveStatus read_archive_status(db::Connection& c, std::int64_t invoice_id) {
    auto row = c.query_opt(
        "SELECT archived_pdf_sha256, archived_fingerprint, archived_at FROM invoices WHERE id = ?1",
        [](const db::Row& r) { return ArchiveStatus{r.opt_text(0), r.opt_text(1), r.opt_text(2)}; }, invoice_id);
    if (!row) throw AppError("Invoice not found");
    return *row;
}

Json archive_status_json(const ArchiveStatus& s) {
    Json j = Json::object();
    j["archived"] = s.sha256.has_value();
    if (s.sha256) j["sha256"] = *s.sha256;
    if (s.fingerprint) j["fingerprint"] = *s.fingerprint;
    if (s.archived_at) j["archivedAt"] = *s.archived_at;
    return j;
}

}  // namespace tovrin
