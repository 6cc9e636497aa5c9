#pragma once
// An application state on a fresh, migrated database in a temporary data folder, with a
// dispatcher to call the ERPNext commands as the front end does.
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "commands/command_layer.hpp"
#include "db/open_database.hpp"
#include "support/temp_home.hpp"

namespace tovrin::test {

class ErpnextApp {
public:
    ErpnextApp() : dispatcher(nullptr, 2, 2) {
        std::filesystem::create_directories(data_dir());
        std::filesystem::create_directories(dir.path() / "local");
        db::Connection c = db::open_database(data_dir() / "tovrin.db", data_dir() / "backups");
        state = std::make_shared<AppState>(DataDirs{data_dir(), dir.path() / "local"}, std::move(c));
        dispatcher.set_state(state);
    }

    std::filesystem::path data_dir() const { return dir.path() / "data"; }

    // Calls a command; a failure's text comes back as a JSON string under "error".
    Json call(const std::string& name, Json args = Json::object()) {
        CommandReply r = dispatcher.call(name, std::move(args));
        if (r.kind == CommandReply::Kind::Error) return Json{{"error", r.text}};
        return Json::parse(r.text);
    }
    std::string error_of(const std::string& name, Json args = Json::object()) {
        Json r = call(name, std::move(args));
        return r.is_object() && r.contains("error") && r.size() == 1 ? r["error"].get<std::string>() : "(no error)";
    }

    std::string stored_secret_column() {
        return state->db.with([](db::Connection& c) {
            return c.query_row("SELECT api_secret FROM erpnext_config WHERE id = 1",
                               [](const db::Row& r) { return r.text(0); });
        });
    }
    void set_secret_column(const std::string& v) {
        state->db.with([&](db::Connection& c) { c.execute("UPDATE erpnext_config SET api_secret = ?1 WHERE id = 1", v); });
    }
    void exec(const std::string& sql) {
        state->db.with([&](db::Connection& c) { c.exec_batch(sql); });
    }

    TempDir dir;
    std::shared_ptr<AppState> state;
    Dispatcher dispatcher;
};

inline std::string read_all(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace tovrin::test
