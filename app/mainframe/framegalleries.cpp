// The main frame's gallery item collections, one per command id, so that
// every gallery of that id shows them: made at creation, their items when
// first shown; and the galleries' selections.
#include <algorithm>
#include <set>
#include <utility>

#include "app/mainframe/framegalleries.h"

#include "app/mainframe/ribbongallerydata.h"
#include "app/mainframe/ribbongalleryitems.h"
#include "app/mainframe/ribbonids.h"
#include "platform/framework/afxgdi.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/controlgalleryitems.h"
#include "toolkit/common/imagemanager.h"

namespace {

// Set as the mask colour only while the style pictures are loaded.
constexpr COLORREF kMagenta = RGB(255, 0, 255);

// Labels and their item ranges in the shapes gallery (item id = image).
struct ShapeSection {
  const char16_t* label;
  int nFirst;
  // Inclusive: the fill loop runs up to nLast itself, so Lines, 0 to 11, makes twelve items.
  int nLast;
};
// The ranges follow each other without gap or overlap from 0 to 134, matching the 135 images the
// shapes filler loads. A changed range has to keep to this, since each number serves as item id
// and as image index.
constexpr ShapeSection kShapeSections[] = {
    {u"Lines", 0, 11},       {u"Basic Shapes", 12, 43}, {u"Block Arrows", 44, 70},
    {u"Flowchart", 71, 98},  {u"Callouts", 99, 118},    {u"Stars and Banners", 119, 134},
};

// In this list and the caption lists down to kSkinSizes an entry's index becomes its item id. Code
// that gets the id back depends on the order: an entry inserted before the end renumbers all that
// follow it.
const char16_t* const kStyleSets[] = {u"Classic", u"Default", u"Distinctive", u"Elegant", u"Fancy",
                                      u"Formal",  u"Manuscript", u"Modern",   u"Simple",  u"Traditional"};
// The id is the index and not the size: "12" has the id 4.
const char16_t* const kFontSizes[] = {u"8",  u"9",  u"10", u"11", u"12", u"14", u"16", u"18",
                                      u"20", u"22", u"24", u"26", u"28", u"36", u"48"};
const char16_t* const kColumns[] = {u"One", u"Two", u"Three", u"Left", u"Right"};
const char16_t* const kEnquiryRanges[] = {u"tasktitle", u"personnel",
                                          u"place",     u"Task RemindDate,like:20120205",
                                          u"brief",     u"filename",
                                          u"Remind RemindDate,like:20120205", u"content"};
const char16_t* const kBackgrounds[] = {u"left node", u"work name", u"task title", u"personnel", u"place",
                                        u"brief",     u"detail",    u"report",     u"background"};
const char16_t* const kPopStyles[] = {u"office xp", u"office 2003", u"office 2007", u"MSN Style", u"Blue",
                                      u"Black",     u"Green",       u"Red",         u"Simple",    u"Silvery"};
const char16_t* const kPopEffects[] = {u"No", u"Fade-out", u"Slide-out", u"Unfold"};
const char16_t* const kPopSpeeds[] = {u"Fast", u"Mediun", u"Slow"};
const char16_t* const kSkins[] = {u"Office 2007 Blue",  u"Office 2007 Black", u"Office 2007 Aqua",
                                  u"Office 2007 Silver", u"Windows 7 Scneic", u"Office 2010 Blue",
                                  u"Office 2010 Black", u"Office 2010 Silver"};
const char16_t* const kSkinSizes[] = {u"Default", u"Normal", u"Large", u"Extra"};

// The faces always offered first, under "Recently Used Fonts".
const char16_t* const kRecentFaces[] = {u"Arial", u"Tahoma"};

// The array is taken by reference so that N is deduced from it; as a plain pointer it would lose
// its length.
template <std::size_t N>
void AddCaptions(CTKControlGalleryItems* pItems, const char16_t* const (&captions)[N]) {
  for (std::size_t i = 0; i < N; ++i) pItems->AddItemCaptionId(captions[i], static_cast<int>(i));
}

// The enumeration can report one face several times, once for each character set it supports. The
// set keeps a single copy of each name and holds the names sorted.
int CALLBACK CollectFace(const LOGFONTW* pFont, const TEXTMETRICW*, DWORD, LPARAM lParam) {
  // The address of the local set in SystemFaces, which lives until the enumeration has returned.
  auto* pFaces = reinterpret_cast<std::set<std::u16string>*>(lParam);
  const std::u16string face(reinterpret_cast<const char16_t*>(pFont->lfFaceName));
  // A leading '@' marks the vertical-writing variant of a face, which would only repeat the face
  // in the list.
  if (!face.empty() && face[0] != u'@') pFaces->insert(face);
  // Non-zero asks for the next font; 0 would end the enumeration at the first one.
  return 1;
}

// Every font face of the system, by name.
std::set<std::u16string> SystemFaces() {
  std::set<std::u16string> faces;
  HDC hdc = ::GetDC(nullptr);
  LOGFONTW lf{};
  // Together with the empty face name left by the zeroed structure, this asks for all faces in all
  // character sets, not those of one set.
  lf.lfCharSet = DEFAULT_CHARSET;
  ::EnumFontFamiliesEx(hdc, &lf, CollectFace, reinterpret_cast<LPARAM>(&faces), 0);
  ::ReleaseDC(nullptr, hdc);
  return faces;
}

}  // namespace

