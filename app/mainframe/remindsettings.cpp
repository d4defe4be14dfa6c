// The main frame's pop-up and text-message settings in the registry
// profile: read at construction, the pop-up ones written at destruction,
// the text-message ones (whose places are CMessageSettings') by the
// settings dialog.
#include "app/mainframe/mainframe.h"
#include "app/mainframe/messagesettings.h"
#include "app/mainframe/skins.h"
#include "toolkit/common/registrymanager.h"

namespace {

constexpr const char16_t* kPopSettings = u"PopSettings";

struct PopValue {
  const char16_t* entry;
  CString CMainFrame::*member;
};

// In the order they are written.
const PopValue kPopValues[] = {
    {u"m_popStyle", &CMainFrame::m_popStyle},         {u"m_popTran", &CMainFrame::m_popTran},
    {u"m_animateStyle", &CMainFrame::m_animateStyle}, {u"m_animateSpeed", &CMainFrame::m_animateSpeed},
    {u"m_popTime", &CMainFrame::m_popTime},           {u"m_popSound", &CMainFrame::m_popSound},
    {u"m_skinStyle", &CMainFrame::m_skinStyle},       {u"m_skinSize", &CMainFrame::m_skinSize},
};

}  // namespace

void CMainFrame::LoadReminderSettings() {
  CTKRegistryManager registry(HKEY_CURRENT_USER);
  // The members hold the defaults until now.
  for (const PopValue& v : kPopValues)
    this->*v.member = registry.GetProfileString(kPopSettings, v.entry, (this->*v.member).GetString());
  // The text-message settings from their own places.
  SetMessageSettings(CMessageSettings::Load());

  // A transparency the pop-ups cannot take (an older version stored what
  // was typed) gives the opaque default.
  if (!ParseTransparency(m_popTran)) m_popTran = u"255";
  m_popupWnd.SetStyleName(m_popStyle);
  m_popupWnd.SetTransparencyText(m_popTran);
  m_popupWnd.SetAnimationName(m_animateStyle);
  m_popupWnd.SetSpeedName(m_animateSpeed);
  m_popupWnd.SetShowMinutes(m_popTime);
  m_popupWnd.UpdateStyleMetrics();
  m_popupWnd.m_strText.Empty();
}

void CMainFrame::SavePopupSettings() {
  CTKRegistryManager registry(HKEY_CURRENT_USER);
  for (const PopValue& v : kPopValues) registry.WriteProfileString(kPopSettings, v.entry, this->*v.member);
}

void CMainFrame::SaveMessageSettings() { MessageSettings().Save(); }

CMessageSettings CMainFrame::MessageSettings() const {
  CMessageSettings settings;
  settings.m_useMessage = m_useMessage ? 1 : 0;
  settings.m_tongDao = m_tongDao;
  settings.m_userName = m_userName;
  settings.m_userPwd = m_userPwd;
  settings.m_phoneNo = m_phoneNo;
  settings.m_runSend = m_runSend ? 1 : 0;
  settings.m_quitSend = m_quitSend ? 1 : 0;
  settings.m_day = m_day;
  settings.m_houZhui = m_houZhui;
  return settings;
}

void CMainFrame::SetMessageSettings(const CMessageSettings& settings) {
  m_useMessage = settings.m_useMessage != 0;
  m_tongDao = settings.m_tongDao;
  m_userName = settings.m_userName;
  m_userPwd = settings.m_userPwd;
  m_phoneNo = settings.m_phoneNo;
  m_runSend = settings.m_runSend != 0;
  m_quitSend = settings.m_quitSend != 0;
  m_day = settings.m_day;
  m_houZhui = settings.m_houZhui;
}
