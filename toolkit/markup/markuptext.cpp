/*
 * Text content is turned into inline elements here: runs, spans, links and wrapped UI elements,
 * held in collections owned by a span or a text block. Making runs is put off: a string sits in
 * the collection in its run's place, counted by m_nNotMade, until the logical children are asked
 * for, an implicit style would reach the run, or content that outside code may hold arrives. A
 * span goes further and keeps a first text without even a collection. Content, texts and children
 * are handed over with their reference, so a receiver stores or releases it. Property pointers are
 * static and null until their class is registered, which is why several functions call
 * EnsureRegistered first.
 */
#include "toolkit/markup/markuptext.h"

#include "toolkit/markup/markupbuilder.h"
#include "toolkit/markup/markupcontext.h"
#include "toolkit/markup/markupconverters.h"
#include "toolkit/markup/markupstyle.h"

namespace {
// Takes the flags before the converter, the reverse of the metadata constructor, so that
// properties without a converter can leave the last argument out.
CTKMarkupPropertyMetadata* Meta(CTKMarkupObject* pDefault, DWORD dwFlags, PFNMARKUPCONVERTER pConverter = nullptr) {
  return new CTKMarkupPropertyMetadata(pDefault, pConverter, dwFlags);
}

// Every type made here (runs, inline containers, text blocks) is an input
// element: the context need not test each one made.
CTKMarkupObject* CreateThrough(CTKMarkupContext* pContext, CTKMarkupType* pType) {
  // Without a context, as when a collection has no owning input element or a converter got no
  // builder, the type makes the instance itself.
  return pContext ? pContext->CreateObjectOfKnownKind(pType, true) : pType->CreateInstance();
}
}  // namespace

// ---- framework content element and text element ---------------------------------------------

TK_DEFINE_MARKUPCLASS(CTKMarkupFrameworkContentElement)
TK_DEFINE_MARKUPCLASS(CTKMarkupTextElement)
TK_DEFINE_MARKUPCLASS(CTKMarkupInline)

void CTKMarkupFrameworkContentElement::RegisterMarkupDependencyProperties() {
  // The next line goes through a static pointer of the framework element class, so that class has
  // to be registered before it is read.
  CTKMarkupFrameworkElement::GetMarkupClass()->EnsureRegistered();
  CTKMarkupFrameworkElement::m_pTagProperty->AddOwner(GetMarkupClass());
}

// Climbs the logical parents and returns the nearest framework element. The search starts at the
// parent, and content not yet placed in a tree has no host, so callers must accept null.
CTKMarkupFrameworkElement* CTKMarkupFrameworkContentElement::GetHostElement() const {
  for (CTKMarkupObject* p = GetLogicalParent(); p; p = p->GetLogicalParent())
    if (CTKMarkupFrameworkElement* pHost = MarkupDynamicCast<CTKMarkupFrameworkElement>(p)) return pHost;
  return nullptr;
}

void CTKMarkupFrameworkContentElement::OnPropertyChanged(CTKMarkupDependencyProperty* pProperty,
                                                         CTKMarkupObject* pOldValue, CTKMarkupObject* pNewValue) {
  CTKMarkupObject::OnPropertyChanged(pProperty, pOldValue, pNewValue);
  // Triggers are applied before the host is told. A content element passes its change on to the
  // framework element around it; while it is detached there is nothing to invalidate.
  ApplyTriggers(pProperty, pNewValue);
  if (CTKMarkupFrameworkElement* pHost = GetHostElement()) pHost->InvalidateFor(pProperty);
}

// These pointers stay null until the class registers its properties. Code that can run earlier,
// such as the constructors of the bold, italic and underline spans, must call EnsureRegistered on
// the text element class before using them.
CTKMarkupDependencyProperty* CTKMarkupTextElement::m_pBackgroundProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupTextElement::m_pForegroundProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupTextElement::m_pFontSizeProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupTextElement::m_pFontWeightProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupTextElement::m_pFontFamilyProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupTextElement::m_pFontStyleProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupTextElement::m_pTextDecorationsProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupTextElement::m_pFontQualityProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupTextElement::m_pFontCharsetProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupInline::m_pBaselineAlignmentProperty = nullptr;

