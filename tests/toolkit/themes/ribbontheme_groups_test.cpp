// The ribbon look (6) drawing the split buttons of a real ribbon: in a group
// whose controls are grouped into one strip, a split button's parts come
// from the strip's own pictures (the first of a run its left end, the last
// its right end, an idle row before the ordinary rows); in any other group
// from the ordinary split pictures. A test package paints every state of
// every picture in a colour of its own, so a pixel tells which row of which
// picture the window shows.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/window/test_input.h"
#include "tests/toolkit/commandbars/owner_support.h"
#include "tests/toolkit/common/image_package_scope.h"
#include "tests/toolkit/common/image_test_support.h"
#include "toolkit/commandbars/controlpopup.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/common/resourceimages.h"
#include "toolkit/ribbon/ribbonbar.h"
#include "toolkit/ribbon/ribbongroup.h"
#include "toolkit/ribbon/ribbontab.h"
#include "toolkit/themes/paintmanager.h"

namespace ribbontheme_groups_test {
namespace {

struct Picture {
  const char16_t* name;
  int nStates;
};

enum : int { kLeft, kCenter, kDropDownRight, kDropDownCenter, kSplit, kSplitDropDown, kPictureCount };

constexpr Picture kPictures[kPictureCount] = {
    {u"TOOLBARBUTTONSSPECIALSPLITLEFT", 7},      {u"TOOLBARBUTTONSSPECIALSPLITCENTER", 7},
    {u"TOOLBARBUTTONSSPECIALSPLITDROPDOWNRIGHT", 6}, {u"TOOLBARBUTTONSSPECIALSPLITDROPDOWNCENTER", 6},
    {u"TOOLBARBUTTONSSPLIT22", 6},               {u"TOOLBARBUTTONSSPLITDROPDOWN22", 5},
};
constexpr int kCellWidth = 20;
constexpr int kCellHeight = 22;
constexpr COLORREF kMagenta = RGB(255, 0, 255);

constexpr COLORREF Cell(int nPicture, int nState) { return RGB(20 + 30 * nPicture, 40 + 25 * nState, 210); }

imagetest::Bytes MakePicture(int nPicture) {
  const int cy = kCellHeight * kPictures[nPicture].nStates;
  imagetest::Writer w;
  // 24 bits: no alpha channel, so the magenta key applies (20 x 3 bytes a row, no padding).
  w.raw(imagetest::InfoHeader(kCellWidth, cy, 24));
  for (int row = cy - 1; row >= 0; --row)
    for (int x = 0; x < kCellWidth; ++x) {
      // The strip's pieces have a transparent (magenta) top-left corner.
      const bool bCorner = nPicture < kSplit && x == 0 && row % kCellHeight == 0;
      const COLORREF clr = bCorner ? kMagenta : Cell(nPicture, row / kCellHeight);
      w.u8(GetBValue(clr)).u8(GetGValue(clr)).u8(GetRValue(clr));
    }
  return w.bytes;
}

constexpr char kIni[] =
    "[Ribbon]\r\n"
    "RibbonFace = 250 240 230\r\n"
    "GroupSpacing = 2\r\n";

// The package, the store's while it lives.
class Package {
 public:
  Package() {
    const std::string strIni = kIni;
    m_module.Add(u"TEXTFILE", u"GROUPSFIXTURE_INI", imagetest::Bytes(strIni.begin(), strIni.end()));
    for (int i = 0; i < kPictureCount; ++i) m_module.AddNamed(2, kPictures[i].name, MakePicture(i));
    m_module.Register();
    m_scope.emplace(m_module.module, u"GROUPSFIXTURE_INI");
  }
  Package(const Package&) = delete;
  Package& operator=(const Package&) = delete;

