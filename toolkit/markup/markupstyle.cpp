/*
 * Stores resources by key, searches them outwards through the logical tree, and turns styles and
 * triggers into property values on elements. Resource searches go level by level, either up the
 * logical parents or along a chain of scopes read beforehand. A style resolves the names and
 * values of its setters and triggers while it is built, then Seal folds its based-on chain into
 * one store that GetStyleValue reads. When a property changes, ApplyTriggers updates the element's
 * list of active triggers, writes their setter values and sends the notifications last. Global
 * counters let it skip that work, so a trigger change after sealing has to be counted.
 */
#include "toolkit/markup/markupstyle.h"

#include <algorithm>

#include "toolkit/markup/markupbuilder.h"
#include "toolkit/markup/markupinput.h"
#include "toolkit/markup/markupresourcelevel.h"

// ---- resource dictionary --------------------------------------------------------------------

TK_DEFINE_MARKUPCLASS(CTKMarkupResourceDictionary)

std::atomic<int> CTKMarkupResourceDictionary::s_nWithTypeKeys{0};
// Types that have been used as a key. Add asks EverKeyedByType first so as not to list one again,
// and the destructor of a dictionary doesn't take its types off.
std::vector<const CTKMarkupObject*> CTKMarkupResourceDictionary::s_arrKeyTypes;

CTKMarkupResourceDictionary::~CTKMarkupResourceDictionary() {
  // A dictionary is counted once, however many type keys it holds, to match the single count that
  // Add makes for the first one.
  if (m_nTypeKeys > 0) s_nWithTypeKeys.fetch_sub(1, std::memory_order_relaxed);
  for (Entry& e : m_arrEntries) {
    e.pKey->Release();
    e.pValue->Release();
  }
}

// Key hashes are short string sums or addresses: mixed before masking.
static inline size_t SlotOf(UINT_PTR nHash, size_t nMask) {
  // The slot is taken from bit 32 of the product upwards, because the low bits of a product depend
  // only on the low bits of the hash, and those are often equal for aligned addresses. The mask
  // works only when the number of slots is a power of two.
  uint64_t h = static_cast<uint64_t>(nHash) * 0x9E3779B97F4A7C15ull;
  return static_cast<size_t>(h >> 32) & nMask;
}

// The value comes back without an added reference, so a caller that keeps it has to add its own.
CTKMarkupObject* CTKMarkupResourceDictionary::Lookup(const CTKMarkupObject* pKey) const {
  if (!pKey || m_arrEntries.empty()) return nullptr;
  // A type equals only itself, so only a type key can match it.
  if (m_nTypeKeys == 0 && pKey->IsOfType(CTKMarkupType::GetMarkupClass())) return nullptr;
  UINT_PTR nHash = pKey->GetHashCode();
  // A small dictionary has no table and is scanned in order. The stored hash is compared first,
  // which spares most IsEqual calls.
  if (m_arrTable.empty()) {
    for (const Entry& e : m_arrEntries)
      if (e.nHash == nHash && e.pKey->IsEqual(pKey)) return e.pValue;
    return nullptr;
  }
  size_t nMask = m_arrTable.size() - 1;
  // Steps to the next slot on a collision and wraps at the end. The loop has no other end than a
  // match or a free slot, so the table must never be full; Add sees to that by growing it.
  for (size_t i = SlotOf(nHash, nMask);; i = (i + 1) & nMask) {
    int32_t n = m_arrTable[i];
    // Add and Rehash put an entry in the first free slot on this same path, so reaching a free
    // slot proves that the key is absent.
    if (n < 0) return nullptr;
    const Entry& e = m_arrEntries[static_cast<size_t>(n)];
    if (e.nHash == nHash && e.pKey->IsEqual(pKey)) return e.pValue;
  }
}

// The table holds indices into m_arrEntries, with -1 for a free slot, so it stays valid when the
// vector moves its entries. The number of slots must be a power of two. Stored hashes are reused,
// and keys aren't compared because Add has already refused duplicates.
void CTKMarkupResourceDictionary::Rehash(size_t nSlots) {
  m_arrTable.assign(nSlots, -1);
  size_t nMask = nSlots - 1;
  for (size_t k = 0; k < m_arrEntries.size(); k++) {
    size_t i = SlotOf(m_arrEntries[k].nHash, nMask);
    while (m_arrTable[i] >= 0) i = (i + 1) & nMask;
    m_arrTable[i] = static_cast<int32_t>(k);
  }
}

