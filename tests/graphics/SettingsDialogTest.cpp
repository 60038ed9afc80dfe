// The device settings dialog's procedure, driven through the layer's control operations on the
// template of the resource library: preselection from the settings and the stored choices.
#include "graphics/EngineFixture.h"

#include "graphics/DeviceSettingsDialog.h"
#include "graphics/EngineSettings.h"

#include <cstring>

using namespace win32;
namespace control = dialog_control;

namespace {

// Runs the device settings dialog without a user and checks both directions: from the settings to
// the controls and back. Open writes a settings file, loads it into g_engineSettings and creates
// the dialog, which then shows those values. A test changes controls by messages, and Press hands
// the button to the dialog procedure, which stores or drops the choices. The outcome is read from
// Result, from g_engineSettings or from a saved file. The dialog's template comes from the library
// loaded in the set-up, so the dialog is closed before the library is freed.
class SettingsDialogTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Engine().Init();
        library = LoadLibraryA(RESOURCE_LIBRARY_PATH);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no dialog is opened
        // from a null library.
        ASSERT_NE(library, nullptr);
    }
    void TearDown() override {
        // Null when the test never got as far as opening a dialog.
        if (dialog != nullptr) platform::testing::CloseDialog(dialog);
        FreeLibrary(library);
        EngineFixture::TearDown();
    }
    // Loads `settings` and opens the dialog over them.
    void Open(const std::string& settings) {
        testsupport::WriteSettings(settings);
        // Must come before the dialog is opened, since the controls are preselected from the
        // loaded values.
        LoadSettings("settings.ini");
        dialog = platform::testing::OpenDialog(library, kDeviceSettingsTemplate, DeviceSettingsDialogProc);
        // On failure this returns from Open alone; the calling test goes on.
        ASSERT_NE(dialog, nullptr);
    }
    // The id fills the low word of the parameter; the high word stays 0, which is the notification
    // code of a button click.
    void Press(int id) { DeviceSettingsDialogProc(dialog, WM_COMMAND, static_cast<WPARAM>(id), 0); }
    INT_PTR Result() {
        // Neither 0 for OK nor -1 for Cancel, so a result that was not filled in fails the
        // comparison.
        INT_PTR result = 99;
        EXPECT_TRUE(platform::testing::DialogEnded(dialog, &result));
        return result;
    }
    std::string Text(int id) {
        // Zeroed, so that a call that copies nothing yields an empty string. Longer texts are cut
        // at 1023 characters.
        char text[1024] = {};
        GetDlgItemTextA(dialog, id, text, sizeof text);
        return text;
    }
    // The index counts from 0; a combo box without a selection gives CB_ERR, which is -1.
    LRESULT Selected(int id) { return SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0); }
    // Turns the current settings into text, so that one comparison covers every key that is
    // written. Its own file name leaves settings.ini untouched.
    static std::string Saved() {
        SaveSettings("saved.ini");
        return testsupport::ReadFile("saved.ini");
    }
    HMODULE library = nullptr;
    HWND dialog = nullptr;
};

TEST_F(SettingsDialogTest, VertexProcessingIsPreselectedAndStoredByName) {
    Open("vpMode=64\r\n");
    EXPECT_EQ(Text(control::VertexProcessing), "Hardware");
    SendDlgItemMessageA(dialog, control::VertexProcessing, CB_SETCURSEL, 1, 0);
    EXPECT_EQ(Text(control::VertexProcessing), "Mixed");
    Press(control::Ok);
    EXPECT_EQ(Result(), 0);
    // The stored value is the mode that belongs to the name, 128 for Mixed, and not the list index
    // 1.
    EXPECT_EQ(g_engineSettings.vpMode, 128);
    // The value 7 names no mode and falls back to Hardware.
    for (const auto& [setting, text] : std::vector<std::pair<std::string, std::string>>{
             {"vpMode=32\r\n", "Software"}, {"vpMode=128\r\n", "Mixed"}, {"vpMode=7\r\n", "Hardware"}}) {
        // Open overwrites the handle, so the previous dialog has to be closed first.
        platform::testing::CloseDialog(dialog);
        Open(setting);
        EXPECT_EQ(Text(control::VertexProcessing), text) << setting;
    }
}

