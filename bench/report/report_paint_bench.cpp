// The report grid's painting, each pair's sides taking turns at going first
// in every round and timed by the thread's CPU time; each counter is the
// median of the rounds' ratios (bench_pairs.h):
//  - ReportRepaint100k: a full repaint (back buffer redrawn and copied) of a
//    grid of 10^5 records in five columns; "x_visible" = its time / the same
//    repaint of a grid holding only the rows that fit (the goal is at most
//    1.2: painting follows the rows on screen, not the rows below them).
//  - ReportPageDown100k: one page down (WM_VSCROLL SB_PAGEDOWN) and the
//    repaint it causes in the 10^5-record grid; "x_small" = its time / the
//    same page down and repaint in a grid of four screens of records (the
//    goal is at most 1.2: a page down costs what it costs in a small grid).
//    The captions of both repeat every four screens, so that both draw
//    texts the text layer has kept as often. Between rounds, outside the
//    timing, a grid near its end goes back to its top and is painted there.
//  - ReportPaintMixedScreen: the rows of a full screen (40 rows, 6 columns
//    of text, number, date, check box, percent bar and hyperlink items)
//    drawn by the grid into a memory DC; "x_drawtext" = its time / the same
//    screen drawn with plain drawing calls into the same cell rectangles:
//    each caption with DrawText, the check boxes with DrawFrameControl, the
//    percent bars with FillSolidRect (the number beside the bar without its
//    "%", as the grid shows it), the links' words again in the link colour,
//    and each row's grid line (the goal is at most 2).
#include <benchmark/benchmark.h>

#include "bench/bench_once.h"
#include "bench/bench_pairs.h"

#include <chrono>
#include <memory>
#include <vector>

#include "platform/framework/afx.h"
#include "platform/shell/platform_modules.h"
#include "platform/window/test_input.h"
#include "toolkit/report/reportcolumn.h"
#include "toolkit/report/reportcontrol.h"
#include "toolkit/report/reportitemtypes.h"
#include "toolkit/report/reporthyperlink.h"
#include "toolkit/report/reportpaintmanager.h"
#include "toolkit/report/reportrecord.h"
#include "toolkit/report/reportrows.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/scopeddc.h"

namespace {

constexpr int kColumns = 5;
HWND g_parent = nullptr;

CWnd* Parent() {
  if (!g_parent) {
    pv::test::ResetWindowManager();
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = u"ReportBenchParent";
    RegisterClass(&wc);
    g_parent = CreateWindowEx(0, u"ReportBenchParent", u"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 700, 500, nullptr,
                              nullptr, nullptr, nullptr);
  }
  return CWnd::FromHandle(g_parent);
}

// A grid of `records` records of five text columns; the captions repeat
// every `captionPeriod` records (0: never), so that a large grid can show
// no more distinct texts than a small one does.
std::unique_ptr<CTKReportControl> NewGrid(int records, int captionPeriod = 0) {
  auto grid = std::make_unique<CTKReportControl>();
  grid->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, CRect(0, 0, 600, 400), Parent(), 1);
  for (int c = 0; c < kColumns; ++c) grid->AddColumn(new CTKReportColumn(c, u"Column", 100));
  grid->BeginUpdate();
  CString text;
  for (int r = 0; r < records; ++r) {
    auto* record = new CTKReportRecord();
    for (int c = 0; c < kColumns; ++c) {
      text.Format(u"row %d cell %d", captionPeriod > 0 ? r % captionPeriod : r, c);
      record->AddItem(new CTKReportRecordItemText(text));
    }
    grid->AddRecord(record);
  }
  grid->EndUpdate();
  grid->RebuildRows();
  pv::test::PumpUntilIdle();
  return grid;
}

void Repaint(CTKReportControl& grid) {
  grid.RedrawControl();
  grid.UpdateWindow();
}

// Rows that fit in the body of a grid of that size.
int VisibleRows() {
  auto probe = NewGrid(1000);
  const int rows = probe->GetReportAreaRows(0, TRUE) + 1;
  probe->DestroyWindow();
  return rows;
}

