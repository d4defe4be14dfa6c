// A group's part of the groups layout: the record of its controls built
// from the unreduced state, its width at the current reduction, one
// reduction step at a time, a gallery widened into spare room, and the
// placing of the controls.
#include <algorithm>
#include <vector>

#include "platform/framework/afxgdi.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/commandbars/controlgallery.h"
#include "toolkit/commandbars/controlgalleryitems.h"
#include "toolkit/commandbars/combobox.h"
#include "toolkit/commandbars/controledit.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/ribbon/ribbonbar.h"
#include "toolkit/ribbon/ribbongroup.h"
#include "toolkit/ribbon/ribbongrouplayout.h"
#include "toolkit/ribbon/ribbonpaintmanager.h"

namespace {

using GroupMetrics = TKRibbonGroupMetrics;

// Without a ribbon or paint manager the metrics keep the defaults of their type. The header
// letters give the order of the pass: what is read here once in step A serves every later step, so
// a change of theme or height shows only in the next pass.
GroupMetrics MetricsOf(const CTKRibbonBar* pRibbon) {
  GroupMetrics m;
  CTKRibbonPaintManager* pPaintManager = pRibbon ? pRibbon->GetRibbonPaintManager() : nullptr;
  if (!pPaintManager) return m;
  m.h = pPaintManager->GetControlHeight();
  m.c = pPaintManager->GetGroupCaptionHeight();
  m.H = pRibbon->GetGroupHeight();
  // Held to at least 1 because it divides the next line. R is how many buttons stack in a column:
  // with H 94, c 17 and buttons 22 high, (94 - 17 - 2) / 22 gives 3.
  const int nButtonHeight = std::max(1, static_cast<int>(pRibbon->GetButtonSize().cy));
  m.R = (m.H - m.c - 2) / nButtonHeight;
  return m;
}

// The size passes through int by its number, so the values of TKRibbonSize must stay equal to the
// matching TKButtonStyle values.
void SetSize(CTKControl* pControl, TKRibbonSize size) {
  pControl->SetReducedStyle(static_cast<TKButtonStyle>(static_cast<int>(size)));
}

}  // namespace

// Starts a pass from scratch: every size the last pass reduced is reset and measured again, so the
// reductions that follow depend only on the present room. The record keeps plain pointers to the
// controls, so they must stay in the group until OnAfterReposition has run.
void CTKRibbonGroup::OnBeforeReposition(CDC* pDC) {
  m_pLayout = std::make_unique<LayoutRecord>();
  LayoutRecord& record = *m_pLayout;
  record.metrics = MetricsOf(m_pRibbonBar);
  // A gallery widened by the last pass starts from its own width again.
  for (const auto& [pControl, nWidth] : m_arrExtended)
    if (IndexOf(pControl) >= 0) pControl->SetWidth(nWidth);
  m_arrExtended.clear();
  const CSize szLarge = m_pRibbonBar ? m_pRibbonBar->GetLargeIconSize(TRUE) : CSize(32, 32);
  CTKImageManager* pImages = m_pParent ? m_pParent->GetImageManager() : nullptr;
  for (int i = 0; i < GetCount(); ++i) {
    CTKControl* pControl = m_arrControls[i].Get();
    // The wrap flag is skipped because OnAfterReposition sets it on the controls of a reduced
    // group. Counting it would leave such a group with an empty record, and it could not open out
    // again.
    if (!pControl->IsVisible(kTKHideWrap)) continue;
    LayoutItem item;
    item.pControl = pControl;
    item.size = TKRibbonSize::None;
    // A control of no style of its own is sized by the layout.
    pControl->SetReducedStyle(TKButtonStyle::Automatic);
    const BOOL bAutomatic = pControl->GetStyle() == TKButtonStyle::Automatic;
    // Only automatic controls outside a grouping group get a size here. Galleries, controls with a
    // style of their own and grouped controls stay at None.
    if (!m_bControlsGrouping && bAutomatic && pControl->GetType() != TKControlType::Gallery) {
      // A control without an icon id of its own is looked up by its command id. It starts Large
      // only when the image manager has an icon of the large width for that id, else as a small
      // button with caption.
      int nIconId = pControl->GetIconId();
      if (nIconId <= 0) nIconId = pControl->GetID();
      const BOOL bLarge = pImages && nIconId > 0 && pImages->HasIcon(static_cast<UINT>(nIconId), szLarge.cx);
      item.size = bLarge ? TKRibbonSize::Large : TKRibbonSize::SmallCaption;
    }
    // The style must be set before GetSize, since the measured size belongs to it. The style
    // measured is stored below so that CalcWidth can tell when cx and cy have gone stale.
    SetSize(pControl, item.size);
    const CSize sz = pControl->GetSize(pDC);
    item.cx = sz.cx;
    item.cy = sz.cy;
    item.rcControl = pControl->GetRect();
    item.bBeginGroup = pControl->GetBeginGroup();
    // Both a begun group and the break flag start a new column or run, but in CalcWidth only
    // bBeginGroup also adds the 6 pixel gap.
    item.bGroupStart = item.bBeginGroup || (pControl->GetFlags() & kTKRibbonControlFlagBreak) != 0;
    item.measuredStyle = pControl->GetStyle();
    record.items.push_back(item);
  }
  record.nCaptionWidth = GetCaptionWidth(pDC);
  // Saved before the flag is cleared: OnAfterReposition compares the two to find a group that has
  // just opened out.
  record.bOldReduced = m_bReduced;
  m_bReduced = FALSE;
  m_nGroupingRows = 2;
}

