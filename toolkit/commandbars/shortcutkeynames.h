// The names the shortcut manager gives keys: 108 pairs of virtual-key code
// and name, in the order they enter the manager's key-name map. Shared by
// the files of the command bars only.
#pragma once

#include <span>

#include "platform/base/cstring.h"

struct TK_SHORTCUTKEYNAME {
  WORD vk;
  const char16_t* name;
};

inline constexpr int kTKShortcutKeyNameCount = 108;

// Digits, letters, the named keys from 0x01 to 0x6F, F1-F12, the
// numeric-pad digits, then the named keys from 0x90 to 0xFE.
std::span<const TK_SHORTCUTKEYNAME> TKShortcutKeyNames();
