// Menus take their items' shortcut texts from the shortcut manager as they
// open: a menu opened from a bar shows each command's current shortcut
// (none for a command without one, whatever its caption said); a context
// menu shows none unless the options ask for them.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/base/utf.h"
#include "tests/toolkit/commandbars/owner_support.h"
#include "tests/toolkit/commandbars/testpaintmanager.h"
#include "tests/toolkit/commandbars/toolbar_support.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/commandbarsdefs.h"
#include "toolkit/commandbars/commandbarsoptions.h"
#include "toolkit/commandbars/controlpopup.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/commandbars/shortcutmanager.h"

namespace {

constexpr int kBold = 401;
constexpr int kSave = 402;
constexpr int kPlain = 403;
constexpr UINT kLook = WM_APP + 41;

// One item as the user sees it: its shortcut text and whether ink shows in
// the right part of its row, where the shortcut is drawn.
struct Seen {
  std::string text;
  bool bInk = false;
  bool operator==(const Seen&) const = default;
};
void PrintTo(const Seen& seen, std::ostream* os) { *os << '"' << seen.text << '"' << (seen.bInk ? " drawn" : " none"); }

// A look of fixed sizes on a white menu that draws what it is given to
// show: each item's shortcut text as black ink at the right of its row,
// 7 pixels a character.
class ShortcutInkLook : public cbtest::SolidBackgroundLook {
 public:
  ShortcutInkLook() : SolidBackgroundLook(RGB(255, 255, 255)) {}
  CSize DrawControl(CDC* pDC, CTKControl* pControl, BOOL bDraw) override {
    if (!bDraw) return SolidBackgroundLook::DrawControl(pDC, pControl, FALSE);
    const CRect rc = pControl->GetRect();
    const int nInk = pControl->GetShortcutText().GetLength() * kCharWidth;
    if (nInk > 0) pDC->FillSolidRect(rc.right - 4 - nInk, rc.top + 6, nInk, rc.Height() - 12, RGB(0, 0, 0));
    return CSize(0, 0);
  }
};

class PopupShortcutsTest : public cbtest::OwnerTest {
 protected:
  PopupShortcutsTest() {
    m_pCommandBars->SetPaintManager(new ShortcutInkLook());
    const ACCEL accels[] = {{FVIRTKEY | FCONTROL, 'B', kBold}, {FVIRTKEY | FCONTROL | FSHIFT, 'S', kSave}};
    m_pCommandBars->GetShortcutManager()->SetAccelerators(accels, 2);
    m_pBar = m_pCommandBars->Add(u"Bar", TKBarPosition::Top);
    m_pOpener = dynamic_cast<CTKControlPopup*>(m_pBar->GetControls()->AddByType(TKControlType::Popup, 0));
    m_pOpener->SetCaption(u"Menu");
    CTKPopupBar* pMenu = NewMenu();
    m_pOpener->SetCommandBar(pMenu);
    pMenu->InternalRelease();
    m_pBar->OnRecalcLayout();
    Layout();
    // Once a menu shows, the "user" looks at it, then closes it.
    m_pFrame->m_handlers[TK_CBM_POPUPSHOWING] = [this](WPARAM, LPARAM lParam) -> LRESULT {
      m_pShowing = reinterpret_cast<CTKPopupBar*>(lParam);
      ::PostMessage(FrameHwnd(), kLook, 0, 0);
      return 0;
    };
    m_pFrame->m_handlers[kLook] = [this](WPARAM, LPARAM) -> LRESULT {
      Look();
      CTKCommandBars::ClosePopups();
      return 0;
    };
  }

  // Bold (its caption names an old shortcut), Save, and a command without
  // a shortcut whose caption names one.
  CTKPopupBar* NewMenu() {
    CTKPopupBar* pMenu = CTKPopupBar::CreatePopupBar(m_pCommandBars.get());
    const std::pair<int, const char16_t*> items[] = {
        {kBold, u"Bold\tCtrl+K"}, {kSave, u"Save all"}, {kPlain, u"Plain\tCtrl+P"}};
    for (const auto& [nId, caption] : items) pMenu->GetControls()->AddByType(TKControlType::Button, nId)->SetCaption(caption);
    return pMenu;
  }

