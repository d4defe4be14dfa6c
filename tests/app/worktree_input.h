// A user's way to a work in the running program, by mouse and keys: a
// click on a kind in the work tree, the ribbon's New, the name typed into
// the tree's editor and Enter, then a click on the new work, which makes
// it the current work and enables the task commands. `idle` runs the
// program's loop and its idle time, where the ribbon's buttons follow the
// tree's selection.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

#include "app/mainframe/mainframe.h"
#include "app/mainframe/ribbonids.h"
#include "platform/window/test_input.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/ribbon/ribbonbar.h"

namespace worktreetest {

using IdleFn = std::function<void()>;

// A click on the item's label.
inline void ClickTreeItem(CTreeCtrl& tree, HTREEITEM item, const IdleFn& idle) {
  ASSERT_NE(item, nullptr);
  tree.EnsureVisible(item);
  pv::test::PumpUntilIdle();
  CRect r;
  ASSERT_TRUE(tree.GetItemRect(item, &r, TRUE));
  pv::test::ClickClient(tree.m_hWnd, r.left + 2, r.top + r.Height() / 2);
  idle();
}

// The ribbon's control of the command, as the last idle time left it.
inline CTKControl* RibbonCommand(CMainFrame& frame, UINT nId) {
  CTKRibbonBar* ribbon = frame.GetRibbonBar();
  return ribbon ? ribbon->GetControls()->FindControl(static_cast<int>(nId)) : nullptr;
}

// A click on the ribbon's button of the command, after the idle time
// updated it (a disabled button takes no click).
inline void ClickRibbonCommand(CMainFrame& frame, UINT nId, const IdleFn& idle) {
  idle();
  CTKControl* control = RibbonCommand(frame, nId);
  ASSERT_NE(control, nullptr) << nId;
  ASSERT_TRUE(control->IsVisible()) << nId;
  POINT pt{control->GetRect().CenterPoint().x, control->GetRect().CenterPoint().y};
  ::ClientToScreen(control->GetParent()->GetSafeHwnd(), &pt);
  pv::test::MouseMove(pt.x, pt.y);
  pv::test::Click(pt.x, pt.y);
  idle();
}

// The kind's item of the work tree (0 "Work", 1 "Affairs of Life", 2
// "Other Things"), or null.
inline HTREEITEM KindItem(CTreeCtrl& tree, int kind) {
  HTREEITEM item = tree.GetChildItem(tree.GetRootItem());
  for (int i = 0; item && i < kind; ++i) item = tree.GetNextSiblingItem(item);
  return item;
}

// A new work of the kind named `name`, made and then clicked as the user
// does; its item (null when it did not come).
inline HTREEITEM NewWorkInTree(CMainFrame& frame, std::u16string_view name, const IdleFn& idle, int kind = 0) {
  CTreeCtrl& tree = frame.WorkTree();
  const HTREEITEM kindItem = KindItem(tree, kind);
  if (!kindItem) {
    ADD_FAILURE() << "no kind " << kind;
    return nullptr;
  }
  ClickTreeItem(tree, kindItem, idle);
  ClickRibbonCommand(frame, ID_WORK_NEW, idle);
  pv::test::TypeText(name);
  pv::test::KeyPress(VK_RETURN);
  idle();
  HTREEITEM work = tree.GetChildItem(kindItem);
  while (work && tree.GetNextSiblingItem(work)) work = tree.GetNextSiblingItem(work);  // the last made
  if (!work) {
    ADD_FAILURE() << "no new work";
    return nullptr;
  }
  ClickTreeItem(tree, work, idle);
  return work;
}

}  // namespace worktreetest
