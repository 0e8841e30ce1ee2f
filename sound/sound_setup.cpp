#include "sound/sound_setup.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "show/main_routines.h"
#include "show/program.h"

namespace sound {
namespace {

// Each menu is a list of lines ended by an empty string.
constexpr const char* DeviceMenu[] = {
    "0  NONE (Silence)   \n", "1  Gravis UltraSound\n", "2  Sound Blaster 1.x\n", "3  Sound Blaster 2.x\n",
    "4  Sound Blaster Pro\n",  "5  Sound Blaster 16 \n", "6  Pro AudioSpectrum\n", ""};
constexpr const char* QualityMenu[] = {"0  Medium Sound Quality    \n", "1  High Sound Quality      \n",
                                       "2  Super-High Sound Quality\n", "3  Low Sound Quality       \n", ""};

constexpr int HighestDriver = 6;
constexpr int HighestMenuKey = 10;  // ":" is 58 = 48 + 10

platform::Console& console() { return show::machine().console(); }

void printMenu(const char* const* lines) {
    for (; **lines != '\0'; ++lines) console().print(*lines);
}

// Waits for a key whose code minus 48 lies in 0..highest; -1 when the input ended first.
int readMenuChoice(int highest) {
    for (;;) {
        const int key = console().readKey();
        if (key == platform::EndOfInput) return -1;
        const int choice = key - 48;
        if (choice >= 0 && choice <= highest) return choice;
    }
}

// The screen itself, as the viewer sees it.
void runSetupScreen(SoundSettings& settings);

}  // namespace

std::string shownText(std::string_view text) {
    std::string shown(text);
    for (char& ch : shown) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 32 || b == 127) ch = '?';
    }
    return shown;
}

void editLine(char (&buffer)[LineEditorCapacity + 1]) {
    platform::Console& c = console();
    const int column = c.cursorColumn();
    const int row = c.cursorRow();
    size_t length = 0;
    buffer[0] = '\0';
    for (;;) {
        c.setCursor(column, row);
        c.print(shownText(buffer));  // the text itself keeps its bytes
        c.clearToEndOfLine();
        const int key = c.readKey();
        // The end of the input finishes the line as Enter would.
        if (key == platform::KeyEnter || key == platform::KeyEscape || key == platform::EndOfInput) {
            c.print("\n");
            return;
        }
        if (key == platform::KeyBackspace) {
            if (length > 0) buffer[--length] = '\0';
            continue;
        }
        // Keys that exist only as terminal sequences (arrows, function keys) have no character.
        // A zero byte would end the text where it stands, so it adds nothing either.
        if (key >= platform::KeySpecial || key <= 0) continue;
        if (length < size_t(LineEditorCapacity)) {
            buffer[length++] = char(key);
            buffer[length] = '\0';
        }
    }
}

uint16_t parsePort(char* text) {
    const size_t length = std::strlen(text);
    std::reverse(text, text + length);
    uint16_t value = 0;
    for (size_t i = 0; i < length && i < 4; ++i) {
        const int digit = static_cast<unsigned char>(text[i]) - 48;
        value = static_cast<uint16_t>(value + (digit << (4 * i)));  // wraps at 16 bits, as intended
    }
    return value;
}

SoundSettings settingsTakingDefaults(int16_t device) {
    SoundSettings s;
    if (device == 0) return s;
    s.device = device;
    s.quality = device == 1 ? 2 : 0;
    return s;
}

bool soundSetup(SoundSettings& settings) {
    platform::Machine& m = show::machine();
    if (const auto& given = m.setupAnswers()) {
        settings = SoundSettings{given->device, given->port, given->irq, given->dma, given->quality};
        return false;
    }
    runSetupScreen(settings);
    m.keepSetupAnswers({settings.device, settings.port, settings.irq, settings.dma, settings.quality});
    return true;
}

namespace {

void runSetupScreen(SoundSettings& settings) {
    platform::Console& c = console();
    c.clearScreen();
    settings = SoundSettings{};
    c.print("Kalmora Setup by Norva\n\n");
    c.print("S O U N D C A R D\n\n");
    printMenu(DeviceMenu);

    // Numbers 7..10 are accepted by the menu's range but have no driver: such keys are ignored.
    int device = -1;
    while (device < 0 || device > HighestDriver) {
        device = readMenuChoice(HighestMenuKey);
        if (device < 0) return;  // no more keys: no sound
    }
    if (device == 0) return;
    settings.device = int16_t(device);

    if (device == 1) {
        settings.quality = 2;
    } else {
        c.print("\n\nS O U N D  Q U A L I T Y\n\n");
        printMenu(QualityMenu);
        const int quality = readMenuChoice(HighestMenuKey);
        if (quality >= 0) settings.quality = int16_t(quality);
    }

    char line[LineEditorCapacity + 1];
    c.print("\n\nP O R T        (210, 220, ..., Enter autodetect)? ");
    editLine(line);
    settings.port = line[0] == '\0' ? int16_t(-1) : static_cast<int16_t>(parsePort(line));

    c.print("I R Q          (2, 5, 7, 10,..., Enter autodetect)? ");
    editLine(line);
    settings.irq = line[0] == '\0' ? int16_t(255) : show::parseSignedDecimal(line);

    c.print("D M A          (0, 1, 2, 3,..., Enter autodetect)? ");
    editLine(line);
    settings.dma = line[0] == '\0' ? int16_t(255) : show::parseSignedDecimal(line);
}

}  // namespace

}  // namespace sound
