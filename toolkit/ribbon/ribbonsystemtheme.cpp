/*
 * Paints the ribbon in the system colours, from markup templates for the larger shapes and plain
 * GDI calls for arrows, lines and small glyphs. The drawing methods choose a template by state and
 * hand its id to Render, which parses the text at first use and keeps the result for later paints.
 * RefreshMetrics drops the parsed templates and reads the colours again, so it has to run after a
 * change of system colours. Replacement texts are held in one table shared by all instances of the
 * theme. Contextual tabs and captions under desktop composition are left to the base class.
 */
#include "toolkit/ribbon/ribbonsystemtheme.h"

#include <algorithm>

#include "platform/framework/afxgdi.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/framehook.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/markup/markupcontext.h"
#include "toolkit/markup/markupinput.h"
#include "toolkit/ribbon/ribbonbar.h"
#include "toolkit/ribbon/ribbongroup.h"
#include "toolkit/ribbon/ribbongroups.h"
#include "toolkit/ribbon/ribbonquickaccess.h"
#include "toolkit/ribbon/ribbontab.h"
#include "toolkit/tabmanager/tabpaintmanager.h"
#include "toolkit/themes/framepaintmanager.h"
#include "toolkit/themes/paintmanager.h"

namespace {

// Indexed by TKRibbonSystemTemplate.
const char16_t* const kTemplates[] = {
    // GroupsBackground
    u"<Grid><Border><Border.Background><LinearGradientBrush StartPoint='0,0' EndPoint='0,1'>    <GradientStop Offset='0' Color='#00FFFFFF'/>    <GradientStop Offset='1.5' Color='{x:Static SystemColors.ControlDarkColor}'/></LinearGradientBrush></Border.Background></Border><Border Margin='1, 0, 1, 2' CornerRadius = '3' BorderThickness='1'><Border.Background><LinearGradientBrush StartPoint='0,0' EndPoint='0,1'>    <GradientStop Offset='0' Color='{x:Static SystemColors.ControlLightLightColor}'/>    <GradientStop Offset='0.2' Color='{x:Static SystemColors.ControlColor}'/></LinearGradientBrush></Border.Background><Border.BorderBrush><LinearGradientBrush StartPoint='0,0' EndPoint='0,1'>    <GradientStop Offset='0' Color='{x:Static SystemColors.ControlDarkColor}'/>    <GradientStop Offset='0.6' Color='{x:Static SystemColors.ControlDarkColor}'/>    <GradientStop Offset='1.2' Color='{x:Static SystemColors.ControlDarkDarkColor}'/></LinearGradientBrush></Border.BorderBrush></Border><Border Margin='2, 1, 2, 3' CornerRadius = '3' BorderThickness='1, 1, 1, 1'> <Border.BorderBrush><LinearGradientBrush StartPoint='0,0' EndPoint='0,1'>    <GradientStop Offset='0' Color='#00FFFFFF'/>    <GradientStop Offset='0.2' Color='#00FFFFFF'/>    <GradientStop Offset='1' Color='#6FFFFFFF'/></LinearGradientBrush></Border.BorderBrush></Border></Grid>",
    // TabFocused
    u"<Grid Margin = '0, 0, 0, 0' ClipToBounds='True'><Border Margin = '2, 2, 2, -2' BorderThickness='1' CornerRadius = '3' BorderBrush='{x:Static SystemColors.HighlightBrush}'><Border.Background><LinearGradientBrush StartPoint='0,0' EndPoint='0,1'>    <GradientStop Offset='0.2' Color='{x:Static SystemColors.ControlLightLightColor}'/>    <GradientStop Offset='1.3' Color='{x:Static SystemColors.HighlightColor}'/></LinearGradientBrush></Border.Background></Border><Border Margin='3, 3, 3, -2' CornerRadius = '2' BorderThickness='1' BorderBrush='{x:Static SystemColors.ControlLightLightBrush}'/></Grid>",
    // TabSelectedHot
    u"<Grid Margin = '0, 0, 0, 0' ClipToBounds='True'><Border Margin = '2, 2, 2, -2' BorderThickness='1' CornerRadius = '3' BorderBrush='{x:Static SystemColors.ControlDarkBrush}'><Border.Background><LinearGradientBrush StartPoint='0,0' EndPoint='0,1'>    <GradientStop Offset='0.2' Color='{x:Static SystemColors.ControlLightLightColor}'/>    <GradientStop Offset='1.3' Color='{x:Static SystemColors.ControlColor}'/></LinearGradientBrush></Border.Background></Border><Border Margin='3, 3, 3, -2' CornerRadius = '2' BorderThickness='1' BorderBrush='{x:Static SystemColors.ControlLightLightBrush}'/><Border Margin = '1, 1, 1, -3' BorderThickness='3' CornerRadius = '3'><Border.BorderBrush><LinearGradientBrush StartPoint='0,0' EndPoint='0,1'>    <GradientStop Offset='-0.2' Color='Transparent'/>    <GradientStop Offset='2' Color='{x:Static SystemColors.HighlightColor}'/></LinearGradientBrush></Border.BorderBrush></Border></Grid>",
    // TabSelected
    u"<Grid Margin = '0, 0, 0, 0' ClipToBounds='True'><Border Margin = '2, 2, 2, -2' BorderThickness='1' CornerRadius = '3' BorderBrush='{x:Static SystemColors.ControlDarkBrush}'><Border.Background><LinearGradientBrush StartPoint='0,0' EndPoint='0,1'>    <GradientStop Offset='0.2' Color='{x:Static SystemColors.ControlLightLightColor}'/>    <GradientStop Offset='1.3' Color='{x:Static SystemColors.ControlColor}'/></LinearGradientBrush></Border.Background></Border><Border Margin='3, 3, 3, -2' CornerRadius = '2' BorderThickness='1' BorderBrush='{x:Static SystemColors.ControlLightLightBrush}'/></Grid>",
    // TabHot
    u"<Grid Margin = '0, 0, 0, 0' ClipToBounds='True'><Border Margin = '2, 2, 2, -2' BorderThickness='1' CornerRadius = '3' BorderBrush='{x:Static SystemColors.ControlDarkBrush}'><Border.Background><LinearGradientBrush StartPoint='0,0' EndPoint='0,1'>    <GradientStop Offset='0.2' Color='Transparent'/>    <GradientStop Offset='1.3' Color='{x:Static SystemColors.ControlDarkColor}'/></LinearGradientBrush></Border.Background></Border><Border Margin='3, 3, 3, -2' CornerRadius = '2' BorderThickness='1' BorderBrush='#A0FFFFFF'/></Grid>",
    // GroupHighlighted
    u"<Grid><Border Margin='1, 1, 0, 0' CornerRadius = '2' BorderThickness='1' BorderBrush='{x:Static SystemColors.ControlLightLightBrush}'/><Border Margin='1, 1, 2, 2' CornerRadius = '2' BorderThickness='1' BorderBrush='{x:Static SystemColors.ControlLightLightBrush}'/><Border Margin='0, 0, 1, 1' Background='#5FFFFFFF' CornerRadius = '2' BorderThickness='1' BorderBrush='{x:Static SystemColors.ControlDarkBrush}'/></Grid>",
    // GroupHighlightedCaption
    u"<Grid><Border Margin='1, 0, 2, 2'><Border.Background><LinearGradientBrush StartPoint='0,-0.4' EndPoint='0,1'>    <GradientStop Offset='0' Color='{x:Static SystemColors.ControlColor}'/>    <GradientStop Offset='1' Color='{x:Static SystemColors.ControlDarkColor}'/></LinearGradientBrush></Border.Background></Border></Grid>",
    // GroupHighlightedEdge
    u"<Grid><Border Margin='1, 1, 2, 2' CornerRadius = '2' BorderThickness='1' BorderBrush='{x:Static SystemColors.ControlLightLightBrush}'/></Grid>",
    // GroupNormal
    u"<Grid><Border Margin='1, 1, 0, 0' CornerRadius = '2' BorderThickness='1' BorderBrush='{x:Static SystemColors.ControlLightLightBrush}'/><Border Margin='0, 0, 1, 1' CornerRadius = '2' BorderThickness='1' BorderBrush='{x:Static SystemColors.ControlDarkBrush}'/></Grid>",
    // GroupNormalCaption
    u"<Grid><Border Margin='1, 0, 2, 2'><Border.Background><LinearGradientBrush StartPoint='0,-0.2' EndPoint='0,1.2'>    <GradientStop Offset='0' Color='{x:Static SystemColors.ControlColor}'/>    <GradientStop Offset='1' Color='{x:Static SystemColors.ControlDarkColor}'/></LinearGradientBrush></Border.Background></Border></Grid>",
    // GroupPopupPopped
    u"<Grid><Border Margin='1, 1, 2, 2' CornerRadius = '2' BorderThickness='1' BorderBrush='{x:Static SystemColors.ControlLightLightBrush}'/><Border Margin='0, 0, 1, 1' Background='#5FFFFFFF' CornerRadius = '2' BorderThickness='1' BorderBrush='{x:Static SystemColors.ControlDarkBrush}'><Border.Background><LinearGradientBrush StartPoint='0,0' EndPoint='0,1'>    <GradientStop Offset='-0.2' Color='{x:Static SystemColors.ControlDarkColor}'/>    <GradientStop Offset='2' Color='Transparent'/></LinearGradientBrush></Border.Background></Border></Grid>",
    // GroupPopupSelected
    u"<Grid><Border Margin='1, 1, 2, 2' CornerRadius = '2' BorderThickness='1' BorderBrush='{x:Static SystemColors.ControlLightLightBrush}'/><Border Margin='0, 0, 1, 1' Background='#5FFFFFFF' CornerRadius = '2' BorderThickness='1' BorderBrush='{x:Static SystemColors.ControlDarkBrush}'/></Grid>",
    // GroupPopupNormal
    u"<Grid><Border Margin='1, 1, 2, 2' CornerRadius = '2' BorderThickness='1' BorderBrush='{x:Static SystemColors.ControlLightLightBrush}'/><Border Margin='0, 0, 1, 1' CornerRadius = '2' BorderThickness='1' BorderBrush='{x:Static SystemColors.ControlDarkBrush}'/></Grid>",
    // CaptionActive
    u"<Border BorderThickness='0,0,0,1' BorderBrush='{x:Static SystemColors.ActiveCaptionBrush}'><Border.Background><LinearGradientBrush StartPoint='0,0' EndPoint='0,1'>    <GradientStop Offset='0' Color='{x:Static SystemColors.GradientActiveCaptionColor}'/>    <GradientStop Offset='0.2' Color='{x:Static SystemColors.ActiveCaptionColor}'/>    <GradientStop Offset='1.5' Color='{x:Static SystemColors.GradientActiveCaptionColor}'/></LinearGradientBrush></Border.Background></Border>",
    // CaptionInactive
    u"<Border BorderThickness='0,0,0,1' BorderBrush='{x:Static SystemColors.InactiveCaptionBrush}'><Border.Background><LinearGradientBrush StartPoint='0,0' EndPoint='0,1'>    <GradientStop Offset='0' Color='{x:Static SystemColors.GradientInactiveCaptionColor}'/>    <GradientStop Offset='0.2' Color='{x:Static SystemColors.InactiveCaptionColor}'/>    <GradientStop Offset='1.5' Color='{x:Static SystemColors.GradientInactiveCaptionColor}'/></LinearGradientBrush></Border.Background></Border>",
    // ScrollLeft
    u"<Grid ClipToBounds='True' Background='{x:Static SystemColors.ControlBrush}' Margin='0, 0, 0, 2'><Border Margin='1, 0, -3, 0' Background='{x:Static SystemColors.ControlBrush}' BorderThickness='1' CornerRadius='3' BorderBrush='{x:Static SystemColors.ControlDarkBrush}'/><Border Margin='1, 0, 0, 0' BorderThickness='0, 0, 1, 0' BorderBrush='{x:Static SystemColors.ControlDarkBrush}'/></Grid>",
    // ScrollRight
    u"<Grid ClipToBounds='True' Background='{x:Static SystemColors.ControlBrush}' Margin='0, 0, 0, 2'><Border Margin='-3, 0, 1, 0' Background='{x:Static SystemColors.ControlBrush}' BorderThickness='1' CornerRadius='3' BorderBrush='{x:Static SystemColors.ControlDarkBrush}'/><Border Margin='0, 0, 1, 0' BorderThickness='1, 0, 0, 0' BorderBrush='{x:Static SystemColors.ControlDarkBrush}'/></Grid>",
    // SystemButtonPopped
    u"<Grid Margin='0, 2, 0, 0'><Ellipse Width='38' Height='38' Margin='0, 0, -1, -1'><Ellipse.Fill><LinearGradientBrush StartPoint='1, 1' EndPoint='0,0'><GradientStop Offset='0' Color='#32000000' /><GradientStop Offset='0.95' Color='#01000000' /><GradientStop Offset='1' Color='Transparent' /></LinearGradientBrush></Ellipse.Fill>         </Ellipse>          <Ellipse Width='37' Height='37'><Ellipse.Fill><SolidColorBrush Color='{x:Static SystemColors.HighlightColor}' /></Ellipse.Fill>         </Ellipse><Ellipse Width='37' Height='37' StrokeThickness='1'><Ellipse.Fill><LinearGradientBrush StartPoint='0, 0' EndPoint='0, 1'><GradientStop Offset='0' Color='#FEFFFFFF' /><GradientStop Offset='0.25' Color='#AAFFFFFF' /><GradientStop Offset='0.5' Color='#55FFFFFF' /><GradientStop Offset='0.5' Color='#00FFFFFF' /><GradientStop Offset='1' Color='#66FFFFFF' /></LinearGradientBrush></Ellipse.Fill><Ellipse.Stroke><LinearGradientBrush StartPoint='0,0' EndPoint='0,1'><GradientStop Offset='0' Color='{x:Static SystemColors.ControlDarkColor}' /><GradientStop Offset='0.5' Color='{x:Static SystemColors.ControlDarkColor}' /><GradientStop Offset='1' Color='{x:Static SystemColors.ControlDarkColor}' /></LinearGradientBrush></Ellipse.Stroke></Ellipse>      <Ellipse Width='35' Height='35' StrokeThickness='1'><Ellipse.Stroke><LinearGradientBrush StartPoint='0,0' EndPoint='1,1'><GradientStop Offset='0' Color='#55E1E7EF' /><GradientStop Offset='0.5' Color='#55BCC8DB' /><GradientStop Offset='1' Color='#55FFFFFF' /></LinearGradientBrush></Ellipse.Stroke></Ellipse></Grid>",
    // SystemButtonSelected
    u"<Grid Margin='0, 2, 0, 0'><Ellipse Width='38' Height='38' Margin='0, 0, -1, -1'><Ellipse.Fill><LinearGradientBrush StartPoint='1, 1' EndPoint='0,0'><GradientStop Offset='0' Color='#32000000' /><GradientStop Offset='0.95' Color='#01000000' /><GradientStop Offset='1' Color='Transparent' /></LinearGradientBrush></Ellipse.Fill>         </Ellipse>          <Ellipse Width='37' Height='37'><Ellipse.Fill><LinearGradientBrush StartPoint='0, 0' EndPoint='0,1'><GradientStop Offset='0' Color='{x:Static SystemColors.ControlDarkColor}' /><GradientStop Offset='1' Color='{x:Static SystemColors.HighlightColor}' /></LinearGradientBrush></Ellipse.Fill>         </Ellipse><Ellipse Width='37' Height='37' StrokeThickness='1'><Ellipse.Fill><LinearGradientBrush StartPoint='0, 0' EndPoint='0, 1'><GradientStop Offset='0' Color='#FEFFFFFF' /><GradientStop Offset='0.25' Color='#AAFFFFFF' /><GradientStop Offset='0.5' Color='#55FFFFFF' /><GradientStop Offset='0.5' Color='#00FFFFFF' /><GradientStop Offset='1' Color='#66FFFFFF' /></LinearGradientBrush></Ellipse.Fill><Ellipse.Stroke><LinearGradientBrush StartPoint='0,0' EndPoint='0,1'><GradientStop Offset='0' Color='{x:Static SystemColors.ControlDarkColor}' /><GradientStop Offset='0.5' Color='{x:Static SystemColors.ControlDarkColor}' /><GradientStop Offset='1' Color='{x:Static SystemColors.ControlDarkColor}' /></LinearGradientBrush></Ellipse.Stroke></Ellipse>      <Ellipse Width='35' Height='35' StrokeThickness='1'><Ellipse.Stroke><LinearGradientBrush StartPoint='0,0' EndPoint='1,1'><GradientStop Offset='0' Color='#55E1E7EF' /><GradientStop Offset='0.5' Color='#55BCC8DB' /><GradientStop Offset='1' Color='#55FFFFFF' /></LinearGradientBrush></Ellipse.Stroke></Ellipse></Grid>",
    // SystemButtonNormal
    u"<Grid Margin='0, 2, 0, 0'><Ellipse Width='38' Height='38' Margin='0, 0, -1, -1'><Ellipse.Fill><LinearGradientBrush StartPoint='1, 1' EndPoint='0,0'><GradientStop Offset='0' Color='#32000000' /><GradientStop Offset='0.95' Color='#01000000' /><GradientStop Offset='1' Color='Transparent' /></LinearGradientBrush></Ellipse.Fill>         </Ellipse>          <Ellipse Width='37' Height='37'><Ellipse.Fill><SolidColorBrush Color='{x:Static SystemColors.ControlDarkColor}' /></Ellipse.Fill>         </Ellipse><Ellipse Width='37' Height='37' StrokeThickness='1'><Ellipse.Fill><LinearGradientBrush StartPoint='0, 0' EndPoint='0, 1'><GradientStop Offset='0' Color='#FEFFFFFF' /><GradientStop Offset='0.25' Color='#AAFFFFFF' /><GradientStop Offset='0.5' Color='#55FFFFFF' /><GradientStop Offset='0.5' Color='#00FFFFFF' /><GradientStop Offset='1' Color='#66FFFFFF' /></LinearGradientBrush></Ellipse.Fill><Ellipse.Stroke><LinearGradientBrush StartPoint='0,0' EndPoint='0,1'><GradientStop Offset='0' Color='{x:Static SystemColors.ControlDarkColor}' /><GradientStop Offset='0.5' Color='{x:Static SystemColors.ControlDarkColor}' /><GradientStop Offset='1' Color='{x:Static SystemColors.ControlDarkColor}' /></LinearGradientBrush></Ellipse.Stroke></Ellipse>      <Ellipse Width='35' Height='35' StrokeThickness='1'><Ellipse.Stroke><LinearGradientBrush StartPoint='0,0' EndPoint='1,1'><GradientStop Offset='0' Color='#E1E7EF' /><GradientStop Offset='0.5' Color='#BCC8DB' /><GradientStop Offset='1' Color='#FFFFFF' /></LinearGradientBrush></Ellipse.Stroke></Ellipse></Grid>",
    // SystemPopupBar
    u"<Grid><Border BorderThickness='1' BorderBrush='{x:Static SystemColors.ControlDarkBrush}' Background='{x:Static SystemColors.WindowBrush}'/><Border Margin='1' BorderThickness='5, 17, 5, 28' BorderBrush='{x:Static SystemColors.ControlBrush}'/><Border Margin='1, 1, 1, 0' Height = '10' VerticalAlignment='Top'><Border.Background><LinearGradientBrush StartPoint='0,0' EndPoint='0,1'>    <GradientStop Offset='0' Color='{x:Static SystemColors.ControlLightLightColor}'/>    <GradientStop Offset='1' Color='{x:Static SystemColors.ControlColor}'/></LinearGradientBrush></Border.Background></Border><Border Margin='5, 17, 5, 28' BorderThickness='1' BorderBrush='{x:Static SystemColors.ControlDarkBrush}' /><Border Margin='4, 16, 4, 27' BorderThickness='1' BorderBrush='{x:Static SystemColors.ControlLightLightBrush}' /><Border Margin='1, 0, 1, 1' Height = '26' VerticalAlignment='Bottom'><Border.Background><LinearGradientBrush StartPoint='0,0' EndPoint='0,1'>    <GradientStop Offset='0' Color='{x:Static SystemColors.ControlColor}'/>    <GradientStop Offset='1' Color='{x:Static SystemColors.ControlDarkColor}'/></LinearGradientBrush></Border.Background></Border></Grid>",
    // SystemPopupButtonSelected
    u"<Grid><Border BorderThickness='1' CornerRadius='2' BorderBrush='{x:Static SystemColors.ControlDarkBrush}'><Border.Background><LinearGradientBrush StartPoint='0,0' EndPoint='0,1'>    <GradientStop Offset='0' Color='{x:Static SystemColors.ControlColor}'/>    <GradientStop Offset='1' Color='{x:Static SystemColors.ControlColor}'/></LinearGradientBrush></Border.Background></Border></Grid>",
    // SystemPopupButtonNormal
    u"<Grid><Border BorderThickness='1' CornerRadius='2' BorderBrush='{x:Static SystemColors.ControlDarkBrush}'><Border.Background><LinearGradientBrush StartPoint='0,0' EndPoint='0,1'>    <GradientStop Offset='0' Color='{x:Static SystemColors.ControlLightLightColor}'/>    <GradientStop Offset='1' Color='{x:Static SystemColors.ControlColor}'/></LinearGradientBrush></Border.Background></Border></Grid>",
    // GroupingSingle
    u"<Grid><Border BorderThickness='1' CornerRadius='2' BorderBrush='{x:Static SystemColors.ControlDarkBrush}'><Border.Background><LinearGradientBrush StartPoint='0,0' EndPoint='0,1'>    <GradientStop Offset='0' Color='{x:Static SystemColors.ControlLightLightColor}'/>    <GradientStop Offset='1' Color='{x:Static SystemColors.ControlColor}'/></LinearGradientBrush></Border.Background></Border></Grid>",
    // GroupingFirst
    u"<Grid ClipToBounds='True'><Border Margin='0, 0, -2, 0' BorderThickness='1' CornerRadius='2' BorderBrush='{x:Static SystemColors.ControlDarkBrush}'><Border.Background><LinearGradientBrush StartPoint='0,0' EndPoint='0,1'>    <GradientStop Offset='0' Color='{x:Static SystemColors.ControlLightLightColor}'/>    <GradientStop Offset='1' Color='{x:Static SystemColors.ControlColor}'/></LinearGradientBrush></Border.Background></Border><Rectangle Width='1' Stretch='Fill' Fill = '{x:Static SystemColors.ControlDarkBrush}' HorizontalAlignment='Right' /> </Grid>",
    // GroupingLast
    u"<Grid ClipToBounds='True'><Border Margin='-2, 0, 0, 0' BorderThickness='1' CornerRadius='2' BorderBrush='{x:Static SystemColors.ControlDarkBrush}'><Border.Background><LinearGradientBrush StartPoint='0,0' EndPoint='0,1'>    <GradientStop Offset='0' Color='{x:Static SystemColors.ControlLightLightColor}'/>    <GradientStop Offset='1' Color='{x:Static SystemColors.ControlColor}'/></LinearGradientBrush></Border.Background></Border></Grid>",
    // GroupingMiddle
    u"<Grid ClipToBounds='True'><Border Margin='-2, 0, -2, 0' BorderThickness='1' CornerRadius='2' BorderBrush='{x:Static SystemColors.ControlDarkBrush}'><Border.Background><LinearGradientBrush StartPoint='0,0' EndPoint='0,1'>    <GradientStop Offset='0' Color='{x:Static SystemColors.ControlLightLightColor}'/>    <GradientStop Offset='1' Color='{x:Static SystemColors.ControlColor}'/></LinearGradientBrush></Border.Background></Border><Rectangle Width='1' Stretch='Fill' Fill = '{x:Static SystemColors.ControlDarkBrush}' HorizontalAlignment='Right' /></Grid>",
};
// Checks the number of templates only, not their order: a new text must stand at the position of
// its enumerator, or the wrong shape is drawn without any error.
static_assert(std::size(kTemplates) == static_cast<size_t>(TKRibbonSystemTemplate::Count));

// The soft shape behind a quick-access toolbar in the caption row; filled
// in with the toolbar's size at each drawing.
constexpr const char16_t* kQuickAccessPath =
    u"<Path Data='M0 0 S %i %i %i %i L %i %i S %i %i %i %i l 0 0 S  %i %i %i %i Z' Stroke='#22FFFFFF' StrokeThickness='2' Fill='#44FFFFFF' ></Path>";

// Group captions: centred on one line, end ellipsis, no prefix processing.
constexpr UINT kGroupCaptionFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
constexpr int kGroupSpacing = 2;
// The dialog launcher's size, and the reduced group button's least width.
constexpr int kOptionButtonWidth = 15;
constexpr int kOptionButtonHeight = 14;
// A lower limit only: a taller control height or a longer caption makes the button wider.
constexpr int kGroupPopupMinWidth = 42;

// Stores the colour as it is at the time of the call. Nothing here follows later changes of the
// system colours, so RefreshMetrics has to read them again.
void ReadSysColor(CTKPaintManagerColor& clr, int nIndex) { clr.SetStandardValue(::GetSysColor(nIndex)); }

// A filled triangle: three points, pen and brush of one colour.
void FillTriangle(CDC* pDC, const POINT (&pts)[3], COLORREF clr) {
  // The pen has the colour of the fill because Polygon outlines with the current pen; another pen
  // would leave a border in a foreign colour. Both old objects are selected back before the locals
  // are destroyed, since GDI does not delete an object that is still selected in a DC.
  CPen pen(PS_SOLID, 1, clr);
  CBrush brush(clr);
  CPen* pOldPen = pDC->SelectObject(&pen);
  CBrush* pOldBrush = pDC->SelectObject(&brush);
  pDC->Polygon(pts, 3);
  pDC->SelectObject(pOldBrush);
  pDC->SelectObject(pOldPen);
}

// LineTo leaves out the end point, so callers pass one pixel beyond the last they want: from 3,3
// to 7,7 the last pixel set is 6,6.
void Line(CDC* pDC, int x1, int y1, int x2, int y2) {
  pDC->MoveTo(x1, y1);
  pDC->LineTo(x2, y2);
}

}  // namespace

