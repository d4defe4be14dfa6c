// The paint manager's drawing and measuring that read the control: row
// heights, group rows, tree lines, icons, row numbers, expand buttons and
// in-cell controls, and the facts of the control the other drawing reads.
#include <algorithm>

#include "platform/base/wstr.h"
#include "platform/framework/afxgdi.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/refptr.h"
#include "toolkit/common/resourceimages.h"
#include "toolkit/common/scopeddc.h"
#include "toolkit/common/winthemewrapper.h"
#include "toolkit/markup/markupcontext.h"
#include "toolkit/report/reportcolumn.h"
#include "toolkit/report/reportcontrol.h"
#include "toolkit/report/reportdatahost.h"
#include "toolkit/report/reportheader.h"
#include "toolkit/report/reportinplacebutton.h"
#include "toolkit/report/reporthyperlink.h"
#include "toolkit/report/reportitemcontrols.h"
#include "toolkit/report/reportpaintmanager.h"
#include "toolkit/report/reportrecord.h"
#include "toolkit/report/reportrecorditem.h"
#include "toolkit/report/reportselectedrows.h"

namespace {

COLORREF Sys(int index) { return GetColorManager()->GetColor(index); }

// Draws an icon at a point; when printing, composed on a bitmap filled with
// the DC's background first (no transparent blits to a printer).
void DrawIconAt(CDC* pDC, CTKImageManagerIcon* icon, CPoint pt, BOOL selected) {
  // The normal image is used when printing even if the row is selected. On screen a selected row
  // gets the icon's checked image.
  const CSize size(icon->GetWidth(), icon->GetHeight());
  if (pDC->IsPrinting()) {
    CDC mem;
    mem.CreateCompatibleDC(pDC);
    CBitmap bitmap;
    // The bitmap is made compatible with the target DC because a new memory DC holds a monochrome
    // bitmap, and one made compatible with that would lose the colours.
    bitmap.CreateCompatibleBitmap(pDC, size.cx, size.cy);
    CBitmap* old = mem.SelectObject(&bitmap);
    mem.FillSolidRect(0, 0, size.cx, size.cy, pDC->GetBkColor());
    icon->Draw(&mem, CPoint(0, 0), icon->GetNormalImage(), size);
    pDC->BitBlt(pt.x, pt.y, size.cx, size.cy, &mem, 0, 0, SRCCOPY);
    // The old bitmap goes back before the locals are destroyed, since GDI does not delete a bitmap
    // that is still selected into a DC.
    mem.SelectObject(old);
    return;
  }
  icon->Draw(pDC, pt, selected ? icon->GetCheckedImage() : icon->GetNormalImage(), size);
}

// A raised button face: face and dark edge outside, highlight and shadow
// one pixel inside; a pressed one is framed dark edge and window colour.
void DrawButtonFace(CDC* pDC, const CRect& rc, BOOL pressed) {
  pDC->FillSolidRect(&rc, Sys(COLOR_BTNFACE));
  if (pressed) {
    pDC->Draw3dRect(&rc, Sys(COLOR_3DDKSHADOW), Sys(COLOR_WINDOW));
    return;
  }
  pDC->Draw3dRect(&rc, Sys(COLOR_BTNFACE), Sys(COLOR_3DDKSHADOW));
  CRect inner(rc);
  inner.DeflateRect(1, 1);
  pDC->Draw3dRect(&inner, Sys(COLOR_WINDOW), Sys(COLOR_BTNSHADOW));
}

// The three dots of an expand button along the bottom.
void DrawThreeDots(CDC* pDC, const CRect& rc) {
  // Each dot is 2 by 2 pixels at a pitch of 4, so with rc.left at 0 they start at x = 3, 7 and 11
  // and end at 13. A narrower rectangle does not clip them.
  for (int i = 0; i < 3; i++)
    pDC->FillSolidRect(CRect(rc.left + 4 * i + 3, rc.bottom - 5, rc.left + 4 * i + 5, rc.bottom - 3),
                       Sys(COLOR_BTNTEXT));
}

// A small arrow centred in the rectangle, pointing down or up.
void DrawArrow(CDC* pDC, const CRect& rc, BOOL down) {
  const CPoint c = rc.CenterPoint();
  if (down)
    CTKDrawHelpers::Triangle(pDC, CPoint(c.x - 3, c.y - 1), CPoint(c.x + 3, c.y - 1), CPoint(c.x, c.y + 2),
                             Sys(COLOR_BTNTEXT));
  else
    CTKDrawHelpers::Triangle(pDC, CPoint(c.x - 3, c.y + 1), CPoint(c.x + 3, c.y + 1), CPoint(c.x, c.y - 2),
                             Sys(COLOR_BTNTEXT));
}

// A null wrapper counts as not themed, so callers can test a theme and fall through to the classic
// drawing in one step.
BOOL IsThemeActive(CTKWinThemeWrapper* theme) { return theme && theme->IsAppThemed(); }

}  // namespace

// ---- in-place buttons ----

void CTKReportPaintManager::DrawInplaceButtonFrame(CDC* pDC, CTKReportInplaceButton* pButton) {
  if (!pDC || !pButton || !pButton->GetSafeHwnd()) return;
  CRect rc;
  pButton->GetClientRect(&rc);
  DrawButtonFace(pDC, rc, pButton->IsPressed());
}

// Returns FALSE when there is no icon to draw, and DrawInplaceButton then paints the three dots on
// an expand button instead. The result must stay FALSE for every case in which nothing was
// painted.
BOOL CTKReportPaintManager::DrawInplaceButtonIcon(CDC* pDC, CTKReportInplaceButton* pButton) {
  if (!pDC || !pButton || !pButton->GetSafeHwnd() || pButton->GetIconIndex() == -1) return FALSE;
  // The button's own control decides which image list is used; the manager's control is the
  // fallback.
  CTKReportControl* control = pButton->pControl ? pButton->pControl : m_pControl;
  CTKImageManager* images = control ? control->GetImageManager() : nullptr;
  CTKImageManagerIcon* icon = images ? images->LookupIcon(static_cast<UINT>(pButton->GetIconIndex()), 0) : nullptr;
  if (!icon) return FALSE;
  CRect rc;
  pButton->GetClientRect(&rc);
  // The drawn size is limited to the client area and the offset is kept from going negative. In a
  // button 20 wide a 16 pixel icon starts at 2 with its full width, while a 32 pixel icon starts
  // at 0 and is drawn 20 wide.
  const CSize size(std::min(icon->GetWidth(), rc.Width()), std::min(icon->GetHeight(), rc.Height()));
  const CPoint pt(rc.left + std::max(0, (rc.Width() - icon->GetWidth()) / 2),
                  rc.top + std::max(0, (rc.Height() - icon->GetHeight()) / 2));
  icon->Draw(pDC, pt, icon->GetNormalImage(), size);
  return TRUE;
}

