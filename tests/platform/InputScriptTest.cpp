// KEZ_INPUT script reading: every kind of line, and the messages for bad lines.
#include "hooks/input_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::script::EventKind;
using platform::script::ParseInputScript;

namespace {

// The script is deliberately out of order: a frame 3 line comes first and the dialog lines of
// frame 0 come last. It also mixes in a comment line, a blank line, a trailing comment, a CRLF
// ending and both hexadecimal and decimal key codes.
TEST(InputScriptTest, ReadsEveryEventInFrameOrder) {
    const std::string text =
        "# a comment line\n"
        "\n"
        "3 key down 0xC8   # up arrow\n"
        "1 mouse move 160 140\r\n"
        "2 mouse down 0\n"
        "2 mouse up 1\n"
        "2 wheel -2\n"
        "3 key up 200\n"
        "4 window resize 1024 700\n"
        "4 window maximize\n"
        "5 window deactivate\n"
        "6 window activate\n"
        "7 window close\n"
        "0 dialog click 1\n"
        "0 dialog select 1003 2\n"
        "0 dialog check 1007 1\n";
    auto parsed = ParseInputScript(text, "s.txt");
    ASSERT_EQ(parsed.error, "");
    struct Expected {
        long frame;
        EventKind kind;
        long a, b;
    };
    // Sorting by frame keeps the file's order within a frame, so frame 2 stays down, up, wheel.
    // Arguments that an event does not take are 0. The codes 0xC8 and 200 are the same number, so
    // the two key events are one key pressed and released.
    const std::vector<Expected> expected = {
        {0, EventKind::DialogClick, 1, 0},     {0, EventKind::DialogSelect, 1003, 2},
        {0, EventKind::DialogCheck, 1007, 1},  {1, EventKind::MouseMove, 160, 140},
        {2, EventKind::MouseDown, 0, 0},       {2, EventKind::MouseUp, 1, 0},
        {2, EventKind::Wheel, -2, 0},          {3, EventKind::KeyDown, 0xC8, 0},
        {3, EventKind::KeyUp, 200, 0},         {4, EventKind::WindowResize, 1024, 700},
        {4, EventKind::WindowMaximize, 0, 0},  {5, EventKind::WindowDeactivate, 0, 0},
        {6, EventKind::WindowActivate, 0, 0},  {7, EventKind::WindowClose, 0, 0},
    };
    // This has to stop the test on a mismatch, because the loop below indexes both lists by the
    // expected count.
    ASSERT_EQ(parsed.events.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(parsed.events[i].frame, expected[i].frame) << i;
        EXPECT_EQ(parsed.events[i].kind, expected[i].kind) << i;
        EXPECT_EQ(parsed.events[i].a, expected[i].a) << i;
        EXPECT_EQ(parsed.events[i].b, expected[i].b) << i;
    }
}

TEST(InputScriptTest, ABadLineIsNamedWithFileLineAndFault) {
    // A code can fail in two ways: 300 is outside 1 to 255, while 0x54 is inside it but belongs to
    // no key, and is printed in decimal as 84. Frame 0 is guarded from both sides: other events
    // may not use it, and dialog events may use nothing else.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"x key down 1", "expected a frame number, found 'x'"},
        {"1 jump", "unknown event 'jump'"},
        {"1 key", "expected 'down' or 'up' at the end of the line"},
        {"1 key sideways 1", "'key' takes 'down' or 'up', not 'sideways'"},
        {"1 key down 0x54", "key code 84 names no key"},
        {"1 key down 300", "a key code must be from 1 to 255, not 300"},
        {"1 mouse down 3", "a mouse button must be from 0 to 2, not 3"},
        {"1 mouse move 10", "expected a y position at the end of the line"},
        {"1 mouse move 10 20 30", "unexpected '30' at the end of the line"},
        {"1 window resize 0 100", "a width must be from 1 to 16384, not 0"},
        {"1 window spin", "unknown window action 'spin'"},
        {"0 key down 1", "frame 0 is only for dialog events; frames count from 1"},
        {"2 dialog click 1", "dialog events belong to frame 0"},
        {"0 dialog check 1007 2", "a check state must be from 0 to 1, not 2"},
        {"-1 key down 1", "a frame number must be from 0 to 2147483647, not -1"},
    };
    for (const auto& [line, what] : cases) {
        // The bad line stands third, after a good line and a comment, so the expected "in.txt:3:"
        // also shows that comment lines are counted. The good line after it must not change the
        // error.
        auto parsed = ParseInputScript("1 key down 1\n# fine so far\n" + line + "\n4 key up 1\n", "in.txt");
        EXPECT_EQ(parsed.error, "in.txt:3: " + what) << line;
        EXPECT_TRUE(parsed.events.empty());
    }
}

}  // namespace
