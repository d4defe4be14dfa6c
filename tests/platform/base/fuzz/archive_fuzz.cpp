// libFuzzer target for the platform's archive reader as programs use it on
// stored bytes of their own: strings, text lines, variants and dates, the
// value collections, and object graphs named by class in the data. The
// first byte picks the reader; the rest is the archive.
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include <sanitizer/lsan_interface.h>

#include "platform/base/archive.h"
#include "platform/base/collections.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/base/oledatetime.h"
#include "platform/base/variant.h"

namespace {

enum class Reader : uint8_t { Strings, Lines, Variants, Values, ValuesInPlace, Graph, Count };

// The classes whose objects hold no other objects: what a caller asks for
// when it reads a stored collection of values.
const CRuntimeClass* ValueClass(uint8_t pick) {
  switch (pick % 6) {
    case 0: return RUNTIME_CLASS(CByteArray);
    case 1: return RUNTIME_CLASS(CWordArray);
    case 2: return RUNTIME_CLASS(CDWordArray);
    case 3: return RUNTIME_CLASS(CStringArray);
    case 4: return RUNTIME_CLASS(CStringList);
    default: return RUNTIME_CLASS(CMapStringToString);
  }
}

void ReadValuesInPlace(CArchive& ar, uint8_t pick) {
  switch (pick % 6) {
    case 0: { CByteArray a; a.Serialize(ar); break; }
    case 1: { CWordArray a; a.Serialize(ar); break; }
    case 2: { CDWordArray a; a.Serialize(ar); break; }
    case 3: { CStringArray a; a.Serialize(ar); break; }
    case 4: { CStringList a; a.Serialize(ar); break; }
    default: { CMapStringToString a; a.Serialize(ar); break; }
  }
}

// The objects an object graph reaches, each once (graphs may share objects
// and hold cycles), so that all of them can be freed.
void Reach(CObject* object, std::set<CObject*>& seen) {
  if (!object || !seen.insert(object).second) return;
  if (auto* array = dynamic_cast<CObArray*>(object)) {
    for (INT_PTR i = 0; i < array->GetSize(); ++i) Reach(array->GetAt(i), seen);
  } else if (auto* list = dynamic_cast<CObList*>(object)) {
    for (POSITION pos = list->GetHeadPosition(); pos;) Reach(list->GetNext(pos), seen);
  } else if (auto* words = dynamic_cast<CMapWordToOb*>(object)) {
    for (POSITION pos = words->GetStartPosition(); pos;) {
      WORD key;
      CObject* value;
      words->GetNextAssoc(pos, key, value);
      Reach(value, seen);
    }
  } else if (auto* strings = dynamic_cast<CMapStringToOb*>(object)) {
    for (POSITION pos = strings->GetStartPosition(); pos;) {
      CString key;
      CObject* value;
      strings->GetNextAssoc(pos, key, value);
      Reach(value, seen);
    }
  }
}

void Read(CArchive& ar, Reader reader, uint8_t pick) {
  switch (reader) {
    case Reader::Strings:
      for (;;) {
        CString text;
        ar >> text;
      }
    case Reader::Lines: {
      CString line;
      for (int i = 0; i < 4 && ar.ReadString(line); ++i) {
      }
      std::vector<char16_t> buffer(pick % 16 + 1);
      while (ar.ReadString(buffer.data(), static_cast<UINT>(buffer.size()))) {
      }
      break;
    }
    case Reader::Variants:
      for (;;) {
        VARIANT value;
        VariantInit(&value);
        try {
          ar >> value;
        } catch (...) {
          VariantClear(&value);
          throw;
        }
        VariantClear(&value);
        COleDateTime date;
        ar >> date;
      }
    case Reader::Values:
      delete ar.ReadObject(ValueClass(pick));
      break;
    case Reader::ValuesInPlace:
      ReadValuesInPlace(ar, pick);
      break;
    case Reader::Graph: {
      // Containers of objects own none of them: a read that fails part-way
      // leaves its finished objects to nobody, by that contract. Leaks are
      // looked for in the other readers; here a complete graph is freed.
      __lsan::ScopedDisabler unchecked;
      CObject* root = ar.ReadObject(nullptr);
      std::set<CObject*> seen;
      Reach(root, seen);
      for (CObject* object : seen) delete object;
      break;
    }
    case Reader::Count:
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const auto reader = static_cast<Reader>(data[0] % static_cast<uint8_t>(Reader::Count));
  const uint8_t pick = data[1];
  std::vector<BYTE> body(data + 2, data + size);
  CMemFile file(body.data(), static_cast<UINT>(body.size()));
  CArchive ar(&file, CArchive::load);
  try {
    Read(ar, reader, pick);
  } catch (CException* e) {
    e->Delete();
  }
  return 0;
}
