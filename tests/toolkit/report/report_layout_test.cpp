// The report control's layout, scrolling and painting.
#include <algorithm>

#include "report_control_test_support.h"
#include "report_paint_test_support.h"
#include "toolkit/report/reportrecords.h"
#include "toolkit/report/reportrows.h"
#include "toolkit/report/reportsection.h"
#include "toolkit/report/reporttip.h"

namespace {

using LayoutTest = ReportControlTest;

// The numbers name the parts: 0 the body, 1 the group-by box, 2 the header and 3 the footer. A
// hidden part has no height, and the body gets what the others leave.
TEST_F(LayoutTest, ElementRectanglesStackGroupByHeaderBodyFooter) {
  Make(400, 300, {100, 100}, 3, 0);
  CTKReportPaintManager* pm = control->GetPaintManager();
  // With the group-by box off, its rectangle keeps the full width but no height, and the header
  // starts at the top.
  EXPECT_EQ(control->GetElementRect(1), CRect(0, 0, 400, 0));
  EXPECT_EQ(control->GetElementRect(2), CRect(0, 0, 400, pm->GetFixedHeaderHeight()));
  EXPECT_EQ(control->GetElementRect(0).top, pm->GetFixedHeaderHeight());
  EXPECT_EQ(control->GetElementRect(0).bottom, 300);
  control->ShowGroupBy(TRUE);
  control->ShowFooter(TRUE);
  const int groupBy = Header()->GetGroupByHeight();
  EXPECT_EQ(control->GetElementRect(1), CRect(0, 0, 400, groupBy));
  EXPECT_EQ(control->GetElementRect(2).top, groupBy);
  // The footer is placed up from the bottom edge of the client area, not down from the last row.
  EXPECT_EQ(control->GetElementRect(3), CRect(0, 300 - pm->GetFooterHeight(control, nullptr, 400), 400, 300));
  EXPECT_EQ(control->GetElementRect(0).bottom, control->GetElementRect(3).top);
}

TEST_F(LayoutTest, ZeroSizedClientIsNotLaidOut) {
  Make(0, 0, {100}, 3, 0);
  EXPECT_TRUE(control->GetElementRect(2).IsRectEmpty());
  EXPECT_TRUE(control->GetElementRect(0).IsRectEmpty());
}

TEST_F(LayoutTest, TopRowSetWhileLockedIsAppliedAtTheNextPaint) {
  Make(300, 200, {100}, 100);
  control->BeginUpdate();
  control->SetTopRow(10);
  control->EndUpdate();
  // The position asked for under the lock is only remembered; neither the call nor EndUpdate moves
  // the scroll bar.
  EXPECT_EQ(control->GetScrollPos(SB_VERT), 0) << "the scroll bar waits for the next paint";
  Paint();
  EXPECT_EQ(control->GetScrollPos(SB_VERT), 10);
  EXPECT_EQ(control->GetRows()->GetTopRowIndex(), 10);
}

TEST_F(LayoutTest, WheelScrollsThreeLinesANotch) {
  Make(300, 200, {100}, 100);
  ASSERT_TRUE(control->IsScrollBarVisible(SB_VERT));
  // A notch is 120, so -240 is two notches down and moves 6 rows. The cast to WORD keeps the
  // negative value within the high half of wParam. One notch back up then gives 6 - 3 = 3.
  control->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-240)), MAKELPARAM(50, 50));
  EXPECT_EQ(control->GetRows()->GetTopRowIndex(), 6);
  control->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(50, 50));
  EXPECT_EQ(control->GetRows()->GetTopRowIndex(), 3);
}

TEST_F(LayoutTest, VerticalScrollByLinesPagesAndEnds) {
  Make(300, 200, {100}, 100);
  // A page is one row less than fits, so the last row of the old page is still in view as the
  // first of the new one.
  const int page = control->GetReportAreaRows(0, TRUE) - 1;
  ASSERT_GT(page, 2);
  control->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(control->GetRows()->GetTopRowIndex(), 1);
  control->SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(control->GetRows()->GetTopRowIndex(), 1 + page);
  control->SendMessage(WM_VSCROLL, SB_LINEUP, 0);
  // From 1 + page, one line up ends at exactly page, which is the start for the page back below.
  EXPECT_EQ(control->GetRows()->GetTopRowIndex(), page);
  // A page back keeps the first row of the old page in view.
  const int back = control->GetReportAreaRows(page, FALSE) - 1;
  control->SendMessage(WM_VSCROLL, SB_PAGEUP, 0);
  EXPECT_EQ(control->GetRows()->GetTopRowIndex(), std::max(0, page - back));
  control->SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
  // The end position is the top row that leaves the last page full, not the last row itself.
  EXPECT_EQ(control->GetRows()->GetTopRowIndex(), control->GetRowsFittingFromBottom());
  control->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);  // not past the last page
  EXPECT_EQ(control->GetRows()->GetTopRowIndex(), control->GetRowsFittingFromBottom());
  control->SendMessage(WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(control->GetRows()->GetTopRowIndex(), 0);
}

