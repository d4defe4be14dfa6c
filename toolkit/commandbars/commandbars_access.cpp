#include "toolkit/commandbars/commandbars.h"

BOOL CTKCommandBars::OnFrameAccel(UINT) { return FALSE; }
BOOL CTKCommandBars::ActivateBarByKeyboard(CTKCommandBar*, int) { return FALSE; }
void CTKCommandBars::OnTrackingModeChanged(CTKCommandBar*, int) {}
void CTKCommandBars::ShowKeyboardCues(BOOL) {}
void CTKCommandBars::SetKeyboardCuesShow(int) {}
void CTKCommandBars::ShowKeyboardTips(CTKCommandBar*, int) {}
void CTKCommandBars::HideKeyboardTips() {}
void CTKCommandBars::CreateKeyboardTips(CTKCommandBar*) {}
