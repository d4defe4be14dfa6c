// What an item keeps aside and what it shares: the fields few items set
// live in a block made on the first write of one of them, and items that
// set the same format string hold one copy of it.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/framework/afxgdi.h"
#include "toolkit/report/reporthyperlink.h"
#include "toolkit/report/reportitemcontrols.h"
#include "toolkit/report/reportitemtypes.h"
#include "toolkit/report/reportrecord.h"
#include "toolkit/report/reportrecords.h"

namespace {

// Items as the count form makes its rows, plus the rare fields set to
// their empty values, as loading or copying code does.
std::vector<CTKReportRecordItem*> PlainItems() {
  // No record takes these three items, so the caller owns them and has to release each one.
  std::vector<CTKReportRecordItem*> items = {new CTKReportRecordItemText(u"Fee for task 12"),
                                             new CTKReportRecordItemNumber(120), new CTKReportRecordItem};
  // A format string and a check box are real settings here, yet the test expects no block
  // afterwards, so neither is kept in it.
  items[1]->SetFormatString(u"%0.f");
  items[2]->SetHasCheckbox(TRUE);
  // Each value written equals what the getter answers when there is no block, so a setter has to
  // spot the empty or null value and return without making one.
  for (CTKReportRecordItem* item : items) {
    item->SetTooltip(u"");
    item->SetFormula(nullptr);
    item->SetGroupCaption(u"");
    item->SetFont(nullptr);
    item->SetMergeItem(nullptr);
    item->SetHotControl(nullptr);
  }
  return items;
}

}  // namespace

// The block pointer is checked before and after the reads, so a setter that makes a block for an
// empty value and a getter that makes one to have something to return both fail here.
TEST(ReportItemExtra, PlainCellsMakeNoSideBlockAndReadTheDefaults) {
  for (CTKReportRecordItem* item : PlainItems()) {
    EXPECT_EQ(item->m_pExtra, nullptr) << item->GetCaption();
    EXPECT_TRUE(item->GetTooltip().IsEmpty());
    EXPECT_TRUE(item->GetFormula().IsEmpty());
    EXPECT_TRUE(item->GetStoredGroupCaption().IsEmpty());
    EXPECT_EQ(item->GetFont(), nullptr);
    EXPECT_FALSE(item->IsMerged());
    EXPECT_EQ(item->GetHotControl(), nullptr);
    EXPECT_EQ(item->FindItemControls(), nullptr);
    EXPECT_EQ(item->GetHyperlinksCount(), 0);
    // With no links, index 0 is already out of range and has to answer null.
    EXPECT_EQ(item->GetHyperlinkAt(0), nullptr);
    EXPECT_TRUE(::IsRectEmpty(&item->GetCheckboxRect()));
    EXPECT_EQ(item->m_pExtra, nullptr) << "a read made the block";
    item->InternalRelease();
  }
}

TEST(ReportItemExtra, EachRareFieldIsKeptWhenSet) {
  // The font is never created, because only its address is compared. It and the partner outlive
  // the items, which are released inside the loop below.
  CFont font;
  CTKReportRecordItem partner;
  const RECT box{3, 4, 15, 16};
  struct Case {
    const char* what;
    std::function<void(CTKReportRecordItem&)> set;
    std::function<bool(CTKReportRecordItem&)> kept;
  };
  // The lambdas that need the font, the partner or the box capture them by reference. In the
  // controls case the write is GetItemControls, which makes the collection, while FindItemControls
  // only looks for it.
  const Case cases[] = {
      {"tooltip", [](CTKReportRecordItem& i) { i.SetTooltip(u"tip"); }, [](CTKReportRecordItem& i) { return i.GetTooltip() == u"tip"; }},
      {"formula", [](CTKReportRecordItem& i) { i.SetFormula(u"SUM(R1C1:R2C1)"); },
       [](CTKReportRecordItem& i) { return i.GetFormula() == u"SUM(R1C1:R2C1)"; }},
      {"group caption", [](CTKReportRecordItem& i) { i.SetGroupCaption(u"Fees"); },
       [](CTKReportRecordItem& i) { return i.GetGroupCaption(nullptr) == u"Fees"; }},
      {"font", [&](CTKReportRecordItem& i) { i.SetFont(&font); }, [&](CTKReportRecordItem& i) { return i.GetFont() == &font; }},
      {"merge partner", [&](CTKReportRecordItem& i) { i.SetMergeItem(&partner); },
       [&](CTKReportRecordItem& i) { return i.IsMerged() && i.GetMergeItem() == &partner; }},
      {"check box rectangle", [&](CTKReportRecordItem& i) { i.SetCheckboxRect(box); },
       [&](CTKReportRecordItem& i) { return ::EqualRect(&i.GetCheckboxRect(), &box) != FALSE; }},
      {"in-cell controls", [](CTKReportRecordItem& i) { i.GetItemControls(); },
       [](CTKReportRecordItem& i) { return i.FindItemControls() != nullptr; }},
      {"hyperlink", [](CTKReportRecordItem& i) { i.AddHyperlink(new CTKReportHyperlink(0, 3)); },
       [](CTKReportRecordItem& i) { return i.GetHyperlinksCount() == 1; }},
  };
  for (const Case& c : cases) {
    // A new item for each case means that the block can only have come from the one write under
    // test.
    auto* item = new CTKReportRecordItemText(u"text");
    c.set(*item);
    EXPECT_NE(item->m_pExtra, nullptr) << c.what;
    EXPECT_TRUE(c.kept(*item)) << c.what;
    // The other rare fields keep their defaults beside it.
    EXPECT_EQ(item->GetCaption(), u"text") << c.what;
    item->InternalRelease();
  }
}

