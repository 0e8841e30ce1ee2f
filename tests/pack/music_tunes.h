// The two tunes as the music tests walk through them: how to make each module, the sheet it is
// composed from, and the pack it goes into.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/pack/music/arranger.h"
#include "tools/pack/music/tunes.h"
#include "tools/pack/registry.h"

namespace music_tests {

struct Tune {
    const char* name;
    pack::PackId pack;
    pack::music::Bytes (*make)();
    const pack::music::TuneSheet& (*sheet)();
    int orders;
};

inline const Tune Tunes[] = {
    {"part one", pack::PackId::PartOne, pack::music::makePartOneModule, pack::music::partOneSheet, 29},
    {"part two", pack::PackId::PartTwo, pack::music::makePartTwoModule, pack::music::partTwoSheet, 42},
};

inline void PrintTo(const Tune& t, std::ostream* os) { *os << t.name; }

inline std::string tuneTestName(const ::testing::TestParamInfo<Tune>& info) {
    return info.param.pack == pack::PackId::PartOne ? "PartOne" : "PartTwo";
}

// Each section's orders, in order (a section runs from one fixed order to the next).
inline std::vector<std::vector<size_t>> sections(const std::vector<pack::music::OrderTiming>& plan) {
    std::vector<std::vector<size_t>> out;
    for (size_t k = 0; k < plan.size(); ++k) {
        if (out.empty() || plan[k].section != plan[k - 1].section) out.emplace_back();
        out.back().push_back(k);
    }
    return out;
}

}  // namespace music_tests
