// A data row of the report grid: its items by index, an optional preview
// item shown under the row, and optional child records that make the data
// a tree.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/cmdtarget.h"
#include "platform/base/collections.h"
#include "platform/base/variant.h"
#include "toolkit/common/refptr.h"
#include "toolkit/report/reportarray.h"
#include "toolkit/report/reportrecorditem.h"

class CTKMarkupContext;
class CTKReportRecordItemPreview;

// A text a record holds unmade, where it lies in the record: `length` code
// units, one byte each (U+0000..U+00FF) when `narrow`, UTF-16 otherwise.
struct TK_HELDTEXT {
  const void* units = nullptr;
  std::uint32_t length = 0;
  bool narrow = false;
};

class CTKReportRecord : public CTKHeapObjectT<CCmdTarget, CTKReportDataAllocator> {
  DECLARE_SERIAL(CTKReportRecord)
 public:
  CTKReportRecord();
  ~CTKReportRecord() override;

  // An extension point called before the item's own metrics; does nothing.
  virtual void GetItemMetrics(TK_REPORTRECORDITEM_DRAWARGS* pDrawArgs, TK_REPORTRECORDITEM_METRICS* pItemMetrics);
  // How edited text reaches a derived record; answers TRUE.
  virtual BOOL UpdateRecordField(int nRowIndex, int nItemIndex, LPCTSTR lpszText);
  virtual void SetExpanded(BOOL bExpanded) { m_bExpanded = bExpanded; }
  // TRUE filters the record out when rows are built.
  virtual BOOL IsFiltered() { return FALSE; }
  virtual void DoPropExchange(CTKPropExchange* pPX);

  // The item array grows `count` at a time: a record that knows how many
  // items it gets makes one block for them, not a block per growing step.
  void ReserveItems(int count) { m_arrItems.SetSize(m_arrItems.GetSize(), count); }
  // Appends the item, taking over the caller's reference; answers it.
  CTKReportRecordItem* AddItem(CTKReportRecordItem* pItem);
  // Appends the item with the reference its holder brings; answers it.
  CTKReportRecordItem* AddItem(CTKRefPtr<CTKReportRecordItem> item);
  // The item at the column's item index, null outside the items.
  CTKReportRecordItem* GetItem(CTKReportColumn* pColumn) const;
  // A deferred item is made here, when first asked for.
  CTKReportRecordItem* GetItem(int nIndex) const;
  int GetItemCount() const {
    const int held = static_cast<int>(m_arrItems.GetSize());
    return held > m_nDeferredItems ? held : m_nDeferredItems;
  }
  // Looks at the items made so far: one not made yet is held by nobody, so
  // nobody can ask for its index.
  int IndexOf(const CTKReportRecordItem* pItem) const;
  // Releases the items (last first) and the preview item; the record then
  // has no items, deferred ones included.
  void RemoveAll();
  // When the item at `nIndex` is not made yet and would be a variant item
  // holding a text, with nothing else set on it: appends that text to
  // `text` and answers true, making nothing (a sort reads a long list's
  // texts so). False otherwise, `text` untouched; a record of made items
  // answers false.
  virtual bool AppendHeldText(int nIndex, std::u16string& text) const;
  // As AppendHeldText, the text shown where the record holds it (valid
  // until the record changes) instead of copied. False when the record
  // only copies (the base class).
  virtual bool ViewHeldText(int nIndex, TK_HELDTEXT* text) const;

  CTKReportRecordItemPreview* GetItemPreview() const { return m_pPreviewItem.Get(); }
  CTKReportRecordItemPreview* GetPreviewItem() const { return m_pPreviewItem.Get(); }
  // Replaces the preview item, taking over the caller's reference.
  void SetPreviewItem(CTKReportRecordItemPreview* pPreviewItem);

  BOOL HasChildren() const;
  // Created on first use; follows the owner collection's case sensitivity.
  CTKReportRecords* GetChilds();
  CTKReportRecords* GetChildren() { return GetChilds(); }
  // The owner collection's owner record, null at the top.
  CTKReportRecord* GetParentRecord() const;
  CTKReportRecords* GetRecords() const { return m_pRecords; }
  // The first markup context on the way up through the owner collections.
  CTKMarkupContext* GetMarkupContext() const;

  BOOL IsEditable() const { return m_bEditable; }
  void SetEditable(BOOL bEditable = TRUE) { m_bEditable = bEditable; }
  BOOL IsVisible() const { return m_bVisible; }
  void SetVisible(BOOL bVisible) { m_bVisible = bVisible; }
  BOOL IsLocked() const { return m_bLocked; }
  void SetLocked(BOOL bLocked) { m_bLocked = bLocked; }
  BOOL IsExpanded() const { return m_bExpanded; }
  BOOL IsSelected() const { return m_bSelected; }
  void SetSelected(BOOL bSelected) { m_bSelected = bSelected; }
  int GetRowHeight() const { return m_nRowHeight; }
  void SetRowHeight(int nHeight) { m_nRowHeight = nHeight; }
  int GetIndex() const { return m_nIndex; }
  CTKReportControl* GetReportControl() const { return m_pControl; }
  void SetReportControl(CTKReportControl* pControl);
  // Empty unless set; the variant is made on the first set.
  const VARIANT& GetBookmark() const { return m_pBookmark ? *m_pBookmark : NoBookmark(); }
  void SetBookmark(const VARIANT& vtBookmark);

 protected:
  // A record of a long list whose items are rarely all looked at (most of
  // its rows are never drawn) keeps the values its items are made from and
  // says here how many items it has: each is made by MakeItem when first
  // asked for (GetItem, storing, an item added after them). It behaves as a
  // record that added them all at once, but a grid of 10^5 such rows holds
  // items only for the rows drawn, sorted by or edited. Releases the items
  // the record had; `count` is at most 255.
  void DeferItems(int count);
  // The deferred item at `nIndex` with one reference, which the record
  // takes over. Called once per place, unless it answers null: the place
  // then stays empty and is asked for again.
  virtual CTKReportRecordItem* MakeItem(int nIndex);
  // The item at `nIndex` when it has been made, else null; makes nothing.
  CTKReportRecordItem* MadeItem(int nIndex) const {
    return nIndex >= 0 && nIndex < m_arrItems.GetSize() ? m_arrItems[nIndex].Get() : nullptr;
  }

 private:
  static const VARIANT& NoBookmark();
  // Makes the deferred item at `nIndex` (in range, not made yet).
  CTKReportRecordItem* MakeDeferredItem(int nIndex);
  // Makes every deferred item not made yet; the record then holds them all.
  void MakeAllDeferredItems();

 public:
  // The layout keeps a record at 120 bytes: the index first fills the
  // padding after the command target's count, the flags and the deferred
  // count take a byte each, and the bookmark, which only a bound grid sets,
  // lies aside.
  int m_nIndex = -1;
  CTKRefArray<CTKReportRecordItem> m_arrItems;  // one reference each
  CTKRefPtr<CTKReportRecordItemPreview> m_pPreviewItem;
  CTKReportControl* m_pControl = nullptr;
  CTKReportRecords* m_pRecords = nullptr;
  CTKRefPtr<CTKReportRecords> m_pChildren;
  bool m_bExpanded = false;
  bool m_bEditable = true;
  bool m_bVisible = true;
  bool m_bLocked = false;
  bool m_bSelected = false;
  // How many items the record has though some may not be made yet
  // (DeferItems); 0 when it defers none.
  std::uint8_t m_nDeferredItems = 0;
  int m_nRowHeight = 0;
  std::unique_ptr<COleVariant> m_pBookmark;
};
