// Vertex buffers (plain memory handed out by Lock) and vertex declarations (the element list,
// read back by DrawPrimitive).
#include "d3d9/buffers.h"

#include "win32/platform_state.h"

#include <cstdlib>
#include <cstring>

namespace d3d9 {

// Holds vertex data in zero-filled heap memory and reduces vertex declarations to the three
// offsets that drawing needs. A buffer hands out a pointer into its memory between Lock and
// Unlock, and while it lives in the default pool it is counted in the shared render context.
VertexBuffer::VertexBuffer(std::shared_ptr<RenderContext> owner, UINT length, D3DPOOL memoryPool)
    : context(std::move(owner)), bytes(static_cast<std::uint8_t*>(std::calloc(length, 1))), size(length),
      pool(memoryPool) {
    if (pool == D3DPOOL_DEFAULT) context->defaultPoolObjects += 1;
}

// Tests the same pool value as the constructor, so the context's count stays balanced.
VertexBuffer::~VertexBuffer() {
    if (pool == D3DPOOL_DEFAULT) context->defaultPoolObjects -= 1;
}

HRESULT VertexBuffer::Lock(UINT offset, UINT length, void** data, DWORD) {
    if (platform::FaultActive(platform::testing::Fault::LockVertexBuffer)) return D3DERR_INVALIDCALL;
    // Testing offset > size first keeps the unsigned size - offset from wrapping. With size 96 and
    // offset 64, a length of 32 passes and 33 fails.
    if (data == nullptr || locked || offset > size || (length != 0 && length > size - offset)) {
        return D3DERR_INVALIDCALL;
    }
    locked = true;
    *data = bytes.get() + offset;
    return D3D_OK;
}

HRESULT VertexBuffer::Unlock() {
    if (!locked) return D3DERR_INVALIDCALL;
    locked = false;
    return D3D_OK;
}

// The loop stops only at the end marker, so the list must have passed Valid first. If two elements
// match the same use, the later one wins.
VertexDeclaration::VertexDeclaration(const D3DVERTEXELEMENT9* elements) {
    for (const D3DVERTEXELEMENT9* element = elements; element->Stream != 0xFF; ++element) {
        if (element->Stream != 0 || element->UsageIndex != 0) continue;
        if (element->Usage == D3DDECLUSAGE_POSITIONT && element->Type == D3DDECLTYPE_FLOAT4) {
            positionOffset = element->Offset;
        } else if (element->Usage == D3DDECLUSAGE_COLOR && element->Type == D3DDECLTYPE_D3DCOLOR) {
            colourOffset = element->Offset;
        } else if (element->Usage == D3DDECLUSAGE_TEXCOORD && element->Type == D3DDECLTYPE_FLOAT2) {
            texCoordOffset = element->Offset;
        }
    }
}

bool VertexDeclaration::Valid(const D3DVERTEXELEMENT9* elements) {
    if (elements == nullptr) return false;
    // The end marker counts towards the 64, leaving room for at most 63 real elements.
    for (int count = 0; count < 64; ++count) {
        const D3DVERTEXELEMENT9& element = elements[count];
        if (element.Stream == 0xFF) return element.Type == D3DDECLTYPE_UNUSED;
        if (element.Type > D3DDECLTYPE_UNUSED) return false;
    }
    return false;  // no end marker within the limit of elements
}

}  // namespace d3d9
