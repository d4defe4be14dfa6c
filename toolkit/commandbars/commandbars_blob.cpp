// The customised bars stored as one compressed blob.
#include "toolkit/commandbars/commandbars.h"

BOOL CTKCommandBars::SaveControlsBlob(LPCTSTR, BOOL) { return FALSE; }

BOOL CTKCommandBars::LoadControlsBlob(LPCTSTR, BOOL) { return TRUE; }

CString CTKCommandBars::GetControlsFileName(LPCTSTR) const { return m_strControlsFileName; }
