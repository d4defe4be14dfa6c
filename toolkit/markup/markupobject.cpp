/*
 * Implements the markup object model: reference-counted objects whose property values sit in a
 * slot array sorted by store index, with registries that turn tag and property names into
 * descriptors. A builder's value enters through SetPropertyObject, is converted if its type
 * differs, and ends in StoreSlot, which takes over the caller's reference; GetValue then looks at
 * the object, at its logical parents for an inheriting property, and last at the default. Types
 * must be registered before objects are made, since GetType reads its descriptor unchecked. Final
 * releases share a per-thread depth and queue, and code that releases values expects to be called
 * back while it runs.
 */
#include "toolkit/markup/markupobject.h"

#include "platform/base/exceptions.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "toolkit/markup/markupbuilder.h"
#include "toolkit/markup/markupconverters.h"
#include "toolkit/markup/markupstyle.h"

// ---- small text helpers ----------------------------------------------------------------

int MarkupStrLen(LPCWSTR lpsz) {
  // Null counts as empty text, so SetTagName and the lookups by name can measure before they test
  // the pointer.
  if (!lpsz) return 0;
  int n = 0;
  while (lpsz[n]) n++;
  return n;
}

// Folds A to Z only, 'A' (65) to 'a' (97); other letters, accented ones included, compare exactly,
// whatever the locale.
static WCHAR AsciiLower(WCHAR c) { return (c >= 'A' && c <= 'Z') ? static_cast<WCHAR>(c + 32) : c; }

// The length of a is given, so it may be a slice without a terminator. b goes through unsigned
// char so that a byte above 127 is not sign-extended when widened.
BOOL MarkupStrEqualNoCase(LPCWSTR a, int na, const char* b) {
  int nb = static_cast<int>(std::strlen(b));
  if (na != nb) return FALSE;
  for (int i = 0; i < na; i++)
    if (AsciiLower(a[i]) != AsciiLower(static_cast<WCHAR>(static_cast<unsigned char>(b[i])))) return FALSE;
  return TRUE;
}

// Text copies live in the pool; the length is needed to give them back.
static WCHAR* DupText(LPCWSTR lpsz, int n) {
  // One more character than n for the terminator: three characters take four units. With n at 0
  // the source is not read, so it may be null.
  WCHAR* p = static_cast<WCHAR*>(MarkupPoolAlloc((n + 1) * sizeof(WCHAR)));
  if (n) std::memcpy(p, lpsz, n * sizeof(WCHAR));
  p[n] = 0;
  return p;
}

// n must be the length DupText was given, because the pool gets the block back by size and the
// size is worked out again here.
static void FreeText(const WCHAR* p, int n) { MarkupPoolFree(const_cast<WCHAR*>(p), (n + 1) * sizeof(WCHAR)); }

// ---- the property-from-name map and the counters -----------------------------------------

namespace {
// The key views the name and does not copy it, so a registered name must outlive the map. In
// return, a lookup can use a slice of the markup text without allocating.
struct FromNameKey {
  std::u16string_view name;
  const CTKMarkupType* owner;
  bool operator==(const FromNameKey& o) const { return owner == o.owner && name == o.name; }
};
struct FromNameHash {
  size_t operator()(const FromNameKey& k) const {
    // The low four address bits tell aligned descriptors apart poorly, so they are shifted out
    // before mixing.
    return std::hash<std::u16string_view>()(k.name) ^ (reinterpret_cast<size_t>(k.owner) >> 4);
  }
};
// count is the next free store index and grows for value properties, not for events. generation
// grows on each change to the map, so a remembered name lookup can be recognised as outdated.
struct PropertyRegistry {
  std::unordered_map<FromNameKey, CTKMarkupDependencyProperty*, FromNameHash> map;
  int count = 0;
  unsigned generation = 0;
};
PropertyRegistry& Properties() {
  static PropertyRegistry* p = new PropertyRegistry();  // lives until exit
  return *p;
}

struct TypeRegistry {
  std::unordered_map<std::u16string_view, CTKMarkupType*> map;
  CTKMarkupType* first = nullptr;
};
TypeRegistry& Types() {
  // Made on first use, because descriptors enter themselves here from their constructor, which may
  // run before other statics are set up.
  static TypeRegistry* p = new TypeRegistry();
  return *p;
}
}  // namespace

// ---- CTKMarkupObject -----------------------------------------------------------------------

CTKMarkupType* CTKMarkupObject::s_pMarkupType = nullptr;
CTKMarkupDependencyProperty* CTKMarkupObject::m_pNameProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupObject::m_pKeyProperty = nullptr;

// May be called before any object exists, so it has the table filled first. GetType can skip that
// call because the constructor has already made it.
CTKMarkupType* CTKMarkupObject::GetMarkupClass() {
  MarkupRegisterTypes();
  return s_pMarkupType;
}
CTKMarkupObject* CTKMarkupObject::CreateMarkupObject() { return new CTKMarkupObject(); }
CTKMarkupType* CTKMarkupObject::GetType() const { return s_pMarkupType; }

// Both belong to the root type, where FindProperty's walk up the base types ends, so they are
// found on any derived type. Name takes a string, Key any object.
void CTKMarkupObject::RegisterMarkupDependencyProperties() {
  m_pNameProperty =
      CTKMarkupDependencyProperty::RegisterProperty(u"Name", CTKMarkupString::GetMarkupClass(), GetMarkupClass());
  m_pKeyProperty =
      CTKMarkupDependencyProperty::RegisterProperty(u"Key", CTKMarkupObject::GetMarkupClass(), GetMarkupClass());
}

// Every object is made after the descriptor table, so that GetType, asked
// at every type test, reads its descriptor without checking the table.
CTKMarkupObject::CTKMarkupObject()
    : m_pLogicalParent(nullptr), m_pSlots(nullptr), m_lpszTagName(nullptr), m_dwRef(1), m_nSlotRoom(0) {
  // The new object holds one reference, which belongs to its maker, and no slot block: an object
  // without values costs no second allocation.
  if (!g_bMarkupTypesRegistered.load(std::memory_order_acquire)) MarkupRegisterTypesForNewObject();
}

__attribute__((noinline)) void CTKMarkupObject::FreeOwnedTagName() {
  // Measuring the text again gives the size it was allocated with, since SetTagName copied exactly
  // up to the first zero.
  FreeText(m_lpszTagName, MarkupStrLen(m_lpszTagName));
  m_bOwnsTagName = 0;
  m_lpszTagName = nullptr;
}

// Keeps a copy, so the caller's text may go away afterwards. Null removes the name and leaves
// nothing to free.
void CTKMarkupObject::SetTagName(LPCWSTR lpszTag) {
  if (m_bOwnsTagName) FreeText(m_lpszTagName, MarkupStrLen(m_lpszTagName));
  m_lpszTagName = lpszTag ? DupText(lpszTag, MarkupStrLen(lpszTag)) : nullptr;
  m_bOwnsTagName = lpszTag != nullptr;
}

// Keeps the pointer itself, so the text must outlive the object. The cleared flag stops the later
// paths from giving it to the pool.
void CTKMarkupObject::SetStaticTagName(LPCWSTR lpszTag) {
  if (m_bOwnsTagName) FreeText(m_lpszTagName, MarkupStrLen(m_lpszTagName));
  m_lpszTagName = lpszTag;
  m_bOwnsTagName = 0;
}

// Objects hold objects (a style its based-on style, a tag value another
// element ...), so one release can free a long chain. Past a small nesting
// depth, final releases are queued and run by the outermost release in a
// loop, so a chain of any length never exhausts the stack.
namespace {
const int kMaxReleaseDepth = 64;
// Depth and queue are per thread: what a thread queues is run by that same thread's outermost
// release.
thread_local int t_nReleaseDepth = 0;
thread_local std::vector<CTKMarkupObject*>* t_pPendingReleases = nullptr;
}  // namespace

