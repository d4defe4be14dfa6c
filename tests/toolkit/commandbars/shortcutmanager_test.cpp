// The shortcut manager: key names and shortcut texts both ways, keys
// pressed on a frame turned into commands (chords, AltGr, suspension), the
// shortcut text of a command, and the table in the profile and through the
// property exchange, damaged stores refused with the table as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/base/archive.h"
#include "platform/base/clock.h"
#include "platform/base/file.h"
#include "platform/framework/afxapp.h"
#include "platform/framework/afxframe.h"
#include "platform/framework/afxwnd.h"
#include "platform/system/profile.h"
#include "platform/window/test_input.h"
#include "tests/support/archive_seed.h"
#include "tests/support/fixture_reset.h"
#include "tests/toolkit/commandbars/cbtest_support.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/shortcutkeynames.h"
#include "toolkit/commandbars/shortcutmanager.h"
#include "toolkit/common/propexchange_backends.h"

namespace {

// fixtures/shortcuts.pvrc
constexpr UINT IDR_SHORTCUTS = 7220;
constexpr int ID_TEST_DONE = 7301;   // Ctrl+D
constexpr int ID_TEST_HELP = 7302;   // Shift+F1, F1
constexpr int ID_TEST_QUERY = 7303;  // Ctrl+Alt+Q
constexpr int ID_TEST_OPEN = 7304;   // the character "o"

using Accel = TK_SHORTCUTMANAGER_ACCEL;

// The second stroke defaults to zero flags and key zero, which is how these tests write an
// accelerator of one stroke.
Accel MakeAccel(int cmd, BYTE fVirt, WORD key, BYTE fVirt2 = 0, WORD key2 = 0) {
  Accel a;
  a.cmd = cmd;
  a.key[0] = {fVirt, key};
  a.key[1] = {fVirt2, key2};
  return a;
}

// Compares field by field, so bytes of padding inside the struct never enter the comparison. The
// command counts too: a parse that changed cmd would show up here.
bool SameAccel(const Accel& a, const Accel& b) {
  return a.cmd == b.cmd && a.key[0].fVirt == b.key[0].fVirt && a.key[0].key == b.key[0].key &&
         a.key[1].fVirt == b.key[1].fVirt && a.key[1].key == b.key[1].key;
}

// Gives the raw flags and codes for failure messages, where a key without a name would show as
// nothing in the manager's own text. The longest result, with an eleven-character command, is 31
// characters, well inside the buffer.
std::string Describe(const Accel& a) {
  char buf[96];
  std::snprintf(buf, sizeof(buf), "{%d, %02x %04x, %02x %04x}", a.cmd, a.key[0].fVirt, a.key[0].key, a.key[1].fVirt,
                a.key[1].key);
  return buf;
}

// The table as "text=command" items, in order.
std::string TableText(CTKShortcutManager* pManager) {
  // Format leaves the text empty for a key it cannot name, so such an entry shows as "=7" with
  // nothing before the sign. Where that happens the test compares the strokes with SameAccel as
  // well.
  std::string s;
  CTKShortcutManagerAccelTable* pTable = pManager->GetAccelTable();
  for (int i = 0; i < pTable->GetCount(); ++i) {
    if (!s.empty()) s += "; ";
    s += cbtest::Narrow(pManager->Format(pTable->GetAt(i), nullptr)) + "=" + std::to_string(pTable->GetAt(i)->cmd);
  }
  return s;
}

// A frame whose key messages go through the shortcut manager before
// anything else, as the command-bars site does; it records the commands
// and status texts it receives.
class ShortcutFrame : public CFrameWnd {
 public:
  // The window is created inside the constructor, so messages sent during creation reach this
  // class's WindowProc and not that of a class derived from it. The members are already
  // constructed by then, so recording is possible at once.
  explicit ShortcutFrame(CTKCommandBars* pBars) : m_pBars(pBars) {
    Create(nullptr, u"Shortcuts", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(20, 20, 420, 320));
  }
  // Destroys the window while the object is still a ShortcutFrame, so the last messages find its
  // members alive. The handle is null when the window was closed earlier, as in the test that
  // closes a frame during a chord.
  ~ShortcutFrame() override {
    if (GetSafeHwnd()) DestroyWindow();
  }
  BOOL PreTranslateMessage(MSG* pMsg) override {
    // m_pBars can be null: OwningFrame clears it when its window goes. Returning TRUE keeps a used
    // key from being translated and dispatched, so neither a WM_KEYDOWN nor a character made from
    // it reaches the window.
    if (m_pBars && pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST &&
        m_pBars->GetShortcutManager()->TranslateAccelerator(pMsg))
      return TRUE;
    return CFrameWnd::PreTranslateMessage(pMsg);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Commands from 100 up are recorded and end here; lower ones pass on to CFrameWnd. An
    // accelerator that a test expects to see in m_commands therefore needs an id of at least 100.
    if (message == WM_COMMAND && wParam >= 100) {
      m_commands.push_back(static_cast<int>(wParam));
      m_commandLParams.push_back(lParam);
      return 0;
    }
    // A null text is recorded as an empty string, which is how the end of a chord wait appears in
    // m_status. The message still goes on to CFrameWnd afterwards.
    if (message == WM_SETMESSAGESTRING) {
      m_status.push_back(lParam ? cbtest::Narrow(CString(reinterpret_cast<LPCTSTR>(lParam))) : std::string());
      // Runs while the sender of the status text is still waiting for the message to return. This
      // lets a test act in the middle of a chord wait, right after the prompt was set.
      if (m_onStatus) m_onStatus();
    }
    // Sees just the keys that PreTranslateMessage let through, so a key missing here was used by
    // the shortcut manager.
    if (message == WM_KEYDOWN) m_keys.push_back(static_cast<UINT>(wParam));
    return CFrameWnd::WindowProc(message, wParam, lParam);
  }
  // The frame belongs to the test.
  void PostNcDestroy() override {}

  // Not owned by this class. OwningFrame holds a reference of its own and sets this to null on
  // releasing it.
  CTKCommandBars* m_pBars;
  std::vector<int> m_commands;
  // One entry for each recorded command, but Commands() does not empty it, so it grows over the
  // whole test.
  std::vector<LPARAM> m_commandLParams;
  std::vector<std::string> m_status;
  std::vector<UINT> m_keys;
  // Called for each status message, also for the empty one that ends a chord wait. A hook that
  // must act once has to remember that it ran.
  std::function<void()> m_onStatus;
};

// Gives each test a visible, focused frame joined to a set of command bars, and a message loop to
// drive them. Tests queue input with the pv::test helpers, call Pump to have it handled, then read
// what the frame recorded.
class ShortcutManagerTest : public cbtest::CommandBarsFixture {
 protected:
  // The frame must exist before it can become the site, and it needs the focus for key input to
  // arrive there.
  ShortcutManagerTest() {
    m_frame = std::make_unique<ShortcutFrame>(&m_bars);
    m_bars.SetSite(m_frame.get());
    ::SetForegroundWindow(m_frame->m_hWnd);
    ::SetFocus(m_frame->m_hWnd);
    // Handles the messages left by creating and activating the frame, then drops the beeps and
    // commands they caused, so a test starts with empty records. Status texts are not cleared
    // here; a test that compares them clears them itself.
    Pump();
    pv::test::TakeBeeps();
    m_frame->m_commands.clear();
  }
  // The frame holds a plain pointer to m_bars, so it goes first, while the bars can still answer
  // the messages of its destruction.
  ~ShortcutManagerTest() override { m_frame.reset(); }

  CTKShortcutManager* Manager() const { return m_bars.GetShortcutManager(); }

