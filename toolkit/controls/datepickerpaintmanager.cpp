/*
 * Holds the fonts and colours of the date picker, measures its parts and paints them. SetFont and
 * RefreshMetrics prepare that shared state, and the measuring functions turn the fonts into sizes
 * from which the months lay themselves out. A month then calls the drawing functions for its
 * header, day names, days and week numbers, in that order. DrawDay reports whether a day was
 * painted, and both hit testing and the week numbers rely on that answer. Colours are computed
 * ahead of painting, so a change of theme shows only after RefreshMetrics has run.
 */
#include "toolkit/controls/datepickerpaintmanager.h"

#include <algorithm>

#include "platform/gdi/syscolors.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/refptr.h"
#include "toolkit/common/resourcemanager.h"
#include "toolkit/common/scopeddc.h"
#include "toolkit/common/winthemewrapper.h"
#include "toolkit/controls/datepickercontrol.h"
#include "toolkit/controls/datepickerlocale.h"
#include "toolkit/controls/datepickermonth.h"
#include "toolkit/controls/datepickerres.h"

namespace {

// Visual-style part and states of a push button.
constexpr int kPartPushButton = 1;
constexpr int kStateNormal = 1, kStateHot = 2, kStatePressed = 3;

COLORREF SysColor(int index) { return GetColorManager()->GetColor(index); }

void RecreateFont(CFont& font, const LOGFONT& lf) {
  // The old GDI font is released first; otherwise its handle would be lost when the object takes
  // the new one.
  font.DeleteObject();
  font.CreateFontIndirect(&lf);
}

}  // namespace

CTKDatePickerPaintManager::CTKDatePickerPaintManager() {
  // The wrapper must exist before RefreshMetrics runs, because that function closes its theme data
  // without a null check.
  m_themeButton = new CTKWinThemeWrapper();
  LOGFONT lf{};
  CTKDrawHelpers::GetIconLogFont(&lf);
  SetFont(&lf);
  RefreshMetrics();
  m_hWeekCursor = GetResourceManager()->LoadCursor(TK_IDC_DATEPICKER_WEEK);
}

CTKDatePickerPaintManager::~CTKDatePickerPaintManager() {
  delete m_themeButton;
  for (CFont* f : {&m_fontDay, &m_fontDayBold, &m_fontNonMonthDay, &m_fontHeader, &m_fontDayName, &m_fontWeekNumber,
                   &m_fontList, &m_fontButton})
    f->DeleteObject();
}

// Rebuilds the fonts from one description: most use it as given, one in bold and the week numbers
// in a smaller size. A null pointer leaves the present fonts alone. The caller's structure is
// changed on the way, so pass a copy if its height is still needed.
void CTKDatePickerPaintManager::SetFont(LOGFONT* logFont) {
  if (!logFont) return;
  for (CFont* f : {&m_fontDay, &m_fontNonMonthDay, &m_fontHeader, &m_fontDayName, &m_fontList, &m_fontButton})
    RecreateFont(*f, *logFont);
  LOGFONT bold = *logFont;
  bold.lfWeight = FW_BOLD;
  RecreateFont(m_fontDayBold, bold);
  // Takes a third off the height, for negative heights too: -12 becomes -8, and so does -11, since
  // -11 / 3 is cut to -3.
  logFont->lfHeight = logFont->lfHeight - logFont->lfHeight / 3;
  RecreateFont(m_fontWeekNumber, *logFont);
}

void CTKDatePickerPaintManager::EnableTheme(BOOL enable) {
  // The flag alone changes nothing on screen: RefreshMetrics has to reload the colours and open or
  // close the button theme to match it.
  m_bUseVisualStyles = enable;
  RefreshMetrics();
}

