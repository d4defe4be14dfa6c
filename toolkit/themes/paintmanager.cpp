/*
 * Measures and paints tool bars, menus and their controls, and keeps the fonts, colours and
 * metrics they are painted with. The current look sits in the base class's slot, and
 * RefreshMetrics fills its font and colour tables from the system settings. DrawControl picks a
 * routine by the control's class and parent bar, and those routines share the caption, arrow and
 * icon helpers. Layout and painting run through the same code: with bDraw FALSE a control routine
 * answers its size, with bDraw TRUE it paints into the control's rectangle. Paddings used for
 * measuring therefore have to agree with the offsets used for painting. The caption helpers use
 * the font and text colour the DC already holds, so callers set both first.
 */
#include "toolkit/themes/paintmanager.h"

#include <algorithm>
#include <cstdlib>

#include "platform/framework/afxwnd.h"
#include "toolkit/commandbars/combobox.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/controledit.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/commandbars/controlaction.h"
#include "toolkit/commandbars/toolbar.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/logfontface.h"
#include "toolkit/common/osversioninfo.h"
#include "toolkit/common/resourcemanager.h"
#include "toolkit/common/shadowmanager.h"
#include "toolkit/common/visualstyleparts.h"
#include "toolkit/commandbars/controlprogress.h"
#include "toolkit/common/scopeddc.h"
#include "toolkit/common/scrollbarpaintmanager.h"
#include "toolkit/common/winthemewrapper.h"
#include "toolkit/commandbars/gallerypaintmanager.h"
#include "toolkit/themes/framepaintmanager.h"
#include "toolkit/themes/ribbonsystemframetheme.h"

namespace {

// A floating bar's border around its caption.
constexpr int kFloatingInset = 3;
// The dots of a docked bar's gripper.
constexpr int kGripperDot = 2;
constexpr int kGripperStep = 4;
// The smallest row a control gets.
constexpr int kMinControlHeight = 22;
// A menu font smaller than this is raised to it.
constexpr LONG kMinMenuFontHeight = -11;
// A fixed font height below 13 counts as 11.
constexpr int kSmallFixedFontHeight = 13;
constexpr int kSmallestFixedFontHeight = 11;
constexpr BYTE kClearTypeQuality = 5;
// The metrics as the older systems know them: without the padded border.
constexpr UINT kNonClientMetricsSize = sizeof(NONCLIENTMETRICS) - sizeof(int);
// Holds for the wide-character structure including its padded border member (504 - 4). A build
// with another layout stops here instead of handing the system a wrong cbSize at run time.
static_assert(kNonClientMetricsSize == 500);

// Room kept after a caption for its drop-down arrow (compact: 8).
constexpr int kDropDownArrowRoom = 10;
constexpr int kCompactDropDownArrowRoom = 8;
// A check box's or radio button's mark.
constexpr int kMarkSize = 13;
// The two caption lines of a large button.
constexpr int kTwoLineCaptionHeight = 24;
// A large button is never narrower.
constexpr int kLargeButtonMinWidth = 42;
// A button or split button without an icon keeps this square.
constexpr int kIconlessButtonSize = 22;
// An edit or combo field's least height (combo) and drop button.
constexpr int kComboMinHeight = 20;
constexpr int kComboMinButtonWidth = 15;
// The least room of an edit or combo field beside its label: this text in
// the field's font, and the field's insets.
constexpr const char16_t* kLeastFieldText = u"000";
constexpr int kLeastFieldPadding = 8;
// A menu item's shortcut ends this far before its right edge.
constexpr int kPaintManagerShortcutGap = 19;
// Selection made from the keyboard (plain and hot).
constexpr int kSelectedByKeyboard = 2;
constexpr int kSelectedByKeyboardHot = 3;
// The status bar is never laid out lower than this.
constexpr int kStatusBarMinHeight = 20;

// The process-wide look goes with the process.
void ReleaseAtExit() {
  // The static's initialiser runs once, so the handler is registered a single time however many of
  // the install paths call this.
  static const bool bRegistered = std::atexit(&CTKPaintManager::ReleasePaintManager) == 0;
  (void)bRegistered;
}

// What the bars make when they are given a look or need one (the default
// look, as SetTheme(Default) makes it).
CTKBarPaintManager* CreateThemeForBars(TKPaintTheme theme) {
  // Has the signature the bars' factory expects; InstallForBars registers it. The exit handler is
  // registered before the look is made.
  ReleaseAtExit();
  return CTKPaintManager::CreateTheme(theme);
}

// Measures on the given DC, or on a screen DC when there is none.
class MeasureDC {
 public:
  // A DC passed in is borrowed and used as it is. Without one, a memory DC compatible with the
  // screen is created and owned, which lets layout run before there is anything to paint on.
  explicit MeasureDC(CDC* pDC) : m_pDC(pDC) {
    if (!m_pDC) {
      m_dc.Attach(::CreateCompatibleDC(nullptr));
      m_pDC = &m_dc;
    }
  }
  // Deletes the DC made in the constructor and leaves a borrowed one alone. Detach empties m_dc
  // first, so its own destructor does not delete the handle a second time.
  ~MeasureDC() {
    if (m_dc.GetSafeHdc()) ::DeleteDC(m_dc.Detach());
  }
  // A copy's m_pDC could point at the m_dc inside the original, and two owners would delete one
  // handle.
  MeasureDC(const MeasureDC&) = delete;
  MeasureDC& operator=(const MeasureDC&) = delete;
  CDC* operator->() const { return m_pDC; }
  CDC* Get() const { return m_pDC; }

 private:
  CDC* m_pDC;
  CDC m_dc;
};

TKControlStates StatesOf(CTKControl* pControl) { return CTKBarPaintManager::GetControlStates(pControl); }

// Controls that open something: a large one shows an arrow under its caption.
bool IsDropDownType(TKControlType type) {
  return type == TKControlType::Popup || type == TKControlType::ButtonPopup || type == TKControlType::SplitButtonPopup;
}

// A tool bar (or menu bar) in one of the four dock bars or placed by the
// frame: it shows a gripper.
bool IsDockedToolBar(const CTKCommandBar* pBar) {
  // The position alone is not enough: a popup bar, or a bar of a type other than Normal and
  // MenuBar, gets no gripper even when docked.
  return TKIsDocked(pBar->GetPosition()) && !pBar->IsPopupBar() &&
         (pBar->GetType() == TKBarType::Normal || pBar->GetType() == TKBarType::MenuBar);
}

}  // namespace

// ---- the looks and the current look ----

CTKPaintManager::CTKPaintManager() {
  m_nStatusBarMinHeight = kStatusBarMinHeight;
  m_clrDisabledIcon.SetStandardColors(0, 0, 0.5f);
  // Both wrappers are created without an open theme; RefreshMetrics opens them when the matching
  // option is on. The destructor deletes them.
  m_themeStatusBar = new CTKWinThemeWrapper();
  m_themeButton = new CTKWinThemeWrapper();
  // Images generated for another look's colours are made again.
  CTKImageManager::GetDefault()->ResetGeneratedImages();
  m_pSliderPaintManager = new CTKSliderPaintManager(this);
  // Looked up at run time instead of linked, so the pointer is null where USER32 does not export
  // the function.
  if (HMODULE hUser = ::GetModuleHandle(u"USER32"))
    m_pfnSetLayeredWindowAttributes =
        reinterpret_cast<SetLayeredWindowAttributesFunc>(::GetProcAddress(hUser, "SetLayeredWindowAttributes"));
}

CTKPaintManager::~CTKPaintManager() {
  delete m_pSliderPaintManager;
  // The ribbon part is let go while the two theme wrappers still exist.
  m_pRibbonPaintManager.Reset();
  delete m_themeStatusBar;
  delete m_themeButton;
}

void CTKPaintManager::InstallForBars() {
  ReleaseAtExit();
  CTKBarPaintManager::SetFactory(&CreateThemeForBars);
}

// Makes the given look current, first making sure a factory is registered for the bars. Passing
// null clears the current look.
void CTKPaintManager::SetPaintManager(CTKPaintManager* pPaintManager) {
  ReleaseAtExit();
  if (!CTKBarPaintManager::GetFactory()) InstallForBars();
  // A look that comes in through here counts as Custom. SetTheme relies on this order: it calls
  // this method first and then writes the real theme number over the mark.
  if (pPaintManager) pPaintManager->m_themeNumber = TKPaintTheme::Custom;
  CTKBarPaintManager::SetCurrent(pPaintManager);
}

