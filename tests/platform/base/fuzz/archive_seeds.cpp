// Writes seed inputs for the archive fuzz target into a folder: each is the
// reader byte, a pick byte, then what the matching store call writes.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/base/archive.h"
#include "platform/base/collections.h"
#include "platform/base/oledatetime.h"
#include "platform/base/variant.h"
#include "tests/support/archive_seed.h"

namespace {

// Reader bytes, in the fuzz target's order.
constexpr BYTE kStrings = 0, kLines = 1, kVariants = 2, kValues = 3, kValuesInPlace = 4, kGraph = 5;

template <class Store>
void Seed(const std::string& folder, const char* name, BYTE reader, BYTE pick, Store store) {
  std::vector<BYTE> bytes{reader, pick};
  const std::vector<BYTE> body = pvtest::StoredArchiveBytes(store);
  bytes.insert(bytes.end(), body.begin(), body.end());
  if (FILE* f = std::fopen((folder + "/" + name).c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];

  Seed(folder, "strings", kStrings, 0,
       [](CArchive& ar) { ar << CString(u"") << CString(u"Task") << CString(std::u16string(300, u'x').c_str()); });
  Seed(folder, "lines", kLines, 5, [](CArchive& ar) { ar.WriteString(u"first\r\nsecond\nthird line\n"); });

  Seed(folder, "variants", kVariants, 0, [](CArchive& ar) {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_I4;
    V_I4(&v) = 42;
    ar << v;
    ar << COleDateTime(2026, 12, 12, 16, 0, 0);
    V_VT(&v) = VT_BSTR;
    V_BSTR(&v) = SysAllocString(u"note");
    ar << v;
    VariantClear(&v);
    ar << COleDateTime();
  });

  CStringArray strings;
  strings.Add(u"one");
  strings.Add(u"two");
  CMapStringToString names;
  names[u"key"] = u"value";
  CDWordArray numbers;
  numbers.Add(7);
  numbers.Add(0xFFFFFFFFu);
  Seed(folder, "string-array", kValues, 3, [&](CArchive& ar) { ar << &strings; });
  Seed(folder, "string-map", kValues, 5, [&](CArchive& ar) { ar << &names; });
  Seed(folder, "dword-array", kValuesInPlace, 2, [&](CArchive& ar) { numbers.Serialize(ar); });

  // A graph: an array holding a list of strings, the same list again (a
  // reference), a map of objects and a null.
  CStringList list;
  list.AddTail(u"a");
  list.AddTail(u"b");
  CMapStringToOb map;
  map[u"numbers"] = &numbers;
  map[u"list"] = &list;
  CObArray root;
  root.Add(&list);
  root.Add(&list);
  root.Add(&map);
  root.Add(nullptr);
  Seed(folder, "graph", kGraph, 0, [&](CArchive& ar) { ar << &root; });
  return 0;
}
