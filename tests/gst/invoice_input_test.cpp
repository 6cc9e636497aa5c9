// The invoice input records (strict reading) and the unit rules.
#include <gtest/gtest.h>

#include "gst/invoice_input.hpp"
#include "gst/units.hpp"

namespace tovrin::gst {
namespace {

// Takes both steps of real input, strict parsing and then the record reader; either one can throw
// JsonReadError.
InvoiceInput read(std::string_view text) { return read_invoice_input(parse_json_strict(text)); }

// Turns a refusal into its text for comparison. A record accepted by mistake gives "no error",
// which shows up as a mismatch, while an exception of another type escapes and fails the test.
std::string read_error(std::string_view text) {
    try {
        read(text);
    } catch (const JsonReadError& e) {
        return e.what();
    }
    return "no error";
}

// The date is the one required key. A missing id stays an empty optional, distinct from 0, while
// missing texts and numbers take plain defaults.
TEST(InvoiceInputRecord, MinimalRecordTakesDefaults) {
    InvoiceInput in = read(R"({"invoiceDate":"2026-04-01","placeOfSupply":"29"})");
    EXPECT_EQ(in.invoice_date, "2026-04-01");
    EXPECT_FALSE(in.client_id.has_value());
    EXPECT_EQ(in.place_of_supply_state_code, "");  // the draft's key name is ignored
    EXPECT_EQ(in.tax_type, "none");
    EXPECT_EQ(in.discount, 0);
    EXPECT_EQ(in.tax_rate, 0);
    EXPECT_FALSE(in.reverse_charge);
    EXPECT_FALSE(in.signature_path.has_value());
    EXPECT_TRUE(in.items.empty());
}

TEST(InvoiceInputRecord, FullRecord) {
    InvoiceInput in = read(R"({"invoiceDate":"2026-04-01","dueDate":"2026-05-01","clientId":7,"clientName":"A",
        "clientAddress":"x\ny","clientGstin":"na","poNumber":"PO1","placeOfSupplyStateCode":"27","discount":12,
        "taxType":"igst","taxRate":18,"reverseCharge":true,"bankAccountId":null,"signaturePath":"assets/s.png",
        "notes":"n","saveClient":true,"draftId":3,
        "items":[{"description":"Work","amount":1500},{"mode":"rate","rate":500,"unit":"Hour","hsnSac":"9983"}]})");
    EXPECT_EQ(in.client_id, 7);
    // The JSON has the integer 12, which is accepted for a decimal field; the reverse, 12.0 for an
    // integer id, is refused.
    EXPECT_DOUBLE_EQ(in.discount, 12.0);
    EXPECT_EQ(in.tax_type, "igst");
    EXPECT_TRUE(in.reverse_charge);
    // A null id reads the same as a missing one, whereas null for a plain text field such as
    // clientName is refused.
    EXPECT_FALSE(in.bank_account_id.has_value());
    EXPECT_EQ(in.signature_path, "assets/s.png");
    EXPECT_EQ(in.draft_id, 3);
    ASSERT_EQ(in.items.size(), 2u);
    // The first item gives neither mode nor unit, so both defaults show here.
    EXPECT_EQ(in.items[0].mode, "fixed");
    EXPECT_EQ(in.items[0].unit, "unit");
    EXPECT_DOUBLE_EQ(in.items[0].amount, 1500);
    EXPECT_EQ(in.items[1].mode, "rate");
    EXPECT_EQ(in.items[1].quantity, 0);  // a missing quantity is 0, not 1
    EXPECT_EQ(in.items[1].hsn_sac, "9983");
}

TEST(InvoiceInputRecord, RefusalsNameTheKey) {
    struct Case {
        const char* json;
        const char* error;
    };
    // Nothing is coerced: 12.0 is no id although it is whole, and 1 is no boolean. The message
    // shows the parsed value, not the source text, so 1e3 appears as 1000.0. An element of a list
    // and the outermost value have no key, so their messages name only the type.
    const Case cases[] = {
        {R"({"dueDate":""})", "missing field `invoiceDate`"},
        {R"({"invoiceDate":"2026-04-01","clientId":12.0})", "invalid type for `clientId`: floating point `12.0`, expected i64"},
        {R"({"invoiceDate":"2026-04-01","clientId":"12"})", "invalid type for `clientId`: string \"12\", expected i64"},
        {R"({"invoiceDate":"2026-04-01","draftId":1e3})", "invalid type for `draftId`: floating point `1000.0`, expected i64"},
        {R"({"invoiceDate":"2026-04-01","clientName":null})", "invalid type for `clientName`: null, expected a string"},
        {R"({"invoiceDate":"2026-04-01","items":{}})", "invalid type for `items`: map, expected a sequence"},
        {R"({"invoiceDate":"2026-04-01","items":[{"sortOrder":1.5}]})", "invalid type for `sortOrder`: floating point `1.5`, expected i64"},
        {R"({"invoiceDate":"2026-04-01","items":[5]})", "invalid type: integer `5`, expected struct InvoiceItem"},
        {R"([1])", "invalid type: sequence, expected struct InvoiceInput"},
        {R"({"invoiceDate":"2026-04-01","reverseCharge":1})", "invalid type for `reverseCharge`: integer `1`, expected a boolean"},
    };
    for (const auto& c : cases) EXPECT_EQ(read_error(c.json), c.error) << c.json;
    // A repeated key is already refused by the parser, before any record is read.
    EXPECT_THROW(parse_json_strict(R"({"invoiceDate":"a","invoiceDate":"b"})"), JsonReadError);
}

TEST(InvoiceInputRecord, ItemJsonKeyOrder) {
    InvoiceItem i;
    i.id = 4;
    i.description = "d";
    // The comparison is on text, so it fixes the key order and the number forms as well: decimals
    // are written as 0.0, sortOrder as 0. Fields at their default are written out, not skipped.
    EXPECT_EQ(to_json_text(invoice_item_to_json(i)),
              R"({"id":4,"description":"d","mode":"fixed","rate":0.0,"unit":"unit","quantity":0.0,"amount":0.0,"sortOrder":0,"hsnSac":""})");
}

TEST(Units, Normalisation) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Spaces around the unit are dropped, and a known unit is found whatever its case and returned
    // in its listed spelling. Other units keep their case, as "Bundle" does, and a blank becomes
    // "unit".
    const Case cases[] = {{"HOUR", "hour"}, {" KG ", "kg"}, {"", "unit"}, {"   ", "unit"},
                          {"Bundle", "Bundle"}, {" Sq.ft ", "Sq.ft"}, {"Litre", "litre"}, {"m", "m"}};
    for (const auto& c : cases) EXPECT_EQ(normalize_unit(c.in), c.out) << c.in;
    // Adding or removing a known unit means changing this count too.
    EXPECT_EQ(known_units().size(), 16u);
    EXPECT_TRUE(is_known_unit("sqm"));
    // The lookup is exact, so text as typed has to go through normalize_unit first.
    EXPECT_FALSE(is_known_unit("Hour"));
    EXPECT_EQ(default_erpnext_uom("km"), "Kilometer");
}

