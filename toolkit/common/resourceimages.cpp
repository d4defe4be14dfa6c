// The theme-image store and its images.
#include "toolkit/common/resourceimages.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/base/utf.h"
#include "platform/base/wstr.h"
#include "platform/framework/afxgdi.h"
#include "platform/gdi/gdi_uncleared.h"
#include "platform/gdi/wingdi.h"
#include "platform/system/modules.h"
#include "platform/system/resources.h"
#include "toolkit/common/colormanager.h"
#include "toolkit/common/graphicbitmappng.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/imagepixels.h"
#include "toolkit/common/lockguard.h"
#include "toolkit/common/notifyconnection.h"

namespace {

bool IsBlank(char16_t ch) {
  return ch == u' ' || ch == u'\t' || ch == u'\v' || ch == u'\f' || ch == u'\r' || ch == u'\n';
}

// The upper case and the blanks of the INI text, ASCII without a call.
char16_t UpperUnit(char16_t ch) {
  if (ch < 0x80) return ch >= u'a' && ch <= u'z' ? static_cast<char16_t>(ch - 32) : ch;
  return pv::ToUpper(ch);
}
bool IsSpaceUnit(char16_t ch) { return ch < 0x80 ? IsBlank(ch) : pv::IsSpace(ch); }

// FNV-1a over UTF-16 units: the index's keys are short.
constexpr uint32_t kHashSeed = 2166136261u;
uint32_t HashUnit(uint32_t hash, char16_t unit) { return (hash ^ unit) * 16777619u; }

// Values are read as the C library reads a narrow copy of them: blanks are
// the C locale's, a unit past ASCII stops a number (it would be narrowed to
// '?'), and so does a NUL (the narrow copy would end there).
bool IsCBlank(char16_t ch) { return IsBlank(ch); }

int DigitOf(char16_t ch, int base) {
  int digit = 99;
  if (ch >= u'0' && ch <= u'9') digit = ch - u'0';
  else if (ch >= u'a' && ch <= u'z') digit = ch - u'a' + 10;
  else if (ch >= u'A' && ch <= u'Z') digit = ch - u'A' + 10;
  return digit < base ? digit : -1;
}

// One number from `at`: leading blanks, a sign, then digits of `base`; base
// 0 reads "0x" as hexadecimal and a leading 0 as octal (a "0x" with no hex
// digit after it reads as 0, the "x" taken). Too large a number gives the
// nearest long. Nothing when no digit is there; `at` moves past what was read.
std::optional<long> ReadLong(std::u16string_view text, std::size_t& at, int base) {
  auto unit = [&](std::size_t i) -> char16_t { return i < text.size() ? text[i] : u'\0'; };
  while (IsCBlank(unit(at))) ++at;
  bool negative = false;
  if (unit(at) == u'-' || unit(at) == u'+') negative = unit(at++) == u'-';
  bool digits = false;
  if (base == 0 || base == 16) {
    if (unit(at) == u'0') {
      ++at;
      digits = true;
      if (unit(at) == u'x' || unit(at) == u'X') {
        ++at;
        base = 16;
      } else if (base == 0) {
        base = 8;
      }
    } else if (base == 0) {
      base = 10;
    }
  }
  unsigned long long magnitude = 0;
  bool overflow = false;
  for (int digit; (digit = DigitOf(unit(at), base)) >= 0; ++at) {
    digits = true;
    // Past the largest magnitude the number stays where it was, as overflowed.
    unsigned long long next;
    if (__builtin_mul_overflow(magnitude, static_cast<unsigned>(base), &next) ||
        __builtin_add_overflow(next, static_cast<unsigned>(digit), &next))
      overflow = true;
    else
      magnitude = next;
  }
  if (!digits) return std::nullopt;
  constexpr unsigned long long kMax = static_cast<unsigned long long>(std::numeric_limits<long>::max());
  if (negative) {
    if (overflow || magnitude > kMax + 1) return std::numeric_limits<long>::min();
    return magnitude == kMax + 1 ? std::numeric_limits<long>::min() : -static_cast<long>(magnitude);
  }
  if (overflow || magnitude > kMax) return std::numeric_limits<long>::max();
  return static_cast<long>(magnitude);
}

// Up to `count` numbers of the "%i %i ..." form, in order; the first that
// does not read ends the scan and leaves itself and the rest as they were.
// Each is kept as an int would keep it.
void ScanNumbers(std::u16string_view text, long* numbers, int count) {
  std::size_t at = 0;
  for (int i = 0; i < count; ++i) {
    std::optional<long> number = ReadLong(text, at, 0);
    if (!number) return;
    numbers[i] = static_cast<int>(*number);
  }
}

}  // namespace

// ---- CTKResourceImage -------------------------------------------------------------------------

CTKResourceImage::CTKResourceImage(CTKResourceImages* images) : m_pImages(images) {}

CTKResourceImage::~CTKResourceImage() = default;

