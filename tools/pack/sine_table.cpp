#include "tools/pack/sine_table.h"

namespace pack {

using std::size_t;
namespace {

// 256 sin(2 pi i / 512) for the first quarter turn, i = 0 .. 128, in double with + - * / only
// (exactly rounded everywhere), then truncated toward zero. No value of this quarter lies within
// 1e-6 of an integer except the exact ends 0 and 256, which are set exactly.
std::array<int16_t, 512> buildSine() {
    std::array<int16_t, 129> quarter{};
    const double pi = 3.14159265358979323846;
    for (int i = 1; i < 128; ++i) {
        const double x = 2.0 * pi * i / 512.0;
        double term = x, sum = x;
        for (int k = 1; k < 20; ++k) {
            term = -term * x * x / double((2 * k) * (2 * k + 1));
            sum = sum + term;
        }
        quarter[size_t(i)] = static_cast<int16_t>(256.0 * sum);  // truncation toward zero
    }
    quarter[0] = 0;
    quarter[128] = 256;
    std::array<int16_t, 512> sine{};
    for (int i = 0; i < 512; ++i) {
        const int q = i & 255;
        const int16_t v = q <= 128 ? quarter[size_t(q)] : quarter[size_t(256 - q)];
        sine[size_t(i)] = i < 256 ? v : static_cast<int16_t>(-v);  // sin(x + pi) = -sin x, truncation is symmetric
    }
    return sine;
}

}  // namespace

const std::array<int16_t, 512>& sineValues() {
    static const std::array<int16_t, 512> table = buildSine();
    return table;
}

Bytes makeSineTable() {
    Bytes out;
    out.reserve(2048);
    const auto& sine = sineValues();
    const auto put = [&](int16_t v) {
        out.push_back(uint8_t(uint16_t(v) & 0xFF));
        out.push_back(uint8_t(uint16_t(v) >> 8));
    };
    for (int i = 0; i < 512; ++i) put(sine[size_t(i)]);
    for (int i = 0; i < 512; ++i) put(sine[size_t((i + 128) & 511)]);
    return out;
}

KALMORA_PACK_RESOURCE(PackId::PartOne, 2, "sincos.tbl", makeSineTable);
KALMORA_PACK_RESOURCE(PackId::PartTwo, 30, "sincos.tbl", makeSineTable);

}  // namespace pack
