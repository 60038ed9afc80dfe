// The device: a back-buffer render target on the window's SDL renderer, the render, texture
// stage and sampler states the overlay drawing uses, DrawPrimitive of pre-transformed vertices,
// Present, Reset between windowed and fullscreen, and the objects created from it.
#include "d3d9/buffers.h"
#include "d3d9/device.h"
#include "d3d9/image_decoder.h"
#include "win32/platform_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace d3d9 {

using platform::testing::Fault;

namespace {

// Carries out Direct3D 9 calls on an SDL renderer. The state setters mostly just record values and
// bindings; DrawPrimitive reads them together, converts the vertices to SDL's form and passes them
// to DrawTriangles, which picks a plain texture copy or triangle geometry. ApplyPresentation must
// have succeeded before anything is drawn, because it creates the back-buffer texture and leaves
// it as the render target; Present switches to the window and back again. The flag backBufferShown
// links these calls: drawing, clearing and beginning a scene lower it, and Present skips its copy
// while it is raised. Surfaces handed out carry a description and no pixels.
class Surface final : public win32::RefCounted<IDirect3DSurface9> {
public:
    explicit Surface(const D3DSURFACE_DESC& description) : desc(description) {}
    HRESULT GetDesc(D3DSURFACE_DESC* out) override {
        if (out == nullptr) return D3DERR_INVALIDCALL;
        *out = desc;
        return D3D_OK;
    }

private:
    // A copy taken at creation, so a surface kept across a Reset goes on reporting the size it was
    // made with.
    D3DSURFACE_DESC desc;
};

// A reference held by the device for a bound object.
template <class Interface>
void Bind(Interface*& slot, Interface* object) {
    // The new object gains its reference before the old one loses its own. When both are the same
    // object, the other order could destroy it before it is bound again. Null on either side is
    // allowed, and binding null just releases the slot.
    if (object != nullptr) object->AddRef();
    if (slot != nullptr) slot->Release();
    slot = object;
}

// D3DCOLOR keeps alpha in the top byte and SDL_Color lists it last: 0x80FF4000 becomes red 255,
// green 64, blue 0, alpha 128. The narrowing casts discard the higher bits.
SDL_Color ColourOf(D3DCOLOR argb) {
    return SDL_Color{static_cast<Uint8>(argb >> 16), static_cast<Uint8>(argb >> 8),
                     static_cast<Uint8>(argb), static_cast<Uint8>(argb >> 24)};
}

}  // namespace

// Takes over the renderer, which the destructor destroys. No back buffer is made here; that waits
// for ApplyPresentation.
Device::Device(win32::HWND target, SDL_Renderer* renderer)
    : window(target), context(std::make_shared<RenderContext>()) {
    context->renderer = renderer;
}

Device::~Device() {
    // Comes before the teardown, while the context still has its renderer and back buffer.
    WriteScreenshotIfAsked(*context);
    Bind<IDirect3DBaseTexture9>(texture, nullptr);
    Bind<IDirect3DVertexBuffer9>(stream, nullptr);
    Bind<IDirect3DVertexDeclaration9>(declaration, nullptr);
    // The renderer takes its SDL textures with it; textures that live on keep their pixels.
    for (TextureImpl* alive : context->textures) alive->Detach();
    // SDL frees its queued commands before its textures; a render target still set when the
    // renderer goes would queue new ones while its textures are destroyed, and they would leak.
    SDL_SetRenderTarget(context->renderer, nullptr);
    SDL_DestroyRenderer(context->renderer);
    // The context is shared and can outlast the device, so its pointers are cleared instead of
    // being left to refer to destroyed objects.
    context->renderer = nullptr;
    context->backBuffer = nullptr;
}

