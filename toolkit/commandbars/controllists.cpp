#include "toolkit/commandbars/controllists.h"

#include "toolkit/common/propexchangeschema.h"

IMPLEMENT_SERIAL(CTKControlWindowList, CTKControlButton, VERSIONABLE_SCHEMA | kTKSchemaCurrent)
IMPLEMENT_SERIAL(CTKControlToolbars, CTKControlButton, VERSIONABLE_SCHEMA | kTKSchemaCurrent)

CString FormatNumberedMenuText(const CString& strText, int) { return strText; }

namespace {
UINT g_nFirstMDIChildId = 0xFF00;
}

UINT CTKControlWindowList::GetFirstMDIChildId() { return g_nFirstMDIChildId; }
void CTKControlWindowList::SetFirstMDIChildId(UINT nId) { g_nFirstMDIChildId = nId; }
void CTKControlWindowList::OnCalcDynamicSize(DWORD) {}
CTKControl* CTKControlWindowList::Clone(BOOL bRecursive) { return CTKControlButton::Clone(bRecursive); }

void CTKControlToolbars::CTKControlToolbar::OnExecute() {}
void CTKControlToolbars::OnCalcDynamicSize(DWORD) {}
CTKControl* CTKControlToolbars::Clone(BOOL bRecursive) { return CTKControlButton::Clone(bRecursive); }
void CTKControlToolbars::AddToolbarItems(CTKCommandBar*, int, int, BOOL, BOOL) {}
