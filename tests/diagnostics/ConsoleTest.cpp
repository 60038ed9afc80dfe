// Console: the colour-code scan on both outputs, the history, the pending buffer and the
// failure paths of opening the outputs.
#include "diagnostics/Console.h"
#include "support/TempDirectory.h"
#include "testing/platform_testing.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

using platform::testing::Fault;
using testsupport::ReadFile;

namespace {

// Text attributes as the terminal shows them.
const std::string kGrey = "\x1b[0m";
const std::string kWhite = "\x1b[97m";
const std::string kYellow = "\x1b[93m";
const std::string kRed = "\x1b[91m";

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override { platform::testing::Reset(); }
    void TearDown() override {
        Console::DeInit();
        platform::testing::Reset();
    }
    // Destroyed after TearDown has run, so the console has closed system.log before its directory
    // goes away.
    testsupport::TempDirectory directory;
};

struct ScanCase {
    const char* line;
    std::string screen;  // bytes on the screen console
    std::string log;     // bytes in the log file
};

TEST_F(ConsoleTest, ColourCodesDriveTheScreenAndAreRemovedFromTheLog) {
    // In "$$$1x" the first two signs make one literal "$", then "$1" switches to white, so the log
    // holds "$x". The unknown codes "$9" and "$A" select grey as "$0" does, and a single "$" at
    // the end of a line stays as text.
    const std::vector<ScanCase> cases = {
        {"$3Error$0: Texture::BeginDraw() failed!",
         kGrey + kRed + "Error" + kGrey + ": Texture::BeginDraw() failed!\r\n",
         "Error: Texture::BeginDraw() failed!\r\n"},
        {"a$1b$2c", kGrey + "a" + kWhite + "b" + kYellow + "c\r\n", "abc\r\n"},
        {"$2x", kGrey + kYellow + "x\r\n", "x\r\n"},
        {"cost $$5", kGrey + "cost $5\r\n", "cost $5\r\n"},
        {"$$$1x", kGrey + "$" + kWhite + "x\r\n", "$x\r\n"},
        {"x$9y$Az$0", kGrey + "x" + kGrey + "y" + kGrey + "z" + kGrey + "\r\n", "xyz\r\n"},
        {"ends with $", kGrey + "ends with $\r\n", "ends with $\r\n"},
        {"$", kGrey + "$\r\n", "$\r\n"},
    };
    testsupport::StdoutCapture screen(testsupport::StdoutCapture::Sink::Terminal);
    Console::Init(Console::ConsoleScreen | Console::ConsoleFile);
    for (const ScanCase& scan : cases) {
        // Discards what Init or the previous case printed, so the next Take returns the bytes of
        // this line alone.
        screen.Take();
        // The log keeps growing through the loop, so each case compares only what was added beyond
        // this size.
        std::size_t logBefore = ReadFile("system.log").size();
        Console::AddLine(scan.line);
        EXPECT_EQ(screen.Take(), scan.screen) << scan.line;
        EXPECT_EQ(ReadFile("system.log").substr(logBefore), scan.log) << scan.line;
        EXPECT_EQ(Console::GetLine(0), scan.line) << "the history keeps the line as reported";
    }
    // Closes the console while the capture still exists; TearDown would run only after this local
    // object is destroyed.
    Console::DeInit();
}

// Colour sequences are for terminals: a file or pipe, or a terminal whose user set NO_COLOR,
// gets the text as the log does.
TEST_F(ConsoleTest, ScreenOutputThatIsNoTerminalOrRefusesColourGetsPlainText) {
    struct PlainCase {
        testsupport::StdoutCapture::Sink sink;
        const char* noColour;
    };
    // Each case has a single reason for plain text: the first is not a terminal, the second is one
    // but has NO_COLOR set.
    for (const PlainCase& plain : {PlainCase{testsupport::StdoutCapture::Sink::File, nullptr},
                                   PlainCase{testsupport::StdoutCapture::Sink::Terminal, "1"}}) {
        // Set before Init, so the variable is in place whenever the console looks at it.
        if (plain.noColour) setenv("NO_COLOR", plain.noColour, 1);
        testsupport::StdoutCapture screen(plain.sink);
        Console::Init(Console::ConsoleScreen);
        screen.Take();
        Console::AddLine("$3Error$0: cost $$5");
        EXPECT_EQ(screen.Take(), "Error: cost $5\r\n");
        Console::DeInit();
        // The environment belongs to the whole process, so a variable left set would take the
        // colours from later tests.
        unsetenv("NO_COLOR");
    }
}

