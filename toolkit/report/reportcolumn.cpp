/*
 * Keeps a report's columns: their widths, alignments and visibility, their order on screen, and
 * the two lists that say which of them group and sort the rows. The column list holds references
 * to its columns; the group and sort lists only point into it, so they are emptied together with
 * it. A column reaches its control through the list it was added to, and changes of width or
 * visibility are reported to the control's host. Storing writes columns, groups and sorts in that
 * order. Loading first reads everything into a separate state and applies it afterwards, so a
 * refused layout changes nothing.
 */
#include "toolkit/report/reportcolumn.h"

#include <algorithm>

#include "platform/base/exceptions.h"
#include "toolkit/common/propexchange.h"
#include "toolkit/common/propexchangeschema.h"
#include "toolkit/common/storedcopy.h"
#include "toolkit/markup/markupcontext.h"
#include "toolkit/markup/markupinput.h"
#include "toolkit/report/reportdatahost.h"
#include "toolkit/report/reportitemeditoptions.h"

namespace {
CTKReportDataHost* HostOf(const CTKReportColumn* column) { return TKGetReportDataHost(column->GetControl()); }
}  // namespace

// ---- column -----------------------------------------------------------------------------------

CTKReportColumn::CTKReportColumn(int nItemIndex, LPCTSTR lpszCaption, int nWidth, BOOL bAutoSize, int nIconId,
                                 BOOL bSortable, BOOL bVisible)
    : m_strName(lpszCaption ? lpszCaption : u""),
      m_nItemIndex(nItemIndex),
      m_bSortable(bSortable),
      m_nIconID(nIconId),
      m_bVisible(bVisible),
      m_bIsResizable(bAutoSize),
      m_nColumnAutoWidth(std::clamp(nWidth, 0, kTKReportMaxColumnWidth)),
      m_nColumnStaticWidth(m_nColumnAutoWidth),
      m_bAutoSize(bAutoSize),
      m_pEditOptions(CTKRefPtr<CTKReportRecordItemEditOptions>::Adopt(new CTKReportRecordItemEditOptions)) {}

CTKReportColumn::~CTKReportColumn() {
  m_pEditOptions.Reset();
  MarkupReleaseElement(m_pMarkupUIElement);
}

// Takes over the caller's reference to the element. Setting the same element again must return
// early, or the release below would drop the one that is to be kept.
void CTKReportColumn::SetMarkupUIElement(CTKMarkupInputElement* pElement) {
  if (pElement == m_pMarkupUIElement) return;
  MarkupReleaseElement(m_pMarkupUIElement);
  m_pMarkupUIElement = pElement;
}

CTKReportControl* CTKReportColumn::GetControl() const { return m_pColumns ? m_pColumns->GetReportControl() : nullptr; }

int CTKReportColumn::GetIndex() const { return m_pColumns ? m_pColumns->IndexOf(this) : -1; }

// Counts the visible columns before this one: with A shown, B hidden and C shown, C has 1. A
// hidden column has -1, as has one outside any list.
int CTKReportColumn::GetVisibleIndex() const {
  if (!m_pColumns || !m_bVisible) return -1;
  int visible = 0;
  for (int i = 0; i < m_pColumns->GetCount(); ++i) {
    CTKReportColumn* column = m_pColumns->GetAt(i);
    if (column == this) return visible;
    if (column && column->IsVisible()) ++visible;
  }
  return -1;
}

BOOL CTKReportColumn::IsInSortOrder() const { return m_pColumns && m_pColumns->GetSortOrder()->IndexOf(this) >= 0; }

// A grouped column counts as sorted too when m_bAutoSortWhenGrouped is set, without being in the
// sort order.
BOOL CTKReportColumn::IsSorted() const {
  if (IsInSortOrder()) return TRUE;
  return m_pColumns && m_bAutoSortWhenGrouped && m_pColumns->GetGroupsOrder()->IndexOf(this) >= 0;
}

BOOL CTKReportColumn::IsTreeColumn() const { return m_pColumns && m_pColumns->GetTreeColumn() == this; }

