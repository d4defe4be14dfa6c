/*
 * Gives markup elements their input side: events, cursor, focus, mouse capture and the styles that
 * feed their property values. An event is registered as a kind of property, so an attribute naming
 * a delegate reaches SetPropertyObject, which finds the delegate in the context and stores it for
 * RaiseEvent to run. A style comes from the Style property or from ApplyStyles, which walks a tree
 * and lets elements without a style look one up by their type. Both ways end in SetStyleInUse,
 * which keeps the count that lets ApplyStyles skip needless walks.
 */
#include "toolkit/markup/markupinput.h"

#include "toolkit/markup/markupbuilder.h"
#include "toolkit/markup/markupcontext.h"
#include "toolkit/markup/markupconverters.h"
#include "toolkit/markup/markupstyle.h"

// ---- routed events ------------------------------------------------------------------------

CTKMarkupRoutedEvent::CTKMarkupRoutedEvent(LPCWSTR lpszName, CTKMarkupType* pOwnerType, DWORD dwRoutingFlags) {
  m_lpszName = lpszName;
  // In markup the value of an event is the name of a delegate, hence the string type;
  // SetPropertyObject resolves the name.
  m_pPropertyType = CTKMarkupString::GetMarkupClass();
  m_pOwnerType = pOwnerType;
  m_pMetadata = dwRoutingFlags ? new CTKMarkupPropertyMetadata(nullptr, dwRoutingFlags) : nullptr;
}

CTKMarkupRoutedEvent* CTKMarkupRoutedEvent::RegisterRoutedEvent(LPCWSTR lpszName, DWORD dwRoutingFlags,
                                                                CTKMarkupType* pOwnerType) {
  return static_cast<CTKMarkupRoutedEvent*>(Register(new CTKMarkupRoutedEvent(lpszName, pOwnerType, dwRoutingFlags)));
}

CTKMarkupEventHandlers::~CTKMarkupEventHandlers() { Clear(); }

void CTKMarkupEventHandlers::Clear() {
  // The table is emptied before any delegate is released, so a release that leads back here finds
  // an empty map and not one being iterated.
  auto map = std::move(m_map);
  m_map.clear();
  for (auto& entry : map)
    for (CTKMarkupDelegate* p : entry.second) p->Release();
}

// Takes over the caller's reference to the delegate, which Clear gives back. With a null argument
// nothing is taken, so the caller still owns what it passed. Adding the same delegate twice makes
// it run twice.
void CTKMarkupEventHandlers::Add(CTKMarkupRoutedEvent* pEvent, CTKMarkupDelegate* pDelegate) {
  if (!pEvent || !pDelegate) return;
  m_map[pEvent].push_back(pDelegate);
}

// Returns a snapshot with a reference on each delegate, so that handlers may change the table
// while the list is being run. The caller must release every entry.
std::vector<CTKMarkupDelegate*> CTKMarkupEventHandlers::Get(CTKMarkupRoutedEvent* pEvent) const {
  auto it = m_map.find(pEvent);
  if (it == m_map.end()) return {};
  std::vector<CTKMarkupDelegate*> copy = it->second;
  for (CTKMarkupDelegate* p : copy) p->AddRef();
  return copy;
}

// ---- input element ---------------------------------------------------------------------------

TK_DEFINE_MARKUPCLASS_NOFACTORY(CTKMarkupInputElement)

CTKMarkupDependencyProperty* CTKMarkupInputElement::m_pCursorProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupInputElement::m_pIsMouseOverProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupInputElement::m_pResourcesProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupInputElement::m_pStyleProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupInputElement::m_pIsKeyboardFocusedProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupInputElement::m_pIsFocusableProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupInputElement::m_pToolTipProperty = nullptr;
CTKMarkupRoutedEvent* CTKMarkupInputElement::m_pMouseLeaveEvent = nullptr;
CTKMarkupRoutedEvent* CTKMarkupInputElement::m_pMouseEnterEvent = nullptr;
CTKMarkupRoutedEvent* CTKMarkupInputElement::m_pMouseLeftButtonUpEvent = nullptr;
CTKMarkupRoutedEvent* CTKMarkupInputElement::m_pMouseLeftButtonDownEvent = nullptr;
CTKMarkupRoutedEvent* CTKMarkupInputElement::m_pMouseRightButtonUpEvent = nullptr;
CTKMarkupRoutedEvent* CTKMarkupInputElement::m_pMouseRightButtonDownEvent = nullptr;
CTKMarkupRoutedEvent* CTKMarkupInputElement::m_pMouseMoveEvent = nullptr;
CTKMarkupRoutedEvent* CTKMarkupInputElement::m_pLostMouseCaptureEvent = nullptr;

