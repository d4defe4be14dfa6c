// Writes seed stores for the layout fuzz target: a fresh layout, two panes
// as tabs of one container, panes on three sides with one closed, two
// panes hidden on the left auto-hide strip beside a docked one, a pane
// in a side panel, and a pane floated and docked back (its emptied
// floating frame stays as its floating holder), stored sound and with the
// docking holder a load mends (one inside the frame).
#include <string>

#include "platform/base/archive.h"
#include "platform/framework/afxframe.h"
#include "tests/support/archive_seed.h"
#include "toolkit/docking/dockingpane.h"
#include "toolkit/docking/dockingpanelayout.h"
#include "toolkit/docking/dockingpanemanager.h"
#include "toolkit/docking/dockingpanesidepanel.h"
#include "toolkit/docking/dockingpanesplittercontainer.h"
#include "toolkit/docking/dockingpanetabbedcontainer.h"

namespace {

// Makes a pane, gives it a record in the layout's list and puts it into pTabbed. With a null
// pTabbed the pane is still listed, with both holders null, and joins no container.
CTKDockingPane* AddPane(CTKDockingPaneManager& manager, CTKDockingPaneLayout& layout,
                        CTKDockingPaneTabbedContainer* pTabbed, int id) {
  auto* pPane = static_cast<CTKDockingPane*>(manager.CreatePaneObject(TKDockingPaneType::Pane, &layout));
  pPane->SetID(id);
  pPane->SetTitle(u"Pane\nTab");
  pPane->SetWindowRect(0, 0, 300, 120);
  TK_DOCKINGPANE_INFO info;
  info.pPane = pPane;
  // Both holders name the same container, and they are set before push_back because the list is
  // handed the record as it stands there.
  info.pDockingHolder = info.pLastHolder = pTabbed;
  layout.GetPaneList().push_back(info);
  if (pTabbed) pTabbed->AddPane(pPane, FALSE);
  return pPane;
}

// With no neighbour given, bAfter alone picks the end of the splitter: FALSE puts the container
// before what is there, TRUE after it. pSplitter must not be null.
CTKDockingPaneTabbedContainer* AddContainer(CTKDockingPaneManager& manager, CTKDockingPaneLayout& layout,
                                            CTKDockingPaneSplitterContainer* pSplitter, BOOL bAfter) {
  auto* pTabbed = static_cast<CTKDockingPaneTabbedContainer*>(
      manager.CreatePaneObject(TKDockingPaneType::TabbedContainer, &layout));
  pSplitter->InsertPane(pTabbed, nullptr, bAfter);
  return pTabbed;
}

}  // namespace

