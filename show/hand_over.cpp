/*
 * Turns the sound settings into part two's argument list and ends the program with the reason when
 * part two's file cannot be opened.
 */
#include "show/hand_over.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "resources/size_tables.h"
#include "show/fatal.h"
#include "sound/sound_kit.h"

namespace show {

std::vector<std::string> partTwoArguments(const sound::SoundSettings& s) {
    return {std::to_string(s.device), std::to_string(s.port), std::to_string(s.irq), std::to_string(s.dma),
            std::to_string(s.quality)};
}

void checkPartTwoCanStart() {
    const std::string path = sound::pathInDataFolder(resources::programFileName(resources::ProgramId::PartTwo));
    std::error_code ec;
    // fopen can succeed on a directory on some systems, so that case is caught first; a missing
    // path falls through to fopen.
    if (std::filesystem::is_directory(path, ec)) {
        fatalError("Cannot start part two: " + path + ": " + std::strerror(EISDIR));
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) fatalError("Cannot start part two: " + path + ": " + std::strerror(errno));
    std::fclose(file);
}

}  // namespace show
