/*
 * Lays out, draws and hit-tests a tree of markup elements, and holds the brushes, panels, borders
 * and content controls it is built from. Measure stores the size an element wants; Arrange then
 * turns the slot it is given into a render size, an offset from the parent and bounds that take in
 * the children. Render and InputHitTest walk the tree with those stored results, so they depend on
 * an earlier arrange. A property change comes in through InvalidateFor, whose flags choose a new
 * measure, a new arrange or a repaint; a changed desired size climbs from parent to parent up to
 * the host. The dirty and in-progress flags on the element keep these passes from re-entering each
 * other.
 */
#include "toolkit/markup/markupelements.h"

#include <algorithm>

#include "toolkit/markup/markupbuilder.h"
#include "toolkit/markup/markupcontext.h"
#include "toolkit/markup/markupconverters.h"
#include "toolkit/markup/markupdrawingcontext.h"
#include "toolkit/markup/markuplayoutmath.h"
#include "toolkit/markup/markupstyle.h"
#include "toolkit/markup/markuptext.h"

namespace {
// Bounds a recursive walk of the element tree at kMaxTreeWalkDepth.
struct WalkDepth {
  // One counter per thread, shared by the bounds, hit-test, render and invalidate walks, so a walk
  // started inside another counts on from its depth.
  static thread_local int s_nDepth;
  bool ok;
  // The test comes before the increment, and the increment happens even when the test fails, so
  // the destructor's decrement balances on an early return too.
  WalkDepth() : ok(s_nDepth < kMaxTreeWalkDepth) { s_nDepth++; }
  ~WalkDepth() { s_nDepth--; }
};
thread_local int WalkDepth::s_nDepth = 0;

// Half-open: a rectangle from 0 to 10 holds 9 but not 10, so neighbours that share an edge never
// both claim a point, and an empty rectangle holds none.
bool PtInRect(const RECT& rc, int x, int y) { return x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom; }
// Rectangles that merely touch do not intersect, and an empty or inverted one intersects nothing.
// Render relies on that when it passes a cut that came out inverted.
bool IntersectsRect(const RECT& a, const RECT& b) {
  return std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}
// An empty rectangle adds nothing, wherever it lies; without the two early returns a zero-sized
// child far away would stretch its parent's bounds out to it.
RECT UnionRect(const RECT& a, const RECT& b) {
  if (a.left >= a.right || a.top >= a.bottom) return b;
  if (b.left >= b.right || b.top >= b.bottom) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}
// The flags come before the converter here, the reverse of the metadata constructor, so that
// properties without a converter can leave it out.
CTKMarkupPropertyMetadata* Meta(CTKMarkupObject* pDefault, DWORD dwFlags, PFNMARKUPCONVERTER pConverter = nullptr) {
  return new CTKMarkupPropertyMetadata(pDefault, pConverter, dwFlags);
}
}  // namespace

// Turns the event's point into pElement's own coordinates by taking off the offset of the element
// and of each visual above it. With the mouse at (50, 40), an element at (10, 5) inside a parent
// at (20, 20) gets (20, 15). Logical parents that are not visuals have no offset and are passed
// over; a null element gives the point unchanged.
POINT CTKMarkupMouseEventArgs::GetPosition(CTKMarkupInputElement* pElement) const {
  POINT pt = {m_x, m_y};
  for (CTKMarkupObject* p = pElement; p; p = p->GetLogicalParent()) {
    if (CTKMarkupVisual* pVisual = MarkupDynamicCast<CTKMarkupVisual>(p)) {
      pt.x = MarkupSub(pt.x, pVisual->GetVisualOffset().x);
      pt.y = MarkupSub(pt.y, pVisual->GetVisualOffset().y);
    }
  }
  return pt;
}

// ---- visual -------------------------------------------------------------------------------

TK_DEFINE_MARKUPCLASS_NOFACTORY(CTKMarkupVisual)

void CTKMarkupVisual::OnRenderSkipped(CTKMarkupDrawingContext* pDC) {
  // Hands the notice down to the children, since Render stops at the skipped element and would not
  // reach them; an override deep in the tree still learns that it was not drawn.
  for (int i = 0; i < GetVisualChildrenCount(); i++)
    if (CTKMarkupVisual* p = GetVisualChild(i)) p->OnRenderSkipped(pDC);
}

CTKMarkupVisual* CTKMarkupVisual::GetVisualParent() const {
  // The nearest visual may be several logical steps up, because objects that are not visuals can
  // stand between an element and the one that shows it.
  for (CTKMarkupObject* p = GetLogicalParent(); p; p = p->GetLogicalParent())
    if (CTKMarkupVisual* pVisual = MarkupDynamicCast<CTKMarkupVisual>(p)) return pVisual;
  return nullptr;
}

// Computes m_rcBounds in the element's own coordinates, before its offset: its render size joined
// with the bounds of its children. An element 100 wide with a child 30 wide at offset 90 gets
// bounds 120 wide, so the overhanging part still passes the quick rejections in Render and
// InputHitTest. Past the depth limit the old bounds stay.
void CTKMarkupVisual::UpdateBounds() {
  WalkDepth depth;
  if (!depth.ok) return;
  RECT rc = {0, 0, m_szRenderSize.cx, m_szRenderSize.cy};
  for (int i = 0; i < GetVisualChildrenCount(); i++) {
    CTKMarkupVisual* pChild = GetVisualChild(i);
    if (!pChild) continue;
    // The child's bounds must be brought up to date before they are read below.
    pChild->UpdateBounds();
    RECT rcChild = pChild->m_rcBounds;
    rcChild.left = MarkupAdd(rcChild.left, pChild->m_ptVisualOffset.x);
    rcChild.right = MarkupAdd(rcChild.right, pChild->m_ptVisualOffset.x);
    rcChild.top = MarkupAdd(rcChild.top, pChild->m_ptVisualOffset.y);
    rcChild.bottom = MarkupAdd(rcChild.bottom, pChild->m_ptVisualOffset.y);
    rc = UnionRect(rc, rcChild);
  }
  m_rcBounds = rc;
}

// Takes x and y in the parent's coordinates and returns the topmost element under them, or null.
// The bounds and clip tests come before the children, so whatever is clipped away cannot be hit
// through a child either.
CTKMarkupInputElement* CTKMarkupVisual::InputHitTest(int x, int y) {
  WalkDepth depth;
  if (!depth.ok) return nullptr;
  int px = MarkupSub(x, m_ptVisualOffset.x), py = MarkupSub(y, m_ptVisualOffset.y);
  if (!PtInRect(m_rcBounds, px, py)) return nullptr;
  RECT rcClip;
  if (GetLayoutClip(rcClip) && !PtInRect(rcClip, px, py)) return nullptr;
  // Backwards, because Render draws the children forwards: the last one lies on top and must get
  // the first chance.
  for (int i = GetVisualChildrenCount() - 1; i >= 0; i--) {
    CTKMarkupVisual* pChild = GetVisualChild(i);
    if (!pChild) continue;
    if (CTKMarkupInputElement* pHit = pChild->InputHitTest(px, py)) return pHit;
  }
  // The bounds may reach past the element because of its children, so the element itself answers
  // just within its render size.
  RECT rcSelf = {0, 0, m_szRenderSize.cx, m_szRenderSize.cy};
  return PtInRect(rcSelf, px, py) ? HitTestCore(px, py) : nullptr;
}