int main(int argc, char** argv) {
  // Exit code 2 means no folder was given, while 1 below means the live frame could not be set up.
  if (argc < 2) return 2;
  const std::string folder = argv[1];
  // Declared outside the blocks so that it outlives the layouts made with it. Each block has a
  // layout of its own, so no seed carries nodes of the one before.
  CTKDockingPaneManager manager;
  {
    CTKDockingPaneLayout layout(&manager);
    pvtest::WriteArchiveSeed(folder + "/fresh", [&](CArchive& ar) { layout.Serialize(ar); });
  }
  {
    CTKDockingPaneLayout layout(&manager);
    CTKDockingPaneTabbedContainer* pTabbed = AddContainer(manager, layout, layout.GetTopContainer(), FALSE);
    AddPane(manager, layout, pTabbed, 4000);
    AddPane(manager, layout, pTabbed, 4004);
    pvtest::WriteArchiveSeed(folder + "/two-tabs", [&](CArchive& ar) { layout.Serialize(ar); });
  }
  {
    CTKDockingPaneLayout layout(&manager);
    CTKDockingPaneSplitterContainer* pTop = layout.GetTopContainer();
    CTKDockingPaneTabbedContainer* pLeft = AddContainer(manager, layout, pTop, FALSE);
    AddPane(manager, layout, pLeft, 1);
    CTKDockingPane* pClosed = AddPane(manager, layout, pLeft, 2);
    // Takes pane 2 out of the container but leaves its record in the pane list, which is how the
    // seed comes to hold a closed pane.
    pLeft->RemovePane(pClosed);
    AddPane(manager, layout, AddContainer(manager, layout, pTop, TRUE), 3);
    // A splitter inside the top splitter: it is inserted first and then filled, so panes 4 and 5
    // each get a container one level deeper than panes 1 and 3.
    auto* pVertical = static_cast<CTKDockingPaneSplitterContainer*>(
        manager.CreatePaneObject(TKDockingPaneType::SplitterContainer, &layout));
    pTop->InsertPane(pVertical, nullptr, TRUE);
    AddPane(manager, layout, AddContainer(manager, layout, pVertical, TRUE), 4);
    AddPane(manager, layout, AddContainer(manager, layout, pVertical, TRUE), 5);
    pvtest::WriteArchiveSeed(folder + "/three-sides", [&](CArchive& ar) { layout.Serialize(ar); });
  }
  {
    CTKDockingPaneLayout layout(&manager);
    CTKDockingPaneTabbedContainer* pHidden = AddContainer(manager, layout, layout.GetTopContainer(), FALSE);
    AddPane(manager, layout, pHidden, 4000);
    AddPane(manager, layout, pHidden, 4004);
    AddPane(manager, layout, AddContainer(manager, layout, layout.GetTopContainer(), TRUE), 7);
    // The container is hidden as a whole, so panes 4000 and 4004 go together while pane 7 stays
    // docked in its own.
    layout.HideNode(pHidden);
    pvtest::WriteArchiveSeed(folder + "/auto-hide", [&](CArchive& ar) { layout.Serialize(ar); });
  }
  {
    CTKDockingPaneLayout layout(&manager);
    // This container is made directly, not through AddContainer, because it belongs to the side
    // panel and must not enter a splitter.
    auto* pTabbed = static_cast<CTKDockingPaneTabbedContainer*>(
        manager.CreatePaneObject(TKDockingPaneType::TabbedContainer, &layout));
    AddPane(manager, layout, pTabbed, 6);
    auto* pPanel = static_cast<CTKDockingPaneSidePanel*>(manager.CreatePaneObject(TKDockingPaneType::SidePanel, &layout));
    pPanel->SetPanelRect(TKDockingDirection::Bottom, CRect(20, 0, 220, 120));
    pPanel->SetTabbedContainer(pTabbed);
    pvtest::WriteArchiveSeed(folder + "/side-panel", [&](CArchive& ar) { layout.Serialize(ar); });
  }
  {
    // Floated and docked back by the toggle in a live frame.
    auto* pFrame = new CFrameWnd();  // frees itself with its window
    pFrame->Create(nullptr, u"seed", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600));
    {
      // The inner block ends the manager's life before DestroyWindow below, which also frees the
      // frame the manager is installed in.
      CTKDockingPaneManager live;
      if (!live.InstallDockingPanes(pFrame)) return 1;
      CTKDockingPane* pPane = live.CreatePane(4000, CRect(0, 0, 300, 120), TKDockingDirection::Left);
      pFrame->RecalcLayout();
      // The first toggle floats the pane and the second docks it again; both are needed to leave
      // the emptied floating frame behind.
      live.ToggleDocking(pPane);
      live.ToggleDocking(pPane);
      CTKDockingPaneLayout layout(&live);
      live.GetLayout(&layout);
      pvtest::WriteArchiveSeed(folder + "/emptied-frame", [&](CArchive& ar) { layout.Serialize(ar); });
      // Changes the records only after the sound seed is written. Both seeds come from this one
      // layout and differ in the docking holder alone.
      for (TK_DOCKINGPANE_INFO& info : layout.GetPaneList()) info.pDockingHolder = info.pFloatingHolder;
      pvtest::WriteArchiveSeed(folder + "/docks-into-frame", [&](CArchive& ar) { layout.Serialize(ar); });
    }
    pFrame->DestroyWindow();
  }
  return 0;
}
