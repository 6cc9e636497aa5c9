#pragma once
// Protection of the stored ERPNext API secret. The database holds only the protected form:
// a marker prefix and the base64 form of nonce, ciphertext and tag (AES-256-GCM) under a
// 32-byte per-user key kept in the application data folder as "secret.key" (mode 0600), beside
// the database but outside everything a backup packs. The protected text also binds the secret
// to the site key it was entered for.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "util/app_error.hpp"
#include "util/data_dirs.hpp"

namespace tovrin::erpnext {

// Every protected form starts with this family marker; the scheme follows it.
inline constexpr std::string_view kProtectedMarker = "tovrin-protected:";
inline constexpr std::string_view kAesGcmPrefix = "tovrin-protected:aes256gcm:v1:";
inline constexpr const char* kSecretKeyFileName = "secret.key";

struct BoundSecret {
    std::string secret;
    std::string site;  // site key of the address the secret was entered for ("" for none)
};

class SecretProtector {
public:
    virtual ~SecretProtector() = default;
    // The stored form; throws AppError when protection fails (nothing is then stored).
    virtual std::string protect(const BoundSecret& secret) const = 0;
    // The secret, or nothing when this installation cannot read the value (no key, another
    // key, a tampered value, another scheme).
    virtual std::optional<BoundSecret> unprotect(std::string_view stored) const = 0;
};

// Whether a stored value is in a protected form (of any scheme), as opposed to clear text.
bool is_protected_form(std::string_view stored);

// AES-256-GCM under the key in `key_file`; the key is created on the first protect.
class KeyFileSecretProtector final : public SecretProtector {
public:
    explicit KeyFileSecretProtector(std::filesystem::path key_file) : key_file_(std::move(key_file)) {}
    std::string protect(const BoundSecret& secret) const override;
    std::optional<BoundSecret> unprotect(std::string_view stored) const override;

private:
    std::filesystem::path key_file_;
};

// The protector of this installation (the key in the application data folder).
std::unique_ptr<SecretProtector> secret_protector_for(const DataDirs& dirs);

}  // namespace tovrin::erpnext
