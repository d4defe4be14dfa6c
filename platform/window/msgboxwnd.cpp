// The desktop's message box: a captioned window of ours with the box's text
// and buttons, run modally over its disabled owner.
#include "platform/window/msgboxwnd.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/sessionend.h"
#include "platform/window/winuser.h"
#include "platform/window/wm_internal.h"

namespace pv::wm {

namespace {

constexpr const char16_t* kClassName = u"PvMessageBox";
constexpr int kMargin = 14;
constexpr int kButtonWidth = 84;
constexpr int kButtonHeight = 26;
constexpr int kButtonGap = 8;
constexpr int kMaxTextWidth = 460;
constexpr int kIconSize = 32;
constexpr int kIconGap = 12;  // between the icon and the text
// How often a box that holds the foreground looks where the desktop's focus is.
constexpr UINT_PTR kForegroundTimer = 1;
constexpr UINT kForegroundCheckMs = 200;
// How long after the box first shows active a window that was there before
// it still has the focus taken back from it.
constexpr std::chrono::seconds kForegroundGrace{3};

// The stock icon a box's style asks for (none for no icon style, or for a
// caller's own icon, which the box does not carry).
LPCWSTR StockIconOf(UINT iconStyle) {
  switch (iconStyle) {
    case MB_ICONHAND:
      return IDI_HAND;
    case MB_ICONQUESTION:
      return IDI_QUESTION;
    case MB_ICONEXCLAMATION:
      return IDI_EXCLAMATION;
    case MB_ICONASTERISK:
      return IDI_ASTERISK;
    default:
      return nullptr;
  }
}

struct Button {
  int answer = 0;
  std::u16string label;
  RECT rect{};
};

// What the box shows and how far the user has got with it.
struct BoxState {
  std::u16string text;
  std::vector<Button> buttons;
  HICON icon = nullptr;  // shared stock icon, never destroyed
  POINT iconAt{};
  RECT textRect{};
  size_t focus = 0;      // the button Enter and Space press
  int pressed = -1;      // the button the left mouse button went down on
  int escape = 0;        // Escape's answer (0: none)
  int answer = 0;        // set once the box is answered
  bool touched = false;  // a key or a button went to the box
  bool done = false;
};

const char16_t* LabelOf(int answer) {
  switch (answer) {
    case IDOK:
      return u"OK";
    case IDCANCEL:
      return u"Cancel";
    case IDABORT:
      return u"Abort";
    case IDRETRY:
      return u"Retry";
    case IDIGNORE:
      return u"Ignore";
    case IDYES:
      return u"Yes";
    case IDNO:
      return u"No";
    case IDHELP:
      return u"Help";
    case IDTRYAGAIN:
      return u"Try Again";
    case IDCONTINUE:
      return u"Continue";
    default:
      return u"OK";
  }
}

// The letter a button answers to, from the keyboard with or without Alt
// (0: none).
UINT LetterOf(int answer) {
  switch (answer) {
    case IDOK:
      return 'O';
    case IDCANCEL:
      return 'C';
    case IDABORT:
      return 'A';
    case IDRETRY:
      return 'R';
    case IDIGNORE:
      return 'I';
    case IDYES:
      return 'Y';
    case IDNO:
      return 'N';
    default:
      return 0;
  }
}

// The button whose letter a key is (-1: none).
int ButtonOfLetter(const std::vector<Button>& buttons, WPARAM vk) {
  for (size_t i = 0; i < buttons.size(); ++i)
    if (LetterOf(buttons[i].answer) != 0 && LetterOf(buttons[i].answer) == vk) return static_cast<int>(i);
  return -1;
}

// The button a typed character names, in either case (-1: none).
int ButtonOfChar(const std::vector<Button>& buttons, WPARAM ch) {
  return ch < 0x80 ? ButtonOfLetter(buttons, static_cast<WPARAM>(std::toupper(static_cast<int>(ch)))) : -1;
}

BoxState* StateOf(HWND h) { return reinterpret_cast<BoxState*>(GetWindowLongPtr(h, GWLP_USERDATA)); }

void Answer(BoxState* s, int answer) {
  if (!answer || s->done) return;
  s->answer = answer;
  s->done = true;
}

int ButtonAt(const BoxState* s, POINT pt) {
  for (size_t i = 0; i < s->buttons.size(); ++i)
    if (PtInRect(&s->buttons[i].rect, pt)) return static_cast<int>(i);
  return -1;
}

void Paint(HWND h, BoxState* s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT client;
  GetClientRect(h, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  if (s->icon) DrawIconEx(dc, s->iconAt.x, s->iconAt.y, s->icon, kIconSize, kIconSize, 0, nullptr, DI_NORMAL);
  RECT text = s->textRect;
  DrawText(dc, s->text.c_str(), static_cast<int>(s->text.size()), &text, DT_WORDBREAK | DT_NOPREFIX);
  POINT cursor{};
  GetCursorPos(&cursor);
  ScreenToClient(h, &cursor);
  for (size_t i = 0; i < s->buttons.size(); ++i) {
    const Button& b = s->buttons[i];
    RECT r = b.rect;
    const bool down = s->pressed == static_cast<int>(i) && PtInRect(&r, cursor);
    const bool focused = i == s->focus;
    if (focused) {
      // The button Enter presses has the darker outline.
      FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
      InflateRect(&r, -1, -1);
    }
    DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (down ? DFCS_PUSHED : 0));
    RECT label = r;
    if (down) OffsetRect(&label, 1, 1);
    DrawText(dc, b.label.c_str(), static_cast<int>(b.label.size()), &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (focused) {
      RECT f = r;
      InflateRect(&f, -4, -4);
      DrawFocusRect(dc, &f);
    }
  }
  SelectObject(dc, oldFont);
  EndPaint(h, &ps);
}

void MoveFocus(HWND h, BoxState* s, int step) {
  const int n = static_cast<int>(s->buttons.size());
  if (n == 0) return;
  s->focus = static_cast<size_t>((static_cast<int>(s->focus) + step + n) % n);
  InvalidateRect(h, nullptr, TRUE);
}

LRESULT CALLBACK BoxProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  BoxState* s = StateOf(h);
  if (!s) return DefWindowProc(h, msg, wParam, lParam);
  if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN || msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN) s->touched = true;
  switch (msg) {
    case WM_PAINT:
      Paint(h, s);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_GETDLGCODE:
      return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
      switch (wParam) {
        case VK_RETURN:
        case VK_SPACE:
          if (s->focus < s->buttons.size()) Answer(s, s->buttons[s->focus].answer);
          return 0;
        case VK_ESCAPE:
          Answer(s, s->escape);
          return 0;
        case VK_TAB:
          MoveFocus(h, s, (GetKeyState(VK_SHIFT) & 0x8000) ? -1 : 1);
          return 0;
        case VK_RIGHT:
        case VK_DOWN:
          MoveFocus(h, s, 1);
          return 0;
        case VK_LEFT:
        case VK_UP:
          MoveFocus(h, s, -1);
          return 0;
      }
      // A button's letter answers as the button does.
      if (const int b = ButtonOfLetter(s->buttons, wParam); b >= 0)
        Answer(s, s->buttons[static_cast<size_t>(b)].answer);
      return 0;
    case WM_SYSKEYDOWN:
      // With Alt too, as on a dialog's buttons; other Alt keys go on as usual.
      if (const int b = ButtonOfLetter(s->buttons, wParam); b >= 0) {
        Answer(s, s->buttons[static_cast<size_t>(b)].answer);
        return 0;
      }
      break;
    case WM_SYSCHAR:
      // The letter was a button's: no menu is looked for with it.
      if (ButtonOfChar(s->buttons, wParam) >= 0) return 0;
      break;
    case WM_LBUTTONDOWN: {
      POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      s->pressed = ButtonAt(s, pt);
      if (s->pressed >= 0) {
        s->focus = static_cast<size_t>(s->pressed);
        SetCapture(h);
        InvalidateRect(h, nullptr, TRUE);
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s->pressed >= 0) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_LBUTTONUP: {
      POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      const int pressed = s->pressed;
      s->pressed = -1;
      if (GetCapture() == h) ReleaseCapture();
      InvalidateRect(h, nullptr, TRUE);
      if (pressed >= 0 && ButtonAt(s, pt) == pressed) Answer(s, s->buttons[static_cast<size_t>(pressed)].answer);
      return 0;
    }
    case WM_CAPTURECHANGED:
      if (s->pressed >= 0) {
        s->pressed = -1;
        InvalidateRect(h, nullptr, TRUE);
      }
      return 0;
    case WM_CLOSE:
      // The caption's close button and the window manager's close: as Escape.
      Answer(s, s->escape);
      return 0;
  }
  return DefWindowProc(h, msg, wParam, lParam);
}

bool RegisterBoxClass() {
  WNDCLASSW wc{};
  if (GetClassInfo(nullptr, kClassName, &wc)) return true;
  wc.lpfnWndProc = BoxProc;
  wc.lpszClassName = kClassName;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  return RegisterClass(&wc) != 0;
}

// The text's size, wrapped at the widest a box grows to.
SIZE TextSize(const std::u16string& text) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  RECT r{0, 0, kMaxTextWidth, 0};
  DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// The window a box is up over, disabled meanwhile: the named owner's first
// ancestor that is no child window; with none named, the active window,
// else the window active last (the box asked as it went out of sight: a
// field left as its frame went into the notification area). A frame put
// away there hangs under a hidden window of its own, which is not the
// window the user comes back to.
HWND OwnerOf(HWND named) {
  Wnd* w = FromHandleQuiet(named ? named : GetActiveWindow());
  if (!w && !named) w = FromHandleQuiet(LastActiveWindow());
  while (w && (w->style & WS_CHILD) && !IsTopLevel(w)) w = w->parent;
  return w && w != Desktop() ? w->hwnd : nullptr;
}

// The program's other windows, held off while the box is up: a box is the
// whole program's, whichever of its windows it stands over. A box over a
// floating pane holds the main window too, so that a close or the session's
// end waits for the box as with the main window's own box, and no window
// goes away while the code that asked the box still runs in it. Those
// already disabled (by a dialog, or by a frame the owner's disabling took
// along) are left to whoever disabled them.
std::vector<HWND> HoldOffProgramWindows(HWND box, HWND owner) {
  std::vector<HWND> tops;
  for (Wnd* c : Desktop()->children)
    if (c->hwnd != box && c->hwnd != owner && c->tid == CurrentTid() && !c->messageOnly && !c->destroying)
      tops.push_back(c->hwnd);
  std::vector<HWND> held;
  for (HWND h : tops) {
    if (!IsWindow(h) || !IsWindowEnabled(h)) continue;
    EnableWindow(h, FALSE);
    held.push_back(h);
  }
  return held;
}

// Brings back what HoldOffProgramWindows held off, the last held first.
void LetProgramWindowsBack(const std::vector<HWND>& held) {
  for (auto it = held.rbegin(); it != held.rend(); ++it)
    if (IsWindow(*it)) EnableWindow(*it, TRUE);
}

// Each window above the box in its chain of owners leads to the one below
// it, so that activating any of them (the main window from a task bar)
// comes to the box, however the user last went between them.
void LeadOwnersToBox(HWND box) {
  for (Wnd* w = FromHandleQuiet(box); w && w->owner && w->owner != Desktop(); w = w->owner)
    w->owner->lastActivePopup = w->hwnd;
}

}  // namespace

int MessageBoxEscapeAnswer(UINT type) {
  const std::vector<int> buttons = pv::MessageBoxButtons(type);
  for (int answer : {IDCANCEL, IDNO})
    if (std::find(buttons.begin(), buttons.end(), answer) != buttons.end()) return answer;
  return buttons.size() == 1 ? buttons.front() : 0;
}

int ShowMessageBoxWindow(const pv::MessageBoxRequest& request) {
  const int fallback = pv::MessageBoxDefaultAnswer(request.type);
  // Nobody is there to answer once the session ends: the box is not shown
  // and answers as cancelled.
  if (pv::SessionEnding()) {
    const int escape = MessageBoxEscapeAnswer(request.type);
    return escape ? escape : fallback;
  }
  if (!RegisterBoxClass()) return fallback;
  BoxState state;
  state.text = request.text;
  state.escape = MessageBoxEscapeAnswer(request.type);
  const int def = fallback;
  for (int answer : pv::MessageBoxButtons(request.type)) {
    if (answer == def) state.focus = state.buttons.size();
    state.buttons.push_back(Button{answer, LabelOf(answer), RECT{}});
  }

  // The layout: the icon at the left with the text beside it (centred on
  // the icon when shorter), the buttons centred in a row below.
  if (LPCWSTR stock = StockIconOf(request.Icon())) state.icon = LoadIcon(nullptr, stock);
  const SIZE text = TextSize(request.text);
  const int iconWidth = state.icon ? kIconSize + kIconGap : 0;
  const int iconHeight = state.icon ? kIconSize : 0;
  const int body = std::max<int>(text.cy, iconHeight);
  const int n = static_cast<int>(state.buttons.size());
  const int row = n * kButtonWidth + (n - 1) * kButtonGap;
  const int cx = std::max<int>(iconWidth + text.cx, row) + 2 * kMargin;
  const int cy = kMargin + body + kMargin + kButtonHeight + kMargin;
  state.iconAt = POINT{kMargin, kMargin + (body - iconHeight) / 2};
  const int textTop = kMargin + (body - text.cy) / 2;
  state.textRect = RECT{kMargin + iconWidth, textTop, cx - kMargin, textTop + text.cy};
  int x = (cx - row) / 2;
  for (Button& b : state.buttons) {
    b.rect = RECT{x, cy - kMargin - kButtonHeight, x + kButtonWidth, cy - kMargin};
    x += kButtonWidth + kButtonGap;
  }

  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  // A box that must not be missed (one shown before any window of the
  // program, which another program's window mapped later would cover)
  // stays above the other programs' windows.
  const DWORD exStyle = WS_EX_DLGMODALFRAME | ((request.type & MB_TOPMOST) ? WS_EX_TOPMOST : 0);
  RECT frame{0, 0, cx, cy};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  const int fw = frame.right - frame.left, fh = frame.bottom - frame.top;
  const HWND owner = OwnerOf(request.owner);
  // Centred over the owner, else on the work area; kept on the work area.
  const auto ownerInSight = [owner] { return owner && IsWindowVisible(owner) && !IsIconic(owner); };
  const auto placeFor = [&](POINT* at) {
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    RECT over = work;
    if (ownerInSight()) GetWindowRect(owner, &over);
    const int left = over.left + ((over.right - over.left) - fw) / 2;
    const int top = over.top + ((over.bottom - over.top) - fh) / 2;
    at->x = std::clamp<int>(left, work.left, std::max<int>(work.left, work.right - fw));
    at->y = std::clamp<int>(top, work.top, std::max<int>(work.top, work.bottom - fh));
  };
  POINT placed{};
  placeFor(&placed);
  const int left = placed.x, top = placed.y;
  // A box asked while its owner was out of sight (in the notification area)
  // stands on the work area until the owner comes back, then over it.
  bool overOwner = ownerInSight();

  HWND box = CreateWindowEx(exStyle, kClassName, request.caption.c_str(), style, left, top, fw, fh, owner, nullptr,
                            nullptr, nullptr);
  if (!box) return fallback;
  SetWindowLongPtr(box, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
  // A window creation takes the top-level window above the one named for
  // the owner; the box is its own owner's all the same, so that it comes
  // back above it and active when that window comes back to the desktop.
  if (Wnd* b = FromHandleQuiet(box); b && owner) b->owner = FromHandleQuiet(owner);

  const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
  // Disabling the owner takes the focus from the window inside it that had
  // it; that window gets it back when the box is answered.
  const HWND focusBefore = GetFocus();
  // The other windows first: the owner losing the focus then activates none
  // of them under the box (the main window would give its field the focus
  // back, to be left again once the box goes).
  const std::vector<HWND> heldOff = HoldOffProgramWindows(box, owner);
  if (ownerWasEnabled) EnableWindow(owner, FALSE);
  ShowWindow(box, SW_SHOW);
  SetActiveWindow(box);
  SetFocus(box);
  LeadOwnersToBox(box);
  UpdateWindow(box);

  // A box that asks for the foreground keeps it against the windows of
  // other programs that take the focus unasked (one started at the same
  // moment, which the desktop focuses as it maps, or whose activation comes
  // late behind its mapping), until the user touches the box or goes to
  // another window: one the user clicks or types into keeps the focus.
  // Where the desktop does not tell what made its active window change, a
  // window that was there before, which the user went to a few seconds
  // after the box showed active, keeps it. What the desktop says is active
  // decides: a request for the focus the desktop passed over, or a window
  // it focused before telling us the box lost the focus, leaves the box
  // active in our own books but not on the screen.
  const bool holdForeground = (request.type & MB_SETFOREGROUND) != 0;
  std::vector<unsigned long> desktopBefore;
  std::unique_ptr<DesktopActivationWatch> activations;
  if (holdForeground) {
    desktopBefore = ActiveBackend().DesktopClientWindows();
    activations = ActiveBackend().WatchDesktopActivations();
    SetTimer(box, kForegroundTimer, kForegroundCheckMs, nullptr);
  }
  // When the desktop first showed the box active; unset until then.
  std::optional<std::chrono::steady_clock::time_point> hadForegroundAt;
  std::chrono::steady_clock::time_point lastAsked{};
  bool userWentElsewhere = false;
  const auto takeForegroundBack = [&] {
    if (!holdForeground || state.touched || state.done || userWentElsewhere || !IsWindow(box)) return;
    Wnd* w = FromHandleQuiet(box);
    const unsigned long mine = w ? ActiveBackend().DesktopWindowOf(w) : 0;
    const unsigned long now = ActiveBackend().DesktopActiveClient();
    const bool before = std::find(desktopBefore.begin(), desktopBefore.end(), now) != desktopBefore.end();
    if (!mine) {
      // A desktop that does not name our windows: our own books decide.
      if (!GetActiveWindow() && now && !before) SetForegroundWindow(box);
      return;
    }
    const auto tick = std::chrono::steady_clock::now();
    if (now == mine) {
      if (!hadForegroundAt) hadForegroundAt = tick;
      return;
    }
    if (activations) {
      // The user's choice stands, for as long as the box is up.
      if (activations->LatestByUser()) {
        userWentElsewhere = true;
        return;
      }
    } else if (before && hadForegroundAt && tick - *hadForegroundAt >= kForegroundGrace) {
      // A window that was there before the box and takes the focus in the
      // box's first seconds is taken for its program's activation coming
      // late behind its mapping (a start at the same moment); later, for
      // the user's choice, which stands.
      return;
    }
    // Asked again at most once a check: the desktop answers in its own time.
    if (tick - lastAsked < std::chrono::milliseconds(kForegroundCheckMs)) return;
    lastAsked = tick;
    SetForegroundWindow(box);
    ActiveBackend().AskDesktopFocus(w);
  };

  bool quit = false;
  WPARAM quitCode = 0;
  while (!state.done && IsWindow(box)) {
    MSG m;
    // The owner hears when the box waits for the user, as a dialog's owner does.
    if (owner && !PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE))
      SendMessage(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(box));
    if (state.done || !IsWindow(box)) break;
    if (!GetMessage(&m, nullptr, 0, 0)) {
      // The application is ending: the box goes as if cancelled and the
      // quit goes on to the loop that waits for it.
      quit = m.lParam != PV_DRY_CANCEL;
      quitCode = m.wParam;
      break;
    }
    if (CallMsgFilter(&m, MSGF_DIALOGBOX)) continue;
    // Keys belong to the box while it is up.
    if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST && m.hwnd != box && !IsChild(box, m.hwnd)) m.hwnd = box;
    TranslateMessage(&m);
    DispatchMessage(&m);
    takeForegroundBack();
    if (!overOwner && ownerInSight() && IsWindow(box)) {
      overOwner = true;
      // Where the user left it, if moved meanwhile; else over its owner.
      RECT now{};
      GetWindowRect(box, &now);
      if (now.left == placed.x && now.top == placed.y) {
        placeFor(&placed);
        SetWindowPos(box, nullptr, placed.x, placed.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
    }
  }
  if (holdForeground && IsWindow(box)) KillTimer(box, kForegroundTimer);
  const int answer = state.done ? state.answer : (state.escape ? state.escape : fallback);
  // The owner comes back first, so the activation goes back to it.
  LetProgramWindowsBack(heldOff);
  if (ownerWasEnabled && IsWindow(owner)) EnableWindow(owner, TRUE);
  if (IsWindow(box)) {
    SetWindowLongPtr(box, GWLP_USERDATA, 0);
    // An owner still out of sight is not activated: the activation goes on
    // as the box goes.
    if (owner && IsWindow(owner) && IsWindowVisible(owner) && GetActiveWindow() == box) SetActiveWindow(owner);
    DestroyWindow(box);
  }
  if (focusBefore && focusBefore != owner && IsWindow(focusBefore) && owner && GetActiveWindow() == owner &&
      GetAncestor(focusBefore, GA_ROOT) == owner && IsWindowVisible(focusBefore) && IsWindowEnabled(focusBefore))
    SetFocus(focusBefore);
  if (quit) PostQuitMessage(static_cast<int>(quitCode));
  return answer;
}

}  // namespace pv::wm