BOOL CTKResourceImage::LoadFromModule(HMODULE module, LPCTSTR name) {
  m_arrBits.clear();
  m_bAlpha = m_bPremultiplied = FALSE;
  m_nWidth = m_nHeight = 0;
  // A PNG picture is decoded straight into the image's own pixels.
  if (HRSRC png = name ? FindResource(module, name, u"PNG") : nullptr) {
    HGLOBAL data = LoadResource(module, png);
    const auto* bytes = data ? static_cast<const BYTE*>(LockResource(data)) : nullptr;
    const DWORD size = SizeofResource(module, png);
    static constexpr BYTE kSignature[4] = {0x89, 'P', 'N', 'G'};
    if (bytes && size >= 4 && std::memcmp(bytes, kSignature, 4) == 0) {
      // Ten bytes at least, as for any PNG resource.
      if (size < 10 || !CTKGraphicBitmapPng::DecodePixels(bytes, size, &m_arrBits, &m_nWidth, &m_nHeight, &m_bAlpha)) {
        m_nWidth = m_nHeight = 0;
        m_bAlpha = FALSE;
        return FALSE;
      }
      return TRUE;
    }
  }
  BOOL alpha = FALSE;
  HBITMAP bitmap = CTKImageManager::LoadBitmapFromModule(module, name, &alpha);
  if (!bitmap) return FALSE;
  BOOL ok = LoadFromHandle(bitmap, alpha);
  DeleteObject(bitmap);
  return ok;
}

BOOL CTKResourceImage::LoadFromHandle(HBITMAP bitmap, BOOL alpha) {
  m_arrBits.clear();
  m_bAlpha = m_bPremultiplied = FALSE;
  m_nWidth = m_nHeight = 0;
  BITMAP bm{};
  if (!bitmap || !::GetObject(bitmap, sizeof(bm), &bm)) return FALSE;
  m_nWidth = bm.bmWidth;
  m_nHeight = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
  m_bAlpha = alpha;
  if (!ReadBits(bitmap)) {
    m_arrBits.clear();
    m_bAlpha = FALSE;
    m_nWidth = m_nHeight = 0;
    return FALSE;
  }
  return TRUE;
}

BOOL CTKResourceImage::ReadBits(HBITMAP bitmap) {
  if (m_nWidth <= 0 || m_nHeight <= 0) return FALSE;
  const size_t count = static_cast<size_t>(m_nWidth) * m_nHeight;
  m_arrBits.assign(count * 4, 0);
  BITMAPINFO bi{};
  bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), m_nWidth, m_nHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  if (m_bAlpha) {
    BITMAPINFO query{};
    query.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    if (!GetDIBits(nullptr, bitmap, 0, 0, nullptr, &query, DIB_RGB_COLORS) || query.bmiHeader.biBitCount != 32)
      return FALSE;
    return GetDIBits(nullptr, bitmap, 0, m_nHeight, m_arrBits.data(), &bi, DIB_RGB_COLORS) == m_nHeight;
  }
  // An opaque image is drawn into a 32-bit DIB of its size.
  LPBYTE bits = nullptr;
  HBITMAP dib = CTKImageManager::CreateDIB32(nullptr, m_nWidth, m_nHeight, &bits);  // bottom-up
  if (!dib) return FALSE;
  {
    CTKScopedBitmapDC mem(dib);
    DrawState(mem, nullptr, nullptr, reinterpret_cast<LPARAM>(bitmap), 0, 0, 0, m_nWidth, m_nHeight, DST_BITMAP);
    GdiFlush();
  }
  std::memcpy(m_arrBits.data(), bits, count * 4);
  DeleteObject(dib);
  // Without an alpha channel every pixel is opaque (a decoded PNG leaves 0
  // in the unused byte).
  for (size_t i = 0; i < count; ++i) m_arrBits[i * 4 + 3] = 255;
  return TRUE;
}

CRect CTKResourceImage::GetStateRect(int state, int count) const {
  if (m_arrBits.empty() || count <= 0) return CRect(0, 0, 0, 0);
  int h = m_nHeight / count;
  return CRect(0, state * h, m_nWidth, (state + 1) * h);
}

void CTKResourceImage::PremultiplyAlpha() {
  if (!m_bAlpha || m_bPremultiplied) return;
  for (size_t i = 0; i + 3 < m_arrBits.size(); i += 4) {
    int a = m_arrBits[i + 3];
    for (int c = 0; c < 3; ++c) m_arrBits[i + c] = static_cast<BYTE>(m_arrBits[i + c] * a / 255);
  }
  m_bPremultiplied = TRUE;
}

void CTKResourceImage::DrawPart(HDC hdc, HDC source, const CRect& dest, const CRect& src) {
  if (dest.Width() <= 0 || dest.Height() <= 0 || src.Width() <= 0 || src.Height() <= 0) return;
  if (!m_bAlpha) {
    if (dest.Width() == src.Width() && dest.Height() == src.Height())
      BitBlt(hdc, dest.left, dest.top, dest.Width(), dest.Height(), source, src.left, src.top, SRCCOPY);
    else
      StretchBlt(hdc, dest.left, dest.top, dest.Width(), dest.Height(), source, src.left, src.top, src.Width(),
                 src.Height(), SRCCOPY);
    return;
  }
  CTKImageManager::GetDefault()->AlphaBlend(hdc, dest, source, src);
}