// The rare paths, out of line: every object's last release passes here.
__attribute__((noinline)) static void QueueFinalRelease(CTKMarkupObject* p) {
  // Made at the first overflow and then kept by the thread for later ones.
  if (!t_pPendingReleases) t_pPendingReleases = new std::vector<CTKMarkupObject*>();
  t_pPendingReleases->push_back(p);
}

// Runs at depth 1, as the outermost release that queued them.
__attribute__((noinline)) static void RunQueuedFinalReleases() {
  // Not 0, so that releases made inside the loop do not see themselves as outermost and start a
  // second drain. They may nest from here and queue again at the limit.
  t_nReleaseDepth = 1;
  while (!t_pPendingReleases->empty()) {
    // Taken off before it runs, because OnFinalRelease may push more objects and move the vector's
    // storage.
    CTKMarkupObject* p = t_pPendingReleases->back();
    t_pPendingReleases->pop_back();
    p->OnFinalRelease();
  }
  t_nReleaseDepth = 0;
}

// Takes a chain of 200 objects, each holding the next. The first 64 are released nested, at depths
// 0 to 63; the 65th sees 64 and is queued. Once the stack has unwound, the outermost call runs it
// at depth 1, which reaches the 128th before queueing the 129th, and so on to the end.
LONG CTKMarkupObject::ReleaseLast() {
  // A count of zero means the final release has begun or is queued. The zero is stored before
  // OnFinalRelease, so a release of the same object from inside it ends here and does not delete
  // twice.
  if (m_dwRef <= 0) return 0;
  m_dwRef = 0;
  const int nDepth = t_nReleaseDepth;
  if (nDepth >= kMaxReleaseDepth) {
    QueueFinalRelease(this);
    return 0;
  }
  t_nReleaseDepth = nDepth + 1;
  OnFinalRelease();
  t_nReleaseDepth = nDepth;
  // Tested after the depth is back at 0, and by the outermost release alone; nested ones leave the
  // queue to it.
  if (nDepth == 0 && t_pPendingReleases && !t_pPendingReleases->empty()) RunQueuedFinalReleases();
  return 0;
}

// Reached by a virtual call while the object still has its full type, so an override such as
// CTKMarkupInputElement's can act before any destructor runs.
void CTKMarkupObject::OnFinalRelease() { delete this; }

namespace {
// A loop releasing many objects takes, at its first last release, the depth
// one release would take, and keeps it for the rest instead of a ReleaseLast
// each. Refused past the queueing depth, and at depth 0 where the outermost
// release drains the queue: each release then goes the general way.
class CReleaseLoopDepth {
 public:
  CReleaseLoopDepth() = default;
  // A copy would put the outer depth back a second time, so copying is ruled out.
  CReleaseLoopDepth(const CReleaseLoopDepth&) = delete;
  CReleaseLoopDepth& operator=(const CReleaseLoopDepth&) = delete;
  ~CReleaseLoopDepth() {
    // Both kNotTaken and kRefused are negative, so the depth is put back only if it was really
    // taken.
    if (m_nOuter >= 0) t_nReleaseDepth = m_nOuter;
  }
  // Decides once and then answers from m_nOuter. At depth 5 it raises the depth to 6 and remembers
  // 5, which the destructor restores after the whole loop.
  bool Take() {
    if (m_nOuter >= 0) return true;
    if (m_nOuter == kRefused) return false;
    const int nDepth = t_nReleaseDepth;
    if (nDepth == 0 || nDepth >= kMaxReleaseDepth) {
      m_nOuter = kRefused;
      return false;
    }
    t_nReleaseDepth = nDepth + 1;
    m_nOuter = nDepth;
    return true;
  }

 private:
  static const int kNotTaken = -1;
  static const int kRefused = -2;
  int m_nOuter = kNotTaken;
};
}  // namespace

// The base reads just its own slots. GetValue and FindValueOwner ask through this virtual, so a
// class with further sources of values, such as CTKMarkupInputElement, is heard in both.
CTKMarkupObject* CTKMarkupObject::ReadLocalValue(CTKMarkupDependencyProperty* pProperty) const {
  return GetStoredValue(pProperty);
}

// Identity is the default for hash and equality. A class that compares by content and is used as a
// key must override both together, as CTKMarkupString does.
UINT_PTR CTKMarkupObject::GetHashCode() const { return reinterpret_cast<UINT_PTR>(this); }
BOOL CTKMarkupObject::IsEqual(const CTKMarkupObject* pOther) const { return pOther == this; }
int CTKMarkupObject::GetLogicalChildrenCount() const { return 0; }
CTKMarkupObject* CTKMarkupObject::GetLogicalChild(int) const { return nullptr; }
BOOL CTKMarkupObject::HasContent() const { return FALSE; }
BOOL CTKMarkupObject::AllowWhiteSpaceContent() const { return FALSE; }
CTKMarkupObject* CTKMarkupObject::ConvertFrom(CTKMarkupBuilder*, CTKMarkupObject*) { return nullptr; }

// The default refuses all content; classes that accept some override it and fall back here for the
// rest, as CTKMarkupColor does. Both messages throw, so the second is reached only for content
// that is not a string.
void CTKMarkupObject::SetContentObject(CTKMarkupBuilder* pBuilder, CTKMarkupObject* pContent) {
  CTKMarkupString* pString = MarkupDynamicCast<CTKMarkupString>(pContent);
  if (pString) {
    ThrowBuildError(FormatStringWithArgs(u"Cannot convert the string '%ls' into a '%ls' object", pString->GetBuffer(),
                                         GetType()->GetClassName()));
  }
  ThrowBuildError(FormatStringWithArg(u"Cannot add content to an object of type '%ls'", GetType()->GetClassName()));
}

// Takes over the caller's reference to pValue once it returns: the store has it or it has been
// released. If the conversion throws, pValue has not been touched and still belongs to the caller.
void CTKMarkupObject::SetPropertyObject(CTKMarkupBuilder* pBuilder, CTKMarkupDependencyProperty* pProperty,
                                        CTKMarkupObject* pValue) {
  if (pValue && pProperty) {
    // A value of the property's type (most are, converted or shared by the
    // builder) is set without SetValue testing its type again.
    if (pValue->IsOfType(pProperty->GetPropertyType())) {
      SetValueOfType(pProperty, pValue);
      return;
    }
    CTKMarkupObject* pConverted = pBuilder->ConvertValue(pProperty, pValue);  // throws on failure
    // The converted object carries its own reference, so the source is dropped and the new one
    // takes its place for the call below.
    pValue->Release();
    pValue = pConverted;
  }
  // FALSE means the store did not take the value, for example because the property is an event, so
  // the reference is dropped here.
  if (!SetValue(pProperty, pValue) && pValue) pValue->Release();
}

// The argument record lives on the stack, so a callback may use it during the call but must not
// keep its address.
void CTKMarkupObject::OnPropertyChanged(CTKMarkupDependencyProperty* pProperty, CTKMarkupObject* pOldValue,
                                        CTKMarkupObject* pNewValue) {
  CTKMarkupPropertyMetadata* pMetadata = pProperty->GetMetadata();
  if (pMetadata && pMetadata->m_pPropertyChanged) {
    PropertyChangedArgs args = {pProperty, pOldValue, pNewValue};
    pMetadata->m_pPropertyChanged(this, &args);
  }
}

CTKMarkupObject* CTKMarkupObject::DynamicCast(const CTKMarkupType* pType, CTKMarkupObject* pObject) {
  return pObject && pObject->IsOfType(pType) ? pObject : nullptr;
}