// What a text argument brings is printed as it is: its "$" never becomes a colour code. The
// format's own codes and every other conversion work as printf's.
TEST_F(ConsoleTest, TextArgumentsKeepTheirDollarSigns) {
    testsupport::StdoutCapture screen(testsupport::StdoutCapture::Sink::Terminal);
    Console::Init(Console::ConsoleScreen | Console::ConsoleFile);
    screen.Take();
    const std::size_t logBefore = ReadFile("system.log").size();
    // Both strings contain "$3", but only the one in the format is a code: it turns the screen red
    // and vanishes from the log, while the one in the file name reaches both outputs as text.
    Console::Print("$3Error:$0 File \"%s\" (%d)", "data/price$3tag.kbi", 7);
    EXPECT_EQ(ReadFile("system.log").substr(logBefore), "Error: File \"data/price$3tag.kbi\" (7)\r\n");
    EXPECT_EQ(screen.Take(), kGrey + kRed + "Error:" + kGrey + " File \"data/price$3tag.kbi\" (7)\r\n");
    // The values are picked to show a wrong argument width: 1LL << 40 does not fit in 32 bits, and
    // 4000000000 exceeds the largest signed 32-bit number. "%-4d" pads 7 on the right to four
    // characters.
    Console::Print("%5.2f|%-4d|%x|%lld|%zu|%c|%%|%u|%g|%03d", 3.14159, 7, 255u, 1LL << 40, std::size_t{9}, 'q', 4000000000u,
                   0.5, 4);
    EXPECT_EQ(Console::GetLine(0), " 3.14|7   |ff|1099511627776|9|q|%|4000000000|0.5|004");
}

TEST_F(ConsoleTest, HistoryKeepsTheLastTwentyLines) {
    for (int i = 1; i <= 21; ++i) Console::Print("line %d", i);
    EXPECT_EQ(Console::GetLine(0), "line 21");
    EXPECT_EQ(Console::GetLine(19), "line 2");
    EXPECT_EQ(Console::GetLine(20), "");
    EXPECT_EQ(Console::GetLine(-1), "");
}

TEST_F(ConsoleTest, PendingLinesAreWrittenAtInitBeforeItsOwnLines) {
    Console::Print("first pending");
    Console::Print("$3second$0 pending");
    Console::Init(Console::ConsoleFile);
    std::string log = ReadFile("system.log");
    std::size_t first = log.find("first pending\r\n");
    std::size_t second = log.find("second pending\r\n");
    std::size_t opened = log.find("Console::Init> Opened console for File Output\r\n");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    ASSERT_NE(opened, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_LT(second, opened);
    EXPECT_EQ(log.find('$'), std::string::npos) << "codes never reach the log";

    // Written once: a second opening does not repeat them.
    Console::DeInit();
    Console::Init(Console::ConsoleFile);
    log = ReadFile("system.log");
    // The search starts one character past the first match, so anything it finds would be a second
    // copy.
    EXPECT_EQ(log.find("first pending", first + 1), std::string::npos);
}

TEST_F(ConsoleTest, APendingBufferWithoutOutputsKeepsOnlyItsNewestMegabyte) {
    // 3,000 lines of 1,000 bytes (about 3 MB), as a long run without outputs reports them.
    const std::string filler(990, 'x');
    // Each line takes 997 bytes in the log: four digits, a space, 990 filler characters and the
    // line end. All 3,000 come to 2,991,000 bytes, well above the limit.
    for (int i = 0; i < 3000; ++i) Console::Print("%04d %s", i, filler.c_str());
    Console::Init(Console::ConsoleFile);
    const std::string log = ReadFile("system.log");
    // 1u << 20 is 1,048,576 bytes; the extra 100 leave room for the line that Init itself adds.
    EXPECT_LE(log.size(), (1u << 20) + 100);
    EXPECT_EQ(log.find("0000 "), std::string::npos) << "the oldest lines are dropped";
    EXPECT_NE(log.find("2999 " + filler + "\r\n"), std::string::npos) << "the newest line is kept";
    // For a whole first line such as "1949 xxx" the first space is at 4 and the first "x" at 5. A
    // log that began inside the filler would have its first "x" at 0, ahead of any space.
    EXPECT_EQ(log.find_first_of('x'), log.find(' ') + 1) << "whole lines only: the log starts with a line's number";
}

TEST_F(ConsoleTest, FileThenScreenInitLinesAndTheDeInitLines) {
    testsupport::StdoutCapture screen;
    Console::Init(Console::ConsoleScreen | Console::ConsoleFile);
    // Index 0 is the newest line, so the file is opened before the screen although the flags name
    // the screen first.
    EXPECT_EQ(Console::GetLine(1), "Console::Init> Opened console for File Output");
    EXPECT_EQ(Console::GetLine(0), "Console::Init> Opened console for Screen Output");
    Console::DeInit();
    EXPECT_EQ(Console::GetLine(1), "Console::DeInit> Closing console");
    EXPECT_EQ(Console::GetLine(0), std::string(45, '-'));
    std::string log = ReadFile("system.log");
    EXPECT_NE(log.find("Console::DeInit> Closing console\r\n" + std::string(45, '-') + "\r\n"),
              std::string::npos);

    // After DeInit lines collect again; the next run appends to the same file.
    Console::Print("between runs");
    Console::Init(Console::ConsoleFile);
    Console::Print("second run");
    std::string appended = ReadFile("system.log");
    // The earlier log must be an unchanged prefix of the new one, which shows that reopening
    // neither truncates nor rewrites the file.
    EXPECT_EQ(appended.substr(0, log.size()), log);
    EXPECT_NE(appended.find("second run\r\n", log.size()), std::string::npos);
}

TEST_F(ConsoleTest, FormattedLinesUpTo1999CharactersArriveWholeAndLongerOnesAreCut) {
    Console::Init(Console::ConsoleFile);
    std::string exact(1999, 'x');
    Console::Print("%s", exact.c_str());
    EXPECT_EQ(Console::GetLine(0), exact);
    EXPECT_NE(ReadFile("system.log").find(exact + "\r\n"), std::string::npos);

    // 1990 + 16 = 2006 characters, so the cut at 1999 keeps the nine characters "012345678" of the
    // tail and drops the last seven.
    std::string longer = std::string(1990, 'y') + "0123456789abcdef";
    Console::Print("%s", longer.c_str());
    EXPECT_EQ(Console::GetLine(0), longer.substr(0, 1999));
}

TEST_F(ConsoleTest, AllocConsoleFailureShowsTheBoxAndThrows) {
    platform::testing::InjectFault(Fault::AllocConsole);
    try {
        Console::Init(Console::ConsoleScreen);
        // FAIL leaves the test at once, so the box check below runs only after Init has thrown.
        FAIL() << "Init returned";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "AllocConsole() failed!");
    }
    EXPECT_EQ(platform::testing::ShownMessageBoxes(),
              std::vector<std::string>{"Error!|Application failed on AllocConsole()!"});
}

