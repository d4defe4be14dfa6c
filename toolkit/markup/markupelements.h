// Visual, UI and framework elements (layout: measure and arrange, hit
// testing, invalidation), brushes, and the element classes whose content
// model the builder needs: panels, decorator and border, page, controls,
// buttons, grid with its definitions; plus the remaining element classes of
// the type table (shapes, image, window container; scrolling is in
// markupscrollviewer.h).
//
// Drawing (Render, OnRender and the drawing context) comes with the drawing
// layer: the operations are declared here, and the element-specific layout
// (MeasureOverride/ArrangeOverride of panels, text and shapes) comes with it.
#pragma once

#include <climits>
#include <vector>

#include "toolkit/common/refptr.h"
#include "toolkit/markup/markupinput.h"
#include "toolkit/markup/markuplayoutmath.h"
#include "toolkit/markup/markuppathgeometry.h"

// Declares the element tree that markup is built into, with the layout, drawing and hit-test hooks
// it answers to. Layout takes two passes in a fixed order: Measure receives the available space
// and leaves a desired size in the element, then Arrange receives the final rectangle. Concrete
// panels, controls and shapes put their own part into MeasureOverride, ArrangeOverride and
// OnRender. Containers show their children through GetVisualChildrenCount and GetVisualChild,
// whether they keep them in a collection, a member or a property. Property and event descriptors
// are static, so a class has one of each while the elements differ in their values.
class CTKMarkupDrawingContext;
class CTKMarkupThickness;
class CTKMarkupColor;

// ---- visual, UI element, framework element ----------------------------------------------

class CTKMarkupVisual : public CTKMarkupInputElement {
  TK_DECLARE_MARKUPCLASS(CTKMarkupVisual)
 public:
  // POINT, SIZE and RECT have no constructors of their own, so without these zeros the getters
  // would return garbage before the first layout.
  CTKMarkupVisual() : m_ptVisualOffset{0, 0}, m_szRenderSize{0, 0}, m_rcBounds{0, 0, 0, 0} {}
  // The logical tree follows the visual one by default: a container that overrides the two visual
  // methods gets matching logical answers. A decorator with a child, for example, reports 1 for
  // both counts.
  int GetLogicalChildrenCount() const override { return GetVisualChildrenCount(); }
  CTKMarkupObject* GetLogicalChild(int nIndex) const override { return GetVisualChild(nIndex); }
  CTKMarkupInputElement* InputHitTest(int x, int y) override;

  // A leaf by default. A container has to override the count and GetVisualChild together, because
  // the count sets the range of valid indexes, 0 to count - 1.
  virtual int GetVisualChildrenCount() const { return 0; }
  virtual CTKMarkupVisual* GetVisualChild(int nIndex) const { return nullptr; }
  // FALSE means there is no clip and leaves rcClip untouched, so a caller must test the result
  // before it reads the rectangle.
  virtual BOOL GetLayoutClip(RECT& rcClip) const { return FALSE; }
  virtual void OnRender(CTKMarkupDrawingContext* pDC) {}
  virtual void OnRenderFocusVisual(CTKMarkupDrawingContext* pDC) {}
  // The default claims the point without looking at the coordinates. An override returns null to
  // let the point pass, as the page does.
  virtual CTKMarkupInputElement* HitTestCore(int x, int y) { return this; }
  virtual void OnRenderSkipped(CTKMarkupDrawingContext* pDC);

  // Defined with the drawing layer.
  void Render(CTKMarkupDrawingContext* pDC);
  void UpdateBounds();
  CTKMarkupVisual* GetVisualParent() const;
  POINT GetVisualOffset() const { return m_ptVisualOffset; }
  // Stores the offset and nothing else; neither the bounds nor the drawing is refreshed here.
  void SetVisualOffset(POINT pt) { m_ptVisualOffset = pt; }
  SIZE GetRenderSize() const { return m_szRenderSize; }
  // Returns the stored rectangle without recomputing it, so it is only as current as the last
  // update of m_rcBounds.
  RECT GetBounds() const { return m_rcBounds; }

 protected:
  POINT m_ptVisualOffset;
  SIZE m_szRenderSize;
  RECT m_rcBounds;
};

// Keeps the layout state of one element: the results of both passes and the flags that say which
// pass is still due.
class CTKMarkupUIElement : public CTKMarkupVisual {
  TK_DECLARE_MARKUPCLASS(CTKMarkupUIElement)
 public:
  // Both passes start out dirty. The zero sizes are placeholders, and without the dirty flags a
  // first measure with 0 by 0 available would look like a repeat of an earlier one.
  CTKMarkupUIElement()
      : m_szDesiredSize{0, 0},
        m_rcFinalRect{0, 0, 0, 0},
        m_szPreviousAvailable{0, 0},
        m_bForceMeasure(false),
        m_bMeasureDirty(true),
        m_bArrangeNeeded(false),
        m_bArrangeDirty(true),
        m_bInArrange(false),
        m_bInMeasure(false) {}
  static void RegisterMarkupDependencyProperties();
  BOOL GetLayoutClip(RECT& rcClip) const override;

  virtual void InvalidateArrange();
  virtual void InvalidateVisual();
  virtual void InvalidateMeasure();
  // What a change of the property affects by its flags (measure, arrange,
  // drawing), invalidated: for the element's own properties and for those of
  // the text elements it hosts.
  void InvalidateFor(const CTKMarkupDependencyProperty* pProperty);
  // The virtual half of layout. Classes vary ArrangeCore and MeasureCore, while callers go through
  // the non-virtual Arrange and Measure, so the state kept around a pass stays in one place.
  virtual void ArrangeCore(int left, int top, int right, int bottom);
  virtual SIZE MeasureCore(CTKMarkupDrawingContext* pDC, int cx, int cy);
  virtual void InvalidateMeasureCore(CTKMarkupDrawingContext* pDC);

