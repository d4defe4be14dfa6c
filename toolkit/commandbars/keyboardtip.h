// A keyboard tip: a small topmost window over a bar showing the letters that
// reach one of its controls, or another bar. The command bars make, place
// and destroy the tips; the tip only paints itself through the bar look.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/geometry.h"
#include "platform/framework/afxmsg.h"
#include "platform/framework/afxwnd.h"

class CTKCommandBar;
class CTKCommandBars;
class CTKControl;

// Where a tip stands against its anchor point (combinable); none puts its
// top-left corner on the point.
constexpr DWORD kTKKeyboardTipCenterHorz = 0x1;
constexpr DWORD kTKKeyboardTipLeft = 0x2;
constexpr DWORD kTKKeyboardTipCenterVert = 0x4;
constexpr DWORD kTKKeyboardTipAbove = 0x8;

class CTKCommandBarKeyboardTip : public CWnd {
 public:
  // The owner is the control the tip reaches, or the bar it activates.
  CTKCommandBarKeyboardTip(CTKCommandBars* pCommandBars, CCmdTarget* pOwner, const CString& strCaption, CPoint pt,
                           DWORD dwAlign, BOOL bEnabled);
  ~CTKCommandBarKeyboardTip() override;
  CTKCommandBarKeyboardTip(const CTKCommandBarKeyboardTip&) = delete;
  CTKCommandBarKeyboardTip& operator=(const CTKCommandBarKeyboardTip&) = delete;

  CTKControl* GetTargetControl() const;
  CTKCommandBar* GetTargetBar() const;
  // The window a tip's anchor is relative to: the control's bar; none for a
  // bar's tip, whose anchor is on the screen already.
  CTKCommandBar* GetAnchorBar() const;

  CString m_strTip;      // the letters
  CString m_strCaption;  // what the letters come from
  CString m_strPrefix;   // letters every tip takes when set
  CCmdTarget* m_pOwner;
  CPoint m_pt;
  BOOL m_bEnabled;
  BOOL m_bVisible = TRUE;
  CTKCommandBars* m_pCommandBars;
  DWORD m_dwAlign;
  BOOL m_bExplicit = FALSE;

 protected:
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()
};
