/*
 * Gives fuzz targets a place to run program code: a temporary data folder, one headless machine
 * shared by the whole process, and program files built from chosen resource bytes. The folder
 * appears on first use, whether by the machine or by a file write. A target writes its files, then
 * passes a body to runProgram, which holds a ProgramRun around it and turns a ProgramExit into its
 * printed text. prepareDrawing works on the current program's variables, so it belongs inside such
 * a body.
 */
#include "fuzz/fuzz_program.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <stdexcept>

#include "gfx/framebuffer.h"
#include "gfx/picture.h"
#include "platform/console.h"
#include "resources/packed_file.h"
#include "resources/sine_table.h"
#include "show/fatal.h"

namespace fuzzing {
namespace {

// mkdtemp replaces the X characters in place, so the returned string names the folder actually
// created.
std::string makeFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base ? base : "/tmp") + "/kalmora-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

}  // namespace

const std::string& dataFolder() {
    static const std::string folder = makeFolder();
    return folder;
}

// The machine is never deleted, so its destructor does not run at process exit.
platform::Machine& machine() {
    static platform::Machine* m = [] {
        auto* made = new platform::Machine(platform::headlessVirtualOptions(dataFolder()),
                                           std::make_unique<platform::ScriptedConsole>());
        return made;
    }();
    return *m;
}

// Resources may come in any order, but an index must not exceed the table's length. O_TRUNC
// empties the old file first, so gaps between the written resources read as zeros.
void writeProgramFile(resources::ProgramId id, const std::vector<std::pair<int16_t, std::span<const uint8_t>>>& resources,
                      size_t tailBytes) {
    const std::string path = dataFolder() + "/" + std::string(resources::programFileName(id));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) throw std::runtime_error("cannot write " + path);
    const auto table = resources::sizeTable(id);
    off_t end = 0;
    for (const auto& [index, bytes] : resources) {
        off_t offset = 0;
        // A resource starts after the table sizes of all those before it: with sizes 100 and 50,
        // index 2 starts at 150.
        for (int k = 0; k < index; ++k) offset += table[size_t(k)].size;
        if (!bytes.empty() && ::pwrite(fd, bytes.data(), bytes.size(), offset) != ssize_t(bytes.size())) {
            ::close(fd);
            throw std::runtime_error("short write");
        }
        end = std::max(end, offset + off_t(bytes.size()));
    }
    // Extends the file with zeros past the furthest resource: 10 bytes at offset 150 and a tail of
    // 4 make 164 bytes.
    if (::ftruncate(fd, end + off_t(tailBytes)) != 0) {
        ::close(fd);
        throw std::runtime_error("ftruncate failed");
    }
    ::close(fd);
}

// 512 sines, then 512 cosines, each a 16-bit 8.8 value with its low byte first. Entry 128, a
// quarter turn, has sine 256, stored as 0 then 1.
std::span<const uint8_t> sineTableBytes() {
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b(2048);
        for (int i = 0; i < 512; ++i) {
            const double a = 2 * std::numbers::pi * i / 512;
            const auto s = static_cast<uint16_t>(static_cast<int16_t>(std::lround(256 * std::sin(a))));
            const auto c = static_cast<uint16_t>(static_cast<int16_t>(std::lround(256 * std::cos(a))));
            b[size_t(2 * i)] = uint8_t(s & 0xFF);
            b[size_t(2 * i + 1)] = uint8_t(s >> 8);
            b[size_t(1024 + 2 * i)] = uint8_t(c & 0xFF);
            b[size_t(1024 + 2 * i + 1)] = uint8_t(c >> 8);
        }
        return b;
    }();
    return bytes;
}

std::string runProgram(resources::ProgramId id, const std::function<void()>& body) {
    // Declared outside the try block, so the run is still alive while the handler copies the
    // printed text.
    show::ProgramRun run(machine(), id);
    try {
        body();
    } catch (const show::ProgramExit& exit) {
        return exit.printed;
    }
    return "";
}

void prepareDrawing() {
    show::ProgramVars& p = show::program();
    resources::computeResourceTotal();
    resources::loadSineTable();
    gfx::setGraphicsMode();
    if (!gfx::allocPicture(p.FrameBuffer, 320, 200)) show::fatalError(show::MsgCantAllocMemory);
    gfx::setDrawTarget(p.FrameBuffer.pixels);
}

}  // namespace fuzzing
