// Where a built tree's styles and static resources come from: resources
// written after the elements that use them, nested scopes, styles reached
// through a style's own resources or a collection, based-on styles with
// triggers, explicit styles beside implicit ones.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "toolkit/markup/markupbuilder.h"
#include "toolkit/markup/markupcontext.h"
#include "toolkit/markup/markupconverters.h"
#include "toolkit/markup/markupelements.h"
#include "toolkit/markup/markupstyle.h"
#include "toolkit/markup/markuptext.h"
#include "tests/toolkit/markup/markup_test_support.h"

namespace {

using markup_test::Narrow;

// The fixture base supplies ctx, root and the build helpers, and the readers here turn a path into
// a plain value. Their "nothing there" results lie outside what the cases expect of a set value:
// -1 for a width, and 0xFFFFFFFF for a colour, which RGB() cannot produce because it leaves the
// top byte zero.
class MarkupStyleResolution : public markup_test::Fixture {
 protected:
  // The element at a path of logical child indexes from the root.
  CTKMarkupObject* At(const std::vector<int>& path) const {
    // Each index is resolved against the object the previous one reached, so {0, 1} means the
    // second child of the root's first child, and an empty path means the root itself. Once a step
    // yields null the remaining steps keep it null instead of dereferencing it.
    CTKMarkupObject* p = root;
    for (int i : path) p = p ? p->GetLogicalChild(i) : nullptr;
    return p;
  }
  // Gives -1 when the path leads nowhere, when no width is set, or when the value is not a
  // CTKMarkupInt. A -1 expectation therefore cannot tell these apart, so recheck such paths
  // whenever a case's markup gains or loses children.
  int WidthAt(const std::vector<int>& path) const {
    CTKMarkupObject* p = At(path);
    CTKMarkupInt* pWidth =
        p ? MarkupDynamicCast<CTKMarkupInt>(p->GetValue(CTKMarkupFrameworkElement::m_pWidthProperty)) : nullptr;
    return pWidth ? pWidth->GetValue() : -1;
  }
  COLORREF BackgroundAt(const std::vector<int>& path) const {
    CTKMarkupObject* p = At(path);
    // The property read is the border's, so the paths given to this reader should end at Border
    // elements.
    CTKMarkupBrush* pBrush =
        p ? MarkupDynamicCast<CTKMarkupBrush>(p->GetValue(CTKMarkupBorder::m_pBackgroundProperty)) : nullptr;
    return pBrush ? pBrush->GetColor() : 0xFFFFFFFF;
  }
  COLORREF ForegroundAt(const std::vector<int>& path) const {
    // Text elements are read through GetForeground rather than through a property lookup, so the
    // element is cast first. A path that ends at anything other than a text element gives the "no
    // colour" value.
    CTKMarkupTextElement* p = MarkupDynamicCast<CTKMarkupTextElement>(At(path));
    CTKMarkupBrush* pBrush = p ? MarkupDynamicCast<CTKMarkupBrush>(p->GetForeground()) : nullptr;
    return pBrush ? pBrush->GetColor() : 0xFFFFFFFF;
  }
  // Two buttons, the first taking a new style (which seals it), with an
  // empty trigger collection first when asked; null when the build failed.
  CTKMarkupStyle* StyleSealedOnTheFirstOfTwoButtons(bool emptyTriggersFirst) {
    // The pointer returned is borrowed. The style's creating reference goes to the first button
    // with SetValue, so the style stays valid only while that button, or someone who called
    // AddRef, holds it. Releasing root may therefore end its life.
    if (!Build(u"<StackPanel><Button/><Button/></StackPanel>")) return nullptr;
    CTKMarkupStyle* style = new CTKMarkupStyle();
    // The empty collection has to be in place before the button takes the style, so that a later
    // change can reach it through GetTriggers() and add to it without setting a property on the
    // sealed style.
    if (emptyTriggersFirst) style->SetValue(CTKMarkupStyle::m_pTriggersProperty, new CTKMarkupTriggerCollection());
    At({0})->SetValue(CTKMarkupInputElement::m_pStyleProperty, style);
    return style;
  }
};

// The style has no x:Key, so it is stored under its target type and applies to buttons that name
// no style. The argument must be a u"" literal, because the text is put together by joining
// adjacent literals.
#define IMPLICIT_BUTTON(w) u"<Style TargetType='Button'><Setter Property='Width' Value='" w u"'/></Style>"

// Each case: the markup, then the width expected at each path (-1: none).
struct WidthCase {
  const char* name;
  std::u16string markup;
  // Indexes count logical children only. A property element such as StackPanel.Resources takes no
  // index, wherever it stands among the children.
  std::vector<std::pair<std::vector<int>, int>> expected;
};

TEST_F(MarkupStyleResolution, WidthsFromStylesMatchTheNearestScopeWhereverItIsWritten) {
  // In the nested case, {0, 0} stands before its panel's resources and still gets 20, while {1}
  // lies outside that panel and gets the outer 40. In the explicit case, {0} expects -1 because
  // its keyed style sets only Height, and the implicit width of 40 is not merged in. The trigger
  // cases watch for IsMouseOver being False, which holds without any input, so 43 shows up
  // straight after the build.
  const WidthCase cases[] = {
      {"no style anywhere", u"<StackPanel><Button/><Button Width='3'/></StackPanel>", {{{0}, -1}, {{1}, 3}}},
      {"resources written after the children",
       u"<StackPanel><Button/><StackPanel.Resources>" IMPLICIT_BUTTON(u"40") u"</StackPanel.Resources></StackPanel>",
       {{{0}, 40}}},
      {"an ancestor's resources written after the subtree",
       u"<StackPanel><Border><StackPanel><Button/></StackPanel></Border>"
       u"<StackPanel.Resources>" IMPLICIT_BUTTON(u"41") u"</StackPanel.Resources></StackPanel>",
       {{{0, 0, 0}, 41}}},
      {"nested dictionaries: the nearest wins",
       u"<StackPanel><StackPanel.Resources>" IMPLICIT_BUTTON(
           u"40") u"</StackPanel.Resources>"
                  u"<StackPanel><Button/><StackPanel.Resources>" IMPLICIT_BUTTON(
                      u"20") u"</StackPanel.Resources></StackPanel>"
                             u"<Button/></StackPanel>",
       {{{0, 0}, 20}, {{1}, 40}}},
      {"a style's own resources style what is inside its element",
       u"<StackPanel><StackPanel.Resources><Style x:Key='p' TargetType='StackPanel'><Style.Resources>" IMPLICIT_BUTTON(
           u"42") u"</Style.Resources></Style></StackPanel.Resources>"
                  u"<StackPanel Style='{StaticResource p}'><Button/><Border><Button/></Border></StackPanel>"
                  u"<Button/></StackPanel>",
       {{{0, 0}, 42}, {{0, 1, 0}, 42}, {{1}, -1}}},
      {"content of a content control and a decorator",
       u"<StackPanel><StackPanel.Resources><Style TargetType='Border'><Setter Property='Width' Value='44'/></Style>"
       u"</StackPanel.Resources><Button><Border/></Button><Border><Border/></Border></StackPanel>",
       {{{0, 0}, 44}, {{1}, 44}, {{1, 0}, 44}}},
      {"an explicit style beside an implicit one",
       u"<StackPanel><StackPanel.Resources>" IMPLICIT_BUTTON(
           u"40") u"<Style x:Key='k' TargetType='Button'><Setter Property='Height' Value='1'/></Style>"
                  u"</StackPanel.Resources><Button Style='{StaticResource k}'/><Button/></StackPanel>",
       {{{0}, -1}, {{1}, 40}}},
      {"a trigger on at build time, through based-on styles only keyed",
       u"<StackPanel><StackPanel.Resources><Style x:Key='base' TargetType='Button'><Style.Triggers>"
       u"<Trigger Property='IsMouseOver' Value='False'><Trigger.Setters><Setter Property='Width' Value='43'/>"
       u"</Trigger.Setters></Trigger></Style.Triggers></Style>"
       u"<Style x:Key='d' TargetType='Button' BasedOn='{StaticResource base}'/>"
       u"</StackPanel.Resources><Border><Button Style='{StaticResource d}'/></Border><Button/></StackPanel>",
       {{{0, 0}, 43}, {{1}, -1}}},
      {"the same trigger beside an implicit style",
       u"<StackPanel><StackPanel.Resources>" IMPLICIT_BUTTON(
           u"40") u"<Style x:Key='base' TargetType='Button'><Style.Triggers>"
                  u"<Trigger Property='IsMouseOver' Value='False'><Trigger.Setters><Setter Property='Width' "
                  u"Value='43'/>"
                  u"</Trigger.Setters></Trigger></Style.Triggers></Style>"
                  u"<Style x:Key='d' TargetType='Button' BasedOn='{StaticResource base}'/>"
                  u"</StackPanel.Resources><Border><Button Style='{StaticResource d}'/></Border><Button/></StackPanel>",
       {{{0, 0}, 43}, {{1}, 40}}},
  };
  for (const WidthCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A case that fails to build is left out, so the width checks do not run against a tree that
    // is not there, and the remaining cases still get their turn.
    if (!Build(c.markup)) continue;
    for (const auto& [path, width] : c.expected) EXPECT_EQ(WidthAt(path), width) << "child " << path.back();
  }
}

TEST_F(MarkupStyleResolution, OnlyLiveDictionariesWithTypeKeysCount) {
  // The answer covers all live dictionaries in the process, not just this fixture's, so the test
  // relies on starting with none that hold type keys. A tree left alive by something that ran
  // earlier would show up here.
  EXPECT_FALSE(CTKMarkupResourceDictionary::AnyHoldsTypeKeys());
  Build(
      u"<StackPanel><StackPanel.Resources><Style x:Key='k' TargetType='Button'/></StackPanel.Resources></StackPanel>");
  EXPECT_FALSE(CTKMarkupResourceDictionary::AnyHoldsTypeKeys()) << "a keyed style is not found by type";
  // The next tree is assigned to root directly from Parse, so the current one has to be released
  // first or its reference would be lost.
  MarkupReleaseElement(root);
  // Both styles target Button and neither has a key, so they claim the same type key and Parse
  // returns null. The first style is valid by itself, which makes this a check that a build
  // abandoned halfway leaves no dictionary behind.
  root = ctx->Parse(u"<StackPanel><StackPanel.Resources>" IMPLICIT_BUTTON(u"1")
                        IMPLICIT_BUTTON(u"2") u"</StackPanel.Resources></StackPanel>");
  EXPECT_EQ(root, nullptr) << "the second style repeats the key";
  EXPECT_FALSE(CTKMarkupResourceDictionary::AnyHoldsTypeKeys()) << "the refused build released its dictionary";
  // Two different target types give one dictionary two type keys. The release further down must
  // undo whatever both of them added, not just one.
  Build(u"<StackPanel><StackPanel.Resources>" IMPLICIT_BUTTON(
      u"1") u"<Style TargetType='Border'/>"
            u"</StackPanel.Resources></StackPanel>");
  EXPECT_TRUE(CTKMarkupResourceDictionary::AnyHoldsTypeKeys());
  MarkupReleaseElement(root);
  // Clearing root keeps later code from using or releasing the tree a second time.
  root = nullptr;
  EXPECT_FALSE(CTKMarkupResourceDictionary::AnyHoldsTypeKeys());
}

TEST_F(MarkupStyleResolution, ElementsCountThemselvesWhileTheirStylesMayHaveTriggers) {
  // The trigger waits for IsMouseOver to be True, which does not happen here, so it stays off.
  // What is counted is that a style may trigger, not that a trigger is on. The derived style has
  // no triggers of its own and reaches them only through BasedOn.
  const std::u16string kTriggered =
      u"<Style x:Key='t' TargetType='Button'><Style.Triggers><Trigger Property='IsMouseOver' Value='True'>"
      u"<Trigger.Setters><Setter Property='Width' Value='1'/></Trigger.Setters></Trigger></Style.Triggers></Style>"
      u"<Style x:Key='plain' TargetType='Button'><Setter Property='Width' Value='2'/></Style>"
      u"<Style x:Key='derived' TargetType='Button' BasedOn='{StaticResource t}'/>";
  const struct {
    const char* name;
    std::u16string buttons;
    // The number is of elements, not of styles: two buttons sharing style t count 2, while one
    // button with derived beside one with plain counts 1.
    int counted;
  } cases[] = {
      {"no style", u"<Button/><Button/>", 0},
      {"a style without triggers", u"<Button Style='{StaticResource plain}'/><Button Style='{StaticResource plain}'/>",
       0},
      {"a style with triggers", u"<Button Style='{StaticResource t}'/><Button Style='{StaticResource t}'/>", 2},
      {"a style based on one with triggers",
       u"<Button Style='{StaticResource derived}'/><Button Style='{StaticResource plain}'/>", 1},
  };
  // The counter is shared by the whole process, so the cases compare differences from this
  // starting value instead of absolute numbers.
  const int before = CTKMarkupStyle::GetElementsThatMayTrigger();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Build(u"<StackPanel><StackPanel.Resources>" + kTriggered + u"</StackPanel.Resources>" + c.buttons +
          u"</StackPanel>");
    EXPECT_EQ(CTKMarkupStyle::GetElementsThatMayTrigger() - before, c.counted);
    // The release comes before the second check because an element must take itself off the count
    // when it goes. It also brings the next case back to the same starting value.
    MarkupReleaseElement(root);
    root = nullptr;
    EXPECT_EQ(CTKMarkupStyle::GetElementsThatMayTrigger(), before) << "released elements count no more";
  }
}

