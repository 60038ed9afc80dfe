// View navigation: panning keeps the computed points, the zoom keys, reset, the right-click
// zoom-out and the drag box. Input state is set directly, one Navigate call per frame.
#include "OrbiscaApp.h"
#include "ViewHistory.h"
#include "input/Input.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kSide = PointField::kSide;

struct PointState {
    double zRe, zIm, cRe, cIm;
    std::uint32_t count;

    // Bit for bit, so that kept NaN and infinite orbits compare equal.
    bool operator==(const PointState& other) const {
        return std::memcmp(&zRe, &other.zRe, sizeof zRe) == 0 && std::memcmp(&zIm, &other.zIm, sizeof zIm) == 0 &&
               std::memcmp(&cRe, &other.cRe, sizeof cRe) == 0 && std::memcmp(&cIm, &other.cIm, sizeof cIm) == 0 &&
               count == other.count;
    }
};

class NavigationTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(Input::keys, 0, sizeof Input::keys);
        for (int b = 0; b < 3; ++b) Input::mouseButtons[b] = Input::prevMouseButtons[b] = 0;
        Input::mouseX = Input::mouseY = 0;
        Input::mouseDeltaZ = 0;
        app.Init(1, nullptr);
    }
    void Hold(std::vector<int> codes) {
        std::memset(Input::keys, 0, sizeof Input::keys);
        for (int code : codes) Input::keys[code] = 1;
    }
    // One frame with the buttons in the given state and the mouse at image pixel (x, y).
    void Frame(bool left, bool right, int x, int y) {
        for (int b = 0; b < 3; ++b) Input::prevMouseButtons[b] = Input::mouseButtons[b];
        Input::mouseButtons[0] = left ? 128 : 0;
        Input::mouseButtons[1] = right ? 128 : 0;
        Input::mouseX = x + 60;
        Input::mouseY = y + 40;
        app.Navigate();
    }
    PointState Point(int index) const {
        const PointStorage& p = app.field.Points();
        const PointField::PointState state = app.field.State(index);
        return {state.zRe, state.zIm, p.CRe(index), p.CIm(index), state.count};
    }
    void ExpectFreshFieldOverView() {
        EXPECT_EQ(app.field.iterationCount, 0);
        EXPECT_EQ(app.field.activeCount, PointField::kPoints);
        EXPECT_EQ(app.field.Points().CRe(0), app.centreX - app.halfExtentX);
        EXPECT_EQ(app.field.Points().CIm(0), app.centreY - app.halfExtentY);
    }
    OrbiscaApp app;
};

struct PanCase {
    std::vector<int> keys;
    int dx, dy;
};

