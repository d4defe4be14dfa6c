// The main frame's gallery item collections, one per command id (owned by
// the command bars' actions of those ids), and the galleries' selections.
#pragma once

#include <optional>

#include "platform/base/wintypes.h"

class CTKCommandBars;
class CTKControlGalleryItems;
namespace ribbongallery {
// ribbongallerydata.h
enum class ThemeColours : int;
enum class ThemeFonts : int;
}  // namespace ribbongallery

class CFrameGalleries {
 public:
  // Makes the seventeen collections in the bars' actions; each
  // collection's items, pictures and the font faces' enumeration are made
  // by its filler when a gallery first shows them.
  void Create(CTKCommandBars* pBars);
  // Collection 778 for the theme colours chosen: the set's grid and the
  // standard colours.
  void FillFontColorItems(ribbongallery::ThemeColours theme);
  // The collection of a gallery command id; null for another id or before
  // Create.
  CTKControlGalleryItems* Items(UINT nId) const;
  // The item a gallery command keeps checked (the id of the item last
  // chosen, -1 none); none for a gallery that keeps no choice.
  std::optional<int> CheckedItem(UINT nId) const;
  // An item of a gallery command chosen, by its id: the gallery keeps it
  // checked, and a theme colour set chosen gives the font colour grid its
  // colours. The theme galleries' ids are their sets' and pairs' numbers:
  // a number none has is refused and changes nothing. False when refused
  // or the gallery keeps no choice.
  bool Choose(UINT nId, int nItemId);

 private:
  CTKControlGalleryItems* m_pItemsShapes = nullptr;         // 3000
  CTKControlGalleryItems* m_pItemsStyles = nullptr;         // 3001
  CTKControlGalleryItems* m_pItemsStyleSet = nullptr;       // 2771
  CTKControlGalleryItems* m_pItemsThemeColors = nullptr;    // 773
  CTKControlGalleryItems* m_pItemsThemeFonts = nullptr;     // 774
  CTKControlGalleryItems* m_pItemsFontColor = nullptr;      // 778
  CTKControlGalleryItems* m_pItemsBackColor = nullptr;      // 779
  CTKControlGalleryItems* m_pItemsFontFace = nullptr;       // 2717
  CTKControlGalleryItems* m_pItemsFontSize = nullptr;       // 2716
  CTKControlGalleryItems* m_pItemsColumns = nullptr;        // 2900
  CTKControlGalleryItems* m_pItemsEnquiryRange = nullptr;   // 31
  CTKControlGalleryItems* m_pItemsBackground = nullptr;     // 45
  CTKControlGalleryItems* m_pItemsPopStyle = nullptr;       // 273
  CTKControlGalleryItems* m_pItemsPopEffect = nullptr;      // 276
  CTKControlGalleryItems* m_pItemsPopSpeed = nullptr;       // 277
  CTKControlGalleryItems* m_pItemsSkin = nullptr;           // 284
  CTKControlGalleryItems* m_pItemsSkinSize = nullptr;       // 285
  int m_nShape = -1;
  int m_nStyle = 0;
  int m_nColumns = 0;
  int m_nStyleSet = 0;
  ribbongallery::ThemeColours m_themeColours{};
  ribbongallery::ThemeFonts m_themeFonts{};
};
