// The docking looks' factory, colour table, caption metrics, and the
// automatic tab colours of panes.
#include <memory>

#include "tests/toolkit/docking/docking_look_support.h"
#include "toolkit/docking/dockingpanedefaulttheme.h"
#include "toolkit/docking/dockingpanemanager.h"
#include "toolkit/docking/dockingpanegripperedtheme.h"
#include "toolkit/docking/dockingpanevisualstudio2003theme.h"
#include "toolkit/docking/dockingpanevisualstudio2005beta1theme.h"

namespace docktest {
namespace {

using namespace TKDockingPanePaintThemes;

// Holds the one reference CreateTheme gives.
struct LookRef {
  explicit LookRef(CTKDockingPanePaintManager* p) : look(p) {}
  ~LookRef() { look->InternalRelease(); }
  LookRef(const LookRef&) = delete;
  LookRef& operator=(const LookRef&) = delete;
  CTKDockingPanePaintManager* operator->() const { return look; }
  CTKDockingPanePaintManager* look;
};

class PaintManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { pvtest::ResetDesktop(); }
  void TearDown() override { pvtest::ResetDesktop(); }
};

TEST_F(PaintManagerTest, FactoryByStoredNumber) {
  struct Case {
    int number;
    int stored;  // the number the look keeps
    bool (*is)(CTKDockingPanePaintManager*);
  };
  auto isDefault = [](CTKDockingPanePaintManager* p) {
    return typeid(*p) == typeid(CTKDockingPaneDefaultTheme);
  };
  auto isGrippered = [](CTKDockingPanePaintManager* p) {
    return typeid(*p) == typeid(CTKDockingPaneGripperedTheme);
  };
  auto isVs2003 = [](CTKDockingPanePaintManager* p) {
    return typeid(*p) == typeid(CTKDockingPaneVisualStudio2003Theme);
  };
  auto isVs2005 = [](CTKDockingPanePaintManager* p) {
    return typeid(*p) == typeid(CTKDockingPaneVisualStudio2005Beta1Theme);
  };
  const Case cases[] = {
      {0, 0, isDefault},
      {4, 4, isGrippered},
      {1, 1, isVs2003},
      {6, 6, isVs2005},
  };
  for (const Case& c : cases) {
    LookRef look(CTKDockingPanePaintManager::CreateTheme(TKDockingPaneThemeFromNumber(c.number).value()));
    EXPECT_TRUE(c.is(look.look)) << c.number;
    EXPECT_EQ(TKDockingPaneThemeNumber(look->GetTheme()), c.stored) << c.number;
  }
  EXPECT_EQ(TKDockingPaneThemeFromNumber(18), TKDockingPaneTheme::Office2007Visio);
  // A number no look has is refused: the caller picks the look it falls back to.
  for (const int nUnknown : {-5, -1, 19, 1000})
    EXPECT_FALSE(TKDockingPaneThemeFromNumber(nUnknown).has_value()) << nUnknown;
}

// A manager's look is the default one until another is set, whether it is
// asked for before or after; a look set first is the one it keeps.
TEST_F(PaintManagerTest, ManagerLookIsTheDefaultUntilOneIsSet) {
  {
    CTKDockingPaneManager manager;
    EXPECT_EQ(TKDockingPaneThemeNumber(manager.GetCurrentTheme()), 0);
    CTKDockingPanePaintManager* look = manager.GetPaintManager();
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(typeid(*look), typeid(CTKDockingPaneDefaultTheme));
    EXPECT_EQ(manager.GetPaintManager(), look) << "made once";
    EXPECT_GT(look->GetCaptionHeight(), 0) << "its metrics are made with it";
    manager.SetTheme(TKDockingPaneTheme::VisualStudio2005Beta1);
    EXPECT_EQ(TKDockingPaneThemeNumber(manager.GetCurrentTheme()), 6);
  }
  {
    CTKDockingPaneManager manager;
    manager.SetTheme(TKDockingPaneTheme::Grippered);
    const auto& look = *manager.GetPaintManager();
    EXPECT_EQ(typeid(look), typeid(CTKDockingPaneGripperedTheme));
    EXPECT_EQ(TKDockingPaneThemeNumber(manager.GetCurrentTheme()), 4);
  }
}

TEST_F(PaintManagerTest, ColourTableAndValues) {
  LookRef look(CTKDockingPanePaintManager::CreateTheme(TKDockingPaneTheme::Default));
  for (int index : {0, 5, 15, 30, 52, 62})
    EXPECT_EQ(look->GetColor(index), GetColorManager()->GetColor(index)) << index;
  // Anything above the table is a colour itself.
  EXPECT_EQ(look->GetColor(63), 63u);
  EXPECT_EQ(look->GetColor(static_cast<int>(RGB(1, 2, 3))), RGB(1, 2, 3));
  const int indexes[] = {15, 70};
  const COLORREF colors[] = {RGB(9, 9, 9), RGB(8, 8, 8)};
  look->SetColors(2, indexes, colors);
  EXPECT_EQ(look->GetColor(15), RGB(9, 9, 9));
  EXPECT_EQ(look->GetColor(70), 70u);  // not an entry: nothing written
  look->RefreshMetrics();                // a refresh rebuilds the table
  EXPECT_EQ(look->GetColor(15), GetColorManager()->GetColor(15));
  EXPECT_EQ(CTKDockingPanePaintManager::BlendPerMille(RGB(200, 0, 0), RGB(0, 0, 200), 205), RGB(41, 0, 159));
}

TEST_F(PaintManagerTest, CaptionHeightNeverBelowThirteenPlusSpacing) {
  LookRef look(CTKDockingPanePaintManager::CreateTheme(TKDockingPaneTheme::Default));
  LOGFONTW lf{};
  lf.lfHeight = -4;
  std::copy_n(u"Arial", 6, lf.lfFaceName);
  look->SetCaptionFont(&lf, FALSE);
  EXPECT_EQ(look->GetCaptionHeight(), 13 + 5);
  // The turned caption font is never smaller than 11 pixels.
  LOGFONTW vertical{};
  look->GetCaptionVerticalFont()->GetLogFont(&vertical);
  EXPECT_EQ(vertical.lfHeight, -11);
  EXPECT_EQ(vertical.lfEscapement, 2700);

  lf.lfHeight = -30;
  look->SetCaptionFont(&lf, FALSE);
  EXPECT_GT(look->GetCaptionHeight(), 13 + 5);
}

class ItemColorTest : public LookTest {};

// A pane's automatic tab colour is one of the eight the tab colour sets
// know, for negative ids too.
TEST_F(ItemColorTest, AutomaticColours) {
  struct Case {
    int id;
    COLORREF expected;
  };
  m_pManager->SetTheme(TKDockingPaneTheme::VisualStudio2005Beta1);
  CTKDockingPane* pFirst = nullptr;
  for (const Case& c : {Case{4000, 0x1000000}, Case{4004, 0x1000004}, Case{-3, 0x1000005}}) {
    CTKDockingPane* pPane = MakePane(c.id, u"pane", kWorkFill, TKDockingDirection::Left);
    EXPECT_EQ(pPane->GetItemColor(), c.expected) << c.id;
    if (pFirst) m_pManager->AttachPane(pPane, pFirst);
    else pFirst = pPane;
  }
  Layout()->RemoveEmptyNodes();
  RunLayout();
  // The tabs turn them into the automatic colours, not near-white RGB.
  CTKDockingPaneTabbedContainer* pContainer = ContainerOf(4000);
  ASSERT_EQ(pContainer->GetItemCount(), 3);
  for (int i = 0; i < 3; ++i) {
    const int id = reinterpret_cast<CTKDockingPane*>(pContainer->GetItem(i)->GetData())->GetID();
    const int slot = id == 4000 ? 0 : id == 4004 ? 4 : 5;
    EXPECT_EQ(pContainer->GetItem(i)->GetColor(), pContainer->GetAutomaticColor(slot)) << id;
  }
  // A set tab colour and a window's own answer come first.
  pFirst->SetTabColor(RGB(1, 2, 3));
  EXPECT_EQ(pFirst->GetItemColor(), RGB(1, 2, 3));
}

}  // namespace
}  // namespace docktest
