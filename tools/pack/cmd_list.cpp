// kalmora-pack list PACK: the pack's parts, checked against the built-in layout.
#include <cstdio>
#include <string>

#include "tools/pack/assembler.h"
#include "tools/pack/commands.h"
#include "tools/pack/pack_check.h"

namespace pack {
namespace {

// The exit code is the verdict: 0 only when checkPack reports no problems, so a script can use the
// command as a test.
int listCommand(std::span<const std::string> args) {
    if (args.size() != 1) return usageError("list");
    const Bytes file = readFile(args[0]);
    const auto pack = identifyPack(file, args[0]);
    // The pack must be known before the check, because checkPack is told which of the two packs to
    // check the file as.
    if (!pack) {
        std::fprintf(stderr, "kalmora-pack list: %s is neither pack: no trailer names it and its name is not %s or %s\n",
                     args[0].c_str(), std::string(packFileName(PackId::PartOne)).c_str(),
                     std::string(packFileName(PackId::PartTwo)).c_str());
        return 1;
    }
    const PackReport report = checkPack(*pack, file);
    // The parts are printed before the verdict, so a pack with problems still gets its full
    // listing.
    for (const std::string& line : report.lines) std::printf("%s\n", line.c_str());
    if (report.problems.empty()) {
        std::printf("OK: the pack matches the built-in layout\n");
        return 0;
    }
    std::printf("%zu problem%s:\n", report.problems.size(), report.problems.size() == 1 ? "" : "s");
    for (const std::string& p : report.problems) std::printf("  %s\n", p.c_str());
    return 1;
}

}  // namespace

KALMORA_PACK_COMMAND("list", "PACK   list a pack's parts and check them against the built-in layout", listCommand);

}  // namespace pack
