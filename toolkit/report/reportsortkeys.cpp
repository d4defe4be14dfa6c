#include "toolkit/report/reportsortkeys.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <utility>

#include "platform/base/localedata.h"
#include "platform/base/systime.h"
#include "platform/system/locale.h"
#include "platform/base/wstr.h"
#include "toolkit/report/reportitemtypes.h"
#include "toolkit/report/reportlocale.h"
#include "toolkit/report/reportrecord.h"
#include "toolkit/report/reportrecords.h"
#include "toolkit/report/reportsort.h"

static_assert(COleDateTime::valid == 0 && COleDateTime::null == 2, "the date comparison reads these statuses");

namespace {

template <class T>
int Sign(T value) {
  return value < 0 ? -1 : value > 0 ? 1 : 0;
}

// An unsigned integer ordered as the double (not NaN; -0 as 0).
std::uint64_t OrderedBits(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value == 0 ? 0.0 : value);
  constexpr std::uint64_t kSign = std::uint64_t{1} << 63;
  return bits & kSign ? ~bits : bits | kSign;
}

// The integer of a variant of the integer types VarCmp compares as
// integers (as the keys read them); false for other types.
bool IntegerOf(const VARIANT& value, std::int64_t* out) {
  switch (value.vt) {
    case VT_I1: *out = value.cVal; return true;
    case VT_I2: *out = value.iVal; return true;
    case VT_I4: *out = value.lVal; return true;
    case VT_INT: *out = value.intVal; return true;
    case VT_I8: *out = value.llVal; return true;
    case VT_BOOL: *out = value.boolVal ? -1 : 0; return true;
    case VT_UI1: *out = value.bVal; return true;
    case VT_UI2: *out = value.uiVal; return true;
    case VT_UI4: *out = value.ulVal; return true;
    case VT_UINT: *out = value.uintVal; return true;
    case VT_UI8:
      if (value.ullVal > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
      *out = static_cast<std::int64_t>(value.ullVal);
      return true;
    default: return false;
  }
}

}  // namespace

