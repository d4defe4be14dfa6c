/*
 * Holds what one grid cell shows and does: caption, colours, checkbox, links, in-cell controls,
 * ordering and storage. Rarely set fields live in a separate block behind m_pExtra; reads go
 * through Extra(), while writes go through MakeExtra(), which allocates the block on first need.
 * The item's index, string comparison and markup context come from m_pRecord and its column from
 * m_pControl, so the record has to set both before those lookups give more than a fallback. Edits
 * travel the other way, from OnEditChanged to the record's UpdateRecordField. DoPropExchange
 * serves both loading and storing, and ends a load by rebuilding the markup element from the
 * caption.
 */
#include "toolkit/report/reportrecorditem.h"

#include "platform/base/exceptions.h"
#include "toolkit/common/propexchange.h"
#include "toolkit/common/propexchangeschema.h"
#include "toolkit/common/resourcemanager.h"
#include "toolkit/markup/markupcontext.h"
#include "toolkit/markup/markupinput.h"
#include "toolkit/report/reportcolumn.h"
#include "toolkit/report/reportdatahost.h"
#include "toolkit/report/reportformat.h"
#include "toolkit/report/reporthyperlink.h"
#include "toolkit/report/reportitemcontrols.h"
#include "toolkit/report/reportitemeditoptions.h"
#include "toolkit/report/reportrecord.h"
#include "toolkit/report/reportrecords.h"

// VERSIONABLE_SCHEMA lets objects stored under another schema number be read; without it the
// archive raises an error on a mismatch. DoPropExchange then tests the schema itself.
IMPLEMENT_SERIAL(CTKReportRecordItem, CCmdTarget, VERSIONABLE_SCHEMA | kTKSchemaCurrent)

// ---- argument blocks --------------------------------------------------------------------------

void TK_REPORTRECORDITEM_METRICS::Reset() {
  // GetItemMetrics writes only what an item has set, so a block used again without this reset
  // would carry one cell's font or colours into the next.
  pFont = nullptr;
  // As a COLORREF, -1 is 0xFFFFFFFF. RGB leaves the top byte zero (white is 0x00FFFFFF), so no RGB
  // colour can be mistaken for "not set".
  clrForeground = static_cast<COLORREF>(-1);
  clrBackground = static_cast<COLORREF>(-1);
  nGroupIcon = -1;
  nGroupIconFlags = 0x208;
  nColumnAlignment = 0;
  nItemIcon = -1;
  nVirtRowLevel = 0;
  nVirtRowFlags = 0;
}

// ---- record item ------------------------------------------------------------------------------

CTKReportRecordItem::CTKReportRecordItem() : m_strFormatString(u"%s") {}

// An item that never set a rare field has nothing to release. For the others the block must
// outlive each step below, because they all reach their objects through it.
CTKReportRecordItem::~CTKReportRecordItem() {
  if (!m_pExtra) return;
  // The capture window exists only while an in-cell control is pressed.
  DestroyControlHookWnd();
  m_pExtra->pEditOptions.Reset();
  // The collection was made with this item as its owner and can still reach it while going, so it
  // is released before the block is deleted.
  m_pExtra->pItemControls.Reset();
  m_pExtra->pHyperlinks.Reset();
  MarkupReleaseElement(m_pExtra->pMarkupUIElement);
  delete m_pExtra;
}

// One constant block of defaults shared by the items that have none of their own. Being const, it
// cannot be changed by one item on behalf of the others.
const TK_REPORTRECORDITEM_EXTRA& CTKReportRecordItem::NoExtra() {
  static const TK_REPORTRECORDITEM_EXTRA kNone;
  return kNone;
}

// Once made, the block stays until the destructor deletes it, even when its fields are all back at
// their defaults.
TK_REPORTRECORDITEM_EXTRA& CTKReportRecordItem::MakeExtra() {
  if (!m_pExtra) m_pExtra = new TK_REPORTRECORDITEM_EXTRA;
  return *m_pExtra;
}

