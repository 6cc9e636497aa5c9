/*
 * Decodes invoice_series rows into Series records, builds invoice numbers from them and checks
 * prefixes. Queries built on kSeriesSelect yield rows that read_series_row takes apart by
 * position, and series_to_json adds a preview of the next number. The formatter and the prefix
 * check share one padding rule, so the length checked is the length produced until a number
 * outgrows its padding.
 */
#include "store/series.hpp"

#include <fmt/format.h>

#include "util/clock.hpp"
#include "util/text.hpp"

namespace tovrin {

// The column order is a contract with read_series_row, which reads by index 0 to 5. There is no
// WHERE clause, so a query can append its own, as load_active_series does.
const char* const kSeriesSelect = "SELECT id, prefix, padding, next_number, is_active, created_at FROM invoice_series";

namespace {

bool is_ascii_alnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::int64_t effective_padding(std::int64_t padding) { return padding < 2 ? 1 : padding; }

}  // namespace

Series read_series_row(const db::Row& row) {
    Series s;
    s.id = row.i64(0);
    s.prefix = row.text(1);
    s.padding = row.i64(2);
    s.next_number = row.i64(3);
    s.is_active = row.i64(4) != 0;
    s.created_at = row.text(5);
    return s;
}

std::string format_invoice_number(std::string_view prefix, std::int64_t padding, std::int64_t number) {
    std::int64_t width = effective_padding(padding);
    // Checked before the cast to int, which could otherwise cut a huge 64-bit padding down to a
    // plausible width.
    if (width > 65535) fail("Series padding {} is out of range", padding);
    return fmt::format("{}{:0{}}", prefix, number, static_cast<int>(width));
}

std::optional<std::string> validate_series_prefix(std::string_view prefix, std::int64_t padding) {
    if (prefix.empty()) return std::string("Series prefix cannot be empty");
    if (!is_ascii_alnum(prefix.front())) return std::string("Series prefix must start with a letter or digit");
    for (char c : prefix.substr(1)) {
        if (!is_ascii_alnum(c) && c != '-' && c != '/') {
            return std::string("Series prefix may only contain letters, digits, '-' and '/' (no spaces)");
        }
    }
    // The prefix is ASCII by now, so its length in bytes is its length in characters.
    std::int64_t total = static_cast<std::int64_t>(prefix.size()) + effective_padding(padding);
    if (total > kMaxInvoiceNumberLength) {
        return fmt::format("Series prefix plus number padding is {} characters; invoice numbers can be at most {}",
                           total, kMaxInvoiceNumberLength);
    }
    return std::nullopt;
}

Json series_to_json(const Series& s) {
    Json j = Json::object();
    j["id"] = s.id;
    j["prefix"] = s.prefix;
    j["padding"] = s.padding;
    j["nextNumber"] = s.next_number;
    j["isActive"] = s.is_active;
    j["createdAt"] = s.created_at;
    // This throws AppError when the padding is out of range, so such a row fails the whole
    // conversion.
    j["nextInvoiceNumber"] = format_invoice_number(s.prefix, s.padding, s.next_number);
    return j;
}

std::optional<Series> load_active_series(db::Connection& c) {
    // The highest id counts as the newest, so several active rows still give a single answer.
    return c.query_opt(fmt::format("{} WHERE is_active = 1 ORDER BY id DESC LIMIT 1", kSeriesSelect), read_series_row);
}

}  // namespace tovrin