  void Measure(CTKMarkupDrawingContext* pDC, int cx, int cy);
  void Arrange(RECT rcFinal);
  // Has meaning only after a Measure; until then it is the 0 by 0 of the constructor.
  SIZE GetDesiredSize() const { return m_szDesiredSize; }
  RECT GetFinalRect() const { return m_rcFinalRect; }
  int GetVisibility() const;

  static CTKMarkupDependencyProperty* m_pClipToBoundsProperty;
  static CTKMarkupDependencyProperty* m_pVisibilityProperty;
  static CTKMarkupDependencyProperty* m_pFocusableProperty;
  static CTKMarkupDependencyProperty* m_pIsEnabledProperty;

 protected:
  SIZE m_szDesiredSize;
  RECT m_rcFinalRect;
  SIZE m_szPreviousAvailable;
  // Flags as bytes: a tree has tens of thousands of elements.
  bool m_bForceMeasure;
  bool m_bMeasureDirty;
  bool m_bArrangeNeeded;
  bool m_bArrangeDirty;
  bool m_bInArrange;
  bool m_bInMeasure;
};

// Adds margin, alignment and explicit, minimum and maximum sizes to layout. It overrides the two
// Core steps for this and offers MeasureOverride and ArrangeOverride as the places for the layout
// of a concrete element.
class CTKMarkupFrameworkElement : public CTKMarkupUIElement {
  TK_DECLARE_MARKUPCLASS(CTKMarkupFrameworkElement)
 public:
  CTKMarkupFrameworkElement()
      : m_szUnclippedDesired{0, 0}, m_bNeedsClipBounds(false), m_bUnclippedDesiredSize(false) {}
  static void RegisterMarkupDependencyProperties();
  void OnPropertyChanged(CTKMarkupDependencyProperty* pProperty, CTKMarkupObject* pOldValue,
                         CTKMarkupObject* pNewValue) override;
  bool ChangesGoUnseen(CTKMarkupDependencyProperty* pProperty) const override;
  BOOL GetLayoutClip(RECT& rcClip) const override;
  void ArrangeCore(int left, int top, int right, int bottom) override;
  SIZE MeasureCore(CTKMarkupDrawingContext* pDC, int cx, int cy) override;

  // By default an element asks for no room, so a class with anything to show must override this or
  // get its size from properties such as Width.
  virtual SIZE MeasureOverride(CTKMarkupDrawingContext* pDC, int cx, int cy) { return SIZE{0, 0}; }
  // By default an element uses all it is given: offered 80 by 20 it returns 80 by 20. Only a class
  // that places children or uses a different size needs its own version.
  virtual SIZE ArrangeOverride(int cx, int cy) { return SIZE{cx, cy}; }

  const CTKMarkupThickness* GetMargin() const;
  int GetHorizontalAlignment() const;
  int GetVerticalAlignment() const;
  BOOL NeedsClip() const { return m_bNeedsClipBounds; }

  static CTKMarkupDependencyProperty* m_pMarginProperty;
  static CTKMarkupDependencyProperty* m_pHorizontalAlignmentProperty;
  static CTKMarkupDependencyProperty* m_pVerticalAlignmentProperty;
  static CTKMarkupDependencyProperty* m_pWidthProperty;
  static CTKMarkupDependencyProperty* m_pHeightProperty;
  static CTKMarkupDependencyProperty* m_pMinWidthProperty;
  static CTKMarkupDependencyProperty* m_pMinHeightProperty;
  static CTKMarkupDependencyProperty* m_pMaxWidthProperty;
  static CTKMarkupDependencyProperty* m_pMaxHeightProperty;
  static CTKMarkupDependencyProperty* m_pTagProperty;

 protected:
  // All four fields are plain ints, with height before width and maximum before minimum. A braced
  // initialiser in another order would compile and silently swap limits, so fill it by field name
  // or in exactly this order.
  struct MinMax {
    int maxHeight, minHeight, maxWidth, minWidth;
  };
  MinMax GetMinMax() const;
  POINT AlignmentOffset(int cw, int ch, int iw, int ih) const;

  SIZE m_szUnclippedDesired;
  bool m_bNeedsClipBounds;
  bool m_bUnclippedDesiredSize;
};

// ---- brushes -------------------------------------------------------------------------------

class CTKMarkupBrush : public CTKMarkupObject {
  TK_DECLARE_MARKUPCLASS(CTKMarkupBrush)
 public:
  CTKMarkupBrush() = default;
  CTKMarkupObject* ConvertFrom(CTKMarkupBuilder* pBuilder, CTKMarkupObject* pValue) override;
  // A brush without a colour of its own answers 0, which is black as a COLORREF. Code that needs a
  // single colour can therefore ask any brush.
  virtual COLORREF GetColor() const { return 0; }
};

class CTKMarkupSolidColorBrush : public CTKMarkupBrush {
  TK_DECLARE_MARKUPCLASS(CTKMarkupSolidColorBrush)
 public:
  CTKMarkupSolidColorBrush() = default;
  // Takes over the reference to the colour.
  explicit CTKMarkupSolidColorBrush(CTKMarkupColor* pColor);
  static void RegisterMarkupDependencyProperties();
  BOOL IsEqual(const CTKMarkupObject* pOther) const override;
  COLORREF GetColor() const override;
  static CTKMarkupDependencyProperty* m_pColorProperty;
};

