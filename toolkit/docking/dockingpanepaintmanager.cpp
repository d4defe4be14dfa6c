// The docking paint manager's base: colours, fonts, metrics, caption
// buttons and their glyphs, splitter bars. The parts that walk a tabbed
// container (its caption and client geometry, DrawPane) are in
// dockingpanepaintmanager_pane.cpp.
#include "toolkit/docking/dockingpanepaintmanager.h"

#include <algorithm>

#include "platform/gdi/wingdi.h"
#include "platform/window/winuser.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/resourcemanager.h"
#include "toolkit/common/logfontface.h"
#include "toolkit/common/resourceimages.h"
#include "toolkit/common/scopeddc.h"
#include "toolkit/common/visualstyleparts.h"
#include "toolkit/docking/dockingpanebase.h"
#include "toolkit/docking/dockingpanecaptionbutton.h"
#include "toolkit/docking/dockingpanetabbedcontainer.h"
#include "toolkit/tabmanager/tabpaintmanager.h"

namespace {

// The measured caption text counts as at least 13 high, so with the default m_nCaptionFontSpacing
// of 5 a caption is never lower than 18.
constexpr int kMinCaptionTextHeight = 13;
// A tab font measuring below 14 gets the fixed strip height of 24, which equals 14 + 10, so the
// strip height does not jump at the limit.
constexpr int kMinTabTextHeight = 14;
constexpr int kSmallTabsHeight = 24;
constexpr int kTabTextPadding = 10;
// Negative font heights are character heights, so a value from -10 to -1 means a smaller font than
// this limit allows.
constexpr LONG kMinVerticalHeight = -11;
constexpr LONG kNormalWeight = 400;
// The window's share of the splitter gradient's dark end, per mille.
constexpr int kSplitterFacePerMille = 205;
// The dotted gripper: reach from the centre, dot spacing.
constexpr int kGripperReach = 32;
// At a half length of exactly 42 the short rule gives 42 - 10 = 32, the same as kGripperReach, so
// the two rules meet without a jump.
constexpr int kGripperShortHalf = 42;
constexpr int kGripperShortInset = 10;
// The auto-hide pin of most looks.
constexpr TKPinGlyph kClassicPin{0, 4, 4, 3};
constexpr int kGripperStep = 4;
constexpr int kCenterMarkLength = 11;

}  // namespace

// Numbers from 0 to that of Office2007Visio convert; all others give nullopt. The upper bound is
// tied to that enumerator, so a look numbered after it is rejected until the bound is moved.
std::optional<TKDockingPaneTheme> TKDockingPaneThemeFromNumber(int nTheme) {
  if (nTheme < 0 || nTheme > TKDockingPaneThemeNumber(TKDockingPaneTheme::Office2007Visio)) return std::nullopt;
  return static_cast<TKDockingPaneTheme>(nTheme);
}

// The colour table and the caption and tab heights are still zero after construction.
// RefreshMetrics has to run before the object is used to measure or draw.
CTKDockingPanePaintManager::CTKDockingPanePaintManager()
    : m_clrSplitter(GetSysColor(COLOR_BTNSHADOW)),
      m_clrSplitterBackground(GetSysColor(COLOR_BTNFACE)),
      m_clrDisabledCaptionText(GetSysColor(COLOR_GRAYTEXT)),
      m_pTabPaintManager(std::make_unique<CTKTabPaintManager>()),
      m_pPanelPaintManager(std::make_unique<CTKTabPaintManager>()) {
  // The tab settings are made once here and not in RefreshMetrics, so a subclass constructor can
  // replace them and this class does not put them back at a refresh.
  CTKTabPaintManager& tabs = *m_pTabPaintManager;
  tabs.SetLayout(static_cast<int>(TKTabLayout::SizeToFit));
  tabs.SetPosition(static_cast<int>(TKTabPosition::Bottom));
  tabs.m_clientFrame = TKTabClientFrame::SingleLine;
  tabs.m_bBoldSelected = FALSE;
  tabs.m_toolTipBehaviour = TKTabToolTipMode::Always;

  CTKTabPaintManager& panel = *m_pPanelPaintManager;
  panel.SetLayout(static_cast<int>(TKTabLayout::Compressed));
  panel.m_clientFrame = TKTabClientFrame::None;
  panel.m_bBoldSelected = FALSE;
  panel.m_bInvertGradient = TRUE;
  panel.m_bFillBackground = FALSE;
}

