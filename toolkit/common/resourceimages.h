// The theme-image store: a theme package is a TEXTFILE resource in INI
// form (colours, rectangles, integers and the [Images] map of names to
// resources) plus PNG or bitmap resources. The store answers INI lookups,
// loads each image once and caches it by name, and draws images with four
// sizing margins (corners kept, edges and middle stretched) through one
// shared 512 x 512 buffer under one lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/cmdtarget.h"
#include "platform/base/cstring.h"
#include "platform/base/geometry.h"
#include "platform/base/threads.h"
#include "toolkit/common/imagehandle.h"
#include "toolkit/common/refptr.h"

class CDC;
class CTKNotifyConnection;
class CTKPaintManagerColorGradient;
class CTKResourceImages;

// Hears every image and INI key asked of a store and whether its package
// had it (tests record what a look asks of a package this way). The
// store's own lookups of the [Images] map are not reported.
class CTKResourceImagesObserver {
 public:
  virtual ~CTKResourceImagesObserver() = default;
  virtual void OnIniLookup(LPCTSTR section, LPCTSTR key, BOOL found) = 0;
  virtual void OnImageLookup(LPCTSTR name, BOOL found) = 0;
};

// One theme image: raw 32-bit pixels, rows bottom-up as GetDIBits gives them.
class CTKResourceImage : public CCmdTarget {
 public:
  explicit CTKResourceImage(CTKResourceImages* images);
  ~CTKResourceImage() override;

  BOOL LoadFromModule(HMODULE module, LPCTSTR name);
  BOOL LoadFromHandle(HBITMAP bitmap, BOOL alpha);

  CSize GetExtent() const { return CSize(m_nWidth, m_nHeight); }
  BOOL IsAlpha() const { return m_bAlpha; }
  // State n of `count` equal states stacked vertically; empty without an image.
  CRect GetStateRect(int state, int count) const;

  // Nine-part drawing of `source` (image coordinates, y downward) into
  // `dest` with sizing margins (left, top, right, bottom).
  void DrawImage(CDC* pDC, const CRect& dest, const CRect& source, const CRect& margins = CRect(0, 0, 0, 0));
  void DrawImageStretch(CDC* pDC, const CRect& dest, const CRect& source) { DrawImage(pDC, dest, source); }
  // The colour key stays transparent (-1: none).
  void DrawImageTransparent(CDC* pDC, const CRect& dest, const CRect& source, const CRect& margins, COLORREF key);
  // Flag bit 0: the colour key becomes real transparency through a 32-bit buffer.
  void DrawImageWithAlpha(CDC* pDC, const CRect& dest, const CRect& source, const CRect& margins, COLORREF key,
                          UINT flags);
  void PremultiplyAlpha();

  // The raw pixels (bottom-up), for tests and the theme code.
  const std::vector<BYTE>& GetBits() const { return m_arrBits; }

 protected:
  BOOL ReadBits(HBITMAP bitmap);
  void DrawPart(HDC hdc, HDC source, const CRect& dest, const CRect& src);

  std::vector<BYTE> m_arrBits;
  BOOL m_bAlpha = FALSE;
  BOOL m_bPremultiplied = FALSE;
  int m_nWidth = 0;
  int m_nHeight = 0;
  CTKResourceImages* m_pImages;
};

class CTKResourceImages : public CCmdTarget {
 public:
  CTKResourceImages();
  ~CTKResourceImages() override;

  // Frees the previous module when owned, stores the INI name ('.' becomes
  // '_'), the module and the flag, and loads the INI text.
  BOOL SetModule(HMODULE module, LPCTSTR iniName = nullptr, BOOL ownsModule = FALSE);
  // TRUE when an INI text was found and locked; drops every cached image
  // and broadcasts kEventImagesChanged.
  BOOL LoadIni();
  BOOL IsLoaded() const { return m_pIniStart != nullptr; }
  HMODULE GetModule() const { return m_hModule; }
  const CString& GetIniName() const { return m_strIniName; }
  // Whether the store holds that package of that module now (the name read
  // as SetModule keeps it).
  bool HoldsPackage(HMODULE module, LPCTSTR iniName) const;

  // Whether every number of the package's values (but the image names of
  // [Images]) is in range, read as GetIniColor reads them: a value of three
  // numbers is a colour, each 0-255; any other number is a metric within
  // +-kMaxIniMetric. A package that is not is damaged: drawn from, it
  // would give text of one colour with its background.
  bool ValuesInRange();
  static constexpr long kMaxIniMetric = 1000;

