#include "toolkit/themes/gallerypaintmanager.h"

#include "platform/window/winuser.h"

void CTKControlGalleryPaintManager::RefreshMetrics() {
  // A gallery scroll button is as high as a vertical scroll bar's arrow.
  m_cyPopupUp = m_cyPopupDown = ::GetSystemMetrics(SM_CYVSCROLL);
}
