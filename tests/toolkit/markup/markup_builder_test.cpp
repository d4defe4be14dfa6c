// The builder: text and white space, property elements, markup extensions,
// resources, and every build error with its exact text, line and position.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <deque>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "toolkit/markup/markupbuilder.h"
#include "toolkit/markup/markupcontext.h"
#include "toolkit/markup/markupconverters.h"
#include "toolkit/markup/markupelements.h"
#include "toolkit/markup/markupparser.h"
#include "toolkit/markup/markupstyle.h"
#include "toolkit/markup/markuptext.h"

// Under AddressSanitizer the leak checker can be asked in the middle of a run.
#if defined(__SANITIZE_ADDRESS__)
#define PRAVENOR_TEST_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The test of __has_feature sits in an #if of its own, since a preprocessor without that operator
// could not parse the call even behind a false defined().
#define PRAVENOR_TEST_LEAK_CHECK 1
#endif
#endif
#if defined(PRAVENOR_TEST_LEAK_CHECK)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}
[[maybe_unused]] std::string Narrow(const CString& s) { return Narrow(std::u16string(s.GetString())); }
// A null pointer is read as empty text, because building a std::u16string from null is undefined.
[[maybe_unused]] std::string Narrow(LPCWSTR s) { return Narrow(std::u16string(s ? s : u"")); }

// Holds one context and at most one built tree for a test. Build replaces the tree and Error goes
// through Build, so a pointer taken from an earlier tree must not be used after either call.
class MarkupBuild : public ::testing::Test {
 protected:
  void SetUp() override { ctx = MarkupCreateContext(nullptr); }
  // The tree goes before the context, as its elements hold the context. After a failed build root
  // is null here.
  void TearDown() override {
    MarkupReleaseElement(root);
    MarkupReleaseContext(ctx);
  }
  // Releases the previous tree before parsing, so a test can build many texts in a row without
  // keeping count. The returned root stays owned by the fixture; a caller must not release it.
  CTKMarkupInputElement* Build(const std::u16string& text) {
    MarkupReleaseElement(root);
    root = ctx->Parse(text.c_str());
    return root;
  }
  // Expects the build to fail and returns the context's message. If the text builds after all, the
  // failure is recorded with the text and the test goes on, so a loop over cases reports all the
  // wrong ones.
  std::string Error(const std::u16string& text) {
    EXPECT_EQ(Build(text), nullptr) << Narrow(text);
    return Narrow(ctx->GetLastParseError());
  }
  CTKMarkupContext* ctx = nullptr;
  CTKMarkupInputElement* root = nullptr;
};

// The inlines of a text block as "Run:text", "Bold[...]" strings.
std::string Describe(CTKMarkupInlineCollection* inlines) {
  // Walks the inlines in order and calls itself for the content of a span, so nesting shows as
  // nested brackets: a Bold around "World" gives "Bold[Run:World]".
  std::string out;
  for (int i = 0; i < inlines->GetCount(); i++) {
    CTKMarkupObject* p = inlines->GetItem(i);
    if (i) out += ",";
    // The run is tried first, then the span. A LineBreak also comes out here, as "Run:" with a
    // newline, which the table below relies on.
    if (CTKMarkupRun* run = MarkupDynamicCast<CTKMarkupRun>(p)) {
      out += "Run:" + Narrow(run->GetText());
    } else if (CTKMarkupSpan* span = MarkupDynamicCast<CTKMarkupSpan>(p)) {
      // The tag name is taken from the object's own type, so this one cast serves Bold, Italic,
      // Underline, Hyperlink and Span and still tells them apart.
      out += Narrow(span->GetType()->GetTagName()) + "[" + Describe(span->GetInlines()) + "]";
    } else {
      // What is neither run nor span is shown by its class name alone, as with the container
      // wrapped around a Border placed in text.
      out += Narrow(p->GetType()->GetClassName());
    }
  }
  return out;
}

// Fixes how text becomes inlines: blanks at the ends of the block go, a stretch such as CR LF tab
// space shrinks to one space, and a space between two inlines stays as a run of its own. Comments
// and CDATA add nothing and do not split a run, so "a", a comment, a CDATA section and "b" give
// the single run "ab". A leading "{}" makes the braces after it plain text.
TEST_F(MarkupBuild, TextAndWhiteSpace) {
  struct Case {
    const char16_t* text;
    const char* inlines;
  } cases[] = {
      {u"<TextBlock>Hello <Bold>World</Bold>!</TextBlock>", "Run:Hello ,Bold[Run:World],Run:!"},
      {u"<TextBlock><Bold>a</Bold> <Italic>b</Italic></TextBlock>", "Bold[Run:a],Run: ,Italic[Run:b]"},
      {u"<TextBlock>  a  </TextBlock>", "Run:a"},
      {u"<TextBlock>a\r\n\t b</TextBlock>", "Run:a b"},
      {u"<TextBlock>a &amp; b&lt;c</TextBlock>", "Run:a & b<c"},
      {u"<TextBlock>a<!-- no --><![CDATA[ nor ]]>b</TextBlock>", "Run:ab"},
      {u"<TextBlock><Run Text=\"{}{x}\"/></TextBlock>", "Run:{x}"},
      {u"<TextBlock><Run>x</Run><LineBreak/>y</TextBlock>", "Run:x,Run:\n,Run:y"},
      {u"<TextBlock xmlns=\"u\" xmlns:x=\"v\"><Hyperlink>go</Hyperlink></TextBlock>", "Hyperlink[Run:go]"},
      {u"<TextBlock><Span><Underline>u</Underline> v</Span></TextBlock>", "Span[Underline[Run:u],Run: v]"},
      {u"<TextBlock>x<Border/></TextBlock>", "Run:x,CTKMarkupInlineUIContainer"},
  };
  for (const Case& c : cases) {
    // The cast gives null both for a failed build and for a root of another type, so the assertion
    // prints the parse error to tell which it was.
    CTKMarkupTextBlock* tb = MarkupDynamicCast<CTKMarkupTextBlock>(Build(c.text));
    ASSERT_NE(tb, nullptr) << Narrow(c.text) << ": " << Narrow(ctx->GetLastParseError());
    EXPECT_EQ(Describe(tb->GetInlines()), c.inlines) << Narrow(c.text);
  }
  // White space between elements of a panel is dropped (a panel takes no text).
  CTKMarkupPanel* panel = MarkupDynamicCast<CTKMarkupPanel>(Build(u"<StackPanel> <Border/> <Border/> </StackPanel>"));
  ASSERT_NE(panel, nullptr) << Narrow(ctx->GetLastParseError());
  // Two children and no error: had the blanks been kept as text, the build would fail as
  // "<StackPanel>x</StackPanel>" does in the error table.
  EXPECT_EQ(panel->GetChildren()->GetCount(), 2);
}

