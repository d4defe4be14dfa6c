// Command 307 of the main frame: the text-message settings dialog on the
// frame's settings.
#include "app/mainframe/mainframe.h"
#include "app/mainframe/phoneset.h"

void CMainFrame::OnMessageSetup() {
  CMessageSettings settings = MessageSettings();
  CPHONESET dialog(settings, this);
  if (dialog.DoModal() != IDOK) return;  // the dialog stored the settings on OK
  SetMessageSettings(settings);
}
