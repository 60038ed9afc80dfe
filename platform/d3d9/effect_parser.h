// Reading effect files: top-level parameters (with shared, static and uniform), textures and
// samplers, structs, functions (bodies skipped), and techniques whose passes compile shaders for
// a profile from a declared function. Internal to platform/.
#pragma once

#include <string>
#include <vector>

namespace d3d9 {

struct EffectParameter {
    std::string type;
    std::string name;
    bool shared = false;
};

struct ShaderCompile {
    std::string profile;   // "vs_2_0"
    std::string function;  // the entry point
};

struct EffectTechnique {
    std::string name;
    std::vector<ShaderCompile> compiles;  // of all its passes
};

struct EffectDescription {
    std::vector<EffectParameter> parameters;
    std::vector<std::string> functions;
    std::vector<EffectTechnique> techniques;
};

// Parses the text of an effect file. On a syntax error returns false with `error` set to
// "<path>(<line>,<column>): error: <what>".
bool ParseEffect(const std::string& text, const std::string& path, EffectDescription& effect, std::string& error);

}  // namespace d3d9