void CTKResourceImage::DrawImage(CDC* pDC, const CRect& dest, const CRect& source, const CRect& margins) {
  if (!pDC || m_arrBits.empty() || !m_pImages) return;
  int l = margins.left, t = margins.top, r = margins.right, b = margins.bottom;
  CRect S = source;
  if (t + b > S.Height()) return;
  CTKLockGuard lock(m_pImages->m_cs);
  HDC hdc = pDC->GetSafeHdc();
  const CRect& D = dest;
  if (D.Width() == S.Width()) l = r = 0;
  if (D.Height() == S.Height()) t = b = 0;
  SetStretchBltMode(hdc, COLORONCOLOR);
  const int size = CTKResourceImages::kBufferSize;
  if (D.Width() <= 0 || D.Height() <= 0 || m_nWidth > size || m_nHeight > size || !m_pImages->EnsureBuffer()) return;
  // The rows of S, at full image width, go to the top rows of the shared
  // DIB so that row S.top is its top row. Both run bottom-up: image row y
  // is memory row height - 1 - y; buffer row i is memory row size - 1 - i.
  // The buffer is shared and never cleared, so the parts of S outside the
  // image (rows above or below it, columns past its width) are written
  // empty: the draw reads nothing an earlier image left there.
  GdiFlush();
  const int nRight = std::clamp(static_cast<int>(S.right), m_nWidth, size);
  for (int i = 0; i < S.Height() && i < size; ++i) {
    int y = S.top + i;
    BYTE* pRow = m_pImages->m_pBufferBits + static_cast<size_t>(size - 1 - i) * size * 4;
    if (y < 0 || y >= m_nHeight) {
      std::memset(pRow, 0, static_cast<size_t>(nRight) * 4);
      continue;
    }
    std::memcpy(pRow, m_arrBits.data() + static_cast<size_t>(m_nHeight - 1 - y) * m_nWidth * 4,
                static_cast<size_t>(m_nWidth) * 4);
    if (nRight > m_nWidth)
      std::memset(pRow + static_cast<size_t>(m_nWidth) * 4, 0, static_cast<size_t>(nRight - m_nWidth) * 4);
  }
  S.OffsetRect(0, -S.top);
  m_pImages->m_dc.SetBitmap(m_pImages->m_hbmBuffer);
  HDC src = m_pImages->m_dc.GetSafeHdc();

  int L = l, T = t, R = r, B = b;
  if (t + b > 0 && (D.Height() <= t + b || S.Height() == t + b)) {
    T = MulDiv(D.Height(), t, t + b);
    B = D.Height() - T;
    if (B > 0 && (B % 2) != (b % 2)) ++B;
  }
  if (l + r > 0 && (D.Width() <= l + r || S.Width() == l + r)) {
    L = D.Width() * l / (l + r);
    R = D.Width() - L;
  }
  if (l == 0 && t == 0 && r == 0 && b == 0) {
    DrawPart(hdc, src, D, S);
  } else {
    // Destination columns; an alpha image on a right-to-left DC takes the
    // source's left column to the destination's right edge.
    int leftStart = D.left, leftEnd = D.left + L, midStart = D.left + L, midEnd = D.right - R, rightStart = D.right - R,
        rightEnd = D.right;
    if (m_bAlpha && TKIsContextRTL(hdc)) {
      leftStart = D.right - L;
      leftEnd = D.right;
      rightStart = D.left;
      rightEnd = D.left + R;
      midStart = D.left + R;
      midEnd = D.right - L;
    }
    const int dRows[4] = {D.top, D.top + T, D.bottom - B, D.bottom};
    const int sRows[4] = {S.top, S.top + t, S.bottom - b, S.bottom};
    const int dCols[3][2] = {{leftStart, leftEnd}, {midStart, midEnd}, {rightStart, rightEnd}};
    const int sCols[4] = {S.left, S.left + l, S.right - r, S.right};
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col)
        DrawPart(hdc, src, CRect(dCols[col][0], dRows[row], dCols[col][1], dRows[row + 1]),
                 CRect(sCols[col], sRows[row], sCols[col + 1], sRows[row + 1]));
  }
  m_pImages->m_dc.SetBitmap(nullptr);
}

