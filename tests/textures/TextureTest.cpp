// Texture resources: creation from descriptions, loading image files (BMP through SDL2_image,
// DDS through our reader), the manager's lookups, and the CPU drawing view.
#include "graphics/EngineFixture.h"

#include "diagnostics/Console.h"
#include "support/ImageFiles.h"

#include <stdexcept>

using namespace kez;
using testsupport::WriteBytes;

namespace {

class TextureTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Engine().Init();
    }
    static ResourceManager& Manager() { return ResourceManager::Instance(); }
    // The tests compare this with absolute numbers, so they rely on starting with an empty cache.
    static std::size_t CacheSize() { return Manager().Cache().size(); }
    // The 32-bit pixels of level 0 of a loaded 2D texture.
    static std::vector<std::uint32_t> PixelsOf(const RefPtr<BaseTexture>& texture) {
        // The result of the cast is used unchecked, so pass plain 2D textures only, not cubes.
        RefPtr<Texture> plain = texture.As<Texture>();
        TextureLock view = plain->BeginDraw();
        std::vector<std::uint32_t> pixels;
        // Row by row from y = 0, so pixel (x, y) ends up at index y * width + x.
        for (int y = 0; y < view.height; ++y) {
            for (int x = 0; x < view.width; ++x) pixels.push_back(view.GetPixel(x, y));
        }
        plain->EndDraw();
        return pixels;
    }
};

TEST_F(TextureTest, CreateTextureMakesOnlyPlainAndCubeTextures) {
    // Type 2 is what a volume file asks for; the DDS test below gets the same message for it.
    for (int type : {0, 2, 4}) {
        TextureDesc desc{1, 8, 8, 0, 8, 0, 0, type};
        EXPECT_FALSE(Manager().CreateTexture("bad", desc));
        EXPECT_EQ(Console::GetLine(0), "Invalid TextureType passed to CreateTexture: " + std::to_string(type));
    }
    EXPECT_EQ(CacheSize(), 0u);

    // Several of these values are not taken over: pixel format 3 comes out as 8, and the depth of
    // 4, the palette count and the reserved field come out as 0.
    TextureDesc odd{1, 16, 8, 4, 3, 7, 16, TextureType2D};
    RefPtr<BaseTexture> texture = Manager().CreateTexture("canvas", odd);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->desc.pixelFormat, 8);
    EXPECT_EQ(texture->desc.depth, 0);
    EXPECT_EQ(texture->desc.paletteCount, 0);
    EXPECT_EQ(texture->desc.reserved, 0);
    EXPECT_EQ(texture->GetFilename(), "");
    EXPECT_EQ(Console::GetLine(0), "Texture::Texture(\"canvas\",16,8)");
    // Unlike GetTexture and LoadTexture, CreateTexture does not look for the name first, so the
    // cache then holds two textures called "canvas".
    RefPtr<BaseTexture> second = Manager().CreateTexture("canvas", odd);
    EXPECT_NE(second.get(), texture.get()) << "every call makes a new texture";
    EXPECT_EQ(CacheSize(), 2u);

    // A cube takes its edge from the width, so the height of 0 becomes 256. The one level asked
    // for becomes the full chain 256, 128, 64 and so on down to 1, which is 9 levels.
    TextureDesc cube{1, 256, 0, 0, 8, 0, 0, TextureTypeCube};
    RefPtr<BaseTexture> sky = Manager().CreateTexture("sky", cube);
    EXPECT_EQ(sky->textureKind, TextureTypeCube);
    EXPECT_EQ(sky->desc.height, 256);
    EXPECT_EQ(sky->desc.mipLevels, 9);
}

TEST_F(TextureTest, MipLevelsMustBeOneToSixteen) {
    // A null message marks the count that must succeed. 16 passes although a 64 x 64 texture has
    // only 7 sizes from 64 down to 1: the limit is on the number alone, not on the texture's size.
    const std::vector<std::pair<int, const char*>> cases = {
        {0, "At least one mip level must be present!"}, {17, "Too many mip levels specified!"}, {16, nullptr}};
    for (const auto& [levels, error] : cases) {
        TextureDesc desc{levels, 64, 64, 0, 8, 0, 0, TextureType2D};
        try {
            EXPECT_TRUE(Manager().CreateTexture("t", desc));
            // Reached only when nothing was thrown, so a bad count that gets through fails here.
            EXPECT_EQ(error, nullptr);
        } catch (const std::exception& thrown) {
            ASSERT_NE(error, nullptr);
            EXPECT_STREQ(thrown.what(), error);
        }
    }
    EXPECT_EQ(CacheSize(), 1u) << "failed constructions are not cached";
}

