// The invariants of a pane tree, checked as a whole: tests call it after
// every operation. An empty answer means the tree is sound; otherwise the
// answer names the first broken rule.
#pragma once

#include <string>

class CTKDockingPaneLayout;

std::string CheckDockingPaneLayout(const CTKDockingPaneLayout* pLayout);
