// The explicit registration step of the markup type descriptors. Every
// descriptor accessor runs it first, so the descriptors exist before any use
// whatever order the program's static initialisers run in; the table order
// is fixed, and properties are registered later, base types first, by
// CTKMarkupType::EnsureRegistered (store indexes stay dense).
#include <mutex>

#include "toolkit/markup/markupbuilder.h"
#include "toolkit/markup/markupconverters.h"
#include "toolkit/markup/markupelements.h"
#include "toolkit/markup/markupinput.h"
#include "toolkit/markup/markupobject.h"
#include "toolkit/markup/markupscrollviewer.h"
#include "toolkit/markup/markupstyle.h"
#include "toolkit/markup/markuptext.h"

// Builds one descriptor object for each markup class and parks it in that class's static
// s_pMarkupType pointer. A markup object's constructor enters through
// MarkupRegisterTypesForNewObject, a descriptor accessor through MarkupRegisterTypesOnce; both end
// in a single std::call_once body that fills the whole table in one go. Bases are given as
// accessor functions rather than pointers, so a row can name a base whose own row comes further
// down. This atomic flag turns true once every pointer has been assigned, and the thread-local
// flag below lets the building thread create descriptors without entering the call_once again.
std::atomic<bool> g_bMarkupTypesRegistered{false};

namespace {
// Set while this thread makes the table: the descriptors it makes are
// markup objects, whose constructor must not wait for the table.
thread_local bool t_bMakingTypeTable = false;
}  // namespace

// Gate for code that runs while an object is being constructed. On the thread that is filling the
// table it returns at once, because entering the same call_once from inside its own body would
// deadlock. The flag is per thread, so another thread creating a markup object at that moment
// still goes on to MarkupRegisterTypesOnce and waits there for the complete table.
void MarkupRegisterTypesForNewObject() {
  if (!t_bMakingTypeTable) MarkupRegisterTypesOnce();
}

