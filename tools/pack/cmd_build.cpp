// kalmora-pack build DIR: writes DIR/kalmora.exe and DIR/kalmora.dat.
// kalmora-pack hashes DIR [FILE]: the packs' SHA-256, printed or written as the recorded hashes.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/pack/assembler.h"
#include "tools/pack/commands.h"
#include "tools/pack/sha256.h"

namespace pack {
namespace {

// The packs are built one after the other, and part one's file is already on disk when part two is
// assembled. A BuildError in part two therefore returns 1 and leaves part one's new file beside
// whatever part two's file was there before.
int buildCommand(std::span<const std::string> args) {
    bool verbose = false;
    std::string dir;
    for (const std::string& a : args) {
        if (a == "--verbose" || a == "-v") verbose = true;
        else if (dir.empty()) dir = a;
        else return usageError("build");
    }
    if (dir.empty()) return usageError("build");
    std::filesystem::create_directories(dir);
    for (PackId pack : {PackId::PartOne, PackId::PartTwo}) {
        PackBuild built;
        // Only BuildError is handled here. Other standard exceptions, such as a filesystem error
        // from create_directories, pass up to runCommandLine, which prints them and returns 1.
        try {
            built = assemblePack(pack);
        } catch (const BuildError& e) {
            std::fprintf(stderr, "kalmora-pack: %s\n", e.what());
            return 1;
        }
        const std::filesystem::path path = std::filesystem::path(dir) / packFileName(pack);
        writeFileAtomically(path, built.file);
        // The total is slotCount minus one because entry 0 holds the identification header and is
        // no resource.
        std::printf("kalmora-pack: wrote %s (%zu bytes; %zu of %d resources and %s from placeholders)\n",
                    path.string().c_str(), built.file.size(), built.placeholderSlots.size(), slotCount(pack) - 1,
                    built.placeholderModule ? "the music" : "not the music");
        if (verbose)
            for (int index : built.placeholderSlots)
                std::printf("  placeholder: %2d %s\n", index, std::string(slot(pack, index).name).c_str());
    }
    return 0;
}

int hashesCommand(std::span<const std::string> args) {
    if (args.empty() || args.size() > 2) return usageError("hashes");
    std::string text =
        "# SHA-256 of the packs a build writes. After an intended change of pack content, regenerate with\n"
        "#   cmake --build build --target update-pack-hashes\n"
        "# (or: build/tools/pack/kalmora-pack hashes build tests/pack/pack_hashes.txt)\n";
    // Both packs are read and hashed before anything is printed or written, so an exception on
    // either leaves an existing hash file as it was.
    for (PackId pack : {PackId::PartOne, PackId::PartTwo}) {
        const Bytes file = readFile(std::filesystem::path(args[0]) / packFileName(pack));
        text += sha256Hex(file) + "  " + std::string(packFileName(pack)) + "\n";
    }
    if (args.size() == 1) {
        std::fputs(text.c_str(), stdout);
    } else {
        // The span borrows the string's own buffer without its closing NUL, so text has to stay
        // unchanged until the call returns.
        writeFileAtomically(args[1], std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
        std::printf("kalmora-pack: wrote %s\n", args[1].c_str());
    }
    return 0;
}

}  // namespace

KALMORA_PACK_COMMAND("build", "DIR [--verbose]   write DIR/kalmora.exe and DIR/kalmora.dat", buildCommand);
KALMORA_PACK_COMMAND("hashes", "DIR [FILE]   SHA-256 of the packs in DIR, printed or written to FILE", hashesCommand);

}  // namespace pack
