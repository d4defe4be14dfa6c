// The paint manager's own drawing of the bars' special buttons, the message
// bar's buttons, marks, status-bar panes and gripper, and the popup
// animations; the caption text shared by the control layouts.
#include <algorithm>
#include <vector>

#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/messagebar.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/commandbars/statusbar.h"
#include "toolkit/commandbars/statusbarpane.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/scopeddc.h"
#include "platform/base/threads.h"
#include "platform/base/clock.h"
#include "toolkit/common/winthemewrapper.h"
#include "toolkit/themes/paintmanager.h"

void CTKPaintManager::DrawControlCaptionText(CDC* pDC, CTKControl* pControl, const CString& strText, const CString&,
                                             CRect rc, BOOL bVertical, BOOL bCentered) {
  DrawCaptionText(pDC, pControl, strText, rc, bVertical, bCentered);
}

void CTKPaintManager::FillMessageBar(CDC* pDC, CTKMessageBar* pBar) { CTKBarPaintManager::FillMessageBar(pDC, pBar); }

void CTKPaintManager::DrawMessageBarButton(CDC* pDC, CTKMessageBarButton* pButton) {
  if (!pDC || !pButton) return;
  const CRect rc = pButton->rcButton;
  const BOOL bClose = pButton->nId == kTKMessageBarCloseId;
  if (pButton->bPressed || pButton->bHot) {
    pDC->FillSolidRect(rc, GetColor(tksyscolor::kFace));
    TKControlStates states;
    states.nSelected = pButton->bHot;
    states.nPressed = pButton->bPressed;
    DrawRectangle(pDC, rc, states, TKBarType::Normal, TKBarPosition::Top);
  } else if (!bClose) {
    FillRectIndexed(pDC, rc, tksyscolor::kShadow, tksyscolor::kFace);
  }
  if (!bClose) return;
  // Two doubled strokes crossing at the centre, in the DC's pen.
  const CPoint c = rc.CenterPoint();
  DrawLine(pDC, c.x - 4, c.y - 3, c.x + 3, c.y + 4);
  DrawLine(pDC, c.x - 3, c.y - 3, c.x + 4, c.y + 4);
  DrawLine(pDC, c.x - 4, c.y + 3, c.x + 3, c.y - 4);
  DrawLine(pDC, c.x - 3, c.y + 3, c.x + 4, c.y - 4);
}

// ---- the bars' special buttons ----

namespace {

// A docked chevron takes the bar's end less this, the bar's 2-pixel
// border kept on the other sides.
constexpr int kChevronReach = 13;
constexpr int kChevronBorder = 2;
// The rows of a short menu's expand button.
constexpr int kGlyphPopupExpandHeight = 12;
// The chevrons' offsets from the first: two marks of two strokes each.
constexpr int kChevronStrokes[] = {2, 3, 6, 7};
// The close glyph of the symbol font, 8 points at 96 dpi.
constexpr char16_t kCloseGlyph[] = u"r";
constexpr int kGlyphTenthsOfPoint = 80;
constexpr int kReferenceDpi = 96;

bool IsChevronAlongSide(const CTKCommandBar* pBar) {
  if (!pBar) return false;
  const TKBarPosition position = pBar->GetPosition();
  return TKIsVertical(position) || position == TKBarPosition::Popup;
}

void Polyline3(CDC* pDC, CPoint pt0, CPoint pt1, CPoint pt2) {
  const POINT pts[3] = {pt0, pt1, pt2};
  pDC->Polyline(pts, 3);
}

}  // namespace

CSize CTKPaintManager::DrawSpecialButton(CDC* pDC, int nKind, CTKControl* pControl, CTKCommandBar* pBar, BOOL bDraw,
                                         void* pParam) {
  return DrawSpecialControl(pDC, nKind, pControl, pBar, bDraw, pParam);
}