TEST_F(MarkupBuild, AttributesPropertyElementsAndContent) {
  // Covers the ways of setting a value in one text: plain attributes, a prefixed name, a property
  // element that fills a collection, and an attached property on a child.
  CTKMarkupGrid* grid = MarkupDynamicCast<CTKMarkupGrid>(
      Build(u"<Grid Margin='1,2,3,4' Width='10pt' "
            u"x:Name='g'><Grid.RowDefinitions><RowDefinition/><RowDefinition/></Grid.RowDefinitions>"
            u"<TextBlock Grid.Row='1' FontWeight='Bold' Foreground='Red'>t</TextBlock></Grid>"));
  ASSERT_NE(grid, nullptr) << Narrow(ctx->GetLastParseError());
  EXPECT_EQ(grid->GetRowDefinitions()->GetCount(), 2);
  // The collection came from a property element, yet its logical parent is the grid itself.
  EXPECT_EQ(grid->GetRowDefinitions()->GetLogicalParent(), grid);
  // A length in points is turned into pixels at 96 per inch: 10 * 96 / 72 = 13.33, kept as the
  // whole number 13.
  EXPECT_EQ(static_cast<CTKMarkupInt*>(grid->GetValue(CTKMarkupFrameworkElement::m_pWidthProperty))->GetValue(), 13);
  // The four numbers are left, top, right and bottom, so the third one is the right margin.
  EXPECT_EQ(grid->GetMargin()->right, 3);
  EXPECT_EQ(Narrow(static_cast<CTKMarkupString*>(grid->GetValue(CTKMarkupObject::m_pNameProperty))->GetBuffer()), "g");
  // The row definitions are not visual children, which leaves the text block as child 0 although
  // it comes second in the markup.
  CTKMarkupTextBlock* tb = static_cast<CTKMarkupTextBlock*>(grid->GetVisualChild(0));
  // Grid.Row is stored on the text block, not on the grid; the grid's class only supplies the
  // property used to look it up.
  EXPECT_EQ(static_cast<CTKMarkupInt*>(tb->GetValue(CTKMarkupGrid::m_pRowProperty))->GetValue(), 1);
  EXPECT_EQ(static_cast<CTKMarkupEnum*>(tb->GetValue(CTKMarkupTextElement::m_pFontWeightProperty))->GetValue(), 700);
  EXPECT_EQ(static_cast<CTKMarkupBrush*>(tb->GetValue(CTKMarkupTextElement::m_pForegroundProperty))->GetColor(),
            RGB(255, 0, 0));
  // The run inherits the text block's weight.
  CTKMarkupRun* run = static_cast<CTKMarkupRun*>(tb->GetInlines()->GetItem(0));
  EXPECT_EQ(static_cast<CTKMarkupEnum*>(run->GetValue(CTKMarkupTextElement::m_pFontWeightProperty))->GetValue(), 700);

  // Brushes as elements, content controls with text, colours as element text.
  CTKMarkupPage* page = MarkupDynamicCast<CTKMarkupPage>(Build(
      u"<Page><StackPanel><StackPanel.Background><SolidColorBrush><SolidColorBrush.Color><Color>#0000FF</Color></"
      u"SolidColorBrush.Color>"
      u"</SolidColorBrush></StackPanel.Background><Button>OK</Button><Button Content='Cancel'/></StackPanel></Page>"));
  ASSERT_NE(page, nullptr) << Narrow(ctx->GetLastParseError());
  CTKMarkupPanel* panel = static_cast<CTKMarkupPanel*>(page->GetChild());
  // The colour travels through three levels: the text of Color becomes the value of the brush's
  // Color property, and the brush becomes the panel's background.
  EXPECT_EQ(static_cast<CTKMarkupBrush*>(panel->GetValue(CTKMarkupPanel::m_pBackgroundProperty))->GetColor(),
            RGB(0, 0, 255));
  // Text between the tags and text in the Content attribute must lead to the same structure, a
  // text block holding one run, so both buttons go through the same checks.
  for (int i = 0; i < 2; i++) {
    CTKMarkupButton* button = static_cast<CTKMarkupButton*>(panel->GetVisualChild(i));
    CTKMarkupTextBlock* content = MarkupDynamicCast<CTKMarkupTextBlock>(button->GetContent());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(Describe(content->GetInlines()), i == 0 ? "Run:OK" : "Run:Cancel");
  }
}

// An element's attributes in any order (most often one registered earlier
// after one registered later, as a border's Background after its
// BorderThickness) each keep their own value, and the others stay unset.
std::string ThicknessText(CTKMarkupObject* o, CTKMarkupDependencyProperty* p) {
  // GetValue also answers for a property that was not set, with its default. An unset thickness
  // therefore reads "0,0,0,0", and "none" means that the value is no thickness at all.
  const auto* t = MarkupDynamicCast<CTKMarkupThickness>(o->GetValue(p));
  if (!t) return "none";
  return std::to_string(t->left) + "," + std::to_string(t->top) + "," + std::to_string(t->right) + "," +
         std::to_string(t->bottom);
}

// Builds the same border with its attributes in 27 different orders and reads all six properties
// after each, so a value that slips into a neighbour's place shows up both where it went and where
// it is missing.
TEST_F(MarkupBuild, AttributesInAnyOrderKeepTheirValues) {
  // One attribute as written, a reader for its property, and what the reader returns with and
  // without it. The readers capture nothing, which lets them be plain function pointers.
  struct Attribute {
    const char16_t* text;
    std::string (*read)(CTKMarkupObject*);
    const char* set;
    const char* unset;
  };
  const Attribute attributes[] = {
      {u"Margin='1,2,3,4'",
       [](CTKMarkupObject* o) { return ThicknessText(o, CTKMarkupFrameworkElement::m_pMarginProperty); }, "1,2,3,4",
       "0,0,0,0"},
      {u"BorderThickness='5'",
       [](CTKMarkupObject* o) { return ThicknessText(o, CTKMarkupBorder::m_pBorderThicknessProperty); }, "5,5,5,5",
       "0,0,0,0"},
      {u"Padding='6,7,6,7'", [](CTKMarkupObject* o) { return ThicknessText(o, CTKMarkupBorder::m_pPaddingProperty); },
       "6,7,6,7", "0,0,0,0"},
      {u"Background='Red'",
       [](CTKMarkupObject* o) {
         const auto* b = MarkupDynamicCast<CTKMarkupBrush>(o->GetValue(CTKMarkupBorder::m_pBackgroundProperty));
         // A colour keeps red in its lowest byte, so 'Red' is the number 255. An unset background
         // has no brush and reads "none".
         return b ? std::to_string(b->GetColor()) : std::string("none");
       },
       "255", "none"},
      {u"Width='40'",
       [](CTKMarkupObject* o) {
         // The fallback of -1 marks a width that was not set, as no attribute here asks for a
         // negative one.
         return std::to_string(MarkupIntValue(o->GetValue(CTKMarkupFrameworkElement::m_pWidthProperty), -1));
       },
       "40", "-1"},
      {u"Tag='t'",
       [](CTKMarkupObject* o) {
         const auto* s = MarkupDynamicCast<CTKMarkupString>(o->GetValue(CTKMarkupFrameworkElement::m_pTagProperty));
         return s ? Narrow(s->GetBuffer()) : std::string("none");
       },
       "t", "none"},
  };
  const int n = static_cast<int>(std::size(attributes));
  // Every order of the first four, then all six in a few orders (more than
  // the room an element keeps for its first values).
  std::vector<std::vector<int>> orders;
  // Starts sorted because next_permutation stops when it wraps round to sorted order; from any
  // other start some of the 24 orders would be missed.
  std::vector<int> order = {0, 1, 2, 3};
  // The order is stored before the step to the next one, so the sorted order itself is among those
  // tested.
  do orders.push_back(order);
  while (std::next_permutation(order.begin(), order.end()));
  orders.push_back({5, 4, 3, 2, 1, 0});
  orders.push_back({3, 0, 5, 1, 4, 2});
  orders.push_back({1, 3, 0, 2, 5, 4});
  for (const std::vector<int>& o : orders) {
    std::u16string text = u"<Border";
    // Collects the indexes in the order written, such as "3210", to name the failing order in the
    // messages.
    std::string which;
    for (int i : o) {
      text += u" ";
      text += attributes[i].text;
      which += std::to_string(i);
    }
    ASSERT_NE(Build(text + u"/>"), nullptr) << which << ": " << Narrow(ctx->GetLastParseError());
    for (int i = 0; i < n; i++) {
      // In the first 24 orders Width and Tag are absent, so they are checked for their unset
      // values; in the last three all six must be set.
      const bool set = std::find(o.begin(), o.end(), i) != o.end();
      EXPECT_EQ(attributes[i].read(root), set ? attributes[i].set : attributes[i].unset)
          << "order " << which << ", attribute " << i;
    }
    // The element must store exactly the attributes written, 4 or 6. A count above that would mean
    // a duplicate entry or a default stored by the reads just made.
    EXPECT_EQ(root->GetStoredValueCount(), static_cast<int>(o.size())) << "order " << which;
  }
}