  CTKCommandBarsOptions* Options() const { return m_pCommandBars->GetCommandBarsOptions(); }

  void Look() {
    m_seen.clear();
    if (!m_pShowing || !m_pShowing->GetSafeHwnd()) return;
    ::UpdateWindow(m_pShowing->GetSafeHwnd());
    for (int nId : {kBold, kSave, kPlain}) {
      const CTKControl* pItem = m_pShowing->GetControls()->FindControl(nId);
      if (!pItem) continue;
      CRect rc = pItem->GetRect();
      rc.left = rc.CenterPoint().x + rc.Width() / 6;
      const COLORREF face = pv::test::WindowPixel(m_pShowing->GetSafeHwnd(), rc.right - 2, rc.CenterPoint().y);
      const int nInk = rc.Width() * rc.Height() - cbtest::PixelsOfColour(m_pShowing, rc, face);
      m_seen.push_back({ToUtf8(pItem->GetShortcutText()), nInk > 10});
    }
  }

  void OpenFromTheBar() {
    const CPoint pt = m_pOpener->GetRect().CenterPoint();
    CPoint screen = pt;
    ::ClientToScreen(m_pBar->GetSafeHwnd(), &screen);
    pv::test::MouseMove(screen.x, screen.y);
    pv::test::MouseDown(pv::test::Button::Left, screen.x, screen.y);
    pv::test::MouseUp(pv::test::Button::Left, screen.x, screen.y);
    pv::test::PumpUntilIdle();
  }
  void OpenAsContextMenu() {
    CTKPopupBar* pMenu = NewMenu();
    CTKCommandBars::TrackPopupMenu(pMenu, TPM_RIGHTBUTTON, 300, 300, m_pFrame);
    pMenu->InternalRelease();
    pv::test::PumpUntilIdle();
  }

  CTKToolBar* m_pBar = nullptr;
  CTKControlPopup* m_pOpener = nullptr;
  CTKPopupBar* m_pShowing = nullptr;
  std::vector<Seen> m_seen;
};

TEST_F(PopupShortcutsTest, AMenuFromABarShowsTheCurrentShortcuts) {
  OpenFromTheBar();
  const std::vector<Seen> expected = {{"Ctrl+B", true}, {"Ctrl+Shift+S", true}, {"", false}};
  EXPECT_EQ(m_seen, expected);

  // The user gives Bold another key: the menu shows it the next time.
  const ACCEL accels[] = {{FVIRTKEY | FCONTROL | FALT, 'B', kBold}};
  m_pCommandBars->GetShortcutManager()->SetAccelerators(accels, 1);
  OpenFromTheBar();
  ASSERT_EQ(m_seen.size(), 3u);
  EXPECT_EQ(m_seen[0].text, "Ctrl+Alt+B");
  EXPECT_EQ(m_seen[1], (Seen{"", false})) << "Save lost its shortcut";
}

TEST_F(PopupShortcutsTest, AContextMenuShowsShortcutsOnlyWhenTheOptionsAsk) {
  struct Case {
    BOOL bMenus;
    BOOL bContextMenus;
    std::vector<Seen> expected;
  };
  const Case cases[] = {
      {TRUE, FALSE, {{"", false}, {"", false}, {"", false}}},
      {TRUE, TRUE, {{"Ctrl+B", true}, {"Ctrl+Shift+S", true}, {"", false}}},
      // Neither: the captions' own texts stand.
      {FALSE, TRUE, {{"Ctrl+K", true}, {"", false}, {"Ctrl+P", true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bMenus << c.bContextMenus);
    Options()->bShowMenuShortcuts = c.bMenus;
    Options()->bShowContextMenuShortcuts = c.bContextMenus;
    OpenAsContextMenu();
    EXPECT_EQ(m_seen, c.expected);
  }
}

}  // namespace
