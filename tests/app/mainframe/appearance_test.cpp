// The main window's looks in the running program: a skin chosen from the
// Settings tab's gallery or a Style command of the context menu draws from
// its package and checks its Style item, a missing library, or one whose
// package is out of range or too large, keeps the look and says so, "System" gives the plain look, the ribbon's font size and
// the pop-up transparency are kept across a restart only when valid, the
// Sound button asks for a wave file and plays and keeps it, and each pop-up
// setting shows a preview in its look that goes away after its time.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "app/mainframe/mainframe.h"
#include "app/mainframe/ribbonids.h"
#include "app/pravenorapp.h"
#include "frame_fixture.h"
#include "platform/base/clock.h"
#include "platform/base/utf.h"
#include "platform/framework/afxdlg.h"
#include "platform/shell/mmsystem.h"
#include "platform/shell/shellapi.h"
#include "platform/system/msgbox.h"
#include "platform/window/test_input.h"
#include "remind_fixture.h"
#include "tests/support/fixture_reset.h"
#include "tests/support/temp_home.h"
#include "toolkit/commandbars/combobox.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/controledit.h"
#include "toolkit/commandbars/controlgallery.h"
#include "toolkit/commandbars/controlgallery_popup.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/statusbar.h"
#include "toolkit/common/resourceimages.h"
#include "toolkit/controls/popupitem.h"
#include "toolkit/docking/dockingpanepaintmanager.h"
#include "toolkit/ribbon/ribbonbar.h"
#include "toolkit/ribbon/ribbontab.h"
#include "toolkit/themes/paintmanager.h"

namespace appearance_test {

using namespace remindtest;

// The program in the ribbon look, started (and restarted) over one profile.
class AppearanceFrame : public frametest::ProgramFrame {
 protected:
  CTKPaintManager* BarsTheme() { return dynamic_cast<CTKPaintManager*>(Frame().GetCommandBars()->GetPaintManager()); }