// Places the controls relative to the group's content corner and answers the larger of controls
// and caption width. It must run again after each reduction step, because OnReduceSize reads
// nWidth and the column positions left here.
int CTKRibbonGroup::CalcWidth(CDC* pDC) {
  if (!m_pLayout) return 0;
  LayoutRecord& record = *m_pLayout;
  if (m_bReduced) {
    // SetPosition adds 5 to the width it is given, so taking 5 off here makes the group's
    // rectangle exactly as wide as the pop-up button.
    record.nWidth = m_pControlGroupPopup->GetSize(pDC).cx - 5;
    return record.nWidth;
  }
  // Only controls whose style has changed since their last measuring are measured again. A gallery
  // widened by OnExtendSize keeps its style, and so keeps the cx set there.
  for (LayoutItem& item : record.items) {
    if (item.pControl->GetStyle() != item.measuredStyle) {
      const CSize sz = item.pControl->GetSize(pDC);
      item.cx = sz.cx;
      item.cy = sz.cy;
      item.measuredStyle = item.pControl->GetStyle();
    }
  }
  if (m_bControlsGrouping) {
    CalcGroupingWidth(pDC);
    return std::max(record.nWidth, record.nCaptionWidth);
  }
  const GroupMetrics& m = m_pLayout->metrics;
  // The height a column may fill. With H 94 and c 17 it is 68: three controls of 22 take 66, and a
  // fourth would reach 88 and opens a new column.
  const int nAvailable = m.H - m.c - 9;
  int x = 2;
  int w = 0;
  int y = 0;
  int nRight = 0;
  for (size_t i = 0; i < record.items.size(); ++i) {
    LayoutItem& item = record.items[i];
    if (item.bBeginGroup && i > 0) x += 6;
    const BOOL bNewColumn = i == 0 || item.bGroupStart || item.size == TKRibbonSize::Large || y + item.cy > nAvailable;
    if (bNewColumn) {
      x += w;
      y = 0;
      w = 0;
    }
    item.bWrap = bNewColumn;
    item.rcControl = CRect(x, y, x + item.cx, y + item.cy);
    y += item.cy;
    w = std::max(w, item.cx);
    nRight = std::max(nRight, x + item.cx);
  }
  record.nWidth = nRight + 2;
  return std::max(record.nWidth, record.nCaptionWidth);
}

// ---- rows of a grouping group ----

int CTKRibbonGroup::CountRowsAt(int nBreakWidth) const {
  const std::vector<LayoutItem>& items = m_pLayout->items;
  int nRows = items.empty() ? 0 : 1;
  int x = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const LayoutItem& item = items[i];
    if (i > 0 && item.bGroupStart) {
      if (x + 3 + item.nRunWidth > nBreakWidth) {
        ++nRows;
        x = 0;
      } else {
        x += 3;
      }
    }
    x += item.cx;
  }
  return nRows;
}

