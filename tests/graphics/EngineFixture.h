// A main window and an initialised engine on SDL's software renderer, in a fresh working
// directory, for tests that draw and read the back buffer back.
#pragma once

#include "fonts/Font.h"
#include "graphics/KEZD3DEngine.h"
#include "resources/ResourceFile.h"
#include "resources/ResourceManager.h"
#include "resources/TextHelpers.h"
#include "textures/Texture.h"
#include "support/MainWindow.h"
#include "support/Settings.h"
#include "support/TempDirectory.h"
#include "testing/platform_testing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::testing::Reset();
        g_quitRequested = false;
        ASSERT_TRUE(testsupport::CreateMainWindow());
        testsupport::WriteSettings(Settings());
    }
    void TearDown() override {
        kez::ResourceManager::Instance().ReleaseAll();
        kez::ResourceManager::Instance().ClearIndex();
        Engine().DeInit();
        g_hWnd = nullptr;
        g_quitRequested = false;
        platform::testing::Reset();
    }
    // The settings file of the test: no dialog, the software device.
    virtual std::string Settings() const { return "bShowAtStartup=0\r\ndevMode=2\r\n"; }

    static KEZD3DEngine& Engine() { return TheEngine(); }
    static platform::testing::BackBufferPixels BackBuffer() {
        return platform::testing::ReadBackBuffer(Engine().GetDevice());
    }
    // A 32-bit texture, made and cached by the manager, whose texel (x, y) is colour(x, y).
    template <class Colour>
    static kez::RefPtr<kez::Texture> MakeTexture(const std::string& name, int width, int height, Colour colour) {
        kez::TextureDesc desc{1, width, height, 0, 8, 0, 0, kez::TextureType2D};
        kez::RefPtr<kez::Texture> texture = kez::ResourceManager::Instance().CreateTexture(name, desc).As<kez::Texture>();
        kez::TextureLock pixels = texture->BeginDraw();
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) pixels.SetPixel(x, y, colour(x, y));
        }
        texture->EndDraw();
        return texture;
    }
    // A font over the cached texture `sheet`, built from a section as a font file gives it.
    static kez::RefPtr<kez::Font> MakeFont(const std::string& sheet, const std::string& body,
                                           const std::string& name = "testFont") {
        kez::PropertyMap section;
        section.Set("_name", name);
        section.Set("resourceType", "font");
        section.Set("fontBitmap", "unused.png, " + sheet);
        for (const std::string& line : kez::SplitList(body, ';')) {
            auto [key, value] = kez::SplitPair(line, "=");
            section.Set(key, value);
        }
        return kez::RefPtr<kez::Font>(new kez::Font(section));
    }

    testsupport::TempDirectory directory;
};

// The red, green and blue of a pixel, without the back buffer's unused alpha.
inline std::uint32_t Rgb(std::uint32_t argb) { return argb & 0x00FFFFFFu; }
inline int Channel(std::uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }
