// The report's lists hold their elements: an element leaving a list (one
// removal, the bulk removals, RemoveAll, a shorter size) loses the list's
// reference only, so a holder outside keeps it alive, and it is freed when
// that last holder lets go. Each list kind and way out, one table; an
// element set over itself keeps the list's one reference.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "report_engine_support.h"
#include "toolkit/common/refptr.h"
#include "toolkit/report/reporthyperlink.h"
#include "toolkit/report/reportitemcontrols.h"
#include "toolkit/report/reportitemtypes.h"
#include "toolkit/report/reportrecords.h"
#include "toolkit/report/reportrow.h"
#include "toolkit/report/reportrows.h"

namespace {

int g_alive = 0;

// A list element that counts the live ones of its kind.
template <class T>
class Counted : public T {
 public:
  Counted() { ++g_alive; }
  ~Counted() override { --g_alive; }
};

// One list with three counted elements a, b, c in it, and what the case
// does to it: `remove` takes b (and maybe more) out, `count` and `at` read
// the list as it is, `end` lets the list go.
struct Trio {
  std::vector<CCmdTarget*> elements;  // a, b, c
  std::function<void()> remove;
  std::function<INT_PTR()> count;
  std::function<CCmdTarget*(INT_PTR)> at;
  std::function<void()> end;
};

// The elements the list still has, in order.
std::vector<CCmdTarget*> ElementsLeft(const Trio& t) {
  std::vector<CCmdTarget*> out;
  for (INT_PTR i = 0; i < t.count(); ++i) out.push_back(t.at(i));
  return out;
}

// A list made for the case and held by it alone, until `end`.
template <class List>
std::shared_ptr<CTKRefPtr<List>> Hold(Trio& t, List* made) {
  auto list = std::make_shared<CTKRefPtr<List>>(CTKRefPtr<List>::Adopt(made));
  t.end = [list] { list->Reset(); };
  return list;
}

struct ListCase {
  const char* what;
  std::function<Trio()> make;
  std::vector<int> left;  // which of a, b, c stay, in order; -1 for the one put in b's place
};

// An owning record collection of three records.
Trio Records(std::function<void(CTKReportRecords&, std::vector<CCmdTarget*>&)> remove) {
  Trio t;
  auto list = Hold(t, new CTKReportRecords);
  for (int i = 0; i < 3; ++i) t.elements.push_back((*list)->Add(new Counted<CTKReportRecord>));
  t.remove = [list, remove, e = t.elements]() mutable { remove(**list, e); };
  t.count = [list] { return (*list)->GetCount(); };
  t.at = [list](INT_PTR i) {
    CTKReportRecord* record = (*list)->GetAt(static_cast<int>(i));
    EXPECT_EQ(record->GetIndex(), i) << "renumbered";
    return record;
  };
  return t;
}

// The rows list of three rows.
Trio Rows(std::function<void(CTKReportRows&, std::vector<CCmdTarget*>&)> remove) {
  Trio t;
  auto list = Hold(t, new CTKReportRows);
  for (int i = 0; i < 3; ++i) {
    auto* row = new Counted<CTKReportRow>;
    (*list)->Add(row);
    t.elements.push_back(row);
  }
  t.remove = [list, remove, e = t.elements]() mutable { remove(**list, e); };
  t.count = [list] { return (*list)->GetCount(); };
  t.at = [list](INT_PTR i) { return (*list)->GetAt(static_cast<int>(i)); };
  return t;
}

// A hyperlink list of three links, each put in by `add`.
Trio Links(std::function<void(CTKReportHyperlinks&, CTKReportHyperlink*, int)> add,
           std::function<void(CTKReportHyperlinks&, std::vector<CCmdTarget*>&)> remove) {
  Trio t;
  auto list = Hold(t, new CTKReportHyperlinks);
  for (int i = 0; i < 3; ++i) {
    auto* link = new Counted<CTKReportHyperlink>;
    add(**list, link, i);
    t.elements.push_back(link);
  }
  t.remove = [list, remove, e = t.elements]() mutable { remove(**list, e); };
  t.count = [list] { return (*list)->GetSize(); };
  t.at = [list](INT_PTR i) { return (*list)->GetAt(i); };
  return t;
}

CTKReportRecord* AsRecord(CCmdTarget* p) { return static_cast<CTKReportRecord*>(p); }
CTKReportRow* AsRow(CCmdTarget* p) { return static_cast<CTKReportRow*>(p); }

const ListCase kCases[] = {
    {"records: RemoveRecord",
     [] { return Records([](CTKReportRecords& l, auto& e) { EXPECT_EQ(l.RemoveRecord(AsRecord(e[1])), 1); }); },
     {0, 2}},
    {"records: RemoveRecords",
     [] {
       return Records([](CTKReportRecords& l, auto& e) { EXPECT_EQ(l.RemoveRecords({AsRecord(e[1])}), 1); });
     },
     {0, 2}},
    {"records: TakeFlagged, the taken references let go",
     [] {
       return Records([](CTKReportRecords& l, auto&) {
         std::vector<CTKRefPtr<CTKReportRecord>> taken;
         EXPECT_EQ(l.TakeFlagged({0, 1, 0}, taken), 1);
       });
     },
     {0, 2}},
    {"records: RemoveAll", [] { return Records([](CTKReportRecords& l, auto&) { l.RemoveAll(); }); }, {}},
    {"records: SetSize shorter", [] { return Records([](CTKReportRecords& l, auto&) { l.SetSize(1); }); }, {0}},
    {"records: SetAt over it",
     [] { return Records([](CTKReportRecords& l, auto&) { l.SetAt(1, new Counted<CTKReportRecord>); }); },
     {0, -1, 2}},
    {"records: a reference list keeps b after its owner let it go",
     [] {
       auto refs = std::make_shared<CTKRefPtr<CTKReportRecords>>(
           CTKRefPtr<CTKReportRecords>::Adopt(new CTKReportRecords(TRUE)));
       Trio t = Records([refs](CTKReportRecords& l, auto& e) {
         (*refs)->Add(AsRecord(e[1]));
         l.RemoveRecord(AsRecord(e[1]));
         EXPECT_EQ(e[1]->m_dwRef, 2) << "the reference list's and the outside holder's";
         EXPECT_EQ((*refs)->GetAt(0), e[1]);
         (*refs)->RemoveAll();
       });
       auto end = t.end;
       t.end = [end, refs] {
         end();
         refs->Reset();
       };
       return t;
     },
     {0, 2}},
    {"items: the record's RemoveAll",
     [] {
       Trio t;
       auto record = Hold(t, new CTKReportRecord);
       for (int i = 0; i < 3; ++i) t.elements.push_back((*record)->AddItem(new Counted<CTKReportRecordItem>));
       t.remove = [record] { (*record)->RemoveAll(); };
       t.count = [record] { return (*record)->GetItemCount(); };
       t.at = [record](INT_PTR i) { return (*record)->GetItem(static_cast<int>(i)); };
       return t;
     },
     {}},
    {"rows: RemoveAt", [] { return Rows([](CTKReportRows& l, auto&) { l.RemoveAt(1); }); }, {0, 2}},
    {"rows: Remove", [] { return Rows([](CTKReportRows& l, auto& e) { EXPECT_EQ(l.Remove(AsRow(e[1])), 1); }); },
     {0, 2}},
    {"rows: SetAt over it",
     [] { return Rows([](CTKReportRows& l, auto&) { l.SetAt(1, new Counted<CTKReportRow>); }); },
     {0, -1, 2}},
    {"rows: RemoveFrom", [] { return Rows([](CTKReportRows& l, auto&) { l.RemoveFrom(1); }); }, {0}},
    {"rows: Clear", [] { return Rows([](CTKReportRows& l, auto&) { l.Clear(); }); }, {}},
    {"links: RemoveLinkAt",
     [] {
       return Links([](CTKReportHyperlinks& l, CTKReportHyperlink* link, int) { l.Add(link); },
                    [](CTKReportHyperlinks& l, auto&) { l.RemoveLinkAt(1); });
     },
     {0, 2}},
    {"links: RemoveItem, then Remove and RemoveAll",
     [] {
       return Links([](CTKReportHyperlinks& l, CTKReportHyperlink* link, int i) { EXPECT_EQ(l.AddItem(link), i); },
                    [](CTKReportHyperlinks& l, auto& e) {
                      EXPECT_EQ(l.RemoveItem(1), S_OK);
                      EXPECT_TRUE(l.Remove(static_cast<CTKReportHyperlink*>(e[2])));
                      l.RemoveAll();
                    });
     },
     {}},
    {"in-cell controls: RemoveControl, then RemoveAll",
     [] {
       Trio t;
       auto item = Hold(t, new CTKReportRecordItem);
       for (int i = 0; i < 3; ++i)
         t.elements.push_back((*item)->GetItemControls()->InsertControl(new Counted<CTKReportRecordItemControl>));
       t.remove = [item, e = t.elements] {
         CTKReportRecordItemControls* controls = (*item)->GetItemControls();
         (*item)->SetHotControl(static_cast<CTKReportRecordItemControl*>(e[1]));
         controls->RemoveControl(1);
         EXPECT_EQ((*item)->GetHotControl(), nullptr) << "the item forgets a hot control that left";
         EXPECT_EQ(controls->GetAt(1)->m_nIndex, 1) << "renumbered";
       };
       t.count = [item] { return (*item)->GetItemControls()->GetSize(); };
       t.at = [item](INT_PTR i) { return (*item)->GetItemControls()->GetAt(i); };
       return t;
     },
     {0, 2}},
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.what; }

// The elements the case says the list keeps, given those it has (-1 names
// the one now in b's place).
std::vector<CCmdTarget*> ExpectedLeft(const ListCase& c, const Trio& t, const std::vector<CCmdTarget*>& left) {
  std::vector<CCmdTarget*> expected;
  for (int i : c.left) expected.push_back(i >= 0 ? t.elements[static_cast<std::size_t>(i)] : left.at(1));
  return expected;
}

class ListHolderTest : public ::testing::TestWithParam<ListCase> {};

}  // namespace

