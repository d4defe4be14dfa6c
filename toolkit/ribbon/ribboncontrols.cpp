/*
 * Guards a ribbon's control collection, whose entries may also be listed by a group or by the
 * quick-access toolbar. Copying and storing pass over group controls and built-in buttons. Removal
 * is handed to whichever owner lists the control, and that owner then takes it out of this
 * collection too.
 */
#include "toolkit/ribbon/ribboncontrols.h"

#include "toolkit/commandbars/control.h"
#include "toolkit/ribbon/ribbonbar.h"
#include "toolkit/ribbon/ribbongroup.h"
#include "toolkit/ribbon/ribbonquickaccess.h"
#include "toolkit/ribbon/ribbonres.h"
#include "toolkit/ribbon/ribbontab.h"

IMPLEMENT_DYNCREATE(CTKRibbonControls, CTKControls)

BOOL CTKRibbonControls::IsBuiltInControl(const CTKControl* pControl) {
  if (!pControl) return FALSE;
  return pControl->IsKindOf(RUNTIME_CLASS(CTKRibbonGroupOption)) ||
         pControl->IsKindOf(RUNTIME_CLASS(CTKRibbonGroupControlPopup)) ||
         pControl->IsKindOf(RUNTIME_CLASS(CTKRibbonControlTab)) ||
         dynamic_cast<const CTKRibbonScrollableBar::CControlGroupsScroll*>(pControl) != nullptr ||
         pControl->GetID() == static_cast<int>(TK_ID_RIBBONCUSTOMIZE) ||
         pControl->GetID() == static_cast<int>(TK_ID_RIBBONQUICKACCESSMORE);
}

BOOL CTKRibbonControls::ShouldSerializeControl(CTKControl* pControl) const {
  if (pControl->GetRibbonGroup() || IsBuiltInControl(pControl)) return FALSE;
  return CTKControls::ShouldSerializeControl(pControl);
}

void CTKRibbonControls::Copy(CTKControls* pSource, BOOL bRecursive) {
  if (!pSource || pSource == this) return;
  auto* pRibbon = dynamic_cast<CTKRibbonBar*>(pSource->GetParent());
  // Running backwards keeps the indexes still to be visited valid after RemoveAt.
  for (int i = GetCount() - 1; i >= 0; --i) {
    CTKControl* pControl = GetAt(i);
    if (!pControl->IsTemporary() && !pControl->GetRibbonGroup() && !IsBuiltInControl(pControl)) RemoveAt(i);
  }
  for (int i = 0; i < pSource->GetCount(); ++i) {
    CTKControl* pControl = pSource->GetAt(i);
    if (pControl->IsTemporary() || pControl->GetRibbonGroup() || IsBuiltInControl(pControl)) continue;
    // Quick-access controls of the source ribbon are not cloned as ordinary bar controls.
    if (pRibbon && pRibbon->IsQuickAccessControl(pControl)) continue;
    AddClone(pControl, -1, bRecursive);
  }
}

void CTKRibbonControls::Remove(CTKControl* pControl) {
  if (!pControl || pControl->GetControls() != this) return;
  // CTKRibbonGroup::RemoveAt clears the control's group and calls this method again; the second
  // call finds no group and goes on below, so the two do not loop. A group's option and pop-up
  // buttons name the group but are not in its list, so IndexOf gives -1 and they also go on below.
  if (auto* pGroup = static_cast<CTKRibbonGroup*>(pControl->GetRibbonGroup());
      pGroup && pGroup->IndexOf(pControl) >= 0) {
    // The group removes it from here with its group cleared.
    pGroup->Remove(pControl);
    return;
  }
  if (auto* pRibbon = dynamic_cast<CTKRibbonBar*>(m_pParent)) {
    // The toolbar's collection takes it out of both.
    CTKRibbonQuickAccessControls* pQuickAccess = pRibbon->GetQuickAccessControls();
    if (pQuickAccess && pQuickAccess->IndexOf(pControl) >= 0) {
      pQuickAccess->Remove(pControl);
      return;
    }
  }
  CTKControls::Remove(pControl);
}
