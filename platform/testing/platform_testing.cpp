// Fault switches, the message-box record and the reset between test cases.
#include "d3d9/device.h"
#include "dialog/dialog_state.h"
#include "dinput/device_feed.h"
#include "win32/platform_state.h"

#include <dlfcn.h>

#include <set>

namespace platform {
namespace {

// Holds what tests steer and inspect: the set of active faults and the list of message-box texts,
// each a static built on first use. Layer calls ask FaultActive before doing their work, and boxes
// are noted through RecordMessageBox. Tests switch faults, read the record, fetch rendered pixels
// and drive dialogs. Reset puts the shared state back between cases.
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

// The reference is to the live record: later boxes appear in it and Reset empties it, so copy it
// to keep a snapshot.
const std::vector<std::string>& ShownMessageBoxes() { return MessageBoxRecord(); }

BackBufferPixels ReadBackBuffer(d3d9::IDirect3DDevice9* device) {
    BackBufferPixels result;
    // A null pointer or a device of another class gives an empty result of size 0 by 0.
    auto* implementation = dynamic_cast<d3d9::Device*>(device);
    if (implementation == nullptr) return result;
    d3d9::RenderContext& context = implementation->Context();
    SDL_QueryTexture(context.backBuffer, nullptr, nullptr, &result.width, &result.height);
    result.pixels.resize(static_cast<std::size_t>(result.width) * result.height);
    SDL_SetRenderTarget(context.renderer, context.backBuffer);
    // The pitch is in bytes, four per pixel: a 640-pixel row takes 2560, with no padding, as At()
    // expects.
    SDL_RenderReadPixels(context.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, result.pixels.data(),
                         result.width * 4);
    return result;
}

win32::HWND OpenDialog(win32::HMODULE module, int templateId, win32::DLGPROC procedure) {
    auto find = reinterpret_cast<win32::FindDialogTemplateFunction>(::dlsym(module, win32::kFindDialogTemplateSymbol));
    const win32::DialogTemplate* found = find != nullptr ? find(templateId) : nullptr;
    if (found == nullptr) return nullptr;
    // The dialog lives until CloseDialog deletes it.
    auto* dialog = new win32::DialogState(found, procedure);
    dialog->Send(win32::WM_INITDIALOG, 0, 0);
    return &dialog->window;
}

bool DialogEnded(win32::HWND window, win32::INT_PTR* result) {
    win32::DialogState* dialog = win32::DialogOf(window);
    if (dialog == nullptr) return false;
    if (result != nullptr) *result = dialog->result;
    return dialog->ended;
}

void CloseDialog(win32::HWND window) { delete win32::DialogOf(window); }

void Reset() {
    ActiveFaults().clear();
    // A negative value lifts the write limit; 0 would mean a full disk.
    FailWritesAfter(-1);
    MessageBoxRecord().clear();
    ClearMessageQueue();
    DestroyAllWindows();
    dinput::ResetFeed();
    SetDisplayModes({});
}

}  // namespace testing
}  // namespace platform
