// The ribbon part that follows the system colours instead of an image set:
// every part it draws itself is a small markup template whose brushes name
// system colours, rendered over the part's rectangle. What it does not draw
// keeps the image-set drawing of CTKRibbonPaintManager. A look that brings
// no ribbon part of its own gets this one (CTKPaintManager's base).
#pragma once

#include <array>

#include "toolkit/ribbon/ribbonpaintmanager.h"

class CTKMarkupContext;
class CTKMarkupInputElement;

// The templates, one per drawn state of a part.
enum class TKRibbonSystemTemplate : int {
  GroupsBackground,
  TabFocused,
  TabSelectedHot,
  TabSelected,
  TabHot,
  GroupHighlighted,
  GroupHighlightedCaption,
  GroupHighlightedEdge,
  GroupNormal,
  GroupNormalCaption,
  GroupPopupPopped,
  GroupPopupSelected,
  GroupPopupNormal,
  CaptionActive,
  CaptionInactive,
  ScrollLeft,
  ScrollRight,
  SystemButtonPopped,
  SystemButtonSelected,
  SystemButtonNormal,
  SystemPopupBar,
  SystemPopupButtonSelected,
  SystemPopupButtonNormal,
  GroupingSingle,
  GroupingFirst,
  GroupingLast,
  GroupingMiddle,
  Count
};

class CTKRibbonSystemTheme : public CTKRibbonPaintManager {
 public:
  explicit CTKRibbonSystemTheme(CTKPaintManager* pTheme);
  ~CTKRibbonSystemTheme() override;

  void RefreshMetrics() override;
  void DrawGroupsBackground(CDC* pDC, CTKRibbonTab* pTab, CRect rc) override;
  CRect GetGroupsBackgroundOpaqueRect(CTKRibbonTab*, CRect) override { return CRect(); }
  void FillRibbonBar(CDC* pDC, CTKRibbonBar* pBar) override;
  void DrawGroup(CDC* pDC, CTKRibbonGroup* pGroup) override;
  // The system look draws its groups' frames alone: nothing is opaque.
  CRect GetGroupOpaqueRect(CTKRibbonGroup*) override { return CRect(); }
  CSize DrawControlGroupPopup(CDC* pDC, CTKControl* pControl, BOOL bDraw) override;
  CSize DrawControlGroupOption(CDC* pDC, CTKControl* pControl, BOOL bDraw) override;
  void DrawRibbonTab(CDC* pDC, CTKTabManagerItem* pItem) override;
  void FillGroupPopupToolBar(CDC* pDC, CTKRibbonGroup* pGroup, CTKCommandBar* pBar) override;
  void DrawRibbonFrameCaption(CDC* pDC, CTKRibbonBar* pBar, BOOL bActive) override;
  void DrawRibbonCaptionBar(CDC* pDC, CTKRibbonBar* pBar) override;
  void DrawRibbonScrollButton(CDC* pDC, CTKControl* pControl, BOOL bLeft) override;
  void DrawRibbonQuickAccessButton(CDC* pDC, CTKControl* pControl) override;
  // ribbonsystemtheme_parts.cpp: the round system button, the quick-access
  // more button and its pop-up, the application menu and its foot buttons,
  // and the strips of grouped controls.
  void DrawRibbonFrameSystemButton(CDC* pDC, CTKControl* pControl, CRect rc) override;
  void DrawRibbonQuickAccessMoreButton(CDC* pDC, CTKControl* pControl) override;
  void FillMorePopupToolBar(CDC* pDC, CTKCommandBar* pBar) override;
  void FillSystemPopupBar(CDC* pDC, CTKCommandBar* pBar) override;
  CSize DrawSystemPopupBarButton(CDC* pDC, CTKControl* pControl, BOOL bDraw) override;
  // Draws the strip's piece under a grouped control that is not selected
  // and answers FALSE: the control's own state background follows.
  BOOL DrawControlsGroupingButton(CDC* pDC, CTKControl* pControl) override;

  // The text of a template. Templates are parsed once and kept until the
  // next RefreshMetrics, which picks up changed system colours.
  static const char16_t* GetTemplateText(TKRibbonSystemTemplate id);
  // Replaces a template's text until called again with null (tests hand in
  // one that does not parse); parts made before see it after a refresh.
  static void OverrideTemplateText(TKRibbonSystemTemplate id, const char16_t* pszText);
  // How many template parses failed since construction.
  int GetParseFailures() const { return m_nParseFailures; }

  // The templates by what they draw: the groups' background, a plain tab by
  // its look (null: nothing drawn), a group's frame and caption band, the
  // caption bar, and the shape behind a quick-access toolbar of that width
  // and height.
  static LPCWSTR GetGroupsBackgroundTemplate();
  static LPCWSTR GetTabTemplate(BOOL bSelected, BOOL bHot, BOOL bFocused);
  static LPCWSTR GetGroupFrameTemplate(BOOL bHighlighted);
  static LPCWSTR GetGroupCaptionTemplate(BOOL bHighlighted);
  static LPCWSTR GetGroupHighlightEdgeTemplate();
  static LPCWSTR GetCaptionBarTemplate();
  static CString GetQuickAccessShapeTemplate(int nWidth, int nHeight);

 private:
  // Renders the template over the rectangle; nothing when it does not parse.
  void Render(CDC* pDC, TKRibbonSystemTemplate id, CRect rc);
  // Renders markup text parsed for this one call.
  void RenderText(CDC* pDC, const char16_t* pszText, CRect rc);
  // The soft path behind a quick-access toolbar above the ribbon.
  void DrawQuickAccessPath(CDC* pDC, CTKRibbonBar* pBar, CRect rc, int nHeight);
  void DrawCaptionTitle(CDC* pDC, CTKRibbonBar* pBar, BOOL bActive);
  // The round system button's face over the rectangle as given: its own
  // large picture, or the plate with the icon.
  void DrawSystemButtonFace(CDC* pDC, CTKControl* pControl, CRect rc);
  void ReleaseTemplates();

  CTKMarkupContext* m_pMarkupContext = nullptr;
  std::array<CTKMarkupInputElement*, static_cast<size_t>(TKRibbonSystemTemplate::Count)> m_arrParsed{};
  std::array<bool, static_cast<size_t>(TKRibbonSystemTemplate::Count)> m_arrTried{};
  int m_nParseFailures = 0;
};
