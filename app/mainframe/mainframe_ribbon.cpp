// The main frame's ribbon in place of its menus: the command icons, the
// two tabs with their groups, the Help button and the minimise buttons on
// the tab row, the mini tool bar with the context menu, the controls the
// frame makes when the command bars build bars from menus, and the small
// handlers of galleries, minimising and the settings tab.
#include <algorithm>
#include <optional>

#include "app/mainframe/mainframe.h"
#include "app/messages/messageids.h"
#include "app/mainframe/ribbongalleryitems.h"
#include "app/mainframe/ribbonids.h"
#include "platform/framework/afxapp.h"
#include "platform/shell/shellapi.h"
#include "platform/system/files.h"
#include "toolkit/commandbars/combobox.h"
#include "toolkit/commandbars/controlaction.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/commandbarsoptions.h"
#include "toolkit/commandbars/controledit.h"
#include "toolkit/commandbars/controlgallery.h"
#include "toolkit/commandbars/controlgallery_popup.h"
#include "toolkit/commandbars/controlgalleryitems.h"
#include "toolkit/commandbars/controlpopup.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/controlstatic.h"
#include "toolkit/commandbars/minitoolbar.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/propexchange_backends.h"
#include "toolkit/common/refptr.h"
#include "toolkit/ribbon/ribbonbar.h"
#include "toolkit/ribbon/ribbongroup.h"
#include "toolkit/ribbon/ribbongroups.h"
#include "toolkit/ribbon/ribbonres.h"
#include "toolkit/ribbon/ribbonsystembutton.h"
#include "toolkit/ribbon/ribbonsystemlist.h"
#include "toolkit/ribbon/ribbontab.h"
#include "toolkit/themes/paintmanager.h"

namespace {

// Which way a drop-down gallery may be resized.
enum class GalleryResize { None, Vertical, Both };

CTKControlGallery* NewGallery(CTKControlGalleryItems* pItems, CSize size, GalleryResize resize) {
  auto* pGallery = new CTKControlGallery();
  pGallery->SetItems(pItems);
  pGallery->SetWidth(size.cx);
  pGallery->SetHeight(size.cy);
  pGallery->SetResizable(resize == GalleryResize::Both, resize != GalleryResize::None);
  return pGallery;
}

// The combo's drop-down: one gallery of the collection.
void AttachGallery(CTKCommandBars* pBars, CTKControlComboBox* pCombo, int nGalleryId, CTKControlGalleryItems* pItems,
                   CSize size) {
  const auto pDropDown = CTKRefPtr<CTKControlComboBoxGalleryPopupBar>::Adopt(
      CTKControlComboBoxGalleryPopupBar::CreateComboBoxGalleryPopupBar(pBars));
  pDropDown->GetControls()->Add(NewGallery(pItems, size, GalleryResize::Vertical), nGalleryId);
  pCombo->SetCommandBar(pDropDown.Get());
}


// A popup bar of the first sub-menu of the menu resource; null when the
// menu does not load.
CTKPopupBar* PopupBarOfMenu(CTKCommandBars* pBars, UINT nMenuId) {
  CMenu menu;
  if (!menu.LoadMenu(nMenuId) || !menu.GetSubMenu(0)) return nullptr;
  CTKPopupBar* pBar = CTKPopupBar::CreatePopupBar(pBars);
  pBar->GetControls()->LoadMenu(menu.GetSubMenu(0));
  return pBar;
}

// An application-menu page: a heading label, then the items of the menu;
// as tall as the menu's inner part at least.
CTKPopupBar* PageOfMenu(CTKCommandBars* pBars, UINT nMenuId, int nLabelId) {
  CMenu menu;
  if (!menu.LoadMenu(nMenuId) || !menu.GetSubMenu(0)) return nullptr;
  CTKPopupBar* pBar = CTKRibbonSystemPopupBarPage::CreateSystemPopupBarPage(pBars);
  pBar->GetControls()->LoadMenu(menu.GetSubMenu(0));
  CTKControl* pLabel = pBar->GetControls()->AddByType(TKControlType::Label, nLabelId, CString(), 0);
  pLabel->SetWidth(296);
  pLabel->SetDefaultItem(TRUE);
  pLabel->SetStyle(TKButtonStyle::Caption);
  pBar->SetShowGripper(FALSE);
  pBar->SetIconSize(CSize(32, 32));
  pBar->SetDefaultButtonStyle(TKButtonStyle::CaptionAndDescription);
  return pBar;
}

CTKControlPopup* AddPopup(CTKControls* pControls, TKControlType type, int nId, CTKCommandBar* pBar) {
  // Takes over the caller's reference on the bar; the pop-up keeps its own.
  const auto pHeldBar = CTKRefPtr<CTKCommandBar>::Adopt(pBar);
  auto* pPopup = static_cast<CTKControlPopup*>(pControls->AddByType(type, nId));
  if (pBar) pPopup->SetCommandBar(pBar);
  return pPopup;
}

}  // namespace