BOOL CTKReportColumn::IsPressed() const { return GetControl() && HostOf(this)->GetPressedColumn() == this; }

BOOL CTKReportColumn::IsHotTracked() const { return GetControl() && HostOf(this)->GetHotTrackedColumn() == this; }

// Sets both widths to the clamped value and returns the former static width. The host is told even
// if the width did not change.
int CTKReportColumn::SetWidth(int nWidth) {
  int previous = m_nColumnStaticWidth;
  m_nColumnStaticWidth = m_nColumnAutoWidth = std::clamp(nWidth, 0, kTKReportMaxColumnWidth);
  if (GetControl()) HostOf(this)->OnColumnsChanged(TKColumnChange::kWidth, this);
  return previous;
}

void CTKReportColumn::SetVisible(BOOL bVisible) {
  CTKReportControl* control = GetControl();
  int iconView = control ? HostOf(this)->GetIconViewColumn() : -1;
  // Stands before the test for an unchanged state, so the icon view's column gets width 0 even if
  // it was already hidden.
  if (iconView > 0 && !bVisible && iconView == GetIndex()) SetWidth(0);
  if ((bVisible != FALSE) == (m_bVisible != FALSE)) return;
  // Must be read before the flag changes, since GetVisibleIndex answers -1 for a hidden column.
  // SetExpanded needs the position to find the columns it brings back.
  if (m_bVisible) m_nOldVisibleIndex = GetVisibleIndex();
  m_bVisible = bVisible;
  if (control) HostOf(this)->OnColumnsChanged(bVisible ? TKColumnChange::kShown : TKColumnChange::kHidden, this);
}

// Unlike SetWidth, this tells the host nothing, so a redraw is up to the caller.
int CTKReportColumn::SetAlignment(int nAlignment) {
  int previous = m_nAlignment;
  m_nAlignment = nAlignment;
  return previous;
}

int CTKReportColumn::SetMinWidth(int nMinWidth) {
  int previous = m_nMinWidth;
  m_nMinWidth = nMinWidth;
  return previous;
}

// Handles the block of neighbours given by m_nNextVisualBlock: a positive number counts columns
// after this one, a negative number columns before it, and 0 means no block. TRUE hides the
// block's visible columns and FALSE shows hidden ones again. With n = 2 and this column at visible
// index 1, TRUE hides those at 2 and 3; FALSE finds them by the index they had when they were
// hidden.
void CTKReportColumn::SetExpanded(BOOL bExpanded) {
  m_bExpanded = bExpanded;
  int n = m_nNextVisualBlock;
  if (n == 0 || !m_pColumns) return;
  // Read once, before SetVisible shifts any visible index, so each column is tested against the
  // same position.
  int b = GetVisibleIndex();
  // Last to first: hiding a column never renumbers those still to test.
  for (int i = m_pColumns->GetCount() - 1; i >= 0; --i) {
    CTKReportColumn* column = m_pColumns->GetAt(i);
    if (!column || column == this) continue;
    if (bExpanded) {
      if (!column->IsVisible()) continue;
      int v = column->GetVisibleIndex();
      if ((n > 0 && v > b && v <= b + n) || (n < 0 && v >= b + n && v < b)) column->SetVisible(FALSE);
    } else {
      if (column->IsVisible()) continue;
      int v = column->m_nOldVisibleIndex;
      if ((n > 0 && v > b && v <= b + n) || (n < 0 && v >= b + n && v <= b + 2)) column->SetVisible(TRUE);
    }
  }
}

void CTKReportColumn::EnsureVisible() {
  if (GetControl()) HostOf(this)->EnsureColumnVisible(this);
}

// Right to left, bit 2 is flipped: 0 becomes 2 and 2 becomes 0.
int CTKReportColumn::MirrorAlignment(int nAlignment) const {
  return HostOf(this)->IsRightToLeft() ? (nAlignment ^ 2) : nAlignment;
}

