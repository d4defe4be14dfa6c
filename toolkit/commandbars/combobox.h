// The combo box of command bars: a text box with a drop-down button that
// opens a list in a popup bar. Without the drop-down style it is a
// drop-down list (the control draws the selected item's text); with it an
// edit window of its own takes the text, with a grey hint, type-ahead
// completion against the list and optional shell completion. The control
// speaks to its drop-down only through the list operations of
// CTKControlComboBoxPopupBar, so any popup of that family may serve.
#pragma once

#include <optional>

#include "platform/shell/richedit.h"
#include "platform/window/winuser.h"
#include "toolkit/commandbars/commandbareditctrl.h"
#include "toolkit/commandbars/controlinputhold.h"
#include "toolkit/commandbars/controlpopup.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/common/mousemanager.h"

class CTKControlComboBox;
class CTKControlComboBoxAutoCompleteWnd;

// Whether the combo box shows its caption beside the box ("ComboStyle").
enum class TKComboStyle : int {
  Standard = 0,       // the button style decides
  CaptionBeside = 1,  // the caption shows whatever the button style
};
// The style of a stored number; none for a number no style has.
std::optional<TKComboStyle> TKComboStyleFromNumber(int nStyle);
inline int TKComboStyleNumber(TKComboStyle style) { return static_cast<int>(style); }

// The character format the combo gives its edit window: the rich-edit
// layout with a background colour after the base record.
struct TKEditCharFormat : CHARFORMATW {
  WORD wWeight = 0;
  SHORT sSpacing = 0;
  COLORREF crBackColor = 0;
};
constexpr DWORD kTKCharFormatColor = 0x40000000;
constexpr DWORD kTKCharFormatBackColor = 0x04000000;

// The drop-down of a combo box. The combo raises the mouse manager's lock
// count while it holds the input; this bar does not count it, and keeps
// the edit's caret visible while it tracks.
class CTKControlComboBoxPopupBar : public CTKPopupBar {
  DECLARE_SERIAL(CTKControlComboBoxPopupBar)

 public:
  CTKControlComboBoxPopupBar();
  ~CTKControlComboBoxPopupBar() override;

  // The combo box the bar is shown for.
  CTKControlComboBox* GetOwnerCombo() const { return m_pOwner; }
  // A combo that goes lets go of its drop-down.
  void ForgetOwner(const CTKControlComboBox* pOwner) {
    if (m_pOwner == pOwner) m_pOwner = nullptr;
  }

  // ---- the list operations (defaults: nothing, -1) ----
  virtual int GetCurSel();
  virtual int FindString(int nStartAfter, const CString& strText);
  virtual int FindStringExact(int nStartAfter, const CString& strText);
  virtual int SetTopIndex(int nIndex);
  virtual void SetCurSel(int nIndex);
  virtual void GetText(int nIndex, CString& strText);
  // A key for the list while the owner holds the input; 1 when taken.
  virtual int ProcessKey(CTKControlComboBox* pOwner, UINT nChar, LPARAM lParam);
  // Whether the bar answers the list operations (the base does not).
  virtual BOOL IsListLike() const { return FALSE; }

  BOOL Popup(CTKControl* pControlPopup, BOOL bSelectFirst = FALSE) override;
  BOOL SetTrackingMode(TKTrackingMode mode, BOOL bSelectFirst = TRUE, BOOL bKeyboard = FALSE) override;

 protected:
  int OnHookKeyDown(UINT nChar, LPARAM lParam) override;
  // The key through the bar's own keyboard handling; answers whether the
  // list selection moved.
  virtual BOOL ApplyKey(CTKControlComboBox* pOwner, UINT nChar, LPARAM lParam);

  CTKControlComboBox* m_pOwner = nullptr;
};

// The standard drop-down: the popup bar's window is a LISTBOX.
class CTKControlComboBoxList : public CTKControlComboBoxPopupBar {
  DECLARE_SERIAL(CTKControlComboBoxList)

 public:
  CTKControlComboBoxList();
  ~CTKControlComboBoxList() override;

  // A new list of the command bars (no window yet); the caller holds its
  // one reference.
  static CTKControlComboBoxList* CreateComboBoxList(CTKCommandBars* pCommandBars);

