// The thin child window along one edge of the frame that holds the docked
// tool bars of that edge. The command bars make four of them.
//
// What it does now: its window (class "TKDockBar", its id and alignment
// style), the command bars it belongs to, the bars it holds in order, and a
// simple placement: one row (a column on the left and right) in that order,
// as thick as its thickest bar, where a bar that may hide controls behind
// its chevron leaves room for the bars after it. Rows, remembered
// positions and pushing bars apart are still to come.
#pragma once

#include "platform/base/collections.h"
#include "platform/framework/afxmsg.h"
#include "platform/framework/afxwnd.h"
#include "toolkit/commandbars/commandbarsdefs.h"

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

  // Takes the bar (its window becomes a child of this one); a bar in another
  // dock bar leaves it. The rectangle is not used yet: the bar goes last.
  void DockCommandBar(CTKToolBar* pBar, const CRect* prcScreen = nullptr);
  // FALSE when the bar is not here.
  BOOL RemoveCommandBar(CTKToolBar* pBar);
  int FindBar(const CTKToolBar* pBar) const;
  int GetDockedCount() const { return static_cast<int>(m_arrBars.GetSize()); }
  CTKToolBar* GetDockedCommandBar(int nIndex) const;

  // The bars' places for the length along the dock bar; the thickness.
  int LayoutBars(int nLength, HDWP hDWP);

  // The window texts of the four sides.
  static constexpr const char16_t* kWindowClass = u"TKDockBar";

 protected:
  LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

  DWORD m_dwStyle = 0;
  CTKCommandBars* m_pCommandBars = nullptr;
  CArray<CTKToolBar*, CTKToolBar*> m_arrBars;
};
