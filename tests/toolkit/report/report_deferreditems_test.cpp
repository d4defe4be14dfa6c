// A record that makes its items when they are first asked for: it answers
// as a record that added them all at once, and makes each once.
#include <gtest/gtest.h>

#include <vector>

#include "report_test_support.h"
#include "toolkit/report/reportitemtypes.h"
#include "toolkit/report/reportrecords.h"

namespace {

// Three deferred text items "a0", "a1", "a2"; counts what it was asked to make.
class LazyRecord : public CTKReportRecord {
 public:
  // Only the number of places is given here; MakeItem runs later, when an item is needed, so a
  // test may still set emptyPlace after construction.
  explicit LazyRecord(int count = 3) { DeferItems(count); }
  CTKReportRecordItem* MakeItem(int nIndex) override {
    // Noted before the empty check, so a request for a place left empty is recorded too.
    made.push_back(nIndex);
    if (nIndex == emptyPlace) return nullptr;
    // Adding the index to '0' gives a single digit, so the captions hold only for indices 0 to 9.
    return new CTKReportRecordItemText(CString(u"a") + CString(static_cast<char16_t>(u'0' + nIndex)));
  }
  using CTKReportRecord::MadeItem;
  // Indices in the order they were requested, so one comparison checks both how often and in what
  // order items were made.
  std::vector<int> made;
  // -1 matches no place, so by default every place gets an item.
  int emptyPlace = -1;
};

// Turns a null item into text, so a table of expected captions can cover missing items as well.
CString Caption(CTKReportRecordItem* item) { return item ? item->GetCaption(nullptr) : CString(u"(none)"); }

}  // namespace

TEST(ReportDeferredItems, EachItemIsMadeOnceWhenFirstAskedForAndBelongsToItsRecord) {
  CTKRefPtr<LazyRecord> record = CTKRefPtr<LazyRecord>::Adopt(new LazyRecord);
  EXPECT_EQ(record->GetItemCount(), 3);
  EXPECT_TRUE(record->made.empty()) << "counting makes nothing";
  // MadeItem only looks: the list checked after GetItem(1) holds a single 1, so this call made
  // nothing.
  EXPECT_EQ(record->MadeItem(1), nullptr);

  CTKReportRecordItem* middle = record->GetItem(1);
  ASSERT_NE(middle, nullptr);
  EXPECT_EQ(record->made, std::vector<int>{1});
  EXPECT_EQ(Caption(middle), u"a1");
  EXPECT_EQ(middle->GetRecord(), record.Get());
  EXPECT_EQ(middle->GetIndex(), 1);
  EXPECT_EQ(record->IndexOf(middle), 1);
  EXPECT_EQ(record->GetItem(1), middle) << "asked again, the same item";
  EXPECT_EQ(record->made, std::vector<int>{1});
  EXPECT_EQ(record->MadeItem(0), nullptr) << "the others wait";

  struct {
    int index;
    const char16_t* caption;
  } const asked[] = {{-1, u"(none)"}, {3, u"(none)"}, {2, u"a2"}, {0, u"a0"}};
  // -1 and 3 lie just outside the three places and give null without reaching MakeItem, which is
  // why the list below gains only 2 and 0.
  for (auto a : asked) EXPECT_EQ(Caption(record->GetItem(a.index)), a.caption) << a.index;
  EXPECT_EQ(record->made, (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(record->GetItemCount(), 3);
}

TEST(ReportDeferredItems, AnItemAddedGoesAfterTheDeferredOnesAndRemoveAllEndsThem) {
  CTKRefPtr<LazyRecord> record = CTKRefPtr<LazyRecord>::Adopt(new LazyRecord);
  record->GetItem(2);
  CTKReportRecordItem* added = record->AddItem(new CTKReportRecordItemText(u"added"));
  EXPECT_EQ(record->GetItemCount(), 4);
  EXPECT_EQ(record->IndexOf(added), 3);
  // Item 2 already existed, so adding makes just the missing 0 and 1, in ascending order, and the
  // new item lands at index 3.
  EXPECT_EQ(record->made, (std::vector<int>{2, 0, 1})) << "the places before it are made first";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Caption(record->GetItem(i)), CString(u"a") + CString(char16_t(u'0' + i)));

  record->RemoveAll();
  EXPECT_EQ(record->GetItemCount(), 0);
  EXPECT_EQ(record->GetItem(0), nullptr);
  EXPECT_EQ(record->made.size(), 3u) << "nothing is made again after RemoveAll";
}

TEST(ReportDeferredItems, AnEmptyPlaceStaysEmptyAndTheOthersAreMade) {
  CTKRefPtr<LazyRecord> record = CTKRefPtr<LazyRecord>::Adopt(new LazyRecord);
  record->emptyPlace = 1;
  EXPECT_EQ(record->GetItem(1), nullptr);
  EXPECT_EQ(Caption(record->GetItem(2)), u"a2");
  // The empty place still counts, so item 2 keeps its index.
  EXPECT_EQ(record->GetItemCount(), 3);
}

// Items made after the record joined a control know the control, as those
// made before it do; storing a record stores every item it has.
TEST(ReportDeferredItems, ItemsMadeLateKnowTheControlAndStoringStoresThemAll) {
  CTKRefPtr<CTKReportRecords> records = CTKRefPtr<CTKReportRecords>::Adopt(new CTKReportRecords);
  auto* record = new LazyRecord;
  records->Add(record);
  CTKReportRecordItem* early = record->GetItem(0);
  auto* control = reinterpret_cast<CTKReportControl*>(0x1000);  // only compared, never used
  record->SetReportControl(control);
  // Item 0 existed before the control was set and item 2 is made after it; both must report the
  // same control.
  EXPECT_EQ(early->GetReportControl(), control);
  EXPECT_EQ(record->GetItem(2)->GetReportControl(), control);

  Bytes bytes = StoreWith(38, [&](CTKPropExchange* px) { records->DoPropExchange(px); });
  record->SetReportControl(nullptr);
  // Nobody asked for item 1 by index; storing made it, after 0 and 2.
  EXPECT_EQ(record->made, (std::vector<int>{0, 2, 1}));
  CTKRefPtr<CTKReportRecords> loaded = CTKRefPtr<CTKReportRecords>::Adopt(new CTKReportRecords);
  LoadWith(38, bytes, [&](CTKPropExchange* px) { loaded->DoPropExchange(px); });
  ASSERT_EQ(loaded->GetCount(), 1);
  CTKReportRecord* back = loaded->GetAt(0);
  ASSERT_EQ(back->GetItemCount(), 3);
  // Caption "a1" coming back shows that the item made during storing was written in its proper
  // place.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Caption(back->GetItem(i)), CString(u"a") + CString(char16_t(u'0' + i)));
}
