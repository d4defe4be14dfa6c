// A header click on a column of 10^5 titles as users write them, in the
// user's locale. Each title set (the first argument) comes in four shapes
// (the second): 0 titles made of a language's words around a number in any
// position, a few of them twice and some in upper case: "Task N mit
// Müller" and umlauts anywhere (de_DE), French accents (fr_FR), "会议 Task
// N" and Han characters anywhere (zh_CN), accented loan words (en_US),
// and plain "Task N" (en_US); 1 titles that repeat as people's do, an
// opening ("Besprechung mit ", "Rückruf ", "会议 "...), a name and a
// number of ten, about 1,200 distinct, each about 80 times ("Task N" with
// N of a thousand, each about 100 times); 2 the same with a number of 240,
// about 29,000 distinct; 3 the same openings and names with the row's own
// number, every title distinct; 4 the words' titles each in three cases
// ("Task 7", "task 7", "TASK 7"); 5 one title in ten the lower-case twin
// of another, clicked after a sort by a date column. The records are in
// no order. Ours: the
// click on a column of variant items holding the titles (the enquiry's
// title column: collated by the locale, ReSortRows). Beside it, in the
// same grid, the click on a column of text items holding the same titles
// (the count form's text sort: code unit by code unit, "x_count", goal at
// most 2), and a stable sort of the titles as wide strings by wcscoll_l
// under the locale (the C library's collation, "x_libc"). The three take
// turns at going first; each side is timed by the thread's CPU time, the
// counters are the medians of the rounds' ratios and "ms", "count_ms",
// "libc_ms" the medians of the times. Then each side in a fresh process,
// its click the session's first sort (the grid made untimed first), the
// three on one processor turning order each round: "first_x_count",
// "first_x_libc" and the worst round's "first_x_count_max"; "distinct" the
// distinct titles. BM_TitleSortTwoKeys: the same sides for a click by two
// columns, the titles then the people or the other way. Sets 5-8 use
// locales this system lacks: Czech titles under cs_CZ ("ch" one letter),
// Croatian under hr_HR ("dž", "lj", "nj"), German under cs_CZ (both built
// with localedef into a folder that LOCPATH names), and German with the
// user's locale de_DE named but not to be found (LOCPATH hides the
// system's locales), where the C library's side collates as "C.UTF-8",
// its own fallback.
#include <benchmark/benchmark.h>
#include <locale.h>
#include <stdlib.h>
#include <wchar.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bench/bench_once.h"
#include "bench/bench_pairs.h"
#include "bench/bench_process.h"
#include "platform/base/utf.h"
#include "platform/base/wstr.h"
#include "platform/system/processmemory.h"
#include "toolkit/report/reportcolumn.h"
#include "toolkit/report/reportcontrol.h"
#include "toolkit/report/reportitemtypes.h"
#include "toolkit/report/reportrecords.h"

#if defined(__SANITIZE_ADDRESS__)
#define PV_TITLE_SORT_LEAKS_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PV_TITLE_SORT_LEAKS_CHECKED 1
#endif
#endif
#ifdef PV_TITLE_SORT_LEAKS_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// The heap set up as the program sets up its own at its start (both sides
// share it).
[[maybe_unused]] const pv::HeapSetUp kBenchHeapAsTheProgram = pv::PrepareProcessHeap();

// Where a title set's locale comes from.
enum class LocaleSource { kSystem, kBuilt };

struct TitleSet {
  const char* locale;
  // Word lists the titles are made of; the number goes between them.
  std::vector<const char16_t*> words;
  // Titles that repeat: an opening, then a name.
  std::vector<const char16_t*> openings;
  std::vector<const char16_t*> names;
  LocaleSource source = LocaleSource::kSystem;
  const char* libcLocale = nullptr;  // the C library's side, when not `locale`
};