// Puts the window in the requested mode, then replaces the back buffer. Sizes given as 0 are
// filled in within the caller's structure. A failure after the mode switch does not undo the
// switch, but the previous back buffer and the stored presentation stay as they were.
HRESULT Device::ApplyPresentation(D3DPRESENT_PARAMETERS* parameters) {
    if (parameters->Windowed) {
        win32::LeaveFullscreen(window);
    } else if (!win32::EnterFullscreen(window, static_cast<int>(parameters->BackBufferWidth),
                                       static_cast<int>(parameters->BackBufferHeight))) {
        return D3DERR_NOTAVAILABLE;
    }
    // A size of 0 takes the window's client size, as Direct3D does in windowed mode.
    int clientWidth = 0, clientHeight = 0;
    // Asked for only after the mode switch, so the size is that of the window in its new mode.
    SDL_GetWindowSize(window->sdlWindow, &clientWidth, &clientHeight);
    if (parameters->BackBufferWidth == 0) parameters->BackBufferWidth = static_cast<UINT>(clientWidth);
    if (parameters->BackBufferHeight == 0) parameters->BackBufferHeight = static_cast<UINT>(clientHeight);
    // A size can still be 0 here if the window itself reports 0.
    if (parameters->BackBufferWidth == 0 || parameters->BackBufferHeight == 0 ||
        parameters->BackBufferWidth > 16384 || parameters->BackBufferHeight > 16384) {
        return D3DERR_INVALIDCALL;
    }

    // A back buffer without alpha is kept without it: it is then presented by a plain copy.
    const Uint32 format =
        parameters->BackBufferFormat == D3DFMT_X8R8G8B8 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
    SDL_Texture* target = SDL_CreateTexture(context->renderer, format,
                                            SDL_TEXTUREACCESS_TARGET,
                                            static_cast<int>(parameters->BackBufferWidth),
                                            static_cast<int>(parameters->BackBufferHeight));
    if (target == nullptr) {
        win32::SetLastErrorText(0, SDL_GetError());
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    // The old texture goes only once its replacement exists, so a failed creation leaves the
    // device with a usable back buffer.
    if (context->backBuffer != nullptr) SDL_DestroyTexture(context->backBuffer);
    context->backBuffer = target;
    // The back buffer is presented at its own shape, as large as the window holds and centred
    // (a fullscreen mode the display lacks falls back to the desktop's size); mouse positions
    // come in the back buffer's pixels.
    SDL_SetRenderTarget(context->renderer, nullptr);
    // The logical size is to apply to the window, so it is set while the window is the target and
    // not a texture.
    SDL_RenderSetLogicalSize(context->renderer, static_cast<int>(parameters->BackBufferWidth),
                             static_cast<int>(parameters->BackBufferHeight));
    // From here on the back buffer is the current target, which the drawing methods count on since
    // they do not select it themselves. A new target texture has undefined contents, hence the
    // clear to opaque black.
    SDL_SetRenderTarget(context->renderer, target);
    SDL_SetRenderDrawColor(context->renderer, 0, 0, 0, 255);
    SDL_RenderClear(context->renderer);
    backBufferShown = false;
    // Stored last, with the zero sizes resolved, so the surfaces describe the back buffer that
    // really exists.
    presentation = *parameters;
    return D3D_OK;
}

HRESULT Device::TestCooperativeLevel() {
    // The device counts as lost only while the fault is active; nothing else here makes it so.
    return platform::FaultActive(Fault::DeviceLost) ? D3DERR_DEVICELOST : D3D_OK;
}

HRESULT Device::Reset(D3DPRESENT_PARAMETERS* parameters) {
    if (parameters == nullptr || platform::FaultActive(Fault::DeviceReset)) return D3DERR_INVALIDCALL;
    // A reset returns the device's state to its defaults, letting go of what is bound; as on
    // Direct3D, every default-pool object the application made must be released by then.
    Bind<IDirect3DBaseTexture9>(texture, nullptr);
    Bind<IDirect3DVertexBuffer9>(stream, nullptr);
    Bind<IDirect3DVertexDeclaration9>(declaration, nullptr);
    // Tested after the bindings are released, since the device's own reference could be all that
    // keeps a default-pool object alive. When this fails, the bindings are already gone and the
    // caller must set them again.
    if (context->defaultPoolObjects > 0) return D3DERR_INVALIDCALL;
    return ApplyPresentation(parameters);
}

// The rectangles, window and region are ignored: the whole back buffer goes to the device's own
// window. A lost-device result leaves both the flag and the virtual counter untouched.
HRESULT Device::Present(const RECT*, const RECT*, HWND, const void*) {
    if (platform::FaultActive(Fault::Present)) return D3DERR_DEVICELOST;
    // Presenting again what the window already shows changes nothing on screen, and the copy is
    // a software renderer's costliest step; the frame's time passes all the same.
    if (backBufferShown) {
        win32::AdvanceVirtualCounter();
        return D3D_OK;
    }
    backBufferShown = true;
    SDL_Renderer* renderer = context->renderer;
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    // The clear covers the whole window, so the bars beside a back buffer of another shape come
    // out black.
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, context->backBuffer, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    // Later clears and draws go to whatever target is current, so without this line they would
    // land on the window.
    SDL_SetRenderTarget(renderer, context->backBuffer);
    win32::AdvanceVirtualCounter();
    return D3D_OK;
}

// Scenes do not nest: a second call before EndScene fails. Beginning a scene counts as a change to
// the back buffer even if nothing is then drawn.
HRESULT Device::BeginScene() {
    if (inScene) return D3DERR_INVALIDCALL;
    inScene = true;
    backBufferShown = false;
    return D3D_OK;
}

HRESULT Device::EndScene() {
    if (!inScene) return D3DERR_INVALIDCALL;
    inScene = false;
    return D3D_OK;
}

HRESULT Device::Clear(DWORD count, const void* rects, DWORD flags, D3DCOLOR colour, float, DWORD) {
    if (platform::FaultActive(Fault::Clear)) return D3DERR_INVALIDCALL;
    // The count and the pointer must agree: both empty for the whole target, or both given for a
    // list of areas.
    if ((count == 0) != (rects == nullptr)) return D3DERR_INVALIDCALL;
    // A clear of depth or stencil alone succeeds without touching the picture, so backBufferShown
    // keeps its value.
    if ((flags & D3DCLEAR_TARGET) == 0) return D3D_OK;
    backBufferShown = false;
    SDL_Color c = ColourOf(colour);
    // Filled areas must replace what is there, alpha included; a blend mode left over from an
    // earlier draw would mix the colour in.
    SDL_SetRenderDrawBlendMode(context->renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(context->renderer, c.r, c.g, c.b, c.a);
    if (count == 0) {
        SDL_RenderClear(context->renderer);
        return D3D_OK;
    }
    const auto* areas = static_cast<const RECT*>(rects);
    for (DWORD i = 0; i < count; ++i) {
        // A RECT holds edges and SDL wants a size: left 10, top 20, right 30, bottom 25 becomes 20
        // by 5 at (10, 20).
        SDL_Rect area{areas[i].left, areas[i].top, areas[i].right - areas[i].left,
                      areas[i].bottom - areas[i].top};
        SDL_RenderFillRect(context->renderer, &area);
    }
    return D3D_OK;
}

// Only buffer 0 of swap chain 0 exists. Each successful call makes a new surface object, so two
// calls return different pointers for the same back buffer.
HRESULT Device::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE, IDirect3DSurface9** surface) {
    if (platform::FaultActive(Fault::GetBackBuffer)) return D3DERR_INVALIDCALL;
    if (surface == nullptr || swapChain != 0 || index != 0) return D3DERR_INVALIDCALL;
    *surface = new Surface(D3DSURFACE_DESC{D3DFMT_X8R8G8B8, D3DRTYPE_SURFACE, 0, D3DPOOL_DEFAULT,
                                           D3DMULTISAMPLE_NONE, 0, presentation.BackBufferWidth,
                                           presentation.BackBufferHeight});
    return D3D_OK;
}

HRESULT Device::GetDepthStencilSurface(IDirect3DSurface9** surface) {
    if (platform::FaultActive(Fault::GetDepthStencilSurface)) return D3DERR_INVALIDCALL;
    // Available only if the presentation parameters asked for an automatic depth buffer. The
    // surface repeats the requested format and the back buffer's size.
    if (surface == nullptr || !presentation.EnableAutoDepthStencil) return D3DERR_INVALIDCALL;
    *surface = new Surface(D3DSURFACE_DESC{presentation.AutoDepthStencilFormat, D3DRTYPE_SURFACE, 0,
                                           D3DPOOL_DEFAULT, D3DMULTISAMPLE_NONE, 0,
                                           presentation.BackBufferWidth, presentation.BackBufferHeight});
    return D3D_OK;
}

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    if (platform::FaultActive(Fault::SetTransform) || matrix == nullptr) return D3DERR_INVALIDCALL;
    // Other transforms are accepted and dropped, so the caller sees success for them too.
    if (state == D3DTS_PROJECTION) projection = *matrix;
    return D3D_OK;
}