// Places the controls in rows: a row breaks at explicit breaks (nRows 0),
// at the first group start past half the one-row width (nBreakWidth < 0),
// or wherever a run would pass the break width. Answers the widest row.
int CTKRibbonGroup::LayoutGroupingRows(int nRows, int nBreakWidth, BOOL bApply) {
  std::vector<LayoutItem>& items = m_pLayout->items;
  const GroupMetrics& m = m_pLayout->metrics;
  const int nAvailable = m.H - m.c - 9;
  int nOneRow = 0;
  for (const LayoutItem& item : items) nOneRow += item.cx + (item.bGroupStart ? 3 : 0);
  std::vector<int> rowOf(items.size(), 0);
  int nRow = 0;
  int x = 0;
  BOOL bBrokeOnce = FALSE;
  for (size_t i = 0; i < items.size(); ++i) {
    const LayoutItem& item = items[i];
    if (i > 0 && item.bGroupStart) {
      BOOL bBreak = FALSE;
      if (nRows == 0) bBreak = (item.pControl->GetFlags() & kTKRibbonControlFlagBreak) != 0;
      else if (nBreakWidth < 0) bBreak = !bBrokeOnce && x + 3 + item.nRunWidth > nOneRow / 2;
      else bBreak = x + 3 + item.nRunWidth > nBreakWidth;
      if (bBreak) {
        ++nRow;
        x = 0;
        bBrokeOnce = TRUE;
      } else {
        x += 3;
      }
    }
    rowOf[i] = nRow;
    x += item.cx;
  }
  const int n = nRow + 1;
  // Rows spread down the content height.
  std::vector<int> rowTop(static_cast<size_t>(n), 0);
  // The free height is shared above, between and below the rows, and the division's remainder is
  // carried on by nRemaining. With 68 available and two rows of 22, the offset is 25 / 3 = 8, the
  // gap is 16 / 2 = 8, and the rows start at 8 and 38.
  const int nOffset = (nAvailable - n * m.h + 1) / (n + 1);
  int nRemaining = nAvailable - n * m.h - nOffset;
  int y = nOffset;
  for (int r = 0; r < n; ++r) {
    if (r > 0) {
      const int nGap = nRemaining / (n - r + 1);
      nRemaining -= nGap;
      y += m.h + nGap;
    }
    rowTop[static_cast<size_t>(r)] = y;
  }
  int nWidest = 0;
  x = 0;
  int nLastRow = -1;
  for (size_t i = 0; i < items.size(); ++i) {
    LayoutItem& item = items[i];
    if (rowOf[i] != nLastRow) {
      x = 0;
      nLastRow = rowOf[i];
      item.bWrap = TRUE;
    } else {
      item.bWrap = FALSE;
      if (item.bGroupStart) x += 3;
    }
    // The left inset of 2 is part of the rectangle and of the width answered; CalcGroupingWidth
    // adds the right one.
    if (bApply) item.rcControl = CRect(CPoint(x + 2, rowTop[static_cast<size_t>(rowOf[i])]), CSize(item.cx, item.cy));
    x += item.cx;
    nWidest = std::max(nWidest, x + 2);
  }
  return nWidest;
}

// Chooses the rows in order of precedence: explicit breaks, then a single row when two do not fit
// the height, then three rows if OnReduceSize has asked for them, and otherwise two.
void CTKRibbonGroup::CalcGroupingWidth(CDC*) {
  LayoutRecord& record = *m_pLayout;
  std::vector<LayoutItem>& items = record.items;
  // Run widths, from the end.
  int nRun = 0;
  // Going backwards, each group start ends up with the width of its whole run up to the next
  // start, which is what the break tests need before they place it.
  for (size_t i = items.size(); i-- > 0;) {
    nRun += items[i].cx;
    items[i].nRunWidth = nRun;
    if (items[i].bGroupStart) nRun = 0;
  }
  const GroupMetrics& m = m_pLayout->metrics;
  const int nAvailable = m.H - m.c - 9;
  BOOL bExplicit = FALSE;
  // Starts at 1 because a break on the first control opens no further row.
  for (size_t i = 1; i < items.size(); ++i)
    if (items[i].bGroupStart && (items[i].pControl->GetFlags() & kTKRibbonControlFlagBreak)) bExplicit = TRUE;
  int nOneRow = 0;
  for (const LayoutItem& item : items) nOneRow += item.cx + (item.bGroupStart ? 3 : 0);
  int nWidth = 0;
  if (bExplicit) {
    nWidth = LayoutGroupingRows(0, 0, TRUE);
  } else if (nAvailable < 2 * m.h) {
    nWidth = LayoutGroupingRows(1, INT_MAX, TRUE);
  } else {
    // Three rows: the narrowest break width that needs at most three.
    BOOL bThree = FALSE;
    // At width 0 every group start breaks, so CountRowsAt(0) is the most rows the controls can
    // make. With fewer than three, the two-row layout is used.
    if (nAvailable >= 3 * m.h && m_nGroupingRows == 3 && CountRowsAt(0) >= 3) {
      int lo = 0;
      int hi = nOneRow;
      // The row count never rises as the width grows, and nOneRow always gives one row, so halving
      // finds the smallest width that fits. Runs of 40, 50, 30 and 60 settle at 83, with rows 40,
      // 50 + 3 + 30 and 60; at 82 they would need four.
      while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (CountRowsAt(mid) <= 3) hi = mid;
        else lo = mid + 1;
      }
      nWidth = LayoutGroupingRows(3, lo, TRUE);
      bThree = TRUE;
    }
    if (!bThree) nWidth = LayoutGroupingRows(2, -1, TRUE);
  }
  record.nWidth = nWidth + 2;
}

