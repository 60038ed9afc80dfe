// The overlay's drawing operations: textured rectangles through the one quad buffer, text as
// one rectangle per glyph cell, and sprites.
#include "diagnostics/Console.h"
#include "fonts/Font.h"
#include "graphics/KEZD3DEngine.h"
#include "textures/Texture.h"

#include <algorithm>
#include <cstring>

using namespace d3d9;
using win32::FAILED;
using win32::RECT;

namespace {

// A pixel position kept within the 32-bit range: a font made by hand may reach far.
std::int32_t ClampedPosition(double position) {
    // The clamp runs in double, which holds both 32-bit limits exactly. Converting an out-of-range
    // floating-point value to an integer is undefined, so the clamp has to come before the cast:
    // 3000000000.0 becomes 2147483647.
    return static_cast<std::int32_t>(std::clamp(position, -2147483648.0, 2147483647.0));
}

// Field order and sizes must match kOverlayVertex in OverlayObjects.cpp: position at byte 0,
// colour at 16, texture coordinates at 20. The position is already in pixels, so no transform is
// applied to it.
struct OverlayVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
// This size is also the stream stride, and kVertexSize repeats it for the buffer sizes; a change
// to the vertex must reach all of them.
static_assert(sizeof(OverlayVertex) == 28, "the overlay vertex is 28 bytes");

// Alpha blending by source alpha, no depth, and stage 0 = texture x diffuse for colour and alpha.
void SetOverlayStates(IDirect3DDevice9& device) {
    device.SetRenderState(D3DRS_ALPHABLENDENABLE, win32::TRUE);
    device.SetRenderState(D3DRS_ZENABLE, win32::FALSE);
    device.SetRenderState(D3DRS_ZWRITEENABLE, win32::FALSE);
    // Result = source x alpha + target x (1 - alpha): at alpha 0.25 a quarter of the texel's
    // colour covers three quarters of what was there.
    device.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    // Disabling stage 1 ends the texture cascade, so states left there by other drawing cannot
    // alter the overlay.
    device.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device.SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

}  // namespace

// The blend and depth states set here are still in force on return; DrawText restores its own
// after the last glyph.
void KEZD3DEngine::DrawTexturedRect(const RECT* src, const RECT& dest, const kez::Texture& texture,
                                    D3DCOLOR colour) {
    const float w = static_cast<float>(texture.desc.width), h = static_cast<float>(texture.desc.height);
    float uLeft = 0.0f, vTop = 0.0f, uRight = 1.0f, vBottom = 1.0f;
    // Texels become 0..1 coordinates: in a texture 256 wide, a source from 64 to 128 gives u from
    // 0.25 to 0.5. Without a source the full range 0..1 stays.
    if (src != nullptr) {
        uLeft = static_cast<float>(src->left) / w;
        vTop = static_cast<float>(src->top) / h;
        uRight = static_cast<float>(src->right) / w;
        vBottom = static_cast<float>(src->bottom) / h;
    }
    const float left = static_cast<float>(dest.left), top = static_cast<float>(dest.top);
    const float right = static_cast<float>(dest.right), bottom = static_cast<float>(dest.bottom);
    // The corners are in triangle-strip order: the first three form one triangle, and the last
    // three the other, sharing the diagonal from top left to bottom right. With rhw 1 the
    // coordinates are taken as pixels.
    const OverlayVertex quad[4] = {
        {left, bottom, 0.0f, 1.0f, colour, uLeft, vBottom},
        {left, top, 0.0f, 1.0f, colour, uLeft, vTop},
        {right, bottom, 0.0f, 1.0f, colour, uRight, vBottom},
        {right, top, 0.0f, 1.0f, colour, uRight, vTop},
    };
    void* vertices = nullptr;
    // Without the buffer there is nowhere to write the vertices: the rectangle is skipped.
    if (FAILED(quadBuffer->Lock(0, 0, &vertices, 0))) return;
    // Lock size 0 means the whole buffer, which has room for exactly these four vertices (112
    // bytes). Every rectangle overwrites the previous one, so each must be drawn before the next
    // is written.
    std::memcpy(vertices, quad, sizeof quad);
    quadBuffer->Unlock();
    device->SetStreamSource(0, quadBuffer.get(), 0, sizeof(OverlayVertex));
    device->SetVertexDeclaration(vertexDeclaration.get());
    SetOverlayStates(*device);
    device->SetTexture(0, texture.GetD3DTexture());
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
}

void KEZD3DEngine::DrawText(const kez::Font& glyphs, std::int32_t x, std::int32_t y, const char* text,
                            D3DCOLOR colour, float scale) {
    SetOverlayStates(*device);
    // Near scale 1 a texel falls on one pixel, and point filtering keeps the glyphs sharp.
    // Enlarging sets only the magnification filter and shrinking only the minification filter; the
    // other keeps its earlier value, and neither is restored afterwards.
    if (scale > 1.01f) {
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_ANISOTROPIC);
    } else if (scale < 0.99f) {
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC);
    } else {
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    }
    const std::int32_t cellWidth = glyphs.cellWidth, cellHeight = glyphs.cellHeight;
    for (const char* at = text; *at != '\0'; ++at) {
        // Going through unsigned char keeps codes above 127 in 128..255; a signed char would give
        // a negative index into charWidth.
        const unsigned code = static_cast<unsigned char>(*at);
        // The font bitmap is a grid of 16 cells per row, indexed by character code. 'A' is 65, so
        // column 1, row 4; with 32 x 32 cells its source is (32, 128) to (64, 160).
        const std::int32_t column = static_cast<std::int32_t>(code % 16), row = static_cast<std::int32_t>(code / 16);
        const RECT source{column * cellWidth, row * cellHeight, (column + 1) * cellWidth, (row + 1) * cellHeight};
        // The scaled cell size is cut to whole pixels before it is added, and the sum is formed in
        // double so that an x near the 32-bit limit cannot overflow.
        const RECT destination{x, y, ClampedPosition(static_cast<double>(x) + static_cast<std::int32_t>(cellWidth * scale)),
                               ClampedPosition(static_cast<double>(y) + static_cast<std::int32_t>(cellHeight * scale))};
        DrawTexturedRect(&source, destination, *glyphs.fontBitmap, colour);
        // The pen moves by the glyph's own width plus kerning, not by the cell width. From x =
        // 100, width 10, kerning 1 and scale 1.5 give 116.5, stored as 116; the fraction is
        // dropped at each glyph and not carried on.
        const float next = x + static_cast<float>(glyphs.charWidth[code] + glyphs.kerning) * scale;
        x = ClampedPosition(next);
    }
    // These are fixed values for opaque, depth-tested drawing, not the states found on entry.
    // Empty text reaches this point too.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, win32::FALSE);
    device->SetRenderState(D3DRS_ZENABLE, win32::TRUE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, win32::TRUE);
}

