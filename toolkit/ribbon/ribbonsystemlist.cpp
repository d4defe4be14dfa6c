/*
 * Paints the entries and headings of the application menu's lists, and rebuilds the recent-file
 * entries whenever their menu is laid out. Each kind of entry draws through DrawItem, and the one
 * with a pin shortens the text and uses a selected value of its own to tell pin from row.
 * OnCalcDynamicSize removes the file entries it finds after its heading and adds new ones from the
 * application's list. A click on a pin runs from OnLButtonUp through the virtual SetChecked to
 * that list, so the next layout shows the same mark.
 */
#include "toolkit/ribbon/ribbonsystemlist.h"

#include <algorithm>

#include "platform/framework/afxapp.h"
#include "platform/framework/afxgdi.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/propexchangeschema.h"
#include "toolkit/ribbon/pinablerecentfilelist.h"
#include "toolkit/ribbon/ribbonpaintmanager.h"
#include "toolkit/ribbon/ribbonres.h"
#include "toolkit/themes/paintmanager.h"

IMPLEMENT_SERIAL(CTKRibbonControlSystemPopupBarListItem, CTKControlButton, VERSIONABLE_SCHEMA | kTKSchemaCurrent)
IMPLEMENT_SERIAL(CTKRibbonControlSystemPopupBarPinableListItem, CTKRibbonControlSystemPopupBarListItem,
                 VERSIONABLE_SCHEMA | kTKSchemaCurrent)
IMPLEMENT_SERIAL(CTKRibbonControlSystemPopupBarListCaption, CTKControl, VERSIONABLE_SCHEMA | kTKSchemaCurrent)
IMPLEMENT_SERIAL(CTKRibbonControlSystemRecentFileList, CTKRibbonControlSystemPopupBarListCaption,
                 VERSIONABLE_SCHEMA | kTKSchemaCurrent)

namespace {

// The pictures of the pin, in the order of the bitmap.
constexpr UINT kPinImageIds[] = {1, 2, 3};
constexpr UINT kPinnedImage = 1;
constexpr UINT kUnpinnedImage = 2;
constexpr int kIconSize = 16;
constexpr int kTextIndent = 7;
// Prefix processing stays on, so a doubled ampersand shows as one; the recent-file captions are
// built for that.
constexpr UINT kItemTextFormat = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;

// Gives null when the control has no paint manager or one of another type, so callers test the
// result before they draw.
CTKPaintManager* ThemeOf(const CTKControl* pControl) {
  return dynamic_cast<CTKPaintManager*>(pControl->GetPaintManager());
}

// The selected value is folded to 0 or 1, so the pin's 5 reaches the theme as plain selected.
// Checked is held at 0: a pinned entry shows its state by the pin picture, not by a checked
// background.
TKControlStates StatesOf(CTKControl* pControl) {
  TKControlStates states;
  states.nSelected = pControl->GetSelected() ? 1 : 0;
  states.nPressed = pControl->GetPressed();
  states.nEnabled = pControl->GetEnabled();
  states.nChecked = 0;
  return states;
}

// The file name without its folders.
CString FileTitle(const CString& strPath) {
  const int nSlash = std::max(strPath.ReverseFind(u'/'), strPath.ReverseFind(u'\\'));
  return nSlash >= 0 ? CString(strPath.Mid(nSlash + 1)) : strPath;
}

}  // namespace

// ---- list entries ----

CTKRibbonControlSystemPopupBarListItem::CTKRibbonControlSystemPopupBarListItem() {
  m_controlType = TKControlType::Button;
}

CSize CTKRibbonControlSystemPopupBarListItem::GetSize(CDC*) { return CSize(kWidth, kHeight); }

void CTKRibbonControlSystemPopupBarListItem::Draw(CDC* pDC) { DrawItem(pDC, TRUE, m_rcControl.right); }