void CTKResourceImage::DrawImageTransparent(CDC* pDC, const CRect& dest, const CRect& source, const CRect& margins,
                                            COLORREF key) {
  if (!pDC) return;
  if (key == static_cast<COLORREF>(-1) || m_bAlpha) {
    DrawImage(pDC, dest, source, margins);
    return;
  }
  int w = dest.Width(), h = dest.Height();
  if (w <= 0 || h <= 0) return;
  HDC hdc = pDC->GetSafeHdc();
  HBITMAP bitmap = CreateCompatibleBitmap(hdc, w, h);
  if (!bitmap) return;
  {
    CTKScopedBitmapDC mem(bitmap, hdc);
    {
      CRect all(0, 0, w, h);
      GdiFillSolidRect(mem, &all, key);
    }
    DrawImage(CDC::FromHandle(mem), CRect(0, 0, w, h), source, margins);
    CTKImageManager::GetDefault()->TransparentBlt(hdc, dest, mem, CRect(0, 0, w, h), key);
  }
  DeleteObject(bitmap);
}

void CTKResourceImage::DrawImageWithAlpha(CDC* pDC, const CRect& dest, const CRect& source, const CRect& margins,
                                          COLORREF key, UINT flags) {
  if (!pDC) return;
  if (!(flags & 1)) {
    DrawImageTransparent(pDC, dest, source, margins, key);
    return;
  }
  if (m_bAlpha) {
    DrawImage(pDC, dest, source, margins);
    return;
  }
  int w = dest.Width(), h = dest.Height();
  if (w <= 0 || h <= 0) return;
  LPBYTE bits = nullptr;
  HBITMAP dib = CTKImageManager::CreateDIB32(nullptr, w, -h, &bits);  // top-down
  if (!dib) return;
  {
    CTKScopedBitmapDC mem(dib);
    if (key != static_cast<COLORREF>(-1)) {
      CRect all(0, 0, w, h);
      GdiFillSolidRect(mem, &all, key);
    }
    DrawImage(CDC::FromHandle(mem), CRect(0, 0, w, h), source, margins);
    GdiFlush();
    const uint32_t keyPixel = (GetRValue(key) << 16) | (GetGValue(key) << 8) | GetBValue(key);
    auto* pixels = reinterpret_cast<uint32_t*>(bits);
    for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) {
      bool isKey = key != static_cast<COLORREF>(-1) && (pixels[i] & 0x00FFFFFFu) == keyPixel;
      pixels[i] = isKey ? 0 : (pixels[i] | 0xFF000000u);
    }
    CTKImageManager::GetDefault()->AlphaBlend(pDC->GetSafeHdc(), dest, mem, CRect(0, 0, w, h));
  }
  DeleteObject(dib);
}

// ---- CTKResourceImages --------------------------------------------------------------------------

CTKResourceImages::CTKResourceImages() { SetModule(AfxGetInstanceHandle(), nullptr, FALSE); }

BOOL CTKResourceImages::EnsureBuffer() {
  CTKLockGuard lock(m_cs);
  // Not cleared: DrawImage writes every pixel it then draws from.
  if (!m_hbmBuffer) {
    void* bits = nullptr;
    m_hbmBuffer = GdiCreateUnclearedDIB32(kBufferSize, kBufferSize, &bits);
    m_pBufferBits = static_cast<LPBYTE>(bits);
  }
  return m_pBufferBits != nullptr;
}

CTKResourceImages::~CTKResourceImages() {
  RemoveAll();
  m_dc.SetBitmap(nullptr);
  if (m_hbmBuffer) DeleteObject(m_hbmBuffer);
  if (m_bOwnsModule && m_hModule) FreeLibrary(m_hModule);
  m_pConnection.Reset();
}

// The name a package is kept under: '.' becomes '_'.
static CString KeptIniName(LPCTSTR iniName) {
  CString name = iniName ? iniName : u"";
  name.Replace(u'.', u'_');
  return name;
}

bool CTKResourceImages::HoldsPackage(HMODULE module, LPCTSTR iniName) const {
  return module && iniName && m_hModule == module && m_strIniName == KeptIniName(iniName);
}

BOOL CTKResourceImages::SetModule(HMODULE module, LPCTSTR iniName, BOOL ownsModule) {
  if (m_bOwnsModule && m_hModule && m_hModule != module) FreeLibrary(m_hModule);
  m_strIniName = KeptIniName(iniName);
  m_hModule = module;
  m_bOwnsModule = ownsModule;
  m_pIniStart = m_pIniEnd = nullptr;
  return LoadIni();
}

namespace {

struct FirstName {
  std::u16string name;
  WORD id = 0;
};

BOOL FindFirstName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) {
  auto* first = reinterpret_cast<FirstName*>(param);
  if (IS_INTRESOURCE(name)) first->id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
  else first->name = name;
  return FALSE;  // the first name is enough
}

}  // namespace

