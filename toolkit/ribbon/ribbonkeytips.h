// Keyboard access of the ribbon and of its pop-up bars: where the tips of
// group controls stand, and the spatial search the arrow keys run over a
// bar's controls.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/geometry.h"
#include "toolkit/commandbars/commandbar.h"

class CTKCommandBars;
class CTKControl;
class CTKRibbonGroup;

class CTKRibbonKeyboardAccess {
 public:
  // Tips for the controls of the group (its pop-up button alone when it is
  // reduced, with the prefix "Z") that lie wholly inside the bar's visible
  // groups rectangle.
  static void AddGroupTips(CTKCommandBars* pCommandBars, CTKRibbonGroup* pGroup, const CRect& rcGroups);
  // The tip of one control of a group; none for a control without caption
  // or tip text, in no group, hidden or outside the groups rectangle.
  static void AddGroupControlTip(CTKCommandBars* pCommandBars, CTKControl* pControl, const CRect& rcGroups,
                                 const CString& strPrefix);
  // The control the arrow moves to from the bar's selection (Up, Down,
  // Left, Right); -1 for none. Left and right wrap round a row; up and
  // down do not.
  static int FindSpatialNeighbour(const CTKCommandBar* pBar, CTKCommandBar::Navigation code);
  // Arrows move spatially, Execute and Space open or run the selection;
  // FALSE for a code left to the bar's own navigation.
  static BOOL ProcessSpatialNavigation(CTKCommandBar* pBar, CTKCommandBar::Navigation code);
};
