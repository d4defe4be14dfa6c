// The desktop notification area against a private session bus and a fake
// watcher (the desktop's side), both real: dbus-daemon runs as a child.
#include <dbus/dbus.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/utf.h"
#include "platform/gdi/wingdi.h"
#include "platform/shell/shellapi.h"
#include "platform/shell/tray_dbus.h"
#include "platform/window/test_input.h"
#include "platform/window/winuser.h"
#include "tests/support/fake_status_watcher.h"
#include "tests/support/required_tool.h"
#include "tests/support/temp_home.h"

extern char** environ;

namespace {

constexpr UINT kCallback = WM_USER + 4711;
constexpr UINT kIconId = 5;
using pvtest::FakeWatcher;
using pvtest::Open;
using pvtest::PrivateBus;
using pvtest::kItemIface;

// A hidden window that records its icon's callback messages.
struct Owner {
  static inline std::vector<std::pair<WPARAM, LPARAM>> calls;
  static inline std::vector<DWORD> positions;  // GetMessagePos of each call
  HWND hwnd = nullptr;
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    if (m == kCallback) {
      calls.emplace_back(wp, lp);
      positions.push_back(GetMessagePos());
      return 0;
    }
    return DefWindowProcW(h, m, wp, lp);
  }
  Owner() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &Proc;
    wc.lpszClassName = u"PvDesktopTrayOwner";
    RegisterClassW(&wc);
    hwnd =
        CreateWindowExW(0, u"PvDesktopTrayOwner", u"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    calls.clear();
    positions.clear();
  }
  ~Owner() { DestroyWindow(hwnd); }
};

// A 2x2 icon with per-pixel alpha, stored premultiplied as icons keep it:
// opaque red, half-clear green, clear, opaque blue.
HICON MakeIcon() {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = 2;
  bi.bmiHeader.biHeight = -2;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP color = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  uint32_t px[4] = {0xFFFF0000u, 0x80008000u, 0x00000000u, 0xFF0000FFu};
  std::memcpy(bits, px, sizeof px);
  BYTE zeros[8] = {};
  HBITMAP mask = CreateBitmap(2, 2, 1, 1, zeros);
  ICONINFO ii{TRUE, 0, 0, mask, color};
  HICON icon = CreateIconIndirect(&ii);
  DeleteObject(color);
  DeleteObject(mask);
  return icon;
}

NOTIFYICONDATAW Data(HWND hwnd, HICON icon, std::u16string_view tip) {
  NOTIFYICONDATAW d{};
  d.cbSize = NOTIFYICONDATAW_V3_SIZE;
  d.hWnd = hwnd;
  d.uID = kIconId;
  d.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  d.uCallbackMessage = kCallback;
  d.hIcon = icon;
  std::copy(tip.begin(), tip.end(), d.szTip);
  return d;
}

class DesktopTrayTest : public ::testing::Test {
 protected:
  static inline PrivateBus* bus = nullptr;
  static inline bool daemonInstalled = false;

