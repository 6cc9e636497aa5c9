#pragma once
// Reading the headers that travel with a raw request body.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "commands/command_layer.hpp"

namespace tovrin {

// A header as sent, or nothing when the request does not carry it.
std::optional<std::string> optional_header(CommandContext& ctx, std::string_view name);

// A free-text header, percent-decoded and checked as UTF-8 ("The path header is not valid
// UTF-8"); nothing when absent.
std::optional<std::string> optional_text_header(CommandContext& ctx, std::string_view name);


}  // namespace tovrin
