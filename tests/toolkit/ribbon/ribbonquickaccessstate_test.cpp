// The quick-access toolbar's stored form: its controls and defaults come
// back onto a new ribbon's toolbar (and into its bar, drawn), and a damaged
// store leaves the toolbar as it was.
#include "tests/toolkit/ribbon/ribbon_state_file.h"
#include "tests/toolkit/ribbon/ribbon_support.h"
#include "toolkit/common/propexchange.h"
#include "toolkit/common/propexchange_backends.h"
#include "toolkit/ribbon/ribbonquickaccess.h"

namespace ribbontest {
namespace {

class RibbonQuickAccessStateTest : public RibbonTest {
 protected:
  RibbonQuickAccessStateTest() {
    BuildTestRibbon();
  }

  void Store(CTKRibbonBar* pRibbon) { m_file.Store(pRibbon, m_pCommandBars.get()); }
  // FALSE when the load was refused.
  bool Load(CTKRibbonBar* pRibbon) { return m_file.Load(pRibbon, m_pCommandBars.get()); }
  static std::vector<int> Ids(CTKControls* pControls) {
    std::vector<int> ids;
    for (int i = 0; pControls && i < pControls->GetCount(); ++i) ids.push_back(pControls->GetAt(i)->GetID());
    return ids;
  }
  void AddTo(CTKRibbonBar* pRibbon, UINT nId) {
    CTKControl* pControl = pRibbon->GetQuickAccessControls()->AddByType(TKControlType::Button, static_cast<int>(nId));
    pControl->SetFlags(pControl->GetFlags() | kTKControlFlagManualUpdate);
  }
  void LayOut(CTKRibbonBar* pRibbon) {
    pRibbon->OnRecalcLayout();
    Idle();
    pRibbon->RecalcRibbonLayout();
    ::UpdateWindow(pRibbon->GetSafeHwnd());
  }

  RibbonStateFile m_file{u"tkribbonquickaccess.ini"};
};

TEST_F(RibbonQuickAccessStateTest, TheToolbarComesBackOntoANewRibbonAndIsDrawn) {
  AddTo(m_pRibbon, ID_CUT);
  AddTo(m_pRibbon, ID_COPY);
  m_pRibbon->GetQuickAccessControls()->CreateOriginalControls();
  AddTo(m_pRibbon, ID_PASTE);
  m_pRibbon->SetQuickAccessBelow(TRUE);
  Store(m_pRibbon);

  // A ribbon as the program builds it at the next start, then loaded.
  auto* pLoaded =
      static_cast<CTKRibbonBar*>(m_pCommandBars->Add(u"Loaded", TKBarPosition::Top, RUNTIME_CLASS(CTKRibbonBar)));
  pLoaded->AddTab(IDT_HOME)->AddGroup(IDG_CLIPBOARD);
  AddTo(pLoaded, ID_FIND);
  ASSERT_TRUE(Load(pLoaded));
  CTKRibbonQuickAccessControls* pQuickAccess = pLoaded->GetQuickAccessControls();
  const std::vector<int> expected = {static_cast<int>(ID_CUT), static_cast<int>(ID_COPY), static_cast<int>(ID_PASTE)};
  EXPECT_EQ(Ids(pQuickAccess), expected);
  const std::vector<int> defaults = {static_cast<int>(ID_CUT), static_cast<int>(ID_COPY)};
  EXPECT_EQ(Ids(pQuickAccess->GetOriginalControls()), defaults);
  EXPECT_TRUE(pLoaded->IsQuickAccessBelow());
  LayOut(pLoaded);
  for (int i = 0; i < pQuickAccess->GetCount(); ++i) {
    CTKControl* pControl = pQuickAccess->GetAt(i);
    EXPECT_EQ(pControl->GetParent(), pLoaded);
    ASSERT_TRUE(pControl->IsVisible()) << i;
    EXPECT_GE(pControl->GetRect().top, pLoaded->GetGroupsRect().bottom) << "below the groups";
    EXPECT_GE(cbtest::PixelsOfColour(pLoaded, pControl->GetRect(), RGB(255, 255, 255)), 16 * 16 / 2) << i;
  }
#ifndef NDEBUG
  EXPECT_EQ(pLoaded->CheckInvariants(), "");
#endif
}

// In a keyed store each entry stands alone: one whose class this program
// does not make as a control is dropped, and its neighbours come back. The
// ribbon says so, for its owner to keep the store; a whole one says nothing.
TEST_F(RibbonQuickAccessStateTest, AnEntryOfAClassItCannotMakeIsDroppedAndItsNeighboursKept) {
  struct Case {
    const char* what;
    const char16_t* value;
  };
  const Case cases[] = {
      {"a tab where a control belongs", u"CTKRibbonTab"},
      {"a class nobody knows", u"CNoSuchControl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTKRibbonQuickAccessControls* pQuickAccess = m_pRibbon->GetQuickAccessControls();
    pQuickAccess->RemoveAll();
    AddTo(m_pRibbon, ID_CUT);
    AddTo(m_pRibbon, ID_COPY);
    AddTo(m_pRibbon, ID_FIND);
    const int nControls = m_pRibbon->GetControlCount();
    // A store of three controls, the second one's class damaged.
    Store(m_pRibbon);
    ::WritePrivateProfileStringW(u"Ribbon\\QuickAccessControls\\Control1", u"Class", c.value, m_file.Path());
    EXPECT_TRUE(Load(m_pRibbon));
    EXPECT_EQ(m_pRibbon->GetQuickAccessControls(), pQuickAccess);
    const std::vector<int> kept = {static_cast<int>(ID_CUT), static_cast<int>(ID_FIND)};
    EXPECT_EQ(Ids(m_pRibbon->GetQuickAccessControls()), kept);
    EXPECT_EQ(m_pRibbon->GetControlCount(), nControls - 1);
    EXPECT_FALSE(m_pRibbon->GetLoadProblem().IsEmpty());
    ExpectRibbonSane();
    Store(m_pRibbon);
    EXPECT_TRUE(Load(m_pRibbon));
    EXPECT_TRUE(m_pRibbon->GetLoadProblem().IsEmpty());
  }
}

}  // namespace
}  // namespace ribbontest