// Draws the element, then its children over it, then the focus visual. The tests that can skip it
// run before the drawing context is touched, so those returns have nothing to undo.
void CTKMarkupVisual::Render(CTKMarkupDrawingContext* pDC) {
  WalkDepth depth;
  if (!depth.ok) return;
  // The origin is still the parent's at this point, so the clip box is moved into the element's
  // coordinates to be compared with m_rcBounds.
  RECT rcBox = pDC->GetClipBox();
  rcBox = RECT{MarkupSub(rcBox.left, m_ptVisualOffset.x), MarkupSub(rcBox.top, m_ptVisualOffset.y),
               MarkupSub(rcBox.right, m_ptVisualOffset.x), MarkupSub(rcBox.bottom, m_ptVisualOffset.y)};
  if (!IntersectsRect(m_rcBounds, rcBox)) {
    OnRenderSkipped(pDC);
    return;
  }
  RECT rcClip;
  const BOOL bClip = GetLayoutClip(rcClip);
  if (bClip) {
    // An element that is not visible reports an empty clip, and its whole subtree is dropped here.
    if (rcClip.left >= rcClip.right || rcClip.top >= rcClip.bottom) {
      OnRenderSkipped(pDC);
      return;
    }
    // Bounds can meet the clip box and the layout clip separately and still miss their overlap.
    // With a box from 0 to 50, a clip from 60 to 100 and bounds from 0 to 100, the cut runs from
    // 60 to 50, and nothing would show.
    RECT rcCut{std::max(rcBox.left, rcClip.left), std::max(rcBox.top, rcClip.top), std::min(rcBox.right, rcClip.right),
               std::min(rcBox.bottom, rcClip.bottom)};
    if (!IntersectsRect(m_rcBounds, rcCut)) {
      OnRenderSkipped(pDC);
      return;
    }
  }
  // Tested before OffsetOrigin because a refused move must leave the origin as the siblings expect
  // it.
  if (!pDC->CanOffsetOrigin(m_ptVisualOffset)) {
    OnRenderSkipped(pDC);
    return;
  }
  pDC->OffsetOrigin(m_ptVisualOffset);
  HRGN hSavedClip = nullptr;
  // The clip rectangle is in the element's coordinates, so it is applied after the origin has
  // moved. The region saved first lets the next sibling draw unclipped by this element.
  if (bClip) {
    hSavedClip = pDC->SaveClip();
    pDC->IntersectClip(rcClip);
  }
  OnRender(pDC);
  for (int i = 0; i < GetVisualChildrenCount(); i++)
    if (CTKMarkupVisual* pChild = GetVisualChild(i)) pChild->Render(pDC);
  // A missing value counts as not focused. The focus visual comes after the children so that they
  // do not paint over it, and before the clip is restored, so the layout clip cuts it as well.
  CTKMarkupBool* pFocused = MarkupDynamicCast<CTKMarkupBool>(GetValue(m_pIsKeyboardFocusedProperty));
  if (pFocused && pFocused->GetValue()) OnRenderFocusVisual(pDC);
  if (bClip) pDC->RestoreClip(hSavedClip);
  // Moves the origin back by the same amount, so that the caller's next child starts from the
  // parent's origin again.
  pDC->OffsetOrigin(POINT{MarkupSub(0, m_ptVisualOffset.x), MarkupSub(0, m_ptVisualOffset.y)});
}

// ---- UI element ----------------------------------------------------------------------------

TK_DEFINE_MARKUPCLASS_NOFACTORY(CTKMarkupUIElement)

CTKMarkupDependencyProperty* CTKMarkupUIElement::m_pClipToBoundsProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupUIElement::m_pVisibilityProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupUIElement::m_pFocusableProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupUIElement::m_pIsEnabledProperty = nullptr;

// Fills the static property pointers, which are null until this has run. ClipToBounds gets no
// default, and GetLayoutClip reads a missing value as false. Focusable and IsEnabled carry no
// flags, so InvalidateFor does nothing when they change.
void CTKMarkupUIElement::RegisterMarkupDependencyProperties() {
  CTKMarkupType* pOwner = GetMarkupClass();
  m_pClipToBoundsProperty =
      CTKMarkupDependencyProperty::RegisterProperty(u"ClipToBounds", CTKMarkupBool::GetMarkupClass(), pOwner);
  // Affects measure and not just rendering, because the value 2 also takes away the element's
  // space.
  m_pVisibilityProperty = CTKMarkupDependencyProperty::RegisterProperty(
      u"Visibility", CTKMarkupEnum::GetMarkupClass(), pOwner, Meta(nullptr, MPF_AFFECTSMEASURE, &ConvertVisibility));
  m_pFocusableProperty = CTKMarkupDependencyProperty::RegisterProperty(
      u"Focusable", CTKMarkupBool::GetMarkupClass(), pOwner, Meta(CTKMarkupBool::CreateBool(FALSE), 0));
  m_pIsEnabledProperty = CTKMarkupDependencyProperty::RegisterProperty(
      u"IsEnabled", CTKMarkupBool::GetMarkupClass(), pOwner, Meta(CTKMarkupBool::CreateBool(TRUE), 0));
}

// An unset value reads as 0, which is shown. Any other value hides the element through
// GetLayoutClip, and 2 also makes Measure report a size of zero.
int CTKMarkupUIElement::GetVisibility() const { return MarkupEnumValue(GetValue(m_pVisibilityProperty), 0); }

// Returning TRUE with an empty rectangle is how a hidden element drops out: Render and
// InputHitTest both stop at it before they reach its children.
BOOL CTKMarkupUIElement::GetLayoutClip(RECT& rcClip) const {
  if (GetVisibility() != 0) {
    rcClip = RECT{0, 0, 0, 0};
    return TRUE;
  }
  return FALSE;
}

// Takes the whole slot as the render size and leaves the offset alone; CTKMarkupFrameworkElement
// adds margins, limits and alignment.
void CTKMarkupUIElement::ArrangeCore(int left, int top, int right, int bottom) {
  m_szRenderSize = SIZE{MarkupSub(right, left), MarkupSub(bottom, top)};
}
SIZE CTKMarkupUIElement::MeasureCore(CTKMarkupDrawingContext*, int, int) { return SIZE{0, 0}; }

// Leaves its result in m_szDesiredSize. When nothing was invalidated and the available size is the
// same as last time, the stored result stands and MeasureCore is not called.
void CTKMarkupUIElement::Measure(CTKMarkupDrawingContext* pDC, int cx, int cy) {
  if (GetVisibility() == 2) {
    m_szPreviousAvailable = SIZE{cx, cy};
    // Stays set while the element takes no space, so that once it is shown again a Measure with
    // the same available size does not return early with the zero size.
    m_bForceMeasure = TRUE;
    m_bMeasureDirty = FALSE;
    m_szDesiredSize = SIZE{0, 0};
    return;
  }
  if (!m_bForceMeasure && !m_bMeasureDirty && cx == m_szPreviousAvailable.cx && cy == m_szPreviousAvailable.cy) return;
  // A new measure may change the content even if the slot stays the same, so the next Arrange must
  // not be skipped.
  m_bArrangeNeeded = TRUE;
  // While this is set, InvalidateMeasure does nothing, so a property changed by MeasureCore does
  // not start a measure inside the measure.
  m_bInMeasure = TRUE;
  m_bMeasureDirty = FALSE;
  m_szDesiredSize = MeasureCore(pDC, cx, cy);
  m_szPreviousAvailable = SIZE{cx, cy};
  m_bInMeasure = FALSE;
  m_bForceMeasure = FALSE;
}

