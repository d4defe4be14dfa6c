/*
 * Lays out and draws the three-column header and footer of a printed page and keeps the margins
 * that go with them. FormatTexts expands the format string into the left, center and right texts;
 * Draw measures those through CalcColumnSizes, fits the caller's rectangle to the result and
 * paints. A changed format string therefore shows only after FormatTexts has run again. The
 * options object creates both bands and supplies their locale, which also decides the unit of the
 * margins.
 */
#include "toolkit/common/printoptions.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "platform/base/systime.h"
#include "platform/base/wstr.h"
#include "platform/framework/afxgdi.h"
#include "platform/framework/afxprint.h"
#include "platform/system/locale.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/scopeddc.h"

IMPLEMENT_DYNAMIC(CTKPrintOptions, CCmdTarget)
IMPLEMENT_DYNAMIC(CTKPrintPageHeaderFooter, CCmdTarget)

namespace {

// Stands for an escaped ampersand while the codes are replaced, so "&&p" ends as the text "&p" and
// not as a page number.
constexpr WCHAR kAmpersandStandIn = 0x0001;
constexpr int kDateTimeBufferSize = 200;
constexpr int kMeasureHeight = 32000;
constexpr int kBandGap = 3;
constexpr int kColumnStep = 15;

// Trimming one side is enough, as a text of white space alone is then empty.
bool IsBlankText(const CString& text) {
  CString trimmed = text;
  trimmed.TrimLeft();
  return trimmed.IsEmpty();
}

// Rounds up for positive values: a text 100 wide in a column of 30 needs 3 + 1 = 4 lines, one of
// 90 needs 3.
int CeilDiv(int value, int divisor) { return value / divisor + (value % divisor ? 1 : 0); }

// The height of a text wrapped in a column `width` wide, measured with the
// flags it is drawn with.
int MeasureHeight(CDC* pDC, const CString& text, int width, UINT align) {
  CRect rect(0, 0, width, kMeasureHeight);
  return pDC->DrawText(text, &rect, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | align);
}

}  // namespace

// ---- the page header and footer ------------------------------------------------------------------

CTKPrintPageHeaderFooter::CTKPrintPageHeaderFooter(CTKPrintOptions* owner, BOOL header)
    : m_bHeader(header), m_pOwner(owner) {
  Clear();
}

// The header flag and the owner are not copied, so a footer set from a header still behaves as a
// footer.
void CTKPrintPageHeaderFooter::Set(const CTKPrintPageHeaderFooter* other) {
  if (!other || other == this) return;
  m_lfFont = other->m_lfFont;
  m_clrText = other->m_clrText;
  m_strFormatString = other->m_strFormatString;
  m_strLeft = other->m_strLeft;
  m_strCenter = other->m_strCenter;
  m_strRight = other->m_strRight;
}

void CTKPrintPageHeaderFooter::Clear() {
  CTKDrawHelpers::GetIconLogFont(&m_lfFont);
  m_clrText = 0;
  m_strFormatString.Empty();
  m_strLeft.Empty();
  m_strCenter.Empty();
  m_strRight.Empty();
}

// Looks at the split texts, not the format string: a band with a new format still counts as empty
// until FormatTexts fills it.
BOOL CTKPrintPageHeaderFooter::IsEmpty() const {
  return m_strLeft.IsEmpty() && m_strCenter.IsEmpty() && m_strRight.IsEmpty();
}