// A trigger that is on from the start: the mouse is over nothing.
CTKMarkupTriggerCollection* WidthTriggers(int nWidth) {
  // Every object created here is handed straight to its holder and not released, so the holder
  // takes over the creating reference. The caller receives the collection with one reference and
  // passes that on in the same way, usually to SetValue.
  CTKMarkupTrigger* trigger =
      new CTKMarkupTrigger(CTKMarkupInputElement::m_pIsMouseOverProperty, CTKMarkupBool::CreateBool(FALSE));
  CTKMarkupSetterColection* setters = new CTKMarkupSetterColection();
  setters->Add(new CTKMarkupSetter(CTKMarkupFrameworkElement::m_pWidthProperty, new CTKMarkupInt(nWidth)));
  trigger->SetValue(CTKMarkupTrigger::m_pSettersProperty, setters);
  CTKMarkupTriggerCollection* triggers = new CTKMarkupTriggerCollection();
  triggers->Add(trigger);
  return triggers;
}

// The ways a sealed style gains triggers.
const struct SealedStyleChange {
  const char* name;
  // Must be true for a change that goes through GetTriggers(), since that change needs a
  // collection to be there already. The other changes set a property of the style and need none.
  bool emptyTriggersFirst;
  // Runs after the style has been sealed and borrows the pointer, so it must not release the
  // style.
  void (*change)(CTKMarkupStyle* style);
} kSealedStyleChanges[] = {
      {"triggers set", false,
       [](CTKMarkupStyle* style) { style->SetValue(CTKMarkupStyle::m_pTriggersProperty, WidthTriggers(45)); }},
      {"a trigger added", true,
       [](CTKMarkupStyle* style) {
         // This collection is built only to obtain a finished trigger and is thrown away again.
         CTKMarkupTriggerCollection* more = WidthTriggers(45);
         CTKMarkupObject* trigger = more->GetItem(0);
         // GetItem hands out no reference of its own. Without this AddRef, releasing the
         // collection would take the trigger with it, and the Add below would be given a dead
         // object. The reference taken here is the one Add takes over.
         trigger->AddRef();
         more->Release();
         style->GetTriggers()->Add(trigger);
       }},
      {"a base with triggers", false,
       [](CTKMarkupStyle* style) {
         // The sealed style's own trigger property stays untouched. The triggers arrive one step
         // away, so whoever judges the style has to follow BasedOn as well.
         CTKMarkupStyle* base = new CTKMarkupStyle();
         base->SetValue(CTKMarkupStyle::m_pTriggersProperty, WidthTriggers(45));
         style->SetValue(CTKMarkupStyle::m_pBasedOnProperty, base);
       }},
};

