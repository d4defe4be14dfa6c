// Edit, button and static controls driven by scripted input.
#include <algorithm>
#include <iterator>

#include "ctl_fixture.h"

namespace ctltest {
namespace {

using pv::test::Chord;
using pv::test::KeyPress;
using pv::test::PumpUntilIdle;
using pv::test::TypeText;

class EditTest : public ControlTest {
 protected:
  HWND Edit(DWORD style = ES_AUTOHSCROLL, LPCWSTR text = u"", int w = 200, int h = 24) {
    HWND e = Child(WC_EDIT, text, style | WS_BORDER, 100, 10, 10, w, h);
    ::SetFocus(e);
    PumpUntilIdle();
    Notes().clear();
    return e;
  }
  static std::pair<DWORD, DWORD> Sel(HWND e) {
    DWORD a = 0, b = 0;
    ::SendMessage(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    return {a, b};
  }
  void Type(std::u16string_view t) {
    TypeText(t);
    PumpUntilIdle();
  }
  void Key(UINT vk, BYTE mods = 0) {
    if (mods) Chord(mods, vk);
    else KeyPress(vk);
    PumpUntilIdle();
  }
  // How text reaches the edit: typed key by key, committed by an input
  // method, or pasted with Ctrl+V.
  enum class Way { Typed, Committed, Pasted };
  void Enter(HWND e, Way way, std::u16string_view input) {
    switch (way) {
      case Way::Typed:
        Type(input);
        break;
      case Way::Committed:
        pv::test::ImeCommit(input);
        PumpUntilIdle();
        break;
      case Way::Pasted:
        SetClipboard(e, input);
        Key('V', FCONTROL);
        break;
    }
  }
  static void SetClipboard(HWND owner, std::u16string_view t) {
    ASSERT_TRUE(::OpenClipboard(owner));
    ::EmptyClipboard();
    HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE, (t.size() + 1) * 2);
    auto* p = static_cast<char16_t*>(::GlobalLock(mem));
    std::copy(t.begin(), t.end(), p);
    p[t.size()] = 0;
    ::GlobalUnlock(mem);
    ::SetClipboardData(CF_UNICODETEXT, mem);
    ::CloseClipboard();
  }
  static std::u16string Clipboard(HWND owner) {
    std::u16string t;
    if (!::OpenClipboard(owner)) return t;
    if (HANDLE m = ::GetClipboardData(CF_UNICODETEXT)) {
      t = static_cast<const char16_t*>(::GlobalLock(m));
      ::GlobalUnlock(m);
    }
    ::CloseClipboard();
    return t;
  }
};

TEST_F(EditTest, TypingSendsOneUpdateAndChangePerCharacterAndNothingWhenNothingChanges) {
  HWND e = Edit();
  Type(u"abc");
  EXPECT_EQ(Text(e), u"abc");
  EXPECT_EQ(Codes(100), (std::vector<int>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));
  EXPECT_EQ(Sel(e), std::make_pair(3u, 3u));
  Notes().clear();
  // Moves, Delete at the end and Backspace at the start change nothing.
  Key(VK_DELETE);
  Key(VK_HOME);
  Key(VK_BACK);
  Key(VK_LEFT);
  EXPECT_EQ(Count(100, EN_CHANGE), 0);
  Key(VK_DELETE);  // removes 'a'
  Key(VK_END);
  Key(VK_BACK);  // removes 'c'
  EXPECT_EQ(Text(e), u"b");
  EXPECT_EQ(Count(100, EN_CHANGE), 2);
  EXPECT_TRUE(::SendMessage(e, EM_GETMODIFY, 0, 0));
}

TEST_F(EditTest, KeyboardSelectionReplacedByTypingIsOneChange) {
  HWND e = Edit(ES_AUTOHSCROLL, u"hello world");
  ::SendMessage(e, EM_SETSEL, 11, 11);
  Key(VK_LEFT, FCONTROL | FSHIFT);  // selects "world"
  EXPECT_EQ(Sel(e), std::make_pair(6u, 11u));
  Key(VK_LEFT, FSHIFT);
  EXPECT_EQ(Sel(e), std::make_pair(5u, 11u));
  Notes().clear();
  Type(u"!");
  EXPECT_EQ(Text(e), u"hello!");
  EXPECT_EQ(Count(100, EN_CHANGE), 1);
  // EM_SETSEL: the caret goes to the second position; -1 as end means the end;
  // -1 as start removes the selection.
  ::SendMessage(e, EM_SETSEL, 4, 1);
  EXPECT_EQ(Sel(e), std::make_pair(1u, 4u));
  Key(VK_RIGHT, FSHIFT);  // the caret was at 1, so the selection shrinks
  EXPECT_EQ(Sel(e), std::make_pair(2u, 4u));
  ::SendMessage(e, EM_SETSEL, 2, -1);
  EXPECT_EQ(Sel(e), std::make_pair(2u, 6u));
  ::SendMessage(e, EM_SETSEL, static_cast<WPARAM>(-1), 0);
  EXPECT_EQ(Sel(e), std::make_pair(6u, 6u));
  EXPECT_EQ(Count(100, EN_CHANGE), 1);
}

TEST_F(EditTest, ClipboardCutCopyPasteAndClear) {
  HWND e = Edit(ES_AUTOHSCROLL, u"abc");
  ::SendMessage(e, EM_SETSEL, 0, -1);
  Key('C', FCONTROL);
  EXPECT_EQ(Clipboard(e), u"abc");
  EXPECT_EQ(Count(100, EN_CHANGE), 0);
  Key(VK_END);
  Key('V', FCONTROL);
  EXPECT_EQ(Text(e), u"abcabc");
  EXPECT_EQ(Count(100, EN_CHANGE), 1);
  ::SendMessage(e, EM_SETSEL, 1, 3);
  Key('X', FCONTROL);
  EXPECT_EQ(Text(e), u"aabc");
  EXPECT_EQ(Clipboard(e), u"bc");
  EXPECT_EQ(Count(100, EN_CHANGE), 2);
  // Cut and clear with no selection, paste of an empty clipboard: no change.
  ::SendMessage(e, WM_CUT, 0, 0);
  ::SendMessage(e, WM_CLEAR, 0, 0);
  SetClipboard(e, u"");
  ::SendMessage(e, WM_PASTE, 0, 0);
  EXPECT_EQ(Count(100, EN_CHANGE), 2);
  // A single line keeps what comes before a pasted line break.
  SetClipboard(e, u"xy\r\nz");
  ::SendMessage(e, EM_SETSEL, 0, -1);
  ::SendMessage(e, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(e), u"xy");
  ::SendMessage(e, EM_SETSEL, 0, 1);
  ::SendMessage(e, WM_CLEAR, 0, 0);
  EXPECT_EQ(Text(e), u"y");
  EXPECT_EQ(Count(100, EN_CHANGE), 4);
}

TEST_F(EditTest, UndoRevertsTheLastOperationAndUndoingAgainRedoes) {
  HWND e = Edit();
  EXPECT_FALSE(::SendMessage(e, EM_CANUNDO, 0, 0));
  Type(u"ab");
  Key(VK_LEFT);
  Key(VK_RIGHT);
  Type(u"c");  // a new typing run after a caret move
  EXPECT_TRUE(::SendMessage(e, EM_CANUNDO, 0, 0));
  Notes().clear();
  Key('Z', FCONTROL);
  EXPECT_EQ(Text(e), u"ab");
  EXPECT_EQ(Count(100, EN_CHANGE), 1);
  ::SendMessage(e, EM_UNDO, 0, 0);
  EXPECT_EQ(Text(e), u"abc");
  ::SendMessage(e, EM_EMPTYUNDOBUFFER, 0, 0);
  EXPECT_FALSE(::SendMessage(e, EM_UNDO, 0, 0));
  EXPECT_EQ(Text(e), u"abc");
  // WM_SETTEXT forgets the undo step; EM_REPLACESEL with FALSE is not undoable.
  ::SendMessage(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"d"));
  EXPECT_TRUE(::SendMessage(e, EM_CANUNDO, 0, 0));
  ::SendMessage(e, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"e"));
  EXPECT_FALSE(::SendMessage(e, EM_CANUNDO, 0, 0));
  EXPECT_EQ(Text(e), u"abcde");
}

