// The placeholders whose items come from the application: the recent files
// of a File menu, the object verbs and the tab-group commands, as a user
// sees them when the menu opens, and as themselves while customising.
#include <string>
#include <vector>

#include "platform/framework/afxapp.h"
#include "tests/toolkit/commandbars/owner_support.h"
#include "toolkit/commandbars/commandbarsres.h"
#include "toolkit/commandbars/controlrecentfiles.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/popupbar.h"

namespace cbtest {
namespace {

// The files' command ids run upward from here in list order: the tenth file is kFirstFile + 9.
constexpr int kFirstFile = CTKControlRecentFileList::kFirstFileId;

// One comparison of two vectors of these checks the order, the captions and the ids of a whole
// menu.
struct ShownItem {
  std::string caption;
  int nId;
  bool operator==(const ShownItem&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in ShownItem's namespace;
// without it a failed comparison prints the item as raw bytes.
void PrintTo(const ShownItem& item, std::ostream* os) { *os << item.caption << " (" << item.nId << ")"; }

// The controls of a bar that show.
std::vector<ShownItem> Shown(const CTKCommandBar* pBar) {
  // Hidden controls are left out, so a position in the result is not a control index: a menu may
  // hold five controls and show two.
  std::vector<ShownItem> shown;
  for (int i = 0; i < pBar->GetControlCount(); ++i)
    if (pBar->GetControl(i)->IsVisible())
      shown.push_back({Narrow(pBar->GetControl(i)->GetCaption()), pBar->GetControl(i)->GetID()});
  return shown;
}

// Returns the first match in bar order, and null when the id is absent or its control hidden.
// Callers use the null to tell that a placeholder gave way to its files.
CTKControl* ShownWithId(const CTKCommandBar* pBar, int nId) {
  for (int i = 0; i < pBar->GetControlCount(); ++i)
    if (pBar->GetControl(i)->IsVisible() && pBar->GetControl(i)->GetID() == nId) return pBar->GetControl(i);
  return nullptr;
}

class RecentFilesTest : public OwnerTest {
 protected:
  RecentFilesTest() {
    // Keeps the command id, which is the low word of WM_COMMAND's wParam, so that a test can
    // compare what reached the frame.
    m_pFrame->m_handlers[WM_COMMAND] = [this](WPARAM wParam, LPARAM) -> LRESULT {
      m_commands.push_back(LOWORD(wParam));
      return 0;
    };
  }
  // Runs before the members and the base class go. A menu still open, as the numbering test leaves
  // its own, stops tracking first; then the reference held since CreatePopupBar is given up.
  ~RecentFilesTest() override {
    for (CTKPopupBar* pMenu : m_menus) {
      if (pMenu->IsTrackingMode()) pMenu->SetTrackingMode(TKTrackingMode::Off);
      pMenu->InternalRelease();
    }
  }
  // The application's list, of the size, holding the paths in order.
  void SetRecentFiles(int nSize, const std::vector<const char16_t*>& paths) {
    // The list is replaced as a whole, so a pointer to the former one is dead after this call. A
    // menu picks up the new list when it is next opened.
    delete m_app.m_pRecentFileList;
    m_app.m_pRecentFileList = new CRecentFileList(0, u"Recent File List", u"File%d", nSize);
    // The entries are written by index, because Add would put each path in front and reverse the
    // order. There may be no more paths than nSize.
    for (size_t i = 0; i < paths.size(); ++i) (*m_app.m_pRecentFileList)[static_cast<int>(i)] = paths[i];
  }
  // A File menu: the commands before the list, the list, "E&xit".
  CTKPopupBar* NewFileMenu(int nCommandsBefore) {
    CTKPopupBar* pMenu = CTKPopupBar::CreatePopupBar(m_pCommandBars.get());
    // Entered here at once, so the destructor releases the menu even when the test stops at a
    // failed assertion.
    m_menus.push_back(pMenu);
    CTKControls* pControls = pMenu->GetControls();
    // Any count above zero adds this one command; with zero the list is the first thing in the
    // menu.
    if (nCommandsBefore > 0) pControls->AddByType(TKControlType::Button, 7100)->SetCaption(u"&Open");
    // The id alone makes AddByType return the recent-file placeholder; the caption shows only
    // while the placeholder itself does.
    pControls->AddByType(TKControlType::Button, static_cast<int>(TK_ID_RECENTFILELIST))->SetCaption(u"Recent Files");
    pControls->AddByType(TKControlType::Button, 7101)->SetCaption(u"E&xit");
    return pMenu;
  }
  // Opens the menu and lets the window manager paint it.
  void Open(CTKPopupBar* pMenu) {
    // A failure here leaves only this function, and the calling test goes on. The painting is
    // forced because the separators are counted as they are drawn.
    ASSERT_TRUE(pMenu->PopupAt(300, 200));
    ::UpdateWindow(pMenu->GetSafeHwnd());
  }

  CWinApp m_app{u"RecentFilesTest"};
  std::vector<CTKPopupBar*> m_menus;
  // The ids in order of arrival; a command sent twice would stand here twice.
  std::vector<UINT> m_commands;
};

TEST_F(RecentFilesTest, FilesAreNumberedWithTheirDigitAsMnemonic) {
  // Twelve files: the tenth takes the zero, the eleventh and twelfth no
  // mnemonic; an ampersand in a name shows as itself.
  SetRecentFiles(12, {u"/notes/one.txt", u"/notes/R&D.txt", u"/notes/c.txt", u"/notes/d.txt", u"/notes/e.txt",
                      u"/notes/f.txt", u"/notes/g.txt", u"/notes/h.txt", u"/notes/i.txt", u"/notes/j.txt",
                      u"/notes/k.txt", u"/notes/l.txt"});
  CTKPopupBar* pMenu = NewFileMenu(1);
  Open(pMenu);
  // An ampersand in a path is doubled, since a single one would mark a mnemonic: "R&D.txt" is
  // listed as "R&&D.txt", while the item's parameter keeps the plain path.
  const std::vector<ShownItem> expected = {
      {"&Open", 7100},
      {"&1 /notes/one.txt", kFirstFile},
      {"&2 /notes/R&&D.txt", kFirstFile + 1},
      {"&3 /notes/c.txt", kFirstFile + 2},
      {"&4 /notes/d.txt", kFirstFile + 3},
      {"&5 /notes/e.txt", kFirstFile + 4},
      {"&6 /notes/f.txt", kFirstFile + 5},
      {"&7 /notes/g.txt", kFirstFile + 6},
      {"&8 /notes/h.txt", kFirstFile + 7},
      {"&9 /notes/i.txt", kFirstFile + 8},
      {"1&0 /notes/j.txt", kFirstFile + 9},
      {"11 /notes/k.txt", kFirstFile + 10},
      {"12 /notes/l.txt", kFirstFile + 11},
      {"E&xit", 7101},
  };
  // Fourteen items, one command, twelve files and "E&xit", also prove that the placeholder hides
  // once its files are in the menu.
  EXPECT_EQ(Shown(pMenu), expected);
  // Each item carries its file's full path.
  EXPECT_EQ(Narrow(ShownWithId(pMenu, kFirstFile + 1)->GetParameter()), "/notes/R&D.txt");

  // Clicking a file sends its command to the frame; the menu closes.
  const CTKControl* pThird = ShownWithId(pMenu, kFirstFile + 2);
  // A control's rectangle is in the menu's client coordinates, whereas the simulated mouse works
  // on the screen.
  CPoint pt = pThird->GetRect().CenterPoint();
  pMenu->ClientToScreen(&pt);
  pv::test::MouseMove(pt.x, pt.y);
  pv::test::Click(pt.x, pt.y);
  // Messages the click left in the queue must be handled before the commands are read.
  pv::test::PumpUntilIdle();
  EXPECT_EQ(m_commands, std::vector<UINT>{static_cast<UINT>(kFirstFile + 2)});

  // Opened again after the list changed, the items are made afresh.
  m_app.m_pRecentFileList->Add(u"/notes/new.txt");
  Open(pMenu);
  const std::vector<ShownItem> again = Shown(pMenu);
  // The list was full at twelve, so the new path in front pushed "/notes/l.txt" off the end and
  // the number of items stays the same.
  ASSERT_EQ(again.size(), expected.size());
  EXPECT_EQ(again[1], (ShownItem{"&1 /notes/new.txt", kFirstFile}));
  EXPECT_EQ(again[2], (ShownItem{"&2 /notes/one.txt", kFirstFile + 1}));
  EXPECT_EQ(again.back(), (ShownItem{"E&xit", 7101}));
}

TEST_F(RecentFilesTest, ALineSeparatesTheFilesOnlyBelowAnotherCommand) {
  SetRecentFiles(4, {u"/notes/a.txt", u"/notes/b.txt"});
  struct Case {
    int nCommandsBefore;
    bool bLine;
  } cases[] = {{0, false}, {1, true}};
  // Each case has a menu of its own, with or without "&Open" above the list.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nCommandsBefore);
    CTKPopupBar* pMenu = NewFileMenu(c.nCommandsBefore);
    // The counter belongs to the paint manager that both menus share, so the first menu's drawing
    // must not count for the second.
    m_look->m_nSeparators = 0;
    Open(pMenu);
    const CTKControl* pFirst = ShownWithId(pMenu, kFirstFile);
    ASSERT_NE(pFirst, nullptr);
    // The group mark is expected on the first inserted file, not on the hidden placeholder,
    // because only a control that shows can have a line drawn above it.
    EXPECT_EQ(pFirst->GetBeginGroup(), c.bLine ? TRUE : FALSE);
    // The line before the list is the only one the menu draws.
    EXPECT_EQ(m_look->m_nSeparators, c.bLine ? 1 : 0);
    if (c.bLine) {
      const CTKControl* pOpen = ShownWithId(pMenu, 7100);
      // The gap between the two items is exactly the separator's height, so the line takes up room
      // as well as being drawn.
      EXPECT_EQ(pFirst->GetRect().top - pOpen->GetRect().bottom, TestPaintManager::kSeparator);
    }
    pMenu->SetTrackingMode(TKTrackingMode::Off);
  }
}

TEST_F(RecentFilesTest, AListThatStartsAColumnStartsItWithItsFirstFile) {
  SetRecentFiles(4, {u"/notes/a.txt", u"/notes/b.txt"});
  CTKPopupBar* pMenu = NewFileMenu(1);
  // Index 1, because "&Open" stands at index 0.
  CTKControl* pPlaceholder = pMenu->GetControl(1);
  // The flag is added to those already set, so the placeholder keeps its other flags.
  pPlaceholder->SetFlags(pPlaceholder->GetFlags() | kTKControlFlagWrapRow);
  Open(pMenu);
  const CTKControl* pOpen = ShownWithId(pMenu, 7100);
  const CTKControl* pFirst = ShownWithId(pMenu, kFirstFile);
  const CTKControl* pSecond = ShownWithId(pMenu, kFirstFile + 1);
  ASSERT_TRUE(pOpen && pFirst && pSecond);
  // The files stand in a column of their own, right of "Open".
  EXPECT_GT(pFirst->GetRect().left, pOpen->GetRect().left);
  EXPECT_EQ(pFirst->GetRect().top, pOpen->GetRect().top);
  EXPECT_EQ(pSecond->GetRect().left, pFirst->GetRect().left);
  // Only the first file takes the flag over. If each file inherited it, each would start another
  // column.
  EXPECT_EQ(pSecond->GetFlags() & kTKControlFlagWrapRow, 0u);
}

TEST_F(RecentFilesTest, AListWithoutFilesShowsThePlaceholderGreyed) {
  struct Case {
    const char* what;
    int nSize;
    bool bCustomize;
    std::vector<ShownItem> shown;
    // The state of the placeholder where it shows, otherwise of the first file. An empty list
    // greys it, but while customising it is enabled, with or without files.
    int nEnabled;
  } cases[] = {
      {"empty list", 4, false, {{"&Open", 7100}, {"Recent Files", 35003}, {"E&xit", 7101}}, 0},
      {"no entries at all", 0, false, {{"&Open", 7100}, {"Recent Files", 35003}, {"E&xit", 7101}}, 0},
      {"customising, empty", 4, true, {{"&Open", 7100}, {"Recent Files", 35003}, {"E&xit", 7101}}, 1},
      {"customising, files", 4, true, {{"&Open", 7100}, {"Recent Files", 35003}, {"E&xit", 7101}}, 1},
      {"files again", 4, false, {{"&Open", 7100}, {"&1 /notes/a.txt", kFirstFile}, {"E&xit", 7101}}, 1},
  };
  // One menu serves all the rows, so each row also proves that the greying, the mode or the files
  // of the row before left nothing behind.
  CTKPopupBar* pMenu = NewFileMenu(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the last row starts with a file here; the row "customising, files" has its list
    // replaced below.
    SetRecentFiles(c.nSize, std::string(c.what) == "files again" ? std::vector<const char16_t*>{u"/notes/a.txt"}
                                                                  : std::vector<const char16_t*>{});
    if (c.bCustomize) {
      // Files listed are not inserted while customising.
      if (std::string(c.what) == "customising, files") SetRecentFiles(c.nSize, {u"/notes/a.txt"});
      // The mode must be on before the menu opens, since the opening decides between the files and
      // the placeholder.
      m_pCommandBars->SetCustomizeMode(TRUE);
    }
    Open(pMenu);
    EXPECT_EQ(Shown(pMenu), c.shown);
    // The first four rows find the placeholder; in the last it is hidden, and the file in its
    // place is checked instead.
    if (CTKControl* pPlaceholder = ShownWithId(pMenu, static_cast<int>(TK_ID_RECENTFILELIST)))
      EXPECT_EQ(pPlaceholder->GetEnabled(), c.nEnabled);
    else EXPECT_EQ(ShownWithId(pMenu, kFirstFile)->GetEnabled(), c.nEnabled);
    pMenu->SetTrackingMode(TKTrackingMode::Off);
    // The mode belongs to the command bars and not to the menu, so it would carry over into the
    // next row.
    m_pCommandBars->SetCustomizeMode(FALSE);
  }
}

TEST_F(RecentFilesTest, ACommandAfterTheListKeepsItsPlaceWhateverItsId) {
  SetRecentFiles(4, {u"/notes/a.txt", u"/notes/b.txt"});
  CTKPopupBar* pMenu = CTKPopupBar::CreatePopupBar(m_pCommandBars.get());
  m_menus.push_back(pMenu);
  pMenu->GetControls()->AddByType(TKControlType::Button, static_cast<int>(TK_ID_RECENTFILELIST));
  // The application's own command, with an id among the files'.
  pMenu->GetControls()->AddByType(TKControlType::Button, kFirstFile + 1)->SetCaption(u"&Pinned");
  // The second file and the application's command share the id kFirstFile + 1. Inserted files
  // therefore cannot be told from commands by id when they are cleared away.
  const std::vector<ShownItem> expected = {
      {"&1 /notes/a.txt", kFirstFile}, {"&2 /notes/b.txt", kFirstFile + 1}, {"&Pinned", kFirstFile + 1}};
  // The second opening is the real check: the files of the first must be gone and "&Pinned" still
  // there, so three items show and not five or two.
  for (int nOpening = 0; nOpening < 2; ++nOpening) {
    Open(pMenu);
    EXPECT_EQ(Shown(pMenu), expected) << nOpening;
    pMenu->SetTrackingMode(TKTrackingMode::Off);
  }
}

// ---- the placeholders made from menus and ids ----

TEST_F(RecentFilesTest, MenusAndIdsMakeThePlaceholdersThatShowAsOneButtonWhileCustomising) {
  SetRecentFiles(4, {u"/notes/a.txt"});
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, 7100, u"&Open");
  menu.AppendMenu(MF_STRING, static_cast<UINT_PTR>(kFirstFile), u"Recent File");
  menu.AppendMenu(MF_STRING, 0xE210, u"<<OLE VERBS GO HERE>>");
  menu.AppendMenu(MF_STRING, TK_ID_WORKSPACE_ACTIONS, u"Tab Groups");
  CTKPopupBar* pMenu = CTKPopupBar::CreatePopupBar(m_pCommandBars.get());
  m_menus.push_back(pMenu);
  // The items' ids, and for the verbs the caption too, choose the class of each control; the casts
  // below tell which class was made.
  pMenu->GetControls()->LoadMenu(&menu);
  ASSERT_EQ(pMenu->GetControlCount(), 4);
  EXPECT_NE(dynamic_cast<CTKControlRecentFileList*>(pMenu->GetControl(1)), nullptr);
  EXPECT_NE(dynamic_cast<CTKControlOleItems*>(pMenu->GetControl(2)), nullptr);
  EXPECT_NE(dynamic_cast<CTKControlWorkspaceActions*>(pMenu->GetControl(3)), nullptr);
  {
    // The verbs' id with another caption is a command.
    CMenu other;
    other.CreatePopupMenu();
    other.AppendMenu(MF_STRING, 0xE210, u"&Object");
    CTKPopupBar* pOther = CTKPopupBar::CreatePopupBar(m_pCommandBars.get());
    m_menus.push_back(pOther);
    pOther->GetControls()->LoadMenu(&other);
    ASSERT_EQ(pOther->GetControlCount(), 1);
    EXPECT_EQ(dynamic_cast<CTKControlOleItems*>(pOther->GetControl(0)), nullptr);
  }