namespace {
// A text argument that would set an empty field (a resource id is not).
bool IsBlank(LPCTSTR text) { return !text || (!IS_INTRESOURCE(text) && !*text); }
}  // namespace

// Setting a rare field back to its empty value makes no block.
void CTKReportRecordItem::SetFont(CFont* pFont) {
  // With no block, null is already what a reader gets, so nothing is allocated. With a block, null
  // must be written or the old font would stay. The setters below follow the same rule with their
  // own empty values.
  if (pFont || m_pExtra) MakeExtra().pFontCaption = pFont;
}

void CTKReportRecordItem::SetTooltip(LPCTSTR lpszTooltip) {
  if (!IsBlank(lpszTooltip) || m_pExtra) MakeExtra().strTooltip = lpszTooltip;
}

void CTKReportRecordItem::SetFormula(LPCTSTR lpszFormula) {
  if (!IsBlank(lpszFormula) || m_pExtra) MakeExtra().strFormula = lpszFormula;
}

void CTKReportRecordItem::SetGroupCaption(LPCTSTR lpszCaption) {
  if (!IsBlank(lpszCaption) || m_pExtra) MakeExtra().strGroupCaption = lpszCaption;
}

void CTKReportRecordItem::SetTextColor(COLORREF clrText) {
  if (clrText != static_cast<COLORREF>(-1) || m_pExtra) MakeExtra().clrText = clrText;
}

void CTKReportRecordItem::SetBackgroundColor(COLORREF clrBackground) {
  if (clrBackground != static_cast<COLORREF>(-1) || m_pExtra) MakeExtra().clrBackground = clrBackground;
}

void CTKReportRecordItem::SetGroupPriority(int nGroupPriority) {
  // Here -1 is the empty value, so a priority of 0 is a real one and makes the block.
  if (nGroupPriority != -1 || m_pExtra) MakeExtra().nGroupPriority = nGroupPriority;
}

void CTKReportRecordItem::SetSortPriority(int nSortPriority) {
  if (nSortPriority != -1 || m_pExtra) MakeExtra().nSortPriority = nSortPriority;
}

void CTKReportRecordItem::SetItemData(DWORD_PTR dwData) {
  if (dwData || m_pExtra) MakeExtra().dwData = dwData;
}

void CTKReportRecordItem::SetHotControl(CTKReportRecordItemControl* pControl) {
  if (pControl || m_pExtra) MakeExtra().pHotControl = pControl;
}

void CTKReportRecordItem::SetMergeItem(CTKReportRecordItem* pItem) {
  if (pItem || m_pExtra) MakeExtra().pMergeItem = pItem;
}

CString CTKReportRecordItem::GetCaption(CTKReportColumn*) { return Extra().strCaption; }

CString CTKReportRecordItem::GetCaptionText() { return GetCaption(GetColumn()); }

// Tries the sources from the most specific down: the item's own group caption, a resource string,
// then the cell's caption, with the column's caption in front unless markup is in play.
CString CTKReportRecordItem::GetGroupCaption(CTKReportColumn* pColumn) {
  if (!Extra().strGroupCaption.IsEmpty()) return Extra().strGroupCaption;
  int id = GetGroupId(pColumn);
  // The base GetGroupId answers the group priority, so a priority of 5 also asks for string 5.
  // When the string cannot be loaded, the caption is composed below instead.
  if (id > 0) {
    CString text;
    if (GetResourceManager()->LoadString(&text, static_cast<UINT>(id))) return text;
  }
  // A prefix would land in front of the markup text, so a marked-up caption is answered alone.
  if (Extra().pMarkupUIElement || (pColumn && pColumn->GetMarkupUIElement())) return GetCaption(pColumn);
  // A column "Status" and a cell "Open" give "Status: Open"; without a column the result is ":
  // Open".
  CString caption = pColumn ? pColumn->GetCaption() : CString();
  caption += u": ";
  caption += GetCaption(pColumn);
  return caption;
}

