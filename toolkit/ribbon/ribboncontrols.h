// The ribbon bar's control collection: copies take only the bar's own
// controls, and a control removed from the bar also leaves its group and
// the quick-access toolbar.
#pragma once

#include "toolkit/commandbars/controls.h"

class CTKRibbonControls : public CTKControls {
  DECLARE_DYNCREATE(CTKRibbonControls)

 public:
  CTKRibbonControls() = default;
  void Copy(CTKControls* pSource, BOOL bRecursive = FALSE) override;
  void Remove(CTKControl* pControl) override;
  // A group's option or pop-up button, the tab strip, the two quick-access
  // buttons or a group-scroll button.
  static BOOL IsBuiltInControl(const CTKControl* pControl);
  // Group controls and the built-in ones are stored with their groups, or
  // not at all.
  BOOL ShouldSerializeControl(CTKControl* pControl) const override;
};