// Places the element in rc, given in the parent's coordinates with the margins included. With
// nothing pending and the same rectangle as before, the layout of the whole subtree is left as it
// is.
void CTKMarkupUIElement::Arrange(RECT rc) {
  if (GetVisibility() == 2) {
    // The slot is remembered even though nothing is laid out, because a later invalidation
    // arranges in m_rcFinalRect again.
    m_rcFinalRect = rc;
    m_bArrangeDirty = FALSE;
    m_bArrangeNeeded = FALSE;
    return;
  }
  // Never measured: measure with the rectangle's size first.
  if (m_bMeasureDirty) {
    // No drawing context is passed to Arrange, so a temporary measuring one is made for this case.
    CTKMarkupDrawingContext dc(m_pMarkupContext);
    Measure(&dc, MarkupSub(rc.right, rc.left), MarkupSub(rc.bottom, rc.top));
  }
  if (m_bArrangeNeeded || m_bArrangeDirty || rc.left != m_rcFinalRect.left || rc.top != m_rcFinalRect.top ||
      rc.right != m_rcFinalRect.right || rc.bottom != m_rcFinalRect.bottom) {
    // Cleared before ArrangeCore, while m_bInArrange is set, so that InvalidateArrange calls made
    // during the arrange return at once instead of recursing.
    m_bArrangeDirty = FALSE;
    m_bInArrange = TRUE;
    ArrangeCore(rc.left, rc.top, rc.right, rc.bottom);
    m_bInArrange = FALSE;
    // Must follow ArrangeCore, which sets the render size and places the children whose bounds are
    // joined here.
    UpdateBounds();
  }
  // Stored last: while ArrangeCore runs, m_rcFinalRect still holds the previous slot, so
  // ArrangeCore has to work from its arguments.
  m_rcFinalRect = rc;
  m_bArrangeNeeded = FALSE;
}

void CTKMarkupUIElement::InvalidateVisual() {
  // An element without a context has no one to pass the repaint on to, and the call does nothing.
  if (m_pMarkupContext) m_pMarkupContext->InvalidateElement(this);
}

// Arranges again at once in the last slot. m_bArrangeNeeded gets it past the unchanged-rectangle
// test in Arrange. During an arrange, or while one is still pending, there is nothing to do.
void CTKMarkupUIElement::InvalidateArrange() {
  if (m_bInArrange || m_bArrangeDirty) return;
  m_bArrangeNeeded = TRUE;
  Arrange(m_rcFinalRect);
  InvalidateVisual();
}

void CTKMarkupUIElement::InvalidateMeasure() {
  // While a measure runs or one is still pending (as while a tree is being
  // built) nothing is measured now: no device context is needed, and making
  // one per change was most of the cost of building a tree.
  if (m_bInMeasure || m_bMeasureDirty) {
    // The null context is not used: InvalidateMeasureCore tests the same two flags and returns
    // before it measures.
    InvalidateMeasureCore(nullptr);
    return;
  }
  // This one context serves the whole climb through the parents in InvalidateMeasureCore.
  CTKMarkupDrawingContext dc(m_pMarkupContext);
  InvalidateMeasureCore(&dc);
}

// The flags are independent, and a property may carry several. Measure goes first because
// arranging depends on the desired size.
void CTKMarkupUIElement::InvalidateFor(const CTKMarkupDependencyProperty* pProperty) {
  const DWORD dwFlags = pProperty->GetFlags();
  if (dwFlags & MPF_AFFECTSMEASURE) InvalidateMeasure();
  if (dwFlags & MPF_AFFECTSARRANGE) InvalidateArrange();
  if (dwFlags & MPF_AFFECTSRENDER) InvalidateVisual();
}

// Measures again with the last available size and looks at whether the result changed. If an
// element that wanted 80 by 20 still does, it is arranged in its old slot and the change ends
// there; if it now wants 95 by 20, its parent has to measure again, and so on upwards. A parent
// already measuring, or with a measure pending, returns at once.
void CTKMarkupUIElement::InvalidateMeasureCore(CTKMarkupDrawingContext* pDC) {
  WalkDepth depth;
  if (!depth.ok || m_bInMeasure || m_bMeasureDirty) return;
  SIZE szOld = m_szDesiredSize;
  // The available size is the same as last time, so without this Measure would return its stored
  // result.
  m_bForceMeasure = TRUE;
  m_bArrangeNeeded = TRUE;
  Measure(pDC, m_szPreviousAvailable.cx, m_szPreviousAvailable.cy);
  if (szOld.cx == m_szDesiredSize.cx && szOld.cy == m_szDesiredSize.cy) {
    Arrange(m_rcFinalRect);
    InvalidateVisual();
    return;
  }
  // Measure has just cleared the force flag. Setting it again makes the parent's coming Measure
  // and Arrange of this element run in full, even with the same size and slot.
  m_bForceMeasure = TRUE;
  m_bArrangeNeeded = TRUE;
  if (CTKMarkupUIElement* pParent = MarkupDynamicCast<CTKMarkupUIElement>(GetVisualParent()))
    pParent->InvalidateMeasureCore(pDC);
  else if (m_pMarkupContext) m_pMarkupContext->InvalidateHost();
}

// ---- framework element --------------------------------------------------------------------------

TK_DEFINE_MARKUPCLASS(CTKMarkupFrameworkElement)

CTKMarkupDependencyProperty* CTKMarkupFrameworkElement::m_pMarginProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupFrameworkElement::m_pHorizontalAlignmentProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupFrameworkElement::m_pVerticalAlignmentProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupFrameworkElement::m_pWidthProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupFrameworkElement::m_pHeightProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupFrameworkElement::m_pMinWidthProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupFrameworkElement::m_pMinHeightProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupFrameworkElement::m_pMaxWidthProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupFrameworkElement::m_pMaxHeightProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupFrameworkElement::m_pTagProperty = nullptr;

// Sizes and margins ask for a new measure, alignments for a new arrange alone, since they move the
// element within its slot without changing what it asks for.
void CTKMarkupFrameworkElement::RegisterMarkupDependencyProperties() {
  CTKMarkupType* pOwner = GetMarkupClass();
  CTKMarkupType* pInt = CTKMarkupInt::GetMarkupClass();
  m_pMarginProperty = CTKMarkupDependencyProperty::RegisterProperty(
      u"Margin", CTKMarkupThickness::GetMarkupClass(), pOwner,
      Meta(CTKMarkupThickness::GetSharedZeroThickness(), MPF_AFFECTSMEASURE, &CTKMarkupThickness::ConvertText));
  m_pHorizontalAlignmentProperty =
      CTKMarkupDependencyProperty::RegisterProperty(u"HorizontalAlignment", CTKMarkupEnum::GetMarkupClass(), pOwner,
                                                    Meta(nullptr, MPF_AFFECTSARRANGE, &ConvertHorizontalAlignment));
  m_pVerticalAlignmentProperty =
      CTKMarkupDependencyProperty::RegisterProperty(u"VerticalAlignment", CTKMarkupEnum::GetMarkupClass(), pOwner,
                                                    Meta(nullptr, MPF_AFFECTSARRANGE, &ConvertVerticalAlignment));
  // The sizes: lengths in pixels, each a new measure when it changes.
  const auto length = [&](LPCWSTR name) {
    return CTKMarkupDependencyProperty::RegisterProperty(name, pInt, pOwner,
                                                         Meta(nullptr, MPF_AFFECTSMEASURE, &ConvertLength));
  };
  m_pWidthProperty = length(u"Width");
  m_pHeightProperty = length(u"Height");
  m_pMinWidthProperty = length(u"MinWidth");
  m_pMinHeightProperty = length(u"MinHeight");
  m_pMaxWidthProperty = length(u"MaxWidth");
  m_pMaxHeightProperty = length(u"MaxHeight");
  // Takes any markup object and carries no metadata, as nothing in the layout here reads it.
  m_pTagProperty = CTKMarkupDependencyProperty::RegisterProperty(u"Tag", CTKMarkupObject::GetMarkupClass(), pOwner);
}

