// The archive's commands: archive_pdf, read_archive, archive_status.
#include "commands/command_layer.hpp"
#include "archive/pdf_archive.hpp"

namespace tovrin {
namespace {

// The PDF travels as the raw request body, so the id and fingerprint have to come as headers. The
// body is taken before the lock, so a call with a JSON payload fails without touching the database
// and before either header is looked at.
TOVRIN_COMMAND("archive_pdf", [](CommandContext& ctx) -> Answer {
    Bytes pdf = ctx.take_body();
    AppState& state = ctx.state();
    return state.db.with([&](db::Connection& c) -> Answer {
        std::int64_t id = parse_invoice_id_header(ctx.header("x-invoice-id"));
        std::string fingerprint = parse_fingerprint_header(ctx.header("x-fingerprint"));
        return Json(archive_invoice_pdf(c, state.local_data_dir(), pdf, id, fingerprint));
    });
});

TOVRIN_COMMAND("read_archive", [](CommandContext& ctx) -> Answer {
    std::int64_t id = ctx.i64("invoiceId");
    AppState& state = ctx.state();
    return state.db.with([&](db::Connection& c) -> Answer {
        // RawAnswer makes the reply carry the bytes themselves; returning Json here would send
        // them as text.
        return RawAnswer{read_archived_pdf(c, state.local_data_dir(), id)};
    });
});

TOVRIN_COMMAND("archive_status", [](CommandContext& ctx) -> Answer {
    std::int64_t id = ctx.i64("invoiceId");
    AppState& state = ctx.state();
    return state.db.with([&](db::Connection& c) -> Answer { return archive_status_json(read_archive_status(c, id)); });
});

}  // namespace
}  // namespace tovrin
