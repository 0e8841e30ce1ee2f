// The port parser against a plain reference: the first four characters of the reversed text, each
// (code - 48) times 16 to the power of its place, summed modulo 65536.
#include <cstdlib>
#include <string>

#include "sound/sound_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));
    const std::string original = text;
    int64_t sum = 0;
    for (size_t i = 0; i < 4 && i < text.size(); ++i) {
        const int digit = static_cast<unsigned char>(text[text.size() - 1 - i]) - 48;
        sum += int64_t(digit) * (int64_t(1) << (4 * i));
    }
    const auto expected = static_cast<uint16_t>(((sum % 65536) + 65536) % 65536);
    if (sound::parsePort(text.data()) != expected) std::abort();
    if (std::string(original.rbegin(), original.rend()) != text) std::abort();  // reversed in place
    return 0;
}
