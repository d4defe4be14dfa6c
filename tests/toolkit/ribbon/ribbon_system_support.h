// Set-up shared by the ribbon tests around the system button and the
// pop-ups: the site's answer for the application menu's own controls, a
// colour scheme of the test's own, and the "user" acting once a pop-up is
// on the screen.
#pragma once

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <utility>

#include "platform/gdi/syscolors.h"
#include "tests/toolkit/commandbars/owner_support.h"
#include "tests/toolkit/ribbon/fixtures/ribbontestres.h"
#include "toolkit/commandbars/commandbarsdefs.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/ribbon/ribbonsystembutton.h"
#include "toolkit/ribbon/ribbonsystemlist.h"

namespace ribbontest {

// The application menu's recent-file list and foot buttons, made as a
// program's site makes them; false leaves any other control to the bars.
inline bool CreateSystemMenuControl(TK_CREATECONTROL_REQUEST* pRequest) {
  if (pRequest->nID == static_cast<int>(ID_SYS_RECENT)) {
    pRequest->pControl = new CTKRibbonControlSystemRecentFileList();
    return true;
  }
  if (pRequest->nID == static_cast<int>(ID_SYS_OPTIONS) || pRequest->nID == static_cast<int>(ID_SYS_EXIT)) {
    pRequest->pControl = new CTKRibbonControlSystemPopupBarButton();
    return true;
  }
  return false;
}

// The classic system colours with the test's own in the given places, so
// that each colour on the screen tells which system colour a part used.
// GdiInstallSysColorScheme(nullptr) puts the classic ones back.
inline void InstallSysColors(std::initializer_list<std::pair<int, COLORREF>> colours) {
  COLORREF scheme[PV_SYSCOLOR_COUNT];
  std::copy(GdiClassicSysColors(), GdiClassicSysColors() + PV_SYSCOLOR_COUNT, scheme);
  for (const auto& [nIndex, colour] : colours) scheme[nIndex] = colour;
  GdiInstallSysColorScheme(scheme);
}

// Each message of `showing` (lParam: the pop-up) notes the pop-up in
// `pShowing` and lets the "user" act once it is on the screen: `acts` runs
// from the frame's queue, on `nActsMessage`, and is used up.
inline void ActWhenPopupsShow(cbtest::FrameSite* pFrame, std::initializer_list<UINT> showing, UINT nActsMessage,
                              CTKPopupBar*& pShowing, std::function<void()>& acts) {
  const HWND hwndFrame = pFrame->GetSafeHwnd();
  for (UINT nMessage : showing)
    pFrame->m_handlers[nMessage] = [&pShowing, hwndFrame, nActsMessage](WPARAM, LPARAM lParam) -> LRESULT {
      pShowing = reinterpret_cast<CTKPopupBar*>(lParam);
      ::PostMessage(hwndFrame, nActsMessage, 0, 0);
      return 0;
    };
  pFrame->m_handlers[nActsMessage] = [&acts](WPARAM, LPARAM) -> LRESULT {
    std::function<void()> pending = std::move(acts);
    acts = nullptr;
    if (pending) pending();
    return 0;
  };
}

}  // namespace ribbontest
