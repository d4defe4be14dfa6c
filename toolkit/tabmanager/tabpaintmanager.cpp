/*
 * Measures, lays out and paints rows of tabs for a tab manager, with one appearance set giving
 * shapes and margins and one colour set giving fills and text colours. A layout enters at
 * RepositionTabControl, which packs the options into a TKTabMetrics and passes this object along
 * as the measurer, so that GetItemLength comes back into DrawItemContent with bDraw FALSE.
 * Painting runs from DrawTabControl through DrawRows and DrawSingleButton to the same
 * DrawItemContent with bDraw TRUE, and relies on the item rectangles a layout has stored before.
 * The fonts carry a generation number, and the widths and heights measured in them count only
 * while that number stands.
 */
#include "toolkit/tabmanager/tabpaintmanager.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>

#include "platform/window/winuser.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/logfontface.h"
#include "toolkit/common/scopeddc.h"
#include "toolkit/markup/markupcontext.h"
#include "toolkit/markup/markupinput.h"
#include "toolkit/tabmanager/tabmanager.h"

namespace {

constexpr LONG kBoldWeight = FW_BOLD;
constexpr LONG kNormalWeight = FW_NORMAL;
// Vertical fonts smaller than this read badly turned.
constexpr LONG kMinVerticalHeight = -11;
// The smoothing type the system answers when it offers ClearType.
constexpr UINT kSmoothingClearType = 2;
// Room around an icon in the header height, and between an icon and the
// caption.
constexpr int kIconHeaderPad = 4;
constexpr int kIconGap = 2;
// An item's own buttons keep this much from its far end.
constexpr int kItemButtonsPad = 3;
// A compressed item without its caption: its icon and this much.
constexpr int kCompressedPad = 8;
// A vertical caption needs more than this much length to be drawn.
constexpr int kMinVerticalCaption = 8;
// The focus rectangle lies this far inside the item.
constexpr int kFocusInset = 3;

// A failed query counts as no ClearType, so the font then keeps the quality it came with.
BOOL SystemOffersClearType() {
  UINT nType = 0;
  return ::SystemParametersInfo(SPI_GETFONTSMOOTHINGTYPE, 0, &nType, 0) && nType == kSmoothingClearType;
}

// A number for a set of fonts that no other set gets (looks belong to the
// UI thread).
unsigned NextFontsGeneration() {
  // The first number handed out is 1, so the 0 that m_nTextHeightGeneration starts with matches no
  // set of fonts and the first GetTextHeight really measures.
  static unsigned s_nLast = 0;
  return ++s_nLast;
}

}  // namespace

CTKTabPaintManager::CTKTabPaintManager() {
  m_nFontsGeneration = NextFontsGeneration();
  // The default sets are measured once, in the system font made below:
  // measured before it they would measure the DC's font for nothing.
  m_appearance = TKTabAppearance::PropertyPage;
  // The sets are put in place directly and not through SetAppearance, which would refresh each
  // set's metrics at once, while no font exists yet.
  m_pAppearanceSet = TKCreateTabAppearanceSet(m_appearance);
  m_pAppearanceSet->SetOwner(this);
  m_color = m_pAppearanceSet->GetDefaultColorSet();
  m_pColorSet = TKCreateTabColorSet(m_color);
  m_pColorSet->SetOwner(this);
  // Makes the fonts first and then lets both sets measure. Called from a constructor, this runs
  // the version of this class even when a derived class overrides it.
  RefreshMetrics();
}

CTKTabPaintManager::~CTKTabPaintManager() = default;

// The pointer answered stays owned here and is good until the next appearance set replaces it.
CTKTabPaintManagerAppearanceSet* CTKTabPaintManager::SetAppearance(TKTabAppearance appearance) {
  m_appearance = appearance;
  SetAppearanceSet(TKCreateTabAppearanceSet(appearance));
  return m_pAppearanceSet.get();
}

// Takes the set over; a null set leaves the present shape and colours alone but still notifies. A
// set passed in directly does not change m_appearance, which GetAppearance and FillMetrics go on
// reading.
void CTKTabPaintManager::SetAppearanceSet(std::unique_ptr<CTKTabPaintManagerAppearanceSet> pSet) {
  if (pSet) {
    m_pAppearanceSet = std::move(pSet);
    m_pAppearanceSet->SetOwner(this);
    m_pAppearanceSet->RefreshMetrics();
    // This notifies through SetColorSet as well, so one change of appearance calls
    // OnPropertyChanged twice. By the first call both new sets are already in place.
    SetColor(m_pAppearanceSet->GetDefaultColorSet());
  }
  OnPropertyChanged();
}

// Records the kind and installs a new set of it. The pointer answered ends with the next colour
// change, and a new appearance brings one too.
CTKTabPaintManagerColorSet* CTKTabPaintManager::SetColor(TKTabColorSet color) {
  m_color = color;
  SetColorSet(TKCreateTabColorSet(color));
  return m_pColorSet.get();
}

void CTKTabPaintManager::SetColorSet(std::unique_ptr<CTKTabPaintManagerColorSet> pSet) {
  if (pSet) {
    m_pColorSet = std::move(pSet);
    m_pColorSet->SetOwner(this);
    m_pColorSet->RefreshMetrics();
  }
  OnPropertyChanged();
}

// Notifies even when the position is the same as before. No font is made again, because level and
// turned fonts are both kept and IsVerticalText picks between them from position and layout.
void CTKTabPaintManager::SetPosition(int nPosition) {
  m_nPosition = nPosition;
  OnPropertyChanged();
}

void CTKTabPaintManager::SetLayout(int nLayout) {
  m_nLayout = nLayout;
  OnPropertyChanged();
}

