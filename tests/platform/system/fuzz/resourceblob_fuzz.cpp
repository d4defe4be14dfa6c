// libFuzzer target for the readers of resource blobs a package file may
// hold: menu and dialog templates, toolbar and dialog-initialisation data,
// string-table blocks. The first byte picks the reader. Whatever decodes
// must encode and decode again to the same bytes (the layouts are read
// whole or refused); a string block answers LoadString within itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/system/resources.h"

namespace {

// One string block (ids 0-15) whose bytes are swapped for each input.
std::vector<unsigned char> g_block;
pv::ResourceEntry g_entry{nullptr, 6 /* RT_STRING */, nullptr, 1, 0, nullptr, 0};
pv::ResourceSet g_set{u"pvresourceblobfuzz", &g_entry, 1};

template <class T, class Decode, class Encode>
void RoundTrip(const std::vector<BYTE>& body, Decode decode, Encode encode) {
  T first;
  if (!decode(body.empty() ? nullptr : body.data(), static_cast<DWORD>(body.size()), &first)) return;
  const std::vector<BYTE> bytes = encode(first);
  T second;
  if (!decode(bytes.data(), static_cast<DWORD>(bytes.size()), &second)) std::abort();
  if (encode(second) != bytes) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // Exactly the input's bytes, so a read past them is a read past the allocation.
  std::vector<BYTE> body(data + 1, data + size);
  body.shrink_to_fit();
  switch (data[0] % 5) {
    case 0:
      RoundTrip<pv::MenuTemplate>(body, pv::DecodeMenuResource, pv::EncodeMenuResource);
      break;
    case 1:
      RoundTrip<pv::DialogTemplate>(body, pv::DecodeDialogResource, pv::EncodeDialogResource);
      break;
    case 2: {
      pv::ToolBarTemplate toolbar;
      pv::DecodeToolBarResource(body.empty() ? nullptr : body.data(), static_cast<DWORD>(body.size()), &toolbar);
      break;
    }
    case 3:
      RoundTrip<std::vector<pv::DialogInitEntry>>(body, pv::DecodeDialogInitResource, pv::EncodeDialogInitResource);
      break;
    default: {
      g_block.assign(body.begin(), body.end());
      g_block.shrink_to_fit();
      g_entry.data = g_block.empty() ? nullptr : g_block.data();
      g_entry.size = static_cast<DWORD>(g_block.size());
      static HMODULE module = pv::RegisterResourceSet(&g_set);
      for (UINT id = 0; id < 16; ++id) {
        WCHAR text[8];
        const int got = LoadStringW(module, id, text, 8);
        if (got < 0 || got > 7 || text[got] != 0) std::abort();
        const WCHAR* whole = nullptr;  // a pointer to the text itself, which must lie in the block
        const int length = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&whole), 0);
        if (length > 0) {
          const auto* begin = reinterpret_cast<const unsigned char*>(whole);
          if (begin < g_block.data() || begin + 2 * length > g_block.data() + g_block.size()) std::abort();
        }
      }
      break;
    }
  }
  return 0;
}
