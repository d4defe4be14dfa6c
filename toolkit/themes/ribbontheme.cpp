/*
 * Paints bars, popups, buttons, fields and keyboard tips from named pictures in a resource
 * package, choosing one state row of a picture for each control state. RefreshMetrics loads the
 * colours from the package's ini values, and UpdateFonts works out the fonts and the control
 * heights that follow from them; the drawing methods then read those members. Nearly all picture
 * drawing goes through DrawImageState, which returns FALSE when the package lacks the picture.
 * Many callers answer that FALSE by calling the base class, so a partial package mixes pictures
 * with the base look. Sizes are often asked for with the same methods that draw, so the early
 * returns must still give the measured size.
 */
#include "toolkit/themes/ribbontheme.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/framework/afxwnd.h"
#include "toolkit/commandbars/combobox.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/controledit.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/keyboardtip.h"
#include "toolkit/commandbars/statusbar.h"
#include "toolkit/commandbars/statusbarpane.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/logfontface.h"
#include "toolkit/common/osversioninfo.h"
#include "toolkit/common/resourceimages.h"
#include "toolkit/common/resourcemanager.h"
#include "toolkit/common/scopeddc.h"
#include "toolkit/common/shadowmanager.h"
#include "toolkit/themes/framepaintmanager.h"

using namespace tkoffice;

namespace {

// Section of the package's ini values that RefreshMetrics reads most of its colours from, along
// with the group spacing.
constexpr LPCTSTR kRibbon = u"Ribbon";

// Shadows under popups always, none under controls.
constexpr DWORD kShadowUnderPopupsOnly = 1;
// Starting width and lower limit: UpdateFonts widens the drop-down part to half the control height
// once that is more than 12.
constexpr int kToolBarSplitDropDownWidth = 12;
constexpr int kPopupSplitDropDownWidth = 26;
constexpr int kRibbonStatusBarMinHeight = 22;
constexpr int kMinFontHeight = 11;
constexpr int kMinMetricHeight = 22;
constexpr BYTE kRibbonClearTypeQuality = 5;
constexpr LPCTSTR kOwnFace = u"Segoe UI";

// Under this height a button takes the images made for small buttons.
constexpr int kSmallImageLimit = 33;
// The states are 0 hot, 1 pressed, 2 checked or popped up, 3 checked and hot. DrawRectangle draws
// no picture for an idle button.
constexpr int kToolBarButtonStates = 4;
constexpr int kRibbonMarkSize = 13;

// The rows of the split-button images.
constexpr int kSplitCommandRows = 6;
constexpr int kSplitDropDownRows = 5;
// The docked chevron: idle, hot, popped up.
constexpr int kExpandButtonStates = 3;

constexpr COLORREF kPopupSeparatorLight = RGB(0xF5, 0xF5, 0xF5);
constexpr COLORREF kMenuLabelLine = RGB(0xC5, 0xC5, 0xC5);
// A COLORREF holds its bytes as blue, green, red, so this is RGB(0x15, 0x42, 0x8B), a dark blue
// and not a brown.
constexpr COLORREF kSplitText = 0x8B4215;
constexpr COLORREF kSplitTextDisabled = 0x8D8D8D;
constexpr const char16_t* kGroupClientImage = u"RIBBONGROUPCLIENT";
// The contrast greyed text keeps with the face it is drawn on.
constexpr double kGreyedTextContrast = 3.0;

// The grey `clrGrey`, made darker (on light faces) or lighter (on dark
// ones) until it can be read on every one of `faces`.
COLORREF ReadableOn(const std::vector<COLORREF>& faces, COLORREF clrGrey) {
  return CTKColorManager::ReadableGrey(faces.data(), static_cast<int>(faces.size()), clrGrey, kGreyedTextContrast);
}
constexpr COLORREF kGlassText = RGB(0, 0, 0);
constexpr COLORREF kGlassTextDark = RGB(255, 255, 255);
// DrawImageWithAlpha: keep the picture's alpha channel.
constexpr UINT kKeepAlpha = 1;
constexpr UINT kTipFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;

// Tells these two selection values from the others because a disabled control still shows a
// highlight for them, while other selection values leave it plain.
bool IsKeyboardSelected(int nSelected) { return nSelected == 2 || nSelected == 3; }
// These values count as pressed even when the control is not selected; other press values need the
// selection as well.
bool IsPressedFromKeyboard(int nPressed) { return nPressed == 2 || nPressed == 3; }

}  // namespace

CTKRibbonTheme::CTKRibbonTheme() {
  m_themeNumber = TKPaintTheme::Ribbon;
  // The frame that goes with the look draws the status bar into its border.
  m_pFramePaintManager = std::make_shared<CTKFramePaintManager>(this);
  // The manager was given a pointer to this theme, so everything it reads from the theme here
  // still has the value the base constructor left, not the settings made further down.
  m_pFramePaintManager->RefreshMetrics();
  // A first setting: the theme's own RefreshMetrics sets it again from the package's GroupSpacing
  // value.
  m_pFramePaintManager->SetStatusBarInFrame(TRUE);

  m_bClearTypeTextQuality = TRUE;
  m_nSplitButtonDropDownWidth = kToolBarSplitDropDownWidth;
  m_nSplitButtonPopupWidth = kPopupSplitDropDownWidth;
  m_nStatusBarMinHeight = kRibbonStatusBarMinHeight;
  m_strOwnFace = kOwnFace;
  m_bUseOwnFace = TRUE;
  m_bOffsetPopupLabelText = FALSE;
  m_rcStatusBarMargins = CRect(0, 0, 0, 1);
  GetShadowManager()->m_nOptions = kShadowUnderPopupsOnly;
}

TKPaintTheme CTKRibbonTheme::GetBaseTheme() { return TKPaintTheme::Ribbon; }

// ---- images ----

BOOL CTKRibbonTheme::DrawImageState(CDC* pDC, LPCTSTR pszImage, CRect rcDest, int nState, int nCount, CRect rcMargins,
                                    COLORREF clrTransparent, BOOL bKeepAlpha) {
  // Looked up on every draw: the package may change between two paints.
  CTKResourceImage* pImage = GetImage(pszImage);
  // FALSE means one thing, that the package has no such picture. Callers take it as the signal to
  // draw with the base class instead.
  if (!pImage) return FALSE;
  // Nothing can be drawn here, but the picture exists, so the answer is TRUE. FALSE would send the
  // caller into its fallback for no reason.
  if (!pDC || rcDest.IsRectEmpty()) return TRUE;
  const CRect rcSource = pImage->GetStateRect(nState, nCount);
  // Keeping the alpha channel comes before the choice by transparent colour, so a control on glass
  // takes this path even when clrTransparent is kTransparentNone.
  if (bKeepAlpha) pImage->DrawImageWithAlpha(pDC, rcDest, rcSource, rcMargins, clrTransparent, kKeepAlpha);
  else if (clrTransparent == kTransparentNone) pImage->DrawImage(pDC, rcDest, rcSource, rcMargins);
  else pImage->DrawImageTransparent(pDC, rcDest, rcSource, rcMargins, clrTransparent);
  return TRUE;
}