CTKReportItemSortKeys::CTKReportItemSortKeys(CTKReportRecordItem* const* items, std::size_t count,
                                             CTKReportColumn* pColumn)
    : m_pColumn(pColumn),
      // The user's default locale is looked up once for the pass.
      m_lcid(pv::ResolveLcid(CTKReportControlLocale::GetActiveCompareLCID())),
      m_count(count) {
  if (ReadOnlyStrings(items, count)) return;
  m_keys.resize(count);
  bool anyCaption = false, anyNoCase = false;
  bool stringFlags[2] = {false, false};  // some variant string compares with case, without
  // A column's items are mostly of one class in one collection: the class
  // and the collection are looked at again only when they change.
  const std::type_info* lastType = nullptr;
  Kind lastKind = Kind::kCall;
  CTKReportRecords* lastRecords = nullptr;
  bool lastRecordsPlain = true;
  for (std::size_t i = 0; i < count; ++i) {
    CTKReportRecordItem* item = items[i];
    Key& key = m_keys[i];
    key.item = item;
    if (!item) continue;
    key.priority = item->SortPriorityAsSet();
    CTKReportRecords* records = item->m_pRecord ? item->m_pRecord->GetRecords() : nullptr;
    const std::type_info& type = typeid(*item);
    if (&type != lastType) {
      lastType = &type;
      lastKind = KindOf(type);
    }
    if (lastKind == Kind::kNumber) {
      key.kind = Kind::kNumber;
      key.number = static_cast<CTKReportRecordItemNumber*>(item)->m_dValue;
    } else if (lastKind == Kind::kDateTime) {
      const COleDateTime& value = static_cast<CTKReportRecordItemDateTime*>(item)->m_odtValue;
      key.kind = Kind::kDateTime;
      key.number = value.m_dt;
      key.status = static_cast<int>(value.GetStatus());
    } else if (lastKind == Kind::kVariant) {
      const VARIANT& value = static_cast<CTKReportRecordItemVariant*>(item)->m_oleValue;
      key.kind = Kind::kVariant;
      key.noCase = records && !records->IsCaseSensitive();
      // The integers, reals and dates VarCmp reads as numbers, read the
      // same way; other types are left to VarCmp.
      if (IntegerOf(value, &key.integer)) {
        key.value = Value::kInteger;
        key.number = static_cast<double>(key.integer);
      } else {
        switch (value.vt) {
          case VT_R4:
            key.value = Value::kReal;
            key.number = value.fltVal;
            break;
          case VT_R8:
            key.value = Value::kReal;
            key.number = value.dblVal;
            break;
          case VT_DATE:
            key.value = Value::kDate;
            key.number = value.date;
            break;
          case VT_BSTR:
            key.value = Value::kString;
            stringFlags[key.noCase ? 1 : 0] = true;
            break;
          case VT_NULL:
            key.value = Value::kNull;
            break;
          default:
            key.value = Value::kOther;
            break;
        }
      }
    } else if (lastKind == Kind::kCaption && (!records || IsPlainCollection(records, lastRecords, lastRecordsPlain))) {
      key.kind = Kind::kCaption;
      key.noCase = records && !records->IsCaseSensitive();
      anyCaption = true;
      anyNoCase = anyNoCase || key.noCase;
    } else {
      key.kind = Kind::kCall;
    }
  }
  ReadStrings(stringFlags);
  if (!anyCaption) return;
  // A caption item compares its caption with the other item's, whatever
  // that item's kind. The captions are copied one after another into one
  // text: comparisons then read neighbouring memory instead of texts
  // scattered with their items.
  std::vector<std::size_t> starts(count + 1, 0), lowered(anyNoCase ? count : 0, 0);
  for (std::size_t i = 0; i < count; ++i) {
    starts[i] = m_text.size();
    if (m_keys[i].kind != Kind::kNull && m_keys[i].kind != Kind::kCall) AppendCaption(m_keys[i].item);
  }
  starts[count] = m_text.size();
  if (anyNoCase) {
    // Comparing without case maps each code unit to lower case on its own,
    // so comparing the lowered texts answers the same.
    std::size_t end = m_text.size();
    for (std::size_t i = 0; i < end; ++i) m_text.push_back(pv::ToLower(m_text[i]));
  }
  m_captions.resize(count);
  if (anyNoCase) m_lowered.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    m_captions[i] = std::u16string_view(m_text).substr(starts[i], starts[i + 1] - starts[i]);
    if (anyNoCase)
      m_lowered[i] = std::u16string_view(m_text).substr(starts[count] + starts[i], starts[i + 1] - starts[i]);
  }
}

void CTKReportItemSortKeys::ReadStrings(const bool flags[2]) {
  if (!flags[0] && !flags[1]) return;
  // As VarBstrCmp reads a string: the length it holds, zeros and all.
  auto textOf = [](const Key& key) {
    const BSTR text = static_cast<CTKReportRecordItemVariant*>(key.item)->m_oleValue.bstrVal;
    return std::u16string_view(text ? text : u"", SysStringLen(text));
  };
  auto isString = [](const Key& key) { return key.kind == Kind::kVariant && key.value == Value::kString; };
  std::size_t texts = 0, units = 0;
  for (const Key& key : m_keys) {
    if (!isString(key)) continue;
    ++texts;
    units += textOf(key).size();
  }
  // A string compares with another under its own item's flags: each
  // collation made takes every string, numbered alike in both.
  for (int noCase = 0; noCase < 2; ++noCase) {
    if (!flags[noCase]) continue;
    m_strings[noCase] = std::make_unique<pv::CollatedTexts>(m_lcid, noCase ? NORM_IGNORECASE : 0);
    m_strings[noCase]->Reserve(texts, units);
  }
  for (Key& key : m_keys) {
    if (!isString(key)) continue;
    for (const auto& strings : m_strings)
      if (strings) key.text = strings->Add(textOf(key));
  }
}

