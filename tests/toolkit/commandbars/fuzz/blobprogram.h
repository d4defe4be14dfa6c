// The program the stored-bars fuzz target and its seed writer load into: a
// frame with its command bars, a built-in tool bar (id 2) with three
// buttons kept as its original ones, and a context menu (id 5).
#pragma once

#include <memory>

#include "platform/framework/afxframe.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/commandbars/toolbar.h"

namespace cbfuzz {

struct BlobProgram {
  CFrameWnd* pFrame = nullptr;
  HWND hwndFrame = nullptr;
  // The command bars go before the frame's window.
  std::unique_ptr<CTKCommandBars> pOwner = std::make_unique<CTKCommandBars>();
  CTKCommandBars& commandBars = *pOwner;
  CTKToolBar* pBar = nullptr;
  CTKPopupBar* pContextMenu = nullptr;

  BlobProgram() {
    pFrame = new CFrameWnd();
    pFrame->Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 500, 300));
    hwndFrame = pFrame->GetSafeHwnd();
    commandBars.SetSite(pFrame);
    commandBars.EnableActions();
    commandBars.CreateDockBars();
    pBar = commandBars.Add(u"Standard", TKBarPosition::Top);
    pBar->SetBarID(2);
    for (int nId : {100, 101, 102}) pBar->GetControls()->AddByType(TKControlType::Button, nId)->SetCaption(u"B");
    pBar->GetControls()->CreateOriginalControls();
    pContextMenu = CTKPopupBar::CreatePopupBar(&commandBars);
    pContextMenu->SetBarID(5);
    pContextMenu->m_bContextMenu = TRUE;
    pContextMenu->GetControls()->AddByType(TKControlType::Button, 200)->SetCaption(u"C");
    pContextMenu->GetControls()->CreateOriginalControls();
    commandBars.GetContextMenus()->AddPopup(pContextMenu);
  }
  ~BlobProgram() {
    pOwner.reset();
    if (::IsWindow(hwndFrame)) pFrame->DestroyWindow();
  }
  BlobProgram(const BlobProgram&) = delete;
  BlobProgram& operator=(const BlobProgram&) = delete;
};

}  // namespace cbfuzz
