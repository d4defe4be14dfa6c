#include "toolkit/themes/framepaintmanager.h"

#include <algorithm>

#include "platform/framework/afxdoc.h"
#include "platform/framework/afxframe.h"
#include "platform/framework/afxwnd.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/framehook.h"
#include "toolkit/common/scopeddc.h"
#include "toolkit/themes/paintmanager.h"

namespace {

// The look's colour indexes the plain frame uses.
struct FrameColors {
  int border[4];
  int caption;
  int captionText;
};
constexpr FrameColors kActive = {
    {COLOR_ACTIVECAPTION, COLOR_GRADIENTACTIVECAPTION, COLOR_GRADIENTACTIVECAPTION, COLOR_GRADIENTACTIVECAPTION},
    COLOR_ACTIVECAPTION,
    COLOR_CAPTIONTEXT};
constexpr FrameColors kInactive = {
    {COLOR_INACTIVECAPTION, COLOR_GRADIENTINACTIVECAPTION, COLOR_GRADIENTINACTIVECAPTION,
     COLOR_GRADIENTINACTIVECAPTION},
    COLOR_INACTIVECAPTION,
    COLOR_INACTIVECAPTIONTEXT};
constexpr int kButtonHotColor = COLOR_3DHIGHLIGHT;
constexpr int kButtonPressedColor = COLOR_3DSHADOW;
constexpr int kMinCaptionHeight = 17;
// Where the title starts without an icon, and the gap after an icon.
constexpr int kTitleIndent = 7;
constexpr int kIconGap = 12;
// How long a frame may take to name its drag icon.
constexpr UINT kDragIconTimeout = 100;

void Fill(CDC* pDC, int left, int top, int right, int bottom, COLORREF clr) {
  if (right > left && bottom > top) pDC->FillSolidRect(left, top, right - left, bottom - top, clr);
}

}  // namespace

CTKFramePaintManager::CTKFramePaintManager(CTKPaintManager* pPaintManager) : m_pPaintManager(pPaintManager) {}

void CTKFramePaintManager::RefreshMetrics() {
  m_nCaptionHeight = std::max(::GetSystemMetrics(SM_CYCAPTION), kMinCaptionHeight);
  for (int i = 0; i < 4; ++i) {
    m_clrFrameBorderActive[i] = m_pPaintManager->GetColor(kActive.border[i]);
    m_clrFrameBorderInactive[i] = m_pPaintManager->GetColor(kInactive.border[i]);
  }
  m_clrCaptionActive = m_pPaintManager->GetColor(kActive.caption);
  m_clrCaptionInactive = m_pPaintManager->GetColor(kInactive.caption);
  m_clrCaptionTextActive = m_pPaintManager->GetColor(kActive.captionText);
  m_clrCaptionTextInactive = m_pPaintManager->GetColor(kInactive.captionText);
  m_clrCaptionTextActiveTitle = m_pPaintManager->GetColor(kActive.captionText);
  m_clrButtonHot = m_pPaintManager->GetColor(kButtonHotColor);
  m_clrButtonPressed = m_pPaintManager->GetColor(kButtonPressedColor);

  NONCLIENTMETRICS metrics{};
  metrics.cbSize = sizeof(metrics);
  ::SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  LOGFONT lf = metrics.lfCaptionFont;
  lf.lfWeight = FW_NORMAL;
  if (lf.lfHeight < 0 && lf.lfHeight > -11) lf.lfHeight = -11;
  m_fntCaption.DeleteObject();
  m_fntCaption.CreateFontIndirect(&lf);
}

HRGN CTKFramePaintManager::CalcFrameRegion(CTKCommandBarsFrameHook* pHook, int cx, int cy) {
  if (!pHook || (pHook->GetStyle() & WS_MAXIMIZE)) return nullptr;
  const BOOL bRoundBottom = pHook->GetFrameBorder() >= 4 && (m_bRoundedBottom || pHook->HasStatusBar());
  const RECT rcTop[] = {{4, 0, cx - 4, 1}, {2, 1, cx - 2, 2}, {1, 2, cx - 1, 3}, {1, 3, cx - 1, 4}, {0, 4, cx, cy - 4}};
  HRGN hRegion = ::CreateRectRgn(0, 0, 0, 0);
  auto add = [&](const RECT& rc) {
    HRGN hPart = ::CreateRectRgn(rc.left, rc.top, rc.right, rc.bottom);
    ::CombineRgn(hRegion, hRegion, hPart, RGN_OR);
    ::DeleteObject(hPart);
  };
  for (const RECT& rc : rcTop) add(rc);
  if (bRoundBottom) {
    add({1, cy - 4, cx - 1, cy - 2});
    add({2, cy - 2, cx - 2, cy - 1});
    add({4, cy - 1, cx - 4, cy});
  } else {
    add({0, cy - 4, cx, cy});
  }
  return hRegion;
}