// Tries the themed picture for the button's kind first and returns once it is painted. If themed
// controls are off, or the theme for that kind is inactive, control falls through to the classic
// faces below, so each themed branch has to return by itself.
void CTKReportPaintManager::DrawInplaceButton(CDC* pDC, CTKReportInplaceButton* pButton) {
  if (!pDC || !pButton || !pButton->GetSafeHwnd()) return;
  CRect rc;
  pButton->GetClientRect(&rc);
  const int id = pButton->GetID();
  const BOOL pressed = pButton->IsPressed();
  CRect upper(rc), lower(rc);
  // The halves matter to the spin button alone. With an odd height the lower half gets the extra
  // pixel: 17 splits into 8 and 9.
  upper.bottom = lower.top = rc.top + rc.Height() / 2;
  if (m_bUseThemedControls) {
    const HDC hdc = pDC->GetSafeHdc();
    if (id == kTKReportComboButton && IsThemeActive(m_themeCombo)) {
      m_themeCombo->DrawThemeBackground(hdc, 1, pressed ? 3 : 1, &rc, nullptr);
      return;
    }
    if (id == kTKReportExpandButton && IsThemeActive(m_themeButton)) {
      // The face colour goes down first because a themed push button may leave its rounded corners
      // unpainted, and old pixels would show there.
      pDC->FillSolidRect(&rc, Sys(COLOR_BTNFACE));
      // Pressed wins over focused: 3 is pressed, 5 is the look of the button holding the keyboard
      // focus, and 1 is normal.
      const int state = pressed ? 3 : (::GetFocus() == pButton->GetSafeHwnd() ? 5 : 1);
      m_themeButton->DrawThemeBackground(hdc, 1, state, &rc, nullptr);
      if (!DrawInplaceButtonIcon(pDC, pButton)) DrawThreeDots(pDC, rc);
      return;
    }
    if (id == kTKReportSpinButton && IsThemeActive(m_themeSpin)) {
      // The button's state names the half that is held down, 1 for the upper and 2 for the lower,
      // so at most one half is drawn pressed. The classic branch below reads it the same way.
      m_themeSpin->DrawThemeBackground(hdc, 1, pButton->GetState() == 1 ? 3 : 1, &upper, nullptr);
      m_themeSpin->DrawThemeBackground(hdc, 2, pButton->GetState() == 2 ? 3 : 1, &lower, nullptr);
      return;
    }
  }
  // Classic faces; the pictures tell the three kinds apart.
  if (id == kTKReportSpinButton) {
    DrawButtonFace(pDC, upper, pButton->GetState() == 1);
    DrawButtonFace(pDC, lower, pButton->GetState() == 2);
    DrawArrow(pDC, upper, FALSE);
    DrawArrow(pDC, lower, TRUE);
    return;
  }
  DrawInplaceButtonFrame(pDC, pButton);
  if (id == kTKReportComboButton) {
    DrawArrow(pDC, rc, TRUE);
  } else if (id == kTKReportExpandButton && !DrawInplaceButtonIcon(pDC, pButton)) {
    DrawThreeDots(pDC, rc);
  }
}

// ---- what the drawing reads of the control ----

BOOL CTKReportPaintManager::IsControlInIconView() { return TKGetReportDataHost(m_pControl)->IsIconView(); }

// True for a link in a selected row while the focus is inside the control, except in the focused
// column. If the arguments name no column, or the control has no focused column, the whole row
// counts as selected.
BOOL CTKReportPaintManager::UseSelectionTextForHyperlink(TK_REPORTRECORDITEM_DRAWARGS* pDrawArgs) {
  CTKReportControl* control = pDrawArgs ? pDrawArgs->pControl : nullptr;
  if (!control) control = m_pControl;
  if (!control || !pDrawArgs->pRow || !pDrawArgs->pRow->IsSelected() || !control->IsFocusInside()) return FALSE;
  CTKReportColumn* focused = control->GetFocusedColumn();
  return !pDrawArgs->pColumn || !focused || pDrawArgs->pColumn != focused;
}

// The control keeps the hot link as an index, negative for none, so the index has to be matched to
// this cell. A known hot row must be the row being drawn, and the index is checked against this
// item's link count before the lookup, because items can have different numbers of links.
BOOL CTKReportPaintManager::IsHotHyperlink(TK_REPORTRECORDITEM_DRAWARGS* pDrawArgs, CTKReportHyperlink* pHyperlink) {
  CTKReportControl* control = pDrawArgs && pDrawArgs->pControl ? pDrawArgs->pControl : m_pControl;
  if (!control || control->GetHotHyperlink() < 0 || !pDrawArgs || !pDrawArgs->pItem) return FALSE;
  if (control->GetHotRow() && control->GetHotRow() != pDrawArgs->pRow) return FALSE;
  return control->GetHotHyperlink() < pDrawArgs->pItem->GetHyperlinksCount() &&
         pDrawArgs->pItem->GetHyperlinkAt(control->GetHotHyperlink()) == pHyperlink;
}

BOOL CTKReportPaintManager::IsRowSelected(CTKReportRow* pRow) { return pRow && pRow->IsSelected(); }

void CTKReportPaintManager::GetControlVerticalScroll(int* pnPos, int* pnLimit) {
  *pnPos = 0;
  *pnLimit = 0;
  // Both results are already zero here, so a control without a window reports position 0 of 0. The
  // two pointers are written unconditionally and must not be null.
  if (!m_pControl || !m_pControl->m_hWnd) return;
  *pnPos = m_pControl->GetScrollPos(SB_VERT);
  *pnLimit = m_pControl->GetScrollLimit(SB_VERT);
}

BOOL CTKReportPaintManager::IsControlAutoColumnSizing() {
  return m_pControl && m_pControl->GetReportHeader() && m_pControl->GetReportHeader()->IsAutoColumnSizing();
}

// True when columns scroll by pixels and the view has actually moved to the right; at offset 0 it
// is false in either scrolling mode.
BOOL CTKReportPaintManager::IsControlScrolledByPixels() {
  return m_pControl && !m_pControl->IsFullColumnScrolling() && m_pControl->GetLeftOffset() > 0;
}

BOOL CTKReportPaintManager::IsControlGroupByVisible() { return m_pControl && m_pControl->IsGroupByVisible(); }