void CTKMarkupTextElement::RegisterMarkupDependencyProperties() {
  CTKMarkupType* pOwner = GetMarkupClass();
  CTKMarkupType* pBrush = CTKMarkupBrush::GetMarkupClass();
  CTKMarkupType* pEnum = CTKMarkupEnum::GetMarkupClass();
  // Registering as attached, with this class as owner, lets the properties be set on elements of
  // other classes. The nine calls below all give a null default, so a reader must cope with a
  // value that was never set.
  auto attached = [&](LPCWSTR name, CTKMarkupType* type, CTKMarkupPropertyMetadata* meta) {
    return CTKMarkupDependencyProperty::RegisterAttachedProperty(name, type, pOwner, meta);
  };
  m_pBackgroundProperty = attached(u"Background", pBrush, Meta(nullptr, 0x21));
  m_pForegroundProperty = attached(u"Foreground", pBrush, Meta(nullptr, 0x21));
  m_pFontSizeProperty = attached(u"FontSize", CTKMarkupInt::GetMarkupClass(), Meta(nullptr, 0x05, &ConvertLength));
  m_pFontWeightProperty = attached(u"FontWeight", pEnum, Meta(nullptr, 0x05, &ConvertFontWeight));
  m_pFontFamilyProperty = attached(u"FontFamily", CTKMarkupString::GetMarkupClass(), Meta(nullptr, 0x05));
  m_pFontStyleProperty = attached(u"FontStyle", pEnum, Meta(nullptr, 0x05, &ConvertFontStyle));
  m_pTextDecorationsProperty = attached(u"TextDecorations", pEnum, Meta(nullptr, 0x21, &ConvertTextDecorations));
  m_pFontQualityProperty = attached(u"FontQuality", pEnum, Meta(nullptr, 0x21, &ConvertFontQuality));
  m_pFontCharsetProperty = attached(u"FontCharset", CTKMarkupInt::GetMarkupClass(), Meta(nullptr, 0x21));
}

void CTKMarkupTextElement::SetFontWeight(int n) { SetValue(m_pFontWeightProperty, MarkupSharedEnum(n)); }
void CTKMarkupTextElement::SetFontStyle(TKMarkupFontStyle style) {
  SetValue(m_pFontStyleProperty, MarkupSharedEnum(TKMarkupFontStyleNumber(style)));
}

std::optional<TKMarkupFontStyle> TKMarkupFontStyleFromNumber(int nStyle) {
  // Accepts 0 up to the number of Italic. Italic therefore has to keep the highest number, with no
  // gaps below it; a style added above it would be refused here. Negative and larger numbers give
  // nullopt instead of a cast to an unnamed value.
  if (nStyle < 0 || nStyle > TKMarkupFontStyleNumber(TKMarkupFontStyle::Italic)) return std::nullopt;
  return static_cast<TKMarkupFontStyle>(nStyle);
}
void CTKMarkupTextElement::SetTextDecorations(int n) { SetValue(m_pTextDecorationsProperty, MarkupSharedEnum(n)); }

void CTKMarkupInline::RegisterMarkupDependencyProperties() {
  m_pBaselineAlignmentProperty = CTKMarkupDependencyProperty::RegisterProperty(
      u"BaselineAlignment", CTKMarkupEnum::GetMarkupClass(), GetMarkupClass(),
      Meta(nullptr, MPF_AFFECTSARRANGE, &ConvertBaselineAlignment));
}

// ---- run and line break -------------------------------------------------------------------------

TK_DEFINE_MARKUPCLASS(CTKMarkupRun)
TK_DEFINE_MARKUPCLASS(CTKMarkupLineBreak)

CTKMarkupDependencyProperty* CTKMarkupRun::m_pTextProperty = nullptr;

void CTKMarkupRun::RegisterMarkupDependencyProperties() {
  m_pTextProperty = CTKMarkupDependencyProperty::RegisterProperty(u"Text", CTKMarkupString::GetMarkupClass(),
                                                                  GetMarkupClass(), Meta(nullptr, MPF_AFFECTSMEASURE));
}

CTKMarkupRun::~CTKMarkupRun() { MarkupRelease(m_pFont); }

void CTKMarkupRun::OnFinalRelease() {
  // The font goes back before the run leaves its context: the context
  // outlives every font it made.
  MarkupRelease(m_pFont);
  CTKMarkupInputElement::OnFinalRelease();
}

