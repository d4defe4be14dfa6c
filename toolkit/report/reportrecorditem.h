// A cell value of the report grid (CTKReportRecordItem) and the argument
// blocks every part of the grid passes to items.
//
// An item holds a caption and everything that decides how its cell looks
// and behaves: format, colours, font, icon, check box, hyperlinks, edit
// options, in-cell controls, sort and group keys, tooltip and a data word.
// Items are reference-counted heap objects of the report data allocator;
// a record holds one reference to each of its items.
#pragma once

#include "platform/base/cmdtarget.h"
#include "platform/base/cstring.h"
#include "platform/base/geometry.h"
#include "toolkit/common/refptr.h"
#include "toolkit/report/reportallocator.h"
#include "toolkit/report/reportsharedtext.h"

class CDC;
class CFont;
class CTKPropExchange;
class CTKMarkupInputElement;
class CTKReportControl;
class CTKReportColumn;
class CTKReportRow;
class CTKReportRecord;
class CTKReportRecords;
class CTKReportRecordItem;
class CTKReportHyperlink;
class CTKReportHyperlinks;
class CTKReportRecordItemEditOptions;
class CTKReportRecordItemConstraint;
class CTKReportRecordItemControl;
class CTKReportRecordItemControls;
class CTKReportRecordItemControlHookWnd;
class CTKReportInplaceButton;

// Alignment bits of items and drawing arguments, besides the DrawText flags
// in the low bits.
constexpr int kTKAlignIconLeft = 0x100000;
constexpr int kTKAlignIconCenter = 0x200000;
constexpr int kTKAlignIconRight = 0x400000;
constexpr int kTKAlignIconTop = 0x1000000;
constexpr int kTKAlignIconBottom = 0x4000000;

// One cell: control, row, column, item and the item's rectangle. The
// pointers hold no reference; a CTKReportCellHold keeps them while the cell
// is in use.
struct TK_REPORTRECORDITEM_ARGS {
  TK_REPORTRECORDITEM_ARGS() = default;
  // Takes the item from the row's record for the column and the rectangle
  // from the row (defined with the rows).
  TK_REPORTRECORDITEM_ARGS(CTKReportControl* control, CTKReportRow* row, CTKReportColumn* column);
  TK_REPORTRECORDITEM_ARGS(const TK_REPORTRECORDITEM_ARGS&) = default;
  TK_REPORTRECORDITEM_ARGS& operator=(const TK_REPORTRECORDITEM_ARGS&) = default;
  virtual ~TK_REPORTRECORDITEM_ARGS() = default;

  CTKReportControl* pControl = nullptr;
  CTKReportRow* pRow = nullptr;
  CTKReportColumn* pColumn = nullptr;
  CTKReportRecordItem* pItem = nullptr;
  RECT rcItem{};
};

// A cell's row, column and item kept while a handler runs on it (a click,
// an applied edit, a chosen constraint) or while it is being edited: one
// reference each, let go (row, column, item) when the hold goes or is reset.
// Defined with the rows.
class CTKReportCellHold {
 public:
  CTKReportCellHold() noexcept;
  explicit CTKReportCellHold(const TK_REPORTRECORDITEM_ARGS& args);
  CTKReportCellHold(CTKReportCellHold&& other) noexcept;
  CTKReportCellHold& operator=(CTKReportCellHold&& other) noexcept;
  ~CTKReportCellHold();
  void Reset() noexcept;

 private:
  CTKRefPtr<CTKReportRow> m_pRow;
  CTKRefPtr<CTKReportColumn> m_pColumn;
  CTKRefPtr<CTKReportRecordItem> m_pItem;
};

struct TK_REPORTRECORDITEM_DRAWARGS : TK_REPORTRECORDITEM_ARGS {
  using TK_REPORTRECORDITEM_ARGS::TK_REPORTRECORDITEM_ARGS;
  CDC* pDC = nullptr;  // null when measuring
  int nTextAlign = 0;
};

