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
    // Blocks of every size the programs ask for, each written at all 65536 offsets: no block's
    // room reaches into another's (the sanitizer build also sees a write past any one of them).
    const int32_t sizes[] = {1, 0, 16, 768, 64000};
    std::vector<uint8_t*> blocks;
    for (const int32_t bytes : sizes) {
        blocks.push_back(show::allocBlock(bytes));
        ASSERT_NE(blocks.back(), nullptr) << bytes;
    }
    for (size_t b = 0; b < blocks.size(); ++b) std::fill(blocks[b], blocks[b] + 65536, uint8_t(b + 1));
    for (size_t b = 0; b < blocks.size(); ++b) {
        EXPECT_EQ(std::count(blocks[b], blocks[b] + 65536, uint8_t(b + 1)), 65536) << sizes[b];
    }
    for (uint8_t* block : blocks) show::freeBlock(block);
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

TEST(AllocBlock, ExactlyTheChosenRequestFails) {
    TestProgram t;
    platform::Memory& memory = t.machine().memory();
    const uint64_t before = memory.requests();
    memory.failRequest(before + 3);
    EXPECT_NE(show::allocBlock(16), nullptr);
    EXPECT_NE(show::allocBlock(16), nullptr);
    EXPECT_EQ(show::allocBlock(16), nullptr);  // the failed one is counted too
    EXPECT_NE(show::allocBlock(16), nullptr);
    EXPECT_EQ(memory.requests(), before + 4);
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

TEST(Timer, StopBeforeAnyStartTouchesNeitherTheChipNorTheHandler) {
    TestProgram t;
    // The chip and the interrupt as something else left them.
    int calls = 0;
    t.machine().clock().programTimer(12345);
    t.machine().clock().setTickHandler([&] { ++calls; });
    show::stopTimer();
    EXPECT_EQ(t.machine().clock().timerDivisor(), 12345u);
    const uint64_t until = t.machine().clock().now() + 12345 * 3;
    while (t.machine().clock().now() < until) t.machine().idle();
    EXPECT_EQ(calls, 3);
    t.machine().clock().setTickHandler(nullptr);
}

TEST(Timer, StartCountsTicksAndStopRestoresTheStandardRate) {
    TestProgram t;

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

// A scene that runs at 30 Hz changes the rate as stop and start, and back to 60 Hz the same way:
// each start counts from zero at its own rate.
TEST(Timer, TheRateGoesTo30AndBackTo60) {
    TestProgram t;
    platform::Clock& clock = t.machine().clock();
    show::startTimer(60);
    while (t.vars().TickCounter.load() < 10) t.machine().idle();
    struct Step { uint16_t rate; uint32_t divisor; };
    for (const Step s : {Step{30, 39772}, Step{60, 19886}}) {
        SCOPED_TRACE(s.rate);
        show::stopTimer();
        show::startTimer(s.rate);
        EXPECT_EQ(clock.timerDivisor(), s.divisor);
        EXPECT_EQ(t.vars().TickCounter.load(), 0u);
        const uint64_t from = clock.now();
        while (clock.now() < from + uint64_t(s.divisor) * 15 + 1) t.machine().idle();
        EXPECT_EQ(t.vars().TickCounter.load(), 15u);  // a quarter or half a second, tick for tick
    }
    show::stopTimer();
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