// ---- reduction ----

BOOL CTKRibbonGroup::ReduceColumn(BOOL bLargeOnly, TKRibbonSize from, TKRibbonSize to, BOOL bSameLeft) {
  std::vector<LayoutItem>& items = m_pLayout->items;
  const int R = m_pLayout->metrics.R;
  const int nCount = static_cast<int>(items.size());
  // Tries windows of R neighbouring controls from the right end and changes the first that fits,
  // one per call. The lower bound keeps s from going below 0, and callers make sure that R is
  // above 1.
  for (int e = nCount - 1; e >= std::max(2, R - 1); --e) {
    const int s = e - R + 1;
    BOOL bFits = TRUE;
    BOOL bHasLarge = FALSE;
    for (int i = s; i <= e && bFits; ++i) {
      const LayoutItem& item = items[static_cast<size_t>(i)];
      // A window may begin at a group start but not run across one, and may hold no gallery. With
      // bSameLeft it must also be one column as the last CalcWidth placed it.
      if (item.IsGallery() || (i > s && item.bGroupStart)) bFits = FALSE;
      else if (bLargeOnly && item.size != TKRibbonSize::Large) bFits = FALSE;
      else if (from != TKRibbonSize::None && item.size != from) bFits = FALSE;
      else if (bSameLeft && item.rcControl.left != items[static_cast<size_t>(s)].rcControl.left) bFits = FALSE;
      if (item.size == TKRibbonSize::Large) bHasLarge = TRUE;
    }
    // With no size asked for, at least one Large control is needed. Otherwise the same window
    // would be set to the same size again and reported as a change without end.
    if (!bFits || (!bLargeOnly && from == TKRibbonSize::None && !bHasLarge)) continue;
    for (int i = s; i <= e; ++i) {
      LayoutItem& item = items[static_cast<size_t>(i)];
      item.size = to;
      SetSize(item.pControl, to);
    }
    return TRUE;
  }
  return FALSE;
}

