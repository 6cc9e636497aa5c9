/*
 * Pins down how integer amounts and scaled quantities become text and JSON numbers, and which
 * invoice numbers pass the GST rule. Each case calls a function directly and shares no state.
 */
#include <gtest/gtest.h>

#include <limits>

#include "erpnext/mapping/amount_text.hpp"

using namespace tovrin::erpnext;

TEST(AmountText, FormatsPaiseAsRupees) {
    EXPECT_EQ(format_paise(150), "1.50");
    EXPECT_EQ(format_paise(5), "0.05");
    EXPECT_EQ(format_paise(-150), "-1.50");
    EXPECT_EQ(format_paise(0), "0.00");
    EXPECT_EQ(format_paise(1), "0.01");
    EXPECT_EQ(format_paise(100), "1.00");
    EXPECT_EQ(format_paise(-5), "-0.05");
    // The smallest 64-bit value has no positive counterpart, so formatting must not simply negate
    // it.
    EXPECT_EQ(format_paise(std::numeric_limits<std::int64_t>::min()), "-92233720368547758.08");
}

// The numbers are JSON floating-point values: 500 paise gives 5.0, neither 5 nor 5.00.
TEST(AmountText, PaiseAsJsonNumbersKeepOneDecimalZero) {
    EXPECT_EQ(paise_json_number(500).dump(), "5.0");
    EXPECT_EQ(paise_json_number(150).dump(), "1.5");
    EXPECT_EQ(paise_json_number(105).dump(), "1.05");
    EXPECT_EQ(paise_json_number(1200).dump(), "12.0");
    EXPECT_EQ(paise_json_number(-5).dump(), "-0.05");
}

// The second argument is the count of decimal places: 2500 with 3 places is 2.5, and trailing
// zeros are dropped.
TEST(AmountText, DecimalTextsAreShort) {
    EXPECT_EQ(decimal_text(9000, 3), "9");
    EXPECT_EQ(decimal_text(2500, 3), "2.5");
    EXPECT_EQ(decimal_text(1250, 2), "12.5");
    EXPECT_EQ(decimal_text(125, 3), "0.125");
    EXPECT_EQ(decimal_text(0, 4), "0");
    EXPECT_EQ(decimal_text(-1500, 3), "-1.5");
    EXPECT_EQ(decimal_text(7, 0), "7");
}

TEST(AmountText, GstInvoiceNumberRule) {
    EXPECT_TRUE(is_gst_invoice_number("INV/2024-25/0001"));  // 16 characters
    EXPECT_FALSE(is_gst_invoice_number("INV/2024-25/00012"));
    EXPECT_TRUE(is_gst_invoice_number("7"));
    EXPECT_FALSE(is_gst_invoice_number(""));
    EXPECT_FALSE(is_gst_invoice_number("INV 1"));
    EXPECT_FALSE(is_gst_invoice_number("INV_1"));
    EXPECT_FALSE(is_gst_invoice_number("/INV1"));
    EXPECT_FALSE(is_gst_invoice_number("-INV1"));
    EXPECT_TRUE(is_gst_invoice_number("\xE0\xA4\x95-001"));   // Devanagari KA first
    EXPECT_FALSE(is_gst_invoice_number("A\xE0\xA4\x95"));     // non-ASCII after the first
    // The length is counted in characters, not bytes: this is 17 bytes but 16 characters. The
    // literal is split so that the digits do not join the hex escape.
    EXPECT_TRUE(is_gst_invoice_number("\xC3\x89" "123456789012345"));  // 16 scalar values
}