// F steps through the formulas, each at its home view, and round to z^2 + c; J takes the Julia
// set of the c under the mouse, J again the view it left; Backspace undoes each change of plane.
TEST_F(NavigationTest, FAndJChangeThePlaneAndBackspaceUndoesEach) {
    testsupport::TempDirectory directory;  // F keeps the formula in orbisca.ini
    auto press = [&](int key, int x, int y) {
        Hold({key});
        Frame(false, false, x, y);
        Hold({});
        Frame(false, false, x, y);
    };
    const ExactView start(-0.5, 0.5, 0.25);
    app.ShowView(start);
    app.SetupFieldForView();
    const Formula order[] = {Formula::kBurningShip, Formula::kMultibrot3, Formula::kMandelbrot};
    for (const Formula formula : order) {
        press(kez::key::F, -100, -100);
        const Plane& plane = app.field.CurrentPlane();
        EXPECT_EQ(plane.formula, formula);
        EXPECT_FALSE(plane.julia);
        EXPECT_EQ(app.centreX, plane.HomeView().re);
        EXPECT_EQ(app.halfExtentY, plane.HomeView().half);
    }
    press(kez::key::Back, -100, -100);
    EXPECT_EQ(app.field.CurrentPlane().formula, Formula::kMultibrot3) << "back to the formula before";
    press(kez::key::Back, -100, -100);
    press(kez::key::Back, -100, -100);
    EXPECT_TRUE(app.field.CurrentPlane().IsDefault());
    EXPECT_TRUE(app.CurrentView() == start);

    // The mouse over grid pixel (384, 128): c = -0.5 + 0.25 * (2 * 384 / 512 - 1) + i (0.5 - 0.125).
    press(kez::key::J, 384, 128);
    const Plane julia = app.field.CurrentPlane();
    ASSERT_TRUE(julia.julia);
    EXPECT_EQ(julia.juliaRe, -0.375);
    EXPECT_EQ(julia.juliaIm, 0.375);
    EXPECT_EQ(app.centreX, 0.0);
    EXPECT_EQ(app.halfExtentY, julia.HomeView().half);
    EXPECT_NE(app.StatusLine().find("[mandelbrot Julia set of -0.375 0.375]"), std::string::npos) << app.StatusLine();
    EXPECT_EQ(app.field.Points().CRe(0), -0.375) << "every point's c is the constant";
    EXPECT_EQ(app.field.Points().ZRe(0), app.centreX - app.halfExtentX) << "and its z starts at the grid point";
    Hold({kez::key::Q});
    Frame(false, false, -100, -100);
    const ExactView zoomed = app.CurrentView();
    press(kez::key::J, 384, 128);
    EXPECT_TRUE(app.field.CurrentPlane().IsDefault());
    EXPECT_TRUE(app.CurrentView() == start) << "J goes back to the view it left";
    press(kez::key::Back, -100, -100);
    EXPECT_TRUE(app.field.CurrentPlane() == julia);
    EXPECT_TRUE(app.CurrentView() == zoomed);

    // A c farther than 2 from 0 has no Julia set here: the plane stays, and the status says why.
    press(kez::key::J, 0, 0);  // a Julia set's points are starts: back to the parameter plane
    app.ShowView(ExactView(3.0, 0.0, 0.5));
    app.SetupFieldForView();
    press(kez::key::J, 256, 256);
    EXPECT_FALSE(app.field.CurrentPlane().julia);
    EXPECT_NE(app.CurrentNotice().find("no Julia set"), std::string::npos) << app.CurrentNotice();
}

// The history keeps the last 256 views each way: after 257 steps the oldest is gone, the others
// come back newest first and go forward again in order; a new step forgets the way forward.
TEST(ViewHistoryTest, KeepsTheLast256ViewsEachWay) {
    using Change = ViewHistory::Change;
    ViewHistory history;
    for (int k = 0; k < 257; ++k) history.Note(ExactView(k, 0.0, 1.0), Plane{}, Change::kStep, 0, 1000);
    EXPECT_EQ(history.Size(), 256u);
    ExactView view(257, 0.0, 1.0);
    Plane plane;
    for (int k = 256; k >= 1; --k) {
        ASSERT_TRUE(history.Back(ExactView(view), Plane{}, view, plane)) << k;
        EXPECT_EQ(view.CentreX(), k) << "step " << k;
    }
    EXPECT_FALSE(history.Back(ExactView(view), Plane{}, view, plane));
    EXPECT_EQ(history.ForwardSize(), 256u);
    for (int k = 2; k <= 257; ++k) {
        ASSERT_TRUE(history.Forward(ExactView(view), Plane{}, view, plane)) << k;
        EXPECT_EQ(view.CentreX(), k) << "forward to " << k;
    }
    EXPECT_FALSE(history.Forward(ExactView(view), Plane{}, view, plane));
    history.Back(ExactView(view), Plane{}, view, plane);
    history.Note(view, Plane{}, Change::kStep, 0, 1000);
    EXPECT_EQ(history.ForwardSize(), 0u) << "a new step forgets the way forward";
}

