// The look whose colours and pictures come from the theme-image store: the
// Office 2003 drawing with the package's INI colours in place of the
// computed scheme, its own status bar, message bar and workspace, and
// image-drawn galleries, sliders and progress bars. Switching the store's
// package (SetImageHandle) switches the skin.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/geometry.h"
#include "platform/base/wintypes.h"
#include "toolkit/commandbars/controlprogress.h"
#include "toolkit/commandbars/gallerypaintmanager.h"
#include "toolkit/common/colormanager.h"
#include "toolkit/common/scrollbarpaintmanager.h"
#include "toolkit/themes/office2003theme.h"

class CTKResourceImage;
class CTKResourceImages;
class CTKControlGallery;

class CTKResourceTheme : public CTKOffice2003Theme {
 public:
  CTKResourceTheme();
  ~CTKResourceTheme() override;

  // Switches the store to the module's package (INI resource name) and
  // reads every colour again.
  void SetImageHandle(HMODULE hModule, LPCTSTR lpszIniFileName);
  // The process-wide store (not owned).
  CTKResourceImages* GetImages() const { return m_pImages; }
  // The store's image of the name, null when the package has none. Valid
  // only for the current draw: look it up again next time.
  CTKResourceImage* GetImage(LPCTSTR lpszImageFile);

  COLORREF GetRectangleTextColor(const TKControlStates& states, TKBarType barType, TKBarPosition barPosition) override;
  void DrawStatusBarPaneBorder(CDC* pDC, CRect rc, CTKStatusBarPane* pPane, BOOL bGripperPane) override;
  void DrawStatusBarGripper(CDC* pDC, CRect rcClient) override;
  void FillMessageBar(CDC* pDC, CTKMessageBar* pBar) override;
  void DrawMessageBarButton(CDC* pDC, CTKMessageBarButton* pButton) override;
  void FillStatusBar(CDC* pDC, CTKStatusBar* pBar) override;
  void RefreshMetrics() override;
  TKPaintTheme GetBaseTheme() override;
  CTKBarFramePaintManager* GetFramePaintManager() override;
  // The frame drawn from the package's images and "Window" colours.
  std::shared_ptr<CTKFramePaintManager> CreateFramePaintManager() override;
  CCmdTarget* GetRibbonPaintManager() override;
  void FillWorkspace(CDC* pDC, CRect rc) override;
  // The workspace over the client rectangle less the excluded one.
  virtual void FillWorkspace(CDC* pDC, CRect rc, CRect rcExclude);

  // Read from the package by RefreshMetrics; an unset colour
  // (CTKPaintManagerColor::kNone) is never drawn.
  CTKPaintManagerColor m_clrMenuBarText;
  CTKPaintManagerColor m_clrStatusBarShadow;
  CTKPaintManagerColorGradient m_grcStatusBarTop;
  CTKPaintManagerColorGradient m_grcStatusBarBottom;
  CTKPaintManagerColor m_clrWorkspaceClientTop;
  CTKPaintManagerColor m_clrWorkspaceClientMiddle;
  CTKPaintManagerColor m_clrWorkspaceClientBottom;
  CTKPaintManagerColorGradient m_grcMessageBar;
  CTKPaintManagerColor m_clrMessageBarFrame;
  CTKPaintManagerColor m_clrMessageBarFace;

  // The status bar's upper gradient reaches this far below its top.
  static constexpr int kStatusBarUpperHeight = 9;

 protected:
  CTKResourceImages* m_pImages = nullptr;

 private:
  // What the package's values stand in for, so that a key missing from a
  // later package goes back to the look's own value.
  void ResetPackageColors();
  CTKPaintManagerColorGradient m_grcInheritedChecked;
  CTKPaintManagerColorGradient m_grcInheritedPressed;
  CTKPaintManagerColorGradient m_grcInheritedSelected;
  // Counts the refreshes: a new package's windows may have refreshed this
  // look already (a hooked frame does, as it hears of the package).
  unsigned m_nRefreshes = 0;
};

// A gallery's background, headings and inline scroll buttons from the
// package.
class CTKControlGalleryResourceTheme : public CTKControlGalleryPaintManager {
 public:
  explicit CTKControlGalleryResourceTheme(CTKResourceTheme* pTheme);
  ~CTKControlGalleryResourceTheme() override;

  void DrawScrollBar(CDC* pDC, CTKScrollBase* pScrollBar) override;
  void RefreshMetrics() override;
  void DrawLabel(CDC* pDC, CRect rc, const CString& strCaption) override;
  void FillControl(CDC* pDC, CTKControlGallery* pGallery, CRect rc) override;
  void DrawPopupScrollButtons(CDC* pDC, CTKControlGallery* pGallery) override;

  static constexpr int kResourceUpButtonHeight = 21;
  static constexpr int kResourceDownButtonHeight = 19;
  static constexpr int kResourceScrollerWidth = 15;

  CTKPaintManagerColor m_clrControlGallerySelected;
  CTKPaintManagerColor m_clrControlGalleryNormal;
  CTKPaintManagerColor m_clrControlGalleryBorder;

 protected:
  CTKResourceTheme* m_pTheme;
};

// A horizontal slider from the package's track, tick, button and thumb
// pictures.
class CTKSliderResourceTheme : public CTKSliderPaintManager {
 public:
  explicit CTKSliderResourceTheme(CTKResourceTheme* pTheme);
  ~CTKSliderResourceTheme() override;

  void DrawScrollBar(CDC* pDC, CTKScrollBase* pScrollBar) override;
  void ReadMetrics() override;

  static constexpr int kTrackSize = 11;

 protected:
  CTKResourceTheme* m_pTheme;
};

// A progress bar from the package's track and chunk pictures.
class CTKProgressResourceTheme : public CTKProgressPaintManager {
 public:
  explicit CTKProgressResourceTheme(CTKResourceTheme* pTheme);
  ~CTKProgressResourceTheme() override;

  void DrawProgress(CDC* pDC, CTKProgressBase* pProgress) override;

  static constexpr int kResourceDefaultHeight = 12;

 protected:
  CTKResourceTheme* m_pTheme;
};