// Loads the colours in dependency order, since later defaults are read from members set earlier:
// the control background feeds the day background, which in turn feeds those of the day names,
// week numbers and days outside the month. Moving a line above its source would pick up the colour
// from the previous refresh. The theme and classic branches come last because they replace some of
// these defaults.
void CTKDatePickerPaintManager::RefreshMetrics() {
  RefreshColorManager();
  m_clr3DLight = SysColor(COLOR_BTNHIGHLIGHT);
  m_clr3DText = SysColor(COLOR_BTNTEXT);
  m_clr3DShadow = SysColor(COLOR_BTNSHADOW);
  m_clr3DFace = SysColor(COLOR_BTNFACE);
  m_clrButtonFace.SetStandardValue(m_clr3DFace);
  m_clrButtonText.SetStandardValue(m_clr3DText);

  m_clrControlBack.SetStandardValue(SysColor(COLOR_WINDOW));
  m_clrDayBack.SetStandardValue(m_clrControlBack);
  m_clrDayText.SetStandardValue(SysColor(COLOR_WINDOWTEXT));
  m_clrNonMonthDayBack.SetStandardValue(m_clrDayBack);
  m_clrSelectedDayBack.SetStandardValue(SysColor(36));
  m_clrSelectedDayText.SetStandardValue(m_clrDayText);
  m_clrBorder = SysColor(57);
  m_clrMonthHeaderBack.SetStandardValue(m_clr3DFace);
  m_clrMonthHeaderText.SetStandardValue(m_clrDayText);
  m_clrDaysOfWeekText.SetStandardValue(m_clrDayText);
  m_clrWeekNumbersText.SetStandardValue(m_clrDayText);
  m_clrDaysOfWeekBack.SetStandardValue(m_clrDayBack);
  m_clrWeekNumbersBack.SetStandardValue(m_clrDayBack);
  m_clrListControlBack.SetStandardValue(SysColor(COLOR_WINDOW));
  m_clrListControlText.SetStandardValue(SysColor(COLOR_WINDOWTEXT));
  m_clrTodayFrame.SetStandardValue(SysColor(COLOR_HIGHLIGHT));
  m_clrNonMonthDayText.SetStandardValue(m_clr3DShadow);
  m_clrSeparator.SetStandardValue(m_clr3DShadow);
  m_clrArrow.SetStandardValue(m_clr3DText);

  // Closing first means that a look without scheme colours ends up with no open button theme,
  // which is what IsThemed tests.
  m_themeButton->CloseThemeData();
  CTKColorManager* colors = GetColorManager();
  // Scheme colours need visual styles switched on here, a look other than classic, and a colour
  // manager that has not disabled them. Should any of these fail, the system colours set above
  // stay in place.
  if (m_bUseVisualStyles && !IsClassicLook() && !colors->IsLunaColorsDisabled()) {
    const TKColorScheme theme = colors->GetCurrentTheme();
    if (TKHasSchemeColors(theme)) {
      // These literals are COLORREF values, with blue in the high byte and red in the low one, the
      // reverse of web notation.
      if (theme == TKColorScheme::LunaOlive) m_clrMonthHeaderBack.SetStandardValue(0xA7D9D9);
      else if (theme == TKColorScheme::LunaSilver) m_clrMonthHeaderBack.SetStandardValue(0xE5D7D7);
      else m_clrMonthHeaderBack.SetStandardValue(0xF5BE9E);
      m_clrSelectedDayBack.SetStandardValue(0x94E6FB);
      m_clrTodayFrame.SetStandardValue(0x0355BB);
      m_themeButton->OpenThemeData(nullptr, u"BUTTON");
    }
  }
  // The branch above excludes the classic look, so these values replace plain system colours and
  // not scheme colours.
  if (IsClassicLook()) {
    m_clrSelectedDayBack.SetStandardValue(m_clr3DFace);
    m_clrSelectedDayText.SetStandardValue(m_clr3DText);
    m_clrTodayFrame.SetStandardValue(0x000082);
  }
}

BOOL CTKDatePickerPaintManager::IsThemed() const {
  // An open handle is not enough, as the application itself must be themed as well; otherwise
  // borders and buttons are drawn by hand.
  return m_themeButton->GetThemeHandle() != nullptr && m_themeButton->IsAppThemed();
}