// German words, openings and names (sets 1, 7 and 8).
const std::vector<const char16_t*> kGermanWords = {
    u"Task", u"mit", u"M\u00fcller", u"\u00dcbergabe", u"f\u00fcr", u"J\u00fcrgen", u"Stra\u00dfe",
    u"\u00c4nderung", u"Gr\u00f6\u00dfe", u"m\u00fcller", u"Aufgabe", u"\u00f6l"};
const std::vector<const char16_t*> kGermanOpenings = {u"Besprechung mit ", u"R\u00fcckruf ", u"Termin bei ",
                                                      u"Angebot f\u00fcr "};
const std::vector<const char16_t*> kGermanNames = {
    u"M\u00fcller", u"Schmidt", u"Schneider", u"Fischer", u"Weber", u"Meyer", u"Wagner", u"Becker", u"Schulz",
    u"Hoffmann", u"Sch\u00e4fer", u"Koch", u"Bauer", u"Richter", u"Klein", u"Wolf", u"Schr\u00f6der", u"Neumann",
    u"Schwarz", u"Zimmermann", u"Braun", u"Kr\u00fcger", u"Hofmann", u"Hartmann", u"Lange", u"Schmitt", u"Werner",
    u"Schmitz", u"Krause", u"Mei\u00dfner"};

