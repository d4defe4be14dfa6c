// Image handles and the shared image sheets.
#include "toolkit/common/imagehandle.h"

#include <algorithm>
#include <cstring>

#include "platform/framework/afxgdi.h"
#include "platform/gdi/wingdi.h"
#include "platform/system/resources.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/imagepixels.h"
#include "toolkit/common/imagestrip.h"
#include "toolkit/common/lockguard.h"
#include "toolkit/common/modulehandle.h"
#include "toolkit/common/resourcemanager.h"

// ---- CTKImageHandle ---------------------------------------------------------------------------

CTKImageHandle::CTKImageHandle(HICON icon, BOOL shareable) : m_hIcon(icon), m_bUseResources(shareable) { UpdateSize(); }

// Unlike SetBitmap, this neither sets m_bOwn nor records any bits, so the first use that needs
// premultiplied pixels makes a copy in GetBitmapBits.
CTKImageHandle::CTKImageHandle(HBITMAP bitmap) : m_hBitmap(bitmap) { UpdateSize(); }

// A sheet slot decides the size first, then an icon, then a bitmap. With none of them, or when
// GetObject fails, the previous size stays.
void CTKImageHandle::UpdateSize() {
  if (m_pRInfo && m_pRInfo->pResource) {
    CSize size = m_pRInfo->pResource->GetImageSize();
    m_nWidth = size.cx;
    m_nHeight = size.cy;
  } else if (m_hIcon) {
    CSize size = CTKImageManager::GetIconSize(m_hIcon);
    m_nWidth = size.cx;
    m_nHeight = size.cy;
  } else if (m_hBitmap) {
    BITMAP bm{};
    if (::GetObject(m_hBitmap, sizeof(bm), &bm)) {
      m_nWidth = bm.bmWidth;
      m_nHeight = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
    }
  }
}

// Takes ownership of the icon. Clear runs first and destroys an owned icon, so the caller must not
// pass the one this handle already owns.
void CTKImageHandle::SetIcon(HICON icon) {
  Clear();
  m_hIcon = icon;
  m_bOwn = TRUE;
  UpdateSize();
}

// Takes ownership of the bitmap. Non-null premultipliedBits promise that its pixels are already
// premultiplied; null means straight alpha, which GetBitmapBits converts when needed.
void CTKImageHandle::SetBitmap(HBITMAP bitmap, LPBYTE premultipliedBits) {
  Clear();
  m_hBitmap = bitmap;
  m_pBits = bitmap ? premultipliedBits : nullptr;
  m_bOwn = TRUE;
  UpdateSize();
}

// Only refers to the piece: no icon or bitmap exists until Realize asks the strip for it. A null
// strip or an index out of range leaves the handle empty.
void CTKImageHandle::SetFromStrip(std::shared_ptr<CTKImageStrip> strip, int index) {
  Clear();
  if (!strip || index < 0 || index >= strip->GetCount()) return;
  m_nWidth = strip->GetPieceSize().cx;
  m_nHeight = strip->GetPieceSize().cy;
  m_pStrip = std::move(strip);
  m_nStripIndex = index;
  m_bOwn = TRUE;
}

// Turns a strip reference into a sheet slot or a private icon or bitmap. Without a strip it does
// nothing, so callers may repeat it. If the strip can't make the piece, the handle ends up empty
// although its size remains.
void CTKImageHandle::Realize() {
  if (!m_pStrip) return;
  // The local reference keeps the strip alive through both attempts, while the handle already
  // stops counting as a strip's piece.
  const std::shared_ptr<CTKImageStrip> strip = std::move(m_pStrip);
  m_pStrip.reset();
  const int index = m_nStripIndex;
  m_nStripIndex = -1;
  m_bOwn = TRUE;
  if (m_pImageManager && m_pImageManager->m_bUseResources && m_bUseResources) {
    // Into the sheet of its size, as a copy made at once would have gone;
    // an alpha piece comes premultiplied, as the sheet holds it.
    CTKImageHandle piece;
    if (strip->MakePiece(index, piece, strip->IsAlpha())) {
      CTKImageManagerResource* sheet = m_pImageManager->GetResource(m_nWidth, m_nHeight);
      m_pRInfo = sheet ? sheet->Add(piece) : nullptr;
      if (m_pRInfo) return;
    }
  }
  // Kept privately (also when the sheet is full): the piece itself.
  CTKImageHandle piece;
  if (!strip->MakePiece(index, piece, false)) return;
  // The handles move from the local piece to this one. Clearing its fields and m_bOwn leaves them
  // a single owner.
  m_hIcon = piece.m_hIcon;
  m_hBitmap = piece.m_hBitmap;
  m_pBits = piece.m_pBits;
  piece.m_hIcon = nullptr;
  piece.m_hBitmap = nullptr;
  piece.m_pBits = nullptr;
  piece.m_bOwn = FALSE;
}

