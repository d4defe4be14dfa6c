// Resource ids of the tab rows, the ribbon and the docking panes: the texts
// of their header buttons.
#pragma once

#include "platform/base/wintypes.h"

constexpr UINT TK_IDS_TAB_SCROLLLEFT = 9800;
constexpr UINT TK_IDS_TAB_SCROLLRIGHT = 9801;
constexpr UINT TK_IDS_TAB_CLOSE = 9802;
constexpr UINT TK_IDS_TAB_SCROLLUP = 9803;
constexpr UINT TK_IDS_TAB_SCROLLDOWN = 9804;

// The MDI tab client: the cursors of a tab dragged inside the client and
// outside it, the splitters' cursors of groups side by side and stacked,
// and the icons of New Horizontal and New Vertical Tab Group (green key).
constexpr UINT TK_IDC_TABCLIENT_DRAGMOVE = 9108;
constexpr UINT TK_IDC_TABCLIENT_DRAGOUTSIDE = 9109;
constexpr UINT TK_IDC_TABCLIENT_SPLITH = 9970;
constexpr UINT TK_IDC_TABCLIENT_SPLITV = 9971;
constexpr UINT TK_IDB_TABCLIENT_GROUPS = 9104;