// clang-format off
const TitleSet kSets[] = {
    {"en_US.UTF-8", {u"Task"}, {u"Task "}, {u""}},
    {"de_DE.UTF-8", kGermanWords, kGermanOpenings, kGermanNames},
    {"fr_FR.UTF-8", {u"T\u00e2che", u"r\u00e9union", u"\u00e9l\u00e8ve", u"caf\u00e9", u"Caf\u00e9", u"No\u00ebl",
                     u"gar\u00e7on", u"\u00e0", u"\u0153uvre", u"c\u00f4te", u"cote", u"Task", u"\u00c9t\u00e9"},
     {u"R\u00e9union avec ", u"Rappeler ", u"Rendez-vous chez ", u"Devis pour "},
     {u"Dubois", u"Lef\u00e8vre", u"Martin", u"Bernard", u"Thomas", u"Petit", u"Durand", u"Leroy", u"Moreau",
      u"Simon", u"Laurent", u"Lefebvre", u"Michel", u"Garcia", u"David", u"Bertrand", u"Roux", u"Vincent",
      u"Fournier", u"Morel", u"Girard", u"Andr\u00e9", u"Mercier", u"Dupont", u"Lambert", u"Bonnet",
      u"Fran\u00e7ois", u"Martinez", u"Legrand", u"Garnier"}},
    {"zh_CN.UTF-8", {u"\u4f1a\u8bae", u"Task", u"\u9879\u76ee", u"\u5f20\u4e09", u"\u674e\u56db", u"\u5317\u4eac",
                     u"\u8fdb\u5ea6", u"\u62a5\u544a", u"\u5ba2\u6237", u"\u8ba1\u5212"},
     {u"\u4f1a\u8bae ", u"\u56de\u7535 ", u"\u62dc\u8bbf ", u"\u62a5\u4ef7 "},
     {u"\u5f20\u4f1f", u"\u738b\u82b3", u"\u674e\u5a1c", u"\u5218\u6d0b", u"\u9648\u9759", u"\u6768\u78ca",
      u"\u8d75\u654f", u"\u9ec4\u5f3a", u"\u5468\u6770", u"\u5434\u521a", u"\u5f90\u4e3d", u"\u5b59\u6d9b",
      u"\u80e1\u519b", u"\u6731\u7433", u"\u9ad8\u5cf0", u"\u6797\u6d01", u"\u4f55\u52c7", u"\u90ed\u654f",
      u"\u9a6c\u8d85", u"\u7f57\u658c", u"\u6881\u7ea2", u"\u5b8b\u4f73", u"\u90d1\u51ef", u"\u8c22\u5a77",
      u"\u97e9\u96ea", u"\u5510\u4eae", u"\u51af\u6d9b", u"\u4e8e\u6d0b", u"\u8463\u5e73", u"Wang Wei"}},
    {"en_US.UTF-8", {u"Task", u"caf\u00e9", u"r\u00e9sum\u00e9", u"na\u00efve", u"Se\u00f1or", u"fa\u00e7ade",
                     u"\u00dcber", u"review", u"Review"},
     {u"Meeting with ", u"Call ", u"Visit ", u"Quote for "},
     {u"Smith", u"Johnson", u"Williams", u"Brown", u"Jones", u"Miller", u"Davis", u"Garc\u00eda", u"Rodriguez",
      u"Wilson", u"Martinez", u"Anderson", u"Taylor", u"Thomas", u"Hern\u00e1ndez", u"Moore", u"Martin", u"Jackson",
      u"Thompson", u"White", u"L\u00f3pez", u"Lee", u"Gonz\u00e1lez", u"Harris", u"Clark", u"Lewis", u"Robinson",
      u"Walker", u"P\u00e9rez", u"Hall"}},
    {"cs_CZ.UTF-8", {u"Task", u"Chl\u00e1dek", u"Sch\u016fzka", u"s", u"Dvo\u0159\u00e1kem", u"Proch\u00e1zka",
                     u"Chalupa", u"\u00fakol", u"chata", u"Hrad"},
     {u"Sch\u016fzka s ", u"Zavolat ", u"N\u00e1v\u0161t\u011bva u ", u"Nab\u00eddka pro "},
     {u"Nov\u00e1k", u"Svoboda", u"Novotn\u00fd", u"Dvo\u0159\u00e1k", u"\u010cern\u00fd", u"Proch\u00e1zka",
      u"Ku\u010dera", u"Vesel\u00fd", u"Hor\u00e1k", u"N\u011bmec", u"Marek", u"Posp\u00ed\u0161il", u"Pokorn\u00fd",
      u"H\u00e1jek", u"Kr\u00e1l", u"Jel\u00ednek", u"R\u016f\u017ei\u010dka", u"Bene\u0161", u"Fiala",
      u"Sedl\u00e1\u010dek", u"Dole\u017eal", u"Zeman", u"Kol\u00e1\u0159", u"Navr\u00e1til", u"\u010cerm\u00e1k",
      u"Van\u011bk", u"Chalupa", u"Bla\u017eek", u"K\u0159\u00ed\u017e", u"Chl\u00e1dek"},
     LocaleSource::kBuilt},
    {"hr_HR.UTF-8", {u"Task", u"D\u017eaja", u"Ljubi\u010di\u0107", u"Njegovan", u"sastanak", u"s", u"ponuda",
                     u"\u0110uri\u0107", u"lopta", u"no\u017e"},
     {u"Sastanak s ", u"Nazvati ", u"Posjet ", u"Ponuda za "},
     {u"Horvat", u"Kova\u010devi\u0107", u"Babi\u0107", u"Mari\u0107", u"Juri\u0107", u"Novak", u"Kova\u010di\u0107",
      u"Kne\u017eevi\u0107", u"Vukovi\u0107", u"Markovi\u0107", u"Petrovi\u0107", u"Mati\u0107", u"Tomi\u0107",
      u"Pavlovi\u0107", u"Bo\u017ei\u0107", u"Bla\u017eevi\u0107", u"Grgi\u0107", u"Pavi\u0107", u"Radi\u0107",
      u"Peri\u0107", u"D\u017eaja", u"Ljubi\u010di\u0107", u"Njavro", u"Lu\u010di\u0107", u"\u0110uri\u0107",
      u"Filipovi\u0107", u"\u0160ari\u0107", u"Lovri\u0107", u"Vidovi\u0107", u"D\u017eeko"},
     LocaleSource::kBuilt},
    {"cs_CZ.UTF-8", kGermanWords, kGermanOpenings, kGermanNames, LocaleSource::kBuilt},
    {"de_DE.UTF-8", kGermanWords, kGermanOpenings, kGermanNames, LocaleSource::kBuilt, "C.UTF-8"},
};
constexpr int kSetCount = static_cast<int>(sizeof kSets / sizeof kSets[0]);
// clang-format on

