/*
 * Encrypts the API secret together with its site key for storage in the database, and decrypts it
 * again, with a random key held in a file. Protecting creates that key file when it is missing and
 * throws on failure; unprotecting never creates one and answers nothing on failure. Both
 * directions must agree on the byte layout of nonce, ciphertext and tag, on the prefix as
 * authenticated data, and on the newline between site and secret.
 */
#include "erpnext/config/secret_protector.hpp"

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "util/digest.hpp"
#include "util/file_ops.hpp"

namespace tovrin::erpnext {

namespace {

constexpr std::size_t kKeySize = 32;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;

using Key = std::array<unsigned char, kKeySize>;

// Takes a saved errno value, because later system calls may overwrite errno itself.
std::string os_error(int err) { return io_error_text(std::error_code(err, std::generic_category())); }

// Reads the key; nothing when the file is missing or not exactly 32 bytes.
std::optional<Key> read_key(const std::filesystem::path& file) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    Key key{};
    unsigned char extra = 0;
    ssize_t n = ::read(fd, key.data(), key.size());
    // Tries for one byte past the key: a 33-byte file would otherwise pass as a good 32-byte key.
    ssize_t more = n == static_cast<ssize_t>(key.size()) ? ::read(fd, &extra, 1) : 0;
    ::close(fd);
    if (n != static_cast<ssize_t>(key.size()) || more != 0) return std::nullopt;
    return key;
}

Key read_or_create_key(const std::filesystem::path& file) {
    if (auto k = read_key(file)) return *k;
    Key key{};
    // The random bytes are drawn before the file is opened, so a failure here leaves no empty key
    // file behind.
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) {
        throw AppError("Could not protect the API secret: no random bytes for a new key");
    }
    std::error_code ec;
    // The error code is not checked; if the folder is missing, the open below fails and reports
    // it.
    std::filesystem::create_directories(file.parent_path(), ec);
    // O_EXCL keeps an existing key from being overwritten, which would make every value protected
    // under it unreadable.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        int err = errno;
        if (err == EEXIST) {
            // The file may have appeared since the first read, for instance from another process;
            // its key is then the one to use. If it still does not read as a key, the user has to
            // remove it.
            if (auto k = read_key(file)) return *k;
            fail("Could not protect the API secret: the key file {} is damaged; remove it and enter the secret again",
                 file.string());
        }
        fail("Could not protect the API secret: could not create {}: {}", file.string(), os_error(err));
    }
    ::fchmod(fd, 0600);
    ssize_t n = ::write(fd, key.data(), key.size());
    int err = errno;
    bool synced = ::fsync(fd) == 0;
    ::close(fd);
    // A short write or a failed sync removes the file. A partial key left in place would make
    // every later protect stop at the EEXIST branch.
    if (n != static_cast<ssize_t>(key.size()) || !synced) {
        ::unlink(file.c_str());
        fail("Could not protect the API secret: could not write {}: {}", file.string(), os_error(err));
    }
    // The directory entry has to reach the disk as well, or a crash could lose the key while the
    // database keeps a value encrypted under it.
    sync_directory(file.parent_path());
    return key;
}

// Frees the context on every way out, also when creation gave null, which OpenSSL accepts. It must
// not be copied, since both copies would free the same context.
struct CipherCtx {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};

// unprotect splits at the first newline, so the site must not contain one, while the secret may.
std::string plaintext_of(const BoundSecret& s) { return s.site + "\n" + s.secret; }

}  // namespace

bool is_protected_form(std::string_view stored) { return stored.rfind(kProtectedMarker, 0) == 0; }

