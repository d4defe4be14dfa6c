// A line of text on a command bar: the control shows its caption and does
// nothing else.
#pragma once

#include "toolkit/commandbars/control.h"

class CTKControlStatic : public CTKControl {
  DECLARE_SERIAL(CTKControlStatic)

 public:
  CTKControlStatic() = default;

  // The caption's size in the bar's text direction, at least the width
  // across and at least 22 the other way.
  CSize GetSize(CDC* pDC) override;
  // The caption centred in the control, in the look's text colour.
  void Draw(CDC* pDC) override;

  void Copy(CTKControl* pSource, BOOL bRecursive = FALSE) override;
  CTKControl* Clone(BOOL bRecursive = FALSE) override;
  void DoPropExchange(CTKPropExchange* pPX) override;

  static constexpr int kMinThickness = 22;
};