void CTKPaintManager::SetTheme(TKPaintTheme theme) {
  SetPaintManager(CreateTheme(theme));
  // The cast is unchecked because the current look is the one CreateTheme has just returned.
  static_cast<CTKPaintManager*>(CTKBarPaintManager::GetCurrent())->m_themeNumber = theme;
}

// Also the handler that ReleaseAtExit registers for the end of the process.
void CTKPaintManager::ReleasePaintManager() { CTKBarPaintManager::SetCurrent(nullptr); }

// The result is null when the current look does not derive from CTKPaintManager, so callers that
// may meet a foreign look have to check it.
CTKPaintManager* CTKPaintManager::GetCurrent() {
  if (!CTKBarPaintManager::GetFactory()) InstallForBars();
  return dynamic_cast<CTKPaintManager*>(CTKBarPaintManager::GetCurrent());
}

void CTKPaintManager::FillCircleAntialiased(CDC* pDC, CRect rc, COLORREF clrRim, COLORREF clrFill) {
  CTKDrawHelpers::FillCircleAntialiased(pDC, rc, clrRim, clrFill);
}

// ---- skinned frame ----

CTKBarFramePaintManager* CTKPaintManager::GetFramePaintManager() {
  // Made on first use. RefreshMetrics skips a frame painter that does not exist yet, so a new one
  // gets its metrics here, before anyone reads it. CreateFramePaintManager may answer null; then
  // the next call tries again.
  if (!m_pFramePaintManager) {
    m_pFramePaintManager = CreateFramePaintManager();
    if (m_pFramePaintManager) m_pFramePaintManager->RefreshMetrics();
  }
  return m_pFramePaintManager.get();
}

std::shared_ptr<CTKFramePaintManager> CTKPaintManager::CreateFramePaintManager() {
  return std::make_shared<CTKRibbonSystemFrameTheme>(this);
}

// ---- metrics ----

void CTKPaintManager::RefreshMetrics() {
  // Fonts and colours come first: the lines below read GetColor, which answers from the table
  // UpdateColors fills. Moved above it, they would pick up the colours of the previous refresh.
  UpdateFonts();
  UpdateColors();
  GetShadowManager()->RefreshMetrics();

  m_clrStatusTextColor = GetColor(tksyscolor::kButtonText);
  m_clrStatusTextGrayColor = GetColor(tksyscolor::kGrayText);
  m_clrMessageBarText = GetColor(tksyscolor::kInfoText);
  m_clrFloatingGripper.SetStandardValue(GetColor(tksyscolor::kShadow));
  m_clrFloatingGripperText.SetStandardValue(GetColor(tksyscolor::kHilight));
  m_clrDisabledIcon.SetStandardColors(GetColor(tksyscolor::kFace), GetColor(tksyscolor::kShadow), 0.5f);

  // Closed before the option is tested, so that turning the option off leaves no theme open, and a
  // changed system theme is opened afresh.
  m_themeStatusBar->CloseThemeData();
  if (m_bThemedStatusBar) {
    m_themeStatusBar->OpenThemeData(nullptr, u"STATUS");
    // The theme's pane text colour replaces the button text colour set above, but only when
    // theming is active and the query succeeds. Otherwise the system colour stays.
    COLORREF clrText = 0;
    if (m_themeStatusBar->IsAppThemed() &&
        SUCCEEDED(m_themeStatusBar->GetThemeColor(tkvs::status::kPane, 0, tkvs::kTextColor, &clrText)))
      m_clrStatusTextColor = clrText;
  }
  m_themeButton->CloseThemeData();
  if (m_bThemedCheckBox) m_themeButton->OpenThemeData(nullptr, u"BUTTON");

  // The dependent painters are refreshed last, when this look's own fonts and colours are up to
  // date. The frame painter is touched only if it has been made already.
  GetGalleryPaintManager()->RefreshMetrics();
  if (m_pFramePaintManager) m_pFramePaintManager->RefreshMetrics();
  if (m_pSliderPaintManager) m_pSliderPaintManager->RefreshMetrics();
  GetProgressPaintManager()->RefreshMetrics();
  RefreshRibbonPart();
}

// Both the option and the system's support are needed. The font code asks this before it forces
// the ClearType quality onto a font.
BOOL CTKPaintManager::IsClearTypeOn() const {
  return m_bClearTypeTextQuality && GetOSVersionInfo()->IsClearTypeQualityAvailable();
}

// Rebuilds the bar fonts and the caption, icon and status fonts from the system's metrics. A bar
// font set by the program with bUseStandardFont FALSE is left alone, as the whole first block is
// skipped.
void CTKPaintManager::UpdateFonts() {
  NONCLIENTMETRICS metrics{};
  // The system checks cbSize to learn which layout the caller knows. If the call fails, the zeroed
  // structure remains, and a height of 0 lets GDI choose its default.
  metrics.cbSize = kNonClientMetricsSize;
  ::SystemParametersInfo(SPI_GETNONCLIENTMETRICS, kNonClientMetricsSize, &metrics, 0);
  const BYTE nCharSet = GetResourceManager()->GetFontCharset();

  if (m_bUseStandardFont) {
    LOGFONT lf{};
    // Negative heights measure the characters without internal leading. A menu font of -9 becomes
    // -11, -12 stays as it is, and so does a positive 16.
    const LOGFONT& lfMenu = metrics.lfMenuFont;
    // A small menu font is raised; a positive (cell) height is kept.
    lf.lfHeight = lfMenu.lfHeight >= 0 || lfMenu.lfHeight <= kMinMenuFontHeight ? lfMenu.lfHeight : kMinMenuFontHeight;
    lf.lfWeight = lfMenu.lfWeight;
    lf.lfItalic = lfMenu.lfItalic;
    lf.lfQuality = lfMenu.lfQuality;
    std::copy(std::begin(lfMenu.lfFaceName), std::end(lfMenu.lfFaceName), lf.lfFaceName);
    lf.lfCharSet = nCharSet;
    // A fixed height replaces the system's and is scaled by 120/96 in whole numbers: 12 counts as
    // 11 and gives 1320 / 96 = 13, while 16 gives 20. The result is positive, so GDI reads it as a
    // cell height.
    if (m_nFontHeight > 0) lf.lfHeight = (m_nFontHeight < kSmallFixedFontHeight ? kSmallestFixedFontHeight : m_nFontHeight) * 120 / 96;
    if (IsClearTypeOn()) lf.lfQuality = kClearTypeQuality;
    // TRUE keeps m_bUseStandardFont set, so the next refresh follows the system font again.
    SetCommandBarsFontIndirect(&lf, TRUE);
  }

  // The message font stands in when the icon font cannot be read. The loop then gives all three
  // fonts the resource language's character set, without which captions in that language could
  // lack their glyphs.
  LOGFONT lfIcon{};
  if (!CTKDrawHelpers::GetIconLogFont(&lfIcon)) lfIcon = metrics.lfMessageFont;
  for (LOGFONT* pLogFont : {&lfIcon, &metrics.lfSmCaptionFont, &metrics.lfStatusFont}) {
    pLogFont->lfCharSet = nCharSet;
    if (IsClearTypeOn()) pLogFont->lfQuality = kClearTypeQuality;
  }
  // A font the program has set itself is neither standard nor empty and survives the refresh. This
  // test is repeated for the icon, bold icon and status fonts below.
  if (m_fontSmCaption.IsStandard() || !m_fontSmCaption.GetSafeHandle())
    m_fontSmCaption.SetStandardFont(&metrics.lfSmCaptionFont);
  if (m_fontIcon.IsStandard() || !m_fontIcon.GetSafeHandle()) m_fontIcon.SetStandardFont(&lfIcon);
  if (m_fontIconBold.IsStandard() || !m_fontIconBold.GetSafeHandle()) {
    LOGFONT lfBold = lfIcon;
    lfBold.lfWeight = FW_BOLD;
    m_fontIconBold.SetStandardFont(&lfBold);
  }
  if (m_fontStatus.IsStandard() || !m_fontStatus.GetSafeHandle()) m_fontStatus.SetStandardFont(&metrics.lfStatusFont);
}