void CTKPrintPageHeaderFooter::FormatTexts(CPrintInfo* pInfo, LPCTSTR windowTitle, int virtualPageCount) {
  // Without a format string the three texts stay as they are, so texts set directly are kept.
  if (m_strFormatString.IsEmpty() || !pInfo) return;
  const LCID locale = m_pOwner ? m_pOwner->GetLocaleId() : LOCALE_USER_DEFAULT;
  const WCHAR standIn[2] = {kAmpersandStandIn, 0};

  CString format = m_strFormatString;
  // This must come before the other replacements, or the second ampersand of a pair could be read
  // as the start of a code.
  format.Replace(u"&&", standIn);

  CString page;
  // Page 3 with a virtual count of 2 becomes "3-2".
  if (virtualPageCount > 0) page.Format(u"%d-%d", static_cast<int>(pInfo->m_nCurPage), virtualPageCount);
  else page.Format(u"%d", static_cast<int>(pInfo->m_nCurPage));
  format.Replace(u"&p", page);

  CString count(u"*");
  // 0xFFFF is the framework's mark for an open-ended page range, shown as "*".
  if (pInfo->GetMaxPage() != 0xFFFF) count.Format(u"%d", static_cast<int>(pInfo->GetMaxPage()));
  format.Replace(u"&P", count);

  format.Replace(u"\\n", u"\n");

  // The split comes before the title goes in, so a title containing "&b" cannot open another
  // column. The title also follows the dates, which keeps a "&d" inside it as plain text.
  SplitFormat(format);
  CString* texts[3] = {&m_strLeft, &m_strCenter, &m_strRight};
  for (CString* text : texts) ExpandDateTime(*text, locale);
  if (windowTitle)
    for (CString* text : texts) text->Replace(u"&w", windowTitle);
  // Last of all, so the restored ampersands are not taken for codes.
  for (CString* text : texts) text->Replace(standIn, u"&");
}

void CTKPrintPageHeaderFooter::SplitFormat(const CString& format) {
  m_strLeft.Empty();
  m_strCenter.Empty();
  m_strRight.Empty();
  CString rest = format;
  // "A&bB&bC" gives A, B and C. Without a separator everything is left text, and a third "&b"
  // stays in the right text.
  int separator = rest.Find(u"&b");
  if (separator < 0) {
    m_strLeft = rest;
    return;
  }
  if (separator > 0) m_strLeft = rest.Left(separator);
  rest = rest.Mid(separator + 2);
  separator = rest.Find(u"&b");
  if (separator < 0) {
    m_strCenter = rest;
    return;
  }
  if (separator > 0) m_strCenter = rest.Left(separator);
  m_strRight = rest.Mid(separator + 2);
}

void CTKPrintPageHeaderFooter::ExpandDateTime(CString& text, LCID locale) {
  // Read once, so the date and time codes of one text agree.
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  WCHAR buffer[kDateTimeBufferSize];
  struct Code {
    LPCWSTR code;
    bool date;
    DWORD flags;
  };
  const Code codes[] = {{u"&d", true, DATE_SHORTDATE},
                        {u"&D", true, DATE_LONGDATE},
                        {u"&t", false, 0},
                        {u"&T", false, TIME_NOTIMEMARKER | TIME_FORCE24HOURFORMAT}};
  for (const Code& c : codes) {
    // Emptied for each code, so that a failed call does not insert the result of the code before
    // it.
    buffer[0] = 0;
    if (c.date) ::GetDateFormatW(locale, c.flags, &now, nullptr, buffer, kDateTimeBufferSize);
    else ::GetTimeFormatW(locale, c.flags, &now, nullptr, buffer, kDateTimeBufferSize);
    buffer[kDateTimeBufferSize - 1] = 0;
    text.Replace(c.code, buffer);
  }
}

int CTKPrintPageHeaderFooter::CalcSingleColumnSize(CDC* pDC, int width, const CString& left, const CString& center,
                                                   const CString& right, CSize* sizes) {
  // Answers -1 unless exactly one text is not blank, and leaves sizes untouched in that case, so
  // the caller can go on to the column search.
  const CString* texts[3] = {&left, &center, &right};
  int only = -1;
  for (int i = 0; i < 3; ++i) {
    if (IsBlankText(*texts[i])) continue;
    if (only >= 0) return -1;
    only = i;
  }
  if (only < 0) return -1;
  static const UINT kAlign[3] = {DT_LEFT, DT_CENTER, DT_RIGHT};
  for (int i = 0; i < 3; ++i) sizes[i] = CSize(0, 0);
  const int height = MeasureHeight(pDC, *texts[only], width, kAlign[only]);
  // The only text gets the whole width and the others none, so it wraps later than it would in a
  // third of the band.
  sizes[only] = CSize(width, height);
  return height;
}

