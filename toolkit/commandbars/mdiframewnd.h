// Frames that host command bars. CTKCommandBarsSiteBase gives a framework
// frame one CTKCommandBars object and hands it the frame's key strokes and
// messages; CTKFrameWndBase adds what every hosting frame does when it is
// loaded and in print preview; CTKMDIFrameWnd is the MDI frame built on
// both, the base of an application's main frame.
#pragma once

#include "platform/framework/afxframe.h"
#include "toolkit/commandbars/commandbareditctrl.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/shortcutmanager.h"
#include "toolkit/common/refptr.h"

// The key messages a command-bar edit keeps: WM_KEYDOWN up to this one.
constexpr UINT kTKLastEditKeyMessage = 0x0108;

template <class TBase>
class CTKCommandBarsSiteBase : public TBase {
 public:
  CTKCommandBarsSiteBase() = default;
  // The command bars go before the framework frame: their windows and
  // references must not outlive the frame object they point at.
  ~CTKCommandBarsSiteBase() override { ReleaseCommandBars(); }
  CTKCommandBarsSiteBase(const CTKCommandBarsSiteBase&) = delete;
  CTKCommandBarsSiteBase& operator=(const CTKCommandBarsSiteBase&) = delete;

  CTKCommandBars* GetCommandBars() const { return m_pCommandBars; }
  // The command bars' accelerators; none before InitCommandBars.
  CTKShortcutManager* GetShortcutManager() const {
    return m_pCommandBars ? m_pCommandBars->GetShortcutManager() : nullptr;
  }

  // Replaces the command bars with new ones made from the class (a class
  // derived from CTKCommandBars; null makes a CTKCommandBars) and gives
  // them this frame and their dock bars. FALSE when none could be made.
  // Called while the frame is being created, before any bar is added.
  virtual BOOL InitCommandBars(CRuntimeClass* pCommandBarsClass = nullptr) {
    ReleaseCommandBars();
    CTKCommandBars* pCommandBars = nullptr;
    if (!pCommandBarsClass) {
      pCommandBars = new CTKCommandBars();
    } else if (CObject* pObject = pCommandBarsClass->CreateObject()) {
      pCommandBars = dynamic_cast<CTKCommandBars*>(pObject);
      if (!pCommandBars) delete pObject;
    }
    if (!pCommandBars) return FALSE;
    m_pCommandBars = pCommandBars;
    m_pCommandBars->SetSite(this);
    m_pCommandBars->CreateDockBars();
    return TRUE;
  }
  // The options, the bars' state, then the accelerators, under the profile name; nothing
  // before InitCommandBars.
  virtual void SaveCommandBars(LPCTSTR lpszProfileName) {
    if (!m_pCommandBars) return;
    m_pCommandBars->SaveOptions(lpszProfileName);
    m_pCommandBars->SaveBarState(lpszProfileName);
    m_pCommandBars->GetShortcutManager()->SaveShortcuts(lpszProfileName);
  }
  virtual void LoadCommandBars(LPCTSTR lpszProfileName, BOOL bSilent = FALSE) {
    if (!m_pCommandBars) return;
    m_pCommandBars->LoadOptions(lpszProfileName);
    m_pCommandBars->LoadBarState(lpszProfileName, bSilent);
    m_pCommandBars->GetShortcutManager()->LoadShortcuts(lpszProfileName);
  }

  BOOL PreTranslateMessage(MSG* pMsg) override {
    // Keys typed into a command-bar edit are the edit's, except the ones
    // that end or leave it.
    if (pMsg->message >= WM_KEYDOWN && pMsg->message <= kTKLastEditKeyMessage && pMsg->wParam != VK_RETURN &&
        pMsg->wParam != VK_TAB && pMsg->wParam != VK_ESCAPE && CTKCommandBarEditCtrl::IsCommandBarEdit(::GetFocus()))
      return FALSE;
    if (TBase::PreTranslateMessage(pMsg)) return TRUE;
    return m_pCommandBars ? m_pCommandBars->PreTranslateFrameMessage(pMsg) : FALSE;
  }

  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
    if (m_pCommandBars && m_pCommandBars->OnFrameWndMsg(message, wParam, lParam, pResult)) return TRUE;
    return TBase::OnWndMsg(message, wParam, lParam, pResult);
  }

 protected:
  void ReleaseCommandBars() {
    const auto pCommandBars = CTKRefPtr<CTKCommandBars>::Adopt(m_pCommandBars);
    m_pCommandBars = nullptr;
  }

  CTKCommandBars* m_pCommandBars = nullptr;
};

template <class TBase>
class CTKFrameWndBase : public CTKCommandBarsSiteBase<TBase> {
 public:
  // Once the command bars' shortcut manager holds the accelerators, the
  // frame's own table goes, so that each key runs its command once.
  BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                 CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override {
    if (!TBase::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext)) return FALSE;
    if (CTKShortcutManager* pShortcuts = this->GetShortcutManager(); pShortcuts && pShortcuts->HasDefaultAccelerators())
      this->m_hAccelTable = nullptr;
    return TRUE;
  }
  // The tool bars hide and the accelerators rest while the frame previews.
  void OnSetPreviewMode(BOOL bPreview, struct CPrintPreviewState* pState) override {
    if (CTKCommandBars* pCommandBars = this->GetCommandBars()) pCommandBars->OnSetPreviewMode(bPreview);
    TBase::OnSetPreviewMode(bPreview, pState);
  }
};

class CTKMDIFrameWnd : public CTKFrameWndBase<CMDIFrameWnd> {
  DECLARE_DYNCREATE(CTKMDIFrameWnd)
 public:
  CTKMDIFrameWnd() = default;

  // The tab-group commands go to the MDI client's object first (the tab
  // client that keeps the groups); everything else is routed as usual.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
};
