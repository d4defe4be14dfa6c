// The paint manager's drawing of row backgrounds, grid and tree lines,
// dividers, glyphs, sort arrows, column buttons, footers and in-cell
// buttons. The callers decide where and when; these decide how.
#include <algorithm>

#include "platform/framework/afxgdi.h"
#include "platform/shell/shellapi.h"
#include "toolkit/common/colormanager.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/resourceimages.h"
#include "toolkit/common/scopeddc.h"
#include "toolkit/common/winthemewrapper.h"
#include "toolkit/markup/markupcontext.h"
#include "toolkit/report/reportcolumn.h"
#include "toolkit/report/reportdatahost.h"
#include "toolkit/report/reportitemcontrols.h"
#include "toolkit/report/reportpaintinternal.h"
#include "toolkit/report/reportpaintmanager.h"
#include "toolkit/report/reportrecorditem.h"

namespace {

// Paints the parts of a report into a device context supplied by the caller, choosing between
// looks by the manager's style members and colours. Column boxes, bands, footers and fallback sort
// arrows are passed on to m_pColumnStyle, while grid and dotted tree lines meet in one
// pattern-brush routine. Some methods measure as well as draw: DrawColumn first calls DrawGlyph
// with a null device context to learn the space it needs. The pattern brushes, the parsed group-by
// hint and the freeze divider position outlive a call, so later paints depend on them. Background
// modes changed for text are put back before a method returns.
COLORREF Sys(int index) { return GetColorManager()->GetColor(index); }

}  // namespace

// ---- rows, grid and focus ----

void CTKReportPaintManager::FillRow(CDC* pDC, CTKReportRow* pRow, CRect rcRow) {
  if (!m_bUseAlternativeBackground || !pDC) return;
  const int index = TKGetReportDataHost(m_pControl)->GetRowIndex(pRow);
  // Odd indexes are filled and even ones keep what is already painted. An index of -1 is not
  // filled either, since -1 % 2 is -1 in C++.
  if (index % 2 == 1) pDC->FillSolidRect(&rcRow, m_clrAlternativeBackground);
}

void CTKReportPaintManager::DrawGridLine(CDC* pDC, BOOL bVertical, CRect rc) {
  if (!pDC) return;
  const COLORREF color = m_clrGridLine;
  if (!bVertical) {
    // The horizontal line lies on rc.bottom, just below the rectangle, while the vertical one
    // takes the last pixel column inside it. For a cell from 0 to 100 across and 0 to 20 down,
    // they are at y 20 and x 99.
    if (m_horizontalGridStyle == TKReportGridStyle::Solid) {
      HLine(pDC, rc.left, rc.bottom, rc.Width(), color);
    } else if (m_horizontalGridStyle != TKReportGridStyle::NoLines) {
      // The style's stored number is also the index into the pattern table, whose first index is 0
      // for horizontal and 1 for vertical lines. Renumbering the enum would therefore pick other
      // patterns.
      DrawPatternedRect(pDC, &m_brushHorizontalGrid, CRect(rc.left, rc.bottom, rc.right, rc.bottom + 1),
                        kGridPatterns[0][TKReportGridStyleNumber(m_horizontalGridStyle)], color);
    }
  } else {
    if (m_verticalGridStyle == TKReportGridStyle::Solid) {
      VLine(pDC, rc.right - 1, rc.top, rc.Height(), color);
    } else if (m_verticalGridStyle != TKReportGridStyle::NoLines) {
      DrawPatternedRect(pDC, &m_brushVeriticalGrid, CRect(rc.right - 1, rc.top, rc.right, rc.bottom),
                        kGridPatterns[1][TKReportGridStyleNumber(m_verticalGridStyle)], color);
    }
  }
}

