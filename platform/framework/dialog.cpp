// The dialog manager (windows from templates, keyboard navigation) and
// CDialog/CDialogEx.
#include <algorithm>
#include <climits>
#include <cwctype>
#include <unordered_map>

#include "platform/base/oledatetime.h"
#include "platform/framework/afxdlg.h"
#include "platform/framework/afxstate.h"
#include "platform/window/sessionend.h"

// Builds dialog windows from templates, moves the focus and presses buttons from the keyboard, and
// runs the dialog classes on top of that. CreateDialogFromTemplate creates the hidden window and
// its controls, records font, units and default button in a per-thread table, then sends
// WM_INITDIALOG, which leads to OnInitDialog and the first data exchange. Key messages go from
// PreTranslateMessage to DialogKeyMessage, which moves the focus or sends WM_COMMAND. DoModal
// disables the owner around its own loop, and EndDialog ends that loop or hides a modeless dialog.
// The table entry goes with WM_NCDESTROY.
IMPLEMENT_DYNAMIC(CDialog, CWnd)
IMPLEMENT_DYNAMIC(CDialogEx, CDialog)
IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)

namespace {

// What the dialog manager remembers per window. CreateDialogFromTemplate makes the entry once the
// window exists and WM_NCDESTROY removes it. A `defId` of 0 means no default button; the base
// units turn template coordinates into pixels.
struct DialogInfo {
  HFONT font = nullptr;
  bool ownsFont = false;
  int baseX = 6, baseY = 13;
  UINT defId = 0;
  HWND lastFocus = nullptr;
  INT_PTR result = 0;
  bool ended = false;
};

// A window belongs to the thread that created it, so a table per thread needs no lock. Asked from
// another thread, InfoOf finds nothing for the same handle.
std::unordered_map<HWND, DialogInfo>& Infos() {
  thread_local std::unordered_map<HWND, DialogInfo> infos;
  return infos;
}

// Gives null for a window without an entry, which callers must expect, among other times while the
// dialog window is still being created. The pointer survives the adding of other dialogs but not
// the erase in WM_NCDESTROY.
DialogInfo* InfoOf(HWND h) {
  auto& m = Infos();
  auto it = m.find(h);
  return it == m.end() ? nullptr : &it->second;
}

bool IsDescendant(HWND parent, HWND h) { return h && (h == parent || ::IsChild(parent, h)); }

CString ClassOf(HWND h) {
  WCHAR buf[64] = {};
  ::GetClassName(h, buf, 64);
  return CString(buf);
}

bool IsEditControl(HWND h) { return ClassOf(h).CompareNoCase(u"Edit") == 0; }

// A control's own state counts, not its dialog's (which may still be hidden).
bool Usable(HWND h) {
  return (::GetWindowLong(h, GWL_STYLE) & WS_VISIBLE) && !(::GetWindowLong(h, GWL_STYLE) & WS_DISABLED);
}

// The controls of a dialog in tab order: children in z-order, going into
// child windows that hold controls of their own (WS_EX_CONTROLPARENT).
void CollectControls(HWND parent, std::vector<HWND>* out) {
  // GW_CHILD gives the top of the z-order, which for template controls is the order of creation.
  // That makes the template order the tab order.
  for (HWND c = ::GetWindow(parent, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    if (::GetWindowLong(c, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) {
      // The container itself is not listed, just what it holds. If it is hidden or disabled, its
      // controls drop out together, even though their own style bits may look usable.
      if (Usable(c)) CollectControls(c, out);
    } else {
      out->push_back(c);
    }
  }
}

// Selects the whole text of an edit, so typing replaces it, and remembers the control for the
// dialog's WM_SETFOCUS. The entry is looked up after SetFocus because focus handlers run inside
// that call and may destroy the dialog.
void FocusControl(HWND dialog, HWND ctl) {
  if (!ctl) return;
  ::SetFocus(ctl);
  if (IsEditControl(ctl)) ::SendMessage(ctl, EM_SETSEL, 0, -1);
  if (DialogInfo* info = InfoOf(dialog)) info->lastFocus = ctl;
}

// Searches nested containers too, which GetDlgItem would not do. With duplicate ids the first in
// tab order wins.
HWND FindById(HWND dialog, int id) {
  std::vector<HWND> all;
  CollectControls(dialog, &all);
  for (HWND h : all)
    if (::GetDlgCtrlID(h) == id) return h;
  return nullptr;
}

// Acts as a click on the button with this id. A disabled button blocks the command with a beep, so
// Enter cannot get round it. Without such a control the command is still sent, so Escape works in
// a dialog that has no Cancel button.
void SendCommand(HWND dialog, int id) {
  HWND ctl = FindById(dialog, id);
  if (ctl && !::IsWindowEnabled(ctl)) {
    ::MessageBeep(0);
    return;
  }
  ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(ctl));
}

// The control whose text has "&ch" (case ignored).
HWND FindMnemonic(HWND dialog, WCHAR ch) {
  std::vector<HWND> all;
  CollectControls(dialog, &all);
  WCHAR want = static_cast<WCHAR>(std::towupper(ch));
  for (HWND h : all) {
    if (!(::GetWindowLong(h, GWL_STYLE) & WS_VISIBLE)) continue;
    CString text;
    CWnd::FromHandle(h)->GetWindowText(text);
    for (int i = 0; i + 1 < text.GetLength(); ++i) {
      if (text[i] != u'&') continue;
      // A doubled ampersand is a literal one and is skipped as a pair. In "Save && &Quit" the scan
      // passes the pair and then finds Q.
      if (text[i + 1] == u'&') {
        ++i;
        continue;
      }
      if (static_cast<WCHAR>(std::towupper(text[i + 1])) == want) return h;
      // The first marked letter of a text is the one that counts; later ones are ignored.
      break;
    }
  }
  return nullptr;
}

// What happens depends on the control: a label passes the focus on, a push button is clicked
// without taking the focus, a check box or radio button takes the focus and is clicked, and
// anything else just takes the focus. The result is false if nothing could be activated.
bool ActivateMnemonic(HWND dialog, HWND h) {
  UINT code = static_cast<UINT>(::SendMessage(h, WM_GETDLGCODE, 0, 0));
  if ((code & DLGC_STATIC) || ClassOf(h).CompareNoCase(u"Static") == 0) {
    // A label hands the focus to the control after it.
    std::vector<HWND> all;
    CollectControls(dialog, &all);
    auto it = std::find(all.begin(), all.end(), h);
    // Starts behind the label. `h` must come from the same collection, as it does from
    // FindMnemonic, or the increment would start from the end.
    for (++it; it != all.end(); ++it) {
      if (Usable(*it) && (::GetWindowLong(*it, GWL_STYLE) & WS_TABSTOP)) {
        FocusControl(dialog, *it);
        return true;
      }
    }
    return false;
  }
  if (!Usable(h)) return false;
  if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
    ::SendMessage(h, BM_CLICK, 0, 0);
  } else if (code & DLGC_BUTTON) {
    FocusControl(dialog, h);
    ::SendMessage(h, BM_CLICK, 0, 0);
  } else {
    FocusControl(dialog, h);
  }
  return true;
}

LRESULT DefDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  DialogInfo* info = InfoOf(hwnd);
  switch (msg) {
    case WM_ERASEBKGND: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      // Asks the dialog for its background brush first, so that a handler for WM_CTLCOLORDLG
      // decides the colour. The system face colour is used if it returns none.
      auto brush =
          reinterpret_cast<HBRUSH>(::SendMessage(hwnd, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hwnd)));
      if (!brush) brush = ::GetSysColorBrush(COLOR_3DFACE);
      RECT rc{};
      ::GetClientRect(hwnd, &rc);
      ::FillRect(dc, &rc, brush);
      return 1;
    }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      ::SetBkColor(reinterpret_cast<HDC>(wParam), ::GetSysColor(COLOR_3DFACE));
      return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_3DFACE));
    case DM_GETDEFID:
      // The low word carries the id and the high word the mark that there is one. DialogKeyMessage
      // checks the mark before using the id.
      return info && info->defId ? MAKELONG(info->defId, DC_HASDEFID) : 0;
    case DM_SETDEFID:
      if (info) info->defId = static_cast<UINT>(wParam);
      return TRUE;
    case WM_NEXTDLGCTL: {
      HWND target;
      // With a non-zero low word in lParam, wParam is the window to focus. Otherwise wParam is a
      // direction: zero for next, anything else for previous.
      if (LOWORD(lParam)) target = reinterpret_cast<HWND>(wParam);
      else target = pv::afx::NextTabItem(hwnd, ::GetFocus(), wParam != 0);
      FocusControl(hwnd, target);
      return 0;
    }
    case WM_SETFOCUS: {
      // When the dialog window itself gets the focus, it hands it on: to the control that had it
      // last, if that still exists inside the dialog, or else to the first tab stop.
      HWND target = info && ::IsWindow(info->lastFocus) && IsDescendant(hwnd, info->lastFocus)
                        ? info->lastFocus
                        : pv::afx::NextTabItem(hwnd, nullptr, false);
      if (target) FocusControl(hwnd, target);
      return 0;
    }
    case WM_SETFONT:
      if (info) info->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return info ? reinterpret_cast<LRESULT>(info->font) : 0;
    case WM_CLOSE:
      // Closing is the same as pressing Cancel, so OnCancel decides what happens. The window is
      // not destroyed here.
      SendCommand(hwnd, IDCANCEL);
      return 0;
    case WM_GETDLGCODE:
      return 0;
    case WM_NCDESTROY: {
      if (info) {
        // A stock font is not owned and must not be deleted. `info` points at nothing once the
        // entry is erased, so the code after it uses the handle alone.
        if (info->ownsFont && info->font) ::DeleteObject(info->font);
        Infos().erase(hwnd);
      }
      return ::DefWindowProc(hwnd, msg, wParam, lParam);
    }
    default:
      return ::DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