BOOL CTKResourceImages::LoadIni() {
  RemoveAll();
  m_pIniStart = m_pIniEnd = nullptr;
  m_iniText.reset();
  m_iniTextSize = 0;
  m_iniIndex.clear();
  m_iniSlots.clear();
  m_bPremultiplyImages = FALSE;
  m_bIndexed.store(false, std::memory_order_release);
  HRSRC res = nullptr;
  if (m_hModule) {
    if (!m_strIniName.IsEmpty()) {
      res = FindResource(m_hModule, m_strIniName, u"TEXTFILE");
    } else if ((res = FindResource(m_hModule, u"OFFICE2007BLUE_INI", u"TEXTFILE")) != nullptr) {
      m_strIniName = u"OFFICE2007BLUE_INI";
    } else {
      FirstName first;
      EnumResourceNames(m_hModule, u"TEXTFILE", FindFirstName, reinterpret_cast<LONG_PTR>(&first));
      if (!first.name.empty()) res = FindResource(m_hModule, first.name.c_str(), u"TEXTFILE");
      else if (first.id) res = FindResource(m_hModule, MAKEINTRESOURCE(first.id), u"TEXTFILE");
    }
  }
  if (res) {
    HGLOBAL data = LoadResource(m_hModule, res);
    const char* text = data ? static_cast<const char*>(LockResource(data)) : nullptr;
    if (text) {
      m_pIniStart = text;
      m_pIniEnd = text + SizeofResource(m_hModule, res);
    }
  }
  // A recording observer hears the flag asked now, as a package is set.
  if (m_pObserver) LookUpIniValue(u"Global", u"PremultiplyImages");
  if (m_pConnection) m_pConnection->BroadcastEvent(kEventImagesChanged, 0, 0);
  return m_pIniStart != nullptr;
}

namespace {

// A line's units as the reading rules see them: the bytes of a line that is
// ASCII where it counts (kAscii: of a text known to be all ASCII), or the
// UTF-16 units of any other.
struct IniByteUnits {
  using Unit = char;
  static constexpr bool kAscii = false;
  static char16_t Upper(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char16_t>(ch - 32) : static_cast<char16_t>(ch); }
  static bool Space(char ch) { return IsBlank(static_cast<char16_t>(ch)); }
};
struct IniAsciiUnits : IniByteUnits {
  static constexpr bool kAscii = true;
};
struct IniWideUnits {
  using Unit = char16_t;
  static constexpr bool kAscii = false;
  static char16_t Upper(char16_t ch) { return UpperUnit(ch); }
  static bool Space(char16_t ch) { return IsSpaceUnit(ch); }
};

// Writes units upper-cased at `out`, hashing what it writes.
template <typename Units>
uint32_t CopyUpper(char16_t* out, const typename Units::Unit* from, std::size_t count, uint32_t hash) {
  for (std::size_t i = 0; i < count; ++i) hash = HashUnit(hash, out[i] = Units::Upper(from[i]));
  return hash;
}
template <typename Units>
void CopyUpper(char16_t* out, const typename Units::Unit* from, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) out[i] = Units::Upper(from[i]);
}

bool IsAscii(const char* text, std::size_t size) {
  uint64_t high = 0;
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    std::memcpy(&word, text + i, 8);
    high |= word;
  }
  for (; i < size; ++i) high |= static_cast<unsigned char>(text[i]);
  return (high & 0x8080808080808080ull) == 0;
}

}  // namespace

struct CTKResourceImages::IniScan {
  bool inSection = false;
  uint32_t section = 0, sectionLength = 0;
  uint32_t sectionHash = 0;  // of "SECTION\0"
  std::vector<std::pair<uint32_t, uint32_t>> seenSections;  // offset and length in m_iniText
};