TEST_F(MarkupStyleResolution, TriggersASealedStyleGainsAreAppliedByTheNextStylePass) {
  for (const auto& c : kSealedStyleChanges) {
    SCOPED_TRACE(c.name);
    CTKMarkupStyle* style = StyleSealedOnTheFirstOfTwoButtons(c.emptyTriggersFirst);
    if (!style) continue;
    // The starting point has to be clean: if something else alive could already trigger, the style
    // pass might have a reason to look at triggers that has nothing to do with the change being
    // tested. The assertion ends the whole test, not only this case.
    ASSERT_FALSE(CTKMarkupStyle::AnyElementMayTrigger()) << "nothing alive has triggers yet";
    c.change(style);
    // The button took its style before the change and is not given it again, so this pass is what
    // has to notice the new triggers. The width is read only afterwards.
    CTKMarkupInputElement::ApplyStyles(root);
    EXPECT_EQ(WidthAt({0}), 45);
    // The second button never took the style, so the pass must not spread the width to it.
    EXPECT_EQ(WidthAt({1}), -1);
    MarkupReleaseElement(root);
    root = nullptr;
    // Whatever the change did to make the pass look for triggers has to be undone when the style
    // dies. Otherwise the next case would fail its opening assertion.
    EXPECT_FALSE(CTKMarkupStyle::AnyElementMayTrigger()) << "the changed style is gone";
  }
}