void ReportRepaint100k(benchmark::State& state) {
  pv::RegisterPlatformModules();  // as the program does at start
  auto big = NewGrid(BenchSize(100000));
  auto small = NewGrid(VisibleRows());
  RunPairs(state, "x_visible", [&] { Repaint(*big); }, [&] { Repaint(*small); });
  big->DestroyWindow();
  small->DestroyWindow();
}
BENCHMARK(ReportRepaint100k)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(BenchIterations(200));

void PageDown(CTKReportControl& grid) {
  grid.SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
  grid.UpdateWindow();
}

// A grid with less than two pages left below its top row goes back to the
// top and is painted there.
void BackToTopNearEnd(CTKReportControl& grid, int visible) {
  if (grid.GetRows()->GetTopRowIndex() + 2 * visible < grid.GetRows()->GetCount()) return;
  grid.SetTopRow(0);
  grid.UpdateWindow();
}

void ReportPageDown100k(benchmark::State& state) {
  pv::RegisterPlatformModules();  // as the program does at start
  const int visible = VisibleRows();
  // The text layer keeps the layouts of texts it drew lately: with a new
  // caption on every row the large grid would lay out every text it shows
  // while the small one, paging round its four screens, finds them kept.
  // Both grids' captions repeat every four screens.
  auto big = NewGrid(BenchSize(100000), 4 * visible);
  auto small = NewGrid(4 * visible);
  RunPairs(
      state, "x_small", [&] { PageDown(*big); }, [&] { PageDown(*small); },
      [&] {
        BackToTopNearEnd(*big, visible);
        BackToTopNearEnd(*small, visible);
      });
  big->DestroyWindow();
  small->DestroyWindow();
}
BENCHMARK(ReportPageDown100k)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(BenchIterations(200));

constexpr int kMixedRows = 40;
constexpr int kMixedColumns = 6;

std::unique_ptr<CTKReportControl> NewMixedGrid() {
  auto grid = std::make_unique<CTKReportControl>();
  grid->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 640, 900), Parent(), 2);
  for (int c = 0; c < kMixedColumns; ++c) grid->AddColumn(new CTKReportColumn(c, u"Column", 100, FALSE));
  CString text;
  for (int r = 0; r < kMixedRows; ++r) {
    auto* record = new CTKReportRecord();
    text.Format(u"row %d name", r);
    record->AddItem(new CTKReportRecordItemText(text));
    record->AddItem(new CTKReportRecordItemNumber(r * 12.5));
    record->AddItem(new CTKReportRecordItemDateTime(COleDateTime(2012, 3, 1 + r % 28, 9, 30, 0)));
    auto* check = new CTKReportRecordItemText(u"done");
    check->SetHasCheckbox(TRUE);
    check->SetChecked(r % 2);
    record->AddItem(check);
    record->AddItem(new CTKReportRecordItemPercentNumber(r * 2.5));
    auto* link = new CTKReportRecordItemText(u"see the page");
    link->AddHyperlink(new CTKReportHyperlink(4, 3));
    record->AddItem(link);
    grid->AddRecord(record);
  }
  grid->RebuildRows();
  grid->AdjustLayout();
  pv::test::PumpUntilIdle();
  return grid;
}

// What the baseline draws in one cell, read from the grid's items once.
struct PlainCell {
  CRect rc;
  CString text;
  enum class Mark { kNone, kCheckBox, kBar } mark = Mark::kNone;
  bool checked = false;
  int percent = 0;
  CString link;    // the linked words, drawn again over the caption
  CRect rcLink;    // where they stand
};