void RegisterDialogClass() {
  WNDCLASSW wc{};
  // Called for each dialog created; once the class exists this returns early.
  if (::GetClassInfo(nullptr, WC_DIALOG, &wc)) return;
  wc.style = CS_DBLCLKS | CS_SAVEBITS;
  wc.lpfnWndProc = &DefDialogProc;
  wc.cbWndExtra = DLGWINDOWEXTRA;
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = WC_DIALOG;
  ::RegisterClass(&wc);
}

// Measures the average letter width over the 52 letters, rounded to the nearest pixel, and the
// font height. If the letters take 338 pixels, 338 / 26 is 13 and (13 + 1) / 2 gives 7, the
// rounded value of 6.5. Both results are at least 1, so dialog units cannot collapse to nothing. A
// null font means the system font.
void BaseUnitsOf(HFONT font, int* bx, int* by) {
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : ::GetStockObject(SYSTEM_FONT));
  TEXTMETRIC tm{};
  ::GetTextMetrics(dc, &tm);
  static const char16_t kAlphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE sz{};
  ::GetTextExtentPoint32(dc, kAlphabet, 52, &sz);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  *bx = std::max(1, static_cast<int>((sz.cx / 26 + 1) / 2));
  *by = std::max(1, static_cast<int>(tm.tmHeight));
}

}  // namespace

