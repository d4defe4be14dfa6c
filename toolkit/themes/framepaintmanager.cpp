/*
 * Paints a skinned window frame from a package of images and colours, and builds the window shape
 * that goes with it. RefreshMetrics fills the caption height, the colours and the title font; the
 * drawing methods read these and do not load them themselves. DrawFrame measures the frame once,
 * then paints borders, caption band, status bar sides and bottom corners in that order, so later
 * steps cover parts of earlier ones. Missing images and unset colours are skipped, which leaves
 * that part undrawn rather than failing.
 */
#include "toolkit/themes/framepaintmanager.h"

#include <algorithm>
#include <vector>

#include "platform/framework/afxdoc.h"
#include "platform/framework/afxframe.h"
#include "platform/framework/afxwnd.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/framehook.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/logfontface.h"
#include "toolkit/common/osversioninfo.h"
#include "toolkit/common/resourceimages.h"
#include "toolkit/common/resourcemanager.h"
#include "toolkit/common/scopeddc.h"
#include "toolkit/themes/paintmanager.h"

namespace {

constexpr int kMinCaptionHeight = 17;
// Where the title starts without an icon, and the gap after an icon.
constexpr int kTitleIndent = 7;
constexpr int kIconGap = 12;
// How long a frame may take to name its drag icon.
constexpr UINT kDragIconTimeout = 100;
// The images' transparent colour.
constexpr COLORREF kImageKey = RGB(255, 0, 255);
// Frame images hold two states stacked: active, then inactive.
constexpr int kFrameStates = 2;
// Glyph images are divided into five states although DrawFrameCaptionButton picks only 0 to 3. The
// divisor has to match the images, or each state's rows would be cut at the wrong height.
constexpr int kGlyphStates = 5;
// The caption band's images keep their top 5 and bottom 3 rows.
const CRect kCaptionMargins(0, 5, 0, 3);
const CRect kButtonMargins(3, 3, 3, 3);
// The smallest caption height a package's fonts can live with.
constexpr LONG kMinCaptionFont = -11;
constexpr BYTE kFrameClearTypeQuality = 5;

// The image name of a caption button's command.
const char16_t* ButtonName(int nId) {
  // The result becomes part of an image name, so it is never null: any command not listed,
  // SC_RESTORE among them, yields RESTORE.
  switch (nId) {
    case SC_CLOSE: return u"CLOSE";
    case SC_MINIMIZE: return u"MINIMIZE";
    case SC_MAXIMIZE: return u"MAXIMIZE";
    default: return u"RESTORE";
  }
}

}  // namespace

// The paint manager is kept as a plain pointer and not deleted here. It may be null, in which case
// the caption font takes no ClearType or face setting from it.
CTKFramePaintManager::CTKFramePaintManager(CTKPaintManager* pPaintManager) : m_pPaintManager(pPaintManager) {}

// Null means either no loaded package or no such image, so callers test the result before drawing.
CTKResourceImage* CTKFramePaintManager::Image(const char16_t* pszName) {
  CTKResourceImages* pImages = GetResourceImages();
  return pImages && pImages->IsLoaded() ? pImages->GetImage(pszName) : nullptr;
}

// Takes edges, not a size, with right and bottom exclusive. Empty or inverted ranges are dropped,
// so callers can pass computed edges without checking them first.
void CTKFramePaintManager::Fill(CDC* pDC, int left, int top, int right, int bottom, COLORREF clr) {
  if (clr != CLR_NONE && right > left && bottom > top) pDC->FillSolidRect(left, top, right - left, bottom - top, clr);
}

// Picks one of three glyph sizes by button width: 27 and up gives 23, 26 gives 17, and 14 or less
// gives 13.
int CTKFramePaintManager::GetCaptionGlyphSize(int nButtonWidth) {
  if (nButtonWidth >= 27) return 23;
  if (nButtonWidth >= 15) return 17;
  return 13;
}