// Blend factors are stored unjudged; DrawPrimitive decides which combination takes effect.
// Unlisted states also report success.
HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    if (platform::FaultActive(Fault::SetRenderState)) return D3DERR_INVALIDCALL;
    switch (state) {
        case D3DRS_ALPHABLENDENABLE: alphaBlend = value != 0; break;
        case D3DRS_SRCBLEND: sourceBlend = value; break;
        case D3DRS_DESTBLEND: destBlend = value; break;
        default: break;  // depth, lighting and ambient have no effect on pre-transformed quads
    }
    return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    if (stage >= 8) return D3DERR_INVALIDCALL;
    if (stage != 0) return D3D_OK;  // one texture stage is all the overlay uses
    switch (type) {
        case D3DTSS_COLOROP: colourOp = value; break;
        case D3DTSS_COLORARG1: colourArg1 = value; break;
        case D3DTSS_COLORARG2: colourArg2 = value; break;
        case D3DTSS_ALPHAOP: alphaOp = value; break;
        case D3DTSS_ALPHAARG1: alphaArg1 = value; break;
        case D3DTSS_ALPHAARG2: alphaArg2 = value; break;
        default: break;
    }
    return D3D_OK;
}

HRESULT Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    if (sampler >= 16) return D3DERR_INVALIDCALL;
    // Samplers 1 to 15 are valid but unused, as only stage 0 is drawn. An index of 16 or more is
    // an error.
    if (sampler != 0) return D3D_OK;
    if (type == D3DSAMP_MAGFILTER) magFilter = value;
    if (type == D3DSAMP_MINFILTER) minFilter = value;
    return D3D_OK;
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD, D3DPOOL pool,
                                   IDirect3DVertexBuffer9** buffer, void*) {
    // Dynamic and other buffers have separate faults, so either kind of creation can be made to
    // fail alone.
    Fault fault = (usage & D3DUSAGE_DYNAMIC) ? Fault::CreateDynamicVertexBuffer : Fault::CreateVertexBuffer;
    if (platform::FaultActive(fault)) return D3DERR_OUTOFVIDEOMEMORY;
    if (buffer == nullptr || length == 0) return D3DERR_INVALIDCALL;
    auto* created = new VertexBuffer(context, length, pool);
    // The buffer object can exist without its storage. It is then released again and the caller's
    // pointer is left unwritten.
    if (created->Bytes() == nullptr) {
        created->Release();
        return E_OUTOFMEMORY;
    }
    *buffer = created;
    return D3D_OK;
}

