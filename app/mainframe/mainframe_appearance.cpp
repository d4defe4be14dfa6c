// The main frame's looks: the skins of gallery 284 and the Style commands,
// the system look, the ribbon's font sizes, icon scaling, the frame's own
// drawing, animation and right-to-left layout, and the Settings tab's
// pop-up settings with their preview.
#include <cstdlib>
#include <optional>
#include <string>

#include "app/mainframe/mainframe.h"
#include "app/mainframe/ribbonids.h"
#include "app/mainframe/skins.h"
#include "platform/framework/afxapp.h"
#include "platform/framework/afxdlg.h"
#include "platform/shell/mmsystem.h"
#include "platform/system/files.h"
#include "toolkit/commandbars/combobox.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/controledit.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/resourceimages.h"
#include "toolkit/docking/dockingpanepaintmanager.h"
#include "toolkit/ribbon/ribbonbar.h"
#include "toolkit/ribbon/ribbonres.h"
#include "toolkit/ribbon/ribbonsystembutton.h"
#include "toolkit/tabmanager/tabpaintmanager.h"
#include "toolkit/themes/paintmanager.h"
#include "toolkit/themes/resourcetheme.h"

namespace {

// The look the skins draw in, and the plain system look.
constexpr TKPaintTheme kSkinTheme = TKPaintTheme::Ribbon;
constexpr TKPaintTheme kSystemTheme = TKPaintTheme::Office;
constexpr TKDockingPaneTheme kSystemDockingTheme = TKDockingPaneTheme::VisualStudio2003;
constexpr const char16_t* kSystemFontFace = u"Segoe UI";
constexpr int kSystemFontHeight = 12;

// The images' store holds this package already: the looks made since
// have read it, and reading it again would only give them the same.
bool StoreHoldsPackage(HMODULE hModule, LPCTSTR pszIni) {
  const CTKResourceImages* pImages = GetResourceImages();
  return pImages && pImages->HoldsPackage(hModule, pszIni);
}

}  // namespace

CTKPaintManager* CMainFrame::BarsTheme() const {
  CTKCommandBars* pBars = const_cast<CMainFrame*>(this)->GetCommandBars();
  return pBars ? dynamic_cast<CTKPaintManager*>(pBars->GetPaintManager()) : nullptr;
}

BOOL CMainFrame::ApplySkin(const CString& strSkin) {
  const SkinSource* pSkin = FindSkinByName(strSkin);
  return pSkin ? ChangeSkin(*pSkin) : FALSE;
}

BOOL CMainFrame::ChangeSkin(const SkinSource& skin) {
  CTKCommandBars* pBars = GetCommandBars();
  if (!pBars) return FALSE;
  const HMODULE hModule = m_skins.Libraries().ModuleOf(skin, AfxGetResourceHandle());
  // The package the skin names, else the first INI text of the module.
  const CString strIni = skin.ini ? CString(skin.ini) : CString();
  const LPCTSTR pszIni = skin.ini ? strIni.GetString() : nullptr;
  // Each look reads the store once. The package goes in first, read by the
  // process-wide look, which the bars draw in meanwhile (the look they had
  // is let go first so that it does not read a store it will never show).
  auto* pShared = dynamic_cast<CTKResourceTheme*>(CTKPaintManager::GetCurrent());
  const bool bLoadedFirst = hModule && pShared;
  bool bStoreChanged = false;
  if (bLoadedFirst) {
    pBars->SetPaintManager(nullptr);
    if (!StoreHoldsPackage(hModule, pszIni)) {
      pShared->SetImageHandle(hModule, pszIni);
      bStoreChanged = true;
    }
  }
  // Then the bars' own look, made in the ribbon's settings before it reads
  // the store, and redrawn as it is given.
  bool bBarsFresh = GiveBarsSkinLook();
  BOOL bApplied = FALSE;
  auto* pTheme = dynamic_cast<CTKResourceTheme*>(BarsTheme());
  if (hModule && pTheme) {
    // Without a skinned process-wide look the bars' look loads the package.
    if (!bLoadedFirst) {
      pTheme->SetImageHandle(hModule, pszIni);
      bStoreChanged = true;
      bBarsFresh = false;
    }
    bApplied = TRUE;
  }
  ApplyPaintSettings();
  // The panes made at start-up are in this look already: the store held
  // the package when they were made, unless it was read just now.
  bool bPanesFresh = !bStoreChanged;
  if (m_bCommandBarsLoaded || m_paneManager.GetCurrentTheme() != kSkinDockingTheme) {
    m_paneManager.SetTheme(kSkinDockingTheme);
    bPanesFresh = true;
  }
  RefreshLooks(bPanesFresh ? LookFresh::Yes : LookFresh::No, bBarsFresh ? LookFresh::Yes : LookFresh::No);
  if (bApplied) {
    m_skins.SetCurrentStyle(skin.style);
    m_skins.SetLookNotice(CString());
  } else {
    // The previous look stays, and with it its checked Style item; the
    // status bar says why in place of "Ready" until a look is applied.
    CString strNotice;
    strNotice.Format(kSkinMissingText, m_skins.Libraries().PathOf(skin.library).GetString());
    m_skins.SetLookNotice(strNotice);
  }
  SetMessageText(AFX_IDS_IDLEMESSAGE);
  return bApplied;
}

