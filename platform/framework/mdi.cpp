// MDI: the MDI client window (children, activation, the window menu, the
// maximised child's controls in the menu bar, scrolling), CMDIFrameWnd and
// CMDIChildWnd.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/framework/afxdoc.h"
#include "platform/framework/afxstate.h"

// Implements the MDI client as a window class of its own, with frame and child classes that talk
// to it through WM_MDI messages. MDIClientProc keeps the children, the active one and the menu
// state in a per-window record, and changes of activation go through ActivateChild. That tells the
// old and the new child, whose OnMDIActivate may in turn switch the frame's menu with
// WM_MDISETMENU. Children report moves, size changes and new titles back to the client, which then
// brings the window list, the menu bar buttons and the scroll bars up to date. Handlers therefore
// run nested, so state has to be set before messages are sent.
IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

// ---- the MDI client window ---------------------------------------------------------------------------
namespace {

// One record for each client window, made in WM_CREATE and erased in WM_NCDESTROY. It owns none of
// the windows or menus it names, so handles are tested with IsWindow or IsMenu before use.
struct MDIClientState {
  HMENU windowMenu = nullptr;
  // Child i in the list has the id firstChild + i, and so does its item in the window menu.
  UINT firstChild = AFX_IDM_FIRST_MDICHILD;
  // Null while no child is active.
  HWND active = nullptr;
  std::vector<HWND> children;  // creation order, for ids and the window list
  // Counts the children placed by default; taken modulo 8 for their offset.
  int cascadeStep = 0;
  // The frame menu showing a maximised child's system menu and caption
  // buttons, and that child.
  HMENU decorated = nullptr;
  // Set and cleared together with decorated.
  HWND decoratedFor = nullptr;
  // Showing a scroll bar resizes the client area and so sends WM_SIZE, which asks for the same
  // update again; this flag stops the recursion.
  bool updatingScrollBars = false;
};

// Sent by a child frame to its MDI client after it moved or changed size.
constexpr UINT kMdiChildMoved = WM_USER + 0x100;

// Kept per thread, like the windows themselves. Other code here also uses the map to ask whether a
// window is one of these clients. References to a record survive the insertion of others, until
// its own entry is erased.
std::unordered_map<HWND, MDIClientState>& Clients() {
  thread_local std::unordered_map<HWND, MDIClientState> clients;
  return clients;
}

// Drops children that were destroyed or moved to another parent without the client being told. The
// order of the rest is kept, but ids and menu are not touched; RefreshWindowMenu does that.
void PruneChildren(HWND client, MDIClientState& st) {
  std::erase_if(st.children, [&](HWND h) { return !::IsWindow(h) || ::GetParent(h) != client; });
  if (st.active && (!::IsWindow(st.active) || ::GetParent(st.active) != client)) st.active = nullptr;
}

void RefreshWindowMenu(HWND client, MDIClientState& st) {
  PruneChildren(client, st);
  // Renumber the children so that their ids stay consecutive.
  for (size_t i = 0; i < st.children.size(); ++i)
    ::SetWindowLong(st.children[i], GWL_ID, static_cast<LONG>(st.firstChild + i));
  if (!st.windowMenu || !::IsMenu(st.windowMenu)) return;
  int count = ::GetMenuItemCount(st.windowMenu);
  // From the end, so that a deletion does not shift the items still to be looked at. A popup
  // reports the id -1, which is outside the range, and is kept.
  for (int i = count - 1; i >= 0; --i) {
    UINT id = ::GetMenuItemID(st.windowMenu, i);
    if (id >= st.firstChild && id < st.firstChild + 0x100)
      ::DeleteMenu(st.windowMenu, static_cast<UINT>(i), MF_BYPOSITION);
  }
  // Drop a trailing separator we added before.
  count = ::GetMenuItemCount(st.windowMenu);
  if (count > 0 && ::GetMenuItemID(st.windowMenu, count - 1) == 0 &&
      (::GetMenuState(st.windowMenu, static_cast<UINT>(count - 1), MF_BYPOSITION) & MF_SEPARATOR))
    ::DeleteMenu(st.windowMenu, static_cast<UINT>(count - 1), MF_BYPOSITION);
  // An empty list gets no separator either.
  if (st.children.empty()) return;
  ::AppendMenu(st.windowMenu, MF_SEPARATOR, 0, nullptr);
  int shown = 0;
  // Item ids follow the position in the list, not the number shown. With the second of three
  // children hidden, the menu reads 1 and 2 but carries the ids firstChild and firstChild + 2,
  // which still match the child windows.
  for (size_t i = 0; i < st.children.size() && shown < 9; ++i) {
    HWND child = st.children[i];
    // A hidden child is left out but keeps its id; the active one is listed even when hidden.
    if (!::IsWindowVisible(child) && child != st.active) continue;
    CString title;
    CWnd::FromHandle(child)->GetWindowText(title);
    title.Replace(u"&", u"&&");  // a title reads as typed, never as a mnemonic
    CString item;
    // The ampersand makes the digit the mnemonic, so the list stops at nine. The title R&D as the
    // first item becomes "&1 R&&D".
    item.Format(u"&%d %s", ++shown, static_cast<LPCTSTR>(title));
    ::AppendMenu(st.windowMenu, MF_STRING | (child == st.active ? MF_CHECKED : 0), st.firstChild + static_cast<UINT>(i),
                 item);
  }
}

// ---- a maximised child's controls in the frame's menu bar ----
// While the active child is maximised its caption is out of sight, so its
// system menu (its icon, first) and its minimise, restore and close buttons
// (last, at the right edge) join the frame's menu bar.
bool IsCaptionCommand(UINT id) { return id == SC_MINIMIZE || id == SC_RESTORE || id == SC_CLOSE; }

// Takes the added items out of the menu they were put in, which need not be the frame's present
// menu. The record is cleared first, so it is right even if that menu no longer exists.
void RemoveMaxDecoration(MDIClientState& st) {
  HMENU menu = st.decorated;
  st.decorated = nullptr;
  st.decoratedFor = nullptr;
  if (!menu || !::IsMenu(menu)) return;
  // Runs backwards because removing an item shifts those after it.
  for (int i = ::GetMenuItemCount(menu) - 1; i >= 0; --i) {
    MENUITEMINFOW mii{};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_BITMAP | MIIM_ID | MIIM_SUBMENU;
    if (!::GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &mii)) continue;
    // Items are known by bitmap and id, not by remembered positions, as the menu may have gained
    // or lost items since. An ordinary item that merely shares an id with a caption button stays.
    bool system = i == 0 && mii.hbmpItem == HBMMENU_SYSTEM;
    bool button = IsCaptionCommand(mii.wID) && !mii.hSubMenu &&
                  (mii.hbmpItem == HBMMENU_MBAR_MINIMIZE || mii.hbmpItem == HBMMENU_MBAR_RESTORE ||
                   mii.hbmpItem == HBMMENU_MBAR_CLOSE);
    // Removed, not deleted: the system menu stays the child's.
    if (system || button) ::RemoveMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
  }
}

