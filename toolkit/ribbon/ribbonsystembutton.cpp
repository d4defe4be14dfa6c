/*
 * Opens the application menu or a backstage view from the ribbon's system button, and lays out and
 * draws that menu and its side pages. The bar attached to the button decides what a click does: a
 * backstage view is toggled here, anything else takes the ordinary pop-up path. The menu lays out
 * its commands first and then sets its foot buttons into the bottom border, while a page finds the
 * menu through its pop-up control and takes its top and least height from it. Painting goes
 * through the theme's ribbon paint manager.
 */
#include "toolkit/ribbon/ribbonsystembutton.h"

#include <algorithm>
#include <vector>

#include "platform/framework/afxgdi.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/common/propexchangeschema.h"
#include "toolkit/common/refptr.h"
#include "toolkit/ribbon/ribbonbackstageview.h"
#include "toolkit/ribbon/ribbonbar.h"
#include "toolkit/ribbon/ribbonpaintmanager.h"
#include "toolkit/themes/paintmanager.h"

IMPLEMENT_SERIAL(CTKRibbonControlSystemButton, CTKControlPopup, VERSIONABLE_SCHEMA | kTKSchemaCurrent)
IMPLEMENT_SERIAL(CTKRibbonSystemPopupBar, CTKPopupBar, VERSIONABLE_SCHEMA | kTKSchemaCurrent)
IMPLEMENT_SERIAL(CTKRibbonSystemPopupBarPage, CTKPopupBar, VERSIONABLE_SCHEMA | kTKSchemaCurrent)
IMPLEMENT_SERIAL(CTKRibbonControlSystemPopupBarButton, CTKControlButton, VERSIONABLE_SCHEMA | kTKSchemaCurrent)

BEGIN_MESSAGE_MAP(CTKRibbonSystemPopupBar, CTKPopupBar)
ON_WM_NCHITTEST()
END_MESSAGE_MAP()

namespace {

// The application menu's borders; the bottom one holds the foot buttons.
const CRect kSystemPopupBorders(6, 18, 6, 29);

// A memory device context for measuring text during a layout, which is handed no context of its
// own.
class MeasureDC : public CDC {
 public:
  MeasureDC() { CreateCompatibleDC(nullptr); }
  ~MeasureDC() override { DeleteDC(); }
  MeasureDC(const MeasureDC&) = delete;
  MeasureDC& operator=(const MeasureDC&) = delete;
};

// Null when the theme isn't a CTKPaintManager or has no ribbon part, so callers need a path for
// that case.
CTKRibbonPaintManager* RibbonPaintManagerOf(const CTKControl* pControl) {
  auto* pTheme = dynamic_cast<CTKPaintManager*>(pControl->GetPaintManager());
  return pTheme ? static_cast<CTKRibbonPaintManager*>(pTheme->GetRibbonPaintManager()) : nullptr;
}

}  // namespace

// ---- the system button ----

CTKRibbonControlSystemButton::CTKRibbonControlSystemButton() {
  ++s_nInstances;
  m_controlType = TKControlType::Popup;
  m_dwFlags = kSystemButtonFlags;
}

// Automatic stands for the round button; any other style counts as a caption button.
BOOL CTKRibbonControlSystemButton::IsCaptionStyle() const { return GetStyle() != TKButtonStyle::Automatic; }

CTKRibbonControlSystemButton::~CTKRibbonControlSystemButton() { --s_nInstances; }

CTKRibbonBar* CTKRibbonControlSystemButton::GetRibbonBar() const { return dynamic_cast<CTKRibbonBar*>(m_pParent); }

void CTKRibbonControlSystemButton::OnClick(BOOL bKeyboard, CPoint pt) {
  auto* pView = dynamic_cast<CTKRibbonBackstageView*>(m_pCommandBar.Get());
  if (!pView) {
    CTKControlPopup::OnClick(bKeyboard, pt);
    return;
  }
  // This path bypasses the base class's OnClick, so customise mode and the disabled state are
  // checked here.
  if (IsCustomizeMode() || !GetEnabled()) return;
  // The view may close, and with it go, while it answers.
  const CTKRefPtr holdView(pView);
  if (pView->IsOpen()) pView->Close();
  else pView->Popup(this);
}

