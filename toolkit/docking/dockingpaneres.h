// Resource ids of the docking panes: the splitter cursors and the caption
// buttons' tooltips (the buttons use the same ids).
#pragma once

#include "platform/base/wintypes.h"
#include "toolkit/tabmanager/tabmanagerres.h"

// Over a bar between side-by-side children (a vertical bar), and over a
// bar between stacked children: the tab groups' splitter cursors (9970,
// 9971), which the tab manager's resources hold for both.
constexpr UINT TK_IDC_DOCKINGPANE_VSPLITBAR = TK_IDC_TABCLIENT_SPLITH;
constexpr UINT TK_IDC_DOCKINGPANE_HSPLITBAR = TK_IDC_TABCLIENT_SPLITV;

// The docking guides' pictures (PNG, green transparent; drawn by
// dockingguides.py): the compass background and the arrows of guide style
// 0 (blue, olive and silver schemes), and everything of guide style 1.
constexpr UINT TK_IDB_DOCKINGPANE_STICKER_COMPASS = 9451;
constexpr UINT TK_IDB_DOCKINGPANE_STICKERS = 9452;
constexpr UINT TK_IDB_DOCKINGPANE_STICKERS_OLIVE = 9453;
constexpr UINT TK_IDB_DOCKINGPANE_STICKERS_SILVER = 9454;
constexpr UINT TK_IDB_DOCKINGPANE_STICKERS_2 = 9455;

constexpr UINT TK_IDS_DOCKINGPANE_AUTOHIDE = 9456;
constexpr UINT TK_IDS_DOCKINGPANE_CLOSE = 9457;
constexpr UINT TK_IDS_DOCKINGPANE_MAXIMIZE = 9458;
constexpr UINT TK_IDS_DOCKINGPANE_RESTORE = 9459;
constexpr UINT TK_IDS_DOCKINGPANE_MENU = 9460;
// The floating frame's system-menu entry that replaces Close.
constexpr UINT TK_IDS_DOCKINGPANE_HIDE = 61457;

// The pane chooser: its hand cursor (where the system has none) and its
// column titles.
constexpr UINT TK_IDC_DOCKINGPANE_HAND = 9973;
constexpr UINT TK_IDS_DOCKINGPANE_TOOLWINDOWS = 9461;
constexpr UINT TK_IDS_DOCKINGPANE_FILES = 9462;