int CTKReportColumn::GetDisplayAlignment() const { return MirrorAlignment(m_nAlignment); }

// A value other than -1 was set for the header itself and is returned as it is, without mirroring.
// Otherwise the header takes the column's alignment or 0, as the host decides, and both are
// mirrored for right to left.
int CTKReportColumn::GetHeaderAlignment() const {
  if (m_nHeaderAlignment != -1) return m_nHeaderAlignment;
  return HostOf(this)->HeaderFollowsColumnAlignment() ? GetDisplayAlignment() : MirrorAlignment(0);
}

// Asks the same host setting as the header; there is no separate one for footers.
int CTKReportColumn::GetFooterAlignment() const {
  if (m_nFooterAlignment != -1) return m_nFooterAlignment;
  return HostOf(this)->HeaderFollowsColumnAlignment() ? GetDisplayAlignment() : MirrorAlignment(0);
}

// Only the first visible column is indented, and only with a header. Level 3 at 18 per level gives
// (3 - 1) * 18 = 36; level 0 would give a negative value and yields 0.
int CTKReportColumn::GetIndent() const {
  if (!m_pColumns || m_pColumns->GetFirstVisibleColumn() != this) return 0;
  CTKReportDataHost* host = HostOf(this);
  if (!GetControl() || !host->HasHeader()) return 0;
  int indent = (host->GetHeaderIndentLevel() - 1) * host->GetIndentPerLevel();
  return indent > 0 ? indent : 0;
}

int CTKReportColumn::GetWidth() const {
  return m_bIsResizable ? m_nColumnStaticWidth : TKAddWidths(m_nColumnStaticWidth, GetIndent());
}

// A column that neither resizes nor sizes itself cannot shrink, so its minimum is its full width
// with the indent.
int CTKReportColumn::GetMinWidth() const {
  return (m_bIsResizable || m_bAutoSize) ? m_nMinWidth : TKAddWidths(m_nColumnStaticWidth, GetIndent());
}

// Shares the page width in two passes. The first subtracts the fixed columns and adds up the
// widths of the auto-sized ones as weights; the second hands out shares from left to right until
// it reaches this column. With 200 in all, a fixed column of 100 and three auto columns of 50, the
// shares are 100 * 50 / 150 = 33, then 67 * 50 / 100 = 33, and the last takes the remaining 34, so
// rounding loses nothing. Hidden columns get 0.
int CTKReportColumn::GetPrintWidth(int nTotalWidth) const {
  if (!m_pColumns) return 0;
  int weightSum = 0;
  const CTKReportColumn* lastAuto = nullptr;
  int count = m_pColumns->GetCount();
  for (int i = 0; i < count; ++i) {
    const CTKReportColumn* column = m_pColumns->GetAt(i);
    if (!column || !column->IsVisible()) continue;
    if (column->IsAutoSize()) {
      weightSum += column->GetWidth();
      lastAuto = column;
    } else {
      nTotalWidth -= column->GetWidth();
    }
  }
  for (int i = 0; i < count; ++i) {
    const CTKReportColumn* column = m_pColumns->GetAt(i);
    if (!column || !column->IsVisible()) continue;
    int width;
    if (!column->IsAutoSize()) {
      width = column->GetWidth();
    } else if (column == lastAuto) {
      width = nTotalWidth > column->GetMinWidth() ? nTotalWidth : column->GetMinWidth();
    } else {
      // Auto columns that all have width 0 would otherwise cause a division by zero. The product
      // below is formed in long long because two int widths can overflow.
      int sum = weightSum < 1 ? 1 : weightSum;
      width = static_cast<int>(static_cast<long long>(column->GetWidth()) * nTotalWidth / sum);
      // A column raised to its minimum takes more than its share, and the ones after it divide
      // what is left.
      if (width <= column->GetMinWidth()) width = column->GetMinWidth();
      nTotalWidth -= width;
      weightSum -= column->GetWidth();
    }
    if (column == this) return width;
  }
  return 0;
}