template <typename Units>
bool CTKResourceImages::IndexIniLine(const typename Units::Unit* line, std::size_t size, IniScan& scan) {
  constexpr bool kBytes = std::is_same_v<typename Units::Unit, char>;
  std::size_t b = 0, e = size;
  while (b < e && Units::Space(line[b])) ++b;
  if (b == e || line[b] == ';') return true;
  // The comment's ';' ends what is read; the first '=' before it splits a key.
  std::size_t equals = std::u16string::npos;
  if constexpr (Units::kAscii) {
    if (const void* semicolon = std::memchr(line + b, ';', e - b)) e = static_cast<const char*>(semicolon) - line;
    if (const void* sign = std::memchr(line + b, '=', e - b)) equals = static_cast<const char*>(sign) - line;
  } else {
    for (std::size_t i = b; i < e; ++i) {
      if constexpr (kBytes) {
        // A byte past ASCII before the comment: the line is read as UTF-16.
        if (static_cast<unsigned char>(line[i]) >= 0x80) return false;
      }
      if (line[i] == ';') {
        e = i;
        break;
      }
      if (line[i] == '=' && equals == std::u16string::npos) equals = i;
    }
  }
  char16_t* const text = m_iniText.get();
  if (line[b] == '[') {
    // The name is what lies between the first and the last unit.
    const std::size_t length = e - b;
    const uint32_t nameLength = static_cast<uint32_t>(length >= 2 ? length - 2 : 0);
    const uint32_t at = static_cast<uint32_t>(m_iniTextSize);
    const uint32_t hash = HashUnit(CopyUpper<Units>(text + at, line + b + 1, nameLength, kHashSeed), u'\0');
    const std::u16string_view name(text + at, nameLength);
    bool seen = false;
    for (auto [offset, count] : scan.seenSections) seen = seen || std::u16string_view(text + offset, count) == name;
    scan.inSection = !seen;
    if (!seen) {
      m_iniTextSize += nameLength;
      scan.section = at;
      scan.sectionLength = nameLength;
      scan.sectionHash = hash;
      scan.seenSections.emplace_back(at, nameLength);
    }
    return true;
  }
  if (!scan.inSection) return true;
  if (equals == std::u16string::npos || equals == b) return true;
  std::size_t keyEnd = equals;
  while (keyEnd > b && IsBlank(static_cast<char16_t>(line[keyEnd - 1]))) --keyEnd;
  std::size_t valueStart = equals + 1, valueEnd = e;
  while (valueEnd > valueStart && Units::Space(line[valueEnd - 1])) --valueEnd;
  while (valueStart < valueEnd && Units::Space(line[valueStart])) ++valueStart;
  // A key met before in its section keeps its first value.
  IniEntry entry{scan.section, scan.sectionLength, static_cast<uint32_t>(m_iniTextSize),
                 static_cast<uint32_t>(keyEnd - b), 0, static_cast<uint32_t>(valueEnd - valueStart), 0};
  entry.hash = CopyUpper<Units>(text + entry.key, line + b, entry.keyLength, scan.sectionHash);
  const std::u16string_view key(text + entry.key, entry.keyLength);
  const std::size_t mask = m_iniSlots.size() - 1;
  std::size_t slot = entry.hash & mask;
  for (; m_iniSlots[slot]; slot = (slot + 1) & mask) {
    const IniEntry& other = m_iniIndex[m_iniSlots[slot] - 1];
    if (other.hash == entry.hash && other.section == entry.section &&
        std::u16string_view(text + other.key, other.keyLength) == key)
      return true;
  }
  if ((m_iniIndex.size() + 1) * 2 > m_iniSlots.size()) {
    GrowIniSlots();
    for (slot = entry.hash & (m_iniSlots.size() - 1); m_iniSlots[slot]; slot = (slot + 1) & (m_iniSlots.size() - 1)) {
    }
  }
  entry.value = entry.key + entry.keyLength;
  CopyUpper<Units>(text + entry.value, line + valueStart, entry.valueLength);
  m_iniTextSize = entry.value + entry.valueLength;
  m_iniIndex.push_back(entry);
  m_iniSlots[slot] = static_cast<uint32_t>(m_iniIndex.size());
  return true;
}

void CTKResourceImages::IndexIni() {
  // One pass over the text answers every lookup as a scan of it would: a
  // section counts at its first header only (a scan stops at the header
  // after it), a key at its first line within it; names and values are
  // read upper-cased, a ';' starts a comment, and only lines ended by a CR
  // count. Names and values are copied once, upper-cased, into m_iniText;
  // a line that is ASCII up to its comment is read from its bytes, any
  // other widened from UTF-8 first.
  m_iniText.reset();
  m_iniTextSize = 0;
  m_iniIndex.clear();
  m_iniSlots.clear();
  if (!m_pIniStart) return;
  const std::size_t bytes = static_cast<std::size_t>(m_pIniEnd - m_pIniStart);
  m_iniText = std::make_unique_for_overwrite<char16_t[]>(bytes);
  // Slots for one key in ten bytes of text at most half full.
  std::size_t slots = 16;
  while (slots < bytes / 5) slots *= 2;
  m_iniSlots.assign(slots, 0);
  const bool ascii = IsAscii(m_pIniStart, bytes);
  IniScan scan;
  std::u16string wide;
  const char* pos = m_pIniStart;
  while (pos < m_pIniEnd) {
    const auto* cr = static_cast<const char*>(std::memchr(pos, '\r', static_cast<std::size_t>(m_pIniEnd - pos)));
    if (!cr) break;
    const std::size_t size = static_cast<std::size_t>(cr - pos);
    if (ascii) {
      IndexIniLine<IniAsciiUnits>(pos, size, scan);
    } else if (!IndexIniLine<IniByteUnits>(pos, size, scan)) {
      wide.clear();
      pv::AppendUtf8ToUtf16(wide, std::string_view(pos, size));
      IndexIniLine<IniWideUnits>(wide.data(), wide.size(), scan);
    }
    pos = cr + 1;
    if (pos < m_pIniEnd && *pos == '\n') ++pos;
  }
}

void CTKResourceImages::EnsureIndexed() {
  if (m_bIndexed.load(std::memory_order_acquire)) return;
  CTKLockGuard lock(m_cs);
  if (m_bIndexed.load(std::memory_order_relaxed)) return;
  IndexIni();
  m_bIndexed.store(true, std::memory_order_release);
  // Read as GetIniInt reads it, without telling the observer; GetImage,
  // its only reader, holds the lock held here.
  const std::u16string_view value = FindIniValue(u"Global", u"PremultiplyImages");
  std::size_t at = 0;
  m_bPremultiplyImages = value.empty() ? 0 : static_cast<int>(ReadLong(value, at, 10).value_or(0));
}

