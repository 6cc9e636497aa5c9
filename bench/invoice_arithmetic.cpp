// Invoice arithmetic and the amount in words over invoices of typical and large sizes.
#include <benchmark/benchmark.h>

#include <vector>

#include "gst/amount_in_words.hpp"
#include "gst/invoice_arithmetic.hpp"

namespace {

std::vector<tovrin::gst::InvoiceItem> make_lines(std::size_t n) {
    std::vector<tovrin::gst::InvoiceItem> lines(n);
    for (std::size_t i = 0; i < n; ++i) {
        auto& l = lines[i];
        if (i % 2 == 0) {
            l.mode = "rate";
            l.rate = 1499.99 + static_cast<double>(i);
            l.quantity = 2.5;
            l.unit = "hour";
        } else {
            l.mode = "fixed";
            l.amount = 12345.67;
        }
    }
    return lines;
}

void BM_InvoiceTotals(benchmark::State& state) {
    auto lines = make_lines(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto t = tovrin::gst::invoice_totals(lines, 50'000, tovrin::gst::TaxType::CgstSgst, 1800);
        benchmark::DoNotOptimize(t);
    }
    // Counting lines rather than calls gives a rate per line, which stays about level from 10 to
    // 100,000 lines if the cost grows linearly.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_InvoiceTotals)->Arg(10)->Arg(1000)->Arg(100000);

void BM_CheckLineItems(benchmark::State& state) {
    auto lines = make_lines(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto err = tovrin::gst::check_line_items(lines);
        benchmark::DoNotOptimize(err);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CheckLineItems)->Arg(10)->Arg(1000);

// The same value is spelled out on each pass, so this times one path through the wording, not a
// spread of amounts.
void BM_AmountInWords(benchmark::State& state) {
    std::int64_t v = 1'234'567'890;
    for (auto _ : state) {
        auto s = tovrin::gst::amount_in_words(v);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_AmountInWords);

}  // namespace

BENCHMARK_MAIN();