// Wheel notches within half a second of the one before are one step, across frames without a
// change and across the clock's wrap; a longer pause or another change between starts a new one.
TEST(ViewHistoryTest, WheelNotchesCloseTogetherAreOneStep) {
    using Change = ViewHistory::Change;
    struct Note {
        Change change;
        std::uint32_t milliseconds;
    };
    struct Case {
        const char* what;
        std::vector<Note> notes;
        std::size_t steps;
    };
    const std::uint32_t nearWrap = 0xFFFFFFFFu - 199;  // ticks are milliseconds here
    const Case cases[] = {
        {"notches 400 ms apart", {{Change::kWheel, 0}, {Change::kNone, 200}, {Change::kWheel, 400}, {Change::kWheel, 800}}, 1},
        {"exactly 500 ms apart", {{Change::kWheel, 1000}, {Change::kWheel, 1500}}, 1},
        {"a pause of 501 ms", {{Change::kWheel, 0}, {Change::kWheel, 300}, {Change::kWheel, 801}}, 2},
        {"a pan between", {{Change::kWheel, 0}, {Change::kPan, 100}, {Change::kWheel, 200}}, 3},
        {"across the wrap", {{Change::kWheel, nearWrap}, {Change::kWheel, 100}}, 1},
    };
    for (const Case& c : cases) {
        ViewHistory history;
        for (const Note& note : c.notes) history.Note(ExactView(), Plane{}, note.change, note.milliseconds, 1000);
        EXPECT_EQ(history.Size(), c.steps) << c.what;
    }
}

TEST_F(NavigationTest, PanningKeepsEveryPointThatStaysInViewAndRestartsTheStrips) {
    const std::vector<PanCase> cases = {
        {{kez::key::Right, kez::key::Down}, 5, 5},
        {{kez::key::Left, kez::key::Up}, -5, -5},
        {{kez::key::Left}, -5, 0},
        {{kez::key::Down}, 0, 5},
    };
    for (const PanCase& pan : cases) {
        app.Init(1, nullptr);
        for (int pass = 0; pass < 30; ++pass) app.field.IterateOrbisca();
        std::vector<PointState> before(PointField::kPoints);
        for (int i = 0; i < PointField::kPoints; ++i) before[i] = Point(i);
        const int iterations = app.field.iterationCount;
        const double centreX = app.centreX + pan.dx * app.halfExtentX * 2 * (1.0 / 512);
        const double centreY = app.centreY + pan.dy * app.halfExtentY * 2 * (1.0 / 512);

        Hold(pan.keys);
        app.Navigate();
        ASSERT_EQ(app.centreX, centreX);
        ASSERT_EQ(app.centreY, centreY);
        EXPECT_EQ(app.field.iterationCount, iterations) << "a pan keeps the iteration count";

        const double left = centreX - app.halfExtentX, right = centreX + app.halfExtentX;
        const double top = centreY - app.halfExtentY, bottom = centreY + app.halfExtentY;
        int kept = 0;
        for (int row = 0; row < kSide; ++row) {
            for (int column = 0; column < kSide; ++column) {
                const PointState now = Point(row * kSide + column);
                const int sourceRow = row + pan.dy, sourceColumn = column + pan.dx;
                if (sourceRow >= 0 && sourceRow < kSide && sourceColumn >= 0 && sourceColumn < kSide) {
                    const PointState& was = before[sourceRow * kSide + sourceColumn];
                    ASSERT_TRUE(now == was) << row << "," << column;
                    ++kept;
                } else {
                    const double x = column * (right - left) * (1.0 / 512) + left;
                    const double y = row * (bottom - top) * (1.0 / 512) + top;
                    ASSERT_EQ(now.cRe, x) << row << "," << column;
                    ASSERT_EQ(now.cIm, y) << row << "," << column;
                    ASSERT_EQ(now.zRe, PointStorage::kZStartsAtC ? x : 0.0);
                    ASSERT_EQ(now.zIm, PointStorage::kZStartsAtC ? y : 0.0);
                    ASSERT_EQ(now.count, 0u);
                }
            }
        }
        EXPECT_EQ(kept, (kSide - std::abs(pan.dx)) * (kSide - std::abs(pan.dy)));
        // The active list is rebuilt over the shifted field.
        int active = 0;
        for (int i = 0; i < PointField::kPoints; ++i) active += (Point(i).count & PointField::kEscaped) == 0;
        EXPECT_EQ(app.field.activeCount, active);
        EXPECT_EQ(app.field.convergingCount, active);
    }
}

