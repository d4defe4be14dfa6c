#include "toolkit/report/reportrecord.h"

#include "platform/base/exceptions.h"
#include "toolkit/common/propexchange.h"
#include "toolkit/common/propexchangeschema.h"
#include "toolkit/report/reportcolumn.h"
#include "toolkit/report/reportitemtypes.h"
#include "toolkit/report/reportrecords.h"

IMPLEMENT_SERIAL(CTKReportRecord, CCmdTarget, VERSIONABLE_SCHEMA | kTKSchemaCurrent)

// A grid holds one record per row: its size decides the heap's size class.
static_assert(sizeof(void*) != 8 || sizeof(CTKReportRecord) <= 120, "a record outgrew its 120 bytes");

CTKReportRecord::CTKReportRecord() = default;

CTKReportRecord::~CTKReportRecord() {
  RemoveAll();
  m_pChildren.Reset();
}

void CTKReportRecord::GetItemMetrics(TK_REPORTRECORDITEM_DRAWARGS*, TK_REPORTRECORDITEM_METRICS*) {}

BOOL CTKReportRecord::UpdateRecordField(int, int, LPCTSTR) { return TRUE; }

CTKReportRecordItem* CTKReportRecord::AddItem(CTKReportRecordItem* pItem) {
  return AddItem(CTKRefPtr<CTKReportRecordItem>::Adopt(pItem));
}

CTKReportRecordItem* CTKReportRecord::AddItem(CTKRefPtr<CTKReportRecordItem> item) {
  CTKReportRecordItem* pItem = item.Get();
  if (!pItem) return nullptr;
  // An item added goes after every item the record has, made or not.
  MakeAllDeferredItems();
  m_arrItems.Add(std::move(item));
  pItem->m_pRecord = this;
  pItem->m_pControl = m_pControl;
  return pItem;
}

CTKReportRecordItem* CTKReportRecord::GetItem(CTKReportColumn* pColumn) const {
  return pColumn ? GetItem(pColumn->GetItemIndex()) : nullptr;
}

CTKReportRecordItem* CTKReportRecord::GetItem(int nIndex) const {
  if (CTKReportRecordItem* made = MadeItem(nIndex)) return made;
  if (nIndex < 0 || nIndex >= m_nDeferredItems) return nullptr;
  // Asking for an item is what makes a deferred one: the record looks the
  // same from outside whether it was made before or now.
  return const_cast<CTKReportRecord*>(this)->MakeDeferredItem(nIndex);
}

void CTKReportRecord::DeferItems(int count) {
  RemoveAll();
  m_nDeferredItems = static_cast<std::uint8_t>(count < 0 ? 0 : count > 255 ? 255 : count);
}

CTKReportRecordItem* CTKReportRecord::MakeItem(int) { return nullptr; }

bool CTKReportRecord::AppendHeldText(int, std::u16string&) const { return false; }

bool CTKReportRecord::ViewHeldText(int, TK_HELDTEXT*) const { return false; }

CTKReportRecordItem* CTKReportRecord::MakeDeferredItem(int nIndex) {
  // The places are made all at once, empty, in one block of their size.
  if (m_arrItems.GetSize() < m_nDeferredItems) m_arrItems.SetSize(m_nDeferredItems, m_nDeferredItems);
  auto item = CTKRefPtr<CTKReportRecordItem>::Adopt(MakeItem(nIndex));
  CTKReportRecordItem* pItem = item.Get();
  if (!pItem) return nullptr;
  pItem->m_pRecord = this;
  pItem->m_pControl = m_pControl;
  m_arrItems[nIndex] = std::move(item);
  return pItem;
}

void CTKReportRecord::MakeAllDeferredItems() {
  for (int i = 0; i < m_nDeferredItems; ++i)
    if (!MadeItem(i)) MakeDeferredItem(i);
  // From here the record holds its items as one that added them.
  if (m_arrItems.GetSize() < m_nDeferredItems) m_arrItems.SetSize(m_nDeferredItems);
  m_nDeferredItems = 0;
}

int CTKReportRecord::IndexOf(const CTKReportRecordItem* pItem) const {
  for (INT_PTR i = 0; i < m_arrItems.GetSize(); ++i)
    if (m_arrItems[i].Get() == pItem) return static_cast<int>(i);
  return -1;
}

void CTKReportRecord::RemoveAll() {
  // The record's references go, last first.
  TKReportReleaseFrom(m_arrItems);
  m_nDeferredItems = 0;
  m_pPreviewItem.Reset();
}

void CTKReportRecord::SetPreviewItem(CTKReportRecordItemPreview* pPreviewItem) {
  if (pPreviewItem == m_pPreviewItem.Get()) return;
  // The caller's reference becomes the record's.
  m_pPreviewItem = CTKRefPtr<CTKReportRecordItemPreview>::Adopt(pPreviewItem);
  if (m_pPreviewItem) {
    m_pPreviewItem->m_pRecord = this;
    m_pPreviewItem->m_pControl = m_pControl;
  }
}

const VARIANT& CTKReportRecord::NoBookmark() {
  static const COleVariant kEmpty;
  return kEmpty;
}

void CTKReportRecord::SetBookmark(const VARIANT& vtBookmark) {
  if (!m_pBookmark) {
    if (vtBookmark.vt == VT_EMPTY) return;
    m_pBookmark = std::make_unique<COleVariant>();
  }
  *m_pBookmark = vtBookmark;
}