BOOL CTKTabPaintManager::IsLunaColorsDisabled() const {
  return m_bDisableLunaColors || GetColorManager()->IsLunaColorsDisabled();
}

// The fonts come before the sets, since the sets measure with them. With m_bUseStandardFont off
// the fonts are left as they are, so a change of m_bBoldNormal or m_bVerticalTextTopToBottom then
// waits for the next SetFontIndirect.
void CTKTabPaintManager::RefreshMetrics() {
  if (m_bUseStandardFont) {
    LOGFONT lf{};
    // TRUE keeps m_bUseStandardFont on; with the default FALSE this would be the last refresh to
    // follow the system's font. If the query fails, the fonts made before stay in use.
    if (::SystemParametersInfo(SPI_GETICONTITLELOGFONT, sizeof(LOGFONT), &lf, 0)) SetFontIndirect(&lf, TRUE);
  }
  if (m_pColorSet) m_pColorSet->RefreshMetrics();
  if (m_pAppearanceSet) m_pAppearanceSet->RefreshMetrics();
}

int CTKTabPaintManager::GetTextHeight() {
  // Fonts are only made again under a new generation number.
  if (m_nTextHeightGeneration == m_nFontsGeneration) return m_nTextHeight;
  m_nTextHeight = 0;
  CDC dc;
  if (dc.CreateCompatibleDC(nullptr)) {
    CTKFontDC font(&dc, GetFont());
    // One blank is enough, because the height of the extent comes from the font and not from the
    // characters.
    m_nTextHeight = dc.GetTextExtent(_T(" "), 1).cy;
  }
  m_nTextHeightGeneration = m_nFontsGeneration;
  return m_nTextHeight;
}

// Makes the four fonts (normal and bold, level and turned) from one description. A null pLogFont
// changes nothing but whether later refreshes follow the system's font.
void CTKTabPaintManager::SetFontIndirect(const LOGFONT* pLogFont, BOOL bUseSystemFont) {
  m_bUseStandardFont = bUseSystemFont;
  if (!pLogFont) return;
  LOGFONT lf = *pLogFont;
  // The quality goes into the copy before the comparison below, so switching m_bClearTypeText
  // makes the request a different font and not a repeat.
  if (m_bClearTypeText && SystemOffersClearType()) lf.lfQuality = CLEARTYPE_QUALITY;
  // The same font again keeps the fonts made (and the widths measured in them).
  if (m_fontsMadeFrom && m_fntNormal.GetSafeHandle() && std::memcmp(&m_fontsMadeFrom->lf, &lf, sizeof lf) == 0 &&
      m_fontsMadeFrom->bBoldNormal == m_bBoldNormal && m_fontsMadeFrom->bTopToBottom == m_bVerticalTextTopToBottom)
    return;
  // Noted before the weight and turn of lf are changed below. Noted afterwards, it would hold the
  // vertical bold font, and the next request for the same font would not be recognised.
  m_fontsMadeFrom = FontsMadeFrom{lf, m_bBoldNormal, m_bVerticalTextTopToBottom};

  // Widths measured in the old fonts mean nothing in the new ones.
  m_captionWidths.clear();
  // Emptying the map drops the widths kept here; the new number disowns the widths the items keep
  // for themselves and the kept text height, which are checked against it when next asked for.
  m_nFontsGeneration = NextFontsGeneration();
  // The CFont objects are reused, so a pointer from GetFont stays good over a change of font,
  // while a handle taken out of it earlier does not.
  m_fntNormal.DeleteObject();
  m_fntBold.DeleteObject();
  m_fntVerticalNormal.DeleteObject();
  m_fntVerticalBold.DeleteObject();

  // The weight asked for is replaced: a description with weight 600 gives a normal font of 400, or
  // of 700 when m_bBoldNormal is set.
  lf.lfWeight = m_bBoldNormal ? kBoldWeight : kNormalWeight;
  m_fntNormal.CreateFontIndirect(&lf);
  lf.lfWeight = kBoldWeight;
  m_fntBold.CreateFontIndirect(&lf);

  lf = TKVerticalLogFont(lf, FALSE, m_bVerticalTextTopToBottom ? TKTextTurn::TopToBottom : TKTextTurn::BottomToTop);
  // Negative heights are character heights, so a larger number means a smaller font: -9 becomes
  // -11, while -15 stays. Zero and positive heights are left alone.
  if (lf.lfHeight < 0 && lf.lfHeight > kMinVerticalHeight) lf.lfHeight = kMinVerticalHeight;
  lf.lfWeight = m_bBoldNormal ? kBoldWeight : kNormalWeight;
  m_fntVerticalNormal.CreateFontIndirect(&lf);
  lf.lfWeight = kBoldWeight;
  m_fntVerticalBold.CreateFontIndirect(&lf);
}