void UpdateMaxDecoration(HWND client, MDIClientState& st) {
  HWND frame = ::GetParent(client);
  HMENU menu = frame ? ::GetMenu(frame) : nullptr;
  // The child to decorate for: the active one, if it is maximised and the frame has a menu.
  // Otherwise null, which means the decoration has to go.
  HWND want = st.active && ::IsWindow(st.active) && ::IsZoomed(st.active) && menu ? st.active : nullptr;
  // This runs after nearly every change, so it returns when menu and child are both as before;
  // that avoids rebuilding and redrawing the menu bar.
  if (st.decorated == (want ? menu : nullptr) && st.decoratedFor == want) return;
  RemoveMaxDecoration(st);
  if (want) {
    // FALSE returns the child's own system menu, not a copy to be freed here. That is why the item
    // must later be removed and not deleted, which would destroy the popup.
    HMENU sys = ::GetSystemMenu(want, FALSE);
    ::InsertMenuW(menu, 0, MF_BYPOSITION | MF_POPUP | MF_BITMAP, reinterpret_cast<UINT_PTR>(sys),
                  reinterpret_cast<LPCWSTR>(HBMMENU_SYSTEM));
    MENUITEMINFOW mii{};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_DATA;
    mii.dwItemData = reinterpret_cast<ULONG_PTR>(want);  // whose icon the item shows
    ::SetMenuItemInfoW(menu, 0, TRUE, &mii);
    ::AppendMenuW(menu, MF_BITMAP | MF_RIGHTJUSTIFY, SC_MINIMIZE, reinterpret_cast<LPCWSTR>(HBMMENU_MBAR_MINIMIZE));
    ::AppendMenuW(menu, MF_BITMAP, SC_RESTORE, reinterpret_cast<LPCWSTR>(HBMMENU_MBAR_RESTORE));
    ::AppendMenuW(menu, MF_BITMAP, SC_CLOSE, reinterpret_cast<LPCWSTR>(HBMMENU_MBAR_CLOSE));
    st.decorated = menu;
    st.decoratedFor = want;
  }
  // Changes to a menu bar do not show until it is redrawn.
  if (frame) ::DrawMenuBar(frame);
}

// A maximised child keeps its client area exactly over the client's, also
// when that changes size (the frame resized, the scroll bars went).
void FitMaximizedChild(HWND client, MDIClientState& st) {
  for (HWND h : st.children) {
    if (!::IsWindow(h) || !::IsZoomed(h)) continue;
    // The child's client area is mapped to the screen so that it can be compared with its window
    // rectangle; the differences are the widths of its borders and caption.
    RECT view{}, wr{}, cr{};
    ::GetClientRect(client, &view);
    ::GetWindowRect(h, &wr);
    ::GetClientRect(h, &cr);
    ::MapWindowPoints(h, nullptr, reinterpret_cast<POINT*>(&cr), 2);
    // The view grown by the child's borders. With 4 pixels at the sides and bottom, 27 on top and
    // a view of 800 x 600, the window goes to (-4, -27, 804, 604), so its borders and caption fall
    // outside the view.
    RECT want{view.left - (cr.left - wr.left), view.top - (cr.top - wr.top), view.right + (wr.right - cr.right),
              view.bottom + (wr.bottom - cr.bottom)};
    RECT now = wr;
    ::MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&now), 2);
    // Moving the child makes it report back to the client, so a child that already fits is left
    // alone.
    if (!::EqualRect(&now, &want))
      ::SetWindowPos(h, nullptr, want.left, want.top, want.right - want.left, want.bottom - want.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// ---- the client's scroll bars ----
// They show only while a child lies partly out of view (never while one is
// maximised); scrolling moves the children. The client's own coordinates are
// always the view, so the position is 0 and the range runs from the
// outermost child edges.
void UpdateClientScrollBars(HWND client, MDIClientState& st) {
  if (st.updatingScrollBars) return;
  st.updatingScrollBars = true;
  // Twice: showing one bar narrows the view and may call for the other.
  for (int pass = 0; pass < 2; ++pass) {
    // Read anew in each pass, since the bars set in the first one may have changed the view.
    RECT view{};
    ::GetClientRect(client, &view);
    // Starts from the view, so the range includes it even when the children all lie to one side.
    RECT all = view;
    bool maximised = false;
    for (HWND h : st.children) {
      if (!::IsWindow(h) || !::IsWindowVisible(h)) continue;
      maximised |= ::IsZoomed(h) != FALSE;
      RECT r{};
      ::GetWindowRect(h, &r);
      ::MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&r), 2);
      ::UnionRect(&all, &all, &r);
    }
    // Sets up one bar, or hides it. With a view of 0 to 400 and a child reaching to 500, the range
    // is 0 to 499 with a page of 400, so the furthest position is 100, just enough to bring the
    // child's edge in.
    auto set = [&](int bar, LONG lo, LONG hi, LONG page, LONG viewLo, LONG viewHi) {
      bool need = !maximised && (lo < viewLo || hi > viewHi);
      if (need) {
        SCROLLINFO si{};
        si.cbSize = sizeof(si);
        si.fMask = SIF_ALL;
        si.nMin = lo;
        // The scroll range includes its last value, while hi is one past the edge.
        si.nMax = hi - 1;
        si.nPage = static_cast<UINT>(page);
        si.nPos = 0;
        ::SetScrollInfo(client, bar, &si, TRUE);
      }
      ::ShowScrollBar(client, bar, need);
    };
    set(SB_HORZ, all.left, all.right, view.right - view.left, view.left, view.right);
    set(SB_VERT, all.top, all.bottom, view.bottom - view.top, view.top, view.bottom);
  }
  // Comes after the bars, when the view has its final size, and still under the guard, as moving a
  // child asks for this update again.
  FitMaximizedChild(client, st);
  st.updatingScrollBars = false;
}

