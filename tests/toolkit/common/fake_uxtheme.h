// A test-only visual-styles module: registered under the system library's
// name, answering from a state the test sets. Remove() takes every entry
// point away again (the module then behaves as one without any of them).
#pragma once

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/gdi/wingdi.h"
#include "platform/system/modules.h"
#include "toolkit/common/winthemewrapper.h"

namespace tk_test {

// One DrawThemeBackground call, by the class its theme was opened for.
struct FakeThemeDraw {
  std::u16string cls;
  int part = 0;
  int state = 0;
  RECT rect{};
};

// A property of a class's part in a state.
using FakeThemeKey = std::tuple<std::u16string, int, int, int>;

struct FakeUxThemeState {
  bool active = true;
  bool appThemed = true;
  std::u16string fileName;
  std::u16string colorName;
  std::vector<std::u16string> classes{u"TREEVIEW", u"SCROLLBAR", u"BUTTON",
                                      // the tab rows' native colours
                                      u"TAB", u"TOOLBAR"};
  // Answers of GetThemeColor and GetThemeInt by (class, part, state,
  // property); a property not listed answers the defaults below (a colour
  // only for TMT_BORDERCOLOR), GetThemeSysBool by its id (else TRUE).
  std::map<FakeThemeKey, COLORREF> colors;
  std::map<FakeThemeKey, int> ints;
  std::map<int, BOOL> sysBools;
  COLORREF borderColor = RGB(1, 2, 3);
  int defaultInt = 7;
  std::vector<std::u16string> opened;
  int closed = 0;
  std::vector<HTHEME> handles;                // handles given out, in order
  std::vector<std::u16string> handleClasses;  // the class of each handle
  std::vector<FakeThemeDraw> drawn;           // every background drawn, in order
  // Set, GetThemeInt fails for a property not listed in ints.
  bool onlyListedInts = false;
  // Backgrounds of these (class, part) fail to draw and are not recorded.
  std::set<std::pair<std::u16string, int>> failingParts;
};

inline FakeUxThemeState& FakeState() {
  static FakeUxThemeState state;
  return state;
}

inline HTHEME FakeOpenThemeData(HWND, LPCWSTR classList) {
  auto& s = FakeState();
  std::u16string name = classList ? classList : u"";
  s.opened.push_back(name);
  for (const auto& c : s.classes) {
    if (c == name) {
      auto handle = reinterpret_cast<HTHEME>(static_cast<INT_PTR>(0x1000 + s.opened.size()));
      s.handles.push_back(handle);
      s.handleClasses.push_back(name);
      return handle;
    }
  }
  return nullptr;
}
// The class a handle was opened for; empty for one this module never gave.
inline std::u16string FakeThemeClass(HTHEME theme) {
  const auto& s = FakeState();
  for (size_t i = 0; i < s.handles.size(); ++i)
    if (s.handles[i] == theme) return s.handleClasses[i];
  return {};
}

inline HRESULT FakeCloseThemeData(HTHEME) {
  ++FakeState().closed;
  return S_OK;
}
inline HRESULT FakeDrawThemeBackground(HTHEME theme, HDC, int part, int state, const RECT* rect, const RECT*) {
  if (!theme) return E_INVALIDARG;
  if (FakeState().failingParts.count({FakeThemeClass(theme), part})) return E_FAIL;
  FakeState().drawn.push_back(FakeThemeDraw{FakeThemeClass(theme), part, state, rect ? *rect : RECT{}});
  return S_OK;
}
inline HRESULT FakeDrawThemeTextEx(HTHEME, HDC, int, int, LPCWSTR, int, DWORD, RECT*, const DTTOPTS*) { return S_OK; }
inline HRESULT FakeGetThemeColor(HTHEME theme, int part, int state, int property, COLORREF* color) {
  if (!theme) return E_FAIL;
  const auto& s = FakeState();
  if (auto it = s.colors.find(FakeThemeKey{FakeThemeClass(theme), part, state, property}); it != s.colors.end()) {
    *color = it->second;
    return S_OK;
  }
  if (property != TMT_BORDERCOLOR) return E_FAIL;
  *color = s.borderColor;
  return S_OK;
}
inline HRESULT FakeGetThemeInt(HTHEME theme, int part, int state, int property, int* value) {
  const auto& s = FakeState();
  auto it = s.ints.find(FakeThemeKey{FakeThemeClass(theme), part, state, property});
  if (it == s.ints.end() && s.onlyListedInts) return E_FAIL;
  *value = it != s.ints.end() ? it->second : s.defaultInt;
  return S_OK;
}
inline HRESULT FakeGetThemePartSize(HTHEME, HDC, int, int, const RECT*, THEMESIZE, SIZE* size) {
  *size = SIZE{13, 17};
  return S_OK;
}
inline BOOL FakeGetThemeSysBool(HTHEME, int boolId) {
  const auto& s = FakeState();
  auto it = s.sysBools.find(boolId);
  return it != s.sysBools.end() ? it->second : TRUE;
}
inline HRESULT FakeGetCurrentThemeName(LPWSTR file, int fileSize, LPWSTR color, int colorSize, LPWSTR, int) {
  auto& s = FakeState();
  if (s.fileName.empty()) return E_FAIL;
  auto copy = [](LPWSTR out, int size, const std::u16string& text) {
    int n = std::min<int>(size - 1, static_cast<int>(text.size()));
    std::memcpy(out, text.data(), sizeof(char16_t) * static_cast<size_t>(n));
    out[n] = 0;
  };
  copy(file, fileSize, s.fileName);
  copy(color, colorSize, s.colorName);
  return S_OK;
}
inline BOOL FakeIsAppThemed() { return FakeState().appThemed; }
inline BOOL FakeIsThemeActive() { return FakeState().active; }
inline HPAINTBUFFER FakeBeginBufferedPaint(HDC, const RECT*, BP_BUFFERFORMAT, BP_PAINTPARAMS*, HDC* dc) {
  if (dc) *dc = nullptr;
  return reinterpret_cast<HPAINTBUFFER>(static_cast<INT_PTR>(0x77));
}
inline HRESULT FakeEndBufferedPaint(HPAINTBUFFER, BOOL) { return S_OK; }

struct FakeUxTheme {
  // Registers (once) and loads the module, offers every entry point and
  // resets the state and the wrapper's shared tables.
  static void Install(const FakeUxThemeState& state = FakeUxThemeState()) {
    FakeState() = state;
    HMODULE m = Module();
    pv::AddModuleFunction(m, "OpenThemeData", &FakeOpenThemeData);
    pv::AddModuleFunction(m, "CloseThemeData", &FakeCloseThemeData);
    pv::AddModuleFunction(m, "DrawThemeBackground", &FakeDrawThemeBackground);
    pv::AddModuleFunction(m, "DrawThemeTextEx", &FakeDrawThemeTextEx);
    pv::AddModuleFunction(m, "GetThemeColor", &FakeGetThemeColor);
    pv::AddModuleFunction(m, "GetThemeInt", &FakeGetThemeInt);
    pv::AddModuleFunction(m, "GetThemePartSize", &FakeGetThemePartSize);
    pv::AddModuleFunction(m, "GetThemeSysBool", &FakeGetThemeSysBool);
    pv::AddModuleFunction(m, "GetCurrentThemeName", &FakeGetCurrentThemeName);
    pv::AddModuleFunction(m, "IsAppThemed", &FakeIsAppThemed);
    pv::AddModuleFunction(m, "IsThemeActive", &FakeIsThemeActive);
    pv::AddModuleFunction(m, "BeginBufferedPaint", &FakeBeginBufferedPaint);
    pv::AddModuleFunction(m, "EndBufferedPaint", &FakeEndBufferedPaint);
    CTKWinThemeWrapper::ResetSharedTables();
  }
  // Takes every entry point away (when the module was ever registered).
  static void Remove() {
    if (registered()) {
      HMODULE m = Module();
      for (const char* name :
           {"OpenThemeData", "CloseThemeData", "DrawThemeBackground", "DrawThemeTextEx", "GetThemeColor", "GetThemeInt",
            "GetThemePartSize", "GetThemeSysBool", "GetCurrentThemeName", "IsAppThemed", "IsThemeActive",
            "BeginBufferedPaint", "EndBufferedPaint"})
        pv::AddModuleExport(m, name, nullptr);
    }
    CTKWinThemeWrapper::ResetSharedTables();
  }