  // The application's loop: pre-translation, then dispatch, until the
  // queue is empty; a quit is counted and the loop goes on.
  void Pump() {
    // Peeking without removal tells whether anything is left, since GetMessage would block on an
    // empty queue. The guard ends the loop after 10000 rounds should messages keep producing new
    // ones.
    MSG peek{};
    for (int guard = 0; guard < 10000 && ::PeekMessage(&peek, nullptr, 0, 0, PM_NOREMOVE); ++guard) {
      MSG msg{};
      if (!::GetMessage(&msg, nullptr, 0, 0)) {
        // GetMessage returns zero here for more than a quit: a zero return whose lParam is
        // PV_DRY_CANCEL is not counted, or the quit test would see too many.
        if (msg.lParam != PV_DRY_CANCEL) {
          ++m_nQuits;
          m_nQuitCode = static_cast<int>(msg.wParam);
        }
        continue;
      }
      // With a null stop window the walk goes from the message's target up through its parents,
      // which is how a key reaches ShortcutFrame::PreTranslateMessage. A message that was used
      // there is neither translated nor dispatched.
      if (!CWnd::WalkPreTranslateTree(nullptr, &msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
      }
    }
  }
  // Hands over the recorded commands and leaves the list empty, so each call reports just what ran
  // since the call before.
  std::vector<int> Commands() {
    std::vector<int> c;
    c.swap(m_frame->m_commands);
    return c;
  }

  // Declared before the bars and the frame, so the fake clock is in place before they are built
  // and outlives them.
  pv::FakeClockScope m_clock;
  CTKCommandBars m_bars;
  std::unique_ptr<ShortcutFrame> m_frame;
  // Pump counts quits instead of stopping at one, so a test can tell a quit that was lost (0) from
  // one that was delivered twice (2).
  int m_nQuits = 0;
  int m_nQuitCode = 0;
};

// ---- key names and texts ------------------------------------------------------------------------

// The names every key must have, in the order they enter the map.
std::vector<std::pair<WORD, std::u16string>> ExpectedKeyNames() {
  // The order matters, because the table is compared index by index: 10 digits, 26 letters, 39
  // named keys, 12 function keys, 10 number pad digits and 11 high codes make 108.
  std::vector<std::pair<WORD, std::u16string>> v;
  // For digits and capital letters the virtual key code equals the character code, so the code
  // itself serves as the name: 0x41 gives "A".
  for (WORD c = 0x30; c <= 0x39; ++c) v.push_back({c, std::u16string(1, static_cast<char16_t>(c))});
  for (WORD c = 0x41; c <= 0x5A; ++c) v.push_back({c, std::u16string(1, static_cast<char16_t>(c))});
  // Two codes, 0x5B and 0x5C, share the name "Win". A name therefore does not always lead back to
  // the code it came from, which the round trip test has to allow for.
  const std::pair<WORD, const char16_t*> named[] = {
      {0x01, u"Left Button"}, {0x02, u"Right Button"}, {0x03, u"Ctrl+Break"}, {0x04, u"Middle Button"},
      {0x08, u"Backspace"},   {0x09, u"Tab"},          {0x0C, u"Clear"},      {0x0D, u"Enter"},
      {0x10, u"Shift"},       {0x11, u"Ctrl"},         {0x12, u"Alt"},        {0x13, u"Pause"},
      {0x14, u"Caps Lock"},   {0x1B, u"Esc"},          {0x20, u"Space"},      {0x21, u"Page Up"},
      {0x22, u"Page Down"},   {0x23, u"End"},          {0x24, u"Home"},       {0x25, u"Left Arrow"},
      {0x26, u"Up Arrow"},    {0x27, u"Right Arrow"},  {0x28, u"Down Arrow"}, {0x29, u"Select"},
      {0x2A, u"Print"},       {0x2B, u"Execute"},      {0x2C, u"Snapshot"},   {0x2D, u"Ins"},
      {0x2E, u"Del"},         {0x2F, u"Help"},         {0x5B, u"Win"},        {0x5C, u"Win"},
      {0x5D, u"Application"}, {0x6A, u"Num *"},        {0x6B, u"Num +"},      {0x6C, u"Separator"},
      {0x6D, u"Num -"},       {0x6E, u"Num ."},        {0x6F, u"Num /"}};
  for (const auto& [vk, name] : named) v.push_back({vk, name});
  // F1 is 0x70, so the offset starts one below it: f = 1 gives 0x70 and f = 12 gives 0x7B.
  for (WORD f = 1; f <= 12; ++f) v.push_back({static_cast<WORD>(0x6F + f), u"F" + pv::Utf8ToUtf16(std::to_string(f))});
  for (WORD n = 0; n <= 9; ++n)
    v.push_back({static_cast<WORD>(0x60 + n), u"Num " + std::u16string(1, static_cast<char16_t>(u'0' + n))});
  const std::pair<WORD, const char16_t*> high[] = {{0x90, u"Num Lock"}, {0x91, u"Scrl Lock"}, {0xF6, u"Attn"},
                                                   {0xF7, u"Crsel"},    {0xF8, u"Exsel"},     {0xF9, u"Ereof"},
                                                   {0xFA, u"Play"},     {0xFB, u"Zoom"},      {0xFC, u"No Name"},
                                                   {0xFD, u"Pa1"},      {0xFE, u"Oem Clear"}};
  for (const auto& [vk, name] : high) v.push_back({vk, name});
  return v;
}

TEST_F(ShortcutManagerTest, TheKeyNameTableHoldsTheHundredAndEightNamesInOrder) {
  const auto expected = ExpectedKeyNames();
  const auto table = TKShortcutKeyNames();
  // Both sizes are asserted, not just expected, because the loop below indexes the two lists with
  // one counter.
  ASSERT_EQ(expected.size(), 108u);
  ASSERT_EQ(table.size(), expected.size());
  std::set<WORD> codes;
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].vk, expected[i].first) << i;
    EXPECT_EQ(std::u16string(table[i].name), expected[i].second) << i;
    codes.insert(table[i].vk);
  }
  EXPECT_EQ(codes.size(), 108u) << "the codes are unique";
}

// Every named key under every set of modifiers formats as the modifiers in
// the order Ctrl, Shift, Alt, Win and the key's name, and the text parses
// back to the same stroke ("Win" as 0x5C; Ctrl+Break carries no modifiers
// in its text and always means Ctrl).
TEST_F(ShortcutManagerTest, EveryKeyNameRoundTripsUnderEveryModifierSet) {
  // A selection of modifier sets, not all sixteen. Win appears alone and together with the other
  // three, which is enough to fix its place at the end.
  const BYTE sets[] = {0,
                       FCONTROL,
                       FSHIFT,
                       FALT,
                       kTKShortcutWinKey,
                       FCONTROL | FSHIFT,
                       FCONTROL | FALT,
                       FSHIFT | FALT,
                       FCONTROL | FSHIFT | FALT,
                       FCONTROL | FSHIFT | FALT | kTKShortcutWinKey};
  for (const auto& [vk, name] : ExpectedKeyNames()) {
    for (BYTE mods : sets) {
      // FVIRTKEY marks the key as a virtual key code. Without it the same number would be read as
      // a character.
      const Accel accel = MakeAccel(42, static_cast<BYTE>(FVIRTKEY | mods), vk);
      std::u16string text;
      // The name "Ctrl+Break" already contains its modifier, so nothing is put in front of it,
      // whatever flags the stroke has.
      if (vk != VK_CANCEL) {
        if (mods & FCONTROL) text += u"Ctrl+";
        if (mods & FSHIFT) text += u"Shift+";
        if (mods & FALT) text += u"Alt+";
        if (mods & kTKShortcutWinKey) text += u"Win+";
      }
      text += name;
      const CString formatted = Manager()->Format(&accel, nullptr);
      EXPECT_EQ(formatted, CString(text.c_str())) << vk << " " << int(mods);

      // Starts with the command set and the strokes zero. The comparison below then shows that
      // parsing leaves cmd alone and that a text of one stroke gives no second one.
      Accel parsed = MakeAccel(42, 0, 0);
      ASSERT_TRUE(Manager()->ParseShortcut(formatted, &parsed)) << cbtest::Narrow(formatted);
      Accel expectedAccel = accel;
      // Both Win keys format as "Win", and parsing that text gives 0x5C. A stroke that started as
      // 0x5B therefore comes back with the other code.
      if (vk == VK_LWIN) expectedAccel.key[0].key = VK_RWIN;
      // The flags of the original are lost in the text: Shift with VK_CANCEL formats as
      // "Ctrl+Break" and comes back as Ctrl with VK_CANCEL.
      if (vk == VK_CANCEL) expectedAccel.key[0].fVirt = FVIRTKEY | FCONTROL;
      EXPECT_TRUE(SameAccel(parsed, expectedAccel)) << cbtest::Narrow(formatted) << " " << Describe(parsed);
    }
  }
}

