// Whether every look the program offers can be read where a user reads it:
// for each command-bar theme (PRAVENOR_BAR_THEME) and, in the program's own
// look, each skin package, the ribbon (tabs, group captions, captions of
// idle, hot and greyed commands, greyed icons), a menu (its captions, a
// checked item's mark, a sub-menu's arrow, a greyed item, a highlighted
// item), the status bar, the forms' tab row with its buttons, the enquiry
// fields at rest (the range's text, the keyword's hint) and, in the
// program's own look, a floating tree pane's caption while its tree has the
// focus, are painted as the program paints them and measured from their
// pixels. Text needs
// 4.5:1 on its face, glyphs, marks and arrows 3:1; an enabled caption is
// never weaker than a greyed one; a greyed icon keeps its drawing (two
// tones apart). The test lists every pair below the goal. The tab row also
// keeps the buttons its tab client gives each look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/mainframe/ribbonids.h"
#include "app/resource.h"
#include "frame_fixture.h"
#include "tests/support/contrast.h"
#include "toolkit/commandbars/combobox.h"
#include "toolkit/commandbars/controledit.h"
#include "toolkit/commandbars/controlpopup.h"
#include "toolkit/docking/dockingpane.h"
#include "toolkit/docking/dockingpanemanager.h"
#include "toolkit/docking/dockingpaneminiwnd.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/ribbon/ribbongroup.h"
#include "toolkit/ribbon/ribbongroups.h"
#include "toolkit/tabmanager/tabclientwnd.h"

namespace looks_legibility_test {

using pvtest::Contrast;
using pvtest::Luminance;
using remindtest::Narrow;

constexpr double kTextGoal = 4.5;
constexpr double kGlyphGoal = 3.0;
// The darkest and lightest pixels of a greyed icon at least this far apart.
constexpr double kIconTonesGoal = 1.5;

// A rectangle's pixels in a window as last painted: its face (the commonest
// colour) and its ink (the pixel of the highest contrast against the face).
struct Patch {
  COLORREF face = 0;
  COLORREF ink = 0;
  double contrast = 1;
  std::vector<COLORREF> pixels;
};

Patch Measure(HWND hwnd, const CRect& rc) {
  Patch p;
  std::map<COLORREF, int> counts;
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x) {
      const COLORREF c = pv::test::WindowPixel(hwnd, x, y);
      p.pixels.push_back(c);
      ++counts[c];
    }
  int best = 0;
  for (const auto& [c, n] : counts)
    if (n > best) {
      best = n;
      p.face = c;
    }
  p.ink = p.face;
  for (COLORREF c : p.pixels)
    if (Contrast(c, p.face) > p.contrast) {
      p.contrast = Contrast(c, p.face);
      p.ink = c;
    }
  return p;
}

std::string Hex(COLORREF c) {
  char text[16];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
  return text;
}

// What one look showed: every measured pair, and those below the goal.
class Findings {
 public:
  explicit Findings(std::string look) : m_look(std::move(look)) {}
  // A pair must reach the goal; returns its contrast.
  double Check(const std::string& what, const Patch& p, double goal) {
    if (p.contrast + 1e-9 < goal) Fail(what, p, goal);
    return p.contrast;
  }
  void Fail(const std::string& what, const Patch& p, double goal) {
    std::ostringstream line;
    line.precision(3);
    line << m_look << ": " << what << ": " << Hex(p.ink) << " on " << Hex(p.face) << " " << p.contrast
         << ":1 (goal " << goal << ")";
    m_below.push_back(line.str());
  }
  void Note(const std::string& line) { m_below.push_back(m_look + ": " + line); }
  const std::vector<std::string>& Below() const { return m_below; }

 private:
  std::string m_look;
  std::vector<std::string> m_below;
};