int CTKReportRecordItem::GetGroupId(CTKReportColumn*) { return Extra().nGroupPriority; }

// The collection decides how strings compare, so that items of one collection sort by the same
// rule.
int CTKReportRecordItem::CompareCaptions(const CString& a, const CString& b) const {
  CTKReportRecords* records = m_pRecord ? m_pRecord->GetRecords() : nullptr;
  if (records) return records->CompareStrings(a, b);
  // Not in a collection: as a case-sensitive collection compares.
  int result = a.Compare(b);
  return result < 0 ? -1 : result > 0 ? 1 : 0;
}

int CTKReportRecordItem::CompareGroupCaption(CTKReportColumn* pColumn, CTKReportRecordItem* pItem) {
  if (!pItem) return 0;
  // Only this item's priority is tested, as the grid always did; the sort
  // copes with the resulting inconsistencies.
  if (Extra().nGroupPriority != -1)
    return TKReportPriorityDifference(Extra().nGroupPriority, pItem->Extra().nGroupPriority);
  if (!Extra().strGroupCaption.IsEmpty())
    return CompareCaptions(Extra().strGroupCaption, pItem->Extra().strGroupCaption);
  // The base GetGroupId would repeat the priority, which is -1 by now, so only a derived item's
  // answer can be positive here.
  int id = GetGroupId(pColumn);
  if (id > 0) return TKReportPriorityDifference(id, pItem->GetGroupId(pColumn));
  return Compare(pColumn, pItem);
}

// Sort priorities outrank captions. One priority set on either side is enough: with 3 against an
// unset one, 3 and -1 are compared and the captions are not looked at.
int CTKReportRecordItem::Compare(CTKReportColumn* pColumn, CTKReportRecordItem* pItem) {
  if (!pItem) return 0;
  const int priority = SortPriorityAsSet(), otherPriority = pItem->SortPriorityAsSet();
  if (priority != -1 || otherPriority != -1) return TKReportPriorityDifference(priority, otherPriority);
  return CompareCaptions(GetCaption(pColumn), pItem->GetCaption(pColumn));
}

BOOL CTKReportRecordItem::SetEditable(BOOL bEditable) {
  BOOL previous = m_bEditable;
  m_bEditable = bEditable != FALSE;
  return previous;
}

// Asking makes both the block and the collection. Code that only wants to look should use
// GetHyperlinksCount and GetHyperlinkAt, which make neither.
CTKReportHyperlinks* CTKReportRecordItem::GetHyperlinks() {
  CTKRefPtr<CTKReportHyperlinks>& links = MakeExtra().pHyperlinks;
  if (!links) links = CTKRefPtr<CTKReportHyperlinks>::Adopt(new CTKReportHyperlinks);
  return links.Get();
}

int CTKReportRecordItem::AddHyperlink(CTKReportHyperlink* pHyperlink) {
  CTKReportHyperlinks* links = GetHyperlinks();
  if (!links) return -1;
  return static_cast<int>(links->Add(pHyperlink));
}

int CTKReportRecordItem::GetHyperlinksCount() const {
  CTKReportHyperlinks* links = Extra().pHyperlinks.Get();
  return links ? static_cast<int>(links->GetSize()) : 0;
}

// An index outside the links, or an item without links, answers null.
CTKReportHyperlink* CTKReportRecordItem::GetHyperlinkAt(int nHyperlink) const {
  CTKReportHyperlinks* links = Extra().pHyperlinks.Get();
  if (!links || nHyperlink < 0 || nHyperlink >= links->GetSize()) return nullptr;
  return links->GetAt(nHyperlink);
}

void CTKReportRecordItem::RemoveHyperlinkAt(int nHyperlink) {
  if (CTKReportHyperlinks* links = Extra().pHyperlinks.Get()) links->RemoveLinkAt(nHyperlink);
}

