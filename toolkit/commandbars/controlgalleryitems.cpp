/*
 * Keeps the items that galleries show and paints a single item as a label, markup, picture or
 * text. The collection hangs on a command's action, so the galleries of that id share it and are
 * told of changes through the action's controls. A filler can put off making the items; it is
 * taken out before it runs, and change notices from inserting and clearing are held back
 * meanwhile. Items reach their default size, images and markup context through a pointer back to
 * the collection, which is cleared when the collection lets them go.
 */
#include "toolkit/commandbars/controlgalleryitems.h"

#include <algorithm>

#include "platform/framework/afxgdi.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/controlaction.h"
#include "toolkit/commandbars/controlgallery.h"
#include "toolkit/commandbars/gallerypaintmanager.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/resourcemanager.h"
#include "toolkit/markup/markupcontext.h"

namespace {

// Falls back to the stock GUI font when the look's font is missing or has no handle. The fallback
// is a temporary wrapper, to be used at once and not stored.
CFont* FontOr(CFont* pFont) {
  return pFont && pFont->GetSafeHandle() ? pFont
                                         : CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
}

// Vertical centring works only together with the single-line flag. With prefixes off, an ampersand
// in a caption is drawn as it stands.
constexpr UINT kOneLine = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;

}  // namespace

// ---- one item ----

CTKControlGalleryItem::CTKControlGalleryItem() = default;

CTKControlGalleryItem::~CTKControlGalleryItem() { DropMarkup(); }

void CTKControlGalleryItem::DropMarkup() { MarkupReleaseElement(m_pMarkup); }

// A zero width or height means the collection's default: an item of 0 by 40 under a default of 60
// by 20 is 60 by 40. Labels report no width and take only their own height or the label default.
CSize CTKControlGalleryItem::GetSize() {
  if (m_bLabel) return CSize(0, m_nHeight ? m_nHeight : kDefaultLabelHeight);
  const CSize szDefault = m_pItems ? m_pItems->GetItemSize() : CSize(0, CTKControlGalleryItems::kDefaultItemHeight);
  return CSize(m_nWidth ? m_nWidth : szDefault.cx, m_nHeight ? m_nHeight : szDefault.cy);
}

void CTKControlGalleryItem::SetCaption(const CString& strCaption) {
  m_strCaption = strCaption;
  DropMarkup();
  // Parsing needs the collection's context, so an item must know its collection before its caption
  // is set. Otherwise the caption stays plain text.
  if (m_pItems && m_pItems->GetMarkupContext())
    m_pMarkup = MarkupParseText(m_pItems->GetMarkupContext(), strCaption.GetString());
}

CTKImageManagerIcon* CTKControlGalleryItem::GetImage() {
  if (!m_pItems || !m_pItems->GetImageManager()) return nullptr;
  const int nId = m_nImage >= 0 ? m_nImage : m_nId;
  // An image index wins over the id, and 0 is a valid index. Image 0 with id 100 looks up 0, image
  // -1 with id 100 looks up 100, and image -1 with id 0 has no picture.
  if (nId <= 0 && m_nImage < 0) return nullptr;
  return m_pItems->GetImageManager()->LookupIcon(static_cast<UINT>(nId), m_nIconWidth);
}

