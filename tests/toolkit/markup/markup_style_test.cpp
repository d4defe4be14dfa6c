// Styles, setters, triggers and resource dictionaries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/markup/markupcontext.h"
#include "toolkit/markup/markupconverters.h"
#include "toolkit/markup/markupelements.h"
#include "toolkit/markup/markupstyle.h"
#include "toolkit/markup/markuptext.h"

namespace {

// Works one UTF-16 code unit at a time: a unit below 0x80 is kept and anything else becomes '?',
// so a surrogate pair comes out as two question marks. The messages SetterErrors compares are
// plain ASCII and pass through unchanged.
std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}
[[maybe_unused]] std::string Narrow(const CString& s) { return Narrow(std::u16string(s.GetString())); }
// A null pointer is read as empty text, because a std::u16string may not be constructed from null.
[[maybe_unused]] std::string Narrow(LPCWSTR s) { return Narrow(std::u16string(s ? s : u"")); }

// The cast is unchecked, so pass only values of properties that hold a CTKMarkupInt. Null gives
// -1, which lets a missing value fail a comparison instead of crashing and lets a table expect "no
// value" as -1.
int IntOf(CTKMarkupObject* p) { return p ? static_cast<CTKMarkupInt*>(p)->GetValue() : -1; }
// Null gives 0xFFFFFFFF, which cannot be mistaken for a colour made with RGB(), since RGB() leaves
// the top byte zero. The cast to a brush is unchecked.
COLORREF ColorOf(CTKMarkupObject* p) { return p ? static_cast<CTKMarkupBrush*>(p)->GetColor() : 0xFFFFFFFF; }

// Holds one context and at most one parsed tree. GoogleTest makes a new fixture object for each
// test, so neither is carried from one test to the next; a style set on a type is not part of the
// fixture and has to be taken off by the test that set it.
class MarkupStyles : public ::testing::Test {
 protected:
  void SetUp() override { ctx = MarkupCreateContext(nullptr); }
  void TearDown() override {
    // The tree goes before the context that parsed it. A test may already have released root
    // itself without assigning to it afterwards, so this call has to cope with a root that is
    // already gone.
    MarkupReleaseElement(root);
    MarkupReleaseContext(ctx);
  }
  // Replaces the previous tree, so element pointers taken from an earlier Build must not be used
  // afterwards. A failed parse is reported with the parser's message but does not stop the test:
  // null comes back, and a test that goes on to dereference root should assert on it first.
  CTKMarkupInputElement* Build(const std::u16string& text) {
    MarkupReleaseElement(root);
    root = ctx->Parse(text.c_str());
    EXPECT_NE(root, nullptr) << Narrow(ctx->GetLastParseError());
    return root;
  }
  // Valid only while root is a panel, because the cast is unchecked. Tests whose root is a Page or
  // a TextBlock go through GetChild or GetInlines instead.
  CTKMarkupObject* Child(int i) { return static_cast<CTKMarkupPanel*>(root)->GetVisualChild(i); }
  CTKMarkupContext* ctx = nullptr;
  CTKMarkupInputElement* root = nullptr;
};

// The style has no x:Key, only a TargetType, and no element names it. Buttons at both depths must
// pick it up, while the check box and the panels, being of other types, must not.
TEST_F(MarkupStyles, ImplicitStyleAppliesToTheExactTypeBelowItsOwner) {
  Build(
      u"<StackPanel><StackPanel.Resources><Style TargetType='Button'><Setter Property='Width' "
      u"Value='40'/></Style></StackPanel.Resources>"
      u"<Button/><CheckBox/><StackPanel><Button Width='7'/><Button/></StackPanel></StackPanel>");
  CTKMarkupDependencyProperty* width = CTKMarkupFrameworkElement::m_pWidthProperty;
  EXPECT_EQ(IntOf(Child(0)->GetValue(width)), 40);
  EXPECT_EQ(Child(1)->GetValue(width), nullptr) << "a check box is not a button";
  CTKMarkupPanel* inner = static_cast<CTKMarkupPanel*>(Child(2));
  EXPECT_EQ(IntOf(inner->GetVisualChild(0)->GetValue(width)), 7) << "a local value outranks the style";
  // The style's owner is two levels up from this button; the inner panel has no resources of its
  // own to stop at.
  EXPECT_EQ(IntOf(inner->GetVisualChild(1)->GetValue(width)), 40);
  // The panel owns the dictionary, but the style in it targets Button, so its owner gets no width.
  EXPECT_EQ(root->GetValue(width), nullptr);
}

