#include "toolkit/markup/markupparser.h"

#include <algorithm>
#include <array>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
const int kInitialValueCapacity = 1024;
const int kSectionChunk = 1023;
const int kMaxNameLength = 127;
const int kMaxEntityName = 31;
// What the quick readers of tags answer when the text needs the long way.
const int kNoFastToken = -100;

// Character classes of the characters below 128; every character above is a
// plain name and text character. Single characters are classed with one
// table lookup instead of a chain of comparisons.
enum : unsigned short {
  kWhite = 1,
  kTextStop = 2,       // ends a run of text: '<', '&', white space, 0
  kTagNameStop = 4,    // white space, '/', '>', 0
  kAttrNameStop = 8,   // '=', '>', '<', white space, 0
  kDoubleQuoted = 16,  // ends a run of a value in double quotes: '"', '&', 0
  kSingleQuoted = 32,  // the same in single quotes: '\'', '&', 0
  kCommentStop = 64,   // a character of "-->" or 0
  kCDataStop = 128,    // a character of "]]>" or 0
  kPIStop = 256,       // a character of "?>" or 0
  kNotPlainNameStart = 512,  // '!' and '?', which open sections rather than names
  kReferenceStop = 1024,     // may end the name of a reference: ';', '<', quotes, white space, 0
};

constexpr std::array<unsigned short, 128> MakeClasses() {
  std::array<unsigned short, 128> t{};
  for (int c : {9, 10, 12, 13, 32}) t[c] |= kWhite | kTextStop | kTagNameStop | kAttrNameStop;
  t[0] |=
      kTextStop | kTagNameStop | kAttrNameStop | kDoubleQuoted | kSingleQuoted | kCommentStop | kCDataStop | kPIStop;
  t['<'] |= kTextStop | kAttrNameStop;
  t['&'] |= kTextStop | kDoubleQuoted | kSingleQuoted;
  t['/'] |= kTagNameStop;
  t['>'] |= kTagNameStop | kAttrNameStop;
  t['='] |= kAttrNameStop;
  t['"'] |= kDoubleQuoted;
  t['\''] |= kSingleQuoted;
  t['-'] |= kCommentStop;
  t[']'] |= kCDataStop;
  t['?'] |= kPIStop | kNotPlainNameStart;
  t['!'] |= kNotPlainNameStart;
  for (int c : {0, 9, 10, 12, 13, 32, int{';'}, int{'<'}, int{'"'}, int{'\''}}) t[c] |= kReferenceStop;
  t['>'] |= kCommentStop | kCDataStop | kPIStop;
  return t;
}
constexpr std::array<unsigned short, 128> kClasses = MakeClasses();

inline bool IsIn(WCHAR c, unsigned short cls) { return c < 128 && (kClasses[c] & cls); }
// IsIn for a class whose characters are all at most kMax: one comparison
// tells most characters apart.
template <WCHAR kMax>
inline bool IsInUpTo(WCHAR c, unsigned short cls) {
  static_assert(kMax < 128);
  return c <= kMax && (kClasses[c] & cls);
}

// The first character at or after p of the class cls (or e). The class is
// the printable characters kA to kD and 0, and with kControls also the
// space and the white space below 14 (the other control characters, which
// are candidates too, are checked against the table). Eight characters are tested at a
// time where the machine can: a run of a few characters then ends without
// a mispredicted branch per character.
template <WCHAR kA, WCHAR kB, WCHAR kC, WCHAR kD, bool kControls>
inline const WCHAR* SkipUntil(const WCHAR* p, const WCHAR* e, unsigned short cls) {
#if defined(__SSE2__)
  const __m128i a = _mm_set1_epi16(static_cast<short>(kA)), b = _mm_set1_epi16(static_cast<short>(kB));
  const __m128i c = _mm_set1_epi16(static_cast<short>(kC)), d = _mm_set1_epi16(static_cast<short>(kD));
  const __m128i controls = _mm_set1_epi16(' '), zero = _mm_setzero_si128();
  // A 16-bit mask of the candidates among eight characters, two bits each.
  auto candidates = [&](const WCHAR* q) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    __m128i hit = _mm_or_si128(_mm_cmpeq_epi16(v, a), _mm_cmpeq_epi16(v, b));
    hit = _mm_or_si128(hit, _mm_or_si128(_mm_cmpeq_epi16(v, c), _mm_cmpeq_epi16(v, d)));
    // Every character up to the space (or only 0) is a candidate.
    hit = _mm_or_si128(hit, _mm_cmpeq_epi16(kControls ? _mm_subs_epu16(v, controls) : v, zero));
    return static_cast<unsigned>(_mm_movemask_epi8(hit));
  };
  // Eight characters a step: most names, words and values end within the
  // first eight or sixteen, where a wider step costs more than it saves.
  while (e - p >= 8) {
    unsigned mask = candidates(p);
    if (!mask) {
      p += 8;
      continue;
    }
    p += __builtin_ctz(mask) / 2;
    // A candidate above the space is one of the four, which end the scan.
    if (!kControls || *p > ' ' || IsIn(*p, cls)) return p;
    p++;  // a control character that ends nothing
  }
#endif
  while (p < e && !IsIn(*p, cls)) p++;
  return p;
}