CTKDockingPanePaintManager::~CTKDockingPanePaintManager() {
  m_themeToolbar.CloseThemeData();
  m_themeExplorer.CloseThemeData();
  m_themeButton.CloseThemeData();
  m_themeWindow.CloseThemeData();
  m_themeRebar.CloseThemeData();
}

// ---- colours ----

COLORREF CTKDockingPanePaintManager::GetColor(int nIndex) const {
  // Indexes and colours share one number range, so a colour whose value is below 63 cannot be
  // passed through: RGB(10, 0, 0) has the value 10 and reads table entry 10.
  if (nIndex >= 0 && nIndex < tkdock::kColorCount) return m_arrColor[nIndex];
  return static_cast<COLORREF>(nIndex);
}

// Both arrays must hold nCount elements, paired by position; a pair whose index lies outside the
// table is skipped. The change lasts until the next RefreshMetrics, which refills the whole table,
// and colour members already derived from an entry do not follow it.
void CTKDockingPanePaintManager::SetColors(int nCount, const int* pIndexes, const COLORREF* pColors) {
  if (!pIndexes || !pColors) return;
  for (int i = 0; i < nCount; ++i)
    if (pIndexes[i] >= 0 && pIndexes[i] < tkdock::kColorCount) m_arrColor[pIndexes[i]] = pColors[i];
}

// The values go into the table that RefreshMetrics refills, so a look has to read its package
// after the base refresh or the result is overwritten.
void CTKDockingPanePaintManager::ReadPackageColors(CTKResourceImages* pImages,
                                                   std::span<const TKDockingPackageColor> entries) {
  if (!pImages || !pImages->IsLoaded()) return;
  for (const TKDockingPackageColor& e : entries) {
    const COLORREF clr = pImages->GetIniColor(e.section, e.key, GetColor(e.nIndex));
    SetColors(1, &e.nIndex, &clr);
  }
}

TKColorScheme CTKDockingPanePaintManager::GetCurrentColorScheme() const {
  CTKColorManager* pColors = GetColorManager();
  // Only this selection respects the switch that turns scheme colours off; the detected scheme and
  // a fixed scheme number are returned regardless of it.
  if (m_nColorScheme == tkscheme::kCurrent)
    return pColors->IsLunaColorsDisabled() ? TKColorScheme::None : pColors->GetCurrentTheme();
  if (m_nColorScheme == tkscheme::kDetected) return pColors->GetDetectedTheme();
  return TKColorSchemeFromNumber(m_nColorScheme).value_or(TKColorScheme::None);
}

COLORREF CTKDockingPanePaintManager::BlendPerMille(COLORREF a, COLORREF b, int nPerMille) {
  return CTKColorManager::MixColors(a, b, nPerMille);
}

// ---- metrics ----

void CTKDockingPanePaintManager::RefreshMetrics() {
  // The colour manager is refreshed first because the table is copied from it, and the splitter
  // and text colours below are then taken from the new table. Entries set earlier through
  // SetColors are lost in the copy.
  CTKColorManager* pColors = GetColorManager();
  pColors->RefreshColors();
  for (int i = 0; i < tkdock::kColorCount; ++i) m_arrColor[i] = pColors->GetColor(i);

  m_clrSplitter.SetStandardValue(GetColor(COLOR_BTNSHADOW));
  m_clrSplitterBackground.SetStandardValue(GetColor(COLOR_BTNFACE));
  m_clrSplitterGradient.SetStandardColors(
      GetColor(COLOR_BTNFACE), BlendPerMille(GetColor(COLOR_BTNFACE), GetColor(COLOR_WINDOW), kSplitterFacePerMille),
      0.5f);
  m_clrDisabledCaptionText.SetStandardValue(GetColor(COLOR_GRAYTEXT));

  // A font set with bUseStandardFont FALSE clears this flag and so survives every refresh. The
  // caption height is then not measured again either, since SetCaptionFont is where that happens.
  if (m_bUseStandardFont) {
    NONCLIENTMETRICSW ncm{};
    // The system call checks this size and fails if it is not set. On failure the previous caption
    // fonts and caption height stay in use.
    ncm.cbSize = sizeof(ncm);
    if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0)) {
      LOGFONTW lf = ncm.lfSmCaptionFont;
      // The flag only decides whether the weight is forced down to normal. When it is on, the font
      // keeps the weight the system gives its small caption font and is not made bold here.
      if (!m_bBoldCaptionFont) lf.lfWeight = kNormalWeight;
      lf.lfCharSet = GetResourceManager()->GetFontCharset();
      SetCaptionFont(&lf, TRUE);
    }
  }

  // The tab managers are refreshed before the measurement below, so that the strip height comes
  // from the current tab font.
  m_pTabPaintManager->RefreshMetrics();
  m_pPanelPaintManager->RefreshMetrics();

  // A text height of 16 gives a strip of 26, while 12 gives the fixed 24.
  const int nTabText = MeasureSpaceHeight(m_pTabPaintManager->GetFont());
  m_nTabsHeight = nTabText < kMinTabTextHeight ? kSmallTabsHeight : nTabText + kTabTextPadding;

  m_themeExplorer.OpenThemeData(nullptr, u"EXPLORERBAR");
  m_themeButton.OpenThemeData(nullptr, u"BUTTON");
  m_themeToolbar.OpenThemeData(nullptr, u"TOOLBAR");
  m_themeWindow.OpenThemeData(nullptr, u"WINDOW");
  m_themeRebar.OpenThemeData(nullptr, u"REBAR");
  // The table now holds the base colours, so the flag starts off. A look that brings scheme
  // colours has to set it after calling this method; until then Office-style buttons are filled
  // from the table.
  m_bLunaColors = FALSE;
}