CRect CTKReportPaintManager::GetControlGroupByArea() {
  return m_pControl ? m_pControl->GetElementRect(kTKReportElementGroupBy) : CRect(0, 0, 0, 0);
}

BOOL CTKReportPaintManager::IsHeaderPressInProgress(CTKReportHeader* pHeader) {
  return pHeader && pHeader->GetControl() && pHeader->GetControl()->GetMouseMode() >= 2;
}

// Neighbours are counted among visible columns, so hidden ones in between are skipped. The first
// visible column, a column with a negative visible index and a null column all give null.
CTKReportColumn* CTKReportPaintManager::GetColumnLeftOf(CTKReportHeader*, CTKReportColumn* pColumn) {
  CTKReportColumns* columns = pColumn ? pColumn->GetColumns() : nullptr;
  const int index = pColumn ? pColumn->GetVisibleIndex() : -1;
  return columns && index > 0 ? columns->GetVisibleAt(index - 1) : nullptr;
}

int CTKReportPaintManager::ColumnIconHeight(CTKReportColumn* pColumn) {
  CTKImageManager* images = m_pControl ? m_pControl->GetImageManager() : nullptr;
  CTKImageManagerIcon* icon = images && pColumn ? images->LookupIcon(pColumn->GetIconID(), 0) : nullptr;
  return icon ? icon->GetHeight() : 0;
}

// ---- row heights ----

int CTKReportPaintManager::GetBaseRowHeight(CDC*, CTKReportRow* pRow) {
  if (pRow && pRow->IsGroupRow()) return m_nRowHeight + (m_bShadeGroupHeadings ? 6 : 16);
  return m_nRowHeight + (IsGridVisible(0) ? 1 : 0);
}

// Takes the system's icon spacing unless an icon plus two text rows needs more. With spacing 75,
// icon height 32 and row height 18 the result is max(75, 68) = 75.
int CTKReportPaintManager::GetIconViewRowHeight() const {
  const int icon = ::GetSystemMetrics(SM_CYICON);
  return std::max(::GetSystemMetrics(SM_CYICONSPACING), icon + 2 * m_nRowHeight);
}

// Chooses between four ways of measuring, in this order: icon view, variable heights stored on the
// row, the fixed base height, and measuring the cells. The variable branch also writes to the row
// and its record, so asking for a height can change stored state.
int CTKReportPaintManager::GetRowHeight(CDC* pDC, CTKReportRow* pRow, int nTotalWidth) {
  CTKReportControl* control = m_pControl;
  if (control && pRow && control->IsIconView()) {
    const int perLine = control->GetIconViewColumnsCount();
    // Several rows share one line in icon view, and the first of them carries the height for the
    // line. With 4 per line, rows 0, 4 and 8 get the full height and the rows between get 0.
    // Testing for 0 first avoids a division by zero and gives each row its own line.
    return (perLine == 0 || pRow->GetIndex() % perLine == 0) ? GetIconViewRowHeight() : 0;
  }
  if (control && pRow && control->IsVariableRowHeight()) {
    // A row height of 0 means not set yet and is replaced by the control's default. After that a
    // positive height on the record overrides the row's, and otherwise the record takes the row's,
    // so the two agree when the value is returned.
    if (pRow->GetRowHeight() == 0) pRow->SetRowHeight(control->GetDefaultRowHeight());
    CTKReportRecord* record = pRow->GetRecord();
    if (record && record->GetRowHeight() > 0) pRow->SetRowHeight(record->GetRowHeight());
    else if (record) record->SetRowHeight(pRow->GetRowHeight());
    return pRow->GetRowHeight();
  }
  if (m_bFixedRowHeight || !pRow || pRow->IsGroupRow() || !pRow->IsItemsVisible() || !control)
    return GetBaseRowHeight(pDC, pRow);

  // Measured rows: the tallest cell of the visible columns.
  CTKReportColumns* columns = control->GetColumns();
  CTKReportRecord* record = pRow->GetRecord();
  // Without a DC from the caller the text is measured on the screen's DC, which lives until the
  // function returns.
  CWindowDC screen(nullptr);
  CDC* dc = pDC ? pDC : &screen;
  int tallest = 0;
  for (int i = 0; columns && record && i < columns->GetCount(); i++) {
    CTKReportColumn* column = columns->GetAt(i);
    if (!column || !column->IsVisible()) continue;
    CTKReportRecordItem* item = record->GetItem(column);
    if (!item) continue;
    TK_REPORTRECORDITEM_DRAWARGS args;
    args.pControl = control;
    args.pRow = pRow;
    args.pColumn = column;
    args.pItem = item;
    args.nTextAlign = column->GetAlignment();
    // Adopt takes over the reference the new object starts with, so the metrics are released at
    // the end of each pass, after the font they may point to has been used.
    const auto metrics = CTKRefPtr<TK_REPORTRECORDITEM_METRICS>::Adopt(new TK_REPORTRECORDITEM_METRICS());
    pRow->GetItemMetrics(&args, metrics.Get());
    // The font has to be in the DC before the text is measured below, since the height and the
    // wrapping both depend on it.
    CTKFontDC font(dc, metrics->pFont ? metrics->pFont : &m_fontText);
    const int width =
        (dc->IsPrinting() && !m_bColumnWidthWYSIWYG) ? column->GetPrintWidth(nTotalWidth) : column->GetWidth();
    // Only the horizontal edges matter here. The width starts 4 pixels under the column's, then
    // the tree indent and the item's caption rectangle may narrow it, and what is left is the
    // width the text wraps in.
    RECT rcItem{0, 0, width - 4, 0};
    pRow->ShiftTreeIndent(rcItem, column);
    TK_REPORTRECORDITEM_ARGS itemArgs(args);
    itemArgs.rcItem = rcItem;
    item->GetCaptionRect(&itemArgs, rcItem);
    const int textWidth = rcItem.right - rcItem.left;
    int iconWidth = 0;
    // An icon set on the item wins over the one from the metrics; -1 means none in both.
    const int iconId = item->GetIconIndex() != -1 ? item->GetIconIndex() : metrics->nItemIcon;
    if (iconId != -1 && control->GetImageManager()) {
      if (CTKImageManagerIcon* icon = control->GetImageManager()->LookupIcon(iconId, 0)) {
        tallest = std::max(tallest, icon->GetHeight());
        iconWidth = icon->GetWidth();
      }
    }
    if (CTKMarkupInputElement* markup = item->GetMarkupUIElement()) {
      // The height limit is the largest int, so the markup wraps to the cell's width and reports
      // the full height it needs.
      tallest = std::max(tallest, static_cast<int>(MarkupMeasureElement(markup, textWidth, 0x7FFFFFFF).cy));
    } else {
      CString text = control->IsVirtualMode() ? metrics->strText : item->GetCaption(column);
      ReplaceSpacesInHyperlinks(item, text, 1);
      // The icon and 3 pixels are taken off the wrapping width. A column 100 wide with a 16 pixel
      // icon, and no change from indent or caption rectangle, leaves 96 - 16 - 3 = 77. Drawing
      // text in a different width would make it wrap to another number of lines than measured
      // here.
      tallest = std::max(
          tallest, CalcTextHeight(dc, text, textWidth - iconWidth - 3, (column->GetAlignment() & DT_WORDBREAK) != 0));
    }
  }
  // The normal row height is the minimum and 5 pixels are padding around the tallest cell. With
  // m_nRowHeight at 18 and a tallest cell of 26 the row is 31, or 32 with the grid line.
  return std::max(m_nRowHeight, tallest + 5) + (IsGridVisible(0) ? 1 : 0);
}