void CTKMarkupRun::SetText(LPCWSTR lpszText) { SetText(CTKMarkupString::CreateString(lpszText)); }

// Takes over the caller's reference. SetValue keeps it when it succeeds; when it refuses the
// value, the reference is dropped here so that the string does not leak.
void CTKMarkupRun::SetText(CTKMarkupString* pText) {
  if (!SetValue(m_pTextProperty, pText) && pText) pText->Release();
}

// Hands out the string object's own buffer without adding a reference, so the pointer is good only
// while that string lives. A missing value gives an empty literal, and callers need no null test
// for it.
LPCWSTR CTKMarkupRun::GetText() const {
  CTKMarkupString* p = MarkupDynamicCast<CTKMarkupString>(GetValue(m_pTextProperty));
  return p ? p->GetBuffer() : u"";
}

void CTKMarkupRun::SetContentObject(CTKMarkupBuilder* pBuilder, CTKMarkupObject* pContent) {
  // A string becomes the run's text and its reference goes to SetText, so a second string replaces
  // the first instead of being appended.
  if (CTKMarkupString* pText = MarkupDynamicCast<CTKMarkupString>(pContent)) {
    SetText(pText);
    return;
  }
  CTKMarkupObject::SetContentObject(pBuilder, pContent);
}

CTKMarkupLineBreak::CTKMarkupLineBreak() {
  // SetText writes the static text property of the run class, which would still be null if a line
  // break were the first run made in the program.
  CTKMarkupRun::GetMarkupClass()->EnsureRegistered();
  SetText(u"\n");
}

// ---- inline collection and spans -------------------------------------------------------------------

TK_DEFINE_MARKUPCLASS(CTKMarkupInlineCollection)
TK_DEFINE_MARKUPCLASS(CTKMarkupSpan)
TK_DEFINE_MARKUPCLASS(CTKMarkupBold)
TK_DEFINE_MARKUPCLASS(CTKMarkupItalic)
TK_DEFINE_MARKUPCLASS(CTKMarkupUnderline)
TK_DEFINE_MARKUPCLASS(CTKMarkupHyperlink)
TK_DEFINE_MARKUPCLASS(CTKMarkupInlineUIContainer)

CTKMarkupInlineCollection::CTKMarkupInlineCollection() { m_pElementType = CTKMarkupInline::GetMarkupClass(); }

// Asking for the count or for a child turns kept texts into runs first, although both methods are
// const: a caller that goes through the logical children must find inline objects, not bare
// strings.
int CTKMarkupInlineCollection::GetLogicalChildrenCount() const {
  MakeRuns();
  return GetCount();
}

CTKMarkupObject* CTKMarkupInlineCollection::GetLogicalChild(int nIndex) const {
  MakeRuns();
  return CTKMarkupCollection::GetLogicalChild(nIndex);
}

// Looks at a slot without making its run. With a kept text at 0 and a span at 1, it returns null
// for 0 and the span for 1, so a caller must skip null and not take it for the end. When
// m_nNotMade is 0 the type test is saved.
CTKMarkupObject* CTKMarkupInlineCollection::GetWalkChild(int nIndex) const {
  CTKMarkupObject* p = CTKMarkupCollection::GetLogicalChild(nIndex);
  return m_nNotMade == 0 || (p && p->IsOfType(m_pElementType)) ? p : nullptr;  // a text kept for its run
}

void CTKMarkupInlineCollection::OnItemAdded(CTKMarkupObject* pItem, int nIndex) {
  // The cast is unchecked, so this must not be called for a kept text. MakeRunsNow calls it once
  // the run stands in the slot.
  static_cast<CTKMarkupInline*>(pItem)->m_nIndex = nIndex;
}

// Takes over the reference to the text. Before the runs are made the string itself fills the slot;
// afterwards a run is created at once. A null text makes a run without text in either state, since
// there is no object to keep.
void CTKMarkupInlineCollection::AddRun(CTKMarkupString* pText) {
  if (!m_bMade && pText) {
    // Kept in the run's place; its logical parent stays unset (the text
    // may be a property's value too).
    AppendUnchecked(pText);
    m_nNotMade++;
    return;
  }
  CTKMarkupInputElement* pOwner = MarkupDynamicCast<CTKMarkupInputElement>(GetLogicalParent());
  CTKMarkupRun* pRun = static_cast<CTKMarkupRun*>(
      CreateThrough(pOwner ? pOwner->GetMarkupContext() : nullptr, CTKMarkupRun::GetMarkupClass()));
  if (pText) pRun->SetText(pText);
  Add(pRun);
}

