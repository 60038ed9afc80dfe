// Material parameters: type words and binding a list to an effect.
#include "effects/MaterialParameter.h"

#include "effects/Effect.h"
#include "resources/TextHelpers.h"

#include <stdexcept>

namespace kez {
namespace {

// Turns a list of "type:name" items into parameters of an effect: each item is split, its type
// word is looked up in a table, and its name is resolved to a handle in the compiled effect.
// Reading a type word ignores case, while writing one uses the table's second spelling.
struct TypeWords {
    const char* read;
    const char* written;
};

// Indexed by the MaterialParameterType value, so the rows must stay in enum order. The first
// column must be lower case, because the parser lowers its input before comparing.
const TypeWords kWords[] = {
    {"bool", "bool"}, {"float", "float"}, {"float2", "float2"}, {"float3", "float3"},
    {"float4", "float4"}, {"int", "int"}, {"matrix", "Matrix"}, {"texture", "Texture"},
};

}  // namespace

MaterialParameterType ParseMaterialParameterType(const std::string& word) {
    const std::string lowered = ToLower(word);
    for (int type = MaterialBool; type <= MaterialTexture; ++type) {
        if (lowered == kWords[type].read) return static_cast<MaterialParameterType>(type);
    }
    throw std::runtime_error("\"Invalid string!\"");
}

const char* MaterialParameterTypeName(MaterialParameterType type) {
    return type >= MaterialBool && type <= MaterialTexture ? kWords[type].written : "";
}

void AddMaterialParameter(Effect& effect, const std::string& name, MaterialParameterType type) {
    // Without a compiled effect the handle is null, but the parameter is still appended.
    d3d9::D3DXHANDLE handle =
        effect.compiledEffect ? effect.compiledEffect->GetParameterByName(nullptr, name.c_str()) : nullptr;
    effect.parameters.push_back({handle, name, type});
}

void BindMaterialParameters(Effect& effect, const std::string& list) {
    for (const std::string& item : SplitList(list, ',')) {
        const auto [word, name] = SplitPair(item, ":");
        // An unknown type word throws here, with the items before it already appended to the
        // effect.
        AddMaterialParameter(effect, name, ParseMaterialParameterType(word));
    }
}

}  // namespace kez