 private:
  imagetest::ResourceModule m_module{u"tkthemesgroupspackage"};
  std::optional<imagetest::ImagePackageScope> m_scope;  // ends before the module goes
};

constexpr int kTabId = 9100;
constexpr int kGroupedId = 9110;
constexpr int kPlainId = 9111;
constexpr int kFirstId = 9120;  // three split buttons in the grouped group
constexpr int kPlainSplitId = 9130;

class RibbonGroupsTest : public cbtest::OwnerTest {
 protected:
  RibbonGroupsTest() {
    pv::test::SetScreen(1600, 900, 40);
    CTKPaintManager::SetTheme(TKPaintTheme::Ribbon);
    m_pRibbon =
        static_cast<CTKRibbonBar*>(m_pCommandBars->Add(u"Ribbon", TKBarPosition::Top, RUNTIME_CLASS(CTKRibbonBar)));
    CTKRibbonTab* pTab = m_pRibbon->AddTab(kTabId);
    pTab->SetCaption(u"Home");
    m_pGrouped = pTab->AddGroup(kGroupedId);
    m_pGrouped->SetCaption(u"Grouped");
    for (int i = 0; i < 3; ++i) AddSplit(m_pGrouped, kFirstId + i);
    m_pGrouped->SetControlsGrouping(TRUE);
    CTKRibbonGroup* pPlain = pTab->AddGroup(kPlainId);
    pPlain->SetCaption(u"Plain");
    AddSplit(pPlain, kPlainSplitId)->SetStyle(TKButtonStyle::IconAndCaption);
    m_pFrame->MoveWindow(20, 20, 900, 400);
    Idle();
  }
  ~RibbonGroupsTest() override {
    pv::test::MouseMove(0, 0);
    CTKCommandBars::ClosePopups();
    if (::IsWindow(FrameHwnd())) m_pFrame->m_pCommandBars = nullptr;
    m_pCommandBars.reset();
    if (::IsWindow(FrameHwnd())) m_pFrame->DestroyWindow();
    CTKPaintManager::ReleasePaintManager();
  }

