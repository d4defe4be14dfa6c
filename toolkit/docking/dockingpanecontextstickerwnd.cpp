// The docking guides: their pictures as tables of pieces, their drawing,
// their shape and their hit test.
#include "toolkit/docking/dockingpanecontextstickerwnd.h"

#include <vector>

#include "platform/framework/afxgdi.h"
#include "platform/framework/afxmsg.h"
#include "platform/gdi/imagelist.h"
#include "toolkit/common/colormanager.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/resourcemanager.h"
#include "toolkit/docking/dockingpaneres.h"

// Paints a docking guide from tables of picture pieces and uses the same pieces to shape the
// window and to find the part under the cursor. The constructor loads the images for the style;
// Draw then picks entries by part, style and highlight. BuildRegion runs Draw on a black canvas
// and collects the pixels that are not black, and Create takes such a region as the window's
// shape. HitTest draws the parts one at a time on black canvases instead, so overlapping pieces
// can be told apart. SetHighlighted changes which entries Draw picks and repaints at once.
BEGIN_MESSAGE_MAP(CTKDockingPaneContextStickerWnd, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {

using Sticker = CTKDockingPaneContextStickerWnd;

// The mask colour of the pictures: DrawPiece leaves pixels of exactly this colour undrawn, so
// whatever lies beneath shows through.
constexpr COLORREF kTransparent = RGB(0, 255, 0);

// A piece of a guide picture: where it goes in the guide window, and the
// rectangle it is copied from.
struct Piece {
  // Used inside a compass; a classic edge guide ignores it and draws at the origin, as its window
  // is only as large as the arrow.
  POINT offset;
  RECT source;
};

// Style 0: 0-3 the arrows (top, left, bottom, right), 4-7 the same lit, 8
// the centre, 9 the centre lit (all in the arrows' image); 10 the compass
// background (the compass image), also the centre's hit area.
constexpr Piece kStyle0[] = {
    {{25, 0}, {0, 0, 43, 30}},    {{0, 25}, {30, 33, 60, 76}},   {{25, 63}, {43, 0, 86, 30}},
    {{63, 25}, {0, 33, 30, 76}},  {{25, 0}, {0, 76, 43, 106}},   {{0, 25}, {90, 33, 120, 76}},
    {{25, 63}, {43, 76, 86, 106}}, {{63, 25}, {60, 33, 90, 76}}, {{30, 30}, {86, 0, 119, 33}},
    {{30, 30}, {86, 76, 119, 109}}, {{25, 25}, {0, 0, 43, 43}},
};

// Style 1, one image: 0-3 the compass arrows, 4-7 lit, 8 the centre, 9 the
// compass background with the centre lit, 10 the compass background (and
// the centre's hit area), 11-14 the edge guides, 15-18 lit.
constexpr Piece kStyle1[] = {
    {{30, 0}, {61, 29, 90, 59}},   {{0, 30}, {90, 30, 120, 59}},   {{30, 59}, {91, 0, 120, 30}},
    {{60, 30}, {62, 0, 92, 29}},   {{30, 0}, {61, 90, 90, 120}},   {{0, 30}, {90, 91, 120, 120}},
    {{30, 59}, {91, 61, 120, 91}}, {{60, 30}, {62, 61, 92, 90}},   {{30, 30}, {120, 82, 148, 111}},
    {{24, 24}, {120, 41, 161, 82}}, {{24, 24}, {120, 0, 161, 41}}, {{0, 0}, {0, 29, 29, 61}},
    {{0, 0}, {29, 32, 61, 61}},    {{0, 0}, {32, 0, 61, 32}},      {{0, 0}, {0, 0, 32, 29}},
    {{0, 0}, {0, 90, 29, 122}},    {{0, 0}, {29, 93, 61, 122}},    {{0, 0}, {32, 61, 61, 93}},
    {{0, 0}, {0, 61, 32, 90}},
};

constexpr int kCenterEntry = 8;
constexpr int kCenterLitEntry = 9;
constexpr int kBackgroundEntry = 10;
constexpr int kEdgeEntry = 11;  // style 1's edge guides
// Added to an arrow's entry to get its lit picture: the left arrow is entry 1 and lit 5, and as a
// round edge guide 11 + 1 = 12 and lit 16. The centre does not follow this step; its lit entry is
// 9, next to 8.
constexpr int kLitShift = 4;

// The arrows in the order they are drawn and tested, with their entries.
struct Arrow {
  int part;
  int entry;
};
// The entries index both tables, so a reordered table needs the same change here. The order also
// settles which arrow HitTest answers where two of them ink the same point.
constexpr Arrow kArrows[] = {
    {Sticker::kPartTop, 0}, {Sticker::kPartLeft, 1}, {Sticker::kPartBottom, 2}, {Sticker::kPartRight, 3}};

CRect SourceOf(const Piece& piece) { return CRect(piece.source); }

// A bitmap of the size, filled black, selected into a new memory DC.
struct BlackCanvas {
  // The bitmap is made compatible with the screen, not with the new memory DC, which would give a
  // monochrome one. It is filled because a new bitmap's pixels are undefined, and black is what
  // BuildRegion and HitTest take as "nothing drawn".
  explicit BlackCanvas(CSize size) {
    HDC screen = ::GetDC(nullptr);
    dc = ::CreateCompatibleDC(screen);
    bitmap = ::CreateCompatibleBitmap(screen, size.cx, size.cy);
    ::ReleaseDC(nullptr, screen);
    old = ::SelectObject(dc, bitmap);
    RECT rc{0, 0, size.cx, size.cy};
    ::FillRect(dc, &rc, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  }
  // The old bitmap goes back first, since a bitmap cannot be deleted while it is selected into a
  // DC.
  ~BlackCanvas() {
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
  }
  // A copy would delete the same DC and bitmap a second time.
  BlackCanvas(const BlackCanvas&) = delete;
  BlackCanvas& operator=(const BlackCanvas&) = delete;
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

}  // namespace

// Checks the number before the cast, so a caller gets one of the two named styles or nothing.
std::optional<TKDockingStickerStyle> TKDockingStickerStyleFromNumber(int nStyle) {
  if (nStyle != TKDockingStickerStyleNumber(TKDockingStickerStyle::Classic) &&
      nStyle != TKDockingStickerStyleNumber(TKDockingStickerStyle::Round))
    return std::nullopt;
  return static_cast<TKDockingStickerStyle>(nStyle);
}

Sticker::CTKDockingPaneContextStickerWnd(int nParts, TKDockingStickerStyle style)
    : m_nParts(nParts), m_style(style) {
  // The round style keeps all its pieces in one image, so m_hCompass stays null and CompassImage
  // answers m_hArrows. The classic arrows follow the colour scheme at the moment of construction;
  // a later change of scheme does not reload them.
  CTKResourceManager* pResources = GetResourceManager();
  if (m_style == TKDockingStickerStyle::Round) {
    m_hArrows = pResources->LoadImageAsBitmap(TK_IDB_DOCKINGPANE_STICKERS_2);
    return;
  }
  const TKColorScheme scheme = GetColorManager()->GetCurrentTheme();
  const UINT arrows = scheme == TKColorScheme::LunaOlive    ? TK_IDB_DOCKINGPANE_STICKERS_OLIVE
                      : scheme == TKColorScheme::LunaSilver ? TK_IDB_DOCKINGPANE_STICKERS_SILVER
                                                                      : TK_IDB_DOCKINGPANE_STICKERS;
  m_hArrows = pResources->LoadImageAsBitmap(arrows);
  m_hCompass = pResources->LoadImageAsBitmap(TK_IDB_DOCKINGPANE_STICKER_COMPASS);
}

Sticker::~CTKDockingPaneContextStickerWnd() {
  if (m_hWnd) DestroyWindow();
  if (m_hArrows) ::DeleteObject(m_hArrows);
  if (m_hCompass) ::DeleteObject(m_hCompass);
}

// The sizes must match the pieces: the classic right arrow sits at x 63 and is 30 wide, which
// gives the compass its 93, and the round left edge guide (entry 12) is 61 - 29 = 32 by 61 - 32 =
// 29. With the compass bit set the other parts do not matter.
CSize Sticker::GetStickerSize(TKDockingStickerStyle style, int nParts) {
  const BOOL bRound = style == TKDockingStickerStyle::Round;
  if (nParts & kPartCompass) return bRound ? CSize(89, 89) : CSize(93, 93);
  const BOOL bSide = (nParts & (kPartLeft | kPartRight)) != 0;
  if (bRound) return bSide ? CSize(32, 29) : CSize(29, 32);
  return bSide ? CSize(30, 43) : CSize(43, 30);
}

HBITMAP Sticker::ArrowImage() const { return m_hArrows; }
HBITMAP Sticker::CompassImage() const { return m_style == TKDockingStickerStyle::Round ? m_hArrows : m_hCompass; }

BOOL Sticker::Create(const CRect& rcScreen, CWnd* pOwner, HRGN hRgn) {
  CTKDrawHelpers::RegisterWndClass(nullptr, kWindowClass, 0, nullptr, nullptr);
  if (!CreateEx(WS_EX_TOOLWINDOW, kWindowClass, u"", WS_POPUP, rcScreen, pOwner, 0)) return FALSE;
  // CombineRgn needs an existing region as its target, hence the empty one. The copy leaves the
  // caller's region with the caller, and setting it before the window is shown keeps the bare
  // rectangle from appearing. Without a region the window stays rectangular.
  if (hRgn) {
    HRGN hCopy = ::CreateRectRgn(0, 0, 0, 0);
    ::CombineRgn(hCopy, hRgn, nullptr, RGN_COPY);
    SetWindowRgn(hCopy, FALSE);  // the window owns the copy
  }
  ::SetWindowPos(m_hWnd, HWND_TOP, rcScreen.left, rcScreen.top, rcScreen.Width(), rcScreen.Height(),
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
  return TRUE;
}

// Cuts the piece into a bitmap of its own and lets a one-image list do the masking. The target DC
// must already hold a colour bitmap or be a window's DC, because the piece's bitmap takes its
// format from it. The piece is deselected before it is added, as an image list cannot take a
// bitmap that is still selected.
void Sticker::DrawPiece(HDC hDC, HBITMAP hImage, const CRect& rcSource, CPoint pt) {
  if (!hImage || rcSource.IsRectEmpty()) return;
  HDC hSource = ::CreateCompatibleDC(hDC);
  HDC hPiece = ::CreateCompatibleDC(hDC);
  HBITMAP hPieceBitmap = ::CreateCompatibleBitmap(hDC, rcSource.Width(), rcSource.Height());
  HGDIOBJ oldSource = ::SelectObject(hSource, hImage);
  HGDIOBJ oldPiece = ::SelectObject(hPiece, hPieceBitmap);
  ::BitBlt(hPiece, 0, 0, rcSource.Width(), rcSource.Height(), hSource, rcSource.left, rcSource.top, SRCCOPY);
  ::SelectObject(hPiece, oldPiece);
  ::SelectObject(hSource, oldSource);
  ::DeleteDC(hPiece);
  ::DeleteDC(hSource);
  CImageList images;
  if (images.Create(rcSource.Width(), rcSource.Height(), ILC_COLOR24 | ILC_MASK, 1, 0)) {
    images.Add(hPieceBitmap, kTransparent);
    images.Draw(hDC, 0, pt, ILD_NORMAL);
  }
  ::DeleteObject(hPieceBitmap);
}

void Sticker::Draw(CDC* pDC) const {
  HDC hDC = pDC->GetSafeHdc();
  const BOOL bCompass = IsCompass();
  const BOOL bCenterLit = m_nHighlighted == kPartCenter;
  if (m_style == TKDockingStickerStyle::Classic) {
    // The background comes first, since the arrows and the centre overlap it.
    if (bCompass) DrawPiece(hDC, CompassImage(), SourceOf(kStyle0[kBackgroundEntry]), CPoint(kStyle0[kBackgroundEntry].offset));
    for (const Arrow& arrow : kArrows) {
      if (!(m_nParts & arrow.part)) continue;
      const Piece& piece = kStyle0[arrow.entry + (m_nHighlighted == arrow.part ? kLitShift : 0)];
      DrawPiece(hDC, ArrowImage(), SourceOf(piece), bCompass ? CPoint(piece.offset) : CPoint(0, 0));
    }
    if (m_nParts & kPartCenter) {
      const Piece& piece = kStyle0[bCenterLit ? kCenterLitEntry : kCenterEntry];
      DrawPiece(hDC, ArrowImage(), SourceOf(piece), CPoint(piece.offset));
    }
    return;
  }
  if (bCompass) {
    // The round style lights its centre by swapping the background under it; the centre piece
    // drawn last is the same either way.
    const Piece& piece = kStyle1[bCenterLit ? kCenterLitEntry : kBackgroundEntry];
    DrawPiece(hDC, ArrowImage(), SourceOf(piece), CPoint(piece.offset));
  }
  for (const Arrow& arrow : kArrows) {
    if (!(m_nParts & arrow.part)) continue;
    const int lit = m_nHighlighted == arrow.part ? kLitShift : 0;
    const Piece& piece = bCompass ? kStyle1[arrow.entry + lit] : kStyle1[kEdgeEntry + arrow.entry + lit];
    DrawPiece(hDC, ArrowImage(), SourceOf(piece), CPoint(piece.offset));
  }
  if (m_nParts & kPartCenter) DrawPiece(hDC, ArrowImage(), SourceOf(kStyle1[kCenterEntry]), CPoint(kStyle1[kCenterEntry].offset));
}

// The shape includes the highlight current at the time of the call, because Draw is what fills the
// canvas.
HRGN Sticker::BuildRegion() const {
  const CSize size = GetStickerSize(m_style, m_nParts);
  BlackCanvas canvas(size);
  CDC dc;
  dc.Attach(canvas.dc);
  Draw(&dc);
  // Gives the DC back to the canvas, which deletes it; left attached, it would be deleted by both.
  dc.Detach();
  // One rectangle per run of non-black pixels in a row.
  HRGN hRgn = ::CreateRectRgn(0, 0, 0, 0);
  for (int y = 0; y < size.cy; ++y) {
    int start = -1;
    // Runs one step past the last column, which counts as no ink, so a run that reaches the right
    // edge is closed too. Ink from x 25 to 67 ends at x 68 and gives the rectangle 25 to 68, whose
    // right edge is exclusive.
    for (int x = 0; x <= size.cx; ++x) {
      const BOOL bInk = x < size.cx && (::GetPixel(canvas.dc, x, y) & 0xFFFFFF) != 0;
      if (bInk && start < 0) start = x;
      if (!bInk && start >= 0) {
        HRGN hRun = ::CreateRectRgn(start, y, x, y + 1);
        ::CombineRgn(hRgn, hRgn, hRun, RGN_OR);
        ::DeleteObject(hRun);
        start = -1;
      }
    }
  }
  return hRgn;
}

int Sticker::HitTest(CPoint ptScreen) const {
  if (!m_hWnd) return 0;
  CPoint pt = ptScreen;
  ::ScreenToClient(m_hWnd, &pt);
  CRect rcClient;
  ::GetClientRect(m_hWnd, &rcClient);
  if (!rcClient.PtInRect(pt)) return 0;
  const BOOL bCompass = IsCompass();
  const Piece* pTable = m_style == TKDockingStickerStyle::Round ? kStyle1 : kStyle0;
  // Each part alone on black: the first that inks the point is hit.
  struct Candidate {
    int part;
    HBITMAP image;
    const Piece* piece;
    BOOL atOffset;
  };
  std::vector<Candidate> candidates;
  for (const Arrow& arrow : kArrows)
    if (m_nParts & arrow.part) candidates.push_back({arrow.part, ArrowImage(), &pTable[arrow.entry], bCompass});
  // The centre is tested last and with the whole background piece, so an arrow wins where they
  // overlap: in the classic compass the top arrow reaches down to y 30 and the background starts
  // at y 25. The unlit entries are used throughout, so the highlight does not affect the answer.
  if (m_nParts & kPartCenter) candidates.push_back({kPartCenter, CompassImage(), &pTable[kBackgroundEntry], TRUE});
  for (const Candidate& c : candidates) {
    BlackCanvas canvas(rcClient.Size());
    DrawPiece(canvas.dc, c.image, SourceOf(*c.piece), c.atOffset ? CPoint(c.piece->offset) : CPoint(0, 0));
    if ((::GetPixel(canvas.dc, pt.x, pt.y) & 0xFFFFFF) != 0) return c.part;
  }
  return 0;
}

void Sticker::SetHighlighted(int nPart) {
  if (m_nHighlighted == nPart) return;
  m_nHighlighted = nPart;
  if (m_hWnd) {
    // UpdateWindow paints now instead of waiting for the message queue, so the highlight keeps up
    // with the drag. The window region is left as Create set it.
    Invalidate(FALSE);
    UpdateWindow();
  }
}

void Sticker::OnPaint() {
  PAINTSTRUCT ps;
  CDC* pDC = BeginPaint(&ps);
  CRect rc;
  GetClientRect(&rc);
  // Drawn off screen first: the pieces overlap.
  CDC memDC;
  memDC.CreateCompatibleDC(pDC);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(pDC, rc.Width(), rc.Height());
  CBitmap* pOld = memDC.SelectObject(&bitmap);
  memDC.FillSolidRect(rc, RGB(0, 0, 0));
  Draw(&memDC);
  pDC->BitBlt(0, 0, rc.Width(), rc.Height(), &memDC, 0, 0, SRCCOPY);
  // The bitmap is destroyed before memDC, in reverse order of declaration, so it must be
  // deselected here.
  memDC.SelectObject(pOld);
  EndPaint(&ps);
}

BOOL Sticker::OnEraseBkgnd(CDC*) { return TRUE; }