// A backstage view goes through OnClick, so that executing the button toggles the view as a click
// does.
void CTKRibbonControlSystemButton::Execute() {
  if (dynamic_cast<CTKRibbonBackstageView*>(m_pCommandBar.Get())) OnClick(TRUE);
  else CTKControlPopup::Execute();
}

// Sets the popped-up state and redraws the button; it opens or closes nothing itself.
void CTKRibbonControlSystemButton::ShowPopuped(BOOL bPopuped) {
  if (m_bPopuped == bPopuped) return;
  m_bPopuped = bPopuped;
  RedrawParent(FALSE);
}

CSize CTKRibbonControlSystemButton::GetSize(CDC* pDC) {
  CSize sz = CTKControlPopup::GetSize(pDC);
  if (IsCaptionStyle()) {
    sz.cx = std::max(static_cast<int>(sz.cx), kCaptionMinWidth);
    sz.cy = std::max(static_cast<int>(sz.cy), kCaptionMinHeight);
  }
  return sz;
}

void CTKRibbonControlSystemButton::Draw(CDC* pDC) {
  if (CTKRibbonPaintManager* pPaintManager = RibbonPaintManagerOf(this))
    pPaintManager->DrawRibbonFrameSystemButton(pDC, this, GetRect());
}

void CTKRibbonControlSystemButton::AdjustDropDownRect(CRect& rc, BOOL) const {
  // A round button's menu covers the tab row, as the button stands over it.
  CTKRibbonBar* pRibbon = GetRibbonBar();
  // Raising the bottom edge lets the menu start higher. Caption buttons, a backstage view and a
  // ribbon without its caption bar or tabs keep the full rectangle.
  if (pRibbon && pRibbon->IsCaptionBarVisible() && pRibbon->IsTabsVisible() && !IsCaptionStyle() &&
      dynamic_cast<CTKRibbonSystemPopupBar*>(m_pCommandBar.Get()))
    rc.bottom -= kMenuOverlap;
}

BOOL CTKRibbonControlSystemButton::OnLButtonDblClk(CPoint) {
  // Closing the frame or running the command may take the ribbon along.
  const CTKRefPtr holdSelf(this);
  CTKCommandBars::ClosePopups();
  CWnd* pSite = m_pParent ? m_pParent->GetSite() : nullptr;
  const BOOL bChildSite =
      pSite && pSite->GetSafeHwnd() && (::GetWindowLong(pSite->GetSafeHwnd(), GWL_STYLE) & WS_CHILD);
  // A caption button, a site that is a child window, or a cleared m_bCloseOnDblClick runs the
  // command; otherwise the frame gets the system command. A round button with the flag set does
  // nothing when there is no site window.
  if (IsCaptionStyle() || bChildSite || !m_bCloseOnDblClick) {
    OnExecute();
  } else if (pSite && pSite->GetSafeHwnd()) {
    ::SendMessage(pSite->GetSafeHwnd(), WM_SYSCOMMAND, kCloseFromIcon, 0);
  }
  return TRUE;
}

// A source of another class leaves m_bCloseOnDblClick as it was.
void CTKRibbonControlSystemButton::Copy(CTKControl* pSource, BOOL bRecursive) {
  CTKControlPopup::Copy(pSource, bRecursive);
  if (auto* pButton = dynamic_cast<CTKRibbonControlSystemButton*>(pSource))
    m_bCloseOnDblClick = pButton->m_bCloseOnDblClick;
}

// ---- the application menu ----

CTKRibbonSystemPopupBar::CTKRibbonSystemPopupBar() { m_rcBorders = kSystemPopupBorders; }

CTKRibbonSystemPopupBar* CTKRibbonSystemPopupBar::CreateSystemPopupBar(CTKCommandBars* pCommandBars) {
  auto* pBar = new CTKRibbonSystemPopupBar();
  pBar->SetCommandBars(pCommandBars);
  return pBar;
}

CRect CTKRibbonSystemPopupBar::GetBorders() { return m_rcBorders; }