// ---- group rows ----

void CTKReportPaintManager::FillGroupRowMetrics(CTKReportGroupRow* pRow, TK_REPORTRECORDITEM_METRICS* pMetrics,
                                                BOOL bPrinting) {
  if (!pRow || !m_pControl || !pMetrics) return;
  pMetrics->clrForeground = m_clrGroupRowText;
  // The value -1 means no fill, and DrawGroupRow then leaves the existing background in place.
  // Selection colours take precedence over shading, but not when printing or when the focus is
  // outside the control.
  pMetrics->clrBackground = static_cast<COLORREF>(-1);
  if (pRow->IsSelected() && m_pControl->IsFocusInside() && !bPrinting) {
    pMetrics->clrForeground = m_clrHighlightText;
    pMetrics->clrBackground = m_clrHighlight;
  } else if (m_bShadeGroupHeadings) {
    pMetrics->clrForeground = m_clrGroupShadeText;
    pMetrics->clrBackground = m_clrGroupShadeBack;
  }
  pMetrics->pFont = m_bGroupRowTextBold ? &m_fontBoldText : &m_fontText;
}

// Paints from back to front: background, underline, focus frame, indent, expand glyph, caption,
// then the icon or check. The order matters because the glyph's final rectangle places the
// caption, and the caption's width can in turn place the icon. The row rectangle is a copy, so
// moving it does not affect the caller.
void CTKReportPaintManager::DrawGroupRow(CDC* pDC, CTKReportGroupRow* pRow, CRect rcRow,
                                         TK_REPORTRECORDITEM_METRICS* pMetrics) {
  if (!pDC || !pRow || !pMetrics || !m_pControl) return;
  CTKReportControl* control = m_pControl;
  const BOOL printing = pDC->IsPrinting();
  if (pMetrics->clrBackground != static_cast<COLORREF>(-1)) pDC->FillSolidRect(&rcRow, pMetrics->clrBackground);
  CTKFontDC font(pDC, pMetrics->pFont ? pMetrics->pFont : &m_fontText, pMetrics->clrForeground);
  const int oldMode = pDC->SetBkMode(TRANSPARENT);

  const int indent = control->GetIndent(pRow->GetTreeDepth() + 1);
  CRect rcArea(rcRow);
  rcArea.left += indent;
  if (m_nGroupGridLineStyle == 4) {
    pDC->FillSolidRect(rcRow.left, rcRow.bottom - m_nGroupGridLineHeight, rcRow.Width(), m_nGroupGridLineHeight,
                       m_clrGroupShadeBorder);
    rcArea.bottom -= 1;
  } else {
    DrawPatternedRect(pDC, &m_brushGroupGridLine, CRect(rcRow.left, rcRow.bottom - 1, rcRow.right, rcRow.bottom),
                      kGroupUnderlinePattern, m_clrGroupShadeBorder);
  }
  if (pRow->IsFocused() && control->IsFocusInside() && !printing) DrawFocusedRow(pDC, rcArea);
  // The background and the underline span the whole row, so the indent strip is painted after them
  // to lie on top. From the next line on the row starts to the right of it.
  if (indent > 0) FillIndent(pDC, CRect(rcRow.left, rcRow.top, rcRow.left + indent, rcRow.bottom));
  rcRow.left += indent;

  // Group icon position flags.
  int flags = pMetrics->nGroupIconFlags;
  // The low bits place the icon across: 1 before the glyph, 2 after it, 4 after the caption, 8 at
  // the right edge. The 0xF00 bits place it in height: 0x100 top, 0x200 centred in the row, 0x400
  // by the caption, 0x800 bottom. An unset group gets 1 or 0x200, so flags of 0 become 0x201.
  if (!(flags & 0x00F)) flags |= 1;
  if (!(flags & 0xF00)) flags |= 0x200;
  CTKImageManagerIcon* groupIcon = nullptr;
  int reserveLeft = 0, reserveAfterGlyph = 0;
  if (pMetrics->nGroupIcon != -1 && control->GetImageManager()) {
    groupIcon = control->GetImageManager()->LookupIcon(pMetrics->nGroupIcon, 0);
    // Room is reserved only if the icon was really found. A 16 pixel icon pushes the glyph 21
    // pixels to the right when it stands before it, or the caption 26 pixels when it stands after
    // it.
    if (groupIcon && (flags & 1)) reserveLeft = groupIcon->GetWidth() + 5;
    if (groupIcon && (flags & 2)) reserveAfterGlyph = groupIcon->GetWidth() + 10;
  }

  CRect rcGlyph(rcRow.left + reserveLeft, (rcRow.top + rcRow.bottom) / 2 - m_nGlyphHeight / 2, rcRow.right,
                rcRow.bottom);
  int glyphWidth = 0;
  if (!(printing && !m_bPrintButtons) && !pRow->IsExpandLocked()) {
    // DrawExpandButton moves the left edge of rcGlyph and sets its right edge, and the caption,
    // icon and check positions below are computed from the changed rectangle.
    glyphWidth = DrawExpandButton(pDC, pRow, rcGlyph).cx;
  } else {
    // With no button the rectangle shrinks to zero width, so the row stores an empty button area
    // and the caption moves up to where the glyph would have begun.
    rcGlyph.right = rcGlyph.left;
  }
  // Not stored when printing, because the page's coordinates would replace the rectangle that
  // belongs to the screen.
  if (!printing) pRow->SetExpandButtonRect(rcGlyph);

  int offset = 0;
  const UINT glyphId = pRow->IsExpanded() ? tkGlyphExpanded : tkGlyphCollapsed;
  if (!(m_pGlyphs && m_pGlyphs->LookupIcon(glyphId, 16)) && m_nFixedColumnsIndent != -1 && !groupIcon)
    offset = m_nFixedColumnsIndent;

  // The text is centred in a band running from 7 pixels above the middle of the row to its bottom,
  // so it sits a little below the centre. In a row from 0 to 34 the band is 10 to 34.
  CRect rcCaption(m_nTreeTextIndentGroupRow + offset + glyphWidth + rcGlyph.left + reserveAfterGlyph,
                  rcRow.bottom - rcRow.Height() / 2 - 7, rcRow.right, rcRow.bottom);
  if (groupIcon && (flags & (4 | 8))) rcCaption.right -= groupIcon->GetWidth();
  if (m_bGroupRowCheckBoxes && !printing) rcCaption.left += (groupIcon ? groupIcon->GetWidth() : 0) + 10;

  int captionWidth = 0;
  CTKMarkupContext* context = control->GetMarkupContext();
  BOOL drawn = FALSE;
  // If the metrics text was changed from the row's own caption, the row's stored markup no longer
  // matches it, so the new text is parsed for this one paint and released again. If parsing yields
  // nothing, drawn stays FALSE and the plain text is used.
  if (pMetrics->strText != pRow->GetCaption() && context) {
    CTKMarkupInputElement* element = MarkupParseText(context, pMetrics->strText);
    if (element) {
      MarkupSetDefaultFont(context, static_cast<HFONT>(pMetrics->pFont->GetSafeHandle()), pMetrics->clrForeground);
      captionWidth = MarkupMeasureElement(element, rcCaption.Width(), rcCaption.Height()).cx;
      MarkupRenderElement(element, pDC->GetSafeHdc(), &rcCaption);
      MarkupReleaseElement(element);
      drawn = TRUE;
    }
  } else if (CTKMarkupInputElement* element = pRow->GetMarkupUIElement()) {
    MarkupSetDefaultFont(MarkupGetElementContext(element), static_cast<HFONT>(pMetrics->pFont->GetSafeHandle()),
                         pMetrics->clrForeground);
    // This element belongs to the row and is kept for the next paint, unlike the parsed one above,
    // which is released.
    captionWidth = MarkupMeasureElement(element, rcCaption.Width(), rcCaption.Height()).cx;
    MarkupRenderElement(element, pDC->GetSafeHdc(), &rcCaption);
    drawn = TRUE;
  }
  if (!drawn) {
    const UINT textFlags = DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER;
    const CString& text = pMetrics->strText;
    const int bracket = text.Find(u'[');
    captionWidth = GetTextWidth(pDC, text);
    // In a formula row the caption carries column references in brackets. For "Total [2] 10 [4]
    // 20" the head "Total " is drawn at the caption, " 10 " inside the column found for 2 and "
    // 20" inside the one found for 4.
    if (!pRow->GetFormula().IsEmpty() && bracket >= 0) {
      CString head = text.Left(bracket);
      CRect rcHead(rcCaption);
      pDC->DrawText(head, &rcHead, textFlags);
      const int headEnd = rcCaption.left + GetTextWidth(pDC, head);
      int pos = bracket;
      while (pos >= 0 && pos < text.GetLength()) {
        const int close = text.Find(u']', pos + 1);
        // An opening bracket without a closing one ends the loop, and the rest of the text is not
        // drawn.
        if (close < 0) break;
        const int itemIndex = _wtoi(text.Mid(pos + 1, close - pos - 1));
        int next = text.Find(u'[', close + 1);
        const CString part = text.Mid(close + 1, (next < 0 ? text.GetLength() : next) - close - 1);
        CTKReportColumn* column = control->GetColumns()->Find(itemIndex);
        // Text for an unknown or hidden column is skipped, and the loop goes on with the next
        // bracket.
        if (column && column->IsVisible()) {
          CRect rcColumn(column->m_rcColumn);
          rcColumn.top = rcCaption.top;
          rcColumn.bottom = rcCaption.bottom;
          rcColumn.DeflateRect(1, 0);
          if (rcColumn.Width() > 0) {
            // Keeps column text at least 10 pixels clear of the head, which matters for columns
            // that lie under a long group caption.
            rcColumn.left = std::max(static_cast<int>(rcColumn.left), headEnd + 10);
            const int align = column->GetAlignment() & (DT_CENTER | DT_RIGHT);
            pDC->DrawText(part, &rcColumn, textFlags | align);
          }
        }
        pos = next;
      }
    } else {
      CRect rcText(rcCaption);
      pDC->DrawText(text, &rcText, textFlags);
    }
  }

  if (groupIcon) {
    const int w = groupIcon->GetWidth(), h = groupIcon->GetHeight();
    CRect rcIcon(rcRow);
    // Flag 1 needs no case, as the icon then starts at the row's left edge, in the space reserved
    // before the glyph. After the caption the position is capped so that a long caption cannot
    // push the icon past the right edge.
    if (flags & 2) rcIcon.left = rcGlyph.right + 5;
    else if (flags & 4)
      rcIcon.left = std::min(rcCaption.left + captionWidth + 5, static_cast<int>(rcRow.right) - w - 1);
    else if (flags & 8) rcIcon.left = rcRow.right - w - 1;
    // The rectangles keep one pixel more than the icon, because DrawBitmap draws nothing unless
    // the icon is strictly smaller than its rectangle. With 0x200 the full row height stays and
    // DrawBitmap centres the icon in it.
    if (flags & 0x100) rcIcon.SetRect(rcIcon.left, rcRow.top, rcIcon.right, rcRow.top + h + 1);
    else if (flags & 0x400)
      rcIcon.SetRect(rcIcon.left, rcCaption.CenterPoint().y - h / 2, rcIcon.right, rcCaption.CenterPoint().y + h);
    else if (flags & 0x800) rcIcon.SetRect(rcIcon.left, rcRow.bottom - h - 1, rcIcon.right, rcRow.bottom);
    // When printing, DrawIconAt fills its bitmap with the DC's background colour, so that colour
    // must match the row behind the icon; white stands for a row without a fill.
    const COLORREF oldBack = pDC->SetBkColor(
        pMetrics->clrBackground == static_cast<COLORREF>(-1) ? RGB(255, 255, 255) : pMetrics->clrBackground);
    DrawBitmap(pDC, control, rcIcon, pMetrics->nGroupIcon);
    pDC->SetBkColor(oldBack);
  } else if (m_bGroupRowCheckBoxes && !printing) {
    DrawGroupRowCheck(pDC, pRow, rcGlyph);
  }
  pDC->SetBkMode(oldMode);
}

