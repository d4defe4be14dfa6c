// The options of one set of command bars and their stored form.
#pragma once

#include "platform/base/cmdtarget.h"
#include "platform/base/collections.h"
#include "platform/base/geometry.h"

class CArchive;
class CTKCommandBars;
class CTKPropExchange;

// The options of the command bars with the values a new set starts with
// (the stored keys in brackets).
class CTKCommandBarsOptions : public CCmdTarget {
 public:
  // The command bars whose look holds the icon flags and whose keyboard
  // cues follow "KeyboardCuesShow"; without them the process-wide look is
  // used and the cues are left alone.
  explicit CTKCommandBarsOptions(CTKCommandBars* pCommandBars = nullptr) : m_pCommandBars(pCommandBars) {}
  CTKCommandBarsOptions(const CTKCommandBarsOptions&) = delete;
  CTKCommandBarsOptions& operator=(const CTKCommandBarsOptions&) = delete;

  BOOL bAlwaysShowFullMenus = TRUE;                  // "AlwaysShowFullMenus"
  BOOL bShowFullAfterDelay = TRUE;                   // "ShowFullAfterDelay"
  BOOL bToolBarScreenTips = TRUE;                    // "ToolBarScreenTips"
  BOOL bToolBarAccelTips = FALSE;                    // "ToolBarAccelTips"
  BOOL bLargeIcons = FALSE;                          // "LargeIcons"
  CMap<UINT, UINT, BOOL, BOOL> m_mapUsedCommands;    // "UsedCommands"
  int nAnimationType = 0;                            // "Animation"
  BOOL bSyncFloatingBars = TRUE;                     // "SyncFloatingBars"
  BOOL bShowExpandButtonAlways = TRUE;               // "ShowExpandButtonAlways"
  CSize szIcons;                                     // "IconsSize"; (0, 0) the default
  CSize szLargeIcons;                                // "LargeIconsSize"
  CMap<UINT, UINT, BOOL, BOOL> m_mapHiddenCommands;  // "HiddenCommands"
  BOOL bDblClickFloat = FALSE;                       // "DblClickFloat"
  BOOL bShowTextBelowIcons = FALSE;                  // "ShowTextBelowIcons"
  BOOL bAltDragCustomization = TRUE;                 // "AltDragCustomization"
  BOOL bAutoHideUnusedPopups = TRUE;                 // "AutoHideUnusedPopups"
  CSize szPopupIcons;                                // "PopupIconsSize"
  int nKeyboardCuesUse = 1;                          // "KeyboardCuesUse"
  int nKeyboardCuesShow = 2;                         // "KeyboardCuesShow"

  // Not stored.
  BOOL bDirty = FALSE;  // set when a hidden command is used
  BOOL bShowKeyboardTips = FALSE;
  BOOL bKeyboardUseNumPad = FALSE;  // numeric-pad digits reach Alt+key access
  BOOL bShowPopupBarToolTips = FALSE;
  BOOL bShowMenuShortcuts = TRUE;          // menus show their commands' shortcut texts
  BOOL bShowContextMenuShortcuts = FALSE;  // ... context menus too
  BOOL bShowStatusBarDescriptions = TRUE;  // the selected control's description on the status bar
  BOOL bDisableCommandIfNoHandler = TRUE;  // the idle update disables commands nobody handles
  // Read by the popups.
  BOOL bWrapLargePopups = FALSE;    // a popup taller than its monitor wraps into columns instead of scrolling
  BOOL bPopupSaveBits = TRUE;       // popup windows keep the screen under them
  BOOL bPopupsRightToLeft = FALSE;  // popups lay out right to left

  // The stored options (commandbarsoptions.cpp); with bUserOptionsOnly the
  // exchange stops after "Animation".
  void DoPropExchange(CTKPropExchange* pPX, BOOL bUserOptionsOnly = FALSE);
  // Every option through an archive exchange.
  void Serialize(CArchive& ar) override;

  CTKCommandBars* m_pCommandBars;

 private:
  // The stored settings of another set (not the unstored flags).
  void CopyStoredFrom(const CTKCommandBarsOptions& o);
};

// A set of command ids under the key: in an INI file a section of that name
// with the count and "Item0", "Item1" ...; elsewhere one value holding the
// set's archive form. A load that fails leaves the set as it was, except
// that an INI section replaces it with the items it really holds.
BOOL PropExchangeCommandIdSet(CTKPropExchange* pPX, LPCTSTR pszKey, CMap<UINT, UINT, BOOL, BOOL>& set);
