/*
 * Holds the metrics each tab style starts from and the drawing helpers the styles share. One
 * table, indexed by the style number, feeds the constructor, the colour-set getters and
 * RefreshMetrics, which works the margins out again from the text height. TKCreateTabAppearanceSet
 * picks the class for a style. The set then needs SetOwner before it can draw, because colours,
 * position and client margin come from the paint manager; without one the position counts as Top
 * and there is no colour set.
 */
#include "toolkit/tabmanager/tabappearance.h"

#include <algorithm>
#include <vector>

#include "toolkit/common/scopeddc.h"
#include "toolkit/tabmanager/tabappearanceflat.h"
#include "toolkit/tabmanager/tabappearanceoffice2007.h"
#include "toolkit/tabmanager/tabappearancepropertypage.h"
#include "toolkit/tabmanager/tabappearanceslanted.h"
#include "toolkit/tabmanager/tabappearancevisio.h"
#include "toolkit/tabmanager/tabcolorset.h"
#include "toolkit/tabmanager/tabmanager.h"
#include "toolkit/tabmanager/tabpaintmanager.h"
#include "toolkit/tabmanager/tabturn.h"

namespace {

// The colour-set enumerators serve as bits, so that a row can OR several of them into its
// nSupported mask.
constexpr int kBit(TKTabColorSet set) { return static_cast<int>(set); }
constexpr int kDefault = kBit(TKTabColorSet::Default);
constexpr int kVs2003 = kBit(TKTabColorSet::VisualStudio2003);
constexpr int kOffice2003 = kBit(TKTabColorSet::Office2003);
constexpr int kNative = kBit(TKTabColorSet::WinNative);
constexpr int kVs2005 = kBit(TKTabColorSet::VisualStudio2005);
constexpr int kOffice2007 = kBit(TKTabColorSet::Office2007);
constexpr int kVs2008 = kBit(TKTabColorSet::VisualStudio2008);
constexpr int kAccess = kBit(TKTabColorSet::Office2007Access);
constexpr int kVs2010 = kBit(TKTabColorSet::VisualStudio2010);

// How a set's margins grow with the button height.
enum class MarginGrowth { None, StartByHeight, StartByHalf, StartAndEndByHalf, EndByHalf };

// The metrics of one style before any growth. The rows must stand in the order of TKTabAppearance,
// since RowOf indexes by the enumerator's value; a row out of place would give a style the margins
// and colours of another.
struct AppearanceRow {
  RECT rcMargin;  // start, top, end, bottom
  TKTabColorSet defaultColor;
  int nSupported;
  MarginGrowth growth;
  int nRowMargin;
};

// Indexed by the style number.
constexpr AppearanceRow kRows[] = {
    {{2, 3, 6, 0}, TKTabColorSet::Default, kDefault | kOffice2003 | kNative, MarginGrowth::None, -2},
    {{2, 3, 6, 0}, TKTabColorSet::Default, kDefault | kOffice2003 | kNative, MarginGrowth::None, -2},
    {{2, 2, 4, 0}, TKTabColorSet::Default, kDefault | kVs2003 | kOffice2003 | kVs2010, MarginGrowth::None, -2},
    {{2, 3, 6, 0},
     TKTabColorSet::Office2003,
     kDefault | kOffice2003 | kVs2005 | kVs2008,
     MarginGrowth::StartByHeight,
     -2},
    {{2, 2, 4, 2},
     TKTabColorSet::VisualStudio2003,
     kDefault | kVs2003 | kOffice2003 | kNative | kVs2005 | kVs2008,
     MarginGrowth::None,
     0},
    {{4, 2, 4, 0}, TKTabColorSet::VisualStudio2003, kDefault | kVs2003 | kOffice2003, MarginGrowth::None, -2},
    {{2, 2, 4, 0}, TKTabColorSet::VisualStudio2003, kDefault | kVs2003 | kOffice2003 | kVs2010, MarginGrowth::None, -2},
    {{2, 3, 2, 0},
     TKTabColorSet::VisualStudio2003,
     kDefault | kVs2003 | kOffice2003 | kVs2010,
     MarginGrowth::StartAndEndByHalf,
     -2},
    {{0, 0, 0, 0}, TKTabColorSet::Default, kDefault | kOffice2003, MarginGrowth::None, -2},
    {{2, 3, 6, 0},
     TKTabColorSet::Office2003,
     kDefault | kOffice2003 | kVs2005 | kVs2008,
     MarginGrowth::StartByHalf,
     -2},
    {{4, 1, 0, 0}, TKTabColorSet::Office2007, kOffice2007, MarginGrowth::None, -2},
    {{4, 1, 0, 0}, TKTabColorSet::Office2007Access, kAccess, MarginGrowth::EndByHalf, -2},
    {{2, 2, 4, 0}, TKTabColorSet::VisualStudio2010, kDefault | kVs2003 | kOffice2003 | kVs2010, MarginGrowth::None, -2},
};

// Does no range check, so the style must have a row. Stored numbers have to pass through
// TKTabAppearanceFromNumber first.
const AppearanceRow& RowOf(TKTabAppearance appearance) { return kRows[static_cast<int>(appearance)]; }

// The text height of a blank below which the button height is fixed.
constexpr int kMinTextHeight = 15;
constexpr int kFixedButtonHeight = 18;
constexpr int kAccessMinButtonHeight = 24;

}  // namespace

