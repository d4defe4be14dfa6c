// The stored form of items, records and record collections: round trips at
// the schema boundaries, older schemas, and the archive errors bad data
// raises.
#include <gtest/gtest.h>

#include "report_test_support.h"
#include "toolkit/report/reporthyperlink.h"
#include "toolkit/report/reportitemcontrols.h"
#include "toolkit/report/reportitemtypes.h"
#include "toolkit/report/reportrecords.h"

namespace {

// Stores items, records and record collections at a chosen schema number, then loads the bytes at
// the same schema and checks what arrives. FullItem and SampleRecords build the sources, StoreWith
// turns them into bytes, LoadWith reads the bytes into a new object, and ArchiveCause reports the
// cause of the archive error a bad load raises. Load targets are often filled beforehand, so that
// a value that was read can be told from one left alone. The objects are reference counted, and
// each test releases the ones it made.
CTKReportRecordItem* FullItem() {
  auto* item = new CTKReportRecordItem;
  item->SetCaption(u"caption");
  item->SetTextColor(0x123456);
  item->SetBackgroundColor(0x654321);
  item->SetBold(TRUE);
  item->SetFormatString(u"<%s>");
  item->SetEditable(FALSE);
  item->SetIconIndex(4);
  item->SetSortPriority(3);
  item->SetGroupPriority(9);
  item->SetGroupCaption(u"group");
  item->SetFocusable(FALSE);
  item->SetHasCheckbox(TRUE, TRUE);
  item->SetCheckedState(2);
  // The top bit is set, so a value that passed through a signed 32-bit number and was then widened
  // would not compare equal.
  item->SetItemData(0x89ABCDEF);
  item->SetTooltip(u"tip");
  // The range is a start and a length: characters 1 to 3 of "caption", which are "apt".
  item->AddHyperlink(new CTKReportHyperlink(1, 3));
  CTKReportRecordItemControl* button = item->GetItemControls()->AddControl(1);
  button->SetCaption(u"Go");
  button->SetSize(SIZE{35, 0});
  // The first argument picks which of the button's icons is set; the round trip reads the same
  // slot back with GetIconIndex(3).
  button->SetIconIndex(3, 77);
  return item;
}

}  // namespace

// The schemas sit on both sides of each limit: 16 and 17 for the caption, 32 and 33 for the
// controls. At 16 the caption stays "before" and the controls are gone; at 17 the caption arrives;
// at 33 both do. The other properties must arrive at every schema in the table.
TEST(ReportItemExchange, RoundTripsAtEachSchemaBoundary) {
  struct {
    int schema;
    bool caption;   // "Caption" travels above 16
    bool controls;  // "ItemControls" travel above 32
  } const table[] = {{16, false, false}, {17, true, false}, {21, true, false}, {23, true, false},
                     {32, true, false},  {33, true, true},  {36, true, true},  {38, true, true}};
  for (auto c : table) {
    CTKReportRecordItem* stored = FullItem();
    Bytes bytes = StoreWith(c.schema, [&](CTKPropExchange* px) { stored->DoPropExchange(px); });
    stored->InternalRelease();

    auto* loaded = new CTKReportRecordItem;
    // The caption and the control set here differ from the stored ones, which shows how a missing
    // key is treated: an absent caption leaves the old one, while absent controls empty the list.
    loaded->SetCaption(u"before");
    loaded->GetItemControls()->AddControl(1);
    LoadWith(c.schema, bytes, [&](CTKPropExchange* px) { loaded->DoPropExchange(px); });
    SCOPED_TRACE(c.schema);
    EXPECT_EQ(loaded->GetCaption(), c.caption ? u"caption" : u"before");
    EXPECT_EQ(loaded->GetTextColor(), 0x123456u);
    EXPECT_EQ(loaded->GetBackgroundColor(), 0x654321u);
    EXPECT_TRUE(loaded->IsBold());
    EXPECT_EQ(loaded->GetFormatString(), u"<%s>");
    EXPECT_FALSE(loaded->IsEditable());
    EXPECT_EQ(loaded->GetIconIndex(), 4);
    EXPECT_EQ(loaded->GetSortPriority(), 3);
    EXPECT_EQ(loaded->GetGroupPriority(), 9);
    EXPECT_EQ(loaded->GetStoredGroupCaption(), u"group");
    EXPECT_FALSE(loaded->IsFocusable());
    EXPECT_EQ(loaded->GetCheckedState(), 2);
    EXPECT_EQ(loaded->GetItemData(), 0x89ABCDEFu);
    EXPECT_EQ(loaded->GetTooltip(), u"tip");
    ASSERT_EQ(loaded->GetHyperlinksCount(), 1);
    EXPECT_EQ(loaded->GetHyperlinkAt(0)->m_nHyperTextBegin, 1);
    EXPECT_EQ(loaded->GetHyperlinkAt(0)->m_nHyperTextLen, 3);
    EXPECT_EQ(loaded->GetHyperlinkAt(0)->m_rcHyperSpot.right, 0) << "no hot spot until drawn";
    CTKReportRecordItemControls* controls = loaded->GetItemControls();
    if (c.controls) {
      // The checks below index the first control, so a wrong count has to end the test here.
      ASSERT_EQ(controls->GetSize(), 1);
      EXPECT_TRUE(controls->GetAt(0)->IsKindOf(RUNTIME_CLASS(CTKReportRecordItemButton)));
      EXPECT_EQ(controls->GetAt(0)->GetCaption(), u"Go");
      EXPECT_EQ(controls->GetAt(0)->GetSize().cx, 35);
      EXPECT_EQ(controls->GetAt(0)->GetIconIndex(3), 77);
    } else {
      EXPECT_EQ(controls->GetSize(), 0) << "an older schema removes the item's controls";
    }
    loaded->InternalRelease();
  }
}