inline const WCHAR* SkipText(const WCHAR* p, const WCHAR* e) {
  return SkipUntil<'<', '&', '&', '&', true>(p, e, kTextStop);
}
inline const WCHAR* SkipTagName(const WCHAR* p, const WCHAR* e) {
  return SkipUntil<'/', '>', '>', '>', true>(p, e, kTagNameStop);
}
inline const WCHAR* SkipAttributeName(const WCHAR* p, const WCHAR* e) {
  return SkipUntil<'=', '>', '<', '<', true>(p, e, kAttrNameStop);
}
inline const WCHAR* SkipValue(const WCHAR* p, const WCHAR* e, WCHAR quote) {
  if (quote == '"') return SkipUntil<'"', '&', '&', '&', false>(p, e, kDoubleQuoted);
  return SkipUntil<'\'', '&', '&', '&', false>(p, e, kSingleQuoted);
}
inline const WCHAR* SkipSection(const WCHAR* p, const WCHAR* e, unsigned short cls) {
  if (cls == kCommentStop) return SkipUntil<'-', '>', '>', '>', false>(p, e, cls);
  if (cls == kCDataStop) return SkipUntil<']', '>', '>', '>', false>(p, e, cls);
  return SkipUntil<'?', '>', '>', '>', false>(p, e, cls);
}

// White space is at most ' ': most characters are told apart by that alone.
inline bool IsWhite(WCHAR c) { return IsInUpTo<' '>(c, kWhite); }

// The end of a stretch of words from p joined by single spaces: the first
// '<', '&', 0, white space other than a space, or space followed by a
// space. A single space before any other stop is inside the stretch.
inline const WCHAR* SkipWords(const WCHAR* p, const WCHAR* e) {
#if defined(__SSE2__)
  const __m128i lt = _mm_set1_epi16('<'), amp = _mm_set1_epi16('&'), space = _mm_set1_epi16(' ');
  const __m128i controls = _mm_set1_epi16(13), zero = _mm_setzero_si128();
  while (e - p >= 9) {  // the character after the eight is read too
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    __m128i hit = _mm_or_si128(_mm_cmpeq_epi16(v, lt), _mm_cmpeq_epi16(v, amp));
    hit = _mm_or_si128(hit, _mm_cmpeq_epi16(_mm_subs_epu16(v, controls), zero));
    hit = _mm_or_si128(hit, _mm_and_si128(_mm_cmpeq_epi16(v, space), _mm_cmpeq_epi16(next, space)));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
    if (!mask) {
      p += 8;
      continue;
    }
    p += __builtin_ctz(mask) / 2;
    if (*p == ' ' || IsIn(*p, kTextStop)) return p;
    p++;  // a control character that ends nothing
  }
#endif
  for (; p < e; p++) {
    WCHAR c = *p;
    if (c == ' ') {
      if (e - p > 1 && p[1] == ' ') return p;
    } else if (IsIn(c, kTextStop)) {
      return p;
    }
  }
  return p;
}

inline const WCHAR* SkipWhite(const WCHAR* p, const WCHAR* e) {
  while (p < e && IsWhite(*p)) p++;
  return p;
}

bool EndsWith(const WCHAR* buf, int len, const char* term, int n) {
  if (len < n) return false;
  for (int i = 0; i < n; i++)
    if (buf[len - n + i] != static_cast<WCHAR>(term[i])) return false;
  return true;
}

bool Equals(const WCHAR* p, int n, const char* s) {
  for (int i = 0; i < n; i++)
    if (!s[i] || p[i] != static_cast<WCHAR>(s[i])) return false;
  return s[n] == 0;
}

// One character of 8-bit input starting at b (b < e); answers the bytes
// after it and 0 in c for a sequence that is no character.
const BYTE* DecodeOne(const BYTE* b, const BYTE* e, UINT nCodePage, WCHAR& c) {
  BYTE first = *b++;
  if (first < 0x80) {
    c = first;
  } else if (nCodePage == 65001) {
    if (first >= 0xC0 && first <= 0xDF) {
      if (e - b < 1) {
        c = 0;
      } else {
        c = static_cast<WCHAR>(((first & 0x1F) << 6) | (b[0] & 0x3F));
        b += 1;
      }
    } else if (first >= 0xE0 && first <= 0xEF) {
      if (e - b < 2) {
        c = 0;
      } else {
        c = static_cast<WCHAR>((first << 12) | ((b[0] & 0x3F) << 6) | (b[1] & 0x3F));
        b += 2;
      }
    } else {
      c = 0;  // a stray continuation byte or a four-byte sequence
    }
  } else {
    // A lone byte of another code page; the ANSI code page is UTF-8 here,
    // where a single byte above 0x7F is not a character.
    c = 0xFFFD;
  }
  return b;
}
}  // namespace

