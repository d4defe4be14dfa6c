// The colours of a tab paint manager. One set per colour bit; each set is a
// table of colours filled by RefreshMetrics from the system, the toolkit's
// colours or a scheme table. TKCreateTabColorSet makes the set of a bit.
#pragma once

#include <memory>

#include "platform/framework/afx.h"
#include "toolkit/common/colormanager.h"

class CTKTabPaintManager;
class CTKTabManager;
class CTKTabManagerNavigateButton;

// The colour sets by their bit. Any other value is the default set.
enum class TKTabColorSet : int {
  Default = 1,
  VisualStudio2003 = 2,
  Office2003 = 4,
  WinNative = 8,
  VisualStudio2005 = 16,
  Office2007 = 32,
  VisualStudio2008 = 64,
  Office2007Access = 128,
  VisualStudio2010 = 256,
};

inline int TKTabColorSetBit(TKTabColorSet set) { return static_cast<int>(set); }
// The set of a value: one of the nine bits, else the default set.
TKTabColorSet TKTabColorSetFromBit(int nBit);

// What the colours of one tab depend on: its state, its own colour (none
// without) and where its header lies.
struct TKTabItemLook {
  BOOL bSelected = FALSE;
  BOOL bHot = FALSE;
  BOOL bPressed = FALSE;
  BOOL bFirstRow = TRUE;  // the row next to the client
  BOOL bFirst = FALSE;    // the first and the last item of the manager
  BOOL bLast = FALSE;
  BOOL bFocused = FALSE;  // the manager has the focus
  COLORREF clrItem = CTKPaintManagerColor::kNone;
  int nPosition = 0;  // top, left, bottom, right
};

class CTKTabPaintManagerColorSet {
 public:
  CTKTabPaintManagerColorSet() = default;
  virtual ~CTKTabPaintManagerColorSet() = default;
  CTKTabPaintManagerColorSet(const CTKTabPaintManagerColorSet&) = delete;
  CTKTabPaintManagerColorSet& operator=(const CTKTabPaintManagerColorSet&) = delete;

  virtual void RefreshMetrics();
  virtual BOOL IsVisualStyle() { return FALSE; }
  // The item's own colour with the use-item-colours option, else the
  // selected or normal face.
  virtual COLORREF GetItemColor(const TKTabItemLook& look);
  // Light to dark across the header: downward for a top header, rightward
  // for a left one, the other way for bottom and right ones; the owner's
  // invert-gradient option swaps the ends.
  void FillGradient(CDC* pDC, CRect rc, COLORREF clrLight, COLORREF clrDark, int nPosition) const;
  // The selected item as a pressed button (its own colour with the
  // use-item-colours option, else the state-button face, framed); another
  // item gets an etched separator at its end.
  virtual void FillStateButton(CDC* pDC, CRect rc, const TKTabItemLook& look);
  // Fills the item and answers the colour it was filled with.
  virtual COLORREF FillItem(CDC* pDC, CRect rc, const TKTabItemLook& look);
  // The header: the parent's background when the header face is the plain
  // button face and the manager paints it, else the header gradient.
  virtual void FillHeader(CDC* pDC, CRect rc, CTKTabManager* pTabManager);
  // The client in the selected item's colour (the selected face without one).
  virtual void FillClient(CDC* pDC, CRect rc, CTKTabManager* pTabManager);
  // Drawn over the header inside its clip region before the items; the
  // base draws nothing.
  virtual void FillFramePart(CDC* /*pDC*/, CRect /*rcClip*/, CTKTabManager* /*pTabManager*/) {}
  // A header or item button's face in its state, and the glyph colour as
  // the DC's text colour; a pressed face may move the content (rc).
  virtual void FillNavigateButton(CDC* pDC, CTKTabManagerNavigateButton* pButton, CRect& rc) = 0;

  void SetOwner(CTKTabPaintManager* pPaintManager) { m_pPaintManager = pPaintManager; }
  CTKTabPaintManager* GetOwner() const { return m_pPaintManager; }

  CTKPaintManagerColorGradient m_clrHeaderFace;
  CTKPaintManagerColorGradient m_clrAutoHideFace;  // the second face
  CTKPaintManagerColor m_clrFrameBorder;
  CTKPaintManagerColor m_clrControlFace;
  CTKPaintManagerColor m_clrClientFace;
  CTKPaintManagerColor m_clrButtonHighlight;
  CTKPaintManagerColor m_clrButtonSelected;
  CTKPaintManagerColor m_clrButtonHighlighted;
  CTKPaintManagerColor m_clrButtonPressed;
  CTKPaintManagerColor m_clrButtonNormal;
  CTKPaintManagerColor m_clrNormalText;
  CTKPaintManagerColor m_clrInactiveText;
  CTKPaintManagerColor m_clrSelectedText;
  CTKPaintManagerColor m_clrHighlightText;
  CTKPaintManagerColor m_clrDisabledText;
  CTKPaintManagerColorGradient m_clrStateButtonSelected;
  CTKPaintManagerColorGradient m_clrStateButtonFrame;
  CTKPaintManagerColor m_csPropertyPage[3];  // highlight, shadow, dark shadow
  CTKPaintManagerColor m_clrTabBorder;
  CTKPaintManagerColor m_clrTabSelectedBorder;
  CTKPaintManagerColor m_clrTabHighlight;
  CTKPaintManagerColor m_clrTabInnerHighlight;
  CTKPaintManagerColor m_csExcelSelected[6];
  CTKPaintManagerColor m_csExcelNormal[6];
  CTKPaintManagerColor m_clrHotFrame;

