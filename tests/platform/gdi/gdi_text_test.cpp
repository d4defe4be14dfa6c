// Fonts and text: metrics, DrawText layout and its CALCRECT box, ellipses,
// mnemonics, CJK fallback and the exact-advance test face.
#include <dirent.h>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/gdi/fontenum_testing.h"
#include "tests/platform/gdi/canvas.h"

// The font library's best-match calls, counted: the text layer matches each
// new font pattern once, on a thread of its own (see FontMatchingDone).
static std::atomic<int> g_fontMatches{0};
extern "C" FcPattern* FcFontSetMatch(FcConfig* config, FcFontSet** sets, int nsets, FcPattern* p, FcResult* result) {
  using Match = FcPattern* (*)(FcConfig*, FcFontSet**, int, FcPattern*, FcResult*);
  static const Match real = reinterpret_cast<Match>(dlsym(RTLD_NEXT, "FcFontSetMatch"));
  ++g_fontMatches;
  return real(config, sets, nsets, p, result);
}

namespace {

// The parts of a font the text tables vary.
struct FontStyle {
  LONG height;
  int weight;
  BYTE italic, underline, strike, quality;
};

HFONT CreateStyledFont(const char16_t* face, const FontStyle& st) {
  return CreateFont(st.height, 0, 0, 0, st.weight, st.italic, st.underline, st.strike, DEFAULT_CHARSET, 0, 0,
                    st.quality, 0, face);
}

// Waits until the threads the text layer started to match fonts have ended
// (they are started before a font is first used; the process has no other).
bool FontMatchingDone() {
  for (int wait = 0; wait < 20000; ++wait) {
    int threads = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
      while (dirent* e = readdir(dir)) threads += e->d_name[0] != '.';
      closedir(dir);
    }
    if (threads == 1) return true;
    usleep(1000);
  }
  return false;
}

HFONT MakeFont(const char16_t* face, int height, int weight = FW_NORMAL) {
  return CreateFont(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, DEFAULT_QUALITY, 0, face);
}

struct FontScope {
  HDC dc;
  HFONT f;
  HGDIOBJ old;
  FontScope(HDC d, const char16_t* face, int height) : dc(d), f(MakeFont(face, height)), old(SelectObject(d, f)) {}
  ~FontScope() {
    SelectObject(dc, old);
    DeleteObject(f);
  }
};

TEST(GdiText, TestFaceHasExactAdvancesAndMetrics) {
  Canvas c(60, 20);
  FontScope fs(c.dc, u"PravenorTest", -10);
  TEXTMETRICW tm;
  ASSERT_TRUE(GetTextMetrics(c.dc, &tm));
  EXPECT_EQ(tm.tmHeight, 10);
  EXPECT_EQ(tm.tmAscent, 8);
  EXPECT_EQ(tm.tmDescent, 2);
  EXPECT_EQ(tm.tmAveCharWidth, 5);
  SIZE sz;
  GetTextExtentPoint32(c.dc, u"abc d", 5, &sz);
  EXPECT_EQ(sz.cx, 25);
  EXPECT_EQ(sz.cy, 10);
  int fit = 0, dx[5];
  GetTextExtentExPoint(c.dc, u"abcde", 5, 12, &fit, dx, &sz);
  EXPECT_EQ(fit, 2);
  EXPECT_EQ(dx[4], 25);
  // Glyphs are blocks (advance-1) x ascent at the text position.
  SetBkMode(c.dc, TRANSPARENT);
  TextOut(c.dc, 2, 3, u"ab", 2);
  RECT ink = c.Ink();
  EXPECT_EQ(ink.left, 2);
  EXPECT_EQ(ink.top, 3);
  EXPECT_EQ(ink.right, 11);
  EXPECT_EQ(ink.bottom, 11);
  EXPECT_EQ(c.At(6, 5), 0xFFFFFFu) << "one-pixel gap between glyphs";
}