static void OnCursorChanged(CTKMarkupObject* pObject, PropertyChangedArgs*) {
  CTKMarkupInputElement* pElement = MarkupDynamicCast<CTKMarkupInputElement>(pObject);
  // Asks the context to query the cursor again, so a change shows without waiting for the mouse to
  // move.
  if (pElement && pElement->GetMarkupContext()) pElement->GetMarkupContext()->QueryCursor();
}

static void OnStyleChanged(CTKMarkupObject* pObject, PropertyChangedArgs* pArgs) {
  CTKMarkupInputElement* pElement = MarkupDynamicCast<CTKMarkupInputElement>(pObject);
  if (!pElement) return;
  CTKMarkupStyle* pStyle = MarkupDynamicCast<CTKMarkupStyle>(pArgs->pNewValue);
  // The style is sealed before it is put to use. A null or non-style value arrives below as null
  // and takes the current style out of use.
  if (pStyle) pStyle->Seal();
  pElement->SetStyleInUse(pStyle);
}

void CTKMarkupInputElement::RegisterMarkupDependencyProperties() {
  // The Resources property is shared with CTKMarkupStyle through AddOwner below, so that class
  // must have registered it first.
  CTKMarkupStyle::GetMarkupClass()->EnsureRegistered();
  CTKMarkupType* pOwner = GetMarkupClass();
  m_pCursorProperty = CTKMarkupDependencyProperty::RegisterProperty(
      u"Cursor", CTKMarkupInt::GetMarkupClass(), pOwner,
      new CTKMarkupPropertyMetadata(nullptr, &ConvertCursor, &OnCursorChanged, 0));
  m_pIsMouseOverProperty =
      CTKMarkupDependencyProperty::RegisterProperty(u"IsMouseOver", CTKMarkupBool::GetMarkupClass(), pOwner,
                                                    new CTKMarkupPropertyMetadata(CTKMarkupBool::CreateBool(FALSE), 0));
  m_pResourcesProperty = CTKMarkupStyle::m_pResourcesProperty->AddOwner(pOwner);
  m_pStyleProperty = CTKMarkupDependencyProperty::RegisterProperty(
      u"Style", CTKMarkupStyle::GetMarkupClass(), pOwner, new CTKMarkupPropertyMetadata(nullptr, &OnStyleChanged, 0));
  m_pIsKeyboardFocusedProperty = CTKMarkupDependencyProperty::RegisterProperty(
      u"IsKeyboardFocused", CTKMarkupBool::GetMarkupClass(), pOwner,
      new CTKMarkupPropertyMetadata(CTKMarkupBool::CreateBool(FALSE), MPF_AFFECTSRENDER));
  m_pIsFocusableProperty =
      CTKMarkupDependencyProperty::RegisterProperty(u"IsFocusable", CTKMarkupBool::GetMarkupClass(), pOwner,
                                                    new CTKMarkupPropertyMetadata(CTKMarkupBool::CreateBool(FALSE), 0));
  m_pToolTipProperty =
      CTKMarkupDependencyProperty::RegisterProperty(u"ToolTip", CTKMarkupObject::GetMarkupClass(), pOwner);

  m_pMouseLeaveEvent = CTKMarkupRoutedEvent::RegisterRoutedEvent(u"MouseLeave", 0, pOwner);
  m_pMouseEnterEvent = CTKMarkupRoutedEvent::RegisterRoutedEvent(u"MouseEnter", 0, pOwner);
  m_pMouseLeftButtonUpEvent = CTKMarkupRoutedEvent::RegisterRoutedEvent(u"MouseLeftButtonUp", 0, pOwner);
  m_pMouseLeftButtonDownEvent = CTKMarkupRoutedEvent::RegisterRoutedEvent(u"MouseLeftButtonDown", 0, pOwner);
  m_pMouseRightButtonUpEvent = CTKMarkupRoutedEvent::RegisterRoutedEvent(u"MouseRightButtonUp", 0, pOwner);
  m_pMouseRightButtonDownEvent = CTKMarkupRoutedEvent::RegisterRoutedEvent(u"MouseRightButtonDown", 0, pOwner);
  m_pMouseMoveEvent = CTKMarkupRoutedEvent::RegisterRoutedEvent(u"MouseMove", 0, pOwner);
  m_pLostMouseCaptureEvent = CTKMarkupRoutedEvent::RegisterRoutedEvent(u"LostMouseCapture", 0, pOwner);
}

