/*
 * Paints a window's frame, caption band and caption buttons in system colours. The colours arrive
 * by two routes: RefreshMetrics copies the border and caption text colours into fields inherited
 * from the base painter, while the markup templates name their system colours themselves.
 * DrawFrame lays down the borders first and the caption over them. The static lookups pick a
 * template by state, command or size, and DrawMarkupTemplate is the one path from template to
 * device context. A null template means "draw nothing", so lookup results are passed on unchecked.
 * The markup context lives as long as the painter.
 */
#include "toolkit/themes/ribbonsystemframetheme.h"

#include "toolkit/commandbars/framehook.h"
#include "toolkit/common/colormanager.h"
#include "toolkit/common/scopeddc.h"
#include "toolkit/markup/markupcontext.h"

namespace {

// The frame's colours by system colour number: border columns 0-3 from the
// outer edge, and the caption text.
struct FrameColors {
  // Indexed in step with the base painter's border colour arrays, which RefreshMetrics fills from
  // 0 to 3.
  int border[4];
  int captionText;
};
// Only the outermost column takes the plain caption colour; the three inside it share the gradient
// colour.
constexpr FrameColors kActiveColors = {
    {COLOR_ACTIVECAPTION, COLOR_GRADIENTACTIVECAPTION, COLOR_GRADIENTACTIVECAPTION, COLOR_GRADIENTACTIVECAPTION},
    COLOR_CAPTIONTEXT};
constexpr FrameColors kInactiveColors = {{COLOR_INACTIVECAPTION, COLOR_GRADIENTINACTIVECAPTION,
                                          COLOR_GRADIENTINACTIVECAPTION, COLOR_GRADIENTINACTIVECAPTION},
                                         COLOR_INACTIVECAPTIONTEXT};

// The caption band: a vertical gradient under a one-pixel outline rounded
// at the top.
constexpr const char16_t* kCaptionActive =
    u"<Grid><Border BorderThickness='0,0,0,1'> <Border.Background><LinearGradientBrush StartPoint='0,0' "
    u"EndPoint='0,1'>    <GradientStop Offset='0' Color='{x:Static SystemColors.GradientActiveCaptionColor}'/>    "
    u"<GradientStop Offset='0.2' Color='{x:Static SystemColors.ActiveCaptionColor}'/>    <GradientStop "
    u"Offset='1.5' Color='{x:Static SystemColors.GradientActiveCaptionColor}'/></LinearGradientBrush></"
    u"Border.Background></Border><Border BorderThickness='1' CornerRadius='5, 5, 0, 0' BorderBrush='{x:Static "
    u"SystemColors.ActiveCaptionBrush}' /></Grid>";
// Differs from the active band in its colours alone, so activation does not shift the outline or
// the gradient. The last stop lies beyond the band at 1.5, so the bottom edge never reaches that
// colour: at offset 1 the blend is (1 - 0.2) / (1.5 - 0.2), about 62% of the way from the second
// stop to the third.
constexpr const char16_t* kCaptionInactive =
    u"<Grid><Border BorderThickness='0,0,0,1'> <Border.Background><LinearGradientBrush StartPoint='0,0' "
    u"EndPoint='0,1'>    <GradientStop Offset='0' Color='{x:Static SystemColors.GradientInactiveCaptionColor}'/>    "
    u"<GradientStop Offset='0.2' Color='{x:Static SystemColors.InactiveCaptionColor}'/>    <GradientStop "
    u"Offset='1.5' Color='{x:Static SystemColors.GradientInactiveCaptionColor}'/></LinearGradientBrush></"
    u"Border.Background></Border><Border BorderThickness='1' CornerRadius='5, 5, 0, 0' BorderBrush='{x:Static "
    u"SystemColors.InactiveCaptionBrush}' /></Grid>";

// A button's face: dark while hot and pressed, a light sheen while only
// one of them.
constexpr const char16_t* kFaceHotPressed =
    u"<Grid><Border Margin='1' BorderThickness='1' CornerRadius ='2' BorderBrush='{x:Static "
    u"SystemColors.ActiveCaptionTextBrush}'> <Border.Background><LinearGradientBrush StartPoint='0,0' "
    u"EndPoint='1,1'>    <GradientStop Offset='-0.5' Color='{x:Static SystemColors.ActiveCaptionColor}'/>    "
    u"<GradientStop Offset='2.0' Color='Black'/></LinearGradientBrush></Border.Background></Border></Grid>";
// The sheen has faded out by 0.8 of the diagonal, so the caption band shows through the lower
// right part of the button.
constexpr const char16_t* kFaceHotOrPressed =
    u"<Grid><Border Margin='1' BorderThickness='1' CornerRadius ='2' BorderBrush='{x:Static "
    u"SystemColors.ActiveCaptionTextBrush}'> <Border.Background><LinearGradientBrush StartPoint='0,0' "
    u"EndPoint='1,1'>    <GradientStop Offset='-0.5' Color='{x:Static SystemColors.ControlLightLightColor}'/>    "
    u"<GradientStop Offset='0.8' Color='Transparent'/>    <GradientStop Offset='1' "
    u"Color='Transparent'/></LinearGradientBrush></Border.Background></Border></Grid>";

// The glyphs, drawn in a square of their size centred in the button.
struct GlyphTemplate {
  // The system command of the button, matched exactly by GetButtonGlyphTemplate.
  int nId;
  // The side of the square the coordinates in the markup are written for. The drawing rectangle
  // has to be of this size too, which is why each command has one entry per size.
  int nSize;
  const char16_t* pszMarkup;
};
constexpr GlyphTemplate kGlyphs[] = {
    {SC_CLOSE, 11,
     u"<Canvas><Line X2='11' Y2='11' StrokeThickness='2' Stroke='{x:Static SystemColors.ActiveCaptionTextBrush}'/>"
     u"<Line X1='11' Y2='11' StrokeThickness='2' Stroke='{x:Static SystemColors.ActiveCaptionTextBrush}'/></Canvas>"},
    {SC_CLOSE, 9,
     u"<Canvas><Line X2='9' Y2='9' StrokeThickness='2' Stroke='{x:Static SystemColors.ActiveCaptionTextBrush}'/>"
     u"<Line X1='9' Y2='9' StrokeThickness='2' Stroke='{x:Static SystemColors.ActiveCaptionTextBrush}'/></Canvas>"},
    {SC_MINIMIZE, 11,
     u"<Canvas><Line X1 ='0' X2='8' Y1='9' Y2='9' StrokeThickness='3' Stroke='{x:Static "
     u"SystemColors.ActiveCaptionTextBrush}'/></Canvas>"},
    {SC_MINIMIZE, 9,
     u"<Canvas><Line X1 ='0' X2='7' Y1='8' Y2='8' StrokeThickness='2' Stroke='{x:Static "
     u"SystemColors.ActiveCaptionTextBrush}'/></Canvas>"},
    {SC_MAXIMIZE, 11,
     u"<Canvas Margin='0, 1, 0, 0'><Line X1 ='0' X2='11'  StrokeThickness='3' Stroke='{x:Static "
     u"SystemColors.ActiveCaptionTextBrush}'/><Rectangle Width='11' Height='10'  StrokeThickness='1' "
     u"Stroke='{x:Static SystemColors.ActiveCaptionTextBrush}'/></Canvas>"},
    {SC_MAXIMIZE, 9,
     u"<Canvas Margin='0, 1, 0, 0'><Line X1 ='0' X2='9'  StrokeThickness='2' Stroke='{x:Static "
     u"SystemColors.ActiveCaptionTextBrush}'/><Rectangle Width='9' Height='8'  StrokeThickness='1' "
     u"Stroke='{x:Static SystemColors.ActiveCaptionTextBrush}'/></Canvas>"},
    {SC_RESTORE, 11,
     u"<Canvas Margin='0, 1, 0, 0'><Line X1 ='3' X2='9' Y1='1' Y2='1' StrokeThickness='2' Stroke='{x:Static "
     u"SystemColors.ActiveCaptionTextBrush}'/><Line X1 ='9' X2='9' Y1='0' Y2 = '6' StrokeThickness='1' "
     u"Stroke='{x:Static SystemColors.ActiveCaptionTextBrush}'/><Line X1 ='8' X2='9' Y1='6' Y2 = '6' "
     u"StrokeThickness='1' Stroke='{x:Static SystemColors.ActiveCaptionTextBrush}'/><Line X1 ='0' Y1='4' "
     u"X2='7' Y2='4'  StrokeThickness='2' Stroke='{x:Static SystemColors.ActiveCaptionTextBrush}'/><Rectangle "
     u"Canvas.Top='4' Width='7' Height='6'  StrokeThickness='1' Stroke='{x:Static "
     u"SystemColors.ActiveCaptionTextBrush}'/></Canvas>"},
    {SC_RESTORE, 9,
     u"<Canvas Margin='0, 1, 0, 0'><Line X1 ='2' X2='8' Y1='1' Y2='1' StrokeThickness='2' Stroke='{x:Static "
     u"SystemColors.ActiveCaptionTextBrush}'/><Line X1 ='8' X2='8' Y1='0' Y2 = '5' StrokeThickness='1' "
     u"Stroke='{x:Static SystemColors.ActiveCaptionTextBrush}'/><Line X1 ='7' X2='8' Y1='5' Y2 = '5' "
     u"StrokeThickness='1' Stroke='{x:Static SystemColors.ActiveCaptionTextBrush}'/><Line X1 ='0' Y1='4' "
     u"X2='7' Y2='4'  StrokeThickness='2' Stroke='{x:Static SystemColors.ActiveCaptionTextBrush}'/><Rectangle "
     u"Canvas.Top='4' Width='7' Height='5'  StrokeThickness='1' Stroke='{x:Static "
     u"SystemColors.ActiveCaptionTextBrush}'/></Canvas>"},
};

// Buttons wider than this take the larger glyphs.
constexpr int kSmallButtonWidth = 20;
// Both sizes must also occur as nSize in kGlyphs for every command; a size without an entry finds
// no template and the button shows no glyph.
constexpr int kLargeGlyph = 11;
constexpr int kSmallGlyph = 9;

}  // namespace

