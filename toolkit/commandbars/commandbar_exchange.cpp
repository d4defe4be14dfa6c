// The bars' stored form, the walks that collect the bars a save stores and
// link loaded popups to their bars, and the merge of a loaded tool bar into
// the live one. Loaded bars are new objects that nothing shows yet, so a
// bar may take its values as they come; a value no bar can take raises an
// archive exception and the whole load is refused.
#include "platform/base/exceptions.h"
#include "platform/framework/afxapp.h"
#include "platform/system/msgbox.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/commandbarlist.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/commandbarsres.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/commandbars/controlbutton.h"
#include "toolkit/commandbars/controlpopup.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/menubar.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/commandbars/toolbar.h"
#include "toolkit/common/propexchange.h"
#include "toolkit/common/refptr.h"
#include "toolkit/common/storedcopy.h"
#include "toolkit/common/resourcemanager.h"

namespace {

// The versions of the stored form that added a bar's keys (see
// toolkit/common/propexchangeschema.h); older stores load without them.
constexpr int kSchemaBarIconSize = 3;
constexpr int kSchemaPopupBorders = 4;
constexpr int kSchemaMDIMenus = 5;
constexpr int kSchemaPopupControlStyle = 5;
constexpr int kSchemaToolBarCloseable = 7;
constexpr int kSchemaToolBarContextMenu = 8;
constexpr int kSchemaPopupDoubleGripper = 9;
constexpr int kSchemaCustomizeDialog = 17;
constexpr int kSchemaBarButtonSize = 18;
// A control's "Style" moved into the base's values.
constexpr int kSchemaControlStyle = 18;
constexpr int kSchemaDefaultButtonStyle = 19;
constexpr int kSchemaPopupContextMenu = 19;
// Popups stored before this showed their gripper.
constexpr int kSchemaPopupGripperStored = 20;

// Sizes beyond this are damage, not settings.
constexpr int kMaxStoredSize = 4096;

const TK_COMMANDBARS_STATE_PARAMS* StateParams(const CTKPropExchange* pPX) {
  return static_cast<const TK_COMMANDBARS_STATE_PARAMS*>(pPX->m_pOwner);
}

[[noreturn]] void ThrowBadValue() { AfxThrowArchiveException(CArchiveException::badIndex); }

bool IsStoredSize(const SIZE& sz) { return sz.cx >= 0 && sz.cy >= 0 && sz.cx <= kMaxStoredSize && sz.cy <= kMaxStoredSize; }

// A bar's stored values, with the defaults of the stored form.
struct StoredBar {
  int nType = static_cast<int>(TKBarType::Normal);
  int nPosition = 0;
  int nBarID = 0;
  int nFlags = 0;
  int nStyle = 0;
  CString strTitle;
  BOOL bCustomizable = TRUE;
  int nMRUWidth = 0;
  SIZE szIcons{0, 0};
  SIZE szButtons{0, 0};
  BOOL nShowTextBelowIcons = 2;
  BOOL bEnableAnimation = FALSE;
  int nDefaultButtonStyle = 0;
};

bool IsValid(const StoredBar& v) {
  return v.nType >= static_cast<int>(TKBarType::MenuBar) && v.nType <= static_cast<int>(TKBarType::Ribbon) &&
         v.nPosition >= static_cast<int>(TKBarPosition::Top) && v.nPosition <= static_cast<int>(TKBarPosition::None) &&
         IsStoredSize(v.szIcons) && IsStoredSize(v.szButtons) && v.nShowTextBelowIcons >= 0 &&
         v.nShowTextBelowIcons <= 2 && TKButtonStyleFromNumber(v.nDefaultButtonStyle).has_value();
}

}  // namespace

// ---- the bar ----

