// Menus, pop-up menu tracking driven by scripted input, accelerators, the
// clipboard and window scroll bars.
#include <cstring>

#include "platform/system/resources.h"
#include "tests/platform/window/wm_test_util.h"

using namespace wmtest;
using pv::test::Button;

namespace {

// Builds a bar with two pop-ups whose positions and ids the tests below rely on: File holds Open
// 101, grayed Save 102, a separator, Recent (201 and 202) and Exit 103 at positions 0 to 4, and
// Edit holds Undo 301. The caller gets the bar and must destroy it or give it to a window with
// SetMenu. Destroying the bar takes the attached pop-ups with it.
HMENU FileMenu() {
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenu(file, MF_STRING, 101, u"&Open...\tCtrl+O");
  AppendMenu(file, MF_STRING | MF_GRAYED, 102, u"&Save");
  AppendMenu(file, MF_SEPARATOR, 0, nullptr);
  HMENU recent = CreatePopupMenu();
  AppendMenu(recent, MF_STRING, 201, u"&1 a.tgd");
  AppendMenu(recent, MF_STRING, 202, u"&2 b.tgd");
  AppendMenu(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), u"&Recent");
  AppendMenu(file, MF_STRING, 103, u"E&xit");
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"&File");
  HMENU edit = CreatePopupMenu();
  AppendMenu(edit, MF_STRING, 301, u"&Undo");
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), u"&Edit");
  return bar;
}

