// The opener on Linux: files, folders and addresses go to the desktop's default handlers; a
// file is revealed through the file manager's D-Bus interface when a session bus exists,
// otherwise its folder is opened.
#if TOVRIN_HAVE_WINDOW
#include <cstdlib>
#include <string>

#include "shell/gtk_shell.hpp"
#include "util/app_error.hpp"

namespace tovrin::shell {

namespace {

// Hands the URI to the desktop's default handler; `what` is the readable name used in the failure
// message. The GError text is copied into a string before the error is freed, since it belongs to
// the error.
void launch_uri(const std::string& uri, const std::string& what) {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
        std::string message = error != nullptr ? error->message : "no application is set up for it";
        if (error != nullptr) g_error_free(error);
        fail("Could not open {}: {}", what, message);
    }
}

std::string file_uri(const std::filesystem::path& path) {
    GError* error = nullptr;
    char* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
    if (uri == nullptr) {
        std::string message = error != nullptr ? error->message : "invalid path";
        if (error != nullptr) g_error_free(error);
        fail("Could not open {}: {}", path.string(), message);
    }
    std::string out = uri;
    g_free(uri);
    return out;
}

// Returns false on any failure without reporting it, which lets reveal_path fall back to opening
// the folder.
bool show_in_file_manager(const std::string& uri) {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (bus == nullptr || *bus == '\0') return false;  // never start a bus just for this
    GError* error = nullptr;
    GDBusConnection* conn = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (conn == nullptr) {
        if (error != nullptr) g_error_free(error);
        return false;
    }
    GVariantBuilder uris;
    g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&uris, "s", uri.c_str());
    // The call blocks this thread for at most 3000 ms. g_variant_new consumes the builder, and the
    // call takes over the floating parameters, so neither is released here.
    GVariant* result = g_dbus_connection_call_sync(
        conn, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
        "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 3000, nullptr, &error);
    // Gives back our reference alone; the session bus connection is shared within the process.
    g_object_unref(conn);
    if (result == nullptr) {
        if (error != nullptr) g_error_free(error);
        return false;
    }
    g_variant_unref(result);
    return true;
}

}  // namespace

void GtkOpener::open_path(const std::filesystem::path& path) { launch_uri(file_uri(path), path.string()); }

void GtkOpener::reveal_path(const std::filesystem::path& path) {
    if (show_in_file_manager(file_uri(path))) return;
    // For /tmp/a.txt the fallback opens /tmp, without selecting the file.
    std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : path;
    launch_uri(file_uri(folder), folder.string());
}

void GtkOpener::open_url(const std::string& url) { launch_uri(url, url); }

}  // namespace tovrin::shell
#endif