void CMainFrame::GetMessageString(UINT nID, CString& rMessage) const {
  if (nID == AFX_IDS_IDLEMESSAGE && !m_skins.LookNotice().IsEmpty()) {
    rMessage = m_skins.LookNotice();
    return;
  }
  if (nID == AFX_IDS_IDLEMESSAGE && !m_strStoreNotice.IsEmpty()) {
    rMessage = m_strStoreNotice;
    return;
  }
  CTKMDIFrameWnd::GetMessageString(nID, rMessage);
}

bool CMainFrame::GiveBarsSkinLook() {
  CTKCommandBars* pBars = GetCommandBars();
  const CTKBarPaintManager::Factory factory = CTKBarPaintManager::GetFactory();
  CTKBarPaintManager* pLook = pBars && factory ? factory(kSkinTheme) : nullptr;
  if (!pLook) return false;
  if (auto* pTheme = dynamic_cast<CTKPaintManager*>(pLook)) {
    pTheme->m_bAutoResizeIcons = m_skins.AutoResizeIcons();
    pTheme->SetFontHeight(m_skins.FontHeight(), FALSE);
  }
  // Reads its metrics here, once.
  pBars->SetPaintManager(pLook);
  return true;
}

void CMainFrame::ApplyPaintSettings() {
  CTKPaintManager* pTheme = BarsTheme();
  if (!pTheme) return;
  pTheme->m_bAutoResizeIcons = m_skins.AutoResizeIcons();
  if (pTheme->GetFontHeight() != m_skins.FontHeight()) pTheme->SetFontHeight(m_skins.FontHeight());
}

void CMainFrame::RefreshLooks(LookFresh panes, LookFresh bars) {
  if (panes == LookFresh::No) {
    if (CTKDockingPanePaintManager* pPanes = m_paneManager.GetPaintManager()) pPanes->RefreshMetrics();
    m_paneManager.RedrawPanes();
  }
  if (CTKTabPaintManager* pTabs = m_wndClient.GetPaintManager()) pTabs->RefreshMetrics();
  if (CTKCommandBars* pBars = GetCommandBars(); pBars && bars == LookFresh::No) {
    if (CTKImageManager* pImages = pBars->GetImageManager()) pImages->ResetGeneratedImages();
    pBars->RedrawCommandBars();
  }
  // The frame's layout lays the ribbon out too; only its picture is new.
  RecalcLayout();
  // The status bar's panes are measured in the look's font: a bar that kept
  // its height is not sized again by the frame's layout.
  if (m_wndStatusBar.GetSafeHwnd()) m_wndStatusBar.RecalcLayout();
  if (m_pRibbonBar) m_pRibbonBar->Redraw();
  SendMessage(WM_NCPAINT);
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_FRAME);
}

void CMainFrame::LoadStoredSkinPackage() {
  const SkinSource* pSkin = FindSkinByName(m_popupSettings.m_skinStyle);
  CTKResourceImages* pImages = GetResourceImages();
  if (!pSkin || !pSkin->ini || !pImages) return;
  const HMODULE hModule = m_skins.Libraries().ModuleOf(*pSkin, AfxGetResourceHandle());
  if (hModule && !StoreHoldsPackage(hModule, pSkin->ini)) pImages->SetModule(hModule, pSkin->ini, FALSE);
}

void CMainFrame::ApplyStoredLook() {
  if (std::optional<int> nHeight = FontHeightOfSizeName(m_popupSettings.m_skinSize)) m_skins.SetFontHeight(*nHeight);
  ApplySkin(m_popupSettings.m_skinStyle);
}

// ---- the Style commands and the system look ----

void CMainFrame::OnStyleCommand(UINT nId) {
  // The command's id is its look's number; the range mapped holds only looks.
  if (std::optional<SkinStyle> style = SkinStyleFromNumber(nId))
    if (const SkinSource* pSkin = FindStyleSource(*style)) ChangeSkin(*pSkin);
}

