// Value converters: enumerations, lengths with units, cursors, thickness
// forms, the number reader, named and system colours.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "toolkit/markup/markupbuilder.h"
#include "toolkit/markup/markupcontext.h"
#include "toolkit/markup/markupconverters.h"
#include "toolkit/markup/markupelements.h"
#include "toolkit/markup/markuphost.h"
#include "toolkit/markup/markuptext.h"

namespace {

// Runs a converter callback on a text; -1000 stands for "no conversion".
int Convert(PFNMARKUPCONVERTER fn, const char16_t* text) {
  // The helper owns this string and drops it straight after the call, so the result is read only
  // once the source text has been released.
  CTKMarkupString* s = CTKMarkupString::CreateString(text);
  CTKMarkupObject* r = fn(nullptr, s);
  s->Release();
  if (!r) return -1000;
  // -999 is left standing when the result is neither an enumeration nor an int. It differs from
  // -1000, so a result of the wrong type is not mistaken for a refused text.
  int v = -999;
  if (CTKMarkupEnum* e = MarkupDynamicCast<CTKMarkupEnum>(r)) v = e->GetValue();
  if (CTKMarkupInt* i = MarkupDynamicCast<CTKMarkupInt>(r)) v = i->GetValue();
  r->Release();
  return v;
}

TEST(MarkupConverters, CallbacksByTable) {
  struct Case {
    PFNMARKUPCONVERTER fn;
    const char16_t* text;
    // INT_MAX stands both for "Auto" and for a length too large for an int, such as 99999999in, so
    // this table cannot tell the two apart.
    int value;
  } cases[] = {
      {&ConvertFontWeight, u"bold", 700},
      {&ConvertFontWeight, u"BOLD", 700},
      {&ConvertFontWeight, u"UltraLight", -1000},
      {&ConvertFontWeight, u"ExtraBlack", 950},
      {&ConvertTextDecorations, u"", 0},
      {&ConvertTextDecorations, u"underline", 1},
      {&ConvertFontQuality, u"ClearType", 5},
      {&ConvertFontQuality, u"Normal", -1000},
      {&ConvertLength, u"12pt", 16},
      {&ConvertLength, u"8pt", 11},
      {&ConvertLength, u"0pt", 0},
      {&ConvertLength, u"Auto", INT_MAX},
      {&ConvertLength, u"auto", INT_MAX},
      {&ConvertLength, u"Auto ", 0},
      {&ConvertLength, u"12", 12},
      {&ConvertLength, u"12px", 12},
      {&ConvertLength, u"10pt", 13},
      {&ConvertLength, u"2in", 192},
      {&ConvertLength, u"1cm", 37},
      {&ConvertLength, u"10mm", 37},
      {&ConvertLength, u"1.5in", 96},
      {&ConvertLength, u"99999999in", INT_MAX},
      {&ConvertCursor, u"hand", 32649},
      {&ConvertCursor, u"Help", -1000},
      {&ConvertCursor, u"None", 0},
      {&ConvertIsChecked, u"", 2},
      {&ConvertIsChecked, u"true", 1},
      {&ConvertTabNavigation, u"cycle", 2},
      {&ConvertTabNavigation, u"cycles", -1000},
      {&ConvertVisibility, u"Collapsed", 2},
      {&ConvertHorizontalAlignment, u"Stretch", 3},
      {&ConvertOrientation, u"vertical", 1},
      {&ConvertOrientation, u"hORIZONTAL", 0},
      {&ConvertTextWrapping, u"wRAP", 1},
      {&ConvertTextWrapping, u"Wrap ", -1000},
      {&ConvertTextDecorations, u"@nderline", -1000},
      {&ConvertTextDecorations, u" ", -1000},
      {&ConvertTextDecorations, u"\u0155nderline", -1000},
      {&ConvertStretch, u"UniformToFill", 3},
      {&ConvertTextTrimming, u"WordEllipsis", 2},
      {&ConvertBaselineAlignment, u"Superscript", 7},
  };
  // The text is cut down to plain chars only to label a failure; the converter itself gets the
  // full UTF-16 text.
  for (const Case& c : cases)
    EXPECT_EQ(Convert(c.fn, c.text), c.value)
        << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
  // Anything but text gives no conversion.
  CTKMarkupInt i(3);
  EXPECT_EQ(ConvertFontWeight(nullptr, &i), nullptr);
}

// One number fills all four sides and four numbers are taken in order, while two are refused. A
// space may follow a comma but not precede it. The rows with points round each side on its own:
// 1.33, 2.67, 4 and 5.33 become 1, 3, 4 and 5. Number prefixes work as in C, so 0x10 is 16 and 010
// is 8, and "abc" converts to zero instead of failing.
TEST(MarkupConverters, ThicknessForms) {
  struct Case {
    const char16_t* text;
    // False means two things at once: a null result from the converter object and a failed parse
    // of the markup.
    bool ok;
    int l, t, r, b;
  } cases[] = {
      {u"5", true, 5, 5, 5, 5},
      {u"1,2,3,4", true, 1, 2, 3, 4},
      {u"1, 2, 3, 4", true, 1, 2, 3, 4},
      {u"1pt, 2pt, 3pt, 4pt", true, 1, 3, 4, 5},
      {u"1pt, 2, 3, 4pt", false, 0, 0, 0, 0},
      {u"0x10, 010, 1, 1", true, 16, 8, 1, 1},
      {u"5, 10", false, 0, 0, 0, 0},
      {u"1 ,2,3,4", false, 0, 0, 0, 0},
      {u"abc", true, 0, 0, 0, 0},
      {u"2in", true, 192, 192, 192, 192},
      {u"-3", true, -3, -3, -3, -3},
  };
  // Each form through the converter object, and written as every thickness
  // property in markup (which converts without a converter object): the
  // same thickness, or the same build error. The context registers the
  // properties, so it comes before they are read.
  CTKMarkupContext* ctx = MarkupCreateContext(nullptr);
  // Border and TextBlock each have a Padding property object of their own, so a row names the tag
  // together with the property to read back.
  struct Property {
    const char16_t* tag;
    const char16_t* name;
    CTKMarkupDependencyProperty* property;
  } properties[] = {
      {u"Border", u"Margin", CTKMarkupFrameworkElement::m_pMarginProperty},
      {u"Border", u"Padding", CTKMarkupBorder::m_pPaddingProperty},
      {u"Border", u"BorderThickness", CTKMarkupBorder::m_pBorderThicknessProperty},
      {u"TextBlock", u"Padding", CTKMarkupTextBlock::m_pPaddingProperty},
  };
  CTKMarkupThickness converter;
  for (const Case& c : cases) {
    std::string text(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    CTKMarkupString* s = CTKMarkupString::CreateString(c.text);
    CTKMarkupObject* r = converter.ConvertFrom(nullptr, s);
    s->Release();
    EXPECT_EQ(r != nullptr, c.ok) << text;
    if (r) {
      // The cast is unchecked and relies on ConvertFrom returning a thickness whenever it returns
      // anything.
      CTKMarkupThickness* t = static_cast<CTKMarkupThickness*>(r);
      EXPECT_EQ((std::vector<int>{t->left, t->top, t->right, t->bottom}), (std::vector<int>{c.l, c.t, c.r, c.b}))
          << text;
      r->Release();
    }
    for (const Property& p : properties) {
      // The text is placed between single quotes, so a row must not contain one itself.
      std::u16string markup = std::u16string(u"<") + p.tag + u" " + p.name + u"='" + c.text + u"'/>";
      std::string where = text + " as " + std::string(p.name, p.name + std::char_traits<char16_t>::length(p.name));
      CTKMarkupInputElement* e = ctx->Parse(markup.c_str());
      EXPECT_EQ(e != nullptr, c.ok) << where;
      if (!e) {
        std::u16string error(ctx->GetLastParseError().GetString());
        // Only the start of the message, up to the attribute name, is compared, so the words after
        // it may change without breaking the test.
        EXPECT_NE(error.find(std::u16string(u"Cannot convert string in attribute '") + p.name + u"'"),
                  std::u16string::npos)
            << where;
        continue;
      }
      // The thickness is not released here, and it is read before the element that supplied it is
      // let go.
      const CTKMarkupThickness* t = MarkupDynamicCast<CTKMarkupThickness>(e->GetValue(p.property));
      ASSERT_NE(t, nullptr) << where;
      EXPECT_EQ((std::vector<int>{t->left, t->top, t->right, t->bottom}), (std::vector<int>{c.l, c.t, c.r, c.b}))
          << where;
      e->Release();
    }
  }
  MarkupReleaseContext(ctx);
  // Equality goes by the values of the sides, not by the object: a and b are separate objects, and
  // c differs only in its bottom side.
  CTKMarkupThickness a(1, 2, 3, 4), b(1, 2, 3, 4), c(1, 2, 3, 5);
  EXPECT_TRUE(a.IsEqual(&b));
  EXPECT_FALSE(a.IsEqual(&c));

  // Left and top move in by 1 and 2, right and bottom by 3 and 4, so 10 - 3 gives 7 and 10 - 4
  // gives 6.
  RECT rc = DeflateRectByThickness(0, 0, 10, 10, &a);
  EXPECT_EQ((std::vector<LONG>{rc.left, rc.top, rc.right, rc.bottom}), (std::vector<LONG>{1, 2, 7, 6}));
  CTKMarkupThickness wide(8, 8, 8, 8);
  // Left becomes 8 while right would be 10 - 8 = 2, so right is held at left; the same happens to
  // bottom and top.
  rc = DeflateRectByThickness(0, 0, 10, 10, &wide);
  EXPECT_EQ(rc.right, 8) << "an over-wide thickness gives zero width, never a negative one";
  EXPECT_EQ(rc.bottom, 8);
}

// The reader skips blanks around the number, accepts a missing leading zero and refuses exponents.
// It takes the text pointer by reference and moves it past what it consumed. With "3 , 4" it also
// passes the comma and the blank after it, leaving the pointer on "4" for the next read.
TEST(MarkupConverters, NumberReader) {
  struct Case {
    const char16_t* text;
    WCHAR sep;
    // When set, the whole text has to be one number: "1.2.3" fails because something is left after
    // 1.2.
    BOOL whole;
    bool ok;
    double value;
    // Null in the failing rows, as the rest of the text is compared only after a successful read.
    const char16_t* rest;
  } cases[] = {
      {u"  -1.25 ", 0, TRUE, true, -1.25, u""}, {u"1e3", 0, TRUE, false, 0, nullptr},
      {u"1.2.3", 0, TRUE, false, 0, nullptr},   {u".", 0, TRUE, false, 0, nullptr},
      {u".5", 0, TRUE, true, 0.5, u""},         {u"3 , 4", ',', FALSE, true, 3, u"4"},
      {u"", 0, FALSE, false, 0, nullptr},       {u"-", 0, FALSE, false, 0, nullptr},
      {u",4", ',', FALSE, false, 0, nullptr},
  };
  for (const Case& c : cases) {
    LPCWSTR p = c.text;
    double d = 0;
    BOOL ok = ReadNumber(p, d, c.sep, c.whole);
    EXPECT_EQ(ok == TRUE, c.ok);
    if (ok) {
      EXPECT_DOUBLE_EQ(d, c.value);
      EXPECT_EQ(std::u16string(p), std::u16string(c.rest));
    }
  }
}

// The end of the name decides which lookup accepts it: Color, Brush or BrushKey. The match is
// case-sensitive, unlike the enumeration names above.
TEST(MarkupConverters, SystemColorsAndKeys) {
  SystemColorCache a, b;
  CTKMarkupObject* c = a.SystemColorFromName(u"SystemColors.ControlColor");
  ASSERT_NE(c, nullptr);
  // A colour object carries 0xFF in its top byte, while the brush further down is compared with
  // the bare system colour.
  EXPECT_EQ(static_cast<CTKMarkupColor*>(c)->GetValue(), 0xFF000000u | MarkupGetHostServices()->GetSysColor(15));
  EXPECT_EQ(a.SystemColorFromName(u"SystemColors.controlColor"), nullptr);
  EXPECT_EQ(a.SystemColorFromName(u"SystemColors.Control"), nullptr);
  CTKMarkupObject* brush = a.SystemBrushFromName(u"SystemColors.ScrollBarBrush");
  ASSERT_NE(brush, nullptr);
  EXPECT_EQ(static_cast<CTKMarkupSolidColorBrush*>(brush)->GetColor(), MarkupGetHostServices()->GetSysColor(0));
  CTKMarkupObject* k1 = a.SystemBrushKeyFromName(u"SystemColors.HighlightBrushKey");
  CTKMarkupObject* k2 = a.SystemBrushKeyFromName(u"SystemColors.HighlightBrushKey");
  CTKMarkupObject* k3 = b.SystemBrushKeyFromName(u"SystemColors.HighlightBrushKey");
  EXPECT_EQ(k1, k2) << "one key object per builder";
  EXPECT_NE(k1, k3) << "another builder makes another key";
  // Keys compare by identity: the same name from two caches gives two keys that are not equal.
  EXPECT_FALSE(k1->IsEqual(k3));
  EXPECT_EQ(a.SystemColorKeyFromName(u"SystemColors.HighlightBrushKey"), nullptr);
  // Each lookup hands out its own reference. k1 and k2 are one object and appear twice because it
  // was asked for twice.
  for (CTKMarkupObject* o : {c, brush, k1, k2, k3}) o->Release();
}

}  // namespace