// ---- navigation ---------------------------------------------------------------------------------------
HWND pv::afx::NextTabItem(HWND dialog, HWND control, bool previous) {
  std::vector<HWND> all;
  CollectControls(dialog, &all);
  std::vector<HWND> stops;
  for (HWND h : all)
    if (Usable(h) && (::GetWindowLong(h, GWL_STYLE) & WS_TABSTOP)) stops.push_back(h);
  if (stops.empty()) return nullptr;
  // A control inside a stop (an edit inside a combo box) counts as the stop.
  auto it = std::find_if(stops.begin(), stops.end(), [&](HWND h) { return control && IsDescendant(h, control); });
  // No control, or one outside the tab stops, starts from the end: the first stop going forward,
  // the last going back. Creation relies on this to find the first control by passing null.
  if (it == stops.end()) return previous ? stops.back() : stops.front();
  size_t i = static_cast<size_t>(it - stops.begin());
  size_t n = stops.size();
  // Wraps at both ends. Adding n before subtracting keeps the unsigned index from going below
  // zero: with three stops, going back from 0 gives (0 + 3 - 1) % 3 = 2.
  return stops[previous ? (i + n - 1) % n : (i + 1) % n];
}

HWND pv::afx::NextGroupItem(HWND dialog, HWND control, bool previous) {
  std::vector<HWND> all;
  CollectControls(dialog, &all);
  auto it = std::find(all.begin(), all.end(), control);
  if (it == all.end()) return control;
  // The group: from the last WS_GROUP at or before the control to the item
  // before the next WS_GROUP.
  size_t i = static_cast<size_t>(it - all.begin());
  // Suppose five controls with WS_GROUP on numbers 1 and 4, and the focus on 3. `first` goes back
  // to 1 and `last` stops at 4, so the group is 1, 2, 3. Forward from 3 wraps to 1; backward gives
  // 2.
  size_t first = i;
  while (first > 0 && !(::GetWindowLong(all[first], GWL_STYLE) & WS_GROUP)) --first;
  size_t last = i + 1;
  while (last < all.size() && !(::GetWindowLong(all[last], GWL_STYLE) & WS_GROUP)) ++last;
  std::vector<HWND> group(all.begin() + static_cast<long>(first), all.begin() + static_cast<long>(last));
  size_t n = group.size(), at = i - first;
  // Tries the other members in turn, passing over hidden and disabled ones. If none is usable, the
  // control itself comes back, which the caller reads as no move.
  for (size_t step = 1; step < n; ++step) {
    HWND h = group[previous ? (at + n - step) % n : (at + step) % n];
    if (Usable(h)) return h;
  }
  return control;
}

