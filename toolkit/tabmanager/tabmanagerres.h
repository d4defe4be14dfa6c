// Resource ids of the tab rows, the ribbon and the docking panes: the texts
// of their header buttons.
#pragma once

#include "platform/base/wintypes.h"

constexpr UINT TK_IDS_TAB_SCROLLLEFT = 9800;
constexpr UINT TK_IDS_TAB_SCROLLRIGHT = 9801;
constexpr UINT TK_IDS_TAB_CLOSE = 9802;
constexpr UINT TK_IDS_TAB_SCROLLUP = 9803;
constexpr UINT TK_IDS_TAB_SCROLLDOWN = 9804;