class CTKMarkupPoint : public CTKMarkupObject {
  TK_DECLARE_MARKUPCLASS(CTKMarkupPoint)
 public:
  // Both arguments have defaults, so this is also the default constructor and an implicit
  // conversion from a number: CTKMarkupPoint(0.5) has x 0.5 and y 0.
  CTKMarkupPoint(double x = 0, double y = 0) : x(x), y(y) {}
  CTKMarkupObject* ConvertFrom(CTKMarkupBuilder* pBuilder, CTKMarkupObject* pValue) override;
  double x, y;
};

class CTKMarkupGradientStop : public CTKMarkupObject {
  TK_DECLARE_MARKUPCLASS(CTKMarkupGradientStop)
 public:
  static void RegisterMarkupDependencyProperties();
  static CTKMarkupDependencyProperty* m_pColorProperty;
  static CTKMarkupDependencyProperty* m_pOffsetProperty;
};

class CTKMarkupGradientStops : public CTKMarkupCollection {
  TK_DECLARE_MARKUPCLASS(CTKMarkupGradientStops)
 public:
  CTKMarkupGradientStops();
};

class CTKMarkupLinearGradientBrush : public CTKMarkupBrush {
  TK_DECLARE_MARKUPCLASS(CTKMarkupLinearGradientBrush)
 public:
  CTKMarkupLinearGradientBrush();
  static void RegisterMarkupDependencyProperties();
  void SetContentObject(CTKMarkupBuilder* pBuilder, CTKMarkupObject* pContent) override;
  // A gradient has several colours, but it still answers with one for callers that can use only a
  // single COLORREF.
  COLORREF GetColor() const override;
  static CTKMarkupDependencyProperty* m_pStartPointProperty;
  static CTKMarkupDependencyProperty* m_pEndPointProperty;
  static CTKMarkupDependencyProperty* m_pGradientStopsProperty;
};

// ---- panels, decorator, border, page ------------------------------------------------------------

class CTKMarkupUIElementCollection : public CTKMarkupCollection {
 public:
  CTKMarkupUIElementCollection();
  void OnChanged() override;

 private:
  // Lets the panel reach the non-public part of the collection. Friendship is not inherited, so
  // the grid and the other derived panels do not get this access.
  friend class CTKMarkupPanel;
};

class CTKMarkupPanel : public CTKMarkupFrameworkElement {
  TK_DECLARE_MARKUPCLASS(CTKMarkupPanel)
 public:
  CTKMarkupPanel();
  ~CTKMarkupPanel() override;
  static void RegisterMarkupDependencyProperties();
  void SetContentObject(CTKMarkupBuilder* pBuilder, CTKMarkupObject* pContent) override;
  // Here and in the count below m_pChildren is used without a null test, so the collection has to
  // exist for as long as the panel can be asked. An empty panel has an empty collection, not a
  // null one.
  BOOL HasContent() const override { return m_pChildren->GetCount() > 0; }
  int GetVisualChildrenCount() const override { return m_pChildren->GetCount(); }
  CTKMarkupVisual* GetVisualChild(int nIndex) const override;
  CTKMarkupInputElement* HitTestCore(int x, int y) override;
  void OnRender(CTKMarkupDrawingContext* pDC) override;
  // Hands out the panel's own collection without adding a reference; a caller that outlives the
  // panel must not keep the pointer.
  CTKMarkupUIElementCollection* GetChildren() const { return m_pChildren; }
  // Final: a panel whose measure is pending hears nothing of a new child
  // (SetContentObject relies on it).
  void InvalidateMeasure() final { CTKMarkupUIElement::InvalidateMeasure(); }
  // Sealed along with InvalidateMeasure: both go straight to the UI element's version, so no kind
  // of panel can add a step of its own to either path.
  void InvalidateMeasureCore(CTKMarkupDrawingContext* pDC) final { CTKMarkupUIElement::InvalidateMeasureCore(pDC); }
  static CTKMarkupDependencyProperty* m_pBackgroundProperty;

 protected:
  CTKMarkupUIElementCollection* m_pChildren;
};

class CTKMarkupStackPanel : public CTKMarkupPanel {
  TK_DECLARE_MARKUPCLASS(CTKMarkupStackPanel)
 public:
  static void RegisterMarkupDependencyProperties();
  SIZE MeasureOverride(CTKMarkupDrawingContext* pDC, int cx, int cy) override;
  SIZE ArrangeOverride(int cx, int cy) override;
  int GetOrientation() const;
  static CTKMarkupDependencyProperty* m_pOrientationProperty;
};

class CTKMarkupWrapPanel : public CTKMarkupPanel {
  TK_DECLARE_MARKUPCLASS(CTKMarkupWrapPanel)
 public:
  static void RegisterMarkupDependencyProperties();
  SIZE MeasureOverride(CTKMarkupDrawingContext* pDC, int cx, int cy) override;
  SIZE ArrangeOverride(int cx, int cy) override;
  int GetOrientation() const;
  static CTKMarkupDependencyProperty* m_pOrientationProperty;
  static CTKMarkupDependencyProperty* m_pItemHeightProperty;
  static CTKMarkupDependencyProperty* m_pItemWidthProperty;
};

class CTKMarkupDockPanel : public CTKMarkupPanel {
  TK_DECLARE_MARKUPCLASS(CTKMarkupDockPanel)
 public:
  static void RegisterMarkupDependencyProperties();
  SIZE MeasureOverride(CTKMarkupDrawingContext* pDC, int cx, int cy) override;
  SIZE ArrangeOverride(int cx, int cy) override;
  BOOL GetLastChildFill() const;
  // Left 0, Top 1, Right 2, Bottom 3.
  static int GetDock(const CTKMarkupObject* pElement);
  static CTKMarkupDependencyProperty* m_pLastChildFillProperty;
  // The value belongs to the child, not to the panel, which is why GetDock is static and takes the
  // element to look at.
  static CTKMarkupDependencyProperty* m_pDockProperty;
};

