// Customising the bars with the mouse: a press on a control drags it to
// another bar (moved, or copied with Ctrl held), off every bar (it goes) or
// back onto itself (a group starts or ends there); the bar under the cursor
// shows where the control would land; a selected control's edge resizes it.
// The gestures are scripted input read by the drag's own loop.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/window/screenoutline.h"
#include "tests/toolkit/commandbars/barwindow_support.h"
#include "tests/toolkit/commandbars/frameloop_support.h"
#include "tests/toolkit/commandbars/owner_support.h"
#include "toolkit/commandbars/commandbarsres.h"
#include "toolkit/commandbars/controlbutton.h"
#include "toolkit/commandbars/customizedragtracker.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/common/colormanager.h"
#include "toolkit/common/commonres.h"
#include "toolkit/common/resourcemanager.h"

namespace cbtest {
namespace {

constexpr COLORREF kBarFace = RGB(40, 160, 90);
constexpr int kFirstId = 200;

// A control the user may make wider or narrower while customising, as
// edit fields are, never narrower than kMinWidth.
class ResizableButton : public CTKControlButton {
 public:
  static constexpr int kMinWidth = 30;
  BOOL IsCustomizeResizeAllow() const override { return TRUE; }
  int GetCustomizeMinWidth() const override { return kMinWidth; }
};

class CustomizeDragTest : public OwnerTest {
 protected:
  CustomizeDragTest() {
    m_pCommandBars->SetPaintManager(new SolidBackgroundLook(kBarFace));
    ::SetFocus(FrameHwnd());
    // A key pressed during a gesture shows what the user sees then.
    m_pFrame->m_handlers[WM_KEYDOWN] = [this](WPARAM wParam, LPARAM) -> LRESULT {
      if (wParam != VK_F5) return 0;
      m_cursors.push_back(::GetCursor());
      if (m_onLook) m_onLook();
      return 0;
    };
    m_pCommandBars->SetCustomizeMode(TRUE);
  }
  ~CustomizeDragTest() override {
    if (::IsWindow(FrameHwnd())) m_pFrame->m_handlers.erase(WM_KEYDOWN);
  }

  // A tool bar docked at the top with a button for each caption.
  CTKToolBar* AddButtons(const char16_t* title, std::vector<const char16_t*> captions) {
    CTKToolBar* pBar = m_pCommandBars->Add(title, TKBarPosition::Top);
    EXPECT_NE(pBar, nullptr);
    for (const char16_t* caption : captions)
      pBar->GetControls()->AddByType(TKControlType::Button, m_nNextId++)->SetCaption(caption);
    pBar->OnRecalcLayout();
    Layout();
    return pBar;
  }
  static CPoint Centre(const CTKControl* pControl) {
    CPoint pt = pControl->GetRect().CenterPoint();
    ::ClientToScreen(pControl->GetParent()->GetSafeHwnd(), &pt);
    return pt;
  }
  static std::vector<std::u16string> Captions(const CTKCommandBar* pBar) {
    std::vector<std::u16string> captions;
    for (int i = 0; i < pBar->GetControlCount(); ++i) {
      // The bar's own buttons have no caption.
      const CString s = pBar->GetControl(i)->GetCaption();
      if (s.IsEmpty()) continue;
      captions.emplace_back(s.GetString(), static_cast<size_t>(s.GetLength()));
    }
    return captions;
  }
  // What the user sees is read at this key.
  static void Look() {
    pv::test::KeyDown(VK_F5);
    pv::test::KeyUp(VK_F5);
  }
  // The mouse goes to the point with the button held; a look follows.
  static void MoveTo(CPoint pt) {
    pv::test::MouseMove(pt.x, pt.y);
    Look();
  }
  static void Press(CPoint pt) {
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::PumpUntilIdle();
    pv::test::MouseDown(pv::test::Button::Left, pt.x, pt.y);
  }
  static void Release(CPoint pt) {
    pv::test::MouseUp(pv::test::Button::Left, pt.x, pt.y);
    pv::test::PumpUntilIdle();
    if (::GetKeyState(VK_CONTROL) < 0) {
      pv::test::KeyUp(VK_CONTROL);
      pv::test::PumpUntilIdle();
    }
  }
  CTKCustomizeDragTracker* Tracker() const { return m_pCommandBars->GetDragTracker(); }
  static HCURSOR Cursor(UINT nId) { return GetResourceManager()->LoadCursor(nId); }
  // The tracker's cursor shown for the resource.
  HCURSOR Shown(UINT nId) const {
    switch (nId) {
      case TK_IDC_CUSTOMIZE_COPY:
        return Tracker()->GetCopyCursor();
      case TK_IDC_CUSTOMIZE_MOVE:
        return Tracker()->GetMoveCursor();
      case TK_IDC_CUSTOMIZE_NODROP:
        return Tracker()->GetNoDropCursor();
      default:
        return Tracker()->GetResizeCursor();
    }
  }
  // A cursor's hot spot and mask bits.
  static std::vector<BYTE> Picture(HCURSOR hCursor) {
    ICONINFO info{};
    if (!hCursor || !::GetIconInfo(hCursor, &info)) return {};
    std::vector<BYTE> bits = {static_cast<BYTE>(info.xHotspot), static_cast<BYTE>(info.yHotspot)};
    for (HBITMAP hbm : {info.hbmMask, info.hbmColor}) {
      if (!hbm) continue;
      BYTE buffer[4096] = {};
      const LONG n = ::GetBitmapBits(hbm, sizeof(buffer), buffer);
      bits.insert(bits.end(), buffer, buffer + std::max<LONG>(n, 0));
      ::DeleteObject(hbm);
    }
    return bits;
  }
  CPoint Outside() const {
    // The frame's client area below the docked bars: no bar lies there.
    CRect rc;
    ::GetWindowRect(FrameHwnd(), &rc);
    return CPoint(rc.CenterPoint().x, rc.bottom - 60);
  }