CTKRibbonSystemTheme::CTKRibbonSystemTheme(CTKPaintManager* pTheme) : CTKRibbonPaintManager(pTheme) {
  // If no context can be made, Render and RenderText return at once. The theme then still draws
  // its plain fills, glyphs and texts, but none of the template shapes.
  m_pMarkupContext = MarkupCreateContext(nullptr);
  // The base constructor ran the base's refresh; the system colours now.
  RefreshMetrics();
}

CTKRibbonSystemTheme::~CTKRibbonSystemTheme() {
  // The parsed elements were made in the context, so they are released before it.
  ReleaseTemplates();
  MarkupReleaseContext(m_pMarkupContext);
}

namespace {
// A static inside the function, so it is set up at first use and starts with nulls; a null means
// that the built-in text applies. There is one table for the whole program, so a replacement
// affects each theme object of this class.
std::array<const char16_t*, std::size(kTemplates)>& Overrides() {
  static std::array<const char16_t*, std::size(kTemplates)> overrides{};
  return overrides;
}
}  // namespace

// An id outside the table, such as Count, gives null, which Render treats as a template that
// cannot be parsed. A replacement text wins over the built-in one.
const char16_t* CTKRibbonSystemTheme::GetTemplateText(TKRibbonSystemTemplate id) {
  const auto i = static_cast<size_t>(id);
  if (i >= std::size(kTemplates)) return nullptr;
  return Overrides()[i] ? Overrides()[i] : kTemplates[i];
}