// One context serves every template this painter parses. Should it be null, DrawMarkupTemplate
// returns at once and only the markup parts of the frame are missing.
CTKRibbonSystemFrameTheme::CTKRibbonSystemFrameTheme(CTKPaintManager* pPaintManager)
    : CTKFramePaintManager(pPaintManager), m_pMarkupContext(MarkupCreateContext(nullptr)) {}

CTKRibbonSystemFrameTheme::~CTKRibbonSystemFrameTheme() { MarkupReleaseContext(m_pMarkupContext); }

LPCWSTR CTKRibbonSystemFrameTheme::GetCaptionTemplate(BOOL bActive) {
  return bActive ? kCaptionActive : kCaptionInactive;
}

// The light face also covers a button that is pressed but no longer hot. With neither state the
// result is null, and the caption band stays visible behind the glyph.
LPCWSTR CTKRibbonSystemFrameTheme::GetButtonFaceTemplate(BOOL bHot, BOOL bPressed) {
  if (bHot && bPressed) return kFaceHotPressed;
  if (bHot || bPressed) return kFaceHotOrPressed;
  return nullptr;
}

LPCWSTR CTKRibbonSystemFrameTheme::GetButtonGlyphTemplate(int nId, int nGlyphSize) {
  for (const GlyphTemplate& glyph : kGlyphs)
    if (glyph.nId == nId && glyph.nSize == nGlyphSize) return glyph.pszMarkup;
  return nullptr;
}