// Returns true when the key has been dealt with and must not be dispatched. The focused control is
// asked first through WM_GETDLGCODE, and what it claims for itself is left to it, so the claims
// have to be tested before the dialog acts.
bool pv::DialogKeyMessage(HWND dialog, MSG* msg) {
  if (!msg->hwnd || !IsDescendant(dialog, msg->hwnd)) return false;
  if (msg->message != WM_KEYDOWN && msg->message != WM_CHAR && msg->message != WM_SYSCHAR) return false;
  UINT code = static_cast<UINT>(::SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)));
  if (code & DLGC_WANTMESSAGE) return false;
  if (msg->message == WM_KEYDOWN) {
    switch (msg->wParam) {
      case VK_TAB: {
        if (code & DLGC_WANTTAB) return false;
        bool back = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
        FocusControl(dialog, pv::afx::NextTabItem(dialog, msg->hwnd, back));
        return true;
      }
      case VK_LEFT:
      case VK_UP:
      case VK_RIGHT:
      case VK_DOWN: {
        // Arrow keys stay with controls that use them, such as edits. Elsewhere they move within
        // the group and count as handled even if there was nowhere to go.
        if (code & DLGC_WANTARROWS) return false;
        bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
        HWND next = pv::afx::NextGroupItem(dialog, msg->hwnd, back);
        if (next && next != msg->hwnd) {
          FocusControl(dialog, next);
          // A radio button reached by an arrow key is also clicked, so the selection follows the
          // focus. Other controls just get the focus.
          UINT nextCode = static_cast<UINT>(::SendMessage(next, WM_GETDLGCODE, 0, 0));
          if (nextCode & DLGC_RADIOBUTTON) ::SendMessage(next, BM_CLICK, 0, 0);
        }
        return true;
      }
      case VK_RETURN: {
        int id = IDOK;
        // A focused push button is the one Enter presses, whatever the default is. Otherwise the
        // default button's id is used, and IDOK if the dialog has none.
        if (code & DLGC_DEFPUSHBUTTON || code & DLGC_UNDEFPUSHBUTTON) {
          id = ::GetDlgCtrlID(msg->hwnd);
        } else {
          LRESULT def = ::SendMessage(dialog, DM_GETDEFID, 0, 0);
          if (HIWORD(def) == DC_HASDEFID) id = LOWORD(def);
        }
        SendCommand(dialog, id);
        return true;
      }
      case VK_ESCAPE:
        SendCommand(dialog, IDCANCEL);
        return true;
      default:
        return false;
    }
  }
  // Plain letters go to a control that takes characters. Elsewhere, on a button for instance, a
  // letter without Alt works as a mnemonic too. With Alt (WM_SYSCHAR) the mnemonic search runs in
  // both cases.
  if (msg->message == WM_CHAR && (code & DLGC_WANTCHARS)) return false;
  // Control characters are no mnemonics. Tab and Escape are swallowed as characters, since the
  // dialog acts on them as keys; others are passed on.
  if (msg->wParam < 0x20) return msg->message == WM_CHAR && (msg->wParam == u'\t' || msg->wParam == 0x1B);
  HWND target = FindMnemonic(dialog, static_cast<WCHAR>(msg->wParam));
  if (!target) {
    // An unknown Alt+letter must not reach the menu of a modal dialog's
    // owner; in a form inside a frame it opens the frame's menu.
    return msg->message == WM_SYSCHAR && !(::GetWindowLong(dialog, GWL_STYLE) & WS_CHILD);
  }
  // The result is ignored on purpose of the key: a mnemonic that was found uses up the message
  // even if its control could not be activated.
  ActivateMnemonic(dialog, target);
  return true;
}

BOOL IsDialogMessage(HWND hDlg, LPMSG lpMsg) { return pv::DialogKeyMessage(hDlg, lpMsg) ? TRUE : FALSE; }
HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) { return pv::afx::NextTabItem(hDlg, hCtl, bPrevious); }
HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious) { return pv::afx::NextGroupItem(hDlg, hCtl, bPrevious); }

LONG GetDialogBaseUnits() {
  int bx = 0, by = 0;
  BaseUnitsOf(nullptr, &bx, &by);
  return MAKELONG(bx, by);
}

// Four horizontal units make one base width and eight vertical units one base height. With a base
// of 6 by 13, 50 units across become 75 pixels and 14 units down become 23, since MulDiv rounds
// 22.75. A window without an entry is converted with these default units.
void pv::MapDialogRect(HWND dialog, LPRECT r) {
  int bx = 6, by = 13;
  if (DialogInfo* info = InfoOf(dialog)) {
    bx = info->baseX;
    by = info->baseY;
  }
  r->left = MulDiv(r->left, bx, 4);
  r->right = MulDiv(r->right, bx, 4);
  r->top = MulDiv(r->top, by, 8);
  r->bottom = MulDiv(r->bottom, by, 8);
}

BOOL MapDialogRect(HWND hDlg, LPRECT lpRect) {
  pv::MapDialogRect(hDlg, lpRect);
  return TRUE;
}

BOOL EndDialog(HWND hDlg, INT_PTR nResult) {
  // A modal CDialog ends its own loop; a modeless one is hidden below (its
  // EndDialog calls this one, so it must not be called back).
  CDialog* d = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(hDlg));
  if (d && d->m_bModal) {
    d->EndDialog(static_cast<int>(nResult));
    return TRUE;
  }
  // The window stays alive, hidden. `ended` tells CreateDialogFromTemplate not to show a dialog
  // that was ended while handling WM_INITDIALOG.
  if (DialogInfo* info = InfoOf(hDlg)) {
    info->result = nResult;
    info->ended = true;
    ::ShowWindow(hDlg, SW_HIDE);
    return TRUE;
  }
  return FALSE;
}