// On success the dictionary takes over the caller's reference to the value but adds its own to the
// key. On FALSE, for a null argument or a key already present, nothing is taken and the value
// remains the caller's.
BOOL CTKMarkupResourceDictionary::Add(CTKMarkupObject* pKey, CTKMarkupObject* pValue) {
  if (!pKey || !pValue || Lookup(pKey)) return FALSE;
  pKey->AddRef();
  if (pKey->IsOfType(CTKMarkupType::GetMarkupClass())) {
    if (m_nTypeKeys++ == 0) s_nWithTypeKeys.fetch_add(1, std::memory_order_relaxed);
    if (!EverKeyedByType(pKey)) s_arrKeyTypes.push_back(pKey);
  }
  m_arrEntries.push_back(Entry{pKey, pValue, pKey->GetHashCode()});
  size_t nCount = m_arrEntries.size();
  if (nCount > kScanEntries) {
    // Keeps at least half of the slots free: with 32 slots, the 17th entry needs 34 and doubles
    // the table to 64. The first time, the table is empty and Rehash enters all the scanned
    // entries along with the new one.
    if (m_arrTable.size() < 2 * nCount) {
      Rehash(std::max<size_t>(32, m_arrTable.size() * 2));
    } else {
      size_t nMask = m_arrTable.size() - 1;
      size_t i = SlotOf(m_arrEntries.back().nHash, nMask);
      while (m_arrTable[i] >= 0) i = (i + 1) & nMask;
      m_arrTable[i] = static_cast<int32_t>(nCount - 1);
    }
  }
  return TRUE;
}

void CTKMarkupResourceDictionary::SetContentObject(CTKMarkupBuilder*, CTKMarkupObject* pContent) {
  // The key is checked here before Add, so that a missing or repeated key stops the build with a
  // message and isn't lost in a FALSE result.
  CTKMarkupObject* pKey = GetResourceKey(pContent);
  if (!pKey)
    ThrowBuildError(u"Objects added to Dictionary must have Key attribute or some other type of associated Key");
  if (Lookup(pKey)) ThrowBuildError(u"Dictionary key is already used. Key attributes must be unique.");
  Add(pKey, pContent);
}

CTKMarkupObject* GetResourceKey(CTKMarkupObject* pObject) {
  if (!pObject) return nullptr;
  CTKMarkupObject* pKey = pObject->GetValue(CTKMarkupObject::m_pKeyProperty);
  // An explicit key wins. A style without one is filed under its target type, which lets a search
  // by type find it.
  if (!pKey && pObject->IsOfType(CTKMarkupStyle::GetMarkupClass()))
    pKey = pObject->GetValue(CTKMarkupStyle::m_pTargetTypeProperty);
  return pKey;
}

static void ReadLevel(CTKMarkupObject* p, CTKMarkupResourceScope& level) {
  // The flag is true for the exact style class only; a class derived from it doesn't count, as it
  // would with IsOfType.
  MarkupReadResourceLevel(p, p->GetType() == CTKMarkupStyle::GetMarkupClass(), level);
}

// The value found at one level; bStop tells the caller to search no further.
static CTKMarkupObject* LookupLevel(const CTKMarkupResourceScope& level, const CTKMarkupObject* pKey, bool& bStop) {
  // The level's own dictionary is searched even when the level ends the search, but its style only
  // when it doesn't. On a hit in the dictionary bStop is left as it was, since the caller is done
  // anyway.
  if (level.pOwn)
    if (CTKMarkupObject* pFound = level.pOwn->Lookup(pKey)) return pFound;
  bStop = level.bStop;
  if (bStop || !level.pStyle) return nullptr;
  return level.pStyle->Lookup(pKey);
}

void CTKMarkupResourceScope::Read(CTKMarkupObject* pObject, CTKMarkupResourceScope& level) {
  ReadLevel(pObject, level);
  // A level read alone has no link outwards; Extend is what builds a chain.
  level.pOuter = nullptr;
}

CTKMarkupObject* CTKMarkupResourceScope::Lookup(const CTKMarkupObject* pKey, bool& bStop) const {
  return LookupLevel(*this, pKey, bStop);
}

CTKMarkupObject* FindElementResource(CTKMarkupObject* pObject, const CTKMarkupObject* pKey) {
  if (!pObject || !pKey) return nullptr;
  // A dictionary is searched by itself, without going on to its parents.
  if (CTKMarkupResourceDictionary* pDictionary = MarkupDynamicCast<CTKMarkupResourceDictionary>(pObject))
    return pDictionary->Lookup(pKey);
  // The nearest level that has the key wins. Each step reads its level afresh, which
  // FindScopedResource avoids when the levels above have been read already.
  for (CTKMarkupObject* p = pObject; p; p = p->GetLogicalParent()) {
    CTKMarkupResourceScope level;
    ReadLevel(p, level);
    bool bStop = false;
    if (CTKMarkupObject* pFound = LookupLevel(level, pKey, bStop)) return pFound;
    if (bStop) break;
  }
  return nullptr;
}

