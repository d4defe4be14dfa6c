// A rolled-up node (a side panel, a floating frame) held open the ways a
// user holds it, then let go: the check both kinds share.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/window/test_input.h"

namespace docktest {

// One way of holding the node open, and of letting go.
struct HoldCase {
  const char* what;
  std::function<void()> hold, release;
};

// For each case the node is pinned and held for 2 s: it stays open at its
// full size; let go, it counts its 6 ticks afresh and collapses. Unpinned
// after each case, it is at its full size again.
template <class Node>
void ExpectHeldOpen(Node* pNode, const std::function<int()>& size, const std::vector<HoldCase>& cases) {
  const int full = size();
  for (const HoldCase& c : cases) {
    SCOPED_TRACE(c.what);
    pNode->ToggleRollUp();
    ASSERT_TRUE(pNode->IsRollUp());
    c.hold();
    pv::test::AdvanceAndPump(2000);
    EXPECT_FALSE(pNode->IsCollapsing());
    EXPECT_EQ(size(), full);
    c.release();
    pv::test::AdvanceAndPump(500);
    EXPECT_FALSE(pNode->IsCollapsing()) << "5 ticks after letting go";
    pv::test::AdvanceAndPump(100);
    EXPECT_TRUE(pNode->IsCollapsing());
    pNode->ToggleRollUp();
    ASSERT_FALSE(pNode->IsRollUp());
    EXPECT_EQ(size(), full);
  }
}

}  // namespace docktest