// Only the pointer is kept, so the text must live as long as it is in the table. Null brings the
// built-in text back. A template that has already been parsed keeps its old look until
// RefreshMetrics releases it, so a refresh has to follow for the change to show.
void CTKRibbonSystemTheme::OverrideTemplateText(TKRibbonSystemTemplate id, const char16_t* pszText) {
  const auto i = static_cast<size_t>(id);
  if (i < std::size(kTemplates)) Overrides()[i] = pszText;
}

LPCWSTR CTKRibbonSystemTheme::GetGroupsBackgroundTemplate() {
  return GetTemplateText(TKRibbonSystemTemplate::GroupsBackground);
}

// Focus counts only for a selected tab, and there it wins over the pointer. A tab that is neither
// selected nor under the pointer gets null: it has no background of its own. DrawRibbonTab makes
// the same choice by id, so the two have to be changed together.
LPCWSTR CTKRibbonSystemTheme::GetTabTemplate(BOOL bSelected, BOOL bHot, BOOL bFocused) {
  if (bSelected)
    return GetTemplateText(bFocused ? TKRibbonSystemTemplate::TabFocused
                           : bHot   ? TKRibbonSystemTemplate::TabSelectedHot
                                    : TKRibbonSystemTemplate::TabSelected);
  return bHot ? GetTemplateText(TKRibbonSystemTemplate::TabHot) : nullptr;
}