  int m_nNextId = kFirstId;
  std::vector<HCURSOR> m_cursors;
  std::function<void()> m_onLook;
};

// The cursors the drag shows are the bars' resources 9105-9107 and the
// toolkit's resize cursor: the same pictures.
TEST_F(CustomizeDragTest, TheDragCursorsAreTheResourcePictures) {
  struct CursorCase {
    HCURSOR hShown;
    UINT nId;
  } cases[] = {{Tracker()->GetCopyCursor(), 9105},
               {Tracker()->GetMoveCursor(), 9106},
               {Tracker()->GetNoDropCursor(), 9107},
               {Tracker()->GetResizeCursor(), 9972}};
  std::vector<std::vector<BYTE>> pictures;
  for (const CursorCase& c : cases) {
    SCOPED_TRACE(c.nId);
    ASSERT_NE(c.hShown, nullptr);
    const std::vector<BYTE> shown = Picture(c.hShown);
    HCURSOR hLoaded = Cursor(c.nId);
    EXPECT_EQ(shown, Picture(hLoaded));
    ::DestroyCursor(hLoaded);
    ASSERT_FALSE(shown.empty());
    for (const auto& other : pictures) EXPECT_NE(shown, other) << "each cursor has its own picture";
    pictures.push_back(shown);
  }
}

// Every gesture starts with a press on "Cut" of the first bar.
TEST_F(CustomizeDragTest, DragTable) {
  enum class Over { Target, Outside, Source };
  enum class Ending { Release, Escape, RightButton, CaptureLoss, Quit, NoMove };
  struct DragCase {
    const char* name;
    bool bCtrl;         // held from the start
    bool bLetGoOfCtrl;  // let go over the target, then a move
    Over over;
    Ending ending;
    std::vector<UINT> cursors;  // seen at each look
    std::vector<std::u16string> source, target;
  } cases[] = {
      {"Ctrl copies",
       true,
       false,
       Over::Target,
       Ending::Release,
       {9105},
       {u"Open", u"Cut", u"Paste"},
       {u"Bold", u"Cut", u"Italic"}},
      {"Ctrl let go moves",
       true,
       true,
       Over::Target,
       Ending::Release,
       {9105, 9106},
       {u"Open", u"Paste"},
       {u"Bold", u"Cut", u"Italic"}},
      {"no Ctrl moves",
       false,
       false,
       Over::Target,
       Ending::Release,
       {9106},
       {u"Open", u"Paste"},
       {u"Bold", u"Cut", u"Italic"}},
      {"off every bar it goes",
       false,
       false,
       Over::Outside,
       Ending::Release,
       {9107},
       {u"Open", u"Paste"},
       {u"Bold", u"Italic"}},
      {"Escape keeps it",
       false,
       false,
       Over::Target,
       Ending::Escape,
       {9106},
       {u"Open", u"Cut", u"Paste"},
       {u"Bold", u"Italic"}},
      {"the right button keeps it",
       true,
       false,
       Over::Target,
       Ending::RightButton,
       {9105},
       {u"Open", u"Cut", u"Paste"},
       {u"Bold", u"Italic"}},
      {"lost capture keeps it",
       false,
       false,
       Over::Target,
       Ending::CaptureLoss,
       {9106},
       {u"Open", u"Cut", u"Paste"},
       {u"Bold", u"Italic"}},
      {"a quit keeps it",
       false,
       false,
       Over::Outside,
       Ending::Quit,
       {9107},
       {u"Open", u"Cut", u"Paste"},
       {u"Bold", u"Italic"}},
      {"a release before any move keeps it",
       false,
       false,
       Over::Target,
       Ending::NoMove,
       {},
       {u"Open", u"Cut", u"Paste"},
       {u"Bold", u"Italic"}},
  };
  for (const DragCase& c : cases) {
    SCOPED_TRACE(c.name);
    CTKToolBar* pSource = AddButtons(u"Edit", {u"Open", u"Cut", u"Paste"});
    CTKToolBar* pTarget = AddButtons(u"Format", {u"Bold", u"Italic"});
    m_cursors.clear();
    m_onLook = nullptr;
    // Just inside Italic: the copy lands before it.
    const CPoint ptStart = Centre(pSource->GetControl(1));
    const CRect rcItalic = pTarget->GetControl(1)->GetRect();
    CPoint ptOver(rcItalic.left + 3, rcItalic.CenterPoint().y);
    ::ClientToScreen(pTarget->GetSafeHwnd(), &ptOver);
    if (c.over == Over::Outside) ptOver = Outside();
    if (c.ending == Ending::CaptureLoss) m_onLook = [] { pv::test::CaptureLoss(); };
    if (c.ending == Ending::Quit) m_onLook = [] { ::PostQuitMessage(9); };

    Press(ptStart);
    if (c.bCtrl) pv::test::KeyDown(VK_CONTROL);
    if (c.ending != Ending::NoMove) MoveTo(ptOver);
    if (c.bLetGoOfCtrl) {
      pv::test::KeyUp(VK_CONTROL);
      MoveTo(CPoint(ptOver.x, ptOver.y + 1));
    }
    if (c.ending == Ending::Escape) pv::test::KeyPress(VK_ESCAPE);
    if (c.ending == Ending::RightButton) {
      pv::test::MouseDown(pv::test::Button::Right, ptOver.x, ptOver.y);
      pv::test::MouseUp(pv::test::Button::Right, ptOver.x, ptOver.y);
    }
    pv::test::MouseUp(pv::test::Button::Left, ptOver.x, ptOver.y);
    if (c.bCtrl && !c.bLetGoOfCtrl) pv::test::KeyUp(VK_CONTROL);
    const cbtest::QuitsSeen quits = cbtest::DrainCountingQuits();

    std::vector<HCURSOR> expected;
    for (UINT nId : c.cursors) expected.push_back(Shown(nId));
    EXPECT_EQ(m_cursors, expected);
    EXPECT_EQ(Captions(pSource), c.source);
    EXPECT_EQ(Captions(pTarget), c.target);
    EXPECT_EQ(quits.nCount, c.ending == Ending::Quit ? 1 : 0);
    if (c.ending == Ending::Quit) {
      EXPECT_EQ(quits.nCode, 9u);
    }
    EXPECT_FALSE(pv::test::TakeQuit());
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, IDC_ARROW));
    EXPECT_EQ(GetMouseManager()->GetSuspendCount(), 0);
    EXPECT_FALSE(Tracker()->IsDragging());
    EXPECT_TRUE(pTarget->GetInsertMarker().IsRectEmpty()) << "the marker went with the drag";
    ExpectSane(*pSource);
    ExpectSane(*pTarget);
    m_pCommandBars->RemoveAll();
    Layout();
  }
}

