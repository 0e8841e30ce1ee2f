// The setup screen with a scripted keyboard: the settings each answer gives, the texts, the line
// editor and the port parser.
#include <gtest/gtest.h>

#include <cstring>

#include "sound/sound_setup.h"
#include "tests/sound/sound_harness.h"

namespace soundtest {
namespace {

using sound::SoundSettings;

// Key codes are plain ints, so a case can mix these special keys with character codes in one list.
constexpr int F1 = platform::KeySpecial + 12;
constexpr int ArrowUp = platform::KeySpecial;

// Holds copies of the settings and the console text, because the console is gone once runSetup
// returns.
struct SetupRun {
    SoundSettings settings;
    std::string output;
};

SetupRun runSetup(const std::vector<int>& keys) {
    // The machine takes ownership of the console, so a raw pointer is kept before the move; it is
    // valid only while the machine lives, here up to the return.
    auto console = std::make_unique<platform::ScriptedConsole>(keys);
    platform::ScriptedConsole* c = console.get();
    platform::Machine machine(platform::headlessVirtualOptions(), std::move(console));
    show::ProgramRun run(machine, resources::ProgramId::PartOne);
    sound::SoundSettings s{9, 9, 9, 9, 9};  // the screen sets its own defaults first
    sound::soundSetup(s);
    return {s, c->output()};
}

std::vector<int> keysOf(std::string_view text) {
    std::vector<int> keys;
    // The cast keeps characters from 0x80 up from becoming negative key codes where char is
    // signed.
    for (char ch : text) keys.push_back(static_cast<unsigned char>(ch));
    return keys;
}

TEST(SoundSetup, AnswersGiveTheirSettings) {
    struct Case {
        const char* what;
        std::vector<int> keys;
        SoundSettings expected;
    };
    // Adjacent literals join into one key sequence; the splits mark the screen's questions. After
    // \x1b the split is also required, since a following 7 would be read as part of the hex
    // escape. An empty line leaves -1 for the port and 255 for IRQ and DMA, while a line without
    // leading digits gives IRQ 0. Ports are read as hex: 220 is 2 x 256 + 2 x 16 = 544.
    const std::vector<Case> cases = {
        {"0 returns at once", keysOf("0" "4"), {0, -1, 255, 255, 0}},
        {"1 skips the quality menu", keysOf("1" "220\r5\r1\r"), {1, 544, 5, 1, 2}},
        {"letters, punctuation, keys without a driver and function keys are ignored",
         {'x', 'A', '!', '7', '9', ':', F1, '\r', '4', 'q', F1, '/', '3', '\r', '\r', '\r'}, {4, -1, 255, 255, 3}},
        {"quality keys 4 .. : give 4 .. 10", keysOf("5" ":" "\r\r\r"), {5, -1, 255, 255, 10}},
        {"port 220", keysOf("2" "0" "220\r\r\r"), {2, 544, 255, 255, 0}},
        {"port 1220", keysOf("2" "0" "1220\r\r\r"), {2, 4640, 255, 255, 0}},
        {"port 51220: only the last four count", keysOf("2" "0" "51220\r\r\r"), {2, 4640, 255, 255, 0}},
        {"port 388", keysOf("2" "0" "388\r\r\r"), {2, 0x388, 255, 255, 0}},
        {"port A counts its code minus 48", keysOf("2" "0" "A\r\r\r"), {2, 17, 255, 255, 0}},
        {"IRQ 10, DMA 3", keysOf("3" "1" "\r" "10\r" "3\r"), {3, -1, 10, 3, 1}},
        {"IRQ of a letter gives 0", keysOf("3" "1" "\r" "x\r" "\r"), {3, -1, 0, 255, 1}},
        {"blanks and a sign before the digits", keysOf("3" "1" "\r" " -5\r" "+2x\r"), {3, -1, -5, 2, 1}},
        {"Escape ends a line and keeps its text", keysOf("3" "1" "330\x1b" "7\x1b" "\x1b"), {3, 0x330, 7, 255, 1}},
        {"an eleventh character is ignored", keysOf("2" "0" "12345678901\r\r\r"), {2, 0x7890, 255, 255, 0}},
        {"Backspace edits; on an empty line it does nothing", keysOf("2" "0" "\b\b22\b40\r" "5\b\b7\r\r"),
         {2, 0x240, 7, 255, 0}},
        {"arrow keys add nothing", {'2', '0', ArrowUp, '2', ArrowUp, '2', '0', '\r', '\r', '\r'},
         {2, 544, 255, 255, 0}},
        {"input ends at the device menu", keysOf("x"), {0, -1, 255, 255, 0}},
        {"input ends at the quality menu", keysOf("4"), {4, -1, 255, 255, 0}},
        {"input ends inside the port line", keysOf("4" "2" "22"), {4, 0x22, 255, 255, 2}},
        {"input ends after the port", keysOf("4" "2" "220\r"), {4, 544, 255, 255, 2}},
    };
    // Each case gets its own machine and console, so unread keys cannot leak into the next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SetupRun r = runSetup(c.keys);
        EXPECT_EQ(r.settings.device, c.expected.device);
        EXPECT_EQ(r.settings.port, c.expected.port);
        EXPECT_EQ(r.settings.irq, c.expected.irq);
        EXPECT_EQ(r.settings.dma, c.expected.dma);
        EXPECT_EQ(r.settings.quality, c.expected.quality);
    }
}

// The scripted console's output also records screen actions as marks such as <cls>, <eol> and <at
// column,row>.
const std::string Title = "<cls>Kalmora Setup by Norva\n\nS O U N D C A R D\n\n";
// Whole outputs are compared, so the padding blanks at the ends of the menu rows count.
const std::string DeviceMenu =
    "0  NONE (Silence)   \n1  Gravis UltraSound\n2  Sound Blaster 1.x\n3  Sound Blaster 2.x\n"
    "4  Sound Blaster Pro\n5  Sound Blaster 16 \n6  Pro AudioSpectrum\n";
const std::string QualityMenu =
    "\n\nS O U N D  Q U A L I T Y\n\n0  Medium Sound Quality    \n1  High Sound Quality      \n"
    "2  Super-High Sound Quality\n3  Low Sound Quality       \n";
// The editor starts right behind the prompt, counted from zero: this text is 50 characters long
// and stands on row 21 when both menus precede it, hence <at 50,21> below. A change to a prompt's
// length or a menu's line count moves these positions.
const std::string PortPrompt = "\n\nP O R T        (210, 220, ..., Enter autodetect)? ";
const std::string IrqPrompt = "I R Q          (2, 5, 7, 10,..., Enter autodetect)? ";
const std::string DmaPrompt = "D M A          (0, 1, 2, 3,..., Enter autodetect)? ";

TEST(SoundSetup, ScreenTextsInOrder) {
    EXPECT_EQ(runSetup(keysOf("0")).output, Title + DeviceMenu);

    // Each line editor redraws its text at the remembered place after every key.
    const SetupRun r = runSetup(keysOf("4" "1" "2\r" "\r" "\r"));
    // The port line is drawn once empty and once more after the key 2; Enter adds only the
    // newline. The other two lines are left empty and so are drawn once.
    const std::string expected = Title + DeviceMenu + QualityMenu + PortPrompt +
                                 "<at 50,21><eol><at 50,21>2<eol>\n" + IrqPrompt +
                                 "<at 52,22><eol>\n" + DmaPrompt + "<at 51,23><eol>\n";
    EXPECT_EQ(r.output, expected);

    // Only the beginning is compared, because without the quality menu the line editors stand on
    // other rows.
    const SetupRun gravis = runSetup(keysOf("1" "\r\r\r"));
    EXPECT_EQ(gravis.output.find("Q U A L I T Y"), std::string::npos);
    EXPECT_EQ(gravis.output.substr(0, (Title + DeviceMenu + PortPrompt).size()), Title + DeviceMenu + PortPrompt);
}

TEST(SoundSetup, TypedTextIsShownAsPlainCharacters) {
    // The per cent signs would be altered or consumed if the text were used as a printf format.
    const SetupRun r = runSetup(keysOf("2" "0" "\r" "%s%n%x\r" "\t\r"));
    EXPECT_NE(r.output.find("%s%n%x<eol>\n"), std::string::npos);
    EXPECT_EQ(r.settings.irq, 0);
    // A control character is kept in the text but shown as "?", so it cannot act on the terminal.
    EXPECT_NE(r.output.find("<at 51,23>?<eol>\n"), std::string::npos);
    // The tab makes the line non-empty, so the result is 0 and not the 255 of a bare Enter.
    EXPECT_EQ(r.settings.dma, 0);
}

TEST(SoundSetup, LineEditorHoldsTenCharactersAndAZero) {
    Harness h;
    // The letters k and l arrive when ten characters are held and are dropped, so the two
    // Backspaces remove j and i, leaving room for XY.
    h.console->addKeys("abcdefghijkl\b\bXY\r");
    char buffer[sound::LineEditorCapacity + 1];
    // The filler makes sure that the closing zero found by the comparison was written by editLine.
    std::memset(buffer, '#', sizeof buffer);
    sound::editLine(buffer);
    EXPECT_STREQ(buffer, "abcdefghXY");
}

TEST(SoundSetup, PortParserReversesInPlaceAndWraps) {
    struct Case {
        const char* text;
        const char* reversed;
        uint16_t value;
    };
    // Each character counts its code minus 48, times 16 for every place from the right: "!" is 33
    // - 48 = -15, stored as 65521.
    const std::vector<Case> cases = {
        {"220", "022", 0x220}, {"1220", "0221", 0x1220}, {"51220", "02215", 0x1220}, {"388", "883", 0x388},
        {"A", "A", 17},        {"0", "0", 0},
        // "z" counts 74 x 16^3 = 0x4A000, which wraps to A000h at 16 bits.
        {"z000", "000z", 0xA000}, {"!", "!", uint16_t(-15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // parsePort writes into its argument, so it needs a writable copy of the literal, and the
        // reversed text can be checked only after the call.
        char text[sound::LineEditorCapacity + 1];
        std::strcpy(text, c.text);
        EXPECT_EQ(sound::parsePort(text), c.value);
        EXPECT_STREQ(text, c.reversed);
    }
}

}  // namespace
}  // namespace soundtest