void CTKFramePaintManager::RefreshMetrics() {
  m_nCaptionHeight = std::max(::GetSystemMetrics(SM_CYCAPTION), kMinCaptionHeight);
  // A key the package lacks keeps the colour held so far: the previous
  // package's, or unset (never drawn) on a first refresh.
  if (CTKResourceImages* pImages = GetResourceImages(); pImages && pImages->IsLoaded()) {
    // The digit in a key is its array index, and DrawBorders uses that index as the distance from
    // the outer edge, so the order of these names matters.
    static const char16_t* const kActiveKeys[4] = {u"BorderActive0", u"BorderActive1", u"BorderActive2",
                                                   u"BorderActive3"};
    static const char16_t* const kInactiveKeys[4] = {u"BorderInactive0", u"BorderInactive1", u"BorderInactive2",
                                                     u"BorderInactive3"};
    for (int i = 0; i < 4; ++i) {
      m_clrFrameBorderActive[i] = pImages->GetIniColor(u"Window", kActiveKeys[i], m_clrFrameBorderActive[i]);
      m_clrFrameBorderInactive[i] = pImages->GetIniColor(u"Window", kInactiveKeys[i], m_clrFrameBorderInactive[i]);
    }
    m_clrCaptionTextActiveTitle =
        pImages->GetIniColor(u"Window", u"CaptionTextActiveTitle", m_clrCaptionTextActiveTitle);
    m_clrCaptionTextInactive = pImages->GetIniColor(u"Window", u"CaptionTextInActive", m_clrCaptionTextInactive);
    m_clrCaptionTextActive = pImages->GetIniColor(u"Window", u"CaptionTextActive", m_clrCaptionTextActive);
    // Unlike the colours, a missing FlatFrame key resets to 0, so a flat package does not leave
    // its setting to the next one.
    m_nFlatFrame = pImages->GetIniInt(u"Window", u"FlatFrame", 0);
  }
  RefreshCaptionFont();
}

void CTKFramePaintManager::RefreshCaptionFont() {
  NONCLIENTMETRICS metrics{};
  // Windows checks cbSize to learn which structure version it is given, so it must be set before
  // the call.
  metrics.cbSize = sizeof(metrics);
  ::SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  LOGFONT lf = metrics.lfCaptionFont;
  lf.lfWeight = FW_NORMAL;
  if (m_pPaintManager) {
    if (m_pPaintManager->m_bClearTypeTextQuality && GetOSVersionInfo()->IsClearTypeQualityAvailable())
      lf.lfQuality = kFrameClearTypeQuality;
    // The own face is used only when installed; otherwise the system's caption face stays, instead
    // of a substitute chosen by the font mapper.
    if (m_pPaintManager->m_bUseOwnFace && CTKDrawHelpers::FontExists(m_pPaintManager->m_strOwnFace)) {
      TKSetFaceName(&lf, m_pPaintManager->m_strOwnFace);
    }
  }
  // A negative lfHeight is a character height, so closer to zero is smaller: -9 becomes -11, while
  // -12 stays. Zero and positive heights are left alone.
  if (lf.lfHeight < 0 && lf.lfHeight > kMinCaptionFont) lf.lfHeight = kMinCaptionFont;
  lf.lfCharSet = GetResourceManager()->GetFontCharset();
  // A refresh can run many times, so the previous font is released before the CFont takes a new
  // one. It must not be selected into a DC at that moment.
  m_fntCaption.DeleteObject();
  m_fntCaption.CreateFontIndirect(&lf);
}

