/*
 * Keeps a table of one- or two-stroke keyboard shortcuts and turns matching key messages into
 * WM_COMMAND for the command bars' site window. The live table is filled from an accelerator
 * resource, an array, the profile or a property exchange, while a second table keeps the defaults
 * that Reset copies back. Profile saving and loading do nothing until SaveDefaultAccelerators has
 * created that second table. TranslateAccelerator matches the first stroke, and WaitForChord then
 * runs a capture loop when the shortcut has a second one. CKeyHelper writes shortcuts as text and
 * ParseShortcut reads that text back, which is how stores without binary values keep chords.
 */
#include "toolkit/commandbars/shortcutmanager.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/base/variant.h"
#include "platform/base/wstr.h"
#include "platform/framework/afxapp.h"
#include "platform/framework/afxframe.h"
#include "platform/framework/afxwnd.h"
#include "platform/system/resources.h"
#include "platform/window/captureloop.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/commandbarsres.h"
#include "toolkit/commandbars/shortcutkeynames.h"
#include "toolkit/common/propexchange.h"
#include "toolkit/common/resourcemanager.h"

namespace {

// Stores from this schema on keep 12-byte accelerators (chords); older ones
// keep single-stroke ACCEL records.
constexpr int kSchemaShortcutRecords = 33;
// The profile value's version: 1 = 12-byte records, 0 (absent) = ACCEL records.
constexpr int kProfileVersionRecords = 1;
constexpr int kProfileVersionAccel = 0;
constexpr LPCTSTR kProfileAccelerators = u"Accelerators";
constexpr LPCTSTR kProfileVersion = u"AcceleratorsVersion";
// A stream store holds no length of its own: its records are read in
// pieces, so a damaged count costs no more memory than the bytes there are.
constexpr DWORD kStreamChunk = 64 * 1024;

// Low byte first, so the bytes 0x34 0x12 give 0x1234. Going byte by byte lets a word sit at an
// unaligned offset.
WORD ReadWord(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
void WriteWord(BYTE* p, WORD w) {
  p[0] = static_cast<BYTE>(w & 0xFF);
  p[1] = static_cast<BYTE>(w >> 8);
}

// Windows sends the SYS variant while Alt is held, so shortcuts with Alt depend on both messages
// being accepted.
bool IsKeyDownMessage(UINT message) { return message == WM_KEYDOWN || message == WM_SYSKEYDOWN; }
bool IsCharMessage(UINT message) { return message == WM_CHAR || message == WM_SYSCHAR; }

// Parses records of one size into accelerators; false when the bytes are not
// whole records.
bool ParseRecords(const BYTE* pData, size_t nBytes, int nRecordSize, std::vector<TK_SHORTCUTMANAGER_ACCEL>& accels) {
  // Zero bytes pass as zero whole records and leave accels empty. A caller for which empty data is
  // an error has to test for that itself, as LoadShortcuts does.
  if (nBytes % static_cast<size_t>(nRecordSize)) return false;
  accels.clear();
  accels.reserve(nBytes / static_cast<size_t>(nRecordSize));
  for (size_t off = 0; off < nBytes; off += static_cast<size_t>(nRecordSize)) {
    accels.push_back(nRecordSize == kTKShortcutRecordSize ? TK_SHORTCUTMANAGER_ACCEL::FromRecord(pData + off)
                                                          : TK_SHORTCUTMANAGER_ACCEL::FromAccelRecord(pData + off));
  }
  return true;
}

// Reads the "Data" block of nCount records from an exchange that keeps
// byte blocks; false when the block is missing or of another length.
bool ReadRecordBlock(CTKPropExchange* pPX, DWORD nCount, int nRecordSize, std::vector<BYTE>& bytes) {
  // Multiplied in 64 bits because the count comes from the store: 0x20000000 records of 12 bytes
  // make 0x180000000, which 32 bits would cut to 0x80000000 and let through.
  const std::uint64_t nTotal = static_cast<std::uint64_t>(nCount) * static_cast<std::uint64_t>(nRecordSize);
  if (nTotal > 0xFFFFFFFFu) return false;
  bytes.clear();
  if (!pPX->StoresByName()) {
    // A stream: the block follows without a length.
    std::uint64_t nDone = 0;
    while (nDone < nTotal) {
      // The last piece is the remainder: 150000 bytes are read as 65536, 65536 and 18928.
      const DWORD nPiece = static_cast<DWORD>(std::min<std::uint64_t>(kStreamChunk, nTotal - nDone));
      // The buffer grows only after the piece before it arrived in full. The read address is taken
      // after the resize, since growing may move the storage.
      bytes.resize(static_cast<size_t>(nDone + nPiece));
      if (pPX->ReadBinary(u"Data", bytes.data() + nDone, nPiece) != nPiece) return false;
      nDone += nPiece;
    }
    return true;
  }
  BYTE* pBlock = nullptr;
  DWORD nBlock = 0;
  if (!pPX->ExchangeBlob(u"Data", &pBlock, &nBlock)) return false;
  // A named block knows its own length, so it must agree with the count. A count of zero with an
  // empty block is whole and leaves bytes empty.
  const bool bWhole = nBlock == nTotal;
  if (bWhole && nBlock) bytes.assign(pBlock, pBlock + nBlock);
  std::free(pBlock);
  return bWhole;
}

}  // namespace

// ---- records ----------------------------------------------------------------------------------

void TK_SHORTCUTMANAGER_ACCEL::ToRecord(BYTE* record) const {
  // Layout: four command bytes, low byte first, then for each stroke a flag byte, a zero byte and
  // the key word. Command 0xE103 on Ctrl+S, a single virtual-key stroke, becomes 03 E1 00 00, 09
  // 00 53 00, 00 00 00 00.
  const auto nCmd = static_cast<std::uint32_t>(cmd);
  for (int i = 0; i < 4; ++i) record[i] = static_cast<BYTE>((nCmd >> (8 * i)) & 0xFF);
  for (int i = 0; i < 2; ++i) {
    BYTE* p = record + 4 + 4 * i;
    p[0] = key[static_cast<size_t>(i)].fVirt;
    p[1] = 0;
    WriteWord(p + 2, key[static_cast<size_t>(i)].key);
  }
}

// The reverse of ToRecord, with the same offsets; the filler byte at p[1] is ignored. The two must
// change together, or stored shortcuts are misread.
TK_SHORTCUTMANAGER_ACCEL TK_SHORTCUTMANAGER_ACCEL::FromRecord(const BYTE* record) {
  TK_SHORTCUTMANAGER_ACCEL a;
  std::uint32_t nCmd = 0;
  for (int i = 0; i < 4; ++i) nCmd |= static_cast<std::uint32_t>(record[i]) << (8 * i);
  a.cmd = static_cast<int>(nCmd);
  for (int i = 0; i < 2; ++i) {
    const BYTE* p = record + 4 + 4 * i;
    a.key[static_cast<size_t>(i)].fVirt = p[0];
    a.key[static_cast<size_t>(i)].key = ReadWord(p + 2);
  }
  return a;
}

// Takes the flags from byte 0, the key from bytes 2 and 3 and the command from bytes 4 and 5. The
// command is therefore 16 bits wide here, against 32 in the chord record.
TK_SHORTCUTMANAGER_ACCEL TK_SHORTCUTMANAGER_ACCEL::FromAccelRecord(const BYTE* record) {
  ACCEL accel{};
  accel.fVirt = record[0];
  accel.key = ReadWord(record + 2);
  accel.cmd = ReadWord(record + 4);
  return FromACCEL(accel);
}

// Sets the first stroke and leaves the second at its default. Elsewhere a second key of 0 is what
// marks a single-stroke shortcut.
TK_SHORTCUTMANAGER_ACCEL TK_SHORTCUTMANAGER_ACCEL::FromACCEL(const ACCEL& accel) {
  TK_SHORTCUTMANAGER_ACCEL a;
  a.cmd = accel.cmd;
  a.key[0].fVirt = accel.fVirt;
  a.key[0].key = accel.key;
  return a;
}

CTKShortcutManagerAccel::CTKShortcutManagerAccel(CTKShortcutManager* pManager, const ACCEL& accel)
    : TK_SHORTCUTMANAGER_ACCEL(FromACCEL(accel)), m_pManager(pManager) {}

CTKShortcutManagerAccel::CTKShortcutManagerAccel(CTKShortcutManager* pManager, const TK_SHORTCUTMANAGER_ACCEL& accel)
    : TK_SHORTCUTMANAGER_ACCEL(accel), m_pManager(pManager) {}

// ---- the table --------------------------------------------------------------------------------

CTKShortcutManagerAccelTable::~CTKShortcutManagerAccelTable() { RemoveAll(); }

// The entries are swapped out before they are released, so whatever runs during a release already
// sees an empty table.
void CTKShortcutManagerAccelTable::RemoveAll() {
  std::vector<CTKRefPtr<CTKShortcutManagerAccel>> old;
  old.swap(m_arrAccels);
  for (CTKRefPtr<CTKShortcutManagerAccel>& pAccel : old) pAccel.Reset();
}

void CTKShortcutManagerAccelTable::Add(const TK_SHORTCUTMANAGER_ACCEL& accel) {
  m_arrAccels.push_back(CTKRefPtr<CTKShortcutManagerAccel>::Adopt(new CTKShortcutManagerAccel(m_pManager, accel)));
}

// A null array or a count of zero or less leaves the table empty rather than unchanged.
void CTKShortcutManagerAccelTable::SetFromACCEL(const ACCEL* pAccels, int nCount) {
  RemoveAll();
  for (int i = 0; pAccels && i < nCount; ++i) Add(TK_SHORTCUTMANAGER_ACCEL::FromACCEL(pAccels[i]));
}

void CTKShortcutManagerAccelTable::SetFromRecords(const std::vector<TK_SHORTCUTMANAGER_ACCEL>& accels) {
  RemoveAll();
  m_arrAccels.reserve(accels.size());
  for (const TK_SHORTCUTMANAGER_ACCEL& a : accels) Add(a);
}

void CTKShortcutManagerAccelTable::LoadFromHACCEL(HACCEL hAccel) {
  RemoveAll();
  if (!hAccel) return;
  // The first call, without a buffer, asks for the number of entries and the second copies them.
  // The handle stays the caller's: LoadAcceleratorTable destroys its own afterwards, while the
  // frame's table in FindDefaultAccelerator must survive.
  const int nCount = ::CopyAcceleratorTable(hAccel, nullptr, 0);
  if (nCount <= 0) return;
  std::vector<ACCEL> accels(static_cast<size_t>(nCount));
  const int nCopied = ::CopyAcceleratorTable(hAccel, accels.data(), nCount);
  SetFromACCEL(accels.data(), nCopied);
}

void CTKShortcutManagerAccelTable::CopyFrom(const CTKShortcutManagerAccelTable* pTable) {
  // Copying a table onto itself would otherwise empty the source before the loop reads it.
  if (pTable == this) return;
  RemoveAll();
  if (!pTable) return;
  // Add builds a new entry from the data, so the two tables share no entries and a change in the
  // live table can't reach the defaults.
  for (const CTKRefPtr<CTKShortcutManagerAccel>& pAccel : pTable->m_arrAccels)
    Add(static_cast<const TK_SHORTCUTMANAGER_ACCEL&>(*pAccel));
}

std::vector<BYTE> CTKShortcutManagerAccelTable::ExportRecords() const {
  std::vector<BYTE> bytes(m_arrAccels.size() * kTKShortcutRecordSize);
  for (size_t i = 0; i < m_arrAccels.size(); ++i) m_arrAccels[i]->ToRecord(bytes.data() + i * kTKShortcutRecordSize);
  return bytes;
}

// ---- formatting -------------------------------------------------------------------------------

void CTKShortcutManager::CKeyHelper::AddKey(WORD nKey, CString& str) const {
  // With manager names the text may come from the system, in the user's language, and a key
  // without a name adds nothing. The other form sticks to the built-in names, or a hex code such
  // as 0xff, so that ParseStroke can read it back.
  if (m_bUseManagerNames) {
    CString strName = m_pManager->GetKeyName(nKey);
    if (!strName.IsEmpty()) str += strName;
    return;
  }
  if (const char16_t* pName = m_pManager->FindKeyName(nKey)) {
    str += pName;
  } else {
    CString strCode;
    strCode.Format(u"0x%x", static_cast<unsigned>(nKey));
    str += strCode;
  }
}

void CTKShortcutManager::CKeyHelper::FormatStroke(int nStroke, CString& str) const {
  const TK_SHORTCUTMANAGER_ACCEL::Stroke& stroke = m_pAccel->key[static_cast<size_t>(nStroke)];
  // The Cancel key is shown without modifiers because its name stands for the whole stroke;
  // ParseStroke puts FCONTROL back when it meets that name.
  if (stroke.key != VK_CANCEL) {
    static const struct {
      BYTE flag;
      UINT vk;  // whose map name is the modifier's
    } kModifiers[] = {{FCONTROL, VK_CONTROL}, {FSHIFT, VK_SHIFT}, {FALT, VK_MENU}, {kTKShortcutWinKey, VK_RWIN}};
    // The row order fixes the order in the text: Ctrl, Shift, Alt, then Win. ParseStroke finds the
    // modifiers in whatever order they come.
    for (const auto& m : kModifiers) {
      if (!(stroke.fVirt & m.flag)) continue;
      str += m_pManager->FindKeyName(m.vk);
      str += u'+';
    }
  }
  if (stroke.fVirt & FVIRTKEY) {
    // Key 0 is no key: it has neither a name nor a code to show.
    if (stroke.key != 0) AddKey(stroke.key, str);
  } else if ((stroke.fVirt & ~kTKShortcutWinKey) == FNOINVERT && stroke.key >= 1 && stroke.key <= 26) {
    // A character accelerator from 1 to 26 is a control character, and adding 0x40 gives its
    // letter: 3 becomes 0x43, shown as Ctrl+C.
    str += m_pManager->FindKeyName(VK_CONTROL);
    str += u'+';
    str += static_cast<WCHAR>(stroke.key + 0x40);
  } else if (stroke.key != VK_ESCAPE && stroke.key != VK_TAB && stroke.key != 0) {
    // Other character accelerators are shown as the character itself. Escape, Tab and 0 have no
    // visible character and add nothing.
    str += static_cast<WCHAR>(stroke.key);
  }
  // Modifiers without a key end in a plus sign, so "Ctrl+Shift+" is cut to "Ctrl+Shift".
  if (stroke.key == 0 && !str.IsEmpty() && str[str.GetLength() - 1] == u'+') str.Truncate(str.GetLength() - 1);
}

void CTKShortcutManager::CKeyHelper::Format(CString& str) const {
  str.Empty();
  FormatStroke(0, str);
  if (m_pAccel->key[1].key == 0) return;
  CString strSecond;
  FormatStroke(1, strSecond);
  // A second stroke that yields no text also drops the separator, so the result doesn't end in a
  // comma. ParseShortcut splits at this same comma and space.
  if (strSecond.IsEmpty()) return;
  str += u", ";
  str += strSecond;
}

// ---- the manager ------------------------------------------------------------------------------

CTKShortcutManager::CTKShortcutManager(CTKCommandBars* pCommandBars)
    : m_pAccelTable(new CTKShortcutManagerAccelTable(this)), m_pCommandBars(pCommandBars) {
  // Indexed by key code for a direct lookup in FindKeyName. If a code has two rows, the later one
  // stays, in keeping with the backward search in FindKeyByName.
  for (const TK_SHORTCUTKEYNAME& k : TKShortcutKeyNames()) m_mapVirtualKeys[k.vk] = k.name;
}

CTKShortcutManager::~CTKShortcutManager() {
  delete m_pAccelTable;
  delete m_pOriginalAccelTable;
}

// Codes beyond the map give null, which callers must expect for keys outside the table.
const char16_t* CTKShortcutManager::FindKeyName(UINT uiVirtKey) const {
  return uiVirtKey < m_mapVirtualKeys.size() ? m_mapVirtualKeys[uiVirtKey] : nullptr;
}

WORD CTKShortcutManager::FindKeyByName(const CString& strName) const {
  // Walked backwards: of two keys with one name, the later row wins.
  const auto names = TKShortcutKeyNames();
  for (auto it = names.rbegin(); it != names.rend(); ++it)
    if (strName.CompareNoCase(it->name) == 0) return it->vk;
  // 0 means not found, which works because key 0 stands for no key throughout.
  return 0;
}

void CTKShortcutManager::LoadAcceleratorTable(UINT nIDResource) {
  // The table is emptied before the resource is looked for, so a failed load leaves it empty and
  // the saved defaults untouched.
  m_pAccelTable->RemoveAll();
  HINSTANCE hInstance = AfxFindResourceHandle(MAKEINTRESOURCE(nIDResource), RT_ACCELERATOR);
  if (!hInstance) return;
  HACCEL hAccel = ::LoadAccelerators(hInstance, MAKEINTRESOURCE(nIDResource));
  if (!hAccel) return;
  m_pAccelTable->LoadFromHACCEL(hAccel);
  ::DestroyAcceleratorTable(hAccel);
  // The loaded resource becomes the new defaults. This also switches on SaveShortcuts and
  // LoadShortcuts, so loading the resource has to come before loading the user's shortcuts.
  SaveDefaultAccelerators();
}

void CTKShortcutManager::SaveDefaultAccelerators() {
  // Created on first use. Its existence serves as the sign that defaults were saved, even when it
  // holds no entries.
  if (!m_pOriginalAccelTable) m_pOriginalAccelTable = new CTKShortcutManagerAccelTable(this);
  m_pOriginalAccelTable->CopyFrom(m_pAccelTable);
}

void CTKShortcutManager::Reset() {
  // Without saved defaults the live table stays as it is.
  if (m_pOriginalAccelTable) m_pAccelTable->CopyFrom(m_pOriginalAccelTable);
}

void CTKShortcutManager::SetAccelerators(const ACCEL* pAccels, int nCount) {
  m_pAccelTable->SetFromACCEL(pAccels, nCount);
}

void CTKShortcutManager::SetAccelerators(const TK_SHORTCUTMANAGER_ACCEL* pAccels, int nCount) {
  std::vector<TK_SHORTCUTMANAGER_ACCEL> accels;
  // The entries are copied before the table is emptied. A null pointer or a count of zero or less
  // clears the table, and the defaults are not touched.
  if (pAccels && nCount > 0) accels.assign(pAccels, pAccels + nCount);
  m_pAccelTable->SetFromRecords(accels);
}

void CTKShortcutManager::SuspendAccelerators(BOOL bSuspend) {
  // Suspensions nest: two suspends need two resumes. A surplus resume stops at zero, so it can't
  // cancel a later suspend.
  if (bSuspend) {
    ++m_nDisableShortcuts;
  } else if (m_nDisableShortcuts > 0) {
    --m_nDisableShortcuts;
  }
}

CString CTKShortcutManager::Format(const TK_SHORTCUTMANAGER_ACCEL* pAccel, int* pPriority) {
  CString str;
  CKeyHelper(pAccel, this).Format(str);
  if (pPriority) {
    // Ranks the first stroke alone, testing Ctrl, then Alt, then Shift: F5 gives 4, Ctrl+Shift+S
    // 3, Alt+X 2 and Shift+F3 1. FindDefaultAccelerator shows the highest, so a shortcut without
    // these modifiers is preferred.
    const BYTE fVirt = pAccel->key[0].fVirt;
    *pPriority = (fVirt & FCONTROL) ? 3 : (fVirt & FALT) ? 2 : (fVirt & FSHIFT) ? 1 : 4;
  }
  return str;
}

CString CTKShortcutManager::GetSystemKeyName(UINT uiVirtKey) {
  // An empty result makes GetKeyName fall back to the built-in name.
  if (uiVirtKey == VK_CANCEL) return CString();
  const UINT nScan = ::MapVirtualKeyEx(uiVirtKey, MAPVK_VK_TO_VSC, ::GetKeyboardLayout(0));
  // GetKeyNameText expects the scan code in bits 16 to 23, so scan code 0x1F becomes 0x1F0001.
  LONG lParam = static_cast<LONG>(((nScan & 0xFF) << 16) | 1);
  // The navigation keys share scan codes with the numeric pad. Without the extended-key bit they
  // would get the pad keys' names.
  if (uiVirtKey >= VK_PRIOR && uiVirtKey <= VK_HELP) lParam |= 1 << 24;
  WCHAR szName[51] = {};
  if (::GetKeyNameTextW(lParam, szName, 50) <= 0) return CString();
  CString strName(szName);
  // System names may be all capitals: "PAGE UP" becomes "Page up". The loop passes over leading
  // characters that have no case and raises the first lowercase letter.
  strName.MakeLower();
  for (int i = 0; i < strName.GetLength(); ++i) {
    if (IsCharLower(strName[i])) {
      CString strUpper(strName.Mid(i, 1));
      strUpper.MakeUpper();
      strName.SetAt(i, strUpper[0]);
      break;
    }
  }
  return strName;
}

CString CTKShortcutManager::GetKeyName(UINT uiVirtKey) {
  CString strName;
  // The flag decides which source is asked first, and the other one fills in when it has no name.
  // The last test keeps the system from being asked twice. The result may still be empty.
  if (m_bUseSystemKeyNameText) strName = GetSystemKeyName(uiVirtKey);
  if (strName.IsEmpty()) {
    if (const char16_t* pName = FindKeyName(uiVirtKey)) strName = pName;
  }
  if (strName.IsEmpty() && !m_bUseSystemKeyNameText) strName = GetSystemKeyName(uiVirtKey);
  return strName;
}

BOOL CTKShortcutManager::IsAllowedStroke(const TK_SHORTCUTMANAGER_ACCEL* pAccel) {
  // Judges the first stroke only, so Escape may still end a chord. Escape with Shift, Ctrl or Alt
  // is allowed whatever the setting.
  const auto& stroke = pAccel->key[0];
  const bool bPlainEsc =
      stroke.key == VK_ESCAPE && (stroke.fVirt & FVIRTKEY) && !(stroke.fVirt & (FSHIFT | FCONTROL | FALT));
  return bPlainEsc && !m_bAllowEscapeShortcut ? FALSE : TRUE;
}

BOOL CTKShortcutManager::FindDefaultAccelerator(int nCmd, CString& strShortcut) {
  const CTKShortcutManagerAccelTable* pTable = m_pAccelTable;
  // Declared outside the branch that fills it, because pTable may point to it until the end of the
  // loop.
  CTKShortcutManagerAccelTable frameTable(this);
  if (pTable->GetCount() == 0) {
    // An empty table with saved defaults counts as having no shortcuts. The frame's own
    // accelerators stand in only while no defaults exist. These early returns leave strShortcut as
    // it was.
    if (m_pOriginalAccelTable) return FALSE;
    CWnd* pSite = m_pCommandBars ? m_pCommandBars->GetSite() : nullptr;
    auto* pFrame = dynamic_cast<CFrameWnd*>(pSite);
    if (!pFrame || !pFrame->m_hAccelTable) return FALSE;
    frameTable.LoadFromHACCEL(pFrame->m_hAccelTable);
    pTable = &frameTable;
  }
  CString strBest;
  int nBest = -1;
  for (int i = 0; i < pTable->GetCount(); ++i) {
    const CTKShortcutManagerAccel* pAccel = pTable->GetAt(i);
    if (pAccel->cmd != nCmd) continue;
    int nPriority = 0;
    CString strText = Format(pAccel, &nPriority);
    // A control already showing one of the command's shortcuts keeps it.
    if (!strShortcut.IsEmpty() && strText.CompareNoCase(strShortcut) == 0) return TRUE;
    // The strict comparison lets the earlier entry win a tie. If a command has Ctrl+R and then F5,
    // 4 beats 3 and F5 is shown.
    if (nPriority > nBest) {
      nBest = nPriority;
      strBest = strText;
    }
  }
  // Format ranks start at 1, so a negative best means that no entry has this command.
  if (nBest < 0) {
    strShortcut.Empty();
    return FALSE;
  }
  strShortcut = strBest;
  return TRUE;
}

// ---- parsing ----------------------------------------------------------------------------------

BOOL CTKShortcutManager::ParseStroke(CString strStroke, TK_SHORTCUTMANAGER_ACCEL::Stroke& stroke) const {
  // Built up aside, so the caller's stroke is unchanged when parsing fails.
  TK_SHORTCUTMANAGER_ACCEL::Stroke result;
  result.fVirt = FVIRTKEY;
  // "Ctrl+Break" is shown without its modifier: the whole text names it.
  if (WORD nWhole = FindKeyByName(strStroke); nWhole == VK_CANCEL) {
    result.fVirt |= FCONTROL;
    result.key = nWhole;
    stroke = result;
    return TRUE;
  }
  static const struct {
    UINT vk;
    BYTE flag;
  } kModifiers[] = {{VK_CONTROL, FCONTROL}, {VK_MENU, FALT}, {VK_SHIFT, FSHIFT}, {VK_RWIN, kTKShortcutWinKey}};
  for (const auto& m : kModifiers) {
    CString strToken(FindKeyName(m.vk));
    // The plus sign belongs to the token, so a modifier's name counts only when something follows
    // it. "Ctrl+Shift+S" loses "Ctrl+" and then "Shift+", and the remaining "S" is looked up as
    // the key.
    strToken += u'+';
    const int nAt = strStroke.Find(strToken);
    if (nAt < 0) continue;
    strStroke.Delete(nAt, strToken.GetLength());
    result.fVirt |= m.flag;
  }
  result.key = FindKeyByName(strStroke);
  if (result.key == 0 && strStroke.GetLength() > 3 && strStroke[0] == u'0' && strStroke[1] == u'x') {
    // As "0x%hx" reads it: the hex digits that follow, kept to 16 bits.
    unsigned nValue = 0;
    int nDigits = 0;
    // The break skips the increment, so nDigits counts accepted digits only. It tells a code from
    // text that has no hex digit after the prefix.
    for (int i = 2; i < strStroke.GetLength(); ++i, ++nDigits) {
      const WCHAR c = strStroke[i];
      int d = -1;
      if (c >= u'0' && c <= u'9') d = c - u'0';
      else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
      else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
      if (d < 0) break;
      // The mask keeps the last four digits: "0x1f2e3" gives 0xF2E3.
      nValue = ((nValue << 4) | static_cast<unsigned>(d)) & 0xFFFF;
    }
    if (nDigits > 0) result.key = static_cast<WORD>(nValue);
  }
  if (result.key == 0) return FALSE;
  stroke = result;
  return TRUE;
}

BOOL CTKShortcutManager::ParseShortcut(CString strShortcut, TK_SHORTCUTMANAGER_ACCEL* pAccel) const {
  if (!pAccel) return FALSE;
  // Working on a copy keeps the caller's command and means that a bad second stroke leaves the
  // caller's whole accelerator unchanged.
  TK_SHORTCUTMANAGER_ACCEL accel = *pAccel;
  const int nComma = strShortcut.Find(u", ");
  if (nComma >= 0) {
    // For "Ctrl+K, Ctrl+C" the comma is at 6: the first six characters are one stroke, and the
    // text from 8 on is the other.
    if (!ParseStroke(strShortcut.Left(nComma), accel.key[0]) || !ParseStroke(strShortcut.Mid(nComma + 2), accel.key[1]))
      return FALSE;
  } else {
    if (!ParseStroke(strShortcut, accel.key[0])) return FALSE;
    // The copy may carry a second stroke from before; left in place, it would turn this shortcut
    // into a chord.
    accel.key[1] = TK_SHORTCUTMANAGER_ACCEL::Stroke{};
  }
  *pAccel = accel;
  return TRUE;
}

// ---- mnemonics --------------------------------------------------------------------------------

int CTKShortcutManager::FindMnemonicIndex(LPCTSTR lpszCaption) {
  // Returns the position of the ampersand, not of the letter after it. A doubled ampersand is
  // literal text and is skipped as a pair: "Save && E&xit" gives 9.
  if (!lpszCaption) return -1;
  for (int i = 0; lpszCaption[i]; ++i) {
    if (lpszCaption[i] != u'&') continue;
    if (lpszCaption[i + 1] == u'&') {
      ++i;
      continue;
    }
    return i;
  }
  return -1;
}

BOOL CTKShortcutManager::MatchMnemonicKey(UINT nChar, UINT uiVirtKey) {
  // Numeric-pad codes lie 0x30 above the digit characters: pad 5 is 0x65, and 0x35 is '5'.
  if (uiVirtKey >= VK_NUMPAD0 && uiVirtKey <= VK_NUMPAD9) return nChar == uiVirtKey - 0x30 ? TRUE : FALSE;
  // Keys that produce no character, such as the arrows and function keys, can't match a mnemonic.
  if (::MapVirtualKey(uiVirtKey, MAPVK_VK_TO_CHAR) == 0) return FALSE;
  // The key codes of letters equal their capitals, so an 'x' in a caption has to be raised to
  // match key 0x58.
  WCHAR szUpper[2] = {static_cast<WCHAR>(nChar), 0};
  CharUpperBuff(szUpper, 1);
  const UINT nUpper = szUpper[0];
  if (uiVirtKey == nChar || uiVirtKey == nUpper) return TRUE;
  const int nLayouts = ::GetKeyboardLayoutList(0, nullptr);
  std::vector<HKL> layouts(static_cast<size_t>(std::max(nLayouts, 0)));
  if (nLayouts > 0) ::GetKeyboardLayoutList(nLayouts, layouts.data());
  BYTE state[256] = {};
  ::GetKeyboardState(state);
  // Trying each loaded layout lets a mnemonic match when its letter belongs to a layout other than
  // the active one, such as a Cyrillic caption under a Latin layout.
  for (HKL hkl : layouts) {
    const UINT nScan = ::MapVirtualKeyEx(uiVirtKey, MAPVK_VK_TO_VSC, hkl);
    // The first pass uses the keyboard as it is, the second with Shift forced down: the high bit
    // of a key's state byte means pressed.
    for (BYTE shift : {static_cast<BYTE>(0), static_cast<BYTE>(0x81)}) {
      BYTE keys[256];
      std::memcpy(keys, state, sizeof(keys));
      if (shift) keys[VK_SHIFT] = shift;
      WCHAR buf[4] = {};
      // A result of 1 is a single finished character. Dead keys and multi-character results don't
      // count as matches.
      if (::ToUnicodeEx(uiVirtKey, nScan, keys, buf, 4, 0, hkl) == 1 && (buf[0] == nChar || buf[0] == nUpper))
        return TRUE;
    }
  }
  return FALSE;
}

// ---- key translation --------------------------------------------------------------------------

BYTE CTKShortcutManager::GetModifierState() {
  // AltGr reports itself as left Ctrl plus right Alt. While both are down, only right Ctrl and
  // left Alt count as modifiers, so typing a character with AltGr doesn't set off a Ctrl+Alt
  // shortcut.
  const bool bAltGr = ::GetKeyState(VK_RMENU) < 0 && ::GetKeyState(VK_LCONTROL) < 0;
  const bool bCtrl = ::GetKeyState(bAltGr ? VK_RCONTROL : VK_CONTROL) < 0;
  const bool bAlt = ::GetKeyState(bAltGr ? VK_LMENU : VK_MENU) < 0;
  BYTE nState = 0;
  if (bCtrl) nState |= FCONTROL;
  if (bAlt) nState |= FALT;
  if (::GetKeyState(VK_SHIFT) < 0) nState |= FSHIFT;
  return nState;
}

BOOL CTKShortcutManager::MatchStroke(const TK_SHORTCUTMANAGER_ACCEL::Stroke& stroke, const MSG* pMsg, BYTE nModifiers) {
  // wParam is a key code in key-down messages and a character code in character messages. The
  // message tests below keep a character 0x53 from matching key 0x53.
  if (stroke.key != static_cast<WORD>(pMsg->wParam)) return FALSE;
  if (stroke.fVirt & FVIRTKEY) {
    if (!IsKeyDownMessage(pMsg->message)) return FALSE;
    // Ctrl and Shift must match exactly, so Ctrl+Shift+S doesn't trigger Ctrl+S. Character strokes
    // skip this test because the character already reflects those keys; Alt is compared for both
    // kinds.
    if ((stroke.fVirt & (FCONTROL | FSHIFT)) != (nModifiers & (FCONTROL | FSHIFT))) return FALSE;
  } else if (!IsCharMessage(pMsg->message)) {
    return FALSE;
  }
  return (stroke.fVirt & FALT) == (nModifiers & FALT) ? TRUE : FALSE;
}

BOOL CTKShortcutManager::TranslateAccelerator(MSG* pMsg) {
  if (!pMsg || !m_pCommandBars || m_pCommandBars->IsCustomizeMode() || m_nDisableShortcuts > 0 ||
      m_pAccelTable->GetCount() == 0)
    return FALSE;
  if (!IsKeyDownMessage(pMsg->message) && !IsCharMessage(pMsg->message)) return FALSE;
  const BYTE nModifiers = GetModifierState();
  const CTKShortcutManagerAccel* pFound = nullptr;
  // The first match in table order decides. If a single stroke and a chord begin alike, whichever
  // comes earlier determines what the key does.
  for (int i = 0; i < m_pAccelTable->GetCount() && !pFound; ++i) {
    if (MatchStroke(m_pAccelTable->GetAt(i)->key[0], pMsg, nModifiers)) pFound = m_pAccelTable->GetAt(i);
  }
  if (!pFound) return FALSE;

  CWnd* pSite = m_pCommandBars->GetSite();
  HWND hWndSite = pSite ? pSite->GetSafeHwnd() : nullptr;
  // From here on the key belongs to a shortcut and is reported as handled even when no command
  // goes out, so it isn't also delivered to the window as input.
  if (!hWndSite || !::IsWindowEnabled(hWndSite)) return TRUE;
  if (m_bDisableOnCapture && ::GetCapture()) return TRUE;
  if (::IsIconic(hWndSite)) return TRUE;
  if (pFound->cmd == 0) return TRUE;

  // Copied now, because the entry may be gone once messages have been dispatched.
  int nCmd = pFound->cmd;
  if (pFound->key[1].key != 0) {
    // The table may change while the wait dispatches messages: it works on
    // a copy of the first stroke.
    const TK_SHORTCUTMANAGER_ACCEL first = *pFound;
    if (!WaitForChord(hWndSite, first, &nCmd)) return TRUE;
  }
  ::SendMessage(hWndSite, WM_COMMAND, static_cast<WPARAM>(nCmd), 0);
  return TRUE;
}

// Runs a nested message loop until the second key arrives or the user turns elsewhere. TRUE means
// that a chord was completed, its command is in *pCmd and the site window still exists; otherwise
// *pCmd is left unchanged.
BOOL CTKShortcutManager::WaitForChord(HWND hWndSite, const TK_SHORTCUTMANAGER_ACCEL& first, int* pCmd) {
  // Whatever the dispatched messages do to the command bars, the manager
  // lives until the wait is over.
  const CTKRefPtr<CTKShortcutManager> holdSelf(this);
  // The prompt goes only to a frame window, since WM_SETMESSAGESTRING is a framework message that
  // frames handle.
  const bool bFrame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(hWndSite)) != nullptr;
  if (bFrame) {
    CString strStroke;
    CKeyHelper(&first, this).FormatStroke(0, strStroke);
    CString strFormat;
    GetResourceManager()->LoadString(&strFormat, TK_IDS_WAITFORCHORD);
    CString strMessage;
    strMessage.Format(strFormat, strStroke.GetString());
    ::SendMessage(hWndSite, WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(strMessage.GetString()));
  }
  // Uses the suspend count so that messages dispatched during the wait can't start another
  // shortcut through TranslateAccelerator.
  ++m_nDisableShortcuts;