// The derived style sets Width to 20 and then 30 over the base's 10, so the last setter gives 30.
// Height is set only by the base, so 5 shows through BasedOn.
TEST_F(MarkupStyles, BasedOnAndLaterSettersWin) {
  Build(
      u"<StackPanel><StackPanel.Resources>"
      u"<Style x:Key='base' TargetType='{x:Type Button}'><Setter Property='Width' Value='10'/><Setter "
      u"Property='Height' Value='5'/>"
      u"<Setter Property='TextElement.FontWeight' Value='Bold'/></Style>"
      u"<Style x:Key='derived' TargetType='Button' BasedOn='{StaticResource base}'><Setter Property='Width' "
      u"Value='20'/>"
      u"<Setter Property='Width' Value='30'/></Style>"
      u"</StackPanel.Resources><Button Style='{StaticResource derived}'>x</Button><Button Style='{StaticResource "
      u"base}'/></StackPanel>");
  CTKMarkupObject* derived = Child(0);
  EXPECT_EQ(IntOf(derived->GetValue(CTKMarkupFrameworkElement::m_pWidthProperty)), 30);
  EXPECT_EQ(IntOf(derived->GetValue(CTKMarkupFrameworkElement::m_pHeightProperty)), 5);
  // The second button uses the base style directly and must still get 10: deriving from a style
  // does not alter it.
  EXPECT_EQ(IntOf(Child(1)->GetValue(CTKMarkupFrameworkElement::m_pWidthProperty)), 10);
  // A style value of an inheriting property reaches the text inside.
  CTKMarkupTextBlock* tb = static_cast<CTKMarkupTextBlock*>(static_cast<CTKMarkupButton*>(derived)->GetContent());
  // The button's text content "x" has become a text block, and item 0 is the inline holding that
  // text. The weight is set by neither of them; it comes down from the button's base style.
  CTKMarkupObject* weight = tb->GetInlines()->GetItem(0)->GetValue(CTKMarkupTextElement::m_pFontWeightProperty);
  ASSERT_NE(weight, nullptr);
  EXPECT_EQ(static_cast<CTKMarkupEnum*>(weight)->GetValue(), 700);
}

// Each row is markup for a page's resource dictionary that must make the whole parse fail with the
// given message. The two unkeyed Button styles collide because the target type serves as their
// key.
TEST_F(MarkupStyles, SetterErrors) {
  struct Case {
    const char16_t* style;
    // The message without the position that the parser appends.
    const char* error;
  } cases[] = {
      {u"<Style TargetType='Border'><Setter Property='FontWeight' Value='Bold'/></Style>",
       "Cannot find the Style Property 'FontWeight'"},
      {u"<Style><Setter Property='Width' Value='1'/></Style>", "Cannot find the Style Property 'Width'"},
      {u"<Style TargetType='Border'><Setter Property='Width'/></Style>",
       "Must specify both Property and Value for Setter."},
      {u"<Style TargetType='Border'><Setter Value='1'/></Style>", "Must specify both Property and Value for Setter."},
      {u"<Style TargetType='Border'><Setter Property='Width' Value='1'/><Border/></Style>",
       "Cannot add content to an object of type 'CTKMarkupStyle'"},
      {u"<Style TargetType='Border'><Setter Property='HorizontalAlignment' Value='Middle'/></Style>",
       "Cannot convert string in attribute 'HorizontalAlignment' to object of type 'CTKMarkupEnum'"},
      {u"<Style TargetType='Button'/><Style TargetType='Button'/>",
       "Dictionary key is already used. Key attributes must be unique."},
      {u"<Style TargetType='Nope'/>",
       "Cannot convert string in attribute 'TargetType' to object of type 'CTKMarkupType'"},
  };
  for (const Case& c : cases) {
    std::u16string text = u"<Page><Page.Resources>" + std::u16string(c.style) + u"</Page.Resources></Page>";
    // Root is null here unless an earlier row parsed by mistake; that tree is then released before
    // the pointer is overwritten.
    MarkupReleaseElement(root);
    root = ctx->Parse(text.c_str());
    EXPECT_EQ(root, nullptr);
    std::string e = Narrow(ctx->GetLastParseError());
    // Compares the message plus seven more characters, the length of ". Line ", and ignores the
    // position after it. For "Cannot find the Style Property 'Width'", 38 characters long, the
    // first 45 are compared. An error that is shorter simply fails the comparison, as substr from
    // 0 does not throw.
    EXPECT_EQ(e.substr(0, std::string(c.error).size() + 7), std::string(c.error) + ". Line ") << e;
  }
  // The same setter written with the owner's tag works on any target.
  Build(
      u"<Page><Page.Resources><Style TargetType='Border'><Setter Property='TextElement.FontWeight' "
      u"Value='Bold'/></Style></Page.Resources>"
      u"<Border/></Page>");
  CTKMarkupObject* border = static_cast<CTKMarkupPage*>(root)->GetChild();
  // Only the presence of a value matters here: the bare name 'FontWeight' failed for the same
  // target in the first row.
  EXPECT_NE(border->GetValue(CTKMarkupTextElement::m_pFontWeightProperty), nullptr);
}