void CTKReportPaintManager::DrawPatternedRect(CDC* pDC, CBrush* pBrush, CRect rc, const WORD pattern[8],
                                              COLORREF color) {
  if (!pDC || !pBrush) return;
  // The brush is built on first use and then reused, so the pattern argument counts only while the
  // brush has no handle. Each kind of line needs its own brush, and a changed pattern shows only
  // after the old brush is deleted.
  if (!pBrush->GetSafeHandle()) {
    CBitmap bitmap;
    bitmap.CreateBitmap(8, 8, 1, 1, pattern);
    // The brush keeps its own copy of the bits, so the local bitmap may be destroyed at the end of
    // this block.
    pBrush->CreatePatternBrush(&bitmap);
  }
  CBrush* old = pDC->SelectObject(pBrush);
  // A monochrome pattern brush paints clear bits in the text colour and set bits in the background
  // colour. So the set bits become the line and the gaps take the control's background,
  // overwriting whatever was there.
  const COLORREF oldText = pDC->SetTextColor(m_clrControlBack);
  const COLORREF oldBack = pDC->SetBkColor(color);
  pDC->PatBlt(rc.left, rc.top, rc.Width(), rc.Height(), PATCOPY);
  pDC->SetTextColor(oldText);
  pDC->SetBkColor(oldBack);
  pDC->SelectObject(old);
}

void CTKReportPaintManager::DrawFocusedRow(CDC* pDC, CRect rcRow) {
  if (!pDC) return;
  if (IsControlInIconView()) rcRow.DeflateRect(1, 1);
  const COLORREF oldText = pDC->SetTextColor(m_clrControlBack);
  const COLORREF oldBack = pDC->SetBkColor(m_clrWindowText);
  // DrawFocusRect combines its frame with the screen by XOR, so a second call with the same
  // rectangle would erase it.
  pDC->DrawFocusRect(&rcRow);
  pDC->SetTextColor(oldText);
  pDC->SetBkColor(oldBack);
}

void CTKReportPaintManager::FillIndent(CDC* pDC, CRect rc) {
  if (pDC) pDC->FillSolidRect(&rc, m_clrIndentControl);
}

void CTKReportPaintManager::FillSortedColumnShade(CDC* pDC, CRect rc) {
  if (pDC && m_bShadeSortColumn) pDC->FillSolidRect(&rc, m_clrItemShade);
}

void CTKReportPaintManager::FillHeaderControl(CDC* pDC, CRect rc) {
  if (pDC) pDC->FillSolidRect(&rc, m_clrHeaderControl);
}

void CTKReportPaintManager::FillGroupByControl(CDC* pDC, CRect rc) {
  if (pDC) pDC->FillSolidRect(&rc, m_clrGroupBoxBack);
}

void CTKReportPaintManager::DrawSectionDivider(CDC* pDC, const CRect& rc, int nPosition,
                                              TKReportSectionDividerStyle style, COLORREF color) {
  if (!pDC) return;
  // A line look combined with the shade is measured but not drawn.
  switch (style) {
    case TKReportSectionDividerStyle::Thin:
    case TKReportSectionDividerStyle::Bold:
      pDC->FillSolidRect(&rc, color);
      break;
    case TKReportSectionDividerStyle::Shade: {
      int pos = 0, limit = 0;
      GetControlVerticalScroll(&pos, &limit);
      // Position 1 shades the four pixels below rc once the body is scrolled away from the start;
      // position 0 shades the four above rc until the scroll reaches its limit. Both strips lie
      // outside rc, over the neighbouring content. With position and limit both 0 nothing is
      // shaded.
      if (nPosition == 1 && pos > 0)
        GetDrawHelpers()->GradientFill(pDC, CRect(rc.left, rc.bottom, rc.right, rc.bottom + 4), color,
                                       RGB(255, 255, 255), FALSE);
      else if (nPosition == 0 && pos != limit)
        GetDrawHelpers()->GradientFill(pDC, CRect(rc.left, rc.top - 4, rc.right, rc.top), RGB(255, 255, 255), color,
                                       FALSE);
      break;
    }
    case TKReportSectionDividerStyle::Band:
      m_pColumnStyle->DrawSectionBand(pDC, this, rc);
      break;
    default:
      break;
  }
}

int CTKReportPaintManager::GetDividerThickness(TKReportSectionDividerStyle style) const {
  // The shade flag adds no thickness.
  const int shade = TKReportSectionDividerStyleNumber(TKReportSectionDividerStyle::Shade);
  // Clearing the shade bit leaves the line look: Thin with Shade is 5, and 5 & ~4 is 1, giving one
  // pixel. Shade alone becomes 0 and takes the default.
  switch (static_cast<TKReportSectionDividerStyle>(TKReportSectionDividerStyleNumber(style) & ~shade)) {
    case TKReportSectionDividerStyle::Thin:
      return 1;
    case TKReportSectionDividerStyle::Bold:
      return 2;
    case TKReportSectionDividerStyle::Band:
      return 8;
    default:
      return 0;
  }
}

