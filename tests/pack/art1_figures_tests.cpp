// Part one's translucent figures as their scene shows them: drawn by the show's engine from the
// built pack over the title picture, under the palette the scene leaves on the display.
#include <gtest/gtest.h>

#include "gfx/picture.h"
#include "tests/pack/pack_test_support.h"
#include "tools/pack/mesh/preview.h"

namespace {

using namespace pack::mesh;

int luma(const Frame& frame, uint8_t index) {
    return (2 * frame.colours[size_t(index) * 3] + 4 * frame.colours[size_t(index) * 3 + 1] +
            frame.colours[size_t(index) * 3 + 2]) / 7;
}

TEST(Art1Figures, TranslucentFiguresReadBrighterThanThePictureBehindThem) {
    // Translucency averages palette indices: the figure's colours must be bright enough in the
    // title's blue ramp that the average lifts the sky and floor rather than dimming them.
    EngineSession session(packtest::buildDir(), pack::PackId::PartOne);
    gfx::Picture title;
    gfx::loadPicture(title, "", 12);
    for (int index : {13, 14}) {
        const MeshShowing* s = findShowing(pack::PackId::PartOne, index);
        ASSERT_NE(s, nullptr);
        int seen = 0;
        for (size_t key = 0; key < s->placements.size(); ++key) {
            SCOPED_TRACE(std::string(s->name) + " at key placement " + std::to_string(key));
            const Frame frame = session.draw(*s, key, s->placements[key]);
            long figure = 0, behind = 0, pixels = 0;
            for (size_t i = 0; i < 64000; ++i) {
                if (frame.pixels[i] == title.pixels[i]) continue;
                figure += luma(frame, frame.pixels[i]);
                behind += luma(frame, title.pixels[i]);
                ++pixels;
            }
            if (pixels < 500) continue;  // off the screen at this placement
            ++seen;
            EXPECT_GE(figure / pixels, behind / pixels + 40) << "figure " << figure / pixels << ", behind " << behind / pixels;
        }
        EXPECT_GE(seen, 2) << s->name;
    }
    gfx::freePicture(title);
}

}  // namespace
