// The numbers a tab look gives its tab rows, and the layout that places the
// items from them. The look (the tab paint manager) fills a TKTabMetrics from
// its options and current appearance set, measures the items through a
// CTKTabItemMeasurer, and calls CTKTabLayout::RepositionTabControl from every
// owner's Reposition. The manager keeps the last metrics it was laid out
// with, so that scrolling, hot tracking and tooltips follow the same look.
#pragma once

#include "platform/base/geometry.h"
#include "platform/base/wintypes.h"

class CDC;
class CTKTabManager;
class CTKTabManagerItem;

// Where the header lies around the client area.
enum class TKTabPosition { Top = 0, Left = 1, Bottom = 2, Right = 3 };

// How the items are laid out along the header.
enum class TKTabLayout { Automatic = 0, SizeToFit = 1, Fixed = 2, Compressed = 3, MultiRow = 4, Rotated = 5 };

// The frame drawn around the client area.
enum class TKTabClientFrame { Border = 0, SingleLine = 1, None = 2 };

// When an item shows a tooltip.
enum class TKTabToolTipMode { Never = 0, Always = 1, Truncated = 2 };

// A four-sided margin given for a top header.
struct TKTabMargin {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

struct TKTabMetrics {
  TKTabPosition position = TKTabPosition::Top;
  TKTabLayout layout = TKTabLayout::Automatic;
  BOOL bShowTabs = TRUE;
  BOOL bStaticFrame = FALSE;
  TKTabMargin controlMargin;
  TKTabMargin clientMargin;
  TKTabMargin buttonMargin;
  // The appearance set's header margin: start, top, end, bottom.
  TKTabMargin headerMargin;
  TKTabClientFrame clientFrame = TKTabClientFrame::Border;
  // Property-page looks drawn with visual styles widen the client margin.
  BOOL bEnlargeClientMargin = FALSE;
  int nFixedItemLength = 70;
  int nMinItemLength = 0;
  int nMaxItemLength = 0;
  int nExtraItemLength = 0;
  // How far an item's drawing reaches beyond its rectangle (start, far
  // side, end, client side), past the 2 pixels every look may draw around
  // it: what a redraw of the item must cover besides the item.
  TKTabMargin itemDrawReach;
  // The appearance set's header height and row spacing.
  int nHeaderHeight = 22;
  int nRowSpacing = -2;
  BOOL bMultiRowJustify = TRUE;
  BOOL bMultiRowFixedSelection = FALSE;
  // Behaviour the look decides.
  BOOL bHotTracking = FALSE;
  BOOL bSelectOnButtonDown = TRUE;
  TKTabToolTipMode toolTipMode = TKTabToolTipMode::Truncated;
  SIZE szNavigateButton = {14, 15};
  // Square icons of left and right headers are drawn turned a quarter.
  BOOL bTurnIcons = FALSE;
};

// Measures an item's natural length along the header (icon, caption and
// buttons); the look's measure mode of its item drawing.
class CTKTabItemMeasurer {
 public:
  virtual ~CTKTabItemMeasurer() = default;
  virtual int GetItemLength(CDC* pDC, CTKTabManagerItem* pItem) = 0;
};

class CTKTabLayout {
 public:
  // The margin turned from a top header to the position, and a rectangle
  // deflated by it.
  static TKTabMargin TurnMargin(const TKTabMargin& margin, TKTabPosition position);
  static void DeflateTurned(CRect& rc, const TKTabMargin& margin, TKTabPosition position);
  // length plus the button margins, raised to min and lowered to max (0 = none).
  static int ClampItemLength(const TKTabMetrics& m, int nLength, int nMin, int nMax);

  // The whole layout: header, items, rows, scroll offset and client rectangle.
  static void RepositionTabControl(CTKTabManager* pManager, CDC* pDC, const RECT& rcControl, const TKTabMetrics& m,
                                   CTKTabItemMeasurer* pMeasurer);
  static void RepositionTabControlEx(CTKTabManager* pManager, CDC* pDC, CRect rc, CTKTabItemMeasurer* pMeasurer);
  static void RepositionTabControlMultiRow(CTKTabManager* pManager, CDC* pDC, CRect rc, CTKTabItemMeasurer* pMeasurer);
  static void AdjustClientRect(CTKTabManager* pManager, CRect& rcClient);
  // A strip of rc along the header side as thick as the rows.
  static CRect GetHeaderRect(const CRect& rc, CTKTabManager* pManager);
  static CRect GetHeaderRectWithButtons(const CRect& rc, CTKTabManager* pManager);
  // Sets the header (less its buttons) and its band (with them).
  static void PlaceHeader(CTKTabManager* pManager, const CRect& rc);
  // Shrinks the longest items so that all fit into nAvailable.
  static void SizeToFit(CTKTabManager* pManager, int nAvailable);
  // Wraps the items into rows of at most nAvailable; answers the row count.
  static int FillRows(CTKTabManager* pManager, CDC* pDC, int nAvailable, CTKTabItemMeasurer* pMeasurer);
  static BOOL DistributeRows(CTKTabManager* pManager, int nAvailable, int nDepth, int nRest);
  // Scrolls so that the item lies inside the header.
  static void EnsureVisible(CTKTabManager* pManager, CTKTabManagerItem* pItem);
};