BOOL CTKReportRecord::HasChildren() const { return m_pChildren && m_pChildren->GetCount() > 0; }

CTKReportRecords* CTKReportRecord::GetChilds() {
  if (!m_pChildren) {
    m_pChildren = CTKRefPtr<CTKReportRecords>::Adopt(new CTKReportRecords(this));
    m_pChildren->SetReportControl(m_pControl);
  }
  if (m_pRecords) m_pChildren->SetCaseSensitive(m_pRecords->IsCaseSensitive());
  return m_pChildren.Get();
}

CTKReportRecord* CTKReportRecord::GetParentRecord() const {
  return m_pRecords ? m_pRecords->GetOwnerRecord() : nullptr;
}

CTKMarkupContext* CTKReportRecord::GetMarkupContext() const {
  // Bounded by the depth a tree can have; a cycle (a caller error) ends.
  int guard = 0;
  for (CTKReportRecords* records = m_pRecords; records && guard < 100000; ++guard) {
    if (records->GetMarkupContext()) return records->GetMarkupContext();
    CTKReportRecord* owner = records->GetOwnerRecord();
    records = owner ? owner->m_pRecords : nullptr;
  }
  return nullptr;
}

void CTKReportRecord::SetReportControl(CTKReportControl* pControl) {
  m_pControl = pControl;
  for (INT_PTR i = 0; i < m_arrItems.GetSize(); ++i)
    if (m_arrItems[i]) m_arrItems[i]->m_pControl = pControl;
  if (m_pPreviewItem) m_pPreviewItem->m_pControl = pControl;
}

namespace {
// Makes the object the section names, of the required class, or raises the
// archive error for a bad class.
template <class T>
T* CreateFromSection(CTKPropExchange* section, CRuntimeClass* required) {
  CObject* object = nullptr;
  if (!section->ExchangeObject(&object, required) || !object) AfxThrowArchiveException(CArchiveException::badClass);
  return static_cast<T*>(object);
}
}  // namespace

void CTKReportRecord::DoPropExchange(CTKPropExchange* pPX) {
  BOOL locked = m_bLocked, editable = m_bEditable;
  PropExchangeBool(pPX, u"Locked", &locked);
  PropExchangeBool(pPX, u"Editable", &editable);
  m_bLocked = locked != FALSE;
  m_bEditable = editable != FALSE;
  BOOL preview = m_pPreviewItem ? TRUE : FALSE;
  PropExchangeBool(pPX, u"Preview", &preview);

  {
    CTKPropExchangeEnumeratorHolder enumerator(pPX->GetEnumerator(u"Item"));
    if (pPX->IsStoring()) {
      // What is stored is every item the record has.
      MakeAllDeferredItems();
      POSITION pos = enumerator->GetPosition(static_cast<DWORD>(m_arrItems.GetSize()));
      for (INT_PTR i = 0; pos; ++i) {
        CTKPropExchangeSection section(enumerator->GetNext(pos));
        CObject* object = m_arrItems[i].Get();
        if (!object) AfxThrowArchiveException(CArchiveException::badClass);
        section->ExchangeObject(&object, RUNTIME_CLASS(CTKReportRecordItem));
        m_arrItems[i]->DoPropExchange(section);
      }
    } else {
      RemoveAll();
      POSITION pos = enumerator->GetPosition();
      while (pos) {
        CTKPropExchangeSection section(enumerator->GetNext(pos));
        auto item = CTKRefPtr<CTKReportRecordItem>::Adopt(
            CreateFromSection<CTKReportRecordItem>(section, RUNTIME_CLASS(CTKReportRecordItem)));
        // The item belongs to the record while it reads, so that its
        // markup and formula find their way up; it is added once read.
        item->m_pRecord = this;
        item->m_pControl = m_pControl;
        item->DoPropExchange(section);
        AddItem(std::move(item));
      }
    }
  }

  if (preview) {
    CTKPropExchangeSection section(pPX->GetSection(u"PreviewItem"));
    if (pPX->IsStoring()) {
      CObject* object = m_pPreviewItem.Get();
      section->ExchangeObject(&object, RUNTIME_CLASS(CTKReportRecordItemPreview));
      m_pPreviewItem->DoPropExchange(section);
    } else {
      m_pPreviewItem.Reset();
      auto item = CTKRefPtr<CTKReportRecordItemPreview>::Adopt(
          CreateFromSection<CTKReportRecordItemPreview>(section, RUNTIME_CLASS(CTKReportRecordItemPreview)));
      item->m_pRecord = this;
      item->m_pControl = m_pControl;
      item->DoPropExchange(section);
      m_pPreviewItem = std::move(item);
    }
  }

  if (pPX->m_nSchema >= kTKSchemaRecordChildren) {
    BOOL hasChildren = HasChildren();
    PropExchangeBoolDefault(pPX, u"HasChildren", &hasChildren, FALSE);
    if (hasChildren) {
      CTKPropExchangeSection section(pPX->GetSection(u"Children"));
      GetChilds()->ExchangeRecords(section);
    } else if (pPX->IsLoading() && m_pChildren) {
      m_pChildren->RemoveAll();
    }
  }
}
