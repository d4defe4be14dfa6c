// The running program for tests of its main window: a temporary home, a
// fixed clock, the program started (and restarted) in the ribbon look at a
// size wide enough for every group, its loop run dry, and clicks where the
// user would click.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/mainframe/mainframe.h"
#include "app/pravenorapp.h"
#include "platform/base/clock.h"
#include "platform/shell/shellapi.h"
#include "platform/window/test_input.h"
#include "remind_fixture.h"
#include "tests/support/fixture_reset.h"
#include "toolkit/commandbars/combobox.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/controlgallery.h"
#include "toolkit/commandbars/controlgallery_popup.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/ribbon/ribbonbar.h"
#include "toolkit/ribbon/ribbontab.h"

namespace frametest {

// The Styles folder the program reads its skin libraries from.
class StylesScope {
 public:
  explicit StylesScope(const char* folder) { ::setenv("PRAVENOR_STYLES_DIR", folder, 1); }
  ~StylesScope() { ::unsetenv("PRAVENOR_STYLES_DIR"); }
  StylesScope(const StylesScope&) = delete;
  StylesScope& operator=(const StylesScope&) = delete;
};

// An empty test desktop and shell, the screen at the size every frame test
// starts from.
inline void ResetDesktopAndShell() {
  pvtest::ResetDesktop();
  pv::test::SetScreen(1280, 1024, 40);
  pv::shell::RegisterModules();
  pvtest::ResetShell();
}

class ProgramFrame : public ::testing::Test {
 protected:
  void SetUp() override { ResetDesktopAndShell(); }
  void TearDown() override { Stop(); }