TEST_F(NavigationTest, OppositeKeysCancel) {
    for (int pass = 0; pass < 5; ++pass) app.field.IterateOrbisca();
    Hold({kez::key::Left, kez::key::Right, kez::key::Up, kez::key::Down});
    app.Navigate();
    EXPECT_EQ(app.centreX, -0.75);
    EXPECT_EQ(app.centreY, 0.0);
    EXPECT_EQ(app.field.iterationCount, 5 * PointStorage::kStepsPerPass);
}

TEST_F(NavigationTest, QZoomsInFifteenPercentPerFrameAndAZoomsOut) {
    double expected = 1.3;
    Hold({kez::key::Q});
    for (int frame = 0; frame < 3; ++frame) {
        app.field.IterateOrbisca();
        app.Navigate();
        expected *= 0.85;
        EXPECT_EQ(app.halfExtentX, expected);
        EXPECT_EQ(app.halfExtentY, expected);
        ExpectFreshFieldOverView();
    }
    Hold({kez::key::A});
    for (int frame = 0; frame < 10; ++frame) {
        app.Navigate();
        expected /= 0.85;
    }
    EXPECT_EQ(app.halfExtentY, expected);
    EXPECT_GT(app.halfExtentY, 3.0);
}

// Held long enough, A stops where the view reaches the plane's edge and Q at the finest view
// supported; every number of the view and of the status stays finite, and the status says which
// limit was met.
TEST_F(NavigationTest, ZoomKeysStopAtThePlanesEdgeAndAtTheFinestViewSupported) {
    Hold({kez::key::A});
    for (int frame = 0; frame < 5000; ++frame) app.Navigate();
    EXPECT_LE(std::fabs(app.centreX) + app.halfExtentX, OrbiscaApp::kOutermostCoordinate);
    EXPECT_GT(app.halfExtentX / 0.85 + std::fabs(app.centreX), OrbiscaApp::kOutermostCoordinate) << "stopped at the edge";
    EXPECT_NE(app.StatusLine().find("[edge of the plane]"), std::string::npos) << app.StatusLine();
    for (int pass = 0; pass < 3; ++pass) app.field.IterateOrbisca();
    for (int i = 0; i < PointField::kPoints; i += 101) {
        ASSERT_TRUE(std::isfinite(app.field.Points().ZRe(i)) && std::isfinite(app.field.Points().ZIm(i))) << i;
        const double cRe = app.field.Points().CRe(i), cIm = app.field.Points().CIm(i);
        if (cRe * cRe + cIm * cIm > 4) {
            ASSERT_TRUE(app.field.Points().Count(i) & PointField::kEscaped) << i;
        }
    }
    Hold({kez::key::Right, kez::key::Down});
    for (int frame = 0; frame < 200; ++frame) app.Navigate();
    EXPECT_LE(std::fabs(app.centreX) + app.halfExtentX, OrbiscaApp::kOutermostCoordinate) << "pans stop there too";
    EXPECT_LE(std::fabs(app.centreY) + app.halfExtentY, OrbiscaApp::kOutermostCoordinate);

    // A few steps above the finest view (2^-3330, about 2.8e-1003): Q goes on until the next
    // step would pass it.
    ExactView nearFinest;
    std::string error;
    ASSERT_TRUE(ExactView::FromText("-1.25", "0.25", "1.2e-1002", nearFinest, error)) << error;
    app.ShowView(nearFinest);
    Hold({kez::key::Q});
    for (int frame = 0; frame < 8; ++frame) app.Navigate();
    EXPECT_GT(app.view.HalfExtentExponent(), ExactView::kFinestExponent);
    ExactView next = app.view;
    next.ScaleHalfExtent(0.85);
    EXPECT_LE(next.HalfExtentExponent(), ExactView::kFinestExponent) << "stopped one step short";
    const std::string status = app.StatusLine();
    EXPECT_NE(status.find("[deepest zoom supported (half-extent 1e-1000)]"), std::string::npos) << status;
    EXPECT_NE(status.find("e+1002x"), std::string::npos) << status;
    for (const char* notFinite : {"inf", "nan"}) EXPECT_EQ(status.find(notFinite), std::string::npos) << status;
    Hold({});
    app.Navigate();
    EXPECT_EQ(app.StatusLine().find("supported"), std::string::npos) << "the note goes with the key";
}

