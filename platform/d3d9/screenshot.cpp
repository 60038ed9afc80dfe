// KEZ_SCREENSHOT: the back buffer, as it is when the device goes away, written as a PNG: encoded
// in memory, written to a new file and put in place whole; a failure is said on stderr and makes
// the process's exit code non-zero.
#include "d3d9/render_context.h"

#include <SDL2/SDL_image.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace d3d9 {

namespace {

bool screenshotFailed = false;

// The PNG's bytes: encoded into memory, so that nothing reaches the disk until it is whole.
bool EncodePng(SDL_Surface* image, std::string& png) {
    // Stored (uncompressed) deflate blocks bound the size: each row plus its filter byte, the
    // block headers, and the chunks around them.
    const std::size_t raw = static_cast<std::size_t>(image->h) * (static_cast<std::size_t>(image->w) * 4 + 1);
    png.resize(raw + raw / 1000 + 65536);
    SDL_RWops* memory = SDL_RWFromMem(png.data(), static_cast<int>(png.size()));
    if (memory == nullptr) return false;
    const bool encoded = IMG_SavePNG_RW(image, memory, 0) == 0;
    const Sint64 length = SDL_RWtell(memory);
    SDL_RWclose(memory);
    if (!encoded || length <= 0) return false;
    png.resize(static_cast<std::size_t>(length));
    return true;
}

// Writes the bytes to a new file beside `path` and puts it in path's place; the reason in `why`
// when that fails (the file at `path`, if any, is then left as it was).
bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& why) {
    const std::string temporary = path + ".part";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    bool written = true;
    for (std::size_t done = 0; written && done < bytes.size();) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            why = std::strerror(n < 0 ? errno : ENOSPC);
            written = false;
        } else {
            done += static_cast<std::size_t>(n);
        }
    }
    if (written && ::fsync(fd) != 0) {
        why = std::strerror(errno);
        written = false;
    }
    if (::close(fd) != 0 && written) {
        written = false;
        why = std::strerror(errno);
    }
    if (written && ::rename(temporary.c_str(), path.c_str()) != 0) {
        written = false;
        why = std::strerror(errno);
    }
    if (!written) ::unlink(temporary.c_str());
    return written;
}

}  // namespace

void WriteScreenshotIfAsked(RenderContext& context) {
    const char* path = std::getenv("KEZ_SCREENSHOT");
    if (path == nullptr || *path == '\0' || context.backBuffer == nullptr) return;
    int width = 0, height = 0;
    SDL_QueryTexture(context.backBuffer, nullptr, nullptr, &width, &height);
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    std::string why = "out of memory", png;
    bool written = false;
    if (image != nullptr) {
        SDL_SetRenderTarget(context.renderer, context.backBuffer);
        const bool read = SDL_RenderReadPixels(context.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, image->pixels,
                                               image->pitch) == 0;
        if (read) {
            // The back buffer's format has no alpha: the picture is opaque.
            for (int y = 0; y < height; ++y) {
                auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(image->pixels) + y * image->pitch);
                for (int x = 0; x < width; ++x) row[x] |= 0xFF000000u;
            }
        }
        if (!read || !EncodePng(image, png)) {
            why = SDL_GetError();
        } else {
            written = WriteWholeFile(path, png, why);
        }
        SDL_FreeSurface(image);
    }
    if (!written) {
        std::fprintf(stderr, "KEZ_SCREENSHOT: could not write '%s': %s\n", path, why.c_str());
        screenshotFailed = true;
    }
}

bool ScreenshotFailed() { return screenshotFailed; }

}  // namespace d3d9