BOOL CTKRibbonTheme::DrawImageStateCentred(CDC* pDC, LPCTSTR pszImage, CRect rc, int nState, int nCount,
                                           COLORREF clrTransparent) {
  // Draws the picture at its natural size rather than stretched to rc. The size is that of one
  // state, not of the whole strip, so it has to be looked up before the target can be placed.
  CTKResourceImage* pImage = GetImage(pszImage);
  if (!pImage) return FALSE;
  const CSize sz = pImage->GetStateRect(nState, nCount).Size();
  const CPoint c = rc.CenterPoint();
  // The halves are rounded down: a 13 by 13 mark in a 20 by 20 box has its centre at 10 and its
  // top left corner at 10 - 6 = 4, so it covers 4 to 16.
  const CRect rcDest(CPoint(c.x - sz.cx / 2, c.y - sz.cy / 2), sz);
  return DrawImageState(pDC, pszImage, rcDest, nState, nCount, CRect(0, 0, 0, 0), clrTransparent);
}

// Finds the colours text will really stand on by drawing the group background into a 64 by 64
// bitmap and reading pixels from its middle column, from y = 8 to y = 56 in steps of 4, which
// gives 13 colours. The list is empty when the picture is missing or the bitmap cannot be made, so
// callers must accept an empty list.
std::vector<COLORREF> CTKRibbonTheme::GroupFaceColors() {
  std::vector<COLORREF> faces;
  if (!GetImage(kGroupClientImage)) return faces;
  constexpr int kSample = 64;
  HDC hScreen = ::GetDC(nullptr);
  HDC hMem = ::CreateCompatibleDC(hScreen);
  // Made from the screen DC on purpose: a new memory DC holds a monochrome bitmap, and a bitmap
  // compatible with that one would lose the colours that are to be read.
  HBITMAP hBitmap = ::CreateCompatibleBitmap(hScreen, kSample, kSample);
  ::ReleaseDC(nullptr, hScreen);
  if (hMem && hBitmap) {
    // The old bitmap is kept so that it can be selected back; GDI does not delete a bitmap that is
    // still selected into a DC.
    HGDIOBJ hOld = ::SelectObject(hMem, hBitmap);
    DrawImageState(CDC::FromHandle(hMem), kGroupClientImage, CRect(0, 0, kSample, kSample), 0, 2);
    // Groups shade from top to bottom: text may sit anywhere down to the
    // captions of large buttons.
    for (int y = kSample / 8; y < kSample * 15 / 16; y += 4) faces.push_back(::GetPixel(hMem, kSample / 2, y));
    ::SelectObject(hMem, hOld);
  }
  // Each handle is tested by itself, because one of the two may have been created when the other
  // failed.
  if (hBitmap) ::DeleteObject(hBitmap);
  if (hMem) ::DeleteDC(hMem);
  return faces;
}

// Changes clr when the key is present. kNone serves as the default that marks a missing key, and
// then clr keeps the value it had.
void CTKRibbonTheme::ReadColor(CTKPaintManagerColor& clr, LPCTSTR pszSection, LPCTSTR pszKey) {
  const COLORREF clrRead = GetImages()->GetIniColor(pszSection, pszKey, CTKPaintManagerColor::kNone);
  if (clrRead != CTKPaintManagerColor::kNone) clr.SetStandardValue(clrRead);
}

// ---- metrics and fonts ----

void CTKRibbonTheme::RefreshMetrics() {
  // The base has to run first: it fills the colour table, and the lines below replace single
  // entries. Called later, it would undo them, and entries without a key would have no base colour
  // to keep.
  CTKResourceTheme::RefreshMetrics();
  CTKResourceImages* pImages = GetImages();
  auto iniColor = [&](LPCTSTR pszKey, COLORREF clrDefault) { return pImages->GetIniColor(kRibbon, pszKey, clrDefault); };
  // A table entry whose key is missing keeps the colour the base gave it.
  auto setEntry = [&](int nIndex, COLORREF clr) {
    // kNone is a marker and not a colour, so it must not reach the table, where it would be
    // painted as if it were one.
    if (clr != CTKPaintManagerColor::kNone) SetColorTableEntries(1, &nIndex, &clr);
  };
  // True when the key is present and 0. A missing key reads as -1 and keeps the spacing. The flag
  // also changes the rows of split buttons and the place of the status bar.
  m_bNoGroupSpacing = pImages->GetIniInt(kRibbon, u"GroupSpacing", -1) == 0;
  setEntry(kBarText, iniColor(u"GroupClientText", CTKPaintManagerColor::kNone));
  // Greyed group text stays readable on the group's own faces: the light
  // grey on a dark look's mid-grey groups was barely there.
  setEntry(kDisabledText, ReadableOn(GroupFaceColors(), RGB(0x8D, 0x8D, 0x8D)));
  // Unlike the table entries, this member may hold kNone. GetControlEditBackColor tests for that
  // and then asks the base, so a new reader of the member needs the same test.
  m_clrEditNormal.SetStandardValue(iniColor(u"ControlEditNormal", CTKPaintManagerColor::kNone));
  m_clrEditSelected.SetStandardValue(iniColor(u"ControlEditSelected", RGB(0xFF, 0xFF, 0xFF)));
  setEntry(kPopupText, iniColor(u"MenuPopupText", CTKPaintManagerColor::kNone));
  const COLORREF clrGripper = iniColor(u"MenuPopupGripper", CTKPaintManagerColor::kNone);
  // Without the key the gradient keeps what the base set for the icon column.
  if (clrGripper != CTKPaintManagerColor::kNone) m_grcPopupIconColumn.SetStandardColor(clrGripper);
  pImages->GetIniGradient(m_grcExpandedIconColumn, kRibbon, u"MenuPopupExpandedGripperLight",
                          u"MenuPopupExpandedGripperDark", 0.5f);
  GetShadowManager()->m_clrShadow = RGB(0, 0, 0);
  setEntry(kDisabledMark, RGB(0xA7, 0xA7, 0xA7));
  setEntry(kHotText, iniColor(u"ControlHighlightText", CTKPaintManagerColor::kNone));
  setEntry(kPopupFrame, RGB(0x86, 0x86, 0x86));
  setEntry(kPopupBack, RGB(0xFA, 0xFA, 0xFA));
  m_clrPopupSeparator.SetStandardValue(iniColor(u"MenuPopupSeparator", RGB(0xC5, 0xC5, 0xC5)));
  m_grcSelectedPopupControl.SetStandardColors(RGB(0xE9, 0xEE, 0xEE), RGB(0xE9, 0xEE, 0xEE));
  // May stay kNone when the key is missing; GetControlTextColor then falls back to the base's
  // colour.
  m_clrRibbonText.SetStandardValue(iniColor(u"RibbonText", CTKPaintManagerColor::kNone));
  m_clrRibbonGrayText.SetStandardValue(iniColor(u"RibbonGrayText", RGB(0x8D, 0x8D, 0x8D)));
  m_clrPopupGripperShadow.SetStandardValue(iniColor(u"MenuPopupGripperShadow", RGB(0xC5, 0xC5, 0xC5)));
  if (m_pFramePaintManager) {
    // Without group spacing the status bar stands apart from the frame,
    // whose bottom corners are then rounded.
    m_pFramePaintManager->SetStatusBarInFrame(!m_bNoGroupSpacing);
    m_pFramePaintManager->m_bRoundedBottom = m_bNoGroupSpacing;
  }
  // The frame colour of popup fields is the default here, so a package without this key still gets
  // a border around disabled fields. A key that gives kNone would leave the border out, see
  // DrawFieldBack.
  m_clrEditDisabledBorder.SetStandardValue(
      pImages->GetIniColor(u"Toolbar", u"ControlEditDisabledBorder", GetColor(kPopupFieldFrame)));
  RebuildExpandBead();
}