TEST_F(MarkupStyles, ImplicitStylesComeFromTheNearestScopeAtEveryDepth) {
  // Scopes at several depths: panels' own resources, a style's resources,
  // elements reached through a collection, a decorator or a content control,
  // and inlines of a text block.
  Build(
      u"<StackPanel><StackPanel.Resources>"
      u"<Style TargetType='Button'><Setter Property='Width' Value='1'/></Style>"
      u"<Style TargetType='Border'><Setter Property='Width' Value='2'/></Style>"
      u"<Style TargetType='Bold'><Setter Property='TextElement.FontWeight' Value='Normal'/></Style>"
      u"<Style x:Key='scoped' TargetType='StackPanel'><Style.Resources>"
      u"<Style TargetType='Button'><Setter Property='Width' Value='4'/></Style></Style.Resources></Style>"
      u"</StackPanel.Resources>"
      u"<Button/>"
      u"<Border><StackPanel><StackPanel.Resources><Style TargetType='Button'><Setter Property='Width' "
      u"Value='3'/></Style></StackPanel.Resources>"
      u"<Button/><Border Width='9'><Button/></Border></StackPanel></Border>"
      u"<StackPanel Style='{StaticResource scoped}'><Button/><StackPanel><Button/></StackPanel></StackPanel>"
      u"<TextBlock>plain <Bold>bold</Bold></TextBlock>"
      u"<Button><Border/></Button>"
      u"</StackPanel>");
  ASSERT_NE(root, nullptr);
  // Follows child indexes down the logical tree from the root; an empty path gives the root, and a
  // missing step gives null for the rest of the way. For {1, 0, 1, 0} that is the root's Border,
  // its StackPanel, the Border with Width 9, and the Button in it.
  auto at = [&](std::vector<int> path) {
    CTKMarkupObject* p = root;
    for (int i : path) p = p ? p->GetLogicalChild(i) : nullptr;
    return p;
  };
  CTKMarkupDependencyProperty* width = CTKMarkupFrameworkElement::m_pWidthProperty;
  struct Case {
    // Indexes for at(), which counts logical children; Child() counts visual ones, so the two are
    // not interchangeable.
    std::vector<int> path;
    int width;
  } cases[] = {
      {{0}, 1},                        // the root's style
      {{1}, 2},                        // a border under the root
      {{1, 0, 0}, 3},                  // a button under a nearer scope
      {{1, 0, 1}, 9},                  // a local value outranks the style
      {{1, 0, 1, 0}, 3},               // the nearer scope reaches through a decorator
      {{2, 0}, 4},                     // the scope of the panel's style
      {{2, 1, 0}, 4},                  // ... and below it
      {{4}, 1},          {{4, 0}, 2},  // content of a button
  };
  for (const Case& c : cases) {
    CTKMarkupObject* e = at(c.path);
    // Stops at a path that leads nowhere, which IntOf would otherwise report as a plain -1.
    ASSERT_NE(e, nullptr) << "path of " << c.width;
    EXPECT_EQ(IntOf(e->GetValue(width)), c.width) << "element with expected width " << c.width;
  }
  // The text block's inlines: the bold run found its style through the
  // inline collection.
  CTKMarkupObject* inlines = at({3, 0});
  ASSERT_NE(inlines, nullptr);
  CTKMarkupInputElement* bold = nullptr;
  // The cast gives null for an inline of another type, so the plain text before the bold run is
  // passed over.
  for (int i = 0; i < inlines->GetLogicalChildrenCount(); i++)
    if (CTKMarkupBold* b = MarkupDynamicCast<CTKMarkupBold>(inlines->GetLogicalChild(i))) bold = b;
  ASSERT_NE(bold, nullptr);
  EXPECT_NE(bold->GetStyle(), nullptr);

  // Styles applied to a subtree alone still find the scopes above it.
  CTKMarkupInputElement* inner = static_cast<CTKMarkupInputElement*>(at({1, 0, 1, 0}));
  // Takes the style away from this one button, so the width found after ApplyStyles can only come
  // from a new search.
  inner->SetStyleInUse(nullptr);
  EXPECT_EQ(inner->GetValue(width), nullptr);
  CTKMarkupInputElement::ApplyStyles(inner);
  // Starting at the button, the search has to pass the Border around it and stop at the inner
  // panel's style, giving 3 and not the 1 of the root's style.
  EXPECT_EQ(IntOf(inner->GetValue(width)), 3);
}

TEST_F(MarkupStyles, AnElementFindsItsImplicitStyleInItsOwnResources) {
  // The element's own dictionary comes first, for elements with children
  // (whose level the walk has read on the way down) and without.
  Build(
      u"<StackPanel><StackPanel.Resources><Style TargetType='StackPanel'><Setter Property='Width' "
      u"Value='5'/></Style><Style TargetType='Button'><Setter Property='Width' Value='1'/></Style>"
      u"</StackPanel.Resources>"
      u"<Button><Button.Resources><Style TargetType='Button'><Setter Property='Width' Value='2'/></Style>"
      u"</Button.Resources></Button>"
      u"<Border><Border.Resources><Style TargetType='Border'><Setter Property='Width' Value='3'/></Style>"
      u"</Border.Resources><Button/></Border>"
      u"<Border/></StackPanel>");
  ASSERT_NE(root, nullptr);
  CTKMarkupDependencyProperty* width = CTKMarkupFrameworkElement::m_pWidthProperty;
  CTKMarkupObject* border = Child(1);
  // Both nearer and farther styles exist for Button: the first button has 2 in its own dictionary
  // against 1 in the panel's, and 2 must win. The last border gets nothing because the Border
  // style lives in its sibling's resources, not in anything above it.
  struct Case {
    CTKMarkupObject* element;
    int width;  // -1: no style
  } cases[] = {
      {root, 5},                        // a panel, from its own resources
      {Child(0), 2},                    // a button without children, from its own
      {border, 3},                      // a decorator with a child, from its own
      {border->GetLogicalChild(0), 1},  // the button below it, from the panel's
      {Child(2), -1},                   // a border outside that scope
  };
  for (const Case& c : cases) EXPECT_EQ(IntOf(c.element->GetValue(width)), c.width) << c.width;
}

