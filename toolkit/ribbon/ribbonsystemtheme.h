// The ribbon part of looks without a theme package: it follows the system
// colours. The bar's face, the groups' background, the plain tabs in their
// states and the groups are small markup templates whose brushes name
// system colours, parsed by the painter's own markup context and rendered
// into their rectangles at each draw, so the colours of the moment show.
// Everything else is drawn as the image-drawn ribbon part draws it.
#pragma once

#include "toolkit/ribbon/ribbonpaintmanager.h"

class CTKMarkupContext;

class CTKRibbonSystemTheme : public CTKRibbonPaintManager {
 public:
  explicit CTKRibbonSystemTheme(CTKPaintManager* pTheme);
  ~CTKRibbonSystemTheme() override;

  void RefreshMetrics() override;
  void FillRibbonBar(CDC* pDC, CTKRibbonBar* pBar) override;
  void DrawGroupsBackground(CDC* pDC, CTKRibbonTab* pTab, CRect rc) override;
  void DrawRibbonTab(CDC* pDC, CTKTabManagerItem* pItem) override;
  void DrawGroup(CDC* pDC, CTKRibbonGroup* pGroup) override;
  // The caption row of a ribbon that does not draw the frame: the active
  // caption's gradient, a soft light shape behind the quick-access toolbar
  // when it holds a visible control, then the context headers.
  void DrawRibbonCaptionBar(CDC* pDC, CTKRibbonBar* pBar) override;
  // The quick-access toolbar's customise button: the look's own button
  // face for its states under the glyph (a bar over a down-pointing
  // triangle, embossed).
  void DrawRibbonQuickAccessButton(CDC* pDC, CTKControl* pControl) override;

  // The markup of the parts: the groups' background, a plain tab by its
  // look (null: nothing drawn), a group's frame and caption band.
  static LPCWSTR GetGroupsBackgroundTemplate();
  static LPCWSTR GetTabTemplate(BOOL bSelected, BOOL bHot, BOOL bFocused);
  static LPCWSTR GetGroupFrameTemplate(BOOL bHighlighted);
  static LPCWSTR GetGroupCaptionTemplate(BOOL bHighlighted);
  static LPCWSTR GetGroupHighlightEdgeTemplate();
  static LPCWSTR GetCaptionBarTemplate();
  // The shape behind a quick-access toolbar of that width and height.
  static CString GetQuickAccessShapeTemplate(int nWidth, int nHeight);

 protected:
  // Parses the template, renders it into the rectangle and releases it; a
  // template that does not parse draws nothing.
  void DrawMarkupTemplate(CDC* pDC, LPCWSTR lpszTemplate, const CRect& rc);

 private:
  CTKMarkupContext* m_pMarkupContext = nullptr;
};