// The drag's own answer: what the dragging control makes of it above.
TEST_F(CustomizeDragTest, DoDragDropAnswersCopyMoveGoneOrCancelled) {
  struct ResultCase {
    const char* name;
    bool bCtrl;
    BOOL bCopyOnly;
    bool bOverTarget;
    bool bEscape;
    BOOL bTargetCustomizable;
    TKCustomizeDropEffect result;
    UINT nCursor;
  } cases[] = {
      {"Ctrl over a bar", true, FALSE, true, false, TRUE, TKCustomizeDropEffect::Copy, 9105},
      {"over a bar", false, FALSE, true, false, TRUE, TKCustomizeDropEffect::Move, 9106},
      {"copy only shows the copy cursor", false, TRUE, true, false, TRUE, TKCustomizeDropEffect::Move, 9105},
      {"outside", false, FALSE, false, false, TRUE, TKCustomizeDropEffect::None, 9107},
      {"Escape", false, FALSE, true, true, TRUE, TKCustomizeDropEffect::Cancel, 9106},
      {"over a bar that may not be customised", false, FALSE, true, false, FALSE, TKCustomizeDropEffect::None, 9107},
  };
  for (const ResultCase& c : cases) {
    SCOPED_TRACE(c.name);
    m_cursors.clear();
    CTKToolBar* pSource = AddButtons(u"Edit", {u"Open", u"Cut"});
    CTKToolBar* pTarget = AddButtons(u"Format", {u"Bold"});
    pTarget->SetCustomizable(c.bTargetCustomizable);
    CTKControl* pCut = pSource->GetControl(1);
    const CPoint ptOver = c.bOverTarget ? Centre(pTarget->GetControl(0)) : Outside();
    Press(Centre(pCut));
    // The press reaches the frame, which holds the mouse during the drag.
    if (c.bCtrl) pv::test::KeyDown(VK_CONTROL);
    MoveTo(ptOver);
    if (c.bEscape) pv::test::KeyPress(VK_ESCAPE);
    pv::test::MouseUp(pv::test::Button::Left, ptOver.x, ptOver.y);
    EXPECT_EQ(Tracker()->DoDragDrop(pCut, c.bCopyOnly), c.result);
    if (c.bCtrl) pv::test::KeyUp(VK_CONTROL);
    pv::test::PumpUntilIdle();
    EXPECT_EQ(m_cursors, std::vector<HCURSOR>{Shown(c.nCursor)});
    EXPECT_EQ(::GetCapture(), nullptr);
    // Only the control's own press takes it off its bar.
    EXPECT_EQ(Captions(pSource).size(), 2u);
    m_pCommandBars->RemoveAll();
    Layout();
  }
}

// Without a window to hold the mouse nothing is dragged, so nothing may be
// taken off its bar either.
TEST_F(CustomizeDragTest, WithoutAWindowToHoldTheMouseNothingIsDragged) {
  CTKCommandBars bare;
  CTKToolBar* pBar = AddButtons(u"Edit", {u"Open", u"Cut"});
  // The bare command bars have neither a site nor a customise window.
  bare.SetCustomizeMode(TRUE);
  pBar->SetCommandBars(&bare);
  const CPoint pt = Centre(pBar->GetControl(1));
  Press(pt);
  pv::test::MouseMove(pt.x + 40, pt.y + 200);
  pv::test::MouseUp(pv::test::Button::Left, pt.x + 40, pt.y + 200);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_FALSE(bare.GetDragTracker()->IsDragging());
  EXPECT_EQ(Captions(pBar).size(), 2u);
  EXPECT_EQ(bare.GetDragControl(), pBar->GetControl(1)) << "selected all the same";
  EXPECT_EQ(bare.GetDragTracker()->DoDragDrop(pBar->GetControl(1)), TKCustomizeDropEffect::Cancel);
  pBar->SetCommandBars(m_pCommandBars.get());
}

