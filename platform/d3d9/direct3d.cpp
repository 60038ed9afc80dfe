// The Direct3D object: SDL's displays as adapters with their 32-bit modes, and CreateDevice,
// which puts an SDL renderer on the focus window.
#include "d3d9/device.h"
#include "win32/platform_state.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>
#ifdef KEZ_SANITIZED_BUILD
#include <dlfcn.h>
#include <link.h>
#endif

namespace d3d9 {

using platform::testing::Fault;

namespace {

// Answers questions about displays by asking SDL afresh on each call, and turns a checked
// CreateDevice request into an SDL renderer wrapped in a Device. Mode counts and mode entries both
// come from ModesOf, so an index below the count is valid as long as the displays stay the same.
// The list kept here is shared state: SetDisplayModes writes it through the returned reference,
// and while it is not empty it replaces SDL's modes for each adapter.
std::vector<platform::testing::DisplayMode>& ModeOverride() {
    static std::vector<platform::testing::DisplayMode> modes;
    return modes;
}

std::vector<D3DDISPLAYMODE> ModesOf(UINT adapter) {
    std::vector<D3DDISPLAYMODE> modes;
    // The override is returned in the order given, without the sorting and duplicate check below,
    // and whatever the adapter index.
    if (!ModeOverride().empty()) {
        for (const auto& mode : ModeOverride()) {
            modes.push_back({mode.width, mode.height, mode.refreshRate, D3DFMT_X8R8G8B8});
        }
        return modes;
    }
    // SDL reports failure as a negative count; the loop then does not run and the list stays
    // empty.
    int count = SDL_GetNumDisplayModes(static_cast<int>(adapter));
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(static_cast<int>(adapter), i, &mode) != 0) continue;
        // Drops 16-bit modes. The limit is 24 and not 32 because SDL counts only the used bits of
        // a format such as RGB888.
        if (SDL_BITSPERPIXEL(mode.format) < 24) continue;
        D3DDISPLAYMODE entry{static_cast<UINT>(mode.w), static_cast<UINT>(mode.h),
                             static_cast<UINT>(mode.refresh_rate), D3DFMT_X8R8G8B8};
        // The pixel format is not kept, so two SDL modes that differ only in format would become
        // the same entry twice.
        bool known = std::any_of(modes.begin(), modes.end(), [&](const D3DDISPLAYMODE& m) {
            return m.Width == entry.Width && m.Height == entry.Height && m.RefreshRate == entry.RefreshRate;
        });
        if (!known) modes.push_back(entry);
    }
    // Smallest first, as Direct3D enumerates them.
    std::sort(modes.begin(), modes.end(), [](const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) {
        // Width decides first, then height, then rate: 800x600 at 60 comes before 800x600 at 75,
        // and both before 1024x768.
        if (a.Width != b.Width) return a.Width < b.Width;
        if (a.Height != b.Height) return a.Height < b.Height;
        return a.RefreshRate < b.RefreshRate;
    });
    return modes;
}