class LooksLegibility : public frametest::ProgramFrameWithStyles {
 protected:
  void TearDown() override {
    ProgramFrameWithStyles::TearDown();
    ::unsetenv("PRAVENOR_BAR_THEME");
  }
  void StartInTheme(int nTheme) {
    const std::string value = std::to_string(nTheme);
    ::setenv("PRAVENOR_BAR_THEME", value.c_str(), 1);
    Start();
  }
  void Command(UINT nId) {
    Frame().SendMessage(WM_COMMAND, nId);
    Idle();
  }
  void Repaint(HWND hwnd) {
    ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    pv::test::PumpUntilIdle();
  }
  void Hover(HWND hwnd, const CRect& rc) {
    const CPoint pt = ScreenCentre(hwnd, rc);
    pv::test::MouseMove(pt.x, pt.y);
    Loop();
    Repaint(hwnd);
  }
  void Unhover() {
    pv::test::MouseMove(0, 0);
    Loop();
  }
  CTKTabClientWnd* TabClient() {
    return dynamic_cast<CTKTabClientWnd*>(CWnd::FromHandlePermanent(Frame().m_hWndMDIClient));
  }

  // Everything a look shows, measured; the pairs below the goal. In the
  // program's own look (`bOwnLook`) a tree pane is floated as well.
  std::vector<std::string> Survey(const std::string& look, bool bOwnLook = false) {
    Findings f(look);
    Repaint(Hwnd());
    SurveyRibbon(f);
    SurveyMenus(f);
    SurveyStatusBar(f);
    SurveyTabRow(f);
    SurveyEnquiryFields(f);
    if (bOwnLook) SurveyFloatingPane(f);
    return f.Below();
  }

  // The enquiry group's fields at rest, as their edit windows paint them:
  // the range's chosen text and the keyword's hint.
  void SurveyEnquiryFields(Findings& f) {
    Unhover();
    Repaint(RibbonHwnd());
    auto* pRange = dynamic_cast<CTKControlComboBox*>(RibbonControl(IDC_ENQUIRY_RANGE));
    auto* pKeyword = dynamic_cast<CTKControlEdit*>(RibbonControl(IDC_ENQUIRY_KEYWORD));
    if (!pRange || !pKeyword || !pRange->GetEditCtrl() || !pKeyword->GetEditCtrl()) {
      f.Note("the enquiry fields are not shown");
      return;
    }
    const struct {
      const char* what;
      HWND hwnd;
    } fields[] = {{"enquiry range text", pRange->GetEditCtrl()->GetSafeHwnd()},
                  {"enquiry keyword hint", pKeyword->GetEditCtrl()->GetSafeHwnd()}};
    for (const auto& field : fields) {
      if (!::IsWindowVisible(field.hwnd)) {
        f.Note(std::string(field.what) + " is not shown");
        continue;
      }
      Repaint(field.hwnd);
      CRect rc;
      ::GetClientRect(field.hwnd, &rc);
      rc.DeflateRect(1, 1);
      f.Check(field.what, Measure(field.hwnd, rc), kTextGoal);
    }
  }

