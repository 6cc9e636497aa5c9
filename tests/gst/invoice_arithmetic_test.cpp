// Invoice arithmetic: the shared fixture (also run by the front end's mirror), the rounding and
// saturation rules, the overflow refusal and the line checks.
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include <gtest/gtest.h>

#include "gst/amount_in_words.hpp"
#include "gst/invoice_arithmetic.hpp"
#include "util/strict_json.hpp"

namespace tovrin::gst {
namespace {

// The path starts at TOVRIN_SOURCE_DIR, so the test finds the fixture from whatever directory it
// is run in. A file that can't be opened gives an empty text here rather than an error, and that
// text goes on to the strict parser.
Json load_fixture() {
    std::ifstream in(std::string(TOVRIN_SOURCE_DIR) + "/tests/fixtures/invoice_arithmetic.json");
    std::stringstream ss;
    ss << in.rdbuf();
    return parse_json_strict(ss.str());
}

TEST(InvoiceArithmeticFixture, EveryCaseMatchesToThePaisa) {
    Json fx = load_fixture();
    ASSERT_TRUE(fx.contains("description"));
    // An empty case list would let the loop below pass without checking anything.
    ASSERT_FALSE(fx["cases"].empty());
    for (const Json& c : fx["cases"]) {
        SCOPED_TRACE(c["name"].get<std::string>());
        std::vector<InvoiceItem> lines;
        for (const Json& l : c["lines"]) lines.push_back(read_invoice_item(l));
        const Json& e = c["expect"];
        // The sizes must agree before both lists are indexed together. A failed ASSERT leaves the
        // whole test, so the cases after this one are not run either.
        ASSERT_EQ(lines.size(), e["linePaise"].size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(line_amount_paise(lines[i]), e["linePaise"][i].get<std::int64_t>()) << "line " << i + 1;
        }
        auto type = parse_tax_type(c["taxType"].get<std::string>());
        ASSERT_TRUE(type.has_value());
        // Discount and rate are turned into whole paise and basis points first, so a rate of 18
        // goes in as 1800 and the totals are compared as exact integers.
        InvoiceTotals t = invoice_totals(lines, rupees_to_paise(c["discount"].get<double>()), *type,
                                         percent_to_basis_points(c["taxRate"].get<double>()));
        EXPECT_EQ(t.subtotal, e["subtotal"].get<std::int64_t>());
        EXPECT_EQ(t.discount, e["discount"].get<std::int64_t>());
        EXPECT_EQ(t.taxable, e["taxable"].get<std::int64_t>());
        EXPECT_EQ(t.cgst, e["cgst"].get<std::int64_t>());
        EXPECT_EQ(t.sgst, e["sgst"].get<std::int64_t>());
        EXPECT_EQ(t.igst, e["igst"].get<std::int64_t>());
        EXPECT_EQ(t.total, e["total"].get<std::int64_t>());
        // The words are built from the computed total, not the expected one, so a wrong total
        // usually shows up here as well.
        EXPECT_EQ(amount_in_words(t.total), e["words"].get<std::string>());
    }
}

TEST(InvoiceArithmeticFixture, WordsMatch) {
    Json fx = load_fixture();
    ASSERT_FALSE(fx["words"].empty());
    for (const Json& w : fx["words"]) {
        // The fixture holds the paise as text, which can carry the full 64-bit range; a JSON
        // number read as a double loses exactness beyond 2^53.
        std::int64_t paise = std::stoll(w["paise"].get<std::string>());
        EXPECT_EQ(amount_in_words(paise), w["words"].get<std::string>()) << paise;
    }
}

TEST(Money, RupeesToPaiseRoundsHalfAwayAndSaturates) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double rupees;
        std::int64_t paise;
    };
    // Ties move away from zero: 0.005 rupees is 0.5 paise and becomes 1, -0.005 becomes -1. 1e17
    // rupees would be 10^19 paise, past the limit of about 9.22 × 10^18, so it is clamped.
    // 92233720368547758.07 has no exact double; the nearest is 92233720368547760, whose paise also
    // land on the limit.
    const Case cases[] = {
        {12.345, 1235},   {-12.345, -1235}, {0.005, 1},          {-0.005, -1},
        {0.004, 0},       {-0.0, 0},        {1.005, 100} /* 1.005 is 1.00499999... in binary */,        {nan, 0},
        {inf, INT64_MAX}, {-inf, INT64_MIN}, {1e17, INT64_MAX},  {-1e17, INT64_MIN},
        {92233720368547758.07, INT64_MAX},  {1e11, 10'000'000'000'000},
    };
    for (const auto& c : cases) EXPECT_EQ(rupees_to_paise(c.rupees), c.paise) << c.rupees;
}

