// The ribbon drawing the frame's caption: the caption buttons the frame's
// styles ask for, the caption row's hit test and clicks, and a composited
// desktop (a test-only composition module) keeping room for the system's
// buttons.
#include <cstdlib>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/toolkit/common/fake_uxtheme.h"
#include "tests/toolkit/ribbon/ribbon_support.h"
#include "toolkit/commandbars/framehook.h"

namespace ribbontest {
namespace {

// A desktop with composition whose caption hit test answers the close
// button.
class FakeComposition : public CTKCommandBarsFrameHook::CCompositionApi {
 public:
  BOOL IsCompositionEnabled() override { return TRUE; }
  BOOL DefWindowProc(HWND, UINT, WPARAM, LPARAM, LRESULT* pResult) override {
    *pResult = HTCLOSE;
    return TRUE;
  }
  void ExtendFrameIntoClientArea(HWND, int, int, int, int) override {}
};

class RibbonFrameTest : public RibbonTest {
 protected:
  RibbonFrameTest() {
    // The frame's system commands and menu stay recorded, not carried out.
    m_pFrame->m_handlers[WM_SYSCOMMAND] = [](WPARAM, LPARAM) -> LRESULT { return 0; };
    m_pFrame->m_handlers[0x313] = [](WPARAM, LPARAM) -> LRESULT { return 0; };
    m_pFrame->m_handlers[WM_NCLBUTTONDBLCLK] = [](WPARAM, LPARAM) -> LRESULT { return 0; };
    BuildTestRibbon();
  }
  ~RibbonFrameTest() override {
    if (m_pRibbon) m_pRibbon->EnableFrameTheme(FALSE);
    CTKCommandBarsFrameHook::SetCompositionApi(nullptr);
    tk_test::FakeUxTheme::Remove();
    if (m_hIcon) {
      ::SendMessage(FrameHwnd(), WM_SETICON, ICON_SMALL, 0);
      ::DestroyIcon(m_hIcon);
    }
  }
  void Repaint() {
    m_pRibbon->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    pv::test::PumpUntilIdle();
  }
  // A contextual tab of the caption in green.
  CTKRibbonTab* AddContextTab(const char16_t* pszCaption) {
    CTKRibbonTab* pTab = m_pRibbon->AddTab(IDT_PLAIN);
    pTab->SetContextColor(static_cast<int>(TKRibbonContextColor::Green));
    pTab->SetContextCaption(pszCaption);
    return pTab;
  }
  // The columns of the caption row where the title's ink lies (-1, -1 for
  // none): pixels near the colour (the text's edges are smoothed).
  std::pair<int, int> TitleInk(COLORREF clr = kCaptionTextActive) const {
    auto near = [clr](COLORREF c) {
      return std::abs(GetRValue(c) - GetRValue(clr)) < 60 && std::abs(GetGValue(c) - GetGValue(clr)) < 60 &&
             std::abs(GetBValue(c) - GetBValue(clr)) < 60;
    };
    CRect rcClient;
    m_pRibbon->GetClientRect(&rcClient);
    const CRect rc = m_pRibbon->GetCaptionRect();
    int nLeft = -1, nRight = -1;
    for (int x = 0; x < rcClient.right; ++x)
      for (int y = std::max(0, static_cast<int>(rc.top)); y < rc.bottom; ++y)
        if (near(Pixel(m_pRibbon, CPoint(x, y)))) {
          if (nLeft < 0) nLeft = x;
          nRight = x;
          break;
        }
    return {nLeft, nRight};
  }
  HICON m_hIcon = nullptr;
  void EnableFrame() {
    m_pRibbon->EnableFrameTheme(TRUE);
    pv::test::PumpUntilIdle();
    Idle();
  }
  void SetStyles(DWORD dwAdd, DWORD dwRemove, DWORD dwExAdd = 0) {
    const DWORD dwStyle = static_cast<DWORD>(::GetWindowLong(FrameHwnd(), GWL_STYLE));
    ::SetWindowLong(FrameHwnd(), GWL_STYLE, static_cast<LONG>((dwStyle & ~dwRemove) | dwAdd));
    if (dwExAdd)
      ::SetWindowLong(FrameHwnd(), GWL_EXSTYLE, ::GetWindowLong(FrameHwnd(), GWL_EXSTYLE) | static_cast<LONG>(dwExAdd));
    m_pRibbon->DelayLayout();
    Idle();
  }
  // The caption buttons from the right, "-" after a disabled one.
  std::string Buttons() const {
    std::vector<CTKControl*> buttons;
    for (int i = 0; i < m_pRibbon->GetControlCount(); ++i)
      if (CTKRibbonBarControlCaptionButton::IsCaptionButtonId(m_pRibbon->GetControl(i)->GetID()))
        buttons.push_back(m_pRibbon->GetControl(i));
    std::sort(buttons.begin(), buttons.end(),
              [](CTKControl* a, CTKControl* b) { return a->GetRect().left > b->GetRect().left; });
    std::string text;
    for (CTKControl* pButton : buttons) {
      switch (pButton->GetID()) {
        case SC_CLOSE: text += 'X'; break;
        case SC_RESTORE: text += 'R'; break;
        case SC_MAXIMIZE: text += 'M'; break;
        case SC_MINIMIZE: text += 'N'; break;
        default: text += '?'; break;
      }
      if (!pButton->GetEnabled()) text += '-';
    }
    return text;
  }
};

TEST_F(RibbonFrameTest, TheCaptionButtonsFollowTheFramesStyles) {
  EXPECT_EQ(Buttons(), "") << "no frame theme, no caption buttons";
  EnableFrame();
  EXPECT_TRUE(m_pRibbon->IsFrameCaptionDrawn());
  EXPECT_EQ(Buttons(), "XMN");
  // Square, as high as the free caption area, from its right edge.
  CTKControl* pClose = m_pRibbon->GetControls()->FindControl(SC_CLOSE);
  const CRect rcFree = m_pRibbon->GetFreeCaptionRect();
  EXPECT_EQ(pClose->GetRect().Width(), pClose->GetRect().Height());
  EXPECT_EQ(pClose->GetRect().top, rcFree.top);
  EXPECT_LE(m_pRibbon->GetCaptionTextRect().right, rcFree.right);
  SetStyles(0, WS_MAXIMIZEBOX);
  EXPECT_EQ(Buttons(), "XM-N");
  SetStyles(0, WS_MINIMIZEBOX);
  EXPECT_EQ(Buttons(), "X") << "neither box";
  SetStyles(WS_MAXIMIZEBOX | WS_MINIMIZEBOX, 0, WS_EX_TOOLWINDOW);
  EXPECT_EQ(Buttons(), "X") << "a tool window";
  ::SetWindowLong(FrameHwnd(), GWL_EXSTYLE, ::GetWindowLong(FrameHwnd(), GWL_EXSTYLE) & ~WS_EX_TOOLWINDOW);
  SetStyles(0, WS_SYSMENU);
  EXPECT_EQ(Buttons(), "") << "no system menu";
  SetStyles(WS_SYSMENU | WS_MAXIMIZE, 0);
  EXPECT_EQ(Buttons(), "XRN") << "maximised";
  SetStyles(0, WS_MAXIMIZE);
  // A click on a caption button posts its system command to the frame.
  Click(m_pRibbon, m_pRibbon->GetControls()->FindControl(SC_MINIMIZE)->GetRect().CenterPoint());
  bool bMinimize = false;
  for (const auto& m : m_pFrame->m_messages) bMinimize = bMinimize || (m.message == WM_SYSCOMMAND && m.wParam == SC_MINIMIZE);
  EXPECT_TRUE(bMinimize);
  m_pRibbon->EnableFrameTheme(FALSE);
  Idle();
  EXPECT_EQ(Buttons(), "");
  EXPECT_FALSE(m_pRibbon->IsFrameCaptionDrawn());
  ExpectRibbonSane();
}

TEST_F(RibbonFrameTest, TheCaptionRowAnswersTopSystemMenuOrCaption) {
  CTKRibbonTab* pTab = m_pRibbon->AddTab(IDT_PLAIN);
  pTab->SetContextColor(static_cast<int>(TKRibbonContextColor::Green));
  pTab->SetContextCaption(u"Tools");
  EnableFrame();
  ASSERT_EQ(m_pRibbon->GetContextHeaders().size(), 1u);
  const CRect rcCaption = m_pRibbon->GetCaptionRect();
  const CRect rcHeader = m_pRibbon->GetContextHeaders()[0]->m_rcRect;
  const int yMid = rcCaption.bottom - 4;
  const int xMid = (m_pRibbon->GetFreeCaptionRect().left + rcHeader.left) / 2;
  struct Case {
    const char* name;
    CPoint pt;
    int nHit;
  };
  const Case cases[] = {
      {"the top band of a sizable frame", CPoint(xMid, rcCaption.top + 4), HTTOP},
      {"by the frame's icon", CPoint(3, yMid), HTSYSMENU},
      {"the free caption", CPoint(xMid, yMid), HTCAPTION},
      {"a context header", CPoint(rcHeader.CenterPoint().x, yMid), 0},
      {"a caption button", m_pRibbon->GetControls()->FindControl(SC_CLOSE)->GetRect().CenterPoint(), 0},
      {"a tab", m_pRibbon->GetTab(0)->GetRect().CenterPoint(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(m_pRibbon->HitTestCaption(c.pt), c.nHit) << c.name;
  // Maximised there is no top band.
  SetStyles(WS_MAXIMIZE, 0);
  EXPECT_EQ(m_pRibbon->HitTestCaption(CPoint(xMid, rcCaption.top + 4)), HTCAPTION);
  SetStyles(0, WS_MAXIMIZE);

  // A click by the icon asks the frame for its system menu; a click on a
  // header selects its tab; a double click on it goes to the frame.
  Click(m_pRibbon, CPoint(3, yMid));
  EXPECT_EQ(m_pFrame->Count(0x313), 1);
  Click(m_pRibbon, CPoint(rcHeader.CenterPoint().x, yMid));
  EXPECT_EQ(m_pRibbon->GetSelectedTab(), pTab);
  const CPoint pt = ScreenPoint(m_pRibbon, CPoint(rcHeader.CenterPoint().x, yMid));
  pv::test::DoubleClick(pt.x, pt.y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(m_pFrame->Count(WM_NCLBUTTONDBLCLK), 1);
}

TEST_F(RibbonFrameTest, TheCaptionRowShowsTheFramesTopImagesWithTheFrameTheme) {
  const CRect rcBefore = m_pRibbon->GetCaptionRect();
  const int y = rcBefore.top + rcBefore.Height() / 2;
  EXPECT_EQ(Pixel(m_pRibbon, CPoint(rcBefore.left + 2, y)), CellColour(kFrameTopCenter, 0)) << "the caption bar alone";
  EnableFrame();
  const CRect rc = m_pRibbon->GetCaptionRect();
  ASSERT_TRUE(m_pRibbon->GetFrameHook()->IsFrameActive());
  const int yMid = std::max(0, static_cast<int>(rc.top)) + 8;
  EXPECT_EQ(Pixel(m_pRibbon, CPoint(rc.left + 8 + 40, yMid)), CellColour(kFrameTopCenter, 0));
  // The left image's last column lies inside the window.
  ASSERT_GE(rc.left + 7, 0);
  EXPECT_EQ(Pixel(m_pRibbon, CPoint(rc.left + 7, yMid)), CellColour(kFrameTopLeft, 0));
  CRect rcClient;
  m_pRibbon->GetClientRect(&rcClient);
  EXPECT_EQ(Pixel(m_pRibbon, CPoint(rcClient.right - 1, yMid)), CellColour(kFrameTopRight, 0));
}

TEST_F(RibbonFrameTest, UnderCompositionTheSystemsButtonsKeepTheirRoomAndTheirMouse) {
  FakeComposition composition;
  CTKCommandBarsFrameHook::SetCompositionApi(&composition);
  const int nHeight = RibbonHeight();
  EnableFrame();
  ASSERT_TRUE(m_pRibbon->IsDwmEnabled());
  EXPECT_EQ(Buttons(), "") << "the system draws its own";
  const CRect rcFree = m_pRibbon->GetFreeCaptionRect();
  CRect rcClient;
  m_pRibbon->GetClientRect(&rcClient);
  EXPECT_EQ(rcFree.right, rcClient.right - 100);
  EXPECT_LE(m_pRibbon->GetCaptionTextRect().right, rcClient.right - 100);
  EXPECT_EQ(RibbonHeight(), nHeight + m_pRibbon->GetFrameHook()->GetFrameBorder());
  // Over the system's close button the ribbon lets the frame have the mouse.
  const CPoint pt = ScreenPoint(m_pRibbon, CPoint(rcClient.right - 20, rcFree.CenterPoint().y));
  EXPECT_EQ(::SendMessage(m_pRibbon->GetSafeHwnd(), WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y)), HTTRANSPARENT);
  m_pRibbon->EnableFrameTheme(FALSE);
  CTKCommandBarsFrameHook::SetCompositionApi(nullptr);
}

TEST_F(RibbonFrameTest, TheCaptionShowsTheFramesIconThenTheSeparatorBeforeTheQuickAccessToolbar) {
  constexpr COLORREF kIcon = RGB(0, 160, 80);
  m_hIcon = imagetest::MakeSolidIcon(16, 16, kIcon);
  ::SendMessage(FrameHwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
  EnableFrame();
  Repaint();
  const CRect rc = m_pRibbon->GetCaptionRect();
  const int nBorder = m_pRibbon->GetFrameHook()->GetFrameBorder();
  // The icon whole, one pixel inside the frame's border, in the caption.
  const CRect rcLeft(0, std::max(0, static_cast<int>(rc.top)), 40, rc.bottom);
  EXPECT_EQ(cbtest::PixelsOfColour(m_pRibbon, rcLeft, kIcon), 16 * 16);
  EXPECT_EQ(Pixel(m_pRibbon, CPoint(nBorder + 1, rc.CenterPoint().y)), kIcon);
  EXPECT_NE(Pixel(m_pRibbon, CPoint(nBorder, rc.CenterPoint().y)), kIcon);
  const CPoint ptSeparator(nBorder + 1 + 16 + 3, rc.CenterPoint().y);
  EXPECT_EQ(Pixel(m_pRibbon, ptSeparator), CellColour(kSystemIconSeparator, 0));
  // No quick-access toolbar above: no separator.
  m_pRibbon->ShowQuickAccess(FALSE);
  Idle();
  Repaint();
  EXPECT_EQ(Pixel(m_pRibbon, ptSeparator), CellColour(kFrameTopCenter, 0));
  EXPECT_EQ(cbtest::PixelsOfColour(m_pRibbon, rcLeft, kIcon), 16 * 16);
}

TEST_F(RibbonFrameTest, TheTitleIsCentredAndStepsAsideForTheContextHeaders) {
  ::SetWindowText(FrameHwnd(), u"Title");
  EnableFrame();
  Repaint();
  CRect rcClient;
  m_pRibbon->GetClientRect(&rcClient);
  auto [nLeft, nRight] = TitleInk();
  ASSERT_GE(nLeft, 0) << "the title shows";
  EXPECT_NEAR((nLeft + nRight) / 2, rcClient.Width() / 2, 4) << "centred in the caption";

  AddContextTab(u"Tools");
  AddContextTab(u"Tools");
  int nAside = 0;
  for (int nWidth = 260; nWidth <= 700; nWidth += 10) {
    SetClientWidth(nWidth);
    Repaint();
    const auto& headers = m_pRibbon->GetContextHeaders();
    if (headers.empty()) continue;
    const int nSpanLeft = headers.front()->m_rcRect.left;
    const int nSpanRight = headers.back()->m_rcRect.right;
    std::tie(nLeft, nRight) = TitleInk();
    if (nLeft < 0) continue;
    EXPECT_TRUE(nRight < nSpanLeft || nLeft >= nSpanRight) << "the title never runs over a header at " << nWidth;
    // Where the centred title would lie over the headers, it went to the
    // side farther from its centre.
    m_pRibbon->GetClientRect(&rcClient);
    const int nCentre = rcClient.Width() / 2;
    if (nCentre > nSpanLeft && nCentre < nSpanRight) {
      ++nAside;
      if (nSpanRight - nCentre >= nCentre - nSpanLeft) EXPECT_GE(nLeft, nSpanRight) << nWidth;
      else EXPECT_LT(nRight, nSpanLeft) << nWidth;
    }
  }
  EXPECT_GT(nAside, 0) << "some width put the centre over the headers";
}

// A new title shows whole at once, where and as wide as it shows when the
// frame is laid out with it: a form opening or closing changes the title
// and nothing else.
TEST_F(RibbonFrameTest, ANewTitleShowsWholeAtOnce) {
  const char16_t* kShort = u"Pravenor";
  const char16_t* kLong = u"Pravenor - Count1 - the income and expenditure of the week";
  struct Change {
    const char16_t* from;
    const char16_t* to;
  };
  for (const Change& change : {Change{kShort, kLong}, Change{kLong, kShort}}) {
    ::SetWindowText(FrameHwnd(), change.to);
    EnableFrame();
    const std::pair<int, int> laidOut = TitleInk();
    ASSERT_GE(laidOut.first, 0);
    m_pRibbon->EnableFrameTheme(FALSE);
    Idle();

    ::SetWindowText(FrameHwnd(), change.from);
    EnableFrame();
    ::SetWindowText(FrameHwnd(), change.to);
    pv::test::PumpUntilIdle();
    EXPECT_EQ(TitleInk(), laidOut) << (change.to == kLong ? "the longer title" : "the shorter title");
    m_pRibbon->EnableFrameTheme(FALSE);
    Idle();
  }
}

// The frame's edges around the ribbon's caption show no title: a new
// title lays the bars out once, and neither reshapes nor redraws the
// frame's edges (no frame-changed pass, no non-client paint).
TEST_F(RibbonFrameTest, ANewTitleLaysTheBarsOutOnceAndLeavesTheFramesEdges) {
  ::SetWindowText(FrameHwnd(), u"Pravenor");
  EnableFrame();
  ASSERT_FALSE(m_pRibbon->GetFrameHook()->IsCaptionVisible());
  const int nLayouts = m_pRibbon->GetLayoutCount();
  m_pFrame->m_messages.clear();
  ::SetWindowText(FrameHwnd(), u"Pravenor - Task 1");
  EXPECT_EQ(m_pRibbon->GetLayoutCount(), nLayouts + 1) << "laid out with the new title";
  EXPECT_EQ(m_pFrame->Count(WM_NCCALCSIZE), 0);
  EXPECT_EQ(m_pFrame->Count(WM_WINDOWPOSCHANGING), 0);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(m_pFrame->Count(WM_NCPAINT), 0);
  const std::pair<int, int> shown = TitleInk();
  EXPECT_GE(shown.first, 0) << "the new title shows";
  // As wide as when the frame is laid out with it from the start.
  m_pRibbon->EnableFrameTheme(FALSE);
  Idle();
  EnableFrame();
  EXPECT_EQ(TitleInk(), shown);
}

// Another window taking the activation turns the whole caption band
// inactive (the frame's top picture in its inactive state), and taking it
// back turns it active again.
TEST_F(RibbonFrameTest, TheCaptionBandFollowsTheFramesActivation) {
  EnableFrame();
  const CRect rc = m_pRibbon->GetCaptionRect();
  const CPoint ptBand(rc.left + 8 + 40, std::max(0, static_cast<int>(rc.top)) + 8);
  ASSERT_EQ(Pixel(m_pRibbon, ptBand), CellColour(kFrameTopCenter, 0));
  m_pFrame->m_nFlags &= ~WF_STAYACTIVE;

  CWnd other;
  ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0), u"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                             CRect(800, 600, 900, 700), nullptr, 0));
  ::SetActiveWindow(other.GetSafeHwnd());
  pv::test::PumpUntilIdle();
  ASSERT_FALSE(m_pRibbon->GetFrameHook()->IsFrameActive());
  EXPECT_EQ(Pixel(m_pRibbon, ptBand), CellColour(kFrameTopCenter, 1)) << "inactive";

  ::SetActiveWindow(FrameHwnd());
  pv::test::PumpUntilIdle();
  ASSERT_TRUE(m_pRibbon->GetFrameHook()->IsFrameActive());
  EXPECT_EQ(Pixel(m_pRibbon, ptBand), CellColour(kFrameTopCenter, 0)) << "active again";
  other.DestroyWindow();
}

// A flat frame's skin draws a one-pixel line at the inner edge of each side
// border, over the ribbon's rows, in the frame's inner border colour of the
// activation; a skin without a flat frame shows its frame pictures there.
TEST_F(RibbonFrameTest, AFlatFrameDrawsItsLinesBesideTheRibbon) {
  constexpr COLORREF kLineActive = RGB(1, 99, 201);
  constexpr COLORREF kLineInactive = RGB(201, 99, 1);
  struct Skin {
    const char* name;
    bool bFlat;
  };
  for (const Skin& skin : {Skin{"flat", true}, Skin{"not flat", false}}) {
    SCOPED_TRACE(skin.name);
    std::string strIni = kIni;
    strIni += std::string("FlatFrame = ") + (skin.bFlat ? "1" : "0") +
              "\r\nBorderActive0 = 0 0 0\r\nBorderActive1 = 0 0 0\r\nBorderActive2 = 0 0 0\r\n"
              "BorderActive3 = 1 99 201\r\nBorderInactive0 = 0 0 0\r\nBorderInactive1 = 0 0 0\r\n"
              "BorderInactive2 = 0 0 0\r\nBorderInactive3 = 201 99 1\r\n";
    imagetest::ResourceModule module(u"tkribbonflatframe");
    module.Add(u"TEXTFILE", u"RIBBONFLATFRAME_INI", Bytes(strIni.begin(), strIni.end()));
    for (int i = 0; i < kImageCount; ++i) module.AddNamed(2, kImages[i].name, MakeImage(i));
    module.Register();
    imagetest::ImagePackageScope scope(module.module, u"RIBBONFLATFRAME_INI");
    CTKPaintManager::SetTheme(TKPaintTheme::Ribbon);
    m_pRibbon->RecalcRibbonLayout();
    EnableFrame();
    m_pFrame->m_nFlags &= ~WF_STAYACTIVE;

    // The side border's width and the ribbon's caption row, in the frame's
    // window coordinates (where the frame's own pictures stand beside it).
    CRect rcWindow, rcClient;
    ::GetWindowRect(FrameHwnd(), &rcWindow);
    ::GetClientRect(FrameHwnd(), &rcClient);
    ::ClientToScreen(FrameHwnd(), reinterpret_cast<POINT*>(&rcClient.left));
    const int b = static_cast<int>(rcClient.left - rcWindow.left);
    ASSERT_GT(b, 1);
    const int y = static_cast<int>(rcClient.top - rcWindow.top) + m_pRibbon->GetCaptionRect().bottom / 2;
    const int w = rcWindow.Width();

    CWnd other;
    for (bool bActive : {true, false}) {
      SCOPED_TRACE(bActive ? "active" : "inactive");
      if (!bActive) {
        ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0), u"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                   CRect(800, 600, 900, 700), nullptr, 0));
        ::SetActiveWindow(other.GetSafeHwnd());
        pv::test::PumpUntilIdle();
        ASSERT_FALSE(m_pRibbon->GetFrameHook()->IsFrameActive());
      }
      const COLORREF clrLine = skin.bFlat ? (bActive ? kLineActive : kLineInactive) : CellColour(kFrameTopLeft, bActive ? 0 : 1);
      EXPECT_EQ(pv::test::WindowPixelNc(FrameHwnd(), b - 1, y), clrLine) << "left";
      EXPECT_EQ(pv::test::WindowPixelNc(FrameHwnd(), w - b, y), skin.bFlat ? clrLine : CellColour(kFrameTopRight, bActive ? 0 : 1))
          << "right";
      EXPECT_EQ(pv::test::WindowPixelNc(FrameHwnd(), b - 2, y), CellColour(kFrameTopLeft, bActive ? 0 : 1))
          << "the frame's picture beside the line";
    }
    other.DestroyWindow();
    m_pFrame->m_nFlags |= WF_STAYACTIVE;
    ::SetActiveWindow(FrameHwnd());
    m_pRibbon->EnableFrameTheme(FALSE);
    Idle();
  }
  CTKPaintManager::SetTheme(TKPaintTheme::Ribbon);
}

TEST_F(RibbonFrameTest, ARightClickOnTheCaptionOpensTheSystemMenuWhereTheButtonCameUp) {
  AddContextTab(u"Tools");
  EnableFrame();
  ASSERT_EQ(m_pRibbon->GetContextHeaders().size(), 1u);
  const CRect rcCaption = m_pRibbon->GetCaptionRect();
  const CRect rcHeader = m_pRibbon->GetContextHeaders()[0]->m_rcRect;
  const int yMid = rcCaption.bottom - 4;
  auto rightClick = [this](CPoint ptClient) {
    const CPoint pt = ScreenPoint(m_pRibbon, ptClient);
    pv::test::Click(pt.x, pt.y, pv::test::Button::Right);
    pv::test::PumpUntilIdle();
    return pt;
  };
  const CPoint pt = rightClick(CPoint((m_pRibbon->GetFreeCaptionRect().left + rcHeader.left) / 2, yMid));
  ASSERT_EQ(m_pFrame->Count(0x313), 1);
  for (const auto& m : m_pFrame->m_messages)
    if (m.message == 0x313) {
      EXPECT_EQ(m.lParam, MAKELPARAM(pt.x, pt.y));
    }
  rightClick(CPoint(3, yMid));
  EXPECT_EQ(m_pFrame->Count(0x313), 2) << "by the icon too";
  rightClick(CPoint(rcHeader.CenterPoint().x, yMid));
  rightClick(m_pRibbon->GetTab(0)->GetRect().CenterPoint());
  EXPECT_EQ(m_pFrame->Count(0x313), 2) << "not on a header nor a tab";
}

TEST_F(RibbonFrameTest, OverTheTopBandTheFrameSetsItsSizingCursor) {
  EnableFrame();
  const CRect rcCaption = m_pRibbon->GetCaptionRect();
  const int x = (m_pRibbon->GetFreeCaptionRect().left + m_pRibbon->GetFreeCaptionRect().right) / 2;
  auto cursorAsked = [this](CPoint ptClient) {
    const CPoint pt = ScreenPoint(m_pRibbon, ptClient);
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::PumpUntilIdle();
    m_pFrame->m_messages.clear();
    ::SendMessage(m_pRibbon->GetSafeHwnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(m_pRibbon->GetSafeHwnd()),
                  MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    for (const auto& m : m_pFrame->m_messages)
      if (m.message == WM_SETCURSOR && LOWORD(m.lParam) == HTTOP) return true;
    return false;
  };
  // The band's first row lies in the ribbon's window (the rest in the border).
  ASSERT_LT(0, rcCaption.top + 5);
  EXPECT_TRUE(cursorAsked(CPoint(x, 0)));
  EXPECT_FALSE(cursorAsked(CPoint(x, rcCaption.bottom - 4))) << "the caption itself keeps the arrow";
}

TEST_F(RibbonFrameTest, OnGlassTheTitleAndTheHeadersGlowThroughTheWindowStyle) {
  FakeComposition composition;
  CTKCommandBarsFrameHook::SetCompositionApi(&composition);
  tk_test::FakeUxThemeState state;
  state.classes = {u"WINDOW"};
  tk_test::FakeUxTheme::Install(state);
  tk_test::FakeGlassText::Install();
  ::SetWindowText(FrameHwnd(), u"Title");
  AddContextTab(u"Tools");
  EnableFrame();
  ASSERT_TRUE(m_pRibbon->IsDwmEnabled());
  tk_test::FakeGlassState() = tk_test::FakeGlassTextState();
  Repaint();
  const auto& glass = tk_test::FakeGlassState();
  std::set<std::u16string> texts;
  for (size_t i = 0; i < glass.texts.size(); ++i) {
    const tk_test::FakeThemeText& text = glass.texts[i];
    texts.insert(text.text);
    EXPECT_EQ(text.cls, u"WINDOW");
    EXPECT_EQ(text.format, static_cast<DWORD>(DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS));
    ASSERT_TRUE(text.bHasOptions);
    EXPECT_EQ(text.options.iGlowSize, 8);
    EXPECT_EQ(text.options.dwFlags & 0x2800u, 0x2800u) << "composited, with a glow";
    EXPECT_EQ(text.options.crText, RGB(0, 0, 0));
    // Each through a buffer 5 pixels wider on both sides.
    ASSERT_LT(i, glass.buffers.size());
    CRect rcBuffer(text.rect);
    rcBuffer.InflateRect(5, 0);
    EXPECT_EQ(CRect(glass.buffers[i].rect), rcBuffer);
    EXPECT_TRUE(glass.buffers[i].bUpdated);
  }
  EXPECT_TRUE(texts.count(u"Title"));
  EXPECT_TRUE(texts.count(u"Tools"));
  // Without the style the text is plain: white on a maximised frame's glass.
  tk_test::FakeUxTheme::Remove();
  SetStyles(WS_MAXIMIZE, 0);
  Repaint();
  EXPECT_GE(TitleInk(RGB(255, 255, 255)).first, 0);
  SetStyles(0, WS_MAXIMIZE);
  m_pRibbon->EnableFrameTheme(FALSE);
  CTKCommandBarsFrameHook::SetCompositionApi(nullptr);
}

}  // namespace
}  // namespace ribbontest
