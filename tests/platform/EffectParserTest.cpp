// The effect-file reader: what a file declares, and syntax errors with line and column.
#include "d3d9/effect_parser.h"

#include <gtest/gtest.h>

using namespace d3d9;

namespace {

// The source packs the grammar into one text: storage words, annotations, an initialiser list, a
// sampler with its state block, both comment styles, named and unnamed passes, and a technique
// followed by a stray semicolon. The checks then count what came out, so a construct that was
// misread shows as a missing or an extra entry.
TEST(EffectParserTest, ReadsParametersFunctionsAndTechniques) {
    const std::string source =
        "#include \"common.fxh\"\n"
        "// a comment\n"
        "shared static float4x4 ViewProjection : VIEWPROJECTION;\n"
        "uniform float Weights[4] < string UIName = \"w\"; > = { 1, 2, 3, 4.5e-1f };\n"
        "texture Map;\n"
        "sampler MapSampler = sampler_state { Texture = <Map>; MinFilter = Linear; };\n"
        "struct Out { float4 p : POSITION; };\n"
        "/* block\n comment */ Out VS(float4 p : POSITION) { Out o; o.p = p; { } return o; }\n"
        "float4 PS() : COLOR { return float4(1, 1, 1, 1); }\n"
        "technique Main < int order = 1; > {\n"
        "  pass P0 { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); ZEnable = true; }\n"
        "  pass { CullMode = None; Sampler[0] = (MapSampler); }\n"
        "};\n"
        "technique { pass Only { PixelShader = compile ps_3_0 PS(); } }\n";
    EffectDescription effect;
    std::string error;
    ASSERT_TRUE(ParseEffect(source, "a.fx", effect, error)) << error;
    // The four are ViewProjection, Weights, Map and MapSampler, in source order, which puts the
    // sampler at index 3. The struct and its member p add nothing here.
    ASSERT_EQ(effect.parameters.size(), 4u);
    EXPECT_EQ(effect.parameters[0].name, "ViewProjection");
    EXPECT_TRUE(effect.parameters[0].shared);
    EXPECT_EQ(effect.parameters[1].name, "Weights");
    EXPECT_FALSE(effect.parameters[1].shared);
    EXPECT_EQ(effect.parameters[3].type, "sampler");
    // The body of VS holds an inner { }, so the reader has to balance braces: ending the body at
    // the first closing one would leave "return o; }" to be read as a declaration.
    EXPECT_EQ(effect.functions, (std::vector<std::string>{"VS", "PS"}));
    ASSERT_EQ(effect.techniques.size(), 2u);
    EXPECT_EQ(effect.techniques[0].name, "Main");
    // Compiles are gathered for the whole technique, not per pass: P0 gives the VS and PS entries
    // in that order, and the second pass has none to add.
    ASSERT_EQ(effect.techniques[0].compiles.size(), 2u);
    EXPECT_EQ(effect.techniques[0].compiles[1].profile, "ps_2_0");
    EXPECT_EQ(effect.techniques[0].compiles[1].function, "PS");
    EXPECT_EQ(effect.techniques[1].name, "");
}

TEST(EffectParserTest, SyntaxErrorsNameTheirLineAndColumn) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"float x\nfloat y;", "e.fx(2,1): error: expected ';' after the declaration of 'x', found 'float'"},
        {"float4 PS() : COLOR { return 1;", "e.fx(1,21): error: no '}' to match this '{'"},
        {"  /* never closed", "e.fx(1,3): error: unterminated comment"},
        {"technique T { pass { VertexShader = compile vs_2_0; } }",
         "e.fx(1,51): error: expected a function name, found ';'"},
        {"technique T { state = 1; }", "e.fx(1,15): error: expected 'pass' in technique 'T'"},
        {"float = 3;", "e.fx(1,7): error: expected a name after 'float', found '='"},
        {"struct S { float a; }", "e.fx(1,22): error: expected ';' after struct 'S', found 'end of file'"},
        {"string s = \"open;\n", "e.fx(1,12): error: unterminated string"},
    };
    for (const auto& [source, message] : cases) {
        EffectDescription effect;
        std::string error;
        EXPECT_FALSE(ParseEffect(source, "e.fx", effect, error)) << source;
        EXPECT_EQ(error, message) << source;
    }
}

// Empty statements by the million parse to nothing, one token at a time.
TEST(EffectParserTest, ALongRunOfEmptyStatementsParses) {
    // 4u << 20 is 4,194,304 semicolons, so one nested call for each would need millions of stack
    // frames. Tint before the run and T after it show that the reader gets through to the other
    // side.
    const std::string source = "float4 Tint;" + std::string(4u << 20, ';') + "technique T { pass { } }";
    EffectDescription effect;
    std::string error;
    ASSERT_TRUE(ParseEffect(source, "e.fx", effect, error)) << error;
    ASSERT_EQ(effect.parameters.size(), 1u);
    EXPECT_EQ(effect.techniques.size(), 1u);
}

}  // namespace