TEST_F(ShortcutManagerTest, TextsOfStrokesAndChords) {
  // The priorities follow the modifiers: 4 for a virtual key without any and for a character
  // stroke, 3 with Ctrl, 2 with Alt but no Ctrl, 1 with Shift alone. Shift+Alt+X is thus 2, and
  // Ctrl+Shift+F5 is 3.
  struct Case {
    Accel accel;
    const char16_t* shown;   // on screen
    const char16_t* stored;  // the exchange's text
    int priority;
  } cases[] = {
      {MakeAccel(1, FVIRTKEY | FCONTROL, 'S'), u"Ctrl+S", u"Ctrl+S", 3},
      {MakeAccel(1, FVIRTKEY | FCONTROL | FSHIFT, VK_F5), u"Ctrl+Shift+F5", u"Ctrl+Shift+F5", 3},
      {MakeAccel(1, FVIRTKEY | FCONTROL, 'K', FVIRTKEY | FCONTROL, 'C'), u"Ctrl+K, Ctrl+C", u"Ctrl+K, Ctrl+C", 3},
      {MakeAccel(1, FVIRTKEY, VK_F1), u"F1", u"F1", 4},
      {MakeAccel(1, FVIRTKEY | FALT | FSHIFT, 'X'), u"Shift+Alt+X", u"Shift+Alt+X", 2},
      {MakeAccel(1, FVIRTKEY | FSHIFT, VK_F1), u"Shift+F1", u"Shift+F1", 1},
      // A key the table does not name: the system has no name for it either.
      {MakeAccel(1, FVIRTKEY, 0xE5), u"", u"0xe5", 4},
      {MakeAccel(1, FVIRTKEY | FCONTROL, 0xE5), u"Ctrl+", u"Ctrl+0xe5", 3},
      // Character strokes: Ctrl+letter codes, a character, Esc and Tab.
      {MakeAccel(1, FNOINVERT, 3), u"Ctrl+C", u"Ctrl+C", 4},
      {MakeAccel(1, 0, u'o'), u"o", u"o", 4},
      {MakeAccel(1, 0, VK_ESCAPE), u"", u"", 4},
      {MakeAccel(1, 0, VK_TAB), u"", u"", 4},
      // No key: the last "+" goes.
      {MakeAccel(1, FVIRTKEY | FCONTROL | FSHIFT, 0), u"Ctrl+Shift", u"Ctrl+Shift", 3},
      // A second stroke without text is left out.
      {MakeAccel(1, FVIRTKEY | FCONTROL, 'K', FVIRTKEY, 0xE5), u"Ctrl+K", u"Ctrl+K, 0xe5", 3},
  };
  for (const Case& c : cases) {
    // Starts at a value that no case expects, so a Format that did not set the priority would fail
    // the check.
    int priority = -1;
    EXPECT_EQ(Manager()->Format(&c.accel, &priority), CString(c.shown)) << Describe(c.accel);
    EXPECT_EQ(priority, c.priority) << Describe(c.accel);
    // Formats the same stroke without the manager's names. An unnamed key then becomes a number
    // such as "0xe5", which ParseShortcut can read back, where the text for the screen leaves it
    // out.
    CTKShortcutManager::CKeyHelper helper(&c.accel, Manager());
    helper.m_bUseManagerNames = FALSE;
    CString stored;
    helper.Format(stored);
    EXPECT_EQ(stored, CString(c.stored)) << Describe(c.accel);
  }
  // The system's names, lower-cased but for the first letter.
  Manager()->m_bUseSystemKeyNameText = TRUE;
  // Shows which source of names is in use: the system's spelling has a small "u", the table's a
  // capital one.
  EXPECT_EQ(Manager()->GetKeyName(VK_PRIOR), CString(u"Page up"));
  EXPECT_EQ(Manager()->GetKeyName(VK_CANCEL), CString(u"Ctrl+Break")) << "no system name: the table's";
  Manager()->m_bUseSystemKeyNameText = FALSE;
  EXPECT_EQ(Manager()->GetKeyName(VK_PRIOR), CString(u"Page Up"));
  EXPECT_EQ(Manager()->GetKeyName(VK_OEM_1), CString(u";")) << "no table name: the system's";
}

TEST_F(ShortcutManagerTest, ParsingTexts) {
  // Names of keys are matched without regard to case ("win", "page down"), but names of modifiers
  // are not: "ctrl+A" fails. The order of modifiers is free. "Ctrl+Num +" shows that a "+" may
  // belong to the key's name and does not always separate. Key zero is refused even when written
  // as a number.
  struct Case {
    const char16_t* text;
    bool ok;
    Accel expected;
  } cases[] = {
      {u"Ctrl+K, Ctrl+C", true, MakeAccel(9, FVIRTKEY | FCONTROL, 'K', FVIRTKEY | FCONTROL, 'C')},
      {u"Ctrl+K, C", true, MakeAccel(9, FVIRTKEY | FCONTROL, 'K', FVIRTKEY, 'C')},
      {u"0xe5", true, MakeAccel(9, FVIRTKEY, 0xE5)},
      {u"Alt+0xE5", true, MakeAccel(9, FVIRTKEY | FALT, 0xE5)},
      {u"Win", true, MakeAccel(9, FVIRTKEY, VK_RWIN)},
      {u"win", true, MakeAccel(9, FVIRTKEY, VK_RWIN)},
      {u"Shift+Ctrl+page down", true, MakeAccel(9, FVIRTKEY | FCONTROL | FSHIFT, VK_NEXT)},
      {u"Ctrl+Num +", true, MakeAccel(9, FVIRTKEY | FCONTROL, VK_ADD)},
      {u"", false, {}},
      {u"Ctrl+", false, {}},
      {u"ctrl+A", false, {}},
      {u"0x", false, {}},
      {u"0xzz", false, {}},
      {u"0x0000", false, {}},
      {u"Ctrl+K, ", false, {}},
      {u", Ctrl+C", false, {}},
      {u"Ctrl+Nothing", false, {}},
  };
  for (const Case& c : cases) {
    // Both strokes are filled beforehand. On success a text of one stroke must clear the second,
    // and on failure every field must stay as it was.
    const Accel before = MakeAccel(9, FVIRTKEY, 'Z', FVIRTKEY, 'Y');
    Accel accel = before;
    EXPECT_EQ(Manager()->ParseShortcut(c.text, &accel) != FALSE, c.ok) << pv::Utf16ToUtf8(c.text);
    EXPECT_TRUE(SameAccel(accel, c.ok ? c.expected : before)) << pv::Utf16ToUtf8(c.text) << " " << Describe(accel);
  }
}

TEST_F(ShortcutManagerTest, MnemonicsInCaptionsAndKeys) {
  // The index is that of the ampersand, not of the letter after it. A doubled ampersand is a
  // literal one and is stepped over as a pair: in "a&&&b" positions 1 and 2 form the pair and 3 is
  // the mnemonic. A single one at the very end still counts.
  const std::pair<const char16_t*, int> captions[] = {{u"&File", 0}, {u"Save && &Exit", 8}, {u"&&Both", -1},
                                                      {u"None", -1}, {u"End&", 3},          {u"a&&&b", 3}};
  for (const auto& [caption, index] : captions)
    EXPECT_EQ(CTKShortcutManager::FindMnemonicIndex(caption), index) << pv::Utf16ToUtf8(caption);
  // Pairs a mnemonic character with the virtual key pressed. A match may come through the shifted
  // character of the key, as "!" on the 1 key. VK_F1 is 0x70, the code of the letter "p", so
  // comparing the bare numbers would match wrongly there.
  struct Key {
    UINT ch;
    UINT vk;
    bool match;
  } keys[] = {
      {u'a', 'A', true},         {u'A', 'A', true}, {u'b', 'A', false},     {u'5', VK_NUMPAD5, true},
      {u'6', VK_NUMPAD5, false}, {u'!', '1', true}, {u':', VK_OEM_1, true}, {u';', VK_OEM_1, true},
      {u'p', VK_F1, false},      {u'1', '1', true}, {u'?', VK_OEM_2, true}, {u'?', VK_OEM_1, false},
  };
  for (const Key& k : keys)
    EXPECT_EQ(CTKShortcutManager::MatchMnemonicKey(k.ch, k.vk) != FALSE, k.match) << k.ch << " " << k.vk;
}