void CTKMarkupInlineCollection::MakeRunsNow() const {
  // Set even when there is nothing to convert, so that a text arriving later becomes a run at once
  // in AddRun.
  m_bMade = true;
  if (m_nNotMade == 0) return;
  // Each run is made as it would have been when its text arrived: through
  // the owner's context, its text set before it joins the collection.
  CTKMarkupInputElement* pOwner = MarkupDynamicCast<CTKMarkupInputElement>(GetLogicalParent());
  CTKMarkupContext* pContext = pOwner ? pOwner->GetMarkupContext() : nullptr;
  auto* pThis = const_cast<CTKMarkupInlineCollection*>(this);
  // Stops as soon as no kept text is left. For text, span, text the count starts at 2: slot 0
  // becomes a run (1 left), slot 1 is skipped as an inline already, slot 2 becomes a run (0 left).
  for (int i = 0; i < GetCount() && m_nNotMade > 0; i++) {
    CTKMarkupObject*& pItem = pThis->ItemSlot(i);
    if (pItem->IsOfType(m_pElementType)) continue;
    CTKMarkupRun* pRun = static_cast<CTKMarkupRun*>(CreateThrough(pContext, CTKMarkupRun::GetMarkupClass()));
    // The references change hands without being counted: the slot's reference to the string goes
    // to the run, and the run's creation reference goes to the slot.
    pRun->SetText(static_cast<CTKMarkupString*>(pItem));
    pItem = pRun;
    m_nNotMade--;
    // Writing to the slot goes past Add, so the logical parent and the index have to be set here.
    if (m_bLogicalParent) pRun->SetLogicalParent(pThis);
    pThis->OnItemAdded(pRun, i);
  }
}

// Makes the runs early only when an implicit style for runs applies below the owner; otherwise the
// texts stay as they are.
void CTKMarkupInlineCollection::StyleRunsNotMade(CTKMarkupInputElement* pOwner) {
  if (m_nNotMade == 0 || !pOwner->FindImplicitStyleBelow(CTKMarkupRun::GetMarkupClass())) return;
  // The positions are noted before MakeRuns, because afterwards a new run cannot be told from one
  // that was there before. With texts at 0 and 2 and a span at 1, only items 0 and 2 are styled
  // here.
  std::vector<int> made;
  for (int i = 0; i < GetCount(); i++)
    if (!ItemSlot(i)->IsOfType(m_pElementType)) made.push_back(i);
  MakeRuns();
  for (int i : made) CTKMarkupInputElement::ApplyStyles(GetItem(i));
}

void CTKMarkupInlineCollection::SetText(CTKMarkupString* pText) {
  RemoveAll();
  // RemoveAll has dropped the kept texts, so their count must go too, or later code would look for
  // texts that no longer exist. m_bMade is left alone: once runs were made, the new text becomes a
  // run at once. A null text leaves one run without text, not an empty collection.
  m_nNotMade = 0;
  AddRun(pText);
}