  // The Work View floated, its tree holding the focus and then not: the
  // caption's title at its left, the title's colour on the caption's face
  // at its right end (a longer title reaches there), and its buttons.
  void SurveyFloatingPane(Findings& f) {
    CTKDockingPaneManager& panes = Frame().PaneManager();
    auto* pFloating =
        dynamic_cast<CTKDockingPaneMiniWnd*>(panes.FloatPane(Frame().WorkPane(), CRect(700, 250, 1000, 600)));
    if (!pFloating) {
      f.Note("the Work View did not float");
      return;
    }
    Loop();
    const HWND hwnd = pFloating->GetSafeHwnd();
    // A band of the caption against the caption's fill above it: the
    // strip's first row holds no text nor button, and a gradient changes
    // along the strip, so each pixel is read on the fill of its own column.
    auto measureNc = [&](const CRect& rc, int yFill) {
      Patch p;
      p.face = pv::test::WindowPixelNc(hwnd, rc.left, yFill) & 0xFFFFFF;
      p.ink = p.face;
      for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x) {
          const COLORREF fill = pv::test::WindowPixelNc(hwnd, x, yFill) & 0xFFFFFF;
          const COLORREF c = pv::test::WindowPixelNc(hwnd, x, y) & 0xFFFFFF;
          if (Contrast(c, fill) > p.contrast) p.contrast = Contrast(c, fill), p.ink = c, p.face = fill;
        }
      return p;
    };
    for (const bool bFocused : {true, false}) {
      const std::string state = bFocused ? ", focused" : ", not focused";
      if (bFocused) Frame().WorkTree().SetFocus();
      else Frame().SetFocus();
      panes.SyncActiveCaptions();
      ::RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      pv::test::PumpUntilIdle();
      // The caption strip: between the frame's border and the client area,
      // in window coordinates (the line above the client is the frame's).
      CRect rcWindow;
      ::GetWindowRect(hwnd, &rcWindow);
      POINT client{0, 0};
      ::ClientToScreen(hwnd, &client);
      const int nBorder = client.x - rcWindow.left;
      const CRect rcStrip(nBorder, nBorder, rcWindow.Width() - nBorder, client.y - rcWindow.top - 1);
      if (rcStrip.Height() < 8) {
        f.Note("the floating frame shows no caption");
        return;
      }
      const Patch title = measureNc(CRect(rcStrip.left, rcStrip.top + 1, rcStrip.left + 70, rcStrip.bottom), rcStrip.top);
      f.Check("floating pane caption" + state, title, kTextGoal);
      Patch end;
      end.ink = title.ink;
      end.face = pv::test::WindowPixelNc(hwnd, rcStrip.right - 30, rcStrip.top) & 0xFFFFFF;
      end.contrast = Contrast(end.ink, end.face);
      f.Check("floating pane caption's text colour at its right end" + state, end, kTextGoal);
      f.Check("floating pane caption button" + state,
              measureNc(CRect(rcStrip.right - 20, rcStrip.top + 1, rcStrip.right, rcStrip.bottom), rcStrip.top),
              kGlyphGoal);
    }
  }

  // A caption's band: below the icon of a large button, right of a small one's.
  static CRect CaptionBand(CTKControl* pControl) {
    CRect rc = pControl->GetRect();
    if (rc.Height() > 2 * ::GetSystemMetrics(SM_CYSMICON)) rc.top = rc.bottom - rc.Height() * 2 / 5;
    else rc.left += ::GetSystemMetrics(SM_CXSMICON) + 4;
    rc.DeflateRect(2, 2);
    return rc;
  }
  static CRect IconBand(CTKControl* pControl) {
    CRect rc = pControl->GetRect();
    if (rc.Height() > 2 * ::GetSystemMetrics(SM_CYSMICON)) rc.bottom = rc.top + rc.Height() * 3 / 5 - 2;
    else rc.right = rc.left + ::GetSystemMetrics(SM_CXSMICON) + 4;
    rc.DeflateRect(2, 2);
    return rc;
  }
  static std::string Name(CTKControl* pControl) {
    CString caption = pControl->GetCaption();
    caption.Remove(u'&');
    return "\"" + Narrow(caption) + "\"";
  }

  void SurveyRibbon(Findings& f) {
    CTKRibbonBar* pRibbon = Ribbon();
    const HWND hwnd = RibbonHwnd();
    Unhover();
    Repaint(hwnd);
    // The tabs: the selected one and an idle one, then the idle one hot.
    CTKRibbonTab* pSelected = pRibbon->GetTab(0);
    CTKRibbonTab* pOther = pRibbon->GetTab(1);
    CRect rcTab = pSelected->GetRect();
    rcTab.DeflateRect(4, 3);
    f.Check("selected ribbon tab", Measure(hwnd, rcTab), kTextGoal);
    rcTab = pOther->GetRect();
    rcTab.DeflateRect(4, 3);
    f.Check("ribbon tab", Measure(hwnd, rcTab), kTextGoal);
    Hover(hwnd, pOther->GetRect());
    f.Check("hot ribbon tab", Measure(hwnd, rcTab), kTextGoal);
    Unhover();
    Repaint(hwnd);

    // Group captions, and every command's caption, idle or greyed.
    double weakestEnabled = 100, strongestDisabled = 0;
    std::string weakestName, strongestName;
    CTKControl* pHotCandidate = nullptr;
    for (int g = 0; g < pSelected->GetGroups()->GetCount(); ++g) {
      CTKRibbonGroup* pGroup = pSelected->GetGroups()->GetAt(g);
      if (!pGroup->IsVisible()) continue;
      CRect rcCaption = pGroup->GetCaptionRect();
      rcCaption.DeflateRect(2, 1);
      f.Check("group caption \"" + Narrow(pGroup->GetCaption()) + "\"", Measure(hwnd, rcCaption), kTextGoal);
      for (int i = 0; i < pGroup->GetCount(); ++i) {
        CTKControl* pControl = pGroup->GetAt(i);
        if (!pControl->IsVisible() || pControl->GetCaption().IsEmpty() || pControl->GetRect().IsRectEmpty()) continue;
        const TKControlType type = pControl->GetType();
        if (type != TKControlType::Button && type != TKControlType::ButtonPopup &&
            type != TKControlType::SplitButtonPopup)
          continue;
        const Patch p = Measure(hwnd, CaptionBand(pControl));
        if (pControl->GetEnabled()) {
          f.Check("ribbon caption " + Name(pControl), p, kTextGoal);
          if (p.contrast < weakestEnabled) weakestEnabled = p.contrast, weakestName = Name(pControl);
          if (!pHotCandidate) pHotCandidate = pControl;
        } else {
          if (p.contrast > strongestDisabled) strongestDisabled = p.contrast, strongestName = Name(pControl);
          SurveyGreyedIcon(f, hwnd, pControl);
        }
      }
    }
    if (strongestDisabled > weakestEnabled + 1e-9) {
      std::ostringstream line;
      line.precision(3);
      line << "greyed caption " << strongestName << " (" << strongestDisabled << ":1) stands out more than enabled "
           << weakestName << " (" << weakestEnabled << ":1)";
      f.Note(line.str());
    }
    // A command under the mouse: its caption on the hot face.
    if (pHotCandidate) {
      Hover(hwnd, pHotCandidate->GetRect());
      f.Check("hot ribbon caption " + Name(pHotCandidate), Measure(hwnd, CaptionBand(pHotCandidate)), kTextGoal);
      Unhover();
      Repaint(hwnd);
    }
  }

  // A greyed icon keeps its drawing: its drawn pixels (those set off from
  // the face) reach from a dark tone to a light one, or at least are not one
  // flat tone over two thirds of the drawing.
  void SurveyGreyedIcon(Findings& f, HWND hwnd, CTKControl* pControl) {
    // Each row's own face, at the button's left edge: the groups' faces
    // are gradients.
    const CRect rc = IconBand(pControl);
    const int xFace = pControl->GetRect().left + 1;
    std::map<COLORREF, int> drawn;
    int nDrawn = 0;
    for (int y = rc.top; y < rc.bottom; ++y) {
      const COLORREF face = pv::test::WindowPixel(hwnd, xFace, y);
      for (int x = rc.left; x < rc.right; ++x) {
        const COLORREF c = pv::test::WindowPixel(hwnd, x, y);
        if (Contrast(c, face) >= 1.1) ++drawn[c], ++nDrawn;
      }
    }
    if (nDrawn < 16) return;  // too little drawn to tell
    double darkest = 2, lightest = -1;
    COLORREF dark = 0, light = 0;
    int nCommonest = 0;
    for (const auto& [c, n] : drawn) {
      const double l = Luminance(c);
      if (l < darkest) darkest = l, dark = c;
      if (l > lightest) lightest = l, light = c;
      nCommonest = std::max(nCommonest, n);
    }
    Patch tones;
    tones.face = light;
    tones.ink = dark;
    tones.contrast = Contrast(light, dark);
    if (tones.contrast < kIconTonesGoal && nCommonest * 3 >= nDrawn * 2)
      f.Fail("greyed icon of " + Name(pControl) + " is one flat tone (" + std::to_string(nCommonest) + " of " +
                 std::to_string(nDrawn) + " pixels)",
             tones, kIconTonesGoal);
  }

  // The program's context menu, its Options menu and the Style menu in it
  // (the current skin checked), shown as the bars show them.
  void SurveyMenus(Findings& f) {
    CTKPopupBar* pContext = Frame().GetContextMenu();
    ASSERT_NE(pContext, nullptr);
    ASSERT_TRUE(pContext->PopupAt(120, 160));
    Loop();
    SurveyMenu(f, pContext, "context menu");
    // Options, highlighted and opened; in it Style, highlighted and opened.
    CTKControl* pOptions = pContext->GetControl(pContext->GetControlCount() - 1);
    auto* pOptionsPopup = dynamic_cast<CTKControlPopup*>(pOptions);
    ASSERT_NE(pOptionsPopup, nullptr);
    pContext->SetSelected(pOptions->GetIndex(), TRUE);
    pOptionsPopup->SetPopuped(TRUE);
    Loop();
    Repaint(pContext->GetSafeHwnd());
    SurveyItem(f, pContext, pOptions, "context menu, highlighted");
    auto* pOptionsBar = dynamic_cast<CTKPopupBar*>(pOptions->GetCommandBar());
    if (pOptionsBar && ::IsWindowVisible(pOptionsBar->GetSafeHwnd())) {
      SurveyMenu(f, pOptionsBar, "Options menu");
      CTKControl* pStyle = pOptionsBar->GetControl(0);
      auto* pStylePopup = dynamic_cast<CTKControlPopup*>(pStyle);
      if (pStylePopup) {
        pOptionsBar->SetSelected(pStyle->GetIndex(), TRUE);
        pStylePopup->SetPopuped(TRUE);
        Loop();
        auto* pStyleBar = dynamic_cast<CTKPopupBar*>(pStyle->GetCommandBar());
        if (pStyleBar && ::IsWindowVisible(pStyleBar->GetSafeHwnd())) {
          SurveyMenu(f, pStyleBar, "Style menu");
          // The checked item highlighted.
          for (int i = 0; i < pStyleBar->GetControlCount(); ++i)
            if (pStyleBar->GetControl(i)->GetChecked()) {
              pStyleBar->SetSelected(i, TRUE);
              Repaint(pStyleBar->GetSafeHwnd());
              SurveyItem(f, pStyleBar, pStyleBar->GetControl(i), "Style menu, highlighted");
            }
        } else {
          f.Note("the Style menu did not open");
        }
      }
    } else {
      f.Note("the Options menu did not open");
    }
    CTKCommandBars::ClosePopups();
    pContext->SetTrackingMode(TKTrackingMode::Off);
    Loop();
  }
  void SurveyMenu(Findings& f, CTKPopupBar* pMenu, const std::string& where) {
    Repaint(pMenu->GetSafeHwnd());
    bool sawDisabled = false;
    for (int i = 0; i < pMenu->GetControlCount(); ++i) {
      CTKControl* pItem = pMenu->GetControl(i);
      if (!pItem->IsVisible() || pItem->GetRect().IsRectEmpty()) continue;
      if (!pItem->GetEnabled() && sawDisabled) continue;
      sawDisabled = sawDisabled || !pItem->GetEnabled();
      SurveyItem(f, pMenu, pItem, where);
    }
  }
  // One item: its caption, a sub-menu's arrow and a checked item's mark.
  void SurveyItem(Findings& f, CTKPopupBar* pMenu, CTKControl* pItem, const std::string& where) {
    const HWND hwnd = pMenu->GetSafeHwnd();
    const CRect rc = pItem->GetRect();
    const int nColumn = rc.Height() + 4;
    CRect rcText(rc.left + nColumn, rc.top + 3, rc.right - 20, rc.bottom - 3);
    const std::string name = where + " " + Name(pItem);
    const Patch text = Measure(hwnd, rcText);
    if (pItem->GetEnabled()) f.Check(name, text, kTextGoal);
    else if (text.contrast < 1.5) f.Fail(name + " (greyed) cannot be seen", text, 1.5);
    if (dynamic_cast<CTKControlPopup*>(pItem) && pItem->GetEnabled())
      f.Check(name + " sub-menu arrow", Measure(hwnd, CRect(rc.right - 18, rc.top + 3, rc.right - 3, rc.bottom - 3)),
              kGlyphGoal);
    if (pItem->GetChecked())
      f.Check(name + " check mark", Measure(hwnd, CRect(rc.left + 4, rc.top + 4, rc.left + nColumn - 6, rc.bottom - 4)),
              kGlyphGoal);
  }

  void SurveyStatusBar(Findings& f) {
    const HWND hwnd = ::GetDlgItem(Hwnd(), AFX_IDW_STATUS_BAR);
    ASSERT_NE(hwnd, nullptr);
    Repaint(hwnd);
    CRect rc;
    ::GetClientRect(hwnd, &rc);
    // "Ready", at the start of the message pane.
    f.Check("status bar text", Measure(hwnd, CRect(rc.left + 2, rc.top + 3, rc.left + 80, rc.bottom - 3)), kTextGoal);
  }

  // The count form, opened twice: its tabs (the active one and the other, then the other
  // under the mouse) and the row's own buttons.
  void SurveyTabRow(Findings& f) {
    Command(ID_OPEN_COUNT);
    Command(ID_OPEN_COUNT);
    CTKTabClientWnd* pClient = TabClient();
    ASSERT_NE(pClient, nullptr);
    if (pClient->GetWorkspaceCount() == 0 || pClient->GetWorkspace(0)->GetItemCount() == 0) {
      f.Note("no tab row");
      return;
    }
    CTKTabManager* pRow = pClient->GetWorkspace(0);
    const HWND hwnd = Frame().m_hWndMDIClient;
    Unhover();
    Repaint(hwnd);
    for (int i = 0; i < pRow->GetItemCount(); ++i) {
      CTKTabManagerItem* pItem = pRow->GetItem(i);
      CRect rc = pItem->GetRect();
      rc.DeflateRect(5, 4);
      rc.right -= 16;  // an own close button
      const bool bSelected = pRow->GetSelectedItem() == pItem;
      f.Check(std::string(bSelected ? "selected" : "idle") + " form tab", Measure(hwnd, rc), kTextGoal);
      if (!bSelected) {
        Hover(hwnd, pItem->GetRect());
        f.Check("hot form tab", Measure(hwnd, rc), kTextGoal);
        Unhover();
        Repaint(hwnd);
      }
    }
    int nButtons = 0;
    CTKTabManagerNavigateButtons& buttons = pRow->GetNavigateButtons();
    for (INT_PTR i = 0; i < buttons.GetSize(); ++i) {
      CTKTabManagerNavigateButton* pButton = buttons[i];
      const CRect rc = pButton->GetRect();
      if (rc.IsRectEmpty()) continue;
      ++nButtons;
      f.Check(std::string("tab row button ") + std::to_string(static_cast<int>(pButton->GetID())) +
                  (pButton->IsEnabled() ? "" : " (greyed)"),
              Measure(hwnd, rc), kGlyphGoal);
    }
    if (nButtons == 0) f.Note("the tab row shows no button");
  }
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += "\n  " + line;
  return all;
}

