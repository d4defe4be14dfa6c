// The classic look with a double gripper on docked bars; it answers the
// classic look's number to the painters that ask.
#pragma once

#include "toolkit/themes/defaulttheme.h"

class CTKVisualStudio6Theme : public CTKDefaultTheme {
 public:
  CSize DrawCommandBarGripper(CDC* pDC, CTKCommandBar* pBar, BOOL bDraw) override;
};