// Builds the regular, bold and vertical bar fonts and measures the control height from the regular
// one. A null pLogFont changes only the flag; the present fonts stay.
void CTKPaintManager::SetCommandBarsFontIndirect(const LOGFONT* pLogFont, BOOL bUseStandardFont) {
  m_bUseStandardFont = bUseStandardFont;
  if (!pLogFont) return;
  // Works on a copy, since the quality and face name may change and the caller's structure is
  // const.
  LOGFONT lf = *pLogFont;
  if (IsClearTypeOn()) lf.lfQuality = kClearTypeQuality;

  // The old handles have to go before new fonts are created in the same objects. The bold icon
  // font is dropped as well; UpdateFonts makes it again in its later step.
  m_fontRegular.DeleteObject();
  m_fontRegularBold.DeleteObject();
  m_fontVert.DeleteObject();
  m_fontVertBold.DeleteObject();
  m_fontIconBold.DeleteObject();

  // Asking for the look's own face by name, in any letter case, switches m_bUseOwnFace on, and
  // nothing here switches it off. The face then replaces a standard font's face if it is
  // installed; a font set by the program keeps its face.
  const CString strFace(lf.lfFaceName);
  if (!m_strOwnFace.IsEmpty() && strFace.CompareNoCase(m_strOwnFace) == 0) m_bUseOwnFace = TRUE;
  if (bUseStandardFont && m_bUseOwnFace && FontExists(m_strOwnFace)) TKSetFaceName(&lf, m_strOwnFace);

  m_fontRegular.CreateFontIndirect(&lf);
  LOGFONT lfBold = lf;
  lfBold.lfWeight = FW_BOLD;
  m_fontRegularBold.CreateFontIndirect(&lfBold);
  // The vertical pair comes from the same LOGFONT after its face has been settled, so horizontal
  // and vertical bars match. lfVert is reused for the bold one with only its weight changed.
  LOGFONT lfVert = TKVerticalLogFont(lf, m_bUseOwnFace);
  m_fontVert.CreateFontIndirect(&lfVert);
  lfVert.lfWeight = FW_BOLD;
  m_fontVertBold.CreateFontIndirect(&lfVert);

  // One line of the regular font plus 6 pixels: a 15-pixel line gives 21, which GetControlHeight
  // later raises to 22. The font selector is declared after the DC and so is destroyed before it,
  // while the DC still exists.
  MeasureDC dc(nullptr);
  CTKFontDC font(dc.Get(), &m_fontRegular);
  m_nControlHeight = dc->GetTextExtent(CString(u" ")).cy + 6;
}

// An explicit Vertical orientation wins. Automatic follows the side the bar is docked on, and
// without a bar the horizontal font is used.
CFont* CTKPaintManager::GetCommandBarFont(CTKCommandBar* pBar) {
  if (!pBar) return &m_fontRegular;
  const TKTextOrientation orientation = pBar->GetTextOrientation();
  if (orientation == TKTextOrientation::Vertical) return &m_fontVert;
  if (orientation == TKTextOrientation::Automatic && TKIsVertical(pBar->GetPosition())) return &m_fontVert;
  return &m_fontRegular;
}

// Picks one of four fonts: the default item is bold, and the orientation comes from the parent
// bar.
CFont* CTKPaintManager::GetControlFont(CTKControl* pControl) {
  const BOOL bBold = pControl->GetDefaultItem();
  if (GetControlTextOrientation(pControl) == TKTextOrientation::Vertical) return bBold ? &m_fontVertBold : &m_fontVert;
  return bBold ? &m_fontRegularBold : &m_fontRegular;
}

void CTKPaintManager::UpdateColors() {
  CTKColorManager* pColors = GetColorManager();
  pColors->RefreshColors();
  // Writes the standard values, while SetColor writes the custom ones. The message bar colour
  // below reads the table, so it has to follow this loop.
  for (int i = 0; i < kTKPaintManagerColorCount; ++i) m_colors[i].SetStandardValue(pColors->GetColor(i));
  // The message bar's text sits on the tooltip background.
  m_clrMessageBarText = GetColor(COLOR_INFOTEXT);
}

COLORREF CTKPaintManager::GetColor(int nIndex) {
  // "No colour" stays none; it never reads the table.
  if (nIndex < 0) return static_cast<COLORREF>(kTKColorNone);
  // An index past the table is taken as a finished colour and handed back, so callers may pass
  // either kind of value. A colour whose number lies inside the table's range is read as an index
  // instead: black, 0, answers entry 0.
  if (nIndex >= kTKPaintManagerColorCount) return static_cast<COLORREF>(nIndex);
  return m_colors[nIndex].GetColor();
}

void CTKPaintManager::SetColor(int nIndex, COLORREF clrCustom) {
  if (nIndex >= 0 && nIndex < kTKPaintManagerColorCount) m_colors[nIndex].SetCustomValue(clrCustom);
}

// The colour follows the control's state and the type and position of its bar; a control without a
// bar is treated as one on a normal, unplaced bar.
COLORREF CTKPaintManager::GetControlTextColor(CTKControl* pControl) {
  CTKCommandBar* pBar = pControl->GetParent();
  const TKBarType barType = pBar ? pBar->GetType() : TKBarType::Normal;
  const TKBarPosition barPosition = pBar ? pBar->GetPosition() : TKBarPosition::None;
  TKControlStates states = StatesOf(pControl);
  if (pControl->GetType() == TKControlType::SplitButtonPopup) {
    // Only the part the caption belongs to counts.
    const int nDisabledPart =
        pControl->GetStyle() == TKButtonStyle::IconAboveCaption ? kTKEnabledNoDropDown : kTKEnabledNoCommand;
    // Reduces the part-wise state to yes or no. With only the drop-down disabled, a large split
    // button greys its caption, because the caption belongs to that half; a small one keeps the
    // normal colour, because there it belongs to the command.
    states.nEnabled = states.nEnabled != 0 && states.nEnabled != nDisabledPart;
  }
  if ((pControl->GetType() == TKControlType::CheckBox || pControl->GetType() == TKControlType::RadioButton) &&
      barType != TKBarType::Popup) {
    // Outside a menu these controls have no state background, so hot, pressed and checked states
    // are dropped and only the enabled state picks the colour. Otherwise the text could take a
    // highlight colour with no highlight behind it.
    TKControlStates plain;
    plain.nEnabled = states.nEnabled;
    return GetRectangleTextColor(plain, barType, barPosition);
  }
  return GetRectangleTextColor(states, barType, barPosition);
}

COLORREF CTKPaintManager::GetControlEditBackColor(CTKControl* pControl) {
  return GetColor(pControl->GetEnabled() ? tksyscolor::kWindow : tksyscolor::kFace);
}

TKTextOrientation CTKPaintManager::GetControlTextOrientation(CTKControl* pControl) {
  CTKCommandBar* pBar = pControl->GetParent();
  if (!pBar) return TKTextOrientation::Horizontal;
  if (pBar->GetTextOrientation() != TKTextOrientation::Automatic) return pBar->GetTextOrientation();
  return TKIsVertical(pBar->GetPosition()) ? TKTextOrientation::Vertical : TKTextOrientation::Horizontal;
}

// With automatic sizing the icon is a multiple of 8, rounded down, and at least 16. A control
// height of 22 gives 16 and 32; a height of 30 gives 26 / 8 = 3, so 24, and 52 / 8 = 6, so 48.
CSize CTKPaintManager::GetIconSize(BOOL bLarge) {
  if (!m_bAutoResizeIcons) return bLarge ? CSize(32, 32) : CSize(16, 16);
  const int nHeight = GetControlHeight();
  const int nSize = std::max(2, (bLarge ? 2 * nHeight - 8 : nHeight - 4) / 8) * 8;
  return CSize(nSize, nSize);
}

// A fixed height replaces the measured one, but the minimum holds for both: a fixed 18 still
// answers 22.
int CTKPaintManager::GetControlHeight() {
  return std::max(kMinControlHeight, m_nFixedControlHeight > 0 ? m_nFixedControlHeight : m_nControlHeight);
}

// The depth of the caption band on a large button. A measured height of 21 gives 2 * 24 - 17 = 31;
// a fixed height of 22 gives 27.
int CTKPaintManager::GetLargeControlTextHeight() {
  if (m_nFixedControlHeight > 0) return 2 * GetControlHeight() - 17;
  return 2 * std::max(m_nControlHeight + 3, kMinControlHeight) - 17;
}

// ---- controls ----

CSize CTKPaintManager::DrawControl(CDC* pDC, CTKControl* pControl, BOOL bDraw) {
  // Edit and combo fields are tested before the parent bar, because their own routines handle both
  // the menu and the tool bar case and also store the label width.
  if (auto* pEdit = dynamic_cast<CTKControlEdit*>(pControl)) return DrawControlEdit(pDC, pEdit, bDraw);
  if (auto* pCombo = dynamic_cast<CTKControlComboBox*>(pControl)) return DrawControlComboBox(pDC, pCombo, bDraw);
  CTKCommandBar* pBar = pControl->GetParent();
  if (pBar && pBar->GetType() == TKBarType::Popup) return DrawControlPopupParent(pDC, pControl, bDraw);
  return DrawControlToolBarParent(pDC, pControl, bDraw);
}

