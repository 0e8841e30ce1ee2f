// A clean program on a headless machine in virtual time, with a scripted console, for tests; and
// small pack fixtures laid out by the size tables.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "resources/size_tables.h"
#include "show/program.h"

namespace testing_support {

struct TestProgram {
    explicit TestProgram(resources::ProgramId id = resources::ProgramId::PartOne, std::string dataDirectory = ".",
                         std::vector<int> keys = {});
    platform::Machine& machine() { return *machine_; }
    platform::ScriptedConsole& console() { return *console_; }
    show::ProgramVars& vars() { return run_->vars(); }

private:
    platform::ScriptedConsole* console_;
    std::unique_ptr<platform::Machine> machine_;
    std::unique_ptr<show::ProgramRun> run_;
};

// A fresh empty folder under the system's temporary folder.
std::string makeTempDirectory();

// The whole file as bytes in a string ("" when it cannot be read).
std::string readWholeFile(const std::string& path);

// Whether anything (a file, a folder, a FIFO) is there under `path`.
bool pathExists(const std::string& path);

// Writes the program file of `id` into `directory`: every slot at its size-table place, filled
// with zeros unless `resources` gives its bytes (shorter content is zero-padded to the slot).
// `truncateTo` >= 0 cuts the file to that many bytes.
void writeTestPack(const std::string& directory, resources::ProgramId id,
                   const std::map<int, std::vector<uint8_t>>& resources, long truncateTo = -1);

// A picture resource: palette, width, height, then the given encoded pixel bytes.
std::vector<uint8_t> fgdBytes(const std::vector<uint8_t>& palette, uint16_t width, uint16_t height,
                              const std::vector<uint8_t>& encoded);

// The standard sine table resource (2048 bytes).
std::vector<uint8_t> sineTableBytes();

}  // namespace testing_support