// Returns null for a missing hook or a maximized frame, which gets no shape. Otherwise the region
// is a new GDI object that passes to the caller.
HRGN CTKFramePaintManager::CalcFrameRegion(CTKCommandBarsFrameHook* pHook, int cx, int cy) {
  if (!pHook || (pHook->GetStyle() & WS_MAXIMIZE)) return nullptr;
  // The curve is four pixels deep, so a thinner frame border keeps square bottom corners.
  const BOOL bRoundBottom = pHook->GetFrameBorder() >= 4 && (m_bRoundedBottom || pHook->HasStatusBar());
  // Each rectangle is a run of rows with the same inset: row 0 is cut by 4 pixels a side, row 1 by
  // 2, rows 2 and 3 by 1. At cx 200, row 0 covers x 4 to 195. The bottom mirrors these insets.
  // Keep the list sorted from top to bottom without overlaps, as region data requires.
  std::vector<RECT> rects = {{4, 0, cx - 4, 1}, {2, 1, cx - 2, 2}, {1, 2, cx - 1, 3}, {1, 3, cx - 1, 4},
                             {0, 4, cx, cy - 4}};
  if (bRoundBottom) {
    rects.push_back({1, cy - 4, cx - 1, cy - 2});
    rects.push_back({2, cy - 2, cx - 2, cy - 1});
    rects.push_back({4, cy - 1, cx - 4, cy});
  } else {
    rects.push_back({0, cy - 4, cx, cy});
  }
  // Region data is one block, the header followed directly by the rectangles. Rounded corners give
  // 8 rectangles, so 32 + 8 * 16 = 160 bytes; square ones give 6 and 128 bytes.
  std::vector<BYTE> data(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
  auto* pData = reinterpret_cast<RGNDATA*>(data.data());
  pData->rdh.dwSize = sizeof(RGNDATAHEADER);
  pData->rdh.iType = RDH_RECTANGLES;
  pData->rdh.nCount = static_cast<DWORD>(rects.size());
  pData->rdh.nRgnSize = static_cast<DWORD>(rects.size() * sizeof(RECT));
  pData->rdh.rcBound = {0, 0, cx, cy};
  std::copy(rects.begin(), rects.end(), reinterpret_cast<RECT*>(pData->Buffer));
  return ::ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), pData);
}

CTKFramePaintManager::FrameMetrics CTKFramePaintManager::MeasureFrame(CTKCommandBarsFrameHook* pHook) const {
  FrameMetrics m;
  const HWND hwnd = pHook->GetSite();
  CRect rcWindow;
  ::GetWindowRect(hwnd, &rcWindow);
  CRect rcClient;
  ::GetClientRect(hwnd, &rcClient);
  ::ClientToScreen(hwnd, reinterpret_cast<POINT*>(&rcClient.left));
  ::ClientToScreen(hwnd, reinterpret_cast<POINT*>(&rcClient.right));
  m.w = rcWindow.Width();
  m.h = rcWindow.Height();
  // Only the left border is measured, and the drawing uses it for the right side too. A window at
  // x 100 with its client area at 104 gives 4.
  m.b = std::max(0, static_cast<int>(rcClient.left - rcWindow.left));
  m.t = pHook->GetFrameBorder();
  m.c = pHook->GetCaptionHeight();
  m.bb = std::max(0, static_cast<int>(rcWindow.bottom - rcClient.bottom));
  m.bStatusBar = pHook->HasStatusBar(&m.s);
  // The height is cleared whatever the call wrote, so the layout sums can subtract it without
  // asking for a status bar.
  if (!m.bStatusBar) m.s = 0;
  m.bActive = pHook->IsFrameActive();
  return m;
}