CTKReportItemSortKeys::CTKReportItemSortKeys(std::u16string texts, const std::uint32_t* ends, std::size_t count,
                                             bool noCase, CTKReportColumn* pColumn)
    : m_pColumn(pColumn),
      m_lcid(pv::ResolveLcid(CTKReportControlLocale::GetActiveCompareLCID())),
      m_count(count),
      m_onlyStrings(true),
      m_onlyStringsNoCase(noCase),
      m_text(std::move(texts)) {
  // As ReadOnlyStrings reads the items' strings; the texts stay in m_text.
  auto& strings = m_strings[noCase ? 1 : 0];
  strings = std::make_unique<pv::CollatedTexts>(m_lcid, noCase ? NORM_IGNORECASE : 0);
  strings->Reserve(count, m_text.size());
  std::uint32_t start = 0;
  for (std::size_t i = 0; i < count; ++i) {
    strings->Add(std::u16string_view(m_text).substr(start, ends[i] - start));
    start = ends[i];
  }
}

bool CTKReportItemSortKeys::ReadOnlyStrings(CTKReportRecordItem* const* items, std::size_t count) {
  if (count == 0) return false;
  // Every item a variant item holding a string, none with a sort priority,
  // all under one case rule: each comparison is one of the strings'.
  int noCase = -1;
  std::size_t units = 0;
  CTKReportRecords* lastRecords = nullptr;
  for (std::size_t i = 0; i < count; ++i) {
    CTKReportRecordItem* item = items[i];
    if (!item || typeid(*item) != typeid(CTKReportRecordItemVariant) || item->SortPriorityAsSet() != -1) return false;
    const VARIANT& value = static_cast<CTKReportRecordItemVariant*>(item)->m_oleValue;
    if (value.vt != VT_BSTR) return false;
    units += SysStringLen(value.bstrVal);
    CTKReportRecords* records = item->m_pRecord ? item->m_pRecord->GetRecords() : nullptr;
    if (i > 0 && records == lastRecords) continue;
    lastRecords = records;
    const int itemNoCase = records && !records->IsCaseSensitive() ? 1 : 0;
    if (noCase >= 0 && itemNoCase != noCase) return false;
    noCase = itemNoCase;
  }
  m_onlyStrings = true;
  m_onlyStringsNoCase = noCase == 1;
  auto& strings = m_strings[noCase];
  strings = std::make_unique<pv::CollatedTexts>(m_lcid, noCase ? NORM_IGNORECASE : 0);
  strings->Reserve(count, units);
  for (std::size_t i = 0; i < count; ++i) {
    const BSTR text = static_cast<CTKReportRecordItemVariant*>(items[i])->m_oleValue.bstrVal;
    strings->Add(std::u16string_view(text ? text : u"", SysStringLen(text)));
  }
  return true;
}

CTKReportItemSortKeys::Kind CTKReportItemSortKeys::KindOf(const std::type_info& type) {
  if (type == typeid(CTKReportRecordItemText) || type == typeid(CTKReportRecordItem) ||
      type == typeid(CTKReportRecordItemPreview) || type == typeid(CTKReportRecordItemIcon))
    return Kind::kCaption;
  if (type == typeid(CTKReportRecordItemNumber) || type == typeid(CTKReportRecordItemPercentNumber))
    return Kind::kNumber;
  if (type == typeid(CTKReportRecordItemDateTime)) return Kind::kDateTime;
  if (type == typeid(CTKReportRecordItemVariant)) return Kind::kVariant;
  // A derived class may compare its own way.
  return Kind::kCall;
}

bool CTKReportItemSortKeys::IsPlainCollection(CTKReportRecords* records, CTKReportRecords*& last, bool& lastPlain) {
  // A collection class of its own may compare strings its own way.
  if (records != last) {
    last = records;
    lastPlain = typeid(*records) == typeid(CTKReportRecords);
  }
  return lastPlain;
}