TEST_F(LayoutTest, HorizontalScrollingByPixelsAndWholeColumns) {
  Make(300, 200, {150, 150, 150}, 5);
  // Automatic sizing would fit the columns into the 300 pixels and leave nothing to scroll, so it
  // is turned off and the widths are set again: 450 in all.
  Header()->SetAutoColumnSizing(FALSE);
  for (int i = 0; i < 3; i++) Col(i)->SetWidth(150);
  ASSERT_TRUE(control->IsScrollBarVisible(SB_HORZ));
  control->SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
  // Scrolling by pixels, one line to the right is 7 pixels.
  EXPECT_EQ(control->GetLeftOffset(), 7);
  control->SendMessage(WM_HSCROLL, SB_RIGHT, 0);
  // The largest offset brings the right edge of the last column to the right edge of the body.
  EXPECT_EQ(control->GetLeftOffset(), 450 - control->GetElementRect(0).Width());
  control->SetFullColumnScrolling(TRUE);
  // Changing the mode starts again at offset 0, since a pixel offset need not fall on a column's
  // edge. One line then moves by a whole column of 150.
  EXPECT_EQ(control->GetLeftOffset(), 0);
  control->SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
  EXPECT_EQ(control->GetLeftOffset(), 150);
  // One scrollable column left (two frozen): no bar, offset 0.
  control->SetFreezeColumnsCount(2);
  EXPECT_FALSE(control->IsScrollBarVisible(SB_HORZ));
  EXPECT_EQ(control->GetLeftOffset(), 0);
}