// An element judges its style when it takes it: one that takes a style
// after the style gained triggers counts itself, as one whose style had
// them from the start does.
TEST_F(MarkupStyleResolution, AnElementTakingAStyleThatGainedTriggersCountsItself) {
  for (const auto& c : kSealedStyleChanges) {
    SCOPED_TRACE(c.name);
    CTKMarkupStyle* style = StyleSealedOnTheFirstOfTwoButtons(c.emptyTriggersFirst);
    if (!style) continue;
    // Taken after the first button has its style and before the change, so the difference below
    // covers both the change itself and the second button.
    const int before = CTKMarkupStyle::GetElementsThatMayTrigger();
    c.change(style);
    // SetValue takes over a reference, and the first button already owns the style's original one.
    // The second button needs one of its own, or the two would release the same reference.
    style->AddRef();
    At({1})->SetValue(CTKMarkupInputElement::m_pStyleProperty, style);
    // The difference is 1 and not 2: gaining triggers does not make the first button count itself
    // afterwards, since it judged the style when it took it.
    EXPECT_EQ(CTKMarkupStyle::GetElementsThatMayTrigger() - before, 1) << "the second button counts itself";
    CTKMarkupInputElement::ApplyStyles(root);
    // The first button is not in the count and still gets 45, so the style pass must not rely on
    // the element count alone to find work.
    EXPECT_EQ(WidthAt({0}), 45);
    EXPECT_EQ(WidthAt({1}), 45);
    MarkupReleaseElement(root);
    root = nullptr;
    EXPECT_EQ(CTKMarkupStyle::GetElementsThatMayTrigger(), before) << "released elements count no more";
  }
  // Unchanged, the style still has no triggers for the second button either.
  ASSERT_TRUE(Build(u"<StackPanel><Button/><Button/></StackPanel>"));
  // The control for the cases above: the same sharing of a sealed style between two buttons,
  // without any change to it, must leave nothing marked as able to trigger.
  CTKMarkupStyle* style = new CTKMarkupStyle();
  At({0})->SetValue(CTKMarkupInputElement::m_pStyleProperty, style);
  style->AddRef();
  At({1})->SetValue(CTKMarkupInputElement::m_pStyleProperty, style);
  EXPECT_FALSE(CTKMarkupStyle::AnyElementMayTrigger());
}

// Each case: the markup, then the background colour expected at each path.
struct BrushCase {
  const char* name;
  std::u16string markup;
  std::vector<std::pair<std::vector<int>, COLORREF>> expected;
};