// Turns a scroll request into a move of the children. Since the client has no scrolled origin, the
// children's own positions hold the scroll state.
void ScrollClient(HWND client, MDIClientState& st, int bar, int code) {
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_ALL;
  if (!::GetScrollInfo(client, bar, &si)) return;
  const std::optional<int> pos = pv::afx::ScrollRequestPosition(si, code, 16);
  if (!pos) return;
  // A request for position 100 from 0 moves the children 100 to the left. Once the bars are worked
  // out again, a child that stood at 0 puts the start of the range at -100 and the position is 0
  // again.
  int delta = *pos - si.nPos;
  if (!delta) return;
  ::ScrollWindowEx(client, bar == SB_HORZ ? -delta : 0, bar == SB_VERT ? -delta : 0, nullptr, nullptr, nullptr, nullptr,
                   SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
  if (code != SB_THUMBTRACK) UpdateClientScrollBars(client, st);
}

// Makes child the active one, or none if it is null, and does all that follows from it: messages
// to both children, z-order, focus, window list, menu bar and scroll bars.
void ActivateChild(HWND client, MDIClientState& st, HWND child) {
  PruneChildren(client, st);
  HWND old = st.active;
  if (child == old) {
    // Already active (a click inside it asks again): the focus stays on the
    // field it is in.
    HWND focus = ::GetFocus();
    // Focus moves only when it is outside the child. This is also where the nested requests end
    // that a child sends back while it is being raised or focused.
    if (child && (!focus || (focus != child && !::IsChild(child, focus)))) ::SetFocus(child);
    return;
  }
  // Set before any message goes out: handlers that ask for the active child must see the new one,
  // and a nested request for the same child then returns early above.
  st.active = child;
  // A maximised child hands its state on to the one activated after it.
  if (old && ::IsWindow(old) && ::IsZoomed(old) && child && !::IsZoomed(child)) {
    ::ShowWindow(child, SW_SHOWMAXIMIZED);
    ::ShowWindow(old, SW_RESTORE);
  }
  // The old child hears first. Both get the same pair of handles, so a child tells from its own
  // handle whether it is losing or gaining activation.
  if (old && ::IsWindow(old)) {
    ::SendMessage(old, WM_NCACTIVATE, FALSE, 0);
    ::SendMessage(old, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
  }
  if (child) {
    ::SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Its caption looks active while the frame's does.
    WINDOWINFO fi{};
    fi.cbSize = sizeof(fi);
    HWND frame = ::GetParent(client);
    bool frameActive = frame && ::GetWindowInfo(frame, &fi) && (fi.dwWindowStatus & WS_ACTIVECAPTION);
    ::SendMessage(child, WM_NCACTIVATE, frameActive ? TRUE : FALSE, 0);
    ::SendMessage(child, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
    // Read again here, because the child's WM_MDIACTIVATE handler may already have put the focus
    // on a control inside it.
    HWND focus = ::GetFocus();
    if (!focus || !::IsChild(child, focus)) ::SetFocus(child);
  }
  // Activation may have changed the frame's menu, so the list and buttons are brought up to date
  // on whichever menu is there now.
  RefreshWindowMenu(client, st);
  UpdateMaxDecoration(client, st);
  UpdateClientScrollBars(client, st);
}

// Cascade and tile, as Windows arranges document windows. The children
// taken are the visible, not minimised ones (with MDITILE_SKIPDISABLED the
// enabled ones), in z-order; a maximised one is restored first. Minimised
// children are lined up along the bottom first and the rest keep clear of
// their row.
void ArrangeChildren(HWND client, MDIClientState& st, bool cascade, UINT how) {
  PruneChildren(client, st);
  std::vector<HWND> taken;  // top first
  bool iconic = false;
  for (HWND h = ::GetWindow(client, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    // The walk sees all child windows of the client; those not on the list are no document windows
    // and are left alone.
    if (std::find(st.children.begin(), st.children.end(), h) == st.children.end() || !::IsWindowVisible(h)) continue;
    if (::IsIconic(h)) {
      iconic = true;
      continue;
    }
    if ((how & MDITILE_SKIPDISABLED) && !::IsWindowEnabled(h)) continue;
    taken.push_back(h);
  }
  // Done after the walk, since restoring a window could change the z-order being followed.
  for (HWND h : taken)
    if (::IsZoomed(h)) ::ShowWindow(h, SW_RESTORE);
  if (iconic) ::ArrangeIconicWindows(client);
  RECT rc{};
  ::GetClientRect(client, &rc);
  // Keeps the row of icons free, but leaves at least one pixel of height so that the sizes below
  // stay positive.
  if (iconic) rc.bottom = std::max<LONG>(rc.top + 1, rc.bottom - ::GetSystemMetrics(SM_CYMINSPACING));
  int n = static_cast<int>(taken.size());
  int cw = rc.right - rc.left, ch = rc.bottom - rc.top;
  if (cascade) {
    // Bottom window first at the top-left corner, each next one a caption
    // lower and to the right, the top one (the active child) last, in front.
    int step = ::GetSystemMetrics(SM_CYCAPTION) + ::GetSystemMetrics(SM_CYFRAME) - 1;
    // How many steps fit in a third of the height. With a step of 26 and an area of 800 x 600, 600
    // / 78 gives 7 places, and each window is 800 - 7 * 26 = 618 wide and 418 high. The eighth
    // stands at offset 182 and ends exactly at the edge.
    int places = std::max(1, ch / (3 * step));
    // A small client does not push windows below the minimum tracking size; they then reach past
    // the edge.
    int cx = std::max(cw - places * step, ::GetSystemMetrics(SM_CXMINTRACK));
    int cy = std::max(ch - places * step, ::GetSystemMetrics(SM_CYMINTRACK));
    for (int i = 0; i < n; ++i) {
      // The list runs from the top down, so it is read from its end to place the bottom window
      // first.
      HWND h = taken[static_cast<size_t>(n - 1 - i)];
      // With 7 places the offsets repeat after eight windows; the ninth is back in the corner.
      int at = step * (i % (places + 1));
      ::SetWindowPos(h, HWND_TOP, rc.left + at, rc.top + at, cx, cy, SWP_NOACTIVATE);
    }
  } else if (n > 0) {
    // A grid: columns of rows (MDITILE_HORIZONTAL: rows of columns), the
    // last column taking what is left.
    int rows = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(n))));
    // Seven windows give 2 rows and 3 columns, filled with 2, 2 and 3 windows. Swapped for
    // horizontal tiling, that is 3 rows and 2 columns, with 3 and 4. As rows is at most n, columns
    // is at least 1 and can be divided by.
    int columns = n / rows;
    if (how & MDITILE_HORIZONTAL) std::swap(rows, columns);
    int xsize = cw / columns, x = rc.left, i = 0;
    for (int c = 1; c <= columns && i < n; ++c) {
      // The last column takes the windows left over by the division. In the same way the last
      // column and the bottom window take the spare pixels: 800 over three columns is 266, 266 and
      // 268.
      int inColumn = c == columns ? n - i : rows;
      int ysize = ch / inColumn, y = rc.top;
      for (int r = 1; r <= inColumn && i < n; ++r, ++i) {
        ::SetWindowPos(taken[static_cast<size_t>(i)], nullptr, x, y, c == columns ? rc.right - x : xsize,
                       r == inColumn ? rc.bottom - y : ysize, SWP_NOZORDER | SWP_NOACTIVATE);
        y += ysize;
      }
      x += xsize;
    }
  }
  UpdateMaxDecoration(client, st);
  UpdateClientScrollBars(client, st);
}

// Steps through the visible children in creation order, not z-order, and wraps at both ends. A
// lone child is its own neighbour; if from is not among the visible ones the first is returned,
// and null if none is visible.
HWND NextChild(MDIClientState& st, HWND from, bool previous) {
  std::vector<HWND> order;
  for (HWND h : st.children)
    if (::IsWindowVisible(h)) order.push_back(h);
  if (order.empty()) return nullptr;
  auto it = std::find(order.begin(), order.end(), from);
  if (it == order.end()) return order.front();
  size_t i = static_cast<size_t>(it - order.begin()), n = order.size();
  // Adding n before subtracting keeps the unsigned index from going below zero: from 0 of 3,
  // backwards is (0 + 3 - 1) % 3 = 2.
  return order[previous ? (i + n - 1) % n : (i + 1) % n];
}

// The first switch handles the messages that make and drop the record; the second needs one.
// Messages that come before WM_CREATE or after WM_NCDESTROY find no record and get the default
// handling.
LRESULT MDIClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: {
      auto* cs = reinterpret_cast<LPCREATESTRUCT>(lParam);
      MDIClientState st;
      // Without creation data the record keeps its defaults: no window menu, and ids from
      // AFX_IDM_FIRST_MDICHILD.
      if (auto* ccs = static_cast<CLIENTCREATESTRUCT*>(cs->lpCreateParams)) {
        st.windowMenu = static_cast<HMENU>(ccs->hWindowMenu);
        st.firstChild = ccs->idFirstChild;
      }
      Clients()[hwnd] = st;
      return 0;
    }
    case WM_NCDESTROY:
      // The frame's menu may outlive the client, so the items added for a maximised child come off
      // while the record still says where they are.
      if (auto it = Clients().find(hwnd); it != Clients().end()) RemoveMaxDecoration(it->second);
      Clients().erase(hwnd);
      return ::DefWindowProc(hwnd, msg, wParam, lParam);
    default:
      break;
  }
  auto it = Clients().find(hwnd);
  if (it == Clients().end()) return ::DefWindowProc(hwnd, msg, wParam, lParam);
  // Refers into the map and holds until WM_NCDESTROY erases the entry, also across nested messages
  // that use the same record.
  MDIClientState& st = it->second;
  switch (msg) {
    case WM_MDICREATE: {
      auto* mcs = reinterpret_cast<LPMDICREATESTRUCT>(lParam);
      // Pruned first so that the size of the list gives the next free id below.
      PruneChildren(hwnd, st);
      RECT client{};
      ::GetClientRect(hwnd, &client);
      int x = mcs->x, y = mcs->y, cx = mcs->cx, cy = mcs->cy;
      // Only x is tested: a default x replaces y as well.
      if (x == CW_USEDEFAULT) {
        // Cascade: each new child a caption lower.
        int step = ::GetSystemMetrics(SM_CYCAPTION) + ::GetSystemMetrics(SM_CYFRAME);
        // Eight places, then back to the corner: with a step of 27 the second child stands at (27,
        // 27) and the ninth at (0, 0).
        int n = st.cascadeStep++ % 8;
        x = y = n * step;
      }
      // Zero and negative sizes count as default too: three quarters of the client, but not less
      // than a fixed minimum.
      if (cx == CW_USEDEFAULT || cx <= 0) cx = std::max<int>(100, (client.right - client.left) * 3 / 4);
      if (cy == CW_USEDEFAULT || cy <= 0) cy = std::max<int>(80, (client.bottom - client.top) * 3 / 4);
      DWORD style = mcs->style | WS_CHILD | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU;
      // A new child opens maximised when asked to, or when the active one is maximised.
      bool maximize = (style & WS_MAXIMIZE) != 0 || (st.active && ::IsZoomed(st.active));
      // Both are held back so that the child is created hidden and at normal size; it is shown
      // below, once it is on the list.
      style &= ~(WS_MAXIMIZE | WS_VISIBLE);
      UINT id = st.firstChild + static_cast<UINT>(st.children.size());
      HWND child = ::CreateWindowEx(WS_EX_MDICHILD, mcs->szClass, mcs->szTitle, style, x, y, cx, cy, hwnd,
                                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                                    static_cast<HINSTANCE>(mcs->hOwner), mcs);
      // Nothing has been added to the list yet, so a failed creation needs no undoing apart from
      // the cascade count.
      if (!child) return 0;
      // Must come before ShowWindow: the child's size change asks for a menu refresh, which works
      // from this list.
      st.children.push_back(child);
      if (mcs->style & WS_VISIBLE || maximize) ::ShowWindow(child, maximize ? SW_SHOWMAXIMIZED : SW_SHOW);
      // The new child becomes active even if it was not asked to be visible.
      ActivateChild(hwnd, st, child);
      return reinterpret_cast<LRESULT>(child);
    }
    case WM_MDIDESTROY: {
      HWND child = reinterpret_cast<HWND>(wParam);
      // Activation is passed on while the child still exists, so it gets its deactivation message.
      // If it was the only visible one, NextChild gives it back and no child is made active.
      if (child == st.active) {
        HWND next = NextChild(st, child, false);
        ActivateChild(hwnd, st, next == child ? nullptr : next);
      }
      // The menu bar holds this child's system menu, which goes away with the window, so it has to
      // be removed before.
      if (st.decoratedFor == child) RemoveMaxDecoration(st);
      ::DestroyWindow(child);
      PruneChildren(hwnd, st);
      // Reached with children left when, for instance, the rest are hidden: the one created last
      // becomes active.
      if (!st.active && !st.children.empty()) ActivateChild(hwnd, st, st.children.back());
      RefreshWindowMenu(hwnd, st);
      UpdateClientScrollBars(hwnd, st);
      return 0;
    }
    case WM_MDIACTIVATE:
      ActivateChild(hwnd, st, reinterpret_cast<HWND>(wParam));
      return 0;
    case WM_MDIGETACTIVE:
      PruneChildren(hwnd, st);
      // The answer about the maximised state is optional; lParam may be null.
      if (lParam) *reinterpret_cast<BOOL*>(lParam) = st.active && ::IsZoomed(st.active);
      return reinterpret_cast<LRESULT>(st.active);
    case WM_MDINEXT: {
      // A zero wParam means starting from the active child; a nonzero lParam goes backwards.
      HWND from = wParam ? reinterpret_cast<HWND>(wParam) : st.active;
      ActivateChild(hwnd, st, NextChild(st, from, lParam != 0));
      return 0;
    }
    case WM_MDIMAXIMIZE:
      ::ShowWindow(reinterpret_cast<HWND>(wParam), SW_SHOWMAXIMIZED);
      // Looks at the active child only, so maximising another one leaves the menu bar as it is
      // until that one is activated.
      UpdateMaxDecoration(hwnd, st);
      UpdateClientScrollBars(hwnd, st);
      return 0;
    case WM_MDIRESTORE:
      ::ShowWindow(reinterpret_cast<HWND>(wParam), SW_RESTORE);
      UpdateMaxDecoration(hwnd, st);
      UpdateClientScrollBars(hwnd, st);
      return 0;
    // A moved child and a resized client need the same work. WM_SIZE goes on to the default
    // procedure as well, the private message does not.
    case kMdiChildMoved:
    case WM_SIZE:
      UpdateClientScrollBars(hwnd, st);
      return msg == WM_SIZE ? ::DefWindowProc(hwnd, msg, wParam, lParam) : 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
      ScrollClient(hwnd, st, msg == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wParam));
      return 0;
    case WM_MDICASCADE:
    case WM_MDITILE:
      ArrangeChildren(hwnd, st, msg == WM_MDICASCADE, static_cast<UINT>(wParam));
      return TRUE;
    case WM_MDIICONARRANGE:
      ::ArrangeIconicWindows(hwnd);
      return 0;
    case WM_MDISETMENU: {
      HWND frame = ::GetParent(hwnd);
      HMENU old = ::GetMenu(frame);
      // The old menu may be shown again later, so the child's buttons are taken off before it is
      // replaced. UpdateMaxDecoration below puts them on the new one.
      if (wParam && reinterpret_cast<HMENU>(wParam) != old) RemoveMaxDecoration(st);
      // A null menu leaves the frame's menu as it is; the same holds for the window menu in
      // lParam.
      if (wParam) ::SetMenu(frame, reinterpret_cast<HMENU>(wParam));
      if (lParam) {
        // Move the window list to the new window menu.
        HMENU oldWindowMenu = st.windowMenu;
        if (oldWindowMenu != reinterpret_cast<HMENU>(lParam) && oldWindowMenu && ::IsMenu(oldWindowMenu)) {
          std::vector<HWND> keep;
          st.windowMenu = oldWindowMenu;
          // With the list swapped out for an empty one, the refresh just strips the old menu and
          // adds nothing. The swap back must follow before the new menu is filled.
          keep.swap(st.children);
          RefreshWindowMenu(hwnd, st);
          keep.swap(st.children);
        }
        st.windowMenu = reinterpret_cast<HMENU>(lParam);
      }
      RefreshWindowMenu(hwnd, st);
      UpdateMaxDecoration(hwnd, st);
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_MDIREFRESHMENU:
      RefreshWindowMenu(hwnd, st);
      UpdateMaxDecoration(hwnd, st);
      // Sent by children after a change of size, title or activation. The result is the frame's
      // current menu.
      return reinterpret_cast<LRESULT>(::GetMenu(::GetParent(hwnd)));
    case WM_ERASEBKGND: {
      RECT rc{};
      ::GetClientRect(hwnd, &rc);
      ::FillRect(reinterpret_cast<HDC>(wParam), &rc, ::GetSysColorBrush(COLOR_APPWORKSPACE));
      // Nonzero tells the system that the background is done.
      return 1;
    }
    case WM_SETFOCUS:
      // The client does not keep the focus itself while a child is active; this is the second half
      // of the way from the frame to the child.
      if (st.active && ::IsWindow(st.active)) ::SetFocus(st.active);
      return 0;
    default:
      return ::DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

void PvRegisterMDIClientClass() {
  WNDCLASSW wc{};
  // Each frame calls this before it makes its client, so an already registered class is left as it
  // is.
  if (::GetClassInfo(nullptr, PV_MDICLIENT_CLASS, &wc)) return;
  wc.lpfnWndProc = &MDIClientProc;
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = PV_MDICLIENT_CLASS;
  ::RegisterClass(&wc);
}

// ---- CMDIFrameWnd ------------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
ON_WM_SIZE()
ON_WM_DESTROY()
ON_COMMAND_EX(ID_WINDOW_ARRANGE, OnMDIWindowCmd)
ON_COMMAND_EX(ID_WINDOW_CASCADE, OnMDIWindowCmd)
ON_COMMAND_EX(ID_WINDOW_TILE_HORZ, OnMDIWindowCmd)
ON_COMMAND_EX(ID_WINDOW_TILE_VERT, OnMDIWindowCmd)
ON_UPDATE_COMMAND_UI(ID_WINDOW_ARRANGE, OnUpdateMDIWindowCmd)
ON_UPDATE_COMMAND_UI(ID_WINDOW_CASCADE, OnUpdateMDIWindowCmd)
ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_HORZ, OnUpdateMDIWindowCmd)
ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_VERT, OnUpdateMDIWindowCmd)
ON_COMMAND(ID_WINDOW_NEW, OnWindowNew)
END_MESSAGE_MAP()

