// Command, string, menu and bitmap ids the ribbon reserves (the toolkit
// keeps 9601-9619 for it).
#pragma once

#include "platform/base/wintypes.h"

// The context menus: the customise button's, and every other control's.
constexpr UINT TK_IDR_RIBBONCUSTOMIZEMENU = 9601;
constexpr UINT TK_IDR_RIBBONCONTEXTMENU = 9602;
// The quick-access customise button; its string is its prompt.
constexpr UINT TK_ID_RIBBONCUSTOMIZE = 9603;
// The tab strip control.
constexpr UINT TK_ID_RIBBONCONTROLTAB = 9604;
// Take the menu's control off the quick-access toolbar, or put a copy on.
constexpr UINT TK_ID_RIBBONCUSTOMIZE_REMOVE = 9605;
constexpr UINT TK_ID_RIBBONCUSTOMIZE_ADD = 9606;
// The program's own quick-access customisation.
constexpr UINT TK_ID_RIBBONCUSTOMIZE_MORE = 9607;
// Put the quick-access toolbar below the ribbon, or above it.
constexpr UINT TK_ID_RIBBONCUSTOMIZE_QUICKACCESSBELOW = 9608;
constexpr UINT TK_ID_RIBBONCUSTOMIZE_QUICKACCESSABOVE = 9609;
constexpr UINT TK_ID_RIBBONCUSTOMIZE_QUICKACCESSABOVE2 = 9610;
// The quick-access more button.
constexpr UINT TK_ID_RIBBONQUICKACCESSMORE = 9611;
// Minimise or restore the ribbon.
constexpr UINT TK_ID_RIBBONCUSTOMIZE_MINIMIZE = 9612;
// Placeholders of the customise button's menu: the command list, and its
// heading.
constexpr UINT TK_ID_RIBBONCUSTOMIZE_COMMANDS = 9613;
constexpr UINT TK_ID_RIBBONCUSTOMIZE_LABEL = 9614;
// The customise button's menu items that become 9607, 9608 and 9610.
constexpr UINT TK_ID_RIBBONCUSTOMIZE_MORE_MENU = 9616;
constexpr UINT TK_ID_RIBBONCUSTOMIZE_BELOW_MENU = 9617;
constexpr UINT TK_ID_RIBBONCUSTOMIZE_ABOVE_MENU = 9618;
// The pin pictures of recent-file entries (ribbonpin.py).
constexpr UINT TK_IDB_RIBBONPIN = 9619;
