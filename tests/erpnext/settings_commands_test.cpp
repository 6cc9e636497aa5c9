/*
 * Exercises the ERPNext settings commands on a real database file: defaults, saving, refusals and
 * how stored rows are read back. Saves go through the command with a form, and the tests then look
 * at the answer, at a fresh load, or at the raw column and files. Much of it concerns the API
 * secret, which answers report only as a flag, which is stored encrypted with a key file in the
 * data directory, and which stays tied to the site address it was entered for. Some tests write
 * the row directly to set up states that the save command would not produce.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "erpnext/config/erpnext_config.hpp"
#include "db/open_database.hpp"
#include "erpnext/erpnext_app.hpp"

using namespace tovrin;
using namespace tovrin::erpnext;
using tovrin::test::ErpnextApp;

namespace {

// Distinctive enough that finding it in a dump or in a file's bytes cannot be a coincidence.
const std::string kSecret = "Zq4oS6fD7mE5pE1b";

// The save, connection test and option loading commands all take the form under the same "config"
// argument.
Json save_args(Json config) { return Json{{"config", std::move(config)}}; }

}  // namespace

TEST(ErpnextSettings, FreshDatabaseAnswersTheDefaults) {
    ErpnextApp app;
    Json v = app.call("erpnext_get_config");
    ASSERT_FALSE(v.contains("error")) << v.dump();
    EXPECT_EQ(v.size(), 28u);
    // Json keeps insertion order; sorted keys would put apiKey first.
    EXPECT_EQ(v.begin().key(), "baseUrl");
    EXPECT_EQ(v["baseUrl"], "");
    EXPECT_EQ(v["apiSecretSet"], false);
    // The answer tells whether a secret is set but leaves out the secret itself.
    EXPECT_FALSE(v.contains("apiSecret"));
    EXPECT_EQ(v["namingMode"], "mirror");
    EXPECT_EQ(v["uomMap"].size(), 16u);
    EXPECT_EQ(v["uomMap"]["sqm"], "Square Meter");
    EXPECT_EQ(v["attachPdf"], true);
    EXPECT_EQ(v["createMissingCustomers"], true);
    EXPECT_EQ(v["submitOnPush"], false);
    EXPECT_EQ(v["autoPushOnIssue"], false);
    EXPECT_TRUE(v["lastDetectResult"].is_null());
}

TEST(ErpnextSettings, EverySettingKeepsItsOwnColumn) {
    // Distinct values in every text setting and every flag away from its default: two settings that
    // share a field or a column show up here, and the answer keeps its order.
    const std::vector<std::string> texts = {
        "apiKey", "extraCaPem", "company", "companyAddress", "namingSeries", "incomeAccount", "costCenter",
        "cgstAccount", "sgstAccount", "utgstAccount", "igstAccount", "taxTemplateIntra", "taxTemplateInter",
        "paymentBankAccount", "tdsAccount", "defaultItemCode", "customerGroup", "territory", "sellingPriceList"};
    const std::vector<std::pair<std::string, bool>> flags = {
        {"submitOnPush", true}, {"attachPdf", false}, {"autoPushOnIssue", true}, {"createMissingCustomers", false}};
    Json form = {{"baseUrl", "https://erp.example"}, {"namingMode", "series"}, {"lastDetectResult", {{"ok", 1}}}};
    // Each value contains its own key, so a mix-up between two settings is visible. The outer
    // spaces show that texts are trimmed on saving.
    for (const auto& key : texts) form[key] = " value of " + key + " ";
    for (const auto& [key, value] : flags) form[key] = value;

    ErpnextApp app;
    ASSERT_FALSE(app.call("erpnext_save_config", save_args(form)).contains("error"));
    Json loaded = app.call("erpnext_get_config");
    for (const auto& key : texts) EXPECT_EQ(loaded[key], "value of " + key) << key;
    // Each text lands in the column of its own name (companyAddress -> company_address), which
    // backups and older installations read.
    for (const auto& key : texts) {
        std::string column;
        // Derives the column name from the key: a capital becomes an underscore and its small
        // letter, so igstAccount gives igst_account.
        for (char ch : key) {
            if (ch >= 'A' && ch <= 'Z') column += '_', column += static_cast<char>(ch - 'A' + 'a');
            else column += ch;
        }
        std::string stored = app.state->db.with([&](db::Connection& c) {
            // SQL cannot bind a column name as a parameter, so it is joined into the text; it
            // comes from the fixed list above.
            return c.query_row("SELECT " + column + " FROM erpnext_config WHERE id = 1",
                               [](const db::Row& r) { return r.text(0); });
        });
        EXPECT_EQ(stored, "value of " + key) << column;
    }
    for (const auto& [key, value] : flags) EXPECT_EQ(loaded[key], value) << key;
    EXPECT_EQ(loaded["baseUrl"], "https://erp.example");
    EXPECT_EQ(loaded["namingMode"], "series");
    EXPECT_EQ(loaded["lastDetectResult"], Json({{"ok", 1}}));

    std::vector<std::string> order;
    for (const auto& item : loaded.items()) order.push_back(item.key());
    // The full key order is pinned, so a new setting has to be added here and to the count of 28
    // in the defaults test.
    EXPECT_EQ(order, (std::vector<std::string>{
                         "baseUrl", "apiKey", "apiSecretSet", "extraCaPem", "company", "companyAddress", "namingMode",
                         "namingSeries", "incomeAccount", "costCenter", "cgstAccount", "sgstAccount", "utgstAccount",
                         "igstAccount", "taxTemplateIntra", "taxTemplateInter", "paymentBankAccount", "tdsAccount",
                         "defaultItemCode", "uomMap", "customerGroup", "territory", "sellingPriceList", "submitOnPush",
                         "attachPdf", "autoPushOnIssue", "createMissingCustomers", "lastDetectResult"}));
}

TEST(ErpnextSettings, SaveMergesTrimsAndRoundTrips) {
    ErpnextApp app;
    // The form mixes padded texts, a blank unit, an address without scheme and a read-only flag,
    // so one save shows each cleaning rule. The apiSecretSet text is ignored: the answer computes
    // that flag itself.
    Json saved = app.call("erpnext_save_config",
                          save_args({{"baseUrl", " erp.example/ "},
                                     {"apiKey", " key-1 "},
                                     {"apiSecret", " " + kSecret + " "},
                                     {"company", "  Acme  "},
                                     {"namingMode", " series "},
                                     {"uomMap", {{"kg", "   "}, {"box", " Box "}, {"hour", "Hours"}}},
                                     {"submitOnPush", true},
                                     {"lastDetectResult", Json::object()},
                                     {"apiSecretSet", "ignored"}}));
    ASSERT_FALSE(saved.contains("error")) << saved.dump();
    EXPECT_EQ(saved["baseUrl"], "https://erp.example");
    EXPECT_EQ(saved["apiKey"], "key-1");
    EXPECT_EQ(saved["apiSecretSet"], true);
    EXPECT_EQ(saved["company"], "Acme");
    EXPECT_EQ(saved["namingMode"], "series");
    // 16 default units plus the new "box" make 17. A blank "kg" falls back to its default, while
    // "hour" is overridden.
    EXPECT_EQ(saved["uomMap"].size(), 17u);
    EXPECT_EQ(saved["uomMap"]["kg"], "Kg");
    EXPECT_EQ(saved["uomMap"]["box"], "Box");
    EXPECT_EQ(saved["uomMap"]["hour"], "Hours");
    EXPECT_EQ(saved["lastDetectResult"], Json::object());
    // The answer to a save must be what a later load gives, so nothing in it may exist only in
    // memory.
    EXPECT_EQ(saved, app.call("erpnext_get_config"));
    EXPECT_EQ(saved.dump().find(kSecret), std::string::npos);

    // An empty form keeps the secret and the test result, and blanks the rest.
    Json blank = app.call("erpnext_save_config", save_args(Json::object()));
    EXPECT_EQ(blank["baseUrl"], "");
    EXPECT_EQ(blank["apiSecretSet"], true);
    EXPECT_EQ(blank["lastDetectResult"], Json::object());
    EXPECT_EQ(blank["namingMode"], "mirror");
    // Back to 16: "box" is gone because the map is rebuilt from the defaults and the form, not
    // from what was stored before.
    EXPECT_EQ(blank["uomMap"].size(), 16u);
    EXPECT_EQ(blank["submitOnPush"], false);
}

// Each refused save must leave the row as it was. The state is taken once before the five refusals
// and compared once after them, so a partial write by one of them shows up.
TEST(ErpnextSettings, RefusalsChangeNothing) {
    ErpnextApp app;
    app.call("erpnext_save_config", save_args({{"baseUrl", "https://erp.example"}, {"apiKey", "k"}, {"apiSecret", kSecret}}));
    Json before = app.call("erpnext_get_config");
    // Mode names are matched by exact case; "series" would be accepted.
    EXPECT_EQ(app.error_of("erpnext_save_config", save_args({{"baseUrl", "https://erp.example"}, {"namingMode", "Series"}})),
              "Unknown naming mode \"Series\"");
    // The host is the stored one, so this is refused for its scheme and not as a changed address.
    EXPECT_EQ(app.error_of("erpnext_save_config", save_args({{"baseUrl", "http://erp.example"}})),
              "Use an https:// address. Plain http is only allowed for localhost, 127.0.0.1, *.localhost and *.test.");
    EXPECT_EQ(app.error_of("erpnext_save_config", save_args({{"baseUrl", "https://other.example"}})),
              "The server address changed: enter the API secret again.");
    // The port is part of the site, so the same host on 8443 counts as another address.
    EXPECT_EQ(app.error_of("erpnext_save_config", save_args({{"baseUrl", "https://erp.example:8443"}})),
              "The server address changed: enter the API secret again.");
    // A wrong type is refused with the name of the field, not converted to text.
    EXPECT_EQ(app.error_of("erpnext_save_config", save_args({{"company", 5}})),
              "invalid args `config` for command `erpnext_save_config`: invalid type for `company`: integer `5`, "
              "expected a string");
    EXPECT_EQ(app.call("erpnext_get_config"), before);

    // Letter case and path are the same site; a new secret may go anywhere.
    EXPECT_EQ(app.call("erpnext_save_config", save_args({{"baseUrl", "HTTPS://ERP.EXAMPLE/desk"}}))["apiSecretSet"], true);
    Json moved = app.call("erpnext_save_config", save_args({{"baseUrl", "https://other.example"}, {"apiSecret", "new-secret-1"}}));
    // The address changed here too, but a secret came along with it, so there is no old secret to
    // protect.
    EXPECT_EQ(moved["apiSecretSet"], true);
    // Clearing wins over an address change; a secret of spaces counts as blank.
    Json cleared = app.call("erpnext_save_config",
                            save_args({{"baseUrl", "https://third.example"}, {"apiSecret", "   "}, {"clearSecret", true}}));
    // Without clearSecret this form would be refused, since it changes the address and brings no
    // new secret.
    EXPECT_EQ(cleared["apiSecretSet"], false);
}

// Follows one secret through a blanked address, new hosts and a direct edit of the row. The
// binding has to be stored apart from the address, otherwise blanking the address first would free
// the secret for another host.
TEST(ErpnextSettings, SecretStaysBoundToItsSite) {
    ErpnextApp app;
    app.call("erpnext_save_config", save_args({{"baseUrl", "https://erp.example"}, {"apiKey", "k"}, {"apiSecret", kSecret}}));
    // Blanking the address keeps the secret, still bound to the first site...
    Json blank = app.call("erpnext_save_config", save_args({{"apiKey", "k"}}));
    EXPECT_EQ(blank["apiSecretSet"], true);
    // ...so it never goes to a host it was not entered for.
    EXPECT_EQ(app.error_of("erpnext_save_config", save_args({{"baseUrl", "https://attacker.example"}, {"apiKey", "k"}})),
              "The server address changed: enter the API secret again.");
    // The connection test and the option loading work from a form that is not saved yet, so they
    // need the same check as saving does.
    EXPECT_EQ(app.error_of("erpnext_test_connection", save_args({{"baseUrl", "https://attacker.example"}, {"apiKey", "k"}})),
              "The server address changed: enter the API secret again.");
    EXPECT_EQ(app.error_of("erpnext_load_options", save_args({{"baseUrl", "https://attacker.example"}, {"apiKey", "k"}})),
              "The server address changed: enter the API secret again.");
    // The stored address is blank at this point, so the setup counts as incomplete and the push
    // ends before it looks up the payment.
    EXPECT_EQ(app.error_of("erpnext_push_payment", {{"paymentId", 1}}),
              "ERPNext is not set up yet: enter the address, API key and API secret in Settings.");
    // Even an address changed behind the settings' back does not receive it.
    app.exec("UPDATE erpnext_config SET base_url = 'https://attacker.example' WHERE id = 1");
    // The address is filled again, but it does not match the site the secret is bound to, so the
    // push sees no usable secret.
    EXPECT_EQ(app.error_of("erpnext_push_payment", {{"paymentId", 1}}),
              "ERPNext is not set up yet: enter the address, API key and API secret in Settings.");
    // The site it was entered for is fine again.
    EXPECT_EQ(app.call("erpnext_save_config", save_args({{"baseUrl", "erp.example"}, {"apiKey", "k"}}))["apiSecretSet"], true);
}

TEST(ErpnextSettings, TheSecretIsStoredOnlyInProtectedForm) {
    ErpnextApp app;
    Json saved = app.call("erpnext_save_config",
                          save_args({{"baseUrl", "https://erp.example"}, {"apiKey", "k"}, {"apiSecret", kSecret}}));
    ASSERT_EQ(saved["apiSecretSet"], true);
    std::string column = app.stored_secret_column();
    // The prefix names the scheme, so a reader can tell a protected value from clear text.
    EXPECT_EQ(column.rfind(std::string(kAesGcmPrefix), 0), 0u);
    // Like `grep -a`: the secret is in no database file and in no copy a backup takes.
    app.state->db.with([&](db::Connection& c) { db::vacuum_into(c, app.dir.path() / "snapshot.db"); });
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(app.data_dir())) {
        // A prefix match also takes in SQLite's companion files such as the write-ahead log, where
        // a written row may sit before it reaches the main file.
        if (e.path().filename().string().rfind("tovrin.db", 0) != 0) continue;
        ++files;
        EXPECT_EQ(test::read_all(e.path()).find(kSecret), std::string::npos) << e.path();
    }
    // Without this count the test would pass even if the loop had found no database file.
    EXPECT_GE(files, 1);
    EXPECT_EQ(test::read_all(app.dir.path() / "snapshot.db").find(kSecret), std::string::npos);

    // The key: 32 bytes, owner-only.
    struct stat st {};
    ASSERT_EQ(::stat((app.data_dir() / "secret.key").c_str(), &st), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);

    // The secret still reaches the site (seen by the merge the test command uses).
    auto protector = secret_protector_for(app.state->dirs);
    StoredErpnextConfig loaded = app.state->db.with([&](db::Connection& c) { return load_erpnext_config(c, *protector); });
    EXPECT_EQ(loaded.api_secret, kSecret);
}

// A secret that cannot be opened is reported as not set, yet its column is left alone. Overwriting
// it on load would lose the secret for good, even if the right key came back later.
TEST(ErpnextSettings, UnreadableSecretsLoadAsNoSecretAndStayUnchanged) {
    ErpnextApp app;
    app.call("erpnext_save_config", save_args({{"baseUrl", "https://erp.example"}, {"apiKey", "k"}, {"apiSecret", kSecret}}));
    const std::string column = app.stored_secret_column();

    // A tampered value.
    std::string tampered = column;
    const std::size_t at = kAesGcmPrefix.size() + 24;  // inside the ciphertext
    // Picks a letter that differs from the present one, so the value is sure to change. AES-GCM
    // authenticates its data, so one altered character is enough to make opening fail.
    tampered[at] = tampered[at] == 'A' ? 'B' : 'A';
    app.set_secret_column(tampered);
    EXPECT_EQ(app.call("erpnext_get_config")["apiSecretSet"], false);
    EXPECT_EQ(app.stored_secret_column(), tampered);

    // Another installation's value (another key), and another scheme: never clear text.
    app.set_secret_column(column);
    // With the original value back the secret opens again, so the failure in the next step is due
    // to the key and not to the column.
    EXPECT_EQ(app.call("erpnext_get_config")["apiSecretSet"], true);
    const std::string key_file = (app.data_dir() / "secret.key").string();
    // Same length as a real key, so the value is refused because the key is wrong and not because
    // its size is.
    std::string other_key(32, 'x');
    {
        // The inner block closes the stream, which puts the key on disk before the next load reads
        // it.
        std::ofstream out(key_file, std::ios::binary | std::ios::trunc);
        out << other_key;
    }
    EXPECT_EQ(app.call("erpnext_get_config")["apiSecretSet"], false);
    EXPECT_EQ(app.stored_secret_column(), column);
    // A value under another scheme must not be mistaken for clear text, or the load would encrypt
    // the protected text as if it were the secret.
    app.set_secret_column("tovrin-protected:dpapi:AQAAANCMnd8BFdERjHoAwE");
    EXPECT_EQ(app.call("erpnext_get_config")["apiSecretSet"], false);
    EXPECT_EQ(app.stored_secret_column(), "tovrin-protected:dpapi:AQAAANCMnd8BFdERjHoAwE");

    // A missing key.
    std::filesystem::remove(key_file);
    app.set_secret_column(column);
    EXPECT_EQ(app.call("erpnext_get_config")["apiSecretSet"], false);
    EXPECT_EQ(app.stored_secret_column(), column);
    // Loading must not create a new key: it could not open the stored value and would hide that
    // the old key is gone.
    EXPECT_FALSE(std::filesystem::exists(key_file));
}

// A secret stored in clear text is accepted, but the first load replaces it with the protected
// form.
TEST(ErpnextSettings, ClearTextSecretIsProtectedOnLoad) {
    ErpnextApp app;
    // Written straight into the row, because the save command would encrypt it.
    app.exec("UPDATE erpnext_config SET base_url = 'https://erp.example', api_key = 'k', api_secret = 'plain-secret-9' WHERE id = 1");
    Json v = app.call("erpnext_get_config");
    EXPECT_EQ(v["apiSecretSet"], true);
    std::string column = app.stored_secret_column();
    EXPECT_EQ(column.rfind(std::string(kAesGcmPrefix), 0), 0u);
    EXPECT_EQ(column.find("plain-secret-9"), std::string::npos);
    auto protector = secret_protector_for(app.state->dirs);
    StoredErpnextConfig loaded = app.state->db.with([&](db::Connection& c) { return load_erpnext_config(c, *protector); });
    EXPECT_EQ(loaded.api_secret, "plain-secret-9");
    // A clear text secret has no site recorded, so it is bound to the address stored beside it.
    EXPECT_EQ(loaded.api_secret_site, "https://erp.example");
}

TEST(ErpnextSettings, StoredRowReadingRules) {
    ErpnextApp app;
    // Loads the struct directly rather than through the command, so values appear as the reader
    // produces them.
    auto load = [&] {
        auto protector = secret_protector_for(app.state->dirs);
        return app.state->db.with([&](db::Connection& c) { return load_erpnext_config(c, *protector); });
    };
    // Covers the merge with the defaults and a flag column that holds 2 instead of 1.
    app.exec(R"(UPDATE erpnext_config SET uom_map = '{"kg":"Kilogram","hour":"  ","box":" Box "}', submit_on_push = 2 WHERE id = 1)");
    StoredErpnextConfig c = load();
    // The 16 defaults plus "box" make 17, and the blank "hour" keeps its default. Loading does not
    // trim, so " Box " keeps the spaces that a save would have removed.
    EXPECT_EQ(c.uom_map.size(), 17u);
    EXPECT_EQ(c.uom_map["kg"], "Kilogram");
    EXPECT_EQ(c.uom_map["hour"], "Hour");
    EXPECT_EQ(c.uom_map["box"], " Box ");
    // Any nonzero number tested here as 2 reads as true, not just 1.
    EXPECT_TRUE(c.submit_on_push);
    // One bad part rejects the whole map. A number as value, an array, or text after a valid
    // object each give the plain defaults, not the entries that could still be read.
    for (const char* bad : {"not json", R"({"kg": 5})", R"(["kg"])", R"({"kg":"Kilo"} x)"}) {
        app.state->db.with([&](db::Connection& conn) { conn.execute("UPDATE erpnext_config SET uom_map = ?1", bad); });
        EXPECT_EQ(load().uom_map, default_uom_map()) << bad;
    }
    app.exec("UPDATE erpnext_config SET naming_mode = 'series', last_detect_result = 'not json' WHERE id = 1");
    EXPECT_EQ(load().naming_mode, NamingMode::series);
    // A result that is not valid JSON is answered as null, and the rest of the settings still
    // load.
    EXPECT_TRUE(app.call("erpnext_get_config")["lastDetectResult"].is_null());
    // Parsing a mode throws on wrong case, the same strictness that the save command shows.
    EXPECT_THROW(parse_naming_mode("Series"), AppError);
}
