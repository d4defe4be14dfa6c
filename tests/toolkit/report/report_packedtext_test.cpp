// Packed texts: a text written over a block it fits, as a list filled again
// does, reads back as the text, and only a block of the size a new one
// would take counts as fitting.
#include <gtest/gtest.h>

#include <string>

#include "toolkit/report/reportpackedtext.h"
#include "toolkit/report/reportslotpool.h"

TEST(ReportPackedText, ATextFitsOnlyABlockOfTheSizeItWouldTake) {
  constexpr std::size_t kLong = kTKReportSlotMaxBytes / 2;  // with its length, past a slot: a heap block
  const std::u16string longText(kLong, u'x');
  struct {
    std::u16string held;
    std::u16string next;
    bool fits;
  } const table[] = {
      {u"", u"", true},
      {u"", u"a", false},
      {u"a", u"", false},
      {u"abc", u"xyz", true},
      {u"abc", u"abcde", true},     // 10 and 14 bytes: both a 16-byte slot
      {u"abc", u"abcdefg", false},  // 18 bytes: a 24-byte slot
      {u"abcdefg", u"abc", false},
      {longText, std::u16string(kLong, u'y'), true},
      {longText, std::u16string(kLong - 1, u'y'), false},
  };
  for (const auto& c : table) {
    CTKReportPackedText text(c.held);
    EXPECT_EQ(text.Fits(c.next), c.fits) << c.held.size() << " then " << c.next.size();
  }
}

TEST(ReportPackedText, AnOverwrittenTextReadsBackAndKeepsItsSlot) {
  CTKReportPackedText text(std::u16string_view(u"apples"));
  const std::size_t slots = TKReportSlotStatistics().nSlots;
  for (const char16_t* next : {u"melon", u"pears!", u"figs"}) {
    ASSERT_TRUE(text.Fits(next)) << "a 16-byte slot holds up to six units";
    text.Overwrite(next);
    EXPECT_EQ(text.View(), std::u16string_view(next));
    EXPECT_EQ(text.GetLength(), static_cast<int>(std::u16string_view(next).size()));
    EXPECT_EQ(TKReportSlotStatistics().nSlots, slots);
  }
  CTKReportPackedText copy(text);
  EXPECT_EQ(copy.View(), u"figs");
}
