// DefWindowProc: the default behaviour of every window, the default frame
// (caption, borders, system buttons, scroll bars) and its moving and sizing
// loops.
#include <algorithm>
#include <cmath>

#include "platform/gdi/syscolors.h"
#include "platform/window/captureloop.h"
#include "platform/window/wm_internal.h"

using namespace pv::wm;

namespace pv::wm {
// Gives a window its behaviour for messages its own procedure passes on. DefWindowProc switches on
// the message and works on the Wnd record behind the handle; frame painting goes to DrawNonClient,
// and most presses on the frame become WM_SYSCOMMAND, sent to the window so that its procedure
// sees the command first. When the command is passed back here, DefSysCommand carries it out, with
// modal capture loops for moving and sizing. State shared across messages sits in the Wnd record
// and in Ui().input. Sends run window code that may destroy the window, so handles are looked up
// again before a record is used after such a send.
LRESULT DefTextMessage(Wnd* w, UINT msg, WPARAM wParam, LPARAM lParam);
void DefNcCalcSize(Wnd* w, RECT* rc);
int DefHitTest(Wnd* w, POINT pt);
void DrawMenuBar(Wnd* w, HDC hdc, const RECT& bar);
void DrawWindowScrollBars(Wnd* w, HDC hdc);
LRESULT ScrollBarNcMouse(Wnd* w, UINT msg, WPARAM hit, POINT pt);

namespace {

// A class brush may hold a system colour index plus one in place of a handle: COLOR_WINDOW + 1 is
// 6, which yields the system brush for index 5. Null stays null, which WM_ERASEBKGND takes to mean
// that there is no background to paint.
HBRUSH ResolveBrush(HBRUSH b) {
  ULONG_PTR v = reinterpret_cast<ULONG_PTR>(b);
  if (v > 0 && v <= PV_SYSCOLOR_COUNT) return GetSysColorBrush(static_cast<int>(v - 1));
  return b;
}

// Each of the two fonts is made on first use and then kept in a static, so callers select it and
// must not delete it. If creation returns null, nothing is cached and the next call tries again.
HFONT CaptionFont(bool small) {
  static HFONT normal = nullptr, tool = nullptr;
  HFONT& f = small ? tool : normal;
  if (!f) {
    NONCLIENTMETRICSW ncm{};
    ncm.cbSize = sizeof(ncm);
    SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
    f = CreateFontIndirect(small ? &ncm.lfSmCaptionFont : &ncm.lfCaptionFont);
  }
  return f;
}

// How far apart two colours read (1 to 21): their relative luminances, each
// lifted by the flare of a screen, divided.
double ReadingContrast(COLORREF a, COLORREF b) {
  auto luminance = [](COLORREF c) {
    auto linear = [](int v) {
      const double s = v / 255.0;
      // Channel values are gamma encoded. They must be made linear before they can be weighted and
      // added: a straight slope near black, a power curve above it.
      return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so black has luminance 0 and white 1.
    return 0.2126 * linear(GetRValue(c)) + 0.7152 * linear(GetGValue(c)) + 0.0722 * linear(GetBValue(c));
  };
  // The added 0.05 keeps the divisor above zero and sets the upper limit: white on black gives
  // 1.05 / 0.05 = 21, while equal colours give 1.
  const double la = luminance(a) + 0.05, lb = luminance(b) + 0.05;
  return la > lb ? la / lb : lb / la;
}
// A caption's title is text: it keeps this contrast with the strip.
constexpr double kCaptionTextContrast = 4.5;

}  // namespace

// Works inward from the window's outer edge. r starts as the whole window at origin 0,0, each
// border shrinks it, and the caption and menu bar then cut strips off its top, so every part
// relies on the ones before it having adjusted r. The DC's origin must be the window's corner, not
// the client's.
void DrawNonClient(Wnd* w, HDC hdc) {
  RECT r{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  if (RectEmpty(r)) return;
  // The state the last WM_NCACTIVATE gave (an MDI client activates its
  // children's frames that way; a synchronised mini frame shows its owner's).
  bool active = w->ncActive;
  // Leave the client area alone.
  RECT c = w->client;
  // The client rectangle is relative to the window's corner, like r. The exclusion stays in the DC
  // after return, so a caller that goes on to draw the client area must save and restore the DC
  // around this call, as WM_PRINT does.
  ExcludeClipRect(hdc, c.left, c.top, c.right, c.bottom);
  if (w->style & WS_THICKFRAME) {
    DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    // The raised edge has already used two pixels of the frame, and BF_ADJUST moved r inside them.
    // The rest is filled with rings one pixel wide: a frame of 4 leaves two rings, a frame of 2
    // none.
    int rest = GetSystemMetrics(SM_CXFRAME) - 2;
    HBRUSH border = GetSysColorBrush(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
    for (int i = 0; i < rest; ++i) {
      FrameRect(hdc, &r, border);
      InflateRect(&r, -1, -1);
    }
  } else if ((w->style & WS_DLGFRAME) || (w->exStyle & WS_EX_DLGMODALFRAME)) {
    DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    int rest = GetSystemMetrics(SM_CXDLGFRAME) - 2;
    for (int i = 0; i < rest; ++i) {
      FrameRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
      InflateRect(&r, -1, -1);
    }
  } else if (w->style & WS_BORDER) {
    FrameRect(hdc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&r, -1, -1);
  }
  // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be compared. A plain
  // nonzero test would give a caption to a window that has only a border.
  if ((w->style & WS_CAPTION) == WS_CAPTION) {
    bool tool = (w->exStyle & WS_EX_TOOLWINDOW) != 0;
    int ch = tool ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
    // The strip stops one row short of the caption height, and that row takes the face-coloured
    // line drawn below. With ch = 19 the gradient covers 18 rows and the line the 19th.
    RECT cap{r.left, r.top, r.right, r.top + ch - 1};
    COLORREF c1 = GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    COLORREF c2 = GetSysColor(active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION);
    COLORREF ink = GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT);
    // The title must read along the whole strip: where the gradient's far
    // end (or the strip itself) leaves it below 4.5:1, the strip keeps its
    // first colour and the title takes black or white, whichever reads there.
    if (std::min(ReadingContrast(ink, c1), ReadingContrast(ink, c2)) < kCaptionTextContrast) {
      c2 = c1;
      // One of the two always reaches the limit. The contrasts of black and of white with the same
      // colour multiply to 21, so the larger is at least the square root of 21, about 4.58, just
      // above 4.5.
      if (ReadingContrast(ink, c1) < kCaptionTextContrast)
        ink = ReadingContrast(RGB(0, 0, 0), c1) >= ReadingContrast(RGB(255, 255, 255), c1) ? RGB(0, 0, 0)
                                                                                           : RGB(255, 255, 255);
    }
    // GradientFill takes 16 bits per channel, so the 8-bit values move to the high byte: 255
    // becomes 0xFF00.
    TRIVERTEX v[2] = {{cap.left, cap.top, static_cast<COLOR16>(GetRValue(c1) << 8),
                       static_cast<COLOR16>(GetGValue(c1) << 8), static_cast<COLOR16>(GetBValue(c1) << 8), 0},
                      {cap.right, cap.bottom, static_cast<COLOR16>(GetRValue(c2) << 8),
                       static_cast<COLOR16>(GetGValue(c2) << 8), static_cast<COLOR16>(GetBValue(c2) << 8), 0}};
    GRADIENT_RECT gr{0, 1};
    GradientFill(hdc, v, 2, &gr, 1, GRADIENT_FILL_RECT_H);
    RECT line{r.left, cap.bottom, r.right, cap.bottom + 1};
    FillRect(hdc, &line, GetSysColorBrush(COLOR_BTNFACE));
    RECT text = cap;
    text.left += 2;
    // System buttons, right to left.
    if (w->style & WS_SYSMENU) {
      int bw = (tool ? GetSystemMetrics(SM_CXSMSIZE) : GetSystemMetrics(SM_CXSIZE)) - 2;
      // Leaves two rows free above and below the button: with ch = 19 the strip has 18 rows, the
      // button 14, and it starts at row 2.
      int bh = ch - 5;
      RECT b{cap.right - 2 - bw, cap.top + 2, cap.right - 2, cap.top + 2 + bh};
      // Greyed when the window cannot be closed from it (a floating frame
      // of panes the program never closes).
      UINT closeState = w->sysMenu ? GetMenuState(w->sysMenu, SC_CLOSE, MF_BYCOMMAND) : 0;
      // GetMenuState returns -1 when the menu has no SC_CLOSE item. That value has every bit set
      // and would read as greyed, so it is ruled out before the flags are tested.
      const bool closeOff = (w->cls && (w->cls->style & CS_NOCLOSE)) ||
                            (closeState != static_cast<UINT>(-1) && (closeState & (MF_GRAYED | MF_DISABLED)));
      DrawFrameControl(hdc, &b, DFC_CAPTION, DFCS_CAPTIONCLOSE | (closeOff ? DFCS_INACTIVE : 0u));
      text.right = b.left - 2;
      // Either style brings both buttons; the one whose style is missing is drawn inactive. Tool
      // windows get only the close button.
      if (!tool && (w->style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX))) {
        // The maximise button keeps a gap of two pixels from the close button, while the minimise
        // button adjoins it. With bw = 16 the steps to the left are 18 and then 16.
        b = RectOffset(b, -(bw + 2), 0);
        DrawFrameControl(hdc, &b, DFC_CAPTION,
                         ((w->style & WS_MAXIMIZE) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX) |
                             ((w->style & WS_MAXIMIZEBOX) ? 0 : DFCS_INACTIVE));
        b = RectOffset(b, -bw, 0);
        DrawFrameControl(hdc, &b, DFC_CAPTION,
                         ((w->style & WS_MINIMIZE) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMIN) |
                             ((w->style & WS_MINIMIZEBOX) ? 0 : DFCS_INACTIVE));
        text.right = b.left - 2;
      }
      if (!tool) {
        // The small icon, else the large one drawn small (a frame that set
        // only its program icon), else the class's, as Windows does.
        HICON icon = w->iconSmall ? w->iconSmall
                     : w->iconBig ? w->iconBig
                                  : (w->cls ? (w->cls->iconSm ? w->cls->iconSm : w->cls->icon) : nullptr);
        if (icon) {
          int is = GetSystemMetrics(SM_CXSMICON);
          DrawIconEx(hdc, cap.left + 2, cap.top + (ch - 1 - is) / 2, icon, is, is, 0, nullptr, DI_NORMAL);
          text.left += is + 2;
        }
      }
    }
    if (!w->text.empty()) {
      HGDIOBJ oldFont = SelectObject(hdc, CaptionFont(tool));
      SetBkMode(hdc, TRANSPARENT);
      SetTextColor(hdc, ink);
      // The rectangle already ends left of the buttons and begins right of the icon, so a long
      // title is cut with an ellipsis before it reaches them. DT_NOPREFIX shows an ampersand in a
      // title as it is.
      DrawText(hdc, w->text.c_str(), static_cast<int>(w->text.size()), &text,
               DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX);
      SelectObject(hdc, oldFont);
    }
    r.top += ch;
  }
  // A child window gets no menu bar, whatever its menu field holds.
  if (!(w->style & WS_CHILD) && w->menu) {
    int mh = MenuBarHeight(w);
    RECT bar{r.left, r.top, r.right, r.top + mh};
    DrawMenuBar(w, hdc, bar);
    r.top += mh;
  }
  // Both edges adjust r, so a window with both styles shows the static edge nested inside the
  // client edge.
  if (w->exStyle & WS_EX_CLIENTEDGE) DrawEdge(hdc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  if (w->exStyle & WS_EX_STATICEDGE) DrawEdge(hdc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  DrawWindowScrollBars(w, hdc);
}

// ---- moving and sizing ----------------------------------------------------------------------------
namespace {

// Runs modally until the capture loop ends. Every step is worked out from the rectangle and
// pointer position at the start, never from the previous step, so changes a WM_MOVING or WM_SIZING
// handler makes to one step do not add up over the drag.
void MoveSizeLoop(HWND hwnd, WPARAM sysCommand, POINT start) {
  Wnd* w = FromHandleQuiet(hwnd);
  // A maximised window is refused for sizing only; the caption press in DefWindowProc keeps it
  // from being dragged.
  if (!w || (w->style & WS_MAXIMIZE && (sysCommand & 0xFFF0) == SC_SIZE)) return;
  int hit = static_cast<int>(sysCommand & 0x000F);
  bool moving = (sysCommand & 0xFFF0) == SC_MOVE;
  if (HooksInstalled(WH_CBT)) {
    RECT r = ScreenRect(w);
    // A hook that returns nonzero vetoes the operation. This comes before moveSizeWnd is set and
    // WM_ENTERSIZEMOVE is sent, so there is nothing to undo.
    if (CallHooks(WH_CBT, HCBT_MOVESIZE, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(&r))) return;
  }
  // sysCommand low bits carry the edge (SC_SIZE + WMSZ_*) as the system sets them
  static const int edgeToHit[] = {0,          HTLEFT,   HTRIGHT,      HTTOP,        HTTOPLEFT,
                                  HTTOPRIGHT, HTBOTTOM, HTBOTTOMLEFT, HTBOTTOMRIGHT};
  // The low four bits index the table: SC_SIZE | 4 gives HTTOPLEFT. A plain SC_SIZE carries 0 and
  // sizes from the bottom right corner, which is also why WM_SIZING reports 8 for it below. For a
  // move the bits are ignored.
  int edge = moving ? 0 : (hit >= 1 && hit <= 8 ? edgeToHit[hit] : HTBOTTOMRIGHT);
  RECT orig = w->rect;
  Ui().input.moveSizeWnd = hwnd;
  Send(hwnd, WM_ENTERSIZEMOVE, 0, 0);
  CaptureLoop loop(hwnd, CaptureRules{.msgFilter = MSGF_MAX});
  // The pointer may be past the press already (the move began once a drag
  // was seen): the window catches up with it at once.
  const POINT now = Ui().input.cursorPos;
  // Without this step the window would stay behind until the next mouse message. With a press at
  // 100,100 and the pointer now at 110,105, the window moves by 10,5 at once.
  if (moving && (now.x != start.x || now.y != start.y)) {
    RECT r = RectOffset(orig, now.x - start.x, now.y - start.y);
    // The handler may change the rectangle through the pointer, so the position is read from r
    // after the send. The handler may also destroy the window, hence the IsWindow test.
    Send(hwnd, WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
    if (IsWindow(hwnd)) SetWindowPos(hwnd, nullptr, r.left, r.top, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
  }
  const CaptureEnd end = loop.Run([&](MSG& m) {
    // This test must come before the key range below, which would otherwise swallow Enter and keep
    // the loop running.
    if (m.message == WM_KEYDOWN && m.wParam == VK_RETURN) return CaptureStep::Stop;
    if (m.message == WM_MOUSEMOVE) {
      int dx = m.pt.x - start.x, dy = m.pt.y - start.y;
      RECT r = orig;
      if (moving) {
        r = RectOffset(orig, dx, dy);
        Send(hwnd, WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
      } else {
        // A corner passes two of these four tests, an edge one, and the opposite sides stay where
        // they were. Dragging the right edge of a window 300 wide by 20 makes it 320 wide with
        // left unchanged.
        if (edge == HTLEFT || edge == HTTOPLEFT || edge == HTBOTTOMLEFT) r.left += dx;
        if (edge == HTRIGHT || edge == HTTOPRIGHT || edge == HTBOTTOMRIGHT) r.right += dx;
        if (edge == HTTOP || edge == HTTOPLEFT || edge == HTTOPRIGHT) r.top += dy;
        if (edge == HTBOTTOM || edge == HTBOTTOMLEFT || edge == HTBOTTOMRIGHT) r.bottom += dy;
        Send(hwnd, WM_SIZING, static_cast<WPARAM>(hit ? hit : 8), reinterpret_cast<LPARAM>(&r));
      }
      if (!IsWindow(hwnd)) return CaptureStep::Stop;
      SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE | (moving ? SWP_NOSIZE : 0));
      return CaptureStep::Swallow;
    }
    // Keys are kept from the window while it is being moved or sized; other messages are
    // dispatched, so painting and timers go on.
    if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) return CaptureStep::Swallow;
    return CaptureStep::Dispatch;
  });
  // The capture is given up before the old rectangle is put back and WM_EXITSIZEMOVE is sent, so
  // the handlers of those messages run outside the drag.
  loop.ReleaseCapture();
  const bool cancelled = end == CaptureEnd::Escaped || end == CaptureEnd::Lost || end == CaptureEnd::Quit;
  // Escape, a lost capture or a quit puts back both position and size as they were before the
  // first step, including the catch-up step made ahead of the loop.
  if (cancelled && IsWindow(hwnd))
    SetWindowPos(hwnd, nullptr, orig.left, orig.top, orig.right - orig.left, orig.bottom - orig.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  // Cleared even when the window is gone, or the shared input state would keep a dead handle.
  Ui().input.moveSizeWnd = nullptr;
  if (IsWindow(hwnd)) Send(hwnd, WM_EXITSIZEMOVE, 0, 0);
  loop.HandOnLeftover();
}

// How a press of the left button ended: released where it was, dragged
// past the drag distance (the button still down), or cancelled (Escape,
// the capture taken, the loop ended from outside).
enum class PressEnd { Released, Dragged, Cancelled };

PressEnd TrackPressOrDrag(HWND hwnd, POINT start) {
  // PtInRect leaves out the right and bottom edges, hence the + 1. With a drag distance of 4 and a
  // press at 100, the rectangle runs from 96 to 105 and accepts 96 to 104, the same reach on both
  // sides.
  const RECT near{start.x - GetSystemMetrics(SM_CXDRAG), start.y - GetSystemMetrics(SM_CYDRAG),
                  start.x + GetSystemMetrics(SM_CXDRAG) + 1, start.y + GetSystemMetrics(SM_CYDRAG) + 1};
  CaptureLoop loop(hwnd, CaptureRules{});
  bool dragged = false;
  const CaptureEnd how = loop.Run([&](MSG& m) {
    if (m.message == WM_MOUSEMOVE) {
      dragged = !PtInRect(&near, m.pt);
      return dragged ? CaptureStep::Stop : CaptureStep::Swallow;
    }
    if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) return CaptureStep::Swallow;
    return CaptureStep::Dispatch;
  });
  // The release is tested first. Otherwise the flag separates the two remaining cases: it is true
  // only if the loop was stopped by a move outside the rectangle, since any move inside sets it
  // back to false.
  const PressEnd end = how == CaptureEnd::ButtonUp ? PressEnd::Released
                       : dragged                   ? PressEnd::Dragged
                                                   : PressEnd::Cancelled;
  // After a drag the button is still down and the caller goes on to SC_MOVE, whose own loop
  // follows the same press, so the capture is not given up here.
  if (end != PressEnd::Dragged) loop.ReleaseCapture();
  loop.HandOnLeftover();
  return end;
}

void TrackSysButton(HWND hwnd, int hit) {
  // Press-and-release on a caption button: the command runs if the button is
  // released over the same button.
  CaptureLoop loop(hwnd, CaptureRules{});
  const CaptureEnd end =
      loop.Run([](MSG& m) { return m.message == WM_MOUSEMOVE ? CaptureStep::Swallow : CaptureStep::Dispatch; });
  bool fire = false;
  if (end == CaptureEnd::ButtonUp) {
    Wnd* w = FromHandleQuiet(hwnd);
    // The hit test uses the point of the release, so sliding off the button before letting go
    // cancels the command. The record is looked up only now because messages dispatched by the
    // loop may have destroyed the window.
    fire = w && DefHitTest(w, loop.LastMessage().pt) == hit;
  }
  loop.ReleaseCapture();
  loop.HandOnLeftover();
  // Releasing the capture and handing on the leftover can run window code, so the window is
  // checked once more before its style is read.
  if (!fire || !IsWindow(hwnd)) return;
  Wnd* w = FromHandleQuiet(hwnd);
  WPARAM cmd = 0;
  switch (hit) {
    case HTCLOSE:
      cmd = SC_CLOSE;
      break;
    case HTMINBUTTON:
      // The same button toggles: on a window already minimised it restores, and the maximise
      // button below does likewise. DrawNonClient picks the matching picture from the same style
      // bits.
      cmd = (w->style & WS_MINIMIZE) ? SC_RESTORE : SC_MINIMIZE;
      break;
    case HTMAXBUTTON:
      cmd = (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE;
      break;
  }
  if (cmd) SendMessage(hwnd, WM_SYSCOMMAND, cmd, MAKELPARAM(Ui().input.cursorPos.x, Ui().input.cursorPos.y));
}

// The window menu under the caption's left end (or at a given screen point);
// the choice comes back as WM_SYSCOMMAND.
void ShowSystemMenu(HWND hwnd, const POINT* at = nullptr) {
  Wnd* w = FromHandleQuiet(hwnd);
  if (!w) return;
  HMENU sys = GetSystemMenu(hwnd, FALSE);
  RECT r = ScreenRect(w);
  int frame = NcFrameInsets(w->style & ~static_cast<DWORD>(WS_CAPTION & ~WS_DLGFRAME & ~WS_BORDER), 0, false).left;
  int caption = (w->exStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
  // Without a given point the menu opens just below the caption: a window at 200,100 with a frame
  // of 4 and a caption of 19 opens it at 204,123.
  POINT pt = at ? *at : POINT{r.left + frame, r.top + frame + caption};
  TrackPopupMenuEx(sys, TPM_LEFTALIGN | TPM_TOPALIGN, pt.x, pt.y, hwnd, nullptr);
}

}  // namespace

// Brings the items in line with the style bits. A maximised window, for example, has Restore
// enabled and Move, Size and Maximize greyed. SC_CLOSE is left alone, so a program that greyed it
// keeps it so, and DrawNonClient reads that state for the close button.
void UpdateSystemMenuStates(HWND hwnd) {
  Wnd* w = FromHandleQuiet(hwnd);
  if (!w || !w->sysMenu) return;
  HMENU sys = w->sysMenu;
  bool minimized = (w->style & WS_MINIMIZE) != 0, maximized = (w->style & WS_MAXIMIZE) != 0;
  auto state = [](bool on) { return on ? MF_ENABLED : MF_GRAYED; };
  EnableMenuItem(sys, SC_RESTORE, state(minimized || maximized));
  EnableMenuItem(sys, SC_MOVE, state(!maximized));
  EnableMenuItem(sys, SC_SIZE, state(!minimized && !maximized && (w->style & WS_THICKFRAME)));
  EnableMenuItem(sys, SC_MINIMIZE, state(!minimized && (w->style & WS_MINIMIZEBOX)));
  EnableMenuItem(sys, SC_MAXIMIZE, state(!maximized && (w->style & WS_MAXIMIZEBOX)));
}

namespace {

// The low four bits of the command carry an edge or a hit code, so they are masked off to choose
// the case. The hook and MoveSizeLoop get the full value. A nonzero answer from the hook drops the
// command.
LRESULT DefSysCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  Wnd* w = FromHandleQuiet(hwnd);
  if (!w) return 0;
  if (HooksInstalled(WH_CBT) && CallHooks(WH_CBT, HCBT_SYSCOMMAND, wParam, lParam)) return 0;
  switch (wParam & 0xFFF0) {
    case SC_CLOSE:
      if (w->cls && (w->cls->style & CS_NOCLOSE)) return 0;
      // Closing is only a request: the window's procedure may keep WM_CLOSE to itself, and the
      // window is destroyed only if the message comes back to DefWindowProc.
      SendMessage(hwnd, WM_CLOSE, 0, 0);
      return 0;
    case SC_MINIMIZE:
      ShowWindow(hwnd, SW_MINIMIZE);
      return 0;
    case SC_MAXIMIZE:
      ShowWindow(hwnd, SW_MAXIMIZE);
      return 0;
    case SC_RESTORE:
      ShowWindow(hwnd, SW_RESTORE);
      return 0;
    case SC_MOVE:
    case SC_SIZE: {
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // A zero lParam means that the sender gave no point, as with a command chosen from the
      // keyboard, so the drag is measured from the current pointer position.
      if (lParam == 0) pt = Ui().input.cursorPos;
      MoveSizeLoop(hwnd, wParam, pt);
      return 0;
    }
    case SC_KEYMENU:
    case SC_MOUSEMENU: {
      Wnd* top = TopLevelOf(w);
      // The space comes from the WM_SYSCHAR case for Alt+Space. It is handled ahead of the menu
      // bar test, since a window without a menu bar can still have a window menu.
      if (top && (wParam & 0xFFF0) == SC_KEYMENU && lParam == u' ' && (top->style & WS_SYSMENU)) {
        ShowSystemMenu(top->hwnd);
        return 0;
      }
      if (!top || !top->menu) return 0;
      int start = -1;
      if ((wParam & 0xFFF0) == SC_KEYMENU && lParam) {
        // Alt+letter: the bar item with that mnemonic.
        WCHAR ch = static_cast<WCHAR>(lParam);
        // Only a to z are folded to capitals; other characters must match exactly. For Alt+f and
        // an item "&File", both sides become F and that item's index is the start.
        if (ch >= u'a' && ch <= u'z') ch = static_cast<WCHAR>(ch - 32);
        int n = GetMenuItemCount(top->menu);
        for (int i = 0; i < n && start < 0; ++i) {
          WCHAR text[256];
          int len = GetMenuString(top->menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
          for (int k = 0; k + 1 < len; ++k)
            if (text[k] == u'&' && text[k + 1] != u'&') {
              WCHAR c = text[k + 1];
              if (c >= u'a' && c <= u'z') c = static_cast<WCHAR>(c - 32);
              if (c == ch) start = i;
              break;
            }
        }
        // A letter that fits no item beeps and leaves the menu bar closed. With a zero lParam the
        // search is skipped and the bar is entered with start still at -1, so no item is named.
        if (start < 0) {
          MessageBeep(0);
          return 0;
        }
      }
      TrackMenuBar(top->hwnd, start, (wParam & 0xFFF0) == SC_KEYMENU);
      return 0;
    }
    case SC_NEXTWINDOW:
    case SC_PREVWINDOW:
    case SC_TASKLIST:
    case SC_SCREENSAVE:
    case SC_HOTKEY:
    case SC_CONTEXTHELP:
    case SC_ARRANGE:
    case SC_VSCROLL:
    case SC_HSCROLL:
      return 0;
  }
  return 0;
}

}  // namespace
}  // namespace pv::wm

// Each case returns what the sender of that message expects, so a return value here is part of the
// contract and not just a sign of success. An unknown handle gets 0.
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
      // The name may be a resource number packed into the pointer, which must not be read as a
      // string.
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) {
        const WCHAR* p = cs->lpszName;
        size_t n = 0;
        while (p[n]) ++n;
        SetWndText(w, std::u16string(p, n));
      }
      if (w->style & (WS_HSCROLL | WS_VSCROLL)) {
        w->hscrollShown = (w->style & WS_HSCROLL) != 0;
        w->vscrollShown = (w->style & WS_VSCROLL) != 0;
      }
      // Anything but TRUE would make the creation of the window fail.
      return TRUE;
    }
    case WM_NCCALCSIZE: {
      RECT* rc = reinterpret_cast<RECT*>(lParam);
      if (rc) DefNcCalcSize(w, rc);
      return 0;
    }
    case WM_NCHITTEST:
      return DefHitTest(w, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT: {
      HDC hdc = GetWindowDC(hwnd);
      if (hdc) {
        DrawNonClient(w, hdc);
        ReleaseDC(hwnd, hdc);
      }
      return 0;
    }
    case WM_NCACTIVATE: {
      // A hidden window's frame is drawn when it is shown.
      if (((w->style & WS_CAPTION) == WS_CAPTION || w->menu) && IsVisibleChain(w)) {
        // Set before drawing, because DrawNonClient takes the caption and border colours from this
        // field. The assignment after the block covers windows that are not drawn now.
        w->ncActive = wParam != FALSE;
        HDC hdc = GetWindowDC(hwnd);
        if (hdc) {
          DrawNonClient(w, hdc);
          ReleaseDC(hwnd, hdc);
        }
      }
      w->ncActive = wParam != FALSE;
      return TRUE;
    }
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
      return DefTextMessage(w, msg, wParam, lParam);
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_QUERYOPEN:
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The pair marks the update region as painted. Without it the region would stay invalid and
      // WM_PAINT would keep coming.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH b = ResolveBrush(w->cls ? w->cls->brush : nullptr);
      // 0 tells the sender that the background was not erased.
      if (!b) return 0;
      RECT rc{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
      HDC hdc = reinterpret_cast<HDC>(wParam);
      if (Mirrored(w)) {
        // a mirrored DC maps this rectangle onto itself
      }
      FillRect(hdc, &rc, b);
      return 1;
    }
    // Prints from back to front into the given DC: frame, background, client area, then children.
    // Each stage depends on the DC's origin and clip region, hence the nested saves and restores.
    case WM_PRINT: {
      HDC hdc = reinterpret_cast<HDC>(wParam);
      if ((lParam & PRF_CHECKVISIBLE) && !IsWindowVisible(hwnd)) return 0;
      int saved = SaveDC(hdc);
      if (lParam & PRF_NONCLIENT) DrawNonClient(w, hdc);
      // DrawNonClient has cut the client area out of the clip region. Without this restore nothing
      // drawn afterwards would show there.
      RestoreDC(hdc, saved);
      saved = SaveDC(hdc);
      // With the frame printed, the DC's origin is the window's corner, so it moves to the client
      // corner. Without the frame the client area itself starts at the origin.
      if (lParam & PRF_NONCLIENT) OffsetViewportOrgEx(hdc, w->client.left, w->client.top, nullptr);
      IntersectClipRect(hdc, 0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top);
      if (lParam & PRF_ERASEBKGND) SendMessage(hwnd, WM_ERASEBKGND, wParam, 0);
      if (lParam & PRF_CLIENT) SendMessage(hwnd, WM_PRINTCLIENT, wParam, lParam);
      // The two sends above may have destroyed the window, and w is used again only if the handle
      // still resolves.
      if ((lParam & PRF_CHILDREN) && FromHandleQuiet(hwnd)) {
        std::vector<HWND> kids;
        // Handles are copied because printing a child runs its code and may change the list. The
        // reverse order puts the first child in the list last, on top of its siblings.
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) kids.push_back((*it)->hwnd);
        for (HWND k : kids) {
          Wnd* c = FromHandleQuiet(k);
          if (!c || !(c->style & WS_VISIBLE)) continue;
          int s2 = SaveDC(hdc);
          RECT cr = c->rect;
          OffsetViewportOrgEx(hdc, cr.left, cr.top, nullptr);
          IntersectClipRect(hdc, 0, 0, cr.right - cr.left, cr.bottom - cr.top);
          // The origin was set to the child's window corner, so PRF_NONCLIENT is forced on to make
          // the child step into its own client area. PRF_CHECKVISIBLE is dropped because the
          // child's own visible bit was tested above, and a hidden parent may still be printed.
          SendMessage(k, WM_PRINT, wParam, (lParam | PRF_NONCLIENT) & ~PRF_CHECKVISIBLE);
          RestoreDC(hdc, s2);
        }
      }
      RestoreDC(hdc, saved);
      return 0;
    }
    case WM_SETREDRAW:
      w->redrawOff = wParam == FALSE;
      // Turning drawing back on marks the window for painting.
      if (!w->redrawOff) SetPaintPending(w);
      return 0;
    case WM_WINDOWPOSCHANGING: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      // Limits apply only when the size may change, the window is not minimised, and it either has
      // a sizing frame or is neither a popup nor a child.
      if (wp && !(wp->flags & SWP_NOSIZE) && !(w->style & WS_MINIMIZE) &&
          ((w->style & WS_THICKFRAME) || !(w->style & (WS_POPUP | WS_CHILD)))) {
        MINMAXINFO mmi{};
        mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
        mmi.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
        mmi.ptMaxSize = POINT{GetSystemMetrics(SM_CXMAXIMIZED), GetSystemMetrics(SM_CYMAXIMIZED)};
        // The defaults are filled in first, so a handler need only change the fields it cares
        // about.
        SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
        if (!(w->style & WS_MAXIMIZE)) {
          // std::clamp needs its lower bound not to exceed the upper one, and the handler may have
          // set them the other way round. The maximum then wins: with a minimum of 200 and a
          // maximum of 150, cx becomes 150.
          wp->cx = std::clamp<int>(wp->cx, std::min(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x), mmi.ptMaxTrackSize.x);
          wp->cy = std::clamp<int>(wp->cy, std::min(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y), mmi.ptMaxTrackSize.y);
        }
      }
      return 0;
    }
    // WM_MOVE and WM_SIZE are sent from here, so a window that handles this message without
    // passing it on does not get them from this case.
    case WM_WINDOWPOSCHANGED: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      if (!wp) return 0;
      if (!(wp->flags & SWP_NOCLIENTMOVE)) {
        POINT org{w->rect.left + w->client.left, w->rect.top + w->client.top};
        SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(org.x, org.y));
      }
      // The WM_MOVE handler may have destroyed the window, and its client size is read next.
      w = FromHandleQuiet(hwnd);
      if (!w) return 0;
      if (!(wp->flags & SWP_NOCLIENTSIZE)) {
        WPARAM type = (w->style & WS_MINIMIZE)   ? SIZE_MINIMIZED
                      : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                                 : SIZE_RESTORED;
        SendMessage(hwnd, WM_SIZE, type,
                    MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
      }
      return 0;
    }
    case WM_GETMINMAXINFO:
      return 0;
    case WM_ACTIVATE:
      // The low word is the activation state and the high word is nonzero for a minimised window.
      // The last test skips the focus change if another window has become active in the meantime.
      if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam) && Ui().input.active == hwnd) SetFocus(hwnd);
      return 0;
    case WM_MOUSEACTIVATE:
      // The parent is asked first, and through this same case the question climbs to its own
      // parent. A nonzero answer is final; zero leaves the decision to this window.
      if ((w->style & WS_CHILD) && w->parent && w->parent != Desktop()) {
        LRESULT r = SendMessage(w->parent->hwnd, WM_MOUSEACTIVATE, wParam, lParam);
        if (r) return r;
      }
      return (LOWORD(lParam) == HTCAPTION && HIWORD(lParam) == WM_LBUTTONDOWN) ? MA_ACTIVATE : MA_ACTIVATE;
    case WM_SETCURSOR: {
      if ((w->style & WS_CHILD) && w->parent && w->parent != Desktop()) {
        // A parent that returns TRUE has set the cursor itself, and the child must not replace it.
        if (SendMessage(w->parent->hwnd, WM_SETCURSOR, wParam, lParam)) return TRUE;
        w = FromHandleQuiet(hwnd);
        if (!w) return FALSE;
      }
      // HTERROR is negative, so the low word has to be read as signed for the comparison to match.
      short hit = static_cast<short>(LOWORD(lParam));
      if (hit == HTERROR) {
        if (HIWORD(lParam) == WM_LBUTTONDOWN || HIWORD(lParam) == WM_RBUTTONDOWN || HIWORD(lParam) == WM_MBUTTONDOWN)
          MessageBeep(0);
        return FALSE;
      }
      LPCWSTR id = nullptr;
      switch (hit) {
        case HTCLIENT:
          if (w->cls && w->cls->cursor) {
            SetCursor(w->cls->cursor);
            return TRUE;
          }
          // Without a class cursor the pointer is left as it is, and FALSE says so to the sender.
          return FALSE;
        case HTLEFT:
        case HTRIGHT:
          id = IDC_SIZEWE;
          break;
        case HTTOP:
        case HTBOTTOM:
          id = IDC_SIZENS;
          break;
        case HTTOPLEFT:
        case HTBOTTOMRIGHT:
          id = IDC_SIZENWSE;
          break;
        case HTTOPRIGHT:
        case HTBOTTOMLEFT:
          id = IDC_SIZENESW;
          break;
        default:
          id = IDC_ARROW;
          break;
      }
      SetCursor(LoadCursor(nullptr, id));
      return TRUE;
    }
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_APPCOMMAND:
      // Each parent's default handling sends the message one level further, so it climbs until
      // some procedure keeps it or a window without a parent to ask is reached.
      if ((w->style & WS_CHILD) && w->parent && w->parent != Desktop())
        return SendMessage(w->parent->hwnd, msg, wParam, lParam);
      if (msg == WM_CONTEXTMENU && (w->style & WS_SYSMENU) && w->menu == nullptr) return 0;
      return 0;
    case WM_HELP:
      if ((w->style & WS_CHILD) && w->parent && w->parent != Desktop())
        return SendMessage(w->parent->hwnd, msg, wParam, lParam);
      return 0;
    case WM_RBUTTONUP: {
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // WM_RBUTTONUP carries client coordinates, WM_CONTEXTMENU screen coordinates.
      ClientToScreen(hwnd, &pt);
      SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(pt.x, pt.y));
      return 0;
    }
    case WM_NCRBUTTONUP:
      if (wParam == HTCAPTION || wParam == HTSYSMENU)
        SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), lParam);
      return 0;
    // The point is in screen coordinates and wParam is the hit-test code. Caption, edge and menu
    // presses are sent on as WM_SYSCOMMAND, and the call returns only after any loop they start
    // has ended.
    case WM_NCLBUTTONDOWN: {
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      switch (static_cast<int>(wParam)) {
        case HTCAPTION:
          if (w->style & WS_MAXIMIZE) return 0;
          // A minimised window's caption on the screen is all the user has
          // of it (no task bar to click): a click on it brings the window
          // back, a drag moves the caption.
          if ((w->style & WS_MINIMIZE) && !(w->style & WS_CHILD)) {
            PressEnd end = TrackPressOrDrag(hwnd, pt);
            // The state is checked again because messages dispatched during the press may have
            // destroyed or restored the window.
            if (end == PressEnd::Released && IsWindow(hwnd) && IsIconic(hwnd))
              SendMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
            if (end != PressEnd::Dragged) return 0;
          }
          SendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
          return 0;
        case HTLEFT:
          // The numbers 1 to 8 in these cases are the edge codes that MoveSizeLoop reads from the
          // low four bits, so they must stay in step with its edgeToHit table.
          SendMessage(hwnd, WM_SYSCOMMAND, SC_SIZE | 1, lParam);
          return 0;
        case HTRIGHT:
          SendMessage(hwnd, WM_SYSCOMMAND, SC_SIZE | 2, lParam);
          return 0;
        case HTTOP:
          SendMessage(hwnd, WM_SYSCOMMAND, SC_SIZE | 3, lParam);
          return 0;
        case HTTOPLEFT:
          SendMessage(hwnd, WM_SYSCOMMAND, SC_SIZE | 4, lParam);
          return 0;
        case HTTOPRIGHT:
          SendMessage(hwnd, WM_SYSCOMMAND, SC_SIZE | 5, lParam);
          return 0;
        case HTBOTTOM:
          SendMessage(hwnd, WM_SYSCOMMAND, SC_SIZE | 6, lParam);
          return 0;
        case HTBOTTOMLEFT:
          SendMessage(hwnd, WM_SYSCOMMAND, SC_SIZE | 7, lParam);
          return 0;
        case HTBOTTOMRIGHT:
          SendMessage(hwnd, WM_SYSCOMMAND, SC_SIZE | 8, lParam);
          return 0;
        case HTCLOSE:
        case HTMINBUTTON:
        case HTMAXBUTTON:
          TrackSysButton(hwnd, static_cast<int>(wParam));
          return 0;
        case HTMENU:
          SendMessage(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU | HTMENU, lParam);
          return 0;
        case HTSYSMENU:
          if (w->style & WS_SYSMENU) ShowSystemMenu(hwnd);
          return 0;
        case HTVSCROLL:
        case HTHSCROLL:
          return ScrollBarNcMouse(w, msg, wParam, pt);
      }
      return 0;
    }
    case WM_NCLBUTTONDBLCLK:
      // A double click on the caption restores a maximised or minimised window and maximises any
      // other that has the maximise box.
      if (wParam == HTCAPTION && (w->style & WS_MAXIMIZEBOX))
        SendMessage(hwnd, WM_SYSCOMMAND, (w->style & (WS_MAXIMIZE | WS_MINIMIZE)) ? SC_RESTORE : SC_MAXIMIZE, lParam);
      else if (wParam == HTSYSMENU && (w->style & WS_SYSMENU)) SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
      else if (wParam == HTVSCROLL || wParam == HTHSCROLL)
        return ScrollBarNcMouse(w, WM_NCLBUTTONDOWN, wParam, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_SYSCOMMAND:
      return DefSysCommand(hwnd, wParam, lParam);
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_COMPOSITION:
    case WM_IME_ENDCOMPOSITION:
    case WM_IME_CHAR:
      return DefImeMessage(hwnd, msg, wParam, lParam);
    case WM_POPUPSYSTEMMENU:
      if (w->style & WS_SYSMENU) {
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ShowSystemMenu(hwnd, &at);
      }
      return 0;
    case WM_KEYUP:
      // An lParam of -1 tells the handler that the menu was asked for from the keyboard, so there
      // is no pointer position to open it at.
      if (wParam == VK_APPS) SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), -1);
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam == VK_F10 && GetKeyState(VK_SHIFT) < 0) {
        // Shift+F10 asks for the context menu, at the keyboard's place (-1).
        SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), -1);
        return 0;
      }
      if (HIWORD(lParam) & KF_ALTDOWN) {
        if (wParam == VK_F4) {
          Wnd* top = TopLevelOf(w);
          // Posted rather than sent, so the key's own handling finishes before the window can be
          // closed. It goes to the top-level window, because the focus may be on a child.
          if (top) PostMessage(top->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
      } else if (wParam == VK_F10) {
        Wnd* top = TopLevelOf(w);
        if (top && top->menu) SendMessage(top->hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
      }
      return 0;
    case WM_SYSKEYUP:
      // Alt opens the menu bar on release, and only if altAlone is still set. The flag is cleared
      // first so that one press counts once, and the comparison with altAloneTop ignores a release
      // that reaches a different top-level window.
      if (wParam == VK_MENU && Ui().input.altAlone) {
        Ui().input.altAlone = false;
        Wnd* top = TopLevelOf(w);
        if (top && top->hwnd == Ui().input.altAloneTop) SendMessage(top->hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
      }
      return 0;
    case WM_SYSCHAR:
      if (wParam == VK_SPACE) {
        Wnd* top = TopLevelOf(w);
        if (top && (top->style & WS_SYSMENU)) SendMessage(top->hwnd, WM_SYSCOMMAND, SC_KEYMENU, u' ');
        return 0;
      }
      if (wParam != VK_RETURN && wParam != VK_ESCAPE) {
        Wnd* top = TopLevelOf(w);
        // The character travels in lParam, where DefSysCommand matches it against the items'
        // mnemonics. Without a menu bar it beeps.
        if (top && top->menu) SendMessage(top->hwnd, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
        else MessageBeep(0);
      }
      return 0;
    case WM_CANCELMODE:
      // Only a capture held by this window is given up; another window's stays.
      if (Ui().input.capture == hwnd) ReleaseCapture();
      if (Ui().input.inMenuMode) EndMenu();
      return 0;
    // The sender paints the control's background with the returned brush. The text background
    // colour is set to match, so that the cells behind the letters do not stand out. These are
    // system brushes, so the caller must not delete them.
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
      HDC hdc = reinterpret_cast<HDC>(wParam);
      if (msg == WM_CTLCOLORSCROLLBAR) {
        SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(hdc, GetSysColor(COLOR_SCROLLBAR));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_SCROLLBAR));
      }
      SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
      if (msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX) {
        SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
      }
      SetBkColor(hdc, GetSysColor(COLOR_3DFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_3DFACE));
    }
    case WM_GETICON:
      if (wParam == ICON_BIG) return reinterpret_cast<LRESULT>(w->iconBig);
      // Only ICON_SMALL2 falls back to the large icon. A request for ICON_SMALL returns null when
      // no small icon was set.
      return reinterpret_cast<LRESULT>(w->iconSmall ? w->iconSmall : (wParam == ICON_SMALL2 ? w->iconBig : nullptr));
    case WM_SETICON: {
      HICON old;
      if (wParam == ICON_BIG) {
        old = w->iconBig;
        w->iconBig = reinterpret_cast<HICON>(lParam);
      } else {
        old = w->iconSmall;
        w->iconSmall = reinterpret_cast<HICON>(lParam);
      }
      if ((w->style & WS_CAPTION) == WS_CAPTION) RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
      // Looked up again after the redraw. Only a top-level window's icon is reported to the
      // backend.
      if (Wnd* t = FromHandleQuiet(hwnd); t && IsTopLevel(t)) ActiveBackend().WindowIconChanged(t);
      // The replaced icon is returned and not destroyed here, so freeing it is left to the sender.
      return reinterpret_cast<LRESULT>(old);
    }
    // The request climbs through the parents to the top, and from there WM_UPDATEUISTATE runs down
    // through all descendants, so the whole tree shares the same cues.
    case WM_CHANGEUISTATE: {
      if ((w->style & WS_CHILD) && w->parent && w->parent != Desktop())
        return SendMessage(w->parent->hwnd, msg, wParam, lParam);
      SendMessage(hwnd, WM_UPDATEUISTATE, wParam, lParam);
      return 0;
    }
    case WM_UPDATEUISTATE: {
      // The low word says what to do and the high word which bits to do it to: UIS_CLEAR with
      // UISF_HIDEFOCUS makes focus marks visible and leaves the other bits alone.
      WORD action = LOWORD(wParam), bits = HIWORD(wParam);
      if (action == UIS_SET) w->uiState |= bits;
      else if (action == UIS_CLEAR) w->uiState &= ~bits;
      else if (action == UIS_INITIALIZE) w->uiState = Ui().system.keyboardCues ? 0 : (UISF_HIDEFOCUS | UISF_HIDEACCEL);
      std::vector<HWND> kids;
      // Handles are copied first because a child's handler may add or destroy windows while the
      // message goes round.
      for (Wnd* c : w->children) kids.push_back(c->hwnd);
      for (HWND k : kids) SendMessage(k, WM_UPDATEUISTATE, wParam, lParam);
      return 0;
    }
    case WM_QUERYUISTATE:
      return w->uiState;
    case WM_GETFONT:
      return 0;
    case WM_GETDLGCODE:
      return 0;
    case WM_NOTIFYFORMAT:
      return 2;  // NFR_UNICODE
    case WM_GETOBJECT:
      return 0;
    case WM_DROPFILES:
      return 0;
    case WM_GETHOTKEY:
      return 0;
    case WM_QUERYDRAGICON:
      return reinterpret_cast<LRESULT>(w->cls ? w->cls->icon : nullptr);
    case WM_SHOWWINDOW:
      return 0;
    case WM_PARENTNOTIFY:
      return 0;
    case WM_NCDESTROY:
      return 0;
    case WM_NCMOUSEMOVE:
      return 0;
    case WM_NCLBUTTONUP:
      return 0;
  }
  // Reached for messages without a case above; 0 is the neutral answer.
  return 0;
}

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, msg, wParam, lParam);
}