// Scrolling by pixels, the keys that move the focus past the page scroll the
// body and its scroll bar together, and the focused row shows at the edge.
TEST_F(LayoutTest, PixelScrollingFollowsTheFocusWithTheScrollBar) {
  Make(300, 200, {100}, 100);
  control->SetVerticalPixelScrolling(TRUE);
  ASSERT_TRUE(control->IsVerticalPixelScrolling());
  Paint();
  // The keys go to the window that has the focus, and they move on from the focused row, so both
  // are set first.
  control->SetFocus();
  control->SetFocusedRow(control->GetRows()->GetAt(0));
  const CRect body = control->GetElementRect(kTKReportElementBody);
  const int rowHeight = control->GetRows()->GetAt(0)->GetHeight(nullptr, body.Width());
  ASSERT_GT(rowHeight, 0);
  const COLORREF selected = control->GetPaintManager()->m_clrHighlight;
  struct Case {
    UINT key;
    int offset;  // the body's top pixel after the key
    int y;       // a line of the focused row in the body
  };
  // After End the offset is the height of all 100 rows less the body's, so the last row ends at
  // the bottom edge. The sample line lies 2 pixels inside the edge where the focused row must
  // show.
  const Case cases[] = {
      {VK_END, 100 * rowHeight - body.Height(), body.bottom - 2},
      {VK_HOME, 0, body.top + 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    pv::test::KeyPress(c.key);
    pv::test::PumpUntilIdle();
    EXPECT_EQ(control->GetTopOffset(), c.offset);
    // In this mode the scroll bar counts pixels, as the offset does, so the two must be equal.
    EXPECT_EQ(control->GetScrollPos(SB_VERT), c.offset);
    Paint();
    EXPECT_EQ(WindowAt(control->m_hWnd, body.left + 60, c.y), static_cast<COLORREF>(selected));
  }
  // Back to rows: from the top, by rows.
  pv::test::KeyPress(VK_END);
  pv::test::PumpUntilIdle();
  control->SetVerticalPixelScrolling(FALSE);
  // The pixel offset means nothing once rows are counted, so it is cleared together with the bar's
  // position.
  EXPECT_EQ(control->GetTopOffset(), 0);
  EXPECT_EQ(control->GetScrollPos(SB_VERT), 0);
  control->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(control->GetRows()->GetTopRowIndex(), 1);
}

TEST_F(LayoutTest, PaintDrawsOnlyTheRowsInView) {
  for (int rows : {50, 5000}) {
    SCOPED_TRACE(rows);
    Make(300, 200, {100}, rows);
    Paint();
    const INT_PTR drawn = control->GetRows()->GetScreenRows()->GetSize();
    const int height = control->GetRows()->GetAt(0)->GetHeight(nullptr, 100);
    const int body = control->GetElementRect(0).Height();
    // The first part rounds the row count up, and an exact fit adds one more. With rows 20 high, a
    // body of 185 gives 10, and one of 180 gives 9 + 1 = 10. The number of records has no part in
    // it.
    EXPECT_EQ(drawn, (body + height - 1) / height + ((body % height) == 0 ? 1 : 0));
    // Each pass makes a new control, so the old one is deleted here; null leaves no stale pointer
    // after the last pass.
    delete control;
    control = nullptr;
  }
}

TEST_F(LayoutTest, EmptyReportShowsTheNoItemsTextAndOptionallyTheGrid) {
  Make(300, 200, {100, 100}, 0);
  CTKReportPaintManager* pm = control->GetPaintManager();
  // Fixed custom colours let the text and the grid be told apart by counting pixels, whatever the
  // system's colours are.
  pm->m_clrControlBack.SetCustomValue(RGB(255, 255, 255));
  pm->m_clrWindowText.SetCustomValue(RGB(0, 0, 0));
  pm->m_clrGridLine.SetCustomValue(RGB(0, 200, 0));
  PaintCanvas canvas(300, 200);
  control->OnDraw(canvas.DC());
  const CRect body = control->GetElementRect(0);
  EXPECT_GT(canvas.Count(body, IsBlackInk), 20);
  // Without the option an empty report shows no grid line.
  EXPECT_EQ(canvas.CountColor(body, RGB(0, 200, 0)), 0);
  pm->m_bDrawGridForEmptySpace = TRUE;
  pm->SetGridStyle(TRUE, TKReportGridStyle::Solid);
  control->OnDraw(canvas.DC());
  // Horizontal lines under every empty line and the vertical column edges.
  EXPECT_EQ(canvas.At(50, body.top + pm->GetRowHeightDefault() - 1), RGB(0, 200, 0));
  // The column's line is drawn on its own last pixel, hence the width less one.
  EXPECT_EQ(canvas.At(Col(0)->GetWidth() - 1, body.top + 3), RGB(0, 200, 0));
}

TEST_F(LayoutTest, DropMarkerIsALineWithTwoArrows) {
  Make(300, 200, {100}, 10);
  control->GetPaintManager()->m_clrHotDivider.SetCustomValue(RGB(255, 0, 0));
  PaintCanvas canvas(300, 200);
  const CRect body = control->GetElementRect(0);
  const int y = body.top + 40;
  control->DrawDropMarkerAt(canvas.DC(), y);
  EXPECT_EQ(canvas.At(150, y), RGB(255, 0, 0));
  EXPECT_EQ(canvas.At(150, y - 1), RGB(255, 255, 255));
  // The arrow heads reach 4 pixels above and below the line at both ends but not 7, as the check
  // after them shows.
  EXPECT_EQ(canvas.At(body.left + 3, y - 4), RGB(255, 0, 0));   // left arrow head
  EXPECT_EQ(canvas.At(body.right - 4, y + 4), RGB(255, 0, 0));  // right arrow head
  EXPECT_EQ(canvas.At(body.left + 3, y - 7), RGB(255, 255, 255));
  // Outside the body nothing is drawn.
  PaintCanvas outside(300, 200);
  // A position above the body is ignored, not moved to its edge.
  control->DrawDropMarkerAt(outside.DC(), body.top - 5);
  EXPECT_EQ(outside.CountColor(outside.Rect(), RGB(255, 0, 0)), 0);
}

TEST_F(LayoutTest, BestFitMeasuresTheWidestCell) {
  Make(400, 300, {100, 100}, 20);
  Header()->SetAutoColumnSizing(FALSE);
  CWindowDC dc(nullptr);
  // The width depends on the font, so the measurement uses the one the cells are drawn with. The
  // old font goes back before the DC is destroyed.
  CFont* old = dc.SelectObject(control->GetPaintManager()->GetTextFont());
  const int widest = control->GetPaintManager()->GetTextWidth(&dc, CString(u"r19 c1"));
  dc.SelectObject(old);
  Col(1)->SetBestFitMode(1);
  // The column needs room for padding beside the text, at least 7 pixels here. The test asks for
  // no exact value, because another cell may be wider than the last row's.
  EXPECT_GE(control->GetColumnDataWidth(Col(1)), widest + 7);
  Col(1)->SetBestFitMode(2);
  // Mode 2 leaves the cells out of the measurement, so their width counts as 0.
  EXPECT_EQ(control->GetColumnDataWidth(Col(1)), 0);
}

}  // namespace