// Draws the text whole if it fits, else the dots alone if they already fill the room, else as much
// of both ends as fits around the dots.
void CTKTabPaintManager::DrawTextPathEllipsis(CDC* pDC, CTKTabManager* /*pTabManager*/, const CString& strText,
                                              CRect rc, UINT nFormat) {
  // DT_PATH_ELLIPSIS shortens in the middle only around backslashes, so text with one is left to
  // the system and the rest is cut by hand below.
  if (strText.Find(_T('\\')) >= 0) {
    pDC->DrawText(strText, rc, nFormat | DT_PATH_ELLIPSIS);
    return;
  }
  const CString strDots(_T("..."));
  // Widths as the text will show: without its prefix markers unless they
  // are drawn as they stand.
  auto width = [&](const CString& str) {
    if (nFormat & DT_NOPREFIX) return static_cast<int>(pDC->GetTextExtent(str).cx);
    CString strStripped = str;
    CTKDrawHelpers::StripMnemonics(strStripped);
    return static_cast<int>(pDC->GetTextExtent(strStripped).cx);
  };
  const int w = width(strDots);
  const int t = width(strText);
  const int avail = rc.Width();
  if (t <= avail) {
    pDC->DrawText(strText, rc, nFormat);
    return;
  }
  if (w >= avail) {
    pDC->DrawText(strDots, rc, nFormat);
    return;
  }
  const int nLength = strText.GetLength();
  // An odd character goes to the front: n = 7 keeps four characters before the dots and three
  // after them.
  auto parts = [&](int n) { return strText.Left(n - n / 2) + strDots + strText.Right(n / 2); };
  auto partsWidth = [&](int n) { return width(strText.Left(n - n / 2)) + width(strText.Right(n / 2)); };
  pDC->DrawText(parts(PathEllipsisKeep(nLength, t, avail - w, partsWidth)), rc, nFormat);
}

// Starts from a guess in proportion to the widths, then steps up while there is room and down
// while there is too much. With 20 characters, 100 wide, each 5 wide, and a room of 47 the guess
// is 9; one step up gives 50, one step down returns to 9. The upward loop may overshoot by one, so
// it has to run first.
int CTKTabPaintManager::PathEllipsisKeep(int nLength, int nTextWidth, int nRoom,
                                         const std::function<int(int)>& partsWidth) {
  // The parts' widths need not add up to the text's (a split can cut a
  // doubled ampersand), so n stays within the text.
  const long long nGuess = nTextWidth > 0 ? static_cast<long long>(nRoom) * nLength / nTextWidth : 0;
  // The product is formed in long long, as a long text in a wide room could overflow an int. The
  // clamp keeps the guess usable for Left and Right when the room is negative or larger than the
  // text.
  int n = static_cast<int>(std::clamp<long long>(nGuess, 0, nLength));
  while (n < nLength && partsWidth(n) < nRoom) ++n;
  while (n > 0 && partsWidth(n) > nRoom) --n;
  return n;
}

void CTKTabPaintManager::FillMetrics(TKTabMetrics& m) const {
  auto margin = [](const CRect& rc) { return TKTabMargin{rc.left, rc.top, rc.right, rc.bottom}; };
  m.position = static_cast<TKTabPosition>(m_nPosition);
  m.layout = static_cast<TKTabLayout>(m_nLayout);
  m.bShowTabs = m_bShowTabs;
  m.bStaticFrame = m_bStaticFrame;
  m.controlMargin = margin(m_rcControlMargin);
  m.clientMargin = margin(m_rcClientMargin);
  m.buttonMargin = margin(m_rcButtonMargin);
  m.headerMargin = margin(m_pAppearanceSet->GetHeaderMargin());
  m.clientFrame = m_clientFrame;
  // The style's pane draws its own frame, wider than the three lines.
  m.bEnlargeClientMargin = m_pColorSet->IsVisualStyle() && (m_appearance == TKTabAppearance::PropertyPage ||
                                                            m_appearance == TKTabAppearance::PropertyPageSelected);
  m.nFixedItemLength = m_nFixedTabWidth;
  m.nMinItemLength = m_nMinTabWidth;
  m.nMaxItemLength = m_nMaxTabWidth;
  m.nExtraItemLength = m_nItemExtraLength;
  m.itemDrawReach = m_pAppearanceSet->GetItemDrawReach();
  // This is the bare height from the appearance set. RepositionTabControl puts GetHeaderHeight in
  // its place, which also counts the icons and button margins.
  m.nHeaderHeight = m_pAppearanceSet->m_nButtonHeight;
  m.nRowSpacing = m_pAppearanceSet->m_nRowMargin;
  m.bMultiRowJustify = m_bMultiRowJustified;
  m.bMultiRowFixedSelection = m_bMultiRowFixedSelection;
  m.bHotTracking = m_bHotTracking;
  m.bSelectOnButtonDown = m_bSelectOnButtonDown;
  m.toolTipMode = m_toolTipBehaviour;
  m.szNavigateButton = m_szNavigateButton;
  m.bTurnIcons = m_bRotateImageOnVerticalDraw;
}

void CTKTabPaintManager::RepositionTabControl(CTKTabManager* pTabManager, CDC* pDC, CRect rcControl) {
  // Measuring asks the DC's map mode; a layout asks it once (kept for a
  // nested layout's return).
  const HDC hOuterDC = m_hLayoutDC;
  const BOOL bOuterText = m_bLayoutDCText;
  m_hLayoutDC = pDC ? pDC->GetSafeHdc() : nullptr;
  m_bLayoutDCText = m_hLayoutDC && pDC->GetMapMode() == MM_TEXT;
  // An appearance set that answers TRUE has done the whole layout itself, and the common one is
  // skipped.
  if (!m_pAppearanceSet->RepositionTabControl(pTabManager, pDC, rcControl)) {
    TKTabMetrics metrics;
    FillMetrics(metrics);
    metrics.nHeaderHeight = GetHeaderHeight(pTabManager, pDC);
    CTKTabLayout::RepositionTabControl(pTabManager, pDC, rcControl, metrics, this);
  }
  // The note must not outlive the layout: MeasureCaption compares just the handle, and the map
  // mode of that DC may be changed later.
  m_hLayoutDC = hOuterDC;
  m_bLayoutDCText = bOuterText;
}

