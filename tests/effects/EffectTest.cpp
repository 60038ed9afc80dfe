// Effects and material parameters: compiling indexed files and paths, the fallback, fixed-function
// switches, GetEffect's lookups and caching, parameter lists and shared parameters.
#include "graphics/EngineFixture.h"

#include "diagnostics/Console.h"
#include "effects/Effect.h"
#include "support/ConsoleLines.h"
#include "support/Files.h"

#include <stdexcept>

using namespace kez;
using testsupport::LengthPrefixed;
using testsupport::Word;
using testsupport::WriteBytes;

namespace {

// An effect whose technique compiles for `profile`, with a shared and a plain parameter.
std::string EffectSource(const char* profile) {
    return std::string("shared float Time;\nfloat4x4 World;\nfloat4 Tint;\n"
                       "float4 PS() : COLOR { return Tint; }\n"
                       "technique T { pass P { PixelShader = compile ") + profile + " PS(); } }\n";
}

class EffectTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Engine().Init();
        WriteBytes("data/fx/good.fx", EffectSource("ps_2_0"));
        WriteBytes("data/fx/future.fx", EffectSource("ps_4_0"));
        WriteBytes("data/fx/glow.fx", EffectSource("ps_2_0"));
    }
    // Indexes data/ after writing the effect sections `text`.
    static void IndexEffects(const std::string& text) {
        WriteBytes("data/effects.kas", "kAsc" + text);
        Manager().AddDirectory("data");
    }
    static ResourceManager& Manager() { return ResourceManager::Instance(); }
};

TEST_F(EffectTest, AnIndexedFxFileIsCompiledFromItsPath) {
    IndexEffects("[e]\nresourceType=effect\nfxFile=good.fx\n");
    RefPtr<Effect> effect;
    auto lines = testsupport::ConsoleLinesOf([&] { effect = Manager().GetEffect("e"); });
    EXPECT_EQ(lines, std::vector<std::string>{"Created effect from file 'data/fx/good.fx'"});
    ASSERT_TRUE(effect);
    EXPECT_FALSE(effect->isFixed);
    EXPECT_TRUE(effect->compiledEffect);
    EXPECT_EQ(Manager().GetEffect("e").get(), effect.get()) << "cached";
}

TEST_F(EffectTest, AFailedFxFileWithoutFallbackIsReportedAndNotCached) {
    IndexEffects("[e]\nresourceType=effect\nfxFile=missing.fx\nmaterialParameters=float:Tint\n");
    for (int attempt = 0; attempt < 2; ++attempt) {
        RefPtr<Effect> effect;
        auto lines = testsupport::ConsoleLinesOf([&] { effect = Manager().GetEffect("e"); });
        EXPECT_EQ(lines, (std::vector<std::string>{
                             "$3Error: $0D3DXCreateEffectFromFile failed! Perhaps 'missing.fx' doesn't exist!",
                             "$2Warning$0: Failed to create effect from file 'missing.fx', trying fallback ''.",
                             "$3Error: $0D3DXCreateEffectFromFile failed! Perhaps '' doesn't exist!",
                             "$3Error$0: Failed to create effect 'e'!",
                         }))
            << "attempt " << attempt;
        ASSERT_TRUE(effect);
        EXPECT_FALSE(effect->IsUsable());
        EXPECT_TRUE(effect->parameters.empty());
        EXPECT_EQ(Manager().Cache().size(), 0u);
    }
}

TEST_F(EffectTest, NoValidTechniqueFallsBack) {
    IndexEffects("[e]\nresourceType=effect\nfxFile=future.fx\nfxFileFallback=data/fx/good.fx\n");
    auto lines = testsupport::ConsoleLinesOf([] { Manager().GetEffect("e"); });
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "$2Warning: $0There are no valid techniques in file 'data/fx/future.fx'.",
                         "$2Warning$0: Failed to create effect from file 'future.fx', trying fallback 'data/fx/good.fx'.",
                         "Created effect from file 'data/fx/good.fx'",
                     }));
}

TEST_F(EffectTest, FixedFunctionSwitchesReadOnlyWhatIsThere) {
    IndexEffects("[fixed]\nresourceType=effect\nZWrite=1\nmaterialParameters=float:Tint\n");
    RefPtr<Effect> effect = Manager().GetEffect("fixed");
    EXPECT_EQ(Console::GetLine(0), "Created a fixed effect");
    EXPECT_TRUE(effect->isFixed);
    EXPECT_TRUE(effect->ZWrite);
    EXPECT_FALSE(effect->ZTest);
    EXPECT_FALSE(effect->AlphaBlend || effect->Lit || effect->Textured || effect->TextureModulate);
    EXPECT_TRUE(effect->parameters.empty()) << "nothing to bind parameters to";
    PropertyMap written;
    effect->SerializeAscii(written);
    EXPECT_EQ(written["ZWrite"], "1");
    EXPECT_EQ(written["ZTest"], "0");
}

TEST_F(EffectTest, FxNamesArePathsAndOtherNamesMustBeIndexed) {
    WriteBytes("local.fx", EffectSource("ps_2_0"));
    RefPtr<Effect> local = Manager().GetEffect("local.fx");
    EXPECT_EQ(Console::GetLine(0), "Created effect from file 'local.fx'");
    EXPECT_EQ(local->GetName(), "local.fx");
    Manager().AddDirectory("data");
    RefPtr<Effect> glow = Manager().GetEffect("glow.fx");
    EXPECT_EQ(Console::GetLine(0), "Created effect from file 'data/fx/glow.fx'");
    EXPECT_EQ(glow->GetName(), "glow.fx");
    EXPECT_FALSE(Manager().GetEffect("glow"));
    EXPECT_EQ(Console::GetLine(0), "Tried to load effect by name 'glow', but it couldn't be located.");
    EXPECT_FALSE(Manager().GetEffect(""));
}