// Changes only the metrics this item has a value for; what the caller filled in beforehand stays
// for the rest. The item's own font wins over the bold flag.
void CTKReportRecordItem::GetItemMetrics(TK_REPORTRECORDITEM_DRAWARGS* pDrawArgs,
                                         TK_REPORTRECORDITEM_METRICS* pItemMetrics) {
  if (!pItemMetrics) return;
  const TK_REPORTRECORDITEM_EXTRA& extra = Extra();
  if (extra.clrBackground != static_cast<COLORREF>(-1)) pItemMetrics->clrBackground = extra.clrBackground;
  if (extra.clrText != static_cast<COLORREF>(-1)) pItemMetrics->clrForeground = extra.clrText;
  if (CFont* font = Extra().pFontCaption) {
    pItemMetrics->pFont = font;
  } else if (m_bBoldText) {
    // The control being drawn comes first, and the item's own control serves when the arguments
    // name none.
    CTKReportControl* control = pDrawArgs && pDrawArgs->pControl ? pDrawArgs->pControl : m_pControl;
    pItemMetrics->pFont = TKGetReportDataHost(control)->GetBoldTextFont();
  }
  if (m_nAlignment != -1) pItemMetrics->nColumnAlignment = m_nAlignment;
}

int CTKReportRecordItem::SetIconIndex(int nIconIndex) {
  const int previous = Extra().nIconIndex;
  if (nIconIndex != -1 || m_pExtra) MakeExtra().nIconIndex = nIconIndex;
  return previous;
}

// With a formula set, the text passed in is only the input: the evaluated result becomes the
// caption, and the markup element is rebuilt from it.
void CTKReportRecordItem::SetCaption(LPCTSTR lpszCaption) {
  CString text = lpszCaption ? lpszCaption : u"";
  // A formula counts only once the item is in a record; until then the text is stored as given.
  if (!Extra().strFormula.IsEmpty() && m_pRecord) {
    text = EvaluateFormula(text);
    // An unchanged result stops here, which saves parsing the same markup again.
    if (text.Compare(Extra().strCaption) == 0) return;
    MakeExtra().strCaption = text;
    ResetMarkupUIElement(text);
    return;
  }
  if (!text.IsEmpty() || m_pExtra) MakeExtra().strCaption = text;
}

// Releases the old element first, then parses the text if some collection on the way up from the
// record has a markup context. Without a context no element is made.
void CTKReportRecordItem::ResetMarkupUIElement(LPCTSTR text) {
  if (m_pExtra) MarkupReleaseElement(m_pExtra->pMarkupUIElement);
  CTKMarkupContext* context = m_pRecord ? m_pRecord->GetMarkupContext() : nullptr;
  if (!context) return;
  CTKMarkupInputElement* element = MarkupParseText(context, text);
  // A null element is stored too when the block exists, so that a text that yields no element
  // leaves no earlier one behind.
  if (element || m_pExtra) MakeExtra().pMarkupUIElement = element;
}

void CTKReportRecordItem::SetChecked(BOOL bChecked) { m_checkState = bChecked ? 1 : 0; }

void CTKReportRecordItem::SetHasCheckbox(BOOL bHasCheckbox, BOOL bTristate) {
  m_bHasCheckbox = bHasCheckbox != FALSE;
  m_bTristateCheckbox = bTristate != FALSE;
}

void CTKReportRecordItem::SetCheckedState(int nState) {
  // Without the third state any nonzero value becomes 1, so 2 is stored as 1.
  m_checkState = m_bTristateCheckbox ? nState : (nState ? 1 : 0);
}

// SetHasCheckbox leaves the state alone, so a 2 can remain after the third state is switched off;
// it is then read as 1.
int CTKReportRecordItem::GetCheckedState() const { return m_bTristateCheckbox ? m_checkState : (m_checkState ? 1 : 0); }

