// The factory of the docking looks: one row per built look. A look not yet
// built falls back to the default one, which keeps the stored number.
#include <memory>

#include "toolkit/docking/dockingpanedefaulttheme.h"
#include "toolkit/docking/dockingpanegripperedtheme.h"
#include "toolkit/docking/dockingpanepaintmanager.h"
#include "toolkit/docking/dockingpanevisualstudio2003theme.h"
#include "toolkit/docking/dockingpanevisualstudio2005beta1theme.h"

namespace {

using namespace TKDockingPanePaintThemes;

template <typename Look>
std::unique_ptr<CTKDockingPanePaintManager> Make() {
  return std::make_unique<Look>();
}

struct LookRow {
  TKDockingPaneTheme theme;
  std::unique_ptr<CTKDockingPanePaintManager> (*make)();
};

constexpr LookRow kLooks[] = {
    {TKDockingPaneTheme::Default, &Make<CTKDockingPaneDefaultTheme>},
    {TKDockingPaneTheme::VisualStudio2003, &Make<CTKDockingPaneVisualStudio2003Theme>},
    {TKDockingPaneTheme::Grippered, &Make<CTKDockingPaneGripperedTheme>},
    {TKDockingPaneTheme::VisualStudio2005Beta1, &Make<CTKDockingPaneVisualStudio2005Beta1Theme>},
};

}  // namespace

std::unique_ptr<CTKDockingPanePaintManager> CreateDockingPanePaintManager(TKDockingPaneTheme theme) {
  std::unique_ptr<CTKDockingPanePaintManager> pLook;
  for (const LookRow& row : kLooks)
    if (row.theme == theme) pLook = row.make();
  if (!pLook) pLook = Make<CTKDockingPaneDefaultTheme>();
  pLook->SetTheme(theme);
  pLook->RefreshMetrics();
  return pLook;
}