struct TK_REPORTRECORDITEM_CLICKARGS : TK_REPORTRECORDITEM_ARGS {
  using TK_REPORTRECORDITEM_ARGS::TK_REPORTRECORDITEM_ARGS;
  POINT ptClient{};
};

// What the row, the record and the item decide about a cell before it is
// drawn. Made with new and released through its count.
class TK_REPORTRECORDITEM_METRICS : public CCmdTarget {
 public:
  TK_REPORTRECORDITEM_METRICS() { Reset(); }
  // Everything back to its constructor value except the text.
  void Reset();

  CFont* pFont;
  COLORREF clrForeground;
  COLORREF clrBackground;
  CString strText;
  int nGroupIcon;
  int nGroupIconFlags;
  int nColumnAlignment;
  int nItemIcon;
  int nVirtRowLevel;
  int nVirtRowFlags;  // bit 0: the virtual row has children; bit 1: it is the last child
};

// What few items set: a caption over the value, colours, a font, an icon,
// a group or sort priority, a group caption, a tooltip, a data word, a formula, links,
// own edit options, in-cell controls and what pressing them holds, a markup
// element, a merge partner and the check box's last rectangle. An item
// makes its block on the first write of one of them, so a grid of plain
// cells pays one pointer per cell for all of it.
struct TK_REPORTRECORDITEM_EXTRA {
  CString strCaption;
  COLORREF clrText = static_cast<COLORREF>(-1);
  COLORREF clrBackground = static_cast<COLORREF>(-1);
  int nIconIndex = -1;
  int nGroupPriority = -1;
  int nSortPriority = -1;
  DWORD_PTR dwData = 0;
  CTKReportRecordItem* pMergeItem = nullptr;
  RECT rcGlyph{};
  CFont* pFontCaption = nullptr;
  CString strFormula;
  CString strGroupCaption;
  CString strTooltip;
  CTKRefPtr<CTKReportHyperlinks> pHyperlinks;
  CTKRefPtr<CTKReportRecordItemEditOptions> pEditOptions;
  CTKRefPtr<CTKReportRecordItemControls> pItemControls;
  CTKReportRecordItemControl* pHotControl = nullptr;
  BOOL bHotControlInside = FALSE;
  CTKReportRecordItemControlHookWnd* pControlHookWnd = nullptr;
  CTKMarkupInputElement* pMarkupUIElement = nullptr;
};

class CTKReportRecordItem : public CTKHeapObjectT<CCmdTarget, CTKReportDataAllocator> {
  DECLARE_SERIAL(CTKReportRecordItem)
 public:
  CTKReportRecordItem();
  ~CTKReportRecordItem() override;

  // ---- drawing (reportrecorditem_draw.cpp) ----
  // The width the item needs, 0 without a control.
  virtual int Draw(TK_REPORTRECORDITEM_DRAWARGS* pDrawArgs);
  virtual void DrawCaption(TK_REPORTRECORDITEM_DRAWARGS* pDrawArgs, TK_REPORTRECORDITEM_METRICS* pMetrics);
  virtual void DrawControls(TK_REPORTRECORDITEM_DRAWARGS* pDrawArgs, TK_REPORTRECORDITEM_METRICS* pMetrics,
                            RECT& rcItem);

  // ---- input (the input side fills these in) ----
  // Index of the hyperlink under the point, -1 when none.
  virtual int HitTestHyperlink(POINT ptClick);
  virtual BOOL OnLButtonDown(TK_REPORTRECORDITEM_CLICKARGS* pClickArgs);
  virtual BOOL OnLButtonUp(TK_REPORTRECORDITEM_CLICKARGS* pClickArgs);
  virtual void OnClick(TK_REPORTRECORDITEM_CLICKARGS* pClickArgs);
  virtual void OnDblClick(TK_REPORTRECORDITEM_CLICKARGS* pClickArgs);
  virtual BOOL OnMouseMove(UINT nFlags, POINT point, CTKReportControl* pControl);