// Pairs a fault with the flags that make Init reach the failing call, and with the one box it must
// show.
struct OpenFailure {
    Fault fault;
    int flags;
    const char* box;
};

TEST_F(ConsoleTest, OutputsThatCannotOpenAreReportedAndTheRunGoesOn) {
    const std::vector<OpenFailure> failures = {
        {Fault::GetStdHandle, Console::ConsoleScreen,
         "Warning!|Opening the console failed! Application will continue without it."},
        {Fault::CreateFile, Console::ConsoleFile,
         "Warning!|Opening the file for logging failed! Application will continue without it."},
        {Fault::SetFilePointer, Console::ConsoleFile, "Warning!|Seeking the file for logging failed!"},
    };
    for (const OpenFailure& failure : failures) {
        // Clears the boxes and the fault of the previous round, so the comparison below can expect
        // exactly one box.
        platform::testing::Reset();
        testsupport::StdoutCapture screen;
        platform::testing::InjectFault(failure.fault);
        Console::Print("kept in pending");
        Console::Init(failure.flags);
        EXPECT_EQ(platform::testing::ShownMessageBoxes(), std::vector<std::string>{failure.box});
        EXPECT_EQ(screen.Take(), "") << failure.box;
        // The Init line is added all the same; it reaches the history only.
        EXPECT_NE(Console::GetLine(0).find("Console::Init> Opened console for"), std::string::npos);
        // An absent file also reads as an empty string, so this check covers both a log that was
        // never created and one that was opened but could not be positioned.
        EXPECT_EQ(ReadFile("system.log"), "") << failure.box;
        Console::DeInit();
    }
}

TEST_F(ConsoleTest, ASeekFailureNeverOverwritesTheLogOfEarlierRuns) {
    Console::Init(Console::ConsoleFile);
    Console::Print("earlier run");
    Console::DeInit();
    std::string before = ReadFile("system.log");
    // Injected only now, because the first run must write its log normally to leave something that
    // could be overwritten.
    platform::testing::InjectFault(Fault::SetFilePointer);
    Console::Init(Console::ConsoleFile);
    Console::Print("this run");
    // A newly opened file is positioned at its start, so writing without the seek to the end would
    // replace the earlier lines. The console therefore writes nothing to the file, not even "this
    // run".
    EXPECT_EQ(ReadFile("system.log"), before);
}

}  // namespace