HRESULT Device::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                        IDirect3DVertexDeclaration9** created) {
    if (platform::FaultActive(Fault::CreateVertexDeclaration)) return E_OUTOFMEMORY;
    // The elements are validated before construction, so no declaration object is made from a
    // rejected list.
    if (created == nullptr || !VertexDeclaration::Valid(elements)) return D3DERR_INVALIDCALL;
    *created = new VertexDeclaration(elements);
    return D3D_OK;
}

// Only stream 0 is supported. A null buffer unbinds the stream, after which DrawPrimitive refuses
// to draw. Offset and stride are just recorded here; they are weighed against the buffer's size
// when drawing.
HRESULT Device::SetStreamSource(UINT index, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) {
    if (index != 0) return D3DERR_INVALIDCALL;
    Bind(stream, buffer);
    streamOffset = offset;
    streamStride = stride;
    return D3D_OK;
}

HRESULT Device::SetVertexDeclaration(IDirect3DVertexDeclaration9* created) {
    Bind(declaration, created);
    return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture9* bound) {
    if (stage >= 8) return D3DERR_INVALIDCALL;
    // Stages 1 to 7 report success but take no reference, so a texture set there is not kept alive
    // by the device.
    if (stage == 0) Bind(texture, bound);
    return D3D_OK;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
    // The static casts rely on the bound objects being of the classes that CreateVertexBuffer and
    // CreateVertexDeclaration make.
    auto* buffer = static_cast<VertexBuffer*>(stream);
    auto* layout = static_cast<VertexDeclaration*>(declaration);
    if (buffer == nullptr || layout == nullptr || layout->positionOffset < 0 || primitiveCount == 0 ||
        streamStride == 0 || (type != D3DPT_TRIANGLESTRIP && type != D3DPT_TRIANGLELIST)) {
        return D3DERR_INVALIDCALL;
    }
    // A strip adds one vertex per triangle after the first two and a list uses three each: two
    // triangles need 4 or 6 vertices.
    const UINT vertexCount = type == D3DPT_TRIANGLESTRIP ? primitiveCount + 2 : primitiveCount * 3;
    const std::uint64_t end = streamOffset + static_cast<std::uint64_t>(startVertex + vertexCount) * streamStride;
    if (end > buffer->Size()) return D3DERR_INVALIDCALL;
    backBufferShown = false;

    // Stage 0 decides what the texture and the diffuse colour contribute.
    TextureImpl* sampled = colourOp == D3DTOP_DISABLE ? nullptr : dynamic_cast<TextureImpl*>(texture);
    // Selecting the texture alone is the case told apart here and for alpha below. Any other
    // operation keeps the diffuse value in the vertex, which SDL multiplies with the texture. A
    // disabled colour stage, or a bound object that is not a TextureImpl, draws untextured.
    const bool textureColourOnly = colourOp == D3DTOP_SELECTARG1 && colourArg1 == D3DTA_TEXTURE;
    const bool textureAlphaOnly = alphaOp == D3DTOP_SELECTARG1 && alphaArg1 == D3DTA_TEXTURE;

    std::vector<SDL_Vertex> vertices(vertexCount);
    // The extremes start reversed, so the first vertex replaces all four.
    float left = 1e30f, right = -1e30f, uLeft = 1e30f, uRight = -1e30f;
    for (UINT i = 0; i < vertexCount; ++i) {
        const std::uint8_t* source = buffer->Bytes() + streamOffset + (startVertex + i) * streamStride;
        SDL_Vertex& vertex = vertices[i];
        // The fields are copied out with memcpy because offset and stride come from the caller and
        // need not be aligned for a float. Only x and y are taken from the position.
        std::memcpy(&vertex.position.x, source + layout->positionOffset, sizeof(float));
        std::memcpy(&vertex.position.y, source + layout->positionOffset + 4, sizeof(float));
        // Without a colour element the vertex is opaque white, which leaves a texture unchanged
        // when multiplied.
        D3DCOLOR diffuse = 0xFFFFFFFFu;
        if (layout->colourOffset >= 0) std::memcpy(&diffuse, source + layout->colourOffset, sizeof diffuse);
        vertex.color = ColourOf(diffuse);
        // White cancels the diffuse colour but leaves alpha alone, as the alpha operation is
        // chosen separately.
        if (sampled != nullptr && textureColourOnly) vertex.color.r = vertex.color.g = vertex.color.b = 255;
        if (sampled != nullptr && textureAlphaOnly) vertex.color.a = 255;
        vertex.tex_coord = SDL_FPoint{0.0f, 0.0f};
        if (layout->texCoordOffset >= 0) {
            std::memcpy(&vertex.tex_coord.x, source + layout->texCoordOffset, sizeof(float));
            std::memcpy(&vertex.tex_coord.y, source + layout->texCoordOffset + 4, sizeof(float));
        }
        left = std::min(left, vertex.position.x);
        right = std::max(right, vertex.position.x);
        uLeft = std::min(uLeft, vertex.tex_coord.x);
        uRight = std::max(uRight, vertex.tex_coord.x);
    }
    std::vector<int> indices;
    for (UINT p = 0; p < primitiveCount; ++p) {
        // Two strip triangles use vertices 0, 1, 2 and 1, 2, 3; two list triangles use 0, 1, 2 and
        // 3, 4, 5. The winding of a strip alternates, which does not matter as SDL_RenderGeometry
        // does not cull.
        UINT first = type == D3DPT_TRIANGLESTRIP ? p : p * 3;
        indices.insert(indices.end(), {static_cast<int>(first), static_cast<int>(first + 1),
                                       static_cast<int>(first + 2)});
    }
    // Magnified when a texel covers a pixel or more, minified otherwise.
    QuadStyle style;
    // Ordinary alpha blending is the one pair of factors recognised; with any other pair the
    // pixels are drawn unblended.
    style.blend = alphaBlend && sourceBlend == D3DBLEND_SRCALPHA && destBlend == D3DBLEND_INVSRCALPHA;
    if (sampled != nullptr) {
        // Judged by width alone over the whole draw. On a 64-texel-wide texture, u from 0 to 0.5
        // spans 32 texels; over 64 pixels that is magnified, over 16 it is minified.
        bool magnified = right - left >= (uRight - uLeft) * static_cast<float>(sampled->Width());
        DWORD filter = magnified ? magFilter : minFilter;
        // SDL has just nearest and linear to choose between here, so anisotropic counts as linear
        // and the remaining filters as nearest.
        style.linear = filter == D3DTEXF_LINEAR || filter == D3DTEXF_ANISOTROPIC;
    }
    DrawTriangles(*context, sampled, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                  static_cast<int>(indices.size()), style);
    return D3D_OK;
}

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                              D3DPOOL pool, IDirect3DTexture9** created, void*) {
    if (platform::FaultActive(Fault::CreateTexture)) return D3DERR_OUTOFVIDEOMEMORY;
    if (created == nullptr || width == 0 || height == 0 || width > kLargestImageSide || height > kLargestImageSide ||
        (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8)) {
        return D3DERR_INVALIDCALL;
    }
    UINT chain = FullChainLevels(width, height);
    // A level count of 0 asks for the full chain, and a larger count than the chain has is cut to
    // it instead of failing.
    if (levels == 0 || levels > chain) levels = chain;
    *created = new TextureImpl(context, width, height, levels, format, pool, usage);
    return D3D_OK;
}

