#pragma once
// An amount spelled out in the Indian numbering system (thousand, lakh, crore) for the
// "amount in words" line of an invoice.
#include <cstdint>
#include <string>

namespace tovrin::gst {

// "Indian Rupees {rupees}[ and {paise} Paise] Only"; a negative amount reads like its absolute value.
std::string amount_in_words(std::int64_t paise);

// "Zero", "One Hundred Ten", "One Crore Twenty Three Lakh ..."; the crore count is spelled by the
// same rule, so it may itself hold lakhs and further crores.
std::string rupees_in_words(std::uint64_t rupees);

// 0..99: "" for 0, "Five", "Fifteen", "Forty Two". No hyphens.
std::string two_digit_words(unsigned n);

}  // namespace tovrin::gst
