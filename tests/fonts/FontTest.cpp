// Bitmap fonts: reading a font section, GetFont's lookups and its failures.
#include "graphics/EngineFixture.h"
#include "support/ConsoleLines.h"

#include "diagnostics/Console.h"
#include "support/ImageFiles.h"

#include <algorithm>
#include <stdexcept>

using namespace kez;
using testsupport::LengthPrefixed;
using testsupport::Word;
using testsupport::WriteBytes;

namespace {

class FontTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Engine().Init();
        WriteBytes("data/sheet.bmp", testsupport::Bmp(16, 16, std::vector<std::uint32_t>(256, 0xFFFFFF)));
    }
    // Indexes data/ after writing the font file `text`.
    static void IndexFonts(const std::string& text) {
        WriteBytes("data/fonts.kas", "kAsc" + text);
        Manager().AddDirectory("data");
    }
    static ResourceManager& Manager() { return ResourceManager::Instance(); }
    static std::string ErrorOf(const std::string& name) {
        try {
            Manager().GetFont(name);
        } catch (const std::exception& error) {
            return error.what();
        }
        return "no error";
    }
};

TEST_F(FontTest, WidthsRunOnAcrossRows) {
    IndexFonts("[f]\nresourceType=font\nfontBitmap=sheet\ncellWidth=1\ncellHeight=1\nleading=12\n"
               "charWidth0 = 1, 2, 3\ncharWidth1 = 4,,5\ncharWidth2 = 6\n");
    RefPtr<Font> font = Manager().GetFont("f");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->charWidth[0], 1);
    EXPECT_EQ(font->charWidth[2], 3);
    EXPECT_EQ(font->charWidth[3], 4);
    EXPECT_EQ(font->charWidth[4], 0) << "',5' reads as 0";
    EXPECT_EQ(font->charWidth[5], 6);
    EXPECT_EQ(font->charWidth[6], 0);
    EXPECT_EQ(font->kerning, 0);
    EXPECT_EQ(font->leading, 12);
    EXPECT_EQ(font->GetFilename(), "data/fonts.kas");
    EXPECT_EQ(font->fontBitmap->GetName(), "sheet");
    EXPECT_EQ(Manager().GetFont("f").get(), font.get()) << "the second call finds the cached font";
}

// Metrics far outside what a glyph sheet can hold are reported with the file's and the key's
// name and limited, so that drawing with them cannot overflow a position.
TEST_F(FontTest, MetricsOutOfRangeAreReportedAndLimited) {
    IndexFonts("[f]\nresourceType=font\nfontBitmap=sheet\ncellWidth=2000000000\ncellHeight=-3\n"
               "kerning=2147483647\nleading=-2147483648\ncharWidth0=5,99999\n");
    auto lines = testsupport::ConsoleLinesOf([] { ASSERT_TRUE(Manager().GetFont("f")); });
    RefPtr<Font> font = Manager().GetFont("f");
    EXPECT_EQ(font->kerning, 1024);
    EXPECT_EQ(font->leading, -1024);
    EXPECT_EQ(font->cellWidth, 1024);
    EXPECT_EQ(font->cellHeight, 0);
    EXPECT_EQ(font->charWidth[0], 5);
    EXPECT_EQ(font->charWidth[1], 1024);
    for (const char* said : {"kerning = 2147483647 is out of range (-1024 to 1024); 1024 is used.",
                             "leading = -2147483648 is out of range (-1024 to 1024); -1024 is used.",
                             "cellWidth = 2000000000 is out of range (0 to 1024); 1024 is used.",
                             "cellHeight = -3 is out of range (0 to 1024); 0 is used.",
                             "charWidth0 = 99999 is out of range (-1024 to 1024); 1024 is used."}) {
        const std::string line = std::string("$2Warning:$0 Font \"f\" in \"data/fonts.kas\": ") + said;
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    }
    // A long line at the far edge: positions stay in range (the sanitized build checks it).
    Engine().DrawText(*font, 2147483000, 2147483000, std::string(200, 'A').c_str(), 0xFFFFFFFFu, 1.5f);
}

TEST_F(FontTest, WidthsBeyondTheTableAreIgnored) {
    std::string row;
    for (int i = 0; i < 300; ++i) row += std::to_string(i % 7) + ",";
    IndexFonts("[f]\nresourceType=font\nfontBitmap=sheet\ncharWidth0=" + row + "\ncharWidth1 = 9\n");
    RefPtr<Font> font = Manager().GetFont("f");
    EXPECT_EQ(font->charWidth[255], 255 % 7);
}

