// A grid of picture or text items, optionally divided by heading rows
// (labels), with its own scroll bar: a drop-down gallery in a popup, an
// inline gallery on a tool bar (a three-button scroller whose third button
// opens the full gallery in the control's own popup), or the one control of
// a combo drop-down. Hovering over an item starts a live preview the owner
// may follow; a click executes the control and the owner reads the chosen
// item. The items belong to the action of the command id (shared with every
// gallery of that id); the gallery keeps only where each one lies.
#pragma once

#include <vector>

#include "toolkit/commandbars/controlpopup.h"
#include "toolkit/common/scrollbase.h"

class CTKControlGalleryItem;
class CTKControlGalleryItems;
class CTKControlGalleryPaintManager;

class CTKControlGallery : public CTKControlPopup, public CTKScrollBase {
  DECLARE_SERIAL(CTKControlGallery)

 public:
  // Sent to the owner (message 10338 with the notification header).
  static constexpr UINT kNotifyPreviewStart = 4112;
  static constexpr UINT kNotifyPreviewCancel = 4113;  // ended without a choice
  static constexpr UINT kNotifyPreviewApply = 4114;   // ended because the control executes
  static constexpr UINT kNotifyPreviewChange = 4115;
  static constexpr UINT kNotifyBeginDrag = 4116;
  static constexpr UINT kNotifySelChange = 4117;

  static constexpr UINT kHoverDelay = 200;
  static constexpr UINT kAnimationInterval = 40;
  // A pressed move farther than this in either direction starts a drag.
  static constexpr int kDragThreshold = 4;
  static constexpr int kWheelItems = 3;
  // The inline scroller's up and down buttons.
  static constexpr int kScrollButtonHeight = 19;
  // Resizable bits: the hosting popup may change the width, the height.
  static constexpr int kResizeHorizontal = 1;
  static constexpr int kResizeVertical = 2;
  static constexpr int kDefaultWidth = 120;
  static constexpr int kDefaultHeight = 60;

  // Where an item lies: its rectangle in the bar's client coordinates
  // before scrolling (empty for a hidden label) and whether it begins a row.
  struct GALLERYITEM_POSITION {
    CRect rcItem;
    CTKControlGalleryItem* pItem = nullptr;
    BOOL bBeginRow = FALSE;
  };

  CTKControlGallery();
  ~CTKControlGallery() override;

  // ---- items ----
  // Binds to the collection by taking its action.
  void SetItems(CTKControlGalleryItems* pItems);
  // The action's collection, or none.
  CTKControlGalleryItems* GetGalleryItems() const;
  int GetItemCount() const;
  CTKControlGalleryItem* GetItem(int nIndex) const;
  CString GetItemText(int nIndex) const;

  // ---- selection ----
  int GetSelectedItem() const { return m_nSelectedItem; }
  // Selects as the keyboard does; an index outside the items selects none.
  void SetSelectedItem(int nIndex);
  BOOL IsSelectionShown() const { return m_nSelectedItem != -1 && !m_bHideSelection; }
  BOOL IsKeyboardSelected() const { return m_bKeyboardSelected; }
  BOOL IsItemPressed() const { return m_bPressed; }
  BOOL IsPreviewRunning() const { return m_bPreview; }
  void HideSelection();
  int GetCheckedItem() const { return m_nCheckedId; }
  void SetCheckedItem(int nId);
  virtual BOOL IsItemChecked(CTKControlGalleryItem* pItem) const;

  // ---- settings ----
  BOOL GetShowLabels() const { return m_bShowLabels; }
  void SetShowLabels(BOOL bShow) { m_bShowLabels = bShow; }
  BOOL GetShowBorders() const { return m_bShowBorders; }
  void SetShowBorders(BOOL bShow) { m_bShowBorders = bShow; }
  BOOL GetShowScrollBar() const { return m_bShowScrollBar; }
  void SetShowScrollBar(BOOL bShow) { m_bShowScrollBar = bShow; }
  CRect GetMargins() const { return m_rcMargins; }
  void SetMargins(CRect rcMargins) { m_rcMargins = rcMargins; }
  int GetResizable() const { return m_nResizable; }
  void SetResizable(BOOL bHorizontal, BOOL bVertical);
  // The container imposes the large style, or the effective style is icon
  // only: the gallery is then a plain popup control opening the full one.
  BOOL IsShownAsButton() const;
  // On a popup bar, without borders, with a visible control after it.
  BOOL IsFollowedByControl() const;
  // The inline form: the gallery has a popup of its own.
  BOOL IsInline() const { return m_pCommandBar.Get() != nullptr; }
  static BOOL IsVerticalBarPosition(TKBarPosition position);

  // ---- layout and scrolling ----
  virtual CRect GetBorders() const;
  // The control rectangle less the borders.
  CRect GetItemsRect() const;
  int GetTotalHeight() const { return m_nTotalHeight; }
  int GetScrollPos() const { return m_nScrollPos; }
  // Clamped to the content; stops an animation.
  void SetScrollPos(int nPos);
  // Moves towards the target in timed steps (the inline form's lines).
  void AnimateScroll(int nTarget);
  int GetScrollTarget() const { return m_nScrollTarget; }
  void EnsureVisible(int nIndex);
  // The item becomes the first row shown; -1 for an index outside.
  int SetTopIndex(int nIndex);
  const std::vector<GALLERYITEM_POSITION>& GetItemPositions() const { return m_arrPositions; }
  // An item's position moved by the scroll and clipped to the item area.
  CRect GetItemDrawRect(int nIndex) const;
  // The enabled item under the point (-1: none or a label); its rectangle
  // moved by the scroll, not clipped.
  int HitTestItem(CPoint point, CRect* pRect = nullptr) const;
  BOOL IsScrollButtonEnabled(int nPart) const;
  void Reposition();