// Paints the state background. A control inside a ribbon group is finished by
// DrawRibbonGroupControl when that answers true, and the ordinary rectangle is then left out.
void CTKPaintManager::DrawControlEntry(CDC* pDC, CTKControl* pControl) {
  if (DrawRibbonGroupControl(pDC, pControl)) return;
  CTKCommandBar* pBar = pControl->GetParent();
  DrawRectangle(pDC, pControl->GetRect(), StatesOf(pControl), pBar ? pBar->GetType() : TKBarType::Normal,
                pBar ? pBar->GetPosition() : TKBarPosition::None);
}

void CTKPaintManager::DrawDropDownArrow(CDC* pDC, CTKControl*, int x, int y, BOOL bSelected, BOOL bPopuped,
                                        BOOL bEnabled, BOOL bVertical) {
  TKControlStates states;
  states.nSelected = bSelected;
  states.nEnabled = bEnabled;
  states.nPopuped = bPopuped;
  // The text colour of a top-docked normal bar is used whatever bar the control is on; the state
  // decides the rest.
  const COLORREF clr = GetRectangleTextColor(states, TKBarType::Normal, TKBarPosition::Top);
  POINT pts[3];
  // The point (x, y) is near the arrow's middle. For (50, 10) the horizontal case has its base
  // from (48, 9) to (52, 9) and its tip at (50, 11). The vertical case points left, with its tip
  // at x.
  if (bVertical) {
    pts[0] = {x + 2, y - 2};
    pts[1] = {x + 2, y + 2};
    pts[2] = {x, y};
  } else {
    pts[0] = {x - 2, y - 1};
    pts[1] = {x + 2, y - 1};
    pts[2] = {x, y + 1};
  }
  CTKDrawHelpers::Triangle(pDC, pts[0], pts[1], pts[2], clr);
}

void CTKPaintManager::DrawCaptionText(CDC* pDC, CTKControl* pControl, const CString& strText, CRect rc, BOOL bVertical,
                                      BOOL bCentered) {
  CTKCommandBar* pBar = pControl->GetParent();
  // The program's override wins over the bar's keyboard cues.
  const BOOL bCues = m_nShowKeyboardCues >= 0 ? m_nShowKeyboardCues != 0 : pBar ? pBar->IsKeyboardCuesVisible() : TRUE;
  const CString strPlain = StripMnemonics(strText);
  const BOOL bEmboss = !pControl->GetEnabled() && m_bEmbossedDisabledText;
  const UINT nCenter = bCentered ? DT_CENTER : 0;
  // The highlight copy is painted one pixel down and to the right, and before the text, so the
  // text covers all but its edge. The old colour is put back because the real text follows in it.
  auto emboss = [&](UINT nFormat) {
    const COLORREF clrOld = pDC->SetTextColor(GetColor(tksyscolor::kHilight));
    CRect rcShadow(rc);
    rcShadow.OffsetRect(1, 1);
    pDC->DrawText(strPlain, &rcShadow, nFormat);
    pDC->SetTextColor(clrOld);
  };
  if (bVertical) {
    // Vertical text lies to the left of its rectangle's left edge, so DT_NOCLIP is needed or it
    // would be cut away. Mnemonics are not underlined here, and no glow is painted.
    const UINT nFormat = DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX | nCenter;
    if (bEmboss) emboss(nFormat);
    pDC->DrawText(strPlain, &rc, nFormat);
    return;
  }
  const UINT nFormat = DT_SINGLELINE | DT_VCENTER | nCenter;
  // DT_NOPREFIX goes with the stripped text: an ampersand still in it would otherwise be read as a
  // mnemonic mark.
  if (bEmboss) emboss(nFormat | DT_NOPREFIX);
  if (bCues) DrawTextWithGlow(pDC, strText, rc, nFormat, pControl->IsDrawnOnGlass());
  else DrawTextWithGlow(pDC, strPlain, rc, nFormat | DT_NOPREFIX, pControl->IsDrawnOnGlass());
}

// Measures or paints one caption line with an optional arrow after it. When measuring, the
// vertical answer has its sides swapped, so the result is in bar coordinates.
CSize CTKPaintManager::DrawControlCaption(CDC* pDC, CTKControl* pControl, CRect rc, BOOL bDraw, BOOL bVertical,
                                          BOOL bCentered, BOOL bDropDownArrow) {
  const CString strCaption = pControl->GetCaption();
  const CString strPlain = StripMnemonics(strCaption);
  MeasureDC dc(pDC);
  // An empty caption is measured as a space, so it keeps the height of a line.
  CSize sz = dc->GetTextExtent(strPlain.IsEmpty() ? CString(u" ") : strPlain);
  if (!bDraw) {
    if (bDropDownArrow) sz.cx += m_bCompactDropDownArrow ? kCompactDropDownArrowRoom : kDropDownArrowRoom;
    return bVertical ? CSize(sz.cy, sz.cx) : sz;
  }
  // Caption and arrow are centred as one unit, which is why the left edge is moved here instead of
  // asking for DT_CENTER. A 40-pixel caption with an arrow in a rectangle from 0 to 100 starts at
  // 50 - 22 = 28, and the arrow's middle is at 28 + 45 = 73.
  const int nWidth = sz.cx + (bDropDownArrow ? 5 : 0);
  if (!bVertical) {
    if (bCentered) rc.left = rc.CenterPoint().x - nWidth / 2;
    DrawCaptionText(dc.Get(), pControl, strCaption, rc, FALSE, FALSE);
    if (bDropDownArrow) DrawDropDownArrow(dc.Get(), pControl, rc.left + nWidth, rc.CenterPoint().y, pControl->GetSelected(),
                        pControl->GetPopuped(), pControl->GetEnabled(), FALSE);
  } else {
    // The left edge is where the text's body ends, so it is set in from the right by half the
    // spare width. With a width of 22 and a line height of 13 it lands at 17, and the body covers
    // 4 to 17.
    rc.left = rc.right - (rc.Width() - sz.cy + 1) / 2;
    if (bCentered) rc.top = rc.CenterPoint().y - nWidth / 2;
    DrawCaptionText(dc.Get(), pControl, strCaption, rc, TRUE, FALSE);
    if (bDropDownArrow) DrawDropDownArrow(dc.Get(), pControl, rc.CenterPoint().x, rc.top - 1 + nWidth, pControl->GetSelected(),
                        pControl->GetPopuped(), pControl->GetEnabled(), TRUE);
  }
  return CSize(0, 0);
}

// Lays the caption after the icon, or centres it when there is none, and answers the size of both
// together. nWidth and nHeight are the button's square, or 0 when the caller adds its own mark.
CSize CTKPaintManager::DrawCaptionBesideIcon(CDC* pDC, CTKControl* pControl, CRect rc, BOOL bDraw, BOOL bDropDownArrow,
                                             int nWidth, int nHeight, BOOL bHasIcon) {
  const BOOL bVertical = GetControlTextOrientation(pControl) == TKTextOrientation::Vertical;
  CSize sz = DrawControlCaption(pDC, pControl, rc, FALSE, bVertical, FALSE, bDropDownArrow);
  // Turns the vertical answer back, so that below cx is the text's length and cy its thickness in
  // both orientations.
  if (bVertical) std::swap(sz.cx, sz.cy);
  if (bVertical) {
    if (bHasIcon) {
      rc.top += nHeight;
      if (bDraw) DrawControlCaption(pDC, pControl, rc, TRUE, TRUE, FALSE, bDropDownArrow);
      return CSize(std::max(nWidth, sz.cy + 6), sz.cx + nWidth + 3);
    }
    if (bDraw) DrawControlCaption(pDC, pControl, rc, TRUE, TRUE, TRUE, bDropDownArrow);
    return CSize(std::max(nWidth, sz.cy + 6), sz.cx + 8);
  }
  if (bHasIcon) {
    // The compact arrow's caption starts a pixel later and keeps it.
    const int nCompact = m_bCompactDropDownArrow ? 1 : 0;
    // The caption starts one pixel inside the button's width. With a 22-pixel button and a
    // 40-pixel caption the text runs from 21 to 61, and the answered width of 65 leaves 4 pixels
    // behind it.
    rc.left += nWidth - 1 + nCompact;
    if (bDraw) DrawControlCaption(pDC, pControl, rc, TRUE, FALSE, FALSE, bDropDownArrow);
    return CSize(sz.cx + nWidth + 3 + nCompact, std::max(nHeight, sz.cy + 6));
  }
  if (bDraw) DrawControlCaption(pDC, pControl, rc, TRUE, FALSE, TRUE, bDropDownArrow);
  return CSize(sz.cx + 8, std::max(nHeight, sz.cy + 6));
}