void CTKRibbonTheme::UpdateFonts() {
  // Zeroed first, so that if the system call fails the menu font height reads as 0 and the size
  // falls to kMinFontHeight below.
  NONCLIENTMETRICS metrics{};
  metrics.cbSize = sizeof(NONCLIENTMETRICS);
  ::SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(NONCLIENTMETRICS), &metrics, 0);
  const BYTE nCharSet = GetResourceManager()->GetFontCharset();
  const BOOL bClearType = IsClearTypeOn();

  // A set height counts from 12 up; otherwise the system's menu font decides. LOGFONT heights are
  // often negative, which asks for a character height, so the sign is dropped before the
  // arithmetic. A result of 12 or less becomes 11, and larger ones pass unchanged.
  int h = m_nFontHeight >= 12 ? m_nFontHeight : std::abs(static_cast<int>(metrics.lfMenuFont.lfHeight));
  // 12 is raised to the smallest height as well: both read the same.
  if (h <= 12) h = kMinFontHeight;

  LOGFONT lf{};
  // The positive value makes GDI take it as the cell height, which includes the leading above the
  // letters. That is why it is scaled up by a quarter: 11 gives 13 and 15 gives 18, as the
  // division drops the fraction.
  lf.lfHeight = h * 120 / 96;
  lf.lfWeight = FW_NORMAL;
  lf.lfItalic = FALSE;
  lf.lfCharSet = nCharSet;
  if (bClearType) lf.lfQuality = kRibbonClearTypeQuality;
  // The look's own face is used when it is wanted and also installed. Otherwise the system's menu
  // face is named, so that GDI does not pick a substitute by itself.
  const CString strFace = m_bUseOwnFace && FontExists(m_strOwnFace) ? m_strOwnFace : CString(metrics.lfMenuFont.lfFaceName);
  TKSetFaceName(&lf, strFace);
  if (m_bUseStandardFont) SetCommandBarsFontIndirect(&lf, TRUE);

  // All three sizes follow from h before its scaling to lfHeight. With h = 11 they are 22, 22 and
  // 12, the last two steps held up by rounding and by the lower limit. With h = 15 they are 28, 30
  // and 14. The drop-down width needs m_nControlHeight, so it must come after it.
  m_nControlHeight = std::max(h * 144 / 96 + 6, kMinMetricHeight);
  m_nFixedControlHeight = std::max(h * 195 / 96, kMinMetricHeight);
  m_nSplitButtonDropDownWidth = std::max(m_nControlHeight / 2, kToolBarSplitDropDownWidth);

  // A font the application has set is neither standard nor without a handle, so it is left alone.
  // The same test guards each of the fonts below, and without it every call would wipe out such a
  // choice.
  if (m_fontIcon.IsStandard() || !m_fontIcon.GetSafeHandle()) m_fontIcon.SetStandardFont(&lf);
  if (m_fontIconBold.IsStandard() || !m_fontIconBold.GetSafeHandle()) {
    LOGFONT lfBold = lf;
    lfBold.lfWeight = FW_BOLD;
    m_fontIconBold.SetStandardFont(&lfBold);
  }
  // The two system fonts keep their own faces and sizes and take over just the character set and
  // the text quality. They are changed in place inside metrics, which is then passed on below.
  for (LOGFONT* pLogFont : {&metrics.lfSmCaptionFont, &metrics.lfStatusFont}) {
    pLogFont->lfCharSet = nCharSet;
    if (bClearType) pLogFont->lfQuality = kRibbonClearTypeQuality;
  }
  if (m_fontSmCaption.IsStandard() || !m_fontSmCaption.GetSafeHandle())
    m_fontSmCaption.SetStandardFont(&metrics.lfSmCaptionFont);
  if (m_fontStatus.IsStandard() || !m_fontStatus.GetSafeHandle()) m_fontStatus.SetStandardFont(&metrics.lfStatusFont);
}

// ---- state backgrounds and text colours ----

void CTKRibbonTheme::DrawRectangle(CDC* pDC, CRect rc, const TKControlStates& states, TKBarType barType,
                                   TKBarPosition barPosition) {
  if (!pDC) return;
  // Measured on the rectangle to be drawn and not on the control's style: 32 pixels takes the
  // small pictures, 33 the large ones.
  const bool bSmall = rc.Height() < kSmallImageLimit;
  const bool bSelected = states.nSelected != 0;
  const bool bPressed = states.nPressed != 0;
  if (barType != TKBarType::Popup) {
    // The order of the tests matters. A popped up button shows 2 whatever else is set. Checked and
    // hot gives 3, checked alone 2. A press with the selection gives 1, also on a checked button.
    // A press whose selection has gone, as when the mouse is dragged off, gives 0. Left at -1,
    // nothing is drawn, and the base is not called either.
    int nState = -1;
    if (states.nEnabled) {
      if (states.nPopuped) nState = 2;
      else if (states.nChecked && bSelected && !bPressed) nState = 3;
      else if (states.nChecked && !bSelected && !bPressed) nState = 2;
      else if (IsPressedFromKeyboard(states.nPressed)) nState = 1;
      else if (bSelected) nState = bPressed ? 1 : 0;
      else if (bPressed) nState = 0;
    } else if (IsKeyboardSelected(states.nSelected)) {
      // A disabled button has no picture of its own; reached by keyboard it borrows the hot one,
      // so the user can see where the selection is.
      nState = 0;
    }
    // A package without the button images leaves the highlight to the
    // gradient look, so hot and checked buttons still show.
    if (nState >= 0 && !DrawImageState(pDC, bSmall ? u"TOOLBARBUTTONS22" : u"TOOLBARBUTTONS50", rc, nState,
                                       kToolBarButtonStates, CRect(8, 8, 8, 8)))
      CTKResourceTheme::DrawRectangle(pDC, rc, states, barType, barPosition);
    return;
  }
  // The pictures are for items of a bar that is popped up and for items that are checked or
  // selected. The rest is left to the base look.
  if (barPosition != TKBarPosition::Popup || (!states.nChecked && !bSelected)) {
    CTKResourceTheme::DrawRectangle(pDC, rc, states, barType, barPosition);
    return;
  }
  // Starts as true so that a disabled item that is selected but not by keyboard falls through
  // every branch and stays plain. Started as false, it would reach the base call below.
  bool bDrawn = true;
  if (states.nChecked)
    bDrawn = DrawImageState(pDC, u"MENUCHECKEDITEM", rc, states.nEnabled ? 0 : 1, 2, CRect(2, 2, 2, 2));
  else if (states.nEnabled)
    bDrawn = DrawImageState(pDC, bSmall ? u"MENUSELECTEDITEM22" : u"MENUSELECTEDITEM54", rc, 0, 1, CRect(4, 4, 4, 4));
  else if (IsKeyboardSelected(states.nSelected))
    bDrawn = DrawImageState(pDC, bSmall ? u"MENUSELECTEDDISABLEDITEM22" : u"MENUSELECTEDDISABLEDITEM54", rc, 0, 1,
                            CRect(4, 4, 4, 4));
  // Likewise for menu items: the hot and the checked item keep showing.
  if (!bDrawn) CTKResourceTheme::DrawRectangle(pDC, rc, states, barType, barPosition);
}

COLORREF CTKRibbonTheme::GetRectangleTextColor(const TKControlStates& states, TKBarType barType,
                                               TKBarPosition barPosition) {
  // Matters for the menu bar alone: its idle enabled items keep the base's colour, and as soon as
  // one is hot, pressed, checked or popped up it takes the bar text colour like other controls.
  const bool bIdle = !states.nSelected && !states.nPressed && !states.nChecked && !states.nPopuped;
  if (states.nEnabled && bIdle && barType == TKBarType::MenuBar)
    return CTKResourceTheme::GetRectangleTextColor(states, barType, barPosition);
  if (barType == TKBarType::Popup) return GetColor(states.nEnabled ? kPopupText : kDisabledMark);
  return GetColor(states.nEnabled ? kBarText : kDisabledText);
}

