// A progress indicator on a command bar: a range, a position inside it and
// the drawing of the filled part, classic or in visual-style chunks.
#pragma once

#include "platform/base/geometry.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/common/winthemewrapper.h"

class CDC;
class CTKBarPaintManager;
class CTKProgressPaintManager;

// Range and position; the holder supplies the rectangle, the redraw and
// the painter.
class CTKProgressBase {
 public:
  CTKProgressBase() = default;
  virtual ~CTKProgressBase() = default;

  void GetRange(int& nLower, int& nUpper) const {
    nLower = m_nLower;
    nUpper = m_nUpper;
  }
  // The position stays where it was, even outside the new range.
  void SetRange(int nLower, int nUpper);
  int GetPos() const { return m_nPos; }
  // Clamped to the lower, then to the upper bound; redraws only a change.
  void SetPos(int nPos);

  virtual CRect GetProgressRect() = 0;
  virtual void RedrawProgress() = 0;
  virtual CTKProgressPaintManager* GetProgressPaintManager() = 0;

 protected:
  int m_nLower = 0;
  int m_nUpper = 100;
  int m_nPos = 0;
};

// Draws progress bars for one command-bar look, which owns it.
class CTKProgressPaintManager {
 public:
  explicit CTKProgressPaintManager(CTKBarPaintManager* pPaintManager);
  virtual ~CTKProgressPaintManager();
  CTKProgressPaintManager(const CTKProgressPaintManager&) = delete;
  CTKProgressPaintManager& operator=(const CTKProgressPaintManager&) = delete;

  virtual void DrawProgress(CDC* pDC, CTKProgressBase* pProgress);
  // Opens the visual-style data of progress bars again.
  virtual void RefreshMetrics();

  // The width filled for the position in an inner width: none for an empty
  // or reversed range, and never beyond the inner width.
  static int FilledWidth(int nInnerWidth, int nLower, int nUpper, int nPos);

  static constexpr int kDefaultHeight = 16;
  int m_nDefaultHeight = kDefaultHeight;

 protected:
  // Visual-style chunks: only with a look other than the default and the
  // Office look, and only while the application is themed.
  BOOL IsThemed();

  CTKWinThemeWrapper m_themeProgress{FALSE};
  CTKBarPaintManager* m_pPaintManager;
};

class CTKControlProgress : public CTKControl, public CTKProgressBase {
  DECLARE_SERIAL(CTKControlProgress)

 public:
  CTKControlProgress();

  // The width, and the height when set, else the painter's default height.
  CSize GetSize(CDC* pDC) override;
  void Draw(CDC* pDC) override;
  // Only a customise drag; a progress bar runs no command.
  void OnClick(BOOL bKeyboard = FALSE, CPoint pt = CPoint(0, 0)) override;

  CRect GetProgressRect() override { return m_rcControl; }
  void RedrawProgress() override { RedrawParent(FALSE); }
  CTKProgressPaintManager* GetProgressPaintManager() override;

  void Copy(CTKControl* pSource, BOOL bRecursive = FALSE) override;
  CTKControl* Clone(BOOL bRecursive = FALSE) override;
  void DoPropExchange(CTKPropExchange* pPX) override;

  static constexpr int kDefaultWidth = 100;
};