// Returns the scope to use for whatever lies inside pObject. The result may point into level,
// which belongs to the caller and must live as long as the chain is in use, and so must pOuter.
const CTKMarkupResourceScope* CTKMarkupResourceScope::Extend(CTKMarkupObject* pObject,
                                                             const CTKMarkupResourceScope* pOuter,
                                                             CTKMarkupResourceScope& level) {
  ReadLevel(pObject, level);
  // A level that ends the search is returned even if it holds no resources, and with no outer
  // link. Handing back pOuter here would let searches run past it.
  if (level.bStop) {
    level.pOuter = nullptr;
    return &level;
  }
  // A level with nothing to offer is left out, so that searches inside it have one step less.
  if (!level.pOwn && !level.pStyle) return pOuter;
  level.pOuter = pOuter;
  return &level;
}

// Searches in the same order as FindElementResource but along scopes already read. pAbove must be
// the chain for the parents of pObject; pOwn is its own level if the caller has it, and is read
// here if null.
CTKMarkupObject* FindScopedResource(CTKMarkupObject* pObject, const CTKMarkupResourceScope* pAbove,
                                    const CTKMarkupObject* pKey, const CTKMarkupResourceScope* pOwn) {
  if (!pObject || !pKey) return nullptr;
  if (CTKMarkupResourceDictionary* pDictionary = MarkupDynamicCast<CTKMarkupResourceDictionary>(pObject))
    return pDictionary->Lookup(pKey);
  CTKMarkupResourceScope level;
  if (!pOwn) {
    ReadLevel(pObject, level);
    pOwn = &level;
  }
  bool bStop = false;
  if (CTKMarkupObject* pFound = LookupLevel(*pOwn, pKey, bStop)) return pFound;
  // A level with bStop set is still searched itself, and the loop then ends before the next one.
  for (const CTKMarkupResourceScope* s = pAbove; s && !bStop; s = s->pOuter)
    if (CTKMarkupObject* pFound = LookupLevel(*s, pKey, bStop)) return pFound;
  return nullptr;
}

// ---- setters and triggers ---------------------------------------------------------------------

TK_DEFINE_MARKUPCLASS(CTKMarkupSetter)
TK_DEFINE_MARKUPCLASS(CTKMarkupSetterColection)
TK_DEFINE_MARKUPCLASS(CTKMarkupTrigger)
TK_DEFINE_MARKUPCLASS(CTKMarkupTriggerCollection)

CTKMarkupDependencyProperty* CTKMarkupSetter::m_pPropertyProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupSetter::m_pValueProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupTrigger::m_pSettersProperty = nullptr;

// Both are registered with the general object type, because Property may first hold a name as text
// and Value an unconverted value. ResolvePropertyAndValue replaces them later.
void CTKMarkupSetter::RegisterMarkupDependencyProperties() {
  m_pPropertyProperty =
      CTKMarkupDependencyProperty::RegisterProperty(u"Property", CTKMarkupObject::GetMarkupClass(), GetMarkupClass());
  m_pValueProperty =
      CTKMarkupDependencyProperty::RegisterProperty(u"Value", CTKMarkupObject::GetMarkupClass(), GetMarkupClass());
}

CTKMarkupSetter::CTKMarkupSetter(CTKMarkupDependencyProperty* pProperty, CTKMarkupObject* pValue) {
  // A setter can be created from code before anything else has used the class, and the two
  // property pointers are null until it is registered.
  GetMarkupClass()->EnsureRegistered();
  if (pProperty) {
    // SetValue takes over a reference, so one is added here and the caller keeps its own to the
    // property.
    pProperty->AddRef();
    SetValue(m_pPropertyProperty, pProperty);
  }
  // The value, unlike the property, is handed over by the caller. If SetValue refuses it, the
  // reference is released here, so the caller must not release it in either case.
  if (pValue && !SetValue(m_pValueProperty, pValue)) pValue->Release();
}

CTKMarkupDependencyProperty* CTKMarkupSetter::GetProperty() const {
  // Null as long as Property still holds a name as text.
  return MarkupDynamicCast<CTKMarkupDependencyProperty>(GetValue(m_pPropertyProperty));
}

// Code that walks these collections casts their items to setters or triggers without a check, so
// the element type named here has to match those casts.
CTKMarkupSetterColection::CTKMarkupSetterColection() { m_pElementType = CTKMarkupSetter::GetMarkupClass(); }
CTKMarkupTriggerCollection::CTKMarkupTriggerCollection() { m_pElementType = CTKMarkupTrigger::GetMarkupClass(); }

CTKMarkupTriggerCollection::~CTKMarkupTriggerCollection() {
  // Takes back the count made in OnItemAdded; otherwise trigger work would never be skipped again.
  if (m_bChangedAfterSealing) CTKMarkupStyle::CountChangedAfterSealing(false);
}

void CTKMarkupTriggerCollection::OnItemAdded(CTKMarkupObject* pItem, int nIndex) {
  CTKMarkupCollection::OnItemAdded(pItem, nIndex);
  // Seal freezes the collection, and elements may since have judged the style to have no triggers.
  // A later addition is counted so that they look again, but once per collection, to match the
  // destructor.
  if (m_bFrozen && !m_bChangedAfterSealing) {
    m_bChangedAfterSealing = true;
    CTKMarkupStyle::CountChangedAfterSealing(true);
  }
}

