/*
 * Spells a paise amount by splitting it into rupees and paise, then cutting the rupees into crore,
 * lakh, thousand and a remainder below 1000. Each group is worded through the two lookup tables,
 * and only the crore count recurses.
 */
#include "gst/amount_in_words.hpp"

#include <array>
#include <string_view>
#include <vector>

namespace tovrin::gst {

namespace {

constexpr std::array<std::string_view, 20> kUnits{
    "",        "One",     "Two",       "Three",    "Four",     "Five",    "Six",
    "Seven",   "Eight",   "Nine",      "Ten",      "Eleven",   "Twelve",  "Thirteen",
    "Fourteen", "Fifteen", "Sixteen",  "Seventeen", "Eighteen", "Nineteen"};
constexpr std::array<std::string_view, 10> kTens{"", "", "Twenty", "Thirty", "Forty",
                                                 "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};

constexpr std::uint64_t kCrore = 10'000'000;
constexpr std::uint64_t kLakh = 100'000;

}  // namespace

std::string two_digit_words(unsigned n) {
    // Keeps both table indexes in range for any argument; 142 reads as "Forty Two".
    n %= 100;
    if (n < 20) return std::string(kUnits[n]);
    std::string out(kTens[n / 10]);
    if (n % 10 != 0) {
        out += ' ';
        out += kUnits[n % 10];
    }
    return out;
}

std::string rupees_in_words(std::uint64_t n) {
    if (n == 0) return "Zero";
    std::vector<std::string> parts;
    if (n >= kCrore) {
        // The crore count can exceed 99, so it goes through the whole rule again:
        // 1,000,000,000,000 holds 100,000 crore and gives "One Lakh Crore". The remainder is below
        // one crore, so the lakh count below is at most 99.
        parts.push_back(rupees_in_words(n / kCrore) + " Crore");
        n %= kCrore;
    }
    if (n >= kLakh) parts.push_back(two_digit_words(static_cast<unsigned>(n / kLakh)) + " Lakh");
    std::uint64_t c = n % kLakh;
    if (c >= 1000) parts.push_back(two_digit_words(static_cast<unsigned>(c / 1000)) + " Thousand");
    c %= 1000;
    if (c != 0) {
        if (c >= 100) {
            std::string h = std::string(kUnits[c / 100]) + " Hundred";
            if (c % 100 != 0) h += " " + two_digit_words(static_cast<unsigned>(c % 100));
            parts.push_back(std::move(h));
        } else {
            parts.push_back(two_digit_words(static_cast<unsigned>(c)));
        }
    }
    std::string out;
    for (const auto& p : parts) {
        if (!out.empty()) out += ' ';
        out += p;
    }
    return out;
}

// 12345 gives "Indian Rupees One Hundred Twenty Three and Forty Five Paise Only". Below one rupee
// the rupee part still appears: 50 gives "Indian Rupees Zero and Fifty Paise Only".
std::string amount_in_words(std::int64_t paise) {
    // The magnitude as unsigned, so the most negative value is handled too.
    std::uint64_t abs = paise < 0 ? 0 - static_cast<std::uint64_t>(paise) : static_cast<std::uint64_t>(paise);
    std::uint64_t rupees = abs / 100;
    unsigned p = static_cast<unsigned>(abs % 100);
    std::string out = "Indian Rupees " + rupees_in_words(rupees);
    if (p != 0) out += " and " + two_digit_words(p) + " Paise";
    out += " Only";
    return out;
}

}  // namespace tovrin::gst
