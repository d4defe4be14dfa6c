// A look's font that follows the system: while its standard flag is set
// the paint manager rebuilds it from the system metrics at every refresh;
// a font the program set clears the flag and is kept.
#pragma once

#include "platform/framework/afxgdi.h"

class CTKPaintManagerFont : public CFont {
 public:
  // A font from the system metrics, and a font the program sets (kept
  // from then on).
  void SetStandardFont(const LOGFONT* pLogFont) { Rebuild(pLogFont, TRUE); }
  void SetCustomFont(const LOGFONT* pLogFont) { Rebuild(pLogFont, FALSE); }
  BOOL IsStandard() const { return m_bStandard; }
  void SetStandard(BOOL bStandard) { m_bStandard = bStandard; }

 private:
  void Rebuild(const LOGFONT* pLogFont, BOOL bStandard) {
    m_bStandard = bStandard;
    DeleteObject();
    if (pLogFont) CreateFontIndirect(pLogFont);
  }
  BOOL m_bStandard = TRUE;
};