LPCWSTR CTKRibbonSystemTheme::GetGroupFrameTemplate(BOOL bHighlighted) {
  return GetTemplateText(bHighlighted ? TKRibbonSystemTemplate::GroupHighlighted : TKRibbonSystemTemplate::GroupNormal);
}

LPCWSTR CTKRibbonSystemTheme::GetGroupCaptionTemplate(BOOL bHighlighted) {
  return GetTemplateText(bHighlighted ? TKRibbonSystemTemplate::GroupHighlightedCaption
                                      : TKRibbonSystemTemplate::GroupNormalCaption);
}

// Goes on top of the highlighted frame and its caption strip; DrawGroup shows the order.
LPCWSTR CTKRibbonSystemTheme::GetGroupHighlightEdgeTemplate() {
  return GetTemplateText(TKRibbonSystemTemplate::GroupHighlightedEdge);
}

LPCWSTR CTKRibbonSystemTheme::GetCaptionBarTemplate() { return GetTemplateText(TKRibbonSystemTemplate::CaptionActive); }

CString CTKRibbonSystemTheme::GetQuickAccessShapeTemplate(int nWidth, int nHeight) {
  // The figures match the rectangles the callers draw into, which are the toolbar's width plus 11
  // wide and nHeight - 4 high. For a width of 100 and a height of 26 this gives h = 22, m = 11 and
  // l = 111.
  const int h = nHeight - 4;
  const int m = h / 2;
  const int l = nWidth + 11;
  CString strShape;
  // The fourteen values fill the path in order. With the figures above it curves from 0,0 to
  // 11,22, runs along the bottom to 100,22, rounds the right end through 111,11 up to 100,0 and
  // closes along the top. A changed path needs its arguments changed to match, as Format does not
  // check them.
  strShape.Format(kQuickAccessPath, m, 0, m, h, l - m, h, l, h, l, m, l, 0, l - m, 0);
  return strShape;
}