  void Command(UINT nId) {
    Frame().SendMessage(WM_COMMAND, nId);
    Idle();
  }
  // Types the text over what the Settings tab's field holds, and Enter.
  void TypeInField(int nId, const char16_t* pszText) {
    auto* pField = dynamic_cast<CTKControlEdit*>(RibbonControl(nId));
    ASSERT_NE(pField, nullptr);
    ClickAt(ScreenCentre(RibbonHwnd(), pField->GetRect()));
    for (int i = 0; i < 6; ++i) {
      pv::test::KeyPress(VK_END);
      pv::test::KeyPress(VK_BACK);
    }
    pv::test::TypeText(pszText);
    pv::test::KeyPress(VK_RETURN);
    Loop();
    Idle();
  }
  // The pop-up shown last, and its reminder text.
  CTKPopupControl* NewestPopup() {
    return Frame().Reminders().Popups().m_popups.IsEmpty() ? nullptr : Frame().Reminders().Popups().m_popups.GetTail();
  }
  static std::string PopupText(CTKPopupControl* pPopup) {
    for (int i = 0; i < pPopup->GetItemCount(); ++i)
      if (pPopup->GetItem(i)->GetID() == CMyPopupWnd::kReminderTextItem && !pPopup->GetItem(i)->GetCaption().IsEmpty())
        return Narrow(pPopup->GetItem(i)->GetCaption());
    return std::string();
  }
  // The package the looks draw from: its INI name (the store keeps the
  // resource name, "_" for the dot), and whether it is the program's own.
  std::string PackageIni() {
    std::string ini = Narrow(GetResourceImages()->GetIniName());
    if (const auto dot = ini.rfind('_'); dot != std::string::npos) ini[dot] = '.';
    return ini;
  }
  bool OwnPackage() { return GetResourceImages()->GetModule() == AfxGetResourceHandle(); }
  // The status bar's text with the mouse away from every control.
  std::string StatusText() {
    // The documents' area, under no control.
    CRect rc;
    ::GetWindowRect(Frame().m_hWndMDIClient, &rc);
    pv::test::MouseMove(rc.CenterPoint().x, rc.CenterPoint().y);
    Idle();
    auto* pBar = dynamic_cast<CTKStatusBar*>(
        CWnd::FromHandlePermanent(::GetDlgItem(Frame().GetSafeHwnd(), AFX_IDW_STATUS_BAR)));
    return pBar ? Narrow(pBar->GetPaneText(0)) : std::string();
  }
};

TEST_F(AppearanceFrame, ASkinChosenFromTheSettingsTabDrawsFromItsPackageAndChecksItsStyle) {
  Start();
  // The stored (first-start) skin is in use from the start.
  EXPECT_EQ(PackageIni(), "OFFICE2010BLACK.INI");
  EXPECT_EQ(StyleCommand(Frame().Skins().CurrentStyle()), 2898u);
  ClickTab(1);
  struct Case {
    const char* skin;
    const char* ini;
    bool own;
    UINT style;
  };
  const Case cases[] = {
      {"Office 2007 Blue", "OFFICE2007BLUE.INI", true, 2890},   {"Office 2007 Black", "OFFICE2007BLACK.INI", false, 2892},
      {"Office 2007 Aqua", "OFFICE2007AQUA.INI", false, 2893},  {"Office 2007 Silver", "OFFICE2007SILVER.INI", false, 2891},
      {"Windows 7 Scneic", "OFFICE2010SILVER.INI", false, 2897}, {"Office 2010 Blue", "OFFICE2010BLUE.INI", false, 2896},
      {"Office 2010 Silver", "OFFICE2010SILVER.INI", false, 2897}, {"Office 2010 Black", "OFFICE2010BLACK.INI", false, 2898},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skin);
    ChooseFromCombo(ID_SKIN_STYLE, c.skin);
    EXPECT_EQ(Narrow(Frame().PopupSettings().m_skinStyle), c.skin);
    EXPECT_EQ(PackageIni(), c.ini);
    EXPECT_EQ(OwnPackage(), c.own);
    EXPECT_EQ(StyleCommand(Frame().Skins().CurrentStyle()), c.style);
    EXPECT_TRUE(Checked(c.style));
    EXPECT_EQ(BarsTheme()->GetThemeNumber(), TKPaintTheme::Ribbon);
    EXPECT_EQ(Frame().PaneManager().GetPaintManager()->GetTheme(), CMainFrame::kSkinDockingTheme);
  }
}

