/*
 * Fixed tables map skin names, style commands and font sizes to their data, and the lookup
 * functions scan or index them. A SkinSource found there goes to CSkinLibraries::ModuleOf, which
 * loads its library if need be and checks the package before handing out the module. Loaded
 * modules and check results are cached in the object, and the destructor frees the modules.
 */
#include "app/mainframe/skins.h"

#include <cstring>

#include "platform/system/modules.h"
#include "toolkit/common/resourceimages.h"

namespace {

struct NamedSkin {
  const char16_t* name;
  SkinSource source;
};

// "Windows 7 Scneic" (so spelt in stored settings) gives the Office 2010
// Silver look; the menu's "Windows 7 Scenic" command loads its own library.
constexpr NamedSkin kSkinsByName[] = {
    {u"Office 2007 Blue", {nullptr, u"OFFICE2007BLUE.INI", SkinStyle::Office2007Blue}},
    {u"Office 2007 Black", {u"Office2007.dll", u"OFFICE2007BLACK.INI", SkinStyle::Office2007Black}},
    {u"Office 2007 Aqua", {u"Office2007.dll", u"OFFICE2007AQUA.INI", SkinStyle::Office2007Aqua}},
    {u"Office 2007 Silver", {u"Office2007.dll", u"OFFICE2007SILVER.INI", SkinStyle::Office2007Silver}},
    {u"Windows 7 Scneic", {u"Office2010.dll", u"OFFICE2010SILVER.INI", SkinStyle::Office2010Silver}},
    {u"Office 2010 Silver", {u"Office2010.dll", u"OFFICE2010SILVER.INI", SkinStyle::Office2010Silver}},
    {u"Office 2010 Blue", {u"Office2010.dll", u"OFFICE2010BLUE.INI", SkinStyle::Office2010Blue}},
    {u"Office 2010 Black", {u"Office2010.dll", u"OFFICE2010BLACK.INI", SkinStyle::Office2010Black}},
};

// Rows are found by their style, so their order is free. SkinStyle::System has no row, which is
// how FindStyleSource comes to return null for it.
constexpr SkinSource kStyleCommands[] = {
    {nullptr, u"OFFICE2007BLUE.INI", SkinStyle::Office2007Blue},        {u"Office2007.dll", u"OFFICE2007SILVER.INI", SkinStyle::Office2007Silver},
    {u"Office2007.dll", u"OFFICE2007BLACK.INI", SkinStyle::Office2007Black}, {u"Office2007.dll", u"OFFICE2007AQUA.INI", SkinStyle::Office2007Aqua},
    {u"Windows7.dll", u"WINDOWS7BLUE.INI", SkinStyle::Windows7Blue},   {nullptr, nullptr, SkinStyle::OwnFirstIni},
    {u"Office2010.dll", u"OFFICE2010BLUE.INI", SkinStyle::Office2010Blue}, {u"Office2010.dll", u"OFFICE2010SILVER.INI", SkinStyle::Office2010Silver},
    {u"Office2010.dll", u"OFFICE2010BLACK.INI", SkinStyle::Office2010Black},
};

struct FontSize {
  const char16_t* name;
  int height;
};
// FontHeightOfCommand indexes this by command id, so the order and number of rows must match the
// command range: 32885 - 32883 = 2 gives "Large", 13.
constexpr FontSize kFontSizes[] = {{u"Default", 0}, {u"Normal", 11}, {u"Large", 13}, {u"Extra", 16}};

}  // namespace

const SkinSource* FindSkinByName(const CString& name) {
  for (const NamedSkin& row : kSkinsByName)
    if (name == row.name) return &row.source;
  return nullptr;
}

std::optional<SkinStyle> SkinStyleFromNumber(UINT id) {
  // Two bounds are enough because the enumerators run from 2890 to 2899 without a gap; a new one
  // outside that run would need this test changed.
  if (id < StyleCommand(SkinStyle::Office2007Blue) || id > StyleCommand(SkinStyle::System)) return std::nullopt;
  return static_cast<SkinStyle>(id);
}

const SkinSource* FindStyleSource(SkinStyle style) {
  for (const SkinSource& row : kStyleCommands)
    if (row.style == style) return &row;
  return nullptr;
}

// "Default" gives 0, which is a height found, so callers must test the optional itself and not its
// value.
std::optional<int> FontHeightOfSizeName(const CString& name) {
  for (const FontSize& size : kFontSizes)
    if (name == size.name) return size.height;
  return std::nullopt;
}

std::optional<int> FontHeightOfCommand(UINT id) {
  if (id < kFontSizeFirstCommand || id > kFontSizeLastCommand) return std::nullopt;
  return kFontSizes[id - kFontSizeFirstCommand].height;
}

CString SizeNameOfFontHeight(int height) {
  for (const FontSize& size : kFontSizes)
    if (size.height == height) return size.name;
  return CString();
}

std::optional<int> ParseTransparency(const CString& text) {
  CString trimmed = text;
  trimmed.Trim();
  const int length = trimmed.GetLength();
  // At most three digits keeps the value to 999, so the sum below cannot overflow. Leading zeros
  // count towards the length: "007" gives 7, but "0128" is refused.
  if (length == 0 || length > 3) return std::nullopt;
  int value = 0;
  for (int i = 0; i < length; ++i) {
    const char16_t c = trimmed[i];
    // Signs, decimal points and inner blanks are refused here too, so "+5" and "1 2" give nothing.
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c - u'0');
  }
  if (value < 1 || value > 255) return std::nullopt;
  return value;
}

CSkinLibraries::~CSkinLibraries() {
  // Module handles got from ModuleOf must not be used once this object is gone.
  for (auto& [name, module] : m_loaded) FreeLibrary(module);
}

CString CSkinLibraries::PathOf(const char16_t* library) const {
  CString path = m_folder;
  if (!path.IsEmpty() && path[path.GetLength() - 1] != u'/') path += u"/";
  path += library;
  return path;
}

HMODULE CSkinLibraries::ModuleOf(const SkinSource& skin, HMODULE own) {
  if (!skin.library) return own;
  const std::u16string key(skin.library);
  HMODULE module = nullptr;
  if (auto it = m_loaded.find(key); it != m_loaded.end()) {
    module = it->second;
  } else {
    module = LoadLibraryW(PathOf(skin.library).GetString());
    // Only a successful load is remembered, which is what lets a failed one be tried again. A
    // library whose package is refused below stays loaded, as its other packages may pass.
    if (module) m_loaded.emplace(key, module);
  }
  return module && PackageInRange(module, skin) ? module : nullptr;
}

bool CSkinLibraries::PackageInRange(HMODULE module, const SkinSource& skin) {
  // Needs a non-null library, which ModuleOf ensures by returning early for the program's own
  // resources. The newline separates the two names, and a null INI name leaves the key ending in
  // it, so the first INI text has an entry of its own.
  std::u16string key(skin.library);
  key += u'\n';
  if (skin.ini) key += skin.ini;
  if (auto it = m_checked.find(key); it != m_checked.end()) return it->second;
  // Read by a store of its own: the looks' store keeps what it has.
  CTKResourceImages probe;
  // A package the probe cannot set counts as in range: only values that were read and found out of
  // range refuse it. Either result is kept, so each package is probed once.
  const bool inRange = !probe.SetModule(module, skin.ini, FALSE) || probe.ValuesInRange();
  m_checked.emplace(key, inRange);
  return inRange;
}