  // By id: the recent-file placeholder, unless the control is temporary.
  CTKControls* pControls = pMenu->GetControls();
  const int nRecent = static_cast<int>(TK_ID_RECENTFILELIST);
  EXPECT_NE(dynamic_cast<CTKControlRecentFileList*>(pControls->AddByType(TKControlType::Button, nRecent)), nullptr);
  // The arguments after the caption append the control (-1) and make it temporary (TRUE).
  CTKControl* pTemporary = pControls->AddByType(TKControlType::Button, nRecent, CString(), -1, TRUE);
  EXPECT_EQ(dynamic_cast<CTKControlRecentFileList*>(pTemporary), nullptr);
  // The order matters: once the temporary control is gone, the last one is the placeholder added
  // by id just before it, and the next line removes that.
  pControls->Remove(pTemporary);
  pControls->Remove(pControls->GetAt(pControls->GetCount() - 1));
  EXPECT_NE(dynamic_cast<CTKControlWorkspaceActions*>(
                pControls->AddByType(TKControlType::Button, static_cast<int>(TK_ID_WORKSPACE_ACTIONS))),
            nullptr);
  // Back to the four controls made from the menu, which the counts below rely on.
  pControls->Remove(pControls->GetAt(pControls->GetCount() - 1));

  struct ModeCase {
    BOOL bCustomize;
    std::vector<ShownItem> shown;
  } cases[] = {
      // No object is selected and no tab client offers groups: only the file.
      {FALSE, {{"&Open", 7100}, {"&1 /notes/a.txt", kFirstFile}}},
      {TRUE,
       {{"&Open", 7100},
        {"Recent File", kFirstFile},
        {"<<OLE VERBS GO HERE>>", 0xE210},
        {"Tab Groups", static_cast<int>(TK_ID_WORKSPACE_ACTIONS)}}},
      {FALSE, {{"&Open", 7100}, {"&1 /notes/a.txt", kFirstFile}}},
  };
  // The last row repeats the first, to show that leaving the customise mode brings the file back
  // and hides the placeholders again.
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.bCustomize);
    m_pCommandBars->SetCustomizeMode(c.bCustomize);
    Open(pMenu);
    EXPECT_EQ(Shown(pMenu), c.shown);
    // Outside the mode there are the four controls and one inserted file, though only two show.
    // While customising, the file inserted by the previous opening has been removed.
    EXPECT_EQ(pMenu->GetControlCount(), c.bCustomize ? 4 : 5);
    pMenu->SetTrackingMode(TKTrackingMode::Off);
  }
  m_pCommandBars->SetCustomizeMode(FALSE);
}

