// Material parameters: the effect parameters a material sets, each with its value type and its
// handle in the compiled effect, read from a list "type:name, type:name, ...".
#pragma once

#include "d3d9/d3dx9.h"

#include <cstdint>
#include <string>

namespace kez {

class Effect;

enum MaterialParameterType : std::int32_t {
    MaterialBool = 0,
    MaterialFloat = 1,
    MaterialFloat2 = 2,
    MaterialFloat3 = 3,
    MaterialFloat4 = 4,
    MaterialInt = 5,
    MaterialMatrix = 6,
    MaterialTexture = 7,
};

struct MaterialParameter {
    d3d9::D3DXHANDLE handle;     // null when the effect has no parameter of that name
    std::string name;            // as written in the list
    MaterialParameterType type;  // the declared value type
};

// The type of a word, in any case; throws "Invalid string!" (in double quotes) for other words.
MaterialParameterType ParseMaterialParameterType(const std::string& word);
// The word written for a type ("Matrix" and "Texture" capitalised).
const char* MaterialParameterTypeName(MaterialParameterType type);
// Looks the name up in the effect's compiled effect and appends the parameter.
void AddMaterialParameter(Effect& effect, const std::string& name, MaterialParameterType type);
// Binds every "type:name" item of the list, in order.
void BindMaterialParameters(Effect& effect, const std::string& list);

}  // namespace kez
