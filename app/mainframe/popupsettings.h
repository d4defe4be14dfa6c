// The reminder pop-ups' settings and the skin the main frame keeps, with
// their registry places: section "PopSettings" under the application's
// profile, each value named after its member ("m_popStyle", ...), kept as
// the texts stored; the pop-up owner holds them converted.
#pragma once

#include "platform/base/cstring.h"

struct CPopupSettings {
  CString m_popStyle = u"Silvery";
  CString m_popTran = u"255";
  CString m_animateStyle = u"No";
  CString m_animateSpeed = u"Fast";
  CString m_popTime = u"60";      // minutes
  CString m_popSound = u"2.wav";  // wave file played with reminders (relative: beside the program)
  CString m_skinStyle = u"Office 2010 Black";
  CString m_skinSize = u"Normal";

  // Reads every value, each missing one as its default; a transparency the
  // pop-ups cannot take (an older version stored what was typed) reads as
  // the opaque default.
  static CPopupSettings Load();
  // Writes the eight values.
  void Save() const;
};