HRESULT Device::CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DCubeTexture9** created, void*) {
    // Shares its fault with CreateTexture, so activating it makes both kinds of creation fail.
    if (platform::FaultActive(Fault::CreateTexture)) return D3DERR_OUTOFVIDEOMEMORY;
    if (created == nullptr || edge == 0 || edge > kLargestImageSide ||
        (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8)) {
        return D3DERR_INVALIDCALL;
    }
    UINT chain = FullChainLevels(edge, edge);
    if (levels == 0 || levels > chain) levels = chain;
    *created = new CubeTexture(context, edge, levels, format, pool, usage);
    return D3D_OK;
}

namespace {

bool SameColour(const SDL_Color& a, const SDL_Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// Whether the four strip vertices (left-bottom, left-top, right-bottom, right-top) are an
// upright rectangle showing a whole-texel rectangle of the texture in one colour; if so, the
// texel rectangle and the screen rectangle.
bool UprightQuad(const SDL_Vertex* v, int vertexCount, const TextureImpl& texture, SDL_Rect& source, SDL_FRect& dest) {
    // In draws from DrawPrimitive only a strip of two triangles has four vertices, since a list
    // has a multiple of three.
    if (vertexCount != 4) return false;
    // Positions and coordinates are compared exactly. The ordering tests also turn away mirrored
    // quads, which a plain copy of the source rectangle would show the wrong way round.
    const bool upright = v[0].position.x == v[1].position.x && v[2].position.x == v[3].position.x &&
                         v[0].position.y == v[2].position.y && v[1].position.y == v[3].position.y &&
                         v[0].tex_coord.x == v[1].tex_coord.x && v[2].tex_coord.x == v[3].tex_coord.x &&
                         v[0].tex_coord.y == v[2].tex_coord.y && v[1].tex_coord.y == v[3].tex_coord.y &&
                         v[0].position.x <= v[2].position.x && v[1].position.y <= v[0].position.y &&
                         v[0].tex_coord.x <= v[2].tex_coord.x && v[1].tex_coord.y <= v[0].tex_coord.y &&
                         SameColour(v[0].color, v[1].color) && SameColour(v[0].color, v[2].color) &&
                         SameColour(v[0].color, v[3].color);
    if (!upright) return false;
    const float width = static_cast<float>(texture.Width()), height = static_cast<float>(texture.Height());
    // Vertex 1 is the left-top corner and vertex 2 the right-bottom, so these two give all four
    // edges.
    const float texels[4] = {v[1].tex_coord.x * width, v[1].tex_coord.y * height, v[2].tex_coord.x * width,
                             v[2].tex_coord.y * height};
    int whole[4];
    for (int k = 0; k < 4; ++k) {
        whole[k] = static_cast<int>(std::lround(texels[k]));
        // The tolerance absorbs float rounding. On a 64-texel side, 0.25 lands on texel 16 and
        // passes, while 0.1 gives 6.4 and is refused, because an integer rectangle would shift the
        // picture.
        if (std::fabs(texels[k] - static_cast<float>(whole[k])) > 1e-3f) return false;
    }
    source = SDL_Rect{whole[0], whole[1], whole[2] - whole[0], whole[3] - whole[1]};
    dest = SDL_FRect{v[1].position.x, v[1].position.y, v[2].position.x - v[1].position.x,
                     v[2].position.y - v[1].position.y};
    // The rectangles are already written when an empty source makes this false, so they are to be
    // used only on true.
    return source.w > 0 && source.h > 0;
}

}  // namespace

void DrawTriangles(RenderContext& context, TextureImpl* texture, const SDL_Vertex* vertices,
                   int vertexCount, const int* indices, int indexCount, QuadStyle style) {
    // Without a texture, or if Prepared returns null, the shapes are drawn in their vertex colours
    // alone.
    SDL_Texture* sdlTexture = texture != nullptr ? texture->Prepared() : nullptr;
    SDL_BlendMode mode = style.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
    // Blending an opaque texture in opaque colours only copies it, and copying costs far less.
    const bool opaqueCopy = sdlTexture != nullptr && texture->Opaque() &&
                            std::all_of(vertices, vertices + vertexCount, [](const SDL_Vertex& v) { return v.color.a == 255; });
    // Both conditions matter: a vertex alpha under 255 would make even an opaque texture
    // translucent, and blending must then stay on.
    if (opaqueCopy) mode = SDL_BLENDMODE_NONE;
    if (sdlTexture != nullptr) {
        SDL_SetTextureBlendMode(sdlTexture, mode);
        SDL_SetTextureScaleMode(sdlTexture, style.linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    }
    // SDL uses the renderer's own blend mode for geometry without a texture; the mode set on a
    // texture governs textured drawing.
    SDL_SetRenderDrawBlendMode(context.renderer, mode);
    // An upright rectangle of whole texels is a modulated copy: far cheaper than triangles.
    SDL_Rect source;
    SDL_FRect dest;
    if (sdlTexture != nullptr && UprightQuad(vertices, vertexCount, *texture, source, dest)) {
        // Any vertex would serve, as UprightQuad accepts only four equal colours.
        const SDL_Color& colour = vertices[0].color;
        SDL_SetTextureColorMod(sdlTexture, colour.r, colour.g, colour.b);
        SDL_SetTextureAlphaMod(sdlTexture, colour.a);
        SDL_RenderCopyF(context.renderer, sdlTexture, &source, &dest);
        // Modulation stays with the texture after the copy, so it is put back to neutral for the
        // texture's next use.
        SDL_SetTextureColorMod(sdlTexture, 255, 255, 255);
        SDL_SetTextureAlphaMod(sdlTexture, 255);
        return;
    }
    // Takes everything the copy cannot express: untextured shapes, triangle lists, slanted or
    // mirrored quads, mixed vertex colours and edges that fall between texels.
    SDL_RenderGeometry(context.renderer, sdlTexture, vertices, vertexCount, indices, indexCount);
}

}  // namespace d3d9