void CTKMarkupTrigger::RegisterMarkupDependencyProperties() {
  // The setter class must be registered first, because its property pointers are used on the next
  // lines. Sharing the two properties lets ResolvePropertyAndValue serve setters and triggers
  // alike.
  CTKMarkupSetter::GetMarkupClass()->EnsureRegistered();
  CTKMarkupSetter::m_pPropertyProperty->AddOwner(GetMarkupClass());
  CTKMarkupSetter::m_pValueProperty->AddOwner(GetMarkupClass());
  m_pSettersProperty = CTKMarkupDependencyProperty::RegisterProperty(
      u"Setters", CTKMarkupSetterColection::GetMarkupClass(), GetMarkupClass());
}

CTKMarkupTrigger::CTKMarkupTrigger(CTKMarkupDependencyProperty* pProperty, CTKMarkupObject* pValue) {
  GetMarkupClass()->EnsureRegistered();
  if (pProperty) {
    pProperty->AddRef();
    SetValue(CTKMarkupSetter::m_pPropertyProperty, pProperty);
  }
  // Same ownership as in the setter's constructor: the value's reference is handed over and is
  // released here if it is refused.
  if (pValue && !SetValue(CTKMarkupSetter::m_pValueProperty, pValue)) pValue->Release();
}

CTKMarkupDependencyProperty* CTKMarkupTrigger::GetProperty() const {
  return MarkupDynamicCast<CTKMarkupDependencyProperty>(GetValue(CTKMarkupSetter::m_pPropertyProperty));
}
CTKMarkupObject* CTKMarkupTrigger::GetTriggerValue() const { return GetValue(CTKMarkupSetter::m_pValueProperty); }
CTKMarkupSetterColection* CTKMarkupTrigger::GetSetters() const {
  return MarkupDynamicCast<CTKMarkupSetterColection>(GetValue(m_pSettersProperty));
}

// ---- styles ------------------------------------------------------------------------------------------

TK_DEFINE_MARKUPCLASS(CTKMarkupStyle)

CTKMarkupDependencyProperty* CTKMarkupStyle::m_pResourcesProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupStyle::m_pTargetTypeProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupStyle::m_pBasedOnProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupStyle::m_pTriggersProperty = nullptr;

void CTKMarkupStyle::RegisterMarkupDependencyProperties() {
  CTKMarkupSetter::GetMarkupClass()->EnsureRegistered();
  CTKMarkupTrigger::GetMarkupClass()->EnsureRegistered();
  m_pResourcesProperty = CTKMarkupDependencyProperty::RegisterProperty(
      u"Resources", CTKMarkupResourceDictionary::GetMarkupClass(), GetMarkupClass());
  m_pTargetTypeProperty =
      CTKMarkupDependencyProperty::RegisterProperty(u"TargetType", CTKMarkupType::GetMarkupClass(), GetMarkupClass());
  m_pBasedOnProperty = CTKMarkupDependencyProperty::RegisterProperty(u"BasedOn", GetMarkupClass(), GetMarkupClass());
  m_pTriggersProperty = CTKMarkupDependencyProperty::RegisterProperty(
      u"Triggers", CTKMarkupTriggerCollection::GetMarkupClass(), GetMarkupClass());
}

CTKMarkupStyle::CTKMarkupStyle()
    : m_pSetters(new CTKMarkupSetterColection()), m_bSealed(FALSE), m_bSealing(FALSE), m_pValues(nullptr) {
  // The setters are held in a member and not in a property, so the link to the style is set by
  // hand here and cleared in the destructor, before the release, in case someone else still holds
  // the collection.
  m_pSetters->SetLogicalParent(this);
}

CTKMarkupStyle::~CTKMarkupStyle() {
  if (m_bChangedAfterSealing) CountChangedAfterSealing(false);
  m_pSetters->SetLogicalParent(nullptr);
  m_pSetters->Release();
  MarkupRelease(m_pValues);
}

// ---- whether any style in use has triggers ----------------------------------------------------

namespace {
// Elements counted in through CountElementThatMayTrigger. Together with the next counter it
// decides whether AnyElementMayTrigger lets a caller leave triggers out altogether.
std::atomic<int> g_nElementsThatMayTrigger{0};
// Sealed styles and frozen trigger collections that have changed since and are still alive.
std::atomic<int> g_nChangedAfterSealing{0};
}  // namespace

namespace {
// Sealing seals the whole based-on chain, and a chain is followed no
// further than trigger switching follows it.
bool ChainMayHaveTriggers(const CTKMarkupStyle* pStyle) {
  // Depths 0 to 32 cover 33 styles, which also ends a cycle. An unsealed style counts as having
  // triggers, because it can still get some without being counted as changed.
  for (int nDepth = 0; pStyle && nDepth <= 32; pStyle = pStyle->GetBasedOn(), nDepth++) {
    if (!pStyle->IsSealed()) return true;
    CTKMarkupTriggerCollection* pTriggers = pStyle->GetTriggers();
    if (pTriggers && pTriggers->GetCount() > 0) return true;
  }
  return false;
}
}  // namespace

