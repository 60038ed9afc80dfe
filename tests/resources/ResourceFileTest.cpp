// The ascii and binary resource file formats, read through FileReader, and damaged files.
#include "diagnostics/Console.h"
#include "resources/FileReader.h"
#include "resources/ResourceFile.h"
#include "support/Files.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

using namespace kez;
using testsupport::LengthPrefixed;
using testsupport::Word;
using testsupport::WriteBytes;

namespace {

class ResourceFileTest : public ::testing::Test {
protected:
    // Puts the four-byte ascii magic in front of the text and reads it off again as one 32-bit
    // word, so that ParseSections starts at the first byte of the text.
    std::vector<PropertyMap> Parse(const std::string& text) {
        WriteBytes("file.kas", "kAsc" + text);
        FileReader reader("file.kas");
        reader.ReadInt32();
        return ParseSections(reader);
    }
    testsupport::TempDirectory directory;
};

TEST_F(ResourceFileTest, AsciiSectionsFollowTheGrammar) {
    auto sections = Parse(
        "\nheaderKey = header value\n"
        "[first]\n"
        "  key  =  value with blanks   \n"
        "empty=\n"
        "=no key\n"
        "a = b = c\n"
        "tab = x\ty\n"
        "key = replaced\n"
        "a line without an equals sign\n"
        "[dropped]\n"
        "[]\n"
        "k=v\n"
        "[\n"
        "[first]\n"
        "_name = renamed\n"
        "x=1");
    // The four are the unnamed section before any header, [first], [] and the second [first]. The
    // header [dropped] has no properties before the next header and yields no section, and the
    // lone "[" adds none either.
    ASSERT_EQ(sections.size(), 4u);
    EXPECT_EQ(sections[0]["_filename"], "file.kas");
    EXPECT_EQ(sections[0]["_name"], "");
    EXPECT_EQ(sections[0]["headerKey"], "header value");
    const PropertyMap& first = sections[1];
    EXPECT_EQ(first["_name"], "first");
    EXPECT_EQ(first["key"], "replaced");
    EXPECT_EQ(first["empty"], "");
    // Comparing the value with "" says nothing about whether the key was stored, so Has checks
    // that separately.
    EXPECT_TRUE(first.Has("empty"));
    EXPECT_EQ(first[""], "no key");
    // A line is split at its first equals sign and the later ones belong to the value. In the same
    // way "=no key" is stored under an empty key.
    EXPECT_EQ(first["a"], "b = c");
    EXPECT_EQ(first["tab"], "x\ty");
    EXPECT_FALSE(first.Has("_filename"));
    EXPECT_EQ(sections[2]["_name"], "") << "an empty pair of brackets names a section ''";
    EXPECT_EQ(sections[2]["k"], "v");
    // A _name property overrides the name from the header. The last section opened as [first] but
    // is known as "renamed" afterwards.
    EXPECT_EQ(sections[3]["_name"], "renamed");
    EXPECT_EQ(FindSection(sections, "first"), &sections[1]);
    EXPECT_EQ(FindSection(sections, "dropped"), nullptr);
}

TEST_F(ResourceFileTest, BytesAboveAsciiEndALineAndStartTheNext) {
    // The literal is split after \xE9 because c and d are hexadecimal digits and would be taken
    // into the escape. The byte acts as a line break, leaving "value = ab" and "cd = 5".
    auto sections = Parse("[s]\nvalue = ab\xE9" "cd = 5\n");
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[1]["value"], "ab");
    EXPECT_EQ(sections[1]["cd"], "5");
}

TEST_F(ResourceFileTest, TwoSectionsOfOneNameAreBothKept) {
    auto sections = Parse("[same]\nv=1\n[same]\nv=2\n");
    // Three, because the leading section is returned even when the text opens with a header.
    // FindSection then gives the first match in file order.
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ((*FindSection(sections, "same"))["v"], "1");
}

