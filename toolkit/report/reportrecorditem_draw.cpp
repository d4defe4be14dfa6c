// The record item's drawing: metrics, background, tree indentation and
// expand glyph, check box, icon or lock glyph, in-cell controls and the
// caption. Every rectangle the mouse paths test (check box, expand glyph,
// in-cell controls, hyperlink hot-spots) is stored here, where it is drawn.
#include <algorithm>

#include "platform/framework/afxgdi.h"
#include "toolkit/common/refptr.h"
#include "toolkit/common/scopeddc.h"
#include "toolkit/markup/markupcontext.h"
#include "toolkit/markup/markupinput.h"
#include "toolkit/report/reportcolumn.h"
#include "toolkit/report/reportcontrol.h"
#include "toolkit/report/reportinplacebutton.h"
#include "toolkit/report/reportitemcontrols.h"
#include "toolkit/report/reportitemeditoptions.h"
#include "toolkit/report/reportpaintmanager.h"
#include "toolkit/report/reportrecord.h"
#include "toolkit/report/reportrecorditem.h"
#include "toolkit/report/reportrow.h"

namespace {

constexpr int kCheckBoxWidth = 15;
constexpr int kLockGlyphWidth = 18;
constexpr int kInsideButtonWidth = 18;
constexpr int kCaptionSlack = 7;  // what a caption needs beyond its text
constexpr int kShellLockIcon = 47;

// Draws a markup element into the caption area of a cell (2 pixels in at
// the sides, 1 at the top) with the metrics' font and colour as defaults.
void RenderMarkup(CTKMarkupInputElement* element, CDC* dc, const RECT& rcItem, TK_REPORTRECORDITEM_METRICS* metrics,
                  CFont* fallbackFont) {
  CRect rc(rcItem);
  rc.DeflateRect(2, 1, 2, 0);
  CFont* font = metrics->pFont ? metrics->pFont : fallbackFont;
  MarkupSetDefaultFont(MarkupGetElementContext(element), font ? static_cast<HFONT>(font->GetSafeHandle()) : nullptr,
                       metrics->clrForeground);
  MarkupMeasureElement(element, rc.Width(), 0x7FFFFFFF);
  MarkupRenderElement(element, dc->GetSafeHdc(), &rc);
}

// The widest line of the caption plus the slack: lines end at line feeds,
// the carriage return of a CR LF pair is not measured.
int CaptionWidth(CDC* dc, const CString& caption) {
  int widest = 0;
  int start = 0;
  const int length = caption.GetLength();
  // An empty caption still gets one pass and answers just the slack, 7. For "ab\r\ncd" (length 6)
  // the first pass finds the line feed at 3 and measures "ab", the second starts at 4, finds none
  // and measures "cd", and start becomes 7, which ends the loop.
  while (start <= length) {
    int end = caption.Find(u'\n', start);
    if (end < 0) end = length;
    int stop = end;
    // The test against start keeps the look back inside the current line; for an empty first line
    // it would otherwise read index -1.
    if (stop > start && caption[stop - 1] == u'\r') --stop;
    const CString line = caption.Mid(start, stop - start);
    widest = std::max(widest, static_cast<int>(dc->GetTextExtent(line).cx) + kCaptionSlack);
    start = end + 1;
  }
  return widest;
}

}  // namespace