CSize CTKPaintManager::DrawSpecialControl(CDC* pDC, int nKind, CTKControl* pControl, CTKCommandBar* pBar, BOOL bDraw,
                                          void* pParam) {
  // The expand row keeps its height whether drawn or measured.
  const CSize szResult = nKind == kTKSpecialPopupExpand ? CSize(0, kGlyphPopupExpandHeight) : CSize(0, 0);
  if (!pControl) return szResult;
  const bool bAlongSide = IsChevronAlongSide(pBar);
  if (!bDraw) {
    if (nKind == kTKSpecialDockedChevron && pParam) {
      const CSize szBar = *static_cast<const CSize*>(pParam);
      pControl->SetRect(bAlongSide ? CRect(kChevronBorder, szBar.cy - kChevronReach, szBar.cx - kChevronBorder,
                                           szBar.cy - kChevronBorder)
                                   : CRect(szBar.cx - kChevronReach, kChevronBorder, szBar.cx - kChevronBorder,
                                           szBar.cy - kChevronBorder));
    }
    return szResult;
  }
  if (!pDC) return szResult;
  const CRect rc = pControl->GetRect();
  const CPoint c = rc.CenterPoint();
  switch (nKind) {
    case kTKSpecialDockedChevron: {
      DrawControlEntry(pDC, pControl);
      const COLORREF clr = GetControlTextColor(pControl);
      const bool bHidden = pParam && *static_cast<const BOOL*>(pParam);
      CTKPenDC pen(pDC, clr);
      if (bAlongSide) {
        // The arrow at the start, the marks pointing down at the end.
        DrawTriangle(pDC, CPoint(rc.left + 6, rc.top + 3), CPoint(rc.left + 6, rc.top + 7),
                     CPoint(rc.left + 4, rc.top + 5), clr);
        if (bHidden)
          for (const int k : kChevronStrokes)
            Polyline3(pDC, CPoint(rc.right - 8, rc.top + k), CPoint(rc.right - 6, rc.top + k + 2),
                      CPoint(rc.right - 3, rc.top + k - 1));
      } else {
        DrawTriangle(pDC, CPoint(c.x - 2, rc.bottom - 7), CPoint(c.x + 2, rc.bottom - 7), CPoint(c.x, rc.bottom - 5),
                     clr);
        if (bHidden)
          for (const int k : kChevronStrokes)
            Polyline3(pDC, CPoint(rc.left + k, rc.top + 4), CPoint(rc.left + k + 2, rc.top + 6),
                      CPoint(rc.left + k - 1, rc.top + 9));
      }
      break;
    }
    case kTKSpecialPopupExpand: {
      DrawControlEntry(pDC, pControl);
      CTKPenDC pen(pDC, RGB(0, 0, 0));
      for (const int k : kChevronStrokes)
        Polyline3(pDC, CPoint(c.x - 2, rc.top + k), CPoint(c.x, rc.top + k + 2), CPoint(c.x + 3, rc.top + k - 1));
      break;
    }
    case kTKSpecialCloseButton: {
      // The same pixel size at any resolution.
      CFont font;
      font.CreatePointFont(::MulDiv(kGlyphTenthsOfPoint, kReferenceDpi, pDC->GetDeviceCaps(LOGPIXELSX)), u"Marlett",
                           pDC);
      CTKFontDC fontDC(pDC, &font);
      DrawControlEntry(pDC, pControl);
      const BOOL bActive = pControl->GetPressed() || pControl->GetSelected();
      const COLORREF clrOld =
          pDC->SetTextColor(bActive ? GetControlTextColor(pControl) : m_clrFloatingGripperText.GetColor());
      const int nOldMode = pDC->SetBkMode(TRANSPARENT);
      CRect rcGlyph = rc;
      pDC->DrawText(kCloseGlyph, &rcGlyph, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
      pDC->SetBkMode(nOldMode);
      pDC->SetTextColor(clrOld);
      break;
    }
    case kTKSpecialFloatingChevron: {
      DrawControlEntry(pDC, pControl);
      const BOOL bActive = pControl->GetSelected() || pControl->GetPopuped();
      const COLORREF clr = bActive ? GetControlTextColor(pControl) : m_clrFloatingGripperText.GetColor();
      DrawTriangle(pDC, CPoint(c.x - 3, c.y - 2), CPoint(c.x + 3, c.y - 2), CPoint(c.x, c.y + 1), clr);
      break;
    }
    default:
      break;
  }
  return szResult;
}

// ---- popup animations ----

namespace {

// A 32-bit bottom-up DIB section selected into a memory DC of its own.
class AnimationFrame {
 public:
  AnimationFrame(CDC* pDC, int nWidth, int nHeight) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = nWidth;
    bmi.bmiHeader.biHeight = nHeight;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    m_hBitmap = ::CreateDIBSection(pDC->GetSafeHdc(), &bmi, DIB_RGB_COLORS, &m_pBits, nullptr, 0);
    m_hDC = ::CreateCompatibleDC(pDC->GetSafeHdc());
    if (m_hBitmap && m_hDC) m_hOld = ::SelectObject(m_hDC, m_hBitmap);
  }
  ~AnimationFrame() {
    if (m_hOld) ::SelectObject(m_hDC, m_hOld);
    if (m_hDC) ::DeleteDC(m_hDC);
    if (m_hBitmap) ::DeleteObject(m_hBitmap);
  }
  AnimationFrame(const AnimationFrame&) = delete;
  AnimationFrame& operator=(const AnimationFrame&) = delete;
  bool IsValid() const { return m_hOld && m_pBits; }
  HDC GetDC() const { return m_hDC; }
  unsigned char* Bits() const { return static_cast<unsigned char*>(m_pBits); }

 private:
  HBITMAP m_hBitmap = nullptr;
  HDC m_hDC = nullptr;
  HGDIOBJ m_hOld = nullptr;
  void* m_pBits = nullptr;
};

}  // namespace