// The target starts with one link and one control and the stored item has neither. Both counts
// must drop to 0, so a load replaces these lists even when the stored ones are empty.
TEST(ReportItemExchange, EmptyLinkSectionEmptiesTheItemsLinks) {
  auto* plain = new CTKReportRecordItem;
  Bytes bytes = StoreWith(38, [&](CTKPropExchange* px) { plain->DoPropExchange(px); });
  plain->InternalRelease();
  CTKReportRecordItem* loaded = FullItem();
  LoadWith(38, bytes, [&](CTKPropExchange* px) { loaded->DoPropExchange(px); });
  EXPECT_EQ(loaded->GetHyperlinksCount(), 0);
  EXPECT_EQ(loaded->GetItemControls()->GetSize(), 0);
  loaded->InternalRelease();
}

namespace {

// Three records of six items, each item of a different class. Record 1 is the locked one, and
// record 2 alone has a preview item and a child. The tests below rely on the three records and the
// six items. The caller gets a reference to release.
CTKReportRecords* SampleRecords() {
  auto* records = new CTKReportRecords;
  for (int i = 0; i < 3; ++i) {
    auto* record = new CTKReportRecord;
    record->AddItem(new CTKReportRecordItemText(u"see [url]x[/url]"));
    record->AddItem(new CTKReportRecordItemNumber(i * 1.5));
    record->AddItem(new CTKReportRecordItemPercentNumber(40 + i, 0x00FF00, FALSE));
    record->AddItem(new CTKReportRecordItemDateTime(COleDateTime(2026, 12, 8 + i, 7, 30, 0)));
    record->AddItem(new CTKReportRecordItemVariant(COleVariant(static_cast<long>(i))));
    record->AddItem(new CTKReportRecordItemIcon);
    record->SetLocked(i == 1);
    if (i == 2) {
      record->SetPreviewItem(new CTKReportRecordItemPreview(u"preview text"));
      auto* child = new CTKReportRecord;
      child->AddItem(new CTKReportRecordItemText(u"child"));
      record->GetChilds()->Add(child);
    }
    records->Add(record);
  }
  return records;
}

Bytes StoreRecords(CTKReportRecords* records) {
  return StoreWith(38, [&](CTKPropExchange* px) { records->DoPropExchange(px); });
}

}  // namespace

