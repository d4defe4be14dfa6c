// The translucent way of the drag: the docking guides (which parts show
// where, which part the mouse is on, by their pixels), their shapes kept
// while the cursor stays over one container and freed at the end, the
// translucent preview, and the classic outline read back from the screen.
#include <functional>

#include "platform/base/clock.h"
#include "platform/window/screenoutline.h"
#include "tests/toolkit/docking/docking_look_support.h"
#include "toolkit/docking/dockingpanecontext.h"
#include "toolkit/docking/dockingpanecontextstickerwnd.h"

namespace docktest {
namespace {

using Sticker = CTKDockingPaneContextStickerWnd;

COLORREF ScreenPixel(CPoint pt) {
  HDC hDC = ::GetDC(nullptr);
  const COLORREF c = ::GetPixel(hDC, pt.x, pt.y) & 0xFFFFFF;
  ::ReleaseDC(nullptr, hDC);
  return c;
}

// The guides' faces as dockingguides.py draws them (blue scheme).
constexpr COLORREF kFace = RGB(236, 241, 250);
constexpr COLORREF kLitFace = RGB(255, 226, 150);

// What the screen and the context showed at one moment of a drag.
struct Snapshot {
  struct Guide {
    int parts;
    int highlighted;
    CRect rc;
    HWND hwnd;
  };
  std::vector<Guide> guides;
  size_t regions = 0;
  std::vector<CRect> previews;  // visible translucent windows
  Guide Compass() const {
    for (const Guide& g : guides)
      if (g.parts & Sticker::kPartCompass) return g;
    return Guide{0, 0, CRect(0, 0, 0, 0), nullptr};
  }
};

BOOL CALLBACK CollectPreview(HWND hWnd, LPARAM lParam) {
  WCHAR name[64] = {};
  ::GetClassNameW(hWnd, name, 64);
  if (std::u16string(name) == CTKDockingPaneContextAlphaWnd::kWindowClass && ::IsWindowVisible(hWnd)) {
    CRect rc;
    ::GetWindowRect(hWnd, &rc);
    reinterpret_cast<std::vector<CRect>*>(lParam)->push_back(rc);
  }
  return TRUE;
}

int CountWindowsOf(const char16_t* className) {
  struct Count {
    const char16_t* name;
    int n;
  } count{className, 0};
  ::EnumWindows(
      [](HWND hWnd, LPARAM lParam) -> BOOL {
        auto* c = reinterpret_cast<Count*>(lParam);
        WCHAR name[64] = {};
        ::GetClassNameW(hWnd, name, 64);
        if (std::u16string(name) == c->name) ++c->n;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&count));
  return count.n;
}

class DockingGuidesTest : public LookTest {
 public:
  void SetUp() override {
    pv::Clock::SetFakeUtc(2026, 12, 12, 12);
    StackTwoPanes(6);
    m_pManager->SetAlphaDockingContext(TRUE);
    m_pManager->SetShowDockingContextStickers(TRUE);
  }
  void TearDown() override { pv::Clock::UseReal(); }

  CPoint CaptionOf(int nID) const { return CPoint(pv::test::ClientPoint(ContainerWindow(nID), 20, 5)); }
  CRect WindowOf(int nID) const {
    CRect rc;
    ::GetWindowRect(ContainerWindow(nID), &rc);
    return rc;
  }
  CRect ClientRect() const { return m_pManager->GetClientContainer()->GetScreenRect(); }
  std::string Floating() const {
    std::string text;
    for (CTKDockingPaneMiniWnd* pFrame : m_pManager->GetFloatingFrames())
      if (pFrame->GetSafeHwnd() && pFrame->IsWindowVisible()) text += (text.empty() ? "" : " ") + Describe(pFrame);
    return text;
  }
  // The compass's window where the guides centre it on a rectangle.
  static CRect CompassOn(const CRect& rc, TKDockingStickerStyle style) {
    const CSize size = Sticker::GetStickerSize(style, Sticker::kPartCompass);
    const CPoint c = rc.CenterPoint();
    return CRect(CPoint(c.x - size.cx / 2, c.y - size.cy / 2), size);
  }