void CTKPaintManager::AnimatePopup(CDC* pDestDC, CDC* pSrcDC, CRect rc, int nKind) {
  const int nSteps = m_nAnimationSteps;
  if (nSteps <= 0 || !pDestDC || !pSrcDC) return;
  const DWORD dwDelay = m_nAnimationTime > 0 ? static_cast<DWORD>(m_nAnimationTime / nSteps) : 0;
  const int cx = rc.Width();
  const int cy = rc.Height();
  switch (static_cast<TKPopupAnimation>(nKind)) {
    case TKPopupAnimation::Unfold:
      // The image's bottom-right corner grows out of the top-left one.
      for (int i = 1; i <= nSteps; ++i) {
        const int w = i * cx / nSteps;
        const int h = i * cy / nSteps;
        pDestDC->BitBlt(0, 0, w, h, pSrcDC, cx - w, cy - h, SRCCOPY);
        ::Sleep(dwDelay);
      }
      break;
    case TKPopupAnimation::Slide:
      // The image's bottom strip slides down from the top.
      for (int i = 1; i <= nSteps; ++i) {
        const int h = i * cy / nSteps;
        pDestDC->BitBlt(0, 0, cx, h, pSrcDC, 0, cy - h, SRCCOPY);
        ::Sleep(dwDelay);
      }
      break;
    case TKPopupAnimation::Fade: {
      if (cx <= 0 || cy <= 0) return;
      AnimationFrame final(pDestDC, cx, cy), screen(pDestDC, cx, cy), blend(pDestDC, cx, cy);
      if (!final.IsValid() || !screen.IsValid() || !blend.IsValid()) return;
      ::BitBlt(final.GetDC(), 0, 0, cx, cy, pSrcDC->GetSafeHdc(), 0, 0, SRCCOPY);
      ::BitBlt(screen.GetDC(), 0, 0, cx, cy, pDestDC->GetSafeHdc(), 0, 0, SRCCOPY);
      ::GdiFlush();
      // The last step would be the final image itself: the caller shows it.
      for (int i = 1; i < nSteps; ++i) {
        const DWORD dwStart = ::GetTickCount();
        BlendPixels(blend.Bits(), screen.Bits(), cx, cy, final.Bits(), 255 * i / nSteps);
        ::BitBlt(pDestDC->GetSafeHdc(), rc.left, rc.top, cx, cy, blend.GetDC(), 0, 0, SRCCOPY);
        // A slow blend shortens the wait rather than the animation growing.
        const DWORD dwSpent = ::GetTickCount() - dwStart;
        if (dwSpent < dwDelay) ::Sleep(dwDelay - dwSpent);
      }
      break;
    }
    default:
      break;
  }
}