TEST_F(ResourceFileTest, ShortReadsWarnAndKeepTheBytesTheyGot) {
    WriteBytes("short.bin", std::string("\x01\x02", 2));
    FileReader reader("short.bin");
    // The bytes are little-endian and the two that could not be read count as zero: 01 02 becomes
    // 0x0201.
    EXPECT_EQ(reader.ReadInt32(), 0x0201);
    EXPECT_EQ(Console::GetLine(0), "$2Warning:$0 Failed to read 4 bytes from file!");
    FileReader missing("missing.bin");
    // GetLine(0) is the newest console line, so it has to be checked before another message is
    // printed.
    EXPECT_EQ(Console::GetLine(0), "$3Error:$0 Couldn't open file \"missing.bin\"!");
    EXPECT_EQ(missing.Size(), 0u);
    EXPECT_EQ(missing.ReadInt32(), 0);
    EXPECT_EQ(missing.ReadString(), "");
    // A reader whose file did not open can still be used and gives zeros and empty texts. Here not
    // even the leading section comes back.
    EXPECT_TRUE(ParseSections(missing).empty());
}

// Writes the bytes as a file, reads off the magic and collects the entries as they are reported,
// so those read before any damage are still in the result.
std::vector<DirectoryEntry> ReadDirectory(const std::string& bytes) {
    WriteBytes("file.kbi", bytes);
    FileReader reader("file.kbi");
    reader.ReadInt32();
    std::vector<DirectoryEntry> entries;
    ReadBinaryDirectory(reader, [&](const DirectoryEntry& entry) {
        entries.push_back(entry);
        return true;
    });
    return entries;
}

TEST_F(ResourceFileTest, BinaryDirectoriesAddTheBaseOffsetAndCutNamesAtZero) {
    // After the magic come the entry count and the base offset, then for each entry its type,
    // name, version and offset. Offsets are signed and relative to the base: 100 + 20 = 120 and
    // 100 - 10 = 90. The second name occupies all eight bytes in the file though only "tex" is
    // kept; stopping at the zero would make "junk" the version.
    auto entries = ReadDirectory(Word(0x59206739) + Word(2) + Word(100) + Word(4) + LengthPrefixed("font") + Word(3) +
                                 Word(20) + Word(1) + LengthPrefixed(std::string("tex\0junk", 8)) + Word(0) +
                                 Word(static_cast<std::uint32_t>(-10)));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].type, 4);
    EXPECT_EQ(entries[0].name, "font");
    EXPECT_EQ(entries[0].version, 3);
    EXPECT_EQ(entries[0].offset, 120);
    EXPECT_EQ(entries[1].name, "tex");
    EXPECT_EQ(entries[1].offset, 90);
}

TEST_F(ResourceFileTest, DamagedDirectoriesStopAtTheEndOfTheFile) {
    const std::string one = Word(4) + LengthPrefixed("font") + Word(1) + Word(0);
    // Truncated in the second entry, a count far beyond the entries, and a name longer than the file.
    EXPECT_EQ(ReadDirectory(Word(0x59206739) + Word(2) + Word(0) + one + Word(4) + Word(9)).size(), 1u);
    EXPECT_EQ(Console::GetLine(0), "$3Error:$0 File \"file.kbi\" is damaged: its directory runs past its end!");
    // The count claims over four billion entries but the file holds one. Reading ends with the
    // file and that one entry is kept.
    EXPECT_EQ(ReadDirectory(Word(0x59206739) + Word(0xFFFFFFFF) + Word(0) + one).size(), 1u);
    // The name claims 0x7FFFFFF0 bytes with only a few left in the file, so the entry is not
    // reported at all.
    EXPECT_EQ(ReadDirectory(Word(0x59206739) + Word(1) + Word(0) + Word(4) + Word(0x7FFFFFF0) + "name" + Word(1) +
                            Word(0)).size(),
              0u);
    EXPECT_EQ(Console::GetLine(0), "$3Error:$0 File \"file.kbi\" is damaged: a text runs past its end!");
}

}  // namespace
