// The shared effect for shader model 1 devices: the same modulation with the oldest profiles.

shared float4x4 ViewProjection : VIEWPROJECTION;
shared float Time : TIME;
float4x4 World : WORLD;

texture DiffuseMap;
sampler DiffuseSampler = sampler_state { Texture = <DiffuseMap>; };

struct VertexOut
{
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
    float4 colour : COLOR0;
};

VertexOut TransformVS(float4 position : POSITION, float2 uv : TEXCOORD0, float4 colour : COLOR0)
{
    VertexOut result;
    result.position = mul(mul(position, World), ViewProjection);
    result.uv = uv;
    result.colour = colour;
    return result;
}

float4 ModulatePS(VertexOut input) : COLOR
{
    return tex2D(DiffuseSampler, input.uv) * input.colour;
}

technique Modulate
{
    pass P0
    {
        VertexShader = compile vs_1_1 TransformVS();
        PixelShader = compile ps_1_1 ModulatePS();
    }
}