TEST(Units, Validation) {
    struct Case {
        const char* in;
        std::optional<std::string> error;
    };
    // A blank unit is an error here, although normalize_unit would turn it into "unit";
    // normalising first would hide the missing entry. A hyphen is fine inside a unit but not at
    // its start. "bundle of 10" has exactly 12 characters and passes, "thirteen-char" has 13.
    // Seven é take 14 bytes, yet the message is about the characters, not the length.
    const Case cases[] = {
        {"hour", std::nullopt},
        {" HOUR ", std::nullopt},
        {"bundle of 10", std::nullopt},
        {"per-visit 2h", std::nullopt},  // 12 characters
        {"a.b/c-d", std::nullopt},
        {"", "A unit is required"},
        {" \t", "A unit is required"},
        {"-box", "Unit \"-box\": a unit may use letters, digits, spaces, . / and - only"},
        {"thirteen-char", "Unit \"thirteen-char\": a custom unit has at most 12 characters"},
        {"kg\xC2\xB2", "Unit \"kg\xC2\xB2\": a unit may use letters, digits, spaces, . / and - only"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "Unit \"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\": a unit may use letters, digits, spaces, . / and - only"},
    };
    for (const auto& c : cases) EXPECT_EQ(validate_unit(c.in), c.error) << c.in;
}

TEST(Units, StorageForm) {
    // Only the exact mode "rate" keeps its unit, in normalised form. Any other mode tried here,
    // "Rate" included, is stored with "unit", whatever was typed.
    EXPECT_EQ(item_unit_for_storage("rate", " KG "), "kg");
    EXPECT_EQ(item_unit_for_storage("rate", ""), "unit");
    EXPECT_EQ(item_unit_for_storage("fixed", "hours"), "unit");
    EXPECT_EQ(item_unit_for_storage("Rate", "kg"), "unit");
}

}  // namespace
}  // namespace tovrin::gst