// ---- icons ----

void CMainFrame::LoadCommandIcons() {
  CTKImageManager* pImages = GetCommandBars()->GetImageManager();
  for (UINT nToolBar : {IDR_RIBBON_SMALL, IDR_RIBBON_LARGE, IDR_RIBBON_GROUPS, IDR_RIBBON_SETTINGS})
    pImages->SetIconsFromToolBarResource(nToolBar);
  struct Strip {
    UINT nBitmap;
    std::initializer_list<UINT> ids;
  };
  const Strip strips[] = {
      {IDB_ICONS_WORK, {ID_WORK_NEW, ID_WORK_RENAME, ID_WORK_DELETE}},
      {IDB_ICONS_SAVE, {ID_TASK_SAVE, ID_TASK_SAVEALL}},
      {IDB_ICONS_COMPLETED, {ID_NEW_COMPLETED}},
      {IDB_ICONS_SCHEDULED, {ID_NEW_SCHEDULED}},
      {IDB_ICONS_DELETETASK, {ID_TASK_DELETE}},
      {IDB_ICONS_ATTACHMENT, {ID_ATTACHMENT_ADD, ID_ATTACHMENT_RENAME, ID_ATTACHMENT_DELETE}},
      {IDB_ICONS_FINANCIAL, {ID_INCOME_ADD, ID_INCOME_DELETE, ID_OPEN_COUNT}},
      {IDB_ICONS_REMINDER, {ID_REMINDER_ADD, ID_REMINDER_MODIFY, ID_REMINDER_DELETE}},
      {IDB_ICONS_TREE, {ID_TREE_EXPAND_ALL, ID_TREE_FOLD_ALL, ID_TREE_FOLD_OTHER}},
      {IDB_ICONS_WINDOWS, {ID_WINDOW_CLOSE_ALL, ID_WINDOW_CLOSE_OTHER, ID_WINDOW_VERTICAL_TILE}},
      {IDB_ICONS_SEARCH, {ID_OPEN_ENQUIRY}},
      {IDB_ICONS_SKIN, {ID_SKIN_STYLE, ID_SKIN_SIZE}},
      {IDB_ICONS_SOUND, {ID_POP_SOUND}},
      {IDB_ICONS_MESSAGES, {ID_MESSAGE_SETUP}},
  };
  for (const Strip& strip : strips)
    pImages->SetIconsFromBitmapResource(strip.nBitmap, strip.ids.begin(), static_cast<int>(strip.ids.size()), 16, 16);
  // The pictures of the large tooltips.
  static const UINT kTooltipPictures[] = {ID_WORK_OPTION, 6025, 6027, 6026, 332};
  pImages->SetIconsFromBitmapResource(IDB_TOOLTIP_PICTURES, kTooltipPictures,
                                      static_cast<int>(std::size(kTooltipPictures)), 100, 130);
  static const UINT kMinimize[] = {ID_RIBBON_MINIMIZE, ID_RIBBON_EXPAND};
  pImages->SetIconsFromBitmapResource(IDB_ICONS_MINIMIZE, kMinimize, 2, 16, 16);
}

// ---- the ribbon ----

