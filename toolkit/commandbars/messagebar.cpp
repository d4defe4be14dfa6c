/*
 * Draws a one-line message bar and turns presses on its drawn buttons into commands. Everything
 * hangs on painting: OnPaint selects the font, lays out the message and buttons, then draws them,
 * and the rectangles it leaves are what the mouse code tests. Mouse moves choose the hot button, a
 * left press on it runs a nested capture loop, and a completed click hides the bar or sends
 * WM_COMMAND. Message and captions share one markup context, whose default font and colour are set
 * again before each measuring or drawing.
 */
#include "toolkit/commandbars/messagebar.h"

#include <algorithm>

#include "platform/framework/afxgdi.h"
#include "platform/window/captureloop.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/common/mousemanager.h"
#include "toolkit/common/scopeddc.h"
#include "toolkit/common/tooltipcontext.h"
#include "toolkit/markup/markupcontext.h"

IMPLEMENT_DYNAMIC(CTKMessageBar, CControlBar)

namespace {

// Command bars that have no paint manager give null here, with no fall back to the current one, so
// callers test the result.
CTKBarPaintManager* LookOf(const CTKCommandBars* pCommandBars) {
  return pCommandBars ? pCommandBars->GetPaintManager() : CTKBarPaintManager::GetCurrent();
}

}  // namespace

// ---- the press ----

BOOL CTKMessageBarButton::TrackPress(CTKMessageBar* pBar) {
  // A capture already held by a window of this thread refuses the press before any state changes.
  if (!pBar || !pBar->GetSafeHwnd() || ::GetCapture()) return FALSE;
  const HWND hwndBar = pBar->GetSafeHwnd();
  bPressed = TRUE;
  pBar->InvalidateRect(&rcButton, FALSE);
  pv::CaptureLoop loop(hwndBar, pv::CaptureRules{.check = pv::CaptureCheck::BeforeEachMessage});
  GetMouseManager()->LockMouseMove(TRUE);

  // A handler may take the buttons or the bar away while the loop
  // dispatches: the button is looked up again before each use.
  auto stillHere = [&]() -> CTKMessageBarButton* {
    // The window is tested first because pBar may have been deleted with it. The search then only
    // compares pointers and never reads through this, which may be gone too.
    if (!::IsWindow(hwndBar)) return nullptr;
    for (int i = 0; i < pBar->GetButtonCount(); ++i)
      if (pBar->GetButton(i) == this) return this;
    return nullptr;
  };

  const pv::CaptureEnd end = loop.Run([&](MSG& msg) {
    if (msg.message == WM_CANCELMODE || msg.message == WM_RBUTTONDOWN) return pv::CaptureStep::Stop;
    if (msg.message == WM_KEYDOWN) return pv::CaptureStep::Swallow;  // Escape ends it by the loop's rule
    if (msg.message == WM_MOUSEMOVE && msg.hwnd == hwndBar) {
      if (!stillHere()) return pv::CaptureStep::Stop;
      const CPoint pt(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
      const BOOL bInside = rcButton.PtInRect(pt);
      // Dragging off the button lifts it and dragging back presses it again. Only a change
      // repaints, so moves within the button cost nothing.
      if (bInside != bPressed) {
        bPressed = bInside;
        pBar->InvalidateRect(&rcButton, FALSE);
      }
      return pv::CaptureStep::Swallow;
    }
    // Everything else, painting included, goes to its window, so the pressed look appears during
    // the loop. This is also how handlers come to run that may delete the button.
    return pv::CaptureStep::Dispatch;
  });
  // The order matters: bPressed belongs to the button and may be read only after stillHere has
  // found it. Its value is the one the last mouse move left, so a press released without moving
  // counts as a click.
  const BOOL bClick = end == pv::CaptureEnd::ButtonUp && stillHere() && bPressed;

  // The lock and the capture are given back before the test below, so they are also released when
  // the button or the bar has gone.
  GetMouseManager()->LockMouseMove(FALSE);
  loop.ReleaseCapture();
  if (!stillHere()) return FALSE;
  bPressed = FALSE;
  pBar->InvalidateRect(&rcButton, FALSE);
  return bClick;
}

// ---- the bar ----

CTKMessageBar::CTKMessageBar() = default;

// The window goes while the message element still exists, since WindowProc relays messages to that
// element. The elements are released before the context they were parsed with.
CTKMessageBar::~CTKMessageBar() {
  RemoveAllButtons();
  if (GetSafeHwnd()) DestroyWindow();
  MarkupReleaseElement(m_pMarkupElement);
  MarkupReleaseContext(m_pMarkupContext);
}

// The context is made on first need and kept for later texts. Before Create it gets a null window,
// which Create replaces. On null, the callers draw the text plainly.
CTKMarkupInputElement* CTKMessageBar::ParseMarkup(const CString& strText) {
  if (strText.IsEmpty() || strText[0] != u'<') return nullptr;
  if (!m_pMarkupContext) m_pMarkupContext = MarkupCreateContext(GetSafeHwnd());
  return MarkupParseText(m_pMarkupContext, strText);
}

// The font comes from whatever pDC has selected, so SelectRegularFont must run first, as in
// OnPaint. Measuring leaves -1 as the context's colour, so drawing has to call this again with the
// real one.
void CTKMessageBar::SetMarkupDefaults(CDC* pDC, COLORREF clrText) {
  MarkupSetDefaultFont(m_pMarkupContext, static_cast<HFONT>(pDC->GetCurrentFont()->GetSafeHandle()), clrText);
}

BOOL CTKMessageBar::Create(CFrameWnd* pParent, CTKCommandBars* pCommandBars, UINT nId, DWORD dwStyle) {
  if (!pParent || !pParent->GetSafeHwnd()) return FALSE;
  m_pCommandBars = pCommandBars;
  // The CBRS bits are kept in the control bar's own style and stripped from the window style: with
  // the default style, CBRS_TOP stays here and WS_CHILD and WS_VISIBLE go to CreateEx.
  m_dwStyle = dwStyle & CBRS_ALL;
  m_pDockSite = pParent;
  const DWORD dwWindowStyle = (dwStyle & ~static_cast<DWORD>(CBRS_ALL)) | WS_CLIPSIBLINGS;
  // No double clicks: a quick second click is a second press.
  if (!CreateEx(0, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW)), u"", dwWindowStyle,
                CRect(0, 0, 0, 0), pParent, nId))
    return FALSE;
  SetOwner(pParent);
  // Markup parsed before the window existed learns it now.
  if (m_pMarkupContext) MarkupSetContextWindow(m_pMarkupContext, m_hWnd);
  return TRUE;
}