TEST_F(EditTest, LimitRefusesTypedAndPastedTextBeyondItButNotSetText) {
  HWND e = Edit();
  EXPECT_EQ(::SendMessage(e, EM_GETLIMITTEXT, 0, 0), 32767);
  ::SendMessage(e, EM_LIMITTEXT, 3, 0);
  Type(u"abcd");
  EXPECT_EQ(Text(e), u"abc");
  EXPECT_EQ(Count(100, EN_CHANGE), 3);
  EXPECT_EQ(Count(100, EN_MAXTEXT), 1);
  ::SendMessage(e, EM_SETSEL, 1, 2);
  SetClipboard(e, u"XYZ");
  ::SendMessage(e, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(e), u"aXc");  // only the room the selection left
  ::SetWindowText(e, u"longer than three");
  EXPECT_EQ(Text(e), u"longer than three");
  ::SendMessage(e, EM_LIMITTEXT, 0, 0);
  EXPECT_EQ(::SendMessage(e, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
}

// A character beyond the BMP is two units: typed (two WM_CHARs, as the
// keyboard and an input method send it) or pasted, the limit takes it
// whole or not at all, and no half of it is ever left in the text.
TEST_F(EditTest, LimitTakesACharacterOfTwoUnitsWholeOrNotAtAll) {
  const std::u16string smile = u"\U0001F600";  // D83D DE00
  struct Case {
    const char* what;
    DWORD style;
    const char16_t* before;
    UINT limit;
    int selStart, selEnd;
    Way way;
    std::u16string input;
    std::u16string after;
    int maxText;  // EN_MAXTEXT sent
  } cases[] = {
      {"typed, room for the pair", ES_AUTOHSCROLL, u"abc", 5, 3, 3, Way::Typed, smile, u"abc" + smile, 0},
      {"typed, the pair straddles the limit", ES_AUTOHSCROLL, u"abcd", 5, 4, 4, Way::Typed, smile, u"abcd", 1},
      {"typed at the limit", ES_AUTOHSCROLL, u"abcde", 5, 5, 5, Way::Typed, smile, u"abcde", 1},
      {"typed one under the limit, a letter", ES_AUTOHSCROLL, u"abcd", 5, 4, 4, Way::Typed, u"e", u"abcde", 0},
      {"typed over a selected letter, the pair straddles", ES_AUTOHSCROLL, u"abcde", 5, 4, 5, Way::Typed, smile,
       u"abcde", 1},
      {"typed over two selected letters", ES_AUTOHSCROLL, u"abcde", 5, 3, 5, Way::Typed, smile, u"abc" + smile, 0},
      {"typed, then a letter after the refused pair", ES_AUTOHSCROLL, u"abcd", 5, 4, 4, Way::Typed, smile + u"e",
       u"abcde", 1},
      {"typed into lines, the pair straddles", ES_MULTILINE | ES_WANTRETURN, u"ab", 3, 2, 2, Way::Typed, smile, u"ab",
       1},
      {"committed by an input method, the pair straddles", ES_AUTOHSCROLL, u"abcd", 5, 4, 4, Way::Committed,
       u"x" + smile, u"abcdx", 1},
      {"committed, room for both", ES_AUTOHSCROLL, u"ab", 5, 2, 2, Way::Committed, u"x" + smile, u"abx" + smile, 0},
      {"pasted, room for the pair", ES_AUTOHSCROLL, u"abc", 5, 3, 3, Way::Pasted, smile, u"abc" + smile, 0},
      {"pasted, the pair straddles", ES_AUTOHSCROLL, u"abc", 5, 3, 3, Way::Pasted, u"d" + smile + u"e", u"abcd", 1},
      {"pasted at the limit", ES_AUTOHSCROLL, u"abcde", 5, 5, 5, Way::Pasted, smile, u"abcde", 1},
      {"pasted pairs, the third straddles", ES_AUTOHSCROLL, u"", 5, 0, 0, Way::Pasted, smile + smile + smile,
       smile + smile, 1},
      {"pasted over a selected letter, the pair straddles", ES_AUTOHSCROLL, u"abcde", 5, 1, 2, Way::Pasted, smile,
       u"abcde", 1},
      {"pasted into lines, the pair straddles", ES_MULTILINE, u"ab", 3, 2, 2, Way::Pasted, smile, u"ab", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND e = Edit(c.style, c.before);
    ::SendMessage(e, EM_LIMITTEXT, c.limit, 0);
    ::SendMessage(e, EM_SETSEL, static_cast<WPARAM>(c.selStart), c.selEnd);
    Enter(e, c.way, c.input);
    EXPECT_EQ(Text(e), c.after);
    EXPECT_EQ(Count(100, EN_MAXTEXT), c.maxText);
    // A refused pair changes nothing, not even the selection it would replace.
    if (c.after == c.before) {
      EXPECT_EQ(Count(100, EN_CHANGE), 0);
      EXPECT_EQ(Sel(e), std::make_pair(static_cast<DWORD>(c.selStart), static_cast<DWORD>(c.selEnd)));
    }
    ::DestroyWindow(e);
    PumpUntilIdle();
  }
}

// A character the user sees as one, of several code points (a flag, a
// letter and its accent, emoji joined into one), is taken whole by the
// limit or not at all, however it comes: pasted at once, or typed and
// committed one code point at a time, when the part typed first goes
// again. A character begun before the typing (stored, or typed before the
// caret moved) keeps what it has.
TEST_F(EditTest, LimitTakesACharacterOfSeveralCodePointsWholeOrNotAtAll) {
  const std::u16string d = u"\U0001F1E9", e = u"\U0001F1EA", s = u"\U0001F1F8";  // regional indicators
  const std::u16string family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467";   // 8 units
  struct Case {
    const char* what;
    std::u16string before;
    UINT limit;
    Way way;
    std::u16string input;
    std::u16string after;
  } cases[] = {
      {"a flag pasted across the limit", u"abc", 5, Way::Pasted, d + e, u"abc"},
      {"a flag typed across the limit", u"abc", 5, Way::Typed, d + e, u"abc"},
      {"a flag typed with room", u"a", 5, Way::Typed, d + e, u"a" + d + e},
      {"a letter and its accent committed across the limit", u"abcd", 5, Way::Committed, u"e\u0301", u"abcd"},
      {"a letter and its accent typed, then a letter", u"abc", 5, Way::Typed, u"e\u0301x", u"abce\u0301"},
      {"emoji joined into one, pasted across the limit", u"ab", 9, Way::Pasted, u"x" + family, u"abx"},
      {"emoji joined into one, committed across the limit", u"ab", 9, Way::Committed, u"x" + family, u"abx"},
      {"the second indicator of a flag stored before the caret", u"ab" + d, 6, Way::Pasted, e + s, u"ab" + d + e},
      {"the second indicator typed after a stored first", u"ab" + d, 6, Way::Typed, e, u"ab" + d + e},
      {"an accent typed onto a stored letter at the limit", u"abcde", 5, Way::Typed, u"\u0301", u"abcde"},
      {"three accents typed onto a stored letter, the third at the limit", u"abce", 6, Way::Typed,
       u"\u0301\u0302\u0303", u"abce\u0301\u0302"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND edit = Edit(ES_AUTOHSCROLL, c.before.c_str());
    ::SendMessage(edit, EM_LIMITTEXT, c.limit, 0);
    ::SendMessage(edit, EM_SETSEL, c.before.size(), static_cast<LPARAM>(c.before.size()));
    Enter(edit, c.way, c.input);
    EXPECT_EQ(Text(edit), c.after);
    EXPECT_EQ(Sel(edit), std::make_pair(static_cast<DWORD>(c.after.size()), static_cast<DWORD>(c.after.size())));
    ::DestroyWindow(edit);
    PumpUntilIdle();
  }
}

// Typed one code point at a time, as a desktop sends them, a character
// the limit refuses is refused to its last code point: a skin tone, a
// joiner, the next person of a family or the last jamo of a syllable
// that comes after the refused part neither joins what was typed before
// it (which is never taken away) nor is stored alone. What follows the
// refused character is typed as usual.
TEST_F(EditTest, TheRestOfARefusedCharacterIsRefusedWithItAndNothingTypedBeforeGoes) {
  const std::u16string thumbToned = u"\U0001F44D\U0001F3FD";
  const std::u16string family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467";  // 8 units
  const std::u16string jamo = u"\u1100\u1161\u11A8";                            // one syllable
  struct Case {
    const char* what;
    UINT limit;
    std::u16string typed;
    std::u16string after;
  } cases[] = {
      {"a thumb with its tone, one unit left", 5, u"abcd" + thumbToned, u"abcd"},
      {"a family, one unit left", 5, u"abcd" + family, u"abcd"},
      {"a family, five units left: two of its people fit", 8, u"abc" + family, u"abc"},
      {"a family, three units left: a person and a joiner fit", 5, u"ab" + family, u"ab"},
      {"a syllable of jamo, one unit left", 5, u"abcd" + jamo, u"abcd"},
      {"a letter refused at the limit, then its accent", 5, u"abcdex\u0301", u"abcde"},
      {"a thumb with its tone refused, then a letter that fits", 5, u"abcd" + thumbToned + u"x", u"abcdx"},
      {"a family refused, then a thumb that fits", 6, u"abcd" + family + u"\U0001F44D", u"abcd\U0001F44D"},
      {"a thumb with its tone, room for both", 6, u"ab" + thumbToned, u"ab" + thumbToned},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND e = Edit();
    ::SendMessage(e, EM_LIMITTEXT, c.limit, 0);
    Type(c.typed);
    EXPECT_EQ(Text(e), c.after);
    EXPECT_EQ(Sel(e), std::make_pair(static_cast<DWORD>(c.after.size()), static_cast<DWORD>(c.after.size())));
    ::DestroyWindow(e);
    PumpUntilIdle();
  }
}

// The caret's steps, Shift-selection, Delete, a selection set by a program
// and a click stop only between characters as the user sees them: a letter
// and its accent, a flag, a thumb and its skin tone are stepped over,
// selected and deleted whole, and a letter typed after Left goes before
// them. Backspace takes back the last code point.
TEST_F(EditTest, TheCaretStopsOnlyBetweenCharactersAsTheUserSeesThem) {
  const std::u16string accented = u"e\u0301", flag = u"\U0001F1E9\U0001F1EA", thumbToned = u"\U0001F44D\U0001F3FD";
  const std::u16string text = u"x" + accented + flag + thumbToned + u"y";  // boundaries 0, 1, 3, 7, 11, 12
  struct Step {
    UINT vk;
    BYTE mods;
  };
  struct Case {
    const char* what;
    std::u16string before;
    int selStart, selEnd;
    std::vector<Step> keys;
    std::u16string typed;  // after the keys
    std::u16string after;
    std::pair<DWORD, DWORD> sel;
  } cases[] = {
      {"Left from the end", text, 12, 12, {{VK_LEFT, 0}, {VK_LEFT, 0}}, u"", text, {7, 7}},
      {"Left from the end, four times",
       text,
       12,
       12,
       {{VK_LEFT, 0}, {VK_LEFT, 0}, {VK_LEFT, 0}, {VK_LEFT, 0}},
       u"",
       text,
       {1, 1}},
      {"Right from the start, three times",
       text,
       0,
       0,
       {{VK_RIGHT, 0}, {VK_RIGHT, 0}, {VK_RIGHT, 0}},
       u"",
       text,
       {7, 7}},
      {"Shift+Left from the end, twice", text, 12, 12, {{VK_LEFT, FSHIFT}, {VK_LEFT, FSHIFT}}, u"", text, {7, 12}},
      {"Shift+Right from the start, twice", text, 0, 0, {{VK_RIGHT, FSHIFT}, {VK_RIGHT, FSHIFT}}, u"", text, {0, 3}},
      {"Delete before the accented letter", text, 1, 1, {{VK_DELETE, 0}}, u"", u"x" + flag + thumbToned + u"y", {1, 1}},
      {"Delete before the flag", text, 3, 3, {{VK_DELETE, 0}}, u"", u"x" + accented + thumbToned + u"y", {3, 3}},
      {"Delete before the toned thumb", text, 7, 7, {{VK_DELETE, 0}}, u"", u"x" + accented + flag + u"y", {7, 7}},
      {"Backspace after the accent takes the accent",
       text,
       3,
       3,
       {{VK_BACK, 0}},
       u"",
       u"xe" + flag + thumbToned + u"y",
       {2, 2}},
      {"Backspace after the tone takes the tone",
       text,
       11,
       11,
       {{VK_BACK, 0}},
       u"",
       u"x" + accented + flag + u"\U0001F44Dy",
       {9, 9}},
      {"an accented letter, Left, a letter", u"x" + accented, 3, 3, {{VK_LEFT, 0}}, u"Z", u"xZ" + accented, {2, 2}},
      {"a flag, Left, a letter", u"x" + flag, 5, 5, {{VK_LEFT, 0}}, u"Z", u"xZ" + flag, {2, 2}},
      {"a toned thumb, Left, a letter", u"x" + thumbToned, 5, 5, {{VK_LEFT, 0}}, u"Z", u"xZ" + thumbToned, {2, 2}},
      {"Ctrl+Right onto a number behind its prefix sign steps over it whole",
       u"a \u06001",
       0,
       0,
       {{VK_RIGHT, FCONTROL}},
       u"",
       u"a \u06001",
       {4, 4}},
      {"Ctrl+Left onto a number behind its prefix sign goes before the sign",
       u"a \u06001",
       4,
       4,
       {{VK_LEFT, FCONTROL}},
       u"",
       u"a \u06001",
       {2, 2}},
      {"a caret set inside the accented letter goes before it", text, 2, 2, {}, u"", text, {1, 1}},
      {"a caret set inside the flag goes before it", text, 5, 5, {}, u"", text, {3, 3}},
      {"a selection set inside two characters takes both whole", text, 2, 9, {}, u"", text, {1, 11}},
      {"a selection set backwards inside a flag", text, 6, 4, {}, u"", text, {3, 7}},
      {"Backspace leaving a joiner before an emoji: the caret goes before the joined character",
       u"\U0001F468\u200D\U0001F467\U0001F44D",
       5,
       5,
       {{VK_BACK, 0}},
       u"",
       u"\U0001F468\u200D\U0001F44D",
       {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND e = Edit(ES_AUTOHSCROLL, c.before.c_str());
    ::SendMessage(e, EM_SETSEL, static_cast<WPARAM>(c.selStart), c.selEnd);
    for (const Step& k : c.keys) Key(k.vk, k.mods);
    Type(c.typed);
    EXPECT_EQ(Text(e), c.after);
    std::pair<DWORD, DWORD> sel = Sel(e);
    if (sel.first > sel.second) std::swap(sel.first, sel.second);
    EXPECT_EQ(sel, c.sel);
    ::DestroyWindow(e);
    PumpUntilIdle();
  }
  // A click anywhere along the text, or a drag, puts the caret between
  // characters only.
  const DWORD boundaries[] = {0, 1, 3, 7, 11, 12};
  const auto isBoundary = [&](DWORD at) {
    return std::find(std::begin(boundaries), std::end(boundaries), at) != std::end(boundaries);
  };
  HWND e = Edit(ES_AUTOHSCROLL, text.c_str());
  const LRESULT first = ::SendMessage(e, EM_POSFROMCHAR, 0, 0), last = ::SendMessage(e, EM_POSFROMCHAR, 11, 0);
  ASSERT_GT(LOWORD(last), LOWORD(first) + 10);
  for (int x = LOWORD(first); x <= LOWORD(last) + 8; ++x) {
    const POINT p = pv::test::ClientPoint(e, x, HIWORD(first) + 4);
    pv::test::Click(p.x, p.y);
    PumpUntilIdle();
    pv::Clock::AdvanceBy(1000);  // no double click
    const DWORD at = Sel(e).second;
    EXPECT_TRUE(isBoundary(at)) << "a click at x " << x << " put the caret at " << at;
  }
  const POINT from = pv::test::ClientPoint(e, LOWORD(first) + 1, HIWORD(first) + 4);
  for (int x = LOWORD(first); x <= LOWORD(last) + 8; x += 2) {
    pv::test::MouseDown(pv::test::Button::Left, from.x, from.y);
    const POINT to = pv::test::ClientPoint(e, x, HIWORD(first) + 4);
    pv::test::MouseMove(to.x, to.y);
    pv::test::MouseUp(pv::test::Button::Left, to.x, to.y);
    PumpUntilIdle();
    pv::Clock::AdvanceBy(1000);
    const std::pair<DWORD, DWORD> sel = Sel(e);
    EXPECT_TRUE(isBoundary(sel.first) && isBoundary(sel.second))
        << "a drag to x " << x << " selected " << sel.first << " to " << sel.second;
  }
}

// Half of a pair typed without the other half is no character: a second
// half alone, or a first half followed by anything but its second, leaves
// nothing of itself in the text; what is typed around it goes in.
TEST_F(EditTest, AHalfOfAPairTypedAloneIsLeftOut) {
  const char16_t lead = 0xD83D, trail = 0xDE00;
  struct Case {
    const char* what;
    std::u16string typed;
    std::u16string after;
    int changes;  // EN_CHANGE sent
  } cases[] = {
      {"a second half alone", {trail}, u"ab", 0},
      {"a second half between letters", {u'x', trail, u'y'}, u"abxy", 2},
      {"two second halves", {trail, trail}, u"ab", 0},
      {"a first half, then a letter, then a second half", {lead, u'x', trail}, u"abx", 1},
      {"a first half at the end", {u'x', lead}, u"abx", 1},
      {"a whole pair after a lone second half", {trail, lead, trail}, u"ab\U0001F600", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND e = Edit(ES_AUTOHSCROLL, u"ab");
    ::SendMessage(e, EM_SETSEL, 2, 2);
    Type(c.typed);
    EXPECT_EQ(Text(e), c.after);
    EXPECT_EQ(Count(100, EN_CHANGE), c.changes);
    ::DestroyWindow(e);
    PumpUntilIdle();
  }
}

// The caret, Backspace, Delete, a click and a selection set by a program
// step over a pair as one character: none of them leaves half of it.
TEST_F(EditTest, APairIsSteppedOverWholeByTheCaretDeletionAClickAndASelection) {
  const std::u16string smile = u"\U0001F600";
  const std::u16string text = u"a" + smile + u"b" + smile;  // boundaries 0, 1, 3, 4, 6
  struct Case {
    const char* what;
    int selStart, selEnd;
    std::vector<UINT> keys;
    std::u16string after;
    std::pair<DWORD, DWORD> sel;
  } cases[] = {
      {"Backspace at the end", 6, 6, {VK_BACK}, u"a" + smile + u"b", {4, 4}},
      {"Backspace after the first pair", 3, 3, {VK_BACK}, u"ab" + smile, {1, 1}},
      {"Delete before the first pair", 1, 1, {VK_DELETE}, u"ab" + smile, {1, 1}},
      {"Delete before the last pair", 4, 4, {VK_DELETE}, u"a" + smile + u"b", {4, 4}},
      {"Left from the end", 6, 6, {VK_LEFT}, text, {4, 4}},
      {"Left twice from after the first pair", 3, 3, {VK_LEFT, VK_LEFT}, text, {0, 0}},
      {"Right from the start, twice", 0, 0, {VK_RIGHT, VK_RIGHT}, text, {3, 3}},
      {"a caret set inside a pair goes before it", 2, 2, {}, text, {1, 1}},
      {"a selection set across a half takes the pair whole", 2, 5, {}, text, {1, 6}},
      {"a selection set backwards across a half", 5, 2, {}, text, {1, 6}},
      {"a caret set inside a pair, then Delete", 2, 2, {VK_DELETE}, u"ab" + smile, {1, 1}},
      {"a caret set inside a pair, then a letter", 2, 2, {'X'}, u"aX" + smile + u"b" + smile, {2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND e = Edit(ES_AUTOHSCROLL, text.c_str());
    ::SendMessage(e, EM_SETSEL, static_cast<WPARAM>(c.selStart), c.selEnd);
    for (UINT k : c.keys) {
      if (k == 'X') Type(u"X");
      else Key(k);
    }
    EXPECT_EQ(Text(e), c.after);
    std::pair<DWORD, DWORD> sel = Sel(e);
    if (sel.first > sel.second) std::swap(sel.first, sel.second);
    EXPECT_EQ(sel, c.sel);
    ::DestroyWindow(e);
    PumpUntilIdle();
  }
  // A click between the halves of the pair puts the caret before it.
  HWND e = Edit(ES_AUTOHSCROLL, text.c_str());
  const LRESULT before = ::SendMessage(e, EM_POSFROMCHAR, 1, 0), after = ::SendMessage(e, EM_POSFROMCHAR, 3, 0);
  ASSERT_GT(LOWORD(after), LOWORD(before) + 2);
  for (int x = LOWORD(before); x <= LOWORD(after); ++x) {
    const POINT p = pv::test::ClientPoint(e, x, HIWORD(before) + 4);
    pv::test::Click(p.x, p.y);
    PumpUntilIdle();
    pv::Clock::AdvanceBy(1000);  // no double click
    const DWORD at = Sel(e).second;
    EXPECT_TRUE(at == 1 || at == 3) << "a click at x " << x << " put the caret at " << at;
  }
}

TEST_F(EditTest, StylesFilterTypingAndGuardTheClipboard) {
  struct Case {
    DWORD style;
    std::u16string typed, expected;
    int beeps;
  } cases[] = {
      {ES_NUMBER, u"1a2", u"12", 1}, {ES_UPPERCASE, u"aB1", u"AB1", 0}, {ES_LOWERCASE, u"aB1", u"ab1", 0},
      {ES_READONLY, u"xy", u"", 2},  {ES_PASSWORD, u"pw", u"pw", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    HWND e = Edit(c.style | ES_AUTOHSCROLL);
    pv::test::TakeBeeps();
    Type(c.typed);
    EXPECT_EQ(Text(e), c.expected);
    EXPECT_EQ(static_cast<int>(pv::test::TakeBeeps().size()), c.beeps);
    ::DestroyWindow(e);
  }
  // Read-only text can be copied; password text cannot.
  HWND ro = Edit(ES_READONLY, u"secret?");
  SetClipboard(ro, u"before");
  ::SendMessage(ro, EM_SETSEL, 0, -1);
  ::SendMessage(ro, WM_CUT, 0, 0);  // cutting would change the text
  EXPECT_EQ(Text(ro), u"secret?");
  EXPECT_EQ(Clipboard(ro), u"before");
  ::SendMessage(ro, WM_COPY, 0, 0);
  EXPECT_EQ(Clipboard(ro), u"secret?");
  HWND pw = Edit(ES_PASSWORD, u"hidden");
  SetClipboard(pw, u"before");
  ::SendMessage(pw, EM_SETSEL, 0, -1);
  ::SendMessage(pw, WM_COPY, 0, 0);
  ::SendMessage(pw, WM_CUT, 0, 0);
  EXPECT_EQ(Clipboard(pw), u"before");
  EXPECT_EQ(Text(pw), u"hidden");
  EXPECT_EQ(::SendMessage(pw, EM_GETPASSWORDCHAR, 0, 0), u'*');
}

TEST_F(EditTest, SetTextAlwaysNotifiesAndFocusNotifications) {
  HWND e = Edit(ES_AUTOHSCROLL, u"same");
  ::SetWindowText(e, u"same");
  EXPECT_EQ(Codes(100), (std::vector<int>{EN_UPDATE, EN_CHANGE}));
  Notes().clear();
  ::SetFocus(parent);
  ::SetFocus(e);
  EXPECT_EQ(Codes(100), (std::vector<int>{EN_KILLFOCUS, EN_SETFOCUS}));
}

TEST_F(EditTest, MultiLineLinesAndNavigation) {
  HWND e = Edit(ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL, u"", 200, 120);
  Type(u"one");
  Key(VK_RETURN);
  Type(u"two");
  Key(VK_RETURN);
  Type(u"three");
  EXPECT_EQ(Text(e), u"one\r\ntwo\r\nthree");
  EXPECT_EQ(Count(100, EN_CHANGE), 13);  // 11 characters and 2 line breaks
  EXPECT_EQ(::SendMessage(e, EM_GETLINECOUNT, 0, 0), 3);
  struct Case {
    int line;
    int index;
    std::u16string text;
  } lines[] = {{0, 0, u"one"}, {1, 5, u"two"}, {2, 10, u"three"}};
  for (const auto& c : lines) {
    EXPECT_EQ(::SendMessage(e, EM_LINEINDEX, c.line, 0), c.index);
    EXPECT_EQ(::SendMessage(e, EM_LINEFROMCHAR, c.index + 1, 0), c.line);
    EXPECT_EQ(::SendMessage(e, EM_LINELENGTH, c.index, 0), static_cast<LRESULT>(c.text.size()));
    WCHAR buf[16] = {};
    buf[0] = 16;
    LRESULT n = ::SendMessage(e, EM_GETLINE, c.line, reinterpret_cast<LPARAM>(buf));
    EXPECT_EQ(std::u16string(buf, static_cast<size_t>(n)), c.text);
  }
  EXPECT_EQ(::SendMessage(e, EM_LINEINDEX, 3, 0), -1);
  // Home/Up move by line; Backspace after a line break joins the lines.
  Key(VK_HOME);
  EXPECT_EQ(Sel(::GetFocus()), std::make_pair(10u, 10u));
  Key(VK_UP);
  EXPECT_EQ(::SendMessage(e, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 1);
  Key(VK_HOME);
  Key(VK_BACK);
  EXPECT_EQ(Text(e), u"onetwo\r\nthree");
  EXPECT_EQ(::SendMessage(e, EM_GETLINECOUNT, 0, 0), 2);
}

TEST_F(EditTest, MouseClickShiftClickDragAndDoubleClickSelect) {
  HWND e = Edit(ES_AUTOHSCROLL, u"alpha beta");
  auto at = [&](int pos) {
    LRESULT p = ::SendMessage(e, EM_POSFROMCHAR, static_cast<WPARAM>(pos), 0);
    return pv::test::ClientPoint(e, LOWORD(p), HIWORD(p) + 4);
  };
  POINT p2 = at(2), p7 = at(7), p9 = at(9);
  pv::test::Click(p2.x, p2.y);
  PumpUntilIdle();
  EXPECT_EQ(Sel(e), std::make_pair(2u, 2u));
  pv::test::KeyDown(VK_SHIFT);
  pv::test::Click(p7.x, p7.y);
  PumpUntilIdle();
  pv::test::KeyUp(VK_SHIFT);
  PumpUntilIdle();
  EXPECT_EQ(Sel(e), std::make_pair(2u, 7u));
  pv::test::MouseDown(pv::test::Button::Left, p9.x, p9.y);
  pv::test::MouseMove(p7.x, p7.y);
  pv::test::MouseMove(p2.x, p2.y);
  pv::test::MouseUp(pv::test::Button::Left, p2.x, p2.y);
  PumpUntilIdle();
  EXPECT_EQ(Sel(e), std::make_pair(2u, 9u));
  EXPECT_EQ(::GetCapture(), nullptr);
  pv::Clock::AdvanceBy(1000);
  pv::test::DoubleClick(p7.x, p7.y);
  PumpUntilIdle();
  EXPECT_EQ(Sel(e), std::make_pair(6u, 10u));
  EXPECT_EQ(Count(100, EN_CHANGE), 0);
}

// ---- buttons ----

TEST_F(ControlTest, ButtonClicksChangeCheckStateByTypeAndNotify) {
  struct Case {
    DWORD style;
    std::vector<UINT> checksAfterClicks;  // BM_GETCHECK after each of three clicks
  } cases[] = {
      {BS_PUSHBUTTON, {0, 0, 0}},   {BS_CHECKBOX, {0, 0, 0}},  // not automatic: the parent decides
      {BS_AUTOCHECKBOX, {1, 0, 1}}, {BS_AUTO3STATE, {1, 2, 0}},
      {BS_RADIOBUTTON, {0, 0, 0}},  {BS_AUTORADIOBUTTON, {1, 1, 1}},
  };
  int id = 200;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    HWND b = Child(WC_BUTTON, u"Button", c.style | WS_TABSTOP, ++id);
    Notes().clear();
    for (UINT expected : c.checksAfterClicks) {
      pv::test::ClickClient(b, 5, 5);
      pv::Clock::AdvanceBy(1000);  // no double click
      PumpUntilIdle();
      EXPECT_EQ(::SendMessage(b, BM_GETCHECK, 0, 0), static_cast<LRESULT>(expected));
    }
    EXPECT_EQ(Count(id, BN_CLICKED), 3);
    ::DestroyWindow(b);
  }
}

TEST_F(ControlTest, ButtonPressReleasedOutsideDoesNotClickAndSpaceDoes) {
  HWND b = Child(WC_BUTTON, u"OK", BS_PUSHBUTTON, 300, 10, 10, 80, 24);
  POINT in = pv::test::ClientPoint(b, 10, 10), out = pv::test::ClientPoint(b, 150, 10);
  pv::test::MouseDown(pv::test::Button::Left, in.x, in.y);
  PumpUntilIdle();
  EXPECT_TRUE(::SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  pv::test::MouseMove(out.x, out.y);
  PumpUntilIdle();
  EXPECT_FALSE(::SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  pv::test::MouseUp(pv::test::Button::Left, out.x, out.y);
  PumpUntilIdle();
  EXPECT_EQ(Count(300, BN_CLICKED), 0);
  // Capture lost mid-press: no click either.
  pv::test::MouseDown(pv::test::Button::Left, in.x, in.y);
  PumpUntilIdle();
  pv::test::CaptureLoss();
  PumpUntilIdle();
  pv::test::MouseUp(pv::test::Button::Left, in.x, in.y);
  PumpUntilIdle();
  EXPECT_EQ(Count(300, BN_CLICKED), 0);
  ::SetFocus(b);
  KeyPress(VK_SPACE);
  PumpUntilIdle();
  ::SendMessage(b, BM_CLICK, 0, 0);
  EXPECT_EQ(Count(300, BN_CLICKED), 2);
  ::EnableWindow(b, FALSE);
  ::SendMessage(b, BM_CLICK, 0, 0);
  EXPECT_EQ(Count(300, BN_CLICKED), 2);
}

TEST_F(ControlTest, AutoRadioButtonsClearTheRestOfTheirGroupOnly) {
  HWND r1 = Child(WC_BUTTON, u"A", BS_AUTORADIOBUTTON | WS_GROUP, 401, 10, 10);
  HWND r2 = Child(WC_BUTTON, u"B", BS_AUTORADIOBUTTON, 402, 10, 40);
  HWND r3 = Child(WC_BUTTON, u"C", BS_AUTORADIOBUTTON, 403, 10, 70);
  HWND other = Child(WC_BUTTON, u"D", BS_AUTORADIOBUTTON | WS_GROUP, 404, 10, 100);
  ::SendMessage(other, BM_SETCHECK, BST_CHECKED, 0);
  ::SendMessage(r1, BM_CLICK, 0, 0);
  ::SendMessage(r3, BM_CLICK, 0, 0);
  EXPECT_EQ(::SendMessage(r1, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(::SendMessage(r2, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(::SendMessage(r3, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(::SendMessage(other, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_TRUE(::GetWindowLong(r3, GWL_STYLE) & WS_TABSTOP);
  EXPECT_FALSE(::GetWindowLong(r1, GWL_STYLE) & WS_TABSTOP);
}

struct DrawItemLog {
  static inline std::vector<UINT> states;
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DRAWITEM) {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      states.push_back(dis->itemState);
      ::FillRect(dis->hDC, &dis->rcItem, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
      return TRUE;
    }
    return ParentProc(h, msg, wp, lp);
  }
};

TEST_F(ControlTest, OwnerDrawButtonAsksTheParentToDrawWithItsState) {
  ::SetWindowLongPtr(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DrawItemLog::Proc));
  DrawItemLog::states.clear();
  HWND b = Child(WC_BUTTON, u"", BS_OWNERDRAW, 500, 10, 10, 40, 20);
  ASSERT_FALSE(DrawItemLog::states.empty());
  EXPECT_EQ(pv::test::WindowPixel(b, 5, 5), RGB(0, 0, 0));
  DrawItemLog::states.clear();
  ::SendMessage(b, BM_SETSTATE, TRUE, 0);
  ::SetFocus(b);
  PumpUntilIdle();
  ASSERT_FALSE(DrawItemLog::states.empty());
  EXPECT_EQ(DrawItemLog::states.back() & (ODS_SELECTED | ODS_FOCUS), static_cast<UINT>(ODS_SELECTED | ODS_FOCUS));
}

TEST_F(ControlTest, StaticNotifiesClicksOnlyWithSsNotifyAndPaintsRectangles) {
  HWND quiet = Child(WC_STATIC, u"label", SS_LEFT, 600, 10, 10, 80, 20);
  HWND loud = Child(WC_STATIC, u"link", SS_NOTIFY, 601, 10, 40, 80, 20);
  HWND black = Child(WC_STATIC, u"", SS_BLACKRECT, 602, 10, 70, 20, 20);
  pv::test::ClickClient(quiet, 3, 3);
  pv::Clock::AdvanceBy(1000);
  pv::test::ClickClient(loud, 3, 3);
  PumpUntilIdle();
  EXPECT_EQ(Codes(600), std::vector<int>{});
  EXPECT_EQ(Codes(601), std::vector<int>{STN_CLICKED});
  EXPECT_EQ(pv::test::WindowPixel(black, 5, 5), ::GetSysColor(COLOR_WINDOWFRAME));
}

TEST_F(ControlTest, GroupBoxDrawsItsFrameButLeavesItsInsideToTheControlsItFrames) {
  // The box first, as dialog templates list it: it is above the controls it frames.
  HWND box = Child(WC_BUTTON, u"Options", BS_GROUPBOX, 700, 10, 10, 220, 120);
  HWND inside = Child(WC_STATIC, u"", SS_BLACKRECT, 701, 40, 50, 30, 30);
  ::InvalidateRect(parent, nullptr, TRUE);
  PumpUntilIdle();
  EXPECT_EQ(pv::test::WindowPixel(inside, 15, 15), ::GetSysColor(COLOR_WINDOWFRAME));
  EXPECT_NE(pv::test::WindowPixel(box, 0, 60), ::GetSysColor(COLOR_BTNFACE));  // the frame's line
}

// The mouse goes through a group box to what it frames (the box lies above
// them, as a dialog template lists it first), and to the parent elsewhere.
TEST_F(ControlTest, ClicksInsideAGroupBoxReachTheControlsItFramesAndThePointerPassesThrough) {
  HWND box = Child(WC_BUTTON, u"Period", BS_GROUPBOX, 700, 10, 10, 300, 140);
  HWND search = Child(WC_BUTTON, u"Search", BS_PUSHBUTTON, 701, 30, 40, 80, 24);
  HWND check = Child(WC_BUTTON, u"Exclude", BS_AUTOCHECKBOX, 702, 30, 80, 120, 20);
  ASSERT_EQ(::GetWindow(parent, GW_CHILD), box);  // the box is on top
  pv::test::ClickClient(search, 10, 10);
  pv::Clock::AdvanceBy(1000);
  pv::test::ClickClient(check, 5, 5);
  PumpUntilIdle();
  EXPECT_EQ(Count(701, BN_CLICKED), 1);
  EXPECT_EQ(::SendMessage(check, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(::GetFocus(), check);
  // Inside the box away from its controls, and on its frame: the parent.
  for (POINT client : {POINT{200, 100}, POINT{0, 70}}) {
    POINT screen = pv::test::ClientPoint(box, client.x, client.y);
    EXPECT_EQ(::WindowFromPoint(screen), parent) << client.x << "," << client.y;
  }
  EXPECT_EQ(::SendMessage(box, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
}

// A character the limit refused as it was typed takes the code points
// typed next that go on with it along (an accent after a refused thumb).
// Home, or leaving the field and coming back, ends that: an accent typed
// then goes where the caret is, on the letter before it, as any
// character that fits.
TEST_F(EditTest, HomeOrLeavingTheFieldEndsTheRefusalOfACharacter) {
  enum class Then { kTypedOn, kHomeThenEnd, kLeftAndComeBack };
  const struct {
    const char* what;
    Then then;
    std::u16string after;
  } cases[] = {
      {"typed on at once: refused with it", Then::kTypedOn, u"abcd"},
      {"Home, then End", Then::kHomeThenEnd, u"abcd\u0301"},
      {"the field left and come back to", Then::kLeftAndComeBack, u"abcd\u0301"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HWND e = Edit();
    HWND other = Child(WC_EDIT, u"", ES_AUTOHSCROLL | WS_BORDER, 101, 10, 50, 200, 24);
    ::SetFocus(e);
    PumpUntilIdle();
    ::SendMessage(e, EM_LIMITTEXT, 5, 0);
    Type(u"abcd\U0001F44D");
    ASSERT_EQ(Text(e), u"abcd");
    switch (c.then) {
      case Then::kTypedOn:
        break;
      case Then::kHomeThenEnd:
        Key(VK_HOME);
        Key(VK_END);
        break;
      case Then::kLeftAndComeBack:
        ::SetFocus(other);
        PumpUntilIdle();
        ::SetFocus(e);
        PumpUntilIdle();
        break;
    }
    ASSERT_EQ(Sel(e), std::make_pair(DWORD{4}, DWORD{4}));
    Type(u"\u0301");
    EXPECT_EQ(Text(e), c.after);
    ::DestroyWindow(other);
    ::DestroyWindow(e);
    PumpUntilIdle();
  }
}

}  // namespace
}  // namespace ctltest