TEST(ReportItemExtra, ItemsSettingTheSameFormatShareOneCopy) {
  // The count covers the whole program and other items may hold formats already, so the checks
  // below are relative to this start value.
  const std::size_t before = TKReportSharedTextCount();
  auto* records = new CTKReportRecords;
  for (int i = 0; i < 1000; ++i) {
    auto* record = new CTKReportRecord;
    record->AddItem(new CTKReportRecordItemNumber(i))->SetFormatString(u"%.2f units");
    record->AddItem(new CTKReportRecordItemNumber(i))->SetFormatString(u"%.1f kg");
    record->AddItem(new CTKReportRecordItemText(u"x"));  // the default "%s"
    records->Add(record);
  }
  // Two thousand writes of two distinct texts add two entries; the text items, left on their
  // default, add none.
  EXPECT_EQ(TKReportSharedTextCount(), before + 2);
  EXPECT_EQ(records->GetAt(7)->GetItem(0)->GetCaption(), u"7.00 units");
  EXPECT_EQ(records->GetAt(7)->GetItem(1)->GetCaption(), u"7.0 kg");
  // A changed format leaves the others' as they were.
  records->GetAt(7)->GetItem(0)->SetFormatString(u"%.0f units");
  EXPECT_EQ(records->GetAt(7)->GetItem(0)->GetCaption(), u"7 units");
  EXPECT_EQ(records->GetAt(8)->GetItem(0)->GetCaption(), u"8.00 units");
  // The new text is a third entry, and the old one stays because the other 999 items still use it.
  EXPECT_EQ(TKReportSharedTextCount(), before + 3);
  // Releasing the collection frees its records and their items, and the last user of each text has
  // to take the entry with it.
  records->InternalRelease();
  EXPECT_EQ(TKReportSharedTextCount(), before) << "a format outlived its last item";
}

namespace {
// An item whose every cell shows one button, made on the first need.
class ButtonOnDemandItem : public CTKReportRecordItem {
 public:
  // The base lookup comes first, so the button is made once; without it each call would build
  // another collection and callers would hold different ones.
  CTKReportRecordItemControls* FindItemControls() override {
    if (CTKReportRecordItemControls* made = CTKReportRecordItem::FindItemControls()) return made;
    CTKReportRecordItemControls* controls = MakeItemControls();
    controls->AddControl(1)->SetSize(CSize(35, 0));
    return controls;
  }
};
}  // namespace

TEST(ReportItemExtra, ControlsMadeOnDemandAreTheOnesEveryPathSees) {
  auto* item = new ButtonOnDemandItem;
  EXPECT_EQ(item->m_pExtra, nullptr) << "nothing made before it is asked for";
  // GetItemControls has to go through the overridden lookup before making anything itself, or the
  // caller would get a collection without the button.
  CTKReportRecordItemControls* controls = item->GetItemControls();
  ASSERT_NE(controls, nullptr);
  EXPECT_EQ(controls->GetSize(), 1) << "the caller gets the made button, not a second, empty collection";
  EXPECT_EQ(item->FindItemControls(), controls);
  // A click is tested against the same button.
  controls->GetAt(0)->SetRect(CRect(0, 0, 35, 20));
  // The rectangle spans 0 to 35 across and 0 to 20 down, so x = 10 hits the button and x = 50
  // falls to its right.
  EXPECT_EQ(item->HitTestControl(CPoint(10, 10)), controls->GetAt(0));
  EXPECT_EQ(item->HitTestControl(CPoint(50, 10)), nullptr);
  item->InternalRelease();
}
