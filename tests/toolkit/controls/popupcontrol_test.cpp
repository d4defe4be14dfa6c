// The pop-up window: placement beside the task bar, the animation steps on
// the fake clock, hover, clicks through scripted input, and the window
// region taken from an image.
#include <gtest/gtest.h>

#include <memory>

#include "popup_test_support.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/controls/popupcontrol.h"
#include "toolkit/controls/popuppaintmanager.h"

namespace popuptest {
namespace {

using pv::test::AdvanceAndPump;
using pv::test::PumpUntilIdle;

// Drives a real pop-up window with scripted mouse input and the fake clock. A test calls Make to
// configure a control and Show to bring it up under the recording owner, then moves time on with
// AdvanceAndPump and compares the window rectangle, layer alpha, state and recorded notifications
// with exact values. Make must come first, because Rect and Alpha read through the popup pointer.
// The owner's answer logs the state at the moment of each state change, so brief states are caught
// too.
class PopupTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    owner.watched = {TK_WM_POPUPNOTIFY};
    owner.answer = [this](UINT, WPARAM code, LPARAM lParam) -> LRESULT {
      if (code == TK_POPUP_STATECHANGED) states.push_back(reinterpret_cast<CTKPopupControl*>(lParam)->GetPopupState());
      return TRUE;
    };
    ASSERT_TRUE(owner.CreateOwner());
    // Visible under the pointer's resting place, so that leaving a pop-up
    // lands on a window (moves over no window report nothing).
    owner.ShowWindow(SW_SHOWNOACTIVATE);
    PumpUntilIdle();
  }
  // The pop-up goes first, while its owner window still exists, and both are gone before the base
  // class resets the desktop.
  void TearDown() override {
    popup.reset();
    owner.DestroyWindow();
    DesktopTest::TearDown();
  }
  // Replacing the pointer destroys the previous pop-up, so references and items from an earlier
  // Make are dead afterwards. FALSE keeps the control from deleting itself, which would clash with
  // the unique_ptr. The default 256 ms is 16 animation steps of 16 ms, and 255 is fully opaque.
  CTKPopupControl& Make(int kind, UINT animationTime = 256, UINT showDelay = 5000, int transparency = 255) {
    popup = std::make_unique<CTKPopupControl>(FALSE);
    popup->SetAnimationKind(kind);
    popup->SetAnimationTime(animationTime);
    popup->SetShowDelay(showDelay);
    popup->SetTransparency(transparency);
    return *popup;
  }
  CRect Rect() const {
    CRect rc;
    ::GetWindowRect(popup->GetSafeHwnd(), &rc);
    return rc;
  }
  BYTE Alpha() const {
    BYTE alpha = 0;
    DWORD flags = 0;
    COLORREF key = 0;
    ::GetLayeredWindowAttributes(popup->GetSafeHwnd(), &key, &alpha, &flags);
    return alpha;
  }
  // An item click carries the item's pointer in lParam, whereas a state change carries the
  // control's.
  std::vector<LPARAM> Clicks() const {
    std::vector<LPARAM> v;
    for (auto& m : owner.Of(TK_WM_POPUPNOTIFY))
      if (m.wParam == TK_POPUP_ITEMCLICK) v.push_back(m.lParam);
    return v;
  }

  RecordingOwner owner;
  std::unique_ptr<CTKPopupControl> popup;
  // Runs on over the whole test: Make does not clear it, so a second pop-up appends to the first
  // one's states.
  std::vector<int> states;
};

