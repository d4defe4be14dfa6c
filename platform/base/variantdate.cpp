// Automation date text: dates written out under a locale's pictures and read
// back from what users type (see docs/time-com-threads.md, "Automation dates"),
// and the date conversions of the Var* API.
#include <string>
#include <vector>

#include "platform/base/datepicture.h"
#include "platform/base/systime.h"
#include "platform/base/variant.h"
#include "platform/base/variant_private.h"
#include "platform/base/wstr.h"

namespace pv {
using detail::EqualsNoCase;
using detail::IsBlank;
using detail::LocaleOf;
using detail::MakeBstr;

namespace {

// English names are accepted under every locale as a second try after the locale's own. The
// abbreviations are cut from the first three letters, so the spelling and order here decide both
// forms.
const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
const char* const kDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Names compare without regard to case and without a trailing full stop
// ("févr." is typed "févr").
bool SameName(const std::u16string& word, std::u16string_view name) {
  while (!name.empty() && name.back() == u'.') name.remove_suffix(1);
  // The tokenizer below treats '.' as a separator, so a typed word never carries its full stop;
  // only the locale's name needs trimming. A name that is empty, or becomes empty, matches
  // nothing.
  return !name.empty() && CompareNoCase(word.data(), word.size(), name.data(), name.size()) == 0;
}

// 1..12 for a month name of the locale (either form) or of English; 0 otherwise.
int MonthFromName(const std::u16string& word, const LocaleData& locale) {
  // The genitive forms matter in languages that inflect the month beside a day number. The
  // locale's names are tried in full before any English one.
  for (int m = 0; m < 12; ++m) {
    if (SameName(word, locale.months[m]) || SameName(word, locale.abbrevMonths[m]) ||
        SameName(word, locale.genitiveMonths[m]) || SameName(word, locale.genitiveAbbrevMonths[m]))
      return m + 1;
  }
  for (int m = 0; m < 12; ++m) {
    std::string full = kMonthNames[m];
    if (EqualsNoCase(word, full.c_str()) || EqualsNoCase(word, full.substr(0, 3).c_str())) return m + 1;
    // "Sept" is the one English abbreviation longer than three letters that is accepted.
    if (m == 8 && EqualsNoCase(word, "Sept")) return 9;
  }
  return 0;
}

// Used only to let a weekday pass: the caller drops the word and does not check it against the
// date. In English "Tue" and "Tuesday" match, "Tues" does not.
bool IsDayName(const std::u16string& word, const LocaleData& locale) {
  for (int d = 0; d < 7; ++d)
    if (SameName(word, locale.days[d]) || SameName(word, locale.abbrevDays[d])) return true;
  for (const char* d : kDayNames) {
    std::string full = d;
    if (EqualsNoCase(word, full.c_str()) || EqualsNoCase(word, full.substr(0, 3).c_str())) return true;
  }
  return false;
}

// 1 for a morning marker, 2 for an afternoon one (the locale's or English), 0 otherwise.
int AmPmFromName(const std::u16string& word, const LocaleData& locale) {
  // The single letters allow "2:05p", which the tokenizer splits into 2, ':', 05 and "p".
  if (SameName(word, locale.am) || EqualsNoCase(word, "AM") || EqualsNoCase(word, "A")) return 1;
  if (SameName(word, locale.pm) || EqualsNoCase(word, "PM") || EqualsNoCase(word, "P")) return 2;
  return 0;
}

// The year comes from local time, not UTC, so around New Year a date typed without a year follows
// the user's own calendar.
int CurrentLocalYear() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  return st.wYear;
}

}  // namespace