void CTKPaintManager::AnimatePopupBar(CDC* pDestDC, CDC* pBufferDC, CRect rc, int nKind) {
  AnimatePopup(pDestDC, pBufferDC, rc, nKind);
  // The bar validates its window after this: it must end showing the
  // whole picture whatever the kind or the number of steps.
  if (pDestDC && pBufferDC)
    pDestDC->BitBlt(rc.left, rc.top, rc.Width(), rc.Height(), pBufferDC, rc.left, rc.top, SRCCOPY);
}

// ---- a short menu expanding ----

namespace {

// A band of the finished picture's rows: rows that showed before the menu
// expanded, or rows of commands it now shows.
struct ExpandingRun {
  int nTop;
  int nBottom;
  bool bNew;
};

// The bar's rows from top to bottom, control by control; the rows between
// controls (borders, gaps) count as shown before.
std::vector<ExpandingRun> ExpandingRuns(CTKCommandBar* pBar, int nHeight) {
  std::vector<ExpandingRun> runs;
  auto add = [&runs](int nTop, int nBottom, bool bNew) {
    if (nBottom <= nTop) return;
    if (!runs.empty() && runs.back().bNew == bNew && runs.back().nBottom == nTop) runs.back().nBottom = nBottom;
    else runs.push_back({nTop, nBottom, bNew});
  };
  int y = 0;
  for (int i = 0; i < pBar->GetControlCount(); ++i) {
    CTKControl* pControl = pBar->GetControl(i);
    if (!pControl->IsVisible()) continue;
    const CRect rc = pControl->GetRect();
    const int nTop = std::max(y, static_cast<int>(rc.top));
    const int nBottom = std::min(nHeight, static_cast<int>(rc.bottom));
    if (nBottom <= nTop) continue;
    add(y, nTop, false);
    // Rarely used commands were hidden until the menu expanded.
    add(nTop, nBottom, pControl->GetRarelyUsed() != FALSE);
    y = nBottom;
  }
  add(y, nHeight, false);
  return runs;
}

}  // namespace

int CTKPaintManager::AnimateExpanding(CTKCommandBar* pBar, CDC* pWindowDC, CDC* pBufferDC, BOOL bDownwards) {
  const int nSteps = m_nAnimationSteps;
  if (nSteps <= 0 || !pBar || !pWindowDC || !pBufferDC || !pBar->GetSafeHwnd()) return 0;
  CRect rcClient;
  pBar->GetClientRect(&rcClient);
  const int cx = rcClient.Width();
  const std::vector<ExpandingRun> runs = ExpandingRuns(pBar, rcClient.Height());
  const DWORD dwDelay = m_nAnimationTime > 0 ? static_cast<DWORD>(m_nAnimationTime / nSteps) : 0;
  for (int i = 1; i <= nSteps; ++i) {
    // Rows shown before keep their height; new ones have grown to i / steps
    // of theirs. Growing downwards the picture is laid from the top, else
    // from the bottom up.
    int y = bDownwards ? 0 : rcClient.Height();
    for (size_t n = 0; n < runs.size(); ++n) {
      const ExpandingRun& run = runs[bDownwards ? n : runs.size() - 1 - n];
      const int nHeight = run.nBottom - run.nTop;
      const int nShown = run.bNew ? nHeight * i / nSteps : nHeight;
      if (!bDownwards) y -= nShown;
      if (nShown > 0) {
        if (run.bNew) pWindowDC->StretchBlt(0, y, cx, nShown, pBufferDC, 0, run.nTop, cx, nHeight, SRCCOPY);
        else pWindowDC->BitBlt(0, y, cx, nHeight, pBufferDC, 0, run.nTop, SRCCOPY);
      }
      if (bDownwards) y += nShown;
    }
    ::Sleep(dwDelay);
  }
  return nSteps;
}