// InvalidateFor may measure and arrange at once, so it comes last, after ApplyTriggers, and works
// with the values as they stand by then.
void CTKMarkupFrameworkElement::OnPropertyChanged(CTKMarkupDependencyProperty* pProperty, CTKMarkupObject* pOldValue,
                                                  CTKMarkupObject* pNewValue) {
  CTKMarkupObject::OnPropertyChanged(pProperty, pOldValue, pNewValue);
  ApplyTriggers(pProperty, pNewValue);
  InvalidateFor(pProperty);
}

bool CTKMarkupFrameworkElement::ChangesGoUnseen(CTKMarkupDependencyProperty* pProperty) const {
  // An element never measured has nothing laid out or drawn to invalidate:
  // its first measure reads every value.
  return m_bMeasureDirty && m_bArrangeDirty && !m_bInMeasure && !m_bInArrange && InputChangesGoUnseen(pProperty);
}

// May be null when the value is not a thickness; the callers then take the margins as 0.
const CTKMarkupThickness* CTKMarkupFrameworkElement::GetMargin() const {
  return MarkupDynamicCast<CTKMarkupThickness>(GetValue(m_pMarginProperty));
}
// Unset reads as 3, which fills the slot. The others are 0 for the near edge, 1 for the centre and
// 2 for the far edge, as AlignmentOffset applies them; the vertical values work the same way.
int CTKMarkupFrameworkElement::GetHorizontalAlignment() const {
  return MarkupEnumValue(GetValue(m_pHorizontalAlignmentProperty), 3);
}
int CTKMarkupFrameworkElement::GetVerticalAlignment() const {
  return MarkupEnumValue(GetValue(m_pVerticalAlignmentProperty), 3);
}

// Folds the size, minimum and maximum of each direction into one range, with INT_MAX standing for
// unset. The minimum wins over the maximum, and both win over the size. Width 100 with MaxWidth 80
// gives exactly 80; adding MinWidth 90 gives exactly 90. With nothing set the range runs from 0 to
// INT_MAX.
CTKMarkupFrameworkElement::MinMax CTKMarkupFrameworkElement::GetMinMax() const {
  auto size = [&](CTKMarkupDependencyProperty* p, int nUnset) {
    int n = MarkupIntValue(GetValue(p), nUnset);
    return n == INT_MAX ? nUnset : n;
  };
  MinMax m;
  int height = MarkupIntValue(GetValue(m_pHeightProperty), INT_MAX);
  bool heightSet = height != INT_MAX;
  int minHeight = MarkupIntValue(GetValue(m_pMinHeightProperty), 0);
  m.maxHeight = std::max(
      std::min(heightSet ? height : INT_MAX, MarkupIntValue(GetValue(m_pMaxHeightProperty), INT_MAX)), minHeight);
  // A set height raises the lower end to the upper one, so the range shrinks to a single value; an
  // unset one leaves just the minimum.
  m.minHeight = std::max(std::min(m.maxHeight, heightSet ? height : 0), minHeight);
  int width = MarkupIntValue(GetValue(m_pWidthProperty), INT_MAX);
  bool widthSet = width != INT_MAX;
  int minWidth = MarkupIntValue(GetValue(m_pMinWidthProperty), 0);
  m.maxWidth =
      std::max(std::min(widthSet ? width : INT_MAX, MarkupIntValue(GetValue(m_pMaxWidthProperty), INT_MAX)), minWidth);
  m.minWidth = std::max(std::min(m.maxWidth, widthSet ? width : 0), minWidth);
  (void)size;
  return m;
}

// The available length less the margins, never below 0: 100 less 30 gives 70, 20 less 30 gives 0.
// An available length above 1073741823, or margins more negative than that, count as unbounded and
// give INT_MAX.
static int Inside(int available, int marginSum) {
  if (available > 1073741823 || -static_cast<long long>(marginSum) > 1073741823) return INT_MAX;
  long long d = static_cast<long long>(available) - marginSum;
  return d > 0 ? static_cast<int>(std::min<long long>(d, INT_MAX)) : 0;
}

// Turns the available size into the space for the content, lets MeasureOverride measure it, and
// returns what the element wants with margins, cut to what is available. With 100 available,
// margins of 10 on both sides and content 150 wide, the content is offered 80, the result is 100,
// and 150 is kept as the unclipped width for ArrangeCore.
SIZE CTKMarkupFrameworkElement::MeasureCore(CTKMarkupDrawingContext* pDC, int aw, int ah) {
  const CTKMarkupThickness* m = GetMargin();
  int mw = m ? MarkupAdd(m->left, m->right) : 0, mh = m ? MarkupAdd(m->top, m->bottom) : 0;
  int w = Inside(aw, mw), h = Inside(ah, mh);
  MinMax mm = GetMinMax();
  // The minimum is applied last, so content may be offered more than is available; the excess is
  // clipped further down.
  w = std::max(mm.minWidth, std::min(w, mm.maxWidth));
  h = std::max(mm.minHeight, std::min(h, mm.maxHeight));
  SIZE d = MeasureOverride(pDC, w, h);
  int uw = std::max<int>(d.cx, mm.minWidth), uh = std::max<int>(d.cy, mm.minHeight);
  bool clipped = false;
  // In 64 bits, because the margins are added to sizes that may already be close to INT_MAX.
  long long cw = uw, ch = uh;
  if (uw > mm.maxWidth) {
    cw = mm.maxWidth;
    clipped = true;
  }
  if (uh > mm.maxHeight) {
    ch = mm.maxHeight;
    clipped = true;
  }
  cw += mw;
  ch += mh;
  if (cw > aw) {
    cw = aw;
    clipped = true;
  }
  if (ch > ah) {
    ch = ah;
    clipped = true;
  }
  // Reset on each measure. ArrangeCore can set m_bNeedsClipBounds again but does not clear it.
  m_bNeedsClipBounds = FALSE;
  m_bUnclippedDesiredSize = FALSE;
  // Negative margins can push the sum below zero: content 10 wide with margins adding up to -30
  // gives -20, returned as 0. The real width is kept here, because ArrangeCore could not get 10
  // back from that 0.
  if (clipped || cw < 0 || ch < 0) {
    m_bNeedsClipBounds = TRUE;
    m_bUnclippedDesiredSize = TRUE;
    m_szUnclippedDesired = SIZE{uw, uh};
  }
  return SIZE{static_cast<LONG>(std::max<long long>(cw, 0)), static_cast<LONG>(std::max<long long>(ch, 0))};
}

// Where an element of iw by ih goes inside a space of cw by ch. In a space of 100, an element 60
// wide is put at 20 when centred and at 40 at the far edge; one 140 wide gets -20 and -40,
// overhanging the near side.
POINT CTKMarkupFrameworkElement::AlignmentOffset(int cw, int ch, int iw, int ih) const {
  int ha = GetHorizontalAlignment(), va = GetVerticalAlignment();
  // A stretched element too large for its space starts at the near edge, so that its beginning
  // stays visible. One kept smaller by its maximum is centred further down.
  if (ha == 3 && iw > cw) ha = 0;
  if (va == 3 && ih > ch) va = 0;
  POINT pt = {0, 0};
  if (ha == 1 || ha == 3) pt.x = MarkupSaturate((static_cast<long long>(cw) - iw) / 2);
  else if (ha == 2) pt.x = MarkupSub(cw, iw);
  if (va == 1 || va == 3) pt.y = MarkupSaturate((static_cast<long long>(ch) - ih) / 2);
  else if (va == 2) pt.y = MarkupSub(ch, ih);
  return pt;
}