CTKMarkupParser::CTKMarkupParser()
    : m_nCodePage(0),
      m_nState(stateContent),
      m_pValue(new WCHAR[kInitialValueCapacity]),
      m_nValueCapacity(kInitialValueCapacity),
      m_nValueLength(0),
      m_pValueText(m_pValue),
      m_bValueInBuffer(TRUE),
      m_pTagName(m_pValue),
      m_nTagNameLength(0),
      m_pAttributeName(m_pValue),
      m_nAttributeNameLength(0),
      m_bEndOfSection(FALSE),
      m_pBegin(nullptr),
      m_pEnd(nullptr),
      m_pCursor(nullptr),
      m_pSeen(nullptr),
      m_pBytes(nullptr),
      m_pBytesEnd(nullptr),
      m_pDecodeFrom(nullptr),
      m_pDecodeStart(nullptr),
      m_nDecodedCodePage(0) {
  m_szTagName[0] = 0;
  m_szAttributeName[0] = 0;
}

CTKMarkupParser::~CTKMarkupParser() { delete[] m_pValue; }

void CTKMarkupParser::SetBuffer(LPCWSTR lpBegin, LPCWSTR lpEnd) {
  m_pBytes = m_pBytesEnd = nullptr;
  m_pDecoded.reset();
  m_pBegin = m_pEnd = nullptr;
  if (lpBegin && lpEnd && lpEnd > lpBegin) {
    // An odd trailing byte is not a character.
    size_t nBytes = static_cast<size_t>(reinterpret_cast<const BYTE*>(lpEnd) - reinterpret_cast<const BYTE*>(lpBegin));
    m_pBegin = lpBegin;
    m_pEnd = lpBegin + nBytes / 2;
  }
  m_pCursor = m_pSeen = m_pBegin;
}

void CTKMarkupParser::SetBuffer(const char* lpBegin, const char* lpEnd) {
  m_pBegin = m_pEnd = nullptr;
  m_pDecoded.reset();
  m_pBytes = m_pBytesEnd = nullptr;
  if (lpBegin && lpEnd && lpEnd > lpBegin) {
    m_pBytes = reinterpret_cast<const BYTE*>(lpBegin);
    m_pBytesEnd = reinterpret_cast<const BYTE*>(lpEnd);
    // Every character takes at least one byte.
    m_pDecoded.reset(new WCHAR[static_cast<size_t>(lpEnd - lpBegin)]);
    m_pBegin = m_pEnd = m_pDecoded.get();
  }
  m_pCursor = m_pSeen = m_pBegin;
  m_pDecodeFrom = m_pBytes;
  m_pDecodeStart = m_pBegin;
  m_nDecodedCodePage = m_nCodePage;
  if (m_pBytes) DecodeRest();
}

// Decodes the 8-bit input after the characters already read, in the current
// code page; a caller may change the code page between tokens (an encoding
// declaration), and characters already read keep their first decoding.
void CTKMarkupParser::DecodeRest() {
  if (!m_pBytes) {
    m_nDecodedCodePage = m_nCodePage;  // 16-bit input has no code page
    return;
  }
  const WCHAR* lpRead = std::max(m_pSeen, m_pCursor);  // a character given back was read
  const BYTE* b = m_pDecodeFrom;
  for (const WCHAR* p = m_pDecodeStart; p < lpRead && b < m_pBytesEnd; p++) {
    WCHAR c;
    b = DecodeOne(b, m_pBytesEnd, m_nDecodedCodePage, c);
  }
  m_pDecodeFrom = b;
  m_pDecodeStart = lpRead;
  m_nDecodedCodePage = m_nCodePage;
  WCHAR* w = m_pDecoded.get() + (lpRead - m_pBegin);
  while (b < m_pBytesEnd) {
    WCHAR c;
    b = DecodeOne(b, m_pBytesEnd, m_nCodePage, c);
    if (c == 0) break;  // a 0 or an undecodable sequence ends the input for good
    *w++ = c;
  }
  m_pEnd = w;
}

void CTKMarkupParser::Grow(int nNeeded) {
  int nNew = m_nValueCapacity;
  while (nNew < nNeeded) nNew *= 2;
  WCHAR* p = new WCHAR[nNew];
  if (m_bValueInBuffer) std::memcpy(p, m_pValue, m_nValueLength * sizeof(WCHAR));
  delete[] m_pValue;
  m_pValue = p;
  m_nValueCapacity = nNew;
  if (m_bValueInBuffer) m_pValueText = m_pValue;
}

void CTKMarkupParser::ValueToBuffer() {
  if (m_nValueLength + 2 > m_nValueCapacity) Grow(m_nValueLength + 2);
  if (m_nValueLength) std::memcpy(m_pValue, m_pValueText, m_nValueLength * sizeof(WCHAR));
  m_pValueText = m_pValue;
  m_bValueInBuffer = TRUE;
}

void CTKMarkupParser::AppendRun(const WCHAR* p, const WCHAR* e) {
  int n = static_cast<int>(e - p);
  if (n <= 0) return;
  if (m_nValueLength + n >= m_nValueCapacity - 1) Grow(m_nValueLength + n + 2);
  std::memcpy(m_pValue + m_nValueLength, p, n * sizeof(WCHAR));
  m_nValueLength += n;
}

LPCWSTR CTKMarkupParser::GetTagName() {
  std::memcpy(m_szTagName, m_pTagName, m_nTagNameLength * sizeof(WCHAR));
  m_szTagName[m_nTagNameLength] = 0;
  return m_szTagName;
}

