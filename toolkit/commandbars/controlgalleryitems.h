// The items a gallery shows and the collection that holds them. A collection
// belongs to the action of its command id, so every gallery bound to that id
// (an inline gallery and its popup copy) shows the same items. Items are
// reference counted; the collection holds one reference on each. A
// collection may be given a filler instead of its items: they are made when
// something first asks for them, so one no gallery shows costs nothing.
#pragma once

#include <functional>

#include "platform/base/cmdtarget.h"
#include "platform/base/collections.h"
#include "platform/base/cstring.h"
#include "platform/base/geometry.h"
#include "platform/base/wintypes.h"
#include "toolkit/common/refptr.h"

class CDC;
class CTKCommandBars;
class CTKControlAction;
class CTKControlGallery;
class CTKControlGalleryItems;
class CTKImageManager;
class CTKImageManagerIcon;
class CTKMarkupContext;
class CTKMarkupInputElement;

class CTKControlGalleryItem : public CCmdTarget {
 public:
  // A heading row without its own height.
  static constexpr int kDefaultLabelHeight = 19;

  CTKControlGalleryItem();
  ~CTKControlGalleryItem() override;
  CTKControlGalleryItem(const CTKControlGalleryItem&) = delete;
  CTKControlGalleryItem& operator=(const CTKControlGalleryItem&) = delete;

  // A label: width 0 (the whole row) and its own height or 19; otherwise
  // its own width and height, each 0 taking the collection's.
  virtual CSize GetSize();
  virtual void Draw(CDC* pDC, CTKControlGallery* pGallery, CRect rcItem, BOOL bEnabled, BOOL bSelected, BOOL bPressed,
                    BOOL bChecked);
  // Asked when the gallery executes with this item selected; TRUE stops
  // the execution.
  virtual BOOL OnClick() { return FALSE; }

  int GetID() const { return m_nId; }
  void SetID(int nId) { m_nId = nId; }
  int GetIndex() const { return m_nIndex; }
  int GetImageIndex() const { return m_nImage; }
  void SetImageIndex(int nImage) { m_nImage = nImage; }
  // Drops the old markup element and, with the collection's markup context,
  // parses the text into a new one.
  void SetCaption(const CString& strCaption);
  CString GetCaption() const { return m_strCaption; }
  void SetToolTip(const CString& strToolTip) { m_strToolTip = strToolTip; }
  CString GetToolTip() const { return m_strToolTip; }
  void SetDescription(const CString& strDescription) { m_strDescription = strDescription; }
  CString GetDescription() const { return m_strDescription; }
  CTKControlGalleryItems* GetItems() const { return m_pItems; }
  int GetData() const { return m_nData; }
  void SetData(int nData) { m_nData = nData; }
  void SetItemSize(CSize sz) { m_nWidth = sz.cx, m_nHeight = sz.cy; }
  BOOL IsLabel() const { return m_bLabel; }
  void SetLabel(BOOL bLabel) { m_bLabel = bLabel; }
  BOOL GetEnabled() const { return m_bEnabled; }
  void SetEnabled(BOOL bEnabled) { m_bEnabled = bEnabled; }
  int GetIconWidth() const { return m_nIconWidth; }
  void SetIconWidth(int nWidth) { m_nIconWidth = nWidth; }
  CTKMarkupInputElement* GetMarkup() const { return m_pMarkup; }
  // The icon from the collection's image manager under the image index, or
  // the id when that is negative; none without a collection.
  CTKImageManagerIcon* GetImage();

 private:
  friend class CTKControlGalleryItems;
  void DropMarkup();

  int m_nId = 0;
  int m_nIndex = -1;
  int m_nImage = -1;
  CString m_strCaption;
  CString m_strToolTip;
  CString m_strDescription;
  CTKControlGalleryItems* m_pItems = nullptr;
  int m_nData = 0;
  int m_nWidth = 0;
  int m_nHeight = 0;
  BOOL m_bLabel = FALSE;
  BOOL m_bEnabled = TRUE;
  int m_nIconWidth = 0;
  CTKMarkupInputElement* m_pMarkup = nullptr;
};