// The main frame calls this after enabling the bars' actions and before making the ribbon's tabs.
// A collection that cannot be made leaves its member null without stopping the others, and Items
// then answers null for its id.
void CFrameGalleries::Create(CTKCommandBars* pBars) {
  // Each collection is made now (its galleries bind to it), its items when
  // a gallery first shows them: most are never opened in a session, and
  // the font faces take the enumeration of every face of the system.
  auto items = [pBars](int nId, CSize szItem, CTKControlGalleryItems::Filler filler) {
    CTKControlGalleryItems* pItems = CTKControlGalleryItems::CreateItems(pBars, nId);
    if (pItems) {
      pItems->SetItemSize(szItem);
      pItems->SetFiller(std::move(filler));
    }
    return pItems;
  };
  // The filler runs after Create has returned, so it keeps the address of the list and copies
  // nothing. The list must be a static array like those above; a local one would be gone by then.
  auto captions = [](const auto& list) {
    return [pList = &list](CTKControlGalleryItems& items) { AddCaptions(&items, *pList); };
  };

  m_pItemsShapes = items(ID_GALLERY_SHAPES, CSize(20, 20), [](CTKControlGalleryItems& items) {
    items.GetImageManager()->SetIconsFromBitmapResource(IDB_GALLERY_SHAPES, nullptr, 135, 20, 20);
    for (const ShapeSection& section : kShapeSections) {
      items.AddLabelCaption(section.label);
      for (int i = section.nFirst; i <= section.nLast; ++i) items.AddItem(new CTKControlGalleryItem(), i, i);
    }
  });
  m_pItemsStyles = items(ID_GALLERY_STYLES, CSize(72, 56), [](CTKControlGalleryItems& items) {
    CTKImageManager* pImages = items.GetImageManager();
    // The order matters: the mask has to be set before the bitmap is loaded, and is reset to -1
    // after it so that it holds for this load alone.
    pImages->SetMaskColor(kMagenta);
    // Sixteen pictures of 64 by 48 for cells of 72 by 56, which leaves 8 pixels over in each
    // direction.
    pImages->SetIconsFromBitmapResource(IDB_GALLERY_STYLES, nullptr, 16, 64, 48);
    pImages->SetMaskColor(static_cast<COLORREF>(-1));
    for (int i = 0; i < 16; ++i) items.AddItem(new CTKControlGalleryItem(), i, i);
  });
  m_pItemsStyleSet = items(ID_GALLERY_STYLESET, CSize(0, 22), [](CTKControlGalleryItems& items) {
    for (int i = 0; i < static_cast<int>(std::size(kStyleSets)); ++i)
      items.AddItem(new CGalleryItemStyleSet(kStyleSets[i]), i);
  });
  m_pItemsThemeColors = items(ID_GALLERY_THEMECOLORS, CSize(0, 20), [](CTKControlGalleryItems& items) {
    items.AddLabelCaption(u"Built-In");
    // The item id is the theme's own number and not its place in the list, because Choose turns
    // the id back into a theme and CheckedItem reports that same number. The theme fonts below
    // follow the same rule.
    for (ribbongallery::ThemeColours theme : ribbongallery::kAllThemeColours)
      items.AddItem(new CGalleryItemThemeColors(theme, ribbongallery::ThemeName(theme)),
                    ribbongallery::ThemeNumber(theme));
  });
  m_pItemsThemeFonts = items(ID_GALLERY_THEMEFONTS, CSize(0, 60), [](CTKControlGalleryItems& items) {
    items.AddLabelCaption(u"Built-In");
    for (ribbongallery::ThemeFonts theme : ribbongallery::kAllThemeFonts)
      items.AddItem(new CGalleryItemThemeFonts(theme, ribbongallery::ThemeName(theme)),
                    ribbongallery::ThemeNumber(theme));
  });
  // Made without a filler, since its items depend on the chosen theme: the next line supplies one,
  // and Choose replaces it later.
  m_pItemsFontColor = items(ID_GALLERY_FONTCOLOR, CSize(17, 17), nullptr);
  FillFontColorItems(ribbongallery::ThemeColours::Office);
  m_pItemsBackColor = items(ID_GALLERY_BACKCOLOR, CSize(30, 30), [](CTKControlGalleryItems& items) {
    for (const ribbongallery::IdColour& colour : ribbongallery::kHighlightColours) {
      CString strName;
      strName.LoadString(static_cast<UINT>(colour.nNameId));
      // The string id of the colour's name doubles as the item id, so ids here do not count from 0
      // as in the caption lists.
      items.AddItem(new CGalleryItemFontColor(colour.rgb, strName), colour.nNameId);
    }
  });
  m_pItemsFontFace = items(ID_GALLERY_FONTFACE, CSize(0, 26), [](CTKControlGalleryItems& items) {
    // One enumeration serves both sections below.
    const std::set<std::u16string> faces = SystemFaces();
    items.AddLabelCaption(u"Recently Used Fonts");
    // A face that is not installed is skipped. One that is installed appears twice, here and again
    // under "All Fonts".
    for (const char16_t* pFace : kRecentFaces)
      if (faces.count(pFace)) items.AddItem(new CGalleryItemFontFace(pFace));
    items.AddLabelCaption(u"All Fonts");
    // The set's order is by character code, so names starting with a capital come before those
    // starting with a small letter.
    for (const std::u16string& face : faces) items.AddItem(new CGalleryItemFontFace(face.c_str()));
  });
  m_pItemsFontSize = items(ID_GALLERY_FONTSIZE, CSize(0, 17), captions(kFontSizes));
  m_pItemsColumns = items(ID_GALLERY_COLUMNS, CSize(0, 44), [](CTKControlGalleryItems& items) {
    // Five images for the five captions of kColumns; the index is both id and image, so the two
    // must grow together.
    items.GetImageManager()->SetIconsFromBitmapResource(IDB_GALLERY_COLUMNS, nullptr, 5, 32, 32);
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i) items.AddItemCaptionId(kColumns[i], i, i);
  });
  m_pItemsEnquiryRange = items(ID_ENQUIRY_RANGE_GALLERY, CSize(0, 17), captions(kEnquiryRanges));
  m_pItemsBackground = items(ID_BACKGROUND_GALLERY, CSize(0, 17), captions(kBackgrounds));
  m_pItemsPopStyle = items(ID_POP_STYLE_GALLERY, CSize(0, 17), captions(kPopStyles));
  m_pItemsPopEffect = items(ID_POP_EFFECT_GALLERY, CSize(0, 27), captions(kPopEffects));
  m_pItemsPopSpeed = items(ID_POP_SPEED_GALLERY, CSize(0, 17), captions(kPopSpeeds));
  m_pItemsSkin = items(ID_SKIN_STYLE_GALLERY, CSize(0, 17), captions(kSkins));
  m_pItemsSkinSize = items(ID_SKIN_SIZE_GALLERY, CSize(0, 17), captions(kSkinSizes));

  // No shape is checked at first, while the other galleries start on a choice.
  m_nShape = -1;
  m_nStyle = m_nColumns = m_nStyleSet = 0;
  // Must name the same theme the font colours were filled with above, or the checked theme and the
  // colour grid would disagree.
  m_themeColours = ribbongallery::ThemeColours::Office;
  m_themeFonts = ribbongallery::ThemeFonts::Office;
}