// Replaces the horizontal and the vertical caption font together and measures the caption height
// anew, so a changed m_nCaptionFontSpacing takes effect only through this call. The flag passed in
// decides whether the next RefreshMetrics may replace the font by the system's. A null font
// changes nothing.
void CTKDockingPanePaintManager::SetCaptionFont(const LOGFONT* pLogFont, BOOL bUseStandardFont) {
  if (!pLogFont) return;
  m_bUseStandardFont = bUseStandardFont;
  LOGFONT lf = *pLogFont;
  // Character sets 0 to 2 are ANSI, default and symbol. Fonts for other scripts, such as Shift-JIS
  // with 128, keep their own face, and so does a font that is not the standard one.
  if (m_bUseTahomaFont && lf.lfCharSet <= 2 && bUseStandardFont && CTKDrawHelpers::FontExists(_T("Tahoma"))) {
    TKSetFaceName(&lf, CString(_T("Tahoma")));
  }
  // The old handle has to be released before CreateFontIndirect attaches a new one to the same
  // object.
  m_fntCaption.DeleteObject();
  m_fntCaption.CreateFontIndirect(&lf);

  LOGFONT lfVertical = TKVerticalLogFont(lf, m_bUseTahomaFont);
  // A height of -9 becomes -11, while -12 stays. Zero and positive heights, which mean the default
  // and a cell height, are left alone.
  if (lfVertical.lfHeight < 0 && lfVertical.lfHeight > kMinVerticalHeight) lfVertical.lfHeight = kMinVerticalHeight;
  m_fntCaptionVertical.DeleteObject();
  m_fntCaptionVertical.CreateFontIndirect(&lfVertical);

  // Only the horizontal font is measured. With a spacing of 5, a text height of 11 gives 13 + 5 =
  // 18 and a height of 15 gives 20.
  m_nCaptionHeight = std::max(kMinCaptionTextHeight, MeasureSpaceHeight(&m_fntCaption)) + m_nCaptionFontSpacing;
}

// The extent's height is that of the font's cell and does not depend on the character, so one
// space is enough. The size starts at zero, so a failed measurement answers 0, which the minimum
// heights of both callers absorb.
int CTKDockingPanePaintManager::MeasureSpaceHeight(CFont* pFont) {
  HDC hDC = ::GetDC(nullptr);
  HGDIOBJ hOld = ::SelectObject(hDC, pFont->GetSafeHandle());
  SIZE sz = {0, 0};
  ::GetTextExtentPoint32W(hDC, u" ", 1, &sz);
  ::SelectObject(hDC, hOld);
  ::ReleaseDC(nullptr, hDC);
  return sz.cy;
}

// ---- small drawing helpers ----

void CTKDockingPanePaintManager::Line(CDC* pDC, int x0, int y0, int x1, int y1, COLORREF clr) {
  CTKPenDC pen(pDC, clr);
  pDC->MoveTo(x0, y0);
  pDC->LineTo(x1, y1);
}

