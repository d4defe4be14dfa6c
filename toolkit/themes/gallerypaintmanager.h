// The base of the gallery painters: what a look shares for drawing a
// gallery's scroll buttons. A look owns one and refreshes it with itself.
#pragma once

#include "platform/base/geometry.h"
#include "platform/base/wintypes.h"

class CDC;
class CTKPaintManager;

class CTKControlGalleryPaintManager {
 public:
  explicit CTKControlGalleryPaintManager(CTKPaintManager* pPaintManager) : m_pPaintManager(pPaintManager) {}
  virtual ~CTKControlGalleryPaintManager() = default;
  CTKControlGalleryPaintManager(const CTKControlGalleryPaintManager&) = delete;
  CTKControlGalleryPaintManager& operator=(const CTKControlGalleryPaintManager&) = delete;

  // Reads the scroll-button sizes again.
  virtual void RefreshMetrics();

  // The heights of a gallery's up and down scroll buttons.
  int m_cyPopupUp = 0;
  int m_cyPopupDown = 0;

 protected:
  CTKPaintManager* m_pPaintManager;  // the owner
};
