// The program's skins and appearance settings as data: which package and
// INI text each skin name and style command loads, the ribbon font sizes,
// the pop-up transparency a user may type, and the skin libraries of the
// Styles folder, each loaded once for the life of the frame.
#pragma once

#include <map>
#include <optional>

#include "platform/base/cstring.h"
#include "platform/base/wintypes.h"

// The looks of the Style commands (the context menu's "Style" radio
// items), each numbered by its command's id; the frame's skins
// (CFrameSkins::CurrentStyle) hold the one checked.
enum class SkinStyle : UINT {
  Office2007Blue = 2890,
  Office2007Silver = 2891,
  Office2007Black = 2892,
  Office2007Aqua = 2893,
  Windows7Blue = 2894,
  OwnFirstIni = 2895,  // no item: the program's first INI text
  Office2010Blue = 2896,
  Office2010Silver = 2897,
  Office2010Black = 2898,
  System = 2899,  // the system look, no package
};
constexpr UINT StyleCommand(SkinStyle style) { return static_cast<UINT>(style); }
// The look of a Style command id (2890-2899); none for any other id.
std::optional<SkinStyle> SkinStyleFromNumber(UINT id);

// Where a skin's pictures come from.
struct SkinSource {
  // The library in the Styles folder; null for the program's own resources.
  const char16_t* library;
  // The INI text inside it; null for the first one there.
  const char16_t* ini;
  // The Style command it marks checked.
  SkinStyle style;
};

// The row of the skin table (gallery 284, the "SkinStyle" setting) whose
// name equals `name` exactly; null for an unknown name.
const SkinSource* FindSkinByName(const CString& name);
// The package a Style command's look loads; null for the system look.
const SkinSource* FindStyleSource(SkinStyle style);

// Ribbon font heights: the size names of gallery 285 and the "SkinSize"
// setting ("Default" 0, "Normal" 11, "Large" 13, "Extra" 16), and the
// commands 32883-32886 of the "Font" sub-menu.
inline constexpr UINT kFontSizeFirstCommand = 32883;
inline constexpr UINT kFontSizeLastCommand = 32886;
std::optional<int> FontHeightOfSizeName(const CString& name);
std::optional<int> FontHeightOfCommand(UINT id);
// The size name whose height is `height`; empty when none is.
CString SizeNameOfFontHeight(int height);

// A pop-up transparency as typed: a whole number 1-255 (blanks around it
// allowed); anything else is refused.
std::optional<int> ParseTransparency(const CString& text);

// The skin libraries of the Styles folder. Each is loaded the first time a
// skin asks for it and kept until the frame goes; one that fails to load is
// asked again next time (the folder may have been mended meanwhile).
class CSkinLibraries {
 public:
  explicit CSkinLibraries(CString stylesFolder) : m_folder(std::move(stylesFolder)) {}
  ~CSkinLibraries();
  CSkinLibraries(const CSkinLibraries&) = delete;
  CSkinLibraries& operator=(const CSkinLibraries&) = delete;

  // The module of a skin: `own` for the program's resources, the loaded
  // library, or null when it cannot be loaded or the skin's package in it
  // has a colour or a metric out of range (refused whole, as a library
  // that does not load: the program's own package is never refused).
  HMODULE ModuleOf(const SkinSource& skin, HMODULE own);
  // The path a library is loaded from (the folder joined with "/").
  CString PathOf(const char16_t* library) const;
  std::size_t LoadedCount() const { return m_loaded.size(); }

 private:
  bool PackageInRange(HMODULE module, const SkinSource& skin);

  CString m_folder;
  std::map<std::u16string, HMODULE> m_loaded;
  std::map<std::u16string, bool> m_checked;  // library "\n" INI name -> in range
};