// ---- creation from templates ---------------------------------------------------------------------------
bool pv::DialogTemplateFromResource(HINSTANCE inst, LPCTSTR name, DialogTemplate* out) {
  // The module found here must serve the lookup, the loading and the size alike, because a
  // resource handle belongs to its module.
  HINSTANCE module = inst ? inst : AfxFindResourceHandle(name, RT_DIALOG);
  HRSRC res = ::FindResource(module, name, RT_DIALOG);
  if (!res) return false;
  const void* data = ::LockResource(::LoadResource(module, res));
  return data && DecodeDialogResource(data, ::SizeofResource(module, res), out);
}

// Creates the window and then its controls, and returns null if that fails or if the dialog is
// destroyed during WM_INITDIALOG. The steps depend on each other: the font gives the units, the
// units give the sizes, and the table entry must exist before controls and messages refer to it.
HWND pv::CreateDialogFromTemplate(const DialogTemplate& tmpl, HWND parent, CWnd* pDialog, LPARAM initParam) {
  RegisterDialogClass();
  // The dialog font fixes the dialog units.
  HFONT font = nullptr;
  bool ownsFont = false;
  if (tmpl.pointSize) {
    HDC dc = ::GetDC(nullptr);
    // Turns points into pixels: 8 points at 96 dots per inch give 10.67, rounded to 11. The minus
    // sign asks for that character height without the internal leading.
    int height = -MulDiv(tmpl.pointSize, ::GetDeviceCaps(dc, LOGPIXELSY), 72);
    ::ReleaseDC(nullptr, dc);
    font = ::CreateFont(height, 0, 0, 0, tmpl.weight ? tmpl.weight : FW_NORMAL, tmpl.italic, 0, 0, tmpl.charset, 0, 0,
                        0, 0, tmpl.faceName.empty() ? u"MS Shell Dlg" : tmpl.faceName.c_str());
    ownsFont = font != nullptr;
  }
  if (!font) font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  int bx = 6, by = 13;
  BaseUnitsOf(font, &bx, &by);

  DWORD style = tmpl.style;
  bool child = (style & WS_CHILD) != 0;
  // Edges are converted, not widths, so two areas that touch in dialog units also touch in pixels
  // after rounding.
  RECT rc{MulDiv(tmpl.x, bx, 4), MulDiv(tmpl.y, by, 8), MulDiv(tmpl.x + tmpl.cx, bx, 4),
          MulDiv(tmpl.y + tmpl.cy, by, 8)};
  ::AdjustWindowRectEx(&rc, style & ~WS_VISIBLE, FALSE, tmpl.exStyle);
  if (!child && parent && !(style & DS_ABSALIGN)) {
    // Pop-up dialogs are placed relative to the owner's client area.
    POINT origin{0, 0};
    ::ClientToScreen(parent, &origin);
    ::OffsetRect(&rc, origin.x, origin.y);
  }
  std::u16string cls = tmpl.className.empty() ? std::u16string(WC_DIALOG) : tmpl.className;
  HMENU menu = nullptr;
  // A child window has no menu; for it the same CreateWindowEx argument is the control id.
  if (!child && !tmpl.menu.empty()) {
    std::u16string m = tmpl.menu;
    LPCTSTR menuName = m.c_str();
    // A name such as "#101" stands for the numeric resource id 101.
    if (m[0] == u'#') menuName = MAKEINTRESOURCE(std::stoi(std::string(m.begin() + 1, m.end())));
    menu = ::LoadMenu(AfxFindResourceHandle(menuName, RT_MENU), menuName);
  }
  // The hook ties `pDialog` to the window while it is being created. It must come off right after,
  // whether or not creation worked and before the controls below are created.
  if (pDialog) AfxHookWindowCreate(pDialog);
  // Created hidden even if the template says visible, so that the controls and the initial data
  // are in place before anything is drawn.
  HWND dialog = ::CreateWindowEx(tmpl.exStyle, cls.c_str(), tmpl.caption.c_str(), style & ~WS_VISIBLE, rc.left, rc.top,
                                 rc.right - rc.left, rc.bottom - rc.top, parent, menu, AfxGetInstanceHandle(), nullptr);
  if (pDialog) AfxUnhookWindowCreate();
  if (!dialog) {
    // No table entry exists yet to free the font, so it is done by hand. After this point
    // destroying the window frees it through WM_NCDESTROY.
    if (ownsFont) ::DeleteObject(font);
    return nullptr;
  }
  DialogInfo& info = Infos()[dialog];
  info.font = font;
  info.ownsFont = ownsFont;
  info.baseX = bx;
  info.baseY = by;

  for (const DialogItemTemplate& item : tmpl.items) {
    RECT ir{MulDiv(item.x, bx, 4), MulDiv(item.y, by, 8), MulDiv(item.x + item.cx, bx, 4),
            MulDiv(item.y + item.cy, by, 8)};
    // The extra data is passed on as the creation parameter, and the id travels in the menu
    // argument, as is usual for child windows.
    HWND ctl = ::CreateWindowEx(item.exStyle | WS_EX_NOPARENTNOTIFY, item.className.c_str(), item.text.c_str(),
                                item.style | WS_CHILD, ir.left, ir.top, ir.right - ir.left, ir.bottom - ir.top, dialog,
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), AfxGetInstanceHandle(),
                                item.extra.empty() ? nullptr : const_cast<BYTE*>(item.extra.data()));
    if (!ctl) {
      // With DS_NOFAILCREATE a control that cannot be created is left out; otherwise one failure
      // gives up the whole dialog.
      if (style & DS_NOFAILCREATE) continue;
      ::DestroyWindow(dialog);
      return nullptr;
    }
    ::SendMessage(ctl, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // The low four style bits of a button are its type, and 1 is the default push button. If a
    // template has several, the last one counts.
    if (std::u16string_view(item.className).size() == 6 &&
        CString(item.className.c_str()).CompareNoCase(u"Button") == 0 && (item.style & 0x0F) == 0x01)
      info.defId = item.id;
  }
  ::SendMessage(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  HWND first = pv::afx::NextTabItem(dialog, nullptr, false);
  if (::SendMessage(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam) && ::IsWindow(dialog)) {
    // A non-zero answer to WM_INITDIALOG asks for the default focus; zero means that the handler
    // has placed it. The first tab stop is looked up again because the handler may have hidden,
    // disabled or added controls.
    FocusControl(dialog, pv::afx::NextTabItem(dialog, nullptr, false));
  }
  // The handler may have destroyed the dialog, so the handle is tested before it is used further.
  if (!::IsWindow(dialog)) return nullptr;
  if (style & DS_CENTER) CWnd::FromHandle(dialog)->CenterWindow();
  if ((style & WS_VISIBLE) && !(InfoOf(dialog) && InfoOf(dialog)->ended)) {
    ::ShowWindow(dialog, SW_SHOWNORMAL);
    ::UpdateWindow(dialog);
  }
  return dialog;
}

// ---- CDialog ------------------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
END_MESSAGE_MAP()

CDialog::CDialog() = default;
CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCE(nIDTemplate)), m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd) {}
CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd) {}
// By now the derived parts are gone, so overrides in derived classes are not reached by the
// messages that DestroyWindow causes. A class that needs them must destroy the window earlier.
CDialog::~CDialog() {
  if (m_hWnd) DestroyWindow();
}