TEST(Money, PercentToBasisPoints) {
    EXPECT_EQ(percent_to_basis_points(18), 1800);
    EXPECT_EQ(percent_to_basis_points(2.5), 250);
    // 0.125 % is 12.5 basis points, and the half rounds up to 13.
    EXPECT_EQ(percent_to_basis_points(0.125), 13);
    EXPECT_EQ(percent_to_basis_points(100), 10000);
}

TEST(Money, SaturatingConversionAtTheEdges) {
    // 2^63 is one more than INT64_MAX, and INT64_MAX itself has no exact double. A range check
    // that lets 2^63 through would make the cast undefined.
    EXPECT_EQ(saturating_i64(9223372036854775808.0), INT64_MAX);
    EXPECT_EQ(saturating_i64(-9223372036854775808.0), INT64_MIN);
    EXPECT_EQ(saturating_i64(9223372036854774784.0), 9223372036854774784LL);  // largest double below 2^63
}

// Sets only mode and amount, the latter in rupees: fixed(-10) counts as -1000 paise in the totals.
InvoiceItem fixed(double amount) {
    InvoiceItem i;
    i.mode = "fixed";
    i.amount = amount;
    return i;
}
// Leaves amount at its default, so the line's value has to come from rate times quantity. The unit
// is stored as given, without normalising, which lets the line checks below see blank and
// malformed units.
InvoiceItem rate(double r, double q, std::string unit = "hour") {
    InvoiceItem i;
    i.mode = "rate";
    i.rate = r;
    i.quantity = q;
    i.unit = std::move(unit);
    return i;
}