TEST_F(TextureTest, ImageFilesAreFoundByNameWithOrWithoutExtension) {
    WriteBytes("data/pic.bmp", testsupport::Bmp(2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0x123456}));
    Manager().AddDirectory("data");
    RefPtr<BaseTexture> byFile = Manager().GetTexture("pic.bmp");
    ASSERT_TRUE(byFile);
    EXPECT_EQ(byFile->GetName(), "pic.bmp");
    EXPECT_EQ(byFile->GetFilename(), "data/pic.bmp");
    EXPECT_EQ(byFile->desc.width, 2);
    // The full chain for this size: 2 x 2 and 1 x 1.
    EXPECT_EQ(byFile->desc.mipLevels, 2);
    // The colours given to the BMP have no alpha; loaded pixels are opaque.
    EXPECT_EQ(PixelsOf(byFile), (std::vector<std::uint32_t>{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF123456}));
    // The cached entry is called "pic.bmp", which does not match "pic", so the file is found and
    // loaded again under the shorter name.
    RefPtr<BaseTexture> byName = Manager().GetTexture("pic");
    EXPECT_NE(byName.get(), byFile.get()) << "a second texture under the name pic";
    EXPECT_EQ(Manager().GetTexture("pic").get(), byName.get());
    // This test writes no elsewhere.png. The call succeeds because the name is looked up in the
    // cache before the file matters.
    EXPECT_EQ(Manager().LoadTexture("elsewhere.png", "pic").get(), byName.get()) << "the cached name wins";
    EXPECT_FALSE(Manager().GetTexture("nothing"));
    EXPECT_EQ(Console::GetLine(0), "Couldn't locate texture by name 'nothing'");
}

TEST_F(TextureTest, UnreadableImagesAreReportedAndReturnNull) {
    WriteBytes("broken.png", "not an image at all");
    EXPECT_FALSE(Manager().LoadTexture("broken.png", "broken"));
    // GetLine counts back from the newest line: the warning came first, then the message checked
    // at 0.
    EXPECT_EQ(Console::GetLine(1),
              "$2Warning$0: D3DXGetImageInfoFromFile('broken.png', &info) failed, return: D3DXERR_INVALIDDATA");
    EXPECT_EQ(Console::GetLine(0), "Failed to identify texture type of file 'broken.png'");
    EXPECT_EQ(CacheSize(), 0u);
}

