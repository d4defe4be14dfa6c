// The ribbon's stored form: what a save holds comes back key by key, and a
// store that names a class the ribbon does not expect is refused whole,
// leaving the ribbon as it was built.
#include <algorithm>
#include <cstdio>
#include <vector>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/base/archive.h"
#include "platform/base/cstring.h"
#include "platform/base/file.h"
#include "platform/system/files.h"
#include "tests/toolkit/ribbon/ribbon_state_file.h"
#include "tests/toolkit/ribbon/ribbon_support.h"
#include "toolkit/common/propexchange.h"
#include "toolkit/common/propexchange_backends.h"

namespace ribbontest {
namespace {

// The ribbon built by the fixture is the source of every save, and a second one from NewRibbon
// takes the load. Outline turns either into text, so that a round trip or a refused load can be
// judged by comparing two strings. The archive test goes through memory and leaves m_file alone.
class RibbonExchangeTest : public RibbonTest {
 protected:
  RibbonExchangeTest() {
    BuildTestRibbon();
    m_pRibbon->SetCustomizable(TRUE);
  }

  void Store(CTKRibbonBar* pRibbon) { m_file.Store(pRibbon, m_pCommandBars.get()); }
  // FALSE when the load was refused.
  bool Load(CTKRibbonBar* pRibbon) { return m_file.Load(pRibbon, m_pCommandBars.get()); }
  // Changes one key in the stored file behind the ribbon's back and leaves the other keys as
  // saved.
  void WriteKey(const char16_t* section, const char16_t* key, const char16_t* value) {
    ::WritePrivateProfileStringW(section, key, value, m_file.Path());
  }
  // The cast holds because the bars are asked for exactly this runtime class. The new ribbon gets
  // no test tabs, so a caller adds what it needs.
  CTKRibbonBar* NewRibbon() {
    auto* pRibbon = static_cast<CTKRibbonBar*>(
        m_pCommandBars->Add(u"Loaded", TKBarPosition::Top, RUNTIME_CLASS(CTKRibbonBar)));
    pRibbon->SetCustomizable(TRUE);
    return pRibbon;
  }
  // Everything a user sees of the tabs, groups and controls, as text.
  static std::string Outline(CTKRibbonBar* pRibbon) {
    std::ostringstream out;
    out << "sel=" << pRibbon->GetCurSel() << " min=" << pRibbon->IsMinimized()
        << " below=" << pRibbon->IsQuickAccessBelow() << "\n";
    // Tabs, groups and controls are listed in index order, so a changed order shows as a
    // difference just as a missing item does.
    for (int t = 0; t < pRibbon->GetTabCount(); ++t) {
      CTKRibbonTab* pTab = pRibbon->GetTab(t);
      out << "tab " << pTab->GetID() << " '" << CStringA(pTab->GetCaption()).GetString() << "' tip '"
          << CStringA(pTab->GetTooltip()).GetString() << "' color " << pTab->GetContextColor() << " '"
          << CStringA(pTab->GetContextCaption()).GetString() << "' visible " << pTab->IsVisible() << "\n";
      CTKRibbonGroups* pGroups = pTab->GetGroups();
      for (int g = 0; g < pGroups->GetCount(); ++g) {
        CTKRibbonGroup* pGroup = pGroups->GetAt(g);
        out << "  group " << pGroup->GetID() << " '" << CStringA(pGroup->GetCaption()).GetString() << "' icon "
            << pGroup->GetIconId() << " option " << pGroup->IsOptionButtonVisible() << " grouping "
            << pGroup->IsControlsGrouping() << " centering " << pGroup->IsControlsCentering() << ":";
        // Controls go in by ID and group mark alone: " 101 102+" means that the second begins a
        // group. A control's caption or flags would have to be checked apart.
        for (int i = 0; i < pGroup->GetCount(); ++i)
          out << " " << pGroup->GetAt(i)->GetID() << (pGroup->GetAt(i)->GetBeginGroup() ? "+" : "");
        out << "\n";
      }
    }
    return out.str();
  }

