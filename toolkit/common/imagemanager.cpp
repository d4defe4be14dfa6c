// The image manager, its icon sets and icons, and the generated images.
#include "toolkit/common/imagemanager.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/framework/afxgdi.h"
#include "platform/gdi/imagelist.h"
#include "platform/gdi/wingdi.h"
#include "platform/system/resources.h"
#include "toolkit/common/colormanager.h"
#include "toolkit/common/graphicbitmappng.h"
#include "toolkit/common/imagepixels.h"
#include "toolkit/common/imagestrip.h"
#include "toolkit/common/resourcemanager.h"

// Keeps command pictures by command id, then by width, and derives faded, shadow and disabled
// looks from them on request. The loaders cut icon resources, .ico files, image lists, bitmaps and
// PNG strips into single images and pass them to SetIcon, which finds or makes the id's set and
// the width's icon and copies the image into the slot of its state. For drawing, LookupIcon picks
// a width and GetImage a state with fallbacks. Derived images stay cached until Refresh. The
// normal picture must be stored before the other states, because storing it clears them.
IMPLEMENT_DYNAMIC(CTKImageManager, CCmdTarget)

namespace {

// The icons of an alpha strip, one per id in order, the pieces' own size:
// ids of 0 or kSkipId take no image unless there is one id for every piece.
void StoreAlphaStrip(CTKImageManager& manager, const std::shared_ptr<CTKImageStrip>& strip, const UINT* ids, int count,
                     int state) {
  const int n = strip->GetCount();
  const CSize size = strip->GetPieceSize();
  // With ids {5, 0, 7} and two pieces, 5 takes piece 0 and 7 takes piece 1. With three pieces the
  // counts match, so the 0 is an id like the others and takes piece 1.
  const bool oneToOne = count == n;
  int k = 0;
  for (int i = 0; i < count && k < n; ++i) {
    if (ids && !oneToOne && (ids[i] == 0 || ids[i] == CTKImageManager::kSkipId)) continue;
    CTKImageHandle image;
    image.SetFromStrip(strip, k);
    manager.SetIcon(image, ids ? ids[i] : static_cast<UINT>(i), size.cx, size.cy, state);
    ++k;
  }
}

// The size rules of a strip's icons: no size takes the strip's width shared
// by the count and its height; no count takes as many icons as fit; a
// missing height is the strip's. FALSE when no width results.
bool ResolveStripSize(int stripWidth, int stripHeight, int* count, int* width, int* height) {
  // A 64 x 16 strip with a count of 4 and no size gives 16 x 16 pieces; with a width of 16 and no
  // count it gives a count of 4. That derived count is also how many entries the callers then read
  // from an id array.
  if (*width == 0 && *height == 0 && *count > 0) {
    *width = stripWidth / *count;
    *height = stripHeight;
  } else if (*count == 0 && *width > 0) {
    *count = stripWidth / *width;
  }
  // The width is 0 here when the count exceeds the strip's pixels, or when neither count nor width
  // was given. Callers divide by the width afterwards, so they must stop on FALSE.
  if (*width <= 0) return false;
  if (*height <= 0) *height = stripHeight;
  return true;
}

// The PNG resource a bitmap of that name would be read from: the bytes when
// the first module holding the name as a PNG or bitmap holds a PNG picture
// of it (the loaders read those before a bitmap of the same name).
bool FindPngStrip(LPCTSTR name, const BYTE** bytes, DWORD* size) {
  HMODULE module = nullptr;
  if (!FindResourceInModules(&module, name, u"PNG") && !FindResourceInModules(&module, name, RT_BITMAP)) return false;
  HRSRC png = FindResource(module, name, u"PNG");
  // A name held as a bitmap alone passes the search above and ends here, which sends the caller to
  // the ordinary bitmap loader.
  if (!png) return false;
  HGLOBAL data = LoadResource(module, png);
  *bytes = data ? static_cast<const BYTE*>(LockResource(data)) : nullptr;
  *size = SizeofResource(module, png);
  static const BYTE kSignature[4] = {0x89, 'P', 'N', 'G'};
  // The size is tested before the comparison so that a resource of under four bytes is not read
  // past its end. The bytes belong to the loaded module: nobody frees them, and they last only as
  // long as it stays loaded.
  return *bytes && *size >= 4 && std::memcmp(*bytes, kSignature, 4) == 0;
}

// An integer resource name is a small number in a pointer's place and must not be read as text;
// MAKEINTRESOURCE(120) becomes "120".
std::u16string PictureName(LPCTSTR name) {
  if (!IS_INTRESOURCE(name)) return name;
  const std::string number = std::to_string(static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(name)));
  return std::u16string(number.begin(), number.end());
}

// The colour and mask planes of an icon as 32-bit bottom-up pixels; the
// mask is black (0) where the icon is opaque.
struct IconPlanes {
  int width = 0, height = 0;
  std::vector<BYTE> color, mask;
  // Pass the struct by reference: the destructor deletes this mask, so a copy would delete it a
  // second time.
  HBITMAP hbmMask = nullptr;  // owned
  ~IconPlanes() {
    if (hbmMask) DeleteObject(hbmMask);
  }
};

// Asking for 32 bits expands a monochrome mask to black or white pixels of four bytes, so colour
// and mask share one pixel index. Fewer than h lines read counts as failure.
bool ReadPlane(HBITMAP bitmap, int w, int h, std::vector<BYTE>* out) {
  BITMAPINFO bi{};
  bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};  // bottom-up
  out->assign(static_cast<size_t>(w) * h * 4, 0);
  return GetDIBits(nullptr, bitmap, 0, h, out->data(), &bi, DIB_RGB_COLORS) == h;
}