bool FormatVariantDate(DATE date, DWORD flags, LCID lcid, std::u16string* out) {
  DateFields f;
  if (!DateToFields(date, &f)) return false;
  const LocaleData& locale = LocaleOf(lcid);
  bool zeroDay = f.year == 1899 && f.month == 12 && f.day == 30;
  bool midnight = f.hour == 0 && f.minute == 0 && f.second == 0;
  // Without flags, 0.5 falls on the zero day and prints its time alone, while a whole day such as
  // 41359.0 prints its date alone. Serial 0.0 is both zero day and midnight; the !showDate term
  // below then forces the time, so the text is not empty.
  bool showDate = !(flags & VAR_TIMEVALUEONLY) && ((flags & VAR_DATEVALUEONLY) || !zeroDay);
  bool showTime = !(flags & VAR_DATEVALUEONLY) && ((flags & VAR_TIMEVALUEONLY) || !midnight || !showDate);
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(f.year);
  st.wMonth = static_cast<WORD>(f.month);
  st.wDay = static_cast<WORD>(f.day);
  st.wHour = static_cast<WORD>(f.hour);
  st.wMinute = static_cast<WORD>(f.minute);
  st.wSecond = static_cast<WORD>(f.second);
  out->clear();
  if (showDate) *out = FormatDatePicture(locale, locale.shortDate, st);
  if (showTime) {
    if (showDate) *out += u' ';
    *out += FormatTimePicture(locale, locale.timeFormat, st, 0);
  }
  return true;
}