COLORREF CTKDatePickerPaintManager::GetBackgroundColor() { return m_clrControlBack; }
COLORREF CTKDatePickerPaintManager::GetDayBackColor() { return m_clrDayBack; }
COLORREF CTKDatePickerPaintManager::GetDayTextColor() { return m_clrDayText; }
// The pointer stays the same when SetFont runs, but the GDI font inside it is replaced, so do not
// keep the raw handle.
CFont* CTKDatePickerPaintManager::GetDayFont() { return &m_fontDay; }
CFont* CTKDatePickerPaintManager::GetDayFontBold() { return &m_fontDayBold; }
COLORREF CTKDatePickerPaintManager::GetNonMonthDayBackColor() { return m_clrNonMonthDayBack; }
COLORREF CTKDatePickerPaintManager::GetNonMonthDayTextColor() { return m_clrNonMonthDayText; }
COLORREF CTKDatePickerPaintManager::GetSelectedDayBackColor() { return m_clrSelectedDayBack; }
COLORREF CTKDatePickerPaintManager::GetSelectedDayTextColor() { return m_clrSelectedDayText; }
COLORREF CTKDatePickerPaintManager::GetHeaderBackColor() { return m_clrMonthHeaderBack; }
COLORREF CTKDatePickerPaintManager::GetHeaderTextColor() { return m_clrMonthHeaderText; }
COLORREF CTKDatePickerPaintManager::GetDayNameBackColor() { return m_clrDaysOfWeekBack; }
COLORREF CTKDatePickerPaintManager::GetDayNameTextColor() { return m_clrDaysOfWeekText; }
COLORREF CTKDatePickerPaintManager::GetWeekNumberBackColor() { return m_clrWeekNumbersBack; }
COLORREF CTKDatePickerPaintManager::GetWeekNumberTextColor() { return m_clrWeekNumbersText; }
COLORREF CTKDatePickerPaintManager::GetListBackColor() { return m_clrListControlBack; }
COLORREF CTKDatePickerPaintManager::GetListTextColor() { return m_clrListControlText; }
COLORREF CTKDatePickerPaintManager::GetTodayFrameColor() { return m_clrTodayFrame; }
HCURSOR CTKDatePickerPaintManager::GetWeekCursor() { return m_hWeekCursor; }

void CTKDatePickerPaintManager::DrawBackground(CDC* dc, CRect rect) { dc->FillSolidRect(rect, GetBackgroundColor()); }

// Does one of two jobs. Without a DC, or with draw FALSE, it only shrinks the rectangle to the
// area inside the border; otherwise it paints the border and leaves the rectangle as it was. The
// header uses the first form to find the usable client area.
void CTKDatePickerPaintManager::DrawBorder(CDC* dc, const CTKDatePickerControl* control, CRect& rect, BOOL draw) {
  using Border = TKDatePickerBorderStyle;
  const Border style = control ? control->GetBorderStyle() : Border::None;
  const BOOL themed = IsThemed();
  if (!draw || !dc) {
    // The widths must match the number of nested frames painted below: four for ThreeD, three for
    // Themed without a theme, and one for a flat line. A mismatch would let content cover the
    // border or leave a gap.
    int width = 0;
    if (style == Border::ThreeD) width = 4;
    else if (style == Border::Themed) width = themed ? 1 : 3;
    else if (style == Border::Flat) width = 1;
    rect.DeflateRect(width, width);
    return;
  }
  const int x = rect.left, y = rect.top, w = rect.Width(), h = rect.Height();
  const COLORREF back = m_clrControlBack;
  if (style == Border::Flat || (style == Border::Themed && themed)) {
    dc->Draw3dRect(x, y, w, h, m_clrBorder, m_clrBorder);
  } else if (style == Border::ThreeD || style == Border::Themed) {
    dc->Draw3dRect(x, y, w, h, m_clr3DFace, m_clr3DText);
    // Moving one pixel inward on all sides takes 2 off the width and height, hence w - 2, w - 4
    // and w - 6 in turn.
    dc->Draw3dRect(x + 1, y + 1, w - 2, h - 2, back, m_clr3DShadow);
    dc->Draw3dRect(x + 2, y + 2, w - 4, h - 4, m_clr3DFace, m_clr3DFace);
    if (style == Border::ThreeD) dc->Draw3dRect(x + 3, y + 3, w - 6, h - 6, m_clr3DShadow, back);
  }
}

void CTKDatePickerPaintManager::DrawTriangle(CDC* dc, int x1, int y1, int x2, int y2, int x3, int y3, COLORREF color) {
  CTKDrawHelpers::Triangle(dc, CPoint(x1, y1), CPoint(x2, y2), CPoint(x3, y3), color);
}