COLORREF CTKRibbonTheme::GetControlTextColor(CTKControl* pControl) {
  CTKCommandBar* pBar = pControl ? pControl->GetParent() : nullptr;
  if (!pBar || pBar->GetType() != TKBarType::Ribbon || pControl->GetRibbonGroup())
    return CTKResourceTheme::GetControlTextColor(pControl);
  // Controls of a ribbon bar outside its groups. An unset colour leaves the
  // base's choice.
  const TKControlStates states = GetControlStates(pControl);
  // A hot or pressed control that is no check box or radio button leaves clr at kNone, so its
  // colour comes from the base at the end. Check boxes and radio buttons keep the ribbon text
  // colour in those states too.
  const bool bIdle = !states.nSelected && !states.nPressed && !states.nChecked && !states.nPopuped;
  const TKControlType type = pControl->GetType();
  COLORREF clr = CTKPaintManagerColor::kNone;
  if (!states.nEnabled) clr = m_clrRibbonGrayText.GetColor();
  else if (bIdle || type == TKControlType::CheckBox || type == TKControlType::RadioButton)
    clr = m_clrRibbonText.GetColor();
  // The quick-access toolbar on glass reads against the desktop's caption:
  // black, but white on a maximised frame before Windows 7 (its caption
  // turns dark there).
  if (states.nEnabled && pControl->IsDrawnOnGlass() && IsQuickAccessControl(pControl)) {
    // This replaces a colour already chosen above. A bar without a site window counts as not
    // maximised and so gets black.
    CWnd* pSite = pBar->GetSite();
    const bool bMaximised = pSite && pSite->GetSafeHwnd() && ::IsZoomed(pSite->GetSafeHwnd());
    clr = !GetOSVersionInfo()->IsWin7OrLater() && bMaximised ? kGlassTextDark : kGlassText;
  }
  return clr != CTKPaintManagerColor::kNone ? clr : CTKResourceTheme::GetControlTextColor(pControl);
}

COLORREF CTKRibbonTheme::GetControlEditBackColor(CTKControl* pControl) {
  if (!pControl) return GetColor(kWindow);
  // Tested before the selection, so a disabled field reached by keyboard stays grey and does not
  // turn to the selected colour.
  if (!pControl->GetEnabled()) return GetColor(kFace);
  if (pControl->GetSelected()) return m_clrEditSelected.GetColor();
  CTKCommandBar* pBar = pControl->GetParent();
  if (pBar && pBar->GetType() == TKBarType::Popup) return GetColor(kPopupBack);
  const COLORREF clr = m_clrEditNormal.GetColor();
  return clr != CTKPaintManagerColor::kNone ? clr : CTKResourceTheme::GetControlEditBackColor(pControl);
}

// ---- bars ----

void CTKRibbonTheme::FillCommandBarEntry(CDC* pDC, CTKCommandBar* pBar) {
  if (!pDC || !pBar || !pBar->GetSafeHwnd()) return;
  CRect rc;
  pBar->GetClientRect(&rc);
  const TKBarPosition position = pBar->GetPosition();
  if (position == TKBarPosition::Popup) {
    // A package without the frame image still gets a popup background.
    if (!DrawImageState(pDC, u"POPUPBARFRAME", rc, 0, 1, CRect(4, 4, 4, 4)))
      CTKResourceTheme::FillCommandBarEntry(pDC, pBar);
    return;
  }
  // Flat toolbars and bars that are not docked have no face picture here and keep the base's
  // background.
  if (IsFlatToolBar(pBar) || !TKIsDocked(position)) {
    CTKResourceTheme::FillCommandBarEntry(pDC, pBar);
    return;
  }
  const bool bVertical = TKIsVertical(position);
  if (!DrawImageState(pDC, bVertical ? u"TOOLBARFACEVERTICAL" : u"TOOLBARFACEHORIZONTAL", rc, 0, 1,
                      CRect(5, 5, 5, 5)))
    CTKResourceTheme::FillCommandBarEntry(pDC, pBar);
}

CSize CTKRibbonTheme::DrawCommandBarSeparator(CDC* pDC, CTKCommandBar* pBar, CTKControl* pControl, BOOL bDraw) {
  if (!pBar || pBar->GetType() != TKBarType::Popup)
    return CTKResourceTheme::DrawCommandBarSeparator(pDC, pBar, pControl, bDraw);
  // Measuring and drawing share this method. The 2 pixels returned here must match the two lines
  // drawn below, or the lines would run into the neighbouring item.
  if (!bDraw || !pDC || !pControl) return CSize(2, 2);
  const CRect rcControl = pControl->GetRect();
  const COLORREF clr = m_clrPopupSeparator.GetColor();
  // A wrapped control starts a new column, so the separator is an upright line to its left. It
  // spans the whole row rectangle and not just this control's height.
  if (pControl->GetWrap()) {
    const CRect rcRow = pControl->GetRowRect();
    DrawVerticalLine(pDC, rcControl.left - 2, rcRow.top - 1, rcRow.bottom + 1, clr);
  } else {
    // The line starts where the item's text begins, so the icon column is not cut. With a column
    // of 24 and a padding of 8, it starts 31 pixels from the control's left edge. The dark line
    // lies 2 pixels above the control and the light one just under it.
    const int x0 = rcControl.left + GetPopupBarGripperWidth(pBar) + m_nPopupBarTextPadding - 1;
    DrawHorizontalLine(pDC, x0, rcControl.top - 2, rcControl.right, clr);
    DrawHorizontalLine(pDC, x0, rcControl.top - 1, rcControl.right, kPopupSeparatorLight);
  }
  return CSize(2, 2);
}

// Leaves the rectangle as it is, so the base's adjustment does not take place in this look.
void CTKRibbonTheme::AdjustExcludeRect(CRect&, CTKControl*, BOOL) {}

// Cuts the four corner pixels off a window by joining three strips. For 100 by 50 these are row 0
// from x = 1 to 98, rows 1 to 48 at full width, and row 49 from 1 to 98. A region does not grow
// with its window, so this must be called again after a change of size.
void CTKRibbonTheme::SetCornerlessRegion(CWnd* pWnd) {
  if (!pWnd || !pWnd->GetSafeHwnd()) return;
  CRect rc;
  pWnd->GetWindowRect(&rc);
  // Region coordinates start at the window's own top left corner, so the screen position is
  // dropped and only the size is used.
  const int w = rc.Width();
  const int h = rc.Height();
  HRGN hRgn = ::CreateRectRgn(1, 0, w - 1, 1);
  for (const CRect& rcPart : {CRect(0, 1, w, h - 1), CRect(1, h - 1, w - 1, h)}) {
    HRGN hPart = ::CreateRectRgn(rcPart.left, rcPart.top, rcPart.right, rcPart.bottom);
    ::CombineRgn(hRgn, hRgn, hPart, RGN_OR);
    ::DeleteObject(hPart);
  }
  // The window owns the region from here on.
  ::SetWindowRgn(pWnd->GetSafeHwnd(), hRgn, TRUE);
}

// Bars in any other position keep their full rectangle.
void CTKRibbonTheme::SetCommandBarRegion(CTKCommandBar* pBar) {
  if (pBar && pBar->GetPosition() == TKBarPosition::Popup) SetCornerlessRegion(pBar);
}