std::string KeyFileSecretProtector::protect(const BoundSecret& secret) const {
    Key key = read_or_create_key(key_file_);
    // GCM needs a fresh nonce for each encryption under the same key; a repeat would break both
    // secrecy and authentication.
    std::array<unsigned char, kNonceSize> nonce{};
    if (RAND_bytes(nonce.data(), static_cast<int>(nonce.size())) != 1) {
        throw AppError("Could not protect the API secret: no random bytes for a nonce");
    }
    std::string plain = plaintext_of(secret);
    // GCM ciphertext is as long as its plaintext, so 40 bytes of plaintext give 12 + 40 + 16 = 68
    // bytes.
    std::vector<unsigned char> out(kNonceSize + plain.size() + kTagSize);
    std::memcpy(out.data(), nonce.data(), kNonceSize);
    CipherCtx c;
    int len = 0, total = 0;
    // The nonce length is set before the nonce is passed in. The update with a null output feeds
    // the prefix in as authenticated data: it is not encrypted, but decryption fails if it
    // differs.
    bool ok = c.ctx != nullptr && EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
              EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, key.data(), nonce.data()) == 1 &&
              EVP_EncryptUpdate(c.ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(kAesGcmPrefix.data()),
                                static_cast<int>(kAesGcmPrefix.size())) == 1 &&
              EVP_EncryptUpdate(c.ctx, out.data() + kNonceSize, &len,
                                reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size())) == 1;
    if (ok) {
        total = len;
        ok = EVP_EncryptFinal_ex(c.ctx, out.data() + kNonceSize + total, &len) == 1 &&
             EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, out.data() + kNonceSize + plain.size()) == 1;
    }
    // Plaintext and key are overwritten before the result is checked, so the throwing path passes
    // here too.
    std::fill(plain.begin(), plain.end(), '\0');
    std::fill(key.begin(), key.end(), 0);
    if (!ok) throw AppError("Could not protect the API secret: the encryption failed");
    return std::string(kAesGcmPrefix) + base64_encode(out.data(), out.size());
}

std::optional<BoundSecret> KeyFileSecretProtector::unprotect(std::string_view stored) const {
    if (stored.rfind(kAesGcmPrefix, 0) != 0) return std::nullopt;
    std::vector<std::uint8_t> raw;
    try {
        raw = base64_decode(stored.substr(kAesGcmPrefix.size()));
    } catch (const AppError&) {
        return std::nullopt;
    }
    // Also keeps the subtraction for ct_len from wrapping around on short input.
    if (raw.size() < kNonceSize + kTagSize) return std::nullopt;
    auto key = read_key(key_file_);
    if (!key) return std::nullopt;
    std::size_t ct_len = raw.size() - kNonceSize - kTagSize;
    std::string plain(ct_len, '\0');
    CipherCtx c;
    int len = 0;
    bool ok = c.ctx != nullptr && EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
              EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, key->data(), raw.data()) == 1 &&
              EVP_DecryptUpdate(c.ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(kAesGcmPrefix.data()),
                                static_cast<int>(kAesGcmPrefix.size())) == 1 &&
              EVP_DecryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(plain.data()), &len, raw.data() + kNonceSize,
                                static_cast<int>(ct_len)) == 1 &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize,
                                  const_cast<std::uint8_t*>(raw.data() + kNonceSize + ct_len)) == 1;
    int fin = 0;
    // The update above writes plaintext before the tag is verified; only success here shows that
    // key, prefix and data match, so plain must not be used earlier.
    ok = ok && EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(plain.data()) + len, &fin) == 1;
    std::fill(key->begin(), key->end(), 0);
    if (!ok) return std::nullopt;
    std::size_t nl = plain.find('\n');
    if (nl == std::string::npos) return std::nullopt;
    // The secret comes first in BoundSecret but last in the plaintext.
    BoundSecret out{plain.substr(nl + 1), plain.substr(0, nl)};
    std::fill(plain.begin(), plain.end(), '\0');
    return out;
}

// Touches no file: the key is read or created on first use.
std::unique_ptr<SecretProtector> secret_protector_for(const DataDirs& dirs) {
    return std::make_unique<KeyFileSecretProtector>(dirs.data_dir / kSecretKeyFileName);
}

}  // namespace tovrin::erpnext