TEST_F(PopupTest, ComesUpBesideTheTaskBarAtEachEdge) {
  struct Case {
    const char* edge;
    RECT work;
    CRect expected;  // a 170 x 130 pop-up
  };
  // The edge where the work area falls short of the 1280 x 1024 screen decides the corner. For the
  // bottom bar the pop-up ends at (1280, 984), so it starts at 1280 - 170 = 1110 and 984 - 130 =
  // 854; for the left bar it starts at x = 40 instead.
  const Case cases[] = {
      {"bottom", {0, 0, 1280, 984}, CRect(1110, 854, 1280, 984)},
      {"left", {40, 0, 1280, 1024}, CRect(40, 894, 210, 1024)},
      {"top", {0, 40, 1280, 1024}, CRect(1110, 40, 1280, 170)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edge);
    RECT work = c.work;
    ASSERT_TRUE(::SystemParametersInfoW(SPI_SETWORKAREA, 0, &work, 0));
    Make(tkPopupAnimationNone);
    EXPECT_EQ(popup->GetPopupPos(), c.expected.BottomRight());
    ASSERT_TRUE(popup->Show(&owner));
    EXPECT_EQ(Rect(), c.expected);
    EXPECT_TRUE(::IsWindowVisible(popup->GetSafeHwnd()));
    EXPECT_EQ(popup->GetPopupState(), tkPopupStateShown);
    // Shown without being activated.
    EXPECT_NE(::GetActiveWindow(), popup->GetSafeHwnd());
    popup->Close();
  }
  // An explicit anchor wins over the task bar.
  Make(tkPopupAnimationNone);
  // The anchor is the bottom right corner: 500 - 170 = 330 and 400 - 130 = 270. The work area of
  // the last case is still set, which would have given (1280, 170).
  popup->SetPopupPos(CPoint(500, 400));
  ASSERT_TRUE(popup->Show(&owner));
  EXPECT_EQ(Rect(), CRect(330, 270, 500, 400));
}

TEST_F(PopupTest, AnimationSteps256MsIn16MsAndLandsOnTheTarget) {
  Make(tkPopupAnimationSlide);
  ASSERT_TRUE(popup->Show(&owner));
  EXPECT_EQ(popup->GetPopupState(), tkPopupStateExpanding);
  EXPECT_EQ(Rect().Height(), 0);  // a strip on the bottom edge
  int lastHeight = 0;
  // 256 ms in 16 ms steps makes 16 steps. The first 15 must each grow the strip yet stay short of
  // 130, with the bottom edge fixed at 984; the sixteenth has to land exactly.
  for (int step = 1; step <= 15; ++step) {
    AdvanceAndPump(16);
    SCOPED_TRACE(step);
    EXPECT_GT(Rect().Height(), lastHeight);
    EXPECT_LT(Rect().Height(), 130);
    EXPECT_EQ(Rect().bottom, 984);
    EXPECT_EQ(popup->GetPopupState(), tkPopupStateExpanding);
    lastHeight = Rect().Height();
  }
  AdvanceAndPump(16);
  EXPECT_EQ(Rect(), CRect(1110, 854, 1280, 984));
  EXPECT_EQ(popup->GetPopupState(), tkPopupStateShown);
  // Compared before the next Make, since the second pop-up adds its own states to the same list.
  EXPECT_EQ(states, (std::vector<int>{tkPopupStateExpanding, tkPopupStateShown}));

  // A distance shorter than the step count still moves one unit per step
  // and stops at the target: a fade to alpha 5.
  Make(tkPopupAnimationFade, 256, 5000, 5);
  ASSERT_TRUE(popup->Show(&owner));
  std::vector<int> alphas;
  for (int step = 0; step < 16; ++step) {
    AdvanceAndPump(16);
    alphas.push_back(Alpha());
  }
  // Alpha 5 over 16 steps is less than one unit a step, so it climbs by one and is there after the
  // fifth step, 80 ms in. The remaining steps must not overshoot.
  EXPECT_EQ(alphas, (std::vector<int>{1, 2, 3, 4, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}));
  EXPECT_EQ(popup->GetPopupState(), tkPopupStateShown);
}

