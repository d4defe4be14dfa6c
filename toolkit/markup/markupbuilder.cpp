#include "toolkit/markup/markupbuilder.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/base/wstr.h"

#include "toolkit/markup/markupcontext.h"
#include "toolkit/markup/markupconverters.h"
#include "toolkit/markup/markupelements.h"
#include "toolkit/markup/markupinput.h"
#include "toolkit/markup/markupparser.h"
#include "toolkit/markup/markupresourcelevel.h"
#include "toolkit/markup/markupstyle.h"
#include "toolkit/markup/markuptext.h"

// ---- message formatting ------------------------------------------------------------------

CString FormatStringWithArg(LPCWSTR lpszFormat, LPCWSTR lpszArg) {
  CString s;
  s.Format(lpszFormat, lpszArg);
  return s;
}

CString FormatStringWithArgs(LPCWSTR lpszFormat, LPCWSTR a1, LPCWSTR a2) {
  CString s;
  s.Format(lpszFormat, a1, a2);
  return s;
}

CString FormatStringWithArgs(LPCWSTR lpszFormat, LPCWSTR a1, LPCWSTR a2, LPCWSTR a3) {
  CString s;
  s.Format(lpszFormat, a1, a2, a3);
  return s;
}

// ---- the exception -------------------------------------------------------------------------

CTKMarkupBuilderException::CTKMarkupBuilderException(LPCWSTR lpszMessage) {
  int n = 0;
  if (lpszMessage)
    for (; lpszMessage[n] && n < 255; n++) m_szMessage[n] = lpszMessage[n];
  m_szMessage[n] = 0;
}

BOOL CTKMarkupBuilderException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
  if (!lpszError) return FALSE;
  lstrcpynW(lpszError, m_szMessage, static_cast<int>(nMaxError));
  if (pnHelpContext) *pnHelpContext = 0;
  return TRUE;
}

void ThrowBuildError(LPCWSTR lpszMessage) { throw new CTKMarkupBuilderException(lpszMessage); }

// ---- property elements -----------------------------------------------------------------------

TK_DEFINE_MARKUPCLASS(CTKMarkupObjectProperty)

CTKMarkupObjectProperty::~CTKMarkupObjectProperty() {
  MarkupRelease(m_pValue);
  MarkupRelease(m_pBuilding);
}

void CTKMarkupObjectProperty::SetContentObject(CTKMarkupBuilder* pBuilder, CTKMarkupObject* pContent) {
  CTKMarkupType* pValueType = m_pProperty ? m_pProperty->GetPropertyType() : nullptr;
  if (pContent && (pContent->IsOfType(pValueType) || pContent->GetType() == CTKMarkupString::GetMarkupClass())) {
    MarkupRelease(m_pValue);
    m_pValue = pContent;
    return;
  }
  if (m_pValue) {
    m_pValue->SetContentObject(pBuilder, pContent);
    return;
  }
  CTKMarkupContext* pContext = pBuilder ? pBuilder->GetMarkupContext() : nullptr;
  CTKMarkupObject* pNew =
      pValueType ? (pContext ? pContext->CreateObject(pValueType) : pValueType->CreateInstance()) : nullptr;
  if (!pNew) {
    CTKMarkupObject::SetContentObject(pBuilder, pContent);
    return;
  }
  m_pBuilding = pNew;  // released by the destructor if the content is refused
  pNew->SetContentObject(pBuilder, pContent);
  m_pBuilding = nullptr;
  m_pValue = pNew;
}

// ---- the builder ---------------------------------------------------------------------------------

// Names are short: compared eight (or four) characters at a time, without
// a call, the last eight (or four) overlapping the ones before when the
// length is not a multiple of the step.
static inline bool SameName(const WCHAR* a, const WCHAR* b, int n) {
#if defined(__SSE2__)
  if (n >= 8) {
    auto same8 = [](const WCHAR* p, const WCHAR* q) {
      __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
      return _mm_movemask_epi8(_mm_cmpeq_epi16(x, y)) == 0xFFFF;
    };
    for (int i = 0; i + 8 < n; i += 8)
      if (!same8(a + i, b + i)) return false;
    return same8(a + n - 8, b + n - 8);
  }
#endif
  if (n < 4) {
    for (int i = 0; i < n; i++)
      if (a[i] != b[i]) return false;
    return true;
  }
  uint64_t x, y;
  for (int i = 0; i + 4 < n; i += 4) {
    std::memcpy(&x, a + i, sizeof(x));
    std::memcpy(&y, b + i, sizeof(y));
    if (x != y) return false;
  }
  std::memcpy(&x, a + n - 4, sizeof(x));
  std::memcpy(&y, b + n - 4, sizeof(y));
  return x == y;
}

// The scope, the length and the first and last four characters: this runs
// for every tag and attribute, and names that agree on all of them are rare
// (the full name is compared on a hit).
static inline size_t NameCacheSetOf(const void* pScope, LPCWSTR lpszName, int nLength, size_t nSets) {
  const uint64_t kMix = 0x9E3779B97F4A7C15ull;
  uint64_t h = (reinterpret_cast<uintptr_t>(pScope) >> 4) ^ static_cast<uint64_t>(nLength);
  if (nLength >= 4) {
    uint64_t first, last;
    std::memcpy(&first, lpszName, sizeof(first));
    std::memcpy(&last, lpszName + nLength - 4, sizeof(last));
    h = (h ^ first) * kMix;
    h = (h ^ last) * kMix;
  } else {
    for (int i = 0; i < nLength; i++) h = (h ^ lpszName[i]) * kMix;
  }
  h ^= h >> 29;
  h *= kMix;
  return (h >> 40) % nSets;
}

static inline size_t ResourceSetOf(LPCWSTR lpszKey, int nLength, size_t nSets) {
  return NameCacheSetOf(nullptr, lpszKey, nLength, nSets);
}

