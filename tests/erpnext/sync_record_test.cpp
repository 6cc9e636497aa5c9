#include <gtest/gtest.h>

#include "erpnext/push/sync_record.hpp"
#include "erpnext/erpnext_app.hpp"
#include "util/clock.hpp"

using namespace tovrin;
using namespace tovrin::erpnext;
using tovrin::test::ErpnextApp;

namespace {

class SyncRecordTest : public ::testing::Test {
protected:
    ErpnextApp app;
    void SetUp() override {
        app.exec("INSERT INTO invoices (id, number, invoice_date, created_at, updated_at) VALUES "
                 "(1, 'INV/001', '2026-01-01', 'x', 'x'), (2, 'INV/002', '2026-01-02', 'x', 'x'), "
                 "(3, 'INV/003', '2026-01-03', 'x', 'x')");
    }
    void TearDown() override { set_clock_for_tests(nullptr); }
    std::optional<SyncRecord> record(std::int64_t id) {
        return app.state->db.with([&](db::Connection& c) { return load_sync_record(c, id); });
    }
    void save(std::int64_t id, const SyncOutcome& o, const std::string& status, const std::string& err = "") {
        auto prev = record(id);
        auto e = save_sync_record(app.state->db, id, prev, o, status, err);
        ASSERT_FALSE(e.has_value()) << e->message;
    }
};

}  // namespace

TEST_F(SyncRecordTest, NeverPushedInvoice) {
    EXPECT_EQ(app.call("erpnext_sync_status", {{"id", 1}}),
              Json::parse(R"({"invoiceId":1,"status":"none","remoteName":"","remoteDocstatus":0,"lastError":"",
                              "syncedAt":null,"attached":false})"));
    EXPECT_EQ(app.call("erpnext_sync_statuses"), Json::array());
    EXPECT_EQ(app.error_of("erpnext_open_url", {{"id", 1}}), "This invoice has not been sent to ERPNext yet.");
    EXPECT_EQ(app.error_of("erpnext_open_url", {{"id", 99}}), "This invoice has not been sent to ERPNext yet.");
}

TEST_F(SyncRecordTest, SyncedAtSurvivesFailuresOnly) {
    set_clock_for_tests([] { return SystemTime(std::chrono::milliseconds(1775035812250)); });
    save(2, {"INV/002", 1, "hash", "abc"}, "synced");
    EXPECT_EQ(record(2)->synced_at, "2026-04-01T09:30:12.250+00:00");
    set_clock_for_tests([] { return SystemTime(std::chrono::seconds(1775040000)); });
    save(2, {"INV/002", 1, "hash", "abc"}, "error", "Could not submit: boom");
    EXPECT_EQ(record(2)->synced_at, "2026-04-01T09:30:12.250+00:00");
    EXPECT_EQ(record(2)->status, "error");
    save(2, {"INV/002", 1, "hash2", ""}, "synced");
    EXPECT_EQ(record(2)->synced_at, "2026-04-01T10:40:00+00:00");
    EXPECT_EQ(record(2)->payload_hash, "hash2");
    save(3, {"", 0, "", ""}, "conflict", "Different document");
    EXPECT_FALSE(record(3)->synced_at.has_value());

    Json list = app.call("erpnext_sync_statuses");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["invoiceId"], 2);
    EXPECT_EQ(list[0]["status"], "synced");
    EXPECT_EQ(list[0]["remoteDocstatus"], 1);
    EXPECT_EQ(list[0]["attached"], false);
    EXPECT_EQ(list[1], Json::parse(R"({"invoiceId":3,"status":"conflict","remoteName":"","remoteDocstatus":0,
                                        "lastError":"Different document","syncedAt":null,"attached":false})"));
    EXPECT_EQ(app.error_of("erpnext_open_url", {{"id", 3}}), "This invoice has not been sent to ERPNext yet.");
}

TEST_F(SyncRecordTest, DeskAddressOfAPushedInvoice) {
    save(1, {"INV/001 A", 0, "h", "sha"}, "synced");
    EXPECT_EQ(app.call("erpnext_sync_status", {{"id", 1}})["attached"], true);
    EXPECT_EQ(app.error_of("erpnext_open_url", {{"id", 1}}), "The ERPNext address is empty.");
    app.exec("UPDATE erpnext_config SET base_url = 'https://erp.example/desk' WHERE id = 1");
    EXPECT_EQ(app.call("erpnext_open_url", {{"id", 1}}), "https://erp.example/desk/app/sales-invoice/INV%2F001%20A");
    app.exec("UPDATE erpnext_config SET base_url = 'http://erp.example' WHERE id = 1");
    EXPECT_EQ(app.error_of("erpnext_open_url", {{"id", 1}}),
              "Use an https:// address. Plain http is only allowed for localhost, 127.0.0.1, *.localhost and *.test.");
}

TEST_F(SyncRecordTest, SaveFailuresArePreconditionErrors) {
    // An invoice that does not exist breaks the foreign key: nothing is written.
    auto e = save_sync_record(app.state->db, 42, std::nullopt, {"X", 0, "", ""}, "synced", "");
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->kind, ErpErrorKind::precondition);
    EXPECT_EQ(e->message.rfind("Could not read or save the sync state: ", 0), 0u) << e->message;
    EXPECT_FALSE(record(42).has_value());
}