// Every command-bar look but the program's own, with the package it starts
// with.
TEST_F(LooksLegibility, EveryThemeCanBeReadInEveryState) {
  std::vector<std::string> below;
  for (int nTheme : {0, 1, 2, 3, 4, 5, 7, 8, 9}) {
    StartInTheme(nTheme);
    if (HasFatalFailure()) return;
    const std::vector<std::string> found = Survey("theme " + std::to_string(nTheme));
    below.insert(below.end(), found.begin(), found.end());
    Stop();
  }
  EXPECT_TRUE(below.empty()) << "below the goal:" << Joined(below);
}

// The program's own look (6) in every skin package.
TEST_F(LooksLegibility, EveryPackageCanBeReadInEveryState) {
  struct Package {
    const char* name;
    UINT style;
  };
  const Package packages[] = {{"Office 2007 Blue", 2890},   {"Office 2007 Silver", 2891}, {"Office 2007 Black", 2892},
                              {"Office 2007 Aqua", 2893},   {"Windows 7 Scenic", 2894},   {"Office 2010 Blue", 2896},
                              {"Office 2010 Silver", 2897}, {"Office 2010 Black", 2898}};
  std::vector<std::string> below;
  for (const Package& package : packages) {
    StartInTheme(6);
    if (HasFatalFailure()) return;
    Command(package.style);
    const std::vector<std::string> found = Survey(std::string("theme 6, ") + package.name, true);
    below.insert(below.end(), found.begin(), found.end());
    Stop();
  }
  EXPECT_TRUE(below.empty()) << "below the goal:" << Joined(below);
}

