/*
 * Implements the typed cells of a report, which turn a stored value into a caption, order
 * themselves against another item, take edited text back and exchange the value after the base
 * item's properties. For text, number, date and variant items a stored caption is returned before
 * the value is looked at. Rejected input leaves the old value in place. On the paint side, the
 * percent, preview and icon items work on the draw arguments and metrics passed to them; percent
 * and icon items then hand the adjusted text or rectangle to the base drawing, so the changes must
 * be made before that call.
 */
#include "toolkit/report/reportitemtypes.h"

#include <typeinfo>
#include <utility>

#include "platform/system/locale.h"
#include "platform/system/msgbox.h"
#include "platform/window/winuser.h"
#include "toolkit/common/propexchange.h"
#include "toolkit/common/propexchangeschema.h"
#include <algorithm>

#include "platform/framework/afxgdi.h"
#include "toolkit/common/refptr.h"
#include "toolkit/common/scopeddc.h"
#include "toolkit/markup/markupcontext.h"
#include "toolkit/report/reportcolumn.h"
#include "toolkit/report/reportcontrol.h"
#include "toolkit/report/reportpaintmanager.h"
#include "toolkit/report/reportrow.h"
#include "toolkit/report/reportformat.h"
#include "toolkit/report/reporthyperlink.h"
#include "toolkit/report/reportitemeditoptions.h"
#include "toolkit/report/reportlocale.h"
#include "toolkit/report/reportrecord.h"
#include "toolkit/report/reportrecords.h"
#include "toolkit/report/reportsortkeys.h"

// Registering the classes by name lets an archive create the right item on load, which needs a
// constructor callable without arguments. VERSIONABLE_SCHEMA lets MFC read an object stored under
// another schema number instead of throwing.
IMPLEMENT_SERIAL(CTKReportRecordItemText, CTKReportRecordItem, VERSIONABLE_SCHEMA | kTKSchemaCurrent)
IMPLEMENT_SERIAL(CTKReportRecordItemNumber, CTKReportRecordItem, VERSIONABLE_SCHEMA | kTKSchemaCurrent)
IMPLEMENT_SERIAL(CTKReportRecordItemPercentNumber, CTKReportRecordItemNumber, VERSIONABLE_SCHEMA | kTKSchemaCurrent)
IMPLEMENT_SERIAL(CTKReportRecordItemDateTime, CTKReportRecordItem, VERSIONABLE_SCHEMA | kTKSchemaCurrent)
IMPLEMENT_SERIAL(CTKReportRecordItemPreview, CTKReportRecordItem, VERSIONABLE_SCHEMA | kTKSchemaCurrent)
IMPLEMENT_SERIAL(CTKReportRecordItemIcon, CTKReportRecordItem, VERSIONABLE_SCHEMA | kTKSchemaCurrent)
IMPLEMENT_SERIAL(CTKReportRecordItemVariant, CTKReportRecordItem, VERSIONABLE_SCHEMA | kTKSchemaCurrent)

// A grid holds many items per row, each in a slot of its size: a plain
// item 64 bytes, a number 72, a text 72 (its text lies in a block of its own).
static_assert(sizeof(void*) != 8 || (sizeof(CTKReportRecordItem) <= 64 && sizeof(CTKReportRecordItemNumber) <= 72 &&
                                     sizeof(CTKReportRecordItemText) <= 72),
              "a report item outgrew its size class");

// ---- text -------------------------------------------------------------------------------------

CTKReportRecordItemText::CTKReportRecordItemText(LPCTSTR szText) { SetValue(szText); }

CTKReportRecordItemText::CTKReportRecordItemText(CString text) { SetValue(std::move(text)); }

CString CTKReportRecordItemText::GetCaption(CTKReportColumn*) {
  if (!GetStoredCaption().IsEmpty()) return GetStoredCaption();
  // With the plain "%s" format the result is the text itself, so the formatter is skipped.
  if (FormatString() == u"%s") return m_strText.Get();
  return TKFormatText(FormatString(), m_strText.Get());
}