// Works in stages: split the text into numbers, words and separators; take out one time of day
// with its AM/PM marker; then give the remaining numbers their roles as year, month and day. Any
// token that fits nowhere fails the whole text. `out` and `named` are written only at the end, so
// a failed call leaves them untouched.
bool ParseVariantDate(const char16_t* text, DWORD flags, LCID lcid, DATE* out, VariantDateNamed* named) {
  if (!text) return false;
  const LocaleData& locale = LocaleOf(lcid);
  struct Token {
    enum Kind { kNumber, kWord, kSep } kind;
    std::u16string text;
    int value = 0;
    char16_t sep = 0;
    char16_t unit = 0;  // 'y', 'M' or 'd' when a year/month/day word follows the number (年 月 日)
  };
  auto isSeparator = [&](char16_t c) {
    return c == u'/' || c == u'-' || c == u'.' || c == u',' || c == u':' || IsBlank(c) || c == 0x202F || c == 0x3000 ||
           (!locale.dateSeparator.empty() && c == locale.dateSeparator[0]) ||
           (!locale.timeSeparator.empty() && c == locale.timeSeparator[0]);
  };
  std::vector<Token> tokens;
  for (size_t i = 0; text[i];) {
    char16_t c = text[i];
    // A unit sign counts only directly after the digits; after a blank it is read as an ordinary
    // word.
    bool afterNumber = !tokens.empty() && tokens.back().kind == Token::kNumber;
    if (c >= u'0' && c <= u'9') {
      Token t{Token::kNumber, {}};
      long v = 0;
      while (text[i] >= u'0' && text[i] <= u'9') {
        t.text.push_back(text[i]);
        // The guard keeps the value at six digits at most, so a long run of digits cannot
        // overflow. The text keeps every digit because later tests go by its length.
        if (v < 100000) v = v * 10 + (text[i] - u'0');
        ++i;
      }
      t.value = static_cast<int>(v);
      tokens.push_back(t);
    } else if (afterNumber && (c == u'\u5e74' || c == u'\u6708' || c == u'\u65e5')) {
      // 年 月 日 name the number before them.
      tokens.back().unit = c == u'\u5e74' ? u'y' : c == u'\u6708' ? u'M' : u'd';
      ++i;
    } else if (afterNumber &&
               (c == u'\u65f6' || c == u'\u6642' || c == u'\u70b9' || c == u'\u5206' || c == u'\u79d2')) {
      // 时 分 秒 separate the parts of a time as ':' does.
      Token t{Token::kSep, {}};
      // "14时05分30秒" becomes 14:05:30 followed by a blank. The ':' left at the end of "14时05分" has
      // no number after it and is ignored.
      t.sep = c == u'\u79d2' ? u' ' : u':';
      tokens.push_back(t);
      ++i;
    } else if (isSeparator(c)) {
      Token t{Token::kSep, {}};
      // Later steps look only for blank, ':' and '.'. The other separators merely keep numbers
      // apart, so "3-26/2013" reads like "3/26/2013".
      t.sep = IsBlank(c) || c == 0x202F || c == 0x3000                          ? u' '
              : (c == u'/' || c == u'-' || c == u'.' || c == u',' || c == u':') ? c
                                                                                : u'/';
      tokens.push_back(t);
      ++i;
    } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= 0xC0 && IsAlpha(c)) || c >= 0x2E80) {
      Token t{Token::kWord, {}};
      while (text[i] && !(text[i] >= u'0' && text[i] <= u'9') && !isSeparator(text[i]) &&
             ((text[i] >= u'a' && text[i] <= u'z') || (text[i] >= u'A' && text[i] <= u'Z') ||
              (text[i] >= 0xC0 && IsAlpha(text[i])) || text[i] >= 0x2E80))
        t.text.push_back(text[i++]);
      // The T between date and time in "2013-03-26T14:05:00" acts as a blank, so the word stage
      // never sees it.
      if (t.text.size() == 1 && (t.text[0] == u'T' || t.text[0] == u't')) {
        Token s{Token::kSep, {}};
        s.sep = u' ';
        tokens.push_back(s);
      } else {
        tokens.push_back(t);
      }
    } else {
      return false;
    }
  }
  // Time: a number followed by ':' ... and an optional AM/PM, or a number
  // followed directly by AM/PM. A marker may also come before the time.
  int hour = -1, minute = 0, second = 0;
  int ampm = 0;  // 1 AM, 2 PM
  // Collects whatever the time of day does not claim.
  std::vector<Token> dateTokens;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    auto nextNonSpace = [&](size_t j) {
      while (j < tokens.size() && tokens[j].kind == Token::kSep && tokens[j].sep == u' ') ++j;
      return j;
    };
    // Only the first time is taken, and a number marked 年, 月 or 日 can never be an hour.
    if (t.kind == Token::kNumber && hour < 0 && !t.unit) {
      // The minutes must follow the colon at once: "14: 05" is not recognised as a time.
      bool colon = i + 2 < tokens.size() && tokens[i + 1].kind == Token::kSep && tokens[i + 1].sep == u':' &&
                   tokens[i + 2].kind == Token::kNumber;
      // In "2026/12/8 下午 7:30" the marker after 8 is itself followed by a number, so 8 stays a
      // day. The marker is then stored by the branch further down and turns 7:30 into 19:30.
      size_t after = nextNonSpace(i + 1);
      // "7 PM"; but in "2026/12/8 下午 7:30" the marker belongs to the time after it.
      bool bareAmPm =
          !colon && after < tokens.size() && tokens[after].kind == Token::kWord &&
          AmPmFromName(tokens[after].text, locale) != 0 &&
          !(nextNonSpace(after + 1) < tokens.size() && tokens[nextNonSpace(after + 1)].kind == Token::kNumber);
      if (colon || bareAmPm) {
        // Length is tested, not value, so "2013:05" and "007:30" are both refused.
        if (t.text.size() > 2) return false;
        hour = t.value;
        size_t j = i + 1;
        if (colon) {
          if (tokens[i + 2].text.size() > 2) return false;
          minute = tokens[i + 2].value;
          j = i + 3;
          if (j + 1 < tokens.size() && tokens[j].kind == Token::kSep && tokens[j].sep == u':' &&
              tokens[j + 1].kind == Token::kNumber) {
            if (tokens[j + 1].text.size() > 2) return false;
            second = tokens[j + 1].value;
            j += 2;
            // Fractions of a second are read and dropped.
            if (j + 1 < tokens.size() && tokens[j].kind == Token::kSep && tokens[j].sep == u'.' &&
                tokens[j + 1].kind == Token::kNumber)
              j += 2;
          }
        }
        // The marker may touch the time or stand after blanks. Any other word is left in place for
        // the date stage.
        size_t k = nextNonSpace(j);
        if (k < tokens.size() && tokens[k].kind == Token::kWord) {
          int marker = AmPmFromName(tokens[k].text, locale);
          if (marker) {
            // A second marker, as in "PM 3:05 PM", is refused even when both agree.
            if (ampm) return false;
            ampm = marker;
            j = k + 1;
          }
        }
        // The loop's own ++i then lands on j, the first token not used by the time.
        i = j - 1;
        continue;
      }
    }
    // A word that is also a month name is kept for the date.
    if (t.kind == Token::kWord && AmPmFromName(t.text, locale) && !MonthFromName(t.text, locale)) {
      // A marker before the time ("下午 3:05").
      if (ampm) return false;
      ampm = AmPmFromName(t.text, locale);
      continue;
    }
    dateTokens.push_back(t);
  }
  // A marker without a time has nothing to apply to.
  if (ampm && hour < 0) return false;
  if (hour >= 0) {
    if (ampm) {
      if (hour < 1 || hour > 12) return false;
      // 12 AM becomes 0, 12 PM stays 12 and 2 PM becomes 14. The 1..12 check above must come
      // first, or "13:05 PM" would pass as 13:05.
      hour = hour % 12 + (ampm == 2 ? 12 : 0);
    }
    if (hour > 23 || minute > 59 || second > 59) return false;
  }
  // Date: numbers and at most one month name; weekday names are skipped.
  std::vector<Token> nums;
  int monthName = 0;
  for (const Token& t : dateTokens) {
    if (t.kind == Token::kNumber) {
      nums.push_back(t);
    } else if (t.kind == Token::kWord) {
      // The month is tried before the weekday, so "mar" is March even where a locale shortens
      // Tuesday that way.
      int m = MonthFromName(t.text, locale);
      if (m) {
        if (monthName) return false;
        monthName = m;
      } else if (!IsDayName(t.text, locale)) {
        return false;
      }
    }
  }
  // The number of digits decides: "29" is 2029 and "30" is 1930, but "013" is the year 13.
  auto fullYear = [](const Token& t) {
    if (t.text.size() <= 2) return t.value < 30 ? 2000 + t.value : 1900 + t.value;
    return t.value;
  };
  // "99" and "2013" can only be years; "13" might be a day, so its position decides.
  auto looksLikeYear = [](const Token& t) { return t.text.size() >= 3 || t.value > 31; };
  // Any short date picture that does not begin with the day, including a year-first one, counts as
  // month first.
  bool dayFirst = TraitsOf(locale.shortDate).dateOrder.rfind(u"d", 0) == 0;
  int year = 0, month = 0, day = 0;
  bool hasDate = !nums.empty() || monthName;
  if (!hasDate && hour < 0) return false;
  bool labelled = !nums.empty();
  // One number without a unit sends the whole date to the positional rules below.
  for (const Token& t : nums) labelled = labelled && t.unit;
  if (hasDate && labelled) {
    // 2026年12月8日: each number says what it is.
    for (const Token& t : nums) {
      int& field = t.unit == u'y' ? year : t.unit == u'M' ? month : day;
      // Refuses a part given twice, as in "12月8月".
      if (field) return false;
      field = t.unit == u'y' ? fullYear(t) : t.value;
    }
    if (monthName) {
      if (month) return false;
      month = monthName;
    }
    // A month is required, while year and day have defaults: "12月8日" falls in the current year and
    // "2026年12月" is 1 December 2026.
    if (!month) return false;
    if (!year) year = CurrentLocalYear();
    if (!day) day = 1;
  } else if (hasDate) {
    if (monthName) {
      month = monthName;
      // Two numbers beside a month name are day then year ("26 March 2013", "Mar 26, 13") unless
      // the first can only be a year ("2013 March 26").
      if (nums.size() == 2) {
        if (looksLikeYear(nums[0])) {
          year = fullYear(nums[0]);
          day = nums[1].value;
        } else {
          day = nums[0].value;
          year = fullYear(nums[1]);
        }
      } else if (nums.size() == 1) {
        // "March 2013" is 1 March 2013, while "March 26" is that day in the current year.
        if (looksLikeYear(nums[0])) {
          year = fullYear(nums[0]);
          day = 1;
        } else {
          day = nums[0].value;
          year = CurrentLocalYear();
        }
      } else {
        return false;
      }
    } else if (nums.size() == 3) {
      // A leading year fixes the order as year, month, day whatever the locale.
      if (looksLikeYear(nums[0])) {
        year = fullYear(nums[0]);
        month = nums[1].value;
        day = nums[2].value;
      } else {
        // The locale's order of day and month; the other one when that is impossible.
        month = nums[dayFirst ? 1 : 0].value;
        day = nums[dayFirst ? 0 : 1].value;
        year = fullYear(nums[2]);
        // Under a day-first locale "3/26/2013" starts as month 26, day 3 and is swapped to 26
        // March. When both numbers exceed 12 nothing is swapped.
        if (month > 12 && day <= 12) std::swap(month, day);
      }
    } else if (nums.size() == 2) {
      // "3/2013" and "2013/3" both mean 1 March 2013.
      if (looksLikeYear(nums[1]) && nums[0].value <= 12) {
        month = nums[0].value;
        year = fullYear(nums[1]);
        day = 1;
      } else if (looksLikeYear(nums[0])) {
        year = fullYear(nums[0]);
        month = nums[1].value;
        day = 1;
      } else {
        month = nums[dayFirst ? 1 : 0].value;
        day = nums[dayFirst ? 0 : 1].value;
        // "9.30" under a day-first locale starts as month 30, day 9 and becomes 30 September.
        if (month > 12 && day <= 12) std::swap(month, day);
        year = CurrentLocalYear();
      }
    } else {
      // A single number is no date, and more than three are ambiguous.
      return false;
    }
  }
  DATE datePart = 0;
  // Nothing above checks that the month and day exist, so turning away an impossible date rests on
  // FieldsToDate. With no date in the text, datePart stays 0, the zero day.
  if (hasDate && !FieldsToDate(year, month, day, 0, 0, 0, &datePart)) return false;
  // 14:05:00 is 50700 / 86400, about 0.5868 of a day. Before the zero day the fraction is
  // subtracted below, because Automation dates store the time as a magnitude: 06:00 on 29 December
  // 1899 is -1.25, not -0.75.
  double timePart = hour >= 0 ? (hour * 3600 + minute * 60 + second) / 86400.0 : 0.0;
  if (flags & VAR_DATEVALUEONLY) timePart = 0;
  if (flags & VAR_TIMEVALUEONLY) datePart = 0;
  *out = datePart >= 0 ? datePart + timePart : datePart - timePart;
  // Reports what the text contained, even when a flag has just zeroed that half.
  if (named) *named = VariantDateNamed{hasDate, hour >= 0};
  return true;
}

}  // namespace pv