  // ---- navigation ----
  int GetNextItem(int nFrom, int nStep) const;
  int GetNextItemInRow(int nFrom, int nStep) const;
  int GetNextItemInColumn(int nFrom, int nStep) const;
  int GetNextItemByPage(int nFrom, int nStep) const;
  // Prefix (or, with bExact, whole) caption match without regard to case,
  // from the item after nStartAfter round once; -1 for none.
  int FindItem(int nStartAfter, const CString& strText, BOOL bExact) const;

  // ---- what a derived gallery may change ----
  virtual void OnSelectedItemChanged();
  virtual void OnItemsChanged();
  virtual void FillControl(CDC* pDC, CRect rcControl);
  virtual void UpdateScrollBar();

  // ---- the control ----
  BOOL IsFocused() const override;
  void SetRect(CRect rcControl) override;
  // Leaving a bar stops an animation on its window.
  void SetParent(CTKCommandBar* pParent) override;
  void OnExecute() override;
  CSize GetSize(CDC* pDC) override;
  void Draw(CDC* pDC) override;
  void OnCalcDynamicSize(DWORD dwMode) override;
  void DoPropExchange(CTKPropExchange* pPX) override;
  void SetAction(CTKControlAction* pAction) override;
  void Copy(CTKControl* pSource, BOOL bRecursive = FALSE) override;
  CTKControl* Clone(BOOL bRecursive = FALSE) override;
  void OnClick(BOOL bKeyboard = FALSE, CPoint pt = CPoint(0, 0)) override;
  int OnHookKeyDown(UINT nChar, LPARAM lParam) override;
  BOOL OnHookMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
  BOOL SetPopuped(BOOL bPopuped) override;
  void OnLButtonUp(CPoint point) override;
  void OnMouseMove(CPoint point) override;
  void OnMouseHover() override;
  BOOL SetSelected(int nSelected) override;
  BOOL IsCustomizeResizeAllow() const override;
  int GetCustomizeMinWidth() const override;
  int GetCustomizeMinHeight() const override;
  INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* pTI) const override;
  // Not shown as a button: the gallery's own popup opens over it.
  void AdjustDropDownRect(CRect& rc, BOOL bVertical) const override;

  // ---- the scroll bar ----
  BOOL IsScrollBarEnabled() const override;
  CWnd* GetParentWindow() const override;
  void OnScrollAnimationStep() override;
  CRect GetScrollBarRect() override;
  void GetScrollInfo(SCROLLINFO* psi) override;
  void DoScroll(int nCmd, int nPos) override;
  void RedrawScrollBar() override;
  void CalcPartRects(CRect rc, TK_SCROLLBAR_POSINFO* pSBInfo, const SCROLLINFO* psi) override;
  CTKScrollBarPaintManager* GetScrollBarPaintManager() const override;
  CTKControlGalleryPaintManager* GetGalleryPaintManager() const;

  // ---- accessibility (child n is item n - 1) ----
  HRESULT GetAccessibleChildCount(LONG* count) override;
  HRESULT GetAccessibleChild(VARIANT child, IDispatch** dispatch) override;
  HRESULT GetAccessibleName(VARIANT child, BSTR* name) override;
  HRESULT GetAccessibleRole(VARIANT child, VARIANT* role) override;
  HRESULT GetAccessibleState(VARIANT child, VARIANT* state) override;
  HRESULT GetAccessibleDefaultAction(VARIANT child, BSTR* action) override;
  HRESULT AccessibleSelect(LONG flags, VARIANT child) override;
  HRESULT AccessibleLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override;
  HRESULT AccessibleHitTest(LONG x, LONG y, VARIANT* child) override;
  HRESULT AccessibleDoDefaultAction(VARIANT child) override;

 protected:
  void RepositionItems();
  void DrawItems(CDC* pDC);
  void DrawPopupScrollButtons(CDC* pDC);
  // Redraws one item's visible rectangle, or the control without the
  // collection's changed-items-only flag.
  void RedrawItem(int nIndex, BOOL bAnimate);
  void StartPreview();
  void EndPreview(UINT nCode);
  int MaxScrollPos() const;
  int ClampScrollPos(int nPos) const;
  // Another control of the bar animates on the bar's timer.
  BOOL IsSiblingAnimating() const;
  // The positions that belong to items the collection has.
  int PositionCount() const;
  // The collection has items, or a filler still to make them.
  BOOL HasItems() const;
  // The parent bar is a combo box's gallery drop-down.
  BOOL IsComboGalleryHost() const;

  int m_nCheckedId = -1;
  int m_nSelectedItem = -1;
  BOOL m_bHideSelection = FALSE;
  BOOL m_bPressed = FALSE;
  CPoint m_ptPressed{-1, -1};
  int m_nScrollPos = 0;
  int m_nScrollTarget = 0;
  double m_dScrollStep = 0;
  BOOL m_bKeyboardSelected = FALSE;
  int m_nTotalHeight = 0;
  BOOL m_bShowLabels = TRUE;
  BOOL m_bShowScrollBar = TRUE;
  BOOL m_bShowBorders = FALSE;
  CRect m_rcMargins;
  BOOL m_bPreview = FALSE;
  int m_nResizable = 0;
  std::vector<GALLERYITEM_POSITION> m_arrPositions;
};