int CTKTabPaintManager::GetItemLength(CDC* pDC, CTKTabManagerItem* pItem) {
  return DrawItemContent(pDC, pItem, CRect(0, 0, 0, 0), FALSE);
}

// The larger side of the icon counts, since it may lie either way across the header. With no
// margins, a button height of 18 and a 16 by 16 icon, the row is 16 + 4 = 20 high.
int CTKTabPaintManager::GetHeaderHeight(CTKTabManager* pTabManager, CDC* pDC) {
  const int nMargins = m_rcButtonMargin.top + m_rcButtonMargin.bottom;
  int nHeight = nMargins + m_pAppearanceSet->m_nButtonHeight;
  if (m_bShowIcons) {
    // The owner may answer a different icon size (no item: only the size).
    CSize szIcon = m_szIcon;
    if (pTabManager) pTabManager->DrawIcon(pDC, CPoint(0, 0), nullptr, FALSE, &szIcon);
    nHeight = std::max(nHeight, nMargins + std::max<int>(szIcon.cx, szIcon.cy) + kIconHeaderPad);
  }
  return nHeight;
}

// The rotated layout turns the answer round: a left header has vertical text, a rotated left
// header has level text, and a rotated top header has vertical text.
BOOL CTKTabPaintManager::IsVerticalText() const {
  const auto position = static_cast<TKTabPosition>(m_nPosition);
  const BOOL bSide = position == TKTabPosition::Left || position == TKTabPosition::Right;
  return static_cast<TKTabLayout>(m_nLayout) == TKTabLayout::Rotated ? !bSide : bSide;
}

CFont* CTKTabPaintManager::GetItemFont(CTKTabManagerItem* pItem, BOOL bVertical) {
  CTKTabManager* pManager = pItem->GetTabManager();
  // With m_bBoldSelected the font depends on selection and on the manager being active, so the
  // natural length of an item can change with either of them.
  const BOOL bBold = m_bBoldSelected && pManager && pManager->GetSelectedItem() == pItem && pManager->IsActive();
  if (bVertical) return bBold ? &m_fntVerticalBold : &m_fntVerticalNormal;
  return bBold ? &m_fntBold : &m_fntNormal;
}

// Measuring and drawing level text both take the caption from here; stripping it in one of them
// alone would give a length that does not match the text drawn.
CString CTKTabPaintManager::GetDrawnCaption(CTKTabManagerItem* pItem) const {
  CString strCaption = pItem->GetCaption();
  if (m_bStripMnemonics) CTKDrawHelpers::StripMnemonics(strCaption);
  return strCaption;
}

// Markup is measured anew each time. Plain text in one of the four fonts is looked up first in the
// item, then in m_captionWidths, and is measured only when both fail.
int CTKTabPaintManager::MeasureCaption(CDC* pDC, CTKTabManagerItem* pItem, BOOL bMarkup, CFont* pFont) {
  if (CTKMarkupInputElement* pElement = bMarkup ? pItem->GetMarkupUIElement() : nullptr) {
    // The font is selected first because the markup's default font is read back from the DC in the
    // next step.
    CTKFontDC font(pDC, pFont);
    if (CTKTabManager* pManager = pItem->GetTabManager())
      MarkupSetDefaultFont(pManager->GetMarkupContext(), static_cast<HFONT>(pDC->GetCurrentFont()->GetSafeHandle()),
                           pDC->GetTextColor());
    // With unlimited room the element answers its natural width, free of any wrapping or cutting.
    return static_cast<int>(MarkupMeasureElement(pElement, INT_MAX, INT_MAX).cx);
  }
  const CString strCaption = GetDrawnCaption(pItem);
  if (strCaption.IsEmpty()) return 0;
  CRect rc(0, 0, 0, 0);
  UINT nFormat = DT_CALCRECT | DT_SINGLELINE | DT_NOCLIP;
  if (m_bDrawTextNoPrefix || m_bStripMnemonics) nFormat |= DT_NOPREFIX;
  // Every layout measures every caption; widths in the look's own fonts are
  // kept (by font, format and text) until those fonts are made again.
  const HGDIOBJ hFont = pFont                    ? pFont->GetSafeHandle()
                        : pDC->GetCurrentFont() ? pDC->GetCurrentFont()->GetSafeHandle()
                                                : nullptr;
  int nFont = -1;
  const CFont* fonts[] = {&m_fntNormal, &m_fntBold, &m_fntVerticalNormal, &m_fntVerticalBold};
  for (int i = 0; i < 4; ++i)
    if (hFont && fonts[i]->GetSafeHandle() == hFont) nFont = i;
  const BOOL bTextMode =
      m_hLayoutDC && pDC->GetSafeHdc() == m_hLayoutDC ? m_bLayoutDCText : pDC->GetMapMode() == MM_TEXT;
  // The key names neither a foreign font nor a map mode, and the same text has another width in
  // other units, so such widths are measured and not kept.
  if (nFont < 0 || !bTextMode) {
    CTKFontDC font(pDC, pFont);
    pDC->DrawText(strCaption, rc, nFormat);
    return rc.Width();
  }
  // Most items are measured again as they were: the item keeps its last
  // width. Others look in the widths kept by text; the key is built in a
  // kept buffer.
  const int nKey = nFont * 2 + ((nFormat & DT_NOPREFIX) ? 1 : 0);
  CTKTabManagerItem::MeasuredCaption& measured = pItem->m_measured;
  if (measured.nFonts == m_nFontsGeneration && measured.nKey == nKey && measured.strCaption == strCaption)
    return measured.nWidth;
  // A width found in the map is copied to the item too, so that its next measuring ends at the
  // comparison above without building a key.
  auto keep = [&](int nWidth) {
    measured.nFonts = m_nFontsGeneration;
    measured.nKey = nKey;
    measured.strCaption = strCaption;
    measured.nWidth = nWidth;
    return nWidth;
  };
  std::u16string& key = m_strCaptionKey;
  // The key's first character is the font's slot times two, plus one for DT_NOPREFIX: slot 2
  // without prefixes gives 5. The prefix flag belongs in it because an ampersand has width only
  // when it is drawn as it stands.
  key.assign(1, static_cast<char16_t>(nKey));
  key.append(strCaption.GetString(), static_cast<std::size_t>(strCaption.GetLength()));
  if (const auto found = m_captionWidths.find(key); found != m_captionWidths.end()) return keep(found->second);
  CTKFontDC font(pDC, pFont);
  pDC->DrawText(strCaption, rc, nFormat);
  constexpr std::size_t kMaxKeptWidths = 4096;
  // A full map is emptied whole, which bounds its memory when captions keep changing. The widths
  // kept in the items are not touched and remain valid.
  if (m_captionWidths.size() >= kMaxKeptWidths) m_captionWidths.clear();
  m_captionWidths.emplace(key, rc.Width());
  return keep(rc.Width());
}