void CTKDatePickerPaintManager::DrawScrollTriangle(CDC* dc, int left, int top, int right, int bottom, BOOL pointsLeft,
                                                   COLORREF color, BOOL twoSteps) {
  // Everything is placed around the centre, with the tip of the main arrow on it. In an 18 by 18
  // box the centre is (9, 9), so a single left arrow has its tip there and its base at x = 13,
  // from y = 5 to 13.
  const int cx = (left + right) / 2, cy = (top + bottom) / 2;
  if (pointsLeft) {
    if (!twoSteps) {
      DrawTriangle(dc, cx, cy, cx + 4, cy - 4, cx + 4, cy + 4, color);
    } else {
      // The lone outer arrow stands for one step and the inner pair for twelve. In an 18 pixel box
      // they cover 1 to 5 and 9 to 17, which fits the 9 pixel click zones in OnLButtonDown; move
      // one and the other must follow.
      DrawTriangle(dc, cx - 8, cy, cx - 4, cy - 4, cx - 4, cy + 4, color);
      DrawTriangle(dc, cx + 4, cy, cx + 8, cy - 4, cx + 8, cy + 4, color);
      DrawTriangle(dc, cx, cy, cx + 4, cy - 4, cx + 4, cy + 4, color);
    }
  } else {
    if (!twoSteps) {
      DrawTriangle(dc, cx, cy, cx - 4, cy - 4, cx - 4, cy + 4, color);
    } else {
      DrawTriangle(dc, cx + 8, cy, cx + 4, cy - 4, cx + 4, cy + 4, color);
      DrawTriangle(dc, cx - 4, cy, cx - 8, cy - 4, cx - 8, cy + 4, color);
      DrawTriangle(dc, cx, cy, cx - 4, cy - 4, cx - 4, cy + 4, color);
    }
  }
}

// ---- measurements ----------------------------------------------------------------------------------
CSize CTKDatePickerPaintManager::GetDayCellSize(CDC* dc) {
  CTKFontDC font(dc, &m_fontDay);
  // One fixed two-digit sample sets the size, so the cells stay equal whatever days they show. The
  // bold font is not measured.
  CSize size = dc->GetTextExtent(u"30", 2);
  return CSize(size.cx + m_nCellMarginX, size.cy + m_nCellMarginY);
}

CSize CTKDatePickerPaintManager::GetHeaderSize(CDC* dc) {
  CTKFontDC font(dc, &m_fontHeader);
  // A blank is enough, because the layout uses only the height from here; the header's width comes
  // from the month.
  CSize size = dc->GetTextExtent(u" ", 1);
  return CSize(size.cx, size.cy + 4);
}

CSize CTKDatePickerPaintManager::GetDayNameSize(CDC* dc) {
  CTKFontDC font(dc, &m_fontDayName);
  CSize size = dc->GetTextExtent(u" ", 1);
  return CSize(size.cx, size.cy + 5);
}

CSize CTKDatePickerPaintManager::GetWeekNumberSize(CDC* dc) {
  CTKFontDC font(dc, &m_fontWeekNumber);
  CSize size = dc->GetTextExtent(u"88", 2);
  // The 8 extra pixels leave room for the gap of 3 and the separator line that DrawWeekNumbers
  // puts at the right edge.
  return CSize(size.cx + 8, size.cy);
}

CSize CTKDatePickerPaintManager::GetMonthSize(CDC* dc) {
  const CSize cell = GetDayCellSize(dc);
  const CSize week = GetWeekNumberSize(dc);
  // Must add up the same parts as the measured layout in AdjustLayout. Cells of 20 by 16, week
  // numbers 18 wide, a header of 17 and day names of 18 give 140 + 36 = 176 wide and 17 + 96 + 18
  // = 131 high.
  return CSize(7 * cell.cx + 2 * week.cx, GetHeaderSize(dc).cy + 6 * cell.cy + GetDayNameSize(dc).cy);
}