// The text limit is separate from the entry's rectangle: with a pin the background may span the
// full width while the caption stops before the pin.
void CTKRibbonControlSystemPopupBarListItem::DrawItem(CDC* pDC, BOOL bBackground, int nTextRight) {
  CTKPaintManager* pTheme = ThemeOf(this);
  if (!pTheme) return;
  const CRect rc = m_rcControl;
  const TKControlStates states = StatesOf(this);
  if (bBackground) pTheme->DrawRectangle(pDC, rc, states, TKBarType::Popup, TKBarPosition::Popup);
  pDC->SetTextColor(pTheme->GetRectangleTextColor(states, TKBarType::Popup, TKBarPosition::Popup));
  pDC->SetBkMode(TRANSPARENT);
  // With an icon the text starts at 7 + 16 + 4 = 27 from the left edge; without one it starts at
  // 7, as no icon column is kept free.
  int x = rc.left + kTextIndent;
  if (CTKImageManagerIcon* pIcon = GetIconId() > 0 ? GetImage(kIconSize) : nullptr) {
    pTheme->DrawImage(pDC, CPoint(x, rc.top + (rc.Height() - kIconSize) / 2), CSize(kIconSize, kIconSize), pIcon,
                      states, FALSE);
    x += kIconSize + 4;
  }
  CString strCaption = GetCaption();
  // "&1 name": the number with its mnemonic, then the name in its column.
  if (m_bNumbered && strCaption.GetLength() >= 3 && strCaption[0] == u'&' && strCaption[2] == u' ') {
    // For "&3 Report" this draws an underlined 3 and leaves "Report". The step to the name uses
    // the width of "0", not of the digit shown, so the names line up.
    CRect rcNumber(x, rc.top, nTextRight, rc.bottom);
    pDC->DrawText(strCaption.Left(2), &rcNumber, DT_SINGLELINE | DT_VCENTER);
    strCaption = strCaption.Mid(3);
    x += static_cast<int>(pDC->GetTextExtent(CString(u"0")).cx) + kTextIndent;
  }
  CRect rcText(x, rc.top, nTextRight, rc.bottom);
  pDC->DrawText(strCaption, &rcText, kItemTextFormat);
}

void CTKRibbonControlSystemPopupBarListItem::Copy(CTKControl* pSource, BOOL bRecursive) {
  CTKControlButton::Copy(pSource, bRecursive);
  // A source of another type leaves the flag as it is.
  if (auto* pItem = dynamic_cast<CTKRibbonControlSystemPopupBarListItem*>(pSource)) m_bNumbered = pItem->m_bNumbered;
}

// ---- entries with a pin ----

CTKRibbonControlSystemPopupBarPinableListItem::CTKRibbonControlSystemPopupBarPinableListItem()
    : m_pPinImages(CTKRefPtr<CTKImageManager>::Adopt(new CTKImageManager())) {
  // The mask colour must be set before the bitmap is loaded; the former one is put back once the
  // pictures are in.
  const COLORREF clrOld = m_pPinImages->SetMaskColor(RGB(255, 0, 255));
  m_pPinImages->SetIconsFromBitmapResource(TK_IDB_RIBBONPIN, kPinImageIds, static_cast<int>(std::size(kPinImageIds)),
                                           kIconSize, kIconSize);
  m_pPinImages->SetMaskColor(clrOld);
}

CTKRibbonControlSystemPopupBarPinableListItem::~CTKRibbonControlSystemPopupBarPinableListItem() {
  m_pPinImages.Reset();
}

// Drawing, text limit and hit tests share this rectangle. For an entry from 0 to 300 it covers x
// 272 to 299.
CRect CTKRibbonControlSystemPopupBarPinableListItem::GetPinRect() const {
  return CRect(m_rcControl.right - kPinWidth, m_rcControl.top, m_rcControl.right, m_rcControl.bottom);
}

void CTKRibbonControlSystemPopupBarPinableListItem::Draw(CDC* pDC) {
  const BOOL bOverPin = m_nSelected == kSelectedPin;
  if (bOverPin) {
    // Only the pin lights up; the entry itself stays plain.
    if (CTKPaintManager* pTheme = ThemeOf(this)) {
      TKControlStates states = StatesOf(this);
      pTheme->DrawRectangle(pDC, GetPinRect(), states, TKBarType::Popup, TKBarPosition::Popup);
    }
    // DrawItem takes its text colour from the selected state, so the state is cleared for the call
    // and then put back; otherwise the entry's text would light up with the pin.
    const int nSelected = m_nSelected;
    m_nSelected = 0;
    DrawItem(pDC, FALSE, GetPinRect().left);
    m_nSelected = nSelected;
  } else {
    DrawItem(pDC, TRUE, GetPinRect().left);
  }
  const UINT nImage = GetChecked() ? kPinnedImage : kUnpinnedImage;
  // Starting 22 from the right, the 16-pixel picture has 6 pixels on either side within the 28 of
  // the pin.
  if (CTKImageManagerIcon* pPin = m_pPinImages->LookupIcon(nImage, kIconSize))
    pPin->DrawNormal(pDC, CPoint(m_rcControl.right - 22, m_rcControl.CenterPoint().y - 8), CSize(kIconSize, kIconSize));
}

