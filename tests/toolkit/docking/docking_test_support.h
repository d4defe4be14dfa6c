// A frame with a docking-pane manager installed, that records what the
// manager tells it, and a short text form of a pane tree the tests compare
// against: "H(T[4000*,4004],C)" is a horizontal splitter holding a tabbed
// container (panes 4000, selected, and 4004) and the client node.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/framework/afxframe.h"
#include "platform/window/test_input.h"
#include "tests/support/fixture_reset.h"
#include "toolkit/docking/dockingpane.h"
#include "toolkit/docking/dockingpaneclientcontainer.h"
#include "toolkit/docking/dockingpanelayout.h"
#include "toolkit/docking/dockingpanemanager.h"
#include "toolkit/docking/dockingpaneminiwnd.h"
#include "toolkit/docking/dockingpanesplittercontainer.h"
#include "toolkit/docking/dockingpanetabbedcontainer.h"

namespace docktest {

inline std::string Describe(const CTKDockingPaneBase* pNode) {
  if (!pNode) return "-";
  switch (pNode->GetType()) {
    case TKDockingPaneType::Pane:
      return std::to_string(static_cast<const CTKDockingPane*>(pNode)->GetID());
    case TKDockingPaneType::Client:
      return "C";
    case TKDockingPaneType::TabbedContainer: {
      const auto* pTabbed = static_cast<const CTKDockingPaneTabbedContainer*>(pNode);
      std::string text = "T[";
      bool first = true;
      for (const CTKDockingPaneBase* pChild : pTabbed->GetChildren()) {
        if (!first) text += ",";
        first = false;
        text += Describe(pChild);
        if (pChild == pTabbed->GetSelected()) text += "*";
      }
      return text + "]";
    }
    case TKDockingPaneType::SplitterContainer: {
      const auto* pSplitter = static_cast<const CTKDockingPaneSplitterContainer*>(pNode);
      std::string text = pSplitter->IsHorizontal() ? "H(" : "V(";
      bool first = true;
      for (const CTKDockingPaneBase* pChild : pSplitter->GetChildren()) {
        if (!first) text += ",";
        first = false;
        text += Describe(pChild);
      }
      return text + ")";
    }
    case TKDockingPaneType::MiniWnd: {
      const auto* pFrame = static_cast<const CTKDockingPaneMiniWnd*>(pNode);
      return "F(" + Describe(pFrame->GetTopContainer()) + ")";
    }
    default:
      return "?";
  }
}

inline std::string DescribeLayout(const CTKDockingPaneLayout* pLayout) { return Describe(pLayout->GetTopContainer()); }

// The layout's first broken invariant; release builds leave the check out
// and answer empty.
inline std::string LayoutInvariants(const CTKDockingPaneLayout* pLayout) {
#ifndef NDEBUG
  return pLayout->CheckInvariants();
#else
  (void)pLayout;
  return {};
#endif
}

// The frame the panes dock in. Notification 3 answers -1 while keepOpen is
// set; action records whose action is in `refuse` come back cancelled.
class DockingFrame : public CFrameWnd {
 public:
  DockingFrame() { Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(100, 100, 900, 700)); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == TK_WM_DOCKINGPANE_NOTIFY) {
      codes.push_back(static_cast<int>(wParam));
      if (wParam == TKDockingPaneNotifyClosing && keepOpen) return kTKDockingPaneKeepOpen;
      if (wParam == TKDockingPaneNotifyAction) {
        auto* pRecord = reinterpret_cast<TK_DOCKINGPANE_ACTION*>(lParam);
        actions.push_back(static_cast<int>(pRecord->action));
        actionPanes.push_back(pRecord->pPane->GetID());
        if (refuse.count(static_cast<int>(pRecord->action))) pRecord->bCancel = TRUE;
        if (onAction) onAction(static_cast<int>(pRecord->action));
      }
      if (wParam == TKDockingPaneNotifyShowWindow)
        shown.push_back(reinterpret_cast<CTKDockingPane*>(lParam)->GetID());
      return 0;
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<int> codes;
  std::vector<int> actions;
  std::vector<int> actionPanes;  // the id of the pane each action names, read as it is told
  std::vector<int> shown;
  std::set<int> refuse;
  bool keepOpen = false;
  std::function<void(int)> onAction;
};

class DockingTest : public ::testing::Test {
 protected:
  DockingTest() {
    pvtest::ResetDesktop();
    pv::test::SetScreen(1280, 800, 40);
    m_pFrame = new DockingFrame();
    m_hwndFrame = m_pFrame->GetSafeHwnd();
    m_pManager = std::make_unique<CTKDockingPaneManager>();
    EXPECT_TRUE(m_pManager->InstallDockingPanes(m_pFrame));
  }
  ~DockingTest() override {
    m_pManager.reset();
    if (::IsWindow(m_hwndFrame)) m_pFrame->DestroyWindow();
    pvtest::ResetDesktop();
  }

  CTKDockingPaneLayout* Layout() const { return m_pManager->GetCurrentLayout(); }
  std::string Tree() const { return DescribeLayout(Layout()); }
  std::string Sanity() const { return LayoutInvariants(Layout()); }
  // The frame lays itself out, as at its next idle time.
  void RunLayout() {
    m_pFrame->RecalcLayout();
    pv::test::PumpUntilIdle();
  }
  CTKDockingPaneTabbedContainer* ContainerOf(int nID) const {
    CTKDockingPane* pPane = m_pManager->FindPane(nID);
    return pPane ? pPane->GetParentTabbedContainer() : nullptr;
  }
  // A window for a pane, as the program's trees are.
  HWND MakeChild() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.lpszClassName = u"DockTestChild";
    wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    ::RegisterClassW(&wc);
    return ::CreateWindowExW(0, u"DockTestChild", u"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, m_hwndFrame, nullptr, nullptr,
                             nullptr);
  }

  DockingFrame* m_pFrame = nullptr;
  HWND m_hwndFrame = nullptr;
  std::unique_ptr<CTKDockingPaneManager> m_pManager;
};

inline CRect PaneRect() { return CRect(0, 0, 300, 120); }

}  // namespace docktest