TEST_F(ShortcutManagerTest, OnlyAPlainEscIsRefusedUnlessAllowed) {
  // The three strokes differ in one respect each: Shift added, or the virtual key flag missing.
  // Just the first depends on m_bAllowEscapeShortcut.
  const Accel esc = MakeAccel(1, FVIRTKEY, VK_ESCAPE);
  const Accel shiftEsc = MakeAccel(1, FVIRTKEY | FSHIFT, VK_ESCAPE);
  const Accel charEsc = MakeAccel(1, 0, VK_ESCAPE);
  EXPECT_FALSE(Manager()->IsAllowedStroke(&esc));
  EXPECT_TRUE(Manager()->IsAllowedStroke(&shiftEsc));
  EXPECT_TRUE(Manager()->IsAllowedStroke(&charEsc));
  Manager()->m_bAllowEscapeShortcut = TRUE;
  EXPECT_TRUE(Manager()->IsAllowedStroke(&esc));
}

// ---- keys on the frame --------------------------------------------------------------------------

TEST_F(ShortcutManagerTest, KeysPressedOnTheFrameRunTheResourceTablesCommands) {
  // From here on the manager has defaults, the state in which Reset can bring this table back and
  // the profile functions work.
  Manager()->LoadAcceleratorTable(IDR_SHORTCUTS);
  ASSERT_TRUE(Manager()->HasDefaultAccelerators());
  // Modifiers must match exactly: Ctrl+Shift+D does not run the command of Ctrl+D. The last two
  // rows go through the character: the O key alone types "o", which is in the table, while with
  // Shift it types "O", which is not.
  struct Case {
    BYTE mods;
    UINT vk;
    int command;  // 0: none
  } cases[] = {
      {FCONTROL, 'D', ID_TEST_DONE},
      {0, 'D', 0},
      {FCONTROL | FSHIFT, 'D', 0},
      {0, VK_F1, ID_TEST_HELP},
      {FSHIFT, VK_F1, ID_TEST_HELP},
      {FCONTROL, VK_F1, 0},
      {FCONTROL | FALT, 'Q', ID_TEST_QUERY},
      {FCONTROL, 'Q', 0},
      {0, 'O', ID_TEST_OPEN},
      {FSHIFT, 'O', 0},
  };
  for (const Case& c : cases) {
    // Chord in the test helpers means one key pressed with modifiers held, not the two strokes
    // that the manager calls a chord.
    pv::test::Chord(c.mods, c.vk);
    Pump();
    const std::vector<int> commands = Commands();
    EXPECT_EQ(commands, c.command ? std::vector<int>{c.command} : std::vector<int>{}) << int(c.mods) << " " << c.vk;
  }
  // The list still holds the values of all the cases above, because Commands() empties just the
  // list of commands.
  EXPECT_TRUE(
      std::all_of(m_frame->m_commandLParams.begin(), m_frame->m_commandLParams.end(), [](LPARAM l) { return l == 0; }));
  // A used key never reaches the window; an unused one does.
  m_frame->m_keys.clear();
  // Ctrl+D is used up and the plain D is not, so the window sees two key presses: the Ctrl key
  // itself and the second D.
  pv::test::Chord(FCONTROL, 'D');
  pv::test::KeyPress('D');
  Pump();
  EXPECT_EQ(m_frame->m_keys, (std::vector<UINT>{VK_CONTROL, 'D'}));
}

// AltGr is Ctrl and Alt to the system; to the accelerators it is neither.
TEST_F(ShortcutManagerTest, AltGrWithQDoesNotRunCtrlAltQ) {
  Manager()->LoadAcceleratorTable(IDR_SHORTCUTS);
  // The keys are pressed in the order listed. In the last row AltGr is down together with the
  // other Ctrl and Alt keys, and those two alone are enough for Ctrl+Alt+Q.
  struct Case {
    std::vector<UINT> held;
    int command;
  } cases[] = {
      {{VK_LCONTROL, VK_RMENU}, 0},
      {{VK_LCONTROL, VK_LMENU}, ID_TEST_QUERY},
      {{VK_RCONTROL, VK_LMENU}, ID_TEST_QUERY},
      {{VK_LCONTROL, VK_RMENU, VK_RCONTROL, VK_LMENU}, ID_TEST_QUERY},
  };
  for (const Case& c : cases) {
    for (UINT vk : c.held) pv::test::KeyDown(vk);
    pv::test::KeyPress('Q');
    // All keys are up again before Pump handles the first message. The commands come out right
    // only if the modifiers are taken as they were at each message, not as they are when it is
    // handled.
    for (auto it = c.held.rbegin(); it != c.held.rend(); ++it) pv::test::KeyUp(*it);
    Pump();
    EXPECT_EQ(Commands(), c.command ? std::vector<int>{c.command} : std::vector<int>{}) << c.held.size();
  }
}

// While AltGr is down its left Ctrl is no Ctrl to the accelerators: Ctrl
// is then read from the right Ctrl key alone.
TEST_F(ShortcutManagerTest, WithAltGrDownOnlyTheRightCtrlKeyCountsAsCtrl) {
  Manager()->LoadAcceleratorTable(IDR_SHORTCUTS);
  // The last row also shows that the right Alt of AltGr is not read as Alt: otherwise the stroke
  // would be Ctrl+Alt+D, which the table does not hold.
  struct Case {
    std::vector<UINT> held;
    int command;
  } cases[] = {
      {{VK_LCONTROL}, ID_TEST_DONE},
      {{VK_LCONTROL, VK_RMENU}, 0},
      {{VK_LCONTROL, VK_RMENU, VK_RCONTROL}, ID_TEST_DONE},
  };
  for (const Case& c : cases) {
    for (UINT vk : c.held) pv::test::KeyDown(vk);
    pv::test::KeyPress('D');
    // Released in reverse order, and completely, so no modifier stays down for the next case.
    for (auto it = c.held.rbegin(); it != c.held.rend(); ++it) pv::test::KeyUp(*it);
    Pump();
    EXPECT_EQ(Commands(), c.command ? std::vector<int>{c.command} : std::vector<int>{}) << c.held.size();
  }
}

TEST_F(ShortcutManagerTest, NothingRunsWhileSuspendedCustomisingOrDisabled) {
  Manager()->LoadAcceleratorTable(IDR_SHORTCUTS);
  // Each case brings about one state in which accelerators must rest, and undoes it again. Undoing
  // is part of the test, as the next case starts from what is left.
  struct Case {
    const char* name;
    std::function<void()> enter;
    std::function<void()> leave;
  } cases[] = {
      {"preview", [&] { Manager()->SuspendAccelerators(TRUE); }, [&] { Manager()->SuspendAccelerators(FALSE); }},
      {"nested",
       [&] {
         // Suspensions are counted: two on and one off leave one standing, so accelerators must
         // still rest. The leave step takes off the last.
         Manager()->SuspendAccelerators(TRUE);
         Manager()->SuspendAccelerators(TRUE);
         Manager()->SuspendAccelerators(FALSE);
       },
       [&] { Manager()->SuspendAccelerators(FALSE); }},
      {"customise", [&] { m_bars.SetCustomizeMode(TRUE); }, [&] { m_bars.SetCustomizeMode(FALSE); }},
      {"disabled", [&] { m_frame->EnableWindow(FALSE); }, [&] { m_frame->EnableWindow(TRUE); }},
      // A window holds the mouse (a drag is under way).
      {"mouse captured", [&] { ::SetCapture(m_frame->m_hWnd); }, [&] { ::ReleaseCapture(); }},
      {"minimised", [&] { m_frame->ShowWindow(SW_MINIMIZE); },
       [&] {
         // Restoring the window is not relied on to bring back the focus, which is set again so
         // that the next keys reach the frame.
         m_frame->ShowWindow(SW_RESTORE);
         ::SetFocus(m_frame->m_hWnd);
       }},
  };
  for (const Case& c : cases) {
    c.enter();
    Pump();
    ::SetFocus(m_frame->m_hWnd);
    pv::test::Chord(FCONTROL, 'D');
    Pump();
    EXPECT_EQ(Commands(), std::vector<int>{}) << c.name;
    c.leave();
    Pump();
    // The same stroke must work at once after leaving, which proves that it was the state, and not
    // a lost focus or an empty table, that held it back.
    pv::test::Chord(FCONTROL, 'D');
    Pump();
    EXPECT_EQ(Commands(), std::vector<int>{ID_TEST_DONE}) << c.name;
  }
}