// Chooses the size handed to ArrangeOverride, then the offset in the parent. Take a slot from 0 to
// 200, margins of 10, a wanted width of 50, a maximum of 100 and stretch: the space is 180, the
// maximum cuts it to 100, centring adds 40, and the element lands at 0 + 10 + 40 = 50.
void CTKMarkupFrameworkElement::ArrangeCore(int left, int top, int right, int bottom) {
  const CTKMarkupThickness* m = GetMargin();
  int ml = m ? m->left : 0, mt = m ? m->top : 0;
  int mw = m ? MarkupAdd(m->left, m->right) : 0, mh = m ? MarkupAdd(m->top, m->bottom) : 0;
  // The slot less the margins, in 64 bits: both may be anything markup says.
  const int cw = MarkupSaturate(std::max<long long>(static_cast<long long>(right) - left - mw, 0));
  const int ch = MarkupSaturate(std::max<long long>(static_cast<long long>(bottom) - top - mh, 0));
  int aw = cw, ah = ch;
  int uw, uh;
  // The wanted size without margins. If the measure cut the desired size, subtracting the margins
  // from it would give too little, so the size saved by MeasureCore is used.
  if (m_bUnclippedDesiredSize) {
    uw = m_szUnclippedDesired.cx;
    uh = m_szUnclippedDesired.cy;
  } else {
    uw = MarkupSub(m_szDesiredSize.cx, mw);
    uh = MarkupSub(m_szDesiredSize.cy, mh);
  }
  // Content that does not fit is not squeezed: it is arranged at the size it asked for, and
  // GetLayoutClip cuts off the rest.
  if (aw < uw) {
    aw = uw;
    m_bNeedsClipBounds = TRUE;
  }
  if (ah < uh) {
    ah = uh;
    m_bNeedsClipBounds = TRUE;
  }
  // Only a stretched element takes the whole space; the others get just what they asked for.
  if (GetHorizontalAlignment() != 3) aw = uw;
  if (GetVerticalAlignment() != 3) ah = uh;
  MinMax mm = GetMinMax();
  // The maximum limits stretching but does not go below the wanted size. Content larger than the
  // maximum is arranged in full and clipped.
  int emw = std::max(uw, mm.maxWidth);
  if (emw < aw) {
    aw = emw;
    m_bNeedsClipBounds = TRUE;
  }
  int emh = std::max(uh, mm.maxHeight);
  if (emh < ah) {
    ah = emh;
    m_bNeedsClipBounds = TRUE;
  }
  SIZE r = ArrangeOverride(aw, ah);
  m_szRenderSize = r;
  // The part that the maximum lets show; alignment places this part and not the whole render size.
  int iw = std::min<int>(r.cx, mm.maxWidth), ih = std::min<int>(r.cy, mm.maxHeight);
  if (iw < r.cx || ih < r.cy) m_bNeedsClipBounds = TRUE;
  if (cw < iw || ch < ih) m_bNeedsClipBounds = TRUE;
  POINT o = AlignmentOffset(cw, ch, iw, ih);
  m_ptVisualOffset = POINT{MarkupSaturate(static_cast<long long>(left) + ml + o.x),
                           MarkupSaturate(static_cast<long long>(top) + mt + o.y)};
}

// Gives the clip in the element's own coordinates, or FALSE when none is needed. Two limits can
// apply: the element's own maximum size, and the slot left by its parent.
BOOL CTKMarkupFrameworkElement::GetLayoutClip(RECT& rcClip) const {
  if (CTKMarkupUIElement::GetLayoutClip(rcClip)) return TRUE;
  CTKMarkupBool* pClip = MarkupDynamicCast<CTKMarkupBool>(GetValue(m_pClipToBoundsProperty));
  BOOL bClipToBounds = pClip && pClip->GetValue();
  // The flag just says that a clip may be needed; the comparisons below decide, and can still end
  // in FALSE.
  if (!bClipToBounds && !m_bNeedsClipBounds) return FALSE;
  MinMax mm = GetMinMax();
  // Without a maximum the render size takes its place, so this limit then cuts nothing.
  int mwc = mm.maxWidth != INT_MAX ? mm.maxWidth : m_szRenderSize.cx;
  int mhc = mm.maxHeight != INT_MAX ? mm.maxHeight : m_szRenderSize.cy;
  bool local = bClipToBounds || mwc < m_szRenderSize.cx || mhc < m_szRenderSize.cy;
  int iw = std::min<int>(m_szRenderSize.cx, mm.maxWidth), ih = std::min<int>(m_szRenderSize.cy, mm.maxHeight);
  const CTKMarkupThickness* m = GetMargin();
  const int mw = m ? MarkupAdd(m->left, m->right) : 0, mh = m ? MarkupAdd(m->top, m->bottom) : 0;
  // The same space that ArrangeCore computed as cw and ch, worked out again from the stored slot,
  // so the two must stay in step.
  int sw =
          MarkupSaturate(std::max<long long>(static_cast<long long>(m_rcFinalRect.right) - m_rcFinalRect.left - mw, 0)),
      sh =
          MarkupSaturate(std::max<long long>(static_cast<long long>(m_rcFinalRect.bottom) - m_rcFinalRect.top - mh, 0));
  bool slot = bClipToBounds || sw < iw || sh < ih;
  if (!slot) {
    if (!local) return FALSE;
    rcClip = RECT{0, 0, mwc, mhc};
    return TRUE;
  }
  // The element lies at o within the space, so the space starts at -o as seen from the element. An
  // element 140 wide centred in 100 has o = -20 and shows its part from 20 to 120.
  POINT o = AlignmentOffset(sw, sh, iw, ih);
  rcClip = RECT{MarkupSub(0, o.x), MarkupSub(0, o.y), MarkupSub(sw, o.x), MarkupSub(sh, o.y)};
  // Both limits hold, so the slot rectangle is narrowed to the element's own one.
  if (local) {
    rcClip.left = std::max<LONG>(rcClip.left, 0);
    rcClip.top = std::max<LONG>(rcClip.top, 0);
    rcClip.right = std::min<LONG>(rcClip.right, mwc);
    rcClip.bottom = std::min<LONG>(rcClip.bottom, mhc);
  }
  return TRUE;
}

// ---- brushes ---------------------------------------------------------------------------------------

TK_DEFINE_MARKUPCLASS(CTKMarkupBrush)
TK_DEFINE_MARKUPCLASS(CTKMarkupSolidColorBrush)
TK_DEFINE_MARKUPCLASS(CTKMarkupPoint)
TK_DEFINE_MARKUPCLASS(CTKMarkupGradientStop)
TK_DEFINE_MARKUPCLASS(CTKMarkupGradientStops)
TK_DEFINE_MARKUPCLASS(CTKMarkupLinearGradientBrush)

CTKMarkupDependencyProperty* CTKMarkupSolidColorBrush::m_pColorProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupGradientStop::m_pColorProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupGradientStop::m_pOffsetProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupLinearGradientBrush::m_pStartPointProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupLinearGradientBrush::m_pEndPointProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupLinearGradientBrush::m_pGradientStopsProperty = nullptr;