// Clearing the tried marks is what makes Render parse again; releasing the elements alone would
// leave it with nothing new to draw. Templates that failed before get another attempt too.
void CTKRibbonSystemTheme::ReleaseTemplates() {
  for (CTKMarkupInputElement*& pElement : m_arrParsed) MarkupReleaseElement(pElement);
  m_arrTried.fill(false);
}

// Ten groups in the normal state parse their frame once and render it ten times. The element is
// kept per id, not per size, and each call passes the rectangle to fill.
void CTKRibbonSystemTheme::Render(CDC* pDC, TKRibbonSystemTemplate id, CRect rc) {
  const auto i = static_cast<size_t>(id);
  // The index is tested before the arrays are touched. An empty rectangle returns before the
  // parse, so a template is not parsed until there is something to draw.
  if (i >= m_arrParsed.size() || !m_pMarkupContext || rc.IsRectEmpty()) return;
  if (!m_arrTried[i]) {
    // Parsed once; a template that does not parse stays empty and draws
    // nothing until the next refresh.
    m_arrTried[i] = true;
    const char16_t* pszText = GetTemplateText(id);
    m_arrParsed[i] = pszText ? MarkupParseText(m_pMarkupContext, pszText) : nullptr;
    // Counted once per template and refresh, because the tried mark stops further attempts.
    // Without that mark a failed template, which also leaves a null element, would be parsed again
    // at each paint.
    if (!m_arrParsed[i]) ++m_nParseFailures;
  }
  if (m_arrParsed[i]) MarkupRenderElement(m_arrParsed[i], pDC->GetSafeHdc(), &rc);
}

// For texts that depend on a size, such as the quick-access shape. Nothing is kept: the element is
// parsed, drawn and released within the call, so a text that does not parse raises the failure
// count at each paint, unlike in Render.
void CTKRibbonSystemTheme::RenderText(CDC* pDC, const char16_t* pszText, CRect rc) {
  if (!m_pMarkupContext || rc.IsRectEmpty()) return;
  CTKMarkupInputElement* pElement = MarkupParseText(m_pMarkupContext, pszText);
  if (!pElement) {
    ++m_nParseFailures;
    return;
  }
  MarkupRenderElement(pElement, pDC->GetSafeHdc(), &rc);
  MarkupReleaseElement(pElement);
}

// ---- metrics ----

void CTKRibbonSystemTheme::RefreshMetrics() {
  // The base goes first because it sets values of its own; the assignments below have to come
  // after it to take effect.
  CTKRibbonPaintManager::RefreshMetrics();
  // The templates hold the system colours they were parsed with.
  ReleaseTemplates();
  // Several parts share one system colour: the caption and tab texts take the button text, and the
  // edges of the minimised ribbon and of the recent-file heading take the button shadow and
  // highlight. They stay separate members so that each can be read by its own part.
  ReadSysColor(m_clrRibbonFace, COLOR_BTNFACE);
  ReadSysColor(m_clrMinimizedFrameEdgeShadow, COLOR_BTNSHADOW);
  ReadSysColor(m_clrMinimizedFrameEdgeHighLight, COLOR_BTNHIGHLIGHT);
  ReadSysColor(m_clrGroupCaptionText, COLOR_BTNTEXT);
  ReadSysColor(m_clrTabNormalText, COLOR_BTNTEXT);
  ReadSysColor(m_clrTabHighlightText, COLOR_BTNTEXT);
  ReadSysColor(m_clrTabSelectedText, COLOR_BTNTEXT);
  ReadSysColor(m_clrRecentFileListEdgeShadow, COLOR_BTNSHADOW);
  ReadSysColor(m_clrRecentFileListEdgeHighLight, COLOR_BTNHIGHLIGHT);
  // The tab painter has a colour set of its own, so the three tab text colours are copied into it
  // once they have been read. With no painter or no set the step is skipped.
  if (CTKTabPaintManagerColorSet* pColors = m_pTabPaintManager ? m_pTabPaintManager->GetColorSet() : nullptr) {
    pColors->m_clrNormalText.SetStandardValue(m_clrTabNormalText.GetColor());
    pColors->m_clrHighlightText.SetStandardValue(m_clrTabHighlightText.GetColor());
    pColors->m_clrSelectedText.SetStandardValue(m_clrTabSelectedText.GetColor());
  }
  // Set at each refresh, after the base's, so that a value from the base does not remain.
  m_nGroupSpacing = kGroupSpacing;
  m_bFlatFrame = FALSE;
}

