// The text field of command bars: a control that owns a real child EDIT
// window placed over part of its rectangle, with an optional label, a grey
// hint while the field is empty and not being edited, spin buttons and a
// buddy button. While the window holds the focus the control is in edit
// mode: its bar tracks and the mouse manager's lock count stays raised.
#pragma once

#include <cstdint>

#include "platform/framework/afxgdi.h"
#include "toolkit/commandbars/commandbareditctrl.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/commandbars/controlinputhold.h"

class CTKControlComboBoxAutoCompleteWnd;

// The rich-edit library of the bars' fields: no module when none loads
// with its window class registered, and the fields are plain EDIT windows.
struct TKRichEditLibrary {
  HMODULE hModule = nullptr;
  const char16_t* szClass = nullptr;
  BOOL bVersion2 = FALSE;
};
const TKRichEditLibrary& GetRichEditLibrary();
class CTKControlEdit;

// The edit window of a CTKControlEdit.
class CTKControlEditCtrl : public CTKOwnedEditCtrl<CTKControlEdit> {
  DECLARE_DYNAMIC(CTKControlEditCtrl)

 public:
  // A child of the bar with control id 0: a rich edit when the library
  // is there, else a plain EDIT.
  BOOL CreateField(DWORD dwStyle, CWnd* pParent);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CTKControlEdit : public CTKControl {
  DECLARE_SERIAL(CTKControlEdit)

 public:
  // Notification codes to the owner window.
  static constexpr UINT kNotifySpinUp = 0x1008;
  static constexpr UINT kNotifySpinDown = 0x1009;
  static constexpr UINT kNotifyBuddyClick = 0x100A;
  static constexpr UINT kNotifyExecuted = 100;
  static constexpr UINT_PTR kSpinTimerId = 435;
  static constexpr UINT kSpinFirstDelay = 530;
  static constexpr UINT kSpinRepeatDelay = 100;
  // Selected and pressed states of the control's parts.
  static constexpr int kStateSpinUp = 4;
  static constexpr int kStateSpinDown = 5;
  static constexpr int kStateBuddy = 6;

  // The header of a spin notification: the signed step follows it.
  struct TK_NMSPIN {
    TK_NMCONTROL header;
    int nDelta = 0;
  };

  CTKControlEdit();
  ~CTKControlEdit() override;

  // ---- text ----
  CString GetEditHint() const { return m_strEditHint; }
  void SetEditHint(const CString& strHint);
  // What the field holds; empty while the hint shows.
  CString GetEditText();
  // An empty text shows the hint.
  void SetEditText(const CString& strText);
  // The window's text, the hint included when it shows.
  CString GetRawText();
  BOOL IsHintShown() const { return m_bHintShown; }

  // ---- settings ----
  BOOL GetReadOnly() const { return m_bReadOnly; }
  void SetReadOnly(BOOL bReadOnly);
  BOOL GetShowLabel() const { return m_bShowLabel; }
  void SetShowLabel(BOOL bShow) { m_bShowLabel = bShow; }
  BOOL IsSpinButtonsVisible() const { return m_bSpinButtons; }
  void ShowSpinButtons(BOOL bShow);
  int GetBuddyButtonId() const { return m_nBuddyButtonId; }
  void SetBuddyButtonId(int nId);
  int GetTextLimit() const { return m_nTextLimit; }
  void SetTextLimit(int nLimit);
  DWORD GetEditStyle() const { return m_dwEditStyle; }
  void SetEditStyle(DWORD dwStyle) { m_dwEditStyle = dwStyle; }
  int GetEditIconId() const { return m_nEditIconId; }
  void SetEditIconId(int nId) { m_nEditIconId = nId; }
  DWORD GetShellAutoComplete() const { return m_dwShellAutoCompleteFlags; }
  // Asks the shell to complete in an existing field; where the shell
  // refuses, the flags are only kept and stored.
  void SetShellAutoComplete(DWORD dwFlags);
  CTKControlComboBoxAutoCompleteWnd* GetAutoCompleteWnd() const { return m_pAutoComplete; }
  int GetLabelWidth() const { return m_nLabelWidth; }
  void SetLabelWidth(int nWidth);

  CTKControlEditCtrl* GetEditCtrl() const { return m_pEdit; }
  CRect GetSpinButtonsRect() const;
  CRect GetBuddyButtonRect() const;

  // ---- overrides of the control ----
  void SetRect(CRect rcControl) override;
  void OnEnabledChanged() override;
  void SetFocused(BOOL bFocused) override;
  BOOL IsFocused() const override { return m_bFocused; }
  BOOL IsCaptionVisible() override;
  BOOL IsEqual(CTKControl* pOther) override;
  void SetHideFlags(DWORD dwFlags) override;
  void OnCalcDynamicSize(DWORD dwMode) override;
  void OnThemeChanged() override { m_bDelayLayout = TRUE; }
  void Copy(CTKControl* pSource, BOOL bRecursive = FALSE) override;
  void OnClick(BOOL bKeyboard = FALSE, CPoint pt = CPoint(0, 0)) override;
  BOOL IsFocusable() const override { return m_pEdit && m_pEdit->GetSafeHwnd(); }
  int OnHookKeyDown(UINT nChar, LPARAM lParam) override;
  void SetParent(CTKCommandBar* pParent) override;
  void OnMouseMove(CPoint point) override;
  void OnMouseHover() override;
  BOOL SetSelected(int nSelected) override;
  int GetCustomizeMinWidth() const override { return m_nLabelWidth + 10; }
  void ResetAction() override;
  void DoPropExchange(CTKPropExchange* pPX) override;

  // ---- what the edit window reports ----
  virtual void OnSetFocus(HWND hwndOld);
  virtual void OnKillFocus();
  virtual void OnEditChanged();
  // One spin step: the number at the start of the text moves by step x
  // direction to the next multiple of the step, kept within int.
  virtual void OnSpin(int nStep, int nDirection);
  // The field's colours as the bar answers the window's colour request.
  HBRUSH GetFieldBrush(CDC* pDC);
  void OnEditWindowDestroyed();
  void OnTextChangedInWindow();
  BOOL IsSettingText() const { return m_bSettingText; }

  // The press loops of the spin and buddy buttons (bar client point).
  void TrackSpinButton(CPoint point);
  void TrackBuddyButton(CPoint point);
  // Keys an edit handles itself go straight to the window; FALSE for others.
  BOOL ForwardEditKey(UINT nChar);

 protected:
  virtual CTKControlEditCtrl* CreateEditWindow() { return new CTKControlEditCtrl(); }
  void SetRawText(const CString& strText, BOOL bHint);
  void DestroyEditWindow();
  void UpdateEditWindowVisibility();
  void LeaveEditMode();
  CRect GetEditWindowRect() const;
  // Moves the left edge past the field's icon, when the bar's icons hold it.
  void AddEditIconWidth(CRect& rc) const;

  CTKControlEditCtrl* m_pEdit = nullptr;
  BOOL m_bShowLabel = FALSE;
  BOOL m_bReadOnly = FALSE;
  int m_nLabelWidth = 0;
  BOOL m_bDelayLayout = FALSE;
  CString m_strEditHint;
  BOOL m_bFocused = FALSE;
  CString m_strTextAtFocus;
  CString m_strText;
  BOOL m_bTextStale = TRUE;
  // The field shows the hint rather than a text of the user's; typing the
  // hint's very words leaves it clear.
  BOOL m_bHintShown = FALSE;
  BOOL m_bSettingText = FALSE;
  // Edit mode's hold of the mouse manager and where the focus returns.
  CTKControlInputHold m_inputHold;
  DWORD m_dwShellAutoCompleteFlags = 0;
  CTKControlComboBoxAutoCompleteWnd* m_pAutoComplete = nullptr;
  DWORD m_dwEditStyle = 0;
  BOOL m_bSpinButtons = FALSE;
  int m_nEditIconId = 0;
  int m_nTextLimit = 0;
  int m_nBuddyButtonId = 0;
  CTKFieldBrush m_fieldBrush;
};