TEST(GdiText, DrawTextAlignmentAndWordBreakOnTheTestFace) {
  Canvas c(100, 60);
  FontScope fs(c.dc, u"PravenorTest", -10);  // advance 5, line 10
  struct Case {
    const char16_t* text;
    UINT fmt;
    RECT in;
    RECT expect;  // CALCRECT result
    int height;
  } cases[] = {
      {u"abcd", DT_SINGLELINE, {0, 0, 100, 50}, {0, 0, 20, 10}, 10},
      {u"ab\ncd e", 0, {0, 0, 100, 50}, {0, 0, 20, 20}, 20},
      {u"aaa bbb ccc", DT_WORDBREAK, {0, 0, 40, 50}, {0, 0, 35, 20}, 20},                  // "aaa bbb" / "ccc"
      {u"aaaaaaaaaa b", DT_WORDBREAK, {0, 0, 30, 50}, {0, 0, 50, 20}, 20},                 // a long word stays whole
      {u"aaaaaaaaaa", DT_WORDBREAK | DT_EDITCONTROL, {0, 0, 30, 50}, {0, 0, 30, 20}, 20},  // ... unless edit-control
      {u"&File", DT_SINGLELINE, {0, 0, 100, 50}, {0, 0, 20, 10}, 10},                      // prefix removed
      {u"&File", DT_SINGLELINE | DT_NOPREFIX, {0, 0, 100, 50}, {0, 0, 25, 10}, 10},
      {u"a&&b", DT_SINGLELINE, {0, 0, 100, 50}, {0, 0, 15, 10}, 10},
      {u"a\tb", DT_SINGLELINE | DT_EXPANDTABS, {0, 0, 100, 50}, {0, 0, 45, 10}, 10},  // tab stop at 8*5
      {u"", DT_SINGLELINE, {0, 0, 100, 50}, {0, 0, 0, 10}, 10},
  };
  for (const Case& k : cases) {
    RECT r = k.in;
    int h = DrawText(c.dc, k.text, -1, &r, k.fmt | DT_CALCRECT);
    EXPECT_EQ(h, k.height) << std::string(k.text, k.text + std::char_traits<char16_t>::length(k.text)).size();
    EXPECT_EQ(r.right, k.expect.right) << "case fmt " << k.fmt;
    EXPECT_EQ(r.bottom, k.expect.bottom) << "case fmt " << k.fmt;
  }
  // Placement: centred, right, vertically centred single line.
  SetBkMode(c.dc, TRANSPARENT);
  RECT box{10, 10, 50, 40};
  DrawText(c.dc, u"ab", 2, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  RECT ink = c.Ink();
  EXPECT_EQ(ink.left, 25);  // 10 + (40-10)/2
  EXPECT_EQ(ink.top, 20);   // 10 + (30-10)/2
  c.Fill(RGB(255, 255, 255));
  DrawText(c.dc, u"ab", 2, &box, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
  ink = c.Ink();
  EXPECT_EQ(ink.right, 49);  // glyph block ends one pixel before the advance
  EXPECT_EQ(ink.top, 30);
}

TEST(GdiText, EllipsisTable) {
  Canvas c(100, 20);
  FontScope fs(c.dc, u"PravenorTest", -10);  // "..." is 15 wide
  struct Case {
    const char16_t* text;
    UINT flag;
    int width;
    const char16_t* shown;
  } cases[] = {
      {u"abcdefghi", DT_END_ELLIPSIS, 40, u"abcde..."},  // 5*5+15 = 40
      {u"abcdefgh", DT_END_ELLIPSIS, 40, u"abcdefgh"},   // fits exactly: unchanged
      {u"abcdefgh", DT_END_ELLIPSIS, 39, u"abcd..."},
      {u"abcd", DT_END_ELLIPSIS, 20, u"abcd"},                              // fits: unchanged
      {u"ab cdefgh", DT_WORD_ELLIPSIS, 30, u"ab..."},                       // trailing blank dropped before the dots
      {u"c:/dir/sub/file.txt", DT_PATH_ELLIPSIS, 80, u"c:/d.../file.txt"},  // the last component stays whole
      {u"c:/dir/sub/file.txt", DT_PATH_ELLIPSIS, 85, u"c:/di.../file.txt"},
      {u"c:/dir/sub/file.txt", DT_PATH_ELLIPSIS, 55, u".../file..."},  // not even ".../file.txt" fits
      {u"nofolders", DT_PATH_ELLIPSIS, 30, u"nof..."},
  };
  for (const Case& k : cases) {
    char16_t buf[64] = {};
    std::memcpy(buf, k.text, std::char_traits<char16_t>::length(k.text) * 2);
    RECT r{0, 0, k.width, 20};
    DrawTextEx(c.dc, buf, -1, &r, DT_SINGLELINE | k.flag | DT_MODIFYSTRING, nullptr);
    EXPECT_EQ(std::u16string(buf), std::u16string(k.shown)) << "width " << k.width;
    // The CALCRECT width is the drawn text's width.
    RECT m{0, 0, k.width, 20};
    DrawText(c.dc, k.text, -1, &m, DT_SINGLELINE | k.flag | DT_CALCRECT);
    EXPECT_EQ(m.right, static_cast<LONG>(std::char_traits<char16_t>::length(k.shown) * 5));
  }
}

TEST(GdiText, TabsAndMarginsOnTheTestFace) {
  Canvas c(200, 20);
  FontScope fs(c.dc, u"PravenorTest", -10);  // advance 5
  // No stops: every 8 average widths (40); one stop: every n pixels; several: the list.
  EXPECT_EQ(LOWORD(GetTabbedTextExtent(c.dc, u"ab\tc", 4, 0, nullptr)), 45);
  INT every[1] = {30};
  EXPECT_EQ(LOWORD(GetTabbedTextExtent(c.dc, u"ab\tc\td", 6, 1, every)), 65);
  INT list[2] = {12, 50};
  EXPECT_EQ(LOWORD(GetTabbedTextExtent(c.dc, u"a\tb\tc", 5, 2, list)), 55);
  EXPECT_EQ(HIWORD(GetTabbedTextExtent(c.dc, u"a", 1, 0, nullptr)), 10);
  SetBkMode(c.dc, TRANSPARENT);
  LONG r = TabbedTextOut(c.dc, 10, 0, u"a\tb", 3, 1, every, 10);
  EXPECT_EQ(LOWORD(r), 35);
  EXPECT_EQ(c.Ink().right, 44) << "b starts at the stop 30 pixels after the origin";
  // DrawTextEx margins and tab length in average characters.
  DRAWTEXTPARAMS p{sizeof(DRAWTEXTPARAMS), 2, 7, 3, 0};
  char16_t text[] = u"a\tb";
  RECT rc{0, 0, 200, 20};
  DrawTextEx(c.dc, text, -1, &rc, DT_SINGLELINE | DT_EXPANDTABS | DT_CALCRECT, &p);
  EXPECT_EQ(rc.right, 7 + 15 + 3);  // tab stops every 2*5 pixels: "a" 5 -> 10, "b" -> 15
  EXPECT_EQ(p.uiLengthDrawn, 3u);
}

TEST(GdiText, ScalingMappingModesScaleFonts) {
  // A page drawn in "screen" units on a denser device: fonts grow with the mapping,
  // measurements stay in logical units.
  Canvas c(80, 40);
  SetMapMode(c.dc, MM_ANISOTROPIC);
  SetWindowExtEx(c.dc, 1, 1, nullptr);
  SetViewportExtEx(c.dc, 2, 2, nullptr);
  FontScope fs(c.dc, u"PravenorTest", -10);
  SIZE sz;
  GetTextExtentPoint32(c.dc, u"ab", 2, &sz);
  EXPECT_EQ(sz.cx, 10);
  EXPECT_EQ(sz.cy, 10);
  TEXTMETRICW tm;
  GetTextMetrics(c.dc, &tm);
  EXPECT_EQ(tm.tmHeight, 10);
  EXPECT_EQ(tm.tmAveCharWidth, 5);
  SetBkMode(c.dc, TRANSPARENT);
  TextOut(c.dc, 5, 5, u"ab", 2);
  RECT ink = c.Ink();
  EXPECT_EQ(ink.left, 10);
  EXPECT_EQ(ink.top, 10);
  EXPECT_EQ(ink.right, 29);   // two 10-pixel advances, the last block 9 wide
  EXPECT_EQ(ink.bottom, 26);  // ascent 16 device pixels
  RECT r{0, 0, 40, 20};
  DrawText(c.dc, u"abc", 3, &r, DT_SINGLELINE | DT_CALCRECT);
  EXPECT_EQ(r.right, 15);
  EXPECT_EQ(r.bottom, 10);
}

TEST(GdiText, MnemonicUnderlineAndHidePrefix) {
  Canvas a(40, 14), b(40, 14), p(40, 14);
  for (Canvas* c : {&a, &b, &p}) {
    SelectObject(c->dc, MakeFont(u"PravenorTest", -10));
    SetBkMode(c->dc, TRANSPARENT);
  }
  RECT r{0, 0, 40, 14};
  DrawText(a.dc, u"a&bc", -1, &r, DT_SINGLELINE);
  DrawText(b.dc, u"a&bc", -1, &r, DT_SINGLELINE | DT_HIDEPREFIX);
  DrawText(p.dc, u"a&bc", -1, &r, DT_SINGLELINE | DT_PREFIXONLY);
  // The underline sits below the ascent under the second character only.
  EXPECT_EQ(a.At(6, 9), 0u);
  EXPECT_EQ(a.At(2, 9), 0xFFFFFFu);
  EXPECT_EQ(b.At(6, 9), 0xFFFFFFu);
  EXPECT_EQ(p.At(6, 9), 0u);
  EXPECT_EQ(p.At(6, 2), 0xFFFFFFu) << "prefix-only draws no glyphs";
  for (Canvas* c : {&a, &b, &p}) DeleteObject(SelectObject(c->dc, GetStockObject(SYSTEM_FONT)));
}

TEST(GdiText, CalcRectEqualsTheDrawnBoxWithRealFonts) {
  for (const char16_t* face : {u"Tahoma", u"Arial", u"Times New Roman", u"Courier New"}) {
    Canvas c(300, 80);
    FontScope fs(c.dc, face, -13);
    SetBkMode(c.dc, TRANSPARENT);
    const char16_t* text = u"Quick brown fox jumps over the lazy dog";
    RECT calc{5, 5, 120, 80};
    int h = DrawText(c.dc, text, -1, &calc, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_GT(h, 13);
    EXPECT_LE(calc.right, 120);
    RECT draw{5, 5, 120, 80};
    DrawText(c.dc, text, -1, &draw, DT_WORDBREAK | DT_NOCLIP);
    RECT ink = c.Ink();
    ASSERT_GT(ink.right, 0);
    EXPECT_GE(ink.left, calc.left - 1) << "anti-aliased overhang of at most a pixel";
    EXPECT_GE(ink.top, calc.top);
    EXPECT_LE(ink.right, calc.right + 1);
    EXPECT_LE(ink.bottom, calc.bottom);
    // Single-line extent agrees with GetTextExtentPoint32.
    SIZE sz;
    GetTextExtentPoint32(c.dc, u"Quick", 5, &sz);
    RECT one{0, 0, 300, 80};
    DrawText(c.dc, u"Quick", 5, &one, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(one.right, sz.cx);
    TEXTMETRICW tm;
    GetTextMetrics(c.dc, &tm);
    EXPECT_EQ(one.bottom, tm.tmHeight);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_GE(tm.tmHeight, 13);
  }
}

TEST(GdiText, HeightsPositiveAreCellsNegativeAreCharacters) {
  Canvas c(10, 10);
  HFONT cell = MakeFont(u"Arial", 20), chr = MakeFont(u"Arial", -20);
  TEXTMETRICW a, b;
  SelectObject(c.dc, cell);
  GetTextMetrics(c.dc, &a);
  SelectObject(c.dc, chr);
  GetTextMetrics(c.dc, &b);
  EXPECT_NEAR(a.tmHeight, 20, 1);
  EXPECT_EQ(b.tmHeight - b.tmInternalLeading, 20);
  EXPECT_GT(b.tmHeight, a.tmHeight);
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(cell);
  DeleteObject(chr);
  // Bold is wider than regular.
  Canvas d(10, 10);
  HFONT reg = MakeFont(u"Tahoma", -12), bold = MakeFont(u"Tahoma", -12, FW_BOLD);
  SIZE s1, s2;
  SelectObject(d.dc, reg);
  GetTextExtentPoint32(d.dc, u"Weight", 6, &s1);
  SelectObject(d.dc, bold);
  GetTextExtentPoint32(d.dc, u"Weight", 6, &s2);
  EXPECT_GT(s2.cx, s1.cx);
  SelectObject(d.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(reg);
  DeleteObject(bold);
}

TEST(GdiText, ChineseInATahomaFontDrawsRealGlyphs) {
  // Characters no installed font has draw as missing-glyph boxes; the Chinese
  // ones must come out differently (from the CJK fallback face).
  auto render = [](const char16_t* s) {
    Canvas c(80, 30);
    FontScope fs(c.dc, u"Tahoma", -16);
    SetBkMode(c.dc, TRANSPARENT);
    TextOut(c.dc, 2, 2, s, static_cast<int>(std::char_traits<char16_t>::length(s)));
    std::string m = c.Map(0xFFFFFF);
    SIZE sz;
    GetTextExtentPoint32(c.dc, s, static_cast<int>(std::char_traits<char16_t>::length(s)), &sz);
    return std::make_pair(m, sz.cx);
  };
  auto han = render(u"\u4E2D\u6587");
  auto missing = render(u"\uE000\uE001");
  auto han2 = render(u"\u6587\u4E2D");
  EXPECT_NE(han.first, missing.first);
  EXPECT_NE(han.first, han2.first) << "different characters draw different glyphs";
  EXPECT_GT(std::count(han.first.begin(), han.first.end(), '.'), 20) << "ink drawn";
  EXPECT_GE(han.second, 24) << "full-width advances";
}

// Text without blanks breaks between ideographs, as Windows does; closing
// punctuation stays with the character before it, opening with the one after.
TEST(GdiText, WordBreakSplitsChineseBetweenIdeographs) {
  Canvas c(100, 60);
  FontScope fs(c.dc, u"PravenorTest", -10);  // every character advances 5
  struct Case {
    const char16_t* text;
    int width;
    std::vector<std::u16string> lines;
  } cases[] = {
      {u"\u4E2D\u6587\u4E2D\u6587\u4E2D", 10, {u"\u4E2D\u6587", u"\u4E2D\u6587", u"\u4E2D"}},
      {u"\u4E2D\u6587\uFF0C\u4E2D\u6587", 10, {u"\u4E2D", u"\u6587\uFF0C", u"\u4E2D\u6587"}},
      {u"\u4E2D\u300C\u6587\u4E2D", 10, {u"\u4E2D", u"\u300C\u6587", u"\u4E2D"}},
      {u"ab\u4E2D\u6587", 15, {u"ab\u4E2D", u"\u6587"}},
      {u"abcd\u4E2D", 15, {u"abcd", u"\u4E2D"}},  // a Latin word stays whole
      {u"\u4E2D ab cd", 20, {u"\u4E2D ab", u"cd"}},
  };
  for (const Case& k : cases) {
    std::u16string all(k.text);
    SCOPED_TRACE(all.size());
    RECT r{0, 0, k.width, 60};
    int h = DrawText(c.dc, k.text, -1, &r, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
    EXPECT_EQ(h, 10 * static_cast<int>(k.lines.size()));
    // Each line as DrawText shows it: the ink of its row, one block per character.
    c.Fill(RGB(255, 255, 255));
    RECT d{0, 0, k.width, 60};
    SetBkMode(c.dc, TRANSPARENT);
    DrawText(c.dc, k.text, -1, &d, DT_WORDBREAK | DT_NOPREFIX | DT_NOCLIP);
    for (size_t i = 0; i < k.lines.size(); ++i) {
      int y = static_cast<int>(i) * 10 + 2;
      std::string row;
      for (int x = 0; x < 25; x += 5) row += c.At(x, y) != 0xFFFFFF ? '#' : (c.At(x + 1, y) != 0xFFFFFF ? '#' : '.');
      std::string want;
      for (int x = 0; x < 5; ++x) want += x < static_cast<int>(k.lines[i].size()) && k.lines[i][x] != u' ' ? '#' : '.';
      EXPECT_EQ(row, want) << "line " << i;
    }
  }
}

// Latin letters sit on the font's own baseline whether or not Chinese
// characters share the line (the fallback face is taller), so descenders
// are not cut off by a rectangle one line high.
TEST(GdiText, MixedChineseAndLatinShareTheLatinBaseline) {
  for (const char16_t* face : {u"Tahoma", u"Times New Roman"}) {
    for (int height : {-11, -13, -16}) {
      Canvas latin(120, 30), mixed(120, 30);
      FontScope a(latin.dc, face, height), b(mixed.dc, face, height);
      SIZE sz;
      GetTextExtentPoint32(latin.dc, u"Agjy", 4, &sz);
      TEXTMETRICW tm;
      GetTextMetrics(latin.dc, &tm);
      for (Canvas* c : {&latin, &mixed}) SetBkMode(c->dc, TRANSPARENT);
      RECT r1{0, 0, 120, tm.tmHeight}, r2 = r1;
      DrawText(latin.dc, u"Agjy", 4, &r1, DT_SINGLELINE | DT_NOPREFIX);
      DrawText(mixed.dc, u"Agjy\u4E2D\u6587", 6, &r2, DT_SINGLELINE | DT_NOPREFIX);
      std::string l = latin.Map(0xFFFFFF), m = mixed.Map(0xFFFFFF);
      int diff = 0;
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < sz.cx; ++x)
          if ((latin.At(x, y) == 0xFFFFFF) != (mixed.At(x, y) == 0xFFFFFF)) ++diff;
      EXPECT_EQ(diff, 0) << std::u16string(face).size() << " " << height << "\n" << l << "\n" << m;
    }
  }
}

TEST(GdiText, RightToLeftReadingOrdersNeutralCharacters) {
  auto render = [](const char16_t* t, UINT fmt) {
    Canvas c(80, 20);
    FontScope fs(c.dc, u"Arial", -14);
    SetBkMode(c.dc, TRANSPARENT);
    RECT r{0, 0, 80, 20};
    DrawText(c.dc, t, -1, &r, DT_SINGLELINE | fmt);
    return c.Map(0xFFFFFF);
  };
  // Latin letters read the same either way; a trailing "!" moves to the left end.
  EXPECT_EQ(render(u"abc", 0), render(u"abc", DT_RTLREADING));
  EXPECT_NE(render(u"abc!", 0), render(u"abc!", DT_RTLREADING));
  EXPECT_EQ(render(u"abc!", DT_RTLREADING), render(u"!abc", 0));
}

TEST(GdiText, MarlettGlyphsAreDrawn) {
  Canvas c(20, 20);
  FontScope fs(c.dc, u"Marlett", -16);
  SetBkMode(c.dc, TRANSPARENT);
  TEXTMETRICW tm;
  GetTextMetrics(c.dc, &tm);
  EXPECT_EQ(tm.tmCharSet, SYMBOL_CHARSET);
  std::string previous;
  for (const char16_t* g : {u"r", u"0", u"1", u"2", u"6", u"a"}) {
    c.Fill(RGB(255, 255, 255));
    RECT r{0, 0, 20, 20};
    DrawText(c.dc, g, 1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    std::string m = c.Map(0);
    EXPECT_NE(m.find('#'), std::string::npos) << "glyph " << char(g[0]);
    EXPECT_NE(m, previous);
    previous = m;
  }
}

TEST(GdiText, OpaqueBackgroundAndExtTextOutRect) {
  Canvas c(40, 20);
  FontScope fs(c.dc, u"PravenorTest", -10);
  SetBkColor(c.dc, RGB(255, 0, 0));
  SetBkMode(c.dc, OPAQUE);
  TextOut(c.dc, 0, 0, u"ab", 2);
  EXPECT_EQ(c.At(4, 0), 0xFF0000u) << "gap pixel painted with the background";
  EXPECT_EQ(c.At(4, 9), 0xFF0000u);
  EXPECT_EQ(c.At(10, 0), 0xFFFFFFu);
  RECT r{20, 10, 30, 20};
  ExtTextOut(c.dc, 20, 10, ETO_OPAQUE | ETO_CLIPPED, &r, u"abcd", 4, nullptr);
  EXPECT_EQ(c.At(29, 19), 0xFF0000u);
  EXPECT_EQ(c.At(30, 10), 0xFFFFFFu) << "clipped to the rectangle";
}

TEST(GdiText, EnumFontFamiliesFindsMappedFaces) {
  struct Found {
    int n = 0;
    bool symbol = false;
  } found;
  LOGFONTW lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  std::u16string face = u"tahoma";
  std::memcpy(lf.lfFaceName, face.data(), face.size() * 2);
  EnumFontFamiliesEx(
      GetScreenDC(), &lf,
      [](const LOGFONTW*, const TEXTMETRICW*, DWORD type, LPARAM p) {
        reinterpret_cast<Found*>(p)->n++;
        EXPECT_EQ(type, static_cast<DWORD>(TRUETYPE_FONTTYPE));
        return 1;
      },
      reinterpret_cast<LPARAM>(&found), 0);
  EXPECT_EQ(found.n, 1);
  int all = 0;
  EnumFontFamilies(
      GetScreenDC(), nullptr,
      [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM p) {
        ++*reinterpret_cast<int*>(p);
        return 1;
      },
      reinterpret_cast<LPARAM>(&all));
  EXPECT_GE(all, 12);
  int none = 0;
  EnumFontFamilies(
      GetScreenDC(), u"No Such Face",
      [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM p) {
        ++*reinterpret_cast<int*>(p);
        return 1;
      },
      reinterpret_cast<LPARAM>(&none));
  EXPECT_EQ(none, 0);
}

// A font measures many labels in turn (a bar lays its captions out at every
// pass): each text keeps its own width, whatever was measured between,
// the same as a fresh font of the face gives it.
TEST(GdiText, TextsMeasuredInTurnKeepTheirOwnWidths) {
  const std::vector<std::u16string> texts = {
      u"iii", u"WWW", u"Work", u"Date", u"W", u"i", u"", u"a\u0000b", u"Reminder settings", std::u16string(80, u'm')};
  auto measure = [](HDC dc, const std::u16string& t) {
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32(dc, t.data(), static_cast<int>(t.size()), &size));
    return size.cx;
  };
  std::vector<LONG> fresh;
  for (const auto& t : texts) {
    Canvas c(10, 10);
    FontScope fs(c.dc, u"Tahoma", -13);
    fresh.push_back(measure(c.dc, t));
  }
  EXPECT_NE(fresh[0], fresh[1]);
  Canvas c(10, 10);
  FontScope fs(c.dc, u"Tahoma", -13);
  for (int round = 0; round < 3; ++round)
    for (std::size_t i = 0; i < texts.size(); ++i)
      EXPECT_EQ(fresh[i], measure(c.dc, texts[i])) << i << " round " << round;
}

// Every family the enumeration reports comes with the metrics a font made
// from the reported LOGFONT has: the aliases of one face, measured once for
// that face, report what each name really gives (a serif or fixed-pitch
// alias its own face's figures, a fixed-pitch name its pitch).
TEST(GdiText, EnumeratedMetricsAreThoseOfTheReportedFont) {
  struct Family {
    LOGFONTW lf;
    TEXTMETRICW tm;
  };
  std::vector<Family> families;
  EnumFontFamilies(
      GetScreenDC(), nullptr,
      [](const LOGFONTW* lf, const TEXTMETRICW* tm, DWORD, LPARAM p) {
        reinterpret_cast<std::vector<Family>*>(p)->push_back({*lf, *tm});
        return 1;
      },
      reinterpret_cast<LPARAM>(&families));
  ASSERT_GE(families.size(), 12u);
  std::set<LONG> heights;
  for (const Family& f : families) {
    const std::u16string name(f.lf.lfFaceName);
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    HFONT font = CreateFontIndirect(&f.lf);
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, font);
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetrics(mem, &tm));
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(font);
    EXPECT_EQ(f.tm.tmHeight, tm.tmHeight);
    EXPECT_EQ(f.tm.tmAscent, tm.tmAscent);
    EXPECT_EQ(f.tm.tmDescent, tm.tmDescent);
    EXPECT_EQ(f.tm.tmInternalLeading, tm.tmInternalLeading);
    EXPECT_EQ(f.tm.tmAveCharWidth, tm.tmAveCharWidth);
    EXPECT_EQ(f.tm.tmMaxCharWidth, tm.tmMaxCharWidth);
    EXPECT_EQ(f.tm.tmPitchAndFamily, tm.tmPitchAndFamily);
    EXPECT_EQ(f.tm.tmCharSet, tm.tmCharSet);
    EXPECT_EQ(f.tm.tmWeight, tm.tmWeight);
    heights.insert(tm.tmAveCharWidth * 1000 + tm.tmMaxCharWidth);
  }
  // The faces differ (sans, serif, fixed pitch, symbols): one figure for all
  // would mean every name was measured as one face.
  EXPECT_GE(heights.size(), 3u);
}

// Text is laid out with the program's own font configuration alone: the
// system's one, which the font library would load when first initialised,
// is never read (parsing it was a third of an empty start-up).
TEST(GdiText, OnlyTheProgramsFontConfigurationIsLoaded) {
  HDC dc = GetScreenDC();
  FontScope font(dc, u"Tahoma", 14);
  SIZE size{};
  ASSERT_TRUE(GetTextExtentPoint32(dc, u"Pravenor", 8, &size));
  EXPECT_GT(size.cx, 0);
  // The current configuration (a fresh one would be the system's) and the
  // files it was read from.
  std::vector<std::string> files;
  FcStrList* list = FcConfigGetConfigFiles(FcConfigGetCurrent());
  ASSERT_NE(list, nullptr);
  while (FcChar8* file = FcStrListNext(list)) files.emplace_back(reinterpret_cast<const char*>(file));
  FcStrListDone(list);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_NE(files[0].rfind("fonts.conf"), std::string::npos) << files[0];
  EXPECT_EQ(files[0].find("/etc/fonts"), std::string::npos) << files[0];
}

// Records seen by an enumeration callback.
struct Enumerated {
  std::u16string face, script;
  BYTE charSet;
  DWORD type;
  LONG height, leading;
};
int CollectEnumerated(const LOGFONTW* lf, const TEXTMETRICW* tm, DWORD type, LPARAM p) {
  const auto* elf = reinterpret_cast<const ENUMLOGFONTEXW*>(lf);
  reinterpret_cast<std::vector<Enumerated>*>(p)->push_back(
      {lf->lfFaceName, elf->elfScript, lf->lfCharSet, type, tm->tmHeight, tm->tmInternalLeading});
  return 1;
}

// Installed faces name their script; faces a test adds follow the installed
// ones with their own type, charset and metrics, by name and charset as asked;
// enumerations of every family are counted.
TEST(GdiText, EnumerationReportsTheFacesATestAdds) {
  using pv::gdi::EnumeratedFontForTests;
  std::vector<EnumeratedFontForTests> extras(3);
  extras[0].face = u"Fake Raster";
  extras[0].fontType = RASTER_FONTTYPE;
  extras[0].height = 14;
  extras[0].internalLeading = 2;
  extras[1] = extras[0];
  extras[1].height = 11;
  extras[2].face = u"@Fake Vertical";
  extras[2].charSet = SHIFTJIS_CHARSET;
  extras[2].script = u"Japanese";
  pv::gdi::SetExtraEnumeratedFontsForTests(extras);

  std::vector<Enumerated> raster;
  EnumFontFamilies(GetScreenDC(), u"fake raster", CollectEnumerated, reinterpret_cast<LPARAM>(&raster));
  ASSERT_EQ(raster.size(), 2u);
  EXPECT_EQ(raster[0].face, u"Fake Raster");
  EXPECT_EQ(raster[0].type, static_cast<DWORD>(RASTER_FONTTYPE));
  EXPECT_EQ(raster[0].height, 14);
  EXPECT_EQ(raster[0].leading, 2);
  EXPECT_EQ(raster[1].height, 11);

  const int before = pv::gdi::AllFamilyEnumerationsForTests();
  std::vector<Enumerated> all;
  LOGFONTW lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesEx(GetScreenDC(), &lf, CollectEnumerated, reinterpret_cast<LPARAM>(&all), 0);
  EXPECT_EQ(pv::gdi::AllFamilyEnumerationsForTests(), before + 1);
  ASSERT_GE(all.size(), 4u);
  EXPECT_EQ(all[all.size() - 1].face, u"@Fake Vertical");
  EXPECT_EQ(all[all.size() - 1].charSet, SHIFTJIS_CHARSET);
  EXPECT_EQ(all[all.size() - 1].script, u"Japanese");
  EXPECT_EQ(all[all.size() - 3].face, u"Fake Raster");
  for (size_t i = 0; i + 3 < all.size(); ++i) {
    EXPECT_EQ(all[i].type, static_cast<DWORD>(TRUETYPE_FONTTYPE)) << i;
    EXPECT_EQ(all[i].script, all[i].charSet == SYMBOL_CHARSET ? u"Symbol" : u"Western") << i;
  }

  std::vector<Enumerated> japanese;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  EnumFontFamiliesEx(GetScreenDC(), &lf, CollectEnumerated, reinterpret_cast<LPARAM>(&japanese), 0);
  ASSERT_FALSE(japanese.empty());
  EXPECT_EQ(japanese.back().face, u"@Fake Vertical");
  EXPECT_EQ(
      std::count_if(japanese.begin(), japanese.end(), [](const Enumerated& e) { return e.face == u"Fake Raster"; }), 0);

  pv::gdi::SetExtraEnumeratedFontsForTests({});
  std::vector<Enumerated> none;
  EnumFontFamilies(GetScreenDC(), u"Fake Raster", CollectEnumerated, reinterpret_cast<LPARAM>(&none));
  EXPECT_TRUE(none.empty());
}

// Fonts that name an alias of an installed face ask the text layer for that
// face, fonts alike share their metrics, and a font reads its vertical
// metrics from its face and works out its character widths when first
// asked: what every name measures and draws is what it did when each font
// asked for its own name, Pango measured it on its own and the metrics came
// first, Latin, Chinese from the fallback face and symbols alike, at cell
// and character heights, in every style and rendering.
TEST(GdiText, EveryNameMeasuresAndDrawsAsWhenItAskedForItself) {
  const char16_t* const names[] = {
      u"Tahoma",          u"Arial",           u"MS Shell Dlg",        u"System",    u"Times New Roman", u"Courier New",
      u"liberation sans", u"Liberation Mono", u"WenQuanYi Micro Hei", u"monospace", u"No Such Face",    u""};
  const FontStyle styles[] = {
      {-11, FW_NORMAL, 0, 0, 0, DEFAULT_QUALITY}, {-11, FW_BOLD, 0, 0, 0, DEFAULT_QUALITY},
      {-11, FW_NORMAL, 1, 0, 0, DEFAULT_QUALITY}, {-11, FW_NORMAL, 0, 0, 0, NONANTIALIASED_QUALITY},
      {-11, FW_NORMAL, 0, 1, 1, DEFAULT_QUALITY}, {16, FW_BOLD, 1, 0, 0, DEFAULT_QUALITY}};
  const std::u16string texts[] = {u"Pravenor Quick fox", u"\u4E2D\u6587\u5B57\u4F53 ab",
                                  u"\u2500\u2502\u250C \u2610\u2713\u2192\u20AC",
                                  u"\u0395\u03BB\u03BB \u041A\u0438\u0440", u"\uFB01\u2030\u00B6 \U0001F600"};
  struct Result {
    TEXTMETRICW tm{};
    OUTLINETEXTMETRICW otm{};
    std::vector<LONG> widths;
    std::vector<uint32_t> pixels;
  };
  auto measure = [&](const char16_t* name, const FontStyle& st, bool metricsFirst) {
    HFONT font = CreateStyledFont(name, st);
    Canvas c(220, 30 * static_cast<int>(std::size(texts)));
    HGDIOBJ old = SelectObject(c.dc, font);
    SetBkMode(c.dc, TRANSPARENT);
    Result r;
    if (metricsFirst) GetTextMetrics(c.dc, &r.tm);
    for (std::size_t i = 0; i < std::size(texts); ++i) {
      SIZE size{};
      GetTextExtentPoint32(c.dc, texts[i].data(), static_cast<int>(texts[i].size()), &size);
      r.widths.push_back(size.cx);
      TextOut(c.dc, 2, 30 * static_cast<int>(i), texts[i].data(), static_cast<int>(texts[i].size()));
    }
    if (!metricsFirst) GetTextMetrics(c.dc, &r.tm);
    GetOutlineTextMetrics(c.dc, sizeof r.otm, &r.otm);
    r.pixels.assign(c.bits, c.bits + c.w * c.h);
    SelectObject(c.dc, old);
    DeleteObject(font);
    return r;
  };
  for (const char16_t* name : names) {
    for (const FontStyle& st : styles) {
      const std::u16string n(name);
      SCOPED_TRACE(std::string(n.begin(), n.end()) + " " + std::to_string(st.height) + " w" +
                   std::to_string(st.weight) + (st.italic ? " italic" : "") + (st.underline ? " underline" : "") +
                   (st.quality == NONANTIALIASED_QUALITY ? " aliased" : ""));
      pv::gdi::SetFontFamilySharingForTests(false);
      pv::gdi::SetFaceExtentsReadingForTests(false);
      const Result own = measure(name, st, true);
      pv::gdi::SetFontFamilySharingForTests(true);
      pv::gdi::SetFaceExtentsReadingForTests(true);
      const Result shared = measure(name, st, false);
      EXPECT_EQ(0, std::memcmp(&own.tm, &shared.tm, sizeof own.tm)) << "text metrics";
      EXPECT_EQ(0, std::memcmp(&own.otm, &shared.otm, sizeof own.otm)) << "outline metrics";
      EXPECT_EQ(own.widths, shared.widths);
      EXPECT_TRUE(own.pixels == shared.pixels) << "drawn pixels";
    }
  }
}

// Every alias of one face at one size is one font pattern, matched once, and
// measuring the font does not match it again: a start-up that makes fonts of
// several names pays for each face and size once.
TEST(GdiText, AliasesOfAFaceAtOneSizeAreMatchedOnce) {
  auto use = [](const char16_t* face, LONG height, int weight) {
    Canvas c(120, 40);
    HFONT font = MakeFont(face, height, weight);
    HGDIOBJ old = SelectObject(c.dc, font);
    TEXTMETRICW tm{};
    EXPECT_TRUE(GetTextMetrics(c.dc, &tm));
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32(c.dc, u"Pravenor", 8, &size));
    EXPECT_GT(size.cx, 0);
    RECT r{0, 0, 120, 40};
    DrawText(c.dc, u"Pravenor", -1, &r, DT_SINGLELINE);
    SelectObject(c.dc, old);
    DeleteObject(font);
  };
  const char16_t* const aliases[] = {u"Tahoma", u"Arial", u"MS Shell Dlg", u"Segoe UI", u"Verdana", u"Liberation Sans"};
  // Sizes no other test uses: each is a new pattern.
  ASSERT_TRUE(FontMatchingDone());
  const int before = g_fontMatches.load();
  for (const char16_t* face : aliases) use(face, -37, FW_NORMAL);
  ASSERT_TRUE(FontMatchingDone());
  EXPECT_EQ(g_fontMatches.load() - before, 1) << "one face, one size";
  const int bold = g_fontMatches.load();
  for (const char16_t* face : aliases) use(face, -39, FW_BOLD);
  ASSERT_TRUE(FontMatchingDone());
  EXPECT_EQ(g_fontMatches.load() - bold, 1) << "one face, one size, bold";
}

// The metrics of a font, asked of the DC that holds it: the text metrics
// and the outline metrics (strikeout and underscore lines, font box).
struct FontMetrics {
  TEXTMETRICW tm{};
  OUTLINETEXTMETRICW otm{};
  bool operator==(const FontMetrics& o) const {
    return std::memcmp(&tm, &o.tm, sizeof tm) == 0 && std::memcmp(&otm, &o.otm, sizeof otm) == 0;
  }
};
FontMetrics MetricsOf(HDC dc) {
  FontMetrics m;
  GetTextMetrics(dc, &m.tm);
  GetOutlineTextMetrics(dc, sizeof m.otm, &m.otm);
  return m;
}
std::string Describe(const LOGFONTW& lf) {
  std::u16string face(lf.lfFaceName);
  return std::string(face.begin(), face.end()) + " h" + std::to_string(lf.lfHeight) + " w" +
         std::to_string(lf.lfWeight) + (lf.lfItalic ? " italic" : "") +
         (lf.lfQuality == NONANTIALIASED_QUALITY ? " aliased" : "");
}

// For every face of the enumeration, regular and bold, upright and italic,
// in both renderings, at cell and character heights from one pixel up: the
// metrics a font reads from its face are those Pango's context metrics give
// it, whether asked for at once or after the font measured and drew text
// and the DC held another font in between. Returns the number of fonts
// compared.
int CompareFaceMetrics(const std::vector<std::u16string>& faces) {
  const LONG heights[] = {-1, -11, -13, -16, -35, 13, 23};
  const int weights[] = {FW_NORMAL, FW_BOLD};
  int compared = 0;
  for (const std::u16string& face : faces)
    for (int weight : weights)
      for (BYTE italic : {0, 1})
        for (BYTE quality : {DEFAULT_QUALITY, NONANTIALIASED_QUALITY})
          for (LONG height : heights) {
            LOGFONTW lf{};
            lf.lfHeight = height;
            lf.lfWeight = weight;
            lf.lfItalic = italic;
            lf.lfQuality = quality;
            lf.lfCharSet = DEFAULT_CHARSET;
            std::memcpy(lf.lfFaceName, face.c_str(), (std::min<size_t>(face.size(), LF_FACESIZE - 1) + 1) * 2);
            SCOPED_TRACE(Describe(lf));
            Canvas c(60, 40);
            pv::gdi::SetFaceExtentsReadingForTests(false);
            HFONT asked = CreateFontIndirect(&lf);
            HGDIOBJ old = SelectObject(c.dc, asked);
            const FontMetrics pango = MetricsOf(c.dc);
            SelectObject(c.dc, old);
            DeleteObject(asked);

            pv::gdi::SetFaceExtentsReadingForTests(true);
            HFONT read = CreateFontIndirect(&lf);
            HFONT other = MakeFont(u"Liberation Serif", -17);
            old = SelectObject(c.dc, read);
            const FontMetrics atOnce = MetricsOf(c.dc);
            HFONT late = CreateFontIndirect(&lf);
            SelectObject(c.dc, late);
            SIZE size{};
            GetTextExtentPoint32(c.dc, u"Pravenor", 8, &size);
            RECT r{0, 0, 60, 40};
            DrawText(c.dc, u"Quick fox", -1, &r, DT_SINGLELINE);
            SelectObject(c.dc, other);
            SelectObject(c.dc, late);
            const FontMetrics afterDrawing = MetricsOf(c.dc);
            SelectObject(c.dc, old);
            DeleteObject(read);
            DeleteObject(late);
            DeleteObject(other);
            EXPECT_TRUE(pango == atOnce) << "asked at once";
            EXPECT_TRUE(pango == afterDrawing) << "asked after drawing";
            if (!(pango == atOnce) || !(pango == afterDrawing)) return -1;
            ++compared;
          }
  return compared;
}

int CollectFaceName(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM p) {
  reinterpret_cast<std::set<std::u16string>*>(p)->insert(lf->lfFaceName);
  return 1;
}

TEST(GdiText, EveryInstalledFaceReadsTheMetricsPangoGivesIt) {
  std::set<std::u16string> names;
  LOGFONTW all{};
  all.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesEx(GetScreenDC(), &all, CollectFaceName, reinterpret_cast<LPARAM>(&names), 0);
  std::vector<std::u16string> faces(names.begin(), names.end());
  // Names that stand for an installed face, and one that none has.
  for (const char16_t* alias : {u"Tahoma", u"System", u"monospace", u"No Such Face"}) faces.push_back(alias);
  ASSERT_GE(names.size(), 4u);
  EXPECT_GT(CompareFaceMetrics(faces), 0);
  // The cell height per pixel of em, which sizes fonts of positive heights,
  // read from the face file as Pango's metrics give it, in every weight.
  for (const std::u16string& face : faces)
    for (int weight = FW_THIN; weight <= 900; weight += 100) {
      SCOPED_TRACE(std::string(face.begin(), face.end()) + " w" + std::to_string(weight));
      pv::gdi::SetFaceExtentsReadingForTests(false);
      const double pango = pv::gdi::CellHeightRatioForTests(face.c_str(), weight);
      pv::gdi::SetFaceExtentsReadingForTests(true);
      EXPECT_EQ(pv::gdi::CellHeightRatioForTests(face.c_str(), weight), pango);
    }
  pv::gdi::SetFaceExtentsReadingForTests(true);
}

// Whether a font has a character decides whether a text is shaped without
// a layout and whether a face's metrics are read from it: read from the
// character set the font was matched with, the answer must be Pango's for
// every installed face and the names standing for one, in each style, for
// letters, symbols, other scripts and characters beyond the first plane.
TEST(GdiText, EveryFaceHasTheCharactersPangoSaysItHas) {
  std::set<std::u16string> names;
  LOGFONTW all{};
  all.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesEx(GetScreenDC(), &all, CollectFaceName, reinterpret_cast<LPARAM>(&names), 0);
  std::vector<std::u16string> faces(names.begin(), names.end());
  for (const char16_t* alias : {u"Tahoma", u"MS Shell Dlg", u"monospace", u"No Such Face"}) faces.push_back(alias);
  ASSERT_GE(names.size(), 4u);
  std::vector<UINT> characters;
  for (UINT c = 0x1; c <= 0x24F; ++c) characters.push_back(c);
  for (UINT c : {0x0416u, 0x05D0u, 0x0627u, 0x0E01u, 0x2013u, 0x2026u, 0x20ACu, 0x2122u, 0x25B6u, 0x3042u, 0x4E2Du,
                 0x6587u, 0xAC00u, 0xF8FFu, 0xFFFDu, 0x1F600u, 0x20000u})
    characters.push_back(c);
  const FontStyle styles[] = {{-11, FW_NORMAL, 0, 0, 0, DEFAULT_QUALITY},
                              {-16, FW_BOLD, 1, 0, 0, DEFAULT_QUALITY},
                              {-11, FW_NORMAL, 0, 0, 0, NONANTIALIASED_QUALITY}};
  int had = 0, lacked = 0;
  Canvas c(8, 8);
  for (const std::u16string& face : faces) {
    for (const FontStyle& st : styles) {
      SCOPED_TRACE(std::string(face.begin(), face.end()) + " " + std::to_string(st.height) + " w" +
                   std::to_string(st.weight) + (st.quality == NONANTIALIASED_QUALITY ? " aliased" : ""));
      HFONT font = CreateStyledFont(face.c_str(), st);
      HGDIOBJ old = SelectObject(c.dc, font);
      std::vector<bool> pango, read;
      pv::gdi::SetCharacterSetReadingForTests(false);
      for (UINT ch : characters) pango.push_back(pv::gdi::FontHasCharacterForTests(c.dc, ch));
      pv::gdi::SetCharacterSetReadingForTests(true);
      for (UINT ch : characters) read.push_back(pv::gdi::FontHasCharacterForTests(c.dc, ch));
      for (std::size_t i = 0; i < characters.size(); ++i) {
        EXPECT_EQ(read[i], pango[i]) << "U+" << std::hex << characters[i];
        (pango[i] ? had : lacked)++;
      }
      SelectObject(c.dc, old);
      DeleteObject(font);
    }
  }
  // The table has characters some fonts lack and others have.
  EXPECT_GT(had, 0);
  EXPECT_GT(lacked, 0);
}

// Labels of plain ASCII, and the texts a font's character widths are
// worked out from, are shaped and drawn without a Pango layout; every other
// text still goes through one. Both ways must give the same widths, boxes,
// metrics and pixels for every text, in every font, whichever way a caller
// measures and draws, in whichever order.
TEST(GdiText, TextsShapedWithoutALayoutMeasureAndDrawAsTheLayoutDoes) {
  const char16_t* const faces[] = {u"Tahoma",      u"Segoe UI", u"MS Shell Dlg",
                                   u"Arial",       u"Verdana",  u"Times New Roman",
                                   u"Courier New", u"Calibri",  u"WenQuanYi Micro Hei"};
  const FontStyle styles[] = {
      {-11, FW_NORMAL, 0, 0, 0, DEFAULT_QUALITY},  {-12, FW_BOLD, 0, 0, 0, DEFAULT_QUALITY},
      {-15, FW_NORMAL, 1, 0, 0, DEFAULT_QUALITY},  {-11, FW_NORMAL, 0, 0, 0, NONANTIALIASED_QUALITY},
      {-13, FW_NORMAL, 0, 1, 1, DEFAULT_QUALITY},  {16, FW_NORMAL, 0, 0, 0, DEFAULT_QUALITY},
      {-29, FW_SEMIBOLD, 0, 0, 0, DEFAULT_QUALITY},
      // The program's own: its labels, bold captions and tooltip titles.
      {-12, FW_NORMAL, 0, 0, 0, DEFAULT_QUALITY},  {-11, FW_BOLD, 0, 0, 0, DEFAULT_QUALITY},
      {-14, FW_BOLD, 0, 0, 0, DEFAULT_QUALITY}};
  const std::u16string texts[] = {
      u"Pravenor",
      u"New Task",
      u"AVATAR To LT Wa yo F. P, Ty",  // pairs fonts kern
      u"office fifty affluent ffl",    // letters fonts join
      u"2026-12-13 10:45",             // no letter: a run of common characters
      u"(100%) [#] {*} <=> ~!?",
      u" ",
      u"   leading and trailing   ",
      u"Open &Recent && Close",         // a mnemonic, and an ampersand kept
      u"Caf\u00E9 \u00C5ngstr\u00F6m",  // beyond ASCII
      u"\u4E2D\u6587 Chinese \u6587",   // a fallback face
      u"tab\there",
      u"A sentence long enough to pass the sixty-four characters a font keeps widths of.",
  };
  struct Result {
    TEXTMETRICW tm{};
    std::vector<LONG> widths;
    std::vector<uint32_t> pixels;
  };
  auto run = [&](const char16_t* face, const FontStyle& st, bool drawFirst) {
    HFONT font = CreateStyledFont(face, st);
    const int rowH = 36;
    Canvas c(300, rowH * 2 * static_cast<int>(std::size(texts)));
    HGDIOBJ old = SelectObject(c.dc, font);
    SetBkMode(c.dc, TRANSPARENT);
    SetTextColor(c.dc, RGB(20, 40, 90));
    Result r;
    auto measure = [&](const std::u16string& t) {
      SIZE size{};
      GetTextExtentPoint32(c.dc, t.data(), static_cast<int>(t.size()), &size);
      r.widths.push_back(size.cx);
      RECT box{0, 0, 0, 0};
      DrawText(c.dc, t.data(), static_cast<int>(t.size()), &box, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
      r.widths.push_back(box.right);
      RECT wrapped{0, 0, 90, 0};
      DrawText(c.dc, t.data(), static_cast<int>(t.size()), &wrapped, DT_CALCRECT | DT_WORDBREAK);
      r.widths.push_back(wrapped.right);
      r.widths.push_back(wrapped.bottom);
    };
    auto draw = [&](const std::u16string& t, int row) {
      const int y = rowH * 2 * row;
      RECT centred{4, y, 296, y + rowH};
      DrawText(c.dc, t.data(), static_cast<int>(t.size()), &centred, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      RECT cut{4, y + rowH, 70, y + 2 * rowH};
      DrawText(c.dc, t.data(), static_cast<int>(t.size()), &cut, DT_END_ELLIPSIS | DT_SINGLELINE);
      SetTextAlign(c.dc, TA_RIGHT | TA_BASELINE);
      TextOut(c.dc, 296, y + 2 * rowH - 4, t.data(), static_cast<int>(t.size()));
      SetTextAlign(c.dc, TA_LEFT | TA_TOP);
    };
    for (std::size_t i = 0; i < std::size(texts); ++i) {
      if (drawFirst) draw(texts[i], static_cast<int>(i));
      measure(texts[i]);
      if (!drawFirst) draw(texts[i], static_cast<int>(i));
    }
    GetTextMetrics(c.dc, &r.tm);  // the character widths, which tabs also stop at
    r.pixels.assign(c.bits, c.bits + c.w * c.h);
    SelectObject(c.dc, old);
    DeleteObject(font);
    return r;
  };
  for (const char16_t* face : faces) {
    for (const FontStyle& st : styles) {
      for (bool drawFirst : {false, true}) {
        const std::u16string n(face);
        SCOPED_TRACE(std::string(n.begin(), n.end()) + " " + std::to_string(st.height) + " w" +
                     std::to_string(st.weight) + (st.italic ? " italic" : "") + (st.underline ? " underline" : "") +
                     (st.quality == NONANTIALIASED_QUALITY ? " aliased" : "") + (drawFirst ? ", drawn first" : ""));
        pv::gdi::SetShapingOutsideLayoutsForTests(false);
        const Result layout = run(face, st, drawFirst);
        pv::gdi::SetShapingOutsideLayoutsForTests(true);
        const Result shaped = run(face, st, drawFirst);
        EXPECT_EQ(layout.tm.tmAveCharWidth, shaped.tm.tmAveCharWidth);
        EXPECT_EQ(layout.tm.tmMaxCharWidth, shaped.tm.tmMaxCharWidth);
        EXPECT_EQ(0, std::memcmp(&layout.tm, &shaped.tm, sizeof layout.tm)) << "text metrics";
        EXPECT_EQ(layout.widths, shaped.widths);
        EXPECT_TRUE(layout.pixels == shaped.pixels) << "drawn pixels";
      }
    }
  }
}

// A font keeps the shaped glyphs of so many labels; one met after those is
// shaped for each use and drawn the same.
TEST(GdiText, LabelsPastTheKeptOnesMeasureAndDrawAsTheLayoutDoes) {
  auto run = [](bool shaped) {
    pv::gdi::SetShapingOutsideLayoutsForTests(shaped);
    Canvas c(160, 20);
    HFONT font = MakeFont(u"Tahoma", -11);
    HGDIOBJ old = SelectObject(c.dc, font);
    SetBkMode(c.dc, TRANSPARENT);
    std::vector<LONG> widths;
    for (int i = 0; i < 1100; ++i) {
      const std::string number = std::to_string(i);
      const std::u16string t = u"AVATAR To LT Wa yo " + std::u16string(number.begin(), number.end());
      SIZE size{};
      GetTextExtentPoint32(c.dc, t.data(), static_cast<int>(t.size()), &size);
      widths.push_back(size.cx);
      if (i == 1099) TextOut(c.dc, 3, 2, t.data(), static_cast<int>(t.size()));
    }
    std::vector<uint32_t> pixels(c.bits, c.bits + c.w * c.h);
    SelectObject(c.dc, old);
    DeleteObject(font);
    return std::make_pair(widths, pixels);
  };
  const auto layout = run(false);
  const auto shaped = run(true);
  EXPECT_EQ(layout.first, shaped.first);
  EXPECT_TRUE(layout.second == shaped.second) << "drawn pixels";
  EXPECT_GT(
      std::count_if(shaped.second.begin(), shaped.second.end(), [](uint32_t p) { return (p & 0xFFFFFF) != 0xFFFFFF; }),
      100)
      << "the label is drawn";
}

// A label measured in one font and then drawn in another, in the same DC
// with its font changed or in a DC of its own, draws as the drawing font
// draws it on its own: fonts of one description share the layout their
// first measure made, and no other font gets it.
TEST(GdiText, ALabelMeasuredInOneFontIsDrawnAsTheDrawingFontDrawsIt) {
  struct Face {
    const char16_t* name;
    LONG height;
    int weight;
    BYTE underline, quality;
  };
  struct Case {
    Face measured, drawn;
    bool sameDC;
  } const cases[] = {
      {{u"Tahoma", -13, FW_NORMAL, 0, DEFAULT_QUALITY}, {u"Arial", -13, FW_NORMAL, 0, DEFAULT_QUALITY}, true},
      {{u"Tahoma", -13, FW_NORMAL, 0, DEFAULT_QUALITY}, {u"Tahoma", -13, FW_NORMAL, 0, DEFAULT_QUALITY}, false},
      {{u"Tahoma", -13, FW_NORMAL, 0, DEFAULT_QUALITY}, {u"Tahoma", -14, FW_NORMAL, 0, DEFAULT_QUALITY}, true},
      {{u"Tahoma", -13, FW_NORMAL, 0, DEFAULT_QUALITY}, {u"Tahoma", -13, FW_BOLD, 0, DEFAULT_QUALITY}, false},
      {{u"Tahoma", -13, FW_NORMAL, 0, DEFAULT_QUALITY}, {u"Tahoma", -13, FW_NORMAL, 1, DEFAULT_QUALITY}, true},
      {{u"Tahoma", -13, FW_NORMAL, 0, DEFAULT_QUALITY}, {u"Tahoma", -13, FW_NORMAL, 0, NONANTIALIASED_QUALITY}, true},
      {{u"Liberation Serif", 16, FW_NORMAL, 0, DEFAULT_QUALITY},
       {u"Times New Roman", 16, FW_NORMAL, 0, DEFAULT_QUALITY},
       false},
  };
  const std::u16string labels[] = {u"Completed", u"Fold Other", u"\u4E2D\u6587 Work"};
  auto font = [](const Face& f) {
    return CreateFont(f.height, 0, 0, 0, f.weight, 0, f.underline, 0, DEFAULT_CHARSET, 0, 0, f.quality, 0, f.name);
  };
  auto draw = [&](HDC dc) {
    for (std::size_t i = 0; i < std::size(labels); ++i) {
      RECT r{2, 2 + 24 * static_cast<int>(i), 158, 26 + 24 * static_cast<int>(i)};
      DrawText(dc, labels[i].data(), static_cast<int>(labels[i].size()), &r, DT_SINGLELINE | DT_NOPREFIX);
    }
  };
  for (const Case& k : cases) {
    const std::u16string m(k.measured.name), d(k.drawn.name);
    SCOPED_TRACE(std::string(m.begin(), m.end()) + " " + std::to_string(k.measured.height) + " then " +
                 std::string(d.begin(), d.end()) + " " + std::to_string(k.drawn.height) + " w" +
                 std::to_string(k.drawn.weight) + (k.sameDC ? " same DC" : ""));
    pv::gdi::SetFontFamilySharingForTests(false);
    Canvas own(160, 80);
    HFONT ownFont = font(k.drawn);
    HGDIOBJ old = SelectObject(own.dc, ownFont);
    SetBkMode(own.dc, TRANSPARENT);
    draw(own.dc);
    SelectObject(own.dc, old);
    DeleteObject(ownFont);
    pv::gdi::SetFontFamilySharingForTests(true);

    Canvas first(160, 80), second(160, 80);
    HFONT measuredFont = font(k.measured), drawnFont = font(k.drawn);
    HGDIOBJ oldFirst = SelectObject(first.dc, measuredFont);
    for (const std::u16string& label : labels) {
      SIZE size{};
      GetTextExtentPoint32(first.dc, label.data(), static_cast<int>(label.size()), &size);
    }
    HDC dc = k.sameDC ? first.dc : second.dc;
    HGDIOBJ oldDrawn = SelectObject(dc, drawnFont);
    SetBkMode(dc, TRANSPARENT);
    draw(dc);
    const Canvas& drawn = k.sameDC ? first : second;
    EXPECT_TRUE(std::equal(own.bits, own.bits + own.w * own.h, drawn.bits)) << "drawn pixels";
    SelectObject(dc, oldDrawn);
    SelectObject(first.dc, oldFirst);
    DeleteObject(measuredFont);
    DeleteObject(drawnFont);
  }
}

// A tab expanded by the first call that a new font makes stops at eight
// average character widths, as the font's metrics give them when asked
// afterwards: DrawText, GetTabbedTextExtent and TabbedTextOut alike.
TEST(GdiText, TabsOfANewFontStopAtEightAverageWidths) {
  enum class Call { DrawText, TabbedExtent, TabbedOut };
  struct Case {
    const char16_t* face;
    LONG height;
    Call call;
  } const cases[] = {{u"Liberation Sans", -13, Call::DrawText},      {u"Tahoma", 15, Call::TabbedExtent},
                     {u"Courier New", -12, Call::TabbedOut},         {u"WenQuanYi Micro Hei", -14, Call::DrawText},
                     {u"Liberation Serif", -19, Call::TabbedExtent}, {u"Arial", -11, Call::TabbedOut}};
  for (const Case& k : cases) {
    const std::u16string face(k.face);
    SCOPED_TRACE(std::string(face.begin(), face.end()) + " " + std::to_string(k.height) + " call " +
                 std::to_string(static_cast<int>(k.call)));
    pv::gdi::SetFaceExtentsReadingForTests(true);  // nothing kept from other fonts
    Canvas c(300, 30);
    FontScope fs(c.dc, k.face, k.height);
    int width = 0;
    switch (k.call) {
      case Call::DrawText: {
        RECT rc{0, 0, 300, 30};
        DrawText(c.dc, u"a\tb", -1, &rc, DT_SINGLELINE | DT_EXPANDTABS | DT_NOPREFIX | DT_CALCRECT);
        width = rc.right;
        break;
      }
      case Call::TabbedExtent:
        width = LOWORD(GetTabbedTextExtent(c.dc, u"a\tb", 3, 0, nullptr));
        break;
      case Call::TabbedOut:
        width = LOWORD(TabbedTextOut(c.dc, 0, 0, u"a\tb", 3, 0, nullptr, 0));
        break;
    }
    TEXTMETRICW tm{};
    GetTextMetrics(c.dc, &tm);
    SIZE b{};
    GetTextExtentPoint32(c.dc, u"b", 1, &b);
    ASSERT_GT(tm.tmAveCharWidth, 1);
    EXPECT_EQ(width, 8 * tm.tmAveCharWidth + b.cx);
  }
}

// A face added while the program runs: the name that asked for it before
// (and got the stand-in face) gets it from then on, in a font made after
// and in the enumeration, which reports the added face's own metrics.
// Returns 0, or the number of the check that failed.
constexpr char kAddedFaceFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr char16_t kAddedFacePath[] = u"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
int AddedFaceCheck() {
  auto width = [](const char16_t* face) {
    Canvas c(10, 10);
    FontScope fs(c.dc, face, -13);
    SIZE size{};
    GetTextExtentPoint32(c.dc, u"Pravenor Quick", 14, &size);
    return size.cx;
  };
  struct Found {
    int n = 0;
    LOGFONTW lf{};
    TEXTMETRICW tm{};
  };
  auto enumerate = [](Found* found) {
    EnumFontFamilies(
        GetScreenDC(), u"DejaVu Sans",
        [](const LOGFONTW* lf, const TEXTMETRICW* tm, DWORD, LPARAM p) {
          auto* f = reinterpret_cast<Found*>(p);
          ++f->n;
          f->lf = *lf;
          f->tm = *tm;
          return 1;
        },
        reinterpret_cast<LPARAM>(found));
  };
  Found before;
  enumerate(&before);
  if (before.n != 0) return 6;
  const LONG standIn = width(u"Liberation Sans");
  if (width(u"DejaVu Sans") != standIn) return 1;
  if (AddFontResourceEx(kAddedFacePath, 0, nullptr) != 1) return 2;
  if (width(u"DejaVu Sans") == standIn) return 3;
  Found found;
  enumerate(&found);
  if (found.n != 1) return 4;
  HFONT font = CreateFontIndirect(&found.lf);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, font);
  TEXTMETRICW tm{};
  GetTextMetrics(mem, &tm);
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(font);
  if (tm.tmAveCharWidth != found.tm.tmAveCharWidth || tm.tmMaxCharWidth != found.tm.tmMaxCharWidth ||
      tm.tmHeight != found.tm.tmHeight || tm.tmAscent != found.tm.tmAscent)
    return 5;
  // The added face's metrics, read from it, are those Pango gives it.
  if (CompareFaceMetrics({u"DejaVu Sans"}) <= 0) return 7;
  return 0;
}

TEST(GdiTextDeathTest, AFaceAddedLaterIsFoundByTheNameThatAskedBefore) {
  if (access(kAddedFaceFile, R_OK) != 0) GTEST_SKIP() << "no face to add";
  // A process of its own: the added face would stay for the other tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(AddedFaceCheck()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
