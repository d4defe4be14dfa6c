// A docking guide shown while a pane is dragged with translucent previews:
// a small arrow at an edge of the frame, or the compass in the middle of
// the container under the cursor (arrows for the four sides, a centre for
// a tab). The window is shaped to its picture (the picture's non-black
// pixels) and tells which of its parts a screen point lies on.
#pragma once

#include "platform/framework/afxmsg.h"
#include "platform/framework/afxwnd.h"
#include "toolkit/docking/dockingpanedefs.h"

class CTKDockingPaneContextStickerWnd : public CWnd {
 public:
  static constexpr const char16_t* kWindowClass = u"TKDockingPaneContextSticker";
  // The parts of a guide (bits).
  static constexpr int kPartLeft = 1;
  static constexpr int kPartRight = 2;
  static constexpr int kPartTop = 4;
  static constexpr int kPartBottom = 8;
  static constexpr int kPartCenter = 16;
  static constexpr int kPartCompass = 32;

  CTKDockingPaneContextStickerWnd(int nParts, TKDockingStickerStyle style);
  ~CTKDockingPaneContextStickerWnd() override;

  // The size of a guide window of the parts in the style.
  static CSize GetStickerSize(TKDockingStickerStyle style, int nParts);
  using CWnd::Create;
  // Makes the window at the screen rectangle, owned by the window, shaped
  // by a copy of the region, and shows it without activating it.
  BOOL Create(const CRect& rcScreen, CWnd* pOwner, HRGN hRgn);
  // The region of the pixels the guide draws that are not black, in its
  // own coordinates (the caller owns it); null when it could not be drawn.
  HRGN BuildRegion() const;

  int GetParts() const { return m_nParts; }
  int GetHighlighted() const { return m_nHighlighted; }
  // Repaints when the highlighted part changes.
  void SetHighlighted(int nPart);
  // The part under the screen point (0 for none).
  int HitTest(CPoint ptScreen) const;
  // Draws the guide at the DC's origin, its highlighted part lit.
  void Draw(CDC* pDC) const;

 protected:
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

  BOOL IsCompass() const { return (m_nParts & kPartCompass) != 0; }
  // Copies a piece of an image through a masked image list (green is
  // transparent) to the point.
  static void DrawPiece(HDC hDC, HBITMAP hImage, const CRect& rcSource, CPoint pt);
  HBITMAP ArrowImage() const;
  HBITMAP CompassImage() const;

  int m_nParts;
  TKDockingStickerStyle m_style;
  int m_nHighlighted = 0;
  HBITMAP m_hArrows = nullptr;   // 9452-9454 (style 0) or 9455 (style 1)
  HBITMAP m_hCompass = nullptr;  // 9451 (style 0 only)
};