TEST_F(CustomizeDragTest, ABarThatGoesDuringTheDragIsLeftAlone) {
  struct GoneCase {
    const char* name;
    bool bSourceGoes;  // else the bar under the cursor
    std::vector<std::u16string> remaining;
  } cases[] = {
      // The release then lies over no bar: the control goes.
      {"the bar under the cursor", false, {u"Open", u"Paste"}},
      {"the dragged control's bar", true, {u"Bold", u"Cut", u"Italic"}},
  };
  for (const GoneCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The bar that goes is the last of the row, so that the other keeps its
    // place.
    CTKToolBar* pSource = nullptr;
    CTKToolBar* pTarget = nullptr;
    if (!c.bSourceGoes) pSource = AddButtons(u"Edit", {u"Open", u"Cut", u"Paste"});
    pTarget = AddButtons(u"Format", {u"Bold", u"Italic"});
    if (c.bSourceGoes) pSource = AddButtons(u"Edit", {u"Open", u"Cut", u"Paste"});
    CTKToolBar* pGoes = c.bSourceGoes ? pSource : pTarget;
    CTKToolBar* pStays = c.bSourceGoes ? pTarget : pSource;
    const HWND hwndGoes = pGoes->GetSafeHwnd();
    const int nTargets = Tracker()->GetTargetCount();
    m_onLook = [&] {
      if (m_cursors.size() == 1) m_pCommandBars->Remove(pGoes);
    };
    const CRect rcItalic = pTarget->GetControl(1)->GetRect();
    CPoint ptOver(rcItalic.left + 2, rcItalic.CenterPoint().y);
    ::ClientToScreen(pTarget->GetSafeHwnd(), &ptOver);
    Press(Centre(pSource->GetControl(1)));
    MoveTo(ptOver);
    MoveTo(CPoint(ptOver.x + 1, ptOver.y));
    Release(CPoint(ptOver.x + 1, ptOver.y));
    m_onLook = nullptr;

    EXPECT_FALSE(::IsWindow(hwndGoes));
    EXPECT_EQ(Tracker()->GetTargetCount(), nTargets - 1);
    for (int i = 0; i < Tracker()->GetTargetCount(); ++i) EXPECT_NE(Tracker()->GetTarget(i), pGoes);
    EXPECT_EQ(Captions(pStays), c.remaining);
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(GetMouseManager()->GetSuspendCount(), 0);
    m_cursors.clear();
    m_pCommandBars->RemoveAll();
    Layout();
  }
}

TEST_F(CustomizeDragTest, ABarRegisteredTwiceLeavesTheTargetsAtOnce) {
  const int nBefore = Tracker()->GetTargetCount();
  CTKToolBar* pBar = AddButtons(u"Edit", {u"Open"});
  ASSERT_EQ(Tracker()->GetTargetCount(), nBefore + 1) << "its window registered it";
  Tracker()->Register(pBar);
  EXPECT_EQ(Tracker()->GetTargetCount(), nBefore + 2);
  Tracker()->Unregister(pBar);
  EXPECT_EQ(Tracker()->GetTargetCount(), nBefore);
  Tracker()->Register(pBar);
  Tracker()->Register(pBar);
  // Its window going takes every entry with it.
  m_pCommandBars->Remove(pBar);
  EXPECT_EQ(Tracker()->GetTargetCount(), nBefore);
}

// A drop lands beside the control nearest the cursor: before it, it takes
// the control's group start; after it, the control keeps it.
TEST_F(CustomizeDragTest, ADropBeforeAGroupStartTakesItsMark) {
  struct GroupCase {
    const char* name;
    bool bBeforeItalic;  // else just after Bold
    std::vector<std::u16string> captions;
    std::vector<BOOL> groups;
  } cases[] = {
      {"before the group's first", true, {u"Bold", u"Cut", u"Italic", u"Under"}, {FALSE, TRUE, FALSE, FALSE}},
      {"after the group before", false, {u"Bold", u"Cut", u"Italic", u"Under"}, {FALSE, FALSE, TRUE, FALSE}},
  };
  for (const GroupCase& c : cases) {
    SCOPED_TRACE(c.name);
    CTKToolBar* pSource = AddButtons(u"Edit", {u"Open", u"Cut", u"Paste"});
    CTKToolBar* pTarget = AddButtons(u"Format", {u"Bold", u"Italic", u"Under"});
    pTarget->GetControl(1)->SetBeginGroup(TRUE);
    pTarget->OnRecalcLayout();
    Layout();
    const CRect rc = c.bBeforeItalic ? pTarget->GetControl(1)->GetRect() : pTarget->GetControl(0)->GetRect();
    CPoint ptDrop(c.bBeforeItalic ? rc.left + 3 : rc.right - 3, rc.CenterPoint().y);
    ::ClientToScreen(pTarget->GetSafeHwnd(), &ptDrop);
    Press(Centre(pSource->GetControl(1)));
    pv::test::KeyDown(VK_CONTROL);
    MoveTo(ptDrop);
    Release(ptDrop);

    EXPECT_EQ(Captions(pTarget), c.captions);
    std::vector<BOOL> groups;
    for (int i = 0; i < pTarget->GetControlCount(); ++i)
      if (!pTarget->GetControl(i)->GetCaption().IsEmpty()) groups.push_back(pTarget->GetControl(i)->GetBeginGroup());
    EXPECT_EQ(groups, c.groups);
    EXPECT_EQ(m_pCommandBars->GetDragControl(), pTarget->GetControl(1)) << "the copy is the customise selection";
    EXPECT_EQ(Captions(pSource).size(), 3u);
    ExpectSane(*pTarget);
    m_pCommandBars->RemoveAll();
    Layout();
  }
}