int CTKReportRecordItemText::Compare(CTKReportColumn* pColumn, CTKReportRecordItem* pItem) {
  // Two plain text items (no caption, no priority, "%s", no derived caption)
  // show their texts: compare those without copying them.
  auto* other = dynamic_cast<CTKReportRecordItemText*>(pItem);
  // The exact type is tested, not just the dynamic_cast, because a derived item may override
  // GetCaption and this path never calls it.
  if (other && typeid(*this) == typeid(CTKReportRecordItemText) && typeid(*other) == typeid(CTKReportRecordItemText) &&
      SortPriorityAsSet() == -1 && other->SortPriorityAsSet() == -1 && GetStoredCaption().IsEmpty() &&
      other->GetStoredCaption().IsEmpty() && FormatString() == u"%s" && other->FormatString() == u"%s") {
    // The base collection compares as the sort keys do: no copies.
    CTKReportRecords* records = m_pRecord ? m_pRecord->GetRecords() : nullptr;
    // A derived collection goes through the item's CompareCaptions instead, at the cost of copying
    // both texts. An item without a collection takes the direct path with the last argument false,
    // the same as for a case-sensitive collection.
    if (!records || typeid(*records) == typeid(CTKReportRecords))
      return CTKReportItemSortKeys::CompareCaptions(m_strText.View(), other->m_strText.View(),
                                                    records && !records->IsCaseSensitive());
    return CompareCaptions(m_strText.Get(), other->m_strText.Get());
  }
  return CTKReportRecordItem::Compare(pColumn, pItem);
}

void CTKReportRecordItemText::SetValue(LPCTSTR szText) { SetValue(CString(szText ? szText : u"")); }

void CTKReportRecordItemText::SetValue(CString text) {
  // A text without marks needs no link collection.
  if (text.Find(u"[url") < 0 && !Extra().pHyperlinks) {
    // The parser may be skipped only while the item has no link collection. Once it has one, each
    // new text is parsed, with or without marks, because the existing links belong to the old
    // text.
    m_strText.Assign(text.View());
    return;
  }
  m_strText.Assign(TKParseHyperlinks(this, text).View());
}

void CTKReportRecordItemText::OnEditChanged(TK_REPORTRECORDITEM_ARGS* pItemArgs, LPCTSTR szText) {
  // The value is stored first, so the base handler already runs with the new text in place.
  SetValue(szText);
  CTKReportRecordItem::OnEditChanged(pItemArgs, szText);
}

void CTKReportRecordItemText::DoPropExchange(CTKPropExchange* pPX) {
  CTKReportRecordItem::DoPropExchange(pPX);
  // The exchange works on a CString copy of the packed text, which is written back on loading
  // alone. It is assigned directly and not through SetValue, so loading does not parse link marks.
  CString text = m_strText.Get();
  PropExchangeStringDefault(pPX, u"Text", &text, u"");
  if (pPX->IsLoading()) m_strText.Assign(text.View());
}

// ---- number -----------------------------------------------------------------------------------

CTKReportRecordItemNumber::CTKReportRecordItemNumber(double dValue) : m_dValue(dValue) { m_strFormatString = u"%0.f"; }

CString CTKReportRecordItemNumber::GetCaption(CTKReportColumn*) {
  if (!GetStoredCaption().IsEmpty()) return GetStoredCaption();
  return TKFormatNumber(FormatString(), m_dValue);
}

// Values are compared, not captions, so 2 comes before 10 although the text "10" sorts before "2".
// Percent items derive from this class and compare with plain numbers in the same way.
int CTKReportRecordItemNumber::Compare(CTKReportColumn*, CTKReportRecordItem* pItem) {
  auto* other = dynamic_cast<CTKReportRecordItemNumber*>(pItem);
  if (!other) return 0;
  return TKReportCompareNumbers(m_dValue, other->m_dValue);
}

void CTKReportRecordItemNumber::OnEditChanged(TK_REPORTRECORDITEM_ARGS*, LPCTSTR szText) {
  // Text without a number in front keeps the value (it would read as 0);
  // the user hears that it was refused.
  CString text(szText ? szText : u"");
  text.Trim();
  // Blank text is not refused: it skips the test and goes on to the conversion, so a user can
  // clear the cell.
  if (!text.IsEmpty()) {
    const WCHAR first = text[0];
    // Only the start of the text is examined. "5", "-5", ".5" and "-.5" pass, and so does "12abc",
    // while "abc", "+x" and a lone "-" are refused.
    const bool numeric = (first >= u'0' && first <= u'9') ||
                         ((first == u'-' || first == u'+' || first == u'.' || first == u',') && text.GetLength() > 1 &&
                          ((text[1] >= u'0' && text[1] <= u'9') || text[1] == u'.' || text[1] == u','));
    if (!numeric) {
      ::MessageBeep(MB_ICONEXCLAMATION);
      return;
    }
  }
  m_dValue = TKReportTextToNumber(szText);
}