void CTKFramePaintManager::DrawBorders(CDC* pDC, CTKCommandBarsFrameHook* pHook, const FrameMetrics& m, BOOL bFlat) {
  const COLORREF* clr = m.bActive ? m_clrFrameBorderActive : m_clrFrameBorderInactive;
  // With a status bar, the inner columns stop above it because DrawFrame paints that stretch
  // itself. For height 600 and a 22-pixel bar they end at 577; only the outermost column runs to
  // the bottom.
  const int nInnerBottom = m.bStatusBar ? m.h - m.s - 1 : m.h;
  // Works inward from both edges at once. For a 6-pixel border the colour indexes are 0, 1, 2, 3,
  // 3, 3 normally and 0, 1, 2, 2, 2, 3 when flat, so the flat look has a single inner line.
  for (int col = 0; col < m.b; ++col) {
    COLORREF clrColumn;
    if (col < 2) clrColumn = clr[col];
    else if (bFlat) clrColumn = col == m.b - 1 ? clr[3] : clr[2];
    else clrColumn = col == 2 ? clr[2] : clr[3];
    const int nBottom = col == 0 ? m.h : nInnerBottom;
    Fill(pDC, col, m.c, col + 1, nBottom, clrColumn);
    Fill(pDC, m.w - 1 - col, m.c, m.w - col, nBottom, clrColumn);
  }
  // The last row is left for the outer line below. At height 600 with a 4-pixel border, flat gives
  // row 596 the inner colour and rows 597 and 598 the middle one; row 599 comes last.
  if (m.bb > 1) {
    if (bFlat) {
      Fill(pDC, m.b - 1, m.h - m.bb, m.w - m.b + 1, m.h - m.bb + 1, clr[3]);
      Fill(pDC, 1, m.h - m.bb + 1, m.w - 1, m.h - 1, clr[2]);
    } else {
      Fill(pDC, 1, m.h - m.bb, m.w - 1, m.h - 1, clr[3]);
    }
  }
  // An active maximized frame closes with the inner colour instead of the outermost one.
  const BOOL bActiveMaximized = m.bActive && (pHook->GetStyle() & WS_MAXIMIZE);
  Fill(pDC, 0, m.h - 1, m.w, m.h, bActiveMaximized ? clr[3] : clr[0]);
}