// A template given to InitModalIndirect takes precedence over the resource name. False means that
// there is no name, or that the resource is missing or cannot be decoded.
BOOL CDialog::LoadTemplate(pv::DialogTemplate* out) const {
  if (m_hasIndirect) {
    *out = m_indirect;
    return TRUE;
  }
  return m_lpszTemplateName && pv::DialogTemplateFromResource(nullptr, m_lpszTemplateName, out);
}

BOOL CDialog::Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd) {
  m_lpszTemplateName = lpszTemplateName;
  // A null parent keeps the one given to the constructor.
  if (pParentWnd) m_pParentWnd = pParentWnd;
  pv::DialogTemplate t;
  if (!LoadTemplate(&t)) return FALSE;
  return pv::CreateDialogFromTemplate(t, HwndOf(m_pParentWnd), this, 0) != nullptr;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) { return Create(MAKEINTRESOURCE(nIDTemplate), pParentWnd); }

BOOL CDialog::CreateIndirect(const pv::DialogTemplate& tmpl, CWnd* pParentWnd) {
  if (pParentWnd) m_pParentWnd = pParentWnd;
  return pv::CreateDialogFromTemplate(tmpl, HwndOf(m_pParentWnd), this, 0) != nullptr;
}

// Keeps a copy for the later DoModal, so the caller's template need not live that long.
BOOL CDialog::InitModalIndirect(const pv::DialogTemplate& tmpl, CWnd* pParentWnd) {
  m_indirect = tmpl;
  m_hasIndirect = true;
  if (pParentWnd) m_pParentWnd = pParentWnd;
  return TRUE;
}