LPCWSTR CTKMarkupParser::GetAttributeName() {
  std::memcpy(m_szAttributeName, m_pAttributeName, m_nAttributeNameLength * sizeof(WCHAR));
  m_szAttributeName[m_nAttributeNameLength] = 0;
  return m_szAttributeName;
}

LPCWSTR CTKMarkupParser::GetValueText() {
  if (!m_bValueInBuffer) ValueToBuffer();
  m_pValue[m_nValueLength] = 0;
  return m_pValue;
}

int CTKMarkupParser::GetLine() const {
  const WCHAR* e = std::max(m_pSeen, m_pCursor);
  int n = 0;
  for (const WCHAR* p = m_pBegin; p < e; p++) n += (*p == 10 || *p == 13);
  return n;
}

int CTKMarkupParser::GetColumn() const {
  const WCHAR* e = std::max(m_pSeen, m_pCursor);
  const WCHAR* p = e;
  while (p > m_pBegin && p[-1] != 10 && p[-1] != 13) p--;
  return static_cast<int>(e - p);
}

int CTKMarkupParser::SetError(const char* lpszMessage) {
  BeginValue(m_pValue);
  m_bValueInBuffer = TRUE;
  for (const char* p = lpszMessage; *p && m_nValueLength < kSectionChunk; p++)
    PushChar(static_cast<WCHAR>(static_cast<unsigned char>(*p)));
  return tokenError;
}

BOOL CTKMarkupParser::SkipToFirstTag() {
  if (m_nCodePage != m_nDecodedCodePage) DecodeRest();
  for (;;) {
    WCHAR c = ReadChar();
    if (c == 0) return FALSE;
    if (IsWhite(c)) continue;
    if (c == '<') {
      PushBack(c);
      return TRUE;
    }
    return FALSE;
  }
}

int CTKMarkupParser::NextToken() {
  if (m_nCodePage != m_nDecodedCodePage) DecodeRest();
  if (m_nState == stateAttributes) {
    int nToken = FastAttribute();
    if (nToken != kNoFastToken) return nToken;
  }
  if (m_nState == stateContent) {
    int nToken = FastContent();
    if (nToken != kNoFastToken) return nToken;
  } else if (m_nState == stateComment && !m_bEndOfSection) {
    int nToken = FastCommentBody();
    if (nToken != kNoFastToken) return nToken;
  }
  switch (m_nState) {
    case stateContent:
      return StateContent();
    case stateAttributes:
      return StateAttributes();
    case stateComment:
      return StateComment();
    case stateCData:
      return StateCData();
    default:
      return StatePI();
  }
}

// The shapes most tags are made of, read straight from the text with the
// same names, values, positions and states as the long way; anything else,
// errors included, is left to the long way from the same place.

// In a start tag: an attribute whose value holds no reference, or the '>'
// or "/>" that ends the tag. A '>' leaves the cursor on the content after it.
[[gnu::always_inline]] inline int CTKMarkupParser::FastAttribute() {
  const WCHAR* const e = m_pEnd;
  const WCHAR* p = m_pCursor;
  // Most attributes follow one space, and '>' or "/>" none.
  if (p < e && *p <= ' ') p = *p == ' ' && e - p > 1 && p[1] > ' ' ? p + 1 : SkipWhite(p, e);
  if (p >= e) return kNoFastToken;
  const WCHAR c = *p;
  if (c == '>') {
    m_pCursor = p + 1;
    m_nState = stateContent;
    return kNoFastToken;
  }
  if (c == '/') {
    if (e - p < 2 || p[1] != '>') return kNoFastToken;
    m_pCursor = p + 2;
    m_nState = stateContent;
    return tokenEndTag;  // the name and the value stay those read last
  }
  if (IsInUpTo<'>'>(c, kAttrNameStop)) return kNoFastToken;
  const WCHAR* q = SkipAttributeName(p + 1, e);
  if (e - q < 2 || q[0] != '=' || (q[1] != '"' && q[1] != '\'')) return kNoFastToken;
  const WCHAR quote = q[1];
  const WCHAR* lpValue = q + 2;
  const WCHAR* r = quote == '"' ? SkipUntil<'"', '&', '&', '&', false>(lpValue, e, kDoubleQuoted)
                                : SkipUntil<'\'', '&', '&', '&', false>(lpValue, e, kSingleQuoted);
  if (r >= e || *r != quote) return kNoFastToken;
  m_pAttributeName = p;
  m_nAttributeNameLength = std::min(static_cast<int>(q - p), kMaxNameLength);
  m_pValueText = lpValue;
  m_nValueLength = static_cast<int>(r - lpValue);
  m_bValueInBuffer = FALSE;
  m_pCursor = r + 1;
  return tokenAttribute;
}