// The source stays alive until the end because the loaded records are compared with it item by
// item. Besides the contents, the links that loading has to rebuild are checked: each record's
// index and collection, and each item's record.
TEST(ReportRecordsExchange, RecordsOfEveryItemTypeRoundTrip) {
  CTKReportRecords* source = SampleRecords();
  Bytes bytes = StoreRecords(source);
  auto* loaded = new CTKReportRecords;
  LoadWith(38, bytes, [&](CTKPropExchange* px) { loaded->DoPropExchange(px); });
  ASSERT_EQ(loaded->GetCount(), 3);
  for (int i = 0; i < 3; ++i) {
    CTKReportRecord* a = source->GetAt(i);
    CTKReportRecord* b = loaded->GetAt(i);
    ASSERT_EQ(b->GetItemCount(), a->GetItemCount());
    EXPECT_EQ(b->GetIndex(), i);
    EXPECT_EQ(b->GetRecords(), loaded);
    EXPECT_EQ(b->IsLocked(), a->IsLocked());
    for (int j = 0; j < a->GetItemCount(); ++j) {
      EXPECT_EQ(b->GetItem(j)->GetRuntimeClass(), a->GetItem(j)->GetRuntimeClass());
      EXPECT_EQ(b->GetItem(j)->GetCaption(), a->GetItem(j)->GetCaption()) << i << "," << j;
      EXPECT_EQ(b->GetItem(j)->GetRecord(), b);
    }
  }
  // Exactly one link: reading the stored link and also adding it again from a mark in the text
  // would give two.
  EXPECT_EQ(loaded->GetAt(0)->GetItem(0)->GetHyperlinksCount(), 1);
  ASSERT_NE(loaded->GetAt(2)->GetPreviewItem(), nullptr);
  EXPECT_EQ(loaded->GetAt(2)->GetPreviewItem()->GetPreviewText(), u"preview text");
  ASSERT_TRUE(loaded->GetAt(2)->HasChildren());
  EXPECT_EQ(loaded->GetAt(2)->GetChilds()->GetAt(0)->GetItem(0)->GetCaption(), u"child");
  EXPECT_EQ(loaded->GetAt(2)->GetChilds()->GetAt(0)->GetParentRecord(), loaded->GetAt(2));
  // Stored again, the loaded records give the same bytes.
  EXPECT_EQ(StoreRecords(loaded), bytes);
  source->InternalRelease();
  loaded->InternalRelease();
}

// One child is stored and the target already holds two, so the final count tells the outcomes
// apart: 1 means the children were replaced, 2 that they were left alone, and 3 would mean the
// stored child was appended.
TEST(ReportRecordsExchange, ChildrenTravelAboveSchema21) {
  for (int schema : {21, 22}) {
    auto* record = new CTKReportRecord;
    record->GetChilds()->Add(new CTKReportRecord);
    Bytes bytes = StoreWith(schema, [&](CTKPropExchange* px) { record->DoPropExchange(px); });
    record->InternalRelease();
    auto* loaded = new CTKReportRecord;
    loaded->GetChilds()->Add(new CTKReportRecord);
    loaded->GetChilds()->Add(new CTKReportRecord);
    LoadWith(schema, bytes, [&](CTKPropExchange* px) { loaded->DoPropExchange(px); });
    // Schema 21 has no children key: the record's own children stay.
    EXPECT_EQ(loaded->GetChilds()->GetCount(), schema > 21 ? 1 : 2) << schema;
    loaded->InternalRelease();
  }
}