  // Drags 4004 by its caption through the points and releases at the last
  // (or presses Escape first); every owner query on the way takes a
  // snapshot, so the last one shows the state of the move before the last.
  std::vector<Snapshot> Drag(const std::vector<CPoint>& points, bool escape = false,
                             const std::function<void(Snapshot&)>& extra = nullptr) {
    std::vector<Snapshot> shots;
    CTKDockingPaneContext* pContext = m_pManager->GetDockingContext();
    m_pFrame->onAction = [&](int) {
      Snapshot shot;
      for (Sticker* pSticker : pContext->GetStickers()) {
        CRect rc;
        ::GetWindowRect(pSticker->GetSafeHwnd(), &rc);
        shot.guides.push_back({pSticker->GetParts(), pSticker->GetHighlighted(), rc, pSticker->GetSafeHwnd()});
      }
      shot.regions = pContext->GetCachedStickerRegions();
      ::EnumWindows(&CollectPreview, reinterpret_cast<LPARAM>(&shot.previews));
      if (extra) extra(shot);
      shots.push_back(shot);
    };
    const CPoint from = CaptionOf(4004);
    pv::test::MouseMove(from.x, from.y);
    pv::test::MouseDown(pv::test::Button::Left, from.x, from.y);
    // A key the drag ignores between the moves keeps them apart (queued
    // moves in a row merge into the last).
    for (const CPoint& pt : points) {
      pv::test::MouseMove(pt.x, pt.y);
      pv::test::KeyPress(VK_SHIFT);
    }
    if (escape) pv::test::KeyPress(VK_ESCAPE);
    pv::test::MouseUp(pv::test::Button::Left, points.back().x, points.back().y);
    pv::test::PumpUntilIdle();
    m_pFrame->onAction = nullptr;
    RunLayout();
    return shots;
  }
  // After every drag: no guide, no preview, no cached region, no outline.
  void ExpectDragOver() {
    EXPECT_EQ(CountWindowsOf(Sticker::kWindowClass), 0);
    EXPECT_EQ(CountWindowsOf(CTKDockingPaneContextAlphaWnd::kWindowClass), 0);
    EXPECT_EQ(m_pManager->GetDockingContext()->GetCachedStickerRegions(), 0u);
    EXPECT_FALSE(pv::GetScreenOutline(nullptr));
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(Sanity(), "");
  }
};

// Which guides show: a compass with every part over a docked container, one
// without a centre over the client, and the four edge guides; in both
// styles at their sizes.
TEST_F(DockingGuidesTest, GuidesShowTheirPartsInBothStyles) {
  for (TKDockingStickerStyle style : {TKDockingStickerStyle::Classic, TKDockingStickerStyle::Round}) {
    SCOPED_TRACE(TKDockingStickerStyleNumber(style));
    m_pManager->SetDockingContextStickerStyle(style);
    const CRect rcWork = WindowOf(4000);
    // On the centre of the work view's compass, on the left arrow of the
    // client's (a part under the mouse asks the owner: a snapshot).
    const CPoint overWork = CompassOn(rcWork, style).CenterPoint();
    const CPoint overClient =
        CompassOn(ClientRect(), style).TopLeft() + CPoint(15, style == TKDockingStickerStyle::Round ? 44 : 46);
    std::vector<Snapshot> shots;
    Snapshot atWork;
    shots = Drag({overWork, overWork + CPoint(1, 0), overClient, overClient + CPoint(1, 0)}, true, [&](Snapshot& s) {
      if (s.Compass().rc == CompassOn(rcWork, style)) atWork = s;
    });
    ASSERT_FALSE(shots.empty());
    ASSERT_FALSE(atWork.guides.empty()) << "no compass over the work view";
    const int all = Sticker::kPartLeft | Sticker::kPartRight | Sticker::kPartTop | Sticker::kPartBottom;
    EXPECT_EQ(atWork.Compass().parts, all | Sticker::kPartCenter | Sticker::kPartCompass);
    const Snapshot& atClient = shots.back();
    EXPECT_EQ(atClient.Compass().parts, all | Sticker::kPartCompass) << "the client has no centre";
    EXPECT_EQ(atClient.Compass().rc, CompassOn(ClientRect(), style));
    // The edge guides: 16 pixels in from the docked tree's edges.
    const CRect rcTop = m_pManager->GetTopContainer()->GetScreenRect();
    std::vector<int> edges;
    for (const Snapshot::Guide& g : atClient.guides) {
      if (g.parts & Sticker::kPartCompass) continue;
      edges.push_back(g.parts);
      EXPECT_EQ(g.rc.Size(), Sticker::GetStickerSize(style, g.parts));
      // Each 16 pixels in from its own edge.
      const LONG inset = g.parts == Sticker::kPartTop      ? g.rc.top - rcTop.top
                         : g.parts == Sticker::kPartLeft   ? g.rc.left - rcTop.left
                         : g.parts == Sticker::kPartBottom ? rcTop.bottom - g.rc.bottom
                                                           : rcTop.right - g.rc.right;
      EXPECT_EQ(inset, 16) << "guide " << g.parts;
    }
    EXPECT_EQ(edges,
              (std::vector<int>{Sticker::kPartTop, Sticker::kPartLeft, Sticker::kPartBottom, Sticker::kPartRight}));
    EXPECT_EQ(Tree(), "H(V(T[4000*],T[4004*]),C)");
    ExpectDragOver();
    pv::test::AdvanceAndPump(1000);
  }
}

// A stored guide style is 0 or 1; any other number is refused, not taken
// for one of them.
TEST(DockingStickerStyleTest, FromNumberKnowsOnlyTheTwoStyles) {
  const struct {
    int number;
    std::optional<TKDockingStickerStyle> style;
  } cases[] = {{0, TKDockingStickerStyle::Classic},
               {1, TKDockingStickerStyle::Round},
               {2, std::nullopt},
               {-1, std::nullopt},
               {255, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(TKDockingStickerStyleFromNumber(c.number), c.style);
    if (c.style) {
      EXPECT_EQ(TKDockingStickerStyleNumber(*c.style), c.number);
    }
  }
}

// The owner's refusals take parts away: no docking to the left of anything
// (query 4 refused only for that side is not expressible here, so every
// docking is refused) leaves the compass only its centre.
TEST_F(DockingGuidesTest, RefusedPlacesHaveNoGuide) {
  m_pFrame->refuse = {static_cast<int>(TKDockingPaneAction::Docking)};
  const CRect rcWork = WindowOf(4000);
  m_pManager->SetDockingContextStickerStyle(TKDockingStickerStyle::Round);
  const CPoint corner = CompassOn(rcWork, TKDockingStickerStyle::Round).CenterPoint();
  CTKDockingPaneContext* pContext = m_pManager->GetDockingContext();
  std::vector<int> compassParts;
  size_t edgeGuides = 99;
  const std::vector<Snapshot> shots = Drag({corner, corner + CPoint(1, 0)}, true, [&](Snapshot& s) {
    if (s.Compass().parts) compassParts.push_back(s.Compass().parts);
    edgeGuides = s.guides.size() - (s.Compass().parts ? 1 : 0);
  });
  (void)pContext;
  ASSERT_FALSE(compassParts.empty());
  EXPECT_EQ(compassParts.back(), Sticker::kPartCenter | Sticker::kPartCompass);
  EXPECT_EQ(edgeGuides, 0u);
  ExpectDragOver();
}

// The part under the mouse decides where the pane goes; its pixels light
// up while the mouse is on it, and the window is shaped to the picture
// (outside the pieces the screen shows what lies beneath).
TEST_F(DockingGuidesTest, ThePartUnderTheMouseDecides) {
  struct Case {
    TKDockingStickerStyle style;
    CPoint at;  // in the compass
    int part;
    const char* tree;
    const char* floating;
  };
  const Case cases[] = {
      {TKDockingStickerStyle::Classic, {46, 15}, Sticker::kPartTop, "H(V(T[4004*],T[4000*],T[]),C)", ""},
      {TKDockingStickerStyle::Classic, {15, 46}, Sticker::kPartLeft, "H(V(H(T[4004*],T[4000*]),T[]),C)", ""},
      {TKDockingStickerStyle::Classic, {46, 78}, Sticker::kPartBottom, "H(V(T[4000*],T[4004*],T[]),C)", ""},
      {TKDockingStickerStyle::Classic, {78, 46}, Sticker::kPartRight, "H(V(H(T[4000*],T[4004*]),T[]),C)", ""},
      {TKDockingStickerStyle::Classic, {46, 46}, Sticker::kPartCenter, "H(V(T[4000,4004*],T[]),C)", ""},
      {TKDockingStickerStyle::Classic, {3, 3}, 0, "H(V(T[4000*],T[]),C)", "F(H(T[4004*]))"},
      {TKDockingStickerStyle::Round, {44, 15}, Sticker::kPartTop, "H(V(T[4004*],T[4000*],T[]),C)", ""},
      {TKDockingStickerStyle::Round, {15, 44}, Sticker::kPartLeft, "H(V(H(T[4004*],T[4000*]),T[]),C)", ""},
      {TKDockingStickerStyle::Round, {75, 44}, Sticker::kPartRight, "H(V(H(T[4000*],T[4004*]),T[]),C)", ""},
      {TKDockingStickerStyle::Round, {44, 44}, Sticker::kPartCenter, "H(V(T[4000,4004*],T[]),C)", ""},
  };
  CTKDockingPaneLayout initial(m_pManager.get());
  m_pManager->GetLayout(&initial);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << TKDockingStickerStyleNumber(c.style) << " at " << c.at.x << "," << c.at.y);
    m_pManager->SetDockingContextStickerStyle(c.style);
    const CRect compass = CompassOn(WindowOf(4000), c.style);
    const CPoint pt = compass.TopLeft() + c.at;
    // A face pixel of the top and the left arrow's pieces (5 pixels into
    // their boxes) as the compass painted them, and the screen at the
    // compass's corner and just beside the compass.
    COLORREF top = CLR_INVALID, left = CLR_INVALID;
    COLORREF corner = CLR_INVALID, beside = CLR_INVALID;
    const std::vector<Snapshot> shots = Drag({pt, pt + CPoint(1, 0)}, false, [&](Snapshot& s) {
      if (s.Compass().rc != compass) return;
      corner = ScreenPixel(compass.TopLeft() + CPoint(1, 1));
      beside = ScreenPixel(compass.TopLeft() + CPoint(-2, 1));
      top = pv::test::WindowPixel(s.Compass().hwnd, c.style == TKDockingStickerStyle::Round ? 35 : 30, 5) & 0xFFFFFF;
      left = pv::test::WindowPixel(s.Compass().hwnd, 5, c.style == TKDockingStickerStyle::Round ? 35 : 30) & 0xFFFFFF;
    });
    EXPECT_EQ(Tree(), c.tree);
    EXPECT_EQ(Floating(), c.floating);
    if (c.part) {
      EXPECT_EQ(top, c.part == Sticker::kPartTop ? kLitFace : kFace);
      EXPECT_EQ(left, c.part == Sticker::kPartLeft ? kLitFace : kFace);
      // The compass's corner lies outside its shape: what lies beneath shows.
      EXPECT_EQ(corner, beside);
    }
    ExpectDragOver();
    ASSERT_TRUE(m_pManager->SetLayout(&initial));
    RunLayout();
    pv::test::AdvanceAndPump(1000);
  }
}

// The guides stay while the cursor stays over one container; their shapes
// are drawn once per kind of guide and kept for the drag, then freed.
TEST_F(DockingGuidesTest, GuidesAreKeptOverOneContainerAndRegionsCached) {
  m_pManager->SetDockingContextStickerStyle(TKDockingStickerStyle::Classic);
  const CRect compassWork = CompassOn(WindowOf(4000), TKDockingStickerStyle::Classic);
  const CRect compassClient = CompassOn(ClientRect(), TKDockingStickerStyle::Classic);
  const CPoint work = compassWork.TopLeft() + CPoint(46, 46);     // on the centre
  const CPoint client = compassClient.TopLeft() + CPoint(15, 46);  // on the left arrow
  std::vector<HWND> workCompass;
  std::vector<size_t> regions;
  Drag({work, work + CPoint(1, 0), work + CPoint(2, 0), client, client + CPoint(1, 0), work, work + CPoint(1, 0)}, true,
       [&](Snapshot& s) {
         regions.push_back(s.regions);
         if (s.Compass().rc == compassWork) workCompass.push_back(s.Compass().hwnd);
       });
  ASSERT_GE(workCompass.size(), 3u);
  // Three moves over the work view: one compass window throughout.
  EXPECT_EQ(workCompass[0], workCompass[1]);
  EXPECT_EQ(workCompass[1], workCompass[2]);
  // Back over the work view after the client: a new compass...
  EXPECT_NE(workCompass.back(), workCompass.front());
  // ...but no new shape: two compasses and four edge guides were shaped.
  ASSERT_FALSE(regions.empty());
  EXPECT_EQ(regions.back(), 6u);
  ExpectDragOver();
}

// The translucent preview covers the docking place: the pixels there blend
// the highlight over the pane, and are the pane's again after the drag. An
// attach shows the body and a tab.
TEST_F(DockingGuidesTest, TranslucentPreviewShowsAndGoes) {
  m_pManager->SetShowDockingContextStickers(FALSE);
  const CRect rcWork = WindowOf(4000);
  const CPoint inside(rcWork.left + 5, rcWork.CenterPoint().y);
  const CPoint probe(rcWork.left + 20, rcWork.bottom - 10);  // inside the left half, in the pane
  const COLORREF before = ScreenPixel(probe);
  ASSERT_EQ(before, kWorkFill);
  COLORREF during = CLR_INVALID;
  std::vector<CRect> previews;
  Drag({inside, inside + CPoint(1, 0)}, true, [&](Snapshot& s) {
    during = ScreenPixel(probe);
    previews = s.previews;
  });
  ASSERT_EQ(previews.size(), 1u);
  EXPECT_EQ(previews[0].left, rcWork.left);
  EXPECT_LT(previews[0].right, rcWork.right);
  EXPECT_NE(during, before);
  EXPECT_NE(during, ::GetSysColor(COLOR_HIGHLIGHT) & 0xFFFFFF);
  EXPECT_EQ(ScreenPixel(probe), before);
  ExpectDragOver();

  // Over the work view's caption: attach, a body and a 50-pixel tab.
  pv::test::AdvanceAndPump(1000);
  const CPoint caption = CaptionOf(4000) + CPoint(40, 0);
  previews.clear();
  Drag({caption, caption + CPoint(1, 0)}, true, [&](Snapshot& s) { previews = s.previews; });
  ASSERT_EQ(previews.size(), 2u);
  const CRect tab = previews[0].Width() < previews[1].Width() ? previews[0] : previews[1];
  EXPECT_EQ(tab.Width(), 50);
  EXPECT_EQ(tab.Height(), 20);
  EXPECT_EQ(tab.left, rcWork.left + 5);
  ExpectDragOver();
}

// The classic outline on the screen: inverted pixels along the floating
// rectangle while dragging, the screen as before once the drag ends.
TEST_F(DockingGuidesTest, ClassicOutlineIsDrawnAndErased) {
  m_pManager->SetAlphaDockingContext(FALSE);
  const CRect rcClient = ClientRect();
  const CPoint middle = rcClient.CenterPoint();
  CRect outline;
  COLORREF during = CLR_INVALID, before = CLR_INVALID;
  CPoint probe;
  // Into the open, then onto the left edge of the client: the query there
  // finds the floating outline of the move before.
  Drag({middle, CPoint(rcClient.left + 5, middle.y)}, true, [&](Snapshot&) {
    if (!pv::GetScreenOutline(&outline)) return;
    probe = CPoint(outline.left + 1, outline.CenterPoint().y);
    during = ScreenPixel(probe);
  });
  ASSERT_NE(during, CLR_INVALID);
  before = ScreenPixel(probe);
  EXPECT_NE(during, before) << "no outline on the screen";
  ExpectDragOver();
}

}  // namespace
}  // namespace docktest
