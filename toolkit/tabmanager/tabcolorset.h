// The colours of a tab paint manager. One set per colour bit, each in its
// own file pair (tabcolorset<look>.h); each set is a table of colours
// filled by RefreshMetrics from the system, the toolkit's colours or a
// scheme table. TKCreateTabColorSet (tabcolorsetfactory.cpp) makes the set.
#pragma once

#include <memory>
#include <optional>

#include "platform/framework/afx.h"
#include "toolkit/common/colormanager.h"

class CTKTabPaintManager;
class CTKTabManager;
class CTKTabManagerNavigateButton;
enum class TKTabAppearance : int;

// The colour sets by their bit.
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
// The set of a stored bit; none for a value that is not one of the nine bits.
std::optional<TKTabColorSet> TKTabColorSetFromBit(int nBit);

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
  // The appearance of the owner; none without one.
  std::optional<TKTabAppearance> OwnerAppearance() const;
  // A button's state as its face shows it: pressed (and enabled), under
  // the mouse (and enabled).
  static BOOL IsButtonPressed(CTKTabManagerNavigateButton* pButton);
  static BOOL IsButtonHot(CTKTabManagerNavigateButton* pButton);
  BOOL LunaColorsDisabled() const;

  // The colour manager's colour of an index (the system colours below 30,
  // the toolkit's from 30 on), and the toolkit colours the sets use.
  static COLORREF Sys(int nIndex);
  enum : int {
    kToolkitHotFace = 36,
    kToolkitStateFrame = 37,
    kToolkitPressed = 33,
    kToolkitHeaderVs2003 = 48,
    kToolkitTextVs2003 = 49,
    kToolkitBorderVs2005 = 57,
    kToolkitNavigateHotFrame = 31,
    kToolkitNavigateHotFace = 32,
    kToolkitNavigatePressedFrame = 33,
    kToolkitNavigateHotGlyph = 45,
    kToolkitNavigatePressedGlyph = 47,
    kToolkitNavigatePressedFace = 50,
  };
  static constexpr COLORREF kNone = CTKPaintManagerColor::kNone;
  // A frame in the two colours; nothing when either is none.
  static void Frame(CDC* pDC, const CRect& rc, COLORREF clrTopLeft, COLORREF clrBottomRight);

  CTKTabPaintManager* m_pPaintManager = nullptr;
};

// A new, not yet refreshed colour set.
std::unique_ptr<CTKTabPaintManagerColorSet> TKCreateTabColorSet(TKTabColorSet set);