// ---- public API ----------------------------------------------------------------------------------

HRESULT VarBstrFromDate(DATE date, LCID lcid, ULONG flags, BSTR* out) {
  // A null `out` and a date outside the range give the same code, and on both paths nothing is
  // stored.
  if (!out) return E_INVALIDARG;
  std::u16string text;
  if (!pv::FormatVariantDate(date, flags, lcid, &text)) return E_INVALIDARG;
  *out = pv::MakeBstr(text);
  // The caller owns the new string and frees it with SysFreeString.
  return *out ? S_OK : E_OUTOFMEMORY;
}

// E_INVALIDARG means a null pointer and DISP_E_TYPEMISMATCH means text that is no date; `out`
// keeps its old value in either case.
HRESULT VarDateFromStr(LPCOLESTR text, LCID lcid, ULONG flags, DATE* out) {
  if (!text || !out) return E_INVALIDARG;
  return pv::ParseVariantDate(text, flags, lcid, out) ? S_OK : DISP_E_TYPEMISMATCH;
}

HRESULT VarUdateFromDate(DATE date, ULONG, UDATE* out) {
  pv::DateFields f;
  // `out` is tested first and cleared only after the conversion succeeds, so a failed call leaves
  // the caller's fields as they were. Clearing also gives wMilliseconds its 0, since no line below
  // sets it.
  if (!out || !pv::DateToFields(date, &f)) return E_INVALIDARG;
  *out = UDATE{};
  out->st.wYear = static_cast<WORD>(f.year);
  out->st.wMonth = static_cast<WORD>(f.month);
  out->st.wDayOfWeek = static_cast<WORD>(f.dayOfWeek);
  out->st.wDay = static_cast<WORD>(f.day);
  out->st.wHour = static_cast<WORD>(f.hour);
  out->st.wMinute = static_cast<WORD>(f.minute);
  out->st.wSecond = static_cast<WORD>(f.second);
  out->wDayOfYear = static_cast<USHORT>(f.dayOfYear);
  return S_OK;
}