// The image sources count before the size, because Clear drops the sources but leaves the width
// and height as they were.
BOOL CTKImageHandle::IsEmpty() const {
  return (!m_hIcon && !m_hBitmap && !m_pRInfo && !m_pStrip) || (m_nWidth == 0 && m_nHeight == 0);
}

// A private bitmap counts as alpha whatever its pixels hold, while a private icon answers false
// even if it has an alpha channel.
BOOL CTKImageHandle::IsAlpha() const {
  return m_hBitmap || (m_pRInfo && m_pRInfo->bAlpha) || (m_pStrip && m_pStrip->IsAlpha());
}

// Null for an image that lives in a sheet slot, since that has no icon of its own.
HICON CTKImageHandle::GetIcon() const {
  RealizeForReading();
  return m_hIcon;
}

TK_IMAGERESOURCE_INFO* CTKImageHandle::GetResourceInfo() const {
  RealizeForReading();
  return m_pRInfo;
}

// An image in a sheet has no bitmap of its own. The answer then comes from the sheet, and the
// slot's rcImage tells where the image lies in it.
HBITMAP CTKImageHandle::GetBitmap() const {
  RealizeForReading();
  if (m_pRInfo && m_pRInfo->pResource) return m_pRInfo->pResource->GetColorBitmap();
  return m_hBitmap;
}

// Returns premultiplied rows, bottom-up as Add copies them, or null for an icon or a sheet slot. A
// straight-alpha bitmap is replaced by a premultiplied copy, so a handle obtained earlier from
// GetBitmap may no longer exist afterwards.
LPBYTE CTKImageHandle::GetBitmapBits() {
  Realize();
  if (!m_hBitmap) return nullptr;
  if (m_pBits) return m_pBits;
  LPBYTE bits = nullptr;
  HBITMAP copy = CTKImageManager::PreMultiplyAlphaBitmap(m_hBitmap, nullptr, &bits);
  if (!copy) return nullptr;
  // The copy is made before Clear because Clear may delete the bitmap it is made from. On failure
  // the handle keeps its old image.
  Clear();
  m_hBitmap = copy;
  m_pBits = bits;
  m_bOwn = TRUE;
  UpdateSize();
  return m_pBits;
}

// Owned objects are destroyed and a slot goes back to its sheet; borrowed ones are merely
// forgotten. The size is not reset.
void CTKImageHandle::Clear() {
  if (m_bOwn) {
    if (m_hIcon) DestroyIcon(m_hIcon);
    if (m_hBitmap) DeleteObject(m_hBitmap);
    if (m_pRInfo && m_pRInfo->pResource) m_pRInfo->pResource->FreeImage(m_pRInfo);
  }
  m_hIcon = nullptr;
  m_hBitmap = nullptr;
  m_pBits = nullptr;
  m_pRInfo = nullptr;
  m_pStrip.reset();
  m_nStripIndex = -1;
  m_bOwn = FALSE;
}

// Makes an icon, a bitmap or, from a slot, whichever of the two the slot holds. It neither clears
// this handle first nor handles a strip, so CopyFrom calls Clear and Realize beforehand.
void CTKImageHandle::CopyPrivate(CTKImageHandle& source) {
  if (source.m_hIcon) {
    m_hIcon = CopyIcon(source.m_hIcon);
  } else if (source.m_hBitmap) {
    LPBYTE bits = nullptr;
    m_hBitmap = CTKImageManager::CopyAlphaBitmap(source.m_hBitmap, &bits);
    // The bits are recorded only if the source's were: non-null m_pBits means premultiplied, and a
    // copy of straight alpha must still be converted later.
    m_pBits = m_hBitmap && source.m_pBits ? bits : nullptr;
  } else if (source.m_pRInfo && source.m_pRInfo->pResource) {
    source.m_pRInfo->pResource->ExtractImage(source.m_pRInfo, *this);
  }
}

