// The PNG writer: signature, IHDR, tEXt chunks, IDAT chunks from one deflate stream of the
// filtered rows (filter 0), IEND.
#include "PngFile.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

constexpr std::size_t kChunkSize = 1 << 16;

void PutWord(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value >> 24);
    at[1] = static_cast<std::uint8_t>(value >> 16);
    at[2] = static_cast<std::uint8_t>(value >> 8);
    at[3] = static_cast<std::uint8_t>(value);
}

}  // namespace

PngFile::~PngFile() {
    if (streamOpen) deflateEnd(&stream);
    Discard();
}

void PngFile::Discard() {
    if (file == nullptr) return;
    std::fclose(file);
    file = nullptr;
    std::remove(partPath.c_str());
}

bool PngFile::Fail(const std::string& why) {
    error = why;
    Discard();
    return false;
}

bool PngFile::WriteChunk(const char type[4], const std::uint8_t* data, std::size_t length) {
    std::uint8_t head[8];
    PutWord(head, static_cast<std::uint32_t>(length));
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    if (length > 0) crc = crc32(crc, data, static_cast<uInt>(length));
    std::uint8_t tail[4];
    PutWord(tail, static_cast<std::uint32_t>(crc));
    if (std::fwrite(head, 1, 8, file) != 8 || (length > 0 && std::fwrite(data, 1, length, file) != length) ||
        std::fwrite(tail, 1, 4, file) != 4) {
        return Fail(std::strerror(errno));
    }
    return true;
}

bool PngFile::Start(const std::string& path, std::uint32_t pictureWidth, std::uint32_t pictureHeight,
                    const TextChunks& text) {
    if (pictureWidth == 0 || pictureHeight == 0 || pictureWidth > (1u << 24) || pictureHeight > (1u << 24)) {
        return Fail("no picture of that size");
    }
    finalPath = path;
    partPath = path + ".part";
    width = pictureWidth;
    height = pictureHeight;
    file = std::fopen(partPath.c_str(), "wb");
    if (file == nullptr) return Fail(std::strerror(errno));
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (std::fwrite(kSignature, 1, 8, file) != 8) return Fail(std::strerror(errno));
    std::uint8_t header[13] = {};
    PutWord(header, width);
    PutWord(header + 4, height);
    header[8] = 8;  // bits per sample
    header[9] = 2;  // RGB
    if (!WriteChunk("IHDR", header, sizeof header)) return false;
    for (const auto& [keyword, value] : text) {
        std::string body = keyword;
        body.push_back('\0');
        body += value;
        if (!WriteChunk("tEXt", reinterpret_cast<const std::uint8_t*>(body.data()), body.size())) return false;
    }
    // The fastest compression: an export of hundreds of megapixels would otherwise spend seconds
    // compressing, for files only about half the size.
    if (deflateInit(&stream, Z_BEST_SPEED) != Z_OK) return Fail("the compressor could not start");
    streamOpen = true;
    row.resize(1 + static_cast<std::size_t>(width) * 3);
    compressed.resize(kChunkSize);
    return true;
}

bool PngFile::Deflate(const std::uint8_t* data, std::size_t length, int flush) {
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(length);
    do {
        stream.next_out = compressed.data();
        stream.avail_out = static_cast<uInt>(compressed.size());
        const int result = deflate(&stream, flush);
        if (result == Z_STREAM_ERROR) return Fail("the compressor failed");
        const std::size_t produced = compressed.size() - stream.avail_out;
        if (produced > 0 && !WriteChunk("IDAT", compressed.data(), produced)) return false;
        if (result == Z_STREAM_END) break;
    } while (stream.avail_out == 0 || (flush == Z_FINISH));
    return true;
}

bool PngFile::AddRow(const std::uint32_t* pixels) {
    if (file == nullptr || rowsAdded == height) return Fail(file == nullptr ? error : "more rows than the picture has");
    row[0] = 0;  // no filter
    for (std::uint32_t x = 0; x < width; ++x) {
        row[1 + 3 * x] = static_cast<std::uint8_t>(pixels[x] >> 16);
        row[2 + 3 * x] = static_cast<std::uint8_t>(pixels[x] >> 8);
        row[3 + 3 * x] = static_cast<std::uint8_t>(pixels[x]);
    }
    rowsAdded += 1;
    return Deflate(row.data(), row.size(), Z_NO_FLUSH);
}

bool PngFile::Finish() {
    if (file == nullptr) return false;
    if (rowsAdded != height) return Fail("the picture is not complete");
    if (!Deflate(nullptr, 0, Z_FINISH)) return false;
    deflateEnd(&stream);
    streamOpen = false;
    if (!WriteChunk("IEND", nullptr, 0)) return false;
    if (std::fflush(file) != 0 || fsync(fileno(file)) != 0) return Fail(std::strerror(errno));
    const bool closed = std::fclose(file) == 0;
    const int closeError = errno;
    file = nullptr;
    // The name is taken by a link, which fails where the name exists; the temporary name goes.
    const bool named = closed && ::link(partPath.c_str(), finalPath.c_str()) == 0;
    if (!named) error = std::strerror(closed ? errno : closeError);
    std::remove(partPath.c_str());
    return named;
}