// The result is borrowed: no reference is added, and a later change of the property may free it.
// The nearest parent with a local value wins, and the default comes last.
CTKMarkupObject* CTKMarkupObject::GetValue(CTKMarkupDependencyProperty* pProperty) const {
  if (!pProperty) return nullptr;
  CTKMarkupObject* pValue = ReadLocalValue(pProperty);
  if (pValue) return pValue;
  CTKMarkupPropertyMetadata* pMetadata = pProperty->GetMetadata();
  if (pMetadata && (pMetadata->m_dwFlags & MPF_INHERITS)) {
    for (const CTKMarkupObject* p = m_pLogicalParent; p; p = p->GetLogicalParent()) {
      pValue = p->ReadLocalValue(pProperty);
      if (pValue) return pValue;
    }
  }
  return pMetadata ? pMetadata->m_pDefaultValue : nullptr;
}

// On TRUE the store owns the caller's reference; on FALSE it stays with the caller, who must
// release it. A null value passes the type test and clears the property.
BOOL CTKMarkupObject::SetValue(CTKMarkupDependencyProperty* pProperty, CTKMarkupObject* pValue) {
  // An event has no store index: its handlers are kept apart, never as a value.
  if (!pProperty || pProperty->GetStoreIndex() < 0) return FALSE;
  if (pValue && !pValue->IsOfType(pProperty->GetPropertyType())) return FALSE;
  SetValueOfType(pProperty, pValue);
  return TRUE;
}

__attribute__((noinline)) BOOL CTKMarkupObject::SetValueAndNotify(CTKMarkupDependencyProperty* pProperty,
                                                                   CTKMarkupObject* pValue) {
  // Old and new are the values in effect, not just the local ones. If the parent has 12 and this
  // object 20, clearing the local value of an inheriting property reports 20 as old and 12 as new.
  // The two are not compared, so setting an equal value notifies as well.
  const int nIndex = pProperty->GetStoreIndex();
  // Hold the old value while notifying: the store releases it.
  CTKMarkupObject* pOld = GetValue(pProperty);
  if (pOld) pOld->AddRef();
  StoreSlot(nIndex, pValue, this);
  // A value the store now holds is what every reader sees first.
  CTKMarkupObject* pNew = pValue && LookupSlot(nIndex) == pValue ? pValue : GetValue(pProperty);
  if (pOld || pNew) {
    OnPropertyChanged(pProperty, pOld, pNew);
    if (pProperty->GetFlags() & MPF_INHERITS) NotifyInheritedChange(pProperty, pOld, pNew);
  }
  if (pOld) pOld->Release();
  return TRUE;
}

// Follows the same path as GetValue but names the object that supplies the value. Null means that
// no object on the path does, which leaves the default.
const CTKMarkupObject* CTKMarkupObject::FindValueOwner(CTKMarkupDependencyProperty* pProperty) const {
  if (ReadLocalValue(pProperty)) return this;
  if (!(pProperty->GetFlags() & MPF_INHERITS)) return nullptr;
  for (const CTKMarkupObject* p = m_pLogicalParent; p; p = p->GetLogicalParent())
    if (p->ReadLocalValue(pProperty)) return p;
  return nullptr;
}

// Tells the tree below in parent-first order. The same old and new values go to each child, also
// to one with a local value of its own, so a handler must not take pNewValue for the value in
// effect on its object.
void CTKMarkupObject::NotifyInheritedChange(CTKMarkupDependencyProperty* pProperty, CTKMarkupObject* pOldValue,
                                            CTKMarkupObject* pNewValue) {
  // Trees can be deeper than the markup nesting (elements taken from
  // resources as content); the walk stops at a fixed depth.
  static thread_local int s_nDepth = 0;
  if (s_nDepth >= kMaxTreeWalkDepth) return;
  // A guard object, so that the count also goes down when a callback throws.
  struct Depth {
    Depth() { s_nDepth++; }
    ~Depth() { s_nDepth--; }
  } depth;
  int nCount = GetWalkChildrenCount();
  for (int i = 0; i < nCount; i++) {
    CTKMarkupObject* pChild = GetWalkChild(i);
    if (!pChild) continue;
    // A child outside the owner type is not told, but the walk still passes through it, since its
    // descendants may be of that type.
    if (pChild->IsOfType(pProperty->GetOwnerType())) pChild->OnPropertyChanged(pProperty, pOldValue, pNewValue);
    pChild->NotifyInheritedChange(pProperty, pOldValue, pNewValue);
  }
}

// ---- metadata and dependency properties -------------------------------------------------------

CTKMarkupPropertyMetadata::CTKMarkupPropertyMetadata(CTKMarkupObject* pDefault, DWORD dwFlags)
    : m_pDefaultValue(pDefault), m_pConverter(nullptr), m_dwFlags(dwFlags), m_pPropertyChanged(nullptr) {}
CTKMarkupPropertyMetadata::CTKMarkupPropertyMetadata(CTKMarkupObject* pDefault, PFNMARKUPCONVERTER pConverter,
                                                     DWORD dwFlags)
    : m_pDefaultValue(pDefault), m_pConverter(pConverter), m_dwFlags(dwFlags), m_pPropertyChanged(nullptr) {}
CTKMarkupPropertyMetadata::CTKMarkupPropertyMetadata(CTKMarkupObject* pDefault, PFNMARKUPPROPERTYCHANGED pCallback,
                                                     DWORD dwFlags)
    : m_pDefaultValue(pDefault), m_pConverter(nullptr), m_dwFlags(dwFlags), m_pPropertyChanged(pCallback) {}
CTKMarkupPropertyMetadata::CTKMarkupPropertyMetadata(CTKMarkupObject* pDefault, PFNMARKUPCONVERTER pConverter,
                                                     PFNMARKUPPROPERTYCHANGED pCallback, DWORD dwFlags)
    : m_pDefaultValue(pDefault), m_pConverter(pConverter), m_dwFlags(dwFlags), m_pPropertyChanged(pCallback) {}
// The default's reference was handed over at construction. GetValue lends this object out without
// adding a reference.
CTKMarkupPropertyMetadata::~CTKMarkupPropertyMetadata() { MarkupRelease(m_pDefaultValue); }

TK_DEFINE_MARKUPCLASS_NOFACTORY(CTKMarkupDependencyProperty)

CTKMarkupDependencyProperty::CTKMarkupDependencyProperty(LPCWSTR lpszName, CTKMarkupType* pValueType,
                                                         CTKMarkupType* pOwnerType,
                                                         CTKMarkupPropertyMetadata* pMetadata)
    : m_lpszName(lpszName), m_pPropertyType(pValueType), m_pOwnerType(pOwnerType), m_pMetadata(pMetadata) {}

// The property owns its metadata and, through it, the default value; a property without metadata
// has null here, which delete accepts.
CTKMarkupDependencyProperty::~CTKMarkupDependencyProperty() { delete m_pMetadata; }

int CTKMarkupDependencyProperty::GetPropertyCount() { return Properties().count; }

// With 40 value properties known, the next gets index 40 and the count becomes 41, so
// StoreSlotSlow accepts indexes 0 to 40. s_nStoreIndexes has to follow the count at once, or the
// store would refuse values of the new property.
CTKMarkupDependencyProperty* CTKMarkupDependencyProperty::Register(CTKMarkupDependencyProperty* pProperty) {
  PropertyRegistry& reg = Properties();
  s_nRegistryGeneration = ++reg.generation;
  if (!pProperty->IsEvent()) {
    pProperty->m_nIndex = reg.count++;
    CTKMarkupObject::s_nStoreIndexes = reg.count;
  }
  FromNameKey key{std::u16string_view(pProperty->m_lpszName), pProperty->m_pOwnerType};
  auto it = reg.map.find(key);
  if (it != reg.map.end()) {
    // A second registration under the same name and owner replaces the
    // entry; the old property stays alive (its index is kept by stores).
    it->second = pProperty;
  } else {
    reg.map.emplace(key, pProperty);
  }
  return pProperty;
}