// Derives the check from the direct children: all selected gives the checked glyph, some selected
// the checked disabled one. With 2 of 3 selected, the second is drawn. A group with no selected
// child but with records is unchecked, and one without records relies on the mark left by groups
// below it.
void CTKReportPaintManager::DrawGroupRowCheck(CDC* pDC, CTKReportGroupRow* pRow, const CRect& rcGlyph) {
  CTKReportRows* children = pRow->GetChildRows(FALSE);
  int selected = 0, unselected = 0, withRecords = 0;
  for (int i = 0; children && i < children->GetCount(); i++) {
    CTKReportRow* child = children->GetAt(i);
    if (!child) continue;
    if (child->GetRecord()) withRecords++;
    // In a collapsed group the selection is also looked up on the record, so a child counts as
    // selected if either its row or its record says so.
    const BOOL counts =
        child->IsSelected() || (!pRow->IsExpanded() && child->GetRecord() && child->GetRecord()->IsSelected());
    if (counts) selected++;
    else unselected++;
  }
  const CRect rc(rcGlyph.right + 2, rcGlyph.top, rcGlyph.right, rcGlyph.bottom);
  if (selected > 0) {
    DrawGlyph(pDC, rc, unselected == 0 ? tkGlyphChecked : tkGlyphCheckedDisabled);
    // Marks all group rows above, so that an outer group whose children hold no records can show
    // that something deeper is selected. That group clears its mark after using it, so a
    // descendant has to set it again for later paints.
    for (CTKReportRow* parent = pRow->GetParentRow(); parent; parent = parent->GetParentRow())
      if (parent->IsGroupRow()) static_cast<CTKReportGroupRow*>(parent)->m_bCheckMark = TRUE;
  } else if (withRecords > 0) {
    DrawGlyph(pDC, rc, tkGlyphUnchecked);
  } else if (pRow->m_bCheckMark) {
    DrawGlyph(pDC, rc, tkGlyphUncheckedDisabled);
    pRow->m_bCheckMark = FALSE;
  }
}

