// How tab managers look: the look-independent options, one appearance set
// (the shape of the tabs) and one colour set. Changing the appearance
// resets the colours to the appearance's default set.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/base/cmdtarget.h"
#include "platform/framework/afx.h"
#include "toolkit/tabmanager/tabappearance.h"
#include "toolkit/tabmanager/tabcolorset.h"
#include "toolkit/tabmanager/tabcolorsetnative.h"
#include "toolkit/tabmanager/tabcolorsetoffice2007access.h"
#include "toolkit/tabmanager/tabcolorsetvisualstudio2003.h"
#include "toolkit/tabmanager/tabcolorsetvisualstudio2005.h"
#include "toolkit/tabmanager/tabcolorsetvisualstudio2010.h"
#include "toolkit/tabmanager/tablayout.h"

class CTKTabManager;
class CTKTabManagerItem;
class CTKTabManagerNavigateButton;


class CTKTabPaintManager : public CCmdTarget, public CTKTabItemMeasurer {
 public:
  using CColorSetDefault = CTKTabColorSetDefault;
  using CColorSetVisualStudio2003 = CTKTabColorSetVisualStudio2003;
  using CColorSetOffice2003 = CTKTabColorSetOffice2003;
  using CColorSetWinNative = CTKTabColorSetWinNative;
  using CColorSetVisualStudio2005 = CTKTabColorSetVisualStudio2005;
  using CColorSetOffice2007 = CTKTabColorSetOffice2007;
  using CColorSetVisualStudio2008 = CTKTabColorSetVisualStudio2008;
  using CColorSetOffice2007Access = CTKTabColorSetOffice2007Access;
  using CColorSetVisualStudio2010 = CTKTabColorSetVisualStudio2010;

  // The property page with its default colours, fonts from the system.
  CTKTabPaintManager();
  ~CTKTabPaintManager() override;
  CTKTabPaintManager(const CTKTabPaintManager&) = delete;
  CTKTabPaintManager& operator=(const CTKTabPaintManager&) = delete;

  CTKTabPaintManagerAppearanceSet* SetAppearance(TKTabAppearance appearance);
  void SetAppearanceSet(std::unique_ptr<CTKTabPaintManagerAppearanceSet> pSet);
  CTKTabPaintManagerColorSet* SetColor(TKTabColorSet color);
  void SetColorSet(std::unique_ptr<CTKTabPaintManagerColorSet> pSet);
  TKTabAppearance GetAppearance() const { return m_appearance; }
  TKTabColorSet GetColor() const { return m_color; }
  CTKTabPaintManagerAppearanceSet* GetAppearanceSet() const { return m_pAppearanceSet.get(); }
  CTKTabPaintManagerColorSet* GetColorSet() const { return m_pColorSet.get(); }

  int GetPosition() const { return m_nPosition; }
  int GetLayout() const { return m_nLayout; }
  void SetPosition(int nPosition);
  void SetLayout(int nLayout);

  // Observers lay themselves out again.
  virtual void OnPropertyChanged() {}
  virtual void RefreshMetrics();
  void SetFontIndirect(const LOGFONT* pLogFont, BOOL bUseSystemFont = FALSE);
  BOOL IsLunaColorsDisabled() const;

  CFont* GetFont() { return &m_fntNormal; }
  CFont* GetBoldFont() { return &m_fntBold; }
  CFont* GetVerticalFont() { return &m_fntVerticalNormal; }
  CFont* GetVerticalBoldFont() { return &m_fntVerticalBold; }
  // The height of a line of text in the normal font, measured once per font.
  int GetTextHeight();

  // The numbers the rows are laid out with: the options and the appearance
  // set's margins and header height.
  void FillMetrics(TKTabMetrics& metrics) const;
  // Lays the rows out in the control rectangle with this look's metrics.
  virtual void RepositionTabControl(CTKTabManager* pTabManager, CDC* pDC, CRect rcControl);
  // The item's natural length: DrawItemContent measuring.
  int GetItemLength(CDC* pDC, CTKTabManagerItem* pItem) override;
  // The height of a row: the button height or the icon, with the button
  // margins across the header.
  int GetHeaderHeight(CTKTabManager* pTabManager, CDC* pDC);
  // Measures (bDraw FALSE: answers the length along the header) or draws
  // one item's icon, caption, own buttons and focus rectangle.
  virtual int DrawItemContent(CDC* pDC, CTKTabManagerItem* pItem, CRect rcItem, BOOL bDraw);
  // The selected item of a focused row.
  virtual void DrawFocusRect(CDC* pDC, CTKTabManagerItem* pItem, CRect rcItem);
  // The whole control: background, header and client, then the items of
  // every row from the last row to the first, the selected item last.
  virtual void DrawTabControl(CTKTabManager* pTabManager, CDC* pDC, CRect rcControl);
  // A button's face by the colour set, then its glyph in the glyph colour
  // (filled when the button is enabled, outlined when not).
  virtual void DrawNavigateButton(CDC* pDC, CTKTabManagerNavigateButton* pButton, CRect rc);
  // One item: its shape, then its caption.
  void DrawSingleButton(CDC* pDC, CTKTabManagerItem* pItem);
  // The look of an item as its colours and shape see it.
  TKTabItemLook GetItemLook(CTKTabManagerItem* pItem) const;

  // The caption shortened in the middle so that it fits the rectangle.
  void DrawTextPathEllipsis(CDC* pDC, CTKTabManager* pTabManager, const CString& strText, CRect rc, UINT nFormat);
  // How many of nLength characters stay around the "..." when the text is
  // nTextWidth wide and nRoom is left beside the dots; partsWidth (n) is the
  // width of the kept parts. Always within [0, nLength].
  static int PathEllipsisKeep(int nLength, int nTextWidth, int nRoom, const std::function<int(int)>& partsWidth);