CTKMarkupDependencyProperty* CTKMarkupDependencyProperty::RegisterProperty(LPCWSTR lpszName, CTKMarkupType* pValueType,
                                                                           CTKMarkupType* pOwnerType,
                                                                           CTKMarkupPropertyMetadata* pMetadata) {
  return Register(new CTKMarkupDependencyProperty(lpszName, pValueType, pOwnerType, pMetadata));
}

CTKMarkupDependencyProperty* CTKMarkupDependencyProperty::RegisterAttachedProperty(
    LPCWSTR lpszName, CTKMarkupType* pValueType, CTKMarkupType* pOwnerType, CTKMarkupPropertyMetadata* pMetadata) {
  CTKMarkupDependencyProperty* p = new CTKMarkupDependencyProperty(lpszName, pValueType, pOwnerType, pMetadata);
  // Set before Register puts the property in the map, so a lookup finds it already marked.
  p->m_bAttached = TRUE;
  return Register(p);
}

// Makes the same property known under a second type. Both names lead to one store index, so a
// value set through either is the same slot. An entry that already exists for that type and name
// is left as it is.
CTKMarkupDependencyProperty* CTKMarkupDependencyProperty::AddOwner(CTKMarkupType* pOwnerType) {
  PropertyRegistry& reg = Properties();
  FromNameKey key{std::u16string_view(m_lpszName), pOwnerType};
  if (reg.map.find(key) == reg.map.end()) {
    // The added map entry holds a reference of its own.
    AddRef();
    reg.map.emplace(key, this);
    s_nRegistryGeneration = ++reg.generation;
  }
  return this;
}

// ---- the property store ---------------------------------------------------------------------

int CTKMarkupObject::FindSlotPosition(int nIndex) const {
  // Gives the first position whose index is not below nIndex. With slots 3, 7 and 9, asking for 7
  // gives 1, for 8 gives 2 and for 12 gives 3, so the caller must still check for a match.
  int i = 0;
  while (i < m_nSlotCount && m_pSlots[i].nIndex < nIndex) i++;
  return i;
}

// Room grows 2, 4, 8 and so on. A full store returns with nothing changed and no report, so
// callers compare m_nSlotCount before and after to learn whether the slot was taken. References
// are theirs to handle.
void CTKMarkupObject::InsertSlot(int nPos, Slot slot) {
  if (m_nSlotCount == m_nSlotRoom) {
    // Stores are far smaller than this; a store that full keeps what it has.
    if (m_nSlotRoom >= kMaxSlotRoom) return;
    int nRoom = m_nSlotRoom ? m_nSlotRoom * 2 : 2;
    Slot* p = static_cast<Slot*>(MarkupPoolAlloc(nRoom * sizeof(Slot)));
    if (m_nSlotCount) std::memcpy(p, m_pSlots, m_nSlotCount * sizeof(Slot));
    // Slots may also lie in memory that is not a pool block of their own; the flag tells which,
    // and only a block is given back.
    if (m_bSlotsInBlock) MarkupPoolFree(m_pSlots, m_nSlotRoom * sizeof(Slot));
    m_pSlots = p;
    m_nSlotRoom = static_cast<uint16_t>(nRoom) & 0x1FFF;
    m_bSlotsInBlock = 1;
  }
  // The ranges overlap, which memmove allows and memcpy does not.
  if (nPos < m_nSlotCount) std::memmove(m_pSlots + nPos + 1, m_pSlots + nPos, (m_nSlotCount - nPos) * sizeof(Slot));
  m_pSlots[nPos] = slot;
  m_nSlotCount++;
}

// An element's attributes in another order than their registration: the
// later slots move up one each.
__attribute__((noinline)) bool CTKMarkupObject::InsertSlotWithRoom(int nIndex, CTKMarkupObject* pValue,
                                                                   CTKMarkupObject* pOwner) {
  // The caller must have made sure of one free slot, as nothing grows here. With slots 2, 5 and 9
  // and a new 4, the 9 and the 5 each move up one and 4 lands at position 1.
  Slot* pSlots = m_pSlots;
  const int nCount = m_nSlotCount;
  // Moved while they are compared: a handful of slots, no library call.
  int nPos = nCount;
  while (nPos > 0 && pSlots[nPos - 1].nIndex > nIndex) {
    pSlots[nPos] = pSlots[nPos - 1];
    nPos--;
  }
  // Found only after the later slots have moved. With 2, 5, 9 and a new 5, the 9 is already one up
  // and is copied back. False also means that pValue was not taken and remains the caller's.
  if (nPos > 0 && pSlots[nPos - 1].nIndex == nIndex) {
    // Set already: the slots go back.
    for (int i = nPos; i < nCount; i++) pSlots[i] = pSlots[i + 1];
    return false;
  }
  pSlots[nPos] = Slot{nIndex, pValue};
  m_nSlotCount = static_cast<uint16_t>(nCount + 1);
  if (pOwner) pValue->SetLogicalParent(pOwner);
  return true;
}

// Covers what the quick path does not: replacing, clearing, growing and refusing. The reference to
// pValue is used up on each path, kept in a slot or released.
__attribute__((noinline)) void CTKMarkupObject::StoreSlotSlow(int nIndex, CTKMarkupObject* pValue,
                                                              CTKMarkupObject* pOwner) {
  if (nIndex < 0 || nIndex >= s_nStoreIndexes) {
    // No place for it (an event's property): the store was handed the
    // value, so it must not leak.
    if (pValue) pValue->Release();
    return;
  }
  const int nCount = m_nSlotCount;
  CTKMarkupObject* pOld = nullptr;
  int nPos = FindSlotPosition(nIndex);
  if (nPos < m_nSlotCount && m_pSlots[nPos].nIndex == nIndex) {
    pOld = m_pSlots[nPos].pValue;
    // While ReleaseSlots walks by index, removing a slot would shift the rest under it, so a clear
    // then leaves a null in place.
    if (pValue || m_bReleasingSlots) {
      m_pSlots[nPos].pValue = pValue;
    } else {
      // Cleared: the slot goes, so the store holds only what is set.
      m_nSlotCount--;
      std::memmove(m_pSlots + nPos, m_pSlots + nPos + 1, (m_nSlotCount - nPos) * sizeof(Slot));
    }
  } else if (pValue) {
    InsertSlot(nPos, Slot{nIndex, pValue});
    if (m_nSlotCount == nCount) {
      // No room could be made: the value is not kept, and nothing leaks.
      pValue->Release();
      return;
    }
  }
  // Released after the slot has been updated, because the release may come back and read this
  // store.
  if (pOld) {
    // Shared values (true, false, small enumerations) are held by many
    // stores: only take the parent away when it is still this owner.
    if (pOwner && pOld->GetLogicalParent() == pOwner) pOld->SetLogicalParent(nullptr);
    pOld->Release();
  }
  // Done last so that storing the same object again works: its parent is taken away as the old
  // value and set again here as the new one.
  if (pValue && pOwner) pValue->SetLogicalParent(pOwner);
}

