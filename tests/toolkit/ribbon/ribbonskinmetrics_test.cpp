// A skin's numbers for the ribbon's layout, the File button's margins and
// the spacing between groups, whatever a damaged package says: the ribbon
// still lays its File button, first tab and groups out inside its window.
#include <string>

#include "tests/toolkit/ribbon/ribbon_support.h"
#include "toolkit/ribbon/ribbonsystembutton.h"

namespace ribbontest {
namespace {

class RibbonSkinMetricsTest : public RibbonTest {
 protected:
  RibbonSkinMetricsTest() {
    BuildTestRibbon();
    EXPECT_TRUE(m_pRibbon->LoadMenuBar(IDR_SYSTEMMENU));
    m_pRibbon->GetSystemButton()->SetStyle(TKButtonStyle::Caption);
  }
  void Repaint() {
    m_pRibbon->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_ALLCHILDREN);
    pv::test::PumpUntilIdle();
  }
};

// The test package's text with the skin's own two values in place of its
// group spacing.
std::string IniWith(const char* pszMargin, const char* pszSpacing) {
  std::string strIni = kIni;
  const std::string strOld = "GroupSpacing = 2\r\n";
  const size_t at = strIni.find(strOld);
  EXPECT_NE(at, std::string::npos);
  strIni.replace(at, strOld.size(),
                 std::string("GroupSpacing = ") + pszSpacing + "\r\nFileButtonMargin = " + pszMargin + "\r\n");
  return strIni;
}

bool Inside(const CRect& rc, const CRect& rcWindow) {
  return !rc.IsRectEmpty() && rc.left >= rcWindow.left && rc.right <= rcWindow.right && rc.top >= rcWindow.top &&
         rc.bottom <= rcWindow.bottom;
}

TEST_F(RibbonSkinMetricsTest, ExtremeMarginsAndSpacingKeepTheRibbonInsideItsWindow) {
  struct Case {
    const char* name;
    const char* margin;  // left top right bottom
    const char* spacing;
  };
  const Case cases[] = {
      {"ordinary", "3 0 3 0", "2"},
      {"none", "0 0 0 0", "0"},
      {"largest int", "2147483647 2147483647 2147483647 2147483647", "2147483647"},
      {"just under the largest", "2147483640 0 2147483640 0", "2147483600"},
      {"smallest int", "-2147483648 -2147483648 -2147483648 -2147483648", "-2147483648"},
      {"large negative", "-100000 -100000 -100000 -100000", "-100000"},
      {"large right margin only", "0 0 2147483647 0", "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The skin chosen: its package becomes the process-wide one and the
    // ribbon's look is made anew over it, as the program does.
    imagetest::ResourceModule module(u"tkribbonskinmetrics");
    const std::string strIni = IniWith(c.margin, c.spacing);
    module.Add(u"TEXTFILE", u"RIBBONSKINMETRICS_INI", Bytes(strIni.begin(), strIni.end()));
    for (int i = 0; i < kImageCount; ++i) module.AddNamed(2, kImages[i].name, MakeImage(i));
    module.Register();
    imagetest::ImagePackageScope scope(module.module, u"RIBBONSKINMETRICS_INI");
    CTKPaintManager::SetTheme(TKPaintTheme::Ribbon);
    m_pRibbon->RecalcRibbonLayout();
    Idle();
    Repaint();

    CRect rcWindow;
    m_pRibbon->GetClientRect(&rcWindow);
    const CRect rcButton = m_pRibbon->GetSystemButton()->GetRect();
    EXPECT_TRUE(Inside(rcButton, rcWindow))
        << "File button " << rcButton.left << "," << rcButton.top << " " << rcButton.right << "," << rcButton.bottom;
    EXPECT_EQ(Pixel(m_pRibbon, CPoint(rcButton.left + 2, rcButton.top + 2)), CellColour(kFileButton, 0));
    // The tabs follow the button.
    const CRect rcTab = m_pRibbon->GetTab(0)->GetRect();
    EXPECT_TRUE(Inside(rcTab, rcWindow)) << "first tab " << rcTab.left << "," << rcTab.right;
    EXPECT_GE(rcTab.left, rcButton.right);
    // The first group stands inside the window; each next one after the one
    // before it.
    CTKRibbonGroups* pGroups = m_pRibbon->GetSelectedTab()->GetGroups();
    ASSERT_GT(pGroups->GetCount(), 1);
    const CRect rcFirst = pGroups->GetAt(0)->GetRect();
    EXPECT_TRUE(Inside(rcFirst, rcWindow)) << "first group " << rcFirst.left << "," << rcFirst.right;
    EXPECT_EQ(Pixel(m_pRibbon, CPoint(rcFirst.left + 2, rcFirst.top + 3)), CellColour(kGroupClient, 0));
    for (int g = 1; g < pGroups->GetCount(); ++g)
      EXPECT_GE(pGroups->GetAt(g)->GetRect().left, pGroups->GetAt(g - 1)->GetRect().right) << "group " << g;
    ExpectRibbonSane();
  }
}

}  // namespace
}  // namespace ribbontest