// Built in code to reach a case the other tests do not: a resource dictionary that an element has
// only through a setter of its style. The button must find its style in that dictionary.
TEST_F(MarkupStyles, ResourcesAStyleGivesAnElementAreSearched) {
  // The panel's dictionary is not stored on it: its style's setter gives it.
  // A button below finds its implicit style there.
  Build(u"<StackPanel><Button/></StackPanel>");
  ASSERT_NE(root, nullptr);
  CTKMarkupDependencyProperty* width = CTKMarkupFrameworkElement::m_pWidthProperty;
  CTKMarkupStyle* buttonStyle = new CTKMarkupStyle();
  // Objects made here are handed on without being released: setter to style, style to dictionary,
  // dictionary to setter. In the end only panelStyle is left for the test to release.
  buttonStyle->AddSetter(new CTKMarkupSetter(width, new CTKMarkupInt(6)));
  CTKMarkupResourceDictionary* resources = new CTKMarkupResourceDictionary();
  // The key is the type object itself, which is what makes this the implicit style for buttons.
  resources->Add(CTKMarkupButton::GetMarkupClass(), buttonStyle);
  CTKMarkupStyle* panelStyle = new CTKMarkupStyle();
  panelStyle->AddSetter(new CTKMarkupSetter(CTKMarkupInputElement::m_pResourcesProperty, resources));
  panelStyle->Seal();
  // Puts the style in use directly, without storing it in the Style property, so no reference is
  // handed over and the test must keep panelStyle alive meanwhile.
  root->SetStyleInUse(panelStyle);
  // Proves the set-up: nothing is stored on the panel, yet GetValue returns the setter's
  // dictionary. A search that read only stored values would miss it.
  EXPECT_EQ(root->GetStoredValue(CTKMarkupInputElement::m_pResourcesProperty), nullptr);
  ASSERT_EQ(root->GetValue(CTKMarkupInputElement::m_pResourcesProperty), resources);
  CTKMarkupInputElement* button = static_cast<CTKMarkupInputElement*>(Child(0));
  // Putting the panel's style in use does not restyle the elements below; that takes the
  // ApplyStyles call that follows.
  EXPECT_EQ(button->GetValue(width), nullptr);
  CTKMarkupInputElement::ApplyStyles(root);
  EXPECT_EQ(IntOf(button->GetValue(width)), 6);
  // Both elements let go before the last line releases panelStyle, which leads to the dictionary
  // and the button style in it. In the other order the elements could be left pointing at freed
  // styles.
  button->SetStyleInUse(nullptr);  // neither holds a reference to its style
  root->SetStyleInUse(nullptr);
  panelStyle->Release();
}

TEST_F(MarkupStyles, AResourceSearchEndsAtAStyleWithNothingSet) {
  // A style ends the search at its own resources even when nothing is set on
  // it: the dictionary of the element above it is not consulted.
  Build(
      u"<StackPanel><StackPanel.Resources><SolidColorBrush x:Key='k' Color='Red'/></StackPanel.Resources>"
      u"</StackPanel>");
  ASSERT_NE(root, nullptr);
  CTKMarkupString* key = CTKMarkupString::CreateString(u"k");
  // Shows that the key can be found from the panel, so the two null results below come from where
  // the search starts and not from a bad key.
  EXPECT_NE(FindElementResource(root, key), nullptr);
  CTKMarkupStyle* bare = new CTKMarkupStyle();
  // Gives the style a parent to climb to without adding it to the panel's children, so the test
  // still owns it and releases it at the end.
  bare->SetLogicalParent(root);
  EXPECT_EQ(FindElementResource(bare, key), nullptr);
  CTKMarkupStyle* keyed = new CTKMarkupStyle();
  keyed->SetLogicalParent(root);
  // One value is now stored on this style, whereas the bare one has none. Its own resources are
  // still absent, so the search must end here in the same way.
  keyed->SetValue(CTKMarkupObject::m_pKeyProperty, CTKMarkupString::CreateString(u"s"));
  EXPECT_EQ(FindElementResource(keyed, key), nullptr);
  keyed->Release();
  bare->Release();
  key->Release();
}

// Records the property changes an element is told about.
class CRecorder : public CTKMarkupFrameworkElement {
 public:
  // Notes changes of the foreground only, then passes every change on to the base class so that
  // the element keeps its normal behaviour.
  void OnPropertyChanged(CTKMarkupDependencyProperty* p, CTKMarkupObject* o, CTKMarkupObject* n) override {
    if (p == CTKMarkupTextElement::m_pForegroundProperty) changes.push_back({o, n});
    CTKMarkupFrameworkElement::OnPropertyChanged(p, o, n);
  }
  bool ChangesGoUnseen(CTKMarkupDependencyProperty*) const override { return false; }  // it listens
  // Old value first, new value second. The pointers are borrowed, so read them only while the
  // styles that own the brushes are alive.
  std::vector<std::pair<CTKMarkupObject*, CTKMarkupObject*>> changes;
};

