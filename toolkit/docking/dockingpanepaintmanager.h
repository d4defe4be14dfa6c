// The docking look: draws captions, caption buttons, splitters and the tab
// strips of tabbed containers, and answers the containers' geometry
// questions (caption height, client rectangle inside caption and tabs,
// splitter size). Reference counted; the manager holds one reference.
#pragma once

#include "platform/base/cmdtarget.h"
#include "platform/base/geometry.h"
#include "platform/framework/afxgdi.h"

class CDC;
class CTKDockingPaneTabbedContainer;
class CTKDockingPaneSplitterWnd;
class CTKDockingPaneCaptionButton;
class CTKDockingPaneBase;
class CTKTabPaintManager;

class CTKDockingPanePaintManager : public CCmdTarget {
 public:
  CTKDockingPanePaintManager();
  ~CTKDockingPanePaintManager() override;
  CTKDockingPanePaintManager(const CTKDockingPanePaintManager&) = delete;
  CTKDockingPanePaintManager& operator=(const CTKDockingPanePaintManager&) = delete;

  // The look of a theme number (numbers outside the known ones give theme 0).
  static CTKDockingPanePaintManager* CreateTheme(int nTheme);

  virtual void DrawPane(CDC* pDC, CTKDockingPaneTabbedContainer* pPane, CRect rc);
  virtual void DrawCaption(CDC* pDC, CTKDockingPaneTabbedContainer* pPane, CRect rc);
  virtual void RefreshMetrics();
  // The rectangle left for the selected pane inside caption and tabs; with
  // bReposition the tab strip is laid out first.
  virtual void AdjustClientRect(CTKDockingPaneTabbedContainer* pPane, CRect& rect, BOOL bReposition);
  // Takes the caption off the rectangle when the container shows one.
  virtual void AdjustCaptionRect(const CTKDockingPaneTabbedContainer* pPane, CRect& rc);
  virtual CRect GetCaptionRect(const CTKDockingPaneTabbedContainer* pPane);
  virtual CRect GetCaptionGripperRect(const CTKDockingPaneTabbedContainer* pPane);
  virtual void DrawSplitter(CDC* pDC, CTKDockingPaneSplitterWnd* pSplitter);

  // ---- geometry the containers ask ----
  int GetCaptionHeight() const { return m_nTitleHeight; }
  int GetTabsHeight() const { return m_nTabsHeight; }
  // Thickness of a splitter bar and the space between two children.
  int GetSplitterGap() const { return m_nSplitterSize + (m_bShowCaption ? m_nCaptionSplitterGap : 0); }
  // How far a bar reaches into its neighbours on each side.
  int GetSplitterOverlap() const { return 0; }
  BOOL IsShowCaption() const { return m_bShowCaption; }
  BOOL IsDrawSingleTab() const { return m_bDrawSingleTab; }
  CTKTabPaintManager* GetTabPaintManager() const { return m_pTabPaintManager; }
  CTKTabPaintManager* GetPanelPaintManager() const { return m_pPanelPaintManager; }
  int GetTheme() const { return m_nTheme; }
  void SetTheme(int nTheme) { m_nTheme = nTheme; }
  COLORREF GetColor(int nIndex) const;

  BOOL m_bBoldCaptionFont = TRUE;
  BOOL m_bHighlightActiveCaption = TRUE;
  int m_nSplitterSize = 4;
  BOOL m_bShowCaption = TRUE;
  BOOL m_bDrawSingleTab = FALSE;
  BOOL m_bDrawCaptionIcon = FALSE;
  BOOL m_bSelectCurrentAutoHideTab = TRUE;
  int m_nCaptionSplitterGap = 0;
  int m_nTitleHeight = 0;  // computed by RefreshMetrics
  int m_nCaptionSpacing = 5;
  int m_nTabsHeight = 0;   // computed by RefreshMetrics
  CRect m_rcCaptionMargin{0, 2, 0, 1};

 protected:
  CTKTabPaintManager* m_pTabPaintManager = nullptr;    // owned; tabbed containers
  CTKTabPaintManager* m_pPanelPaintManager = nullptr;  // owned; auto-hide panels
  CFont m_fntTitle;
  int m_nTheme = 0;
};
