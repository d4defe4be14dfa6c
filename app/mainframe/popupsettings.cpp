/*
 * Moves the reminder pop-up and skin texts between a CPopupSettings and the user's registry
 * profile. One table pairs each entry name with the member it fills, and both Load and Save walk
 * it, so a row added there is read and written alike.
 */
#include "app/mainframe/popupsettings.h"

#include "app/mainframe/skins.h"
#include "platform/system/registry.h"
#include "toolkit/common/registrymanager.h"

namespace {

constexpr const char16_t* kPopSettings = u"PopSettings";

struct PopValue {
  const char16_t* entry;
  CString CPopupSettings::*member;
};

// In the order they are written.
const PopValue kPopValues[] = {
    {u"m_popStyle", &CPopupSettings::m_popStyle},         {u"m_popTran", &CPopupSettings::m_popTran},
    {u"m_animateStyle", &CPopupSettings::m_animateStyle}, {u"m_animateSpeed", &CPopupSettings::m_animateSpeed},
    {u"m_popTime", &CPopupSettings::m_popTime},           {u"m_popSound", &CPopupSettings::m_popSound},
    {u"m_skinStyle", &CPopupSettings::m_skinStyle},       {u"m_skinSize", &CPopupSettings::m_skinSize},
};

}  // namespace

CPopupSettings CPopupSettings::Load() {
  CPopupSettings s;
  CTKRegistryManager registry(HKEY_CURRENT_USER);
  // The members hold the defaults until now.
  for (const PopValue& v : kPopValues)
    s.*v.member = registry.GetProfileString(kPopSettings, v.entry, (s.*v.member).GetString());
  // Checked after the loop because the registry may hold any text; the replacement changes only
  // the returned copy, and the stored value stays until Save runs.
  if (!ParseTransparency(s.m_popTran)) s.m_popTran = u"255";
  return s;
}

void CPopupSettings::Save() const {
  CTKRegistryManager registry(HKEY_CURRENT_USER);
  for (const PopValue& v : kPopValues) registry.WriteProfileString(kPopSettings, v.entry, this->*v.member);
}
