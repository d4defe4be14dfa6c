// A header click on a column of titles the records hold unmade, as the
// enquiry's records hold theirs: titles that repeat, letters that collate
// as one in the user's locale, and rows whose collections differ in case.
#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>
#include <wchar.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "platform/base/localedata.h"
#include "platform/base/utf.h"
#include "platform/base/wstr.h"
#include "platform/framework/afx.h"
#include "tests/support/locale_env.h"
#include "tests/support/required_tool.h"
#include "report_sort_test_support.h"
#include "toolkit/report/reportcolumn.h"
#include "toolkit/report/reportcontrol.h"
#include "toolkit/report/reportitemtypes.h"
#include "toolkit/report/reportrecord.h"
#include "toolkit/report/reportrecords.h"
#include "toolkit/report/reportrows.h"
#include "toolkit/report/reportsort.h"


namespace {

COleVariant TextValue(const std::u16string& t) {
  COleVariant value;
  value.vt = VT_BSTR;
  value.bstrVal = ::SysAllocStringLen(t.data(), static_cast<UINT>(t.size()));
  return value;
}

// How a record holds its title.
enum class Held {
  Shown,   // where it holds it (one byte a letter when every letter fits one, else UTF-16)
  Copied,  // copied out only
  Drawn,   // shown, but its item made before the click (a row drawn)
  Made,    // a plain record with its variant item
};

// A record of a long list holding one title (or one text a column), its
// variant items made when first asked for.
class TitleRecord : public CTKReportRecord {
 public:
  TitleRecord(const std::u16string& title, bool shows) : TitleRecord(std::vector<std::u16string>{title}, shows) {}
  TitleRecord(std::vector<std::u16string> texts, bool shows) : texts_(std::move(texts)), shows_(shows) {
    for (const std::u16string& t : texts_) {
      narrow_.push_back(std::all_of(t.begin(), t.end(), [](char16_t c) { return c < 0x100; }));
      bytes_.emplace_back(t.begin(), t.end());
    }
    DeferItems(static_cast<int>(texts_.size()));
  }
  bool AppendHeldText(int nIndex, std::u16string& text) const override {
    if (!Holds(nIndex)) return false;
    text.append(texts_[static_cast<std::size_t>(nIndex)]);
    return true;
  }
  bool ViewHeldText(int nIndex, TK_HELDTEXT* text) const override {
    if (!shows_ || !Holds(nIndex)) return false;
    const auto i = static_cast<std::size_t>(nIndex);
    text->units = narrow_[i] ? static_cast<const void*>(bytes_[i].data()) : static_cast<const void*>(texts_[i].data());
    text->length = static_cast<std::uint32_t>(texts_[i].size());
    text->narrow = narrow_[i];
    return true;
  }
  using CTKReportRecord::MadeItem;

 protected:
  CTKReportRecordItem* MakeItem(int nIndex) override {
    return new CTKReportRecordItemVariant(TextValue(texts_[static_cast<std::size_t>(nIndex)]));
  }

 private:
  bool Holds(int nIndex) const {
    return nIndex >= 0 && static_cast<std::size_t>(nIndex) < texts_.size() && !MadeItem(nIndex);
  }

  std::vector<std::u16string> texts_;
  std::vector<std::vector<std::uint8_t>> bytes_;
  std::vector<bool> narrow_;
  bool shows_ = false;
};

// A grid of one title column, the records holding `titles` as `held` says
// for each (the last kind for the rest), rows in record order.
std::unique_ptr<CTKReportControl> TitleGrid(const std::vector<std::u16string>& titles, std::vector<Held> held,
                                            BOOL caseSensitive = TRUE) {
  auto grid = std::make_unique<CTKReportControl>();
  grid->AddColumn(new CTKReportColumn(0, u"Title", 100));
  grid->GetRecords()->SetCaseSensitive(caseSensitive);
  for (std::size_t i = 0; i < titles.size(); ++i) {
    const Held kind = held[std::min(i, held.size() - 1)];
    if (kind == Held::Made) {
      grid->AddRecord(new CTKReportRecord)->AddItem(new CTKReportRecordItemVariant(TextValue(titles[i])));
      continue;
    }
    CTKReportRecord* record = grid->AddRecord(new TitleRecord(titles[i], kind != Held::Copied));
    if (kind == Held::Drawn) record->GetItem(0);
  }
  grid->RebuildRows();
  return grid;
}

// A click on the title header (increasing or not): the records' indexes
// in the rows' new order. `read` (when given) tells whether the sort read
// the titles where the records hold them, each collated once (it then
// leaves the sorted indexes in its room), or left them to the comparison.
std::vector<int> Clicked(CTKReportControl& grid, BOOL increasing, bool* read = nullptr) {
  std::vector<CTKReportRow*> rows = pvtest::SortByFirstColumn(grid, increasing);
  if (read) {
    // The click's own sort, in a room of the test's: the rows in record order.
    TK_REPORTSORTROOM room;
    TKReportSortRowsKeyed(rows.data(), static_cast<int>(rows.size()), nullptr, &room);
    *read = room.indexesRead;
  }
  grid.ReSortRows();
  std::vector<int> order;
  for (int i = 0; i < grid.GetRows()->GetCount(); ++i)
    order.push_back(grid.GetRows()->GetAt(i)->GetRecord()->GetIndex());
  return order;
}

// The records' indexes in the order of the merge sort calling CompareRows
// (each pair as the items compare) on the grid's rows in record order,
// sorted by the title.
std::vector<int> ByCompareRows(CTKReportControl& grid, BOOL increasing) {
  std::vector<CTKReportRow*> rows = pvtest::SortByFirstColumn(grid, increasing);
  TKReportMergeSort(rows.data(), rows.size(),
                    [](const CTKReportRow* a, const CTKReportRow* b) { return CTKReportRows::CompareRows(a, b); });
  std::vector<int> order;
  for (const CTKReportRow* row : rows) order.push_back(row->GetRecord()->GetIndex());
  return order;
}

// The titles' indexes in the order of a stable sort by the C library's
// collation under `loc` (wcscoll_l), increasing or not.
std::vector<int> ByLibrary(const std::vector<std::u16string>& titles, locale_t loc, BOOL increasing) {
  std::vector<std::wstring> wide;
  for (const std::u16string& t : titles) wide.emplace_back(t.begin(), t.end());
  std::vector<int> order(titles.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const int r = wcscoll_l(wide[static_cast<std::size_t>(a)].c_str(), wide[static_cast<std::size_t>(b)].c_str(), loc);
    return increasing ? r < 0 : r > 0;
  });
  return order;
}