int CTKReportRecordItem::Draw(TK_REPORTRECORDITEM_DRAWARGS* pDrawArgs) {
  if (!pDrawArgs || !pDrawArgs->pControl) return 0;
  CTKReportControl* control = pDrawArgs->pControl;
  // Stored before the paint manager and device context are checked, so the item knows its control
  // even when this call answers 0.
  m_pControl = control;
  CTKReportPaintManager* pm = control->GetPaintManager();
  CDC* dc = pDrawArgs->pDC;
  CTKReportRow* row = pDrawArgs->pRow;
  CTKReportColumn* column = pDrawArgs->pColumn;
  if (!pm || !dc) return 0;
  const BOOL printing = dc->IsPrinting();

  // Adopt takes over the count that new gave the object, so the metrics are released on return.
  const auto metrics = CTKRefPtr<TK_REPORTRECORDITEM_METRICS>::Adopt(new TK_REPORTRECORDITEM_METRICS());
  // The text goes in before the row or the item fills the metrics, so either may replace it; a
  // Reset on the way keeps it.
  metrics->strText = GetCaption(column);
  if (row) {
    row->GetItemMetrics(pDrawArgs, metrics.Get());
  } else {
    control->PaintInitMetrics(metrics.Get());
    GetItemMetrics(pDrawArgs, metrics.Get());
  }

  // A reference, not a copy: each stage below cuts what it used from the arguments' own rectangle,
  // and DrawCaption reads what is left from there. The order of the stages is therefore the
  // layout, and the caller gets the rectangle back narrowed.
  CRect& rcItem = reinterpret_cast<CRect&>(pDrawArgs->rcItem);
  const int left = rcItem.left;
  // Filled before any indentation is taken off, so the colour covers the whole cell. -1 means no
  // colour was set.
  if (metrics->clrBackground != static_cast<COLORREF>(-1)) dc->FillSolidRect(&rcItem, metrics->clrBackground);

  // The tree column: indentation, tree lines and the expand glyph.
  if (row && column && column->IsTreeColumn()) {
    int level = row->GetTreeDepth() - row->GetGroupLevel();
    // Raised by one because the indent below uses level - 1: level 0 gives no indent, level 1
    // becomes 2 and gives one step, level 2 becomes 3 and gives two.
    if (level > 0) ++level;
    const BOOL virtualMode = control->IsVirtualMode();
    const BOOL hasChildren = virtualMode ? (metrics->nVirtRowFlags & 1) != 0 : row->HasChildren();
    // Clears what an earlier drawing may have stored, so a click finds no expand glyph on a
    // childless row.
    if (virtualMode && !hasChildren) row->SetExpandButtonRect(CRect(0, 0, 0, 0));
    const int treeIndent = pm->GetTreeIndent();
    rcItem.left += std::max(0, (level - 1) * treeIndent);
    if (pm->m_nExtraTreeIndent != 0) {
      CTKReportRow* parent = row->GetParentRow();
      const BOOL parentIsGroup = parent && parent->IsGroupRow();
      CTKReportColumnOrder* groups = control->GetColumns()->GetGroupsOrder();
      // The two extra indents exclude each other: this one is for a top-level parent directly
      // under a group row, the next for a row under an ordinary parent while the grid has grouping
      // columns.
      if (parentIsGroup && hasChildren && level == 0) rcItem.left += pm->m_nExtraTreeIndent;
      if (parent && !parentIsGroup && level > 0 && groups && groups->GetCount() > 0)
        rcItem.left += pm->m_nExtraTreeIndent;
    }
    if (pm->m_bTreeIndentColumn) rcItem.left += treeIndent;

    CRect measure(rcItem);
    // Without a device context this only measures; the tree lines and the glyph box both need the
    // button's size before it is drawn.
    const CSize button = pm->DrawExpandButton(nullptr, row, measure);
    pm->DrawTreeStructure(pDrawArgs, metrics.Get(), rcItem, button);
    CRect rcGlyph(rcItem);
    const int align = pDrawArgs->nTextAlign;
    // Each alignment bit trims one side of the box to the button plus 2 pixels; a direction
    // without a bit keeps the full extent of the cell.
    if (align & kTKAlignIconLeft) rcGlyph.right = rcGlyph.left + button.cx + 2;
    if (align & kTKAlignIconRight) rcGlyph.left = rcGlyph.right - button.cx - 2;
    if (align & kTKAlignIconTop) rcGlyph.bottom = rcGlyph.top + button.cy + 2;
    if (align & kTKAlignIconBottom) rcGlyph.top = rcGlyph.bottom - button.cy - 2;
    const int glyphLeft = rcGlyph.left;
    if (hasChildren) {
      CRect rcButton(rcGlyph);
      pm->DrawExpandButton(dc, row, rcButton);
      // The mouse paths test this rectangle in screen positions, so printing must not overwrite it
      // with positions on the page.
      if (!printing) row->SetExpandButtonRect(rcButton);
    }
    const int gap = hasChildren ? pm->m_nTreeTextIndentRowParent : pm->m_nTreeTextIndentRowNoParent;
    // A childless row leaves room for the button too and differs only in the gap: glyph left 20,
    // button 9 and gap 4 start the rest of the cell at 33.
    rcItem.left = glyphLeft + button.cx + gap;
  }

  CFont* font = metrics->pFont ? metrics->pFont : pm->GetTextFont();
  CTKFontDC fontDC(dc, font, metrics->clrForeground);
  const COLORREF back =
      metrics->clrBackground != static_cast<COLORREF>(-1) ? metrics->clrBackground : pm->GetControlBackColor(control);
  // Colour and mode are put back only at the end of the method, so nothing in between may return
  // early.
  const COLORREF oldBack = dc->SetBkColor(back);
  const int oldMode = dc->SetBkMode(TRANSPARENT);

  if (HasCheckbox()) DrawCheckBox(pDrawArgs, rcItem);

  const BOOL iconView = control->IsIconView();
  // A read-only item shows the lock in place of its icon or cell button, unless lock icons are off
  // or the control is in icon view.
  if (IsEditable() || !pm->m_bDrawLockIcon || iconView) {
    const int icon = metrics->nItemIcon != -1 ? metrics->nItemIcon : GetIconIndex();
    // Reads the options directly because GetEditOptions would create a set for an item whose
    // column is missing, and drawing should not allocate one.
    CTKReportRecordItemEditOptions* options =
        Extra().pEditOptions ? Extra().pEditOptions.Get() : (column ? column->GetEditOptions() : nullptr);
    CTKReportInplaceButton* first = options && options->GetButtonCount() > 0 ? options->GetButton(0) : nullptr;
    // Only the first button is considered, and an icon takes precedence over it.
    if (icon == -1 && first && first->IsInsideCellButton()) {
      const int id = first->GetID();
      // With the cell's right edge at 100, a combo button spans 82 to 99 and the other kinds 82 to
      // 100.
      CRect rcButton(rcItem.right - kInsideButtonWidth, rcItem.top + 1,
                     rcItem.right - (id == kTKReportComboButton ? 1 : 0), rcItem.bottom - 2);
      if (pm->m_bSingleLineButtons) rcButton.bottom = std::min<LONG>(rcButton.bottom, rcItem.top + 19);
      BOOL drawn = FALSE;
      if (id == kTKReportExpandButton) drawn = pm->DrawExpandButtonGlyph(dc, &rcButton);
      else if (id == kTKReportComboButton) drawn = pm->DrawComboButtonGlyph(dc, &rcButton);
      else if (id == kTKReportSpinButton) drawn = pm->DrawSpinButtonGlyph(dc, &rcButton);
      // Space is given up only when a glyph was really drawn; a button with another id leaves the
      // caption its full width.
      if (drawn) rcItem.right -= kInsideButtonWidth - 1;
    } else if (icon != -1) {
      pm->DrawItemBitmap(pDrawArgs, rcItem, icon);
    }
  } else {
    CRect rcLock(rcItem.left + 1, rcItem.top, rcItem.left + 1 + kLockGlyphWidth - 1, rcItem.bottom);
    if (pm->m_bUseShellIcon) pm->DrawShellIcon(dc, rcLock, kShellLockIcon);
    else pm->DrawGlyph(dc, rcLock, tkGlyphLocked);
    rcItem.left += kLockGlyphWidth - 1;
  }

  if (rcItem.right > rcItem.left) DrawControls(pDrawArgs, metrics.Get(), rcItem);
  if (rcItem.Width() > 2) DrawCaption(pDrawArgs, metrics.Get());

  // The width the cell asks for: what came before the caption plus the
  // caption's widest line.
  const int used = static_cast<int>(rcItem.left) - left;
  int width;
  if (CTKMarkupInputElement* element = Extra().pMarkupUIElement) {
    // Both limits are left open so that the cell's present width does not constrain the answer.
    width = used + kCaptionSlack + MarkupMeasureElement(element, 0x7FFFFFFF, 0x7FFFFFFF).cx;
  } else if (!metrics->strText.IsEmpty()) {
    width = CaptionWidth(dc, metrics->strText);
  } else {
    width = used + kCaptionSlack;
  }
  dc->SetBkMode(oldMode);
  dc->SetBkColor(oldBack);
  return width;
}

