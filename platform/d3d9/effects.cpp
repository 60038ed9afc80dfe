// Effects: the pool that holds the shared parameters, compiled effects with their parameters and
// techniques, the error buffer, and D3DXCreateEffectFromFileA.
#include "d3d9/d3dx9.h"
#include "d3d9/effect_parser.h"
#include "win32/platform_state.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

namespace d3d9 {

using platform::testing::Fault;

namespace {

// Effect files are source text of a few kilobytes; none of ours comes near this.
constexpr std::size_t kLargestEffectFile = 16u << 20;


// A parameter object; its address is the parameter's handle.
struct Parameter {
    std::string type;
    std::string name;
};

// Lets effects have parameters in common: two effects that declare a shared World through the same
// pool get the same object, and so the same handle.
class EffectPool final : public win32::RefCounted<ID3DXEffectPool> {
public:
    // The pool's one parameter of that name and type; every effect of the pool shares it.
    std::shared_ptr<Parameter> Shared(const EffectParameter& declared) {
        // The first request for a name creates an empty slot; being a reference, it lets the next
        // line fill the map's own entry.
        std::shared_ptr<Parameter>& slot = shared[declared.name];
        if (!slot) slot = std::make_shared<Parameter>(Parameter{declared.type, declared.name});
        return slot;
    }

private:
    // The pool's own pointers keep a parameter and its address alive after the effects that used
    // it are gone.
    std::map<std::string, std::shared_ptr<Parameter>> shared;
};

class Buffer final : public win32::RefCounted<ID3DXBuffer> {
public:
    // Copies the text with its closing zero, so the pointer can be read as a C string. The size
    // includes that zero: "abc" gives 4.
    explicit Buffer(const std::string& text) : bytes(text.c_str(), text.c_str() + text.size() + 1) {}
    void* GetBufferPointer() override { return bytes.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(bytes.size()); }

private:
    std::vector<char> bytes;
};

// The shader profiles the device runs: shader models 1 to 3.
bool SupportedProfile(const std::string& profile) {
    // The comparison is exact, including case.
    for (const char* known : {"vs_1_1", "vs_2_0", "vs_2_a", "vs_3_0", "ps_1_1", "ps_1_2", "ps_1_3", "ps_1_4",
                              "ps_2_0", "ps_2_a", "ps_2_b", "ps_3_0"}) {
        if (profile == known) return true;
    }
    return false;
}

// Hands out addresses of its own elements as handles, so a handle is good only while the effect
// lives; a shared parameter lasts as long as its pool or another effect holds it.
class Effect final : public win32::RefCounted<ID3DXEffect> {
public:
    Effect(const EffectDescription& description, EffectPool* pool) : techniques(description.techniques) {
        // The pool may be null; parameters marked as shared then become private ones like the
        // rest.
        if (pool != nullptr) {
            // Keeps the pool alive for as long as this effect; the destructor gives the reference
            // back.
            pool->AddRef();
            owningPool = pool;
        }
        for (const EffectParameter& declared : description.parameters) {
            parameters.push_back(declared.shared && pool != nullptr
                                     ? pool->Shared(declared)
                                     : std::make_shared<Parameter>(Parameter{declared.type, declared.name}));
        }
        for (const EffectTechnique& technique : techniques) {
            // Stays true for a technique that compiles no shaders. Otherwise one undeclared
            // function or unsupported profile is enough to rule the technique out.
            bool valid = true;
            for (const ShaderCompile& compile : technique.compiles) {
                bool declared = false;
                for (const std::string& function : description.functions) declared |= function == compile.function;
                valid &= declared && SupportedProfile(compile.profile);
            }
            // One entry for each technique, at the same index.
            validTechniques.push_back(valid);
        }
    }
    ~Effect() override {
        parameters.clear();
        if (owningPool != nullptr) owningPool->Release();
    }

    // Null starts at the first technique, and the end of the list is reported as success with a
    // null handle. With A and C valid and B not, the calls give A, then C, then null.
    HRESULT FindNextValidTechnique(D3DXHANDLE after, D3DXHANDLE* next) override {
        if (next == nullptr) return D3DERR_INVALIDCALL;
        *next = nullptr;
        std::size_t start = 0;
        if (after != nullptr) {
            std::size_t index = IndexOf(after);
            // An index equal to the size means the handle is not one of this effect's techniques.
            if (index == techniques.size()) return D3DERR_INVALIDCALL;
            start = index + 1;
        }
        for (std::size_t i = start; i < techniques.size(); ++i) {
            if (validTechniques[i]) {
                *next = &techniques[i];
                return D3D_OK;
            }
        }
        return D3D_OK;
    }

    HRESULT SetTechnique(D3DXHANDLE technique) override {
        // Refuses null as well, since it equals no element's address; the technique set before
        // then stays.
        if (IndexOf(technique) == techniques.size()) return D3DERR_INVALIDCALL;
        current = technique;
        return D3D_OK;
    }

    D3DXHANDLE GetParameterByName(D3DXHANDLE parent, const char* name) override {
        // Only top-level names can be looked up, so a parent handle finds nothing.
        if (parent != nullptr || name == nullptr) return nullptr;
        for (const std::shared_ptr<Parameter>& parameter : parameters) {
            if (parameter->name == name) return parameter.get();
        }
        return nullptr;
    }

private:
    // Compares addresses, not names. Returns the number of techniques when there is no match,
    // which callers must test before using the index.
    std::size_t IndexOf(D3DXHANDLE technique) const {
        for (std::size_t i = 0; i < techniques.size(); ++i) {
            if (technique == &techniques[i]) return i;
        }
        return techniques.size();
    }

    // Must not grow or be reordered after construction: the handles given out point into it.
    std::vector<EffectTechnique> techniques;
    std::vector<bool> validTechniques;
    std::vector<std::shared_ptr<Parameter>> parameters;
    EffectPool* owningPool = nullptr;
    D3DXHANDLE current = nullptr;
};

}  // namespace

HRESULT D3DXCreateEffectPool(ID3DXEffectPool** pool) {
    if (platform::FaultActive(Fault::CreateEffectPool) || pool == nullptr) return D3DERR_INVALIDCALL;
    *pool = new EffectPool();
    return D3D_OK;
}

HRESULT D3DXCreateEffectFromFileA(IDirect3DDevice9* device, const char* path, const D3DXMACRO*, ID3DXInclude*, DWORD,
                                  ID3DXEffectPool* pool, ID3DXEffect** effect, ID3DXBuffer** errors) {
    // Both outputs are cleared before anything can fail, so the caller never reads an old pointer
    // after an error.
    if (errors != nullptr) *errors = nullptr;
    if (effect == nullptr) return D3DERR_INVALIDCALL;
    *effect = nullptr;
    if (device == nullptr || path == nullptr) return D3DERR_INVALIDCALL;
    std::string text, why;
    if (!platform::ReadRegularFile(path, kLargestEffectFile, text, why)) {
        // A missing file is the caller's own message; a refused one says why.
        if (errors != nullptr && why != std::strerror(ENOENT)) *errors = new Buffer(std::string(path) + ": " + why);
        return D3DERR_NOTFOUND;
    }
    // Only needed during this call, because the effect copies what it keeps.
    EffectDescription description;
    std::string error;
    if (!ParseEffect(text, path, description, error)) {
        // The parser's message goes to the caller in a new buffer, which the caller has to
        // release.
        if (errors != nullptr) *errors = new Buffer(error);
        return D3DXERR_INVALIDDATA;
    }
    *effect = new Effect(description, dynamic_cast<EffectPool*>(pool));
    return D3D_OK;
}

}  // namespace d3d9
