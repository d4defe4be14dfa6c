// The small controls on a tool bar painted by the window manager and driven
// by the mouse and keys: a label runs nothing, a markup label shows its
// markup's text, a bitmap shows its icon or takes no space, check boxes
// and radio buttons show the check the command update gives them and run
// their command on a click or Space, a hyperlink opens only web and mail
// addresses; the factory's classes, copies and the stored form.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/syscolors.h"
#include "platform/shell/shellapi.h"
#include "tests/toolkit/commandbars/barwindow_support.h"
#include "tests/toolkit/commandbars/controlstore_support.h"
#include "tests/toolkit/commandbars/frameloop_support.h"
#include "tests/toolkit/commandbars/owner_support.h"
#include "tests/toolkit/commandbars/toolbar_support.h"
#include "toolkit/commandbars/controlprogress.h"
#include "toolkit/commandbars/controlsimple.h"
#include "toolkit/common/imagemanager.h"

namespace simpletest {

using cbtest::HasInk;
using cbtest::PixelsOfColour;
using cbtest::RowBar;

constexpr COLORREF kBackground = RGB(255, 255, 255);
constexpr COLORREF kCheckMark = RGB(0, 0, 0);

// A white bar; a checked check box or radio button shows a black mark in
// its first 13 pixels, as the looks put their mark before the caption.
class CheckLook : public cbtest::SolidBackgroundLook {
 public:
  CheckLook() : SolidBackgroundLook(kBackground) {}
  CSize DrawControl(CDC* pDC, CTKControl* pControl, BOOL bDraw) override {
    const TKControlType type = pControl->GetType();
    if (bDraw && (type == TKControlType::CheckBox || type == TKControlType::RadioButton) && pControl->GetChecked()) {
      const CRect rc = pControl->GetRect();
      pDC->FillSolidRect(CRect(rc.left + 2, rc.top + 4, rc.left + 15, rc.top + 17), kCheckMark);
    }
    return TestPaintManager::DrawControl(pDC, pControl, bDraw);
  }
};

class SimpleControlsTest : public cbtest::BarWindowFixture {
 protected:
  SimpleControlsTest() : m_bar(TKBarType::Normal, TKBarPosition::Top, &m_site, CRect(100, 100, 700, 200)) {
    m_bar.SetPaintManager(new CheckLook());
    pv::shell::SetRecording(true);
    pv::shell::ClearShellExecuteCalls();
  }
  ~SimpleControlsTest() override { pv::shell::ClearShellExecuteCalls(); }

  // The control joins the bar, which lays out and paints.
  template <class T>
  T* Add(T* pControl, int nId, const char16_t* caption) {
    m_bar.GetControls()->Add(pControl, nId);
    pControl->SetCaption(caption);
    Show();
    return pControl;
  }
  void Show() {
    m_bar.OnRecalcLayout();
    m_bar.Redraw();
    pv::test::PumpUntilIdle();
  }
  void ClickOn(const CTKControl* pControl) {
    const POINT pt = m_bar.ScreenPoint(pControl);
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::PumpUntilIdle();
    pv::test::Click(pt.x, pt.y);
    pv::test::PumpUntilIdle();
  }
  std::vector<int> TakeCommands() {
    std::vector<int> ids;
    for (const auto& m : m_site.m_messages)
      if (m.message == WM_COMMAND) ids.push_back(static_cast<int>(LOWORD(m.wParam)));
    m_site.m_messages.clear();
    return ids;
  }