struct CTKMarkupBuilder::OpenLevel {
  CTKMarkupResourceScope level;
  bool bRead = false;
  bool bHeld = false;      // the level held resources (or ended the search) when last read
  bool bVolatile = false;  // counted in m_nVolatileLevels
  bool bPropertyElement = false;
  // What a resource search asks of the element, found on its first search:
  // its type does not change while it is open.
  enum class Search : unsigned char { unknown, level, propertyValue, none };
  Search search = Search::unknown;
  // Exactly a style, whose own resources end a search.
  bool bStyle = false;
  int nTagLength = 0;  // of the element's start tag, which its tag name repeats
};

CTKMarkupBuilder::CTKMarkupBuilder(CTKMarkupContext* pContext)
    : m_pMarkupContext(pContext), m_pSystemColorCache(nullptr) {
  CheckNameCache();  // a lookup then only compares the registry's generation
}

CTKMarkupBuilder::~CTKMarkupBuilder() {
  ReleaseAll();
  ReleaseConvertedValues();
  ReleaseCachedResources();
  MarkupRelease(m_pAttributeText);
  delete m_pSystemColorCache;
}

SystemColorCache* CTKMarkupBuilder::GetSystemColorCache() {
  if (!m_pSystemColorCache) m_pSystemColorCache = new SystemColorCache();
  return m_pSystemColorCache;
}

inline void CTKMarkupBuilder::Push(CTKMarkupObject* pObject) {
  if (m_arrOpenLevels.empty()) m_arrOpenLevels.resize(kMaxDepth);
  m_pStack[m_nDepth] = pObject;
  m_arrOpenLevels[m_nDepth] = OpenLevel();
  m_nDepth++;
}

inline CTKMarkupObject* CTKMarkupBuilder::Pop() {
  CTKMarkupObject* p = m_pStack[--m_nDepth];
  const OpenLevel& open = m_arrOpenLevels[m_nDepth];
  // Answers found in it (or passed over because of it) end with it.
  if (open.bHeld || open.bVolatile) {
    m_nResourceEpoch++;
    if (open.bVolatile) m_nVolatileLevels--;
  }
  // The element below is the innermost again: what comes next may change it.
  if (m_nDepth) {
    m_arrOpenLevels[m_nDepth - 1].bRead = false;
    if (m_nFirstUnread > m_nDepth - 1) m_nFirstUnread = m_nDepth - 1;
  }
  return p;
}

// What a search asks of an open element other than a framework element,
// learnt at its first read; a property element is volatile.
__attribute__((noinline)) bool CTKMarkupBuilder::LearnOpenLevel(size_t nIndex) {
  using Search = OpenLevel::Search;
  OpenLevel& open = m_arrOpenLevels[nIndex];
  CTKMarkupObject* pOpen = m_pStack[nIndex];
  if (open.search == Search::unknown) {
    if (pOpen->IsOfType(CTKMarkupObjectProperty::GetMarkupClass())) open.search = Search::propertyValue;
    else if (pOpen->IsOfType(CTKMarkupFrameworkContentElement::GetMarkupClass()) ||
             pOpen->IsOfType(CTKMarkupStyle::GetMarkupClass())) {
      open.search = Search::level;
      open.bStyle = pOpen->GetType() == CTKMarkupStyle::GetMarkupClass();
    } else open.search = Search::none;
  }
  if (open.search == Search::propertyValue && !open.bVolatile) {
    open.bVolatile = true;
    m_nVolatileLevels++;
  }
  return open.search == Search::level;
}

// Inline into RefreshOpenLevels: each search reads two or three levels, and
// the read of one is a few lookups in the element's store.
__attribute__((always_inline)) inline bool CTKMarkupBuilder::ReadOpenLevel(size_t nIndex) {
  OpenLevel& open = m_arrOpenLevels[nIndex];
  CTKMarkupObject* pOpen = m_pStack[nIndex];
  if (open.search != OpenLevel::Search::level) {
    // Most open elements are framework elements, told at their first read.
    if (open.search == OpenLevel::Search::unknown && pOpen->IsOfClass<CTKMarkupFrameworkElement>())
      open.search = OpenLevel::Search::level;
    else if (!LearnOpenLevel(nIndex)) return false;
  }
  if (!open.bVolatile && pOpen->GetLogicalParent()) {
    open.bVolatile = true;
    m_nVolatileLevels++;
  }
  MarkupReadResourceLevel(pOpen, open.bStyle, open.level);
  const bool bHeld = open.level.pOwn || open.level.pStyle || open.level.bStop;
  if (bHeld || open.bHeld) m_nResourceEpoch++;
  open.bHeld = bHeld;
  return true;
}

__attribute__((always_inline)) inline void CTKMarkupBuilder::RefreshOpenLevels() {
  if (!m_nDepth) return;
  // Those below the innermost once after they last changed; the innermost,
  // which may be changing still, every time.
  const size_t nTop = m_nDepth - 1;
  for (size_t i = m_nFirstUnread; i < nTop; i++) {
    if (m_arrOpenLevels[i].bRead) continue;
    ReadOpenLevel(i);
    m_arrOpenLevels[i].bRead = true;
  }
  ReadOpenLevel(nTop);
  m_nFirstUnread = nTop;
}

// FindElementResource of an open element, once the open levels are read:
// an element open below the innermost one with no parent yet searches its
// own level only.
CTKMarkupObject* CTKMarkupBuilder::FindOpenResource(size_t nIndex, const CTKMarkupObject* pKey) {
  CTKMarkupObject* pOpen = m_pStack[nIndex];
  const OpenLevel& open = m_arrOpenLevels[nIndex];
  if (nIndex + 1 == m_nDepth || open.bVolatile) return FindElementResource(pOpen, pKey);
  if (!open.level.pOwn && !open.level.pStyle) return nullptr;  // most elements hold no resources
  bool bStop = false;
  return open.level.Lookup(pKey, bStop);
}

