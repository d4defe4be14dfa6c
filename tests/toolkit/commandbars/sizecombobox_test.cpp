// The size box: sizes as text and twips, the size list of the owner's face,
// what typing or choosing a size sends the owner, and its copies and
// stored form.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/system/locale.h"
#include "platform/system/msgbox.h"
#include "tests/toolkit/commandbars/barwindow_support.h"
#include "tests/toolkit/commandbars/controlstore_support.h"
#include "tests/toolkit/commandbars/fontsize_support.h"
#include "toolkit/commandbars/commandbarsres.h"
#include "toolkit/commandbars/fontcombobox.h"
#include "toolkit/commandbars/sizecombobox.h"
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
      {u"1638", 32760},
      {u" \t12\t ", 240},
      {u"-3", 0},
      {u"-0", 0},
      {u"", kTKTwipsEmpty},
      {u" \t ", kTKTwipsEmpty},
      {u"12pt", kTKTwipsInvalid},
      {u"abc", kTKTwipsInvalid},
      {u"1 2", kTKTwipsInvalid},
      {u"\n12", kTKTwipsInvalid},
      {u"nan", kTKTwipsInvalid},
      {u"1e30", kTKTwipsTooLarge},
      {u"inf", kTKTwipsTooLarge},
      {u"107374182", 2147483640},
      {u"107374183", kTKTwipsTooLarge},
      {u"1e-30", 0},
      {u"8", 160},
  };
  const TwipsCase point[] = {
      {u"10.5", 210}, {u"10,5", kTKTwipsInvalid}, {u"0.9", 18}, {u"1638.1", 32762}, {u" 7.25 ", 145}};
  const TwipsCase comma[] = {
      {u"10,5", 210}, {u"10.5", kTKTwipsInvalid}, {u"0,9", 18}, {u"1638,1", 32762}, {u" 7,25 ", 145}};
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
      {210, "10.5", "10,5"},
      {200, "10", "10"},
      {195, "10", "10"},
      {194, "9.5", "9,5"},
      {165, "8.5", "8,5"},
      {240, "12", "12"},
      {0, "0", "0"},
      {4, "0", "0"},
      {5, "0.5", "0,5"},
      {-1, "", ""},
      {INT_MAX, "107374182.5", "107374182,5"},
  };
  for (int pass = 0; pass < 2; ++pass) {
    NumericLocale scope(pass == 0 ? u"C" : u"de-DE");
    ASSERT_TRUE(scope.ok());
    for (const Case& c : cases) EXPECT_EQ(pass == 0 ? c.point : c.comma, Narrow(FormatTwips(c.twips))) << c.twips;
    for (int t = 0; t <= 32760; t += 10) ASSERT_EQ(t, ParseTwips(FormatTwips(t))) << pass << " " << t;
  }
}

constexpr int kSizeId = 320;

class SizeComboTest : public cbtest::BarWindowFixture {
 protected:
  SizeComboTest() : m_toolBar(TKBarType::Normal, TKBarPosition::Top, &m_site, CRect(100, 100, 600, 200)) {
    m_pSize = static_cast<CTKControlSizeComboBox*>(m_toolBar.GetControls()->Add(new CTKControlSizeComboBox(), kSizeId));
    m_toolBar.OnRecalcLayout();
    m_site.m_commands.insert(kSizeId);
    m_site.m_handlers[TK_CBM_CONTROLNOTIFY] = [this](WPARAM, LPARAM lParam) {
      const cbtest::FormatSeen seen = cbtest::ReadRecord(lParam);
      m_codes.push_back(seen.code);
      if (seen.code == TK_CBN_GETCHARFORMAT) {
        m_asked.push_back(seen);
        cbtest::AnswerRecord(lParam, m_dwAnswerMask, m_answerFace);
      }
      if (seen.code == TK_CBN_APPLYCHARFORMAT) m_applied.push_back(seen);
      return LRESULT{0};
    };
    // The command, kept apart from the notification codes.
    m_site.m_handlers[WM_COMMAND] = [this](WPARAM wParam, LPARAM) {
      m_codes.push_back(0x10000u | LOWORD(wParam));
      return LRESULT{0};
    };
    pv::test::PumpUntilIdle();
  }
  ~SizeComboTest() override {
    if (m_pSize->GetParent()) m_pSize->SetFocused(FALSE);
  }

