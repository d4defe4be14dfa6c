// The items that draw the main frame's richer galleries: style sets, theme
// colours, theme fonts, colour swatches and font faces; and the undo-list
// gallery the stored command bars may bring.
#pragma once

#include "app/mainframe/ribbongallerydata.h"
#include "toolkit/commandbars/controlgallery.h"
#include "toolkit/commandbars/controlgalleryitems.h"

// Drawn as a pop-up menu item: the icon column, the item's background, a
// check mark in the column when checked and hot, the caption after it.
class CGalleryItemStyleSet : public CTKControlGalleryItem {
 public:
  explicit CGalleryItemStyleSet(const CString& strCaption);
  void Draw(CDC* pDC, CTKControlGallery* pGallery, CRect rcItem, BOOL bEnabled, BOOL bSelected, BOOL bPressed,
            BOOL bChecked) override;
};

// A theme's eight colours as squares (Text 2, Background 2, Accent 1-6),
// then its name. The item's id is the set's number.
class CGalleryItemThemeColors : public CTKControlGalleryItem {
 public:
  CGalleryItemThemeColors(ribbongallery::ThemeColours theme, const CString& strCaption);
  void Draw(CDC* pDC, CTKControlGallery* pGallery, CRect rcItem, BOOL bEnabled, BOOL bSelected, BOOL bPressed,
            BOOL bChecked) override;
  // Left of the squares' area, and how far the caption starts.
  static constexpr int kSquaresRight = 110;
  static constexpr int kCaptionLeft = 120;
  static constexpr COLORREF kSquareFrame = RGB(134, 134, 134);

 private:
  ribbongallery::ThemeColours m_theme;
};

// A theme's heading and body fonts: a sample box with "A" and "a" in the
// two faces, and the two face names beside it. The item's id is the
// pair's number.
class CGalleryItemThemeFonts : public CTKControlGalleryItem {
 public:
  CGalleryItemThemeFonts(ribbongallery::ThemeFonts theme, const CString& strCaption);
  void Draw(CDC* pDC, CTKControlGallery* pGallery, CRect rcItem, BOOL bEnabled, BOOL bSelected, BOOL bPressed,
            BOOL bChecked) override;
  static constexpr COLORREF kBoxFrame = RGB(129, 108, 97);
  static constexpr COLORREF kBoxInner = RGB(213, 200, 195);
  static constexpr COLORREF kBoxFill = RGB(244, 243, 243);

 private:
  ribbongallery::ThemeFonts m_theme;
};

// A colour swatch. Top and bottom flags keep a row apart from its
// neighbours (a 2-pixel gap, lines on that side).
class CGalleryItemFontColor : public CTKControlGalleryItem {
 public:
  CGalleryItemFontColor(COLORREF clr, const CString& strToolTip, BOOL bTop = FALSE, BOOL bBottom = FALSE);
  void Draw(CDC* pDC, CTKControlGallery* pGallery, CRect rcItem, BOOL bEnabled, BOOL bSelected, BOOL bPressed,
            BOOL bChecked) override;
  COLORREF GetColor() const { return m_clr; }
  BOOL IsTop() const { return m_bTop; }
  BOOL IsBottom() const { return m_bBottom; }
  static constexpr COLORREF kHotFrame = RGB(239, 72, 16);
  static constexpr COLORREF kPressedFrame = RGB(242, 148, 54);
  static constexpr COLORREF kHotInner = RGB(255, 226, 148);
  static constexpr COLORREF kPlainLine = RGB(197, 197, 197);

 private:
  COLORREF m_clr;
  BOOL m_bTop;
  BOOL m_bBottom;
};

// A font face, its name drawn in the face itself.
class CGalleryItemFontFace : public CTKControlGalleryItem {
 public:
  explicit CGalleryItemFontFace(const CString& strFace);
  void Draw(CDC* pDC, CTKControlGallery* pGallery, CRect rcItem, BOOL bEnabled, BOOL bSelected, BOOL bPressed,
            BOOL bChecked) override;
  static constexpr int kPointSize = 15;
};

// An undo list: while the selection moves, the control of the same id in
// its pop-up bar reads "Undo n Actions" (the items up to the selected one),
// or "Cancel" with nothing selected.
class CControlGalleryUndo : public CTKControlGallery {
  DECLARE_SERIAL(CControlGalleryUndo)

 public:
  CControlGalleryUndo() = default;
  void OnSelectedItemChanged() override;
};
