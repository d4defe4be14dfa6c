// A real list window as one control of a command bar, usually a popup: the
// list follows the mouse, in multiple-selection mode selects the run of
// items from the first down to the one under the mouse, and executes on a
// click. While selected the control raises the mouse manager's lock count
// (a release in the list must not close the popups) and lowers it again
// when deselected or when it leaves its bar.
#pragma once

#include "platform/controls/afxcmn.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/common/mousemanager.h"

class CTKControlListBox;

// The list window: a LISTBOX that tells its owner control what the mouse
// does in it.
class CTKControlListBoxCtrl : public CListBox {
 public:
  explicit CTKControlListBoxCtrl(CTKControlListBox* pControl) : m_pControl(pControl) {}
  ~CTKControlListBoxCtrl() override;
  CTKControlListBoxCtrl(const CTKControlListBoxCtrl&) = delete;
  CTKControlListBoxCtrl& operator=(const CTKControlListBoxCtrl&) = delete;

  // Creates the window: a pop-up without owner, or a child of the parent.
  BOOL CreateList(DWORD dwStyle, CWnd* pParentWnd = nullptr);
  // The control lets go of the window: deleted now, or, when the control
  // let go from within one of the window's own messages (a handler the
  // control ran), once that message is done.
  void Discard();

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnVScroll(WPARAM wParam, LPARAM lParam);

  CTKControlListBox* m_pControl;
  int m_nMessageDepth = 0;
  BOOL m_bDiscarded = FALSE;
};

class CTKControlListBox : public CTKControl {
  DECLARE_SERIAL(CTKControlListBox)

 public:
  // Sent to the site: the user changed the selection (4099), or a layout
  // of the bar cleared it (4100).
  static constexpr UINT kNotifySelChanged = 4099;
  static constexpr UINT kNotifySelCleared = 4100;
  static constexpr int kDefaultWidth = 100;
  static constexpr int kDefaultMinLines = 1;
  static constexpr int kDefaultMaxLines = 12;
  static constexpr int kMaxHeight = 32767;

  CTKControlListBox();
  ~CTKControlListBox() override;

  CTKControlListBoxCtrl* GetListCtrl() const { return m_pListBox; }
  // Makes the list window again, single or multiple selection; its items
  // go with the old window.
  void SetMultipleSel(BOOL bMultipleSel);
  BOOL GetMultipleSel() const { return m_bMultipleSel; }
  int GetMinLines() const { return m_nMinLines; }
  int GetMaxLines() const { return m_nMaxLines; }
  void SetLinesRange(int nMinLines, int nMaxLines);

  // The width alone: no layout follows.
  void SetWidth(int nWidth) override;
  void SetRect(CRect rcControl) override;
  void SetParent(CTKCommandBar* pParent) override;
  void OnEnabledChanged() override;
  // The list's rows (its items, kept between the minimum and the maximum
  // lines) of the edit font's item height, by the control's width.
  CSize GetSize(CDC* pDC) override;
  void Draw(CDC*) override {}
  // A layout of the bar clears the selection.
  void OnCalcDynamicSize(DWORD dwMode) override;
  void OnClick(BOOL bKeyboard = FALSE, CPoint pt = CPoint(0, 0)) override;
  int OnHookKeyDown(UINT nChar, LPARAM lParam) override;
  BOOL SetSelected(int nSelected) override;
  // A selected list takes the bar's keys, as other selectable controls do.
  BOOL IsFocused() const override { return m_nSelected != kTKSelectedNone; }
  // In multiple-selection mode the items 0 to the current one are selected
  // and the rest not; then the site hears of the change.
  void UpdateSelection();

  void Copy(CTKControl* pSource, BOOL bRecursive = FALSE) override;
  CTKControl* Clone(BOOL bRecursive = FALSE) override;
  void DoPropExchange(CTKPropExchange* pPX) override;

  // Whether the control holds the mouse manager's lock count raised.
  BOOL IsLocked() const { return m_suspend.IsHeld(); }

 private:
  void Unlock();
  // Makes the list window a child of the bar's window; answers the window.
  HWND AttachToBar(HWND hwndBar);

  CTKControlListBoxCtrl* m_pListBox = nullptr;
  int m_nMinLines = kDefaultMinLines;
  int m_nMaxLines = kDefaultMaxLines;
  BOOL m_bMultipleSel = FALSE;
  // Held while an item is selected.
  CTKMouseManager::CSuspendScope m_suspend;
};
