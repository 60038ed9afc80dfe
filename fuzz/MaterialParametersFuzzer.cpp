// The material-parameter list "type:name, type:name, ...", bound to a compiled effect that has
// parameters of several types.
#include "FuzzSupport.h"

#include "effects/Effect.h"
#include "effects/MaterialParameter.h"

#include <fstream>
#include <stdexcept>

namespace {

kez::Effect& CompiledEffect() {
    static kez::RefPtr<kez::Effect> effect = [] {
        fuzzsupport::StartHeadlessEngine();
        std::ofstream("material.fx") << "float4x4 World;\nfloat4 Tint;\nbool Lit;\ntexture Sheet;\n"
                                        "float4 PS() : COLOR { return Tint; }\n"
                                        "technique T { pass P { PixelShader = compile ps_2_0 PS(); } }\n";
        return kez::RefPtr<kez::Effect>(new kez::Effect(std::string("material.fx")));
    }();
    return *effect;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kez::Effect& effect = CompiledEffect();
    effect.parameters.clear();
    try {
        kez::BindMaterialParameters(effect, fuzzsupport::AsText(data, size));
    } catch (const std::runtime_error&) {
        // An unknown type word is refused.
    }
    return 0;
}