// Adds up the header's needs and then takes the widest demand. A caption of 50 gives 56, an icon
// of 16 makes it 74 and a sort arrow 101; data 140 wide then sets the result to 140.
// m_nMaxItemWidth can only raise the result, it is no upper limit.
int CTKReportColumn::GetBestFitWidth() {
  CTKReportDataHost* host = HostOf(this);
  int width = host->MeasureColumnCaption(this) + 6;
  if (m_nIconID != -1) width += 2 + host->GetHeaderIconWidth(this, m_nIconID);
  if (IsSorted() && host->GetSortArrowPlacement() != 2) width += 27;
  int data = host->GetColumnDataWidth(this);
  if (data > width) width = data;
  if (m_nMaxItemWidth > width) width = m_nMaxItemWidth;
  return width;
}

namespace {

// A column's stored members paired with their fields: the one list that
// taking and giving back the stored values both read.
template <class Column, class Values, class Copy>
void CopyColumnStoredValues(Column& column, Values& v, Copy copy) {
  // A member added to DoPropExchange has to be listed here as well. ReadState loads into a scratch
  // column and carries over just these values, so an unlisted member would be read and lost.
  copy(column.m_bSortIncreasing, v.bSortIncreasing);
  copy(column.m_bVisible, v.bVisible);
  copy(column.m_nAlignment, v.nAlignment);
  copy(column.m_nColumnStaticWidth, v.nStaticWidth);
  copy(column.m_nColumnAutoWidth, v.nAutoWidth);
  copy(column.m_nHeaderAlignment, v.nHeaderAlignment);
  copy(column.m_nFooterAlignment, v.nFooterAlignment);
  copy(column.m_bPlusMinus, v.bPlusMinus);
  copy(column.m_nNextVisualBlock, v.nNextVisualBlock);
  copy(column.m_nOldVisibleIndex, v.nOldVisibleIndex);
  copy(column.m_bExpanded, v.bExpanded);
}

}  // namespace

CTKReportColumnStoredValues CTKReportColumn::GetStoredValues() const {
  CTKReportColumnStoredValues v;
  CopyColumnStoredValues(*this, v, TKStoreOut());
  return v;
}

// Writes the members directly, without clamping widths or telling the host. ReadState has checked
// the widths by then.
void CTKReportColumn::SetStoredValues(const CTKReportColumnStoredValues& v) {
  CopyColumnStoredValues(*this, v, TKStoreIn());
}

// The same calls load and store. A stream has no keys to find a value by, so the order and the
// schema tests must be the same for both; members that an older schema lacks keep the value they
// have.
void CTKReportColumn::DoPropExchange(CTKPropExchange* pPX) {
  PropExchangeBoolDefault(pPX, u"SortIncreasing", &m_bSortIncreasing, TRUE);
  PropExchangeBoolDefault(pPX, u"Visible", &m_bVisible, TRUE);
  PropExchangeIntDefault(pPX, u"Alignment", &m_nAlignment, 0);
  PropExchangeIntDefault(pPX, u"StaticWidth", &m_nColumnStaticWidth, 0);
  PropExchangeIntDefault(pPX, u"AutoWidth", &m_nColumnAutoWidth, 0);
  if (pPX->m_nSchema >= kTKSchemaColumnAlignments) {
    PropExchangeIntDefault(pPX, u"HeaderAlignment", &m_nHeaderAlignment, -1);
    PropExchangeIntDefault(pPX, u"FooterAlignment", &m_nFooterAlignment, -1);
  }
  if (pPX->m_nSchema >= kTKSchemaColumnTreeState) {
    PropExchangeBoolDefault(pPX, u"PlusMinus", &m_bPlusMinus, FALSE);
    PropExchangeIntDefault(pPX, u"NextVisualBlock", &m_nNextVisualBlock, 0);
    PropExchangeIntDefault(pPX, u"OldVisibleIndex", &m_nOldVisibleIndex, -1);
    PropExchangeBoolDefault(pPX, u"Expanded", &m_bExpanded, TRUE);
  }
}

