/*
 * Turns a stored issued invoice into the JSON body and route that create a Sales Invoice, and
 * compares a document already on the site with the local invoice. The mapping reads the stored
 * JSON through small lenient readers, recomputes the totals and each line in whole paise, and
 * throws at the first figure or setting that does not fit, so a document that is returned has
 * passed those checks. The comparison with a remote document reports a mismatch as an error value
 * instead of throwing. Nothing here sends a request or touches the database, and no state is kept
 * between calls.
 */
#include "erpnext/mapping/sales_invoice_document.hpp"

#include <cmath>
#include <cstdlib>
#include <set>

#include <fmt/format.h>

#include "gst/gst_rules.hpp"
#include "gst/invoice_arithmetic.hpp"
#include "erpnext/mapping/amount_text.hpp"
#include "util/text.hpp"
#include "util/utf8_codec.hpp"

namespace tovrin::erpnext {

namespace {

// A missing key and a value of another type both read as empty text, so callers have one case to
// test.
std::string text_of(const Json& obj, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

// NaN stands for a missing or non-numeric value, which keeps it apart from a stored 0. It compares
// unequal to everything, itself included, so callers must test it with isnan.
double number_of(const Json& obj, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_number()) return std::nan("");
    return it->get<double>();
}

// A decimal text as a JSON number (the text itself when it does not read as a finite number).
SortedJson json_number(const std::string& text) {
    // The whole text must be consumed: "12abc" leaves end at "a" and is passed on as text instead
    // of being cut to 12.
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (end == nullptr || *end != '\0' || !std::isfinite(v)) return SortedJson(text);
    return SortedJson(v);
}

// Carries the value from one JSON type to the other. paise_json_number may answer with a string,
// and that form is kept, not forced into a double.
SortedJson paise_number(std::int64_t paise) {
    Json v = paise_json_number(paise);
    return v.is_string() ? SortedJson(v.get<std::string>()) : SortedJson(v.get<double>());
}

// The plain decimal form of a stored number (1180, 1180.05, 1.0005).
std::string plain_number(double v) { return fmt::format("{}", v); }

// Counts code points, not bytes, so a cut never splits a multi-byte character. A byte that does
// not decode advances by one and counts as one character, which also guarantees that the loop
// ends.
std::string first_chars(std::string_view s, std::size_t n) {
    std::size_t count = 0, i = 0;
    while (i < s.size() && count < n) {
        char32_t cp;
        std::size_t len = utf8_decode_at(s, i, cp);
        i += len == 0 ? 1 : len;
        ++count;
    }
    return std::string(s.substr(0, i));
}

// The user's own mapping wins, then the built-in one, then "Nos". A mapping saved as blank counts
// as not set and falls through to the built-in one.
std::string line_uom(const StoredErpnextConfig& settings, const std::string& unit) {
    if (auto it = settings.uom_map.find(unit); it != settings.uom_map.end() && !is_blank(it->second)) {
        return trim(it->second);
    }
    UomMap defaults = default_uom_map();
    if (auto it = defaults.find(unit); it != defaults.end()) return it->second;
    return "Nos";
}

// Missing numbers arrive as NaN. For the quantity that is caught later by the finite test in
// map_sales_invoice, which refuses the line.
gst::InvoiceItem item_of(const Json& line) {
    gst::InvoiceItem it;
    it.description = text_of(line, "description");
    it.mode = text_of(line, "mode");
    it.rate = number_of(line, "rate");
    it.unit = text_of(line, "unit");
    it.quantity = number_of(line, "quantity");
    it.amount = number_of(line, "amount");
    it.hsn_sac = text_of(line, "hsnSac");
    return it;
}

// Supplier state codes whose second half-tax row is labelled UTGST instead of SGST. The codes are
// compared as two-character text, so "4" does not match "04".
bool union_territory(const std::string& code) {
    return code == "04" || code == "26" || code == "31" || code == "35" || code == "38";
}

}  // namespace

// Splits at the first newline only and drops it: "A\nB\nC" gives "A" and "B\nC". Without a newline
// the second part is empty.
std::pair<std::string, std::string> split_first_line(std::string_view text) {
    std::size_t nl = text.find('\n');
    if (nl == std::string_view::npos) return {std::string(text), std::string()};
    return {std::string(text.substr(0, nl)), std::string(text.substr(nl + 1))};
}

// A blank text leaves the key out of the object altogether, so ERPNext sees no value instead of an
// empty one. A key that is already present keeps its value.
void json_insert_nonblank(SortedJson& object, const char* key, std::string_view text) {
    std::string t = trim(text);
    if (!t.empty()) object[key] = t;
}

// The same rate text feeds the numeric rate and the description, so the two cannot disagree. A
// blank account is refused here, which means an account is required only when the invoice's tax
// type really uses it.
SortedJson tax_row(const std::string& account, const std::string& label, const std::string& rate_text) {
    std::string head = trim(account);
    if (head.empty()) fail("The {} account is not set in the ERPNext settings.", label);
    SortedJson row = SortedJson::object();
    row["charge_type"] = "On Net Total";
    row["account_head"] = head;
    row["rate"] = json_number(rate_text);
    row["description"] = fmt::format("{} @ {}%", label, rate_text);
    return row;
}

// Returns one name for each line in the same order, so names[i] belongs to items[i]. Names that
// differ only in case count as equal: "Design", "design", "Design" become "Design", "design (2)",
// "Design (3)". A blank third line becomes "Item 3".
std::vector<std::string> unique_item_names(const Json& lines) {
    std::vector<std::string> out;
    std::set<std::string> taken;
    std::size_t n = 0;
    for (const auto& line : lines) {
        ++n;
        std::string base = trim(text_of(line, "description"));
        if (base.empty()) base = fmt::format("Item {}", n);
        std::string name = base;
        if (taken.count(lower_unicode(name)) != 0) {
            auto [first, rest] = split_first_line(base);
            bool multi = base.find('\n') != std::string::npos;
            // The counter goes on the first line, so "Design\nPhase 1" repeated becomes "Design
            // (2)\nPhase 1". It restarts at 2 for each clash and climbs past names already taken,
            // including ones a user typed with such a suffix.
            for (std::size_t counter = 2;; ++counter) {
                name = fmt::format("{} ({})", first, counter);
                if (multi) name += "\n" + rest;
                if (taken.count(lower_unicode(name)) == 0) break;
            }
        }
        taken.insert(lower_unicode(name));
        out.push_back(name);
    }
    return out;
}

SalesInvoiceDocument map_sales_invoice(const SalesInvoiceInput& in) {
    const Json& inv = *in.invoice;
    const StoredErpnextConfig& s = *in.settings;
    const std::string number = text_of(inv, "number");
    const std::string status = text_of(inv, "status");
    if (status != "issued") fail("Invoice {} is {}; only issued invoices are sent to ERPNext.", number, status);
    const std::string customer = trim(in.customer);
    if (customer.empty()) throw AppError("The ERPNext customer is not resolved.");
    const std::string company = trim(s.company);
    if (company.empty()) throw AppError("No ERPNext company is selected in the settings.");
    const std::string tax_type_text = text_of(inv, "taxType");
    auto tax_type = gst::parse_tax_type(tax_type_text);
    if (!tax_type) fail("Unknown tax type \"{}\"", tax_type_text);

    // The figures ERPNext would compute must be the ones the PDF shows.
    const Json empty_lines = Json::array();
    // Both branches are const Json lvalues, so the reference binds without copying the items. That
    // is why the empty array is a named local: it has to outlive the reference.
    const Json& lines = inv.contains("items") && inv["items"].is_array() ? inv["items"] : empty_lines;
    std::vector<gst::InvoiceItem> items;
    for (const auto& l : lines) items.push_back(item_of(l));
    double discount_rupees = number_of(inv, "discount");
    gst::Paise discount = std::isnan(discount_rupees) ? 0 : gst::rupees_to_paise(discount_rupees);
    // Basis points keep the rate an integer: 18% is 1800. A missing rate counts as 0%.
    const std::int64_t rate_bp = gst::percent_to_basis_points(
        std::isnan(number_of(inv, "taxRate")) ? 0.0 : number_of(inv, "taxRate"));
    gst::InvoiceTotals totals = gst::invoice_totals(items, discount, *tax_type, rate_bp);
    // Each figure is compared as whole paise, not as a double, so 1180.05 is matched as 118005. A
    // figure missing from the stored invoice counts as 0 and passes only if the recomputed one is
    // 0 too.
    const std::pair<const char*, std::pair<gst::Paise, const char*>> checks[] = {
        {"CGST", {totals.cgst, "cgstAmount"}},
        {"SGST", {totals.sgst, "sgstAmount"}},
        {"IGST", {totals.igst, "igstAmount"}},
        {"total", {totals.total, "total"}},
    };
    for (const auto& [label, pair] : checks) {
        double stored = number_of(inv, pair.second);
        gst::Paise stored_paise = gst::rupees_to_paise(std::isnan(stored) ? 0.0 : stored);
        if (stored_paise != pair.first) {
            fail("Invoice {}: the recomputed {} ({}) differs from the stored value ({}); it was not sent to ERPNext.",
                 number, label, format_paise(pair.first), plain_number(stored));
        }
    }

    SortedJson doc = SortedJson::object();
    SalesInvoiceDocument out;
    // In series mode ERPNext picks the document name; otherwise the invoice number is the name, so
    // a second create of the same invoice collides on the site. Each mode has its own API route,
    // and the submit call in the push follows the same split.
    if (s.naming_mode == NamingMode::series) {
        if (is_blank(s.naming_series)) throw AppError("ERPNext series naming is selected but no naming series is set.");
        doc["naming_series"] = trim(s.naming_series);
        out.route = {"api", "resource", "Sales Invoice"};
    } else {
        doc["name"] = number;
        out.route = {"api", "v2", "document", "Sales Invoice"};
        out.newer_api = true;
    }
    doc["company"] = company;
    doc["customer"] = customer;
    const std::string invoice_date = text_of(inv, "invoiceDate");
    doc["posting_date"] = invoice_date;
    // Without this flag ERPNext replaces the posting date with the current date.
    doc["set_posting_time"] = 1;
    const std::string due = text_of(inv, "dueDate");
    // The dates are compared as text, which follows calendar order for year-month-day values. A
    // due date before the invoice date is left out, because ERPNext refuses one that precedes the
    // posting date.
    if (!is_blank(due) && !(due < invoice_date)) doc["due_date"] = due;
    json_insert_nonblank(doc, "po_no", text_of(inv, "poNumber"));
    json_insert_nonblank(doc, "selling_price_list", s.selling_price_list);
    // These two flags keep ERPNext from changing the rates through pricing rules and from rounding
    // the total to a whole unit.
    doc["ignore_pricing_rule"] = 1;
    doc["disable_rounded_total"] = 1;
    const std::string notes = trim(text_of(inv, "notes"));
    // In series mode the remark is the only place that carries the Tovrin number, and a later push
    // finds the document by it. The text must match remark_key, with the number followed by the
    // end or a newline.
    if (s.naming_mode == NamingMode::series) {
        doc["remarks"] = notes.empty() ? fmt::format("Tovrin invoice {}", number)
                                       : fmt::format("Tovrin invoice {}\n{}", number, notes);
    } else if (!notes.empty()) {
        doc["remarks"] = notes;
    }
    json_insert_nonblank(doc, "company_address", s.company_address);
    if (in.customer_address) json_insert_nonblank(doc, "customer_address", *in.customer_address);

    // These fields go out only if the site has India Compliance and the supplier is registered;
    // the line's HSN code below depends on the same flag.
    const bool gst_fields = in.india_compliance && in.supplier_registered;
    if (gst_fields) {
        std::string pos = trim(text_of(inv, "placeOfSupplyStateCode"));
        // An invoice without a place of supply is treated as supplied in the supplier's own state.
        // The code must be known, because the field is sent as code and state name joined by a
        // hyphen.
        if (pos.empty()) pos = in.supplier_state_code;
        auto name = gst::find_state_name(pos);
        if (!name) fail("\"{}\" is not a GST state code", pos);
        doc["place_of_supply"] = fmt::format("{}-{}", pos, *name);
        doc["is_reverse_charge"] = 0;
    }
    if (totals.discount > 0) {
        doc["apply_discount_on"] = "Net Total";
        doc["discount_amount"] = paise_number(totals.discount);
    }

    if (items.empty()) fail("Invoice {} has no lines.", number);
    std::vector<std::string> names = unique_item_names(lines);
    SortedJson rows = SortedJson::array();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::size_t n = i + 1;
        const gst::InvoiceItem& item = items[i];
        // The quantity must be a whole number of thousandths. 1.0005 gives 1000.5, which is 0.5
        // away from 1001 and is refused, while the tiny error of a binary fraction such as 2.675
        // stays within the tolerance. NaN, infinite and negative quantities are refused as well.
        double q1000 = item.quantity * 1000.0;
        double rounded = std::round(q1000);
        if (!std::isfinite(q1000) || rounded < 0 || std::fabs(q1000 - rounded) > 0.000001) {
            fail("Line {}: quantity {} has more than 3 decimals, which ERPNext would round", n, plain_number(item.quantity));
        }
        const std::int64_t qty_thousandths = gst::round_half_away_saturating(q1000);
        const gst::Paise amount = gst::line_amount_paise(item);
        const bool rate_line = item.mode == "rate";
        // A line that is not priced by rate is sent as quantity 1 at its full amount, so ERPNext
        // has nothing to multiply.
        const gst::Paise rate_paise = rate_line ? gst::rupees_to_paise(item.rate) : amount;
        const std::int64_t qty = rate_line ? qty_thousandths : 1000;
        // Repeats ERPNext's multiplication with halves rounded up: 99.99 x 1.5 is 9999 * 1500 +
        // 500 = 14999000, and dividing by 1000 gives 14999 paise, or 149.99. The 128-bit type
        // keeps the product from overflowing.
        const gst::Int128 erp = (static_cast<gst::Int128>(rate_paise) * qty + 500) / 1000;
        if (erp != static_cast<gst::Int128>(amount)) {
            fail("Line {}: ERPNext would compute {} but Tovrin printed {}", n,
                 format_paise(static_cast<std::int64_t>(erp)), format_paise(amount));
        }
        // The line's own code comes first, then the default one. The list of codes may be shorter
        // than the lines, hence the size test. With neither code the row is sent by name, and then
        // an income account is required.
        std::string code = in.item_codes.size() > i && in.item_codes[i] ? trim(*in.item_codes[i]) : std::string();
        if (code.empty()) code = trim(s.default_item_code);
        if (code.empty() && is_blank(s.income_account)) {
            fail("Line {} has no ERPNext item code, so an income account is required in the ERPNext settings.", n);
        }
        SortedJson row = SortedJson::object();
        const std::string uom = line_uom(s, item.unit);
        if (!code.empty()) {
            row["item_code"] = code;
        } else {
            // Only the name is cut to the first line and 140 characters; the description below
            // keeps the full text.
            row["item_name"] = first_chars(split_first_line(names[i]).first, 140);
            row["stock_uom"] = uom;
        }
        row["description"] = names[i];
        row["qty"] = rate_line ? json_number(decimal_text(qty_thousandths, 3)) : SortedJson(1);
        row["rate"] = paise_number(rate_paise);
        row["uom"] = uom;
        row["conversion_factor"] = 1;
        json_insert_nonblank(row, "income_account", s.income_account);
        json_insert_nonblank(row, "cost_center", s.cost_center);
        if (gst_fields) json_insert_nonblank(row, "gst_hsn_code", item.hsn_sac);
        rows.push_back(std::move(row));
    }
    doc["items"] = std::move(rows);

