// The top row of a PNG image.
#include "PngTopRow.h"

#include <zlib.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Walks the PNG's chunks in file order until one row is decoded. IHDR fixes the width and the
// samples per pixel and sizes the row buffer; the IDAT chunks then feed a single zlib stream that
// writes into that buffer, carrying on from one chunk to the next. Other chunks are skipped. When
// the buffer is full the walk stops, the row's filter is undone in place and the samples are
// widened to 32-bit pixels.
std::uint32_t BigEndian(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
}

// The largest image width read (a palette is a few thousand pixels wide at most).
constexpr std::uint32_t kWidestRow = 1u << 20;

}  // namespace

// On failure `pixels` is left as it was, since it is resized only after the last check.
bool ReadPngTopRow(const std::string& path, std::vector<std::uint32_t>& pixels, std::string& error) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) {
        error = "it cannot be opened";
        return false;
    }
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::uint8_t signature[8];
    if (std::fread(signature, 1, 8, file.get()) != 8 || std::memcmp(signature, kSignature, 8) != 0) {
        error = "it is not a PNG file";
        return false;
    }
    std::uint32_t width = 0, channels = 0;
    std::vector<std::uint8_t> row;  // the filter byte and the row's samples
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        error = "the decompressor could not start";
        return false;
    }
    // Created only after inflateInit has succeeded, so every return from here on releases the
    // decompressor once.
    std::unique_ptr<z_stream, int (*)(z_stream*)> inflating(&stream, inflateEnd);
    std::vector<std::uint8_t> data(1 << 16);
    for (;;) {
        std::uint8_t head[8];
        if (std::fread(head, 1, 8, file.get()) != 8) {
            error = "it ends before its top row";
            return false;
        }
        // The length counts only the chunk's data, not the 8 bytes of this head nor the 4-byte CRC
        // after the data; hence the + 4 in the seeks below.
        const std::uint32_t length = BigEndian(head);
        const std::string type(reinterpret_cast<const char*>(head + 4), 4);
        if (length > 0x7FFFFFFFu) {
            error = "a chunk's length is damaged";
            return false;
        }
        if (type == "IHDR") {
            std::uint8_t header[13];
            if (length != 13 || std::fread(header, 1, 13, file.get()) != 13) {
                error = "its header is damaged";
                return false;
            }
            width = BigEndian(header);
            const std::uint8_t depth = header[8], colour = header[9], interlace = header[12];
            // Samples per pixel by colour type: grey 1, RGB 3, grey with alpha 2, RGBA 4. Anything
            // else, palette images included, gives 0 and is refused below.
            channels = colour == 0 ? 1 : colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 0;
            if (width == 0 || width > kWidestRow || depth != 8 || channels == 0 || interlace != 0) {
                error = "it is not an 8-bit, non-interlaced greyscale or true-colour PNG up to 1048576 pixels wide";
                return false;
            }
            // An RGBA image 256 pixels wide needs 1 + 256 * 4 = 1025 bytes. As avail_out is
            // exactly that, inflate stops by itself at the end of the top row.
            row.resize(1 + static_cast<std::size_t>(width) * channels);
            stream.next_out = row.data();
            stream.avail_out = static_cast<uInt>(row.size());
            std::fseek(file.get(), 4, SEEK_CUR);  // the CRC
            continue;
        }
        // An empty row means that no IHDR has come yet, so there is no buffer to inflate into.
        if (type == "IEND" || (type == "IDAT" && row.empty())) {
            error = "it has no image data after its header";
            return false;
        }
        if (type != "IDAT") {
            std::fseek(file.get(), static_cast<long>(length) + 4, SEEK_CUR);
            continue;
        }
        // The chunk's data a piece at a time, inflated until the row is whole.
        std::uint32_t left = length;
        int status = Z_OK;
        // An IDAT chunk of length 0 skips this loop, and the walk goes on to the next chunk.
        while (left > 0 && stream.avail_out > 0 && status != Z_STREAM_END) {
            const std::size_t piece = std::min<std::size_t>(left, data.size());
            if (std::fread(data.data(), 1, piece, file.get()) != piece) {
                error = "it ends inside its image data";
                return false;
            }
            left -= static_cast<std::uint32_t>(piece);
            // Replacing the input loses nothing: inflate leaves bytes unread only when the row is
            // full or the stream has ended, and both end the loop.
            stream.next_in = data.data();
            stream.avail_in = static_cast<uInt>(piece);
            status = inflate(&stream, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
                error = "its image data is damaged";
                return false;
            }
        }
        // Tested before the end of the stream, because in an image of a single row both can come
        // at once, and that row is whole.
        if (stream.avail_out == 0) break;
        if (status == Z_STREAM_END) {
            error = "its image data ends before its top row";
            return false;
        }
        std::fseek(file.get(), static_cast<long>(left) + 4, SEEK_CUR);  // the rest and the CRC
    }
    // The top row's filter sees a row of zeros above it: None and Up leave it, Sub and Paeth
    // add the sample to the left, Average half of it.
    const std::uint8_t filter = row[0];
    std::uint8_t* samples = row.data() + 1;
    if (filter > 4) {
        error = "its top row has an unknown filter";
        return false;
    }
    // Starts at the second pixel, as the first has nothing to its left, and runs left to right
    // because each sample builds on one already restored. For RGB with filter 1, the samples 10 20
    // 30 5 5 5 become 10 20 30 15 25 35; with filter 3 a left sample of 7 adds 3.
    for (std::size_t k = channels; k < row.size() - 1; ++k) {
        if (filter == 1 || filter == 4) samples[k] = static_cast<std::uint8_t>(samples[k] + samples[k - channels]);
        if (filter == 3) samples[k] = static_cast<std::uint8_t>(samples[k] + samples[k - channels] / 2);
    }
    pixels.resize(width);
    for (std::uint32_t x = 0; x < width; ++x) {
        const std::uint8_t* pixel = samples + static_cast<std::size_t>(x) * channels;
        // With one or two channels the grey sample serves as red, green and blue. An alpha sample
        // is not read; each pixel comes out opaque.
        const std::uint32_t r = pixel[0], g = channels >= 3 ? pixel[1] : pixel[0], b = channels >= 3 ? pixel[2] : pixel[0];
        pixels[x] = 0xFF000000u | r << 16 | g << 8 | b;
    }
    return true;
}