  RibbonStateFile m_file{u"tkribbonexchange.ini"};
};

TEST_F(RibbonExchangeTest, ASaveComesBackKeyByKey) {
  // Values other than the defaults, so that every key is written.
  CTKRibbonTab* pView = m_pRibbon->GetTab(1);
  pView->SetContextColor(static_cast<int>(TKRibbonContextColor::Green));
  pView->SetContextCaption(u"Picture Tools");
  pView->SetTooltip(u"Views");
  CTKRibbonGroup* pFont = m_pRibbon->FindGroup(IDG_FONT);
  pFont->ShowOptionButton(TRUE);
  pFont->SetIconId(ID_BOLD);
  m_pRibbon->FindGroup(IDG_SHOW)->SetControlsGrouping(TRUE);
  m_pRibbon->FindGroup(IDG_EDIT)->SetControlsCentering(TRUE);
  m_pRibbon->SetCurSel(1);
  Idle();
  // Taken before the save, so the loaded ribbon is held against the state that was set up above.
  const std::string expected = Outline(m_pRibbon);
  Store(m_pRibbon);

  // It starts without the test's tabs, so whatever matches the outline has come from the store.
  CTKRibbonBar* pLoaded = NewRibbon();
  ASSERT_TRUE(Load(pLoaded));
  EXPECT_EQ(Outline(pLoaded), expected);
#ifndef NDEBUG
  EXPECT_EQ(pLoaded->CheckInvariants(), "");
#endif
  // The loaded tab's groups show, the others' do not.
  EXPECT_EQ(pLoaded->GetCurSel(), 1);
  // Hide flags are not part of the outline, so they are checked on one control of each tab.
  EXPECT_EQ(pLoaded->FindGroup(IDG_SHOW)->GetAt(0)->GetHideFlags() & kTKHideRibbonTab, 0u);
  EXPECT_NE(pLoaded->FindGroup(IDG_CLIPBOARD)->GetAt(0)->GetHideFlags() & kTKHideRibbonTab, 0u);
}

TEST_F(RibbonExchangeTest, AStoreNamingAForeignClassIsRefusedAndTheRibbonStaysAsBuilt) {
  Store(m_pRibbon);
  CTKRibbonBar* pLoaded = NewRibbon();
  // A tab and group that differ from the stored ones, so that even a partly applied load would
  // change the outline.
  CTKRibbonTab* pTab = pLoaded->AddTab(IDT_PLAIN);
  pTab->AddGroup(IDG_SHOW);
  Idle();
  const std::string before = Outline(pLoaded);
  // The bar's own count catches controls that a refused load left in the bar but in no group,
  // which the outline cannot show.
  const int nControls = pLoaded->GetControlCount();

  struct Case {
    const char* name;
    const char16_t* section;
    // Null for the case that writes a SystemButton flag instead of a class name.
    const char16_t* value;
  };
  // Each a class the runtime knows and could make, in a list that expects
  // another.
  const Case cases[] = {
      {"a group where a tab belongs", u"Ribbon\\Tabs\\Tab1", u"CTKRibbonGroup"},
      {"a control where a tab belongs", u"Ribbon\\Tabs\\Tab0", u"CTKControlButton"},
      {"a tab where a group belongs", u"Ribbon\\Tabs\\Tab0\\Groups\\Group2", u"CTKRibbonTab"},
      {"a tab where a control belongs", u"Ribbon\\Tabs\\Tab0\\Groups\\Group1\\Controls\\Control4", u"CTKRibbonTab"},
      {"a class nobody knows", u"Ribbon\\Tabs\\Tab1\\Groups\\Group0", u"CNoSuchClass"},
      {"a system button", u"Ribbon\\SystemButton", nullptr},
  };
  for (const Case& c : cases) {
    // Saving again puts back the class name the previous case overwrote, so that each refusal is
    // down to a single wrong key.
    Store(m_pRibbon);
    if (c.value) WriteKey(c.section, u"Class", c.value);
    else WriteKey(c.section, u"SystemButton", u"1");
    EXPECT_FALSE(Load(pLoaded)) << c.name;
    // Some wrong classes sit below entries that are good themselves, such as Control4 under Tab0
    // and Group1; a loader that applied items as it read them would leave traces here.
    EXPECT_EQ(Outline(pLoaded), before) << c.name;
    EXPECT_EQ(pLoaded->GetControlCount(), nControls) << c.name;
#ifndef NDEBUG
    EXPECT_EQ(pLoaded->CheckInvariants(), "") << c.name;
#endif
  }
  // The same store untouched loads.
  Store(m_pRibbon);
  // The ribbon that refused every case must still accept a good store, which replaces its own tab
  // and group.
  EXPECT_TRUE(Load(pLoaded));
  EXPECT_EQ(Outline(pLoaded), Outline(m_pRibbon));
}

TEST_F(RibbonExchangeTest, ATruncatedArchiveIsRefusedWholeAtEveryLength) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    CTKPropExchangeArchive px(ar);
    m_pRibbon->DoPropExchange(&px);
    // Closing flushes the archive's buffer into the memory file; the length taken below has to
    // include that tail.
    ar.Close();
  }
  std::vector<BYTE> bytes(static_cast<size_t>(file.GetLength()));
  // Writing left the position at the end, where a read would return nothing.
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  ASSERT_GT(bytes.size(), 100u);
  CTKRibbonBar* pLoaded = NewRibbon();
  pLoaded->AddTab(IDT_PLAIN)->AddGroup(IDG_SHOW);
  const std::string before = Outline(pLoaded);
  // Samples about a hundred cuts rather than each byte: 1000 bytes give a step of 10 and the
  // lengths 0, 10 and so on up to 990. The full length is never tried, as it would load.
  const size_t nStep = std::max<size_t>(1, bytes.size() / 97);
  for (size_t n = 0; n < bytes.size(); n += nStep) {
    bool bLoaded = true;
    try {
      // Only the first n bytes are visible to the archive, so reading past the cut throws; at 0
      // the store is empty.
      CMemFile in(bytes.data(), static_cast<UINT>(n));
      CArchive ar(&in, CArchive::load);
      CTKPropExchangeArchive px(ar);
      pLoaded->DoPropExchange(&px);
    } catch (CException* e) {
      // Framework exceptions are thrown by pointer and must be released with Delete by whoever
      // catches them.
      e->Delete();
      bLoaded = false;
    }
    EXPECT_FALSE(bLoaded) << n;
    // The same ribbon goes through all the cuts, so anything one failed load leaves behind would
    // fail the later rounds as well.
    EXPECT_EQ(Outline(pLoaded), before) << n;
#ifndef NDEBUG
    EXPECT_EQ(pLoaded->CheckInvariants(), "") << n;
#endif
  }
}

}  // namespace
}  // namespace ribbontest