class CTKMarkupUniformGrid : public CTKMarkupPanel {
  TK_DECLARE_MARKUPCLASS(CTKMarkupUniformGrid)
 public:
  static void RegisterMarkupDependencyProperties();
  SIZE MeasureOverride(CTKMarkupDrawingContext* pDC, int cx, int cy) override;
  SIZE ArrangeOverride(int cx, int cy) override;
  static CTKMarkupDependencyProperty* m_pFirstColumnProperty;
  static CTKMarkupDependencyProperty* m_pColumnsProperty;
  static CTKMarkupDependencyProperty* m_pRowsProperty;

 private:
  // Takes and returns nothing: its results are the three fields below, so it has to run before
  // code that reads them.
  void UpdateComputedValues();
  // The counts start at 1, not 0, because sharing a size out evenly means dividing by them. A
  // first column of 0 leaves no cell free at the start.
  int m_nColumns = 1;
  int m_nRows = 1;
  int m_nFirstColumn = 0;
};

class CTKMarkupCanvas : public CTKMarkupPanel {
  TK_DECLARE_MARKUPCLASS(CTKMarkupCanvas)
 public:
  static void RegisterMarkupDependencyProperties();
  SIZE MeasureOverride(CTKMarkupDrawingContext* pDC, int cx, int cy) override;
  SIZE ArrangeOverride(int cx, int cy) override;
  static CTKMarkupDependencyProperty* m_pTopProperty;
  static CTKMarkupDependencyProperty* m_pRightProperty;
  static CTKMarkupDependencyProperty* m_pLeftProperty;
  static CTKMarkupDependencyProperty* m_pBottomProperty;
};

// Holds one UI element; shared by the border (and, by the same rule, the page).
class CTKMarkupDecorator : public CTKMarkupFrameworkElement {
 public:
  CTKMarkupDecorator() : m_pChild(nullptr) {}
  // Lets the child go by the same path as a replacement, so detaching is written once. By this
  // point the derived part, such as the border, is already destroyed, and virtual calls made from
  // SetChild reach no further than this class.
  ~CTKMarkupDecorator() override { SetChild(nullptr); }
  void SetContentObject(CTKMarkupBuilder* pBuilder, CTKMarkupObject* pContent) override;
  BOOL HasContent() const override { return m_pChild != nullptr; }
  // The count and HasContent both derive from m_pChild, so they cannot disagree. The only valid
  // index is 0, and only while there is a child.
  int GetVisualChildrenCount() const override { return m_pChild ? 1 : 0; }
  CTKMarkupVisual* GetVisualChild(int nIndex) const override;
  // Derived classes can see m_pChild, but changes should come through here so that the old child
  // is let go and the new one taken in a single place. Null empties the decorator.
  void SetChild(CTKMarkupUIElement* pChild);
  CTKMarkupUIElement* GetChild() const { return m_pChild; }

 protected:
  CTKMarkupUIElement* m_pChild;
};

class CTKMarkupBorder : public CTKMarkupDecorator {
  TK_DECLARE_MARKUPCLASS(CTKMarkupBorder)
 public:
  static void RegisterMarkupDependencyProperties();
  CTKMarkupInputElement* HitTestCore(int x, int y) override;
  void OnRender(CTKMarkupDrawingContext* pDC) override;
  SIZE MeasureOverride(CTKMarkupDrawingContext* pDC, int cx, int cy) override;
  // Has to allow for the same thickness and padding as MeasureOverride; otherwise the child would
  // be placed in a space other than the one it was measured for.
  SIZE ArrangeOverride(int cx, int cy) override;
  static CTKMarkupDependencyProperty* m_pBackgroundProperty;
  static CTKMarkupDependencyProperty* m_pPaddingProperty;
  static CTKMarkupDependencyProperty* m_pBorderThicknessProperty;
  static CTKMarkupDependencyProperty* m_pBorderBrushProperty;
  static CTKMarkupDependencyProperty* m_pCornerRadiusProperty;
};

class CTKMarkupPage : public CTKMarkupDecorator {
  TK_DECLARE_MARKUPCLASS(CTKMarkupPage)
 public:
  // Replaces the default that claims every point: the page never reports itself, so a point over
  // its empty area yields no element from this method.
  CTKMarkupInputElement* HitTestCore(int x, int y) override { return nullptr; }
  SIZE MeasureOverride(CTKMarkupDrawingContext* pDC, int cx, int cy) override;
  SIZE ArrangeOverride(int cx, int cy) override;
};

// Reserves a fixed size in the layout and keeps a native child window over
// it; the host that creates one attaches the window and its size.
class CTKMarkupWindowContainer : public CTKMarkupFrameworkElement {
  TK_DECLARE_MARKUPCLASS(CTKMarkupWindowContainer)
 public:
  // Only stores the handle and the size. It does not invalidate the layout, so a size set after a
  // measure counts from the next one. With 320 and 200 the element asks for 320 by 200.
  void SetChildWindow(HWND hWnd, int cx, int cy) {
    m_hWndChild = hWnd;
    m_szWindow = SIZE{cx, cy};
  }
  HWND GetChildWindow() const { return m_hWndChild; }
  // Ignores the available space, since the reserved area is fixed. Before a window is attached the
  // size is 0 by 0 and the element takes no room.
  SIZE MeasureOverride(CTKMarkupDrawingContext* pDC, int cx, int cy) override { return m_szWindow; }
  void OnRender(CTKMarkupDrawingContext* pDC) override;
  // Overridden as well as OnRender because a native window stays on the screen by itself: it does
  // not vanish just because the element was not drawn.
  void OnRenderSkipped(CTKMarkupDrawingContext* pDC) override;