// ---- columns ----------------------------------------------------------------------------------

CTKReportColumns::CTKReportColumns(CTKReportControl* pControl)
    : m_pGroupsOrder(CTKRefPtr<CTKReportColumnOrder>::Adopt(new CTKReportColumnOrder(this))),
      m_pSortOrder(CTKRefPtr<CTKReportColumnOrder>::Adopt(new CTKReportColumnOrder(this))),
      m_pControl(pControl) {}

// Clear still uses both order lists, so they are released after it.
CTKReportColumns::~CTKReportColumns() {
  Clear();
  m_pGroupsOrder.Reset();
  m_pSortOrder.Reset();
}

// Takes over the caller's reference. The back pointer is set before the host is told, so the
// column can already answer with its list and control.
void CTKReportColumns::Add(CTKReportColumn* pColumn) {
  if (!pColumn) return;
  pColumn->m_pColumns = this;
  m_arrColumns.push_back(CTKRefPtr<CTKReportColumn>::Adopt(pColumn));
  if (m_pControl) TKGetReportDataHost(m_pControl)->OnColumnsChanged(TKColumnChange::kAdded, pColumn);
}

CTKReportColumn* CTKReportColumns::GetAt(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetCount()) return nullptr;
  return m_arrColumns[static_cast<size_t>(nIndex)].Get();
}

int CTKReportColumns::IndexOf(const CTKReportColumn* pColumn) const {
  for (int i = GetCount() - 1; i >= 0; --i)
    if (m_arrColumns[static_cast<size_t>(i)].Get() == pColumn) return i;
  return -1;
}

// Item indexes belong to the column and do not change when columns are moved, unlike the positions
// GetAt takes.
CTKReportColumn* CTKReportColumns::Find(int nItemIndex) const {
  for (const CTKRefPtr<CTKReportColumn>& column : m_arrColumns)
    if (column && column->GetItemIndex() == nItemIndex) return column.Get();
  return nullptr;
}

// An empty name would match the first column without an internal name, so both loaders test for
// that before they call.
CTKReportColumn* CTKReportColumns::FindByInternalName(LPCTSTR lpszInternalName) const {
  if (!lpszInternalName) return nullptr;
  for (const CTKRefPtr<CTKReportColumn>& column : m_arrColumns)
    if (column && column->m_strInternalName.Compare(lpszInternalName) == 0) return column.Get();
  return nullptr;
}

int CTKReportColumns::GetVisibleColumnsCount() const {
  int count = 0;
  for (const CTKRefPtr<CTKReportColumn>& column : m_arrColumns)
    if (column && column->IsVisible()) ++count;
  return count;
}

CTKReportColumn* CTKReportColumns::GetVisibleAt(int nIndex) const {
  for (const CTKRefPtr<CTKReportColumn>& column : m_arrColumns) {
    if (!column || !column->IsVisible()) continue;
    if (nIndex-- == 0) return column.Get();
  }
  return nullptr;
}

CTKReportColumn* CTKReportColumns::GetFirstVisibleColumn() const { return GetVisibleAt(0); }

CTKReportColumn* CTKReportColumns::GetLastVisibleColumn() const {
  for (auto it = m_arrColumns.rbegin(); it != m_arrColumns.rend(); ++it)
    if (*it && (*it)->IsVisible()) return it->Get();
  return nullptr;
}

// nNewPosition is an insertion point counted before the column is taken out, so a move to the
// right lands one lower. In A B C D, moving 0 to 2 gives B A C D and returns 1. Positions past the
// end are held to the end, a negative one returns -1, and an old position past the end moves
// nothing.
int CTKReportColumns::ChangeColumnOrder(int nNewPosition, int nOldPosition) {
  if (nNewPosition < 0 || nOldPosition < 0) return -1;
  if (nOldPosition >= GetCount()) return nNewPosition;
  if (m_arrColumns[static_cast<size_t>(nOldPosition)] && nNewPosition != nOldPosition) {
    CTKRefPtr<CTKReportColumn> column = std::move(m_arrColumns[static_cast<size_t>(nOldPosition)]);
    m_arrColumns.erase(m_arrColumns.begin() + nOldPosition);
    if (nOldPosition < nNewPosition) --nNewPosition;
    if (nNewPosition > GetCount()) nNewPosition = GetCount();
    m_arrColumns.insert(m_arrColumns.begin() + nNewPosition, std::move(column));
  }
  return nNewPosition;
}

