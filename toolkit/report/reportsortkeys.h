// Sorting one column's record items by keys read once per pass.
//
// Calling Compare for every comparison of a sort reaches scattered heap
// items through a virtual call and a dynamic_cast each time. These keys
// hold what each item's Compare reads (its kind, sort priority, value or
// caption) in one contiguous array, and answer every comparison exactly as
// items[a]->Compare(column, items[b]) answers it, sign for sign. Items of
// kinds without a key form (classes derived beyond the typed items, a
// collection that compares strings its own way, variants of rare types)
// are compared by calling Compare. A column of variant strings alone keeps
// only the strings, collated. Since the answers are the same, the
// merge sort over the keys performs the same steps as over the items and
// gives the same order, even where the comparison is not consistent.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/base/collate.h"
#include "platform/base/wintypes.h"

class CTKReportColumn;
class CTKReportRecordItem;
class CTKReportRecords;

// The number items' comparison: -1, 0 or 1 by value (NaN compares equal).
inline int TKReportCompareNumbers(double a, double b) { return a > b ? 1 : a < b ? -1 : 0; }

// The date-time items' comparison of two values with their statuses
// (COleDateTime's valid 0 and null 2): valid values within half a second
// are equal; values of different statuses, or both invalid, answer the
// difference of their day numbers truncated to an int.
inline int TKReportCompareDates(double a, int statusA, double b, int statusB) {
  constexpr int kValid = 0, kNull = 2;
  if (statusA == statusB) {
    if (statusA == kValid) {
      double diff = a - b;
      if (std::fabs(diff) < 0.5 / 86400) return 0;
      return diff > 0 ? 1 : -1;
    }
    if (statusA == kNull) return 0;
  }
  double diff = a - b;
  if (std::isnan(diff)) return 0;
  if (diff >= 2147483647.0) return 2147483647;
  if (diff <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(diff);
}

class CTKReportItemSortKeys {
 public:
  // Reads the keys of `count` items (null entries allowed) for sorting by
  // `pColumn`. The items must not change while the keys are in use.
  CTKReportItemSortKeys(CTKReportRecordItem* const* items, std::size_t count, CTKReportColumn* pColumn);
  // The keys of `count` variant strings not made into items yet: text
  // number i is texts[ends[i-1], ends[i]) (from 0 for the first), each
  // compared as a variant item holding it in a collection of that case
  // rule compares it (`noCase`: the collection ignores case).
  CTKReportItemSortKeys(std::u16string texts, const std::uint32_t* ends, std::size_t count, bool noCase,
                        CTKReportColumn* pColumn);
  // The captions view text held here.
  CTKReportItemSortKeys(const CTKReportItemSortKeys&) = delete;
  CTKReportItemSortKeys& operator=(const CTKReportItemSortKeys&) = delete;

  std::size_t GetCount() const { return m_count; }

  // What items[a]->Compare(column, items[b]) answers; 0 when items[a] is
  // null (where calling Compare would fail).
  int Compare(std::size_t a, std::size_t b) const;

  // The item positions in the order TKReportMergeSort gives the items
  // with Compare.
  std::vector<std::uint32_t> Sort() const;

  // Dense ranks (equal items share one) that order the items as Compare
  // does, when Compare is a total preorder over this pass: numbers without
  // NaN, integer variants, captions under one case rule, or variant
  // strings alone whose collated texts all have first-level weights. Empty
  // otherwise (the comparison must then be called).
  std::vector<std::uint32_t> Ranks() const;

  // Reads one unsigned key per item into `keys`, whose order is Compare's
  // order, when Compare is a total preorder over these items: all number
  // items without NaN, all integer variants without a sort priority, or
  // all valid dates. False otherwise (the keys are then of no use). Read
  // straight from the items, without the keys of a pass. Dates within
  // half a second of each other compare equal, so the date keys stand for
  // Compare only when the items, sorted by them, pass DatesSeparated
  // (*pDates is then true).
  static bool ReadOrderKeys(CTKReportRecordItem* const* items, std::size_t count, std::uint64_t* keys, bool* pDates);
  // The captions Compare compares, one view per item, when Compare is
  // their plain comparison over these items: every item a caption item of
  // a plain collection (or of none), none with a sort priority, all under
  // one case rule (*pNoCase: the collection ignores case, and the views,
  // of the captions as they are, compare lowered unit by unit). Captions
  // the items hold as they are are viewed in place, others copied into
  // `text`. False otherwise.
  static bool ReadCaptions(CTKReportRecordItem* const* items, std::size_t count, CTKReportColumn* pColumn,
                           std::u16string_view* views, std::u16string& text, bool* pNoCase);
  // Compare's answer for two captions read by ReadCaptions.
  static int CompareCaptions(std::u16string_view a, std::u16string_view b, bool noCase);
  // Whether every two neighbours of `order` (positions of date items
  // sorted by their keys) are equal or further apart than Compare's half
  // second.
  static bool DatesSeparated(CTKReportRecordItem* const* items, const std::uint32_t* order, std::size_t count);

 private:
  enum class Kind : std::uint8_t {
    kNull,      // no item
    kCaption,   // the base comparison: priorities, then captions
    kNumber,    // number and percent items
    kDateTime,  // date-time items
    kVariant,   // variant items
    kCall,      // no key form: Compare is called
  };
  // How a variant value compares (as VarCmp compares it).
  enum class Value : std::uint8_t { kInteger, kReal, kDate, kString, kNull, kOther };
  // What every item of the pass shares, when a plain key comparison can
  // stand for the whole comparison.
  enum class Uniform : std::uint8_t { kNone, kNumbers, kValidDates, kIntegerVariants, kCaptions };

  struct Key {
    CTKReportRecordItem* item = nullptr;
    double number = 0;         // number value, date day number, variant as a double
    std::int64_t integer = 0;  // variant integers
    int priority = -1;         // the sort priority
    int status = 0;            // date-time status
    std::uint32_t text = 0;    // variant strings: the number of the text in m_strings
    Kind kind = Kind::kNull;
    Value value = Value::kOther;
    bool noCase = false;  // captions and variant strings: the item's collection ignores case
  };

  int CompareVariants(const Key& a, const Key& b) const;
  Uniform FindUniform() const;
  // The kind of the items of a class; whether a collection compares
  // strings as CTKReportRecords does (remembering the last one asked).
  static Kind KindOf(const std::type_info& type);
  static bool IsPlainCollection(CTKReportRecords* records, CTKReportRecords*& last, bool& lastPlain);
  // Adds what GetCaption of the column answers to m_text.
  void AppendCaption(CTKReportRecordItem* item);
  // Adds the variant strings to the collations their flags (with case,
  // without) call for.
  void ReadStrings(const bool flags[2]);
  // When every item is a plain variant string under one case rule: the
  // strings collated, numbered as the items are, and no keys. False, and
  // nothing read, otherwise.
  bool ReadOnlyStrings(CTKReportRecordItem* const* items, std::size_t count);

  CTKReportColumn* m_pColumn;
  LCID m_lcid = 0;  // the report locale's comparison LCID, the user's default resolved
  // The variant strings, collated as VarBstrCmp collates them, with case
  // ([1]: the item's collection ignores case) and without; made when some
  // string compares so.
  std::unique_ptr<pv::CollatedTexts> m_strings[2];
  std::size_t m_count;
  std::vector<Key> m_keys;  // empty when the items are only strings
  bool m_onlyStrings = false;
  bool m_onlyStringsNoCase = false;
  // Captions (GetCaption of the column), and lowered for collections that
  // ignore case, held in m_text; filled only when a caption comparison can
  // occur.
  std::u16string m_text;
  std::vector<std::u16string_view> m_captions;
  std::vector<std::u16string_view> m_lowered;
};
