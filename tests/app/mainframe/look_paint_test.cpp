// The main window's look as it is painted: a start with a stored skin
// shows that skin, every part in its place, in the frame's very first
// paint (before the program's loop has run once), and a skin chosen while
// the program runs repaints the ribbon, the caption, the frame's border
// and the status bar without anything else asking for a paint.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/mainframe/mainframe.h"
#include "app/mainframe/ribbonids.h"
#include "frame_fixture.h"
#include "platform/window/test_input.h"
#include "toolkit/commandbars/combobox.h"
#include "toolkit/commandbars/controlgallery.h"
#include "toolkit/commandbars/controlgallery_popup.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/commandbars/statusbar.h"
#include "toolkit/ribbon/ribbonbar.h"
#include "toolkit/ribbon/ribbontab.h"

namespace look_paint_test {

// The Style commands of a skin whose colours are far from the first-start
// skin's, and of the first-start skin.
constexpr UINT kBlueStyle = 2896;
constexpr UINT kBlackStyle = 2898;

// Where a user sees the look, away from every caption and icon.
struct LookPixels {
  COLORREF tabRow = 0;       // the ribbon's tab row, at the second tab's left edge
  COLORREF groupsArea = 0;   // the groups' background right of the last group
  COLORREF captionRow = 0;   // the caption row, between the title and the buttons
  COLORREF frameBorder = 0;  // the frame's left border
  COLORREF statusBar = 0;    // the status bar, right of its text
  bool operator==(const LookPixels&) const = default;
};

std::ostream& operator<<(std::ostream& os, const LookPixels& p) {
  return os << std::hex << "tabs " << p.tabRow << " groups " << p.groupsArea << " caption " << p.captionRow
            << " border " << p.frameBorder << " status " << p.statusBar;
}

// The frame's parts as they are placed: the ribbon, the documents' area and
// the status bar, in the frame's client coordinates.
struct Placement {
  CRect ribbon, documents, status;
  bool operator==(const Placement&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Placement& p) {
  auto put = [&](const char* name, const CRect& rc) {
    os << name << " " << rc.left << "," << rc.top << " " << rc.Width() << "x" << rc.Height() << " ";
  };
  put("ribbon", p.ribbon);
  put("documents", p.documents);
  put("status", p.status);
  return os;
}

class LookPaint : public frametest::ProgramFrameWithStyles {
 protected:
  HWND StatusHwnd() { return ::GetDlgItem(Hwnd(), AFX_IDW_STATUS_BAR); }

  // The skin chosen as a user chooses it: from the Settings tab's Skin combo.
  void ChooseSkin(const char* pszSkin) {
    ClickTab(1);
    ChooseFromCombo(ID_SKIN_STYLE, pszSkin);
    ClickTab(0);
  }

