// One pane of the status bar: its text, icon, font, colours, width rule,
// borders, tooltip and enabled state; it may act as a push button or lie
// under a child window. The switch pane holds a row of switches.
#pragma once

#include <vector>

#include "platform/base/cmdtarget.h"
#include "platform/base/cstring.h"
#include "platform/base/geometry.h"
#include "platform/base/wintypes.h"
#include "platform/window/toolinfo.h"

class CDC;
class CFont;
class CWnd;
class CTKStatusBar;
class CTKImageManagerIcon;

// Pane styles.
constexpr DWORD kTKStatusPaneNoBorders = 0x00000100;
constexpr DWORD kTKStatusPanePopout = 0x00000200;
constexpr DWORD kTKStatusPaneDisabled = 0x04000000;
constexpr DWORD kTKStatusPaneStretch = 0x08000000;

// Why a pane is hidden; it shows while none is set.
constexpr DWORD kTKStatusPaneHideProgram = 0x01;
constexpr DWORD kTKStatusPaneHideNoFit = 0x02;  // set by the layout
constexpr DWORD kTKStatusPaneHideUser = 0x10;   // the customisation menu

// Where a pane's text stands inside its padding.
enum class TKStatusPaneAlign : int { Left = 0, Centre = 1, Right = 2 };

// The bar and its panes keep their own copy of a font they are given: the
// kept copy is replaced by a copy of the font, or by none for null or a font
// without a handle. The font may be the kept copy itself.
void TKKeepFontCopy(CFont*& pKept, CFont* pFont);

class CTKStatusBarPane : public CCmdTarget {
 public:
  CTKStatusBarPane();
  ~CTKStatusBarPane() override;
  CTKStatusBarPane(const CTKStatusBarPane&) = delete;
  CTKStatusBarPane& operator=(const CTKStatusBarPane&) = delete;

  // The fixed width when above 0, else the content: text (or markup) in
  // the pane's font plus the padding, plus an icon and 2.
  virtual int GetWidth();
  // The pane's font, else the bar's.
  virtual CFont* GetFont();
  // The icon of the icon id in the bar's image manager, any width; null
  // without one.
  virtual CTKImageManagerIcon* GetImage();
  // Asks the bar's look to draw the pane's entry.
  virtual void Draw(CDC* pDC, CRect rcItem);
  // A button pane tracks the press: a click is a release inside it.
  virtual void OnLButtonDown(CPoint point);
  virtual void OnMouseMove(CPoint /*point*/) {}
  virtual INT_PTR OnToolHitTest(CPoint /*point*/, TOOLINFO* /*pTI*/) { return -1; }

  UINT GetID() const { return m_nID; }
  int GetIndex() const { return m_nIndex; }
  CTKStatusBar* GetStatusBar() const { return m_pStatusBar; }

  void SetText(const CString& strText);
  const CString& GetText() const { return m_strText; }
  // Answers 0; an unchanged style does nothing.
  int SetStyle(DWORD dwStyle);
  DWORD GetStyle() const { return m_dwStyle; }
  void SetWidth(int nWidth);
  int GetFixedWidth() const { return m_nWidth; }
  int GetMeasuredWidth() const { return m_nMeasuredWidth; }

  void SetEnabled(BOOL bEnabled);
  BOOL IsEnabled() const { return (m_dwStyle & kTKStatusPaneDisabled) == 0; }
  BOOL HasPopoutBorder() const { return (m_dwStyle & kTKStatusPanePopout) != 0; }
  BOOL HasBorders() const { return (m_dwStyle & kTKStatusPaneNoBorders) == 0; }
  BOOL IsStretched() const { return (m_dwStyle & kTKStatusPaneStretch) != 0; }

  void SetVisible(BOOL bVisible, BOOL bRecalcLayout = TRUE);
  BOOL IsVisible() const { return m_dwHideFlags == 0; }
  // Hidden or shown by the user (the customisation menu).
  void SetCustomVisible(BOOL bVisible);
  BOOL IsCustomVisible() const { return (m_dwHideFlags & kTKStatusPaneHideUser) == 0; }
  DWORD GetHideFlags() const { return m_dwHideFlags; }

  CRect GetRect() const { return m_rcPane; }
  CRect GetPadding() const { return m_rcPadding; }
  void SetPadding(const CRect& rc);
  CRect GetMargins() const { return m_rcMargins; }
  void SetMargins(const CRect& rc);