bool CTKMarkupStyle::MayHaveTriggers(const CTKMarkupStyle* pStyle) {
  // Every element that takes a style asks: a style sealed without triggers
  // answers at once unless a style or trigger collection changed since.
  if (pStyle && pStyle->m_bSealedWithoutTriggers && !AnyChangedAfterSealing()) return false;
  return ChainMayHaveTriggers(pStyle);
}

void CTKMarkupStyle::CountElementThatMayTrigger(bool bAdd) {
  // Relaxed order is enough: the number stands alone and no other data is published through it.
  // Calls with true and false have to balance.
  g_nElementsThatMayTrigger.fetch_add(bAdd ? 1 : -1, std::memory_order_relaxed);
}

int CTKMarkupStyle::GetElementsThatMayTrigger() { return g_nElementsThatMayTrigger.load(std::memory_order_relaxed); }

bool CTKMarkupStyle::AnyChangedAfterSealing() { return g_nChangedAfterSealing.load(std::memory_order_relaxed) > 0; }

bool CTKMarkupStyle::AnyElementMayTrigger() { return GetElementsThatMayTrigger() > 0 || AnyChangedAfterSealing(); }

// Elements judged their styles when they took them: while a style or a
// trigger collection changed since is alive, every walk applies triggers.
void CTKMarkupStyle::CountChangedAfterSealing(bool bAdd) {
  g_nChangedAfterSealing.fetch_add(bAdd ? 1 : -1, std::memory_order_relaxed);
}

void CTKMarkupStyle::OnPropertyChanged(CTKMarkupDependencyProperty* pProperty, CTKMarkupObject* pOldValue,
                                       CTKMarkupObject* pNewValue) {
  CTKMarkupObject::OnPropertyChanged(pProperty, pOldValue, pNewValue);
  // Only these two properties can bring triggers into a sealed style. The flag makes a style count
  // once, however often it changes, to match the single decrement in the destructor.
  if (m_bSealed && !m_bChangedAfterSealing && (pProperty == m_pTriggersProperty || pProperty == m_pBasedOnProperty)) {
    m_bChangedAfterSealing = true;
    CountChangedAfterSealing(true);
  }
}

bool CTKMarkupStyle::ChangesGoUnseen(CTKMarkupDependencyProperty* pProperty) const {
  // Names the same two properties that OnPropertyChanged watches on a sealed style. The two
  // conditions must be kept alike, or a change could be treated as unseen and never be counted.
  if (m_bSealed && (pProperty == m_pTriggersProperty || pProperty == m_pBasedOnProperty)) return false;
  return CTKMarkupObject::ChangesGoUnseen(pProperty);
}

CTKMarkupStyle* CTKMarkupStyle::GetBasedOn() const {
  return MarkupDynamicCast<CTKMarkupStyle>(GetValue(m_pBasedOnProperty));
}
CTKMarkupTriggerCollection* CTKMarkupStyle::GetTriggers() const {
  return MarkupDynamicCast<CTKMarkupTriggerCollection>(GetValue(m_pTriggersProperty));
}

// Resolves the "Property" and "Value" of a setter or a trigger (they share
// the two properties).
static void ResolvePropertyAndValue(CTKMarkupStyle* pStyle, CTKMarkupBuilder* pBuilder, CTKMarkupObject* pSetter) {
  static const char16_t kBoth[] = u"Must specify both Property and Value for Setter.";
  // Null when the style has no target type at this moment, so TargetType should be set before
  // setters and triggers are added.
  CTKMarkupType* pTarget = MarkupDynamicCast<CTKMarkupType>(pStyle->GetValue(CTKMarkupStyle::m_pTargetTypeProperty));
  CTKMarkupObject* pName = pSetter->GetValue(CTKMarkupSetter::m_pPropertyProperty);
  if (!pName) ThrowBuildError(kBoth);
  // A property that is already resolved skips the lookup by name, so resolving the same setter
  // again does no harm.
  CTKMarkupDependencyProperty* pProperty = MarkupDynamicCast<CTKMarkupDependencyProperty>(pName);
  if (!pProperty) {
    CTKMarkupString* pText = MarkupDynamicCast<CTKMarkupString>(pName);
    if (!pText) ThrowBuildError(kBoth);
    // With a builder the name is looked up by the builder's attribute rules, otherwise directly on
    // the target type.
    pProperty = pBuilder ? pBuilder->FindAttributeProperty(pTarget, pText->GetBuffer())
                         : CTKMarkupType::FindProperty(pTarget, pText->GetBuffer());
    if (!pProperty) ThrowBuildError(FormatStringWithArg(u"Cannot find the Style Property '%ls'", pText->GetBuffer()));
    pProperty->AddRef();
    // This replaces the name by the property itself and may free the text, so pText isn't used
    // after it.
    pSetter->SetValue(CTKMarkupSetter::m_pPropertyProperty, pProperty);
  }
  CTKMarkupObject* pValue = pSetter->GetValue(CTKMarkupSetter::m_pValueProperty);
  if (!pValue) ThrowBuildError(kBoth);
  // Conversion needs the builder. Without one, a value of another type stays as it is. The
  // converted object goes to the setter along with its reference.
  if (!pValue->IsOfType(pProperty->GetPropertyType()) && pBuilder) {
    CTKMarkupObject* pConverted = pBuilder->ConvertValue(pProperty, pValue);
    pSetter->SetValue(CTKMarkupSetter::m_pValueProperty, pConverted);
  }
}