// Hands the collection a new filler and makes no item itself. The theme is captured by value
// because the filler can run after this call has ended.
void CFrameGalleries::FillFontColorItems(ribbongallery::ThemeColours theme) {
  // Null before Create, or when the collection could not be made; there is nothing to fill then.
  if (!m_pItemsFontColor) return;
  // The row loop includes kShadeRows, so the grid has kShadeRows + 1 rows, added row by row. Of
  // the two flags row 0 gets both, row 1 the first and the last row the second: row 0 is closed
  // off by itself, and the rows from 1 on form one block.
  m_pItemsFontColor->SetFiller([theme](CTKControlGalleryItems& items) {
    items.AddLabelCaption(u"Theme Colors");
    // Row 0 stands apart from the block of shades below it.
    for (int nRow = 0; nRow <= ribbongallery::kShadeRows; ++nRow)
      for (int nColumn = 0; nColumn < ribbongallery::kThemeColumns; ++nColumn)
        items.AddItem(new CGalleryItemFontColor(ribbongallery::GridColour(theme, nRow, nColumn),
                                                ribbongallery::GridTooltip(theme, nRow, nColumn), nRow <= 1,
                                                nRow == 0 || nRow == ribbongallery::kShadeRows));
    items.AddLabelCaption(u"Standard Colors");
    // These do not depend on the theme and stay the same whichever one is chosen.
    for (const ribbongallery::NamedColour& colour : ribbongallery::kStandardColours)
      items.AddItem(new CGalleryItemFontColor(colour.rgb, colour.name));
  });
}