  RowBar m_bar;
};

// ---- the factory ----

TEST_F(SimpleControlsTest, TheFactoryMakesEachTypeAsItsOwnClass) {
  struct Case {
    TKControlType type;
    const CRuntimeClass* pClass;
    DWORD dwFlags;
  } cases[] = {
      {TKControlType::Label, RUNTIME_CLASS(CTKControlLabel), 0x1A},
      {TKControlType::CheckBox, RUNTIME_CLASS(CTKControlCheckBox), 0},
      {TKControlType::RadioButton, RUNTIME_CLASS(CTKControlRadioButton), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    CTKControl* pControl = m_bar.GetControls()->AddByType(c.type, 300);
    ASSERT_NE(pControl, nullptr);
    EXPECT_EQ(pControl->GetRuntimeClass(), c.pClass);
    EXPECT_EQ(pControl->GetType(), c.type);
    EXPECT_EQ(pControl->GetFlags(), c.dwFlags);
    std::unique_ptr<CTKControl, void (*)(CTKControl*)> clone(pControl->Clone(),
                                                             [](CTKControl* p) { p->InternalRelease(); });
    EXPECT_EQ(clone->GetRuntimeClass(), c.pClass);
  }
}

// ---- labels ----

TEST_F(SimpleControlsTest, ALabelRunsNothingOnAClickOrAKey) {
  CTKControlLabel* pLabel = Add(new CTKControlLabel(), 300, u"Total");
  auto* pButton = static_cast<CTKControlButton*>(Add(new CTKControlButton(), 301, u"Run"));
  ClickOn(pLabel);
  EXPECT_TRUE(TakeCommands().empty());
  // The same click on a button runs it: the click did arrive.
  ClickOn(pButton);
  EXPECT_EQ(TakeCommands(), std::vector<int>{301});
  // Keyboard navigation skips the label.
  EXPECT_EQ(pLabel->GetFlags() & kTKControlFlagSkipFocus, kTKControlFlagSkipFocus);
}

TEST_F(SimpleControlsTest, AMarkupLabelShowsItsMarkupsTextInTheLooksTextColour) {
  struct Case {
    const char16_t* caption;
    BOOL bEnabled;
    bool bDarkInk;  // black text: the look's colour of an enabled control,
                    // else its grey
  } cases[] = {
      {u"<TextBlock>Markup</TextBlock>", TRUE, true},
      {u"<TextBlock><Bold>Bold</Bold> text</TextBlock>", TRUE, true},
      {u"<TextBlock>Markup</TextBlock>", FALSE, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(cbtest::Narrow(c.caption));
    m_bar.GetControls()->RemoveAll();
    auto* pLabel = Add(new CTKControlMarkupLabel(), 300, c.caption);
    pLabel->SetEnabled(c.bEnabled);
    Show();
    ASSERT_NE(pLabel->GetMarkupElement(), nullptr);
    const CRect rc = pLabel->GetRect();
    EXPECT_GT(rc.Width(), 10);
    EXPECT_GT(rc.Height(), 5);
    EXPECT_EQ(HasInk(m_bar.GetSafeHwnd(), rc), c.bDarkInk);
    // Some text shows in either colour.
    EXPECT_LT(PixelsOfColour(&m_bar, rc, kBackground), rc.Width() * rc.Height());
  }
  // A caption that is no markup is an ordinary label the look draws; a
  // new caption is parsed again.
  m_bar.GetControls()->RemoveAll();
  auto* pLabel = Add(new CTKControlMarkupLabel(), 300, u"<TextBlock>Markup</TextBlock>");
  pLabel->SetCaption(u"plain");
  Show();
  EXPECT_EQ(pLabel->GetMarkupElement(), nullptr);
  EXPECT_EQ(pLabel->GetRect().Size(), CSize(5 * 7 + 8, 22));
  EXPECT_FALSE(HasInk(m_bar.GetSafeHwnd(), pLabel->GetRect()));
}

// ---- bitmaps ----

TEST_F(SimpleControlsTest, ABitmapShowsItsLargestIconAtItsCornerAndWithoutOneTakesNoSpace) {
  auto* pImages = new CTKImageManager();
  m_bar.SetImageManager(pImages);
  // Red icons of 16 and 24 pixels for command 77.
  CWindowDC screen(nullptr);
  for (int nSize : {16, 24}) {
    BYTE* pBits = nullptr;
    HBITMAP hBitmap = CTKImageManager::CreateDIB32(screen.GetSafeHdc(), nSize, -nSize, &pBits);
    ASSERT_NE(pBits, nullptr);
    for (int i = 0; i < nSize * nSize; ++i) {
      pBits[i * 4 + 0] = 0;
      pBits[i * 4 + 1] = 0;
      pBits[i * 4 + 2] = 200;
      pBits[i * 4 + 3] = 255;
    }
    const UINT ids[1] = {77};
    ASSERT_TRUE(pImages->SetIconsFromBitmap(hBitmap, ids, 1, nSize, nSize, 0, TRUE));
    ::DeleteObject(hBitmap);
  }
  struct Case {
    int nId;
    CSize size;
  } cases[] = {{77, CSize(24, 24)}, {78, CSize(0, 0)}, {0, CSize(0, 0)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nId);
    m_bar.GetControls()->RemoveAll();
    CTKControlBitmap* pBitmap = Add(new CTKControlBitmap(), c.nId, u"");
    CTKControl* pAfter = Add(new CTKControlLabel(), 300, u"After");
    EXPECT_EQ(pBitmap->GetRect().Size(), c.size);
    // The next control starts where the icon ends.
    EXPECT_EQ(pAfter->GetRect().left, pBitmap->GetRect().left + c.size.cx);
    const CRect rc = pBitmap->GetRect();
    EXPECT_EQ(PixelsOfColour(&m_bar, CRect(rc.left, rc.top, rc.left + 30, rc.top + 30), RGB(200, 0, 0)),
              c.size.cx * c.size.cy);
  }
  m_bar.SetImageManager(nullptr);
}

// ---- check boxes and radio buttons ----

TEST_F(SimpleControlsTest, CheckBoxesAndRadioButtonsRunTheirCommandAndShowTheCheckTheUpdateGives) {
  struct Case {
    CTKControlButton* pControl;
  } cases[] = {{new CTKControlCheckBox()}, {new CTKControlRadioButton()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pControl->GetRuntimeClass()->m_lpszClassName);
    m_bar.GetControls()->RemoveAll();
    BOOL bChecked = FALSE;
    m_site.m_handlers[WM_COMMAND] = [&](WPARAM wParam, LPARAM) -> LRESULT {
      if (LOWORD(wParam) == 300) bChecked = !bChecked;
      return 0;
    };
    m_site.m_updates[300] = [&](CCmdUI* pCmdUI) { pCmdUI->SetCheck(bChecked); };
    CTKControlButton* pControl = Add(c.pControl, 300, u"Wrap");
    const CRect rc = pControl->GetRect();
    const CRect rcMark(rc.left + 2, rc.top + 4, rc.left + 15, rc.top + 17);
    EXPECT_EQ(PixelsOfColour(&m_bar, rcMark, kCheckMark), 0);
    for (int nClick = 1; nClick <= 3; ++nClick) {
      SCOPED_TRACE(nClick);
      ClickOn(pControl);
      EXPECT_EQ(TakeCommands(), std::vector<int>{300});
      EXPECT_EQ(pControl->GetChecked(), nClick % 2);
      EXPECT_EQ(PixelsOfColour(&m_bar, rcMark, kCheckMark), nClick % 2 ? 13 * 13 : 0);
    }
    m_site.m_handlers.erase(WM_COMMAND);
    m_site.m_updates.erase(300);
  }
}

TEST_F(SimpleControlsTest, SpaceClicksASelectedCheckBoxOrRadioButtonAndOtherKeysPassOn) {
  for (CTKControl* pControl : {static_cast<CTKControl*>(new CTKControlCheckBox()),
                               static_cast<CTKControl*>(new CTKControlRadioButton())}) {
    SCOPED_TRACE(pControl->GetRuntimeClass()->m_lpszClassName);
    m_bar.GetControls()->RemoveAll();
    Add(new CTKControlButton(), 299, u"Before");
    Add(pControl, 300, u"Wrap");
    EXPECT_FALSE(pControl->IsFocused());
    m_site.SetActiveWindow();
    m_site.SetFocus();
    m_bar.SetTrackingMode(TKTrackingMode::Tracking, FALSE, TRUE);
    m_bar.SetSelected(pControl->GetIndex(), kTKSelectedKeyboard);
    EXPECT_TRUE(pControl->IsFocused());
    m_site.m_messages.clear();
    // Another key is the bar's: the arrow moves the selection back.
    pv::test::KeyPress(VK_LEFT);
    pv::test::PumpUntilIdle();
    EXPECT_TRUE(TakeCommands().empty());
    EXPECT_EQ(m_bar.GetSelected(), 0);
    EXPECT_FALSE(pControl->IsFocused());
    // Space on the selected control runs its command.
    m_bar.SetSelected(pControl->GetIndex(), kTKSelectedKeyboard);
    pv::test::KeyPress(VK_SPACE);
    pv::test::PumpUntilIdle();
    EXPECT_EQ(TakeCommands(), std::vector<int>{300});
    m_bar.SetTrackingMode(TKTrackingMode::Off);
  }
}

// ---- hyperlinks ----

class HyperlinkTest : public SimpleControlsTest {
 protected:
  // Ink of the text's colour in the rectangle: the text is smoothed, so a
  // pixel counts when it is clearly of that hue.
  enum class Ink { Blue, Red, Grey };
  int InkPixels(const CRect& rc, Ink ink) const {
    int n = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.right; ++x) {
        const COLORREF c = pv::test::WindowPixel(m_bar.GetSafeHwnd(), x, y);
        const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
        if (ink == Ink::Blue) n += b > 150 && r < 120 && g < 120;
        else if (ink == Ink::Red) n += r > 150 && g < 120 && b < 120;
        else n += r < 200 && std::abs(r - g) < 12 && std::abs(g - b) < 12;
      }
    return n;
  }
  // The files the shell was asked to open.
  static std::vector<std::u16string> Opened() {
    std::vector<std::u16string> files;
    for (const auto& call : pv::shell::ShellExecuteCalls()) {
      EXPECT_EQ(call.owner, nullptr);
      EXPECT_EQ(call.verb, u"open");
      EXPECT_TRUE(call.parameters.empty());
      EXPECT_TRUE(call.directory.empty());
      EXPECT_EQ(call.show, SW_SHOW);
      files.push_back(call.file);
    }
    pv::shell::ClearShellExecuteCalls();
    return files;
  }
};

TEST_F(HyperlinkTest, AClickOpensOnlyWebAndMailAddressesFromTheTooltip) {
  struct Case {
    const char16_t* address;
    bool bOpened;
  } cases[] = {
      {u"http://example.org/a?b=c", true},
      {u"https://example.org", true},
      {u"mailto:someone@example.org", true},
      {u"HTTP://EXAMPLE.ORG", true},
      {u"HttpS://example.org", true},
      {u"MAILTO:someone@example.org", true},
      {u"", false},
      {u"file:///etc/passwd", false},
      {u"cmd.exe", false},
      {u"/usr/bin/xterm", false},
      {u"javascript:alert(1)", false},
      {u"http:", false},
      {u"http://", false},
      {u"mailto:", false},
      {u" http://example.org", false},
      {u"http://example.org\n--help", false},
      {u"httpx://example.org", false},
      {u"ftp://example.org", false},
  };
  auto* pLink = Add(new CTKControlHyperlink(), 300, u"Our site");
  for (const auto& c : cases) {
    SCOPED_TRACE(cbtest::Narrow(c.address));
    pLink->SetTooltip(c.address);
    ClickOn(pLink);
    const auto opened = Opened();
    if (c.bOpened) EXPECT_EQ(opened, std::vector<std::u16string>{c.address});
    else EXPECT_TRUE(opened.empty());
    // The link opens, never the owner's command.
    EXPECT_TRUE(TakeCommands().empty());
  }
  // The caption is never opened, nor is a greyed link.
  pLink->SetCaption(u"https://example.org/caption");
  pLink->SetTooltip(u"");
  ClickOn(pLink);
  EXPECT_TRUE(Opened().empty());
  pLink->SetTooltip(u"https://example.org");
  pLink->SetEnabled(FALSE);
  ClickOn(pLink);
  EXPECT_TRUE(Opened().empty());
}

TEST_F(HyperlinkTest, TheLinkIsItsCaptionInBlueRedUnderThePointerAndGreyWhenDisabled) {
  auto* pLink = Add(new CTKControlHyperlink(), 300, u"Our site");
  auto* pOther = Add(new CTKControlButton(), 301, u"Other");
  const CRect rc = pLink->GetRect();
  CClientDC dc(nullptr);
  CFont* pOld = dc.SelectObject(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
  EXPECT_EQ(rc.Size(), dc.GetTextExtent(CString(u"Our site")));
  dc.SelectObject(pOld);
  // Away from the link: blue.
  const POINT ptOther = m_bar.ScreenPoint(pOther);
  pv::test::MouseMove(ptOther.x, ptOther.y);
  pv::test::PumpUntilIdle();
  EXPECT_GT(InkPixels(rc, Ink::Blue), 0);
  EXPECT_EQ(InkPixels(rc, Ink::Red), 0);
  // Under the pointer: red.
  const POINT pt = m_bar.ScreenPoint(pLink);
  pv::test::MouseMove(pt.x, pt.y);
  pv::test::PumpUntilIdle();
  EXPECT_GT(InkPixels(rc, Ink::Red), 0);
  EXPECT_EQ(InkPixels(rc, Ink::Blue), 0);
  // Disabled: grey only.
  pv::test::MouseMove(ptOther.x, ptOther.y);
  pv::test::PumpUntilIdle();
  pLink->SetEnabled(FALSE);
  Show();
  EXPECT_GT(InkPixels(rc, Ink::Grey), 0);
  EXPECT_EQ(InkPixels(rc, Ink::Blue), 0);
  EXPECT_EQ(InkPixels(rc, Ink::Red), 0);
  // The hand over the link.
  pLink->SetEnabled(TRUE);
  Show();
  pv::test::MouseMove(pt.x, pt.y + 1);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, IDC_HAND));
}

// ---- customising ----

class CustomizeSimpleTest : public cbtest::OwnerTest {
 protected:
  CustomizeSimpleTest() {
    m_pCommandBars->SetPaintManager(new cbtest::SolidBackgroundLook(kBackground));
    pv::shell::SetRecording(true);
    pv::shell::ClearShellExecuteCalls();
    ::SetFocus(FrameHwnd());
  }
  static CPoint Centre(const CTKControl* pControl) {
    CPoint pt = pControl->GetRect().CenterPoint();
    ::ClientToScreen(pControl->GetParent()->GetSafeHwnd(), &pt);
    return pt;
  }
  // The controls of the class on the bar.
  static int CountOf(const CTKCommandBar* pBar, const CRuntimeClass* pClass) {
    int n = 0;
    for (int i = 0; i < pBar->GetControlCount(); ++i) n += pBar->GetControl(i)->GetRuntimeClass() == pClass;
    return n;
  }
};

// While the user customises the bars a press on a link or a progress bar
// drags it to another bar; the link opens nothing. A label may not move.
TEST_F(CustomizeSimpleTest, APressWhileCustomisingDragsTheControlAndOpensNothing) {
  struct Case {
    CTKControl* pControl;
    bool bMoves;
  } cases[] = {
      {new CTKControlHyperlink(), true},
      {new CTKControlProgress(), true},
      {new CTKControlLabel(), false},
  };
  for (const auto& c : cases) {
    const CRuntimeClass* pClass = c.pControl->GetRuntimeClass();
    SCOPED_TRACE(pClass->m_lpszClassName);
    CTKToolBar* pSource = AddBar(u"Source", TKBarPosition::Top);
    CTKToolBar* pTarget = AddBar(u"Target", TKBarPosition::Bottom);
    pSource->GetControls()->Add(c.pControl, 300);
    c.pControl->SetCaption(u"Link");
    c.pControl->SetTooltip(u"https://example.org");
    Layout();
    m_pCommandBars->SetCustomizeMode(TRUE);
    const CPoint ptFrom = Centre(c.pControl);
    const CPoint ptTo = Centre(pTarget->GetControl(0));
    pv::test::MouseMove(ptFrom.x, ptFrom.y);
    pv::test::PumpUntilIdle();
    pv::test::MouseDown(pv::test::Button::Left, ptFrom.x, ptFrom.y);
    pv::test::MouseMove(ptFrom.x + 5, ptFrom.y + 5);
    pv::test::MouseMove(ptTo.x + 4, ptTo.y);
    pv::test::MouseUp(pv::test::Button::Left, ptTo.x + 4, ptTo.y);
    pv::test::PumpUntilIdle();
    m_pCommandBars->SetCustomizeMode(FALSE);
    EXPECT_TRUE(pv::shell::ShellExecuteCalls().empty());
    EXPECT_EQ(CountOf(pSource, pClass), c.bMoves ? 0 : 1);
    EXPECT_EQ(CountOf(pTarget, pClass), c.bMoves ? 1 : 0);
    m_pCommandBars->RemoveAll();
    Layout();
  }
}

// ---- the stored form ----

TEST_F(SimpleControlsTest, EachClassComesBackFromTheStoredFormAsItself) {
  cbtest::TestBar bar;
  struct Case {
    CTKControl* pControl;
    const char16_t* caption;
  } cases[] = {
      {new CTKControlLabel(), u"Label"},
      {new CTKControlMarkupLabel(), u"<TextBlock>Markup</TextBlock>"},
      {new CTKControlBitmap(), u""},
      {new CTKControlCheckBox(), u"Check"},
      {new CTKControlRadioButton(), u"Radio"},
      {new CTKControlHyperlink(), u"Link"},
  };
  int nId = 300;
  for (const auto& c : cases) {
    bar.GetControls()->Add(c.pControl, nId++);
    c.pControl->SetCaption(c.caption);
    c.pControl->SetTooltip(u"https://example.org");
  }
  const std::vector<BYTE> bytes = cbtest::StoreControls(bar.GetControls());
  cbtest::TestBar other;
  ASSERT_TRUE(cbtest::LoadControls(other.GetControls(), bytes));
  ASSERT_EQ(other.GetControlCount(), static_cast<int>(std::size(cases)));
  for (int i = 0; i < other.GetControlCount(); ++i) {
    SCOPED_TRACE(i);
    CTKControl* pLoaded = other.GetControl(i);
    EXPECT_EQ(pLoaded->GetRuntimeClass(), cases[i].pControl->GetRuntimeClass());
    EXPECT_EQ(pLoaded->GetType(), cases[i].pControl->GetType());
    EXPECT_EQ(pLoaded->GetFlags(), cases[i].pControl->GetFlags());
    EXPECT_EQ(pLoaded->GetCaption(), CString(cases[i].caption));
    EXPECT_EQ(pLoaded->GetTooltip(), CString(u"https://example.org"));
  }
  // The loaded markup label parsed its caption.
  auto* pMarkup = dynamic_cast<CTKControlMarkupLabel*>(other.GetControl(1));
  ASSERT_NE(pMarkup, nullptr);
  EXPECT_NE(pMarkup->GetMarkupElement(), nullptr);
  EXPECT_EQ(cbtest::StoreControls(other.GetControls()), bytes);
}

}  // namespace simpletest
