// The edit window of the command bars' edit and combo-box controls. The
// frame lets keys typed into it reach it untouched by accelerators, and
// other windows recognise it by its answer to TK_WM_ISCOMMANDBAREDIT.
#pragma once

#include "platform/controls/afxcmn.h"

// Answered 1 by a command-bar edit window, 0 (unhandled) by any other.
constexpr UINT TK_WM_ISCOMMANDBAREDIT = 0x2A48;

class CTKCommandBarEditCtrl : public CEdit {
  DECLARE_DYNAMIC(CTKCommandBarEditCtrl)
 public:
  CTKCommandBarEditCtrl() = default;

  // The permanent object of the window is a command-bar edit.
  static BOOL IsCommandBarEdit(HWND hWnd);
  // An input-method composition is under way in the window.
  BOOL IsComposing() const { return m_bComposing; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  BOOL m_bComposing = FALSE;
};
