// The paint manager's settings: construction, colours, fonts, metrics and
// the measuring of headers, footers and previews. Drawing is in
// reportpaintmanager_draw.cpp and reportcelltext.cpp.
#include "toolkit/report/reportpaintmanager.h"

#include <algorithm>

#include "platform/framework/afxgdi.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/resourcemanager.h"
#include "toolkit/common/winthemewrapper.h"
#include "toolkit/markup/markupcontext.h"
#include "toolkit/report/reportcolumn.h"
#include "toolkit/report/reportdatahost.h"
#include "toolkit/report/reportprintoptions.h"
#include "platform/framework/afxapp.h"
#include "platform/framework/afxprint.h"

// ---- CTKFormulaMulDivC ----

int CTKFormulaMulDivC::Compute(int x) const {
  const int divisor = m_nDivisor == 0 ? 1 : m_nDivisor;
  // Multiplying before dividing loses only one remainder. With 11, 10 and 8, an x of 13 gives 143
  // / 10 = 14, plus 8 = 22; dividing first would give 1 * 11 + 8 = 19.
  return x * m_nMultiplier / divisor + m_nAddend;
}

// Stores the values as given. A divisor of 0 is kept, so GetParameters hands back 0, while Compute
// replaces it on each call.
void CTKFormulaMulDivC::SetParameters(int multiplier, int divisor, int addend) {
  m_nMultiplier = multiplier;
  m_nDivisor = divisor;
  m_nAddend = addend;
}

// A caller passes null for each value it does not want.
void CTKFormulaMulDivC::GetParameters(int* multiplier, int* divisor, int* addend) const {
  if (multiplier) *multiplier = m_nMultiplier;
  if (divisor) *divisor = m_nDivisor;
  if (addend) *addend = m_nAddend;
}

// ---- patterns ----