void CTKFramePaintManager::DrawFrame(CDC* pDC, CTKCommandBarsFrameHook* pHook) {
  const HWND hwnd = pHook ? pHook->GetSite() : nullptr;
  if (!pDC || !::IsWindow(hwnd)) return;
  CRect rcWindow;
  ::GetWindowRect(hwnd, &rcWindow);
  CRect rcClient;
  ::GetClientRect(hwnd, &rcClient);
  ::ClientToScreen(hwnd, reinterpret_cast<POINT*>(&rcClient.left));
  ::ClientToScreen(hwnd, reinterpret_cast<POINT*>(&rcClient.right));
  const int w = rcWindow.Width();
  const int h = rcWindow.Height();
  const int b = pHook->GetFrameBorder();
  const int c = pHook->GetCaptionHeight();
  const int bb = std::max(0, static_cast<int>(rcWindow.bottom - rcClient.bottom));
  int s = 0;
  const BOOL bStatusBar = pHook->HasStatusBar(&s);
  const COLORREF* clr = pHook->IsFrameActive() ? m_clrFrameBorderActive : m_clrFrameBorderInactive;

  // The side borders below the caption, column by column from the edge.
  const int nInner = bStatusBar ? h - c - s - 1 : h - c;
  for (int col = 0; col < b; ++col) {
    const int nBottom = col == 0 ? h : c + nInner;
    const COLORREF clrColumn = clr[std::min(col, 3)];
    Fill(pDC, col, c, col + 1, nBottom, clrColumn);
    Fill(pDC, w - 1 - col, c, w - col, nBottom, clrColumn);
  }
  // The bottom band and the last row.
  if (bb > 1) Fill(pDC, 1, h - bb, w - 1, h - 1, clr[3]);
  const BOOL bActiveMaximized = pHook->IsFrameActive() && (pHook->GetStyle() & WS_MAXIMIZE);
  Fill(pDC, 0, h - 1, w, h, bActiveMaximized ? clr[3] : clr[0]);

  if (pHook->IsCaptionVisible()) DrawCaptionBand(pDC, pHook, w, c);
  else pHook->DrawRibbonFrameBorder(pDC);
}

void CTKFramePaintManager::DrawCaptionBand(CDC* pDC, CTKCommandBarsFrameHook* pHook, int nWidth, int nCaption) {
  const BOOL bActive = pHook->IsFrameActive();
  const COLORREF* clr = bActive ? m_clrFrameBorderActive : m_clrFrameBorderInactive;
  const int t = pHook->GetFrameBorder();
  CTKBufferDC dc(pDC->GetSafeHdc(), CRect(0, 0, nWidth, nCaption));
  Fill(&dc, 0, 0, nWidth, nCaption, bActive ? m_clrCaptionActive : m_clrCaptionInactive);
  // The outer line along the top and down both sides.
  Fill(&dc, 0, 0, nWidth, 1, clr[0]);
  Fill(&dc, 0, 0, 1, nCaption, clr[0]);
  Fill(&dc, nWidth - 1, 0, nWidth, nCaption, clr[0]);

  CRect rcTitle(kTitleIndent, t, nWidth - t, nCaption - 3);
  if (HICON hIcon = GetFrameSmallIcon(pHook->GetSite())) {
    const int cx = ::GetSystemMetrics(SM_CXSMICON);
    const int cy = ::GetSystemMetrics(SM_CYSMICON);
    const int y = (t - 1 + nCaption - cy) / 2;
    ::DrawIconEx(dc.GetSafeHdc(), kTitleIndent, y, hIcon, cx, cy, 0, nullptr, DI_NORMAL);
    rcTitle.left = cx + kIconGap;
  }

  CTKControls* pButtons = pHook->GetCaptionButtons();
  for (int i = 0; pButtons && i < pButtons->GetCount(); ++i) {
    CTKControl* pButton = pButtons->GetAt(i);
    if (!pButton->IsVisible()) continue;
    const CRect rc = pButton->GetRect();
    DrawFrameCaptionButton(&dc, rc, pButton->GetID(), pButton->GetSelected(), pButton->GetPressed(),
                           pButton->GetEnabled() && bActive);
    rcTitle.right = std::min<LONG>(rcTitle.right, rc.left - t);
  }
  DrawCaptionText(&dc, rcTitle, CWnd::FromHandle(pHook->GetSite()), bActive);
}