  const CTKShortcutManagerAccel* pMatch = nullptr;
  int nMatchCmd = 0;
  {
    // Escape is a key like any other here: it may end a chord.
    pv::CaptureLoop loop(hWndSite, pv::CaptureRules{.leftUpEnds = false,
                                                    .escapeCancels = false,
                                                    .check = pv::CaptureCheck::BeforeEachMessage});
    loop.Run([&](MSG& msg) {
      if (IsKeyDownMessage(msg.message)) {
        // The second stroke's own modifiers arrive first. Ending on them would make a chord such
        // as Ctrl+K, Ctrl+C impossible to type.
        if (msg.wParam == VK_SHIFT || msg.wParam == VK_CONTROL || msg.wParam == VK_MENU) return pv::CaptureStep::Swallow;
        const BYTE nModifiers = GetModifierState();
        // Candidates are chords with the same first stroke. After Ctrl+K, entries for "Ctrl+K,
        // Ctrl+C" and "Ctrl+K, Ctrl+U" both compete, and the second key decides.
        for (int i = 0; i < m_pAccelTable->GetCount() && !pMatch; ++i) {
          const CTKShortcutManagerAccel* pAccel = m_pAccelTable->GetAt(i);
          if (pAccel->key[0].fVirt == first.key[0].fVirt && pAccel->key[0].key == first.key[0].key &&
              pAccel->key[1].key != 0 && MatchStroke(pAccel->key[1], &msg, nModifiers))
            pMatch = pAccel;
        }
        // The command is copied while the entry is known to be there; after the loop pMatch serves
        // only as a flag.
        if (pMatch) nMatchCmd = pMatch->cmd;
        else ::MessageBeep(MB_ICONEXCLAMATION);
        // Right or wrong, one key other than a modifier ends the wait, and it isn't dispatched.
        return pv::CaptureStep::Stop;
      }
      ::DispatchMessage(&msg);
      // Anything that moves the user elsewhere ends the wait.
      if (msg.message == WM_ACTIVATE || msg.message == WM_CLOSE || msg.message == WM_NCACTIVATE ||
          msg.message == WM_COMMAND || msg.message == WM_SYSCOMMAND || msg.message == WM_LBUTTONDOWN)
        return pv::CaptureStep::Stop;
      return pv::CaptureStep::Swallow;
    });
    loop.ReleaseCapture();
  }
  // A handler run during the wait may have lowered the count already; the test keeps it from going
  // below zero.
  if (m_nDisableShortcuts > 0) --m_nDisableShortcuts;
  // A dispatched message may have destroyed the site, so it is checked before the prompt is taken
  // down and before the caller sends the command.
  const bool bSiteAlive = ::IsWindow(hWndSite) != FALSE;
  if (bSiteAlive && bFrame) ::SendMessage(hWndSite, WM_SETMESSAGESTRING, 0, 0);
  if (!pMatch || !bSiteAlive) return FALSE;
  *pCmd = nMatchCmd;
  return TRUE;
}

