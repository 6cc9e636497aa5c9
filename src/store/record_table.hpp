#pragma once
// A table of simple records (clients, item presets, bank accounts), described once as a list of
// fields: reading a row, the record as JSON both ways, listing, and the one save shape that all of
// them share (insert or update, then read back what was stored).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "db/sqlite.hpp"
#include "util/app_error.hpp"
#include "util/clock.hpp"
#include "util/strict_json.hpp"

namespace tovrin {

enum class FieldRole {
    stored,   // written by every insert and update
    created,  // the time of the insert; never changed afterwards
    derived,  // read only; its column is an expression over the row and the table's joins
};

template <class Record>
struct RecordField {
    using Member = std::variant<std::string Record::*, std::int64_t Record::*, std::optional<std::int64_t> Record::*,
                                bool Record::*>;
    std::string_view key;     // in JSON
    std::string_view column;  // in the table, or the expression of a derived field
    Member member;
    FieldRole role = FieldRole::stored;
    bool required = false;  // must be present in a record read from JSON
};

// Every record has `std::optional<std::int64_t> id` (null: not stored yet) in column `id`, read
// and written first; `fields` follow in the order of the JSON answer.
template <class Record>
struct RecordTable {
    std::string_view table;
    std::string_view json_name;  // named in type errors: "expected struct {}"
    std::span<const RecordField<Record>> fields;
    std::string_view list_order;  // ORDER BY of the list
    std::string_view not_found;   // the error of an update whose id no row has
    std::string_view joins = "";  // joined to the table for derived fields (read only)
};

// Selects the fields; a WHERE clause names the table's own columns in full ("clients.id").
template <class Record>
std::string record_select(const RecordTable<Record>& t) {
    std::string sql = fmt::format("SELECT {}.id", t.table);
    for (const auto& f : t.fields) fmt::format_to(std::back_inserter(sql), ", {}", f.column);
    fmt::format_to(std::back_inserter(sql), " FROM {}", t.table);
    if (!t.joins.empty()) fmt::format_to(std::back_inserter(sql), " {}", t.joins);
    return sql;
}

template <class Record>
Record read_record_row(const RecordTable<Record>& t, const db::Row& row) {
    Record r;
    r.id = row.i64(0);
    int col = 1;
    for (const auto& f : t.fields) {
        std::visit(
            [&](auto member) {
                using Value = std::remove_cvref_t<decltype(r.*member)>;
                if constexpr (std::is_same_v<Value, std::string>) r.*member = row.text(col);
                else if constexpr (std::is_same_v<Value, std::int64_t>) r.*member = row.i64(col);
                else if constexpr (std::is_same_v<Value, bool>) r.*member = row.i64(col) != 0;
                else r.*member = row.opt_i64(col);
            },
            f.member);
        ++col;
    }
    return r;
}

template <class Record>
Json record_to_json(const RecordTable<Record>& t, const Record& r) {
    Json j = Json::object();
    j["id"] = r.id ? Json(*r.id) : Json(nullptr);
    for (const auto& f : t.fields) {
        std::visit(
            [&](auto member) {
                const auto& value = r.*member;
                using Value = std::remove_cvref_t<decltype(value)>;
                if constexpr (std::is_same_v<Value, std::optional<std::int64_t>>) {
                    j[std::string(f.key)] = value ? Json(*value) : Json(nullptr);
                } else {
                    j[std::string(f.key)] = value;
                }
            },
            f.member);
    }
    return j;
}

// A key that is absent keeps the record's default; a present one must have the field's type
// (null only where the field may be empty of a number).
template <class Record>
Record record_from_json(const RecordTable<Record>& t, const Json& v) {
    RecordReader reader(v, t.json_name);
    Record r;
    r.id = reader.opt_i64("id");
    for (const auto& f : t.fields) {
        const Json* value = f.required ? &reader.value(f.key) : reader.find(f.key);
        if (value == nullptr) continue;
        std::visit(
            [&](auto member) {
                using Value = std::remove_cvref_t<decltype(r.*member)>;
                if constexpr (std::is_same_v<Value, std::string>) r.*member = json_as_text(*value, f.key);
                else if constexpr (std::is_same_v<Value, std::int64_t>) r.*member = json_as_i64(*value, f.key);
                else if constexpr (std::is_same_v<Value, bool>) r.*member = json_as_bool(*value, f.key);
                else if (value->is_null()) r.*member = std::nullopt;
                else r.*member = json_as_i64(*value, f.key);
            },
            f.member);
    }
    return r;
}

template <class Record>
std::optional<Record> load_record(db::Connection& c, const RecordTable<Record>& t, std::int64_t id) {
    return c.query_opt(
        fmt::format("{} WHERE {}.id = ?1", record_select(t), t.table),
        [&t](const db::Row& row) { return read_record_row(t, row); }, id);
}

// The stored row of an id that must exist ("Query returned no rows" otherwise).
template <class Record>
Record read_record(db::Connection& c, const RecordTable<Record>& t, std::int64_t id) {
    return c.query_row(
        fmt::format("{} WHERE {}.id = ?1", record_select(t), t.table),
        [&t](const db::Row& row) { return read_record_row(t, row); }, id);
}

template <class Record>
std::vector<Record> list_records(db::Connection& c, const RecordTable<Record>& t) {
    return c.query_all(fmt::format("{} ORDER BY {}", record_select(t), t.list_order),
                       [&t](const db::Row& row) { return read_record_row(t, row); });
}

namespace detail {
template <class Record>
void bind_field(db::Statement& st, int index, const RecordField<Record>& f, const Record& r) {
    std::visit([&](auto member) { st.bind(index, r.*member); }, f.member);
}
}  // namespace detail

// Inserts a record without an id, or updates the row of its id; answers the row's id.
template <class Record>
std::int64_t write_record(db::Connection& c, const RecordTable<Record>& t, const Record& r) {
    std::string columns;
    std::string values;
    std::string assignments;
    int index = 0;
    for (const auto& f : t.fields) {
        if (f.role == FieldRole::derived) continue;
        if (f.role == FieldRole::created && r.id) continue;
        ++index;
        std::string_view sep = index == 1 ? "" : ", ";
        fmt::format_to(std::back_inserter(columns), "{}{}", sep, f.column);
        fmt::format_to(std::back_inserter(values), "{}?{}", sep, index);
        fmt::format_to(std::back_inserter(assignments), "{}{} = ?{}", sep, f.column, index);
    }
    const std::string sql = r.id ? fmt::format("UPDATE {} SET {} WHERE id = ?{}", t.table, assignments, index + 1)
                                 : fmt::format("INSERT INTO {} ({}) VALUES ({})", t.table, columns, values);
    db::Statement st = c.prepare(sql);
    index = 0;
    for (const auto& f : t.fields) {
        if (f.role == FieldRole::derived) continue;
        if (f.role == FieldRole::created) {
            if (r.id) continue;
            st.bind(++index, stored_time_now());
        } else {
            detail::bind_field(st, ++index, f, r);
        }
    }
    if (r.id) st.bind(index + 1, *r.id);
    while (st.step()) {
    }
    if (!r.id) return c.last_insert_rowid();
    if (c.changes() == 0) throw AppError(std::string(t.not_found));
    return *r.id;
}

// Writes the record and answers it as stored.
template <class Record>
Record save_record(db::Connection& c, const RecordTable<Record>& t, const Record& r) {
    return read_record(c, t, write_record(c, t, r));
}

// Deleting an id no row has changes nothing and is no error.
template <class Record>
void delete_record(db::Connection& c, const RecordTable<Record>& t, std::int64_t id) {
    c.execute(fmt::format("DELETE FROM {} WHERE id = ?1", t.table), id);
}

}  // namespace tovrin