// Dropped on itself, a control starts a group when the cursor went more
// than 4 pixels toward its far half, ends it toward its near half, and
// never leaves its bar.
TEST_F(CustomizeDragTest, ASelfDropBeyondFourPixelsStartsAGroup) {
  struct SelfCase {
    const char* name;
    int nIndex;
    BOOL bGroupBefore;
    int dx;
    BOOL bGroupAfter;
  } cases[] = {
      {"5 px toward the far half", 1, FALSE, 5, TRUE},
      {"4 px changes nothing", 1, FALSE, 4, FALSE},
      {"the first control starts none", 0, FALSE, 6, FALSE},
      {"5 px toward the near half ends one", 2, TRUE, -5, FALSE},
      {"3 px back keeps it", 2, TRUE, -3, TRUE},
  };
  for (const SelfCase& c : cases) {
    SCOPED_TRACE(c.name);
    CTKToolBar* pBar = AddButtons(u"Edit", {u"Open", u"Cut", u"Paste"});
    CTKControl* pControl = pBar->GetControl(c.nIndex);
    // Held, so that a control wrongly taken away still answers.
    pControl->InternalAddRef();
    pControl->SetBeginGroup(c.bGroupBefore);
    pBar->OnRecalcLayout();
    Layout();
    const CPoint pt = Centre(pControl);
    Press(pt);
    MoveTo(CPoint(pt.x + c.dx, pt.y));
    Release(CPoint(pt.x + c.dx, pt.y));

    EXPECT_EQ(Captions(pBar), (std::vector<std::u16string>{u"Open", u"Cut", u"Paste"}));
    EXPECT_EQ(pBar->GetControl(c.nIndex), pControl) << "the control itself stayed";
    EXPECT_EQ(pControl->GetBeginGroup(), c.bGroupAfter);
    pControl->InternalRelease();
    m_pCommandBars->RemoveAll();
    Layout();
  }
}

// The marker is drawn by inverting the bar's own pixels with the 3-D face
// colour: across a bar that lines its controls up, a stem two pixels wide
// between two lines at each end; along a bar that stacks them, the same
// turned. Over a bar without controls it stands at its start and the drop
// appends; over a control, on the near edge of it.
TEST_F(CustomizeDragTest, TheMarkerIsPaintedWhereTheDropWouldLand) {
  struct MarkerCase {
    const char* name;
    TKBarPosition position;
    std::vector<const char16_t*> captions;
    std::vector<std::u16string> after;
  } cases[] = {
      {"an empty bar at the top", TKBarPosition::Top, {}, {u"Open"}},
      {"a bar at the left, over its first control", TKBarPosition::Left, {u"Ab", u"Cd"}, {u"Open", u"Ab", u"Cd"}},
  };
  const COLORREF face = GetColorManager()->GetColor(COLOR_3DFACE);
  const COLORREF inverted = RGB(GetRValue(kBarFace) ^ GetRValue(face), GetGValue(kBarFace) ^ GetGValue(face),
                                GetBValue(kBarFace) ^ GetBValue(face));
  ASSERT_NE(inverted, kBarFace);
  for (const MarkerCase& c : cases) {
    SCOPED_TRACE(c.name);
    CTKToolBar* pSource = AddButtons(u"Edit", {u"Open", u"Cut"});
    CTKToolBar* pBar = m_pCommandBars->Add(u"Drop", c.position);
    ASSERT_NE(pBar, nullptr);
    for (const char16_t* caption : c.captions)
      pBar->GetControls()->AddByType(TKControlType::Button, m_nNextId++)->SetCaption(caption);
    pBar->OnRecalcLayout();
    Layout();
    CRect rcClient;
    pBar->GetClientRect(&rcClient);
    ASSERT_GT(rcClient.Height(), 8);
    const bool bEmpty = c.captions.empty();
    const CRect rcFirst = bEmpty ? CRect() : pBar->GetControl(0)->GetRect();
    // Where a user would point: the bar's far end, or just inside the
    // first control's top.
    const CPoint ptOver = bEmpty ? pv::test::ClientPoint(pBar->GetSafeHwnd(), rcClient.right - 3, rcClient.Height() / 2)
                                 : pv::test::ClientPoint(pBar->GetSafeHwnd(), rcFirst.CenterPoint().x, rcFirst.top + 3);
    const CRect rcExpected = bEmpty ? CRect(2, 2, 8, rcClient.Height() - 2)
                                    : CRect(rcFirst.left, rcFirst.top, rcFirst.right, rcFirst.top + 6);
    const bool bAlong = !bEmpty;  // the marker lies along the bar
    // Points given across the marker (a, 0-5) and along it (b); inverted
    // or not.
    const int L = bAlong ? rcExpected.Width() : rcExpected.Height();
    struct Probe {
      int a, b;
      bool bInverted;
    };
    const Probe probes[] = {{0, 0, true},      {5, 0, true},      {0, 1, false},     {1, 1, true},
                            {4, 1, true},      {5, 1, false},     {2, L / 2, true},  {3, L / 2, true},
                            {0, L / 2, false}, {1, L / 2, false}, {4, L / 2, false}, {5, L / 2, false},
                            {0, L - 1, true},  {1, L - 2, true},  {0, L - 2, false}, {6, L / 2, false},
                            {2, 1, true},      {2, 2, true},      {2, L - 3, true},  {2, L - 2, true}};
    CRect rcSeen;
    std::vector<COLORREF> seen, expected;
    m_onLook = [&] {
      rcSeen = pBar->GetInsertMarker();
      ::UpdateWindow(pBar->GetSafeHwnd());
      for (const Probe& p : probes) {
        const CPoint pt = bAlong ? CPoint(rcExpected.left + p.b, rcExpected.top + p.a)
                                 : CPoint(rcExpected.left + p.a, rcExpected.top + p.b);
        seen.push_back(pv::test::WindowPixel(pBar->GetSafeHwnd(), pt.x, pt.y));
      }
    };
    for (const Probe& p : probes) expected.push_back(p.bInverted ? inverted : kBarFace);
    Press(Centre(pSource->GetControl(0)));
    pv::test::KeyDown(VK_CONTROL);
    MoveTo(ptOver);
    Release(ptOver);
    m_onLook = nullptr;

    EXPECT_EQ(rcSeen, rcExpected);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(Captions(pBar), c.after);
    // Gone with the drag, from the screen too.
    EXPECT_TRUE(pBar->GetInsertMarker().IsRectEmpty());
    ::UpdateWindow(pBar->GetSafeHwnd());
    const CPoint ptStem = bAlong ? CPoint(rcExpected.left + L / 2, rcExpected.top + 2)
                                 : CPoint(rcExpected.left + 2, rcExpected.top + L / 2);
    if (bEmpty) {
      EXPECT_EQ(pv::test::WindowPixel(pBar->GetSafeHwnd(), ptStem.x, ptStem.y), kBarFace);
    }
    m_pCommandBars->RemoveAll();
    Layout();
  }
}