TEST_F(MarkupStyles, MouseOverTriggerAppliesAndRemovesItsSetter) {
  Build(
      u"<Page><Page.Resources><Style x:Key='s' TargetType='FrameworkElement'>"
      u"<Setter Property='TextElement.Foreground' Value='Red'/>"
      u"<Style.Triggers><Trigger Property='IsMouseOver' Value='True'><Trigger.Setters>"
      u"<Setter Property='TextElement.Foreground' Value='Blue'/></Trigger.Setters></Trigger></Style.Triggers>"
      u"</Style></Page.Resources></Page>");
  // The page's dictionary is read through the property as CTKMarkupStyle names it; the lookup
  // works only because it finds what the page stored as its resources.
  CTKMarkupResourceDictionary* resources =
      static_cast<CTKMarkupResourceDictionary*>(root->GetValue(CTKMarkupStyle::m_pResourcesProperty));
  CTKMarkupString* key = CTKMarkupString::CreateString(u"s");
  CTKMarkupStyle* style = static_cast<CTKMarkupStyle*>(resources->Lookup(key));
  key->Release();
  ASSERT_NE(style, nullptr);

  CRecorder* e = new CRecorder();
  // Lookup returns a borrowed pointer, while SetValue takes over a reference, so one is added here
  // to hand over. Without it the dictionary's own reference would be used up.
  style->AddRef();
  e->SetValue(CTKMarkupInputElement::m_pStyleProperty, style);
  // The element was made by hand and belongs to no tree, so nothing else applies its style.
  CTKMarkupInputElement::ApplyStyles(e);
  CTKMarkupDependencyProperty* fg = CTKMarkupTextElement::m_pForegroundProperty;
  EXPECT_EQ(ColorOf(e->GetValue(fg)), RGB(255, 0, 0));
  // Drops whatever was recorded while the style was applied, so that the counts below start with
  // the trigger.
  e->changes.clear();

  e->SetValue(CTKMarkupInputElement::m_pIsMouseOverProperty, CTKMarkupBool::CreateBool(TRUE));
  EXPECT_EQ(ColorOf(e->GetValue(fg)), RGB(0, 0, 255)) << "the trigger outranks the style";
  ASSERT_EQ(e->changes.size(), 1u);
  // Red was showing, yet the old value is reported as null: a value that comes from the style's
  // plain setter is not passed on as the old one. Switching off mirrors this with a null new
  // value.
  EXPECT_EQ(e->changes[0].first, nullptr);
  EXPECT_EQ(ColorOf(e->changes[0].second), RGB(0, 0, 255));

  // Setting the same value again changes nothing and keeps one active trigger.
  e->SetValue(CTKMarkupInputElement::m_pIsMouseOverProperty, CTKMarkupBool::CreateBool(TRUE));
  EXPECT_EQ(e->GetActiveTriggers()->GetCount(), 1);

  e->SetValue(CTKMarkupInputElement::m_pIsMouseOverProperty, CTKMarkupBool::CreateBool(FALSE));
  EXPECT_EQ(ColorOf(e->GetValue(fg)), RGB(255, 0, 0)) << "the style's value shows again";
  // One change for switching on and one for switching off. The repeated TRUE in between must have
  // added none.
  ASSERT_EQ(e->changes.size(), 2u);
  EXPECT_EQ(ColorOf(e->changes[1].first), RGB(0, 0, 255));
  EXPECT_EQ(e->changes[1].second, nullptr);
  EXPECT_EQ(e->GetActiveTriggers()->GetCount(), 0);

  // A local value outranks the trigger.
  e->SetValue(fg, new CTKMarkupSolidColorBrush(new CTKMarkupColor(RGB(1, 2, 3))));
  // The trigger switches on after the local brush is set, and the brush must stay in front.
  e->SetValue(CTKMarkupInputElement::m_pIsMouseOverProperty, CTKMarkupBool::CreateBool(TRUE));
  EXPECT_EQ(ColorOf(e->GetValue(fg)), RGB(1, 2, 3));
  // The element is not part of the parsed tree, so TearDown does not release it. It goes here,
  // while the page still holds its style.
  e->Release();
}

// The markup holds no style at all, so the link's colour, cursor and decoration must come from the
// style of its type.
TEST_F(MarkupStyles, HyperlinksCarryTheirTypeStyle) {
  Build(u"<TextBlock><Hyperlink>go</Hyperlink><Hyperlink Foreground='Green'>x</Hyperlink></TextBlock>");
  CTKMarkupInlineCollection* inlines = static_cast<CTKMarkupTextBlock*>(root)->GetInlines();
  CTKMarkupHyperlink* link = static_cast<CTKMarkupHyperlink*>(inlines->GetItem(0));
  CTKMarkupDependencyProperty* fg = CTKMarkupTextElement::m_pForegroundProperty;
  EXPECT_EQ(ColorOf(link->GetValue(fg)), RGB(0, 0, 255));
  EXPECT_EQ(IntOf(link->GetValue(CTKMarkupInputElement::m_pCursorProperty)), 32649);
  EXPECT_EQ(static_cast<CTKMarkupEnum*>(link->GetValue(CTKMarkupTextElement::m_pTextDecorationsProperty))->GetValue(),
            1);
  // The run inside inherits the link's look.
  EXPECT_EQ(ColorOf(link->GetInlines()->GetItem(0)->GetValue(fg)), RGB(0, 0, 255));
  link->SetValue(CTKMarkupInputElement::m_pIsMouseOverProperty, CTKMarkupBool::CreateBool(TRUE));
  EXPECT_EQ(ColorOf(link->GetValue(fg)), RGB(255, 0, 0));
  // Clears the property instead of setting it to FALSE; the trigger must switch off either way.
  link->SetValue(CTKMarkupInputElement::m_pIsMouseOverProperty, nullptr);
  EXPECT_EQ(ColorOf(link->GetValue(fg)), RGB(0, 0, 255));
  CTKMarkupHyperlink* green = static_cast<CTKMarkupHyperlink*>(inlines->GetItem(1));
  // The local Foreground outranks the type's blue. The named colour Green is RGB(0, 128, 0), not
  // full green.
  EXPECT_EQ(ColorOf(green->GetValue(fg)), RGB(0, 128, 0));
}

