// GUI windows: absolute rectangles and opacities drawn into the back buffer, right-button
// dragging, the root window, and no window left alive after shutdown.
#include "graphics/EngineFixture.h"

#include "gui/Window.h"
#include "input/Input.h"

using namespace kez;

namespace {

// Places, draws and drags GUI windows that the resource manager creates by name under a named
// parent. Drawing is checked in the back buffer, with a white texture as the background. Dragging
// is checked by writing the mouse state straight into Input and updating the root, which passes
// the update on to its children. The tear-down detaches the cached windows, drops the texture and
// shuts the engine down, and then expects that no window is left.
class WindowTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Engine().Init();
        Engine().Clear(1.0f);
        white = MakeTexture("white", 4, 4, [](int, int) { return 0xFFFFFFFFu; });
        // The mouse state is static and outlives a test; a button left down would hide the next
        // press.
        for (int b = 0; b < 3; ++b) Input::mouseButtons[b] = Input::prevMouseButtons[b] = 0;
    }
    void TearDown() override {
        // The handles local to a test are gone by now. The count is taken after the base
        // tear-down, so that it covers the shutdown too.
        DetachCachedWindows();
        white.reset();
        EngineFixture::TearDown();
        EXPECT_EQ(Window::LiveCount(), 0) << "a window outlived the shutdown";
    }
    // An empty parent name makes a window without a parent.
    static RefPtr<Window> Make(const std::string& parent, const std::string& name, WindowArguments arguments) {
        return ResourceManager::Instance().CreateWindowResource(parent, name, arguments);
    }
    // One update with the right button in the given state and the mouse at (x, y) moved by (dx, dy).
    static void UpdateWith(Window& root, bool rightDown, int x, int y, int dx = 0, int dy = 0) {
        // The old state has to be saved before it is overwritten: a press is the step from up to
        // down between two updates.
        Input::prevMouseButtons[1] = Input::mouseButtons[1];
        Input::mouseButtons[1] = rightDown ? 128 : 0;
        Input::mouseX = x;
        Input::mouseY = y;
        Input::mouseDeltaX = dx;
        Input::mouseDeltaY = dy;
        root.Update(g_input);
    }
    RefPtr<Texture> white;
};

TEST_F(WindowTest, ChildrenArePlacedAndFadedByTheirParents) {
    RefPtr<Window> parent = Make("", "parent", {100, 50, 300, 200, nullptr});
    RefPtr<Window> child = Make("parent", "child", {10, 10, 60, 40, white.get()});
    child->alpha = 0.5f;
    parent->alpha = 0.5f;
    // The child's rectangle is relative to the parent's corner: 100 + 10 = 110 on the left and 50
    // + 40 = 90 at the bottom.
    WindowRect r = child->GetAbsoluteRect();
    EXPECT_EQ(r.left, 110);
    EXPECT_EQ(r.top, 60);
    EXPECT_EQ(r.right, 160);
    EXPECT_EQ(r.bottom, 90);
    // Rendering the parent draws the child as well.
    parent->Render(g_overlayRenderer);
    auto pixels = BackBuffer();
    EXPECT_NEAR(Channel(pixels.At(110, 60), 16), 63, 1) << "0.5 x 0.5 x 255 = 63.75, truncated";
    EXPECT_EQ(Rgb(pixels.At(109, 60)), 0u);
    EXPECT_EQ(Rgb(pixels.At(160, 60)), 0u);
    EXPECT_EQ(Rgb(pixels.At(100, 50)), 0u) << "a window without background draws nothing of its own";

    // 2.0 x 1.0 x 255 would be 510. No clear is needed before drawing again, since opaque white
    // covers the faint first picture.
    child->alpha = 2.0f;
    parent->alpha = 1.0f;
    parent->Render(g_overlayRenderer);
    EXPECT_EQ(Rgb(BackBuffer().At(120, 70)), 0xFFFFFFu) << "opacity limited to 255";
}

TEST_F(WindowTest, ADragStartsOnlyWithAPressInsideTheWindow) {
    RefPtr<Window> root = Make("", "rootWindow", {0, 0, 0, 0, nullptr});
    RefPtr<Window> panel = Make("rootWindow", "panel", {200, 100, 300, 150, nullptr});
    UpdateWith(*root, true, 10, 10);
    EXPECT_FALSE(root->dragging) << "the root window has no area";
    // The button was already down in the update before, so this is no new press; the release below
    // makes one possible again.
    UpdateWith(*root, true, 250, 120, 240, 110);
    EXPECT_FALSE(panel->dragging) << "pressed outside, then moved over it";
    UpdateWith(*root, false, 250, 120);
    UpdateWith(*root, true, 250, 120);
    EXPECT_TRUE(panel->dragging);
    // The window moves by the mouse delta and keeps its size: 200 + 5 = 205 and 100 - 3 = 97.
    UpdateWith(*root, true, 255, 117, 5, -3);
    EXPECT_EQ(panel->left, 205);
    EXPECT_EQ(panel->top, 97);
    EXPECT_EQ(panel->right, 305);
    EXPECT_EQ(panel->bottom, 147);
    // The movement reported together with the release is not applied, so left stays 205.
    UpdateWith(*root, false, 255, 117, 9, 9);
    EXPECT_FALSE(panel->dragging);
    EXPECT_EQ(panel->left, 205);
}

TEST_F(WindowTest, AnUnknownParentMakesAWindowWithoutParent) {
    // The unknown parent raises no error, and the window is still registered under its own name.
    RefPtr<Window> orphan = Make("nobody", "orphan", {1, 2, 3, 4, nullptr});
    EXPECT_FALSE(orphan->parent);
    EXPECT_TRUE(ResourceManager::Instance().HasWindowResource("orphan"));
    EXPECT_EQ(orphan->GetFilename(), "");
}

}  // namespace