// A selected control that may be resized follows its edge; a drag cut
// short keeps it, and the frame on the screen goes with the drag.
TEST_F(CustomizeDragTest, ResizeTable) {
  enum class Cut { None, Escape, CaptureLoss, Quit };
  struct ResizeCase {
    const char* name;
    bool bLeftEdge;
    int dx;
    Cut cut;           // what ends the drag before the release
    int nWidthChange;  // INT_MIN: down to the least width
  } cases[] = {
      {"the right edge 20 px out", false, 20, Cut::None, 20},
      {"the left edge 10 px out", true, -10, Cut::None, 10},
      {"never below the least width", false, -200, Cut::None, INT_MIN},
      {"Escape keeps it", false, 30, Cut::Escape, 0},
      {"lost capture keeps it", false, 30, Cut::CaptureLoss, 0},
      {"a quit keeps it", true, -30, Cut::Quit, 0},
  };
  for (const ResizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    CTKToolBar* pBar = AddButtons(u"Edit", {u"Open"});
    auto* pWide = new ResizableButton();
    pBar->GetControls()->Add(pWide, 300);
    pWide->SetCaption(u"Search box");
    pBar->OnRecalcLayout();
    Layout();
    const CRect rcBefore = pWide->GetRect();
    // A click makes it the customise selection.
    Press(Centre(pWide));
    Release(Centre(pWide));
    ASSERT_EQ(m_pCommandBars->GetDragControl(), pWide);

    CPoint ptEdge(c.bLeftEdge ? rcBefore.left + 1 : rcBefore.right - 2, rcBefore.CenterPoint().y);
    ::ClientToScreen(pBar->GetSafeHwnd(), &ptEdge);
    RECT rcOutline{};
    bool bOutline = false;
    HCURSOR hSeen = nullptr;
    m_onLook = [&] {
      bOutline = pv::GetScreenOutline(&rcOutline);
      hSeen = ::GetCursor();
      if (c.cut == Cut::CaptureLoss) pv::test::CaptureLoss();
      if (c.cut == Cut::Quit) ::PostQuitMessage(4);
    };
    Press(ptEdge);
    const CPoint ptTo(ptEdge.x + c.dx, ptEdge.y);
    MoveTo(ptTo);
    if (c.cut == Cut::Escape) pv::test::KeyPress(VK_ESCAPE);
    Release(ptTo);
    // A quit the drag met reaches the program's loop, once.
    int nCode = 0;
    EXPECT_EQ(pv::test::TakeQuit(&nCode), c.cut == Cut::Quit);
    if (c.cut == Cut::Quit) {
      EXPECT_EQ(nCode, 4);
    }
    EXPECT_FALSE(pv::test::TakeQuit());
    m_onLook = nullptr;
    Layout();

    const int nExpected = c.nWidthChange == INT_MIN ? ResizableButton::kMinWidth : rcBefore.Width() + c.nWidthChange;
    EXPECT_EQ(pWide->GetRect().Width(), nExpected);
    // While dragging, the frame showed the new width around the control.
    ASSERT_TRUE(bOutline);
    CRect rcScreen(rcBefore);
    ::ClientToScreen(pBar->GetSafeHwnd(), &rcScreen.TopLeft());
    ::ClientToScreen(pBar->GetSafeHwnd(), &rcScreen.BottomRight());
    EXPECT_EQ(CRect(rcOutline).Width(),
              c.nWidthChange == INT_MIN ? ResizableButton::kMinWidth : rcBefore.Width() + std::abs(c.dx));
    EXPECT_EQ(c.bLeftEdge ? rcOutline.right : rcOutline.left, c.bLeftEdge ? rcScreen.right : rcScreen.left);
    EXPECT_EQ(hSeen, Tracker()->GetResizeCursor());
    EXPECT_FALSE(pv::GetScreenOutline(nullptr)) << "the frame went";
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(GetMouseManager()->GetSuspendCount(), 0);
    EXPECT_EQ(m_pCommandBars->GetDragControl(), pWide) << "still selected";
    EXPECT_EQ(Captions(pBar).size(), 2u);
    m_pCommandBars->RemoveAll();
    Layout();
  }
}