// In content: a run of text or white space that starts with neither a
// reference nor a 0; a start or end tag with a plain name, followed by '>'
// or (a start tag) by white space and something more; the opening of a
// comment.
[[gnu::always_inline]] inline int CTKMarkupParser::FastContent() {
  const WCHAR* const e = m_pEnd;
  const WCHAR* p = m_pCursor;
  if (p >= e) return kNoFastToken;
  const WCHAR c = *p;
  if (c != '<') {
    if (c == '&' || c == 0) return kNoFastToken;
    const bool bWhite = IsWhite(c);
    const WCHAR* q = bWhite ? SkipWhite(p + 1, e) : SkipText(p + 1, e);
    m_pValueText = p;
    m_nValueLength = static_cast<int>(q - p);
    m_bValueInBuffer = FALSE;
    m_pCursor = q;
    m_pSeen = q + (q < e && *q);  // the character after the run was looked at
    return bWhite ? tokenWhiteSpace : tokenText;
  }
  if (e - p < 3) return kNoFastToken;
  const bool endTag = p[1] == '/';
  const WCHAR* lpName = p + 1 + endTag;
  if (lpName >= e) return kNoFastToken;
  if (IsInUpTo<'?'>(*lpName, kTagNameStop | kNotPlainNameStart)) {
    if (e - lpName < 3 || !Equals(lpName, 3, "!--")) return kNoFastToken;
    BeginValue(p + 1);
    m_pTagName = lpName;
    m_nTagNameLength = 3;
    m_pCursor = lpName + 3;
    m_nState = stateComment;
    m_bEndOfSection = FALSE;
    return tokenCommentStart;
  }
  const WCHAR* q = SkipTagName(lpName + 1, e);
  if (q >= e) return kNoFastToken;
  const WCHAR* lpNext;  // the cursor after the token
  if (*q == '>') {
    m_pSeen = q + 1;
    lpNext = endTag ? q + 1 : q;  // a start tag gives the '>' back to the attributes
  } else {
    if (endTag || !IsWhite(*q)) return kNoFastToken;
    lpNext = SkipWhite(q + 1, e);
    if (lpNext >= e || *lpNext == 0) return kNoFastToken;
    m_pSeen = lpNext + 1;  // looked at and given back
  }
  BeginValue(p + 1);
  m_pTagName = lpName;
  m_nTagNameLength = std::min(static_cast<int>(q - lpName), kMaxNameLength);
  m_pCursor = lpNext;
  if (endTag) return tokenEndTag;
  m_nState = stateAttributes;
  return tokenStartTag;
}

// The body of a comment whose end is near enough that it comes in one piece.
int CTKMarkupParser::FastCommentBody() {
  const WCHAR* const e = m_pEnd;
  const WCHAR* p = m_pCursor;
  // A body comes in one piece while it and its terminator fit in a chunk.
  const WCHAR* lpLimit = e - p > kSectionChunk - 3 ? p + (kSectionChunk - 3) : e;
  for (const WCHAR* q = p;; q++) {
    q = SkipSection(q, lpLimit, kCommentStop);
    if (q >= lpLimit || *q == 0) return kNoFastToken;
    if (*q == '-' && e - q >= 3 && q[1] == '-' && q[2] == '>') {
      BeginValue(p);
      m_nValueLength = static_cast<int>(q - p);
      m_pCursor = q + 3;
      m_bEndOfSection = TRUE;
      return tokenBody;
    }
  }
}

// ---- character references ---------------------------------------------------------------

WCHAR CTKMarkupParser::ResolveEntity(LPCWSTR lpszName, int nLength) {
  if (nLength < 1 || lpszName[0] != '#') return 0;
  LPCWSTR p = lpszName + 1;
  LPCWSTR e = lpszName + nLength;
  int base = 10;
  if (nLength >= 3 && p[0] == 'x') {
    base = 16;
    p++;
    // "%x" also takes a sign and a 0x prefix.
  }
  bool negative = false;
  if (p < e && (*p == '+' || *p == '-')) negative = (*p++ == '-');
  if (base == 16) {
    if (e - p >= 3 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) p += 2;
  } else if (e - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  } else if (p < e && p[0] == '0') {
    base = 8;
  }
  UINT32 v = 0;
  bool any = false;
  for (; p < e; p++) {
    int d;
    WCHAR c = *p;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else break;
    if (d >= base) break;
    v = v * static_cast<UINT32>(base) + static_cast<UINT32>(d);  // wraps; only the low 16 bits matter
    any = true;
  }
  if (!any) return 0;
  if (negative) v = 0u - v;
  return static_cast<WCHAR>(v & 0xFFFF);
}

