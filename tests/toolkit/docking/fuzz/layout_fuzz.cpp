// Fuzz target for the stored docking layout (its archive form): bytes in,
// either a sound tree loaded or the load refused with the layout as it was.
// Whatever loads stores again and passes the tree's sanity check.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/archive.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "toolkit/common/propexchange_backends.h"
#include "toolkit/docking/dockingpane.h"
#include "toolkit/docking/dockingpanelayout.h"
#include "toolkit/docking/dockingpanemanager.h"
#include "toolkit/docking/dockingpanesplittercontainer.h"
#include "toolkit/docking/dockingpanetabbedcontainer.h"

namespace {

// One manager for the whole run: it makes the nodes and owns no window.
CTKDockingPaneManager& Manager() {
  static CTKDockingPaneManager* manager = new CTKDockingPaneManager();
  return *manager;
}

// What a refused load must leave in place: a pane in a container left of
// the client.
void Prepare(CTKDockingPaneLayout& layout) {
  auto* pTabbed = static_cast<CTKDockingPaneTabbedContainer*>(
      Manager().CreatePaneObject(TKDockingPaneType::TabbedContainer, &layout));
  layout.GetTopContainer()->InsertPane(pTabbed, nullptr, FALSE);
  auto* pPane = static_cast<CTKDockingPane*>(Manager().CreatePaneObject(TKDockingPaneType::Pane, &layout));
  pPane->SetID(4000);
  pTabbed->AddPane(pPane, FALSE);
  TK_DOCKINGPANE_INFO info;
  info.pPane = pPane;
  layout.GetPaneList().push_back(info);
}

std::string Shape(const CTKDockingPaneLayout& layout) {
  return std::to_string(layout.GetNodeList().size()) + "/" + std::to_string(layout.GetPaneList().size()) + "/" +
         std::to_string(reinterpret_cast<uintptr_t>(layout.GetTopContainer()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  std::vector<BYTE> bytes(data, data + size);
  CTKDockingPaneLayout layout(&Manager());
  Prepare(layout);
  const std::string before = Shape(layout);
  bool loaded = false;
  try {
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load, 4096);
    CTKPropExchangeArchive px(ar);
    loaded = layout.DoPropExchange(&px) != FALSE;
  } catch (CException* e) {
    e->Delete();
  }
  if (!loaded && Shape(layout) != before) __builtin_trap();
  if (!layout.CheckInvariants().empty()) __builtin_trap();
  try {
    CMemFile out;
    CArchive ar(&out, CArchive::store);
    layout.Serialize(ar);
    ar.Close();
  } catch (CException* e) {
    e->Delete();
  }
  return 0;
}