void CTKDockingPanePaintManager::DrawPinGlyph(CDC* pDC, CPoint pt, BOOL bLying, const TKPinGlyph& pin) {
  const int x = pt.x, y = pt.y;
  // LineTo leaves out its end point, so the base line covers x - 3 to x + 3 and is centred on x.
  // With kClassicPin it lies at y, the needle ends at y + 3 and the body rises to y - 5. The extra
  // line at x + 1 makes the body's right side two pixels thick.
  if (!bLying) {
    const int yBase = y + pin.nBase;
    pDC->MoveTo(x - 3, yBase);
    pDC->LineTo(x + 4, yBase);
    pDC->MoveTo(x, yBase);
    pDC->LineTo(x, y + pin.nNeedle);
    pDC->MoveTo(x - 2, yBase);
    pDC->LineTo(x - 2, y - 5);
    pDC->LineTo(x + 2, y - 5);
    pDC->LineTo(x + 2, yBase);
    pDC->MoveTo(x + 1, yBase);
    pDC->LineTo(x + 1, y - 5);
    return;
  }
  // The same pin turned on its side, with the needle in row y - 1 pointing left. With kClassicPin
  // the needle starts at x - 4 and the head ends at x + 3; the line in row y thickens the lower
  // side of the body.
  const int xHead = x + pin.nHead;
  pDC->MoveTo(x - pin.nTail, y - 1);
  pDC->LineTo(x - 1, y - 1);
  pDC->MoveTo(x - 1, y - 4);
  pDC->LineTo(x - 1, y + 3);
  pDC->MoveTo(x - 1, y + 1);
  pDC->LineTo(xHead, y + 1);
  pDC->LineTo(xHead, y - 3);
  pDC->LineTo(x - 1, y - 3);
  pDC->MoveTo(x - 1, y);
  pDC->LineTo(xHead, y);
}

// The frame lies wholly inside rc. The right and bottom of a rectangle are exclusive, so the last
// column and row are right - 1 and bottom - 1.
void CTKDockingPanePaintManager::Rectangle(CDC* pDC, CRect rc, COLORREF clr) {
  pDC->FillSolidRect(rc.left, rc.top, rc.Width(), 1, clr);
  pDC->FillSolidRect(rc.left, rc.bottom - 1, rc.Width(), 1, clr);
  pDC->FillSolidRect(rc.left, rc.top, 1, rc.Height(), clr);
  pDC->FillSolidRect(rc.right - 1, rc.top, 1, rc.Height(), clr);
}

void CTKDockingPanePaintManager::FillGradient(CDC* pDC, CRect rc, const CTKPaintManagerColorGradient& gradient,
                                              BOOL bHorizontal) {
  GetDrawHelpers()->FillGradientColor(pDC, rc, gradient, bHorizontal);
}

// ---- caption buttons ----

void CTKDockingPanePaintManager::DrawCaptionButtons(CDC* pDC, CTKDockingPaneBase* pOwner, CRect& rc,
                                                    COLORREF clrGlyph, int nButtonSize, int nGap, BOOL bVertical) {
  // Slots run from the right to the left, or from the bottom up in a vertical caption. With
  // rc.right 200, size 14 and gap 2, two visible buttons take 186-200 and 170-184, and rc.right
  // becomes 168, so the gap also separates the title from the buttons. With no visible button rc
  // keeps its size.
  if (!pOwner) return;
  const CTKDockingPaneCaptionButtons& buttons = pOwner->GetCaptionButtons();
  CRect rcSlot = bVertical ? CRect(CPoint(rc.CenterPoint().x - nButtonSize / 2, rc.bottom - nButtonSize),
                                   CSize(nButtonSize, nButtonSize))
                           : CRect(CPoint(rc.right - nButtonSize, rc.CenterPoint().y - nButtonSize / 2),
                                   CSize(nButtonSize, nButtonSize));
  for (size_t i = 0; i < buttons.size(); ++i) {
    CTKDockingPaneCaptionButton* pButton = buttons[i];
    // The first button's enabled state decides for the whole row, because the changed colour stays
    // in clrGlyph for the buttons after it.
    if (i == 0 && !pButton->IsEnabled()) clrGlyph = m_clrDisabledCaptionText;
    if (!pButton->IsVisible()) {
      // A hidden button takes no slot, and its rectangle is emptied so that the place from an
      // earlier draw does not remain. Button rectangles are thus laid out as part of drawing.
      pButton->SetRect(CRect(0, 0, 0, 0));
      continue;
    }
    pButton->SetRect(rcSlot);
    DrawCaptionButton(pDC, pButton, clrGlyph);
    if (bVertical)
      rcSlot.OffsetRect(0, -(nButtonSize + nGap));
    else
      rcSlot.OffsetRect(-(nButtonSize + nGap), 0);
  }
  if (bVertical)
    rc.bottom = rcSlot.bottom;
  else
    rc.right = rcSlot.right;
}