// Attribute texts kept as they are (names, tags, a button's content) keep
// their own text however many attributes are converted after them, short
// texts and long ones alike, and the converted values are each their own.
TEST_F(MarkupBuild, KeptAttributeTextsSurviveTheAttributesAfterThem) {
  // Puts the kept texts before, between and after attributes that are converted. One tag has 25
  // characters and the others two, so that both lengths are covered.
  CTKMarkupStackPanel* panel = MarkupDynamicCast<CTKMarkupStackPanel>(
      Build(u"<StackPanel Name='outer' Margin='1,2,3,4' Tag='a tag longer than fifteen' Width='40'>"
            u"<Border Tag='t1' Margin='5' BorderThickness='6,7,8,9' Height='12' Name='b1'/>"
            u"<Button Content='OK' Width='41' Tag='t2' Margin='8'/>"
            u"<TextBlock Text='plain words' TextWrapping='Wrap' Name='tb' Width='42'/>"
            u"</StackPanel>"));
  ASSERT_NE(panel, nullptr) << Narrow(ctx->GetLastParseError());
  // Returns a marker rather than failing when the value is no string, so the comparison shows
  // which property lost its text.
  auto text = [](CTKMarkupObject* p, CTKMarkupDependencyProperty* pProperty) {
    CTKMarkupString* s = MarkupDynamicCast<CTKMarkupString>(p->GetValue(pProperty));
    return s ? Narrow(s->GetBuffer()) : std::string("(no string)");
  };
  // Accepts a whole or a fractional number and returns both as double, so the checks do not depend
  // on which of the two a length is stored as. -1 stands for any other type.
  auto number = [](CTKMarkupObject* p, CTKMarkupDependencyProperty* pProperty) {
    CTKMarkupObject* v = p->GetValue(pProperty);
    if (CTKMarkupInt* n = MarkupDynamicCast<CTKMarkupInt>(v)) return static_cast<double>(n->GetValue());
    if (CTKMarkupDouble* d = MarkupDynamicCast<CTKMarkupDouble>(v)) return d->GetValue();
    return -1.0;
  };
  // Prints the four sides as one string, so that a value taken from another element, such as the
  // panel's "1,2,3,4" on the border, is visible in the failure message.
  auto margin = [](CTKMarkupObject* p, CTKMarkupDependencyProperty* pProperty) {
    CTKMarkupThickness* t = MarkupDynamicCast<CTKMarkupThickness>(p->GetValue(pProperty));
    return t ? std::to_string(t->left) + "," + std::to_string(t->top) + "," + std::to_string(t->right) + "," +
                   std::to_string(t->bottom)
             : std::string("(none)");
  };
  using FE = CTKMarkupFrameworkElement;
  EXPECT_EQ(text(panel, CTKMarkupObject::m_pNameProperty), "outer");
  EXPECT_EQ(text(panel, FE::m_pTagProperty), "a tag longer than fifteen");
  EXPECT_EQ(margin(panel, FE::m_pMarginProperty), "1,2,3,4");
  EXPECT_EQ(number(panel, FE::m_pWidthProperty), 40);
  CTKMarkupUIElementCollection* children = panel->GetChildren();
  ASSERT_EQ(children->GetCount(), 3);
  CTKMarkupObject* border = children->GetItem(0);
  EXPECT_EQ(text(border, FE::m_pTagProperty), "t1");
  EXPECT_EQ(text(border, CTKMarkupObject::m_pNameProperty), "b1");
  // A single number fills all four sides, while the BorderThickness beside it keeps its four
  // different ones.
  EXPECT_EQ(margin(border, FE::m_pMarginProperty), "5,5,5,5");
  EXPECT_EQ(margin(border, CTKMarkupBorder::m_pBorderThicknessProperty), "6,7,8,9");
  EXPECT_EQ(number(border, FE::m_pHeightProperty), 12);
  CTKMarkupButton* button = MarkupDynamicCast<CTKMarkupButton>(children->GetItem(1));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(text(button, FE::m_pTagProperty), "t2");
  EXPECT_EQ(number(button, FE::m_pWidthProperty), 41);
  // The content was given as a string and is held as a text block, so its text is found in the
  // runs and not in a string value.
  CTKMarkupTextBlock* content = MarkupDynamicCast<CTKMarkupTextBlock>(button->GetContent());
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(Describe(content->GetInlines()), "Run:OK");
  CTKMarkupTextBlock* tb = MarkupDynamicCast<CTKMarkupTextBlock>(children->GetItem(2));
  ASSERT_NE(tb, nullptr);
  EXPECT_EQ(Describe(tb->GetInlines()), "Run:plain words");
  EXPECT_EQ(text(tb, CTKMarkupObject::m_pNameProperty), "tb");
  EXPECT_EQ(number(tb, FE::m_pWidthProperty), 42);
}

TEST_F(MarkupBuild, ExactErrorsWithLineAndPosition) {
  struct Case {
    const char16_t* text;
    const char* error;
  } cases[] = {
      {u"<Page><TextBlock></Page>",
       "The 'TextBlock' start tag does not match the end tag of 'Page'. Line 1, position 25"},
      {u"<Border></Borde>", "The 'Border' start tag does not match the end tag of 'Borde'. Line 1, position 17"},
      {u"<Border></BorderX>", "The 'Border' start tag does not match the end tag of 'BorderX'. Line 1, position 19"},
      {u"<Border></Bordex>", "The 'Border' start tag does not match the end tag of 'Bordex'. Line 1, position 18"},
      {u"<Page><Page.Resources></Page.Resourcex></Page>",
       "The 'Page.Resources' start tag does not match the end tag of 'Page.Resourcex'. Line 1, position 40"},
      {u"<Page><TextBlock>",
       "Unexpected end of file has occurred. The following elements are not closed: 'TextBlock'. Line 1, position 18"},
      {u"<Foo/>", "The tag 'Foo' does not exist in XML namespace. Line 1, position 6"},
      {u"<textblock/>", "The tag 'textblock' does not exist in XML namespace. Line 1, position 12"},
      {u"<Page Foo=\"1\"/>", "The property 'Foo' does not exist in XML namespace. Line 1, position 14"},
      {u"<Page/><Page/>", "There are multiple root elements. Line 1, position 14"},
      {u"<Page></Page></Page>", "Unexpected end tag. Line 1, position 21"},
      {u"<Page/>x", "Data at the root level is invalid. Line 1, position 9"},
      {u"<Page></Page", "Unexpected end of file has occurred.. Line 1, position 13"},
      {u"<Page b>", "'>' is an unexpected token. The expected token is '='. Line 1, position 9"},
      {u"<Page>\r\n<Foo/>", "The tag 'Foo' does not exist in XML namespace. Line 3, position 6"},
      {u"<Grid><Grid.RowDefinitions></Grid.RowDefinitions></Grid>",
       "'RowDefinitions' property does not have a value. Line 1, position 50"},
      {u"<Page><Foo.Bar/></Page>", "The tag 'Foo.Bar' does not exist in XML namespace. Line 1, position 16"},
      {u"<Page HorizontalAlignment='Middle'/>",
       "Cannot convert string in attribute 'HorizontalAlignment' to object of type 'CTKMarkupEnum'. Line 1, position "
       "35"},
      {u"<Page Tag='{x:Type Foo'/>", "Markup extension expressions must end with '}'. Line 1, position 24"},
      {u"<Page Tag='{x:Type Foo}'/>", "Cannot find type 'Foo'. Line 1, position 25"},
      {u"<Page Tag='{x:Static SystemColors.Nope}'/>",
       "Cannot find the static member  'SystemColors.Nope'. Line 1, position 41"},
      {u"<Page Tag='{StaticResource a}'/>",
       "Cannot find resource named 'a'. Resource names are case sensitive. Line 1, position 31"},
      {u"<Page Tag='{Binding a}'/>", "The tag 'Binding a' does not exist in XML namespace. Line 1, position 24"},
      {u"<StackPanel>x</StackPanel>",
       "'CTKMarkupString' object cannot be added to 'CTKMarkupCollection'. Object cannot be converted to type "
       "'CTKMarkupUIElement'. Line 1, position 27"},
      {u"<Border><Page/><Page/></Border>",
       "'CTKMarkupBorder' already has a child and cannot add 'CTKMarkupPage'. 'CTKMarkupBorder' can accept only one "
       "child.. Line 1, position 23"},
      {u"<TextBlock><Run><Bold/></Run></TextBlock>",
       "Cannot add content to an object of type 'CTKMarkupRun'. Line 1, position 24"},
      {u"<Page><Page.Resources><Setter>x</Setter></Page.Resources></Page>",
       "Cannot convert the string 'x' into a 'CTKMarkupSetter' object. Line 1, position 41"},
      {u"<Button Click='OnGo'/>", "'OnGo' delegate not found. Line 1, position 21"},
      {u"<Grid><Grid.RowDefinitions><ColumnDefinition/></Grid.RowDefinitions></Grid>",
       "'CTKMarkupColumnDefinition' object cannot be added to 'CTKMarkupRowDefinitionCollection'. Object cannot be "
       "converted to type "
       "'CTKMarkupRowDefinition'. Line 1, position 47"},
  };
  // All cases share one context, so each failed build must also replace the message left by the
  // one before.
  for (const Case& c : cases) EXPECT_EQ(Error(c.text), c.error);

  // Errors set without a position.
  struct Plain {
    std::u16string text;
    const char* error;
  } plain[] = {
      {u"\xFEFF<Page/>", "Data at the root level is invalid"},
      {u"", "Data at the root level is invalid"},
      {u"  ", "Data at the root level is invalid"},
      {u"<Run Text='a'/>", "Root element have to be 'CTKMarkupUIElement' type"},
      {u"<Style/>", "Root element have to be 'CTKMarkupUIElement' type"},
  };
  // Compares the whole message, which proves that no line or position was added to it.
  for (const Plain& c : plain) EXPECT_EQ(Error(c.text), c.error);
  // A text holding just a comment is read to its end before the missing root is noticed, so this
  // error has a place: 13 characters read, position 14.
  EXPECT_EQ(Error(u"<!-- only -->"), "Root element is missing. Line 1, position 14");
}

