// Vertex buffers and vertex declarations of the Direct3D stand-in. Internal to platform/.
#pragma once

#include "d3d9/render_context.h"

#include <cstdlib>
#include <memory>

namespace d3d9 {

class VertexBuffer final : public win32::RefCounted<IDirect3DVertexBuffer9> {
public:
    VertexBuffer(std::shared_ptr<RenderContext> context, UINT length, D3DPOOL pool);
    ~VertexBuffer() override;
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override;

    const std::uint8_t* Bytes() const { return bytes.get(); }
    UINT Size() const { return size; }

private:
    std::shared_ptr<RenderContext> context;
    struct FreeBytes {
        void operator()(std::uint8_t* bytes) const { std::free(bytes); }
    };
    // calloc'd: a large buffer costs no memory until it is written.
    std::unique_ptr<std::uint8_t, FreeBytes> bytes;
    UINT size;
    D3DPOOL pool;
    bool locked = false;
};

// The layout DrawPrimitive reads: offsets of the pre-transformed position, the diffuse colour
// and the texture coordinates in stream 0; -1 where the declaration has none.
class VertexDeclaration final : public win32::RefCounted<IDirect3DVertexDeclaration9> {
public:
    explicit VertexDeclaration(const D3DVERTEXELEMENT9* elements);
    // The element list ends with D3DDECL_END within 64 elements and names known types only.
    static bool Valid(const D3DVERTEXELEMENT9* elements);

    int positionOffset = -1;
    int colourOffset = -1;
    int texCoordOffset = -1;
};

}  // namespace d3d9