  HWND List() const {
    auto* pList = dynamic_cast<CTKControlComboBoxList*>(m_pSize->GetDropDown());
    return pList ? pList->GetSafeHwnd() : nullptr;
  }
  // The list's items as "text=data".
  std::vector<std::string> Items() const {
    std::vector<std::string> items;
    const int n = static_cast<int>(::SendMessage(List(), LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char16_t buf[64] = {};
      ::SendMessage(List(), LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
      items.push_back(pv::sys::ToUtf8(buf) + "=" +
                      std::to_string(::SendMessage(List(), LB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
    }
    return items;
  }
  // A click on the drop-down button, then Escape closes the list again.
  void OpenAndClose() {
    const POINT pt = m_toolBar.ScreenPoint(m_pSize, 4);
    pv::test::Click(pt.x, pt.y);
    pv::test::PumpUntilIdle();
    pv::test::KeyPress(VK_ESCAPE);
    pv::test::PumpUntilIdle();
  }

  cbtest::RowBar m_toolBar;
  CTKControlSizeComboBox* m_pSize;
  std::vector<UINT> m_codes;
  std::vector<cbtest::FormatSeen> m_asked;
  std::vector<cbtest::FormatSeen> m_applied;
  DWORD m_dwAnswerMask = 0;
  std::u16string m_answerFace;
};

// Each opening asks the owner for its format; a named face with its charset
// lists that face's sizes: a scalable face the sixteen standard ones, a
// raster face its own, sorted by size, each once, half points with one
// decimal; an answer without the charset leaves the list as it was.
TEST_F(SizeComboTest, OpeningListsTheSizesOfTheOwnersFace) {
  EXPECT_EQ(m_pSize->GetWidth(), CTKControlSizeComboBox::kDefaultWidth);
  EXPECT_TRUE(m_pSize->GetDropDownStyle());
  EXPECT_EQ(m_pSize->GetLogPixelsY(), 0);
  HDC hdc = ::GetDC(::GetDesktopWindow());
  ASSERT_EQ(::GetDeviceCaps(hdc, LOGPIXELSY), 96) << "the fake raster sizes are given at 96 pixels an inch";
  ::ReleaseDC(::GetDesktopWindow(), hdc);
  const std::vector<std::string> standard = {"8=0",  "9=0",  "10=0", "11=0", "12=0", "14=0", "16=0", "18=0",
                                             "20=0", "22=0", "24=0", "26=0", "28=0", "36=0", "48=0", "72=0"};
  const std::vector<std::string> raster = {"8.5=165", "10=195", "10.5=210", "12=240"};
  struct Case {
    const char16_t* face;
    DWORD dwMask;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {u"Tahoma", CFM_FACE | CFM_CHARSET, standard},
      {cbtest::kRasterFace, CFM_FACE | CFM_CHARSET, raster},
      {u"Tahoma", CFM_FACE, raster},  // unchanged
      {u"Tahoma", CFM_CHARSET | CFM_SIZE, raster},
      {cbtest::kPlainFace, CFM_FACE | CFM_CHARSET | CFM_SIZE, standard},
      {u"", CFM_FACE | CFM_CHARSET, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(pv::sys::ToUtf8(c.face) + " " + std::to_string(c.dwMask));
    m_asked.clear();
    m_dwAnswerMask = c.dwMask;
    m_answerFace = c.face;
    OpenAndClose();
    ASSERT_EQ(m_asked.size(), 1u);
    EXPECT_EQ(m_asked[0].cbSize, 92u);
    EXPECT_EQ(m_asked[0].dwMask, 0u);
    EXPECT_EQ(Items(), c.items);
  }
  EXPECT_EQ(m_pSize->GetLogPixelsY(), 96);
  EXPECT_TRUE(m_applied.empty());
}

// An owner may take the box off its bar, and so delete it, while asked for
// the format: no list opens and nothing more comes from the box.
TEST_F(SizeComboTest, AnOwnerRemovingTheBoxWhileAskedOpensNothing) {
  const HWND hwndList = List();
  m_site.m_handlers[TK_CBM_CONTROLNOTIFY] = [this](WPARAM, LPARAM lParam) {
    const cbtest::FormatSeen seen = cbtest::ReadRecord(lParam);
    m_codes.push_back(seen.code);
    if (seen.code == TK_CBN_GETCHARFORMAT) {
      cbtest::AnswerRecord(lParam, CFM_FACE | CFM_CHARSET, u"Tahoma");
      m_toolBar.GetControls()->Remove(m_pSize);
    }
    return LRESULT{0};
  };
  const POINT pt = m_toolBar.ScreenPoint(m_pSize, 4);
  pv::test::Click(pt.x, pt.y);
  pv::test::PumpUntilIdle();
  EXPECT_FALSE(::IsWindow(hwndList) && ::IsWindowVisible(hwndList));
  EXPECT_EQ(m_codes, std::vector<UINT>{TK_CBN_GETCHARFORMAT});
  EXPECT_EQ(m_toolBar.GetControlCount(), 0);
  // The fixture's box for the fixture's end.
  m_pSize = static_cast<CTKControlSizeComboBox*>(m_toolBar.GetControls()->Add(new CTKControlSizeComboBox(), kSizeId));
}

// A size chosen with the mouse in the open list goes to the owner.
TEST_F(SizeComboTest, ASizeChosenInTheListIsSent) {
  m_dwAnswerMask = CFM_FACE | CFM_CHARSET;
  m_answerFace = cbtest::kRasterFace;
  const POINT pt = m_toolBar.ScreenPoint(m_pSize, 4);
  pv::test::Click(pt.x, pt.y);
  pv::test::PumpUntilIdle();
  ASSERT_TRUE(::IsWindowVisible(List()));
  const LRESULT nIndex =
      ::SendMessage(List(), LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"10.5"));
  ASSERT_NE(nIndex, LB_ERR);
  RECT rcItem{};
  ::SendMessage(List(), LB_GETITEMRECT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&rcItem));
  POINT ptItem{(rcItem.left + rcItem.right) / 2, (rcItem.top + rcItem.bottom) / 2};
  ::ClientToScreen(List(), &ptItem);
  pv::test::AdvanceAndPump(1000);
  pv::test::MouseMove(ptItem.x, ptItem.y);
  pv::test::PumpUntilIdle();
  pv::test::Click(ptItem.x, ptItem.y);
  pv::test::PumpUntilIdle();
  ASSERT_EQ(m_applied.size(), 1u);
  EXPECT_EQ(m_applied[0].dwMask, kTKCharFormatSize);
  EXPECT_EQ(m_applied[0].yHeight, 210);
  EXPECT_EQ(std::count(m_codes.begin(), m_codes.end(), 0x10000u | kSizeId), 1);
}

// A size in range goes to the owner in twips; a text that is no number or
// out of range is explained and nothing is sent; an empty text sends
// nothing; the box executes in every case.
TEST_F(SizeComboTest, ExecutingSendsAValidSizeOrExplainsWhyNot) {
  struct Case {
    const char16_t* locale;
    const char16_t* typed;
    LONG yHeight;   // 0: nothing sent
    UINT nMessage;  // 0: no message
  };
  const Case cases[] = {
      {u"C", u"10.5", 210, 0},
      {u"C", u"10,5", 0, TK_IDS_INVALIDNUMBER},
      {u"C", u"0.9", 0, TK_IDS_INVALIDWIDTH},
      {u"C", u"1", 20, 0},
      {u"C", u"1638", 32760, 0},
      {u"C", u"1638.1", 0, TK_IDS_INVALIDWIDTH},
      {u"C", u"1638.06", 0, TK_IDS_INVALIDWIDTH},  // 32761 twips
      {u"C", u"1e30", 0, TK_IDS_INVALIDWIDTH},
      {u"C", u"-3", 0, TK_IDS_INVALIDWIDTH},
      {u"C", u"12pt", 0, TK_IDS_INVALIDNUMBER},
      {u"C", u"  12 ", 240, 0},
      {u"C", u"", 0, 0},
      {u"de-DE", u"10,5", 210, 0},
      {u"de-DE", u"10.5", 0, TK_IDS_INVALIDNUMBER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(pv::sys::ToUtf8(c.locale) + " '" + pv::sys::ToUtf8(c.typed) + "'");
    NumericLocale scope(c.locale);
    ASSERT_TRUE(scope.ok());
    pv::MessageBoxRecorder boxes;
    m_codes.clear();
    m_applied.clear();
    cbtest::TypeIntoComboAndEnter(m_pSize, c.typed);
    if (c.nMessage) {
      ASSERT_EQ(boxes.Shown().size(), 1u);
      EXPECT_EQ(boxes.Last().text, c.nMessage == TK_IDS_INVALIDNUMBER ? u"This is not a valid number."
                                                                      : u"The number must be between 1 and 1638.");
      EXPECT_EQ(boxes.Last().Icon(), MB_ICONINFORMATION);
    } else {
      EXPECT_TRUE(boxes.Shown().empty());
    }
    if (c.yHeight) {
      ASSERT_EQ(m_applied.size(), 1u);
      EXPECT_EQ(m_applied[0].cbSize, 92u);
      EXPECT_EQ(m_applied[0].dwMask, kTKCharFormatSize);
      EXPECT_EQ(m_applied[0].yHeight, c.yHeight);
    } else {
      EXPECT_TRUE(m_applied.empty());
    }
    EXPECT_EQ(std::count(m_codes.begin(), m_codes.end(), 0x10000u | kSizeId), 1);
  }
}

// Copies are of the box's own class, and a stored bar brings both boxes
// back as what they were.
TEST_F(SizeComboTest, ClonesAndStoredBoxesKeepTheirClasses) {
  for (BOOL bRecursive : {FALSE, TRUE}) {
    CTKControl* pClone = m_pSize->Clone(bRecursive);
    EXPECT_NE(dynamic_cast<CTKControlSizeComboBox*>(pClone), nullptr);
    EXPECT_EQ(pClone->GetWidth(), CTKControlSizeComboBox::kDefaultWidth);
    EXPECT_TRUE(static_cast<CTKControlComboBox*>(pClone)->GetDropDownStyle());
    pClone->InternalRelease();
  }
  m_toolBar.GetControls()->Add(new CTKControlFontComboBox(), kSizeId + 1);
  const std::vector<BYTE> bytes = cbtest::StoreControls(m_toolBar.GetControls());
  CTKControls loaded;
  ASSERT_TRUE(cbtest::LoadControls(&loaded, bytes));
  ASSERT_EQ(loaded.GetCount(), 2);
  EXPECT_NE(dynamic_cast<CTKControlSizeComboBox*>(loaded.GetAt(0)), nullptr);
  auto* pFont = dynamic_cast<CTKControlFontComboBox*>(loaded.GetAt(1));
  ASSERT_NE(pFont, nullptr);
  EXPECT_NE(pFont->GetFontList(), nullptr);
}

}  // namespace
