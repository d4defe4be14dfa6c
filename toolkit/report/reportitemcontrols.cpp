/*
 * Keeps the in-cell controls of an item and exchanges them with their stored form. The collection
 * holds one reference to each control and renumbers from the changed position after an insertion
 * or removal, so a control's index equals its place in the array. When storing or loading, the
 * collection handles one section per control: the object exchange deals with the object itself,
 * then the control's own DoPropExchange with its fields. Removing controls also clears the owning
 * item's hot control where needed.
 */
#include "toolkit/report/reportitemcontrols.h"

#include "platform/base/exceptions.h"
#include "platform/gdi/syscolors.h"
#include "toolkit/common/propexchange.h"
#include "toolkit/common/propexchangeschema.h"
#include "toolkit/report/reportrecorditem.h"

IMPLEMENT_SERIAL(CTKReportRecordItemControl, CCmdTarget, VERSIONABLE_SCHEMA | kTKSchemaCurrent)
IMPLEMENT_SERIAL(CTKReportRecordItemButton, CTKReportRecordItemControl, VERSIONABLE_SCHEMA | kTKSchemaCurrent)

CTKReportRecordItemControl::CTKReportRecordItemControl(LPCTSTR lpszCaption)
    : m_strCaption(lpszCaption ? lpszCaption : u""), m_clrCaption(::GetSysColor(COLOR_BTNTEXT)) {}

// With icons set for states 0 and 3, state 4 gets the icon of state 0.
int CTKReportRecordItemControl::GetIconIndex(int nState) const {
  int icon = -1;
  if (m_mapStateIcons.Lookup(nState, icon)) return icon;
  if (m_mapStateIcons.Lookup(0, icon)) return icon;
  return -1;
}

// Serves both directions. The index is not exchanged, because the collection assigns it on
// loading.
void CTKReportRecordItemControl::DoPropExchange(CTKPropExchange* pPX) {
  PropExchangeInt(pPX, u"Type", &m_nType);
  PropExchangeString(pPX, u"Caption", &m_strCaption);
  // The colour travels through an int, the type the exchange function takes; when storing, copying
  // it back changes nothing.
  int color = static_cast<int>(m_clrCaption);
  PropExchangeInt(pPX, u"CaptionColor", &color);
  m_clrCaption = static_cast<COLORREF>(color);
  PropExchangeSize(pPX, u"Size", &m_sizeControl, SIZE{-1, -1});
  PropExchangeInt(pPX, u"Flags", &m_unFlags);
  PropExchangeInt(pPX, u"Alignment", &m_nAlignment);
  PropExchangeBool(pPX, u"Enable", &m_bEnabled);
  PropExchangeBool(pPX, u"Themed", &m_bThemed);

  CTKPropExchangeEnumeratorHolder enumerator(pPX->GetEnumerator(u"StateIcons"));
  if (pPX->IsStoring()) {
    POSITION pos = enumerator->GetPosition(static_cast<DWORD>(m_mapStateIcons.GetCount()));
    POSITION map = m_mapStateIcons.GetStartPosition();
    // Both positions advance together, one section for each map entry.
    while (pos && map) {
      int state = 0, icon = 0;
      m_mapStateIcons.GetNextAssoc(map, state, icon);
      CTKPropExchangeSection section(enumerator->GetNext(pos));
      PropExchangeInt(section, u"State", &state);
      PropExchangeInt(section, u"Icon", &icon);
    }
    return;
  }
  // Loading replaces the map, so icons set earlier do not mix with the stored ones.
  m_mapStateIcons.RemoveAll();
  POSITION pos = enumerator->GetPosition();
  while (pos) {
    CTKPropExchangeSection section(enumerator->GetNext(pos));
    int state = 0, icon = 0;
    PropExchangeIntDefault(section, u"State", &state, 0);
    PropExchangeIntDefault(section, u"Icon", &icon, 0);
    // If a state occurs twice, the later entry wins.
    m_mapStateIcons.SetAt(state, icon);
  }
}

CTKReportRecordItemButton::CTKReportRecordItemButton(LPCTSTR lpszCaption) : CTKReportRecordItemControl(lpszCaption) {
  m_nState = 1;
}