// Draws or just measures: with an image and a null DC nothing is painted, but rcButton and the
// returned size are still set. The size is 2 pixels larger each way than the picture, which spaces
// whatever follows. A null row is treated as expanded.
CSize CTKReportPaintManager::DrawExpandButton(CDC* pDC, CTKReportRow* pRow, CRect& rcButton) {
  const BOOL expanded = pRow ? pRow->IsExpanded() : TRUE;
  CTKResourceImage* image = m_pColumnStyle->GetExpandButtonImage();
  if (image) {
    rcButton.left += 4;
    const BOOL hot = m_pControl && pRow && m_pControl->GetHotRow() == pRow;
    // The image holds four states in a row: 0 expanded, 1 expanded and hot, 2 collapsed, 3
    // collapsed and hot.
    const int state = (expanded ? 0 : 2) + (hot ? 1 : 0);
    const CRect src = image->GetStateRect(state, 4);
    if (pDC) {
      const int top = rcButton.top + (rcButton.Height() - src.Height()) / 2;
      image->DrawImageStretch(pDC, CRect(rcButton.left, top, rcButton.left + src.Width(), top + src.Height()), src);
    }
    rcButton.right = rcButton.left + src.Width();
    return CSize(src.Width() + 2, src.Height() + 2);
  }
  rcButton.left += 2;
  const CSize size = DrawGlyph(pDC, rcButton, expanded ? tkGlyphExpanded : tkGlyphCollapsed);
  if (pDC && size.cx > 0) rcButton.right = rcButton.left + size.cx;
  return CSize(size.cx + 2, size.cy + 2);
}

// ---- lines and images ----

void CTKReportPaintManager::DrawVerticalBodyLine(CDC* pDC, int x, CTKReportControl* pControl, COLORREF color) {
  CTKReportControl* control = pControl ? pControl : m_pControl;
  if (!pDC || !control) return;
  const CRect body = control->GetElementRect(0);
  pDC->FillSolidRect(x, body.top, 1, body.Height(), color);
}

// Returns the width to reserve, the icon's plus 1, even when the rectangle is too small and
// nothing is drawn. Zero means there is no such icon.
int CTKReportPaintManager::DrawBitmap(CDC* pDC, CTKReportControl* pControl, CRect rc, int nIcon) {
  CTKReportControl* control = pControl ? pControl : m_pControl;
  CTKImageManager* images = control ? control->GetImageManager() : nullptr;
  CTKImageManagerIcon* icon = images ? images->LookupIcon(static_cast<UINT>(nIcon), 0) : nullptr;
  if (!icon) return 0;
  if (pDC && icon->GetWidth() < rc.Width() && icon->GetHeight() < rc.Height())
    DrawIconAt(pDC, icon, CPoint(rc.left + 1, rc.top + (rc.Height() - icon->GetHeight()) / 2), FALSE);
  return icon->GetWidth() + 1;
}

int CTKReportPaintManager::DrawColumnIcon(CDC* pDC, CTKReportColumn* pColumn, CRect rcColumn, CRect rcIcon, int nIcon) {
  CTKReportControl* control = pColumn && pColumn->GetControl() ? pColumn->GetControl() : m_pControl;
  CTKImageManager* images = control ? control->GetImageManager() : nullptr;
  CTKImageManagerIcon* icon = images ? images->LookupIcon(static_cast<UINT>(nIcon), 0) : nullptr;
  if (!icon) return 0;
  const int w = icon->GetWidth(), h = icon->GetHeight();
  if (pDC && w < rcIcon.Width() && h < rcIcon.Height()) {
    const CPoint pt(rcIcon.left + 1, rcIcon.top + (rcIcon.Height() - h) / 2);
    if (pDC->IsPrinting()) {
      // The column's background first, the icon over it, then only the
      // icon-sized part to the printer.
      CDC mem;
      mem.CreateCompatibleDC(pDC);
      CBitmap bitmap;
      bitmap.CreateCompatibleBitmap(pDC, rcColumn.Width(), rcColumn.Height());
      CBitmap* old = mem.SelectObject(&bitmap);
      mem.FillSolidRect(0, 0, rcColumn.Width(), rcColumn.Height(), pDC->GetBkColor());
      BOOL pressed = FALSE;
      DrawColumnBackground(&mem, pColumn, CRect(0, 0, rcColumn.Width(), rcColumn.Height()), &pressed, nullptr);
      // The memory bitmap starts at the column's corner, so the icon's position is shifted by that
      // corner. For a column at x = 200 and an icon at x = 205 it is drawn, and copied from, x =
      // 5.
      const CPoint rel(pt.x - rcColumn.left, pt.y - rcColumn.top);
      icon->Draw(&mem, rel, icon->GetNormalImage(), CSize(w, h));
      pDC->BitBlt(pt.x, pt.y, w, h, &mem, rel.x, rel.y, SRCCOPY);
      mem.SelectObject(old);
    } else {
      icon->Draw(pDC, pt, icon->GetNormalImage(), CSize(w, h));
    }
  }
  return w + 1;
}