void CTKFramePaintManager::DrawFrame(CDC* pDC, CTKCommandBarsFrameHook* pHook) {
  if (!pDC || !pHook || !::IsWindow(pHook->GetSite())) return;
  const FrameMetrics m = MeasureFrame(pHook);
  const BOOL bFlat = m_nFlatFrame != 0;
  const COLORREF* clr = m.bActive ? m_clrFrameBorderActive : m_clrFrameBorderInactive;
  const int nState = m.bActive ? 0 : 1;
  DrawBorders(pDC, pHook, m, bFlat);

  CTKResourceImage* pTopLeft = Image(u"FRAMETOPLEFT");
  CTKResourceImage* pTopRight = Image(u"FRAMETOPRIGHT");
  CTKResourceImage* pTopCenter = Image(u"FRAMETOPCENTER");
  if (!pHook->IsCaptionVisible()) {
    // The ribbon draws the caption: only the frame's edges around it.
    if (pTopLeft) {
      // Only as many source columns as the border is wide are taken, counted from the outer edge,
      // so the corner is not squeezed into the narrow strip. The right side keeps its rightmost
      // columns for the same reason.
      CRect rcSrc = pTopLeft->GetStateRect(nState, kFrameStates);
      rcSrc.right = std::min<LONG>(rcSrc.right, rcSrc.left + m.b);
      pTopLeft->DrawImage(pDC, CRect(0, 0, m.b, m.c), rcSrc, kCaptionMargins);
    }
    if (pTopRight) {
      CRect rcSrc = pTopRight->GetStateRect(nState, kFrameStates);
      rcSrc.left = std::max<LONG>(rcSrc.left, rcSrc.right - m.b);
      pTopRight->DrawImage(pDC, CRect(m.w - m.b, 0, m.w, m.c), rcSrc, kCaptionMargins);
    }
    if (pTopCenter)
      pTopCenter->DrawImage(pDC, CRect(m.b, 0, m.w - m.b, m.t), pTopCenter->GetStateRect(nState, kFrameStates),
                            kCaptionMargins);
    pHook->DrawRibbonFrameBorder(pDC);
  } else {
    // Band, buttons and title must all draw on dc, not pDC. Its scope closes before the status bar
    // and corner steps, which draw on pDC directly.
    CTKBufferDC dc(pDC->GetSafeHdc(), CRect(0, 0, m.w, m.c));
    // A missing corner image counts as zero wide, so the centre image stretches over its place.
    // Corners of 10 and 12 in an 800-pixel window leave the centre x 10 to 788.
    const int cxLeft = pTopLeft ? pTopLeft->GetExtent().cx : 0;
    const int cxRight = pTopRight ? pTopRight->GetExtent().cx : 0;
    if (pTopLeft)
      pTopLeft->DrawImage(&dc, CRect(0, 0, cxLeft, m.c), pTopLeft->GetStateRect(nState, kFrameStates),
                          kCaptionMargins);
    if (pTopRight)
      pTopRight->DrawImage(&dc, CRect(m.w - cxRight, 0, m.w, m.c), pTopRight->GetStateRect(nState, kFrameStates),
                           kCaptionMargins);
    if (pTopCenter)
      pTopCenter->DrawImage(&dc, CRect(cxLeft, 0, m.w - cxRight, m.c),
                            pTopCenter->GetStateRect(nState, kFrameStates), kCaptionMargins);
    DrawCaptionContents(&dc, pHook, m);
    if (bFlat) Fill(&dc, m.b, m.c - 1, m.w - m.b, m.c, clr[3]);
  }

  if (m.bStatusBar) {
    // The band sits directly above the bottom border: 600 - 4 - 22 = 574. Its side pieces start at
    // x 1, so the outermost column drawn by DrawBorders stays visible.
    const int nTop = m.h - m.bb - m.s;
    if (bFlat) {
      Fill(pDC, 1, nTop, m.b, m.h - m.bb + 1, clr[2]);
      Fill(pDC, m.w - m.b, nTop, m.w - 1, m.h - m.bb + 1, clr[2]);
      if (m.bb > 1) {
        Fill(pDC, m.b - 1, nTop, m.b, nTop + m.s, clr[3]);
        Fill(pDC, m.w - m.b, nTop, m.w - m.b + 1, nTop + m.s, clr[3]);
      }
    } else {
      // Source and target are both one pixel narrower than the border, so the image is not scaled
      // sideways, only fitted in height.
      if (CTKResourceImage* pLight = Image(u"STATUSBARLIGHT"))
        pLight->DrawImage(pDC, CRect(1, nTop, m.b, m.h - m.bb), CRect(0, 0, m.b - 1, pLight->GetExtent().cy));
      if (CTKResourceImage* pDark = Image(u"STATUSBARDARK"))
        pDark->DrawImage(pDC, CRect(m.w - m.b, nTop, m.w - 1, m.h - m.bb),
                         CRect(0, 0, m.b - 1, pDark->GetExtent().cy));
    }
  }

  // Corners go last, at their own size, to cover the straight lines already drawn there. This test
  // resembles the one in CalcFrameRegion; change both together, or curved images and window shape
  // will disagree.
  if ((m.bStatusBar || m_bRoundedBottom) && m.b > 3) {
    if (CTKResourceImage* pLeft = Image(u"FRAMEBOTTOMLEFT")) {
      const CRect rcSrc = pLeft->GetStateRect(nState, kFrameStates);
      pLeft->DrawImageTransparent(pDC, CRect(CPoint(0, m.h - rcSrc.Height()), rcSrc.Size()), rcSrc, CRect(0, 0, 0, 0),
                                  kImageKey);
    }
    if (CTKResourceImage* pRight = Image(u"FRAMEBOTTOMRIGHT")) {
      const CRect rcSrc = pRight->GetStateRect(nState, kFrameStates);
      pRight->DrawImageTransparent(pDC, CRect(CPoint(m.w - rcSrc.Width(), m.h - rcSrc.Height()), rcSrc.Size()),
                                   rcSrc, CRect(0, 0, 0, 0), kImageKey);
    }
  }
}

