/*
 * Measures, paints, copies and persists a caption on a command bar. Measuring and painting both go
 * through the paint manager's DrawControlCaption with the same orientation test, so the space
 * reserved matches the text drawn. The stored width acts as a minimum along the text direction,
 * and it is what cloning and property exchange carry beyond the base class's data.
 */
#include "toolkit/commandbars/controlstatic.h"

#include <algorithm>

#include "platform/base/exceptions.h"
#include "platform/framework/afxgdi.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/common/propexchange.h"
#include "toolkit/common/propexchangeschema.h"

IMPLEMENT_SERIAL(CTKControlStatic, CTKControl, VERSIONABLE_SCHEMA | kTKSchemaCurrent)

CSize CTKControlStatic::GetSize(CDC* pDC) {
  CTKBarPaintManager* pPaintManager = GetPaintManager();
  if (!pPaintManager) return CSize(m_nWidth, kMinThickness);
  const BOOL bVertical = pPaintManager->GetControlTextOrientation(this) == TKTextOrientation::Vertical;
  const CSize szText = pPaintManager->DrawControlCaption(pDC, this, m_rcControl, FALSE, bVertical, FALSE, FALSE);
  // Vertical text swaps the axes: with a width of 80 and text measuring 14 by 60, the result is 22
  // by 80.
  if (bVertical) return CSize(std::max<int>(szText.cx, kMinThickness), std::max<int>(m_nWidth, szText.cy));
  return CSize(std::max<int>(m_nWidth, szText.cx), std::max<int>(szText.cy, kMinThickness));
}

void CTKControlStatic::Draw(CDC* pDC) {
  CTKBarPaintManager* pPaintManager = GetPaintManager();
  if (!pPaintManager || !pDC) return;
  const BOOL bVertical = pPaintManager->GetControlTextOrientation(this) == TKTextOrientation::Vertical;
  pDC->SetTextColor(pPaintManager->GetControlTextColor(this));
  pPaintManager->DrawControlCaption(pDC, this, m_rcControl, TRUE, bVertical, TRUE, FALSE);
}

void CTKControlStatic::Copy(CTKControl* pSource, BOOL bRecursive) {
  CTKControl::Copy(pSource, bRecursive);
  m_nWidth = pSource->GetWidth();
}

CTKControl* CTKControlStatic::Clone(BOOL bRecursive) {
  auto* pClone = new CTKControlStatic();
  pClone->Copy(this, bRecursive);
  return pClone;
}

void CTKControlStatic::DoPropExchange(CTKPropExchange* pPX) {
  CTKControl::DoPropExchange(pPX);
  int nWidth = m_nWidth;
  // Loads into a local, so a negative width throws before m_nWidth is touched.
  PropExchangeIntDefault(pPX, u"Width", &nWidth, 0);
  if (pPX->IsStoring()) return;
  if (nWidth < 0) AfxThrowArchiveException(CArchiveException::badIndex);
  m_nWidth = nWidth;
}