// The cases are tried in order: label, markup, picture, plain text. Except for labels, the
// background rectangle is painted before the content, since it would otherwise cover it.
void CTKControlGalleryItem::Draw(CDC* pDC, CTKControlGallery* pGallery, CRect rc, BOOL bEnabled, BOOL bSelected,
                                 BOOL bPressed, BOOL bChecked) {
  CTKBarPaintManager* pLook = pGallery->GetPaintManager();
  if (!pLook) return;
  if (m_bLabel) {
    if (CTKControlGalleryPaintManager* pPainter = pLook->GetGalleryPaintManager())
      pPainter->DrawLabel(pDC, rc, m_strCaption);
    return;
  }
  TKControlStates states;
  states.nSelected = bSelected;
  states.nPressed = bPressed;
  states.nEnabled = bEnabled;
  states.nChecked = bChecked;
  pDC->SetBkMode(TRANSPARENT);

  if (m_pMarkup) {
    // The width is zero only if neither the item nor the collection sets one. Such an item is
    // painted as a menu row, one with a width as a button.
    const TKBarType kind = GetSize().cx ? TKBarType::Normal : TKBarType::Popup;
    pLook->DrawRectangle(pDC, rc, states, kind, TKBarPosition::Popup);
    TKControlStates textStates = states;
    // A row's text colour ignores the press, though its rectangle was drawn with it.
    if (kind == TKBarType::Popup) textStates.nPressed = 0;
    const COLORREF clrText = pLook->GetRectangleTextColor(textStates, kind, TKBarPosition::Popup);
    // The context is shared by the collection's items, so font and colour are set again before
    // each rendering; a previous item may have left others there.
    MarkupSetDefaultFont(m_pItems ? m_pItems->GetMarkupContext() : nullptr,
                         static_cast<HFONT>(FontOr(pLook->GetRegularFont())->GetSafeHandle()), clrText);
    CRect rcMarkup(rc);
    rcMarkup.DeflateRect(3, 3);
    MarkupRenderElement(m_pMarkup, pDC->GetSafeHdc(), &rcMarkup);
    return;
  }

  CTKImageManagerIcon* pIcon = GetImage();
  const TKButtonStyle style = pGallery->GetStyle();
  if (pIcon) {
    const CSize szIcon(pIcon->GetWidth(), pIcon->GetHeight());
    CTKImageHandle& image = bEnabled ? pIcon->GetNormalImage() : pIcon->GetDisabledImage();
    const bool bTextBeside = style == TKButtonStyle::IconAndCaption || style == TKButtonStyle::CaptionAndDescription;
    // The picture stands alone, centred, when there is no caption or the gallery's style is none
    // of the three that show text.
    if (m_strCaption.IsEmpty() || (!bTextBeside && style != TKButtonStyle::IconAboveCaption)) {
      pLook->DrawRectangle(pDC, rc, states, TKBarType::Normal, TKBarPosition::Popup);
      pIcon->Draw(pDC, CPoint(rc.CenterPoint().x - szIcon.cx / 2, rc.CenterPoint().y - szIcon.cy / 2), image, szIcon);
      return;
    }
    if (style == TKButtonStyle::IconAboveCaption) {
      pLook->DrawRectangle(pDC, rc, states, TKBarType::Normal, TKBarPosition::Popup);
      pIcon->Draw(pDC, CPoint(rc.CenterPoint().x - szIcon.cx / 2, rc.top + 2), image, szIcon);
      TKControlStates textStates;
      textStates.nSelected = bSelected;
      textStates.nEnabled = bEnabled;
      pDC->SetTextColor(pLook->GetRectangleTextColor(textStates, TKBarType::Popup, TKBarPosition::Popup));
      CFont* pOld = pDC->SelectObject(FontOr(pLook->GetRegularFont()));
      // The picture starts 2 below the top and the caption 4 below the picture: with the top at 10
      // and a picture 32 high, the text begins at 48.
      CRect rcText(rc.left, rc.top + 2 + szIcon.cy + 4, rc.right, rc.bottom);
      pDC->DrawText(m_strCaption, rcText, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
      pDC->SelectObject(pOld);
      return;
    }
    // The icon in a box at the left, the text beside it.
    TKControlStates rowStates;
    // The check is left out of the row's states because it is drawn around the picture instead.
    rowStates.nSelected = bSelected;
    rowStates.nEnabled = bEnabled;
    pLook->DrawRectangle(pDC, rc, rowStates, TKBarType::Popup, TKBarPosition::Popup);
    // The box is at least the row height less 4. A row 24 high with a 16 wide icon gets a box of
    // 20; from a left edge of 10 it spans 12 to 32, and the text starts a third of the icon width
    // further on, at 37.
    const int nBox = std::max(static_cast<int>(szIcon.cx), rc.Height() - 4);
    const CRect rcBox(rc.left + 2, rc.top, rc.left + 2 + nBox, rc.bottom);
    // The check frame must come before the icon, which is drawn on top of it.
    if (bChecked) {
      TKControlStates checkStates;
      checkStates.nChecked = 1;
      checkStates.nEnabled = bEnabled;
      CRect rcCheck(rcBox);
      rcCheck.DeflateRect(2, 2);
      pLook->DrawRectangle(pDC, rcCheck, checkStates, TKBarType::Normal, TKBarPosition::Popup);
    }
    pIcon->Draw(pDC, CPoint(rcBox.CenterPoint().x - szIcon.cx / 2, rc.CenterPoint().y - szIcon.cy / 2), image, szIcon);
    pDC->SetTextColor(pLook->GetRectangleTextColor(rowStates, TKBarType::Popup, TKBarPosition::Popup));
    CRect rcText(rcBox.right + szIcon.cx / 3, rc.top, rc.right, rc.bottom);
    if (style == TKButtonStyle::IconAndCaption) {
      CFont* pOld = pDC->SelectObject(FontOr(pLook->GetRegularFont()));
      pDC->DrawText(m_strCaption, rcText, kOneLine);
      pDC->SelectObject(pOld);
      return;
    }
    CFont* pOld = pDC->SelectObject(FontOr(pLook->GetRegularBoldFont()));
    // Only the height of this sample is used. It is measured with the bold font selected, as that
    // is the title's font, and the description gets what is left below.
    const int nLine = pDC->GetTextExtent(u"XXX").cy;
    CRect rcTitle(rcText.left, rcText.top, rcText.right, rcText.top + nLine);
    pDC->DrawText(m_strCaption, rcTitle, kOneLine);
    // The font replaced here is the bold one and is not kept, so pOld still names the font the
    // context came with.
    pDC->SelectObject(FontOr(pLook->GetRegularFont()));
    CRect rcBody(rcText.left, rcText.top + nLine, rcText.right, rcText.bottom);
    pDC->DrawText(m_strDescription, rcBody, DT_WORDBREAK | DT_NOPREFIX);
    pDC->SelectObject(pOld);
    return;
  }

  TKControlStates rowStates;
  rowStates.nSelected = bSelected;
  rowStates.nEnabled = bEnabled;
  // With no picture to carry the check, the whole row shows it.
  rowStates.nChecked = bChecked;
  pLook->DrawRectangle(pDC, rc, rowStates, TKBarType::Popup, TKBarPosition::Popup);
  pDC->SetTextColor(pLook->GetRectangleTextColor(rowStates, TKBarType::Popup, TKBarPosition::Popup));
  CFont* pOld = pDC->SelectObject(FontOr(pLook->GetRegularFont()));
  CRect rcText(rc.left + 3, rc.top, rc.right, rc.bottom);
  pDC->DrawText(m_strCaption, rcText, kOneLine);
  pDC->SelectObject(pOld);
}

// ---- the collection ----

CTKControlGalleryItems::CTKControlGalleryItems(CTKControlAction* pAction)
    : m_pImageManager(CTKRefPtr<CTKImageManager>::Adopt(new CTKImageManager())), m_pAction(pAction) {}

// Others may still hold references to items, so each loses its pointer to the collection before it
// is released. The items go before the image manager and the markup context they draw on.
CTKControlGalleryItems::~CTKControlGalleryItems() {
  for (INT_PTR i = 0; i < m_arrItems.GetSize(); ++i) {
    m_arrItems[i]->m_pItems = nullptr;
    m_arrItems[i].Reset();
  }
  m_arrItems.RemoveAll();
  m_pImageManager.Reset();
  MarkupReleaseContext(m_pMarkupContext);
}

CTKControlGalleryItems* CTKControlGalleryItems::CreateItems(CTKCommandBars* pCommandBars, int nId) {
  CTKControlAction* pAction = pCommandBars ? pCommandBars->CreateAction(nId) : nullptr;
  if (!pAction) return nullptr;
  // A collection already on the action is kept, so asking again for the same id returns the same
  // items.
  if (!pAction->GetGalleryItems()) pAction->SetGalleryItems(new CTKControlGalleryItems(pAction));
  return pAction->GetGalleryItems();
}

void CTKControlGalleryItems::OnItemsChanged() {
  if (!m_pAction) return;
  // The action may have controls of other kinds; the cast passes over them.
  for (int i = 0; i < m_pAction->GetControlCount(); ++i)
    if (auto* pGallery = dynamic_cast<CTKControlGallery*>(m_pAction->GetControl(i))) pGallery->OnItemsChanged();
}

// Replaces the content: present items are detached and released, so the filler starts from an
// empty collection.
void CTKControlGalleryItems::SetFiller(Filler filler) {
  for (INT_PTR i = 0; i < m_arrItems.GetSize(); ++i) {
    m_arrItems[i]->m_pItems = nullptr;
    m_arrItems[i].Reset();
  }
  m_arrItems.RemoveAll();
  m_filler = std::move(filler);
  // Galleries laid out already ask for the items now.
  OnItemsChanged();
}

void CTKControlGalleryItems::Fill() {
  // Taken out first: the filler's own calls find nothing pending.
  Filler filler = std::move(m_filler);
  // Moving need not leave the source empty, so the pending state is cleared outright.
  m_filler = nullptr;
  // The flag is lowered by a destructor, so it is reset even if the filler throws.
  struct Filling {
    BOOL& bFilling;
    explicit Filling(BOOL& b) : bFilling(b) { bFilling = TRUE; }
    ~Filling() { bFilling = FALSE; }
  } filling(m_bFilling);
  filler(*this);
}

// Takes over the caller's reference to the item. The image given here replaces any the item had,
// while an id of -1 leaves the item's own id alone.
CTKControlGalleryItem* CTKControlGalleryItems::InsertItem(int nIndex, CTKControlGalleryItem* pItem, int nId,
                                                          int nImage) {
  if (!pItem) return nullptr;
  // Added after what the filler makes.
  FillIfPending();
  // An index outside the collection appends: with 5 items, both -1 and 9 become 5.
  if (nIndex < 0 || nIndex > GetItemCount()) nIndex = GetItemCount();
  m_arrItems.InsertAt(nIndex, CTKRefPtr<CTKControlGalleryItem>::Adopt(pItem));
  // Items store their own index, so the new one and those pushed up behind it are renumbered.
  for (int i = nIndex; i < GetItemCount(); ++i) m_arrItems[i]->m_nIndex = i;
  // Must come before the caption is loaded below, because SetCaption finds the markup context
  // through this pointer.
  pItem->m_pItems = this;
  pItem->m_nImage = nImage;
  if (nId != -1) pItem->m_nId = nId;
  // An item with an id but no caption takes the string resource of that number. It also becomes
  // the tip, unless the caption was parsed as markup.
  if (pItem->m_nId > 0 && pItem->m_strCaption.IsEmpty()) {
    CString strCaption;
    if (GetResourceManager()->LoadString(&strCaption, static_cast<UINT>(pItem->m_nId))) {
      pItem->SetCaption(strCaption);
      if (!pItem->m_pMarkup) pItem->m_strToolTip = strCaption;
    }
  }
  // While a filler runs, galleries are not told of each single item.
  if (!m_bFilling) OnItemsChanged();
  return pItem;
}

CTKControlGalleryItem* CTKControlGalleryItems::AddItemById(int nId, int nImage) {
  return AddItem(new CTKControlGalleryItem(), nId, nImage);
}

CTKControlGalleryItem* CTKControlGalleryItems::AddItemCaption(const CString& strCaption, int nImage) {
  auto* pItem = new CTKControlGalleryItem();
  // Set ahead of the insertion so that the caption can be parsed as markup.
  pItem->m_pItems = this;
  pItem->SetCaption(strCaption);
  return AddItem(pItem, -1, nImage);
}

CTKControlGalleryItem* CTKControlGalleryItems::AddItemCaptionId(const CString& strCaption, int nId, int nImage) {
  auto* pItem = new CTKControlGalleryItem();
  pItem->m_pItems = this;
  pItem->SetCaption(strCaption);
  return AddItem(pItem, nId, nImage);
}

// The heading's text comes from the string resource of the id, loaded during insertion.
CTKControlGalleryItem* CTKControlGalleryItems::AddLabel(int nId) {
  auto* pItem = new CTKControlGalleryItem();
  pItem->m_bLabel = TRUE;
  return AddItem(pItem, nId);
}

CTKControlGalleryItem* CTKControlGalleryItems::AddLabelCaption(const CString& strCaption) {
  auto* pItem = new CTKControlGalleryItem();
  pItem->m_bLabel = TRUE;
  pItem->m_pItems = this;
  pItem->SetCaption(strCaption);
  return AddItem(pItem);
}

void CTKControlGalleryItems::RemoveAll() {
  // Drops a pending filler too, or it would bring items back at the next request.
  m_filler = nullptr;
  for (INT_PTR i = 0; i < m_arrItems.GetSize(); ++i) {
    m_arrItems[i]->m_pItems = nullptr;
    m_arrItems[i].Reset();
  }
  m_arrItems.RemoveAll();
  if (!m_bFilling) OnItemsChanged();
}

CTKControlGalleryItem* CTKControlGalleryItems::GetItem(int nIndex) const {
  return nIndex >= 0 && nIndex < GetItemCount() ? m_arrItems[nIndex].Get() : nullptr;
}

// Negative sizes count as 0. A zero width makes items without a width of their own report none,
// which Draw takes as the menu-row form for markup.
void CTKControlGalleryItems::SetItemSize(CSize sz) {
  m_nItemWidth = std::max(0, static_cast<int>(sz.cx));
  m_nItemHeight = std::max(0, static_cast<int>(sz.cy));
}

// Captions are parsed when they are set, so markup has to be enabled before items are added;
// earlier captions stay plain until set again. Enabling twice keeps the existing context.
void CTKControlGalleryItems::EnableMarkup(BOOL bEnable) {
  if (bEnable && !m_pMarkupContext) m_pMarkupContext = MarkupCreateContext(nullptr);
  else if (!bEnable) MarkupReleaseContext(m_pMarkupContext);
}