TEST_F(FontTest, TwoFontsNamingOneSheetShareIt) {
    IndexFonts("[a]\nresourceType=font\nfontBitmap=data/sheet.bmp, shared\n[b]\nresourceType=font\nfontBitmap=x.png,shared\n");
    RefPtr<Font> first = Manager().GetFont("a");  // loads data/sheet.bmp as "shared"
    RefPtr<Font> second = Manager().GetFont("b");  // finds "shared" cached; x.png is never read
    EXPECT_EQ(first->fontBitmap.get(), second->fontBitmap.get());
}

TEST_F(FontTest, FailuresAreReportedOrRaisedAsTheirStepSays) {
    IndexFonts("[noSheet]\nresourceType=font\nfontBitmap=missing\n"
               "[windowType]\nresourceType=window\n"
               "[noType]\nresourceType=font\n");
    EXPECT_EQ(ErrorOf("noSheet"), "Failed to load bitmap for font resource!");
    EXPECT_EQ(Console::GetLine(0), "Couldn't locate texture by name 'missing'");
    EXPECT_EQ(ErrorOf("unknown"), "no error");
    EXPECT_EQ(Console::GetLine(0), "Resource 'unknown' of type Font is not known to ResourceManager!");
    EXPECT_EQ(Manager().Cache().size(), 0u);

    // A font entry whose section is gone, and files that are no resource files.
    Manager().AddEntry({"ghost", 5, "data/fonts.kas", 0, ResourceTypeFont});
    EXPECT_EQ(ErrorOf("ghost"), "Failed to load resource from file: Resource by the specified name wasn't found!");
    WriteBytes("named.kas", "kAsc_name = header\n");
    Manager().AddEntry({"named", 0, "named.kas", 0, ResourceTypeFont});
    EXPECT_EQ(ErrorOf("named"), "Failed to load resource from file: The specified file is not a KezLib resource!");
    WriteBytes("junk.kas", "junk");
    Manager().AddEntry({"junk", 0, "junk.kas", 0, ResourceTypeFont});
    EXPECT_EQ(ErrorOf("junk"), "no error");
    EXPECT_EQ(Console::GetLine(0), "File 'junk.kas' is an invalid resource file! (Loading resource 'junk')");
    WriteBytes("empty.kas", "");
    Manager().AddEntry({"empty", 0, "empty.kas", 0, ResourceTypeFont});
    EXPECT_EQ(ErrorOf("empty"), "no error");
    EXPECT_EQ(Console::GetLine(0), "Failed to open file 'empty.kas' when loading resource 'empty'!");
}

TEST_F(FontTest, SectionsOfAnotherTypeOrWithoutOneAreRefused) {
    IndexFonts("[windowType]\nresourceType=window\n");
    Manager().AddEntry({"windowType", 1, "data/fonts.kas", 0, ResourceTypeFont});
    EXPECT_EQ(ErrorOf("windowType"), "Invalid resource type!");
    WriteBytes("untyped.kas", "kAsc[noType]\nfontBitmap=sheet\n");
    Manager().AddEntry({"noType", 0, "untyped.kas", 0, ResourceTypeFont});
    EXPECT_EQ(ErrorOf("noType"), "\"Invalid resource type!\"");
}

TEST_F(FontTest, BinaryFontsAreNotRead) {
    const std::string body = Word(4) + LengthPrefixed("bin");
    const std::string directory = Word(1) + Word(0) + Word(4) + LengthPrefixed("bin") + Word(0);
    const std::uint32_t bodyAt = 4 + static_cast<std::uint32_t>(directory.size()) + 4;
    WriteBytes("data/fonts.kbi", Word(0x59206739) + directory + Word(bodyAt) + body);
    Manager().AddDirectory("data");
    EXPECT_EQ(ErrorOf("bin"), "\"Loading fonts from binary files not implemented!\"");
    Manager().AddEntry({"absent", 0, "data/fonts.kbi", 0, ResourceTypeFont});
    EXPECT_EQ(ErrorOf("absent"), "no error");
    EXPECT_EQ(Console::GetLine(0), "Couldn't find resource 'absent' in file binary resource file 'data/fonts.kbi'!");
}

}  // namespace
