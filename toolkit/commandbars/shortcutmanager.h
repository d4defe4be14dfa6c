// The keyboard accelerators of one set of command bars: loading them from an
// accelerator resource, translating the frame's key messages into commands
// (two-stroke chords included), the shortcut text of a command and reading
// such texts back, and their stored form.
#pragma once

#include <array>
#include <vector>

#include "platform/base/cmdtarget.h"
#include "platform/base/cstring.h"
#include "platform/window/winuser.h"
#include "toolkit/common/refptr.h"

class CTKCommandBars;
class CTKPropExchange;

// The stroke flag of a Windows key ("Win+"), beside the ACCEL flags.
inline constexpr BYTE kTKShortcutWinKey = 0x20;
// Bytes of one stored accelerator (TK_SHORTCUTMANAGER_ACCEL) and of one
// stored record of the older form (ACCEL: flags, a spare byte, key, command).
inline constexpr int kTKShortcutRecordSize = 12;
inline constexpr int kTKShortcutAccelRecordSize = 6;

// One accelerator: a command and one or two strokes. Stored as 12 bytes:
// the command (32-bit), then each stroke as flags, a spare byte and the key
// (16-bit), all little-endian. A second stroke with key 0 is none.
struct TK_SHORTCUTMANAGER_ACCEL {
  struct Stroke {
    BYTE fVirt = 0;  // FVIRTKEY, FNOINVERT, FSHIFT, FCONTROL, FALT, kTKShortcutWinKey
    WORD key = 0;    // a virtual key with FVIRTKEY, else a character code
  };
  int cmd = 0;
  std::array<Stroke, 2> key{};

  // The stored form; the spare bytes are written as 0 and ignored on read.
  void ToRecord(BYTE* record) const;
  static TK_SHORTCUTMANAGER_ACCEL FromRecord(const BYTE* record);
  // The older single-stroke record.
  static TK_SHORTCUTMANAGER_ACCEL FromAccelRecord(const BYTE* record);
  static TK_SHORTCUTMANAGER_ACCEL FromACCEL(const ACCEL& accel);
};

class CTKShortcutManager;

class CTKShortcutManagerAccel : public CCmdTarget, public TK_SHORTCUTMANAGER_ACCEL {
 public:
  explicit CTKShortcutManagerAccel(CTKShortcutManager* pManager) : m_pManager(pManager) {}
  CTKShortcutManagerAccel(CTKShortcutManager* pManager, const ACCEL& accel);
  CTKShortcutManagerAccel(CTKShortcutManager* pManager, const TK_SHORTCUTMANAGER_ACCEL& accel);

  CTKShortcutManager* m_pManager;
};

// An ordered table of accelerators, each held by one reference.
class CTKShortcutManagerAccelTable {
 public:
  explicit CTKShortcutManagerAccelTable(CTKShortcutManager* pManager) : m_pManager(pManager) {}
  ~CTKShortcutManagerAccelTable();
  CTKShortcutManagerAccelTable(const CTKShortcutManagerAccelTable&) = delete;
  CTKShortcutManagerAccelTable& operator=(const CTKShortcutManagerAccelTable&) = delete;

  int GetCount() const { return static_cast<int>(m_arrAccels.size()); }
  CTKShortcutManagerAccel* GetAt(int nIndex) const { return m_arrAccels[static_cast<size_t>(nIndex)].Get(); }

  void RemoveAll();
  void Add(const TK_SHORTCUTMANAGER_ACCEL& accel);
  // Replacing the table.
  void SetFromACCEL(const ACCEL* pAccels, int nCount);
  void SetFromRecords(const std::vector<TK_SHORTCUTMANAGER_ACCEL>& accels);
  // A null handle leaves the table empty.
  void LoadFromHACCEL(HACCEL hAccel);
  void CopyFrom(const CTKShortcutManagerAccelTable* pTable);
  // Count x 12 bytes, the stored form.
  std::vector<BYTE> ExportRecords() const;

 private:
  CTKShortcutManager* m_pManager;
  std::vector<CTKRefPtr<CTKShortcutManagerAccel>> m_arrAccels;
};

class CTKShortcutManager : public CCmdTarget {
 public:
  // Formats one accelerator for a manager.
  class CKeyHelper {
   public:
    CKeyHelper(const TK_SHORTCUTMANAGER_ACCEL* pAccel, CTKShortcutManager* pManager)
        : m_pAccel(pAccel), m_pManager(pManager) {}
    // The accelerator's text: the first stroke, then ", " and the second.
    void Format(CString& str) const;
    void FormatStroke(int nStroke, CString& str) const;
    // TRUE: key names as shown on screen (GetKeyName); FALSE: the names of
    // the key-name map only, "0x%x" for a key it does not name (the stored
    // text form).
    BOOL m_bUseManagerNames = TRUE;