void CTKFramePaintManager::DrawCaptionContents(CDC* pDC, CTKCommandBarsFrameHook* pHook, const FrameMetrics& m) {
  CRect rcTitle(kTitleIndent, m.t, m.w - m.b, m.c - 3);
  if (HICON hIcon = GetFrameSmallIcon(pHook->GetSite())) {
    const int cx = ::GetSystemMetrics(SM_CXSMICON);
    const int cy = ::GetSystemMetrics(SM_CYSMICON);
    // Centres the icon between the top border and the caption's end. With a top border of 4, a
    // caption of 30 and a 16-pixel icon, y is (3 + 30 - 16) / 2 = 8.
    const int y = (m.t - 1 + m.c - cy) / 2;
    const DWORD dwLayout = ::GetLayout(pDC->GetSafeHdc());
    // A mirrored DC would also flip the icon's picture, so bitmap orientation is preserved for
    // this one call and the old layout put back.
    if (dwLayout & LAYOUT_RTL) ::SetLayout(pDC->GetSafeHdc(), dwLayout | LAYOUT_BITMAPORIENTATIONPRESERVED);
    ::DrawIconEx(pDC->GetSafeHdc(), kTitleIndent, y, hIcon, cx, cy, 0, nullptr, DI_NORMAL);
    if (dwLayout & LAYOUT_RTL) ::SetLayout(pDC->GetSafeHdc(), dwLayout);
    // The gap is added to the icon's width, not to its right edge. A 16-pixel icon ends at 23 and
    // the title starts at 28, so 5 pixels show between them.
    rcTitle.left = cx + kIconGap;
  }
  CTKControls* pButtons = pHook->GetCaptionButtons();
  for (int i = 0; pButtons && i < pButtons->GetCount(); ++i) {
    CTKControl* pButton = pButtons->GetAt(i);
    if (!pButton->IsVisible()) continue;
    const CRect rc = pButton->GetRect();
    DrawFrameCaptionButton(pDC, rc, pButton->GetID(), pButton->GetSelected(), pButton->GetPressed(),
                           pButton->GetEnabled() && m.bActive);
    // The title ends one border width before the leftmost visible button. Taking the minimum makes
    // the order of the buttons irrelevant: lefts of 700, 730 and 760 with a border of 4 give 696.
    rcTitle.right = std::min<LONG>(rcTitle.right, rc.left - m.b);
  }
  DrawCaptionText(pDC, rcTitle, CWnd::FromHandle(pHook->GetSite()), m.bActive);
}

void CTKFramePaintManager::DrawFrameCaptionButton(CDC* pDC, CRect rc, int nId, BOOL bHot, BOOL bPressed,
                                                  BOOL bActive) {
  // State 1 remains when exactly one of hot and pressed is set, such as a held button the pointer
  // has left. Inactive wins over both.
  int nGlyphState = 1;
  if (!bActive) nGlyphState = 3;
  else if (!bHot && !bPressed) nGlyphState = 0;
  else if (bHot && bPressed) nGlyphState = 2;
  const char16_t* pszName = ButtonName(nId);

  if (bHot || bPressed) {
    CTKResourceImage* pBack = Image((CString(u"FRAMECAPTION") + pszName + u"BUTTON"));
    // A command's own background, such as FRAMECAPTIONCLOSEBUTTON, is preferred, and the shared
    // one stands in when the package has none.
    if (!pBack) pBack = Image(u"FRAMECAPTIONBUTTON");
    if (pBack)
      pBack->DrawImageTransparent(pDC, rc, pBack->GetStateRect(bHot && bPressed ? 1 : 0, 2), kButtonMargins,
                                  kImageKey);
  }
  CString strGlyph;
  // A close button 28 pixels wide asks for FRAMECAPTIONCLOSE23.
  strGlyph.Format(u"FRAMECAPTION%s%i", pszName, GetCaptionGlyphSize(rc.Width()));
  if (CTKResourceImage* pGlyph = Image(strGlyph)) {
    const CRect rcSrc = pGlyph->GetStateRect(nGlyphState, kGlyphStates);
    const CPoint pt(rc.left + (rc.Width() - rcSrc.Width()) / 2, rc.top + (rc.Height() - rcSrc.Height()) / 2);
    pGlyph->DrawImageTransparent(pDC, CRect(pt, rcSrc.Size()), rcSrc, CRect(0, 0, 0, 0), kImageKey);
  }
}

