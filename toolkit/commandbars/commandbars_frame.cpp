#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/toolbar.h"

int CTKCommandBars::GetCount() const { return 0; }
CTKToolBar* CTKCommandBars::GetAt(int) const { return nullptr; }
CTKToolBar* CTKCommandBars::GetMenuBar() const { return nullptr; }
int CTKCommandBars::GetNextVisibleBar(int, int) const { return -1; }
void CTKCommandBars::CreateDockBars() {}
BOOL CTKCommandBars::PreTranslateFrameMessage(MSG*) { return FALSE; }
BOOL CTKCommandBars::OnFrameWndMsg(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }
void CTKCommandBars::RecalcFrameLayout(BOOL) {}
void CTKCommandBars::RedrawCommandBars() {}
void CTKCommandBars::OnSetPreviewMode(BOOL) {}