// The limit itself counts as small: a width of 20 gives 9, a width of 21 gives 11.
int CTKRibbonSystemFrameTheme::GetButtonGlyphSize(int nButtonWidth) {
  return nButtonWidth > kSmallButtonWidth ? kLargeGlyph : kSmallGlyph;
}

void CTKRibbonSystemFrameTheme::DrawMarkupTemplate(CDC* pDC, LPCWSTR lpszTemplate, const CRect& rc) {
  // A null template is ordinary input here: it is what a button at rest passes for its face.
  if (!lpszTemplate || !m_pMarkupContext) return;
  CTKMarkupInputElement* pElement = MarkupParseText(m_pMarkupContext, lpszTemplate);
  if (!pElement) return;
  MarkupRenderElement(pElement, pDC->GetSafeHdc(), &rc);
  // The parsed element belongs to this call. Without the release, each repaint would leave another
  // one behind.
  MarkupReleaseElement(pElement);
}

void CTKRibbonSystemFrameTheme::RefreshMetrics() {
  // The base goes first, so that whatever it puts in the fields below is replaced by the system
  // colours.
  CTKFramePaintManager::RefreshMetrics();
  CTKColorManager* pColors = GetColorManager();
  for (int i = 0; i < 4; ++i) {
    m_clrFrameBorderActive[i] = pColors->GetColor(kActiveColors.border[i]);
    m_clrFrameBorderInactive[i] = pColors->GetColor(kInactiveColors.border[i]);
  }
  m_clrCaptionTextActive = pColors->GetColor(kActiveColors.captionText);
  m_clrCaptionTextActiveTitle = m_clrCaptionTextActive;
  m_clrCaptionTextInactive = pColors->GetColor(kInactiveColors.captionText);
  m_nFlatFrame = 0;
}