// Measures or paints a large button's caption. When painting, the lines share the given band, and
// an arrow follows the second line or takes its place.
CSize CTKPaintManager::DrawControlCaptionTwoLines(CDC* pDC, CTKControl* pControl, CRect rc, BOOL bDraw, BOOL bVertical,
                                                  BOOL bDropDownArrow) {
  const CString strCaption = pControl->GetCaption();
  CString strFirst = strCaption;
  CString strSecond;
  // With wrapping off, the whole caption is the first line and the second stays empty.
  if (m_bWrapLargeCaptions) SplitCaption(strCaption, strFirst, strSecond);
  MeasureDC dc(pDC);
  // An empty caption still keeps a line's room.
  const CString strBlank(u" ");
  const CSize szFirst = dc->GetTextExtent(strCaption.IsEmpty() ? strBlank : StripMnemonics(strFirst));
  const CSize szSecond = dc->GetTextExtent(strCaption.IsEmpty() ? strBlank : StripMnemonics(strSecond));
  if (!bDraw) {
    // The arrow adds room to the second line only. The depth of 24 is not used by
    // DrawControlToolBarParent, which takes just the length and gets the band's depth from
    // GetLargeControlTextHeight.
    const int nWidth = std::max(szFirst.cx, szSecond.cx + (bDropDownArrow ? 8 : 0));
    return bVertical ? CSize(kTwoLineCaptionHeight, nWidth) : CSize(nWidth, kTwoLineCaptionHeight);
  }
  const BOOL bSelected = pControl->GetSelected();
  const BOOL bPopuped = pControl->GetPopuped();
  const BOOL bEnabled = pControl->GetEnabled();
  if (!bVertical) {
    const int m = rc.CenterPoint().y;
    if (!strFirst.IsEmpty())
      DrawCaptionText(dc.Get(), pControl, strFirst, CRect(rc.left, rc.top, rc.right, m + 1), FALSE, TRUE);
    // The second line and its arrow are centred together. In a band from 0 to 60 with a 30-pixel
    // line, w is 39 and x is 10; the text ends at 40 and the arrow's middle is at 10 + 39 - 4 =
    // 45.
    const int w = szSecond.cx + (bDropDownArrow ? 9 : 0);
    const int x = rc.left + (rc.Width() - w) / 2;
    if (!strSecond.IsEmpty())
      DrawCaptionText(dc.Get(), pControl, strSecond, CRect(x, m, rc.right, rc.bottom), FALSE, FALSE);
    // A single line leaves the lower half to the arrow, centred.
    if (bDropDownArrow)
      DrawDropDownArrow(dc.Get(), pControl, strSecond.IsEmpty() ? rc.CenterPoint().x - 1 : x + w - 4,
                        (m + rc.bottom) / 2, bSelected, bPopuped, bEnabled, FALSE);
    return CSize(0, 0);
  }
  // Vertical text runs down from its rectangle's left edge, its body to the
  // left of it.
  const int m = rc.CenterPoint().x;
  // Each line is centred by its own length along the band's height, since here the text runs
  // downwards.
  const int nFirstTop = rc.top + (rc.Height() - szFirst.cx) / 2;
  if (!strFirst.IsEmpty())
    DrawCaptionText(dc.Get(), pControl, strFirst, CRect(rc.right - 1, nFirstTop, rc.right, rc.bottom), TRUE, FALSE);
  const int w = szSecond.cx + (bDropDownArrow ? 8 : 0);
  // With a height of 60 and a 30-pixel second line, w is 38, the line starts at 11 and ends at 41,
  // and the arrow's middle is at 11 - 4 + 38 = 45.
  const int nSecondTop = rc.top + (rc.Height() - w) / 2;
  if (!strSecond.IsEmpty())
    DrawCaptionText(dc.Get(), pControl, strSecond, CRect(m + 1, nSecondTop, rc.right, rc.bottom), TRUE, FALSE);
  if (bDropDownArrow)
    DrawDropDownArrow(dc.Get(), pControl, ((m + 1) + (rc.left + 1)) / 2 - 2, nSecondTop - 4 + w, bSelected, bPopuped,
                      bEnabled, TRUE);
  return CSize(0, 0);
}

