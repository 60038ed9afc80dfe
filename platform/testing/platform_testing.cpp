// Fault switches, the message-box record and the reset between test cases.
#include "d3d9/device.h"
#include "dinput/device_feed.h"
#include "win32/platform_state.h"

#include <set>

namespace platform {
namespace {

std::set<testing::Fault>& ActiveFaults() {
    static std::set<testing::Fault> faults;
    return faults;
}

std::vector<std::string>& MessageBoxRecord() {
    static std::vector<std::string> record;
    return record;
}

}  // namespace

bool FaultActive(testing::Fault fault) { return ActiveFaults().count(fault) != 0; }

void RecordMessageBox(const std::string& caption, const std::string& text) {
    MessageBoxRecord().push_back(caption + "|" + text);
}

namespace testing {

void InjectFault(Fault fault, bool active) {
    if (active) {
        ActiveFaults().insert(fault);
    } else {
        ActiveFaults().erase(fault);
    }
}

const std::vector<std::string>& ShownMessageBoxes() { return MessageBoxRecord(); }

BackBufferPixels ReadBackBuffer(d3d9::IDirect3DDevice9* device) {
    BackBufferPixels result;
    auto* implementation = dynamic_cast<d3d9::Device*>(device);
    if (implementation == nullptr) return result;
    d3d9::RenderContext& context = implementation->Context();
    SDL_QueryTexture(context.backBuffer, nullptr, nullptr, &result.width, &result.height);
    result.pixels.resize(static_cast<std::size_t>(result.width) * result.height);
    SDL_SetRenderTarget(context.renderer, context.backBuffer);
    SDL_RenderReadPixels(context.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, result.pixels.data(),
                         result.width * 4);
    return result;
}

void Reset() {
    ActiveFaults().clear();
    MessageBoxRecord().clear();
    ClearMessageQueue();
    DestroyAllWindows();
    dinput::ResetFeed();
}

}  // namespace testing
}  // namespace platform