std::vector<PlainCell> ReadPlainCells(CTKReportControl& grid, CDC& dc, CFont* font) {
  CTKReportRows* rows = grid.GetRows();
  std::vector<PlainCell> cells;
  CTKFontDC fontDC(&dc, font);
  for (int r = 0; r < rows->GetCount(); ++r) {
    CTKReportRow* row = rows->GetAt(r);
    for (int c = 0; c < kMixedColumns; ++c) {
      CTKReportColumn* column = grid.GetColumns()->GetAt(c);
      CTKReportRecordItem* item = row->GetRecord()->GetItem(c);
      PlainCell cell;
      cell.rc = CRect(column->m_rcColumn.left + 2, CRect(row->GetRect()).top + 1, column->m_rcColumn.right - 2,
                      CRect(row->GetRect()).bottom);
      cell.text = item->GetCaption(column);
      if (item->HasCheckbox()) {
        cell.mark = PlainCell::Mark::kCheckBox;
        cell.checked = item->IsChecked();
      } else if (auto* percent = dynamic_cast<CTKReportRecordItemPercentNumber*>(item)) {
        cell.mark = PlainCell::Mark::kBar;
        cell.percent = static_cast<int>(percent->GetValue());
        cell.text.Remove(u'%');
      }
      if (item->GetHyperlinksCount() > 0) {
        CTKReportHyperlink* link = item->GetHyperlinkAt(0);
        cell.link = cell.text.Mid(link->m_nHyperTextBegin, link->m_nHyperTextLen);
        const CSize before = dc.GetTextExtent(cell.text.Left(link->m_nHyperTextBegin));
        cell.rcLink = CRect(cell.rc.left + before.cx, cell.rc.top, cell.rc.right, cell.rc.bottom);
      }
      cells.push_back(cell);
    }
  }
  return cells;
}

// The cells drawn with plain calls, as the grid's look draws them.
void DrawPlainCells(CDC& dc, std::vector<PlainCell>& cells, CFont* font, COLORREF gridLine, int right) {
  CTKFontDC fontDC(&dc, font, RGB(0, 0, 0));
  dc.SetBkMode(TRANSPARENT);
  for (PlainCell& cell : cells) {
    CRect rc = cell.rc;
    if (cell.mark == PlainCell::Mark::kCheckBox) {
      CRect box(rc.left, rc.top + (rc.Height() - 13) / 2, rc.left + 13, rc.top + (rc.Height() - 13) / 2 + 13);
      dc.DrawFrameControl(&box, DFC_BUTTON, DFCS_BUTTONCHECK | (cell.checked ? DFCS_CHECKED : 0));
      rc.left += 15;
    } else if (cell.mark == PlainCell::Mark::kBar) {
      CRect bar(rc.left, rc.top + 1, rc.left + rc.Width() * cell.percent / 100, rc.bottom - 2);
      dc.FillSolidRect(&bar, RGB(0xE0, 0xE0, 0xE0));
    }
    dc.DrawText(cell.text, &rc, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (!cell.link.IsEmpty()) {
      fontDC.SetColor(RGB(0, 0, 255));
      dc.DrawText(cell.link, &cell.rcLink, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
      fontDC.SetColor(RGB(0, 0, 0));
    }
  }
  for (std::size_t i = 0; i < cells.size(); i += kMixedColumns)
    dc.FillSolidRect(0, cells[i].rc.bottom - 1, right, 1, gridLine);
}

void ReportPaintMixedScreen(benchmark::State& state) {
  pv::RegisterPlatformModules();  // as the program does at start
  auto grid = NewMixedGrid();
  CDC mem;
  mem.CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CTKImageManager::CreateDIB32(mem.GetSafeHdc(), 640, -900, nullptr);
  HGDIOBJ old = mem.SelectObject(bitmap);
  CRect area(0, 0, 640, 900);
  CTKReportRows* rows = grid->GetRows();
  // The grid lays its rows out in its first drawing; the baseline's cells
  // are read from that layout.
  grid->DrawRows(&mem, area, 0, rows, 0, 0, kMixedColumns);
  CTKReportPaintManager* pm = grid->GetPaintManager();
  CFont* font = pm->GetTextFont();
  std::vector<PlainCell> cells = ReadPlainCells(*grid, mem, font);
  const COLORREF gridLine = pm->m_clrGridLine;
  RunPairs(
      state, "x_drawtext",
      [&] {
        mem.FillSolidRect(&area, RGB(255, 255, 255));
        grid->DrawRows(&mem, area, 0, rows, 0, 0, kMixedColumns);
      },
      [&] {
        mem.FillSolidRect(&area, RGB(255, 255, 255));
        DrawPlainCells(mem, cells, font, gridLine, area.right);
      });
  mem.SelectObject(old);
  ::DeleteObject(bitmap);
  grid->DestroyWindow();
}
BENCHMARK(ReportPaintMixedScreen)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(BenchIterations(300));

}  // namespace