void KEZD3DEngine::DrawSprite(const kez::Texture& texture, std::int32_t x, std::int32_t y) {
    // End may only follow a successful Begin, so a failure leaves before anything else is called.
    if (FAILED(sprite->Begin(D3DXSPRITE_ALPHABLEND))) {
        Console::Print("$3Error$0 ID3DXSprite::Begin failed!");
        return;
    }
    D3DSURFACE_DESC desc{};
    if (FAILED(texture.GetD3DTexture()->GetLevelDesc(0, &desc))) ReportAndThrow("");
    // The sprite object keeps its transform between calls; the identity makes the position below
    // count in plain pixels.
    const D3DXMATRIX identity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    if (FAILED(sprite->SetTransform(&identity))) ReportAndThrow("");
    const RECT source{0, 0, static_cast<win32::LONG>(desc.Width), static_cast<win32::LONG>(desc.Height)};
    const D3DXVECTOR3 position{static_cast<float>(x), static_cast<float>(y), 0.0f};
    // A null centre puts the origin at the top-left corner, and opaque white leaves the texture's
    // colours unchanged. A failed draw is only reported, so that End still closes the batch.
    if (FAILED(sprite->Draw(texture.GetD3DTexture(), &source, nullptr, &position, 0xFFFFFFFFu))) {
        Console::Print("$3Error$0 ID3DXSprite::Draw failed!");
    }
    if (FAILED(sprite->End())) ReportAndThrow("");
}
