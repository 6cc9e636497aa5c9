#include "commands/files/raw_request.hpp"

#include "util/app_error.hpp"
#include "util/text.hpp"

namespace tovrin {

std::optional<std::string> optional_header(CommandContext& ctx, std::string_view name) {
    try {
        return ctx.header(name);
    } catch (const AppError&) {
        return std::nullopt;  // the only failure of header() is a missing header
    }
}

std::optional<std::string> optional_text_header(CommandContext& ctx, std::string_view name) {
    if (!optional_header(ctx, name)) return std::nullopt;
    return ctx.text_header(name);
}


}  // namespace tovrin
