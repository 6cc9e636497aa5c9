// Writing a backup of a realistic installation (10,000 issued invoices, 2,000 archived PDFs of
// about 100 KB, a few fonts) against the zip program packing the same folders, in one run.
// The ratio of the two times is the figure to watch: create_backup should be no slower.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <random>

#include "backup/backup_writer.hpp"
#include "invoicing/issue.hpp"
#include "db/open_database.hpp"
#include "gst/gst_rules.hpp"
#include "sample_books.hpp"
#include "support/temp_home.hpp"
#include "util/clock.hpp"

namespace {

using namespace tovrin;
namespace fs = std::filesystem;

constexpr int kInvoices = 10'000;
constexpr int kPdfs = 2'000;

// Even n gives a client in state 29, the vendor's own, with cgst_sgst; odd n gives state 27 with
// igst, so both tax kinds are in the database. Names repeat after 200 clients: n = 201 yields
// "Client 1", state 27, igst.
gst::InvoiceInput sample_input(int n) {
    gst::InvoiceInput in;
    in.invoice_date = "2026-04-01";
    in.due_date = "2026-06-30";
    in.client_name = "Client " + std::to_string(n % 200);
    in.client_address = "12 MG Road\nBengaluru, Karnataka - 560001";
    in.place_of_supply_state_code = n % 2 == 0 ? "29" : "27";
    in.tax_type = n % 2 == 0 ? "cgst_sgst" : "igst";
    in.tax_rate = 18;
    in.notes = "Thank you for your business.";
    in.items = bench::consulting_lines(n, 3);
    return in;
}

// The folders come first because an ofstream does not create them. The temporary stream closes at
// the end of its statement, so its buffer is flushed by the time this returns.
void write_bytes(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// dir must stay declared before dirs, whose initialiser reads dir.path(). bytes adds up the PDFs
// alone, not the database, fonts or logo; both benchmarks report throughput from it, so their
// rates share one base.
struct Installation {
    test::TempDir dir;
    DataDirs dirs{dir.path() / "data", dir.path() / "local"};
    std::uint64_t bytes = 0;

    Installation() {
        fs::create_directories(dirs.local_data_dir);
        fs::create_directories(dirs.data_dir);
        {
            auto c = db::open_database(dirs.data_dir / "tovrin.db", dirs.data_dir / "backups");
            // The 14 fixed characters plus the computed check character make the 15 of a GSTIN.
            // Characters 3 to 12 are the same ABCDE1234F that goes into vendor_pan.
            const std::string gstin = "29ABCDE1234F1Z" + std::string(1, gst::gstin_check_character("29ABCDE1234F1Z"));
            c.execute("UPDATE app_settings SET vendor_name = 'Tovrin Works', vendor_gstin = ?1, vendor_pan = 'ABCDE1234F', "
                      "vendor_state_code = '29', gst_registration = 'regular' WHERE id = 1",
                      gstin);
            // Without this, SQLite would wait for the disk as the 10,000 invoices are committed.
            // The setting belongs to this connection and is not stored in the database file.
            c.exec_batch("PRAGMA synchronous = OFF");
            const Json prefs = Json::parse(R"({"version":1,"templateId":"classic","pageSize":"A4"})");
            for (int n = 0; n < kInvoices; ++n) invoice::issue_invoice(c, dirs.data_dir, sample_input(n), prefs);
        }
        // A fixed seed gives the same PDF sizes, contents and names on each run, so results can be
        // compared between runs.
        std::mt19937_64 rng(42);
        // Archived PDFs: compressed streams, so nearly incompressible bytes around a text header.
        for (int i = 0; i < kPdfs; ++i) {
            std::string pdf = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n1 0 obj << /Type /Catalog >> endobj\n";
            // Sizes range from 90,000 to 109,999 bytes. The loop below appends 8 bytes at a time,
            // so a file can end up to 7 bytes past its drawn size; bytes therefore adds
            // pdf.size(), not size.
            std::size_t size = 90'000 + (rng() % 20'000);
            while (pdf.size() < size) {
                std::uint64_t v = rng();
                pdf.append(reinterpret_cast<const char*>(&v), sizeof v);
            }
            char name[80];
            std::snprintf(name, sizeof name, "%016llx%016llx.pdf", static_cast<unsigned long long>(rng()),
                          static_cast<unsigned long long>(rng()));
            write_bytes(dirs.local_data_dir / "archive" / name, pdf);
            bytes += pdf.size();
        }
        // A few fonts: the system's when present, else font-like bytes (tables of small integers).
        int fonts = 0;
        for (const char* f : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                              "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                              "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
                              "/usr/share/fonts/truetype/noto/NotoSerif-Regular.ttf"}) {
            std::error_code ec;
            if (fs::is_regular_file(f, ec)) {
                fs::copy_file(f, dirs.local_data_dir / "fonts" / fs::path(f).filename(), ec);
                if (!ec) ++fonts;
            }
        }
        for (int i = fonts; i < 4; ++i) {
            // The remainder by 32 leaves five random bits in each byte, so deflate can shrink
            // these files to roughly five eighths, while the PDF bodies hardly shrink at all.
            std::string font;
            while (font.size() < 400'000) font.push_back(static_cast<char>(rng() % 32));
            write_bytes(dirs.local_data_dir / "fonts" / ("Face" + std::to_string(i) + ".ttf"), font);
        }
        write_bytes(dirs.data_dir / "assets" / "logo.png", std::string(40'000, 'L'));
    }
};

// Built on the first call, which both benchmarks make before their timed loops, and then shared,
// so the two pack the same folders and the seeding is not measured.
Installation& installation() {
    static Installation w;
    return w;
}

void BM_CreateBackup(benchmark::State& state) {
    Installation& w = installation();
    const fs::path dest = w.dir.path() / "out" / "backup.zip";
    for (auto _ : state) {
        auto r = backup::write_backup_archive(w.dirs, dest, now());
        benchmark::DoNotOptimize(r.total_bytes);
        state.PauseTiming();
        state.counters["zipBytes"] = static_cast<double>(fs::file_size(dest));
        fs::remove(dest);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * w.bytes));
}
BENCHMARK(BM_CreateBackup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The same folders packed by the zip program: PDFs and PNGs stored, the rest deflated.
// (It reads the live database file; create_backup also snapshots it with VACUUM INTO.)
void BM_ZipProgram(benchmark::State& state) {
    Installation& w = installation();
    const fs::path dest = w.dir.path() / "out" / "zip.zip";
    // The zip program does not create the folder of its target.
    fs::create_directories(dest.parent_path());
    // Changing into the root first keeps the names in the archive relative, such as
    // data/tovrin.db.
    const std::string cmd = "cd " + w.dir.path().string() + " && zip -r -q -n .pdf:.png " + dest.string() +
                            " data/tovrin.db data/assets local/archive local/fonts";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("zip failed");
        state.PauseTiming();
        state.counters["zipBytes"] = static_cast<double>(fs::file_size(dest));
        // Given an existing archive, zip would update it instead of writing a new one, so the file
        // has to go before the next pass.
        fs::remove(dest);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * w.bytes));
}
// Packing happens in a child process, whose work does not show in this process's CPU time;
// wall-clock time is what makes the two benchmarks comparable.
BENCHMARK(BM_ZipProgram)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
