// The pane chooser: a modal popup listing the manager's panes ("Active Tool
// Windows") and the frame's open documents ("Active Files"). Tab and the
// arrows move the selection, releasing Control activates the chosen one.
// Made by the docking keyboard hook from the manager's window-select class,
// so that a host may put a subclass in its place.
#pragma once

#include <memory>
#include <vector>

#include "platform/framework/afxframe.h"
#include "platform/framework/afxgdi.h"
#include "toolkit/common/refptr.h"


class CTKDockingPane;
class CTKDockingPaneManager;

// What opened the chooser.
enum class TKWindowSelectMode : int { Documents = 0, Panes = 1 };

// What an item stands for.
enum class TKWindowSelectItemKind : int { Pane = 0, MDIChild = 1, Frame = 2 };

class CTKDockingPaneWindowSelect : public CMiniFrameWnd {
  DECLARE_DYNCREATE(CTKDockingPaneWindowSelect)
 public:
  struct CItem {
    CRect rc;
    CTKRefPtr<CTKDockingPane> pPane;  // a pane item's pane
    HWND hWnd = nullptr;              // a window item's window
    int nIndex = 0;
    int nColumn = 0;
    int nRow = 0;
    TKWindowSelectItemKind kind = TKWindowSelectItemKind::Pane;
  };
  struct CColumn {
    int nFirst = 0;
    int nLast = 0;
  };

  // Layout of the list, in pixels.
  static constexpr int kItemWidth = 163;
  static constexpr int kColumnPitch = 175;
  static constexpr int kFirstColumnX = 9;
  static constexpr int kMaxDocumentRows = 15;

  CTKDockingPaneWindowSelect();
  ~CTKDockingPaneWindowSelect() override;

  void SetManager(CTKDockingPaneManager* pManager) { m_pManager = pManager; }
  CTKDockingPaneManager* GetManager() const { return m_pManager; }
  void SetMode(TKWindowSelectMode mode) { m_mode = mode; }
  TKWindowSelectMode GetMode() const { return m_mode; }

  // Shows the chooser and runs its loop; FALSE when there was nothing to
  // list. Activates the chosen item when the user accepts.
  BOOL DoModal();

  virtual CString GetItemCaption(const CItem* pItem) const;
  virtual CString GetItemDescription(const CItem* pItem) const;
  virtual CString GetItemPath(const CItem* pItem) const;
  // Builds the items and places the window.
  virtual BOOL Reposition();

  // The keyboard hook hands on a Tab pressed while the chooser is open.
  void OnKeyPress(UINT nChar);
  // The manager goes away while the chooser is open: it lets go of it and
  // its panes and ends the loop as cancelled.
  void OnManagerGone();

  const std::vector<std::unique_ptr<CItem>>& GetItems() const { return m_arrItems; }
  const std::vector<CColumn>& GetColumns() const { return m_arrColumns; }
  CItem* GetSelectedItem() const { return m_pSelected; }
  int GetRowHeight() const { return m_nRowHeight; }

 protected:
  void PostNcDestroy() override {}  // the hook owns the object
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPaint();
  void OnKeyDown(UINT nChar);
  void OnMouseMove(CPoint point);
  void OnLButtonDown(CPoint point);
  void OnLButtonUp(CPoint point);

  void Draw(CDC* pDC, const CRect& rcClient);
  void DrawItem(CDC* pDC, const CItem* pItem);
  void DrawItemIcon(CDC* pDC, const CItem* pItem, CPoint pt, CSize szIcon);
  CItem* HitTest(CPoint point) const;
  void Select(CItem* pItem);
  void Activate(CItem* pItem, HWND hwndFocusBefore);
  void FreeItems();
  CItem* AddItem(TKWindowSelectItemKind kind, CTKDockingPane* pPane, HWND hWnd, int nColumn, int nRow);
  CSize GetIconSize() const;
  void MoveColumn(BOOL bNext);

  CTKDockingPaneManager* m_pManager = nullptr;
  std::vector<std::unique_ptr<CItem>> m_arrItems;
  std::vector<CColumn> m_arrColumns;
  CItem* m_pSelected = nullptr;
  HCURSOR m_hHandCursor = nullptr;
  HCURSOR m_hArrowCursor = nullptr;
  int m_nPaneCount = 0;
  int m_nFirstDocument = 0;
  CString m_strToolWindows;
  CString m_strFiles;
  CFont m_fntNormal;
  CFont m_fntBold;
  TKWindowSelectMode m_mode = TKWindowSelectMode::Documents;
  int m_nRowHeight = 0;
  BOOL m_bPanesOnly = FALSE;
};
