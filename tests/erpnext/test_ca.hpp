#pragma once
// A throw-away certificate authority and a site certificate for 127.0.0.1 and localhost, made
// on the spot with the openssl command.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "support/temp_home.hpp"

namespace tovrin::test {

class TestCertificateAuthority {
public:
    TestCertificateAuthority() {
        const auto d = dir_.path();
        {
            std::ofstream ext(d / "ext.cnf");
            ext << "subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\n";
        }
        run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout '" +
            (d / "ca.key").string() + "' -out '" + (d / "ca.pem").string() +
            "' -days 2 -subj '/CN=Tovrin Test CA' -addext basicConstraints=critical,CA:TRUE "
            "-addext keyUsage=critical,keyCertSign,cRLSign");
        run("openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout '" +
            (d / "site.key").string() + "' -out '" + (d / "site.csr").string() + "' -subj '/CN=localhost'");
        run("openssl x509 -req -in '" + (d / "site.csr").string() + "' -CA '" + (d / "ca.pem").string() +
            "' -CAkey '" + (d / "ca.key").string() + "' -CAcreateserial -out '" + (d / "site.pem").string() +
            "' -days 2 -extfile '" + (d / "ext.cnf").string() + "'");
    }
    std::filesystem::path site_cert() const { return dir_.path() / "site.pem"; }
    std::filesystem::path site_key() const { return dir_.path() / "site.key"; }
    std::string ca_pem() const {
        std::ifstream in(dir_.path() / "ca.pem");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

private:
    static void run(const std::string& cmd) {
        if (std::system((cmd + " >/dev/null 2>&1").c_str()) != 0) throw std::runtime_error("failed: " + cmd);
    }
    TempDir dir_;
};

}  // namespace tovrin::test
