// FileReader: the whole file is read at opening (files are opened read-only and closed at once),
// and every read checks the bytes that are left.
#include "resources/FileReader.h"

#include "diagnostics/Console.h"
#include "win32/win32.h"

#include <cstring>

using namespace win32;

namespace kez {
namespace {

// Larger files are no resource or image files of ours.
constexpr DWORD kLargestFile = 256u << 20;

}  // namespace

// A missing, oversized or only partly read file throws nothing here: a message is printed, open
// stays false and bytes stays empty, so Size() and Remaining() give 0 and later reads find no
// data.
FileReader::FileReader(const std::string& filePath) : path(filePath) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD high = 0;
    DWORD size = file == INVALID_HANDLE_VALUE ? INVALID_FILE_SIZE : GetFileSize(file, &high);
    // GetFileSize returns the low 32 bits and puts the rest in high. A file of 4 GB plus 10 bytes
    // gives size 10 and high 1, so size alone would let it through.
    const bool tooLarge = size != INVALID_FILE_SIZE && (high != 0 || size > kLargestFile);
    bool readable = size != INVALID_FILE_SIZE && !tooLarge;
    if (readable) {
        bytes.resize(size);
        DWORD done = 0, read = 0;
        while (done < size && ReadFile(file, bytes.data() + done, size - done, &read, nullptr) && read > 0) done += read;
        // One ReadFile call may deliver less than asked, so the loop adds up the parts; a read of
        // 0 bytes ends it and leaves done short. An empty file skips the loop and still counts as
        // readable.
        readable = done == size;
    }
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (!readable) {
        bytes.clear();
        if (tooLarge) {
            Console::Print("$3Error:$0 File \"%s\" is larger than %u bytes; it is not read.", path.c_str(), kLargestFile);
        } else {
            Console::Print("$3Error:$0 Couldn't open file \"%s\"!", path.c_str());
        }
        return;
    }
    open = true;
}

// Remaining() subtracts unsigned numbers, so position must not pass Size(), or the difference
// would wrap to a huge count.
void FileReader::Seek(std::uint32_t to) { position = to < Size() ? to : Size(); }

std::int32_t FileReader::ReadWord() {
    std::uint32_t value = 0;
    std::uint32_t available = Remaining() < 4 ? Remaining() : 4;
    // The first byte is the lowest: with only 01 02 left the result is 0x0201, and the upper bytes
    // stay zero.
    for (std::uint32_t i = 0; i < available; ++i) value |= static_cast<std::uint32_t>(bytes[position + i]) << (8 * i);
    position += available;
    return static_cast<std::int32_t>(value);
}

std::int32_t FileReader::ReadInt32() {
    if (!open) return 0;
    if (Remaining() < 4) Console::Print("$2Warning:$0 Failed to read 4 bytes from file!");
    return ReadWord();
}

std::string FileReader::ReadString() {
    if (!open) return std::string();
    // Taken as unsigned, a stored length of -1 becomes 4294967295 and fails the check against
    // Remaining().
    std::uint32_t length = static_cast<std::uint32_t>(ReadInt32());
    if (length > Remaining()) {
        ReportDamage("a text runs past its end");
        return std::string();
    }
    const char* start = reinterpret_cast<const char*>(bytes.data() + position);
    // The full stored length is passed over even if the text ends sooner, so the next read starts
    // at the next field.
    position += length;
    return std::string(start, strnlen(start, length));
}

std::string FileReader::ReadLine() {
    std::string line;
    bool begun = false;
    while (position < Size()) {
        // As signed values, bytes from 0x80 up are negative: they are skipped before the text and
        // end the line once it has begun. The byte that ends a line is consumed too.
        const signed char c = static_cast<signed char>(bytes[position++]);
        if (!begun) {
            if (c == 0) return line;
            if (c <= 0x20) continue;
            begun = true;
            line += static_cast<char>(c);
        } else if (c >= 0x20 || c == '\t') {
            line += static_cast<char>(c);
        } else {
            break;
        }
    }
    return line;
}

std::size_t FileReader::ReadBytes(void* into, std::size_t count) {
    std::size_t available = count < Remaining() ? count : Remaining();
    if (available == 0) return 0;  // an empty file has no bytes to copy from
    std::memcpy(into, bytes.data() + position, available);
    position += static_cast<std::uint32_t>(available);
    return available;
}

void FileReader::ReportDamage(const char* what) {
    Console::Print("$3Error:$0 File \"%s\" is damaged: %s!", path.c_str(), what);
    position = Size();
    damaged = true;
}

}  // namespace kez