// The shapes of a title set (the benchmark's second argument).
enum Shape { kWords = 0, kAbout1200 = 1, kAbout29000 = 2, kOpeningsUnique = 3, kThreeCases = 4, kLowerTwins = 5 };

// `n` titles of set `k` in `shape`, shuffled. kWords: plain "Task N" for
// the first set; else two or three words with the number in any
// position, some titles twice, some in upper case. The others: an opening,
// a name and a number (of ten, of 240 or the row's own); for "Task N", N
// of a thousand or of 29,000.
std::vector<std::u16string> MakeTitles(int k, int shape, int n) {
  if (shape == kThreeCases || shape == kLowerTwins) {
    // The words' titles: each in three cases ("Task 7", "task 7", "TASK
    // 7"), or one in ten the lower-case twin of another.
    std::vector<std::u16string> titles = MakeTitles(k, kWords, shape == kThreeCases ? (n + 2) / 3 : n);
    auto lowered = [](std::u16string t) {
      for (char16_t& c : t) c = pv::ToLower(c);
      return t;
    };
    auto raised = [](std::u16string t) {
      for (char16_t& c : t) c = pv::ToUpper(c);
      return t;
    };
    std::mt19937 random(static_cast<unsigned>(31 + k));
    if (shape == kLowerTwins) {
      for (std::size_t i = 9; i < titles.size(); i += 10) titles[i] = lowered(titles[random() % titles.size()]);
      return titles;
    }
    std::vector<std::u16string> cased;
    cased.reserve(static_cast<std::size_t>(n));
    for (std::size_t i = 0; cased.size() < static_cast<std::size_t>(n); ++i) {
      const std::u16string& t = titles[i / 3];
      cased.push_back(i % 3 == 0 ? t : i % 3 == 1 ? lowered(t) : raised(t));
    }
    std::shuffle(cased.begin(), cased.end(), random);
    return cased;
  }
  std::vector<std::u16string> titles;
  titles.reserve(static_cast<std::size_t>(n));
  std::mt19937 random(static_cast<unsigned>(17 + k + 100 * shape));
  const TitleSet& set = kSets[k];
  for (int i = 0; i < n; ++i) {
    if (shape != kWords) {
      const unsigned numbers = shape == kAbout1200 ? 10 : shape == kAbout29000 ? 240 : 0;
      std::u16string t = set.openings[random() % set.openings.size()];
      t += set.names[random() % set.names.size()];
      const unsigned number = numbers == 0 ? static_cast<unsigned>(i)
                              : k == 0     ? random() % (numbers == 10 ? 1000 : 29000)
                                           : 1 + random() % numbers;
      if (!t.empty() && t.back() != u' ') t += u' ';
      t += pv::Utf8ToUtf16(std::to_string(number));
      titles.push_back(t);
      continue;
    }
    const std::u16string number = pv::Utf8ToUtf16(std::to_string(i));
    if (k == 0) {
      titles.push_back(u"Task " + number);
      continue;
    }
    // A title again, or the same in upper case.
    if (i > 0 && random() % 20 == 0) {
      titles.push_back(titles[random() % titles.size()]);
      continue;
    }
    std::u16string t;
    const unsigned words = 2 + random() % 2;
    const unsigned at = random() % (words + 1);
    for (unsigned w = 0; w <= words; ++w) {
      if (w > 0) t += u' ';
      t += w == at ? number : std::u16string(set.words[random() % set.words.size()]);
    }
    if (random() % 25 == 0)
      for (char16_t& c : t) c = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
    titles.push_back(t);
  }
  // Listed in no order of theirs.
  std::shuffle(titles.begin(), titles.end(), random);
  return titles;
}

// The locales built for the sets that need them (cs_CZ, hr_HR), in a
// folder of the process that built them, removed when it ends; a fresh
// round's process finds them through the LOCPATH it inherits.
class BuiltLocales {
 public:
  static const char* Folder() {
    static BuiltLocales built;
    return built.m_folder.empty() ? nullptr : built.m_folder.c_str();
  }