void CTKMarkupStyle::ResolveSetter(CTKMarkupBuilder* pBuilder, CTKMarkupSetter* pSetter) {
  ResolvePropertyAndValue(this, pBuilder, pSetter);
}

void CTKMarkupStyle::ResolveTrigger(CTKMarkupBuilder* pBuilder, CTKMarkupTrigger* pTrigger) {
  // The condition of the trigger is resolved first, against the target type of the style, and then
  // each of its setters in the same way.
  ResolvePropertyAndValue(this, pBuilder, pTrigger);
  if (CTKMarkupSetterColection* pSetters = pTrigger->GetSetters()) {
    for (int i = 0; i < pSetters->GetCount(); i++)
      ResolveSetter(pBuilder, static_cast<CTKMarkupSetter*>(pSetters->GetItem(i)));
  }
}

void CTKMarkupStyle::SetContentObject(CTKMarkupBuilder* pBuilder, CTKMarkupObject* pContent) {
  CTKMarkupSetter* pSetter = MarkupDynamicCast<CTKMarkupSetter>(pContent);
  if (!pSetter) {
    CTKMarkupObject::SetContentObject(pBuilder, pContent);
    return;
  }
  // Resolved before it is added, so a setter with a bad name or no value throws and never gets
  // into the list.
  ResolveSetter(pBuilder, pSetter);
  m_pSetters->Add(pSetter);
}

// Adds without resolving. The setter must already hold a property object, because Seal passes over
// one that still has a name.
void CTKMarkupStyle::AddSetter(CTKMarkupSetter* pSetter) { m_pSetters->Add(pSetter); }

void CTKMarkupStyle::SetPropertyObject(CTKMarkupBuilder* pBuilder, CTKMarkupDependencyProperty* pProperty,
                                       CTKMarkupObject* pValue) {
  // Triggers are resolved here, before the collection is stored, since matching later compares
  // property pointers and converted values.
  if (pProperty == m_pTriggersProperty) {
    if (CTKMarkupTriggerCollection* pTriggers = MarkupDynamicCast<CTKMarkupTriggerCollection>(pValue)) {
      for (int i = 0; i < pTriggers->GetCount(); i++)
        ResolveTrigger(pBuilder, static_cast<CTKMarkupTrigger*>(pTriggers->GetItem(i)));
    }
  }
  CTKMarkupObject::SetPropertyObject(pBuilder, pProperty, pValue);
}

void CTKMarkupStyle::Seal() {
  // Sealing happens once. Later calls return here, and the store of values is not built again.
  if (m_bSealed || m_bSealing) return;
  // The based-on chain is sealed from its base up, in a loop: a chain of
  // any length needs no stack, and a cycle stops at the style met twice.
  std::vector<CTKMarkupStyle*> chain;
  // Stops at a style already sealed, because its store holds the values of its own bases as well.
  // Marking each style on the way is what ends a cycle.
  for (CTKMarkupStyle* p = this; p && !p->m_bSealed && !p->m_bSealing; p = p->GetBasedOn()) {
    p->m_bSealing = TRUE;
    chain.push_back(p);
  }
  // Walks from the base towards this style, so that the store of a base is complete before it is
  // copied.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    CTKMarkupStyle* pStyle = *it;
    if (!pStyle->m_pValues) pStyle->m_pValues = new CTKMarkupProperties(nullptr);
    pStyle->SetLogicalParent(nullptr);
    CTKMarkupStyle* pBasedOn = pStyle->GetBasedOn();
    // Inherited values go in first and the style's own setters then overwrite them: a base width
    // of 10 and an own width of 20 leave 20. In a cycle of A and B sealed from A, B comes first
    // and copies nothing, as A isn't sealed yet, and A then copies from B.
    if (pBasedOn && pBasedOn->m_bSealed) pStyle->m_pValues->CopyFrom(pBasedOn->m_pValues);
    for (int i = 0; i < pStyle->m_pSetters->GetCount(); i++) {
      CTKMarkupSetter* pSetter = static_cast<CTKMarkupSetter*>(pStyle->m_pSetters->GetItem(i));
      CTKMarkupDependencyProperty* pProperty = pSetter->GetProperty();
      CTKMarkupObject* pValue = pSetter->GetSetterValue();
      if (!pProperty || !pValue) continue;
      // The store takes over a reference, so one is added for it. When two setters name the same
      // property, the later one wins.
      pValue->AddRef();
      pStyle->m_pValues->Set(pProperty, pValue);
    }
    // From now on the collection reports additions through OnItemAdded.
    if (CTKMarkupTriggerCollection* pTriggers = pStyle->GetTriggers()) pTriggers->Freeze();
    pStyle->m_bSealing = FALSE;
    pStyle->m_bSealed = TRUE;
  }
  // Judged once the whole chain is sealed (a cycle's styles are sealed last).
  for (CTKMarkupStyle* pStyle : chain) pStyle->m_bSealedWithoutTriggers = !ChainMayHaveTriggers(pStyle);
}