// The target's manager and both sides' m_bUseResources decide between a shared sheet and a private
// copy. The source is not const: it may be realized here, and Add may premultiply its bitmap.
void CTKImageHandle::CopyFrom(CTKImageHandle& source) {
  if (&source == this) return;
  bool toSheet = m_pImageManager && !source.IsEmpty() && m_pImageManager->m_bUseResources && source.m_bUseResources;
  if (source.m_pStrip) {
    if (toSheet) {
      // A strip's piece bound for a sheet stays the strip's until needed.
      std::shared_ptr<CTKImageStrip> strip = source.m_pStrip;
      const int index = source.m_nStripIndex;
      Clear();
      m_pStrip = std::move(strip);
      m_nStripIndex = index;
      m_bUseResources = source.m_bUseResources;
      m_nWidth = source.m_nWidth;
      m_nHeight = source.m_nHeight;
      m_bOwn = TRUE;
      return;
    }
    // A private copy needs real pixels, so the source itself is realized and keeps the result for
    // later copies.
    source.Realize();
  }
  Clear();
  if (!toSheet) {
    CopyPrivate(source);
  } else {
    CTKImageManagerResource* sheet = m_pImageManager->GetResource(source.m_nWidth, source.m_nHeight);
    if (source.m_pRInfo) {
      // Add accepts only a handle with an icon or bitmap, so an image that is already in a slot is
      // first extracted into a temporary. Its size is set by hand because CopyPrivate does not
      // always do so and Add compares it.
      CTKImageHandle temporary;
      temporary.CopyPrivate(source);
      temporary.m_nWidth = source.m_nWidth;
      temporary.m_nHeight = source.m_nHeight;
      temporary.m_bOwn = TRUE;
      m_pRInfo = sheet ? sheet->Add(temporary) : nullptr;
    } else {
      m_pRInfo = sheet ? sheet->Add(source) : nullptr;
    }
    // A full sheet (or one out of memory) must not lose the image: it is
    // kept privately instead.
    if (!m_pRInfo) CopyPrivate(source);
  }
  m_bUseResources = source.m_bUseResources;
  m_nWidth = source.m_nWidth;
  m_nHeight = source.m_nHeight;
  m_bOwn = TRUE;
}

// Realize comes before the branches because it decides whether a strip's piece becomes a slot, a
// bitmap or an icon.
void CTKImageHandle::Draw(CDC* pDC, CPoint pt, CSize size, BOOL composited) {
  if (!pDC || IsEmpty()) return;
  Realize();
  HDC hdc = pDC->GetSafeHdc();
  if (m_pRInfo && m_pRInfo->pResource) {
    m_pRInfo->pResource->Draw(pDC, m_pRInfo, pt, size, composited);
  } else if (m_hBitmap) {
    // Called for its effect on m_hBitmap: afterwards that is the premultiplied bitmap which the
    // blend below uses.
    if (!GetBitmapBits()) return;
    // Only unscaled heights are cut, as one target row then equals one source row. With a height
    // of 16 and pt.y of -5, 11 rows are drawn at y 0, starting from source row 5.
    if (pt.y < 0 && size.cy == m_nHeight) {
      // Rows above the DC's origin are cut off rather than handed to the blend.
      if (pt.y + m_nHeight <= 0) return;
      CTKImageManager::AlphaBlendBitmap(hdc, m_hBitmap, pt.x, 0, size.cx, pt.y + m_nHeight, 0, -pt.y, m_nWidth,
                                        pt.y + m_nHeight);
    } else {
      CTKImageManager::AlphaBlendBitmap(hdc, m_hBitmap, pt.x, pt.y, size.cx, size.cy, 0, 0, m_nWidth, m_nHeight);
    }
  } else if (m_hIcon) {
    CTKImageManager* manager = m_pImageManager ? m_pImageManager : CTKImageManager::GetDefault();
    int x = pt.x, cx = size.cx;
    // Mirroring starts at the far edge and runs backwards: x 10 with cx 16 becomes x 26 with cx
    // -16.
    if (manager->IsDrawMirrored(hdc)) {
      x += cx;
      cx = -cx;
    }
    if (composited) CTKImageManager::AlphaDrawIcon(hdc, x, pt.y, cx, size.cy, m_hIcon);
    else if (cx < 0)
      CTKImageManager::AlphaDrawIcon(hdc, x, pt.y, cx, size.cy, m_hIcon);  // the platform draws no mirrored icons
    else DrawIconEx(hdc, x, pt.y, m_hIcon, cx, size.cy, 0, nullptr, DI_NORMAL);
  }
}

