// kalmora-pack icon PACK FILE.png: the program's icon, 256 x 256, from the middle of the closing
// picture of part one (the group's emblem).
#include <cstdio>
#include <string>

#include "tools/pack/art/fgd_encoder.h"
#include "tools/pack/assembler.h"
#include "tools/pack/commands.h"
#include "tools/pack/pack_check.h"
#include "tools/pack/png_writer.h"

namespace pack {
namespace {

// An index into part one's layout only, which is why the command turns part two away before it
// looks up the slot.
constexpr int EmblemIndex = 28;
constexpr int IconSize = 256;

int iconCommand(std::span<const std::string> args) {
    if (args.size() != 2) return usageError("icon");
    const Bytes file = readFile(args[0]);
    const auto which = identifyPack(file, args[0]);
    if (!which || *which != PackId::PartOne) {
        std::fprintf(stderr, "kalmora-pack icon: %s is not part one's pack\n", args[0].c_str());
        return 1;
    }
    const Slot s = slot(*which, EmblemIndex);
    if (size_t(s.offset) + size_t(s.size) > file.size()) {
        std::fprintf(stderr, "kalmora-pack icon: the emblem lies past the end of %s\n", args[0].c_str());
        return 1;
    }
    const auto inspection = art::inspectFgd(std::span<const uint8_t>(file).subspan(size_t(s.offset), size_t(s.size)));
    // The null test has to come first, since the later terms dereference the result. The size
    // limits also keep the crop below from working on an empty picture.
    if (!inspection || inspection->truncated || inspection->tooLarge || inspection->image.width < 200 ||
        inspection->image.height < 200) {
        std::fprintf(stderr, "kalmora-pack icon: the emblem in %s is not a whole picture\n", args[0].c_str());
        return 1;
    }
    // The centre square of the 4:3 picture, each source pixel shown 6/5 as wide as tall.
    const art::Image& img = inspection->image;
    const int side = img.height;
    // For a 320 x 200 picture side is 200, columns 240 and left 40. Icon columns 0 to 255 then
    // read source columns 40 to 279, and icon rows 0 to 255 read source rows 0 to 199.
    const int columns = side * 6 / 5;
    const int left = (img.width - columns) / 2;
    std::vector<uint8_t> pixels(size_t(IconSize) * IconSize);
    for (int y = 0; y < IconSize; ++y) {
        for (int x = 0; x < IconSize; ++x) {
            const int sx = left + x * columns / IconSize;
            const int sy = y * side / IconSize;
            // Palette indices are copied, not colours, so there is no blending between pixels and
            // the picture's own palette still fits the icon.
            pixels[size_t(y) * IconSize + size_t(x)] = img.pixels[size_t(sy) * img.width + size_t(sx)];
        }
    }
    writePalettePng(args[1], IconSize, IconSize, pixels, img.palette);
    return 0;
}

}  // namespace

KALMORA_PACK_COMMAND("icon", "PACK FILE.png          the program's 256 x 256 icon from part one's emblem", iconCommand);

}  // namespace pack