void CTKCommandBar::DoPropExchange(CTKPropExchange* pPX) {
  StoredBar v;
  // The members stored as they are; the one list both directions read.
  const auto copyStored = [this, &v](auto copy) {
    copy(m_barType, v.nType);
    copy(m_barPosition, v.nPosition);
    copy(m_nBarID, v.nBarID);
    copy(m_dwFlags, v.nFlags);
    copy(m_dwStyle, v.nStyle);
    copy(m_strTitle, v.strTitle);
    copy(m_bCustomizable, v.bCustomizable);
    copy(m_nMRUWidth, v.nMRUWidth);
    copy(m_szIcons, v.szIcons);
    copy(m_szButtons, v.szButtons);
    copy(m_nShowTextBelowIcons, v.nShowTextBelowIcons);
  };
  if (pPX->IsStoring()) {
    copyStored(TKStoreOut());
    v.bEnableAnimation = IsAnimationEnabled();
    v.nDefaultButtonStyle = static_cast<int>(m_defaultButtonStyle);
  }
  PropExchangeIntDefault(pPX, u"Type", &v.nType, static_cast<int>(TKBarType::Normal));
  PropExchangeIntDefault(pPX, u"Position", &v.nPosition, 0);
  PropExchangeIntDefault(pPX, u"BarID", &v.nBarID, 0);
  PropExchangeIntDefault(pPX, u"Flags", &v.nFlags, 0);
  PropExchangeIntDefault(pPX, u"Style", &v.nStyle, 0);
  PropExchangeStringDefault(pPX, u"Title", &v.strTitle, u"");
  PropExchangeBoolDefault(pPX, u"Customizable", &v.bCustomizable, TRUE);
  PropExchangeIntDefault(pPX, u"MRUWidth", &v.nMRUWidth, 0);
  if (pPX->m_nSchema >= kSchemaBarIconSize) PropExchangeSize(pPX, u"IconSize", &v.szIcons, SIZE{0, 0});
  if (pPX->m_nSchema >= kSchemaBarButtonSize) {
    PropExchangeSize(pPX, u"ButtonSize", &v.szButtons, SIZE{0, 0});
    PropExchangeBoolDefault(pPX, u"ShowTextBelowIcons", &v.nShowTextBelowIcons, 2);
    PropExchangeBoolDefault(pPX, u"EnableAnimation", &v.bEnableAnimation, FALSE);
  }
  if (pPX->m_nSchema >= kSchemaDefaultButtonStyle)
    PropExchangeIntDefault(pPX, u"DefaultButtonStyle", &v.nDefaultButtonStyle, 0);

  if (pPX->IsLoading()) {
    if (!IsValid(v)) ThrowBadValue();
    copyStored(TKStoreIn());
    SetAnimationEnabled(v.bEnableAnimation);
    m_defaultButtonStyle = *TKButtonStyleFromNumber(v.nDefaultButtonStyle);
    // The controls below find their actions through the bar's owner.
    if (const TK_COMMANDBARS_STATE_PARAMS* pParams = StateParams(pPX); pParams && pParams->pCommandBars)
      m_pCommandBars = pParams->pCommandBars;
    DelayLayout();
  }
  CTKPropExchangeSection section(pPX->GetSection(u"Controls"));
  m_pControls->DoPropExchange(section);
}

void CTKCommandBar::CollectCommandBars(int* pnNextId, CTKCommandBarList* pBars,
                                       const TK_COMMANDBARS_STATE_PARAMS* pParams) {
  if (!pBars || pBars->Contains(this)) return;
  pBars->Add(CTKRefPtr<CTKCommandBar>(this).Detach());
  if (!dynamic_cast<CTKToolBar*>(this) && pnNextId && (m_nBarID == 0 || m_nBarID > 0xFFFFFF))
    m_nBarID = (*pnNextId)++;
  const BOOL bOriginals = !pParams || pParams->bSaveOriginalControls;
  for (CTKControls* pControls = m_pControls.Get(); pControls;
       pControls = bOriginals ? pControls->GetOriginalControls() : nullptr) {
    for (int i = 0; i < pControls->GetCount(); ++i) {
      CTKControl* pControl = pControls->GetAt(i);
      if (!pControl->IsTemporary()) pControl->OnCollectCommandBars(pBars, pnNextId, pParams);
    }
  }
}

