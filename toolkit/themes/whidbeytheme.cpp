/*
 * Recolours the Office 2003 look to follow the colour manager's current scheme. A refresh runs in
 * layers: the base class fills in its values, a general expand button colour follows, and the
 * blue, olive or silver scheme then overwrites what it needs. Under another scheme the base values
 * stay, apart from the expand button and the popup icon column. Colours derived from others are
 * copied only once their source is set.
 */
#include "toolkit/themes/whidbeytheme.h"

#include "toolkit/common/colormanager.h"

#include "toolkit/themes/gradientlookcolors.h"

using namespace tkoffice;
using namespace tkgradientlook;

namespace {

// The Whidbey colours of the Luna blue and olive schemes.
struct WhidbeyColors {
  Gradient toolBarFace, expandButton, dockBar;
  COLORREF toolBarShadow, expandedColumn;
  Gradient disabledIcon;
};
constexpr WhidbeyColors kWhidbeyBlue = {{RGB(250, 249, 245), RGB(192, 192, 168), 0.75f},
                                        {RGB(238, 237, 234), RGB(152, 152, 126), 0.75f},
                                        {RGB(229, 229, 215), RGB(244, 241, 231)},
                                        RGB(163, 163, 124),
                                        RGB(204, 199, 186),
                                        {RGB(247, 245, 249), RGB(122, 121, 153)}};
constexpr WhidbeyColors kWhidbeyOlive = {{RGB(250, 249, 245), RGB(192, 192, 168), 0.75f},
                                         {RGB(238, 237, 234), RGB(176, 172, 158), 0.75f},
                                         {RGB(229, 229, 215), RGB(244, 241, 231)},
                                         RGB(163, 163, 124),
                                         RGB(204, 199, 186),
                                         {RGB(236, 233, 216), RGB(172, 168, 153)}};
// Paired by position with the colours below, so entry 33 gets RGB(147, 160, 112); a change to one
// array needs the same change in the other.
constexpr int kWhidbeyOliveIndexes[] = {31, 36, 33, 47};
constexpr COLORREF kWhidbeyOliveColors[] = {RGB(182, 198, 141), RGB(182, 198, 141), RGB(147, 160, 112),
                                            RGB(255, 255, 255)};
// Also paired by position, 13 of each: entry 60 takes the first colour and entry 47 the last,
// black.
constexpr int kWhidbeySilverIndexes[] = {60, 35, 39, 38, 30, 61, 31, 32, 37, 50, 33, 36, 47};
constexpr COLORREF kWhidbeySilverColors[] = {
    RGB(141, 141, 141), RGB(141, 141, 141), RGB(110, 109, 143), RGB(84, 84, 117), RGB(219, 218, 228),
    RGB(122, 121, 153), RGB(255, 238, 194), RGB(75, 75, 111),   RGB(75, 75, 111), RGB(75, 75, 111),
    RGB(254, 128, 62),  RGB(255, 192, 111), RGB(0, 0, 0)};

}  // namespace

CTKWhidbeyTheme::CTKWhidbeyTheme() {
  // Never the Office 2003 scheme values: this look follows the colour
  // manager's scheme itself.
  m_nCurrentColorScheme = TKColorSchemeNumber(TKColorScheme::None);
  m_bSingleLineSeparators = TRUE;
}

TKPaintTheme CTKWhidbeyTheme::GetBaseTheme() { return TKPaintTheme::Whidbey; }

void CTKWhidbeyTheme::RefreshMetrics() {
  // Has to come first, since the assignments below replace values that the base class sets.
  CTKOffice2003Theme::RefreshMetrics();
  // The expand button for schemes without their own colours; the Luna branches below replace it,
  // including the flat low-resolution colour.
  Set(m_grcExpandButton, CTKColorManager::MixColors(GetColor(kWindow), GetColor(kFace), 550), GetColor(kShadow));
  if (CTKColorManager::IsLowResolution()) m_grcExpandButton.SetStandardColor(GetColor(kFace));
  const TKColorScheme nScheme = GetColorManager()->GetCurrentTheme();
  if (nScheme == kSchemeBlue || nScheme == kSchemeOlive) {
    const WhidbeyColors& w = nScheme == kSchemeOlive ? kWhidbeyOlive : kWhidbeyBlue;
    Set(m_grcToolBarFace, w.toolBarFace);
    Set(m_grcExpandButton, w.expandButton);
    Set(m_grcDockBar, w.dockBar);
    m_clrToolBarShadow.SetStandardValue(w.toolBarShadow);
    m_grcExpandedIconColumn.SetStandardColor(w.expandedColumn);
    // Copied after the face is set above, or it would keep the base class's gradient. Silver gives
    // this one its own colours instead.
    m_grcSelectedPopupControl = m_grcToolBarFace;
    Set(m_clrDisabledIcon, w.disabledIcon);
    // Blue shares the rest of this branch but keeps the base class's entries.
    if (nScheme == kSchemeOlive) SetEntries(this, kWhidbeyOliveIndexes, kWhidbeyOliveColors);
  } else if (nScheme == kSchemeSilver) {
    Set(m_grcToolBarFace, RGB(243, 244, 250), RGB(153, 151, 181), 0.75f);
    Set(m_grcExpandButton, RGB(179, 178, 200), RGB(118, 116, 146), 0.75f);
    Set(m_grcDockBar, RGB(215, 215, 229), RGB(243, 243, 247));
    Set(m_grcExpandedIconColumn, RGB(215, 215, 226), RGB(133, 131, 162));
    Set(m_grcSelectedPopupControl, RGB(232, 232, 241), RGB(176, 174, 197));
    m_clrToolBarShadow.SetStandardValue(RGB(124, 124, 148));
    Set(m_clrDisabledIcon, RGB(247, 245, 249), RGB(122, 121, 153));
    m_clrTearOffGripper.SetStandardValue(RGB(192, 192, 211));
    m_clrFloatingCaption.SetStandardValue(RGB(122, 121, 153));
    SetEntries(this, kWhidbeySilverIndexes, kWhidbeySilverColors);
  }
  // Stands after the branches so that it picks up the final face in every scheme.
  m_grcPopupIconColumn = m_grcToolBarFace;
  RebuildExpandBead();
}