  BOOL m_bHotTracking = FALSE;
  BOOL m_bShowIcons = TRUE;
  BOOL m_bBoldSelected = FALSE;
  BOOL m_bBoldNormal = FALSE;
  BOOL m_bDisableLunaColors = FALSE;
  BOOL m_bOneNoteColors = FALSE;  // items filled with their own colours
  TKTabClientFrame m_clientFrame = TKTabClientFrame::Border;
  BOOL m_bStaticFrame = FALSE;
  CRect m_rcClientMargin{0, 0, 0, 0};
  CRect m_rcControlMargin{0, 0, 0, 0};
  CRect m_rcButtonMargin{0, 0, 0, 0};
  CRect m_rcButtonTextPadding{6, 0, 6, 0};
  BOOL m_bInvertGradient = FALSE;
  BOOL m_bFillBackground = TRUE;
  CSize m_szIcon{16, 16};
  BOOL m_bDrawTextPathEllipsis = FALSE;
  BOOL m_bDrawTextEndEllipsis = TRUE;
  BOOL m_bDrawTextNoPrefix = TRUE;
  UINT m_nDrawTextFormat = DT_VCENTER;
  BOOL m_bStripMnemonics = FALSE;
  BOOL m_bMultiRowFixedSelection = FALSE;
  BOOL m_bMultiRowJustified = TRUE;
  BOOL m_bDrawFocusRect = TRUE;
  int m_nDrawOverActivation = 2;
  int m_nItemExtraLength = 0;
  BOOL m_bSelectOnButtonDown = TRUE;
  BOOL m_bClearTypeText = FALSE;
  BOOL m_bRotateImageOnVerticalDraw = FALSE;
  BOOL m_bClipHeader = TRUE;
  CSize m_szNavigateButton{14, 15};
  BOOL m_bShowTabs = TRUE;
  int m_nMinTabWidth = 0;
  int m_nMaxTabWidth = 0;
  int m_nFixedTabWidth = 70;
  TKTabToolTipMode m_toolTipBehaviour = TKTabToolTipMode::Truncated;
  BOOL m_bVerticalTextTopToBottom = TRUE;
  BOOL m_bUseStandardFont = TRUE;
  int m_nItemColor = 0;  // the automatic colour counter

 protected:
  // Whether the item's text runs across the header's length (left and
  // right headers, or a rotated top or bottom one).
  BOOL IsVerticalText() const;
  // The font an item is measured and drawn in.
  CFont* GetItemFont(CTKTabManagerItem* pItem, BOOL bVertical);
  // The caption as it is drawn, and its width as it is drawn (the markup
  // element's when bMarkup and the caption is markup).
  CString GetDrawnCaption(CTKTabManagerItem* pItem) const;
  // The caption's width in the font (null: the DC's current font).
  int MeasureCaption(CDC* pDC, CTKTabManagerItem* pItem, BOOL bMarkup, CFont* pFont);
  void DrawCaption(CDC* pDC, CTKTabManagerItem* pItem, CRect rc, COLORREF clrText);
  void DrawVerticalCaption(CDC* pDC, CTKTabManagerItem* pItem, CRect rc);
  COLORREF GetItemTextColor(CTKTabManagerItem* pItem) const;
  // Places the item's visible buttons at the far end of rc (which loses
  // their room) and draws them.
  void PlaceItemButtons(CDC* pDC, CTKTabManagerItem* pItem, CRect& rc, BOOL bVertical);
  // The rows from the last to the first, the selected item last in its
  // row, each item that meets the clip box.
  void DrawRows(CTKTabManager* pTabManager, CDC* pDC, const CRect& rcClip);

  std::unique_ptr<CTKTabPaintManagerAppearanceSet> m_pAppearanceSet;
  std::unique_ptr<CTKTabPaintManagerColorSet> m_pColorSet;
  TKTabAppearance m_appearance = TKTabAppearance::PropertyPage;
  TKTabColorSet m_color = TKTabColorSet::Default;
  int m_nPosition = static_cast<int>(TKTabPosition::Top);
  int m_nLayout = 0;
  CFont m_fntNormal;
  CFont m_fntBold;
  CFont m_fntVerticalNormal;
  CFont m_fntVerticalBold;
  // What the fonts above were made from: the looks refresh their metrics
  // many times over, each time setting the same system font. (The vertical
  // fonts' face, the default face, changes only as fonts are installed.)
  struct FontsMadeFrom {
    LOGFONT lf{};
    BOOL bBoldNormal = FALSE;
    BOOL bTopToBottom = FALSE;
  };
  std::optional<FontsMadeFrom> m_fontsMadeFrom;
  // Captions' widths in the fonts above (the font's slot and format, then
  // the text); emptied whenever the fonts are made again.
  std::unordered_map<std::u16string, int> m_captionWidths;
  std::u16string m_strCaptionKey;
  // Names the fonts above for the widths items keep: a number no other
  // fonts of any look get.
  unsigned m_nFontsGeneration = 0;
  // GetTextHeight's answer and the fonts it was measured in.
  unsigned m_nTextHeightGeneration = 0;
  int m_nTextHeight = 0;
  // The DC a layout measures with and whether its map mode is MM_TEXT,
  // asked once per layout instead of once per tab.
  HDC m_hLayoutDC = nullptr;
  BOOL m_bLayoutDCText = FALSE;
};