TEST_F(CustomizeDragTest, ABarThatGoesDuringAResizeEndsIt) {
  CTKToolBar* pBar = AddButtons(u"Edit", {u"Open"});
  auto* pWide = new ResizableButton();
  pBar->GetControls()->Add(pWide, 300);
  pWide->SetCaption(u"Search box");
  pBar->OnRecalcLayout();
  Layout();
  Press(Centre(pWide));
  Release(Centre(pWide));
  ASSERT_EQ(m_pCommandBars->GetDragControl(), pWide);
  const HWND hwndBar = pBar->GetSafeHwnd();
  CPoint ptEdge(pWide->GetRect().right - 2, pWide->GetRect().CenterPoint().y);
  ::ClientToScreen(hwndBar, &ptEdge);
  m_onLook = [&] { m_pCommandBars->Remove(pBar); };
  Press(ptEdge);
  MoveTo(CPoint(ptEdge.x + 25, ptEdge.y));
  MoveTo(CPoint(ptEdge.x + 35, ptEdge.y));
  Release(CPoint(ptEdge.x + 35, ptEdge.y));
  m_onLook = nullptr;

  EXPECT_FALSE(::IsWindow(hwndBar));
  EXPECT_EQ(m_pCommandBars->GetCount(), 0);
  EXPECT_FALSE(pv::GetScreenOutline(nullptr));
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_EQ(GetMouseManager()->GetSuspendCount(), 0);
}

// In a menu the width a control keeps leaves out the icon column the menu
// adds to every item.
TEST_F(CustomizeDragTest, InAMenuAResizedWidthLeavesOutTheIconColumn) {
  RowBar menu(TKBarType::Popup, TKBarPosition::Popup, m_pFrame, CRect(300, 300, 500, 400));
  menu.SetCommandBars(m_pCommandBars.get());
  auto* pWide = new ResizableButton();
  menu.GetControls()->Add(pWide, 300);
  pWide->SetCaption(u"Search box");
  menu.OnRecalcLayout();
  const CRect rcBefore = pWide->GetRect();
  // A right click selects it.
  const CPoint ptCentre = menu.ScreenPoint(pWide);
  pv::test::MouseMove(ptCentre.x, ptCentre.y);
  pv::test::MouseDown(pv::test::Button::Right, ptCentre.x, ptCentre.y);
  pv::test::MouseUp(pv::test::Button::Right, ptCentre.x, ptCentre.y);
  pv::test::PumpUntilIdle();
  ASSERT_EQ(m_pCommandBars->GetDragControl(), pWide);

  const CPoint ptEdge = menu.ScreenPoint(pWide, 2);
  Press(ptEdge);
  MoveTo(CPoint(ptEdge.x + 20, ptEdge.y));
  Release(CPoint(ptEdge.x + 20, ptEdge.y));

  const int nIconColumn = m_pCommandBars->GetPaintManager()->GetPopupBarGripperWidth(&menu);
  ASSERT_GT(nIconColumn, 0);
  EXPECT_EQ(pWide->GetWidth(), rcBefore.Width() + 20 - nIconColumn);
  EXPECT_EQ(pWide->GetRect().Width(), rcBefore.Width() + 20 - nIconColumn);
  EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(CustomizeDragTest, TheSelectedControlsEdgesShowTheResizeCursor) {
  CTKToolBar* pBar = AddButtons(u"Edit", {u"Open"});
  auto* pWide = new ResizableButton();
  pBar->GetControls()->Add(pWide, 300);
  pWide->SetCaption(u"Search box");
  pBar->OnRecalcLayout();
  Layout();
  Press(Centre(pWide));
  Release(Centre(pWide));
  ASSERT_EQ(m_pCommandBars->GetDragControl(), pWide);
  const CRect rc = pWide->GetRect();
  struct EdgeCase {
    int x;
    bool bResize;
  } cases[] = {{rc.left, true},       {rc.left + 2, true},  {rc.left + 3, false}, {rc.CenterPoint().x, false},
               {rc.right - 4, false}, {rc.right - 3, true}, {rc.right - 1, true}};
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.x - rc.left);
    ::SetCursor(nullptr);
    const CPoint pt = pv::test::ClientPoint(pBar->GetSafeHwnd(), c.x, rc.CenterPoint().y);
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::PumpUntilIdle();
    EXPECT_EQ(::GetCursor() == Tracker()->GetResizeCursor(), c.bResize);
  }
}

