#include "tools/pack/art/font.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

using namespace pack::art;

const std::u32string Required = U"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789@.-:'\u00B4!? ";

TEST(ArtFont, CoversTheCharactersWithDistinctGlyphs) {
    std::map<std::vector<std::string>, char32_t> seen;
    for (char32_t c : Required) {
        const auto rows = glyphBitmap(c);
        ASSERT_EQ(rows.size(), size_t(FontRows)) << int(c);
        if (c == U' ') continue;
        bool inked = false;
        for (const auto& r : rows) inked |= r.find('#') != std::string::npos;
        EXPECT_TRUE(inked) << int(c);
        const auto [it, fresh] = seen.emplace(rows, c);
        EXPECT_TRUE(fresh) << "glyphs " << int(c) << " and " << int(it->second) << " are the same";
    }
    EXPECT_TRUE(glyphBitmap(U'\u00E9').empty());
}

TEST(ArtFont, MeasuresText) {
    TextStyle s;
    EXPECT_EQ(textWidth("I", s), 3);
    EXPECT_EQ(textWidth("II", s), 7);  // one column of spacing
    s.scale = 3;
    EXPECT_EQ(textWidth("II", s), 21);
    EXPECT_EQ(textHeight(s), 27);
    EXPECT_EQ(textWidth("\xC2\xB4", s), 6);  // UTF-8 acute accent, 2 columns
    TextStyle title = s;
    title.variant = FontVariant::Title;
    EXPECT_EQ(textWidth("II", title), textWidth("II", s) + 2 * 3);
    EXPECT_EQ(textWidth("\xE9", s), textWidth("?", s));  // unknown characters draw as '?'
}

TEST(ArtFont, DrawsRampOutlineAndShadow) {
    Image img(60, 40);
    TextStyle s;
    s.scale = 2;
    s.rampTop = 10;
    s.rampBottom = 23;
    s.outline = true;
    s.outlineColour = 1;
    s.shadow = true;
    s.shadowColour = 2;
    drawText(img, 5, 5, "E", s);
    // Top row of the E (solid across), bottom row of the capitals.
    for (int x = 5; x < 15; ++x) {
        EXPECT_EQ(img.at(x, 5), 10) << x;
        EXPECT_EQ(img.at(x, 5 + 13), 23) << x;
    }
    EXPECT_EQ(img.at(4, 5), 1);    // outline left of the letter
    EXPECT_EQ(img.at(5, 4), 1);    // and above it
    EXPECT_EQ(img.at(17, 20), 2);  // the shadow's far corner, beyond the outline
    std::set<uint8_t> used(img.pixels.begin(), img.pixels.end());
    for (uint8_t v : used) EXPECT_TRUE(v <= 2 || (v >= 10 && v <= 23)) << int(v);
    // Clipped at the picture's edges without harm.
    drawText(img, -7, 35, "Kalmora 1995!", s);
    drawTextCentred(img, 30, -3, "@", s);
}

}  // namespace
