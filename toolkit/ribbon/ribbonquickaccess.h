// The quick-access toolbar: its collection (whose controls also stand in the
// ribbon bar's collection, which lays them out and draws them), the more
// button with its pop-up tool bar of the controls that did not fit, and the
// entries of the customise button's command list.
#pragma once

#include "toolkit/commandbars/controlbutton.h"
#include "toolkit/commandbars/controlpopup.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/common/refptr.h"
#include "toolkit/ribbon/ribbonbar.h"

// The toolbar's controls in their order. Adding one also inserts it into
// the ribbon bar's collection (after the quick-access control before it,
// else before the customise button); removing it from either collection
// takes it out of both.
class CTKRibbonQuickAccessControls : public CTKControls {
  DECLARE_DYNCREATE(CTKRibbonQuickAccessControls)

 public:
  explicit CTKRibbonQuickAccessControls(CTKRibbonBar* pRibbon = nullptr);
  ~CTKRibbonQuickAccessControls() override;

  CTKRibbonBar* GetRibbonBar() const { return m_pRibbon; }
  // The ribbon is going: what still holds this collection (a menu's
  // command entry) finds no ribbon.
  void DetachRibbon() {
    m_pRibbon = nullptr;
    m_pParent = nullptr;
  }
  void Remove(CTKControl* pControl) override;
  int IndexOf(const CTKControl* pControl) const;
  // A visible control of the same id, type and run-time class; null for
  // none.
  CTKControl* FindDuplicate(CTKControl* pControl) const;

 protected:
  void OnControlAdded(CTKControl* pControl) override;
  void OnControlRemoved(CTKControl* pControl) override;
  // Index, collection and parent of a control are the ribbon bar's.
  void RefreshIndexes() override {}

 private:
  CTKRibbonBar* m_pRibbon;
};

// The more button: shown when controls did not fit; opens them in a
// pop-up tool bar.
class CTKRibbonBar::CControlQuickAccessMorePopup : public CTKRibbonQuickAccessPopupButton {
 public:
  CControlQuickAccessMorePopup();
  CSize GetSize(CDC* pDC) override;
  void Draw(CDC* pDC) override;

 protected:
  CTKPopupBar* CreatePopup(CTKRibbonBar* pRibbon) override;
};

// One command of the customise button's list: checked while a copy of its
// source is on the toolbar; executing it removes that copy or appends a
// new one. Holds references on the source and the copy.
class CTKRibbonBar::CControlQuickAccessCommand : public CTKControlButton {
 public:
  CControlQuickAccessCommand(CTKRibbonQuickAccessControls* pQuickAccess, CTKControl* pSource, CTKControl* pCopy);
  ~CControlQuickAccessCommand() override;
  CControlQuickAccessCommand(const CControlQuickAccessCommand&) = delete;
  CControlQuickAccessCommand& operator=(const CControlQuickAccessCommand&) = delete;
  void OnExecute() override;
  CTKControl* GetSource() const { return m_pSource.Get(); }

 private:
  CTKRefPtr<CTKRibbonQuickAccessControls> m_pQuickAccess;
  CTKRefPtr<CTKControl> m_pSource;
  CTKRefPtr<CTKControl> m_pCopy;
};

// The more button's pop-up: copies of the hidden quick-access controls and
// of the customise button, in the ribbon's icon and button sizes.
class CTKRibbonBarMorePopupToolBar : public CTKPopupToolBar {
 public:
  explicit CTKRibbonBarMorePopupToolBar(CTKRibbonBar* pRibbon = nullptr);
  ~CTKRibbonBarMorePopupToolBar() override;
  CTKRibbonBar* GetRibbonBar() const { return m_pRibbon; }
  CSize GetIconSize() const override;
  CSize GetButtonSize() const override;
  CRect GetBorders() override { return CRect(3, 3, 3, 3); }
  void FillCommandBarEntry(CDC* pDC) override;

 private:
  CTKRibbonBar* m_pRibbon;
};