// An error in one attribute among many is reported right after it, one in
// the tag's "/>" after that, and every attribute of a long tag reaches its
// element.
TEST_F(MarkupBuild, ErrorsInAttributesAmongManyAreReportedWhereTheyAre) {
  // Starts a tag with 17 attributes and leaves it open for the cases to finish. The same Tag is
  // repeated throughout, which is accepted, as the successful build at the end of the test shows.
  std::u16string many = u"<Border";
  for (int i = 0; i < 17; i++) many += u" Tag='t'";
  // The error of the unknown attribute 'what' in text, at the position
  // after it.
  auto unknownAfter = [](const std::u16string& text, const std::u16string& what) {
    // The index just past the attribute. The attribute must occur in the text, since a failed find
    // would give a meaningless sum.
    size_t at = text.find(what) + what.size();
    size_t line = text.rfind(u'\n', at - 1);
    // Counts from the last line break before that index, or from the start of the text if there is
    // none. For withReference the index is 37 and the reported position 38; "&amp;" counts as the
    // five characters written, not as the one it stands for.
    size_t column = at - (line == std::u16string::npos ? 0 : line + 1);
    return "The property 'Foo' does not exist in XML namespace. Line 1, position " + std::to_string(column + 1);
  };
  // The reference makes the value shorter than its source, so a position worked out from converted
  // text would come out four too small.
  const std::u16string withReference = u"<Page Width='1' Tag='a&amp;b' Foo='2' Height='3'/>";
  // The 17 attributes end at character 143 and " Foo='x'" adds 8, which puts the error at position
  // 152. In the next text Width comes first and moves it to 162.
  const std::u16string manyThenFoo = many + u" Foo='x' Width='1'/>";
  const std::u16string manyThenWidthAndFoo = many + u" Width='1' Foo='x'/>";
  struct Case {
    std::u16string text;
    std::string error;
  } cases[] = {
      {u"<Page Foo='1' Width='2'/>", "The property 'Foo' does not exist in XML namespace. Line 1, position 14"},
      {u"<Page\n  Width='2'\n  Foo='1'\n  Height='3'>\n</Page>",
       "The property 'Foo' does not exist in XML namespace. Line 3, position 10"},
      {u"<Page HorizontalAlignment='Middle' Width='1' Height='2'/>",
       "Cannot convert string in attribute 'HorizontalAlignment' to object of type 'CTKMarkupEnum'. Line 1, position "
       "35"},
      {u"<Page Width='1' Tag='{StaticResource a}' Height='2'/>",
       "Cannot find resource named 'a'. Resource names are case sensitive. Line 1, position 41"},
      {withReference, unknownAfter(withReference, u"Foo='2'")},
      {manyThenFoo, unknownAfter(manyThenFoo, u"Foo='x'")},
      {manyThenWidthAndFoo, unknownAfter(manyThenWidthAndFoo, u"Foo='x'")},
      {u"<Border><Page Width='1'/><Page Width='2'/></Border>",
       "'CTKMarkupBorder' already has a child and cannot add 'CTKMarkupPage'. 'CTKMarkupBorder' can accept only one "
       "child.. Line 1, position 43"},
  };
  // In the last case the second Page is refused when its tag is finished, so the position lies
  // after "/>" at 43 and not after its attribute.
  for (const Case& c : cases) EXPECT_EQ(Error(c.text), c.error) << Narrow(c.text);

  // The last attributes of a long tag reach the element too.
  CTKMarkupBorder* border = MarkupDynamicCast<CTKMarkupBorder>(Build(many + u" Width='7' Height='9'/>"));
  // Nineteen attributes in all: Width and Height come last and must arrive, and the repeated Tag
  // must still read "t".
  ASSERT_NE(border, nullptr) << Narrow(ctx->GetLastParseError());
  EXPECT_EQ(MarkupIntValue(border->GetValue(CTKMarkupFrameworkElement::m_pWidthProperty), 0), 7);
  EXPECT_EQ(MarkupIntValue(border->GetValue(CTKMarkupFrameworkElement::m_pHeightProperty), 0), 9);
  EXPECT_EQ(
      Narrow(static_cast<CTKMarkupString*>(border->GetValue(CTKMarkupFrameworkElement::m_pTagProperty))->GetBuffer()),
      "t");
}

// Elements of a tag met before are made from what the builder learnt of
// the tag: each belongs to the context and holds it until it is released.
TEST_F(MarkupBuild, ElementsOfATagMetAgainBelongToTheContext) {
  // Taken before the build, so the count includes whatever SetUp left and the test can look at the
  // difference alone.
  const LONG nRefs = ctx->GetRefCount();
  CTKMarkupPanel* panel = MarkupDynamicCast<CTKMarkupPanel>(
      Build(u"<StackPanel><TextBlock/><TextBlock Width='1'/><Border><TextBlock/></Border></StackPanel>"));
  ASSERT_NE(panel, nullptr) << Narrow(ctx->GetLastParseError());
  EXPECT_EQ(panel->GetMarkupContext(), ctx);
  // Covers a text block made for the first time, the same tag again with an attribute, and the
  // same tag once more one level deeper, inside the border.
  CTKMarkupInputElement* elements[] = {
      static_cast<CTKMarkupInputElement*>(panel->GetVisualChild(0)),
      static_cast<CTKMarkupInputElement*>(panel->GetVisualChild(1)),
      static_cast<CTKMarkupInputElement*>(panel->GetVisualChild(2)),
      static_cast<CTKMarkupInputElement*>(static_cast<CTKMarkupBorder*>(panel->GetVisualChild(2))->GetChild()),
  };
  for (CTKMarkupInputElement* p : elements) {
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetMarkupContext(), ctx);
  }
  // The text blocks are empty and so add no runs, which keeps the expected difference at one
  // reference for each element written in the markup.
  EXPECT_EQ(ctx->GetRefCount(), nRefs + 5);  // the panel and the four elements in it
  MarkupReleaseElement(root);
  root = nullptr;
  // Releasing the root alone must bring the count back to where it began, which shows that the
  // children let go of the context along with it.
  EXPECT_EQ(ctx->GetRefCount(), nRefs);
}

TEST_F(MarkupBuild, ExceptionCutsLongMessagesAndFormatsArguments) {
  std::u16string longTag(300, u'T');
  std::string error = Error(u"<" + longTag + u"/>");
  // Tag names stop at 127 characters, so this message stays short.
  EXPECT_EQ(error.substr(0, 9), "The tag '");
  // Finds where the place begins; everything before it is the message itself and may not exceed
  // 255 characters.
  EXPECT_LE(error.find(". Line 1"), 255u);
  // A resource key has no such limit: its message is cut at 255 characters
  // before the place is added.
  std::u16string longKey(400, u'k');
  // 400 letters are far more than fit, so the cut falls inside the key, and the closing quote and
  // the rest of the sentence are lost.
  error = Error(u"<Page Tag='{StaticResource " + longKey + u"}'/>");
  const std::string head = "Cannot find resource named 'kkk";
  EXPECT_EQ(error.substr(0, head.size()), head);
  ASSERT_EQ(error.find(". Line 1"), 255u) << error;
  // The words before the key take 28 characters, which leaves 255 - 28 = 227 letters of it.
  // Comparing them all shows that the cut text holds nothing else.
  EXPECT_EQ(error.substr(28, 255 - 28), std::string(255 - 28, 'k'));
  EXPECT_EQ(Narrow(FormatStringWithArg(u"'%ls' delegate not found", u"Go")), "'Go' delegate not found");
  WCHAR buf[8];
  // Starts at a value other than 0 so that the check below can see it being reset.
  UINT help = 7;
  CTKMarkupBuilderException e(u"0123456789");
  // A buffer of 8 takes seven characters and the terminator, so "0123456789" is returned as
  // "0123456". Cutting the text still counts as success.
  EXPECT_TRUE(e.GetErrorMessage(buf, 8, &help));
  EXPECT_EQ(Narrow(buf), "0123456");
  EXPECT_EQ(help, 0u);
  // Without a buffer the call reports failure, and here the help argument is left out as well.
  EXPECT_FALSE(e.GetErrorMessage(nullptr, 8));
}