// Returns the value given to EndDialog, IDCANCEL if the session is ending, or -1 if the template
// cannot be loaded or the window cannot be created. The window is gone on return, but the object
// and its exchanged members remain for the caller to read.
INT_PTR CDialog::DoModal() {
  // Nobody is there to answer once the session ends: cancelled, unshown.
  if (pv::SessionEnding()) return IDCANCEL;
  pv::DialogTemplate t;
  if (!LoadTemplate(&t)) return -1;
  CWnd* owner = GetSafeOwner(m_pParentWnd, &m_hWndTop);
  HWND hOwner = HwndOf(owner);
  bool reenable = false;
  // Disabling the owner takes the focus from the window inside it that had
  // it; that window gets it back when the dialog ends.
  const HWND focusBefore = ::GetFocus();
  // An owner that was already disabled, by another modal dialog for instance, is left that way and
  // is not enabled at the end.
  if (hOwner && ::IsWindowEnabled(hOwner)) {
    ::EnableWindow(hOwner, FALSE);
    reenable = true;
  }
  // Must be set before the window is created: OnInitDialog runs during creation and may call
  // EndDialog, which chooses its path by this flag.
  m_bModal = TRUE;
  // Not -1: OnInitDialog may end the dialog with -1 before it shows.
  constexpr int kNotEnded = INT_MIN;
  m_nModalResult = kNotEnded;
  t.style &= ~WS_VISIBLE;
  HWND h = pv::CreateDialogFromTemplate(t, hOwner, this, 0);
  bool endedEarly = m_nModalResult != kNotEnded;  // EndDialog in OnInitDialog: it never shows
  // Replaces the marker, so that a failed creation returns -1 and not INT_MIN.
  if (!endedEarly) m_nModalResult = -1;
  if (h) {
    if (!endedEarly) {
      ::ShowWindow(h, SW_SHOWNORMAL);
      // The owner hears of idle time (WM_ENTERIDLE) unless the template says not to.
      RunModalLoop((t.style & DS_NOIDLEMSG) ? MLF_NOIDLEMSG : 0);
    }
    if (::IsWindow(h))
      ::SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The owner is enabled before the dialog is destroyed. Windows does not activate a disabled
  // window, so in the other order the activation could go to a different program.
  if (reenable) ::EnableWindow(hOwner, TRUE);
  if (hOwner && ::IsWindow(hOwner)) ::SetActiveWindow(hOwner);
  if (m_hWnd) DestroyWindow();
  // The focus goes back if the owner is really the active window and the old control is still
  // visible, enabled and inside it. Otherwise the user, or a command of the dialog, has moved on
  // and is not interrupted.
  if (focusBefore && focusBefore != hOwner && ::IsWindow(focusBefore) && hOwner && ::GetActiveWindow() == hOwner &&
      ::GetAncestor(focusBefore, GA_ROOT) == hOwner && ::IsWindowVisible(focusBefore) && ::IsWindowEnabled(focusBefore))
    ::SetFocus(focusBefore);
  m_bModal = FALSE;
  return m_nModalResult;
}

// Three situations: the modal loop is running and is told to stop; the dialog is modal but still
// in creation, so the result is stored for DoModal to find; or it is modeless and gets hidden, not
// destroyed.
void CDialog::EndDialog(int nResult) {
  if (m_bModal) {
    if (m_nFlags & kContinueModal) EndModalLoop(nResult);
    else m_nModalResult = nResult;
  } else if (m_hWnd) {
    ::EndDialog(m_hWnd, nResult);  // hides a modeless dialog
  }
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) {
  RECT before{};
  ::GetWindowRect(m_hWnd, &before);
  LRESULT result = OnInitDialog();
  // A pop-up dialog that its initialisation did not place is centred on its
  // owner (on the screen without one), as the framework has always done.
  if (::IsWindow(m_hWnd) && !(GetStyle() & (WS_CHILD | WS_VISIBLE))) {
    RECT after{};
    ::GetWindowRect(m_hWnd, &after);
    // The top left corner alone is compared, so a dialog that was just resized in OnInitDialog is
    // still centred, using its new size.
    if (after.left == before.left && after.top == before.top) CenterWindow();
  }
  return result;
}

BOOL CDialog::OnInitDialog() {
  // Texts stored with the template first, so that the data exchange can
  // select among them. Corrupt data ends the dialog (DoModal answers -1).
  if (!ExecuteDlgInit(m_lpszTemplateName)) {
    EndDialog(-1);
    return FALSE;
  }
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  // If an entry is refused, the dialog stays open with the focus on that control.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

// Nothing is read from the controls, so the members keep what they held.
void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
  if (!m_hWnd || pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST) return FALSE;
  return pv::DialogKeyMessage(m_hWnd, pMsg) ? TRUE : FALSE;
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  // Commands and their update requests below 0xF000 are passed on; anything else ends here as not
  // handled.
  if ((nCode != CN_COMMAND && nCode != CN_UPDATE_COMMAND_UI) || nID >= 0xF000) return FALSE;
  // Commands the dialog does not handle go to the application last.
  CWinThread* thread = AfxGetThread();
  return thread && thread->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Runs DoDataExchange in the given direction, TRUE for controls to members, and turns exceptions
// into FALSE. A save is not undone on failure: members exchanged before the refused one already
// have their new values.
BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
  CDataExchange dx(this, bSaveAndValidate);
  try {
    DoDataExchange(&dx);
    return TRUE;
  } catch (CUserException* e) {
    e->Delete();
  } catch (CException* e) {
    e->ReportError();
    e->Delete();
  }
  return FALSE;
}

// A dialog without such a resource is normal and counts as success. FALSE means that the data is
// there but could not be loaded, decoded or added.
BOOL CWnd::ExecuteDlgInit(LPCTSTR lpszResourceName) {
  if (!lpszResourceName || !m_hWnd) return TRUE;
  HINSTANCE module = AfxFindResourceHandle(lpszResourceName, RT_DLGINIT);
  if (!module) return TRUE;
  HRSRC res = ::FindResource(module, lpszResourceName, RT_DLGINIT);
  if (!res) return TRUE;
  const void* data = ::LockResource(::LoadResource(module, res));
  return data ? ExecuteDlgInit(data, ::SizeofResource(module, res)) : FALSE;
}

BOOL CWnd::ExecuteDlgInit(const void* lpResource, DWORD dwSize) {
  std::vector<pv::DialogInitEntry> entries;
  // The whole resource is decoded before the first text is sent, so corrupt data leaves the
  // controls untouched.
  if (!pv::DecodeDialogInitResource(lpResource, dwSize, &entries)) return FALSE;
  for (const pv::DialogInitEntry& e : entries) {
    // Only texts are added; a message of another kind would take its data
    // as a pointer, so it is passed over.
    if (e.message != LB_ADDSTRING && e.message != CB_ADDSTRING) continue;
    HWND item = ::GetDlgItem(m_hWnd, e.controlId);
    if (!item) continue;
    LRESULT r = ::SendMessage(item, e.message, 0, reinterpret_cast<LPARAM>(e.text.c_str()));
    if (r == LB_ERR || r == LB_ERRSPACE) return FALSE;  // the same values for combo boxes
  }
  return TRUE;
}

// ---- CPropertyPage -------------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CPropertyPage, CDialog)
END_MESSAGE_MAP()

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption) : CDialog(nIDTemplate) {
  if (nIDCaption) m_strCaption.LoadString(nIDCaption);
}
CPropertyPage::CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption) : CDialog(lpszTemplateName) {
  if (nIDCaption) m_strCaption.LoadString(nIDCaption);
}

