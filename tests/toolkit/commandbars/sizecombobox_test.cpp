// The size box: sizes as text and twips, the size list, and what executing
// a typed size sends to the owner.
#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <string>

#include "platform/system/locale.h"
#include "toolkit/commandbars/twips.h"

namespace {

std::string Narrow(const CString& s) { return pv::sys::ToUtf8(static_cast<LPCTSTR>(s)); }

// Sets the run-time locale's number rules for a scope and restores them.
class NumericLocale {
 public:
  explicit NumericLocale(const char16_t* name) : saved_(_wsetlocale(LC_NUMERIC, nullptr)) {
    ok_ = _wsetlocale(LC_NUMERIC, name) != nullptr;
  }
  ~NumericLocale() { _wsetlocale(LC_NUMERIC, saved_.c_str()); }
  NumericLocale(const NumericLocale&) = delete;
  NumericLocale& operator=(const NumericLocale&) = delete;
  bool ok() const { return ok_; }

 private:
  std::u16string saved_;
  bool ok_ = false;
};

struct TwipsCase {
  const char16_t* text;
  int twips;
};

// The same texts read under a locale with a decimal point and one with a
// decimal comma: only the separator changes what they mean.
TEST(Twips, ParseTwipsUnderEitherDecimalSeparator) {
  const TwipsCase common[] = {
      {u"1638", 32760},   {u" \t12\t ", 240}, {u"-3", 0},         {u"-0", 0},    {u"", kTKTwipsEmpty},
      {u" \t ", kTKTwipsEmpty}, {u"12pt", kTKTwipsInvalid}, {u"abc", kTKTwipsInvalid}, {u"1 2", kTKTwipsInvalid},
      {u"\n12", kTKTwipsInvalid}, {u"nan", kTKTwipsInvalid}, {u"1e30", kTKTwipsTooLarge},
      {u"inf", kTKTwipsTooLarge}, {u"107374182", 2147483640}, {u"107374183", kTKTwipsTooLarge},
      {u"1e-30", 0}, {u"8", 160},
  };
  const TwipsCase point[] = {{u"10.5", 210}, {u"10,5", kTKTwipsInvalid}, {u"0.9", 18}, {u"1638.1", 32762},
                             {u" 7.25 ", 145}};
  const TwipsCase comma[] = {{u"10,5", 210}, {u"10.5", kTKTwipsInvalid}, {u"0,9", 18}, {u"1638,1", 32762},
                             {u" 7,25 ", 145}};
  struct Locale {
    const char16_t* name;
    const TwipsCase* own;
    std::size_t count;
  };
  const Locale locales[] = {{u"C", point, std::size(point)}, {u"de-DE", comma, std::size(comma)}};
  for (const Locale& l : locales) {
    NumericLocale scope(l.name);
    ASSERT_TRUE(scope.ok());
    for (const TwipsCase& c : common)
      EXPECT_EQ(c.twips, ParseTwips(c.text)) << pv::sys::ToUtf8(l.name) << " '" << pv::sys::ToUtf8(c.text) << "'";
    for (std::size_t i = 0; i < l.count; ++i)
      EXPECT_EQ(l.own[i].twips, ParseTwips(l.own[i].text))
          << pv::sys::ToUtf8(l.name) << " '" << pv::sys::ToUtf8(l.own[i].text) << "'";
  }
  EXPECT_EQ(u"C", std::u16string(_wsetlocale(LC_NUMERIC, nullptr)));
}

// Sizes are shown to the nearest half point with the locale's separator, and
// every half point reads back as the twips it was made from.
TEST(Twips, FormatTwipsToTheNearestHalfPoint) {
  struct Case {
    int twips;
    const char* point;
    const char* comma;
  };
  const Case cases[] = {
      {210, "10.5", "10,5"}, {200, "10", "10"},   {195, "10", "10"},     {194, "9.5", "9,5"},
      {165, "8.5", "8,5"},   {240, "12", "12"},   {0, "0", "0"},         {4, "0", "0"},
      {5, "0.5", "0,5"},     {-1, "", ""},        {INT_MAX, "107374182.5", "107374182,5"},
  };
  for (int pass = 0; pass < 2; ++pass) {
    NumericLocale scope(pass == 0 ? u"C" : u"de-DE");
    ASSERT_TRUE(scope.ok());
    for (const Case& c : cases) EXPECT_EQ(pass == 0 ? c.point : c.comma, Narrow(FormatTwips(c.twips))) << c.twips;
    for (int t = 0; t <= 32760; t += 10) ASSERT_EQ(t, ParseTwips(FormatTwips(t))) << pass << " " << t;
  }
}

}  // namespace
