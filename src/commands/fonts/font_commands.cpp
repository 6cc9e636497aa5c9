// The font commands: inspect_font (no lock, nothing stored) and the user-font library's
// import_font, list_user_fonts, get_user_font_bytes and remove_user_font.
#include "commands/command_layer.hpp"
#include "commands/files/raw_request.hpp"
#include "fonts/user_font_library.hpp"
#include "fonts/font_inspector.hpp"

namespace tovrin {
namespace {

TOVRIN_COMMAND("inspect_font", [](CommandContext& ctx) -> Answer {
    // The body is only borrowed, because nothing needs it after the answer; import_font takes it
    // over instead.
    const Bytes& bytes = ctx.body();
    return fonts::font_info_json(fonts::inspect_font_bytes(bytes).info);
});

// The headers are read and parsed before the connection is taken, so a header that fails to parse
// ends the command with nothing stored.
TOVRIN_COMMAND("import_font", [](CommandContext& ctx) -> Answer {
    FontImport in;
    in.bytes = ctx.take_body();
    // Only a missing header becomes "font". One that is present but cannot be decoded still fails,
    // because optional_text_header turns nothing but absence into an empty optional.
    in.file_name = optional_text_header(ctx, "x-file-name").value_or("font");
    // The face has no fallback, so this header is required.
    in.face = ctx.text_header("x-face");
    // For this header and the next two, absence arrives as nullopt, and the parser decides what a
    // missing value means.
    in.weight = parse_weight_header(optional_header(ctx, "x-weight"));
    in.style = parse_style_header(optional_header(ctx, "x-style"));
    in.licence_confirmed = parse_licence_header(optional_header(ctx, "x-licence-ack"));
    AppState& state = ctx.state();
    return state.db.with(
        [&](db::Connection& c) -> Answer { return user_font_json(import_user_font(c, state.local_data_dir(), in)); });
});

TOVRIN_COMMAND("list_user_fonts", [](CommandContext& ctx) -> Answer {
    // Hidden fonts are left out unless the caller asks for them; an absent flag counts as false.
    bool include_hidden = ctx.opt_boolean("includeHidden").value_or(false);
    AppState& state = ctx.state();
    return state.db.with([&](db::Connection& c) -> Answer {
        Json out = Json::array();
        for (const auto& f : list_user_fonts(c, include_hidden)) out.push_back(user_font_json(f));
        return out;
    });
});

TOVRIN_COMMAND("get_user_font_bytes", [](CommandContext& ctx) -> Answer {
    std::string sha = ctx.text("sha256");
    AppState& state = ctx.state();
    return state.db.with([&](db::Connection& c) -> Answer {
        // RawAnswer sends the font as plain bytes instead of wrapping it in JSON.
        return RawAnswer{read_user_font_bytes(c, state.local_data_dir(), sha)};
    });
});

TOVRIN_COMMAND("remove_user_font", [](CommandContext& ctx) -> Answer {
    std::int64_t id = ctx.i64("id");
    AppState& state = ctx.state();
    return state.db.with([&](db::Connection& c) -> Answer {
        return font_removal_json(remove_user_font(c, state.local_data_dir(), id));
    });
});

}  // namespace
}  // namespace tovrin
