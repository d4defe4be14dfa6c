// What the MDI tab client's tests share: a command-bars MDI frame with the
// client attached (single mode or groups), children that answer the
// client's customising messages, and the steps a user takes.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/utf.h"
#include "platform/framework/afxframe.h"
#include "platform/window/test_input.h"
#include "tests/support/fixture_reset.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/mdiframewnd.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/common/mousemanager.h"
#include "toolkit/tabmanager/tabclientwnd.h"
#include "toolkit/themes/paintmanager.h"

namespace tabclienttest {

inline std::string Narrow(const CString& s) {
  return pv::Utf16ToUtf8(std::u16string(s.GetString(), static_cast<size_t>(s.GetLength())));
}

// A child frame that answers the tab client's questions when told to.
class AnsweringChild : public CMDIChildWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case TK_WM_TABCLIENT_GETCOLOR:
        return static_cast<LRESULT>(m_clrTab);
      case TK_WM_TABCLIENT_GETCAPTION:
        return m_strCaption.IsEmpty() ? 0 : reinterpret_cast<LRESULT>(m_strCaption.GetString());
      case TK_WM_TABCLIENT_GETTOOLTIP:
        return m_strTooltip.IsEmpty() ? 0 : reinterpret_cast<LRESULT>(m_strTooltip.GetString());
      case TK_WM_TABCLIENT_GETICON:
        return reinterpret_cast<LRESULT>(m_hIcon);
      default:
        return CMDIChildWnd::WindowProc(message, wParam, lParam);
    }
  }
  COLORREF m_clrTab = 0;
  CString m_strCaption;
  CString m_strTooltip;
  HICON m_hIcon = nullptr;
};

class TabClientFixture : public ::testing::Test {
 public:
  explicit TabClientFixture(BOOL bGroups = FALSE, int nTheme = 2) {
    pvtest::ResetDesktop();
    pv::test::SetScreen(1280, 800, 40);
    GetMouseManager()->SetHook(FALSE);
    GetMouseManager()->SetHook(TRUE);
    CTKPaintManager::SetTheme(TKPaintThemeFromNumber(nTheme).value());
    m_pFrame = new CTKMDIFrameWnd();
    m_pFrame->Create(nullptr, u"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 700));
    m_hwndFrame = m_pFrame->GetSafeHwnd();
    m_pFrame->InitCommandBars();
    m_bAttached = m_client.Attach(m_pFrame, bGroups);
    pv::test::PumpUntilIdle();
  }
  ~TabClientFixture() override {
    CTKCommandBars::ClosePopups();
    if (::IsWindow(m_hwndFrame)) m_pFrame->DestroyWindow();
    pv::test::PumpUntilIdle();
    CTKPaintManager::ReleasePaintManager();
    pvtest::ResetDesktop();
  }

  template <class T = AnsweringChild>
  T* AddChild(const char16_t* title, DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW) {
    auto* pChild = new T();
    pChild->Create(nullptr, title, dwStyle, CFrameWnd::rectDefault, m_pFrame);
    pv::test::PumpUntilIdle();
    return pChild;
  }
  HWND ActiveChild() const {
    return reinterpret_cast<HWND>(::SendMessage(m_pFrame->m_hWndMDIClient, WM_MDIGETACTIVE, 0, 0));
  }
  // The captions of a workspace's tabs in order.
  std::vector<std::string> Captions(int nWorkspace = 0) const {
    std::vector<std::string> captions;
    CTKTabClientWnd::CWorkspace* pWorkspace = m_client.GetWorkspace(nWorkspace);
    for (int i = 0; pWorkspace && i < pWorkspace->GetItemCount(); ++i)
      captions.push_back(Narrow(pWorkspace->GetItem(i)->GetCaption()));
    return captions;
  }
  // The idle time after a message, as the program's loop has it.
  void Idle() {
    ::SendMessage(m_pFrame->m_hWndMDIClient, WM_IDLEUPDATECMDUI, TRUE, 0);
    pv::test::PumpUntilIdle();
  }
  // A point of a workspace's window in screen coordinates.
  static POINT ScreenPoint(CTKTabClientWnd::CWorkspace* pWorkspace, CPoint pt) {
    POINT p{pt.x, pt.y};
    ::ClientToScreen(pWorkspace->GetWindow(), &p);
    return p;
  }
  void ClickItem(CTKTabManagerItem* pItem) {
    auto* pWorkspace = static_cast<CTKTabClientWnd::CWorkspace*>(pItem->GetTabManager());
    const POINT p = ScreenPoint(pWorkspace, pItem->GetRect().CenterPoint());
    pv::test::Click(p.x, p.y);
    pv::test::PumpUntilIdle();
  }

  // For a look at the frame: <$PRAVENOR_TAB_SHOTS>/<name>.png when that
  // folder is named.
  void Shot(const char* name) {
    if (const char* folder = std::getenv("PRAVENOR_TAB_SHOTS"))
      pv::test::SaveWindowPng(m_hwndFrame, (std::string(folder) + "/" + name + ".png").c_str());
  }

  pv::FakeClockScope m_clock;
  CTKTabClientWnd m_client;
  CTKMDIFrameWnd* m_pFrame = nullptr;
  HWND m_hwndFrame = nullptr;
  BOOL m_bAttached = FALSE;
};

}  // namespace tabclienttest