CTKMarkupInputElement::~CTKMarkupInputElement() {
  // Takes this element out of the count of elements whose style may have triggers; without it
  // ApplyStyles would go on walking trees for an element that is gone.
  SetStyleInUse(nullptr);
  delete m_pHandlers;
  MarkupRelease(m_pActiveTriggers);
  MarkupRelease(m_pTriggerProperties);
}

bool CTKMarkupInputElement::ChangesGoUnseen(CTKMarkupDependencyProperty* pProperty) const {
  return InputChangesGoUnseen(pProperty);
}

bool CTKMarkupInputElement::StyleChangedAfterSealing() { return CTKMarkupStyle::AnyChangedAfterSealing(); }

void CTKMarkupInputElement::OnFinalRelease() {
  // The context is told while the element is still whole, so that it can let go of it before the
  // delete.
  if (CTKMarkupContext* pContext = m_pMarkupContext) pContext->OnElementReleased(this);
  delete this;
}

// The order of the lookups is the precedence of the values: one stored on the element beats a
// trigger's, which beats the style in use, which beats the type style. If a trigger sets a
// property that is also set on the element itself, the element's value is the one read.
CTKMarkupObject* CTKMarkupInputElement::ReadLocalValue(CTKMarkupDependencyProperty* pProperty) const {
  if (CTKMarkupObject* p = GetStoredValue(pProperty)) return p;
  if (m_pTriggerProperties)
    if (CTKMarkupObject* p = m_pTriggerProperties->Lookup(pProperty)) return p;
  if (m_pStyle)
    if (CTKMarkupObject* p = m_pStyle->GetStyleValue(pProperty)) return p;
  if (CTKMarkupStyle* pTypeStyle = GetTypeStyle())
    if (CTKMarkupObject* p = pTypeStyle->GetStyleValue(pProperty)) return p;
  return nullptr;
}

// Must stay in step with ReadLocalValue: it is true when each source after the stored value is
// absent. A new source there needs a test here.
bool CTKMarkupInputElement::ReadsStoredValuesOnly() const {
  return !m_pTriggerProperties && !m_pStyle && !GetTypeStyle();
}

bool CTKMarkupInputElement::TakeStyleWhileMade(CTKMarkupStyle* pStyle) {
  // Only while nothing has been read from the element: no parent, no style,
  // no trigger values. The old value is then none, and OnStyleChanged is the
  // only one to tell (the property affects no layout and no child inherits
  // it). A style that may have triggers still goes the long way, to switch
  // them on.
  if (m_pLogicalParent || m_pStyle || m_pActiveTriggers || m_pTriggerProperties || GetTypeStyle() ||
      GetStoredValue(m_pStyleProperty))
    return false;
  pStyle->Seal();
  if (CTKMarkupStyle::MayHaveTriggers(pStyle)) return false;
  // The slot is written directly, without SetValueOfType, so the SetStyleInUse call below does by
  // hand what OnStyleChanged would have done.
  StoreSlot(m_pStyleProperty->GetStoreIndex(), pStyle, this);
  SetStyleInUse(pStyle);
  return true;
}

