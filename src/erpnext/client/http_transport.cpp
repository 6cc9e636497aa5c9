/*
 * Carries out single HTTP exchanges over one reused libcurl handle and decodes the bodies that
 * come back. create parses the extra certificates and makes the handle; perform then resets it,
 * sets every option again, runs the transfer and hands out an answer or a failure. During the
 * transfer libcurl calls the static functions of Impl, which collect headers and body and watch
 * for stalls through shared per-request state. That state and the handle allow only one perform at
 * a time on an instance. decode_body_text works separately on the raw bytes and the Content-Type
 * value.
 */
#include "erpnext/client/http_transport.hpp"

#include <cstdlib>
#include <mutex>

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "util/text.hpp"
#include "util/utf8_codec.hpp"

namespace tovrin::erpnext {

namespace {

using Clock = std::chrono::steady_clock;

// curl_global_init must run before any handle is made and should not race with itself; call_once
// makes concurrent first calls to create wait for one initialisation.
void global_init_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct X509Deleter {
    void operator()(X509* x) const { X509_free(x); }
};

// The lower-case name wins, and a variable that is set but empty counts as unset, so the
// upper-case one still gets its turn.
const char* env_value(const char* lower, const char* upper) {
    const char* v = std::getenv(lower);
    if (v != nullptr && *v != '\0') return v;
    v = std::getenv(upper);
    if (v != nullptr && *v != '\0') return v;
    return nullptr;
}

// An empty result can mean either another header or an empty value, which is why on_header asks
// header_is first.
std::string header_value(std::string_view line, std::string_view name) {
    // line is "Name: value\r\n"; answers the value when the name matches (case-insensitive).
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return {};
    if (!iequals_ascii(line.substr(0, colon), name)) return {};
    std::string_view v = line.substr(colon + 1);
    while (!v.empty() && (v.back() == '\n' || v.back() == '\r')) v.remove_suffix(1);
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    return std::string(v);
}

bool header_is(std::string_view line, std::string_view name) {
    std::size_t colon = line.find(':');
    return colon != std::string_view::npos && iequals_ascii(line.substr(0, colon), name);
}

// Covers name lookup, connecting and TLS set-up. A time-out while connecting has its own code and
// is not in this list, so it shows up as timed_out rather than connect_failed.
bool is_connect_failure(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_USE_SSL_FAILED:
            return true;
        default:
            return false;
    }
}

}  // namespace

struct HttpTransport::Impl {
    TransportSettings settings;
    // Owns the parsed certificates for the life of the transport. X509_STORE_add_cert takes its
    // own reference, so each TLS context can release its store without affecting these.
    std::vector<std::unique_ptr<X509, X509Deleter>> extra_roots;
    CURL* curl = nullptr;
    char error_buffer[CURL_ERROR_SIZE] = {};

    // Per-request state read by the callbacks.
    HttpAnswer answer;
    Clock::time_point last_progress;
    // Byte counts are never negative, so -1 makes the first progress call register as movement and
    // restart the clock.
    curl_off_t last_dl = -1, last_ul = -1;
    bool read_timed_out = false;

    ~Impl() {
        // Runs before the members are destroyed, so the error buffer and certificates still exist
        // while libcurl closes its connections.
        if (curl != nullptr) curl_easy_cleanup(curl);
    }

    // libcurl passes one header line per call, not null-terminated, so the length has to come from
    // size * n. If a header is repeated, the last value stays. Returning any other count would
    // abort the transfer.
    static std::size_t on_header(char* data, std::size_t size, std::size_t n, void* user) {
        auto* self = static_cast<Impl*>(user);
        std::string_view line(data, size * n);
        if (line.rfind("HTTP/", 0) == 0) {
            // A new response starts (after an interim 1xx): forget the previous one's headers.
            self->answer.retry_after.reset();
            self->answer.location.reset();
            self->answer.content_type.reset();
        } else if (header_is(line, "Retry-After")) {
            self->answer.retry_after = header_value(line, "Retry-After");
        } else if (header_is(line, "Location")) {
            self->answer.location = header_value(line, "Location");
        } else if (header_is(line, "Content-Type")) {
            self->answer.content_type = header_value(line, "Content-Type");
        }
        return size * n;
    }