    SortedJson taxes = SortedJson::array();
    if (*tax_type == gst::TaxType::CgstSgst) {
        // Half of the rate in thousandths of a percent: basis points * 10 / 2 is * 5. 18% gives
        // 9000, or 9%, and 0.25% gives 125, or 0.125%, which is why three decimals are needed.
        std::string half = decimal_text(rate_bp * 5, 3);
        taxes.push_back(tax_row(s.cgst_account, "CGST", half));
        if (union_territory(in.supplier_state_code)) {
            // With no UTGST account set, the SGST account takes the amount, but the row keeps the
            // UTGST label.
            taxes.push_back(tax_row(is_blank(s.utgst_account) ? s.sgst_account : s.utgst_account, "UTGST", half));
        } else {
            taxes.push_back(tax_row(s.sgst_account, "SGST", half));
        }
    } else if (*tax_type == gst::TaxType::Igst) {
        taxes.push_back(tax_row(s.igst_account, "IGST", decimal_text(rate_bp, 2)));
    }
    doc["taxes"] = std::move(taxes);
    out.document = std::move(doc);
    return out;
}

// Anything unreadable counts as 0, the draft status, so callers that need to know whether the
// document exists must check that separately.
std::int64_t remote_docstatus_of(const Json& document) {
    if (!document.is_object()) return 0;
    auto it = document.find("docstatus");
    if (it == document.end() || !it->is_number_integer()) return 0;
    return it->get<std::int64_t>();
}

