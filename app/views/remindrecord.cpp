/*
 * Supplies the cells of a reminder row and assembles them into a record. The date cell holds one
 * date-time value that its caption formats and an edit replaces only when the typed text parses;
 * the time cell inherits that value and caption, changing the format and the edit rule. Text that
 * names a day but no time is set aside by the edit, to be collected afterwards by the caller. The
 * check cell draws its own box and sorts by its state.
 */
#include "app/views/remindrecord.h"

#include <utility>

#include "platform/base/variant.h"
#include "platform/system/locale.h"
#include "toolkit/common/propexchangeschema.h"
#include "toolkit/report/reportcontrol.h"
#include "toolkit/report/reportpaintmanager.h"

IMPLEMENT_SERIAL(CRemindDate, CTKReportRecordItemDateTime, VERSIONABLE_SCHEMA | kTKSchemaCurrent)
IMPLEMENT_SERIAL(CRemindTime, CRemindDate, VERSIONABLE_SCHEMA | kTKSchemaCurrent)
IMPLEMENT_SERIAL(CMessageRecordItemCheck, CTKReportRecordItem, VERSIONABLE_SCHEMA | kTKSchemaCurrent)
IMPLEMENT_SERIAL(CRemindRecord, CTKReportRecord, VERSIONABLE_SCHEMA | kTKSchemaCurrent)

CRemindDate::CRemindDate() : CRemindDate(COleDateTime()) {}

CRemindDate::CRemindDate(const COleDateTime& value) : CTKReportRecordItemDateTime(value) {
  m_strFormatString = u"%a %Y-%m-%d";
}

CString CRemindDate::GetCaption(CTKReportColumn* pColumn) {
  // The status is tested too because a date that is not valid can also hold 0.0; that one gets the
  // base caption.
  if (m_odtValue.GetStatus() == COleDateTime::valid && m_odtValue.m_dt == 0.0) return u"None";
  return CTKReportRecordItemDateTime::GetCaption(pColumn);
}

void CRemindDate::OnEditChanged(TK_REPORTRECORDITEM_ARGS*, LPCTSTR szText) {
  COleDateTime parsed;
  if (parsed.ParseDateTime(szText ? szText : u"", 0, LANG_USER_DEFAULT) && parsed.GetStatus() == COleDateTime::valid)
    m_odtValue = parsed;
}

CRemindTime::CRemindTime() : CRemindTime(COleDateTime()) {}

// Runs after the base constructor, so this format replaces the date format set there.
CRemindTime::CRemindTime(const COleDateTime& value) : CRemindDate(value) { m_strFormatString = u"%H:%M"; }

// The zero value (a time of 00:00 stored without a date) reads "None", as
// in the date column.
CString CRemindTime::GetCaption(CTKReportColumn* pColumn) { return CRemindDate::GetCaption(pColumn); }

void CRemindTime::OnEditChanged(TK_REPORTRECORDITEM_ARGS*, LPCTSTR szText) {
  // Cleared before parsing, so a failed or accepted edit cannot leave text from an earlier one to
  // be collected.
  m_strWithoutTime.Empty();
  const char16_t* text = szText ? szText : u"";
  DATE parsed = 0;
  pv::VariantDateNamed named;
  if (!pv::ParseVariantDate(text, 0, LANG_USER_DEFAULT, &parsed, &named)) return;
  if (!named.timeOfDay) {
    m_strWithoutTime = text;
    return;
  }
  // The whole parsed value is stored: "14:30" gives about 0.604 of a day, and a day typed with it
  // is kept though the caption omits it.
  const COleDateTime value(parsed);
  if (value.GetStatus() == COleDateTime::valid) m_odtValue = value;
}

CString CRemindTime::TakeTextWithoutTime() { return std::exchange(m_strWithoutTime, CString()); }

CMessageRecordItemCheck::CMessageRecordItemCheck(BOOL checked) {
  SetHasCheckbox(TRUE, FALSE);
  SetChecked(checked);
  SetEditTextWithCheckbox(FALSE);
}

int CMessageRecordItemCheck::Compare(CTKReportColumn*, CTKReportRecordItem* pItem) {
  return GetCheckedState() - (pItem ? pItem->GetCheckedState() : 0);
}

int CMessageRecordItemCheck::Draw(TK_REPORTRECORDITEM_DRAWARGS* pDrawArgs) {
  const int width = CTKReportRecordItem::Draw(pDrawArgs);
  CTKReportPaintManager* paint = pDrawArgs && pDrawArgs->pControl ? pDrawArgs->pControl->GetPaintManager() : nullptr;
  if (!paint) return width;
  const CRect cell(pDrawArgs->rcItem);
  const CSize glyph = paint->GetGlyphSize();
  const CPoint centre = cell.CenterPoint();
  // Right and bottom add the full glyph size to the left and top, so odd sizes survive the
  // halving: width 13 runs from centre - 6 to centre + 7.
  const CRect box(centre.x - glyph.cx / 2, centre.y - glyph.cy / 2, centre.x - glyph.cx / 2 + glyph.cx,
                  centre.y - glyph.cy / 2 + glyph.cy);
  SetCheckboxRect(box);
  if (pDrawArgs->pDC) paint->DrawGlyph(pDrawArgs->pDC, box, IsChecked() ? tkGlyphChecked : tkGlyphUnchecked);
  return width;
}

CRemindRecord::CRemindRecord() = default;

CRemindRecord::CRemindRecord(const CString& content, const COleDateTime& date, const COleDateTime& time,
                             const CString& numberOfTimes, const CString& separation, int rid, BOOL message) {
  // Position is the item's index: the check box is 5 and rid is 6, the reverse of the parameter
  // order.
  AddItem(new CTKReportRecordItemText(content));
  AddItem(new CRemindDate(date));
  AddItem(new CRemindTime(time));
  AddItem(new CTKReportRecordItemText(numberOfTimes));
  AddItem(new CTKReportRecordItemText(separation));
  AddItem(new CMessageRecordItemCheck(message));
  AddItem(new CTKReportRecordItemNumber(rid));
}