 private:
  HWND m_hWndChild = nullptr;
  SIZE m_szWindow{0, 0};
};

// ---- controls and buttons ----------------------------------------------------------------------------

class CTKMarkupControl : public CTKMarkupFrameworkElement {
  TK_DECLARE_MARKUPCLASS(CTKMarkupControl)
 public:
  static void RegisterMarkupDependencyProperties();
  SIZE MeasureOverride(CTKMarkupDrawingContext* pDC, int cx, int cy) override;
  SIZE ArrangeOverride(int cx, int cy) override;
  const CTKMarkupThickness* GetPadding() const;
};

// Unlike the decorator, which has a member for its child, this class keeps its single child as the
// value of the Content property.
class CTKMarkupContentControl : public CTKMarkupControl {
  TK_DECLARE_MARKUPCLASS(CTKMarkupContentControl)
 public:
  static void RegisterMarkupDependencyProperties();
  void SetContentObject(CTKMarkupBuilder* pBuilder, CTKMarkupObject* pContent) override;
  BOOL HasContent() const override { return GetContent() != nullptr; }
  // Looks the content up on each call, as HasContent does. There is no second pointer that a
  // change of the property could leave out of date.
  int GetVisualChildrenCount() const override { return GetContent() ? 1 : 0; }
  CTKMarkupVisual* GetVisualChild(int nIndex) const override;
  CTKMarkupUIElement* GetContent() const;
  void SetContent(CTKMarkupUIElement* pContent);
  static CTKMarkupDependencyProperty* m_pContentProperty;
};

// A forward declaration is enough, because the button classes here hold and return only a pointer
// to it.
class CTKWinThemeWrapper;

// Turns left presses into a pressed state with mouse capture and a Click.
class CTKMarkupButtonBase : public CTKMarkupContentControl {
  TK_DECLARE_MARKUPCLASS(CTKMarkupButtonBase)
 public:
  CTKMarkupButtonBase();
  ~CTKMarkupButtonBase() override;
  static void RegisterMarkupDependencyProperties();
  virtual void OnClick();
  void OnMouseLeave(CTKMarkupMouseEventArgs* e) override;
  void OnMouseEnter(CTKMarkupMouseEventArgs* e) override;
  void OnMouseLeftButtonUp(CTKMarkupMouseButtonEventArgs* e) override;
  void OnMouseLeftButtonDown(CTKMarkupMouseButtonEventArgs* e) override;
  // Capture can end without a button-up message, for instance when another window takes it, so a
  // press needs a way to end here too.
  void OnLostMouseCapture(CTKMarkupMouseEventArgs* e) override;
  BOOL IsPressed() const;
  // The way to change the state: a bare write to m_bPressed would not touch the IsPressed
  // property.
  void SetPressed(BOOL bPressed);
  BOOL IsEnabledValue() const;
  static CTKMarkupRoutedEvent* m_pClickEvent;
  static CTKMarkupDependencyProperty* m_pIsPressedProperty;

 protected:
  // 0 enabled and idle, 1, 2 and 3 as the look's normal, hot, pressed, disabled states 1-4.
  int GetBaseState() const;
  BOOL m_bPressed = FALSE;
  // Kept apart from m_bPressed because, with the mouse captured, the pointer can leave the button
  // and return while the left button is still held down.
  BOOL m_bMouseInside = FALSE;
  // Made when the button is first drawn: most buttons built are not.
  CTKWinThemeWrapper* Theme();
  // Has no initialiser here, unlike the two flags above, so the constructor must set it. Reach the
  // theme through Theme(), because the pointer has no object behind it until the first drawing.
  CTKWinThemeWrapper* m_pTheme;
};

class CTKMarkupButton : public CTKMarkupButtonBase {
  TK_DECLARE_MARKUPCLASS(CTKMarkupButton)
 public:
  SIZE MeasureOverride(CTKMarkupDrawingContext* pDC, int cx, int cy) override;
  SIZE ArrangeOverride(int cx, int cy) override;
  void OnRender(CTKMarkupDrawingContext* pDC) override;
  void OnRenderFocusVisual(CTKMarkupDrawingContext* pDC) override;
};

// Check box and radio button: a three-valued IsChecked (0, 1, 2 indeterminate).
class CTKMarkupToggleButton : public CTKMarkupButtonBase {
  TK_DECLARE_MARKUPCLASS(CTKMarkupToggleButton)
 public:
  static void RegisterMarkupDependencyProperties();
  void OnClick() override;
  // Toggling and the three outcomes are separate virtuals, so a derived class can replace one step
  // and keep the others. The radio button replaces OnToggle and OnChecked; the check box changes
  // only the drawing.
  virtual void OnToggle();
  virtual void OnChecked(CTKMarkupRoutedEventArgs* e);
  virtual void OnUnchecked(CTKMarkupRoutedEventArgs* e);
  virtual void OnIndeterminate(CTKMarkupRoutedEventArgs* e);
  // An int and not a yes or no: a plain truth test would also accept 2, the indeterminate state,
  // so compare with 1 to ask for checked.
  int GetChecked() const;
  SIZE MeasureOverride(CTKMarkupDrawingContext* pDC, int cx, int cy) override;
  SIZE ArrangeOverride(int cx, int cy) override;
  void OnRenderFocusVisual(CTKMarkupDrawingContext* pDC) override;
  static CTKMarkupDependencyProperty* m_pIsCheckedProperty;
  static CTKMarkupDependencyProperty* m_pIsThreeStateProperty;
  static CTKMarkupRoutedEvent* m_pCheckedEvent;
  static CTKMarkupRoutedEvent* m_pUncheckedEvent;
  static CTKMarkupRoutedEvent* m_pIndeterminateEvent;
};