// The titles held unmade that the click made items for.
int MadeByTheClick(CTKReportControl& grid, const std::vector<Held>& held) {
  int made = 0;
  for (int i = 0; i < grid.GetRecords()->GetCount(); ++i) {
    const Held kind = held[std::min(static_cast<std::size_t>(i), held.size() - 1)];
    auto* record = dynamic_cast<TitleRecord*>(grid.GetRecords()->GetAt(i));
    if (record && (kind == Held::Shown || kind == Held::Copied) && record->MadeItem(0)) ++made;
  }
  return made;
}

// Titles as people write them, which repeat: an opening, a name, sometimes
// a number; the same title in other cases and accents (the same
// first-level weights, told apart by the library), none at all. Each is
// drawn many times over, in no order.
std::vector<std::u16string> RepeatingTitles(unsigned seed, int count) {
  // clang-format off
  const std::u16string openings[] = {u"Besprechung mit ", u"R\u00fcckruf ", u"Meeting with ", u"\u4f1a\u8bae ", u""};
  const std::u16string names[] = {u"M\u00fcller", u"m\u00fcller", u"M\u00dcLLER", u"Muller", u"Schmidt", u"\u5f20\u4f1f",
                                  u"Wang Wei", u"c\u00f4te", u"cote", u"cot\u00e9", u"Stra\u00dfe", u"Strasse", u""};
  const std::u16string numbers[] = {u"", u" 1", u" 10"};
  // clang-format on
  std::mt19937 random(seed);
  std::vector<std::u16string> titles;
  for (int i = 0; i < count; ++i)
    titles.push_back(openings[random() % std::size(openings)] + names[random() % std::size(names)] +
                     numbers[random() % std::size(numbers)]);
  return titles;
}