 private:
  static bool& registered() {
    static bool value = false;
    return value;
  }
  static HMODULE Module() {
    static HMODULE module = [] {
      HMODULE m = pv::RegisterBuiltinModule(u"uxtheme");
      ::LoadLibraryW(u"uxtheme.dll");  // loaded for the rest of the run, as the system keeps it
      return m;
    }();
    registered() = true;
    return module;
  }
};

// ---- glass text: buffered paint and DrawThemeTextEx that draw ----
// FakeGlassText::Install() (after FakeUxTheme::Install) replaces the
// module's buffered paint with one that hands out a real top-down buffer in
// the target's coordinates, and its DrawThemeTextEx with one that writes
// the text into the DC it is given (in crText when DTT_TEXTCOLOR is set)
// and records the call. The classes "GLOBALS" (glass text) and "STATUS"
// (the status bar's gripper) are listed by the tests that theme them.

struct FakeThemeText {
  std::u16string cls;
  std::u16string text;
  DWORD format = 0;
  RECT rect{};
  bool bHasOptions = false;
  DTTOPTS options{};
  HDC hdc = nullptr;
  HGDIOBJ font = nullptr;  // the font selected in that DC
};

struct FakeBufferedPaint {
  HDC target = nullptr;
  RECT rect{};
  BP_BUFFERFORMAT format = BPBF_COMPATIBLEBITMAP;
  bool bParams = false;
  HDC paintDC = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ oldBitmap = nullptr;
  bool bEnded = false;
  bool bUpdated = false;
};

struct FakeGlassTextState {
  std::vector<FakeThemeText> texts;
  std::vector<FakeBufferedPaint> buffers;  // every buffer begun, in order
};

inline FakeGlassTextState& FakeGlassState() {
  static FakeGlassTextState state;
  return state;
}

inline HRESULT FakeDrawThemeTextExDrawing(HTHEME theme, HDC hdc, int, int, LPCWSTR text, int length, DWORD format,
                                          RECT* rect, const DTTOPTS* options) {
  if (!theme || !hdc || !text || !rect) return E_INVALIDARG;
  FakeThemeText call;
  call.cls = FakeThemeClass(theme);
  call.text = length < 0 ? std::u16string(text) : std::u16string(text, static_cast<size_t>(length));
  call.format = format;
  call.rect = *rect;
  call.bHasOptions = options != nullptr;
  if (options) call.options = *options;
  call.hdc = hdc;
  call.font = ::GetCurrentObject(hdc, OBJ_FONT);
  FakeGlassState().texts.push_back(call);
  const COLORREF clrOld =
      options && (options->dwFlags & DTT_TEXTCOLOR) ? ::SetTextColor(hdc, options->crText) : ::GetTextColor(hdc);
  const int nOldMode = ::SetBkMode(hdc, TRANSPARENT);
  RECT rc = *rect;
  ::DrawTextW(hdc, text, length, &rc, format);
  ::SetBkMode(hdc, nOldMode);
  ::SetTextColor(hdc, clrOld);
  return S_OK;
}

inline HPAINTBUFFER FakeBeginBufferedPaintDrawing(HDC target, const RECT* rect, BP_BUFFERFORMAT format,
                                                  BP_PAINTPARAMS* params, HDC* dc) {
  if (dc) *dc = nullptr;
  if (!target || !rect || !dc || rect->right <= rect->left || rect->bottom <= rect->top) return nullptr;
  FakeBufferedPaint buffer;
  buffer.target = target;
  buffer.rect = *rect;
  buffer.format = format;
  buffer.bParams = params != nullptr;
  // As large as the target up to the rectangle's far corner, so that the
  // buffer takes the target's coordinates; its content starts undefined
  // (black here).
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = rect->right;
  bmi.bmiHeader.biHeight = format == BPBF_TOPDOWNDIB ? -rect->bottom : rect->bottom;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  bmi.bmiHeader.biCompression = BI_RGB;
  void* pBits = nullptr;
  buffer.bitmap = ::CreateDIBSection(target, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
  buffer.paintDC = ::CreateCompatibleDC(target);
  buffer.oldBitmap = ::SelectObject(buffer.paintDC, buffer.bitmap);
  *dc = buffer.paintDC;
  auto& buffers = FakeGlassState().buffers;
  buffers.push_back(buffer);
  return reinterpret_cast<HPAINTBUFFER>(static_cast<INT_PTR>(buffers.size()));
}

inline HRESULT FakeEndBufferedPaintDrawing(HPAINTBUFFER handle, BOOL update) {
  auto& buffers = FakeGlassState().buffers;
  const auto index = static_cast<size_t>(reinterpret_cast<INT_PTR>(handle));
  if (index < 1 || index > buffers.size() || buffers[index - 1].bEnded) return E_INVALIDARG;
  FakeBufferedPaint& buffer = buffers[index - 1];
  const RECT& rc = buffer.rect;
  if (update)
    ::BitBlt(buffer.target, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, buffer.paintDC, rc.left, rc.top,
             SRCCOPY);
  ::SelectObject(buffer.paintDC, buffer.oldBitmap);
  ::DeleteDC(buffer.paintDC);
  ::DeleteObject(buffer.bitmap);
  buffer.bEnded = true;
  buffer.bUpdated = update != FALSE;
  return S_OK;
}

struct FakeGlassText {
  // Call after FakeUxTheme::Install; FakeUxTheme::Install or Remove undoes it.
  static void Install() {
    FakeGlassState() = FakeGlassTextState();
    HMODULE m = pv::RegisterBuiltinModule(u"uxtheme");
    pv::AddModuleFunction(m, "DrawThemeTextEx", &FakeDrawThemeTextExDrawing);
    pv::AddModuleFunction(m, "BeginBufferedPaint", &FakeBeginBufferedPaintDrawing);
    pv::AddModuleFunction(m, "EndBufferedPaint", &FakeEndBufferedPaintDrawing);
    CTKWinThemeWrapper::ResetSharedTables();
  }
};

}  // namespace tk_test