// ---- chords -------------------------------------------------------------------------------------

TEST_F(ShortcutManagerTest, ChordsWaitForTheSecondKey) {
  // Two chords share the first stroke, so Ctrl+K alone cannot decide between them. Ctrl+D has no
  // second stroke and serves to check that the wait has ended.
  const Accel accels[] = {MakeAccel(500, FVIRTKEY | FCONTROL, 'K', FVIRTKEY | FCONTROL, 'C'),
                          MakeAccel(501, FVIRTKEY | FCONTROL, 'K', FVIRTKEY, 'X'),
                          MakeAccel(502, FVIRTKEY | FCONTROL, 'D')};
  Manager()->SetAccelerators(accels, 3);
  const HWND hFrame = m_frame->m_hWnd;
  // A wrong second key uses up the chord with one beep and no command, whereas a click ends the
  // wait silently.
  struct Case {
    const char* name;
    std::function<void()> after;  // what the user does after Ctrl+K
    std::vector<int> commands;
    std::vector<UINT> beeps;
  } cases[] = {
      {"second stroke", [] { pv::test::Chord(FCONTROL, 'C'); }, {500}, {}},
      {"plain second key", [] { pv::test::KeyPress('X'); }, {501}, {}},
      {"Shift in between",
       [] {
         // Pressing a modifier by itself is not a second stroke. If it were, Ctrl+C could never
         // follow, since its own Ctrl key arrives first.
         pv::test::KeyPress(VK_SHIFT);
         pv::test::Chord(FCONTROL, 'C');
       },
       {500},
       {}},
      {"Ctrl and Shift in between",
       [] {
         // Ctrl is held across the Shift press, and Shift is up again when C arrives, so the
         // second stroke is still exactly Ctrl+C.
         pv::test::KeyDown(VK_CONTROL);
         pv::test::KeyPress(VK_SHIFT);
         pv::test::KeyPress('C');
         pv::test::KeyUp(VK_CONTROL);
       },
       {500},
       {}},
      {"wrong second key", [] { pv::test::Chord(FCONTROL, 'Z'); }, {}, {MB_ICONEXCLAMATION}},
      {"second stroke with the wrong modifiers", [] { pv::test::Chord(FSHIFT, 'X'); }, {}, {MB_ICONEXCLAMATION}},
      {"a click ends the wait",
       [hFrame] {
         // Long after any earlier click: a press, not a double click.
         pv::Clock::AdvanceBy(5000);
         pv::test::ClickClient(hFrame, 50, 50);
         // Comes after the click, when no chord is waiting any more. Ctrl+C starts nothing in this
         // table, so it gives neither a command nor a beep.
         pv::test::Chord(FCONTROL, 'C');
       },
       {},
       {}},
  };
  for (const Case& c : cases) {
    // Cleared for each case, because the check below expects exactly two texts: the prompt when
    // the wait starts and an empty one when it ends.
    m_frame->m_status.clear();
    // The keys that follow are queued before Pump runs, so the wait that starts on Ctrl+K finds
    // its second stroke already there.
    pv::test::Chord(FCONTROL, 'K');
    c.after();
    Pump();
    EXPECT_EQ(Commands(), c.commands) << c.name;
    // Taking the beeps also removes them, so one case's beep is not counted in the next.
    EXPECT_EQ(pv::test::TakeBeeps(), c.beeps) << c.name;
    EXPECT_EQ(m_frame->m_status,
              (std::vector<std::string>{"(Ctrl+K) was pressed. Waiting for second key of chord...", ""}))
        << c.name;
    // A capture left behind would do more than hold the mouse: accelerators rest while a window
    // has it, so the Ctrl+D below would not run either.
    EXPECT_EQ(::GetCapture(), nullptr) << c.name;
    // The wait is over: the next accelerator runs at once.
    pv::test::Chord(FCONTROL, 'D');
    Pump();
    EXPECT_EQ(Commands(), std::vector<int>{502}) << c.name;
  }
}

// A quit asked for while the chord waits ends the wait and reaches the
// application's loop once, with its code; no command runs.
TEST_F(ShortcutManagerTest, AQuitDuringTheChordWaitReachesTheApplicationLoopOnce) {
  const Accel chord = MakeAccel(500, FVIRTKEY | FCONTROL, 'K', FVIRTKEY | FCONTROL, 'C');
  Manager()->SetAccelerators(&chord, 1);
  bool bAsked = false;
  // The first status text is the prompt, so the quit is posted when the wait has just begun. The
  // flag stops the empty text at the end of the wait from posting a second one.
  m_frame->m_onStatus = [&] {
    if (!bAsked) ::PostQuitMessage(7);
    bAsked = true;
  };
  pv::test::Chord(FCONTROL, 'K');
  // Would complete the chord. It is in the queue along with the quit, and still no command may
  // run.
  pv::test::Chord(FCONTROL, 'C');
  Pump();
  EXPECT_TRUE(bAsked);
  // Zero would mean that the wait swallowed the quit, two that it was passed on more than once.
  EXPECT_EQ(m_nQuits, 1);
  EXPECT_EQ(m_nQuitCode, 7);
  EXPECT_EQ(Commands(), std::vector<int>{});
  EXPECT_EQ(::GetCapture(), nullptr);
  // A suspension left over from the wait would keep every later accelerator from running.
  EXPECT_FALSE(Manager()->IsSuspended());
}

// The frame owns its command bars and closes while the chord waits: the
// bars and their manager go with it, and the wait ends without touching
// either or running anything.
TEST_F(ShortcutManagerTest, AFrameClosedDuringTheChordWaitTakesItsBarsWithIt) {
  class OwningFrame : public ShortcutFrame {
   public:
    // The base constructor has created the window by the time SetSite is called, so the bars get a
    // site with a valid handle.
    OwningFrame() : ShortcutFrame(new CTKCommandBars()) { m_pBars->SetSite(this); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      // WM_NCDESTROY is the last message a window receives. The reference from the constructor is
      // given up here, and the pointer is cleared so that PreTranslateMessage does not use the
      // bars afterwards.
      if (message == WM_NCDESTROY) {
        m_pBars->InternalRelease();
        m_pBars = nullptr;
      }
      return ShortcutFrame::WindowProc(message, wParam, lParam);
    }
  };
  auto frame = std::make_unique<OwningFrame>();
  const Accel chord = MakeAccel(500, FVIRTKEY | FCONTROL, 'K', FVIRTKEY | FCONTROL, 'C');
  // This frame has its own bars, so the chord goes into their manager and not into the fixture's.
  frame->m_pBars->GetShortcutManager()->SetAccelerators(&chord, 1);
  // Copied now, because the frame's m_hWnd no longer holds it once the window is destroyed.
  const HWND hFrame = frame->m_hWnd;
  // Posted, not sent: the status call returns first, and the close is handled when the wait takes
  // its next messages.
  frame->m_onStatus = [hFrame] { ::PostMessage(hFrame, WM_CLOSE, 0, 0); };
  ::SetForegroundWindow(hFrame);
  ::SetFocus(hFrame);
  pv::test::Chord(FCONTROL, 'K');
  pv::test::Chord(FCONTROL, 'C');
  Pump();
  EXPECT_FALSE(::IsWindow(hFrame));
  // The C++ object is still there after its window has gone, since PostNcDestroy does not delete
  // it, so its records can be read.
  EXPECT_EQ(frame->m_commands, std::vector<int>{});
  EXPECT_EQ(::GetCapture(), nullptr);
}