// VisualStudio2010 is the upper bound, so 12 is accepted while -1 and 13 give no style. A style
// added with a higher number is refused until this bound moves with it.
std::optional<TKTabAppearance> TKTabAppearanceFromNumber(int nStyle) {
  if (nStyle < 0 || nStyle > TKTabAppearanceNumber(TKTabAppearance::VisualStudio2010)) return std::nullopt;
  return static_cast<TKTabAppearance>(nStyle);
}

// The initialisers read the parameter and not m_appearance, because that member is declared last
// and is still unset when the margins are filled. The margins are the table's plain ones and the
// button height is 0 until RefreshMetrics runs.
CTKTabPaintManagerAppearanceSet::CTKTabPaintManagerAppearanceSet(TKTabAppearance appearance)
    : m_rcHeaderMargin(RowOf(appearance).rcMargin), m_nRowMargin(RowOf(appearance).nRowMargin), m_appearance(appearance) {
  m_bButtonsReverseZOrder = appearance == TKTabAppearance::VisualStudio2005;
  const BOOL bFlat = appearance == TKTabAppearance::PropertyPageFlat;
  const BOOL bVs2010 = appearance == TKTabAppearance::VisualStudio2010;
  // Both styles soften their corners, but just the flat property page also frames items that are
  // neither selected nor hot.
  m_bBlendCorners = bFlat || bVs2010;
  m_bFrameEveryItem = bFlat;
}

int CTKTabPaintManagerAppearanceSet::GetSupportedColorSets() const { return RowOf(m_appearance).nSupported; }

TKTabColorSet CTKTabPaintManagerAppearanceSet::GetDefaultColorSet() const { return RowOf(m_appearance).defaultColor; }

void CTKTabPaintManagerAppearanceSet::RefreshMetrics() {
  int nTextHeight = 0;
  if (m_pPaintManager) {
    nTextHeight = m_pPaintManager->GetTextHeight();
  } else if (CDC dc; dc.CreateCompatibleDC(nullptr)) {
    // With no owner there is no font to ask for, so the blank is measured in the font a new memory
    // device context starts with. If that context cannot be made, the text height stays 0 and the
    // fixed button height applies.
    nTextHeight = dc.GetTextExtent(_T(" "), 1).cy;
  }
  // A text height of 16 gives 19 and one of 14 gives 18. At the limit, 15 plus 3 is also 18, so
  // the height does not jump there.
  m_nButtonHeight = nTextHeight >= kMinTextHeight ? nTextHeight + 3 : kFixedButtonHeight;
  if (m_appearance == TKTabAppearance::PropertyPageAccess2007)
    m_nButtonHeight = std::max(m_nButtonHeight, kAccessMinButtonHeight);

  const AppearanceRow& row = RowOf(m_appearance);
  // Starts again from the table on each call. Growing the current margin instead would add the
  // button height once more at every refresh.
  m_rcHeaderMargin = row.rcMargin;
  switch (row.growth) {
    // With a button height of 18, a start margin of 2 becomes 20 here and 11 in the half-height
    // case below. An odd height rounds down: half of 19 adds 9.
    case MarginGrowth::StartByHeight: m_rcHeaderMargin.left += m_nButtonHeight; break;
    case MarginGrowth::StartByHalf: m_rcHeaderMargin.left += m_nButtonHeight / 2; break;
    case MarginGrowth::StartAndEndByHalf:
      m_rcHeaderMargin.left += m_nButtonHeight / 2;
      m_rcHeaderMargin.right += m_nButtonHeight / 2;
      break;
    // This growth belongs to the Access style, whose height is at least 24, so its end margin of 0
    // becomes at least 12.
    case MarginGrowth::EndByHalf: m_rcHeaderMargin.right += m_nButtonHeight / 2; break;
    case MarginGrowth::None: break;
  }
}

