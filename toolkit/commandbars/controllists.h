// Placeholders that expand, each time their bar is laid out, into a list of
// controls: the open MDI children (the Window menu) and the tool bars (the
// tool-bar context menu). The items they insert are temporary controls.
#pragma once

#include "toolkit/commandbars/controlbutton.h"

class CTKCommandBar;
class CTKCommandBars;

// The text of a numbered menu item: "&" doubled, then 1-9 as "&n text",
// 10 as "1&0 text", above 10 "n text", 0 the text alone.
CString FormatNumberedMenuText(const CString& strText, int nNumber);

// One button per visible MDI child, at most nine, the active one checked.
class CTKControlWindowList : public CTKControlButton {
  DECLARE_SERIAL(CTKControlWindowList)

 public:
  void OnCalcDynamicSize(DWORD dwMode) override;
  CTKControl* Clone(BOOL bRecursive = FALSE) override;
  // The id of the first MDI child (process-wide; 0xFF00 at start).
  static UINT GetFirstMDIChildId();
  static void SetFirstMDIChildId(UINT nId);
};

// One item per tool bar the user may show or hide.
class CTKControlToolbars : public CTKControlButton {
  DECLARE_SERIAL(CTKControlToolbars)

 public:
  // One tool bar's item: executing it shows or hides that bar. The item
  // names its bar by id (its tag), and a bar without an id by the bar
  // itself, compared but never used until found among the bars again: a
  // bar that went meanwhile is ignored, and bars that came or went do not
  // make the item name another one.
  class CTKControlToolbar : public CTKControlButton {
   public:
    void SetToolBar(const CTKCommandBar* pBar);
    // The bar among the command bars' tool bars; null when it went.
    CTKCommandBar* FindToolBar(CTKCommandBars* pCommandBars) const;
    void OnExecute() override;

   private:
    const CTKCommandBar* m_pBarIdentity = nullptr;
  };

  void OnCalcDynamicSize(DWORD dwMode) override;
  CTKControl* Clone(BOOL bRecursive = FALSE) override;
  // The items from nIndex on, with the id; the customise button at the end
  // when asked and the site handles it.
  static void AddToolbarItems(CTKCommandBar* pBar, int nIndex, int nId, BOOL bAddCustomizeButton, BOOL bBeginGroup);
};
