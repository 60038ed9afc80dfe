// A main window and an initialised engine on SDL's software renderer, in a fresh working
// directory, for tests that draw and read the back buffer back.
#pragma once

#include "graphics/KEZD3DEngine.h"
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
    // A managed A8R8G8B8 texture whose texel (x, y) is colour(x, y).
    template <class Colour>
    static kez::SharedComPtr<d3d9::IDirect3DTexture9> MakeTexture(int width, int height, Colour colour) {
        d3d9::IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(Engine().GetDevice()->CreateTexture(width, height, 1, 0, d3d9::D3DFMT_A8R8G8B8,
                                                      d3d9::D3DPOOL_MANAGED, &texture, nullptr),
                  d3d9::D3D_OK);
        d3d9::D3DLOCKED_RECT locked{};
        texture->LockRect(0, &locked, nullptr, 0);
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch);
            for (int x = 0; x < width; ++x) row[x] = colour(x, y);
        }
        texture->UnlockRect(0);
        return kez::SharedComPtr<d3d9::IDirect3DTexture9>(texture);
    }

    testsupport::TempDirectory directory;
};

// The red, green and blue of a pixel, without the back buffer's unused alpha.
inline std::uint32_t Rgb(std::uint32_t argb) { return argb & 0x00FFFFFFu; }
inline int Channel(std::uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }
