/*
 * Builds the fixtures that tests run on: a headless program in virtual time with scripted keys,
 * throwaway folders, and pack files, pictures and a sine table made from code. TestProgram chains
 * three objects: the machine takes over the console, and the run works on the machine. The byte
 * builders return vectors that can be handed to writeTestPack as slot contents, and writeTestPack
 * lays the slots out in size-table order, so a slot's offset follows from the sizes before it.
 */
#include "tests/support/test_program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testing_support {

TestProgram::TestProgram(resources::ProgramId id, std::string dataDirectory, std::vector<int> keys) {
    const platform::MachineOptions options = platform::headlessVirtualOptions(std::move(dataDirectory));
    auto console = std::make_unique<platform::ScriptedConsole>(std::move(keys));
    // The pointer is taken before the move, because the machine owns the console from then on.
    console_ = console.get();
    machine_ = std::make_unique<platform::Machine>(options, std::move(console));
    run_ = std::make_unique<show::ProgramRun>(*machine_, id);
}

std::string makeTempDirectory() {
    std::string pattern = (std::getenv("TMPDIR") ? std::string(std::getenv("TMPDIR")) : std::string("/tmp")) +
                          "/kalmora-test-XXXXXX";
    // mkdtemp replaces the six X characters in place, so pattern then holds the real name.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

bool pathExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string readWholeFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

void writeTestPack(const std::string& directory, resources::ProgramId id,
                   const std::map<int, std::vector<uint8_t>>& contents, long truncateTo) {
    std::vector<uint8_t> file;
    const auto table = resources::sizeTable(id);
    for (size_t k = 0; k < table.size(); ++k) {
        std::vector<uint8_t> slot(size_t(table[k].size), 0);
        if (auto it = contents.find(int(k)); it != contents.end()) {
            for (size_t i = 0; i < it->second.size() && i < slot.size(); ++i) slot[i] = it->second[i];
        }
        file.insert(file.end(), slot.begin(), slot.end());
    }
    // A value beyond the full size lengthens the file with zeros.
    if (truncateTo >= 0) file.resize(size_t(truncateTo));
    const std::string path = directory + "/" + std::string(resources::programFileName(id));
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path);
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
}

std::vector<uint8_t> fgdBytes(const std::vector<uint8_t>& palette, uint16_t width, uint16_t height,
                              const std::vector<uint8_t>& encoded) {
    // A short palette leaves the remaining entries zero, and bytes past 768 are dropped.
    std::vector<uint8_t> bytes(768, 0);
    for (size_t i = 0; i < palette.size() && i < 768; ++i) bytes[i] = palette[i];
    bytes.push_back(uint8_t(width & 0xFF));
    bytes.push_back(uint8_t(width >> 8));
    bytes.push_back(uint8_t(height & 0xFF));
    bytes.push_back(uint8_t(height >> 8));
    bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    return bytes;
}

std::vector<uint8_t> sineTableBytes() {
    std::vector<uint8_t> bytes;
    const double pi = 3.14159265358979323846;
    for (int part = 0; part < 2; ++part) {
        for (int i = 0; i < 512; ++i) {
            const double a = 2 * pi * i / 512;
            // trunc rounds towards zero, so i 1 gives 3 and i 511 gives -3, stored low byte first
            // as FD FF.
            const auto v = static_cast<int16_t>(std::trunc(256 * (part == 0 ? std::sin(a) : std::cos(a))));
            bytes.push_back(uint8_t(uint16_t(v) & 0xFF));
            bytes.push_back(uint8_t(uint16_t(v) >> 8));
        }
    }
    return bytes;
}

}  // namespace testing_support
