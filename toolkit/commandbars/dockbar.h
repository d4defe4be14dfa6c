// The thin child window along one edge of the frame that holds the docked
// tool bars of that edge. The command bars make four of them.
//
// The bars stand in rows, stored as runs in one list separated by null
// entries. Each bar keeps the place it was last put at; overlapping bars
// are pushed apart, bars that do not fit shrink, and a row that still does
// not fit wraps its last bar into an extra line.
#pragma once

#include <string>

#include "platform/base/collections.h"
#include "platform/framework/afxmsg.h"
#include "platform/framework/afxwnd.h"
#include "toolkit/commandbars/commandbarsdefs.h"

class CTKBarPaintManager;
class CTKCommandBars;
class CTKToolBar;

// The alignment and border bits of a dock bar's style.
constexpr DWORD kTKDockAlignTop = 0x2000;
constexpr DWORD kTKDockAlignBottom = 0x8000;
constexpr DWORD kTKDockAlignLeft = 0x1000;
constexpr DWORD kTKDockAlignRight = 0x4000;
constexpr DWORD kTKDockBorderTop = 0x0200;
constexpr DWORD kTKDockBorderBottom = 0x0800;
constexpr DWORD kTKDockBorderLeft = 0x0100;
constexpr DWORD kTKDockBorderRight = 0x0400;
// What a dock bar keeps of its creation style.
constexpr DWORD kTKDockStyleMask = 0x40FFFF;

class CTKDockBar : public CWnd {
  DECLARE_DYNCREATE(CTKDockBar)

 public:
  // One bar's working record while a line is laid out. For a vertical dock
  // bar the rectangles are transposed, so one algorithm runs along x.
  struct DOCK_INFO {
    CTKToolBar* pBar = nullptr;
    CRect rcBar;
    CRect rcStart;
    int nIndex = 0;
    int nMinWidth = 0;
    int nTotalMinWidth = 0;
  };
  using CDockInfoArray = CArray<DOCK_INFO, const DOCK_INFO&>;

  CTKDockBar();
  ~CTKDockBar() override;

  void SetCommandBars(CTKCommandBars* pCommandBars) { m_pCommandBars = pCommandBars; }
  CTKCommandBars* GetCommandBars() const { return m_pCommandBars; }
  // Keeps the alignment style, names the window after its side and makes it
  // a child of the parent.
  using CWnd::Create;
  BOOL Create(CWnd* pParent, DWORD dwStyle, UINT nID);
  DWORD GetBarStyle() const { return m_dwStyle; }
  // The side the alignment style names.
  TKBarPosition GetPosition() const;
  BOOL IsHorizontal() const { return (m_dwStyle & (kTKDockAlignTop | kTKDockAlignBottom)) != 0; }

  // Takes the bar, placed by the screen rectangle (its centre picks the
  // row) or, without one, in a new last row; its window becomes a child of
  // this one and a bar in another dock bar leaves it.
  void DockCommandBar(CTKToolBar* pBar, const CRect* prcScreen = nullptr);
  // Removes the bar's entry (not the one at nSkip) and a row it leaves
  // empty; FALSE when the bar is not here.
  BOOL RemoveCommandBar(CTKToolBar* pBar, int nSkip = -1);
  // Rows read from a stored layout: the entries given (null for a row
  // break) begin the list, the bars here that are not among them follow in
  // their rows, and every bar stands once (its first entry counts). A bar
  // listed leaves the dock bar it was in, takes this one and this side,
  // and its window becomes a child of this window.
  void SetStoredRows(const CArray<CTKToolBar*, CTKToolBar*>& arrEntries);
  // The bar's index in the list (not nSkip); -1 when it is not here.
  int FindBar(const CTKToolBar* pBar, int nSkip = -1) const;
  // The entries, rows separated by null ones; the list starts with one.
  int GetDockedCount() const { return static_cast<int>(m_arrBars.GetSize()); }
  CTKToolBar* GetDockedCommandBar(int nIndex) const;
  // The visible bars of the row holding the index, in window order.
  void GetRowBars(int nIndex, CArray<CTKToolBar*, CTKToolBar*>& arrBars) const;
  // The layout mode of a bar in this dock bar.
  DWORD GetDockLayoutMode(const CTKToolBar* pBar) const;
  // The dock bar's size for a length along it; with the layout's deferred
  // positions, the bars are placed too.
  CSize CalcFixedLayout(DWORD dwMode, int nLength, AFX_SIZEPARENTPARAMS* pLayout);

  static constexpr const char16_t* kWindowClass = u"TKDockBar";

#ifndef NDEBUG
  // The list starts and ends with a null, has no two nulls in a row (but
  // for the lone null of an empty dock bar), holds each bar once, and every
  // bar names this dock bar.
  std::string CheckInvariants() const;
#endif

 protected:
  // Where a dropped bar goes by its client rectangle's centre; the new index.
  int InsertCommandBar(CTKToolBar* pBar, const CRect& rcClient, CPoint ptCenter);
  // The bar in a new last row; its index.
  int AppendRow(CTKToolBar* pBar);
  // A stretched bar stands alone in its row.
  void IsolateStretchedBars(CTKToolBar* pBar);
  // One stored row over as many lines as it needs; the thickness added.
  int LayoutRowWrapped(CArray<CTKToolBar*, CTKToolBar*>& arrRow, int& nOffset, int nLength, BOOL bHorizontal,
                       AFX_SIZEPARENTPARAMS* pLayout);
  // One line: its thickness, or -1 with the index of the bar to move on.
  int AdjustRow(CArray<CTKToolBar*, CTKToolBar*>& arrRow, int nOffset, int nLength, BOOL bHorizontal,
                AFX_SIZEPARENTPARAMS* pLayout, int& nRemove);

  LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
  void OnPaint();
  LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);
  BOOL OnEraseBkgnd(CDC* pDC);
  void OnRButtonDown(UINT nFlags, CPoint point);
  LRESULT OnNcHitTest(CPoint point);
  DECLARE_MESSAGE_MAP()

 protected:
  // Beside each working record: the bar's layout mode and its size for the
  // whole length.
  struct LINE_LAYOUT {
    DWORD dwMode = 0;
    CSize szFull;
  };
  using CLineLayoutArray = CArray<LINE_LAYOUT, const LINE_LAYOUT&>;
  // The working records of one line, along x (transposed for a vertical
  // dock bar), sorted by their left edges.
  void MeasureLine(CArray<CTKToolBar*, CTKToolBar*>& arrRow, int nOffset, int nLength, CDockInfoArray& arrInfo,
                   CLineLayoutArray& arrLayout);
  // The shrink step: FALSE with the bar to move on when the line is too
  // long even with every bar at its least.
  BOOL ShrinkLine(CDockInfoArray& arrInfo, const CLineLayoutArray& arrLayout, int nLength, int& nRemove);
  // Places the line's bars at their final rectangles.
  void CommitLine(CDockInfoArray& arrInfo, const CLineLayoutArray& arrLayout, int nLength, int nThickness,
                  AFX_SIZEPARENTPARAMS* pLayout);
  // The menu bar, when it is a ribbon lying in this dock bar.
  CTKToolBar* GetRibbonMenuBar() const;
  CTKBarPaintManager* GetLook() const;

  DWORD m_dwStyle = 0;
  CTKCommandBars* m_pCommandBars = nullptr;
  CArray<CTKToolBar*, CTKToolBar*> m_arrBars;
};