  // ---- caption and grouping ----
  virtual CString GetCaption(CTKReportColumn* pColumn = nullptr);
  // GetCaption for GetColumn.
  virtual CString GetCaptionText();
  // What remains of the cell for the caption.
  virtual void GetCaptionRect(TK_REPORTRECORDITEM_ARGS* pArgs, RECT& rcItem);
  virtual CString GetGroupCaption(CTKReportColumn* pColumn);
  virtual int GetGroupId(CTKReportColumn* pColumn);
  virtual int CompareGroupCaption(CTKReportColumn* pColumn, CTKReportRecordItem* pItem);
  virtual int Compare(CTKReportColumn* pColumn, CTKReportRecordItem* pItem);

  // ---- look ----
  virtual void SetFont(CFont* pFont);
  virtual CFont* GetFont() { return Extra().pFontCaption; }
  virtual CString GetTooltip() const { return Extra().strTooltip; }
  virtual void SetTooltip(LPCTSTR lpszTooltip);
  virtual void SetTextColor(COLORREF clrText);
  virtual COLORREF GetTextColor() { return Extra().clrText; }
  virtual void SetBold(BOOL bBold = TRUE) { m_bBoldText = bBold != FALSE; }
  virtual BOOL IsBold() const { return m_bBoldText; }
  virtual void SetBackgroundColor(COLORREF clrBackground);
  virtual COLORREF GetBackgroundColor() { return Extra().clrBackground; }
  virtual CString GetFormula() const { return Extra().strFormula; }
  virtual void SetFormula(LPCTSTR lpszFormula);
  virtual CString GetFormatString() const { return m_strFormatString.Get(); }
  virtual void SetFormatString(LPCTSTR lpszFormat) { m_strFormatString = lpszFormat; }
  virtual BOOL IsEditable() const { return m_bEditable; }
  // Answers the previous value.
  virtual BOOL SetEditable(BOOL bEditable = TRUE);

  // ---- hyperlinks ----
  // Appends the link (the collection takes over the caller's reference);
  // its index, -1 only when no collection can be made.
  virtual int AddHyperlink(CTKReportHyperlink* pHyperlink);
  virtual int GetHyperlinksCount() const;
  virtual CTKReportHyperlink* GetHyperlinkAt(int nHyperlink) const;
  virtual void RemoveHyperlinkAt(int nHyperlink);

  virtual void GetItemMetrics(TK_REPORTRECORDITEM_DRAWARGS* pDrawArgs, TK_REPORTRECORDITEM_METRICS* pItemMetrics);
  virtual BOOL IsPreviewItem() const { return FALSE; }
  virtual int GetIconIndex() const { return Extra().nIconIndex; }
  // Answers the previous icon index.
  virtual int SetIconIndex(int nIconIndex);
  virtual int GetSortPriority() const { return SortPriorityAsSet(); }
  virtual void SetSortPriority(int nSortPriority);
  virtual int GetGroupPriority() const { return Extra().nGroupPriority; }
  virtual void SetGroupPriority(int nGroupPriority);
  virtual void SetGroupCaption(LPCTSTR lpszCaption);
  // Evaluates the formula, when the item has one and a record, into the
  // text; then the caption takes the text.
  virtual void SetCaption(LPCTSTR lpszCaption);
  // Stores 1 for any non-zero value, else 0.
  virtual void SetChecked(BOOL bChecked);
  virtual BOOL IsChecked() const { return m_checkState == 1; }
  virtual void SetHasCheckbox(BOOL bHasCheckbox, BOOL bTristate = FALSE);
  virtual BOOL HasCheckbox() const { return m_bHasCheckbox; }
  virtual DWORD_PTR GetItemData() const { return Extra().dwData; }
  virtual void SetItemData(DWORD_PTR dwData);
  virtual BOOL IsFocusable() const { return m_bFocusable; }
  virtual void SetFocusable(BOOL bFocusable) { m_bFocusable = bFocusable != FALSE; }
  virtual void DoPropExchange(CTKPropExchange* pPX);
  // Has no caller; answers -1.
  virtual int ReservedQuery(int nParam1, int nParam2, int nParam3);
  virtual void DrawCheckBox(TK_REPORTRECORDITEM_DRAWARGS* pDrawArgs, RECT& rcItem);

