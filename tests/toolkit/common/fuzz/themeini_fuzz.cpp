// libFuzzer target for the theme-image store's reader of a theme package's
// INI text (a TEXTFILE resource of a Styles library, untrusted): any bytes
// are looked up without reading past the text, for the sections and keys
// the text itself names and for the ones the looks ask for. The bytes are
// the resource of a module registered once; each input replaces them and
// the store loads them through its own path (FindResource, LoadResource).
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/system/resources.h"
#include "toolkit/common/colormanager.h"
#include "toolkit/common/resourceimages.h"

namespace {

std::vector<unsigned char> g_text;
pv::ResourceEntry g_entry{u"TEXTFILE", 0, u"FUZZ_INI", 0, 0, nullptr, 0};
pv::ResourceSet g_set{u"tkthemeinifuzz", &g_entry, 1};

// The [section] and key= names the text holds, in order (at most 8 keys:
// every lookup reads the text from its start),
// each key with the section it is under.
std::vector<std::pair<std::u16string, std::u16string>> NamesIn(const std::vector<unsigned char>& text) {
  std::vector<std::pair<std::u16string, std::u16string>> pairs;
  std::u16string section;
  std::size_t at = 0;
  while (at < text.size() && pairs.size() < 8) {
    std::size_t end = at;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    std::u16string line(text.begin() + static_cast<long>(at), text.begin() + static_cast<long>(end));
    at = end + 1;
    if (!line.empty() && line[0] == u'[') {
      section = line.substr(1, line.find(u']') == std::u16string::npos ? std::u16string::npos : line.find(u']') - 1);
      continue;
    }
    const std::size_t equals = line.find(u'=');
    if (equals != std::u16string::npos) pairs.emplace_back(section, line.substr(0, equals));
  }
  return pairs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Exactly the input's bytes, so a read past the text is a read past the
  // allocation.
  g_text.assign(data, data + size);
  g_text.shrink_to_fit();
  g_entry.data = g_text.empty() ? nullptr : g_text.data();
  g_entry.size = static_cast<DWORD>(g_text.size());
  static HMODULE module = pv::RegisterResourceSet(&g_set);
  static CTKResourceImages* images = new CTKResourceImages;  // its 512 x 512 buffer is made once
  images->SetModule(module, u"FUZZ.INI");

  std::vector<std::pair<std::u16string, std::u16string>> pairs = NamesIn(g_text);
  pairs.emplace_back(u"Global", u"PremultiplyImages");
  pairs.emplace_back(u"Images", u"TabItem.png");
  unsigned sum = 0;
  for (const auto& [section, key] : pairs) {
    sum += static_cast<unsigned>(images->GetIniString(section.c_str(), key.c_str()).GetLength());
    sum += images->GetIniColor(section.c_str(), key.c_str(), 0);
    // The corners are whatever the text says: their difference is taken
    // unsigned, as Width() would overflow on far-apart ones.
    const CRect rect = images->GetIniRect(section.c_str(), key.c_str(), CRect());
    sum += static_cast<unsigned>(rect.right) - static_cast<unsigned>(rect.left);
    sum += static_cast<unsigned>(images->GetIniInt(section.c_str(), key.c_str(), 0));
    sum += static_cast<unsigned>(images->MapImageName(key.c_str()).GetLength());
  }
  CTKPaintManagerColorGradient gradient;
  sum += images->GetIniGradient(gradient, pairs.front().first.c_str(), pairs.front().second.c_str(), u"Dark");
  return static_cast<int>(sum & 0);
}
