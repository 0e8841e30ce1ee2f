#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string_view>

#include "platform/display.h"
#include "show/fatal.h"
#include "show/program.h"
#include "show/timer.h"
#include "tests/support/test_program.h"

namespace {

using testing_support::TestProgram;

TEST(AllocBlock, AsksForWholeParagraphs) {
    struct Case { int32_t bytes; uint16_t paragraphs; };
    const Case cases[] = {{64000, 4000}, {65536, 4096}, {65535, 4096}, {1, 1}, {0, 0}, {16, 1}, {17, 2},
                          {1048576, 0} /* 65536 paragraphs cut to 16 bits */};
    for (const Case& c : cases) EXPECT_EQ(show::paragraphsFor(c.bytes), c.paragraphs) << c.bytes;
}

TEST(AllocBlock, EveryBlockHasRoomForAnySixteenBitOffset) {
    TestProgram t;
    uint8_t* small = show::allocBlock(1);
    ASSERT_NE(small, nullptr);
    small[65535] = 7;  // inside the block's room (the sanitizer build checks it)
    show::freeBlock(small);
}

TEST(AllocBlock, TheCapMakesAnAllocationFail) {
    TestProgram t;
    t.machine().memory().setCapParagraphs(5000);
    uint8_t* a = show::allocBlock(64000);  // 4000 paragraphs
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(show::allocBlock(64000), nullptr);
    show::freeBlock(a);
    EXPECT_NE(show::allocBlock(64000), nullptr);
}

struct FatalCase {
    const char* what;
    void (*provoke)();
    const char* printed;
};

TEST(FatalError, EndsWithTheMessageANewlineAndCode255) {
    const FatalCase cases[] = {
        {"free of none", [] { show::freeBlock(nullptr); }, "<cls>Internal error\n"},
        {"double free",
         [] {
             uint8_t* b = show::allocBlock(10);
             show::freeBlock(b);
             show::freeBlock(b);
         },
         "<cls>Internal error\n"},
        {"message", [] { show::fatalError(show::MsgCantAllocMemory); }, "<cls>Can\xEFt alloc memory\n"},
        {"message with its own newline", [] { show::fatalError("text\n"); }, "<cls>text\n\n"},
        // Text mode clears the screen: the message starts at the top, not under the setup's lines.
        {"after the setup screen",
         [] {
             show::machine().console().print("Kalmora Setup by Norva\n\nS O U N D C A R D\n");
             show::fatalError("Sound device does not respond\n");
         },
         "Kalmora Setup by Norva\n\nS O U N D C A R D\n<cls>Sound device does not respond\n\n"},
    };
    for (const FatalCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestProgram t;
        t.machine().setVideoMode(platform::VideoMode::Graphics13h);
        show::startTimer(60);
        try {
            c.provoke();
            ADD_FAILURE() << "returned";
        } catch (const show::ProgramExit& e) {
            EXPECT_EQ(e.exitCode, 255);
        }
        EXPECT_EQ(t.console().output(), c.printed);
        const std::string_view message = std::string_view(c.printed).substr(std::string_view(c.printed).find("<cls>"));
        EXPECT_EQ(t.console().cursorRow(), std::count(message.begin(), message.end(), '\n'));
        EXPECT_EQ(t.machine().video().mode(), platform::VideoMode::Text);
        EXPECT_EQ(t.machine().clock().timerDivisor(), 65536u);  // standard rate again
    }
}

// A failed allocation of the port's own (std::bad_alloc) ends the program as a missing block does.
TEST(FatalError, AnAllocationFailureEndsWithTheMemoryMessage) {
    TestProgram t;
    t.machine().setVideoMode(platform::VideoMode::Graphics13h);
    show::startTimer(60);
    int code = 0;
    try {
        throw std::bad_alloc();
    } catch (const std::bad_alloc&) {
        code = show::endAfterAllocationFailure();
    }
    EXPECT_EQ(code, 255);
    EXPECT_EQ(t.console().output(), "<cls>Can\xEFt alloc memory\n");
    EXPECT_EQ(t.machine().video().mode(), platform::VideoMode::Text);
    EXPECT_EQ(t.machine().clock().timerDivisor(), 65536u);
}

TEST(Timer, DivisorsOfTheRates) {
    struct Case { uint16_t rate; uint16_t divisor; };
    const Case cases[] = {{60, 19886}, {30, 39772}, {20, 59659}};
    for (const Case& c : cases) EXPECT_EQ(show::timerDivisorFor(c.rate), c.divisor) << c.rate;
    // 19886 is 4DAEh: the chip gets AEh, then 4Dh.
    EXPECT_EQ(show::timerDivisorFor(60) & 0xFF, 0xAE);
    EXPECT_EQ(show::timerDivisorFor(60) >> 8, 0x4D);
}

TEST(Timer, StartCountsTicksAndStopRestoresTheStandardRate) {
    TestProgram t;
    show::stopTimer();  // never started: touches nothing
    EXPECT_EQ(t.machine().clock().timerDivisor(), 65536u);

    show::startTimer(60);
    EXPECT_EQ(t.machine().clock().timerDivisor(), 19886u);
    while (t.vars().TickCounter.load() < 60) t.machine().idle();
    EXPECT_NEAR(double(t.machine().showTimeMs()), 1000.0, 17.0);

    show::stopTimer();
    show::stopTimer();  // harmless a second time
    const uint32_t frozen = t.vars().TickCounter.load();
    const uint32_t start = t.machine().showTimeMs();
    while (t.machine().showTimeMs() - start < 200) t.machine().idle();
    EXPECT_EQ(t.vars().TickCounter.load(), frozen);

    show::startTimer(30);  // a new rate starts the count from zero
    EXPECT_EQ(t.vars().TickCounter.load(), 0u);
    while (t.vars().TickCounter.load() < 30) t.machine().idle();
    EXPECT_NEAR(double(t.machine().showTimeMs() - start), 1200.0, 40.0);
}

TEST(Timer, MillisecondWaitsTakeTheirTime) {
    TestProgram t;
    const uint32_t start = t.machine().showTimeMs();
    show::waitMilliseconds(8000);
    EXPECT_EQ(t.machine().showTimeMs() - start, 8000u);
}

// Counts the machine's passes through its yield point (it pumps a display's events at each).
struct PassCounter : platform::Display {
    int passes = 0;
    void refresh(const platform::Video&, uint64_t) override {}
    void pumpEvents() override { ++passes; }
};

// In real time a millisecond wait sleeps until something can happen: a tick, a refresh to show,
// its own end. 300 ms hold 18 ticks and 21 refreshes; waking at every millisecond would make 300
// passes.
TEST(Timer, ARealTimeMillisecondWaitWakesOnlyForTicksAndRefreshes) {
    platform::MachineOptions options;
    options.window = false;
    platform::Machine machine(options, std::make_unique<platform::ScriptedConsole>());
    auto counter = std::make_unique<PassCounter>();
    const PassCounter& count = *counter;
    machine.addDisplay(std::move(counter));
    show::ProgramRun run(machine, resources::ProgramId::PartOne);
    show::startTimer(60);
    const uint32_t start = machine.showTimeMs();
    show::waitMilliseconds(300);
    EXPECT_GE(machine.showTimeMs() - start, 300u);
    EXPECT_LE(count.passes, 60);
    show::stopTimer();
}

TEST(Program, EveryProgramStartsFromFreshVariables) {
    TestProgram t;
    t.vars().currentColour = 0x1234;
    t.vars().soundActive = 1;
    t.vars().randomState = 99;
    {
        show::ProgramRun second(t.machine(), resources::ProgramId::PartTwo);
        EXPECT_EQ(show::program().currentColour, 0);
        EXPECT_EQ(show::program().soundActive, 0);
        EXPECT_EQ(show::program().randomState, 1u);
        EXPECT_TRUE(show::isPartTwo());
    }
}

}  // namespace