// ---- check-box and radio marks ----

namespace {

constexpr int kGlyphMarkSize = 13;
// The button style's parts.
constexpr int kPartRadioButton = 2;
constexpr int kPartCheckBox = 3;
// The button style's states run in fours (idle, hot, pressed, disabled):
// unchecked, checked, then the third state.
constexpr int kStatesPerCheck = 4;
constexpr int kGlyphCheckedThird = 2;
// A pane's colour left to the look.
constexpr COLORREF kPaneColorNone = static_cast<COLORREF>(-1);

}  // namespace

CSize CTKPaintManager::DrawMark(CDC* pDC, CRect rc, BOOL bDraw, BOOL bSelected, BOOL bPressed, BOOL bChecked,
                                BOOL bEnabled, BOOL bRadio) {
  if (!bDraw || !pDC) return CSize(kGlyphMarkSize, kGlyphMarkSize);
  if (m_bThemedCheckBox && m_themeButton->IsAppThemed()) {
    const int nBase = !bEnabled               ? 3
                      : bSelected && bPressed ? 2
                      : bSelected             ? 1
                                              : 0;
    const int nCheck = bChecked == 1 ? 1 : bChecked == kGlyphCheckedThird ? 2 : 0;
    const int nState = nBase + 1 + nCheck * kStatesPerCheck;
    if (SUCCEEDED(m_themeButton->DrawThemeBackground(pDC->GetSafeHdc(), bRadio ? kPartRadioButton : kPartCheckBox,
                                                     nState, &rc, nullptr)))
      return CSize(kGlyphMarkSize, kGlyphMarkSize);
  }
  UINT nState = bRadio ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
  if (bChecked) nState |= DFCS_CHECKED;
  if (bPressed) nState |= DFCS_PUSHED;
  if (!bEnabled || bChecked == kGlyphCheckedThird) nState |= DFCS_INACTIVE;
  pDC->DrawFrameControl(rc, DFC_BUTTON, nState);
  return CSize(kGlyphMarkSize, kGlyphMarkSize);
}

CSize CTKPaintManager::DrawControlCheckBoxMark(CDC* pDC, CRect rc, BOOL bDraw, BOOL bSelected, BOOL bPressed,
                                               BOOL bChecked, BOOL bEnabled) {
  return DrawMark(pDC, rc, bDraw, bSelected, bPressed, bChecked, bEnabled, FALSE);
}

CSize CTKPaintManager::DrawControlRadioButtonMark(CDC* pDC, CRect rc, BOOL bDraw, BOOL bSelected, BOOL bPressed,
                                                  BOOL bChecked, BOOL bEnabled) {
  return DrawMark(pDC, rc, bDraw, bSelected, bPressed, bChecked, bEnabled, TRUE);
}

// ---- status-bar panes ----

