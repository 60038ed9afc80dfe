// The command line: --view with decimals of any length, --render and its options, and a message
// naming the option for every bad one.
#include "ExplorerOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each test hands ExplorerOptions::Parse an argument list and checks either the filled options or
// the exact refusal text. Parse returns false on refusal and puts the message in its error string,
// so accepted cases print that string when they fail. The accepted lists then check what the
// options hold: the exact view, the plane it starts on and the render settings. The refused ones
// run from one table, so a new rule needs only a new row.
TEST(ExplorerOptionsTest, ViewTakesDecimalsOfAnyLength) {
    // This gives 310 decimals, far more than a double's 17 or so significant digits, so a parser
    // that went through double would lose nearly all of them.
    const std::string longRe = "-1.7490812690" + std::string(300, '3');
    ExplorerOptions options;
    std::string error;
    ASSERT_TRUE(ExplorerOptions::Parse({"--view", longRe, "0.000000000000000000001", "1e-300"}, options, error)) << error;
    // The view is tested with ASSERT because the lines below dereference it, and a null one would
    // crash the test instead of failing it.
    ASSERT_TRUE(options.view);
    // The centre is read back as a double here, so the long text is expected as its nearest
    // double, -1.7490812690333333.
    EXPECT_EQ(options.view->CentreX(), -1.7490812690333333);
    EXPECT_EQ(options.view->CentreY(), 1e-21);
    EXPECT_EQ(options.view->HalfExtent(), 1e-300);
    // Every digit kept: the centre differs from one with the last digit changed.
    ExplorerOptions other;
    // Only the last 3 becomes a 4, a change of 1e-310. Both centres round to the same double, so
    // the views can differ only if the comparison uses the exact digits.
    ASSERT_TRUE(ExplorerOptions::Parse({"--view", longRe.substr(0, longRe.size() - 1) + "4", "0.000000000000000000001", "1e-300"},
                                       other, error));
    EXPECT_FALSE(*options.view == *other.view);

    ExplorerOptions none;
    EXPECT_TRUE(ExplorerOptions::Parse({}, none, error));
    EXPECT_FALSE(none.view);
}

// A location as L notes it is read whole after --view, and --formula and --julia say the same.
TEST(ExplorerOptionsTest, ANotedLocationWithItsPlaneIsReadWhole) {
    // The first form puts the bare words straight after the three view values; the second puts
    // --julia ahead of --view, so the order of the options must not matter.
    const std::vector<std::vector<std::string>> forms = {
        {"--view", "0.1", "0.2", "1e-30", "formula", "burning-ship", "julia", "-0.5", "-0.30000000000000000000001"},
        {"--julia", "-0.5", "-0.30000000000000000000001", "--view", "0.1", "0.2", "1e-30", "--formula", "burning-ship"},
    };
    for (const std::vector<std::string>& arguments : forms) {
        ExplorerOptions options;
        std::string error;
        ASSERT_TRUE(ExplorerOptions::Parse(arguments, options, error)) << error;
        ASSERT_TRUE(options.view);
        // The argument stands for the saved formula. Passing mandelbrot shows that a formula from
        // the command line wins over it.
        const Plane plane = options.StartingPlane("mandelbrot");
        EXPECT_EQ(plane.formula, Formula::kBurningShip);
        EXPECT_TRUE(plane.julia);
        // The final 1 of the imaginary part would vanish in a double, leaving -0.3, so the text
        // matches only if the constant keeps its digits.
        EXPECT_EQ(plane.NoteText(), " formula burning-ship julia -0.5 -0.30000000000000000000001");
    }
    // Without --formula the saved formula holds; an unknown saved one falls back to z^2 + c.
    ExplorerOptions none;
    EXPECT_EQ(none.StartingPlane("multibrot3").formula, Formula::kMultibrot3);
    EXPECT_TRUE(none.StartingPlane("nonsense").IsDefault());
}

