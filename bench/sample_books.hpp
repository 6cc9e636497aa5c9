#pragma once
// The benchmarks' sample books: hourly consulting lines, and a book of issued invoices that each
// carry a payment.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "db/sqlite.hpp"
#include "gst/invoice_input.hpp"
#include "invoicing/issue.hpp"
#include "invoicing/payments.hpp"
#include "util/strict_json.hpp"

namespace tovrin::bench {

// `count` lines "Consulting, phase N" by the hour, at a rate that varies with `n`.
inline std::vector<gst::InvoiceItem> consulting_lines(int n, int count) {
    std::vector<gst::InvoiceItem> lines;
    for (int i = 0; i < count; ++i) {
        gst::InvoiceItem line;
        line.description = "Consulting, phase " + std::to_string(i + 1);
        line.hsn_sac = "998311";
        line.mode = "rate";
        line.rate = 1250.5 + n % 17;
        line.quantity = 2 + i;
        line.unit = "hour";
        lines.push_back(line);
    }
    return lines;
}

// Issues `count` invoices, `input(n)` for n = 0, 1, ..., each paid in full (every fourth) or by
// half. Seeding only: the connection's durability is lowered meanwhile and then restored.
template <class Input>
void issue_paid_invoices(db::Connection& c, const std::filesystem::path& data_dir, int count, Input&& input) {
    const std::int64_t sync = c.query_row("PRAGMA synchronous", [](const db::Row& r) { return r.i64(0); });
    c.exec_batch("PRAGMA synchronous = OFF");
    const Json prefs = Json::parse(R"({"version":1,"templateId":"classic","pageSize":"A4"})");
    for (int n = 0; n < count; ++n) {
        Json inv = invoice::issue_invoice(c, data_dir, input(n), prefs);
        invoice::PaymentInput pay;
        pay.invoice_id = inv["id"].get<std::int64_t>();
        pay.paid_on = "2026-04-20";
        pay.amount_paise = inv["totalPaise"].get<std::int64_t>() / (n % 4 == 0 ? 1 : 2);
        pay.mode = "bank_transfer";
        invoice::record_payment(c, pay);
    }
    c.exec_batch("PRAGMA synchronous = " + std::to_string(sync));
}

}  // namespace tovrin::bench
