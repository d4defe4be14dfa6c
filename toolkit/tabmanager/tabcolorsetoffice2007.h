// The Office 2007 colour set (32): the colours of the current theme package;
// any key it lacks (and every colour without a package) keeps the Office 2003
// blue scheme.
#pragma once

#include "toolkit/tabmanager/tabcolorsetoffice2003.h"

class CTKResourceImages;

// The colours of the current theme package; any key it lacks (and every
// colour without a package) keeps the Office 2003 blue scheme.
class CTKTabColorSetOffice2007 : public CTKTabColorSetOffice2003 {
 public:
  void RefreshMetrics() override;
  // The package's tool-bar button faces when pressed or hot (a black glyph
  // on them); without the image the default set's faces.
  void FillNavigateButton(CDC* pDC, CTKTabManagerNavigateButton* pButton, CRect& rc) override;
  CTKPaintManagerColor m_clrNavigateButtonText;

 protected:
  // The store when it holds a package, else null.
  static CTKResourceImages* LoadedImages();
  // One colour read from the package; a missing key keeps what the entry
  // held (the scheme's value).
  static void ReadColor(CTKResourceImages* pImages, CTKPaintManagerColor& clr, const char16_t* section,
                        const char16_t* key);
  // A face of one colour from the package (both ends), kept when missing.
  static void ReadFace(CTKResourceImages* pImages, CTKPaintManagerColorGradient& face, const char16_t* section,
                       const char16_t* key);
};
