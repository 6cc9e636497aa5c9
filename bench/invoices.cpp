// Issuing, loading and listing invoices on a database of 10,000 issued invoices with five
// lines and one payment each.
#include <benchmark/benchmark.h>

#include <random>

#include "invoicing/invoice_list.hpp"
#include "invoicing/invoice_record.hpp"
#include "invoicing/issue.hpp"
#include "invoicing/payments.hpp"
#include "db/open_database.hpp"
#include "gst/gst_rules.hpp"
#include "sample_books.hpp"
#include "support/temp_home.hpp"
#include "util/clock.hpp"

namespace {

using namespace tovrin;

constexpr int kInvoices = 10'000;

gst::InvoiceInput sample_input(int n) {
    gst::InvoiceInput in;
    in.invoice_date = "2026-04-01";
    in.due_date = n % 3 == 0 ? "2026-04-15" : "2026-06-30";
    in.client_name = "Client " + std::to_string(n % 200);
    in.client_address = "12 MG Road\nBengaluru, Karnataka - 560001";
    in.place_of_supply_state_code = n % 2 == 0 ? "29" : "27";
    in.tax_type = n % 2 == 0 ? "cgst_sgst" : "igst";
    in.tax_rate = 18;
    in.notes = "Thank you for your business.";
    for (int i = 0; i < 5; ++i) {
        gst::InvoiceItem line;
        line.description = "Consulting, phase " + std::to_string(i + 1);
        line.hsn_sac = i % 2 == 0 ? "998311" : " 998312 ";
        if (i % 2 == 0) {
            line.mode = "rate";
            line.rate = 1250.5 + n % 17;
            line.quantity = 2 + i;
            line.unit = "hour";
        } else {
            line.mode = "fixed";
            line.amount = 4999.99;
        }
        in.items.push_back(line);
    }
    return in;
}

// dir is declared first because c opens a file inside it; on destruction the order reverses and
// the connection goes before the folder.
struct World {
    test::TempDir dir;
    db::Connection c;

    World() : c(db::open_database(dir.path() / "tovrin.db", dir.path() / "backups")) {
        const std::string gstin = "29ABCDE1234F1Z" + std::string(1, gst::gstin_check_character("29ABCDE1234F1Z"));
        c.execute("UPDATE app_settings SET vendor_name = 'Tovrin Works', vendor_gstin = ?1, vendor_pan = 'ABCDE1234F', "
                  "vendor_state_code = '29', gst_registration = 'regular' WHERE id = 1",
                  gstin);
        // The series has to be set before any invoice is issued, since issuing draws numbers from
        // it.
        c.execute("UPDATE invoice_series SET prefix = 'B/', padding = 6, next_number = 1");
        // The helper puts the connection's synchronous setting back when it finishes, so
        // BM_IssueInvoice later runs at the durability that open_database chose.
        bench::issue_paid_invoices(c, dir.path(), kInvoices, sample_input);
    }
};

World& world() {
    static World w;
    return w;
}

void BM_GetInvoice(benchmark::State& state) {
    World& w = world();
    std::mt19937 rng(7);
    // Relies on a fresh database numbering its invoices from 1 without gaps. Drawing ids at random
    // spreads the loads over the table instead of reading one invoice again and again.
    std::uniform_int_distribution<std::int64_t> pick(1, kInvoices);
    for (auto _ : state) {
        Json inv = invoice::load_invoice(w.c, pick(rng));
        // Turning the result into text is part of the measured time, here and in the benchmarks
        // below.
        benchmark::DoNotOptimize(to_json_text(inv));
    }
}
BENCHMARK(BM_GetInvoice)->Unit(benchmark::kMicrosecond);

void BM_ListInvoices(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) {
        Json rows = invoice::list_invoices(w.c, today_india());
        benchmark::DoNotOptimize(to_json_text(rows));
    }
    // This is the seeded count, not a count of the answer; it holds because the benchmark that
    // adds invoices is registered after the listings.
    state.counters["rows"] = static_cast<double>(kInvoices);
}
BENCHMARK(BM_ListInvoices)->Unit(benchmark::kMillisecond);

void BM_ListInvoiceLedger(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) {
        Json rows = invoice::list_invoice_ledger(w.c);
        benchmark::DoNotOptimize(to_json_text(rows));
    }
    state.counters["rows"] = static_cast<double>(kInvoices);
}
BENCHMARK(BM_ListInvoiceLedger)->Unit(benchmark::kMillisecond);

// Last: every iteration adds an invoice to the database.
void BM_IssueInvoice(benchmark::State& state) {
    World& w = world();
    const Json prefs = Json::parse(R"({"version":1,"templateId":"classic","pageSize":"A4"})");
    // The library may call this function several times while it settles on an iteration count. n
    // then starts again at 0, but the invoices from earlier calls stay in the shared database,
    // which keeps growing.
    int n = 0;
    for (auto _ : state) {
        Json inv = invoice::issue_invoice(w.c, w.dir.path(), sample_input(n++), prefs);
        benchmark::DoNotOptimize(to_json_text(inv));
    }
}
BENCHMARK(BM_IssueInvoice)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
