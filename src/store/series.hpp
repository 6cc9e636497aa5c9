#pragma once
// Invoice numbering series: the Series record, the number format and the prefix rule.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/sqlite.hpp"
#include "util/strict_json.hpp"

namespace tovrin {

struct Series {
    std::int64_t id = 0;
    std::string prefix;
    std::int64_t padding = 3;
    std::int64_t next_number = 1;
    bool is_active = true;
    std::string created_at;
};

inline constexpr std::int64_t kMaxSeriesPadding = 8;
inline constexpr std::int64_t kMaxInvoiceNumberLength = 16;

// "SELECT id, prefix, padding, next_number, is_active, created_at FROM invoice_series"
extern const char* const kSeriesSelect;

// Maps a row of kSeriesSelect (strict storage classes; a mismatch is the database error).
Series read_series_row(const db::Row& row);

// The prefix, then the number left-padded with zeros to `padding` digits (below 2 counts as 1).
// INV/ 3 7 gives INV/007; a longer number is written in full. A padding above 65535 (only
// possible in a hand-edited database) is refused with AppError rather than honoured.
std::string format_invoice_number(std::string_view prefix, std::int64_t padding, std::int64_t number);

// Nothing, or the first failing rule's text (empty, first character, other characters, length).
std::optional<std::string> validate_series_prefix(std::string_view prefix, std::int64_t padding);

// The JSON form: id, prefix, padding, nextNumber, isActive, createdAt, nextInvoiceNumber.
Json series_to_json(const Series& s);

// The newest active series, or nothing.
std::optional<Series> load_active_series(db::Connection& c);

}  // namespace tovrin