void CTKReportItemSortKeys::AppendCaption(CTKReportRecordItem* item) {
  // What GetCaption answers, read in place where the item holds it as it
  // is: the caption of base and icon items, a text item's caption or its
  // text under "%s", the preview text.
  const std::type_info& type = typeid(*item);
  if (type == typeid(CTKReportRecordItemText)) {
    if (!item->GetStoredCaption().IsEmpty()) m_text += item->GetStoredCaption().Str();
    else if (item->FormatString() == u"%s") m_text += static_cast<CTKReportRecordItemText*>(item)->m_strText.View();
    else m_text += item->GetCaption(m_pColumn).Str();
  } else if (type == typeid(CTKReportRecordItem) || type == typeid(CTKReportRecordItemIcon)) {
    m_text += item->GetStoredCaption().Str();
  } else if (type == typeid(CTKReportRecordItemPreview)) {
    m_text += static_cast<CTKReportRecordItemPreview*>(item)->m_strPreviewText.Str();
  } else {
    m_text += item->GetCaption(m_pColumn).Str();
  }
}

int CTKReportItemSortKeys::Compare(std::size_t a, std::size_t b) const {
  if (m_onlyStrings) return m_strings[m_onlyStringsNoCase ? 1 : 0]->Compare(a, b);
  const Key& x = m_keys[a];
  const Key& y = m_keys[b];
  if (x.kind == Kind::kNull) return 0;
  if (x.kind == Kind::kCall || y.kind == Kind::kCall) return x.item->Compare(m_pColumn, y.item);
  if (y.kind == Kind::kNull) return 0;
  switch (x.kind) {
    case Kind::kCaption:
      if (x.priority != -1 || y.priority != -1) return TKReportPriorityDifference(x.priority, y.priority);
      if (x.noCase) return Sign(m_lowered[a].compare(m_lowered[b]));
      return Sign(m_captions[a].compare(m_captions[b]));
    case Kind::kNumber:
      return y.kind == Kind::kNumber ? TKReportCompareNumbers(x.number, y.number) : 0;
    case Kind::kDateTime:
      return y.kind == Kind::kDateTime ? TKReportCompareDates(x.number, x.status, y.number, y.status) : 0;
    case Kind::kVariant:
      if (x.priority != -1 || y.priority != -1) return TKReportPriorityDifference(x.priority, y.priority);
      return y.kind == Kind::kVariant ? CompareVariants(x, y) : 0;
    default:
      return 0;
  }
}

// VarCmp's answer less one (2 when either value is null, 0 on failure).
int CTKReportItemSortKeys::CompareVariants(const Key& x, const Key& y) const {
  auto& left = static_cast<CTKReportRecordItemVariant*>(x.item)->m_oleValue;
  auto& right = static_cast<CTKReportRecordItemVariant*>(y.item)->m_oleValue;
  ULONG flags = x.noCase ? NORM_IGNORECASE : 0;
  if (x.value == Value::kOther || y.value == Value::kOther) {
    HRESULT result = VarCmp(&left, &right, m_lcid, flags);
    return FAILED(result) ? 0 : static_cast<int>(result) - 1;
  }
  if (x.value == Value::kNull || y.value == Value::kNull) return VARCMP_NULL - 1;
  if (x.value == Value::kString && y.value == Value::kString)
    return m_strings[x.noCase ? 1 : 0]->Compare(x.text, y.text);
  // A number is less than a string.
  if (x.value == Value::kString) return 1;
  if (y.value == Value::kString) return -1;
  if (x.value == Value::kInteger && y.value == Value::kInteger)
    return x.integer < y.integer ? -1 : x.integer > y.integer ? 1 : 0;
  if (x.value == Value::kDate && y.value == Value::kDate)
    return TKReportCompareNumbers(pv::DateToLinear(x.number), pv::DateToLinear(y.number));
  return TKReportCompareNumbers(x.number, y.number);
}