// Takes the bytes of one icon resource. 32-bit uncompressed images are copied straight into a
// bitmap with their stored size; PNG data and other depths go to the platform, which alone uses
// width and height. On failure the handle stays empty.
BOOL CTKImageHandle::SetFromIconBits(const BYTE* bytes, DWORD size, int width, int height) {
  Clear();
  static const BYTE kPng[4] = {0x89, 'P', 'N', 'G'};
  if (!bytes || size < sizeof(BITMAPINFOHEADER)) return FALSE;
  BITMAPINFOHEADER header{};
  std::memcpy(&header, bytes, sizeof(header));
  if (std::memcmp(bytes, kPng, 4) != 0 && header.biSize == sizeof(BITMAPINFOHEADER) && header.biBitCount == 32) {
    // An icon's header counts the colour rows and the mask rows together: a 32 by 32 icon stores a
    // biHeight of 64, which gives h = 32.
    int w = header.biWidth, h = header.biHeight / 2;  // colour rows; the mask follows
    if (w <= 0 || w > 0x7FFF || h <= 0 || h > 0x7FFF || header.biPlanes != 1 || header.biCompression != BI_RGB)
      return FALSE;
    // Computed in 64 bits: at the limit of 0x7FFF by 0x7FFF it reaches 4,294,705,156, more than an
    // int holds. The subtraction below can't wrap, as size was checked against the header.
    uint64_t bytesNeeded = static_cast<uint64_t>(w) * h * 4;
    if (bytesNeeded > size - sizeof(BITMAPINFOHEADER)) return FALSE;
    LPBYTE bits = nullptr;
    HBITMAP bitmap = CTKImageManager::CreateDIB32(nullptr, w, h, &bits);  // bottom-up, as stored
    if (!bitmap) return FALSE;
    std::memcpy(bits, bytes + sizeof(BITMAPINFOHEADER), static_cast<size_t>(bytesNeeded));
    SetBitmap(bitmap);  // straight alpha: premultiplied on first use
  } else {
    HICON icon = CreateIconFromResourceEx(bytes, size, TRUE, 0x30000, width, height, 0);
    if (!icon) return FALSE;
    SetIcon(icon);
  }
  return !IsEmpty();
}

namespace {

// A resource that can't be loaded or locked passes null bytes on, which SetFromIconBits answers
// with FALSE after clearing the handle.
BOOL ReadIconResource(CTKImageHandle* handle, HMODULE module, LPCTSTR name, int width, int height) {
  HRSRC res = FindResource(module, name, RT_ICON);
  if (!res) return FALSE;
  HGLOBAL data = LoadResource(module, res);
  const BYTE* bytes = data ? static_cast<const BYTE*>(LockResource(data)) : nullptr;
  return handle->SetFromIconBits(bytes, SizeofResource(module, res), width, height);
}

}  // namespace

// With useGroup, a group of that name is binding: if no entry of the wanted size loads, the answer
// is FALSE. The name is tried as a single icon only when there is no such group.
BOOL CTKImageHandle::LoadIconResource(HMODULE module, LPCTSTR name, int width, int height, BOOL useGroup) {
  Clear();
  if (useGroup) {
    if (HRSRC group = FindResource(module, name, RT_GROUP_ICON)) {
      HGLOBAL data = LoadResource(module, group);
      const BYTE* bytes = data ? static_cast<const BYTE*>(LockResource(data)) : nullptr;
      DWORD size = SizeofResource(module, group);
      if (!bytes || size < 6) return FALSE;
      WORD count = 0;
      std::memcpy(&count, bytes + 4, 2);
      // The group is a 6-byte header, with the count at offset 4, followed by 14-byte entries: 3
      // entries need at least 48 bytes.
      if (6u + 14u * count > size) return FALSE;
      // Runs from the last entry to the first, so among several of the same size the last one that
      // loads wins.
      for (int i = count - 1; i >= 0; --i) {
        const BYTE* entry = bytes + 6 + 14 * i;
        // The directory stores each side in one byte. A requested 256 becomes 0 by the cast, which
        // is how the format writes 256.
        if (entry[0] != static_cast<BYTE>(width) || entry[1] != static_cast<BYTE>(height)) continue;
        WORD id = 0;
        std::memcpy(&id, entry + 12, 2);
        if (ReadIconResource(this, module, MAKEINTRESOURCE(id), width, height)) return TRUE;
      }
      return FALSE;
    }
  }
  return ReadIconResource(this, module, name, width, height);
}

// Finds the module by group name first, then by single icon. If neither exists it returns before
// any Clear, so the handle keeps its old image.
BOOL CTKImageHandle::LoadIconResource(LPCTSTR name, int width, int height, BOOL useGroup) {
  HMODULE module = nullptr;
  if (!FindResourceInModules(&module, name, RT_GROUP_ICON) && !FindResourceInModules(&module, name, RT_ICON))
    return FALSE;
  return LoadIconResource(module, name, width, height, useGroup);
}

// ---- CTKImageManagerResource --------------------------------------------------------------------

CTKImageManagerResource::CBitmapDC::CBitmapDC() { m_hDC = CreateCompatibleDC(nullptr); }

// The original bitmap goes back into the DC before the DC is deleted, so no sheet bitmap is still
// selected at that moment.
CTKImageManagerResource::CBitmapDC::~CBitmapDC() {
  SetBitmap(nullptr);
  if (m_hDC) DeleteDC(m_hDC);
}