BOOL CMDIFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
  if (!CFrameWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext)) return FALSE;
  // Kept as the menu to go back to when no child is active any more.
  m_hMenuDefault = ::GetMenu(m_hWnd);
  return TRUE;
}

BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext*) {
  CMenu* menu = nullptr;
  // The wrapper may be a temporary one from the handle map; it is used within this call and not
  // stored.
  if (lpcs->hMenu) menu = CMenu::FromHandle(GetWindowMenuPopup(lpcs->hMenu));
  return CreateClient(lpcs, menu);
}

BOOL CMDIFrameWnd::CreateClient(LPCREATESTRUCT, CMenu* pWindowMenu) {
  PvRegisterMDIClientClass();
  // OnCommand recognises window list commands by the same first id, so the two must agree.
  CLIENTCREATESTRUCT ccs{pWindowMenu ? static_cast<HANDLE>(pWindowMenu->m_hMenu) : nullptr, AFX_IDM_FIRST_MDICHILD};
  DWORD exStyle = WS_EX_CLIENTEDGE;
  // Created with no size; RecalcLayout gives it its place as the frame's first pane.
  m_hWndMDIClient = ::CreateWindowEx(
      exStyle, PV_MDICLIENT_CLASS, nullptr,
      WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_HSCROLL | WS_VSCROLL, 0, 0, 0, 0, m_hWnd,
      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(AFX_IDW_PANE_FIRST)), AfxGetInstanceHandle(), &ccs);
  return m_hWndMDIClient != nullptr;
}