void CTKReportPaintManager::DrawFreezeColsDivider(CDC* pDC, const CRect& rc, CTKReportControl* pControl,
                                                  CTKReportRow* pRow) {
  using Divider = TKReportFreezeColsDividerStyle;
  const Divider style = m_freezeColsDividerStyle;
  // Automatic column sizing suppresses the divider unless ShowAlways is set. The stored position
  // is cleared here so that it does not keep the place of a divider drawn earlier.
  if (!pDC || style == Divider::None || (IsControlAutoColumnSizing() && !TKHasAny(style, Divider::ShowAlways))) {
    m_nFreezeColsDividerPosition = 0;
    return;
  }
  CRect rcDivider(rc);
  // The shade takes precedence over a line, but only while scrolling by pixels. It is four pixels
  // wide and reaches three past rc.right, into the next column.
  if (TKHasAny(style, Divider::Shade) && IsControlScrolledByPixels()) {
    rcDivider.SetRect(rc.right - 1, rc.top, rc.right + 3, rc.bottom);
    GetDrawHelpers()->GradientFill(pDC, &rcDivider, m_clrFreezeColsDivider, RGB(255, 255, 255), TRUE);
  } else if (TKHasAny(style, Divider::Thin | Divider::Bold)) {
    // Bold wins when both line flags are set. With rc.right at 100, Bold fills 98 to 100 and Thin
    // 99 to 100.
    rcDivider.left = rc.right - (TKHasAny(style, Divider::Bold) ? 2 : 1);
    pDC->FillSolidRect(&rcDivider, m_clrFreezeColsDivider);
  }
  if (pRow && IsRowSelected(pRow) && TKHasAny(style, Divider::Thin | Divider::Bold | Divider::Shade))
    pDC->InvertRect(&rcDivider);
  m_nFreezeColsDividerPosition = rcDivider.left;
}

// ---- tree lines ----

void CTKReportPaintManager::DrawTreeLine(CDC* pDC, int x, int y, int cx, int cy, COLORREF color) {
  if (!pDC) return;
  // The dotted look ignores the color argument. Every other style, None included, is filled solid,
  // so a caller that wants no tree lines must not call this.
  if (m_treeStructureStyle == TKReportTreeStructureStyle::Dots)
    DrawPatternedRect(pDC, &m_brushTreeStructure, CRect(x, y, x + cx, y + cy), kTreeLinePattern, m_clrControlDark);
  else pDC->FillSolidRect(x, y, cx, cy, color);
}

// ---- glyphs and images ----

CSize CTKReportPaintManager::DrawGlyph(CDC* pDC, CRect rc, int nGlyph) {
  const bool checkGlyph = nGlyph == 2 || nGlyph == 3 || nGlyph == 4 || nGlyph == 5 || nGlyph == 8;
  // The column style gets the first chance at these glyphs and reports the size itself. When it
  // declines, the glyph comes from the image list like the others.
  if (CSize size; checkGlyph && m_pColumnStyle->DrawCheckGlyph(pDC, this, rc, nGlyph, &size)) return size;
  CTKImageManagerIcon* icon = m_pGlyphs ? m_pGlyphs->LookupIcon(static_cast<UINT>(nGlyph), 16) : nullptr;
  if (!icon) return CSize(0, 0);
  const CSize size(icon->GetWidth(), icon->GetHeight());
  // The image is drawn only when it is lower than rc, yet its size is returned either way. A
  // 16-pixel image in a 20-pixel row starts 2 pixels down.
  if (pDC && size.cy < rc.Height())
    icon->Draw(pDC, CPoint(rc.left + 1, rc.top + (rc.Height() - size.cy) / 2), icon->GetNormalImage(), size);
  // The extra pixel of width accounts for the one-pixel offset from rc.left used when drawing.
  return CSize(size.cx + 1, size.cy + 1);
}