// The first state that applies wins: disabled, then inactive manager, then selected, then
// highlighted. A selected item under the mouse therefore keeps the selected colour.
COLORREF CTKTabPaintManager::GetItemTextColor(CTKTabManagerItem* pItem) const {
  CTKTabManager* pManager = pItem->GetTabManager();
  if (!pItem->IsEnabled()) return m_pColorSet->m_clrDisabledText;
  if (pManager && !pManager->IsActive()) return m_pColorSet->m_clrInactiveText;
  if (pManager && pManager->GetSelectedItem() == pItem) return m_pColorSet->m_clrSelectedText;
  if (pManager && pManager->GetHighlighted() == pItem) return m_pColorSet->m_clrHighlightText;
  return m_pColorSet->m_clrNormalText;
}

// Measuring ignores rcItem and answers the length along the header; drawing answers 0. Both halves
// use the same font, padding and icon size, so a change to one has to be made in the other.
int CTKTabPaintManager::DrawItemContent(CDC* pDC, CTKTabManagerItem* pItem, CRect rcItem, BOOL bDraw) {
  CTKTabManager* pManager = pItem->GetTabManager();
  const BOOL bVertical = IsVerticalText();
  const auto layout = static_cast<TKTabLayout>(m_nLayout);
  const BOOL bSelected = pManager && pManager->GetSelectedItem() == pItem;
  const COLORREF clrText = bDraw ? GetItemTextColor(pItem) : static_cast<COLORREF>(CTKPaintManagerColor::kNone);
  CFont* pFont = GetItemFont(pItem, bVertical);
  // Measuring selects the font only where a caption is really measured
  // (MeasureCaption): most widths are kept.
  std::optional<CTKFontDC> font;
  if (bDraw) font.emplace(pDC, pFont, clrText);

  CSize szIcon = m_szIcon;
  // bHasIcon and bSelected are true only when there is a manager, which is why later steps that
  // depend on them use pManager without asking again.
  const BOOL bHasIcon = pManager && pManager->DrawIcon(pDC, CPoint(0, 0), pItem, FALSE, &szIcon);
  const BOOL bShowText = layout != TKTabLayout::Compressed || bSelected;
  const CRect& inset = m_rcButtonTextPadding;
  const CRect& margin = m_rcButtonMargin;

  if (!bDraw) {
    // The clamp adds only the button margin.
    TKTabMetrics metrics;
    metrics.buttonMargin = TKTabMargin{margin.left, margin.top, margin.right, margin.bottom};
    auto clamp = [&](int nLength) {
      return CTKTabLayout::ClampItemLength(metrics, nLength, m_nMinTabWidth, m_nMaxTabWidth);
    };
    const int nIcon = bHasIcon ? static_cast<int>(bVertical ? szIcon.cy : szIcon.cx) : 0;
    int nButtons = 0;
    if (bShowText && pManager) {
      CTKTabManagerNavigateButtons& buttons = pItem->GetNavigateButtons();
      for (INT_PTR i = 0; i < buttons.GetSize(); ++i)
        if (pManager->IsNavigateButtonVisible(buttons[i]))
          nButtons += bVertical ? buttons[i]->GetSize().cy : buttons[i]->GetSize().cx;
      if (nButtons > 0) nButtons += kItemButtonsPad;
    }
    switch (layout) {
      case TKTabLayout::Fixed:
        return clamp(m_nFixedTabWidth);
      case TKTabLayout::Compressed: {
        // The room is that of szIcon whether or not the item has an icon: 16 + 8 = 24 for the
        // default size, before the clamp.
        if (!bSelected) return clamp(static_cast<int>(bVertical ? szIcon.cy : szIcon.cx) + kCompressedPad);
        // As wide as the widest caption, so that selecting another item
        // does not move the row.
        int nWidest = 0;
        for (int i = 0; i < pManager->GetItemCount(); ++i)
          nWidest = std::max(nWidest, MeasureCaption(pDC, pManager->GetItem(i), FALSE, pFont));
        return clamp(nWidest + inset.left + inset.right + nIcon + nButtons);
      }
      default:
        // With the default padding of 6 at each end, a caption of 50, an icon of 16 and one
        // visible button of 14, the length is 50 + 12 + 16 + 14 + 3 = 95 before the clamp.
        return clamp(MeasureCaption(pDC, pItem, TRUE, pFont) + inset.left + inset.right + nIcon + nButtons);
    }
  }

  CRect rc = rcItem;
  // The buttons take their room before the centring below, so they stay at the item's far end
  // while icon and caption are centred in what is left.
  PlaceItemButtons(pDC, pItem, rc, bVertical);
  // A justified or fitted item longer than its content keeps it centred.
  const int nSurplus = pItem->GetLength() - pItem->GetNaturalLength();
  // A length of 120 for a natural 90 takes 15 off each end. An item without a natural length has
  // nothing to centre and is left as it is.
  if (nSurplus > 0 && pItem->GetNaturalLength() > 0) {
    if (bVertical)
      rc.DeflateRect(0, nSurplus / 2);
    else
      rc.DeflateRect(nSurplus / 2, 0);
  }
  const auto position = static_cast<TKTabPosition>(m_nPosition);
  const int nIconGap = bHasIcon ? kIconGap : 0;
  if (!bVertical) {
    const BOOL bBottom = position == TKTabPosition::Bottom;
    rc.left += inset.left + margin.left;
    // The margins are given as for tabs on top. A bottom header is its mirror image, so the top
    // and bottom margins change places.
    rc.top += bBottom ? margin.bottom : margin.top;
    rc.bottom -= bBottom ? margin.top : margin.bottom;
    if (bHasIcon) {
      const CPoint pt(rc.left - 1, (rc.top + rc.bottom) / 2 - szIcon.cy / 2);
      // An icon that does not fit is left out, yet its room is still taken from the caption.
      if (szIcon.cx < rc.Width()) pManager->DrawIcon(pDC, pt, pItem, TRUE, &szIcon);
      rc.left += szIcon.cx + kIconGap;
    }
    if (bShowText && !rc.IsRectEmpty()) {
      // The measured length holds no icon gap, so the caption gets the gap back from its far
      // padding. In an item 78 long with a 16 wide icon and no margins it runs from 24 to 74,
      // which is the 50 it was measured with.
      rc.right += nIconGap - inset.right - margin.right;
      DrawCaption(pDC, pItem, rc, clrText);
    }
  } else {
    const BOOL bRight = position == TKTabPosition::Right;
    const BOOL bDown = m_bVerticalTextTopToBottom;
    rc.left += bRight ? margin.bottom : margin.top;
    rc.right -= bRight ? margin.top : margin.bottom;
    // The caption starts where it is read from: the top for text reading
    // downward, the bottom for text reading upward.
    if (bDown)
      rc.top += inset.left + margin.left;
    else
      rc.bottom -= inset.left + margin.left;
    if (bHasIcon) {
      const int x = (rc.left + rc.right) / 2 - szIcon.cx / 2;
      const CPoint pt(x, bDown ? rc.top - 1 : rc.bottom - szIcon.cy + 1);
      if (szIcon.cy < rc.Height()) pManager->DrawIcon(pDC, pt, pItem, TRUE, &szIcon);
      if (bDown)
        rc.top += szIcon.cy + kIconGap;
      else
        rc.bottom -= szIcon.cy + kIconGap;
    }
    if (bShowText && rc.top + kMinVerticalCaption < rc.bottom) {
      if (bDown)
        rc.bottom += nIconGap - inset.right - margin.right;
      else
        rc.top -= nIconGap - inset.right - margin.right;
      DrawVerticalCaption(pDC, pItem, rc);
    }
  }
  // The whole item rectangle is used, not the narrowed rc, and it comes last so that nothing is
  // painted over it.
  if (bSelected && pManager->IsFocused()) DrawFocusRect(pDC, pItem, rcItem);
  return 0;
}