CTKMarkupObject* CTKMarkupStyle::GetStyleValue(CTKMarkupDependencyProperty* pProperty) const {
  // Null before sealing. Setters of based-on styles are included; values set by triggers are not,
  // as they live in the element's own store.
  return m_pValues ? m_pValues->Lookup(pProperty) : nullptr;
}

// ---- switching triggers ---------------------------------------------------------------------------

static bool CollectTriggers(CTKMarkupInputElement* pElement, CTKMarkupStyle* pStyle,
                            CTKMarkupDependencyProperty* pProperty, CTKMarkupObject* pValue, int nDepth) {
  // The limit ends a cycle of based-on styles and must match the one in ChainMayHaveTriggers, or
  // triggers would be run that were never counted.
  if (!pStyle || nDepth > 32) return false;
  // The base goes first, so its triggers come earlier in the active list. ApplyTriggers writes in
  // list order, which lets newly matched triggers of the derived style win.
  bool bAny = CollectTriggers(pElement, pStyle->GetBasedOn(), pProperty, pValue, nDepth + 1);
  CTKMarkupTriggerCollection* pTriggers = pStyle->GetTriggers();
  if (!pTriggers) return bAny;
  // Walked from last to first, so of several newly matched triggers in one style the first
  // declared ends up last in the list, and its setters win.
  for (int i = pTriggers->GetCount() - 1; i >= 0; i--) {
    CTKMarkupTrigger* pTrigger = static_cast<CTKMarkupTrigger*>(pTriggers->GetItem(i));
    CTKMarkupDependencyProperty* pTriggerProperty = pTrigger->GetProperty();
    CTKMarkupObject* pTriggerValue = pTrigger->GetTriggerValue();
    if (!pTriggerProperty || !pTriggerValue) continue;
    // With a property, only triggers on it are compared, against the new value passed in. Without
    // one, each trigger is compared with the element's current value of its own property.
    bool bMatch = pProperty ? (pTriggerProperty == pProperty && pTriggerValue->IsEqual(pValue))
                            : pTriggerValue->IsEqual(pElement->GetValue(pTriggerProperty));
    if (!bMatch) continue;
    CTKMarkupActiveTriggerCollection* pActive = pElement->EnsureActiveTriggers();
    // A trigger already on stays once in the list: appending it again would
    // change nothing but grow the list with every repeated set.
    bool bPresent = false;
    for (int j = 0; j < pActive->GetCount() && !bPresent; j++) bPresent = pActive->GetItem(j) == pTrigger;
    if (!bPresent) {
      pTrigger->AddRef();
      pActive->Add(pTrigger);
    }
    // Also set for a trigger that was already on, so the caller goes through the setters of the
    // active triggers again.
    bAny = true;
  }
  return bAny;
}