// ---- popups ----

void CTKRibbonTheme::FillPopupIconColumn(CDC* pDC, int x, int y, int nWidth, int nHeight, BOOL bExpanded) {
  // With x = 0 and nWidth = 24 the gradient covers columns 1 to 23, the shadow line lies on 23 and
  // the light line on 24, one pixel past the given width. The gradient comes first because the
  // shadow line replaces its last column.
  if (!pDC) return;
  FillGradient(pDC, CRect(x + 1, y, x + nWidth, y + nHeight),
               bExpanded ? m_grcExpandedIconColumn : m_grcPopupIconColumn, TRUE);
  DrawVerticalLine(pDC, x + nWidth - 1, y, y + nHeight, m_clrPopupGripperShadow.GetColor());
  DrawVerticalLine(pDC, x + nWidth, y, y + nHeight, kPopupSeparatorLight);
}

void CTKRibbonTheme::FillMenuLabel(CDC* pDC, CRect rc) {
  if (!pDC) return;
  pDC->FillSolidRect(rc, GetColor(kMenuLabel));
  DrawHorizontalLine(pDC, rc.left, rc.bottom - 1, rc.right, kMenuLabelLine);
}

void CTKRibbonTheme::DrawPopupResizeGripper(CDC* pDC, CRect rc, int nResizeMode) {
  constexpr int kResizeHeightOnly = 2;
  if (!pDC) return;
  // The face picture decides between the two looks. If it is there but the glyph is missing, the
  // face stays without a glyph and the base is not called on top of it.
  if (!DrawImageState(pDC, u"POPUPBARRESIZEGRIPPERFACE", rc, 0, 1, CRect(1, 1, 1, 1))) {
    CTKResourceTheme::DrawPopupResizeGripper(pDC, rc, nResizeMode);
    return;
  }
  // In this mode the glyph is centred at the bottom edge. Every other mode puts the width glyph
  // into the bottom right corner.
  if (nResizeMode == kResizeHeightOnly) {
    if (CTKResourceImage* pImage = GetImage(u"POPUPBARRESIZEGRIPPERHEIGHT")) {
      const CSize sz = pImage->GetExtent();
      const int x = rc.CenterPoint().x - sz.cx / 2;
      DrawImageState(pDC, u"POPUPBARRESIZEGRIPPERHEIGHT", CRect(CPoint(x, rc.bottom - sz.cy), sz), 0, 1);
    }
  } else if (CTKResourceImage* pImage = GetImage(u"POPUPBARRESIZEGRIPPERWIDTH")) {
    const CSize sz = pImage->GetExtent();
    DrawImageState(pDC, u"POPUPBARRESIZEGRIPPERWIDTH", CRect(CPoint(rc.right - sz.cx, rc.bottom - sz.cy), sz), 0, 1);
  }
}

void CTKRibbonTheme::DrawCheckMark(CDC* pDC, CRect rc, COLORREF clrBack, COLORREF clr) {
  // The menus pass the disabled-icon colour for a disabled item's mark.
  const int nState = clr == GetColor(kDisabledIcon) ? 1 : 0;
  if (!DrawImageStateCentred(pDC, u"MENUCHECKEDITEMMARK", rc, nState, 4))
    CTKResourceTheme::DrawCheckMark(pDC, rc, clrBack, clr);
}

void CTKRibbonTheme::DrawRadioBullet(CDC* pDC, CRect rc, COLORREF clrBack, COLORREF clr) {
  const int nState = clr == GetColor(kDisabledIcon) ? 3 : 2;
  if (!DrawImageStateCentred(pDC, u"MENUCHECKEDITEMMARK", rc, nState, 4))
    CTKResourceTheme::DrawRadioBullet(pDC, rc, clrBack, clr);
}

void CTKRibbonTheme::DrawMenuPopupGlyph(CDC* pDC, CTKControl* pControl) {
  if (!pDC || !pControl) return;
  CTKResourceImage* pImage = GetImage(u"MENUPOPUPGLYPH");
  if (!pImage) return;
  const CRect rc = pControl->GetRect();
  const CSize sz = pImage->GetStateRect(0, 2).Size();
  // The glyph's left edge is fixed 14 pixels from the item's right edge, whatever its width, and
  // it is centred from top to bottom.
  const CRect rcGlyph(CPoint(rc.right - 14, rc.CenterPoint().y - sz.cy / 2), sz);
  DrawImageState(pDC, u"MENUPOPUPGLYPH", rcGlyph, pControl->GetEnabled() ? 0 : 1, 2);
}

void CTKRibbonTheme::DrawMenuSplitDropDown(CDC* pDC, CTKControl* pControl) {
  if (!pDC || !pControl) return;
  const CRect rc = pControl->GetRect();
  const TKControlStates states = GetControlStates(pControl);
  const CRect rcDrop(rc.right - m_nSplitButtonPopupWidth, rc.top, rc.right, rc.bottom);
  // An item that is not selected shows state 0 even while its popup is open; being popped up
  // counts only together with the selection.
  const int nState = !states.nSelected ? 0 : states.nPopuped ? 2 : 1;
  // The command part has a picture of its own on tall enabled items, over 33 pixels. On lower ones
  // just the drop-down part is drawn here.
  if (rc.Height() > kSmallImageLimit && states.nEnabled)
    DrawImageState(pDC, u"MENUSPLITITEM", CRect(rc.left, rc.top, rcDrop.left, rc.bottom), nState, 3);
  DrawImageState(pDC, u"MENUSPLITDROPDOWN", rcDrop, nState, 3);
}

void CTKRibbonTheme::DrawDropDownArrow(CDC* pDC, CTKControl* pControl, int x, int y, BOOL bSelected, BOOL bPopuped,
                                       BOOL bEnabled, BOOL bVertical) {
  // Arrows that point to the right keep the plain triangle.
  if (bVertical) {
    CTKResourceTheme::DrawDropDownArrow(pDC, pControl, x, y, bSelected, bPopuped, bEnabled, bVertical);
    return;
  }
  // The popped up flag does not change the arrow, and state 2 of the four is not used here.
  const int nState = !bEnabled ? 3 : bSelected ? 1 : 0;
  // Both corners are counted from the centre, which gives a target 5 pixels wide and 4 high. On
  // glass the picture keeps its alpha channel.
  DrawImageState(pDC, u"TOOLBARBUTTONDROPDOWNGLYPH", CRect(x - 2, y - 2, x + 3, y + 2), nState, 4, CRect(0, 0, 0, 0),
                 kTransparentNone, pControl && pControl->IsDrawnOnGlass());
}

// ---- split buttons ----