TEST_F(MarkupBuild, TextUpToTheLimitBuildsAndLongerTextIsRefused) {
  // The length is found four characters a step: every length around the
  // limit, whatever its remainder, is judged exactly.
  // The text ends with the end tag, so a text cut short fails to build.
  const int kLimit = CTKMarkupContext::kMaxTextLength;
  // Makes a page of exactly the given length: the 7 taken off leave room for the end tag, and
  // blanks fill the middle. For 20 the start tag is padded to 13 and "</Page>" brings it to 20.
  // The length must be at least 13, or the start tag itself would be cut.
  auto textOf = [](int length) {
    std::u16string text = u"<Page>";
    text.resize(length - 7, u' ');
    return text + u"</Page>";
  };
  // Four lengths in a row give each remainder of a division by four once, with the limit itself
  // still accepted.
  for (int length : {kLimit, kLimit - 1, kLimit - 2, kLimit - 3})
    EXPECT_NE(Build(textOf(length)), nullptr) << length << ": " << Narrow(ctx->GetLastParseError());
  // Goes through every remainder again on the far side of the limit. The message carries no place,
  // unlike errors found while building.
  for (int extra = 1; extra <= 5; extra++) {
    EXPECT_EQ(Build(textOf(kLimit + extra)), nullptr) << extra;
    EXPECT_EQ(Narrow(ctx->GetLastParseError()), "The markup text is too long") << extra;
  }
}

TEST_F(MarkupBuild, TextIsReadToItsTerminatorWhereverItStartsAndEnds) {
  // Texts of every start and end position within two 32-byte blocks, in a
  // buffer of more characters than the limit: a length found short fails
  // to build, one read past the terminator is refused as too long.
  const size_t kSize = CTKMarkupContext::kMaxTextLength + 128;
  // The array is not initialised by this form of new, so the fill below must write all of it
  // before anything is parsed.
  std::unique_ptr<char16_t[]> buffer(new char16_t[kSize]);
  std::fill(buffer.get(), buffer.get() + kSize - 1, u' ');
  // Stops a scan that runs past a text's own terminator, so that such a mistake ends as a refused
  // text rather than a read beyond the buffer.
  buffer[kSize - 1] = 0;
  // Moves to the next address that is a multiple of 64 bytes, or 32 characters. With an address 16
  // bytes past one, 16 % 64 / 2 is 8, and 32 - 8 = 24 characters are 48 bytes, which reaches it.
  // The outer % 32 turns a step of 32 into 0 when the buffer is already aligned.
  char16_t* base = buffer.get() + (32 - reinterpret_cast<uintptr_t>(buffer.get()) % 64 / 2) % 32;
  // 32 starts by 32 lengths, with texts of 13 to 44 characters. The furthest terminator lies 31 +
  // 31 + 44 = 106 characters into the buffer, inside the 128 added to the limit.
  for (int start = 0; start < 32; start++) {
    for (int spaces = 0; spaces < 32; spaces++) {
      std::u16string text(u"<Page>");
      text.append(spaces, u' ').append(u"</Page>");
      char16_t* p = base + start;
      std::copy(text.begin(), text.end(), p);
      p[text.size()] = 0;
      // Does by hand what Build does, because Build takes a string with storage of its own and the
      // text must be parsed at exactly this address.
      MarkupReleaseElement(root);
      root = ctx->Parse(p);
      EXPECT_NE(root, nullptr) << start << "/" << spaces << ": " << Narrow(ctx->GetLastParseError());
      // Blanks out the terminator along with the text. If it stayed, a later text whose own end
      // was missed could stop there and pass unnoticed.
      std::fill(p, p + text.size() + 1, u' ');
    }
  }
}

// The code page is left unset, so the declaration alone decides. Just the lower-case 'utf-8' makes
// the two bytes C3 A9 into the one character U+00E9; otherwise each byte becomes U+FFFD.
TEST_F(MarkupBuild, EncodingDeclarationIsCaseSensitive) {
  struct Case {
    const char* bytes;
    const char* text;
  } cases[] = {
      {"<?xml version='1.0' encoding='utf-8'?><TextBlock>\xC3\xA9</TextBlock>", "\xC3\xA9"},
      {"<?xml version='1.0' encoding='UTF-8'?><TextBlock>\xC3\xA9</TextBlock>", "??"},
      {"<?xml version='1.0'?><TextBlock>\xC3\xA9</TextBlock>", "??"},
  };
  for (const Case& c : cases) {
    // The parser is given pointers into this string, so it has to live until the build is done.
    std::string bytes(c.bytes);
    CTKMarkupParser parser;
    parser.SetBuffer(bytes.data(), bytes.data() + bytes.size());
    CTKMarkupBuilder builder(ctx);
    CTKMarkupObject* built = builder.BuildFromTokens(&parser);
    ASSERT_NE(built, nullptr) << Narrow(builder.GetLastErrorText());
    std::u16string text =
        static_cast<CTKMarkupRun*>(static_cast<CTKMarkupTextBlock*>(built)->GetInlines()->GetItem(0))->GetText();
    // The expected characters are written out here instead of being narrowed, as Narrow would turn
    // all of them into '?'.
    if (std::string(c.text) == "??") EXPECT_EQ(text, u"\xFFFD\xFFFD");
    else EXPECT_EQ(text, u"\x00E9");
    // This tree was built without the fixture, so the test has to release it itself.
    built->Release();
  }
}

TEST_F(MarkupBuild, NamesFollowPropertiesRegisteredBetweenBuilds) {
  // A builder remembers the names it resolved; a property registered later
  // under the same name on a nearer type must win from then on.
  static std::deque<std::u16string> names;  // registered names must stay put
  // The name depends on how many are stored already, so a repeated run in the same process
  // registers a new one: "CacheProbeA" first, "CacheProbeB" next, and after 26 of them
  // "CacheProbeAz". A deque does not move its elements when it grows at the end, which keeps the
  // pointers handed to RegisterProperty valid.
  names.push_back(u"CacheProbe" + std::u16string(1, static_cast<char16_t>(u'A' + names.size() % 26)) +
                  std::u16string(names.size() / 26, u'z'));
  LPCWSTR name = names.back().c_str();
  CTKMarkupDependencyProperty* onBase = CTKMarkupDependencyProperty::RegisterProperty(
      name, CTKMarkupString::GetMarkupClass(), CTKMarkupFrameworkElement::GetMarkupClass());
  // One builder serves both builds on purpose: what it remembers from the first is what the second
  // has to see past.
  CTKMarkupBuilder builder(ctx);
  // Makes a new parser for each build while the builder is kept. The parser reads the caller's
  // text in place, so that text must outlive the call.
  auto build = [&](const std::u16string& text) {
    CTKMarkupParser parser;
    parser.SetBuffer(text.data(), text.data() + text.size());
    return builder.BuildFromTokens(&parser);
  };
  const std::u16string text =
      u"<StackPanel><Border " + names.back() + u"='a'/><Border " + names.back() + u"='b'/></StackPanel>";
  CTKMarkupObject* first = build(text);
  ASSERT_NE(first, nullptr) << Narrow(builder.GetLastErrorText());
  // Looks at the second border, whose attribute name the builder had already met on the first.
  EXPECT_NE(first->GetLogicalChild(1)->ReadLocalValue(onBase), nullptr);
  first->Release();

  // The same name again, now on the border's own class. From here on the property of the base
  // class is hidden for borders but remains registered.
  CTKMarkupDependencyProperty* onBorder = CTKMarkupDependencyProperty::RegisterProperty(
      name, CTKMarkupString::GetMarkupClass(), CTKMarkupBorder::GetMarkupClass());
  CTKMarkupObject* second = build(text);
  ASSERT_NE(second, nullptr) << Narrow(builder.GetLastErrorText());
  // Checks both directions on both borders: the value is under the nearer property, and nothing is
  // stored under the older one.
  for (int i = 0; i < 2; i++) {
    EXPECT_NE(second->GetLogicalChild(i)->ReadLocalValue(onBorder), nullptr) << i;
    EXPECT_EQ(second->GetLogicalChild(i)->ReadLocalValue(onBase), nullptr) << i;
  }
  second->Release();
}