// Takes one step and leaves the new width to the next CalcWidth. Level n works on the controls
// only when m_nAllowReduceLevels is above n, so the default 4 allows all four and 0 allows none.
BOOL CTKRibbonGroup::OnReduceSize(int nLevel, int nExcess) {
  if (!m_pLayout) return FALSE;
  LayoutRecord& record = *m_pLayout;
  // While the caption is the wider part, shrinking controls would gain nothing, so every level but
  // 2 answers FALSE. Controls of 60 under a caption of 90 with an excess of 20 bring the caption
  // to 70; an excess of 50 stops at 60.
  if (record.nWidth < record.nCaptionWidth) {
    // Only the caption gives way, down to the controls' width.
    if (nLevel != 2 || record.nWidth <= 16) return FALSE;
    const int nNew = std::max(record.nWidth, record.nCaptionWidth - nExcess);
    if (nNew == record.nCaptionWidth) return FALSE;
    record.nCaptionWidth = nNew;
    return TRUE;
  }
  const int R = m_pLayout->metrics.R;
  const int nCount = static_cast<int>(record.items.size());
  switch (nLevel) {
    case 0:
      if (m_bControlsGrouping || m_nAllowReduceLevels <= 0 || R <= 1) return FALSE;
      return ReduceColumn(TRUE, TKRibbonSize::Large, TKRibbonSize::SmallCaption, FALSE);
    case 1:
      if (m_bControlsGrouping) {
        if (m_nGroupingRows != 2 || m_nAllowReduceLevels <= 1) return FALSE;
        m_nGroupingRows = 3;
        return TRUE;
      }
      if (m_nAllowReduceLevels <= 1 || R <= 1) return FALSE;
      return ReduceColumn(FALSE, TKRibbonSize::None, TKRibbonSize::SmallCaption, FALSE);
    case 2: {
      if (m_bControlsGrouping || m_nAllowReduceLevels <= 2) return FALSE;
      if (R > 1 && nCount > R && ReduceColumn(FALSE, TKRibbonSize::SmallCaption, TKRibbonSize::Small, TRUE))
        return TRUE;
      // Once no column can drop its captions, galleries go to Large one per call, the last first.
      // The size test keeps a gallery from being counted twice.
      for (int i = nCount - 1; i >= 0; --i) {
        LayoutItem& item = record.items[static_cast<size_t>(i)];
        if (!item.IsGallery() || item.size == TKRibbonSize::Large) continue;
        item.size = TKRibbonSize::Large;
        SetSize(item.pControl, TKRibbonSize::Large);
        return TRUE;
      }
      return FALSE;
    }
    case 3:
      // A group of one control is never reduced to its pop-up button. Hiding the items here only
      // marks the record; the controls get their flag in OnAfterReposition.
      if (m_nAllowReduceLevels <= 3 || nCount <= 1 || m_bReduced) return FALSE;
      m_bReduced = TRUE;
      for (LayoutItem& item : record.items) item.bHidden = TRUE;
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL CTKRibbonGroup::OnExtendSize(int nSpare) {
  if (!m_pLayout || m_bReduced) return FALSE;
  for (auto it = m_pLayout->items.rbegin(); it != m_pLayout->items.rend(); ++it) {
    if (!it->IsGallery()) continue;
    auto* pGallery = static_cast<CTKControlGallery*>(it->pControl);
    if (pGallery->IsShownAsButton() || !(pGallery->GetResizable() & CTKControlGallery::kResizeHorizontal)) continue;
    CTKControlGalleryItems* pItems = pGallery->GetGalleryItems();
    const int w = pItems ? pItems->GetItemSize().cx : 0;
    // Growth goes by whole items, so spare room below one item's width is left unused. Earlier
    // galleries are not tried after this one fails.
    if (w <= 0 || nSpare < w) return FALSE;
    const CRect rcBorders = pGallery->GetBorders();
    const int nFull = pGallery->GetItemCount() * w + rcBorders.left + rcBorders.right;
    // Never wider than all items in one row. Items of 20, a gallery of 104 and 50 spare give 104 +
    // 20 * 2 = 144.
    const int nWidth = std::min(nFull, it->cx + w * (nSpare / w));
    if (nWidth <= it->cx) return FALSE;
    m_arrExtended.emplace_back(pGallery, pGallery->GetWidth());
    pGallery->SetWidth(nWidth);
    // Only cx changes here. The rectangles of this and the following controls move when CalcWidth
    // runs again, which must happen before SetPosition.
    it->cx = nWidth;
    return TRUE;
  }
  return FALSE;
}

// Shifts the rectangles from CalcWidth to their place on the bar. The shift is added to what is
// there, so each call needs a fresh CalcWidth before it.
void CTKRibbonGroup::SetPosition(int nWidth, int x, int y) {
  if (!m_pLayout) return;
  LayoutRecord& record = *m_pLayout;
  const GroupMetrics& m = m_pLayout->metrics;
  const int E = m.H - 7;
  int nOffset = 2;
  // Centres the controls only when the caption sets the width: 60 under a caption of 90 gives an
  // offset of 30 / 2 + 2 = 17.
  if (m_bControlsCentering && record.nWidth < record.nCaptionWidth && nWidth == record.nCaptionWidth)
    nOffset = (record.nCaptionWidth - record.nWidth) / 2 + 2;
  const CRect rcRow(x, y, x + nWidth, y + E - m.c);
  for (LayoutItem& item : record.items) {
    item.rcRow = rcRow;
    if (item.bHidden) continue;
    item.rcControl.OffsetRect(x + nOffset, y + 2);
  }
  if (m_bControlsCentering && !m_bControlsGrouping && !m_bReduced) {
    // Each column's controls spread down with equal gaps.
    std::vector<LayoutItem>& items = record.items;
    for (size_t s = 0; s < items.size();) {
      size_t e = s + 1;
      while (e < items.size() && !items[e].bWrap) ++e;
      int nUsed = 0;
      for (size_t i = s; i < e; ++i) nUsed += items[i].cy;
      // One gap more than there are controls, so the column also has room above and below. With H
      // 94 and c 17, two controls of 22 leave 23 free; the gap is 23 / 3 = 7, and they move down
      // by 7 and 14. A full column stays put.
      const int nFree = E - m.c - 3 - nUsed;
      const int nGap = nFree > 0 ? nFree / static_cast<int>(e - s + 1) : 0;
      for (size_t i = s; i < e; ++i) items[i].rcControl.OffsetRect(0, nGap * static_cast<int>(i - s + 1));
      s = e;
    }
  }
  SetRect(CRect(x, y, x + nWidth + 5, y + E));
}

// Stacked edit and combo-box fields of one column start their fields at
// one x: each takes the widest label of the column.
void CTKRibbonGroup::ShareLabelWidths(LayoutRecord& record) {
  // The -1 marks a control without a label field, which the collection below leaves out; a label
  // of width 0 still counts.
  auto labelOf = [](CTKControl* pControl) -> int {
    if (auto* pEdit = dynamic_cast<CTKControlEdit*>(pControl)) return pEdit->GetLabelWidth();
    if (auto* pCombo = dynamic_cast<CTKControlComboBox*>(pControl)) return pCombo->GetLabelWidth();
    return -1;
  };
  auto setLabel = [](CTKControl* pControl, int nWidth) {
    if (auto* pEdit = dynamic_cast<CTKControlEdit*>(pControl)) pEdit->SetLabelWidth(nWidth);
    else if (auto* pCombo = dynamic_cast<CTKControlComboBox*>(pControl)) pCombo->SetLabelWidth(nWidth);
  };
  std::vector<LayoutItem*> fields;
  for (LayoutItem& item : record.items)
    if (!item.bHidden && labelOf(item.pControl) >= 0) fields.push_back(&item);
  std::vector<bool> done(fields.size(), false);
  for (size_t i = 0; i < fields.size(); ++i) {
    if (done[i]) continue;
    const CRect& rc = fields[i]->rcControl;
    std::vector<size_t> column;
    int nWidest = 0;
    for (size_t j = i; j < fields.size(); ++j) {
      const CRect& rcOther = fields[j]->rcControl;
      // Fields share a column only when both edges match. Labels of 30, 55 and 42 there all become
      // 55, and done keeps a field from being handled again.
      if (done[j] || rcOther.left != rc.left || rcOther.right != rc.right) continue;
      column.push_back(j);
      nWidest = std::max(nWidest, labelOf(fields[j]->pControl));
    }
    for (size_t j : column) {
      done[j] = true;
      setLabel(fields[j]->pControl, nWidest);
    }
  }
}

void CTKRibbonGroup::OnAfterReposition() {
  if (!m_pLayout) return;
  // The record moves to a local first, so the group already has no layout while the controls are
  // being changed, and it is freed on return.
  std::unique_ptr<LayoutRecord> pRecord = std::move(m_pLayout);
  if (!m_bReduced && m_bAlignLabels && !m_bControlsGrouping) ShareLabelWidths(*pRecord);
  BOOL bFirst = TRUE;
  for (LayoutItem& item : pRecord->items) {
    CTKControl* pControl = item.pControl;
    // Sets or clears the flag, so this also brings back controls hidden by an earlier reduced
    // pass. Hidden controls get the row rectangle but keep their old own rectangle.
    pControl->SetHideFlag(kTKHideWrap, item.bHidden);
    pControl->SetRowRect(item.rcRow);
    if (item.bHidden) continue;
    pControl->SetRect(item.rcControl);
    pControl->SetWrap(bFirst || item.bWrap);
    bFirst = FALSE;
  }
  // Controls that come back from the pop-up button need one more layout
  // of the bar (their sizes were those of the reduced pass).
  if (pRecord->bOldReduced && !m_bReduced && m_pRibbonBar) m_pRibbonBar->DelayLayout();
  SetRect(m_rcGroup);
}
