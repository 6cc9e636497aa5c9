// Clients: checks and normalisation, the address composition, the list order and the record form.
#include <gtest/gtest.h>

#include "store/clients.hpp"
#include "support/test_app.hpp"

namespace tovrin {
namespace {

// The address lines come first, each on a line of its own. The last line joins city and state name
// with a comma, then adds the pincode after " - ". A missing part takes its separator with it:
// state 27 and 411001 without a city give "Maharashtra - 411001", and a pincode alone has no dash.
// The case with pincode "1" shows that composing does not check the length, which save_client
// does.
TEST(ClientAddress, Composition) {
    struct Case {
        const char *l1, *l2, *city, *state, *pin, *out;
    };
    const Case cases[] = {
        {"12 MG Road", "", "Bengaluru", "29", "560001", "12 MG Road\nBengaluru, Karnataka - 560001"},
        {"", "", "Pune", "27", "", "Pune, Maharashtra"},
        {"", "", "", "", "411001", "411001"},
        {"", "", "", "27", "411001", "Maharashtra - 411001"},
        {"A", "B", "", "", "", "A\nB"},
        {"", "B", "C", "", "1", "B\nC - 1"},
        {"A", "", "", " 29 ", "", "A\nKarnataka"},
        {"A", "", "X", "99", "", "A\nX"},  // an unknown code has no name
        {"", "", "", "", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(compose_client_address(c.l1, c.l2, c.city, c.state, c.pin), c.out) << c.out;
}

// GoogleTest builds a new fixture object for each test, so the tests do not share a TestApp or the
// clients saved through it.
class Clients : public ::testing::Test {
protected:
    test::TestApp app;
    // Saving goes through the command with JSON arguments, so the decoding of those arguments is
    // tested together with the client checks.
    Json save(Json client) { return app.ok("save_client", {{"client", std::move(client)}}); }
    std::string refuse(Json client) { return app.err("save_client", {{"client", std::move(client)}}); }
};

TEST_F(Clients, GstinStoredUpperCasedAndTrimmed) {
    Json c = save({{"name", "  Acme Pvt Ltd "}, {"gstin", "  27aapfu0939f1zv \t"}, {"stateCode", " 27 "}});
    EXPECT_EQ(c["name"], "Acme Pvt Ltd");
    EXPECT_EQ(c["gstin"], "27AAPFU0939F1ZV");
    EXPECT_EQ(c["stateCode"], "27");
    // "na" in the GSTIN field means that there is none and is stored as an empty string. "N/A"
    // gets no such treatment and is refused for its length in the Refusals test.
    EXPECT_EQ(save({{"name", "B"}, {"gstin", " na "}})["gstin"], "");
    Json no_state = save({{"name", "C"}, {"gstin", "27AAPFU0939F1ZV"}});
    EXPECT_EQ(no_state["stateCode"], "");  // never derived from the GSTIN
}

TEST_F(Clients, Refusals) {
    struct Case {
        Json client;
        std::string error;
    };
    // Apart from the cases about the name itself, each client has a good name, so the refusal
    // comes from the other field. Messages starting with "invalid args" come from decoding the
    // JSON: 30.0 is refused there because it is a floating point number, although its value is
    // whole. The category " sez" shows that this field is matched without trimming, unlike the
    // name.
    const std::vector<Case> cases = {
        {{{"name", " \t "}}, "Client name is required"},
        {{{"name", "A"}, {"gstin", "29AAAAA0000A1Z5"}}, "Client GSTIN: GSTIN check digit is wrong (expected Y)"},
        {{{"name", "A"}, {"gstin", "N/A"}}, "Client GSTIN: GSTIN must be 15 characters"},
        {{{"name", "A"}, {"gstin", "07AAGFF2194N1Z1"}, {"stateCode", "27"}},
         "GSTIN starts with state code 07, but the client's state is 27"},
        {{{"name", "A"}, {"stateCode", "99"}}, "\"99\" is not a valid GST state code"},
        {{{"name", "A"}, {"gstCategory", "Unregistered"}}, "Unknown GST category \"Unregistered\""},
        {{{"name", "A"}, {"gstCategory", " sez"}}, "Unknown GST category \" sez\""},
        {{{"name", "A"}, {"pincode", "5600 01"}}, "Pincode must be 6 digits"},
        {{{"name", "A"}, {"pincode", "56000"}}, "Pincode must be 6 digits"},
        {{{"name", "A"}, {"paymentTermsDays", -1}}, "Payment terms must be between 0 and 365 days"},
        {{{"name", "A"}, {"paymentTermsDays", 366}}, "Payment terms must be between 0 and 365 days"},
        {{{"name", "A"}, {"id", 987}}, "Client not found"},
        {{{"address", "x"}}, "invalid args `client` for command `save_client`: missing field `name`"},
        {{{"name", "A"}, {"paymentTermsDays", 30.0}},
         "invalid args `client` for command `save_client`: invalid type for `paymentTermsDays`: floating point `30.0`, expected i64"},
    };
    for (const auto& c : cases) EXPECT_EQ(refuse(c.client), c.error) << c.client.dump();
    EXPECT_EQ(app.err("save_client", {{"client", "Acme"}}),
              "invalid args `client` for command `save_client`: invalid type: string \"Acme\", expected struct Client");
    // The list is still empty after all the refusals, so none of them left a row behind.
    EXPECT_EQ(app.ok("list_clients"), Json::array());
}

// Both ends of the payment terms range are allowed: 0 and 365 are saved here, while -1 and 366 are
// refused above. Null is a value of its own and comes back as null, not as 0.
TEST_F(Clients, AcceptedEdges) {
    EXPECT_EQ(save({{"name", "A"}, {"paymentTermsDays", 0}})["paymentTermsDays"], 0);
    EXPECT_EQ(save({{"name", "B"}, {"paymentTermsDays", 365}})["paymentTermsDays"], 365);
    EXPECT_TRUE(save({{"name", "C"}, {"paymentTermsDays", nullptr}})["paymentTermsDays"].is_null());
    // The blank pincode is trimmed to nothing and then counts as not given, so the rule of six
    // digits does not apply to it.
    EXPECT_EQ(save({{"name", "D"}, {"pincode", "   "}})["pincode"], "");
}

TEST_F(Clients, AddressComposedOrKeptAsGiven) {
    // With an address line and a city present, the composed text replaces the address that was
    // sent. The parts are trimmed before they are joined, so the spaces around "12 MG Road" do not
    // reach the result.
    Json composed = save({{"name", "A"}, {"address", "ignored"}, {"addressLine1", " 12 MG Road "}, {"city", "Bengaluru "},
                          {"stateCode", "29"}, {"pincode", " 560001"}});
    EXPECT_EQ(composed["address"], "12 MG Road\nBengaluru, Karnataka - 560001");
    EXPECT_EQ(composed["addressLine1"], "12 MG Road");
    EXPECT_EQ(composed["pincode"], "560001");

    // A state code alone does not cause a new address to be composed, and a first line of spaces
    // counts as empty. The old free text must then survive exactly, including its outer spaces and
    // line break.
    Json only_state = save({{"name", "B"}, {"address", "  Old\naddress  "}, {"stateCode", "29"}, {"addressLine1", "   "}});
    EXPECT_EQ(only_state["address"], "  Old\naddress  ");
    // The PO number and default notes are kept with their spaces, unlike the name and the address
    // parts.
    Json kept = save({{"name", "C"}, {"poNumber", " PO 1 "}, {"defaultNotes", " n "}});
    EXPECT_EQ(kept["poNumber"], " PO 1 ");
    EXPECT_EQ(kept["defaultNotes"], " n ");
}

TEST_F(Clients, UpdateKeepsCreatedAtAndCountsInvoices) {
    // The created time and the invoice count are sent with false values to show that the store
    // decides both: a new client gets its own time and a count of 0.
    Json c = save({{"name", "Acme"}, {"createdAt", "1999-01-01T00:00:00+00:00"}, {"invoiceCount", 40}});
    EXPECT_NE(c["createdAt"], "1999-01-01T00:00:00+00:00");
    EXPECT_EQ(c["invoiceCount"], 0);
    std::int64_t id = c["id"].get<std::int64_t>();
    // The rows are written with SQL, so the count has to come from the invoices table and not from
    // anything a command kept along the way.
    app.state().db.with([&](db::Connection& conn) {
        for (int i = 1; i <= 3; ++i) {
            conn.execute("INSERT INTO invoices (number, invoice_date, client_id, created_at, updated_at) "
                         "VALUES (?1, '2026-04-01', ?2, 'x', 'x')",
                         "N" + std::to_string(i), id);
        }
        // This column is not among the keys of the client record, so an update cannot send it
        // back. It is filled here to show later that saving leaves it alone and does not rewrite
        // the whole row.
        conn.execute("UPDATE clients SET erpnext_customer = 'CUST-1' WHERE id = ?1", id);
    });
    Json updated = save({{"id", id}, {"name", "Acme Renamed"}, {"createdAt", "2000-01-01"}, {"invoiceCount", 0}});
    EXPECT_EQ(updated["createdAt"], c["createdAt"]);
    EXPECT_EQ(updated["invoiceCount"], 3);
    EXPECT_EQ(updated["name"], "Acme Renamed");
    // The keys are collected in the order in which the answer holds them, so the comparison fixes
    // their order as well as their names.
    std::vector<std::string> keys;
    for (auto& [k, v] : updated.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "address", "gstin", "stateCode", "poNumber", "createdAt",
                                              "addressLine1", "addressLine2", "city", "pincode", "gstCategory",
                                              "defaultNotes", "paymentTermsDays", "invoiceCount"}));
    auto erp = app.state().db.with([&](db::Connection& conn) {
        return conn.query_row("SELECT erpnext_customer FROM clients WHERE id = ?1", [](const db::Row& r) { return r.text(0); }, id);
    });
    EXPECT_EQ(erp, "CUST-1");

    // Deleting a client with invoices succeeds; the invoices keep their own copies.
    EXPECT_EQ(app.ok("delete_client", {{"id", id}}), Json(nullptr));
    EXPECT_EQ(app.ok("list_clients"), Json::array());
    // Deleting the same id a second time succeeds too; a missing client is not an error here,
    // though saving with an unknown id is.
    EXPECT_EQ(app.ok("delete_client", {{"id", id}}), Json(nullptr));
}

// A plain byte comparison would put "Beta" and "Gamma" before "alpha", because capitals sort
// before small letters in ASCII.
TEST_F(Clients, ListedByNameIgnoringCase) {
    save({{"name", "Gamma"}});
    save({{"name", "alpha"}});
    save({{"name", "Beta"}});
    std::vector<std::string> names;
    for (const Json& c : app.ok("list_clients")) names.push_back(c["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"alpha", "Beta", "Gamma"}));
}

// Each listed client carries the number of invoices that name it; invoices without a client, or
// naming a client deleted since, count for no one.
TEST_F(Clients, ListCountsEachClientsInvoices) {
    const std::int64_t a = save({{"name", "A"}})["id"].get<std::int64_t>();
    const std::int64_t b = save({{"name", "B"}})["id"].get<std::int64_t>();
    save({{"name", "C"}});
    const std::int64_t gone = save({{"name", "Gone"}})["id"].get<std::int64_t>();
    // The client is deleted before its invoice is added, so the insert below names an id that no
    // longer exists and still has to be accepted.
    app.ok("delete_client", {{"id", gone}});
    app.state().db.with([&](db::Connection& conn) {
        int n = 0;
        auto add = [&](std::optional<std::int64_t> client) {
            conn.execute("INSERT INTO invoices (number, invoice_date, client_id, created_at, updated_at) "
                         "VALUES (?1, '2026-04-01', ?2, 'x', 'x')",
                         "N" + std::to_string(++n), client);
        };
        // The six invoices split into three for A, one for B, one without a client and one for the
        // deleted client. C gets none but must still be listed with 0, which a count built from
        // the invoices alone would miss.
        for (auto client : {std::optional(a), std::optional(b), std::optional(a), std::optional<std::int64_t>(),
                            std::optional(gone), std::optional(a)}) {
            add(client);
        }
    });
    std::vector<std::pair<std::string, std::int64_t>> counts;
    for (const Json& c : app.ok("list_clients")) counts.emplace_back(c["name"], c["invoiceCount"]);
    EXPECT_EQ(counts, (std::vector<std::pair<std::string, std::int64_t>>{{"A", 3}, {"B", 1}, {"C", 0}}));
    // The answer to a save carries the real count as well, not just the list.
    EXPECT_EQ(save({{"id", b}, {"name", "B"}})["invoiceCount"], 1);
}

}  // namespace
}  // namespace tovrin