BOOL CPropertyPage::OnSetActive() {
  // The controls were filled when the page was made; later activations
  // show the members again, which may have changed meanwhile.
  if (m_bFirstSetActive) m_bFirstSetActive = FALSE;
  else if (m_hWnd) UpdateData(FALSE);
  return TRUE;
}

// FALSE, when an entry is refused, asks to stay on the page. A page whose window was never created
// has nothing to check.
BOOL CPropertyPage::OnKillActive() { return m_hWnd ? UpdateData(TRUE) : TRUE; }

// ---- CDialogEx -----------------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CDialogEx, CDialog)
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CDialogEx::~CDialogEx() {
  if (m_bAutoDestroyBmp && m_hBkgrBitmap) ::DeleteObject(m_hBkgrBitmap);
}

void CDialogEx::SetBackgroundColor(COLORREF color, BOOL bRepaint) {
  // The old brush is released first, as the same object takes the new one. A colour of -1 leaves
  // it empty, which makes OnEraseBkgnd and OnCtlColor fall back to the standard colours.
  m_brBack.DeleteObject();
  if (color != static_cast<COLORREF>(-1)) m_brBack.CreateSolidBrush(color);
  if (bRepaint && m_hWnd) Invalidate();
}

void CDialogEx::SetBackgroundImage(HBITMAP hBitmap, int, BOOL bAutoDestroy, BOOL bRepaint) {
  // Frees the previous bitmap if the dialog was given charge of it, except when the same handle is
  // set again, which would leave a deleted bitmap in use. The position argument has no name and no
  // effect: the image is drawn at the top left.
  if (m_bAutoDestroyBmp && m_hBkgrBitmap && m_hBkgrBitmap != hBitmap) ::DeleteObject(m_hBkgrBitmap);
  m_hBkgrBitmap = hBitmap;
  m_bAutoDestroyBmp = bAutoDestroy;
  if (bRepaint && m_hWnd) Invalidate();
}

BOOL CDialogEx::OnEraseBkgnd(CDC* pDC) {
  CRect rc;
  GetClientRect(&rc);
  // The colour covers the whole client area before the image goes on top, because the image is
  // drawn at its own size and may leave part of the area free.
  if (m_brBack.m_hObject) {
    pDC->FillRect(&rc, &m_brBack);
  } else {
    pDC->FillSolidRect(&rc, ::GetSysColor(COLOR_3DFACE));
  }
  if (m_hBkgrBitmap) {
    HDC mem = ::CreateCompatibleDC(pDC->m_hDC);
    // The bitmap must be selected out again before the memory DC is deleted, since GDI does not
    // delete a bitmap that is still selected.
    HGDIOBJ old = ::SelectObject(mem, m_hBkgrBitmap);
    BITMAP bm{};
    ::GetObject(m_hBkgrBitmap, sizeof(bm), &bm);
    ::BitBlt(pDC->m_hDC, 0, 0, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
  }
  return TRUE;
}

HBRUSH CDialogEx::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (m_brBack.m_hObject && (nCtlColor == CTLCOLOR_DLG || nCtlColor == CTLCOLOR_STATIC || nCtlColor == CTLCOLOR_BTN)) {
    LOGBRUSH lb{};
    m_brBack.GetLogBrush(&lb);
    // Text is drawn with the background colour behind it, so returning the brush alone would leave
    // boxes of another colour around labels. The brush still belongs to the dialog, and the
    // control must not delete it.
    pDC->SetBkColor(lb.lbColor);
    return static_cast<HBRUSH>(m_brBack.m_hObject);
  }
  return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}