// Makes a solid brush from colour text. Anything but a string, or text that does not parse, gives
// null. The caller gets a new object.
CTKMarkupObject* CTKMarkupBrush::ConvertFrom(CTKMarkupBuilder*, CTKMarkupObject* pValue) {
  CTKMarkupString* pString = MarkupDynamicCast<CTKMarkupString>(pValue);
  DWORD dw;
  if (!pString || !CTKMarkupColor::ParseColorText(pString->GetBuffer(), pString->GetLength(), dw)) return nullptr;
  return new CTKMarkupSolidColorBrush(CTKMarkupColor::FromARGB(dw));
}

void CTKMarkupSolidColorBrush::RegisterMarkupDependencyProperties() {
  m_pColorProperty =
      CTKMarkupDependencyProperty::RegisterProperty(u"Color", CTKMarkupColor::GetMarkupClass(), GetMarkupClass());
}

// Takes over the caller's reference to pColor, and so releases it when SetValue turns it down.
// Registration has to come first, because m_pColorProperty is null before it.
CTKMarkupSolidColorBrush::CTKMarkupSolidColorBrush(CTKMarkupColor* pColor) {
  GetMarkupClass()->EnsureRegistered();
  if (pColor && !SetValue(m_pColorProperty, pColor)) pColor->Release();
}

// Without a colour the brush reads as 0, which is black as a COLORREF.
COLORREF CTKMarkupSolidColorBrush::GetColor() const {
  CTKMarkupColor* p = MarkupDynamicCast<CTKMarkupColor>(GetValue(m_pColorProperty));
  return p ? p->GetColor() : 0;
}

// Compares the resulting colours and not the colour objects, so two brushes built separately can
// be equal.
BOOL CTKMarkupSolidColorBrush::IsEqual(const CTKMarkupObject* pOther) const {
  const CTKMarkupSolidColorBrush* p = MarkupDynamicCast<CTKMarkupSolidColorBrush>(pOther);
  return p && p->GetColor() == GetColor();
}

// Reads two numbers parted by a comma, so that "0.5,1" gives x 0.5 and y 1. The second read goes
// on from where the first left p. If either fails, the result is null.
CTKMarkupObject* CTKMarkupPoint::ConvertFrom(CTKMarkupBuilder*, CTKMarkupObject* pValue) {
  CTKMarkupString* pString = MarkupDynamicCast<CTKMarkupString>(pValue);
  if (!pString) return nullptr;
  LPCWSTR p = pString->GetBuffer();
  double x, y;
  if (!ReadNumber(p, x, ',', FALSE) || !ReadNumber(p, y, ',', TRUE)) return nullptr;
  return new CTKMarkupPoint(x, y);
}

void CTKMarkupGradientStop::RegisterMarkupDependencyProperties() {
  m_pColorProperty =
      CTKMarkupDependencyProperty::RegisterProperty(u"Color", CTKMarkupColor::GetMarkupClass(), GetMarkupClass());
  m_pOffsetProperty =
      CTKMarkupDependencyProperty::RegisterProperty(u"Offset", CTKMarkupDouble::GetMarkupClass(), GetMarkupClass());
}

CTKMarkupGradientStops::CTKMarkupGradientStops() { m_pElementType = CTKMarkupGradientStop::GetMarkupClass(); }

void CTKMarkupLinearGradientBrush::RegisterMarkupDependencyProperties() {
  CTKMarkupType* pOwner = GetMarkupClass();
  m_pStartPointProperty =
      CTKMarkupDependencyProperty::RegisterProperty(u"StartPoint", CTKMarkupPoint::GetMarkupClass(), pOwner);
  m_pEndPointProperty =
      CTKMarkupDependencyProperty::RegisterProperty(u"EndPoint", CTKMarkupPoint::GetMarkupClass(), pOwner);
  m_pGradientStopsProperty =
      CTKMarkupDependencyProperty::RegisterProperty(u"GradientStops", CTKMarkupGradientStops::GetMarkupClass(), pOwner);
}

// Each brush gets a collection of its own here; one given as the property's default would be
// shared between brushes.
CTKMarkupLinearGradientBrush::CTKMarkupLinearGradientBrush() {
  GetMarkupClass()->EnsureRegistered();
  SetValue(m_pGradientStopsProperty, new CTKMarkupGradientStops());
}

// Content inside the brush goes to its stops. If the property no longer holds a stop collection,
// the base class deals with the content.
void CTKMarkupLinearGradientBrush::SetContentObject(CTKMarkupBuilder* pBuilder, CTKMarkupObject* pContent) {
  CTKMarkupGradientStops* pStops = MarkupDynamicCast<CTKMarkupGradientStops>(GetValue(m_pGradientStopsProperty));
  if (!pStops) {
    CTKMarkupObject::SetContentObject(pBuilder, pContent);
    return;
  }
  pStops->SetContentObject(pBuilder, pContent);
}

// The single colour used where a gradient cannot be drawn: that of the first stop in collection
// order, which need not have the lowest offset. No stops, or a first stop without a colour, give
// 0.
COLORREF CTKMarkupLinearGradientBrush::GetColor() const {
  CTKMarkupGradientStops* pStops = MarkupDynamicCast<CTKMarkupGradientStops>(GetValue(m_pGradientStopsProperty));
  if (!pStops || pStops->GetCount() == 0) return 0;
  CTKMarkupColor* pColor =
      MarkupDynamicCast<CTKMarkupColor>(pStops->GetItem(0)->GetValue(CTKMarkupGradientStop::m_pColorProperty));
  return pColor ? pColor->GetColor() : 0;
}

// ---- panels ------------------------------------------------------------------------------------------

CTKMarkupUIElementCollection::CTKMarkupUIElementCollection() { m_pElementType = CTKMarkupUIElement::GetMarkupClass(); }

// The collection has no layout of its own, so a change is passed to the element that owns it. With
// the parent link cut, nothing happens.
void CTKMarkupUIElementCollection::OnChanged() {
  if (CTKMarkupUIElement* pParent = MarkupDynamicCast<CTKMarkupUIElement>(GetLogicalParent()))
    pParent->InvalidateMeasure();
}

TK_DEFINE_MARKUPCLASS(CTKMarkupPanel)
TK_DEFINE_MARKUPCLASS(CTKMarkupStackPanel)
TK_DEFINE_MARKUPCLASS(CTKMarkupWrapPanel)
TK_DEFINE_MARKUPCLASS(CTKMarkupDockPanel)
TK_DEFINE_MARKUPCLASS(CTKMarkupUniformGrid)
TK_DEFINE_MARKUPCLASS(CTKMarkupCanvas)

CTKMarkupDependencyProperty* CTKMarkupPanel::m_pBackgroundProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupStackPanel::m_pOrientationProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupWrapPanel::m_pOrientationProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupWrapPanel::m_pItemHeightProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupWrapPanel::m_pItemWidthProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupDockPanel::m_pLastChildFillProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupUniformGrid::m_pFirstColumnProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupUniformGrid::m_pColumnsProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupUniformGrid::m_pRowsProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupDockPanel::m_pDockProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupCanvas::m_pTopProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupCanvas::m_pRightProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupCanvas::m_pLeftProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupCanvas::m_pBottomProperty = nullptr;

void CTKMarkupPanel::RegisterMarkupDependencyProperties() {
  m_pBackgroundProperty = CTKMarkupDependencyProperty::RegisterProperty(
      u"Background", CTKMarkupBrush::GetMarkupClass(), GetMarkupClass(), Meta(nullptr, MPF_AFFECTSRENDER));
}