TEST_F(MarkupStyleResolution, StaticResourcesComeFromTheNearestOpenElementAsItIsThen) {
  const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
  // Unlike implicit styles, a StaticResource is settled at the point where it is read, so writing
  // order matters. In the first case {0} is red because its attribute is read before its own
  // Border.Resources, while its child, read after them, is blue. In the last case Background
  // stands before Style, so the border itself finds red and only its child sees the style's blue.
  const BrushCase cases[] = {
      {"the innermost open element first",
       u"<StackPanel><StackPanel.Resources><SolidColorBrush x:Key='a' Color='Red'/></StackPanel.Resources>"
       u"<Border Background='{StaticResource a}'><Border.Resources><SolidColorBrush x:Key='a' Color='Blue'/>"
       u"</Border.Resources>"
       u"<Border Background='{StaticResource a}'/></Border><Border Background='{StaticResource a}'/></StackPanel>",
       {{{0}, red}, {{0, 0}, blue}, {{1}, red}}},
      {"resources an open element gains between two children",
       u"<StackPanel><StackPanel.Resources><SolidColorBrush x:Key='a' Color='Red'/>"
       u"<SolidColorBrush x:Key='b' Color='Red'/></StackPanel.Resources>"
       u"<StackPanel><Border Background='{StaticResource b}'/>"
       u"<StackPanel.Resources><SolidColorBrush x:Key='b' Color='Blue'/></StackPanel.Resources>"
       u"<Border Background='{StaticResource b}'/><Border><Border Background='{StaticResource b}'/></Border>"
       u"</StackPanel></StackPanel>",
       {{{0, 0}, red}, {{0, 1}, blue}, {{0, 2, 0}, blue}}},
      {"a style's resources while it is open",
       u"<StackPanel><StackPanel.Resources><SolidColorBrush x:Key='c' Color='Red'/>"
       u"<Style x:Key='s' TargetType='Border'><Style.Resources><SolidColorBrush x:Key='c' Color='Blue'/>"
       u"</Style.Resources><Setter Property='Background' Value='{StaticResource c}'/></Style>"
       u"</StackPanel.Resources><Border Style='{StaticResource s}'/><Border Background='{StaticResource c}'/>"
       u"</StackPanel>",
       {{{0}, blue}, {{1}, red}}},
      {"a style an element takes after a lookup of its own",
       u"<StackPanel><StackPanel.Resources><SolidColorBrush x:Key='c' Color='Red'/>"
       u"<Style x:Key='s' TargetType='Border'><Style.Resources><SolidColorBrush x:Key='c' Color='Blue'/>"
       u"</Style.Resources></Style></StackPanel.Resources>"
       u"<Border Background='{StaticResource c}' Style='{StaticResource s}'>"
       u"<Border Background='{StaticResource c}'/></Border></StackPanel>",
       {{{0}, red}, {{0, 0}, blue}}},
  };
  for (const BrushCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (!Build(c.markup)) continue;
    for (const auto& [path, colour] : c.expected) EXPECT_EQ(BackgroundAt(path), colour) << "child " << path.back();
  }
}

// The same keys searched again and again, with a nearer definition coming
// and going between the searches: every answer is the one the nearest open
// element gives at the time of the search.
TEST_F(MarkupStyleResolution, RepeatedStaticResourcesFollowTheNearestDefinition) {
  const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
// Leaves both the panel and its resources open, so a case can add further resources before it
// closes them. Each case must supply the closing tags itself.
#define ROOT_RED u"<StackPanel><StackPanel.Resources><SolidColorBrush x:Key='a' Color='Red'/>"
// A border without children, so each use takes exactly one child index in its panel.
#define USE_A u"<Border Background='{StaticResource a}'/>"
  // The uses before and after a nearer definition matter as much as those inside it: they fill and
  // then recheck the answer for the same key. In the case with Tag, the first search happens
  // before the style is taken and the one for Background after it, so {1} is blue. In the case
  // with key x, the path {0, 1, 0, 0} goes through the button to its content, the border written
  // inside the dictionary right after the blue brush.
  const BrushCase cases[] = {
      {"a nearer dictionary in a property element, then gone",
       ROOT_RED u"</StackPanel.Resources>" USE_A USE_A
       u"<StackPanel><StackPanel.Resources><SolidColorBrush x:Key='a' Color='Blue'/></StackPanel.Resources>" USE_A
       u"<Border>" USE_A u"</Border></StackPanel>" USE_A u"</StackPanel>",
       {{{0}, red}, {{1}, red}, {{2, 0}, blue}, {{2, 1, 0}, blue}, {{3}, red}}},
      {"a nearer dictionary closed inside an element without one",
       ROOT_RED u"</StackPanel.Resources><StackPanel>" USE_A
       u"<StackPanel><StackPanel.Resources><SolidColorBrush x:Key='a' Color='Blue'/></StackPanel.Resources>" USE_A
       u"</StackPanel>" USE_A u"</StackPanel></StackPanel>",
       {{{0, 0}, red}, {{0, 1, 0}, blue}, {{0, 2}, red}}},
      {"resources the element around gains between two searches",
       ROOT_RED u"</StackPanel.Resources><StackPanel>" USE_A
       u"<StackPanel.Resources><SolidColorBrush x:Key='a' Color='Blue'/></StackPanel.Resources>" USE_A
       u"<Border>" USE_A u"</Border></StackPanel>" USE_A u"</StackPanel>",
       {{{0, 0}, red}, {{0, 1}, blue}, {{0, 2, 0}, blue}, {{1}, red}}},
      {"a nearer dictionary through a style taken by an attribute",
       ROOT_RED u"<Style x:Key='s' TargetType='Border'><Style.Resources><SolidColorBrush x:Key='a' Color='Blue'/>"
       u"</Style.Resources></Style></StackPanel.Resources>" USE_A
       u"<Border Style='{StaticResource s}'>" USE_A u"</Border>" USE_A u"</StackPanel>",
       {{{0}, red}, {{1, 0}, blue}, {{2}, red}}},
      {"a style the innermost element takes between two searches of its own",
       ROOT_RED u"<Style x:Key='s' TargetType='Border'><Style.Resources><SolidColorBrush x:Key='a' Color='Blue'/>"
       u"</Style.Resources></Style></StackPanel.Resources>" USE_A
       u"<Border Tag='{StaticResource a}' Style='{StaticResource s}' Background='{StaticResource a}'/>" USE_A
       u"</StackPanel>",
       {{{0}, red}, {{1}, blue}, {{2}, red}}},
      {"a based-on style searched inside the dictionary being written",
       ROOT_RED u"<Style x:Key='base' TargetType='Border'><Setter Property='Background' Value='Red'/></Style>"
       u"</StackPanel.Resources><Border Style='{StaticResource base}'/>"
       u"<StackPanel><StackPanel.Resources><Style x:Key='base' TargetType='Border'>"
       u"<Setter Property='Background' Value='Blue'/></Style>"
       u"<Style x:Key='d' TargetType='Border' BasedOn='{StaticResource base}'/></StackPanel.Resources>"
       u"<Border Style='{StaticResource d}'/></StackPanel><Border Style='{StaticResource base}'/></StackPanel>",
       {{{0}, red}, {{1, 0}, blue}, {{2}, red}}},
      {"a key searched inside the dictionary that has just defined it",
       ROOT_RED u"</StackPanel.Resources><StackPanel>" USE_A
       u"<StackPanel><StackPanel.Resources><SolidColorBrush x:Key='a' Color='Blue'/>"
       u"<Border x:Key='x' Background='{StaticResource a}'/></StackPanel.Resources>"
       u"<Button Content='{StaticResource x}'/></StackPanel></StackPanel></StackPanel>",
       {{{0, 0}, red}, {{0, 1, 0, 0}, blue}}},
      {"keys written with the escape and without",
       ROOT_RED u"</StackPanel.Resources>" USE_A u"<Border Background='{StaticResource {}a}'/>"
       u"<Border><Border.Resources><SolidColorBrush x:Key='a' Color='Blue'/></Border.Resources>"
       u"<Border Background='{StaticResource {}a}'/></Border></StackPanel>",
       {{{0}, red}, {{1}, red}, {{2, 0}, blue}}},
  };
#undef ROOT_RED
#undef USE_A
  for (const BrushCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (!Build(c.markup)) continue;
    // The colours are read once the tree is complete, when all the panels are closed. They still
    // show what each search found while its surroundings were open.
    for (const auto& [path, colour] : c.expected) EXPECT_EQ(BackgroundAt(path), colour) << "child " << path.back();
  }
}

