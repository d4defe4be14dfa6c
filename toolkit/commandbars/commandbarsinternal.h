// Helpers the command bars' files share and nothing outside them uses.
#pragma once

#include <cwctype>

#include "platform/base/cstring.h"
#include "platform/window/winuser.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/commandbars/shortcutmanager.h"
#include "toolkit/common/mousemanager.h"

// The parts of a command's prompt, "description\ntooltip\ncaption\nkeyboard
// tip"; a text without line feeds is both description and tooltip.
struct PromptParts {
  CString part[4];
};
PromptParts SplitPrompt(const CString& strPrompt);

// Makes `to` hold the template ids `from` holds.
void CopyTemplateMap(CTKControl::CDocTemplateMap& to, const CTKControl::CDocTemplateMap& from);

// The character after the first single '&' of a caption ("&&" shows an
// ampersand); none when the caption has none or ends in the '&'.
inline WCHAR MnemonicOf(const CString& strCaption) {
  const int nAmpersand = CTKShortcutManager::FindMnemonicIndex(strCaption);
  return nAmpersand < 0 || nAmpersand + 1 >= strCaption.GetLength() ? 0 : strCaption[nAmpersand + 1];
}

// The character a key types for a mnemonic: its letter or digit, a digit
// of the numeric pad included; 0 for a key that types none.
inline WCHAR KeyCharacter(UINT nChar) {
  if (nChar >= VK_NUMPAD0 && nChar <= VK_NUMPAD9) return static_cast<WCHAR>(u'0' + (nChar - VK_NUMPAD0));
  return static_cast<WCHAR>(::MapVirtualKey(nChar, MAPVK_VK_TO_CHAR) & 0xFFFF);
}

inline WCHAR UpperLetter(WCHAR ch) { return static_cast<WCHAR>(std::towupper(static_cast<wint_t>(ch))); }

inline bool SameLetter(WCHAR a, WCHAR b) { return a && b && UpperLetter(a) == UpperLetter(b); }
