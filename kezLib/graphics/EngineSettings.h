// The engine's start-up options and their file "settings.ini": ten key=value lines, CR LF line
// ends, booleans as 0 or 1.
#pragma once

#include <cstdint>
#include <string>

struct EngineSettings {
    std::int32_t width = 640;       // back-buffer width in fullscreen mode
    std::int32_t height = 480;      // back-buffer height in fullscreen mode
    bool bpp = true;                // the dialog's colour-depth choice; kept in the file only
    std::int32_t devMode = 1;       // device type: 1 hardware, 2 reference rasterizer
    bool bFullscreen = false;       // create the device fullscreen
    std::int32_t devOrdinal = 0;    // adapter index
    std::int32_t vpMode = 64;       // vertex processing: 64 hardware, 128 mixed, 32 software
    bool bLogScreen = false;        // open the console's screen output
    bool bLogFile = false;          // open the console's file output
    bool bShowAtStartup = true;     // show the device settings dialog at start-up
};

extern EngineSettings g_engineSettings;

// Resets every setting to its default, then reads the file; a missing file leaves the defaults.
// Unknown keys are reported and skipped.
void LoadSettings(const char* fileName);
// Writes the ten lines into a new file beside the old one and puts it in the old one's place;
// on any failure the old file stays as it was, and the failure is reported with the file's name
// and the system's reason. Returns whether the settings were saved.
bool SaveSettings(const char* fileName);
// The first setting a device cannot be created with, as "key=value (why)", given the number of
// adapters; empty when every setting is one a device can use.
std::string UnusableSetting(const EngineSettings& settings, std::uint32_t adapterCount);