void CTKTabPaintManager::PlaceItemButtons(CDC* pDC, CTKTabManagerItem* pItem, CRect& rc, BOOL bVertical) {
  CTKTabManager* pManager = pItem->GetTabManager();
  CTKTabManagerNavigateButtons& buttons = pItem->GetNavigateButtons();
  BOOL bAny = FALSE;
  for (INT_PTR i = 0; i < buttons.GetSize(); ++i) {
    // Each rectangle is emptied first, so a button that is now hidden does not keep the place it
    // had before.
    buttons[i]->SetRect(CRect(0, 0, 0, 0));
    bAny = bAny || (pManager && pManager->IsNavigateButtonVisible(buttons[i]));
  }
  if (!bAny) return;
  if (bVertical)
    rc.bottom -= kItemButtonsPad;
  else
    rc.right -= kItemButtonsPad;
  // Going from the last button inward keeps their order along the header. In an item ending at 100
  // two buttons of 14 lie at 83 to 97 and 69 to 83, and the caption's room ends at 69, the same 31
  // that measuring added.
  for (INT_PTR i = buttons.GetSize() - 1; i >= 0; --i) {
    CTKTabManagerNavigateButton* pButton = buttons[i];
    if (!pManager->IsNavigateButtonVisible(pButton)) continue;
    const CSize sz = pButton->GetSize();
    CRect rcButton;
    if (bVertical) {
      const int nLeft = (rc.left + rc.right) / 2 - sz.cx / 2;
      rcButton.SetRect(nLeft, rc.bottom - sz.cy, nLeft + sz.cx, rc.bottom);
      rc.bottom -= sz.cy;
    } else {
      const int nTop = (rc.top + rc.bottom) / 2 - sz.cy / 2;
      rcButton.SetRect(rc.right - sz.cx, nTop, rc.right, nTop + sz.cy);
      rc.right -= sz.cx;
    }
    pButton->SetRect(rcButton);
    DrawNavigateButton(pDC, pButton, rcButton);
  }
}