namespace {

TEST_F(LayoutTest, WatermarkIsBlendedAtItsAlignment) {
  Make(300, 200, {100}, 0);
  control->GetPaintManager()->m_clrControlBack.SetCustomValue(RGB(255, 255, 255));
  // Without this the text for an empty report would be drawn into the same area and could cover
  // the sampled pixels.
  control->GetPaintManager()->m_strNoItems.Empty();
  CWindowDC screen(nullptr);
  CBitmap red;
  // The CBitmap takes over the new 32-bit bitmap and deletes it when the test ends.
  red.Attach(CTKImageManager::CreateDIB32(screen.GetSafeHdc(), 10, 10, nullptr));
  {
    // The inner block ends this DC before the bitmap is used as a watermark, because a bitmap can
    // be selected into only one DC at a time.
    CTKCompatibleDC dc(&screen, &red);
    dc.FillSolidRect(0, 0, 10, 10, RGB(255, 0, 0));
  }
  // The cast picks the overload for a bitmap handle; the last call in this test uses the one that
  // takes a path.
  ASSERT_TRUE(control->SetWatermarkBitmap(static_cast<HBITMAP>(red.GetSafeHandle()), 255));
  const CRect body = control->GetElementRect(0);
  struct Case {
    int alignment;
    CPoint inside, outside;
  };
  // The values place the 10 by 10 bitmap at the top left (0x00), in the centre (0x22) and at the
  // bottom right (0x44). Each inner point is 5 pixels into the bitmap, and each outer one is on
  // plain background.
  const Case cases[] = {
      {0x00, CPoint(body.left + 5, body.top + 5), CPoint(body.left + 15, body.top + 5)},
      {0x22, body.CenterPoint(), CPoint(body.left + 5, body.top + 5)},
      {0x44, CPoint(body.right - 5, body.bottom - 5), body.CenterPoint()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alignment);
    control->m_nWatermarkAlignment = c.alignment;
    PaintCanvas canvas(300, 200);
    control->OnDraw(canvas.DC());
    EXPECT_EQ(canvas.At(c.inside.x, c.inside.y), RGB(255, 0, 0));
    EXPECT_EQ(canvas.At(c.outside.x, c.outside.y), RGB(255, 255, 255));
  }
  // Half transparent over white.
  control->m_nWatermarkAlignment = 0;
  control->SetWatermarkBitmap(static_cast<HBITMAP>(red.GetSafeHandle()), 128);
  PaintCanvas half(300, 200);
  control->OnDraw(half.DC());
  const COLORREF blended = half.At(body.left + 5, body.top + 5);
  EXPECT_EQ(GetRValue(blended), 255);
  // Green is 0 in the bitmap and 255 behind it, so at 128 of 255 about 127 remains; the 2 allows
  // for rounding. Red is 255 in both and does not change.
  EXPECT_NEAR(GetGValue(blended), 127, 2);
  // Removed.
  EXPECT_TRUE(control->SetWatermarkBitmap(static_cast<HBITMAP>(nullptr), 255));
  // A null handle is a valid request that removes the bitmap, while a path that cannot be loaded
  // answers FALSE.
  EXPECT_EQ(control->GetWatermarkBitmap(), nullptr);
  EXPECT_FALSE(control->SetWatermarkBitmap(u"/nonexistent/watermark.png", 255));
}

}  // namespace