// Draws the icon and cuts its space out of rcItem so that text placed afterwards does not run into
// it. In an item from 10 to 110 a 16 pixel icon on the left is drawn at 11 and moves the left edge
// to 27; on the right it is drawn at 93, the new right edge. A centred icon, or one that does not
// fit, leaves rcItem unchanged.
void CTKReportPaintManager::DrawItemBitmap(TK_REPORTRECORDITEM_DRAWARGS* pDrawArgs, CRect& rcItem, int nIcon) {
  CTKReportControl* control = pDrawArgs && pDrawArgs->pControl ? pDrawArgs->pControl : m_pControl;
  CTKImageManager* images = control ? control->GetImageManager() : nullptr;
  CTKImageManagerIcon* icon = images ? images->LookupIcon(static_cast<UINT>(nIcon), 0) : nullptr;
  if (!icon || !pDrawArgs->pDC) return;
  const int w = icon->GetWidth(), h = icon->GetHeight();
  if (w >= rcItem.Width() || h >= rcItem.Height()) return;
  const int align = pDrawArgs->nTextAlign;
  int x;
  if (align & kTKAlignIconRight) {
    x = rcItem.right - w - 1;
    rcItem.right = x;
  } else if (align & kTKAlignIconCenter) {
    x = (rcItem.left + rcItem.right - w) / 2;
  } else {
    x = rcItem.left + 1;
    rcItem.left += w + 1;
  }
  int y;
  if (align & kTKAlignIconTop) y = rcItem.top;
  else if (align & kTKAlignIconBottom) y = rcItem.bottom - h - 1;
  else y = rcItem.top + (rcItem.Height() - h) / 2;
  DrawIconAt(pDrawArgs->pDC, icon, CPoint(x, y), pDrawArgs->pRow && pDrawArgs->pRow->IsSelected());
}

void CTKReportPaintManager::DrawTreeStructure(TK_REPORTRECORDITEM_DRAWARGS* pDrawArgs,
                                              TK_REPORTRECORDITEM_METRICS* pMetrics, CRect rcItem, CSize szButton) {
  if (m_treeStructureStyle == TKReportTreeStructureStyle::None || !pDrawArgs || !pDrawArgs->pDC || !pMetrics) return;
  CDC* pDC = pDrawArgs->pDC;
  CTKReportRow* row = pDrawArgs->pRow;
  CTKReportControl* control = pDrawArgs->pControl ? pDrawArgs->pControl : m_pControl;
  if (!row || !control) return;
  const COLORREF color = pMetrics->clrForeground;
  const BOOL virtualMode = control->IsVirtualMode();
  // A row directly under a group row counts as top level too, since grouping is not part of the
  // record tree.
  auto isTopLevel = [](CTKReportRow* r) { return !r->GetParentRow() || r->GetParentRow()->IsGroupRow(); };
  if (virtualMode) {
    if (pMetrics->nVirtRowLevel == 0) return;
  } else {
    if (row->IsGroupRow()) return;
    if (!m_bTreeLinesAtTopLevel && isTopLevel(row)) return;
  }
  const int height = rcItem.Height();
  // The horizontal stub meets the row's middle unless the icon is aligned to top or bottom; then
  // it follows the button. With a height of 40 and a button 11 high, mid is 20, 5 for top and 33
  // for bottom.
  int mid = height / 2;
  if (pDrawArgs->nTextAlign & kTKAlignIconTop) mid = szButton.cy / 2;
  else if (pDrawArgs->nTextAlign & kTKAlignIconBottom) mid = height - szButton.cy / 2 - 2;
  const int shift = (szButton.cy + 1) / 2 + 2;
  if (m_bTreeLinesAtTopLevel) rcItem.left += shift;
  if (virtualMode) rcItem.left += shift;

  const int halfButton = szButton.cx / 2 + 1;
  if (virtualMode) {
    // Virtual rows have no parent rows to walk, so the level number carries the lines as bits. The
    // lowest bit is one indent to the left, each higher bit one further, and the topmost set bit
    // ends the loop undrawn. For 5, binary 101, there is a line one indent to the left and none at
    // two.
    int code = pMetrics->nVirtRowLevel;
    BOOL last = (pMetrics->nVirtRowFlags & 2) != 0;
    int x = rcItem.left;
    if (code == 1) {
      DrawTreeLine(pDC, x, rcItem.top - 1, 1, mid + 1, color);
      DrawTreeLine(pDC, x, rcItem.top + mid, halfButton, 1, color);
      if (!last) DrawTreeLine(pDC, x, rcItem.top - 1, 1, height + 1, color);
      return;
    }
    while (code > 1) {
      x -= m_nTreeIndent;
      if (code % 2 == 1) {
        // The flag is used up by the first set bit, which gets a half line and a stub; the set
        // bits after it get full lines.
        if (last) {
          DrawTreeLine(pDC, x, rcItem.top - 1, 1, mid + 1, color);
          DrawTreeLine(pDC, x, rcItem.top + mid, halfButton, 1, color);
          last = FALSE;
        } else {
          DrawTreeLine(pDC, x, rcItem.top - 1, 1, height + 1, color);
        }
      }
      code /= 2;
    }
    return;
  }
  const int x0 = rcItem.left;
  // Lines begin one pixel above the row so that they join those of the row before. A row with a
  // following sibling gets a line through its full height, while the last one stops at mid, where
  // the stub closes the corner.
  DrawTreeLine(pDC, x0, rcItem.top - 1, 1, row->GetNextSiblingRow() ? height + 1 : mid + 1, color);
  const int length = (row->HasChildren() || m_nTreeLineLength < 1) ? halfButton : m_nTreeLineLength;
  DrawTreeLine(pDC, x0, rcItem.top + mid, length, 1, color);
  int x = x0;
  // Each ancestor stands one indent further left and gets a full line only if a sibling of its own
  // is still to come below. The walk stops at a group row, and at top-level ancestors when their
  // lines are switched off.
  for (CTKReportRow* parent = row->GetParentRow(); parent; parent = parent->GetParentRow()) {
    if (parent->IsGroupRow()) break;
    if (!m_bTreeLinesAtTopLevel && isTopLevel(parent)) break;
    x -= m_nTreeIndent;
    if (parent->GetNextSiblingRow()) DrawTreeLine(pDC, x, rcItem.top - 1, 1, height + 1, color);
  }
}

