// What the ribbon's tests share: a theme package of our own (every image
// state one plain colour, so a pixel tells which state of which image was
// drawn), the ribbon look (theme 6) over it, a frame with the command bars
// as the site, and the test ribbon of two tabs built from the tests' own
// strings and tool-bar resources.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/window/test_input.h"
#include "tests/toolkit/commandbars/owner_support.h"
#include "tests/toolkit/commandbars/toolbar_support.h"
#include "tests/toolkit/common/image_package_scope.h"
#include "tests/toolkit/common/image_test_support.h"
#include "tests/toolkit/ribbon/fixtures/ribbontestres.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/resourceimages.h"
#include "toolkit/ribbon/ribbonbar.h"
#include "toolkit/ribbon/ribbongroup.h"
#include "toolkit/ribbon/ribbongroups.h"
#include "toolkit/ribbon/ribbonpaintmanager.h"
#include "toolkit/ribbon/ribbontab.h"
#include "toolkit/themes/paintmanager.h"

namespace ribbontest {

using imagetest::Bytes;

struct ImageSpec {
  const char16_t* name;
  int nStates;
  int cx;
  int cy;
};

enum Image : int {
  kTab,
  kGroups,
  kGroupClient,
  kGroupCaption,
  kGroupButton,
  kScrollLeft,
  kScrollRight,
  kScrollLeftGlyph,
  kScrollRightGlyph,
  kGroupSeparator,
  kFrameTopCenter,
  kButtons22,
  kButtons50,
  kGroupPopupBackground,
  kSplit50,
  kSplitDropDown50,
  kContextGreen,
  kContextRed,
  kFrameTopLeft,
  kFrameTopRight,
  kSystemIconSeparator,
  kFrameSystemButton,
  kFileButton,
  kSystemMenu,
  kSystemMenuButton,
  kQuickAccessArea,
  kBackstageTopBorder,
  kBackstageMenuBackground,
  kBackstageMenuCommand,
  kBackstageMenuPage,
  kBackstageMenuPageGlyph,
  kGroupQuickAccess,
  kGroupButtonIcon,
  kImageCount
};

inline constexpr ImageSpec kImages[kImageCount] = {
    {u"RIBBONTAB", 6, 20, 20},
    {u"RIBBONGROUPS", 1, 20, 20},
    {u"RIBBONGROUPCLIENT", 2, 20, 20},
    {u"RIBBONGROUPCAPTION", 2, 20, 20},
    {u"RIBBONGROUPBUTTON", 3, 20, 20},
    {u"RIBBONGROUPSSCROLLLEFT", 3, 10, 20},
    {u"RIBBONGROUPSSCROLLRIGHT", 3, 10, 20},
    {u"RIBBONGROUPSSCROLLLEFTGLYPH", 3, 4, 6},
    {u"RIBBONGROUPSSCROLLRIGHTGLYPH", 3, 4, 6},
    {u"RIBBONGROUPSEPARATOR", 1, 3, 10},
    {u"FRAMETOPCENTER", 2, 10, 20},
    {u"TOOLBARBUTTONS22", 4, 20, 20},
    {u"TOOLBARBUTTONS50", 4, 20, 20},
    {u"RIBBONGROUPPOPUPBACKGROUND", 1, 20, 20},
    {u"TOOLBARBUTTONSSPLIT50", 6, 20, 20},
    {u"TOOLBARBUTTONSSPLITDROPDOWN50", 5, 20, 20},
    {u"CONTEXTTABGREEN", 3, 20, 23},
    {u"CONTEXTTABRED", 5, 20, 20},
    {u"FRAMETOPLEFT", 2, 8, 20},
    {u"FRAMETOPRIGHT", 2, 8, 20},
    {u"SYSTEMICONSEPARATOR", 1, 3, 12},
    {u"FRAMESYSTEMBUTTON", 3, 36, 36},
    {u"FILEBUTTON", 3, 20, 20},
    {u"RIBBONSYSTEMMENU", 2, 40, 40},
    {u"RIBBONSYSTEMMENUBUTTON", 2, 20, 20},
    {u"RIBBONQUICKACCESSAREA", 1, 40, 20},
    {u"BACKSTAGETOPBORDER", 1, 10, 3},
    {u"BACKSTAGEMENUBACKGROUND", 1, 20, 20},
    {u"BACKSTAGEMENUCOMMAND", 3, 20, 20},
    {u"BACKSTAGEMENUPAGE", 4, 20, 20},
    {u"BACKSTAGEMENUPAGEGLYPH", 1, 8, 14},
    {u"RIBBONGROUPQUICKACCESS", 3, 24, 22},
    {u"RIBBONGROUPBUTTONICON", 1, 32, 32},
};

// The one colour of a state of an image; distinct for all of them.
constexpr COLORREF CellColour(int nImage, int nState) {
  return nImage < kFrameSystemButton ? RGB(10 + 15 * nImage, 30 + 35 * nState, 200)
                                     : RGB(10 + 15 * (nImage - kFrameSystemButton), 30 + 35 * nState, 120);
}
inline constexpr COLORREF kRibbonFace = RGB(250, 240, 230);

inline Bytes MakeImage(int nImage) {
  const ImageSpec& spec = kImages[nImage];
  const int cy = spec.cy * spec.nStates;
  imagetest::Writer w;
  w.raw(imagetest::InfoHeader(spec.cx, cy, 32));
  for (int row = cy - 1; row >= 0; --row)
    for (int x = 0; x < spec.cx; ++x) {
      const COLORREF clr = CellColour(nImage, row / spec.cy);
      w.u8(GetBValue(clr)).u8(GetGValue(clr)).u8(GetRValue(clr)).u8(255);
    }
  return w.bytes;
}

inline const char kIni[] =
    "[Ribbon]\r\n"
    "RibbonFace = 250 240 230\r\n"
    "GroupCaptionText = 0 0 0\r\n"
    "TabNormalText = 0 0 0\r\n"
    "TabSelectedText = 0 0 0\r\n"
    "TabHighlightText = 0 0 0\r\n"
    "GroupSpacing = 2\r\n"
    "RecentFileListEdgeShadow = 10 20 30\r\n"
    "RecentFileListEdgeHighLight = 200 210 220\r\n"
    "RecentFileListBackground = 240 250 200\r\n"
    "BackstageMenuTextColor = 0 0 0\r\n"
    "[Window]\r\n"
    "CaptionTextActive = 200 20 20\r\n"
    "CaptionTextInActive = 20 120 20\r\n";
inline constexpr COLORREF kCaptionTextActive = RGB(200, 20, 20);

// The package, the process-wide image set while it lives.
class Package {
 public:
  Package() {
    const std::string strIni = kIni;
    m_module.Add(u"TEXTFILE", u"RIBBONFIXTURE_INI", Bytes(strIni.begin(), strIni.end()));
    for (int i = 0; i < kImageCount; ++i) m_module.AddNamed(2, kImages[i].name, MakeImage(i));
    m_module.Register();
    m_scope.emplace(m_module.module, u"RIBBONFIXTURE_INI");
  }
  Package(const Package&) = delete;
  Package& operator=(const Package&) = delete;