void CTKDockingPanePaintManager::DrawCaptionButton(CDC* pDC, CTKDockingPaneCaptionButton* pButton,
                                                   COLORREF clrGlyph) {
  // The face is drawn first and may change the glyph's colour and centre, then
  // DrawCaptionButtonGlyph draws on top with the results. The button's rectangle must have been
  // set before, as DrawCaptionButtons does.
  CRect rc = pButton->GetRect();
  CPoint pt = rc.CenterPoint();
  const BOOL bPressed = pButton->IsPressed();
  const BOOL bHot = pButton->IsHot();

  switch (m_captionButtonStyle) {
    case TKCaptionButtonStyle::PushButton: {
      // DFCS_ADJUSTRECT makes the system shrink the rectangle it is given, so it gets a copy.
      CRect rcFrame = rc;
      ::DrawFrameControl(pDC->GetSafeHdc(), &rcFrame, DFC_BUTTON,
                         DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (bPressed ? DFCS_PUSHED : 0));
      if (bPressed) pt.Offset(1, 1);
      break;
    }
    case TKCaptionButtonStyle::Office:
      // Pressed takes precedence over hot, and both share the hot frame colour. An idle button
      // gets no face at all, just the glyph in the caller's colour.
      if (bHot || bPressed) {
        if (bPressed) {
          if (m_bLunaColors) {
            CTKPaintManagerColorGradient face;
            face.SetStandardColors(RGB(254, 142, 75), RGB(255, 207, 139));
            FillGradient(pDC, rc, face, FALSE);
            clrGlyph = RGB(0, 0, 0);
          } else {
            pDC->FillSolidRect(rc, GetColor(tkdock::kOfficePressedFill));
            clrGlyph = GetColor(tkdock::kOfficePressedGlyph);
          }
        } else if (m_bLunaColors) {
          CTKPaintManagerColorGradient face;
          face.SetStandardColors(RGB(255, 242, 200), RGB(255, 212, 151));
          FillGradient(pDC, rc, face, FALSE);
          clrGlyph = RGB(0, 0, 0);
        } else {
          pDC->FillSolidRect(rc, GetColor(tkdock::kOfficeHotFill));
          clrGlyph = GetColor(tkdock::kOfficeHotGlyph);
        }
        Rectangle(pDC, rc, GetColor(tkdock::kOfficeHotFrame));
      }
      break;
    default:
      // ThinFrame comes here too: it matches no case in the called method and so reaches the frame
      // code at its end.
      if (!DrawThemedCaptionButton(pDC, pButton, m_captionButtonStyle, clrGlyph, pt)) return;
      break;
  }
  DrawCaptionButtonGlyph(pDC, pButton, pt, clrGlyph);
}