// ---- the bar ----

void CTKRibbonSystemTheme::FillRibbonBar(CDC* pDC, CTKRibbonBar* pBar) {
  CRect rc;
  pBar->GetClientRect(&rc);
  // With a frame theme the caption row belongs to DrawRibbonFrameCaption, so the fill starts below
  // it. For a caption 30 high the face colour begins at y 30.
  if (pBar->IsFrameThemeEnabled()) rc.top += GetCaptionHeight();
  pDC->FillSolidRect(rc, GetRibbonFace());
  // A toolbar below the ribbon gets a one-pixel frame; one in the caption row gets the soft shape
  // of DrawQuickAccessPath instead.
  if (pBar->IsQuickAccessBelow() && pBar->IsQuickAccessVisible()) {
    CBrush brush(::GetSysColor(COLOR_BTNSHADOW));
    CRect rcQuickAccess = pBar->GetQuickAccessRect();
    pDC->FrameRect(&rcQuickAccess, &brush);
  }
  // With the groups hidden, two lines close the bar at the bottom: in a bar 50 high the shadow
  // lies at y 48 and the highlight at 49. They are left out when the toolbar is set below the
  // ribbon.
  if (!pBar->IsGroupsVisible() && !pBar->IsQuickAccessBelow()) {
    pDC->FillSolidRect(rc.left, rc.bottom - 2, rc.Width(), 1, m_clrMinimizedFrameEdgeShadow.GetColor());
    pDC->FillSolidRect(rc.left, rc.bottom - 1, rc.Width(), 1, m_clrMinimizedFrameEdgeHighLight.GetColor());
  }
}

void CTKRibbonSystemTheme::DrawGroupsBackground(CDC* pDC, CTKRibbonTab*, CRect rc) {
  Render(pDC, TKRibbonSystemTemplate::GroupsBackground, rc);
}

// ---- tabs ----

void CTKRibbonSystemTheme::DrawRibbonTab(CDC* pDC, CTKTabManagerItem* pItem) {
  auto* pTab = static_cast<CTKRibbonTab*>(pItem);
  // A tab with a context colour is drawn by the base class, as the templates here hold system
  // colours only and could not show it.
  if (pTab->GetContextColor() > 0) {
    CTKRibbonPaintManager::DrawRibbonTab(pDC, pItem);
    return;
  }
  // The minimised ribbon's rules are in the look of the tab.
  const TabLook look = GetTabLook(pItem);
  const CRect rc = pItem->GetRect();
  // The choice follows GetTabTemplate but goes by id, so the parsed template is used again. A tab
  // that is neither selected nor hot draws nothing here and shows the bar's fill.
  if (look.bSelected) {
    Render(pDC,
           look.bFocused ? TKRibbonSystemTemplate::TabFocused
           : look.bHot   ? TKRibbonSystemTemplate::TabSelectedHot
                         : TKRibbonSystemTemplate::TabSelected,
           rc);
  } else if (look.bHot) {
    Render(pDC, TKRibbonSystemTemplate::TabHot, rc);
  }
}

// ---- groups ----

void CTKRibbonSystemTheme::DrawGroup(CDC* pDC, CTKRibbonGroup* pGroup) {
  // A reduced group has no frame or caption; its single button is drawn by DrawControlGroupPopup.
  if (pGroup->IsReduced()) return;
  const CRect rc = pGroup->GetRect();
  // The strip is measured up from the bottom: for a group ending at 100 with a caption 17 high it
  // runs from 83 to 100.
  const CRect rcCaption(rc.left, rc.bottom - GetGroupCaptionHeight(), rc.right, rc.bottom);
  // The order matters. The caption strip covers the lower part of the light inner border of the
  // frame, so the edge template, which holds that border alone, is drawn last to bring it back.
  if (pGroup->IsHighlighted()) {
    Render(pDC, TKRibbonSystemTemplate::GroupHighlighted, rc);
    Render(pDC, TKRibbonSystemTemplate::GroupHighlightedCaption, rcCaption);
    Render(pDC, TKRibbonSystemTemplate::GroupHighlightedEdge, rc);
  } else {
    Render(pDC, TKRibbonSystemTemplate::GroupNormal, rc);
    Render(pDC, TKRibbonSystemTemplate::GroupNormalCaption, rcCaption);
  }
  CString strCaption = pGroup->GetCaption();
  // The caption format has prefix processing off, so the mnemonic marks are taken out by hand:
  // "Clip&board" is shown as Clipboard.
  strCaption.Replace(u"&", u"");
  CRect rcText = rcCaption;
  rcText.OffsetRect(0, -1);
  // Room for the option button is taken from the right only, so the caption is centred in what
  // remains, not in the whole group. With a caption height of 17 it loses 18 pixels.
  if (pGroup->IsOptionButtonVisible()) rcText.right -= GetGroupCaptionHeight() + 1;
  rcText.DeflateRect(2, 2);
  CFont* pFont = GetRibbonFont();
  // A font without a GDI handle is not selected; the text then uses the font already in the DC,
  // and there is nothing to put back afterwards.
  CFont* pOld = pFont && pFont->GetSafeHandle() ? pDC->SelectObject(pFont) : nullptr;
  pDC->SetTextColor(GetGroupCaptionText());
  pDC->SetBkMode(TRANSPARENT);
  pDC->DrawText(strCaption, &rcText, kGroupCaptionFormat);
  if (pOld) pDC->SelectObject(pOld);
}

