// The factory of the docking looks: one row per look.
#include "toolkit/docking/dockingpanedefaulttheme.h"
#include "toolkit/docking/dockingpanegripperedtheme.h"
#include "toolkit/docking/dockingpaneoffice2002visiotheme.h"
#include "toolkit/docking/dockingpaneoffice2003outlooktheme.h"
#include "toolkit/docking/dockingpaneoffice2003theme.h"
#include "toolkit/docking/dockingpaneoffice2007outlooktheme.h"
#include "toolkit/docking/dockingpaneoffice2007theme.h"
#include "toolkit/docking/dockingpaneoffice2007wordtheme.h"
#include "toolkit/docking/dockingpanepaintmanager.h"
#include "toolkit/docking/dockingpanevisualstudio2003theme.h"
#include "toolkit/docking/dockingpanevisualstudio2005beta1theme.h"
#include "toolkit/docking/dockingpanevisualstudio2005beta2theme.h"
#include "toolkit/docking/dockingpanevisualstudio2005theme.h"
#include "toolkit/docking/dockingpanevisualstudio2008theme.h"
#include "toolkit/docking/dockingpanevisualstudio2010theme.h"
#include "toolkit/docking/dockingpanevisualstudio6theme.h"
#include "toolkit/docking/dockingpanewinexplorertheme.h"
#include "toolkit/docking/dockingpanewinnativetheme.h"

namespace {

using namespace TKDockingPanePaintThemes;

// Gives each look a creating function of one and the same type, so that its address fits into a
// table row. A look must derive from CTKDockingPanePaintManager and have a constructor without
// arguments. The caller owns the new object.
template <typename Look>
CTKDockingPanePaintManager* Make() {
  return new Look();
}

// Pairs a theme with its creating function; nothing is built until the row is chosen.
struct LookRow {
  TKDockingPaneTheme theme;
  CTKDockingPanePaintManager* (*make)();
};

// Searched from the top, so the first row of a theme counts and the order is otherwise free. A
// theme without a row gets the default look with no error, so a new theme needs its row here.
constexpr LookRow kLooks[] = {
    {TKDockingPaneTheme::Default, &Make<CTKDockingPaneDefaultTheme>},
    {TKDockingPaneTheme::VisualStudio2003, &Make<CTKDockingPaneVisualStudio2003Theme>},
    {TKDockingPaneTheme::Grippered, &Make<CTKDockingPaneGripperedTheme>},
    {TKDockingPaneTheme::VisualStudio2005Beta1, &Make<CTKDockingPaneVisualStudio2005Beta1Theme>},
    {TKDockingPaneTheme::Office2003, &Make<CTKDockingPaneOffice2003Theme>},
    {TKDockingPaneTheme::Office2003Outlook, &Make<CTKDockingPaneOffice2003OutlookTheme>},
    {TKDockingPaneTheme::Office2007, &Make<CTKDockingPaneOffice2007Theme>},
    {TKDockingPaneTheme::Office2007Word, &Make<CTKDockingPaneOffice2007WordTheme>},
    {TKDockingPaneTheme::Office2007Outlook, &Make<CTKDockingPaneOffice2007OutlookTheme>},
    {TKDockingPaneTheme::Office2002Visio, &Make<CTKDockingPaneOffice2002VisioTheme>},
    {TKDockingPaneTheme::Office2003Visio, &Make<CTKDockingPaneOffice2003VisioTheme>},
    {TKDockingPaneTheme::Office2007Visio, &Make<CTKDockingPaneOffice2007VisioTheme>},
    {TKDockingPaneTheme::VisualStudio6, &Make<CTKDockingPaneVisualStudio6Theme>},
    {TKDockingPaneTheme::VisualStudio2005Beta2, &Make<CTKDockingPaneVisualStudio2005Beta2Theme>},
    {TKDockingPaneTheme::VisualStudio2005, &Make<CTKDockingPaneVisualStudio2005Theme>},
    {TKDockingPaneTheme::VisualStudio2008, &Make<CTKDockingPaneVisualStudio2008Theme>},
    {TKDockingPaneTheme::VisualStudio2010, &Make<CTKDockingPaneVisualStudio2010Theme>},
    {TKDockingPaneTheme::WinNative, &Make<CTKDockingPaneWinNativeTheme>},
    {TKDockingPaneTheme::WinExplorer, &Make<CTKDockingPaneWinExplorerTheme>},
};

}  // namespace

// Builds a new look on each call. The result hasn't had its theme set or its metrics refreshed;
// CreateTheme does both.
CTKDockingPanePaintManager* CreateDockingPanePaintManager(TKDockingPaneTheme theme) {
  for (const LookRow& row : kLooks)
    if (row.theme == theme) return row.make();
  return Make<CTKDockingPaneDefaultTheme>();
}

// The entry that hands out a look ready to draw. The theme is set before the refresh, so that
// RefreshMetrics can already rely on it. The refresh is made here and not in a constructor, where
// a virtual call would not reach the overrides of the more derived looks. After a fallback the
// look still carries the theme that was asked for.
CTKDockingPanePaintManager* CTKDockingPanePaintManager::CreateTheme(TKDockingPaneTheme theme) {
  CTKDockingPanePaintManager* pLook = CreateDockingPanePaintManager(theme);
  pLook->SetTheme(theme);
  pLook->RefreshMetrics();
  return pLook;
}