  // ---- editing ----
  virtual void OnBeginEdit(TK_REPORTRECORDITEM_ARGS* pItemArgs);
  virtual BOOL OnChar(TK_REPORTRECORDITEM_ARGS* pItemArgs, UINT nChar);
  virtual void OnEndEdit(CTKReportControl* pControl, BOOL bApply);
  virtual void OnEditApply(TK_REPORTRECORDITEM_ARGS* pItemArgs);
  // The record's UpdateRecordField with the row index, this item's index
  // and the text.
  virtual void OnEditChanged(TK_REPORTRECORDITEM_ARGS* pItemArgs, LPCTSTR szText);
  // TRUE accepts; a derived item may refuse or rewrite the text.
  virtual BOOL OnValidateEdit(TK_REPORTRECORDITEM_ARGS* pItemArgs, CString& strText);
  virtual void OnInplaceListCancel(TK_REPORTRECORDITEM_ARGS* pItemArgs);
  // OnEditChanged with the choice's caption.
  virtual void OnConstraintChanged(TK_REPORTRECORDITEM_ARGS* pItemArgs, CTKReportRecordItemConstraint* pConstraint);
  // -1: the list matches the caption.
  virtual int GetSelectedConstraintData(TK_REPORTRECORDITEM_ARGS* pItemArgs);
  virtual void OnInplaceButtonDown(CTKReportInplaceButton* pButton);
  virtual BOOL OnCheckStateChanging(TK_REPORTRECORDITEM_ARGS* pItemArgs);
  // The control's column that shows this item, null without a control.
  virtual CTKReportColumn* GetColumn();
  virtual BOOL IsAllowEdit(TK_REPORTRECORDITEM_ARGS* pItemArgs);
  virtual void SimulateClick(TK_REPORTRECORDITEM_CLICKARGS* pClickArgs);

  // ---- non-virtual ----
  // A tri-state item stores the value as given; any other stores 0 or 1.
  void SetCheckedState(int nState);
  int GetCheckedState() const;
  // One user toggle: a tri-state item steps 0, 1, 2, 0; any other flips.
  void ToggleCheckState();
  BOOL GetEditTextWithCheckbox() const { return m_bEditTextWithCheckbox; }
  void SetEditTextWithCheckbox(BOOL bSet) { m_bEditTextWithCheckbox = bSet != FALSE; }
  BOOL IsTristateCheckbox() const { return m_bTristateCheckbox; }

  // Created on first use.
  CTKReportHyperlinks* GetHyperlinks();
  // Own options; else the column's when a column is given; else new own
  // options.
  CTKReportRecordItemEditOptions* GetEditOptions(CTKReportColumn* pColumn);
  // FindItemControls, else a new empty collection.
  CTKReportRecordItemControls* GetItemControls();
  // The first in-cell control whose rectangle holds the point, or null.
  CTKReportRecordItemControl* HitTestControl(POINT pt);
  CTKReportRecordItemControl* GetHotControl() const { return Extra().pHotControl; }
  void SetHotControl(CTKReportRecordItemControl* pControl);
  // The in-cell controls the cell shows, null when it shows none. The base
  // answers the collection when there is one and makes none; an item whose
  // every cell shows the same controls may make them here, on the first
  // drawing, measuring, click or storing that asks, so rows never shown
  // hold none.
  virtual CTKReportRecordItemControls* FindItemControls() { return Extra().pItemControls.Get(); }
  // The group caption as set (GetGroupCaption makes one when it is empty).
  const CString& GetStoredGroupCaption() const { return Extra().strGroupCaption; }
  // The sort priority as set (-1 unless set), asking no override.
  int SortPriorityAsSet() const { return Extra().nSortPriority; }
  // The format string as set, shared with the items that set the same.
  const CString& FormatString() const { return m_strFormatString.Get(); }
  // The caption as set (empty unless set; a typed item then shows its value).
  const CString& GetStoredCaption() const { return Extra().strCaption; }
  // Destroys the window that holds the mouse while an in-cell control is
  // pressed, when there is one.
  void DestroyControlHookWnd();

