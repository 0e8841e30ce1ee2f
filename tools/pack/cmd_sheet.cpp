// kalmora-pack sheet PACK FILE.png: every picture of a pack on one contact sheet, labelled with
// its index and name in the packs' font; placeholders are marked.
#include <algorithm>
#include <cstdio>
#include <string>

#include "tools/pack/art/fgd_encoder.h"
#include "tools/pack/art/font.h"
#include "tools/pack/assembler.h"
#include "tools/pack/commands.h"
#include "tools/pack/pack_check.h"
#include "tools/pack/placeholders/placeholders.h"
#include "tools/pack/png_writer.h"
#include "tools/pack/sheet_label.h"

namespace pack {
namespace {

constexpr int Columns = 4;
constexpr int BoxW = 256, BoxH = 160;
// A cell is 268 x 192: the 256 x 160 box, 12 columns of gap, 24 rows for the label and 8 rows of
// gap.
constexpr int CellW = BoxW + 12, LabelH = 24, CellH = BoxH + LabelH + 8;

struct Canvas {
    int width, height;
    std::vector<uint8_t> rgb;
    Canvas(int w, int h) : width(w), height(h), rgb(size_t(w) * size_t(h) * 3, 0) {}
    // Clips to the canvas, so fill, thumbnail and the crosses need no bounds checks of their own.
    void put(int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
        p[0] = r;
        p[1] = g;
        p[2] = b;
    }
    void fill(int x0, int y0, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) put(x, y, r, g, b);
    }
};

// The caller must rule out a width or height of zero, since both are divisors. A 320 x 200 picture
// fills the box at 256 x 160. A 64 x 64 one is first fitted to 160 x 160, then held to 128 x 128
// and centred.
void thumbnail(Canvas& c, int x0, int y0, const art::Image& img) {
    // Fit the box, nearest pixel; small pictures grow up to twice their size.
    int tw = BoxW, th = int(int64_t(img.height) * BoxW / img.width);
    if (th > BoxH) {
        th = BoxH;
        tw = int(int64_t(img.width) * BoxH / img.height);
    }
    if (tw > 2 * img.width) {
        tw = 2 * img.width;
        th = 2 * img.height;
    }
    // A very flat picture can round down to no rows: 1000 x 1 gives 256 / 1000 = 0. One row keeps
    // it visible.
    th = std::max(th, 1);
    const int ox = x0 + (BoxW - tw) / 2, oy = y0 + (BoxH - th) / 2;
    for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x) {
            const uint8_t v = img.at(int(int64_t(x) * img.width / tw), int(int64_t(y) * img.height / th));
            c.put(ox + x, oy + y, img.palette[size_t(v) * 3], img.palette[size_t(v) * 3 + 1], img.palette[size_t(v) * 3 + 2]);
        }
}

int sheetCommand(std::span<const std::string> args) {
    if (args.size() != 2) return usageError("sheet");
    const Bytes file = readFile(args[0]);
    const auto pack = identifyPack(file, args[0]);
    if (!pack) {
        std::fprintf(stderr, "kalmora-pack sheet: cannot tell which pack %s is\n", args[0].c_str());
        return 1;
    }
    std::vector<int> pictures;
    for (int index = 1; index < slotCount(*pack); ++index)
        if (slot(*pack, index).kind == ResourceKind::Picture) pictures.push_back(index);
    // Rounds up, so five pictures take (5 + 3) / 4 = 2 rows.
    const int rows = (int(pictures.size()) + Columns - 1) / Columns;
    Canvas c(Columns * CellW + 8, rows * CellH + 8 + 20);
    c.fill(0, 0, c.width, c.height, 28, 28, 36);
    drawSheetLabel(c.rgb.data(), c.width, c.height, 8, 6, std::string(packFileName(*pack)) + " - pictures");
    for (size_t k = 0; k < pictures.size(); ++k) {
        const int index = pictures[k];
        const Slot s = slot(*pack, index);
        // Picture k = 5 goes to column 1, row 1: x0 = 8 + 268 = 276 and y0 = 28 + 192 = 220. The
        // 28 rows on top hold the sheet's title.
        const int x0 = 8 + int(k % Columns) * CellW, y0 = 28 + int(k / Columns) * CellH;
        c.fill(x0, y0, BoxW, BoxH, 12, 12, 16);
        std::string text = std::to_string(index) + "  " + std::string(s.name);
        // Bad until proven good: a slot past the end of the file or a picture that does not decode
        // skips the check below and keeps the mark.
        bool bad = true;
        if (size_t(s.offset) + size_t(s.size) <= file.size()) {
            const auto bytes = std::span<const uint8_t>(file).subspan(size_t(s.offset), size_t(s.size));
            const auto inspection = art::inspectFgd(bytes);
            if (inspection && !inspection->truncated && !inspection->tooLarge && inspection->image.width > 0 && inspection->image.height > 0) {
                thumbnail(c, x0, y0, inspection->image);
                text += "  " + std::to_string(inspection->image.width) + "x" + std::to_string(inspection->image.height);
                // The thumbnail is already drawn by now, so a picture that decodes but fails the
                // check still shows beneath its cross.
                bad = checkResource(*pack, index, bytes).has_value();
                const Bytes placeholder = placeholders::placeholderPicture(*pack, index);
                // The form of std::equal with both ends compares the lengths too, so a placeholder
                // of another size is simply unequal.
                if (std::equal(placeholder.begin(), placeholder.end(), bytes.begin(), bytes.end())) text += "  (placeholder)";
            }
        }
        if (bad) {
            // One point per row, with x scaled by 256 / 160: the last row, d = 159, marks columns
            // 254 and 1 of the box.
            for (int d = 0; d < BoxH; ++d) {
                c.put(x0 + d * BoxW / BoxH, y0 + d, 255, 40, 40);
                c.put(x0 + BoxW - 1 - d * BoxW / BoxH, y0 + d, 255, 40, 40);
            }
            text += "  BAD";
        }
        drawSheetLabel(c.rgb.data(), c.width, c.height, x0, y0 + BoxH + 6, text,
                       bad ? SheetColour{255, 80, 80} : SheetColour{230, 230, 230});
    }
    writeRgbPng(args[1], c.width, c.height, c.rgb);
    std::printf("kalmora-pack: wrote %s (%zu pictures)\n", args[1].c_str(), pictures.size());
    return 0;
}

}  // namespace

KALMORA_PACK_COMMAND("sheet", "PACK FILE.png   contact sheet of every picture in a pack", sheetCommand);

}  // namespace pack