class CTKMarkupCheckBox : public CTKMarkupToggleButton {
  TK_DECLARE_MARKUPCLASS(CTKMarkupCheckBox)
 public:
  void OnRender(CTKMarkupDrawingContext* pDC) override;
};

class CTKMarkupRadioButton : public CTKMarkupToggleButton {
  TK_DECLARE_MARKUPCLASS(CTKMarkupRadioButton)
 public:
  void OnToggle() override;
  void OnChecked(CTKMarkupRoutedEventArgs* e) override;
  SIZE MeasureOverride(CTKMarkupDrawingContext* pDC, int cx, int cy) override;
  void OnRender(CTKMarkupDrawingContext* pDC) override;
};

// ---- grid -----------------------------------------------------------------------------------------------

// A column width or row height: "Auto", pixels, or a star weight ("*", "2.5*").
class CTKMarkupGridLength : public CTKMarkupObject {
  TK_DECLARE_MARKUPCLASS(CTKMarkupGridLength)
 public:
  enum { unitAuto = 0, unitPixel = 1, unitStar = 2 };
  // The default is 0 pixels, not Auto. A single number means pixels, so CTKMarkupGridLength(120)
  // is 120 pixels, while "2.5*" corresponds to the pair 2.5 and unitStar.
  CTKMarkupGridLength(double dValue = 0, int nUnit = 1) : m_dValue(dValue), m_nUnit(nUnit) {}
  CTKMarkupObject* ConvertFrom(CTKMarkupBuilder* pBuilder, CTKMarkupObject* pValue) override;
  BOOL IsEqual(const CTKMarkupObject* pOther) const override;
  // Read it together with m_nUnit: the same 2 is two pixels or a double share of the remaining
  // space.
  double m_dValue;
  int m_nUnit;
};

class CTKMarkupDefinitionBase : public CTKMarkupObject {
  TK_DECLARE_MARKUPCLASS(CTKMarkupDefinitionBase)
 public:
  // Layout kinds, combined into a cell's column and row kinds.
  enum { kindPixel = 1, kindAuto = 2, kindStar = 4 };
  // Tells the shared methods whether to use the width or the height properties. The default suits
  // rows; the column definition's constructor sets it to TRUE.
  BOOL m_bColumn = FALSE;
  // The user's size, minimum and maximum (width ones for a column).
  const CTKMarkupGridLength* GetUserSize() const;
  int GetUserMinSize() const;
  int GetUserMaxSize() const;
  // Raises the minimum size to the value (truncated, saturated).
  void UpdateMinSize(double dValue) {
    // The value only grows, so the order in which cells report does not matter. With a minimum of
    // 40, a need of 57.9 is truncated to 57 and raises it to 57; a later 50.2 becomes 50 and
    // changes nothing.
    int n = MarkupTruncate(dValue);
    if (n > m_nMinSize) m_nMinSize = n;
  }
  // The minimum size for Auto, else max(minimum, measure size).
  double GetPreferredSize() const;
  // Layout fields, valid during one measure and the arrange after it.
  int m_nMinSize = 0;
  // Holds one of the kind bits, which can be joined with OR: a cell over a pixel and an Auto
  // column has 1 | 2 = 3. Do not mix these with the units of CTKMarkupGridLength, where 2 means
  // star and not Auto.
  int m_nLayoutKind = 0;
  // A double because star shares are rarely whole: 100 pixels over three equal stars give 33.33
  // each. The final offset is a whole pixel.
  double m_dMeasureSize = 0;
  double m_dScratch = 0;
  int m_nFinalOffset = 0;
};

class CTKMarkupColumnDefinition : public CTKMarkupDefinitionBase {
  TK_DECLARE_MARKUPCLASS(CTKMarkupColumnDefinition)
 public:
  // Runs after the base has set the flag to FALSE. The row definition needs no such constructor.
  CTKMarkupColumnDefinition() { m_bColumn = TRUE; }
  static void RegisterMarkupDependencyProperties();
  // Definitions are not elements, so they have their own width and limit properties and share none
  // with CTKMarkupFrameworkElement.
  static CTKMarkupDependencyProperty* m_pWidthProperty;
  static CTKMarkupDependencyProperty* m_pMinWidthProperty;
  static CTKMarkupDependencyProperty* m_pMaxWidthProperty;
};

class CTKMarkupRowDefinition : public CTKMarkupDefinitionBase {
  TK_DECLARE_MARKUPCLASS(CTKMarkupRowDefinition)
 public:
  static void RegisterMarkupDependencyProperties();
  static CTKMarkupDependencyProperty* m_pHeightProperty;
  static CTKMarkupDependencyProperty* m_pMinHeightProperty;
  static CTKMarkupDependencyProperty* m_pMaxHeightProperty;
};

// The common type of row and column lists. The grid's working pointers have this type, so the same
// code can handle either direction.
class CTKMarkupDefinitionCollection : public CTKMarkupCollection {
  TK_DECLARE_MARKUPCLASS(CTKMarkupDefinitionCollection)
 public:
  CTKMarkupDefinitionCollection();
};

class CTKMarkupRowDefinitionCollection : public CTKMarkupDefinitionCollection {
  TK_DECLARE_MARKUPCLASS(CTKMarkupRowDefinitionCollection)
 public:
  CTKMarkupRowDefinitionCollection();
};

class CTKMarkupColumnDefinitionCollection : public CTKMarkupDefinitionCollection {
  TK_DECLARE_MARKUPCLASS(CTKMarkupColumnDefinitionCollection)
 public:
  CTKMarkupColumnDefinitionCollection();
};

