// The stored address of a client from the shared case table (the client dialog reads it too).
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "store/clients.hpp"
#include "util/strict_json.hpp"

namespace tovrin {
namespace {

// Address parts come from the table and the expected text sits beside them under "stored".
TEST(ClientAddressFixture, StoredAddressOfEveryCase) {
    std::ifstream in(std::filesystem::path(TOVRIN_SOURCE_DIR) / "tests/fixtures/client_addresses.json");
    std::stringstream ss;
    ss << in.rdbuf();
    const Json fx = parse_json_strict(ss.str());
    // An empty case list would let the loop below pass without checking anything, so the test
    // stops here.
    ASSERT_FALSE(fx["cases"].empty());
    for (const Json& c : fx["cases"]) {
        SCOPED_TRACE(c["name"].get<std::string>());
        Client client;
        client.name = "A";
        client.address = c["address"].get<std::string>();
        client.address_line1 = c["addressLine1"].get<std::string>();
        client.address_line2 = c["addressLine2"].get<std::string>();
        client.city = c["city"].get<std::string>();
        client.state_code = c["stateCode"].get<std::string>();
        client.pincode = c["pincode"].get<std::string>();
        // Only the address left by normalisation is compared; what it does to the separate lines,
        // city or pincode is not checked here.
        EXPECT_EQ(normalize_client(client).address, c["stored"].get<std::string>());
    }
}

}  // namespace
}  // namespace tovrin