void CTKMarkupInputElement::SetPropertyObject(CTKMarkupBuilder* pBuilder, CTKMarkupDependencyProperty* pProperty,
                                              CTKMarkupObject* pValue) {
  // A property with a store index is no event (events are given none): a
  // value of its type, as most attribute values are, is set at once.
  if (pProperty && pValue && pProperty->GetStoreIndex() >= 0 && pValue->IsOfType(pProperty->GetPropertyType())) {
    // The cast is sound because the type test above has already matched the value against the
    // Style property's type. When the shortcut declines, the value takes the ordinary path below.
    if (pProperty == m_pStyleProperty && TakeStyleWhileMade(static_cast<CTKMarkupStyle*>(pValue))) return;
    SetValueOfType(pProperty, pValue);
    return;
  }
  if (!pProperty || !pProperty->IsEvent()) {
    CTKMarkupObject::SetPropertyObject(pBuilder, pProperty, pValue);
    return;
  }
  if (!m_pMarkupContext) ThrowBuildError(u"Markup Context is NULL");
  CTKMarkupString* pName = MarkupDynamicCast<CTKMarkupString>(pValue);
  CTKMarkupDelegate* pDelegate = m_pMarkupContext->FindDelegate(pName ? pName->GetBuffer() : u"");
  if (!pDelegate) ThrowBuildError(FormatStringWithArg(u"'%ls' delegate not found", pName ? pName->GetBuffer() : u""));
  // AddHandler takes over a reference, so one is added here for it; the context keeps its own.
  pDelegate->AddRef();
  AddHandler(static_cast<CTKMarkupRoutedEvent*>(pProperty), pDelegate);
  // The name string is not stored anywhere, so the reference handed in with it ends here.
  if (pValue) pValue->Release();
}

// Owns the passed reference in every case: it goes into the table, or is released when there is no
// event to file it under. The table is created with the first handler, so elements without
// handlers carry a null pointer.
void CTKMarkupInputElement::AddHandler(CTKMarkupRoutedEvent* pEvent, CTKMarkupDelegate* pDelegate) {
  if (!pEvent || !pDelegate) {
    if (pDelegate) pDelegate->Release();
    return;
  }
  if (!m_pHandlers) m_pHandlers = new CTKMarkupEventHandlers();
  m_pHandlers->Add(pEvent, pDelegate);
}

// Runs all delegates this element has for the event, in the order they were added. m_bHandled is
// not looked at between them; it stops the climb to the next element in RaiseEvent.
void CTKMarkupInputElement::CallHandlers(CTKMarkupRoutedEventArgs* pArgs) {
  if (!m_pHandlers) return;
  std::vector<CTKMarkupDelegate*> list = m_pHandlers->Get(pArgs->m_pEvent);
  for (CTKMarkupDelegate* p : list) p->Execute(this, pArgs);
  for (CTKMarkupDelegate* p : list) p->Release();
}

void CTKMarkupInputElement::RaiseEvent(CTKMarkupRoutedEventArgs* pArgs) {
  if (!pArgs || !pArgs->m_pEvent) return;
  // Without RoutingBubble the event stays on this element: its handlers run, and neither its
  // parents nor the context see it.
  if (!(pArgs->m_pEvent->GetRoutingFlags() & RoutingBubble)) {
    CallHandlers(pArgs);
    return;
  }
  // Hold the route while handlers run: a handler may release elements.
  std::vector<CTKMarkupInputElement*> route;
  // The route is fixed before the first handler runs, so moving elements about in a handler does
  // not change who is asked. Logical parents that are no input elements are climbed through but
  // get no call.
  for (CTKMarkupObject* p = this; p; p = p->GetLogicalParent())
    if (CTKMarkupInputElement* pElement = MarkupDynamicCast<CTKMarkupInputElement>(p)) {
      pElement->AddRef();
      route.push_back(pElement);
    }
  CTKMarkupContext* pContext = m_pMarkupContext;
  if (pContext) pContext->AddRef();
  for (CTKMarkupInputElement* pElement : route) {
    pElement->CallHandlers(pArgs);
    if (pArgs->m_bHandled) break;
  }
  // The context comes last and hears of the event if no element on the route has marked it
  // handled.
  if (!pArgs->m_bHandled && pContext) pContext->RaiseContextEvent(this, pArgs);
  // Elements are released before the context because the last release of an element calls the
  // context's OnElementReleased.
  for (CTKMarkupInputElement* pElement : route) pElement->Release();
  if (pContext) pContext->Release();
}

// Storing null removes the element's own value, so reads fall back to the other sources and
// finally to the registered FALSE.
void CTKMarkupInputElement::OnMouseLeave(CTKMarkupMouseEventArgs*) { SetValue(m_pIsMouseOverProperty, nullptr); }
void CTKMarkupInputElement::OnMouseEnter(CTKMarkupMouseEventArgs*) {
  SetValue(m_pIsMouseOverProperty, CTKMarkupBool::CreateBool(TRUE));
}