// A control dragged over a menu's popup control opens the menu, and a
// release over an item of it drops the control inside the menu.
TEST_F(CustomizeDragTest, AControlDraggedOverAMenuOpensItAndDropsInside) {
  CTKToolBar* pSource = AddButtons(u"Edit", {u"Open", u"Cut"});
  CTKToolBar* pMenuBar = AddButtons(u"Menus", {});
  CTKPopupBar* pPopup = CTKPopupBar::CreatePopupBar(m_pCommandBars.get());
  pPopup->GetControls()->AddByType(TKControlType::Button, m_nNextId++)->SetCaption(u"New");
  auto* pFile = static_cast<CTKControlPopup*>(pMenuBar->GetControls()->AddByType(TKControlType::Popup, m_nNextId++));
  pFile->SetCaption(u"File");
  pFile->SetCommandBar(pPopup);
  pPopup->InternalRelease();
  pMenuBar->OnRecalcLayout();
  Layout();

  // Over File the menu shows; the drag goes on to its item and ends there.
  int nLook = 0;
  bool bOpened = false;
  m_onLook = [&] {
    if (++nLook != 1) return;
    bOpened = pMenuBar->GetPopupedIndex() == pFile->GetIndex() && ::IsWindowVisible(pPopup->GetSafeHwnd());
    if (!bOpened) return;
    const CPoint ptNew = Centre(pPopup->GetControl(0));
    pv::test::MouseMove(ptNew.x, ptNew.y + 1);
    pv::test::MouseMove(ptNew.x, ptNew.y + 2);
    pv::test::MouseUp(pv::test::Button::Left, ptNew.x, ptNew.y + 2);
  };
  Press(Centre(pSource->GetControl(1)));
  MoveTo(Centre(pFile));
  pv::test::PumpUntilIdle();
  m_onLook = nullptr;

  EXPECT_TRUE(bOpened);
  EXPECT_EQ(Captions(pPopup), (std::vector<std::u16string>{u"New", u"Cut"}));
  EXPECT_EQ(Captions(pSource), (std::vector<std::u16string>{u"Open"}));
  CTKCommandBars::ClosePopups();
  m_pCommandBars->RemoveAll();
}

// A menu's popup control may not be dropped into its own menu or a menu
// below it; anywhere else it may.
TEST_F(CustomizeDragTest, APopupIsNeverDroppedIntoItsOwnMenus) {
  CTKToolBar* pMenuBar = AddButtons(u"Menus", {u"Help"});
  CTKPopupBar* pPopup = CTKPopupBar::CreatePopupBar(m_pCommandBars.get());
  CTKPopupBar* pSubPopup = CTKPopupBar::CreatePopupBar(m_pCommandBars.get());
  auto* pRecent = static_cast<CTKControlPopup*>(pPopup->GetControls()->AddByType(TKControlType::Popup, m_nNextId++));
  pRecent->SetCommandBar(pSubPopup);
  pSubPopup->InternalRelease();
  auto* pFile = static_cast<CTKControlPopup*>(pMenuBar->GetControls()->AddByType(TKControlType::Popup, m_nNextId++));
  pFile->SetCommandBar(pPopup);
  pPopup->InternalRelease();
  // Opening the menus chains each bar to the control that opened it.
  ASSERT_TRUE(pMenuBar->SetPopupedControl(pFile->GetIndex()));
  ASSERT_TRUE(pPopup->SetPopupedControl(pRecent->GetIndex()));

  TKCustomizeDropEffect effect = TKCustomizeDropEffect::Unchosen;
  EXPECT_FALSE(pFile->IsCustomizeDragOverAvail(pPopup, CPoint(2, 2), effect));
  EXPECT_FALSE(pFile->IsCustomizeDragOverAvail(pSubPopup, CPoint(2, 2), effect));
  EXPECT_TRUE(pFile->IsCustomizeDragOverAvail(pMenuBar, CPoint(2, 2), effect));
  EXPECT_TRUE(pRecent->IsCustomizeDragOverAvail(pPopup, CPoint(2, 2), effect));
  CTKCommandBars::ClosePopups();
  m_pCommandBars->RemoveAll();
}

// A right click on a control while customising selects it and opens the
// customise window's menu there.
TEST_F(CustomizeDragTest, ARightClickOpensTheCustomiseWindowsMenu) {
  CTKToolBar* pBar = AddButtons(u"Edit", {u"Open", u"Cut"});
  CTKPopupBar* pMenu = CTKPopupBar::CreatePopupBar(m_pCommandBars.get());
  pMenu->GetControls()->AddByType(TKControlType::Button, 700)->SetCaption(u"Delete");
  CWnd customize;
  ASSERT_TRUE(customize.CreateEx(0, AfxRegisterWndClass(0), u"Customize", WS_POPUP | WS_VISIBLE, 500, 500, 100, 100,
                                 nullptr, nullptr));
  Tracker()->SetCustomizeWindow(customize.GetSafeHwnd(), pMenu);
  pMenu->InternalRelease();
  // The menu tells the site it is about to show; the user then presses
  // Escape.
  CTKPopupBar* pShown = nullptr;
  m_pFrame->m_handlers[TK_CBM_POPUPSHOWING] = [&](WPARAM, LPARAM lParam) -> LRESULT {
    pShown = reinterpret_cast<CTKPopupBar*>(lParam);
    pv::test::KeyPress(VK_ESCAPE);
    return 0;
  };
  const CPoint pt = Centre(pBar->GetControl(1));
  pv::test::MouseMove(pt.x, pt.y);
  pv::test::MouseDown(pv::test::Button::Right, pt.x, pt.y);
  pv::test::MouseUp(pv::test::Button::Right, pt.x, pt.y);
  pv::test::PumpUntilIdle();
  m_pFrame->m_handlers.erase(TK_CBM_POPUPSHOWING);

  EXPECT_EQ(pShown, pMenu);
  EXPECT_FALSE(pMenu->IsTrackingMode());
  EXPECT_EQ(m_pCommandBars->GetDragControl(), pBar->GetControl(1));
  Tracker()->SetCustomizeWindow(nullptr);
  customize.DestroyWindow();
}

}  // namespace
}  // namespace cbtest