TEST(InvoiceTotals, TaxOnExtremeValuesUses128BitProducts) {
    // taxable near the 64-bit limit × 10000 bp would overflow 64 bits; the result stays exact.
    std::vector<InvoiceItem> lines{fixed(0)};
    InvoiceTotals t = invoice_totals(lines, 0, TaxType::Igst, 1800);
    EXPECT_EQ(t.total, 0);
    EXPECT_EQ(igst_paise(INT64_MAX / 2, 10000), INT64_MAX / 2);  // 100 % of a huge value
    // CGST is half of the rate: 9 % of 10^18 is 9 × 10^16. The product 10^18 × 1800 is 1.8 ×
    // 10^21, far more than 64 bits hold.
    EXPECT_EQ(cgst_half_paise(1'000'000'000'000'000'000, 1800), 90'000'000'000'000'000);
    EXPECT_EQ(igst_paise(INT64_MAX, 20000), INT64_MAX);  // saturates instead of wrapping
}

// A single amount or tax is clamped to the range, but a sum that leaves it throws, so a clamped
// figure can't pass for a real total.
TEST(InvoiceTotals, OverflowingSubtotalIsRefusedNotWrapped) {
    std::vector<InvoiceItem> lines{fixed(1e17), fixed(1e17)};  // each saturates to INT64_MAX
    EXPECT_THROW(invoice_totals(lines, 0, TaxType::None, 0), AppError);
    // 9.2e16 rupees are 9.2 × 10^18 paise and still fit. The 18 % tax adds about 1.66 × 10^18, and
    // only then is the range exceeded, so the total needs its own check besides the subtotal's.
    std::vector<InvoiceItem> one{fixed(9.2e16)};
    EXPECT_THROW(invoice_totals(one, 0, TaxType::Igst, 1800), AppError);  // total beyond range
    std::vector<InvoiceItem> neg{fixed(-1e17), fixed(-1e17)};
    EXPECT_THROW(invoice_totals(neg, 0, TaxType::None, 0), AppError);
}

TEST(InvoiceTotals, NegativeSubtotalTakesNoDiscount) {
    // check_line_items refuses a negative fixed amount, but invoice_totals accepts one, so it must
    // not count on that check having run. The 500 paise asked for are dropped, and taxable stays
    // at -1000 instead of falling to -1500.
    std::vector<InvoiceItem> lines{fixed(-10)};
    InvoiceTotals t = invoice_totals(lines, 500, TaxType::None, 0);
    EXPECT_EQ(t.discount, 0);
    EXPECT_EQ(t.taxable, -1000);
}

TEST(CheckLineItems, FirstFailureInLineOrder) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::vector<InvoiceItem> lines;
        std::optional<std::string> error;
    };
    // Modes are matched by exact case, so "Rate" is unknown rather than a rate line.
    InvoiceItem capital_rate = rate(10, 1);
    capital_rate.mode = "Rate";
    // An empty mode is refused here, although a record that leaves the key out is read as "fixed".
    InvoiceItem empty_mode = fixed(1);
    empty_mode.mode = "";
    const std::vector<Case> cases = {
        {{}, "Add at least one line item"},
        {{fixed(0)}, std::nullopt},
        {{fixed(1e11)}, std::nullopt},
        {{fixed(200'000'000'000)}, "Line 1: amount must be zero or more"},
        {{fixed(-0.01)}, "Line 1: amount must be zero or more"},
        {{fixed(nan)}, "Line 1: amount must be zero or more"},
        {{fixed(100), capital_rate, fixed(-1)}, "Line 2: unknown line type \"Rate\""},
        {{empty_mode}, "Line 1: unknown line type \"\""},
        {{rate(-1, 1)}, "Line 1: rate and quantity must be positive numbers"},
        {{rate(-0.0, 1)}, "Line 1: amount must be greater than zero"},
        {{rate(1.5e11, 1)}, "Line 1: rate and quantity must be positive numbers"},
        {{rate(inf, 1)}, "Line 1: rate and quantity must be positive numbers"},
        {{rate(10, nan)}, "Line 1: rate and quantity must be positive numbers"},
        {{rate(10, -2)}, "Line 1: rate and quantity must be positive numbers"},
        {{rate(0.01, 1.5e11)}, "Line 1: quantity is too large"},
        {{rate(10, 1, "  ")}, "Line 1: A unit is required"},
        {{rate(10, 1, "#box")}, "Line 1: Unit \"#box\": a unit may use letters, digits, spaces, . / and - only"},
        {{rate(10, 0)}, "Line 1: amount must be greater than zero"},
        {{rate(0, 5)}, "Line 1: amount must be greater than zero"},
        {{rate(0.001, 1)}, "Line 1: amount must be greater than zero"},
        {{rate(1e11, 2)}, "Line 1: amount is too large"},
        {{rate(1e11, 1)}, std::nullopt},                   // exactly 10^13 paise
        {{rate(50'000'000'000.01, 2)}, "Line 1: amount is too large"},  // 10^13 + 2 paise
        {{fixed(5), rate(1500, 2.5, "Bundle of 10")}, std::nullopt},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The case number counts the rows of the table from 0.
        EXPECT_EQ(check_line_items(cases[i].lines), cases[i].error) << "case " << i;
    }
}

TEST(TaxType, NamesRoundTripExactly) {
    // The list is written out by hand, so a new tax type has to be added here to be covered.
    for (auto t : {TaxType::None, TaxType::CgstSgst, TaxType::Igst}) {
        EXPECT_EQ(parse_tax_type(tax_type_name(t)), t);
    }
    // Names are neither trimmed nor case-folded, unlike units.
    EXPECT_FALSE(parse_tax_type("IGST").has_value());
    EXPECT_FALSE(parse_tax_type(" igst").has_value());
}

TEST(AmountInWords, Pieces) {
    // Zero gives no words, so a larger number can leave out an empty part; only rupees_in_words
    // spells a plain zero.
    EXPECT_EQ(two_digit_words(0), "");
    EXPECT_EQ(two_digit_words(19), "Nineteen");
    EXPECT_EQ(two_digit_words(20), "Twenty");
    EXPECT_EQ(two_digit_words(99), "Ninety Nine");
    EXPECT_EQ(rupees_in_words(0), "Zero");
    EXPECT_EQ(rupees_in_words(100'000), "One Lakh");
    EXPECT_EQ(rupees_in_words(10'000'000), "One Crore");
    // 10^14 is 10^7 × 10^7, so the number of crores is itself spelled in crores.
    EXPECT_EQ(rupees_in_words(100'000'000'000'000ULL), "One Crore Crore");
    EXPECT_EQ(rupees_in_words(1'001), "One Thousand One");
}

}  // namespace
}  // namespace tovrin::gst
