// The factory of the command-bar looks: one row per look.
#include "toolkit/themes/defaulttheme.h"
#include "toolkit/themes/nativexptheme.h"
#include "toolkit/themes/office2003theme.h"
#include "toolkit/themes/visualstudio2008theme.h"
#include "toolkit/themes/visualstudio2010theme.h"
#include "toolkit/themes/whidbeytheme.h"
#include "toolkit/themes/officetheme.h"
#include "toolkit/themes/paintmanager.h"
#include "toolkit/themes/resourcetheme.h"
#include "toolkit/themes/ribbontheme.h"
#include "toolkit/themes/vs6theme.h"

namespace {

// Gives every look a maker of the same function type, so that the table below can hold them side
// by side. Each call makes a new look on the heap.
template <typename Look>
CTKPaintManager* Make() {
  return new Look();
}

struct LookRow {
  TKPaintTheme theme;
  CTKPaintManager* (*make)();
};

// Default and Custom have no row: they make the default look.
constexpr LookRow kLooks[] = {
    {TKPaintTheme::Office, &Make<CTKOfficeTheme>},
    {TKPaintTheme::Office2003, &Make<CTKOffice2003Theme>},
    {TKPaintTheme::NativeXP, &Make<CTKNativeXPTheme>},
    {TKPaintTheme::Whidbey, &Make<CTKWhidbeyTheme>},
    {TKPaintTheme::Resource, &Make<CTKResourceTheme>},
    {TKPaintTheme::Ribbon, &Make<CTKRibbonTheme>},
    {TKPaintTheme::VisualStudio2008, &Make<CTKVisualStudio2008Theme>},
    {TKPaintTheme::VisualStudio6, &Make<CTKVisualStudio6Theme>},
    {TKPaintTheme::VisualStudio2010, &Make<CTKVisualStudio2010Theme>},
};

}  // namespace

// Makes the look of the matching row and hands the new object to the caller. The loop runs on
// after a match, so a theme may have one row at most: a second would replace the look just made.
CTKPaintManager* CTKPaintManager::CreateTheme(TKPaintTheme theme) {
  CTKPaintManager* pTheme = nullptr;
  for (const LookRow& row : kLooks)
    if (row.theme == theme) pTheme = row.make();
  if (!pTheme) pTheme = Make<CTKDefaultTheme>();
  // The requested number is stored even when the default look stands in, so a look made for Custom
  // still carries Custom.
  pTheme->m_themeNumber = theme;
  return pTheme;
}