// Null puts the original bitmap back. GDI can't delete a selected bitmap or select it into a
// second DC, so the sheet's methods pass null when they finish drawing and before they replace a
// bitmap.
void CTKImageManagerResource::CBitmapDC::SetBitmap(HBITMAP bitmap) {
  if (!m_hDC) return;
  if (!bitmap) {
    if (m_hOldBitmap) SelectObject(m_hDC, m_hOldBitmap);
    m_hOldBitmap = nullptr;
    return;
  }
  HGDIOBJ old = SelectObject(m_hDC, bitmap);
  // Only the first selection returns the DC's original bitmap; later ones return a sheet bitmap,
  // which must not overwrite it.
  if (!m_hOldBitmap) m_hOldBitmap = old;
}

CTKImageManagerResource::CTKImageManagerResource(CTKImageManager* manager, CSize imageSize)
    : m_pImageManager(manager), m_nImageWidth(imageSize.cx), m_nImageHeight(imageSize.cy) {}

// Every slot is deleted with the sheet, so handles must have given up their slots by then.
CTKImageManagerResource::~CTKImageManagerResource() {
  CTKLockGuard lock(m_cs);
  Clear();
}

// Drops the bitmaps and all slots, used ones included. The sheet can be filled again afterwards,
// as AllocImage then starts from slot 0 and Grow makes new bitmaps.
void CTKImageManagerResource::Clear() {
  m_dc.SetBitmap(nullptr);
  for (auto* slot : m_arrUsed) delete slot;
  for (auto* slot : m_arrFree) delete slot;
  m_arrUsed.clear();
  m_arrFree.clear();
  if (m_hbmImage) DeleteObject(m_hbmImage);
  if (m_hbmMask) DeleteObject(m_hbmMask);
  m_hbmImage = m_hbmMask = nullptr;
  m_pBits = nullptr;
  m_nAllocWidth = 0;
  m_nCapacity = 0;
  m_sizeSheet = CSize(0, 0);
}

// At least one slot, even if the image is wider than kMaxSheetWidth; the inner max keeps a zero
// width from dividing by zero.
int CTKImageManagerResource::SlotsPerRow() const { return std::max(1, kMaxSheetWidth / std::max(1, m_nImageWidth)); }

// 0 for an empty or oversized image makes Grow fail and Add return null, and the callers then keep
// the image privately.
int CTKImageManagerResource::MaxSlots() const {
  if (m_nImageWidth <= 0 || m_nImageHeight <= 0 || m_nImageWidth > kMaxSheetSide || m_nImageHeight > kMaxSheetSide)
    return 0;
  const int slots = SlotsPerRow() * (kMaxSheetSide / m_nImageHeight);
  return m_nSlotLimitForTesting > 0 ? std::min(slots, m_nSlotLimitForTesting) : slots;
}

// Up to one row the sheet is only as wide as its slots; beyond that it has full rows. With 10
// slots per row, a capacity of 16 gives (16 + 9) / 10 = 2 rows.
CSize CTKImageManagerResource::SheetSizeFor(int capacity) const {
  const int perRow = SlotsPerRow();
  if (capacity <= perRow) return CSize(capacity * m_nImageWidth, m_nImageHeight);
  return CSize(perRow * m_nImageWidth, (capacity + perRow - 1) / perRow * m_nImageHeight);
}

// Capacity goes 4, 8, 16 and so on up to MaxSlots; with a limit of 10 it goes 4, 8, 10. Slots per
// row don't depend on the capacity, so existing rcImage rectangles stay valid, whereas the bitmaps
// and m_pBits are replaced.
BOOL CTKImageManagerResource::Grow() {
  const int limit = MaxSlots();
  if (m_nCapacity >= limit) return FALSE;
  // Doubling keeps the copies of a growing sheet linear in its images.
  const int capacity = std::min(limit, std::max(4, m_nCapacity * 2));
  const CSize size = SheetSizeFor(capacity);
  LPBYTE bits = nullptr;
  HBITMAP image = CTKImageManager::CreateDIB32(nullptr, size.cx, -size.cy, &bits);  // top-down
  // Only masked images use the mask: a sheet of alpha images has none.
  HBITMAP mask = m_hbmMask ? CreateBitmap(size.cx, size.cy, 1, 1, nullptr) : nullptr;
  // Nothing has been changed yet, so the old sheet goes on working when either bitmap can't be
  // made.
  if (!image || (m_hbmMask && !mask)) {
    if (image) DeleteObject(image);
    if (mask) DeleteObject(mask);
    return FALSE;
  }
  // The old bitmaps must be out of m_dc: the mask is selected into another DC below, and both are
  // deleted.
  m_dc.SetBitmap(nullptr);
  if (m_hbmImage) {
    // GDI may still hold batched drawing, which has to reach the old pixels before they are read
    // directly.
    GdiFlush();
    // Both top-down: the old sheet lands at the new one's top left, so every
    // slot keeps its rectangle.
    for (int r = 0; r < m_sizeSheet.cy; ++r)
      std::memcpy(bits + static_cast<size_t>(r) * size.cx * 4, m_pBits + static_cast<size_t>(r) * m_sizeSheet.cx * 4,
                  static_cast<size_t>(m_sizeSheet.cx) * 4);
    if (m_hbmMask) {
      CTKScopedBitmapDC from(m_hbmMask), to(mask);
      BitBlt(to, 0, 0, m_sizeSheet.cx, m_sizeSheet.cy, from, 0, 0, SRCCOPY);
      DeleteObject(m_hbmMask);
    }
    DeleteObject(m_hbmImage);
  }
  m_hbmImage = image;
  m_hbmMask = mask;
  m_pBits = bits;
  m_nCapacity = capacity;
  m_sizeSheet = size;
  return TRUE;
}