BOOL CMainFrame::CreateRibbonTabs() {
  // The ribbon stands in for the frame's menu.
  const HMENU hMenu = ::GetMenu(m_hWnd);
  if (hMenu) ::SetMenu(m_hWnd, nullptr);
  CTKCommandBars* pBars = GetCommandBars();
  // Alt shows the letters that reach the tabs and the quick-access
  // controls.
  pBars->GetCommandBarsOptions()->bShowKeyboardTips = TRUE;
  m_pRibbonBar = static_cast<CTKRibbonBar*>(pBars->Add(u"The Ribbon", TKBarPosition::Top, RUNTIME_CLASS(CTKRibbonBar)));
  if (!m_pRibbonBar) {
    if (hMenu) ::DestroyMenu(hMenu);
    return FALSE;
  }

  // Each group is made with the plain buttons of its tool bar; the rest
  // of its controls are added here.
  CTKRibbonTab* pHome = m_pRibbonBar->AddTab(ID_TAB_PRAVENOR);
  CTKRibbonGroup* pWork = pHome->AddGroup(ID_GROUP_WORK);
  pWork->ShowOptionButton(FALSE);
  if (CTKRibbonGroupOption* pOption = pWork->GetControlGroupOption()) pOption->SetID(ID_WORK_OPTION);
  pWork->SetIconId(ID_WORK_GROUP_ICON);
  pWork->SetControlsCentering(TRUE);

  CTKRibbonGroup* pTask = pHome->AddGroup(ID_GROUP_TASK);
  pTask->SetControlsCentering(TRUE);
  const auto pSaveMenu = CTKRefPtr<CTKPopupBar>::Adopt(CTKPopupBar::CreatePopupBar(pBars));
  pSaveMenu->GetControls()->AddByType(TKControlType::Button, ID_TASK_SAVE);
  pSaveMenu->GetControls()->AddByType(TKControlType::Button, ID_TASK_SAVEALL);
  auto* pSave = static_cast<CTKControlPopup*>(pTask->AddByType(TKControlType::SplitButtonPopup, ID_TASK_SAVE, CString(), 0));
  pSave->SetStyle(TKButtonStyle::IconAboveCaption);
  pSave->SetCommandBar(pSaveMenu.Get());

  pHome->AddGroup(ID_GROUP_FINANCIAL);
  pHome->AddGroup(ID_GROUP_ATTACHMENT);
  pHome->AddGroup(ID_GROUP_REMINDER);

  CTKRibbonGroup* pDisplay = pHome->AddGroup(ID_GROUP_DISPLAY);
  int nAt = 0;
  for (int nId : {ID_TREE_FILTER_25, ID_TREE_FILTER_23, ID_TREE_FILTER_24})
    pDisplay->AddByType(TKControlType::RadioButton, nId, CString(), nAt++);
  if (CTKControl* pExpand = pDisplay->GetAt(nAt)) pExpand->SetBeginGroup(TRUE);

  CTKRibbonGroup* pEnquiry = pHome->AddGroup(ID_GROUP_ENQUIRY);
  pEnquiry->SetControlsCentering(TRUE);
  auto* pRange =
      static_cast<CTKControlComboBox*>(pEnquiry->AddByType(TKControlType::ComboBox, IDC_ENQUIRY_RANGE, CString(), 0));
  pRange->SetDropDownStyle(TRUE);
  pRange->EnableAutoComplete(TRUE);
  pRange->SetWidth(120);
  // Its list's first entry, chosen: the field shows it until a range is
  // picked or typed (a search takes it for no range).
  pRange->SetEditText(kEnquiryRangeHint);
  AttachGallery(pBars, pRange, ID_ENQUIRY_RANGE_GALLERY, m_galleries.Items(ID_ENQUIRY_RANGE_GALLERY), CSize(150, 170));
  auto* pKeyword =
      static_cast<CTKControlEdit*>(pEnquiry->AddByType(TKControlType::Edit, IDC_ENQUIRY_KEYWORD, CString(), 1));
  pKeyword->SetWidth(120);
  pKeyword->SetEditHint(u"Enter enquiry keyword");
  pKeyword->SetEditText(CString());
  if (CTKControl* pSearch = pEnquiry->GetAt(2)) pSearch->SetWidth(120);

  // The settings: the reminder pop-ups and the skin. Their combos choose
  // only from their galleries.
  CTKRibbonTab* pSettings = m_pRibbonBar->AddTab(ID_TAB_SETTINGS);
  CTKRibbonGroup* pPopup = pSettings->AddGroup(ID_GROUP_POPUP);
  pPopup->SetControlsCentering(TRUE);
  auto addCombo = [&](CTKRibbonGroup* pGroup, int nBefore, int nId, int nWidth, TKButtonStyle style, int nGalleryId,
                      CTKControlGalleryItems* pItems, CSize szGallery, const CString& strText) {
    auto* pCombo =
        static_cast<CTKControlComboBox*>(pGroup->AddByType(TKControlType::ComboBox, nId, CString(), nBefore));
    // A field the user cannot type in: the text comes from the gallery.
    pCombo->SetDropDownStyle(TRUE);
    pCombo->SetEditStyle(pCombo->GetEditStyle() | ES_READONLY);
    pCombo->SetWidth(nWidth);
    pCombo->SetStyle(style);
    AttachGallery(pBars, pCombo, nGalleryId, pItems, szGallery);
    pCombo->SetEditText(strText);
    return pCombo;
  };
  auto addEdit = [](CTKRibbonGroup* pGroup, int nBefore, int nId, int nWidth, const CString& strText) {
    auto* pEdit = static_cast<CTKControlEdit*>(pGroup->AddByType(TKControlType::Edit, nId, CString(), nBefore));
    pEdit->SetWidth(nWidth);
    pEdit->SetStyle(TKButtonStyle::Caption);
    pEdit->SetEditText(strText);
    return pEdit;
  };
  // The tool bar brought the Sound button; the fields stand around it.
  addCombo(pPopup, 0, ID_POP_STYLE, 120, TKButtonStyle::Caption, ID_POP_STYLE_GALLERY,
           m_galleries.Items(ID_POP_STYLE_GALLERY), CSize(120, 190), m_popupSettings.m_popStyle);
  addEdit(pPopup, 1, ID_POP_DURATION, 120, m_popupSettings.m_popTime);
  addEdit(pPopup, 2, ID_POP_TRANSPARENCY, 110, m_popupSettings.m_popTran)->SetBeginGroup(TRUE);
  if (CTKControl* pSound = pPopup->GetAt(3)) pSound->SetWidth(110);
  addCombo(pPopup, -1, ID_POP_EFFECT, 110, TKButtonStyle::Caption, ID_POP_EFFECT_GALLERY,
           m_galleries.Items(ID_POP_EFFECT_GALLERY), CSize(110, 80), m_popupSettings.m_animateStyle)
      ->SetBeginGroup(TRUE);
  addCombo(pPopup, -1, ID_POP_SPEED, 110, TKButtonStyle::Caption, ID_POP_SPEED_GALLERY,
           m_galleries.Items(ID_POP_SPEED_GALLERY), CSize(110, 60), m_popupSettings.m_animateSpeed);
  // The text-message settings have no menu any more: their button closes
  // the group.
  pPopup->AddByType(TKControlType::Button, ID_MESSAGE_SETUP)->SetBeginGroup(TRUE);

  CTKRibbonGroup* pSkin = pSettings->AddGroup(ID_GROUP_SKIN);
  pSkin->SetControlsCentering(TRUE);
  addCombo(pSkin, -1, ID_SKIN_STYLE, 170, TKButtonStyle::IconAndCaption, ID_SKIN_STYLE_GALLERY,
           m_galleries.Items(ID_SKIN_STYLE_GALLERY), CSize(170, 150), m_popupSettings.m_skinStyle);
  addCombo(pSkin, -1, ID_SKIN_SIZE, 170, TKButtonStyle::IconAndCaption, ID_SKIN_SIZE_GALLERY,
           m_galleries.Items(ID_SKIN_SIZE_GALLERY), CSize(170, 70), m_popupSettings.m_skinSize);

  // On the tab row, at the right: Help, then the minimise buttons.
  CTKControls* pControls = m_pRibbonBar->GetControls();
  CTKControlPopup* pHelp = AddPopup(pControls, TKControlType::Popup, ID_HELP_POPUP, PopupBarOfMenu(pBars, IDR_HELP_MENU));
  pHelp->SetCaption(u"Help");
  for (int nId : {ID_RIBBON_EXPAND, ID_RIBBON_MINIMIZE}) {
    CTKControl* pButton = pControls->AddByType(TKControlType::Button, nId);
    pButton->SetStyle(TKButtonStyle::Icon);
  }
  for (int nId : {ID_HELP_POPUP, ID_RIBBON_EXPAND, ID_RIBBON_MINIMIZE})
    if (CTKControl* pControl = pControls->FindControl(nId))
      pControl->SetFlags(pControl->GetFlags() | kTKControlFlagRightAlign);

  // A group reduced to its button shows the group's own icon.
  for (int t = 0; t < m_pRibbonBar->GetTabCount(); ++t) {
    CTKRibbonGroups* pGroups = m_pRibbonBar->GetTab(t)->GetGroups();
    for (int g = 0; g < pGroups->GetCount(); ++g)
      if (pGroups->GetAt(g)->GetIconId() <= 0) pGroups->GetAt(g)->SetIconId(pGroups->GetAt(g)->GetID());
  }

  // Each command's caption is its string's (shown until now from the
  // tooltip part); menus that share the command do not replace it.
  CTKControlActions* pActions = pBars->GetActions();
  for (int i = 0; pActions && i < pActions->GetCount(); ++i) {
    CTKControlAction* pAction = pActions->GetAt(i);
    if (pAction->GetCaption().IsEmpty() && !pAction->GetTooltip().IsEmpty()) pAction->SetCaption(pAction->GetTooltip());
  }

  // The ribbon draws the frame in the ribbon look. The new frame resizes
  // the client area, which would lay the frame (and the whole ribbon) out
  // now; the frame is laid out once the build is done instead (by the
  // frame's creation, or at its next idle time, which the ribbon asks for).
  if (CTKPaintManager::GetCurrent() &&
      CTKPaintManager::GetCurrent()->GetThemeNumber() == TKPaintTheme::Ribbon) {
    const BOOL bHeld = m_bHoldLayout;
    const BOOL bAsked = m_bLayoutHeld;
    m_bHoldLayout = TRUE;
    m_bLayoutHeld = FALSE;
    m_pRibbonBar->EnableFrameTheme();
    if (!bHeld && m_bLayoutHeld) m_nIdleFlags |= idleLayout;
    m_bHoldLayout = bHeld;
    m_bLayoutHeld = m_bLayoutHeld || bAsked;
  }
  return TRUE;
}