  // Position in the record, -1 without one.
  int GetIndex() const;
  CTKReportRecord* GetRecord() const { return m_pRecord; }
  CTKReportControl* GetReportControl() const { return m_pControl; }
  void SetReportControl(CTKReportControl* pControl) { m_pControl = pControl; }
  BOOL IsMerged() const { return Extra().pMergeItem != nullptr; }
  CTKReportRecordItem* GetMergeItem() const { return Extra().pMergeItem; }
  void SetMergeItem(CTKReportRecordItem* pItem);
  int GetAlignment() const { return m_nAlignment; }
  void SetAlignment(int nAlignment) { m_nAlignment = nAlignment; }
  const RECT& GetCheckboxRect() const { return Extra().rcGlyph; }
  // Where the check box was last drawn (what a click is tested against).
  void SetCheckboxRect(const RECT& rc) { MakeExtra().rcGlyph = rc; }
  CTKMarkupInputElement* GetMarkupUIElement() const { return Extra().pMarkupUIElement; }
  // Drops the markup element and, when the record leads to a markup
  // context, parses `text` into a new one.
  void ResetMarkupUIElement(LPCTSTR text);

 protected:
  // Compares two texts as the collection that holds this item's record
  // does; ordinal when the item is in no collection.
  int CompareCaptions(const CString& a, const CString& b) const;
  // The formula's sums over children ("SUMSUB(") and siblings ("SUM(").
  CString EvaluateFormula(LPCTSTR text);
  // The rarely-set fields: the block when made, else a shared empty one.
  const TK_REPORTRECORDITEM_EXTRA& Extra() const { return m_pExtra ? *m_pExtra : NoExtra(); }
  static const TK_REPORTRECORDITEM_EXTRA& NoExtra();
  // The block, made on first use.
  TK_REPORTRECORDITEM_EXTRA& MakeExtra();
  // The item's own collection, made empty when there is none; asks no
  // FindItemControls, so an override of it can make its controls here.
  CTKReportRecordItemControls* MakeItemControls();

 public:
  // The layout keeps a plain item at 64 bytes, a number item at 72: the
  // check state first fills the padding after the command target's count,
  // the flags take one byte, and what few items set lies in m_pExtra.
  int m_checkState = 0;
  CTKReportControl* m_pControl = nullptr;
  CTKReportRecord* m_pRecord = nullptr;
  TK_REPORTRECORDITEM_EXTRA* m_pExtra = nullptr;  // owned; see TK_REPORTRECORDITEM_EXTRA
  CTKReportSharedText m_strFormatString;
  int m_nAlignment = -1;
  bool m_bBoldText : 1 = false;
  bool m_bEditable : 1 = true;
  bool m_bFocusable : 1 = true;
  bool m_bHasCheckbox : 1 = false;
  bool m_bEditTextWithCheckbox : 1 = false;
  bool m_bTristateCheckbox : 1 = false;
};

// a - b, held within int: stored priorities and ids can be any value, and
// their difference keeps its sign.
inline int TKReportPriorityDifference(int a, int b) {
  long long d = static_cast<long long>(a) - b;
  return d > 0x7FFFFFFF ? 0x7FFFFFFF : d < -0x7FFFFFFF - 1 ? -0x7FFFFFFF - 1 : static_cast<int>(d);
}

// The two accessors callers use on items that may be missing: FALSE for a
// null item.
BOOL TKIsItemFocusable(const CTKReportRecordItem* pItem);
BOOL TKGetEditTextWithCheckbox(const CTKReportRecordItem* pItem);
