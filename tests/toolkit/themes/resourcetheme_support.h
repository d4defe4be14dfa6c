// What the resource-look tests share: a package of our own registered as a
// module (INI texts built from key lists, pictures as 24-bit bitmaps made
// from a colour function), switched into the process-wide image store for
// one test and switched back after it, and a painted canvas.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/framework/afxgdi.h"
#include "platform/system/modules.h"
#include "tests/toolkit/common/image_test_support.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/resourceimages.h"
#include "toolkit/themes/resourcetheme.h"
#include "tests/toolkit/themes/lookcanvas_support.h"

namespace restheme_test {

using imagetest::Bytes;

struct IniKey {
  const char* section;
  const char* key;
  COLORREF clr;
};

// "r g b" lines under one header per section, sections in the order of
// their first key.
inline Bytes IniText(std::vector<IniKey> keys) {
  std::vector<std::string> order;
  for (const IniKey& k : keys)
    if (std::find(order.begin(), order.end(), k.section) == order.end()) order.push_back(k.section);
  std::stable_sort(keys.begin(), keys.end(), [&](const IniKey& a, const IniKey& b) {
    return std::find(order.begin(), order.end(), a.section) < std::find(order.begin(), order.end(), b.section);
  });
  std::string text = "[Global]\r\n";
  std::string current;
  for (const IniKey& k : keys) {
    if (current != k.section) {
      current = k.section;
      text += "[" + current + "]\r\n";
    }
    text += std::string(k.key) + " = " + std::to_string(GetRValue(k.clr)) + " " + std::to_string(GetGValue(k.clr)) +
            " " + std::to_string(GetBValue(k.clr)) + "\r\n";
  }
  text += "[End]\r\n";
  return Bytes(text.begin(), text.end());
}

// A packed 24-bit bitmap (rows bottom-up, padded to four bytes).
inline Bytes Dib24(int cx, int cy, const std::function<COLORREF(int x, int y)>& pixel) {
  const int nStride = (cx * 3 + 3) & ~3;
  imagetest::Writer w;
  w.raw(imagetest::InfoHeader(cx, cy, 24));
  for (int row = cy - 1; row >= 0; --row) {
    for (int x = 0; x < cx; ++x) {
      const COLORREF c = pixel(x, row);
      w.u8(GetBValue(c)).u8(GetGValue(c)).u8(GetRValue(c));
    }
    for (int pad = cx * 3; pad < nStride; ++pad) w.u8(0);
  }
  return w.bytes;
}

inline Bytes Solid(int cx, int cy, COLORREF clr) {
  return Dib24(cx, cy, [clr](int, int) { return clr; });
}

// The package as a module; images are added by name before Register.
class Package {
 public:
  Package() : m_module(u"tkresourcetheme") {}
  ~Package() {
    // The store must not keep pointing into a module that goes.
    GetResourceImages()->SetModule(::GetModuleHandleW(nullptr), nullptr, FALSE);
  }
  Package& Ini(const std::u16string& name, const std::vector<IniKey>& keys) {
    m_module.Add(u"TEXTFILE", name, IniText(keys));
    return *this;
  }
  Package& Image(const std::u16string& name, Bytes dib) {
    m_module.AddNamed(2, name, std::move(dib));
    return *this;
  }
  HMODULE Register() { return m_handle = m_module.Register(); }
  HMODULE Handle() const { return m_handle; }

 private:
  imagetest::ResourceModule m_module;
  HMODULE m_handle = nullptr;
};

// A 32-bit top-down bitmap selected into a memory DC.
using themetest::Canvas;

}  // namespace restheme_test