// Titles that repeat sort, through the program's click, as the same titles
// in made variant items compare (the merge sort calling CompareRows),
// whether the records show them, copy them out or had their items made (a
// row drawn), in any mix, and all made: under each locale, with and
// without case, both ways, equal titles in record order; the click reads
// them where the records hold them, each distinct title collated once,
// and makes no item.
TEST(HeldTitleSort, RepeatingTitlesSortAsTheirItems) {
  const std::vector<std::u16string> titles = RepeatingTitles(7, 700);
  const struct {
    std::vector<Held> held;
    const char* what;
  } mixes[] = {{{Held::Shown}, "all shown"},
               {{Held::Copied}, "all copied"},
               {{Held::Shown, Held::Copied, Held::Drawn, Held::Shown, Held::Drawn, Held::Copied, Held::Shown},
                "shown, copied and drawn"},
               {{Held::Made}, "all made"}};
  for (const char* locale : {"en_US.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "zh_CN.UTF-8"}) {
    ASSERT_TRUE(pvtest::Installed(locale)) << locale;
    pvtest::UserLocaleScope user(locale);
    for (BOOL caseSensitive : {TRUE, FALSE}) {
      const std::unique_ptr<CTKReportControl> made = TitleGrid(titles, {Held::Made}, caseSensitive);
      for (const auto& mix : mixes) {
        const std::unique_ptr<CTKReportControl> grid = TitleGrid(titles, mix.held, caseSensitive);
        for (BOOL increasing : {TRUE, FALSE}) {
          const std::string what = std::string(locale) + ", " + mix.what + (caseSensitive ? "" : ", ignoring case") +
                                   (increasing ? ", increasing" : ", decreasing");
          bool read = false;
          EXPECT_EQ(Clicked(*grid, increasing, &read), ByCompareRows(*made, increasing)) << what;
          EXPECT_TRUE(read) << what;
        }
        EXPECT_EQ(MadeByTheClick(*grid, mix.held), 0) << locale << ", " << mix.what;
      }
    }
  }
}

// Titles each their own that share an opening and differ after it in
// letters of any script (a Han character weighs far above a Latin letter
// in a Latin locale, and a key that packs a few weights at once must leave
// it room), some in the opening's other case: through the program's
// click, shown or copied, the rows in record order or not, both ways,
// they sort as the same titles in made variant items compare and as the
// C library collates them (wcscoll_l), read where the records hold them.
TEST(HeldTitleSort, TitlesEachTheirOwnSortAsTheirItems) {
  // Letters of both scripts mixed after the opening, then the task's number.
  const char16_t letters[] = {u'a', u'm', u'z', u'\u00fc', u'E', u'\u4f1a', u'\u8bae', u'\u5f20', u'\u4f1f', u'\u4e2d'};
  std::mt19937 random(5);
  std::vector<std::u16string> titles;
  for (int n = 0; n < 400; ++n) {
    std::u16string t = n % 7 == 0 ? u"TASK 77 " : u"Task 77 ";
    for (int k = 0; k < 4; ++k) t += letters[random() % std::size(letters)];
    titles.push_back(t + u" " + std::u16string(1, static_cast<char16_t>(u'0' + n % 10)) +
                     std::u16string(1, static_cast<char16_t>(u'0' + n / 10 % 10)) +
                     std::u16string(1, static_cast<char16_t>(u'0' + n / 100)));
  }
  std::sort(titles.begin(), titles.end());
  ASSERT_EQ(std::unique(titles.begin(), titles.end()), titles.end());
  std::shuffle(titles.begin(), titles.end(), std::mt19937(5));
  for (const char* locale : {"de_DE.UTF-8", "en_US.UTF-8", "zh_CN.UTF-8"}) {
    ASSERT_TRUE(pvtest::Installed(locale)) << locale;
    pvtest::UserLocaleScope user(locale);
    const std::unique_ptr<CTKReportControl> made = TitleGrid(titles, {Held::Made});
    locale_t loc = newlocale(LC_ALL_MASK, locale, static_cast<locale_t>(nullptr));
    ASSERT_NE(loc, static_cast<locale_t>(nullptr)) << locale;
    for (Held held : {Held::Shown, Held::Copied}) {
      const std::unique_ptr<CTKReportControl> grid = TitleGrid(titles, {held});
      for (BOOL increasing : {TRUE, FALSE, TRUE}) {
        // The third click finds the rows in the second's order.
        const std::string what = std::string(locale) + (held == Held::Shown ? ", shown" : ", copied") +
                                 (increasing ? ", increasing" : ", decreasing");
        bool read = false;
        const std::vector<int> clicked = Clicked(*grid, increasing, &read);
        EXPECT_EQ(clicked, ByCompareRows(*made, increasing)) << what;
        EXPECT_EQ(clicked, ByLibrary(titles, loc, increasing)) << what;
        EXPECT_TRUE(read) << what;
      }
      EXPECT_EQ(MadeByTheClick(*grid, {held}), 0) << locale;
    }
    freelocale(loc);
  }
}

// Titles whose first characters after a shared beginning weigh little
// (digits) and whose later ones weigh more (letters, Han characters): the
// keys the sort packs its weights into hold each of them whole, so the
// click sorts as the C library does, both ways.
TEST(HeldTitleSort, TitlesWhoseLaterLettersWeighMoreSortAsTheLibrary) {
  const char16_t letters[] = {u'a', u'z', u'\u00fc', u'\u4f1a', u'\u8bae', u'\u4e2d'};
  std::mt19937 random(11);
  std::vector<std::u16string> titles;
  for (int n = 0; n < 300; ++n) {
    std::u16string t = u"Task 77 ";
    for (int k = 0; k < 6; ++k) t += static_cast<char16_t>(u'1' + random() % 2);
    for (int k = 0; k < 3; ++k) t += letters[random() % std::size(letters)];
    titles.push_back(t);
  }
  std::sort(titles.begin(), titles.end());
  titles.erase(std::unique(titles.begin(), titles.end()), titles.end());
  std::shuffle(titles.begin(), titles.end(), std::mt19937(11));
  for (const char* locale : {"de_DE.UTF-8", "zh_CN.UTF-8"}) {
    ASSERT_TRUE(pvtest::Installed(locale)) << locale;
    pvtest::UserLocaleScope user(locale);
    locale_t loc = newlocale(LC_ALL_MASK, locale, static_cast<locale_t>(nullptr));
    ASSERT_NE(loc, static_cast<locale_t>(nullptr)) << locale;
    const std::unique_ptr<CTKReportControl> grid = TitleGrid(titles, {Held::Shown});
    for (BOOL increasing : {TRUE, FALSE}) {
      const std::string what = std::string(locale) + (increasing ? ", increasing" : ", decreasing");
      bool read = false;
      EXPECT_EQ(Clicked(*grid, increasing, &read), ByLibrary(titles, loc, increasing)) << what;
      EXPECT_TRUE(read) << what;
    }
    freelocale(loc);
  }
}

// A locale the set-up does not install, built from its sources with
// localedef and made the program's for `lcid` (the C library reads it
// from LOCPATH when first made); its collation, or null when it could not
// be built. The program keeps it for the rest of the process.
locale_t BuildLocale(const char* name, LCID lcid) {
  locale_t loc = nullptr;
  pvtest::WithBuiltLocale(name, [&] {
    const pv::LocaleData* data = pv::FindLocaleData(lcid);
    loc = data ? data->cLocale : nullptr;
  });
  return loc;
}

// Letters that collate as one in the user's locale: Czech "ch" (a letter
// after "h"; printable ASCII side by side) and Croatian "dž" (a letter
// after "d", its second letter beyond ASCII). A Czech or
// Croatian user's click on titles holding them sorts as the C library
// does (wcscoll_l), shown or copied, both ways, equal titles in record
// order: the held-title sort, which reads the titles where the records
// hold them, takes the weights of the stretch around such a pair, or
// around letters beyond ASCII, where it weighs otherwise than its letters.
TEST(HeldTitleSort, LettersThatCollateAsOneSortAsTheLibrary) {
  if (std::system("command -v localedef >/dev/null 2>&1") != 0)
    PV_MISSING_TOOL("localedef is not installed: no locale with letters that collate as one can be built");
  // clang-format off
  const struct {
    const char* name;
    LCID lcid;
    std::vector<std::u16string> titles;
  } locales[] = {
      // "ch" among ASCII letters only: the pair's check decides.
      {"cs_CZ", 0x0405,
       {u"chata", u"Chata", u"CHATA", u"cHata", u"hrad", u"Hrad", u"cihla", u"czech", u"ich", u"ih", u"chalupa",
        u"Chrudim", u"Task1chata", u"Task1hrad", u"Task1i", u"caj", u"\u010daj", u"reka", u"\u0159eka",
        u"Task 7 Chl\u00e1dek", u"Task 7 Hl\u00e1dek", u"Sch\u016fzka s Dvo\u0159\u00e1kem 123",
        u"Besprechung mit Koch 3"}},
      // "dž" and letters beyond ASCII beside it, no pair of ASCII letters
      // that is one: the stretch's check decides.
      {"hr_HR", 0x041A,
       {u"d\u017eep", u"D\u017eep", u"D\u017dEP", u"dz", u"dzep", u"d\u0436em", u"d\u4f1a", u"\u0111ak", u"dan",
        u"lopta", u"no\u017e", u"Task1d\u017eep", u"Task1d\u0436em", u"Task1dz", u"\u010dev\u0161id\u017eep",
        u"\u010dev\u0161id\u0436em", u"Task 3 D\u017eaja", u"Task 3 Daja", u"Ivana Ljubi\u010di\u0107",
        u"Njegovan 4"}},
  };
  // clang-format on
  for (const auto& l : locales) {
    locale_t loc = BuildLocale(l.name, l.lcid);
    if (!loc)
      PV_MISSING_TOOL(std::string("localedef could not build ") + l.name + ".UTF-8 (the locale sources are missing)");
    pvtest::UserLocaleScope user((std::string(l.name) + ".UTF-8").c_str());
    // Each title a few times over, in no order.
    std::vector<std::u16string> titles;
    std::mt19937 random(3);
    for (int i = 0; i < 160; ++i) titles.push_back(l.titles[random() % l.titles.size()]);
    for (Held held : {Held::Shown, Held::Copied}) {
      const std::unique_ptr<CTKReportControl> grid = TitleGrid(titles, {held});
      for (BOOL increasing : {TRUE, FALSE}) {
        const std::string what = std::string(l.name) + (held == Held::Shown ? ", shown" : ", copied") +
                                 (increasing ? ", increasing" : ", decreasing");
        bool read = false;
        EXPECT_EQ(Clicked(*grid, increasing, &read), ByLibrary(titles, loc, increasing)) << what;
        EXPECT_TRUE(read) << what;
      }
      EXPECT_EQ(MadeByTheClick(*grid, {held}), 0) << l.name;
    }
  }
}

// Rows whose records lie in collections of different case rules (a list
// gathered from two grids, one ignoring case), their titles repeating or
// mostly of their own: the held-title sort leaves them to their items,
// each compared under its own collection's rule, so the order is that of
// the merge sort calling CompareRows, and their items are made.
TEST(HeldTitleSort, RowsOfCollectionsThatDifferInCaseSortAsTheirItemsCompare) {
  pvtest::UserLocaleScope user("en_US.UTF-8");
  const std::u16string words[] = {u"apple", u"Apple", u"APPLE", u"banana", u"Banana", u"cherry", u"CHERRY"};
  for (int numbers : {0, 25}) {
    std::mt19937 random(9);
    std::vector<std::u16string> titles[2];
    for (int i = 0; i < 60; ++i) {
      std::u16string t = words[random() % std::size(words)];
      if (numbers) t += u" " + std::u16string(1, static_cast<char16_t>(u'A' + random() % numbers));
      titles[i % 2].push_back(t);
    }
    // The second grid's records come after the first's in record order: it
    // holds as many records before its own, with no rows.
    std::vector<std::u16string> second(titles[0].size(), u"");
    second.insert(second.end(), titles[1].begin(), titles[1].end());
    const std::unique_ptr<CTKReportControl> grids[2] = {TitleGrid(titles[0], {Held::Shown}, FALSE),
                                                        TitleGrid(second, {Held::Shown}, TRUE)};
    for (std::size_t i = 0; i < titles[0].size(); ++i)
      grids[1]->GetRecords()->GetAt(static_cast<int>(i))->SetVisible(FALSE);
    for (const auto& grid : grids) {
      grid->RebuildRows();
      grid->GetColumns()->GetSortOrder()->Add(grid->GetColumns()->Find(0));
    }
    std::vector<CTKReportRow*> rows;
    for (std::size_t r = 0; r < titles[0].size() + titles[1].size(); ++r)
      rows.push_back(grids[r % 2]->GetRows()->GetAt(static_cast<int>(r / 2)));
    ASSERT_TRUE(std::find(rows.begin(), rows.end(), nullptr) == rows.end());
    std::vector<CTKReportRow*> sorted = rows;
    TKReportSortRowsKeyed(sorted.data(), static_cast<int>(sorted.size()));
    std::vector<CTKReportRow*> expected = rows;
    TKReportMergeSort(expected.data(), expected.size(),
                      [](const CTKReportRow* a, const CTKReportRow* b) { return CTKReportRows::CompareRows(a, b); });
    EXPECT_EQ(sorted, expected) << (numbers ? "mostly their own" : "repeating");
    int made = 0;
    for (CTKReportRow* row : rows) made += static_cast<TitleRecord*>(row->GetRecord())->MadeItem(0) ? 1 : 0;
    EXPECT_EQ(made, static_cast<int>(rows.size())) << (numbers ? "mostly their own" : "repeating");
  }
}

// Titles that repeat, the rows first sorted by another column (each
// record's number, decreasing: the rows in reverse record order), then by
// the title, both ways: equal titles come back in record order, as the C
// library's stable order (wcscoll_l) has them, the titles read where the
// records hold them, each collated once.
TEST(HeldTitleSort, EqualRepeatingTitlesComeBackInRecordOrderAfterAnotherColumnsSort) {
  const std::vector<std::u16string> titles = RepeatingTitles(13, 400);
  for (const char* locale : {"en_US.UTF-8", "de_DE.UTF-8"}) {
    ASSERT_TRUE(pvtest::Installed(locale)) << locale;
    pvtest::UserLocaleScope user(locale);
    locale_t loc = newlocale(LC_ALL_MASK, locale, static_cast<locale_t>(nullptr));
    ASSERT_NE(loc, static_cast<locale_t>(nullptr)) << locale;
    CTKReportControl grid;
    grid.AddColumn(new CTKReportColumn(0, u"Title", 100));
    grid.AddColumn(new CTKReportColumn(1, u"Number", 100));
    for (std::size_t i = 0; i < titles.size(); ++i) {
      CTKReportRecord* record = grid.AddRecord(new CTKReportRecord);
      record->AddItem(new CTKReportRecordItemVariant(TextValue(titles[i])));
      record->AddItem(new CTKReportRecordItemNumber(static_cast<double>(i)));
    }
    grid.RebuildRows();
    for (BOOL increasing : {TRUE, FALSE}) {
      const std::string what = std::string(locale) + (increasing ? ", increasing" : ", decreasing");
      CTKReportColumn* number = grid.GetColumns()->Find(1);
      number->SetSortIncreasing(FALSE);
      grid.GetColumns()->GetSortOrder()->Clear();
      grid.GetColumns()->GetSortOrder()->Add(number);
      grid.ReSortRows();
      ASSERT_EQ(grid.GetRows()->GetAt(0)->GetRecord()->GetIndex(), static_cast<int>(titles.size()) - 1) << what;
      CTKReportColumn* title = grid.GetColumns()->Find(0);
      title->SetSortIncreasing(increasing);
      grid.GetColumns()->GetSortOrder()->Clear();
      grid.GetColumns()->GetSortOrder()->Add(title);
      // The click's own sort in a room of the test's, on the rows as the
      // other column left them: it reads the titles where they lie.
      std::vector<CTKReportRow*> rows;
      for (int i = 0; i < grid.GetRows()->GetCount(); ++i) rows.push_back(grid.GetRows()->GetAt(i));
      TK_REPORTSORTROOM room;
      TKReportSortRowsKeyed(rows.data(), static_cast<int>(rows.size()), nullptr, &room);
      EXPECT_TRUE(room.indexesRead) << what;
      grid.ReSortRows();
      std::vector<int> order;
      for (int i = 0; i < grid.GetRows()->GetCount(); ++i)
        order.push_back(grid.GetRows()->GetAt(i)->GetRecord()->GetIndex());
      EXPECT_EQ(order, ByLibrary(titles, loc, increasing)) << what;
    }
    freelocale(loc);
  }
}

// Two titles of one length whose hashes share the 32-bit tag the table of
// distinct titles keeps and the slot a table of up to 1,024 finds first
// ("Task 1267745", "Task 2907246"): the table tells them apart by their
// letters, so each keeps its own place in the order, shown or copied.
TEST(HeldTitleSort, TitlesWhoseHashesShareATagStayApart) {
  pvtest::UserLocaleScope user("en_US.UTF-8");
  locale_t loc = newlocale(LC_ALL_MASK, "en_US.UTF-8", static_cast<locale_t>(nullptr));
  ASSERT_NE(loc, static_cast<locale_t>(nullptr));
  const std::u16string sharing[] = {u"Task 2907246", u"Task 1267745", u"Task 2000000", u"Task 3000000"};
  std::vector<std::u16string> titles;
  for (int round = 0; round < 5; ++round)
    for (const std::u16string& t : sharing) titles.push_back(t);
  for (Held held : {Held::Shown, Held::Copied}) {
    const std::unique_ptr<CTKReportControl> grid = TitleGrid(titles, {held});
    for (BOOL increasing : {TRUE, FALSE}) {
      const std::string what = std::string(held == Held::Shown ? "shown" : "copied") +
                               (increasing ? ", increasing" : ", decreasing");
      bool read = false;
      EXPECT_EQ(Clicked(*grid, increasing, &read), ByLibrary(titles, loc, increasing)) << what;
      EXPECT_TRUE(read) << what;
    }
  }
  freelocale(loc);
}

// One title among many whose characters do not weigh on their own (a
// control character pasted in): the click still reads the column where
// the records hold it, that title alone read from its whole transform,
// and the order is the C library's, repeating or each title its own.
TEST(HeldTitleSort, ATitleWhoseCharactersDoNotWeighAloneKeepsTheColumnRead) {
  std::vector<std::u16string> repeating = RepeatingTitles(17, 300);
  std::vector<std::u16string> own;
  for (int i = 0; i < 300; ++i) own.push_back(u"Task " + pv::Utf8ToUtf16(std::to_string(i * 7919 % 1000)));
  for (std::vector<std::u16string>* titles : {&repeating, &own}) {
    (*titles)[37] = u"Besprechung\u0001 mit M\u00fcller";
    (*titles)[211] = u"Task\u0007 5";
  }
  for (const char* locale : {"en_US.UTF-8", "de_DE.UTF-8"}) {
    ASSERT_TRUE(pvtest::Installed(locale)) << locale;
    pvtest::UserLocaleScope user(locale);
    locale_t loc = newlocale(LC_ALL_MASK, locale, static_cast<locale_t>(nullptr));
    ASSERT_NE(loc, static_cast<locale_t>(nullptr)) << locale;
    for (const std::vector<std::u16string>* titles : {&repeating, &own}) {
      const std::unique_ptr<CTKReportControl> grid = TitleGrid(*titles, {Held::Shown});
      for (BOOL increasing : {TRUE, FALSE}) {
        const std::string what = std::string(locale) + (titles == &own ? ", each its own" : ", repeating") +
                                 (increasing ? ", increasing" : ", decreasing");
        bool read = false;
        EXPECT_EQ(Clicked(*grid, increasing, &read), ByLibrary(*titles, loc, increasing)) << what;
        EXPECT_TRUE(read) << what;
      }
    }
    freelocale(loc);
  }
}

}  // namespace