void CTKReportRecordItem::ToggleCheckState() {
  // Three states run 0, 1, 2 and back to 0, since (2 + 1) % 3 is 0.
  if (m_bTristateCheckbox) SetCheckedState((GetCheckedState() + 1) % 3);
  else SetChecked(!IsChecked());
}

BOOL TKGetEditTextWithCheckbox(const CTKReportRecordItem* pItem) {
  return pItem ? pItem->GetEditTextWithCheckbox() : FALSE;
}

BOOL TKIsItemFocusable(const CTKReportRecordItem* pItem) { return pItem ? pItem->IsFocusable() : FALSE; }

int CTKReportRecordItem::ReservedQuery(int, int, int) { return -1; }

// Passes edited text on to the record. When the arguments carry a row, the host supplies the
// record and row index; otherwise the item's own record is told with row -1. With no record the
// text goes nowhere.
void CTKReportRecordItem::OnEditChanged(TK_REPORTRECORDITEM_ARGS* pItemArgs, LPCTSTR szText) {
  CTKReportRecord* record = m_pRecord;
  int row = -1;
  if (pItemArgs && pItemArgs->pRow) {
    CTKReportDataHost* host = TKGetReportDataHost(pItemArgs->pControl ? pItemArgs->pControl : m_pControl);
    record = host->GetRowRecord(pItemArgs->pRow);
    row = host->GetRowIndex(pItemArgs->pRow);
  }
  if (record) record->UpdateRecordField(row, GetIndex(), szText);
}

BOOL CTKReportRecordItem::OnValidateEdit(TK_REPORTRECORDITEM_ARGS*, CString&) { return TRUE; }
void CTKReportRecordItem::OnInplaceListCancel(TK_REPORTRECORDITEM_ARGS*) {}

// A constraint picked from a list takes the same path as typed text, so an override of
// UpdateRecordField sees both.
void CTKReportRecordItem::OnConstraintChanged(TK_REPORTRECORDITEM_ARGS* pItemArgs,
                                              CTKReportRecordItemConstraint* pConstraint) {
  if (pConstraint) OnEditChanged(pItemArgs, pConstraint->m_strConstraint);
}

int CTKReportRecordItem::GetSelectedConstraintData(TK_REPORTRECORDITEM_ARGS*) { return -1; }

// Finds the column whose item index matches this item's place in its record; null while the item
// has no control.
CTKReportColumn* CTKReportRecordItem::GetColumn() {
  if (!m_pControl) return nullptr;
  CTKReportColumns* columns = TKGetReportDataHost(m_pControl)->GetColumns();
  return columns ? columns->Find(GetIndex()) : nullptr;
}

// The item's own options win, then the column's. Only a call without a column makes own options,
// and from then on they hide the column's options for this item.
CTKReportRecordItemEditOptions* CTKReportRecordItem::GetEditOptions(CTKReportColumn* pColumn) {
  if (CTKReportRecordItemEditOptions* own = Extra().pEditOptions.Get()) return own;
  if (pColumn) return pColumn->GetEditOptions();
  CTKRefPtr<CTKReportRecordItemEditOptions>& own = MakeExtra().pEditOptions;
  own = CTKRefPtr<CTKReportRecordItemEditOptions>::Adopt(new CTKReportRecordItemEditOptions);
  return own.Get();
}

// Makes a collection only when FindItemControls has none to show; HitTestControl uses the find
// alone, so that moving over a cell allocates nothing.
CTKReportRecordItemControls* CTKReportRecordItem::GetItemControls() {
  if (CTKReportRecordItemControls* shown = FindItemControls()) return shown;
  return MakeItemControls();
}

CTKReportRecordItemControls* CTKReportRecordItem::MakeItemControls() {
  CTKRefPtr<CTKReportRecordItemControls>& controls = MakeExtra().pItemControls;
  if (!controls) controls = CTKRefPtr<CTKReportRecordItemControls>::Adopt(new CTKReportRecordItemControls(this));
  return controls.Get();
}