TEST_F(RecentFilesTest, PlaceholdersMayBeDroppedOnlyIntoMenus) {
  CTKToolBar* pToolBar = AddBar(u"Standard", TKBarPosition::Top);
  CTKPopupBar* pMenu = CTKPopupBar::CreatePopupBar(m_pCommandBars.get());
  m_menus.push_back(pMenu);
  CTKControls* pControls = pMenu->GetControls();
  CTKControl* placeholders[] = {
      pControls->AddByType(TKControlType::Button, static_cast<int>(TK_ID_RECENTFILELIST)),
      pControls->AddByType(TKControlType::Button, static_cast<int>(TK_ID_WORKSPACE_ACTIONS)),
      pControls->Add(new CTKControlOleItems(), 0xE210),
  };
  for (CTKControl* pPlaceholder : placeholders) {
    // The class name tells which of the three placeholders a failure belongs to.
    SCOPED_TRACE(pPlaceholder->GetRuntimeClass()->m_lpszClassName);
    // The effect goes in and comes out. The menu must leave Copy as it is and the toolbar must
    // turn it into None, so the menu is asked first.
    TKCustomizeDropEffect effect = TKCustomizeDropEffect::Copy;
    EXPECT_TRUE(pPlaceholder->IsCustomizeDragOverAvail(pMenu, CPoint(5, 5), effect));
    EXPECT_EQ(effect, TKCustomizeDropEffect::Copy);
    EXPECT_FALSE(pPlaceholder->IsCustomizeDragOverAvail(pToolBar, CPoint(5, 5), effect));
    EXPECT_EQ(effect, TKCustomizeDropEffect::None);
  }
}

}  // namespace
}  // namespace cbtest