 private:
  BuiltLocales() {
    if (const char* inherited = std::getenv("LOCPATH");
        inherited && std::filesystem::exists(std::string(inherited) + "/cs_CZ.UTF-8/LC_COLLATE")) {
      m_folder = inherited;
      return;
    }
    char folder[] = "/tmp/pv-title-sort-locales-XXXXXX";
    if (!mkdtemp(folder)) return;
    m_folder = folder;
    m_made = true;
    for (const char* name : {"cs_CZ", "hr_HR"}) {
      const std::string command = std::string("localedef -i ") + name + " -f UTF-8 '" + m_folder + "/" + name +
                                  ".UTF-8' >/dev/null 2>&1";
      [[maybe_unused]] const int status = std::system(command.c_str());  // warnings give 1
    }
  }
  ~BuiltLocales() {
    if (m_made) std::filesystem::remove_all(m_folder);
  }
  std::string m_folder;
  bool m_made = false;
};

// While LOCPATH is set the C library keeps a copy of its path list for
// every locale it makes: the leak checker is off meanwhile.
void LeaksCheckedWhile(bool checked) {
#ifdef PV_TITLE_SORT_LEAKS_CHECKED
  static bool off = false;
  if (checked == !off) return;
  if (checked) __lsan_enable();
  else __lsan_disable();
  off = !checked;
#else
  (void)checked;
#endif
}

// The user's locale for the program's collation, and where the C library
// looks for locales: the built ones' folder alone (the system's hidden)
// for the sets that need it.
bool UserLocaleIs(const TitleSet& set) {
  for (const char* v : {"LC_ALL", "LC_TIME", "LC_MESSAGES", "PRAVENOR_LOCALE"}) unsetenv(v);
  setenv("LANG", set.locale, 1);
  if (set.source == LocaleSource::kSystem) {
    unsetenv("LOCPATH");
    LeaksCheckedWhile(true);
    return true;
  }
  const char* folder = BuiltLocales::Folder();
  if (!folder) return false;
  LeaksCheckedWhile(false);
  setenv("LOCPATH", folder, 1);
  return true;
}

const char* LibcLocaleOf(const TitleSet& set) { return set.libcLocale ? set.libcLocale : set.locale; }

constexpr int kTextColumn = 0;     // text items: the count form's sort
constexpr int kVariantColumn = 1;  // variant items: the title sort
constexpr int kTextPeople = 2;     // the people as text items
constexpr int kVariantPeople = 3;  // the people as variant items
constexpr int kDateColumn = 4;     // a date each, the sort before a click

// The people of each row: a name of the set (of the English set for "Task
// N"), drawn at random.
std::vector<std::u16string> MakePeople(int k, std::size_t n) {
  const TitleSet& set = kSets[kSets[k].names.size() > 1 ? k : 4];
  std::mt19937 random(static_cast<unsigned>(57 + k));
  std::vector<std::u16string> people;
  people.reserve(n);
  for (std::size_t i = 0; i < n; ++i) people.push_back(set.names[random() % set.names.size()]);
  return people;
}

// A grid of the titles and people, each as a text item and as a variant
// item, and a date of the last years each.
CTKReportControl* MakeGrid(const std::vector<std::u16string>& titles, const std::vector<std::u16string>& people) {
  auto* control = new CTKReportControl();
  control->AddColumn(new CTKReportColumn(kTextColumn, u"Item", 100));
  control->AddColumn(new CTKReportColumn(kVariantColumn, u"tasktitle", 100));
  control->AddColumn(new CTKReportColumn(kTextPeople, u"People", 100));
  control->AddColumn(new CTKReportColumn(kVariantPeople, u"taskpeople", 100));
  control->AddColumn(new CTKReportColumn(kDateColumn, u"Date", 100));
  std::mt19937 random(61);
  for (std::size_t i = 0; i < titles.size(); ++i) {
    auto* record = new CTKReportRecord();
    record->AddItem(new CTKReportRecordItemText(CString(titles[i].c_str())));
    record->AddItem(new CTKReportRecordItemVariant(COleVariant(titles[i].c_str())));
    record->AddItem(new CTKReportRecordItemText(CString(people[i].c_str())));
    record->AddItem(new CTKReportRecordItemVariant(COleVariant(people[i].c_str())));
    record->AddItem(new CTKReportRecordItemDateTime(COleDateTime(45000.0 + static_cast<double>(random() % 2000))));
    control->AddRecord(record);
  }
  control->RebuildRows();
  return control;
}