namespace {

// Titles equal but for case, as users write them, in the shapes the sort
// meets: each title its own in three cases ("Task 7", "task 7", "TASK 7"),
// titles that repeat in three cases, one title in ten the lower-case twin
// of another, threes of one long beginning that differ at their ends by a
// letter or its case, and titles whose ignored characters (spaces, hyphens) stand
// at other places in texts of the same letters ("Task-1a", "Task1-A"),
// which the library alone orders.
std::vector<std::u16string> TitlesEqualButForCase(int shape, unsigned seed) {
  const std::u16string names[] = {u"M\u00fcller", u"Schmidt", u"caf\u00e9", u"\u5f20\u4f1f", u"Wang Wei", u"C\u00f4te"};
  std::mt19937 random(seed);
  auto cased = [](std::u16string t, unsigned which) {
    for (char16_t& c : t) c = which == 1 ? pv::ToLower(c) : which == 2 ? pv::ToUpper(c) : c;
    return t;
  };
  std::vector<std::u16string> titles;
  for (int i = 0; i < 300; ++i) {
    const std::u16string number = pv::Utf8ToUtf16(std::to_string(i / 3));
    switch (shape) {
      case 0:
        titles.push_back(cased(u"Task " + number + u" " + names[(i / 3) % std::size(names)], i % 3));
        break;
      case 1:
        titles.push_back(cased(u"Meeting with " + names[random() % std::size(names)], random() % 3));
        break;
      case 2:
        titles.push_back(i % 10 == 9 ? cased(titles[random() % titles.size()], 1)
                                     : u"Task " + pv::Utf8ToUtf16(std::to_string(i)) + u" mit " + names[i % 6]);
        break;
      case 3: {
        // Threes that share a beginning longer than a sort key holds, told
        // apart only at their ends: by a letter, or by its case.
        const std::u16string ends[] = {u"a", u"b", u"B", u"ä"};
        titles.push_back(u"Besprechung " + number + u" mit " + names[(i / 3) % std::size(names)] +
                         u" und Zimmermann-Schwarzenberger " + ends[random() % std::size(ends)]);
        break;
      }
      case 5: {
        // Ties of one byte a unit and of wider units: a letter beyond
        // Latin-1 weighs as a Latin-1 one but for its accent ("ř", "r"),
        // the accents of either before the other's.
        const std::u16string spellings[] = {u"Dvo\u0159\u00e1k", u"Dvor\u00e1k", u"Dvorak", u"Dvo\u0159ak",
                                            u"Dv\u00f3rak",      u"\u0141odz",   u"Lodz",   u"\u00d3dz"};
        titles.push_back(u"Task " + number + u" " + cased(spellings[random() % std::size(spellings)], random() % 3));
        break;
      }
      default: {
        const std::u16string spellings[] = {u"Task-1a", u"Task1-A", u"task1-a", u"Task 1a", u"Task1a ", u"Task-1 A"};
        titles.push_back(cased(spellings[random() % std::size(spellings)], random() % 3));
        break;
      }
    }
  }
  std::shuffle(titles.begin(), titles.end(), random);
  return titles;
}

}  // namespace