// After the first successful run this costs only the check inside std::call_once, so callers may
// call it as often as they like. When it returns normally, the s_pMarkupType pointers assigned
// below are set and visible to the calling thread.
void MarkupRegisterTypesOnce() {
  // Another thread asking meanwhile waits until the whole table is made. The
  // body only stores the accessors, it never calls one, so it cannot
  // re-enter itself.
  static std::once_flag once;
  // Each row passes five arguments: a short name or null, the class name, a creation function, the
  // accessor of the base class, and a function that registers the class's own properties, or null
  // when it adds none. The descriptors come from plain new and nothing here deletes them; the
  // static pointers hold them from then on.
  std::call_once(once, [] {
    // Must come before the first new: every CTKMarkupType created below is itself a markup object,
    // and its constructor would otherwise come back into this call_once.
    t_bMakingTypeTable = true;
    // At this point no descriptor exists yet, not even the one for CTKMarkupObject that this row
    // names as its base. That works because only the address of GetMarkupClass is taken here;
    // calling it would need the table that is still being made.
    CTKMarkupDependencyProperty::s_pMarkupType =
        new CTKMarkupType(nullptr, u"CTKMarkupDependencyProperty", &CTKMarkupDependencyProperty::CreateMarkupObject,
                          &CTKMarkupObject::GetMarkupClass, nullptr);
    // The descriptor that describes descriptors. Its pointer is assigned only after its
    // constructor has returned, so neither this construction nor the one before it can find a
    // CTKMarkupType descriptor in place.
    CTKMarkupType::s_pMarkupType = new CTKMarkupType(nullptr, u"CTKMarkupType", &CTKMarkupType::CreateMarkupObject,
                                                     &CTKMarkupObject::GetMarkupClass, nullptr);
    // The root of the hierarchy and the only row with a null base accessor, so a walk from any
    // class towards its bases ends here. Properties registered by this class are shared by
    // everything else in the table.
    CTKMarkupObject::s_pMarkupType =
        new CTKMarkupType(nullptr, u"CTKMarkupObject", &CTKMarkupObject::CreateMarkupObject, nullptr,
                          &CTKMarkupObject::RegisterMarkupDependencyProperties);
    // The plain value classes that follow hang directly under CTKMarkupObject and have no property
    // function, so the only registered properties they can have are the inherited ones.
    CTKMarkupInt::s_pMarkupType = new CTKMarkupType(nullptr, u"CTKMarkupInt", &CTKMarkupInt::CreateMarkupObject,
                                                    &CTKMarkupObject::GetMarkupClass, nullptr);
    CTKMarkupDouble::s_pMarkupType = new CTKMarkupType(
        nullptr, u"CTKMarkupDouble", &CTKMarkupDouble::CreateMarkupObject, &CTKMarkupObject::GetMarkupClass, nullptr);
    CTKMarkupEnum::s_pMarkupType = new CTKMarkupType(nullptr, u"CTKMarkupEnum", &CTKMarkupEnum::CreateMarkupObject,
                                                     &CTKMarkupObject::GetMarkupClass, nullptr);
    CTKMarkupBool::s_pMarkupType = new CTKMarkupType(nullptr, u"CTKMarkupBool", &CTKMarkupBool::CreateMarkupObject,
                                                     &CTKMarkupObject::GetMarkupClass, nullptr);
    CTKMarkupColor::s_pMarkupType = new CTKMarkupType(u"Color", u"CTKMarkupColor", &CTKMarkupColor::CreateMarkupObject,
                                                      &CTKMarkupObject::GetMarkupClass, nullptr);
    CTKMarkupString::s_pMarkupType = new CTKMarkupType(
        nullptr, u"CTKMarkupString", &CTKMarkupString::CreateMarkupObject, &CTKMarkupObject::GetMarkupClass, nullptr);
    // Common base of the inline, setter, trigger, gradient stop and definition collections further
    // down. A class counts as a collection by base only if its row names this accessor or one that
    // leads to it.
    CTKMarkupCollection::s_pMarkupType =
        new CTKMarkupType(nullptr, u"CTKMarkupCollection", &CTKMarkupCollection::CreateMarkupObject,
                          &CTKMarkupObject::GetMarkupClass, nullptr);
    // Despite the name, the base is CTKMarkupObject and not CTKMarkupCollection, so a test that
    // follows the base chain does not find a collection here.
    CTKMarkupDoubleCollection::s_pMarkupType =
        new CTKMarkupType(u"DoubleCollection", u"CTKMarkupDoubleCollection",
                          &CTKMarkupDoubleCollection::CreateMarkupObject, &CTKMarkupObject::GetMarkupClass, nullptr);
    // Start of the text content branch. Its base, CTKMarkupInputElement, gets its row much later,
    // which is one of the places where the accessor instead of a pointer matters.
    CTKMarkupFrameworkContentElement::s_pMarkupType =
        new CTKMarkupType(u"FrameworkContentElement", u"CTKMarkupFrameworkContentElement",
                          &CTKMarkupFrameworkContentElement::CreateMarkupObject, &CTKMarkupInputElement::GetMarkupClass,
                          &CTKMarkupFrameworkContentElement::RegisterMarkupDependencyProperties);
    CTKMarkupTextElement::s_pMarkupType = new CTKMarkupType(
        u"TextElement", u"CTKMarkupTextElement", &CTKMarkupTextElement::CreateMarkupObject,
        &CTKMarkupFrameworkContentElement::GetMarkupClass, &CTKMarkupTextElement::RegisterMarkupDependencyProperties);
    // Has a property function but no short name: it is a link in the chain that gives its
    // properties to runs, spans and inline containers.
    CTKMarkupInline::s_pMarkupType =
        new CTKMarkupType(nullptr, u"CTKMarkupInline", &CTKMarkupInline::CreateMarkupObject,
                          &CTKMarkupTextElement::GetMarkupClass, &CTKMarkupInline::RegisterMarkupDependencyProperties);
    CTKMarkupRun::s_pMarkupType =
        new CTKMarkupType(u"Run", u"CTKMarkupRun", &CTKMarkupRun::CreateMarkupObject, &CTKMarkupInline::GetMarkupClass,
                          &CTKMarkupRun::RegisterMarkupDependencyProperties);
    // Sits below CTKMarkupRun, not directly below CTKMarkupInline. Following the bases gives Run,
    // Inline, TextElement, so a check for Run also matches a line break; code that must tell them
    // apart has to look for the line break first.
    CTKMarkupLineBreak::s_pMarkupType =
        new CTKMarkupType(u"LineBreak", u"CTKMarkupLineBreak", &CTKMarkupLineBreak::CreateMarkupObject,
                          &CTKMarkupRun::GetMarkupClass, nullptr);
    CTKMarkupInlineCollection::s_pMarkupType =
        new CTKMarkupType(nullptr, u"CTKMarkupInlineCollection", &CTKMarkupInlineCollection::CreateMarkupObject,
                          &CTKMarkupCollection::GetMarkupClass, nullptr);
    // Adds no properties of its own but is the shared base of Bold, Hyperlink, Italic and
    // Underline, so a check for Span covers those four as well.
    CTKMarkupSpan::s_pMarkupType = new CTKMarkupType(u"Span", u"CTKMarkupSpan", &CTKMarkupSpan::CreateMarkupObject,
                                                     &CTKMarkupInline::GetMarkupClass, nullptr);
    CTKMarkupBold::s_pMarkupType = new CTKMarkupType(u"Bold", u"CTKMarkupBold", &CTKMarkupBold::CreateMarkupObject,
                                                     &CTKMarkupSpan::GetMarkupClass, nullptr);
    // The one class below Span that registers properties of its own; Bold, Italic and Underline
    // pass null and differ from Span only by their class.
    CTKMarkupHyperlink::s_pMarkupType =
        new CTKMarkupType(u"Hyperlink", u"CTKMarkupHyperlink", &CTKMarkupHyperlink::CreateMarkupObject,
                          &CTKMarkupSpan::GetMarkupClass, &CTKMarkupHyperlink::RegisterMarkupDependencyProperties);
    CTKMarkupItalic::s_pMarkupType = new CTKMarkupType(
        u"Italic", u"CTKMarkupItalic", &CTKMarkupItalic::CreateMarkupObject, &CTKMarkupSpan::GetMarkupClass, nullptr);
    CTKMarkupUnderline::s_pMarkupType =
        new CTKMarkupType(u"Underline", u"CTKMarkupUnderline", &CTKMarkupUnderline::CreateMarkupObject,
                          &CTKMarkupSpan::GetMarkupClass, nullptr);
    // A sibling of Span and Run directly under Inline, so neither a check for Span nor one for Run
    // matches it.
    CTKMarkupInlineUIContainer::s_pMarkupType =
        new CTKMarkupType(u"InlineUIContainer", u"CTKMarkupInlineUIContainer",
                          &CTKMarkupInlineUIContainer::CreateMarkupObject, &CTKMarkupInline::GetMarkupClass, nullptr);
    CTKMarkupObjectProperty::s_pMarkupType =
        new CTKMarkupType(nullptr, u"CTKMarkupObjectProperty", &CTKMarkupObjectProperty::CreateMarkupObject,
                          &CTKMarkupObject::GetMarkupClass, nullptr);
    CTKMarkupColorKey::s_pMarkupType =
        new CTKMarkupType(nullptr, u"CTKMarkupColorKey", &CTKMarkupColorKey::CreateMarkupObject,
                          &CTKMarkupObject::GetMarkupClass, nullptr);
    CTKMarkupBrushKey::s_pMarkupType =
        new CTKMarkupType(nullptr, u"CTKMarkupBrushKey", &CTKMarkupBrushKey::CreateMarkupObject,
                          &CTKMarkupObject::GetMarkupClass, nullptr);
    // Based on CTKMarkupObject rather than CTKMarkupCollection, so code that handles collections
    // through their common base does not reach dictionaries.
    CTKMarkupResourceDictionary::s_pMarkupType =
        new CTKMarkupType(nullptr, u"CTKMarkupResourceDictionary", &CTKMarkupResourceDictionary::CreateMarkupObject,
                          &CTKMarkupObject::GetMarkupClass, nullptr);
    CTKMarkupSetter::s_pMarkupType =
        new CTKMarkupType(u"Setter", u"CTKMarkupSetter", &CTKMarkupSetter::CreateMarkupObject,
                          &CTKMarkupObject::GetMarkupClass, &CTKMarkupSetter::RegisterMarkupDependencyProperties);
    CTKMarkupSetterColection::s_pMarkupType =
        new CTKMarkupType(nullptr, u"CTKMarkupSetterColection", &CTKMarkupSetterColection::CreateMarkupObject,
                          &CTKMarkupCollection::GetMarkupClass, nullptr);
    CTKMarkupStyle::s_pMarkupType =
        new CTKMarkupType(u"Style", u"CTKMarkupStyle", &CTKMarkupStyle::CreateMarkupObject,
                          &CTKMarkupObject::GetMarkupClass, &CTKMarkupStyle::RegisterMarkupDependencyProperties);
    CTKMarkupTrigger::s_pMarkupType =
        new CTKMarkupType(u"Trigger", u"CTKMarkupTrigger", &CTKMarkupTrigger::CreateMarkupObject,
                          &CTKMarkupObject::GetMarkupClass, &CTKMarkupTrigger::RegisterMarkupDependencyProperties);
    CTKMarkupTriggerCollection::s_pMarkupType =
        new CTKMarkupType(nullptr, u"CTKMarkupTriggerCollection", &CTKMarkupTriggerCollection::CreateMarkupObject,
                          &CTKMarkupCollection::GetMarkupClass, nullptr);
    // The point where the two element branches meet: text content comes here through
    // CTKMarkupFrameworkContentElement and visual elements through CTKMarkupVisual. A property
    // registered at this level therefore exists on a Run as well as on a Button.
    CTKMarkupInputElement::s_pMarkupType =
        new CTKMarkupType(nullptr, u"CTKMarkupInputElement", &CTKMarkupInputElement::CreateMarkupObject,
                          &CTKMarkupObject::GetMarkupClass, &CTKMarkupInputElement::RegisterMarkupDependencyProperties);
    CTKMarkupFrameworkElement::s_pMarkupType = new CTKMarkupType(
        u"FrameworkElement", u"CTKMarkupFrameworkElement", &CTKMarkupFrameworkElement::CreateMarkupObject,
        &CTKMarkupUIElement::GetMarkupClass, &CTKMarkupFrameworkElement::RegisterMarkupDependencyProperties);
    // Has no short name and no properties; it exists in the table as the common base of the solid
    // colour and linear gradient brushes, which each register their own.
    CTKMarkupBrush::s_pMarkupType = new CTKMarkupType(nullptr, u"CTKMarkupBrush", &CTKMarkupBrush::CreateMarkupObject,
                                                      &CTKMarkupObject::GetMarkupClass, nullptr);
    CTKMarkupSolidColorBrush::s_pMarkupType = new CTKMarkupType(
        u"SolidColorBrush", u"CTKMarkupSolidColorBrush", &CTKMarkupSolidColorBrush::CreateMarkupObject,
        &CTKMarkupBrush::GetMarkupClass, &CTKMarkupSolidColorBrush::RegisterMarkupDependencyProperties);
    CTKMarkupPoint::s_pMarkupType = new CTKMarkupType(nullptr, u"CTKMarkupPoint", &CTKMarkupPoint::CreateMarkupObject,
                                                      &CTKMarkupObject::GetMarkupClass, nullptr);
    CTKMarkupGradientStop::s_pMarkupType =
        new CTKMarkupType(u"GradientStop", u"CTKMarkupGradientStop", &CTKMarkupGradientStop::CreateMarkupObject,
                          &CTKMarkupObject::GetMarkupClass, &CTKMarkupGradientStop::RegisterMarkupDependencyProperties);
    CTKMarkupGradientStops::s_pMarkupType =
        new CTKMarkupType(u"", u"CTKMarkupGradientStops", &CTKMarkupGradientStops::CreateMarkupObject,
                          &CTKMarkupCollection::GetMarkupClass, nullptr);
    CTKMarkupLinearGradientBrush::s_pMarkupType = new CTKMarkupType(
        u"LinearGradientBrush", u"CTKMarkupLinearGradientBrush", &CTKMarkupLinearGradientBrush::CreateMarkupObject,
        &CTKMarkupBrush::GetMarkupClass, &CTKMarkupLinearGradientBrush::RegisterMarkupDependencyProperties);
    // Example of a full chain: Button leads to ButtonBase, ContentControl, Control,
    // FrameworkElement, UIElement, Visual, InputElement and Object, eight steps up. Visual and
    // Button pass null for the property function, so registering base types first runs seven
    // functions, from Object's down to ButtonBase's.
    CTKMarkupButtonBase::s_pMarkupType = new CTKMarkupType(
        nullptr, u"CTKMarkupButtonBase", &CTKMarkupButtonBase::CreateMarkupObject,
        &CTKMarkupContentControl::GetMarkupClass, &CTKMarkupButtonBase::RegisterMarkupDependencyProperties);
    CTKMarkupButton::s_pMarkupType =
        new CTKMarkupType(u"Button", u"CTKMarkupButton", &CTKMarkupButton::CreateMarkupObject,
                          &CTKMarkupButtonBase::GetMarkupClass, nullptr);
    // CheckBox and RadioButton both take their toggle properties from here and pass null
    // themselves, so a property added to this class appears on both.
    CTKMarkupToggleButton::s_pMarkupType = new CTKMarkupType(
        nullptr, u"CTKMarkupToggleButton", &CTKMarkupToggleButton::CreateMarkupObject,
        &CTKMarkupButtonBase::GetMarkupClass, &CTKMarkupToggleButton::RegisterMarkupDependencyProperties);
    CTKMarkupCheckBox::s_pMarkupType =
        new CTKMarkupType(u"CheckBox", u"CTKMarkupCheckBox", &CTKMarkupCheckBox::CreateMarkupObject,
                          &CTKMarkupToggleButton::GetMarkupClass, nullptr);
    CTKMarkupRadioButton::s_pMarkupType =
        new CTKMarkupType(u"RadioButton", u"CTKMarkupRadioButton", &CTKMarkupRadioButton::CreateMarkupObject,
                          &CTKMarkupToggleButton::GetMarkupClass, nullptr);
    // Only a link between CTKMarkupInputElement and CTKMarkupUIElement; it contributes no
    // properties.
    CTKMarkupVisual::s_pMarkupType =
        new CTKMarkupType(nullptr, u"CTKMarkupVisual", &CTKMarkupVisual::CreateMarkupObject,
                          &CTKMarkupInputElement::GetMarkupClass, nullptr);
    CTKMarkupUIElement::s_pMarkupType =
        new CTKMarkupType(nullptr, u"CTKMarkupUIElement", &CTKMarkupUIElement::CreateMarkupObject,
                          &CTKMarkupVisual::GetMarkupClass, &CTKMarkupUIElement::RegisterMarkupDependencyProperties);
    // The four panels from here on, and Grid and Canvas later, name CTKMarkupPanel as base
    // although its row comes after these. Each registers its own properties on top of the shared
    // ones.
    CTKMarkupStackPanel::s_pMarkupType =
        new CTKMarkupType(u"StackPanel", u"CTKMarkupStackPanel", &CTKMarkupStackPanel::CreateMarkupObject,
                          &CTKMarkupPanel::GetMarkupClass, &CTKMarkupStackPanel::RegisterMarkupDependencyProperties);
    CTKMarkupWrapPanel::s_pMarkupType =
        new CTKMarkupType(u"WrapPanel", u"CTKMarkupWrapPanel", &CTKMarkupWrapPanel::CreateMarkupObject,
                          &CTKMarkupPanel::GetMarkupClass, &CTKMarkupWrapPanel::RegisterMarkupDependencyProperties);
    CTKMarkupDockPanel::s_pMarkupType =
        new CTKMarkupType(u"DockPanel", u"CTKMarkupDockPanel", &CTKMarkupDockPanel::CreateMarkupObject,
                          &CTKMarkupPanel::GetMarkupClass, &CTKMarkupDockPanel::RegisterMarkupDependencyProperties);
    CTKMarkupUniformGrid::s_pMarkupType =
        new CTKMarkupType(u"UniformGrid", u"CTKMarkupUniformGrid", &CTKMarkupUniformGrid::CreateMarkupObject,
                          &CTKMarkupPanel::GetMarkupClass, &CTKMarkupUniformGrid::RegisterMarkupDependencyProperties);
    CTKMarkupScrollBar::s_pMarkupType =
        new CTKMarkupType(nullptr, u"CTKMarkupScrollBar", &CTKMarkupScrollBar::CreateMarkupObject,
                          &CTKMarkupControl::GetMarkupClass, nullptr);
    // Hangs directly under CTKMarkupUIElement, unlike the scroll bar, which goes through Control
    // and FrameworkElement. Properties registered by those two are therefore not available on the
    // gripper.
    CTKMarkupScrollBarGripper::s_pMarkupType =
        new CTKMarkupType(nullptr, u"CTKMarkupScrollBarGripper", &CTKMarkupScrollBarGripper::CreateMarkupObject,
                          &CTKMarkupUIElement::GetMarkupClass, nullptr);
    CTKMarkupScrollViewer::s_pMarkupType = new CTKMarkupType(
        u"ScrollViewer", u"CTKMarkupScrollViewer", &CTKMarkupScrollViewer::CreateMarkupObject,
        &CTKMarkupContentControl::GetMarkupClass, &CTKMarkupScrollViewer::RegisterMarkupDependencyProperties);
    // Belongs to the visual branch, under FrameworkElement, while the inlines belong to the
    // TextElement branch. It inherits nothing from CTKMarkupTextElement, so a property needed on
    // both has to come from a shared base or be registered on each side.
    CTKMarkupTextBlock::s_pMarkupType = new CTKMarkupType(
        u"TextBlock", u"CTKMarkupTextBlock", &CTKMarkupTextBlock::CreateMarkupObject,
        &CTKMarkupFrameworkElement::GetMarkupClass, &CTKMarkupTextBlock::RegisterMarkupDependencyProperties);
    CTKMarkupShape::s_pMarkupType = new CTKMarkupType(u"Shape", u"CTKMarkupShape", &CTKMarkupShape::CreateMarkupObject,
                                                      &CTKMarkupFrameworkElement::GetMarkupClass,
                                                      &CTKMarkupShape::RegisterMarkupDependencyProperties);
    // Like the double collection, this one is based on CTKMarkupObject and is not a
    // CTKMarkupCollection by its base chain.
    CTKMarkupPointCollection::s_pMarkupType =
        new CTKMarkupType(nullptr, u"CTKMarkupPointCollection", &CTKMarkupPointCollection::CreateMarkupObject,
                          &CTKMarkupObject::GetMarkupClass, nullptr);
    CTKMarkupPolygon::s_pMarkupType =
        new CTKMarkupType(u"Polygon", u"CTKMarkupPolygon", &CTKMarkupPolygon::CreateMarkupObject,
                          &CTKMarkupShape::GetMarkupClass, &CTKMarkupPolygon::RegisterMarkupDependencyProperties);
    CTKMarkupPolyline::s_pMarkupType =
        new CTKMarkupType(u"Polyline", u"CTKMarkupPolyline", &CTKMarkupPolyline::CreateMarkupObject,
                          &CTKMarkupShape::GetMarkupClass, &CTKMarkupPolyline::RegisterMarkupDependencyProperties);
    CTKMarkupRectangle::s_pMarkupType =
        new CTKMarkupType(u"Rectangle", u"CTKMarkupRectangle", &CTKMarkupRectangle::CreateMarkupObject,
                          &CTKMarkupShape::GetMarkupClass, &CTKMarkupRectangle::RegisterMarkupDependencyProperties);
    // The only shape below CTKMarkupShape without a property function; what it has comes from
    // Shape and the bases above it.
    CTKMarkupEllipse::s_pMarkupType =
        new CTKMarkupType(u"Ellipse", u"CTKMarkupEllipse", &CTKMarkupEllipse::CreateMarkupObject,
                          &CTKMarkupShape::GetMarkupClass, nullptr);
    CTKMarkupLine::s_pMarkupType =
        new CTKMarkupType(u"Line", u"CTKMarkupLine", &CTKMarkupLine::CreateMarkupObject,
                          &CTKMarkupShape::GetMarkupClass, &CTKMarkupLine::RegisterMarkupDependencyProperties);
    CTKMarkupPathGeometry::s_pMarkupType =
        new CTKMarkupType(nullptr, u"CTKMarkupPathGeometry", &CTKMarkupPathGeometry::CreateMarkupObject,
                          &CTKMarkupObject::GetMarkupClass, nullptr);
    CTKMarkupPath::s_pMarkupType =
        new CTKMarkupType(u"Path", u"CTKMarkupPath", &CTKMarkupPath::CreateMarkupObject,
                          &CTKMarkupShape::GetMarkupClass, &CTKMarkupPath::RegisterMarkupDependencyProperties);
    CTKMarkupPage::s_pMarkupType = new CTKMarkupType(u"Page", u"CTKMarkupPage", &CTKMarkupPage::CreateMarkupObject,
                                                     &CTKMarkupFrameworkElement::GetMarkupClass, nullptr);
    CTKMarkupWindowContainer::s_pMarkupType = new CTKMarkupType(u"WindowContainer", u"CTKMarkupWindowContainer",
                                                                &CTKMarkupWindowContainer::CreateMarkupObject,
                                                                &CTKMarkupFrameworkElement::GetMarkupClass, nullptr);
    CTKMarkupControl::s_pMarkupType = new CTKMarkupType(
        u"Control", u"CTKMarkupControl", &CTKMarkupControl::CreateMarkupObject,
        &CTKMarkupFrameworkElement::GetMarkupClass, &CTKMarkupControl::RegisterMarkupDependencyProperties);
    CTKMarkupContentControl::s_pMarkupType = new CTKMarkupType(
        nullptr, u"CTKMarkupContentControl", &CTKMarkupContentControl::CreateMarkupObject,
        &CTKMarkupControl::GetMarkupClass, &CTKMarkupContentControl::RegisterMarkupDependencyProperties);
    CTKMarkupPanel::s_pMarkupType = new CTKMarkupType(u"Panel", u"CTKMarkupPanel", &CTKMarkupPanel::CreateMarkupObject,
                                                      &CTKMarkupFrameworkElement::GetMarkupClass,
                                                      &CTKMarkupPanel::RegisterMarkupDependencyProperties);
    CTKMarkupImage::s_pMarkupType = new CTKMarkupType(u"Image", u"CTKMarkupImage", &CTKMarkupImage::CreateMarkupObject,
                                                      &CTKMarkupFrameworkElement::GetMarkupClass,
                                                      &CTKMarkupImage::RegisterMarkupDependencyProperties);
    CTKMarkupGridLength::s_pMarkupType =
        new CTKMarkupType(nullptr, u"CTKMarkupGridLength", &CTKMarkupGridLength::CreateMarkupObject,
                          &CTKMarkupObject::GetMarkupClass, nullptr);
    CTKMarkupDefinitionBase::s_pMarkupType =
        new CTKMarkupType(u"DefinitionBase", u"CTKMarkupDefinitionBase", &CTKMarkupDefinitionBase::CreateMarkupObject,
                          &CTKMarkupObject::GetMarkupClass, nullptr);
    CTKMarkupColumnDefinition::s_pMarkupType = new CTKMarkupType(
        u"ColumnDefinition", u"CTKMarkupColumnDefinition", &CTKMarkupColumnDefinition::CreateMarkupObject,
        &CTKMarkupDefinitionBase::GetMarkupClass, &CTKMarkupColumnDefinition::RegisterMarkupDependencyProperties);
    CTKMarkupRowDefinition::s_pMarkupType = new CTKMarkupType(
        u"RowDefinition", u"CTKMarkupRowDefinition", &CTKMarkupRowDefinition::CreateMarkupObject,
        &CTKMarkupDefinitionBase::GetMarkupClass, &CTKMarkupRowDefinition::RegisterMarkupDependencyProperties);
    // Intermediate base for the row and column collections, which add no properties. Both can be
    // handled through this class, while their own descriptors keep them distinguishable.
    CTKMarkupDefinitionCollection::s_pMarkupType =
        new CTKMarkupType(nullptr, u"CTKMarkupDefinitionCollection", &CTKMarkupDefinitionCollection::CreateMarkupObject,
                          &CTKMarkupCollection::GetMarkupClass, nullptr);
    CTKMarkupRowDefinitionCollection::s_pMarkupType = new CTKMarkupType(
        nullptr, u"CTKMarkupRowDefinitionCollection", &CTKMarkupRowDefinitionCollection::CreateMarkupObject,
        &CTKMarkupDefinitionCollection::GetMarkupClass, nullptr);
    CTKMarkupColumnDefinitionCollection::s_pMarkupType = new CTKMarkupType(
        nullptr, u"CTKMarkupColumnDefinitionCollection", &CTKMarkupColumnDefinitionCollection::CreateMarkupObject,
        &CTKMarkupDefinitionCollection::GetMarkupClass, nullptr);
    CTKMarkupGrid::s_pMarkupType =
        new CTKMarkupType(u"Grid", u"CTKMarkupGrid", &CTKMarkupGrid::CreateMarkupObject,
                          &CTKMarkupPanel::GetMarkupClass, &CTKMarkupGrid::RegisterMarkupDependencyProperties);
    CTKMarkupCanvas::s_pMarkupType =
        new CTKMarkupType(u"Canvas", u"CTKMarkupCanvas", &CTKMarkupCanvas::CreateMarkupObject,
                          &CTKMarkupPanel::GetMarkupClass, &CTKMarkupCanvas::RegisterMarkupDependencyProperties);
    // Derives straight from FrameworkElement, so it is neither a Panel nor a Control and gets no
    // properties from either.
    CTKMarkupBorder::s_pMarkupType = new CTKMarkupType(
        u"Border", u"CTKMarkupBorder", &CTKMarkupBorder::CreateMarkupObject, &CTKMarkupFrameworkElement::GetMarkupClass,
        &CTKMarkupBorder::RegisterMarkupDependencyProperties);
    // Not an element: its base is CTKMarkupObject and no row names it as a base, so its properties
    // reach no other class through inheritance.
    CTKMarkupKeyboardNavigation::s_pMarkupType = new CTKMarkupType(
        u"KeyboardNavigation", u"CTKMarkupKeyboardNavigation", &CTKMarkupKeyboardNavigation::CreateMarkupObject,
        &CTKMarkupObject::GetMarkupClass, &CTKMarkupKeyboardNavigation::RegisterMarkupDependencyProperties);
    CTKMarkupThickness::s_pMarkupType =
        new CTKMarkupType(nullptr, u"CTKMarkupThickness", &CTKMarkupThickness::CreateMarkupObject,
                          &CTKMarkupObject::GetMarkupClass, nullptr);
    // Has to stay after the last row. The release order means that a thread which reads true with
    // an acquire load also sees every descriptor pointer written above; stored earlier, it could
    // announce a pointer that is still null.
    g_bMarkupTypesRegistered.store(true, std::memory_order_release);
    // From here on, objects made by this thread take the normal path again. No markup object may
    // be created between this line and the end of the body, because the call_once is still running
    // and its constructor would enter it a second time.
    t_bMakingTypeTable = false;
  });
}