int CTKPrintPageHeaderFooter::CalcColumnSizes(CDC* pDC, int width, const CString& left, const CString& center,
                                              const CString& right, CSize* sizes) {
  for (int i = 0; i < 3; ++i) sizes[i] = CSize(0, 0);
  // A band without width (an empty or inverted rectangle) holds no text.
  if (!pDC || !pDC->GetSafeHdc() || width <= 0) return 0;

  const int single = CalcSingleColumnSize(pDC, width, left, center, right, sizes);
  if (single >= 0) return single;

  const int wl = pDC->GetTextExtent(left).cx;
  const int wc = pDC->GetTextExtent(center).cx;
  const int wr = pDC->GetTextExtent(right).cx;
  if (wl == 0 && wc == 0 && wr == 0) return 0;
  // An empty text counts as one unit wide, hence one line, and does not upset the comparison of
  // line counts.
  const int extentLeft = std::max(wl, 1), extentCenter = std::max(wc, 1), extentRight = std::max(wr, 1);

  // Column widths in steps of 15 from a ninth of the band, the fewest lines
  // first, then the columns closest to thirds. Below nine units a ninth is
  // nothing, so every column keeps at least one unit.
  const int minimum = std::max(width / 9, 1);
  // In a band of 90 the minimum is 10 and the third 30. Three texts 20 wide end with columns of
  // 25, 25 and 40: one line each and a deviation of 20. The equal deviation of 25, 40 and 25 comes
  // later and does not replace it.
  const int third = width / 3;
  int best = INT_MAX, bestDeviation = INT_MAX;
  // These widths stand for bands of 1 to 3 units, where the loop below does not run.
  int xlBest = 1, xcBest = 1, xrBest = 1;
  int step = 0;
  for (int xl = minimum; xl <= width / 2 - minimum; xl += kColumnStep, ++step) {
    // The limit drops by 15 with each step of the left column, which keeps the right column from
    // falling below the minimum.
    for (int xc = minimum; xc <= width - 2 * minimum - kColumnStep * step; xc += kColumnStep) {
      const int xr = width - xl - xc;
      const int linesCenter = CeilDiv(extentCenter, xc);
      // A wider center may need fewer lines, so the search goes on. The right column only shrinks
      // as the center grows, so too many lines there end the inner loop.
      if (linesCenter > best) continue;
      const int linesRight = CeilDiv(extentRight, xr);
      if (linesRight > best) break;
      const int lines = std::max({CeilDiv(extentLeft, xl), linesCenter, linesRight});
      const int deviation = std::abs(third - xr) + std::abs(third - xc) + std::abs(third - xl);
      if (lines < best || (lines == best && deviation < bestDeviation)) {
        best = lines;
        bestDeviation = deviation;
        xlBest = xl;
        xcBest = xc;
        xrBest = xr;
      }
    }
  }

  // The search divided plain extents and ignored word breaks, so the real heights are measured now
  // at the chosen widths.
  sizes[0] = CSize(xlBest, MeasureHeight(pDC, left, xlBest, DT_LEFT));
  sizes[1] = CSize(xcBest, MeasureHeight(pDC, center, xcBest, DT_CENTER));
  sizes[2] = CSize(xrBest, MeasureHeight(pDC, right, xrBest, DT_RIGHT));
  return std::max({sizes[0].cy, sizes[1].cy, sizes[2].cy});
}