    static std::size_t on_body(char* data, std::size_t size, std::size_t n, void* user) {
        auto* self = static_cast<Impl*>(user);
        // The body can arrive in many pieces, so each call appends; perform starts every request
        // with an empty answer.
        self->answer.body.append(data, size * n);
        return size * n;
    }

    // The read time-out: the longest wait for the next part of the exchange.
    static int on_progress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
        auto* self = static_cast<Impl*>(user);
        auto now = Clock::now();
        // Movement in either direction restarts the wait, so a slow but steady upload or download
        // never trips the read time-out.
        if (dlnow != self->last_dl || ulnow != self->last_ul) {
            self->last_dl = dlnow;
            self->last_ul = ulnow;
            self->last_progress = now;
            return 0;
        }
        // A non-zero return makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, and the flag lets
        // perform report that as a time-out. With 30 s allowed and the last byte at 12 s, the
        // first call after 42 s ends the transfer.
        if (now - self->last_progress > self->settings.read_timeout) {
            self->read_timed_out = true;
            return 1;
        }
        return 0;
    }

    // Called while libcurl sets up TLS for a new connection. The certificates are added to the
    // store already in the context, so the usual roots keep working.
    static CURLcode on_ssl_ctx(CURL*, void* ssl_ctx, void* user) {
        auto* self = static_cast<Impl*>(user);
        X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_ctx));
        for (const auto& cert : self->extra_roots) {
            // An already present certificate is not an error.
            X509_STORE_add_cert(store, cert.get());
        }
        return CURLE_OK;
    }
};

HttpTransport::ProxyChoice HttpTransport::proxy_for(const std::string& url) {
    ProxyChoice out;
    const char* proxy = nullptr;
    if (url.rfind("https:", 0) == 0) {
        proxy = env_value("https_proxy", "HTTPS_PROXY");
    } else {
        proxy = env_value("http_proxy", "HTTP_PROXY");
    }
    // The scheme's own variable comes first; all_proxy is only the fallback for both schemes.
    if (proxy == nullptr) proxy = env_value("all_proxy", "ALL_PROXY");
    out.proxy = proxy == nullptr ? "" : proxy;
    const char* no_proxy = env_value("no_proxy", "NO_PROXY");
    std::string env_list = no_proxy == nullptr ? "" : trim(no_proxy);
    // A lone "*" switches the proxy off for every host and must stay alone, because libcurl gives
    // it that meaning only as the whole list.
    if (env_list == "*") {
        out.no_proxy = "*";
    } else {
        out.no_proxy = "localhost,127.0.0.0/8,::1";
        if (!env_list.empty()) out.no_proxy += "," + env_list;
    }
    return out;
}

std::variant<std::unique_ptr<HttpTransport>, std::string> HttpTransport::create(TransportSettings settings) {
    global_init_once();
    auto impl = std::make_unique<Impl>();
    for (const auto& der : settings.extra_ca_der) {
        // d2i_X509 moves the pointer it is given past the parsed bytes, so it gets a local copy.
        const auto* p = reinterpret_cast<const unsigned char*>(der.data());
        X509* x = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
        // One unusable certificate fails the whole creation; those already parsed are freed along
        // with impl.
        if (x == nullptr) return std::string("an extra CA certificate is not a usable X.509 certificate");
        impl->extra_roots.emplace_back(x);
    }
    // The settings are moved only after the loop above has finished reading the certificate bytes
    // from them.
    impl->settings = std::move(settings);
    impl->curl = curl_easy_init();
    if (impl->curl == nullptr) return std::string("the HTTP library could not create a connection handle");
    // The constructor is private, so std::make_unique cannot be used here.
    std::unique_ptr<HttpTransport> t(new HttpTransport());
    t->impl_ = std::move(impl);
    return t;
}

// Defined here because the unique_ptr needs the complete Impl type to delete it.
HttpTransport::~HttpTransport() = default;

