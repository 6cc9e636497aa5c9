#pragma once
// The list, save and delete commands of a table of simple records, registered together.
#include <string_view>

#include "commands/command_layer.hpp"
#include "store/record_table.hpp"

namespace tovrin {

template <class Record>
struct RecordCommands {
    const RecordTable<Record>& table;
    std::string_view list_name;
    std::string_view save_name;
    std::string_view delete_name;
    std::string_view argument;  // the record argument of the save command
    // The save: its checks, the write, anything kept in step, and the stored record.
    Record (*save)(db::Connection&, const Record&);
    // The delete; by default the row goes and nothing else changes.
    void (*remove)(db::Connection&, std::int64_t) = nullptr;
};

template <class Record>
void register_record_commands(const RecordCommands<Record>& spec) {
    const RecordTable<Record>* table = &spec.table;
    register_command_body(spec.list_name, [table](CommandContext& ctx) -> Answer {
        auto rows = ctx.state().db.with([&](db::Connection& c) { return list_records(c, *table); });
        Json out = Json::array();
        for (const Record& r : rows) out.push_back(record_to_json(*table, r));
        return out;
    });
    register_command_body(spec.save_name, [table, save = spec.save, argument = spec.argument](CommandContext& ctx) -> Answer {
        Record in = ctx.record(argument, [&](const Json& v) { return record_from_json(*table, v); });
        Record stored = ctx.state().db.with([&](db::Connection& c) { return save(c, in); });
        return record_to_json(*table, stored);
    });
    register_command_body(spec.delete_name, [table, remove = spec.remove](CommandContext& ctx) -> Answer {
        std::int64_t id = ctx.i64("id");
        ctx.state().db.with([&](db::Connection& c) {
            if (remove) remove(c, id);
            else delete_record(c, *table, id);
        });
        return Json(nullptr);
    });
}

}  // namespace tovrin