CTKReportItemSortKeys::Uniform CTKReportItemSortKeys::FindUniform() const {
  if (m_keys.empty()) return Uniform::kNone;
  auto all = [this](auto test) {
    for (const Key& key : m_keys)
      if (!test(key)) return false;
    return true;
  };
  switch (m_keys.front().kind) {
    case Kind::kNumber:
      if (all([](const Key& k) { return k.kind == Kind::kNumber; })) return Uniform::kNumbers;
      break;
    case Kind::kDateTime:
      if (all([](const Key& k) { return k.kind == Kind::kDateTime && k.status == 0; })) return Uniform::kValidDates;
      break;
    case Kind::kVariant:
      if (all([](const Key& k) { return k.kind == Kind::kVariant && k.priority == -1 && k.value == Value::kInteger; }))
        return Uniform::kIntegerVariants;
      break;
    case Kind::kCaption: {
      bool noCase = m_keys.front().noCase;
      if (all([noCase](const Key& k) { return k.kind == Kind::kCaption && k.priority == -1 && k.noCase == noCase; }))
        return Uniform::kCaptions;
      break;
    }
    default:
      break;
  }
  return Uniform::kNone;
}

std::vector<std::uint32_t> CTKReportItemSortKeys::Sort() const {
  const std::size_t count = m_count;
  std::vector<std::uint32_t> order(count);
  // Where every item is of one kind the comparison reduces to comparing
  // plain values: sort those by value beside their positions.
  auto sortBy = [&](auto keyOf, auto compare) {
    using Value = decltype(keyOf(std::size_t{}));
    std::vector<std::pair<Value, std::uint32_t>> pairs(count);
    for (std::size_t i = 0; i < count; ++i) pairs[i] = {keyOf(i), static_cast<std::uint32_t>(i)};
    TKReportMergeSort(pairs.data(), count, [&](const auto& p, const auto& q) { return compare(p.first, q.first); });
    for (std::size_t i = 0; i < count; ++i) order[i] = pairs[i].second;
  };
  switch (FindUniform()) {
    case Uniform::kNumbers:
      sortBy([this](std::size_t i) { return m_keys[i].number; },
             [](double a, double b) { return TKReportCompareNumbers(a, b); });
      break;
    case Uniform::kValidDates:
      sortBy([this](std::size_t i) { return m_keys[i].number; },
             [](double a, double b) { return TKReportCompareDates(a, 0, b, 0); });
      break;
    case Uniform::kIntegerVariants:
      sortBy([this](std::size_t i) { return m_keys[i].integer; },
             [](std::int64_t a, std::int64_t b) { return a < b   ? -1
                                                         : a > b ? 1
                                                                 : 0; });
      break;
    case Uniform::kCaptions: {
      const std::vector<std::u16string_view>& texts = m_keys.front().noCase ? m_lowered : m_captions;
      sortBy([&texts](std::size_t i) { return texts[i]; },
             [](std::u16string_view a, std::u16string_view b) { return Sign(a.compare(b)); });
      break;
    }
    case Uniform::kNone:
      std::iota(order.begin(), order.end(), 0u);
      TKReportMergeSort(order.data(), count, [this](std::uint32_t a, std::uint32_t b) { return Compare(a, b); });
      break;
  }
  return order;
}