// The panel holds a reference to the collection for its whole life, and the parent link is how
// OnChanged finds the panel.
CTKMarkupPanel::CTKMarkupPanel() : m_pChildren(new CTKMarkupUIElementCollection()) {
  m_pChildren->SetLogicalParent(this);
}

CTKMarkupPanel::~CTKMarkupPanel() {
  // Cut before the release, so that a collection which others still hold, or which reports a
  // change as it goes, does not reach a destroyed panel.
  m_pChildren->SetLogicalParent(nullptr);
  m_pChildren->Release();
}

void CTKMarkupPanel::SetContentObject(CTKMarkupBuilder* pBuilder, CTKMarkupObject* pContent) {
  // Until its first measure (while it is built) a panel's InvalidateMeasure
  // does nothing: the measure is pending anyway. Its children's collection
  // then has no one to tell of a new child.
  if ((m_bMeasureDirty || m_bInMeasure) && m_pChildren->GetLogicalParent() == this &&
      m_pChildren->AppendWithoutChange(pContent))
    return;
  // Also reached when AppendWithoutChange turns the object down, so this call then decides what
  // becomes of it.
  m_pChildren->SetContentObject(pBuilder, pContent);
}

// The collection's order is the visual order, so later children are drawn over earlier ones. An
// index out of range gives null.
CTKMarkupVisual* CTKMarkupPanel::GetVisualChild(int nIndex) const {
  return (nIndex >= 0 && nIndex < m_pChildren->GetCount()) ? static_cast<CTKMarkupVisual*>(m_pChildren->GetItem(nIndex))
                                                           : nullptr;
}

// A panel without a background is not hit itself, and the search goes on to whatever lies behind
// it. Its children were already tried by InputHitTest.
CTKMarkupInputElement* CTKMarkupPanel::HitTestCore(int, int) {
  return GetValue(m_pBackgroundProperty) ? this : nullptr;
}

void CTKMarkupStackPanel::RegisterMarkupDependencyProperties() {
  m_pOrientationProperty =
      CTKMarkupDependencyProperty::RegisterProperty(u"Orientation", CTKMarkupEnum::GetMarkupClass(), GetMarkupClass(),
                                                    Meta(nullptr, MPF_AFFECTSMEASURE, &ConvertOrientation));
}

void CTKMarkupWrapPanel::RegisterMarkupDependencyProperties() {
  CTKMarkupType* pOwner = GetMarkupClass();
  m_pOrientationProperty = CTKMarkupDependencyProperty::RegisterProperty(
      u"Orientation", CTKMarkupEnum::GetMarkupClass(), pOwner, Meta(nullptr, MPF_AFFECTSMEASURE, &ConvertOrientation));
  m_pItemHeightProperty = CTKMarkupDependencyProperty::RegisterProperty(u"ItemHeight", CTKMarkupInt::GetMarkupClass(),
                                                                        pOwner, Meta(nullptr, MPF_AFFECTSMEASURE));
  m_pItemWidthProperty = CTKMarkupDependencyProperty::RegisterProperty(u"ItemWidth", CTKMarkupInt::GetMarkupClass(),
                                                                       pOwner, Meta(nullptr, MPF_AFFECTSMEASURE));
}

namespace {
// A child's Dock changed: its dock panel lays out again.
void OnDockChanged(CTKMarkupObject* pObject, PropertyChangedArgs*) {
  // Dock is stored on the child but read by the panel, so flags on the property would invalidate
  // the wrong element. This callback finds the parent instead; a child of another kind of element
  // is ignored.
  CTKMarkupVisual* pVisual = MarkupDynamicCast<CTKMarkupVisual>(pObject);
  if (!pVisual) return;
  if (CTKMarkupDockPanel* pPanel = MarkupDynamicCast<CTKMarkupDockPanel>(pVisual->GetVisualParent()))
    pPanel->InvalidateMeasure();
}
}  // namespace

void CTKMarkupDockPanel::RegisterMarkupDependencyProperties() {
  // Affects arrange alone: it decides how the last child is placed. Unset, it reads as TRUE.
  m_pLastChildFillProperty =
      CTKMarkupDependencyProperty::RegisterProperty(u"LastChildFill", CTKMarkupBool::GetMarkupClass(), GetMarkupClass(),
                                                    Meta(CTKMarkupBool::CreateBool(TRUE), MPF_AFFECTSARRANGE));
  // Carries no flags, as OnDockChanged does the invalidating.
  m_pDockProperty = CTKMarkupDependencyProperty::RegisterAttachedProperty(
      u"Dock", CTKMarkupEnum::GetMarkupClass(), GetMarkupClass(),
      new CTKMarkupPropertyMetadata(nullptr, &ConvertDock, &OnDockChanged, 0));
}

void CTKMarkupUniformGrid::RegisterMarkupDependencyProperties() {
  CTKMarkupType* pOwner = GetMarkupClass();
  // None of the three has a default object, so code that reads them must bring its own value for
  // the unset case.
  m_pFirstColumnProperty = CTKMarkupDependencyProperty::RegisterProperty(u"FirstColumn", CTKMarkupInt::GetMarkupClass(),
                                                                         pOwner, Meta(nullptr, MPF_AFFECTSMEASURE));
  m_pColumnsProperty = CTKMarkupDependencyProperty::RegisterProperty(u"Columns", CTKMarkupInt::GetMarkupClass(), pOwner,
                                                                     Meta(nullptr, MPF_AFFECTSMEASURE));
  m_pRowsProperty = CTKMarkupDependencyProperty::RegisterProperty(u"Rows", CTKMarkupInt::GetMarkupClass(), pOwner,
                                                                  Meta(nullptr, MPF_AFFECTSMEASURE));
}

void CTKMarkupCanvas::RegisterMarkupDependencyProperties() {
  // Attached properties: the canvas defines them, but the values are set on its children.
  CTKMarkupType* pOwner = GetMarkupClass();
  m_pTopProperty =
      CTKMarkupDependencyProperty::RegisterAttachedProperty(u"Top", CTKMarkupInt::GetMarkupClass(), pOwner);
  m_pRightProperty =
      CTKMarkupDependencyProperty::RegisterAttachedProperty(u"Right", CTKMarkupInt::GetMarkupClass(), pOwner);
  m_pLeftProperty =
      CTKMarkupDependencyProperty::RegisterAttachedProperty(u"Left", CTKMarkupInt::GetMarkupClass(), pOwner);
  m_pBottomProperty =
      CTKMarkupDependencyProperty::RegisterAttachedProperty(u"Bottom", CTKMarkupInt::GetMarkupClass(), pOwner);
}

// ---- decorator, border, page ------------------------------------------------------------------------

void CTKMarkupDecorator::SetContentObject(CTKMarkupBuilder*, CTKMarkupObject* pContent) {
  // Accepts a single UI element. Both checks throw before SetChild is called, so a refused object
  // leaves the present child in place, and its reference is not taken over.
  CTKMarkupUIElement* pElement = MarkupDynamicCast<CTKMarkupUIElement>(pContent);
  LPCWSTR lpszContent = pContent ? pContent->GetType()->GetClassName() : u"";
  if (!pElement)
    ThrowBuildError(FormatStringWithArgs(
        u"'%ls' object cannot be added to '%ls'. Object cannot be converted to type 'CTKMarkupUIElement'", lpszContent,
        GetType()->GetClassName()));
  if (m_pChild)
    ThrowBuildError(
        FormatStringWithArgs(u"'%ls' already has a child and cannot add '%ls'. '%ls' can accept only one child.",
                             GetType()->GetClassName(), lpszContent, GetType()->GetClassName()));
  SetChild(pElement);
}