// Shows the record's index or the row's, depending on m_bRecOrRowNum; in record mode a row without
// a record is left blank. The start number is added when positive, so with a start of 1 the row
// with index 0 shows 1.
void CTKReportPaintManager::DrawRowNumber(CDC* pDC, CRect rcNumber, CTKReportRow* pRow) {
  if (!pDC || !pRow) return;
  int number;
  if (m_bRecOrRowNum) {
    if (!pRow->GetRecord()) return;
    number = pRow->GetRecord()->GetIndex();
  } else {
    number = pRow->GetIndex();
  }
  if (m_nStartRecOrRowNumber > 0) number += m_nStartRecOrRowNumber;
  CString text;
  text.Format(u" %d ", number);
  COLORREF textColor;
  if (pRow->IsSelected()) {
    const BOOL focused = m_pControl && m_pControl->IsFocusInside();
    pDC->FillSolidRect(&rcNumber, Sys(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    textColor = RGB(255, 255, 255);
  } else {
    textColor = Sys(COLOR_HIGHLIGHT);
  }
  CTKFontDC font(pDC, &m_fontText, textColor);
  const int oldMode = pDC->SetBkMode(TRANSPARENT);
  rcNumber.top += 1;
  pDC->DrawText(text, &rcNumber, DT_SINGLELINE | DT_RIGHT);
  pDC->SetBkMode(oldMode);
}

// Gives the control its place in the cell, takes that space from rcItem and stores the rectangle
// on the control. In a cell from 0 to 100 a control 20 wide with alignment 2 gets 80 to 100 and
// leaves 0 to 80 for the rest. A width of 0 or less yields an empty rectangle and leaves rcItem as
// it was.
void CTKReportPaintManager::DrawItemControl(TK_REPORTRECORDITEM_DRAWARGS* pDrawArgs,
                                            CTKReportRecordItemControl* pItemControl, CRect& rcItem) {
  if (!pDrawArgs || !pDrawArgs->pDC || !pItemControl) return;
  CDC* pDC = pDrawArgs->pDC;
  CFont* ownFont = pItemControl->GetFont();
  CTKFontDC font(pDC, ownFont && ownFont->GetSafeHandle() ? ownFont : &m_fontText, pItemControl->m_clrCaption);
  const int w = pItemControl->GetSize().cx, h = pItemControl->GetSize().cy;
  CRect rc(rcItem);
  const BOOL right = pItemControl->GetAlignment() == 2;
  if (w > 0) {
    if (right) {
      rc.left = rcItem.right - w;
      rcItem.right = rc.left;
    } else {
      rc.right = rcItem.left + w;
      rcItem.left = rc.right;
    }
  } else {
    if (right) rc.left = rc.right;
    else rc.right = rc.left;
  }
  if (h > 0 && h < rc.Height()) {
    rc.top += (rc.Height() - h) / 2;
    rc.bottom = rc.top + h;
  }
  // Stored before the type test, so controls that are not buttons also get their rectangle even
  // though nothing is painted for them here.
  pItemControl->SetRect(rc);
  if (!dynamic_cast<CTKReportRecordItemButton*>(pItemControl)) return;

  // A disabled control is 4 whatever its own state, and an enabled one is at least 1. State 3 is
  // the pressed look, and the same number selects the theme state and the icon.
  const int state = pItemControl->GetEnable() ? std::max(1, pItemControl->m_nState) : 4;
  // Without an active visual style the themed branch would leave the
  // button without a face: the classic face stands in.
  const BOOL themed = (m_bUseThemedControls || pItemControl->m_bThemed) && IsThemeActive(m_themeButton);
  if (!themed) {
    pDC->FillSolidRect(&rc, Sys(COLOR_BTNFACE));
    if (state == 3) {
      pDC->Draw3dRect(&rc, Sys(COLOR_3DDKSHADOW), Sys(COLOR_WINDOW));
    } else {
      pDC->Draw3dRect(&rc, Sys(COLOR_BTNFACE), Sys(COLOR_3DDKSHADOW));
      CRect inner(rc);
      inner.DeflateRect(1, 1);
      pDC->Draw3dRect(&inner, Sys(COLOR_WINDOW), Sys(COLOR_BTNSHADOW));
    }
  } else {
    m_themeButton->DrawThemeBackground(pDC->GetSafeHdc(), 1, state, &rc, nullptr);
  }
  CRect content(rc);
  // The uneven margins move the content of a pressed button one pixel right and down. In a face
  // from 0 to 20 the normal content runs from 1 to 19 with its centre at 10, the pressed one from
  // 3 to 19 with its centre at 11.
  if (state == 3) content.DeflateRect(3, 3, 1, 1);
  else content.DeflateRect(1, 1);
  const int iconId = pItemControl->GetIconIndex(state);
  CTKImageManager* images = m_pControl ? m_pControl->GetImageManager() : nullptr;
  if (iconId != -1 && images) {
    if (CTKImageManagerIcon* icon = images->LookupIcon(static_cast<UINT>(iconId), 0)) {
      const CPoint pt(content.left + (content.Width() - icon->GetWidth()) / 2,
                      content.top + (content.Height() - icon->GetHeight()) / 2);
      // DrawIconAt fills behind the icon with the DC's background colour when printing, so it is
      // set to the button face for the call and put back afterwards.
      const COLORREF oldBack = pDC->SetBkColor(Sys(COLOR_BTNFACE));
      DrawIconAt(pDC, icon, pt, FALSE);
      pDC->SetBkColor(oldBack);
    }
  }
  const CString caption = pItemControl->GetCaption();
  if (!caption.IsEmpty()) {
    const int align = pItemControl->GetAlignment();
    // The alignment that places the control in the cell also aligns its caption: 1 is left, 2 is
    // right, and other values centre it.
    const UINT flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX |
                       (align == 1   ? DT_LEFT
                        : align == 2 ? DT_RIGHT
                                     : DT_CENTER);
    const COLORREF oldText = pDC->SetTextColor(pItemControl->GetEnable() ? pItemControl->m_clrCaption : Sys(35));
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    pDC->DrawText(caption, &content, flags);
    pDC->SetBkMode(oldMode);
    pDC->SetTextColor(oldText);
  }
}