void CTKPrintPageHeaderFooter::Draw(CDC* pDC, CRect& rect, BOOL measureOnly) {
  if (!pDC || !pDC->GetSafeHdc()) return;
  CFont font;
  font.CreateFontIndirect(&m_lfFont);
  // Set up before measuring, because the extents depend on the font. Being declared after font, it
  // is destroyed first, while the font still exists.
  CTKFontDC fontDC(pDC, &font, m_clrText);

  CSize sizes[3];
  const int height = CalcColumnSizes(pDC, rect.Width(), m_strLeft, m_strCenter, m_strRight, sizes);
  const int band = height > 0 ? height + kBandGap : 0;
  // A header keeps its top edge and a footer its bottom edge. With a text height of 20 the band is
  // 23: a header at 100 ends at 123, a footer ending at 500 starts at 477. Without text the band
  // closes to nothing.
  if (m_bHeader) rect.bottom = rect.top + band;
  else rect.top = rect.bottom - band;
  // The caller's rectangle is already adjusted here, which is the result of a measuring call.
  if (measureOnly) return;

  const int oldMode = pDC->SetBkMode(TRANSPARENT);
  const UINT flags = DT_WORDBREAK | DT_NOPREFIX;
  CRect column(rect.left, rect.top, rect.left + sizes[0].cx, rect.bottom);
  pDC->DrawText(m_strLeft, &column, flags | DT_LEFT);
  column = CRect(rect.left + sizes[0].cx, rect.top, rect.left + sizes[0].cx + sizes[1].cx, rect.bottom);
  pDC->DrawText(m_strCenter, &column, flags | DT_CENTER);
  // Placed from the right edge, so any units the column widths leave over fall between center and
  // right.
  column = CRect(rect.right - sizes[2].cx, rect.top, rect.right, rect.bottom);
  pDC->DrawText(m_strRight, &column, flags | DT_RIGHT);
  pDC->SetBkMode(oldMode);
}

// ---- the options ---------------------------------------------------------------------------------

CTKPrintOptions::CTKPrintOptions() {
  // The margins are thousandths of an inch or hundredths of a millimetre, so the defaults are half
  // an inch or 10 mm.
  const int margin = UsesInchMeasure() ? 500 : 1000;
  m_rcMargins.SetRect(margin, margin, margin, margin);
  m_pPageHeader = CTKRefPtr<CTKPrintPageHeaderFooter>::Adopt(new CTKPrintPageHeaderFooter(this, TRUE));
  m_pPageFooter = CTKRefPtr<CTKPrintPageHeaderFooter>::Adopt(new CTKPrintPageHeaderFooter(this, FALSE));
}

CTKPrintOptions::~CTKPrintOptions() {
  // The header goes first, as it was made first.
  m_pPageHeader.Reset();
  m_pPageFooter.Reset();
}

BOOL CTKPrintOptions::UsesInchMeasure() {
  WCHAR value[8] = {};
  // A locale that cannot be read counts as metric.
  if (!::GetLocaleInfoW(GetLocaleId(), LOCALE_IMEASURE, value, 8)) return FALSE;
  return _wtoi(value) != 0;
}

CRect CTKPrintOptions::GetMarginsHundredthsMm() {
  CRect margins = m_rcMargins;
  if (UsesInchMeasure()) {
    // Multiplying first keeps the precision of whole numbers: 500 * 254 / 100 is 1270, or 12.7 mm.
    margins.left = margins.left * 254 / 100;
    margins.top = margins.top * 254 / 100;
    margins.right = margins.right * 254 / 100;
    margins.bottom = margins.bottom * 254 / 100;
  }
  return margins;
}

CRect CTKPrintOptions::GetMarginsDeviceUnits(CDC* pDC) {
  if (!pDC || !pDC->GetSafeHdc()) return CRect(0, 0, 0, 0);
  const CRect margins = GetMarginsHundredthsMm();
  // The rectangle holds four distances, not corners. They are paired as sizes so that left and
  // right convert by the horizontal scale, top and bottom by the vertical one.
  CSize topLeft(margins.left, margins.top), bottomRight(margins.right, margins.bottom);
  pDC->HIMETRICtoLP(&topLeft);
  pDC->HIMETRICtoLP(&bottomRight);
  return CRect(topLeft.cx, topLeft.cy, bottomRight.cx, bottomRight.cy);
}

LCID CTKPrintOptions::GetLocaleId() { return LOCALE_USER_DEFAULT; }

void CTKPrintOptions::CopyFrom(const CTKPrintOptions* other) {
  if (!other || other == this) return;
  m_rcMargins = other->m_rcMargins;
  m_bFirstSwitch = other->m_bFirstSwitch;
  m_bSecondSwitch = other->m_bSecondSwitch;
  // The bands take over contents only, so each object keeps its own two bands, and these keep
  // their owner.
  m_pPageHeader->Set(other->m_pPageHeader.Get());
  m_pPageFooter->Set(other->m_pPageFooter.Get());
}
