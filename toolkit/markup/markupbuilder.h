// The markup builder: turns the parser's tokens into a tree of markup
// objects, with property elements, markup extensions and resources, and
// reports the first error with its line and position.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/cstring.h"
#include "platform/base/exceptions.h"
#include "toolkit/markup/markupobject.h"

class CTKMarkupParser;
class CTKMarkupContext;
class SystemColorCache;

// Formats a message printf-style with one string argument ("%ls" takes a
// 16-bit string); the two- and three-argument forms serve the messages
// that name several classes.
CString FormatStringWithArg(LPCWSTR lpszFormat, LPCWSTR lpszArg);
CString FormatStringWithArgs(LPCWSTR lpszFormat, LPCWSTR lpszArg1, LPCWSTR lpszArg2);
CString FormatStringWithArgs(LPCWSTR lpszFormat, LPCWSTR lpszArg1, LPCWSTR lpszArg2, LPCWSTR lpszArg3);

// A build error; thrown as a heap pointer like the framework's exceptions
// and caught (and deleted) by the builder.
class CTKMarkupBuilderException : public CSimpleException {
 public:
  explicit CTKMarkupBuilderException(LPCWSTR lpszMessage);
  BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override;
  LPCWSTR GetMessage() const { return m_szMessage; }

 protected:
  LPCTSTR Message() const override { return m_szMessage; }

 private:
  WCHAR m_szMessage[256];
};

[[noreturn]] void ThrowBuildError(LPCWSTR lpszMessage);

// The open property element (a tag, a dot and a property name).
class CTKMarkupObjectProperty : public CTKMarkupObject {
  TK_DECLARE_MARKUPCLASS(CTKMarkupObjectProperty)
 public:
  explicit CTKMarkupObjectProperty(CTKMarkupDependencyProperty* pProperty = nullptr) : m_pProperty(pProperty) {}
  ~CTKMarkupObjectProperty() override;
  void SetContentObject(CTKMarkupBuilder* pBuilder, CTKMarkupObject* pContent) override;

  CTKMarkupObject* m_pValue = nullptr;
  CTKMarkupObject* m_pBuilding = nullptr;
  CTKMarkupDependencyProperty* m_pProperty;
};

class CTKMarkupBuilder {
 public:
  // Limits that keep any input to a tree or a clean error: elements open at
  // once, and markup extensions nested inside resource keys.
  static const int kMaxDepth = 256;
  static const int kMaxExtensionDepth = 8;

  // Names met again and again in one build (tags, attributes) are looked
  // up once: a small direct-mapped cache, keyed by the scope (a type, or
  // none for tags) and the name, emptied when the registry changes.
  static const int kNameCacheLength = 32;
  // What is known of a type or property kept in the name cache, so that
  // the tests every tag or attribute would make are made once.
  enum class NameTraits : unsigned char {
    none,
    convertedToValue,  // a property whose text is always converted to a number, enumeration value or thickness
    makesInputElement,  // a type whose instances are input elements
    makesOtherObject,   // a type whose instances are of it and not input elements
  };
  struct NameCacheEntry {
    const void* pScope = nullptr;
    void* pResult = nullptr;
    // The entry asked for right after this one the last time: a document
    // repeats its tags and attributes in the same order.
    NameCacheEntry* pNext = nullptr;
    int nLength = -1;
    NameTraits traits = NameTraits::none;
    unsigned char nSet = 0, nWay = 0;  // where the entry sits
    WCHAR szName[kNameCacheLength];
  };

  explicit CTKMarkupBuilder(CTKMarkupContext* pContext);
  virtual ~CTKMarkupBuilder();
  CTKMarkupBuilder(const CTKMarkupBuilder&) = delete;
  CTKMarkupBuilder& operator=(const CTKMarkupBuilder&) = delete;

  CTKMarkupObject* BuildFromTokens(CTKMarkupParser* pParser);
  // The set of the name cache a scope and name fall into (tests put names
  // into one set with it).
  static int NameCacheSet(const void* pScope, LPCWSTR lpszName, int nLength);
  // The {StaticResource} answers kept in one build: keys fall into sets by
  // their text, each with room for a few keys (a document's styles and
  // brushes used row after row stay put even when several share a set).
  static const int kResourceCacheWays = 4;
  static int ResourceCacheSet(LPCWSTR lpszKey, int nLength);
  const CString& GetLastErrorText() const { return m_strLastError; }

  CTKMarkupContext* GetMarkupContext() const { return m_pMarkupContext; }
  CTKMarkupObject* CreateObjectFromTag(LPCWSTR lpszTag);
  CTKMarkupType* LookupTypeByTag(LPCWSTR lpszTag, int nLength);
  CTKMarkupDependencyProperty* FindPropertyByTag(LPCWSTR lpszTag, int nTagLength, LPCWSTR lpszName, int nNameLength);
  CTKMarkupDependencyProperty* FindAttributeProperty(CTKMarkupType* pType, LPCWSTR lpszName);
  CTKMarkupDependencyProperty* FindAttributeProperty(CTKMarkupType* pType, std::u16string_view name);
  // Throws the conversion error when the value cannot be converted.
  CTKMarkupObject* ConvertValue(CTKMarkupDependencyProperty* pProperty, CTKMarkupObject* pValue);
  // The text after the opening '{', up to and with the closing '}'.
  CTKMarkupObject* ExpandMarkupExtension(LPCWSTR lpszText);
  CTKMarkupObject* ExpandMarkupExtension(std::u16string_view text);
  CTKMarkupObject* FindResource(LPCWSTR lpszKey);
  CTKMarkupObject* FindResource(std::u16string_view key);
  CTKMarkupObject* ResolveType(LPCWSTR lpszTag);
  SystemColorCache* GetSystemColorCache();