// A collection added to Create needs its case here as well, or its id is answered with null.
CTKControlGalleryItems* CFrameGalleries::Items(UINT nId) const {
  switch (nId) {
    case ID_GALLERY_SHAPES: return m_pItemsShapes;
    case ID_GALLERY_STYLES: return m_pItemsStyles;
    case ID_GALLERY_STYLESET: return m_pItemsStyleSet;
    case ID_GALLERY_THEMECOLORS: return m_pItemsThemeColors;
    case ID_GALLERY_THEMEFONTS: return m_pItemsThemeFonts;
    case ID_GALLERY_FONTCOLOR: return m_pItemsFontColor;
    case ID_GALLERY_BACKCOLOR: return m_pItemsBackColor;
    case ID_GALLERY_FONTFACE: return m_pItemsFontFace;
    case ID_GALLERY_FONTSIZE: return m_pItemsFontSize;
    case ID_GALLERY_COLUMNS: return m_pItemsColumns;
    case ID_ENQUIRY_RANGE_GALLERY: return m_pItemsEnquiryRange;
    case ID_BACKGROUND_GALLERY: return m_pItemsBackground;
    case ID_POP_STYLE_GALLERY: return m_pItemsPopStyle;
    case ID_POP_EFFECT_GALLERY: return m_pItemsPopEffect;
    case ID_POP_SPEED_GALLERY: return m_pItemsPopSpeed;
    case ID_SKIN_STYLE_GALLERY: return m_pItemsSkin;
    case ID_SKIN_SIZE_GALLERY: return m_pItemsSkinSize;
    default: return nullptr;
  }
}

// Two answers must be kept apart: -1 for the shapes means a gallery that keeps a choice but has
// none yet, while nullopt means a gallery that keeps none. The ids listed here are those Choose
// accepts, and the two switches have to stay in step.
std::optional<int> CFrameGalleries::CheckedItem(UINT nId) const {
  switch (nId) {
    case ID_GALLERY_STYLES: return m_nStyle;
    case ID_GALLERY_COLUMNS: return m_nColumns;
    case ID_GALLERY_SHAPES: return m_nShape;
    case ID_GALLERY_STYLESET: return m_nStyleSet;
    // Given as a number to match the item ids Create assigned, so that the gallery can find the
    // item to check.
    case ID_GALLERY_THEMECOLORS: return ribbongallery::ThemeNumber(m_themeColours);
    case ID_GALLERY_THEMEFONTS: return ribbongallery::ThemeNumber(m_themeFonts);
    default: return std::nullopt;
  }
}

// The first four galleries store the id as it comes, without a range check; in the columns
// gallery, for example, id 2 stands for "Three". Only the theme galleries test the number, because
// they must turn it into an enumerator.
bool CFrameGalleries::Choose(UINT nId, int nItemId) {
  switch (nId) {
    case ID_GALLERY_STYLES: m_nStyle = nItemId; return true;
    case ID_GALLERY_COLUMNS: m_nColumns = nItemId; return true;
    case ID_GALLERY_SHAPES: m_nShape = nItemId; return true;
    case ID_GALLERY_STYLESET: m_nStyleSet = nItemId; return true;
    case ID_GALLERY_THEMECOLORS:
      if (std::optional<ribbongallery::ThemeColours> theme = ribbongallery::ThemeColoursFromNumber(nItemId)) {
        m_themeColours = *theme;
        // The font colour grid is drawn from the theme, so it is refilled with each accepted
        // choice; without this it would go on offering the previous theme's shades.
        FillFontColorItems(*theme);
        return true;
      }
      return false;
    case ID_GALLERY_THEMEFONTS:
      // No other collection is built from the font pair, so storing it is enough.
      if (std::optional<ribbongallery::ThemeFonts> theme = ribbongallery::ThemeFontsFromNumber(nItemId)) {
        m_themeFonts = *theme;
        return true;
      }
      return false;
    default: return false;
  }
}
