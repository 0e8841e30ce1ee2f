// The scene contract, for every scene of both parts: run as its main routine runs it (the pictures
// it is handed, the shared buffers it finds), a silent scene gives back every memory block it took,
// and returns with the FrameBuffer as the DrawTarget and the tick timer at 60 Hz.
#include <gtest/gtest.h>

#include <functional>

#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "gfx/picture.h"
#include "scenes1/cloud_flight.h"
#include "scenes1/crystal_balls.h"
#include "scenes1/donuts.h"
#include "scenes1/helicopter_flight.h"
#include "scenes1/man_and_morphs.h"
#include "scenes1/marble_melt.h"
#include "scenes1/opening_scroller.h"
#include "scenes1/textured_rings.h"
#include "scenes1/vivid.h"
#include "scenes2/car_flight.h"
#include "scenes2/face_warp_credits.h"
#include "scenes2/perspective_plane.h"
#include "scenes2/ring_zoom.h"
#include "scenes2/road.h"
#include "scenes2/skull.h"
#include "scenes2/twin_rings.h"
#include "scenes2/voxel_sea.h"
#include "scenes2/woman.h"
#include "show/main_routines.h"
#include "tests/support/scene_fixture.h"

namespace {

using resources::ProgramId;

// A gtest ASSERT needs a function returning void, and on failure it leaves only this helper: the
// test is marked failed, but the calling lambda carries on with its next statement.
void load(gfx::Picture& picture, const char* name, int16_t index) { ASSERT_EQ(gfx::loadPicture(picture, name, index), 0); }

// One row of the table. The loop builds a fresh program from setUp, runs handOver, counts the live
// blocks, runs play and counts again, so which of the two lambdas a call sits in decides whether
// its blocks belong to the starting count.
struct Case {
    const char* scene;
    testing_support::SceneSetUp setUp;
    // Blocks taken here are in the starting count, so the scene must leave them allocated.
    std::function<void(show::ProgramVars&)> handOver;  // what the main routine gives the scene
    std::function<void(show::ProgramVars&)> play;
};

TEST(SceneContract, EverySceneGivesBackItsBlocksAndLeavesTheFrameBufferAndSixtyHertz) {
    // The set-ups differ in the shared buffers a scene finds: partOne asks for neither, donuts for
    // a sort buffer of 3000 entries and the edge table. The helicopter and rings row uses the
    // donuts set-up too.
    const testing_support::SceneSetUp partOne{}, donuts{.depthSortEntries = 3000, .textureEdgeTable = true};
    const testing_support::SceneSetUp partOneWithSort{.depthSortEntries = 3000};
    const testing_support::SceneSetUp partTwo{.program = ProgramId::PartTwo};
    const testing_support::SceneSetUp partTwoWithSort{
        .program = ProgramId::PartTwo, .depthSortEntries = 2600, .textureEdgeTable = true};
    const testing_support::SceneSetUp twinRings{
        .program = ProgramId::PartTwo, .depthSortEntries = 900, .textureEdgeTable = true};
    auto nothing = [](show::ProgramVars&) {};
    const Case cases[] = {
        {"opening", partOne, nothing, [](auto&) { scenes1::openingScroller(); }},
        {"clouds (set-up and flight)", partOne, nothing, [](auto&) {
             // Both calls share one play because the count is compared only after it: blocks held
             // from the set-up call to the flight are no failure, as long as the second call ends
             // with them freed.
             scenes1::cloudFlight(1);
             scenes1::cloudFlight(0);
         }},
        {"vivid", partOne, nothing, [](auto&) { scenes1::vividScene(); }},
        {"marble", partOne, [](auto& p) {
             load(p.scenePicture, "graymarb.fgd", 8);
             load(p.secondPicture, "graymar2.fgd", 9);
         }, [](auto& p) { scenes1::marbleMelt(p.scenePicture, p.secondPicture); }},
        {"donuts", donuts, [](auto& p) { load(p.scenePicture, "graymarb.fgd", 8); },
         [](auto& p) { scenes1::donutsScene(p.scenePicture); }},
        {"man", partOneWithSort, [](auto& p) { load(p.scenePicture, "titulo3.fgd", 12); },
         [](auto& p) { scenes1::manScene(p.scenePicture); }},
        {"crystal", partOneWithSort, [](auto& p) { load(p.scenePicture, "titulo3.fgd", 12); },
         [](auto& p) { scenes1::crystalBallsScene(p.scenePicture); }},
        {"helicopter and rings (set-up, flight, run)", donuts, [](auto& p) {
             load(p.scenePicture, "heli.fgd", 21);
             gfx::setPalette(p.scenePicture.palette);
         }, [](auto& p) {
             // The rings are set up before the helicopter flies and run after it, so the
             // helicopter scene is tested with the rings' set-up already done.
             scenes1::texturedRings(1);
             scenes1::helicopterScene(p.scenePicture);
             scenes1::texturedRings(0);
         }},
        {"final picture", partOneWithSort, nothing, [](auto&) { show::finalPicture(); }},
        {"plane", partTwo, nothing, [](auto&) { scenes2::planeScene(); }},
        {"road", partTwoWithSort, [](auto& p) { load(p.scenePicture, "froad.fgd", 16); },
         [](auto& p) { scenes2::roadScene(p.scenePicture); }},
        {"car", partTwoWithSort, [](auto& p) { load(p.scenePicture, "froad.fgd", 16); }, [](auto& p) {
             // The road picture is presented first, so the car scene does not start from an
             // untouched screen.
             gfx::presentFrame(p.scenePicture.pixels);
             scenes2::carFlightScene(p.scenePicture);
         }},
        {"ring zoom", partTwoWithSort, nothing, [](auto&) { scenes2::ringZoomScene(); }},
        {"woman", partTwoWithSort, nothing, [](auto&) { scenes2::womanScene(); }},
        {"skull", partTwoWithSort, nothing, [](auto&) { scenes2::skullScene(); }},
        {"voxel sea", {.program = ProgramId::PartTwo, .textureEdgeTable = true}, nothing,
         [](auto&) { scenes2::voxelSeaScene(); }},
        {"twin rings", twinRings, nothing, [](auto&) { scenes2::twinRingsScene(); }},
        {"credits", {.program = ProgramId::PartTwo, .textureEdgeTable = true}, [](auto& p) {
             load(p.scenePicture, "pic5.fgd", 17);
             gfx::setPalette(p.scenePicture.palette);
         }, [](auto& p) { scenes2::faceWarpCreditsScene(p.scenePicture); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        testing_support::SceneProgram program(c.setUp);
        show::ProgramVars& p = program.vars();
        c.handOver(p);
        // Counted after handOver and before play. A scene that takes three blocks and frees two
        // ends at blocks + 1; one that also frees a block it was handed ends at blocks - 1. The
        // equality below rejects both.
        const size_t blocks = program.machine().memory().liveBlocks();
        c.play(p);
        EXPECT_EQ(program.machine().memory().liveBlocks(), blocks);
        EXPECT_EQ(p.DrawTarget, p.FrameBuffer.pixels);
        // The timer counts down from its divisor at 1193180 Hz; the integer division gives 19886,
        // which is 60 Hz to within a fraction. A scene that changed the rate must have set it
        // back.
        EXPECT_EQ(program.machine().clock().timerDivisor(), 1193180u / 60);
    }
}

}  // namespace