std::vector<std::uint32_t> CTKReportItemSortKeys::Ranks() const {
  if (m_onlyStrings) {
    // Collated texts rank at once where each has its first-level weights.
    std::vector<std::uint32_t> ranks;
    m_strings[m_onlyStringsNoCase ? 1 : 0]->Ranks(ranks);
    return ranks;
  }
  const Uniform uniform = FindUniform();
  std::vector<std::uint32_t> ranks(m_keys.size());
  // Distinct values are few beside the items: rank the distinct ones and
  // look each item's up.
  // Texts: few distinct ones beside the items, ranked once each.
  auto rankByDistinct = [&](auto keyOf) {
    using Value = decltype(keyOf(std::size_t{}));
    std::unordered_map<Value, std::uint32_t> slot;
    std::vector<Value> distinct;
    std::vector<std::uint32_t> slotOf(m_keys.size());
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
      auto [it, added] = slot.try_emplace(keyOf(i), static_cast<std::uint32_t>(distinct.size()));
      if (added) distinct.push_back(it->first);
      slotOf[i] = it->second;
    }
    std::vector<std::uint32_t> byValue(distinct.size());
    for (std::uint32_t k = 0; k < byValue.size(); ++k) byValue[k] = k;
    std::sort(byValue.begin(), byValue.end(),
              [&](std::uint32_t a, std::uint32_t b) { return distinct[a] < distinct[b]; });
    std::vector<std::uint32_t> rankOfSlot(distinct.size());
    for (std::uint32_t r = 0; r < byValue.size(); ++r) rankOfSlot[byValue[r]] = r;
    for (std::size_t i = 0; i < m_keys.size(); ++i) ranks[i] = rankOfSlot[slotOf[i]];
  };
  // Numbers: sorted beside their positions, equal values sharing a rank.
  auto rankBySorting = [&](auto keyOf) {
    using Value = decltype(keyOf(std::size_t{}));
    std::vector<std::pair<Value, std::uint32_t>> pairs(m_keys.size());
    for (std::size_t i = 0; i < m_keys.size(); ++i) pairs[i] = {keyOf(i), static_cast<std::uint32_t>(i)};
    std::sort(pairs.begin(), pairs.end());
    std::uint32_t rank = 0;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      if (i > 0 && pairs[i - 1].first < pairs[i].first) ++rank;
      ranks[pairs[i].second] = rank;
    }
  };
  switch (uniform) {
    case Uniform::kNumbers:
      for (const Key& key : m_keys)
        if (std::isnan(key.number)) return {};  // NaN equals everything: no order to rank by
      // -0 and 0 compare equal, as the comparison has them.
      rankBySorting([this](std::size_t i) { return m_keys[i].number == 0 ? 0.0 : m_keys[i].number; });
      return ranks;
    case Uniform::kIntegerVariants:
      rankBySorting([this](std::size_t i) { return m_keys[i].integer; });
      return ranks;
    case Uniform::kCaptions: {
      const std::vector<std::u16string_view>& texts = m_keys.front().noCase ? m_lowered : m_captions;
      rankByDistinct([&texts](std::size_t i) { return texts[i]; });
      return ranks;
    }
    default:
      return {};
  }
}


bool CTKReportItemSortKeys::ReadOrderKeys(CTKReportRecordItem* const* items, std::size_t count, std::uint64_t* keys,
                                          bool* pDates) {
  *pDates = false;
  if (count == 0 || !items[0]) return false;
  // The first item's class decides what every item must be; the class is
  // looked at again only when it changes.
  const Kind kind = KindOf(typeid(*items[0]));
  const std::type_info* lastType = nullptr;
  for (std::size_t i = 0; i < count; ++i) {
    CTKReportRecordItem* item = items[i];
    if (!item) return false;
    const std::type_info& type = typeid(*item);
    if (&type != lastType) {
      if (KindOf(type) != kind) return false;
      lastType = &type;
    }
    switch (kind) {
      case Kind::kNumber: {
        const double value = static_cast<CTKReportRecordItemNumber*>(item)->m_dValue;
        if (std::isnan(value)) return false;  // NaN equals everything: no order
        keys[i] = OrderedBits(value);
        break;
      }
      case Kind::kDateTime: {
        const COleDateTime& value = static_cast<CTKReportRecordItemDateTime*>(item)->m_odtValue;
        if (value.GetStatus() != COleDateTime::valid || std::isnan(value.m_dt)) return false;
        keys[i] = OrderedBits(value.m_dt);
        break;
      }
      case Kind::kVariant: {
        if (item->SortPriorityAsSet() != -1) return false;
        std::int64_t value = 0;
        if (!IntegerOf(static_cast<CTKReportRecordItemVariant*>(item)->m_oleValue, &value)) return false;
        keys[i] = static_cast<std::uint64_t>(value) ^ (std::uint64_t{1} << 63);
        break;
      }
      default:
        return false;
    }
  }
  *pDates = kind == Kind::kDateTime;
  return true;
}