// ---- the ribbon's stored form ----

namespace {

// The ribbon's section below the bars' own; a store written by a frame
// that had the ribbon says so, and no other store is read into it.
constexpr const char16_t* kRibbonSection = u"Ribbon";
constexpr const char16_t* kRibbonStoredKey = u"RibbonStored";

}  // namespace

void CMainFrame::SaveCommandBars(LPCTSTR lpszProfileName) {
  CTKCommandBars* pBars = GetCommandBars();
  if (!pBars) return;
  pBars->SaveOptions(lpszProfileName);
  // Refused bars the user left as the program made them stay stored as
  // they were.
  if (ShouldStore(RefusedPart::CommandBars)) pBars->SaveBarState(lpszProfileName);
  pBars->GetShortcutManager()->SaveShortcuts(lpszProfileName);
  if (!m_pRibbonBar || !ShouldStore(RefusedPart::Ribbon)) return;
  CTKPropExchangeProfileSection root(FALSE, lpszProfileName);
  if (!root.GetExchange()) return;
  CTKPropExchangeSection px(root->GetSection(kRibbonSection));
  // Controls removed since the last save leave nothing behind.
  px->EmptySection();
  px->m_pOwner = GetCommandBars();
  int nStored = 1;
  const int nNone = 0;
  px->ExchangeProp(kRibbonStoredKey, VT_I4, &nStored, &nNone);
  m_pRibbonBar->DoPropExchange(px);
}