// Handles controls outside menus, edit and combo fields excepted. The first layout below that
// matches wins, so the order of the numbered steps matters.
CSize CTKPaintManager::DrawControlToolBarParent(CDC* pDC, CTKControl* pControl, BOOL bDraw) {
  MeasureDC dc(pDC);
  CTKFontDC font(dc.Get(), GetControlFont(pControl));
  CTKCommandBar* pBar = pControl->GetParent();
  const TKControlType type = pControl->GetType();
  const TKButtonStyle style = pControl->GetStyle();
  const BOOL bVertical = GetControlTextOrientation(pControl) == TKTextOrientation::Vertical;
  // Measuring uses an empty rectangle, because the control's own one is a result of the layout
  // being worked out.
  const CRect rc = bDraw ? pControl->GetRect() : CRect();
  // Automatic shows an icon except for a Popup control on a bar that is not a menu, which stays
  // plain text. A wanted icon may still be missing; pIcon is then null and the control is laid out
  // as one without an icon.
  const bool bWantIcon = style == TKButtonStyle::Icon || style == TKButtonStyle::IconAndCaption ||
                         style == TKButtonStyle::IconAboveCaption ||
                         (style == TKButtonStyle::Automatic &&
                          !(type == TKControlType::Popup && pBar && pBar->GetType() != TKBarType::Popup));
  CSize szIcon = GetControlIconSize(pControl);
  CTKImageManagerIcon* pIcon = bWantIcon ? pControl->GetImage(szIcon.cx) : nullptr;
  if (pIcon) szIcon = ScaleIconSize(pIcon, szIcon.cx, szIcon.cy);
  // Without a bar the button is the icon with 3 pixels on each side, so 22 for a 16-pixel icon.
  const CSize szButton = pBar ? pBar->GetButtonSize() : CSize(szIcon.cx + 6, szIcon.cy + 6);
  const BOOL bCaption = pControl->IsCaptionVisible();
  const TKControlStates states = StatesOf(pControl);
  auto drawIcon = [&](CPoint pt) {
    if (pIcon) DrawImage(dc.Get(), pt, szIcon, pIcon, states, TRUE);
  };

  // 1. A check box or radio button: its mark beside the caption, no state
  // background.
  if (type == TKControlType::CheckBox || type == TKControlType::RadioButton) {
    // Measured with no button square, so the caption brings its own margins of 8 and 6. A caption
    // of 50 x 13 gives 58 x 19, and the mark adds 5 + 13 to the length: 76 x 19.
    CSize sz = DrawCaptionBesideIcon(dc.Get(), pControl, CRect(), FALSE, FALSE, 0, 0, FALSE);
    if (bVertical) sz.cy += 5 + kMarkSize;
    else sz.cx += 5 + kMarkSize;
    if (!bDraw) return ApplyFixedControlSize(pControl, sz.cx, sz.cy, bVertical);
    dc->SetTextColor(GetControlTextColor(pControl));
    // The mark lies 3 pixels in from the start and covers 3 to 16; the caption's area begins at
    // 18, matching the room added when measuring.
    const CRect rcMark =
        bVertical ? CRect(CPoint(rc.CenterPoint().x - kMarkSize / 2, rc.top + 3), CSize(kMarkSize, kMarkSize))
                  : CRect(CPoint(rc.left + 3, rc.CenterPoint().y - kMarkSize / 2), CSize(kMarkSize, kMarkSize));
    const int nChecked = pControl->GetChecked();
    if (type == TKControlType::CheckBox)
      DrawControlCheckBoxMark(dc.Get(), rcMark, TRUE, pControl->GetSelected(), pControl->GetPressed(), nChecked,
                              pControl->GetEnabled());
    else
      DrawControlRadioButtonMark(dc.Get(), rcMark, TRUE, pControl->GetSelected(), pControl->GetPressed(), nChecked,
                                 pControl->GetEnabled());
    CRect rcCaption(rc);
    if (bVertical) rcCaption.top += 5 + kMarkSize;
    else rcCaption.left += 5 + kMarkSize;
    DrawControlCaption(dc.Get(), pControl, rcCaption, TRUE, bVertical, TRUE, FALSE);
    // Selected from the keyboard: a focus rectangle around the caption.
    if (pControl->GetSelected() == kSelectedByKeyboard || pControl->GetSelected() == kSelectedByKeyboardHot) {
      // Changed only after the caption is painted, which needs the control's own text colour.
      dc->SetTextColor(GetColor(tksyscolor::kButtonText));
      dc->SetBkColor(GetColor(tksyscolor::kFace));
      dc->DrawFocusRect(&rcCaption);
    }
    return CSize(0, 0);
  }

  // 2. The state background, then the text colour.
  if (bDraw) {
    // A split button has two halves with separate states, so it gets its own frame. As with other
    // controls, a ribbon group that has painted it already takes precedence.
    if (type != TKControlType::SplitButtonPopup) DrawControlEntry(dc.Get(), pControl);
    else if (!DrawRibbonGroupControl(dc.Get(), pControl)) DrawSplitButtonFrame(dc.Get(), pControl, rc);
    dc->SetTextColor(GetControlTextColor(pControl));
  }

  // 3. A large button: the icon above a band of two caption lines.
  if (style == TKButtonStyle::IconAboveCaption) {
    // With a control height of 22, a 32-pixel icon and a band of 31, the button is 42 wide (2 * 22
    // - 3 = 41 is raised) and 32 + 7 + 31 = 70 high. A fixed control height of 22 makes it three
    // rows, 66.
    const int t = GetLargeControlTextHeight();
    CSize sz(std::max(2 * GetControlHeight() - 3, kLargeButtonMinWidth),
             m_nFixedControlHeight > 0 ? 3 * m_nFixedControlHeight : szIcon.cy + 7 + t);
    if (bVertical) std::swap(sz.cx, sz.cy);
    const BOOL bArrow = IsDropDownType(type);
    if (!bDraw) {
      // A long caption line widens the button, or lengthens it on a vertical bar; the other side
      // does not depend on the caption.
      const CSize szCaption = DrawControlCaptionTwoLines(dc.Get(), pControl, CRect(), FALSE, bVertical, bArrow);
      if (bVertical) sz.cy = std::max(sz.cy, szCaption.cy + 6);
      else sz.cx = std::max(sz.cx, szCaption.cx + 5);
      return ApplyFixedControlSize(pControl, sz.cx, sz.cy, bVertical);
    }
    drawIcon(bVertical ? CPoint(rc.left + t + 4, rc.CenterPoint().y - szIcon.cy / 2)
                       : CPoint(rc.CenterPoint().x - szIcon.cx / 2, rc.top + 3));
    // On a vertical bar the band is at the left with the icon to its right, as if the button had
    // been turned clockwise. One pixel stays free at the band's outer edge.
    const CRect rcBand = bVertical ? CRect(rc.left + 1, rc.top, rc.left + 1 + t, rc.bottom)
                                   : CRect(rc.left, rc.bottom - 1 - t, rc.right, rc.bottom - 1);
    DrawControlCaptionTwoLines(dc.Get(), pControl, rcBand, TRUE, bVertical, bArrow);
    return CSize(0, 0);
  }

  // 4. Text below icons: the caption under the icon, in the horizontal font.
  if (pIcon && pBar && pBar->GetShowTextBelowIcons()) {
    // Selected over the font from GetControlFont, which would be the vertical one on a vertical
    // bar although this caption is painted horizontally.
    CTKFontDC fontBelow(dc.Get(), pControl->GetDefaultItem() ? &m_fontRegularBold : &m_fontRegular);
    const BOOL bArrow = type == TKControlType::Popup;
    const bool bSplit = type == TKControlType::SplitButtonPopup;
    if (!bDraw) {
      const CSize szCaption = DrawControlCaption(dc.Get(), pControl, CRect(), FALSE, FALSE, TRUE, bArrow);
      // The caption's height is added to the button, and the result is never narrower than high. A
      // 22 x 22 button with a 40 x 13 caption becomes 50 x 35; with a 10-pixel caption it is
      // widened from 22 to 35. The drop-down's width is added before that comparison.
      CSize sz = szButton;
      sz.cy += szCaption.cy;
      sz.cx = std::max(static_cast<int>(sz.cx), szCaption.cx + 10);
      if (bSplit) sz.cx += m_nSplitButtonDropDownWidth;
      sz.cx = std::max(sz.cx, sz.cy);
      return ApplyFixedControlSize(pControl, sz.cx, sz.cy, bVertical);
    }
    CRect rcInner(rc);
    if (bSplit) rcInner.right -= m_nSplitButtonDropDownWidth;
    drawIcon(CPoint(rcInner.CenterPoint().x - szIcon.cx / 2, rcInner.top + 4));
    DrawControlCaption(dc.Get(), pControl,
                       CRect(rcInner.left, rcInner.top + szButton.cy - 4, rcInner.right, rcInner.bottom), TRUE, FALSE,
                       TRUE, bArrow);
    return CSize(0, 0);
  }

  // 5. The icon at the start (or centred without a caption), the caption
  // after it.
  if (bDraw && pIcon) {
    CPoint pt = bVertical ? CPoint(rc.CenterPoint().x - szIcon.cx / 2, rc.top + 3)
                          : CPoint(rc.left + 3, rc.CenterPoint().y - szIcon.cy / 2);
    // Without a caption, a popup or split button keeps its icon at the left because the right end
    // belongs to the arrow. Plain buttons have nothing else to show, so their icon is centred.
    if (!bCaption && (type == TKControlType::SplitButtonPopup || type == TKControlType::Popup)) {
      pt.x = rc.left + 3;
    } else if (!bCaption && (type == TKControlType::Button || type == TKControlType::ButtonPopup)) {
      if (bVertical) pt.y = rc.CenterPoint().y - szIcon.cy / 2;
      else pt.x = rc.CenterPoint().x - szIcon.cx / 2;
    }
    drawIcon(pt);
  }
  CSize sz(0, 0);
  switch (type) {
    case TKControlType::Button:
    case TKControlType::ButtonPopup:
    case TKControlType::Label:
    case TKControlType::Gallery: {
      const int nWidth = pIcon ? szButton.cx : kIconlessButtonSize;
      sz = bCaption ? DrawCaptionBesideIcon(dc.Get(), pControl, rc, bDraw, FALSE, nWidth, szButton.cy, pIcon != nullptr)
                    : CSize(nWidth, szButton.cy);
      break;
    }
    case TKControlType::Popup: {
      // The arrow's room is measured on a menu bar too, though no arrow is painted there; it
      // serves as side margin. A 40-pixel caption measures 40 + 10 + 6 = 56 and is painted
      // centred, with 8 pixels on each side (non-compact arrow).
      const BOOL bArrow = !bDraw || !pBar || pBar->GetType() != TKBarType::MenuBar;
      if (!pIcon) {
        sz = DrawControlCaption(dc.Get(), pControl, rc, FALSE, bVertical, TRUE, bArrow);
        if (bDraw) DrawControlCaption(dc.Get(), pControl, rc, TRUE, bVertical, TRUE, bArrow);
        sz += CSize(6, 6);
      } else if (bCaption) {
        sz = DrawCaptionBesideIcon(dc.Get(), pControl, rc, bDraw, bArrow, szButton.cx, szButton.cy, TRUE);
      } else {
        if (bDraw)
          DrawDropDownArrow(dc.Get(), pControl, rc.right - 7, rc.CenterPoint().y, pControl->GetSelected(),
                            pControl->GetPopuped(), pControl->GetEnabled(), FALSE);
        sz = CSize(szButton.cy + 7, szButton.cy);
      }
      break;
    }
    case TKControlType::SplitButtonPopup: {
      // The drop-down part is added to the right of the base size, and the caption is laid out in
      // what remains, so it cannot be centred over the drop-down.
      const CSize szBase = pIcon ? szButton : CSize(kIconlessButtonSize, kIconlessButtonSize);
      if (!bCaption) {
        sz = CSize(szBase.cx + m_nSplitButtonDropDownWidth, szBase.cy);
      } else {
        CRect rcCaption(rc);
        rcCaption.right -= m_nSplitButtonDropDownWidth;
        sz = DrawCaptionBesideIcon(dc.Get(), pControl, rcCaption, bDraw, FALSE, szBase.cx, szBase.cy, pIcon != nullptr);
        sz.cx += m_nSplitButtonDropDownWidth;
      }
      break;
    }
    default:
      break;
  }
  // 6. The control's own fixed size wins.
  sz = ApplyFixedControlSize(pControl, sz.cx, sz.cy, bVertical);
  return bDraw ? CSize(0, 0) : sz;
}