CTKMarkupVisual* CTKMarkupDecorator::GetVisualChild(int nIndex) const { return nIndex == 0 ? m_pChild : nullptr; }

// Takes over the caller's reference to pChild without adding one, and releases the child it
// replaces. Null leaves the decorator empty.
void CTKMarkupDecorator::SetChild(CTKMarkupUIElement* pChild) {
  if (m_pChild) {
    // The old child may have been given another parent meanwhile; that link must not be cleared.
    if (m_pChild->GetLogicalParent() == this) m_pChild->SetLogicalParent(nullptr);
    m_pChild->Release();
  }
  m_pChild = pChild;
  if (pChild) pChild->SetLogicalParent(this);
}

TK_DEFINE_MARKUPCLASS(CTKMarkupBorder)
TK_DEFINE_MARKUPCLASS(CTKMarkupPage)
TK_DEFINE_MARKUPCLASS(CTKMarkupWindowContainer)

CTKMarkupDependencyProperty* CTKMarkupBorder::m_pBackgroundProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupBorder::m_pPaddingProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupBorder::m_pBorderThicknessProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupBorder::m_pBorderBrushProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupBorder::m_pCornerRadiusProperty = nullptr;

// Padding and border thickness take up space and so ask for a new measure; the brushes and the
// corner radius just repaint. CornerRadius uses the thickness type to carry its four numbers.
void CTKMarkupBorder::RegisterMarkupDependencyProperties() {
  CTKMarkupType* pOwner = GetMarkupClass();
  CTKMarkupType* pThickness = CTKMarkupThickness::GetMarkupClass();
  m_pBackgroundProperty = CTKMarkupDependencyProperty::RegisterProperty(u"Background", CTKMarkupBrush::GetMarkupClass(),
                                                                        pOwner, Meta(nullptr, MPF_AFFECTSRENDER));
  m_pPaddingProperty = CTKMarkupDependencyProperty::RegisterProperty(
      u"Padding", pThickness, pOwner,
      Meta(CTKMarkupThickness::GetSharedZeroThickness(), MPF_AFFECTSMEASURE, &CTKMarkupThickness::ConvertText));
  m_pBorderThicknessProperty = CTKMarkupDependencyProperty::RegisterProperty(
      u"BorderThickness", pThickness, pOwner,
      Meta(CTKMarkupThickness::GetSharedZeroThickness(), MPF_AFFECTSMEASURE, &CTKMarkupThickness::ConvertText));
  m_pBorderBrushProperty = CTKMarkupDependencyProperty::RegisterProperty(
      u"BorderBrush", CTKMarkupBrush::GetMarkupClass(), pOwner, Meta(nullptr, MPF_AFFECTSRENDER));
  m_pCornerRadiusProperty = CTKMarkupDependencyProperty::RegisterProperty(
      u"CornerRadius", pThickness, pOwner, Meta(CTKMarkupThickness::GetSharedZeroThickness(), MPF_AFFECTSRENDER));
}

// Depends on the background alone: without one, even a point on a visible border line does not hit
// the border.
CTKMarkupInputElement* CTKMarkupBorder::HitTestCore(int, int) {
  return GetValue(m_pBackgroundProperty) ? this : nullptr;
}

// ---- controls and buttons -------------------------------------------------------------------------------

TK_DEFINE_MARKUPCLASS(CTKMarkupControl)
TK_DEFINE_MARKUPCLASS(CTKMarkupContentControl)

CTKMarkupDependencyProperty* CTKMarkupContentControl::m_pContentProperty = nullptr;

// Controls share the property objects of the border, panel and text element instead of registering
// their own. Those classes must be registered first, since their static pointers are null until
// then and AddOwner is called through them.
void CTKMarkupControl::RegisterMarkupDependencyProperties() {
  CTKMarkupBorder::GetMarkupClass()->EnsureRegistered();
  CTKMarkupPanel::GetMarkupClass()->EnsureRegistered();
  CTKMarkupTextElement::GetMarkupClass()->EnsureRegistered();
  CTKMarkupBorder::m_pPaddingProperty->AddOwner(GetMarkupClass());
  CTKMarkupPanel::m_pBackgroundProperty->AddOwner(GetMarkupClass());
  CTKMarkupTextElement::m_pForegroundProperty->AddOwner(GetMarkupClass());
}

void CTKMarkupContentControl::RegisterMarkupDependencyProperties() {
  m_pContentProperty =
      CTKMarkupDependencyProperty::RegisterProperty(u"Content", CTKMarkupUIElement::GetMarkupClass(), GetMarkupClass(),
                                                    Meta(nullptr, MPF_AFFECTSMEASURE, &ConvertContent));
}

// Reads the local value and not the result of GetValue, so content counts as the child once it is
// set on this control itself.
CTKMarkupUIElement* CTKMarkupContentControl::GetContent() const {
  return MarkupDynamicCast<CTKMarkupUIElement>(CTKMarkupObject::ReadLocalValue(m_pContentProperty));
}

// Takes over the caller's reference: if SetValue refuses the element, it is released here. Null is
// passed on as the new value.
void CTKMarkupContentControl::SetContent(CTKMarkupUIElement* pContent) {
  if (!SetValue(m_pContentProperty, pContent) && pContent) pContent->Release();
}

CTKMarkupVisual* CTKMarkupContentControl::GetVisualChild(int nIndex) const {
  return nIndex == 0 ? GetContent() : nullptr;
}

void CTKMarkupContentControl::SetContentObject(CTKMarkupBuilder* pBuilder, CTKMarkupObject* pContent) {
  LPCWSTR lpszContent = pContent ? pContent->GetType()->GetClassName() : u"";
  // Checked before any text block is made, so this throw has nothing to release.
  if (GetContent())
    ThrowBuildError(
        FormatStringWithArgs(u"'%ls' already has a child and cannot add '%ls'. '%ls' can accept only one child.",
                             GetType()->GetClassName(), lpszContent, GetType()->GetClassName()));
  // Plain text is not a UI element, so it is wrapped in a text block. This has to come before the
  // element check below, which would refuse it.
  if (CTKMarkupString* pText = MarkupDynamicCast<CTKMarkupString>(pContent)) {
    // The builder's context comes first; without a builder the control's own is used, and if that
    // is null too, the text block is created directly by its class.
    CTKMarkupContext* pContext = pBuilder ? pBuilder->GetMarkupContext() : m_pMarkupContext;
    CTKMarkupTextBlock* pTextBlock =
        static_cast<CTKMarkupTextBlock*>(pContext ? pContext->CreateObject(CTKMarkupTextBlock::GetMarkupClass())
                                                  : CTKMarkupTextBlock::CreateMarkupObject());
    try {
      pTextBlock->SetContentObject(pBuilder, pText);
    } catch (...) {
      // Nothing else holds the new text block yet, so it is released here before the error goes on
      // to the caller.
      pTextBlock->Release();
      throw;
    }
    // From here on SetContent is responsible for the text block's reference, whether or not the
    // value is accepted.
    SetContent(pTextBlock);
    return;
  }
  CTKMarkupUIElement* pElement = MarkupDynamicCast<CTKMarkupUIElement>(pContent);
  if (!pElement)
    ThrowBuildError(FormatStringWithArgs(
        u"'%ls' object cannot be added to '%ls'. Object cannot be converted to type 'CTKMarkupUIElement'", lpszContent,
        GetType()->GetClassName()));
  SetContent(pElement);
}

// ---- classes whose behaviour comes with the drawing layer -----------------------------------------------------
