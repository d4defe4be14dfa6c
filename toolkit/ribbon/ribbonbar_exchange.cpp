// The ribbon's stored form and its copies.
#include <vector>

#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/propexchange.h"
#include "toolkit/common/refptr.h"
#include "toolkit/ribbon/ribbonbar.h"
#include "toolkit/ribbon/ribboncontrols.h"
#include "toolkit/ribbon/ribbongroup.h"
#include "toolkit/ribbon/ribbonquickaccess.h"
#include "toolkit/ribbon/ribbontab.h"

namespace {

// The schemas that brought the minimised state and the customisable flag.
constexpr int kSchemaMinimized = 19;
constexpr int kSchemaCustomizable = 24;

}  // namespace

void CTKRibbonBar::DoPropExchange(CTKPropExchange* pPX) {
  if (pPX->IsLoading()) {
    LoadState(pPX);
    return;
  }
  PropExchangeBoolDefault(pPX, u"ShowQuickAccessBelow", &m_bShowQuickAccessBelow, FALSE);
  if (pPX->m_nSchema >= kSchemaMinimized) PropExchangeBoolDefault(pPX, u"Minimized", &m_bMinimized, FALSE);
  if (pPX->m_nSchema >= kSchemaCustomizable) PropExchangeBoolDefault(pPX, u"Customizable", &m_bCustomizable, FALSE);
  if (m_bCustomizable) {
    CTKPropExchangeSection system(pPX->GetSection(u"SystemButton"));
    // No system button exists yet: stored as absent.
    BOOL bSystemButton = FALSE;
    PropExchangeBoolDefault(system, u"SystemButton", &bSystemButton, TRUE);
    CTKPropExchangeSection tabs(pPX->GetSection(u"Tabs"));
    m_pControlTab->DoPropExchange(tabs);
  }
  CTKPropExchangeSection quickAccess(pPX->GetSection(u"QuickAccessControls"));
  m_pQuickAccessControls->DoPropExchange(quickAccess);
}

void CTKRibbonBar::LoadState(CTKPropExchange* pPX) {
  // Everything is read first; the ribbon changes only when all of it read.
  BOOL bBelow = m_bShowQuickAccessBelow;
  BOOL bMinimized = m_bMinimized;
  BOOL bCustomizable = m_bCustomizable;
  // The controls' own icons wait until everything read.
  CTKImageManager::CStagedLoad stagedIcons(GetImageManager());
  PropExchangeBoolDefault(pPX, u"ShowQuickAccessBelow", &bBelow, FALSE);
  if (pPX->m_nSchema >= kSchemaMinimized) PropExchangeBoolDefault(pPX, u"Minimized", &bMinimized, FALSE);
  if (pPX->m_nSchema >= kSchemaCustomizable) PropExchangeBoolDefault(pPX, u"Customizable", &bCustomizable, FALSE);
  // Tabs read but not yet applied; released unless taken.
  std::vector<CTKRefPtr<CTKRibbonTab>> loaded;
  BOOL bTabs = FALSE;
  if (bCustomizable) {
    CTKPropExchangeSection system(pPX->GetSection(u"SystemButton"));
    BOOL bSystemButton = TRUE;
    PropExchangeBoolDefault(system, u"SystemButton", &bSystemButton, TRUE);
    // The only class a stored system button may have is the ribbon's own
    // system button, which this ribbon has none of yet: any other is
    // refused.
    if (bSystemButton) AfxThrowArchiveException(CArchiveException::badClass);
    CTKPropExchangeSection tabs(pPX->GetSection(u"Tabs"));
    CTKRibbonControlTab::ReadTabs(tabs, this, loaded);
    bTabs = TRUE;
  }
  // The quick-access controls are read whole into a scratch collection,
  // then copied onto the toolbar.
  const auto pQuickAccess = CTKRefPtr<CTKControls>::Adopt(new CTKControls());
  pQuickAccess->SetCommandBars(GetCommandBars());
  {
    CTKPropExchangeSection quickAccess(pPX->GetSection(u"QuickAccessControls"));
    pQuickAccess->DoPropExchange(quickAccess);
  }
  stagedIcons.Commit();
  m_strLoadProblem.Empty();
  if (pQuickAccess->GetUnknownOnLoad() > 0) m_strLoadProblem = u"a quick access control of an unknown class";
  m_pQuickAccessControls->RemoveAll();
  for (int i = 0; i < pQuickAccess->GetCount(); ++i) m_pQuickAccessControls->AddClone(pQuickAccess->GetAt(i), -1, TRUE);
  // A store without the default controls keeps the program's.
  if (CTKControls* pDefaults = pQuickAccess->GetOriginalControls())
    m_pQuickAccessControls->SetOriginalControls(pDefaults->Duplicate(TRUE));
  m_bShowQuickAccessBelow = bBelow;
  m_bCustomizable = bCustomizable;
  if (bTabs) m_pControlTab->ApplyTabs(loaded);
  m_bMinimized = !bMinimized;
  SetMinimized(bMinimized);
  RefreshGroupControlsVisibility();
  DelayLayout();
}

void CTKRibbonBar::Copy(CTKCommandBar* pSource, BOOL bRecursive) {
  auto* pRibbon = dynamic_cast<CTKRibbonBar*>(pSource);
  if (!pRibbon || pRibbon == this) {
    CTKCommandBar::Copy(pSource, bRecursive);
    return;
  }
  m_bShowQuickAccessBelow = pRibbon->m_bShowQuickAccessBelow;
  m_bMinimized = pRibbon->m_bMinimized;
  if (pRibbon->m_bCustomizable) {
    m_pControlTab->Copy(pRibbon->m_pControlTab, bRecursive);
    // A minimised copy has no selected tab.
    if (m_bMinimized) m_pControlTab->CTKTabManager::SetSelectedItem(nullptr);
  }
  RefreshGroupControlsVisibility();
  m_pQuickAccessControls->RemoveAll();
  for (int i = 0; i < pRibbon->m_pQuickAccessControls->GetCount(); ++i)
    m_pQuickAccessControls->AddClone(pRibbon->m_pQuickAccessControls->GetAt(i), -1, bRecursive);
  DelayLayout();
}

CTKCommandBar* CTKRibbonBar::Clone(BOOL bRecursive) {
  auto* pClone = static_cast<CTKRibbonBar*>(GetRuntimeClass()->CreateObject());
  pClone->SetCommandBars(GetCommandBars());
  pClone->Copy(this, bRecursive);
  return pClone;
}