TEST_P(ListHolderTest, AnElementLeavingItsListLivesAsLongAsItsHolderOutside) {
  const ListCase& c = GetParam();
  g_alive = 0;
  {
    Trio t = c.make();
    ASSERT_EQ(g_alive, 3) << c.what;
    CCmdTarget* b = t.elements[1];
    EXPECT_EQ(b->m_dwRef, 1) << c.what << ": the list's reference only";
    auto outside = CTKRefPtr(b);
    t.remove();
    const std::vector<CCmdTarget*> left = ElementsLeft(t);
    EXPECT_EQ(left, ExpectedLeft(c, t, left)) << c.what << ": the elements kept, in their order";
    EXPECT_EQ(b->m_dwRef, 1) << c.what << ": b lost the list's reference and keeps the outside one";
    const int aliveWithB = g_alive;
    outside.Reset();
    EXPECT_EQ(g_alive, aliveWithB - 1) << c.what << ": b goes with its last holder";
    t.end();
  }
  EXPECT_EQ(g_alive, 0) << c.what << ": the list let every element go";
}

INSTANTIATE_TEST_SUITE_P(Lists, ListHolderTest, ::testing::ValuesIn(kCases));

namespace {

// An element set over itself, with a reference handed in as SetAt takes
// one: the list keeps its one reference and lets the handed one go. Each
// case's `remove` sets b over itself.
const ListCase kSameElementCases[] = {
    {"records",
     [] { return Records([](CTKReportRecords& l, auto& e) { l.SetAt(1, CTKRefPtr(AsRecord(e[1])).Detach()); }); },
     {0, 1, 2}},
    {"rows", [] { return Rows([](CTKReportRows& l, auto& e) { l.SetAt(1, CTKRefPtr(AsRow(e[1])).Detach()); }); },
     {0, 1, 2}},
    {"links",
     [] {
       return Links([](CTKReportHyperlinks& l, CTKReportHyperlink* link, int) { l.Add(link); },
                    [](CTKReportHyperlinks& l, auto& e) {
                      l.SetAt(1, CTKRefPtr(static_cast<CTKReportHyperlink*>(e[1])).Detach());
                    });
     },
     {0, 1, 2}},
};

class SameElementTest : public ::testing::TestWithParam<ListCase> {};

}  // namespace