// Where a zoom step makes the grid too fine for doubles, the field becomes a deep one (and the
// status says so); zooming back out makes it a direct field over the view's doubles again.
TEST_F(NavigationTest, QCrossesIntoTheDeepViewsAndABack) {
    // The grid spacing crosses 4096 units in the last place of the largest coordinate (about
    // 0.75 here) between these half-extents.
    app.centreX = -0.75, app.centreY = 0.1, app.halfExtentX = app.halfExtentY = 2.0e-10;
    app.SetupFieldForView();
    ASSERT_FALSE(app.field.IsDeep());
    Hold({kez::key::Q});
    app.Navigate();
    EXPECT_TRUE(app.field.IsDeep());
    EXPECT_EQ(app.halfExtentY, 2.0e-10 * 0.85);
    EXPECT_NE(app.StatusLine().find("[deep zoom]"), std::string::npos) << app.StatusLine();
    Hold({kez::key::A});
    app.Navigate();
    EXPECT_FALSE(app.field.IsDeep());
    EXPECT_EQ(app.StatusLine().find("[deep zoom]"), std::string::npos) << app.StatusLine();
    EXPECT_EQ(app.centreX, -0.75);
    EXPECT_EQ(app.centreY, 0.1);
    EXPECT_EQ(app.halfExtentY, 2.0e-10 * 0.85 / 0.85);
    ExpectFreshFieldOverView();
}

// The box may reach beyond the picture: left of it the mouse gives negative image pixels, and
// the corners are mapped linearly all the same.
TEST_F(NavigationTest, ABoxReachingLeftOfThePictureZoomsLinearly) {
    Frame(true, false, 240, 260);
    Frame(true, false, -80, 390);
    Frame(false, false, -80, 390);
    // Square of side 320 from (240, 260) towards the mouse: x from -80 to 240, y from 260 to 580.
    const double x0 = -80 * 2.6 / 512 - 2.05, x1 = 240 * 2.6 / 512 - 2.05;
    const double y0 = 260 * 2.6 / 512 - 1.3, y1 = 580 * 2.6 / 512 - 1.3;
    EXPECT_DOUBLE_EQ(app.centreX, (x0 + x1) / 2);
    EXPECT_DOUBLE_EQ(app.centreY, (y0 + y1) / 2);
    EXPECT_DOUBLE_EQ(app.halfExtentX, 0.8125);
    EXPECT_DOUBLE_EQ(app.centreX, -1.64375);
    EXPECT_DOUBLE_EQ(app.centreY, 0.8328125);
}

TEST_F(NavigationTest, RRestoresTheHomeViewEveryFrame) {
    Hold({kez::key::Q, kez::key::Right});
    app.Navigate();
    Hold({kez::key::R});
    for (int frame = 0; frame < 2; ++frame) {
        app.field.IterateOrbisca();
        app.Navigate();
        EXPECT_EQ(app.centreX, -0.75);
        EXPECT_EQ(app.centreY, 0.0);
        EXPECT_EQ(app.halfExtentX, 1.3);
        ExpectFreshFieldOverView();
    }
}

TEST_F(NavigationTest, RightClickDoublesTheExtentsUpTo1Point3) {
    Frame(false, true, 0, 0);
    EXPECT_EQ(app.halfExtentX, 1.3) << "2.6 is clamped";
    Frame(false, false, 0, 0);
    app.halfExtentX = app.halfExtentY = 0.25;
    Frame(false, true, 0, 0);
    EXPECT_EQ(app.halfExtentX, 0.5);
    ExpectFreshFieldOverView();
    Frame(false, true, 0, 0);
    EXPECT_EQ(app.halfExtentX, 0.5) << "held, not pressed again";
}

