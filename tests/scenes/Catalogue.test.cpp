/*
 * Feeds JSON text straight to ParseCatalogue and checks the two lists it returns: the entries that
 * can be played and the problems found on the way. A bad or repeated entry costs only itself,
 * while broken syntax or too much text is reported as a single problem. The second argument is the
 * name that messages put before the line number. The tests share no state, so they can run in any
 * order.
 */
#include "scenes/Catalogue.hpp"

#include <gtest/gtest.h>

using namespace tessaro::scenes;

TEST(Catalogue, ReadsEntriesWithDefaults) {
    const char* text = R"({
  "puzzles": [
    { "name": "meadow", "picture": "pictures/meadow.jpg", "cols": 2, "rows": 2, "seed": 7 },
    { "name": "reef", "title": "Reef", "picture": "pictures/reef.jpg", "preview": "previews/reef.jpg",
      "cols": 35, "rows": 35, "timeLimit": 600, "hintLimit": 5, "backgroundTransparency": 0.25,
      "rotation": true, "invertedRules": true }
  ]
})";
    Catalogue c = ParseCatalogue(text, "catalogue.json");
    EXPECT_TRUE(c.problems.empty());
    ASSERT_EQ(c.entries.size(), 2u);
    EXPECT_EQ(c.entries[0].title, "meadow");
    EXPECT_EQ(c.entries[0].preview, "pictures/meadow.jpg");
    EXPECT_EQ(c.entries[0].seed, 7);
    // The first entry gives no hintLimit, title or preview: the limit reads as -1, the title falls
    // back to the name and the preview to the picture.
    EXPECT_EQ(c.entries[0].hintLimit, -1);
    EXPECT_EQ(c.entries[1].cols, 35);
    EXPECT_FLOAT_EQ(c.entries[1].timeLimit, 600.f);
    EXPECT_TRUE(c.entries[1].rotation);
    EXPECT_TRUE(c.entries[1].invertedRules);
}

TEST(Catalogue, BadEntriesAreLeftOutWithFileLineAndField) {
    struct Case {
        const char* entry;
        const char* expected;  // part of the message
    };
    const Case cases[] = {
        {R"({ "name": "a", "picture": "p.jpg",
      "rows": "many" })",
         "catalogue.json:4: field 'rows' of puzzle 1"},
        {R"({ "name": "a", "picture": "p.jpg",
      "cols": 1 })",
         "catalogue.json:4: field 'cols' of puzzle 1 must be a whole number from 2 to 35"},
        {R"({ "name": "a",
      "picture": "../../etc/passwd" })",
         "catalogue.json:4: field 'picture' of puzzle 1 must be a path below"},
        {R"({ "name": "a/b", "picture": "p.jpg" })", "catalogue.json:3: field 'name' of puzzle 1"},
        {R"({ "title": "x",
      "picture": "p.jpg" })",
         "field 'name' of puzzle 1 is missing"},
        {R"({ "name": "a", "picture": "p.jpg",
      "backgroundTransparency": 2 })",
         "catalogue.json:4: field 'backgroundTransparency'"},
        {R"({ "name": "a", "picture": "/abs.jpg" })", "field 'picture'"},
        {R"({ "name": "a", "picture": "pictures/../../x.jpg" })", "field 'picture'"},
        {R"({ "name": "a", "picture": "p.jpg", "preview": "./p.jpg" })", "field 'preview'"},
    };
    for (const Case& c : cases) {
        std::string text = std::string("{\n  \"puzzles\": [\n    ") + c.entry +
                           ",\n    { \"name\": \"good\", \"picture\": \"g.jpg\" }\n  ]\n}";
        Catalogue cat = ParseCatalogue(text, "catalogue.json");
        ASSERT_EQ(cat.problems.size(), 1u) << text;
        EXPECT_NE(cat.problems[0].find(c.expected), std::string::npos) << cat.problems[0];
        ASSERT_EQ(cat.entries.size(), 1u) << "the good entry is still read";
        EXPECT_EQ(cat.entries[0].name, "good");
    }
}

// Only a path part that is exactly ".." climbs. A plain search for two dots would wrongly refuse
// "..jpg" and the folder "..x".
TEST(Catalogue, DotsInsideAFileNameAreNotAClimb) {
    Catalogue c = ParseCatalogue(
        R"({"puzzles": [{"name": "a", "picture": "..jpg", "preview": "p/..x/y.jpg"}]})", "c.json");
    EXPECT_TRUE(c.problems.empty());
    ASSERT_EQ(c.entries.size(), 1u);
    EXPECT_EQ(c.entries[0].picture, "..jpg");
}

TEST(Catalogue, SyntaxErrorNamesTheLine) {
    Catalogue c =
        ParseCatalogue("{\n  \"puzzles\": [\n    { \"name\": \"a\" \"picture\": \"p\" }\n  ]\n}", "cat.json");
    ASSERT_EQ(c.problems.size(), 1u);
    // rfind from position 0 can match only at the start, so the message must begin with the file
    // and line.
    EXPECT_EQ(c.problems[0].rfind("cat.json:3:", 0), 0u) << c.problems[0];
    EXPECT_TRUE(c.entries.empty());
}

TEST(Catalogue, RefusesOversizedTextAndDuplicateNames) {
    // Blank text is no valid JSON either, so the word "limit" in the message shows that the size
    // was the reason for the refusal, not the syntax.
    std::string huge(kMaxCatalogueBytes + 1, ' ');
    Catalogue big = ParseCatalogue(huge, "big.json");
    ASSERT_EQ(big.problems.size(), 1u);
    EXPECT_NE(big.problems[0].find("limit"), std::string::npos);

    Catalogue dup = ParseCatalogue(
        R"({"puzzles": [{"name": "a", "picture": "p.jpg"}, {"name": "a", "picture": "q.jpg"}]})", "d.json");
    EXPECT_EQ(dup.entries.size(), 1u);
    ASSERT_EQ(dup.problems.size(), 1u);
    EXPECT_NE(dup.problems[0].find("repeats"), std::string::npos);
}
