/*
 * Turns an enquiry range and a keyword into a select with one bound value. The table entry whose
 * text equals the range supplies the column list and the field, and its date flag decides between
 * equality with a parsed day and a match on an escaped substring. EnquiryRefusal runs the same
 * building step and words its message from an empty result, so the check and the statement cannot
 * disagree.
 */
#include "app/views/enquirysql.h"

#include <array>

#include "app/data/datastore.h"

namespace {

// Ends in `where ` with its blank, like the two below, because field and operator are appended
// directly.
constexpr const char16_t* kTaskColumns =
    u"select taid,tid,tasktype,tasktitle,personnel,place,tasktime,brief from task where ";
// The join supplies tid and tasktype, so all three selects begin with taid, tid, tasktype in that
// order.
constexpr const char16_t* kFileColumns =
    u"select files.taid,task.tid,task.tasktype,filename,extendionname from files inner join task on "
    u"files.taid=task.taid where ";
constexpr const char16_t* kRemindColumns =
    u"select REMIND.taid,task.tid,task.tasktype,content,RemindDate,RemindTime,NumberOfTimes from REMIND inner join "
    u"task on REMIND.taid=task.taid where ";

struct Range {
  const char16_t* text;
  const char16_t* columns;
  // Appended without a table name, so in the joins it must be a column that only one table has.
  const char16_t* field;
  bool date;
};

// The range texts are those of the main window's range list, compared exactly.
constexpr std::array<Range, 8> kRanges{{
    {u"tasktitle", kTaskColumns, u"tasktitle", false},
    {u"personnel", kTaskColumns, u"personnel", false},
    {u"place", kTaskColumns, u"place", false},
    {u"Task RemindDate,like:20120205", kTaskColumns, u"tasktime", true},
    {u"brief", kTaskColumns, u"brief", false},
    {u"filename", kFileColumns, u"filename", false},
    {u"Remind RemindDate,like:20120205", kRemindColumns, u"RemindDate", true},
    {u"content", kRemindColumns, u"content", false},
}};

// Tests no bounds: the caller checks the length first. On false, `value` keeps the digits read
// before the bad character.
bool Digits(const CString& s, int from, int count, int& value) {
  value = 0;
  for (int i = from; i < from + count; ++i) {
    const char16_t c = s[i];
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + (c - u'0');
  }
  return true;
}

}  // namespace

CString EscapeLikeKeyword(const CString& keyword) {
  CString out;
  for (int i = 0; i < keyword.GetLength(); ++i) {
    const char16_t c = keyword[i];
    // A bracketed character stands for itself: `50%_a` becomes `50[%][_]a`. A lone `]` has no
    // special meaning and stays bare.
    if (c == u'%' || c == u'_' || c == u'[') {
      out += u'[';
      out += c;
      out += u']';
    } else {
      out += c;
    }
  }
  return out;
}

bool ParseEnquiryDate(const CString& keyword, COleDateTime& day) {
  CString text = keyword;
  text.Trim();
  int year = 0, month = 0, date = 0;
  bool ok = false;
  if (text.GetLength() == 8) ok = Digits(text, 0, 4, year) && Digits(text, 4, 2, month) && Digits(text, 6, 2, date);
  else if (text.GetLength() == 10 && text[4] == u'-' && text[7] == u'-')
    ok = Digits(text, 0, 4, year) && Digits(text, 5, 2, month) && Digits(text, 8, 2, date);
  // "00500101" has eight digits but gives year 50, so it is refused here.
  if (!ok || year < 100) return false;
  COleDateTime parsed(year, month, date, 0, 0, 0);
  // The constructor checks the calendar: 2012-02-30 is invalid.
  if (parsed.GetStatus() != COleDateTime::valid || parsed.GetYear() != year || parsed.GetMonth() != month ||
      parsed.GetDay() != date)
    return false;
  day = parsed;
  return true;
}

EnquiryStatement MakeEnquiryStatement(const CString& range, const CString& keyword, bool* dateRefused) {
  if (dateRefused) *dateRefused = false;
  EnquiryStatement st;
  for (const Range& r : kRanges) {
    if (range != r.text) continue;
    if (r.date) {
      COleDateTime day;
      if (!ParseEnquiryDate(keyword, day)) {
        if (dateRefused) *dateRefused = true;
        return st;
      }
      st.sql = CString(r.columns) + r.field + u"=?";
      st.value = _variant_t(DATE(day), VT_DATE);
    } else {
      // For `place` and keyword `a_b` the text ends in `where place like ?` and the value is
      // `%a[_]b%`; an empty keyword gives `%%`, which matches any non-null text.
      st.sql = CString(r.columns) + r.field + u" like ?";
      st.value = CDataStore::TextValue(u"%" + EscapeLikeKeyword(keyword) + u"%");
    }
    return st;
  }
  return st;
}

CString EnquiryRefusal(const CString& range, const CString& keyword) {
  bool dateRefused = false;
  if (!MakeEnquiryStatement(range, keyword, &dateRefused).sql.IsEmpty()) return CString();
  return dateRefused ? CString(u"\"") + keyword + u"\" is no date: enter it as YYYYMMDD or YYYY-MM-DD."
                     : CString(u"Unknown enquiry range: ") + range;
}