  static void SetUpTestSuite() {
    dbus_threads_init_default();
    daemonInstalled = !pvtest::FindDaemon().empty();
    bus = new PrivateBus;
    if (!bus->Start()) {
      delete bus;
      bus = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete bus;
    bus = nullptr;
  }

  void SetUp() override {
    if (!daemonInstalled) PV_MISSING_TOOL("dbus-daemon is not installed");
    // Installed but not running is a fault of the set-up or of the test, never a skip.
    ASSERT_NE(bus, nullptr) << "dbus-daemon is installed but the private bus did not start";
    pv::shell::SetRecording(false);
    pv::shell::desktop_tray::SetBusAddress(bus->address);
    pv::shell::ResetTray();
    client = Open(bus->address);
    ASSERT_NE(client, nullptr);
  }
  void TearDown() override {
    pv::shell::ResetTray();
    pv::shell::desktop_tray::SetBusAddress("");
    pv::shell::SetRecording(true);
    if (client) {
      dbus_connection_close(client);
      dbus_connection_unref(client);
    }
  }

  // The desktop calls the item (blocking until it answered).
  bool CallItem(const std::string& service, const char* method, int x, int y) {
    return pvtest::CallStatusItem(client, service, method, x, y);
  }

  // Reads a property; the reply (caller unrefs) positioned inside the variant.
  DBusMessage* Get(const std::string& service, const char* prop, DBusMessageIter* value) {
    DBusMessage* m =
        dbus_message_new_method_call(service.c_str(), "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get");
    const char* iface = kItemIface;
    dbus_message_append_args(m, DBUS_TYPE_STRING, &iface, DBUS_TYPE_STRING, &prop, DBUS_TYPE_INVALID);
    DBusMessage* r = dbus_connection_send_with_reply_and_block(client, m, 5000, nullptr);
    dbus_message_unref(m);
    if (!r) return nullptr;
    DBusMessageIter it;
    if (!dbus_message_iter_init(r, &it) || dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_VARIANT) {
      dbus_message_unref(r);
      return nullptr;
    }
    dbus_message_iter_recurse(&it, value);
    return r;
  }

  std::string TipOf(const std::string& service) {
    DBusMessageIter v, st;
    DBusMessage* r = Get(service, "ToolTip", &v);
    if (!r) return "<no reply>";
    std::string out = "<bad shape>";
    if (dbus_message_iter_get_arg_type(&v) == DBUS_TYPE_STRUCT) {
      dbus_message_iter_recurse(&v, &st);
      dbus_message_iter_next(&st);  // icon name
      dbus_message_iter_next(&st);  // icon pixmaps
      if (dbus_message_iter_get_arg_type(&st) == DBUS_TYPE_STRING) {
        const char* title = nullptr;
        dbus_message_iter_get_basic(&st, &title);
        out = title;
      }
    }
    dbus_message_unref(r);
    return out;
  }

  DBusConnection* client = nullptr;
  pv::FakeClockScope clock{2026, 3, 2, 9, 0, 0};  // double clicks count fake time only
};

TEST_F(DesktopTrayTest, AddShowsTipAndPixelsModifyAndDeleteReachTheDesktop) {
  FakeWatcher watcher(bus->address);
  ASSERT_TRUE(watcher.ok());
  Owner owner;
  HICON icon = MakeIcon();
  ASSERT_NE(icon, nullptr);
  NOTIFYICONDATAW d = Data(owner.hwnd, icon, u"Pravenor – 3 due");
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &d));
  auto reg = watcher.Registered();
  ASSERT_EQ(reg.size(), 1u);
  const std::string item = reg[0];
  EXPECT_EQ(item.rfind("org.kde.StatusNotifierItem-", 0), 0u) << item;
  EXPECT_EQ(TipOf(item), "Pravenor \xE2\x80\x93 3 due");

  // Pixels: network byte order ARGB, straight (not premultiplied) colour.
  DBusMessageIter v, arr, st, bytes;
  DBusMessage* r = Get(item, "IconPixmap", &v);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(dbus_message_iter_get_arg_type(&v), DBUS_TYPE_ARRAY);
  dbus_message_iter_recurse(&v, &arr);
  ASSERT_EQ(dbus_message_iter_get_arg_type(&arr), DBUS_TYPE_STRUCT);
  dbus_message_iter_recurse(&arr, &st);
  dbus_int32_t w = 0, h = 0;
  dbus_message_iter_get_basic(&st, &w);
  dbus_message_iter_next(&st);
  dbus_message_iter_get_basic(&st, &h);
  dbus_message_iter_next(&st);
  dbus_message_iter_recurse(&st, &bytes);
  const uint8_t* p = nullptr;
  int n = 0;
  dbus_message_iter_get_fixed_array(&bytes, &p, &n);
  std::vector<uint8_t> got(p, p + n);
  dbus_message_unref(r);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
  std::vector<uint8_t> want = {0xFF, 0xFF, 0x00, 0x00, 0x80, 0x00, 0xFF, 0x00,
                               0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0xFF};
  EXPECT_EQ(got, want);

  // A new tip: the desktop is told and reads the new text. The bus accepts
  // only valid UTF-8, so a lone surrogate must arrive replaced, not break it.
  std::u16string tip2 = u"Nothing due ";
  tip2 += static_cast<char16_t>(0xD800);
  d.uFlags = NIF_TIP;
  std::fill(std::begin(d.szTip), std::end(d.szTip), u'\0');
  std::copy(tip2.begin(), tip2.end(), d.szTip);
  ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &d));
  EXPECT_TRUE(watcher.WaitSignal("NewToolTip", 1));
  EXPECT_EQ(TipOf(item), "Nothing due \xEF\xBF\xBD");

  ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &d));
  EXPECT_TRUE(watcher.WaitGone(item));
  EXPECT_TRUE(pv::shell::TrayIcons().empty());
  EXPECT_FALSE(CallItem(item, "Activate", 0, 0));  // nobody answers for it any more
  DestroyIcon(icon);
}