WCHAR CTKMarkupParser::DecodeReference(WCHAR wStop) {
  const WCHAR* lpName = m_pCursor;
  // "&lt;", "&gt;" and "&amp;", the references text uses most, at a glance.
  if (m_pEnd - lpName >= 3 && lpName[1] == 't' && lpName[2] == ';' && (lpName[0] == 'l' || lpName[0] == 'g')) {
    m_pCursor = lpName + 3;
    return lpName[0] == 'l' ? '<' : '>';
  }
  if (m_pEnd - lpName >= 4 && lpName[0] == 'a' && lpName[1] == 'm' && lpName[2] == 'p' && lpName[3] == ';') {
    m_pCursor = lpName + 4;
    return '&';
  }
  const WCHAR* lpLimit = m_pEnd - lpName > kMaxEntityName ? lpName + kMaxEntityName : m_pEnd;
  const WCHAR* p = lpName;
  bool terminated = false;
  for (; p < lpLimit; p++) {
    WCHAR c = *p;
    if (!IsIn(c, kReferenceStop)) continue;
    if (c == ';') {
      terminated = true;
      break;
    }
    if (c == 0) {
      m_pEnd = p;  // a 0 ends the input for good
      break;
    }
    // The reference ends at the closing quote, a '<' or white space: those
    // belong to the text around it, never to the reference.
    if (c == wStop || c == '<' || IsWhite(c)) {
      m_pSeen = p + 1;  // looked at and given back
      break;
    }
  }
  const int n = static_cast<int>(p - lpName);
  m_pCursor = terminated ? p + 1 : p;
  if (!terminated) return 0;
  switch (n) {
    case 2:
      if (lpName[1] == 't' && (lpName[0] == 'g' || lpName[0] == 'l')) return lpName[0] == 'g' ? '>' : '<';
      break;
    case 3:
      if (lpName[0] == 'a' && lpName[1] == 'm' && lpName[2] == 'p') return '&';
      break;
    case 4:
      if (Equals(lpName, 4, "apos")) return '\'';
      if (Equals(lpName, 4, "quot")) return '"';
      break;
    default:
      break;
  }
  return ResolveEntity(lpName, n);
}

void CTKMarkupParser::ReadEntity(WCHAR wStop) {
  const WCHAR* lpAmpersand = m_pCursor - 1;
  if (WCHAR r = DecodeReference(wStop)) {
    PushChar(r);
    return;
  }
  // Unresolved: the text stays exactly as written, so a value that is still
  // a view of the text takes it as it stands.
  if (!m_bValueInBuffer && m_pValueText + m_nValueLength == lpAmpersand) {
    m_nValueLength += static_cast<int>(m_pCursor - lpAmpersand);
    return;
  }
  for (const WCHAR* p = lpAmpersand; p < m_pCursor; p++) PushChar(*p);
}

// ---- states -----------------------------------------------------------------------------------

int CTKMarkupParser::StateContent() {
  const WCHAR* lpStart = m_pCursor;
  WCHAR c = ReadChar();
  if (c == '<' || c == 0) {
    BeginValue(m_pCursor);
    return c ? TagStart() : tokenEOF;
  }
  BeginValue(lpStart);
  int nToken = tokenText;
  const WCHAR* p;
  if (c == '&') {
    ReadEntity(0);
    p = SkipText(m_pCursor, m_pEnd);
    TakeRun(m_pCursor, p);
  } else {
    // A run of text or of white space: a view of the text.
    if (IsWhite(c)) {
      nToken = tokenWhiteSpace;
      p = SkipWhite(m_pCursor, m_pEnd);
    } else {
      p = SkipText(m_pCursor, m_pEnd);
    }
    m_nValueLength = static_cast<int>(p - lpStart);
  }
  m_pCursor = p;
  Peeked();  // the character after the run was looked at
  return nToken;
}

BOOL CTKMarkupParser::AppendTextRun(std::u16string& strText) {
  if (m_nState != stateContent) return FALSE;
  const WCHAR* p = m_pCursor;
  if (p < m_pEnd && *p == '<') {  // the run was its first token
    m_pSeen = p + 1;
    return FALSE;
  }
  return AppendTextRunFrom(p, FALSE, strText);
}

BOOL CTKMarkupParser::AppendTextRunFrom(const WCHAR* p, BOOL bWhite, std::u16string& strText) {
  while (p < m_pEnd) {
    WCHAR c = *p;
    if (IsWhite(c)) {
      p = SkipWhite(p + 1, m_pEnd);
      bWhite = TRUE;
      continue;
    }
    if (c == '<' || c == 0) break;  // a 0 ends the input at the next token
    if (bWhite) strText += u' ';
    bWhite = FALSE;
    if (c == '&') {
      m_pCursor = p + 1;
      WCHAR r = DecodeReference(0);  // may end the input at a 0
      if (r) strText += r;
      else strText.append(p, static_cast<size_t>(m_pCursor - p));  // as written
      p = m_pCursor;
    } else {
      // Words joined by single spaces go in as they stand; a space they end
      // with is left to the white space above.
      const WCHAR* q = SkipWords(p + 1, m_pEnd);
      if (q[-1] == ' ') q--;
      strText.append(p, static_cast<size_t>(q - p));
      p = q;
    }
  }
  m_pCursor = p;
  Peeked();  // the character after the run was looked at
  return bWhite;
}