CRect CTKTabPaintManagerAppearanceSet::FillTabControl(CTKTabManager* /*pTabManager*/, CDC* /*pDC*/,
                                                      CRect /*rcControl*/) {
  return CRect(0, 0, 0, 0);
}

void CTKTabPaintManagerAppearanceSet::DrawItemShape(CDC* /*pDC*/, CRect /*rcItem*/, const TKTabItemLook& /*look*/) {}

TKTabPosition CTKTabPaintManagerAppearanceSet::Position() const {
  return m_pPaintManager ? static_cast<TKTabPosition>(m_pPaintManager->GetPosition()) : TKTabPosition::Top;
}

// Works outward from the client area: first the client margin, then the enlarged margin, then the
// room for the frame. DeflateTurned takes margins as seen with the tabs on top, and negative
// values make the rectangle grow.
CRect CTKTabPaintManagerAppearanceSet::ClientFrameRect(CTKTabManager* pTabManager) const {
  CRect rc = pTabManager->GetClientRect();
  if (!m_pPaintManager) return rc;
  const TKTabPosition position = Position();
  const CRect& rcMargin = m_pPaintManager->m_rcClientMargin;
  CTKTabLayout::DeflateTurned(rc, TKTabMargin{-rcMargin.left, -rcMargin.top, -rcMargin.right, -rcMargin.bottom},
                              position);
  if (m_pPaintManager->m_clientFrame == TKTabClientFrame::Border && pTabManager->GetMetrics().bEnlargeClientMargin) {
    // The end side always gets 2 more pixels here, the client side just for Top and Left. With
    // tabs on top, no client margin and a client of (10, 50, 210, 250), this step gives (10, 50,
    // 212, 252) and the border below makes it (8, 48, 214, 254).
    const BOOL bTopOrLeft = position == TKTabPosition::Top || position == TKTabPosition::Left;
    CTKTabLayout::DeflateTurned(rc, TKTabMargin{0, 0, -2, bTopOrLeft ? -2 : 0}, position);
  }
  if (m_pPaintManager->m_clientFrame == TKTabClientFrame::Border)
    rc.InflateRect(2, 2);
  else if (m_pPaintManager->m_clientFrame == TKTabClientFrame::SingleLine)
    CTKTabLayout::DeflateTurned(rc, TKTabMargin{0, -2, 0, 0}, position);
  return rc;
}

// The inset counts from the header side inward. The right and bottom of a rectangle lie one past
// its last pixel, hence the extra 1: with tabs at the bottom and rc.bottom at 100, inset 0 draws
// row 99 and inset 1 row 98.
void CTKTabPaintManagerAppearanceSet::HeaderSideLine(CDC* pDC, const CRect& rc, int nInset, COLORREF clr) const {
  if (clr == CTKPaintManagerColor::kNone) return;
  switch (Position()) {
    case TKTabPosition::Top: pDC->FillSolidRect(rc.left, rc.top + nInset, rc.Width(), 1, clr); break;
    case TKTabPosition::Left: pDC->FillSolidRect(rc.left + nInset, rc.top, 1, rc.Height(), clr); break;
    case TKTabPosition::Bottom: pDC->FillSolidRect(rc.left, rc.bottom - 1 - nInset, rc.Width(), 1, clr); break;
    case TKTabPosition::Right: pDC->FillSolidRect(rc.right - 1 - nInset, rc.top, 1, rc.Height(), clr); break;
  }
}

// Null without an owner, so the drawing code checks the answer before it uses a colour.
CTKTabPaintManagerColorSet* CTKTabPaintManagerAppearanceSet::ColorSet() const {
  return m_pPaintManager ? m_pPaintManager->GetColorSet() : nullptr;
}

void CTKTabPaintManagerAppearanceSet::Line(CDC* pDC, int x0, int y0, int x1, int y1, COLORREF clr) {
  if (clr == CTKPaintManagerColor::kNone) return;
  CTKPenDC pen(pDC, clr);
  // LineTo leaves out its end point: from x 3 to x 8 it draws pixels 3 to 7. A caller that wants
  // the last pixel must pass one more.
  pDC->MoveTo(x0, y0);
  pDC->LineTo(x1, y1);
}