// Reuses a free slot or takes the next unused position, growing the sheet if needed. The pixels of
// the slot are not cleared; Add overwrites them. The caller holds m_cs.
TK_IMAGERESOURCE_INFO* CTKImageManagerResource::AllocImage() {
  if (!m_arrFree.empty()) {  // last freed, first reused
    TK_IMAGERESOURCE_INFO* slot = m_arrFree.back();
    m_arrFree.pop_back();
    m_arrUsed.push_back(slot);
    return slot;
  }
  if (m_nImageWidth <= 0 || m_nImageHeight <= 0) return nullptr;
  // m_nAllocWidth is the summed width of all slots made so far, used and free: 48 with 16-pixel
  // images means that the next index is 3.
  const int index = m_nAllocWidth / m_nImageWidth;
  if (index >= m_nCapacity && !Grow()) return nullptr;
  const int perRow = SlotsPerRow();
  const int x = index % perRow * m_nImageWidth, y = index / perRow * m_nImageHeight;
  auto* slot = new TK_IMAGERESOURCE_INFO;
  slot->rcImage = CRect(x, y, x + m_nImageWidth, y + m_nImageHeight);
  slot->pResource = this;
  m_arrUsed.push_back(slot);
  m_nAllocWidth += m_nImageWidth;
  return slot;
}