namespace {

// Links the popups of a collection and of its original controls.
BOOL LinkControls(CTKControls* pControls, CTKCommandBarList* pBars, const TKLinkPath* pPath) {
  for (; pControls; pControls = pControls->GetOriginalControls())
    for (int i = 0; i < pControls->GetCount(); ++i)
      if (!pControls->GetAt(i)->LinkLoadedCommandBar(pBars, pPath)) return FALSE;
  return TRUE;
}

}  // namespace

BOOL CTKCommandBar::LinkLoadedCommandBars(CTKCommandBarList* pBars, const TKLinkPath* pPath) {
  const TKLinkPath step{pPath, this, pPath ? pPath->nDepth + 1 : 0};
  if (step.nDepth > kTKMaxLinkDepth) return FALSE;
  return LinkControls(m_pControls.Get(), pBars, &step);
}

// ---- the controls' slots ----

void CTKControl::OnCollectCommandBars(CTKCommandBarList* pBars, int* pnNextId,
                                      const TK_COMMANDBARS_STATE_PARAMS* pParams) {
  if (CTKCommandBar* pBar = GetCommandBar()) pBar->CollectCommandBars(pnNextId, pBars, pParams);
}

namespace {

// A button style stored after a control's values.
void ExchangeOldStyle(CTKPropExchange* pPX, TKButtonStyle& style) {
  int nStyle = static_cast<int>(style);
  PropExchangeIntDefault(pPX, u"Style", &nStyle, 0);
  if (pPX->IsStoring()) return;
  if (!TKButtonStyleFromNumber(nStyle)) ThrowBadValue();
  style = *TKButtonStyleFromNumber(nStyle);
}

}  // namespace

void CTKControlButton::DoPropExchange(CTKPropExchange* pPX) {
  CTKControl::DoPropExchange(pPX);
  if (pPX->m_nSchema < kSchemaControlStyle) ExchangeOldStyle(pPX, m_buttonStyle);
}

void CTKControlPopup::DoPropExchange(CTKPropExchange* pPX) {
  // The control's values without the button's: a popup keeps its old
  // style after its bar's id, and only from the version that brought it.
  CTKControl::DoPropExchange(pPX);
  int nBarID = m_pCommandBar ? m_pCommandBar->GetBarID() : 0;
  PropExchangeIntDefault(pPX, u"CommandBarId", &nBarID, 0);
  if (pPX->m_nSchema >= kSchemaPopupControlStyle && pPX->m_nSchema < kSchemaControlStyle)
    ExchangeOldStyle(pPX, m_buttonStyle);
  if (pPX->IsLoading()) m_nLoadedBarId = nBarID;
}

BOOL CTKControlPopup::LinkLoadedCommandBar(CTKCommandBarList* pBars, const TKLinkPath* pPath) {
  if (m_nLoadedBarId == 0 || !pBars) return TRUE;
  CTKCommandBar* pBar = pBars->FindBar(m_nLoadedBarId);
  if (!pBar) {
    // A bar the store does not hold: the popup stays without one.
    m_nLoadedBarId = 0;
    return TRUE;
  }
  // A bar on the way here would open itself again, and every walk down
  // the popups (finding, copying, comparing) would never end.
  if (pPath && pPath->Contains(pBar)) return FALSE;
  m_nLoadedBarId = 0;
  SetCommandBar(pBar);
  return pBar->LinkLoadedCommandBars(pBars, pPath);
}

// ---- the tool bar ----