// An unreadable total gives nullopt, not 0, so that it cannot pass as equal to a zero invoice.
// Text must be a plain number in full: "1,180.00" stops at the comma and is rejected.
std::optional<std::int64_t> remote_grand_total_paise(const Json& document) {
    if (!document.is_object()) return std::nullopt;
    auto it = document.find("grand_total");
    if (it == document.end()) return std::nullopt;
    double v;
    if (it->is_number()) {
        v = it->get<double>();
    } else if (it->is_string()) {
        std::string t = trim(it->get<std::string>());
        if (t.empty()) return std::nullopt;
        char* end = nullptr;
        v = std::strtod(t.c_str(), &end);
        if (end == nullptr || *end != '\0' || !std::isfinite(v)) return std::nullopt;
    } else {
        return std::nullopt;
    }
    return gst::rupees_to_paise(v);
}

ErpError total_conflict_error(const std::string& remote_name, const std::string& number, std::int64_t remote_paise,
                              std::int64_t local_paise) {
    // A gap of 5 paise or less either way adds the hint about the rounding method; a larger one is
    // reported without it. The subtraction is done in 128 bits so that extreme totals cannot
    // overflow.
    const gst::Int128 diff = static_cast<gst::Int128>(remote_paise) - local_paise;
    const bool rounding = diff > -6 && diff < 6;
    return erp_error_new(
        ErpErrorKind::conflict,
        fmt::format("ERPNext has {} for invoice {}, but its total is {} and Tovrin's is {}. Tovrin does not overwrite "
                    "it and does not submit it: fix or delete the ERPNext document, then push again.{}",
                    remote_name, number, format_paise(remote_paise), format_paise(local_paise),
                    rounding ? " The usual cause is ERPNext's rounding of half-paise amounts: set System Settings > "
                               "Rounding Method to \"Commercial Rounding\" in ERPNext."
                             : ""));
}