// The forms' tab row shows the buttons the tab client gives each look, not
// ones the frame adds: with two forms open, the row's own buttons ("<" ">"
// scroll, "x" close, "=" the list of windows) and the tabs that carry a
// close button of their own, as laid out.
TEST_F(LooksLegibility, TheTabRowShowsTheButtonsOfEachLook) {
  struct Case {
    int theme;
    const char* row;
    int tabsWithClose;
  };
  const Case cases[] = {{0, "<>x", 0}, {1, "<>x", 0}, {2, "<>x", 0}, {3, "<>x", 0}, {4, "<>x", 0},
                        {5, "<>x", 0}, {6, "<>x", 0}, {7, "<>x", 0}, {8, "<>x", 0}, {9, "<>", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE("theme " + std::to_string(c.theme));
    StartInTheme(c.theme);
    if (HasFatalFailure()) return;
    Command(ID_OPEN_COUNT);
    Command(ID_OPEN_COUNT);
    Repaint(Frame().m_hWndMDIClient);
    CTKTabClientWnd* pClient = TabClient();
    ASSERT_NE(pClient, nullptr);
    ASSERT_GT(pClient->GetWorkspaceCount(), 0);
    CTKTabManager* pRow = pClient->GetWorkspace(0);
    ASSERT_EQ(pRow->GetItemCount(), 2);
    std::string row;
    CTKTabManagerNavigateButtons& buttons = pRow->GetNavigateButtons();
    for (INT_PTR i = 0; i < buttons.GetSize(); ++i) {
      if (buttons[i]->GetRect().IsRectEmpty()) continue;
      switch (buttons[i]->GetID()) {
        case TKNavigateButtonId::Left: row += "<"; break;
        case TKNavigateButtonId::Right: row += ">"; break;
        case TKNavigateButtonId::Close: row += "x"; break;
        case TKNavigateButtonId::ActiveFiles: row += "="; break;
      }
    }
    int tabsWithClose = 0;
    for (int i = 0; i < pRow->GetItemCount(); ++i) {
      CTKTabManagerNavigateButtons& own = pRow->GetItem(i)->GetNavigateButtons();
      for (INT_PTR b = 0; b < own.GetSize(); ++b)
        if (!own[b]->GetRect().IsRectEmpty()) {
          ++tabsWithClose;
          break;
        }
    }
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(tabsWithClose, c.tabsWithClose);
    Stop();
  }
}

}  // namespace looks_legibility_test