void CTKTabPaintManagerAppearanceSet::Lines(CDC* pDC, const POINT* pPoints, int nCount, COLORREF clr) {
  if (clr == CTKPaintManagerColor::kNone) return;
  CTKPenDC pen(pDC, clr);
  pDC->Polyline(pPoints, nCount);
}

// Turns the points to the real header side, makes them a clip region and lets the colour set fill
// the region's bounding box, so the clip alone gives the fill its shape. Without a colour set or
// points nothing is drawn and the answer is kNone.
COLORREF CTKTabPaintManagerAppearanceSet::FillPolygon(const CTKTabTurn& turn, const POINT* pPoints, int nCount,
                                                      const TKTabItemLook& look) {
  CTKTabPaintManagerColorSet* pColors = ColorSet();
  if (!pColors || nCount <= 0) return CTKPaintManagerColor::kNone;
  CDC* pDC = turn.DC();
  std::vector<POINT> points(static_cast<size_t>(nCount));
  for (int i = 0; i < nCount; ++i) points[static_cast<size_t>(i)] = turn.Vertex(pPoints[i].x, pPoints[i].y);
  CRgn rgn;
  rgn.CreatePolygonRgn(points.data(), nCount, WINDING);
  CRect rcBounds;
  rgn.GetRgnBox(&rcBounds);
  const int nSaved = pDC->SaveDC();
  // RGN_AND narrows the clip already in force instead of replacing it, so drawing stays inside the
  // caller's limits. RestoreDC then brings the earlier clip back; without it, whatever is drawn
  // next would be cut to this polygon.
  pDC->SelectClipRgn(&rgn, RGN_AND);
  const COLORREF clr = pColors->FillItem(pDC, rcBounds, look);
  pDC->RestoreDC(nSaved);
  return clr;
}

CRect CTKTabAppearanceStateButtons::FillTabControl(CTKTabManager* pTabManager, CDC* /*pDC*/, CRect /*rcControl*/) {
  return pTabManager->GetHeaderRect();
}

void CTKTabAppearanceStateButtons::DrawItemShape(CDC* pDC, CRect rcItem, const TKTabItemLook& look) {
  if (CTKTabPaintManagerColorSet* pColors = ColorSet()) pColors->FillStateButton(pDC, rcItem, look);
}

// The first two styles share a class, so the style is passed on to its constructor; the other
// classes take no argument. The switch has no default, which lets a compiler warn about an
// enumerator that has no case.
std::unique_ptr<CTKTabPaintManagerAppearanceSet> TKCreateTabAppearanceSet(TKTabAppearance appearance) {
  switch (appearance) {
    case TKTabAppearance::PropertyPage:
    case TKTabAppearance::PropertyPageSelected: return std::make_unique<CTKTabAppearancePropertyPage>(appearance);
    case TKTabAppearance::PropertyPageFlat: return std::make_unique<CTKTabAppearancePropertyPageFlat>();
    case TKTabAppearance::Flat: return std::make_unique<CTKTabAppearanceFlat>();
    case TKTabAppearance::VisualStudio: return std::make_unique<CTKTabAppearanceVisualStudio>();
    case TKTabAppearance::VisualStudio2010: return std::make_unique<CTKTabAppearanceVisualStudio2010>();
    case TKTabAppearance::Visio: return std::make_unique<CTKTabAppearanceVisio>();
    case TKTabAppearance::PropertyPage2003: return std::make_unique<CTKTabAppearancePropertyPage2003>();
    case TKTabAppearance::StateButtons: return std::make_unique<CTKTabAppearanceStateButtons>();
    case TKTabAppearance::Excel: return std::make_unique<CTKTabAppearanceExcel>();
    case TKTabAppearance::VisualStudio2005: return std::make_unique<CTKTabAppearanceVisualStudio2005>();
    case TKTabAppearance::PropertyPage2007: return std::make_unique<CTKTabAppearancePropertyPage2007>();
    case TKTabAppearance::PropertyPageAccess2007: return std::make_unique<CTKTabAppearancePropertyPageAccess2007>();
  }
  // A number no style has (TKTabAppearanceFromNumber refuses it) has no
  // row of metrics: it gets the first style's.
  return std::make_unique<CTKTabAppearancePropertyPage>(TKTabAppearance::PropertyPage);
}