 private:
  imagetest::ResourceModule m_module{u"tkribbontestpackage"};
  std::optional<imagetest::ImagePackageScope> m_scope;  // ends before the module goes
};

// A frame with the command bars, the ribbon look and an empty ribbon.
class RibbonTest : public cbtest::OwnerTest {
 protected:
  RibbonTest() {
    pv::test::SetScreen(2000, 1000, 40);
    CTKPaintManager::SetTheme(TKPaintTheme::Ribbon);
    m_pRibbon = static_cast<CTKRibbonBar*>(m_pCommandBars->Add(u"Ribbon", TKBarPosition::Top, RUNTIME_CLASS(CTKRibbonBar)));
    SetIcons();
  }
  ~RibbonTest() override {
    pv::test::MouseMove(0, 0);
    CTKCommandBars::ClosePopups();
    if (::IsWindow(FrameHwnd())) m_pFrame->m_pCommandBars = nullptr;
    m_pCommandBars.reset();
    if (::IsWindow(FrameHwnd())) m_pFrame->DestroyWindow();
    CTKPaintManager::ReleasePaintManager();
  }

  // 16-pixel icons for every button; 32-pixel ones for the large buttons.
  void SetIcons() {
    CTKImageManager* pImages = m_pCommandBars->GetImageManager();
    for (UINT nId : {ID_PASTE, ID_CUT, ID_COPY, ID_BOLD, ID_ITALIC, ID_UNDERLINE, ID_GROW, ID_SHRINK, ID_CLEAR, ID_FIND,
                     ID_REPLACE, ID_SELECT, ID_RULER, ID_GRID, ID_ALIGNLEFT, ID_CENTER, ID_ALIGNRIGHT, ID_JUSTIFY,
                     ID_BULLETS, ID_NUMBERS, ID_NORMAL, ID_HEADING, ID_TITLE})
      SetIcon(pImages, nId, 16);
    for (UINT nId : {ID_PASTE, ID_CUT, ID_COPY, ID_BOLD, ID_ITALIC, ID_UNDERLINE, ID_FIND, ID_NORMAL, ID_HEADING, ID_TITLE})
      SetIcon(pImages, nId, 32);
  }
  static void SetIcon(CTKImageManager* pImages, UINT nId, int nSize) {
    LPBYTE bits = nullptr;
    HBITMAP hBitmap = CTKImageManager::CreateDIB32(nullptr, nSize, nSize, &bits);
    std::fill(bits, bits + nSize * nSize * 4, BYTE{255});
    CTKImageHandle image(hBitmap);
    pImages->SetIcon(image, nId, nSize, nSize, tkImageNormal);
    ::DeleteObject(hBitmap);
  }