void CTKReportRecordItem::DrawCaption(TK_REPORTRECORDITEM_DRAWARGS* pDrawArgs, TK_REPORTRECORDITEM_METRICS* pMetrics) {
  if (!pDrawArgs || !pMetrics || !pDrawArgs->pControl || !pDrawArgs->pDC) return;
  CTKReportControl* control = pDrawArgs->pControl;
  CTKReportPaintManager* pm = control->GetPaintManager();
  if (!pm) return;
  CTKMarkupContext* context = control->GetMarkupContext();
  CTKMarkupInputElement* own = Extra().pMarkupUIElement;
  // An element the item owns is used as it is. Otherwise, in virtual mode or with markup captions
  // on, the text is parsed anew on each drawing; when parsing gives nothing, the caption is drawn
  // as plain text.
  if (context && !own && (control->IsVirtualMode() || pm->m_bMarkupCaptions)) {
    if (CTKMarkupInputElement* element = MarkupParseText(context, pMetrics->strText)) {
      RenderMarkup(element, pDrawArgs->pDC, pDrawArgs->rcItem, pMetrics, pm->GetTextFont());
      // Nothing keeps this element after the drawing, so it has to be released here or each
      // repaint would leave one behind.
      MarkupReleaseElement(element);
      return;
    }
  }
  if (own) {
    RenderMarkup(own, pDrawArgs->pDC, pDrawArgs->rcItem, pMetrics, pm->GetTextFont());
    return;
  }
  pm->DrawItemCaption(pDrawArgs, pMetrics);
}