// Measures or paints one menu row: the icon strip, the caption, a right-aligned shortcut, and a
// description below if the style asks for one. This method does not paint the icon itself.
CSize CTKPaintManager::DrawControlPopupParent(CDC* pDC, CTKControl* pControl, BOOL bDraw) {
  MeasureDC dc(pDC);
  CTKFontDC font(dc.Get(), GetControlFont(pControl));
  CTKCommandBar* pBar = pControl->GetParent();
  const TKControlType type = pControl->GetType();
  const CSize szButton = pBar ? GetButtonSize(pBar) : CSize(22, 22);
  // GetPopupBarGripperWidth includes one extra pixel, which is taken off again to get the strip's
  // width. On a bar that is not a menu it answers 0, and the maximum stops that from becoming -1.
  int nGripper = pBar ? std::max(0, GetPopupBarGripperWidth(pBar) - 1) : 0;
  int nHeight = szButton.cy;
  if (type == TKControlType::Label) {
    const CSize szIcon = GetControlIconSize(pControl);
    const bool bIcon =
        pControl->GetStyle() != TKButtonStyle::Caption && pControl->GetImage(static_cast<int>(szIcon.cx)) != nullptr;
    // A label without an icon is a heading: it starts at the left edge unless the offset option is
    // on, and its row is as high as the text instead of a button.
    if (!bIcon && !m_bOffsetPopupLabelText) nGripper = 0;
    if (!bIcon) nHeight = m_nControlHeight;
  }
  BOOL bCues = pBar ? pBar->IsKeyboardCuesVisible() : TRUE;
  if (m_nShowKeyboardCues >= 0) bCues = m_nShowKeyboardCues != 0;
  CString strCaption = pControl->GetCaption();
  const CString strPlain = StripMnemonics(strCaption);
  if (!bCues) strCaption = strPlain;
  const CString strShortcut = type == TKControlType::Button ? pControl->GetShortcutText() : CString();
  const CSize szShortcut = strShortcut.IsEmpty() ? CSize(0, 0) : dc->GetTextExtent(strShortcut);
  const UINT nFormat = DT_END_ELLIPSIS | (bCues ? 0 : DT_NOPREFIX);
  const CString strDescription =
      pControl->GetStyle() == TKButtonStyle::CaptionAndDescription ? pControl->GetDescription() : CString();
  const CRect rc = bDraw ? pControl->GetRect() : CRect();
  CRect rcText(rc.left + m_nPopupBarTextPadding + nGripper, rc.top, rc.right, rc.bottom);
  CRect rcShortcut(rc.left + 8 + nGripper, rc.top, rc.right - kPaintManagerShortcutGap, rc.bottom);
  // The caption's right edge lands exactly where the shortcut's text begins. In a row 200 wide
  // with a 30-pixel shortcut the caption ends at 151 and the shortcut covers 151 to 181; a longer
  // caption gets an ellipsis.
  if (!strShortcut.IsEmpty()) rcText.right -= szShortcut.cx + kPaintManagerShortcutGap;
  if (bDraw) {
    DrawControlEntry(dc.Get(), pControl);
    dc->SetTextColor(GetControlTextColor(pControl));
  }
  const BOOL bSelected = pControl->GetSelected();
  const BOOL bEnabled = pControl->GetEnabled();

  if (!strDescription.IsEmpty()) {
    // A bold caption line, the description wrapped under it.
    CSize szCaption;
    {
      // The bold font is confined to this block, so the description after it is measured and
      // painted in the control's own font.
      CTKFontDC bold(dc.Get(), &m_fontRegularBold);
      szCaption = dc->GetTextExtent(strPlain);
      const int nLine = dc->GetTextExtent(CString(u" ")).cy + 10;
      if (bDraw) {
        rcText.bottom = rcText.top + nLine;
        rcShortcut.bottom = rcShortcut.top + nLine;
        DrawControlText(dc.Get(), strCaption, rcText, nFormat, TRUE, bSelected, bEnabled);
        if (!strShortcut.IsEmpty())
          DrawControlText(dc.Get(), strShortcut, rcShortcut, DT_RIGHT | DT_NOPREFIX, TRUE, bSelected, bEnabled);
      }
    }
    if (bDraw) {
      CRect rcDescription(rcText.left, rcText.bottom - 2, rc.right - 10, rc.bottom);
      dc->DrawText(strDescription, &rcDescription, DT_WORDBREAK | DT_NOPREFIX);
      return CSize(0, 0);
    }
    // The row is made wide enough for about half the description, which is expected to wrap onto
    // two lines. A 300-pixel description asks for 150 pixels plus the paddings, unless the caption
    // and shortcut need more.
    const int d = dc->GetTextExtent(strDescription).cx;
    CRect rcTwoLines(0, 0, (d + 20) / 2, 0);
    // DT_CALCRECT paints nothing and only sets the rectangle, so this two-line sample yields the
    // height of two lines in the current font.
    dc->DrawText(CString(u"1\n2"), &rcTwoLines, DT_CALCRECT | DT_WORDBREAK);
    const int nWidth = std::max(m_nPopupBarTextPadding + szCaption.cx + szShortcut.cx + 32 + nGripper,
                                d / 2 + m_nPopupBarTextPadding + 32 + nGripper);
    const int nTall = std::max(nHeight, szCaption.cy + rcTwoLines.Height() + 19);
    return ApplyFixedControlSize(pControl, nWidth, nTall, FALSE);
  }

  if (!bDraw) {
    const CSize szCaption = dc->GetTextExtent(strPlain);
    // The 32 spare pixels cover the gap around the shortcut as well. With a caption of 80 and a
    // shortcut of 30, painting takes 30 + 19 off the remaining 142 and leaves 93 for the caption.
    return ApplyFixedControlSize(pControl, m_nPopupBarTextPadding + szCaption.cx + szShortcut.cx + 32 + nGripper,
                                 nHeight, FALSE);
  }
  DrawControlText(dc.Get(), strCaption, rcText, nFormat, TRUE, bSelected, bEnabled);
  if (!strShortcut.IsEmpty())
    DrawControlText(dc.Get(), strShortcut, rcShortcut, DT_RIGHT | DT_NOPREFIX, TRUE, bSelected, bEnabled);
  return CSize(0, 0);
}

namespace {

// The label part of an edit or combo field. Measuring answers the field's
// size and the label's width; drawing paints the icon and the caption (in
// a menu, the item's caption) and answers 0 x 0.
CSize FieldLabel(CTKPaintManager* pLook, CDC* pDC, CTKControl* pControl, BOOL bDraw, bool bCombo, int* pnLabelWidth) {
  MeasureDC dc(pDC);
  CTKCommandBar* pBar = pControl->GetParent();
  const bool bPopup = pBar && pBar->GetType() == TKBarType::Popup;
  const TKButtonStyle style = pControl->GetStyle();
  const bool bWantIcon = style == TKButtonStyle::Icon || style == TKButtonStyle::IconAndCaption ||
                         style == TKButtonStyle::IconAboveCaption;
  const CSize szIcon = pLook->GetControlIconSize(pControl);
  // In a menu the image is not fetched here, since the row is painted by DrawControlPopupParent.
  CTKImageManagerIcon* pIcon = bWantIcon && !bPopup ? pControl->GetImage(static_cast<int>(szIcon.cx)) : nullptr;
  const BOOL bLabel = pControl->IsCaptionVisible();
  CTKFontDC font(dc.Get(), pLook->GetRegularFont());
  if (bDraw) {
    if (bPopup) return pLook->DrawControlPopupParent(dc.Get(), pControl, TRUE);
    const CRect rc = pControl->GetRect();
    if (pIcon) {
      // Only the enabled state is passed on, here and for the label's colour, so icon and label do
      // not change while the field is hot or open.
      TKControlStates states;
      states.nEnabled = pControl->GetEnabled();
      pLook->DrawImage(dc.Get(), CPoint(rc.left + 3, rc.CenterPoint().y - szIcon.cy / 2), szIcon, pIcon, states, TRUE);
    }
    if (bLabel) {
      TKControlStates states;
      states.nEnabled = pControl->GetEnabled();
      dc->SetTextColor(pLook->GetRectangleTextColor(states, pBar ? pBar->GetType() : TKBarType::Normal,
                                                    pBar ? pBar->GetPosition() : TKBarPosition::None));
      const CRect rcLabel(pIcon ? rc.left + szIcon.cx + 6 : rc.left + 2, rc.top, rc.right, rc.bottom);
      pLook->DrawControlCaption(dc.Get(), pControl, rcLabel, TRUE, FALSE, FALSE, FALSE);
    }
    return CSize(0, 0);
  }
  const CString strBlank(u" ");
  int nHeight = pLook->m_nFixedControlHeight;
  // Without a fixed height the row fits a line of the icon font plus 7, then grows for the label's
  // font and the bar's icon if these are taller. Lines of 13 and 16 pixels give 20 and 23. A
  // combo's minimum of 20 applies even to a fixed height.
  if (nHeight <= 0) {
    CTKFontDC fontIcon(dc.Get(), pLook->GetIconFont());
    nHeight = dc->GetTextExtent(strBlank).cy + 7;
  }
  if (bCombo) nHeight = std::max(nHeight, kComboMinHeight);
  if (pLook->m_nFixedControlHeight <= 0) {
    if (bLabel) nHeight = std::max(nHeight, static_cast<int>(dc->GetTextExtent(strBlank).cy) + 7);
    if (pIcon && pBar) nHeight = std::max(nHeight, static_cast<int>(pBar->GetIconSize().cy));
  }
  const int nCaption =
      bLabel ? pLook->DrawControlCaption(dc.Get(), pControl, CRect(), FALSE, FALSE, FALSE, FALSE).cx : 0;
  int nWidth = pControl->GetWidth();
  if (bPopup) {
    // In a menu the field starts after the icon strip, the text padding and the caption. The strip
    // is also added to the control's width, so it does not eat into the field.
    const int nGripper = pLook->GetPopupBarGripperWidth(pBar);
    *pnLabelWidth = nGripper + pLook->m_nPopupBarTextPadding + nCaption + 5;
    nWidth += nGripper;
  } else {
    *pnLabelWidth = (pIcon ? szIcon.cx + 4 : 0) + (bLabel ? nCaption + 5 : 0);
    // However large the font, the field beside the label keeps room for a
    // few characters (and a combo its drop button): a field the user
    // cannot type into or open is of no use.
    if (*pnLabelWidth > 0) {
      // If the sample text measures 21, the field keeps 29 pixels, and a combo 20 high adds 15 for
      // its button, 44 in all. The button formula is the same as in DrawControlComboBox and has to
      // change together with it.
      int nLeast = dc->GetTextExtent(CString(kLeastFieldText)).cx + kLeastFieldPadding;
      if (bCombo) nLeast += std::max(kComboMinButtonWidth, ::MulDiv(nHeight, 9, 14) + 1);
      nWidth = std::max(nWidth, *pnLabelWidth + nLeast);
    }
  }
  return CSize(nWidth, nHeight);
}

}  // namespace