// What a click sorts by: one column, or two (a Shift-click adds the
// second), the rows sorted by the dates first or not.
struct Click {
  int columns[2] = {-1, -1};
  bool afterDates = false;
};

// The sort order made `click`'s (each column increasing), the rows
// sorted as the grid was before it.
void SortBy(CTKReportControl& grid, const Click& click) {
  grid.GetColumns()->GetSortOrder()->Clear();
  for (int item : click.columns) {
    if (item < 0) continue;
    CTKReportColumn* column = grid.GetColumns()->Find(item);
    column->SetSortIncreasing(TRUE);
    grid.GetColumns()->GetSortOrder()->Add(column);
  }
  grid.ReSortRows();
}

// The rows as a click finds them: unsorted, or sorted by the dates (untimed).
void BeforeTheClick(CTKReportControl& grid, const Click& click) {
  grid.GetColumns()->GetSortOrder()->Clear();
  grid.RebuildRows();
  if (click.afterDates) SortBy(grid, Click{{kDateColumn, -1}, false});
}

// The click timed, the rows as BeforeTheClick leaves them.
double ClickSeconds(CTKReportControl& grid, const Click& click) {
  BeforeTheClick(grid, click);
  const double start = ThreadSeconds();
  SortBy(grid, click);
  return ThreadSeconds() - start;
}

// The click on the variant items' columns and the same on the text items'.
Click OursOf(const Click& click) {
  Click ours = click;
  for (int& c : ours.columns) c = c == kTextColumn ? kVariantColumn : c == kTextPeople ? kVariantPeople : c;
  return ours;
}

// The C library's collation: the titles (and for a click by two columns
// the people, the click's first column first) as wide strings (made
// untimed), stable-sorted by wcscoll_l under the locale.
struct LibcSort {
  LibcSort(const std::vector<std::u16string>& titles, const std::vector<std::u16string>& people, const Click& click,
           const char* name)
      : loc(newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr))) {
    auto widen = [](const std::vector<std::u16string>& texts, std::vector<std::wstring>& out) {
      for (const std::u16string& t : texts) out.emplace_back(t.begin(), t.end());
    };
    const bool peopleFirst = click.columns[0] == kTextPeople;
    widen(peopleFirst ? people : titles, wide[0]);
    if (click.columns[1] >= 0) widen(peopleFirst ? titles : people, wide[1]);
  }
  ~LibcSort() {
    if (loc) freelocale(loc);
  }
  double Seconds() {
    std::vector<std::uint32_t> order(wide[0].size());
    std::iota(order.begin(), order.end(), 0u);
    const double start = ThreadSeconds();
    std::stable_sort(order.begin(), order.end(), [this](std::uint32_t a, std::uint32_t b) {
      const int r = wcscoll_l(wide[0][a].c_str(), wide[0][b].c_str(), loc);
      if (r != 0 || wide[1].empty()) return r < 0;
      return wcscoll_l(wide[1][a].c_str(), wide[1][b].c_str(), loc) < 0;
    });
    const double seconds = ThreadSeconds() - start;
    benchmark::DoNotOptimize(order.data());
    return seconds;
  }
  locale_t loc;
  std::vector<std::wstring> wide[2];
};

enum Side { kOurs = 0, kCount = 1, kLibc = 2 };
constexpr const char* kSideVariable = "PRAVENOR_BENCH_TITLE_SORT_SIDE";