TEST_F(EffectTest, ParameterListsBindTypesInAnyCaseAndWriteThemBack) {
    IndexEffects("[e]\nresourceType=effect\nfxFile=good.fx\n"
                 "materialParameters = FLOAT4 : Tint, matrix:World,Float4:Unknown, float\n");
    RefPtr<Effect> effect = Manager().GetEffect("e");
    ASSERT_EQ(effect->parameters.size(), 4u);
    EXPECT_EQ(effect->parameters[0].type, MaterialFloat4);
    EXPECT_NE(effect->parameters[0].handle, nullptr);
    EXPECT_EQ(effect->parameters[1].type, MaterialMatrix);
    EXPECT_EQ(effect->parameters[2].handle, nullptr) << "not declared by the effect";
    EXPECT_EQ(effect->parameters[3].name, "") << "a type word alone binds an empty name";
    PropertyMap written;
    effect->SerializeAscii(written);
    EXPECT_EQ(written["fxFile"], "good.fx");
    EXPECT_EQ(written["materialParameters"], "float4:Tint,Matrix:World,float4:Unknown,float:");
    EXPECT_EQ(ParseMaterialParameterType("Matrix"), MaterialMatrix);
    EXPECT_EQ(ParseMaterialParameterType("TEXTURE"), MaterialTexture);
}

TEST_F(EffectTest, AdjacentCommasOrUnknownWordsFailTheEffect) {
    IndexEffects("[commas]\nresourceType=effect\nfxFile=good.fx\nmaterialParameters=float:a,,float:b\n"
                 "[word]\nresourceType=effect\nfxFile=good.fx\nmaterialParameters=double:a\n");
    for (const char* name : {"commas", "word"}) {
        try {
            Manager().GetEffect(name);
            ADD_FAILURE() << name << " did not fail";
        } catch (const std::exception& error) {
            EXPECT_STREQ(error.what(), "\"Invalid string!\"");
        }
    }
    EXPECT_EQ(Manager().Cache().size(), 0u);
}

TEST_F(EffectTest, CompileErrorsComeWithTheirPosition) {
    WriteBytes("broken.fx", "float4 Tint\nfloat x;\n");
    Manager().GetEffect("broken.fx");
    EXPECT_EQ(Console::GetLine(0), "Effect::~Effect 'broken.fx'") << "not cached, so released at once";
    EXPECT_EQ(Console::GetLine(1),
              "$3Error: $0Compiling 'broken.fx': broken.fx(2,1): error: expected ';' after the declaration of 'Tint', "
              "found 'float'");
}

TEST_F(EffectTest, SharedParametersAreOneParameterForEveryEffectOfThePool) {
    RefPtr<Effect> first = Manager().GetEffect("data/fx/good.fx");
    RefPtr<Effect> second = Manager().GetEffect("data/fx/glow.fx");
    auto handle = [](const RefPtr<Effect>& effect, const char* name) {
        return effect->compiledEffect->GetParameterByName(nullptr, name);
    };
    EXPECT_EQ(handle(first, "Time"), handle(second, "Time"));
    EXPECT_NE(handle(first, "World"), handle(second, "World"));
    EXPECT_EQ(handle(first, "Nothing"), nullptr);
}

TEST_F(EffectTest, SectionsAreChosenByNameAndTypeAndBinaryEffectsAreNotRead) {
    IndexEffects("[e]\nresourceType=font\n[e]\nresourceType=effect\nZTest=true\n[f]\nresourceType=effect\nZTest=0\n");
    EXPECT_TRUE(Manager().GetEffect("e")->ZTest) << "the font section of that name is passed over";
    Manager().AddEntry({"ghost", 3, "data/effects.kas", 0, ResourceTypeEffect});
    EXPECT_THROW(Manager().GetEffect("ghost"), std::runtime_error);
    RefPtr<Effect> fixed = Manager().GetEffect("f");
    std::string out;
    try {
        fixed->SerializeBinary(out);
        ADD_FAILURE() << "serialised";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "\"Couldn't serialize Effect to binary file!\"");
    }

    // An effect section in a binary resource file is found, and refused.
    const std::string body = Word(ResourceTypeEffect) + LengthPrefixed("bin");
    const std::string directory = Word(1) + Word(0) + Word(ResourceTypeEffect) + LengthPrefixed("bin") + Word(0);
    const std::uint32_t bodyAt = 4 + static_cast<std::uint32_t>(directory.size()) + 4;
    WriteBytes("data/effects.kbi", Word(0x59206739) + directory + Word(bodyAt) + body);
    Manager().AddDirectory("data");
    try {
        Manager().GetEffect("bin");
        ADD_FAILURE() << "a binary effect was read";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "\"Creating effects from binary files not implemented!\"");
    }
}

TEST_F(EffectTest, TheEngineKeepsTheSharedEffectUntilItShutsDown) {
    IndexEffects("[_sharedFX]\nresourceType=effect\nfxFile=good.fx\n");
    Engine().DeInit();
    Engine().Init();
    ASSERT_TRUE(Engine().sharedEffect);
    EXPECT_EQ(Engine().sharedEffect->GetName(), "_sharedFX");
    Manager().ReleaseAll();
    EXPECT_EQ(Engine().sharedEffect->RefCount(), 1);
    Engine().DeInit();
    EXPECT_EQ(Console::GetLine(0), "Effect::~Effect '_sharedFX'");
}

}  // namespace