void CMainFrame::OnUpdateStyle(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TRUE);
  pCmdUI->SetRadio(SkinStyleFromNumber(pCmdUI->m_nID) == m_skins.CurrentStyle());
}

void CMainFrame::OnSystemStyle() {
  CTKCommandBars* pBars = GetCommandBars();
  if (!pBars) return;
  pBars->SetTheme(kSystemTheme);
  if (CTKPaintManager* pTheme = BarsTheme()) {
    auto* pIcons = pTheme->GetIconsInfo();
    pIcons->bUseFadedIcons = FALSE;
    pIcons->bIconsWithShadow = FALSE;
    pIcons->bUseDisabledIcons = TRUE;
    pTheme->m_bAutoResizeIcons = m_skins.AutoResizeIcons();
    // The system look's own face; a chosen ribbon size still wins.
    if (CTKPaintManager::FontExists(kSystemFontFace)) {
      LOGFONT lf{};
      lf.lfHeight = -kSystemFontHeight;
      lf.lfWeight = FW_NORMAL;
      std::char_traits<char16_t>::copy(lf.lfFaceName, kSystemFontFace, std::char_traits<char16_t>::length(kSystemFontFace) + 1);
      pTheme->SetCommandBarsFontIndirect(&lf);
    }
    pTheme->SetFontHeight(m_skins.FontHeight() ? m_skins.FontHeight() : kSystemFontHeight);
  }
  if (m_pRibbonBar)
    if (CTKRibbonControlSystemButton* pButton = m_pRibbonBar->GetSystemButton();
        pButton && pButton->GetStyle() != TKButtonStyle::Automatic)
      pButton->SetStyle(TKButtonStyle::Automatic);
  m_paneManager.SetTheme(kSystemDockingTheme);
  RefreshLooks();
  m_skins.SetCurrentStyle(SkinStyle::System);
  m_skins.SetLookNotice(CString());
  SetMessageText(AFX_IDS_IDLEMESSAGE);
}

// ---- font sizes and the toggles ----

void CMainFrame::SetRibbonFontHeight(int nHeight) {
  m_skins.SetFontHeight(nHeight);
  ApplyPaintSettings();
  RefreshLooks();
}

int CMainFrame::GetRibbonFontHeight() const {
  const CTKPaintManager* pTheme = BarsTheme();
  return pTheme ? pTheme->GetFontHeight() : 0;
}

void CMainFrame::OnFontSize(UINT nId) {
  if (std::optional<int> nHeight = FontHeightOfCommand(nId)) {
    SetRibbonFontHeight(*nHeight);
    m_popupSettings.m_skinSize = SizeNameOfFontHeight(*nHeight);
  }
}

void CMainFrame::OnUpdateFontSize(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TRUE);
  pCmdUI->SetRadio(FontHeightOfCommand(pCmdUI->m_nID) == GetRibbonFontHeight());
}

void CMainFrame::OnAutoResizeIcons() {
  m_skins.SetAutoResizeIcons(!m_skins.AutoResizeIcons());
  ApplyPaintSettings();
  RefreshLooks();
}

void CMainFrame::OnUpdateAutoResizeIcons(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TRUE);
  pCmdUI->SetCheck(m_skins.AutoResizeIcons());
}

void CMainFrame::OnFrameTheme() {
  if (!m_pRibbonBar) return;
  ShowWindow(SW_NORMAL);
  CRect rc;
  GetWindowRect(&rc);
  const int nCaption = ::GetSystemMetrics(SM_CYCAPTION);
  const BOOL bDrawn = m_pRibbonBar->IsFrameThemeEnabled();
  // The ribbon's caption takes the system caption's place and back: the
  // client area keeps its place on the screen.
  rc.top += bDrawn ? -nCaption : nCaption;
  SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER | SWP_FRAMECHANGED);
  m_pRibbonBar->EnableFrameTheme(!bDrawn);
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_FRAME);
}

void CMainFrame::OnUpdateFrameTheme(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_pRibbonBar != nullptr);
  pCmdUI->SetCheck(m_pRibbonBar && m_pRibbonBar->IsFrameThemeEnabled());
}

void CMainFrame::OnAnimation() {
  m_skins.SetAnimation(!m_skins.Animation());
  if (m_pRibbonBar) m_pRibbonBar->SetAnimationEnabled(m_skins.Animation());
}

