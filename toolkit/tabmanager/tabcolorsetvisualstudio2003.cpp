/*
 * Lays toolkit system colours over the default set, with the owner's appearance deciding which
 * entries change. For Excel and StateButtons the header face and the button drawing stay those of
 * the default set.
 */
#include "toolkit/tabmanager/tabcolorsetvisualstudio2003.h"

#include "platform/gdi/syscolors.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/tabmanager/tabappearance.h"

void CTKTabColorSetVisualStudio2003::RefreshMetrics() {
  CTKTabColorSetDefault::RefreshMetrics();
  const std::optional<TKTabAppearance> appearance = OwnerAppearance();
  // An empty optional compares unequal to both values, so a set without an appearance takes this
  // header face too.
  if (appearance != TKTabAppearance::Excel && appearance != TKTabAppearance::StateButtons)
    m_clrHeaderFace.SetStandardColor(Sys(kToolkitHeaderVs2003));
  if (appearance == TKTabAppearance::VisualStudio) {
    m_clrNormalText.SetStandardValue(Sys(kToolkitTextVs2003));
    m_clrInactiveText.SetStandardValue(Sys(kToolkitTextVs2003));
  }
  // Has to follow the header face, whose dark end is copied here.
  if (CTKDrawHelpers::IsLowResolution()) m_clrAutoHideFace.SetStandardColor(Sys(COLOR_BTNFACE));
  else m_clrAutoHideFace.SetStandardColor(m_clrHeaderFace.clrDark);
}

void CTKTabColorSetVisualStudio2003::FillNavigateButton(CDC* pDC, CTKTabManagerNavigateButton* pButton, CRect& rc) {
  const std::optional<TKTabAppearance> appearance = OwnerAppearance();
  if (appearance == TKTabAppearance::StateButtons || appearance == TKTabAppearance::Excel) {
    CTKTabColorSetDefault::FillNavigateButton(pDC, pButton, rc);
    return;
  }
  if (IsButtonPressed(pButton)) {
    Frame(pDC, rc, Sys(COLOR_BTNTEXT), Sys(COLOR_BTNFACE));
    // The rectangle is the caller's own, so the shift also reaches whatever it draws there
    // afterwards.
    rc.OffsetRect(1, 1);
  } else if (IsButtonHot(pButton)) {
    Frame(pDC, rc, Sys(COLOR_BTNFACE), Sys(COLOR_BTNTEXT));
  }
  pDC->SetTextColor(Sys(kToolkitTextVs2003));
}
