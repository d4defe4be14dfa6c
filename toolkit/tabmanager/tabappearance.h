// The shapes of a tab paint manager's tabs: one appearance set per style,
// each naming the colour sets it supports and its default one.
// TKCreateTabAppearanceSet makes the set of a style.
#pragma once

#include <memory>
#include <optional>

#include "platform/framework/afx.h"
#include "toolkit/tabmanager/tablayout.h"

class CTKTabPaintManager;
class CTKTabManager;
class CTKTabPaintManagerColorSet;
struct TKTabItemLook;
class CTKTabTurn;
enum class TKTabPosition;
enum class TKTabColorSet : int;

// The appearance sets by their style number.
enum class TKTabAppearance : int {
  PropertyPage = 0,
  PropertyPageSelected = 1,
  PropertyPageFlat = 2,
  PropertyPage2003 = 3,
  StateButtons = 4,
  VisualStudio = 5,
  Flat = 6,
  Excel = 7,
  Visio = 8,
  VisualStudio2005 = 9,
  PropertyPage2007 = 10,
  PropertyPageAccess2007 = 11,
  VisualStudio2010 = 12,
};

inline int TKTabAppearanceNumber(TKTabAppearance appearance) { return static_cast<int>(appearance); }
// The style of a stored number (0-12); none for a number no style has.
std::optional<TKTabAppearance> TKTabAppearanceFromNumber(int nStyle);

class CTKTabPaintManagerAppearanceSet {
 public:
  explicit CTKTabPaintManagerAppearanceSet(TKTabAppearance appearance);
  virtual ~CTKTabPaintManagerAppearanceSet() = default;
  CTKTabPaintManagerAppearanceSet(const CTKTabPaintManagerAppearanceSet&) = delete;
  CTKTabPaintManagerAppearanceSet& operator=(const CTKTabPaintManagerAppearanceSet&) = delete;

  // The button height from the owner's normal font, then the margins that
  // grow with it.
  virtual void RefreshMetrics();
  // Start, top, end, bottom.
  virtual CRect GetHeaderMargin() { return m_rcHeaderMargin; }
  // How far an item's drawing reaches beyond its rectangle (start, far
  // side, end, client side) past the 2 pixels every look may use.
  virtual TKTabMargin GetItemDrawReach() const { return TKTabMargin{}; }
  // The OR of the colour bits the set supports.
  int GetSupportedColorSets() const;
  TKTabColorSet GetDefaultColorSet() const;
  TKTabAppearance GetAppearance() const { return m_appearance; }

  void SetOwner(CTKTabPaintManager* pPaintManager) { m_pPaintManager = pPaintManager; }

  // Fills header and client and frames the client; answers the header
  // rectangle. The base draws nothing and answers an empty rectangle.
  virtual CRect FillTabControl(CTKTabManager* pTabManager, CDC* pDC, CRect rcControl);

  // A set that lays out or draws the whole control itself answers TRUE;
  // the others leave it to the paint manager's standard layout and drawing.
  virtual BOOL RepositionTabControl(CTKTabManager* /*pTabManager*/, CDC* /*pDC*/, CRect /*rcControl*/) { return FALSE; }
  virtual BOOL DrawTabControl(CTKTabManager* /*pTabManager*/, CDC* /*pDC*/, CRect /*rcControl*/) { return FALSE; }

  // One item's shape (fill and frame) in its rectangle, before its content.
  // The base draws none: the item is its content alone.
  virtual void DrawItemShape(CDC* pDC, CRect rcItem, const TKTabItemLook& look);

  CRect m_rcHeaderMargin;
  int m_nRowMargin = -2;
  int m_nButtonHeight = 0;
  CTKTabPaintManager* m_pPaintManager = nullptr;
  BOOL m_bButtonsReverseZOrder = FALSE;  // drawn from both ends toward the selected item

  // The flat sets' corner flags.
  BOOL m_bBlendCorners = FALSE;
  BOOL m_bRoundedSelected = FALSE;
  BOOL m_bFrameEveryItem = FALSE;

 protected:
  CTKTabPaintManagerColorSet* ColorSet() const;
  // A line from one point to another, the end point excluded; nothing for
  // a colour of none.
  static void Line(CDC* pDC, int x0, int y0, int x1, int y1, COLORREF clr);
  static void Lines(CDC* pDC, const POINT* pPoints, int nCount, COLORREF clr);
  // The fill of an item through a polygon clip (top-view points turned by
  // the turn); answers the fill colour.
  COLORREF FillPolygon(const CTKTabTurn& turn, const POINT* pPoints, int nCount, const TKTabItemLook& look);
  // The header position of the owner.
  TKTabPosition Position() const;
  // The rectangle the client frame surrounds: the manager's client area
  // with its client margin and frame given back.
  CRect ClientFrameRect(CTKTabManager* pTabManager) const;
  // A line along the side of rc that faces the header, nInset pixels in.
  void HeaderSideLine(CDC* pDC, const CRect& rc, int nInset, COLORREF clr) const;

  TKTabAppearance m_appearance;
};

// Items drawn as buttons by the colour set, the selected one pressed.
class CTKTabAppearanceStateButtons : public CTKTabPaintManagerAppearanceSet {
 public:
  CTKTabAppearanceStateButtons() : CTKTabPaintManagerAppearanceSet(TKTabAppearance::StateButtons) {}
  // Fills nothing: the header shows the control face.
  CRect FillTabControl(CTKTabManager* pTabManager, CDC* pDC, CRect rcControl) override;
  void DrawItemShape(CDC* pDC, CRect rcItem, const TKTabItemLook& look) override;
};

// A new, not yet refreshed appearance set of the style.
std::unique_ptr<CTKTabPaintManagerAppearanceSet> TKCreateTabAppearanceSet(TKTabAppearance appearance);