TEST_F(MarkupBuild, ManyNamesOnManyTypesEachResolveToTheirOwnProperty) {
  // More type and attribute pairs than the builder remembers at once, the
  // same names on several types, met in turn and again: every attribute
  // must land in the property of its element's own type.
  static std::deque<std::u16string> names;  // registered names must stay put
  // The order of types and tags must agree, as the index t is used for both and again for props.
  CTKMarkupType* types[] = {CTKMarkupBorder::GetMarkupClass(), CTKMarkupStackPanel::GetMarkupClass(),
                            CTKMarkupButton::GetMarkupClass(), CTKMarkupTextBlock::GetMarkupClass()};
  const char16_t* tags[] = {u"Border", u"StackPanel", u"Button", u"TextBlock"};
  const int kNames = 80;
  // The index of this run's first name, since names from earlier runs in the process stay in the
  // deque.
  const size_t first = names.size();
  std::vector<std::vector<CTKMarkupDependencyProperty*>> props(4);
  for (int i = 0; i < kNames; i++) {
    // The first two letters count within the run and the last two tell runs apart. With first at
    // 0, name 27 is "Probebbaa"; a second run starts at 80 and ends its names in "cd".
    names.push_back(u"Probe" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) +
                    std::u16string(1, static_cast<char16_t>(u'a' + i / 26)) +
                    std::u16string(1, static_cast<char16_t>(u'a' + first % 26)) +
                    std::u16string(1, static_cast<char16_t>(u'a' + first / 26 % 26)));
    // Registers the one name four times, once for each type, which gives 320 pairs of type and
    // name.
    for (int t = 0; t < 4; t++)
      props[t].push_back(CTKMarkupDependencyProperty::RegisterProperty(names.back().c_str(),
                                                                       CTKMarkupString::GetMarkupClass(), types[t]));
  }
  std::u16string text = u"<StackPanel>";
  // The second round asks for all the pairs again after the other types have had their turn, when
  // some can no longer be remembered.
  for (int round = 0; round < 2; round++)
    for (int t = 0; t < 4; t++) {
      text += u"<" + std::u16string(tags[t]);
      for (int i = 0; i < kNames; i++) text += u" " + names[first + i] + u"='v'";
      text += u"/>";
    }
  text += u"</StackPanel>";
  CTKMarkupInputElement* panel = Build(text);
  ASSERT_NE(panel, nullptr) << Narrow(ctx->GetLastParseError());
  for (int k = 0; k < 8; k++) {
    CTKMarkupObject* e = panel->GetLogicalChild(k);
    ASSERT_NE(e, nullptr);
    // Reads the properties of all four types under each name and expects a value in the element's
    // own alone. Element 5, for example, is a StackPanel since 5 % 4 = 1. A lookup that ignored
    // the type would show as a value in the wrong column.
    for (int i = 0; i < kNames; i++)
      for (int t = 0; t < 4; t++)
        EXPECT_EQ(e->ReadLocalValue(props[t][i]) != nullptr, t == k % 4) << "element " << k << " name " << i;
  }
}

TEST_F(MarkupBuild, NamesThatShareACacheSetKeepTheirOwnProperties) {
  // Names that differ in one character, found to fall into one set of the
  // builder's name cache: each must resolve to its own property however
  // they take turns in the set's two ways, and a name never registered to
  // none. The character differs in the first or the last four (tested four
  // at a time or in the tail past the last full four) or between them.
  static int nRun = 0;  // names registered in an earlier run stay registered
  // Gives each run in the process its own names through the two letters set below.
  nRun++;
  struct Case {
    // The name's length and the index, from 0, of the one character that changes; the index must
    // be below the length.
    int length, differs;
  } cases[] = {{5, 4},   {5, 0},  {6, 5},   {7, 6},  {9, 8},   {9, 4},
               {11, 10}, {11, 6}, {12, 11}, {12, 7}, {30, 29}, {30, 13},
               {8, 7},   {8, 3},  {16, 8},  {17, 16}, {17, 8}, {25, 20}};
  CTKMarkupType* pType = CTKMarkupBorder::GetMarkupClass();
  static std::deque<std::u16string> names;  // registered names must stay put
  // Three registered names and one that is not, all falling into the same set.
  struct Group {
    std::u16string known[3], unknown;
  };
  std::vector<Group> groups;
  for (const Case& c : cases) {
    std::u16string base = std::u16string(u"WayProbeQrstuvwxyzABCDEFGHIJKLMN").substr(0, c.length);
    // These two letters carry the run number and the next one the case, so the 18 cases share no
    // name. The base text has 32 characters, enough for the longest case of 30.
    base[1] = static_cast<char16_t>(u'a' + nRun % 26);
    base[2] = static_cast<char16_t>(u'a' + nRun / 26 % 26);
    base[3] = static_cast<char16_t>(u'A' + groups.size());  // each case its own names
    int nSet = CTKMarkupBuilder::NameCacheSet(pType, base.data(), c.length);
    std::vector<std::u16string> partners;
    // Tries other characters in the chosen place until three more names fall into the same set.
    // The range starts far above the letters of the base, so no partner can equal it, and its 4608
    // characters bound the search.
    for (char16_t ch = 0x4E00; partners.size() < 3 && ch < 0x6000; ch++) {
      std::u16string other = base;
      other[c.differs] = ch;
      if (CTKMarkupBuilder::NameCacheSet(pType, other.data(), c.length) == nSet) partners.push_back(other);
    }
    // Without three partners the lookups below would not compete for the set and the test would
    // prove nothing, so it stops here.
    ASSERT_EQ(partners.size(), 3u) << "length " << c.length;
    groups.push_back({{base, partners[0], partners[1]}, partners[2]});
  }
  std::map<std::u16string, CTKMarkupDependencyProperty*> props;
  for (const Group& g : groups)
    for (const std::u16string& name : g.known) {
      // The deque's copy is the one registered. The strings in the groups are local to this test
      // and end with it.
      names.push_back(name);
      props[name] =
          CTKMarkupDependencyProperty::RegisterProperty(names.back().c_str(), CTKMarkupString::GetMarkupClass(), pType);
    }
  // Made after all the names are registered, so it starts with nothing remembered and no
  // registration comes between its lookups.
  CTKMarkupBuilder builder(ctx);
  // Two names fill the set's ways, a third takes the way used least
  // recently, and every name is asked for again after the others.
  const int order[] = {0, 1, 0, 1, 2, 0, 2, 1, 1, 0, 3, 0, 1, 3, 2};
  // In the order above, 0 and 1 fill the two ways and are found again, 2 then replaces 0, and
  // asking for 0 replaces 1. Index 3 is the name that was not registered; the known names are
  // asked for again after it, so a miss must not spoil them.
  for (size_t i = 0; i < groups.size(); i++)
    for (int k : order) {
      const std::u16string& name = k < 3 ? groups[i].known[k] : groups[i].unknown;
      // The name is passed with its length and needs no terminator.
      EXPECT_EQ(builder.FindAttributeProperty(pType, std::u16string_view(name)), k < 3 ? props[name] : nullptr)
          << "length " << cases[i].length << ", character " << cases[i].differs << ", name " << k;
    }
}

