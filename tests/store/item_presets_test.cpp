// Item presets: checks, unit normalisation, range limits, sort order, created time.
#include <gtest/gtest.h>

#include "store/item_presets.hpp"
#include "support/test_app.hpp"

namespace tovrin {
namespace {

// As each test has its own fixture object, a list can be compared with an exact size or content.
class Presets : public ::testing::Test {
protected:
    test::TestApp app;
    Json save(Json p) { return app.ok("save_item_preset", {{"preset", std::move(p)}}); }
    std::string refuse(Json p) { return app.err("save_item_preset", {{"preset", std::move(p)}}); }
};

TEST_F(Presets, Refusals) {
    struct Case {
        Json preset;
        std::string error;
    };
    // The mode is matched exactly, so a capital letter or a leading space is refused.
    // "thirteen-char" is one character over the limit for custom units, and 100'000'000'001 is one
    // over the highest amount, which the next test saves successfully.
    const std::vector<Case> cases = {
        {{{"description", "  "}}, "Preset description is required"},
        {{{"description", "A"}, {"mode", "Rate"}}, "Unknown line type \"Rate\""},
        {{{"description", "A"}, {"mode", " fixed"}}, "Unknown line type \" fixed\""},
        {{{"description", "A"}, {"unit", " "}}, "A unit is required"},
        {{{"description", "A"}, {"unit", "thirteen-char"}}, "Unit \"thirteen-char\": a custom unit has at most 12 characters"},
        {{{"description", "A"}, {"unit", "#box"}}, "Unit \"#box\": a unit may use letters, digits, spaces, . / and - only"},
        {{{"description", "A"}, {"ratePaise", -1}}, "Amount is out of range"},
        {{{"description", "A"}, {"ratePaise", 100'000'000'001}}, "Amount is out of range"},
        {{{"description", "A"}, {"id", 404}}, "Preset not found"},
        {{{"mode", "fixed"}}, "invalid args `preset` for command `save_item_preset`: missing field `description`"},
        {{{"description", "A"}, {"ratePaise", 1.5}},
         "invalid args `preset` for command `save_item_preset`: invalid type for `ratePaise`: floating point `1.5`, expected i64"},
    };
    for (const auto& c : cases) EXPECT_EQ(refuse(c.preset), c.error) << c.preset.dump();
    // No refused preset may have been stored, not even one with a single bad field.
    EXPECT_EQ(app.ok("list_item_presets"), Json::array());
}

TEST_F(Presets, NormalisedOnSave) {
    // The unit "KG" is recognised and stored in its own spelling, "kg". A custom unit such as "
    // Bundle " is only trimmed and keeps its capital letter. The created time sent here is
    // ignored.
    Json p = save({{"description", " Design work "}, {"hsnSac", " 998391 "}, {"mode", "rate"}, {"unit", "KG"},
                   {"ratePaise", 100'000'000'000}, {"createdAt", "1999-01-01"}});
    EXPECT_EQ(p["description"], "Design work");
    EXPECT_EQ(p["hsnSac"], "998391");
    EXPECT_EQ(p["unit"], "kg");
    EXPECT_EQ(p["ratePaise"], 100'000'000'000);
    EXPECT_NE(p["createdAt"], "1999-01-01");
    EXPECT_EQ(save({{"description", "B"}, {"unit", " Bundle "}})["unit"], "Bundle");
    // This unit is exactly 12 characters long, the most that is allowed, and uses the permitted
    // hyphen, space and digit.
    EXPECT_EQ(save({{"description", "C"}, {"unit", "per-visit 2h"}})["unit"], "per-visit 2h");
    Json defaults = save({{"description", "D"}});
    EXPECT_EQ(defaults["mode"], "fixed");
    EXPECT_EQ(defaults["unit"], "unit");
    EXPECT_EQ(defaults["ratePaise"], 0);

    // An update keeps the created time of the first save, whatever the caller sends.
    Json updated = save({{"id", p["id"]}, {"description", "Design"}, {"createdAt", "2000-01-01"}});
    EXPECT_EQ(updated["createdAt"], p["createdAt"]);
    EXPECT_EQ(updated["description"], "Design");
}

TEST_F(Presets, SortOrderThenDescriptionIgnoringCaseThenId) {
    // The saving order differs from the expected order on purpose. "Zed" comes first because its
    // sort order -1 is below that of the others, which keep the default. "apple" then precedes
    // both bananas, and these are equal when case is ignored, so the lower id wins.
    std::int64_t b1 = save({{"description", "Banana"}})["id"];
    std::int64_t a = save({{"description", "apple"}})["id"];
    std::int64_t b2 = save({{"description", "banana"}})["id"];
    std::int64_t z = save({{"description", "Zed"}, {"sortOrder", -1}})["id"];
    std::vector<std::int64_t> ids;
    for (const Json& p : app.ok("list_item_presets")) ids.push_back(p["id"]);
    EXPECT_EQ(ids, (std::vector<std::int64_t>{z, a, b1, b2}));

    EXPECT_EQ(app.ok("delete_item_preset", {{"id", a}}), Json(nullptr));
    EXPECT_EQ(app.ok("delete_item_preset", {{"id", a}}), Json(nullptr));
    // Saving with the id of a deleted preset is refused and does not create it again. The count
    // below confirms this: four saved less one deleted leaves 3.
    EXPECT_EQ(refuse({{"id", a}, {"description", "again"}}), "Preset not found");
    EXPECT_EQ(app.ok("list_item_presets").size(), 3u);
}

}  // namespace
}  // namespace tovrin