// ---- stored forms -----------------------------------------------------------------------------

void CTKShortcutManager::SaveShortcuts(LPCTSTR lpszProfileName) {
  CWinApp* pApp = AfxGetApp();
  // Without saved defaults nothing is written; LoadShortcuts has the same condition.
  if (!m_pOriginalAccelTable || !pApp) return;
  std::vector<BYTE> bytes = m_pAccelTable->ExportRecords();
  pApp->WriteProfileBinary(lpszProfileName, kProfileAccelerators, bytes.empty() ? nullptr : bytes.data(),
                           static_cast<UINT>(bytes.size()));
  // Marks the value as 12-byte records. LoadShortcuts would take a missing version for ACCEL
  // records and split the bytes wrongly.
  pApp->WriteProfileInt(lpszProfileName, kProfileVersion, kProfileVersionRecords);
}

void CTKShortcutManager::LoadShortcuts(LPCTSTR lpszProfileName) {
  CWinApp* pApp = AfxGetApp();
  if (!m_pOriginalAccelTable || !pApp) return;
  const int nVersion = static_cast<int>(pApp->GetProfileInt(lpszProfileName, kProfileVersion, kProfileVersionAccel));
  // An unknown version gives no record size to split the bytes by, so the table stays as it is.
  if (nVersion != kProfileVersionRecords && nVersion != kProfileVersionAccel) return;
  LPBYTE pData = nullptr;
  UINT nBytes = 0;
  if (!pApp->GetProfileBinary(lpszProfileName, kProfileAccelerators, &pData, &nBytes)) return;
  std::vector<TK_SHORTCUTMANAGER_ACCEL> accels;
  const int nRecordSize = nVersion == kProfileVersionRecords ? kTKShortcutRecordSize : kTKShortcutAccelRecordSize;
  // An empty value or one that is not whole records is damage: the table stays.
  const bool bValid = pData && nBytes > 0 && ParseRecords(pData, nBytes, nRecordSize, accels);
  // GetProfileBinary allocates the buffer with new[] and leaves it to the caller. The parsed
  // entries are copies, so it can go before they are used.
  delete[] pData;
  if (bValid) m_pAccelTable->SetFromRecords(accels);
}