class CTKMarkupGrid : public CTKMarkupPanel {
  TK_DECLARE_MARKUPCLASS(CTKMarkupGrid)
 public:
  CTKMarkupGrid();
  ~CTKMarkupGrid() override;
  static void RegisterMarkupDependencyProperties();
  void SetPropertyObject(CTKMarkupBuilder* pBuilder, CTKMarkupDependencyProperty* pProperty,
                         CTKMarkupObject* pValue) override;
  SIZE MeasureOverride(CTKMarkupDrawingContext* pDC, int cx, int cy) override;
  SIZE ArrangeOverride(int cx, int cy) override;
  CTKMarkupRowDefinitionCollection* GetRowDefinitions() const { return m_pRowDefinitions; }
  CTKMarkupColumnDefinitionCollection* GetColumnDefinitions() const { return m_pColumnDefinitions; }
  static CTKMarkupDependencyProperty* m_pColumnDefinitionsProperty;
  static CTKMarkupDependencyProperty* m_pRowDefinitionsProperty;
  // This and the next three describe the place of a child in the grid, while the two definition
  // properties above describe the grid itself.
  static CTKMarkupDependencyProperty* m_pColumnProperty;
  static CTKMarkupDependencyProperty* m_pRowProperty;
  static CTKMarkupDependencyProperty* m_pColumnSpanProperty;
  static CTKMarkupDependencyProperty* m_pRowSpanProperty;

  // A spanning child's need, spread over its definitions after a group.
  struct SPANKEY {
    // A child that starts in column 1, spans two columns and needs 90 pixels gives count 2, start
    // 1, column flag 1 and size 90.
    int nCount;
    int nStart;
    int bColumn;
    int nSize;
  };

 private:
  struct CellRecord {
    // The kinds are the joined kind bits of all definitions the cell covers. nNext chains the
    // cells of a group by index; indexes stay valid when the vector reallocates, which pointers
    // would not. If a group's head is 2, record 2 names 5 and record 5 holds kNoCell, the group is
    // cells 2 and 5.
    int nColumn, nRow, nColumnSpan, nRowSpan, nColumnKinds, nRowKinds, nNext;
  };
  // The largest int marks the end of a chain. Zero could not serve, because it is the index of the
  // first cell.
  static constexpr int kNoCell = 2147483647;
  void PrepareDefinitionLists();
  // The definitions carry the measured sizes on to the arrange, so the working lists must not be
  // released before that pass has read them.
  void ReleaseWorkingLists();
  // Needs the working lists in place, because the kinds in a record come from the definitions that
  // the cell covers.
  void BuildCellRecords();
  void MeasureGridCell(CTKMarkupDrawingContext* pDC, int nCell, BOOL bUnboundedHeight);
  // nGroup indexes m_nGroupHeads, so it must be 0 to 3. An empty group has kNoCell as its head and
  // gives nothing to measure.
  void MeasureCellGroup(CTKMarkupDrawingContext* pDC, int nGroup, BOOL bIgnoreWidths, BOOL bUnboundedHeight);

  CTKMarkupRowDefinitionCollection* m_pRowDefinitions;
  CTKMarkupColumnDefinitionCollection* m_pColumnDefinitions;
  // Separate from the lists that the getters return, and null while no layout has prepared them.
  CTKMarkupDefinitionCollection* m_pWorkingColumns = nullptr;
  CTKMarkupDefinitionCollection* m_pWorkingRows = nullptr;
  std::vector<CellRecord> m_cells;
  // All four values are written out because C++ fills missing ones with 0, and 0 would name the
  // first cell instead of an empty group.
  int m_nGroupHeads[4] = {kNoCell, kNoCell, kNoCell, kNoCell};
  BOOL m_bHasStarColumns = FALSE;
  BOOL m_bHasStarRows = FALSE;
  BOOL m_bGroup3InAutoRow = FALSE;
};

// ---- classes registered now, specified with the drawing layer ------------------------------------------------

struct TKMARKUPSTROKE;

// Shapes: simple vector figures with a fill and a stroke. Their size comes
// from their own coordinates, from Width/Height and alignment, or from Stretch.
class CTKMarkupShape : public CTKMarkupFrameworkElement {
  // Gives the shapes their common fill and stroke but no MeasureOverride or OnRender. A new shape
  // has to supply both, or it asks for 0 by 0 and draws nothing.
  TK_DECLARE_MARKUPCLASS(CTKMarkupShape)
 public:
  static void RegisterMarkupDependencyProperties();
  // The stroke as the drawing context takes it: thickness 1 when unset,
  // 0 without a Stroke brush.
  void GetStroke(TKMARKUPSTROKE* pStroke) const;
  CTKMarkupBrush* GetFill() const;
  BOOL IsStretched() const;
  static CTKMarkupDependencyProperty* m_pFillProperty;
  static CTKMarkupDependencyProperty* m_pStrokeProperty;
  static CTKMarkupDependencyProperty* m_pStrokeThicknessProperty;
  static CTKMarkupDependencyProperty* m_pStretchProperty;
  static CTKMarkupDependencyProperty* m_pStrokeDashArrayProperty;
  static CTKMarkupDependencyProperty* m_pStrokeStartLineCapProperty;
  static CTKMarkupDependencyProperty* m_pStrokeEndLineCapProperty;
  static CTKMarkupDependencyProperty* m_pStrokeLineJoinProperty;
};

// Integer points ("0,0 10,10 20,0") with their bounds.
class CTKMarkupPointCollection : public CTKMarkupObject {
  TK_DECLARE_MARKUPCLASS(CTKMarkupPointCollection)
 public:
  CTKMarkupObject* ConvertFrom(CTKMarkupBuilder* pBuilder, CTKMarkupObject* pValue) override;
  // A reference to the member, not a copy: do not hold it across a call of SetPoints or beyond the
  // life of the collection.
  const std::vector<POINT>& GetPoints() const { return m_points; }
  const RECT& GetBounds() const { return m_rcBounds; }
  void SetPoints(std::vector<POINT> points);