void CMainFrame::LoadCommandBars(LPCTSTR lpszProfileName, BOOL bSilent) {
  CTKMDIFrameWnd::LoadCommandBars(lpszProfileName, bSilent);
  if (GetCommandBars() && !GetCommandBars()->GetStateProblem().IsEmpty())
    NoteRefused(RefusedPart::CommandBars, lpszProfileName);
  if (!m_pRibbonBar) return;
  CTKPropExchangeProfileSection root(TRUE, lpszProfileName);
  if (!root.GetExchange()) return;
  CTKPropExchangeSection px(root->GetSection(kRibbonSection));
  px->m_pOwner = GetCommandBars();
  int nStored = 0;
  const int nNone = 0;
  px->ExchangeProp(kRibbonStoredKey, VT_I4, &nStored, &nNone);
  if (nStored != 1) return;
  // The ribbon reads its whole store before it changes: a damaged one
  // leaves the program's ribbon as built.
  try {
    m_pRibbonBar->DoPropExchange(px);
    // An entry left out with its neighbours kept is refused all the same:
    // kept aside, told, and not erased by the next close.
    if (!m_pRibbonBar->GetLoadProblem().IsEmpty())
      NoteRefused(RefusedPart::Ribbon, CString(lpszProfileName) + u"\\" + kRibbonSection);
  } catch (CException* e) {
    e->Delete();
    OutputDebugStringW(u"The ribbon's stored state was not loaded: it is damaged.\n");
    NoteRefused(RefusedPart::Ribbon, CString(lpszProfileName) + u"\\" + kRibbonSection);
  }
  m_pRibbonBar->OnRecalcLayout();
}