CSize CTKReportPaintManager::DrawShellIcon(CDC* pDC, CRect rc, int nIcon) {
  HICON small = nullptr;
  // An extracted icon belongs to this method and must be destroyed after drawing. The check on
  // small is needed besides the count, because a failed call can also return a value above zero.
  if (::ExtractIconEx(u"SHELL32.DLL", nIcon, nullptr, &small, 1) > 0 && small) {
    if (pDC) ::DrawIconEx(pDC->GetSafeHdc(), rc.left + 1, rc.top + 1, small, 16, 16, 0, nullptr, DI_NORMAL);
    ::DestroyIcon(small);
  } else {
    DrawGlyph(pDC, rc, tkGlyphLocked);
  }
  // The size is fixed at the 16-pixel icon plus its one-pixel offset, even when the locked glyph
  // was drawn instead.
  return CSize(17, 17);
}

int CTKReportPaintManager::DrawSortArrow(CDC* pDC, CRect rc, BOOL bDecreasing, int nInset) {
  if (rc.Width() <= 10 || !pDC) return rc.Width();
  CTKImageManagerIcon* image =
      m_pGlyphs ? m_pGlyphs->LookupIcon(bDecreasing ? tkGlyphSortDescending : tkGlyphSortAscending, 16) : nullptr;
  // Only an image exactly 16 pixels wide is used; with any other, or none, the column style draws
  // the arrow around the centre of rc.
  if (image && image->GetWidth() == 16) {
    const int w = image->GetWidth(), h = image->GetHeight();
    // A nonzero inset moves the image down by one pixel; its size does not matter.
    image->DrawNormalAt(pDC, CPoint((rc.left + rc.right - w) / 2, (rc.top + rc.bottom - h) / 2 + (nInset ? 1 : 0)));
    return rc.Width();
  }
  const int cx = (rc.left + rc.right) / 2, cy = (rc.top + rc.bottom) / 2;
  m_pColumnStyle->DrawSortArrow(pDC, this, CPoint(cx, cy), bDecreasing);
  return rc.Width();
}

void CTKReportPaintManager::DrawLeftBottomEdges(CDC* pDC, CRect rc) {
  if (!pDC) return;
  VLine(pDC, rc.left, rc.top, rc.bottom - rc.top, RGB(0, 0, 0));
  HLine(pDC, rc.left, rc.bottom, rc.right - rc.left, RGB(0, 0, 0));
}

// ---- footer ----

void CTKReportPaintManager::FillFooter(CDC* pDC, CRect rc) {
  if (!pDC) return;
  m_pColumnStyle->FillFooter(pDC, this, rc);
}

