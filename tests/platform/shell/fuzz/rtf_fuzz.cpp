// Fuzz target for the rich-text services' reading of RTF: any bytes are
// streamed in as RTF, the text read back and laid out into a small bitmap,
// as a reminder pop-up or a detail view would show it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/gdi/wingdi.h"
#include "platform/shell/shellapi.h"
#include "platform/system/modules.h"
#include "tests/platform/shell/richtext_host.h"

namespace {

struct Services {
  pvtest::Host host;
  ITextServices* ts = nullptr;
  HDC dc = nullptr;
  Services() {
    pv::shell::RegisterModules();
    HMODULE m = LoadLibraryW(u"RICHED20.DLL");
    auto create = pv::ProcAs<HRESULT(IUnknown*, ITextHost*, IUnknown**)>(GetProcAddress(m, "CreateTextServices"));
    IUnknown* unk = nullptr;
    if (create(nullptr, &host, &unk) == S_OK && unk) {
      unk->QueryInterface(IID_ITextServices, reinterpret_cast<void**>(&ts));
      unk->Release();
    }
    FreeLibrary(m);
    dc = CreateCompatibleDC(nullptr);
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = 200;
    bmi.bmiHeader.biHeight = -100;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    SelectObject(dc, CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Services services;  // made once: the module and its fonts are the program's for its life
  if (!services.ts) __builtin_trap();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  pvtest::Memory mem{&bytes};
  EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&mem), 0, &pvtest::ReadMemory};
  LRESULT read = 0;
  services.ts->TxSendMessage(EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&es), &read);
  BSTR text = nullptr;
  services.ts->TxGetText(&text);
  if (text) SysFreeString(text);
  services.ts->TxSendMessage(EM_SETEVENTMASK, 0, ENM_REQUESTRESIZE, nullptr);
  RECTL bounds{0, 0, 180, 90};
  services.ts->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, services.dc, nullptr, &bounds, nullptr, nullptr, nullptr,
                      0, 0);
  return 0;
}