// Text elements are levels of the search too: a span's own resources, and
// those of the style it takes, hide the ones around it while it is open.
TEST_F(MarkupStyleResolution, StaticResourcesComeFromAnOpenTextElementsResourcesAndStyle) {
  // Green is RGB(0, 128, 0) because that is the value of the named colour; full green, 255, has
  // the name Lime.
  const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255), green = RGB(0, 128, 0);
  if (!Build(u"<StackPanel><StackPanel.Resources><SolidColorBrush x:Key='a' Color='Red'/>"
             u"<Style x:Key='s' TargetType='Span'><Style.Resources><SolidColorBrush x:Key='a' Color='Green'/>"
             u"</Style.Resources></Style></StackPanel.Resources>"
             u"<TextBlock><Bold Foreground='{StaticResource a}'>1</Bold>"
             u"<Span><Span.Resources><SolidColorBrush x:Key='a' Color='Blue'/></Span.Resources>"
             u"<Bold Foreground='{StaticResource a}'>2</Bold></Span>"
             u"<Bold Foreground='{StaticResource a}'>3</Bold>"
             u"<Span Style='{StaticResource s}'><Bold Foreground='{StaticResource a}'>4</Bold></Span>"
             u"<Bold Foreground='{StaticResource a}'>5</Bold></TextBlock></StackPanel>"))
    return;
  // The text block's inlines, and a span's, are the children of its inline collection.
  const std::pair<std::vector<int>, COLORREF> expected[] = {{{0, 0, 0}, red},
                                                            {{0, 0, 1, 0, 0}, blue},
                                                            {{0, 0, 2}, red},
                                                            {{0, 0, 3, 0, 0}, green},
                                                            {{0, 0, 4}, red}};
  // In these paths the first index is the text block, the second its inline collection and the
  // third the inline, so path[2] names the inline. {0, 0, 3, 0, 0} goes on through the fourth
  // inline's own collection to the bold text inside the span.
  for (const auto& [path, colour] : expected) EXPECT_EQ(ForegroundAt(path), colour) << "inline " << path[2];
}