void CTKToolBar::DoPropExchange(CTKPropExchange* pPX) {
  CTKCommandBar::DoPropExchange(pPX);
  BOOL bBuiltIn = m_bBuiltIn, bTearOff = m_bTearOff, bCloseable = m_bCloseable;
  BOOL bContextMenuPresent = m_bContextMenuPresent, bCustomizeDialogPresent = m_bCustomizeDialogPresent;
  PropExchangeBoolDefault(pPX, u"BuiltIn", &bBuiltIn, TRUE);
  PropExchangeBoolDefault(pPX, u"TearOff", &bTearOff, FALSE);
  if (pPX->m_nSchema >= kSchemaToolBarCloseable) PropExchangeBoolDefault(pPX, u"Closeable", &bCloseable, TRUE);
  if (pPX->m_nSchema >= kSchemaToolBarContextMenu)
    PropExchangeBoolDefault(pPX, u"ContextMenuPresent", &bContextMenuPresent, TRUE);
  if (pPX->m_nSchema >= kSchemaCustomizeDialog)
    PropExchangeBoolDefault(pPX, u"CustomizeDialogPresent", &bCustomizeDialogPresent, TRUE);
  if (pPX->IsStoring()) return;
  m_bBuiltIn = bBuiltIn;
  m_bTearOff = bTearOff;
  m_bCloseable = bCloseable;
  m_bContextMenuPresent = bContextMenuPresent;
  m_bCustomizeDialogPresent = bCustomizeDialogPresent;
  // Menu bars stored before the close button could be set had none.
  if (pPX->m_nSchema < kSchemaCustomizeDialog && m_barType == TKBarType::MenuBar) m_bCloseable = FALSE;
}

void CTKToolBar::TakeLoadedBar(CTKToolBar* pLoaded) {
  // The loaded bar's controls are new and nobody else's: the live bar
  // takes the collection itself rather than copies of every control, and
  // the loaded bar takes the live one's old collection away with it.
  CTKRefPtr<CTKControls> pLoadedControls(pLoaded->GetControls());
  pLoaded->SetControls(CTKRefPtr<CTKControls>(m_pControls).Detach());
  // Both bars hold one collection now: the copy leaves it alone.
  Copy(pLoaded);
  SetControls(pLoadedControls.Detach());
}

void CTKToolBar::MergeLoadedToolBar(CTKToolBar* pLoaded, BOOL bSilent) {
  if (!pLoaded || pLoaded == this) return;
  // The question below runs a modal loop whose handlers may remove either bar.
  const CTKRefPtr holdSelf(this);
  const CTKRefPtr holdLoaded(pLoaded);
  CTKControls* pLoadedControls = pLoaded->GetControls();
  CTKControls* pLoadedOriginal = pLoadedControls->GetOriginalControls();
  CTKControls* pOwnOriginal = m_pControls->GetOriginalControls();
  if (pLoadedOriginal && pOwnOriginal && !pOwnOriginal->IsEqual(pLoadedOriginal)) {
    // The program's own defaults changed since the save.
    if (!bSilent && pLoadedControls->IsChanged()) {
      CString strFormat;
      GetResourceManager()->LoadString(&strFormat, TK_IDS_TOOLBARCHANGED);
      CString strQuestion;
      strQuestion.Format(strFormat, static_cast<LPCTSTR>(m_strTitle));
      CWnd* pSite = GetSite();
      const HWND hwndSite = pSite ? pSite->GetSafeHwnd() : nullptr;
      if (::MessageBox(hwndSite, strQuestion, AfxGetAppName(), MB_YESNO | MB_ICONQUESTION) == IDNO) {
        // The user's controls, compared from now on with the new defaults.
        // Held across the exchange, which lets go of the controls that held them.
        CTKRefPtr holdOriginal(pOwnOriginal);
        TakeLoadedBar(pLoaded);
        m_pControls->SetOriginalControls(holdOriginal.Detach());
      }
    }
  } else {
    CTKRefPtr<CTKControls> holdOriginal;
    if (!pLoadedOriginal && pOwnOriginal) holdOriginal = CTKRefPtr(pOwnOriginal);
    TakeLoadedBar(pLoaded);
    if (holdOriginal) m_pControls->SetOriginalControls(holdOriginal.Detach());
  }
}