void CTKPaintManager::DrawStatusBarPaneEntry(CDC* pDC, CRect rc, CTKStatusBarPane* pPane) {
  if (!pDC || !pPane) return;
  // Switch panes draw their switches themselves.
  if (dynamic_cast<CTKStatusBarSwitchPane*>(pPane)) {
    CTKBarPaintManager::DrawStatusBarPaneEntry(pDC, rc, pPane);
    return;
  }
  CTKStatusBar* pBar = pPane->GetStatusBar();
  const BOOL bEnabled = pPane->IsEnabled();
  const BOOL bDrawText = bEnabled || (pBar && pBar->GetDrawDisabledText());
  if (pPane->GetBackgroundColor() != kPaneColorNone) {
    CRect rcFill = rc;
    if (pPane->HasBorders()) rcFill.DeflateRect(1, 1);
    pDC->FillSolidRect(&rcFill, pPane->GetBackgroundColor());
  }
  if (pPane->IsButton()) DrawStatusBarButtonFace(pDC, rc, pPane);

  CTKFontDC font(pDC, pPane->GetFont());
  const CRect rcPadding = pPane->GetPadding();
  rc.DeflateRect(rcPadding.left, rcPadding.top, rcPadding.right, rcPadding.bottom);

  const BOOL bHot = pBar && pBar->GetHotPane() == pPane;
  COLORREF clrText = m_clrStatusTextColor;
  if (pPane->IsButton() && (bHot || pPane->IsPressed())) {
    TKControlStates states;
    states.nSelected = bHot;
    states.nPressed = pPane->IsPressed();
    states.nEnabled = bEnabled;
    clrText = GetRectangleTextColor(states, TKBarType::Normal, TKBarPosition::Bottom);
  }
  if (bEnabled && pPane->GetTextColor() != kPaneColorNone) clrText = pPane->GetTextColor();
  if (!bEnabled)
    clrText = pPane->GetTextGrayColor() != kPaneColorNone ? pPane->GetTextGrayColor() : m_clrStatusTextGrayColor;

  const CString& strText = pPane->GetText();
  CTKImageManagerIcon* pIcon = pPane->GetImage();
  const int nTextWidth = strText.IsEmpty() ? 0 : static_cast<int>(pDC->GetTextExtent(strText).cx);
  int nWidth = nTextWidth;
  if (pIcon) nWidth += pIcon->GetWidth() + (nTextWidth >= 1 ? 2 : 0);
  // Content wider than the pane stays at its left edge.
  if (nWidth < rc.Width()) {
    if (pPane->GetTextAlignment() == TKStatusPaneAlign::Right) rc.left = rc.right - nWidth;
    else if (pPane->GetTextAlignment() == TKStatusPaneAlign::Centre) rc.left += (rc.Width() - nWidth) / 2;
  }
  if (pIcon) {
    const CSize szIcon(pIcon->GetWidth(), pIcon->GetHeight());
    if (rc.Width() >= szIcon.cx)
      pIcon->Draw(pDC, CPoint(rc.left, rc.top + (rc.Height() - szIcon.cy) / 2),
                  bEnabled ? pIcon->GetNormalImage() : pIcon->GetDisabledImage(), szIcon);
    rc.left += szIcon.cx + 2;
  }
  if (bDrawText && !strText.IsEmpty()) {
    pDC->SetTextColor(clrText);
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    pDC->DrawText(strText, &rc, DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS | DT_NOPREFIX);
    pDC->SetBkMode(nOldMode);
  }
}

// ---- the status bar's size gripper ----

namespace {

// The status style's gripper part and the width it covers.
constexpr int kGlyphStatusGripperPart = 3;
constexpr int kGlyphStatusGripperWidth = 18;

}  // namespace

void CTKPaintManager::DrawStatusBarGripper(CDC* pDC, CRect rcClient) {
  if (!pDC) return;
  if (m_bThemedStatusBar && m_themeStatusBar->IsAppThemed()) {
    const CRect rc(rcClient.right - kGlyphStatusGripperWidth, rcClient.top, rcClient.right, rcClient.bottom);
    if (SUCCEEDED(m_themeStatusBar->DrawThemeBackground(pDC->GetSafeHdc(), kGlyphStatusGripperPart, 0, &rc, nullptr)))
      return;
  }
  // Three diagonal ridges in the corner: two shadow strokes and a light one.
  const int w = rcClient.Width(), h = rcClient.Height();
  {
    CTKPenDC pen(pDC->GetSafeHdc(), GetColor(tksyscolor::kShadow));
    for (const int k : {0, 4, 8}) {
      DrawLine(pDC, w - k - 3, h - 2, w - 1, h - k - 4);
      DrawLine(pDC, w - k - 4, h - 2, w - 1, h - k - 5);
    }
  }
  CTKPenDC pen(pDC->GetSafeHdc(), GetColor(tksyscolor::kHilight));
  for (const int k : {0, 4, 8}) DrawLine(pDC, w - k - 5, h - 2, w - 1, h - k - 6);
}
