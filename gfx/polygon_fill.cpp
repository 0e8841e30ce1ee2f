/*
 * Reduces a closed point list to one left-to-right span per screen row, then paints each span with
 * a single memset. The walk along the edges keeps its position in the shared pen and gathers
 * columns in the shared EdgeTable, so two fills must not overlap in time. With one span per row, a
 * notch between the outermost crossings is filled too.
 */
#include "gfx/polygon_fill.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gfx/framebuffer.h"
#include "show/program.h"

namespace gfx {
namespace {

bool onScreen(int16_t row, int16_t column) {
    return column >= 0 && column < ScreenWidth && row >= 0 && row < ScreenHeight;
}

void updateUnclipped(EdgeSpan& span, int16_t c) {
    span.left = std::min(span.left, c);
    span.right = std::max(span.right, c);
}

// A crossing off the left opens the span at 0, one off the right closes it at 319. A row lying
// wholly to one side thus ends as 0..0 or 320..319 and is not painted.
void updateClipped(std::array<EdgeSpan, 200>& table, int32_t row, int16_t c) {
    if (row < 0 || row >= ScreenHeight) return;
    EdgeSpan& span = table[size_t(row)];
    if (c < 0) {
        span.left = 0;
    } else if (c > ScreenWidth - 1) {
        span.right = ScreenWidth - 1;
    } else {
        updateUnclipped(span, c);
    }
}

// Traces the edge from the pen to (row, column) into the span table.
void traceEdge(show::ProgramVars& p, int16_t row, int16_t column, bool clipped) {
    auto update = [&](int32_t r, int16_t c) {
        if (clipped) {
            updateClipped(p.EdgeTable, r, c);
        } else {
            updateUnclipped(p.EdgeTable[size_t(r)], c);
        }
    };
    if (p.penRow == row) {
        update(p.penRow, p.penColumn);
        update(row, column);
        p.penColumn = column;
        return;
    }
    const int32_t dy = std::abs(int32_t(p.penRow) - row);
    // The column in 16.16, starting just under one half past the pen's column.
    int32_t cx = int32_t(uint32_t(uint16_t(p.penColumn)) << 16 | 0x7FFF);
    // dy is not zero here, as level edges have returned. From column 10 to 20 over 4 rows the step
    // is 2.5 and the columns are 10, 12, 15, 17, 20: starting just under one half rounds exact
    // halves down.
    const int32_t step = int32_t(uint32_t(int32_t(column) - p.penColumn) << 16) / dy;
    const int16_t direction = p.penRow < row ? 1 : -1;
    while (p.penRow != row) {
        update(p.penRow, static_cast<int16_t>(cx >> 16));
        cx = int32_t(uint32_t(cx) + uint32_t(step));
        p.penRow = static_cast<int16_t>(p.penRow + direction);
    }
    update(row, static_cast<int16_t>(cx >> 16));
}

}  // namespace

void fillPolygon(int16_t count, const FlatVertex* v) {
    show::ProgramVars& p = show::program();
    int32_t ymin = v[0].row, ymax = v[0].row;
    for (int i = 1; i <= count - 2; ++i) {
        ymin = std::min<int32_t>(ymin, v[i].row);
        ymax = std::max<int32_t>(ymax, v[i].row);
    }
    ymin = std::max<int32_t>(ymin, 0);
    ymax = std::min<int32_t>(ymax, ScreenHeight - 1);
    // 320..0 marks an untouched row: its width is negative until crossings arrive.
    for (int32_t y = ymin; y <= ymax; ++y) p.EdgeTable[size_t(y)] = EdgeSpan{320, 0};

    p.penRow = v[0].row;
    p.penColumn = v[0].column;
    for (int i = 1; i < count; ++i) {
        // Two ends on the screen keep every step between them there, so the edge may index the
        // table unchecked.
        const bool inside = onScreen(p.penRow, p.penColumn) && onScreen(v[i].row, v[i].column);
        traceEdge(p, v[i].row, v[i].column, !inside);
        p.penRow = v[i].row;
        p.penColumn = v[i].column;
    }

    const uint8_t colour = static_cast<uint8_t>(p.currentColour);
    for (int32_t y = ymin; y <= ymax; ++y) {
        const EdgeSpan& span = p.EdgeTable[size_t(y)];
        const int32_t w = int32_t(span.right) - span.left;
        if (w <= 0) continue;
        std::memset(p.DrawTarget + y * ScreenWidth + span.left, colour, size_t(w + 1));
    }
}

}  // namespace gfx
