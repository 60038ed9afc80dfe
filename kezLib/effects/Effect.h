// Effect resources: a D3DX effect compiled from an effect file (with its first technique the
// device runs, and its material parameters), or a fixed-function effect of six switches.
#pragma once

#include "app/SharedComPtr.h"
#include "d3d9/d3dx9.h"
#include "effects/MaterialParameter.h"
#include "resources/Resource.h"

#include <string>
#include <vector>

namespace kez {

class FileReader;
class PropertyMap;

class Effect : public Resource {
public:
    // From a section: compiles "fxFile" (then "fxFileFallback"), or reads the fixed-function
    // switches when there is no "fxFile"; binds "materialParameters". A failed effect is
    // reported and comes back unusable.
    explicit Effect(const PropertyMap& section);
    // Compiles the effect file at `path`; named after the path.
    explicit Effect(const std::string& path);
    // From a binary body: always throws, effects are read from ascii files only.
    explicit Effect(FileReader& reader);
    ~Effect() override;

    // Compiles an effect file into this effect, in the engine's effect pool, and selects its
    // first valid technique; reports and returns false on failure.
    bool CompileFromFile(const std::string& path);
    // A fixed-function effect, or one that holds a compiled effect.
    bool IsUsable() const { return isFixed || static_cast<bool>(compiledEffect); }

    void SerializeAscii(PropertyMap& properties) override;
    void SerializeBinary(std::string& output) override;

    bool isFixed = true;
    bool ZWrite = true;
    bool ZTest = true;
    bool AlphaBlend = false;
    bool Textured = false;
    bool Lit = false;
    bool TextureModulate = false;
    SharedComPtr<d3d9::ID3DXEffect> compiledEffect;
    std::vector<MaterialParameter> parameters;
    std::string effectPath;  // the effect file that compiled (or the path it was made from)

private:
    // Compiles the file the repository indexes under `name`, or `name` as a path.
    bool CompileIndexedOrPath(const std::string& name);
};

}  // namespace kez
