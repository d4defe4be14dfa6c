// Placeholders whose items come from the running application: its recent
// files, the verbs of a selected embedded object and the tab-group commands
// of the MDI tab client. Like the window list, each removes the items it
// inserted last time and inserts fresh ones every time its bar is laid out;
// while the user customises it shows as itself.
#pragma once

#include "toolkit/commandbars/controlbutton.h"

class CMenu;

// One numbered button per file of the application's recent-file list.
class CTKControlRecentFileList : public CTKControlButton {
  DECLARE_SERIAL(CTKControlRecentFileList)

 public:
  // The command of the first file; file c has this id + c.
  static constexpr int kFirstFileId = 0xE110;

  void OnCalcDynamicSize(DWORD dwMode) override;
  CTKControl* Clone(BOOL bRecursive = FALSE) override;
  BOOL IsCustomizeDragOverAvail(CTKCommandBar* pBar, CPoint point, TKCustomizeDropEffect& effect) override;
};

// The verbs of the selected embedded object, as one popup. No document here
// embeds objects, so it inserts nothing.
class CTKControlOleItems : public CTKControlButton {
  DECLARE_SERIAL(CTKControlOleItems)

 public:
  // What marks the popup it inserts.
  static constexpr const char16_t* kPopupParameter = u"OLEMENUPOPUP";

  void OnCalcDynamicSize(DWORD dwMode) override;
  CTKControl* Clone(BOOL bRecursive = FALSE) override;
  BOOL IsCustomizeDragOverAvail(CTKCommandBar* pBar, CPoint point, TKCustomizeDropEffect& effect) override;
};

// What a tab client that keeps tab groups offers the group-command list:
// its MDI client's window object implements it.
class CTKTabGroupCommandSource {
 public:
  virtual ~CTKTabGroupCommandSource() = default;
  // Whether the command (9155-9158) applies now.
  virtual BOOL IsGroupCommandEnabled(UINT nID) const = 0;
};

// The tab client's group commands: one button for each that applies now.
// Without a tab client it shows nothing.
class CTKControlWorkspaceActions : public CTKControlButton {
  DECLARE_SERIAL(CTKControlWorkspaceActions)

 public:
  void OnCalcDynamicSize(DWORD dwMode) override;
  CTKControl* Clone(BOOL bRecursive = FALSE) override;
  BOOL IsCustomizeDragOverAvail(CTKCommandBar* pBar, CPoint point, TKCustomizeDropEffect& effect) override;
};

// The placeholder a menu item stands for, by its id and caption: the recent
// files (0xE110) and the object verbs (0xE210 captioned "<<OLE VERBS GO
// HERE>>"); null for any other item.
CTKControl* CreateMenuListPlaceholder(TKControlType type, int nId, const CString& strCaption);