// Most runs are a few words with single spaces between them, ending at a
// '<' or at one space before it: the view grows over them here, and
// anything else is left to ReadTextRunFrom, from the piece it starts.
BOOL CTKMarkupParser::ReadTextRun(BOOL bSpaceBefore, std::u16string_view& run, std::u16string& strText) {
  const WCHAR* lpStart = m_pValueText;
  // A decoded token, or a space that is not the character before it in the
  // text: the run is built in strText.
  if (m_nState != stateContent || m_bValueInBuffer ||
      (bSpaceBefore && (lpStart <= m_pBegin || lpStart[-1] != ' ')))
    return ReadTextRunCopied(bSpaceBefore, run, strText);
  if (bSpaceBefore) lpStart--;
  const WCHAR* const e = m_pEnd;
  const WCHAR* p = m_pCursor;
  for (;;) {
    if (e - p < 2) break;
    if (*p == '<') {
      m_pCursor = p;
      m_pSeen = p + 1;  // the '<' was looked at
      run = std::u16string_view(lpStart, static_cast<size_t>(p - lpStart));
      return FALSE;
    }
    if (*p != ' ') break;
    const WCHAR c = p[1];
    if (c == '<') {  // one space, then the tag
      m_pCursor = p + 1;
      m_pSeen = p + 2;
      run = std::u16string_view(lpStart, static_cast<size_t>(p - lpStart));
      return TRUE;
    }
    if (c <= ' ' || c == '&') break;
    // One space, then words: they go in as they stand.
    const WCHAR* q = SkipWords(p + 2, e);
    if (q[-1] == ' ') q--;
    p = q;
  }
  return ReadTextRunFrom(lpStart, p, run, strText);
}

BOOL CTKMarkupParser::ReadTextRunCopied(BOOL bSpaceBefore, std::u16string_view& run, std::u16string& strText) {
  run = {};
  if (bSpaceBefore) strText += u' ';
  strText.append(GetValueView());
  return AppendTextRun(strText);
}

BOOL CTKMarkupParser::ReadTextRunFrom(const WCHAR* lpStart, const WCHAR* p, std::u16string_view& run,
                                     std::u16string& strText) {
  run = {};
  const WCHAR* lpViewEnd = p;
  BOOL bWhite = FALSE;
  while (p < m_pEnd) {
    WCHAR c = *p;
    if (IsWhite(c)) {
      p = SkipWhite(p + 1, m_pEnd);
      bWhite = TRUE;
      continue;
    }
    if (c == '<' || c == 0) break;  // a 0 ends the input at the next token
    if (bWhite && (p != lpViewEnd + 1 || *lpViewEnd != ' ')) {
      // More than one space, or another white space character, joins the
      // words: from here the run is copied.
      strText.append(lpStart, static_cast<size_t>(lpViewEnd - lpStart));
      return AppendTextRunFrom(p, bWhite, strText);
    }
    bWhite = FALSE;
    if (c == '&') {
      m_pCursor = p + 1;
      if (WCHAR r = DecodeReference(0)) {  // may end the input at a 0
        strText.append(lpStart, static_cast<size_t>(p - lpStart));
        strText += r;
        return AppendTextRunFrom(m_pCursor, FALSE, strText);
      }
      p = lpViewEnd = m_pCursor;  // left as written
    } else {
      const WCHAR* q = SkipWords(p + 1, m_pEnd);
      if (q[-1] == ' ') q--;
      p = lpViewEnd = q;
    }
  }
  m_pCursor = p;
  Peeked();  // the character after the run was looked at
  run = std::u16string_view(lpStart, static_cast<size_t>(lpViewEnd - lpStart));
  return bWhite;
}

int CTKMarkupParser::TagStart() {
  m_pTagName = m_pCursor;
  m_nTagNameLength = 0;
  WCHAR c = ReadChar();
  if (c == '?') {
    m_nState = statePI;
    return tokenPIStart;
  }
  bool endTag = false;
  if (c == '/') {
    endTag = true;
    c = ReadChar();
    if (c == 0) return SetError("Unexpected end of file has occurred.");
  }
  const WCHAR* lpName = c ? m_pCursor - 1 : m_pCursor;
  m_pTagName = lpName;
  int nFull = 0;  // characters of the name including those dropped past 127
  if (c != '!' && c != 0 && !IsWhite(c) && c != '/' && c != '>') {
    // Plain names: take the first character and the rest in one sweep.
    const WCHAR* p = SkipTagName(m_pCursor, m_pEnd);
    nFull = 1 + static_cast<int>(p - m_pCursor);
    m_nTagNameLength = std::min(nFull, kMaxNameLength);
    if (p < m_pEnd && *p == '>') {  // the most common end of a name
      m_pSeen = p + 1;
      if (endTag) {
        m_pCursor = p + 1;
        return tokenEndTag;
      }
      m_pCursor = p;  // the '>' is given back to the attributes
      m_nState = stateAttributes;
      return tokenStartTag;
    }
    m_pCursor = p;
    c = ReadChar();
  }
  // Names that start with '!' go one character at a time: a comment or a
  // CDATA section starts as soon as its opening is read.
  while (!IsWhite(c) && c != '/' && c != '>') {
    if (c == 0) return SetError("Unexpected end of file has occurred.");
    nFull++;
    m_nTagNameLength = std::min(nFull, kMaxNameLength);
    if (nFull == 3 && Equals(lpName, 3, "!--")) {
      m_nState = stateComment;
      m_bEndOfSection = FALSE;
      return tokenCommentStart;
    }
    if (nFull == 8 && Equals(lpName, 8, "![CDATA[")) {
      m_nState = stateCData;
      m_bEndOfSection = FALSE;
      return tokenCDataStart;
    }
    c = ReadChar();
  }
  if (IsWhite(c)) {
    m_pCursor = SkipWhite(m_pCursor, m_pEnd);
    c = ReadChar();
    if (c == 0) return SetError("Unexpected end of file has occurred.");
  }
  if (endTag) {
    if (c == '>') return tokenEndTag;
    return SetError("Unexpected token. The expected token is '>'");
  }
  PushBack(c);
  m_nState = stateAttributes;
  return tokenStartTag;
}

