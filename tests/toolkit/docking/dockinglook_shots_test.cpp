/*
 * Stacks or tabs two panes for looks 0, 4, 1 and 6, focuses pane 4000 and takes a shot named by
 * layout and look, such as "stack4".
 */
#include "tests/toolkit/docking/docking_look_support.h"

namespace docktest {
namespace {
class LookShotTest : public LookTest, public ::testing::WithParamInterface<int> {};
TEST_P(LookShotTest, Stack) {
  StackTwoPanes(GetParam());
  FocusPane(4000);
  Shot(("stack" + std::to_string(GetParam())).c_str());
}
TEST_P(LookShotTest, Tabs) {
  TabTwoPanes(GetParam());
  FocusPane(4000);
  Shot(("tabs" + std::to_string(GetParam())).c_str());
}
INSTANTIATE_TEST_SUITE_P(Looks, LookShotTest, ::testing::Values(0, 4, 1, 6));
}  // namespace
}  // namespace docktest