TEST_F(DesktopTrayTest, DesktopClicksArriveAsTheCallbackMessage) {
  // What comes between the calls.
  enum class Between { kNothing, kDoubleClickTime, kKeyPress, kClick };
  struct Case {
    const char* name;
    UINT version;
    std::vector<const char*> calls;
    Between between;
    std::vector<UINT> want;
  };
  const UINT late = GetDoubleClickTime() + 1;
  const std::vector<Case> cases = {
      // The host's Activate is the icon's main action: a double click.
      {"click", 0, {"Activate"}, Between::kNothing, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
      {"right click", 0, {"ContextMenu"}, Between::kNothing, {WM_RBUTTONDOWN, WM_RBUTTONUP}},
      {"middle click", 0, {"SecondaryActivate"}, Between::kNothing, {WM_MBUTTONDOWN, WM_MBUTTONUP}},
      // A host reporting both clicks of a double click: the second is a plain click.
      {"double click",
       0,
       {"Activate", "Activate"},
       Between::kNothing,
       {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
      {"two slow clicks",
       0,
       {"Activate", "Activate"},
       Between::kDoubleClickTime,
       {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
        WM_LBUTTONUP}},
      // The user did something in a window between two quick clicks (closed
      // it to the icon again): two clicks, not one double click.
      {"two quick clicks with a key pressed between",
       0,
       {"Activate", "Activate"},
       Between::kKeyPress,
       {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
        WM_LBUTTONUP}},
      {"two quick clicks with a window clicked between",
       0,
       {"Activate", "Activate"},
       Between::kClick,
       {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
        WM_LBUTTONUP}},
      {"newer click",
       NOTIFYICON_VERSION,
       {"Activate"},
       Between::kNothing,
       {WM_LBUTTONDOWN, WM_LBUTTONUP, NIN_SELECT, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
      {"newest right click",
       NOTIFYICON_VERSION_4,
       {"ContextMenu"},
       Between::kNothing,
       {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_CONTEXTMENU}},
  };
  FakeWatcher watcher(bus->address);
  ASSERT_TRUE(watcher.ok());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Owner owner;
    // A window of the program's own, shown, for the user's key or click.
    const HWND window = CreateWindowExW(0, u"PvDesktopTrayOwner", u"", WS_POPUP | WS_VISIBLE, 100, 100, 200, 200,
                                        nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    SetForegroundWindow(window);
    SetFocus(window);
    NOTIFYICONDATAW d = Data(owner.hwnd, nullptr, u"tip");
    d.uFlags = NIF_MESSAGE | NIF_TIP;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &d));
    if (c.version) {
      d.uVersion = c.version;
      ASSERT_TRUE(Shell_NotifyIconW(NIM_SETVERSION, &d));
    }
    const std::string item = watcher.Registered().back();
    for (size_t i = 0; i < c.calls.size(); ++i) {
      if (i && c.between == Between::kDoubleClickTime) pv::test::AdvanceAndPump(late);
      if (i && c.between == Between::kKeyPress) pv::test::KeyPress(VK_ESCAPE);
      if (i && c.between == Between::kClick) pv::test::ClickClient(window, 50, 50);
      pv::test::PumpUntilIdle();
      ASSERT_TRUE(CallItem(item, c.calls[i], 300, 200));
    }
    pv::test::PumpUntilIdle();
    ASSERT_EQ(Owner::calls.size(), c.want.size());
    for (size_t i = 0; i < c.want.size(); ++i) {
      auto [wp, lp] = Owner::calls[i];
      if (c.version >= NOTIFYICON_VERSION_4) {
        // The event and id in lParam, the desktop's click point in wParam.
        EXPECT_EQ(LOWORD(lp), c.want[i]);
        EXPECT_EQ(HIWORD(lp), kIconId);
        EXPECT_EQ(LOWORD(wp), 300);
        EXPECT_EQ(HIWORD(wp), 200);
      } else {
        EXPECT_EQ(static_cast<UINT>(lp), c.want[i]);
        EXPECT_EQ(wp, kIconId);
      }
      // Every message carries the desktop's point as its position (where
      // the icon's menu opens), whatever our own pointer's.
      EXPECT_EQ(Owner::positions[i], static_cast<DWORD>(MAKELONG(300, 200))) << "message " << i;
    }
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &d));
    DestroyWindow(window);
    // Separate cases: the next one's first click must not pair with this one's.
    pv::test::AdvanceAndPump(late);
  }
}

TEST_F(DesktopTrayTest, IconComesBackWhenTheDesktopsWatcherRestarts) {
  Owner owner;
  NOTIFYICONDATAW d = Data(owner.hwnd, nullptr, u"tip");
  std::string item;
  {
    FakeWatcher first(bus->address);
    ASSERT_TRUE(first.ok());
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &d));
    item = first.Registered().at(0);
  }
  FakeWatcher second(bus->address);
  ASSERT_TRUE(second.ok());
  ASSERT_TRUE(second.WaitRegistered(1));
  EXPECT_EQ(second.Registered().at(0), item);
  ASSERT_TRUE(CallItem(item, "Activate", 1, 1));
  pv::test::PumpUntilIdle();
  EXPECT_EQ(Owner::calls.size(), 4u);  // the same icon still reaches its window (a double click)
}