// Answers the first control, in collection order, whose rectangle holds the point; where two
// overlap, the earlier one wins.
CTKReportRecordItemControl* CTKReportRecordItem::HitTestControl(POINT pt) {
  CTKReportRecordItemControls* controls = FindItemControls();
  if (!controls) return nullptr;
  for (INT_PTR i = 0; i < controls->GetSize(); ++i) {
    CTKReportRecordItemControl* control = controls->GetAt(i);
    if (!control) continue;
    const RECT& rc = control->GetRect();
    // Left and top edges are inside, right and bottom outside: a control from 10 to 20 is hit at
    // 10 and 19 but not at 20, so adjoining controls never share a point.
    if (pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom) return control;
  }
  return nullptr;
}

// The index is not stored but searched for in the record, so it follows changes to the item array,
// at a cost that grows with the number of items.
int CTKReportRecordItem::GetIndex() const { return m_pRecord ? m_pRecord->IndexOf(this) : -1; }

// Each value is copied out, exchanged and set again, which leaves it unchanged when storing. The
// caption and the in-cell controls depend on the archive's schema, so an older archive is not
// asked for them.
void CTKReportRecordItem::DoPropExchange(CTKPropExchange* pPX) {
  // The fields pass through locals: the flags are held in bits, the rare
  // fields in the block made only for a value other than the default.
  auto exchangeBool = [pPX](LPCTSTR name, bool field, BOOL byDefault) {
    BOOL value = field;
    PropExchangeBoolDefault(pPX, name, &value, byDefault);
    return value != FALSE;
  };
  int textColor = static_cast<int>(Extra().clrText);
  int backColor = static_cast<int>(Extra().clrBackground);
  PropExchangeIntDefault(pPX, u"TextColor", &textColor, -1);
  PropExchangeIntDefault(pPX, u"BackgroundColor", &backColor, -1);
  // Qualified calls reach this class's own setters even where a derived item overrides them, so
  // exchanging a value runs no derived code.
  CTKReportRecordItem::SetTextColor(static_cast<COLORREF>(textColor));
  CTKReportRecordItem::SetBackgroundColor(static_cast<COLORREF>(backColor));
  m_bBoldText = exchangeBool(u"BoldText", m_bBoldText, FALSE);
  CString format = m_strFormatString.Get();
  PropExchangeStringDefault(pPX, u"Format", &format, u"%s");
  m_strFormatString = format;
  m_bEditable = exchangeBool(u"Editable", m_bEditable, TRUE);
  int iconIndex = Extra().nIconIndex;
  PropExchangeIntDefault(pPX, u"IconIndex", &iconIndex, -1);
  CTKReportRecordItem::SetIconIndex(iconIndex);
  int sortPriority = Extra().nSortPriority;
  PropExchangeIntDefault(pPX, u"SortPriority", &sortPriority, -1);
  CTKReportRecordItem::SetSortPriority(sortPriority);
  int groupPriority = Extra().nGroupPriority;
  PropExchangeIntDefault(pPX, u"GroupPriority", &groupPriority, -1);
  CTKReportRecordItem::SetGroupPriority(groupPriority);
  CString groupCaption = Extra().strGroupCaption;
  PropExchangeStringDefault(pPX, u"GroupCaption", &groupCaption, u"");
  CTKReportRecordItem::SetGroupCaption(groupCaption);
  m_bFocusable = exchangeBool(u"Focusable", m_bFocusable, TRUE);
  // Exchanged directly, not through SetCheckedState: the three-state flag is read only below, and
  // a stored 2 would be cut to 1 while that flag is still off.
  PropExchangeIntDefault(pPX, u"Checked", &m_checkState, 0);
  m_bHasCheckbox = exchangeBool(u"HasCheckbox", m_bHasCheckbox, FALSE);
  m_bTristateCheckbox = exchangeBool(u"TristateCheckbox", m_bTristateCheckbox, FALSE);
  // Item data is pointer-sized, so it travels as 64 bits and the stored form is the same for
  // 32-bit and 64-bit builds.
  ULONGLONG data = Extra().dwData;
  PropExchangeUInt64(pPX, u"Data", &data, 0);
  CTKReportRecordItem::SetItemData(static_cast<DWORD_PTR>(data));
  CString tooltip = Extra().strTooltip;
  PropExchangeStringDefault(pPX, u"Tooltip", &tooltip, u"");
  CTKReportRecordItem::SetTooltip(tooltip);
  if (pPX->m_nSchema >= kTKSchemaItemCaption) {
    CString caption = Extra().strCaption;
    PropExchangeStringDefault(pPX, u"Caption", &caption, u"");
    // Goes straight into the block, past SetCaption, which would run a formula over the stored
    // text.
    if (!caption.IsEmpty() || m_pExtra) MakeExtra().strCaption = caption;
  }

  // The links and the in-cell controls travel through scratch collections.
  {
    CTKPropExchangeSection section(pPX->GetSection(u"Hyperlinks"));
    const auto scratch = CTKRefPtr<CTKReportHyperlinks>::Adopt(new CTKReportHyperlinks);
    if (pPX->IsStoring()) {
      if (CTKReportHyperlinks* links = Extra().pHyperlinks.Get()) scratch->CopyFrom(links);
      scratch->DoPropExchange(section);
    } else {
      scratch->DoPropExchange(section);
      // No links read means the item ends with none, but an existing collection is emptied in
      // place and an item without one gets no block.
      if (scratch->GetSize() == 0) {
        if (CTKReportHyperlinks* links = Extra().pHyperlinks.Get()) links->RemoveAll();
      } else {
        GetHyperlinks()->CopyFrom(scratch.Get());
      }
    }
  }
  if (pPX->m_nSchema >= kTKSchemaItemControls) {
    CTKPropExchangeSection section(pPX->GetSection(u"ItemControls"));
    auto scratch = CTKRefPtr<CTKReportRecordItemControls>::Adopt(new CTKReportRecordItemControls(this));
    try {
      if (pPX->IsStoring()) {
        CTKReportRecordItemControls* controls = FindItemControls();
        for (INT_PTR i = 0; controls && i < controls->GetSize(); ++i)
          scratch->Add(CTKRefPtr(controls->GetAt(i)));
        // While storing, the controls still belong to the item, so the scratch collection is cut
        // loose before it can act on the item when it goes.
        scratch->m_pRecordItem = nullptr;
      }
      scratch->DoPropExchange(section);
    } catch (...) {
      // It goes without touching the item.
      scratch->m_pRecordItem = nullptr;
      throw;
    }
    // When loading, the scratch collection itself becomes the item's, which is why it keeps its
    // pointer to the item on this path.
    if (pPX->IsLoading() && scratch->GetSize() > 0) {
      TK_REPORTRECORDITEM_EXTRA& extra = MakeExtra();
      extra.pItemControls.Reset();
      // The hot control may have been one of the controls just replaced, so it must not outlast
      // them.
      extra.pHotControl = nullptr;
      extra.pItemControls = std::move(scratch);
    } else {
      scratch->m_pRecordItem = nullptr;
      scratch.Reset();
      if (pPX->IsLoading() && Extra().pItemControls) Extra().pItemControls->RemoveAll();
    }
  } else if (pPX->IsLoading() && Extra().pItemControls) {
    // An archive too old to hold controls still replaces the item's state, so controls from before
    // the load are removed.
    Extra().pItemControls->RemoveAll();
  }
  if (pPX->IsLoading()) {
    // Comes last because it needs the caption as loaded, and finds a markup context only if the
    // record was set before reading began.
    ResetMarkupUIElement(CString(Extra().strCaption));  // a copy: the block may be made meanwhile
  }
}
