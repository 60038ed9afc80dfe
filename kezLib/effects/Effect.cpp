// Effects: compiling effect files, fixed-function switches, writing the settings back, and the
// manager's GetEffect.
#include "effects/Effect.h"

#include "diagnostics/Console.h"
#include "graphics/KEZD3DEngine.h"
#include "resources/FileReader.h"
#include "resources/ResourceFile.h"
#include "resources/ResourceManager.h"
#include "resources/TextHelpers.h"

#include <stdexcept>

namespace kez {

// Builds effects and hands them out by name. An effect comes either from a compiled fx file or,
// when its section has no fxFile, from six fixed-function switches; isFixed tells the two apart
// and decides what is written back. A failed compile doesn't throw: it is reported and leaves the
// object without a compiled effect. GetEffect answers from the cache first, then builds from the
// indexed file or the name itself, and tracks the result only when usable. Compiling needs the
// engine's device, so that must exist beforehand.
Effect::Effect(const PropertyMap& section) : Resource(section, ResourceTypeEffect) {
    if (section.Has("fxFile")) {
        bool compiled = CompileIndexedOrPath(section["fxFile"]);
        if (!compiled) {
            Console::Print("$2Warning$0: Failed to create effect from file '%s', trying fallback '%s'.",
                           section["fxFile"].c_str(), section["fxFileFallback"].c_str());
            // When the fallback compiles, effectPath ends up naming the fallback, so that is what
            // SerializeAscii writes as fxFile.
            compiled = CompileIndexedOrPath(section["fxFileFallback"]);
        }
        if (!compiled) {
            if (section.Has("_name")) {
                Console::Print("$3Error$0: Failed to create effect '%s'!", section["_name"].c_str());
            } else {
                Console::Print("$3Error$0: Failed to create effect");
            }
            // Leaves before the parameters are bound, as there is no compiled effect to look them
            // up in.
            return;
        }
    } else {
        AlphaBlend = ParseBool(section["AlphaBlend"]);
        Lit = ParseBool(section["Lit"]);
        TextureModulate = ParseBool(section["TextureModulate"]);
        Textured = ParseBool(section["Textured"]);
        ZTest = ParseBool(section["ZTest"]);
        ZWrite = ParseBool(section["ZWrite"]);
        isFixed = true;
        Console::Print("Created a fixed effect");
    }
    // A fixed-function effect has no compiled effect to look parameters up in: it has none.
    if (!isFixed && section.Has("materialParameters")) BindMaterialParameters(*this, section["materialParameters"]);
}

Effect::Effect(const std::string& path) : Resource(path, path, ResourceTypeEffect), effectPath(path) {
    CompileFromFile(effectPath);
}

Effect::Effect(FileReader& reader) : Resource(reader, ResourceTypeEffect) {
    throw std::runtime_error("\"Creating effects from binary files not implemented!\"");
}

Effect::~Effect() { Console::Print("Effect::~Effect '%s'", GetName().c_str()); }

// An index entry for the name wins; without one the name itself is opened as a path, so sections
// may use either.
bool Effect::CompileIndexedOrPath(const std::string& name) {
    const ResourceEntry* entry = ResourceManager::Instance().FindEntry(ResourceTypeEffect, name);
    return CompileFromFile(entry != nullptr ? entry->filename : name);
}

bool Effect::CompileFromFile(const std::string& path) {
    isFixed = false;
    d3d9::ID3DXEffect* created = nullptr;
    d3d9::ID3DXBuffer* errors = nullptr;
    const win32::HRESULT result =
        d3d9::D3DXCreateEffectFromFileA(TheEngine().GetDevice(), path.c_str(), nullptr, nullptr, 0,
                                        TheEngine().GetEffectPool(), &created, &errors);
    // The holder releases the message buffer on every way out, and it must outlive text, which
    // points into it.
    SharedComPtr<d3d9::ID3DXBuffer> errorText(errors);
    if (win32::FAILED(result)) {
        const char* text = errorText ? static_cast<const char*>(errorText->GetBufferPointer()) : nullptr;
        if (text != nullptr) {
            Console::Print("$3Error: $0Compiling '%s': %s", path.c_str(), text);
        } else {
            Console::Print("$3Error: $0D3DXCreateEffectFromFile failed! Perhaps '%s' doesn't exist!", path.c_str());
        }
        return false;
    }
    if (created == nullptr) {
        Console::Print("$3Error: $0D3DXCreateEffectFromFile failed! Perhaps '%s' doesn't exist!", path.c_str());
        return false;
    }
    compiledEffect = SharedComPtr<d3d9::ID3DXEffect>(created);
    d3d9::D3DXHANDLE technique = nullptr;
    // A null start asks for the first technique the device can run; the handle is tested too,
    // because a success code alone doesn't prove one was found.
    if (win32::FAILED(compiledEffect->FindNextValidTechnique(nullptr, &technique)) || technique == nullptr) {
        Console::Print("$2Warning: $0There are no valid techniques in file '%s'.", path.c_str());
        compiledEffect.reset();
        return false;
    }
    if (win32::FAILED(compiledEffect->SetTechnique(technique))) {
        Console::Print("$2Warning: $0Could not set technique in file '%s'.", path.c_str());
        compiledEffect.reset();
        return false;
    }
    // Kept, so that the effect's settings written back name the file that compiled.
    effectPath = path;
    Console::Print("Created effect from file '%s'", path.c_str());
    return true;
}

void Effect::SerializeAscii(PropertyMap& properties) {
    if (isFixed) {
        properties.Set("AlphaBlend", AlphaBlend ? "1" : "0");
        properties.Set("Lit", Lit ? "1" : "0");
        properties.Set("TextureModulate", TextureModulate ? "1" : "0");
        properties.Set("Textured", Textured ? "1" : "0");
        properties.Set("ZTest", ZTest ? "1" : "0");
        properties.Set("ZWrite", ZWrite ? "1" : "0");
        return;
    }
    properties.Set("fxFile", GetFileName(effectPath));
    std::string list;
    // Gives type:name pairs joined by commas, with none after the last; two parameters become
    // type:name,type:name.
    for (const MaterialParameter& parameter : parameters) {
        if (!list.empty()) list += ",";
        list += std::string(MaterialParameterTypeName(parameter.type)) + ":" + parameter.name;
    }
    properties.Set("materialParameters", list);
}

void Effect::SerializeBinary(std::string&) {
    throw std::runtime_error("\"Couldn't serialize Effect to binary file!\"");
}

RefPtr<Effect> ResourceManager::GetEffect(const std::string& name) {
    if (name.empty()) return nullptr;
    if (RefPtr<Resource> cached = FindCached(ResourceTypeEffect, name)) return cached.As<Effect>();
    const ResourceEntry* entry = FindEntry(ResourceTypeEffect, name);
    RefPtr<Effect> effect;
    // An fx name is compiled directly, with or without an index entry; other names need one, since
    // their file must be opened and its magic read.
    if (GetExtension(name) == "fx") {
        effect = new Effect(entry != nullptr ? std::string(entry->filename) : name);
        // The constructor names the effect after its file path; Rename puts back the requested
        // name, so an indexed a.fx stored as fx/a.fx is still called a.fx.
        effect->Rename(name);
    } else if (entry == nullptr) {
        Console::Print("Tried to load effect by name '%s', but it couldn't be located.", name.c_str());
        return nullptr;
    } else {
        FileReader reader(entry->filename);
        const std::uint32_t magic = static_cast<std::uint32_t>(reader.ReadInt32());
        if (magic == kAsciiMagic) {
            // Points into sections, which therefore has to stay alive and unchanged until the
            // effect is built.
            const PropertyMap* chosen = nullptr;
            std::vector<PropertyMap> sections = ParseSections(reader);
            for (const PropertyMap& section : sections) {
                if (!section.Has("resourceType")) continue;
                // Type and name must both match, and the first such section wins; a file without
                // one throws, whereas an unindexed name only gives null.
                if (TypeIdFromName(section["resourceType"]) != ResourceTypeEffect || section["_name"] != name) continue;
                chosen = &section;
                break;
            }
            if (chosen == nullptr) throw std::runtime_error("Couldn't open resource!");
            effect = new Effect(*chosen);
        } else if (magic == kBinaryMagic) {
            reader.Seek(static_cast<std::uint32_t>(entry->offset));
            effect = new Effect(reader);
        } else {
            return nullptr;
        }
    }
    // An effect that isn't usable is still returned, only untracked, so callers can't take a
    // non-null result as a compiled one.
    if (effect->IsUsable()) Track(effect);
    return effect;
}

}  // namespace kez