TEST_F(MarkupBuild, ResourcesAndExtensions) {
  CTKMarkupPage* page =
      MarkupDynamicCast<CTKMarkupPage>(Build(u"<Page><Page.Resources><SolidColorBrush x:Key='b' "
                                             u"Color='#00FF00'/><SolidColorBrush x:Key='c' Color='{StaticResource k}'/>"
                                             u"</Page.Resources><TextBlock Foreground='{StaticResource b}' "
                                             u"Background='{DynamicResource {x:Static SystemColors.InfoBrushKey}}' "
                                             u"Tag='{x:Type Button}'>x</TextBlock></Page>"));
  // One resource refers to a key that does not exist. The whole page fails on it, although nothing
  // uses that resource.
  EXPECT_EQ(page, nullptr);
  EXPECT_EQ(Narrow(ctx->GetLastParseError()).substr(0, 33), "Cannot find resource named 'k'. R");

  page = MarkupDynamicCast<CTKMarkupPage>(Build(
      u"<Page><Page.Resources><SolidColorBrush x:Key='b' Color='#00FF00'/><SolidColorBrush x:Key='B' "
      u"Color='#0000FF'/></Page.Resources>"
      u"<TextBlock Foreground='{StaticResource b}' Background='{DynamicResource {x:Static SystemColors.InfoBrushKey}}' "
      u"Tag='{x:Type Button}'>x</TextBlock></Page>"));
  ASSERT_NE(page, nullptr) << Narrow(ctx->GetLastParseError());
  CTKMarkupTextBlock* tb = static_cast<CTKMarkupTextBlock*>(page->GetChild());
  // Key 'B' is defined later with blue. Green here shows that the lookup took 'b' and did not fold
  // the case.
  EXPECT_EQ(static_cast<CTKMarkupBrush*>(tb->GetValue(CTKMarkupTextElement::m_pForegroundProperty))->GetColor(),
            RGB(0, 255, 0));
  // The inner extension yields the key and the outer one the brush for it. The colour is compared
  // with what the host reports, because it depends on the system and is no fixed value.
  EXPECT_EQ(static_cast<CTKMarkupBrush*>(tb->GetValue(CTKMarkupTextElement::m_pBackgroundProperty))->GetColor(),
            MarkupGetHostServices()->GetSysColor(24));
  // {x:Type Button} gives the class object itself, so comparing the pointers is enough.
  EXPECT_EQ(tb->GetValue(CTKMarkupFrameworkElement::m_pTagProperty), CTKMarkupButton::GetMarkupClass());
  CTKMarkupResourceDictionary* resources =
      static_cast<CTKMarkupResourceDictionary*>(page->GetValue(CTKMarkupStyle::m_pResourcesProperty));
  EXPECT_EQ(resources->GetCount(), 2) << "keys 'b' and 'B' do not collide";

  struct Case {
    const char16_t* text;
    // Just the start of the message is compared, up to the line number; the position is left open.
    const char* prefix;
  } failing[] = {
      {u"<Page><Page.Resources><SolidColorBrush x:Key='a'/><SolidColorBrush x:Key='a'/></Page.Resources></Page>",
       "Dictionary key is already used. Key attributes must be unique.. Line 1"},
      {u"<Page><Page.Resources><SolidColorBrush/></Page.Resources></Page>",
       "Objects added to Dictionary must have Key attribute or some other type of associated Key. Line 1"},
      // A resource is found only after its definition, in document order.
      {u"<StackPanel><TextBlock Foreground='{StaticResource b}'/><StackPanel.Resources><SolidColorBrush "
       u"x:Key='b'/></StackPanel.Resources></StackPanel>",
       "Cannot find resource named 'b'. Resource names are case sensitive. Line 1"},
      {u"<Page Tag='{StaticResource {StaticResource {StaticResource {StaticResource {StaticResource {StaticResource "
       u"{StaticResource "
       u"{StaticResource {StaticResource x}}}}}}}}}'/>",
       "Markup extension expressions are nested too deeply. Line 1"},
  };
  for (const Case& c : failing) {
    std::string e = Error(c.text);
    // Cuts the message to the length of the expected start, which makes this a test of how it
    // begins.
    EXPECT_EQ(e.substr(0, std::string(c.prefix).size()), c.prefix);
  }
}

TEST_F(MarkupBuild, HostileInputEndsInAClearError) {
  // Deep nesting stops at the documented depth instead of exhausting the stack.
  std::u16string deep;
  // The elements are never closed. The depth error must therefore come while they are being
  // opened, before the end of the text could be reported.
  for (int i = 0; i < 5000; i++) deep += u"<Border>";
  EXPECT_EQ(Error(deep), "The elements are nested too deeply. Line 1, position " +
                             std::to_string(8 * CTKMarkupBuilder::kMaxDepth + 9));
  // Exactly kMaxDepth elements are still accepted. Above, the first one too many ends at character
  // 8 * kMaxDepth + 8, as each "<Border>" has 8, and the position is one past that.
  std::u16string ok;
  for (int i = 0; i < CTKMarkupBuilder::kMaxDepth; i++) ok += u"<Border>";
  for (int i = 0; i < CTKMarkupBuilder::kMaxDepth; i++) ok += u"</Border>";
  EXPECT_NE(Build(ok), nullptr) << Narrow(ctx->GetLastParseError());

  // A huge text with an unterminated reference and a huge attribute value.
  std::u16string big =
      u"<TextBlock Tag='" + std::u16string(100000, u'&') + u"'>" + std::u16string(200000, u'&') + u"</TextBlock>";
  // An '&' that starts no valid reference is kept as plain text, so the build succeeds, and all
  // 200000 of them are found in a single run.
  ASSERT_NE(Build(big), nullptr) << Narrow(ctx->GetLastParseError());
  EXPECT_EQ(std::u16string(
                static_cast<CTKMarkupRun*>(static_cast<CTKMarkupTextBlock*>(root)->GetInlines()->GetItem(0))->GetText())
                .size(),
            200000u);

  // Stray characters everywhere still end in a tree or an error.
  const char16_t* junk[] = {u"<",
                            u"<<<<",
                            u"</>",
                            u"<a='",
                            u"<TextBlock>&#xFFFFFFFFFFFF;</TextBlock>",
                            u"<TextBlock>\xD800</TextBlock>",
                            u"<?",
                            u"<![CDATA[",
                            u"<Page x:Key='{}'/>",
                            u"<Page Tag='{'/>",
                            u"<Page Tag='{}'/>"};
  // Which of the two outcomes a text has is left open. What must not happen is a missing tree with
  // no message to explain it.
  for (const char16_t* j : junk) {
    Build(j);
    if (!root) {
      EXPECT_FALSE(ctx->GetLastParseError().IsEmpty()) << Narrow(j);
    }
  }
}

TEST_F(MarkupBuild, AConverterThatRaisesAnErrorIsReleased) {
  // Path data converts through a converter instance whose parser raises the
  // build error; the instance must not outlive the failed build.
  struct Case {
    const char16_t* data;
    // Counts from 1 within the path data, not within the markup: in "M 0 0 Q 1 1" the Q is the
    // seventh character. In the first case it is the number 1e38 that is refused, at 9.
    int position;
  } cases[] = {{u"M 0 0 L 1e38 1e38", 9}, {u"L 1 1", 1}, {u"M 0 0 Q 1 1", 7}};
#if defined(PRAVENOR_TEST_LEAK_CHECK)
  // Makes sure that the memory is in order beforehand, so that a leak found at the end belongs to
  // the builds below. The recoverable form of the check returns a result and lets the program go
  // on.
  ASSERT_EQ(__lsan_do_recoverable_leak_check(), 0) << "leaks before the test";
#endif
  for (const Case& c : cases) {
    const std::string error = Error(u"<Path Data='" + std::u16string(c.data) + u"'/>");
    // rfind with a start of 0 can match at the front alone, so this asks whether the message
    // begins with the text; what follows is not compared.
    EXPECT_EQ(error.rfind("Unexpected token encountered at position '" + std::to_string(c.position) + "'", 0), 0u)
        << error;
  }
#if defined(PRAVENOR_TEST_LEAK_CHECK)
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "the converters of the failed builds leaked";
#endif
}

}  // namespace