// Sorts content by type: a string goes in as text, an inline as it is, a UI element inside a
// container, and the rest raises a build error. Without an owning element even a text is refused.
void CTKMarkupInlineCollection::AddContent(CTKMarkupInputElement* pParent, CTKMarkupBuilder* pBuilder,
                                           CTKMarkupObject* pContent) {
  static const char16_t kMessage[] =
      u"'%ls' object cannot be added to '%ls'. Object cannot be converted to type 'CTKMarkupInline'";
  // The content's class name only for an error: texts (most content) do
  // not ask for their type twice.
  auto contentName = [pContent] { return pContent ? pContent->GetType()->GetClassName() : u""; };
  if (!pParent) ThrowBuildError(FormatStringWithArgs(kMessage, contentName(), GetType()->GetClassName()));
  CTKMarkupContext* pContext = pParent->GetMarkupContext();
  // The content's type once for every test below.
  const CTKMarkupType* pType = pContent ? pContent->GetType() : nullptr;
  // Null content has no type and so matches none of the tests. An exact match is tried before the
  // walk to base types.
  auto isA = [pType](const CTKMarkupType* pBase) {
    return pType && (pType == pBase || pType->IsDerivedFromFast(pBase));
  };
  // Text returns before the MakeRuns decision below, so arriving text does not by itself force the
  // kept ones into runs.
  if (isA(CTKMarkupString::s_pMarkupType)) {
    AddTextFromOwner(static_cast<CTKMarkupString*>(pContent));
    return;
  }
  // Content that a caller may reach otherwise than through the owner (an
  // element someone else holds too, such as a resource; a UI element and
  // what it holds; a span whose runs exist) leads up to this collection:
  // its runs are made now.
  if (pContent) {
    const bool bSpan = isA(CTKMarkupSpan::GetMarkupClass());
    // A new run or a span with unmade runs, held by one reference, leaves the kept texts alone.
    // The same object with a count of 2, or a UI element, has them made before it is added.
    const bool bPlain =
        bSpan ? !static_cast<const CTKMarkupSpan*>(pContent)->AreRunsMade() : isA(CTKMarkupRun::GetMarkupClass());
    if (!bPlain || pContent->GetRefCount() > 1) MakeRuns();
  }
  if (isA(m_pElementType)) {
    AppendTested(pContent);
    return;
  }
  // A UI element is not an inline, so a container takes its place in the collection. The element's
  // reference goes to the container and the container's to the collection; the child is set before
  // the container joins.
  if (CTKMarkupUIElement* pElement = MarkupDynamicCast<CTKMarkupUIElement>(pContent)) {
    CTKMarkupInlineUIContainer* pContainer =
        static_cast<CTKMarkupInlineUIContainer*>(CreateThrough(pContext, CTKMarkupInlineUIContainer::GetMarkupClass()));
    pContainer->SetChild(pElement);
    Add(pContainer);
    return;
  }
  ThrowBuildError(FormatStringWithArgs(kMessage, contentName(), GetType()->GetClassName()));
}

CTKMarkupSpan::CTKMarkupSpan() = default;

CTKMarkupInlineCollection* CTKMarkupSpan::MakeInlines() const {
  m_pInlines = new CTKMarkupInlineCollection();
  // The parent is set before any content goes in, because the collection finds its owner's context
  // through it.
  m_pInlines->SetLogicalParent(const_cast<CTKMarkupSpan*>(this));
  if (CTKMarkupString* pText = m_pText) {
    // Cleared before the hand-over, so that the reference has a single holder and the destructor
    // does not release the string a second time.
    m_pText = nullptr;
    m_pInlines->SetContentObject(nullptr, pText);  // a text is always taken
  }
  return m_pInlines;
}

void CTKMarkupSpan::SetContentObject(CTKMarkupBuilder* pBuilder, CTKMarkupObject* pContent) {
  // The first text is kept alone, without a collection. If "a" is followed by "b", "a" waits in
  // m_pText; "b" then calls for the collection, which receives "a" first, so the order of the
  // content is kept.
  if (!m_pInlines && !m_pText)
    if (CTKMarkupString* pText = MarkupDynamicCast<CTKMarkupString>(pContent)) {
      m_pText = pText;
      return;
    }
  GetInlinesAsBuilt()->SetContentFromOwner(this, pBuilder, pContent);
}

// Tells whether a change can go without notice, adding one case to the base class's answer: an
// inherited property on a span that has no content yet.
bool CTKMarkupSpan::ChangesGoUnseen(CTKMarkupDependencyProperty* pProperty) const {
  if (CTKMarkupInline::ChangesGoUnseen(pProperty)) return true;
  // The input element's answer with the inlines as the children: only an
  // inherited value is heard by them, and only once there are some.
  if (!(pProperty->GetFlags() & MPF_INHERITS) || m_pText || (m_pInlines && m_pInlines->GetCount() > 0)) return false;
  // Each of these could respond to the change: a parent may lead to a host that has to be
  // invalidated, and a style or active triggers may depend on the value.
  if (m_pLogicalParent || m_pStyle || m_pActiveTriggers || GetTypeStyle()) return false;
  const CTKMarkupPropertyMetadata* pMetadata = pProperty->GetMetadata();
  // A property whose metadata has a change callback must still be reported, or the callback would
  // be missed.
  return !(pMetadata && pMetadata->m_pPropertyChanged);
}