  CTKControl* AddSplit(CTKRibbonGroup* pGroup, int nId) {
    auto* pSplit = static_cast<CTKControlPopup*>(pGroup->AddByType(TKControlType::SplitButtonPopup, nId));
    pSplit->SetCaption(u"Split");
    CTKPopupBar* pDropDown = CTKPopupBar::CreatePopupBar(m_pCommandBars.get());
    pDropDown->GetControls()->AddByType(TKControlType::Button, nId + 50)->SetCaption(u"More");
    pSplit->SetCommandBar(pDropDown);
    pDropDown->InternalRelease();
    pSplit->SetFlags(pSplit->GetFlags() | kTKControlFlagManualUpdate);
    return pSplit;
  }
  void Idle() {
    ::SendMessage(FrameHwnd(), WM_IDLEUPDATECMDUI, TRUE, 0);
    CWnd::SendMessageToDescendants(FrameHwnd(), WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    Layout();
    m_pRibbon->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    pv::test::PumpUntilIdle();
  }
  void HoverAt(CPoint ptClient) {
    ::ClientToScreen(m_pRibbon->GetSafeHwnd(), &ptClient);
    pv::test::MouseMove(ptClient.x, ptClient.y);
    pv::test::PumpUntilIdle();
  }
  CRect RectOf(int nId) const { return m_pRibbon->GetControls()->FindControl(nId)->GetRect(); }
  // The part's colour away from the caption and the arrow: the command
  // part's top-left corner, the drop-down part's top-right corner.
  COLORREF CommandPixel(int nId) const {
    const CRect rc = RectOf(nId);
    return pv::test::WindowPixel(m_pRibbon->GetSafeHwnd(), rc.left + 3, rc.top + 2);
  }
  COLORREF DropDownPixel(int nId) const {
    const CRect rc = RectOf(nId);
    return pv::test::WindowPixel(m_pRibbon->GetSafeHwnd(), rc.right - 3, rc.top + 2);
  }

  Package m_package;
  CTKRibbonBar* m_pRibbon = nullptr;
  CTKRibbonGroup* m_pGrouped = nullptr;
};

TEST_F(RibbonGroupsTest, GroupedSplitButtonsArePiecesOfTheGroupsStrip) {
  for (int i = 0; i < 3; ++i) ASSERT_FALSE(RectOf(kFirstId + i).IsRectEmpty()) << "button " << i << " is laid out";
  ASSERT_LT(RectOf(kFirstId).right, RectOf(kFirstId + 1).left + 1) << "the strip runs along one row";
  ASSERT_EQ(RectOf(kFirstId).top, RectOf(kFirstId + 2).top);

  // Idle, the strip's idle row: left end and centre pieces, the right end
  // on the last button only.
  struct Idle {
    int nId;
    COLORREF clrCommand;
    COLORREF clrDropDown;
  };
  const Idle idle[] = {{kFirstId, Cell(kLeft, 0), Cell(kDropDownCenter, 0)},
                       {kFirstId + 1, Cell(kCenter, 0), Cell(kDropDownCenter, 0)},
                       {kFirstId + 2, Cell(kCenter, 0), Cell(kDropDownRight, 0)}};
  for (const Idle& c : idle) {
    SCOPED_TRACE(c.nId - kFirstId);
    EXPECT_EQ(CommandPixel(c.nId), c.clrCommand);
    EXPECT_EQ(DropDownPixel(c.nId), c.clrDropDown);
    const CRect rc = RectOf(c.nId);
    EXPECT_NE(pv::test::WindowPixel(m_pRibbon->GetSafeHwnd(), rc.left, rc.top), kMagenta) << "the corner is see-through";
  }

  // Under the mouse: the ordinary rows one further down. The command part
  // hot is row 0 (+1), its drop-down beside it row 4 (+1); the drop-down hot
  // is row 0 (+1), the command beside it row 5 (+1).
  struct Hot {
    int nId;
    bool bDropDown;
    COLORREF clrCommand;
    COLORREF clrDropDown;
  };
  const Hot hot[] = {{kFirstId, false, Cell(kLeft, 1), Cell(kDropDownCenter, 5)},
                     {kFirstId, true, Cell(kLeft, 6), Cell(kDropDownCenter, 1)},
                     {kFirstId + 2, false, Cell(kCenter, 1), Cell(kDropDownRight, 5)},
                     {kFirstId + 2, true, Cell(kCenter, 6), Cell(kDropDownRight, 1)}};
  for (const Hot& c : hot) {
    SCOPED_TRACE(::testing::Message() << "button " << c.nId - kFirstId << (c.bDropDown ? " drop-down" : " command"));
    const CRect rc = RectOf(c.nId);
    HoverAt(c.bDropDown ? CPoint(rc.right - 3, rc.CenterPoint().y) : CPoint(rc.left + 4, rc.CenterPoint().y));
    EXPECT_EQ(CommandPixel(c.nId), c.clrCommand);
    EXPECT_EQ(DropDownPixel(c.nId), c.clrDropDown);
    HoverAt(CPoint(2, 2));
  }
}

TEST_F(RibbonGroupsTest, ASplitButtonOfAnUngroupedGroupKeepsTheOrdinaryPictures) {
  const CRect rc = RectOf(kPlainSplitId);
  ASSERT_FALSE(rc.IsRectEmpty());
  HoverAt(CPoint(rc.left + 4, rc.CenterPoint().y));
  EXPECT_EQ(CommandPixel(kPlainSplitId), Cell(kSplit, 0));
  EXPECT_EQ(DropDownPixel(kPlainSplitId), Cell(kSplitDropDown, 4));
  // And once the group's controls are grouped, the strip's.
  HoverAt(CPoint(2, 2));
  m_pGrouped->SetControlsGrouping(FALSE);
  Idle();
  const CRect rcFirst = RectOf(kFirstId);
  HoverAt(CPoint(rcFirst.left + 4, rcFirst.CenterPoint().y));
  EXPECT_EQ(CommandPixel(kFirstId), Cell(kSplit, 0)) << "ungrouped, the ordinary picture";
}

}  // namespace
}  // namespace ribbontheme_groups_test
