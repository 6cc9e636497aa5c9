// The synchronous commands that the screens call as they open, through the dispatcher as the
// window runs them (answer text included), on a business of 2,000 clients, 500 item presets and
// 10,000 issued invoices spread over the clients, each with a payment and a sync record, plus a
// few drafts. They run on the window's event loop, so each must stay well under 50 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "commands/command_layer.hpp"
#include "db/open_database.hpp"
#include "gst/gst_rules.hpp"
#include "store/clients.hpp"
#include "store/item_presets.hpp"
#include "sample_books.hpp"
#include "support/temp_home.hpp"

namespace {

using namespace tovrin;

constexpr int kClients = 2'000;
constexpr int kPresets = 500;
constexpr int kInvoices = 10'000;
constexpr int kDrafts = 12;

// Does nothing on purpose, so that a command run here cannot open a file, folder or page on the
// desktop.
class NoOpener : public Opener {
public:
    void open_path(const std::filesystem::path&) override {}
    void reveal_path(const std::filesystem::path&) override {}
    void open_url(const std::string&) override {}
};

// Ignores a request to exit, so the benchmark process keeps running. The opener is handed out by
// reference and lives as long as the shell.
class BenchShell : public ShellServices {
public:
    void exit_app(int) override {}
    Opener& opener() override { return opener_; }

private:
    NoOpener opener_;
};

// The two-digit state, five letters, four digits and "F1Z" make 14 characters, and the check
// character is the 15th: state 29 with n = 7 starts as 29ABCDE0007F1Z. The remainder keeps the
// number at four digits, so values 10,000 apart give the same result.
std::string gstin_for(std::string_view state, int n) {
    std::string body = fmt::format("{}ABCDE{:04d}F1Z", state, n % 10'000);
    return body + gst::gstin_check_character(body);
}

// Must agree with seed, which saves client n with this same name and GSTIN. Ids start at 1 in a
// fresh database, hence client + 1: n = 4321 belongs to client 321, id 322, "Client 0321 Traders".
// With 10,000 invoices over 2,000 clients, each client gets five.
gst::InvoiceInput sample_invoice(int n) {
    gst::InvoiceInput in;
    const int client = n % kClients;
    in.invoice_date = "2026-04-01";
    in.due_date = n % 3 == 0 ? "2026-04-15" : "2026-06-30";
    in.client_id = client + 1;
    in.client_name = fmt::format("Client {:04d} Traders", client);
    in.client_address = "12 MG Road\nBengaluru, Karnataka - 560001";
    in.client_gstin = gstin_for("29", client);
    in.place_of_supply_state_code = "29";
    in.tax_type = "cgst_sgst";
    in.tax_rate = 18;
    in.notes = "Thank you for your business.";
    in.items = bench::consulting_lines(n, 4);
    return in;
}

// Member order matters: the dispatcher holds a pointer to shell, so shell is declared earlier and
// destroyed later. dir comes first, so it outlasts the open database.
struct World {
    test::TempDir dir;
    BenchShell shell;
    std::shared_ptr<AppState> state;
    std::unique_ptr<Dispatcher> dispatcher;

    World() {
        std::filesystem::create_directories(dir.path() / "data");
        std::filesystem::create_directories(dir.path() / "local");
        DataDirs dirs{dir.path() / "data", dir.path() / "local"};
        state = std::make_shared<AppState>(dirs, db::open_database(dirs.data_dir / "tovrin.db", dirs.data_dir / "backups"));
        // Seeding goes through the state's own connection, the one the commands use afterwards,
        // and is finished before the dispatcher receives the state.
        state->db.with([&](db::Connection& c) { seed(c, dirs.data_dir); });
        dispatcher = std::make_unique<Dispatcher>(&shell);
        dispatcher->set_state(state);
    }

    // The order is fixed by references: invoices name client ids, so the clients are saved first,
    // and the sync records are selected from the invoices table, so they come after the invoices.
    static void seed(db::Connection& c, const std::filesystem::path& data_dir) {
        c.execute("UPDATE app_settings SET vendor_name = 'Tovrin Works', vendor_gstin = ?1, vendor_pan = 'ABCDE1234F', "
                  "vendor_state_code = '29', gst_registration = 'regular', onboarded = 1 WHERE id = 1",
                  gstin_for("29", 1234));
        for (int n = 0; n < kClients; ++n) {
            Client client;
            client.name = fmt::format("Client {:04d} Traders", n);
            client.gstin = gstin_for("29", n);
            client.state_code = "29";
            client.address_line1 = fmt::format("{} MG Road", n + 1);
            client.city = "Bengaluru";
            client.pincode = "560001";
            client.gst_category = "registered_regular";
            client.payment_terms_days = 30;
            save_client(c, client);
        }
        for (int n = 0; n < kPresets; ++n) {
            ItemPreset preset;
            preset.description = fmt::format("Service line {:03d}", n);
            preset.hsn_sac = "998311";
            preset.mode = n % 2 == 0 ? "rate" : "fixed";
            preset.unit = n % 2 == 0 ? "hour" : "unit";
            // Gives each preset its own rate, from 1,250.00 for n = 0 to 1,254.99 for n = 499.
            preset.rate_paise = 125'000 + n;
            save_preset(c, preset);
        }
        bench::issue_paid_invoices(c, data_dir, kInvoices, sample_invoice);
        // One statement adds a record for each invoice in the table, with the remote name made
        // from the id, such as ACC-SINV-1.
        c.execute("INSERT INTO erpnext_sync (invoice_id, remote_name, remote_docstatus, status, payload_hash, synced_at) "
                  "SELECT id, 'ACC-SINV-' || id, 1, 'synced', 'hash', '2026-04-02T10:00:00+00:00' FROM invoices");
        for (int n = 0; n < kDrafts; ++n) {
            const Json draft = {{"clientName", sample_invoice(n).client_name},
                                {"items", Json::array()},
                                {"notes", std::string(2000, 'x')},
                                {"total", 1234.5}};
            c.execute("INSERT INTO invoice_drafts (payload, updated_at) VALUES (?1, '2026-04-01T10:00:00+00:00')",
                      draft.dump());
        }
    }
};

// Seeded once, on the first call, and shared by all the benchmarks here, so a command that writes
// changes what later ones read.
World& world() {
    static World w;
    return w;
}

void BM_Command(benchmark::State& state, const char* name) {
    World& w = world();
    std::size_t bytes = 0;
    for (auto _ : state) {
        CommandReply r = w.dispatcher->call(name);
        // An error reply could come back quickly and pass for a good time, so it ends the run with
        // its own text. The break is needed because SkipWithError does not leave the loop.
        if (r.kind == CommandReply::Kind::Error) {
            state.SkipWithError(r.text.c_str());
            break;
        }
        bytes = r.text.size();
        benchmark::DoNotOptimize(r.text.data());
    }
    // The size of the last answer in thousands of bytes, to read a slow command against how much
    // text it returns.
    state.counters["answer_kB"] = static_cast<double>(bytes) / 1000.0;
}

// The screens' opening calls.
BENCHMARK_CAPTURE(BM_Command, list_clients, "list_clients")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Command, list_item_presets, "list_item_presets")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Command, list_invoices, "list_invoices")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Command, list_drafts, "list_drafts")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Command, get_settings, "get_settings")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Command, get_backup_status, "get_backup_status")->Unit(benchmark::kMillisecond);
// Further calls of the editor, the invoice list with ERPNext, and the settings.
BENCHMARK_CAPTURE(BM_Command, list_banks, "list_banks")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Command, peek_next_invoice_number, "peek_next_invoice_number")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Command, list_invoice_ledger, "list_invoice_ledger")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Command, erpnext_get_config, "erpnext_get_config")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Command, erpnext_sync_statuses, "erpnext_sync_statuses")->Unit(benchmark::kMillisecond);

// One client saved again: its answer carries the client's invoice count.
void BM_SaveClient(benchmark::State& state) {
    // Id 1000 is the client that seed saved for n = 999, so an existing row is written. Its
    // invoices are n = 999, 2999, 4999, 6999 and 8999, so there are five to count. The first save
    // changes the category; later passes send the same values again.
    World& w = world();
    const std::string args =
        R"({"client": {"id": 1000, "name": "Client 0999 Traders", "stateCode": "29", "gstCategory": "unregistered"}})";
    for (auto _ : state) {
        // The request is built on each pass, so that cost is part of the figure.
        CommandReply r = w.dispatcher->call(json_request("save_client", args));
        if (r.kind == CommandReply::Kind::Error) {
            state.SkipWithError(r.text.c_str());
            break;
        }
        benchmark::DoNotOptimize(r.text.data());
    }
}
BENCHMARK(BM_SaveClient)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
