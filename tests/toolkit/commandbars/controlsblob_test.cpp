// The customised bars stored as one blob: where it goes (the profile up to
// 16000 bytes, a hidden file above), what it holds (read back here with
// zlib and the tests' own archive reader), what a later run of the program
// makes of it (moved, copied, deleted and added buttons, a bar the user
// made, new default buttons), and what it refuses without touching the
// bars on screen. Bars are read from the pixels the window manager painted.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/afxgdi.h"
#include "platform/system/files.h"
#include "platform/system/msgbox.h"
#include "tests/toolkit/commandbars/blobreader_support.h"
#include "tests/toolkit/commandbars/owner_support.h"
#include "tests/toolkit/common/settings_test_support.h"
#include "toolkit/commandbars/controlpopup.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/common/imagemanager.h"

namespace {

using tk_settings_test::QueryRaw;
using tk_settings_test::RawKey;
using tk_settings_test::TempHome;
using tk_settings_test::Utf16Bytes;

constexpr const char16_t* kProfile = u"CommandBars";
constexpr const char16_t* kSectionKey = u"Software\\TestCo\\Planner\\CommandBars-Controls";
constexpr int kStandard = 2;
constexpr int kFormat = 3;
constexpr int kMine = 100;
constexpr COLORREF kBackground = RGB(200, 210, 220);

// Each control paints its rectangle in a colour of its id (700-799), so a
// bar's pixels say which buttons it shows and in which order.
COLORREF ColourOf(int nId) { return RGB(nId - 600, 7, 77); }

class IdLook : public cbtest::SolidBackgroundLook {
 public:
  IdLook() : SolidBackgroundLook(kBackground) {}
  CSize DrawControl(CDC* pDC, CTKControl* pControl, BOOL bDraw) override {
    if (!bDraw) return TestPaintManager::DrawControl(pDC, pControl, FALSE);
    if (pControl->GetID() < 700 || pControl->GetID() > 799) return CSize(0, 0);
    CRect rc = pControl->GetRect();
    pDC->FillSolidRect(&rc, ColourOf(pControl->GetID()));
    return CSize(0, 0);
  }
};

using Ids = std::vector<int>;

// A tool bar of a class that can be made but never read back from a store.
class UnstorableBar : public CTKToolBar {
  DECLARE_DYNCREATE(UnstorableBar)
};
IMPLEMENT_DYNCREATE(UnstorableBar, CTKToolBar)

// One run of the program: a frame, its command bars and the bars the
// program builds, with their buttons as the original ones.
class Program {
 public:
  explicit Program(const Ids& standard = {700, 701, 702, 703, 704}, const Ids& format = {710, 711, 712}) {
    m_pFrame = new cbtest::FrameSite();
    m_hwndFrame = m_pFrame->GetSafeHwnd();
    m_pCommandBars = std::make_unique<CTKCommandBars>();
    m_pCommandBars->SetSite(m_pFrame);
    m_pFrame->m_pCommandBars = m_pCommandBars.get();
    m_pCommandBars->CreateDockBars();
    m_pCommandBars->SetPaintManager(new IdLook());
    AddBar(u"Standard", kStandard, standard);
    AddBar(u"Format", kFormat, format);
  }
  ~Program() {
    CTKCommandBars::ClosePopups();
    if (::IsWindow(m_hwndFrame)) m_pFrame->m_pCommandBars = nullptr;
    m_pCommandBars.reset();
    if (::IsWindow(m_hwndFrame)) m_pFrame->DestroyWindow();
    pv::test::PumpUntilIdle();
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  CTKCommandBars* operator->() const { return m_pCommandBars.get(); }
  HWND Frame() const { return m_hwndFrame; }
  CTKToolBar* Bar(int nBarID) const { return m_pCommandBars->FindToolBar(nBarID); }
  CTKControls* Controls(int nBarID) const { return Bar(nBarID)->GetControls(); }

  CTKToolBar* AddBar(const char16_t* title, int nBarID, const Ids& ids) {
    CTKToolBar* pBar = m_pCommandBars->Add(title, TKBarPosition::Top);
    pBar->SetBarID(nBarID);
    for (int nId : ids) pBar->GetControls()->AddByType(TKControlType::Button, nId)->SetCaption(u"B");
    pBar->GetControls()->CreateOriginalControls();
    pBar->OnRecalcLayout();
    return pBar;
  }
  // A popup control opening a new popup bar (id 0) with one button.
  static CTKPopupBar* AddPopup(CTKControls* pControls, int nId, int nItemId, CTKCommandBars* pCommandBars) {
    auto* pPopup = static_cast<CTKControlPopup*>(pControls->AddByType(TKControlType::Popup, nId));
    pPopup->SetCaption(u"P");
    CTKPopupBar* pBar = CTKPopupBar::CreatePopupBar(pCommandBars);
    pBar->GetControls()->AddByType(TKControlType::Button, nItemId)->SetCaption(u"I");
    pPopup->SetCommandBar(pBar);
    pBar->InternalRelease();
    return pBar;
  }

  // The ids of the buttons the bar shows, left to right, from the pixels
  // along the middle of its window; empty when it shows nothing.
  Ids Shown(int nBarID) {
    m_pCommandBars->FlushDelayedLayout();
    pv::test::PumpUntilIdle();
    Ids ids;
    CTKToolBar* pBar = Bar(nBarID);
    if (!pBar || !pBar->IsVisibleOnScreen()) return ids;
    CRect rc;
    pBar->GetClientRect(&rc);
    COLORREF last = kBackground;
    for (int x = rc.left; x < rc.right; ++x) {
      const COLORREF c = pv::test::WindowPixel(pBar->GetSafeHwnd(), x, rc.CenterPoint().y);
      if (c != last && GetGValue(c) == 7 && GetBValue(c) == 77) ids.push_back(GetRValue(c) + 600);
      last = c;
    }
    return ids;
  }

 private:
  cbtest::FrameSite* m_pFrame = nullptr;
  HWND m_hwndFrame = nullptr;
  std::unique_ptr<CTKCommandBars> m_pCommandBars;
};

// The user's changes of one session: 702 moved to the end, Format's 710
// copied to Standard, 701 deleted, 720 added to Format, and a bar of their
// own with 730 and 731.
void Customise(Program& program) {
  CTKControls* pStandard = program.Controls(kStandard);
  CTKControl* pMoved = pStandard->FindControl(702);
  pStandard->AddClone(pMoved, -1);
  pStandard->Remove(pMoved);
  pStandard->AddClone(program.Controls(kFormat)->FindControl(710), -1);
  pStandard->Remove(pStandard->FindControl(701));
  program.Controls(kFormat)->AddByType(TKControlType::Button, 720)->SetCaption(u"B");
  CTKToolBar* pMine = program->AddCustomToolBar(u"Mine", kMine);
  pMine->GetControls()->AddByType(TKControlType::Button, 730)->SetCaption(u"B");
  pMine->GetControls()->AddByType(TKControlType::Button, 731)->SetCaption(u"B");
  for (int nBarID : {kStandard, kFormat, kMine}) program.Bar(nBarID)->OnRecalcLayout();
}

std::vector<uint8_t> ReadFileBytes(const CString& path) {
  std::ifstream in(std::filesystem::path(std::u16string(path.View())), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const CString& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(std::filesystem::path(std::u16string(path.View())), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class ControlsBlobTest : public cbtest::CommandBarsFixture {
 protected:
  ControlsBlobTest() {
    pv::test::SetScreen(1280, 800, 40);
    GetMouseManager()->SetHook(FALSE);
    GetMouseManager()->SetHook(TRUE);
  }

  // What the profile's section holds, read as the registry keeps it.
  struct Section {
    bool bPresent = false;
    DWORD nLoadFromFile = 0;
    DWORD nType = 0;
    std::vector<BYTE> controls;
    CString Path() const {
      CString s;
      for (size_t i = 0; i + 1 < controls.size(); i += 2) {
        const char16_t c = static_cast<char16_t>(controls[i] | controls[i + 1] << 8);
        if (!c) break;
        s += c;
      }
      return s;
    }
  };
  static Section ReadSection() {
    Section s;
    RawKey key(HKEY_CURRENT_USER, kSectionKey, false);
    if (!key) return s;
    s.bPresent = true;
    const auto from = QueryRaw(key.get(), u"LoadFromFile");
    if (from.present && from.data.size() == 4) std::memcpy(&s.nLoadFromFile, from.data.data(), 4);
    const auto controls = QueryRaw(key.get(), u"Controls");
    s.nType = controls.type;
    s.controls = controls.data;
    return s;
  }
  static void WriteSection(DWORD nLoadFromFile, DWORD nType, const std::vector<BYTE>& controls) {
    RawKey key(HKEY_CURRENT_USER, kSectionKey);
    ASSERT_TRUE(key);
    RegSetValueExW(key.get(), u"LoadFromFile", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&nLoadFromFile), 4);
    RegSetValueExW(key.get(), u"Controls", 0, nType, controls.data(), static_cast<DWORD>(controls.size()));
  }
  // The stored blob's contents (the archive), from the profile or its file.
  static std::vector<uint8_t> StoredArchive() {
    const Section s = ReadSection();
    const std::vector<uint8_t> bytes =
        s.nLoadFromFile ? ReadFileBytes(s.Path()) : std::vector<uint8_t>(s.controls.begin(), s.controls.end());
    return cbtest::Unenvelope(bytes);
  }
  static std::vector<cbtest::StoredBarInfo> StoredBars() {
    cbtest::BlobReader reader(StoredArchive());
    return reader.Bars();
  }

  TempHome m_home;
  pv::FakeClockScope m_clock;
};

// ---- what is stored, and where ----

TEST_F(ControlsBlobTest, TheBlobHoldsTheChangedBarsAndThePopupsTheyOpenNumberedFromTheFirstFreeId) {
  Program program;
  CTKControls* pStandard = program.Controls(kStandard);
  pStandard->Remove(pStandard->FindControl(704));
  CTKPopupBar* pPopup = Program::AddPopup(pStandard, 740, 741, program.operator->());
  CTKPopupBar* pInner = Program::AddPopup(pPopup->GetControls(), 742, 743, program.operator->());
  pInner->SetBarID(0x2000000);  // beyond the bars' own ids: renumbered too
  CTKToolBar* pMine = program->AddCustomToolBar(u"Mine", kMine);
  pMine->GetControls()->AddByType(TKControlType::Button, 730)->SetCaption(u"B");
  ASSERT_TRUE(program->SaveControlsBlob(kProfile, TRUE));

  const Section section = ReadSection();
  ASSERT_TRUE(section.bPresent);
  EXPECT_EQ(section.nLoadFromFile, 0u);
  EXPECT_EQ(section.nType, static_cast<DWORD>(REG_BINARY));
  ASSERT_GE(section.controls.size(), 12u);
  EXPECT_EQ(std::string(section.controls.begin(), section.controls.begin() + 4), "ZIP!") << "compressed";

  const auto bars = StoredBars();
  ASSERT_EQ(bars.size(), 4u) << "Standard, its popup and the popup's popup, Mine; not the unchanged Format";
  EXPECT_EQ(bars[0].cls, "CTKToolBar");
  EXPECT_EQ(bars[0].nBarID, kStandard);
  EXPECT_EQ(bars[0].title, u"Standard");
  EXPECT_EQ(bars[0].nBuiltIn, 1);
  ASSERT_EQ(bars[0].controls.size(), 5u);
  EXPECT_EQ(bars[0].controls[4].nId, 740);
  EXPECT_TRUE(bars[0].bOriginals);
  EXPECT_EQ(bars[0].originals.size(), 5u) << "the original buttons, 704 among them";
  EXPECT_EQ(bars[1].cls, "CTKPopupBar");
  EXPECT_EQ(bars[1].nBarID, 0x1000000);
  EXPECT_EQ(bars[0].controls[4].nCommandBarId, 0x1000000) << "the popup control names its bar";
  EXPECT_EQ(bars[2].nBarID, 0x1000001);
  EXPECT_EQ(bars[1].controls[1].nCommandBarId, 0x1000001);
  EXPECT_EQ(bars[1].nContextMenu, 0);
  EXPECT_EQ(bars[3].cls, "CTKToolBar");
  EXPECT_EQ(bars[3].nBarID, kMine);
  EXPECT_EQ(bars[3].nBuiltIn, 0);
  for (const auto& bar : bars) EXPECT_NE(bar.nBarID, kFormat);
}

TEST_F(ControlsBlobTest, AllBarsAreStoredWhenNotOnlyTheCustomisedOnesAreAsked) {
  struct Case {
    BOOL bOnlyCustomized;
    std::vector<int> ids;
  };
  for (const Case& c : {Case{TRUE, {kMine}}, Case{FALSE, {kStandard, kFormat, kMine}}}) {
    SCOPED_TRACE(c.bOnlyCustomized);
    Program program;
    program->AddCustomToolBar(u"Mine", kMine);
    // A bar the program keeps out of every save.
    program.AddBar(u"Status", 9, {750})->SetNotSaved(TRUE);
    ASSERT_TRUE(program->SaveControlsBlob(kProfile, c.bOnlyCustomized));
    std::vector<int> stored;
    for (const auto& bar : StoredBars()) stored.push_back(bar.nBarID);
    EXPECT_EQ(stored, c.ids);
  }
}

// A blob of exactly 16000 bytes stays in the profile; one byte more goes to
// a hidden file whose path the profile names.
TEST_F(ControlsBlobTest, SixteenThousandBytesStayInTheProfileAndMoreGoToAHiddenFile) {
  Program program;
  CTKControl* pControl = program.Controls(kStandard)->FindControl(700);
  // A tooltip of varied characters, so the stored size follows its length
  // closely.
  auto tooltip = [](int n) {
    CString s;
    uint32_t seed = 12345;
    for (int i = 0; i < n; ++i) {
      seed = seed * 1103515245u + 12345u;
      s += static_cast<char16_t>(0x21 + (seed >> 16) % 94);
    }
    return s;
  };
  auto storedSize = [&](int n) -> size_t {
    pControl->SetTooltip(tooltip(n));
    EXPECT_TRUE(program->SaveControlsBlob(kProfile, TRUE));
    const Section s = ReadSection();
    return s.nLoadFromFile ? ReadFileBytes(s.Path()).size() : s.controls.size();
  };
  // Secant steps to a length near 16000 bytes.
  int nLow = 0, nHigh = 4000;
  double sizeLow = static_cast<double>(storedSize(nLow)), sizeHigh = static_cast<double>(storedSize(nHigh));
  ASSERT_GT(sizeHigh, sizeLow);
  int nEstimate = nHigh;
  for (int step = 0; step < 20; ++step) {
    nEstimate = nHigh + static_cast<int>((16000.0 - sizeHigh) * (nHigh - nLow) / (sizeHigh - sizeLow));
    const double size = static_cast<double>(storedSize(nEstimate));
    if (size > 15980 && size < 16010) break;
    nLow = nHigh, sizeLow = sizeHigh;
    nHigh = nEstimate, sizeHigh = size;
    if (sizeHigh == sizeLow) break;
  }
  // A few letters elsewhere shift the sizes, for the sizes one length skips.
  CTKControl* pOther = program.Controls(kStandard)->FindControl(701);
  int nAt16000 = -1, nAt16001 = -1, nOtherAt16000 = 0, nOtherAt16001 = 0;
  for (int nOther = 0; nOther < 8 && (nAt16000 < 0 || nAt16001 < 0); ++nOther) {
    pOther->SetDescription(CString(u'x', nOther));
    for (int n = nEstimate - 30; n < nEstimate + 60; ++n) {
      const size_t size = storedSize(n);
      if (size == 16000 && nAt16000 < 0) nAt16000 = n, nOtherAt16000 = nOther;
      if (size == 16001 && nAt16001 < 0) nAt16001 = n, nOtherAt16001 = nOther;
      if (size > 16010) break;
    }
  }
  ASSERT_GE(nAt16000, 0);
  ASSERT_GE(nAt16001, 0);

  const CString strFile = program->GetControlsFileName(kProfile);
  EXPECT_EQ(strFile, CString((m_home.path() + "/data/CommandBars").c_str()));
  struct Case {
    int n;
    int nOther;
    size_t size;
    bool bFile;
  };
  for (const Case& c : {Case{nAt16000, nOtherAt16000, 16000, false}, Case{nAt16001, nOtherAt16001, 16001, true}}) {
    SCOPED_TRACE(c.size);
    ::DeleteFile(strFile);
    pOther->SetDescription(CString(u'x', c.nOther));
    ASSERT_EQ(storedSize(c.n), c.size);
    const Section s = ReadSection();
    EXPECT_EQ(s.nLoadFromFile, c.bFile ? 1u : 0u);
    if (c.bFile) {
      EXPECT_EQ(s.nType, static_cast<DWORD>(REG_SZ));
      EXPECT_EQ(s.Path(), strFile);
      EXPECT_EQ(ReadFileBytes(strFile).size(), c.size);
      const DWORD dwAttributes = ::GetFileAttributes(strFile);
      ASSERT_NE(dwAttributes, INVALID_FILE_ATTRIBUTES);
      EXPECT_TRUE(dwAttributes & FILE_ATTRIBUTE_HIDDEN);
    } else {
      EXPECT_EQ(s.nType, static_cast<DWORD>(REG_BINARY));
      EXPECT_EQ(s.controls.size(), c.size);
      EXPECT_FALSE(::PathFileExists(strFile)) << "nothing written to the file";
    }
    const auto bars = StoredBars();
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0].nBarID, kStandard);
    // And a later run finds the bar as it was.
    Program next;
    EXPECT_TRUE(next->LoadControlsBlob(kProfile, TRUE));
    EXPECT_EQ(next.Controls(kStandard)->FindControl(700)->GetTooltip(), tooltip(c.n));
  }
}

TEST_F(ControlsBlobTest, TheBlobsFileIsNamedAfterTheProfileInTheApplicationDataFolder) {
  const std::string data = m_home.path() + "/data";
  WCHAR szModule[MAX_PATH] = {};
  ::GetModuleFileName(nullptr, szModule, MAX_PATH);
  struct Case {
    const char* name;
    const char16_t* profile;
    const char16_t* own;  // a path set by the program
    bool bNoDataFolder;
    CString expected;
  };
  const Case cases[] = {
      {"plain", u"CommandBars", nullptr, false, CString((data + "/CommandBars").c_str())},
      {"separators", u"Soft\\Ware/Bars", nullptr, false, CString((data + "/Soft_Ware_Bars").c_str())},
      {"the program's own", u"CommandBars", u"/somewhere/bars", false, CString(u"/somewhere/bars")},
      {"no data folder", u"CommandBars", nullptr, true, CString(szModule) + u"-CommandBars"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    // A file where the folder should be: no folder can be made there.
    if (c.bNoDataFolder) WriteFileBytes(CString(data.c_str()), {1});
    CTKCommandBars commandBars;
    if (c.own) commandBars.SetControlsFileName(c.own);
    EXPECT_EQ(commandBars.GetControlsFileName(c.profile), c.expected);
    std::filesystem::remove_all(data, ec);
  }
}

// ---- what a later run makes of it ----

TEST_F(ControlsBlobTest, ALaterRunShowsTheBarsAsTheUserLeftThem) {
  {
    Program program;
    Customise(program);
    EXPECT_EQ(program.Shown(kStandard), (Ids{700, 703, 704, 702, 710}));
    ASSERT_TRUE(program->SaveControlsBlob(kProfile, TRUE));
  }
  Program program;
  ASSERT_EQ(program.Shown(kStandard), (Ids{700, 701, 702, 703, 704}));
  ASSERT_EQ(program.Bar(kMine), nullptr);
  pv::MessageBoxRecorder boxes;
  EXPECT_TRUE(program->LoadControlsBlob(kProfile, FALSE));
  EXPECT_TRUE(boxes.Shown().empty()) << "the program's defaults did not change";
  EXPECT_EQ(program.Shown(kStandard), (Ids{700, 703, 704, 702, 710}));
  EXPECT_EQ(program.Shown(kFormat), (Ids{710, 711, 712, 720}));
  EXPECT_EQ(program.Shown(kMine), (Ids{730, 731})) << "the user's own bar is made again";
  ASSERT_NE(program.Bar(kMine), nullptr);
  EXPECT_FALSE(program.Bar(kMine)->IsBuiltIn());
  EXPECT_EQ(program.Bar(kMine)->GetTitle(), u"Mine");
  // The loaded bars still know the program's buttons: a reset gives them back.
  EXPECT_TRUE(program.Bar(kStandard)->IsChanged());
  program.Bar(kStandard)->Reset(FALSE);
  EXPECT_EQ(program.Shown(kStandard), (Ids{700, 701, 702, 703, 704}));
  ExpectSane(*program.Bar(kStandard));
  ExpectSane(*program.Bar(kMine));
}

TEST_F(ControlsBlobTest, APopupKeepsItsMenuAcrossRuns) {
  {
    Program program;
    CTKPopupBar* pPopup = Program::AddPopup(program.Controls(kStandard), 740, 741, program.operator->());
    Program::AddPopup(pPopup->GetControls(), 742, 743, program.operator->());
    ASSERT_TRUE(program->SaveControlsBlob(kProfile, TRUE));
  }
  Program program;
  ASSERT_TRUE(program->LoadControlsBlob(kProfile, TRUE));
  EXPECT_EQ(program.Shown(kStandard), (Ids{700, 701, 702, 703, 704, 740}));
  CTKControl* pPopup = program.Controls(kStandard)->FindControl(740);
  ASSERT_NE(pPopup, nullptr);
  CTKCommandBar* pMenu = pPopup->GetCommandBar();
  ASSERT_NE(pMenu, nullptr);
  EXPECT_NE(dynamic_cast<CTKPopupBar*>(pMenu), nullptr);
  ASSERT_EQ(pMenu->GetControlCount(), 2);
  EXPECT_EQ(pMenu->GetControl(0)->GetID(), 741);
  CTKCommandBar* pInner = pMenu->GetControl(1)->GetCommandBar();
  ASSERT_NE(pInner, nullptr);
  EXPECT_EQ(pInner->GetControl(0)->GetID(), 743);
  EXPECT_EQ(pMenu->GetCommandBars(), program.operator->());
  // The menu opens where the user clicks.
  CPoint pt = pPopup->GetRect().CenterPoint();
  ::ClientToScreen(program.Bar(kStandard)->GetSafeHwnd(), &pt);
  pv::test::MouseMove(pt.x, pt.y);
  pv::test::PumpUntilIdle();
  pv::test::Click(pt.x, pt.y);
  pv::test::PumpUntilIdle();
  EXPECT_TRUE(pMenu->GetSafeHwnd() && ::IsWindowVisible(pMenu->GetSafeHwnd()));
  CTKCommandBars::ClosePopups();
  pv::test::PumpUntilIdle();
}

// A context menu the user changed: a later run's live menu takes the
// user's items and keeps the program's own as its original ones; without
// a live menu the loaded one joins the context menus.
TEST_F(ControlsBlobTest, AContextMenuTakesTheUsersItems) {
  auto addMenu = [](Program& program, std::initializer_list<int> ids) {
    CMenu menu;
    menu.CreatePopupMenu();
    for (int nId : ids) menu.AppendMenu(MF_STRING, static_cast<UINT_PTR>(nId), u"Item");
    CTKPopupBar* pMenu = program->GetContextMenus()->Add(5, u"Edit", &menu);
    menu.DestroyMenu();
    return pMenu;
  };
  {
    Program program;
    CTKControls* pControls = addMenu(program, {750, 751})->GetControls();
    pControls->Remove(pControls->FindControl(750));
    pControls->AddByType(TKControlType::Button, 752)->SetCaption(u"Item");
    ASSERT_TRUE(program->SaveControlsBlob(kProfile, TRUE));
  }
  struct Case {
    bool bLiveMenu;
    Ids originals;
  };
  for (const Case& c : {Case{true, {750, 751, 753}}, Case{false, {750, 751}}}) {
    SCOPED_TRACE(c.bLiveMenu);
    Program program;
    CTKPopupBar* pLive = c.bLiveMenu ? addMenu(program, {750, 751, 753}) : nullptr;
    ASSERT_TRUE(program->LoadControlsBlob(kProfile, TRUE));
    auto* pMenu = dynamic_cast<CTKPopupBar*>(program->GetContextMenus()->FindBar(5));
    ASSERT_NE(pMenu, nullptr);
    EXPECT_EQ(program->GetContextMenus()->GetCount(), 1);
    if (pLive) {
      EXPECT_EQ(pMenu, pLive);
    }
    EXPECT_TRUE(pMenu->m_bContextMenu);
    EXPECT_EQ(pMenu->GetCommandBars(), program.operator->());
    Ids originals;
    CTKControls* pOriginal = pMenu->GetControls()->GetOriginalControls();
    ASSERT_NE(pOriginal, nullptr);
    for (int i = 0; i < pOriginal->GetCount(); ++i) originals.push_back(pOriginal->GetAt(i)->GetID());
    EXPECT_EQ(originals, c.originals);
    // Opened, it shows the user's items, top to bottom.
    ASSERT_TRUE(pMenu->PopupAt(300, 300));
    pv::test::PumpUntilIdle();
    CRect rc;
    pMenu->GetClientRect(&rc);
    Ids shown;
    COLORREF last = kBackground;
    for (int y = rc.top; y < rc.bottom; ++y) {
      const COLORREF colour = pv::test::WindowPixel(pMenu->GetSafeHwnd(), rc.CenterPoint().x, y);
      if (colour != last && GetGValue(colour) == 7 && GetBValue(colour) == 77) shown.push_back(GetRValue(colour) + 600);
      last = colour;
    }
    EXPECT_EQ(shown, (Ids{751, 752}));
    CTKCommandBars::ClosePopups();
    pv::test::PumpUntilIdle();
  }
}

// The program's default buttons changed between the runs (705 is new).
TEST_F(ControlsBlobTest, NewDefaultButtonsAskOnceAndTheAnswerDecides) {
  struct Case {
    const char* name;
    bool bCustomised;
    BOOL bSilent;
    int nAnswer;
    size_t nBoxes;
    Ids shown;
  };
  const Ids newDefaults{700, 701, 702, 703, 704, 705};
  const Case cases[] = {
      {"no keeps the user's", true, FALSE, IDNO, 1, {700, 702, 703, 704}},
      {"yes takes the new", true, FALSE, IDYES, 1, newDefaults},
      {"silent takes the new", true, TRUE, IDNO, 0, newDefaults},
      {"uncustomised takes the new", false, FALSE, IDNO, 0, newDefaults},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      Program program;
      if (c.bCustomised) program.Controls(kStandard)->Remove(program.Controls(kStandard)->FindControl(701));
      ASSERT_TRUE(program->SaveControlsBlob(kProfile, FALSE));
    }
    Program program(newDefaults);
    pv::MessageBoxRecorder boxes;
    boxes.Answer(c.nAnswer);
    EXPECT_TRUE(program->LoadControlsBlob(kProfile, c.bSilent));
    ASSERT_EQ(boxes.Shown().size(), c.nBoxes);
    if (c.nBoxes) {
      EXPECT_EQ(boxes.Last().text,
                u"Due to a software update the toolbar 'Standard' has changed. Would you like to reset your "
                u"customized toolbar and load the new one?");
      EXPECT_EQ(boxes.Last().Buttons(), static_cast<UINT>(MB_YESNO));
      EXPECT_EQ(boxes.Last().Icon(), static_cast<UINT>(MB_ICONQUESTION));
      EXPECT_EQ(boxes.Last().owner, program.Frame());
    }
    EXPECT_EQ(program.Shown(kStandard), c.shown);
    // The bar compares with the program's new defaults from now on.
    ASSERT_NE(program.Controls(kStandard)->GetOriginalControls(), nullptr);
    EXPECT_EQ(program.Controls(kStandard)->GetOriginalControls()->GetCount(), 6);
    ExpectSane(*program.Bar(kStandard));
  }
}

// ---- what is refused ----

// Ways a stored state can be damaged; each leaves the bars as the program
// built them.
TEST_F(ControlsBlobTest, ADamagedStateIsRefusedAndTheBarsStayAsTheyAre) {
  // A good store to damage: Standard changed and opening a popup whose
  // popup opens another (ids 0x1000000, 0x1000001, 0x1000002).
  std::vector<uint8_t> archive;
  std::vector<cbtest::StoredBarInfo> stored;
  {
    Program program;
    Customise(program);
    CTKPopupBar* pFirst = Program::AddPopup(program.Controls(kStandard), 740, 741, program.operator->());
    CTKPopupBar* pSecond = Program::AddPopup(pFirst->GetControls(), 742, 743, program.operator->());
    Program::AddPopup(pSecond->GetControls(), 744, 745, program.operator->());
    ASSERT_TRUE(program->SaveControlsBlob(kProfile, TRUE));
    archive = StoredArchive();
    stored = StoredBars();
  }
  ASSERT_EQ(stored.size(), 6u) << "Standard, the three popups, Format, Mine";
  ASSERT_EQ(stored[0].controls[5].nId, 740);
  ASSERT_EQ(stored[1].controls[1].nId, 742);
  ASSERT_EQ(stored[2].controls[1].nId, 744);
  const CString strFile = CTKCommandBars().GetControlsFileName(kProfile);
  const CString strForeign = CString((m_home.path() + "/elsewhere").c_str());

  auto le32 = [](uint32_t v) {
    return std::vector<uint8_t>{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                                static_cast<uint8_t>(v >> 24)};
  };
  // The archive with the popup control's stored bar id replaced.
  auto relinked = [&](const cbtest::StoredControlInfo& control, uint32_t nBarID) {
    std::vector<uint8_t> bytes = archive;
    const auto id = le32(nBarID);
    std::copy(id.begin(), id.end(), bytes.begin() + static_cast<std::ptrdiff_t>(control.nCommandBarIdAt));
    return bytes;
  };
  // The archive with the first run of `from` replaced by `to`.
  auto patched = [&](const std::vector<uint8_t>& from, const std::vector<uint8_t>& to) {
    std::vector<uint8_t> bytes = archive;
    auto it = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
    EXPECT_NE(it, bytes.end());
    if (it != bytes.end()) std::copy(to.begin(), to.end(), it);
    return bytes;
  };
  auto text = [](const char* s) { return std::vector<uint8_t>(s, s + std::strlen(s)); };
  // Counts far beyond the bars and controls that follow.
  auto hugeCountAt = [&](size_t nAt) {
    std::vector<uint8_t> bytes(archive.begin(), archive.begin() + static_cast<std::ptrdiff_t>(nAt));
    bytes.insert(bytes.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
    bytes.insert(bytes.end(), archive.begin() + static_cast<std::ptrdiff_t>(nAt) + 2, archive.end());
    return bytes;
  };

  enum class Where { Profile, FileAtItsPath, FileElsewhere, HugeFile };
  struct Case {
    const char* name;
    Where where;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"a path the program did not write", Where::FileElsewhere, archive},
      {"a file of 2 GB", Where::HugeFile, archive},
      {"a truncated archive", Where::Profile, std::vector<uint8_t>(archive.begin(), archive.begin() + archive.size() / 2)},
      {"a truncated file", Where::FileAtItsPath, std::vector<uint8_t>(archive.begin(), archive.end() - 1)},
      {"a control's class as a bar's", Where::Profile, patched(text("CTKToolBar"), text("CTKControl"))},
      {"a bar's class as a control's", Where::Profile, patched(text("CTKControlPopup"), text("CTKPopupToolBar"))},
      {"a class that is no bar", Where::Profile, patched(text("CTKToolBar"), text("CTKDockBar"))},
      {"a popup opening the bar it sits on", Where::Profile, relinked(stored[1].controls[1], 0x1000000)},
      {"a popup opening its bar's opener", Where::Profile, relinked(stored[2].controls[1], 0x1000000)},
      {"a tool bar's popup opening the tool bar", Where::Profile, relinked(stored[0].controls[5], kStandard)},
      {"a huge bar count", Where::Profile, hugeCountAt(0)},
      {"a huge control count", Where::Profile, hugeCountAt(stored[1].nControlCountAt)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::DeleteFile(strFile);
    switch (c.where) {
      case Where::Profile:
        WriteSection(0, REG_BINARY, std::vector<BYTE>(c.bytes.begin(), c.bytes.end()));
        break;
      case Where::FileAtItsPath:
        WriteFileBytes(strFile, c.bytes);
        WriteSection(1, REG_SZ, Utf16Bytes(std::u16string(strFile.View())));
        break;
      case Where::FileElsewhere:
        // A whole, good blob: only its place is wrong.
        WriteFileBytes(strForeign, c.bytes);
        WriteSection(1, REG_SZ, Utf16Bytes(std::u16string(strForeign.View())));
        break;
      case Where::HugeFile: {
        // The good blob, then zeros up to 2 GB: never read into memory.
        WriteFileBytes(strFile, c.bytes);
        std::filesystem::resize_file(std::filesystem::path(std::u16string(strFile.View())), 2ull << 30);
        WriteSection(1, REG_SZ, Utf16Bytes(std::u16string(strFile.View())));
        break;
      }
    }
    Program program;
    const Ids standard = program.Shown(kStandard);
    ASSERT_EQ(standard, (Ids{700, 701, 702, 703, 704}));
    pv::MessageBoxRecorder boxes;
    EXPECT_FALSE(program->LoadControlsBlob(kProfile, FALSE));
    EXPECT_EQ(program.Shown(kStandard), standard);
    EXPECT_EQ(program.Shown(kFormat), (Ids{710, 711, 712}));
    EXPECT_EQ(program->GetCount(), 2) << "no bar added";
    EXPECT_EQ(program.Controls(kStandard)->FindControl(740), nullptr);
    EXPECT_TRUE(boxes.Shown().empty());
    ExpectSane(*program.Bar(kStandard));
  }
  ::DeleteFile(strFile);
  // The undamaged store itself loads.
  WriteSection(0, REG_BINARY, std::vector<BYTE>(archive.begin(), archive.end()));
  Program program;
  EXPECT_TRUE(program->LoadControlsBlob(kProfile, FALSE));
  EXPECT_EQ(program.Shown(kStandard), (Ids{700, 703, 704, 702, 710, 740}));
  EXPECT_EQ(program.Shown(kMine), (Ids{730, 731}));
}

// A control's own icon travels in the blob. A blob refused after the icon
// was read leaves the live icon set as it was; an accepted one brings the
// stored icon in.
TEST_F(ControlsBlobTest, ARefusedBlobLeavesTheLiveIconsAsTheyAre) {
  constexpr UINT kIconId = 7;
  // A 16-pixel icon of one colour in the command bars' own image manager.
  auto setIcon = [](Program& program, BYTE value) {
    auto* pImages = new CTKImageManager();
    program->SetImageManager(pImages);
    CWindowDC screen(nullptr);
    BYTE* pBits = nullptr;
    HBITMAP hBitmap = CTKImageManager::CreateDIB32(screen.GetSafeHdc(), 16, -16, &pBits);
    for (int i = 0; i < 16 * 16 * 4; ++i) pBits[i] = (i % 4 == 3) ? 255 : value;
    const UINT ids[1] = {kIconId};
    EXPECT_TRUE(pImages->SetIconsFromBitmap(hBitmap, ids, 1, 16, 16, 0, TRUE));
    ::DeleteObject(hBitmap);
    return pImages;
  };
  // The blue of the icon's middle pixel, drawn on black.
  auto drawnValue = [](CTKImageManagerIcon* pDrawn) {
    CDC dc;
    EXPECT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    EXPECT_TRUE(bitmap.CreateBitmap(16, 16, 1, 32, nullptr));
    CBitmap* pOld = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, 16, 16, RGB(0, 0, 0));
    pDrawn->DrawNormalAt(&dc, CPoint(0, 0));
    const int value = GetBValue(dc.GetPixel(8, 8));
    dc.SelectObject(pOld);
    return value;
  };
  std::vector<uint8_t> archive;
  {
    Program program;
    setIcon(program, 200);
    Customise(program);
    program.Controls(kStandard)->FindControl(700)->SetCustomIconId(static_cast<int>(kIconId));
    ASSERT_TRUE(program->SaveControlsBlob(kProfile, TRUE));
    archive = StoredArchive();
  }
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool bAccepted;
  };
  const Case cases[] = {
      // The icon lies in Standard, the first bar; the cut is in the last.
      {"cut short after the icon", std::vector<uint8_t>(archive.begin(), archive.end() - 1), false},
      {"whole", archive, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSection(0, REG_BINARY, std::vector<BYTE>(c.bytes.begin(), c.bytes.end()));
    Program program;
    CTKImageManager* pImages = setIcon(program, 40);
    CTKImageManagerIconSet* pSet = pImages->GetIconSet(kIconId);
    ASSERT_NE(pSet, nullptr);
    CTKImageManagerIcon* pIcon = pSet->GetIcon(16, FALSE);
    ASSERT_NE(pIcon, nullptr);
    EXPECT_EQ(program->LoadControlsBlob(kProfile, FALSE) != FALSE, c.bAccepted);
    EXPECT_EQ(pImages->GetIconSet(kIconId), pSet) << "the set object stays";
    EXPECT_EQ(pImages->GetIconSets().size(), 1u);
    ASSERT_EQ(pSet->GetIcons().size(), 1u);
    // Told apart by what they draw: a new icon may take the old one's address.
    EXPECT_EQ(drawnValue(pSet->GetIcon(16, FALSE)), c.bAccepted ? 200 : 40)
        << (c.bAccepted ? "the stored icon came in" : "the live icon stays");
  }
}

// ---- failed writes ----

// The file-size limit of the process stands in for a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t nBytes) {
    getrlimit(RLIMIT_FSIZE, &m_old);
    m_oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_old;
    limit.rlim_cur = nBytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_old);
    signal(SIGXFSZ, m_oldHandler);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit m_old{};
  void (*m_oldHandler)(int) = nullptr;
};