void CTKTabPaintManager::DrawCaption(CDC* pDC, CTKTabManagerItem* pItem, CRect rc, COLORREF clrText) {
  CTKTabManager* pManager = pItem->GetTabManager();
  if (CTKMarkupInputElement* pElement = pItem->GetMarkupUIElement()) {
    if (pManager)
      MarkupSetDefaultFont(pManager->GetMarkupContext(), static_cast<HFONT>(pDC->GetCurrentFont()->GetSafeHandle()),
                           clrText);
    const SIZE sz = MarkupMeasureElement(pElement, INT_MAX, INT_MAX);
    CRect rcMarkup = rc;
    // Text formats do not reach the markup renderer, so centring is done on the rectangle: an
    // element 14 high in a row from 0 to 20 is placed from 3 to 17.
    if (m_nDrawTextFormat & DT_VCENTER) {
      rcMarkup.top = (rc.top + rc.bottom - sz.cy) / 2;
      rcMarkup.bottom = rcMarkup.top + sz.cy;
    }
    MarkupRenderElement(pElement, pDC->GetSafeHdc(), &rcMarkup);
    return;
  }
  const CString strCaption = GetDrawnCaption(pItem);
  UINT nFormat = DT_SINGLELINE | m_nDrawTextFormat;
  if (m_bDrawTextNoPrefix || m_bStripMnemonics) nFormat |= DT_NOPREFIX;
  // Shortening in the middle takes precedence; the end ellipsis is not added when both options are
  // on.
  if (m_bDrawTextPathEllipsis) {
    DrawTextPathEllipsis(pDC, pManager, strCaption, rc, nFormat);
    return;
  }
  if (m_bDrawTextEndEllipsis) nFormat |= DT_END_ELLIPSIS;
  pDC->DrawText(strCaption, rc, nFormat);
}

void CTKTabPaintManager::DrawVerticalCaption(CDC* pDC, CTKTabManagerItem* pItem, CRect rc) {
  CString strCaption = pItem->GetCaption();
  // The format below has DT_NOPREFIX in every case, so markers that a level caption would show as
  // underlines are removed here.
  if (!m_bDrawTextNoPrefix || m_bStripMnemonics) CTKDrawHelpers::StripMnemonics(strCaption);
  if (strCaption.IsEmpty()) return;
  // The extent takes no account of the font's turn, so cy is the thickness of the line, which here
  // lies across the header.
  const int nHeight = static_cast<int>(pDC->GetTextExtent(strCaption).cy);
  const int nCentre = (rc.left + rc.right) / 2;
  const int nLength = rc.Height();
  // A turned font draws from the rectangle's corner: text reading downward
  // hangs to the left of it, text reading upward rises from the bottom.
  CRect rcText;
  if (m_bVerticalTextTopToBottom)
    rcText.SetRect(nCentre + nHeight / 2, rc.top, nCentre + nHeight / 2 + nLength, rc.top + nHeight);
  else
    rcText.SetRect(nCentre - nHeight / 2, rc.bottom, nCentre - nHeight / 2 + nLength, rc.bottom + nHeight);
  // The turned glyphs fall outside the level rectangle passed to DrawText, and without DT_NOCLIP
  // they would be cut off.
  UINT nFormat = DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX;
  if (m_bDrawTextEndEllipsis) nFormat |= DT_END_ELLIPSIS;
  pDC->DrawText(strCaption, rcText, nFormat);
}

void CTKTabPaintManager::DrawFocusRect(CDC* pDC, CTKTabManagerItem* /*pItem*/, CRect rcItem) {
  if (!m_bDrawFocusRect) return;
  rcItem.DeflateRect(kFocusInset, kFocusInset);
  const COLORREF clrOldText = pDC->SetTextColor(RGB(0, 0, 0));
  const COLORREF clrOldBack = pDC->SetBkColor(RGB(255, 255, 255));
  // The system draws this rectangle by XOR, so drawing it a second time in the same place would
  // remove it.
  pDC->DrawFocusRect(rcItem);
  pDC->SetTextColor(clrOldText);
  pDC->SetBkColor(clrOldBack);
}

TKTabItemLook CTKTabPaintManager::GetItemLook(CTKTabManagerItem* pItem) const {
  CTKTabManager* pManager = pItem->GetTabManager();
  TKTabItemLook look;
  look.bSelected = pManager && pManager->GetSelectedItem() == pItem;
  look.bHot = pManager && pManager->GetHighlighted() == pItem;
  look.bPressed = pManager && pManager->GetPressed() == pItem;
  look.bFirstRow = pItem->GetRow() == 0;
  // First and last go by index over all items, hidden ones and those of other rows included.
  look.bFirst = pManager && pManager->GetItemCount() > 0 && pManager->GetItem(0) == pItem;
  look.bLast = pManager && pManager->GetItemCount() > 0 && pManager->GetItem(pManager->GetItemCount() - 1) == pItem;
  look.bFocused = pManager && pManager->IsFocused();
  look.clrItem = pItem->GetColor();
  look.nPosition = m_nPosition;
  return look;
}

void CTKTabPaintManager::DrawSingleButton(CDC* pDC, CTKTabManagerItem* pItem) {
  const TKTabItemLook look = GetItemLook(pItem);
  m_pAppearanceSet->DrawItemShape(pDC, pItem->GetRect(), look);

  DrawItemContent(pDC, pItem, pItem->GetRect(), TRUE);
}