void CTKMarkupInputElement::ApplyTriggers(CTKMarkupDependencyProperty* pProperty, CTKMarkupObject* pNewValue) {
  // Setter values can change properties that other triggers watch, and the notifications can lead
  // back here. The limit ends triggers that keep switching each other.
  if (m_nTriggerDepth >= kMaxTriggerDepth) return;
  // Nothing to switch off and no style to switch on from: the usual case
  // for every property set while a tree is being built.
  if (!m_pActiveTriggers && !GetTypeStyle()) {
    if (!m_pStyle) return;
    // Nor from a style that had no triggers when the element took it, while
    // no sealed style has changed since: nothing could match (the case of
    // every element given a plain style by a Style attribute).
    if (!m_bStyleMayTrigger && !CTKMarkupStyle::AnyChangedAfterSealing()) return;
  }
  m_nTriggerDepth++;
  AddRef();  // a notification must not destroy the element under us

  // The value a property had in the trigger store before this call, held by a reference. Only the
  // first record of a property counts, so several writes to it still lead to a single notification
  // with the true old value.
  struct Recorded {
    CTKMarkupDependencyProperty* pProperty;
    CTKMarkupObject* pOld;
  };
  std::vector<Recorded> recorded;
  auto record = [&](CTKMarkupDependencyProperty* p) {
    for (const Recorded& r : recorded)
      if (r.pProperty == p) return;
    CTKMarkupObject* pOld = m_pTriggerProperties ? m_pTriggerProperties->Lookup(p) : nullptr;
    if (pOld) pOld->AddRef();
    recorded.push_back(Recorded{p, pOld});
  };

  // A new style: the triggers of the one before are switched off, and those
  // of the new one matched against every value, as at the style walk.
  const bool bNewStyle = pProperty == m_pStyleProperty;
  // With no property given, nothing is switched off and the call only matches triggers against
  // current values.
  bool bSwitchedOff = false;
  if (pProperty && m_pActiveTriggers) {
    // Runs backwards because RemoveAt shifts the items after the removed one.
    for (int i = m_pActiveTriggers->GetCount() - 1; i >= 0; i--) {
      CTKMarkupTrigger* pTrigger = static_cast<CTKMarkupTrigger*>(m_pActiveTriggers->GetItem(i));
      if (!bNewStyle && pTrigger->GetProperty() != pProperty) continue;
      CTKMarkupObject* pTriggerValue = pTrigger->GetTriggerValue();
      // The trigger still matches the new value and stays on.
      if (!bNewStyle && pTriggerValue && pTriggerValue->IsEqual(pNewValue)) continue;
      if (CTKMarkupSetterColection* pSetters = pTrigger->GetSetters()) {
        for (int j = 0; j < pSetters->GetCount(); j++) {
          CTKMarkupDependencyProperty* pSetterProperty =
              static_cast<CTKMarkupSetter*>(pSetters->GetItem(j))->GetProperty();
          if (!pSetterProperty) continue;
          record(pSetterProperty);
          // Clears the property even if another active trigger sets it too. The loop over the
          // active list further down writes that trigger's value back, which is why it also runs
          // when triggers were only switched off.
          if (m_pTriggerProperties) m_pTriggerProperties->Set(pSetterProperty, nullptr);
        }
      }
      // The list may hold the last reference to the trigger, so pTrigger isn't used after this.
      m_pActiveTriggers->RemoveAt(i);
      bSwitchedOff = true;
    }
  }

  // The element's own style replaces the style of its type; their triggers are not combined.
  CTKMarkupStyle* pStyle = m_pStyle ? m_pStyle : GetTypeStyle();
  bool bMatched = pStyle && (bNewStyle ? CollectTriggers(this, pStyle, nullptr, nullptr, 0)
                                       : CollectTriggers(this, pStyle, pProperty, pNewValue, 0));
  if (pStyle && (bMatched || bSwitchedOff) && m_pActiveTriggers) {
    CTKMarkupProperties* pStore = EnsureTriggerProperties();
    // Setters are written in list order, so where two active triggers set the same property, the
    // later one in the list wins.
    for (int i = 0; i < m_pActiveTriggers->GetCount(); i++) {
      CTKMarkupTrigger* pTrigger = static_cast<CTKMarkupTrigger*>(m_pActiveTriggers->GetItem(i));
      CTKMarkupSetterColection* pSetters = pTrigger->GetSetters();
      if (!pSetters) continue;
      for (int j = 0; j < pSetters->GetCount(); j++) {
        CTKMarkupSetter* pSetter = static_cast<CTKMarkupSetter*>(pSetters->GetItem(j));
        CTKMarkupDependencyProperty* pSetterProperty = pSetter->GetProperty();
        CTKMarkupObject* pValue = pSetter->GetSetterValue();
        if (!pSetterProperty || !pValue) continue;
        // A value equal to the stored one is left alone and so not recorded, which avoids needless
        // notifications.
        if (pValue->IsEqual(pStore->Lookup(pSetterProperty))) continue;
        record(pSetterProperty);
        pValue->AddRef();
        pStore->Set(pSetterProperty, pValue);
      }
    }
  }

  // Notifications wait until the store is final, so a handler never sees it half updated. The
  // current value is read again for each property, because an earlier handler may have changed it,
  // and is held by a reference while the handlers run.
  for (Recorded& r : recorded) {
    CTKMarkupObject* pCurrent = m_pTriggerProperties ? m_pTriggerProperties->Lookup(r.pProperty) : nullptr;
    // Nothing is reported for a property that had no trigger value before and has none now.
    if (r.pOld || pCurrent) {
      if (pCurrent) pCurrent->AddRef();
      OnPropertyChanged(r.pProperty, r.pOld, pCurrent);
      if (r.pProperty->GetFlags() & MPF_INHERITS) NotifyInheritedChange(r.pProperty, r.pOld, pCurrent);
      if (pCurrent) pCurrent->Release();
    }
    if (r.pOld) r.pOld->Release();
  }
  m_nTriggerDepth--;
  // Must stay last: it may destroy the element, so no member can be touched after it. An early
  // return added above would also have to undo the depth count and this reference.
  Release();
}