TEST_F(NavigationTest, TheDragBoxIsASquareFromTheFirstCornerTowardsTheMouse) {
    Frame(true, false, 100, 100);
    EXPECT_TRUE(app.dragging);
    EXPECT_EQ(app.boxX0, 100);
    EXPECT_EQ(app.boxY0, 100);
    Frame(true, false, 150, 120);
    EXPECT_EQ(app.boxX1, 150);
    EXPECT_EQ(app.boxY1, 150);
    Frame(true, false, 80, 130);  // left of the corner and below it: side 30
    EXPECT_EQ(app.boxX1, 70);
    EXPECT_EQ(app.boxY1, 130);

    const double h = app.halfExtentX, left = app.centreX - h, top = app.centreY - h;
    Frame(false, false, 80, 130);
    EXPECT_FALSE(app.dragging);
    const double x0 = (70 * 2 * h) / 512 + left, x1 = (100 * 2 * h) / 512 + left;
    const double y0 = (100 * 2 * h) / 512 + top, y1 = (130 * 2 * h) / 512 + top;
    EXPECT_EQ(app.centreX, (x1 + x0) * 0.5);
    EXPECT_EQ(app.centreY, (y1 + y0) * 0.5);
    EXPECT_EQ(app.halfExtentX, (x1 - x0) * 0.5);
    EXPECT_EQ(app.halfExtentY, (y1 - y0) * 0.5);
    ExpectFreshFieldOverView();
}

TEST_F(NavigationTest, AClickOrAOnePixelBoxZoomsNothing) {
    for (int offset : {0, 1}) {
        app.Init(1, nullptr);
        app.field.IterateOrbisca();
        Frame(true, false, 200, 200);
        Frame(false, false, 200 + offset, 200 + offset);
        EXPECT_FALSE(app.dragging);
        EXPECT_EQ(app.halfExtentX, 1.3) << offset;
        EXPECT_EQ(app.field.iterationCount, PointStorage::kStepsPerPass) << "no rebuild";
    }
}

TEST_F(NavigationTest, ARightClickWhileDraggingOnlyCancels) {
    app.halfExtentX = app.halfExtentY = 0.25;
    Frame(true, false, 10, 10);
    Frame(true, true, 300, 300);
    EXPECT_FALSE(app.dragging);
    EXPECT_EQ(app.halfExtentX, 0.25) << "no zoom-out while the drag was on";
    Frame(false, true, 300, 300);
    EXPECT_EQ(app.halfExtentX, 0.25) << "releasing the left button zooms nothing";
    Frame(false, false, 300, 300);
    Frame(false, true, 300, 300);
    EXPECT_EQ(app.halfExtentX, 0.5) << "a new press zooms out";
}

// The grid point of image pixel (px, py) in the current view, as the field sets it up.
std::pair<double, double> GridPoint(const OrbiscaApp& app, int px, int py) {
    return {px * (2 * app.halfExtentX) * (1.0 / 512) + (app.centreX - app.halfExtentX),
            py * (2 * app.halfExtentY) * (1.0 / 512) + (app.centreY - app.halfExtentY)};
}

// The wheel zooms 15 % a notch (in when turned away) about the point under the cursor, which
// stays under it within a pixel; away from the picture it does nothing.
TEST_F(NavigationTest, TheWheelZoomsAboutThePointUnderTheCursor) {
    struct Case {
        int px, py, wheel;
        double factor;
    };
    const Case cases[] = {{100, 300, 120, 0.85}, {500, 20, 240, 0.85 * 0.85}, {256, 256, -360, 1 / (0.85 * 0.85 * 0.85)}};
    for (const Case& c : cases) {
        app.Init(1, nullptr);
        app.halfExtentX = app.halfExtentY = 0.5;  // room to zoom out
        app.field.SetupField(app.centreX - 0.5, app.centreY - 0.5, app.centreX + 0.5, app.centreY + 0.5);
        const auto [x, y] = GridPoint(app, c.px, c.py);
        const double half = app.halfExtentY;
        Input::mouseDeltaZ = c.wheel;
        Frame(false, false, c.px, c.py);
        Input::mouseDeltaZ = 0;
        EXPECT_NEAR(app.halfExtentY, half * c.factor, 1e-15) << c.wheel;
        const auto [nowX, nowY] = GridPoint(app, c.px, c.py);
        const double pixel = 2 * app.halfExtentY / 512;
        EXPECT_LE(std::fabs(nowX - x), pixel) << c.wheel;
        EXPECT_LE(std::fabs(nowY - y), pixel) << c.wheel;
        ExpectFreshFieldOverView();
    }
    const View before = app.CurrentView();
    Input::mouseDeltaZ = 120;
    Frame(false, false, -5, 100);  // left of the picture
    Input::mouseDeltaZ = 0;
    EXPECT_TRUE(app.CurrentView() == before);
}