BOOL CTKRibbonControlSystemPopupBarPinableListItem::SetSelected(int nSelected) {
  // The call brings no point, so the pointer is looked up and turned into the bar's client
  // coordinates, in which the entry's rectangle is kept. Other selected values, such as the
  // keyboard's, pass unchanged.
  if (nSelected == kTKSelectedMouse && m_pParent && m_pParent->GetSafeHwnd()) {
    CPoint point;
    ::GetCursorPos(&point);
    m_pParent->ScreenToClient(&point);
    if (GetPinRect().PtInRect(point)) nSelected = kSelectedPin;
  }
  return CTKRibbonControlSystemPopupBarListItem::SetSelected(nSelected);
}

void CTKRibbonControlSystemPopupBarPinableListItem::OnMouseMove(CPoint point) {
  const BOOL bOverPin = GetPinRect().PtInRect(point);
  // Repaints only when the pointer crosses the pin's edge, not on each move. A point outside the
  // whole entry changes nothing here.
  if (bOverPin && m_nSelected != kSelectedPin) {
    m_nSelected = kSelectedPin;
    RedrawParent(FALSE);
  } else if (!bOverPin && m_nSelected == kSelectedPin && m_rcControl.PtInRect(point)) {
    m_nSelected = 1;
    RedrawParent(FALSE);
  }
}

void CTKRibbonControlSystemPopupBarPinableListItem::OnLButtonDown(CPoint point) {
  // The base class does not see a press on the pin, so it starts no click of the entry.
  if (GetPinRect().PtInRect(point)) {
    m_nSelected = kSelectedPin;
    return;
  }
  CTKRibbonControlSystemPopupBarListItem::OnLButtonDown(point);
}

void CTKRibbonControlSystemPopupBarPinableListItem::OnLButtonUp(CPoint point) {
  if (!GetPinRect().PtInRect(point)) {
    CTKRibbonControlSystemPopupBarListItem::OnLButtonUp(point);
    return;
  }
  // The pin changes; the entry does not run.
  SetChecked(GetChecked() ? 0 : 1);
  RedrawParent(FALSE);
}

// ---- list headings ----

CTKRibbonControlSystemPopupBarListCaption::CTKRibbonControlSystemPopupBarListCaption() {
  m_controlType = TKControlType::Label;
  m_dwFlags = kCaptionFlags;
}

CSize CTKRibbonControlSystemPopupBarListCaption::GetSize(CDC*) { return CSize(kWidth, kHeight); }

void CTKRibbonControlSystemPopupBarListCaption::Draw(CDC* pDC) {
  CTKPaintManager* pTheme = ThemeOf(this);
  if (!pTheme) return;
  const CRect rc = m_rcControl;
  CFont* pOld = pDC->SelectObject(pTheme->GetRegularBoldFont());
  pDC->SetTextColor(pTheme->GetRectangleTextColor(TKControlStates(), TKBarType::Popup, TKBarPosition::Popup));
  pDC->SetBkMode(TRANSPARENT);
  CRect rcText(rc.left + kTextIndent, rc.top + 4, rc.right, rc.bottom - 5);
  pDC->DrawText(GetCaption(), &rcText, DT_SINGLELINE);
  // The font goes back before the early return below, or the DC would keep the bold one.
  if (pOld) pDC->SelectObject(pOld);
  auto* pRibbonPaint = static_cast<CTKRibbonPaintManager*>(pTheme->GetRibbonPaintManager());
  if (!pRibbonPaint) return;
  const COLORREF clrShadow = pRibbonPaint->GetRecentFileListEdgeShadow();
  const COLORREF clrHighlight = pRibbonPaint->GetRecentFileListEdgeHighLight();
  // In a heading 27 high the two lines lie at y 21 and 22. Either is left out when its colour is
  // none.
  if (clrShadow != CTKPaintManagerColor::kNone) pDC->FillSolidRect(rc.left, rc.bottom - 6, rc.Width(), 1, clrShadow);
  if (clrHighlight != CTKPaintManagerColor::kNone)
    pDC->FillSolidRect(rc.left, rc.bottom - 5, rc.Width(), 1, clrHighlight);
}