// ---- the shortcut text of a command -------------------------------------------------------------

TEST_F(ShortcutManagerTest, TheShortcutTextOfACommandFollowsThePriorities) {
  // Command 1 has its weaker stroke first and command 2 its strongest last, so taking the first
  // entry would give the wrong text. Command 4 has two strokes of equal priority, where the
  // earlier entry wins.
  const Accel accels[] = {
      MakeAccel(1, FVIRTKEY | FSHIFT, VK_F1), MakeAccel(1, FVIRTKEY, VK_F1),
      MakeAccel(2, FVIRTKEY | FSHIFT, 'X'),   MakeAccel(2, FVIRTKEY | FALT, 'X'),
      MakeAccel(2, FVIRTKEY | FCONTROL, 'X'), MakeAccel(3, FVIRTKEY | FSHIFT, 'Y'),
      MakeAccel(3, FVIRTKEY | FALT, 'Y'),     MakeAccel(4, FVIRTKEY | FALT, 'A'),
      MakeAccel(4, FVIRTKEY | FALT, 'B'),
  };
  Manager()->SetAccelerators(accels, static_cast<int>(std::size(accels)));
  // The text passed in is also a wish: if it names one of the command's strokes, in any case of
  // letters, it stays exactly as given. Otherwise the stroke of highest priority replaces it, and
  // a command without any gets an empty text.
  struct Case {
    int cmd;
    const char16_t* shown;
    BOOL found;
    const char16_t* text;
  } cases[] = {
      {1, u"", TRUE, u"F1"},
      {1, u"Shift+F1", TRUE, u"Shift+F1"},
      {1, u"shift+f1", TRUE, u"shift+f1"},
      {1, u"Ctrl+F1", TRUE, u"F1"},
      {2, u"", TRUE, u"Ctrl+X"},
      {3, u"", TRUE, u"Alt+Y"},
      {4, u"", TRUE, u"Alt+A"},
      {9, u"Old", FALSE, u""},
  };
  for (const Case& c : cases) {
    CString text(c.shown);
    EXPECT_EQ(Manager()->FindDefaultAccelerator(c.cmd, text), c.found) << c.cmd << pv::Utf16ToUtf8(c.shown);
    EXPECT_EQ(text, CString(c.text)) << c.cmd << pv::Utf16ToUtf8(c.shown);
  }
}

TEST_F(ShortcutManagerTest, AnEmptyTableAsksTheFramesOwnTableOnlyWithoutDefaults) {
  // The frame's own table is a plain system accelerator table, used as a fallback while the
  // manager has neither entries nor defaults.
  ACCEL frameAccels[] = {{FVIRTKEY | FCONTROL, 'P', 77}};
  m_frame->m_hAccelTable = ::CreateAcceleratorTable(frameAccels, 1);
  CString text(u"Old");
  EXPECT_TRUE(Manager()->FindDefaultAccelerator(77, text));
  EXPECT_EQ(text, CString(u"Ctrl+P"));

  Manager()->LoadAcceleratorTable(IDR_SHORTCUTS);
  // The cast picks the overload for ACCEL records, as a bare null pointer would fit the other
  // overload equally well.
  Manager()->SetAccelerators(static_cast<const ACCEL*>(nullptr), 0);
  text = u"Old";
  EXPECT_FALSE(Manager()->FindDefaultAccelerator(77, text));
  EXPECT_EQ(text, CString(u"Old")) << "with defaults, an emptied table shows nothing and changes nothing";
  // Reset brings the table from the resource back. The help command then has Shift+F1 with
  // priority 1 and F1 with priority 4, so F1 is shown.
  Manager()->Reset();
  EXPECT_TRUE(Manager()->FindDefaultAccelerator(ID_TEST_HELP, text));
  EXPECT_EQ(text, CString(u"F1"));
}

TEST_F(ShortcutManagerTest, AMissingResourceLeavesAnEmptyTableAndNoDefaults) {
  // The table is filled first, so the count of zero below comes from the failed load and not from
  // a table that was empty anyway.
  const Accel a = MakeAccel(5, FVIRTKEY, 'A');
  Manager()->SetAccelerators(&a, 1);
  Manager()->LoadAcceleratorTable(4321);
  EXPECT_EQ(Manager()->GetAccelTable()->GetCount(), 0);
  EXPECT_FALSE(Manager()->HasDefaultAccelerators());
  Manager()->LoadAcceleratorTable(IDR_SHORTCUTS);
  EXPECT_EQ(TableText(Manager()), "Ctrl+D=7301; Shift+F1=7302; F1=7302; Ctrl+Alt+Q=7303; o=7304");
}

// ---- the profile --------------------------------------------------------------------------------

