/*
 * Exercises the windowless rich-text services by streaming or setting text, laying it out at a
 * chosen width and checking the result as text, as a requested size or as pixels. Fixture ties the
 * services to a Host and to a white 32-bit bitmap. Measure switches on resize notifications and
 * draws, and the wanted size comes back through Host::TxNotify. Expected widths come from
 * PlainExtent, which measures the same font directly with GDI.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/gdi/syscolors.h"
#include "platform/gdi/wingdi.h"
#include "platform/shell/shellapi.h"
#include "platform/shell/textserv.h"
#include "platform/system/modules.h"
#include "tests/platform/shell/richtext_host.h"

namespace {

using pvtest::Host;
using pvtest::Memory;
using pvtest::ReadMemory;

// Members are public so that tests can reach the services, the DC and the host directly. The host
// is a member, so it outlives the services released in the destructor body.
struct Fixture {
  Host host;
  ITextServices* ts = nullptr;
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;
  HGDIOBJ oldBmp = nullptr;

  Fixture() {
    // Found by name, the way the host finds it.
    pv::shell::RegisterModules();
    HMODULE m = LoadLibraryW(u"RICHED20.DLL");
    auto create = pv::ProcAs<HRESULT(IUnknown*, ITextHost*, IUnknown**)>(GetProcAddress(m, "CreateTextServices"));
    IUnknown* unk = nullptr;
    EXPECT_EQ(create(nullptr, &host, &unk), S_OK);
    // The query takes its own reference, so unk can be released and ts keeps the services alive.
    EXPECT_EQ(unk->QueryInterface(IID_ITextServices, reinterpret_cast<void**>(&ts)), S_OK);
    unk->Release();
    FreeLibrary(m);
    dc = CreateCompatibleDC(nullptr);
    BITMAPINFO bmi{};  // 32-bit colour, not the memory DC's monochrome bitmap
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = 400;
    // A negative height stores the rows from the top down.
    bmi.bmiHeader.biHeight = -200;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bmp = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The previous bitmap is kept because the new one must be deselected before it can be deleted.
    oldBmp = SelectObject(dc, bmp);
    // A new DIB section is all zero, which is black. The host asks for a transparent background,
    // so without this fill the dark-pixel counts would include the background.
    RECT all{0, 0, 400, 200};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &all, white);
    DeleteObject(white);
  }
  ~Fixture() {
    ts->Release();
    SelectObject(dc, oldBmp);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  LRESULT Stream(const std::string& bytes, DWORD format) {
    // Both the reader state and the EDITSTREAM live on this stack frame, so the whole stream has
    // to be read before TxSendMessage returns.
    Memory mem{&bytes};
    EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&mem), 0, &ReadMemory};
    LRESULT r = 0;
    ts->TxSendMessage(EM_STREAMIN, format, reinterpret_cast<LPARAM>(&es), &r);
    return r;
  }
  std::u16string Text() {
    BSTR b = nullptr;
    ts->TxGetText(&b);
    std::u16string t(b, SysStringLen(b));
    SysFreeString(b);
    return t;
  }
  // The width search the host runs, reduced to one draw: lay out at
  // `width` and take the size the services ask for.
  SIZE Measure(int width) {
    // The mask stays set after this call; a test that wants silence has to clear it again.
    ts->TxSendMessage(EM_SETEVENTMASK, 0, ENM_REQUESTRESIZE, nullptr);
    // Cleared so that a missing notification shows as 0 by 0 and not as the previous answer.
    host.requested = {0, 0};
    // Only the width steers the layout. The height of 1 is a placeholder, and the real height is
    // read from the request.
    RECTL bounds{0, 0, width, 1};
    ts->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, dc, nullptr, &bounds, nullptr, nullptr, nullptr, 0, 0);
    return host.requested;
  }
  // Measure also goes through TxDraw on this bitmap and nothing wipes it in between, so the pixel
  // tests use the same width for both.
  void Draw(int width, int height) {
    RECTL bounds{0, 0, width, height};
    ts->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, dc, nullptr, &bounds, nullptr, nullptr, nullptr, 0, 0);
  }
  // Pixels in the box that are "inked" by the test, by a colour predicate.
  template <class P>
  int Count(RECT box, P pred) {
    int n = 0;
    for (int y = box.top; y < box.bottom; ++y)
      for (int x = box.left; x < box.right; ++x) {
        COLORREF c = GetPixel(dc, x, y);
        if (pred(GetRValue(c), GetGValue(c), GetBValue(c))) ++n;
      }
    return n;
  }
};

SIZE PlainExtent(HDC dc, const std::u16string& text, bool bold) {
  LOGFONTW lf{};
  // The 200 twips match the host's default format. At 96 dpi this is 200 * 96 / 1440 = 13.3,
  // rounded to 13; the minus sign asks for character height, not cell height.
  lf.lfHeight = -MulDiv(200, GetDeviceCaps(dc, LOGPIXELSY), 1440);
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  std::u16string face = u"Arial";
  std::copy(face.begin(), face.end(), lf.lfFaceName);
  HFONT f = CreateFontIndirectW(&lf);
  HGDIOBJ old = SelectObject(dc, f);
  SIZE s{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &s);
  SelectObject(dc, old);
  DeleteObject(f);
  return s;
}

TEST(RichText, PlainTextMeasuresItsOwnWidthAndWraps) {
  Fixture fx;
  std::u16string text = u"Meeting at ten";
  // The stream carries raw UTF-16 bytes, 28 for these 14 characters, while the returned count is
  // in characters.
  std::string bytes(reinterpret_cast<const char*>(text.data()), text.size() * 2);
  EXPECT_EQ(fx.Stream(bytes, SF_TEXT | SF_UNICODE), static_cast<LRESULT>(text.size()));
  SIZE one = PlainExtent(fx.dc, text, false);
  SIZE wide = fx.Measure(300);
  EXPECT_EQ(wide.cx, one.cx);  // the line's width, not the 300 offered
  EXPECT_GT(wide.cy, 0);
  // Just wide enough for "Meeting": "at ten" fits on the second line.
  SIZE word = PlainExtent(fx.dc, u"Meeting", false);
  SIZE narrow = fx.Measure(word.cx + 2);
  EXPECT_EQ(narrow.cy, wide.cy * 2);
  // The space at the break adds no width: the first line measures as "Meeting" alone, and the
  // second is shorter.
  EXPECT_EQ(narrow.cx, word.cx);
  // Narrower than any word: each word on its own line.
  EXPECT_EQ(fx.Measure(3).cy, wide.cy * 3);
  EXPECT_LE(narrow.cx, word.cx + 2);
  // The width goes in and the height comes out; it must agree with what drawing reported for the
  // same width.
  LONG w = word.cx + 2, h = 0;
  SIZEL extent{w, 0};
  ASSERT_EQ(fx.ts->TxGetNaturalSize(DVASPECT_CONTENT, fx.dc, nullptr, nullptr, TXTNS_FITTOCONTENT, &extent, &w, &h),
            S_OK);
  EXPECT_EQ(h, narrow.cy);
  // Line ends become paragraphs; an empty text measures nothing.
  fx.ts->TxSetText(u"a\r\nb\rc");
  // A CR LF pair counts as one line end, and the text reads back with a bare CR for each.
  EXPECT_EQ(fx.Text(), u"a\rb\rc");
  SIZE three = fx.Measure(300);
  EXPECT_EQ(three.cy, wide.cy * 3) << three.cx;
  fx.ts->TxSetText(u"");
  SIZE empty = fx.Measure(300);
  EXPECT_EQ(empty.cx, 0);
  EXPECT_EQ(empty.cy, 0);
}

TEST(RichText, RtfRunsAndEscapes) {
  struct Case {
    const char* rtf;
    const char16_t* text;
  };
  const Case cases[] = {
      {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}\\f0 Hello {\\b bold} world\\par}", u"Hello bold world"},
      {"{\\rtf1 A\\u20320?B\\uc2\\u22909xyC}", u"A\u4F60B\u597DC"},
      {"{\\rtf1 neg\\u-3913?x}", u"neg\uF0B7x"},
      {"{\\rtf1\\ansi\\ansicpg1252 caf\\'e9 \\{x\\}\\\\}", u"caf\u00E9 {x}\\"},
      {"{\\rtf1 one\\line two\\par three}", u"one\rtwo\rthree"},
      {"{\\rtf1{\\*\\generator Some Writer;}{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}}Body\\tab End}",
       u"Body\tEnd"},
      {"{\\rtf1 \\unknownword123 kept}", u"kept"},
  };
  for (const Case& c : cases) {
    // A fresh fixture per row keeps text and formatting of one case out of the next.
    Fixture fx;
    EXPECT_GT(fx.Stream(c.rtf, SF_RTF), 0) << c.rtf;
    EXPECT_EQ(fx.Text(), std::u16string(c.text)) << c.rtf;
  }
}

TEST(RichText, BoldRunIsWiderAndColourTableColoursPixels) {
  Fixture fx;
  // The empty entry before the first semicolon is colour 0, so \cf1 means the red that follows.
  // Bold ends with its group, so the M run has normal weight.
  ASSERT_GT(fx.Stream("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}{\\b bobo}\\cf1 MMMM}", SF_RTF), 0);
  SIZE s = fx.Measure(400);
  SIZE plainW = PlainExtent(fx.dc, u"bobo", false);
  SIZE boldW = PlainExtent(fx.dc, u"bobo", true);
  SIZE plainM = PlainExtent(fx.dc, u"MMMM", false);
  EXPECT_GT(boldW.cx, plainW.cx);
  EXPECT_EQ(s.cx, boldW.cx + plainM.cx);
  fx.Draw(400, 200);
  // The gap between the limits leaves out smoothed edge pixels: a half-covered red one, about
  // (255,128,128), counts as neither.
  auto red = [](int r, int g, int b) { return r > 180 && g < 90 && b < 90; };
  auto dark = [](int r, int g, int b) { return r < 90 && g < 90 && b < 90; };
  RECT boldBox{0, 0, boldW.cx, s.cy};
  RECT redBox{boldW.cx, 0, boldW.cx + plainM.cx, s.cy};
  EXPECT_GT(fx.Count(boldBox, dark), 10);
  EXPECT_EQ(fx.Count(boldBox, red), 0);
  EXPECT_GT(fx.Count(redBox, red), 10);
  EXPECT_EQ(fx.Count(redBox, dark), 0);
  // Nothing is drawn outside the bounds or below the text.
  EXPECT_EQ(fx.Count(RECT{0, s.cy + 1, 400, 200}, [](int r, int g, int b) { return r + g + b < 700; }), 0);
}

// Covers input cut off inside an escape, numbers too large for an int, indexes beyond the tables
// and surplus closing braces. The stream result is ignored; surviving layout and drawing with no
// negative width is the requirement.
TEST(RichText, MalformedRtfNeverCrashes) {
  const char* inputs[] = {
      "{\\rtf1 {\\b unclosed",
      "{\\rtf1 trailing\\",
      "{\\rtf1 \\u",
      "{\\rtf1 \\'",
      "{\\rtf1 \\'4",
      "{\\rtf1 \\fs999999999999 big}",
      "{\\rtf1 \\cf99 no such colour}",
      "{\\rtf1 }}}}} extra",
      "{\\rtf1{\\colortbl\\red300;}\\cf1 x}",
      "{\\rtf1 \\f77 missing font}",
      "{\\rtf1 \\uc99\\u65 skip}",
  };
  for (const char* in : inputs) {
    Fixture fx;
    fx.Stream(in, SF_RTF);
    SIZE s = fx.Measure(200);
    EXPECT_GE(s.cx, 0) << in;
    fx.Draw(200, 100);
  }
  // With 100,000 open groups, a parser that recursed once per brace could run out of stack.
  std::string deep(100000, '{');
  Fixture fx;
  std::string nested = "{\\rtf1 " + deep + "x";
  fx.Stream(nested, SF_RTF);
  fx.Measure(100);
  // Not RTF at all: nothing is read, the host then streams it as plain text.
  Fixture plain;
  EXPECT_EQ(plain.Stream("{not rtf}", SF_RTF), 0);
  std::u16string text = u"{not rtf}";
  std::string bytes(reinterpret_cast<const char*>(text.data()), text.size() * 2);
  // The same services take the text after refusing it as RTF, so the refusal must leave them
  // usable.
  EXPECT_EQ(plain.Stream(bytes, SF_TEXT | SF_UNICODE), 9);
  EXPECT_EQ(plain.Text(), text);
}

TEST(RichText, DefaultFormatFollowsTheHost) {
  Fixture fx;
  fx.ts->TxSetText(u"bobo");
  SIZE before = fx.Measure(400);
  // A copy is changed, so the host's own format stays normal and the bold can only come from the
  // message. The text was set earlier and must still follow the new default.
  CHARFORMATW cf = fx.host.cf;
  cf.dwMask = CFM_BOLD;
  cf.dwEffects = CFE_BOLD;
  LRESULT r = 0;
  fx.ts->TxSendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf), &r);
  SIZE after = fx.Measure(400);
  EXPECT_EQ(after.cx, PlainExtent(fx.dc, u"bobo", true).cx);
  EXPECT_GT(after.cx, before.cx);
  // Without the event mask nobody is told about the size.
  fx.ts->TxSendMessage(EM_SETEVENTMASK, 0, 0, nullptr);
  // Measure has already raised the counter, so the test compares against its current value instead
  // of zero.
  int count = fx.host.resizeCount;
  fx.Draw(400, 100);
  EXPECT_EQ(fx.host.resizeCount, count);
}

}  // namespace

namespace {

// Six 4-byte fields, two single bytes and 32 two-byte characters make 90, padded to 92. A 4-byte
// WCHAR would break this layout.
static_assert(sizeof(CHARFORMATW) == 92, "hosts copy the character format as 92 bytes");

TEST(RichText, CentredParagraphsDrawInTheMiddle) {
  Fixture fx;
  fx.ts->TxSetText(u"bobo");
  PARAFORMAT2 pf{};
  pf.cbSize = sizeof pf;
  pf.dwMask = PFM_ALIGNMENT;
  pf.wAlignment = PFA_CENTER;
  fx.ts->TxSendMessage(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf), nullptr);
  SIZE s = fx.Measure(400);
  fx.Draw(400, 100);
  auto ink = [](int r, int g, int b) { return r + g + b < 300; };
  // For a text 30 wide this is 185. One pixel on each side is left unchecked to allow for
  // rounding, so columns 0 to 183 and 216 onwards must hold no ink.
  int left = (400 - s.cx) / 2;
  EXPECT_EQ(fx.Count(RECT{0, 0, left - 1, s.cy}, ink), 0);
  EXPECT_EQ(fx.Count(RECT{left + s.cx + 1, 0, 400, s.cy}, ink), 0);
  EXPECT_GT(fx.Count(RECT{left, 0, left + s.cx, s.cy}, ink), 10);
}

}  // namespace