// ---- the mini tool bar and the context menu ----

void CMainFrame::CreateMiniToolBar() {
  CTKCommandBars* pBars = GetCommandBars();
  m_pMiniToolBar = CTKMiniToolBar::CreateMiniToolBar(pBars);
  m_pMiniToolBar->SetBarID(ID_MINIBAR);
  m_pMiniToolBar->SetTitle(u"MiniBar");
  CTKControls* pControls = m_pMiniToolBar->GetControls();
  auto* pFace = static_cast<CTKControlComboBox*>(pControls->AddByType(TKControlType::ComboBox, ID_MINIBAR_FONTFACE));
  pFace->SetDropDownStyle(TRUE);
  pFace->EnableAutoComplete(TRUE);
  pFace->SetWidth(64);
  AttachGallery(pBars, pFace, ID_GALLERY_FONTFACE, m_galleries.Items(ID_GALLERY_FONTFACE), CSize(290, 508));
  auto* pSize = static_cast<CTKControlComboBox*>(pControls->AddByType(TKControlType::ComboBox, ID_MINIBAR_FONTSIZE));
  pSize->SetDropDownStyle(TRUE);
  pSize->SetWidth(45);
  AttachGallery(pBars, pSize, ID_GALLERY_FONTSIZE, m_galleries.Items(ID_GALLERY_FONTSIZE), CSize(42, 272));
  pControls->AddByType(TKControlType::Button, ID_FONT_GROW);
  pControls->AddByType(TKControlType::Button, ID_FONT_SHRINK);
  AddPopup(pControls, TKControlType::ButtonPopup, ID_CHANGE_STYLES, PopupBarOfMenu(pBars, ID_CHANGE_STYLES));
  for (int nId : {ID_FORM_IDLE_7608, ID_FORMAT_PAINTER, ID_TEXT_BOLD, ID_TEXT_ITALIC, ID_TEXT_CENTER,
                  ID_TEXT_HIGHLIGHT, ID_TEXT_COLOR, ID_TEXT_BULLETS})
    pControls->AddByType(TKControlType::Button, nId);
  pControls->CreateOriginalControls();
  pBars->GetContextMenus()->AddPopup(m_pMiniToolBar);
  m_pMiniToolBar->SetMRUWidth(180);

  // The context menu. Its items share their commands' actions with the
  // ribbon, whose captions those keep: each item shows its menu text as a
  // caption of its own.
  CMenu menu;
  CMenu* pSubMenu = menu.LoadMenu(IDR_CONTEXT_MENU) ? menu.GetSubMenu(0) : nullptr;
  if (!pSubMenu) return;
  CTKPopupBar* pContext = CTKPopupBar::CreatePopupBar(pBars);
  pContext->GetControls()->LoadMenu(pSubMenu);
  for (int i = 0; i < pContext->GetControlCount(); ++i) {
    CTKControl* pItem = pContext->GetControl(i);
    CString strText;
    // Separators take no control of the bar: items are matched by id.
    for (UINT k = 0; k < static_cast<UINT>(pSubMenu->GetMenuItemCount()); ++k)
      if (pItem->GetID() > 0 && pSubMenu->GetMenuItemID(static_cast<int>(k)) == static_cast<UINT>(pItem->GetID()))
        pSubMenu->GetMenuString(k, strText, MF_BYPOSITION);
    if (!strText.IsEmpty()) pItem->SetCaption(strText);
  }
  pContext->SetBarID(IDR_CONTEXT_MENU);
  pContext->SetTitle(u"Context Menu");
  pContext->GetControls()->CreateOriginalControls();
  pBars->GetContextMenus()->AddPopup(pContext);
}

CTKPopupBar* CMainFrame::GetContextMenu() const {
  CTKCommandBars* pBars = const_cast<CMainFrame*>(this)->GetCommandBars();
  return pBars ? dynamic_cast<CTKPopupBar*>(pBars->GetContextMenus()->FindBar(IDR_CONTEXT_MENU)) : nullptr;
}

void CMainFrame::ShowContextMenu(CPoint ptScreen) {
  CTKPopupBar* pMenu = GetContextMenu();
  if (!m_pMiniToolBar || !pMenu) return;
  // The bars are held while they run: a command may close the frame.
  const CTKRefPtr holdMiniToolBar(m_pMiniToolBar);
  const CTKRefPtr holdMenu(pMenu);
  m_pMiniToolBar->TrackMiniBarWithContextMenu(pMenu, TPM_RIGHTBUTTON, ptScreen.x, ptScreen.y);
}