// ---- the popup bar ----

void CTKPopupBar::DoPropExchange(CTKPropExchange* pPX) {
  CTKCommandBar::DoPropExchange(pPX);
  BOOL bTearOffPopup = m_bTearOffPopup;
  CString strTearOffCaption = m_strTearOffCaption;
  int nTearOffId = m_nTearOffId, nTearOffWidth = m_nTearOffWidth;
  RECT rcBorders = m_rcBorders;
  BOOL bShowShadow = m_bShowShadow, bDoubleGripper = m_bDoubleGripper, bContextMenu = m_bContextMenu;
  PropExchangeBoolDefault(pPX, u"TearOffPopup", &bTearOffPopup, FALSE);
  PropExchangeStringDefault(pPX, u"TearOffCaption", &strTearOffCaption, u"");
  PropExchangeIntDefault(pPX, u"TearOffId", &nTearOffId, 0);
  PropExchangeIntDefault(pPX, u"TearOffWidth", &nTearOffWidth, 0);
  if (pPX->m_nSchema >= kSchemaPopupBorders) {
    PropExchangeRect(pPX, u"Borders", &rcBorders, RECT{2, 4, 2, 4});
    PropExchangeBoolDefault(pPX, u"ShowShadow", &bShowShadow, TRUE);
  }
  if (pPX->m_nSchema >= kSchemaPopupDoubleGripper)
    PropExchangeBoolDefault(pPX, u"DoubleGripper", &bDoubleGripper, FALSE);
  if (pPX->IsLoading() && pPX->m_nSchema < kSchemaPopupGripperStored) SetShowGripper(TRUE);
  if (pPX->m_nSchema >= kSchemaPopupContextMenu) PropExchangeBoolDefault(pPX, u"ContextMenu", &bContextMenu, FALSE);
  if (pPX->IsStoring()) return;
  const auto inRange = [](LONG n) { return n >= 0 && n <= kMaxStoredSize; };
  if (nTearOffWidth < 0 || nTearOffWidth > kMaxStoredSize || !inRange(rcBorders.left) || !inRange(rcBorders.top) ||
      !inRange(rcBorders.right) || !inRange(rcBorders.bottom))
    ThrowBadValue();
  m_bTearOffPopup = bTearOffPopup;
  m_strTearOffCaption = strTearOffCaption;
  m_nTearOffId = nTearOffId;
  m_nTearOffWidth = nTearOffWidth;
  m_rcBorders = rcBorders;
  m_bShowShadow = bShowShadow;
  m_bDoubleGripper = bDoubleGripper;
  m_bContextMenu = bContextMenu;
}

// ---- the menu bar ----