// Out of line: the destructor of every object calls it only for a store that
// is not empty.
__attribute__((noinline)) void CTKMarkupObject::ReleaseSlots(CTKMarkupObject* pOwner) {
  // By index each time: a release may call back into this store, which
  // keeps every slot where it is meanwhile.
  m_bReleasingSlots = 1;
  // The values were last touched when the tree was built: their misses
  // overlap when all are asked for first.
  for (int i = 0; i < m_nSlotCount; i++)
    if (m_pSlots[i].pValue) __builtin_prefetch(m_pSlots[i].pValue);
  // Lives to the end of the function, so the block is given back before the outer depth is
  // restored.
  CReleaseLoopDepth depth;
  for (int i = 0; i < m_nSlotCount; i++) {
    CTKMarkupObject* p = m_pSlots[i].pValue;
    if (!p) continue;
    // Emptied before the release, so that a callback looking up this property does not find an
    // object being freed.
    m_pSlots[i].pValue = nullptr;
    if (pOwner && p->GetLogicalParent() == pOwner) p->SetLogicalParent(nullptr);
    // A count of 1 means this slot has the last reference, and the object can go under the depth
    // the loop holds. Shared values and refused depths take the ordinary release.
    if (p->m_dwRef == 1 && depth.Take()) FinalReleaseInLoop(p);
    else p->Release();
  }
  m_bReleasingSlots = 0;
  m_nSlotCount = 0;
  // Freed only after the loop, since callbacks may read the slots until then.
  if (m_bSlotsInBlock) MarkupPoolFree(m_pSlots, m_nSlotRoom * sizeof(Slot));
  m_bSlotsInBlock = 0;
  m_pSlots = nullptr;
  m_nSlotRoom = 0;
}

// The values are shared, not duplicated, and their logical parent is left alone. A property set in
// both stores ends with the other store's value.
void CTKMarkupObject::CopySlotsFrom(const CTKMarkupObject* pOther) {
  if (!pOther) return;
  for (int k = 0; k < pOther->m_nSlotCount; k++) {
    const Slot& s = pOther->m_pSlots[k];
    if (!s.pValue) continue;
    int nPos = FindSlotPosition(s.nIndex);
    if (nPos < m_nSlotCount && m_pSlots[nPos].nIndex == s.nIndex) {
      // Referenced before the old value is released, in case both are the same object.
      s.pValue->AddRef();
      if (m_pSlots[nPos].pValue) m_pSlots[nPos].pValue->Release();  // fresh stores only, but never leak
      m_pSlots[nPos].pValue = s.pValue;
      continue;
    }
    int nCount = m_nSlotCount;
    InsertSlot(nPos, Slot{s.nIndex, s.pValue});
    // The reference is added only if the slot was really inserted; a full store would otherwise
    // leak it.
    if (m_nSlotCount != nCount) s.pValue->AddRef();
  }
}

void CTKMarkupProperties::Set(CTKMarkupDependencyProperty* pProperty, CTKMarkupObject* pValue) {
  // An index of -1 has no place in the store, which releases the value, so a call without a
  // property does not leak it.
  StoreSlot(pProperty ? pProperty->GetStoreIndex() : -1, pValue, m_pOwner);
}

// ---- value classes ----------------------------------------------------------------------------------

TK_DEFINE_MARKUPCLASS(CTKMarkupInt)
TK_DEFINE_MARKUPCLASS(CTKMarkupDouble)
TK_DEFINE_MARKUPCLASS(CTKMarkupEnum)
TK_DEFINE_MARKUPCLASS(CTKMarkupBool)
TK_DEFINE_MARKUPCLASS(CTKMarkupColor)
TK_DEFINE_MARKUPCLASS(CTKMarkupString)
TK_DEFINE_MARKUPCLASS(CTKMarkupDoubleCollection)
TK_DEFINE_MARKUPCLASS(CTKMarkupCollection)

BOOL CTKMarkupInt::IsEqual(const CTKMarkupObject* pOther) const {
  // The types must be identical, which also makes the cast valid: an int 1 does not equal an enum
  // 1.
  return pOther && pOther->GetType() == GetType() && static_cast<const CTKMarkupInt*>(pOther)->m_nValue == m_nValue;
}

// In these converters null means the value cannot be converted. The result carries a reference for
// the caller, and pValue is left for the caller to release.
CTKMarkupObject* CTKMarkupInt::ConvertFrom(CTKMarkupBuilder*, CTKMarkupObject* pValue) {
  CTKMarkupString* pString = MarkupDynamicCast<CTKMarkupString>(pValue);
  if (!pString) return nullptr;
  return new CTKMarkupInt(MarkupReadInt(pString->GetBuffer()));
}

BOOL CTKMarkupDouble::IsEqual(const CTKMarkupObject* pOther) const {
  // Plain floating-point comparison: 0.0 equals -0.0, and a NaN does not equal even itself.
  return pOther && pOther->GetType() == GetType() && static_cast<const CTKMarkupDouble*>(pOther)->m_dValue == m_dValue;
}

CTKMarkupObject* CTKMarkupDouble::ConvertFrom(CTKMarkupBuilder*, CTKMarkupObject* pValue) {
  CTKMarkupString* pString = MarkupDynamicCast<CTKMarkupString>(pValue);
  if (!pString) return nullptr;
  LPCWSTR lpsz = pString->GetBuffer();
  double d = 0;
  if (!ReadNumber(lpsz, d, 0, TRUE)) return nullptr;
  return new CTKMarkupDouble(d);
}

BOOL CTKMarkupEnum::IsEqual(const CTKMarkupObject* pOther) const {
  return pOther && pOther->GetType() == GetType() && static_cast<const CTKMarkupEnum*>(pOther)->m_nValue == m_nValue;
}

// Values 0 to 7 are shared. The cache keeps the first reference and each caller gets one more, so
// a cached object's count does not reach zero. Being shared, it must not be changed by a holder.
CTKMarkupEnum* CTKMarkupEnum::CreateEnum(int nValue) {
  static CTKMarkupEnum* s_cache[8] = {};
  if (nValue < 0 || nValue > 7) return new CTKMarkupEnum(nValue);
  if (!s_cache[nValue]) s_cache[nValue] = new CTKMarkupEnum(nValue);
  s_cache[nValue]->AddRef();
  return s_cache[nValue];
}

BOOL CTKMarkupBool::IsEqual(const CTKMarkupObject* pOther) const {
  return pOther && pOther->GetType() == GetType() && static_cast<const CTKMarkupBool*>(pOther)->m_bValue == m_bValue;
}

// One object each for true and false, kept by the static pointer's own reference. Any non-zero
// bValue leads to the true one.
CTKMarkupBool* CTKMarkupBool::CreateBool(BOOL bValue) {
  static CTKMarkupBool* s_true = nullptr;
  static CTKMarkupBool* s_false = nullptr;
  CTKMarkupBool*& p = bValue ? s_true : s_false;
  if (!p) p = new CTKMarkupBool(bValue);
  p->AddRef();
  return p;
}

CTKMarkupObject* CTKMarkupBool::ConvertFrom(CTKMarkupBuilder*, CTKMarkupObject* pValue) {
  CTKMarkupString* pString = MarkupDynamicCast<CTKMarkupString>(pValue);
  if (!pString) return nullptr;
  // Case is ignored but blanks are not trimmed: "TRUE" converts, while " true" has five characters
  // and fails.
  if (MarkupStrEqualNoCase(pString->GetBuffer(), pString->GetLength(), "True")) return CreateBool(TRUE);
  if (MarkupStrEqualNoCase(pString->GetBuffer(), pString->GetLength(), "False")) return CreateBool(FALSE);
  return nullptr;
}

CTKMarkupColor* CTKMarkupColor::FromARGB(DWORD dwValue) {
  CTKMarkupColor* p = new CTKMarkupColor();
  p->m_nValue = dwValue;
  return p;
}

BOOL CTKMarkupColor::IsEqual(const CTKMarkupObject* pOther) const {
  return pOther && pOther->GetType() == GetType() && static_cast<const CTKMarkupColor*>(pOther)->m_nValue == m_nValue;
}