void CTKFramePaintManager::DrawFrameCaptionButton(CDC* pDC, CRect rc, int nId, BOOL bHot, BOOL bPressed,
                                                  BOOL bActive) {
  if (bHot || bPressed) {
    CRect rcFace = rc;
    rcFace.DeflateRect(1, 1);
    pDC->FillSolidRect(&rcFace, bHot && bPressed ? m_clrButtonPressed : m_clrButtonHot);
    pDC->Draw3dRect(&rcFace, m_clrCaptionTextActive, m_clrCaptionTextActive);
  }
  const COLORREF clrGlyph = bActive ? m_clrCaptionTextActive : m_clrCaptionTextInactive;
  const int g = rc.Width() > 20 ? 11 : 9;
  const int x = rc.left + (rc.Width() - g) / 2;
  const int y = rc.top + (rc.Height() - g) / 2;
  switch (nId) {
    case SC_CLOSE:
      for (int i = 0; i < g; ++i) {
        Fill(pDC, x + i, y + i, x + std::min(i + 2, g), y + i + 1, clrGlyph);
        Fill(pDC, x + g - std::min(i + 2, g), y + i, x + g - i, y + i + 1, clrGlyph);
      }
      break;
    case SC_MINIMIZE:
      Fill(pDC, x, y + g - 3, x + g - 2, y + g, clrGlyph);
      break;
    case SC_MAXIMIZE:
      pDC->Draw3dRect(x, y, g, g, clrGlyph, clrGlyph);
      Fill(pDC, x, y, x + g, y + 2, clrGlyph);
      break;
    default: {
      // Restore: a window in front of another.
      const int d = g / 3;
      pDC->Draw3dRect(x + d, y, g - d, g - d, clrGlyph, clrGlyph);
      Fill(pDC, x + d, y, x + g, y + 2, clrGlyph);
      Fill(pDC, x, y + d, x + g - d, y + g, bActive ? m_clrCaptionActive : m_clrCaptionInactive);
      pDC->Draw3dRect(x, y + d, g - d, g - d, clrGlyph, clrGlyph);
      Fill(pDC, x, y + d, x + g - d, y + d + 2, clrGlyph);
      break;
    }
  }
}

void CTKFramePaintManager::DrawCaptionText(CDC* pDC, CRect rc, CWnd* pFrame, BOOL bActive) {
  if (!pFrame || !pFrame->GetSafeHwnd() || rc.IsRectEmpty()) return;
  const HWND hwnd = pFrame->GetSafeHwnd();
  WCHAR szText[512] = {};
  ::DefWindowProcW(hwnd, WM_GETTEXT, static_cast<WPARAM>(std::size(szText)), reinterpret_cast<LPARAM>(szText));
  const CString strText(szText);
  const HGDIOBJ hOldFont = pDC->SelectObject(m_fntCaption.GetSafeHandle() ? m_fntCaption.GetSafeHandle()
                                                                        : ::GetStockObject(DEFAULT_GUI_FONT));
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(bActive ? m_clrCaptionTextActive : m_clrCaptionTextInactive);
  constexpr UINT kFormat = DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER;

  // A frame that puts its document's title last draws that part apart.
  CString strDocument;
  auto* pFrameWnd = dynamic_cast<CFrameWnd*>(pFrame);
  const BOOL bPrefixTitle = (::GetWindowLongW(hwnd, GWL_STYLE) & FWS_PREFIXTITLE) &&
                            !(::GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
  if (bPrefixTitle && pFrameWnd)
    if (CDocument* pDocument = pFrameWnd->GetActiveDocument()) strDocument = pDocument->GetTitle();
  if (!strDocument.IsEmpty() && strText.GetLength() > strDocument.GetLength() &&
      strText.Right(strDocument.GetLength()) == strDocument) {
    const CString strLead = strText.Left(strText.GetLength() - strDocument.GetLength());
    CRect rcLead = rc;
    pDC->DrawText(strLead, &rcLead, kFormat);
    const int x = rc.left + pDC->GetTextExtent(strLead).cx + 2;
    if (x < rc.right - 5) {
      if (bActive) pDC->SetTextColor(m_clrCaptionTextActiveTitle);
      CRect rcDocument(x, rc.top, rc.right, rc.bottom);
      pDC->DrawText(strDocument, &rcDocument, kFormat);
    }
  } else {
    pDC->DrawText(strText, &rc, kFormat);
  }
  pDC->SelectObject(hOldFont);
}

HICON CTKFramePaintManager::GetFrameSmallIcon(HWND hwnd) {
  if (!::IsWindow(hwnd)) return nullptr;
  const DWORD dwStyle = static_cast<DWORD>(::GetWindowLongW(hwnd, GWL_STYLE));
  const DWORD dwExStyle = static_cast<DWORD>(::GetWindowLongW(hwnd, GWL_EXSTYLE));
  if (!(dwStyle & WS_SYSMENU) || (dwExStyle & WS_EX_TOOLWINDOW)) return nullptr;
  if (auto hIcon = reinterpret_cast<HICON>(::SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0))) return hIcon;
  if (auto hIcon = reinterpret_cast<HICON>(::GetClassLongPtrW(hwnd, GCLP_HICONSM))) return hIcon;
  // Dialog frames show no icon of their own.
  if (((dwStyle & WS_DLGFRAME) && !(dwStyle & WS_BORDER)) || (dwExStyle & WS_EX_DLGMODALFRAME)) return nullptr;
  DWORD_PTR nDragIcon = 0;
  if (::SendMessageTimeoutW(hwnd, WM_QUERYDRAGICON, 0, 0, SMTO_ABORTIFHUNG, kDragIconTimeout, &nDragIcon) &&
      nDragIcon)
    return reinterpret_cast<HICON>(nDragIcon);
  return ::LoadIconW(nullptr, IDI_APPLICATION);
}
