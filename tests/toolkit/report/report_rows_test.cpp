// Rows, row collections and sections: the row comparison and the keyed
// sort, insertion positions, walking and searching, group formulas, merged
// cells and the layout of the three sections.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <cstdlib>
#include <functional>
#include <random>

#include "report_engine_support.h"
#include "report_sort_test_support.h"
#include "tests/support/locale_env.h"
#include "toolkit/report/reportsort.h"

using namespace rptest;

namespace {

using Strings = std::vector<std::string>;

class RowsTest : public ControlTest {};

class KeyedSortTest : public RowsTest, public ::testing::WithParamInterface<int> {};

// 0: priorities and group captions (the comparison is called); 1: plain
// values (ranked); 2: plain values in a collection that ignores case.
TEST_P(KeyedSortTest, MatchesTheMergeSortCallingCompareRows) {
  std::mt19937 rng(7);
  const char* words[] = {"pear", "Pear", "apple", "", "fig", "apple"};
  if (GetParam() == 2) control->GetRecords()->SetCaseSensitive(FALSE);
  for (int i = 0; i < 300; ++i) {
    CTKReportRecord* r = Add("r" + std::to_string(i), words[rng() % 6], static_cast<double>(rng() % 5));
    if (GetParam() == 0 && rng() % 7 == 0) r->GetItem(1)->SetSortPriority(static_cast<int>(rng() % 3));
    if (GetParam() == 0 && rng() % 9 == 0) r->GetItem(1)->SetGroupCaption(u"set");
  }
  struct Case {
    std::vector<CTKReportColumn*> groups, sorts;
    bool increasing;
  };
  const Case cases[] = {{{}, {number}, true},
                        {{}, {text, number}, false},
                        {{text}, {number}, true},
                        {{number}, {text}, false},
                        {{text, number}, {}, true}};
  for (const Case& c : cases) {
    control->GetColumns()->GetGroupsOrder()->Clear();
    control->GetColumns()->GetSortOrder()->Clear();
    for (CTKReportColumn* g : c.groups) control->GetColumns()->GetGroupsOrder()->Add(g);
    for (CTKReportColumn* s : c.sorts) control->GetColumns()->GetSortOrder()->Add(s);
    number->SetSortIncreasing(c.increasing);
    text->SetSortIncreasing(!c.increasing);
    control->GetColumns()->GetGroupsOrder()->Clear();  // sort the plain rows by the same columns
    for (CTKReportColumn* g : c.groups) control->GetColumns()->GetGroupsOrder()->Add(g);
    control->GetSection(kTKReportSectionBody)->AllowGroup(FALSE);
    control->RebuildRows();
    std::vector<CTKReportRow*> rows;
    for (int i = 0; i < Rows()->GetCount(); ++i) rows.push_back(Rows()->GetAt(i));
    auto byCompareRows = [](std::vector<CTKReportRow*> v) {
      TKReportMergeSort(v.data(), v.size(),
                        [](const CTKReportRow* a, const CTKReportRow* b) { return CTKReportRows::CompareRows(a, b); });
      return v;
    };
    // Item comparisons need not be consistent, so the order depends on the
    // input order: compare from the same starting orders.
    std::vector<CTKReportRow*> collection = rows;
    std::sort(collection.begin(), collection.end(), [](const CTKReportRow* a, const CTKReportRow* b) {
      return a->GetRecord()->GetIndex() < b->GetRecord()->GetIndex();
    });
    EXPECT_EQ(rows, byCompareRows(collection)) << "the rebuild sorts as CompareRows orders";
    std::vector<CTKReportRow*> reversed(collection.rbegin(), collection.rend());
    std::vector<CTKReportRow*> keyed = reversed;
    TKReportSortRowsKeyed(keyed.data(), static_cast<int>(keyed.size()));
    EXPECT_EQ(keyed, byCompareRows(reversed));
  }
}
INSTANTIATE_TEST_SUITE_P(Items, KeyedSortTest, ::testing::Values(0, 1, 2));

// One column of each item type, sorted alone: the rebuild and the keyed
// sort give the order of the merge sort calling CompareRows, both ways,
// whether the items' plain keys stand for the comparison (numbers, dates
// far enough apart, integer variants) or not (NaN, dates within half a
// second, null dates, variants of other types, sort priorities).
TEST_F(RowsTest, EachTypedColumnSortsAsCompareRowsOrders) {
  CTKReportColumn* typed = control->AddColumn(new CTKReportColumn(3, u"Typed", 100));
  using Make = std::function<CTKReportRecordItem*(std::mt19937&, int)>;
  auto number = [](double v) { return new CTKReportRecordItemNumber(v); };
  auto date = [](double day) { return new CTKReportRecordItemDateTime(COleDateTime(day)); };
  auto variant = [](const COleVariant& v) { return new CTKReportRecordItemVariant(v); };
  auto text = [](const std::u16string& t) { return new CTKReportRecordItemText(t.c_str()); };
  auto digits = [](unsigned long long n, int width) {
    std::u16string d(static_cast<std::size_t>(width), u'0');
    for (int k = width - 1; k >= 0 && n; --k, n /= 10)
      d[static_cast<std::size_t>(k)] = static_cast<char16_t>(u'0' + n % 10);
    return d;
  };
  const struct {
    const char* what;
    Make make;
    bool ignoreCase = false;
  } cases[] = {
      {"numbers with ties", [&](std::mt19937& r, int) { return number(static_cast<double>(r() % 7) - 3); }},
      {"numbers with -0 and 0", [&](std::mt19937& r, int i) { return number(i % 3 == 0 ? -0.0 : i % 3 == 1 ? 0.0 : -1.5); }},
      {"numbers with a NaN", [&](std::mt19937& r, int i) { return number(i == 5 ? std::nan("") : static_cast<double>(r() % 9)); }},
      {"percents and numbers", [&](std::mt19937& r, int i) -> CTKReportRecordItem* {
         if (i % 2) return new CTKReportRecordItemPercentNumber(static_cast<double>(r() % 101));
         return number(static_cast<double>(r() % 101));
       }},
      {"dates far apart", [&](std::mt19937& r, int) { return date(40000.0 + static_cast<double>(r() % 50) / 100); }},
      {"dates within half a second", [&](std::mt19937& r, int) { return date(40000.0 + static_cast<double>(r() % 50) * 2e-6); }},
      {"dates with a null one", [&](std::mt19937& r, int i) -> CTKReportRecordItem* {
         auto* item = date(40000.0 + static_cast<double>(r() % 20));
         if (i == 7) item->m_odtValue.SetStatus(COleDateTime::null);
         return item;
       }},
      {"integer variants", [&](std::mt19937& r, int i) -> CTKReportRecordItem* {
         if (i % 3 == 0) return variant(COleVariant(static_cast<long>(r() % 11) - 5));
         COleVariant v;
         v.vt = i % 3 == 1 ? VT_I8 : VT_UI2;
         if (v.vt == VT_I8) v.llVal = static_cast<long long>(r() % 11) - 5;
         else v.uiVal = static_cast<unsigned short>(r() % 11);
         return variant(v);
       }},
      {"variants of mixed types", [&](std::mt19937& r, int i) -> CTKReportRecordItem* {
         if (i % 4 == 0) return variant(COleVariant(static_cast<double>(r() % 7) / 2));
         if (i % 4 == 1) return variant(COleVariant(i % 8 == 1 ? u"b" : u"a"));
         return variant(COleVariant(static_cast<long>(r() % 7)));
       }},
      {"integer variants with a sort priority", [&](std::mt19937& r, int i) {
         CTKReportRecordItem* item = variant(COleVariant(static_cast<long>(r() % 5)));
         if (i % 5 == 0) item->SetSortPriority(1);
         return item;
       }},
      {"texts", [&](std::mt19937& r, int) {
         const char16_t* words[] = {u"pear", u"Pear", u"apple", u"", u"fig"};
         return new CTKReportRecordItemText(words[r() % 5]);
       }},
      {"texts ignoring case", [&](std::mt19937& r, int) {
         const char16_t* words[] = {u"pear", u"Pear", u"PEAR", u"apple", u"Apple", u"", u"fig", u"[", u"_"};
         return new CTKReportRecordItemText(words[r() % 9]);
       }, true},
      {"texts sharing a prefix, differing past eight units", [&](std::mt19937& r, int) {
         return text(u"task " + digits(r() % 40, 2) + u"000000" + digits(r() % 1000, 3 + r() % 3));
       }},
      {"texts of one to four units with shorter ones first", [&](std::mt19937& r, int) {
         return text(std::u16string(1 + r() % 4, static_cast<char16_t>(u'a' + r() % 2)));
       }},
      {"texts beyond one byte a unit", [&](std::mt19937& r, int) {
         const char16_t* words[] = {u"\u0416a", u"\u0416", u"za", u"\u00ff", u"\u00ffb", u"\xd7ff", u"\u0100"};
         return new CTKReportRecordItemText(words[r() % 7]);
       }},
      {"texts beyond one byte ignoring case", [&](std::mt19937& r, int) {
         const char16_t* words[] = {u"\u0416a", u"\u0436A", u"\u0436",       u"za",
                                    u"ZA",       u"\u00c9t\u00e9", u"\u00e9T\u00c9"};
         return new CTKReportRecordItemText(words[r() % 7]);
       }, true},
      {"texts under a format", [&](std::mt19937& r, int i) {
         auto* item = text(digits(r() % 50, 2));
         if (i % 3 == 0) item->SetFormatString(u"<%s>");
         return item;
       }},
      {"texts with a sort priority", [&](std::mt19937& r, int i) {
         auto* item = text(digits(r() % 9, 1));
         if (i % 4 == 0) item->SetSortPriority(static_cast<int>(r() % 3));
         return item;
       }},
      {"numbers of every size and sign", [&](std::mt19937& r, int i) {
         const double values[] = {-1e300, -2.5, -1e-300, 0.0, 1e-300, 3.0, 7.25e10, 1e300,
                                  std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
         return number(values[r() % 10] * (1 + static_cast<double>(i % 3)));
       }},
      {"integer variants of every size and sign", [&](std::mt19937& r, int i) -> CTKReportRecordItem* {
         COleVariant v;
         v.vt = VT_I8;
         const long long values[] = {LLONG_MIN, -4096, -1, 0, 1, 2047, 2048, 1LL << 40, LLONG_MAX};
         v.llVal = values[r() % 9];
         return variant(v);
       }},
  };
  auto byCompareRows = [](std::vector<CTKReportRow*> v) {
    TKReportMergeSort(v.data(), v.size(),
                      [](const CTKReportRow* a, const CTKReportRow* b) { return CTKReportRows::CompareRows(a, b); });
    return v;
  };
  control->GetColumns()->GetSortOrder()->Add(typed);
  for (const auto& c : cases) {
    control->GetRecords()->RemoveAll();
    control->GetRecords()->SetCaseSensitive(!c.ignoreCase);
    std::mt19937 rng(11);
    for (int i = 0; i < 120; ++i) {
      CTKReportRecord* record = Add("r" + std::to_string(i), "t", 0);
      record->AddItem(c.make(rng, i));
    }
    for (BOOL increasing : {TRUE, FALSE}) {
      typed->SetSortIncreasing(increasing);
      control->RebuildRows();
      control->RebuildRows();  // the second releases the rows the first sorted
      std::vector<CTKReportRow*> rows, collection;
      CTKReportRows* body = Rows();  // checked once: the check walks every row
      for (int i = 0; i < body->GetCount(); ++i) rows.push_back(body->GetAt(i));
      collection = rows;
      std::sort(collection.begin(), collection.end(), [](const CTKReportRow* a, const CTKReportRow* b) {
        return a->GetRecord()->GetIndex() < b->GetRecord()->GetIndex();
      });
      EXPECT_EQ(rows, byCompareRows(collection)) << c.what << (increasing ? ", increasing" : ", decreasing");
      std::vector<unsigned> positions;
      for (CTKReportRow* row : rows) positions.push_back(static_cast<unsigned>(row->GetRecord()->GetIndex()));
      EXPECT_EQ(control->GetSection(kTKReportSectionBody)->GetSortedRecordPositions(), positions) << c.what;
      std::vector<CTKReportRow*> reversed(collection.rbegin(), collection.rend());
      std::vector<CTKReportRow*> keyed = reversed;
      TKReportSortRowsKeyed(keyed.data(), static_cast<int>(keyed.size()));
      EXPECT_EQ(keyed, byCompareRows(reversed)) << c.what << " from the reversed order";
    }
  }
}

// A column of variants as a database gives them, texts mostly, sorted
// under each locale, with and without case: the rebuild and the keyed sort
// give the order of the merge sort calling CompareRows, both ways, equal
// values keeping their record order. A change of the user's locale holds
// for the next sort.
TEST_F(RowsTest, VariantTextsSortAsCompareRowsOrdersUnderEachLocale) {
  ASSERT_TRUE(pvtest::Installed("en_US.UTF-8") && pvtest::Installed("zh_CN.UTF-8"));
  CTKReportColumn* typed = control->AddColumn(new CTKReportColumn(3, u"Typed", 100));
  // Texts read as they are (a zero inside too), and values of other types.
  // clang-format off
  const std::u16string texts[] = {
      u"Task 1", u"Task 10", u"Task 2", u"task 2", u"TASK 2", u"Task  2", u"Task-2", u"Task2", u"", u"a b", u"ab",
      u"a-b", u"10", u"9", u"09", u"1.5", u"-1", u"\u00e4pfel", u"Apfel", u"\u00c4pfel", u"c\u00f4te", u"cote",
      u"cot\u00e9", u"\u963f", u"\u5f20\u4e09", u"Zhang", u"stra\u00dfe", u"strasse", u"[", u"_",
      std::u16string(u"x\0y", 3), u"x"};
  // clang-format on
  std::vector<COleVariant> values;
  for (const std::u16string& t : texts) {
    COleVariant v;
    v.vt = VT_BSTR;
    v.bstrVal = ::SysAllocStringLen(t.data(), static_cast<UINT>(t.size()));
    values.push_back(v);
  }
  for (VARTYPE type : {VT_EMPTY, VT_NULL}) {
    COleVariant v;
    v.vt = type;
    values.push_back(v);
  }
  COleVariant date, flag, large;
  date.vt = VT_DATE;
  date.date = 45000;
  flag.vt = VT_BOOL;
  flag.boolVal = VARIANT_TRUE;
  large.vt = VT_I8;
  large.llVal = 1LL << 40;
  for (const COleVariant& v : {COleVariant(5L), COleVariant(-1L), COleVariant(1.5), date, flag, large})
    values.push_back(v);
  auto byCompareRows = [](std::vector<CTKReportRow*> v) {
    TKReportMergeSort(v.data(), v.size(),
                      [](const CTKReportRow* a, const CTKReportRow* b) { return CTKReportRows::CompareRows(a, b); });
    return v;
  };
  control->GetColumns()->GetSortOrder()->Add(typed);
  // Installed or not (then from our tables, or as en-US): Swiss German.
  const char* locales[] = {"en_US.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "zh_CN.UTF-8", "de_CH.UTF-8"};
  // Texts alone, with and without case, and texts among the other types.
  const struct {
    std::size_t values;
    BOOL caseSensitive;
  } sets[] = {{std::size(texts), TRUE}, {std::size(texts), FALSE}, {values.size(), TRUE}, {values.size(), FALSE}};
  for (const auto& set : sets) {
    const BOOL caseSensitive = set.caseSensitive;
    control->GetRecords()->RemoveAll();
    control->GetRecords()->SetCaseSensitive(caseSensitive);
    std::mt19937 rng(13);
    for (int i = 0; i < 100; ++i) {  // every value about three times over
      CTKReportRecord* record = Add("r" + std::to_string(i), "t", 0);
      record->AddItem(new CTKReportRecordItemVariant(values[rng() % set.values]));
    }
    std::vector<CTKReportRow*> english, chinese;
    for (const char* locale : locales) {
      pvtest::UserLocaleScope user(locale);
      for (BOOL increasing : {TRUE, FALSE}) {
        typed->SetSortIncreasing(increasing);
        control->RebuildRows();
        std::vector<CTKReportRow*> rows, collection;
        for (int i = 0; i < Rows()->GetCount(); ++i) rows.push_back(Rows()->GetAt(i));
        collection = rows;
        std::sort(collection.begin(), collection.end(), [](const CTKReportRow* a, const CTKReportRow* b) {
          return a->GetRecord()->GetIndex() < b->GetRecord()->GetIndex();
        });
        const std::string what = std::string(locale) + (set.values == values.size() ? ", mixed" : ", texts") +
                                 (caseSensitive ? "" : ", ignoring case") +
                                 (increasing ? ", increasing" : ", decreasing");
        EXPECT_EQ(rows, byCompareRows(collection)) << what;
        std::vector<CTKReportRow*> reversed(collection.rbegin(), collection.rend());
        std::vector<CTKReportRow*> keyed = reversed;
        TKReportSortRowsKeyed(keyed.data(), static_cast<int>(keyed.size()));
        EXPECT_EQ(keyed, byCompareRows(reversed)) << what << " from the reversed order";
        if (increasing && std::string(locale) == "en_US.UTF-8") english = rows;
        if (increasing && std::string(locale) == "zh_CN.UTF-8") chinese = rows;
      }
    }
    EXPECT_NE(english, chinese) << "Han characters go first in Chinese only";
  }
}

// A record of a long list: one value, its variant item made when first
// asked for, its text answered unmade.
class HeldValueRecord : public CTKReportRecord {
 public:
  explicit HeldValueRecord(const COleVariant& value) : value_(value) { DeferItems(1); }
  bool AppendHeldText(int nIndex, std::u16string& text) const override {
    if (nIndex != 0 || MadeItem(0) || value_.vt != VT_BSTR) return false;
    text.append(value_.bstrVal, SysStringLen(value_.bstrVal));
    return true;
  }
  using CTKReportRecord::MadeItem;

 protected:
  CTKReportRecordItem* MakeItem(int) override { return new CTKReportRecordItemVariant(value_); }

 private:
  COleVariant value_;
};

// A header click on a column of texts the records hold unmade sorts the
// rows as the same texts in variant items sort (every locale, case rule
// and direction), and makes no item; rows drawn before (items made) sort
// among them. A value of another kind, or an item with a sort priority,
// leaves the items to be made and compared.
TEST_F(RowsTest, TextsHeldUnmadeSortAsTheirItemsAndStayUnmade) {
  // clang-format off
  const std::u16string texts[] = {
      u"Task 7 mit M\u00fcller", u"Task 7 mit m\u00fcller", u"TASK 7 MIT M\u00dcLLER", u"\u00dcbergabe", u"Ubergabe",
      u"Stra\u00dfe", u"strasse", u"\u4f1a\u8bae Task 3", u"\u5f20\u4e09", u"Zhang", u"r\u00e9union", u"reunion",
      u"c\u00f4te", u"cote", u"", u"Task 10", u"Task 9", std::u16string(u"x\0y", 3), u"x"};
  // clang-format on
  enum class Mix { Held, SomeDrawn, ANumber, APriority };
  const struct {
    Mix mix;
    const char* what;
  } mixes[] = {{Mix::Held, "all held"},
               {Mix::SomeDrawn, "every third drawn"},
               {Mix::ANumber, "a number among them"},
               {Mix::APriority, "a priority set"}};
  for (const char* locale : {"en_US.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "zh_CN.UTF-8"}) {
    pvtest::UserLocaleScope user(locale);
    for (const auto& m : mixes) {
      for (BOOL caseSensitive : {TRUE, FALSE}) {
        for (BOOL increasing : {TRUE, FALSE}) {
          const std::string what = std::string(locale) + ", " + m.what + (caseSensitive ? "" : ", ignoring case") +
                                   (increasing ? ", increasing" : ", decreasing");
          CTKReportControl held, made;
          std::mt19937 rng(5);
          for (CTKReportControl* grid : {&held, &made}) {
            grid->AddColumn(new CTKReportColumn(0, u"Title", 100))->SetSortIncreasing(increasing);
            grid->GetRecords()->SetCaseSensitive(caseSensitive);
          }
          int drawn = 0;
          for (int i = 0; i < 90; ++i) {
            COleVariant value;
            const std::u16string& t = texts[rng() % std::size(texts)];
            value.vt = VT_BSTR;
            value.bstrVal = ::SysAllocStringLen(t.data(), static_cast<UINT>(t.size()));
            if (m.mix == Mix::ANumber && i == 40) value = COleVariant(7L);
            auto* record = new HeldValueRecord(value);
            held.AddRecord(record);
            CTKReportRecordItem* item =
                made.AddRecord(new CTKReportRecord)->AddItem(new CTKReportRecordItemVariant(value));
            if ((m.mix == Mix::SomeDrawn && i % 3 == 0) || (m.mix == Mix::APriority && i == 40)) {
              record->GetItem(0);
              ++drawn;
            }
            if (m.mix == Mix::APriority && i == 40) {
              record->GetItem(0)->SetSortPriority(1);
              item->SetSortPriority(1);
            }
          }
          std::vector<std::vector<int>> orders;
          for (CTKReportControl* grid : {&held, &made}) {
            grid->RebuildRows();
            grid->GetColumns()->GetSortOrder()->Add(grid->GetColumns()->Find(0));
            grid->ReSortRows();
            std::vector<int> order;
            for (int i = 0; i < grid->GetRows()->GetCount(); ++i)
              order.push_back(grid->GetRows()->GetAt(i)->GetRecord()->GetIndex());
            orders.push_back(order);
          }
          EXPECT_EQ(orders[0], orders[1]) << what;
          int madeAfter = 0;
          for (int i = 0; i < held.GetRecords()->GetCount(); ++i)
            if (static_cast<HeldValueRecord*>(held.GetRecords()->GetAt(i))->MadeItem(0)) ++madeAfter;
          if (m.mix == Mix::Held || m.mix == Mix::SomeDrawn) EXPECT_EQ(madeAfter, drawn) << what;
          else EXPECT_EQ(madeAfter, 90) << what;
        }
      }
    }
  }
}

// Grids of the same titles held unmade and in made variant items, the rows
// of each in record order, as a control sorts its tree.
struct HeldAndMade {
  CTKReportControl held, made;
  explicit HeldAndMade(const std::vector<std::u16string>& titles) {
    for (CTKReportControl* grid : {&held, &made}) grid->AddColumn(new CTKReportColumn(0, u"Title", 100));
    for (const std::u16string& t : titles) {
      COleVariant value;
      value.vt = VT_BSTR;
      value.bstrVal = ::SysAllocStringLen(t.data(), static_cast<UINT>(t.size()));
      held.AddRecord(new HeldValueRecord(value));
      made.AddRecord(new CTKReportRecord)->AddItem(new CTKReportRecordItemVariant(value));
    }
    for (CTKReportControl* grid : {&held, &made}) grid->RebuildRows();
  }
  // The record indexes of `grid`'s tree sorted by the title, in `room`.
  static std::vector<int> Sorted(CTKReportControl& grid, BOOL increasing, TK_REPORTSORTROOM* room) {
    std::vector<CTKReportRow*> rows = pvtest::SortByFirstColumn(grid, increasing);
    TKReportSortRowsKeyed(rows.data(), static_cast<int>(rows.size()), nullptr, room);
    std::vector<int> order;
    for (const CTKReportRow* row : rows) order.push_back(row->GetRecord()->GetIndex());
    return order;
  }
};

// Titles a user writes, many sharing their first words and numbers: the
// sort of the held texts leaves the records' indexes in sorted order in
// its room (the section then needs no walk over the sorted rows), in the
// order of the made items, both ways, and makes no item.
TEST_F(RowsTest, HeldTitlesLeaveTheirSortedIndexesInTheRoom) {
  std::vector<std::u16string> titles;
  std::mt19937 rng(3);
  const char16_t* words[] = {u" mit M\u00fcller", u" f\u00fcr J\u00fcrgen", u"", u" B\u00fcro"};
  for (int i = 0; i < 400; ++i) {
    std::u16string t = (i % 7 == 0 ? u"task " : u"Task ");
    for (char c : std::to_string(rng() % 150)) t += static_cast<char16_t>(c);
    titles.push_back(t + words[rng() % 4]);
  }
  pvtest::UserLocaleScope user("de_DE.UTF-8");
  HeldAndMade grids(titles);
  for (BOOL increasing : {TRUE, FALSE}) {
    TK_REPORTSORTROOM room;
    const std::vector<int> held = HeldAndMade::Sorted(grids.held, increasing, &room);
    EXPECT_EQ(held, HeldAndMade::Sorted(grids.made, increasing, nullptr)) << increasing;
    ASSERT_TRUE(room.indexesRead) << increasing;
    EXPECT_EQ(std::vector<int>(room.sortedIndexes.begin(), room.sortedIndexes.end()), held) << increasing;
  }
  for (int i = 0; i < grids.held.GetRecords()->GetCount(); ++i)
    EXPECT_FALSE(static_cast<HeldValueRecord*>(grids.held.GetRecords()->GetAt(i))->MadeItem(0)) << i;
}

// Titles whose weights outgrow the room's first region (a megaweight):
// the region grows mid-sort, keeping the weights read before, and the
// order is still the made items'.
TEST_F(RowsTest, HeldTitlesBeyondTheRoomsFirstRegionSortAsTheirItems) {
  const std::u16string tail(350000, u'a');
  const std::vector<std::u16string> titles = {u"c" + tail, u"b" + tail, u"a" + tail, u"d" + tail, u"b" + tail + u"b"};
  pvtest::UserLocaleScope user("en_US.UTF-8");
  HeldAndMade grids(titles);
  TK_REPORTSORTROOM room;
  const std::vector<int> held = HeldAndMade::Sorted(grids.held, TRUE, &room);
  EXPECT_EQ(held, HeldAndMade::Sorted(grids.made, TRUE, nullptr));
  EXPECT_EQ(held, (std::vector<int>{2, 1, 4, 0, 3}));
  ASSERT_TRUE(room.indexesRead);
}

// The room keeps the collation that read the last sort's texts for the
// next one, under the same locale only: a change of the user's locale
// between two sorts in one room sorts by the new one.
TEST_F(RowsTest, HeldTitlesFollowTheUsersLocaleFromOneSortToTheNext) {
  ASSERT_TRUE(pvtest::Installed("en_US.UTF-8") && pvtest::Installed("zh_CN.UTF-8"));
  const std::vector<std::u16string> titles = {u"\u4f1a\u8bae Task 3", u"Zhang", u"\u5f20\u4e09", u"Task 10",
                                              u"apple", u"\u963f", u"Task 9", u"zebra"};
  HeldAndMade grids(titles);
  TK_REPORTSORTROOM room;
  std::vector<int> orders[2];
  int k = 0;
  for (const char* locale : {"en_US.UTF-8", "zh_CN.UTF-8"}) {
    pvtest::UserLocaleScope user(locale);
    orders[k] = HeldAndMade::Sorted(grids.held, TRUE, &room);
    EXPECT_EQ(orders[k], HeldAndMade::Sorted(grids.made, TRUE, nullptr)) << locale;
    ++k;
  }
  EXPECT_NE(orders[0], orders[1]) << "Han characters go first in Chinese only";
}

// The room a sort keeps for the next rebuild holds what the last one
// left: rebuilds of many, then few, then many records (numbers, then
// captions) each sort as CompareRows orders them.
TEST_F(RowsTest, RebuildsOfChangingSizesSortAsCompareRowsOrders) {
  auto byCompareRows = [](std::vector<CTKReportRow*> v) {
    TKReportMergeSort(v.data(), v.size(),
                      [](const CTKReportRow* a, const CTKReportRow* b) { return CTKReportRows::CompareRows(a, b); });
    return v;
  };
  std::mt19937 rng(5);
  for (CTKReportColumn* column : {number, text}) {
    control->GetColumns()->GetSortOrder()->Clear();
    control->GetColumns()->GetSortOrder()->Add(column);
    for (int size : {5, 1500, 6000, 10, 0, 1, 700}) {
      control->GetRecords()->RemoveAll();
      int shown = 0;
      for (int i = 0; i < size; ++i) {
        CTKReportRecord* record = Add("r" + std::to_string(i), "w" + std::to_string(rng() % 997),
                                      static_cast<double>(rng() % 1500) / 4 - 100);
        // Hidden records make no rows: record indexes and row places differ.
        record->SetVisible(i % 7 != 3);
        shown += i % 7 != 3;
      }
      control->RebuildRows();
      std::vector<CTKReportRow*> rows;
      std::vector<unsigned> positions;
      CTKReportRows* body = Rows();  // checked once: the check walks every row
      for (int i = 0; i < body->GetCount(); ++i) {
        rows.push_back(body->GetAt(i));
        positions.push_back(static_cast<unsigned>(body->GetAt(i)->GetRecord()->GetIndex()));
      }
      ASSERT_EQ(static_cast<int>(rows.size()), shown);
      EXPECT_EQ(control->GetSection(kTKReportSectionBody)->GetSortedRecordPositions(), positions) << size;
      std::vector<CTKReportRow*> collection = rows;
      std::sort(collection.begin(), collection.end(), [](const CTKReportRow* a, const CTKReportRow* b) {
        return a->GetRecord()->GetIndex() < b->GetRecord()->GetIndex();
      });
      EXPECT_EQ(rows, byCompareRows(collection)) << size << " records";
      for (int i = 0; i < shown; ++i) EXPECT_EQ(rows[static_cast<std::size_t>(i)]->GetIndex(), i);
    }
  }
}

TEST_F(RowsTest, CompareRowsBreaksTiesByRecordOrderAndGroupRowsByFirstChild) {
  Add("a", "same", 1);
  Add("b", "same", 1);
  control->GetColumns()->GetSortOrder()->Add(number);
  control->RebuildRows();
  CTKReportRow* a = RowNamed("a");
  CTKReportRow* b = RowNamed("b");
  for (BOOL increasing : {TRUE, FALSE}) {
    number->SetSortIncreasing(increasing);
    EXPECT_LT(CTKReportRows::CompareRows(a, b), 0);
    EXPECT_GT(CTKReportRows::CompareRows(b, a), 0);
  }
  EXPECT_EQ(CTKReportRows::CompareRows(a, a), 0);
  // A group column whose sort-when-grouped flag is off takes no part.
  control->GetRecords()->GetAt(0)->GetItem(1)->SetGroupCaption(u"z");
  control->GetColumns()->GetGroupsOrder()->Add(text);
  EXPECT_GT(CTKReportRows::CompareRows(a, b), 0);
  text->m_bAutoSortWhenGrouped = FALSE;
  EXPECT_LT(CTKReportRows::CompareRows(a, b), 0);
  CTKReportGroupRow group;
  group.InitRow(control.get(), nullptr, nullptr);
  EXPECT_EQ(CTKReportRows::CompareRows(&group, a), 0);
}

// Insertion under two group columns in a list that is not grouped (as the
// header and footer rows are): a new row differing at the second group
// column goes before the row, whatever that column's direction; only the
// first column's difference follows its direction; equal places compare
// equal, where sorting always orders them.
TEST_F(RowsTest, InsertionUnderNestedGroupingGoesFirstBelowTheOuterLevel) {
  Add("a", "x", 1);
  Add("b", "x", 3);
  Add("c", "y", 2);
  control->RebuildRows();
  ASSERT_EQ(Display(Rows()), (Strings{"0:a", "0:b", "0:c"}));
  control->GetColumns()->GetGroupsOrder()->Add(text);
  control->GetColumns()->GetGroupsOrder()->Add(number);
  // Records of another collection, so that record indexes can be equal.
  CTKReportRecords* others = control->GetFooterRecords();
  auto makeRow = [&](CTKReportRecord* record) {
    CTKReportRow* row = control->CreateRow();
    row->InitRow(control.get(), nullptr, record);
    return row;
  };
  CTKReportRow* n = makeRow(control->GetRecords()->Add(NamedRecord("n", "x", 2)));  // index 3
  CTKReportRow* sameAsA = makeRow(others->Add(NamedRecord("a2", "x", 1)));          // index 0
  CTKReportRow* a = RowNamed("a");
  CTKReportRow* b = RowNamed("b");
  CTKReportRow* c = RowNamed("c");
  CTKReportRow* z = makeRow(control->GetRecords()->Add(NamedRecord("z", "x", 2)));  // index 4
  struct Case {
    const char* what;
    CTKReportRow* row1;
    CTKReportRow* row2;
    BOOL textIncreasing, numberIncreasing;
    int insertion, sorting;
    const char* insertedBefore;  // where n goes in the list a, b, c
  };
  const Case cases[] = {
      {"inner level greater", n, a, TRUE, TRUE, -1, 1, "a"},
      {"inner level greater, decreasing", n, a, TRUE, FALSE, -1, -1, "a"},
      {"inner level smaller", n, b, TRUE, TRUE, -1, -1, "a"},
      {"outer level", n, c, TRUE, TRUE, -1, -1, "a"},
      {"outer level, decreasing", n, c, FALSE, TRUE, 1, 1, "a"},
      {"equal place", sameAsA, a, TRUE, TRUE, 0, -1, "a"},
      {"equal keys, later place", z, n, TRUE, TRUE, 1, 1, "a"},
      {"equal keys, earlier place", n, z, TRUE, TRUE, -1, -1, "a"},
  };
  std::vector<CTKReportRow*> made{n, sameAsA, z};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    text->SetSortIncreasing(k.textIncreasing);
    number->SetSortIncreasing(k.numberIncreasing);
    EXPECT_EQ(CTKReportRows::CompareRowsForInsertion(k.row1, k.row2), k.insertion);
    EXPECT_EQ(CTKReportRows::CompareRows(k.row1, k.row2), k.sorting);
    BOOL after = TRUE;
    CTKReportRow* before = Rows()->FindInsertionPos(n, after);
    EXPECT_FALSE(after);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(NameOf(before->GetRecord()), k.insertedBefore);
  }
  for (CTKReportRow* row : made) row->InternalRelease();
}

TEST_F(RowsTest, WalkingAndInsertionPositionsAtTheEdges) {
  CTKReportRows empty;
  BOOL after = TRUE;
  EXPECT_EQ(empty.GetNext(nullptr, TRUE), nullptr);
  EXPECT_EQ(empty.FindInsertionPos(nullptr, after), nullptr);
  EXPECT_FALSE(after);
  for (const char* n : {"a", "b", "c"}) Add(n, "t", 1);
  control->RebuildRows();
  EXPECT_EQ(Rows()->GetNext(Rows()->GetAt(2), TRUE), Rows()->GetAt(2));
  EXPECT_EQ(Rows()->GetPrev(Rows()->GetAt(0), TRUE), Rows()->GetAt(0));
  EXPECT_EQ(Rows()->GetNext(nullptr, TRUE), Rows()->GetAt(0));
  EXPECT_EQ(Rows()->GetAt(3), nullptr);
  EXPECT_EQ(Rows()->GetAt(-1), nullptr);
}

TEST_F(RowsTest, FindItemModesAndFlags) {
  Add("Alpha", "beta gamma", 1);
  control->RebuildRows();
  struct Case {
    const char* text;
    int flags;
    bool found;
  };
  const Case cases[] = {
      {"Alpha", 8, true}, {"lpha", 8, false}, {"alpha", 1, true}, {"alpha", 3, false}, {"Alpha", 3, true},
      {"gamma", 2, true}, {"beta", 2, false}, {"GAMMA", 0, true}, {"GAMMA", 4, true},  {"delta", 0, false},
  };
  for (const Case& c : cases) {
    TK_REPORTFINDITEM_RANGE range;
    range.nLastRow = 10;
    range.nLastItem = 5;
    range.strText = Wide(c.text);
    range.nFlags = c.flags;
    EXPECT_EQ(Rows()->FindItem(range) != nullptr, c.found) << c.text << " flags " << c.flags;
  }
}

TEST_F(RowsTest, GroupFormulaSumsTheTermsItems) {
  for (const auto& items : {Strings{"r1", "x", "1", "2", "9"}, Strings{"r2", "x", "3", "4", "9"}}) {
    CTKReportRecord* r = TextRecord(items);
    control->AddRecord(r);
  }
  control->AddColumn(new CTKReportColumn(3, u"C3", 50));
  control->AddColumn(new CTKReportColumn(4, u"C4", 50));
  control->GetColumns()->GetGroupsOrder()->Add(text);
  control->RebuildRows();
  auto* group = static_cast<CTKReportGroupRow*>(Rows()->GetAt(0));
  ASSERT_TRUE(group->IsGroupRow());
  group->m_strGroupLabel = u"Total";
  struct Case {
    const char* formula;
    const char* format;
    const char* caption;
  };
  const Case cases[] = {
      {"SUMSUB(C2:C4)", "", "Total [2]10.000000"},
      {"SUMSUB(R*C1:R*C2)", "%d", "Total [1]0"},  // item 1 only ("x" reads as 0)
      {"SUMSUB(C2:C3)", "%.1f", "Total [2]4.0"},
      {"SUMSUB(C0:C*)", "%d", "Total [0]28"},  // every item: 0 + 0 + 1+2+9 + 3+4+9
      {"SUMSUB(C2C3)", "", "Total"},           // no ":": nothing appended
  };
  for (const Case& c : cases) {
    group->SetFormula(Wide(c.formula).GetString());
    group->SetFormatString(Wide(c.format).GetString());
    group->SetCaption(u"x");
    EXPECT_EQ(Narrow(group->GetCaption()), c.caption) << c.formula;
  }
  CTKReportGroupRow plain;
  plain.SetCaption(u"caption");
  plain.SetCaption(u"x");
  EXPECT_EQ(Narrow(plain.GetCaption()), "");
}

// Terms one after another: a term of one item starts its sum afresh, a
// wider term adds to the sums before it. The expected captions come from a
// model of that rule over the items' numbers.
TEST_F(RowsTest, GroupFormulaOfSeveralTermsResetsOnlyForOneItemTerms) {
  const std::vector<Strings> records = {{"r1", "x", "1", "2", "9"}, {"r2", "x", "3", "4", "9"}};
  for (const Strings& items : records) control->AddRecord(TextRecord(items));
  control->AddColumn(new CTKReportColumn(3, u"C3", 50));
  control->AddColumn(new CTKReportColumn(4, u"C4", 50));
  control->GetColumns()->GetGroupsOrder()->Add(text);
  control->RebuildRows();
  auto* group = static_cast<CTKReportGroupRow*>(Rows()->GetAt(0));
  ASSERT_TRUE(group->IsGroupRow());
  group->m_strGroupLabel = u"Total";
  // The model: items [from, to) of every record, read as numbers.
  auto model = [&](const std::vector<std::pair<int, int>>& terms) {
    std::string caption = "Total";
    double running = 0;
    for (auto [from, to] : terms) {
      if (to == from + 1) running = 0;
      for (const Strings& items : records)
        for (int j = from; j < to && j < static_cast<int>(items.size()); ++j) running += std::atof(items[j].c_str());
      caption += " [" + std::to_string(from) + "]" + std::to_string(static_cast<long long>(running));
    }
    return caption;
  };
  struct Case {
    const char* formula;
    std::vector<std::pair<int, int>> terms;
  };
  const Case cases[] = {
      {"SUMSUB(C2:C3) SUMSUB(C3:C4)", {{2, 3}, {3, 4}}},                        // two resets: 4, then 6
      {"SUMSUB(C2:C4) SUMSUB(C4:C5)", {{2, 4}, {4, 5}}},                        // 10, then 18 afresh
      {"SUMSUB(C2:C3) SUMSUB(C2:C5)", {{2, 3}, {2, 5}}},                        // 4, then 4 + 28
      {"SUMSUB(C0:C2) SUMSUB(C2:C4) SUMSUB(C4:C5)", {{0, 2}, {2, 4}, {4, 5}}},  // 0, 10, 18
      {"SUMSUB(R*C3:R*C4)SUMSUB(R*C2:R*C*)", {{3, 4}, {2, 5}}},                 // 6, then 6 + 28
      {"     SUMSUB(C2:C3) SUMSUB(C3:C4)", {{2, 3}, {3, 4}}},                   // blanks before the first term
      {"SUMSUB(C2:C3) SUMSUB(C3C4)", {{2, 3}}},                                 // the unreadable term ends the scan
  };
  for (const Case& c : cases) {
    group->SetFormula(Wide(c.formula).GetString());
    group->SetFormatString(u"%d");
    group->SetCaption(u"x");
    EXPECT_EQ(Narrow(group->GetCaption()), model(c.terms)) << c.formula;
  }
}

TEST(MergedCellsTest, TouchingCellsJoinAndTheRestWaitForTheNextCall) {
  CTKReportRecordMergeItem cells;
  cells.AddItem(1, 0, CRect(100, 0, 200, 20));
  cells.AddItem(1, 1, CRect(100, 20, 200, 40));
  cells.AddItem(3, 1, CRect(300, 20, 400, 40));
  TK_REPORTMERGEDRANGE range;
  CRect rect;
  ASSERT_TRUE(cells.FindMergedRect(range, rect));
  EXPECT_EQ(rect, CRect(100, 0, 200, 40));
  EXPECT_EQ(range.nRowFrom, 0);
  EXPECT_EQ(range.nRowTo, 1);
  ASSERT_TRUE(cells.FindMergedRect(range, rect));
  EXPECT_EQ(rect, CRect(300, 20, 400, 40));
  EXPECT_EQ(range.nColumnFrom, 3);
  EXPECT_FALSE(cells.FindMergedRect(range, rect));
  // A block of four cells given in any order is one rectangle.
  cells.AddItem(2, 5, CRect(200, 100, 300, 120));
  cells.AddItem(1, 6, CRect(100, 120, 200, 140));
  cells.AddItem(1, 5, CRect(100, 100, 200, 120));
  cells.AddItem(2, 6, CRect(200, 120, 300, 140));
  // Entries are visited once in order: the diagonal one waits for the next call.
  ASSERT_TRUE(cells.FindMergedRect(range, rect));
  EXPECT_EQ(rect, CRect(100, 100, 300, 140));
  ASSERT_TRUE(cells.FindMergedRect(range, rect));
  EXPECT_EQ(rect, CRect(100, 120, 200, 140));
  EXPECT_EQ(cells.GetCount(), 0);
  // A cell above the range, or left of it, joins it as well.
  cells.AddItem(4, 3, CRect(400, 60, 500, 80));
  cells.AddItem(4, 2, CRect(400, 40, 500, 60));
  cells.AddItem(3, 2, CRect(300, 40, 400, 60));
  ASSERT_TRUE(cells.FindMergedRect(range, rect));
  EXPECT_EQ(rect, CRect(300, 40, 500, 80));
  EXPECT_EQ(range.nColumnFrom, 3);
  EXPECT_EQ(range.nRowFrom, 2);
  EXPECT_EQ(cells.GetCount(), 0);
}

TEST_F(RowsTest, SectionHeightsFollowTheirModes) {
  CTKReportSections& sections = *control->GetSections();
  CTKReportSection* header = sections.GetSection(kTKReportSectionHeader);
  CTKReportSection* body = sections.GetSection(kTKReportSectionBody);
  CTKReportSection* footer = sections.GetSection(kTKReportSectionFooter);
  header->SetVisible(TRUE);
  footer->SetVisible(TRUE);
  header->SetHeightMode(kTKReportSectionHeightFixed);
  header->SetHeight(40);
  body->SetHeightMode(kTKReportSectionHeightFill);
  footer->SetHeightMode(kTKReportSectionHeightFixed);
  footer->SetHeight(20);
  sections.AdjustLayout(nullptr, CRect(0, 0, 100, 200));
  EXPECT_EQ(header->GetRect(), CRect(0, 0, 100, 40));
  EXPECT_EQ(body->GetRect(), CRect(0, 40, 100, 180));
  EXPECT_EQ(footer->GetRect(), CRect(0, 180, 100, 200));
  header->SetVisible(FALSE);
  footer->SetVisible(FALSE);
  body->SetHeightMode(kTKReportSectionHeightPercent);
  body->SetHeight(50);
  sections.AdjustLayout(nullptr, CRect(0, 0, 100, 301));
  EXPECT_EQ(body->GetRect().Height(), 150);
  // A fill section never goes below zero.
  header->SetVisible(TRUE);
  header->SetHeight(500);
  body->SetHeightMode(kTKReportSectionHeightFill);
  sections.AdjustLayout(nullptr, CRect(0, 0, 100, 200));
  EXPECT_EQ(body->GetRect().Height(), 0);
}

TEST_F(RowsTest, EnsureVisibleScrollsRowsIntoTheSection) {
  for (int i = 0; i < 20; ++i) Add("r" + std::to_string(i), "t", i);
  control->RebuildRows();
  CTKReportSection* body = control->GetSection(kTKReportSectionBody);
  CClientDC dc(control.get());
  body->SetRect(CRect(0, 0, 100, 5 * Rows()->GetAt(0)->GetHeight(&dc, 100)));  // five rows
  body->EnsureVisible(&dc, Rows()->GetAt(12));
  EXPECT_EQ(Rows()->GetTopRowIndex(), 8);  // row 12 is the last one shown
  body->EnsureVisible(&dc, Rows()->GetAt(10));
  EXPECT_EQ(Rows()->GetTopRowIndex(), 8);  // already shown
  body->EnsureVisible(&dc, Rows()->GetAt(3));
  EXPECT_EQ(Rows()->GetTopRowIndex(), 3);
  EXPECT_FALSE(body->EnsureVisible(nullptr, Rows()->GetAt(3)));
}

}  // namespace

// ---- drawing -----------------------------------------------------------------------------------

#include "report_paint_test_support.h"

namespace {

// A text item that records where it was asked to draw.
class RecordingItem : public CTKReportRecordItemText {
 public:
  explicit RecordingItem(std::vector<CRect>* drawn) : CTKReportRecordItemText(u"x"), m_drawn(drawn) {}
  int Draw(TK_REPORTRECORDITEM_DRAWARGS* args) override {
    m_drawn->push_back(CRect(args->rcItem));
    return 42;
  }
  std::vector<CRect>* m_drawn;
};

TEST_F(RowsTest, RowsDrawEachVisibleCellOnceAndCollectMergedCells) {
  std::vector<CRect> drawn;
  CTKReportRecord* records[2];
  for (int r = 0; r < 2; ++r) {
    records[r] = new CTKReportRecord();
    for (int i = 0; i < 3; ++i) records[r]->AddItem(new RecordingItem(&drawn));
    control->AddRecord(records[r]);
  }
  // Item 2 of both rows is one merged cell.
  records[1]->GetItem(2)->SetMergeItem(records[0]->GetItem(2));
  records[0]->GetItem(2)->SetMergeItem(records[0]->GetItem(2));
  control->RebuildRows();
  name->m_rcColumn = CRect(0, 0, 100, 20);
  text->m_rcColumn = CRect(100, 0, 200, 20);
  number->m_rcColumn = CRect(200, 0, 300, 20);
  PaintCanvas canvas(300, 100);
  CRect area(0, 0, 300, 100);
  control->DrawRows(canvas.DC(), area, 0, Rows(), 0, 0, 3);
  const CRect first = Rows()->GetAt(0)->GetRect();
  const CRect second = Rows()->GetAt(1)->GetRect();
  EXPECT_EQ(first.top, 0);
  EXPECT_EQ(second.top, first.bottom);
  ASSERT_GT(first.Height(), 0);
  // Two plain cells per row, then the merged cell once over both rows.
  ASSERT_EQ(drawn.size(), 5u);
  EXPECT_EQ(drawn[0], CRect(0, first.top, 100, first.bottom));
  EXPECT_EQ(drawn[1], CRect(100, first.top, 200, first.bottom));
  EXPECT_EQ(drawn[2], CRect(0, second.top, 100, second.bottom));
  EXPECT_EQ(drawn[4].top, first.top);
  EXPECT_GE(drawn[4].bottom, second.bottom - 1);
  EXPECT_EQ(name->GetWidestCell(), 42);
  // A hidden column's cells are not drawn.
  drawn.clear();
  text->SetVisible(FALSE);
  control->DrawRows(canvas.DC(), area, 0, Rows(), 0, 0, 3);
  for (const CRect& rc : drawn) EXPECT_NE(rc.left, 100) << "hidden column drawn";
}

}  // namespace

namespace {

TEST_F(RowsTest, VariableRowHeightsOfferResizingNearTheBottomEdge) {
  Add("a", "t", 1);
  control->SetVariableRowHeight(TRUE);
  control->SetDefaultRowHeight(25);
  control->RebuildRows();
  CTKReportRow* row = Rows()->GetAt(0);
  EXPECT_EQ(row->GetRowHeight(), 25);
  row->m_rcRow = CRect(0, 0, 300, 25);
  struct Case {
    int y;
    int mode;
  };
  // From 3 pixels above the bottom edge to 1 below it.
  for (Case c : {Case{10, kTKReportMouseNothing}, Case{21, kTKReportMouseNothing},
                 Case{22, kTKReportMouseOverRowDivide}, Case{25, kTKReportMouseOverRowDivide},
                 Case{26, kTKReportMouseOverRowDivide}, Case{27, kTKReportMouseNothing}}) {
    control->SetMouseMode(kTKReportMouseNothing);
    row->OnMouseMove(0, CPoint(50, c.y));
    EXPECT_EQ(control->GetMouseMode(), c.mode) << "y " << c.y;
  }
  control->SetVariableRowHeight(FALSE);
  control->SetMouseMode(kTKReportMouseNothing);
  row->OnMouseMove(0, CPoint(50, 24));
  EXPECT_EQ(control->GetMouseMode(), kTKReportMouseNothing);
}

}  // namespace

#include "platform/window/toolinfo.h"
#include "toolkit/report/reportpaintmanager.h"

namespace {

TEST_F(RowsTest, ToolHitTestsGiveTheItemsTipWithoutTags) {
  CTKReportRecord* r = Add("a", "t", 1);
  r->GetItem(0)->SetTooltip(u"<b>Bold</b> tip");
  r->GetItem(1)->SetTooltip(u" ");
  control->GetColumns()->GetGroupsOrder()->Add(number);
  control->RebuildRows();
  name->m_rcColumn = CRect(0, 0, 100, 20);
  text->m_rcColumn = CRect(100, 0, 200, 20);
  number->m_rcColumn = CRect(200, 0, 300, 20);
  CTKReportRow* row = RowNamed("a");
  row->m_rcRow = CRect(0, 20, 300, 40);
  auto tipAt = [&](CTKReportRow* target, int x) {
    TOOLINFOW ti{};
    ti.cbSize = sizeof(ti);
    const INT_PTR id = target->OnToolHitTest(CPoint(x, 30), &ti);
    std::string out = id == -1 ? "none" : Narrow(CString(ti.lpszText));
    if (id != -1) std::free(ti.lpszText);
    return out;
  };
  control->GetPaintManager()->m_bCleanTooltip = FALSE;
  EXPECT_EQ(tipAt(row, 150), "none");  // a blank tip is no tip
  EXPECT_EQ(tipAt(row, 250), "none");  // no tip at all
  EXPECT_EQ(tipAt(row, 10).substr(0, 3), "<b>");
  control->GetPaintManager()->m_bCleanTooltip = TRUE;
  EXPECT_EQ(tipAt(row, 10), "Bold tip");
  // The owner may change the text (-74).
  host->onNotify = [](int code, NMHDR* h) {
    if (code == TK_NM_REPORT_GETTOOLTIPINFO) *reinterpret_cast<TK_NM_REPORTTOOLTIPINFO*>(h)->pstrText = u"owner";
    return LRESULT{0};
  };
  EXPECT_EQ(tipAt(row, 10), "owner");
  auto* group = static_cast<CTKReportGroupRow*>(Rows()->GetAt(0));
  ASSERT_TRUE(group->IsGroupRow());
  group->m_strGroupText = u"A<i>B</i>C";
  EXPECT_EQ(tipAt(group, 10), "ABC");
  group->m_strGroupText = u"";
  EXPECT_EQ(tipAt(group, 10), "none");
}

}  // namespace