// A trigger whose setters give the foreground this colour while the
// element's IsMouseOver is true.
CTKMarkupTrigger* MouseOverForeground(COLORREF clr) {
  // Nothing is released in this function: the brush goes to the setter, the setter to the
  // collection and the collection to the trigger. The caller receives the trigger and has to hand
  // it on, as the test below does by adding it to a list.
  CTKMarkupTrigger* pTrigger =
      new CTKMarkupTrigger(CTKMarkupInputElement::m_pIsMouseOverProperty, CTKMarkupBool::CreateBool(TRUE));
  CTKMarkupSetterColection* pSetters = new CTKMarkupSetterColection();
  pSetters->Add(new CTKMarkupSetter(CTKMarkupTextElement::m_pForegroundProperty,
                                    new CTKMarkupSolidColorBrush(new CTKMarkupColor(0xFF, clr))));
  pTrigger->SetValue(CTKMarkupTrigger::m_pSettersProperty, pSetters);
  return pTrigger;
}

TEST_F(MarkupStyles, TriggersAStyleGainsAfterItsElementTookItSwitch) {
  // An element given a style through its Style attribute judges then
  // whether the style can switch anything; triggers the style (or its
  // trigger list) gains later still switch on and off.
  enum Late { kNone, kInMarkup, kListSetLater };
  // The first row is the control: with no trigger the border must stay red under the mouse. The
  // other two must turn blue, whether the trigger was there from the start or arrived later.
  struct Case {
    const char* name;
    Late late;
    const char16_t* triggers;  // the style's triggers in the markup
  } cases[] = {
      {"no trigger at all", kNone, u""},
      {"a trigger in the markup", kInMarkup,
       u"<Style.Triggers><Trigger Property='IsMouseOver' Value='True'><Trigger.Setters>"
       u"<Setter Property='TextElement.Foreground' Value='Blue'/></Trigger.Setters></Trigger></Style.Triggers>"},
      {"a trigger list set after sealing", kListSetLater, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Margin and Width follow the Style attribute, so the border goes on receiving local values
    // after it has taken the style.
    Build(u"<Page><Page.Resources><Style x:Key='s' TargetType='FrameworkElement'>"
          u"<Setter Property='TextElement.Foreground' Value='Red'/>" +
          std::u16string(c.triggers) +
          u"</Style></Page.Resources><Border Style='{StaticResource s}' Margin='1' Width='20'/></Page>");
    CTKMarkupObject* border = static_cast<CTKMarkupPage*>(root)->GetChild();
    ASSERT_NE(border, nullptr);
    CTKMarkupStyle* style = MarkupDynamicCast<CTKMarkupStyle>(border->GetValue(CTKMarkupInputElement::m_pStyleProperty));
    ASSERT_NE(style, nullptr);
    // Makes the third row mean what it says: the trigger list below is set on a style that is
    // sealed already.
    EXPECT_TRUE(style->IsSealed());
    if (c.late == kListSetLater) {
      CTKMarkupTriggerCollection* pTriggers = new CTKMarkupTriggerCollection();
      pTriggers->Add(MouseOverForeground(RGB(0, 0, 255)));
      // The border has taken the style by now and is not told again: neither ApplyStyles nor a new
      // Style value follows, so the switch has to work from this change alone.
      style->SetValue(CTKMarkupStyle::m_pTriggersProperty, pTriggers);
    }
    CTKMarkupDependencyProperty* fg = CTKMarkupTextElement::m_pForegroundProperty;
    EXPECT_EQ(ColorOf(border->GetValue(fg)), RGB(255, 0, 0));
    border->SetValue(CTKMarkupInputElement::m_pIsMouseOverProperty, CTKMarkupBool::CreateBool(TRUE));
    EXPECT_EQ(ColorOf(border->GetValue(fg)), c.late == kNone ? RGB(255, 0, 0) : RGB(0, 0, 255));
    border->SetValue(CTKMarkupInputElement::m_pIsMouseOverProperty, CTKMarkupBool::CreateBool(FALSE));
    EXPECT_EQ(ColorOf(border->GetValue(fg)), RGB(255, 0, 0)) << "the style's value shows again";
  }
}

TEST_F(MarkupStyles, ATypeStyleHearsTheValueABoldOrItalicElementGivesItself) {
  // Bold, italic and underline set their own value as they are made; a
  // trigger of their type's style on that value switches on from the start.
  struct Case {
    const char* name;
    CTKMarkupType* type;
    CTKMarkupDependencyProperty* property;
    // The value the element gives itself, and also the value the trigger waits for.
    int value;
    const char16_t* tag;
  } cases[] = {
      {"bold", CTKMarkupBold::GetMarkupClass(), CTKMarkupTextElement::m_pFontWeightProperty, 700, u"Bold"},
      {"italic", CTKMarkupItalic::GetMarkupClass(), CTKMarkupTextElement::m_pFontStyleProperty, 1, u"Italic"},
      {"underline", CTKMarkupUnderline::GetMarkupClass(), CTKMarkupTextElement::m_pTextDecorationsProperty, 1,
       u"Underline"},
  };
  CTKMarkupDependencyProperty* fg = CTKMarkupTextElement::m_pForegroundProperty;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The pass without a type style comes first and must show no foreground, which proves that the
    // green of the second pass comes from the trigger.
    for (bool bTypeStyle : {false, true}) {
      if (bTypeStyle) {
        CTKMarkupStyle* pStyle = new CTKMarkupStyle();
        // The condition is a separate enum object with the same number, for example 700 for bold,
        // so the trigger has to compare values and not pointers.
        CTKMarkupTrigger* pTrigger = new CTKMarkupTrigger(c.property, new CTKMarkupEnum(c.value));
        CTKMarkupSetterColection* pSetters = new CTKMarkupSetterColection();
        pSetters->Add(new CTKMarkupSetter(fg, new CTKMarkupSolidColorBrush(new CTKMarkupColor(0xFF, RGB(0, 128, 0)))));
        pTrigger->SetValue(CTKMarkupTrigger::m_pSettersProperty, pSetters);
        CTKMarkupTriggerCollection* pTriggers = new CTKMarkupTriggerCollection();
        pTriggers->Add(pTrigger);
        pStyle->SetValue(CTKMarkupStyle::m_pTriggersProperty, pTriggers);
        // Must come before Build, since the element sets its own value while it is being made and
        // the trigger has to be in place to hear it.
        c.type->SetTypeStyle(pStyle);
      }
      std::u16string tag(c.tag);
      Build(u"<TextBlock><" + tag + u">text</" + tag + u"></TextBlock>");
      CTKMarkupObject* span = static_cast<CTKMarkupTextBlock*>(root)->GetInlines()->GetItem(0);
      ASSERT_NE(span, nullptr);
      EXPECT_EQ(MarkupEnumValue(span->GetValue(c.property), -1), c.value);
      // Without the type style nothing gives a foreground, so ColorOf sees null and returns
      // 0xFFFFFFFF.
      EXPECT_EQ(ColorOf(span->GetValue(fg)), bTypeStyle ? RGB(0, 128, 0) : 0xFFFFFFFFu) << bTypeStyle;
      // The tree goes first, so that no element is left using the style when it is taken off the
      // type. The type outlives this test, and a style left on it would colour the elements of
      // later tests.
      MarkupReleaseElement(root);
      c.type->SetTypeStyle(nullptr);
    }
  }
}