std::vector<BYTE> Record12(int cmd, BYTE f1, WORD k1, BYTE f2 = 0, WORD k2 = 0) {
  // The command as four bytes, lowest first, then for each stroke the flags, a zero byte and the
  // key in two bytes. Record12(500, FVIRTKEY | FCONTROL, 'K') gives F4 01 00 00, 09 00 4B 00 and
  // four zeros.
  auto c = static_cast<unsigned>(cmd);
  return {BYTE(c), BYTE(c >> 8), BYTE(c >> 16), BYTE(c >> 24), f1, 0, BYTE(k1), BYTE(k1 >> 8), f2,
          0,       BYTE(k2),     BYTE(k2 >> 8)};
}
std::vector<BYTE> Record6(BYTE f, WORD key, WORD cmd) {
  // The older record has one stroke and puts the command last, in two bytes, so it cannot hold one
  // above 65535.
  return {f, 0, BYTE(key), BYTE(key >> 8), BYTE(cmd), BYTE(cmd >> 8)};
}
// Puts records end to end. A part may be of any length, which is how the tests add a stray byte or
// a count.
std::vector<BYTE> Join(std::initializer_list<std::vector<BYTE>> parts) {
  std::vector<BYTE> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Runs each test against both stores of the profile: the registry when the parameter is true, an
// INI file when it is false.
class ShortcutProfileTest : public ShortcutManagerTest, public ::testing::WithParamInterface<bool> {
 protected:
  ShortcutProfileTest() : m_app(u"ShortcutsTest") {
    m_app.InitApplication();
    // Setting a registry key is what moves the application's profile from the INI file to the
    // registry.
    if (GetParam()) m_app.SetRegistryKey(u"TestCo");
    // Loaded for the defaults it provides as much as for the entries, because without defaults
    // saving and loading do nothing.
    Manager()->LoadAcceleratorTable(IDR_SHORTCUTS);
  }
  void Write(LPCTSTR section, const std::vector<BYTE>& bytes, int version) {
    // A failed assertion here leaves Write alone; the calling test goes on. The cast is needed
    // because the profile function takes a pointer to non-const bytes.
    ASSERT_TRUE(m_app.WriteProfileBinary(section, u"Accelerators", const_cast<BYTE*>(bytes.data()),
                                         static_cast<UINT>(bytes.size())));
    // A negative version writes no version value at all, which is not the same as writing 0.
    if (version >= 0) {
      ASSERT_TRUE(m_app.WriteProfileInt(section, u"AcceleratorsVersion", version));
    }
  }

  // Declared before the application, so the settings directory is there before the first access
  // and goes after the last.
  pvtest::SettingsHome m_home{"pv-shortcuts"};
  CWinApp m_app;
};

// The resource's table as TableText prints it. A store that is refused must leave exactly this.
static const char* const kDefaultTable = "Ctrl+D=7301; Shift+F1=7302; F1=7302; Ctrl+Alt+Q=7303; o=7304";

TEST_P(ShortcutProfileTest, SavingWritesTwelveByteRecordsAndVersionOne) {
  // The second command is 0x10203, or 66051, which does not fit in two bytes and so shows that the
  // new records keep all four.
  const Accel accels[] = {MakeAccel(500, FVIRTKEY | FCONTROL, 'K', FVIRTKEY | FCONTROL, 'C'),
                          MakeAccel(0x10203, FVIRTKEY | FSHIFT, VK_F2)};
  Manager()->SetAccelerators(accels, 2);
  Manager()->SaveShortcuts(u"CommandBars");
  LPBYTE pData = nullptr;
  UINT nBytes = 0;
  ASSERT_TRUE(m_app.GetProfileBinary(u"CommandBars", u"Accelerators", &pData, &nBytes));
  std::vector<BYTE> bytes(pData, pData + nBytes);
  // GetProfileBinary allocates the buffer with new[], and the caller has to free it.
  delete[] pData;
  EXPECT_EQ(bytes, Join({Record12(500, FVIRTKEY | FCONTROL, 'K', FVIRTKEY | FCONTROL, 'C'),
                         Record12(0x10203, FVIRTKEY | FSHIFT, VK_F2)}));
  // The fallback is 0, so a version value that was not written fails the check.
  EXPECT_EQ(m_app.GetProfileInt(u"CommandBars", u"AcceleratorsVersion", 0), 1u);

  // The next start loads them over the resource's table.
  Manager()->Reset();
  Manager()->LoadShortcuts(u"CommandBars");
  EXPECT_EQ(TableText(Manager()), "Ctrl+K, Ctrl+C=500; Shift+F2=66051");
}

TEST_P(ShortcutProfileTest, LoadingReadsBothVersionsAndRefusesDamage) {
  // Without a version the bytes are read as version 0, with its six-byte records. A version above
  // 1 is refused even if the length would fit. Otherwise the length must be a whole number of
  // records: 13 is not a multiple of 12, and six bytes, though one good old record, are refused as
  // version 1.
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
    int version;  // -1: not written
    const char* table;
  } cases[] = {
      {"version 1", Join({Record12(500, FVIRTKEY | FCONTROL, 'K', FVIRTKEY, 'X'), Record12(7, FVIRTKEY, VK_F3)}), 1,
       "Ctrl+K, X=500; F3=7"},
      {"version 0", Join({Record6(FVIRTKEY | FALT, 'W', 600), Record6(FNOINVERT, 5, 601)}), 0, "Alt+W=600; Ctrl+E=601"},
      {"no version", Join({Record6(FVIRTKEY, VK_F4, 0xFFFF)}), -1, "F4=65535"},
      {"version 2", Join({Record12(500, FVIRTKEY, 'K')}), 2, kDefaultTable},
      {"version 2147483647", Join({Record12(500, FVIRTKEY, 'K')}), 0x7FFFFFFF, kDefaultTable},
      {"13 bytes of version 1", Join({Record12(500, FVIRTKEY, 'K'), {1}}), 1, kDefaultTable},
      {"7 bytes of version 0", Join({Record6(FVIRTKEY, 'K', 5), {1}}), 0, kDefaultTable},
      {"6 bytes of version 1", Record6(FVIRTKEY, 'K', 5), 1, kDefaultTable},
      {"nothing", {}, 1, kDefaultTable},
  };
  int nSection = 0;
  for (const Case& c : cases) {
    // Each case in a section of its own, as one start of the program.
    const CString section(pv::Utf8ToUtf16("CommandBars" + std::to_string(nSection++)).c_str());
    // Puts the defaults back, so that a refused store shows as the default table and not as the
    // result of the case before.
    Manager()->Reset();
    Write(section, c.bytes, c.version);
    Manager()->LoadShortcuts(section);
    EXPECT_EQ(TableText(Manager()), c.table) << c.name;
  }
  // A missing value keeps the table too.
  Manager()->Reset();
  // The cases wrote to CommandBars0 to CommandBars8, so the section without a number has no value.
  Manager()->LoadShortcuts(u"CommandBars");
  EXPECT_EQ(TableText(Manager()), kDefaultTable);
}

TEST_P(ShortcutProfileTest, NothingIsSavedOrLoadedWithoutDefaults) {
  // The fixture's manager has loaded the resource, so a second set of bars supplies a manager
  // without defaults.
  CTKCommandBars bars;
  CTKShortcutManager* pManager = bars.GetShortcutManager();
  const Accel a = MakeAccel(5, FVIRTKEY, 'A');
  pManager->SetAccelerators(&a, 1);
  pManager->SaveShortcuts(u"Other");
  LPBYTE pData = nullptr;
  UINT nBytes = 0;
  EXPECT_FALSE(m_app.GetProfileBinary(u"Other", u"Accelerators", &pData, &nBytes));
  // The stored record is a good one that would load as B=9. The missing defaults are the only
  // reason for it to be ignored.
  Write(u"CommandBars", Record12(9, FVIRTKEY, 'B'), 1);
  pManager->LoadShortcuts(u"CommandBars");
  EXPECT_EQ(TableText(pManager), "A=5");
}

INSTANTIATE_TEST_SUITE_P(Stores, ShortcutProfileTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Registry" : "Ini"; });

// ---- the property exchange ----------------------------------------------------------------------

// Loads the manager from archive bytes with the schema; false when the
// archive raised an exception.
bool LoadFromArchive(CTKShortcutManager* pManager, std::vector<BYTE> bytes, int nSchema) {
  // The bytes come by value because CMemFile works directly on the buffer it is given and needs it
  // writable. They stay alive until the file and the archive are done.
  try {
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    CTKPropExchangeArchive px(ar);
    px.m_nSchema = nSchema;
    pManager->DoPropExchange(&px);
    return true;
  } catch (CException* e) {
    // The framework throws its exceptions as pointers, and whoever catches one has to delete it.
    e->Delete();
    return false;
  }
}

TEST_F(ShortcutManagerTest, TheArchiveExchangeRoundTripsAndRefusesDamagedCounts) {
  // The second key has no name. The archive keeps codes and not texts, so the key survives here
  // all the same.
  const Accel accels[] = {MakeAccel(500, FVIRTKEY | FCONTROL, 'K', FVIRTKEY | FCONTROL, 'C'),
                          MakeAccel(7, FVIRTKEY, 0xE5)};
  Manager()->SetAccelerators(accels, 2);
  const std::vector<BYTE> stored = pvtest::StoredArchiveBytes([&](CArchive& ar) {
    CTKPropExchangeArchive px(ar);
    Manager()->DoPropExchange(&px);
  });
  // The archive starts with the count in two bytes, followed by the twelve-byte records.
  EXPECT_EQ(
      stored,
      Join({{2, 0}, Record12(500, FVIRTKEY | FCONTROL, 'K', FVIRTKEY | FCONTROL, 'C'), Record12(7, FVIRTKEY, 0xE5)}));

  CTKCommandBars other;
  ASSERT_TRUE(LoadFromArchive(other.GetShortcutManager(), stored, 38));
  EXPECT_EQ(TableText(other.GetShortcutManager()), "Ctrl+K, Ctrl+C=500; =7");
  // The table text shows just "=7" for this entry, so the stroke itself is compared.
  EXPECT_TRUE(SameAccel(*other.GetShortcutManager()->GetAccelTable()->GetAt(1), accels[1]));

  // The schema decides the size of a record: 32 reads six bytes and 38 reads twelve. A count above
  // 16 bits is written as FF FF followed by four bytes. The wrapping cases carry exactly as many
  // bytes as the wrapped product says, so a length check done in 32 bits would let them through.
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
    int schema;
    const char* table;  // null: as before
  } cases[] = {
      {"older ACCEL records", Join({{2, 0}, Record6(FVIRTKEY | FSHIFT, VK_F6, 40), Record6(0, u'z', 41)}), 32,
       "Shift+F6=40; z=41"},
      {"empty", {0, 0}, 38, ""},
      // Counts whose bytes wrap in 32 bits: 0x15555556 x 12 is 8 and
      // 0x2AAAAAAB x 6 is 2, 0x40000001 x 12 is 12 and 0x80000001 x 6 is 6.
      {"count x 12 wrapping to 8", Join({{0xFF, 0xFF, 0x56, 0x55, 0x55, 0x15}, Record6(FVIRTKEY, 'A', 1), {0, 0}}), 38,
       nullptr},
      {"count x 6 wrapping to 2", Join({{0xFF, 0xFF, 0xAB, 0xAA, 0xAA, 0x2A}, {FVIRTKEY, 0}}), 32, nullptr},
      {"count x 12 wrapping to one record", Join({{0xFF, 0xFF, 0x01, 0x00, 0x00, 0x40}, Record12(1, FVIRTKEY, 'A')}),
       38, nullptr},
      {"count x 6 wrapping to one record", Join({{0xFF, 0xFF, 0x01, 0x00, 0x00, 0x80}, Record6(FVIRTKEY, 'A', 1)}), 32,
       nullptr},
      {"fewer records than counted", Join({{3, 0}, Record12(1, FVIRTKEY, 'A'), Record12(2, FVIRTKEY, 'B')}), 38,
       nullptr},
      {"no count", {}, 38, nullptr},
      {"huge count, no records", {0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF}, 38, nullptr},
  };
  for (const Case& c : cases) {
    CTKCommandBars bars;
    CTKShortcutManager* pManager = bars.GetShortcutManager();
    // An entry that none of the stores contains. An empty but valid store must remove it, while a
    // refused one must leave it.
    const Accel before = MakeAccel(99, FVIRTKEY | FCONTROL, 'B');
    pManager->SetAccelerators(&before, 1);
    // The result is not checked, since what counts here is the table and not whether an exception
    // was raised.
    LoadFromArchive(pManager, c.bytes, c.schema);
    EXPECT_EQ(TableText(pManager), c.table ? c.table : "Ctrl+B=99") << c.name;
  }
}