void CTKTabPaintManager::DrawTabControl(CTKTabManager* pTabManager, CDC* pDC, CRect rc) {
  // An appearance set that answers TRUE has painted the whole control, and nothing below runs.
  if (m_pAppearanceSet->DrawTabControl(pTabManager, pDC, rc)) return;
  pDC->SetBkMode(TRANSPARENT);
  const auto position = static_cast<TKTabPosition>(m_nPosition);
  if (m_bStaticFrame) {
    pDC->Draw3dRect(rc, m_pColorSet->m_clrFrameBorder, m_pColorSet->m_clrFrameBorder);
    rc.DeflateRect(1, 1);
    pDC->Draw3dRect(rc, m_pColorSet->m_clrControlFace, m_pColorSet->m_clrControlFace);
    // The turned margin has no depth on its top side, so the face-coloured line on that side stays
    // inside the area used from here on.
    CTKTabLayout::DeflateTurned(rc, TKTabMargin{1, 0, 1, 1}, position);
  }
  if (m_bFillBackground && m_pColorSet->m_clrControlFace.GetColor() != CTKPaintManagerColor::kNone)
    pDC->FillSolidRect(rc, m_pColorSet->m_clrControlFace);
  CTKTabLayout::DeflateTurned(
      rc, TKTabMargin{m_rcControlMargin.left, m_rcControlMargin.top, m_rcControlMargin.right, m_rcControlMargin.bottom},
      position);
  if (m_bFillBackground) m_pAppearanceSet->FillTabControl(pTabManager, pDC, rc);

  CRect rcClip;
  pDC->GetClipBox(rcClip);
  // An update that misses the header leaves this empty and the rows are skipped, but the header's
  // buttons below are still drawn.
  if (m_bClipHeader) rcClip.IntersectRect(rcClip, pTabManager->GetHeaderRect());
  if (!rcClip.IsRectEmpty() && m_bShowTabs) DrawRows(pTabManager, pDC, rcClip);

  // The header's own buttons, from the last to the first.
  CTKTabManagerNavigateButtons& buttons = pTabManager->GetNavigateButtons();
  for (INT_PTR i = buttons.GetSize() - 1; i >= 0; --i) {
    const CRect rcButton = buttons[i]->GetRect();
    if (!rcButton.IsRectEmpty()) DrawNavigateButton(pDC, buttons[i], rcButton);
  }
}

void CTKTabPaintManager::DrawNavigateButton(CDC* pDC, CTKTabManagerNavigateButton* pButton, CRect rc) {
  if (rc.IsRectEmpty()) return;
  // PlaceItemButtons draws buttons before the item's caption, and the caption uses the DC's text
  // colour, so whatever the face and glyph set must be undone.
  const COLORREF clrOldText = pDC->GetTextColor();
  m_pColorSet->FillNavigateButton(pDC, pButton, rc);
  pButton->DrawGlyph(pDC, rc, pButton->IsEnabled());
  pDC->SetTextColor(clrOldText);
}

void CTKTabPaintManager::DrawRows(CTKTabManager* pTabManager, CDC* pDC, const CRect& rcClip) {
  // The saved state lifts the clip again at the end; otherwise the header's buttons, drawn after
  // the rows, would be clipped by it too.
  const int nSaved = pDC->SaveDC();
  if (m_bClipHeader) {
    pDC->IntersectClipRect(rcClip);
    m_pColorSet->FillFramePart(pDC, rcClip, pTabManager);
  }
  CTKTabManagerItem* pSelected = pTabManager->GetSelectedItem();
  auto draw = [&](CTKTabManagerItem* pItem) {
    if (!pItem->IsVisible()) return;
    CRect rcDraw = pItem->GetRect();
    rcDraw.InflateRect(2, 2);
    const TKTabMargin& reach = pTabManager->GetMetrics().itemDrawReach;
    // Negative margins make the rectangle grow. The grown rectangle serves only to test whether
    // the item meets the clip, because shapes may reach past the item's own rectangle and their
    // overlap would otherwise be missed.
    CTKTabLayout::DeflateTurned(rcDraw, TKTabMargin{-reach.left, -reach.top, -reach.right, -reach.bottom},
                                static_cast<TKTabPosition>(m_nPosition));
    CRect rcMeet;
    if (rcMeet.IntersectRect(rcDraw, rcClip)) DrawSingleButton(pDC, pItem);
  };
  // Without a row indexer, or with one that counts no rows, the items are treated as a single row.
  const int nRows = std::max(1, pTabManager->GetRowIndexer() ? pTabManager->GetRowIndexer()->GetRowCount() : 1);
  for (int nRow = nRows - 1; nRow >= 0; --nRow) {
    const int nCount = pTabManager->GetItemCount();
    // Tabs slanted at both ends overlap on both sides: each end's tabs lie
    // under those nearer the selected one.
    int nFrom = 0;
    // With five tabs and the third selected the order is 0, 1, 4, 3, 2, where it is otherwise 4,
    // 3, 1, 0, 2. Rows without the selected item use the plain order from last to first.
    if (m_pAppearanceSet->m_bButtonsReverseZOrder && pSelected && pSelected->GetRow() == nRow) {
      for (; nFrom < nCount && pTabManager->GetItem(nFrom) != pSelected; ++nFrom) {
        CTKTabManagerItem* pItem = pTabManager->GetItem(nFrom);
        if (pItem->GetRow() == nRow) draw(pItem);
      }
    }
    for (int i = nCount - 1; i >= nFrom; --i) {
      CTKTabManagerItem* pItem = pTabManager->GetItem(i);
      if (pItem != pSelected && pItem->GetRow() == nRow) draw(pItem);
    }
    // The selected tab lies over its neighbours but still under the rows painted later, those with
    // lower numbers.
    if (pSelected && pSelected->GetRow() == nRow) draw(pSelected);
  }
  pDC->RestoreDC(nSaved);
}
