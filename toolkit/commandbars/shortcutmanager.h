// The keyboard accelerators of one set of command bars: loading them from an
// accelerator resource, translating the frame's key messages into commands
// (two-stroke chords included), the shortcut text of a command and reading
// such texts back, and their stored form.
#pragma once

#include "platform/base/cmdtarget.h"
#include "platform/window/winuser.h"

class CTKCommandBars;

class CTKShortcutManager : public CCmdTarget {
 public:
  explicit CTKShortcutManager(CTKCommandBars* pCommandBars);
  ~CTKShortcutManager() override;
  CTKShortcutManager(const CTKShortcutManager&) = delete;
  CTKShortcutManager& operator=(const CTKShortcutManager&) = delete;

  // TRUE when the key message was used.
  BOOL TranslateAccelerator(MSG* pMsg);
  void LoadAcceleratorTable(UINT nIDResource);
  // Whether LoadAcceleratorTable found accelerators to keep as defaults.
  BOOL HasDefaultAccelerators() const;
  void SuspendAccelerators(BOOL bSuspend);
  void SaveShortcuts(LPCTSTR lpszProfileName);
  void LoadShortcuts(LPCTSTR lpszProfileName);

 private:
  CTKCommandBars* m_pCommandBars;
};