namespace {

TEST_F(LayoutTest, IconViewSwitchesAndRestoresTheRowView) {
  Make(600, 300, {100, 100, 100}, 30);
  control->GetPaintManager()->SetGridStyle(TRUE, TKReportGridStyle::Dashes);
  // The switch needs to know which column to show, so without one the call changes nothing.
  control->SetIconView(TRUE);  // no icon-view column: stays off
  EXPECT_FALSE(control->IsIconView());
  ASSERT_TRUE(control->SetIconViewColumn(2));
  Col(2)->SetVisible(FALSE);  // an icon column hidden in the row view
  // The selection is made before the switch and checked after each direction, because it must
  // survive both.
  control->GetRows()->GetAt(3)->SetSelected(TRUE);
  control->SetIconView(TRUE);
  ASSERT_TRUE(control->IsIconView());
  EXPECT_FALSE(Col(0)->IsVisible());
  EXPECT_TRUE(Col(2)->IsVisible());
  EXPECT_FALSE(control->IsHeaderVisible());
  EXPECT_EQ(control->GetPaintManager()->GetGridStyle(TRUE), TKReportGridStyle::NoLines);
  EXPECT_TRUE(control->GetRows()->GetAt(3)->IsSelected());
  // The top row goes to the start of its line of icons.
  const int perLine = control->GetIconViewColumnsCount();
  ASSERT_GE(perLine, 2);
  // The second icon of the second line is asked for, and the first of that line becomes the top
  // row: perLine + 1 goes back to perLine.
  control->SetTopRow(perLine + 1);
  EXPECT_EQ(control->GetRows()->GetTopRowIndex(), perLine);
  control->SetIconView(FALSE);
  EXPECT_FALSE(control->IsIconView());
  EXPECT_TRUE(Col(0)->IsVisible());
  EXPECT_TRUE(Col(1)->IsVisible());
  EXPECT_FALSE(Col(2)->IsVisible());  // the icon column is hidden again
  EXPECT_TRUE(control->IsHeaderVisible());
  // The style from before the switch has to return, so icon view must save it, not put a default
  // back.
  EXPECT_EQ(control->GetPaintManager()->GetGridStyle(TRUE), TKReportGridStyle::Dashes);
  EXPECT_TRUE(control->GetRows()->GetAt(3)->IsSelected());
}

}  // namespace