void CMainFrame::OnContextMenu(CWnd* pWnd, CPoint point) {
  // The empty documents' area offers the context menu; everything else
  // keeps its own.
  if (!pWnd || pWnd->GetSafeHwnd() != m_hWndMDIClient) {
    Default();
    return;
  }
  if (point.x == -1 && point.y == -1) {
    CRect rc;
    ::GetWindowRect(m_hWndMDIClient, &rc);
    point = rc.CenterPoint();
  }
  ShowContextMenu(point);
}

// ---- controls made from menus ----

LRESULT CMainFrame::OnCreateControl(WPARAM, LPARAM lParam) {
  auto* pRequest = reinterpret_cast<TK_CREATECONTROL_REQUEST*>(lParam);
  if (!pRequest) return 0;
  CTKCommandBars* pBars = GetCommandBars();
  auto gallery = [&](CTKControlGalleryItems* pItems, CSize size, GalleryResize resize) {
    if (!pItems) return FALSE;
    pRequest->pControl = NewGallery(pItems, size, resize);
    return TRUE;
  };
  switch (pRequest->nID) {
    case ID_GALLERY_STYLESET:
      return gallery(m_galleries.Items(ID_GALLERY_STYLESET), CSize(200, 156), GalleryResize::Both);
    case ID_GALLERY_THEMECOLORS:
      return gallery(m_galleries.Items(ID_GALLERY_THEMECOLORS), CSize(200, 182), GalleryResize::None);
    case ID_GALLERY_BACKCOLOR:
      if (!gallery(m_galleries.Items(ID_GALLERY_BACKCOLOR), CSize(150, 92), GalleryResize::None)) return 0;
      static_cast<CTKControlGallery*>(pRequest->pControl)->SetShowScrollBar(FALSE);
      return 1;
    case ID_GALLERY_THEMEFONTS:
      if (!gallery(m_galleries.Items(ID_GALLERY_THEMEFONTS), CSize(250, 322), GalleryResize::None)) return 0;
      if (pRequest->pCommandBar) pRequest->pCommandBar->SetAnimationEnabled(TRUE);
      return 1;
    case ID_GALLERY_STYLES:
      return gallery(m_galleries.Items(ID_GALLERY_STYLES), CSize(307, 170), GalleryResize::Both);
    case ID_GALLERY_SHAPES:
      return gallery(m_galleries.Items(ID_GALLERY_SHAPES), CSize(200, 200), GalleryResize::Both);
    case ID_RECENT_FILES: pRequest->pControl = new CTKRibbonControlSystemRecentFileList(); return 1;
    case ID_APP_EXIT:
    case ID_APP_OPTIONS: pRequest->pControl = new CTKRibbonControlSystemPopupBarButton(); return 1;
    case ID_BUTTON_POPUP: pRequest->controlType = TKControlType::ButtonPopup; return 1;
    case ID_SPLIT_POPUP: pRequest->controlType = TKControlType::SplitButtonPopup; return 1;
    case ID_PAGE_MESSAGES: {
      // The application menu's page of the text messages.
      const auto pPage = CTKRefPtr<CTKPopupBar>::Adopt(PageOfMenu(pBars, IDR_MESSAGES_PAGE, ID_MESSAGES_LABEL));
      if (!pPage) return 0;
      auto* pPopup = CTKControlPopup::CreateControlPopup(TKControlType::ButtonPopup);
      pPopup->SetFlags(pPopup->GetFlags() | kTKControlFlagManualUpdate);
      pPopup->SetCommandBar(pPage.Get());
      pRequest->pControl = pPopup;
      return 1;
    }
    case ID_FILE_SAVE_AS: {
      // Only as the sixth item of its menu: the application menu's Save As.
      if (pRequest->nIndex != 5) return 0;
      const auto pPage = CTKRefPtr<CTKPopupBar>::Adopt(PageOfMenu(pBars, IDR_SAVEAS_PAGE, ID_SAVEAS_LABEL));
      if (!pPage) return 0;
      auto* pPopup = CTKControlPopup::CreateControlPopup(TKControlType::SplitButtonPopup);
      pPopup->SetCommandBar(pPage.Get());
      pRequest->pControl = pPopup;
      return 1;
    }
    default: break;
  }
  const int nId = pRequest->nID;
  if ((nId >= ID_STYLE_FIRST && nId <= ID_STYLE_LAST) || (nId >= ID_FONT_SYSTEM && nId <= ID_FONT_EXTRA)) {
    pRequest->controlType = TKControlType::RadioButton;
    return 1;
  }
  return 0;
}

