// The least a program linked like `pravenor` can do at start: the floor
// under the empty start-up benchmark. It is linked with the program's own
// libraries (so the loader maps the same set) and, unless given --load-only,
// reads the empty database's schema as the shell does (or, given --queries,
// runs the statements of a file as the shell does, every column of every row
// read as text, with the data layer's page cache), then draws one line of text in the program's usual font
// into a bitmap of the main window's size through the same text layer (the
// project's font configuration, Pango, cairo). Nothing else: no window, no
// settings, no skin, no ribbon.
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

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

// Every statement of the file in turn, each row stepped and each column
// read as text, as the shell reads them to print them.
bool RunQueries(const char* path, const char* queryFile) {
  std::ifstream in(queryFile, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string sql = text.str();
  sqlite3* db = nullptr;
  if (!in || sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return false;
  }
  // The data layer's page cache, as the program and the shell beside it read.
  sqlite3_exec(db, "PRAGMA cache_size=-256", nullptr, nullptr, nullptr);
  bool ok = true;
  size_t bytes = 0;
  for (const char* tail = sql.c_str(); ok && *tail;) {
    sqlite3_stmt* st = nullptr;
    ok = sqlite3_prepare_v2(db, tail, -1, &st, &tail) == SQLITE_OK;
    if (!st) continue;  // white space after the last statement
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
      for (int c = 0, n = sqlite3_column_count(st); c < n; ++c) {
        sqlite3_column_text(st, c);
        bytes += static_cast<size_t>(sqlite3_column_bytes(st, c));
      }
    ok = ok && rc == SQLITE_DONE;
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return ok && bytes != static_cast<size_t>(-1);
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

// usage: pravenor_library_floor DATABASE [--load-only | --queries FILE]
int main(int argc, char** argv) {
  pv::PrepareProcessHeap();  // as the program does first
  if (argc >= 3 && std::strcmp(argv[2], "--load-only") == 0) return 0;
  const bool queries = argc >= 4 && std::strcmp(argv[2], "--queries") == 0;
  if (argc < 2 || !(queries ? RunQueries(argv[1], argv[3]) : ReadSchema(argv[1]))) {
    std::fprintf(stderr, "the database could not be read\n");
    return 1;
  }
  return DrawOneLabel() ? 0 : 1;
}
