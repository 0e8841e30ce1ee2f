// Part two's argument parser: words split at zero bytes; each number against a plain reference
// (blanks, a sign, decimal digits up to the first other character, kept to 16 bits); and part two
// started with them as far as its sound start-up, with no sound card, so a bad device, port or
// channel ends it through its own messages.
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_program.h"
#include "show/main_routines.h"

namespace {

int16_t reference(const std::string& text) {
    size_t i = text.find_first_not_of(" \t");
    if (i == std::string::npos) return 0;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
    uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = (value * 10 + uint64_t(text[i] - '0')) % 65536;
    return static_cast<int16_t>(static_cast<uint16_t>(negative ? (65536 - value) % 65536 : value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> words(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) words.emplace_back();
        else words.back() += char(data[i]);
    }
    for (const std::string& w : words) {
        if (show::parseSignedDecimal(w) != reference(w)) std::abort();
    }
    // Device 0 (silent) would go on into the scenes: those are the show's business, not the parser's.
    if (words.size() >= 5 && reference(words[0]) == 0) return 0;
    fuzzing::machine().setSoundCard(nullptr);
    fuzzing::runProgram(resources::ProgramId::PartTwo, [&] { show::partTwoMain(words); });
    return 0;
}