  // Home: Clipboard (three large), Font (three large, then three small),
  // Paragraph (two runs of three small), Styles (three large), Editing
  // (one large, two small); View: Show (two small).
  void BuildTestRibbon() {
    CTKRibbonTab* pHome = m_pRibbon->AddTab(IDT_HOME);
    pHome->AddGroup(IDG_CLIPBOARD);
    pHome->AddGroup(IDG_FONT);
    pHome->AddGroup(IDG_PARAGRAPH);
    pHome->AddGroup(IDG_STYLES);
    pHome->AddGroup(IDG_EDIT);
    CTKRibbonTab* pView = m_pRibbon->AddTab(IDT_VIEW);
    pView->AddGroup(IDG_SHOW);
    for (int i = 0; i < m_pRibbon->GetControlCount(); ++i)
      m_pRibbon->GetControl(i)->SetFlags(m_pRibbon->GetControl(i)->GetFlags() | kTKControlFlagManualUpdate);
    Layout();
    Idle();
  }

  // The frame's client area becomes nWidth wide; the frame lays out.
  void SetClientWidth(int nWidth) {
    CRect rcWindow, rcClient;
    ::GetWindowRect(FrameHwnd(), &rcWindow);
    ::GetClientRect(FrameHwnd(), &rcClient);
    const int nBorders = rcWindow.Width() - rcClient.Width();
    ::SetWindowPos(FrameHwnd(), nullptr, 0, 0, nWidth + nBorders, rcWindow.Height(),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Layout();
    Idle();
  }
  // The program's idle time: the frame and its bars update (a bar applies
  // the layout it delayed), then the frame lays out what they asked for.
  void Idle() {
    ::SendMessage(FrameHwnd(), WM_IDLEUPDATECMDUI, TRUE, 0);
    CWnd::SendMessageToDescendants(FrameHwnd(), WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    Layout();
  }
  int RibbonHeight() const {
    CRect rc;
    ::GetWindowRect(m_pRibbon->GetSafeHwnd(), &rc);
    return ::IsWindowVisible(m_pRibbon->GetSafeHwnd()) ? rc.Height() : 0;
  }

  // The selected tab's groups: "P" for a group reduced to its button, else
  // one letter per control: L large, S small with caption, I icon only.
  std::string Describe() const {
    std::string text;
    CTKRibbonTab* pTab = m_pRibbon->GetSelectedTab();
    if (!pTab) return text;
    CTKRibbonGroups* pGroups = pTab->GetGroups();
    for (int g = 0; g < pGroups->GetCount(); ++g) {
      CTKRibbonGroup* pGroup = pGroups->GetAt(g);
      if (!text.empty()) text += '|';
      if (pGroup->IsReduced()) {
        text += 'P';
        continue;
      }
      for (int i = 0; i < pGroup->GetCount(); ++i) {
        switch (pGroup->GetAt(i)->GetStyle()) {
          case TKButtonStyle::IconAboveCaption: text += 'L'; break;
          case TKButtonStyle::IconAndCaption: text += 'S'; break;
          case TKButtonStyle::Icon: text += 'I'; break;
          default: text += '?'; break;
        }
      }
    }
    return text;
  }

  void ExpectRibbonSane() const {
#ifndef NDEBUG
    EXPECT_EQ(m_pRibbon->CheckInvariants(), "");
#endif
  }

  static CPoint ScreenPoint(const CWnd* pWnd, CPoint pt) {
    ::ClientToScreen(pWnd->GetSafeHwnd(), &pt);
    return pt;
  }
  void Click(const CWnd* pWnd, CPoint pt) {
    const CPoint p = ScreenPoint(pWnd, pt);
    pv::test::MouseMove(p.x, p.y);
    pv::test::MouseDown(pv::test::Button::Left, p.x, p.y);
    pv::test::MouseUp(pv::test::Button::Left, p.x, p.y);
    pv::test::PumpUntilIdle();
  }
  // The colour of the window's pixel as last painted.
  static COLORREF Pixel(const CWnd* pWnd, CPoint pt) { return pv::test::WindowPixel(pWnd->GetSafeHwnd(), pt.x, pt.y); }
  // Most of the rectangle shows the colour.
  static bool Shows(const CWnd* pWnd, const CRect& rc, COLORREF clr) {
    return cbtest::PixelsOfColour(pWnd, rc, clr) * 2 > rc.Width() * rc.Height();
  }

  Package m_package;
  CTKRibbonBar* m_pRibbon = nullptr;
};

}  // namespace ribbontest