CSize CTKPaintManager::DrawControlEdit(CDC* pDC, CTKControlEdit* pControl, BOOL bDraw) {
  // FieldLabel fills this in only when measuring. Storing it after painting would reset the
  // control's label width to 0.
  int nLabelWidth = 0;
  const CSize sz = FieldLabel(this, pDC, pControl, bDraw, false, &nLabelWidth);
  // The control marks its layout changed when the width differs.
  if (!bDraw) pControl->SetLabelWidth(nLabelWidth);
  return sz;
}

CSize CTKPaintManager::DrawControlComboBox(CDC* pDC, CTKControlComboBox* pControl, BOOL bDraw) {
  int nLabelWidth = 0;
  const CSize sz = FieldLabel(this, pDC, pControl, bDraw, true, &nLabelWidth);
  if (!bDraw) {
    // MulDiv rounds to the nearest number: a height of 20 gives 13 + 1 = 14, raised to 15, and a
    // height of 28 gives 18 + 1 = 19.
    pControl->SetLabelWidth(nLabelWidth);
    // The drop button grows with the field, never below 15.
    pControl->SetButtonWidth(std::max(kComboMinButtonWidth, ::MulDiv(sz.cy, 9, 14) + 1));
  }
  return sz;
}

// Answers the part of a split button that runs its command, leaving out the drop-down. On a large
// button the drop-down is the whole caption band, at the bottom or, with vertical text, at the
// left.
CRect CTKPaintManager::GetSplitButtonCommandRect(CTKControl* pControl) {
  CRect rc = pControl->GetRect();
  CTKCommandBar* pBar = pControl->GetParent();
  if (pBar && pBar->GetType() == TKBarType::Popup) {
    rc.right -= m_nSplitButtonPopupWidth;
  } else if (pControl->GetStyle() == TKButtonStyle::IconAboveCaption) {
    if (GetControlTextOrientation(pControl) == TKTextOrientation::Vertical) rc.left += GetLargeControlTextHeight();
    else rc.bottom -= GetLargeControlTextHeight();
  } else {
    rc.right -= m_nSplitButtonDropDownWidth + 1;
  }
  return rc;
}

// ---- bars ----

CSize CTKPaintManager::DrawCommandBarGripper(CDC* pDC, CTKCommandBar* pBar, BOOL bDraw) {
  // The gripper's size is answered whether or not it is painted. A docked bar takes the room along
  // its length, so it is a width when horizontal and a height when vertical; a floating bar takes
  // a strip one caption line plus 4 high.
  if (!pBar) return CSize(0, 0);
  if (pBar->GetPosition() != TKBarPosition::Floating) {
    if (!IsDockedToolBar(pBar)) return CSize(0, 0);
    if (bDraw && pDC) DrawDockedGripper(pDC, pBar);
    return TKIsVertical(pBar->GetPosition()) ? CSize(0, kDockedGripperSize) : CSize(kDockedGripperSize, 0);
  }
  // A floating bar's caption strip in the small-caption font.
  MeasureDC dc(pDC);
  CTKFontDC font(dc.Get(), &m_fontSmCaption);
  const CSize sz(0, dc->GetTextExtent(CString(u" ")).cy + 4);
  // The strip is placed from the client area, so a bar without a window is measured but not
  // painted.
  if (bDraw && pDC && pBar->GetSafeHwnd()) {
    // Inside the floating bar's border, level with its caption buttons.
    CRect rc;
    pBar->GetClientRect(&rc);
    rc.DeflateRect(kFloatingInset, kFloatingInset);
    rc.bottom = rc.top + sz.cy;
    // The caption strip is filled in the shadow colour.
    pDC->FillSolidRect(rc, GetColor(tksyscolor::kShadow));
    // The title ends where the caption's buttons begin.
    CRect rcTitle(rc.left + 3, rc.top, rc.right, rc.bottom);
    // A visible control that starts above the strip's bottom edge counts as a caption button. The
    // leftmost of them sets the limit, and a long title gets an ellipsis there instead of running
    // under the buttons.
    for (int i = 0; i < pBar->GetControlCount(); ++i) {
      CTKControl* pControl = pBar->GetControl(i);
      if (pControl->IsVisible() && pControl->GetRect().top < rc.bottom)
        rcTitle.right = std::min(rcTitle.right, pControl->GetRect().left);
    }
    pDC->SetTextColor(GetColor(tksyscolor::kHilight));
    // The title lies on the caption's colour.
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    pDC->DrawText(pBar->GetTitle(), &rcTitle, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    pDC->SetBkMode(nOldMode);
  }
  return sz;
}

void CTKPaintManager::DrawDockedGripper(CDC* pDC, CTKCommandBar* pBar) {
  if (!pBar->GetSafeHwnd()) return;
  CRect rc;
  pBar->GetClientRect(&rc);
  const CRect rcBorders = GetCommandBarBorders(pBar);
  const COLORREF clrDot = GetColor(tksyscolor::kShadow);
  // Two-pixel dots every four pixels, centred in the gripper's width.
  constexpr int kInset = (kDockedGripperSize - kGripperDot) / 2;
  if (TKIsVertical(pBar->GetPosition())) {
    const int y = rc.top + rcBorders.top + kInset;
    // The dot's size also serves as the margin at both ends, and a dot that would not fit whole
    // before the far margin is left out.
    for (int x = rc.left + rcBorders.left + kGripperDot; x + kGripperDot <= rc.right - rcBorders.right - kGripperDot;
         x += kGripperStep)
      pDC->FillSolidRect(x, y, kGripperDot, kGripperDot, clrDot);
  } else {
    const int x = rc.left + rcBorders.left + kInset;
    // In a bar 26 high with borders of 2 the dots start at 4, 8, 12, 16 and 20; the last one ends
    // at 22, just at the limit.
    for (int y = rc.top + rcBorders.top + kGripperDot; y + kGripperDot <= rc.bottom - rcBorders.bottom - kGripperDot;
         y += kGripperStep)
      pDC->FillSolidRect(x, y, kGripperDot, kGripperDot, clrDot);
  }
}

// The four numbers are border widths for the left, top, right and bottom sides, not the corners of
// a rectangle.
CRect CTKPaintManager::GetCommandBarBorders(CTKCommandBar*) { return CRect(2, 2, 2, 2); }

// A menu's icon strip is one button wide plus a pixel; other bars have none.
// DrawControlPopupParent takes that pixel off again, while FieldLabel counts it in.
int CTKPaintManager::GetPopupBarGripperWidth(CTKCommandBar* pBar) {
  if (!pBar || pBar->GetType() != TKBarType::Popup) return 0;
  return pBar->GetButtonSize().cx + 1;
}