const WORD CTKReportPaintManager::kGridPatterns[2][4][8] = {
    // horizontal lines
    {{0, 0, 0, 0, 0, 0, 0, 0},
     {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
     {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},
     {0xE0, 0xE0, 0xE0, 0xE0, 0xE0, 0xE0, 0xE0, 0xE0}},
    // vertical lines
    {{0, 0, 0, 0, 0, 0, 0, 0},
     {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
     {0xCC, 0xCC, 0x33, 0x33, 0xCC, 0xCC, 0x33, 0x33},
     {0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F}},
};
const WORD CTKReportPaintManager::kGroupUnderlinePattern[8] = {0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC};
const WORD CTKReportPaintManager::kTreeLinePattern[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};

// ---- construction ----

namespace {

// Restores the glyph manager's previous mask colour, also when the
// constructor leaves early.
class CMaskColorRestore {
 public:
  // Takes the colour to put back, not the one to set: the caller has already changed the mask by
  // the time this runs. With a null manager the destructor does nothing.
  CMaskColorRestore(CTKImageManager* manager, COLORREF previous) : m_pManager(manager), m_clrPrevious(previous) {}
  ~CMaskColorRestore() {
    if (m_pManager) m_pManager->SetMaskColor(m_clrPrevious);
  }
  // A copy would restore the colour a second time, so copying is ruled out.
  CMaskColorRestore(const CMaskColorRestore&) = delete;
  CMaskColorRestore& operator=(const CMaskColorRestore&) = delete;

 private:
  CTKImageManager* m_pManager;
  COLORREF m_clrPrevious;
};

// A string that fails to load leaves the text empty, and construction goes on.
void LoadText(CString& text, UINT id) {
  if (!GetResourceManager()->LoadString(&text, id)) text.Empty();
}

}  // namespace

// The order of the body matters. The column style, the theme wrappers and the height formula must
// exist before SetCaptionFont and RefreshMetrics, which use them without a null check.
CTKReportPaintManager::CTKReportPaintManager()
    : m_pColumnStyle(TKCreateReportColumnStyle(TKReportColumnStyle::Shaded)) {
  m_pHyperlinkStyle = CTKRefPtr<CTKReportHyperlinkStyle>::Adopt(new CTKReportHyperlinkStyle(RGB(0, 0, 255), 0));
  // Both link styles are blue; the hover style differs only by its underline (decoration 1 rather
  // than 0).
  m_pHyperlinkHoverStyle = CTKRefPtr<CTKReportHyperlinkStyle>::Adopt(new CTKReportHyperlinkStyle(RGB(0, 0, 255), 1));
  // These four are plain owning pointers, deleted in the destructor. RefreshMetrics opens a theme
  // class on each of them.
  m_themeHeader = new CTKWinThemeWrapper(TRUE);
  m_themeButton = new CTKWinThemeWrapper(TRUE);
  m_themeCombo = new CTKWinThemeWrapper(TRUE);
  m_themeSpin = new CTKWinThemeWrapper(TRUE);
  m_pHeaderHeightFormula = CTKRefPtr<CTKFormulaMulDivC>::Adopt(new CTKFormulaMulDivC());
  // Sets a header to 11/10 of the text height plus 8. This has to come before SetCaptionFont
  // below, which already computes the header height with it.
  m_pHeaderHeightFormula->SetParameters(11, 10, 8);

  m_clrPreviewText.SetStandardValue(RGB(0, 0, 255));

  LoadText(m_strNoItems, TK_IDS_REPORT_NOITEMS);
  LoadText(m_strNoGroupBy, TK_IDS_REPORT_DRAGTOGROUP);
  LoadText(m_strNoFieldsAvailable, TK_IDS_REPORT_NOFIELDSAVAILABLE);
  LoadText(m_strSortBy, TK_IDS_REPORT_SORTBY);
  // The separator is added even when the load failed, so this text is then a single space rather
  // than empty.
  m_strSortBy += u" ";
  LoadText(m_strIncreasing, TK_IDS_REPORT_INCREASING);
  LoadText(m_strDecreasing, TK_IDS_REPORT_DECREASING);
  LoadText(m_strExpand, TK_IDS_REPORT_EXPAND);
  LoadText(m_strCollapse, TK_IDS_REPORT_COLLAPSE);
  // Used as four margins, not as a rectangle: left 10, top 0, right 10, bottom 2.
  m_rcPreviewIndent.SetRect(10, 0, 10, 2);

  // The preview, caption and text fonts all start from the icon title font. The two setters also
  // derive the row, header and footer heights from it.
  LOGFONTW lf{};
  CTKDrawHelpers::GetIconLogFont(&lf);
  m_fontPreview.CreateFontIndirect(&lf);
  SetCaptionFont(lf);
  SetTextFont(lf);

  CBitmap bmpGlyphs;
  const BOOL loaded = GetResourceManager()->LoadBitmap(&bmpGlyphs, TK_IDB_REPORT_GLYPHS);
  // The glyph manager is made even if the bitmap did not load, so m_pGlyphs is set in either case
  // and merely lacks icons.
  m_pGlyphs = CTKRefPtr<CTKImageManager>::Adopt(new CTKImageManager());
  // The argument is evaluated first: it sets magenta as the mask and returns the former colour,
  // which the guard keeps. The guard lives to the end of the constructor, so the mask is still
  // magenta during RefreshMetrics.
  CMaskColorRestore restoreMask(m_pGlyphs.Get(), m_pGlyphs->SetMaskColor(RGB(255, 0, 255)));
  if (loaded) {
    // Ids 0 to 10 equal the TKReportGlyph values up to tkGlyphUnlocked, so a glyph is looked up by
    // its enum value. 11 and 12 are not in the strip.
    UINT ids[11];
    for (UINT i = 0; i < 11; i++) ids[i] = i;
    m_pGlyphs->SetIconsFromBitmap(&bmpGlyphs, ids, 11, CSize(12, 12), tkImageNormal, FALSE);
  }
  // A virtual call in a constructor runs this class's version. An override in a derived class
  // takes effect only from the next refresh.
  RefreshMetrics();
}

CTKReportPaintManager::~CTKReportPaintManager() {
  m_pHeaderHeightFormula.Reset();
  m_pGlyphs.Reset();
  m_pHyperlinkStyle.Reset();
  m_pHyperlinkHoverStyle.Reset();
  // A raw pointer with no owner object, so it has to be released by hand. m_pColumnStyle needs no
  // line here, since its unique_ptr frees it after the body.
  MarkupReleaseElement(m_pGroupByHintElement);
  delete m_themeHeader;
  delete m_themeButton;
  delete m_themeCombo;
  delete m_themeSpin;
}

// ---- fonts ----

CSize CTKReportPaintManager::MeasureSpace(CFont* pFont) {
  // A null window gives a DC of the whole screen, so fonts can be measured before the control has
  // a window.
  CWindowDC dc(nullptr);
  CFont* pOld = dc.SelectObject(pFont);
  const CSize size = dc.GetTextExtent(u" ", 1);
  // The font must be out of the DC before it goes: the callers later delete these fonts, and GDI
  // does not want a font deleted while it is selected.
  dc.SelectObject(pOld);
  return size;
}

void CTKReportPaintManager::SetTextFont(const LOGFONTW& lf) {
  // The old handles are dropped first, because a CFont must be empty before a new font is created
  // in it.
  m_fontText.DeleteObject();
  m_fontBoldText.DeleteObject();
  m_fontText.CreateFontIndirect(&lf);
  LOGFONTW bold = lf;
  bold.lfWeight = FW_BOLD;
  m_fontBoldText.CreateFontIndirect(&bold);
  const CSize size = MeasureSpace(&m_fontText);
  // A space 13 high gives 17, raised to the minimum of 18; one 16 high gives 20. This overwrites a
  // height set by SetRowHeightDefault, and a later SetMinRowHeight has no effect until the font is
  // set again.
  m_nRowHeight = std::max(m_nMinRowHeight, static_cast<int>(size.cy) + 4);
}

void CTKReportPaintManager::SetCaptionFont(const LOGFONTW& lf) {
  m_fontCaption.DeleteObject();
  m_fontCaption.CreateFontIndirect(&lf);
  const CSize size = MeasureSpace(&m_fontCaption);
  // Header and footer get the same height, replacing values from SetHeaderHeight and
  // SetFooterHeight. With the default formula a space 13 high gives 22.
  m_nHeaderHeight = m_nFooterHeight = m_pHeaderHeightFormula->Compute(size.cy);
}

// ---- colours ----

void CTKReportPaintManager::RefreshMetrics() {
  // Comes first so that the system colours and the theme read below are current.
  RefreshColorManager();
  CTKColorManager* cm = GetColorManager();

  m_clrBtnFace.SetStandardValue(cm->GetColor(COLOR_BTNFACE));
  m_clrBtnText.SetStandardValue(cm->GetColor(COLOR_BTNTEXT));
  m_clrControlDark.SetStandardValue(cm->GetColor(COLOR_BTNSHADOW));
  m_clrHighlight.SetStandardValue(cm->GetColor(COLOR_HIGHLIGHT));
  m_clrHighlightText.SetStandardValue(cm->GetColor(COLOR_HIGHLIGHTTEXT));
  m_clrWindowText.SetStandardValue(cm->GetColor(COLOR_WINDOWTEXT));
  m_clrControlLightLight.SetStandardValue(cm->GetColor(COLOR_BTNHIGHLIGHT));
  m_clrControlBack.SetStandardValue(cm->GetColor(COLOR_WINDOW));

  // These take their values from the colours set just above, so the two blocks cannot be swapped.
  m_clrIndentControl.SetStandardValue(m_clrBtnFace);
  m_clrHeaderControl.SetStandardValue(m_clrBtnFace);
  m_clrGroupShadeBack.SetStandardValue(m_clrBtnFace);
  m_clrSelectedRow.SetStandardValue(m_clrBtnFace);
  m_clrCaptionText.SetStandardValue(m_clrBtnText);
  m_clrGroupShadeText.SetStandardValue(m_clrBtnText);
  m_clrSelectedRowText.SetStandardValue(m_clrBtnText);
  m_clrGridLine.SetStandardValue(m_clrControlDark);
  m_clrGroupShadeBorder.SetStandardValue(m_clrControlDark);
  m_clrGroupRowText.SetStandardValue(m_clrControlDark);
  m_clrGroupBoxBack.SetStandardValue(m_clrControlDark);
  m_clrGroupBoxText.SetStandardValue(m_clrControlDark);
  m_clrGradientColumnSeparator.SetStandardValue(m_clrControlDark);
  m_clrItemShade.SetStandardValue(RGB(245, 245, 245));
  m_clrHotDivider.SetStandardValue(RGB(255, 0, 0));

  // The theme classes are opened again at each refresh, so that the handles follow a change of
  // visual style.
  m_themeHeader->OpenThemeData(nullptr, u"HEADER");
  m_themeButton->OpenThemeData(nullptr, u"BUTTON");
  m_themeCombo->OpenThemeData(nullptr, u"COMBOBOX");
  m_themeSpin->OpenThemeData(nullptr, u"SPIN");
  m_nGroupGridLineStyle = 4;

  const TKColorScheme theme = cm->GetCurrentTheme();
  // Scheme colours replace some of the system colours set above. When they are disabled or the
  // theme has none, the system colours stay.
  if (!cm->IsLunaColorsDisabled() && TKHasSchemeColors(theme)) {
    if (theme == TKColorScheme::LunaOlive) {
      m_clrGroupShadeBorder.SetStandardValue(RGB(181, 196, 143));
      m_clrGroupShadeBack.SetStandardValue(RGB(175, 186, 145));
      m_clrGroupRowText.SetStandardValue(RGB(115, 137, 84));
      m_clrGridLine.SetStandardValue(RGB(234, 233, 225));
    } else if (theme == TKColorScheme::LunaSilver) {
      m_clrGroupShadeBorder.SetStandardValue(RGB(165, 164, 189));
      m_clrGroupShadeBack.SetStandardValue(RGB(229, 229, 235));
      m_clrGroupRowText.SetStandardValue(RGB(112, 111, 145));
      m_clrGridLine.SetStandardValue(RGB(229, 229, 235));
    } else {
      // Taken for every theme with scheme colours other than olive and silver.
      m_clrGroupShadeBorder.SetStandardValue(RGB(123, 164, 224));
      m_clrGroupShadeBack.SetStandardValue(RGB(190, 218, 251));
      m_clrGroupRowText.SetStandardValue(RGB(55, 104, 185));
      m_clrGridLine.SetStandardValue(RGB(234, 233, 225));
    }
    m_clrIndentControl.SetStandardValue(RGB(253, 238, 201));
  }

  // Runs after the common colours are set, so the column style can build on them or replace them.
  m_pColumnStyle->RefreshColors(this);

  // The cached brushes may carry the old colours, so they are dropped here.
  m_brushVeriticalGrid.DeleteObject();
  m_brushHorizontalGrid.DeleteObject();
  m_brushTreeStructure.DeleteObject();
  m_brushGroupGridLine.DeleteObject();
  // Set after the column style has run, so this value wins over one the style may have given.
  m_clrFreezeColsDivider.SetStandardValue(RGB(0, 0, 222));

  LOGFONTW lf{};
  // Makes the caption font again from its own description, mainly to recompute the header and
  // footer heights. A height set by SetHeaderHeight or SetFooterHeight is therefore lost at each
  // refresh, including those from SetColumnStyle and SetThemeBaseColor. The text font and the row
  // height are left alone.
  if (m_fontCaption.GetSafeHandle() && m_fontCaption.GetLogFont(&lf)) SetCaptionFont(lf);
}

COLORREF CTKReportPaintManager::BlendColor(COLORREF clrFrom, COLORREF clrTo, double dAlpha) {
  // An alpha of 0 gives the first colour and 1 the second. From 200 to 100 at 0.25 gives 175; from
  // 10 to 20 gives 12.5, cut to 12. Alpha should stay within 0 to 1, as RGB keeps only the low
  // byte of each channel.
  auto channel = [dAlpha](int from, int to) { return static_cast<int>(from - dAlpha * (from - to)); };
  return RGB(channel(GetRValue(clrFrom), GetRValue(clrTo)), channel(GetGValue(clrFrom), GetGValue(clrTo)),
             channel(GetBValue(clrFrom), GetBValue(clrTo)));
}

// ---- switches ----

void CTKReportPaintManager::SetGridStyle(BOOL bVertical, TKReportGridStyle style) {
  if (bVertical) {
    m_verticalGridStyle = style;
    m_brushVeriticalGrid.DeleteObject();
  } else {
    m_horizontalGridStyle = style;
    m_brushHorizontalGrid.DeleteObject();
  }
}

BOOL CTKReportPaintManager::IsGridVisible(int nDirection) const {
  if (nDirection == 0) return m_horizontalGridStyle != TKReportGridStyle::NoLines;
  if (nDirection == 1) return m_verticalGridStyle != TKReportGridStyle::NoLines;
  return FALSE;
}

BOOL CTKReportPaintManager::IsColumnHotTrackingEnabled() {
  // Both the switch and the current column style have to allow it.
  return m_bHotTracking && m_pColumnStyle->IsHotTrackingEnabled(this);
}

void CTKReportPaintManager::SetColumnStyle(TKReportColumnStyle style) {
  m_columnStyle = style;
  m_pColumnStyle = TKCreateReportColumnStyle(style);
  // The new style has to apply its colours, and the common ones must first be set back from what
  // the old style made of them.
  RefreshMetrics();
}

// ---- measuring ----

int CTKReportPaintManager::GetPreviewLinesCount(CDC* pDC, const CRect& rc, const CString& strText) {
  // The width is a divisor below, so an empty rectangle ends here. The text is measured in the
  // font already selected in the DC.
  if (rc.Width() < 1 || !pDC) return 0;
  const CSize extent = pDC->GetTextExtent(strText);
  // Skips the costly layout of long texts. With a width of 100 and a limit of 3, an extent of 450
  // gives 4 and returns 3 at once; 399 gives 3 and is laid out.
  if (extent.cx / rc.Width() > m_nMaxPreviewLines) return m_nMaxPreviewLines;
  CRect rcCalc(0, 0, rc.Width(), 0);
  pDC->DrawText(strText, &rcCalc, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  // At least 1, since it is the divisor of the next line.
  const int lineHeight = std::max(1, static_cast<int>(pDC->GetTextExtent(u" ", 1).cy));
  return std::min(m_nMaxPreviewLines, rcCalc.Height() / lineHeight);
}

int CTKReportPaintManager::CalcColumnCaptionHeight(CDC* pDC, CTKReportColumn* pColumn, int nTotalWidth) {
  // 8 stands for a caption with nothing to measure. GetHeaderHeight takes the maximum, so it has
  // no effect on a header already that high.
  if (!pDC || !pColumn) return 8;
  const BOOL printing = pDC->IsPrinting();
  // On a printer the column takes its share of nTotalWidth, unless screen widths are to be kept.
  int width = (printing && !m_bColumnWidthWYSIWYG) ? pColumn->GetPrintWidth(nTotalWidth) : pColumn->GetWidth();
  CRect rcColumn(0, 0, width, 0);
  // The host comes from m_pControl, not from the control passed to GetHeaderHeight, so
  // SetReportControl must have been called before a column with an icon is measured.
  CTKReportDataHost* host = TKGetReportDataHost(m_pControl);
  if (pColumn->GetMarkupUIElement() == nullptr) rcColumn.left += pColumn->GetIndent();
  if (pColumn->GetIconID() != -1) rcColumn.left += host->GetHeaderIconWidth(pColumn, pColumn->GetIconID()) + 2;
  CRect rcText(rcColumn.left + 3, 0, rcColumn.right - 3, 0);
  const CString caption = pColumn->GetCaption();
  if (caption.IsEmpty() || rcText.Width() <= 0) return 8;

  CFont* pOld = pDC->SelectObject(&m_fontCaption);
  const int textWidth = pDC->GetTextExtent(caption).cx;
  // Keeps 11 pixels beside the text for the sort arrow when both fit on one line: a text of 60 in
  // a room of 100 is narrowed to 71. In a tighter column the full width stays.
  if (m_nSortArrowPlacement != 2 && pColumn->IsSortable() && pColumn->IsSorted() && rcText.Width() > textWidth + 11)
    rcText.right = rcText.left + textWidth + 11;
  const BOOL wordBreak = (pColumn->GetHeaderAlignment() & DT_WORDBREAK) != 0;
  const UINT flags = wordBreak ? DT_WORDBREAK | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | DT_WORD_ELLIPSIS
                               : DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
  // With DT_CALCRECT nothing is drawn; rcText receives the size needed, and its height is used
  // below.
  pDC->DrawText(caption, &rcText, DT_CALCRECT | flags);
  pDC->SelectObject(pOld);
  return m_pHeaderHeightFormula->Compute(rcText.Height());
}

int CTKReportPaintManager::GetHeaderHeight(CTKReportControl* pControl, CDC* pDC, int nTotalWidth) {
  // In fixed mode, the default, captions and icons are not looked at and the stored height holds.
  if (m_bFixedRowHeight || !pControl || !pDC) return m_nHeaderHeight;
  CTKReportDataHost* host = TKGetReportDataHost(pControl);
  CTKReportColumns* columns = host->GetColumns();
  int height = m_nHeaderHeight;
  if (!columns) return height;
  for (int i = 0; i < columns->GetCount(); i++) {
    CTKReportColumn* column = columns->GetAt(i);
    if (!column || !column->IsVisible()) continue;
    // Only wrapping captions can need more lines, so single-line ones rely on m_nHeaderHeight. Two
    // lines of 13 measure 26, which the default formula turns into 36.
    if (column->GetHeaderAlignment() & DT_WORDBREAK)
      height = std::max(height, CalcColumnCaptionHeight(pDC, column, nTotalWidth));
    if (column->GetIconID() != -1) height = std::max(height, ColumnIconHeight(column) + 2);
  }
  return height;
}

int CTKReportPaintManager::GetFooterHeight(CTKReportControl* pControl, CDC* pDC, int nTotalWidth) {
  if (!pControl || !pDC) return m_nFooterHeight;
  CTKReportColumns* columns = TKGetReportDataHost(pControl)->GetColumns();
  // With a control and a DC the floor is 22, not m_nFooterHeight.
  int height = 22;
  if (!columns) return height;
  for (int i = 0; i < columns->GetCount(); i++) {
    CTKReportColumn* column = columns->GetAt(i);
    if (!column || !column->IsVisible()) continue;
    // Fixed row height also keeps footers on a single line, whatever their alignment says.
    const BOOL wordBreak = !m_bFixedRowHeight && (column->GetFooterAlignment() & DT_WORDBREAK);
    CRect rc(3, 0, column->GetWidth() - 3, 22);
    CFont* pFont = column->GetFont() ? column->GetFont() : &m_fontCaption;
    CFont* pOld = pDC->SelectObject(pFont);
    pDC->DrawText(column->GetFooterText(), &rc,
                  DT_CALCRECT | (wordBreak ? DT_WORDBREAK : DT_SINGLELINE) | DT_VCENTER | DT_NOPREFIX);
    pDC->SelectObject(pOld);
    // 8 pixels of room around the text: one line of 13 gives 21 and stays at 22, two lines give
    // 34.
    height = std::max(height, rc.Height() + 8);
  }
  return height;
}

// ---- printing ----

int CTKReportPaintManager::GetPrintPageWidth() {
  // 0 means not measured yet, so a failed attempt is not remembered and the next call tries again.
  if (m_nPrintPageWidth != 0) return m_nPrintPageWidth;
  CWinApp* app = AfxGetApp();
  PRINTDLGW pd;
  pd.Flags = PD_RETURNDC | PD_RETURNDEFAULT;
  if (!app || !app->GetPrinterDeviceDefaults(&pd) || !pd.hDC) return 0;
  CDC printer;
  printer.Attach(pd.hDC);
  printer.m_bPrinting = TRUE;
  m_nPrintPageWidth = MeasurePrintPageWidth(&printer);
  printer.DeleteDC();
  return m_nPrintPageWidth;
}

int CTKReportPaintManager::MeasurePrintPageWidth(CDC* pPrinterDC) {
  if (!pPrinterDC) return 0;
  CTKReportViewPrintOptions options;
  // The margins are taken in the units of the screen, because the page width they are subtracted
  // from is in screen pixels too. A page 4800 dots wide at 600 per inch is 8 inches, or 768
  // pixels, before the margins.
  CWindowDC screen(nullptr);
  const CRect margins = options.GetMarginsDeviceUnits(&screen);
  return TKCalcPrintPageWidth(pPrinterDC->GetDeviceCaps(HORZRES), pPrinterDC->GetDeviceCaps(LOGPIXELSX),
                              margins.left + margins.right);
}