// Backspace goes back step by step to the exact views before: a run of pans, a held zoom key
// and a wheel notch are one step each; with nothing left it stays. Shift+Backspace and Ctrl+Y
// go forward again.
TEST_F(NavigationTest, BackspaceRestoresTheExactViewsBefore) {
    std::vector<View> shown = {app.CurrentView()};
    Hold({kez::key::Right});
    for (int frame = 0; frame < 3; ++frame) app.Navigate();
    Hold({});
    app.Navigate();
    shown.push_back(app.CurrentView());
    Hold({kez::key::Q});
    for (int frame = 0; frame < 2; ++frame) app.Navigate();
    Hold({});
    app.Navigate();
    shown.push_back(app.CurrentView());
    Input::mouseDeltaZ = 120;
    Frame(false, false, 40, 60);
    Input::mouseDeltaZ = 0;
    const View wheeled = app.CurrentView();
    ASSERT_FALSE(wheeled == shown.back());
    for (int step = static_cast<int>(shown.size()) - 1; step >= 0; --step) {
        Hold({kez::key::Back});
        app.Navigate();
        EXPECT_TRUE(app.CurrentView() == shown[step]) << step;
        EXPECT_EQ(app.centreX, shown[step].CentreX()) << step;
        EXPECT_EQ(app.centreY, shown[step].CentreY()) << step;
        EXPECT_EQ(app.halfExtentY, shown[step].HalfExtent()) << step;
        ExpectFreshFieldOverView();
    }
    app.Navigate();
    EXPECT_TRUE(app.CurrentView() == shown.front()) << "nothing further back";

    // Forward again, by Shift+Backspace and by Ctrl+Y in turn, to the view where Backspace began.
    const std::vector<View> forward = {shown[1], shown[2], wheeled};
    for (std::size_t step = 0; step < forward.size(); ++step) {
        Hold(step % 2 == 0 ? std::vector<int>{kez::key::LeftShift, kez::key::Back}
                           : std::vector<int>{kez::key::RightControl, kez::key::Y});
        app.Navigate();
        EXPECT_TRUE(app.CurrentView() == forward[step]) << step;
        ExpectFreshFieldOverView();
    }
}

// L appends the view as "RE IM HALF" with every digit a double has, and says so.
TEST_F(NavigationTest, LNotesTheLocationInLocationsTxt) {
    testsupport::TempDirectory directory;
    app.centreX = -0.743643887037151, app.centreY = 0.13182590420533, app.halfExtentX = app.halfExtentY = 1e-9 / 3;
    for (int press = 0; press < 2; ++press) {
        Hold({kez::key::L});
        app.Navigate();
    }
    std::ifstream file("locations.txt");
    int lines = 0;
    for (std::string line; std::getline(file, line); ++lines) {
        std::istringstream fields(line);
        double re = 0, im = 0, half = 0;
        fields >> re >> im >> half;
        EXPECT_EQ(re, app.centreX);
        EXPECT_EQ(im, app.centreY);
        EXPECT_EQ(half, app.halfExtentY);
    }
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(app.CurrentNotice(), "location noted in locations.txt");
}

TEST_F(NavigationTest, HShowsAndHidesTheHelp) {
    Hold({kez::key::H});
    app.Navigate();
    EXPECT_TRUE(app.showHelp);
    app.Navigate();  // still pressed in this harness: a second press
    EXPECT_FALSE(app.showHelp);
}

}  // namespace