TEST_F(DesktopTrayTest, NoWatcherOrNoBusIsACleanNo) {
  Owner owner;
  NOTIFYICONDATAW d = Data(owner.hwnd, nullptr, u"tip");
  // A bus where no desktop watches for items.
  EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &d));
  EXPECT_TRUE(pv::shell::TrayIcons().empty());
  EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &d));

  // No bus at all: an address where nothing listens, and an environment that
  // names no session bus (which must not launch one).
  pvtest::TempFolder dir("pv-tray");
  ASSERT_FALSE(dir.path().empty());
  pv::shell::desktop_tray::SetBusAddress("unix:path=" + dir.File("bus"));
  EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &d));
  {
    pvtest::EnvScope noSessionBus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    pvtest::EnvScope runtime("XDG_RUNTIME_DIR", dir.path());
    pv::shell::desktop_tray::SetBusAddress("");
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &d));
  }
  EXPECT_TRUE(pv::shell::TrayIcons().empty());
}

// 0 when, with a bus library that cannot be loaded, adding an icon to the
// desktop's tray is a clean no (said once) and nothing else breaks.
int MissingBusLibraryCheck() {
  pv::shell::desktop_tray::UseBusLibrary("libpravenor-no-such-library.so");
  pv::shell::SetRecording(false);  // icons go to the desktop
  Owner owner;
  NOTIFYICONDATAW d = Data(owner.hwnd, nullptr, u"tip");
  for (int attempt = 0; attempt < 2; ++attempt)
    if (Shell_NotifyIconW(NIM_ADD, &d)) return 1;
  if (!pv::shell::TrayIcons().empty()) return 2;
  if (Shell_NotifyIconW(NIM_MODIFY, &d) || Shell_NotifyIconW(NIM_DELETE, &d)) return 3;
  pv::shell::desktop_tray::RemoveAll();
  pv::shell::SetRecording(true);
  return 0;
}

TEST(DesktopTrayDeathTest, WithoutTheBusLibraryThereIsNoTrayAndNoCrash) {
  // A fresh process: nothing has opened the library there yet.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(MissingBusLibraryCheck()), ::testing::ExitedWithCode(0),
              "no tray: cannot load libpravenor-no-such-library.so");
}

}  // namespace