TEST_F(SettingsDialogTest, TheLastModeOfTheSettingsSizeIsPreselected) {
    // Set before Open, so that the list holds these modes in this order. Two share the size 1024 x
    // 768; the later one, index 2, is the one expected.
    platform::testing::SetDisplayModes({{800, 600, 60}, {1024, 768, 60}, {1024, 768, 85}, {1280, 1024, 60}});
    Open("width=1024\r\nheight=768\r\n");
    // The length leaves out the terminating null.
    EXPECT_EQ(SendDlgItemMessageA(dialog, control::DisplayMode, CB_GETLBTEXTLEN, 0, 0), 12) << "800x600x60Hz";
    EXPECT_EQ(Selected(control::DisplayMode), 2);
    EXPECT_EQ(Text(control::DisplayMode), "1024x768x85Hz");
    Press(control::Ok);
    EXPECT_EQ(g_engineSettings.width, 1024);
    EXPECT_EQ(g_engineSettings.height, 768);

    platform::testing::CloseDialog(dialog);
    Open("width=333\r\nheight=444\r\n");
    EXPECT_EQ(Text(control::DisplayMode), "1280x1024x60Hz") << "no match: the last mode";
    SendDlgItemMessageA(dialog, control::DisplayMode, CB_SETCURSEL, 0, 0);
    Press(control::Ok);
    // The size comes from the chosen entry and replaces the 333 x 444 that matched no mode.
    EXPECT_EQ(g_engineSettings.width, 800);
    EXPECT_EQ(g_engineSettings.height, 600);
}

TEST_F(SettingsDialogTest, ButtonsAndCheckBoxesFollowTheSettings) {
    Open("devMode=2\r\nbFullscreen=1\r\nbpp=0\r\nbLogScreen=1\r\nbLogFile=0\r\nbShowAtStartup=1\r\n");
    EXPECT_EQ(IsDlgButtonChecked(dialog, control::Hardware), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, control::Reference), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, control::Fullscreen), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, control::Depth16), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, control::Depth32), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, control::LogScreen), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, control::LogFile), BST_UNCHECKED);
    EXPECT_EQ(Text(control::Banner), "KEZD3D.DLL, Release Build");
    EXPECT_EQ(Text(control::BuildDate), BuildDateLine());
    EXPECT_EQ(Selected(control::Adapter), 0);

    // Checks the last id given and clears the others in the range, as a click on a radio button
    // would.
    CheckRadioButton(dialog, control::Hardware, control::Reference, control::Hardware);
    CheckRadioButton(dialog, control::Depth16, control::Depth32, control::Depth32);
    CheckDlgButton(dialog, control::LogFile, BST_CHECKED);
    CheckDlgButton(dialog, control::ShowAtStartup, BST_UNCHECKED);
    Press(control::Ok);
    EXPECT_EQ(g_engineSettings.devMode, 1);
    EXPECT_TRUE(g_engineSettings.bpp);
    EXPECT_TRUE(g_engineSettings.bLogFile);
    EXPECT_FALSE(g_engineSettings.bShowAtStartup);
    // This box was not touched after opening, so OK has to carry its loaded value through.
    EXPECT_TRUE(g_engineSettings.bFullscreen);
}

TEST_F(SettingsDialogTest, CancelChangesNothing) {
    Open("width=1024\r\nheight=768\r\ndevMode=2\r\nvpMode=32\r\nbLogFile=1\r\n");
    // The baseline is a saved file and not the text passed to Open, which names just some of the
    // keys.
    const std::string loaded = Saved();
    // Index 0 is Hardware while Software was loaded, so there is a real change for Cancel to drop.
    SendDlgItemMessageA(dialog, control::VertexProcessing, CB_SETCURSEL, 0, 0);
    CheckDlgButton(dialog, control::LogFile, BST_UNCHECKED);
    Press(control::Cancel);
    EXPECT_EQ(Result(), -1);
    EXPECT_EQ(Saved(), loaded);
}

TEST_F(SettingsDialogTest, TheBuildDateReadsLikeDec162026) {
    const std::string line = BuildDateLine();
    // Fatal, because the fixed positions below are indexed. The shortest form, such as "Dec 6
    // 2026", has ten characters.
    ASSERT_GE(line.size(), 10u);
    // The cast matters: std::isupper is undefined for negative values other than EOF.
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(line[0])));
    EXPECT_EQ(line[3], ' ');
    // The standard __DATE__ form would have a second blank here for a day below 10.
    EXPECT_NE(line[4], ' ') << "no padding before a one-digit day";
    EXPECT_NE(line.find(" 20"), std::string::npos);
}

}  // namespace