void CTKResourceImages::GrowIniSlots() {
  m_iniSlots.assign(m_iniSlots.size() * 2, 0);
  const std::size_t mask = m_iniSlots.size() - 1;
  for (std::size_t i = 0; i < m_iniIndex.size(); ++i) {
    std::size_t slot = m_iniIndex[i].hash & mask;
    while (m_iniSlots[slot]) slot = (slot + 1) & mask;
    m_iniSlots[slot] = static_cast<uint32_t>(i + 1);
  }
}

std::u16string_view CTKResourceImages::FindIniValue(LPCTSTR section, LPCTSTR key) {
  if (!m_pIniStart || !section || !key) return {};
  EnsureIndexed();
  if (m_iniSlots.empty()) return {};
  // "SECTION" and "KEY" upper-cased as they are read, and the hash of
  // "SECTION\0KEY"; names too long for the buffer are compared as they go.
  constexpr std::size_t kShort = 96;
  char16_t folded[kShort];
  uint32_t hash = kHashSeed;
  std::size_t sectionLength = 0, keyLength = 0;
  for (LPCTSTR c = section; *c; ++c, ++sectionLength) {
    const char16_t unit = UpperUnit(*c);
    if (sectionLength < kShort) folded[sectionLength] = unit;
    hash = HashUnit(hash, unit);
  }
  hash = HashUnit(hash, u'\0');
  for (LPCTSTR c = key; *c; ++c, ++keyLength) {
    const char16_t unit = UpperUnit(*c);
    if (sectionLength + keyLength < kShort) folded[sectionLength + keyLength] = unit;
    hash = HashUnit(hash, unit);
  }
  const bool isShort = sectionLength + keyLength <= kShort;
  const char16_t* const text = m_iniText.get();
  const std::size_t mask = m_iniSlots.size() - 1;
  for (std::size_t slot = hash & mask; m_iniSlots[slot]; slot = (slot + 1) & mask) {
    const IniEntry& entry = m_iniIndex[m_iniSlots[slot] - 1];
    if (entry.hash != hash || entry.keyLength != keyLength || entry.sectionLength != sectionLength) continue;
    bool same;
    if (isShort) {
      same = std::char_traits<char16_t>::compare(text + entry.key, folded + sectionLength, keyLength) == 0 &&
             std::char_traits<char16_t>::compare(text + entry.section, folded, sectionLength) == 0;
    } else {
      same = true;
      const char16_t* stored = text + entry.key;
      for (LPCTSTR c = key; *c && same; ++c) same = *stored++ == UpperUnit(*c);
      stored = text + entry.section;
      for (LPCTSTR c = section; *c && same; ++c) same = *stored++ == UpperUnit(*c);
    }
    if (same) return std::u16string_view(text + entry.value, entry.valueLength);
  }
  return {};
}

CString CTKResourceImages::ReadIniValue(LPCTSTR section, LPCTSTR key) {
  const std::u16string_view value = FindIniValue(section, key);
  return CString(value.data(), static_cast<int>(value.size()));
}

std::u16string_view CTKResourceImages::LookUpIniValue(LPCTSTR section, LPCTSTR key) {
  const std::u16string_view value = FindIniValue(section, key);
  if (m_pObserver && section && key) m_pObserver->OnIniLookup(section, key, !value.empty());
  return value;
}

CString CTKResourceImages::GetIniString(LPCTSTR section, LPCTSTR key) {
  const std::u16string_view value = LookUpIniValue(section, key);
  return CString(value.data(), static_cast<int>(value.size()));
}

namespace {

// "r g b" as GetIniColor reads it; an absent value gives the default.
COLORREF ReadColor(std::u16string_view value, COLORREF defaultColor) {
  if (value.empty()) return defaultColor;
  long rgb[3] = {0, 0, 0};
  ScanNumbers(value, rgb, 3);
  return RGB(rgb[0] & 0xFF, rgb[1] & 0xFF, rgb[2] & 0xFF);
}

}  // namespace

bool CTKResourceImages::ValuesInRange() {
  if (!m_pIniStart) return true;
  EnsureIndexed();
  const char16_t* const text = m_iniText.get();
  constexpr std::u16string_view kImages = u"IMAGES";
  for (const IniEntry& entry : m_iniIndex) {
    if (std::u16string_view(text + entry.section, entry.sectionLength) == kImages) continue;
    const std::u16string_view value(text + entry.value, entry.valueLength);
    // As ScanNumbers reads them, and one more, to tell a colour.
    long numbers[5] = {};
    int count = 0;
    for (std::size_t at = 0; count < 5;) {
      const std::optional<long> number = ReadLong(value, at, 0);
      if (!number) break;
      numbers[count++] = *number;
    }
    for (int i = 0; i < count; ++i) {
      const bool inRange = count == 3 ? numbers[i] >= 0 && numbers[i] <= 255
                                      : numbers[i] >= -kMaxIniMetric && numbers[i] <= kMaxIniMetric;
      if (!inRange) return false;
    }
  }
  return true;
}