  // A light gradient colour of this value asks for the dither pattern.
  static constexpr COLORREF kDither = static_cast<COLORREF>(-2);

 protected:
  // The appearance number of the owner, or -1 without one.
  int OwnerAppearance() const;
  // A button's state as its face shows it: pressed (and enabled), under
  // the mouse (and enabled).
  static BOOL IsButtonPressed(CTKTabManagerNavigateButton* pButton);
  static BOOL IsButtonHot(CTKTabManagerNavigateButton* pButton);
  BOOL LunaColorsDisabled() const;

  CTKTabPaintManager* m_pPaintManager = nullptr;
};

class CTKTabColorSetDefault : public CTKTabPaintManagerColorSet {
 public:
  void RefreshMetrics() override;
  // Sunken when pressed (the content a pixel right and down), raised when
  // hot; the glyph in the button text colour.
  void FillNavigateButton(CDC* pDC, CTKTabManagerNavigateButton* pButton, CRect& rc) override;
};

class CTKTabColorSetVisualStudio2003 : public CTKTabColorSetDefault {
 public:
  void RefreshMetrics() override;
  // Framed in button text and face; the state buttons and sheet tabs keep
  // the default faces.
  void FillNavigateButton(CDC* pDC, CTKTabManagerNavigateButton* pButton, CRect& rc) override;
};

class CTKTabColorSetOffice2003 : public CTKTabColorSetDefault {
 public:
  void RefreshMetrics() override;
  // A gradient from a light tint of the item's colour to the colour; the
  // pressed item takes the pressed face, the hot one the hot face.
  COLORREF FillItem(CDC* pDC, CRect rc, const TKTabItemLook& look) override;
  // Orange gradients in the scheme colours, toolkit colours without them;
  // pressed but not under the mouse shows the hot face.
  void FillNavigateButton(CDC* pDC, CTKTabManagerNavigateButton* pButton, CRect& rc) override;
  CTKPaintManagerColor m_clrNavigateButtonBorder;
  BOOL m_bLunaTheme = FALSE;  // the scheme table is in use
};

class CTKTabColorSetVisualStudio2005 : public CTKTabColorSetOffice2003 {
 public:
  void RefreshMetrics() override;
  // The Office 2003 gradient with the scheme colours or the gradient-items
  // flag, else a plain fill.
  COLORREF FillItem(CDC* pDC, CRect rc, const TKTabItemLook& look) override;
  BOOL m_bGradientItems = FALSE;
};

// The colours of the current theme package; any key it lacks (and every
// colour without a package) keeps the Office 2003 blue scheme.
class CTKTabColorSetOffice2007 : public CTKTabColorSetOffice2003 {
 public:
  void RefreshMetrics() override;
  // The package's tool-bar button faces when pressed or hot (a black glyph
  // on them); without the image the default set's faces.
  void FillNavigateButton(CDC* pDC, CTKTabManagerNavigateButton* pButton, CRect& rc) override;
  CTKPaintManagerColor m_clrNavigateButtonText;
};

// Black captions on the package's Access header and border colours.
class CTKTabColorSetOffice2007Access : public CTKTabColorSetOffice2007 {
 public:
  void RefreshMetrics() override;
};

class CTKTabColorSetVisualStudio2008 : public CTKTabColorSetOffice2003 {
 public:
  void RefreshMetrics() override;
  // The hot face for a hot, unselected item; a gradient from near white
  // for the selected item (every item with the gradient-items flag).
  COLORREF FillItem(CDC* pDC, CRect rc, const TKTabItemLook& look) override;
  BOOL m_bGradientItems = FALSE;
};

class CTKTabColorSetVisualStudio2010 : public CTKTabColorSetVisualStudio2008 {
 public:
  explicit CTKTabColorSetVisualStudio2010(BOOL bWhiteSelection);
  ~CTKTabColorSetVisualStudio2010() override;
  void RefreshMetrics() override;
  // The selected face with a light gradient on its outer half, a gradient
  // for the hot item, a plain fill for the others.
  COLORREF FillItem(CDC* pDC, CRect rc, const TKTabItemLook& look) override;
  // The header's fine 4 x 4 pattern (the header face without it).
  void FillHeader(CDC* pDC, CRect rc, CTKTabManager* pTabManager) override;
  // Light fills framed in the button frame colour when pressed or hot, a
  // black glyph on them; else the glyph in the state's colour.
  void FillNavigateButton(CDC* pDC, CTKTabManagerNavigateButton* pButton, CRect& rc) override;
  BOOL m_bWhiteSelection;
  BOOL m_bVista = TRUE;

 private:
  CBrush m_brushHeader;
};

// A new, not yet refreshed colour set of the bit (any other value: default).
std::unique_ptr<CTKTabPaintManagerColorSet> TKCreateTabColorSet(int nBit);