__attribute__((always_inline)) inline CTKMarkupObject* CTKMarkupBuilder::FindCachedResource(std::u16string_view key) {
  int n = static_cast<int>(key.size());
  if (n >= kNameCacheLength) return nullptr;
  const CachedResource* pSet = &m_resources[ResourceSetOf(key.data(), n, kResourceCacheSets) * kResourceCacheWays];
  for (int nWay = 0; nWay < kResourceCacheWays; nWay++) {
    const CachedResource& e = pSet[nWay];
    if (e.nEpoch == m_nResourceEpoch && e.nLength == n && SameName(e.szKey, key.data(), n)) return e.pValue;
  }
  return nullptr;
}

void CTKMarkupBuilder::CacheResource(std::u16string_view key, CTKMarkupObject* pValue) {
  int n = static_cast<int>(key.size());
  if (n >= kNameCacheLength) return;
  size_t nSet = ResourceSetOf(key.data(), n, kResourceCacheSets);
  CachedResource* pSet = &m_resources[nSet * kResourceCacheWays];
  // A way of another epoch, else each in turn.
  int nWay = 0;
  while (nWay < kResourceCacheWays && pSet[nWay].nEpoch == m_nResourceEpoch) nWay++;
  if (nWay == kResourceCacheWays) {
    nWay = m_resourcesNext[nSet];
    m_resourcesNext[nSet] = static_cast<unsigned char>((nWay + 1) % kResourceCacheWays);
  }
  CachedResource& e = pSet[nWay];
  pValue->AddRef();
  MarkupRelease(e.pValue);
  e.pValue = pValue;
  e.nEpoch = m_nResourceEpoch;
  e.nLength = n;
  std::memcpy(e.szKey, key.data(), n * sizeof(WCHAR));
}

int CTKMarkupBuilder::ResourceCacheSet(LPCWSTR lpszKey, int nLength) {
  return static_cast<int>(ResourceSetOf(lpszKey, nLength, kResourceCacheSets));
}

void CTKMarkupBuilder::ReleaseCachedResources() {
  for (CachedResource& e : m_resources) {
    MarkupRelease(e.pValue);
    e.nEpoch = 0;
    e.nLength = -1;
  }
  m_nResourceEpoch = 1;
}

void CTKMarkupBuilder::ReleaseAll() {
  MarkupRelease(m_pHandOver);
  MarkupRelease(m_pRoot);
  // Innermost first: a child is released before the element that would
  // have received it.
  while (m_nDepth) Pop()->Release();
  m_strText.clear();
  m_textView = {};
  m_bPendingWhiteSpace = FALSE;
}

CTKMarkupString* CTKMarkupBuilder::AttributeText(LPCWSTR lpszText, int nLength) {
  // The empty text and single spaces are shared strings of their own.
  if (nLength <= 1) return CTKMarkupString::CreateString(lpszText, nLength);
  if (m_pAttributeText && !m_pAttributeText->ReplaceText(lpszText, nLength)) {
    // Kept by what it was given to (or changed by it): it is theirs now.
    m_pAttributeText->Release();
    m_pAttributeText = nullptr;
  }
  if (!m_pAttributeText) m_pAttributeText = new CTKMarkupString(lpszText, nLength);
  m_pAttributeText->AddRef();  // the reference handed on with the value
  return m_pAttributeText;
}

CTKMarkupObject* CTKMarkupBuilder::CreateObjectFromTag(LPCWSTR lpszTag) {
  CTKMarkupType* pType = CTKMarkupType::LookupTypeByTag(lpszTag);
  if (!pType) return nullptr;
  return m_pMarkupContext ? m_pMarkupContext->CreateObject(pType) : pType->CreateInstance();
}

void CTKMarkupBuilder::CheckNameCache() {
  unsigned nGeneration = CTKMarkupDependencyProperty::GetRegistryGeneration();
  if (nGeneration != m_nNameCacheGeneration || m_nameCache.empty()) {
    m_nameCache.assign(kNameCacheSize, NameCacheEntry());
    m_nameCacheRecent.assign(kNameCacheSize / 2, 0);
    for (int i = 0; i < kNameCacheSize; i++) {
      m_nameCache[i].nSet = static_cast<unsigned char>(i / 2);
      m_nameCache[i].nWay = static_cast<unsigned char>(i % 2);
    }
    m_pLastName = nullptr;
    m_nNameCacheGeneration = nGeneration;
  }
}

int CTKMarkupBuilder::NameCacheSet(const void* pScope, LPCWSTR lpszName, int nLength) {
  return static_cast<int>(NameCacheSetOf(pScope, lpszName, nLength, kNameCacheSize / 2));
}

// The result kept for the scope and name, or null; on a miss, *ppSlot is
// the entry to fill (null for names too long to keep). Two ways per set,
// the one used least recently filled next: a document's few dozen tag and
// attribute pairs then stay put even when two of them share a set.
__attribute__((always_inline)) inline const CTKMarkupBuilder::NameCacheEntry* CTKMarkupBuilder::FindCached(
    const void* pScope, LPCWSTR lpszName, int nLength, NameCacheEntry** ppSlot) {
  *ppSlot = nullptr;
  if (nLength < 0 || nLength >= kNameCacheLength) return nullptr;
  if (CTKMarkupDependencyProperty::GetRegistryGeneration() != m_nNameCacheGeneration) CheckNameCache();
  // The name asked for after the last one the time before comes first,
  // without the hash; whatever entry that is, its name is compared.
  NameCacheEntry* const pLast = m_pLastName;
  if (pLast) {
    NameCacheEntry* e = pLast->pNext;
    if (e && e->pScope == pScope && e->nLength == nLength && SameName(e->szName, lpszName, nLength)) {
      m_nameCacheRecent[e->nSet] = e->nWay;
      m_pLastName = e;
      return e;
    }
  }
  size_t nSet = NameCacheSetOf(pScope, lpszName, nLength, kNameCacheSize / 2);
  NameCacheEntry* pSet = &m_nameCache[nSet * 2];
  for (int nWay = 0; nWay < 2; nWay++) {
    NameCacheEntry& e = pSet[nWay];
    if (e.pScope == pScope && e.nLength == nLength && SameName(e.szName, lpszName, nLength)) {
      m_nameCacheRecent[nSet] = static_cast<unsigned char>(nWay);
      if (pLast) pLast->pNext = &e;
      m_pLastName = &e;
      return &e;
    }
  }
  int nVictim = 1 - m_nameCacheRecent[nSet];
  m_nameCacheRecent[nSet] = static_cast<unsigned char>(nVictim);
  *ppSlot = &pSet[nVictim];
  // The entry the caller fills, if the name is found.
  if (pLast) pLast->pNext = *ppSlot;
  m_pLastName = *ppSlot;
  return nullptr;
}