// Appends to what pTarget already holds and goes around Add: the columns are shared, keep this
// list as their owner, and no host is told.
void CTKReportColumns::GetVisibleColumns(CTKReportColumns* pTarget) const {
  if (!pTarget) return;
  for (const CTKRefPtr<CTKReportColumn>& column : m_arrColumns)
    if (column && column->IsVisible()) pTarget->m_arrColumns.push_back(column);
}

void CTKReportColumns::Clear() {
  // The last column goes first.
  while (!m_arrColumns.empty()) m_arrColumns.pop_back();
  // The order lists and the tree column would otherwise still point to columns that may just have
  // been destroyed.
  m_pSortOrder->Clear();
  m_pGroupsOrder->Clear();
  m_pTreeColumn = nullptr;
  if (m_pControl) {
    CTKReportDataHost* host = TKGetReportDataHost(m_pControl);
    // A list that is not the control's own, such as one filled by GetVisibleColumns, must not take
    // away the focus.
    if (host->GetColumns() == this) host->SetFocusedColumn(nullptr);
  }
}

// A layout that ReadState refuses raises badIndex before any column was touched. When storing, the
// entries follow the current order, and that sequence is how the positions are kept.
void CTKReportColumns::DoPropExchange(CTKPropExchange* pPX) {
  if (pPX->IsLoading()) {
    CTKReportColumnsState state;
    CString reason;
    if (!ReadState(pPX, state, reason)) AfxThrowArchiveException(CArchiveException::badIndex);
    ApplyState(state);
    return;
  }
  {
    CTKPropExchangeEnumeratorHolder enumerator(pPX->GetEnumerator(u"Column"));
    POSITION pos = enumerator->GetPosition(static_cast<DWORD>(m_arrColumns.size()));
    for (INT_PTR i = 0; pos; ++i) {
      CTKPropExchangeSection section(enumerator->GetNext(pos));
      CTKReportColumn* column = m_arrColumns[static_cast<size_t>(i)].Get();
      int itemIndex = column->GetItemIndex();
      PropExchangeInt(section, u"ItemIndex", &itemIndex);
      // Older schemas had no names; their readers expect none.
      if (section->m_nSchema >= kTKSchemaColumnInternalNames)
        PropExchangeString(section, u"InternalName", &column->m_strInternalName);
      column->DoPropExchange(section);
    }
  }
  CTKPropExchangeSection groups(pPX->GetSection(u"GroupsOrder"));
  m_pGroupsOrder->DoPropExchange(groups);
  CTKPropExchangeSection sorts(pPX->GetSection(u"SortOrder"));
  m_pSortOrder->DoPropExchange(sorts);
}

namespace {

bool WidthInBounds(int width) { return width >= 0 && width <= kTKReportMaxColumnWidth; }

}  // namespace