// A benchmark's titles, people and click (on the count form's columns).
struct Case {
  std::string name;  // the benchmark's, with its arguments, for a fresh round
  int k = 0;
  std::vector<std::u16string> titles, people;
  Click click;
};

// In a fresh process: the grid made, the side the parent named timed once.
[[noreturn]] void FirstClickOfTheSession(const Case& c) {
  const char* named = std::getenv(kSideVariable);
  const int side = named ? std::atoi(named) : kOurs;
  FreshRound round;
  if (side == kLibc) {
    LibcSort libc(c.titles, c.people, c.click, LibcLocaleOf(kSets[c.k]));
    round.cpuSeconds = libc.Seconds();
    round.ok = libc.loc != nullptr;
  } else {
    CTKReportControl* grid = MakeGrid(c.titles, c.people);
    const Click click = side == kOurs ? OursOf(c.click) : c.click;
    BeforeTheClick(*grid, click);
    const double start = ThreadSeconds();
    SortBy(*grid, click);
    round.cpuSeconds = ThreadSeconds() - start;
    round.ok = true;
  }
  EndFreshRound(round);
}

void FreshRounds(benchmark::State& state, const Case& c) {
  char folder[] = "/tmp/pv-title-sort-XXXXXX";
  if (!mkdtemp(folder)) return state.SkipWithError("no folder for the fresh rounds");
  std::vector<double> ours, countRatios, libcRatios;
  for (int round = 0; round < BenchIterations(5); ++round) {
    const int cpu = RoundCpu();
    double seconds[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
      const int side = (round + k) % 3;
      setenv(kSideVariable, std::to_string(side).c_str(), 1);
      const FreshRound r = RunFreshRound(c.name, folder, cpu);
      if (!r.ok) {
        unsetenv(kSideVariable);
        std::filesystem::remove_all(folder);
        return state.SkipWithError("a round in a fresh process failed");
      }
      seconds[side] = r.cpuSeconds;
    }
    ours.push_back(seconds[kOurs]);
    if (seconds[kCount] > 0) countRatios.push_back(seconds[kOurs] / seconds[kCount]);
    if (seconds[kLibc] > 0) libcRatios.push_back(seconds[kOurs] / seconds[kLibc]);
  }
  unsetenv(kSideVariable);
  std::filesystem::remove_all(folder);
  state.counters["first_ms"] = Median(ours) * 1e3;
  if (!countRatios.empty()) {
    state.counters["first_x_count"] = Median(countRatios);
    state.counters["first_x_count_max"] = *std::max_element(countRatios.begin(), countRatios.end());
  }
  if (!libcRatios.empty()) state.counters["first_x_libc"] = Median(libcRatios);
}

// The three sides taking turns, warm, then each in fresh processes.
void RunCase(benchmark::State& state, const Case& c) {
  if (FreshRoundOut()) FirstClickOfTheSession(c);
  CTKReportControl* grid = MakeGrid(c.titles, c.people);
  LibcSort libc(c.titles, c.people, c.click, LibcLocaleOf(kSets[c.k]));
  if (!libc.loc) {
    delete grid;
    return state.SkipWithError("the locale is not installed (scripts/setup generates it, localedef builds cs_CZ, hr_HR)");
  }
  std::vector<double> oursMs, countMs, libcMs, countRatios, libcRatios;
  int turn = 0;
  for (auto _ : state) {
    double seconds[3] = {0, 0, 0};
    for (int s = 0; s < 3; ++s) {
      switch ((turn + s) % 3) {
        case kOurs:
          seconds[kOurs] = ClickSeconds(*grid, OursOf(c.click));
          break;
        case kCount:
          seconds[kCount] = ClickSeconds(*grid, c.click);
          break;
        default:
          seconds[kLibc] = libc.Seconds();
          break;
      }
    }
    ++turn;
    state.SetIterationTime(seconds[kOurs]);
    oursMs.push_back(seconds[kOurs] * 1e3);
    countMs.push_back(seconds[kCount] * 1e3);
    libcMs.push_back(seconds[kLibc] * 1e3);
    countRatios.push_back(seconds[kOurs] / seconds[kCount]);
    libcRatios.push_back(seconds[kOurs] / seconds[kLibc]);
  }
  state.counters["ms"] = Median(oursMs);
  state.counters["count_ms"] = Median(countMs);
  state.counters["libc_ms"] = Median(libcMs);
  state.counters["x_count"] = Median(countRatios);
  state.counters["x_libc"] = Median(libcRatios);
  state.counters["distinct"] = static_cast<double>(std::set<std::u16string>(c.titles.begin(), c.titles.end()).size());
  delete grid;
  FreshRounds(state, c);
}