static void CacheStore(CTKMarkupBuilder::NameCacheEntry* e, const void* pScope, LPCWSTR lpszName, int nLength,
                       void* pResult,
                       CTKMarkupBuilder::NameTraits traits = CTKMarkupBuilder::NameTraits::none) {
  e->pScope = pScope;
  e->traits = traits;
  e->nLength = nLength;
  std::memcpy(e->szName, lpszName, nLength * sizeof(WCHAR));
  e->pResult = pResult;
}

void CTKMarkupBuilder::ReleaseConvertedValues() {
  for (int i = 0; i < kConvertedSlots; i++) {
    ConvertedValue& e = m_converted[i];
    MarkupRelease(e.pValue);
    e = ConvertedValue();
    e.nSet = static_cast<unsigned char>(i / 2);
    e.nWay = static_cast<unsigned char>(i % 2);
  }
  m_pLastConverted = nullptr;
}

// Inlined into HandleAttribute, as the handlers of the tokens are into
// BuildFromTokens: each runs for every tag or attribute, and its call,
// saved registers and stack frame cost more than the work of a cached name.
#define MARKUP_BUILD_STEP __attribute__((always_inline)) inline

MARKUP_BUILD_STEP CTKMarkupObject* CTKMarkupBuilder::ConvertedAttribute(CTKMarkupDependencyProperty* pProperty,
                                                                        LPCWSTR lpszText, int nLength) {
  // Two ways per set, as in the name cache: the way used least recently is
  // filled next.
  ConvertedValue* pSlot = nullptr;
  ConvertedValue* const pLast = m_pLastConverted;
  m_pLastConverted = nullptr;
  if (nLength < kConvertedTextLength) {
    auto same = [&](const ConvertedValue& e) {
      return e.pProperty == pProperty && e.nLength == nLength && SameName(e.szText, lpszText, nLength);
    };
    // As in the name cache, the value asked for after the last one the time
    // before is tried first, without the hash.
    ConvertedValue* pFound = pLast && pLast->pNext && same(*pLast->pNext) ? pLast->pNext : nullptr;
    if (!pFound) {
      const size_t nSet = NameCacheSetOf(pProperty, lpszText, nLength, kConvertedSlots / 2);
      ConvertedValue* pSet = &m_converted[nSet * 2];
      for (int nWay = 0; nWay < 2 && !pFound; nWay++)
        if (same(pSet[nWay])) pFound = &pSet[nWay];
      if (!pFound) {
        const int nVictim = 1 - m_convertedRecent[nSet];
        m_convertedRecent[nSet] = static_cast<unsigned char>(nVictim);
        pSlot = &pSet[nVictim];
      } else if (pLast) {
        pLast->pNext = pFound;
      }
    }
    if (pFound) {
      m_convertedRecent[pFound->nSet] = pFound->nWay;
      m_pLastConverted = pFound;
      if (pFound->pValue) {
        pFound->pValue->AddRef();
        return pFound->pValue;
      }
      return new CTKMarkupThickness(pFound->thickness[0], pFound->thickness[1], pFound->thickness[2],
                                    pFound->thickness[3]);
    }
  }
  // Held as the value handed over, so that a conversion error releases it.
  m_pHandOver = AttributeText(lpszText, nLength);
  CTKMarkupObject* pValue = ConvertValue(pProperty, m_pHandOver);  // throws on failure
  m_pHandOver->Release();
  m_pHandOver = nullptr;
  if (!pSlot) return pValue;
  if (MarkupIsSharedNumber(pValue)) {
    // Only a value every element would share anyway is handed out again: a
    // number made apart stays each element's own.
    MarkupRelease(pSlot->pValue);
    pSlot->pValue = pValue;
    pValue->AddRef();
  } else if (pValue->GetType() == CTKMarkupThickness::GetMarkupClass()) {
    // A thickness can be changed by whoever holds it: each element gets
    // its own, made from the numbers read the first time.
    const CTKMarkupThickness* p = static_cast<CTKMarkupThickness*>(pValue);
    MarkupRelease(pSlot->pValue);
    pSlot->pValue = nullptr;
    pSlot->thickness[0] = p->left;
    pSlot->thickness[1] = p->top;
    pSlot->thickness[2] = p->right;
    pSlot->thickness[3] = p->bottom;
  } else {
    return pValue;
  }
  pSlot->pProperty = pProperty;
  pSlot->nLength = nLength;
  std::memcpy(pSlot->szText, lpszText, nLength * sizeof(WCHAR));
  if (pLast) pLast->pNext = pSlot;
  m_pLastConverted = pSlot;
  return pValue;
}

CTKMarkupType* CTKMarkupBuilder::LookupTypeByTag(LPCWSTR lpszTag, int nLength) {
  NameCacheEntry* pSlot;
  if (const NameCacheEntry* pCached = FindCached(nullptr, lpszTag, nLength, &pSlot))
    return static_cast<CTKMarkupType*>(pCached->pResult);
  CTKMarkupType* pType = CTKMarkupType::LookupTypeByTag(lpszTag, nLength);
  if (pSlot && pType) CacheStore(pSlot, nullptr, lpszTag, nLength, pType);
  return pType;
}