bool ReadIconPlanes(HICON icon, IconPlanes* planes) {
  ICONINFO info{};
  if (!icon || !GetIconInfo(icon, &info)) return false;
  bool ok = false;
  BITMAP bm{};
  // A black-and-white icon has no colour bitmap, since both its planes sit in the mask. It fails
  // here, and no derived image is made from it.
  if (info.hbmColor && info.hbmMask && ::GetObject(info.hbmColor, sizeof(bm), &bm)) {
    planes->width = bm.bmWidth;
    planes->height = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
    ok = ReadPlane(info.hbmColor, planes->width, planes->height, &planes->color) &&
         ReadPlane(info.hbmMask, planes->width, planes->height, &planes->mask);
  }
  if (info.hbmColor) DeleteObject(info.hbmColor);
  // GetIconInfo hands out copies the caller must delete. The colour copy has just gone; the mask
  // is kept for MakeIcon and passes to the struct even on failure, so its destructor frees it on
  // both outcomes.
  planes->hbmMask = info.hbmMask;
  return ok;
}

// A new icon from modified colour pixels and the original mask.
HICON MakeIcon(const IconPlanes& planes) {
  LPBYTE bits = nullptr;
  HBITMAP color = CTKImageManager::CreateDIB32(nullptr, planes.width, planes.height, &bits);  // bottom-up
  if (!color) return nullptr;
  // One copy is enough because both sides are bottom-up and a 32-bit row has no padding.
  std::memcpy(bits, planes.color.data(), planes.color.size());
  ICONINFO info{TRUE, 0, 0, planes.hbmMask, color};
  HICON icon = CreateIconIndirect(&info);
  // CreateIconIndirect copies its bitmaps, so the colour bitmap can go at once, while the mask
  // stays with `planes`.
  DeleteObject(color);
  return icon;
}

bool MaskOpaque(const IconPlanes& planes, size_t i) {
  return (planes.mask[i * 4] | planes.mask[i * 4 + 1] | planes.mask[i * 4 + 2]) == 0;
}

// Applies `alphaRule` to the premultiplied pixels of an alpha image, or
// `iconRule` to the opaque pixels of an icon, in a private copy of
// `source`; the result lands in `target` through CopyFrom.
template <class AlphaRule, class IconRule>
void Generate(CTKImageHandle& source, CTKImageHandle& target, AlphaRule alphaRule, IconRule iconRule) {
  CTKImageHandle work;
  work.CopyFrom(source);  // no manager: a private copy
  // Each early return from here on leaves `target` as it was. An empty target stays empty, so the
  // getters either fall back or try again at the next call.
  if (work.IsEmpty()) return;
  if (work.GetBitmap()) {
    LPBYTE bits = work.GetBitmapBits();
    if (!bits) return;
    CSize size = work.GetExtent();
    for (size_t i = 0; i < static_cast<size_t>(size.cx) * size.cy; ++i) alphaRule(bits + i * 4);
    GdiFlush();
  } else if (work.GetIcon()) {
    IconPlanes planes;
    if (!ReadIconPlanes(work.GetIcon(), &planes)) return;
    for (size_t i = 0; i < static_cast<size_t>(planes.width) * planes.height; ++i)
      if (MaskOpaque(planes, i)) iconRule(planes.color.data() + i * 4);
    HICON icon = MakeIcon(planes);
    if (!icon) return;
    // The handle drops its old icon and owns the new one, which is why `icon` is not destroyed
    // here.
    work.SetIcon(icon);
  }
  target.CopyFrom(work);
}

}  // namespace

// ---- CTKImageManagerIcon ----------------------------------------------------------------------

CTKImageManagerIcon::CTKImageManagerIcon(UINT id, int width, int height, CTKImageManagerIconSet* iconSet)
    : m_nID(id), m_nWidth(width), m_nHeight(height), m_pIconSet(iconSet) {
  // The handles need the manager before they receive an image, since CopyFrom uses the target's
  // manager to choose between a shared sheet and a private copy. Without a set there is no
  // manager.
  CTKImageManager* manager = iconSet ? iconSet->GetImageManager() : nullptr;
  for (auto& image : m_arrImages) image.SetImageManager(manager);
}

CTKImageManagerIcon::~CTKImageManagerIcon() { Clear(); }

// Null once the set has let go of the icon, which a holder of a counted reference can outlive.
CTKImageManager* CTKImageManagerIcon::GetImageManager() const {
  return m_pIconSet ? m_pIconSet->GetImageManager() : nullptr;
}

CSize CTKImageManagerIcon::GetExtent() const { return m_arrImages[kNormal].GetExtent(); }

BOOL CTKImageManagerIcon::IsAlpha() const { return m_arrImages[kNormal].IsAlpha(); }

// The fallback is the normal slot itself and not a copy, so changing the returned handle changes
// the normal picture.
CTKImageHandle& CTKImageManagerIcon::GetHotImage() {
  return m_arrImages[kHot].IsEmpty() ? m_arrImages[kNormal] : m_arrImages[kHot];
}

// Falls back from checked to hot and from there to normal, so an icon with just a normal picture
// still answers. Pressed follows the same chain.
CTKImageHandle& CTKImageManagerIcon::GetCheckedImage() {
  return m_arrImages[kChecked].IsEmpty() ? GetHotImage() : m_arrImages[kChecked];
}