static int HexDigit(WCHAR c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One "%2x" field: one or two hex digits. The fixed-length forms make every
// field exactly two digits in practice; a field cut short fails.
static bool ReadHexByte(LPCWSTR p, int& value) {
  int a = HexDigit(p[0]), b = HexDigit(p[1]);
  if (a < 0 || b < 0) return false;
  // For "2F" this is 2 * 16 + 15 = 47.
  value = a * 16 + b;
  return true;
}

// Red ends in the lowest byte and alpha in the highest. "#FF8000" has no alpha digits, so alpha
// stays 255 and the result is 0xFF0080FF; "#80FF0000" gives 0x800000FF. dwValue is written only on
// success.
BOOL CTKMarkupColor::ParseColorText(LPCWSTR lpsz, int n, DWORD& dwValue) {
  if (!lpsz) return FALSE;
  if (n > 0 && lpsz[0] == '#') {
    int a = 0xFF, r, g, b;
    if (n == 7) {
      if (!ReadHexByte(lpsz + 1, r) || !ReadHexByte(lpsz + 3, g) || !ReadHexByte(lpsz + 5, b)) return FALSE;
    } else if (n == 9) {
      if (!ReadHexByte(lpsz + 1, a) || !ReadHexByte(lpsz + 3, r) || !ReadHexByte(lpsz + 5, g) ||
          !ReadHexByte(lpsz + 7, b))
        return FALSE;
    } else {
      // Other lengths, such as the four characters of "#FFF", are refused and not expanded.
      return FALSE;
    }
    dwValue = (static_cast<DWORD>(a) << 24) | (static_cast<DWORD>(b) << 16) | (static_cast<DWORD>(g) << 8) |
              static_cast<DWORD>(r);
    return TRUE;
  }
  DWORD clr = 0;
  if (!ColorFromName(lpsz, n, clr)) return FALSE;
  dwValue = clr;
  return TRUE;
}

CTKMarkupObject* CTKMarkupColor::ConvertFrom(CTKMarkupBuilder*, CTKMarkupObject* pValue) {
  CTKMarkupString* pString = MarkupDynamicCast<CTKMarkupString>(pValue);
  if (!pString) return nullptr;
  DWORD dw;
  if (!ParseColorText(pString->GetBuffer(), pString->GetLength(), dw)) return nullptr;
  return FromARGB(dw);
}

// Changes this colour in place and releases the content once its value is taken. Content that is
// no colour goes to the base, which throws.
void CTKMarkupColor::SetContentObject(CTKMarkupBuilder* pBuilder, CTKMarkupObject* pContent) {
  CTKMarkupString* pString = MarkupDynamicCast<CTKMarkupString>(pContent);
  DWORD dw;
  if (pString && ParseColorText(pString->GetBuffer(), pString->GetLength(), dw)) {
    m_nValue = dw;
    pContent->Release();
    return;
  }
  CTKMarkupObject::SetContentObject(pBuilder, pContent);
}

namespace {
// Copies n (1 to 15) characters as two overlapping blocks of the largest
// size that fits: most texts are this short, and a library call per text
// cost more than the copy.
template <int kChars>
inline void CopyOverlapped(WCHAR* pTo, const WCHAR* pFrom, int n) {
  // Needs n between kChars and twice that. For 11 characters in blocks of 8, the head covers 0 to
  // 7 and the tail 3 to 10; the shared part is written twice with the same text. Both are read
  // before either is written.
  uint8_t head[kChars * sizeof(WCHAR)], tail[kChars * sizeof(WCHAR)];
  std::memcpy(head, pFrom, sizeof(head));
  std::memcpy(tail, pFrom + n - kChars, sizeof(tail));
  std::memcpy(pTo, head, sizeof(head));
  std::memcpy(pTo + n - kChars, tail, sizeof(tail));
}
inline void CopyShortText(WCHAR* pTo, const WCHAR* pFrom, int n) {
  // Each size serves lengths from itself up to double. A length of 0 reads and writes nothing, so
  // the source may then be null.
  if (n >= 8) CopyOverlapped<8>(pTo, pFrom, n);
  else if (n >= 4) CopyOverlapped<4>(pTo, pFrom, n);
  else if (n >= 2) CopyOverlapped<2>(pTo, pFrom, n);
  else if (n == 1) pTo[0] = pFrom[0];
}
}  // namespace

// Short texts live inside the object; longer ones get their own copy.
// Inline: every string made passes here.
__attribute__((always_inline)) inline void CTKMarkupString::AssignText(LPCWSTR lpszText, int nLength) {
  // kInlineLength must not exceed 16, the longest text CopyShortText covers. Both forms end in a
  // zero, so GetBuffer's users may treat the text as terminated.
  m_nLength = nLength;
  if (nLength <= kInlineLength) {
    CopyShortText(m_szInline, lpszText, nLength);
    m_szInline[nLength] = 0;
    m_lpszValue = m_szInline;
  } else {
    m_lpszValue = DupText(lpszText, nLength);
  }
}

// A negative length asks for the text up to its terminator; null text becomes the empty string
// whatever length is given.
CTKMarkupString::CTKMarkupString(LPCWSTR lpszText, int nLength) {
  if (nLength < 0) nLength = MarkupStrLen(lpszText);
  if (!lpszText) nLength = 0;
  AssignText(lpszText, nLength);
}

__attribute__((always_inline)) inline CTKMarkupString::CTKMarkupString(LPCWSTR lpszText, int nLength, KnownLength) {
  // Skips those checks: the length must not be negative, and the text may be null only if it is 0.
  AssignText(lpszText, nLength);
}

CTKMarkupString::~CTKMarkupString() {
  // The pointer itself tells where the text lives; inline text goes with the object.
  if (m_lpszValue != m_szInline) FreeText(m_lpszValue, m_nLength);
}

// Reuses the object only when it has a single reference and no parent, slots or tag name, so no
// other holder sees its text change. False leaves it untouched. The old text is freed first, so
// lpszText must not point into it.
bool CTKMarkupString::ReplaceText(LPCWSTR lpszText, int nLength) {
  if (m_dwRef != 1 || m_pLogicalParent || m_nSlotCount || m_bSlotsInBlock || m_lpszTagName) return false;
  if (m_lpszValue != m_szInline) FreeText(m_lpszValue, m_nLength);
  AssignText(lpszText, nLength);
  return true;
}

BOOL CTKMarkupString::IsEqual(const CTKMarkupObject* pOther) const {
  const CTKMarkupString* p = MarkupDynamicCast<CTKMarkupString>(pOther);
  // Lengths are compared first, so memcmp stays inside both texts, and a zero character within a
  // text counts like any other.
  return p && p->m_nLength == m_nLength && std::memcmp(p->m_lpszValue, m_lpszValue, m_nLength * sizeof(WCHAR)) == 0;
}

UINT_PTR CTKMarkupString::GetHashCode() const {
  UINT32 h = 0;
  // "ab" gives 97 * 33 + 98 = 3299. Long texts wrap in 32 bits, which does no harm: equal texts
  // still give equal hashes.
  for (int i = 0; i < m_nLength; i++) h = h * 33 + m_lpszValue[i];
  return h;
}

// The empty string, a single space and a single newline are shared objects. The static pointer's
// reference plus the caller's makes at least two, so ReplaceText refuses to overwrite them.
CTKMarkupString* CTKMarkupString::CreateString(LPCWSTR lpszText, int nLength) {
  static CTKMarkupString* s_empty = nullptr;
  static CTKMarkupString* s_space = nullptr;
  static CTKMarkupString* s_newline = nullptr;
  if (!lpszText) nLength = 0;
  if (nLength < 0) nLength = MarkupStrLen(lpszText);
  CTKMarkupString** pp = nullptr;
  if (nLength == 0) pp = &s_empty;
  else if (nLength == 1 && lpszText[0] == ' ') pp = &s_space;
  else if (nLength == 1 && lpszText[0] == '\n') pp = &s_newline;
  // Made here without a call for each step: most strings of a build come
  // this way.
  if (!pp) return new CTKMarkupString(lpszText, nLength, KnownLength{});
  if (!*pp) *pp = new CTKMarkupString(lpszText, nLength);
  (*pp)->AddRef();
  return *pp;
}

float CTKMarkupDoubleCollection::GetAt(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetCount()) AfxThrowInvalidArgException();
  return m_arr[nIndex];
}

