#include "toolkit/commandbars/commandbars.h"

void CTKCommandBarsOptions::DoPropExchange(CTKPropExchange*, BOOL) {}
void CTKCommandBars::SaveOptions(LPCTSTR) {}
void CTKCommandBars::LoadOptions(LPCTSTR) {}