   private:
    void AddKey(WORD nKey, CString& str) const;
    const TK_SHORTCUTMANAGER_ACCEL* m_pAccel;
    CTKShortcutManager* m_pManager;
  };

  explicit CTKShortcutManager(CTKCommandBars* pCommandBars);
  ~CTKShortcutManager() override;
  CTKShortcutManager(const CTKShortcutManager&) = delete;
  CTKShortcutManager& operator=(const CTKShortcutManager&) = delete;

  // TRUE when the key message was used.
  BOOL TranslateAccelerator(MSG* pMsg);
  // The table from the accelerator resource, kept as the default table too.
  void LoadAcceleratorTable(UINT nIDResource);
  // Whether LoadAcceleratorTable found accelerators to keep as defaults.
  BOOL HasDefaultAccelerators() const { return m_pOriginalAccelTable != nullptr; }
  // TRUE raises the suspend count, FALSE lowers it; no accelerator runs
  // while it is above 0.
  void SuspendAccelerators(BOOL bSuspend);
  BOOL IsSuspended() const { return m_nDisableShortcuts > 0; }
  // The table in the application profile (section lpszProfileName); both
  // do nothing until a default table exists. A damaged value leaves the
  // table as it was.
  void SaveShortcuts(LPCTSTR lpszProfileName);
  void LoadShortcuts(LPCTSTR lpszProfileName);

  void SetAccelerators(const ACCEL* pAccels, int nCount);
  void SetAccelerators(const TK_SHORTCUTMANAGER_ACCEL* pAccels, int nCount);

  // The command's shortcut text into strShortcut (kept when it already
  // names one of the command's accelerators); FALSE with an empty text when
  // the command has none.
  virtual BOOL FindDefaultAccelerator(int nCmd, CString& strShortcut);
  // The accelerator's text; *pPriority (may be null) the priority of its
  // first stroke: no modifier 4, Ctrl 3, Alt 2, Shift 1.
  virtual CString Format(const TK_SHORTCUTMANAGER_ACCEL* pAccel, int* pPriority);
  virtual CString GetKeyName(UINT uiVirtKey);
  // FALSE for a plain Esc unless Esc is allowed.
  virtual BOOL IsAllowedStroke(const TK_SHORTCUTMANAGER_ACCEL* pAccel);
  // The table through any exchange; a damaged store leaves it as it was.
  virtual void DoPropExchange(CTKPropExchange* pPX);
  virtual CTKShortcutManagerAccelTable* GetAccelTable() const { return m_pAccelTable; }
  // The current table becomes a copy of the default one, when there is one.
  virtual void Reset();

  // TRUE when the text was read ("Ctrl+K, Ctrl+C", "Shift+F5", "0xe5").
  BOOL ParseShortcut(CString strShortcut, TK_SHORTCUTMANAGER_ACCEL* pAccel) const;
  // The position of the access key's "&" in a caption, or -1.
  static int FindMnemonicIndex(LPCTSTR lpszCaption);
  // Whether a key press (virtual key) types the character, in any
  // installed keyboard layout, with or without Shift.
  static BOOL MatchMnemonicKey(UINT nChar, UINT uiVirtKey);

  // The key-name map: the name of a virtual key, or null.
  const char16_t* FindKeyName(UINT uiVirtKey) const;
  // The system's name of a key ("Page up"), empty for none.
  static CString GetSystemKeyName(UINT uiVirtKey);

  BOOL m_bAllowEscapeShortcut = FALSE;
  BOOL m_bUseSystemKeyNameText = FALSE;
  // No accelerator runs while a window has the mouse capture.
  BOOL m_bDisableOnCapture = TRUE;

 protected:
  // The modifier flags (FCONTROL, FALT, FSHIFT) now down; AltGr alone is
  // neither Ctrl nor Alt.
  static BYTE GetModifierState();
  static BOOL MatchStroke(const TK_SHORTCUTMANAGER_ACCEL::Stroke& stroke, const MSG* pMsg, BYTE nModifiers);
  // Waits for the second stroke of a chord; TRUE with its command when one
  // matched.
  BOOL WaitForChord(HWND hWndSite, const TK_SHORTCUTMANAGER_ACCEL& first, int* pCmd);
  void SaveDefaultAccelerators();
  // The key of a name in the key-name map, case-insensitively; the last
  // inserted pair wins where two keys share a name ("Win" is 0x5C).
  WORD FindKeyByName(const CString& strName) const;
  BOOL ParseStroke(CString strStroke, TK_SHORTCUTMANAGER_ACCEL::Stroke& stroke) const;

  int m_nDisableShortcuts = 0;
  CTKShortcutManagerAccelTable* m_pAccelTable;
  CTKShortcutManagerAccelTable* m_pOriginalAccelTable = nullptr;
  CTKCommandBars* m_pCommandBars;
  // By virtual key (0-255): the key-name map.
  std::array<const char16_t*, 256> m_mapVirtualKeys{};
};