namespace {

// Icon view keeps the header and the footer hidden: what is asked meanwhile
// shows when the row view comes back, and the icon-view column stays put.
TEST_F(LayoutTest, IconViewKeepsTheHeaderAndFooterHiddenUntilItEnds) {
  Make(600, 300, {100, 100, 100}, 30);
  ASSERT_TRUE(control->SetIconViewColumn(2));
  control->SetIconView(TRUE);
  ASSERT_TRUE(control->IsIconView());
  // Both requests are made in icon view and have no effect on the layout yet; they are checked
  // once it ends.
  control->ShowFooter(TRUE);
  control->ShowHeader(FALSE);
  EXPECT_FALSE(control->IsFooterVisible());
  EXPECT_TRUE(control->GetElementRect(kTKReportElementFooter).IsRectEmpty());
  EXPECT_TRUE(control->GetElementRect(kTKReportElementHeader).IsRectEmpty());
  // The column cannot be changed while icon view is showing it; the same call succeeds at the end
  // of the test.
  EXPECT_FALSE(control->SetIconViewColumn(0));
  EXPECT_EQ(control->GetIconViewColumn(), 2);
  control->SetIconView(FALSE);
  EXPECT_FALSE(control->IsHeaderVisible());
  EXPECT_TRUE(control->IsFooterVisible());
  EXPECT_TRUE(control->GetElementRect(kTKReportElementHeader).IsRectEmpty());
  const CRect footer = control->GetElementRect(kTKReportElementFooter);
  EXPECT_GT(footer.Height(), 0);
  EXPECT_EQ(footer.bottom, 300);
  // The header was turned off meanwhile, so the body starts at the top edge and runs down to the
  // footer.
  EXPECT_EQ(control->GetElementRect(kTKReportElementBody).top, 0);
  EXPECT_EQ(control->GetElementRect(kTKReportElementBody).bottom, footer.top);
  EXPECT_TRUE(control->SetIconViewColumn(0));
}

// New system colours reach the paint manager before the control redraws.
TEST_F(LayoutTest, SystemColourChangeRefreshesThePaintManager) {
  Make(300, 200, {100}, 3);
  CTKReportPaintManager* pm = control->GetPaintManager();
  const COLORREF grid = pm->m_clrGridLine;
  // A standard value that no system colour supplied is put in, so getting the first colour back
  // proves that the message made the manager read the colours again.
  pm->m_clrGridLine.SetStandardValue(RGB(1, 2, 3));
  control->SendMessage(WM_SYSCOLORCHANGE);
  EXPECT_EQ(static_cast<COLORREF>(pm->m_clrGridLine), grid);
}

// Leaving icon view, the icon-view column is hidden unless it is kept in the
// row view at a position; kept, it takes the icon-view item width (at least
// 30 when rows were grouped) and shows the row numbers.
TEST_F(LayoutTest, IconColumnKeptInTheRowViewShowsRowNumbers) {
  struct Case {
    BOOL keep;
    int position;
    bool grouped;
    bool shown;
  };
  // Keeping the column takes both the flag and a position: TRUE with -1 hides it just as FALSE
  // does.
  for (Case c : {Case{FALSE, 0, false, false}, Case{TRUE, -1, false, false}, Case{TRUE, 0, false, true},
                 Case{TRUE, 1, true, true}}) {
    SCOPED_TRACE(testing::Message() << c.keep << " at " << c.position << " grouped " << c.grouped);
    Make(600, 300, {100, 100, 100}, 5);
    // The icon column names an item the records do not have.
    CTKReportColumn* icon = control->AddColumn(new CTKReportColumn(3, u"", 50));
    icon->SetVisible(FALSE);
    ASSERT_TRUE(control->SetIconViewColumn(3));
    control->SetKeepIconColumnInRowView(c.keep, c.position);
    if (c.grouped) {
      control->GetColumns()->GetGroupsOrder()->Add(Col(2));
      control->RebuildRows();
    }
    CTKReportPaintManager* pm = control->GetPaintManager();
    control->SetIconView(TRUE);
    ASSERT_TRUE(control->IsIconView());
    // The width is set while icon view is on, because leaving it is what copies the width to the
    // column.
    pm->SetIconViewItemWidth(24);
    control->SetIconView(FALSE);
    EXPECT_EQ(icon->IsVisible(), c.shown);
    EXPECT_EQ(control->GetRowNumberColumn(), c.shown ? icon : nullptr);
    if (!c.shown) {
      delete control;
      control = nullptr;
      continue;
    }
    // A width of 24 is raised to 30 when there are groups and kept otherwise.
    const int width = c.grouped ? 30 : 24;
    EXPECT_EQ(icon->GetIndex(), c.position);
    EXPECT_EQ(icon->GetMinWidth(), width);
    // With automatic sizing the column could be stretched beyond its minimum, and the exact width
    // could not be checked.
    Header()->SetAutoColumnSizing(FALSE);
    control->AdjustLayout();
    EXPECT_EQ(icon->GetWidth(), width);

    // The numbers are drawn in the column's cell of each row.
    pm->m_clrControlBack.SetCustomValue(RGB(255, 255, 255));
    // With no grid lines on a white background, the ink counted in the cell can only be the
    // number.
    pm->SetGridStyle(FALSE, TKReportGridStyle::NoLines);
    pm->SetGridStyle(TRUE, TKReportGridStyle::NoLines);
    PaintCanvas canvas(600, 300);
    control->OnDraw(canvas.DC());
    // The last row is a record's row in both cases, while the first is a group's row when the
    // report is grouped.
    CTKReportRow* row = control->GetRows()->GetAt(control->GetRows()->GetCount() - 1);
    const CRect cell(CRect(icon->m_rcColumn).left, CRect(row->GetRect()).top, CRect(icon->m_rcColumn).right,
                     CRect(row->GetRect()).bottom);
    EXPECT_GT(canvas.Count(cell, IsInk), 5);
    // Turning the setting off in the row view stops the numbers at once, with no need to switch
    // views again.
    control->SetKeepIconColumnInRowView(FALSE);
    control->OnDraw(canvas.DC());
    EXPECT_EQ(canvas.Count(cell, IsInk), 0);
    delete control;
    control = nullptr;
  }
}

// A section's border takes its margin, strips and inner spacing out of the
// rows' area and draws its strips in the grid colour; the footer rows are
// set off from the body by a one-pixel top strip.
TEST_F(LayoutTest, SectionBordersFrameTheRowsInTheGridColour) {
  constexpr COLORREF kGrid = RGB(0, 200, 0);
  constexpr COLORREF kBack = RGB(255, 255, 255);
  Make(300, 240, {300}, 5);
  auto* footer = new CTKReportRecord();
  footer->AddItem(new CTKReportRecordItemText(u"total"));
  control->GetFooterRecords()->Add(footer);
  // The footer rows are a section of their own and get their row objects only when the rows are
  // built again.
  control->ShowFooterRows(TRUE);
  control->RebuildRows();
  CTKReportPaintManager* pm = control->GetPaintManager();
  pm->m_clrGridLine.SetCustomValue(kGrid);
  pm->m_clrControlBack.SetCustomValue(kBack);
  pm->SetGridStyle(FALSE, TKReportGridStyle::NoLines);
  pm->SetGridStyle(TRUE, TKReportGridStyle::NoLines);
  CTKReportSection* body = control->GetSections()->GetSection(kTKReportSectionBody);
  CTKReportSection* foot = control->GetSections()->GetSection(kTKReportSectionFooter);
  CTKReportBorder* border = body->GetBorder();
  ASSERT_NE(border, nullptr);
  // Only the left and top margins are set, and the same goes for the padding below, so that a
  // mix-up of sides shows in the rectangles.
  border->GetMargin()->m_nLeft = border->GetMargin()->m_nTop = 2;
  CTKReportThickness* strip = border->GetBorderThickness();
  strip->m_nLeft = strip->m_nTop = strip->m_nRight = strip->m_nBottom = 3;
  border->GetPadding()->m_nLeft = border->GetPadding()->m_nTop = 1;
  // The border fields are plain values and changing them moves nothing; the layout has to be
  // worked out again.
  control->AdjustLayout();

  const int rowHeight = control->GetRows()->GetAt(0)->GetHeight(nullptr, 300);
  CClientDC dc(control);
  // The extra pixel is the strip that sets the footer off from the body.
  EXPECT_EQ(foot->GetContentHeight(&dc), rowHeight + 1);
  EXPECT_EQ(foot->GetRect().Height(), rowHeight + 1);
  const CRect rcBody = body->GetRect();
  // Left and top lose 2 of margin, 3 of strip and 1 of padding, 6 in all; right and bottom lose
  // only the strip's 3.
  EXPECT_EQ(body->GetRowsRect(), CRect(rcBody.left + 6, rcBody.top + 6, rcBody.right - 3, rcBody.bottom - 3));

  // The canvas starts in a colour used nowhere else, so a pixel that the control leaves out cannot
  // pass for background.
  PaintCanvas canvas(300, 240, RGB(9, 9, 9));
  control->OnDraw(canvas.DC());
  // The body: margin left in the background, then 3-pixel strips.
  EXPECT_EQ(canvas.At(rcBody.left + 1, rcBody.top + 20), kBack);
  // The strip follows the 2-pixel margin and covers offsets 2, 3 and 4; offset 5 is the padding,
  // in the background colour again.
  for (int x = rcBody.left + 2; x < rcBody.left + 5; x++) EXPECT_EQ(canvas.At(x, rcBody.top + 20), kGrid) << x;
  EXPECT_EQ(canvas.At(rcBody.left + 5, rcBody.top + 20), kBack);
  EXPECT_EQ(canvas.At(rcBody.right - 1, rcBody.top + 20), kGrid);
  EXPECT_EQ(canvas.At(rcBody.left + 50, rcBody.top + 4), kGrid);
  EXPECT_EQ(canvas.At(rcBody.left + 50, rcBody.bottom - 1), kGrid);
  // The first row starts inside the spacing.
  CTKReportRow* first = control->GetRows()->GetAt(0);
  EXPECT_EQ(CRect(first->GetRect()).top, rcBody.top + 6);
  EXPECT_EQ(CRect(first->GetRect()).left, rcBody.left + 6);
  // The footer rows: one grid line across their top, the row below it.
  const CRect rcFoot = foot->GetRect();
  // The count equals the full width, so the line has no gap, and the next check finds none of its
  // colour below it.
  EXPECT_EQ(canvas.CountColor(CRect(0, rcFoot.top, 300, rcFoot.top + 1), kGrid), 300);
  EXPECT_EQ(canvas.CountColor(CRect(0, rcFoot.top + 1, 300, rcFoot.bottom), kGrid), 0);
  EXPECT_EQ(CRect(control->GetFooterRows()->GetAt(0)->GetRect()).top, rcFoot.top + 1);
}

// A section's divider takes the paint manager's thickness of its style
// below the section and is painted there: a line in the divider colour, or
// the column style's band.
TEST_F(LayoutTest, ASectionDividerIsLaidOutBelowTheSectionAndPainted) {
  constexpr COLORREF kDivider = RGB(0, 0, 210);
  // The canvas is filled with this colour first, so finding none of it in the divider later proves
  // that the whole divider was painted.
  constexpr COLORREF kMarker = RGB(9, 9, 9);
  using Divider = TKReportSectionDividerStyle;
  struct Case {
    Divider style;
    int thickness;
    bool inDividerColour;  // else the band: neither the colour nor untouched
  } cases[] = {
      {Divider::Thin, 1, true},
      {Divider::Bold, 2, true},
      {Divider::Band, 8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TKReportSectionDividerStyleNumber(c.style));
    Make(300, 240, {300}, 3);
    CTKReportSection* body = control->GetSections()->GetSection(kTKReportSectionBody);
    body->SetDividerStyle(c.style);
    body->SetDividerPosition(1);
    body->m_clrDivider.SetCustomValue(kDivider);
    control->AdjustLayout();
    const CRect rcBody = body->GetRect(), rcDivider = body->m_rcDivider;
    // The section's own rectangle leaves the divider out: the divider begins where the section
    // ends and has the same width.
    EXPECT_EQ(rcDivider, CRect(rcBody.left, rcBody.bottom, rcBody.right, rcBody.bottom + c.thickness));
    PaintCanvas canvas(300, 240, kMarker);
    control->OnDraw(canvas.DC());
    const int area = rcDivider.Width() * rcDivider.Height();
    // A line style fills the area completely, 300 x 2 = 600 pixels for Bold, while the band uses
    // none of the divider's colour.
    EXPECT_EQ(canvas.CountColor(rcDivider, kDivider), c.inDividerColour ? area : 0);
    EXPECT_EQ(canvas.CountColor(rcDivider, kMarker), 0);
    // The divider must not spill into the section above it.
    EXPECT_EQ(canvas.CountColor(CRect(rcBody.left, rcBody.top, rcBody.right, rcBody.bottom), kDivider), 0);
    delete control;
    control = nullptr;
  }
}

TEST_F(LayoutTest, MeasuredRowsTakeTheirTallestCell) {
  Make(300, 200, {60, 200}, 0);
  auto* record = new CTKReportRecord();
  record->AddItem(new CTKReportRecordItemText(u"one two three four five six"));
  record->AddItem(new CTKReportRecordItemText(u"short"));
  control->AddRecord(record);
  control->RebuildRows();
  CTKReportPaintManager* pm = control->GetPaintManager();
  CTKReportRow* row = control->GetRows()->GetAt(0);
  const int fixed = pm->GetRowHeight(nullptr, row, 260);
  // The extra pixel over the default height is there in fixed mode too.
  EXPECT_EQ(fixed, pm->GetRowHeightDefault() + 1);
  pm->SetFixedRowHeight(FALSE);
  EXPECT_EQ(pm->GetRowHeight(nullptr, row, 260), fixed);  // one line each: no word break
  // Only text that may break can need more lines, so the alignment is what makes the first cell
  // the tallest.
  Col(0)->SetAlignment(DT_LEFT | DT_WORDBREAK);
  CWindowDC dc(nullptr);
  CFont* old = dc.SelectObject(pm->GetTextFont());
  // The text is measured in the width the cell leaves it, the column's less 4 and 3. The width is
  // read from the column, because the layout may have changed the 60 asked for.
  const int lines = pm->CalcTextHeight(&dc, u"one two three four five six", Col(0)->GetWidth() - 4 - 3, TRUE);
  dc.SelectObject(old);
  EXPECT_GT(lines, pm->GetRowHeightDefault());
  // The measured text gets 5 pixels of spacing and the 1 that the fixed height has as well. The
  // short second cell does not matter, since the tallest one decides.
  EXPECT_EQ(pm->GetRowHeight(nullptr, row, 260), lines + 5 + 1);
}

}  // namespace