// Each case loads into a new collection, so its count shows just what that load kept before the
// error.
TEST(ReportRecordsExchange, BadDataRaisesArchiveErrorsAndKeepsWhatWasRead) {
  CTKReportRecords* source = SampleRecords();
  Bytes bytes = StoreRecords(source);
  source->InternalRelease();

  // A class name that names no class: bad class (6).
  Bytes renamed = bytes;
  const char name[] = "CTKReportRecordItemNumber";
  // Finds the first occurrence, which belongs to record 0; this is why no record is kept. The
  // array size counts the closing zero, so one is taken off to search for the letters alone.
  auto at = std::search(renamed.begin(), renamed.end(), name, name + sizeof name - 1);
  ASSERT_NE(at, renamed.end());
  // Index 24 is the last of the 25 letters. Replacing it keeps the length of the name, so the
  // bytes after it stay where the reader expects them.
  at[sizeof name - 2] = 'X';
  auto* loaded = new CTKReportRecords;
  EXPECT_EQ(ArchiveCause([&] { LoadWith(38, renamed, [&](CTKPropExchange* px) { loaded->DoPropExchange(px); }); }),
            CArchiveException::badClass);
  EXPECT_EQ(loaded->GetCount(), 0) << "the first record failed";
  loaded->InternalRelease();

  // Where an item belongs, a class that is no item: bad class (6).
  Bytes wrong = StoreWith(38, [&](CTKPropExchange* px) {
    // Writes a collection of one record by hand, in the order the loader reads it: schema, record
    // class, the three flags, then one item. A step out of order could raise a different error
    // before the item's class is reached.
    px->ExchangeSchemaTolerant();
    CTKPropExchangeEnumeratorHolder records(px->GetEnumerator(u"Record"));
    POSITION pos = records->GetPosition(1);
    CTKPropExchangeSection section(records->GetNext(pos));
    auto* record = new CTKReportRecord;
    CObject* object = record;
    section->ExchangeObject(&object, RUNTIME_CLASS(CTKReportRecord));
    BOOL no = FALSE;
    PropExchangeBool(section, u"Locked", &no);
    PropExchangeBool(section, u"Editable", &no);
    PropExchangeBool(section, u"Preview", &no);
    CTKPropExchangeEnumeratorHolder items(section->GetEnumerator(u"Item"));
    POSITION itemPos = items->GetPosition(1);
    CTKPropExchangeSection itemSection(items->GetNext(itemPos));
    // This class does exist, unlike the renamed one above, so the load has to refuse it for its
    // kind and not for an unknown name.
    auto* notAnItem = new CTKReportRecords;
    CObject* other = notAnItem;
    itemSection->ExchangeObject(&other, RUNTIME_CLASS(CTKReportRecords));
    notAnItem->InternalRelease();
    record->InternalRelease();
  });
  loaded = new CTKReportRecords;
  EXPECT_EQ(ArchiveCause([&] { LoadWith(38, wrong, [&](CTKPropExchange* px) { loaded->DoPropExchange(px); }); }),
            CArchiveException::badClass);
  loaded->InternalRelease();

  // Cut short: end of file, and the whole records read before it stay.
  for (size_t cut : {bytes.size() / 3, bytes.size() - 1}) {
    Bytes truncated(bytes.begin(), bytes.begin() + static_cast<long>(cut));
    loaded = new CTKReportRecords;
    EXPECT_EQ(ArchiveCause([&] { LoadWith(38, truncated, [&](CTKPropExchange* px) { loaded->DoPropExchange(px); }); }),
              CArchiveException::endOfFile);
    // Even with just the last byte gone, the record being read is dropped, so the count never
    // reaches 3.
    EXPECT_LT(loaded->GetCount(), 3);
    // Six items in each kept record means that no half-read record was added.
    for (int i = 0; i < loaded->GetCount(); ++i) EXPECT_EQ(loaded->GetAt(i)->GetItemCount(), 6);
    loaded->InternalRelease();
  }
}

// Builds a single chain, five levels longer than the limit, in which each record is the only child
// of the one before. Storing it succeeds; the limit applies on loading, which ends with a bad
// index error.
TEST(ReportRecordsExchange, NestingDeeperThanTheLimitIsRefused) {
  auto* top = new CTKReportRecords;
  CTKReportRecords* level = top;
  for (int i = 0; i < CTKReportRecords::kMaxLoadDepth + 5; ++i) {
    auto* record = new CTKReportRecord;
    level->Add(record);
    // The next record goes into this one's children, so the top collection owns the whole chain
    // and one release is enough.
    level = record->GetChilds();
  }
  Bytes bytes = StoreRecords(top);
  top->InternalRelease();
  auto* loaded = new CTKReportRecords;
  EXPECT_EQ(ArchiveCause([&] { LoadWith(38, bytes, [&](CTKPropExchange* px) { loaded->DoPropExchange(px); }); }),
            CArchiveException::badIndex);
  loaded->InternalRelease();
}