int CTKMarkupParser::StateAttributes() {
  m_pCursor = SkipWhite(m_pCursor, m_pEnd);
  WCHAR c = ReadChar();
  if (c == '>') {
    m_nState = stateContent;
    return StateContent();
  }
  if (c == '/') {
    c = ReadChar();
    if (c == '>') {
      m_nState = stateContent;
      return tokenEndTag;
    }
    PushBack(c);
    return SetError("Unexpected token. The expected token is '>'");
  }
  m_pAttributeName = c ? m_pCursor - 1 : m_pCursor;
  m_nAttributeNameLength = 0;
  BeginValue(m_pCursor);
  if (c != '=' && c != 0 && c != '>' && c != '<' && !IsWhite(c)) {
    const WCHAR* p = SkipAttributeName(m_pCursor, m_pEnd);
    m_nAttributeNameLength = std::min(1 + static_cast<int>(p - m_pCursor), kMaxNameLength);
    m_pCursor = p;
    c = ReadChar();
  }
  if (c != '=') {
    if (c == 0) return tokenEOF;
    if (c == '>') return SetError("'>' is an unexpected token. The expected token is '='");
    if (c == '<') return SetError("'<' is an unexpected token. The expected token is '='");
    // White space after the name: only '=' may follow.
    m_pCursor = SkipWhite(m_pCursor, m_pEnd);
    c = ReadChar();
    if (c == 0) return tokenEOF;
    if (c != '=') return SetError("Unexpected token. The expected token is '='");
  }
  m_pCursor = SkipWhite(m_pCursor, m_pEnd);
  c = ReadChar();
  if (c != '"' && c != '\'') return SetError("Unexpected token. The expected token is '\"' or '''");
  const WCHAR quote = c;
  BeginValue(m_pCursor);
  const WCHAR* p = SkipValue(m_pCursor, m_pEnd, quote);
  if (p < m_pEnd && *p == quote) {  // no reference: the value is a view of the text
    m_nValueLength = static_cast<int>(p - m_pCursor);
    m_pCursor = p + 1;
    return tokenAttribute;
  }
  for (;;) {
    TakeRun(m_pCursor, p);
    m_pCursor = p;
    c = ReadChar();
    if (c == 0) return SetError("Unexpected token. The expected token is '\"' or '''");
    if (c == quote) return tokenAttribute;
    ReadEntity(quote);  // the run stops only at the quote, '&' and the end
    p = SkipValue(m_pCursor, m_pEnd, quote);
  }
}

// Reads one chunk of a comment, CDATA section or processing instruction. A
// terminator split across two chunks is still seen: a full chunk whose tail
// could start the terminator is extended by the few characters needed. The
// body is a view of the text unless white space is dropped from it.
int CTKMarkupParser::ScanSection(const char* lpszTerminator, unsigned short nStopClass, int nEndToken,
                                 BOOL bDropWhiteSpace) {
  if (m_bEndOfSection) {
    m_bEndOfSection = FALSE;
    m_nState = stateContent;
    return nEndToken;
  }
  int nTerm = static_cast<int>(std::strlen(lpszTerminator));
  BeginValue(m_pCursor);
  for (;;) {
    if (!bDropWhiteSpace && m_nValueLength < kSectionChunk) {
      // Up to a full chunk, characters outside the terminator change nothing.
      const int nRoom = kSectionChunk - m_nValueLength;
      const WCHAR* lpStop = m_pEnd - m_pCursor > nRoom ? m_pCursor + nRoom : m_pEnd;
      const WCHAR* p = SkipSection(m_pCursor, lpStop, nStopClass);
      m_nValueLength += static_cast<int>(p - m_pCursor);
      m_pCursor = p;
      if (m_nValueLength == kSectionChunk) return tokenBody;
    }
    WCHAR c = ReadChar();
    if (c == 0) return tokenEOF;
    if (bDropWhiteSpace) {
      if (IsWhite(c)) continue;
      PushChar(c);
    } else {
      m_nValueLength++;
    }
    // Only a character of the terminator can end it or a part of it.
    bool inTerminator = IsIn(c, nStopClass);
    if (inTerminator && EndsWith(m_pValueText, m_nValueLength, lpszTerminator, nTerm)) {
      m_nValueLength -= nTerm;
      m_bEndOfSection = TRUE;
      return tokenBody;
    }
    if (m_nValueLength >= kSectionChunk) {
      bool partial = false;
      for (int k = 1; k < nTerm && inTerminator && !partial; k++)
        partial = EndsWith(m_pValueText, m_nValueLength, lpszTerminator, k);
      if (!partial) return tokenBody;
    }
  }
}

int CTKMarkupParser::StateComment() { return ScanSection("-->", kCommentStop, tokenCommentEnd, FALSE); }
int CTKMarkupParser::StateCData() { return ScanSection("]]>", kCDataStop, tokenCDataEnd, FALSE); }
int CTKMarkupParser::StatePI() { return ScanSection("?>", kPIStop, tokenPIEnd, TRUE); }
