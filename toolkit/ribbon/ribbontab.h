// The ribbon's tabs and the tab strip. A tab is a tab item owning the
// groups shown while it is selected; it may belong to a contextual set
// (a context colour and caption shown as a header in the caption row).
// The strip is at once a control of the ribbon bar (it takes the keyboard,
// opens the tab pop-up of a minimised ribbon) and the tab manager of the
// tabs.
#pragma once

#include <vector>

#include "toolkit/commandbars/controlpopup.h"
#include "toolkit/common/refptr.h"
#include "toolkit/tabmanager/tabmanager.h"

class CTKPropExchange;
class CTKRibbonBar;
class CTKRibbonGroup;
class CTKRibbonGroups;
class CTKRibbonTabContextHeader;

// The strip's notifications to the ribbon's owner (in the control
// notification header's code).
constexpr int kTKRibbonNotifyTabChanging = -552;
constexpr int kTKRibbonNotifyTabChanged = -551;
// The strip's own notification to its owner after a change.
constexpr UINT kTKRibbonStripSelectionChanged = 100;

class CTKRibbonTab;
// The header of the tab notifications: the strip as the control, and the
// tab.
struct TK_NMRIBBONTAB {
  TK_NMCONTROL base;
  CTKRibbonTab* pTab = nullptr;
};

class CTKRibbonTab : public CTKTabManagerItem {
  DECLARE_SERIAL(CTKRibbonTab)

 public:
  CTKRibbonTab();
  ~CTKRibbonTab() override;

  // The caption is the id's string, the part after its first newline when
  // it holds one.
  CTKRibbonGroup* AddGroup(int nId);
  CTKRibbonGroup* FindGroup(int nId) const;
  CTKRibbonGroups* GetGroups() const { return m_pGroups.Get(); }
  CTKRibbonBar* GetRibbonBar() const { return m_pRibbonBar; }
  // The bar whose collection holds the groups' controls: the ribbon, or
  // the tab pop-up for a copy of the tab.
  CTKCommandBar* GetParentBar() const;
  void SetRibbonBar(CTKRibbonBar* pBar) { m_pRibbonBar = pBar; }
  void SetParentBar(CTKCommandBar* pBar) { m_pParentBar = pBar; }
  int GetID() const { return m_nId; }
  void SetID(int nId) { m_nId = nId; }
  int GetContextColor() const { return m_nContextColor; }
  void SetContextColor(int nColor);
  CString GetContextCaption() const { return m_strContextCaption; }
  void SetContextCaption(const CString& strCaption);
  CTKRibbonTabContextHeader* GetContextHeader() const { return m_pContextHeader; }
  void SetContextHeader(CTKRibbonTabContextHeader* pHeader) { m_pContextHeader = pHeader; }
  CString GetKeyboardTip() const { return m_strKeyboardTip; }
  void SetKeyboardTip(const CString& strTip) { m_strKeyboardTip = strTip; }

  // Hiding the selected tab selects the first focusable one.
  void SetVisible(BOOL bVisible) override;
  void OnRemoved() override;
  virtual void Copy(CTKRibbonTab* pSource);
  virtual void DoPropExchange(CTKPropExchange* pPX);
  // A loaded tab that was the selected one when stored.
  BOOL IsLoadedSelected() const { return m_bLoadedSelected; }

 private:
  BOOL m_bLoadedSelected = FALSE;
  CTKRefPtr<CTKRibbonGroups> m_pGroups;
  CTKRibbonBar* m_pRibbonBar = nullptr;
  CTKCommandBar* m_pParentBar = nullptr;
  int m_nId = 0;
  int m_nContextColor = 0;
  CString m_strContextCaption;
  CTKRibbonTabContextHeader* m_pContextHeader = nullptr;
  CString m_strKeyboardTip;
};

class CTKRibbonControlTab : public CTKControlPopup, public CTKTabManager {
  DECLARE_SERIAL(CTKRibbonControlTab)

 public:
  CTKRibbonControlTab();
  ~CTKRibbonControlTab() override;

  CTKRibbonBar* GetRibbonBar() const;
  CTKRibbonTab* GetTab(int nIndex) const;
  CTKRibbonTab* GetSelectedTab() const;
  BOOL IsKeyboardSelected() const { return m_bKeyboardSelected; }
  // Opens (or, with no trigger, closes) the tab pop-up of a minimised
  // ribbon for the selected tab.
  BOOL ShowPopupBar(BOOL bKeyboard);

  // ---- as a control ----
  void SetEnabled(int) override {}
  BOOL SetSelected(int nSelected) override;
  int GetSelected() const override { return m_nSelectionState; }
  void Draw(CDC*) override {}
  void Execute() override;
  int OnHookKeyDown(UINT nChar, LPARAM lParam) override;
  BOOL SetPopuped(BOOL bPopuped) override;
  void Copy(CTKControl* pSource, BOOL bRecursive = FALSE) override;
  void DoPropExchange(CTKPropExchange* pPX) override;
  // Loading in two steps: every stored tab into new objects (an archive
  // error releases them and changes nothing), then the strip takes them.
  static void ReadTabs(CTKPropExchange* pPX, CTKRibbonBar* pRibbon, std::vector<CTKRefPtr<CTKRibbonTab>>& loaded);
  void ApplyTabs(std::vector<CTKRefPtr<CTKRibbonTab>>& loaded);
  void AdjustDropDownRect(CRect& rc, BOOL bVertical) const override;
  BOOL IsFocusable() const override { return TRUE; }
  BOOL IsCustomizable() const override { return FALSE; }
  // Becoming keyboard-selected without a selected tab selects the first
  // focusable one.
  void SetFocused(BOOL bFocused) override;

  // ---- as the tab manager ----
  void Reposition() override;
  CString GetItemTooltip(const CTKTabManagerItem* pItem) const override;
  // The path of clicks, keys and SetCurSel: asks the owner (-552), shows
  // the new tab's groups, tells the owner (-551, then code 100).
  void SetSelectedItem(CTKTabManagerItem* pItem) override;
  CTKTabPaintManager* GetPaintManager() const override;
  void RedrawControl(const RECT* lpRect, BOOL bAnimate) override;
  BOOL DrawIcon(CDC* pDC, CPoint pt, CTKTabManagerItem* pItem, BOOL bDraw, CSize* pszIcon) override;
  void OnItemClick(CTKTabManagerItem* pItem) override;
  BOOL IsTrackingSuspended() const override;
  BOOL IsFocused() const override;

  // ---- accessibility ----
  HRESULT GetAccessibleChildCount(LONG* pCount) override;
  HRESULT GetAccessibleName(VARIANT varChild, BSTR* pName) override;
  HRESULT GetAccessibleRole(VARIANT varChild, VARIANT* pRole) override;
  HRESULT GetAccessibleState(VARIANT varChild, VARIANT* pState) override;
  HRESULT GetAccessibleDefaultAction(VARIANT varChild, BSTR* pAction) override;
  HRESULT AccessibleDoDefaultAction(VARIANT varChild) override;
  HRESULT AccessibleSelect(LONG flags, VARIANT varChild) override;
  HRESULT AccessibleLocation(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight, VARIANT varChild) override;
  HRESULT AccessibleHitTest(LONG x, LONG y, VARIANT* pChild) override;

 private:
  BOOL m_bKeyboardSelected = FALSE;
  int m_nSelectionState = 0;
};