// Serves both measuring and drawing. With bDraw off it returns the size before anything is
// painted; with bDraw on it fills the rectangle the control already has and does not place it.
CSize CTKRibbonSystemTheme::DrawControlGroupPopup(CDC* pDC, CTKControl* pControl, BOOL bDraw) {
  CTKPaintManager* pTheme = GetTheme();
  if (!pControl->GetRibbonGroup() && pTheme) {
    // Not in a group (a copy on another bar): drawn as any tool-bar button.
    if (bDraw) pTheme->DrawControlEntry(pDC, pControl);
    return pTheme->DrawControlToolBarParent(pDC, pControl, bDraw);
  }
  // The cast is not checked at run time: a control that reports a ribbon group and comes here has
  // to be a CTKRibbonGroupControlPopup.
  auto* pButton = static_cast<CTKRibbonGroupControlPopup*>(pControl);
  CTKRibbonGroup* pGroup = pButton->GetGroup();
  const int nBaseHeight = pTheme ? pTheme->GetControlHeight() : GetControlHeight();
  // For a control height of 22 the formula gives 41, so the minimum of 42 applies; for 30 it gives
  // 57.
  int nWidth = std::max(kGroupPopupMinWidth, 2 * nBaseHeight - 3);
  CFont* pFont = GetRibbonFont();
  if (pFont && !pFont->GetSafeHandle()) pFont = nullptr;
  // The caption is measured only in the measuring pass, and only with a DC; without one the base
  // width stands. A caption 60 pixels wide gives a button of 65. The marks are removed first,
  // since they would add to the width but are not shown.
  if (!bDraw && pDC) {
    CFont* pOld = pFont ? pDC->SelectObject(pFont) : nullptr;
    CString strPlain = pControl->GetCaption();
    strPlain.Replace(u"&", u"");
    nWidth = std::max(nWidth, static_cast<int>(pDC->GetTextExtent(strPlain).cx) + 5);
    if (pOld) pDC->SelectObject(pOld);
  }
  // Three control rows high, whatever the width.
  const CSize sz(nWidth, 3 * GetControlHeight());
  if (!bDraw) return sz;
  const CRect rc = pControl->GetRect();
  // An open pop-up wins over selection, so the button keeps its pressed look while the pointer is
  // on it.
  Render(pDC,
         pControl->GetPopuped()    ? TKRibbonSystemTemplate::GroupPopupPopped
         : pControl->GetSelected() ? TKRibbonSystemTemplate::GroupPopupSelected
                                   : TKRibbonSystemTemplate::GroupPopupNormal,
         rc);
  // The group's icon is used when there is a group, and the control's own otherwise. An id of 0 or
  // less, no image manager or no such picture leaves the button with its background and text.
  const int nIconId = pGroup ? pGroup->GetIconId() : pControl->GetIconId();
  CTKImageManager* pImages = pControl->GetImageManager();
  CTKImageManagerIcon* pIcon = pImages && nIconId > 0 ? pImages->LookupIcon(static_cast<UINT>(nIconId), 32) : nullptr;
  if (pIcon) {
    const CSize szIcon = pIcon->GetExtent();
    // An icon that reports an empty extent is drawn at 32 by 32.
    const CSize szDraw = szIcon.cx > 0 && szIcon.cy > 0 ? szIcon : CSize(32, 32);
    // An icon less than 20 high starts 9 pixels down instead of 4, so it does not cling to the top
    // edge. A large one of 32 ends at 36, just above the text, which starts at 40.
    const int nTop = rc.top + (szDraw.cy < 20 ? 9 : 4);
    pIcon->DrawNormal(pDC, CPoint(rc.CenterPoint().x - szDraw.cx / 2, nTop), szDraw);
  }
  CRect rcText(rc.left + 2, rc.top + 40, rc.right - 2, rc.bottom - 2);
  CFont* pOld = pFont ? pDC->SelectObject(pFont) : nullptr;
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(pTheme ? pTheme->GetControlTextColor(pControl) : ::GetSysColor(COLOR_BTNTEXT));
  if (pTheme) pTheme->DrawControlCaptionTwoLines(pDC, pControl, rcText, TRUE, FALSE, TRUE);
  if (pOld) pDC->SelectObject(pOld);
  return sz;
}

CSize CTKRibbonSystemTheme::DrawControlGroupOption(CDC* pDC, CTKControl* pControl, BOOL bDraw) {
  // Returns before the DC is touched, so measuring needs none.
  if (!bDraw) return CSize(kOptionButtonWidth, kOptionButtonHeight);
  CTKPaintManager* pTheme = GetTheme();
  const CRect rc = pControl->GetRect();
  if (pTheme) {
    CTKCommandBar* pBar = pControl->GetParent();
    // A control without a parent bar is drawn as on a normal bar with no position.
    pTheme->DrawRectangle(pDC, rc, CTKPaintManager::GetControlStates(pControl),
                          pBar ? pBar->GetType() : TKBarType::Normal, pBar ? pBar->GetPosition() : TKBarPosition::None);
  }
  // The top left corner of the glyph. In the usual 15 by 14 button at 0,0 it is 4,3, and the glyph
  // reaches 7 pixels further right and down.
  const int x = (rc.left + rc.right - 6) / 2;
  const int y = (rc.top + rc.bottom - 8) / 2;
  {
    // The black parts: a corner at the top left, a diagonal, and an arrowhead at the lower right.
    // The block ends the black pen's life before the white one is made.
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* pOld = pDC->SelectObject(&pen);
    pDC->MoveTo(x, y + 5);
    pDC->LineTo(x, y);
    pDC->LineTo(x + 6, y);
    Line(pDC, x + 3, y + 3, x + 7, y + 7);
    pDC->SelectObject(pOld);
    const POINT arrow[3] = {{x + 7, y + 4}, {x + 7, y + 7}, {x + 4, y + 7}};
    FillTriangle(pDC, arrow, RGB(0, 0, 0));
  }
  // The white parts come second on purpose: they run inside the corner and over the outer edge of
  // the black arrowhead, which would hide them if the order were turned round.
  CPen pen(PS_SOLID, 1, RGB(255, 255, 255));
  CPen* pOld = pDC->SelectObject(&pen);
  pDC->MoveTo(x + 1, y + 5);
  pDC->LineTo(x + 1, y + 1);
  pDC->LineTo(x + 6, y + 1);
  pDC->MoveTo(x + 4, y + 7);
  pDC->LineTo(x + 7, y + 7);
  pDC->LineTo(x + 7, y + 2);
  pDC->SelectObject(pOld);
  // One white pixel beside the black diagonal, set after it so that it stays visible.
  pDC->SetPixel(x + 4, y + 3, RGB(255, 255, 255));
  return CSize(kOptionButtonWidth, kOptionButtonHeight);
}

// The transparent text mode is left set in the DC, so text drawn afterwards in the same DC keeps
// this fill behind it unless the mode is changed again.
void CTKRibbonSystemTheme::FillGroupPopupToolBar(CDC* pDC, CTKRibbonGroup*, CTKCommandBar* pBar) {
  CRect rc;
  pBar->GetClientRect(&rc);
  pDC->FillSolidRect(rc, GetRibbonFace());
  pDC->SetBkMode(TRANSPARENT);
}

// ---- the caption row ----

void CTKRibbonSystemTheme::DrawQuickAccessPath(CDC* pDC, CTKRibbonBar* pBar, CRect rc, int nHeight) {
  // No shape is drawn when the toolbar is hidden, stands below the ribbon, or has no visible
  // control; otherwise an empty bubble would show in the caption.
  if (!pBar->IsQuickAccessVisible() || pBar->IsQuickAccessBelow() || !pBar->GetQuickAccessControls() ||
      pBar->GetQuickAccessControls()->GetVisibleCount() == 0)
    return;
  // The shape is built from the toolbar's width and nHeight, while rc says where it goes. The
  // caller has to pass an rc that is 11 wider than the toolbar and nHeight - 4 high, or the shape
  // does not match its place.
  RenderText(pDC, GetQuickAccessShapeTemplate(pBar->GetQuickAccessRect().Width(), nHeight).GetString(), rc);
}

