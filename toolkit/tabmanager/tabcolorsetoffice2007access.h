// The Office 2007 Access colour set (128): black captions on the package's
// Access header and border colours.
#pragma once

#include "toolkit/tabmanager/tabcolorsetoffice2007.h"

// Black captions on the package's Access header and border colours.
class CTKTabColorSetOffice2007Access : public CTKTabColorSetOffice2007 {
 public:
  void RefreshMetrics() override;
};