// Reads a layout without changing the listed columns. FALSE with a reason is returned for too many
// entries, an unknown item index in an entry without a name, or a width out of bounds. The state
// may then be partly filled and must not be applied. Errors raised by the exchange pass to the
// caller.
BOOL CTKReportColumns::ReadState(CTKPropExchange* pPX, CTKReportColumnsState& state, CString& strReason) const {
  state = CTKReportColumnsState();
  {
    CTKPropExchangeEnumeratorHolder enumerator(pPX->GetEnumerator(u"Column"));
    POSITION pos = enumerator->GetPosition();
    if (enumerator->GetCount() > static_cast<DWORD>(kTKReportMaxStoredColumns)) {
      strReason.Format(u"it holds %u columns, more than %d", static_cast<unsigned>(enumerator->GetCount()),
                       kTKReportMaxStoredColumns);
      return FALSE;
    }
    // Each entry is read into a scratch column that starts from the values
    // of the column it names, so keys an older schema lacks keep them.
    const auto scratch = CTKRefPtr<CTKReportColumn>::Adopt(new CTKReportColumn(0, u"", 0, TRUE, -1, TRUE, TRUE));
    while (pos) {
      CTKPropExchangeSection section(enumerator->GetNext(pos));
      int itemIndex = -1;
      PropExchangeIntDefault(section, u"ItemIndex", &itemIndex, -1);
      CString name;
      if (section->m_nSchema >= kTKSchemaColumnInternalNames) PropExchangeString(section, u"InternalName", &name);
      CTKReportColumn* column = nullptr;
      // A name takes precedence over the item index. An unknown name drops the entry, while an
      // unknown item index in an entry without a name refuses the whole layout.
      if (!name.IsEmpty()) {
        column = FindByInternalName(name);
        if (!column && section->m_nSchema < kTKSchemaInternalNamesOnly) {
          // Entries of these older schemas may carry the column's m_strName instead, so it is
          // tried next; the first match counts.
          for (const CTKRefPtr<CTKReportColumn>& listed : m_arrColumns)
            if (!column && listed && listed->m_strName.Compare(name) == 0) column = listed.Get();
        }
      } else {
        column = Find(itemIndex);
        if (!column) {
          strReason.Format(u"it names column %d, which is not there", itemIndex);
          return FALSE;
        }
      }
      // A column the state names no longer exists: its keys are read and
      // dropped.
      scratch->SetStoredValues(column ? column->GetStoredValues() : CTKReportColumnStoredValues());
      // Done even without a column, so that a stream stands at the next entry afterwards.
      scratch->DoPropExchange(section);
      if (!column) continue;
      const CTKReportColumnStoredValues values = scratch->GetStoredValues();
      if (!WidthInBounds(values.nStaticWidth) || !WidthInBounds(values.nAutoWidth)) {
        strReason.Format(u"column %d is %d pixels wide, outside 0..%d", column->GetItemIndex(),
                         WidthInBounds(values.nStaticWidth) ? values.nAutoWidth : values.nStaticWidth,
                         kTKReportMaxColumnWidth);
        return FALSE;
      }
      state.columns.push_back({column, values});
    }
  }
  CTKPropExchangeSection groups(pPX->GetSection(u"GroupsOrder"));
  m_pGroupsOrder->ReadColumns(groups, state.groupsOrder);
  CTKPropExchangeSection sorts(pPX->GetSection(u"SortOrder"));
  m_pSortOrder->ReadColumns(sorts, state.sortOrder);
  return TRUE;
}

// Entry k of the state moves to position k, so columns the state does not name end up behind the
// others in their old order. With A B C listed and C, A stored, C moves to 0 and A stays at 1,
// giving C A B. The state holds plain pointers, so the list must not be cleared between ReadState
// and this call.
void CTKReportColumns::ApplyState(const CTKReportColumnsState& state) {
  int counter = 0;
  for (const CTKReportColumnsState::Entry& entry : state.columns) {
    entry.pColumn->SetStoredValues(entry.values);
    ChangeColumnOrder(counter++, IndexOf(entry.pColumn));
  }
  m_pGroupsOrder->Clear();
  for (CTKReportColumn* column : state.groupsOrder) m_pGroupsOrder->Add(column);
  m_pSortOrder->Clear();
  for (CTKReportColumn* column : state.sortOrder) m_pSortOrder->Add(column);
}

// ---- column order -----------------------------------------------------------------------------

CTKReportColumnOrder::CTKReportColumnOrder(CTKReportColumns* pColumns) : m_pColumns(pColumns) {}

CTKReportColumn* CTKReportColumnOrder::GetAt(int nIndex) const {
  if (nIndex < 0 || nIndex >= m_arrColumns.GetSize()) return nullptr;
  return m_arrColumns[nIndex];
}