void CMainFrame::OnUpdateAnimation(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TRUE);
  pCmdUI->SetCheck(m_skins.Animation());
}

void CMainFrame::OnRightToLeft() {
  CTKCommandBars* pBars = GetCommandBars();
  if (!pBars) return;
  const BOOL bRTL = (GetExStyle() & WS_EX_LAYOUTRTL) != 0;
  pBars->SetLayoutRTL(!bRTL);
  ModifyStyleEx(bRTL ? WS_EX_LAYOUTRTL : 0, bRTL ? 0 : WS_EX_LAYOUTRTL);
  if (m_wndMessageBar.GetSafeHwnd())
    m_wndMessageBar.ModifyStyleEx(bRTL ? WS_EX_LAYOUTRTL : 0, bRTL ? 0 : WS_EX_LAYOUTRTL);
  RecalcLayout();
}

void CMainFrame::OnUpdateRightToLeft(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TRUE);
  pCmdUI->SetCheck((GetExStyle() & WS_EX_LAYOUTRTL) != 0);
}

// ---- the Settings tab ----

void CMainFrame::OnSkinSetting(UINT nId, NMHDR* pNMHDR, LRESULT* pResult) {
  const auto* pNotify = reinterpret_cast<const TK_NMCONTROL*>(pNMHDR);
  if (auto* pCombo = pNotify ? dynamic_cast<CTKControlComboBox*>(pNotify->pControl) : nullptr) {
    const CString strText = pCombo->GetEditText();
    if (nId == ID_SKIN_STYLE) {
      m_popupSettings.m_skinStyle = strText;
      ApplySkin(strText);
    } else if (nId == ID_SKIN_SIZE) {
      // Kept for the next start as well.
      if (std::optional<int> nHeight = FontHeightOfSizeName(strText)) {
        m_popupSettings.m_skinSize = strText;
        SetRibbonFontHeight(*nHeight);
      }
    }
  }
  *pResult = 1;
}

void CMainFrame::OnPopSetting(UINT nId, NMHDR* pNMHDR, LRESULT* pResult) {
  const auto* pNotify = reinterpret_cast<const TK_NMCONTROL*>(pNMHDR);
  CTKControl* pControl = pNotify ? pNotify->pControl : nullptr;
  // The Sound button sits among the fields: its notice answered here would
  // keep its command from ever running.
  if (nId == ID_POP_SOUND) {
    OnPopSound();
  } else if (auto* pCombo = dynamic_cast<CTKControlComboBox*>(pControl)) {
    const CString strText = pCombo->GetEditText();
    if (nId == ID_POP_STYLE && m_reminders.Popups().SetStyleName(strText)) m_popupSettings.m_popStyle = strText;
    if (nId == ID_POP_EFFECT && m_reminders.Popups().SetAnimationName(strText))
      m_popupSettings.m_animateStyle = strText;
    if (nId == ID_POP_SPEED && m_reminders.Popups().SetSpeedName(strText)) m_popupSettings.m_animateSpeed = strText;
    PreviewPopup();
  } else if (auto* pEdit = dynamic_cast<CTKControlEdit*>(pControl)) {
    const CString strText = pEdit->GetEditText();
    if (nId == ID_POP_DURATION) {
      m_popupSettings.m_popTime = strText;
      m_reminders.Popups().SetShowMinutes(strText);
      PreviewPopup();
    } else if (nId == ID_POP_TRANSPARENCY) {
      // A value the pop-ups cannot take is refused and never stored.
      const std::optional<int> nValue = ParseTransparency(strText);
      if (!nValue) {
        ::MessageBoxW(m_hWnd, kTransparencyRefusedText, kTransparencyRefusedTitle, MB_YESNO | MB_ICONEXCLAMATION);
        pEdit->SetEditText(m_popupSettings.m_popTran);
        return;
      }
      m_popupSettings.m_popTran.Format(u"%d", *nValue);
      m_reminders.Popups().SetTransparencyText(m_popupSettings.m_popTran);
      PreviewPopup();
    }
  }
  *pResult = 1;
}

void CMainFrame::PreviewPopup() {
  m_reminders.Popups().UpdateStyleMetrics();
  m_reminders.Popups().m_strText = kPreviewText;
  m_reminders.Popups().ShowReminderPopup(this, 0);
}

void CMainFrame::OnPopSound() {
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, u"wavefile(*.wav)|*.wav||", this);
  if (dialog.DoModal() != IDOK) return;
  // Kept as chosen: the path is played from where it lies.
  m_popupSettings.m_popSound = dialog.GetPathName();
  m_reminders.PlayPopSound();
}