void CTKShortcutManager::DoPropExchange(CTKPropExchange* pPX) {
  if (!pPX) return;
  // The schema sets the record form for both storing and loading, so a store is read back in the
  // form it was written.
  const bool bRecords = pPX->m_nSchema >= kSchemaShortcutRecords;
  const int nRecordSize = bRecords ? kTKShortcutRecordSize : kTKShortcutAccelRecordSize;
  if (pPX->IsStoring()) {
    const int nCount = m_pAccelTable->GetCount();
    if (pPX->AllowsBinaryValues()) {
      std::vector<BYTE> bytes(static_cast<size_t>(nCount) * static_cast<size_t>(nRecordSize));
      for (int i = 0; i < nCount; ++i) {
        const CTKShortcutManagerAccel* pAccel = m_pAccelTable->GetAt(i);
        BYTE* p = bytes.data() + static_cast<size_t>(i) * static_cast<size_t>(nRecordSize);
        if (bRecords) {
          pAccel->ToRecord(p);
        } else {
          // The older record holds the first stroke and a 16-bit command; a second stroke isn't
          // stored in this form.
          p[0] = pAccel->key[0].fVirt;
          p[1] = 0;
          WriteWord(p + 2, pAccel->key[0].key);
          WriteWord(p + 4, static_cast<WORD>(pAccel->cmd));
        }
      }
      // The count comes before the data because loading needs it to work out how long the block
      // is.
      pPX->WriteCount(static_cast<DWORD>(nCount));
      pPX->WriteBinary(u"Data", bytes.data(), static_cast<DWORD>(bytes.size()));
      return;
    }
    CTKPropExchangeEnumeratorHolder pEnumerator(pPX->GetEnumerator(bRecords ? u"Shortcut" : u"Accel"));
    POSITION pos = pEnumerator->GetPosition(static_cast<DWORD>(nCount));
    for (int i = 0; pos && i < nCount; ++i) {
      CTKPropExchangeSection pSection(pEnumerator->GetNext(pos));
      CTKShortcutManagerAccel* pAccel = m_pAccelTable->GetAt(i);
      if (bRecords) {
        CKeyHelper helper(pAccel, this);
        // Built-in names don't depend on the system's language or on the name settings, so the
        // text can still be parsed on another machine.
        helper.m_bUseManagerNames = FALSE;
        CString strKey;
        helper.Format(strKey);
        int nId = pAccel->cmd;
        PropExchangeInt(pSection, u"Id", &nId);
        PropExchangeString(pSection, u"Key", &strKey);
      } else {
        // The exchange takes a signed 16-bit value here. Command 0xE103 is stored as -7933, and
        // the cast to WORD on loading restores it.
        auto nId = static_cast<short>(pAccel->cmd);
        auto nKey = static_cast<short>(pAccel->key[0].key);
        BYTE nVirt = pAccel->key[0].fVirt;
        pSection->ExchangeProp(u"Id", VT_I2, &nId, nullptr);
        PropExchangeByteDefault(pSection, u"virt", &nVirt, 0);
        PropExchangeShortDefault(pSection, u"key", &nKey, 0);
      }
    }
    return;
  }

  // Loading: everything is read and checked before the table changes.
  std::vector<TK_SHORTCUTMANAGER_ACCEL> accels;
  if (pPX->AllowsBinaryValues()) {
    const DWORD nCount = pPX->ReadCount();
    std::vector<BYTE> bytes;
    // A missing, short or damaged block leaves the current shortcuts in place.
    if (!ReadRecordBlock(pPX, nCount, nRecordSize, bytes)) return;
    if (!ParseRecords(bytes.data(), bytes.size(), nRecordSize, accels)) return;
  } else {
    CTKPropExchangeEnumeratorHolder pEnumerator(pPX->GetEnumerator(bRecords ? u"Shortcut" : u"Accel"));
    POSITION pos = pEnumerator->GetPosition();
    // The stored count may be anything: the run ends at the first entry
    // that is not there.
    while (pos) {
      CTKPropExchangeSection pSection(pEnumerator->GetNext(pos));
      if (!pSection.GetExchange()) break;
      if (bRecords) {
        int nId = 0;
        if (!PropExchangeInt(pSection, u"Id", &nId)) break;
        CString strKey;
        PropExchangeStringDefault(pSection, u"Key", &strKey, u"");
        TK_SHORTCUTMANAGER_ACCEL accel;
        accel.cmd = nId;
        // Text that doesn't parse drops this one shortcut, and the entries after it are still
        // read.
        if (ParseShortcut(strKey, &accel)) accels.push_back(accel);
      } else {
        short nId = 0;
        if (!pSection->ExchangeProp(u"Id", VT_I2, &nId, nullptr)) break;
        BYTE nVirt = 0;
        short nKey = 0;
        PropExchangeByteDefault(pSection, u"virt", &nVirt, 0);
        PropExchangeShortDefault(pSection, u"key", &nKey, 0);
        ACCEL accel{nVirt, static_cast<WORD>(nKey), static_cast<WORD>(nId)};
        accels.push_back(TK_SHORTCUTMANAGER_ACCEL::FromACCEL(accel));
      }
    }
  }
  // Replaces the table rather than merging into it, so a store without entries leaves no
  // shortcuts. The saved defaults are unaffected, and Reset can still bring them back.
  m_pAccelTable->SetFromRecords(accels);
}