BOOL CTKMarkupInputElement::IsMouseOver() const {
  CTKMarkupBool* p = MarkupDynamicCast<CTKMarkupBool>(GetValue(m_pIsMouseOverProperty));
  return p && p->GetValue();
}

// Without a Cursor value the query stays unhandled and is left to others. A Cursor of 0 does
// answer it, with a null handle, which in Windows means no cursor is shown.
void CTKMarkupInputElement::OnQueryCursor(CTKMarkupQueryCursorEventArgs* e) {
  CTKMarkupInt* pCursor = MarkupDynamicCast<CTKMarkupInt>(GetValue(m_pCursorProperty));
  if (!pCursor) return;
  e->m_bHandled = TRUE;
  e->m_hCursor = pCursor->GetValue() ? MarkupGetHostServices()->LoadSystemCursor(pCursor->GetValue()) : nullptr;
}

void CTKMarkupInputElement::CaptureMouse() {
  if (m_pMarkupContext) m_pMarkupContext->SetCapture(this);
}

void CTKMarkupInputElement::ReleaseMouseCapture() {
  if (m_pMarkupContext) m_pMarkupContext->ReleaseCapture(this);
}

void CTKMarkupInputElement::Focus() {
  if (m_pMarkupContext && m_pMarkupContext->GetKeyboardNavigation())
    m_pMarkupContext->GetKeyboardNavigation()->Focus(this);
}

// The shared count moves only when the element's flag flips: going from no style to one with
// triggers counts it in, swapping that for another with triggers changes nothing, and null counts
// it out. Assigning m_pStyle directly would upset the count that ApplyStyles relies on. No
// reference is taken on the style here.
void CTKMarkupInputElement::SetStyleInUse(CTKMarkupStyle* pStyle) {
  bool bMayTrigger = pStyle && CTKMarkupStyle::MayHaveTriggers(pStyle);
  if (bMayTrigger != m_bStyleMayTrigger) CTKMarkupStyle::CountElementThatMayTrigger(bMayTrigger);
  m_bStyleMayTrigger = bMayTrigger;
  m_pStyle = pStyle;
}

CTKMarkupActiveTriggerCollection* CTKMarkupInputElement::EnsureActiveTriggers() {
  if (!m_pActiveTriggers) m_pActiveTriggers = new CTKMarkupActiveTriggerCollection();
  return m_pActiveTriggers;
}

// Made on first use, since its mere existence turns ReadsStoredValuesOnly false and adds a lookup
// to ReadLocalValue.
CTKMarkupProperties* CTKMarkupInputElement::EnsureTriggerProperties() {
  if (!m_pTriggerProperties) m_pTriggerProperties = new CTKMarkupProperties(nullptr);
  return m_pTriggerProperties;
}