void CTKReportRecordItemNumber::DoPropExchange(CTKPropExchange* pPX) {
  CTKReportRecordItem::DoPropExchange(pPX);
  PropExchangeDouble(pPX, u"Value", &m_dValue);
}

// ---- percent ----------------------------------------------------------------------------------

CTKReportRecordItemPercentNumber::CTKReportRecordItemPercentNumber(double dValue, COLORREF clrBar, BOOL bShowBar)
    : CTKReportRecordItemNumber(dValue), m_clrBar(clrBar), m_bShowBar(bShowBar) {
  // This runs after the base constructor and replaces its "%0.f". The doubled percent sign prints
  // a literal "%", which GetBarLayout looks for: a format without it gives a cell with no bar.
  m_strFormatString = u"%2.0f%%";
}

BOOL CTKReportRecordItemPercentNumber::GetBarLayout(CString& text, const RECT& rcItem, int nAlignment,
                                                    RECT* rcBar) const {
  // Nothing has been changed up to this point, so on FALSE the caller's text is still the original
  // caption.
  if (text.IsEmpty() || text.Find(u'%') < 0 || !m_bShowBar) return FALSE;
  CString number = text;
  number.Remove(u'%');
  const char16_t* p = number.GetString();
  while (*p == u' ' || *p == u'\t') ++p;
  bool negative = false;
  // The sign is consumed here in either case, and only "-" sets the flag.
  if (*p == u'-' || *p == u'+') negative = *p++ == u'-';
  // Reading stops at the first character that is not a digit, so "45.7%" gives 45. The limit of
  // 1000 prevents overflow on long input: "123456" stops at 1234 and is then cut to 100.
  long long value = 0;
  while (*p >= u'0' && *p <= u'9' && value <= 1000) value = value * 10 + (*p++ - u'0');
  int percent = static_cast<int>(negative ? -value : value);
  if (percent < 0) percent = 0;
  if (percent > 100) percent = 100;
  // The caller's text is rewritten even when no rectangle is asked for: "150%" becomes "100" and
  // "-5%" becomes "0".
  text.Format(u"%d", percent);
  if (rcBar) {
    RECT rc{rcItem.left + 2, rcItem.top + 2, rcItem.right - 2, rcItem.bottom - 2};
    int width = rc.right - rc.left;
    // The mask keeps the two low bits, which hold the horizontal alignment, and ignores other
    // flags in the value.
    switch (nAlignment & 3) {
      case 2:
        rc.left = rc.right - width * percent / 100;
        break;
      case 1: {
        // The unfilled part is split evenly between both sides. With a width of 200 and 25
        // percent, each margin is 75 and a bar of 50 remains in the middle.
        int margin = (100 - percent) * width / 200;
        rc.left += margin;
        rc.right -= margin;
        break;
      }
      default:
        rc.right = rc.left + width * percent / 100;
        break;
    }
    *rcBar = rc;
  }
  return TRUE;
}

void CTKReportRecordItemPercentNumber::DrawCaption(TK_REPORTRECORDITEM_DRAWARGS* pDrawArgs,
                                                   TK_REPORTRECORDITEM_METRICS* pMetrics) {
  if (!pMetrics) return;
  RECT rcBar{};
  // GetBarLayout stands first in the condition because it also rewrites the metrics text. The text
  // is thus limited and loses its "%" even when there is no device context to paint the bar on.
  if (GetBarLayout(pMetrics->strText, pDrawArgs ? pDrawArgs->rcItem : RECT{}, pMetrics->nColumnAlignment, &rcBar) &&
      pDrawArgs && pDrawArgs->pDC) {
    CTKReportPaintManager* pm = pDrawArgs->pControl ? pDrawArgs->pControl->GetPaintManager() : nullptr;
    // Room for a square button is kept at the right end: a bar 16 high gets 16 shorter. A short
    // bar can end up with no width or a negative one, which the next test catches.
    if (pm && pm->m_bInCellButtons) rcBar.right -= rcBar.bottom - rcBar.top;
    if (rcBar.right > rcBar.left && rcBar.bottom > rcBar.top) pDrawArgs->pDC->FillSolidRect(&rcBar, m_clrBar);
  }
  // The base draws after the bar is filled, so the number lies on top of it.
  CTKReportRecordItemNumber::DrawCaption(pDrawArgs, pMetrics);
}

// ---- date and time ----------------------------------------------------------------------------