// Copies an icon or bitmap of exactly the sheet's image size into a slot; the caller keeps its
// image. Null means that the image doesn't fit, has no icon or bitmap, or that the sheet is full
// or out of memory.
TK_IMAGERESOURCE_INFO* CTKImageManagerResource::Add(CTKImageHandle& image) {
  CTKLockGuard lock(m_cs);
  if (image.IsEmpty() || image.m_nWidth != m_nImageWidth || image.m_nHeight != m_nImageHeight ||
      (!image.m_hIcon && !image.m_hBitmap))
    return nullptr;
  // Comes before any use of the sheet's bitmaps or m_pBits, since it may grow the sheet and
  // replace them.
  TK_IMAGERESOURCE_INFO* slot = AllocImage();
  if (!slot) return nullptr;
  const int w = m_nImageWidth, h = m_nImageHeight, x = slot->rcImage.left, y = slot->rcImage.top;
  // Copies the bottom-up rows of an image into the slot of the top-down
  // sheet: memory row r is image row h - 1 - r.
  auto copyRows = [&](const BYTE* src) {
    GdiFlush();
    // For a slot at y 16 with h 16, the first source row goes to sheet row 31, the slot's last.
    for (int r = 0; r < h; ++r)
      std::memcpy(m_pBits + (static_cast<size_t>(y + h - 1 - r) * m_sizeSheet.cx + x) * 4,
                  src + static_cast<size_t>(r) * w * 4, static_cast<size_t>(w) * 4);
  };
  if (image.m_hIcon) {
    // Stays false if the icon has no alpha or premultiplying fails; the icon then goes in as a
    // masked image.
    bool alphaDone = false;
    if (CTKImageManager::IsAlphaIcon(image.m_hIcon)) {
      ICONINFO info{};
      if (GetIconInfo(image.m_hIcon, &info)) {
        LPBYTE bits = nullptr;
        HBITMAP premultiplied = CTKImageManager::PreMultiplyAlphaBitmap(info.hbmColor, nullptr, &bits);
        if (premultiplied) {
          copyRows(bits);  // bottom-up like the sheet
          DeleteObject(premultiplied);
          alphaDone = true;
        }
        // GetIconInfo hands out new bitmaps that the caller has to delete.
        if (info.hbmColor) DeleteObject(info.hbmColor);
        if (info.hbmMask) DeleteObject(info.hbmMask);
      }
    }
    // The sheet's first masked image makes its mask.
    if (!alphaDone && !m_hbmMask) m_hbmMask = CreateBitmap(m_sizeSheet.cx, m_sizeSheet.cy, 1, 1, nullptr);
    if (alphaDone) {
      slot->bAlpha = TRUE;
    } else if (!m_hbmMask) {
      FreeImage(slot);
      return nullptr;
    } else {
      // Colour plane: the icon on black; mask plane: its mask (white is transparent).
      CRect rc(x, y, x + w, y + h);
      m_dc.SetBitmap(m_hbmImage);
      // The colour must be black wherever the mask is white, because DrawMasked combines it by XOR
      // and black leaves the target unchanged there.
      FillRect(m_dc.GetSafeHdc(), &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      DrawIconEx(m_dc.GetSafeHdc(), x, y, image.m_hIcon, w, h, 0, nullptr, DI_NORMAL);
      m_dc.SetBitmap(m_hbmMask);
      FillRect(m_dc.GetSafeHdc(), &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      DrawIconEx(m_dc.GetSafeHdc(), x, y, image.m_hIcon, w, h, 0, nullptr, DI_MASK);
      m_dc.SetBitmap(nullptr);
      slot->bAlpha = FALSE;
    }
  } else {
    LPBYTE bits = image.GetBitmapBits();
    if (!bits) {
      FreeImage(slot);
      return nullptr;
    }
    copyRows(bits);
    slot->bAlpha = TRUE;
  }
  return slot;
}

// A slot that isn't in the used list is ignored. Add calls this while it holds m_cs, so the lock
// is taken twice by one thread.
void CTKImageManagerResource::FreeImage(TK_IMAGERESOURCE_INFO* slot) {
  CTKLockGuard lock(m_cs);
  auto it = std::find(m_arrUsed.begin(), m_arrUsed.end(), slot);
  if (it == m_arrUsed.end()) return;
  m_arrUsed.erase(it);
  m_arrFree.push_back(slot);
  // Once all slots made are free, the sheet gives up its bitmaps: 3 free slots of width 16 match
  // an m_nAllocWidth of 48. The slot just freed is deleted too.
  if (m_nImageWidth * static_cast<int>(m_arrFree.size()) == m_nAllocWidth) Clear();
}

// The reverse of Add: an alpha slot becomes a premultiplied bitmap, a masked one an icon. The
// handle owns the result, and on failure it stays empty.
void CTKImageManagerResource::ExtractImage(TK_IMAGERESOURCE_INFO* slot, CTKImageHandle& handle) {
  CTKLockGuard lock(m_cs);
  handle.Clear();
  if (!slot || !m_pBits) return;
  const int w = m_nImageWidth, h = m_nImageHeight, x = slot->rcImage.left, y = slot->rcImage.top;
  LPBYTE bits = nullptr;
  HBITMAP color = CTKImageManager::CreateDIB32(nullptr, w, h, &bits);  // bottom-up
  if (!color) return;
  GdiFlush();
  // Memory row r of the image is row h - 1 - r of the top-down slot.
  for (int r = 0; r < h; ++r)
    std::memcpy(bits + static_cast<size_t>(r) * w * 4,
                m_pBits + (static_cast<size_t>(y + h - 1 - r) * m_sizeSheet.cx + x) * 4, static_cast<size_t>(w) * 4);
  if (slot->bAlpha) {
    handle.SetBitmap(color, bits);
    return;
  }
  HBITMAP mask = CreateBitmap(w, h, 1, 1, nullptr);
  if (mask) {
    CTKScopedBitmapDC from(m_hbmMask), to(mask);
    BitBlt(to, 0, 0, w, h, from, x, y, SRCCOPY);
  }
  // CreateIconIndirect copies both bitmaps, so they are deleted whether or not it succeeds.
  ICONINFO info{TRUE, 0, 0, mask, color};
  HICON icon = mask ? CreateIconIndirect(&info) : nullptr;
  DeleteObject(color);
  if (mask) DeleteObject(mask);
  if (icon) handle.SetIcon(icon);
}

// AND with the mask keeps the target where the mask is white and blackens it where the mask is
// black; XOR with the colour plane then fills only the blackened pixels.
void CTKImageManagerResource::DrawMasked(HDC hdc, TK_IMAGERESOURCE_INFO* slot, CPoint pt, CSize size) {
  int x = pt.x, cx = size.cx;
  if (m_pImageManager && m_pImageManager->IsDrawMirrored(hdc)) {
    // With x 10 and cx 16, drawing starts at 25 and covers 25 down to 10.
    x += cx - 1;  // a negative width covers the pixels from the start point backwards
    cx = -cx;
  }
  const CRect& rc = slot->rcImage;
  // A monochrome source takes the target DC's colours: 0 bits become the text colour, 1 bits the
  // background. Black and white are therefore needed here, and the caller's colours are restored
  // at the end.
  COLORREF oldBk = SetBkColor(hdc, RGB(255, 255, 255));
  COLORREF oldText = SetTextColor(hdc, RGB(0, 0, 0));
  SetBkColor(m_dc.GetSafeHdc(), RGB(255, 255, 255));
  SetTextColor(m_dc.GetSafeHdc(), RGB(0, 0, 0));
  m_dc.SetBitmap(m_hbmMask);
  StretchBlt(hdc, x, pt.y, cx, size.cy, m_dc.GetSafeHdc(), rc.left, rc.top, rc.Width(), rc.Height(), SRCAND);
  m_dc.SetBitmap(m_hbmImage);
  StretchBlt(hdc, x, pt.y, cx, size.cy, m_dc.GetSafeHdc(), rc.left, rc.top, rc.Width(), rc.Height(), SRCINVERT);
  m_dc.SetBitmap(nullptr);
  SetBkColor(hdc, oldBk);
  SetTextColor(hdc, oldText);
}

// Alpha slots are blended whether or not the target is composited; that flag only chooses how a
// masked slot is drawn.
void CTKImageManagerResource::Draw(CDC* pDC, TK_IMAGERESOURCE_INFO* slot, CPoint pt, CSize size, BOOL composited) {
  CTKLockGuard lock(m_cs);
  if (!pDC || !slot || !m_hbmImage) return;
  HDC hdc = pDC->GetSafeHdc();
  if (slot->bAlpha) {
    m_dc.SetBitmap(m_hbmImage);
    CTKImageManager::GetDefault()->AlphaBlend(hdc, CRect(pt.x, pt.y, pt.x + size.cx, pt.y + size.cy), m_dc.GetSafeHdc(),
                                              slot->rcImage);
    m_dc.SetBitmap(nullptr);
    return;
  }
  // This mode drops pixels when shrinking instead of mixing neighbours, so a scaled mask stays
  // purely black and white.
  SetStretchBltMode(hdc, COLORONCOLOR);
  if (composited) DrawComposited(pDC, slot, pt, size);
  else DrawMasked(hdc, slot, pt, size);
}

// Scales mask and colour into 32-bit buffers, builds an alpha channel from the mask and blends the
// result. If either buffer can't be made, nothing is drawn.
void CTKImageManagerResource::DrawComposited(CDC* pDC, TK_IMAGERESOURCE_INFO* slot, CPoint pt, CSize size) {
  if (!pDC || !slot || size.cx <= 0 || size.cy <= 0) return;
  // Two top-down buffers: memory row y is row y. The platform's bitwise
  // raster operations give opaque pixels, so the colour plane is combined
  // with the mask here rather than by an inverting copy.
  LPBYTE maskBits = nullptr, colorBits = nullptr;
  HBITMAP maskBuffer = CTKImageManager::CreateDIB32(nullptr, size.cx, -size.cy, &maskBits);
  HBITMAP colorBuffer = CTKImageManager::CreateDIB32(nullptr, size.cx, -size.cy, &colorBits);
  if (maskBuffer && colorBuffer) {
    CTKScopedBitmapDC maskDC(maskBuffer), colorDC(colorBuffer);
    SetStretchBltMode(maskDC, COLORONCOLOR);
    SetStretchBltMode(colorDC, COLORONCOLOR);
    SetBkColor(maskDC, RGB(255, 255, 255));
    SetTextColor(maskDC, RGB(0, 0, 0));
    const CRect& rc = slot->rcImage;
    m_dc.SetBitmap(m_hbmMask);
    StretchBlt(maskDC, 0, 0, size.cx, size.cy, m_dc.GetSafeHdc(), rc.left, rc.top, rc.Width(), rc.Height(), SRCCOPY);
    m_dc.SetBitmap(m_hbmImage);
    StretchBlt(colorDC, 0, 0, size.cx, size.cy, m_dc.GetSafeHdc(), rc.left, rc.top, rc.Width(), rc.Height(), SRCCOPY);
    m_dc.SetBitmap(nullptr);
    // The stretched pixels must be in the buffers before the loop reads them through memory.
    GdiFlush();
    // Opaque colour where the mask is black, transparent elsewhere.
    auto* mask = reinterpret_cast<const uint32_t*>(maskBits);
    auto* color = reinterpret_cast<uint32_t*>(colorBits);
    // With a black mask pixel, 0x00336699 becomes 0xFF336699. Full opacity makes premultiplied and
    // straight colour the same, and 0 is fully transparent, so the result is ready for the blend.
    for (size_t i = 0; i < static_cast<size_t>(size.cx) * size.cy; ++i)
      color[i] = (mask[i] & 0x00FFFFFFu) == 0 ? (color[i] | 0xFF000000u) : 0;
    CTKImageManager::GetDefault()->AlphaBlend(pDC->GetSafeHdc(), CRect(pt, size), colorDC,
                                              CRect(0, 0, size.cx, size.cy));
  }
  if (maskBuffer) DeleteObject(maskBuffer);
  if (colorBuffer) DeleteObject(colorBuffer);
}