// Reads numbers parted by blanks or single commas. For "1.5, -2" it reads 1, adds 5 * 0.1, steps
// over the comma and the blank, and then stores -2. Empty text gives an empty list, and a comma at
// the very end is accepted.
CTKMarkupObject* CTKMarkupDoubleCollection::ConvertFrom(CTKMarkupBuilder*, CTKMarkupObject* pValue) {
  CTKMarkupString* pString = MarkupDynamicCast<CTKMarkupString>(pValue);
  if (!pString) return nullptr;
  LPCWSTR p = pString->GetBuffer();
  CTKMarkupDoubleCollection* pList = new CTKMarkupDoubleCollection();
  while (*p) {
    while (*p == ' ') p++;
    if (!*p) break;
    bool negative = false;
    if (*p == '-') {
      negative = true;
      p++;
    }
    double d = 0, scale = 0.1;
    bool fraction = false, any = false;
    for (; *p && *p != ' ' && *p != ','; p++) {
      if (*p == '.') {
        // A second point in one number, as in "1.2.3", fails the whole text, and the list made so
        // far is released.
        if (fraction) {
          pList->Release();
          return nullptr;
        }
        fraction = true;
      } else if (*p >= '0' && *p <= '9') {
        if (fraction) {
          d += (*p - '0') * scale;
          scale /= 10;
        } else {
          d = d * 10 + (*p - '0');
        }
      } else {
        pList->Release();
        return nullptr;
      }
      any = true;
    }
    // "1,,2" fails here at the second comma, and so does "1 ,2", where the blank has already ended
    // the first number.
    if (!any) {  // a separator (or the end) with no number before it
      pList->Release();
      return nullptr;
    }
    pList->Add(static_cast<float>(negative ? -d : d));
    if (*p == ',') p++;  // only a comma right after the number separates
    while (*p == ' ') p++;
  }
  return pList;
}

// ---- collections ------------------------------------------------------------------------------------

CTKMarkupCollection::CTKMarkupCollection()
    : m_pElementType(CTKMarkupObject::GetMarkupClass()), m_bLogicalParent(TRUE), m_pItems(m_inlineItems) {}

CTKMarkupCollection::~CTKMarkupCollection() {
  // The items were last touched when the tree was built: ask for the next
  // few while this one is released, so that their misses overlap.
  const int kAhead = 4;
  for (int i = 0; i < m_nCount && i < kAhead; i++) __builtin_prefetch(m_pItems[i]);
  // By index each time: a release may call back into this collection.
  CReleaseLoopDepth depth;
  for (int i = 0; i < m_nCount; i++) {
    if (i + kAhead < m_nCount) __builtin_prefetch(m_pItems[i + kAhead]);
    CTKMarkupObject* p = m_pItems[i];
    // The item may have been given to another parent since; only a link that still points here is
    // cut, or the item would keep a pointer to a dead collection.
    if (m_bLogicalParent && p->GetLogicalParent() == this) p->SetLogicalParent(nullptr);
    if (p->GetRefCount() == 1 && depth.Take()) FinalReleaseInLoop(p);
    else p->Release();
  }
  // Given back after the loop, because a callback may still read the items. The inline array is
  // part of the object and goes with it.
  if (m_pItems != m_inlineItems) MarkupPoolFree(m_pItems, m_nCapacity * sizeof(CTKMarkupObject*));
}

CTKMarkupObject* CTKMarkupCollection::GetLogicalChild(int nIndex) const {
  return (nIndex >= 0 && nIndex < m_nCount) ? m_pItems[nIndex] : nullptr;
}

void CTKMarkupCollection::Grow() {
  int nCapacity = m_nCapacity * 2;
  CTKMarkupObject** p = static_cast<CTKMarkupObject**>(MarkupPoolAlloc(nCapacity * sizeof(CTKMarkupObject*)));
  std::memcpy(p, m_pItems, m_nCount * sizeof(CTKMarkupObject*));
  // Only an earlier pool block is freed, with the old capacity, so m_nCapacity must not be updated
  // before this.
  if (m_pItems != m_inlineItems) MarkupPoolFree(m_pItems, m_nCapacity * sizeof(CTKMarkupObject*));
  m_pItems = p;
  m_nCapacity = nCapacity;
}

// TRUE means the collection now owns the caller's reference; on FALSE the caller keeps it. An
// index outside 0 to the count appends, so -1 puts the item at the end.
BOOL CTKMarkupCollection::Insert(int nIndex, CTKMarkupObject* pItem) {
  if (!pItem || !pItem->IsOfType(m_pElementType)) return FALSE;
  if (m_bLogicalParent) pItem->SetLogicalParent(this);
  if (nIndex < 0 || nIndex > m_nCount) nIndex = m_nCount;
  if (m_nCount == m_nCapacity) Grow();
  if (nIndex < m_nCount)
    std::memmove(m_pItems + nIndex + 1, m_pItems + nIndex, (m_nCount - nIndex) * sizeof(CTKMarkupObject*));
  m_pItems[nIndex] = pItem;
  m_nCount++;
  // Both hooks run once the item is in place and counted, so they see the finished collection.
  OnItemAdded(pItem, nIndex);
  OnChanged();
  return TRUE;
}

void CTKMarkupCollection::RemoveAt(int nIndex) {
  if (nIndex < 0 || nIndex >= m_nCount) return;
  // The item leaves the list before it is released, so a callback from the release finds a list
  // without it. An index out of range was ignored above, without a call to OnChanged.
  CTKMarkupObject* p = m_pItems[nIndex];
  m_nCount--;
  std::memmove(m_pItems + nIndex, m_pItems + nIndex + 1, (m_nCount - nIndex) * sizeof(CTKMarkupObject*));
  if (m_bLogicalParent && p->GetLogicalParent() == this) p->SetLogicalParent(nullptr);
  p->Release();
  OnChanged();
}

// Leaves the collection empty and usable on its inline array. The caller gets the references and,
// unless the result is pScratch, the pool block with the capacity needed to free it. pScratch must
// have room for kInlineItems entries.
CTKMarkupObject** CTKMarkupCollection::TakeItems(CTKMarkupObject** pScratch, int& nCount, int& nCapacity) {
  nCount = m_nCount;
  nCapacity = m_nCapacity;
  CTKMarkupObject** pItems = m_pItems;
  if (pItems == m_inlineItems) {
    std::memcpy(pScratch, m_inlineItems, m_nCount * sizeof(CTKMarkupObject*));
    pItems = pScratch;
  }
  m_pItems = m_inlineItems;
  m_nCount = 0;
  m_nCapacity = kInlineItems;
  return pItems;
}

void CTKMarkupCollection::RemoveAll() {
  // The items are taken out first: releasing them may call back into this
  // collection, which is then empty.
  CTKMarkupObject* scratch[kInlineItems];
  int nCount, nCapacity;
  CTKMarkupObject** pItems = TakeItems(scratch, nCount, nCapacity);
  for (int i = 0; i < nCount; i++) {
    CTKMarkupObject* p = pItems[i];
    if (m_bLogicalParent && p->GetLogicalParent() == this) p->SetLogicalParent(nullptr);
    p->Release();
  }
  if (pItems != scratch) MarkupPoolFree(pItems, nCapacity * sizeof(CTKMarkupObject*));
  // Called once for the whole removal, also when there was nothing to remove.
  OnChanged();
}

