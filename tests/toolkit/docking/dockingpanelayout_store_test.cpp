// Storing a layout: the sections and keys it writes, key by key, and
// loading them back.
#include <functional>

#include "platform/base/archive.h"
#include "platform/base/file.h"
#include "tests/toolkit/docking/docking_test_support.h"
#include "tests/toolkit/docking/layout_ini_support.h"
#include "toolkit/common/registrymanager.h"

namespace docktest {
namespace {

// Works on layouts held by a live manager: stores them as INI sections, compares those with
// expected ones, and loads them back. The usual path is StoreCopy: GetLayout clones the live tree
// into a detached layout, an optional edit alters the clone, the invariants are checked, and
// m_file stores it and reads it back as sections. m_file keeps what was written, so a test can
// load it into a second layout afterwards or rewrite it first. The archive and profile tests go
// round m_file, through Serialize and through Save and Load.
class LayoutStoreTest : public DockingTest {
 protected:
  // Work View and Date View as tabs of one container left of the client.
  void TwoPanesInOneContainer() {
    CTKDockingPane* pWork = m_pManager->CreatePane(4000, PaneRect(), TKDockingDirection::Left);
    CTKDockingPane* pDate = m_pManager->CreatePane(4004, PaneRect(), TKDockingDirection::Right, pWork);
    pWork->SetTitle(u"Work View");
    pDate->SetTitle(u"Date View");
    // pDate was created in a container of its own; attaching moves it into pWork's, where it
    // becomes the selected tab. The container it left stays empty in the live tree, but the stored
    // copies have no section for it.
    m_pManager->AttachPane(pDate, pWork);
  }
  // Stores a copy of the live layout, as the program does at close; `edit`
  // changes the copy first.
  IniSections StoreCopy(const std::function<void(CTKDockingPaneLayout&)>& edit = nullptr) {
    CTKDockingPaneLayout detached(m_pManager.get());
    m_pManager->GetLayout(&detached);
    // The edit runs before the invariant check, so an edit that breaks the tree fails here and not
    // in a later load.
    if (edit) edit(detached);
    EXPECT_EQ(LayoutInvariants(&detached), "");
    EXPECT_TRUE(m_file.Store(&detached));
    return m_file.Read();
  }
  LayoutFile m_file;
};

TEST_F(LayoutStoreTest, AFreshLayoutIsTheClientInTheTopSplitter) {
  CTKDockingPaneLayout detached(m_pManager.get());
  EXPECT_TRUE(m_file.Store(&detached));
  // In a section, "Pane-N" is a child slot and its value the number of another section. Slot 1 of
  // the splitter in section 2 holds 1, the client's section, and Summary names both by the same
  // numbers.
  const IniSections expected = {
      {"Summary", {{"Panes", "2"}, {"TopContainer", "2"}, {"Client", "1"}}},
      {"Pane-1", {{"Type", "4"}}},
      {"Pane-2", {{"Type", "2"}, {"Horiz", "1"}, {"Panes", "1"}, {"Pane-1", "1"}}},
  };
  const IniSections stored = m_file.Read();
  EXPECT_EQ(Dump(stored), Dump(expected));
  // "Schema" is the default one: not written, so the layout's own section
  // holds nothing.
  EXPECT_EQ(stored.count(""), 0u);
}

TEST_F(LayoutStoreTest, PanesAreNumberedFirstAndContainersFollowInListOrder) {
  TwoPanesInOneContainer();
  // The copy lists the top splitter, then the container, its panes and the
  // client, in the order it cloned them.
  const IniSections expected = {
      {"Summary", {{"Panes", "5"}, {"TopContainer", "3"}, {"Client", "5"}}},
      {"Pane-1",
       {{"Type", "0"}, {"Title", "Work View\\n\\n"}, {"ID", "4000"}, {"DockingCX", "300"}, {"DockingCY", "120"},
        {"DockingHolder", "4"}, {"LastHolder", "4"}}},
      {"Pane-2",
       {{"Type", "0"}, {"Title", "Date View\\n\\n"}, {"ID", "4004"}, {"DockingCX", "300"}, {"DockingCY", "120"},
        {"DockingHolder", "4"}, {"LastHolder", "4"}}},
      {"Pane-3", {{"Type", "2"}, {"Horiz", "1"}, {"Panes", "2"}, {"Pane-1", "4"}, {"Pane-2", "5"}}},
      {"Pane-4",
       {{"Type", "1"}, {"DockingCX", "300"}, {"DockingCY", "120"}, {"Panes", "2"}, {"Selected", "2"}, {"Pane-1", "1"},
        {"Pane-2", "2"}}},
      {"Pane-5", {{"Type", "4"}}},
  };
  // Section numbers serve as references in both directions: each pane names 4 as its holder, and
  // section 4 lists 1 and 2 as its children. Type 0 is a pane, 1 a tabbed container, 2 a splitter
  // and 4 the client.
  EXPECT_EQ(Dump(StoreCopy()), Dump(expected));
}

TEST_F(LayoutStoreTest, AClosedPaneIsStoredWithItsHolders) {
  TwoPanesInOneContainer();
  // Closing takes the pane out of its container but leaves its entry in the pane list, so it still
  // gets section 2 and the container is still section 4.
  m_pManager->ClosePane(m_pManager->FindPane(4004));
  const IniSections stored = StoreCopy();
  EXPECT_EQ(stored.at("Pane-2").at("ID"), "4004");
  EXPECT_EQ(stored.at("Pane-2").at("DockingHolder"), "4");
  EXPECT_EQ(stored.at("Pane-4").at("Panes"), "1");
  EXPECT_EQ(stored.at("Pane-4").at("Pane-1"), "1");
  // The slot key must be absent, not merely beyond the count in "Panes".
  EXPECT_EQ(stored.at("Pane-4").count("Pane-2"), 0u);
}

// What the user set on a tab survives the copy the program saves at close,
// and a saved layout applied again gives it back to the live panes.
TEST_F(LayoutStoreTest, ACopyKeepsTabColoursAndHelpIds) {
  TwoPanesInOneContainer();
  CTKDockingPane* pWork = m_pManager->FindPane(4000);
  CTKDockingPane* pDate = m_pManager->FindPane(4004);
  // Set on the live panes, not through StoreCopy's edit, so the values have to pass through
  // GetLayout's cloning to reach the file.
  pWork->SetTabColor(RGB(200, 10, 10));
  pDate->SetHelpID(321);
  const IniSections stored = StoreCopy();
  EXPECT_EQ(stored.at("Pane-1").at("TabColor"), std::to_string(RGB(200, 10, 10)));
  EXPECT_EQ(stored.at("Pane-1").count("HelpId"), 0u);
  EXPECT_EQ(stored.at("Pane-2").at("HelpId"), "321");
  EXPECT_EQ(stored.at("Pane-2").count("TabColor"), 0u);

  // Clears both values on the live panes; without this the last two checks would pass even if the
  // load brought nothing back.
  pWork->SetTabColor(static_cast<COLORREF>(-1));
  pDate->SetHelpID(0);
  CTKDockingPaneLayout loaded(m_pManager.get());
  ASSERT_TRUE(m_file.Load(&loaded));
  // Load fills only the detached layout; SetLayout is the step that applies it to the live panes,
  // which are then looked up again by ID.
  ASSERT_TRUE(m_pManager->SetLayout(&loaded));
  EXPECT_EQ(Sanity(), "");
  EXPECT_EQ(m_pManager->FindPane(4000)->GetTabColor(), RGB(200, 10, 10));
  EXPECT_EQ(m_pManager->FindPane(4004)->GetHelpID(), 321u);
}

TEST_F(LayoutStoreTest, WhatIsStoredLoadsBackAsTheSameTree) {
  TwoPanesInOneContainer();
  // The values are set on the clone alone, so finding them in the loaded layout shows that they
  // came from the file.
  StoreCopy([](CTKDockingPaneLayout& copy) {
    CTKDockingPane* pWork = copy.GetPaneList()[0].pPane;
    pWork->SetTabColor(RGB(1, 2, 3));
    pWork->SetTag(77);
    pWork->SetOptions(OptNoClose | OptNoHide);
  });
  CTKDockingPaneLayout loaded(m_pManager.get());
  ASSERT_TRUE(m_file.Load(&loaded));
  EXPECT_EQ(DescribeLayout(&loaded), "H(T[4000,4004*],C)");
  EXPECT_EQ(LayoutInvariants(&loaded), "");
  ASSERT_EQ(loaded.GetPaneList().size(), 2u);
  CTKDockingPane* pLoaded = loaded.GetPaneList()[0].pPane;
  EXPECT_EQ(pLoaded->GetTitle(), CString(u"Work View"));
  EXPECT_EQ(pLoaded->GetTabColor(), RGB(1, 2, 3));
  EXPECT_EQ(pLoaded->GetTag(), 77u);
  EXPECT_EQ(pLoaded->GetOptions(), static_cast<DWORD>(OptNoClose | OptNoHide));
  EXPECT_EQ(pLoaded->GetDockingSize(), CSize(300, 120));
  // The holder was stored as a section number; it must resolve to the loaded layout's own
  // container.
  EXPECT_EQ(loaded.GetPaneList()[0].pDockingHolder, pLoaded->GetContainer());
}

TEST_F(LayoutStoreTest, OlderSchemasLeaveOutTheKeysTheyDidNotHave) {
  struct Case {
    int schema;
    bool paneKeysRead;  // "TabColor", "HelpId" and "Tag"
    bool maximizedRead;
  };
  // The schemas stand on both sides of each threshold: pane keys are read from 10 on, "Maximized"
  // from 33 on. With 32, for example, the tab colour loads but the container is not maximized.
  const Case cases[] = {{9, false, false}, {10, true, false}, {32, true, false}, {33, true, true}, {38, true, true}};
  TwoPanesInOneContainer();
  const IniSections stored = StoreCopy([](CTKDockingPaneLayout& copy) {
    CTKDockingPane* pWork = copy.GetPaneList()[0].pPane;
    pWork->SetTabColor(RGB(9, 9, 9));
    pWork->SetHelpID(55);
    pWork->SetTag(66);
  });
  // Makes sure the keys are in the file, or a value missing after the load would prove nothing
  // about the schema.
  ASSERT_EQ(stored.at("Pane-1").at("HelpId"), "55");
  ASSERT_EQ(stored.at("Pane-1").at("Tag"), "66");
  for (const Case& c : cases) {
    IniSections edited = stored;
    // Each round writes the same keys and changes just the schema number, so a difference in the
    // result comes from the reader.
    edited[""]["Schema"] = std::to_string(c.schema);
    edited["Pane-4"]["Maximized"] = "1";
    m_file.Write(edited);
    CTKDockingPaneLayout loaded(m_pManager.get());
    ASSERT_TRUE(m_file.Load(&loaded)) << c.schema;
    CTKDockingPane* pLoaded = loaded.GetPaneList()[0].pPane;
    // Comparing the match with the flag tests both directions: for schema 9 the colour must differ
    // from RGB(9, 9, 9), for 10 it must equal it.
    EXPECT_EQ(pLoaded->GetTabColor() == RGB(9, 9, 9), c.paneKeysRead) << c.schema;
    EXPECT_EQ(pLoaded->GetHelpID() == 55u, c.paneKeysRead) << c.schema;
    EXPECT_EQ(pLoaded->GetTag() == 66u, c.paneKeysRead) << c.schema;
    EXPECT_EQ(pLoaded->GetParentTabbedContainer()->IsMaximized() != FALSE, c.maximizedRead) << c.schema;
    EXPECT_EQ(LayoutInvariants(&loaded), "") << c.schema;
  }
}

TEST_F(LayoutStoreTest, ArchivesCarryTheSameValuesWithoutKeys) {
  TwoPanesInOneContainer();
  CTKDockingPaneLayout detached(m_pManager.get());
  m_pManager->GetLayout(&detached);
  CMemFile file;
  {
    // The inner scope destroys the archive before the file is rewound, because CArchive buffers
    // its output and writes the rest when it closes.
    CArchive ar(&file, CArchive::store);
    detached.Serialize(ar);
  }
  file.SeekToBegin();
  CTKDockingPaneLayout loaded(m_pManager.get());
  {
    CArchive ar(&file, CArchive::load);
    loaded.Serialize(ar);
  }
  EXPECT_EQ(DescribeLayout(&loaded), "H(T[4000,4004*],C)");
  EXPECT_EQ(LayoutInvariants(&loaded), "");
}

// The application's registry key for one test.
class AppRegistryScope {
 public:
  AppRegistryScope() {
    TKSetAppProfileNamesProvider([](CString& key, CString& profile) {
      key = u"TestCo";
      profile = u"Planner";
    });
  }
  // The provider is set through a free function and would outlive this object, so it is taken back
  // here.
  ~AppRegistryScope() { TKSetAppProfileNamesProvider(nullptr); }
  AppRegistryScope(const AppRegistryScope&) = delete;
  AppRegistryScope& operator=(const AppRegistryScope&) = delete;

 private:
  // As a member it is built before the constructor's body and destroyed after the destructor's, so
  // the provider is in place only while these settings exist.
  pvtest::SettingsHome m_settings{"dock-layout"};
};

TEST_F(LayoutStoreTest, SavedUnderItsNameInTheProfileAndLoadedBack) {
  AppRegistryScope registry;
  TwoPanesInOneContainer();
  {
    CTKDockingPaneLayout detached(m_pManager.get());
    m_pManager->GetLayout(&detached);
    EXPECT_TRUE(detached.Save(u"NormalLayout"));
  }
  CTKDockingPaneLayout loaded(m_pManager.get());
  EXPECT_TRUE(loaded.Load(u"NormalLayout"));
  EXPECT_EQ(DescribeLayout(&loaded), "H(T[4000,4004*],C)");
  // A name that was not saved makes Load fail and leaves the new layout as it was built, the
  // client alone in the top splitter.
  CTKDockingPaneLayout missing(m_pManager.get());
  EXPECT_FALSE(missing.Load(u"OtherLayout"));
  EXPECT_EQ(DescribeLayout(&missing), "H(C)");
}

}  // namespace
}  // namespace docktest
