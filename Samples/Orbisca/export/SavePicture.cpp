// S: the picture as shown, saved as a PNG in "pictures/" under the first free numbered name, with
// the view in its text chunks.
#include "OrbiscaApp.h"
#include "PictureText.h"
#include "PngFile.h"

#include "diagnostics/Console.h"
#include "textures/Texture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kLastPictureNumber = 99999;

}  // namespace

PngFile::TextChunks OrbiscaApp::PictureText() const {
    return PictureTextChunks(CurrentView(), field.CurrentPlane(), field.iterationCount, colouring, explorerSettings.palette);
}

std::string OrbiscaApp::SavePicture() {
    if (!fieldTexture) return std::string();
    if (::mkdir(kPicturesFolder, 0755) != 0 && errno != EEXIST) {
        const std::string why = std::strerror(errno);
        Console::Print("$3Error:$0 The picture could not be saved: the folder %s cannot be made (%s).", kPicturesFolder,
                       why.c_str());
        ShowNotice("the picture could not be saved");
        return std::string();
    }
    // The picture is written once, then named with the first free number; a name that another
    // writer takes meanwhile (or a link that stands there, even a dangling one) moves it on.
    auto numbered = [](int number) {
        char path[64];
        std::snprintf(path, sizeof path, "%s/orbisca-%04d.png", kPicturesFolder, number);
        return std::string(path);
    };
    // The first number from `from` on whose name is free (nothing there, not even a dangling
    // link); 0 where every name is taken or the folder cannot be read, `error` saying which.
    std::string error;
    auto firstFree = [&](int from) {
        for (int number = from; number <= kLastPictureNumber; ++number) {
            struct stat existing {};
            if (::lstat(numbered(number).c_str(), &existing) == 0) continue;
            if (errno == ENOENT) return number;
            error = std::strerror(errno);
            return 0;
        }
        error = "every name is taken";
        return 0;
    };
    int number = firstFree(1);
    if (number != 0) {
        PngFile png;
        // Only what the counts give is saved: the zoom preview's borrowed colours are left out
        // (those points are black, as without the preview), and drawn again after.
        if (preview.Active()) {
            DrawOrbisca(*fieldTexture, false);
            drawnPicture = DrawnPicture{};
        }
        kez::TextureLock view = fieldTexture->BeginDraw();
        bool written = png.Start(numbered(number), static_cast<std::uint32_t>(view.width),
                                 static_cast<std::uint32_t>(view.height), PictureText());
        for (std::int32_t y = 0; written && y < view.height; ++y) {
            written = png.AddRow(reinterpret_cast<const std::uint32_t*>(view.pixels + static_cast<std::ptrdiff_t>(y) * view.pitch));
        }
        fieldTexture->EndDraw();
        bool named = written && png.Finish();
        while (!named && png.NameTaken() && (number = firstFree(number + 1)) != 0) named = png.NameAs(numbered(number));
        if (named) {
            const std::string path = numbered(number);
            Console::Print("Picture saved to %s.", path.c_str());
            ShowNotice("picture saved to " + path);
            return path;
        }
        if (!png.NameTaken()) error = png.Error();
    }
    Console::Print("$3Error:$0 The picture could not be saved in %s (%s).", kPicturesFolder, error.c_str());
    ShowNotice("the picture could not be saved");
    return std::string();
}