void CTKReportRecordItem::DrawControls(TK_REPORTRECORDITEM_DRAWARGS* pDrawArgs, TK_REPORTRECORDITEM_METRICS*,
                                       RECT& rcItem) {
  // An override may create its controls on this call, so drawing can be the moment they first
  // exist.
  CTKReportRecordItemControls* controls = FindItemControls();
  if (!controls || !pDrawArgs || !pDrawArgs->pControl) return;
  CTKReportPaintManager* pm = pDrawArgs->pControl->GetPaintManager();
  if (!pm) return;
  CRect rc(rcItem);
  // Controls are placed in collection order on a working copy, and those that come after the width
  // has run out are not drawn.
  for (INT_PTR i = 0; i < controls->GetSize() && rc.Width() > 0; ++i) {
    if (CTKReportRecordItemControl* itemControl = controls->GetAt(i))
      pm->DrawItemControl(pDrawArgs, itemControl, rc);
  }
  rcItem = rc;
}

// Works out the caption area without drawing, taking the widths of icon, check box, in-cell
// controls and lock off the sides in turn. Without a control or paint manager the rectangle stays
// as given.
void CTKReportRecordItem::GetCaptionRect(TK_REPORTRECORDITEM_ARGS* pArgs, RECT& rcItem) {
  if (!pArgs || !pArgs->pControl) return;
  CTKReportControl* control = pArgs->pControl;
  m_pControl = control;
  CTKReportPaintManager* pm = control->GetPaintManager();
  if (!pm) return;
  if (GetIconIndex() != -1) {
    const int width = pm->DrawBitmap(nullptr, control, CRect(rcItem), GetIconIndex());
    // The unset alignment -1 has all bits set, so it must be ruled out first or it would pass as
    // right-aligned.
    if (m_nAlignment != -1 && (m_nAlignment & kTKAlignIconRight)) rcItem.right -= width;
    else rcItem.left += width;
  }
  if (HasCheckbox()) rcItem.left += kCheckBoxWidth;
  CTKReportRecordItemControls* controls = FindItemControls();
  for (INT_PTR i = 0; controls && i < controls->GetSize() && rcItem.right > rcItem.left; ++i) {
    CTKReportRecordItemControl* itemControl = controls->GetAt(i);
    if (!itemControl) continue;
    // A negative width claims all that remains. Others are capped, so a control 80 wide in a space
    // of 50 takes 50 and the rectangle never turns inside out.
    const int width = itemControl->GetSize().cx < 0
                          ? static_cast<int>(rcItem.right - rcItem.left)
                          : std::min<int>(itemControl->GetSize().cx, rcItem.right - rcItem.left);
    if (itemControl->GetAlignment() == 2) rcItem.right -= width;
    else rcItem.left += width;
  }
  // The same condition under which Draw shows the lock; the two must change together.
  if (!IsEditable() && pm->m_bDrawLockIcon && !control->IsIconView()) rcItem.left += kLockGlyphWidth;
}

