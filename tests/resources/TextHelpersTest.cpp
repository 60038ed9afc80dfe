// The text helpers with which resource values are read.
#include "resources/TextHelpers.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kez;

namespace {

TEST(TextHelpersTest, NumbersAndBooleansReadLikeStreamInput) {
    // A read that fails gives 0: "- 3" has a space between sign and digit, and 99999999999 does
    // not fit a 32-bit int, so it yields 0 and not the largest int.
    const std::vector<std::pair<std::string, int>> ints = {
        {"12abc", 12}, {" -7", -7}, {"x12", 0}, {"", 0}, {"+5", 5}, {"\t42 ", 42}, {"- 3", 0}, {"99999999999", 0},
    };
    for (const auto& [text, value] : ints) EXPECT_EQ(ParseInt(text), value) << text;
    // A nonzero number such as "2" counts as true, but a word such as "yes" does not.
    const std::vector<std::pair<std::string, bool>> bools = {
        {"TRUE", true}, {"true", true}, {"2", true}, {"false", false}, {"0", false}, {"", false}, {"yes", false},
    };
    for (const auto& [text, value] : bools) EXPECT_EQ(ParseBool(text), value) << text;
}

TEST(TextHelpersTest, ListsKeepASeparatorThatFollowsAnother) {
    EXPECT_EQ(SplitList("1, 2 ,3", ','), (std::vector<std::string>{"1", "2", "3"}));
    // The first comma ends "1"; the second directly follows it and so becomes the start of the
    // next item, with no empty item between.
    EXPECT_EQ(SplitList("1,,2", ','), (std::vector<std::string>{"1", ",2"}));
    EXPECT_EQ(SplitList(",1", ','), (std::vector<std::string>{",1"}));
    // With a space between the commas, the blank item is dropped and neither comma is kept.
    EXPECT_EQ(SplitList("1, ,2", ','), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(SplitList("1,", ','), (std::vector<std::string>{"1"}));
    EXPECT_TRUE(SplitList("", ',').empty());
    EXPECT_EQ(SplitPair(" image.png , sheet ", ","), (std::pair<std::string, std::string>{"image.png", "sheet"}));
    EXPECT_EQ(SplitPair("sheet", ","), (std::pair<std::string, std::string>{"sheet", ""}));
    EXPECT_EQ(KeyWithIndex("charWidth", 3), "charWidth3");
}

TEST(TextHelpersTest, PathsSplitAtTheirLastDotAndSlash) {
    EXPECT_EQ(GetExtension("data/rainbow.png"), "png");
    // The last dot is the leading one, so the folder path after it is returned as the extension.
    EXPECT_EQ(GetExtension("./systemData/readme"), "/systemData/readme");
    EXPECT_EQ(GetExtension("readme"), "");
    EXPECT_EQ(StripExtension(" rainbow.png "), "rainbow");
    EXPECT_EQ(StripExtension("rainbow"), "rainbow");
    EXPECT_EQ(GetFileName("data\\fonts/system.kas"), "system.kas");
    EXPECT_EQ(GetFileName("data\\system.kas"), "system.kas");
    // Without a slash or backslash the result is empty, not the whole name.
    EXPECT_EQ(GetFileName("system.kas"), "");
    EXPECT_EQ(Trim(" \t\x01 a b \xE9"), "a b");
    EXPECT_EQ(ToLower("FoNt_9"), "font_9");
}

}  // namespace
