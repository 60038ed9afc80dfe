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

PngFile::TextChunks OrbiscaApp::PictureText() const {
    return PictureTextChunks(CurrentView(), field.iterationCount, colouring, explorerSettings.palette);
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
    std::string error = "every name is taken";
    for (int number = 1; number <= 99999; ++number) {
        char path[64];
        std::snprintf(path, sizeof path, "%s/orbisca-%04d.png", kPicturesFolder, number);
        if (::access(path, F_OK) == 0) continue;
        PngFile png;
        kez::TextureLock view = fieldTexture->BeginDraw();
        bool written = png.Start(path, static_cast<std::uint32_t>(view.width), static_cast<std::uint32_t>(view.height),
                                 PictureText());
        for (std::int32_t y = 0; written && y < view.height; ++y) {
            written = png.AddRow(reinterpret_cast<const std::uint32_t*>(view.pixels + static_cast<std::ptrdiff_t>(y) * view.pitch));
        }
        fieldTexture->EndDraw();
        if (written && png.Finish()) {
            Console::Print("Picture saved to %s.", path);
            ShowNotice(std::string("picture saved to ") + path);
            return path;
        }
        error = png.Error();
        if (::access(path, F_OK) != 0) break;  // not a name taken meanwhile: a real failure
    }
    Console::Print("$3Error:$0 The picture could not be saved in %s (%s).", kPicturesFolder, error.c_str());
    ShowNotice("the picture could not be saved");
    return std::string();
}