CSize CTKRibbonSystemPopupBar::CalcDynamicLayout(int nLength, DWORD dwMode) {
  // The foot buttons stay out of the column layout and go into the bottom
  // border afterwards, from the right.
  std::vector<CTKControl*> footButtons;
  for (int i = 0; i < GetControlCount(); ++i)
    if (dynamic_cast<CTKRibbonControlSystemPopupBarButton*>(GetControl(i))) {
      footButtons.push_back(GetControl(i));
      // The flag lasts just for the base layout, so that the button takes no row there; it is
      // cleared below, before the button is measured and placed.
      GetControl(i)->SetHideFlag(kTKHideVertical, TRUE);
    }
  const CSize sz = CTKPopupBar::CalcDynamicLayout(nLength, dwMode);
  if (footButtons.empty()) return sz;
  MeasureDC dc;
  CTKBarPaintManager* pPaintManager = GetPaintManager();
  CFont* pFont = pPaintManager ? pPaintManager->GetCommandBarFont(this) : nullptr;
  // The buttons are measured in the menu's own font, as the context's default font would give
  // other widths.
  CGdiObject* pOldFont = pFont ? dc.SelectObject(pFont) : nullptr;
  int x = sz.cx - m_rcBorders.right + 1;
  // Runs backwards, so the last foot button ends up rightmost. In a menu of 300 by 400 with the
  // default borders x starts at 300 - 6 + 1 = 295; a button 80 wide then spans 215 to 295 across
  // and 375 to 397 down, and the next one ends kFootButtonGap left of 215.
  for (auto it = footButtons.rbegin(); it != footButtons.rend(); ++it) {
    CTKControl* pButton = *it;
    pButton->SetHideFlag(kTKHideVertical, FALSE);
    const CSize szButton = pButton->GetSize(&dc);
    pButton->SetRect(CRect(x - szButton.cx, sz.cy - m_rcBorders.bottom + 4, x, sz.cy - 3));
    x -= szButton.cx + kFootButtonGap;
  }
  if (pOldFont) dc.SelectObject(pOldFont);
  return sz;
}

void CTKRibbonSystemPopupBar::DrawCommandBar(CDC* pDC, CRect rcClipBox) {
  CTKRibbonPaintManager* pRibbonPaint = nullptr;
  if (auto* pTheme = dynamic_cast<CTKPaintManager*>(GetPaintManager()))
    pRibbonPaint = static_cast<CTKRibbonPaintManager*>(pTheme->GetRibbonPaintManager());
  if (!pRibbonPaint) {
    CTKPopupBar::DrawCommandBar(pDC, rcClipBox);
    return;
  }
  // Not null here: the ribbon paint manager was reached through this same object.
  CTKBarPaintManager* pPaintManager = GetPaintManager();
  CFont* pFont = pPaintManager->GetCommandBarFont(this);
  CGdiObject* pOldFont = pFont ? pDC->SelectObject(pFont) : nullptr;
  pDC->SetBkMode(TRANSPARENT);
  // The background goes first, or it would cover the controls.
  pRibbonPaint->FillSystemPopupBar(pDC, this);
  DrawControls(pDC, pPaintManager);
  if (pOldFont) pDC->SelectObject(pOldFont);
}

// Where the menu overlaps the system button, HTTRANSPARENT passes the mouse to the window beneath,
// so the button still gets its clicks and double-clicks. The button's rectangle is converted first
// because the point is in screen coordinates.
LRESULT CTKRibbonSystemPopupBar::OnNcHitTest(CPoint point) {
  auto* pButton = dynamic_cast<CTKRibbonControlSystemButton*>(m_pControlPopup);
  if (pButton && pButton->GetParent() && pButton->GetParent()->GetSafeHwnd()) {
    CRect rcButton = pButton->GetRect();
    pButton->GetParent()->ClientToScreen(&rcButton);
    if (rcButton.PtInRect(point)) return HTTRANSPARENT;
  }
  return CTKPopupBar::OnNcHitTest(point);
}

CTKPopupBar* CTKRibbonSystemPopupBar::Clone(BOOL bRecursive) {
  CTKRibbonSystemPopupBar* pBar = CreateSystemPopupBar(GetCommandBars());
  pBar->Copy(this, bRecursive);
  return pBar;
}

// ---- side pages ----

CTKRibbonSystemPopupBarPage::CTKRibbonSystemPopupBarPage() = default;