HMENU CMDIFrameWnd::GetWindowMenuPopup(HMENU hMenuBar) {
  if (!hMenuBar) return nullptr;
  // The popup whose items include a window command, else the last but one
  // (the window menu sits before Help).
  int n = ::GetMenuItemCount(hMenuBar);
  // Searched from the right, so the rightmost popup with a window command wins. Only the popup's
  // direct items are looked at.
  for (int i = n - 1; i >= 0; --i) {
    HMENU sub = ::GetSubMenu(hMenuBar, i);
    if (!sub) continue;
    int m = ::GetMenuItemCount(sub);
    for (int j = 0; j < m; ++j) {
      UINT id = ::GetMenuItemID(sub, j);
      if (id >= ID_WINDOW_NEW && id <= ID_WINDOW_SPLIT) return sub;
    }
  }
  // Passed to WM_MDISETMENU, a null popup leaves the present window menu in use.
  return nullptr;
}

void CMDIFrameWnd::OnDestroy() {
  // Cleared before the base class runs. The frame hears WM_DESTROY before its child windows go, so
  // whatever asks for the active child from then on gets null.
  m_hWndMDIClient = nullptr;
  CFrameWnd::OnDestroy();
}

void CMDIFrameWnd::OnSize(UINT nType, int, int) {
  // The client is laid out by RecalcLayout, never by the default procedure.
  if (nType != SIZE_MINIMIZED) RecalcLayout();
}

void CMDIFrameWnd::RecalcLayout(BOOL bNotify) { CFrameWnd::RecalcLayout(bNotify); }

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* pbMaximized) const {
  // Before the client exists and after the frame's destruction begins there is no active child;
  // the flag is still filled in for the caller.
  if (!m_hWndMDIClient) {
    if (pbMaximized) *pbMaximized = FALSE;
    return nullptr;
  }
  HWND h =
      reinterpret_cast<HWND>(::SendMessage(m_hWndMDIClient, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(pbMaximized)));
  // Null as well if the active window is not attached to a CMDIChildWnd.
  return dynamic_cast<CMDIChildWnd*>(FromHandlePermanent(h));
}