TEST_F(PopupTest, HoverHoldsItOpaqueAndHidingStartsWithinOneDelayAfterLeaving) {
  Make(tkPopupAnimationNone, 0, 1000, 200);
  ASSERT_TRUE(popup->Show(&owner));
  EXPECT_EQ(Alpha(), 200);
  // Inside the pop-up, which covers (1110, 854) to (1280, 984). The ten display periods that
  // follow must not hide it.
  pv::test::MouseMove(1200, 900);
  PumpUntilIdle();
  EXPECT_EQ(Alpha(), 255);
  AdvanceAndPump(10000);
  EXPECT_EQ(popup->GetPopupState(), tkPopupStateShown);
  EXPECT_TRUE(::IsWindow(popup->GetSafeHwnd()));
  EXPECT_EQ(Alpha(), 255);

  AdvanceAndPump(300);  // leave in the middle of a display period
  // This point lies on the owner window, 300 x 200 at the screen's origin, so the move reaches a
  // window and the leaving is noticed.
  pv::test::MouseMove(100, 100);
  PumpUntilIdle();
  EXPECT_EQ(Alpha(), 200);
  EXPECT_EQ(popup->GetPopupState(), tkPopupStateShown);
  // With 300 ms of a period gone, the hide may come at that period's end, 700 ms on, or after a
  // full new delay. Both pass; what is required is that the pop-up is still there right after the
  // leave and closed 1000 ms later.
  AdvanceAndPump(1000);
  EXPECT_EQ(popup->GetPopupState(), tkPopupStateClosed);
  EXPECT_FALSE(::IsWindow(popup->GetSafeHwnd()));
  EXPECT_EQ(states.back(), tkPopupStateClosed);
}

TEST_F(PopupTest, MouseDuringAHideRegrowsOverTheStepsItHadShrunk) {
  Make(tkPopupAnimationSlide, 256, 1000);
  ASSERT_TRUE(popup->Show(&owner));
  AdvanceAndPump(256);
  ASSERT_EQ(popup->GetPopupState(), tkPopupStateShown);
  AdvanceAndPump(1000);
  ASSERT_EQ(popup->GetPopupState(), tkPopupStateCollapsing);
  // Six steps into the hide. The way back must take the same six steps, not a full 16: still
  // expanding after five, complete after the sixth.
  AdvanceAndPump(6 * 16);
  int shrunk = Rect().Height();
  EXPECT_LT(shrunk, 130);
  EXPECT_GT(shrunk, 0);

  // The slide keeps the bottom edge at 984, so a point two pixels above it is still inside the
  // shrunken window.
  pv::test::MouseMove(1200, 982);
  PumpUntilIdle();
  EXPECT_EQ(popup->GetPopupState(), tkPopupStateExpanding);
  AdvanceAndPump(5 * 16);
  EXPECT_EQ(popup->GetPopupState(), tkPopupStateExpanding);
  EXPECT_LT(Rect().Height(), 130);
  AdvanceAndPump(16);
  EXPECT_EQ(popup->GetPopupState(), tkPopupStateShown);
  EXPECT_EQ(Rect(), CRect(1110, 854, 1280, 984));
  // Held open while the mouse stays.
  AdvanceAndPump(5000);
  EXPECT_EQ(popup->GetPopupState(), tkPopupStateShown);

  // During a fade-out the window is fully shown at once.
  pv::test::MouseMove(100, 100);
  // The pointer has to be off the corner before the next pop-up comes up there, or it would count
  // as hovering and the fade-out would not start.
  PumpUntilIdle();
  Make(tkPopupAnimationFade, 256, 1000, 255);
  ASSERT_TRUE(popup->Show(&owner));
  // Full show, full delay, then three steps of the fade-out. A fade leaves the window at its full
  // size, so (1200, 900) is inside it.
  AdvanceAndPump(256 + 1000 + 3 * 16);
  ASSERT_EQ(popup->GetPopupState(), tkPopupStateCollapsing);
  pv::test::MouseMove(1200, 900);
  PumpUntilIdle();
  EXPECT_EQ(popup->GetPopupState(), tkPopupStateShown);
  EXPECT_EQ(Alpha(), 255);
}