int CTKReportColumnOrder::IndexOf(const CTKReportColumn* pColumn) const {
  for (INT_PTR i = 0; i < m_arrColumns.GetSize(); ++i)
    if (m_arrColumns[i] == pColumn) return static_cast<int>(i);
  return -1;
}

// Does not look for the column first, so adding it twice lists it twice; InsertAt moves a listed
// column instead.
int CTKReportColumnOrder::Add(CTKReportColumn* pColumn) { return static_cast<int>(m_arrColumns.Add(pColumn)); }

// The position is counted before a listed column is taken out. In A B C, inserting A at 3 removes
// it, lowers the position to 2 and gives B C A. Inserting a column at its own place or right
// behind it changes nothing. The result is the final index, or -1 for a negative position.
int CTKReportColumnOrder::InsertAt(int nPosition, CTKReportColumn* pColumn) {
  if (nPosition < 0) return -1;
  if (nPosition > m_arrColumns.GetSize()) nPosition = static_cast<int>(m_arrColumns.GetSize());
  int listed = IndexOf(pColumn);
  if (listed >= 0) {
    if (listed == nPosition) return nPosition;
    if (listed < nPosition && nPosition == listed + 1) return listed;
    m_arrColumns.RemoveAt(listed);
    if (listed < nPosition) --nPosition;
  }
  m_arrColumns.InsertAt(nPosition, pColumn);
  return nPosition;
}

void CTKReportColumnOrder::Remove(CTKReportColumn* pColumn) {
  int index = IndexOf(pColumn);
  if (index >= 0) m_arrColumns.RemoveAt(index);
}

void CTKReportColumnOrder::DoPropExchange(CTKPropExchange* pPX) {
  if (pPX->IsStoring()) {
    int count = GetCount();
    PropExchangeIntDefault(pPX, u"Count", &count, 0);
    for (int i = 0; i < count; ++i) {
      CTKReportColumn* column = m_arrColumns[i];
      if (!column) continue;
      CString key;
      key.Format(u"Column%i", i);
      int itemIndex = column->GetItemIndex();
      PropExchangeIntDefault(pPX, key, &itemIndex, 0);
      if (pPX->m_nSchema >= kTKSchemaColumnInternalNames) {
        key.Format(u"InternalName%i", i);
        PropExchangeString(pPX, key, &column->m_strInternalName);
      }
    }
    return;
  }
  // Read completely before the list is cleared, so an error raised while reading leaves the old
  // order in place.
  std::vector<CTKReportColumn*> columns;
  ReadColumns(pPX, columns);
  Clear();
  for (CTKReportColumn* column : columns) Add(column);
}

// Finds the stored columns in the current column list without changing this order. Entries that
// match no column are left out, so the result can be shorter than the stored count; a negative
// count reads nothing.
void CTKReportColumnOrder::ReadColumns(CTKPropExchange* pPX, std::vector<CTKReportColumn*>& columns) const {
  columns.clear();
  int count = 0;
  PropExchangeIntDefault(pPX, u"Count", &count, 0);
  // A keyed store answers every missing key with its default, so a lying
  // count would never run out of entries there.
  if (pPX->StoresByName() && count > kMaxKeyedEntries) count = kMaxKeyedEntries;
  for (int i = 0; i < count; ++i) {
    CString key;
    key.Format(u"Column%i", i);
    int itemIndex = 0;
    PropExchangeIntDefault(pPX, key, &itemIndex, 0);
    CTKReportColumn* column = nullptr;
    if (pPX->m_nSchema >= kTKSchemaColumnInternalNames) {
      CString name;
      key.Format(u"InternalName%i", i);
      PropExchangeString(pPX, key, &name);
      if (!name.IsEmpty()) column = m_pColumns ? m_pColumns->FindByInternalName(name) : nullptr;
    }
    // Unlike ReadState, an unknown name falls back to the item index here.
    if (!column && m_pColumns) column = m_pColumns->Find(itemIndex);
    if (column) columns.push_back(column);
  }
}