  // The pixels as last painted: nothing is redrawn to read them.
  LookPixels Pixels() {
    LookPixels p;
    CTKRibbonBar* pRibbon = Ribbon();
    CRect rcRibbon;
    ::GetClientRect(RibbonHwnd(), &rcRibbon);
    const CRect rcTab = pRibbon->GetTab(1)->GetRect();
    p.tabRow = pv::test::WindowPixel(RibbonHwnd(), rcTab.left + 3, rcTab.CenterPoint().y);
    const CRect rcGroups = pRibbon->GetGroupsRect();
    p.groupsArea = pv::test::WindowPixel(RibbonHwnd(), rcRibbon.right - 12, rcGroups.CenterPoint().y);
    const CRect rcCaption = pRibbon->GetCaptionRect();
    p.captionRow = pv::test::WindowPixel(RibbonHwnd(), rcCaption.left + rcCaption.Width() * 2 / 3, rcCaption.CenterPoint().y);
    CRect rcFrame;
    ::GetWindowRect(Hwnd(), &rcFrame);
    p.frameBorder = pv::test::WindowPixelNc(Hwnd(), 1, rcFrame.Height() / 2);
    CRect rcStatus;
    ::GetClientRect(StatusHwnd(), &rcStatus);
    p.statusBar = pv::test::WindowPixel(StatusHwnd(), rcStatus.Width() / 2, rcStatus.Height() - 4);
    return p;
  }
  // Every part painted again, through the window manager.
  LookPixels RepaintedPixels() {
    ::RedrawWindow(Hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    pv::test::PumpUntilIdle();
    return Pixels();
  }
  // Every fifth pixel of the window, its frame included, as last painted.
  std::vector<COLORREF> WholeWindow() {
    CRect rc;
    ::GetWindowRect(Hwnd(), &rc);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < rc.Height(); y += 5)
      for (int x = 0; x < rc.Width(); x += 5) pixels.push_back(pv::test::WindowPixelNc(Hwnd(), x, y));
    return pixels;
  }
  // Every `step`-th pixel of a window's client area, as last painted.
  static std::vector<COLORREF> ClientPixels(HWND hwnd, int step) {
    CRect rc;
    ::GetClientRect(hwnd, &rc);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < rc.Height(); y += step)
      for (int x = 0; x < rc.Width(); x += step) pixels.push_back(pv::test::WindowPixel(hwnd, x, y));
    return pixels;
  }
  // A menu of no bars (it draws in the look pop-ups and tips share),
  // shown on the screen as a user sees it, every other pixel.
  static std::vector<COLORREF> LoneMenuPixels() {
    CTKPopupBar* pMenu = CTKPopupBar::CreatePopupBar(nullptr);
    pMenu->GetControls()->AddByType(TKControlType::Button, ID_FONT_EXTRA)->SetCaption(u"Extra");
    pMenu->GetControls()->AddByType(TKControlType::Button, ID_FONT_NORMAL)->SetCaption(u"Normal");
    std::vector<COLORREF> pixels;
    if (pMenu->PopupAt(200, 200)) {
      pv::test::PumpUntilIdle();
      pixels = ClientPixels(pMenu->GetSafeHwnd(), 2);
      pMenu->SetTrackingMode(TKTrackingMode::Off);
    }
    pMenu->InternalRelease();
    return pixels;
  }
  std::vector<COLORREF> WholeRibbon() { return ClientPixels(RibbonHwnd(), 3); }
  std::vector<COLORREF> WholeStatusBar() { return ClientPixels(StatusHwnd(), 2); }
  Placement Placed() {
    auto rectIn = [&](HWND hwnd) {
      CRect rc;
      ::GetWindowRect(hwnd, &rc);
      ::MapWindowPoints(nullptr, Hwnd(), reinterpret_cast<POINT*>(&rc), 2);
      return rc;
    };
    return Placement{rectIn(RibbonHwnd()), rectIn(Frame().m_hWndMDIClient), rectIn(StatusHwnd())};
  }
};

TEST_F(LookPaint, AStoredSkinIsWhatTheFirstPaintShowsWithEveryPartInItsPlace) {
  Start(nullptr);  // the fixture's Styles folder, for the restart too
  const LookPixels firstStartSkin = RepaintedPixels();
  ChooseSkin("Office 2010 Blue");
  // Kept at the close, with the window's size.
  Stop();

  // Started again: the window is shown and painted once, and the loop has
  // not run yet.
  Launch();
  ASSERT_NE(Hwnd(), nullptr);
  const LookPixels firstPaint = Pixels();
  const Placement firstPlaced = Placed();
  EXPECT_NE(firstPaint.tabRow, firstStartSkin.tabRow) << "the stored skin, not the first-start one";
  EXPECT_NE(firstPaint.groupsArea, firstStartSkin.groupsArea);
  // Nothing moves once the program idles, and a full repaint paints what
  // the first paint did.
  Idle();
  EXPECT_EQ(Placed(), firstPlaced);
  EXPECT_EQ(RepaintedPixels(), firstPaint);
}

// The skin and font size chosen at run time, kept at the close, are what
// the next start's very first paint shows, every part in its place; once
// the program idles, the ribbon is what it was when they were chosen.
TEST_F(LookPaint, AStoredSkinAndFontSizeFirstPaintAsTheyDidWhenChosen) {
  struct Case {
    const char* skin;
    UINT fontSize;
  };
  const Case cases[] = {{"Office 2010 Blue", ID_FONT_EXTRA},
                        {"Office 2010 Silver", ID_FONT_LARGE},
                        {"Office 2010 Black", ID_FONT_NORMAL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skin);
    Start(nullptr);  // the fixture's Styles folder, for the restart too
    ChooseSkin(c.skin);
    Frame().SendMessage(WM_COMMAND, c.fontSize);
    pv::test::MouseMove(0, 0);  // no tab hot
    Idle();
    const LookPixels chosen = Pixels();
    const Placement chosenPlaced = Placed();
    const std::vector<COLORREF> chosenRibbon = WholeRibbon();
    const std::vector<COLORREF> chosenStatus = WholeStatusBar();
    Stop();

    Launch();
    ASSERT_NE(Hwnd(), nullptr);
    EXPECT_EQ(Pixels(), chosen) << "the first paint";
    EXPECT_EQ(Placed(), chosenPlaced);
    Idle();
    EXPECT_TRUE(WholeRibbon() == chosenRibbon) << "every caption and icon in its size and look";
    EXPECT_TRUE(WholeStatusBar() == chosenStatus) << "every pane as wide as its text in the chosen size";
    Stop();
  }
}

TEST_F(LookPaint, ASkinOrFontSizeChosenWhileRunningRepaintsEveryPart) {
  Start();
  const LookPixels before = RepaintedPixels();
  struct Case {
    const char* name;
    UINT command;
  };
  const Case cases[] = {{"Office 2010 Blue", kBlueStyle},
                        {"Extra font", ID_FONT_EXTRA},
                        {"Office 2010 Black", kBlackStyle},
                        {"Normal font", ID_FONT_NORMAL}};
  std::vector<LookPixels> shown;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frame().SendMessage(WM_COMMAND, c.command);
    Idle();
    // What the change painted by itself, the whole window over, is what a
    // full repaint paints.
    const std::vector<COLORREF> painted = WholeWindow();
    shown.push_back(Pixels());
    RepaintedPixels();
    EXPECT_TRUE(painted == WholeWindow());
  }
  EXPECT_NE(shown[0].tabRow, before.tabRow);
  EXPECT_NE(shown[0].groupsArea, before.groupsArea);
  EXPECT_EQ(shown[3], before) << "back to the first skin and size";
}

// The look pop-ups share reads the stored skin at start, as it does a skin
// chosen while running.
TEST_F(LookPaint, APopUpAfterAStoredSkinPaintsAsAfterChoosingIt) {
  Start(nullptr);  // the fixture's Styles folder, for the restart too
  ChooseSkin("Office 2010 Blue");
  Stop();

  Launch();
  ASSERT_NE(Hwnd(), nullptr);
  Idle();
  const std::vector<COLORREF> afterStart = LoneMenuPixels();
  ASSERT_FALSE(afterStart.empty());
  ChooseSkin("Office 2010 Black");
  EXPECT_FALSE(LoneMenuPixels() == afterStart) << "the menu shows the skin";
  ChooseSkin("Office 2010 Blue");
  EXPECT_TRUE(LoneMenuPixels() == afterStart);
}

}  // namespace look_paint_test