  // Section and key names ignore case; values come back upper-cased.
  CString GetIniString(LPCTSTR section, LPCTSTR key);
  COLORREF GetIniColor(LPCTSTR section, LPCTSTR key, COLORREF defaultColor);
  CRect GetIniRect(LPCTSTR section, LPCTSTR key, const CRect& defaultRect);
  int GetIniInt(LPCTSTR section, LPCTSTR key, int defaultValue);
  // The two colours of a section (keys of the light and the dark end) as
  // the gradient's standard colours, with the factor; an end whose key is
  // missing keeps its colour. TRUE when both keys were found.
  BOOL GetIniGradient(CTKPaintManagerColorGradient& gradient, LPCTSTR section, LPCTSTR keyLight, LPCTSTR keyDark,
                      float factor = 0.5f);

  // The cached image of the name, loaded on first request; null (also
  // cached) when the package has none. Valid until the next RemoveAll.
  CTKResourceImage* GetImage(LPCTSTR name);
  // Whether GetImage would give an image, told to the observer as GetImage
  // tells it; a PNG picture not asked for yet is answered from its header,
  // not decoded (a compressed stream broken past a sound header is found
  // only when the picture is drawn).
  BOOL HasImage(LPCTSTR name);
  // The resource name of an image name: its [Images] value when there is
  // one, with every '.' and '\' made '_'.
  CString MapImageName(LPCTSTR name);
  void RemoveAll();
  CTKNotifyConnection* GetConnection();
  // Not owned; null (the default) reports nothing.
  void SetObserver(CTKResourceImagesObserver* observer) { m_pObserver = observer; }
  CTKResourceImagesObserver* GetObserver() const { return m_pObserver; }

  static constexpr UINT kEventImagesChanged = 10575;
  static constexpr int kBufferSize = 512;

  using CBitmapDC = CTKImageManagerResource::CBitmapDC;

 protected:
  CString ReadIniValue(LPCTSTR section, LPCTSTR key);
  // The indexed value (a view of m_iniText); empty when there is none.
  std::u16string_view FindIniValue(LPCTSTR section, LPCTSTR key);
  // FindIniValue, told to the observer.
  std::u16string_view LookUpIniValue(LPCTSTR section, LPCTSTR key);
  // Reads every section's keys and values once (ReadIniValue's answers).
  void IndexIni();
  // One line of the text by the reading rules, as the bytes of a line
  // that is ASCII up to its comment or as UTF-16 units; false (nothing
  // done) when a byte line holds a unit past ASCII.
  struct IniScan;
  template <typename Units>
  bool IndexIniLine(const typename Units::Unit* line, std::size_t size, IniScan& scan);
  // The package is indexed when it is first read from, not when it is set:
  // a package replaced before any read (the program's own, when a stored
  // skin takes over at start, or put back as the last frame goes) costs
  // nothing.
  void EnsureIndexed();
  // The shared buffer is made when an image is first drawn.
  BOOL EnsureBuffer();
  // Doubles m_iniSlots and places every entry again.
  void GrowIniSlots();
  CTKResourceImage* LoadImage(LPCTSTR name);

  CString m_strIniName;
  HMODULE m_hModule = nullptr;
  BOOL m_bOwnsModule = FALSE;
  const char* m_pIniStart = nullptr;
  const char* m_pIniEnd = nullptr;
  // One key of the index: its section's name, its own and its value,
  // offsets and lengths into m_iniText, where they lie upper-cased as a
  // scan reads them; the hash is of "SECTION\0KEY". A section's name is
  // kept once, however many keys it has.
  struct IniEntry {
    uint32_t section, sectionLength, key, keyLength, value, valueLength, hash;
  };
  // As many units as the text has bytes: each unit kept comes from a byte
  // of its own, so the index never outgrows it.
  std::unique_ptr<char16_t[]> m_iniText;
  std::size_t m_iniTextSize = 0;
  // One entry per key (the first in the text), found through m_iniSlots:
  // open addressing by hash, 0 for a free slot, else the entry's index + 1.
  std::vector<IniEntry> m_iniIndex;
  std::vector<uint32_t> m_iniSlots;
  // Set once the package's text is indexed and its [Global] flag read.
  std::atomic<bool> m_bIndexed{false};
  BOOL m_bPremultiplyImages = FALSE;
  std::map<std::u16string, CTKRefPtr<CTKResourceImage>> m_mapImages;
  HBITMAP m_hbmBuffer = nullptr;  // 512 x 512, bottom-up
  LPBYTE m_pBufferBits = nullptr;
  CBitmapDC m_dc;
  CCriticalSection m_cs;
  CTKRefPtr<CTKNotifyConnection> m_pConnection;
  CTKResourceImagesObserver* m_pObserver = nullptr;

  friend class CTKResourceImage;
};

// The process-wide store, made on first use with the application's own
// module and the default package.
CTKResourceImages* GetResourceImages();
