#pragma once
// A migrated, seeded database in a temporary folder behind the command layer, with helpers to
// call commands, read rows, fix the clock and write invoices directly.
#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "commands/command_layer.hpp"
#include "db/open_database.hpp"
#include "support/temp_home.hpp"
#include "util/clock.hpp"

namespace tovrin::test {

// A UTC instant from its parts.
inline SystemTime utc(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    using namespace std::chrono;
    const sys_days date = year_month_day{year{y}, month{mo}, std::chrono::day{d}};
    return SystemTime(date) + hours{h} + minutes{mi} + seconds{s} + milliseconds{ms};
}

class InvoiceDb : public ::testing::Test {
protected:
    void SetUp() override { open_fresh(); }

    // A new, empty data folder and database in place of the current ones.
    void open_fresh() {
        dispatcher_.set_state(nullptr);
        state_.reset();
        dir_ = std::make_unique<TempDir>();
        db::Connection c = db::open_database(dir_->path() / "tovrin.db", dir_->path() / "backups");
        state_ = std::make_shared<AppState>(DataDirs{dir_->path(), dir_->path() / "local"}, std::move(c));
        dispatcher_.set_state(state_);
    }

    const std::filesystem::path& data_dir() const { return dir_->path(); }
    void TearDown() override { set_clock_for_tests({}); }

    void set_now(SystemTime t) {
        set_clock_for_tests([t] { return t; });
    }

    // The answer of a command that must succeed.
    Json ok(const std::string& name, Json args = Json::object()) {
        CommandReply r = dispatcher_.call(name, std::move(args));
        EXPECT_NE(r.kind, CommandReply::Kind::Error) << name << ": " << r.text;
        if (r.kind != CommandReply::Kind::Json) return Json();
        return Json::parse(r.text);
    }

    // The error text of a command that must fail.
    std::string err(const std::string& name, Json args = Json::object()) {
        CommandReply r = dispatcher_.call(name, std::move(args));
        EXPECT_EQ(r.kind, CommandReply::Kind::Error) << name << " answered " << r.text;
        return r.kind == CommandReply::Kind::Error ? r.text : std::string();
    }

    template <typename F>
    auto sql(F&& f) {
        return state_->db.with(std::forward<F>(f));
    }

    std::int64_t count(const std::string& table) {
        return sql([&](db::Connection& c) {
            return c.query_row("SELECT COUNT(*) FROM " + table, [](const db::Row& r) { return r.i64(0); });
        });
    }

    // An invoice row written directly, with the given total, status and due date.
    std::int64_t insert_invoice(const std::string& number, double total, const std::string& due_date = "",
                                const std::string& status = "issued") {
        return sql([&](db::Connection& c) {
            c.execute(
                "INSERT INTO invoices (number, invoice_date, due_date, client_name, subtotal, total, status, created_at, "
                "updated_at) VALUES (?1, '2026-04-01', ?2, 'Client', ?3, ?3, ?4, '2026-04-01T10:00:00+00:00', "
                "'2026-04-01T10:00:00+00:00')",
                number, due_date, total, status);
            return c.last_insert_rowid();
        });
    }

    void insert_line(std::int64_t invoice_id, const std::string& hsn, std::int64_t sort_order, double amount = 100) {
        sql([&](db::Connection& c) {
            c.execute(
                "INSERT INTO invoice_items (invoice_id, description, amount, sort_order, hsn_sac) VALUES (?1, 'Work', ?2, "
                "?3, ?4)",
                invoice_id, amount, sort_order, hsn);
        });
    }

    std::unique_ptr<TempDir> dir_;
    std::shared_ptr<AppState> state_;
    Dispatcher dispatcher_{nullptr, 1, 1};
};

}  // namespace tovrin::test