TEST_F(TextureTest, DdsFilesGiveTexturesCubesAndEmptyTexturesForVolumes) {
    using testsupport::DdsHeader;
    using testsupport::Pixels32;
    WriteBytes("plain.dds", DdsHeader(2, 1, 0) + Pixels32({0x80112233, 0xFF445566}));
    EXPECT_EQ(PixelsOf(Manager().LoadTexture("plain.dds", "plain")), (std::vector<std::uint32_t>{0x80112233, 0xFF445566}));

    // DXT1: colour 0 red, colour 1 blue; indices 0, 1, 2 (two thirds red), 3 (one third red).
    std::string block = std::string("\x00\xF8\x1F\x00", 4) + std::string("\xE4\xE4\xE4\xE4", 4);
    // The low two bits of 0xE4 belong to the leftmost pixel, so each row reads 0, 1, 2, 3. Colour
    // 0 (0xF800) is greater than colour 1 (0x001F), which selects the DXT1 mode with two blended
    // colours: pixel 2 has 255 * 2 / 3 = 170 = 0xAA red and 85 = 0x55 blue. The strings need
    // explicit lengths because the block contains a zero byte.
    WriteBytes("dxt1.dds", DdsHeader(4, 4, 0, "DXT1") + block);
    std::vector<std::uint32_t> pixels = PixelsOf(Manager().LoadTexture("dxt1.dds", "dxt1"));
    EXPECT_EQ(pixels[0], 0xFFFF0000u);
    EXPECT_EQ(pixels[1], 0xFF0000FFu);
    EXPECT_EQ(pixels[2], 0xFFAA0055u);
    EXPECT_EQ(pixels[3], 0xFF5500AAu);

    std::string faces;
    // One pixel for each face of a 1 x 1 cube.
    for (int face = 0; face < 6; ++face) faces += Pixels32({0xFF000000u + static_cast<std::uint32_t>(face)});
    WriteBytes("sky.dds", DdsHeader(1, 1, testsupport::kDdsCubemapAllFaces) + faces);
    RefPtr<BaseTexture> sky = Manager().LoadTexture("sky.dds", "sky");
    EXPECT_EQ(sky->textureKind, TextureTypeCube);
    EXPECT_EQ(Console::GetLine(0), "Texture::Texture(\"sky\",\"sky.dds\")");

    // All 4 x 2 x 3 pixels of 4 bytes are there, so only the texture type can be the reason for
    // the message.
    WriteBytes("volume.dds", DdsHeader(4, 2, testsupport::kDdsVolume, nullptr, 3) + std::string(4 * 2 * 3 * 4, '\0'));
    RefPtr<BaseTexture> volume = Manager().LoadTexture("volume.dds", "volume");
    EXPECT_EQ(Console::GetLine(1), "Invalid TextureType passed to CreateTexture: 2, name: volume, filename: volume.dds");
    // The caller gets a 2D texture with the volume's width and height, not null.
    EXPECT_EQ(volume->textureKind, TextureType2D);
    EXPECT_EQ(volume->desc.width, 4);
    EXPECT_EQ(volume->desc.height, 2);

    // Its header is sound, so it is taken for a texture; its pixels are missing.
    WriteBytes("short.dds", DdsHeader(64, 64, 0) + Pixels32({1, 2, 3}));
    // The header promises 64 x 64 x 4 = 16384 bytes and the file holds 12. This throws, whereas
    // broken.png, which was not recognised as an image, gave null.
    EXPECT_THROW(Manager().LoadTexture("short.dds", "short"), std::runtime_error);
    EXPECT_EQ(Console::GetLine(0), "$3Error$0: Failed to create texture from file short.dds!");
}

TEST_F(TextureTest, TheDrawingViewStaysInsideTheTexture) {
    TextureDesc desc{1, 4, 3, 0, 8, 0, 0, TextureType2D};
    RefPtr<Texture> canvas = Manager().CreateTexture("canvas", desc).As<Texture>();
    TextureLock view = canvas->BeginDraw();
    EXPECT_EQ(view.width, 4);
    EXPECT_EQ(view.height, 3);
    EXPECT_EQ(view.pitch, 16);
    view.SetPixel(3, 2, 0xDEADBEEF);
    // Without a bounds check x = 4 would land on pixel (0, 1), as a row is 16 bytes, and y = -1
    // would write before the first row.
    view.SetPixel(4, 0, 0x11111111);
    view.SetPixel(0, -1, 0x11111111);
    EXPECT_EQ(view.GetPixel(3, 2), 0xDEADBEEFu);
    EXPECT_EQ(view.GetPixel(4, 0), 0u);
    EXPECT_EQ(view.GetPixel(0, -1), 0u);
    // The copy refers to the same pixels, so a Clear() that took effect through it would show in
    // view.
    TextureLock narrow = view;
    narrow.bytesPerPixel = 2;
    narrow.Clear();
    EXPECT_EQ(view.GetPixel(3, 2), 0xDEADBEEFu) << "a view of other than 4 bytes is left alone";
    view.Clear();
    EXPECT_EQ(view.GetPixel(3, 2), 0u);
    canvas->EndDraw();
    EXPECT_EQ(TextureLock{}.GetPixel(0, 0), 0u);

    // Injected after EndDraw(), so the failure comes from the fault and not from a lock still
    // held.
    platform::testing::InjectFault(platform::testing::Fault::LockTexture);
    EXPECT_THROW(canvas->BeginDraw(), std::runtime_error);
    EXPECT_EQ(Console::GetLine(0), "$3Error$0: Texture::BeginDraw() failed!");
}

TEST_F(TextureTest, ReleasedTexturesSayGoodbye) {
    TextureDesc desc{1, 8, 4, 0, 8, 0, 0, TextureType2D};
    RefPtr<BaseTexture> texture = Manager().CreateTexture("brief", desc);
    // Drops the manager's reference. The test's own one keeps the texture alive, so the
    // destructor's line appears only after the reset below.
    Manager().ReleaseAll();
    EXPECT_EQ(texture->RefCount(), 1);
    texture.reset();
    EXPECT_EQ(Console::GetLine(0), "Texture::~Texture(\"brief\",8,4)");
}

}  // namespace
