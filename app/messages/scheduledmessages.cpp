#include "app/messages/scheduledmessages.h"

#include "platform/system/registry.h"
#include "toolkit/common/registrymanager.h"

namespace {

constexpr const char16_t* kSection = u"ScheduledMessages";

CString Entry(int rid) {
  CString name;
  name.Format(u"rid%d", rid);
  return name;
}

}  // namespace

COleDateTime CScheduledMessages::HeldThrough(int rid) {
  COleDateTime held;
  held.SetStatus(COleDateTime::invalid);
  const CString text = CTKRegistryManager(HKEY_CURRENT_USER).GetProfileString(kSection, Entry(rid).GetString(), u"");
  if (text.GetLength() != 14) return held;
  int part[6] = {};
  const int widths[6] = {4, 2, 2, 2, 2, 2};
  for (int i = 0, at = 0; i < 6; at += widths[i++])
    for (int j = 0; j < widths[i]; ++j) {
      const char16_t c = text[at + j];
      if (c < u'0' || c > u'9') return held;  // damaged: nothing is held back
      part[i] = part[i] * 10 + (c - u'0');
    }
  return COleDateTime(part[0], part[1], part[2], part[3], part[4], part[5]);
}

void CScheduledMessages::NoteHeld(int rid, const COleDateTime& when) {
  if (when.GetStatus() != COleDateTime::valid) return;
  const COleDateTime held = HeldThrough(rid);
  if (held.GetStatus() == COleDateTime::valid && !(held < when)) return;
  CString text;
  text.Format(u"%04d%02d%02d%02d%02d%02d", when.GetYear(), when.GetMonth(), when.GetDay(), when.GetHour(),
              when.GetMinute(), when.GetSecond());
  CTKRegistryManager(HKEY_CURRENT_USER).WriteProfileString(kSection, Entry(rid).GetString(), text.GetString());
}

void CScheduledMessages::Forget(int rid) {
  CTKRegistryManager registry(HKEY_CURRENT_USER);
  if (!registry.GetProfileString(kSection, Entry(rid).GetString(), u"").IsEmpty())
    registry.WriteProfileString(kSection, Entry(rid).GetString(), nullptr);
}

bool CScheduledMessages::IsHeld(int rid, const COleDateTime& when) {
  const COleDateTime held = HeldThrough(rid);
  return held.GetStatus() == COleDateTime::valid && when.GetStatus() == COleDateTime::valid &&
         (when < held || when == held);
}