void CMDIFrameWnd::MDIActivate(CWnd* pWndActivate) {
  ::SendMessage(m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(HwndOf(pWndActivate)), 0);
}
void CMDIFrameWnd::MDIMaximize(CWnd* pWnd) {
  ::SendMessage(m_hWndMDIClient, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(HwndOf(pWnd)), 0);
}
void CMDIFrameWnd::MDIRestore(CWnd* pWnd) {
  ::SendMessage(m_hWndMDIClient, WM_MDIRESTORE, reinterpret_cast<WPARAM>(HwndOf(pWnd)), 0);
}
void CMDIFrameWnd::MDINext() { ::SendMessage(m_hWndMDIClient, WM_MDINEXT, 0, 0); }
void CMDIFrameWnd::MDIPrev() { ::SendMessage(m_hWndMDIClient, WM_MDINEXT, 0, 1); }
void CMDIFrameWnd::MDICascade(int nType) {
  ::SendMessage(m_hWndMDIClient, WM_MDICASCADE, static_cast<WPARAM>(nType), 0);
}
void CMDIFrameWnd::MDITile(int nType) { ::SendMessage(m_hWndMDIClient, WM_MDITILE, static_cast<WPARAM>(nType), 0); }
void CMDIFrameWnd::MDIIconArrange() { ::SendMessage(m_hWndMDIClient, WM_MDIICONARRANGE, 0, 0); }

CMenu* CMDIFrameWnd::MDISetMenu(CMenu* pFrameMenu, CMenu* pWindowMenu) {
  HMENU old = reinterpret_cast<HMENU>(::SendMessage(
      m_hWndMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(pFrameMenu ? pFrameMenu->m_hMenu : nullptr),
      reinterpret_cast<LPARAM>(pWindowMenu ? pWindowMenu->m_hMenu : nullptr)));
  DrawMenuBar();
  // May be a temporary object, which goes at the next cleanup of temporaries, so callers should
  // keep the handle and not the pointer.
  return CMenu::FromHandle(old);
}

BOOL CMDIFrameWnd::CreateNewChild(CRuntimeClass* pClass, UINT nResource, HMENU hMenu, HACCEL hAccel) {
  auto* child = dynamic_cast<CMDIChildWnd*>(pClass->CreateObject());
  if (!child) return FALSE;
  // Has to come before LoadFrame, because creation already activates the child.
  child->SetHandles(hMenu, hAccel);
  // The child is not deleted here on failure: its Create calls PostNcDestroy, on which the
  // clean-up of a failed frame rests.
  if (!child->LoadFrame(nResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, this, nullptr)) return FALSE;
  child->InitialUpdateFrame(nullptr, TRUE);
  return TRUE;
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame() {
  CMDIChildWnd* child = MDIGetActive();
  return child ? static_cast<CFrameWnd*>(child) : this;
}

CDocument* CMDIFrameWnd::GetActiveDocument() {
  CMDIChildWnd* child = MDIGetActive();
  return child ? child->GetActiveDocument() : CFrameWnd::GetActiveDocument();
}

HACCEL CMDIFrameWnd::GetDefaultAccelerator() {
  CMDIChildWnd* child = MDIGetActive();
  // The child's table takes the place of the frame's; the two are not merged.
  if (child && child->m_hAccelTable) return child->m_hAccelTable;
  return m_hAccelTable;
}

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
  if (!(GetStyle() & FWS_ADDTOTITLE)) return;
  BOOL maximized = FALSE;
  CMDIChildWnd* child = MDIGetActive(&maximized);
  // A child being made (its view made, none active yet) is named by its
  // initial update, straight after: the title goes there directly, not
  // through the bare name on the way.
  if (bAddToTitle && child && !child->GetActiveView() && child->GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE))
    return;
  CDocument* doc = child ? child->GetActiveDocument() : nullptr;
  if (bAddToTitle && child && doc) {
    CString name = doc->GetTitle();
    // The frame borrows the child's window number for the length of the call and must get its own
    // back.
    int saved = m_nWindow;
    m_nWindow = child->m_nWindow;
    UpdateFrameTitleForDocument(name);
    m_nWindow = saved;
  } else if (bAddToTitle && child) {
    // A child without a document is named by its window text; an empty one counts as no name.
    CString title;
    child->GetWindowText(title);
    UpdateFrameTitleForDocument(title.IsEmpty() ? nullptr : static_cast<LPCTSTR>(title));
  } else {
    UpdateFrameTitleForDocument(nullptr);
  }
}

BOOL CMDIFrameWnd::PreTranslateMessage(MSG* pMsg) {
  if (CFrameWnd::PreTranslateMessage(pMsg)) return TRUE;
  // The MDI keys come last, so that accelerators may take them, and not
  // while a modal window has disabled the frame.
  if ((pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN) && m_hWndMDIClient && ::IsWindowEnabled(m_hWnd))
    return TranslateMDISysAccel(m_hWndMDIClient, pMsg);
  return FALSE;
}

