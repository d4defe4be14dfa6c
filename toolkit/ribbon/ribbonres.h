// Command and string ids the ribbon reserves (the toolkit keeps 9603-9618
// for it).
#pragma once

#include "platform/base/wintypes.h"

// The quick-access customise button; its string is its prompt.
constexpr UINT TK_ID_RIBBONCUSTOMIZE = 9603;
// The tab strip control.
constexpr UINT TK_ID_RIBBONCONTROLTAB = 9604;
// Put the quick-access toolbar below the ribbon, or above it.
constexpr UINT TK_ID_RIBBONCUSTOMIZE_QUICKACCESSBELOW = 9608;
constexpr UINT TK_ID_RIBBONCUSTOMIZE_QUICKACCESSABOVE = 9609;
constexpr UINT TK_ID_RIBBONCUSTOMIZE_QUICKACCESSABOVE2 = 9610;
// The quick-access more button.
constexpr UINT TK_ID_RIBBONQUICKACCESSMORE = 9611;
// The pin pictures of recent-file entries (ribbonpin.py).
constexpr UINT TK_IDB_RIBBONPIN = 9619;
