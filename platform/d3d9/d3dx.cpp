// D3DX: the sprite (quads through the device's renderer), the font object and the perspective
// matrix.
#include "d3d9/d3dx9.h"
#include "d3d9/device.h"
#include "win32/platform_state.h"

#include <cmath>

namespace d3d9 {

using platform::testing::Fault;

namespace {

// Draws textured quads straight through the device's renderer and supplies the font object and
// projection matrix that go with it. A sprite must be between Begin and End for Draw to succeed,
// and each Draw reaches DrawTriangles at once, so nothing is queued for End. The blend choice from
// Begin and the last transform are kept in the sprite and shape each quad. Active test faults make
// the sprite calls and both create functions return D3DERR_INVALIDCALL.
class Sprite final : public win32::RefCounted<ID3DXSprite> {
public:
    // The reference taken here keeps the device usable for Draw until the destructor releases it.
    explicit Sprite(Device* owner) : device(owner) { device->AddRef(); }
    ~Sprite() override { device->Release(); }

    HRESULT Begin(DWORD flags) override {
        if (platform::FaultActive(Fault::SpriteBegin) || drawing) return D3DERR_INVALIDCALL;
        drawing = true;
        blend = (flags & D3DXSPRITE_ALPHABLEND) != 0;
        return D3D_OK;
    }

    // Works outside a batch too, and Begin does not reset the matrix, so it carries over from one
    // batch to the next.
    HRESULT SetTransform(const D3DXMATRIX* matrix) override {
        if (platform::FaultActive(Fault::SpriteSetTransform) || matrix == nullptr) return D3DERR_INVALIDCALL;
        transform = *matrix;
        return D3D_OK;
    }

    HRESULT Draw(IDirect3DTexture9* texture, const RECT* source, const D3DXVECTOR3* centre,
                 const D3DXVECTOR3* position, D3DCOLOR colour) override {
        // The cast gives null for a null texture as well as for one of another class, so one test
        // below covers both.
        auto* sampled = dynamic_cast<TextureImpl*>(texture);
        if (platform::FaultActive(Fault::SpriteDraw) || !drawing || sampled == nullptr) return D3DERR_INVALIDCALL;
        RECT area = source ? *source
                           : RECT{0, 0, static_cast<LONG>(sampled->Width()), static_cast<LONG>(sampled->Height())};
        const float w = static_cast<float>(sampled->Width()), h = static_cast<float>(sampled->Height());
        // The centre is subtracted before scaling, so it scales with the sprite. With position
        // 100, centre 16, scale 2 and translation 10, left is 84 * 2 + 10 = 178, and a 32-pixel
        // source ends at 242.
        float x = (position ? position->x : 0.0f) - (centre ? centre->x : 0.0f);
        float y = (position ? position->y : 0.0f) - (centre ? centre->y : 0.0f);
        // Scale and translation of the sprite transform.
        const float scaleX = transform.m[0][0], scaleY = transform.m[1][1];
        const float left = x * scaleX + transform.m[3][0], top = y * scaleY + transform.m[3][1];
        const float right = left + (area.right - area.left) * scaleX;
        const float bottom = top + (area.bottom - area.top) * scaleY;
        // The colour is 0xAARRGGBB and the casts keep the low byte of each shift: 0x80FF4020 gives
        // red FF, green 40, blue 20, alpha 80.
        const SDL_Color tint{static_cast<Uint8>(colour >> 16), static_cast<Uint8>(colour >> 8),
                             static_cast<Uint8>(colour), static_cast<Uint8>(colour >> 24)};
        // Texture coordinates are fractions of the whole texture: source columns 16 to 32 of a
        // 64-pixel width become 0.25 to 0.5.
        const SDL_Vertex corners[4] = {
            {{left, top}, tint, {area.left / w, area.top / h}},
            {{right, top}, tint, {area.right / w, area.top / h}},
            {{left, bottom}, tint, {area.left / w, area.bottom / h}},
            {{right, bottom}, tint, {area.right / w, area.bottom / h}},
        };
        // Two triangles share the edge between corners 1 and 2.
        const int indices[6] = {0, 1, 2, 1, 2, 3};
        QuadStyle style;
        style.blend = blend;
        DrawTriangles(device->Context(), sampled, corners, 4, indices, 6, style);
        return D3D_OK;
    }

    HRESULT End() override {
        if (platform::FaultActive(Fault::SpriteEnd) || !drawing) return D3DERR_INVALIDCALL;
        drawing = false;
        return D3D_OK;
    }

private:
    Device* device;
    bool drawing = false;
    bool blend = false;
    D3DXMATRIX transform{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
};

class Font final : public win32::RefCounted<ID3DXFont> {};

}  // namespace

HRESULT D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite) {
    auto* owner = dynamic_cast<Device*>(device);
    if (platform::FaultActive(Fault::CreateSprite) || owner == nullptr || sprite == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *sprite = new Sprite(owner);
    return D3D_OK;
}

// Checks its pointers but keeps none of the arguments, so the font holds no reference to the
// device.
HRESULT D3DXCreateFontA(IDirect3DDevice9* device, int, UINT, UINT, UINT, BOOL, DWORD, DWORD, DWORD, DWORD,
                        const char* faceName, ID3DXFont** font) {
    if (platform::FaultActive(Fault::CreateFont) || device == nullptr || faceName == nullptr || font == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *font = new Font();
    return D3D_OK;
}

// The angle is in radians. Depth maps zNear to 0 and zFar to 1 after the divide by w: with 1 and
// 101 the terms are 1.01 and -1.01, so z = 101 gives 101 / 101. An aspect of 0 or equal planes
// would divide by zero.
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zNear, float zFar) {
    const float yScale = 1.0f / std::tan(fovY / 2.0f);
    const float xScale = yScale / aspect;
    *out = D3DXMATRIX{{{xScale, 0, 0, 0},
                       {0, yScale, 0, 0},
                       {0, 0, zFar / (zFar - zNear), 1},
                       {0, 0, -zNear * zFar / (zFar - zNear), 0}}};
    return out;
}

}  // namespace d3d9