void CTKRibbonSystemTheme::DrawRibbonFrameCaption(CDC* pDC, CTKRibbonBar* pBar, BOOL bActive) {
  // Under desktop composition the caption is the base's work, so no template of this theme covers
  // the glass.
  if (pBar->IsDwmEnabled()) {
    CTKRibbonPaintManager::DrawRibbonFrameCaption(pDC, pBar, bActive);
    return;
  }
  const CRect rc = pBar->GetCaptionRect();
  // The background is drawn first because the toolbar shape, the icon, the context headers and the
  // title all lie on top of it.
  Render(pDC, bActive ? TKRibbonSystemTemplate::CaptionActive : TKRibbonSystemTemplate::CaptionInactive, rc);
  const CRect rcQuickAccess = pBar->GetQuickAccessRect();
  const int nQuickHeight = pBar->GetQuickAccessHeight();
  // Reaches 14 pixels left of the toolbar and stops 3 before its right end, which gives the width
  // plus 11 that the shape is built for. The height is the toolbar's less 4.
  DrawQuickAccessPath(pDC, pBar,
                      CRect(rcQuickAccess.left - 14, rcQuickAccess.top + 4, rcQuickAccess.right - 3,
                            rcQuickAccess.top + nQuickHeight),
                      nQuickHeight);
  // The ribbon has no system button to stand at the left: the frame's icon.
  CWnd* pSite = pBar->GetSite();
  // Without a site window or without an icon this step is skipped. In a caption 30 high an icon of
  // 16 starts 7 pixels down.
  if (HICON hIcon = pSite ? CTKFramePaintManager::GetFrameSmallIcon(pSite->GetSafeHwnd()) : nullptr) {
    const CSize szIcon(::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON));
    DrawFrameIcon(pDC, pBar, CRect(CPoint(rc.left + 10, rc.top + (rc.Height() - szIcon.cy) / 2), szIcon), hIcon);
  }
  if (!pBar->GetContextHeaders().empty()) DrawRibbonFrameContextHeaders(pDC, pBar);
  // Drawn last, so that nothing painted for the caption covers the title.
  DrawCaptionTitle(pDC, pBar, bActive);
}

void CTKRibbonSystemTheme::DrawCaptionTitle(CDC* pDC, CTKRibbonBar* pBar, BOOL bActive) {
  CRect rcText = pBar->GetCaptionTextRect();
  const CString& strText = pBar->GetCaptionText();
  CWnd* pSite = pBar->GetSite();
  CTKCommandBarsFrameHook* pHook = pBar->GetFrameHook();
  // The frame hook's paint manager draws the text, so without a site, a hook or that manager no
  // title is shown, even if there is room for it.
  if (rcText.IsRectEmpty() || strText.IsEmpty() || !pSite || !pHook || !pHook->GetFramePaintManager()) return;
  auto* pFrame = dynamic_cast<CTKFramePaintManager*>(pHook->GetFramePaintManager());
  // The caption font is selected just to measure the title and is put back before the frame
  // painter is called. If it has no handle, the font already in the DC is measured.
  CFont* pFont = pFrame && pFrame->GetCaptionFont()->GetSafeHandle() ? pFrame->GetCaptionFont() : nullptr;
  CFont* pOld = pFont ? pDC->SelectObject(pFont) : nullptr;
  const int nFree = rcText.Width() - static_cast<int>(pDC->GetTextExtent(strText).cx);
  if (pOld) pDC->SelectObject(pOld);
  // Moves the left edge by half the free width: 400 pixels of room and a title of 120 leave 280,
  // so the text starts 140 further right. A title too long for the room keeps the full rectangle.
  if (nFree > 0) rcText.left += nFree / 2;
  // The borders of a maximised window lie outside the screen, so the title moves down by half a
  // border to look centred in what is visible: 4 pixels for a border of 8.
  if (::IsZoomed(pSite->GetSafeHwnd())) rcText.OffsetRect(0, pHook->GetFrameBorder() / 2);
  pHook->GetFramePaintManager()->DrawCaptionText(pDC, rcText, pSite, bActive);
}

// A shorter form of the frame caption: it uses the active look at any time and draws no icon and
// no title. The rectangle is moved up by one pixel before the background is filled.
void CTKRibbonSystemTheme::DrawRibbonCaptionBar(CDC* pDC, CTKRibbonBar* pBar) {
  CRect rc = pBar->GetCaptionRect();
  rc.OffsetRect(0, -1);
  Render(pDC, TKRibbonSystemTemplate::CaptionActive, rc);
  const CRect rcQuickAccess = pBar->GetQuickAccessRect();
  const int nQuickHeight = pBar->GetQuickAccessHeight();
  // The vertical place is counted from the top of the bar here, not from the toolbar. From 2 to
  // nQuickHeight - 2 the height is again the toolbar's less 4, so the same shape fits.
  DrawQuickAccessPath(pDC, pBar, CRect(rcQuickAccess.left - 14, 2, rcQuickAccess.right - 3, nQuickHeight - 2),
                      nQuickHeight);
  if (!pBar->GetContextHeaders().empty()) DrawRibbonFrameContextHeaders(pDC, pBar);
}

// ---- scroll and quick-access buttons ----

void CTKRibbonSystemTheme::DrawRibbonScrollButton(CDC* pDC, CTKControl* pControl, BOOL bLeft) {
  const CRect rc = pControl->GetRect();
  Render(pDC, bLeft ? TKRibbonSystemTemplate::ScrollLeft : TKRibbonSystemTemplate::ScrollRight, rc);
  const CPoint c = rc.CenterPoint();
  // The sign turns the arrow round. For a centre of 10,20 the left button gets its tip at 8,20 and
  // its base at x 12; the right one has its tip at 12,20 and its base at x 8. The shape exists
  // once and cannot differ between the two.
  const int d = bLeft ? -1 : 1;
  const POINT pts[3] = {{c.x - 2 * d, c.y - 4}, {c.x + 2 * d, c.y}, {c.x - 2 * d, c.y + 4}};
  FillTriangle(pDC, pts, ::GetSysColor(COLOR_BTNTEXT));
}

void CTKRibbonSystemTheme::DrawRibbonQuickAccessButton(CDC* pDC, CTKControl* pControl) {
  const CRect rc = pControl->GetRect();
  if (CTKPaintManager* pTheme = GetTheme()) {
    CTKCommandBar* pBar = pControl->GetParent();
    // A button without a parent bar is drawn as on a ribbon at the top. Without a theme the
    // background is left out, but the glyph is still drawn.
    pTheme->DrawRectangle(pDC, rc, CTKPaintManager::GetControlStates(pControl),
                          pBar ? pBar->GetType() : TKBarType::Ribbon, pBar ? pBar->GetPosition() : TKBarPosition::Top);
  }
  // A bar above a down-pointing triangle, first in the light colour one
  // pixel lower, then in the text colour.
  const CPoint c = rc.CenterPoint();
  for (int nPass = 0; nPass < 2; ++nPass) {
    const COLORREF clr = ::GetSysColor(nPass == 0 ? COLOR_BTNHIGHLIGHT : COLOR_BTNTEXT);
    // For a centre of 10,10 the light pass puts the bar at y 8 and the tip at y 12, and the dark
    // pass puts them at 7 and 11. The dark glyph has to come second: it covers most of the light
    // one and leaves a thin light edge below.
    const int y = c.y - 3 + (nPass == 0 ? 1 : 0);
    pDC->FillSolidRect(c.x - 2, y, 5, 1, clr);
    const POINT pts[3] = {{c.x - 2, y + 2}, {c.x + 2, y + 2}, {c.x, y + 4}};
    FillTriangle(pDC, pts, clr);
  }
}
