// GUI windows: a rectangle relative to its parent with an optional background drawn with an
// opacity, holding child windows; a window can be dragged with the right mouse button.
#pragma once

#include "resources/RefPtr.h"
#include "resources/Resource.h"
#include "textures/Texture.h"

#include <cstdint>
#include <vector>

class Input;
class OverlayRenderer;

namespace kez {

struct WindowRect {
    std::int32_t left, top, right, bottom;
};

class Window : public Resource {
public:
    Window(Window* parent, const std::string& name, std::int32_t left, std::int32_t top, std::int32_t right,
           std::int32_t bottom, BaseTexture* background);
    ~Window() override;

    // Draws the background over the absolute rectangle with the absolute opacity, then the children.
    virtual void Render(OverlayRenderer& renderer);
    // Right-button dragging: starts on a press over the window, moves it while held; then the children.
    virtual void Update(const Input& input);

    void AddChild(Window* child) { children.emplace_back(child); }
    // The rectangle in back-buffer pixels.
    WindowRect GetAbsoluteRect() const;
    // The opacity including every parent's.
    float GetAbsoluteAlpha() const;
    // Lets go of the parent and the children, so that a tree does not keep itself alive.
    void DetachFromTree();
    // Windows alive in the process.
    static int LiveCount() { return liveCount; }

    float alpha = 1.0f;
    bool dragging = false;
    std::int32_t left, top, right, bottom;
    RefPtr<BaseTexture> background;
    RefPtr<Window> parent;
    std::vector<RefPtr<Window>> children;

private:
    static int liveCount;
};

// Breaks the parent and child references of every cached window, at shutdown before the cache is
// released.
void DetachCachedWindows();

}  // namespace kez
