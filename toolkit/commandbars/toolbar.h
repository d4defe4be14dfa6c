// A tool bar: the bars the command bars keep in their list (the menu bar
// among them), docked in one of the four dock bars or floating.
#pragma once

#include "toolkit/commandbars/commandbar.h"

class CTKToolBar : public CTKCommandBar {
 public:
  CTKToolBar();
  ~CTKToolBar() override;
};