void CTKMarkupSpan::OnApplyStyle() {
  // A kept text needs its collection only when an implicit style would
  // reach its run.
  if (m_pInlines || (m_pText && FindImplicitStyleBelow(CTKMarkupRun::GetMarkupClass())))
    GetInlinesAsBuilt()->StyleRunsNotMade(this);
  CTKMarkupInline::OnApplyStyle();
}

CTKMarkupSpan::~CTKMarkupSpan() {
  // The span owns a kept text until MakeInlines moves it to the collection. The collection's
  // parent is cleared before the release, since another holder may keep it alive and would be left
  // with a pointer to a dead span.
  if (m_pText) m_pText->Release();
  if (m_pInlines) {
    m_pInlines->SetLogicalParent(nullptr);
    m_pInlines->Release();
  }
}

CTKMarkupBold::CTKMarkupBold() {
  // The weight property is a static of the text element class and may still be null when a bold
  // span is the first text element made. The italic and underline constructors below need the same
  // step.
  CTKMarkupTextElement::GetMarkupClass()->EnsureRegistered();
  SetValueWhileMade(m_pFontWeightProperty, MarkupSharedEnum(700));
}
CTKMarkupItalic::CTKMarkupItalic() {
  CTKMarkupTextElement::GetMarkupClass()->EnsureRegistered();
  SetValueWhileMade(m_pFontStyleProperty, MarkupSharedEnum(TKMarkupFontStyleNumber(TKMarkupFontStyle::Italic)));
}
CTKMarkupUnderline::CTKMarkupUnderline() {
  CTKMarkupTextElement::GetMarkupClass()->EnsureRegistered();
  SetValueWhileMade(m_pTextDecorationsProperty, MarkupSharedEnum(1));
}

CTKMarkupRoutedEvent* CTKMarkupHyperlink::m_pClickEvent = nullptr;

void CTKMarkupHyperlink::RegisterMarkupDependencyProperties() {
  // The code below uses static members of these classes, such as the style's triggers property and
  // the button's click event, so they must be registered first.
  CTKMarkupStyle::GetMarkupClass()->EnsureRegistered();
  CTKMarkupSolidColorBrush::GetMarkupClass()->EnsureRegistered();
  CTKMarkupButtonBase::GetMarkupClass()->EnsureRegistered();
  // The link joins the button's click event as a further owner instead of registering an event of
  // its own.
  m_pClickEvent = static_cast<CTKMarkupRoutedEvent*>(CTKMarkupButtonBase::m_pClickEvent->AddOwner(GetMarkupClass()));

  // Every hyperlink without a style of its own looks like a link.
  CTKMarkupStyle* pStyle = new CTKMarkupStyle();
  pStyle->AddSetter(
      new CTKMarkupSetter(CTKMarkupTextElement::m_pTextDecorationsProperty, CTKMarkupEnum::CreateEnum(1)));
  pStyle->AddSetter(new CTKMarkupSetter(CTKMarkupTextElement::m_pForegroundProperty,
                                        new CTKMarkupSolidColorBrush(new CTKMarkupColor(0xFF, RGB(0, 0, 255)))));
  pStyle->AddSetter(new CTKMarkupSetter(CTKMarkupInputElement::m_pCursorProperty, new CTKMarkupInt(32649)));
  // While the mouse is over the link, this trigger's setter gives a red foreground, RGB(255, 0,
  // 0), in place of the blue from the plain setter above. The parts are built from the inside out,
  // setters, trigger, collection, style, and each is handed to the next without a release.
  CTKMarkupTrigger* pTrigger =
      new CTKMarkupTrigger(CTKMarkupInputElement::m_pIsMouseOverProperty, CTKMarkupBool::CreateBool(TRUE));
  CTKMarkupSetterColection* pSetters = new CTKMarkupSetterColection();
  pSetters->Add(new CTKMarkupSetter(CTKMarkupTextElement::m_pForegroundProperty,
                                    new CTKMarkupSolidColorBrush(new CTKMarkupColor(0xFF, RGB(255, 0, 0)))));
  pTrigger->SetValue(CTKMarkupTrigger::m_pSettersProperty, pSetters);
  CTKMarkupTriggerCollection* pTriggers = new CTKMarkupTriggerCollection();
  pTriggers->Add(pTrigger);
  pStyle->SetValue(CTKMarkupStyle::m_pTriggersProperty, pTriggers);
  // The type gets the style last, when its setters and triggers are complete; it is one object for
  // all hyperlinks, not one for each.
  GetMarkupClass()->SetTypeStyle(pStyle);
}