BOOL CTKDockingPanePaintManager::DrawThemedCaptionButton(CDC* pDC, CTKDockingPaneCaptionButton* pButton,
                                                         TKCaptionButtonStyle style, COLORREF& clrGlyph, CPoint& pt) {
  const CRect rc = pButton->GetRect();
  const BOOL bPressed = pButton->IsPressed();
  const BOOL bHot = pButton->IsHot();
  const int nID = pButton->GetID();
  const HDC hDC = pDC->GetSafeHdc();
  const int nPushState = bPressed ? tkvs::kPressed : tkvs::kHot;
  // An owner that is not a tabbed container counts as inactive here.
  auto* pContainer = dynamic_cast<CTKDockingPaneTabbedContainer*>(pButton->GetOwner());
  const BOOL bActive = pContainer && IsCaptionActive(pContainer);

  switch (style) {
    case TKCaptionButtonStyle::ExplorerBar:
      // Only the close and auto-hide buttons use parts of this theme. Other buttons, and a part
      // that fails to draw, go on to the Button style below.
      if (m_themeExplorer.IsAppThemed() && (nID == tkcaption::kClose || nID == tkcaption::kAutoHide)) {
        int nPart = tkvs::explorerbar::kHeaderClose;
        // The close button of an active caption shows the hot state even without the mouse over
        // it.
        int nState = bPressed                                          ? tkvs::kPressed
                     : (bHot || (nID == tkcaption::kClose && bActive)) ? tkvs::kHot
                                                                       : tkvs::kNormal;
        if (nID == tkcaption::kAutoHide) {
          nPart = tkvs::explorerbar::kHeaderPin;
          // The pin part keeps its standing states after the lying ones, so the offset picks the
          // same normal, hot or pressed state in the second group.
          if (!(pButton->GetState() & CTKDockingPaneCaptionButton::kStatePinLying))
            nState += tkvs::explorerbar::kStandingPinStates;
        }
        if (SUCCEEDED(m_themeExplorer.DrawThemeBackground(hDC, nPart, nState, &rc, nullptr))) return TRUE;
      }
      return DrawThemedCaptionButton(pDC, pButton, TKCaptionButtonStyle::Button, clrGlyph, pt);
    case TKCaptionButtonStyle::Button:
      if (m_themeButton.IsAppThemed()) {
        if (bHot || bPressed) {
          m_themeButton.DrawThemeBackground(hDC, tkvs::button::kPush, nPushState, &rc, nullptr);
          COLORREF clrText = 0;
          // The caller's glyph colour is replaced only when the theme supplies a text colour for
          // this state.
          if (SUCCEEDED(m_themeButton.GetThemeColor(tkvs::button::kPush, nPushState, tkvs::kTextColor, &clrText)))
            clrGlyph = clrText;
        }
        return TRUE;
      }
      break;
    case TKCaptionButtonStyle::Toolbar:
      if (m_themeToolbar.IsAppThemed()) {
        if (bHot || bPressed) m_themeToolbar.DrawThemeBackground(hDC, tkvs::toolbar::kButton, nPushState, &rc, nullptr);
        return TRUE;
      }
      break;
    case TKCaptionButtonStyle::Window:
      // Only the close button is drawn from this theme; the other buttons get the thin frame
      // below.
      if (m_themeWindow.IsAppThemed() && nID == tkcaption::kClose) {
        const int nState = bPressed  ? tkvs::kPressed
                           : bHot    ? tkvs::kHot
                           : bActive ? tkvs::kNormal
                                     : tkvs::window::kButtonInactive;
        m_themeWindow.DrawThemeBackground(hDC, tkvs::window::kSmallCloseButton, nState, &rc, nullptr);
        return FALSE;  // the part draws its glyph
      }
      break;
    default:
      break;
  }
  // Without visual styles: the thin frame.
  if (bPressed) {
    // Draw3dRect takes the top and left colour first, so dark before light looks sunken and the
    // reverse order for a hot button looks raised. The glyph moves one pixel with the sunken face.
    pDC->Draw3dRect(rc, GetColor(COLOR_BTNTEXT), GetColor(COLOR_BTNHIGHLIGHT));
    pt.Offset(1, 1);
  } else if (bHot) {
    pDC->Draw3dRect(rc, GetColor(COLOR_BTNHIGHLIGHT), GetColor(COLOR_BTNTEXT));
  }
  return TRUE;
}