CTKImageHandle& CTKImageManagerIcon::GetPressedImage() {
  return m_arrImages[kPressed].IsEmpty() ? GetHotImage() : m_arrImages[kPressed];
}

// A disabled picture set by the caller wins over the generated one. With `generate` FALSE, or when
// generation fails, the handle returned can be empty and the caller must test it.
CTKImageHandle& CTKImageManagerIcon::GetDisabledImage(BOOL generate) {
  if (!m_arrImages[kDisabled].IsEmpty()) return m_arrImages[kDisabled];
  if (m_arrImages[kDisabledGenerated].IsEmpty() && generate) CreateDisabledImage();
  return m_arrImages[kDisabledGenerated];
}

// An icon that can't be faded shows its normal picture instead; the shadow getter has no such
// fallback and can return an empty handle.
CTKImageHandle& CTKImageManagerIcon::GetFadedImage() {
  if (m_arrImages[kFaded].IsEmpty()) CreateFadedImage();
  return m_arrImages[kFaded].IsEmpty() ? m_arrImages[kNormal] : m_arrImages[kFaded];
}

CTKImageHandle& CTKImageManagerIcon::GetShadowImage() {
  if (m_arrImages[kShadow].IsEmpty()) CreateShadowImage();
  return m_arrImages[kShadow];
}

CTKImageHandle& CTKImageManagerIcon::GetImage(int state) {
  switch (state) {
    case tkImageDisabled:
      return GetDisabledImage(TRUE);
    case tkImageHot:
      return GetHotImage();
    case tkImageChecked:
      return GetCheckedImage();
    case tkImagePressed:
      return GetPressedImage();
    default:
      return GetNormalImage();
  }
}

// Asks without generating anything, so FALSE does not mean that GetDisabledImage would come back
// empty.
BOOL CTKImageManagerIcon::HasDisabledImage() const {
  return !m_arrImages[kDisabled].IsEmpty() || !m_arrImages[kDisabledGenerated].IsEmpty();
}

void CTKImageManagerIcon::CreateFadedImage() {
  CTKImageHandle& normal = m_arrImages[kNormal];
  if (!normal.IsShareable()) return;
  Generate(
      normal, m_arrImages[kFaded],
      [](BYTE* p) {
        // Blends 30% white into the pixel. In premultiplied colour white equals alpha, hence 0.3 *
        // a: a channel of 100 at alpha 200 becomes about 60 + 70 = 130 and stays within alpha.
        int a = p[3];
        if (a == 0) return;
        for (int c = 0; c < 3; ++c) p[c] = TKClamp255(TKTrunc(0.3 * a + 0.7 * p[c]));
      },
      [](BYTE* p) {
        // The same blend for a pixel the mask marks opaque, where white is 255; black turns into
        // about 76.
        for (int c = 0; c < 3; ++c) p[c] = TKClamp255(TKTrunc(0.3 * 255 + 0.7 * p[c]));
      });
}

void CTKImageManagerIcon::CreateShadowImage() {
  if (!m_arrImages[kNormal].IsShareable()) return;
  // The colour is worked into the cached pixels, so a later change of colours shows only after
  // Refresh or ResetGeneratedImages.
  COLORREF base = GetColorManager()->GetColor(31);
  const int red = TKTrunc(GetRValue(base) * 0.75), green = TKTrunc(GetGValue(base) * 0.75),
            blue = TKTrunc(GetBValue(base) * 0.75);
  // The shape comes from the hot image, or the normal one without it, though the shareable test
  // above looks at the normal image.
  Generate(
      GetHotImage(), m_arrImages[kShadow],
      [=](BYTE* p) {
        // Only the pixel's alpha counts; its colour is replaced by the shadow colour,
        // premultiplied. With red 200 the shadow red is 150, and at alpha 128 it is stored as 128
        // * 150 / 255 = 75.
        int a = p[3];
        p[0] = static_cast<BYTE>(a * blue / 255);
        p[1] = static_cast<BYTE>(a * green / 255);
        p[2] = static_cast<BYTE>(a * red / 255);
      },
      [=](BYTE* p) {
        p[0] = static_cast<BYTE>(blue);
        p[1] = static_cast<BYTE>(green);
        p[2] = static_cast<BYTE>(red);
      });
}

void CTKImageManagerIcon::CreateDisabledImage(COLORREF light, COLORREF dark) {
  // An image already generated is kept even when other colours are passed; call Refresh first to
  // have it made again.
  if (!m_arrImages[kDisabledGenerated].IsEmpty()) return;
  // Both colours must be given for the two-colour rule; -1 for either one turns it off.
  const bool twoColor = light != static_cast<COLORREF>(-1) && dark != static_cast<COLORREF>(-1);
  Generate(
      m_arrImages[kNormal], m_arrImages[kDisabledGenerated],
      [=](BYTE* p) {
        int a = p[3];
        // A fully transparent pixel has no colour to recover, and the division below would be by
        // zero.
        if (a == 0) return;
        // Straight colour (clamped: a premultiplied channel never exceeds
        // alpha, but stored data may), the rule, premultiplied again.
        for (int c = 0; c < 3; ++c) p[c] = TKClamp255(p[c] * 255 / a);
        // The rule sees straight colour: a channel of 100 at alpha 128 arrives as 199, and if left
        // unchanged would go back as 99, the loss coming from integer division.
        TKDisablePixel(p, twoColor, light, dark);
        for (int c = 0; c < 3; ++c) p[c] = static_cast<BYTE>(p[c] * a / 255);
      },
      [=](BYTE* p) { TKDisablePixel(p, twoColor, light, dark); });
}

