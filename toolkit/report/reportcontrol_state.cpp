// The report control's layout state through property exchange: the columns
// with their group and sort orders, the group-by box, horizontal scrolling,
// frozen columns, option flags, the header's options and the icon view.
// One exchange function stores and loads, so the registry, an INI file and
// an archive hold the same values.
#include "platform/base/archive.h"
#include "platform/base/exceptions.h"
#include "platform/system/msgbox.h"
#include "toolkit/common/propexchange.h"
#include "toolkit/common/propexchange_backends.h"
#include "toolkit/common/propexchangeschema.h"
#include "toolkit/common/storedcopy.h"
#include "toolkit/report/reportdatahost.h"
#include "toolkit/report/reportcolumn.h"
#include "toolkit/report/reportcontrol.h"
#include "toolkit/report/reportheader.h"

// Everything a stored state holds, read before any of it is applied.
struct CTKReportControl::StoredState {
  CTKReportColumnsState columns;
  BOOL bShowGroupBox = FALSE;
  bool bHasScrollValues = false;
  BOOL bFullColumnScrolling = FALSE;
  int nHScrollStep = 7;
  int nFreezeColumnsCount = 0;
  int nFreezeColumnsAbs = 0;
  BOOL bMovePivot = FALSE, bForcePagination = FALSE, bStrictBestFit = FALSE, bSelectionExcludeGroupRows = TRUE,
       bDesktopTrackerMode = FALSE;
  CTKReportHeader::StoredOptions header;
  BOOL bShowIconView = FALSE;

  // The values after the columns, stored and loaded by the same calls; a
  // schema without a value leaves the one it holds.
  void Exchange(CTKPropExchange* pPX);
};

void CTKReportControl::StoredState::Exchange(CTKPropExchange* pPX) {
  PropExchangeBoolDefault(pPX, u"ShowGroupBox", &bShowGroupBox, FALSE);
  if (pPX->m_nSchema >= kTKSchemaReportScrolling) {
    bHasScrollValues = true;
    PropExchangeBoolDefault(pPX, u"FullColumnScrolling", &bFullColumnScrolling, FALSE);
    PropExchangeIntDefault(pPX, u"HScrollStep", &nHScrollStep, 7);
  }
  PropExchangeIntDefault(pPX, u"FreezeColumnsCount", &nFreezeColumnsCount, 0);
  if (pPX->m_nSchema >= kTKSchemaReportFlags) {
    PropExchangeBoolDefault(pPX, u"FreezeColumnsAbs", &nFreezeColumnsAbs, FALSE);
    PropExchangeBoolDefault(pPX, u"MovePivot", &bMovePivot, FALSE);
    PropExchangeBoolDefault(pPX, u"ForcePagination", &bForcePagination, FALSE);
    PropExchangeBoolDefault(pPX, u"StrictBestFit", &bStrictBestFit, FALSE);
    PropExchangeBoolDefault(pPX, u"SelectionExcludeGroupRows", &bSelectionExcludeGroupRows, TRUE);
    PropExchangeBoolDefault(pPX, u"DesktopTrackerMode", &bDesktopTrackerMode, FALSE);
  }
  {
    CTKPropExchangeSection section(pPX->GetSection(u"Header"));
    header.Exchange(section);
  }
  pPX->ExchangeSchemaTolerant();
  PropExchangeBool(pPX, u"ShowIconView", &bShowIconView);
}

// The control's members stored as they are; the one list both directions read.
template <class State, class CopyStep>
void CTKReportControl::CopyStoredMembers(State& v, CopyStep copy) {
  copy(m_bGroupByEnabled, v.bShowGroupBox);
  copy(m_nHScrollStep, v.nHScrollStep);
  copy(m_nFreezeColumnsAbs, v.nFreezeColumnsAbs);
  copy(m_bMovePivot, v.bMovePivot);
  copy(m_bForcePagination, v.bForcePagination);
  copy(m_bStrictBestFit, v.bStrictBestFit);
  copy(m_bSelectionExcludeGroupRows, v.bSelectionExcludeGroupRows);
  copy(m_bDesktopTrackerMode, v.bDesktopTrackerMode);
  m_pReportHeader->CopyStoredOptions(v.header, copy);
}

void CTKReportControl::SerializeState(CArchive& ar) {
  CTKPropExchangeArchive px(ar);
  DoPropExchange(&px);
}

void CTKReportControl::DoPropExchange(CTKPropExchange* pPX) {
  if (!pPX) return;
  BeginUpdate();
  // The columns and header are exchanged in their normal layout.
  const BOOL iconView = IsIconView();
  if (iconView) SetIconView(FALSE);
  if (pPX->IsStoring()) {
    try {
      StoreState(pPX, iconView);
    } catch (CArchiveException* e) {
      e->Delete();
    }
    if (iconView) SetIconView(TRUE);
  } else {
    StoredState state;
    CString reason;
    if (ReadStoredState(pPX, iconView, state, reason)) {
      ApplyStoredState(state);
    } else {
      // Nothing of a state that cannot be applied whole is applied.
      const CString message = CString(u"The grid's stored layout was not loaded: ") + reason + u".\n";
      OutputDebugStringW(message.GetString());
      if (iconView) SetIconView(TRUE);
    }
  }
  EndUpdate();
}

void CTKReportControl::StoreState(CTKPropExchange* pPX, BOOL bIconView) {
  StoredState state;
  CopyStoredMembers(state, TKStoreOut());
  state.bFullColumnScrolling =
      m_scrollModeH == kScrollModeWholeColumns && !(m_pReportHeader && m_pReportHeader->IsAutoColumnSizing());
  state.nFreezeColumnsCount = GetFreezeColumnsCount();
  state.bShowIconView = bIconView;
  pPX->ExchangeSchemaTolerant();
  {
    CTKPropExchangeSection columns(pPX->GetSection(u"Columns"));
    m_pColumns->DoPropExchange(columns);
  }
  state.Exchange(pPX);
}

BOOL CTKReportControl::ReadStoredState(CTKPropExchange* pPX, BOOL bIconView, StoredState& state, CString& strReason) {
  // Values a schema does not hold keep the control's.
  CopyStoredMembers(state, TKStoreOut());
  state.bShowIconView = bIconView;
  try {
    pPX->ExchangeSchemaTolerant();
    {
      CTKPropExchangeSection columns(pPX->GetSection(u"Columns"));
      if (!m_pColumns->ReadState(columns, state.columns, strReason)) return FALSE;
    }
    state.Exchange(pPX);
  } catch (CArchiveException* e) {
    e->Delete();
    strReason = u"it ends before all it announces";
    return FALSE;
  }
  return TRUE;
}

void CTKReportControl::ApplyStoredState(const StoredState& state) {
  // While the columns take their stored widths, the header must not spread
  // them over the control's width with its current sizing: the stored
  // header options, applied after them, decide that.
  m_pReportHeader->m_bAutoColumnSizing = FALSE;
  m_pColumns->ApplyState(state.columns);
  CopyStoredMembers(state, TKStoreIn());
  if (state.bHasScrollValues) SetFullColumnScrolling(state.bFullColumnScrolling);
  SetFreezeColumnsCount(state.nFreezeColumnsCount, FALSE);
  m_pReportHeader->OnColumnsChanged(TKColumnChange::kStateLoaded, nullptr);
  RebuildRows();
  if (state.bShowIconView) SetIconView(TRUE);
}