void CTKReportRecordItem::DrawCheckBox(TK_REPORTRECORDITEM_DRAWARGS* pDrawArgs, RECT& rcItem) {
  if (!pDrawArgs || !pDrawArgs->pControl) return;
  CTKReportPaintManager* pm = pDrawArgs->pControl->GetPaintManager();
  if (!pm) return;
  // Both the item and its column must be editable for the enabled look; a missing column does not
  // count against it.
  const BOOL enabled = IsEditable() && (!pDrawArgs->pColumn || pDrawArgs->pColumn->IsEditable());
  int glyph = enabled ? (IsChecked() ? tkGlyphChecked : tkGlyphUnchecked)
                      : (IsChecked() ? tkGlyphCheckedDisabled : tkGlyphUncheckedDisabled);
  // Comes after the choice above because the third state replaces the enabled and disabled glyphs
  // alike.
  if (m_bTristateCheckbox && m_checkState == 2) glyph = tkGlyphIndeterminate;
  const CSize size = pm->DrawGlyph(nullptr, CRect(rcItem), glyph);
  const int align = pDrawArgs->nTextAlign;
  CRect box(rcItem);
  // A centred box leaves rcItem as it is, so it takes no room from the caption. For a cell from 0
  // to 100 and a glyph 13 wide the box runs from 43 to 56.
  if (align & kTKAlignIconCenter) {
    box.left = (rcItem.left + rcItem.right) / 2 - size.cx / 2 - 1;
    box.right = box.left + size.cx;
  } else if (align & kTKAlignIconRight) {
    box.left = rcItem.right - size.cx - 2;
    rcItem.right = box.left;
  } else {
    // With the cell's left at 10 and a glyph 13 wide, the box runs from 12 to 24 and the rest of
    // the cell starts at 25.
    box.left = rcItem.left + 2;
    rcItem.left += size.cx + 2;
    box.right = rcItem.left - 1;
  }
  if (align & kTKAlignIconTop) box.bottom = rcItem.top + size.cy + 2;
  else if (align & kTKAlignIconBottom) box.top = rcItem.bottom - size.cy - 2;
  pm->DrawGlyph(pDrawArgs->pDC, box, glyph);
  // This creates the item's extra block if it has none, so an item with a check box owns one from
  // its first drawing on.
  SetCheckboxRect(box);
}