// Has two endings: with a visible caption it paints the whole band and its contents, otherwise
// just the part of the band that surrounds the client area.
void CTKRibbonSystemFrameTheme::DrawFrame(CDC* pDC, CTKCommandBarsFrameHook* pHook) {
  if (!pDC || !pHook || !::IsWindow(pHook->GetSite())) return;
  const FrameMetrics m = MeasureFrame(pHook);
  DrawBorders(pDC, pHook, m, FALSE);
  // In window coordinates from the outer corner, so the band spans the full width, side borders
  // included.
  const CRect rcCaption(0, 0, m.w, m.c);
  if (!pHook->IsCaptionVisible()) {
    // The ribbon draws in the caption: only the frame around it is ours.
    CRect rcWindow;
    ::GetWindowRect(pHook->GetSite(), &rcWindow);
    POINT ptClient{0, 0};
    ::ClientToScreen(pHook->GetSite(), &ptClient);
    // The client area's top measured from the window's top: with the window at y = 100 and the
    // client origin at y = 108, ct is 8.
    const int ct = ptClient.y - rcWindow.top;
    const int nSaved = pDC->SaveDC();
    // Leaves the top ct rows and the side columns of width m.b open to drawing. The template is
    // still rendered over the full band, so the gradient in these strips runs as it would in a
    // whole caption.
    pDC->ExcludeClipRect(m.b, ct, m.w - m.b, m.c);
    DrawMarkupTemplate(pDC, GetCaptionTemplate(m.bActive), rcCaption);
    // Lifts the exclusion before the hook draws its border, which would otherwise be clipped by
    // it.
    pDC->RestoreDC(nSaved);
    pHook->DrawRibbonFrameBorder(pDC);
    return;
  }
  CTKBufferDC dc(pDC->GetSafeHdc(), rcCaption);
  // The band must precede the contents, since it covers the whole rectangle they are drawn in.
  DrawMarkupTemplate(&dc, GetCaptionTemplate(m.bActive), rcCaption);
  DrawCaptionContents(&dc, pHook, m);
}

// Face first, glyph on top. The active flag is ignored, so a button looks the same in active and
// inactive windows.
void CTKRibbonSystemFrameTheme::DrawFrameCaptionButton(CDC* pDC, CRect rc, int nId, BOOL bHot, BOOL bPressed,
                                                       BOOL /*bActive*/) {
  DrawMarkupTemplate(pDC, GetButtonFaceTemplate(bHot, bPressed), rc);
  const int g = GetButtonGlyphSize(rc.Width());
  // Integer division leaves an odd pixel on the right or below: a 28 by 20 button at (100, 4)
  // takes the 11 glyph, placed at 100 + 17 / 2 = 108 and 4 + 9 / 2 = 8.
  const CRect rcGlyph(CPoint(rc.left + (rc.Width() - g) / 2, rc.top + (rc.Height() - g) / 2), CSize(g, g));
  DrawMarkupTemplate(pDC, GetButtonGlyphTemplate(nId, g), rcGlyph);
}
