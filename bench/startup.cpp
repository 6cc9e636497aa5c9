// The start-up sequence on a database of 10,000 invoices, and one small command's round trip
// through the loopback host.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/startup.hpp"
#include "support/host_process.hpp"
#include "support/temp_home.hpp"

using namespace tovrin;

namespace {

// The final 1 replaces values already set, and the change lasts for the rest of the process. It
// has to come before setup_app, so that start-up sees the temporary home and not the user's.
void point_home_at(const std::filesystem::path& home) {
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    setenv("TOVRIN_SELFTEST_OUT", "", 1);  // no automatic backup thread while measuring
}

// Inserts rows directly instead of issuing invoices, which keeps the setup short. The figures
// still agree: five items of 200 make the subtotal of 1000, and 18 percent on top makes 1180.
void fill_invoices(AppState& st, int count) {
    st.db.with([&](db::Connection& c) {
        // One transaction covers all 60,000 inserts for a count of 10,000; without it SQLite would
        // commit each insert separately.
        db::Transaction tx(c);
        auto ins = c.prepare(
            "INSERT INTO invoices (number, invoice_date, client_name, subtotal, total, created_at, updated_at, "
            "vendor_snapshot, render_prefs) VALUES (?1, '2024-04-01', 'Client', 1000, 1180, ?2, ?2, '{}', '{}')");
        auto item = c.prepare("INSERT INTO invoice_items (invoice_id, description, amount) VALUES (?1, 'Work', 200)");
        for (int i = 0; i < count; ++i) {
            ins.bind(1, "INV-" + std::to_string(i));
            ins.bind(2, "2024-04-01T00:00:00+00:00");
            ins.step();
            // A stepped statement must be reset before it can be bound again for the next row.
            ins.reset();
            // Read before the items go in, because each item insert replaces the last row id.
            std::int64_t id = c.last_insert_rowid();
            for (int k = 0; k < 5; ++k) {
                item.bind(1, id);
                item.step();
                item.reset();
            }
        }
        tx.commit();
    });
}

void BM_StartupSequence(benchmark::State& state) {
    test::TempDir home;
    point_home_at(home.path());
    {
        // The first start creates the database in the empty home. The block then lets go of that
        // state before the timed starts, which meet an existing, filled database.
        auto st = setup_app(nullptr);
        if (!st) {
            state.SkipWithError("start failed");
            return;
        }
        fill_invoices(*st, 10000);
    }
    for (auto _ : state) {
        // The state is released at the end of each pass, so closing down is timed along with
        // starting.
        auto st = setup_app(nullptr);
        benchmark::DoNotOptimize(st.get());
    }
}
BENCHMARK(BM_StartupSequence)->Unit(benchmark::kMillisecond);

void BM_HostRoundTrip(benchmark::State& state) {
    test::TempDir home;
    // The host is started once, outside the loop, so the figure covers calls to a running process
    // and not its launch.
    test::HostProcess host(home.path());
    if (!host.started()) {
        state.SkipWithError("host did not start");
        return;
    }
    for (auto _ : state) {
        auto r = host.call("get_settings");
        // An empty r means no response arrived, so it is tested before the status is read.
        if (!r || r->status != 200) {
            state.SkipWithError("call failed");
            break;
        }
    }
    host.stop();
}
BENCHMARK(BM_HostRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
