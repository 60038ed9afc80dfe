// Windows: absolute rectangles and opacities, drawing, dragging, and the manager's
// CreateWindowResource.
#include "gui/Window.h"

#include "graphics/KEZD3DEngine.h"
#include "input/Input.h"
#include "resources/ResourceManager.h"

#include <cstdint>

namespace kez {

int Window::liveCount = 0;

// The window refers to its parent, but the parent does not yet list it: CreateWindowResource adds
// that link, and without it the parent would neither draw nor update this window.
Window::Window(Window* parentWindow, const std::string& name, std::int32_t l, std::int32_t t, std::int32_t r,
               std::int32_t b, BaseTexture* backgroundTexture)
    : Resource(name, "", ResourceTypeWindow), left(l), top(t), right(r), bottom(b), background(backgroundTexture),
      parent(parentWindow) {
    ++liveCount;
}

Window::~Window() {
    children.clear();
    parent.reset();
    background.reset();
    --liveCount;
}

// Walks up to the root, adding each parent's left and top. A child (10, 5, 30, 25) in a root at
// (100, 50) gives (110, 55, 130, 75). The parent's right and bottom play no part, so a child is
// not clipped.
WindowRect Window::GetAbsoluteRect() const {
    if (!parent) return {left, top, right, bottom};
    const WindowRect p = parent->GetAbsoluteRect();
    return {p.left + left, p.top + top, p.left + right, p.top + bottom};
}

// Opacities multiply up the chain: 0.5 inside a parent of 0.5 gives 0.25.
float Window::GetAbsoluteAlpha() const { return parent ? parent->GetAbsoluteAlpha() * alpha : alpha; }

void Window::Render(OverlayRenderer& renderer) {
    if (background) {
        // A background of another texture type is not drawn, but the children still are.
        if (auto* texture = dynamic_cast<Texture*>(background.get())) {
            const WindowRect r = GetAbsoluteRect();
            // The opacity byte: truncated toward zero, taken unsigned and limited to 255.
            std::uint32_t opacity = static_cast<std::uint32_t>(static_cast<std::int64_t>(GetAbsoluteAlpha() * 255.0f));
            // An opacity of 0.5 gives 127.5, cut to 127; 1.5 gives 382 and is limited to 255.
            if (opacity > 255) opacity = 255;
            // The null source stretches the whole texture over the window. The opacity goes into
            // the colour's top byte, and the white below it leaves the texture's colours alone.
            renderer.engine.DrawTexturedRect(nullptr, win32::RECT{r.left, r.top, r.right, r.bottom}, *texture,
                                             opacity << 24 | 0x00FFFFFFu);
        }
    }
    // Children come after the background and in list order, so later ones cover earlier ones.
    for (const RefPtr<Window>& child : children) child->Render(renderer);
}

void Window::Update(const Input& input) {
    const bool down = input.mouseButtons[1] != 0, wasDown = input.prevMouseButtons[1] != 0;
    // Releasing the button ends the drag wherever the cursor is. A drag begins only in the update
    // where the button goes down, so moving onto a window with it already held does nothing.
    if (!down) {
        dragging = false;
    } else if (!wasDown) {
        // Hit test against the stored rectangle: for a child, relative to its parent.
        if (input.mouseX >= left && input.mouseX < right && input.mouseY >= top && input.mouseY < bottom) dragging = true;
    } else if (dragging) {
        // All four edges move by the same delta, which keeps the size. Children follow without
        // being changed, because their rectangles are relative.
        left += input.mouseDeltaX;
        right += input.mouseDeltaX;
        top += input.mouseDeltaY;
        bottom += input.mouseDeltaY;
    }
    // Children are updated whether or not this window was hit, so one press can start a drag in
    // several windows.
    for (const RefPtr<Window>& child : children) child->Update(input);
}

// Parent and child hold counted references to each other, a cycle that would never reach zero by
// itself. The caller needs its own reference, since the ones dropped here may be the last from the
// tree.
void Window::DetachFromTree() {
    children.clear();
    parent.reset();
}

void DetachCachedWindows() {
    // The cache still holds its references during this loop, which keeps each window alive while
    // its links are cut.
    for (const RefPtr<Resource>& resource : ResourceManager::Instance().Cache()) {
        if (auto* window = dynamic_cast<Window*>(resource.get())) window->DetachFromTree();
    }
}

RefPtr<Window> ResourceManager::CreateWindowResource(const std::string& parentName, const std::string& name,
                                                     const WindowArguments& arguments) {
    // An empty parent name makes a top-level window, whose rectangle is already in back-buffer
    // pixels.
    RefPtr<Window> parentWindow = parentName.empty() ? nullptr : FindWindowResource(parentName).As<Window>();
    RefPtr<Window> window(new Window(parentWindow.get(), name, arguments.left, arguments.top, arguments.right,
                                     arguments.bottom, arguments.background));
    // Completes the two-way link, which DetachFromTree later has to break.
    if (parentWindow) parentWindow->AddChild(window.get());
    Track(window);
    return window;
}

}  // namespace kez