TEST_F(WmTest, MenuObjectsAnswerQueriesByCommandAndPosition) {
  HMENU bar = FileMenu();
  HMENU file = GetSubMenu(bar, 0);
  EXPECT_EQ(GetMenuItemCount(bar), 2);
  EXPECT_EQ(GetMenuItemCount(file), 5);
  EXPECT_EQ(GetMenuItemID(file, 0), 101u);
  EXPECT_EQ(GetMenuItemID(file, 3), static_cast<UINT>(-1));                                   // a pop-up
  EXPECT_EQ(GetMenuState(bar, 102, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));  // found in a sub-menu
  EXPECT_EQ(GetMenuState(file, 2, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
  EXPECT_EQ(GetMenuState(file, 3, MF_BYPOSITION) >> 8, 2u);  // a pop-up reports its item count
  EXPECT_EQ(GetMenuState(bar, 999, MF_BYCOMMAND), static_cast<UINT>(-1));
  // EnableMenuItem returns the state the item had before the call, so this sees MF_GRAYED while
  // enabling Save. CheckMenuItem below reports the old state in the same way.
  EXPECT_EQ(EnableMenuItem(bar, 102, MF_ENABLED), static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(CheckMenuItem(bar, 201, MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
  EXPECT_EQ(CheckMenuItem(bar, 201, MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
  EXPECT_EQ(CheckMenuItem(bar, 999, MF_CHECKED), static_cast<DWORD>(-1));
  WCHAR buf[64];
  // The count covers the raw text without its terminator: 8 characters for "&Open...", the tab,
  // and 6 for "Ctrl+O" make 15.
  EXPECT_EQ(GetMenuString(bar, 101, buf, 64, MF_BYCOMMAND), 15);
  EXPECT_EQ(std::u16string(buf), u"&Open...\tCtrl+O");
  // A buffer of 3 holds 2 characters and the terminator, so the text is cut and 2 comes back.
  EXPECT_EQ(GetMenuString(bar, 101, buf, 3, MF_BYCOMMAND), 2);
  MENUITEMINFOW mii{};
  mii.cbSize = sizeof(mii);
  mii.fMask = MIIM_STRING | MIIM_ID | MIIM_STATE | MIIM_DATA;
  // With a null buffer the call only reports the length in cch. "E&xit" counts 5 because the
  // ampersand is part of the stored text.
  mii.dwTypeData = nullptr;
  ASSERT_TRUE(GetMenuItemInfo(file, 4, TRUE, &mii));
  EXPECT_EQ(mii.cch, 5u);
  EXPECT_EQ(mii.wID, 103u);
  MENUITEMINFOW add{};
  add.cbSize = sizeof(add);
  add.fMask = MIIM_STRING | MIIM_ID | MIIM_DATA;
  add.wID = 104;
  add.dwItemData = 77;
  add.dwTypeData = const_cast<LPWSTR>(u"&Print");
  // FALSE makes 103 a command id, not a position. The new item takes position 4 and pushes Exit to
  // 5, while Recent stays at 3 for the checks below.
  ASSERT_TRUE(InsertMenuItem(file, 103, FALSE, &add));  // before Exit
  EXPECT_EQ(GetMenuItemID(file, 4), 104u);
  EXPECT_EQ(GetMenuItemID(file, 5), 103u);
  SetMenuDefaultItem(file, 104, FALSE);
  EXPECT_EQ(GetMenuDefaultItem(file, FALSE, 0), 104u);
  EXPECT_TRUE(CheckMenuRadioItem(GetSubMenu(file, 3), 201, 202, 202, MF_BYCOMMAND));
  EXPECT_TRUE(GetMenuState(bar, 202, MF_BYCOMMAND) & MF_CHECKED);
  // Removing a pop-up keeps it alive; deleting destroys it.
  HMENU edit = GetSubMenu(bar, 1);
  // Once removed, the Edit pop-up no longer belongs to the bar, so destroying the bar would not
  // reach it. That is why it gets its own DestroyMenu further down.
  EXPECT_TRUE(RemoveMenu(bar, 1, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(edit));
  HMENU recent = GetSubMenu(file, 3);
  EXPECT_TRUE(DeleteMenu(file, 3, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(recent));
  DestroyMenu(edit);
  // Destroys File through its parent. After this both handles are dead, and calls on them must
  // fail with FALSE or -1.
  EXPECT_TRUE(DestroyMenu(bar));
  EXPECT_FALSE(IsMenu(file));
  EXPECT_EQ(GetMenuItemCount(bar), -1);
  EXPECT_FALSE(AppendMenu(bar, MF_STRING, 1, u"x"));
}

TEST_F(WmTest, MenusLoadFromTemplates) {
  pv::MenuTemplate t;
  pv::MenuItemTemplate file;
  file.flags = pv::kMenuPopup;
  file.text = u"&File";
  pv::MenuItemTemplate open;
  open.id = 57601;
  open.text = u"&Open";
  pv::MenuItemTemplate sep;
  sep.flags = pv::kMenuSeparator;
  pv::MenuItemTemplate exit;
  exit.id = 57665;
  exit.flags = pv::kMenuGrayed;
  exit.text = u"E&xit";
  file.children = {open, sep, exit};
  t.items = {file};
  // The template is encoded to resource bytes and parsed back, so the test covers the encoder and
  // the loader together.
  std::vector<BYTE> blob = pv::EncodeMenuResource(t);
  HMENU m = LoadMenuIndirect(blob.data());
  ASSERT_NE(m, nullptr);
  HMENU sub = GetSubMenu(m, 0);
  EXPECT_EQ(GetMenuItemCount(sub), 3);
  EXPECT_EQ(GetMenuItemID(sub, 0), 57601u);
  EXPECT_TRUE(GetMenuState(sub, 1, MF_BYPOSITION) & MF_SEPARATOR);
  EXPECT_TRUE(GetMenuState(sub, 57665, MF_BYCOMMAND) & MF_GRAYED);
  // Corrupt data gives no menu and no crash.
  std::vector<BYTE> bad = blob;
  // The first 8 bytes stay as encoded and the rest become 0xFF. Either outcome is accepted, null
  // or some menu, so a menu that does come back is destroyed here.
  for (size_t i = 8; i < bad.size(); ++i) bad[i] = 0xFF;
  if (HMENU garbage = LoadMenuIndirect(bad.data())) DestroyMenu(garbage);
  BYTE junk[16] = {1, 2, 3};
  EXPECT_EQ(LoadMenuIndirect(junk), nullptr);
  DestroyMenu(m);
}

// Gives each tracking test an owner window and a fresh menu from FileMenu. The menu is not
// attached to the window, so the fixture destroys it, unless a test hands it over with SetMenu and
// puts another in its place.
class MenuTrackTest : public WmTest {
 protected:
  void SetUp() override {
    WmTest::SetUp();
    owner = Top(100, 100, 400, 300);
    menu = FileMenu();
    // Handles the messages left from creating the window before the log is cleared, so tests see
    // only what tracking causes.
    pv::test::PumpUntilIdle();
    Log().clear();
  }
  void TearDown() override {
    DestroyMenu(menu);
    WmTest::TearDown();
  }
  // Runs TrackPopupMenuEx from inside a posted message, as a handler would,
  // after the script put its input in the queue.
  UINT Track(HMENU popup, UINT flags) {
    // A starting value that matches no expected result, so a handler that never ran cannot pass
    // for a cancelled menu, which gives 0.
    UINT result = 0xDEAD;
    // The handler keeps a reference to the local result, so it must be erased before Track
    // returns.
    Handlers()[owner] = [&, popup, flags](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
      if (m != WM_USER) return false;
      result = static_cast<UINT>(TrackPopupMenuEx(popup, flags, 150, 150, h, nullptr));
      return true;
    };
    // Posted messages are taken ahead of input, so this one starts the menu although the script
    // queued its keys earlier. The keys are then left for the menu's own loop to read.
    PostMessage(owner, WM_USER, 0, 0);
    pv::test::PumpUntilIdle();
    Handlers().erase(owner);
    return result;
  }
  // "#32768" is the system's window class for pop-up menus. A null result means no pop-up window
  // is open.
  HWND PopupWindow() { return FindWindow(u"#32768", nullptr); }
  HWND owner = nullptr;
  HMENU menu = nullptr;
};

TEST_F(MenuTrackTest, KeyboardChoosesAndNotificationsComeInOrder) {
  HMENU file = GetSubMenu(menu, 0);
  pv::test::KeyPress(VK_DOWN);   // Open
  pv::test::KeyPress(VK_DOWN);   // Save (grayed, still selectable)
  pv::test::KeyPress(VK_DOWN);   // skips the separator: Recent
  pv::test::KeyPress(VK_RIGHT);  // opens Recent with its first item
  pv::test::KeyPress(VK_DOWN);
  pv::test::KeyPress(VK_RETURN);
  // With TPM_RETURNCMD the choice comes back as the return value and no WM_COMMAND is sent, so the
  // message list below must not contain one.
  EXPECT_EQ(Track(file, TPM_RETURNCMD), 202u);
  auto m = Messages(owner,
                    {WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_UNINITMENUPOPUP, WM_EXITMENULOOP, WM_COMMAND});
  // The init and uninit messages each appear twice, once for File and once for the nested Recent,
  // while the loop itself is entered and left once.
  EXPECT_EQ(m, (std::vector<UINT>{WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_INITMENUPOPUP, WM_UNINITMENUPOPUP,
                                  WM_UNINITMENUPOPUP, WM_EXITMENULOOP}));
  EXPECT_EQ(PopupWindow(), nullptr);  // closed
  EXPECT_EQ(GetCapture(), nullptr);
  // The last WM_MENUSELECT says the menu closed.
  const Entry* last = nullptr;
  for (const Entry& e : Log())
    if (e.msg == WM_MENUSELECT) last = &e;
  ASSERT_NE(last, nullptr);
  // A high word of 0xFFFF together with a zero lParam is how WM_MENUSELECT reports that the menu
  // has closed.
  EXPECT_EQ(HIWORD(last->wParam), 0xFFFF);
  EXPECT_EQ(last->lParam, 0);
}

TEST_F(MenuTrackTest, GrayedItemsMnemonicsEscapeAndPostedCommands) {
  HMENU file = GetSubMenu(menu, 0);
  struct Case {
    const char* name;
    std::function<void()> script;
    UINT flags;
    UINT result;
    bool command;
  };
  // The cases share one menu and run in turn. In the first, Return on grayed Save leaves the menu
  // open, so Escape is what ends it with 0. Without TPM_RETURNCMD the call returns TRUE for
  // success and the id travels in WM_COMMAND instead.
  const Case cases[] = {
      {"grayed item does not run, escape cancels",
       [] {
         pv::test::KeyPress(VK_DOWN);
         pv::test::KeyPress(VK_DOWN);
         pv::test::KeyPress(VK_RETURN);
         pv::test::KeyPress(VK_ESCAPE);
       },
       TPM_RETURNCMD, 0, false},
      {"mnemonic", [] { pv::test::TypeText(u"x"); }, TPM_RETURNCMD, 103, false},
      {"command posted", [] { pv::test::TypeText(u"o"); }, 0, TRUE, true},
      {"nothing more: the dry queue cancels", [] {}, TPM_RETURNCMD, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log().clear();
    c.script();
    EXPECT_EQ(Track(file, c.flags), c.result);
    bool command = false;
    // Track pumps until idle before it returns, so a posted WM_COMMAND has already reached the log
    // here.
    for (const Entry& e : Log())
      if (e.msg == WM_COMMAND && LOWORD(e.wParam) == 101) command = true;
    EXPECT_EQ(command, c.command);
    EXPECT_EQ(PopupWindow(), nullptr);
  }
}

TEST_F(MenuTrackTest, MouseClicksChooseAndClicksOutsideCancel) {
  HMENU file = GetSubMenu(menu, 0);
  // Find the first item on screen once the pop-up is open, then click it.
  UINT result = 0xDEAD;
  // Limits the script to one click. WM_ENTERIDLE can come more than once while the menu waits for
  // input.
  int step = 0;
  Handlers()[owner] = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m == WM_INITMENUPOPUP) {
      // The pop-up is about to show; script the click for when the loop runs.
      return false;
    }
    // The menu sends WM_ENTERIDLE when it has run out of input. By then the pop-up is on screen,
    // so GetMenuItemRect can give the item's place, and the click at its centre is queued for the
    // waiting loop.
    if (m == WM_ENTERIDLE) {
      HWND popup = reinterpret_cast<HWND>(Log().back().lParam);
      RECT item;
      if (step++ == 0 && GetMenuItemRect(h, file, 0, &item)) {
        pv::test::Click((item.left + item.right) / 2, (item.top + item.bottom) / 2);
      }
      (void)popup;
      return true;
    }
    if (m != WM_USER) return false;
    result = static_cast<UINT>(TrackPopupMenuEx(file, TPM_RETURNCMD, 150, 150, h, nullptr));
    return true;
  };
  PostMessage(owner, WM_USER, 0, 0);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(result, 101u);
  // A click elsewhere closes it with nothing chosen.
  Handlers()[owner] = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m != WM_USER) return false;
    // Queued before tracking starts, so the menu's loop reads it first. The point (5, 5) lies
    // outside both the pop-up, opened at (150, 150), and the owner, which begins at (100, 100).
    pv::test::Click(5, 5);
    result = static_cast<UINT>(TrackPopupMenuEx(file, TPM_RETURNCMD, 150, 150, h, nullptr));
    return true;
  };
  PostMessage(owner, WM_USER, 0, 0);
  pv::test::PumpUntilIdle();
  // The earlier run left 101 in result, so 0 also shows that the second tracking call really ran.
  EXPECT_EQ(result, 0u);
}

TEST_F(MenuTrackTest, MenuBarByKeyboardPostsTheCommand) {
  SetMenu(owner, menu);
  RECT cr;
  GetClientRect(owner, &cr);
  RECT wr;
  GetWindowRect(owner, &wr);
  // The client area starts at 0, so cr.bottom is its height. What remains of the window's height
  // must be the caption, the two frame edges and one row of menu bar.
  EXPECT_EQ(wr.bottom - wr.top - cr.bottom,
            GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYMENU));
  SetFocus(owner);
  pv::test::PumpUntilIdle();
  Log().clear();
  pv::test::KeyPress(VK_F10);     // enters the bar: File opens
  pv::test::KeyPress(VK_RIGHT);   // Edit
  pv::test::KeyPress(VK_RETURN);  // Undo
  pv::test::PumpUntilIdle();
  bool undo = false;
  for (const Entry& e : Log())
    if (e.hwnd == owner && e.msg == WM_COMMAND && LOWORD(e.wParam) == 301) undo = true;
  EXPECT_TRUE(undo);
  // Moving from File to Edit stays inside one menu loop, so there is a single enter and a single
  // exit.
  EXPECT_EQ(Messages(owner, {WM_ENTERMENULOOP}).size(), 1u);
  EXPECT_EQ(Messages(owner, {WM_EXITMENULOOP}).size(), 1u);
  // Alt+letter opens the item with that mnemonic; an unknown letter beeps.
  Log().clear();
  pv::test::Chord(FALT, 'E');
  pv::test::KeyPress(VK_RETURN);
  pv::test::PumpUntilIdle();
  undo = false;
  for (const Entry& e : Log())
    if (e.hwnd == owner && e.msg == WM_COMMAND && LOWORD(e.wParam) == 301) undo = true;
  EXPECT_TRUE(undo);
  // Drops beeps collected so far, so the count below belongs to Alt+Q alone.
  pv::test::TakeBeeps();
  pv::test::Chord(FALT, 'Q');
  pv::test::PumpUntilIdle();
  EXPECT_EQ(pv::test::TakeBeeps().size(), 1u);
  // Shift+F10 and the menu key ask for the context menu at the keyboard's place.
  Log().clear();
  pv::test::Chord(FSHIFT, VK_F10);
  pv::test::KeyPress(VK_APPS);
  pv::test::PumpUntilIdle();
  std::vector<LPARAM> places;
  for (const Entry& e : Log())
    if (e.hwnd == owner && e.msg == WM_CONTEXTMENU) places.push_back(e.lParam);
  // A context menu asked for from the keyboard carries -1 in lParam in place of a mouse position,
  // once for each of the two keys.
  EXPECT_EQ(places, (std::vector<LPARAM>{-1, -1}));
  // TearDown destroys whatever this member holds. The replacement keeps it from destroying the bar
  // that now goes with the window.
  menu = CreateMenu();  // the window owns the bar now
}

TEST_F(WmTest, AltPressedAndReleasedAloneEntersTheMenuBar) {
  HWND w = Top(0, 0, 200, 200);  // no menu: the request is only logged
  SetFocus(w);
  pv::test::PumpUntilIdle();
  struct Case {
    const char* what;
    std::function<void()> keys;
    size_t requests;  // WM_SYSCOMMAND SC_KEYMENU with lParam 0
  };
  const Case cases[] = {
      {"Alt alone", [] { pv::test::KeyPress(VK_MENU); }, 1},
      {"Alt held until it repeats",
       [] {
         pv::test::KeyDown(VK_MENU);
         // A second press with no release between is what auto-repeat looks like. It must not add
         // a second request or spoil the first.
         pv::test::KeyDown(VK_MENU);
         pv::test::KeyUp(VK_MENU);
       },
       1},
      {"Alt+E", [] { pv::test::Chord(FALT, 'E'); }, 0},
      {"a key typed after Alt's release, queued before it is handled",
       [] {
         pv::test::KeyPress(VK_MENU);
         // Both keys are queued before the pump runs, so the later P must not count as pressed
         // during Alt.
         pv::test::KeyPress('P');
       },
       1},
      {"a click while Alt is down",
       [] {
         pv::test::KeyDown(VK_MENU);
         pv::test::Click(50, 50);
         pv::test::KeyUp(VK_MENU);
       },
       0},
      {"Ctrl+Alt",
       [] {
         pv::test::KeyDown(VK_CONTROL);
         pv::test::KeyPress(VK_MENU);
         pv::test::KeyUp(VK_CONTROL);
       },
       0},
      {"Shift pressed after Alt",
       [] {
         pv::test::KeyDown(VK_MENU);
         pv::test::KeyPress(VK_SHIFT);
         pv::test::KeyUp(VK_MENU);
       },
       0},
      // Alt+F4 as a window manager takes it: the F4 never reaches the box,
      // which closes with Alt still down; the release comes to the window.
      {"Alt pressed in a box that closed before its release",
       [&] {
         HWND box = Top(20, 20, 100, 60);
         SetFocus(box);
         pv::test::KeyDown(VK_MENU);
         // Lets the box receive the Alt press before it is destroyed. Without this pump the press
         // could go to the window that has the focus afterwards, and the case would test something
         // else.
         pv::test::PumpUntilIdle();
         DestroyWindow(box);
         SetFocus(w);
         pv::test::KeyUp(VK_MENU);
       },
       0},
      {"Alt pressed in another window that keeps its press and the focus",
       [&] {
         // Differs from the case above in that this window outlives the release. The request must
         // be refused because the press went elsewhere, not because its receiver is gone.
         HWND other = Top(20, 20, 100, 60);
         SetFocus(other);
         pv::test::KeyDown(VK_MENU);
         pv::test::PumpUntilIdle();
         SetFocus(w);
         pv::test::KeyUp(VK_MENU);
         pv::test::PumpUntilIdle();
         DestroyWindow(other);
       },
       0},
  };
  for (const Case& c : cases) {
    // A case may leave the focus on another window or on none. Putting it back and pumping before
    // the log is cleared gives each script the same start.
    SetFocus(w);
    pv::test::PumpUntilIdle();
    Log().clear();
    c.keys();
    pv::test::PumpUntilIdle();
    size_t requests = 0;
    // The low four bits of wParam are used by the system, so they are masked off before the
    // comparison. An Alt+letter request carries the letter in lParam, so asking for 0 counts only
    // Alt pressed alone.
    for (const Entry& e : Log())
      if (e.hwnd == w && e.msg == WM_SYSCOMMAND && (e.wParam & 0xFFF0) == SC_KEYMENU && e.lParam == 0) ++requests;
    EXPECT_EQ(requests, c.requests) << c.what;
  }
}

TEST_F(WmTest, AcceleratorsTranslateKeysIntoCommands) {
  HWND w = Top(0, 0, 200, 200);
  HMENU bar = FileMenu();
  SetMenu(w, bar);
  SetFocus(w);
  // Entries with FVIRTKEY match key codes and need exactly the listed modifiers. The last has no
  // such flag and matches the character itself, so it can only fire on a WM_CHAR.
  ACCEL accels[] = {{FVIRTKEY | FCONTROL, 'O', 101},
                    {FVIRTKEY | FCONTROL | FSHIFT, 'S', 102},
                    {FVIRTKEY, VK_F5, 500},
                    {0, u'?', 600}};
  HACCEL table = CreateAcceleratorTable(accels, 4);
  ACCEL copy[4];
  // A null buffer asks for the number of entries without copying.
  EXPECT_EQ(CopyAcceleratorTable(table, nullptr, 0), 4);
  EXPECT_EQ(CopyAcceleratorTable(table, copy, 4), 4);
  EXPECT_EQ(copy[2].key, VK_F5);
  // The accelerator table sees each message first, and a message it takes is neither translated
  // nor dispatched. TranslateMessage must still run for the rest, since it makes the WM_CHAR that
  // the '?' entry needs on a later turn of the loop.
  auto pump = [&] {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (TranslateAccelerator(w, table, &m)) continue;
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  };
  pump();
  struct Case {
    std::function<void()> script;
    std::vector<WORD> commands;
  };
  const Case cases[] = {
      {[] { pv::test::Chord(FCONTROL, 'O'); }, {101}},
      {[] { pv::test::KeyPress('O'); }, {}},                  // without Ctrl: no
      {[] { pv::test::Chord(FCONTROL | FSHIFT, 'O'); }, {}},  // extra Shift: no
      {[] { pv::test::Chord(FCONTROL | FSHIFT, 'S'); }, {}},  // grayed in the menu: swallowed
      {[] { pv::test::KeyPress(VK_F5); }, {500}},
      {[] { pv::test::TypeText(u"?"); }, {600}},
  };
  for (const Case& c : cases) {
    Log().clear();
    c.script();
    pump();
    std::vector<WORD> got;
    for (const Entry& e : Log())
      if (e.msg == WM_COMMAND) {
        got.push_back(LOWORD(e.wParam));
        // A high word of 1 marks a command from an accelerator; one chosen in a menu has 0.
        EXPECT_EQ(HIWORD(e.wParam), 1);
      }
    EXPECT_EQ(got, c.commands);
  }
  EXPECT_TRUE(DestroyAcceleratorTable(table));
  EXPECT_FALSE(DestroyAcceleratorTable(table));
  MSG m{};
  EXPECT_EQ(TranslateAccelerator(w, table, &m), 0);
}

TEST_F(WmTest, ClipboardTextRoundTripsAndConverts) {
  HWND w = Top(0, 0, 10, 10, WS_POPUP);
  EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);  // not open
  ASSERT_TRUE(OpenClipboard(w));
  // Even the window that has the clipboard open cannot open it a second time.
  EXPECT_FALSE(OpenClipboard(w));  // already open
  // Emptying makes the window that opened the clipboard its owner, which GetClipboardOwner
  // confirms after the close.
  ASSERT_TRUE(EmptyClipboard());
  std::u16string text = u"Caf\u00e9 \u4e2d\u6587 \U0001F600";
  // The size is in bytes and includes the terminator. The text has 10 UTF-16 units, since the last
  // character takes a surrogate pair, so 11 units need 22 bytes.
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * 2);
  std::memcpy(GlobalLock(g), text.c_str(), (text.size() + 1) * 2);
  GlobalUnlock(g);
  // On success the block belongs to the clipboard, so the test must not free it.
  ASSERT_EQ(SetClipboardData(CF_UNICODETEXT, g), g);
  DWORD seq = GetClipboardSequenceNumber();
  ASSERT_TRUE(CloseClipboard());
  EXPECT_GT(GetClipboardSequenceNumber(), seq);
  EXPECT_EQ(GetClipboardOwner(), w);
  // Only CF_UNICODETEXT was stored; CF_TEXT is offered by conversion, and the check below shows
  // that it yields UTF-8.
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  ASSERT_TRUE(OpenClipboard(nullptr));
  auto* utf8 = static_cast<const char*>(GlobalLock(GetClipboardData(CF_TEXT)));
  EXPECT_STREQ(utf8, "Caf\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80");
  std::vector<UINT> formats;
  // Enumeration starts from 0 and ends when 0 comes back. The stored format must come first and
  // the converted one after it.
  for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f)) formats.push_back(f);
  EXPECT_EQ(formats.front(), static_cast<UINT>(CF_UNICODETEXT));
  EXPECT_NE(std::find(formats.begin(), formats.end(), static_cast<UINT>(CF_TEXT)), formats.end());
  CloseClipboard();

  // A block without its terminating zero is read only up to its end.
  OpenClipboard(w);
  EmptyClipboard();
  // Exactly 3 bytes, with no room for a zero, so the conversion has to stop at the size of the
  // block.
  HGLOBAL raw = GlobalAlloc(GMEM_MOVEABLE, 3);
  std::memcpy(GlobalLock(raw), "abc", 3);
  GlobalUnlock(raw);
  SetClipboardData(CF_TEXT, raw);
  auto* wide = static_cast<const WCHAR*>(GlobalLock(GetClipboardData(CF_UNICODETEXT)));
  EXPECT_EQ(std::u16string(wide), u"abc");
  CloseClipboard();

  // Delayed rendering asks the owner; private formats have names; listeners hear of changes.
  UINT custom = RegisterClipboardFormat(u"Pravenor Rows");
  WCHAR name[32];
  EXPECT_EQ(GetClipboardFormatName(custom, name, 32), 13);
  HWND listener = Top(0, 0, 10, 10, WS_POPUP);
  AddClipboardFormatListener(listener);
  Handlers()[w] = [&](HWND, UINT m, WPARAM f, LPARAM, LRESULT*) {
    // The clipboard is already open for the window that asked, so the owner supplies the data
    // without opening it or emptying it.
    if (m != WM_RENDERFORMAT) return false;
    HGLOBAL d = GlobalAlloc(GMEM_MOVEABLE, 4);
    std::memcpy(GlobalLock(d), "rows", 4);
    GlobalUnlock(d);
    SetClipboardData(static_cast<UINT>(f), d);
    return true;
  };
  OpenClipboard(w);
  EmptyClipboard();
  // A null handle only promises the format. The owner is asked for the bytes when someone first
  // reads them.
  SetClipboardData(custom, nullptr);
  CloseClipboard();
  // The listener's message is still waiting after the close, so clearing the log here does not
  // lose it. Emptying, setting and closing together must give one update.
  Log().clear();
  pv::test::PumpUntilIdle();
  EXPECT_EQ(Messages(listener, {WM_CLIPBOARDUPDATE}).size(), 1u);
  // Another window does the reading. GetClipboardData makes the owner render during the call, so
  // the handle is ready when it returns.
  OpenClipboard(listener);
  HANDLE rendered = GetClipboardData(custom);
  ASSERT_NE(rendered, nullptr);
  EXPECT_EQ(std::memcmp(GlobalLock(rendered), "rows", 4), 0);
  CloseClipboard();
}

namespace {
// Returns a marker when the clipboard cannot be opened, so that failure differs from an empty
// string, which means no text. The text is copied before the close because the block stays the
// clipboard's property.
std::u16string PasteText() {
  if (!OpenClipboard(nullptr)) return u"<not open>";
  std::u16string t;
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) t = static_cast<const WCHAR*>(GlobalLock(h));
  CloseClipboard();
  return t;
}
// Opening with the given window and then emptying makes that window the owner. The results are not
// checked, so the clipboard must be closed when this is called.
void CopyText(HWND owner, const std::u16string& text) {
  OpenClipboard(owner);
  EmptyClipboard();
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * 2);
  std::memcpy(GlobalLock(g), text.c_str(), (text.size() + 1) * 2);
  GlobalUnlock(g);
  SetClipboardData(CF_UNICODETEXT, g);
  CloseClipboard();
}
}  // namespace

