// The least a program linked like `pravenor` can do at start: the floor
// under the empty start-up benchmark. It is linked with the program's own
// libraries (so the loader maps the same set) and, unless given --load-only,
// reads the empty database's schema as the shell does, then draws one line
// of text in the program's usual font into a bitmap of the main window's
// size through the same text layer (the project's font configuration,
// Pango, cairo). Nothing else: no window, no settings, no skin, no ribbon.
#include <sqlite3.h>

#include <cstdio>
#include <cstring>

#include "platform/gdi/wingdi.h"
#include "platform/system/processmemory.h"

namespace {

bool ReadSchema(const char* path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return false;
  }
  sqlite3_stmt* st = nullptr;
  bool ok = sqlite3_prepare_v2(db, "select count(*) from sqlite_master", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW;
  sqlite3_finalize(st);
  sqlite3_close(db);
  return ok;
}

bool DrawOneLabel() {
  constexpr int kWidth = 840, kHeight = 500;  // the main window's first size
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = kWidth;
  info.bmiHeader.biHeight = -kHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!dc || !bitmap) return false;
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  LOGFONTW lf{};
  lf.lfHeight = -11;
  lf.lfWeight = FW_NORMAL;
  std::memcpy(lf.lfFaceName, u"Tahoma", sizeof(u"Tahoma"));
  HFONT font = CreateFontIndirect(&lf);
  HGDIOBJ oldFont = SelectObject(dc, font);
  RECT rc{0, 0, kWidth, kHeight};
  const int height = DrawText(dc, u"Pravenor", -1, &rc, DT_SINGLELINE | DT_LEFT | DT_TOP);
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(font);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return height > 0;
}

}  // namespace

// usage: pravenor_library_floor DATABASE [--load-only]
int main(int argc, char** argv) {
  pv::PrepareProcessHeap();  // as the program does first
  if (argc >= 3 && std::strcmp(argv[2], "--load-only") == 0) return 0;
  if (argc < 2 || !ReadSchema(argv[1])) {
    std::fprintf(stderr, "the database could not be read\n");
    return 1;
  }
  return DrawOneLabel() ? 0 : 1;
}