namespace {
// The element whose OnApplyStyle the walk is calling, with the resource
// chain of its logical parent (known: the walk came down through it).
// pOwn is the element's own level when the walk has read it already.
struct StyleScope {
  const CTKMarkupInputElement* pElement;
  const CTKMarkupResourceScope* pAbove;
  const CTKMarkupResourceScope* pOwn;
};
// Valid for one element during its OnApplyStyle call. Users compare pElement with themselves
// first, as the call may lead to lookups by other elements; those climb the tree on their own.
thread_local const StyleScope* t_pStyleScope = nullptr;

// Post-order, as styles were always applied: an element's children before
// the element. pAbove is the resource chain of pObject's logical parent
// when bKnown; it is carried down so that no element's implicit-style
// search climbs to the root again.
void ApplyStylesWalk(CTKMarkupObject* pObject, const CTKMarkupResourceScope* pAbove, bool bKnown) {
  static thread_local int s_nDepth = 0;
  if (!pObject || s_nDepth >= kMaxTreeWalkDepth) return;
  s_nDepth++;
  int n = pObject->GetWalkChildrenCount();
  // The level lives in this stack frame and the chain passed to the children points into it, so a
  // chain must not be kept beyond the walk.
  CTKMarkupResourceScope level;
  bool bLevelRead = false;
  if (n > 0) {
    CTKMarkupResourceScope middleLevel;
    const CTKMarkupResourceScope* pMine = bKnown ? CTKMarkupResourceScope::Extend(pObject, pAbove, level) : nullptr;
    bLevelRead = bKnown;
    // Panels hand out the items of their collection, whose logical parent
    // is the collection itself.
    CTKMarkupObject* pMiddle = nullptr;
    const CTKMarkupResourceScope* pMiddleChain = nullptr;
    for (int i = 0; i < n; i++) {
      CTKMarkupObject* pChild = pObject->GetWalkChild(i);
      if (!pChild) continue;
      CTKMarkupObject* pParent = pChild->GetLogicalParent();
      if (bKnown && pParent == pObject) {
        ApplyStylesWalk(pChild, pMine, true);
      } else if (bKnown && pParent && pParent->GetLogicalParent() == pObject) {
        // The collection's level is read once for a run of children that share it: a panel with
        // 100 items extends the chain once, not 100 times. middleLevel can be reused for another
        // parent because the walks that used it have returned.
        if (pParent != pMiddle) {
          pMiddle = pParent;
          pMiddleChain = CTKMarkupResourceScope::Extend(pParent, pMine, middleLevel);
        }
        ApplyStylesWalk(pChild, pMiddleChain, true);
      } else {
        // The child's logical parent is neither this object nor directly below it, so no chain can
        // be vouched for. The whole subtree is then walked as unknown and its elements search
        // upwards themselves.
        ApplyStylesWalk(pChild, nullptr, false);
      }
    }
  }
  s_nDepth--;
  if (CTKMarkupInputElement* pElement = MarkupDynamicCast<CTKMarkupInputElement>(pObject)) {
    // Styling the children changes nothing this element's level reads.
    StyleScope scope{pElement, pAbove, bLevelRead ? &level : nullptr};
    const StyleScope* pSaved = t_pStyleScope;
    // An unknown chain must clear the scope instead of leaving an outer one in place. The old
    // value is put back afterwards because OnApplyStyle may itself start a walk inside another.
    t_pStyleScope = bKnown ? &scope : nullptr;
    pElement->OnApplyStyle();
    t_pStyleScope = pSaved;
  }
}

// The same visits in the same order while no dictionary holds a type key:
// no implicit style can be found, so no resource level is read and only
// the elements with a style of their own have anything to apply.
void ApplyOwnStylesWalk(CTKMarkupObject* pObject, int nDepth) {
  if (!pObject || nDepth >= kMaxTreeWalkDepth) return;
  int n = pObject->GetLogicalChildrenCount();
  for (int i = 0; i < n; i++) ApplyOwnStylesWalk(pObject->GetLogicalChild(i), nDepth + 1);
  CTKMarkupInputElement* pElement = MarkupDynamicCast<CTKMarkupInputElement>(pObject);
  if (pElement && pElement->GetStyle()) {
    const StyleScope* pSaved = t_pStyleScope;
    // No chain is gathered on this walk, so a scope left by an enclosing walk is hidden for the
    // length of the call.
    t_pStyleScope = nullptr;
    pElement->OnApplyStyle();
    t_pStyleScope = pSaved;
  }
}
}  // namespace

// Picks the cheapest walk that gives the right result: none when no type keys and no triggers
// exist, the plain one when only triggers matter, and otherwise the one that carries the resource
// chain down.
void CTKMarkupInputElement::ApplyStyles(CTKMarkupObject* pRoot) {
  if (!pRoot) return;
  if (!CTKMarkupResourceDictionary::AnyHoldsTypeKeys()) {
    // Nor can the triggers of a style without any do anything.
    if (CTKMarkupStyle::AnyElementMayTrigger()) ApplyOwnStylesWalk(pRoot, 0);
    return;
  }
  // The chain above the root is gathered the long way once.
  std::vector<CTKMarkupObject*> ancestors;
  for (CTKMarkupObject* p = pRoot->GetLogicalParent(); p && ancestors.size() < static_cast<size_t>(kMaxTreeWalkDepth);
       p = p->GetLogicalParent())
    ancestors.push_back(p);
  // The climb was cut off at the depth limit, so the chain may be incomplete; the walk starts as
  // unknown instead of using it.
  if (ancestors.size() >= static_cast<size_t>(kMaxTreeWalkDepth)) {
    ApplyStylesWalk(pRoot, nullptr, false);
    return;
  }
  // Sized up front and not grown afterwards, as the chain holds pointers into the vector that a
  // reallocation would invalidate.
  std::vector<CTKMarkupResourceScope> levels(ancestors.size());
  const CTKMarkupResourceScope* pChain = nullptr;
  // ancestors[0] is the direct parent, so the loop runs backwards to extend from the outermost
  // inwards; with three ancestors it takes 2, 1, 0. For a root without a parent the chain stays
  // null, which is still a known chain.
  for (size_t i = ancestors.size(); i-- > 0;) pChain = CTKMarkupResourceScope::Extend(ancestors[i], pChain, levels[i]);
  ApplyStylesWalk(pRoot, pChain, true);
}