// Text another program copies after we did replaces ours (the owner hears
// WM_DESTROYCLIPBOARD, listeners WM_CLIPBOARDUPDATE); a later copy of ours
// wins again, and the next copy elsewhere is read afresh.
TEST_F(WmTest, ClipboardFollowsOtherProgramsCopiesAfterOurs) {
  HWND w = Top(0, 0, 10, 10, WS_POPUP);
  AddClipboardFormatListener(w);
  CopyText(w, u"ours");
  EXPECT_EQ(PasteText(), u"ours");
  // Delivers the update caused by our own copy before the log is cleared, so the messages checked
  // below come from the other program's copy.
  pv::test::PumpUntilIdle();
  Log().clear();
  DWORD seq = GetClipboardSequenceNumber();
  pv::test::OtherProgramCopies("theirs");
  EXPECT_EQ(PasteText(), u"theirs");
  // The text now comes from outside, so no window here owns it.
  EXPECT_EQ(GetClipboardOwner(), nullptr);
  EXPECT_GT(GetClipboardSequenceNumber(), seq);
  pv::test::PumpUntilIdle();
  // One window is both the old owner and a listener, which lets a single list show the order: the
  // loss of ownership first, then the update.
  EXPECT_EQ(Messages(w, {WM_DESTROYCLIPBOARD, WM_CLIPBOARDUPDATE}),
            (std::vector<UINT>{WM_DESTROYCLIPBOARD, WM_CLIPBOARDUPDATE}));
  pv::test::OtherProgramCopies("again");
  EXPECT_EQ(PasteText(), u"again");
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  CopyText(w, u"mine now");
  EXPECT_EQ(PasteText(), u"mine now");
  EXPECT_EQ(GetClipboardOwner(), w);
}