#ifdef KEZ_SANITIZED_BUILD
// SDL unloads the GL libraries it loaded for an accelerated renderer when the window goes; what
// they still hold at that moment would read as leaks with unknown stacks. Sanitized builds keep
// every library loaded so far in memory until the process ends, so a leak report is always ours.
void KeepLoadedLibrariesForLeakChecks() {
    dl_iterate_phdr(
        [](dl_phdr_info* library, std::size_t, void*) {
            // The main program is listed with an empty name and needs no pinning.
            if (library->dlpi_name != nullptr && library->dlpi_name[0] != '\0') {
                // RTLD_NOLOAD loads nothing new; together with RTLD_NODELETE it only marks a
                // library already in memory as one that stays.
                dlopen(library->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            // A value other than zero would end the walk over the libraries.
            return 0;
        },
        nullptr);
}
#endif

// A HAL device tries the accelerated renderer first and falls back to software; a REF device goes
// straight to software. The result is null only if the software renderer fails too.
SDL_Renderer* CreateRenderer(SDL_Window* window, D3DDEVTYPE type) {
    if (type == D3DDEVTYPE_HAL) {
        SDL_Renderer* accelerated =
            SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
#ifdef KEZ_SANITIZED_BUILD
        // Has to follow the creation above, which is what loads the libraries to be kept.
        KeepLoadedLibrariesForLeakChecks();
#endif
        if (accelerated != nullptr) return accelerated;
    }
    // The software renderer draws straight into the window's surface; without this SDL would
    // put that surface on an accelerated renderer of its own (loading a whole GL stack).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
}

// Has no fields of its own, so several of these objects can exist side by side and give the same
// answers.
class Direct3D final : public win32::RefCounted<IDirect3D9> {
public:
    UINT GetAdapterCount() override {
        int count = SDL_GetNumVideoDisplays();
        // An SDL error, which is negative, becomes 0 adapters, so that the range checks in the
        // other methods refuse each index.
        return count > 0 ? static_cast<UINT>(count) : 0;
    }

    HRESULT GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* identifier) override {
        if (adapter >= GetAdapterCount() || identifier == nullptr) return D3DERR_INVALIDCALL;
        std::memset(identifier, 0, sizeof *identifier);
        const char* name = SDL_GetDisplayName(static_cast<int>(adapter));
        std::snprintf(identifier->Description, sizeof identifier->Description, "%s (%s)",
                      name ? name : "Display", SDL_GetCurrentVideoDriver());
        std::snprintf(identifier->Driver, sizeof identifier->Driver, "SDL %s", SDL_GetCurrentVideoDriver());
        // Adapters count from 0 but their names from 1: adapter 0 is DISPLAY1.
        std::snprintf(identifier->DeviceName, sizeof identifier->DeviceName, "DISPLAY%u", adapter + 1);
        return D3D_OK;
    }

    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override {
        if (adapter >= GetAdapterCount() || format != D3DFMT_X8R8G8B8) return 0;
        return static_cast<UINT>(ModesOf(adapter).size());
    }

    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT index, D3DDISPLAYMODE* out) override {
        if (adapter >= GetAdapterCount() || format != D3DFMT_X8R8G8B8 || out == nullptr) return D3DERR_INVALIDCALL;
        // The list is built anew for each index, so an index refers to the modes as they are at
        // this call.
        std::vector<D3DDISPLAYMODE> modes = ModesOf(adapter);
        if (index >= modes.size()) return D3DERR_INVALIDCALL;
        *out = modes[index];
        return D3D_OK;
    }

    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** created) override {
        if (created == nullptr) return D3DERR_INVALIDCALL;
        *created = nullptr;
        if (platform::FaultActive(Fault::CreateDevice)) return D3DERR_NOTAVAILABLE;
        // Exactly one of the three processing flags must be set. Masking first lets other
        // behaviour flags through; none or two of the three match no comparison below.
        const DWORD processing = behaviour & (D3DCREATE_SOFTWARE_VERTEXPROCESSING |
                                              D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                              D3DCREATE_MIXED_VERTEXPROCESSING);
        const bool oneProcessing = processing == D3DCREATE_SOFTWARE_VERTEXPROCESSING ||
                                   processing == D3DCREATE_HARDWARE_VERTEXPROCESSING ||
                                   processing == D3DCREATE_MIXED_VERTEXPROCESSING;
        if (adapter >= GetAdapterCount() || (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF) ||
            !oneProcessing || parameters == nullptr || focusWindow == nullptr ||
            focusWindow != win32::MainWindow()) {
            return D3DERR_INVALIDCALL;
        }
        SDL_Renderer* renderer = CreateRenderer(focusWindow->sdlWindow, type);
        if (renderer == nullptr) {
            // SDL keeps only its latest error text, so it is saved before another SDL call can
            // replace it.
            win32::SetLastErrorText(0, SDL_GetError());
            return D3DERR_NOTAVAILABLE;
        }
        auto* device = new Device(focusWindow, renderer);
        // The device already owns its setup here, and a constructor could not return this result.
        // Negative values are failures.
        HRESULT result = device->ApplyPresentation(parameters);
        if (result < 0) {
            // The caller's pointer is still null at this point. On success the device is stored
            // there without an AddRef, so the caller takes over the first reference.
            device->Release();
            return result;
        }
        *created = device;
        return D3D_OK;
    }
};

}  // namespace

IDirect3D9* Direct3DCreate9(UINT sdkVersion) {
    if (sdkVersion != D3D_SDK_VERSION || platform::FaultActive(Fault::Direct3DCreate)) return nullptr;
    return new Direct3D();
}

}  // namespace d3d9

namespace platform::testing {

// Replaces the whole list with a copy; an empty list brings SDL's own modes back.
void SetDisplayModes(const std::vector<DisplayMode>& modes) { d3d9::ModeOverride() = modes; }

}  // namespace platform::testing
