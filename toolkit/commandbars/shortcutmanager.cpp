#include "toolkit/commandbars/shortcutmanager.h"

CTKShortcutManager::CTKShortcutManager(CTKCommandBars* pCommandBars) : m_pCommandBars(pCommandBars) {}
CTKShortcutManager::~CTKShortcutManager() = default;
BOOL CTKShortcutManager::TranslateAccelerator(MSG*) { return FALSE; }
void CTKShortcutManager::LoadAcceleratorTable(UINT) {}
BOOL CTKShortcutManager::HasDefaultAccelerators() const { return FALSE; }
void CTKShortcutManager::SuspendAccelerators(BOOL) {}
void CTKShortcutManager::SaveShortcuts(LPCTSTR) {}
void CTKShortcutManager::LoadShortcuts(LPCTSTR) {}
