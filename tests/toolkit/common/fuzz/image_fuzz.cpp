// libFuzzer target for the image readers that take untrusted bytes: PNG
// decoding (from a file object and, as a theme image, from a module's
// memory), the PNG header reader and a PNG strip registered from its header
// and decoded when its icons are drawn, .ico images, packed-DIB bitmap
// resources and the image manager's stored form. The first byte picks the
// reader.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/base/archive.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/framework/afxgdi.h"
#include "platform/gdi/wingdi.h"
#include "platform/system/resources.h"
#include "toolkit/common/graphicbitmappng.h"
#include "toolkit/common/imagehandle.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/resourceimages.h"
#include "toolkit/common/resourcemanager.h"

namespace {

// One bitmap resource whose bytes are swapped for each input.
std::vector<unsigned char> g_bitmap;
pv::ResourceEntry g_entry{nullptr, 2, u"FUZZ", 0, 0, nullptr, 0};
pv::ResourceSet g_set{u"tkimagefuzz", &g_entry, 1};
// One PNG resource, read by a theme image straight from the module's bytes.
std::vector<unsigned char> g_png;
pv::ResourceEntry g_pngEntry{u"PNG", 0, u"FUZZ", 0, 0, nullptr, 0};
pv::ResourceSet g_pngSet{u"tkimagefuzzpng", &g_pngEntry, 1};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t kind = data[0] % 4;
  std::vector<BYTE> body(data + 1, data + size);
  switch (kind) {
    case 0: {
      CMemFile file(body.data(), static_cast<UINT>(body.size()));
      CTKGraphicBitmapPng png;
      const BOOL fromFile = png.LoadFromCFile(&file);
      // The same bytes as a package's PNG picture, decoded in memory.
      g_png.assign(body.begin(), body.end());
      g_png.shrink_to_fit();
      g_pngEntry.data = g_png.empty() ? nullptr : g_png.data();
      g_pngEntry.size = static_cast<DWORD>(g_png.size());
      static HMODULE pngModule = pv::RegisterResourceSet(&g_pngSet);
      CTKResourceImage image(nullptr);
      const BOOL inMemory = image.LoadFromModule(pngModule, u"FUZZ");
      // Read from a file or from memory, PNG bytes decode alike (memory
      // takes its own way for plain pictures); a theme image's rows run
      // bottom-up, opaque where the picture has no alpha.
      if (body.size() >= 10 && body[0] == 0x89 && body[1] == 'P' && body[2] == 'N' && body[3] == 'G') {
        if (fromFile != inMemory) __builtin_trap();
        if (fromFile) {
          BITMAP bm{};
          png.GetBitmap(&bm);
          const CSize extent = image.GetExtent();
          if (bm.bmWidth != extent.cx || bm.bmHeight != extent.cy || png.IsAlpha() != image.IsAlpha())
            __builtin_trap();
          BITMAPINFO bi{};
          bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), bm.bmWidth, -bm.bmHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
          const size_t row = static_cast<size_t>(bm.bmWidth) * 4;
          std::vector<BYTE> bits(row * bm.bmHeight);
          if (GetDIBits(nullptr, static_cast<HBITMAP>(png.GetSafeHandle()), 0, bm.bmHeight, bits.data(), &bi,
                        DIB_RGB_COLORS) != bm.bmHeight)
            __builtin_trap();
          const std::vector<BYTE>& kept = image.GetBits();
          for (int y = 0; y < bm.bmHeight; ++y)
            for (size_t i = 0; i < row; ++i) {
              const BYTE want = (i % 4 == 3 && !png.IsAlpha()) ? 255 : bits[y * row + i];
              if (kept[(bm.bmHeight - 1 - y) * row + i] != want) __builtin_trap();
            }
        }
      }
      CTKGraphicBitmapPng::Header header;
      CTKGraphicBitmapPng::ReadHeader(body.data(), body.size(), &header);
      // As a strip of command icons: registered from its header, then every
      // icon drawn (decoding the strip) and the disabled ones generated.
      const HMODULE old = TKGetResourceModule();
      TKSetResourceModule(pngModule);
      {
        CTKImageManager manager;
        static const UINT kIds[] = {1, 2, 3, 4};
        if (manager.SetIconsFromBitmapName(u"FUZZ", kIds, 4, 0, 0)) {
          HDC dc = CreateCompatibleDC(nullptr);
          LPBYTE bits = nullptr;
          HBITMAP surface = CTKImageManager::CreateDIB32(nullptr, 64, 64, &bits);
          HGDIOBJ before = SelectObject(dc, surface);
          for (const auto& [id, set] : manager.GetIconSets())
            for (const auto& [width, icon] : set->GetIcons()) {
              icon->DrawNormalAt(CDC::FromHandle(dc), CPoint(0, 0));
              icon->Draw(CDC::FromHandle(dc), CPoint(0, 0), icon->GetDisabledImage());
            }
          SelectObject(dc, before);
          DeleteObject(surface);
          DeleteDC(dc);
        }
      }
      TKSetResourceModule(old);
      break;
    }
    case 1: {
      CTKImageHandle handle;
      handle.SetFromIconBits(body.data(), static_cast<DWORD>(body.size()), 16, 16);
      handle.GetBitmapBits();
      break;
    }
    case 2: {
      g_bitmap.assign(body.begin(), body.end());
      g_bitmap.shrink_to_fit();
      g_entry.data = g_bitmap.data();
      g_entry.size = static_cast<DWORD>(g_bitmap.size());
      static HMODULE module = pv::RegisterResourceSet(&g_set);
      BOOL alpha = FALSE;
      if (HBITMAP bitmap = CTKImageManager::LoadBitmapFromModule(module, u"FUZZ", &alpha)) DeleteObject(bitmap);
      break;
    }
    default: {
      CMemFile file(body.data(), static_cast<UINT>(body.size()));
      CArchive ar(&file, CArchive::load);
      CTKImageManager manager;
      try {
        manager.Serialize(ar);
      } catch (CException* e) {
        e->Delete();
      }
      break;
    }
  }
  return 0;
}