// Only the text and its markup change here. The text rectangle stays that of the previous layout
// until the next paint.
void CTKMessageBar::SetMessage(const CString& strMessage) {
  m_strMessage = strMessage;
  MarkupReleaseElement(m_pMarkupElement);
  m_pMarkupElement = ParseMarkup(strMessage);
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// The bar owns the returned button, and the pointer is good until RemoveAllButtons. Its rectangle
// is set by the layout in the next paint. Ids are not checked for duplicates.
CTKMessageBarButton* CTKMessageBar::AddButton(int nId, const CString& strCaption, const CString& strTooltip) {
  auto* pButton = new CTKMessageBarButton();
  pButton->nId = nId;
  pButton->strCaption = strCaption;
  pButton->strTooltip = strTooltip;
  pButton->pMarkupElement = ParseMarkup(strCaption);
  m_arrButtons.Add(pButton);
  if (GetSafeHwnd()) Invalidate(FALSE);
  return pButton;
}

CTKMessageBarButton* CTKMessageBar::AddCloseButton(const CString& strTooltip) {
  return AddButton(kTKMessageBarCloseId, CString(), strTooltip);
}

void CTKMessageBar::RemoveAllButtons() {
  for (INT_PTR i = 0; i < m_arrButtons.GetSize(); ++i) {
    MarkupReleaseElement(m_arrButtons[i]->pMarkupElement);
    delete m_arrButtons[i];
  }
  m_arrButtons.RemoveAll();
  // The hot button pointed at one of the buttons just deleted; tooltips and presses would
  // otherwise read freed memory.
  m_pHotButton = nullptr;
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// With duplicate ids, the button added first is found.
CTKMessageBarButton* CTKMessageBar::FindButtonById(int nId) const {
  for (INT_PTR i = 0; i < m_arrButtons.GetSize(); ++i)
    if (m_arrButtons[i]->nId == nId) return m_arrButtons[i];
  return nullptr;
}

// Buttons hidden by the layout have an empty rectangle, which contains no point, so they are never
// hit.
CTKMessageBarButton* CTKMessageBar::ButtonFromPoint(CPoint pt) const {
  for (INT_PTR i = 0; i < m_arrButtons.GetSize(); ++i)
    if (m_arrButtons[i]->rcButton.PtInRect(pt)) return m_arrButtons[i];
  return nullptr;
}

CRect CTKMessageBar::GetMessageRect() const {
  CRect rc;
  if (GetSafeHwnd()) GetClientRect(&rc);
  rc.DeflateRect(m_rcMargins.left, m_rcMargins.top, m_rcMargins.right, m_rcMargins.bottom);
  if (FindButtonById(kTKMessageBarCloseId)) rc.right -= kCloseButtonSize;
  return rc;
}

// The width 32767 asks for all the frame can give; the layout reads the real width from the client
// rectangle.
CSize CTKMessageBar::CalcFixedLayout(BOOL, BOOL) { return CSize(32767, kBarHeight); }
CSize CTKMessageBar::CalcDynamicLayout(int, DWORD) { return CSize(32767, kBarHeight); }

void CTKMessageBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  // This updates child control windows. The bar's own buttons are drawn, not windows, so they are
  // not enabled or disabled here.
  UpdateDialogControls(pTarget, bDisableIfNoHndler);
}

INT_PTR CTKMessageBar::OnToolHitTest(CPoint point, TOOLINFOW* pTI) const {
  const INT_PTR nOwn = CControlBar::OnToolHitTest(point, pTI);
  if (nOwn != -1) return nOwn;
  // The tip follows the hot button set by the last mouse move, not the point passed in. The answer
  // -1 means no tool.
  if (!m_pHotButton || m_pHotButton->strTooltip.IsEmpty() || !pTI) return -1;
  CTKToolTipContext::InitToolInfo(pTI, m_hWnd, m_pHotButton->rcButton, m_pHotButton->nId, m_pHotButton->strTooltip);
  return m_pHotButton->nId;
}

// ---- measuring and layout ----

// Markup is measured without limits, in the default font and no colour.
constexpr int kUnlimited = 0x7FFFFFFF;

CSize CTKMessageBar::MeasureMessage(CDC* pDC) {
  if (m_pMarkupElement) {
    SetMarkupDefaults(pDC, static_cast<COLORREF>(-1));
    return CSize(MarkupMeasureElement(m_pMarkupElement, kUnlimited, kUnlimited));
  }
  return pDC->GetTextExtent(m_strMessage);
}

CSize CTKMessageBar::MeasureButton(CDC* pDC, CTKMessageBarButton* pButton) {
  if (pButton->nId == kTKMessageBarCloseId) return CSize(kCloseButtonSize, kCloseButtonSize);
  CSize sz;
  if (pButton->pMarkupElement) {
    SetMarkupDefaults(pDC, static_cast<COLORREF>(-1));
    sz = CSize(MarkupMeasureElement(pButton->pMarkupElement, kUnlimited, kUnlimited));
  } else {
    sz = pDC->GetTextExtent(pButton->strCaption);
  }
  // Room is added around the caption, then the minimum applies: a 60 by 16 caption gives 70 by 18
  // and so becomes 89 by 23, while 100 by 24 becomes 110 by 26.
  return CSize(std::max(sz.cx + 10, static_cast<LONG>(kMinButtonWidth)),
               std::max(sz.cy + 2, static_cast<LONG>(kMinButtonHeight)));
}

// Runs in two passes: buttons are first placed from the message rightwards at their natural
// places, then pushed back from the right edge if they overrun. The font must already be selected
// in pDC, as the sizes depend on it.
void CTKMessageBar::LayoutMessageBar(CDC* pDC) {
  if (!GetSafeHwnd()) return;
  CRect rcClient;
  GetClientRect(&rcClient);
  const int nHeight = rcClient.Height();
  const int nStart = m_rcMargins.left + m_rcSpacing.left;

  const CSize szMessage = MeasureMessage(pDC);
  m_rcMessage = CRect(CPoint(nStart, (nHeight - szMessage.cy) / 2), szMessage);

  CTKMessageBarButton* pClose = nullptr;
  int x = m_rcMessage.right;
  for (INT_PTR i = 0; i < m_arrButtons.GetSize(); ++i) {
    CTKMessageBarButton* pButton = m_arrButtons[i];
    if (pButton->nId == kTKMessageBarCloseId) {
      pClose = pButton;
      continue;
    }
    const CSize sz = MeasureButton(pDC, pButton);
    x += m_rcSpacing.right;
    pButton->rcButton = CRect(CPoint(x, (nHeight - sz.cy) / 2), sz);
    x += sz.cx;
  }

  // With the default margins and spacing, a client 300 wide and a close button give 300 - 18 - 3 -
  // 5 = 274. A message 200 wide ends at 208, and two buttons 89 wide would reach 396, so they
  // move: the last to 185..274, the first to 91..180, and the message is cut at 86. A third button
  // would need to start at -3, before 8, and is hidden.
  int nLimit = rcClient.right - (pClose ? kCloseButtonSize : 0) - m_rcMargins.right - m_rcSpacing.right;
  if (nLimit < x) {
    // From the last button leftwards, each against the limit; one that
    // would reach past the message's start is hidden and the next may fit.
    for (INT_PTR i = m_arrButtons.GetSize() - 1; i >= 0; --i) {
      CTKMessageBarButton* pButton = m_arrButtons[i];
      if (pButton == pClose) continue;
      const int nWidth = pButton->rcButton.Width();
      const int nLeft = nLimit - nWidth;
      if (nLeft < nStart) {
        pButton->rcButton.SetRectEmpty();
        continue;
      }
      pButton->rcButton = CRect(nLeft, pButton->rcButton.top, nLimit, pButton->rcButton.bottom);
      nLimit -= nWidth + m_rcSpacing.right;
    }
    m_rcMessage.right = nLimit;
  }

  if (pClose) {
    const CSize sz = MeasureButton(pDC, pClose);
    // The close button is placed last and apart from the row, one pixel from the right edge: in a
    // client 300 wide it spans 281 to 299.
    pClose->rcButton = CRect(rcClient.right - sz.cx - 1, m_rcMargins.top, rcClient.right - 1, m_rcMargins.top + sz.cy);
  }
}

// ---- drawing ----

COLORREF CTKMessageBar::GetTextColor() const {
  CTKBarPaintManager* pLook = LookOf(m_pCommandBars);
  return pLook ? pLook->m_clrMessageBarText : ::GetSysColor(COLOR_INFOTEXT);
}

// Unlike the colours, the font does not fall back to the current paint manager: without command
// bars it is the stock font. The caller must select the returned font back.
HGDIOBJ CTKMessageBar::SelectRegularFont(CDC* pDC) const {
  CTKBarPaintManager* pLook = m_pCommandBars ? m_pCommandBars->GetPaintManager() : nullptr;
  CFont* pFont = pLook ? pLook->GetRegularFont() : nullptr;
  const HGDIOBJ hFont = pFont && pFont->GetSafeHandle() ? pFont->GetSafeHandle() : ::GetStockObject(DEFAULT_GUI_FONT);
  return pDC->SelectObject(hFont);
}

void CTKMessageBar::FillMessageBar(CDC* pDC) {
  if (CTKBarPaintManager* pLook = LookOf(m_pCommandBars)) {
    pLook->FillMessageBar(pDC, this);
    return;
  }
  CRect rc;
  GetClientRect(&rc);
  pDC->FillSolidRect(&rc, ::GetSysColor(COLOR_3DFACE));
}

void CTKMessageBar::DrawMessageText(CDC* pDC) {
  if (m_pMarkupElement) {
    SetMarkupDefaults(pDC, GetTextColor());
    MarkupRenderElement(m_pMarkupElement, pDC->GetSafeHdc(), &m_rcMessage);
    return;
  }
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(GetTextColor());
  CRect rc = m_rcMessage;
  // The ellipsis appears when the layout has cut the rectangle short of the text. An ampersand is
  // drawn as it is.
  pDC->DrawText(m_strMessage, &rc, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

void CTKMessageBar::DrawMessageButton(CDC* pDC, CTKMessageBarButton* pButton) {
  if (pButton->rcButton.IsRectEmpty()) return;
  // The look draws first so that the caption lands on top of it. The close button has no caption
  // and ends here.
  if (CTKBarPaintManager* pLook = LookOf(m_pCommandBars)) pLook->DrawMessageBarButton(pDC, pButton);
  if (pButton->nId == kTKMessageBarCloseId) return;
  if (pButton->pMarkupElement) {
    SetMarkupDefaults(pDC, GetTextColor());
    const CSize sz(MarkupMeasureElement(pButton->pMarkupElement, kUnlimited, kUnlimited));
    const CPoint ptCentre = pButton->rcButton.CenterPoint();
    // Markup is centred by hand from its measured size: in a button from 185 to 274 the centre is
    // 229, so markup 60 wide starts at 199.
    const CRect rc(CPoint(ptCentre.x - sz.cx / 2, ptCentre.y - sz.cy / 2), sz);
    MarkupRenderElement(pButton->pMarkupElement, pDC->GetSafeHdc(), &rc);
    return;
  }
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(GetTextColor());
  CRect rc = pButton->rcButton;
  pDC->DrawText(pButton->strCaption, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void CTKMessageBar::OnPaint() {
  CPaintDC paintDC(this);
  CRect rcClient;
  GetClientRect(&rcClient);
  CTKBufferDC dc(paintDC.GetSafeHdc(), rcClient);
  const HGDIOBJ hOldFont = SelectRegularFont(&dc);
  // Layout runs on each paint, after the font is selected and before anything is drawn, so hit
  // testing matches what was last painted.
  LayoutMessageBar(&dc);
  FillMessageBar(&dc);
  DrawMessageText(&dc);
  for (INT_PTR i = 0; i < m_arrButtons.GetSize(); ++i) DrawMessageButton(&dc, m_arrButtons[i]);
  dc.SelectObject(hOldFont);
}

// ---- the mouse ----

void CTKMessageBar::OnMouseMove(CPoint pt) {
  CTKMessageBarButton* pHot = ButtonFromPoint(pt);
  if (pHot == m_pHotButton) return;
  if (m_pHotButton) m_pHotButton->bHot = FALSE;
  m_pHotButton = pHot;
  if (pHot) {
    pHot->bHot = TRUE;
    // A leave request is used up once WM_MOUSELEAVE arrives, so it is made again whenever a button
    // becomes hot. Without it the button would stay hot after the mouse left the bar.
    TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
    ::TrackMouseEvent(&tme);
  }
  Invalidate(FALSE);
}

BOOL CTKMessageBar::OnLButtonDown(CPoint pt) {
  CTKMessageBarButton* pButton = m_pHotButton;
  if (!pButton || !pButton->rcButton.PtInRect(pt)) return FALSE;
  // The handle is copied because the bar may be deleted during TrackPress; afterwards only locals
  // are used until IsWindow has confirmed the window. An abandoned press still returns TRUE, so
  // the base class does not see it.
  const HWND hwnd = m_hWnd;
  if (pButton->TrackPress(this) && ::IsWindow(hwnd)) OnButtonClicked(pButton);
  return TRUE;
}

void CTKMessageBar::OnButtonClicked(CTKMessageBarButton* pButton) {
  if (pButton->nId == kTKMessageBarCloseId) {
    // The bar is only hidden: its window, message and buttons remain, and it can be shown again.
    // The frame layout is then recalculated to reuse the space.
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_pCommandBars) m_pCommandBars->RecalcFrameLayout();
    return;
  }
  CWnd* pSite = m_pCommandBars ? m_pCommandBars->GetSite() : nullptr;
  // The id is sent with zero in the high word and no control handle, as a menu command would be.
  // The send is synchronous, so the handler has finished on return; without a site the click is
  // dropped.
  if (pSite && pSite->GetSafeHwnd()) ::SendMessage(pSite->GetSafeHwnd(), WM_COMMAND, static_cast<WPARAM>(pButton->nId), 0);
}

LRESULT CTKMessageBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The message's own links and buttons first.
  LRESULT lMarkupResult = 0;
  if (m_pMarkupElement && MarkupRelayElementMessage(m_pMarkupElement, message, wParam, lParam, &lMarkupResult))
    return lMarkupResult;
  switch (message) {
    case WM_ERASEBKGND:
      // Claiming the background as erased avoids flicker, since OnPaint covers the whole client
      // area.
      return 1;
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_SIZE: {
      const LRESULT lResult = CControlBar::WindowProc(message, wParam, lParam);
      // The positions depend on the client size and are computed while painting, so a new size
      // needs a full repaint.
      Invalidate(FALSE);
      return lResult;
    }
    case WM_MOUSEMOVE:
      OnMouseMove(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      break;
    case WM_MOUSELEAVE:
      // No button lies under this point, so the ordinary move code clears the hot button.
      OnMouseMove(CPoint(-1, -1));
      return 0;
    case WM_LBUTTONDOWN:
      if (OnLButtonDown(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)))) return 0;
      break;
    default:
      break;
  }
  return CControlBar::WindowProc(message, wParam, lParam);
}
