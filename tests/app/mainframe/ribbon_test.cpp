// The main window's ribbon in the running program: it stands where the
// menus were, with its two tabs and their groups painted; a click on a tab
// shows that tab's groups, a button runs its command, a gallery opens and
// its choice acts, the ribbon minimises and comes back, and the context
// menu offers the commands by the names of what they do.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "tests/app/worktree_input.h"
#include "app/mainframe/mainframe.h"
#include "app/mainframe/ribbongallerydata.h"
#include "app/mainframe/ribbongalleryitems.h"
#include "app/mainframe/ribbonids.h"
#include "app/pravenorapp.h"
#include "app/views/financial.h"
#include "frame_fixture.h"
#include "platform/base/clock.h"
#include "platform/shell/shellapi.h"
#include "platform/system/msgbox.h"
#include "platform/window/test_input.h"
#include "remind_fixture.h"
#include "tests/support/fixture_reset.h"
#include "toolkit/commandbars/combobox.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/keyboardtip.h"
#include "toolkit/commandbars/controlgallery.h"
#include "toolkit/commandbars/controlgallery_popup.h"
#include "toolkit/commandbars/controlgalleryitems.h"
#include "toolkit/commandbars/controledit.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/minitoolbar.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/ribbon/ribbonbar.h"
#include "toolkit/ribbon/ribbongroup.h"
#include "toolkit/ribbon/ribbongroups.h"
#include "toolkit/ribbon/ribbonquickaccess.h"
#include "toolkit/ribbon/ribbonres.h"
#include "toolkit/ribbon/ribbonsystembutton.h"
#include "toolkit/ribbon/ribbonsystemlist.h"
#include "toolkit/ribbon/ribbontab.h"

namespace {

using namespace remindtest;

// A control's caption as the user reads it (access-key marks left out).
std::string Shown(const CString& s) {
  std::string text = Narrow(s);
  std::erase(text, '&');
  return text;
}

// Ink: a pixel clearly darker than the ribbon's light face (text, icon
// outlines, field borders).
bool IsInk(COLORREF c) { return GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11 < 150 * 100; }

int InkIn(HWND hwnd, CRect rc) {
  int n = 0;
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x) n += IsInk(pv::test::WindowPixel(hwnd, x, y)) ? 1 : 0;
  return n;
}

// The program started in the ribbon look, its main window on the screen.
class RibbonFrame : public frametest::ProgramFrame {
 protected:
  void SetUp() override {
    ProgramFrame::SetUp();
    Start(nullptr);
  }

  void Repaint() {
    ::RedrawWindow(RibbonHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    pv::test::PumpUntilIdle();
  }

  void ClickControl(CTKControl* pControl) {
    ASSERT_NE(pControl, nullptr);
    ASSERT_NE(pControl->GetParent(), nullptr);
    ClickAt(ScreenCentre(pControl->GetParent()->GetSafeHwnd(), pControl->GetRect()));
  }

  // The selected tab's groups: each "caption:id,id,..." of the controls
  // the group holds, "|" between groups.
  std::string Contents(CTKRibbonTab* pTab) {
    std::string text;
    CTKRibbonGroups* pGroups = pTab->GetGroups();
    for (int g = 0; g < pGroups->GetCount(); ++g) {
      CTKRibbonGroup* pGroup = pGroups->GetAt(g);
      text += (g ? "|" : "") + Narrow(pGroup->GetCaption()) + ":";
      for (int i = 0; i < pGroup->GetCount(); ++i)
        text += (i ? "," : "") + std::to_string(pGroup->GetAt(i)->GetID());
    }
    return text;
  }
};

TEST_F(RibbonFrame, TheRibbonStandsWhereTheMenusWereWithItsTabsAndGroups) {
  ASSERT_NE(Ribbon(), nullptr);
  EXPECT_EQ(::GetMenu(Frame().m_hWnd), nullptr);
  EXPECT_EQ(Frame().GetCommandBars()->GetMenuBar(), Ribbon()) << "no menu bar besides the ribbon";
  EXPECT_TRUE(::IsWindowVisible(RibbonHwnd()));
  ASSERT_EQ(Ribbon()->GetTabCount(), 2);
  EXPECT_EQ(Narrow(Ribbon()->GetTab(0)->GetCaption()), "Pravenor");
  EXPECT_EQ(Narrow(Ribbon()->GetTab(1)->GetCaption()), "Settings");
  EXPECT_EQ(Contents(Ribbon()->GetTab(0)),
            "Work:7616,304,303|Task:11,333,302,7618|Financial:34,36,38|Attachment:8,9,10|Reminder:13,14,15|"
            "Display:25,23,24,17,18,19,20,21,22|Enquiry:28,29,30");
  EXPECT_EQ(Contents(Ribbon()->GetTab(1)), "Pop-up Window:272,278,275,279,280,281,307|skin:282,283");

  // The controls' kinds and looks, as the user meets them.
  struct Kind {
    int nId;
    TKControlType type;
    int nWidth;  // 0: its own
  };
  const Kind kinds[] = {
      {ID_TASK_SAVE, TKControlType::SplitButtonPopup, 0}, {ID_TREE_FILTER_25, TKControlType::RadioButton, 0},
      {IDC_ENQUIRY_RANGE, TKControlType::ComboBox, 120}, {IDC_ENQUIRY_KEYWORD, TKControlType::Edit, 120},
      {ID_OPEN_ENQUIRY, TKControlType::Button, 120},     {ID_POP_STYLE, TKControlType::ComboBox, 120},
      {ID_POP_TRANSPARENCY, TKControlType::Edit, 110},   {ID_SKIN_STYLE, TKControlType::ComboBox, 170},
      {ID_HELP_POPUP, TKControlType::Popup, 0},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.nId);
    CTKControl* pControl = RibbonControl(k.nId);
    ASSERT_NE(pControl, nullptr);
    EXPECT_EQ(pControl->GetType(), k.type);
    if (k.nWidth) {
      EXPECT_EQ(pControl->GetWidth(), k.nWidth);
    }
  }
  EXPECT_EQ(RibbonControl(ID_TASK_SAVE)->GetStyle(), TKButtonStyle::IconAboveCaption);
  // The Save button's drop-down holds Save and Save all.
  CTKCommandBar* pSaveMenu = RibbonControl(ID_TASK_SAVE)->GetCommandBar();
  ASSERT_NE(pSaveMenu, nullptr);
  ASSERT_EQ(pSaveMenu->GetControlCount(), 2);
  EXPECT_EQ(pSaveMenu->GetControl(1)->GetID(), ID_TASK_SAVEALL);
  // The settings show what is stored.
  auto* pStyle = dynamic_cast<CTKControlComboBox*>(RibbonControl(ID_POP_STYLE));
  ASSERT_NE(pStyle, nullptr);
  EXPECT_EQ(Narrow(pStyle->GetEditText()), "Silvery");
  auto* pSkin = dynamic_cast<CTKControlComboBox*>(RibbonControl(ID_SKIN_STYLE));
  ASSERT_NE(pSkin, nullptr);
  EXPECT_EQ(Narrow(pSkin->GetEditText()), "Office 2010 Black");