CTKRibbonTheme::SplitRows CTKRibbonTheme::GetSplitButtonRows(const TKControlStates& states, BOOL bNoGroupSpacing) {
  // Picks one picture row for each half of a split button, in a fixed order: disabled, one half
  // unavailable, popped up, checked, plain. Example: on a plain enabled button with the mouse over
  // the command part, the command row is 0 and the drop-down row 4. Over the drop-down part the
  // rows are 5 and 0. So 5 and 4 stand for the half beside the hot one.
  const int S = states.nSelected;
  const int P = states.nPressed;
  const int E = states.nEnabled;
  const bool bIdle = !S && !P;
  // A mouse press counts as long as the selection is still there. When the mouse has been dragged
  // off, P is set and S is not, and a plain button shows 5 and 4 instead of the pressed rows.
  const bool bPressedHard = IsPressedFromKeyboard(P) || (S && P);
  SplitRows rows;

  if (!E) rows.nCommand = IsKeyboardSelected(S) ? 5 : kNoRow;
  else if (E == kTKEnabledNoCommand && (S || P || states.nPopuped)) rows.nCommand = 4;
  else if (states.nPopuped) rows.nCommand = bNoGroupSpacing ? 1 : 5;
  else if (states.nChecked) rows.nCommand = bIdle ? 2 : (S && !P) ? 3 : bPressedHard ? 1 : 2;
  else rows.nCommand = bIdle ? kNoRow : bPressedHard ? 1 : (S == kTKSelectedCommandPart && !P) ? 0 : 5;

  if (!E) rows.nDropDown = IsKeyboardSelected(S) ? 4 : kNoRow;
  else if (E == kTKEnabledNoDropDown && (S || P || states.nPopuped)) rows.nDropDown = 3;
  else if (states.nPopuped) rows.nDropDown = 2;
  else if (states.nChecked) rows.nDropDown = bIdle ? 2 : (bPressedHard || S == kTKSelectedDropDownPart) ? 0 : bNoGroupSpacing ? 2 : 4;
  else if (bIdle) rows.nDropDown = kNoRow;
  else if (S == kTKSelectedDropDownPart && !P) rows.nDropDown = 0;
  else if (bPressedHard) rows.nDropDown = bNoGroupSpacing ? 4 : 0;
  else rows.nDropDown = 4;
  // kNoRow tells DrawSplitButtonFrame to leave that half undrawn. Other rows must stay below
  // kSplitCommandRows and kSplitDropDownRows.
  return rows;
}

// Tells whether a control is at the start or the end of its strip of joined buttons. In a run A,
// B, C, where A and the following D each begin a group, A is first, C is last and B is neither.
CTKRibbonTheme::GroupRun CTKRibbonTheme::GetGroupRun(const CTKControl* pControl) {
  GroupRun run;
  CTKControls* pControls = pControl ? pControl->GetControls() : nullptr;
  if (!pControls) return run;
  // Asks the control's own flags and does not look at what stands before it.
  run.bFirst = pControl->GetBeginGroup() || pControl->GetWrap();
  // The next visible control of the bar; one of another ribbon group also
  // ends the run.
  for (int i = pControl->GetIndex() + 1; i < pControls->GetCount(); ++i) {
    const CTKControl* pNext = pControls->GetAt(i);
    // A hidden control takes no place on the bar, so it must not end the run; the search goes on
    // to the one after it.
    if (!pNext || !pNext->IsVisible()) continue;
    run.bLast = pNext->GetBeginGroup() || pNext->GetWrap() || pNext->GetRibbonGroup() != pControl->GetRibbonGroup();
    return run;
  }
  // No visible control follows, so this one closes the strip.
  run.bLast = TRUE;
  return run;
}

void CTKRibbonTheme::DrawSplitButtonFrame(CDC* pDC, CTKControl* pControl, CRect rc) {
  if (!pDC || !pControl) return;
  const bool bLarge = pControl->GetStyle() == TKButtonStyle::IconAboveCaption;
  // A split button of a grouped ribbon group is a piece of the group's strip:
  // its own pictures, an idle row first.
  const bool bGrouped = IsGroupedRibbonControl(pControl);
  // A button outside a grouped group takes the default GroupRun, which is not read further down.
  const GroupRun run = bGrouped ? GetGroupRun(pControl) : GroupRun();
  LPCTSTR pszCommand = bLarge ? u"TOOLBARBUTTONSSPLIT50" : u"TOOLBARBUTTONSSPLIT22";
  LPCTSTR pszDropDown = bLarge ? u"TOOLBARBUTTONSSPLITDROPDOWN50" : u"TOOLBARBUTTONSSPLITDROPDOWN22";
  if (bGrouped) {
    pszCommand = run.bFirst ? u"TOOLBARBUTTONSSPECIALSPLITLEFT" : u"TOOLBARBUTTONSSPECIALSPLITCENTER";
    pszDropDown = run.bLast ? u"TOOLBARBUTTONSSPECIALSPLITDROPDOWNRIGHT" : u"TOOLBARBUTTONSSPECIALSPLITDROPDOWNCENTER";
  }
  // A package without the split pictures leaves the button to the gradient
  // look, so a hot or pressed split button still shows. Asked without
  // decoding them: an idle button draws neither.
  if (!m_pImages->HasImage(pszCommand) || !m_pImages->HasImage(pszDropDown)) {
    // Called before the text colour or anything else is set in the DC, so the base starts from the
    // state the caller left.
    CTKResourceTheme::DrawSplitButtonFrame(pDC, pControl, rc);
    return;
  }
  const TKControlStates states = GetControlStates(pControl);
  // The rows are those of the ordinary pictures. A grouped button shifts them below, since its
  // pictures have an idle row on top: kNoRow becomes 0 and row 0 becomes 1. The row count passed
  // on must grow by one too, or the wrong slice would be cut out.
  SplitRows rows = GetSplitButtonRows(states, m_bNoGroupSpacing);
  const int nExtraRow = bGrouped ? 1 : 0;
  if (bGrouped) {
    rows.nCommand = rows.nCommand == kNoRow ? 0 : rows.nCommand + nExtraRow;
    rows.nDropDown = rows.nDropDown == kNoRow ? 0 : rows.nDropDown + nExtraRow;
  }
  CRect rcCommand(rc);
  CRect rcDropDown(rc);
  if (bLarge) {
    // A large button is cut across, with the drop-down part under the picture and as high as the
    // caption. A small one is cut upright: 100 pixels wide with a drop-down width of 12, its
    // command part gets 88.
    rcCommand.bottom -= GetLargeControlTextHeight();
    rcDropDown.top = rcCommand.bottom;
  } else {
    rcCommand.right -= m_nSplitButtonDropDownWidth;
    rcDropDown.left = rcCommand.right;
  }
  // The caption is drawn after the frame in this colour.
  pDC->SetTextColor(states.nEnabled ? kSplitText : kSplitTextDisabled);
  const CRect rcMargins(2, 2, 2, 2);
  // The strip's pieces round their ends over the group's face.
  const COLORREF clrTransparent = bGrouped ? kMagenta : kTransparentNone;
  const BOOL bOnGlass = pControl->IsDrawnOnGlass();
  // An idle button outside a group has kNoRow for both halves and draws no picture. A grouped one
  // passes both tests at all times, because its piece of the strip has to be seen when idle.
  if (rows.nCommand != kNoRow)
    DrawImageState(pDC, pszCommand, rcCommand, rows.nCommand, kSplitCommandRows + nExtraRow, rcMargins,
                   clrTransparent, bOnGlass);
  if (rows.nDropDown != kNoRow)
    DrawImageState(pDC, pszDropDown, rcDropDown, rows.nDropDown, kSplitDropDownRows + nExtraRow, rcMargins,
                   clrTransparent, bOnGlass);
  if (!bLarge)
    DrawDropDownArrow(pDC, pControl, rc.right - m_nSplitButtonDropDownWidth / 2 - 1, rc.CenterPoint().y,
                      states.nSelected, states.nPopuped,
                      states.nEnabled == kTKEnabledNoDropDown ? 0 : states.nEnabled, FALSE);
}

// ---- the docked chevron ----