  void SetTooltip(const CString& str) { m_strTooltip = str; }
  CString GetTooltip() const { return m_strTooltip; }
  void SetCaption(const CString& str) { m_strCaption = str; }
  CString GetCaption() const { return m_strCaption; }
  void SetValue(const CString& str) { m_strValue = str; }
  CString GetValue() const { return m_strValue; }
  void SetBeginGroup(BOOL bBeginGroup);
  BOOL GetBeginGroup() const { return m_bBeginGroup; }
  void SetCustomizable(BOOL bCustomizable) { m_bCustomizable = bCustomizable; }
  BOOL GetCustomizable() const { return m_bCustomizable; }
  void SetButton(BOOL bButton) { m_bButton = bButton; }
  BOOL IsButton() const { return m_bButton; }
  BOOL IsPressed() const { return m_bPressed; }
  void SetIconIndex(int nIconId);
  int GetIconIndex() const { return m_nIconId; }
  // Null: the bar's font. The pane keeps its own copy of the font.
  void SetFont(CFont* pFont);
  void SetTextAlignment(TKStatusPaneAlign align);
  TKStatusPaneAlign GetTextAlignment() const { return m_align; }

  // -1: not set; the look's own colour is used.
  void SetTextColor(COLORREF clr);
  COLORREF GetTextColor() const { return m_clrText; }
  void SetBackgroundColor(COLORREF clr);
  COLORREF GetBackgroundColor() const { return m_clrBackground; }
  void SetTextGrayColor(COLORREF clr);
  COLORREF GetTextGrayColor() const { return m_clrTextGray; }

  // A window placed over the pane; with bAutoDelete its object goes with
  // the pane.
  void SetChildWindow(CWnd* pWnd, BOOL bAutoDelete = FALSE);
  CWnd* GetChildWindow() const { return m_pChild; }

  // Invalidates the pane's rectangle (erasing) when it shows on a window.
  void Redraw();

 protected:
  UINT m_nID = 0;
  int m_nWidth = 0;
  DWORD m_dwStyle = 0;
  CString m_strText;
  DWORD m_dwHideFlags = 0;
  COLORREF m_clrText = static_cast<COLORREF>(-1);
  COLORREF m_clrBackground = static_cast<COLORREF>(-1);
  COLORREF m_clrTextGray = static_cast<COLORREF>(-1);
  CString m_strTooltip;
  CRect m_rcPane;
  CWnd* m_pChild = nullptr;
  BOOL m_bAutoDeleteChild = FALSE;
  CTKStatusBar* m_pStatusBar = nullptr;
  int m_nIndex = -1;
  CFont* m_pFont = nullptr;
  int m_nIconId = -1;
  CRect m_rcPadding{3, 1, 3, 1};
  CRect m_rcMargins{0, 0, 0, 0};
  BOOL m_bButton = FALSE;
  BOOL m_bPressed = FALSE;
  BOOL m_bBeginGroup = TRUE;
  CString m_strCaption;
  CString m_strValue;
  int m_nMeasuredWidth = 0;
  BOOL m_bCustomizable = TRUE;
  TKStatusPaneAlign m_align = TKStatusPaneAlign::Left;

  // Redraws the pane when its width stays, else lays the bar out again.
  void OnContentChanged();
  void DestroyChild();

  friend class CTKStatusBar;
};

// A pane holding a row of switches; the look draws them and a click on an
// enabled one goes to the bar's OnSwitchClick.
class CTKStatusBarSwitchPane : public CTKStatusBarPane {
 public:
  struct SWITCH {
    UINT nID = 0;
    int nWidth = 0;
    BOOL bChecked = FALSE;
    BOOL bHot = FALSE;
    BOOL bPressed = FALSE;
    BOOL bEnabled = TRUE;
  };

  CTKStatusBarSwitchPane();

  int GetWidth() override;
  void OnLButtonDown(CPoint point) override;
  void OnMouseMove(CPoint point) override;

  void AddSwitch(UINT nID, int nWidth);
  int GetSwitchCount() const { return static_cast<int>(m_arrSwitches.size()); }
  // An index out of range raises the invalid-argument exception.
  SWITCH* GetSwitch(int nIndex);
  // The switch of the id checked, every other one unchecked.
  void SetChecked(UINT nID);
  // The switch's rectangle in the bar, from the pane's left padding.
  CRect GetSwitchRect(int nIndex) const;

 protected:
  int HitTestSwitch(CPoint point) const;
  std::vector<SWITCH> m_arrSwitches;
};