void CTKMenuBar::DoPropExchange(CTKPropExchange* pPX) {
  if (pPX->IsStoring() && m_pMDIMenus->GetCount() > 0 && m_nIDResourceCurrent != m_nIDResource) {
    // The stored bar always holds the default menu; the document's comes
    // back after the save.
    SwitchMDIMenu(m_nIDResource, nullptr);
    m_bSwitchedForSave = TRUE;
  }
  CTKToolBar::DoPropExchange(pPX);
  int nResourceId = static_cast<int>(m_nIDResource);
  PropExchangeIntDefault(pPX, u"ResourceId", &nResourceId, 0);

  if (pPX->IsStoring()) {
    CArray<CTKMenuBarMDIMenuInfo*, CTKMenuBarMDIMenuInfo*> menus;
    for (POSITION pos = m_pMDIMenus->GetStartPosition(); pos;) {
      UINT nId = 0;
      CTKMenuBarMDIMenuInfo* pInfo = nullptr;
      m_pMDIMenus->GetNextAssoc(pos, nId, pInfo);
      if (pInfo && pInfo->m_pControls) menus.Add(pInfo);
    }
    pPX->WriteCount(static_cast<DWORD>(menus.GetSize()));
    for (int n = 0; n < menus.GetSize(); ++n) {
      CString strSection;
      strSection.Format(u"%s%i", u"MDIMenu", n);
      CTKPropExchangeSection section(pPX->GetSection(strSection));
      int nId = static_cast<int>(menus[n]->m_nIDResource);
      PropExchangeIntDefault(section, u"Id", &nId, 0);
      menus[n]->m_pControls->DoPropExchange(section);
    }
    return;
  }

  m_nIDResource = static_cast<UINT>(nResourceId);
  m_nIDResourceCurrent = m_nIDResource;
  if (pPX->m_nSchema < kSchemaMDIMenus) return;
  const DWORD nCount = pPX->ReadCount();
  // Every entry is read in turn; a count beyond what any program has is
  // damage, and the entries after a missing one are not there.
  if (nCount > static_cast<DWORD>(kMaxStoredMDIMenus)) ThrowBadValue();
  const TK_COMMANDBARS_STATE_PARAMS* pParams = StateParams(pPX);
  CTKCommandBars* pCommandBars = pParams && pParams->pCommandBars ? pParams->pCommandBars : GetCommandBars();
  for (DWORD n = 0; n < nCount; ++n) {
    CString strSection;
    strSection.Format(u"%s%i", u"MDIMenu", static_cast<int>(n));
    CTKPropExchangeSection section(pPX->GetSection(strSection));
    int nId = 0;
    PropExchangeIntDefault(section, u"Id", &nId, 0);
    // A keyed store's missing entry reads as id 0: the list ends there.
    if (nId == 0 && section->StoresByName()) break;
    auto pInfo = CTKRefPtr<CTKMenuBarMDIMenuInfo>::Adopt(new CTKMenuBarMDIMenuInfo(pCommandBars, static_cast<UINT>(nId)));
    pInfo->m_pControls->DoPropExchange(section);
    // A second entry of one id was read past (the stream goes on) and is
    // dropped: the first one stands.
    if (nId != 0 && !m_pMDIMenus->Lookup(static_cast<UINT>(nId))) m_pMDIMenus->SetAt(static_cast<UINT>(nId), pInfo.Detach());
  }
}

void CTKMenuBar::CollectCommandBars(int* pnNextId, CTKCommandBarList* pBars,
                                   const TK_COMMANDBARS_STATE_PARAMS* pParams) {
  if (!pBars || pBars->Contains(this)) return;
  CTKToolBar::CollectCommandBars(pnNextId, pBars, pParams);
  const BOOL bOriginals = !pParams || pParams->bSaveOriginalControls;
  for (POSITION pos = m_pMDIMenus->GetStartPosition(); pos;) {
    UINT nId = 0;
    CTKMenuBarMDIMenuInfo* pInfo = nullptr;
    m_pMDIMenus->GetNextAssoc(pos, nId, pInfo);
    for (CTKControls* pControls = pInfo ? pInfo->m_pControls.Get() : nullptr; pControls;
         pControls = bOriginals ? pControls->GetOriginalControls() : nullptr)
      for (int i = 0; i < pControls->GetCount(); ++i)
        if (!pControls->GetAt(i)->IsTemporary()) pControls->GetAt(i)->OnCollectCommandBars(pBars, pnNextId, pParams);
  }
}

BOOL CTKMenuBar::LinkLoadedCommandBars(CTKCommandBarList* pBars, const TKLinkPath* pPath) {
  if (!CTKToolBar::LinkLoadedCommandBars(pBars, pPath)) return FALSE;
  const TKLinkPath step{pPath, this, pPath ? pPath->nDepth + 1 : 0};
  for (POSITION pos = m_pMDIMenus->GetStartPosition(); pos;) {
    UINT nId = 0;
    CTKMenuBarMDIMenuInfo* pInfo = nullptr;
    m_pMDIMenus->GetNextAssoc(pos, nId, pInfo);
    if (pInfo && !LinkControls(pInfo->m_pControls.Get(), pBars, &step)) return FALSE;
  }
  return TRUE;
}
