// The stored layout of the tool bars: the keys a save writes (registry and
// INI forms), the dock bars' rows, bars coming back where they were on a
// fresh frame, rescaling to another screen, and damaged stores that leave
// the live bars as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/system/msgbox.h"
#include "tests/toolkit/commandbars/owner_support.h"
#include "tests/toolkit/common/settings_test_support.h"
#include "toolkit/commandbars/barlayoutlist.h"
#include "toolkit/commandbars/commandbarsoptions.h"
#include "toolkit/commandbars/dialogbar.h"
#include "toolkit/commandbars/dockcontext.h"
#include "toolkit/common/propexchange_backends.h"

namespace cbtest {
namespace {

using tk_settings_test::RawKey;
using tk_settings_test::ReadFileText;
using tk_settings_test::TempHome;
using tk_settings_test::WriteFileText;

constexpr COLORREF kBarFace = RGB(40, 160, 90);
constexpr const char16_t* kProfile = u"CommandBars";
constexpr const char16_t* kAppKey = u"Software\\TestCo\\Planner";

// The program's bars, as it builds them at every start: three bars in rows
// of their own at the top.
struct ProgramBar {
  const char16_t* title;
  int nId;
};
constexpr ProgramBar kProgramBars[] = {{u"Standard", 100}, {u"Format", 101}, {u"Drawing", 102}};

// The values of a registry key, by name.
std::map<std::string, DWORD> RegistryValues(const std::u16string& section) {
  std::map<std::string, DWORD> values;
  RawKey key(HKEY_CURRENT_USER, (std::u16string(kAppKey) + u"\\" + section).c_str(), false);
  if (!key) return values;
  for (DWORD i = 0;; ++i) {
    char16_t name[256];
    DWORD chars = 256;
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegEnumValueW(key.get(), i, name, &chars, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
        ERROR_SUCCESS)
      break;
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD)) << pv::Utf16ToUtf8(std::u16string(name, chars));
    values[pv::Utf16ToUtf8(std::u16string(name, chars))] = value;
  }
  return values;
}

bool RegistryKeyExists(const std::u16string& section) {
  RawKey key(HKEY_CURRENT_USER, (std::u16string(kAppKey) + u"\\" + section).c_str(), false);
  return static_cast<bool>(key);
}

void WriteRegistryInt(const std::u16string& section, const char16_t* name, int nValue) {
  RawKey key(HKEY_CURRENT_USER, (std::u16string(kAppKey) + u"\\" + section).c_str());
  ASSERT_TRUE(key);
  const DWORD value = static_cast<DWORD>(nValue);
  ASSERT_EQ(RegSetValueExW(key.get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
            ERROR_SUCCESS);
}

void DeleteRegistryValue(const std::u16string& section, const char16_t* name) {
  RawKey key(HKEY_CURRENT_USER, (std::u16string(kAppKey) + u"\\" + section).c_str());
  ASSERT_TRUE(key);
  ASSERT_EQ(RegDeleteValueW(key.get(), name), ERROR_SUCCESS);
}

// The sections of an INI text: section -> key -> text.
using IniSections = std::map<std::string, std::map<std::string, std::string>>;
IniSections ParseIni(const std::string& text) {
  IniSections sections;
  std::string current;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
      current = line.substr(1, line.size() - 2);
      sections[current];
    } else if (size_t eq = line.find('='); eq != std::string::npos) {
      sections[current][line.substr(0, eq)] = line.substr(eq + 1);
    }
    start = end + 1;
  }
  return sections;
}

std::string Num(int n) { return std::to_string(n); }

class BarStateTest : public OwnerTest {
 protected:
  BarStateTest() {
    m_oldSink =
        pv::SetDebugOutputSink([this](std::u16string_view text) { m_debug += pv::Utf16ToUtf8(std::u16string(text)); });
    StartProgram();
  }
  ~BarStateTest() override { pv::SetDebugOutputSink(m_oldSink); }

  // What the program does at every start: its look and its bars.
  void StartProgram() {
    m_pCommandBars->SetPaintManager(new SolidBackgroundLook(kBarFace));
    for (const ProgramBar& bar : kProgramBars) AddBar(bar.title, TKBarPosition::Top, bar.nId);
    Layout();
    ExpectRowsSane();
  }
  // The program ends and starts again: a new frame, new command bars and
  // the bars the program makes.
  void Restart() {
    CTKCommandBars::ClosePopups();
    m_pFrame->m_pCommandBars = nullptr;
    m_pCommandBars.reset();
    m_pFrame->DestroyWindow();
    pv::test::PumpUntilIdle();
    m_pFrame = new FrameSite();
    m_hwndFrame = m_pFrame->GetSafeHwnd();
    m_pCommandBars = std::make_unique<CTKCommandBars>();
    m_pCommandBars->SetSite(m_pFrame);
    m_pFrame->m_pCommandBars = m_pCommandBars.get();
    m_pCommandBars->CreateDockBars();
    StartProgram();
  }
  void Save() { m_pCommandBars->SaveBarState(kProfile); }
  void Load() {
    m_pCommandBars->LoadBarState(kProfile);
    Layout();
    ExpectRowsSane();
  }

  CTKToolBar* Bar(int nId) const { return m_pCommandBars->FindToolBar(nId); }
  CTKDockBar* Dock(TKBarPosition position) const { return m_pCommandBars->GetDockBar(position); }