TEST_F(AppearanceFrame, TheStyleCommandsLoadTheirPackagesAndTheSystomLookDrawsPlain) {
  Start();
  struct Case {
    UINT id;
    const char* ini;
  };
  const Case cases[] = {{2890, "OFFICE2007BLUE.INI"},   {2891, "OFFICE2007SILVER.INI"}, {2892, "OFFICE2007BLACK.INI"},
                        {2893, "OFFICE2007AQUA.INI"},   {2894, "WINDOWS7BLUE.INI"},     {2896, "OFFICE2010BLUE.INI"},
                        {2897, "OFFICE2010SILVER.INI"}, {2898, "OFFICE2010BLACK.INI"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Command(c.id);
    EXPECT_EQ(PackageIni(), c.ini);
    EXPECT_EQ(StyleCommand(Frame().Skins().CurrentStyle()), c.id);
    EXPECT_TRUE(Checked(c.id));
    EXPECT_FALSE(Checked(c.id == 2890 ? 2891 : 2890));
  }
  // A tab of the ribbon, away from its caption's letters.
  CTKRibbonTab* pTab = Ribbon()->GetTab(1);
  const CRect rcTab = pTab->GetRect();
  auto tabPixel = [&] {
    ::RedrawWindow(RibbonHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    pv::test::PumpUntilIdle();
    return pv::test::WindowPixel(RibbonHwnd(), rcTab.left + 3, rcTab.CenterPoint().y);
  };
  const COLORREF skinned = tabPixel();
  Command(2899);
  EXPECT_EQ(StyleCommand(Frame().Skins().CurrentStyle()), 2899u);
  EXPECT_TRUE(Checked(2899));
  EXPECT_EQ(BarsTheme()->GetThemeNumber(), TKPaintTheme::Office);
  EXPECT_EQ(Frame().PaneManager().GetPaintManager()->GetTheme(), TKDockingPaneTheme::VisualStudio2003);
  EXPECT_TRUE(BarsTheme()->GetIconsInfo()->bUseDisabledIcons);
  EXPECT_NE(tabPixel(), skinned) << "the tab row no longer shows the skin's dark face";
  // A skin again brings the skin's look back.
  Command(2898);
  EXPECT_EQ(tabPixel(), skinned);
}

TEST_F(AppearanceFrame, AMissingLibraryKeepsTheLookAndItsStyleAndSaysSo) {
  const std::filesystem::path empty = std::filesystem::temp_directory_path() / "pv-empty-styles";
  std::filesystem::create_directories(empty);
  Start(empty.string());
  // The stored skin's library is not there: the program's own package and
  // its style stay.
  EXPECT_TRUE(OwnPackage());
  EXPECT_EQ(PackageIni(), "OFFICE2007BLUE.INI");
  EXPECT_EQ(StyleCommand(Frame().Skins().CurrentStyle()), 2890u);
  ClickTab(1);
  ChooseFromCombo(ID_SKIN_STYLE, "Office 2007 Black");
  EXPECT_TRUE(OwnPackage());
  EXPECT_EQ(StyleCommand(Frame().Skins().CurrentStyle()), 2890u);
  EXPECT_TRUE(Checked(2890));
  EXPECT_FALSE(Checked(2892));
  Command(2894);
  EXPECT_EQ(StyleCommand(Frame().Skins().CurrentStyle()), 2890u);
  EXPECT_NE(StatusText().find("Windows7.dll"), std::string::npos) << StatusText();
  // The program's own package is always there.
  Command(2890);
  EXPECT_EQ(StatusText(), "Ready");
  std::filesystem::remove_all(empty);
}

// A skin package whose colours or metrics are out of range would draw text
// of one colour with its background; one larger than any package would
// cost the start its memory. Each is refused whole, as a library that does
// not load: the look stays the program's own and the status bar says so.
TEST_F(AppearanceFrame, AnOutOfRangeOrHugeSkinPackageIsRefusedWholeAndTheStatusBarSaysSo) {
  namespace fs = std::filesystem;
  auto tabPixel = [&] {
    const CRect rcTab = Ribbon()->GetTab(1)->GetRect();
    ::RedrawWindow(RibbonHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    pv::test::PumpUntilIdle();
    return pv::test::WindowPixel(RibbonHwnd(), rcTab.left + 3, rcTab.CenterPoint().y);
  };
  const fs::path root = fs::temp_directory_path() / ("pv-styles-" + std::to_string(::getpid()));
  fs::create_directories(root / "none");
  // The program's own look, as when the stored skin's library is missing.
  Start((root / "none").string());
  ASSERT_TRUE(OwnPackage());
  const COLORREF own = tabPixel();
  Stop();

  struct Case {
    const char* what;
    const char* triple;  // what every colour "ddd ddd ddd" of Office2010.dll becomes; null: a huge sparse file
  };
  const Case cases[] = {
      {"colours past 255", "999 999 999"},
      {"the smallest int", "-2147483648"},
      {"a number past any metric", "99999999999"},
      {"a 64 GiB file", nullptr},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = root / std::to_string(n++);  // a new path: packages are kept by path
    fs::create_directories(folder);
    for (const char* library : {"Office2007.dll", "Windows7.dll"})
      fs::copy_file(fs::path(PRAVENOR_STYLES_DIR) / library, folder / library);
    const fs::path damaged = folder / "Office2010.dll";
    if (c.triple) {
      std::ifstream in(fs::path(PRAVENOR_STYLES_DIR) / "Office2010.dll", std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      int patched = 0;
      for (size_t at = 0; at + 11 <= bytes.size(); ++at) {
        auto digits = [&](size_t i) { return std::isdigit(static_cast<unsigned char>(bytes[i])) != 0; };
        if (digits(at) && digits(at + 1) && digits(at + 2) && bytes[at + 3] == ' ' && digits(at + 4) &&
            digits(at + 5) && digits(at + 6) && bytes[at + 7] == ' ' && digits(at + 8) && digits(at + 9) &&
            digits(at + 10) && (at == 0 || bytes[at - 1] == '=')) {
          bytes.replace(at, 11, c.triple);
          ++patched;
        }
      }
      ASSERT_GT(patched, 100);
      std::ofstream(damaged, std::ios::binary) << bytes;
    } else {
      std::ofstream(damaged, std::ios::binary) << "PVPK";
      fs::resize_file(damaged, std::uintmax_t{64} << 30);
    }
    // The stored skin (Office 2010 Black) is refused at the start.
    Start(folder.string());
    EXPECT_TRUE(OwnPackage());
    EXPECT_EQ(StyleCommand(Frame().Skins().CurrentStyle()), 2890u);
    EXPECT_EQ(tabPixel(), own);
    EXPECT_NE(StatusText().find("Office2010.dll"), std::string::npos) << StatusText();
    // And when chosen.
    ClickTab(1);
    ChooseFromCombo(ID_SKIN_STYLE, "Office 2010 Blue");
    EXPECT_TRUE(OwnPackage());
    EXPECT_EQ(StyleCommand(Frame().Skins().CurrentStyle()), 2890u);
    EXPECT_NE(StatusText().find("Office2010.dll"), std::string::npos) << StatusText();
    // A sound skin beside it is taken.
    ChooseFromCombo(ID_SKIN_STYLE, "Office 2007 Black");
    EXPECT_EQ(PackageIni(), "OFFICE2007BLACK.INI");
    EXPECT_EQ(StatusText().find("Office2010.dll"), std::string::npos) << StatusText();
    // The damaged one again keeps that look (and is stored: the next case
    // starts with it).
    ChooseFromCombo(ID_SKIN_STYLE, "Office 2010 Black");
    EXPECT_EQ(PackageIni(), "OFFICE2007BLACK.INI");
    EXPECT_EQ(StyleCommand(Frame().Skins().CurrentStyle()), 2892u);
    EXPECT_NE(StatusText().find("Office2010.dll"), std::string::npos) << StatusText();
    Stop();
  }
  fs::remove_all(root);
}

TEST_F(AppearanceFrame, TheFontSizeChosenIsKeptAcrossARestart) {
  struct Case {
    UINT command;
    int height;
    const char* name;
  };
  const Case cases[] = {{ID_FONT_SYSTEM, 0, "Default"}, {ID_FONT_NORMAL, 11, "Normal"}, {ID_FONT_LARGE, 13, "Large"},
                        {ID_FONT_EXTRA, 16, "Extra"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    Command(c.command);
    EXPECT_EQ(Frame().GetRibbonFontHeight(), c.height);
    EXPECT_EQ(Narrow(Frame().PopupSettings().m_skinSize), c.name);
    Stop();
    Start();
    EXPECT_EQ(Frame().GetRibbonFontHeight(), c.height);
    // A skin chosen afterwards keeps the size.
    Command(2896);
    EXPECT_EQ(Frame().GetRibbonFontHeight(), c.height);
    Stop();
  }
  // Gallery 285's choice is kept as well.
  Start();
  ClickTab(1);
  ChooseFromCombo(ID_SKIN_SIZE, "Large");
  EXPECT_EQ(Frame().GetRibbonFontHeight(), 13);
  Stop();
  Start();
  EXPECT_EQ(Frame().GetRibbonFontHeight(), 13);
  EXPECT_EQ(Narrow(Frame().PopupSettings().m_skinSize), "Large");
}

TEST_F(AppearanceFrame, OnlyATransparencyFromOneTo255IsTakenTypedOrStored) {
  pv::MessageBoxRecorder boxes;
  Start();
  ClickTab(1);
  auto* pField = dynamic_cast<CTKControlEdit*>(RibbonControl(ID_POP_TRANSPARENCY));
  ASSERT_NE(pField, nullptr);
  struct Case {
    const char16_t* typed;
    const char* stored;
    bool refused;
  };
  const Case cases[] = {{u"1", "1", false},    {u"0", "1", true},     {u"256", "1", true},
                        {u"abc", "1", true},   {u"255", "255", false}, {u"-3", "255", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(CString(c.typed)));
    boxes.Clear();
    ClickAt(ScreenCentre(RibbonHwnd(), pField->GetRect()));
    for (int i = 0; i < 4; ++i) {
      pv::test::KeyPress(VK_END);
      pv::test::KeyPress(VK_BACK);
    }
    pv::test::TypeText(c.typed);
    pv::test::KeyPress(VK_RETURN);
    Loop();
    Idle();
    EXPECT_EQ(Narrow(Frame().PopupSettings().m_popTran), c.stored);
    EXPECT_EQ(Frame().Reminders().Popups().m_nTransparency, std::stoi(c.stored));
    ASSERT_EQ(boxes.Shown().size(), c.refused ? 1u : 0u);
    if (c.refused) {
      EXPECT_EQ(boxes.Last().text, u"Transparency in the 1-255");
      EXPECT_EQ(boxes.Last().caption, u"Illegal");
    }
  }
  // A stored value the pop-ups cannot take (as an older version saved what
  // was typed, at exit) gives the opaque default at the next start.
  for (const char16_t* stored : {u"0", u"300", u"abc"}) {
    SCOPED_TRACE(Narrow(CString(stored)));
    Frame().PopupSettings().m_popTran = stored;
    Stop();
    Start();
    EXPECT_EQ(Narrow(Frame().PopupSettings().m_popTran), "255");
    EXPECT_EQ(Frame().Reminders().Popups().m_nTransparency, 255);
  }
}

// At every font size each field of the Settings tab takes what is typed
// into it and each of its combos opens from its button: a field keeps room
// beside its caption however large the caption grows.
TEST_F(AppearanceFrame, EverySettingsFieldStaysUsableAtEveryFontSize) {
  Start();
  // Pixels unlike the part's own background at its right end (text), as
  // last painted; none for an empty part.
  auto FieldInk = [&](CRect rc) {
    if (rc.Width() <= 0 || rc.Height() <= 0) return 0;
    const COLORREF face = pv::test::WindowPixel(RibbonHwnd(), rc.right - 1, rc.top + 1);
    int n = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.right; ++x) n += pv::test::WindowPixel(RibbonHwnd(), x, y) != face;
    return n;
  };
  int nRound = 0;
  for (UINT nSize : {ID_FONT_SYSTEM, ID_FONT_NORMAL, ID_FONT_LARGE, ID_FONT_EXTRA}) {
    SCOPED_TRACE(nSize);
    Command(nSize);
    ClickTab(1);
    ++nRound;
    struct Field {
      int nId;
      CString typed;
      const CString* pStored;
    };
    const Field fields[] = {
        {ID_POP_TRANSPARENCY, CString(std::to_string(200 + nRound).c_str()), &Frame().PopupSettings().m_popTran},
        {ID_POP_DURATION, CString(std::to_string(nRound).c_str()), &Frame().PopupSettings().m_popTime}};
    for (const Field& field : fields) {
      CTKControl* pField = RibbonControl(field.nId);
      ASSERT_NE(pField, nullptr);
      ASSERT_TRUE(pField->IsVisible());
      // Into the field's own part, at its right end.
      const CRect rc = pField->GetRect();
      POINT pt{rc.right - 6, rc.CenterPoint().y};
      ::ClientToScreen(RibbonHwnd(), &pt);
      ClickAt(CPoint(pt.x, pt.y));
      for (int i = 0; i < 6; ++i) {
        pv::test::KeyPress(VK_END);
        pv::test::KeyPress(VK_BACK);
      }
      pv::test::TypeText(std::u16string_view(field.typed.GetString()));
      pv::test::KeyPress(VK_RETURN);
      Loop();
      Idle();
      EXPECT_EQ(*field.pStored, field.typed) << field.nId;
      // What was typed shows whole in the field beside its caption.
      auto* pEdit = dynamic_cast<CTKControlEdit*>(pField);
      ASSERT_NE(pEdit, nullptr);
      ::UpdateWindow(RibbonHwnd());
      EXPECT_GE(FieldInk(CRect(rc.left + pEdit->GetLabelWidth() + 2, rc.top + 3, rc.right - 2, rc.bottom - 3)), 20)
          << field.nId;
    }
    for (int nId : {ID_POP_STYLE, ID_POP_EFFECT, ID_POP_SPEED, ID_SKIN_STYLE, ID_SKIN_SIZE}) {
      // Its text shows between its caption and its button.
      auto* pCombo = dynamic_cast<CTKControlComboBox*>(RibbonControl(nId));
      ASSERT_NE(pCombo, nullptr);
      const CRect rc = pCombo->GetRect();
      EXPECT_GE(FieldInk(CRect(rc.left + pCombo->GetLabelWidth() + 2, rc.top + 3,
                               rc.right - pCombo->GetButtonWidth() - 2, rc.bottom - 3)),
                20)
          << nId;
      EXPECT_NE(OpenCombo(nId), nullptr) << nId;
      pv::test::KeyPress(VK_ESCAPE);
      pv::test::KeyPress(VK_ESCAPE);
      Loop();
      Idle();
    }
  }
}

TEST_F(AppearanceFrame, TheOptionsTogglesSwitchAndTheirItemsShowIt) {
  Start();
  struct Toggle {
    UINT id;
    std::function<bool()> state;
  };
  const Toggle toggles[] = {
      {ID_ANIMATION, [&] { return Frame().Skins().Animation() != FALSE; }},
      {ID_AUTO_RESIZE_ICONS, [&] { return BarsTheme()->m_bAutoResizeIcons != FALSE; }},
      {ID_FRAME_THEME, [&] { return Ribbon()->IsFrameThemeEnabled() != FALSE; }},
      {ID_RIGHT_TO_LEFT, [&] { return (Frame().GetExStyle() & WS_EX_LAYOUTRTL) != 0; }},
  };
  for (const Toggle& t : toggles) {
    SCOPED_TRACE(t.id);
    const bool before = t.state();
    EXPECT_EQ(Checked(t.id), before);
    Command(t.id);
    EXPECT_NE(t.state(), before);
    EXPECT_EQ(Checked(t.id), !before);
    Command(t.id);
    EXPECT_EQ(t.state(), before);
  }
  // Scaling stays on across a change of skin.
  EXPECT_TRUE(BarsTheme()->m_bAutoResizeIcons);
  Command(2896);
  EXPECT_TRUE(BarsTheme()->m_bAutoResizeIcons);
}

// The frame's message bar has no window until a message is shown; once it
// has one, the right-to-left command turns it with the frame and back.
TEST_F(AppearanceFrame, TheMessageBarFollowsTheFramesReadingOrder) {
  Start();
  EXPECT_EQ(Frame().MessageBar().GetSafeHwnd(), nullptr) << "no message, no window";
  ASSERT_TRUE(Frame().MessageBar().Create(&Frame(), Frame().GetCommandBars()));
  Frame().MessageBar().SetMessage(u"A message");
  Idle();
  auto rtl = [](const CWnd& wnd) { return (wnd.GetExStyle() & WS_EX_LAYOUTRTL) != 0; };
  ASSERT_FALSE(rtl(Frame()));
  for (bool expected : {true, false}) {
    Command(ID_RIGHT_TO_LEFT);
    EXPECT_EQ(rtl(Frame()), expected);
    EXPECT_EQ(rtl(Frame().MessageBar()), expected);
  }
  Frame().MessageBar().DestroyWindow();
}

// A wave file of a tenth of a second: 8000 Hz, one channel, 8 bits.
void WriteWave(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  const std::uint32_t samples = 800;
  out << "RIFF";
  u32(36 + samples);
  out << "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(8000);
  u32(8000);
  u16(1);
  u16(8);
  out << "data";
  u32(samples);
  for (std::uint32_t i = 0; i < samples; ++i) out.put(static_cast<char>(128 + ((i / 10) % 2 ? 40 : -40)));
}

TEST_F(AppearanceFrame, TheSoundButtonAsksForAWaveFilePlaysTheOneChosenAndKeepsIt) {
  pvtest::TempFolder folder("pv-sounds");
  const std::string wave = folder.path() + "/chime.wav";
  WriteWave(wave);
  std::ofstream(folder.path() + "/notes.txt") << "not a sound";
  // The program's own file dialog, answered by scripted keys; what it was
  // asked with is noted on the way.
  std::vector<pv::FileDialogRequest> asked;
  pv::FileDialogSink builtIn = pv::BuiltInFileDialogSink();
  pv::FileDialogSink previous = pv::SetFileDialogSink([&](pv::FileDialogRequest& r) {
    asked.push_back(r);
    return builtIn(r);
  });
  Start();
  ClickTab(1);
  CTKControl* pButton = RibbonControl(ID_POP_SOUND);
  ASSERT_NE(pButton, nullptr);
  ASSERT_TRUE(pButton->IsVisible());
  auto pressSound = [&](const std::u16string& typed, UINT key) {
    pv::sound::ClearRequests();
    const CPoint pt = ScreenCentre(RibbonHwnd(), pButton->GetRect());
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::Click(pt.x, pt.y);
    if (!typed.empty()) pv::test::TypeText(typed);
    pv::test::KeyPress(key);
    Loop();
    Idle();
  };
  struct Case {
    const char* what;
    std::u16string typed;
    UINT key;
    std::string sound;  // m_popSound afterwards
  };
  const Case cases[] = {
      {"cancelled", u"", VK_ESCAPE, "2.wav"},
      {"a wave file chosen", pv::Utf8ToUtf16(wave), VK_RETURN, wave},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    asked.clear();
    pressSound(c.typed, c.key);
    ASSERT_EQ(asked.size(), 1u) << "the dialog was shown once";
    const pv::FileDialogRequest& r = asked[0];
    EXPECT_TRUE(r.open);
    ASSERT_EQ(r.filters.size(), 1u);
    EXPECT_EQ(r.filters[0].first, u"wavefile(*.wav)");
    EXPECT_EQ(r.filters[0].second, u"*.wav");
    EXPECT_EQ(r.flags & OFN_HIDEREADONLY, static_cast<DWORD>(OFN_HIDEREADONLY)) << "no read-only box";
    EXPECT_EQ(r.owner, Frame().GetSafeHwnd());
    EXPECT_EQ(Narrow(Frame().PopupSettings().m_popSound), c.sound);
    // The sounds asked for, but the menus' and dialogs' own (named by alias).
    std::vector<pv::sound::Request> played;
    for (const auto& q : pv::sound::Requests())
      if (!q.stop && !(q.flags & SND_ALIAS)) played.push_back(q);
    if (c.key == VK_ESCAPE) {
      EXPECT_TRUE(played.empty()) << "nothing plays";
      continue;
    }
    // Played once, at once and without waiting, from where it lies (a
    // desktop without a sound device hears the built-in sound instead).
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(Narrow(CString(played[0].name.c_str())), wave);
    EXPECT_EQ(played[0].flags & SND_ASYNC, static_cast<DWORD>(SND_ASYNC));
    EXPECT_EQ(played[0].flags & SND_MEMORY, 0u) << "the file, not the built-in sound";
    EXPECT_EQ(played[0].file, wave);
    EXPECT_TRUE(played[0].decoded);
    for (std::size_t i = 1; i < played.size(); ++i) EXPECT_NE(played[i].flags & SND_MEMORY, 0u) << i;
  }
  // Kept for the reminders of the next start.
  Stop();
  Start();
  EXPECT_EQ(Narrow(Frame().PopupSettings().m_popSound), wave);
  pv::SetFileDialogSink(previous);
}

TEST_F(AppearanceFrame, EachPopupSettingShowsAPreviewInItsLookThatGoesAwayAfterItsTime) {
  Start();
  ClickTab(1);
  ASSERT_EQ(NewestPopup(), nullptr);
  // One minute: the preview shows at once, with the frame as its parent.
  TypeInField(ID_POP_DURATION, u"1");
  EXPECT_EQ(Narrow(Frame().PopupSettings().m_popTime), "1");
  CTKPopupControl* pPopup = NewestPopup();
  ASSERT_NE(pPopup, nullptr);
  EXPECT_EQ(PopupText(pPopup), "Preview");
  ASSERT_TRUE(::IsWindowVisible(pPopup->GetSafeHwnd()));
  EXPECT_EQ(::GetWindow(pPopup->GetSafeHwnd(), GW_OWNER), Frame().GetSafeHwnd());

  // Each look chosen from the style list: its caption strip and its body in
  // the look's colours, where the user sees them.
  struct Look {
    const char* style;
    CPoint caption;
    COLORREF captionColour;
    CPoint body;
    COLORREF bodyColour;
  };
  const Look looks[] = {
      {"Blue", {2, 12}, RGB(50, 50, 255), {6, 26}, RGB(70, 70, 250)},
      {"Red", {2, 12}, RGB(255, 50, 50), {6, 26}, RGB(230, 70, 70)},
      {"Green", {2, 12}, RGB(30, 120, 30), {6, 26}, RGB(70, 130, 70)},
      {"Black", {2, 12}, RGB(10, 10, 10), {6, 26}, RGB(70, 70, 70)},
      {"Silvery", {2, 12}, RGB(116, 116, 116), {4, 26}, RGB(255, 255, 255)},
  };
  for (const Look& l : looks) {
    SCOPED_TRACE(l.style);
    ChooseFromCombo(ID_POP_STYLE, l.style);
    EXPECT_EQ(Narrow(Frame().PopupSettings().m_popStyle), l.style);
    CTKPopupControl* pShown = NewestPopup();
    ASSERT_NE(pShown, nullptr);
    ASSERT_TRUE(::IsWindowVisible(pShown->GetSafeHwnd()));
    EXPECT_EQ(PopupText(pShown), "Preview");
    const HWND hPopup = pShown->GetSafeHwnd();
    CRect rc;
    ::GetWindowRect(hPopup, &rc);
    EXPECT_EQ(rc.Width(), Frame().Reminders().Popups().m_nWidth);
    EXPECT_EQ(pv::test::WindowPixel(hPopup, l.caption.x, l.caption.y) & 0xFFFFFF, l.captionColour);
    EXPECT_EQ(pv::test::WindowPixel(hPopup, l.body.x, l.body.y) & 0xFFFFFF, l.bodyColour);
  }
  // Half see-through: the preview comes with the alpha typed.
  BYTE alpha = 0;
  for (const char16_t* typed : {u"128", u"40"}) {
    TypeInField(ID_POP_TRANSPARENCY, typed);
    CTKPopupControl* pShown = NewestPopup();
    ASSERT_NE(pShown, nullptr);
    DWORD flags = 0;
    ASSERT_TRUE(::GetLayeredWindowAttributes(pShown->GetSafeHwnd(), nullptr, &alpha, &flags));
    EXPECT_NE(flags & LWA_ALPHA, 0u);
    EXPECT_EQ(std::to_string(alpha), Narrow(CString(typed)));
    EXPECT_EQ(pv::test::WindowPixel(pShown->GetSafeHwnd(), 2, 12) & 0xFFFFFF, RGB(116, 116, 116)) << "still silvery";
  }

  // Every preview goes after its minute, window and all.
  std::vector<HWND> shown;
  for (POSITION pos = Frame().Reminders().Popups().m_popups.GetHeadPosition(); pos;)
    shown.push_back(Frame().Reminders().Popups().m_popups.GetNext(pos)->GetSafeHwnd());
  ASSERT_EQ(shown.size(), 1u + std::size(looks) + 2u);
  pv::test::AdvanceAndPump(30000);
  EXPECT_FALSE(Frame().Reminders().Popups().m_popups.IsEmpty()) << "not before its time";
  pv::test::AdvanceAndPump(40000);
  Idle();
  EXPECT_TRUE(Frame().Reminders().Popups().m_popups.IsEmpty());
  for (HWND hwnd : shown) EXPECT_FALSE(::IsWindow(hwnd));
}

}  // namespace appearance_test