namespace {

// Widens each digit on its own, which works because digits have the same codes in both forms. Used
// to number the keys below.
std::u16string Num(int n) {
  std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

// Numbers, enumeration values and thicknesses converted from attribute
// texts: the same text means different values for different properties,
// case is ignored, and every element that repeats a pair gets the value the
// first got (a thickness of its own).
TEST_F(MarkupBuild, RepeatedConvertedAttributesKeepTheirPropertysValue) {
  // Each row is repeated later as part of a whole block, so a text is met again both after other
  // texts and, in the last two rows, directly after itself.
  const std::u16string rows[] = {
      u"<TextBlock TextAlignment='Center' HorizontalAlignment='Center' VerticalAlignment='Bottom' Width='40' "
      u"Height='10pt' TextWrapping='Wrap'/>",
      u"<TextBlock TextAlignment='Right' HorizontalAlignment='Right' VerticalAlignment='Center' Width='Auto' "
      u"Height='5000' TextWrapping='wrap'/>",
      u"<WrapPanel Orientation='Vertical' Width='5000' Margin='1,2,3,4'/>",
      u"<StackPanel Orientation='vertical' Height='40' Margin='3pt'/>",
      // Nothing between two repeats of a text: the second is always the
      // first's value again.
      u"<Border Margin='5,6,7,8'/>",
      u"<Border Margin='5,6,7,8'/>",
  };
  const int kRows = static_cast<int>(std::size(rows));
  // One line for each row, in the same order. Rows without a margin read as zeros, and 3pt becomes
  // 3 * 96 / 72 = 4 on every side.
  const int margins[][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {1, 2, 3, 4}, {4, 4, 4, 4}, {5, 6, 7, 8}, {5, 6, 7, 8}};
  struct Expected {
    CTKMarkupDependencyProperty* property;
    int value;
  };
  using TB = CTKMarkupTextBlock;
  using FE = CTKMarkupFrameworkElement;
  // Also in the order of the rows. 'Center' is 2 as a text alignment but 1 as a horizontal one,
  // and 'Right' is 1 and 2, so a value remembered by its text alone would be wrong. 'Auto' is held
  // as INT_MAX. The two borders have just their margins to check.
  const std::vector<Expected> expected[] = {
      {{TB::m_pTextAlignmentProperty, 2},
       {FE::m_pHorizontalAlignmentProperty, 1},
       {FE::m_pVerticalAlignmentProperty, 2},
       {FE::m_pWidthProperty, 40},
       {FE::m_pHeightProperty, 13},
       {TB::m_pTextWrappingProperty, 1}},
      {{TB::m_pTextAlignmentProperty, 1},
       {FE::m_pHorizontalAlignmentProperty, 2},
       {FE::m_pVerticalAlignmentProperty, 1},
       {FE::m_pWidthProperty, INT_MAX},
       {FE::m_pHeightProperty, 5000},
       {TB::m_pTextWrappingProperty, 1}},
      {{CTKMarkupWrapPanel::m_pOrientationProperty, 1}, {FE::m_pWidthProperty, 5000}},
      {{CTKMarkupStackPanel::m_pOrientationProperty, 1}, {FE::m_pHeightProperty, 40}},
      {},
      {},
  };
  const int kRepeats = 3;
  std::u16string text = u"<StackPanel>";
  for (int r = 0; r < kRepeats; r++)
    for (const std::u16string& row : rows) text += row;
  text += u"</StackPanel>";
  ASSERT_NE(Build(text), nullptr) << Narrow(ctx->GetLastParseError());
  CTKMarkupUIElementCollection* children =
      static_cast<CTKMarkupPanel*>(static_cast<CTKMarkupObject*>(root))->GetChildren();
  // Three repeats of six rows give 18 children, and i % kRows leads from a child back to its row.
  ASSERT_EQ(children->GetCount(), kRepeats * kRows);
  for (int i = 0; i < children->GetCount(); i++) {
    CTKMarkupObject* child = children->GetItem(i);
    for (const Expected& e : expected[i % kRows]) {
      CTKMarkupObject* value = child->GetValue(e.property);
      ASSERT_NE(value, nullptr) << "child " << i << " " << Narrow(e.property->GetName());
      // Enumerations and numbers are different types, so the type decides how the value is read.
      // The fallback of -1 matches none of the expected values.
      const int actual =
          MarkupDynamicCast<CTKMarkupEnum>(value) ? MarkupEnumValue(value, -1) : MarkupIntValue(value, -1);
      EXPECT_EQ(actual, e.value) << "child " << i << " " << Narrow(e.property->GetName());
    }
    auto* margin = MarkupDynamicCast<CTKMarkupThickness>(child->GetValue(FE::m_pMarginProperty));
    ASSERT_NE(margin, nullptr) << "child " << i;
    const int* m = margins[i % kRows];
    EXPECT_TRUE(margin->left == m[0] && margin->top == m[1] && margin->right == m[2] && margin->bottom == m[3])
        << "child " << i << ": " << margin->left << "," << margin->top << "," << margin->right << "," << margin->bottom;
  }
  // Each element holds a thickness of its own: one changed in place leaves
  // the others that repeat its text.
  auto* first = MarkupDynamicCast<CTKMarkupThickness>(children->GetItem(4)->GetValue(FE::m_pMarginProperty));
  // Child 4 is the first border. If the others shared its thickness, they would read 9 as well.
  first->left = 9;
  // Visits the remaining borders, 5, 10, 11, 16 and 17: from the first of a pair it steps by 1,
  // and from the second by 5 to the next pair.
  for (int i = 5; i < children->GetCount(); i += (i % kRows == 4 ? 1 : kRows - 1))
    EXPECT_EQ(MarkupDynamicCast<CTKMarkupThickness>(children->GetItem(i)->GetValue(FE::m_pMarginProperty))->left, 5)
        << "child " << i;
  // A text that does not convert is still an error after the same property
  // converted another text, and where the text repeats.
  EXPECT_EQ(
      Error(u"<StackPanel><StackPanel Orientation='Vertical'/>\n<StackPanel Orientation='Sideways'/></StackPanel>"),
      "Cannot convert string in attribute 'Orientation' to object of type 'CTKMarkupEnum'. Line 2, position 35");
}

// "Auto" and the numbers around the shared ones keep their own values,
// whichever of them a build meets first.
TEST_F(MarkupBuild, AutoAndLargeLengthsKeepTheirValues) {
  // The values lie directly below, at and above 1024, and both 'Auto' and 1024 come back later, so
  // that a repeat is checked as well as a first meeting.
  const struct {
    const char16_t* text;
    int value;
  } lengths[] = {{u"Auto", INT_MAX}, {u"1024", 1024},    {u"1023", 1023},
                 {u"1025", 1025},    {u"Auto", INT_MAX}, {u"1024", 1024}};
  std::u16string text = u"<StackPanel>";
  for (const auto& l : lengths) text += u"<Border Width='" + std::u16string(l.text) + u"'/>";
  text += u"</StackPanel>";
  ASSERT_NE(Build(text), nullptr) << Narrow(ctx->GetLastParseError());
  CTKMarkupUIElementCollection* children =
      static_cast<CTKMarkupPanel*>(static_cast<CTKMarkupObject*>(root))->GetChildren();
  ASSERT_EQ(children->GetCount(), static_cast<int>(std::size(lengths)));
  // Each child is compared with the entry it was made from. An 'Auto' width reads as INT_MAX, and
  // -1 would mean that no number was stored.
  for (int i = 0; i < children->GetCount(); i++)
    EXPECT_EQ(MarkupIntValue(children->GetItem(i)->GetValue(CTKMarkupFrameworkElement::m_pWidthProperty), -1),
              lengths[i].value)
        << Narrow(lengths[i].text);
}

TEST_F(MarkupBuild, LongResourceChainsBuildAndRelease) {
  // Resources that refer to the previous one (a based-on chain of styles,
  // elements whose content is the previous element) make object chains far
  // longer than the markup nesting; building, styling and releasing them
  // must not exhaust the stack.
  const int n = 20000;
  // The ends of both chains: style s0 is the one place where a width is set, and button b0 has no
  // content.
  std::u16string text =
      u"<StackPanel><StackPanel.Resources><Style x:Key='s0' TargetType='Button'><Setter Property='Width' "
      u"Value='1'/></Style>"
      u"<Button x:Key='b0'/>";
  // Adds 19999 more links to each chain. A button refers to the one before it twice, through
  // Content and through Tag, so most of them are held from two places when the tree is released.
  for (int i = 1; i < n; i++) {
    text += u"<Style x:Key='s" + Num(i) + u"' TargetType='Button' BasedOn='{StaticResource s" + Num(i - 1) + u"}'/>";
    text += u"<Button x:Key='b" + Num(i) + u"' Content='{StaticResource b" + Num(i - 1) + u"}' Tag='{StaticResource b" +
            Num(i - 1) + u"}'/>";
  }
  // Two buttons use the last links: one takes the style at the end of its chain, the other has the
  // last button as its content.
  text += u"</StackPanel.Resources><Button Style='{StaticResource s" + Num(n - 1) +
          u"}'/><Button Content='{StaticResource b" + Num(n - 1) + u"}'/></StackPanel>";
  CTKMarkupPanel* panel = MarkupDynamicCast<CTKMarkupPanel>(Build(text));
  ASSERT_NE(panel, nullptr) << Narrow(ctx->GetLastParseError());
  // The width of 1 is set in s0 alone, so it reaches the first button through all 19999 steps of
  // BasedOn.
  EXPECT_EQ(static_cast<CTKMarkupInt*>(panel->GetVisualChild(0)->GetValue(CTKMarkupFrameworkElement::m_pWidthProperty))
                ->GetValue(),
            1);
  // Applies the styles over the whole tree once more, now from the finished root, which has the
  // long chains below it.
  CTKMarkupInputElement::ApplyStyles(panel);
  panel->SetValue(CTKMarkupTextElement::m_pFontSizeProperty, new CTKMarkupInt(9));  // notifies down the tree
  MarkupReleaseElement(root);
}

}  // namespace
