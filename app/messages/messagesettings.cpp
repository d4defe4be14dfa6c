/*
 * Loads and saves the text-message settings in the registry, driven by two tables that tie a
 * struct member to its section, entry and fallback. Load and Save walk the same tables, so a value
 * is read back from the place it was written to. The password stays outside them because it
 * changes form on the way: ObscurePassword on writing, RevealPassword on reading, with
 * LoadPassword also converting a value still stored plain. Both directions share one key and one
 * mark; after a change to either, passwords already stored no longer read back as typed.
 */
#include "app/messages/messagesettings.h"

#include <string>

#include "platform/system/registry.h"
#include "toolkit/common/registrymanager.h"

namespace {

constexpr const char16_t* kObscuredMark = u"pv1:";
constexpr const char16_t* kPasswordSection = u"UserPwd";
constexpr const char16_t* kPasswordEntry = u"m_userPwd";

// The program's own key. It keeps the password out of sight in the
// settings file; it is no protection against someone who has the program.
constexpr unsigned char kKey[] = {0x5a, 0x13, 0xc7, 0x2e, 0x91, 0x48, 0xb6, 0x0d, 0xe3, 0x7f, 0x24, 0x99,
                                  0x3c, 0xd8, 0x61, 0xa5, 0x0b, 0xf2, 0x86, 0x4e, 0x17, 0xcb, 0x70, 0x39};

// XORs each UTF-16 unit with two key bytes, the one at i and, as the high byte, the one seven
// places on, both indexes wrapping at the key's end. XOR undoes itself, so the same call obscures
// and reveals. The result may contain a zero unit, so callers go by length, not by a terminator.
std::u16string Xor(const std::u16string& units) {
  std::u16string out(units);
  for (size_t i = 0; i < out.size(); ++i) {
    const unsigned k = kKey[i % sizeof kKey] | (kKey[(i + 7) % sizeof kKey] << 8);
    out[i] = static_cast<char16_t>(out[i] ^ k);
  }
  return out;
}

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

}  // namespace

// An empty password stays an empty string without the mark, which RevealPassword returns
// unchanged. Otherwise a unit becomes four hex digits, so 6 characters give 4 + 24 = 28.
CString CMessageSettings::ObscurePassword(const CString& password) {
  if (password.IsEmpty()) return {};
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  CString out(kObscuredMark);
  for (char16_t u : Xor(std::u16string(password.GetString(), static_cast<size_t>(password.GetLength()))))
    for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(u >> shift) & 0xF];
  return out;
}

CString CMessageSettings::RevealPassword(const CString& stored) {
  const CString mark(kObscuredMark);
  if (stored.Left(mark.GetLength()) != mark) return stored;  // older settings kept it as typed
  const CString hex = stored.Mid(mark.GetLength());
  // Four digits make one unit; any other length means a damaged value.
  if (hex.GetLength() % 4 != 0) return {};
  std::u16string units;
  for (int i = 0; i < hex.GetLength(); i += 4) {
    unsigned u = 0;
    for (int j = 0; j < 4; ++j) {
      const int d = HexDigit(hex[i + j]);
      if (d < 0) return {};  // damaged: no password rather than a wrong one
      // High digit first, as ObscurePassword writes them: 0, 0, 4, 1 build 0x0041.
      u = (u << 4) | static_cast<unsigned>(d);
    }
    units += static_cast<char16_t>(u);
  }
  const std::u16string plain = Xor(units);
  return CString(plain.c_str(), static_cast<int>(plain.size()));
}

CString CMessageSettings::LoadPassword() {
  CTKRegistryManager reg(HKEY_CURRENT_USER);
  const CString stored = reg.GetProfileString(kPasswordSection, kPasswordEntry, u"");
  const CString mark(kObscuredMark);
  // A value that already has the mark must not be obscured again, or it would reveal to its own
  // hex text.
  if (!stored.IsEmpty() && stored.Left(mark.GetLength()) != mark)
    reg.WriteProfileString(kPasswordSection, kPasswordEntry, ObscurePassword(stored).GetString());
  return RevealPassword(stored);
}

namespace {

// Where each value lives: a section of its own, the value named after the
// member. The one table of these places; the main frame reads and writes
// its text-message settings through it too.
struct FlagPlace {
  const char16_t* section;
  const char16_t* entry;
  int CMessageSettings::*member;
  int fallback;
};
const FlagPlace kFlagPlaces[] = {
    {u"UseMessage", u"m_useMessage", &CMessageSettings::m_useMessage, 1},
    {u"RunSend", u"m_runSend", &CMessageSettings::m_runSend, 0},
    {u"QuitSend", u"m_quitSend", &CMessageSettings::m_quitSend, 1},
};

struct TextPlace {
  const char16_t* section;
  const char16_t* entry;
  CString CMessageSettings::*member;
  const char16_t* fallback;
};
const TextPlace kTextPlaces[] = {
    {u"day", u"m_day", &CMessageSettings::m_day, CMessageSettings::kDefaultDays},
    {u"UserName", u"m_userName", &CMessageSettings::m_userName, u""},
    {u"TongDao", u"m_tongDao", &CMessageSettings::m_tongDao, u""},
    {u"PhoneNo", u"m_phoneNo", &CMessageSettings::m_phoneNo, u""},
    {u"houzhui", u"m_houZhui", &CMessageSettings::m_houZhui, CMessageSettings::kDefaultSuffix},
};

}  // namespace

CMessageSettings CMessageSettings::Load() {
  CMessageSettings s;
  CTKRegistryManager reg(HKEY_CURRENT_USER);
  // A flag is on only when stored as 1.
  for (const FlagPlace& p : kFlagPlaces) s.*p.member = reg.GetProfileInt(p.section, p.entry, p.fallback) == 1 ? 1 : 0;
  for (const TextPlace& p : kTextPlaces) s.*p.member = reg.GetProfileString(p.section, p.entry, p.fallback);
  s.m_userPwd = LoadPassword();
  return s;
}

void CMessageSettings::Save() const {
  // Declared ahead of the writes so that it spans them all, the password included.
  pv::RegistryWriteBatch batch;
  CTKRegistryManager reg(HKEY_CURRENT_USER);
  for (const FlagPlace& p : kFlagPlaces) reg.WriteProfileInt(p.section, p.entry, this->*p.member ? 1 : 0);
  for (const TextPlace& p : kTextPlaces) reg.WriteProfileString(p.section, p.entry, (this->*p.member).GetString());
  reg.WriteProfileString(kPasswordSection, kPasswordEntry, ObscurePassword(m_userPwd).GetString());
}

// Trims a copy, so m_day keeps its text: " 3 " gives 3, while "0", "8" and "10" give 1.
int CMessageSettings::DaysAhead() const {
  CString d = m_day;
  d.Trim();
  if (d.GetLength() == 1 && d[0] >= u'1' && d[0] <= u'7') return d[0] - u'0';
  return 1;
}