COLORREF CTKResourceImages::GetIniColor(LPCTSTR section, LPCTSTR key, COLORREF defaultColor) {
  return ReadColor(LookUpIniValue(section, key), defaultColor);
}

BOOL CTKResourceImages::GetIniGradient(CTKPaintManagerColorGradient& gradient, LPCTSTR section, LPCTSTR keyLight,
                                       LPCTSTR keyDark, float factor) {
  // Each end looked up once, told to the observer as GetIniColor tells it.
  std::u16string_view value = LookUpIniValue(section, keyLight);
  const BOOL haveLight = !value.empty();
  const COLORREF light = ReadColor(value, gradient.clrLight.GetStandardColor());
  value = LookUpIniValue(section, keyDark);
  const BOOL haveDark = !value.empty();
  const COLORREF dark = ReadColor(value, gradient.clrDark.GetStandardColor());
  gradient.SetStandardColors(light, dark, factor);
  return haveLight && haveDark;
}

CRect CTKResourceImages::GetIniRect(LPCTSTR section, LPCTSTR key, const CRect& defaultRect) {
  const std::u16string_view value = LookUpIniValue(section, key);
  if (value.empty()) return defaultRect;
  long sides[4] = {0, 0, 0, 0};
  ScanNumbers(value, sides, 4);
  return CRect(static_cast<int>(sides[0]), static_cast<int>(sides[1]), static_cast<int>(sides[2]),
               static_cast<int>(sides[3]));
}

int CTKResourceImages::GetIniInt(LPCTSTR section, LPCTSTR key, int defaultValue) {
  const std::u16string_view value = LookUpIniValue(section, key);
  if (value.empty()) return defaultValue;
  std::size_t at = 0;
  return static_cast<int>(ReadLong(value, at, 10).value_or(0));
}

CString CTKResourceImages::MapImageName(LPCTSTR name) {
  CString result = ReadIniValue(u"Images", name);
  if (result.IsEmpty()) result = name;
  result.Replace(u'.', u'_');
  result.Replace(u'\\', u'_');
  return result;
}

CTKResourceImage* CTKResourceImages::LoadImage(LPCTSTR name) {
  CString resource = MapImageName(name);
  auto image = CTKRefPtr<CTKResourceImage>::Adopt(new CTKResourceImage(this));
  if (!image->LoadFromModule(m_hModule, resource)) return nullptr;
  return image.Detach();
}

CTKResourceImage* CTKResourceImages::GetImage(LPCTSTR name) {
  CTKLockGuard lock(m_cs);
  if (!m_hModule || !name) return nullptr;
  EnsureIndexed();  // the [Images] map and the premultiply flag
  std::u16string key(name);
  auto it = m_mapImages.find(key);
  CTKResourceImage* image = nullptr;
  if (it != m_mapImages.end()) {
    image = it->second.Get();
  } else {
    image = LoadImage(name);
    if (image && m_bPremultiplyImages) image->PremultiplyAlpha();
    m_mapImages[key] = CTKRefPtr<CTKResourceImage>::Adopt(image);
  }
  if (m_pObserver) m_pObserver->OnImageLookup(name, image != nullptr);
  return image;
}

BOOL CTKResourceImages::HasImage(LPCTSTR name) {
  {
    CTKLockGuard lock(m_cs);
    if (!m_hModule || !name) return FALSE;
    EnsureIndexed();
    auto it = m_mapImages.find(std::u16string(name));
    std::optional<BOOL> found;
    if (it != m_mapImages.end()) {
      found = it->second ? TRUE : FALSE;
    } else {
      // The test LoadFromModule makes first: a PNG resource with the
      // signature is decoded or refused as its header says.
      const CString resource = MapImageName(name);
      if (HRSRC png = FindResource(m_hModule, resource, u"PNG")) {
        HGLOBAL data = LoadResource(m_hModule, png);
        const auto* bytes = data ? static_cast<const BYTE*>(LockResource(data)) : nullptr;
        const DWORD size = SizeofResource(m_hModule, png);
        static constexpr BYTE kSignature[4] = {0x89, 'P', 'N', 'G'};
        if (bytes && size >= 4 && std::memcmp(bytes, kSignature, 4) == 0) {
          CTKGraphicBitmapPng::Header header;
          found = size >= 10 && CTKGraphicBitmapPng::ReadHeader(bytes, size, &header);
        }
      }
    }
    if (found) {
      if (m_pObserver) m_pObserver->OnImageLookup(name, *found);
      return *found;
    }
  }
  // Other pictures are loaded to be sure of them.
  return GetImage(name) != nullptr;
}

void CTKResourceImages::RemoveAll() {
  m_mapImages.clear();
}

CTKNotifyConnection* CTKResourceImages::GetConnection() {
  if (!m_pConnection) m_pConnection = CTKRefPtr<CTKNotifyConnection>::Adopt(new CTKNotifyConnection());
  return m_pConnection.Get();
}

CTKResourceImages* GetResourceImages() {
  static CTKResourceImages images;
  return &images;
}