  int GetCurSel() override;
  int FindString(int nStartAfter, const CString& strText) override;
  int FindStringExact(int nStartAfter, const CString& strText) override;
  int SetTopIndex(int nIndex) override;
  void SetCurSel(int nIndex) override;
  void GetText(int nIndex, CString& strText) override;
  int ProcessKey(CTKControlComboBox* pOwner, UINT nChar, LPARAM lParam) override;
  BOOL IsListLike() const override { return TRUE; }

  // Makes the LISTBOX window; FALSE when it cannot be made.
  virtual BOOL CreateListBox();
  // Owner drawing goes to the owner combo.
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
  virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);

  // The list window (the bar's own).
  HWND GetListBox() const { return GetSafeHwnd(); }
  // Adds an item with its data; its index, or -1.
  int AddString(const CString& strText, DWORD_PTR dwData = 0);
  int GetCount() const;
  void ResetContent();

  int GetListIconId() const { return m_nListIconId; }
  void SetListIconId(int nId) { m_nListIconId = nId; }
  // 0: as wide as the control.
  int GetListWidth() const { return m_nMRUWidth; }
  void SetListWidth(int nWidth) { m_nMRUWidth = nWidth; }
  DWORD GetListStyle() const { return m_dwStyle; }
  void SetListStyle(DWORD dwStyle) { m_dwStyle = dwStyle; }

  BOOL Popup(CTKControl* pControlPopup, BOOL bSelectFirst = FALSE) override;
  BOOL SetTrackingMode(TKTrackingMode mode, BOOL bSelectFirst = TRUE, BOOL bKeyboard = FALSE) override;
  int HandleHookedMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam, LRESULT& lResult) override;
  // The row under the mouse becomes the selection.
  void OnMouseMove(UINT nFlags, CPoint point) override;
  // The bar's keys, then "ListIconId" and the "Items" section (each
  // "Item%i" with its "ItemData%i").
  void DoPropExchange(CTKPropExchange* pPX) override;
  void Copy(CTKCommandBar* pSource, BOOL bRecursive = FALSE) override;
  CTKPopupBar* Clone(BOOL bRecursive = FALSE) override;

 protected:
  int OnHookKeyDown(UINT nChar, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL ApplyKey(CTKControlComboBox* pOwner, UINT nChar, LPARAM lParam) override;
  // The items through a memory buffer; the frame in the look's colour.
  void PaintList();
  void PaintFrame();

  int m_nListIconId = -1;
  // Held while the list tracks: the mouse manager leaves the popups alone.
  CTKMouseManager::CSuspendScope m_suspend;
};

// The edit window of a combo box.
class CTKControlComboBoxEditCtrl : public CTKCommandBarEditCtrl {
  DECLARE_DYNAMIC(CTKControlComboBoxEditCtrl)

 public:
  CTKControlComboBoxEditCtrl() = default;

  CTKControlComboBox* GetOwnerCombo() const { return m_pComboBox; }
  void SetOwnerCombo(CTKControlComboBox* pComboBox) { m_pComboBox = pComboBox; }
  // A child of the bar with control id 0 (a plain EDIT: no rich-edit class
  // is registered here).
  BOOL CreateField(DWORD dwStyle, CWnd* pParent);
  CTKControl* GetOwnerControl() const override;

 protected:
  void OnOwnerSetFocus(HWND hwndOld) override;
  void OnOwnerKillFocus() override;
  void OnOwnerTextChanged() override;
  HBRUSH GetOwnerFieldBrush(CDC* pDC) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  CTKControlComboBox* m_pComboBox = nullptr;
};

class CTKControlComboBox : public CTKControlPopup {
  DECLARE_SERIAL(CTKControlComboBox)