CSize CTKRibbonTheme::DrawSpecialControl(CDC* pDC, int nKind, CTKControl* pControl, CTKCommandBar* pBar, BOOL bDraw,
                                         void* pParam) {
  // Measuring places the button in the bar's last pixels as the gradient
  // look does.
  if (nKind != kTKSpecialDockedChevron || !pControl || !bDraw || !pDC)
    return CTKResourceTheme::DrawSpecialControl(pDC, nKind, pControl, pBar, bDraw, pParam);
  // Without a bar the button is drawn as on a horizontal one.
  const TKBarPosition position = pBar ? pBar->GetPosition() : TKBarPosition::Top;
  const bool bAlongSide = TKIsVertical(position) || position == TKBarPosition::Popup;
  const BOOL bPopuped = pControl->GetPopuped();
  const BOOL bSelected = pControl->GetSelected();
  const int nState = bPopuped ? 2 : bSelected ? 1 : 0;
  const CRect rc = pControl->GetRect();
  // The face comes first and decides the whole look: without it the base draws the button and its
  // glyph together.
  if (!DrawImageState(pDC, bAlongSide ? u"TOOLBAREXPANDBUTTONVERTICAL" : u"TOOLBAREXPANDBUTTONHORIZONTAL", rc, nState,
                      kExpandButtonStates))
    return CTKResourceTheme::DrawSpecialControl(pDC, nKind, pControl, pBar, bDraw, pParam);
  // For this kind of control pParam has to point to a BOOL. A null pointer is allowed and reads as
  // false.
  const bool bHidden = pParam && *static_cast<const BOOL*>(pParam);
  // Embossed: the light glyph a pixel down and right, the dark one a pixel
  // back towards the bar so that the light one shows on both sides.
  CRect rcLight(rc);
  rcLight.OffsetRect(1, 1);
  DrawExpandGlyph(pDC, rcLight, bAlongSide, bHidden, GetColor(kHilight));
  CRect rcGlyph(rc);
  if (bAlongSide) rcGlyph.OffsetRect(0, -1);
  else rcGlyph.OffsetRect(-1, 0);
  // The hot colour is for a selected button that is not popped up; once its popup is open the
  // glyph goes back to the bar's text colour.
  DrawExpandGlyph(pDC, rcGlyph, bAlongSide, bHidden, GetColor(!bPopuped && bSelected ? kHotText : kBarText));
  // A drawing call gives no size. The layout has to ask with bDraw off, which goes to the base
  // above.
  return CSize(0, 0);
}

// ---- check boxes and radio buttons on bars ----

CSize CTKRibbonTheme::DrawMarkImage(CDC* pDC, LPCTSTR pszImage, int nCount, CRect rc, BOOL bDraw, BOOL bSelected,
                                    BOOL bPressed, BOOL bChecked, BOOL bEnabled) {
  if (bDraw && pDC) {
    // The state is a position within a group of four, idle, hot, pressed and disabled, plus the
    // start of a group: 0 for unchecked, 4 for checked, 8 for the third state. A hot box in its
    // third state takes 1 + 8 = 9 of 12. A press without the selection looks idle.
    const int nBase = !bEnabled ? 3 : (bSelected && bPressed) ? 2 : bSelected ? 1 : 0;
    const int nChecked = bChecked == 2 && nCount > 8 ? 8 : bChecked ? 4 : 0;
    DrawImageState(pDC, pszImage, rc, nBase + nChecked, nCount);
  }
  // The size is the same for measuring and drawing and does not depend on the picture, so the
  // layout holds when the package lacks it.
  return CSize(kRibbonMarkSize, kRibbonMarkSize);
}

CSize CTKRibbonTheme::DrawControlCheckBoxMark(CDC* pDC, CRect rc, BOOL bDraw, BOOL bSelected, BOOL bPressed,
                                              BOOL bChecked, BOOL bEnabled) {
  return DrawMarkImage(pDC, u"TOOLBARBUTTONCHECKBOX", 12, rc, bDraw, bSelected, bPressed, bChecked, bEnabled);
}

CSize CTKRibbonTheme::DrawControlRadioButtonMark(CDC* pDC, CRect rc, BOOL bDraw, BOOL bSelected, BOOL bPressed,
                                                 BOOL bChecked, BOOL bEnabled) {
  // With 8 states there is no third group, so a bChecked of 2 shows as plain checked here.
  return DrawMarkImage(pDC, u"TOOLBARBUTTONRADIOBUTTON", 8, rc, bDraw, bSelected, bPressed, bChecked, bEnabled);
}

// ---- keyboard tips ----

void CTKRibbonTheme::DrawKeyboardTip(CDC* pDC, CTKCommandBarKeyboardTip* pTip, BOOL bShapeOnly) {
  if (!pTip || !pTip->GetSafeHwnd()) return;
  // The shape is set on the window itself and needs no DC, so this must stay ahead of the test for
  // pDC.
  if (bShapeOnly) {
    SetCornerlessRegion(pTip);
    return;
  }
  if (!pDC) return;
  CRect rc;
  pTip->GetClientRect(&rc);
  CTKResourceImages* pImages = GetImages();
  // A package without the tooltip colours keeps the info background.
  CTKPaintManagerColorGradient grcFace;
  // Set before the ini values are read, so that the gradient already has a colour when the keys
  // are missing.
  grcFace.SetStandardColor(GetColor(kInfoBack));
  pImages->GetIniGradient(grcFace, u"Window", u"TooltipLight", u"TooltipDark", 0.5f);
  // The gradient has to be there before the frame picture, whose magenta parts are left out when
  // it is drawn on top.
  FillGradient(pDC, rc, grcFace, FALSE);
  // The frame's magenta middle lets the gradient through: greyed letters
  // are drawn on the gradient, which stays light in every package.
  if (!DrawImageState(pDC, u"TOOLTIPFRAME", rc, 0, 1, CRect(3, 3, 3, 3), kMagenta)) {
    const COLORREF clrBorder = pImages->GetIniColor(u"Window", u"TooltipBorder", GetColor(kShadow));
    pDC->Draw3dRect(rc, clrBorder, clrBorder);
  }
  CTKFontDC font(pDC, &m_fontStatus, GetColor(pTip->m_bEnabled ? kButtonText : kGrayText));
  // In opaque mode each letter would bring a box in the DC's background colour and cover the
  // gradient. The caller's mode is put back afterwards.
  const int nOldMode = pDC->SetBkMode(TRANSPARENT);
  pDC->DrawText(pTip->m_strTip, &rc, kTipFormat);
  pDC->SetBkMode(nOldMode);
}

// ---- edit and combo-box fields ----

namespace {

// The states are 0 idle, 1 under the mouse, 2 selected, 3 dropped down and 4 disabled.
constexpr int kComboButtonStates = 5;
// Five states for the upper button, followed by five for the lower one.
constexpr int kSpinButtonStates = 10;
constexpr int kSpinGlyphStates = 16;
// Under this size a spin button takes the small arrow glyphs.
constexpr int kSmallSpinLimit = 13;

}  // namespace

// Fills and frames the field of a combo box or an edit. It tests neither pDC nor pControl, so
// callers must have done that.
void CTKRibbonTheme::DrawFieldBack(CDC* pDC, CTKControl* pControl, CRect rcField, BOOL bIdle) {
  CTKCommandBar* pBar = pControl->GetParent();
  const bool bPopup = pBar && pBar->GetType() == TKBarType::Popup;
  if (pControl->GetEnabled()) {
    // An idle field in a popup is not filled, so the popup's own background shows through inside
    // its frame.
    if (!(bIdle && bPopup)) pDC->FillSolidRect(rcField, GetControlEditBackColor(pControl));
    FillRectIndexed(pDC, rcField, kPopupFieldFrame, kTKColorNone);
    return;
  }
  pDC->FillSolidRect(rcField, GetColor(kFace));
  const COLORREF clrFrame =
      IsKeyboardSelected(pControl->GetSelected()) ? GetColor(kPopupFieldFrame) : m_clrEditDisabledBorder.GetColor();
  // The border colour may be unset, and then the disabled field is left without a frame.
  if (clrFrame != CTKPaintManagerColor::kNone) pDC->Draw3dRect(rcField, clrFrame, clrFrame);
}