TEST_F(MarkupStyles, TriggersThatFeedEachOtherStop) {
  // Two triggers that switch each other's conditions back and forth: the
  // re-entrant switching stops at its depth limit instead of recursing
  // until the stack is gone.
  Build(
      u"<Page><Page.Resources><Style TargetType='Border'><Style.Triggers>"
      u"<Trigger Property='IsMouseOver' Value='True'><Trigger.Setters><Setter Property='Focusable' Value='True'/>"
      u"<Setter Property='IsMouseOver' Value='False'/></Trigger.Setters></Trigger>"
      u"<Trigger Property='IsMouseOver' Value='False'><Trigger.Setters><Setter Property='IsMouseOver' "
      u"Value='True'/></Trigger.Setters></Trigger>"
      u"</Style.Triggers></Style></Page.Resources><Border/></Page>");
  CTKMarkupObject* border = static_cast<CTKMarkupPage*>(root)->GetChild();
  border->SetValue(CTKMarkupInputElement::m_pIsMouseOverProperty, CTKMarkupBool::CreateBool(TRUE));
  border->SetValue(CTKMarkupInputElement::m_pIsMouseOverProperty, CTKMarkupBool::CreateBool(FALSE));
  // No final value is checked. The test passes by returning from both calls above, with neither
  // endless recursion nor a crash.
  SUCCEED();
}

TEST(MarkupStyleSeal, BasedOnCycleDoesNotRecurse) {
  // This test has no fixture and therefore no context, so it registers the types itself before it
  // uses their static properties.
  CTKMarkupType::RegisterAllTypes();
  CTKMarkupStyle* a = new CTKMarkupStyle();
  CTKMarkupStyle* b = new CTKMarkupStyle();
  a->AddSetter(new CTKMarkupSetter(CTKMarkupFrameworkElement::m_pWidthProperty, new CTKMarkupInt(1)));
  // SetValue takes over one reference, so each style gets an extra one before it is stored in the
  // other. The test keeps its own and can still use both.
  b->AddRef();
  a->SetValue(CTKMarkupStyle::m_pBasedOnProperty, b);
  a->AddRef();
  b->SetValue(CTKMarkupStyle::m_pBasedOnProperty, a);
  // Following BasedOn leads from a to b and back to a; sealing must notice that and stop.
  a->Seal();
  EXPECT_TRUE(a->IsSealed());
  // The width is a's own setter, which must still be found although the chain behind it loops.
  EXPECT_EQ(IntOf(a->GetStyleValue(CTKMarkupFrameworkElement::m_pWidthProperty)), 1);
  // Break the cycle so both can go.
  a->SetValue(CTKMarkupStyle::m_pBasedOnProperty, nullptr);
  // With a's link to b cleared, b still holds a reference to a. This call drops the test's
  // reference, and releasing b then lets go of the last one.
  a->Release();
  b->Release();
}