void CTKReportPaintManager::DrawColumnFooter(CDC* pDC, CTKReportColumn* pColumn, CTKReportHeader*, CRect rc) {
  if (!pDC || !pColumn) return;
  if (pColumn->m_bDrawFooterDivider) {
    // The two lines stand side by side and are shifted by one pixel in height, so that light and
    // dark edge read as one etched divider. In a footer 24 pixels high each is 15 long.
    VLine(pDC, rc.right, rc.top + 6, rc.Height() - 9, m_clrControlLightLight);
    VLine(pDC, rc.right - 1, rc.top + 5, rc.Height() - 9, m_pColumnStyle->GetFooterDividerColor(this));
  }
  const CString text = pColumn->GetFooterText();
  CRect rcText(rc.left + 3, rc.top + 2, rc.right - 3, rc.bottom - 2);
  // Leaving here is possible because neither the font nor the background mode has been changed
  // yet.
  if (text.IsEmpty() || rcText.Width() <= 0) return;

  const int oldMode = pDC->SetBkMode(TRANSPARENT);
  CTKFontDC font(pDC, pColumn->GetFont() ? pColumn->GetFont() : &m_fontCaption, m_clrCaptionText);
  const int alignment = pColumn->GetFooterAlignment();
  const int needed = GetTextWidth(pDC, text) + 6;
  // Alignment is done by moving the left edge, as the DrawText calls below carry no alignment
  // flag. In a space from 0 to 100, a text needing 40 starts at 60 when right-aligned and at 30
  // when centred. A text that does not fit stays at the left and ends in an ellipsis.
  if (needed < rcText.Width()) {
    if (alignment & DT_RIGHT) rcText.left = rcText.right - needed;
    else if (alignment & DT_CENTER) rcText.left = (rcText.left + rcText.right - needed) / 2;
  }
  if (!m_bFixedRowHeight && (alignment & DT_WORDBREAK)) {
    // DT_VCENTER works only for single lines, so wrapped text is measured first and moved down by
    // half the spare height. DT_CALCRECT changes the rectangle it is given, hence the copy.
    CRect rcCalc(rcText);
    pDC->DrawText(text, &rcCalc, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_END_ELLIPSIS | DT_WORD_ELLIPSIS);
    const int spare = rcText.Height() - rcCalc.Height();
    if (spare > 1) rcText.top += spare / 2;
    pDC->DrawText(text, &rcText, DT_WORDBREAK | DT_NOPREFIX | DT_END_ELLIPSIS | DT_WORD_ELLIPSIS);
  } else {
    pDC->DrawText(text, &rcText, DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
  }
  pDC->SetBkMode(oldMode);
}

// ---- column buttons ----

void CTKReportPaintManager::DrawColumnBackground(CDC* pDC, CTKReportColumn* pColumn, CRect rc, BOOL* pbColumnPressed,
                                                 CTKReportHeader* pHeader) {
  if (!pDC || !pColumn) return;
  CTKReportColumn* prev = pHeader ? GetColumnLeftOf(pHeader, pColumn) : nullptr;
  m_pColumnStyle->DrawColumnBackground(pDC, this, pColumn, prev, rc, pbColumnPressed);
}

void CTKReportPaintManager::DrawColumn(CDC* pDC, CTKReportColumn* pColumn, CTKReportHeader* pHeader, CRect rcColumn,
                                       BOOL bDrawExternal) {
  if (!pDC || !pColumn) return;
  const BOOL pressInProgress = pHeader && IsHeaderPressInProgress(pHeader);
  BOOL boxLook = bDrawExternal;
  // A pressed column drawn at the origin during a header press gets the normal background even for
  // external drawing. The pressed flag below still starts as false in that case.
  if (pColumn->IsPressed() && pressInProgress && rcColumn.left == 0 && rcColumn.top == 0) boxLook = FALSE;
  BOOL pressed = pColumn->IsPressed() && !bDrawExternal && pressInProgress;
  const BOOL printing = pDC->IsPrinting();

  // Background.
  int bottomInset = 0;
  if (!boxLook) {
    bottomInset = m_pColumnStyle->GetCaptionBottomInset();
    // The flag is passed by address so that the column style can change it; the inversion at the
    // end uses the value it leaves.
    DrawColumnBackground(pDC, pColumn, rcColumn, &pressed, pHeader);
  } else {
    m_pColumnStyle->DrawColumnBox(pDC, this, rcColumn);
  }
  pDC->SetBkColor(m_clrHeaderControl);

  CRect rcCaption(rcColumn.left, rcColumn.top, rcColumn.right, rcColumn.bottom - 1 - bottomInset);
  if (!boxLook && !pColumn->IsAutoSize()) rcCaption.left += pColumn->GetIndent();

  const BOOL sortArrow = pColumn->IsSorted() && pColumn->IsSortable() && !(printing && !m_bPrintSortTriangle) &&
                         m_nSortArrowPlacement != 2;
  // The caption font must be selected before the text is measured, or the widths below would
  // belong to another font.
  CTKFontDC font(pDC, &m_fontCaption);
  const CString caption = pColumn->GetCaption();
  CTKMarkupInputElement* markup = pColumn->GetMarkupUIElement();
  int captionWidth = 0;
  // The huge limits make the markup report its natural width, unwrapped, just as GetTextWidth does
  // for plain text.
  if (markup) captionWidth = MarkupMeasureElement(markup, 0x7FFFFFFF, 0x7FFFFFFF).cx;
  else captionWidth = GetTextWidth(pDC, caption);

  const int headerAlign = pColumn->GetHeaderAlignment();
  const bool right = (headerAlign & DT_RIGHT) != 0;
  const bool centred = !right && (headerAlign & DT_CENTER) != 0;
  bool iconRight = (headerAlign & kTKAlignIconRight) != 0;
  bool iconCentred = !iconRight && (headerAlign & kTKAlignIconCenter) != 0;
  // An icon is centred only in a column without a caption; beside a caption it moves to the right
  // instead.
  if (iconCentred && !caption.IsEmpty()) {
    iconCentred = false;
    iconRight = true;
  }
  int icon = pColumn->GetIconID();
  // The null device context makes this a measuring call; two pixels are added as a gap. A 16-pixel
  // icon reserves 18.
  const int iconSpace = icon != -1 ? DrawBitmap(nullptr, m_pControl, rcColumn, icon) + 2 : 0;
  const int arrowExtra = boxLook ? 17 : 10;

  // Column block button.
  if (!boxLook && pColumn->IsPlusMinus() && pColumn->GetNextVisualBlock() != 0 && !printing) {
    // The glyph is measured first, so that a strip at the right can be reserved and the caption,
    // icon and sort arrow end before it. A returned width of 17 reserves 19 pixels.
    const CSize glyph = DrawGlyph(nullptr, rcColumn, tkGlyphCollapsed);
    if (glyph.cx > 0) {
      const int id = m_bColumnBlockGlyphs ? (pColumn->IsExpanded() ? 1 : 0) : (pColumn->IsExpanded() ? 7 : 6);
      DrawGlyph(pDC, CRect(rcColumn.right - glyph.cx - 2, rcColumn.top, rcColumn.right, rcColumn.bottom), id);
      rcCaption.right = rcColumn.right - glyph.cx - 2;
    }
  }
  // When space is short the text is kept and the icon dropped: with an icon space of 18, that
  // happens at a caption area of 36 pixels or less. Setting icon to -1 also takes it out of the
  // width sum below.
  if (m_bCompactNarrowColumnIcon && icon != -1 && !caption.IsEmpty() && rcCaption.Width() <= 2 * iconSpace) icon = -1;

  if (right || centred) {
    // Caption, icon and arrow are aligned as one block by moving the left edge. In the header look
    // a 40-pixel caption with an arrow needs 40 + 6 + 28 = 74. In an area from 0 to 100 it starts
    // at 26 when right-aligned and at 13 when centred. A block that does not fit stays at the
    // left.
    int needed = captionWidth + 6;
    if (icon != -1) needed += iconSpace;
    if (sortArrow) needed += arrowExtra + 18;
    if (rcCaption.Width() > needed)
      rcCaption.left = right ? rcCaption.right - needed : (rcCaption.right - needed + rcCaption.left) / 2;
  }

  if (icon != -1) {
    // The icon area gets the bottom inset back, so an icon may use height that is kept from the
    // text.
    const CRect rcIconArea(rcCaption.left, rcCaption.top, rcCaption.right, rcCaption.bottom + bottomInset);
    if (iconCentred) {
      const int x = rcCaption.left + (rcCaption.Width() - iconSpace) / 2;
      DrawColumnIcon(pDC, pColumn, rcColumn, CRect(x, rcIconArea.top, rcIconArea.right, rcIconArea.bottom), icon);
      rcCaption.left = x + iconSpace + 2;
    } else if (iconRight) {
      const int x = rcCaption.right - iconSpace;
      DrawColumnIcon(pDC, pColumn, rcColumn, CRect(x, rcIconArea.top, rcIconArea.right, rcIconArea.bottom), icon);
      rcCaption.right = x;
    } else {
      rcCaption.left += DrawColumnIcon(pDC, pColumn, rcColumn, rcIconArea, icon) + 2;
    }
  }

  const int oldMode = pDC->SetBkMode(TRANSPARENT);
  rcCaption.DeflateRect(3, 0);
  // Starting at the right edge means there is no room for an arrow unless the caption branch moves
  // this, so a column without a caption shows none.
  int arrowLeft = rcCaption.right;
  if (!caption.IsEmpty() && rcCaption.Width() > 0) {
    if (sortArrow) {
      arrowLeft = rcCaption.left + captionWidth + arrowExtra;
      if (captionWidth + arrowExtra + 16 > rcCaption.Width() && m_nSortArrowPlacement == 1 && rcCaption.Width() > 16) {
        arrowLeft = rcCaption.right - 16;
        rcCaption.right -= 18;
      }
    }
    if (markup) {
      // The defaults belong to the markup context rather than to the element, so they are set
      // again just before rendering.
      MarkupSetDefaultFont(MarkupGetElementContext(markup), static_cast<HFONT>(m_fontCaption.GetSafeHandle()),
                           m_clrCaptionText);
      MarkupRenderElement(markup, pDC->GetSafeHdc(), &rcCaption);
    } else {
      const COLORREF oldText = pDC->SetTextColor(m_clrCaptionText);
      if (headerAlign & DT_WORDBREAK) {
        // Wrapped lines need DT_RIGHT as well, because moving the left edge aligns only the block
        // and not each line in it.
        const UINT flags = DT_WORDBREAK | DT_NOPREFIX | DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | (right ? DT_RIGHT : 0);
        CRect rcCalc(rcCaption);
        pDC->DrawText(caption, &rcCalc, flags | DT_CALCRECT);
        CRect rcText(rcCaption);
        const int spare = rcCaption.Height() - rcCalc.Height();
        if (spare > 1) rcText.top += spare / 2;
        pDC->DrawText(caption, &rcText, flags);
      } else {
        pDC->DrawText(caption, &rcCaption, DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
      }
      pDC->SetTextColor(oldText);
    }
  }
  // The arrow needs 16 free pixels behind the text. With a caption area from 3 to 97 and a
  // 40-pixel caption in the header look, arrowLeft is 53, which leaves 44, and the arrow takes 53
  // to 69.
  if (sortArrow && rcCaption.right - arrowLeft >= 16) {
    CRect rcArrow(arrowLeft, rcCaption.top, arrowLeft + 16, rcCaption.bottom);
    if (m_bSortArrowAtRight) rcArrow.SetRect(rcCaption.right - 16, rcCaption.top, rcCaption.right, rcCaption.bottom);
    if (rcArrow.right <= rcColumn.right) DrawSortArrow(pDC, rcArrow, pColumn->IsSortedDecreasing(), bottomInset);
  }
  pDC->SetBkMode(oldMode);

  // Inverting comes last so that it covers the background, icon, text and arrow together.
  if (pressed && m_bInvertColumnOnClick) pDC->InvertRect(&rcColumn);
}

void CTKReportPaintManager::DrawNoGroupByText(CDC* pDC, CRect rc) {
  if (!pDC || !m_pControl) return;
  CTKMarkupContext* context = TKGetReportDataHost(m_pControl)->GetMarkupContext();
  if (context) {
    // The parsed hint is reused until its source text changes. The old element is released before
    // being replaced, since the manager holds the only pointer used here. A failed parse leaves it
    // null, so the next paint tries again and this one falls through to plain text.
    if (!m_pGroupByHintElement || m_strGroupByHintSource != m_strNoGroupBy) {
      MarkupReleaseElement(m_pGroupByHintElement);
      m_pGroupByHintElement = MarkupParseText(context, m_strNoGroupBy);
      m_strGroupByHintSource = m_strNoGroupBy;
    }
    if (m_pGroupByHintElement) {
      // The markup is laid out in the control's whole group-by area, not in rc, and is measured at
      // that size before it is rendered.
      CRect area = GetControlGroupByArea();
      area.left += 9;
      MarkupSetDefaultFont(context, static_cast<HFONT>(m_fontCaption.GetSafeHandle()), m_clrGroupBoxText);
      MarkupMeasureElement(m_pGroupByHintElement, area.Width(), area.Height());
      MarkupRenderElement(m_pGroupByHintElement, pDC->GetSafeHdc(), &area);
      return;
    }
  } else {
    // Without a context the cached element is of no use; emptying the source as well makes a later
    // context parse the text afresh.
    MarkupReleaseElement(m_pGroupByHintElement);
    m_strGroupByHintSource.Empty();
  }
  CTKFontDC font(pDC, &m_fontCaption, m_clrGroupBoxText);
  const int extent = GetTextWidth(pDC, m_strNoGroupBy);
  // The box is the text width plus 8, but at least 55: a width of 46 gives 55, and 100 gives 108.
  rc.right = rc.left + (extent < 47 ? 55 : extent + 8);
  m_pColumnStyle->FillGroupByHint(pDC, this, rc);
  const int oldMode = pDC->SetBkMode(TRANSPARENT);
  pDC->DrawText(m_strNoGroupBy, &rc, DT_CENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  pDC->SetBkMode(oldMode);
}

// ---- in-cell buttons ----

BOOL CTKReportPaintManager::DrawComboButtonGlyph(CDC* pDC, CRect* pRect) {
  // FALSE tells the caller that nothing was painted. Printing needs m_bPrintButtons on top of the
  // general switch, and the other two button methods start with the same test.
  if (!pDC || !pRect || !m_bInCellButtons || (pDC->IsPrinting() && !m_bPrintButtons)) return FALSE;
  CRect rc(*pRect);
  if (m_bUseThemedControls && IsVisualStyleOn(m_themeCombo)) {
    m_themeCombo->DrawThemeBackground(pDC->GetSafeHdc(), 1, 1, &rc, nullptr);
    return TRUE;
  }
  pDC->FillSolidRect(&rc, Sys(COLOR_BTNFACE));
  Frame(pDC, rc, Sys(COLOR_BTNFACE), Sys(COLOR_3DDKSHADOW));
  CRect inner(rc);
  inner.DeflateRect(1, 1);
  Frame(pDC, inner, Sys(COLOR_WINDOW), Sys(COLOR_BTNSHADOW));
  const CPoint c = rc.CenterPoint();
  // The triangle points down, with its tip three pixels below its base: around a centre of (10,
  // 10) the corners are (7, 9), (13, 9) and (10, 12).
  CTKDrawHelpers::Triangle(pDC, CPoint(c.x - 3, c.y - 1), CPoint(c.x + 3, c.y - 1), CPoint(c.x, c.y + 2),
                           Sys(COLOR_BTNTEXT));
  return TRUE;
}

BOOL CTKReportPaintManager::DrawExpandButtonGlyph(CDC* pDC, CRect* pRect) {
  if (!pDC || !pRect || !m_bInCellButtons || (pDC->IsPrinting() && !m_bPrintButtons)) return FALSE;
  CRect rc(*pRect);
  // The face colour goes down before the theme is drawn, so that it shows wherever the themed
  // button is transparent.
  pDC->FillSolidRect(&rc, Sys(COLOR_BTNFACE));
  if (m_bUseThemedControls && IsVisualStyleOn(m_themeButton)) {
    m_themeButton->DrawThemeBackground(pDC->GetSafeHdc(), 1, 1, &rc, nullptr);
  } else {
    Frame(pDC, rc, Sys(COLOR_BTNFACE), Sys(COLOR_3DDKSHADOW));
    CRect inner(rc);
    inner.DeflateRect(1, 1);
    Frame(pDC, inner, Sys(COLOR_WINDOW), Sys(COLOR_BTNSHADOW));
  }
  // Three dots of two by two pixels form the ellipsis, starting 3, 7 and 11 pixels from the left.
  // They are placed from the left and bottom edges and not centred, so a button narrower than 13
  // pixels would not hold them.
  for (int i = 0; i < 3; i++)
    pDC->FillSolidRect(CRect(rc.left + 4 * i + 3, rc.bottom - 5, rc.left + 4 * i + 5, rc.bottom - 3),
                       Sys(COLOR_BTNTEXT));
  return TRUE;
}

BOOL CTKReportPaintManager::DrawSpinButtonGlyph(CDC* pDC, CRect* pRect) {
  if (!pDC || !pRect || !m_bInCellButtons || (pDC->IsPrinting() && !m_bPrintButtons)) return FALSE;
  // The spin button has no classic drawing, so without a theme the caller gets FALSE and an
  // untouched rectangle.
  if (!m_bUseThemedControls || !IsVisualStyleOn(m_themeSpin)) return FALSE;
  CRect upper(*pRect), lower(*pRect);
  // Both halves share this edge, and an odd pixel goes to the lower one: a height of 17 splits
  // into 8 and 9.
  upper.bottom = lower.top = pRect->top + pRect->Height() / 2;
  m_themeSpin->DrawThemeBackground(pDC->GetSafeHdc(), 1, 1, &upper, nullptr);
  m_themeSpin->DrawThemeBackground(pDC->GetSafeHdc(), 2, 1, &lower, nullptr);
  return TRUE;
}
