/*
 * Converts scaled integers to decimal text with integer arithmetic on an unsigned magnitude, so
 * text output involves no rounding; only the JSON number passes through a double. It also checks
 * invoice numbers character by character.
 */
#include "erpnext/mapping/amount_text.hpp"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cwctype>

#include <fmt/format.h>
#include <locale.h>

#include "util/utf8_codec.hpp"

namespace tovrin::erpnext {

namespace {

// Negating the smallest int64 directly would overflow, so one is added before and again after the
// sign change: -5 becomes 4, then 5.
std::uint64_t unsigned_abs(std::int64_t v) {
    return v < 0 ? static_cast<std::uint64_t>(-(v + 1)) + 1 : static_cast<std::uint64_t>(v);
}

// Alphabetic or numeric in the Unicode sense, through the C library's Unicode character classes.
bool is_unicode_alnum(char32_t cp) {
    if (cp < 0x80) return (cp >= '0' && cp <= '9') || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
    // Created once and kept for later calls. If the locale cannot be made, non-ASCII characters
    // count as not alphanumeric.
    static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (utf8 == static_cast<locale_t>(nullptr)) return false;
    return iswalnum_l(static_cast<wint_t>(cp), utf8) != 0;
}

}  // namespace

// The sign is written separately because the rupee part can be zero: -5 paise gives "-0.05".
std::string format_paise(std::int64_t paise) {
    std::uint64_t a = unsigned_abs(paise);
    return fmt::format("{}{}.{:02}", paise < 0 ? "-" : "", a / 100, a % 100);
}

Json paise_json_number(std::int64_t paise) {
    std::string text = format_paise(paise);
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // strtod follows the process locale and stops at the point where a comma is expected; the
    // amount then goes out as text instead of being cut short.
    if (end == nullptr || *end != '\0' || !std::isfinite(v)) return Json(text);
    return Json(v);
}

std::string decimal_text(std::int64_t value, unsigned places) {
    std::uint64_t a = unsigned_abs(value);
    std::uint64_t scale = 1;
    // Stops at 19 because 10^19 is the largest power of ten that fits in 64 unsigned bits.
    for (unsigned i = 0; i < places && i < 19; ++i) scale *= 10;
    std::string out = fmt::format("{}{}", value < 0 ? "-" : "", a / scale);
    std::uint64_t rem = a % scale;
    if (rem != 0) {
        // Padding keeps leading zeros: 1050 with 3 places leaves 50, padded to "050" and trimmed
        // to "05", giving "1.05".
        std::string frac = fmt::format("{:0{}}", rem, places);
        while (!frac.empty() && frac.back() == '0') frac.pop_back();
        out += "." + frac;
    }
    return out;
}

// The first character may be a letter or digit of any script, later ones only ASCII letters,
// digits, "-" and "/". The length limit counts characters, not bytes.
bool is_gst_invoice_number(std::string_view text) {
    if (text.empty()) return false;
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        std::size_t n = utf8_decode_at(text, i, cp);
        if (n == 0) return false;
        if (count == 0) {
            if (!is_unicode_alnum(cp)) return false;
        } else {
            bool ok = (cp >= '0' && cp <= '9') || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || cp == '-' ||
                      cp == '/';
            if (!ok) return false;
        }
        ++count;
        if (count > kGstInvoiceNumberMaxLength) return false;
        i += n;
    }
    return true;
}

}  // namespace tovrin::erpnext