 public:
  // The combo box notification codes to the site.
  static constexpr UINT kNotifySelChange = 1;     // CBN_SELCHANGE
  static constexpr UINT kNotifySetFocus = 3;      // CBN_SETFOCUS
  static constexpr UINT kNotifyKillFocus = 4;     // CBN_KILLFOCUS
  static constexpr UINT kNotifyEditChange = 5;    // CBN_EDITCHANGE
  static constexpr UINT kNotifyDropDown = 7;      // CBN_DROPDOWN
  static constexpr UINT kNotifyCloseUp = 8;       // CBN_CLOSEUP
  static constexpr UINT kNotifySelEndOk = 9;      // CBN_SELENDOK
  static constexpr UINT kNotifySelEndCancel = 10;  // CBN_SELENDCANCEL
  // The selected state while the mouse is over the drop-down button.
  static constexpr int kStateDropDownHot = kTKSelectedDropDownPart;
  static constexpr int kDefaultWidth = 100;
  static constexpr int kDefaultDropDownItemCount = 12;
  // The shell completion flag that lets Tab reach the suggestions.
  static constexpr DWORD kShellAutoCompleteUseTab = 0x8;

  // The default list belongs to the command bars given (none: made
  // without icons' owner).
  explicit CTKControlComboBox(CTKCommandBars* pCommandBars = nullptr);
  ~CTKControlComboBox() override;

  // ---- style and settings ----
  // On: the control has an edit window (made by the next SetRect).
  void SetDropDownStyle(BOOL bDropDown);
  BOOL GetDropDownStyle() const { return m_bDropDown; }
  void EnableAutoComplete(BOOL bAutoComplete) { m_bAutoComplete = bAutoComplete; }
  BOOL IsAutoCompleteEnabled() const { return m_bAutoComplete; }
  void SetShellAutoComplete(DWORD dwFlags);
  DWORD GetShellAutoComplete() const { return m_dwShellAutoCompleteFlags; }
  CTKControlComboBoxAutoCompleteWnd* GetAutoCompleteWnd() const { return m_pAutoComplete; }
  TKComboStyle GetComboStyle() const { return m_comboStyle; }
  void SetComboStyle(TKComboStyle style) { m_comboStyle = style; }
  int GetDropDownItemCount() const { return m_nDropDownItemCount; }
  void SetDropDownItemCount(int nCount) { m_nDropDownItemCount = nCount; }
  int GetEditIconId() const { return m_nEditIconId; }
  void SetEditIconId(int nId) { m_nEditIconId = nId; }
  DWORD GetEditStyle() const { return m_dwEditStyle; }
  void SetEditStyle(DWORD dwStyle) { m_dwEditStyle = dwStyle; }
  int GetTextLimit() const { return m_nTextLimit; }
  void SetTextLimit(int nLimit);
  int GetLabelWidth() const { return m_nLabelWidth; }
  int GetButtonWidth() const { return m_nButtonWidth; }
  // The look's measures of the caption part and the drop-down button; a
  // change places the edit window again at the next SetRect.
  void SetLabelWidth(int nWidth);
  void SetButtonWidth(int nWidth);

  // ---- the drop-down ----
  CTKControlComboBoxPopupBar* GetDropDown() const;
  // The drop-down when it answers the list operations; else null.
  CTKControlComboBoxPopupBar* GetListLikeDropDown() const;
  int GetCurSel() const;
  void SetCurSel(int nIndex);
  // The list's icon id when the drop-down is the standard list; else -1.
  int GetListIconId() const;
  // The size typed in the edit, in twips (the size box defines it).
  int GetTwipSize();

  // ---- text ----
  // The edit window's text, the hint included while it shows.
  CString GetRawText();
  void SetRawText(const CString& strText);
  // What the user typed; empty while the hint shows.
  CString GetEditText();
  // An empty text shows the hint.
  void SetEditText(const CString& strText);
  CString GetEditHint() const;
  void SetEditHint(const CString& strHint);
  BOOL IsHintShown() const { return m_bHintShown; }
  CTKControlComboBoxEditCtrl* GetEditCtrl() const { return m_pEdit; }

  // ---- what the drop-down and edit report ----
  // The text of the list's selected item; empty without one.
  virtual CString GetListBoxText();
  virtual TKEditCharFormat GetCharFormat();
  // The text part of a drop-down list, drawn as part of the control.
  virtual void DrawEditText(CDC* pDC, CRect rcText);
  virtual CString GetText() { return GetListBoxText(); }
  virtual void OnEditChanged();
  virtual void OnSelChanged();
  virtual void OnSetFocus(HWND hwndOld);
  virtual void OnKillFocus();
  // Moves the rectangle's left edge past the edit icon, when there is one.
  virtual void AddEditIconWidth(CRect& rc) const;
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
  virtual void MeasureItem(LPMEASUREITEMSTRUCT) {}
  // Points the list at the edit text: the exact item selected, else the
  // nearest prefix match scrolled into view with nothing selected.
  void SyncListToText();
  // The edit window's text changed: the cache is stale; typing runs
  // OnEditChanged.
  void OnTextChangedInWindow();
  void OnEditWindowDestroyed();
  BOOL IsUpdating() const { return m_bUpdating; }
  // The field's colours as the bar answers the window's colour request.
  HBRUSH GetFieldBrush(CDC* pDC);
  BOOL IsExecuted() const { return m_bExecuted; }