void CTKDockingPanePaintManager::DrawCaptionButtonGlyph(CDC* pDC, CTKDockingPaneCaptionButton* pButton, CPoint pt,
                                                        COLORREF clrGlyph) {
  const int x = pt.x, y = pt.y;
  switch (pButton->GetID()) {
    case tkcaption::kClose:
      // Two diagonals of 7 pixels each, drawn again one pixel to the right to thicken them, give a
      // cross 8 wide and 7 high.
      Line(pDC, x - 4, y - 4, x + 3, y + 3, clrGlyph);
      Line(pDC, x - 4, y + 2, x + 3, y - 5, clrGlyph);
      Line(pDC, x - 3, y - 4, x + 4, y + 3, clrGlyph);
      Line(pDC, x - 3, y + 2, x + 4, y - 5, clrGlyph);
      break;
    case tkcaption::kAutoHide: {
      // DrawPinGlyph sets no pen of its own, so this one has to stay in scope until it returns.
      CTKPenDC pen(pDC, clrGlyph);
      DrawPinGlyph(pDC, pt, pButton->GetState() & CTKDockingPaneCaptionButton::kStatePinLying, kClassicPin);
      break;
    }
    case tkcaption::kMaximize:
      // The outline is 9 by 9, and the row added under its top edge makes a title bar two pixels
      // thick.
      Rectangle(pDC, CRect(x - 5, y - 5, x + 4, y + 4), clrGlyph);
      pDC->FillSolidRect(x - 5, y - 4, 9, 1, clrGlyph);
      break;
    case tkcaption::kRestore:
      // The rear window is a 6 by 6 frame lying 2 right of and 3 above the front one. Only the
      // pieces the front window leaves uncovered are drawn, so moving either window means working
      // out these pieces again.
      pDC->FillSolidRect(x - 2, y - 5, 6, 2, clrGlyph);
      pDC->FillSolidRect(x - 2, y - 3, 1, 1, clrGlyph);
      pDC->FillSolidRect(x + 3, y - 3, 1, 4, clrGlyph);
      pDC->FillSolidRect(x + 2, y, 1, 1, clrGlyph);
      Rectangle(pDC, CRect(x - 4, y - 2, x + 2, y + 4), clrGlyph);
      pDC->FillSolidRect(x - 4, y - 1, 6, 1, clrGlyph);
      break;
    case tkcaption::kMenu: {
      // A filled arrow pointing down, its four rows 8, 6, 4 and 2 pixels wide. Pen and brush share
      // the colour because the polygon's outline is part of the shape.
      const POINT pts[] = {{x - 4, y - 1}, {x - 1, y + 2}, {x, y + 2}, {x + 3, y - 1}};
      CTKPenDC pen(pDC, clrGlyph);
      CTKBrushDC brush(pDC->GetSafeHdc(), clrGlyph);
      pDC->Polygon(pts, 4);
      break;
    }
    default:
      break;
  }
}

// ---- splitters ----

void CTKDockingPanePaintManager::FillContinuedGradient(CDC* pDC, CRect rc, COLORREF clrLight, COLORREF clrDark,
                                                       CRect rcParent, BOOL bAcross) {
  if (CTKDrawHelpers::IsLowResolution(pDC->GetSafeHdc())) {
    pDC->FillSolidRect(rc, clrLight);
    return;
  }
  int nExtent = bAcross ? rcParent.Width() : rcParent.Height();
  // The minimum keeps the colour change gentle in narrow parents. With a full-screen width of 1920
  // the extent is at least 960, so a parent 300 wide gets only about 31 per cent of the way to the
  // dark colour.
  if (bAcross) nExtent = std::max(nExtent, ::GetSystemMetrics(SM_CXFULLSCREEN) / 2);
  // A collapsed parent has no extent to lay the gradient along.
  if (nExtent <= 0) {
    pDC->FillSolidRect(rc, clrLight);
    return;
  }
  const int nStart = bAcross ? rcParent.left : rcParent.top;
  auto at = [&](int nPos) {
    // The position within the parent gives the share of the dark colour. In a parent 400 high, a
    // bar from 100 to 104 runs from 0.25 to 0.26, so separate bars look like parts of one
    // gradient. This needs rc and rcParent in the same coordinates; positions outside the parent
    // take the nearer end colour.
    const double f = std::clamp(static_cast<double>(nPos - nStart) / nExtent, 0.0, 1.0);
    return CTKDrawHelpers::BlendColors(clrDark, clrLight, f);
  };
  GetDrawHelpers()->GradientFill(pDC, rc, at(bAcross ? rc.left : rc.top), at(bAcross ? rc.right : rc.bottom),
                                 bAcross);
}