void CTKMarkupHyperlink::OnClick() {
  CTKMarkupRoutedEventArgs* pArgs = new CTKMarkupRoutedEventArgs(m_pClickEvent, this);
  RaiseEvent(pArgs);
  // Gives back the creation reference once the event has been raised.
  pArgs->Release();
}

void CTKMarkupHyperlink::OnMouseLeftButtonDown(CTKMarkupMouseButtonEventArgs* e) {
  // Remembers the press, so that a button released over the link after being pressed elsewhere
  // does not count as a click.
  m_bPressed = TRUE;
  e->m_bHandled = TRUE;
}

void CTKMarkupHyperlink::OnMouseLeftButtonUp(CTKMarkupMouseButtonEventArgs* e) {
  // A release without a press is left unhandled and stays available to others.
  if (!m_bPressed) return;
  // Cleared before the click is raised, so that a handler which leads to another button-up on this
  // link does not cause a second click.
  m_bPressed = FALSE;
  OnClick();
  e->m_bHandled = TRUE;
}

// Accepts a UI element and raises a build error for other content. There is room for one child, so
// later content replaces the earlier.
void CTKMarkupInlineUIContainer::SetContentObject(CTKMarkupBuilder*, CTKMarkupObject* pContent) {
  CTKMarkupUIElement* pElement = MarkupDynamicCast<CTKMarkupUIElement>(pContent);
  if (!pElement)
    ThrowBuildError(FormatStringWithArgs(
        u"'%ls' object cannot be added to '%ls'. Object cannot be converted to type 'CTKMarkupUIElement'",
        pContent ? pContent->GetType()->GetClassName() : u"", GetType()->GetClassName()));
  SetChild(pElement);
}

CTKMarkupObject* CTKMarkupInlineUIContainer::GetLogicalChild(int nIndex) const {
  return nIndex == 0 ? m_pChild : nullptr;
}

// Takes over the caller's reference to the new child; null just removes the old one. Passing the
// current child again works as long as the call brings a reference of its own, because the old one
// is released first.
void CTKMarkupInlineUIContainer::SetChild(CTKMarkupUIElement* pChild) {
  if (m_pChild) {
    // The old child may have been given another parent meanwhile; that link must not be cut.
    if (m_pChild->GetLogicalParent() == this) m_pChild->SetLogicalParent(nullptr);
    m_pChild->Release();
  }
  m_pChild = pChild;
  if (pChild) pChild->SetLogicalParent(this);
}

CTKMarkupInputElement* CTKMarkupInlineUIContainer::InputHitTest(int x, int y) {
  // The child is asked first, with the coordinates unchanged. Where it reports no hit, or there is
  // no child, the container itself is the answer, so the result is not null.
  CTKMarkupInputElement* pHit = m_pChild ? m_pChild->InputHitTest(x, y) : nullptr;
  return pHit ? pHit : this;
}

// ---- text block ---------------------------------------------------------------------------------------

TK_DEFINE_MARKUPCLASS(CTKMarkupTextBlock)

CTKMarkupDependencyProperty* CTKMarkupTextBlock::m_pTextWrappingProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupTextBlock::m_pTextTrimmingProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupTextBlock::m_pTextAlignmentProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupTextBlock::m_pPaddingProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupTextBlock::m_pTextProperty = nullptr;

