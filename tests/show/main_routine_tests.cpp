/*
 * Checks how decimal text becomes a signed 16-bit number and how the closing text lays out its
 * last two lines.
 */
#include <gtest/gtest.h>

#include "show/closing_text.h"
#include "show/main_routines.h"

namespace {

TEST(PartTwoArguments, SignedDecimalAsTheCommandLineIsRead) {
    struct Case { const char* text; int16_t value; };
    // Only the low 16 bits are kept, so 70000 gives 70000 - 65536 = 4464 and 65535 gives -1.
    const Case cases[] = {{"4", 4}, {"544", 544}, {"-1", -1}, {"255", 255}, {"  +12", 12}, {"12abc", 12},
                          {"abc", 0}, {"", 0}, {"-", 0}, {"65535", -1}, {"70000", 4464}, {"-32768", -32768}};
    for (const Case& c : cases) EXPECT_EQ(show::parseSignedDecimal(c.text), c.value) << c.text;
}

TEST(ClosingText, HandlesArePaddedToTenColumns) {
    const std::string text = show::closingText();
    const std::string line3 = std::string("Internet : ") + "Coder     " + "code@norva.example\n";
    // Eleven spaces equal the width of "Internet : ", which lines up both handles.
    const std::string line4 = std::string(11, ' ') + "Musician  " + "music@norva.example\n";
    EXPECT_NE(text.find("\n\n" + line3 + line4), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - line4.size()), line4);
}

}  // namespace