void CTKImageManagerIcon::Draw(CDC* pDC, CPoint pt, CTKImageHandle& image, CSize size, COLORREF, COLORREF, UINT) {
  if (!pDC) return;
  // A zero width means the icon's own width, and a zero height then keeps the proportions: a 16 x
  // 15 icon drawn 32 wide gets 15 * 32 / 16 = 30 rows. A height the caller gives is used as it is.
  // The colours and flags at the end of the parameter list have no effect.
  if (size.cx == 0) size.cx = m_nWidth;
  if (size.cy == 0 && m_nWidth != 0)
    size.cy = static_cast<int>(static_cast<UINT>(m_nHeight) * static_cast<UINT>(size.cx) / static_cast<UINT>(m_nWidth));
  image.Draw(pDC, pt, size, m_bDrawComposited);
}

void CTKImageManagerIcon::DrawMono(CDC* pDC, CPoint pt, CTKImageHandle& image, CSize size, COLORREF color) {
  // The size must be given here, as zero is not replaced by the icon's own as it is in Draw.
  if (!pDC || size.cx <= 0 || size.cy <= 0) return;
  HDC hdc = pDC->GetSafeHdc();
  // Both bitmaps match the target DC, and both must exist for anything to be painted.
  HBITMAP black = CreateCompatibleBitmap(hdc, size.cx, size.cy);
  HBITMAP white = CreateCompatibleBitmap(hdc, size.cx, size.cy);
  if (black && white) {
    // The image's own pixels are those it draws the same on black and on
    // white; the rest (its transparent part) stays as it is.
    CTKScopedBitmapDC onBlack(black, hdc);
    CTKScopedBitmapDC onWhite(white, hdc);
    const CRect rc(0, 0, size.cx, size.cy);
    FillRect(onBlack, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    FillRect(onWhite, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    image.Draw(CDC::FromHandle(onBlack), CPoint(0, 0), size, FALSE);
    image.Draw(CDC::FromHandle(onWhite), CPoint(0, 0), size, FALSE);
    // A half-transparent pixel comes out darker on black than on white and is therefore skipped,
    // so soft edges are not painted in the colour.
    for (int y = 0; y < size.cy; ++y)
      for (int x = 0; x < size.cx; ++x)
        if (GetPixel(onBlack, x, y) == GetPixel(onWhite, x, y)) SetPixelV(hdc, pt.x + x, pt.y + y, color);
  }
  // The two scoped DCs ended with the block above. That order matters because GDI does not delete
  // a bitmap still selected into a DC.
  if (black) DeleteObject(black);
  if (white) DeleteObject(white);
}

void CTKImageManagerIcon::SetImage(int slot, CTKImageHandle& image) {
  // The manager must be set before the copy, since CopyFrom looks at it to decide where the pixels
  // go.
  m_arrImages[slot].SetImageManager(GetImageManager());
  m_arrImages[slot].CopyFrom(image);
}

void CTKImageManagerIcon::SetNormalIcon(CTKImageHandle& image) {
  // A new normal picture makes hot, checked, pressed and disabled ones obsolete along with the
  // derived images, so set those states after it. `image` must not be one of this icon's other
  // slots, which are emptied before the copy.
  for (int i = 1; i < kImageCount; ++i) m_arrImages[i].Clear();
  SetImage(kNormal, image);
  CSize extent = m_arrImages[kNormal].GetExtent();
  // The icon takes the picture's real size, while its key in the set remains the width it was
  // stored under. If the copy left no extent, the former size stays.
  if (extent.cx || extent.cy) {
    m_nWidth = extent.cx;
    m_nHeight = extent.cy;
  }
  if (m_pIconSet) m_pIconSet->RefreshAll();
}

void CTKImageManagerIcon::SetDisabledIcon(CTKImageHandle& image) {
  SetImage(kDisabled, image);
  Refresh();
}

void CTKImageManagerIcon::SetHotIcon(CTKImageHandle& image) {
  SetImage(kHot, image);
  Refresh();
}

void CTKImageManagerIcon::SetCheckedIcon(CTKImageHandle& image) {
  SetImage(kChecked, image);
  Refresh();
}

void CTKImageManagerIcon::SetPressedIcon(CTKImageHandle& image) {
  SetImage(kPressed, image);
  Refresh();
}

// Drops only what can be generated again; pictures set by callers remain. A reference obtained
// earlier from a getter of these slots now names an empty handle.
void CTKImageManagerIcon::Refresh() {
  m_arrImages[kFaded].Clear();
  m_arrImages[kShadow].Clear();
  m_arrImages[kDisabledGenerated].Clear();
}

void CTKImageManagerIcon::Clear() {
  for (auto& image : m_arrImages) image.Clear();
}

// ---- CTKImageManagerIconSet ---------------------------------------------------------------------

CTKImageManagerIconSet::CTKImageManagerIconSet(UINT id, CTKImageManager* manager)
    : m_nID(id), m_pImageManager(manager) {}

CTKImageManagerIconSet::~CTKImageManagerIconSet() { RemoveAll(); }

CTKImageManagerIcon* CTKImageManagerIconSet::GetIcon(UINT width, BOOL nearest) {
  if (m_mapIcons.empty()) return nullptr;
  // Widths 0 and 1 are requests rather than sizes: 0 asks for the smallest icon and 1 for the
  // largest, even when an exact match was wanted.
  if (width == 0) return m_mapIcons.begin()->second.Get();
  if (width == 1) return m_mapIcons.rbegin()->second.Get();
  auto it = m_mapIcons.find(width);
  if (it != m_mapIcons.end()) return it->second.Get();
  if (!nearest) return nullptr;
  // Ascending widths: at equal distance the smaller width, met first, wins.
  CTKImageManagerIcon* best = nullptr;
  UINT bestDistance = 0;
  for (const auto& [w, icon] : m_mapIcons) {
    // The widths are unsigned, so the smaller is subtracted from the larger to avoid wrapping.
    // With icons of 16 and 32, a request for 24 is 8 away from both and gets 16.
    UINT distance = w > width ? w - width : width - w;
    if (!best || distance < bestDistance) {
      best = icon.Get();
      bestDistance = distance;
    }
  }
  return best;
}

CTKImageManagerIcon* CTKImageManagerIconSet::GetOrCreateIcon(UINT width) {
  auto it = m_mapIcons.find(width);
  if (it != m_mapIcons.end()) return it->second.Get();
  // The height of 15 is provisional: SetNormalIcon replaces it with the picture's own, but an icon
  // given just a hot or disabled picture keeps it.
  auto* icon = new CTKImageManagerIcon(m_nID, static_cast<int>(width), 15, this);
  m_mapIcons[width] = CTKRefPtr<CTKImageManagerIcon>::Adopt(icon);
  return icon;
}

void CTKImageManagerIconSet::SetIcon(CTKImageHandle& image, UINT width) {
  GetOrCreateIcon(width)->SetNormalIcon(image);
}
void CTKImageManagerIconSet::SetDisabledIcon(CTKImageHandle& image, UINT width) {
  GetOrCreateIcon(width)->SetDisabledIcon(image);
}
void CTKImageManagerIconSet::SetHotIcon(CTKImageHandle& image, UINT width) {
  GetOrCreateIcon(width)->SetHotIcon(image);
}
void CTKImageManagerIconSet::SetCheckedIcon(CTKImageHandle& image, UINT width) {
  GetOrCreateIcon(width)->SetCheckedIcon(image);
}
void CTKImageManagerIconSet::SetPressedIcon(CTKImageHandle& image, UINT width) {
  GetOrCreateIcon(width)->SetPressedIcon(image);
}

void CTKImageManagerIconSet::RemoveAll() {
  // The map is emptied before its icons are taken apart, so a look-up made meanwhile finds nothing
  // instead of a half-cleared icon.
  auto icons = std::move(m_mapIcons);
  m_mapIcons.clear();
  for (auto& [width, icon] : icons) {
    icon->Clear();
    // Someone else may still hold a reference to the icon; without this it would keep a pointer to
    // a set that can be gone.
    icon->m_pIconSet = nullptr;
    icon.Reset();
  }
}

void CTKImageManagerIconSet::RefreshAll() {
  for (auto& [width, icon] : m_mapIcons) icon->Refresh();
}

// ---- CTKImageManager ------------------------------------------------------------------------------

CTKImageManager::CTKImageManager() = default;

CTKImageManager::~CTKImageManager() { RemoveAll(); }

CTKImageManager* CTKImageManager::GetDefault() {
  // Made at the first call and destroyed at program exit, so callers must not delete it.
  static CTKImageManager manager;
  return &manager;
}

BOOL CTKImageManager::SetIcon(CTKImageHandle& image, UINT id, int width, int height, int state) {
  if (image.IsEmpty()) return FALSE;
  // Only when both are zero is the size taken from the image. An image without an extent can't be
  // stored that way, as there would be no width to file it under.
  if (width == 0 && height == 0) {
    CSize extent = image.GetExtent();
    width = extent.cx;
    height = extent.cy;
    if (width == 0 && height == 0) return FALSE;
  }
  // The height is no part of the key: a 16 x 16 picture replaces a 16 x 15 one of the same id and
  // state.
  UINT key = static_cast<UINT>(width);
  if (CTKImageManagerIconSet* set = GetIconSet(id)) {
    // Must be asked before storing, because the set's setters create the icon when it is missing
    // and Stored needs to know whether to remove it again.
    const bool newIcon = set->GetIcon(key, FALSE) == nullptr;
    switch (state) {
      case tkImageNormal:
        set->SetIcon(image, key);
        break;
      case tkImageDisabled:
        set->SetDisabledIcon(image, key);
        break;
      case tkImageHot:
        set->SetHotIcon(image, key);
        break;
      case tkImageChecked:
        set->SetCheckedIcon(image, key);
        break;
      case tkImagePressed:
        set->SetPressedIcon(image, key);
        break;
      default:
        break;
    }
    return Stored(set, key, state, newIcon, false);
  }
  // A set can only begin with a normal picture; for an unknown id the other states are refused.
  if (state != tkImageNormal) return FALSE;
  auto* set = new CTKImageManagerIconSet(id, this);
  m_mapIcons[id] = CTKRefPtr<CTKImageManagerIconSet>::Adopt(set);
  set->SetIcon(image, key);
  return Stored(set, key, state, true, true);
}

BOOL CTKImageManager::Stored(CTKImageManagerIconSet* set, UINT width, int state, bool newIcon, bool newSet) {
  CTKImageManagerIcon* icon = set->GetIcon(width, FALSE);
  // Indexed by state, so the order must follow the tkImage values from normal to pressed. The
  // range test below comes before the table is read.
  static const int kSlotOfState[] = {CTKImageManagerIcon::kNormal, CTKImageManagerIcon::kDisabled,
                                     CTKImageManagerIcon::kHot, CTKImageManagerIcon::kChecked,
                                     CTKImageManagerIcon::kPressed};
  if (icon && state >= tkImageNormal && state <= tkImagePressed && !icon->m_arrImages[kSlotOfState[state]].IsEmpty())
    return TRUE;
  // Nothing was stored: an icon or set made for it goes again, so no
  // look-up finds an empty icon.
  if (icon && newIcon) {
    // Detached as in RemoveAll, so that a reference held elsewhere is left with an empty icon that
    // points to no set. An icon that existed before the call stays, even if its picture could not
    // be replaced.
    icon->Clear();
    icon->m_pIconSet = nullptr;
    set->m_mapIcons.erase(width);
  }
  // Erasing can destroy the set, so callers must not touch `set` after this method returns.
  if (newSet && set->m_mapIcons.empty()) m_mapIcons.erase(set->GetID());
  return FALSE;
}

BOOL CTKImageManager::SetIcon(HICON icon, UINT id, CSize size, int state) {
  // The handle only wraps the icon and SetIcon copies it, so the caller still owns the HICON and
  // destroys it.
  CTKImageHandle image(icon, TRUE);
  return SetIcon(image, id, size.cx, size.cy, state);
}

BOOL CTKImageManager::SetIconFromResource(LPCTSTR name, UINT id, int width, int height, int state) {
  HMODULE module = nullptr;
  if (HRSRC group = FindResourceInModules(&module, name, RT_GROUP_ICON)) {
    HGLOBAL data = LoadResource(module, group);
    const BYTE* bytes = data ? static_cast<const BYTE*>(LockResource(data)) : nullptr;
    DWORD size = SizeofResource(module, group);
    // Once a group of that name exists the result is TRUE, whether or not an entry fitted or
    // loaded. Use HasIcon to learn if a picture arrived.
    if (!bytes || size < 6) return TRUE;
    WORD count = 0;
    std::memcpy(&count, bytes + 4, 2);
    // The directory has a 6-byte header and 14 bytes per entry. The loop takes an entry only if it
    // lies wholly inside the resource, so two entries need 34 bytes whatever the stored count
    // says.
    for (UINT i = 0; i < count && 6u + 14u * (i + 1) <= size; ++i) {
      const BYTE* entry = bytes + 6 + 14 * i;
      bool all = width == 0 && height == 0;
      // Sizes are stored in one byte with 0 for 256. Casting a requested 256 gives 0 too, so the
      // comparison works for that size as well.
      if (!all && (entry[0] != static_cast<BYTE>(width) || entry[1] != static_cast<BYTE>(height))) continue;
      int entryWidth = entry[0] ? entry[0] : 256, entryHeight = entry[1] ? entry[1] : 256;
      WORD entryId = 0;
      std::memcpy(&entryId, entry + 12, 2);
      CTKImageHandle image;
      // The entry's id names a single icon image, hence no group search. The first failure ends
      // the loop but keeps the icons stored so far; a later entry of the same width replaces an
      // earlier one.
      if (!image.LoadIconResource(module, MAKEINTRESOURCE(entryId), entryWidth, entryHeight, FALSE)) break;
      if (!SetIcon(image, id, entryWidth, entryHeight, state)) break;
    }
    return TRUE;
  }
  CTKImageHandle image;
  if (!image.LoadIconResource(name, width, height, FALSE)) return FALSE;
  return SetIcon(image, id, width, height, state);
}

BOOL CTKImageManager::SetIconFromResourceId(UINT resourceId, UINT id, int width, int height, int state) {
  return SetIconFromResource(MAKEINTRESOURCE(resourceId), id, width, height, state);
}

BOOL CTKImageManager::SetIconsFromIcoFile(LPCTSTR path, UINT id, CSize size, int state) {
  CFile file;
  if (!path || !file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return FALSE;
  int stored = 0;
  try {
    WORD header[3] = {};
    // The three words are a reserved one, the type, which is 1 for icons, and the number of
    // images.
    if (file.Read(header, 6) != 6 || header[1] != 1 || header[2] == 0) return FALSE;
    const UINT count = header[2];
    std::vector<BYTE> directory(static_cast<size_t>(count) * 16);
    if (file.Read(directory.data(), static_cast<UINT>(directory.size())) != directory.size()) return FALSE;
    const ULONGLONG length = file.GetLength();
    for (UINT i = 0; i < count; ++i) {
      const BYTE* entry = directory.data() + i * 16;
      bool all = size.cx == 0 && size.cy == 0;
      if (!all && (entry[0] != static_cast<BYTE>(size.cx) || entry[1] != static_cast<BYTE>(size.cy))) continue;
      int entryWidth = entry[0] ? entry[0] : 256, entryHeight = entry[1] ? entry[1] : 256;
      // File entries are 16 bytes long, two more than in a resource group, and give the image's
      // length at byte 8 and its file offset at byte 12.
      DWORD bytes = 0, offset = 0;
      std::memcpy(&bytes, entry + 8, 4);
      std::memcpy(&offset, entry + 12, 4);
      // The directory is not trusted: the image must lie inside the file.
      if (bytes < 8 || offset > length || bytes > length - offset) continue;
      std::vector<BYTE> image(bytes);
      // Images may lie in the file in another order than their entries, so each one is sought by
      // its own offset. A bad entry is skipped and the next one tried, unlike in the resource
      // loader.
      file.Seek(offset, CFile::begin);
      if (file.Read(image.data(), bytes) != bytes) continue;
      CTKImageHandle handle;
      if (handle.SetFromIconBits(image.data(), bytes, entryWidth, entryHeight) &&
          SetIcon(handle, id, entryWidth, entryHeight, state))
        ++stored;
    }
  } catch (CException* e) {
    // The framework throws exceptions by pointer, and the catcher must free them. Icons stored
    // before the failure remain and still count towards the result.
    e->Delete();
  }
  return stored > 0;
}

BOOL CTKImageManager::SetIconsFromImageList(CImageList* imageList, const UINT* ids, int count, int width, int height,
                                            int state) {
  if (!imageList || !imageList->GetSafeHandle()) return FALSE;
  HIMAGELIST list = imageList->GetSafeHandle();
  const int images = ImageList_GetImageCount(list);
  // With neither ids nor a count, all images are taken and their index serves as the command id.
  if (count == 0 && !ids) count = images;
  if (width == 0 && height == 0 && count > 0) ImageList_GetIconSize(list, &width, &height);
  const bool oneToOne = count == images;
  int k = 0;
  for (int i = 0; i < count; ++i) {
    if (ids && !oneToOne && (ids[i] == 0 || ids[i] == kSkipId)) continue;
    HICON icon = ImageList_GetIcon(list, k, ILD_NORMAL);
    // Also reached when there are more ids to fill than images. The icons stored up to then stay
    // registered despite the FALSE.
    if (!icon) return FALSE;
    CTKImageHandle image(icon, TRUE);
    SetIcon(image, ids ? ids[i] : static_cast<UINT>(i), width, height, state);
    // ImageList_GetIcon makes a new icon at each call. The handle above does not own it, and
    // SetIcon has made its copy by now.
    DestroyIcon(icon);
    ++k;
  }
  return TRUE;
}

BOOL CTKImageManager::SetIconsFromBitmap(HBITMAP bitmap, const UINT* ids, int count, int width, int height, int state,
                                         BOOL alpha) {
  BITMAP bm{};
  if (!bitmap || !::GetObject(bitmap, sizeof(bm), &bm)) return FALSE;
  const int stripWidth = bm.bmWidth, stripHeight = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
  // If ids come with a count of 0, the array must have an entry for each piece that fits: four for
  // a strip 64 wide and pieces of 16.
  if (!ResolveStripSize(stripWidth, stripHeight, &count, &width, &height)) return FALSE;
  // The icons share the strip's pixels; each is made when first needed.
  std::shared_ptr<CTKImageStrip> strip;
  if (!alpha) {
    CImageList list;
    if (!list.Create(width, height, ILC_MASK | ILC_COLOR24, 0, 1)) return FALSE;
    COLORREF mask = m_clrMask;
    if (mask == static_cast<COLORREF>(-1)) {
      // Without a mask colour the top left pixel is taken as the transparent one. The DC lives
      // only in this block because a bitmap can be selected into just one DC at a time, and the
      // image list needs it next.
      CTKScopedBitmapDC mem(bitmap);
      mask = GetPixel(mem, 0, 0);
    }
    if (ImageList_AddMasked(list, bitmap, mask) < 0) return FALSE;
    // Detach passes the list to the strip, so `list` no longer destroys it on leaving the block.
    strip = CTKImageStrip::FromImageList(list.Detach());
    if (!strip) return FALSE;
    // As SetIconsFromImageList: ids of 0 or kSkipId take no image unless
    // there is one id for every image.
    const int images = strip->GetCount();
    if (count == 0 && !ids) count = images;
    const bool oneToOne = count == images;
    int k = 0;
    for (int i = 0; i < count; ++i) {
      if (ids && !oneToOne && (ids[i] == 0 || ids[i] == kSkipId)) continue;
      // Surplus ids make this path fail after the earlier icons were stored, while StoreAlphaStrip
      // quietly stops at the last piece.
      if (k >= images) return FALSE;
      CTKImageHandle image;
      image.SetFromStrip(strip, k);
      SetIcon(image, ids ? ids[i] : static_cast<UINT>(i), width, height, state);
      ++k;
    }
    return TRUE;
  }
  // An alpha strip must divide evenly: 64 by 16 passes, 70 by 16 leaves 6 pixels over and is
  // refused. The pieces then take their size from the strip, not from `height`.
  if (stripWidth % width != 0) return FALSE;
  strip = CTKImageStrip::FromAlphaBitmap(bitmap, width);
  if (!strip) return FALSE;
  StoreAlphaStrip(*this, strip, ids, count, state);
  return TRUE;
}

BOOL CTKImageManager::SetIconsFromBitmap(CBitmap* bitmap, const UINT* ids, int count, CSize size, int state,
                                         BOOL alpha) {
  return bitmap ? SetIconsFromBitmap(static_cast<HBITMAP>(bitmap->GetSafeHandle()), ids, count, size.cx, size.cy, state,
                                     alpha)
                : FALSE;
}

BOOL CTKImageManager::SetIconsFromBitmapName(LPCTSTR name, const UINT* ids, int count, int width, int height,
                                             int state) {
  // A PNG picture with an alpha channel is registered from its header and
  // decoded when its first icon is made; the rest are decoded at once.
  const BYTE* png = nullptr;
  DWORD pngSize = 0;
  if (FindPngStrip(name, &png, &pngSize)) {
    CTKGraphicBitmapPng::Header header;
    // As the PNG loader: under ten bytes or a header it refuses is no picture.
    if (pngSize < 10 || !CTKGraphicBitmapPng::ReadHeader(png, pngSize, &header)) return FALSE;
    // A PNG without alpha goes on to the bitmap path below, where the mask colour decides what is
    // transparent.
    if (header.alpha) {
      if (!ResolveStripSize(header.width, header.height, &count, &width, &height) || header.width % width != 0)
        return FALSE;
      std::shared_ptr<CTKImageStrip> strip =
          CTKImageStrip::FromPng(png, pngSize, header.width, header.height, width, PictureName(name));
      if (!strip) return FALSE;
      StoreAlphaStrip(*this, strip, ids, count, state);
      return TRUE;
    }
  }
  BOOL alpha = FALSE;
  HBITMAP bitmap = LoadBitmapResource(name, &alpha);
  if (!bitmap) return FALSE;
  BOOL ok = SetIconsFromBitmap(bitmap, ids, count, width, height, state, alpha);
  // The loaded bitmap belongs to this method and is deleted whether or not the icons were stored.
  DeleteObject(bitmap);
  return ok;
}

BOOL CTKImageManager::SetIconsFromBitmapResource(UINT resourceId, const UINT* ids, int count, int width, int height,
                                                 int state) {
  return SetIconsFromBitmapName(MAKEINTRESOURCE(resourceId), ids, count, width, height, state);
}

BOOL CTKImageManager::SetIconsFromToolBar(UINT toolBarId, UINT bitmapId, int state) {
  if (toolBarId == 0 || bitmapId == 0) return FALSE;
  HMODULE module = nullptr;
  HRSRC res = FindResourceInModules(&module, MAKEINTRESOURCE(toolBarId), MAKEINTRESOURCE(241));
  if (!res) return FALSE;
  HGLOBAL data = LoadResource(module, res);
  const void* bytes = data ? LockResource(data) : nullptr;
  pv::ToolBarTemplate toolBar;
  if (!bytes || !pv::DecodeToolBarResource(bytes, SizeofResource(module, res), &toolBar)) return FALSE;
  std::vector<UINT> ids;
  // Zero items are separators, which have no picture in the bitmap, so they must not use up a
  // piece.
  for (WORD item : toolBar.ids)
    if (item) ids.push_back(item);
  if (ids.empty()) return FALSE;
  // With no size given, the piece width is the bitmap's width shared by the buttons: 80 pixels for
  // 5 buttons makes 16 each. The bitmap must therefore hold exactly one picture per button.
  return SetIconsFromBitmapResource(bitmapId, ids.data(), static_cast<int>(ids.size()), 0, 0, state);
}

// Takes the nearest width if the exact one is missing, so the icon returned may need scaling. Null
// means that the id has no icons.
CTKImageManagerIcon* CTKImageManager::LookupIcon(UINT id, int width) {
  CTKImageManagerIconSet* set = GetIconSet(id);
  return set ? set->GetIcon(static_cast<UINT>(width), TRUE) : nullptr;
}

BOOL CTKImageManager::HasIcon(UINT id, int width) {
  CTKImageManagerIconSet* set = GetIconSet(id);
  // Asks for the exact width, except that 0 and 1 match as soon as the set has an icon at all.
  return set && set->GetIcon(static_cast<UINT>(width), FALSE) ? TRUE : FALSE;
}

CTKImageManagerIconSet* CTKImageManager::GetIconSet(UINT id) const {
  auto it = m_mapIcons.find(id);
  return it == m_mapIcons.end() ? nullptr : it->second.Get();
}

COLORREF CTKImageManager::SetMaskColor(COLORREF color) {
  // The old colour is returned so that a caller can restore it. The new one affects only strips
  // without alpha registered from now on; -1 brings back the corner pixel.
  COLORREF old = m_clrMask;
  m_clrMask = color;
  return old;
}

void CTKImageManager::ResetGeneratedImages() {
  // Call this when the colours change, since shadows keep the colour they were made with. They are
  // made again at the next request.
  for (auto& [id, set] : m_mapIcons) set->RefreshAll();
}

void CTKImageManager::RemoveAll() {
  auto sets = std::move(m_mapIcons);
  m_mapIcons.clear();
  // Icons go before the sheets below, because their handles may hold slots that point into a
  // sheet. Deleting the sheets first would leave those handles to release slots in freed memory.
  for (auto& [id, set] : sets) {
    set->RemoveAll();
    set.Reset();
  }
  for (auto& [key, sheet] : m_mapResources) delete sheet;
  m_mapResources.clear();
}

CTKImageManagerResource* CTKImageManager::GetResource(int width, int height) {
  // Height in the upper and width in the lower 16 bits: 16 x 15 gives 0x000F0010. Both must fit
  // into 16 bits, or different sizes would share a key.
  DWORD key = (static_cast<DWORD>(height) << 16) | (static_cast<DWORD>(width) & 0xFFFF);
  auto it = m_mapResources.find(key);
  if (it != m_mapResources.end()) return it->second;
  // Made at the first request for the size and owned by the manager, so callers keep the pointer
  // no longer than until RemoveAll.
  auto* sheet = new CTKImageManagerResource(this, CSize(width, height));
  m_mapResources[key] = sheet;
  return sheet;
}

BOOL CTKImageManager::IsDrawMirrored(HDC hdc) const {
  // Mode 1 mirrors always, mode 2 follows the layout of the target DC, and other values never
  // mirror.
  return m_nDrawMirrored == 1 || (m_nDrawMirrored == 2 && TKIsContextRTL(hdc));
}
