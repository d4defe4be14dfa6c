// The stored places of the tool bars and the rows of the dock bars.
#include "toolkit/commandbars/commandbars.h"

void CTKCommandBars::SaveBarState(LPCTSTR lpszProfileName, BOOL bOnlyCustomized) {
  if (IsCustomizable()) SaveControlsBlob(lpszProfileName, bOnlyCustomized);
}

void CTKCommandBars::LoadBarState(LPCTSTR lpszProfileName, BOOL bSilent) {
  if (IsCustomizable()) LoadControlsBlob(lpszProfileName, bSilent);
}
