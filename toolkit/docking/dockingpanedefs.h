// Names shared by the docking panes: node types, docking directions, pane
// options, the owner notification and its action codes.
#pragma once

#include <optional>

#include "platform/base/wintypes.h"
#include "platform/window/winuser.h"

// The looks of the panes by their stored number (the paint managers of
// dockingpanethemefactory.cpp).
enum class TKDockingPaneTheme : int {
  Default = 0,
  VisualStudio2003 = 1,
  Office2003 = 2,
  WinNative = 3,
  Grippered = 4,
  Office2002Visio = 5,
  VisualStudio2005Beta1 = 6,
  Office2003Outlook = 7,
  WinExplorer = 8,
  VisualStudio2005 = 9,
  Office2007 = 10,
  Office2007Word = 11,
  Office2007Outlook = 12,
  VisualStudio6 = 13,
  VisualStudio2005Beta2 = 14,
  VisualStudio2008 = 15,
  VisualStudio2010 = 16,
  Office2003Visio = 17,
  Office2007Visio = 18,
};

// The look of a stored number (0-18); none for a number no look has.
std::optional<TKDockingPaneTheme> TKDockingPaneThemeFromNumber(int nTheme);
inline int TKDockingPaneThemeNumber(TKDockingPaneTheme theme) { return static_cast<int>(theme); }

// The docking guides' look while a pane is dragged with translucent
// previews: the square compass of pieces or the round one.
enum class TKDockingStickerStyle : int {
  Classic = 0,
  Round = 1,
};

// The guides' look of a number (0 or 1); none for any other.
std::optional<TKDockingStickerStyle> TKDockingStickerStyleFromNumber(int nStyle);
inline int TKDockingStickerStyleNumber(TKDockingStickerStyle style) { return static_cast<int>(style); }

// What a node of the pane tree is; stored as "Type" in a saved layout.
enum class TKDockingPaneType : int {
  Pane = 0,
  TabbedContainer = 1,
  SplitterContainer = 2,
  MiniWnd = 3,  // floating frame
  Client = 4,
  AutoHidePanel = 5,
  SidePanel = 6,
};
constexpr int kTKDockingPaneTypeCount = 7;

// Where a node is docked relative to its neighbour. GetPaneDirection also
// answers Floating for a node in a floating frame and None for no side.
enum class TKDockingDirection : int {
  None = -1,
  Left = 0,
  Right = 1,
  Top = 2,
  Bottom = 3,
  Floating = 4,
};

// Pane option bits (the pane's own ORed with the manager's global ones).
enum TKDockingPaneOptions : DWORD {
  OptNoClose = 0x1,
  OptNoHide = 0x2,
  OptNoFloat = 0x4,
  OptNoCaption = 0x8,
  OptMenuButton = 0x10,
  OptNoDock = 0x20,
  OptNoTabDblClick = 0x40,
  OptNoCaptionDblClick = 0x80,
};

// A pane's enabled state: bit 1 it can be activated, bit 2 its actions are
// allowed. The stored default (7) reads as both.
enum TKDockingPaneEnabled : int {
  TKDockingPaneEnabledClient = 0x1,
  TKDockingPaneEnabledActions = 0x2,
  TKDockingPaneEnabledDefault = 7,
};

// The one message the manager sends its owner: wParam a notification code,
// lParam its data.
constexpr UINT TK_WM_DOCKINGPANE_NOTIFY = WM_USER + 9901;
enum TKDockingPaneNotification : int {
  TKDockingPaneNotifyShowWindow = 1,  // lParam the pane whose window a layout pass shows
  TKDockingPaneNotifyRClick = 2,      // lParam the tabbed container
  TKDockingPaneNotifyClosing = 3,     // lParam the pane; answering -1 keeps it open
  TKDockingPaneNotifyAction = 4,      // lParam a TK_DOCKINGPANE_ACTION
  TKDockingPaneNotifyContextMenu = 5, // lParam a TK_DOCKINGPANE_MENU
};
constexpr LRESULT kTKDockingPaneKeepOpen = -1;

// Action codes of TKDockingPaneNotifyAction: "about to" and "done" pairs.
enum class TKDockingPaneAction : int {
  Floating = 0,
  Floated = 1,
  Closing = 2,
  Closed = 3,
  Docking = 4,
  Docked = 5,
  Attaching = 6,
  Attached = 7,
  Unpinning = 8,
  Unpinned = 9,
  Collapsing = 10,
  Collapsed = 11,
  Expanding = 12,
  Expanded = 13,
  Activated = 14,
  Deactivated = 15,
  TabDetaching = 16,
  DragStarting = 17,
  Pinning = 18,
  Pinned = 19,
  SplitterResizing = 20,
  SplitterResized = 21,
};

class CTKDockingPane;
class CTKDockingPaneBase;

// The record of TKDockingPaneNotifyAction; the owner sets bCancel to refuse
// an "about to" action.
struct TK_DOCKINGPANE_ACTION {
  TKDockingPaneAction action;
  BOOL bCancel;
  CTKDockingPane* pPane;
  CTKDockingPaneBase* pContainer;
  LONG_PTR extra;
};

// The record of TKDockingPaneNotifyContextMenu (screen coordinates).
struct TK_DOCKINGPANE_MENU {
  CTKDockingPane* pPane;
  CTKDockingPaneBase* pContainer;
  POINT pt;
  RECT rcButton;  // the menu button, empty for a right click
};