 private:
  std::vector<POINT> m_points;
  // Stored so that readers need not scan the points, and therefore to be renewed whenever they
  // change. The points "0,0 10,10 20,0" span 0 to 20 across and 0 to 10 down.
  RECT m_rcBounds{0, 0, 0, 0};
};

class CTKMarkupPolygon : public CTKMarkupShape {
  TK_DECLARE_MARKUPCLASS(CTKMarkupPolygon)
 public:
  static void RegisterMarkupDependencyProperties();
  SIZE MeasureOverride(CTKMarkupDrawingContext* pDC, int cx, int cy) override;
  void OnRender(CTKMarkupDrawingContext* pDC) override;
  static CTKMarkupDependencyProperty* m_pPointsProperty;
};
class CTKMarkupPolyline : public CTKMarkupShape {
  TK_DECLARE_MARKUPCLASS(CTKMarkupPolyline)
 public:
  static void RegisterMarkupDependencyProperties();
  SIZE MeasureOverride(CTKMarkupDrawingContext* pDC, int cx, int cy) override;
  void OnRender(CTKMarkupDrawingContext* pDC) override;
  // A descriptor separate from the polygon's of the same name; each class has to read its points
  // through its own.
  static CTKMarkupDependencyProperty* m_pPointsProperty;
};
class CTKMarkupRectangle : public CTKMarkupShape {
  TK_DECLARE_MARKUPCLASS(CTKMarkupRectangle)
 public:
  static void RegisterMarkupDependencyProperties();
  SIZE MeasureOverride(CTKMarkupDrawingContext* pDC, int cx, int cy) override;
  void OnRender(CTKMarkupDrawingContext* pDC) override;
  static CTKMarkupDependencyProperty* m_pRadiusXProperty;
  static CTKMarkupDependencyProperty* m_pRadiusYProperty;
};
class CTKMarkupEllipse : public CTKMarkupShape {
  TK_DECLARE_MARKUPCLASS(CTKMarkupEllipse)
 public:
  SIZE MeasureOverride(CTKMarkupDrawingContext* pDC, int cx, int cy) override;
  void OnRender(CTKMarkupDrawingContext* pDC) override;
  // An ellipse does not fill its box: a point near a corner can lie inside the rectangle and still
  // outside the figure, so the default that claims every point will not do.
  CTKMarkupInputElement* HitTestCore(int x, int y) override;
};
class CTKMarkupLine : public CTKMarkupShape {
  TK_DECLARE_MARKUPCLASS(CTKMarkupLine)
 public:
  static void RegisterMarkupDependencyProperties();
  SIZE MeasureOverride(CTKMarkupDrawingContext* pDC, int cx, int cy) override;
  void OnRender(CTKMarkupDrawingContext* pDC) override;
  // A slanted line leaves most of its box empty, so the hit has to depend on the end points as
  // drawn, which GetDrawnPoints supplies.
  CTKMarkupInputElement* HitTestCore(int x, int y) override;
  // The end points as drawn: mapped onto the render box when stretched.
  void GetDrawnPoints(int& x1, int& y1, int& x2, int& y2) const;
  static CTKMarkupDependencyProperty* m_pX1Property;
  static CTKMarkupDependencyProperty* m_pY1Property;
  static CTKMarkupDependencyProperty* m_pX2Property;
  static CTKMarkupDependencyProperty* m_pY2Property;
};
class CTKMarkupPath : public CTKMarkupShape {
  TK_DECLARE_MARKUPCLASS(CTKMarkupPath)
 public:
  static void RegisterMarkupDependencyProperties();
  SIZE MeasureOverride(CTKMarkupDrawingContext* pDC, int cx, int cy) override;
  void OnRender(CTKMarkupDrawingContext* pDC) override;
  static CTKMarkupDependencyProperty* m_pDataProperty;
};
class CTKImageManager;
class CTKImageManagerIcon;

// A picture from a file ("file://"), a resource ("res://name" or "res://#12")
// or an icon id of the context's image manager, sized by Stretch.
class CTKMarkupImage : public CTKMarkupFrameworkElement {
  TK_DECLARE_MARKUPCLASS(CTKMarkupImage)
 public:
  // Declared here and defined elsewhere because the image manager and icon are only forward
  // declared in this header, while letting go of the references needs their full types.
  ~CTKMarkupImage() override;
  static void RegisterMarkupDependencyProperties();
  void LoadSource(int nWidth);
  // Being const, it cannot load the picture; LoadSource must have run before the size can reflect
  // the real image.
  SIZE GetImageSize(int cx, int cy) const;
  SIZE MeasureOverride(CTKMarkupDrawingContext* pDC, int cx, int cy) override;
  // Returns the size of the picture for the space offered, not the space itself, so the element
  // can end up smaller than its slot.
  SIZE ArrangeOverride(int cx, int cy) override { return GetImageSize(cx, cy); }
  void OnRender(CTKMarkupDrawingContext* pDC) override;
  // Returns a plain pointer while the element keeps its reference; it is null as long as no icon
  // is held.
  CTKImageManagerIcon* GetIcon() const { return m_pIcon.Get(); }
  static CTKMarkupDependencyProperty* m_pSourceProperty;
  static CTKMarkupDependencyProperty* m_pStretchProperty;

 private:
  void ReleasePicture();
  // Declared before the icon on purpose of order: members are destroyed in reverse, so the icon is
  // released first and the manager is still referenced at that moment.
  CTKRefPtr<CTKImageManager> m_pImageManager;
  CTKRefPtr<CTKImageManagerIcon> m_pIcon;
};
// The scroll viewer and its bars are in markupscrollviewer.h.