HttpOutcome HttpTransport::perform(const HttpRequest& request) {
    Impl& s = *impl_;
    CURL* c = s.curl;
    curl_easy_reset(c);  // keeps open connections, clears every option
    // Everything the callbacks write is cleared before the transfer, so nothing from an earlier
    // request can leak into this one.
    s.answer = HttpAnswer{};
    s.read_timed_out = false;
    s.last_dl = s.last_ul = -1;
    s.last_progress = Clock::now();
    s.error_buffer[0] = '\0';

    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, s.error_buffer);
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    // Stops libcurl from using signals for time-outs, which matters in a program with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // A 3xx comes back as an ordinary answer with its Location, leaving the decision to the
    // caller.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // Zero turns off caching of the CA store between connections; on_ssl_ctx changes the store it
    // receives, so it should not be a shared one.
    curl_easy_setopt(c, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, &Impl::on_ssl_ctx);
    curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &s);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(s.settings.connect_timeout.count()));
    // Limits the whole exchange from start to finish, even while data is still flowing;
    // on_progress handles stalls separately.
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(s.settings.request_timeout.count()));
    // Without this libcurl never calls the progress function, and the read time-out would have no
    // effect.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Impl::on_progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &s);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &Impl::on_header);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &s);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Impl::on_body);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &s);
    curl_easy_setopt(c, CURLOPT_USERAGENT, s.settings.user_agent.c_str());

    ProxyChoice proxy = proxy_for(request.url);
    // An empty string tells libcurl to use no proxy at all. Leaving the option unset would let it
    // read the environment itself and bypass the choice made by proxy_for.
    curl_easy_setopt(c, CURLOPT_PROXY, proxy.proxy.c_str());
    curl_easy_setopt(c, CURLOPT_NOPROXY, proxy.no_proxy.c_str());

    if (request.fresh_connection) {
        // A request that must never be sent twice: libcurl resends on a reused connection that
        // dies before the first answer byte, so such requests get a connection of their own.
        curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
    }

    // libcurl keeps only the pointer to this list, so it must live until the transfer ends. The
    // guard frees it on every return, and the reset at the start of the next call drops the stale
    // pointer.
    struct SlistGuard {
        curl_slist* list = nullptr;
        ~SlistGuard() { curl_slist_free_all(list); }
        void add(const std::string& h) { list = curl_slist_append(list, h.c_str()); }
    } headers;
    std::string auth_header = "Authorization: " + s.settings.authorization;
    headers.add(auth_header);
    headers.add("Accept: application/json");
    // A header name with nothing after the colon removes that header, so larger bodies are sent
    // without waiting for a "100 Continue".
    headers.add("Expect:");

    struct MimeGuard {
        curl_mime* mime = nullptr;
        ~MimeGuard() { curl_mime_free(mime); }
    } mime;

    // A file takes precedence over a raw body; form fields are sent only together with a file.
    if (request.form_file) {
        mime.mime = curl_mime_init(c);
        for (const auto& f : request.form_fields) {
            curl_mimepart* part = curl_mime_addpart(mime.mime);
            curl_mime_name(part, f.name.c_str());
            curl_mime_data(part, f.value.data(), f.value.size());
        }
        const MultipartFile& file = *request.form_file;
        curl_mimepart* part = curl_mime_addpart(mime.mime);
        curl_mime_name(part, file.field_name.c_str());
        // The explicit length lets file data contain zero bytes. libcurl copies it into the part.
        curl_mime_data(part, file.data.data(), file.data.size());
        // The file name has to be set explicitly, as a part filled from memory has none of its
        // own.
        curl_mime_filename(part, file.file_name.c_str());
        curl_mime_type(part, file.content_type.c_str());
        curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.mime);
        if (request.method != "POST") curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    } else if (request.body) {
        if (request.content_type) headers.add("Content-Type: " + *request.content_type);
        // The size is given because the body may contain zero bytes. CURLOPT_POSTFIELDS does not
        // copy, so the request must stay alive and unchanged until the transfer ends.
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body->data());
        // Setting a body makes libcurl send POST; the custom request changes only the verb, which
        // is how a PUT carries the same kind of body.
        if (request.method != "POST") curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    } else if (request.method == "GET") {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        if (request.method == "POST" || request.method == "PUT") {
            // An explicit empty body makes a POST or PUT without content announce a length of
            // zero.
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, "");
        }
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.list);

    CURLcode rc = curl_easy_perform(c);
    // The authorisation header text leaves this function only inside the request itself.
    std::fill(auth_header.begin(), auth_header.end(), '\0');
    if (rc != CURLE_OK) {
        TransportFailure f;
        f.description = curl_easy_strerror(rc);
        std::string detail = s.error_buffer;
        while (!detail.empty() && (detail.back() == '\n' || detail.back() == '\r')) detail.pop_back();
        // The error buffer often holds more detail than the generic text for the code, but it may
        // be empty, and then no cause is added.
        if (!detail.empty()) f.causes.push_back(detail);
        // Two routes count as a time-out: libcurl's own connect and total limits, and the stall
        // detected by on_progress. erp_request retries on this flag.
        f.timed_out = rc == CURLE_OPERATION_TIMEDOUT || (rc == CURLE_ABORTED_BY_CALLBACK && s.read_timed_out);
        f.connect_failed = is_connect_failure(rc);
        // Headers or body received before the failure are discarded; a partial answer is never
        // returned.
        s.answer = HttpAnswer{};
        return f;
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    HttpAnswer out = std::move(s.answer);
    s.answer = HttpAnswer{};
    out.status = static_cast<unsigned>(status);
    return out;
}