// The call reaches into m_pRecordItem, which must be null or still valid at this point.
CTKReportRecordItemControls::~CTKReportRecordItemControls() { CTKReportRecordItemControls::RemoveAll(); }

void CTKReportRecordItemControls::RemoveAll() {
  // The list's references go, last first.
  TKReportReleaseFrom(m_arrElements);
  if (m_pRecordItem) m_pRecordItem->SetHotControl(nullptr);
}

CTKReportRecordItemControl* CTKReportRecordItemControls::AddControl(int nType, int nIndex) {
  if (nType != 1) return nullptr;
  // The reference the button is created with passes to the list through InsertControl; the caller
  // gets a borrowed pointer.
  auto* button = new CTKReportRecordItemButton(u"");
  button->m_nType = 1;
  return InsertControl(button, nIndex);
}

// A caller that wants to keep the control beyond its time in the list must hold a reference of its
// own.
CTKReportRecordItemControl* CTKReportRecordItemControls::InsertControl(CTKReportRecordItemControl* pControl,
                                                                       int nIndex) {
  if (!pControl) return nullptr;
  // The list takes over the caller's reference.
  auto held = CTKRefPtr<CTKReportRecordItemControl>::Adopt(pControl);
  // An index equal to the size also appends, and Add returns the real position. Inserting at 1
  // among three controls moves the old 1 and 2 to 2 and 3, and the refresh renumbers from 1.
  if (nIndex < 0 || nIndex >= GetSize()) nIndex = static_cast<int>(m_arrElements.Add(std::move(held)));
  else m_arrElements.InsertAt(nIndex, std::move(held));
  RefreshIndexes(nIndex);
  return pControl;
}

void CTKReportRecordItemControls::RemoveControl(int nIndex) {
  if (nIndex < 0 || nIndex >= GetSize()) return;
  // The item forgets its hot control before the list's reference goes.
  if (m_pRecordItem && m_pRecordItem->GetHotControl() == m_arrElements[nIndex].Get())
    m_pRecordItem->SetHotControl(nullptr);
  m_arrElements.RemoveAt(nIndex);
  // The controls behind the gap have moved down by one; after removing the last control there is
  // nothing to renumber.
  RefreshIndexes(nIndex);
}

void CTKReportRecordItemControls::RefreshIndexes(int nStartFrom) {
  for (INT_PTR i = nStartFrom < 0 ? 0 : nStartFrom; i < m_arrElements.GetSize(); ++i) {
    if (m_arrElements[i]) m_arrElements[i]->m_nIndex = static_cast<int>(i);
  }
}

void CTKReportRecordItemControls::DoPropExchange(CTKPropExchange* pPX) {
  CTKPropExchangeEnumeratorHolder enumerator(pPX->GetEnumerator(u"RecordItemControl"));
  if (pPX->IsStoring()) {
    POSITION pos = enumerator->GetPosition(static_cast<DWORD>(GetSize()));
    for (INT_PTR i = 0; pos; ++i) {
      CTKPropExchangeSection section(enumerator->GetNext(pos));
      CObject* object = m_arrElements[i].Get();
      // The object comes before its fields, the same order in which loading reads them.
      section->ExchangeObject(&object, RUNTIME_CLASS(CTKReportRecordItemControl));
      m_arrElements[i]->DoPropExchange(section);
    }
    return;
  }
  RemoveAll();
  POSITION pos = enumerator->GetPosition();
  while (pos) {
    CTKPropExchangeSection section(enumerator->GetNext(pos));
    CObject* object = nullptr;
    if (!section->ExchangeObject(&object, RUNTIME_CLASS(CTKReportRecordItemControl)) || !object) {
      // A section that yields no control ends the loading with an exception; the controls read
      // before it stay in the list.
      AfxThrowArchiveException(CArchiveException::badClass);
    }
    // Adopted before its fields are read, so an exception there still releases the control.
    auto control = CTKRefPtr<CTKReportRecordItemControl>::Adopt(static_cast<CTKReportRecordItemControl*>(object));
    control->DoPropExchange(section);
    m_arrElements.Add(std::move(control));
    RefreshIndexes(static_cast<int>(m_arrElements.GetSize()) - 1);
  }
}