// Text from other programs in legacy 8-bit encodings reads as what it says.
TEST_F(WmTest, ClipboardReadsLegacyEightBitText) {
  // The second case is valid UTF-8 and must be read as such. The next is not, because 0xB2 cannot
  // begin a UTF-8 character, and its 8 bytes become 4 characters. In the last two a lone high byte
  // stands for one character.
  struct Case {
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {"plain", u"plain"},
      {"\xE4\xB8\xAD\xE6\x96\x87 UTF-8", u"\u4E2D\u6587 UTF-8"},
      {"\xB2\xBB\xC4\xDC\xCE\xAA\xBF\xD5", u"\u4E0D\u80FD\u4E3A\u7A7A"},  // GBK
      {"caf\xE9", u"caf\u00E9"},                                          // Windows-1252
      {"\x80 5", u"\u20AC 5"},
  };
  for (const Case& c : cases) {
    pv::test::OtherProgramCopies(c.bytes);
    EXPECT_EQ(PasteText(), c.text) << c.bytes;
  }
}

// Files dropped from the desktop reach the window under the pointer that
// accepts files, or its nearest accepting ancestor, as WM_DROPFILES.
TEST_F(WmTest, DroppedFilesArriveAsWmDropFiles) {
  // The child covers screen points from (110, 110) up to (210, 210), so the drop at (130, 140)
  // lands on it, inside its accepting parent.
  HWND top = Top(100, 100, 300, 200, WS_POPUP | WS_VISIBLE, WS_EX_ACCEPTFILES);
  HWND child = Child(top, 1, 10, 10, 100, 100);
  HWND other = Top(500, 100, 100, 100, WS_POPUP | WS_VISIBLE);
  pv::test::PumpUntilIdle();
  std::vector<std::u16string> got;
  POINT at{};
  HWND receiver = nullptr;
  // Set for the window class and not for one window, so receiver records which window the drop
  // really reached.
  ClassHandler() = [&](HWND h, UINT m, WPARAM wp, LPARAM, LRESULT*) {
    if (m != WM_DROPFILES) return false;
    auto drop = reinterpret_cast<HDROP>(wp);
    receiver = h;
    got.clear();
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    UINT n = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < n; ++i) {
      WCHAR buf[64];
      DragQueryFile(drop, i, buf, 64);
      got.push_back(buf);
    }
    DragQueryPoint(drop, &at);
    // Releases the drop data, so the names and the point must be read before this.
    DragFinish(drop);
    return true;
  };
  EXPECT_TRUE(pv::test::DropFiles({u"/tmp/a.txt", u"/tmp/\u6587.txt"}, 130, 140));
  pv::test::PumpUntilIdle();
  EXPECT_EQ(receiver, top);  // the child does not accept files: its parent does
  EXPECT_EQ(got, (std::vector<std::u16string>{u"/tmp/a.txt", u"/tmp/\u6587.txt"}));
  // The point is in the receiver's client coordinates: 130 - 100 = 30 and 140 - 100 = 40. Once the
  // child accepts files, its own offset of 10 also comes off, leaving x at 20.
  EXPECT_EQ(at.x, 30);
  EXPECT_EQ(at.y, 40);
  SetWindowLongPtr(child, GWL_EXSTYLE, WS_EX_ACCEPTFILES);
  EXPECT_TRUE(pv::test::DropFiles({u"/b"}, 130, 140));
  pv::test::PumpUntilIdle();
  EXPECT_EQ(receiver, child);
  EXPECT_EQ(at.x, 20);
  receiver = nullptr;
  EXPECT_FALSE(pv::test::DropFiles({u"/c"}, 550, 150));  // accepts nothing
  EXPECT_FALSE(pv::test::DropFiles({u"/c"}, 900, 900));  // the desktop
  pv::test::PumpUntilIdle();
  EXPECT_EQ(receiver, nullptr);
  (void)other;
}

