// libFuzzer target for the platform's archive reader as programs use it on
// stored bytes of their own: strings, text lines, variants and dates, the
// value collections, and object graphs named by class in the data. The
// first byte picks the reader; the rest is the archive.
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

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
    case 0:
      return RUNTIME_CLASS(CByteArray);
    case 1:
      return RUNTIME_CLASS(CWordArray);
    case 2:
      return RUNTIME_CLASS(CDWordArray);
    case 3:
      return RUNTIME_CLASS(CStringArray);
    case 4:
      return RUNTIME_CLASS(CStringList);
    default:
      return RUNTIME_CLASS(CMapStringToString);
  }
}

void ReadValuesInPlace(CArchive& ar, uint8_t pick) {
  switch (pick % 6) {
    case 0: {
      CByteArray a;
      a.Serialize(ar);
      break;
    }
    case 1: {
      CWordArray a;
      a.Serialize(ar);
      break;
    }
    case 2: {
      CDWordArray a;
      a.Serialize(ar);
      break;
    }
    case 3: {
      CStringArray a;
      a.Serialize(ar);
      break;
    }
    case 4: {
      CStringList a;
      a.Serialize(ar);
      break;
    }
    default: {
      CMapStringToString a;
      a.Serialize(ar);
      break;
    }
  }
}

// Containers of objects own none of them, so the objects inside one whose
// read fails belong to nobody (the archive deletes only the object whose
// own read failed). To free them, and still see a leak of the archive's
// own making, the serialisable classes are made as subclasses that know
// whether their read finished: after each input the finished ones still
// alive are freed; an unfinished one left alive is the archive's leak.
// Only finished objects are held here: a global pointer would hide a leak.
std::set<CObject*> g_finished;

template <class Base>
class Tracked : public Base {
 public:
  ~Tracked() override { g_finished.erase(this); }
  void Serialize(CArchive& ar) override {
    Base::Serialize(ar);
    g_finished.insert(this);
  }
};

void TrackSerialClasses() {
  RUNTIME_CLASS(CByteArray)->m_pfnCreateObject = []() -> CObject* { return new Tracked<CByteArray>; };
  RUNTIME_CLASS(CWordArray)->m_pfnCreateObject = []() -> CObject* { return new Tracked<CWordArray>; };
  RUNTIME_CLASS(CDWordArray)->m_pfnCreateObject = []() -> CObject* { return new Tracked<CDWordArray>; };
  RUNTIME_CLASS(CObArray)->m_pfnCreateObject = []() -> CObject* { return new Tracked<CObArray>; };
  RUNTIME_CLASS(CStringArray)->m_pfnCreateObject = []() -> CObject* { return new Tracked<CStringArray>; };
  RUNTIME_CLASS(CObList)->m_pfnCreateObject = []() -> CObject* { return new Tracked<CObList>; };
  RUNTIME_CLASS(CStringList)->m_pfnCreateObject = []() -> CObject* { return new Tracked<CStringList>; };
  RUNTIME_CLASS(CMapWordToOb)->m_pfnCreateObject = []() -> CObject* { return new Tracked<CMapWordToOb>; };
  RUNTIME_CLASS(CMapStringToOb)->m_pfnCreateObject = []() -> CObject* { return new Tracked<CMapStringToOb>; };
  RUNTIME_CLASS(CMapStringToString)->m_pfnCreateObject = []() -> CObject* { return new Tracked<CMapStringToString>; };
}

void FreeFinishedObjects() {
  const std::vector<CObject*> finished(g_finished.begin(), g_finished.end());
  for (CObject* object : finished) delete object;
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
      for (int i = 0; i < 4 && ar.ReadString(line); ++i) {}
      std::vector<char16_t> buffer(pick % 16 + 1);
      while (ar.ReadString(buffer.data(), static_cast<UINT>(buffer.size()))) {}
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
      ar.ReadObject(ValueClass(pick));
      break;
    case Reader::ValuesInPlace:
      ReadValuesInPlace(ar, pick);
      break;
    case Reader::Graph:
      // Whole or not, what was read is freed afterwards.
      ar.ReadObject(nullptr);
      break;
    case Reader::Count:
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static const bool tracking = (TrackSerialClasses(), true);
  (void)tracking;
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
  FreeFinishedObjects();
  return 0;
}