bool CTKReportItemSortKeys::DatesSeparated(CTKReportRecordItem* const* items, const std::uint32_t* order,
                                           std::size_t count) {
  // A difference of doubles grows with their distance (rounding keeps the
  // order), so neighbours far enough apart make every pair far enough.
  auto day = [items](std::uint32_t i) { return static_cast<CTKReportRecordItemDateTime*>(items[i])->m_odtValue.m_dt; };
  for (std::size_t i = 1; i < count; ++i) {
    const double a = day(order[i - 1]), b = day(order[i]);
    if (a != b && TKReportCompareDates(a, 0, b, 0) == 0) return false;
  }
  return true;
}

bool CTKReportItemSortKeys::ReadCaptions(CTKReportRecordItem* const* items, std::size_t count, CTKReportColumn* pColumn,
                                         std::u16string_view* views, std::u16string& text, bool* pNoCase) {
  *pNoCase = false;
  text.clear();
  if (count == 0 || !items[0]) return false;
  // Captions made for the pass (GetCaption under a format) are copied into
  // `text`, which may move as it grows: their places are kept as offsets
  // and viewed once every caption is read.
  struct Copied {
    std::size_t item, offset, length;
  };
  std::vector<Copied> copied;
  const std::type_info* lastType = nullptr;
  CTKReportRecords* lastRecords = nullptr;
  bool lastPlain = true;
  bool noCase = false;
  for (std::size_t i = 0; i < count; ++i) {
    CTKReportRecordItem* item = items[i];
    if (!item || item->SortPriorityAsSet() != -1) return false;
    const std::type_info& type = typeid(*item);
    if (&type != lastType) {
      if (KindOf(type) != Kind::kCaption) return false;
      lastType = &type;
    }
    CTKReportRecords* records = item->m_pRecord ? item->m_pRecord->GetRecords() : nullptr;
    if (records && !IsPlainCollection(records, lastRecords, lastPlain)) return false;
    const bool itemNoCase = records && !records->IsCaseSensitive();
    if (i == 0) noCase = itemNoCase;
    else if (itemNoCase != noCase) return false;
    // What GetCaption answers, as AppendCaption reads it.
    const CString* held = nullptr;
    if (type == typeid(CTKReportRecordItemText)) {
      if (!item->GetStoredCaption().IsEmpty()) {
        held = &item->GetStoredCaption();
      } else if (item->FormatString() == u"%s") {
        views[i] = static_cast<CTKReportRecordItemText*>(item)->m_strText.View();
        continue;
      }
    } else if (type == typeid(CTKReportRecordItem) || type == typeid(CTKReportRecordItemIcon)) {
      held = &item->GetStoredCaption();
    } else if (type == typeid(CTKReportRecordItemPreview)) {
      held = &static_cast<CTKReportRecordItemPreview*>(item)->m_strPreviewText;
    }
    if (held) {
      views[i] = std::u16string_view(held->GetString(), static_cast<std::size_t>(held->GetLength()));
    } else {
      const CString caption = item->GetCaption(pColumn);
      copied.push_back({i, text.size(), static_cast<std::size_t>(caption.GetLength())});
      text.append(caption.GetString(), static_cast<std::size_t>(caption.GetLength()));
    }
  }
  for (const Copied& c : copied) views[c.item] = std::u16string_view(text).substr(c.offset, c.length);
  *pNoCase = noCase;
  return true;
}

int CTKReportItemSortKeys::CompareCaptions(std::u16string_view a, std::u16string_view b, bool noCase) {
  if (!noCase) return Sign(a.compare(b));
  // Each code unit lowered on its own, as the lowered texts compare.
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t x = pv::ToLower(a[i]), y = pv::ToLower(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}