TEST(ExplorerOptionsTest, BadOptionsAreRefusedWithTheirName) {
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    // Some rows sit on a border. 1e-1005 would underflow to 0 as a double, yet must be reported as
    // too deep and not as "not above 0". 65537 is one past the limit, and 1e3 is refused although
    // its value is in range. For the constant 1.5 1.5 the distance counts, not each part: the root
    // of 4.5 is about 2.12, above 2.
    const Case cases[] = {
        {{"--view", "0", "1"}, "--view needs RE IM HALF"},
        {{"--view", "0.5x", "0", "1"}, "--view: the centre's real part \"0.5x\" is not a decimal number"},
        {{"--view", "0", "", "1"}, "--view: the centre's imaginary part \"\" is not a decimal number"},
        {{"--view", "0", "0", "nan"}, "--view: the half-extent \"nan\" is not a decimal number"},
        {{"--view", "0", "0", "inf"}, "--view: the half-extent \"inf\" is not a decimal number"},
        {{"--view", "0", "0", "0"}, "--view: the half-extent \"0\" is not above 0"},
        {{"--view", "0", "0", "-1e-5"}, "--view: the half-extent \"-1e-5\" is not above 0"},
        {{"--view", "63.5", "0", "1"}, "--view: the view lies beyond the edge of the plane"},
        {{"--view", "0", "0", "1e-1005"}, "--view: the view lies beyond the deepest zoom supported (half-extent 1e-1000)"},
        {{"--zoom", "3"}, "unknown option \"--zoom\""},
        {{"--view", "0", "0", "1", "extra"}, "unknown option \"extra\""},
        {{"--render", "0", "5", "x.png"}, "--render: WIDTH \"0\" is not a whole number from 1 to 65536"},
        {{"--render", "10", "65537", "x.png"}, "--render: HEIGHT \"65537\" is not a whole number from 1 to 65536"},
        {{"--render", "1e3", "5", "x.png"}, "--render: WIDTH \"1e3\" is not a whole number from 1 to 65536"},
        {{"--render", "10", "10", ""}, "--render: FILE is empty"},
        {{"--render", "10", "10"}, "--render needs WIDTH HEIGHT FILE"},
        {{"--render", "10", "10", "x.png", "--passes", "0"}, "--passes: N \"0\" is not a whole number from 1 to 2147483647"},
        {{"--passes", "5"}, "--passes goes only with --render"},
        {{"--keep-partial"}, "--keep-partial goes only with --render"},
        {{"--render", "10", "10", "x.png", "--passes", "5", "--until-settled"},
         "--passes, --iterations and --until-settled exclude each other"},
        {{"--render", "10", "10", "x.png", "--iterations", "600", "--passes", "5"},
         "--passes, --iterations and --until-settled exclude each other"},
        {{"--render", "10", "10", "x.png", "--iterations", "-1"},
         "--iterations: N \"-1\" is not a whole number from 1 to 2147483647"},
        {{"--iterations", "5"}, "--iterations goes only with --render"},
        {{"--formula", "mandelbar"},
         "--formula: there is no formula \"mandelbar\" (there are mandelbrot, burning-ship, multibrot3)"},
        {{"--julia", "0.3"}, "--julia needs RE IM"},
        {{"--julia", "0.3", "i"}, "--julia: the Julia constant \"0.3 i\" is not two finite decimal numbers"},
        {{"--julia", "1.5", "1.5"}, "--julia: the Julia constant 1.5 1.5 lies farther than 2 from 0"},
        // The bare words of a noted location go only right after --view's values.
        {{"formula", "burning-ship"}, "unknown option \"formula\""},
        {{"--view", "0", "0", "1", "--formula", "multibrot3", "julia", "0", "0"}, "unknown option \"julia\""},
    };
    for (const Case& c : cases) {
        // Fresh options and a fresh message for each row keep one refusal from leaking into the
        // next check.
        ExplorerOptions options;
        std::string error;
        EXPECT_FALSE(ExplorerOptions::Parse(c.arguments, options, error)) << c.message;
        EXPECT_EQ(error, c.message);
    }
    EXPECT_NE(ExplorerOptions::Usage("Orbisca").find("--view RE IM HALF"), std::string::npos);
    EXPECT_NE(ExplorerOptions::Usage("Orbisca").find("--render WIDTH HEIGHT FILE"), std::string::npos);

    ExplorerOptions render;
    std::string error;
    // The accepted counterpart to the table: --passes and --keep-partial, refused there on their
    // own, are taken once --render is present.
    ASSERT_TRUE(ExplorerOptions::Parse({"--render", "640", "480", "out.png", "--passes", "200", "--keep-partial"}, render,
                                       error))
        << error;
    EXPECT_TRUE(render.render && render.keepPartial);
    EXPECT_EQ(render.renderWidth, 640);
    EXPECT_EQ(render.renderHeight, 480);
    EXPECT_EQ(render.renderFile, "out.png");
    EXPECT_EQ(render.passes, 200u);
}

}  // namespace