TEST_F(ControlsBlobTest, AFailedWriteKeepsThePreviousStateAndSaysSo) {
  enum class Failure { FolderIsAFile, ReadOnlyFolder, DiskFull, ClassNotStorable };
  struct Case {
    const char* name;
    bool bPreviousInFile;
    Failure failure;
  };
  std::vector<Case> cases = {
      {"no folder to write in, previous state in the profile", false, Failure::FolderIsAFile},
      {"full disk, previous state in the file", true, Failure::DiskFull},
      {"full disk, previous state in the profile", false, Failure::DiskFull},
      {"a bar no load could make", true, Failure::ClassNotStorable},
  };
  // Permissions bind every user but the superuser.
  if (geteuid() != 0) cases.push_back({"read-only folder, previous state in the file", true, Failure::ReadOnlyFolder});
  // A tooltip that takes a blob past the profile's limit.
  CString strLong;
  uint32_t seed = 7;
  for (int i = 0; i < 30000; ++i) {
    seed = seed * 1103515245u + 12345u;
    strLong += static_cast<char16_t>(0x21 + (seed >> 16) % 94);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CString strFile = CTKCommandBars().GetControlsFileName(kProfile);
    ::DeleteFile(strFile);
    // The previous session stored its state.
    {
      Program program;
      program.Controls(kStandard)->Remove(program.Controls(kStandard)->FindControl(701));
      if (c.bPreviousInFile) program.Controls(kStandard)->FindControl(700)->SetTooltip(strLong);
      ASSERT_TRUE(program->SaveControlsBlob(kProfile, TRUE));
    }
    const Section before = ReadSection();
    ASSERT_EQ(before.nLoadFromFile, c.bPreviousInFile ? 1u : 0u);
    const std::vector<uint8_t> fileBefore = ReadFileBytes(strFile);

    // This session's state cannot be written.
    {
      Program program;
      program.Controls(kStandard)->Remove(program.Controls(kStandard)->FindControl(702));
      program.Controls(kStandard)->FindControl(700)->SetTooltip(strLong + u"!");
      BOOL bSaved = TRUE;
      switch (c.failure) {
        case Failure::FolderIsAFile: {
          const CString strBlocker = CString((m_home.path() + "/blocker").c_str());
          WriteFileBytes(strBlocker, {1});
          program->SetControlsFileName(strBlocker + u"/CommandBars");
          bSaved = program->SaveControlsBlob(kProfile, TRUE);
          break;
        }
        case Failure::ReadOnlyFolder: {
          const std::string folder = m_home.path() + "/data";
          chmod(folder.c_str(), 0555);
          bSaved = program->SaveControlsBlob(kProfile, TRUE);
          chmod(folder.c_str(), 0755);
          break;
        }
        case Failure::DiskFull: {
          FileSizeLimit limit(4096);
          bSaved = program->SaveControlsBlob(kProfile, TRUE);
          break;
        }
        case Failure::ClassNotStorable: {
          // A bar of a class that can be made but not read back.
          CTKToolBar* pBar = program->Add(u"Odd", TKBarPosition::Top, RUNTIME_CLASS(UnstorableBar));
          ASSERT_NE(pBar, nullptr);
          pBar->SetBuiltIn(FALSE);
          bSaved = program->SaveControlsBlob(kProfile, TRUE);
          break;
        }
      }
      EXPECT_FALSE(bSaved);
    }
    const Section after = ReadSection();
    EXPECT_EQ(after.nLoadFromFile, before.nLoadFromFile);
    EXPECT_EQ(after.controls, before.controls);
    EXPECT_EQ(ReadFileBytes(strFile), fileBefore) << "the old file is whole";
    EXPECT_FALSE(::PathFileExists(strFile + u".new")) << "no half-written file left";
    // The next run finds the previous session's bars.
    Program next;
    EXPECT_TRUE(next->LoadControlsBlob(kProfile, TRUE));
    EXPECT_EQ(next.Shown(kStandard), (Ids{700, 702, 703, 704}));
  }
}

}  // namespace