// Titles equal but for case, their accents and case read once each,
// through the program's click: each title its own, repeating, a twin in
// ten, threes that differ only at their ends, ignored characters
// elsewhere, titles of one byte a unit tied with wider ones; shown or
// copied; the rows in record order and in the last click's order; both
// ways; under each locale: the order is the C library's (wcscoll_l) and
// the same titles' made items', equal titles in record order, read where
// the records hold them.
TEST(HeldTitleSort, TitlesEqualButForCaseSortAsTheLibrary) {
  const char* const shapes[] = {"each its own in three cases",  "repeating in three cases",
                                "a lower-case twin in ten",     "threes told apart at their ends",
                                "ignored characters elsewhere", "one byte a unit or wider, tied"};
  for (const char* locale : {"en_US.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "zh_CN.UTF-8"}) {
    ASSERT_TRUE(pvtest::Installed(locale)) << locale;
    pvtest::UserLocaleScope user(locale);
    locale_t loc = newlocale(LC_ALL_MASK, locale, static_cast<locale_t>(nullptr));
    ASSERT_NE(loc, static_cast<locale_t>(nullptr)) << locale;
    for (int shape = 0; shape < static_cast<int>(std::size(shapes)); ++shape) {
      const std::vector<std::u16string> titles = TitlesEqualButForCase(shape, 21);
      const std::unique_ptr<CTKReportControl> made = TitleGrid(titles, {Held::Made});
      // [0] decreasing, [1] increasing.
      const std::vector<int> library[] = {ByLibrary(titles, loc, FALSE), ByLibrary(titles, loc, TRUE)};
      const std::vector<int> items[] = {ByCompareRows(*made, FALSE), ByCompareRows(*made, TRUE)};
      for (Held held : {Held::Shown, Held::Copied}) {
        const std::unique_ptr<CTKReportControl> grid = TitleGrid(titles, {held});
        for (BOOL increasing : {TRUE, FALSE, TRUE}) {
          const std::string what = std::string(locale) + ", " + shapes[shape] +
                                   (held == Held::Shown ? ", shown" : ", copied") +
                                   (increasing ? ", increasing" : ", decreasing");
          bool read = false;
          const std::vector<int> clicked = Clicked(*grid, increasing, &read);
          EXPECT_EQ(clicked, library[increasing ? 1 : 0]) << what;
          EXPECT_EQ(clicked, items[increasing ? 1 : 0]) << what;
          EXPECT_TRUE(read) << what;
        }
        EXPECT_EQ(MadeByTheClick(*grid, {held}), 0) << locale << ", " << shapes[shape];
      }
    }
    freelocale(loc);
  }
}

namespace {

// A grid of a title and a people column, the records holding both as
// `held` says, rows in record order.
std::unique_ptr<CTKReportControl> TitleAndPeopleGrid(const std::vector<std::u16string>& titles,
                                                     const std::vector<std::u16string>& people, Held held,
                                                     BOOL caseSensitive = TRUE) {
  auto grid = std::make_unique<CTKReportControl>();
  grid->AddColumn(new CTKReportColumn(0, u"Title", 100));
  grid->AddColumn(new CTKReportColumn(1, u"People", 100));
  grid->GetRecords()->SetCaseSensitive(caseSensitive);
  for (std::size_t i = 0; i < titles.size(); ++i) {
    if (held == Held::Made) {
      CTKReportRecord* record = grid->AddRecord(new CTKReportRecord);
      record->AddItem(new CTKReportRecordItemVariant(TextValue(titles[i])));
      record->AddItem(new CTKReportRecordItemVariant(TextValue(people[i])));
      continue;
    }
    grid->AddRecord(new TitleRecord(std::vector<std::u16string>{titles[i], people[i]}, held == Held::Shown));
  }
  grid->RebuildRows();
  return grid;
}

struct SortKey {
  int column;
  BOOL increasing;
};

// The grid's sort columns `keys`, in turn; its rows in their records' order.
std::vector<CTKReportRow*> SortBy(CTKReportControl& grid, const std::vector<SortKey>& keys) {
  grid.GetColumns()->GetSortOrder()->Clear();
  for (const SortKey& key : keys) {
    CTKReportColumn* column = grid.GetColumns()->Find(key.column);
    column->SetSortIncreasing(key.increasing);
    grid.GetColumns()->GetSortOrder()->Add(column);
  }
  return pvtest::RowsInRecordOrder(grid);
}

// Each text's dense rank by the C library's collation under `loc`
// (texts it holds equal share one).
std::vector<int> LibraryRanks(const std::vector<std::u16string>& texts, locale_t loc) {
  const std::vector<int> order = ByLibrary(texts, loc, TRUE);
  std::vector<int> ranks(texts.size());
  int rank = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const std::u16string& t = texts[static_cast<std::size_t>(order[i])];
    if (i > 0) {
      const std::u16string& before = texts[static_cast<std::size_t>(order[i - 1])];
      if (wcscoll_l(std::wstring(before.begin(), before.end()).c_str(), std::wstring(t.begin(), t.end()).c_str(), loc))
        ++rank;
    }
    ranks[static_cast<std::size_t>(order[i])] = rank;
  }
  return ranks;
}

std::vector<int> RecordOrder(const std::vector<CTKReportRow*>& rows) {
  std::vector<int> order;
  for (const CTKReportRow* row : rows) order.push_back(row->GetRecord()->GetIndex());
  return order;
}

}  // namespace