// A click on the title header; for twins in ten, after a sort by the dates.
void BM_TitleSortClick(benchmark::State& state) {
  Case c;
  c.k = static_cast<int>(state.range(0));
  const int shape = static_cast<int>(state.range(1));
  c.name = "BM_TitleSortClick/" + std::to_string(c.k) + "/" + std::to_string(shape);
  if (!UserLocaleIs(kSets[c.k])) return state.SkipWithError("no folder for the locales built with localedef");
  c.titles = MakeTitles(c.k, shape, BenchSize(100000));
  c.people = MakePeople(c.k, c.titles.size());
  c.click = Click{{kTextColumn, -1}, shape == kLowerTwins};
  RunCase(state, c);
}
// Title sets: 0 "Task N" (en_US), 1 German, 2 French, 3 Chinese, 4 English
// with accented loan words, 5 Czech (cs_CZ), 6 Croatian (hr_HR), 7 German
// under cs_CZ, 8 German under de_DE named but missing; each in the first
// four shapes (Shape), "Task N" in the first three; titles equal but for
// case (three cases, twins in ten) in the first four sets.
void TitleSortShapes(benchmark::internal::Benchmark* b) {
  for (int shape : {kWords, kAbout1200, kAbout29000, kOpeningsUnique})
    for (int k = 0; k < kSetCount; ++k)
      if (k > 0 || shape != kOpeningsUnique) b->Args({k, shape});
  for (int shape : {kThreeCases, kLowerTwins})
    for (int k = 0; k < 4; ++k) b->Args({k, shape});
  b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));
}
BENCHMARK(BM_TitleSortClick)->Apply(TitleSortShapes);

// BM_TitleSortTwoKeys/k/shape/order: a click on the title header with a
// Shift-click on the people's (order 0), or the other way (1): the titles
// of set k in `shape`, the people a name of the set each; against the
// same two-column click on the text items and the C library's stable sort
// by both.
void BM_TitleSortTwoKeys(benchmark::State& state) {
  Case c;
  c.k = static_cast<int>(state.range(0));
  const int shape = static_cast<int>(state.range(1));
  const bool peopleFirst = state.range(2) != 0;
  c.name = "BM_TitleSortTwoKeys/" + std::to_string(c.k) + "/" + std::to_string(shape) + "/" +
           std::to_string(state.range(2));
  if (!UserLocaleIs(kSets[c.k])) return state.SkipWithError("no folder for the locales built with localedef");
  c.titles = MakeTitles(c.k, shape, BenchSize(100000));
  c.people = MakePeople(c.k, c.titles.size());
  c.click = peopleFirst ? Click{{kTextPeople, kTextColumn}, false} : Click{{kTextColumn, kTextPeople}, false};
  RunCase(state, c);
}
// The first four sets, titles of words (mostly their own) and repeating
// (about 1,200 distinct), both orders.
void TwoKeyShapes(benchmark::internal::Benchmark* b) {
  for (int shape : {kWords, kAbout1200})
    for (int k = 0; k < 4; ++k)
      for (int order : {0, 1}) b->Args({k, shape, order});
  b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));
}
BENCHMARK(BM_TitleSortTwoKeys)->Apply(TwoKeyShapes);

}  // namespace