CSize CTKRibbonTheme::DrawControlComboBox(CDC* pDC, CTKControlComboBox* pCombo, BOOL bDraw) {
  CSize sz;
  if (pDC) {
    // The label in the look's regular font.
    CTKFontDC font(pDC, GetRegularFont());
    // Calls CTKPaintManager directly, past CTKResourceTheme, so that class's own combo drawing
    // does not appear underneath the pictures.
    sz = CTKPaintManager::DrawControlComboBox(pDC, pCombo, bDraw);
  } else {
    sz = CTKPaintManager::DrawControlComboBox(pDC, pCombo, bDraw);
  }
  if (!bDraw || !pDC || !pCombo) return sz;
  // Without the button image only the label is drawn.
  if (!GetImage(u"TOOLBARBUTTONSCOMBODROPDOWN")) return sz;
  CRect rcField = pCombo->GetRect();
  // The label was drawn by the call above; taking its width off keeps the field's fill from
  // painting over it.
  rcField.left += pCombo->GetLabelWidth();
  const CRect rcButton(rcField.right - pCombo->GetButtonWidth(), rcField.top, rcField.right, rcField.bottom);
  const int nSelected = pCombo->GetSelected();
  const BOOL bDropped = pCombo->GetPopuped();
  const BOOL bEnabled = pCombo->GetEnabled() != 0;
  DrawFieldBack(pDC, pCombo, rcField, !nSelected && !bDropped);
  // Disabled comes before dropped down, and dropped down before selected. State 1 needs an edit
  // window without the focus and a selection by the mouse. A selected combo that has no edit
  // window gets 2.
  int nState = 0;
  if (!bEnabled) nState = 4;
  else if (bDropped) nState = 3;
  else if (nSelected) {
    // The mouse over a combo whose edit part does not hold the focus.
    CTKControlComboBoxEditCtrl* pEditPart = pCombo->GetEditCtrl();
    const bool bEditFocused = pEditPart && pEditPart->GetSafeHwnd() && ::GetFocus() == pEditPart->GetSafeHwnd();
    nState = pEditPart && pEditPart->GetSafeHwnd() && !bEditFocused && nSelected == kTKSelectedMouse ? 1 : 2;
  }
  DrawImageState(pDC, u"TOOLBARBUTTONSCOMBODROPDOWN", rcButton, nState, kComboButtonStates, CRect(2, 2, 2, 2));
  DrawDropDownArrow(pDC, pCombo, rcButton.CenterPoint().x, rcButton.CenterPoint().y, nSelected, bDropped, bEnabled,
                    FALSE);
  // The text comes last, over the filled field. Its box stays a pixel inside the frame at top and
  // bottom, starts 3 pixels in and ends at the button.
  pCombo->DrawEditText(pDC, CRect(rcField.left + 3, rcField.top + 1, rcButton.left, rcField.bottom - 1));
  return sz;
}

void CTKRibbonTheme::DrawEditSpinImages(CDC* pDC, CTKControlEdit* pEdit) {
  const CRect rc = pEdit->GetSpinButtonsRect();
  // An empty rectangle leaves nothing to draw, as with an edit that shows no spin buttons.
  if (rc.IsRectEmpty()) return;
  // For an odd height the lower button gets the extra row: 21 pixels split into 10 and 11. Both
  // buttons use the same cut, so no gap is left.
  const int yCut = rc.top + rc.Height() / 2;
  const BOOL bEnabled = pEdit->GetEnabled() != 0;
  const int nSelected = pEdit->GetSelected();
  const int nPressed = pEdit->GetPressed();
  struct Part {
    CRect rc;
    int nValue;      // the selected and pressed value of this button
    int nFirst;      // its first state of the button image
    int nFirstGlyph; // its first glyph
  };
  const Part parts[] = {
      {CRect(rc.left, rc.top, rc.right, yCut), CTKControlEdit::kStateSpinUp, 0, 0},
      {CRect(rc.left, yCut, rc.right, rc.bottom), CTKControlEdit::kStateSpinDown, 5, 4},
  };
  for (const Part& part : parts) {
    // Example with the upper button held down: it gets state 3 and glyph 2, while the lower one
    // falls to state 1, as the control is selected elsewhere, and takes picture 5 + 1 = 6 and
    // glyph 4 + 1 = 5. Disabled gives 4 and 9 for the pictures.
    int nState = 0;
    if (!bEnabled) nState = 4;
    else if (nSelected && nPressed == part.nValue) nState = 3;
    else if (nSelected == part.nValue) nState = 2;
    else if (nSelected) nState = 1;
    DrawImageState(pDC, u"TOOLBARBUTTONSPINARROWSVERTICAL", part.rc, part.nFirst + nState, kSpinButtonStates,
                   CRect(0, 0, 0, 0), kMagenta);
    // There are four glyphs to five button states, so selected and pressed share glyph 2, and
    // disabled moves down to 3.
    const int nGlyph = nState == 4 ? 3 : nState >= 2 ? 2 : nState;
    // One short side is enough to choose the small arrows, as the glyph is drawn at its natural
    // size and is not shrunk to fit.
    const bool bSmall = part.rc.Width() < kSmallSpinLimit || part.rc.Height() < kSmallSpinLimit;
    DrawImageStateCentred(pDC, bSmall ? u"TOOLBARBUTTONSPINARROWGLYPHS" : u"CONTROLGALLERYSCROLLARROWGLYPHS", part.rc,
                          part.nFirstGlyph + nGlyph, kSpinGlyphStates, kMagenta);
  }
}

CSize CTKRibbonTheme::DrawControlEdit(CDC* pDC, CTKControlEdit* pEdit, BOOL bDraw) {
  const CSize sz = CTKPaintManager::DrawControlEdit(pDC, pEdit, bDraw);
  if (!bDraw || !pDC || !pEdit) return sz;
  // Works on a copy of the control's rectangle, so cutting off the label and the first column does
  // not change the control itself.
  CRect rcField = pEdit->GetRect();
  rcField.left += pEdit->GetLabelWidth();
  // A disabled field leaves its first column to the bar.
  if (!pEdit->GetEnabled()) rcField.left += 1;
  // Must come before the spin and buddy buttons, which lie inside the field and would be covered
  // by its fill.
  DrawFieldBack(pDC, pEdit, rcField, !pEdit->GetSelected());
  CTKCommandBar* pBar = pEdit->GetParent();
  const bool bPopup = pBar && pBar->GetType() == TKBarType::Popup;
  // The selection is tested first, so a disabled edit that is selected still gets the hot colour.
  // After that the bar decides: popups and other bars have separate entries for enabled and
  // disabled text.
  const int nText = pEdit->GetSelected()   ? kHotText
                    : !pEdit->GetEnabled() ? (bPopup ? kDisabledMark : kDisabledText)
                                           : (bPopup ? kPopupText : kBarText);
  // The colour is left set in the DC when the method returns, so text drawn next uses it unless it
  // sets its own.
  pDC->SetTextColor(GetColor(nText));
  DrawEditSpinImages(pDC, pEdit);
  DrawEditBuddyButton(pDC, pEdit);
  return sz;
}