  // Starts the program over the home's profile, its skin libraries read from
  // `stylesFolder` (none: beside the test program, where there are none).
  void Start(const std::string& stylesFolder) { Start(stylesFolder.c_str()); }
  void Start(const char* stylesFolder = PRAVENOR_STYLES_DIR) {
    std::unique_ptr<StylesScope> styles;
    if (stylesFolder) styles = std::make_unique<StylesScope>(stylesFolder);
    Launch();
    if (HasFatalFailure()) return;
    Frame().ShowWindow(SW_RESTORE);
    // Wide enough for every group at its full size.
    Frame().SetWindowPos(nullptr, 0, 0, 1200, 700, SWP_NOZORDER | SWP_NOACTIVATE);
    Idle();
  }
  // The program started as a user starts it: its window where and as large
  // as the profile keeps it.
  void Launch() {
    m_app = std::make_unique<CPravenorApp>();
    AfxWinInit(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
    ASSERT_TRUE(m_app->InitApplication());
    ASSERT_TRUE(m_app->InitInstance());
  }
  void Stop() {
    if (!m_app) return;
    pv::test::MouseMove(0, 0);
    CTKCommandBars::ClosePopups();
    if (Hwnd()) m_app->m_pMainWnd->DestroyWindow();
    pv::test::PumpUntilIdle();
    pv::test::TakeQuit();
    AfxDeleteTempMaps();
    m_app.reset();
    pvtest::ResetShell();
    pvtest::ResetDesktop();
  }

  // The main window while it is open (none once the user closed it).
  HWND Hwnd() const {
    return m_app && m_app->m_pMainWnd && ::IsWindow(m_app->m_pMainWnd->GetSafeHwnd()) ? m_app->m_pMainWnd->GetSafeHwnd()
                                                                                       : nullptr;
  }
  CMainFrame& Frame() { return *static_cast<CMainFrame*>(m_app->m_pMainWnd); }
  CTKRibbonBar* Ribbon() { return Frame().GetRibbonBar(); }
  HWND RibbonHwnd() { return Ribbon()->GetSafeHwnd(); }
  CTKControl* RibbonControl(int nId) { return Ribbon()->GetControls()->FindControl(nId); }

  // The program's loop runs dry and it idles: the bars update and lay out.
  void Loop() {
    MSG peek{};
    for (int guard = 0; guard < 10000 && ::PeekMessage(&peek, nullptr, 0, 0, PM_NOREMOVE); ++guard)
      if (!m_app->PumpMessage()) break;
    pv::test::PumpUntilIdle();
  }
  void Idle() {
    for (int round = 0; round < 3; ++round) {
      Loop();
      AfxIdleOnce();
      pv::test::PumpUntilIdle();
    }
  }

  // Whether the command's item shows checked, as the frame's update sets it.
  bool Checked(UINT nId) {
    struct Probe : CCmdUI {
      int checked = -1;
      void SetCheck(int n) override { checked = n; }
      void SetRadio(BOOL b) override { checked = b ? 1 : 0; }
      void Enable(BOOL) override {}
      void SetText(LPCTSTR) override {}
    } probe;
    probe.m_nID = nId;
    probe.DoUpdate(&Frame(), FALSE);
    return probe.checked == 1;
  }

  CPoint ScreenCentre(HWND hwnd, CRect rc) {
    POINT pt{rc.CenterPoint().x, rc.CenterPoint().y};
    ::ClientToScreen(hwnd, &pt);
    return CPoint(pt.x, pt.y);
  }
  void ClickAt(CPoint pt) {
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::Click(pt.x, pt.y);
    Loop();
  }
  void ClickTab(int nIndex) {
    ClickAt(ScreenCentre(RibbonHwnd(), Ribbon()->GetTab(nIndex)->GetRect()));
    Idle();
  }
  // Opens a ribbon combo on the shown tab by its arrow, as a user does: the
  // drop-down's gallery once it shows, else none.
  CTKControlGallery* OpenCombo(int nComboId) {
    auto* pCombo = dynamic_cast<CTKControlComboBox*>(RibbonControl(nComboId));
    if (!pCombo) return nullptr;
    const CRect rc = pCombo->GetRect();
    POINT pt{rc.right - 4, rc.CenterPoint().y};
    ::ClientToScreen(RibbonHwnd(), &pt);
    ClickAt(CPoint(pt.x, pt.y));
    auto* pDropDown = dynamic_cast<CTKControlComboBoxGalleryPopupBar*>(pCombo->GetCommandBar());
    if (!pCombo->GetPopuped() || !pDropDown || !::IsWindowVisible(pDropDown->GetSafeHwnd())) return nullptr;
    return pDropDown->GetGallery();
  }
  // Opens the combo and clicks its drop-down's item with the text.
  void ChooseFromCombo(int nComboId, const char* pszItem) {
    CTKControlGallery* pGallery = OpenCombo(nComboId);
    ASSERT_NE(pGallery, nullptr) << "the drop-down did not open";
    for (int i = 0; i < pGallery->GetItemCount(); ++i)
      if (pGallery->GetItemText(i) == CString(pszItem)) {
        pGallery->EnsureVisible(i);
        pv::test::PumpUntilIdle();
        ClickAt(ScreenCentre(pGallery->GetParent()->GetSafeHwnd(), pGallery->GetItemDrawRect(i)));
        Idle();
        return;
      }
    FAIL() << "no item " << pszItem;
  }

  remindtest::Home m_home;
  pv::FakeClockScope m_clock{2026, 12, 10, 10, 0, 0};
  std::unique_ptr<CPravenorApp> m_app;
};

// The program with the Styles folder named for the whole test: a skin
// chosen after the start is read from there too.
class ProgramFrameWithStyles : public ProgramFrame {
 protected:
  void SetUp() override {
    ProgramFrame::SetUp();
    m_styles = std::make_unique<StylesScope>(PRAVENOR_STYLES_DIR);
  }
  void TearDown() override {
    ProgramFrame::TearDown();
    m_styles.reset();
  }

 private:
  std::unique_ptr<StylesScope> m_styles;
};

}  // namespace frametest