 private:
  struct OpenLevel;
  CTKMarkupObject* FindOpenResource(size_t nIndex, const CTKMarkupObject* pKey);
  // Reads the innermost element's resource level, and each level below it
  // not read since it was last the innermost; a level that holds resources,
  // now or when read before, starts a new resource epoch.
  void RefreshOpenLevels();
  bool ReadOpenLevel(size_t nIndex);
  bool LearnOpenLevel(size_t nIndex);
  CTKMarkupObject* FindCachedResource(std::u16string_view key);
  CTKMarkupObject* SearchOpenLevels(std::u16string_view key, std::u16string_view keyText, bool bTextKey,
                                    bool bCacheable);
  void CacheResource(std::u16string_view key, CTKMarkupObject* pValue);
  void ReleaseCachedResources();
  void Push(CTKMarkupObject* pObject);
  CTKMarkupObject* Pop();
  CTKMarkupObject* Top() const { return m_nDepth ? m_pStack[m_nDepth - 1] : nullptr; }
  void FlushText(BOOL bForStartTag);
  // Names and values are the parser's views into the text.
  void HandleStartTag(std::u16string_view tag);
  void HandleAttribute(std::u16string_view name, std::u16string_view value);
  void HandleEndTag(std::u16string_view tag);
  void ReleaseAll();
  // A string for an attribute's text: the builder's own when no one kept
  // it from the attribute before, else a new one.
  CTKMarkupString* AttributeText(LPCWSTR lpszText, int nLength);
  // A number, enumeration value or thickness converted from an attribute's
  // text: the same text for the same property gives the same value, so a
  // build converts each pair once; a shared number is handed on as it is,
  // a thickness made anew from the numbers read.
  CTKMarkupObject* ConvertedAttribute(CTKMarkupDependencyProperty* pProperty, LPCWSTR lpszText, int nLength);
  void ReleaseConvertedValues();

  static const int kNameCacheSize = 256;
  static_assert(kNameCacheSize / 2 <= 256, "an entry keeps its set in a byte");
  const NameCacheEntry* FindCached(const void* pScope, LPCWSTR lpszName, int nLength, NameCacheEntry** ppSlot);
  CTKMarkupDependencyProperty* FindAttributePropertyInline(CTKMarkupType* pType, std::u16string_view name,
                                                           NameTraits* pTraits = nullptr);
  void CheckNameCache();
  static const int kConvertedTextLength = 16;
  static const int kConvertedSlots = 128;
  struct ConvertedValue {
    CTKMarkupDependencyProperty* pProperty = nullptr;
    CTKMarkupObject* pValue = nullptr;  // a shared number (one reference of the builder's), or
    int thickness[4] = {};              // with none, a thickness's left, top, right and bottom
    int nLength = -1;
    WCHAR szText[kConvertedTextLength];
    ConvertedValue* pNext = nullptr;   // the entry asked for right after this one the last time
    unsigned char nSet = 0, nWay = 0;  // where the entry sits
  };
  ConvertedValue m_converted[kConvertedSlots];
  unsigned char m_convertedRecent[kConvertedSlots / 2] = {};  // per set, the way used last
  ConvertedValue* m_pLastConverted = nullptr;                 // the entry asked for last
  std::vector<NameCacheEntry> m_nameCache;
  std::vector<unsigned char> m_nameCacheRecent;  // per set, the way used last
  NameCacheEntry* m_pLastName = nullptr;          // the entry asked for last
  unsigned m_nNameCacheGeneration = 0;

  // Text keys found by {StaticResource} searches, with what they found,
  // valid while the resource epoch they were found in lasts: the epoch
  // changes whenever an open element that holds resources is read again or
  // closed, so a nearer definition always ends the answers it would hide.
  static const int kResourceCacheSets = 32;
  struct CachedResource {
    CTKMarkupObject* pValue = nullptr;  // one reference of the builder's
    unsigned nEpoch = 0;
    int nLength = -1;
    WCHAR szKey[kNameCacheLength];
  };
  CachedResource m_resources[kResourceCacheSets * kResourceCacheWays];
  unsigned char m_resourcesNext[kResourceCacheSets] = {};  // per set, the way filled next when all are current
  unsigned m_nResourceEpoch = 1;
  // Open elements whose search is not only their own level (a property
  // element's value, an element that already has a parent): answers are
  // neither taken from the cache nor kept while any is open.
  int m_nVolatileLevels = 0;
  size_t m_nFirstUnread = 0;

  CString m_strLastError;
  CTKMarkupContext* m_pMarkupContext;
  SystemColorCache* m_pSystemColorCache;
  // The open elements, innermost last, and the resource level of each: only
  // the innermost changes, so it is read at every search and an element
  // below it once after it was last the innermost.
  size_t m_nDepth = 0;
  CTKMarkupObject* m_pStack[kMaxDepth];
  std::vector<OpenLevel> m_arrOpenLevels;

  // State of one build.
  std::u16string m_strText;
  // The text waiting while it is a stretch of the document as it stands
  // (m_strText is then empty): most texts are, and need no copy before
  // their string.
  std::u16string_view m_textView;
  BOOL m_bPendingWhiteSpace = FALSE;
  CTKMarkupObject* m_pRoot = nullptr;
  CTKMarkupObject* m_pHandOver = nullptr;
  // Most attribute texts are converted and dropped: one string serves them
  // all while only the builder holds it.
  CTKMarkupString* m_pAttributeText = nullptr;
  int m_nExtensionDepth = 0;
};
