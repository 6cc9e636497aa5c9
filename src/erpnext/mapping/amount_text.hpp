#pragma once
// Money in paise as rupee text and as a JSON number, scaled integers as short decimal texts,
// and the rule of what a GST invoice number may look like.
#include <cstdint>
#include <string>
#include <string_view>

#include "util/strict_json.hpp"

namespace tovrin::erpnext {

inline constexpr std::size_t kGstInvoiceNumberMaxLength = 16;

std::string format_paise(std::int64_t paise);
Json paise_json_number(std::int64_t paise);
std::string decimal_text(std::int64_t value, unsigned places);
bool is_gst_invoice_number(std::string_view text);

}  // namespace tovrin::erpnext