TEST_F(WmTest, WindowScrollBarsFollowTheirInfoAndTheMouse) {
  HWND w = Top(100, 100, 200, 200, WS_POPUP | WS_VISIBLE | WS_VSCROLL);
  pv::test::PumpUntilIdle();
  SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 95, 0};
  // The range is 0 to 99 with a page of 10, so the last position is 99 - 10 + 1 = 90 and the
  // requested 95 is cut to it.
  EXPECT_EQ(SetScrollInfo(w, SB_VERT, &si, TRUE), 90);  // clamped to max - page + 1
  // Returns the previous position, 90. The new one, -5, is raised to the minimum, as the next line
  // shows.
  EXPECT_EQ(SetScrollPos(w, SB_VERT, -5, TRUE), 90);
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 0);
  // Nothing to scroll: the bar goes away and the client grows; DISABLENOSCROLL keeps it.
  si = SCROLLINFO{sizeof(si), SIF_RANGE | SIF_PAGE, 0, 9, 20, 0, 0};
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  EXPECT_FALSE(GetWindowLong(w, GWL_STYLE) & WS_VSCROLL);
  RECT cr;
  GetClientRect(w, &cr);
  EXPECT_EQ(cr.right, 200);
  si.fMask |= SIF_DISABLENOSCROLL;
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  EXPECT_TRUE(GetWindowLong(w, GWL_STYLE) & WS_VSCROLL);
  si = SCROLLINFO{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  pv::test::PumpUntilIdle();
  // Clicking the down arrow: one line at once, more while held, then the end.
  SCROLLBARINFO sbi{sizeof(sbi)};
  ASSERT_TRUE(GetScrollBarInfo(w, OBJID_VSCROLL, &sbi));
  int x = (sbi.rcScrollBar.left + sbi.rcScrollBar.right) / 2;
  // Three pixels above the bottom edge falls inside the down arrow.
  int downY = sbi.rcScrollBar.bottom - 3;
  std::vector<WORD> codes;
  Handlers()[w] = [&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT*) {
    if (m == WM_VSCROLL) codes.push_back(LOWORD(wp));
    // Returning false lets normal handling go on, so the handler only records the codes.
    return false;
  };
  pv::test::MouseMove(x, downY);
  // The button is never released here, so the held arrow ends through the dry queue. SB_ENDSCROLL
  // must still come, exactly once.
  pv::test::MouseDown(Button::Left, x, downY);
  pv::test::PumpUntilIdle();  // the loop runs dry and ends as a cancel
  EXPECT_EQ(codes, (std::vector<WORD>{SB_LINEDOWN, SB_ENDSCROLL}));
  // Dragging the thumb tracks and ends with the position.
  codes.clear();
  std::vector<WORD> positions;
  Handlers()[w] = [&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT*) {
    if (m != WM_VSCROLL) return false;
    codes.push_back(LOWORD(wp));
    if (LOWORD(wp) == SB_THUMBTRACK || LOWORD(wp) == SB_THUMBPOSITION) positions.push_back(HIWORD(wp));
    return false;
  };
  GetScrollBarInfo(w, OBJID_VSCROLL, &sbi);
  // The thumb's edges are measured from the top of the bar, so the bar's screen position is added
  // to aim at the thumb's middle.
  int thumbY = sbi.rcScrollBar.top + (sbi.xyThumbTop + sbi.xyThumbBottom) / 2;
  pv::test::MouseDown(Button::Left, x, thumbY);
  pv::test::MouseMove(x, sbi.rcScrollBar.bottom + 50);  // past the end: the last position
  pv::test::MouseUp(Button::Left, x, sbi.rcScrollBar.bottom + 50);
  pv::test::PumpUntilIdle();
  ASSERT_FALSE(positions.empty());
  // The pointer went 50 pixels below the bar, but the reported position stops at 90, the same
  // limit as above.
  EXPECT_EQ(positions.back(), 90);
  EXPECT_EQ(codes.back(), SB_ENDSCROLL);
  EXPECT_EQ(codes[codes.size() - 2], SB_THUMBPOSITION);
}

}  // namespace