// Keys whose text falls into one set of the builder's kept answers, more
// of them than a set holds, used in turn row after row, with a nearer
// definition of one of them for a while: each search finds its own key's
// resource at the nearest level.
TEST_F(MarkupStyleResolution, KeysSharingASetOfTheKeptAnswersFindTheirOwnResources) {
  // Keys of one length, which only their text tells apart.
  std::vector<std::u16string> keys;
  // k1000 is the first candidate and matches itself, so it is the first key collected. Stopping
  // below 10000 keeps each key at five characters, the length passed to ResourceCacheSet. Two keys
  // more than a set has ways means that they cannot all be kept at once.
  for (int i = 1000; keys.size() < CTKMarkupBuilder::kResourceCacheWays + 2 && i < 10000; i++) {
    std::string k = "k" + std::to_string(i);
    std::u16string key(k.begin(), k.end());
    if (CTKMarkupBuilder::ResourceCacheSet(key.c_str(), 5) == CTKMarkupBuilder::ResourceCacheSet(u"k1000", 5))
      keys.push_back(key);
  }
  // The search above can run out of candidates before it has enough. The test would then no longer
  // overfill a set, so it stops here instead of passing without proving anything.
  ASSERT_EQ(keys.size(), CTKMarkupBuilder::kResourceCacheWays + 2u);
  // Each key gets a colour of its own, (10, 200, 3) for the first and (30, 190, 4) for the second,
  // so an answer that belongs to another key shows up as a wrong colour.
  auto colour = [](size_t i) { return static_cast<COLORREF>(RGB(10 + i * 20, 200 - i * 10, 3 + i)); };
  // COLORREF keeps red in its lowest byte while the markup writes red first, so the parts are
  // taken out one by one. RGB(10, 200, 3) becomes #0AC803.
  auto hex = [](COLORREF c) {
    char text[16];
    std::snprintf(text, sizeof(text), "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return std::u16string(text, text + std::strlen(text));
  };
  auto use = [](const std::u16string& key) { return u"<Border Background='{StaticResource " + key + u"}'/>"; };
  const COLORREF nearer = RGB(1, 2, 250);
  std::u16string text = u"<StackPanel><StackPanel.Resources>";
  for (size_t i = 0; i < keys.size(); i++)
    text += u"<SolidColorBrush x:Key='" + keys[i] + u"' Color='" + hex(colour(i)) + u"'/>";
  // Three rounds of every key, each from a panel of its own below the
  // resources (a search from a child of the element holding them reads it
  // again); the second round inside a panel that defines the third key again.
  const int n = static_cast<int>(keys.size());
  text += u"</StackPanel.Resources><StackPanel>";
  struct Use {
    std::vector<int> path;
    int key;
    COLORREF colour;
  };
  std::vector<Use> expected;
  // Going through the keys in the same order each round means that a key comes up again only after
  // all the others have been searched, which is more than one set can hold.
  for (int round = 0; round < 3; round++) {
    // Two panels are opened: the outer one holds the nearer definition, and the inner one, without
    // resources, holds the uses. Only keys[2] is redefined, so the other keys must still be found
    // past this dictionary. In the third round, with both panels closed, keys[2] must give its
    // first colour again.
    if (round == 1)
      text += u"<StackPanel><StackPanel.Resources><SolidColorBrush x:Key='" + keys[2] + u"' Color='" +
              hex(nearer) + u"'/></StackPanel.Resources><StackPanel>";
    for (int i = 0; i < n; i++) {
      text += use(keys[static_cast<size_t>(i)]);
      // The first round fills children 0 to n - 1 of the shared panel, the second round's panel is
      // child n, and its uses sit one panel deeper. The third round therefore starts at n + 1.
      if (round == 1) expected.push_back({{0, n, 0, i}, i, i == 2 ? nearer : colour(static_cast<size_t>(i))});
      else expected.push_back({{0, round == 0 ? i : n + 1 + i}, i, colour(static_cast<size_t>(i))});
    }
    if (round == 1) text += u"</StackPanel></StackPanel>";
  }
  text += u"</StackPanel></StackPanel>";
  if (!Build(text)) return;
  for (const Use& u : expected)
    EXPECT_EQ(BackgroundAt(u.path), u.colour)
        << Narrow(keys[static_cast<size_t>(u.key)]) << (u.path.size() > 2 ? " in the nearer panel" : "");
}

// Keys found among many resources and among few, with keys whose text
// hashes the same ("Ab" and "BA") and a missing key that hashes like a
// present one.
TEST_F(MarkupStyleResolution, StaticResourcesAreFoundByTheirWholeKeyInLargeAndSmallDictionaries) {
  // The largest index used is 39, which gives (195, 138, 46), so no part leaves the range of a
  // byte and the colours stay distinct.
  auto colour = [](int i) { return static_cast<COLORREF>(RGB(i * 5, 255 - i * 3, 7 + i)); };
  auto brush = [&](const std::u16string& key, int i) {
    char text[16];
    COLORREF c = colour(i);
    std::snprintf(text, sizeof(text), "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    std::u16string hex(text, text + std::strlen(text));
    return u"<SolidColorBrush x:Key='" + key + u"' Color='" + hex + u"'/>";
  };
  // The same checks run on a dictionary of 3 and one of 40, so that a lookup which treats small
  // and large dictionaries differently is covered both ways.
  for (int count : {3, 40}) {
    SCOPED_TRACE(count);
    std::vector<std::u16string> keys = {u"Ab", u"BA"};
    // Starts at 2 because the two fixed keys hold places 0 and 1, which keeps the number in a
    // key's name equal to its index.
    for (int i = 2; i < count; i++) {
      std::string k = "key" + std::to_string(i);
      keys.emplace_back(k.begin(), k.end());
    }
    std::u16string text = u"<StackPanel><StackPanel.Resources>";
    for (size_t i = 0; i < keys.size(); i++) text += brush(keys[i], static_cast<int>(i));
    text += u"</StackPanel.Resources>";
    // Used in reverse order, each from inside a border of its own.
    for (size_t i = keys.size(); i-- > 0;) text += u"<Border><Border Background='{StaticResource " + keys[i] + u"}'/></Border>";
    text += u"</StackPanel>";
    if (!Build(text)) continue;
    for (size_t i = 0; i < keys.size(); i++) {
      // The uses were written last key first, so the child index counts backwards: with 3 keys,
      // key 0 is at child 2 and key 2 at child 0.
      int child = static_cast<int>(keys.size() - 1 - i);
      EXPECT_EQ(BackgroundAt({child, 0}), colour(static_cast<int>(i))) << Narrow(keys[i]);
    }
    // Ab is present and BA is not, so a lookup that compared hashes without comparing the text
    // would return Ab's brush instead of failing.
    std::u16string missing = u"<StackPanel><StackPanel.Resources>" + brush(u"Ab", 0) + brush(u"key5", 1) +
                             u"</StackPanel.Resources><Border Background='{StaticResource BA}'/></StackPanel>";
    // Thirty more resources make the dictionary a large one. Their names are "more" followed by
    // the digits of the existing keys, as in more10, so none of them is BA. keys has entries up to
    // 39 only when count is 40, which is why the condition guards the loop.
    if (count == 40)
      for (int i = 10; i < 40; i++) missing.insert(missing.find(u"</StackPanel.Resources>"), brush(u"more" + keys[i].substr(3), i));
    const std::string head = "Cannot find resource named 'BA'. Resource names are case sensitive.";
    // Only the start of the message is compared, so anything the builder adds after it does not
    // matter here.
    EXPECT_EQ(BuildError(missing.c_str()).substr(0, head.size()), head);
  }
}

// A trigger that switches on when the mouse comes over the element.
CTKMarkupTriggerCollection* MouseOverWidthTriggers(int nWidth) {
  // The condition is the opposite of the one in WidthTriggers: the trigger stays off until
  // IsMouseOver is set to TRUE, so a width can only come from that change. References are passed
  // on in the same way, and the caller gets one for the collection.
  CTKMarkupTrigger* trigger =
      new CTKMarkupTrigger(CTKMarkupInputElement::m_pIsMouseOverProperty, CTKMarkupBool::CreateBool(TRUE));
  CTKMarkupSetterColection* setters = new CTKMarkupSetterColection();
  setters->Add(new CTKMarkupSetter(CTKMarkupFrameworkElement::m_pWidthProperty, new CTKMarkupInt(nWidth)));
  trigger->SetValue(CTKMarkupTrigger::m_pSettersProperty, setters);
  CTKMarkupTriggerCollection* triggers = new CTKMarkupTriggerCollection();
  triggers->Add(trigger);
  return triggers;
}

// An element in no tree yet (as while it is built) switches its style's
// triggers on when a property they watch is set, whether the style had them
// when the element took it or gained them after it was sealed; with a style
// that has none the value is only kept.
TEST_F(MarkupStyleResolution, ASetOnAnElementInNoTreeSwitchesOnTheTriggersItsStyleHasOrGains) {
  const struct {
    const char* name;
    // Works on the style before the button takes it, while it is not yet sealed; after works on
    // the same style once it is sealed. Either may do nothing.
    void (*before)(CTKMarkupStyle* style);
    void (*after)(CTKMarkupStyle* style);
    // Each case with a trigger uses a different width, so the number shows whose setter was
    // applied; -1 stands for none.
    int width;
  } cases[] = {
      {"a style with a trigger",
       [](CTKMarkupStyle* style) { style->SetValue(CTKMarkupStyle::m_pTriggersProperty, MouseOverWidthTriggers(45)); },
       [](CTKMarkupStyle*) {}, 45},
      {"a trigger added after sealing",
       [](CTKMarkupStyle* style) {
         // Puts an empty collection in place while the style is still open, because the step after
         // sealing adds to the one GetTriggers() returns.
         style->SetValue(CTKMarkupStyle::m_pTriggersProperty, new CTKMarkupTriggerCollection());
       },
       [](CTKMarkupStyle* style) {
         CTKMarkupTriggerCollection* more = MouseOverWidthTriggers(46);
         CTKMarkupObject* trigger = more->GetItem(0);
         // Keeps the trigger alive past the release of its temporary collection; Add then takes
         // over this reference.
         trigger->AddRef();
         more->Release();
         style->GetTriggers()->Add(trigger);
       },
       46},
      {"a base with a trigger after sealing", [](CTKMarkupStyle*) {},
       [](CTKMarkupStyle* style) {
         CTKMarkupStyle* base = new CTKMarkupStyle();
         base->SetValue(CTKMarkupStyle::m_pTriggersProperty, MouseOverWidthTriggers(47));
         style->SetValue(CTKMarkupStyle::m_pBasedOnProperty, base);
       },
       47},
      {"a style without triggers", [](CTKMarkupStyle*) {}, [](CTKMarkupStyle*) {}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The button is created on its own and never joins root, so the test owns it and has to
    // release it itself.
    CTKMarkupInputElement* button =
        MarkupDynamicCast<CTKMarkupInputElement>(ctx->CreateObject(CTKMarkupButton::GetMarkupClass()));
    ASSERT_NE(button, nullptr);
    CTKMarkupStyle* style = new CTKMarkupStyle();
    c.before(style);
    button->SetValue(CTKMarkupInputElement::m_pStyleProperty, style);  // seals it
    c.after(style);
    // No style pass follows, so setting the property has to switch the trigger on by itself. This
    // must come after both changes to the style, or the gained triggers would not be there to
    // react.
    button->SetValue(CTKMarkupInputElement::m_pIsMouseOverProperty, CTKMarkupBool::CreateBool(TRUE));
    CTKMarkupInt* width = MarkupDynamicCast<CTKMarkupInt>(button->GetValue(CTKMarkupFrameworkElement::m_pWidthProperty));
    EXPECT_EQ(width ? width->GetValue() : -1, c.width);
    CTKMarkupBool* over = MarkupDynamicCast<CTKMarkupBool>(button->GetValue(CTKMarkupInputElement::m_pIsMouseOverProperty));
    // Checked in all the cases, since the value must be stored whether or not a trigger watches
    // it.
    EXPECT_TRUE(over && over->GetValue());
    MarkupReleaseElement(button);
  }
}

}  // namespace