// ---- drawing ------------------------------------------------------------------------------------------
void CTKDatePickerPaintManager::DrawButton(CDC* dc, CRect rect, const CString& caption, BOOL pressed, BOOL hot) {
  dc->SetBkMode(TRANSPARENT);
  // The rectangle inset by one pixel serves both as the inner bevel and as the box for the
  // caption.
  CRect text = rect;
  text.DeflateRect(1, 1);
  if (IsThemed() && !IsClassicLook()) {
    // Pressed wins over hot when both are set. The hand-drawn button below has no hot look.
    const int state = pressed ? kStatePressed : hot ? kStateHot : kStateNormal;
    m_themeButton->DrawThemeBackground(dc->GetSafeHdc(), kPartPushButton, state, &rect, nullptr);
  } else {
    dc->FillSolidRect(rect, m_clrButtonFace);
    // Draw3dRect takes the top-left colour first, so putting the dark colours there makes the
    // button look sunken, and the reverse makes it look raised.
    if (pressed) {
      dc->Draw3dRect(rect, m_clr3DText, m_clrButtonFace);
      dc->Draw3dRect(text, m_clr3DShadow, m_clr3DLight);
    } else {
      dc->Draw3dRect(rect, m_clrButtonFace, m_clr3DText);
      dc->Draw3dRect(text, m_clr3DLight, m_clr3DShadow);
    }
  }
  if (!caption.IsEmpty()) {
    CTKFontDC font(dc, &m_fontButton, m_clrButtonText);
    dc->DrawText(caption, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
}

// Paints one day and returns TRUE, or returns FALSE and leaves the cell untouched if the day is
// not to be shown. Colours are settled in layers: defaults by month, then the control's own
// changes, then the selection.
BOOL CTKDatePickerPaintManager::DrawDay(CDC* dc, CTKDatePickerItemDay* day) {
  if (!dc || !day) return FALSE;
  CTKDatePickerItemMonth* month = day->GetMonth();
  CTKDatePickerControl* control = day->GetControl();
  if (!month || !control) return FALSE;
  const COleDateTime& date = day->GetDate();
  if (date.GetStatus() != COleDateTime::valid) return FALSE;  // past the calendar's last day
  const COleDateTime& monthDate = month->GetMonth();
  // The year is compared before the month: in the grid of January 2024, December 2023 is leading
  // although 12 is greater than 1.
  const bool leading = date.GetYear() < monthDate.GetYear() ||
                       (date.GetYear() == monthDate.GetYear() && date.GetMonth() < monthDate.GetMonth());
  const bool trailing = date.GetYear() > monthDate.GetYear() ||
                        (date.GetYear() == monthDate.GetYear() && date.GetMonth() > monthDate.GetMonth());
  if ((leading && !month->m_bShowDaysBefore) || (trailing && !month->m_bShowDaysAfter)) return FALSE;

  const auto metrics = CTKRefPtr<TK_DAYITEM_METRICS>::Adopt(new TK_DAYITEM_METRICS);
  if (leading || trailing) {
    metrics->clrBackground = GetNonMonthDayBackColor();
    metrics->clrForeground = GetNonMonthDayTextColor();
    metrics->SetFont(&m_fontNonMonthDay);
  } else {
    metrics->clrBackground = GetDayBackColor();
    metrics->clrForeground = GetDayTextColor();
    metrics->SetFont(&m_fontDay);
  }
  // The control gets the filled-in defaults and may change them. Selection colours are applied
  // afterwards and so win, while a font chosen by the control survives.
  control->GetDayMetrics(&date, metrics.Get());
  if (control->IsSelected(date)) {
    metrics->clrBackground = GetSelectedDayBackColor();
    metrics->clrForeground = GetSelectedDayTextColor();
  }

  CRect rect = day->GetRect();
  dc->SetBkMode(TRANSPARENT);
  dc->FillSolidRect(rect, metrics->clrBackground);
  {
    CTKFontDC font(dc, &metrics->fntText, metrics->clrForeground);
    CString text;
    text.Format(u"%i", date.GetDay());
    dc->DrawText(text, rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
  }
  const BOOL today = day->IsToday(date);
  if (control->GetHighlightToday() && today) {
    CBrush brush;
    brush.CreateSolidBrush(GetTodayFrameColor());
    dc->FrameRect(rect, &brush);
  }
  // The focus mark needs both a focused date and a window that has the keyboard focus, so it goes
  // away when the user works elsewhere.
  if (control->IsFocused(date) && ::GetFocus() == control->GetSafeHwnd()) {
    if (today) {
      CPen pen;
      // The exclusive-or derives a dotted colour that stands out from the solid today frame
      // beneath it: 0x0355BB becomes 0x83D544.
      pen.CreatePen(PS_DOT, 1, GetTodayFrameColor() ^ 0x8080FF);
      // Declared after the pen so that it is destroyed first, which takes the pen out of the DC
      // before the pen is deleted.
      CTKPenDC penDC(dc, &pen);
      dc->MoveTo(rect.left, rect.top);
      // A rectangle's right and bottom edges lie outside it, so the - 1 puts the dots on the same
      // pixels as FrameRect.
      dc->LineTo(rect.right - 1, rect.top);
      dc->LineTo(rect.right - 1, rect.bottom - 1);
      dc->LineTo(rect.left, rect.bottom - 1);
      dc->LineTo(rect.left, rect.top);
    } else {
      // DrawFocusRect builds its pattern from the DC's text and background colours, so both are
      // set to a known pair first.
      dc->SetTextColor(RGB(0, 0, 0));
      dc->SetBkColor(RGB(255, 255, 255));
      dc->DrawFocusRect(rect);
    }
  }
  return TRUE;
}

void CTKDatePickerPaintManager::DrawMonthHeader(CDC* dc, CTKDatePickerItemMonth* month) {
  if (!month || month->m_rcHeader.IsRectEmpty()) return;
  CTKDatePickerControl* control = month->m_pControl;
  CRect client;
  control->GetClientRect(&client);
  // Only shrinks client to the area inside the border; the null DC means that nothing is painted.
  DrawBorder(nullptr, control, client, FALSE);
  CRect band(month->m_rcMonth.left, month->m_rcMonth.top, month->m_rcMonth.right, month->m_rcHeader.bottom);
  if (m_paintTheme != TKPaintTheme::Default) {
    dc->FillSolidRect(band, GetHeaderBackColor());
  } else {
    // The classic header: bands joined across the columns with separators.
    if (month->m_nColumn == 0) band.left = client.left + 1;
    // Inner columns reach 2 pixels into their neighbour so that no gap shows between the bands.
    if (month->m_nColumn == control->GetCols() - 1) band.right = client.right;
    else band.right += 2;
    dc->FillSolidRect(band, GetHeaderBackColor());
    dc->FillSolidRect(band.left - 1, band.bottom - 1, band.Width() + 1, 1, m_clr3DShadow);
    if (month->m_nColumn != control->GetCols() - 1) {
      // Since band.right was moved by 2, this dark and light pair falls on the month's own last
      // two pixels: a month ending at 176 has a band to 178 and lines at 174 and 175.
      dc->FillSolidRect(CRect(band.right - 4, band.top + 1, band.right - 3, band.bottom - 2), m_clr3DShadow);
      dc->FillSolidRect(CRect(band.right - 3, band.top + 1, band.right - 2, band.bottom - 2), m_clrControlBack);
    } else {
      dc->FillSolidRect(CRect(band.right - 1, band.top - 1, band.right, band.bottom), m_clr3DShadow);
    }
  }
  dc->SetBkColor(GetHeaderBackColor());
  CString title;
  const CString format = control->GetYearMonthFormat();
  // A format set on the control decides the whole title, and this path also copes with years
  // before 1602. Without one, the month name and the year are joined.
  if (!format.IsEmpty()) title = CTKCalendarLocale::FormatDateWithFormat(month->GetMonth(), format);
  else
    title.Format(u"%s %d", control->GetMonthName(month->GetMonth().GetMonth()).GetString(),
                 month->GetMonth().GetYear());
  {
    CTKFontDC font(dc, &m_fontHeader, GetHeaderTextColor());
    CRect header = month->m_rcHeader;
    dc->DrawText(title, header, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  const CRect& l = month->m_rcLeftScroll;
  // The same two conditions guard the click in OnLButtonDown, so an arrow responds exactly when it
  // is drawn.
  if (!l.IsRectEmpty() && month->m_bShowLeftScroll)
    DrawScrollTriangle(dc, l.left, l.top, l.right, l.bottom, TRUE, m_clrArrow, control->GetYearArrows());
  const CRect& r = month->m_rcRightScroll;
  if (!r.IsRectEmpty() && month->m_bShowRightScroll)
    DrawScrollTriangle(dc, r.left, r.top, r.right, r.bottom, FALSE, m_clrArrow, control->GetYearArrows());
}

void CTKDatePickerPaintManager::DrawDaysOfWeek(CDC* dc, CTKDatePickerItemMonth* month) {
  if (!month || month->m_rcDaysOfWeek.IsRectEmpty()) return;
  CTKDatePickerControl* control = month->m_pControl;
  const CRect row = month->m_rcDaysOfWeek;
  dc->FillSolidRect(row, GetDayNameBackColor());
  dc->SetBkColor(GetDayNameBackColor());
  CTKFontDC font(dc, &m_fontDayName, GetDayNameTextColor());
  // The width of two broad letters decides between two letters and one when the full names do not
  // fit.
  const int x2 = dc->GetTextExtent(u"XX", 2).cx;
  int wide = 0;
  for (int d = 1; d <= 7; ++d)
    wide = std::max(wide, static_cast<int>(dc->GetTextExtent(control->GetDayOfWeekName(d)).cx));
  // The widest name sets the limit for the whole row, so that equally wide cells shorten together
  // rather than mixing full and cut names.
  wide += 4;
  for (int i = 0; i < 7; ++i) {
    CTKDatePickerItemDay* cell = month->GetDay(i);
    if (!cell) continue;
    CRect text(cell->GetRect().left, row.top, cell->GetRect().right, row.bottom - 2);
    // The name comes from the date in the first row, so the order follows the first day of the
    // week without further work. That row holds real dates, as PopulateDays does not go back
    // before February of the year 100.
    CString name = control->GetDayOfWeekName(cell->GetDate().GetDayOfWeek());
    const int width = text.Width();
    // If the widest name takes 24 and the two letters 16, the limits are 28 and 20: a cell of 30
    // shows the full name, one of 20 two letters and one of 18 a single letter.
    if (width < wide) name = width < x2 + 4 ? name.Left(1) : name.Left(2);
    dc->DrawText(name, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  CTKDatePickerItemDay* seventh = month->GetDay(6);
  if (seventh)
    dc->FillSolidRect(CRect(month->m_rcWeekNumbers.right - 1, row.bottom - 2, seventh->GetRect().right, row.bottom - 1),
                      m_clrSeparator);
}

// Numbers a week by the last day of its row, moved back by firstWeekOfYear - 1 days. With 4, a row
// ending on 4 January moves to 1 January and gives week 1. A row ending on 3 January moves to 31
// December, day 365 of an ordinary year, and gives 364 / 7 + 1 = 53.
int CTKDatePickerPaintManager::GetWeekNumber(const COleDateTime& rowEnd, int firstWeekOfYear) {
  const COleDateTime moved = rowEnd - COleDateTimeSpan(firstWeekOfYear - 1, 0, 0, 0);
  return (moved.GetDayOfYear() - 1) / 7 + 1;
}

void CTKDatePickerPaintManager::DrawWeekNumbers(CDC* dc, CTKDatePickerItemMonth* month) {
  if (!month) return;
  CTKDatePickerControl* control = month->m_pControl;
  const CRect column = month->m_rcWeekNumbers;
  if (!control->GetShowWeekNumbers() || column.IsRectEmpty()) return;
  dc->FillSolidRect(column, GetWeekNumberBackColor());
  dc->SetBkColor(GetWeekNumberBackColor());
  // Stays at -1 until a number is drawn, which tells the separator below whether there is a row to
  // end at.
  int lastBottom = -1;
  {
    CTKFontDC font(dc, &m_fontWeekNumber, GetWeekNumberTextColor());
    for (int i = 0; i < 6; ++i) {
      CTKDatePickerItemDay* first = month->GetDay(i * 7);
      CTKDatePickerItemDay* last = month->GetDay(i * 7 + 6);
      // The week of 31 December 9999 ends on its last real day.
      for (int k = 5; last && last->GetDate().GetStatus() != COleDateTime::valid && k >= 0; --k)
        last = month->GetDay(i * 7 + k);
      // A hidden first cell in the last two rows means that the whole row lies after the month, so
      // its number is dropped. In the first row it is only a leading day, and the row still holds
      // days of the month, so the number stays.
      if (!first || !last || last->GetDate().GetStatus() != COleDateTime::valid || (!first->IsVisible() && i >= 4))
        continue;
      const int number = GetWeekNumber(last->GetDate(), control->GetFirstWeekOfYear());
      CString text;
      text.Format(u"%d", number);
      // The text stops 3 pixels short of the column's edge to keep clear of the separator on its
      // last pixel.
      CRect rect(column.left, first->GetRect().top, column.right - 3, first->GetRect().bottom);
      dc->DrawText(text, rect, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
      lastBottom = first->GetRect().bottom;
    }
  }
  // The separator ends with the last numbered row instead of running on beside empty rows; without
  // any number it spans the column.
  const int bottom = lastBottom >= 0 ? lastBottom - 1 : column.bottom;
  dc->FillSolidRect(CRect(column.right - 1, column.top - 1, column.right, bottom), m_clrSeparator);
}