  // ---- overrides of the control ----
  CSize GetSize(CDC* pDC) override;
  void Draw(CDC* pDC) override;
  void OnEnabledChanged() override;
  void SetFocused(BOOL bFocused) override;
  BOOL IsFocused() const override { return m_bFocused; }
  BOOL IsFocusable() const override { return TRUE; }
  void SetRect(CRect rcControl) override;
  BOOL IsCaptionVisible() override;
  BOOL IsEqual(CTKControl* pOther) override;
  void SetHideFlags(DWORD dwFlags) override;
  void OnExecute() override;
  void Execute() override;
  void DoPropExchange(CTKPropExchange* pPX) override;
  void OnThemeChanged() override { m_bThemeChanged = TRUE; }
  void Copy(CTKControl* pSource, BOOL bRecursive = FALSE) override;
  void OnClick(BOOL bKeyboard = FALSE, CPoint pt = CPoint(0, 0)) override;
  int OnHookKeyDown(UINT nChar, LPARAM lParam) override;
  BOOL OnHookMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
  void SetParent(CTKCommandBar* pParent) override;
  BOOL SetPopuped(BOOL bPopuped) override;
  void OnMouseMove(CPoint point) override;
  BOOL SetSelected(int nSelected) override;
  int GetCustomizeMinWidth() const override { return m_nLabelWidth + m_nButtonWidth + 5; }
  void ResetAction() override;
  void OnActionChanged(int nProperty) override;
  void OnActionChanging(int nProperty) override;
  CTKControl* Clone(BOOL bRecursive = FALSE) override;

 protected:
  virtual CTKControlComboBoxEditCtrl* CreateEditControl() { return new CTKControlComboBoxEditCtrl(); }
  void SetRawTextInternal(const CString& strText, BOOL bHint);
  void DestroyEditWindow();
  void UpdateEditWindowVisibility();
  void LeaveInput();
  CRect GetEditWindowRect() const;
  CRect GetDropDownButtonRect() const;
  BOOL HasEditWindow() const { return m_pEdit && m_pEdit->GetSafeHwnd(); }
  BOOL EditHasFocus() const;

  CTKControlComboBoxEditCtrl* m_pEdit = nullptr;
  BOOL m_bDropDown = FALSE;
  TKComboStyle m_comboStyle = TKComboStyle::Standard;
  int m_nSavedSel = -1;
  CString m_strFocusText;
  BOOL m_bThemeChanged = FALSE;
  int m_nLabelWidth = 0;
  int m_nButtonWidth = 0;
  CString m_strEditHint;
  BOOL m_bAutoComplete = FALSE;
  BOOL m_bSuppressCompletion = FALSE;
  DWORD m_dwShellAutoCompleteFlags = 0;
  BOOL m_bFocused = FALSE;
  int m_nEditIconId = 0;
  BOOL m_bExecuted = FALSE;
  int m_nDropDownItemCount = kDefaultDropDownItemCount;
  CString m_strText;
  BOOL m_bTextStale = TRUE;
  // The edit shows the hint rather than a text of the user's; typing the
  // hint's very words leaves it clear.
  BOOL m_bHintShown = FALSE;
  int m_nTextLimit = 0;
  CTKControlComboBoxAutoCompleteWnd* m_pAutoComplete = nullptr;
  DWORD m_dwEditStyle = 0;
  int m_nOwnSel = -1;
  BOOL m_bUpdating = FALSE;
  BOOL m_bSettingText = FALSE;
  // The input's hold of the mouse manager and where the focus returns.
  CTKControlInputHold m_inputHold;
  CBrush m_brField;
  COLORREF m_clrField = CLR_INVALID;
};