CTKMarkupDependencyProperty* CTKMarkupBuilder::FindPropertyByTag(LPCWSTR lpszTag, int nTagLength, LPCWSTR lpszName,
                                                                 int nNameLength) {
  CTKMarkupType* pType = LookupTypeByTag(lpszTag, nTagLength);
  if (!pType) return nullptr;
  return CTKMarkupType::FindProperty(pType, lpszName, nNameLength);
}

CTKMarkupDependencyProperty* CTKMarkupBuilder::FindAttributeProperty(CTKMarkupType* pType, LPCWSTR lpszName) {
  return FindAttributeProperty(pType, std::u16string_view(lpszName ? lpszName : u""));
}

// A property whose text is always converted (a string is never of its
// type) by its converter to a number, an enumeration value or a thickness.
static inline bool IsConvertedToValue(CTKMarkupDependencyProperty* pProperty) {
  CTKMarkupPropertyMetadata* pMetadata = pProperty->GetMetadata();
  if (!pMetadata || !pMetadata->m_pConverter) return false;
  CTKMarkupType* pType = pProperty->GetPropertyType();
  return pType == CTKMarkupInt::GetMarkupClass() || pType == CTKMarkupEnum::GetMarkupClass() ||
         pType == CTKMarkupThickness::GetMarkupClass();
}

// The property an attribute name stands for on pType, and with pTraits
// what is known of it.
__attribute__((always_inline)) inline CTKMarkupDependencyProperty* CTKMarkupBuilder::FindAttributePropertyInline(
    CTKMarkupType* pType, std::u16string_view name, NameTraits* pTraits) {
  LPCWSTR lpszName = name.data();
  int n = static_cast<int>(name.size());
  NameCacheEntry* pSlot = nullptr;
  if (pType) {  // the null scope is for tags
    if (const NameCacheEntry* pCached = FindCached(pType, lpszName, n, &pSlot)) {
      if (pTraits) *pTraits = pCached->traits;
      return static_cast<CTKMarkupDependencyProperty*>(pCached->pResult);
    }
  }
  CTKMarkupDependencyProperty* pProperty = nullptr;
  int nDot = -1;
  for (int i = 0; i < n && nDot < 0; i++)
    if (lpszName[i] == '.') nDot = i;
  if (nDot >= 0) pProperty = FindPropertyByTag(lpszName, nDot, lpszName + nDot + 1, n - nDot - 1);
  else pProperty = CTKMarkupType::FindProperty(pType, lpszName, n);
  const NameTraits traits =
      pProperty && IsConvertedToValue(pProperty) ? NameTraits::convertedToValue : NameTraits::none;
  if (pTraits) *pTraits = traits;
  if (pSlot && pProperty) CacheStore(pSlot, pType, lpszName, n, pProperty, traits);
  return pProperty;
}

CTKMarkupDependencyProperty* CTKMarkupBuilder::FindAttributeProperty(CTKMarkupType* pType, std::u16string_view name) {
  return FindAttributePropertyInline(pType, name);
}

CTKMarkupObject* CTKMarkupBuilder::ConvertValue(CTKMarkupDependencyProperty* pProperty, CTKMarkupObject* pValue) {
  CTKMarkupPropertyMetadata* pMetadata = pProperty->GetMetadata();
  if (pMetadata && pMetadata->m_pConverter) {
    CTKMarkupObject* p = pMetadata->m_pConverter(this, pValue);
    if (p) return p;
  }
  CTKMarkupType* pType = pProperty->GetPropertyType();
  if (pType == CTKMarkupType::GetMarkupClass()) {
    // Types are named by their tag; no descriptor is made to convert.
    if (CTKMarkupObject* p = pType->ConvertFrom(this, pValue)) return p;
    pType = nullptr;
  }
  CTKMarkupObject* pConverter =
      pType ? (m_pMarkupContext ? m_pMarkupContext->CreateObject(pType) : pType->CreateInstance()) : nullptr;
  if (pConverter) {
    // A converter may raise a build error (path data does): the instance is
    // released however ConvertFrom ends.
    struct ReleaseGuard {
      CTKMarkupObject* p;
      ~ReleaseGuard() { p->Release(); }
    } guard{pConverter};
    if (CTKMarkupObject* p = pConverter->ConvertFrom(this, pValue)) return p;
  }
  ThrowBuildError(
      FormatStringWithArgs(u"Cannot convert string in attribute '%ls' to object of type '%ls'", pProperty->GetName(),
                           pProperty->GetPropertyType() ? pProperty->GetPropertyType()->GetClassName() : u""));
}

template <size_t kSize>
static bool StartsWith(std::u16string_view s, const char (&prefix)[kSize]) {
  const size_t n = kSize - 1;
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; i++)
    if (s[i] != static_cast<char16_t>(prefix[i])) return false;
  return true;
}