// A sort by two columns of texts the records hold (a title, then the
// people, or the other way), each way, under each locale: each column
// ranked as one column's click ranks it, read where the records hold it
// (the sort collates in its room, no item made), then ordered by both
// ranks: the order is the C library's (wcscoll_l) column by column, equal
// pairs in record order, and the same texts' made items'.
TEST(HeldTitleSort, TwoColumnsSortAsTheLibraryColumnByColumn) {
  std::vector<std::u16string> titles = TitlesEqualButForCase(1, 23);
  std::vector<std::u16string> people;
  {
    const std::u16string names[] = {u"M\u00fcller", u"m\u00fcller", u"Schmidt", u"\u5f20\u4f1f", u"Wang Wei", u"C\u00f4te",
                                    u"cote", u"Jo-Anne", u"Jo Anne", u""};
    std::mt19937 random(4);
    for (std::size_t i = 0; i < titles.size(); ++i) people.push_back(names[random() % std::size(names)]);
    // A few titles each their own: the other way of reading a column.
    for (std::size_t i = 0; i < titles.size(); i += 5) titles[i] = u"Task " + pv::Utf8ToUtf16(std::to_string(i));
  }
  const std::vector<std::vector<SortKey>> orders = {{{0, TRUE}, {1, TRUE}},
                                                    {{1, TRUE}, {0, FALSE}},
                                                    {{1, FALSE}, {0, TRUE}},
                                                    {{0, FALSE}, {1, FALSE}}};
  for (const char* locale : {"en_US.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "zh_CN.UTF-8"}) {
    ASSERT_TRUE(pvtest::Installed(locale)) << locale;
    pvtest::UserLocaleScope user(locale);
    locale_t loc = newlocale(LC_ALL_MASK, locale, static_cast<locale_t>(nullptr));
    ASSERT_NE(loc, static_cast<locale_t>(nullptr)) << locale;
    const std::unique_ptr<CTKReportControl> made = TitleAndPeopleGrid(titles, people, Held::Made);
    for (const std::vector<SortKey>& keys : orders) {
      // The library's order: by each column's ranks in turn, equal pairs
      // in record order.
      std::vector<int> library(titles.size());
      std::iota(library.begin(), library.end(), 0);
      const std::vector<int> ranks[] = {LibraryRanks(titles, loc), LibraryRanks(people, loc)};
      std::stable_sort(library.begin(), library.end(), [&](int a, int b) {
        for (const SortKey& key : keys) {
          const int x = ranks[key.column][static_cast<std::size_t>(a)], y = ranks[key.column][static_cast<std::size_t>(b)];
          if (x != y) return key.increasing ? x < y : x > y;
        }
        return false;
      });
      std::vector<CTKReportRow*> byItems = SortBy(*made, keys);
      TKReportMergeSort(byItems.data(), byItems.size(),
                        [](const CTKReportRow* a, const CTKReportRow* b) { return CTKReportRows::CompareRows(a, b); });
      for (Held held : {Held::Shown, Held::Copied}) {
        const std::string what = std::string(locale) + (held == Held::Shown ? ", shown" : ", copied") + ", by " +
                                 (keys[0].column == 0 ? "title" : "people") + (keys[0].increasing ? " up" : " down") +
                                 (keys[1].increasing ? " then up" : " then down");
        const std::unique_ptr<CTKReportControl> grid = TitleAndPeopleGrid(titles, people, held);
        std::vector<CTKReportRow*> rows = SortBy(*grid, keys);
        TK_REPORTSORTROOM room;
        TKReportSortRowsKeyed(rows.data(), static_cast<int>(rows.size()), nullptr, &room);
        EXPECT_EQ(RecordOrder(rows), library) << what;
        EXPECT_EQ(RecordOrder(rows), RecordOrder(byItems)) << what;
        EXPECT_TRUE(room.collation) << what << ": the columns were not ranked where the records hold them";
        int made = 0;
        for (int i = 0; i < grid->GetRecords()->GetCount(); ++i) {
          auto* record = static_cast<TitleRecord*>(grid->GetRecords()->GetAt(i));
          made += (record->MadeItem(0) ? 1 : 0) + (record->MadeItem(1) ? 1 : 0);
        }
        EXPECT_EQ(made, 0) << what;
      }
    }
    freelocale(loc);
  }
}

// Titles each their own but for a few that come three times (the way a
// column is read when its texts seldom repeat), sorted by the title and
// then the people: the three equal titles share one rank, so the people
// order them, whichever way each column goes. With the case ignored,
// titles equal but for case are equal titles. The three rows' people
// come in neither their record order nor its reverse.
TEST(HeldTitleSort, EqualTitlesAmongTitlesEachTheirOwnAreOrderedByTheNextColumn) {
  constexpr std::size_t kRows = 240;
  std::vector<std::size_t> numbers(kRows);
  std::iota(numbers.begin(), numbers.end(), std::size_t{0});
  std::shuffle(numbers.begin(), numbers.end(), std::mt19937(11));
  const char16_t* const names[] = {u"Schmidt", u"M\u00fcller", u"Wang Wei", u"C\u00f4te", u"Jo-Anne"};
  std::vector<std::u16string> people;
  for (std::size_t i = 0; i < kRows; ++i) people.push_back(names[i % std::size(names)]);
  // Each three: their rows (spread, two side by side) and their people in
  // record order: the second first by the people, then the first, then the third.
  const struct {
    std::size_t rows[3];
    std::u16string title;
  } threes[] = {{{10, 95, 170}, u"Review the plan"}, {{40, 41, 200}, u"Call Ann"}, {{60, 130, 131}, u"\u4f1a\u8bae"}};
  const std::u16string threePeople[] = {u"Bea", u"Ann", u"Cid"};
  for (const BOOL caseSensitive : {TRUE, FALSE}) {
    std::vector<std::u16string> titles;
    for (std::size_t i = 0; i < kRows; ++i) titles.push_back(u"Task " + pv::Utf8ToUtf16(std::to_string(numbers[i])));
    for (const auto& three : threes)
      for (std::size_t k = 0; k < 3; ++k) {
        std::u16string title = three.title;
        // Told apart by their case only, where the case is ignored.
        if (!caseSensitive && k == 1) std::transform(title.begin(), title.end(), title.begin(), pv::ToUpper);
        if (!caseSensitive && k == 2) std::transform(title.begin(), title.end(), title.begin(), pv::ToLower);
        titles[three.rows[k]] = title;
        people[three.rows[k]] = threePeople[k];
      }
    pvtest::UserLocaleScope user("en_US.UTF-8");
    const std::unique_ptr<CTKReportControl> made = TitleAndPeopleGrid(titles, people, Held::Made, caseSensitive);
    for (const BOOL titlesUp : {TRUE, FALSE})
      for (const BOOL peopleUp : {TRUE, FALSE}) {
        const std::vector<SortKey> keys = {{0, titlesUp}, {1, peopleUp}};
        std::vector<CTKReportRow*> byItems = SortBy(*made, keys);
        TKReportMergeSort(byItems.data(), byItems.size(), [](const CTKReportRow* a, const CTKReportRow* b) {
          return CTKReportRows::CompareRows(a, b);
        });
        for (const Held held : {Held::Shown, Held::Copied}) {
          const std::string what = std::string(caseSensitive ? "with case" : "case ignored") +
                                   (held == Held::Shown ? ", shown" : ", copied") +
                                   (titlesUp ? ", titles up" : ", titles down") +
                                   (peopleUp ? ", people up" : ", people down");
          const std::unique_ptr<CTKReportControl> grid = TitleAndPeopleGrid(titles, people, held, caseSensitive);
          std::vector<CTKReportRow*> rows = SortBy(*grid, keys);
          TK_REPORTSORTROOM room;
          TKReportSortRowsKeyed(rows.data(), static_cast<int>(rows.size()), nullptr, &room);
          const std::vector<int> order = RecordOrder(rows);
          EXPECT_EQ(order, RecordOrder(byItems)) << what;
          EXPECT_TRUE(room.collation) << what << ": the titles were not ranked where the records hold them";
          // Each three side by side, by the people.
          for (const auto& three : threes) {
            std::vector<int> found;
            for (auto i = order.begin(); i != order.end(); ++i)
              if (std::find(std::begin(three.rows), std::end(three.rows), static_cast<std::size_t>(*i)) !=
                  std::end(three.rows))
                found.push_back(static_cast<int>(i - order.begin()));
            ASSERT_EQ(found.size(), 3u) << what;
            EXPECT_EQ(found[2] - found[0], 2) << what << ": the three equal titles are not side by side";
            const std::vector<int> byPeople =
                peopleUp ? std::vector<int>{static_cast<int>(three.rows[1]), static_cast<int>(three.rows[0]),
                                            static_cast<int>(three.rows[2])}
                         : std::vector<int>{static_cast<int>(three.rows[2]), static_cast<int>(three.rows[0]),
                                            static_cast<int>(three.rows[1])};
            EXPECT_EQ(std::vector<int>(order.begin() + found[0], order.begin() + found[0] + 3), byPeople) << what;
          }
        }
      }
  }
}
