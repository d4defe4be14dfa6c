// A reader of the stored bars written for the tests from the archive's
// rules (platform/base/archive.h) and the bars' key tables, so that what
// the command bars store is checked by code other than their own reader:
// counts, wide strings, class records sharing one numbering with objects,
// and each class's values in exchange order.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace cbtest {

// The contents of a stored blob: the envelope ("ZIP!", length, zlib stream)
// inflated with zlib itself, or the bytes as they are.
inline std::vector<uint8_t> Unenvelope(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "ZIP!", 4) != 0) return bytes;
  uLongf length = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | static_cast<uLongf>(bytes[7]) << 24;
  std::vector<uint8_t> out(length);
  if (uncompress(out.data(), &length, bytes.data() + 8, static_cast<uLong>(bytes.size() - 8)) != Z_OK ||
      length != out.size())
    throw std::runtime_error("the envelope does not inflate to its length");
  return out;
}

struct StoredControlInfo {
  std::string cls;
  int nType = 0;
  int nId = 0;
  std::u16string caption;
  int nCommandBarId = -1;  // popups only
  size_t nCommandBarIdAt = 0;  // where that id is stored
};

struct StoredBarInfo {
  std::string cls;
  int nType = 0;
  int nPosition = 0;
  int nBarID = 0;
  std::u16string title;
  std::vector<StoredControlInfo> controls;
  bool bOriginals = false;
  std::vector<StoredControlInfo> originals;
  int nBuiltIn = -1;     // tool bars only
  int nContextMenu = -1;  // popups only
  std::vector<int> mdiMenuIds;  // menu bars only
  size_t nControlCountAt = 0;   // where the count of its controls is stored
};

class BlobReader {
 public:
  explicit BlobReader(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}

  // The whole list: the "CommandBar" count, then each bar.
  std::vector<StoredBarInfo> Bars() {
    std::vector<StoredBarInfo> bars;
    const uint32_t n = Count();
    for (uint32_t i = 0; i < n; ++i) bars.push_back(Bar());
    return bars;
  }
  size_t Position() const { return m_pos; }

 private:
  uint8_t U8() {
    if (m_pos >= m_bytes.size()) throw std::runtime_error("past the end");
    return m_bytes[m_pos++];
  }
  uint16_t U16() {
    uint16_t lo = U8();
    return static_cast<uint16_t>(lo | U8() << 8);
  }
  uint32_t U32() {
    uint32_t lo = U16();
    return lo | static_cast<uint32_t>(U16()) << 16;
  }
  int I32() { return static_cast<int>(U32()); }
  uint32_t Count() {
    const uint16_t w = U16();
    return w != 0xFFFF ? w : U32();
  }
  std::u16string Str() {
    uint64_t n = U8();
    bool wide = false;
    if (n == 0xFF) {
      uint16_t w = U16();
      if (w == 0xFFFE) {
        wide = true;
        n = U8();
        if (n == 0xFF) n = U16();
      } else {
        n = w;
      }
    }
    if (n == 0xFFFF) n = U32();
    std::u16string s;
    for (uint64_t i = 0; i < n; ++i) s += wide ? static_cast<char16_t>(U16()) : static_cast<char16_t>(U8());
    return s;
  }
  void Skip(size_t n) {
    for (size_t i = 0; i < n; ++i) U8();
  }
  // A class record: new (0xFFFF, schema, name) or a reference to an
  // earlier one; the object that follows takes the next number too.
  std::string Class() {
    const uint16_t tag = U16();
    std::string name;
    if (tag == 0xFFFF) {
      U16();  // schema
      const uint16_t n = U16();
      for (uint16_t i = 0; i < n; ++i) name += static_cast<char>(U8());
      m_classes[m_nNext++] = name;
    } else {
      if (!(tag & 0x8000)) throw std::runtime_error("an object where a class was expected");
      name = m_classes.at(tag & 0x7FFF);
    }
    ++m_nNext;  // the object mapped after its class
    return name;
  }
  void TemplateSet() { Skip(Count() * 8u); }
  StoredControlInfo Control() {
    StoredControlInfo c;
    c.cls = Class();
    c.nType = I32();
    c.nId = I32();
    Skip(5 * 4);  // IconId, BeginGroup, Tag, Flags, HideFlags
    c.caption = Str();
    for (int i = 0; i < 4; ++i) Str();  // shortcut, tooltip, description, parameter
    if (I32() > 0) throw std::runtime_error("custom icons are not read here");
    Str();  // CustomCaption
    Str();  // Category
    TemplateSet();
    TemplateSet();
    Skip(8 * 4);  // DefaultItem .. ExecuteOnPressInterval
    Str();        // ShortcutTextAuto
    Str();        // KeyboardTip
    Skip(8);      // IconSize
    if (c.cls == "CTKControlPopup") {
      c.nCommandBarIdAt = m_pos;
      c.nCommandBarId = I32();
    }
    return c;
  }
  std::vector<StoredControlInfo> ControlList() {
    std::vector<StoredControlInfo> controls;
    const uint32_t n = Count();
    for (uint32_t i = 0; i < n; ++i) controls.push_back(Control());
    return controls;
  }
  void Controls(StoredBarInfo& bar) {
    bar.nControlCountAt = m_pos;
    bar.controls = ControlList();
    bar.bOriginals = I32() != 0;
    if (bar.bOriginals) bar.originals = ControlList();
    if (I32() != 0) throw std::runtime_error("customised controls are never stored");
  }
  StoredBarInfo Bar() {
    StoredBarInfo b;
    b.cls = Class();
    b.nType = I32();
    b.nPosition = I32();
    b.nBarID = I32();
    Skip(2 * 4);  // Flags, Style
    b.title = Str();
    Skip(2 * 4 + 8 + 8 + 3 * 4);  // Customizable, MRUWidth, IconSize, ButtonSize, text, animation, style
    Controls(b);
    const bool bToolBar = b.cls == "CTKToolBar" || b.cls == "CTKMenuBar";
    if (bToolBar) {
      b.nBuiltIn = I32();
      Skip(4 * 4);  // TearOff, Closeable, ContextMenuPresent, CustomizeDialogPresent
    }
    if (b.cls == "CTKMenuBar") {
      I32();  // ResourceId
      const uint32_t n = Count();
      for (uint32_t i = 0; i < n; ++i) {
        b.mdiMenuIds.push_back(I32());
        StoredBarInfo menu;
        Controls(menu);
      }
    }
    if (b.cls == "CTKPopupBar") {
      I32();
      Str();
      Skip(2 * 4 + 16 + 2 * 4);  // TearOffId, TearOffWidth, Borders, ShowShadow, DoubleGripper
      b.nContextMenu = I32();
    }
    return b;
  }

  std::vector<uint8_t> m_bytes;
  size_t m_pos = 0;
  std::map<uint32_t, std::string> m_classes;
  uint32_t m_nNext = 1;
};

}  // namespace cbtest