CTKReportRecordItemDateTime::CTKReportRecordItemDateTime() : CTKReportRecordItemDateTime(COleDateTime()) {}

CTKReportRecordItemDateTime::CTKReportRecordItemDateTime(const COleDateTime& odtValue) : m_odtValue(odtValue) {
  m_strFormatString = u"%a %b/%d/%Y %I:%M %p";
}

CString CTKReportRecordItemDateTime::GetCaption(CTKReportColumn*) {
  if (!GetStoredCaption().IsEmpty()) return GetStoredCaption();
  return CTKReportControlLocale::FormatDateTime(m_odtValue, FormatString());
}

int CTKReportRecordItemDateTime::Compare(CTKReportColumn*, CTKReportRecordItem* pItem) {
  auto* other = dynamic_cast<CTKReportRecordItemDateTime*>(pItem);
  if (!other) return 0;
  // The status goes along with each date because m_dt alone has no meaning for a null or invalid
  // value.
  return TKReportCompareDates(m_odtValue.m_dt, m_odtValue.GetStatus(), other->m_odtValue.m_dt,
                              other->m_odtValue.GetStatus());
}

void CTKReportRecordItemDateTime::OnEditChanged(TK_REPORTRECORDITEM_ARGS*, LPCTSTR szText) {
  // A text that is no date keeps the date the cell had; the user hears
  // that it was refused.
  COleDateTime parsed;
  if (szText && szText[0] && !parsed.ParseDateTime(szText ? szText : u"", 0, LANG_USER_DEFAULT)) {
    ::MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  // Empty text is not refused and gives no beep. The item takes whatever state parsing the empty
  // string leaves in `parsed`.
  if (!szText || !szText[0]) parsed.ParseDateTime(u"", 0, LANG_USER_DEFAULT);
  m_odtValue = parsed;
}

void CTKReportRecordItemDateTime::DoPropExchange(CTKPropExchange* pPX) {
  CTKReportRecordItem::DoPropExchange(pPX);
  PropExchangeDateTime(pPX, u"Value", &m_odtValue);
}

// ---- preview ----------------------------------------------------------------------------------

CTKReportRecordItemPreview::CTKReportRecordItemPreview(LPCTSTR szPreviewText)
    : m_strPreviewText(szPreviewText ? szPreviewText : u"") {}

void CTKReportRecordItemPreview::SetPreviewText(LPCTSTR strPreviewText) {
  m_strPreviewText = strPreviewText ? strPreviewText : u"";
  // DrawCaption and GetPreviewHeight prefer the markup element to the text, so without this reset
  // they would go on using the element built for the old text.
  ResetMarkupUIElement(m_strPreviewText);
}

void CTKReportRecordItemPreview::OnEditChanged(TK_REPORTRECORDITEM_ARGS*, LPCTSTR szText) {
  m_strPreviewText = szText ? szText : u"";
}

void CTKReportRecordItemPreview::DoPropExchange(CTKPropExchange* pPX) {
  CTKReportRecordItem::DoPropExchange(pPX);
  PropExchangeString(pPX, u"PreviewText", &m_strPreviewText);
  // Storing leaves the text as it was, so the element needs rebuilding only after a load.
  if (pPX->IsLoading()) ResetMarkupUIElement(m_strPreviewText);
}

void CTKReportRecordItemPreview::GetItemMetrics(TK_REPORTRECORDITEM_DRAWARGS* pDrawArgs,
                                                TK_REPORTRECORDITEM_METRICS* pItemMetrics) {
  // The item's own control is the fallback for callers that pass no arguments or no control in
  // them. With neither, the metrics stay untouched.
  CTKReportControl* control = pDrawArgs && pDrawArgs->pControl ? pDrawArgs->pControl : m_pControl;
  CTKReportPaintManager* pm = control ? control->GetPaintManager() : nullptr;
  if (!pm || !pItemMetrics) return;
  pItemMetrics->clrForeground = pm->m_clrPreviewText;
  pItemMetrics->pFont = pm->GetPreviewFont();
}

void CTKReportRecordItemPreview::GetCaptionRect(TK_REPORTRECORDITEM_ARGS* pArgs, RECT& rcItem) {
  CTKReportControl* control = pArgs && pArgs->pControl ? pArgs->pControl : m_pControl;
  CTKReportPaintManager* pm = control ? control->GetPaintManager() : nullptr;
  if (!pm) return;
  const CRect& indent = pm->m_rcPreviewIndent;
  // The caller's rectangle is shifted in place, so a second call on the same rectangle would shift
  // it again. With a left indent of 20 the left edge moves 18 to the right.
  rcItem.top -= 1;
  rcItem.right -= indent.right;
  rcItem.left += indent.left - 2;
  rcItem.bottom += indent.bottom;
}

void CTKReportRecordItemPreview::DrawCaption(TK_REPORTRECORDITEM_DRAWARGS* pDrawArgs,
                                             TK_REPORTRECORDITEM_METRICS* pMetrics) {
  if (!pDrawArgs || !pMetrics || !pDrawArgs->pControl || !pDrawArgs->pDC) return;
  CTKReportPaintManager* pm = pDrawArgs->pControl->GetPaintManager();
  if (!pm || !pm->CanDrawPreview(pDrawArgs) || pMetrics->strText.IsEmpty()) return;
  const CRect& indent = pm->m_rcPreviewIndent;
  CRect rc(pDrawArgs->rcItem);
  rc.DeflateRect(indent.left, indent.top, indent.right, indent.bottom);
  CDC* dc = pDrawArgs->pDC;
  if (CTKMarkupInputElement* element = GetMarkupUIElement()) {
    CFont* font = pMetrics->pFont ? pMetrics->pFont : pm->GetPreviewFont();
    // The default font and colour must be set before measuring, since the font decides how the
    // text wraps, and the element must be measured for this rectangle before it is rendered into
    // it.
    MarkupSetDefaultFont(MarkupGetElementContext(element), static_cast<HFONT>(font->GetSafeHandle()),
                         pMetrics->clrForeground);
    MarkupMeasureElement(element, rc.Width(), rc.Height());
    MarkupRenderElement(element, dc->GetSafeHdc(), &rc);
    return;
  }
  // No font or colour is selected here, so the text is drawn with what the device context already
  // holds. DT_NOPREFIX shows an ampersand as it is instead of underlining the next character.
  dc->DrawText(pMetrics->strText, &rc, DT_WORDBREAK | DT_NOPREFIX);
}

// The control offers no switch that allows editing previews.
void CTKReportRecordItemPreview::OnBeginEdit(TK_REPORTRECORDITEM_ARGS*) {}

int CTKReportRecordItemPreview::GetPreviewHeight(CDC* pDC, CTKReportRow* pRow, int nWidth) {
  CTKReportControl* control = pRow ? pRow->GetControl() : m_pControl;
  CTKReportPaintManager* pm = control ? control->GetPaintManager() : nullptr;
  if (!pm || !pRow) return 0;
  const auto metrics = CTKRefPtr<TK_REPORTRECORDITEM_METRICS>::Adopt(new TK_REPORTRECORDITEM_METRICS());
  // The text is put in before the row is asked for its metrics. The emptiness test below reads it
  // after that call, so a text the row replaces or clears is what gets measured.
  metrics->strText = GetPreviewText();
  // As FillItemMetrics, without its update lock: this runs while the grid
  // paints, and ending the lock would ask for another paint.
  TK_REPORTRECORDITEM_DRAWARGS args;
  args.pControl = control;
  args.pRow = pRow;
  args.pItem = this;
  pRow->GetItemMetrics(&args, metrics.Get());
  int height = 0;
  if (!metrics->strText.IsEmpty()) {
    const CRect& indent = pm->m_rcPreviewIndent;
    // Only the width matters here. With no group indent, a row width of 400 and indents of 20 and
    // 10, the text wraps at 370, so these indents must agree with those DrawCaption applies.
    CRect rc(control->PaintGroupIndent() + indent.left, 0, nWidth - indent.right, 0);
    if (CTKMarkupInputElement* element = GetMarkupUIElement()) {
      // The maximum height makes the measurement unlimited downwards, so the element reports its
      // full height at this width.
      height = indent.top + indent.bottom + MarkupMeasureElement(element, rc.Width(), 0x7FFFFFFF).cy;
    } else {
      // A window DC for null covers the screen and stands in when the caller has no device
      // context. It is declared before `font` so that it is destroyed after it.
      CWindowDC screen(nullptr);
      CDC* dc = pDC ? pDC : &screen;
      CTKFontDC font(dc, metrics->pFont ? metrics->pFont : pm->GetPreviewFont());
      const int lineHeight = std::max(1, static_cast<int>(dc->GetTextExtent(u" ", 1).cy));
      // Three lines of 16 with top and bottom indents of 2 give 52. The line height is at least 1,
      // so a failed text measurement cannot make the lines vanish from the sum.
      height = indent.top + pm->GetPreviewLinesCount(dc, rc, metrics->strText) * lineHeight + indent.bottom;
    }
  }
  return height;
}

// ---- icon -------------------------------------------------------------------------------------

CTKReportRecordItemIcon::CTKReportRecordItemIcon() {
  // DT_CENTER | DT_WORDBREAK, icon centred horizontally and at the top.
  m_nAlignment = 0x1200011;
}

int CTKReportRecordItemIcon::Draw(TK_REPORTRECORDITEM_DRAWARGS* pDrawArgs) {
  if (pDrawArgs && pDrawArgs->pControl && pDrawArgs->pControl->IsIconView() && pDrawArgs->pRow) {
    CRect rc(pDrawArgs->pRow->GetRect());
    rc.DeflateRect(1, 1);
    // In icon view the item fills the row's rectangle, not its column's cell. Writing it into the
    // arguments makes the base Draw work with it.
    pDrawArgs->rcItem = rc;
  }
  return CTKReportRecordItem::Draw(pDrawArgs);
}

void CTKReportRecordItemIcon::DrawCaption(TK_REPORTRECORDITEM_DRAWARGS* pDrawArgs,
                                          TK_REPORTRECORDITEM_METRICS* pMetrics) {
  CTKReportControl* control = pDrawArgs ? pDrawArgs->pControl : nullptr;
  CTKReportPaintManager* pm = control ? control->GetPaintManager() : nullptr;
  if (!pm || !control->IsIconView() || !pDrawArgs->pDC || !pMetrics) {
    CTKReportRecordItem::DrawCaption(pDrawArgs, pMetrics);
    return;
  }
  constexpr UINT kIconViewText =
      DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL | DT_END_ELLIPSIS | DT_WORD_ELLIPSIS;
  CDC* dc = pDrawArgs->pDC;
  CRect rcItem(pDrawArgs->rcItem);
  rcItem.DeflateRect(1, 1);
  // The caption area begins below the icon, and everything after this line works on that lower
  // part.
  rcItem.top += IconViewIconHeight();
  CRect rcText(rcItem.left + 2, rcItem.top + 1, rcItem.right - 2, rcItem.bottom);
  CRect measured;
  // The mask drops the icon alignment bits above the low word, which are not DrawText flags: the
  // default 0x1200011 becomes 0x11, centred with word break. The icon-view flags are added after
  // the mask because DT_WORD_ELLIPSIS itself lies above the low word.
  pm->CalcTextRect(&measured, dc, pMetrics->strText, rcText, TRUE, FALSE,
                   (static_cast<UINT>(pDrawArgs->nTextAlign) & 0xFFFFu) | kIconViewText);
  const int width = std::min<int>(measured.Width() + 4, rcItem.Width());
  // The caption box is centred and hugs the text. A measured width of 40 gives a box of 44, and in
  // an area of 100 the left edge moves by 28. The right edge must be set second, as the shift is
  // computed from the old width.
  rcItem.left += (rcItem.Width() - width) / 2;
  rcItem.right = rcItem.left + width;
  // Text too tall for the cell is cut so that, with the 2 added below, the highlight ends exactly
  // at the cell's bottom.
  if (measured.bottom >= rcItem.bottom) measured.bottom = rcItem.bottom - 2;
  CRect rcArea(rcItem.left, rcItem.top, rcItem.right, std::min<LONG>(rcItem.bottom, measured.bottom + 2));
  CTKReportRow* row = pDrawArgs->pRow;
  if (row && row->IsSelected()) {
    const BOOL focused = control->IsFocusInside();
    // Without the focus the selection is still shown, in its own colours, unless the paint manager
    // hides it.
    if (focused || !pm->m_bHideSelection) {
      dc->FillSolidRect(&rcArea, focused ? pm->m_clrHighlight : pm->m_clrSelectedRow);
      pMetrics->clrForeground = focused ? pm->m_clrHighlightText : pm->m_clrSelectedRowText;
      dc->SetTextColor(pMetrics->clrForeground);
    }
  }
  // Focus is tested apart from selection, so a focused row that is not selected still gets its
  // frame.
  if (row && row->IsFocused() && control->IsFocusInside()) {
    CRect rcFocus(rcArea);
    rcFocus.InflateRect(1, 1);
    dc->DrawFocusRect(&rcFocus);
  }
  // The narrowed rectangle and the flags reach the base through the arguments, and they stay
  // changed for the caller afterwards.
  pDrawArgs->rcItem = rcItem;
  pDrawArgs->nTextAlign |= kIconViewText;
  CTKReportRecordItem::DrawCaption(pDrawArgs, pMetrics);
}

void CTKReportRecordItemIcon::GetCaptionRect(TK_REPORTRECORDITEM_ARGS* pArgs, RECT& rcItem) {
  CTKReportControl* control = pArgs ? pArgs->pControl : nullptr;
  if (!control || !control->IsIconView() || !pArgs->pRow) {
    CTKReportRecordItem::GetCaptionRect(pArgs, rcItem);
    return;
  }
  CRect rc(pArgs->pRow->GetRect());
  rc.DeflateRect(1, 1);
  rc.top += IconViewIconHeight() + 1;
  // The left edge is taken from the untouched row rectangle, while the other edges start from the
  // one shrunk by 1. A row from 100 to 200 gives 107 to 197, and with an icon height of 32 the top
  // lies 34 below the row's top.
  rc.left = pArgs->pRow->GetRect().left + 7;
  rc.right -= 2;
  rcItem = rc;
}

int CTKReportRecordItemIcon::IconViewIconHeight() const { return ::GetSystemMetrics(SM_CYICON); }

void CTKReportRecordItemIcon::OnEditChanged(TK_REPORTRECORDITEM_ARGS* pItemArgs, LPCTSTR szText) {
  CTKReportRecordItem::OnEditChanged(pItemArgs, szText);
}

// ---- variant ----------------------------------------------------------------------------------

// A bound grid makes one per field of every row: the value is set in place.
CTKReportRecordItemVariant::CTKReportRecordItemVariant() : m_oleValue(0L) {}

CTKReportRecordItemVariant::CTKReportRecordItemVariant(const VARIANT& varValue) {
  VARIANT copy;
  // VariantCopyInd clears its destination first, so `copy` must hold a valid empty variant before
  // the call.
  VariantInit(&copy);
  if (SUCCEEDED(VariantCopyInd(&copy, &varValue))) {
    m_oleValue = copy;
  }
  // The assignment made a copy of its own, so the local one is released here. If the copy failed,
  // the item's value stays empty.
  VariantClear(&copy);
}

CTKReportRecordItemEditOptions* CTKReportRecordItemVariant::GetConstraintOptions(CTKReportColumn* pColumn) const {
  // An item's own options hide the column's completely: if they exist but are not in constraint
  // mode, the result is null even when the column's options are.
  CTKReportRecordItemEditOptions* options = Extra().pEditOptions.Get();
  if (!options && pColumn) options = pColumn->GetEditOptions();
  return options && options->m_bConstraintEdit ? options : nullptr;
}

CString CTKReportRecordItemVariant::GetCaption(CTKReportColumn* pColumn) {
  if (!GetStoredCaption().IsEmpty()) return GetStoredCaption();
  // The conversions below work on a copy, so asking for a caption never changes the type of the
  // stored value.
  COleVariant value(m_oleValue);
  CTKReportRecordItemEditOptions* constraints = GetConstraintOptions(pColumn);
  // A date is formatted by the locale unless it stands for a choice or the format is "%s", in
  // which case it is converted to text like other values.
  if (value.vt == VT_DATE && !constraints && m_strFormatString != u"%s") {
    return CTKReportControlLocale::FormatDateTime(COleDateTime(value.date), FormatString());
  }
  if (value.vt == VT_NULL) {
    // A null value counts as 0. In constraint mode it shows the choice whose data is 0; otherwise
    // it is no string, so the caption comes out empty.
    value = COleVariant(0L);
  } else {
    // The result is not checked here; the type tests below catch a failed conversion and give an
    // empty caption.
    VariantChangeTypeEx(&value, &value, CTKReportControlLocale::GetActiveLCID(), 0,
                        static_cast<VARTYPE>(constraints ? VT_I4 : VT_BSTR));
  }
  if (constraints) {
    if (value.vt != VT_I4) return CString();
    // The stored number selects the choice by its data, not its position: with data 1 for "Low"
    // and 2 for "High", a value of 2 shows "High". A negative number is sign-extended by the cast,
    // so -1 matches data given as -1.
    CTKReportRecordItemConstraint* choice = constraints->FindConstraint(static_cast<DWORD_PTR>(value.lVal));
    return choice ? choice->m_strConstraint : CString();
  }
  if (value.vt != VT_BSTR) return CString();
  CString text(value.bstrVal ? value.bstrVal : u"");
  if (FormatString() == u"%s") return text;
  return TKFormatText(FormatString(), text);
}

int CTKReportRecordItemVariant::Compare(CTKReportColumn*, CTKReportRecordItem* pItem) {
  if (!pItem) return 0;
  // Priorities are weighed before the type is checked, so they also order a variant against an
  // item of another kind.
  if (SortPriorityAsSet() != -1 || pItem->SortPriorityAsSet() != -1)
    return TKReportPriorityDifference(SortPriorityAsSet(), pItem->SortPriorityAsSet());
  auto* other = dynamic_cast<CTKReportRecordItemVariant*>(pItem);
  if (!other) return 0;
  CTKReportRecords* records = m_pRecord ? m_pRecord->GetRecords() : nullptr;
  ULONG flags = records && !records->IsCaseSensitive() ? NORM_IGNORECASE : 0;
  HRESULT result = VarCmp(&m_oleValue, &other->m_oleValue, CTKReportControlLocale::GetActiveCompareLCID(), flags);
  if (FAILED(result)) return 0;
  // VarCmp answers 0 for less, 1 for equal and 2 for greater, which this shifts to -1, 0 and 1.
  // Values it cannot compare count as equal above.
  return static_cast<int>(result) - 1;
}

BOOL CTKReportRecordItemVariant::OnValueChanging(TK_REPORTRECORDITEM_ARGS*, LPVARIANT) { return TRUE; }

void CTKReportRecordItemVariant::OnEditChanged(TK_REPORTRECORDITEM_ARGS* pItemArgs, LPCTSTR szText) {
  COleVariant proposed(szText ? szText : u"");
  // The hook sees the raw string before conversion and may alter it through the pointer.
  // OnConstraintChanged calls it after conversion, so an override must cope with both a string and
  // the value's own type.
  if (!OnValueChanging(pItemArgs, &proposed)) return;
  // Editing keeps the type of the value: "42" typed over a VT_I4 is stored as the number 42. A
  // null has no type to keep and becomes a string. If the conversion fails, the old value stays.
  VARTYPE type = m_oleValue.vt == VT_NULL ? static_cast<VARTYPE>(VT_BSTR) : m_oleValue.vt;
  if (CTKReportControlLocale::ChangeVariantType(&proposed, type, FALSE)) m_oleValue = proposed;
}

void CTKReportRecordItemVariant::OnConstraintChanged(TK_REPORTRECORDITEM_ARGS* pItemArgs,
                                                     CTKReportRecordItemConstraint* pConstraint) {
  if (!pConstraint) return;
  if (!GetConstraintOptions(pItemArgs ? pItemArgs->pColumn : nullptr)) {
    // Outside constraint mode the picked choice is treated as if its caption had been typed.
    OnEditChanged(pItemArgs, pConstraint->m_strConstraint);
    return;
  }
  COleVariant proposed(static_cast<long>(pConstraint->m_dwData));
  // The choice's data is stored in the type the value already has, so a string value that receives
  // data 2 holds "2", which GetCaption converts back to a number for the lookup.
  VARTYPE type = m_oleValue.vt == VT_NULL ? static_cast<VARTYPE>(VT_I4) : m_oleValue.vt;
  if (CTKReportControlLocale::ChangeVariantType(&proposed, type, FALSE) && OnValueChanging(pItemArgs, &proposed)) {
    m_oleValue = proposed;
  }
}

int CTKReportRecordItemVariant::GetSelectedConstraintData(TK_REPORTRECORDITEM_ARGS* pItemArgs) {
  // The answer is -1 outside constraint mode as well as for a value that cannot be converted to a
  // number.
  if (!GetConstraintOptions(pItemArgs ? pItemArgs->pColumn : nullptr)) return -1;
  COleVariant value(m_oleValue);
  if (!CTKReportControlLocale::ChangeVariantType(&value, VT_I4, FALSE)) return -1;
  return static_cast<int>(value.lVal);
}

void CTKReportRecordItemVariant::DoPropExchange(CTKPropExchange* pPX) {
  CTKReportRecordItem::DoPropExchange(pPX);
  // The default passed here is an empty string, unlike the 0L a newly constructed item starts
  // with.
  PropExchangeVariant(pPX, u"Value", &m_oleValue, COleVariant(u""));
}