namespace {

// Each Latin-1 byte equals its code point, so 0xE9 becomes U+00E9, written as C3 A9.
std::string latin1_to_utf8(std::string_view bytes) {
    std::string out;
    for (char ch : bytes) utf8_append(out, static_cast<unsigned char>(ch));
    return out;
}

std::string utf16_to_utf8(std::string_view bytes, bool big_endian) {
    std::string out;
    std::size_t i = 0;
    auto unit = [&](std::size_t k) -> char32_t {
        auto a = static_cast<unsigned char>(bytes[k]), b = static_cast<unsigned char>(bytes[k + 1]);
        return big_endian ? (a << 8 | b) : (b << 8 | a);
    };
    while (i + 1 < bytes.size()) {
        char32_t u = unit(i);
        i += 2;
        // A high surrogate followed by a low one forms one character: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = U+1F600. If the next unit is not a low surrogate it is left
        // unread, so it is decoded on its own after the replacement character.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < bytes.size()) {
            char32_t low = unit(i);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                i += 2;
                utf8_append(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                continue;
            }
        }
        utf8_append(out, (u >= 0xD800 && u <= 0xDFFF) ? 0xFFFD : u);
    }
    // An odd byte left at the end is half a unit and becomes one replacement character.
    if (i < bytes.size()) utf8_append(out, 0xFFFD);
    return out;
}

// Returns the charset in lower case without quotes or later parameters: text/html;
// Charset="UTF-8"; x=1 gives utf-8. Empty means none was named.
std::string charset_of(const std::optional<std::string>& content_type) {
    if (!content_type) return {};
    std::string lower = to_lower_ascii(*content_type);
    std::size_t pos = lower.find("charset=");
    if (pos == std::string::npos) return {};
    std::string v = lower.substr(pos + 8);
    std::size_t end = v.find(';');
    if (end != std::string::npos) v = v.substr(0, end);
    v = trim(v);
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return v;
}

}  // namespace

std::string decode_body_text(const std::string& bytes, const std::optional<std::string>& content_type) {
    std::string_view b(bytes);
    // A byte-order mark is looked for before the header is read, so it wins when the two disagree.
    if (b.size() >= 3 && b.substr(0, 3) == "\xEF\xBB\xBF") return utf8_sanitize(b.substr(3));
    if (b.size() >= 2 && b.substr(0, 2) == "\xFE\xFF") return utf16_to_utf8(b.substr(2), true);
    if (b.size() >= 2 && b.substr(0, 2) == "\xFF\xFE") return utf16_to_utf8(b.substr(2), false);
    std::string cs = charset_of(content_type);
    if (cs == "iso-8859-1" || cs == "latin1" || cs == "latin-1" || cs == "us-ascii" || cs == "ascii" ||
        cs == "windows-1252" || cs == "cp1252") {
        return latin1_to_utf8(b);
    }
    if (cs == "utf-16be") return utf16_to_utf8(b, true);
    // Plain "utf-16" without a byte-order mark is read as little-endian.
    if (cs == "utf-16le" || cs == "utf-16") return utf16_to_utf8(b, cs == "utf-16be");
    // Reached for utf-8, for no charset and for names not listed above.
    return utf8_sanitize(b);
}

}  // namespace tovrin::erpnext