  // Every group of the first tab is painted: its controls' ink, and its
  // caption's.
  Repaint();
  CTKRibbonGroups* pGroups = Ribbon()->GetTab(0)->GetGroups();
  for (int g = 0; g < pGroups->GetCount(); ++g) {
    CTKRibbonGroup* pGroup = pGroups->GetAt(g);
    SCOPED_TRACE(Narrow(pGroup->GetCaption()));
    ASSERT_TRUE(pGroup->IsVisible());
    const CRect rcGroup = pGroup->GetRect();
    ASSERT_FALSE(rcGroup.IsRectEmpty());
    EXPECT_GT(InkIn(RibbonHwnd(), pGroup->GetCaptionRect()), 3);
    CRect rcControls(rcGroup.left, rcGroup.top, rcGroup.right, pGroup->GetCaptionRect().top);
    EXPECT_GT(InkIn(RibbonHwnd(), rcControls), 20);
  }
}

// The program's start as a user starts it: no tab clicked, no resize yet.
class RibbonBuild : public frametest::ProgramFrameWithStyles {};

// The main window is made with its ribbon laid out once, and none of the
// ribbon's fields makes a list window (their galleries stand in for
// lists); the Skin field's gallery still opens by the mouse, and the keys
// move in it and choose.
TEST_F(RibbonBuild, TheFrameLaysTheRibbonOutOnceAndItsFieldsMakeNoListWindow) {
  static int s_nLists = 0;
  s_nLists = 0;
  HHOOK hook = ::SetWindowsHookExW(
      WH_CBT,
      [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
        WCHAR name[32] = {};
        if (code == HCBT_CREATEWND && ::GetClassNameW(reinterpret_cast<HWND>(wParam), name, 32)) {
          std::string text = Narrow(CString(name));
          for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
          if (text == "listbox") ++s_nLists;
        }
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
      },
      nullptr, ::GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  Launch();
  ::UnhookWindowsHookEx(hook);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(Ribbon()->GetLayoutCount(), 1);
  EXPECT_EQ(s_nLists, 0);

  Frame().ShowWindow(SW_RESTORE);
  Frame().SetWindowPos(nullptr, 0, 0, 1200, 700, SWP_NOZORDER | SWP_NOACTIVATE);
  Idle();
  ClickTab(1);
  auto* pCombo = dynamic_cast<CTKControlComboBox*>(RibbonControl(ID_SKIN_STYLE));
  ASSERT_NE(pCombo, nullptr);
  CTKControlGallery* pSkins = OpenCombo(ID_SKIN_STYLE);
  ASSERT_NE(pSkins, nullptr);
  const int nStored = pSkins->GetSelectedItem();
  ASSERT_GE(nStored, 0);
  ASSERT_LT(nStored + 1, pSkins->GetItemCount());
  EXPECT_EQ(Narrow(pCombo->GetEditText()), Narrow(pSkins->GetItemText(nStored)));
  const std::string next = Narrow(pSkins->GetItemText(nStored + 1));
  pv::test::KeyPress(VK_DOWN);
  pv::test::KeyPress(VK_RETURN);
  Idle();
  EXPECT_FALSE(pCombo->GetPopuped());
  EXPECT_EQ(Narrow(pCombo->GetEditText()), next);
  EXPECT_EQ(Narrow(Frame().PopupSettings().m_skinStyle), next);
}

TEST_F(RibbonFrame, AClickOnATabShowsItsGroupsPaintedAndHidesTheOthers) {
  for (int nTab : {1, 0, 1}) {
    SCOPED_TRACE(nTab);
    // What the program painted by itself once it idled.
    ClickTab(nTab);
    ASSERT_EQ(Ribbon()->GetCurSel(), nTab);
    CTKRibbonGroups* pGroups = Ribbon()->GetTab(nTab)->GetGroups();
    for (int g = 0; g < pGroups->GetCount(); ++g) {
      CTKRibbonGroup* pGroup = pGroups->GetAt(g);
      SCOPED_TRACE(Narrow(pGroup->GetCaption()));
      ASSERT_FALSE(pGroup->GetRect().IsRectEmpty());
      EXPECT_GT(InkIn(RibbonHwnd(), pGroup->GetCaptionRect()), 3);
      // Every control of the group lies inside it and shows.
      for (int i = 0; i < pGroup->GetCount(); ++i) {
        CTKControl* pControl = pGroup->GetAt(i);
        SCOPED_TRACE(pControl->GetID());
        EXPECT_TRUE(pControl->IsVisible());
        CRect rcInside;
        EXPECT_TRUE(rcInside.IntersectRect(pControl->GetRect(), pGroup->GetRect()));
      }
    }
    // The other tab's controls are hidden.
    CTKRibbonGroups* pOther = Ribbon()->GetTab(1 - nTab)->GetGroups();
    for (int g = 0; g < pOther->GetCount(); ++g)
      for (int i = 0; i < pOther->GetAt(g)->GetCount(); ++i) EXPECT_FALSE(pOther->GetAt(g)->GetAt(i)->IsVisible());
  }
}

TEST_F(RibbonFrame, AButtonRunsItsCommandAndTheFrameKeepsNoMenuWithAFormOpen) {
  ASSERT_EQ(::GetWindow(Frame().m_hWndMDIClient, GW_CHILD), nullptr);
  ClickControl(RibbonControl(ID_OPEN_COUNT));
  Idle();
  CMDIChildWnd* pChild = Frame().MDIGetActive();
  ASSERT_NE(pChild, nullptr) << "Count opened its form";
  EXPECT_NE(dynamic_cast<CFinancialView*>(pChild->GetActiveView()), nullptr);
  // The frame keeps no menu of its own with a form open either.
  EXPECT_EQ(::GetMenu(Frame().m_hWnd), nullptr);
}

TEST_F(RibbonFrame, AGalleryOpensFromItsFieldAndTheItemPickedBecomesTheSetting) {
  ClickTab(1);
  auto* pStyle = dynamic_cast<CTKControlComboBox*>(RibbonControl(ID_POP_STYLE));
  ASSERT_NE(pStyle, nullptr);
  // The field's drop-down button, at its right end.
  CTKControlGallery* pGallery = OpenCombo(ID_POP_STYLE);
  ASSERT_NE(pGallery, nullptr);
  auto* pDropDown = pGallery->GetParent();
  ASSERT_EQ(pGallery->GetItemCount(), 10);
  // "Blue", the fifth item.
  EXPECT_EQ(Narrow(pGallery->GetItemText(4)), "Blue");
  ClickAt(ScreenCentre(pDropDown->GetSafeHwnd(), pGallery->GetItemDrawRect(4)));
  Idle();
  EXPECT_FALSE(pStyle->GetPopuped());
  EXPECT_EQ(Narrow(pStyle->GetEditText()), "Blue");
  EXPECT_EQ(Narrow(Frame().PopupSettings().m_popStyle), "Blue");
  EXPECT_TRUE(Frame().Reminders().Popups().m_style == PopupStyle::Blue);
}

// The galleries' items are made when a gallery first shows them: the start
// makes none. The enquiry field's drop-down, opened by a click, lists its
// ranges, painted; the skin field's opens on the stored skin, selected.
TEST_F(RibbonFrame, AFieldsGalleryListsItsItemsWhenFirstOpenedOnTheStoredOne) {
  CMainFrame& frame = Frame();
  CTKControlGalleryItems* const all[] = {
      frame.Galleries().Items(ID_GALLERY_SHAPES),        frame.Galleries().Items(ID_GALLERY_STYLES),
      frame.Galleries().Items(ID_GALLERY_STYLESET),      frame.Galleries().Items(ID_GALLERY_THEMECOLORS),
      frame.Galleries().Items(ID_GALLERY_THEMEFONTS),    frame.Galleries().Items(ID_GALLERY_FONTCOLOR),
      frame.Galleries().Items(ID_GALLERY_BACKCOLOR),     frame.Galleries().Items(ID_GALLERY_FONTFACE),
      frame.Galleries().Items(ID_GALLERY_FONTSIZE),      frame.Galleries().Items(ID_GALLERY_COLUMNS),
      frame.Galleries().Items(ID_ENQUIRY_RANGE_GALLERY), frame.Galleries().Items(ID_BACKGROUND_GALLERY),
      frame.Galleries().Items(ID_POP_STYLE_GALLERY),     frame.Galleries().Items(ID_POP_EFFECT_GALLERY),
      frame.Galleries().Items(ID_POP_SPEED_GALLERY),     frame.Galleries().Items(ID_SKIN_STYLE_GALLERY),
      frame.Galleries().Items(ID_SKIN_SIZE_GALLERY)};
  for (size_t i = 0; i < std::size(all); ++i) {
    ASSERT_NE(all[i], nullptr) << i;
    EXPECT_TRUE(all[i]->IsFillPending()) << i;
  }

  // Opens the field's drop-down by its button; its gallery, shown.
  auto open = [&](int nId) -> CTKControlGallery* {
    CTKControlGallery* pGallery = OpenCombo(nId);
    if (!pGallery) return nullptr;
    ::RedrawWindow(pGallery->GetParent()->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    pv::test::PumpUntilIdle();
    return pGallery;
  };

  CTKControlGallery* pRanges = open(IDC_ENQUIRY_RANGE);
  ASSERT_NE(pRanges, nullptr);
  ASSERT_EQ(pRanges->GetItemCount(), 8);
  EXPECT_EQ(Narrow(pRanges->GetItemText(0)), "tasktitle");
  EXPECT_EQ(Narrow(pRanges->GetItemText(7)), "content");
  const HWND hwndRanges = pRanges->GetParent()->GetSafeHwnd();
  for (int i = 0; i < 8; ++i) {
    const CRect rcItem = pRanges->GetItemDrawRect(i);
    if (rcItem.IsRectEmpty()) continue;  // scrolled out of view
    EXPECT_GT(InkIn(hwndRanges, rcItem), 3) << i;
  }
  EXPECT_FALSE(pRanges->GetItemDrawRect(0).IsRectEmpty());
  // Only what was shown was made.
  EXPECT_TRUE(frame.Galleries().Items(ID_GALLERY_FONTFACE)->IsFillPending());
  EXPECT_TRUE(frame.Galleries().Items(ID_SKIN_STYLE_GALLERY)->IsFillPending());
  pv::test::KeyPress(VK_ESCAPE);
  pv::test::KeyPress(VK_ESCAPE);
  Loop();

  ClickTab(1);
  CTKControlGallery* pSkins = open(ID_SKIN_STYLE);
  ASSERT_NE(pSkins, nullptr);
  ASSERT_EQ(pSkins->GetItemCount(), 8);
  const int nStored = pSkins->GetSelectedItem();
  ASSERT_GE(nStored, 0);
  EXPECT_EQ(Narrow(pSkins->GetItemText(nStored)), "Office 2010 Black");
  // The stored skin shows selected: its row's face is not the others'.
  const HWND hwndSkins = pSkins->GetParent()->GetSafeHwnd();
  const CRect rcStored = pSkins->GetItemDrawRect(nStored);
  const CRect rcOther = pSkins->GetItemDrawRect(nStored == 0 ? 1 : 0);
  ASSERT_FALSE(rcStored.IsRectEmpty());
  ASSERT_FALSE(rcOther.IsRectEmpty());
  EXPECT_NE(pv::test::WindowPixel(hwndSkins, rcStored.right - 3, rcStored.CenterPoint().y),
            pv::test::WindowPixel(hwndSkins, rcOther.right - 3, rcOther.CenterPoint().y));
  pv::test::KeyPress(VK_ESCAPE);
  pv::test::KeyPress(VK_ESCAPE);
  Loop();
}

TEST_F(RibbonFrame, TheRibbonMinimisesAndComesBackByItsButtons) {
  CRect rcRibbon;
  ::GetWindowRect(RibbonHwnd(), &rcRibbon);
  const int nFull = rcRibbon.Height();
  // Only one of the two buttons shows at a time.
  struct Step {
    int nClick;
    BOOL bMinimized;
  };
  for (const Step& step : {Step{ID_RIBBON_MINIMIZE, TRUE}, Step{ID_RIBBON_EXPAND, FALSE}}) {
    SCOPED_TRACE(step.nClick);
    CTKControl* pButton = RibbonControl(step.nClick);
    ASSERT_TRUE(pButton->IsVisible());
    ClickControl(pButton);
    Idle();
    EXPECT_EQ(Ribbon()->IsMinimized(), step.bMinimized);
    EXPECT_NE(RibbonControl(ID_RIBBON_MINIMIZE)->IsVisible(), RibbonControl(ID_RIBBON_EXPAND)->IsVisible());
    EXPECT_EQ(RibbonControl(ID_RIBBON_EXPAND)->IsVisible(), step.bMinimized);
    ::GetWindowRect(RibbonHwnd(), &rcRibbon);
    if (step.bMinimized) {
      EXPECT_LT(rcRibbon.Height(), nFull - 40) << "only the tab row is left";
      EXPECT_FALSE(Ribbon()->GetTab(0)->GetGroups()->GetAt(0)->GetAt(0)->IsVisible());
    } else {
      EXPECT_EQ(rcRibbon.Height(), nFull);
      Repaint();
      CTKRibbonGroup* pWork = Ribbon()->GetTab(0)->GetGroups()->GetAt(0);
      EXPECT_GT(InkIn(RibbonHwnd(), pWork->GetCaptionRect()), 3);
    }
  }
}

TEST_F(RibbonFrame, TheContextMenuNamesTheCommandsItRunsAndOpensOnTheDocumentsArea) {
  CTKPopupBar* pMenu = Frame().GetContextMenu();
  ASSERT_NE(pMenu, nullptr);
  std::string items;
  for (int i = 0; i < pMenu->GetControlCount(); ++i) {
    CTKControl* pItem = pMenu->GetControl(i);
    items += (i ? "|" : "") + (pItem->GetBeginGroup() ? std::string("-") : std::string()) + Shown(pItem->GetCaption()) +
             "=" + std::to_string(pItem->GetID());
  }
  EXPECT_EQ(items.substr(0, items.find("|-Options")),
            "New Completed Task=333|New Scheduled Task=302|Delete Work=303|Rename Work=304|-Font...=32832|"
            "Paragraph...=32833|Bullets=32777");
  // The ribbon's buttons of those commands keep their own captions.
  EXPECT_EQ(Shown(RibbonControl(ID_NEW_COMPLETED)->GetCaption()), "Completed");
  EXPECT_EQ(Shown(RibbonControl(ID_WORK_RENAME)->GetCaption()), "Modify");
  EXPECT_EQ(Shown(RibbonControl(ID_WORK_DELETE)->GetCaption()), "Delete");
  // The mini tool bar's font fields have ids of their own.
  ASSERT_NE(Frame().MiniToolBar(), nullptr);
  CTKControls* pMini = Frame().MiniToolBar()->GetControls();
  EXPECT_EQ(pMini->GetAt(0)->GetID(), ID_MINIBAR_FONTFACE);
  EXPECT_EQ(pMini->GetAt(1)->GetID(), ID_MINIBAR_FONTSIZE);
  EXPECT_EQ(pMini->FindControl(ID_TASK_DELETE), nullptr);

  // A new task needs a work chosen in the tree: a new one, named in the
  // tree's editor, then clicked.
  EXPECT_FALSE(RibbonControl(ID_NEW_COMPLETED)->GetEnabled()) << "no work chosen";
  ASSERT_NE(worktreetest::NewWorkInTree(Frame(), u"Garden", [this] { Idle(); }), nullptr);
  EXPECT_TRUE(RibbonControl(ID_NEW_COMPLETED)->GetEnabled());

  // A right click on the empty documents' area opens it with the mini bar;
  // its first item opens a completed-task form for that work.
  CRect rcClient;
  ::GetClientRect(Frame().m_hWndMDIClient, &rcClient);
  const CPoint pt = ScreenCentre(Frame().m_hWndMDIClient, rcClient);
  pv::test::MouseMove(pt.x, pt.y);
  pv::test::Click(pt.x, pt.y, pv::test::Button::Right);
  pv::test::KeyPress(VK_DOWN);
  pv::test::KeyPress(VK_RETURN);
  Loop();
  Idle();
  CMDIChildWnd* pChild = Frame().MDIGetActive();
  ASSERT_NE(pChild, nullptr);
  EXPECT_EQ(Narrow(Frame().CurrentWorkText()), "Garden");
}

// The controls the frame makes while the command bars build bars from its
// menus: the style menu's galleries, the context menu's radio items.
TEST_F(RibbonFrame, MenusGetTheFramesGalleriesAndRadioItems) {
  ASSERT_NE(Frame().MiniToolBar(), nullptr);
  CTKControl* pStyles = Frame().MiniToolBar()->GetControls()->FindControl(ID_CHANGE_STYLES);
  ASSERT_NE(pStyles, nullptr);
  EXPECT_EQ(pStyles->GetType(), TKControlType::ButtonPopup);
  ASSERT_NE(pStyles->GetCommandBar(), nullptr);
  struct Gallery {
    int nId;
    CTKControlGalleryItems* pItems;
    CSize size;
  };
  const Gallery galleries[] = {
      {ID_GALLERY_STYLESET, Frame().Galleries().Items(ID_GALLERY_STYLESET), CSize(200, 156)},
      {ID_GALLERY_THEMECOLORS, Frame().Galleries().Items(ID_GALLERY_THEMECOLORS), CSize(200, 182)},
      {ID_GALLERY_THEMEFONTS, Frame().Galleries().Items(ID_GALLERY_THEMEFONTS), CSize(250, 322)}};
  CTKControls* pMenu = pStyles->GetCommandBar()->GetControls();
  ASSERT_EQ(pMenu->GetCount(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(galleries[i].nId);
    CTKCommandBar* pSub = pMenu->GetAt(i)->GetCommandBar();
    ASSERT_NE(pSub, nullptr);
    auto* pGallery = dynamic_cast<CTKControlGallery*>(pSub->GetControls()->GetAt(0));
    ASSERT_NE(pGallery, nullptr);
    EXPECT_EQ(pGallery->GetID(), galleries[i].nId);
    EXPECT_EQ(pGallery->GetGalleryItems(), galleries[i].pItems);
    EXPECT_EQ(pGallery->GetWidth(), galleries[i].size.cx);
    EXPECT_EQ(pGallery->GetHeight(), galleries[i].size.cy);
  }
  // Options > Style and Options > Font of the context menu.
  CTKPopupBar* pContext = Frame().GetContextMenu();
  ASSERT_NE(pContext, nullptr);
  CTKControl* pOptions = pContext->GetControl(pContext->GetControlCount() - 1);
  ASSERT_NE(pOptions->GetCommandBar(), nullptr);
  CTKControls* pOptionItems = pOptions->GetCommandBar()->GetControls();
  for (int nId : {2890, 2894, 2899, ID_FONT_SYSTEM, ID_FONT_EXTRA}) {
    CTKControl* pItem = pOptionItems->FindControl(TKControlType::Plain, nId, FALSE, TRUE);
    ASSERT_NE(pItem, nullptr) << nId;
    EXPECT_EQ(pItem->GetType(), TKControlType::RadioButton) << nId;
  }
  CTKControl* pAuto = pOptionItems->FindControl(TKControlType::Plain, ID_AUTO_RESIZE_ICONS, FALSE, TRUE);
  ASSERT_NE(pAuto, nullptr);
  EXPECT_EQ(pAuto->GetType(), TKControlType::Button);
}

// A transparency the pop-ups cannot take is refused and the stored one
// stays (it was stored before, and the next start read it back); a good
// one becomes the setting.
TEST_F(RibbonFrame, TheTransparencyFieldRefusesANumberOutsideOneTo255) {
  pv::MessageBoxRecorder boxes;
  ClickTab(1);
  auto* pField = dynamic_cast<CTKControlEdit*>(RibbonControl(ID_POP_TRANSPARENCY));
  ASSERT_NE(pField, nullptr);
  struct Case {
    const char16_t* typed;
    const char* stored;
    bool refused;
  };
  const Case cases[] = {{u"300", "255", true}, {u"0", "255", true}, {u"12a", "255", true}, {u"128", "128", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(CString(c.typed)));
    boxes.Clear();
    ClickControl(pField);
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
      EXPECT_EQ(Narrow(pField->GetEditText()), c.stored) << "the field shows the setting again";
    }
  }
}

// ---- the galleries' tables ----

// The shade of a colour as the user reads it: HSL lightness moved by p
// percent toward black or white.
COLORREF ExpectedShade(COLORREF clr, int p) {
  double r = GetRValue(clr) / 255.0, g = GetGValue(clr) / 255.0, b = GetBValue(clr) / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  double h = 0, s = 0, l = (mx + mn) / 2;
  if (mx != mn) {
    const double d = mx - mn;
    s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    if (mx == r) h = (g - b) / d + (g < b ? 6 : 0);
    else if (mx == g) h = (b - r) / d + 2;
    else h = (r - g) / d + 4;
    h /= 6;
  }
  l = p < 0 ? l * (1 + p / 100.0) : l + (1 - l) * p / 100.0;
  auto hue = [](double p1, double q, double t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p1 + (q - p1) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p1 + (q - p1) * (2.0 / 3 - t) * 6;
    return p1;
  };
  if (s == 0) r = g = b = l;
  else {
    const double q = l < 0.5 ? l * (1 + s) : l + s - l * s, p1 = 2 * l - q;
    r = hue(p1, q, h + 1.0 / 3);
    g = hue(p1, q, h);
    b = hue(p1, q, h - 1.0 / 3);
  }
  return RGB(static_cast<int>(std::lround(r * 255)), static_cast<int>(std::lround(g * 255)),
             static_cast<int>(std::lround(b * 255)));
}

bool Near(COLORREF a, COLORREF b) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= 1 && std::abs(GetGValue(a) - GetGValue(b)) <= 1 &&
         std::abs(GetBValue(a) - GetBValue(b)) <= 1;
}

TEST_F(RibbonFrame, TheFontColourGridFollowsTheThemeChosenInTheColoursGallery) {
  CTKControlGalleryItems* pGrid = Frame().Galleries().Items(ID_GALLERY_FONTCOLOR);
  ASSERT_NE(pGrid, nullptr);
  using ribbongallery::ThemeColours;
  struct Case {
    ThemeColours theme;
    int nRow;
    int nColumn;
    const char* tip;
  };
  const Case cases[] = {
      {ThemeColours::Office, 0, 0, "White, Background 1"},
      {ThemeColours::Office, 1, 4, "Blue, Accent 1, Lighter 80%"},
      {ThemeColours::Office, 5, 1, "Black, Text 1, Lighter 5%"},
      {ThemeColours::Office, 4, 9, "Orange, Accent 6, Darker 25%"},
      {ThemeColours::Office, 5, 2, "Tan, Background 2, Darker 90%"},
      {ThemeColours::Grayscale, 1, 5, "Accent 2, Lighter 80%"},
      {ThemeColours::Grayscale, 0, 0, "White, Background 1"},
      {ThemeColours::Deluxe, 3, 3, "Text 2, Lighter 40%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tip);
    Frame().Galleries().FillFontColorItems(c.theme);
    // "Theme Colors", 60 swatches, "Standard Colors", 10 swatches.
    ASSERT_EQ(pGrid->GetItemCount(), 1 + 60 + 1 + 10);
    EXPECT_TRUE(pGrid->GetItem(0)->IsLabel());
    EXPECT_EQ(Narrow(pGrid->GetItem(61)->GetCaption()), "Standard Colors");
    auto* pSwatch = dynamic_cast<CGalleryItemFontColor*>(pGrid->GetItem(1 + c.nRow * 10 + c.nColumn));
    ASSERT_NE(pSwatch, nullptr);
    EXPECT_EQ(Narrow(pSwatch->GetToolTip()), c.tip);
    const COLORREF base = ribbongallery::ThemeColour(c.theme, c.nColumn).rgb;
    const COLORREF expected =
        c.nRow == 0 ? base : ExpectedShade(base, ribbongallery::kShadePercent[c.nColumn][c.nRow - 1]);
    EXPECT_TRUE(Near(pSwatch->GetColor(), expected))
        << std::hex << pSwatch->GetColor() << " against " << expected;
    EXPECT_EQ(pSwatch->IsTop(), c.nRow <= 1);
    EXPECT_EQ(pSwatch->IsBottom(), c.nRow == 0 || c.nRow == 5);
  }
  // Grayscale names no colours but white and black.
  Frame().Galleries().FillFontColorItems(ThemeColours::Grayscale);
  for (int i = 1; i <= 60; ++i) {
    const std::string tip = Narrow(pGrid->GetItem(i)->GetToolTip());
    const int nColumn = (i - 1) % 10;
    if (nColumn >= 2) {
      EXPECT_EQ(tip.find(','),
                tip.find(", Lighter") == std::string::npos ? tip.find(", Darker") : tip.find(", Lighter"))
          << tip;
    }
  }
}

// A set picked in the mini tool bar's colours gallery (Change Styles >
// Colors) becomes the font colour grid's theme; the gallery lists the
// sets under their numbers, and the fonts gallery the pairs under theirs.
TEST_F(RibbonFrame, ASetPickedInTheColoursGalleryGivesTheFontColourGridItsColours) {
  ASSERT_NE(Frame().MiniToolBar(), nullptr);
  CTKControl* pStyles = Frame().MiniToolBar()->GetControls()->FindControl(ID_CHANGE_STYLES);
  ASSERT_NE(pStyles, nullptr);
  ASSERT_NE(pStyles->GetCommandBar(), nullptr);
  CTKControls* pMenu = pStyles->GetCommandBar()->GetControls();
  ASSERT_EQ(pMenu->GetCount(), 3);
  auto gallery = [&](int i) -> CTKControlGallery* {
    CTKCommandBar* pSub = pMenu->GetAt(i)->GetCommandBar();
    return pSub ? dynamic_cast<CTKControlGallery*>(pSub->GetControls()->GetAt(0)) : nullptr;
  };
  CTKControlGallery* pColours = gallery(1);
  CTKControlGallery* pFonts = gallery(2);
  ASSERT_NE(pColours, nullptr);
  ASSERT_NE(pFonts, nullptr);
  // "Built-In", then each set and pair under its number.
  ASSERT_EQ(pColours->GetItemCount(), 1 + ribbongallery::kThemeCount);
  ASSERT_EQ(pFonts->GetItemCount(), 1 + ribbongallery::kThemeCount);
  const char* const colourNames[] = {"Office", "Grayscale", "Apex", "Aspect", "Civic", "Concourse", "Currency", "Deluxe"};
  const char* const fontNames[] = {"Office", "Apex", "Aspect", "Civic", "Concourse", "Currency", "Deluxe", "Equity"};
  for (int i = 0; i < ribbongallery::kThemeCount; ++i) {
    EXPECT_EQ(pColours->GetItem(1 + i)->GetID(), i);
    EXPECT_EQ(Narrow(pColours->GetItem(1 + i)->GetCaption()), colourNames[i]);
    EXPECT_EQ(pFonts->GetItem(1 + i)->GetID(), i);
    EXPECT_EQ(Narrow(pFonts->GetItem(1 + i)->GetCaption()), fontNames[i]);
  }
  CTKControlGalleryItems* pGrid = Frame().Galleries().Items(ID_GALLERY_FONTCOLOR);
  ASSERT_NE(pGrid, nullptr);
  auto accent1 = [&] { return dynamic_cast<CGalleryItemFontColor*>(pGrid->GetItem(1 + 4)); };
  ASSERT_NE(accent1(), nullptr);
  EXPECT_EQ(accent1()->GetColor(), RGB(79, 129, 189)) << "the start's set, Office";
  EXPECT_EQ(Narrow(accent1()->GetToolTip()), "Blue, Accent 1");
  // Apex, the third set, chosen as a click on it chooses it.
  pColours->SetSelectedItem(1 + 2);
  pColours->OnExecute();
  Idle();
  EXPECT_EQ(Frame().Galleries().CheckedItem(ID_GALLERY_THEMECOLORS), 2);
  ASSERT_NE(accent1(), nullptr);
  EXPECT_EQ(accent1()->GetColor(), RGB(206, 185, 102));
  EXPECT_EQ(Narrow(accent1()->GetToolTip()), "Accent 1");
  // Civic, the fourth font pair, kept as the fonts gallery's choice; the
  // colour grid keeps its set.
  EXPECT_EQ(Frame().Galleries().CheckedItem(ID_GALLERY_THEMEFONTS), 0);
  pFonts->SetSelectedItem(1 + 3);
  pFonts->OnExecute();
  Idle();
  EXPECT_EQ(Frame().Galleries().CheckedItem(ID_GALLERY_THEMEFONTS), 3);
  EXPECT_EQ(Frame().Galleries().CheckedItem(ID_GALLERY_THEMECOLORS), 2);
  ASSERT_NE(accent1(), nullptr);
  EXPECT_EQ(accent1()->GetColor(), RGB(206, 185, 102));
}

TEST_F(RibbonFrame, TheFontFacesStartWithTheRecentFacesAndTheHighlightColoursCarryTheirNames) {
  CTKControlGalleryItems* pFaces = Frame().Galleries().Items(ID_GALLERY_FONTFACE);
  ASSERT_NE(pFaces, nullptr);
  ASSERT_GT(pFaces->GetItemCount(), 2);
  EXPECT_EQ(Narrow(pFaces->GetItem(0)->GetCaption()), "Recently Used Fonts");
  EXPECT_TRUE(pFaces->GetItem(0)->IsLabel());
  // The faces installed of "Arial" and "Tahoma" follow, then "All Fonts".
  int nAll = 1;
  while (nAll < pFaces->GetItemCount() && !pFaces->GetItem(nAll)->IsLabel()) ++nAll;
  ASSERT_LT(nAll, pFaces->GetItemCount());
  EXPECT_EQ(Narrow(pFaces->GetItem(nAll)->GetCaption()), "All Fonts");
  EXPECT_LE(nAll, 3);
  const char* recent[] = {"Arial", "Tahoma"};
  for (int i = 1, k = 0; i < nAll; ++i) {
    const std::string face = Narrow(pFaces->GetItem(i)->GetCaption());
    while (k < 2 && face != recent[k]) ++k;
    EXPECT_LT(k, 2) << face;
    // Only an installed face: it is also among all the system's faces.
    bool bInstalled = false;
    for (int j = nAll + 1; j < pFaces->GetItemCount(); ++j)
      bInstalled = bInstalled || Narrow(pFaces->GetItem(j)->GetCaption()) == face;
    EXPECT_TRUE(bInstalled) << face;
  }
  EXPECT_GT(pFaces->GetItemCount(), nAll + 1) << "every face of the system";
  // And an installed one of them is never left out.
  for (const char* face : recent) {
    bool bInstalled = false, bRecent = false;
    for (int j = nAll + 1; j < pFaces->GetItemCount(); ++j)
      bInstalled = bInstalled || Narrow(pFaces->GetItem(j)->GetCaption()) == face;
    for (int j = 1; j < nAll; ++j) bRecent = bRecent || Narrow(pFaces->GetItem(j)->GetCaption()) == face;
    EXPECT_EQ(bRecent, bInstalled) << face;
  }

  CTKControlGalleryItems* pBack = Frame().Galleries().Items(ID_GALLERY_BACKCOLOR);
  ASSERT_NE(pBack, nullptr);
  ASSERT_EQ(pBack->GetItemCount(), 15);
  EXPECT_EQ(Narrow(pBack->GetItem(0)->GetToolTip()), "Yellow");
  EXPECT_EQ(Narrow(pBack->GetItem(13)->GetToolTip()), "Gray-25%");
  EXPECT_EQ(Narrow(pBack->GetItem(14)->GetToolTip()), "Black");
}

}  // namespace

namespace {

// The tips shown now, by what they name.
std::map<const CCmdTarget*, std::string> ShownTips(CTKCommandBars* pBars) {
  std::map<const CCmdTarget*, std::string> tips;
  for (int i = 0; i < pBars->GetKeyboardTipCount(); ++i) {
    CTKCommandBarKeyboardTip* pTip = pBars->GetKeyboardTip(i);
    if (pTip->m_bVisible) tips[pTip->m_pOwner] = Narrow(pTip->m_strTip);
  }
  return tips;
}

// Every tip box is on the screen with its letters painted in it.
void ExpectTipsPainted(CTKCommandBars* pBars) {
  ASSERT_GT(pBars->GetKeyboardTipCount(), 0);
  for (int i = 0; i < pBars->GetKeyboardTipCount(); ++i) {
    CTKCommandBarKeyboardTip* pTip = pBars->GetKeyboardTip(i);
    const HWND hwnd = pTip->GetSafeHwnd();
    ASSERT_TRUE(hwnd && ::IsWindowVisible(hwnd)) << Narrow(pTip->m_strTip);
    ::UpdateWindow(hwnd);
    CRect rc;
    ::GetClientRect(hwnd, &rc);
    const COLORREF face = pv::test::WindowPixel(hwnd, 2, rc.Height() / 2);
    int nInk = 0;
    for (int y = 1; y < rc.bottom - 1; ++y)
      for (int x = 1; x < rc.right - 1; ++x) nInk += pv::test::WindowPixel(hwnd, x, y) != face;
    EXPECT_GT(nInk, 3) << "letters of " << Narrow(pTip->m_strTip);
  }
}

}  // namespace

// Alt in the running program: tips over the tabs and the quick-access
// controls; a tab's letter selects it and labels its groups' controls.
TEST_F(RibbonFrame, AltShowsKeyTipsAndATabsLetterOpensItsControlsTips) {
  CTKCommandBars* pBars = Frame().GetCommandBars();
  CTKControl* pQuick = Ribbon()->GetQuickAccessControls()->AddByType(TKControlType::Button, ID_OPEN_COUNT);
  Ribbon()->OnRecalcLayout();
  Idle();
  ASSERT_TRUE(pQuick->IsVisible());
  pv::test::KeyPress(VK_MENU);
  Loop();
  ASSERT_TRUE(Ribbon()->IsTrackingMode());
  auto tips = ShownTips(pBars);
  EXPECT_EQ(tips[pQuick], "1");
  EXPECT_EQ(tips[Ribbon()->GetTab(0)], "P");
  EXPECT_EQ(tips[Ribbon()->GetTab(1)], "S");
  ExpectTipsPainted(pBars);

  pv::test::KeyPress('S');
  Loop();
  EXPECT_EQ(Ribbon()->GetCurSel(), 1);
  tips = ShownTips(pBars);
  ASSERT_FALSE(tips.empty());
  // Only the Settings tab's controls are labelled now.
  int nSettings = 0;
  CTKRibbonGroups* pGroups = Ribbon()->GetTab(1)->GetGroups();
  for (const auto& [pOwner, strTip] : tips) {
    bool bInTab = false;
    for (int g = 0; g < pGroups->GetCount(); ++g)
      for (int i = 0; i < pGroups->GetAt(g)->GetCount(); ++i) bInTab |= pGroups->GetAt(g)->GetAt(i) == pOwner;
    EXPECT_TRUE(bInTab) << strTip;
    nSettings += bInTab;
  }
  EXPECT_GE(nSettings, 5);
  ExpectTipsPainted(pBars);
  pv::test::KeyPress(VK_ESCAPE);
  pv::test::KeyPress(VK_ESCAPE);
  Loop();
  EXPECT_FALSE(Ribbon()->IsTrackingMode());
  EXPECT_EQ(pBars->GetKeyboardTipCount(), 0);
}

// The ribbon's right-click menu in the program: Add puts a copy of the
// button on the quick-access toolbar, Show Below moves the toolbar under
// the groups, Remove takes the copy away.
TEST_F(RibbonFrame, TheRightClickMenuAddsShowsBelowAndRemovesQuickAccessControls) {
  auto rightClick = [&](CTKControl* pControl, UINT vkItem) {
    const CPoint pt = ScreenCentre(RibbonHwnd(), pControl->GetRect());
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::Click(pt.x, pt.y, pv::test::Button::Right);
    // The item by its access key, as the user would choose it.
    pv::test::KeyPress(vkItem);
    Loop();
    Ribbon()->OnRecalcLayout();
    Idle();
    Repaint();
  };
  CTKRibbonQuickAccessControls* pQuick = Ribbon()->GetQuickAccessControls();
  ASSERT_EQ(pQuick->GetCount(), 0);
  CTKControl* pCount = RibbonControl(ID_OPEN_COUNT);
  rightClick(pCount, 'A');
  ASSERT_EQ(pQuick->GetCount(), 1);
  CTKControl* pCopy = pQuick->GetAt(0);
  EXPECT_EQ(pCopy->GetID(), ID_OPEN_COUNT);
  EXPECT_NE(pCopy, pCount);
  ASSERT_TRUE(pCopy->IsVisible());
  EXPECT_LE(pCopy->GetRect().bottom, Ribbon()->GetCaptionRect().bottom);
  EXPECT_GT(InkIn(RibbonHwnd(), pCopy->GetRect()), 10) << "its icon shows";

  // A second Add of the same command is refused.
  rightClick(pCount, 'A');
  CTKCommandBars::ClosePopups();
  Loop();
  EXPECT_EQ(pQuick->GetCount(), 1);

  rightClick(RibbonControl(ID_OPEN_ENQUIRY), 'S');
  EXPECT_TRUE(Ribbon()->IsQuickAccessBelow());
  ASSERT_TRUE(pCopy->IsVisible());
  EXPECT_GE(pCopy->GetRect().top, Ribbon()->GetGroupsRect().bottom);
  EXPECT_GT(InkIn(RibbonHwnd(), pCopy->GetRect()), 10);

  rightClick(pCopy, 'R');
  EXPECT_EQ(pQuick->GetCount(), 0);
}

// The quick-access toolbar is part of what the frame stores at close: a new
// frame on the same settings shows the same controls, below the ribbon.
TEST_F(RibbonFrame, TheQuickAccessToolbarSurvivesARestart) {
  auto* pOld = &Frame();
  CTKRibbonQuickAccessControls* pQuick = Ribbon()->GetQuickAccessControls();
  pQuick->AddByType(TKControlType::Button, ID_OPEN_COUNT);
  pQuick->AddByType(TKControlType::Button, ID_TASK_SAVE);
  Ribbon()->SetQuickAccessBelow(TRUE);
  Idle();
  ::SendMessage(pOld->GetSafeHwnd(), WM_CLOSE, 0, 0);
  pv::test::PumpUntilIdle();
  pv::test::TakeQuit();
  ASSERT_FALSE(m_app->m_pMainWnd && ::IsWindow(m_app->m_pMainWnd->GetSafeHwnd()));

  auto* pFrame = new CMainFrame;
  ASSERT_TRUE(pFrame->LoadFrame(IDR_PRAVENORFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, nullptr));
  m_app->m_pMainWnd = pFrame;
  pFrame->ShowWindow(SW_RESTORE);
  pFrame->SetWindowPos(nullptr, 0, 0, 1200, 700, SWP_NOZORDER | SWP_NOACTIVATE);
  Idle();
  CTKRibbonQuickAccessControls* pLoaded = Ribbon()->GetQuickAccessControls();
  ASSERT_EQ(pLoaded->GetCount(), 2);
  EXPECT_EQ(pLoaded->GetAt(0)->GetID(), ID_OPEN_COUNT);
  EXPECT_EQ(pLoaded->GetAt(1)->GetID(), ID_TASK_SAVE);
  EXPECT_TRUE(Ribbon()->IsQuickAccessBelow());
  Ribbon()->OnRecalcLayout();
  Idle();
  Repaint();
  ASSERT_TRUE(pLoaded->GetAt(0)->IsVisible());
  EXPECT_GT(InkIn(RibbonHwnd(), pLoaded->GetAt(0)->GetRect()), 10);
}

// A group put on the quick-access toolbar from its caption's menu is
// stored at every close: it is there after each of three restarts, drawn.
TEST_F(RibbonFrame, AGroupOnTheQuickAccessToolbarSurvivesEveryRestart) {
  CTKRibbonGroup* pDisplay = Ribbon()->FindGroup(ID_GROUP_DISPLAY);
  ASSERT_NE(pDisplay, nullptr);
  const CPoint pt = ScreenCentre(RibbonHwnd(), pDisplay->GetCaptionRect());
  pv::test::MouseMove(pt.x, pt.y);
  pv::test::Click(pt.x, pt.y, pv::test::Button::Right);
  // "Add to Quick Access Toolbar" by its access key.
  pv::test::KeyPress('A');
  Loop();
  ASSERT_EQ(Ribbon()->GetQuickAccessControls()->GetCount(), 1);
  for (int nStart = 1; nStart <= 3; ++nStart) {
    SCOPED_TRACE(nStart);
    // Closed by the user with nothing touched since the start.
    ::SendMessage(Hwnd(), WM_CLOSE, 0, 0);
    pv::test::PumpUntilIdle();
    ASSERT_EQ(Hwnd(), nullptr);
    Stop();
    Start(nullptr);
    CTKRibbonQuickAccessControls* pQuick = Ribbon()->GetQuickAccessControls();
    ASSERT_EQ(pQuick->GetCount(), 1);
    CTKControl* pCopy = pQuick->GetAt(0);
    EXPECT_TRUE(pCopy->IsKindOf(RUNTIME_CLASS(CTKRibbonGroupControlPopup)));
    EXPECT_EQ(pCopy->GetID(), ID_GROUP_DISPLAY);
    Ribbon()->OnRecalcLayout();
    Idle();
    Repaint();
    ASSERT_TRUE(pCopy->IsVisible());
    EXPECT_LE(pCopy->GetRect().bottom, Ribbon()->GetCaptionRect().bottom) << "on the toolbar in the caption";
    EXPECT_GT(InkIn(RibbonHwnd(), pCopy->GetRect()), 10) << "its icon shows";
  }
}

// The quick-access toolbar's customise dialog is not built: neither the
// ribbon's right-click menu nor the customise button's menu offers it,
// and the other items stay.
TEST_F(RibbonFrame, TheQuickAccessMenusOfferNoCustomiseDialog) {
  // What each menu shows as it opens: the captions of its visible items
  // (the tool-bar list, without one, shows nothing).
  static std::vector<std::string>* s_pShown = nullptr;
  std::vector<std::string> shown;
  s_pShown = &shown;
  static HWND s_hwndFrame = nullptr;
  s_hwndFrame = Hwnd();
  HHOOK hook = ::SetWindowsHookExW(
      WH_CALLWNDPROCRET,
      [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
        const auto* pMsg = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
        if (code == HC_ACTION && pMsg->hwnd == s_hwndFrame && pMsg->message == kTKRibbonContextMenu && s_pShown) {
          std::string items;
          CTKControls* pItems = reinterpret_cast<CTKPopupBar*>(pMsg->lParam)->GetControls();
          for (int i = 0; i < pItems->GetCount(); ++i)
            if (pItems->GetAt(i)->IsVisible() && !pItems->GetAt(i)->GetCaption().IsEmpty())
              items += Shown(pItems->GetAt(i)->GetCaption()) + "|";
          s_pShown->push_back(items);
        }
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
      },
      nullptr, ::GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  // The right click on a button, then a click on the customise button;
  // each menu closed again by Escape.
  const CPoint ptButton = ScreenCentre(RibbonHwnd(), RibbonControl(ID_OPEN_COUNT)->GetRect());
  pv::test::MouseMove(ptButton.x, ptButton.y);
  pv::test::Click(ptButton.x, ptButton.y, pv::test::Button::Right);
  pv::test::KeyPress(VK_ESCAPE);
  Loop();
  CTKCommandBars::ClosePopups();
  Loop();
  ClickAt(ScreenCentre(RibbonHwnd(), Ribbon()->GetControlQuickAccess()->GetRect()));
  pv::test::KeyPress(VK_ESCAPE);
  Loop();
  CTKCommandBars::ClosePopups();
  Loop();
  ::UnhookWindowsHookEx(hook);
  s_pShown = nullptr;
  const std::vector<std::string> expected = {
      "Add to Quick Access Toolbar|Show Quick Access Toolbar Below the Ribbon|Minimize the Ribbon|",
      "Show Quick Access Toolbar Below the Ribbon|Minimize the Ribbon|"};
  EXPECT_EQ(shown, expected);
}

// The controls the frame answers for while the application menu's bars are
// built from menus, by id and place.
TEST_F(RibbonFrame, TheApplicationMenusItemsGetTheirOwnControls) {
  struct Case {
    UINT nId;
    int nIndex;  // where the item stands in its menu
    const char* kind;
  };
  const Case cases[] = {
      {ID_RECENT_FILES, 0, "recent files"}, {ID_APP_EXIT, 1, "foot button"},    {ID_APP_OPTIONS, 2, "foot button"},
      {ID_WORK_NEW, 3, "plain"},            {ID_FILE_SAVE_AS, 4, "plain"},       {ID_FILE_SAVE_AS, 5, "save page"},
      {ID_PAGE_MESSAGES, 6, "messages page"},
  };
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  for (const Case& c : cases) menu.AppendMenu(MF_STRING, c.nId, u"Item");
  CTKPopupBar* pBar = CTKPopupBar::CreatePopupBar(Frame().GetCommandBars());
  pBar->GetControls()->LoadMenu(&menu);
  ASSERT_EQ(pBar->GetControlCount(), static_cast<int>(std::size(cases)));
  for (int i = 0; i < pBar->GetControlCount(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::to_string(c.nId) + " at " + std::to_string(c.nIndex));
    CTKControl* pControl = pBar->GetControl(i);
    EXPECT_EQ(pControl->GetID(), static_cast<int>(c.nId));
    const std::string kind = c.kind;
    EXPECT_EQ(dynamic_cast<CTKRibbonControlSystemRecentFileList*>(pControl) != nullptr, kind == "recent files");
    EXPECT_EQ(dynamic_cast<CTKRibbonControlSystemPopupBarButton*>(pControl) != nullptr, kind == "foot button");
    auto* pPage = dynamic_cast<CTKRibbonSystemPopupBarPage*>(pControl->GetCommandBar());
    EXPECT_EQ(pPage != nullptr, kind == "save page" || kind == "messages page");
    if (!pPage) continue;
    EXPECT_EQ(pControl->GetType(),
              kind == "save page" ? TKControlType::SplitButtonPopup : TKControlType::ButtonPopup);
    // The page: its heading first, at the page's width, then the menu's items.
    ASSERT_GT(pPage->GetControlCount(), 1);
    EXPECT_EQ(pPage->GetControl(0)->GetID(), kind == "save page" ? ID_SAVEAS_LABEL : ID_MESSAGES_LABEL);
    EXPECT_EQ(pPage->GetControl(0)->GetType(), TKControlType::Label);
    EXPECT_EQ(pPage->GetControl(0)->GetWidth(), 296);
  }
  pBar->InternalRelease();
}

namespace {

// Where the ribbon put each group and control of the shown tab: a line per
// group ("G caption rect reduced") then one per control ("id rect shown").
std::string LaidOut(CTKRibbonTab* pTab) {
  auto rect = [](const CRect& rc) {
    return std::to_string(rc.left) + "," + std::to_string(rc.top) + "," + std::to_string(rc.right) + "," +
           std::to_string(rc.bottom);
  };
  std::string text;
  CTKRibbonGroups* pGroups = pTab->GetGroups();
  for (int g = 0; g < pGroups->GetCount(); ++g) {
    CTKRibbonGroup* pGroup = pGroups->GetAt(g);
    text += "G " + Narrow(pGroup->GetCaption()) + " " + rect(pGroup->GetRect()) + (pGroup->IsReduced() ? " R" : "") +
            "\n";
    for (int i = 0; i < pGroup->GetCount(); ++i) {
      CTKControl* pControl = pGroup->GetAt(i);
      text += "  " + std::to_string(pControl->GetID()) + " " + rect(pControl->GetRect()) +
              (pControl->IsVisible() ? "" : " hidden") + "\n";
    }
  }
  return text;
}

// The layout the ribbon has always made, read off the running program:
// per frame width and tab, every group and control where it stood, the
// groups that give way at narrower widths reduced step by step.
constexpr struct {
  int nWidth;
  int nTab;
  const char* pszLayout;
} kReferenceLayouts[] = {
#include "ribbon_layout_reference.inc"
};

}  // namespace

TEST_F(RibbonFrame, EveryControlStandsWhereTheReferenceLayoutPutItAtEachWidth) {
  std::string dump;
  for (const auto& ref : kReferenceLayouts) {
    SCOPED_TRACE("width " + std::to_string(ref.nWidth) + " tab " + std::to_string(ref.nTab));
    Frame().SetWindowPos(nullptr, 0, 0, ref.nWidth, 700, SWP_NOZORDER | SWP_NOACTIVATE);
    Idle();
    if (Ribbon()->GetCurSel() != ref.nTab) ClickTab(ref.nTab);
    ASSERT_EQ(Ribbon()->GetCurSel(), ref.nTab);
    const std::string actual = LaidOut(Ribbon()->GetTab(ref.nTab));
    EXPECT_EQ(actual, ref.pszLayout);
    dump += "{" + std::to_string(ref.nWidth) + ", " + std::to_string(ref.nTab) + ", R\"(" + actual + ")\"},\n";
  }
  if (const char* pszOut = std::getenv("PRAVENOR_RIBBON_LAYOUT_OUT")) {
    FILE* f = std::fopen(pszOut, "w");
    ASSERT_NE(f, nullptr);
    std::fputs(dump.c_str(), f);
    std::fclose(f);
  }
}

// The frame reads a second stored state, "CommandBars3", after the first
// when it is made: what it holds is what the program shows. It is never
// written.
TEST_F(RibbonFrame, TheSecondStoredStateIsReadAfterTheFirst) {
  Ribbon()->SetQuickAccessBelow(TRUE);
  Idle();
  Frame().SaveCommandBars(CMainFrame::kCommandBarsProfile3);
  Ribbon()->SetQuickAccessBelow(FALSE);
  Idle();
  // Closed by the user: the first state is stored with the toolbar above.
  ::SendMessage(Hwnd(), WM_CLOSE, 0, 0);
  pv::test::PumpUntilIdle();
  Stop();
  Start(nullptr);
  EXPECT_TRUE(Ribbon()->IsQuickAccessBelow()) << "the second state wins";
}
