// Cross-fading the parts of a bar that change.
#include "toolkit/commandbars/commandbar.h"

BOOL CTKCommandBar::IsAnimationEnabled() const { return m_bEnableAnimation; }

void CTKCommandBar::SetAnimationEnabled(BOOL bEnable) { m_bEnableAnimation = bEnable; }
