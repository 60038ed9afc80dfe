// The PNG writer, on libpng. libpng reports its errors by longjmp: every call into it stands in
// a function of its own whose frame holds nothing that needs destroying.
#include "PngFile.h"

#include <png.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

namespace {

// Where libpng's write failed: the system's reason, kept by the write function.
struct WriteState {
    std::FILE* file;
    int error;
    // Holds libpng's own message, cut to 159 characters; Reason uses it only while error is 0.
    char message[160];
};

// libpng calls this with each piece of its output. png_error does not return: it goes through
// OnError to the setjmp of the Write function that is running.
void WriteData(png_structp png, png_bytep data, png_size_t length) {
    auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
    if (std::fwrite(data, 1, length, state->file) != length) {
        // The error must not stay 0 here, since OnError and Reason take 0 to mean that the system
        // reported nothing; EIO stands in when errno is 0.
        state->error = errno != 0 ? errno : EIO;
        png_error(png, "write failed");
    }
}

void FlushData(png_structp png) {
    auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
    if (std::fflush(state->file) != 0) {
        state->error = errno;
        png_error(png, "write failed");
    }
}

void OnError(png_structp png, png_const_charp message) {
    auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
    // A system error noted before png_error wins over the bare "write failed". The state is null
    // until Start has called png_set_write_fn.
    if (state != nullptr && state->error == 0) std::snprintf(state->message, sizeof state->message, "%s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

bool WriteHeader(png_structp png, png_infop info, std::uint32_t width, std::uint32_t height, png_text* text,
                 int textCount) {
    // The jump target is valid only while the function that set it is still running, so
    // WriteHeader, WriteRow and WriteEnd each set their own before any call that can fail.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (textCount > 0) png_set_text(png, info, text, textCount);
    // The fastest compression and no filtering: an export of hundreds of megapixels would
    // otherwise spend seconds compressing, for files only about half the size.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    return true;
}

bool WriteRow(png_structp png, png_bytep row) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_write_row(png, row);
    return true;
}

bool WriteEnd(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_write_end(png, info);
    return true;
}

// Returns a copy, because the Discard inside Fail deletes the state that holds the message.
std::string Reason(const WriteState* state) {
    return state->error != 0 ? std::strerror(state->error) : state->message;
}

}  // namespace

PngFile::~PngFile() { Discard(); }

// Reads the state's pointer before destroying the struct it hangs on. If Start failed before
// setting the state, the pointer is null and the delete does nothing; a second call returns at
// once.
void PngFile::EndLibpng() {
    if (png == nullptr) return;
    delete static_cast<WriteState*>(png_get_io_ptr(png));
    png_destroy_write_struct(&png, &info);
    png = nullptr;
    info = nullptr;
}

// Leaves the error text alone, so the reason can still be read afterwards. Once NameAs has
// succeeded, partPath is empty and the finished picture stays.
void PngFile::Discard() {
    EndLibpng();
    if (file != nullptr) std::fclose(file);
    file = nullptr;
    if (!partPath.empty()) ::unlink(partPath.c_str());
    partPath.clear();
}

bool PngFile::Fail(const std::string& why) {
    error = why;
    Discard();
    return false;
}

bool PngFile::Start(const std::string& path, std::uint32_t pictureWidth, std::uint32_t pictureHeight,
                    const TextChunks& text) {
    Discard();
    complete = nameTaken = false;
    // The upper limit is 16777216 pixels each way, so a row takes at most 50331648 bytes.
    if (pictureWidth == 0 || pictureHeight == 0 || pictureWidth > (1u << 24) || pictureHeight > (1u << 24)) {
        return Fail("no picture of that size");
    }
    finalPath = path;
    width = pictureWidth;
    height = pictureHeight;
    rowsAdded = 0;
    // mkstemps creates the name with O_CREAT | O_EXCL: it never opens a file or link that is there.
    std::string name = path + "." + std::to_string(::getpid()) + "-XXXXXX.part";
    // The 5 is the length of ".part", the suffix after the six X's that mkstemps replaces.
    const int descriptor = ::mkstemps(name.data(), 5);
    if (descriptor < 0) return Fail(std::strerror(errno));
    // Set only once the file exists, so that a failed mkstemps leaves Discard nothing to unlink.
    partPath = name;
    // mkstemps makes the file private; a picture gets the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(descriptor, 0666 & ~mask);
    file = ::fdopen(descriptor, "wb");
    if (file == nullptr) {
        ::close(descriptor);
        return Fail(std::strerror(errno));
    }
    png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (png != nullptr) info = png_create_info_struct(png);
    if (png == nullptr || info == nullptr) return Fail("out of memory");
    auto* state = new WriteState{file, 0, {}};
    png_set_write_fn(png, state, WriteData, FlushData);
    // The entries only point at the strings in `text`, which outlive WriteHeader, where the chunks
    // are written. The const_casts are there because png_text has non-const pointers.
    std::vector<png_text> chunks(text.size());
    for (std::size_t k = 0; k < text.size(); ++k) {
        chunks[k].compression = PNG_TEXT_COMPRESSION_NONE;
        chunks[k].key = const_cast<char*>(text[k].first.c_str());
        chunks[k].text = const_cast<char*>(text[k].second.c_str());
        chunks[k].text_length = text[k].second.size();
    }
    if (!WriteHeader(png, info, width, height, chunks.data(), static_cast<int>(chunks.size()))) {
        return Fail(Reason(state));
    }
    row.resize(static_cast<std::size_t>(width) * 3);
    return true;
}

bool PngFile::AddRow(const std::uint32_t* pixels) {
    // After a failure png is null, and passing the stored error back to Fail keeps the first
    // reason for the caller.
    if (png == nullptr) return Fail(error.empty() ? "the file was not started" : error);
    if (rowsAdded == height) return Fail("more rows than the picture has");
    for (std::uint32_t x = 0; x < width; ++x) {
        // The bytes go out as red, green, blue: 0xFF336699 becomes 0x33, 0x66, 0x99.
        row[3 * x] = static_cast<std::uint8_t>(pixels[x] >> 16);
        row[3 * x + 1] = static_cast<std::uint8_t>(pixels[x] >> 8);
        row[3 * x + 2] = static_cast<std::uint8_t>(pixels[x]);
    }
    rowsAdded += 1;
    if (!WriteRow(png, row.data())) return Fail(Reason(static_cast<WriteState*>(png_get_io_ptr(png))));
    return true;
}

bool PngFile::Finish() {
    // Returns without touching the error, so the reason of an earlier failed AddRow still stands.
    if (png == nullptr) return false;
    if (rowsAdded != height) return Fail("the picture is not complete");
    if (!WriteEnd(png, info)) return Fail(Reason(static_cast<WriteState*>(png_get_io_ptr(png))));
    EndLibpng();
    // The data is pushed out of the stdio buffer and then to the disk before the file gets its
    // final name, so that name does not appear on a half-written picture.
    if (std::fflush(file) != 0 || fsync(fileno(file)) != 0) return Fail(std::strerror(errno));
    const bool closed = std::fclose(file) == 0;
    // fclose ends the stream even when it fails, so the pointer is cleared first; otherwise the
    // Discard in Fail would close it twice.
    file = nullptr;
    if (!closed) return Fail(std::strerror(errno));
    complete = true;
    return NameAs(finalPath);
}

bool PngFile::NameAs(const std::string& path) {
    if (!complete || partPath.empty()) return false;
    // A link fails where the name exists in any form, a dangling link included.
    if (::link(partPath.c_str(), path.c_str()) != 0) {
        // Only EEXIST invites another try. In either case partPath is kept, so the finished
        // temporary file is there for the next NameAs, or until Discard or the destructor removes
        // it.
        nameTaken = errno == EEXIST;
        error = nameTaken ? path + " exists; nothing is overwritten" : std::strerror(errno);
        return false;
    }
    nameTaken = false;
    finalPath = path;
    ::unlink(partPath.c_str());
    // With partPath empty, neither Discard nor the destructor removes anything any more.
    partPath.clear();
    return true;
}