class CTKControlGalleryItems : public CCmdTarget {
 public:
  static constexpr int kDefaultItemHeight = 20;

  // Held by the action (one reference).
  explicit CTKControlGalleryItems(CTKControlAction* pAction);
  ~CTKControlGalleryItems() override;
  CTKControlGalleryItems(const CTKControlGalleryItems&) = delete;
  CTKControlGalleryItems& operator=(const CTKControlGalleryItems&) = delete;

  // The collection of the id's action (made when needed); a new one when
  // the action has none. Null when the id can have no action.
  static CTKControlGalleryItems* CreateItems(CTKCommandBars* pCommandBars, int nId);

  // Makes the collection's items; runs at most once.
  using Filler = std::function<void(CTKControlGalleryItems&)>;

  // Tells every gallery linked to the action.
  virtual void OnItemsChanged();
  // TRUE when the collection drew the item itself.
  virtual BOOL PreDrawItem(CDC* /*pDC*/, CTKControlGallery* /*pGallery*/, CTKControlGalleryItem* /*pItem*/,
                           CRect /*rcItem*/, BOOL /*bEnabled*/, BOOL /*bSelected*/, BOOL /*bPressed*/,
                           BOOL /*bChecked*/) {
    return FALSE;
  }

  // Takes over the caller's reference to the item; an index outside the
  // items appends. An id other than -1 becomes the item's; a positive id
  // with an empty caption loads the caption (and, without markup, the
  // tooltip) from the id's string. Null for a null item.
  CTKControlGalleryItem* InsertItem(int nIndex, CTKControlGalleryItem* pItem, int nId = -1, int nImage = -1);
  CTKControlGalleryItem* AddItem(CTKControlGalleryItem* pItem, int nId = -1, int nImage = -1) {
    return InsertItem(-1, pItem, nId, nImage);
  }
  CTKControlGalleryItem* AddItemById(int nId, int nImage = -1);
  CTKControlGalleryItem* AddItemCaption(const CString& strCaption, int nImage = -1);
  CTKControlGalleryItem* AddItemCaptionId(const CString& strCaption, int nId, int nImage = -1);
  CTKControlGalleryItem* AddLabel(int nId);
  CTKControlGalleryItem* AddLabelCaption(const CString& strCaption);
  // Drops the items and a filler that has not run.
  void RemoveAll();

  // The items become what the filler makes, made when the count, an item
  // or an insertion is first asked for (the galleries showing the
  // collection ask at once). The filler's own additions tell no gallery:
  // whoever asked reads them when it returns.
  void SetFiller(Filler filler);
  BOOL IsFillPending() const { return m_filler != nullptr; }

  int GetItemCount() const {
    FillIfPending();
    return static_cast<int>(m_arrItems.GetSize());
  }
  CTKControlGalleryItem* GetItem(int nIndex) const;

  CSize GetItemSize() const { return CSize(m_nItemWidth, m_nItemHeight); }
  void SetItemSize(CSize sz);
  CTKImageManager* GetImageManager() const { return m_pImageManager.Get(); }
  BOOL IsRedrawChangedItemsOnly() const { return m_bRedrawChangedItemsOnly; }
  void SetRedrawChangedItemsOnly(BOOL bOnly) { m_bRedrawChangedItemsOnly = bOnly; }
  CTKControlAction* GetAction() const { return m_pAction; }
  // Captions set from now on are parsed as markup.
  void EnableMarkup(BOOL bEnable = TRUE);
  CTKMarkupContext* GetMarkupContext() const { return m_pMarkupContext; }

 private:
  void FillIfPending() const {
    if (m_filler) const_cast<CTKControlGalleryItems*>(this)->Fill();
  }
  void Fill();

  int m_nItemWidth = 0;
  int m_nItemHeight = kDefaultItemHeight;
  CTKRefPtr<CTKImageManager> m_pImageManager;
  BOOL m_bRedrawChangedItemsOnly = TRUE;
  CTKControlAction* m_pAction = nullptr;
  CArray<CTKRefPtr<CTKControlGalleryItem>> m_arrItems;
  CTKMarkupContext* m_pMarkupContext = nullptr;
  Filler m_filler;
  BOOL m_bFilling = FALSE;
};