BOOL TranslateMDISysAccel(HWND hWndClient, LPMSG lpMsg) {
  if (!lpMsg || (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN)) return FALSE;
  // Clients of another thread are not in this map and are refused.
  if (!hWndClient || !Clients().count(hWndClient)) return FALSE;
  // Ctrl has to be down and Alt up; the top bit of GetKeyState means pressed.
  if (!(::GetKeyState(VK_CONTROL) & 0x8000) || (::GetKeyState(VK_MENU) & 0x8000)) return FALSE;
  UINT vk = static_cast<UINT>(lpMsg->wParam);
  if (vk != VK_F4 && vk != VK_F6 && vk != VK_TAB) return FALSE;
  HWND active = reinterpret_cast<HWND>(::SendMessage(hWndClient, WM_MDIGETACTIVE, 0, 0));
  if (!active || !::IsWindowEnabled(active)) return FALSE;
  if (vk == VK_F4) {
    ::SendMessage(active, WM_SYSCOMMAND, SC_CLOSE, 0);
  } else {
    // Ctrl+F4 has been dealt with, so the key is F6 or Tab; Shift reverses the direction.
    bool previous = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
    ::SendMessage(hWndClient, WM_MDINEXT, reinterpret_cast<WPARAM>(active), previous ? 1 : 0);
  }
  return TRUE;
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The active child (its view, document, template, itself, the
  // application) first, then this frame.
  if (CMDIChildWnd* child = MDIGetActive(); child && child->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CMDIFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  // A zero lParam means a menu or accelerator, not a control. System commands such as SC_CLOSE
  // start at 0xF000.
  if (lParam == 0 && id >= 0xF000) {
    // The system menu and caption buttons of a maximised child on the menu bar.
    BOOL maximized = FALSE;
    if (CMDIChildWnd* child = MDIGetActive(&maximized); child && maximized) {
      // Passed on as a system command, so the child reacts as if its own caption had been used.
      // Without a maximised child the id goes on to the normal handling.
      child->SendMessage(WM_SYSCOMMAND, id, 0);
      return TRUE;
    }
  }
  // The same range of 0x100 ids that RefreshWindowMenu uses for the list. Ids match because it
  // renumbers the windows along with the items: the first id plus 2 is the third child.
  if (lParam == 0 && id >= AFX_IDM_FIRST_MDICHILD && id < AFX_IDM_FIRST_MDICHILD + 0x100 && m_hWndMDIClient) {
    // The window list: activate that child.
    HWND child = ::GetDlgItem(m_hWndMDIClient, static_cast<int>(id));
    if (child) {
      ::SendMessage(m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
      return TRUE;
    }
  }
  return CFrameWnd::OnCommand(wParam, lParam);
}

LRESULT CMDIFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The client passes the focus on to its active child, so a frame that is activated again returns
  // to the document.
  if (message == WM_SETFOCUS && m_hWndMDIClient) {
    ::SetFocus(m_hWndMDIClient);
    return 0;
  }
  if (message == WM_NCACTIVATE && m_hWndMDIClient) {
    // The active document window's caption goes with the frame's, as Windows does.
    LRESULT r = CFrameWnd::DefWindowProc(message, wParam, lParam);
    if (HWND child = reinterpret_cast<HWND>(::SendMessage(m_hWndMDIClient, WM_MDIGETACTIVE, 0, 0)))
      ::SendMessage(child, WM_NCACTIVATE, wParam, 0);
    // The frame's own answer counts; that of the child is dropped.
    return r;
  }
  return CFrameWnd::DefWindowProc(message, wParam, lParam);
}

BOOL CMDIFrameWnd::OnMDIWindowCmd(UINT nID) {
  switch (nID) {
    case ID_WINDOW_ARRANGE:
      MDIIconArrange();
      break;
    case ID_WINDOW_CASCADE:
      MDICascade();
      break;
    case ID_WINDOW_TILE_HORZ:
      MDITile(MDITILE_HORIZONTAL);
      break;
    case ID_WINDOW_TILE_VERT:
      MDITile(MDITILE_VERTICAL);
      break;
    default:
      // FALSE tells the extended command map that the command was not handled, so the search goes
      // on.
      return FALSE;
  }
  return TRUE;
}

void CMDIFrameWnd::OnUpdateMDIWindowCmd(CCmdUI* pCmdUI) { pCmdUI->Enable(MDIGetActive() != nullptr); }

void CMDIFrameWnd::OnWindowNew() {
  CMDIChildWnd* active = MDIGetActive();
  CDocument* doc = active ? active->GetActiveDocument() : nullptr;
  // A second window needs a document and the template that made it; without both there is only a
  // beep.
  if (!doc || !doc->GetDocTemplate()) {
    ::MessageBeep(0);
    return;
  }
  CFrameWnd* frame = doc->GetDocTemplate()->CreateNewFrame(doc, active);
  if (frame) doc->GetDocTemplate()->InitialUpdateFrame(frame, doc);
}

// ---- CMDIChildWnd ------------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
ON_WM_MDIACTIVATE()
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_CHILDACTIVATE()
END_MESSAGE_MAP()

BOOL CMDIChildWnd::PreCreateWindow(CREATESTRUCT& cs) {
  // An override or caller may have chosen a class already; the default fills in just a missing
  // one.
  if (!cs.lpszClass) cs.lpszClass = AfxFrameOrViewClass();
  cs.style |= WS_CHILD;
  return TRUE;
}

BOOL CMDIChildWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                          CMDIFrameWnd* pParentWnd, CCreateContext* pContext) {
  // Without a parent the application's main window is used, if it is an MDI frame.
  if (!pParentWnd) pParentWnd = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
  if (!pParentWnd || !pParentWnd->m_hWndMDIClient) {
    PostNcDestroy();  // callers count on a failed frame cleaning itself up
    return FALSE;
  }
  CREATESTRUCT cs{};
  // The maximise bit is kept from PreCreateWindow and added again to the MDI record below, where
  // the client handles it after creation.
  cs.style = static_cast<LONG>(dwStyle & ~WS_MAXIMIZE);
  cs.lpszClass = lpszClassName;
  cs.lpszName = lpszWindowName;
  // A default left edge makes all four values default, and the client then picks place and size.
  if (rect.left == CW_USEDEFAULT) {
    cs.x = cs.y = cs.cx = cs.cy = CW_USEDEFAULT;
  } else {
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = rect.right - rect.left;
    cs.cy = rect.bottom - rect.top;
  }
  cs.hwndParent = pParentWnd->m_hWnd;
  cs.lpCreateParams = pContext;
  // An override may change class, style, place or size, so the MDI record is filled from cs only
  // afterwards.
  if (!PreCreateWindow(cs)) {
    PostNcDestroy();
    return FALSE;
  }
  m_strTitle = lpszWindowName;
  MDICREATESTRUCT mcs{};
  mcs.szClass = cs.lpszClass;
  mcs.szTitle = cs.lpszName;
  mcs.hOwner = AfxGetInstanceHandle();
  mcs.x = cs.x;
  mcs.y = cs.y;
  mcs.cx = cs.cx;
  mcs.cy = cs.cy;
  mcs.style = static_cast<DWORD>(cs.style) | (dwStyle & WS_MAXIMIZE);
  // The client passes the whole record on as creation data, so the context has to travel inside
  // it; OnCreate takes it out again.
  mcs.lParam = reinterpret_cast<LPARAM>(cs.lpCreateParams);
  // Set just before the message, as the window is created while SendMessage runs and this object
  // has to be tied to it then.
  AfxHookWindowCreate(this);
  HWND h = reinterpret_cast<HWND>(
      ::SendMessage(pParentWnd->m_hWndMDIClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
  // The unhook stands first in the test so that it runs whether or not a window was made.
  if (!AfxUnhookWindowCreate() && !h) {
    PostNcDestroy();
    return FALSE;
  }
  // Covers a window that was made without being tied to this object: it is attached and subclassed
  // now, provided no other object has it.
  if (h && !m_hWnd && ::IsWindow(h) && !FromHandlePermanent(h) && Attach(h))
    pv::afx::CreateHookAccess::Subclass(this, h);
  return h != nullptr;
}

BOOL CMDIChildWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
  m_nIDHelp = nIDResource;
  CString full;
  full.LoadString(nIDResource);
  int nl = full.Find(u'\n');
  // The title is the part of the resource string before the first line break. A string that starts
  // with a break gives an empty title.
  m_strTitle = nl >= 0 ? full.Left(nl) : full;
  // A separate copy, because Create assigns m_strTitle from the pointer it is given.
  CString title = m_strTitle;
  if (!Create(nullptr, title, dwDefaultStyle, rectDefault, dynamic_cast<CMDIFrameWnd*>(pParentWnd), pContext))
    return FALSE;
  return TRUE;
}

int CMDIChildWnd::OnCreate(LPCREATESTRUCT lpcs) {
  // The creation data is the MDI record; the context rides in its lParam.
  auto* mcs = static_cast<LPMDICREATESTRUCT>(lpcs->lpCreateParams);
  auto* ctx = mcs ? reinterpret_cast<CCreateContext*>(mcs->lParam) : nullptr;
  // Returning -1 makes the system abandon the window, so WM_MDICREATE returns null.
  if (!OnCreateClient(lpcs, ctx)) return -1;
  RecalcLayout();
  return 0;
}

void CMDIChildWnd::OnSize(UINT nType, int cx, int cy) {
  CFrameWnd::OnSize(nType, cx, cy);
  // Null if the parents are not those of an MDI child; the frame is then not told.
  if (CMDIFrameWnd* frame = GetMDIFrame()) {
    frame->DelayUpdateFrameTitle();
    // Maximised or back: the frame's menu bar shows or drops this child's buttons.
    if (nType == SIZE_MAXIMIZED || nType == SIZE_RESTORED || nType == SIZE_MINIMIZED)
      if (HWND client = frame->m_hWndMDIClient) ::SendMessage(client, WM_MDIREFRESHMENU, 0, 0);
  }
}

void CMDIChildWnd::OnChildActivate() {
  if (CMDIFrameWnd* frame = GetMDIFrame())
    ::SendMessage(frame->m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

// Goes up two levels, from child to client to frame, as the window parent of a child is the
// client.
CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const {
  HWND client = ::GetParent(m_hWnd);
  return client ? dynamic_cast<CMDIFrameWnd*>(FromHandlePermanent(::GetParent(client))) : nullptr;
}

void CMDIChildWnd::MDIDestroy() {
  ::SendMessage(::GetParent(m_hWnd), WM_MDIDESTROY, reinterpret_cast<WPARAM>(m_hWnd), 0);
}
void CMDIChildWnd::MDIActivate() {
  ::SendMessage(::GetParent(m_hWnd), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(m_hWnd), 0);
}
void CMDIChildWnd::MDIMaximize() {
  ::SendMessage(::GetParent(m_hWnd), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(m_hWnd), 0);
}
void CMDIChildWnd::MDIRestore() {
  ::SendMessage(::GetParent(m_hWnd), WM_MDIRESTORE, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

BOOL CMDIChildWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  HWND client = ::GetParent(m_hWnd);
  // Destruction goes through the client so that it can pass on activation first. It destroys the
  // window with the system call, not through this method, so there is no loop. Under any other
  // parent the plain way is used.
  if (client && Clients().count(client)) {
    MDIDestroy();
    return TRUE;
  }
  return CWnd::DestroyWindow();
}

void CMDIChildWnd::ActivateFrame(int nCmdShow) {
  BOOL visible = IsWindowVisible();
  // A child already visible keeps its state, so a maximised one stays maximised; a hidden one is
  // shown. Other show commands are carried out as given.
  if (nCmdShow == -1 || nCmdShow == SW_SHOWNORMAL) nCmdShow = visible ? -1 : SW_SHOW;
  if (nCmdShow != -1) ShowWindow(nCmdShow);
  // Comes after showing, so the list and the menu bar are worked out with the child visible.
  MDIActivate();
  if (CMDIFrameWnd* frame = GetMDIFrame()) {
    frame->DelayUpdateFrameTitle();
    if (HWND client = frame->m_hWndMDIClient) ::SendMessage(client, WM_MDIREFRESHMENU, 0, 0);
  }
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
  CDocument* doc = GetActiveDocument();
  if (bAddToTitle && (GetStyle() & FWS_ADDTOTITLE) && doc) {
    CString text = doc->GetTitle();
    // Numbered windows carry their number: the second one on a document named Report reads
    // "Report:2".
    if (m_nWindow > 0) {
      CString n;
      n.Format(u":%d", m_nWindow);
      text += n;
    }
    // Setting the text makes the client rebuild its window list, so an unchanged title is not set
    // again.
    pv::afx::SetWindowTextIfChanged(m_hWnd, text);
  }
  if (CMDIFrameWnd* frame = GetMDIFrame()) {
    // After the child's own title is set, as the frame reads that text for a child without a
    // document.
    frame->OnUpdateFrameTitle(bAddToTitle);
    if (HWND client = frame->m_hWndMDIClient) ::SendMessage(client, WM_MDIREFRESHMENU, 0, 0);
  }
}

BOOL CMDIChildWnd::PreTranslateMessage(MSG*) {
  // The MDI frame translates with this child's accelerators.
  return FALSE;
}

BOOL CMDIChildWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

LRESULT CMDIChildWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CHILDACTIVATE:
    case WM_MOUSEACTIVATE: {
      HWND client = ::GetParent(m_hWnd);
      // Sent even if this child is already active; the client then just checks the focus.
      if (client) ::SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(m_hWnd), 0);
      // MA_ACTIVATE lets the click through, so the first click on an inactive document also acts
      // on what it hits.
      return message == WM_MOUSEACTIVATE ? MA_ACTIVATE : 0;
    }
    case WM_CLOSE:
      // Closing by default means destruction through the client, which picks the next active
      // child.
      MDIDestroy();
      return 0;
    case WM_SYSCOMMAND:
      // The system menu's Next (Ctrl+F6) passes on to the next document window.
      if ((wParam & 0xFFF0) == SC_NEXTWINDOW || (wParam & 0xFFF0) == SC_PREVWINDOW) {
        // The system uses the low four bits of the command itself, so they are masked off before
        // comparing.
        if (HWND client = ::GetParent(m_hWnd))
          ::SendMessage(client, WM_MDINEXT, reinterpret_cast<WPARAM>(m_hWnd), (wParam & 0xFFF0) == SC_PREVWINDOW);
        return 0;
      }
      return CFrameWnd::DefWindowProc(message, wParam, lParam);
    case WM_WINDOWPOSCHANGED: {
      LRESULT result = CFrameWnd::DefWindowProc(message, wParam, lParam);
      // The base class goes first, so the client measures the final position. The check matters
      // because the message is private to this client class; another parent could take the number
      // for something else.
      if (HWND client = ::GetParent(m_hWnd); client && Clients().count(client))
        ::SendMessage(client, kMdiChildMoved, 0, 0);
      return result;
    }
    case WM_SETTEXT: {
      // The window list shows the new title.
      LRESULT result = CFrameWnd::DefWindowProc(message, wParam, lParam);
      if (HWND client = ::GetParent(m_hWnd); client && Clients().count(client))
        ::SendMessage(client, WM_MDIREFRESHMENU, 0, 0);
      return result;
    }
    default:
      return CFrameWnd::DefWindowProc(message, wParam, lParam);
  }
}

// Called for both sides of a change. The client has already recorded the new active child, so a
// child losing activation to another finds one there and leaves the menu to it. Only when none
// follows does it bring back the frame's default menu, which avoids showing that menu briefly
// between two documents.
void CMDIChildWnd::OnMDIActivate(BOOL bActivate, CWnd*, CWnd*) {
  CView* view = GetActiveView();
  // The view stands for both the old and the new view, as the change is between frames, not
  // between views of this one.
  if (view) view->OnActivateView(bActivate, view, view);
  CMDIFrameWnd* frame = GetMDIFrame();
  if (!frame) return;
  // The frame shows this child's menu while it is active.
  if (bActivate && m_hMenuShared) {
    ::SendMessage(frame->m_hWndMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(m_hMenuShared),
                  reinterpret_cast<LPARAM>(frame->GetWindowMenuPopup(m_hMenuShared)));
  } else if (!bActivate && frame->m_hMenuDefault && !frame->MDIGetActive()) {
    ::SendMessage(frame->m_hWndMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(frame->m_hMenuDefault),
                  reinterpret_cast<LPARAM>(frame->GetWindowMenuPopup(frame->m_hMenuDefault)));
  }
  frame->DelayUpdateFrameTitle();
  frame->OnUpdateFrameTitle(TRUE);
}
