// The fuzz targets' working folder and headless engine.
#include "FuzzSupport.h"

#include "graphics/KEZD3DEngine.h"
#include "resources/ResourceManager.h"
#include "support/MainWindow.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace fuzzsupport {
namespace {

std::string& WorkingFolder() {
    static std::string folder;
    return folder;
}

void RemoveWorkingFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(WorkingFolder(), ignored);
}

// Changes the process's current directory, so relative paths used afterwards resolve inside the
// new folder. A non-empty stored path means this has already happened.
void EnterWorkingFolder() {
    if (!WorkingFolder().empty()) return;
    char pattern[] = "/tmp/kezfuzz.XXXXXX";
    if (::mkdtemp(pattern) == nullptr || ::chdir(pattern) != 0) {
        std::perror("fuzz working folder");
        std::abort();
    }
    WorkingFolder() = pattern;
    // Registered after the static string is constructed, so at exit the handler runs before that
    // string is destroyed and can still read the path.
    std::atexit(RemoveWorkingFolder);
}

}  // namespace

// The returned path is just the relative name, valid while the current directory stays unchanged.
// Reusing a name replaces the earlier content, and the stream closes on return.
std::string WriteInput(const std::uint8_t* data, std::size_t size, const std::string& name) {
    EnterWorkingFolder();
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!file) {
        std::perror(name.c_str());
        std::abort();
    }
    return name;
}

void StartHeadlessEngine() {
    static bool started = false;
    if (started) return;
    // Can be set before the work is done because the failures checked below abort the process,
    // leaving no half-started engine for a later call.
    started = true;
    EnterWorkingFolder();
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // The temporary stream closes at the end of this statement, so the settings are written out
    // before the window and engine are created.
    std::ofstream("settings.ini", std::ios::binary) << "bShowAtStartup=0\r\ndevMode=2\r\n";
    if (!testsupport::CreateMainWindow()) {
        std::fputs("fuzz: the main window could not be made\n", stderr);
        std::abort();
    }
    TheEngine().Init();
    if (TheEngine().GetDevice() == nullptr) {
        std::fputs("fuzz: the engine has no device\n", stderr);
        std::abort();
    }
}

void ForgetResources() {
    kez::ResourceManager::Instance().ReleaseAll();
    kez::ResourceManager::Instance().ClearIndex();
}

}  // namespace fuzzsupport