void CTKFramePaintManager::DrawCaptionText(CDC* pDC, CRect rc, CWnd* pFrame, BOOL bActive) {
  // The rectangle is empty when the buttons leave the title no room.
  if (!pFrame || !pFrame->GetSafeHwnd() || rc.IsRectEmpty()) return;
  const COLORREF clrText = bActive ? m_clrCaptionTextActive : m_clrCaptionTextInactive;
  if (clrText == CLR_NONE) return;
  const HWND hwnd = pFrame->GetSafeHwnd();
  CString strText;
  CTKDrawHelpers::GetWindowTextDefault(hwnd, strText);
  // Until RefreshMetrics has made the caption font, the stock GUI font is used.
  const HGDIOBJ hOldFont = pDC->SelectObject(m_fntCaption.GetSafeHandle() ? m_fntCaption.GetSafeHandle()
                                                                        : ::GetStockObject(DEFAULT_GUI_FONT));
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(clrText);
  constexpr UINT kFormat = DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER;

  // A frame that puts its document's title last draws that part apart.
  CString strDocument;
  auto* pFrameWnd = dynamic_cast<CFrameWnd*>(pFrame);
  const BOOL bPrefixTitle = (::GetWindowLongW(hwnd, GWL_STYLE) & FWS_PREFIXTITLE) &&
                            !(::GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
  if (bPrefixTitle && pFrameWnd)
    if (CDocument* pDocument = pFrameWnd->GetActiveDocument()) strDocument = pDocument->GetTitle();
  // The title must be longer than the document's name, so one consisting of that name alone is
  // drawn whole below. "App - Report" with document "Report" splits into "App - " and "Report".
  if (!strDocument.IsEmpty() && strText.GetLength() > strDocument.GetLength() &&
      strText.Right(strDocument.GetLength()) == strDocument) {
    const CString strLead = strText.Left(strText.GetLength() - strDocument.GetLength());
    CRect rcLead = rc;
    pDC->DrawText(strLead, &rcLead, kFormat);
    const int x = rc.left + pDC->GetTextExtent(strLead).cx + 2;
    // The document part is left out unless more than 5 pixels remain for it. The lead has by then
    // been drawn, with an ellipsis if it was cut.
    if (x < rc.right - 5) {
      if (bActive && m_clrCaptionTextActiveTitle != CLR_NONE) pDC->SetTextColor(m_clrCaptionTextActiveTitle);
      CRect rcDocument(x, rc.top, rc.right, rc.bottom);
      pDC->DrawText(strDocument, &rcDocument, kFormat);
    }
  } else {
    pDC->DrawText(strText, &rc, kFormat);
  }
  // The font must leave the DC here, since the next refresh deletes it. Text colour and background
  // mode stay changed.
  pDC->SelectObject(hOldFont);
}

// Asks the window first, then its class, then its drag icon, and ends with a system icon. Handles
// are borrowed from their owners, so callers must not destroy them.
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
  // The wait is limited so that a frame that does not answer cannot hold up painting; a timeout
  // falls through to the system icon.
  if (::SendMessageTimeoutW(hwnd, WM_QUERYDRAGICON, 0, 0, SMTO_ABORTIFHUNG, kDragIconTimeout, &nDragIcon) &&
      nDragIcon)
    return reinterpret_cast<HICON>(nDragIcon);
  return ::LoadIconW(nullptr, IDI_WINLOGO);
}

HICON CTKFramePaintManager::GetFrameLargeIcon(HWND hwnd) {
  if (!::IsWindow(hwnd)) return nullptr;
  if (auto hIcon = reinterpret_cast<HICON>(::SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0))) return hIcon;
  return reinterpret_cast<HICON>(::GetClassLongPtrW(hwnd, GCLP_HICON));
}