// A pop-up that may be moved follows a drag on its empty part, stays inside
// the work area, and reports where it ended; Escape ends the drag where it is.
TEST_F(PopupTest, DraggingItsEmptyPartMovesItInsideTheWorkArea) {
  struct Case {
    const char* name;
    CSize drag;
    bool escapeThenMoveOn;  // Escape, then the mouse goes on moving before the release
    CSize moved;
  };
  // The pop-up starts at (330, 270) to (500, 400). In the last case the left edge can only go back
  // to 0, a move of -330, and the bottom edge only down to 984, a move of 584, however far the
  // mouse goes.
  const Case cases[] = {
      {"released", CSize(-40, -30), false, CSize(-40, -30)},
      {"escaped", CSize(-40, -30), true, CSize(-40, -30)},
      {"past the work area's corner", CSize(-1000, 900), false, CSize(-330, 584)},
  };
  RECT work = {0, 0, 1280, 984};
  ASSERT_TRUE(::SystemParametersInfoW(SPI_SETWORKAREA, 0, &work, 0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The count of position reports below is per case, so earlier ones are dropped.
    owner.messages.clear();
    Make(tkPopupAnimationNone, 0, CTKPopupControl::kShowUntilClosed);
    popup->AllowMove(TRUE);
    popup->SetPopupPos(CPoint(500, 400));
    ASSERT_TRUE(popup->Show(&owner));
    // The keys go to the owner, as they would to whatever window is active.
    ::SetFocus(owner.GetSafeHwnd());
    const CRect before = Rect();
    const CPoint from = before.CenterPoint();
    pv::test::MouseMove(from.x, from.y);
    pv::test::MouseDown(pv::test::Button::Left, from.x, from.y);
    pv::test::MouseMove(from.x + c.drag.cx / 2, from.y + c.drag.cy / 2);
    // Offsets count from where the button went down: by way of (-20, -15) to (-40, -30) moves the
    // window by (-40, -30), not by the sum of both moves.
    pv::test::MouseMove(from.x + c.drag.cx, from.y + c.drag.cy);
    if (c.escapeThenMoveOn) {
      pv::test::KeyPress(VK_ESCAPE);
      pv::test::MouseMove(from.x + 2 * c.drag.cx, from.y + 2 * c.drag.cy);
    }
    // The release is at twice the drag in each case, yet the window is expected where the last
    // move of the drag left it: the release point itself must not move it.
    pv::test::MouseUp(pv::test::Button::Left, from.x + 2 * c.drag.cx, from.y + 2 * c.drag.cy);
    PumpUntilIdle();
    CRect after = before;
    after.OffsetRect(c.moved);
    EXPECT_EQ(Rect(), after);
    EXPECT_EQ(popup->GetPopupPos(), after.BottomRight());
    EXPECT_EQ(::GetCapture(), nullptr);
    int reports = 0;
    for (auto& m : owner.Of(TK_WM_POPUPNOTIFY))
      if (m.wParam == TK_POPUP_POSCHANGED) ++reports;
    // One report per drag, also when Escape ended it and the button came up later.
    EXPECT_EQ(reports, 1);
    popup->Close();
  }
}

TEST_F(PopupTest, ClicksNeedPressAndReleaseOnOneItemAndIdMinusOneCloses) {
  Make(tkPopupAnimationNone, 0, CTKPopupControl::kShowUntilClosed);
  CRect rcA(10, 30, 60, 50), rcB(80, 30, 150, 50), rcClose(150, 6, 164, 20);
  CTKPopupItem* a = popup->AddItem(new CTKPopupItem(rcA, u"A"));
  a->SetID(5);
  CTKPopupItem* b = popup->AddItem(new CTKPopupItem(rcB, u"B"));
  b->SetID(6);
  CTKPopupItem* close = popup->AddItem(new CTKPopupItem(rcClose, u"x"));
  close->SetID(-1);
  ASSERT_TRUE(popup->Show(&owner));
  EXPECT_FALSE(popup->Show(&owner));  // already showing
  const CPoint origin = Rect().TopLeft();
  // Item rectangles are relative to the pop-up, scripted input wants screen points. With the
  // window at (1110, 854), the centre of A, (35, 40), becomes (1145, 894).
  auto at = [&](const CRect& rc) { return origin + rc.CenterPoint(); };

  pv::test::MouseMove(at(rcA).x, at(rcA).y);
  pv::test::MouseDown(pv::test::Button::Left, at(rcA).x, at(rcA).y);
  pv::test::MouseMove(at(rcB).x, at(rcB).y);
  pv::test::MouseUp(pv::test::Button::Left, at(rcB).x, at(rcB).y);
  PumpUntilIdle();
  EXPECT_TRUE(Clicks().empty());
  EXPECT_EQ(popup->GetPressedItem(), nullptr);
  EXPECT_EQ(popup->GetHotItem(), b);

  pv::test::MouseMove(at(rcA).x, at(rcA).y);
  pv::test::Click(at(rcA).x, at(rcA).y);
  PumpUntilIdle();
  // The click names the item by the same pointer AddItem returned, not by its ID.
  EXPECT_EQ(Clicks(), (std::vector<LPARAM>{reinterpret_cast<LPARAM>(a)}));
  EXPECT_EQ(popup->GetPopupState(), tkPopupStateShown);

  pv::test::MouseMove(at(rcClose).x, at(rcClose).y);
  pv::test::Click(at(rcClose).x, at(rcClose).y);
  PumpUntilIdle();
  EXPECT_EQ(Clicks().size(), 1u);  // closing sends no click
  EXPECT_EQ(popup->GetPopupState(), tkPopupStateClosed);
  EXPECT_FALSE(::IsWindow(popup->GetSafeHwnd()));
  // A closed pop-up can be shown again.
  EXPECT_TRUE(popup->Show(&owner));
}

TEST_F(PopupTest, TheOwnerMayDeleteThePopupWhenItReportsClosed) {
  auto* p = new CTKPopupControl(FALSE);
  p->SetAnimationKind(tkPopupAnimationSlide);
  p->SetShowDelay(500);
  bool deleted = false;
  owner.answer = [&](UINT, WPARAM code, LPARAM lParam) -> LRESULT {
    auto* control = reinterpret_cast<CTKPopupControl*>(lParam);
    // Deleting inside the notification means the control may not touch its own members once it has
    // reported the closed state. The pointer is compared with p before the delete.
    if (code == TK_POPUP_STATECHANGED && control == p && control->GetPopupState() == tkPopupStateClosed) {
      delete control;
      deleted = true;
    }
    return TRUE;
  };
  ASSERT_TRUE(p->Show(&owner));
  // Show animation, display delay and hide animation in one go, 1012 ms.
  AdvanceAndPump(256 + 500 + 256);
  EXPECT_TRUE(deleted);
}

TEST_F(PopupTest, RichTextItemsComeFromRtfResourcesAndMeasureThemselves) {
  Make(tkPopupAnimationNone);
  CRect rc(10, 30, 160, 40);
  CTKPopupItem* item = popup->AddItem(new CTKPopupItem(rc));
  item->SetRTFTextFromResource(7120);
  EXPECT_TRUE(item->GetCaption().Left(6) == CString(u"{\\rtf1"));
  EXPECT_FALSE(item->IsHyperLink());
  ASSERT_NE(item->GetRichTextRender(), nullptr);
  item->CalculateSize();
  EXPECT_GT(item->GetRect().Width(), 20);
  EXPECT_GT(item->GetRect().Height(), 5);
  // The measured width stays within the 150 pixels (160 - 10) the item was given.
  EXPECT_LE(item->GetRect().Width(), 150);
  // A missing resource leaves the item as it was.
  CTKPopupItem* plain = popup->AddItem(new CTKPopupItem(rc, u"Plain"));
  plain->SetRTFTextFromResource(7999);
  EXPECT_EQ(plain->GetCaption(), CString(u"Plain"));
  EXPECT_EQ(plain->GetRichTextRender(), nullptr);
}

TEST_F(PopupTest, AnAutoDeletePopupReportsClosedThenDeletesItself) {
  auto* p = new CTKPopupControl(TRUE);
  p->SetShowDelay(300);
  CTKPopupItem* item = p->AddItem(new CTKPopupItem(CRect(0, 0, 10, 10), u"x"));
  item->SetID(-1);
  ASSERT_TRUE(p->Show(&owner));
  // Taken now, because p is gone once the clock has moved on.
  HWND hwnd = p->GetSafeHwnd();
  AdvanceAndPump(300);  // no animation: the hide closes at once
  EXPECT_FALSE(::IsWindow(hwnd));
  EXPECT_EQ(states,
            (std::vector<int>{tkPopupStateExpanding, tkPopupStateShown, tkPopupStateCollapsing, tkPopupStateClosed}));
  // The sanitizer build reports a leak if the object stayed, and a second
  // deletion if it went twice.
}

// An image of alternating magenta and coloured columns with a solid block,
// more than 2000 one-pixel runs in all.
HICON MakeStripedIcon(int cx, int cy) {
  HDC screen = ::GetDC(nullptr);
  LPBYTE bits = nullptr;
  // The negative height makes the rows run top down, so pixel (x, y) is at y * cx + x.
  HBITMAP color = CTKImageManager::CreateDIB32(screen, cx, -cy, &bits);
  for (int y = 0; y < cy; ++y) {
    for (int x = 0; x < cx; ++x) {
      // Every third column is magenta, and the pattern shifts left by one column every seven rows:
      // x = 0 is magenta in row 0, x = 2 in row 7. The block from (20, 10) up to but not including
      // (40, 30) has none. The region test repeats this formula, so change both together.
      bool key = (x + y / 7) % 3 == 0 && !(x >= 20 && x < 40 && y >= 10 && y < 30);
      reinterpret_cast<DWORD*>(bits)[y * cx + x] = key ? 0xFFFF00FFu : 0xFF2040A0u;
    }
  }
  // Created without initial bits, the mask has undefined content; black makes it all zero, which
  // means opaque everywhere.
  HBITMAP mask = ::CreateBitmap(cx, cy, 1, 1, nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HGDIOBJ old = ::SelectObject(dc, mask);
  RECT all{0, 0, cx, cy};
  ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = color;
  info.hbmMask = mask;
  // The icon gets its own copies of both bitmaps, so they are deleted here. The caller destroys
  // the icon.
  HICON icon = ::CreateIconIndirect(&info);
  ::DeleteObject(color);
  ::DeleteObject(mask);
  return icon;
}

TEST_F(PopupTest, TheRegionIsTheNonMagentaPixelsOfTheBackgroundImage) {
  const int cx = 120, cy = 60;
  Make(tkPopupAnimationNone, 0, CTKPopupControl::kShowUntilClosed);
  // Window and image have the same size, so a point in the region is the same pixel in the image.
  popup->SetPopupSize(CSize(cx, cy));
  HICON icon = MakeStripedIcon(cx, cy);
  ASSERT_TRUE(icon);
  ASSERT_TRUE(popup->GetImageManager()->SetIcon(icon, 1000, CSize(cx, cy)));
  ::DestroyIcon(icon);
  CTKImageManagerIcon* image = popup->GetImageManager()->LookupIcon(1000, 0);
  ASSERT_NE(image, nullptr);
  ASSERT_FALSE(image->IsAlpha());
  popup->SetBackgroundImage(1000);
  ASSERT_TRUE(popup->Show(&owner));

  // GetWindowRgn copies into a region that must already exist, hence the empty one.
  HRGN region = ::CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(::GetWindowRgn(popup->GetSafeHwnd(), region), ERROR);
  int mismatches = 0, inside = 0;
  for (int y = 0; y < cy; ++y) {
    for (int x = 0; x < cx; ++x) {
      bool key = (x + y / 7) % 3 == 0 && !(x >= 20 && x < 40 && y >= 10 && y < 30);
      bool in = ::PtInRegion(region, x, y) != FALSE;
      inside += in ? 1 : 0;
      // A pixel is wrong when it is magenta and inside, or coloured and outside. Counting gives
      // one failure instead of up to 7200.
      if (in == key) ++mismatches;
    }
  }
  ::DeleteObject(region);
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(inside, 0);
  // The image fills the window: no theme frame or caption bar over it.
  EXPECT_EQ(pv::test::WindowPixel(popup->GetSafeHwnd(), 1, 1), RGB(0x20, 0x40, 0xA0));
}

}  // namespace
}  // namespace popuptest