void CTKDockingPanePaintManager::DrawSplitterBar(CDC* pDC, CRect rc, BOOL bHorizontal, CRect rcParent) {
  // The background styles exclude one another, and the first bit that matches in the order tested
  // wins. The centre mark and gripper bits are tested separately afterwards and draw over any
  // background.
  const int nStyle = m_nSplitterStyle;
  if (nStyle & tksplitter::kThreeLine) {
    pDC->FillSolidRect(rc, m_clrSplitterBackground);
    if (bHorizontal) {
      // In a bar 4 thick the rows are highlight, background, outline and text colour. The lower
      // two are placed from the bottom edge, so extra thickness goes to the background.
      pDC->FillSolidRect(rc.left, rc.top, rc.Width(), 1, GetColor(COLOR_BTNHIGHLIGHT));
      pDC->FillSolidRect(rc.left, rc.bottom - 2, rc.Width(), 1, GetColor(tkdock::kCaptionOutline));
      pDC->FillSolidRect(rc.left, rc.bottom - 1, rc.Width(), 1, GetColor(COLOR_BTNTEXT));
    } else {
      pDC->FillSolidRect(rc.left, rc.top, 1, rc.Height(), GetColor(COLOR_BTNHIGHLIGHT));
      pDC->FillSolidRect(rc.right - 2, rc.top, 1, rc.Height(), GetColor(tkdock::kCaptionOutline));
      pDC->FillSolidRect(rc.right - 1, rc.top, 1, rc.Height(), GetColor(COLOR_BTNTEXT));
    }
  } else if (nStyle & tksplitter::kHalfDark) {
    pDC->FillSolidRect(rc, m_clrSplitterBackground);
    // The band comes from the configured splitter size and not from rc. Size 6 gives 2 light rows
    // under the top line, followed by 2 of background and the bottom line; sizes below 4 give no
    // band.
    const int nBand = std::max(0, m_nSplitterSize / 2 - 1);
    if (bHorizontal) {
      pDC->FillSolidRect(rc.left, rc.top, rc.Width(), 1, GetColor(COLOR_3DDKSHADOW));
      pDC->FillSolidRect(rc.left, rc.bottom - 1, rc.Width(), 1, GetColor(COLOR_3DDKSHADOW));
      pDC->FillSolidRect(rc.left, rc.top + 1, rc.Width(), nBand, GetColor(COLOR_WINDOW));
    } else {
      pDC->FillSolidRect(rc.left, rc.top, 1, rc.Height(), GetColor(COLOR_3DDKSHADOW));
      pDC->FillSolidRect(rc.right - 1, rc.top, 1, rc.Height(), GetColor(COLOR_3DDKSHADOW));
      pDC->FillSolidRect(rc.left + 1, rc.top, nBand, rc.Height(), GetColor(COLOR_WINDOW));
    }
  } else if (nStyle & (tksplitter::kHorizontalGradient | tksplitter::kVerticalGradient)) {
    // If both gradient bits are set, the horizontal one decides.
    FillContinuedGradient(pDC, rc, m_clrSplitterGradient.clrLight, m_clrSplitterGradient.clrDark, rcParent,
                          (nStyle & tksplitter::kHorizontalGradient) != 0);
  } else {
    pDC->FillSolidRect(rc, m_clrSplitterBackground);
  }

  const CPoint ptCenter = rc.CenterPoint();
  if (nStyle & tksplitter::kCenterMark) {
    if (bHorizontal) {
      pDC->FillSolidRect(ptCenter.x, rc.top + 2, kCenterMarkLength, 1, m_clrSplitter);
      pDC->FillSolidRect(ptCenter.x, rc.top + 4, kCenterMarkLength, 1, m_clrSplitter);
    } else {
      pDC->FillSolidRect(rc.left + 2, ptCenter.y, 1, kCenterMarkLength, m_clrSplitter);
      pDC->FillSolidRect(rc.left + 4, ptCenter.y, 1, kCenterMarkLength, m_clrSplitter);
    }
  }
  if (nStyle & tksplitter::kDottedGripper) {
    const int nHalf = (bHorizontal ? rc.Width() : rc.Height()) / 2;
    // A half length of 100 gives a reach of 32 and 16 dots; a half length of 30 gives 20 and 10
    // dots. At 10 or less the reach is not positive and the loop draws nothing.
    const int nReach = nHalf <= kGripperShortHalf ? nHalf - kGripperShortInset : kGripperReach;
    const int nMid = bHorizontal ? ptCenter.x : ptCenter.y;
    for (int d = nMid - nReach; d < nMid + nReach; d += kGripperStep) {
      if (bHorizontal) {
        // The light square goes first, one pixel down and right, and the dark one then covers part
        // of it, which leaves a light edge. Reversing the order would cut into the dark dot.
        pDC->FillSolidRect(d + 1, ptCenter.y, 2, 2, GetColor(COLOR_BTNHIGHLIGHT));
        pDC->FillSolidRect(d, ptCenter.y - 1, 2, 2, m_clrSplitter);
      } else {
        pDC->FillSolidRect(ptCenter.x, d + 1, 2, 2, GetColor(COLOR_BTNHIGHLIGHT));
        pDC->FillSolidRect(ptCenter.x - 1, d, 2, 2, m_clrSplitter);
      }
    }
  }
}
