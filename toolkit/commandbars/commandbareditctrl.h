// The edit window of the command bars' edit and combo-box controls. The
// frame lets keys typed into it reach it untouched by accelerators, and
// other windows recognise it by its answer to TK_WM_ISCOMMANDBAREDIT.
#pragma once

#include "platform/controls/afxcmn.h"

class CTKControl;
class CTKImageManager;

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

  // The control the window belongs to; null once it let go.
  virtual CTKControl* GetOwnerControl() const { return nullptr; }
  // Keys an edit handles itself (Backspace, the caret keys, Delete and the
  // clipboard chords) go straight to the window; FALSE for others.
  BOOL ForwardEditKey(UINT nChar);
  // The popup with Cut, Copy and Paste at the client point; FALSE when
  // the texts of those commands are missing or the owner has no bar.
  BOOL ShowContextMenu(CPoint point);
  // Whether Cut, Copy or Paste can run now.
  BOOL IsCommandEnabled(UINT nID) const;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // WM_SETFOCUS and WM_KILLFOCUS: the owner hears of the focus around the
  // default handling, and a focused edit ends up with its whole text
  // selected; in customise mode only the default handling runs.
  LRESULT HandleFocusMessage(UINT message, WPARAM wParam, LPARAM lParam);
  virtual void OnOwnerSetFocus(HWND /*hwndOld*/) {}
  virtual void OnOwnerKillFocus() {}
  // What the edit windows of fields and combo boxes do alike: the focus
  // messages; Return runs the owner; a right press in customise mode and
  // every mouse move go on to the owner's bar; the edit's own context menu
  // never shows. TRUE when the message was handled, with its result.
  BOOL HandleOwnerMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& lResult);
  // The bar reflects the edit's change notice and colour request here: the
  // owner hears of the change and paints the field.
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  virtual void OnOwnerTextChanged() {}
  virtual HBRUSH GetOwnerFieldBrush(CDC* /*pDC*/) { return nullptr; }

  BOOL m_bComposing = FALSE;
};

// The solid brush behind a field's text, made again only when its colour
// changes.
class CTKFieldBrush {
 public:
  HBRUSH Get(COLORREF clrBack);

 private:
  CBrush m_brush;
  COLORREF m_clrBack = CLR_INVALID;
};

// The room a field's icon takes at the left of its text (the icon's width
// and a gap of 2); 0 without an icon id or where the manager has none.
int TKEditIconRoom(CTKImageManager* pImageManager, int nIconId);

// The edit window of one kind of owner control: the owner hears of the
// focus and of typing, and paints the field. TOwner is the text field or
// the combo box (OnSetFocus, OnKillFocus, OnTextChangedInWindow,
// GetFieldBrush); the window lets go of it by a null owner.
template <class TOwner>
class CTKOwnedEditCtrl : public CTKCommandBarEditCtrl {
 public:
  TOwner* GetOwner() const { return m_pOwner; }
  void SetOwner(TOwner* pOwner) { m_pOwner = pOwner; }
  CTKControl* GetOwnerControl() const override { return m_pOwner; }

 protected:
  void OnOwnerSetFocus(HWND hwndOld) override {
    if (m_pOwner) m_pOwner->OnSetFocus(hwndOld);
  }
  void OnOwnerKillFocus() override {
    if (m_pOwner) m_pOwner->OnKillFocus();
  }
  void OnOwnerTextChanged() override {
    if (m_pOwner) m_pOwner->OnTextChangedInWindow();
  }
  HBRUSH GetOwnerFieldBrush(CDC* pDC) override { return m_pOwner ? m_pOwner->GetFieldBrush(pDC) : nullptr; }

  TOwner* m_pOwner = nullptr;
};