// StartsWith(text, "StaticResource "), four characters a step.
static inline bool IsStaticResource(std::u16string_view text) {
  static const char16_t kPrefix[] = u"StaticResource ";
  if (text.size() < 15) return false;
  uint64_t a[4], b[4];
  std::memcpy(a, text.data(), 3 * sizeof(uint64_t));
  std::memcpy(b, kPrefix, 3 * sizeof(uint64_t));
  std::memcpy(&a[3], text.data() + 11, sizeof(uint64_t));
  std::memcpy(&b[3], kPrefix + 11, sizeof(uint64_t));
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

CTKMarkupObject* CTKMarkupBuilder::ExpandMarkupExtension(LPCWSTR lpszText) {
  return ExpandMarkupExtension(std::u16string_view(lpszText ? lpszText : u""));
}

CTKMarkupObject* CTKMarkupBuilder::ExpandMarkupExtension(std::u16string_view whole) {
  if (whole.empty() || whole.back() != u'}') ThrowBuildError(u"Markup extension expressions must end with '}'");
  std::u16string_view text = whole.substr(0, whole.size() - 1);  // without its '}'
  if (m_nExtensionDepth >= kMaxExtensionDepth) ThrowBuildError(u"Markup extension expressions are nested too deeply");
  struct DepthGuard {
    int& n;
    explicit DepthGuard(int& r) : n(r) { n++; }
    ~DepthGuard() { n--; }
  } guard(m_nExtensionDepth);

  // The usual extension first.
  if (IsStaticResource(text)) return FindResource(text.substr(15));
  if (StartsWith(text, "x:Static ")) {
    std::u16string member(text.substr(9));
    SystemColorCache* pCache = GetSystemColorCache();
    CTKMarkupObject* p = pCache->SystemColorFromName(member.c_str());
    if (!p) p = pCache->SystemBrushFromName(member.c_str());
    if (!p) p = pCache->SystemColorKeyFromName(member.c_str());
    if (!p) p = pCache->SystemBrushKeyFromName(member.c_str());
    if (!p) ThrowBuildError(FormatStringWithArg(u"Cannot find the static member  '%ls'", member.c_str()));
    return p;
  }
  if (StartsWith(text, "DynamicResource ")) return FindResource(text.substr(16));
  if (StartsWith(text, "x:Type ")) {
    std::u16string_view tag = text.substr(7);
    CTKMarkupType* pType = CTKMarkupType::LookupTypeByTag(tag.data(), static_cast<int>(tag.size()));
    if (!pType) ThrowBuildError(FormatStringWithArg(u"Cannot find type '%ls'", std::u16string(tag).c_str()));
    pType->AddRef();
    return pType;
  }
  ThrowBuildError(FormatStringWithArg(u"The tag '%ls' does not exist in XML namespace", std::u16string(text).c_str()));
}

CTKMarkupObject* CTKMarkupBuilder::ResolveType(LPCWSTR lpszTag) {
  CTKMarkupType* pType = CTKMarkupType::LookupTypeByTag(lpszTag);
  if (pType) pType->AddRef();
  return pType;
}

CTKMarkupObject* CTKMarkupBuilder::FindResource(LPCWSTR lpszKey) {
  return FindResource(std::u16string_view(lpszKey ? lpszKey : u""));
}

CTKMarkupObject* CTKMarkupBuilder::FindResource(std::u16string_view key) {
  while (!key.empty() && (key[0] == ' ' || key[0] == '\r' || key[0] == '\n')) key.remove_prefix(1);
  std::u16string_view keyText;
  bool bTextKey = true;
  if (key.size() >= 2 && key[0] == '{' && key[1] == '}') keyText = key.substr(2);
  else if (!key.empty() && key[0] == '{') bTextKey = false;
  else keyText = key;

  RefreshOpenLevels();
  // A text key searched before in this epoch finds what it found then.
  const bool bCacheable = bTextKey && m_nVolatileLevels == 0;
  if (bCacheable) {
    if (CTKMarkupObject* pCached = FindCachedResource(keyText)) {
      pCached->AddRef();
      return pCached;
    }
  }
  return SearchOpenLevels(key, keyText, bTextKey, bCacheable);
}

// FindResource once the open levels are read and the kept answers had none.
__attribute__((noinline)) CTKMarkupObject* CTKMarkupBuilder::SearchOpenLevels(std::u16string_view key,
                                                                              std::u16string_view keyText,
                                                                              bool bTextKey, bool bCacheable) {
  // A text key (the usual case) is only compared, never kept: it lives on
  // the stack and is never released. A key made by an extension is.
  std::optional<CTKMarkupString> textKey;
  CTKMarkupObject* pKey = bTextKey ? &textKey.emplace(keyText.data(), static_cast<int>(keyText.size()))
                                   : ExpandMarkupExtension(key.substr(1));
  struct KeyGuard {
    CTKMarkupObject* p;
    bool bOwned;
    ~KeyGuard() {
      if (bOwned && p) p->Release();
    }
  } keyGuard{pKey, !bTextKey};
  // Expanding the key may have searched (and read levels) too.
  if (!bTextKey) RefreshOpenLevels();

  CTKMarkupObject* pFound = nullptr;
  using Search = OpenLevel::Search;
  for (size_t i = m_nDepth; i-- > 0 && !pFound;) {
    const OpenLevel& open = m_arrOpenLevels[i];
    if (open.search == Search::level) {
      pFound = FindOpenResource(i, pKey);
    } else if (open.search == Search::propertyValue) {
      CTKMarkupObject* pValue = static_cast<CTKMarkupObjectProperty*>(m_pStack[i])->m_pValue;
      if (pValue) pFound = FindElementResource(pValue, pKey);
    }
  }
  if (pFound) {
    if (bCacheable) CacheResource(keyText, pFound);
    pFound->AddRef();
    return pFound;
  }
  if (CTKMarkupColorKey* pColorKey = MarkupDynamicCast<CTKMarkupColorKey>(pKey))
    return GetSystemColorCache()->GetSystemColor(pColorKey->m_nIndex);
  if (CTKMarkupBrushKey* pBrushKey = MarkupDynamicCast<CTKMarkupBrushKey>(pKey))
    return GetSystemColorCache()->GetSystemBrush(pBrushKey->m_nIndex);
  ThrowBuildError(FormatStringWithArg(u"Cannot find resource named '%ls'. Resource names are case sensitive",
                                      std::u16string(key).c_str()));
}

void CTKMarkupBuilder::FlushText(BOOL bForStartTag) {
  CTKMarkupObject* pTop = Top();
  if (!m_textView.empty() && bForStartTag && m_bPendingWhiteSpace) {
    // The white space read after the text is still in place: a space there
    // joins the view, anything else is added to a copy below.
    if (m_textView.data()[m_textView.size()] == ' ') {
      m_textView = std::u16string_view(m_textView.data(), m_textView.size() + 1);
    } else {
      m_strText.assign(m_textView);
      m_textView = {};
    }
  }
  if (!m_textView.empty()) {
    m_pHandOver = CTKMarkupString::CreateString(m_textView.data(), static_cast<int>(m_textView.size()));
  } else if (!m_strText.empty()) {
    if (bForStartTag && m_bPendingWhiteSpace) m_strText += u' ';
    m_pHandOver = CTKMarkupString::CreateString(m_strText.c_str(), static_cast<int>(m_strText.size()));
  } else if (bForStartTag && m_bPendingWhiteSpace && pTop->HasContent() && pTop->AllowWhiteSpaceContent()) {
    m_pHandOver = CTKMarkupString::CreateString(u" ", 1);
  }
  m_strText.clear();
  m_textView = {};
  m_bPendingWhiteSpace = FALSE;
  if (m_pHandOver) {
    pTop->SetContentObject(this, m_pHandOver);
    m_pHandOver = nullptr;
  }
}

[[noreturn]] static void ThrowUnknownTag(std::u16string_view tag) {
  ThrowBuildError(FormatStringWithArg(u"The tag '%ls' does not exist in XML namespace", std::u16string(tag).c_str()));
}

MARKUP_BUILD_STEP void CTKMarkupBuilder::HandleStartTag(std::u16string_view tag) {
  if (!m_nDepth && m_pRoot) ThrowBuildError(u"There are multiple root elements");
  // Most tags follow another tag or a stretch of white space the tag drops.
  if (m_nDepth && (!m_textView.empty() || !m_strText.empty() || m_bPendingWhiteSpace)) FlushText(TRUE);
  if (static_cast<int>(m_nDepth) >= kMaxDepth) ThrowBuildError(u"The elements are nested too deeply");
  LPCWSTR lpszTag = tag.data();
  int n = static_cast<int>(tag.size());
  // A tag met before is a type's (the cache keeps no name with a dot).
  NameCacheEntry* pSlot = nullptr;
  const NameCacheEntry* pCached = FindCached(nullptr, lpszTag, n, &pSlot);
  CTKMarkupType* pType = pCached ? static_cast<CTKMarkupType*>(pCached->pResult) : nullptr;
  size_t nDot = pType ? std::u16string_view::npos : tag.find(u'.');
  if (nDot != std::u16string_view::npos) {
    int nTag = static_cast<int>(nDot);
    CTKMarkupDependencyProperty* pProperty = FindPropertyByTag(lpszTag, nTag, lpszTag + nTag + 1, n - nTag - 1);
    if (!pProperty || !m_nDepth) ThrowUnknownTag(tag);
    CTKMarkupObject* pObject = new CTKMarkupObjectProperty(pProperty);
    Push(pObject);
    m_arrOpenLevels[m_nDepth - 1].nTagLength = n;
    m_arrOpenLevels[m_nDepth - 1].bPropertyElement = true;
    pObject->SetTagName(std::u16string(tag).c_str());
    return;
  }
  CTKMarkupObject* pObject;
  if (pType && m_pMarkupContext && pCached->traits != NameTraits::none) {
    pObject = m_pMarkupContext->CreateObjectOfKnownKind(pType, pCached->traits == NameTraits::makesInputElement);
  } else {
    if (!pType) pType = CTKMarkupType::LookupTypeByTag(lpszTag, n);
    pObject = !pType             ? nullptr
              : m_pMarkupContext ? m_pMarkupContext->CreateObject(pType)
                                 : pType->CreateInstance();
    if (pSlot && pObject) {
      // The factory makes objects of the type it was registered for.
      NameTraits traits = NameTraits::none;
      if (pObject->GetType() == pType)
        traits = pObject->IsOfType(CTKMarkupInputElement::GetMarkupClass()) ? NameTraits::makesInputElement
                                                                             : NameTraits::makesOtherObject;
      CacheStore(pSlot, nullptr, lpszTag, n, pType, traits);
    }
  }
  if (!pObject) ThrowUnknownTag(tag);
  Push(pObject);
  m_arrOpenLevels[m_nDepth - 1].nTagLength = n;
  // The type was found under exactly this tag: its descriptor's text lives
  // as long as the program.
  pObject->SetStaticTagName(pType->GetTagName());
}

MARKUP_BUILD_STEP void CTKMarkupBuilder::HandleAttribute(std::u16string_view name, std::u16string_view value) {
  CTKMarkupObject* pTop = Top();
  if (!pTop) ThrowBuildError(u"Unexpected error");
  if (name.size() >= 5 && name[0] == 'x' && name.substr(0, 5) == u"xmlns") return;
  NameTraits traits;
  CTKMarkupDependencyProperty* pProperty = FindAttributePropertyInline(pTop->GetType(), name, &traits);
  if (!pProperty)
    ThrowBuildError(
        FormatStringWithArg(u"The property '%ls' does not exist in XML namespace", std::u16string(name).c_str()));
  LPCWSTR lpszValue = value.data();
  int nValueLength = static_cast<int>(value.size());
  CTKMarkupObject* pValue;
  if (nValueLength >= 2 && lpszValue[0] == '{' && lpszValue[1] == '}') {
    pValue = CTKMarkupString::CreateString(lpszValue + 2, nValueLength - 2);
  } else if (nValueLength >= 1 && lpszValue[0] == '{') {
    pValue = ExpandMarkupExtension(value.substr(1));
    if (!pValue) pValue = CTKMarkupString::CreateString(lpszValue, nValueLength);
  } else if (traits == NameTraits::convertedToValue) {
    pValue = ConvertedAttribute(pProperty, lpszValue, nValueLength);
  } else {
    pValue = AttributeText(lpszValue, nValueLength);
  }
  m_pHandOver = pValue;
  pTop->SetPropertyObject(this, pProperty, pValue);
  m_pHandOver = nullptr;
}

MARKUP_BUILD_STEP void CTKMarkupBuilder::HandleEndTag(std::u16string_view tag) {
  if (!m_nDepth) ThrowBuildError(u"Unexpected end tag");
  int nOpenLength = m_arrOpenLevels[m_nDepth - 1].nTagLength;
  const bool bPropertyElement = m_arrOpenLevels[m_nDepth - 1].bPropertyElement;
  CTKMarkupObject* pPopped = Pop();
  // Until it is handed on, the popped element belongs to the root slot so
  // that an error releases it.
  MarkupRelease(m_pRoot);
  m_pRoot = pPopped;
  LPCWSTR lpszOpen = pPopped->GetTagName();
  bool bSame = lpszOpen ? static_cast<size_t>(nOpenLength) == tag.size() && SameName(lpszOpen, tag.data(), nOpenLength)
                        : tag.empty();
  if (!lpszOpen) lpszOpen = u"";
  if (!bSame)
    ThrowBuildError(FormatStringWithArgs(u"The '%ls' start tag does not match the end tag of '%ls'", lpszOpen,
                                         std::u16string(tag).c_str()));
  if (!m_textView.empty() || !m_strText.empty()) {
    m_pHandOver = !m_textView.empty()
                      ? CTKMarkupString::CreateString(m_textView.data(), static_cast<int>(m_textView.size()))
                      : CTKMarkupString::CreateString(m_strText.c_str(), static_cast<int>(m_strText.size()));
    m_strText.clear();
    m_textView = {};
    m_bPendingWhiteSpace = FALSE;
    pPopped->SetContentObject(this, m_pHandOver);
    m_pHandOver = nullptr;
  }
  m_strText.clear();
  m_bPendingWhiteSpace = FALSE;
  if (bPropertyElement) {
    CTKMarkupObjectProperty* pPropertyElement = static_cast<CTKMarkupObjectProperty*>(pPopped);
    if (!pPropertyElement->m_pValue)
      ThrowBuildError(
          FormatStringWithArg(u"'%ls' property does not have a value", pPropertyElement->m_pProperty->GetName()));
    m_pHandOver = pPropertyElement->m_pValue;
    pPropertyElement->m_pValue = nullptr;
    Top()->SetPropertyObject(this, pPropertyElement->m_pProperty, m_pHandOver);
    m_pHandOver = nullptr;
    MarkupRelease(m_pRoot);
    return;
  }
  if (!m_nDepth) return;  // pPopped stays the root candidate
  m_pRoot = nullptr;
  m_pHandOver = pPopped;
  Top()->SetContentObject(this, pPopped);
  m_pHandOver = nullptr;
}

CTKMarkupObject* CTKMarkupBuilder::BuildFromTokens(CTKMarkupParser* pParser) {
  m_strLastError.Empty();
  ReleaseAll();
  ReleaseConvertedValues();  // properties registered since may now answer
  ReleaseCachedResources();
  if (!pParser->SkipToFirstTag()) {
    m_strLastError = u"Data at the root level is invalid";
    return nullptr;
  }
  try {
    for (bool done = false; !done;) {
      int nToken = pParser->NextToken();
      // The commonest tokens are told apart in a step or two each, before
      // the table of the others.
      if (nToken == CTKMarkupParser::tokenAttribute) {
        HandleAttribute(pParser->GetAttributeNameView(), pParser->GetValueView());
        continue;
      }
      if (nToken == CTKMarkupParser::tokenStartTag) {
        HandleStartTag(pParser->GetTagNameView());
        continue;
      }
      if (nToken == CTKMarkupParser::tokenEndTag) {
        HandleEndTag(pParser->GetTagNameView());
        continue;
      }
      switch (nToken) {
        case CTKMarkupParser::tokenText: {
          CTKMarkupObject* pTop = Top();
          if (!pTop) ThrowBuildError(u"Data at the root level is invalid");
          // A text after a comment or section joins the text before it.
          if (!m_textView.empty()) {
            m_strText.assign(m_textView);
            m_textView = {};
          }
          if (m_strText.empty()) {
            // The rest of the run in one call, joined as the tokens would
            // be, and kept as a view where the text allows.
            const BOOL bSpace = m_bPendingWhiteSpace && pTop->HasContent();
            m_bPendingWhiteSpace = pParser->ReadTextRun(bSpace, m_textView, m_strText);
            break;
          }
          if (m_bPendingWhiteSpace) m_strText += u' ';
          m_bPendingWhiteSpace = FALSE;
          m_strText.append(pParser->GetValueView());
          m_bPendingWhiteSpace = pParser->AppendTextRun(m_strText);
          break;
        }
        case CTKMarkupParser::tokenWhiteSpace:
          m_bPendingWhiteSpace = TRUE;
          break;
        case CTKMarkupParser::tokenPIEnd: {
          std::u16string_view body = pParser->GetValueView();
          size_t at = body.find(u"encoding");
          if (at != std::u16string_view::npos && body.size() >= at + 15 && body.substr(at + 10, 5) == u"utf-8")
            pParser->m_nCodePage = 65001;
          break;
        }
        case CTKMarkupParser::tokenError:
          ThrowBuildError(FormatStringWithArg(u"%ls", pParser->GetValueText()));
        case CTKMarkupParser::tokenEOF:
          if (m_nDepth) {
            LPCWSTR lpszOpen = Top()->GetTagName() ? Top()->GetTagName() : u"";
            ThrowBuildError(FormatStringWithArg(
                u"Unexpected end of file has occurred. The following elements are not closed: '%ls'", lpszOpen));
          }
          if (!m_pRoot) ThrowBuildError(u"Root element is missing");
          done = true;
          break;
        default:
          break;  // comments, CDATA sections and processing instructions add nothing
      }
    }
  } catch (CTKMarkupBuilderException* e) {
    WCHAR szMessage[512];
    e->GetErrorMessage(szMessage, 512);
    e->Delete();
    m_strLastError.Format(u"%s. Line %i, position %i", szMessage, pParser->GetLine() + 1, pParser->GetColumn() + 1);
    ReleaseAll();
    ReleaseCachedResources();
    return nullptr;
  }
  ReleaseCachedResources();
  CTKMarkupObject* pRoot = m_pRoot;
  m_pRoot = nullptr;
  if (!pRoot->IsOfType(CTKMarkupUIElement::GetMarkupClass())) {
    m_strLastError = u"Root element have to be 'CTKMarkupUIElement' type";
    pRoot->Release();
    return nullptr;
  }
  CTKMarkupInputElement::ApplyStyles(pRoot);
  return pRoot;
}
