// The default look: what every theme number without a look of its own makes.
#pragma once

#include "toolkit/themes/paintmanager.h"

class CTKDefaultTheme : public CTKPaintManager {
 public:
  CTKDefaultTheme() = default;
};