TEST_F(ShortcutManagerTest, TheRegistryExchangeRefusesACountThatDoesNotMatchItsBlock) {
  pvtest::SettingsHome home("pv-shortcuts-reg");
  CWinApp app(u"ShortcutsTest");
  app.InitApplication();
  app.SetRegistryKey(u"TestCo");
  const Accel accels[] = {MakeAccel(500, FVIRTKEY | FCONTROL, 'K', FVIRTKEY | FCONTROL, 'C'),
                          MakeAccel(7, FVIRTKEY, VK_F7)};
  Manager()->SetAccelerators(accels, 2);
  {
    // The first argument is FALSE for storing. The block ends this exchange before the next one
    // opens the same key for loading.
    CTKPropExchangeSection px(new CTKPropExchangeRegistry(FALSE, nullptr, u"Keys"));
    Manager()->DoPropExchange(px);
  }
  auto load = [&](CTKShortcutManager* pManager) {
    CTKPropExchangeSection px(new CTKPropExchangeRegistry(TRUE, nullptr, u"Keys"));
    pManager->DoPropExchange(px);
  };
  CTKCommandBars other;
  load(other.GetShortcutManager());
  EXPECT_EQ(TableText(other.GetShortcutManager()), "Ctrl+K, Ctrl+C=500; F7=7");

  // The stored block stays at two records, and just the count beside it changes. A count of 1 is
  // refused as well, although the block has enough bytes for it: count and block must agree.
  // 0x15555556 x 12 wraps to 8 in 32 bits.
  for (int count : {1, 3, 0x15555556, -1}) {
    {
      CTKPropExchangeSection px(new CTKPropExchangeRegistry(FALSE, nullptr, u"Keys"));
      PropExchangeInt(px, u"Count", &count);
    }
    CTKCommandBars bars;
    const Accel before = MakeAccel(99, FVIRTKEY | FCONTROL, 'B');
    bars.GetShortcutManager()->SetAccelerators(&before, 1);
    load(bars.GetShortcutManager());
    EXPECT_EQ(TableText(bars.GetShortcutManager()), "Ctrl+B=99") << count;
  }
}

// A value in an INI file, as another (or an older) program left it.
struct IniValue {
  LPCTSTR section;
  LPCTSTR key;
  LPCTSTR value;
};

// The INI store keeps each accelerator as its text ("0xe5" for a key the
// table does not name) and skips texts that do not parse; a count larger
// than the entries there is walked only as far as they go.
TEST_F(ShortcutManagerTest, TheIniExchangeKeepsTextsAndStopsAtTheFirstMissingEntry) {
  pvtest::SettingsHome home("pv-shortcuts-ini");
  const CString ini(home.File("keys.ini").c_str());
  const Accel accels[] = {MakeAccel(500, FVIRTKEY | FCONTROL, 'K', FVIRTKEY | FCONTROL, 'C'),
                          MakeAccel(7, FVIRTKEY | FALT, 0xE5)};
  Manager()->SetAccelerators(accels, 2);
  {
    // The file has to be assigned before the exchange is used; the section name is given in the
    // constructor.
    auto* pIni = new CTKPropExchangeIniFile(FALSE, nullptr, u"Keys");
    pIni->AssignFile(ini);
    CTKPropExchangeSection px(pIni);
    Manager()->DoPropExchange(px);
  }
  WCHAR buf[64] = {};
  ::GetPrivateProfileStringW(u"Keys\\Shortcut1", u"Key", u"", buf, 64, ini);
  EXPECT_EQ(CString(buf), CString(u"Alt+0xe5"));
  ::GetPrivateProfileStringW(u"Keys\\Shortcut0", u"Key", u"", buf, 64, ini);
  EXPECT_EQ(CString(buf), CString(u"Ctrl+K, Ctrl+C"));

  auto load = [&](CTKShortcutManager* pManager, int nSchema) {
    auto* pIni = new CTKPropExchangeIniFile(TRUE, nullptr, u"Keys");
    pIni->AssignFile(ini);
    // The schema picks the kind of entry to read: "Shortcut" texts at 38, "Accel" fields at 32.
    pIni->m_nSchema = nSchema;
    CTKPropExchangeSection px(pIni);
    pManager->DoPropExchange(px);
  };
  CTKCommandBars other;
  load(other.GetShortcutManager(), 38);
  // Asserted, because the two lines below read entries 0 and 1.
  ASSERT_EQ(other.GetShortcutManager()->GetAccelTable()->GetCount(), 2);
  EXPECT_TRUE(SameAccel(*other.GetShortcutManager()->GetAccelTable()->GetAt(0), accels[0]));
  EXPECT_TRUE(SameAccel(*other.GetShortcutManager()->GetAccelTable()->GetAt(1), accels[1]));

  // The cases build on what the file already holds. In the first, Shortcut0 is left from the save
  // above, Shortcut1 gets a text that fails, Shortcut2 is good and Shortcut3 is missing, so
  // Shortcut4 is not reached. In the second, virt 5 is FVIRTKEY with FSHIFT and key 117 is VK_F6;
  // Accel1 has no virt, so 122 is the character "z".
  struct Case {
    const char* name;
    std::vector<IniValue> values;
    int schema;
    const char* table;
  } cases[] = {
      // A text that does not parse is skipped; a count of two billion ends
      // at the first entry not there.
      {"texts",
       {{u"Keys\\Shortcut1", u"Key", u"Ctrl+Nothing"},
        {u"Keys\\Shortcut2", u"Id", u"8"},
        {u"Keys\\Shortcut2", u"Key", u"Shift+F8"},
        {u"Keys\\Shortcut4", u"Id", u"9"},
        {u"Keys\\Shortcut4", u"Key", u"F9"},
        {u"Keys", u"Count", u"2147483647"}},
       38,
       "Ctrl+K, Ctrl+C=500; Shift+F8=8"},
      // Older stores: "Accel" entries of ACCEL fields, as long as they go.
      {"ACCEL fields",
       {{u"Keys\\Accel0", u"Id", u"40"},
        {u"Keys\\Accel0", u"virt", u"5"},
        {u"Keys\\Accel0", u"key", u"117"},
        {u"Keys\\Accel1", u"Id", u"41"},
        {u"Keys\\Accel1", u"key", u"122"}},
       32,
       "Shift+F6=40; z=41"},
  };
  for (const Case& c : cases) {
    // Replaces single values and leaves the others standing, as a program that edits the same file
    // would.
    for (const IniValue& v : c.values) ::WritePrivateProfileStringW(v.section, v.key, v.value, ini);
    CTKCommandBars bars;
    load(bars.GetShortcutManager(), c.schema);
    EXPECT_EQ(TableText(bars.GetShortcutManager()), c.table) << c.name;
  }
}

}  // namespace