CTKRibbonSystemPopupBarPage* CTKRibbonSystemPopupBarPage::CreateSystemPopupBarPage(CTKCommandBars* pCommandBars) {
  auto* pBar = new CTKRibbonSystemPopupBarPage();
  pBar->SetCommandBars(pCommandBars);
  return pBar;
}

// The page's pop-up control stands on the bar that opened it. Null when the page has no such
// control or that bar isn't an application menu; the page then behaves as a plain pop-up bar.
CTKRibbonSystemPopupBar* CTKRibbonSystemPopupBarPage::GetSystemPopupBar() const {
  return m_pControlPopup ? dynamic_cast<CTKRibbonSystemPopupBar*>(m_pControlPopup->GetParent()) : nullptr;
}

void CTKRibbonSystemPopupBarPage::AdjustExcludeRect(CRect& rc, BOOL bVertical) {
  CTKRibbonSystemPopupBar* pMenu = GetSystemPopupBar();
  if (!pMenu) {
    CTKPopupBar::AdjustExcludeRect(rc, bVertical);
    return;
  }
  // The page stands beside the menu's commands, level with its inner top.
  rc.right += 1;
  // With the menu's default top border of 18 this gives 19.
  rc.top = pMenu->GetBorders().top + 1;
}

CSize CTKRibbonSystemPopupBarPage::CalcDynamicLayout(int nLength, DWORD dwMode) {
  CSize sz = CTKPopupBar::CalcDynamicLayout(nLength, dwMode);
  if (CTKRibbonSystemPopupBar* pMenu = GetSystemPopupBar(); pMenu && pMenu->GetSafeHwnd()) {
    CRect rcMenu;
    pMenu->GetClientRect(&rcMenu);
    const CRect rcBorders = pMenu->GetBorders();
    // A menu client height of 400 with the default borders gives 400 - 18 - 29 - 2 = 351. A
    // shorter page is stretched to that and a taller one keeps its height. The menu's window must
    // exist by now, since its client area is what is measured.
    m_nMinHeight = rcMenu.Height() - rcBorders.top - rcBorders.bottom - 2;
    sz.cy = std::max(static_cast<int>(sz.cy), m_nMinHeight);
  }
  return sz;
}

CTKPopupBar* CTKRibbonSystemPopupBarPage::Clone(BOOL bRecursive) {
  CTKRibbonSystemPopupBarPage* pBar = CreateSystemPopupBarPage(GetCommandBars());
  pBar->Copy(this, bRecursive);
  return pBar;
}

// ---- foot buttons ----

CTKRibbonControlSystemPopupBarButton::CTKRibbonControlSystemPopupBarButton() { m_controlType = TKControlType::Button; }

// The special look depends on the parent: on any other bar the control measures and draws as an
// ordinary button.
BOOL CTKRibbonControlSystemPopupBarButton::IsSystemPopupButton() const {
  return dynamic_cast<CTKRibbonSystemPopupBar*>(m_pParent) != nullptr;
}

CSize CTKRibbonControlSystemPopupBarButton::GetSize(CDC* pDC) {
  CTKRibbonPaintManager* pPaintManager = IsSystemPopupButton() ? RibbonPaintManagerOf(this) : nullptr;
  // The same paint routine measures with FALSE and draws with TRUE, which keeps the size in step
  // with the picture.
  return pPaintManager ? pPaintManager->DrawSystemPopupBarButton(pDC, this, FALSE) : CTKControlButton::GetSize(pDC);
}

void CTKRibbonControlSystemPopupBarButton::Draw(CDC* pDC) {
  CTKRibbonPaintManager* pPaintManager = IsSystemPopupButton() ? RibbonPaintManagerOf(this) : nullptr;
  if (pPaintManager) pPaintManager->DrawSystemPopupBarButton(pDC, this, TRUE);
  else CTKControlButton::Draw(pDC);
}

// Fixed sizes, whatever icon and button sizes the parent bar uses.
CSize CTKRibbonControlSystemPopupBarButton::GetIconSize() const { return CSize(16, 16); }
CSize CTKRibbonControlSystemPopupBarButton::GetButtonSize() const { return CSize(22, 22); }