CTKMarkupObject* CTKMarkupCollection::GetItem(int nIndex) const {
  // Throws where GetLogicalChild answers null for the same index: this one is for callers that
  // know the count.
  if (nIndex < 0 || nIndex >= m_nCount) AfxThrowInvalidArgException();
  return m_pItems[nIndex];
}

void CTKMarkupCollection::SetContentObject(CTKMarkupBuilder*, CTKMarkupObject* pContent) {
  // The item type is tested here so that the builder gets a message with both class names; null
  // content is reported with an empty name.
  if (!pContent || !pContent->IsOfType(m_pElementType)) {
    ThrowBuildError(
        FormatStringWithArgs(u"'%ls' object cannot be added to '%ls'. Object cannot be converted to type '%ls'",
                             pContent ? pContent->GetType()->GetClassName() : u"", GetType()->GetClassName(),
                             m_pElementType->GetClassName()));
  }
  Add(pContent);
}

// ---- type descriptors --------------------------------------------------------------------------------

TK_DEFINE_MARKUPCLASS_NOFACTORY(CTKMarkupType)

CTKMarkupType::CTKMarkupType(LPCWSTR lpszTag, LPCWSTR lpszClassName, PFNCREATEMARKUPOBJECT pfnCreate,
                             PFNGETMARKUPTYPE pfnBase, PFNREGISTERMARKUPPROPERTIES pfnRegister)
    : m_lpszTag(lpszTag),
      m_lpszClassName(lpszClassName),
      m_pNextType(nullptr),
      m_bRegistered(FALSE),
      m_pfnCreateObject(pfnCreate),
      m_pfnGetBaseType(pfnBase),
      m_pfnRegisterProperties(pfnRegister),
      m_pTypeStyle(nullptr) {
  TypeRegistry& reg = Types();
  // The map views the tag text, which must therefore outlive the descriptor. A type without a tag
  // is reachable through the linked list but not by name, and a later type with the same tag takes
  // over the entry.
  if (lpszTag && lpszTag[0]) reg.map[std::u16string_view(lpszTag)] = this;
  // Added at the front, so the list runs from the newest descriptor to the oldest.
  m_pNextType = reg.first;
  reg.first = this;
}

CTKMarkupType::~CTKMarkupType() { MarkupRelease(m_pTypeStyle); }

CTKMarkupType* CTKMarkupType::GetFirstType() {
  MarkupRegisterTypes();
  return Types().first;
}

CTKMarkupType* CTKMarkupType::LookupTypeByTag(LPCWSTR lpszTag) {
  return LookupTypeByTag(lpszTag, MarkupStrLen(lpszTag));
}

// The tag may be a slice of the markup, as only nLength characters are compared. The descriptor is
// returned without an added reference.
CTKMarkupType* CTKMarkupType::LookupTypeByTag(LPCWSTR lpszTag, int nLength) {
  if (!lpszTag) return nullptr;
  MarkupRegisterTypes();
  TypeRegistry& reg = Types();
  auto it = reg.map.find(std::u16string_view(lpszTag, nLength));
  return it == reg.map.end() ? nullptr : it->second;
}

// Stores the chain with the root first, so that a base sits at its own depth in each type derived
// from it. For C based on B based on A, the walk gives C, B, A and the stored chain is A, B, C
// with depth 2.
void CTKMarkupType::ResolveChain() const {
  const CTKMarkupType* chain[kMaxChain];
  int n = 0;
  const CTKMarkupType* p = this;
  for (; p && n < kMaxChain; p = p->GetBaseType()) chain[n++] = p;
  // Complete only when it ends at a type that has no base by design; a
  // base accessor answering null mid-registration must not be kept.
  const CTKMarkupType* pLast = chain[n - 1];
  // p is still set when the chain is longer than kMaxChain. Such a type stays unresolved, and its
  // tests use the slower walk in IsDerivedFrom.
  if (p || pLast->m_pfnGetBaseType) {
    m_nDepth.store(kUnresolved, std::memory_order_release);
    return;
  }
  for (int i = 0; i < n; i++) m_pChain[i] = chain[n - 1 - i];
  // Stored after the entries and with release order, so a thread that acquires the depth also sees
  // the chain filled in.
  m_nDepth.store(n - 1, std::memory_order_release);
}

// IsDerivedFromFast once either chain is unresolved: resolves them first.
BOOL CTKMarkupType::IsDerivedFromResolving(const CTKMarkupType* pBase) const {
  const int nMine = Depth();
  const int d = pBase->Depth();
  if (nMine < 0 || d < 0) return IsDerivedFrom(pBase);
  // One comparison replaces the walk: a base at depth 1 can only be entry 1 of this chain. The
  // depth test comes first because entries past nMine are not filled.
  return d <= nMine && m_pChain[d] == pBase;
}

BOOL CTKMarkupType::IsDerivedFrom(const CTKMarkupType* pBase) const {
  // Starts at this type, so a type counts as derived from itself.
  for (const CTKMarkupType* p = this; p; p = p->GetBaseType())
    if (p == pBase) return TRUE;
  return FALSE;
}

CTKMarkupDependencyProperty* CTKMarkupType::FindProperty(const CTKMarkupType* pType, LPCWSTR lpszName) {
  return FindProperty(pType, lpszName, MarkupStrLen(lpszName));
}

CTKMarkupDependencyProperty* CTKMarkupType::FindProperty(const CTKMarkupType* pType, LPCWSTR lpszName, int nLength) {
  if (!lpszName) return nullptr;
  // "x:Key" is looked up as "Key"; the prefix is dropped without regard to the type.
  if (nLength >= 2 && lpszName[0] == 'x' && lpszName[1] == ':') {
    lpszName += 2;
    nLength -= 2;
  }
  if (!pType) return nullptr;
  PropertyRegistry& reg = Properties();
  std::u16string_view name(lpszName, nLength);
  // The most derived type is asked first, so a property registered there hides one of the same
  // name on a base.
  for (const CTKMarkupType* p = pType; p; p = p->GetBaseType()) {
    auto it = reg.map.find(FromNameKey{name, p});
    if (it != reg.map.end()) return it->second;
  }
  return nullptr;
}

void CTKMarkupType::EnsureRegistered() {
  if (m_bRegistered) return;
  CTKMarkupType* pBase = GetBaseType();
  // The base comes first, so its properties exist when the derived type's registration runs and
  // may refer to them.
  if (pBase && !pBase->m_bRegistered) pBase->EnsureRegistered();
  // Set before the callback, which may itself ask for this type to be registered; the flag ends
  // that inner call at once.
  m_bRegistered = TRUE;
  if (m_pfnRegisterProperties) m_pfnRegisterProperties();
}

void CTKMarkupType::RegisterAllTypes() {
  for (CTKMarkupType* p = GetFirstType(); p; p = p->m_pNextType) p->EnsureRegistered();
}

// Takes over the caller's reference and gives up the one to the former style. The style is sealed
// here because it now serves all elements of the type.
void CTKMarkupType::SetTypeStyle(CTKMarkupStyle* pStyle) {
  MarkupRelease(m_pTypeStyle);
  m_pTypeStyle = pStyle;
  if (pStyle) pStyle->Seal();
}

CTKMarkupObject* CTKMarkupType::ConvertFrom(CTKMarkupBuilder*, CTKMarkupObject* pValue) {
  CTKMarkupString* pString = MarkupDynamicCast<CTKMarkupString>(pValue);
  if (!pString) return nullptr;
  CTKMarkupType* pType = LookupTypeByTag(pString->GetBuffer(), pString->GetLength());
  // The descriptor is shared, so the caller gets a reference of its own to release, as with the
  // other converters.
  if (pType) pType->AddRef();
  return pType;
}