CTKMarkupStyle* CTKMarkupInputElement::FindImplicitStyleBelow(CTKMarkupType* pType) {
  // A quick way out: a type that has never been used as a resource key cannot have an implicit
  // style, so no search is made.
  if (!CTKMarkupResourceDictionary::EverKeyedByType(pType)) return nullptr;
  const StyleScope* pScope = t_pStyleScope;
  CTKMarkupObject* pFound = pScope && pScope->pElement == this
                                ? FindScopedResource(this, pScope->pAbove, pType, pScope->pOwn)
                                : FindElementResource(this, pType);
  return MarkupDynamicCast<CTKMarkupStyle>(pFound);
}

void CTKMarkupInputElement::OnApplyStyle() {
  // An element that already has a style skips the search, so its own style wins over one found by
  // type. The found style is put in use without being stored in the Style property, and a resource
  // under the type key that is no style is ignored.
  if (!m_pStyle && CTKMarkupResourceDictionary::EverKeyedByType(GetType())) {
    const StyleScope* pScope = t_pStyleScope;
    CTKMarkupObject* pFound = pScope && pScope->pElement == this
                                  ? FindScopedResource(this, pScope->pAbove, GetType(), pScope->pOwn)
                                  : FindElementResource(this, GetType());
    CTKMarkupStyle* pStyle = MarkupDynamicCast<CTKMarkupStyle>(pFound);
    if (pStyle) {
      pStyle->Seal();
      SetStyleInUse(pStyle);
    }
  }
  // Runs for a style found just now as well as for one set earlier.
  if (m_pStyle) ApplyTriggers(nullptr, nullptr);
}

// ---- keyboard navigation -------------------------------------------------------------------------

TK_DEFINE_MARKUPCLASS(CTKMarkupKeyboardNavigation)

CTKMarkupDependencyProperty* CTKMarkupKeyboardNavigation::m_pIsTabStopProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupKeyboardNavigation::m_pTabNavigationProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupKeyboardNavigation::m_pTabIndexProperty = nullptr;

CTKMarkupKeyboardNavigation::~CTKMarkupKeyboardNavigation() {
  // Both the current and the last focused element are held by reference and have to be given back
  // here.
  MarkupRelease(m_pFocused);
  MarkupRelease(m_pLastFocused);
}

void CTKMarkupKeyboardNavigation::RegisterMarkupDependencyProperties() {
  CTKMarkupType* pOwner = GetMarkupClass();
  // These are attached properties: they are registered here but meant to be set on other elements.
  // IsTabStop defaults to TRUE, whereas TabNavigation has no default object.
  m_pIsTabStopProperty = CTKMarkupDependencyProperty::RegisterAttachedProperty(
      u"IsTabStop", CTKMarkupBool::GetMarkupClass(), pOwner,
      new CTKMarkupPropertyMetadata(CTKMarkupBool::CreateBool(TRUE), 0));
  m_pTabNavigationProperty = CTKMarkupDependencyProperty::RegisterAttachedProperty(
      u"TabNavigation", CTKMarkupEnum::GetMarkupClass(), pOwner,
      new CTKMarkupPropertyMetadata(nullptr, &ConvertTabNavigation, 0));
  // The default is the largest 32-bit integer, so no index given explicitly can be greater than
  // that of an element without one.
  m_pTabIndexProperty = CTKMarkupDependencyProperty::RegisterAttachedProperty(
      u"TabIndex", CTKMarkupInt::GetMarkupClass(), pOwner,
      new CTKMarkupPropertyMetadata(new CTKMarkupInt(2147483647), 0));
}
