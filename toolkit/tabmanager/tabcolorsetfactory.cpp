// The factory of the tab colour sets: one case per set.
#include "toolkit/tabmanager/tabcolorsetnative.h"
#include "toolkit/tabmanager/tabcolorsetoffice2007access.h"
#include "toolkit/tabmanager/tabcolorsetvisualstudio2005.h"
#include "toolkit/tabmanager/tabcolorsetvisualstudio2010.h"
#include "toolkit/tabmanager/tabcolorsetvisualstudio2003.h"

// The caller owns the result. A set without an owner knows no appearance, so SetOwner belongs
// before RefreshMetrics if the appearance-dependent colours are to apply.
std::unique_ptr<CTKTabPaintManagerColorSet> TKCreateTabColorSet(TKTabColorSet set) {
  switch (set) {
    case TKTabColorSet::VisualStudio2003:
      return std::make_unique<CTKTabColorSetVisualStudio2003>();
    case TKTabColorSet::Office2003:
      return std::make_unique<CTKTabColorSetOffice2003>();
    case TKTabColorSet::WinNative:
      return std::make_unique<CTKTabColorSetWinNative>();
    case TKTabColorSet::VisualStudio2005:
      return std::make_unique<CTKTabColorSetVisualStudio2005>();
    case TKTabColorSet::Office2007:
      return std::make_unique<CTKTabColorSetOffice2007>();
    case TKTabColorSet::VisualStudio2008:
      return std::make_unique<CTKTabColorSetVisualStudio2008>();
    case TKTabColorSet::Office2007Access:
      return std::make_unique<CTKTabColorSetOffice2007Access>();
    case TKTabColorSet::VisualStudio2010:
      return std::make_unique<CTKTabColorSetVisualStudio2010>(FALSE);
    // Default leaves the switch for the common return below. A value cast from an integer that
    // matches no case ends there too, so the function always returns a set and callers need no
    // null check.
    case TKTabColorSet::Default:
      break;
  }
  return std::make_unique<CTKTabColorSetDefault>();
}
