// The site, command bars and ribbon the ribbon's fuzz target and its seed
// writer load into: one tab with one group of two buttons, customisable so
// that the tabs are part of the stored form.
#pragma once

#include "platform/framework/afxwnd.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/ribbon/ribbonbar.h"
#include "toolkit/ribbon/ribbongroup.h"
#include "toolkit/ribbon/ribbongroups.h"
#include "toolkit/ribbon/ribbontab.h"

namespace ribbonfuzz {

struct Program {
  CWnd site;
  CTKCommandBars commandBars;
  CTKRibbonBar* pRibbon = nullptr;
  Program() {
    site.CreateEx(0, AfxRegisterWndClass(0), u"site", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr);
    commandBars.SetSite(&site);
    pRibbon = new CTKRibbonBar();
    pRibbon->SetCommandBars(&commandBars);
    pRibbon->SetCustomizable(TRUE);
    CTKRibbonTab* pTab = pRibbon->AddTab(1);
    pTab->SetCaption(u"Home");
    CTKRibbonGroup* pGroup = pTab->GetGroups()->Add(u"Clipboard", 100);
    pGroup->AddByType(TKControlType::Button, 101);
    pGroup->AddByType(TKControlType::SplitButtonPopup, 102);
  }
  ~Program() {
    pRibbon->InternalRelease();
    if (site.GetSafeHwnd()) site.DestroyWindow();
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
};

}  // namespace ribbonfuzz
