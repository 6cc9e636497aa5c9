#pragma once
// The write-once archive of issued invoice PDFs: each stored once under its SHA-256 in the
// "archive" folder of the local data folder, recorded on the invoice row, checked on every read.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.hpp"
#include "util/strict_json.hpp"

namespace tovrin {

// The largest PDF the archive takes (64 MiB).
inline constexpr std::uint64_t kMaxArchivedPdfBytes = 64ull * 1024 * 1024;

// <local data folder>/archive/<hash>.pdf; "The stored archive hash is malformed" unless the hash
// is 64 lower-case hexadecimal characters.
std::filesystem::path archive_file_path(const std::filesystem::path& local_data_dir, std::string_view sha256);

// The header checks of archive_pdf: "x-invoice-id must be a number",
// "x-fingerprint must be 1-256 characters" (answers the trimmed fingerprint).
std::int64_t parse_invoice_id_header(std::string_view value);
std::string parse_fingerprint_header(std::string_view value);

// Stores the PDF of an issued (or cancelled) invoice and answers its SHA-256. The same bytes
// again answer the same hash and restore a missing or damaged file; different bytes are refused.
std::string archive_invoice_pdf(db::Connection& c, const std::filesystem::path& local_data_dir,
                                const std::vector<std::uint8_t>& pdf, std::int64_t invoice_id,
                                const std::string& fingerprint);

// The archived PDF, checked against its stored hash.
std::vector<std::uint8_t> read_archived_pdf(db::Connection& c, const std::filesystem::path& local_data_dir,
                                            std::int64_t invoice_id);

struct ArchiveStatus {
    std::optional<std::string> sha256;
    std::optional<std::string> fingerprint;
    std::optional<std::string> archived_at;
};
ArchiveStatus read_archive_status(db::Connection& c, std::int64_t invoice_id);
// {"archived", "sha256", "fingerprint", "archivedAt"}, absent values left out.
Json archive_status_json(const ArchiveStatus& s);

}  // namespace tovrin