// ---- handlers ----

LRESULT CMainFrame::OnControlNotify(WPARAM wParam, LPARAM lParam) {
  const auto* pNotify = reinterpret_cast<const TK_NMCONTROL*>(lParam);
  if (wParam == TK_ID_RIBBONCONTROLTAB && pNotify && m_pRibbonBar &&
      pNotify->hdr.code == static_cast<UINT>(kTKRibbonNotifyTabChanged))
    // The ribbon would lay the new tab's groups out only at the frame's
    // next layout, after painting the tab without them: they are placed
    // (and painted) now.
    m_pRibbonBar->RecalcRibbonLayout();
  return 0;
}

LRESULT CMainFrame::OnRibbonContextMenu(WPARAM, LPARAM lParam) {
  // Offered, the command would do nothing: the customise dialog is not
  // built. Add, Remove and the command list customise the toolbar.
  auto* pMenu = reinterpret_cast<CTKPopupBar*>(lParam);
  CTKControls* pItems = pMenu ? pMenu->GetControls() : nullptr;
  for (int i = 0; pItems && i < pItems->GetCount(); ++i)
    if (pItems->GetAt(i)->GetID() == static_cast<int>(TK_ID_RIBBONCUSTOMIZE_MORE)) pItems->GetAt(i)->SetVisible(FALSE);
  return 0;
}

void CMainFrame::OnToggleRibbon() {
  if (m_pRibbonBar) m_pRibbonBar->SetMinimized(!m_pRibbonBar->IsMinimized());
}

namespace {

// Shows or hides the control an update is for.
void ShowUpdatedControl(CCmdUI* pCmdUI, BOOL bShow) {
  pCmdUI->Enable(TRUE);
  if (auto* pBarUI = dynamic_cast<CTKCommandBar::CCommandBarCmdUI*>(pCmdUI); pBarUI && pBarUI->m_pControl)
    if (pBarUI->m_pControl->IsVisible() != bShow) {
      pBarUI->m_pControl->SetVisible(bShow);
      pBarUI->m_pControl->DelayLayout();
    }
}

}  // namespace

void CMainFrame::OnUpdateRibbonMinimize(CCmdUI* pCmdUI) {
  ShowUpdatedControl(pCmdUI, m_pRibbonBar && !m_pRibbonBar->IsMinimized());
}

void CMainFrame::OnUpdateRibbonExpand(CCmdUI* pCmdUI) {
  ShowUpdatedControl(pCmdUI, m_pRibbonBar && m_pRibbonBar->IsMinimized());
}

void CMainFrame::OnGalleryChosen(UINT nId, NMHDR* pNMHDR, LRESULT* pResult) {
  const auto* pNotify = reinterpret_cast<const TK_NMCONTROL*>(pNMHDR);
  auto* pGallery = pNotify ? dynamic_cast<CTKControlGallery*>(pNotify->pControl) : nullptr;
  if (pGallery)
    if (CTKControlGalleryItem* pItem = pGallery->GetItem(pGallery->GetSelectedItem()))
      m_galleries.Choose(nId, pItem->GetID());
  *pResult = 1;
}

void CMainFrame::OnUpdateGallery(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TRUE);
  auto* pBarUI = dynamic_cast<CTKCommandBar::CCommandBarCmdUI*>(pCmdUI);
  auto* pGallery = pBarUI ? dynamic_cast<CTKControlGallery*>(pBarUI->m_pControl) : nullptr;
  const std::optional<int> checked = m_galleries.CheckedItem(pCmdUI->m_nID);
  if (!pGallery || !checked) return;
  if (pGallery->GetCheckedItem() == *checked) return;
  pGallery->SetCheckedItem(*checked);
  // The styles gallery shows the style now checked.
  if (pCmdUI->m_nID == ID_GALLERY_STYLES)
    for (int i = 0; i < pGallery->GetItemCount(); ++i)
      if (pGallery->GetItem(i)->GetID() == *checked) pGallery->EnsureVisible(i);
}

void CMainFrame::OnUpdateEnable(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void CMainFrame::OnIgnoredCommand(UINT) {}

void CMainFrame::OnUpdateDisable(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