TEST_F(MarkupStyles, AStyleAttributeKeepsItsPlaceAmongLocalValuesAndTriggers) {
  // The Style attribute of a text block being built, before and after local
  // values, with and without triggers; then a style given at run time.
  const std::u16string resources =
      u"<StackPanel><StackPanel.Resources>"
      u"<Style x:Key='plain' TargetType='TextBlock'><Setter Property='Width' Value='40'/>"
      u"<Setter Property='TextElement.Foreground' Value='Red'/></Style>"
      u"<Style x:Key='trig' TargetType='TextBlock'><Setter Property='Width' Value='40'/>"
      u"<Style.Triggers><Trigger Property='Height' Value='5'><Trigger.Setters>"
      u"<Setter Property='Width' Value='60'/></Trigger.Setters></Trigger></Style.Triggers></Style>"
      u"<Style x:Key='later' TargetType='TextBlock'><Setter Property='Width' Value='80'/>"
      u"<Setter Property='TextElement.Foreground' Value='Blue'/></Style>"
      u"</StackPanel.Resources>";
  // Take the row with Style 'trig' and Height 5: the setter gives 40 and the trigger raises it to
  // 60. 'later' has no trigger, so 80 shows. With 'trig' back, Height is still 5 and 60 returns.
  // In the rows with Width 7 the local value hides all of this.
  struct Case {
    const char16_t* attributes;
    int width;            // after the build
    int widthAfterLater;  // once the 'later' style replaces it
    int widthBack;        // once 'trig' replaces 'later'
  } cases[] = {
      {u"Style='{StaticResource plain}'", 40, 80, 40},
      {u"Width='7' Style='{StaticResource plain}'", 7, 7, 7},
      {u"Style='{StaticResource plain}' Width='7'", 7, 7, 7},
      {u"Style='{StaticResource trig}'", 40, 80, 40},
      // The first style's trigger goes with it, and comes back with it.
      {u"Style='{StaticResource trig}' Height='5'", 60, 80, 60},
      {u"Height='5' Style='{StaticResource trig}'", 60, 80, 60},
      {u"Height='4' Style='{StaticResource trig}'", 40, 80, 40},
  };
  CTKMarkupDependencyProperty* width = CTKMarkupFrameworkElement::m_pWidthProperty;
  CTKMarkupDependencyProperty* fg = CTKMarkupTextElement::m_pForegroundProperty;
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(std::u16string(c.attributes)));
    // The second text block has no style and serves as a control: a style without a matching
    // element must not leak to its neighbour.
    Build(resources + u"<TextBlock " + c.attributes + u">t</TextBlock><TextBlock>u</TextBlock></StackPanel>");
    ASSERT_NE(root, nullptr);
    CTKMarkupInputElement* tb = static_cast<CTKMarkupInputElement*>(Child(0));
    ASSERT_NE(tb->GetStyle(), nullptr);
    // The stored Style property and the style in use must be the same object, whichever order the
    // attributes came in.
    EXPECT_EQ(tb->GetValue(CTKMarkupInputElement::m_pStyleProperty), tb->GetStyle());
    EXPECT_EQ(IntOf(tb->GetValue(width)), c.width);
    EXPECT_EQ(Child(1)->GetValue(width), nullptr) << "the style stays with its element";
    CTKMarkupResourceDictionary* dictionary =
        static_cast<CTKMarkupResourceDictionary*>(root->GetValue(CTKMarkupStyle::m_pResourcesProperty));
    CTKMarkupString* key = CTKMarkupString::CreateString(u"later");
    CTKMarkupStyle* later = static_cast<CTKMarkupStyle*>(dictionary->Lookup(key));
    key->Release();
    ASSERT_NE(later, nullptr);
    // The dictionary keeps its own reference; this one is for SetValue to take over.
    later->AddRef();
    tb->SetValue(CTKMarkupInputElement::m_pStyleProperty, later);
    EXPECT_EQ(tb->GetStyle(), later);
    EXPECT_EQ(IntOf(tb->GetValue(width)), c.widthAfterLater);
    // Checked in every row, as none sets a local Foreground. Where the width stays at 7, this is
    // what shows that the new style took effect.
    EXPECT_EQ(ColorOf(tb->GetValue(fg)), RGB(0, 0, 255));
    key = CTKMarkupString::CreateString(u"trig");
    CTKMarkupStyle* trig = static_cast<CTKMarkupStyle*>(dictionary->Lookup(key));
    key->Release();
    ASSERT_NE(trig, nullptr);
    trig->AddRef();
    tb->SetValue(CTKMarkupInputElement::m_pStyleProperty, trig);
    // A row that began with 'plain' ends at 40 as well, but from the setter of 'trig', whose
    // trigger stays off because no Height is set.
    EXPECT_EQ(IntOf(tb->GetValue(width)), c.widthBack);
  }
}

}  // namespace