// The cancelled state is tested first, since a cancelled document must not be reused even when its
// total agrees. An unreadable total is a conflict too, not a match. Only equal paise give a match,
// and it carries the remote status for the submit decision.
std::variant<ExistingInvoiceMatch, ErpError> check_existing_invoice(const std::string& remote_name, const Json& remote,
                                                                    const Json& invoice) {
    const std::string number = text_of(invoice, "number");
    const std::int64_t docstatus = remote_docstatus_of(remote);
    if (docstatus == 2) {
        return erp_error_new(ErpErrorKind::conflict,
                             fmt::format("ERPNext already has {} for invoice {}, but it was cancelled there. Resolve it "
                                         "in ERPNext first.",
                                         remote_name, number));
    }
    auto remote_total = remote_grand_total_paise(remote);
    if (!remote_total) {
        return erp_error_new(ErpErrorKind::conflict,
                             fmt::format("ERPNext already has {} for invoice {}, but its total could not be read to "
                                         "compare.",
                                         remote_name, number));
    }
    double total = number_of(invoice, "total");
    const std::int64_t local = gst::rupees_to_paise(std::isnan(total) ? 0.0 : total);
    if (*remote_total != local) return total_conflict_error(remote_name, number, *remote_total, local);
    return ExistingInvoiceMatch{remote_name, docstatus, local};
}

}  // namespace tovrin::erpnext
