// The command-bar look ids by their factory numbers: every number a look has
// converts both ways, others are refused, and a source answers its look
// under each of its names.
#include <gtest/gtest.h>

#include "toolkit/common/painttheme.h"

namespace {

class Source : public CTKPaintThemeSource {
 public:
  explicit Source(TKPaintTheme theme) : m_theme(theme) {}
  TKPaintTheme GetBaseTheme() override { return m_theme; }
  TKPaintTheme m_theme;
};

TEST(PaintTheme, NumbersConvertBothWaysAndUnknownOnesAreRefused) {
  for (int number = 0; number <= 10; ++number) {
    const std::optional<TKPaintTheme> theme = TKPaintThemeFromNumber(number);
    ASSERT_TRUE(theme) << number;
    EXPECT_EQ(TKPaintThemeNumber(*theme), number);
  }
  EXPECT_EQ(TKPaintThemeFromNumber(5), TKPaintTheme::Resource);
  EXPECT_EQ(TKPaintThemeFromNumber(6), TKPaintTheme::Ribbon);
  for (int number : {-1, 11, 255, -2147483647 - 1}) EXPECT_FALSE(TKPaintThemeFromNumber(number)) << number;

  for (TKPaintTheme theme : {TKPaintTheme::Ribbon, TKPaintTheme::Custom}) {
    Source source(theme);
    EXPECT_EQ(source.GetPaintTheme(), theme);
    EXPECT_EQ(source.GetThemeId(), theme);
  }
}

}  // namespace