  // Every dock bar's rows hold: a row break first and last, none twice in
  // a row, each bar once and naming its dock bar; every bar of the list is
  // where it says it is.
  void ExpectRowsSane() const {
    for (int d = 0; d < 4; ++d) {
      const CTKDockBar* pDock = Dock(static_cast<TKBarPosition>(d));
#ifndef NDEBUG
      EXPECT_EQ(pDock->CheckInvariants(), "") << "dock bar " << d;
#endif
      EXPECT_EQ(pDock->GetDockedCommandBar(0), nullptr) << "dock bar " << d;
    }
    for (int i = 0; i < m_pCommandBars->GetCount(); ++i) {
      CTKToolBar* pBar = m_pCommandBars->GetAt(i);
      ExpectSane(*pBar);
#ifndef NDEBUG
      EXPECT_EQ(pBar->CheckInvariants(), "") << Narrow(pBar->GetTitle());
#endif
      if (CTKDockBar* pDock = pBar->GetDockBar()) {
        EXPECT_NE(pDock->FindBar(pBar), -1) << Narrow(pBar->GetTitle());
        EXPECT_EQ(pBar->GetPosition(), pDock->GetPosition()) << Narrow(pBar->GetTitle());
        EXPECT_EQ(::GetParent(pBar->GetSafeHwnd()), pDock->GetSafeHwnd()) << Narrow(pBar->GetTitle());
      } else {
        EXPECT_EQ(pBar->GetPosition(), TKBarPosition::Floating) << Narrow(pBar->GetTitle());
        EXPECT_EQ(::GetWindowLong(pBar->GetSafeHwnd(), GWL_STYLE) & WS_CHILD, 0) << Narrow(pBar->GetTitle());
      }
      for (int d = 0; d < 4; ++d) {
        const CTKDockBar* pDock = Dock(static_cast<TKBarPosition>(d));
        if (pDock != pBar->GetDockBar()) {
          EXPECT_EQ(pDock->FindBar(pBar), -1) << Narrow(pBar->GetTitle()) << " " << d;
        }
      }
    }
  }

  // What a user sees of every bar: where its window is on the screen, the
  // side it lies on, whether it shows and is painted there, and the rows
  // of each dock bar.
  struct Seen {
    CRect rcScreen;
    TKBarPosition position = TKBarPosition::None;
    bool bShown = false;
    bool bPainted = false;
  };
  static std::string Text(const Seen& s) {
    return "(" + Num(s.rcScreen.left) + "," + Num(s.rcScreen.top) + ")-(" + Num(s.rcScreen.right) + "," +
           Num(s.rcScreen.bottom) + ") side " + Num(static_cast<int>(s.position)) + (s.bShown ? " shown" : " hidden") +
           (s.bPainted ? " painted" : "");
  }
  Seen Look(int nId) const {
    Seen s;
    const CTKToolBar* pBar = Bar(nId);
    if (!pBar || !pBar->GetSafeHwnd()) return s;
    s.rcScreen = ScreenRect(pBar);
    s.position = pBar->GetPosition();
    s.bShown = ::IsWindowVisible(pBar->GetSafeHwnd()) != FALSE;
    // The bar's face where a user looks at it: beside its button.
    s.bPainted = s.bShown && pv::test::WindowPixel(pBar->GetSafeHwnd(), 1, s.rcScreen.Height() - 2) == kBarFace;
    // A hidden bar is laid out again when it shows: only its place counts.
    if (!s.bShown) s.rcScreen = CRect(s.rcScreen.TopLeft(), CSize());
    return s;
  }
  std::map<int, Seen> LookAtAll() const {
    std::map<int, Seen> seen;
    for (const ProgramBar& bar : kProgramBars) seen[bar.nId] = Look(bar.nId);
    return seen;
  }
  // The rows of the dock bar as ids, "|" for a row break.
  std::string Rows(TKBarPosition position) const {
    std::string s;
    const CTKDockBar* pDock = Dock(position);
    for (int i = 0; i < pDock->GetDockedCount(); ++i) {
      const CTKToolBar* pBar = pDock->GetDockedCommandBar(i);
      if (!pBar) s += "|";
      else s += (i > 0 && pDock->GetDockedCommandBar(i - 1) ? " " : "") + Num(pBar->GetBarID());
    }
    return s;
  }
  std::string AllRows() const {
    return Rows(TKBarPosition::Top) + " / " + Rows(TKBarPosition::Bottom) + " / " + Rows(TKBarPosition::Left) + " / " +
           Rows(TKBarPosition::Right);
  }