// ---- the recent files ----

CTKRibbonControlSystemRecentFileList::CControlFileItem::CControlFileItem() { m_bNumbered = TRUE; }

CTKRibbonControlSystemRecentFileList::CControlPinableFileItem::CControlPinableFileItem(CTKPinableRecentFileList* pList,
                                                                                       int nIndex)
    : m_pList(pList), m_nIndex(nIndex) {
  m_bNumbered = TRUE;
}

// The pointers are compared before the list is used, so an entry whose list is no longer the
// application's changes only its own mark.
void CTKRibbonControlSystemRecentFileList::CControlPinableFileItem::SetChecked(int nChecked) {
  CTKRibbonControlSystemPopupBarPinableListItem::SetChecked(nChecked);
  // The list is the application's: it may have been replaced meanwhile.
  if (m_pList && m_pList == GetRecentFileList()) m_pList->SetPinned(m_nIndex, nChecked != 0);
}

CRecentFileList* CTKRibbonControlSystemRecentFileList::GetRecentFileList() {
  CWinApp* pApp = AfxGetApp();
  return pApp ? pApp->m_pRecentFileList : nullptr;
}

void CTKRibbonControlSystemRecentFileList::OnCalcDynamicSize(DWORD) {
  CRecentFileList* pList = GetRecentFileList();
  CTKControls* pControls = GetControls();
  if (!pList || pList->GetSize() == 0 || !pControls) return;
  const int nSize = pList->GetSize();
  const int nIndex = GetIndex();
  // The entries inserted last time: the ids [57616, 57616 + size).
  while (CTKControl* pNext = pControls->GetAt(nIndex + 1)) {
    // Stops at the first control outside the range, so what follows the files in the menu stays.
    // With four files the range is 57616 to 57619.
    if (pNext->GetID() < kFirstFileId || pNext->GetID() >= kFirstFileId + nSize) break;
    pControls->Remove(pNext);
  }
  // While customising, the old entries are gone and no new ones are added; the heading alone is
  // shown and enabled.
  if (IsCustomizeMode()) {
    SetHideFlag(kTKHideGeneric, FALSE);
    SetEnabled(TRUE);
    return;
  }
  auto* pPinable = dynamic_cast<CTKPinableRecentFileList*>(pList);
  // A pinnable list under another section name is treated as a plain one, without pins, own
  // captions or icons.
  if (pPinable && pPinable->m_strSectionName != CTKPinableRecentFileList::kSectionName) pPinable = nullptr;
  for (int n = 0; n < nSize; ++n) {
    const CString strPath = (*pList)[n];
    if (strPath.IsEmpty()) break;
    CTKPinableRecentFileList::CItem* pEntry = pPinable ? pPinable->GetItem(n) : nullptr;
    CString strName = pEntry && !pEntry->strCaption.IsEmpty() ? pEntry->strCaption : FileTitle(strPath);
    // Cut before the ampersands are doubled, so the cut cannot split a pair.
    if (strName.GetLength() > kMaxNameLength) strName = strName.Left(kMaxNameLength);
    CTKControl* pItem = pPinable ? static_cast<CTKControl*>(new CControlPinableFileItem(pPinable, n))
                                 : static_cast<CTKControl*>(new CControlFileItem());
    pControls->Add(pItem, kFirstFileId + n, CString(), nIndex + 1 + n, TRUE);
    if (pEntry) {
      pItem->SetChecked(pEntry->bPinned ? 1 : 0);
      pItem->SetIconId(pEntry->nIconId);
    }
    // "R&D.txt" becomes "R&&D.txt" and is drawn as R&D.txt, without a false mnemonic.
    strName.Replace(u"&", u"&&");
    CString strCaption;
    // One digit can be a mnemonic, so the first nine files get "&1 " to "&9 " and the tenth shows
    // its name alone.
    if (n + 1 <= 9) strCaption.Format(u"&%i %s", n + 1, strName.GetString());
    else strCaption = strName;
    pItem->SetCaption(strCaption);
    pItem->SetFlags(kFileItemFlags);
    pItem->SetDescription(strPath);
    pItem->SetParameter(strPath);
    pItem->SetTooltip(CString());
  }
}
