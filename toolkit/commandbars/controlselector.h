// A grid of cells for picking a number of columns and rows (a table's size,
// say): the cells from the top-left corner to the cursor light up, a click
// chooses them, and dragging beyond the grid's right or bottom edge with the
// button held grows the grid, up to its largest size.
#pragma once

#include "toolkit/commandbars/control.h"

class CTKControlSelector : public CTKControl {
  DECLARE_SERIAL(CTKControlSelector)

 public:
  // The owner hears of every change of the lit cells with this code.
  static constexpr UINT kSelectionChangedCode = 0x1006;
  // Stored sizes beyond these are damage.
  static constexpr int kMaxCells = 100;
  static constexpr int kMaxItemSize = 1000;

  CTKControlSelector();

  CSize GetItemsCount() const { return m_szItemsCount; }
  void SetItemsCount(CSize sz) { m_szItemsCount = sz; }
  CSize GetItemsMax() const { return m_szItemsMax; }
  void SetItemsMax(CSize sz) { m_szItemsMax = sz; }
  CSize GetItemSize() const { return m_szItemSize; }
  void SetItemSize(CSize sz) { m_szItemSize = sz; }
  // The lit cells, and those chosen at the last execution (the owner reads
  // them when told of it).
  CSize GetSelection() const { return m_szSelection; }
  CSize GetResult() const { return m_szResult; }
  // The grid shown now.
  CSize GetCurrentCount() const { return m_szCurrentCount; }

  // Stores, redraws and tells the owner, on a change or when forced.
  void SetSelection(int nColumns, int nRows, BOOL bForce = FALSE);

  void OnCalcDynamicSize(DWORD dwMode) override;
  CSize GetSize(CDC* pDC) override;
  void Draw(CDC* pDC) override;
  void OnMouseMove(CPoint point) override;
  // Leaving the control with the button held beyond its right or bottom
  // edge grows the grid instead of clearing the lit cells.
  BOOL SetSelected(int nSelected) override;
  void OnLButtonUp(CPoint point) override;

  void DoPropExchange(CTKPropExchange* pPX) override;
  void Copy(CTKControl* pSource, BOOL bRecursive = FALSE) override;
  CTKControl* Clone(BOOL bRecursive = FALSE) override;

 protected:
  // Draws what a cell shows over its background; nothing here.
  virtual void DrawItem(CDC* /*pDC*/, CRect /*rcItem*/, COLORREF /*clrText*/) {}

  CSize m_szItemsCount{5, 4};
  CSize m_szItemsMax{12, 12};
  CSize m_szSelection{0, 0};
  CSize m_szItemSize{28, 28};
  CSize m_szResult{0, 0};
  CSize m_szCurrentCount{0, 0};
  // While the grid grows, the layout keeps its new size.
  BOOL m_bGrowing = FALSE;
};