void CTKMarkupTextBlock::RegisterMarkupDependencyProperties() {
  CTKMarkupType* pOwner = GetMarkupClass();
  CTKMarkupType* pEnum = CTKMarkupEnum::GetMarkupClass();
  m_pTextWrappingProperty = CTKMarkupDependencyProperty::RegisterProperty(
      u"TextWrapping", pEnum, pOwner, Meta(nullptr, MPF_AFFECTSMEASURE, &ConvertTextWrapping));
  m_pTextTrimmingProperty = CTKMarkupDependencyProperty::RegisterProperty(
      u"TextTrimming", pEnum, pOwner, Meta(nullptr, MPF_AFFECTSMEASURE, &ConvertTextTrimming));
  m_pTextAlignmentProperty = CTKMarkupDependencyProperty::RegisterProperty(
      u"TextAlignment", pEnum, pOwner, Meta(nullptr, MPF_AFFECTSARRANGE, &ConvertTextAlignment));
  // The one property of the five registered here with an object as default: an unset padding reads
  // as the shared zero thickness, while the others read as null.
  m_pPaddingProperty = CTKMarkupDependencyProperty::RegisterProperty(
      u"Padding", CTKMarkupThickness::GetMarkupClass(), pOwner,
      Meta(CTKMarkupThickness::GetSharedZeroThickness(), MPF_AFFECTSMEASURE, &CTKMarkupThickness::ConvertText));
  m_pTextProperty = CTKMarkupDependencyProperty::RegisterProperty(u"Text", CTKMarkupString::GetMarkupClass(), pOwner,
                                                                  Meta(nullptr, MPF_AFFECTSMEASURE));
  // The text properties can be written on a text block as plain attributes.
  CTKMarkupTextElement::GetMarkupClass()->EnsureRegistered();
  for (CTKMarkupDependencyProperty* p :
       {CTKMarkupTextElement::m_pBackgroundProperty, CTKMarkupTextElement::m_pForegroundProperty,
        CTKMarkupTextElement::m_pFontSizeProperty, CTKMarkupTextElement::m_pFontWeightProperty,
        CTKMarkupTextElement::m_pFontFamilyProperty, CTKMarkupTextElement::m_pFontStyleProperty,
        CTKMarkupTextElement::m_pTextDecorationsProperty, CTKMarkupTextElement::m_pFontQualityProperty,
        CTKMarkupTextElement::m_pFontCharsetProperty})
    p->AddOwner(pOwner);
}

void CTKMarkupTextBlock::OnPropertyChanged(CTKMarkupDependencyProperty* pProperty, CTKMarkupObject* pOldValue,
                                           CTKMarkupObject* pNewValue) {
  if (pProperty == m_pTextProperty) {
    // The text replaces the inlines with one run.
    CTKMarkupString* pText = MarkupDynamicCast<CTKMarkupString>(pNewValue);
    // The new value belongs to the property, and the collection's SetText takes over a reference,
    // so one is added for it. Setting the text discards inlines added as content; clearing it
    // leaves one run without text. This happens before the base class handles the change, which
    // then meets the new inlines.
    if (pText) pText->AddRef();
    m_pInlines->SetText(pText);
  }
  CTKMarkupFrameworkElement::OnPropertyChanged(pProperty, pOldValue, pNewValue);
}

// Unlike a span, a text block makes its collection at once, and the other methods here use
// m_pInlines without a null test.
CTKMarkupTextBlock::CTKMarkupTextBlock() : m_pInlines(new CTKMarkupInlineCollection()) {
  m_pInlines->SetLogicalParent(this);
}

void CTKMarkupTextBlock::OnApplyStyle() {
  // Kept texts that an implicit run style would reach become styled runs before the base class
  // takes its turn.
  m_pInlines->StyleRunsNotMade(this);
  CTKMarkupFrameworkElement::OnApplyStyle();
}

CTKMarkupTextBlock::~CTKMarkupTextBlock() {
  m_pLines.reset();  // the pieces hold references to the inlines
  // Another holder may keep the collection alive, so it must not go on pointing to this text
  // block.
  m_pInlines->SetLogicalParent(nullptr);
  m_pInlines->Release();
}

// ---- content converter --------------------------------------------------------------------------------

CTKMarkupObject* ConvertContent(CTKMarkupBuilder* pBuilder, CTKMarkupObject* pValue) {
  CTKMarkupString* pText = MarkupDynamicCast<CTKMarkupString>(pValue);
  // Content that is neither text nor a UI element is refused: the builder
  // then reports the conversion error.
  if (!pText) return nullptr;
  CTKMarkupContext* pContext = pBuilder ? pBuilder->GetMarkupContext() : nullptr;
  CTKMarkupTextBlock* pTextBlock =
      static_cast<CTKMarkupTextBlock*>(CreateThrough(pContext, CTKMarkupTextBlock::GetMarkupClass()));
  // The converted value stays the caller's, so the text block is given a reference of its own. The
  // result carries its creation reference to the caller.
  pText->AddRef();
  pTextBlock->AddText(pText);
  return pTextBlock;
}