  // The user drags the bar by its border (off its button) to the screen
  // point.
  void DragBar(int nId, CPoint ptTo) {
    const CPoint ptFrom = pv::test::ClientPoint(Bar(nId)->GetSafeHwnd(), 1, 1);
    pv::test::MouseDown(pv::test::Button::Left, ptFrom.x, ptFrom.y);
    pv::test::MouseMove((ptFrom.x + ptTo.x) / 2, (ptFrom.y + ptTo.y) / 2);
    pv::test::MouseMove(ptTo.x, ptTo.y);
    pv::test::MouseUp(pv::test::Button::Left, ptTo.x, ptTo.y);
    pv::test::PumpUntilIdle();
    Layout();
    ExpectRowsSane();
  }
  CRect ClientArea() const {
    CRect rc;
    ::GetClientRect(FrameHwnd(), &rc);
    ::MapWindowPoints(FrameHwnd(), nullptr, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
  }

  TempHome m_home;
  std::string m_debug;
  pv::DebugOutputSink m_oldSink;
};

// ---- the stored keys ----

// Registry values of one bar's section: "Visible" only for a hidden bar,
// "Floating" only for a floating one, -1 coordinates and the unset
// preferred width left out, the dock context's memory always there.
TEST_F(BarStateTest, EachBarSectionHoldsItsKeysInTheRegistry) {
  struct Case {
    const char* what;
    std::function<void(CTKToolBar*)> arrange;
    std::map<std::string, bool> present;  // keys whose presence is the point
  };
  const Case cases[] = {
      {"docked and shown",
       [](CTKToolBar*) {},
       {{"Visible", false}, {"Floating", false}, {"XPos", true}, {"YPos", true}, {"MRUWidth", false}}},
      {"hidden",
       [](CTKToolBar* pBar) { pBar->SetVisible(FALSE); },
       {{"Visible", true}, {"Floating", false}, {"MRUWidth", false}}},
      {"floating at x -1",
       [this](CTKToolBar* pBar) {
         m_pCommandBars->FloatCommandBar(pBar);
         ::SetWindowPos(pBar->GetSafeHwnd(), nullptr, -1, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
       },
       {{"Visible", false}, {"Floating", true}, {"XPos", false}, {"YPos", true}}},
      {"with a preferred width",
       [](CTKToolBar* pBar) { pBar->SetMRUWidth(180); },
       {{"MRUWidth", true}, {"Floating", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTKToolBar* pBar = Bar(101);
    c.arrange(pBar);
    Layout();
    Save();
    const auto values = RegistryValues(u"CommandBars-Bar1");
    for (const auto& [key, bPresent] : c.present) EXPECT_EQ(values.count(key), bPresent ? 1u : 0u) << key;
    for (const char* key : {"BarID", "MRUDockID", "MRUDockLeftPos", "MRUDockTopPos", "MRUDockRightPos",
                            "MRUDockBottomPos", "MRUFloatXPos", "MRUFloatYPos", "DialogBar"})
      EXPECT_EQ(values.count(key), 1u) << key;
    EXPECT_EQ(values.count("DialogBarDockingClientCx"), 0u);
    EXPECT_EQ(values.at("BarID"), 101u);
    if (values.count("Visible")) {
      EXPECT_EQ(values.at("Visible"), 0u);
    }
    if (values.count("Floating")) {
      EXPECT_EQ(values.at("Floating"), 1u);
    }
    if (values.count("MRUWidth")) {
      EXPECT_EQ(values.at("MRUWidth"), 180u);
    }
    // The position is the window's corner: in the dock bar, or on screen.
    CRect rc = ScreenRect(pBar);
    if (pBar->GetPosition() != TKBarPosition::Floating)
      ::MapWindowPoints(nullptr, ::GetParent(pBar->GetSafeHwnd()), reinterpret_cast<POINT*>(&rc), 2);
    if (values.count("YPos")) {
      EXPECT_EQ(static_cast<int>(values.at("YPos")), rc.top);
    }
    if (values.count("XPos")) {
      EXPECT_EQ(static_cast<int>(values.at("XPos")), rc.left);
    }
    const CTKDockContext* pContext = pBar->GetDockContext();
    EXPECT_EQ(static_cast<int>(values.at("MRUDockID")), static_cast<int>(pContext->m_uMRUDockPosition));
    EXPECT_EQ(static_cast<int>(values.at("MRUFloatXPos")), pContext->m_ptMRUFloatPos.x);
    EXPECT_EQ(static_cast<int>(values.at("MRUDockBottomPos")), pContext->m_rectMRUDockPos.bottom);
    EXPECT_EQ(RegistryValues(u"CommandBars-Summary"),
              (std::map<std::string, DWORD>{{"Bars", 3}, {"ScreenCX", 1280}, {"ScreenCY", 800}}));
    Restart();
  }
}

// The same layout in an INI file, section by section.
TEST_F(BarStateTest, TheIniFormHoldsTheSameKeysAsText) {
  const std::string ini = m_home.path() + "/bars.ini";
  TempHome::SetAppNames("", ini.c_str());
  // Stale keys and rows of an earlier save go with their sections.
  WriteFileText(CString(ini.c_str()),
                "[CommandBars-Bar0]\nStale=1\n[CommandBars-DockBar2]\nBars=3\nBar#0=0\nBar#1=9\nBar#2=0\n");
  CTKToolBar* pHidden = Bar(102);
  pHidden->SetVisible(FALSE);
  Layout();
  Save();
  const IniSections sections = ParseIni(ReadFileText(CString(ini.c_str())));

  auto dockedAt = [this](int nId) {
    CRect rc = ScreenRect(Bar(nId));
    ::MapWindowPoints(nullptr, ::GetParent(Bar(nId)->GetSafeHwnd()), reinterpret_cast<POINT*>(&rc), 2);
    const CTKDockContext* p = Bar(nId)->GetDockContext();
    return std::map<std::string, std::string>{{"BarID", Num(nId)},
                                              {"XPos", Num(rc.left)},
                                              {"YPos", Num(rc.top)},
                                              {"MRUDockID", "0"},
                                              {"MRUDockLeftPos", Num(p->m_rectMRUDockPos.left)},
                                              {"MRUDockTopPos", Num(p->m_rectMRUDockPos.top)},
                                              {"MRUDockRightPos", Num(p->m_rectMRUDockPos.right)},
                                              {"MRUDockBottomPos", Num(p->m_rectMRUDockPos.bottom)},
                                              {"MRUFloatXPos", Num(p->m_ptMRUFloatPos.x)},
                                              {"MRUFloatYPos", Num(p->m_ptMRUFloatPos.y)},
                                              {"DialogBar", "0"}};
  };
  auto hidden = dockedAt(102);
  hidden["Visible"] = "0";
  const IniSections expected = {
      {"CommandBars-Bar0", dockedAt(100)},
      {"CommandBars-Bar1", dockedAt(101)},
      {"CommandBars-Bar2", hidden},
      {"CommandBars-Summary", {{"Bars", "3"}, {"ScreenCX", "1280"}, {"ScreenCY", "800"}}},
      // Three rows at the top; the other dock bars hold no bar and have no
      // section.
      {"CommandBars-DockBar0",
       {{"Bars", "7"},
        {"Bar#0", "0"},
        {"Bar#1", "100"},
        {"Bar#2", "0"},
        {"Bar#3", "101"},
        {"Bar#4", "0"},
        {"Bar#5", "102"},
        {"Bar#6", "0"}}},
  };
  EXPECT_EQ(sections, expected);
}

// A run of empty slots is stored as one; the first slot is always stored.
TEST(BarLayoutList, DockSlotsAreCompactedAsStored) {
  struct Case {
    std::vector<int> slots;
    std::vector<int> stored;
  };
  const Case cases[] = {
      {{5, 0, 0, 7}, {5, 0, 7}}, {{0, 5, 0, 0, 7, 0}, {0, 5, 0, 7, 0}}, {{0, 0, 0}, {0}}, {{0}, {0}}, {{}, {}},
      {{5, 7}, {5, 7}},
  };
  for (const Case& c : cases) EXPECT_EQ(CTKBarLayoutList::CompactDockSlots(c.slots), c.stored);
}

// The writer itself, in both stores: a run of row breaks is written once,
// the first slot always, and a dock bar of one slot loses its section.
TEST(BarLayoutListStore, SlotRunsAreWrittenOnceAndOneSlotDockBarsLoseTheirSections) {
  TempHome home;
  const std::string ini = home.path() + "/rows.ini";
  for (const bool bIni : {false, true}) {
    SCOPED_TRACE(bIni ? "INI" : "registry");
    if (bIni) TempHome::SetAppNames("", ini.c_str());
    // Stale sections of an earlier save for the dock bars that now have
    // one slot or none.
    for (const char16_t* section : {u"CommandBars-DockBar1", u"CommandBars-DockBar2"}) {
      CTKPropExchangeProfileSection px(FALSE, section);
      int nStale = 4;
      px->ExchangeProp(u"Bars", VT_I4, &nStale, nullptr);
    }
    CTKBarLayoutList layout;
    layout.GetDockSlots(0) = {5, 0, 0, 7};
    layout.GetDockSlots(1) = {0};
    layout.GetDockSlots(3) = {0, 0, 9, 0, 0};
    layout.Save(kProfile);
    if (bIni) {
      const IniSections sections = ParseIni(ReadFileText(CString(ini.c_str())));
      EXPECT_EQ(sections.count("CommandBars-DockBar1"), 0u);
      EXPECT_EQ(sections.count("CommandBars-DockBar2"), 0u);
      EXPECT_EQ(sections.at("CommandBars-DockBar0"),
                (std::map<std::string, std::string>{{"Bars", "3"}, {"Bar#0", "5"}, {"Bar#1", "0"}, {"Bar#2", "7"}}));
      EXPECT_EQ(sections.at("CommandBars-DockBar3"),
                (std::map<std::string, std::string>{{"Bars", "3"}, {"Bar#0", "0"}, {"Bar#1", "9"}, {"Bar#2", "0"}}));
      EXPECT_EQ(sections.at("CommandBars-Summary"),
                (std::map<std::string, std::string>{{"Bars", "0"},
                                                    {"ScreenCX", Num(::GetSystemMetrics(SM_CXSCREEN))},
                                                    {"ScreenCY", Num(::GetSystemMetrics(SM_CYSCREEN))}}));
    } else {
      EXPECT_FALSE(RegistryKeyExists(u"CommandBars-DockBar1"));
      EXPECT_FALSE(RegistryKeyExists(u"CommandBars-DockBar2"));
      EXPECT_EQ(RegistryValues(u"CommandBars-DockBar0"),
                (std::map<std::string, DWORD>{{"Bars", 3}, {"Bar#0", 5}, {"Bar#1", 0}, {"Bar#2", 7}}));
      EXPECT_EQ(RegistryValues(u"CommandBars-DockBar3"),
                (std::map<std::string, DWORD>{{"Bars", 3}, {"Bar#0", 0}, {"Bar#1", 9}, {"Bar#2", 0}}));
    }
  }
}

// The rows of real dock bars: bars side by side in a row, rows after rows;
// a dock bar that held bars before and holds none now loses its section.
TEST_F(BarStateTest, DockRowsAreStoredSlotBySlotAndAnEmptyDockBarLosesItsSection) {
  WriteRegistryInt(u"CommandBars-DockBar1", u"Bars", 2);
  WriteRegistryInt(u"CommandBars-DockBar1", u"Bar#0", 0);
  WriteRegistryInt(u"CommandBars-DockBar1", u"Bar#1", 101);
  // Format joins Standard's row at its right (a dropped bar comes first in
  // its row's list); Drawing goes to the left.
  const CRect rcStandard = ScreenRect(Bar(100));
  DragBar(101, CPoint(rcStandard.right + 40, rcStandard.CenterPoint().y));
  DragBar(102, CPoint(ClientArea().left + 5, ClientArea().CenterPoint().y));
  ASSERT_EQ(AllRows(), "|101 100| / | / |102| / |");
  Save();
  EXPECT_EQ(RegistryValues(u"CommandBars-DockBar0"),
            (std::map<std::string, DWORD>{{"Bars", 4}, {"Bar#0", 0}, {"Bar#1", 101}, {"Bar#2", 100}, {"Bar#3", 0}}));
  EXPECT_EQ(RegistryValues(u"CommandBars-DockBar2"),
            (std::map<std::string, DWORD>{{"Bars", 3}, {"Bar#0", 0}, {"Bar#1", 102}, {"Bar#2", 0}}));
  EXPECT_FALSE(RegistryKeyExists(u"CommandBars-DockBar1"));
  EXPECT_FALSE(RegistryKeyExists(u"CommandBars-DockBar3"));
}

// The rows a dock bar takes keep the list's shape whatever they hold: a bar
// in the first slot gets a row break before it, a bar listed twice stands
// at its first place only, bars already there and not listed follow.
TEST_F(BarStateTest, StoredRowsKeepTheDockBarsListSound) {
  struct Case {
    const char* what;
    std::vector<int> entries;  // 0: a row break
    std::string left;
    std::string top;
  };
  const Case cases[] = {
      {"a bar first, then listed again", {100, 0, 100, 101}, "|100|101|", "|102|"},
      {"breaks only", {0, 0, 0}, "|", "|100|101|102|"},
      {"two bars in a row", {0, 101, 102, 0}, "|101 102|", "|100|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CArray<CTKToolBar*, CTKToolBar*> arrEntries;
    for (int nId : c.entries) arrEntries.Add(nId ? Bar(nId) : nullptr);
    Dock(TKBarPosition::Left)->SetStoredRows(arrEntries);
    Layout();
    ExpectRowsSane();
    EXPECT_EQ(Rows(TKBarPosition::Left), c.left);
    EXPECT_EQ(Rows(TKBarPosition::Top), c.top);
    for (const ProgramBar& bar : kProgramBars) m_pCommandBars->Remove(Bar(bar.nId));
    for (int d = 0; d < 4; ++d) EXPECT_EQ(Dock(static_cast<TKBarPosition>(d))->GetDockedCount(), 1) << d;
    Restart();
  }
}

// Without a status bar its entry in the profile's own section goes; the
// accelerators beside it stay.
TEST_F(BarStateTest, SavingWithoutAStatusBarDeletesItsEntry) {
  WriteRegistryInt(u"CommandBars", u"StatusBar", 5);
  WriteRegistryInt(u"CommandBars", u"AcceleratorsVersion", 2);
  Save();
  EXPECT_EQ(RegistryValues(u"CommandBars"), (std::map<std::string, DWORD>{{"AcceleratorsVersion", 2}}));
}

// A save leaves print preview first, so bars it hid are stored as shown,
// and both save and load clear the options' changed flag.
TEST_F(BarStateTest, SaveLeavesPrintPreviewAndBothClearTheChangedFlag) {
  m_pCommandBars->OnSetPreviewMode(TRUE);
  ASSERT_FALSE(Bar(100)->IsVisible());
  m_pCommandBars->GetCommandBarsOptions()->bDirty = TRUE;
  Save();
  EXPECT_FALSE(m_pCommandBars->IsPreviewMode());
  EXPECT_EQ(RegistryValues(u"CommandBars-Bar0").count("Visible"), 0u);
  EXPECT_FALSE(m_pCommandBars->GetCommandBarsOptions()->bDirty);
  m_pCommandBars->GetCommandBarsOptions()->bDirty = TRUE;
  Load();
  EXPECT_FALSE(m_pCommandBars->GetCommandBarsOptions()->bDirty);
}

// ---- round trips ----

// The user moves the bars about, closes the program and starts it again:
// every bar is where it was, shows or stays hidden as it did, and the dock
// bars hold the same rows.
TEST_F(BarStateTest, BarsComeBackWhereTheUserLeftThemOnAFreshFrame) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
  };
  const Case cases[] = {
      {"floated over the client area", [this] { DragBar(101, ClientArea().CenterPoint()); }},
      {"docked at the left and the right",
       [this] {
         DragBar(100, CPoint(ClientArea().left + 5, ClientArea().CenterPoint().y));
         DragBar(102, CPoint(ClientArea().right - 5, ClientArea().CenterPoint().y));
       }},
      {"docked at the bottom in two rows, one hidden",
       [this] {
         DragBar(100, CPoint(ClientArea().CenterPoint().x, ClientArea().bottom - 5));
         DragBar(101, CPoint(ClientArea().CenterPoint().x, ClientArea().bottom - 5));
         Bar(102)->SetVisible(FALSE);
         Layout();
       }},
      {"side by side in one row",
       [this] {
         const CRect rcStandard = ScreenRect(Bar(100));
         DragBar(102, CPoint(rcStandard.right + 60, rcStandard.CenterPoint().y));
       }},
      {"floating and hidden",
       [this] {
         DragBar(102, ClientArea().CenterPoint() + CPoint(50, 60));
         Bar(102)->SetVisible(FALSE);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    const std::map<int, Seen> before = LookAtAll();
    const std::string rowsBefore = AllRows();
    std::map<int, CRect> dockMemory;
    std::map<int, CPoint> floatMemory;
    for (const ProgramBar& bar : kProgramBars) {
      dockMemory[bar.nId] = Bar(bar.nId)->GetDockContext()->m_rectMRUDockPos;
      floatMemory[bar.nId] = Bar(bar.nId)->GetDockContext()->m_ptMRUFloatPos;
    }
    Save();
    Restart();
    ASSERT_NE(AllRows(), rowsBefore) << "the fresh frame already looks so";
    Load();
    EXPECT_EQ(AllRows(), rowsBefore);
    for (const auto& [nId, seen] : before) {
      EXPECT_EQ(Text(Look(nId)), Text(seen)) << nId;
      EXPECT_EQ(Bar(nId)->GetDockContext()->m_rectMRUDockPos, dockMemory[nId]) << nId;
      EXPECT_EQ(Bar(nId)->GetDockContext()->m_ptMRUFloatPos, floatMemory[nId]) << nId;
      EXPECT_EQ(Bar(nId)->IsVisible(), seen.bShown) << nId;
    }
    // Every bar can still go: none is left behind in a dock bar.
    Restart();
  }
}

// A dialog bar's record also holds its docked and floating client sizes;
// they come back with it, and the floating bar is as large as before.
TEST_F(BarStateTest, ADialogBarKeepsItsClientSizes) {
  auto addDialogBar = [this] {
    auto* pBar = static_cast<CTKDialogBar*>(
        m_pCommandBars->Add(u"Properties", TKBarPosition::Floating, RUNTIME_CLASS(CTKDialogBar)));
    pBar->SetBarID(200);
    Layout();
    return pBar;
  };
  CTKDialogBar* pBar = addDialogBar();
  pBar->SetDockedSize(CSize(150, 90));
  pBar->SetFloatingSize(CSize(220, 130));
  pBar->OnRecalcLayout();
  Layout();
  const CRect rcBefore = ScreenRect(pBar);
  Save();
  EXPECT_EQ(RegistryValues(u"CommandBars-Bar3").at("DialogBar"), 1u);
  for (const auto& [key, value] : std::map<std::string, DWORD>{{"DialogBarDockingClientCx", 150},
                                                               {"DialogBarDockingClientCy", 90},
                                                               {"DialogBarFloatingClientCx", 220},
                                                               {"DialogBarFloatingClientCy", 130}})
    EXPECT_EQ(RegistryValues(u"CommandBars-Bar3").at(key), value) << key;
  Restart();
  pBar = addDialogBar();
  ASSERT_EQ(pBar->GetFloatingSize(), CSize(200, 200));
  Load();
  EXPECT_EQ(pBar->GetDockedSize(), CSize(150, 90));
  EXPECT_EQ(pBar->GetFloatingSize(), CSize(220, 130));
  EXPECT_EQ(ScreenRect(pBar), rcBefore);
}

// Stored on one screen, loaded on another: floating bars and remembered
// places move in proportion; without a saved size, or with the same one,
// they stay but are kept inside the work area.
TEST_F(BarStateTest, AnotherScreenSizeRescalesFloatingPlacesInProportion) {
  struct Case {
    const char* what;
    int nSavedCX;  // -1: as saved
    int nSavedCY;
    int nNowCX;
    int nNowCY;
    CPoint ptSaved;     // the floating bar's corner when saved
    CPoint ptExpected;  // its corner after the load
  };
  // The work area of each screen is its height less 40; a corner stays 32
  // pixels (an icon) inside it.
  const Case cases[] = {
      {"larger screen", -1, -1, 1920, 1200, CPoint(640, 300), CPoint(960, 450)},
      {"smaller screen", -1, -1, 640, 400, CPoint(640, 300), CPoint(320, 150)},
      {"no saved size", 0, 0, 1920, 1200, CPoint(640, 300), CPoint(640, 300)},
      {"the same size", -1, -1, 1280, 800, CPoint(640, 300), CPoint(640, 300)},
      {"the same size, off the work area", -1, -1, 1280, 800, CPoint(1270, 780), CPoint(1248, 728)},
      {"no saved size, off a smaller screen", 0, 0, 640, 400, CPoint(900, 500), CPoint(608, 328)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pv::test::SetScreen(1280, 800, 40);
    Restart();
    CTKToolBar* pBar = Bar(101);
    m_pCommandBars->FloatCommandBar(pBar);
    ::SetWindowPos(pBar->GetSafeHwnd(), nullptr, c.ptSaved.x, c.ptSaved.y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    pBar->GetDockContext()->m_ptMRUFloatPos = c.ptSaved;
    Save();
    if (c.nSavedCX != -1) {
      WriteRegistryInt(u"CommandBars-Summary", u"ScreenCX", c.nSavedCX);
      WriteRegistryInt(u"CommandBars-Summary", u"ScreenCY", c.nSavedCY);
    }
    pv::test::SetScreen(c.nNowCX, c.nNowCY, 40);
    Restart();
    Load();
    pBar = Bar(101);
    ASSERT_EQ(pBar->GetPosition(), TKBarPosition::Floating);
    EXPECT_EQ(ScreenRect(pBar).TopLeft(), c.ptExpected);
    EXPECT_EQ(pBar->GetDockContext()->m_ptMRUFloatPos, c.ptExpected);
    EXPECT_EQ(Look(101).bPainted, true);
  }
}

// A docked bar's remembered place moves with the screen too, keeping its
// size.
TEST_F(BarStateTest, TheRememberedDockedPlaceMovesKeepingItsSize) {
  const CRect rcStandard = ScreenRect(Bar(100));
  DragBar(101, CPoint(rcStandard.right + 200, rcStandard.CenterPoint().y));
  const CRect rcMemory = Bar(101)->GetDockContext()->m_rectMRUDockPos;
  ASSERT_GT(rcMemory.left, 0);
  Save();
  pv::test::SetScreen(2560, 1600, 40);
  Restart();
  Load();
  const CRect rcLoaded = Bar(101)->GetDockContext()->m_rectMRUDockPos;
  EXPECT_EQ(rcLoaded.TopLeft(), CPoint(rcMemory.left * 2, rcMemory.top * 2));
  EXPECT_EQ(rcLoaded.Size(), rcMemory.Size());
  EXPECT_EQ(Bar(101)->GetDockBar(), Dock(TKBarPosition::Top));
}

// A saved screen of one pixel multiplies every stored place by the current
// width: the places stay on the screen, whatever the product.
TEST_F(BarStateTest, ATinySavedScreenKeepsTheRememberedPlacesOnTheScreen) {
  Save();
  WriteRegistryInt(u"CommandBars-Summary", u"ScreenCX", 1);
  WriteRegistryInt(u"CommandBars-Summary", u"ScreenCY", 1);
  for (const char16_t* key : {u"MRUDockLeftPos", u"MRUDockTopPos"}) WriteRegistryInt(u"CommandBars-Bar1", key, 559200);
  for (const char16_t* key : {u"MRUDockRightPos", u"MRUDockBottomPos"})
    WriteRegistryInt(u"CommandBars-Bar1", key, 1048576);
  WriteRegistryInt(u"CommandBars-Bar1", u"MRUFloatXPos", -1048576);
  WriteRegistryInt(u"CommandBars-Bar1", u"MRUFloatYPos", 1048576);
  pv::test::SetScreen(3840, 2160, 40);
  Restart();
  Load();
  const CTKDockContext* pContext = Bar(101)->GetDockContext();
  EXPECT_LE(pContext->m_rectMRUDockPos.left, 3840);
  EXPECT_LE(pContext->m_rectMRUDockPos.top, 2160 - 40);
  EXPECT_EQ(pContext->m_rectMRUDockPos.Size(), CSize(1048576 - 559200, 1048576 - 559200));
  EXPECT_LE(pContext->m_ptMRUFloatPos.y, 2160 - 40);
  EXPECT_GE(pContext->m_ptMRUFloatPos.x, -CTKBarLayoutList::kMaxStoredCoordinate);
  EXPECT_EQ(Bar(101)->GetDockBar(), Dock(TKBarPosition::Top));
}

// ---- damaged stores ----

// Each damage refuses the whole layout: the live bars stay as the program
// made them, the rows stay sound, and the refusal is reported.
TEST_F(BarStateTest, ADamagedStoreLeavesTheLiveBarsAsTheyAre) {
  struct Case {
    const char* what;
    std::function<void()> damage;
    bool bReported;
  };
  const Case cases[] = {
      {"a huge bar count", [] { WriteRegistryInt(u"CommandBars-Summary", u"Bars", 2000000000); }, true},
      {"a negative bar count", [] { WriteRegistryInt(u"CommandBars-Summary", u"Bars", -3); }, true},
      {"a huge slot count", [] { WriteRegistryInt(u"CommandBars-DockBar2", u"Bars", 2000000000); }, true},
      // Whole, but more than any frame has.
      {"600 records",
       [] {
         for (int n = 3; n < 600; ++n)
           WriteRegistryInt(u"CommandBars-Bar" + pv::Utf8ToUtf16(Num(n)), u"BarID", 1000 + n);
         WriteRegistryInt(u"CommandBars-Summary", u"Bars", 600);
       },
       true},
      {"1100 slots",
       [] {
         for (int k = 0; k < 1100; ++k)
           WriteRegistryInt(u"CommandBars-DockBar3", (u"Bar#" + pv::Utf8ToUtf16(Num(k))).c_str(), 0);
         WriteRegistryInt(u"CommandBars-DockBar3", u"Bars", 1100);
       },
       true},
      {"a record missing in the middle", [] { DeleteRegistryValue(u"CommandBars-Bar1", u"BarID"); }, true},
      {"a slot missing in the middle", [] { DeleteRegistryValue(u"CommandBars-DockBar2", u"Bar#1"); }, true},
      {"a bar in slot 0", [] { WriteRegistryInt(u"CommandBars-DockBar2", u"Bar#0", 102); }, true},
      {"a bar twice in one dock bar", [] { WriteRegistryInt(u"CommandBars-DockBar2", u"Bar#2", 100); }, true},
      {"a bar in two dock bars",
       [] {
         WriteRegistryInt(u"CommandBars-DockBar3", u"Bars", 3);
         WriteRegistryInt(u"CommandBars-DockBar3", u"Bar#0", 0);
         WriteRegistryInt(u"CommandBars-DockBar3", u"Bar#1", 100);
         WriteRegistryInt(u"CommandBars-DockBar3", u"Bar#2", 0);
       },
       true},
      {"a dock side that does not exist", [] { WriteRegistryInt(u"CommandBars-Bar0", u"MRUDockID", 7); }, true},
      {"a place off any screen", [] { WriteRegistryInt(u"CommandBars-Bar2", u"XPos", 0x40000000); }, true},
      {"records and rows naming no bar",
       [] {
         for (const char16_t* section : {u"CommandBars-Bar0", u"CommandBars-Bar1", u"CommandBars-Bar2"}) {
           RawKey key(HKEY_CURRENT_USER, (std::u16string(kAppKey) + u"\\" + section).c_str());
           DWORD nId = 0;
           DWORD size = sizeof nId;
           RegQueryValueExW(key.get(), u"BarID", nullptr, nullptr, reinterpret_cast<BYTE*>(&nId), &size);
           WriteRegistryInt(section, u"BarID", static_cast<int>(nId) + 800);
         }
         WriteRegistryInt(u"CommandBars-DockBar2", u"Bar#1", 900);
         WriteRegistryInt(u"CommandBars-DockBar2", u"Bar#3", 901);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Stored: Standard and Format at the left, Drawing floating.
    DragBar(100, CPoint(ClientArea().left + 5, ClientArea().CenterPoint().y));
    DragBar(101, CPoint(ClientArea().left + 5, ClientArea().bottom - 20));
    DragBar(102, ClientArea().CenterPoint());
    ASSERT_EQ(Rows(TKBarPosition::Left), "|100|101|");
    Save();
    c.damage();
    Restart();
    const std::map<int, Seen> before = LookAtAll();
    const std::string rowsBefore = AllRows();
    m_debug.clear();
    Load();
    EXPECT_EQ(AllRows(), rowsBefore);
    for (const auto& [nId, seen] : before) EXPECT_EQ(Text(Look(nId)), Text(seen)) << nId;
    EXPECT_EQ(m_debug.find("stored layout was not loaded") != std::string::npos, c.bReported) << m_debug;
    // Every bar leaves its dock bar when removed.
    for (const ProgramBar& bar : kProgramBars) m_pCommandBars->Remove(Bar(bar.nId));
    for (int d = 0; d < 4; ++d) EXPECT_EQ(Dock(static_cast<TKBarPosition>(d))->GetDockedCount(), 1) << d;
    Restart();
  }
}

// A record does to a bar only what the user could: a bar that may not
// float, dock at the left or be closed (the ribbon: none of the three)
// stays docked and shown where the program put it, while an ordinary bar
// takes the same record.
TEST_F(BarStateTest, ARecordNeverDoesWhatTheBarsFlagsForbid) {
  struct Case {
    const char* what;
    std::function<void()> edit;
  };
  const Case cases[] = {
      {"floating", [] { WriteRegistryInt(u"CommandBars-Bar0", u"Floating", 1); }},
      {"hidden", [] { WriteRegistryInt(u"CommandBars-Bar0", u"Visible", 0); }},
  };
  for (const bool bFixed : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (bFixed ? ", fixed bar" : ", ordinary bar"));
      Save();
      c.edit();
      Restart();
      if (bFixed) {
        Bar(100)->ModifyFlags(0, kTKBarFlagFloating | kTKBarFlagAlignLeft);
        Bar(100)->SetCloseable(FALSE);
      }
      const Seen before = Look(100);
      Load();
      const Seen after = Look(100);
      if (bFixed) {
        EXPECT_EQ(Text(after), Text(before));
        EXPECT_EQ(Bar(100)->GetDockBar(), Dock(TKBarPosition::Top));
        EXPECT_TRUE(Bar(100)->IsVisible());
      } else {
        EXPECT_NE(Text(after), Text(before));
      }
      Restart();
    }
  }
}

// Records naming no bar are passed over while the others apply.
TEST_F(BarStateTest, ARecordNamingNoBarIsPassedOver) {
  DragBar(100, CPoint(ClientArea().left + 5, ClientArea().CenterPoint().y));
  const Seen seen = Look(100);
  Save();
  WriteRegistryInt(u"CommandBars-Bar1", u"BarID", 555);
  Restart();
  m_debug.clear();
  Load();
  EXPECT_EQ(Text(Look(100)), Text(seen));
  EXPECT_EQ(Rows(TKBarPosition::Left), "|100|");
  EXPECT_EQ(m_debug, "");
}

// Typed values of every kind thrown at the loader, now and then a damaged
// one: a store it accepts puts every bar where its record says, one it
// refuses changes nothing, and either way the rows stay sound and every bar
// can be removed.
TEST_F(BarStateTest, RandomStoresNeverBreakTheRows) {
  std::mt19937 random(20261212);
  auto pick = [&random](std::initializer_list<int> values) {
    std::uniform_int_distribution<size_t> d(0, values.size() - 1);
    return *(values.begin() + static_cast<std::ptrdiff_t>(d(random)));
  };
  // Mostly one of the sound values, rarely one of the damaged ones.
  auto value = [&](std::initializer_list<int> sound, std::initializer_list<int> damaged) {
    return std::uniform_int_distribution<int>(0, 99)(random) < 2 ? pick(damaged) : pick(sound);
  };
  int nAccepted = 0;
  int nRefused = 0;
  for (int round = 0; round < 80; ++round) {
    SCOPED_TRACE(round);
    const int nBars = pick({0, 1, 2, 3, 4});
    WriteRegistryInt(u"CommandBars-Summary", u"Bars", value({nBars}, {nBars + 1, -1, 1 << 30}));
    WriteRegistryInt(u"CommandBars-Summary", u"ScreenCX", value({0, 1280, 640}, {-4, 1 << 25}));
    WriteRegistryInt(u"CommandBars-Summary", u"ScreenCY", value({0, 800, 400}, {-4}));
    // The last record of an id is the one that counts.
    std::map<int, std::pair<bool, bool>> floatingAndShown;
    for (int n = 0; n < nBars; ++n) {
      const std::u16string section = u"CommandBars-Bar" + pv::Utf8ToUtf16(Num(n));
      const int nId = pick({100, 101, 102, 0, 7});
      const int bVisible = pick({0, 1, 2});
      const int bFloating = pick({0, 1});
      WriteRegistryInt(section, u"BarID", nId);
      WriteRegistryInt(section, u"Visible", bVisible);
      WriteRegistryInt(section, u"Floating", bFloating);
      WriteRegistryInt(section, u"XPos", value({-1, 0, 30, 700, 3000}, {1 << 30}));
      WriteRegistryInt(section, u"YPos", value({-1, 0, 30, 700}, {-(1 << 30)}));
      WriteRegistryInt(section, u"MRUWidth", value({32767, 0, 100}, {-5, 40000}));
      WriteRegistryInt(section, u"MRUDockID", value({0, 1, 2, 3}, {4, -1}));
      WriteRegistryInt(section, u"MRUDockLeftPos", value({0, 20, 300}, {500}));
      WriteRegistryInt(section, u"MRUDockRightPos", value({300, 420}, {-(1 << 29)}));
      WriteRegistryInt(section, u"MRUFloatXPos", value({0, 300, 9000}, {1 << 29}));
      if (nId == 100 || nId == 101 || nId == 102) floatingAndShown[nId] = {bFloating != 0, bVisible != 0};
    }
    std::vector<int> ids = {100, 101, 102, 9};
    std::shuffle(ids.begin(), ids.end(), random);
    for (int d = 0; d < 4; ++d) {
      const std::u16string section = u"CommandBars-DockBar" + pv::Utf8ToUtf16(Num(d));
      // Slot 0 breaks a row; each id is used by one dock bar at most.
      std::vector<int> slots = {value({0}, {101})};
      for (int nTaken = pick({0, 0, 1, 2}); nTaken > 0 && !ids.empty(); --nTaken) {
        slots.push_back(value({ids.back()}, {100}));
        ids.pop_back();
        slots.push_back(0);
      }
      WriteRegistryInt(section, u"Bars", value({static_cast<int>(slots.size())}, {1 << 20, 5}));
      for (size_t k = 0; k < slots.size(); ++k)
        WriteRegistryInt(section, (u"Bar#" + pv::Utf8ToUtf16(Num(static_cast<int>(k)))).c_str(), slots[k]);
    }
    const std::map<int, Seen> before = LookAtAll();
    m_debug.clear();
    Load();
    if (m_debug.empty()) {
      ++nAccepted;
      for (const auto& [nId, expected] : floatingAndShown) {
        EXPECT_EQ(Bar(nId)->GetPosition() == TKBarPosition::Floating, expected.first) << nId;
        EXPECT_EQ(Bar(nId)->IsVisible() != FALSE, expected.second) << nId;
      }
    } else {
      ++nRefused;
      for (const auto& [nId, seen] : before) EXPECT_EQ(Text(Look(nId)), Text(seen)) << nId;
    }
    for (const ProgramBar& bar : kProgramBars) m_pCommandBars->Remove(Bar(bar.nId));
    for (int d = 0; d < 4; ++d) EXPECT_EQ(Dock(static_cast<TKBarPosition>(d))->GetDockedCount(), 1) << d;
    Restart();
  }
  // Both kinds of store were met.
  EXPECT_GT(nAccepted, 10);
  EXPECT_GT(nRefused, 10);
}

}  // namespace
}  // namespace cbtest
