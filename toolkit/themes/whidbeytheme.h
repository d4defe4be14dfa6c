// The Whidbey look: the Office 2003 look in the Luna schemes' lighter
// colours, single-line separators.
#pragma once

#include "toolkit/themes/office2003theme.h"

class CTKWhidbeyTheme : public CTKOffice2003Theme {
 public:
  CTKWhidbeyTheme();
  void RefreshMetrics() override;
  TKPaintTheme GetBaseTheme() override;
};
