struct V { float4 p : POSITION; float2 t : TEXCOORD0; };
static const float k = 2;
uniform float4 c;
sampler S = sampler_state { Texture = <t>; };
V VS(V v) { return v; }
technique A { pass B { VertexShader = compile vs_2_0 VS(); } }