TEST_P(SameElementTest, AnElementSetOverItselfKeepsTheListsOneReference) {
  const ListCase& c = GetParam();
  g_alive = 0;
  {
    Trio t = c.make();
    CCmdTarget* b = t.elements[1];
    t.remove();
    const std::vector<CCmdTarget*> left = ElementsLeft(t);
    EXPECT_EQ(left, ExpectedLeft(c, t, left)) << c.what << ": the elements kept, in their order";
    EXPECT_EQ(b->m_dwRef, 1) << c.what << ": the handed reference was kept beside the list's";
    t.end();
  }
  EXPECT_EQ(g_alive, 0) << c.what << ": the list let every element go";
}

INSTANTIATE_TEST_SUITE_P(Lists, SameElementTest, ::testing::ValuesIn(kSameElementCases));

namespace {
class HeldRecordTest : public rptest::ControlTest {};
}  // namespace

// The grid's bulk removal with a record held outside: the record leaves
// the grid (its row with it) but lives, usable, until the holder lets go.
TEST_F(HeldRecordTest, BulkRemovalLeavesAHeldRecordAliveUntilItsHolderLetsGo) {
  g_alive = 0;
  control->GetColumns()->GetSortOrder()->Clear();
  control->GetColumns()->GetGroupsOrder()->Clear();
  std::vector<CTKReportRecord*> made;
  for (int i = 0; i < 3; ++i) {
    auto* record = new Counted<CTKReportRecord>;
    record->AddItem(new CTKReportRecordItemText(i == 1 ? u"held" : u"other"));
    made.push_back(control->AddRecord(record));
  }
  control->RebuildRows();
  ASSERT_EQ(control->GetRows()->GetCount(), 3);
  auto outside = CTKRefPtr(made[1]);  // beside the collection's and its row's
  EXPECT_TRUE(control->RemoveRecordsEx({made[1], made[2]}, TRUE));
  EXPECT_EQ(control->GetRows()->GetCount(), 1);
  EXPECT_EQ(control->GetRecords()->GetCount(), 1);
  EXPECT_EQ(g_alive, 2) << "the held record lives; the other went with the grid's reference";
  EXPECT_EQ(made[1]->m_dwRef, 1);
  EXPECT_EQ(made[1]->GetItem(0)->GetCaption(), u"held");
  outside.Reset();
  EXPECT_EQ(g_alive, 1);
  control->ResetContent();
  EXPECT_EQ(g_alive, 0);
}
