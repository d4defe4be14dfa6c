// The looks of the own tip window: the Luna gradient, rich text, markup and
// HTML.
#include <algorithm>
#include <cstdlib>

#include "platform/shell/richedit.h"
#include "toolkit/common/colormanager.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/richrender.h"
#include "toolkit/common/tooltipwindow.h"

namespace {

// The table is not copied, so whoever sets it must keep it alive as long as a markup tip uses it.
// While it is null, new markup tips get no markup context and show plain text.
const TK_TOOLTIP_MARKUP_FUNCTIONS* g_pMarkupFunctions = nullptr;

}  // namespace

// ---- Luna --------------------------------------------------------------------------------------

namespace {

// The Luna gradient and frame under each colour scheme; other schemes take
// the tip's own background fading to white in a black frame.
struct LunaColors {
  TKColorScheme scheme;
  // COLORREF keeps blue in the high byte and red in the low one: 0x97D4FF is red 255, green 212,
  // blue 151, and the frame 0x800000 is a dark blue.
  COLORREF top;
  COLORREF bottom;
  COLORREF frame;
};
constexpr LunaColors kLunaColors[] = {
    {TKColorScheme::LunaBlue, 0x97D4FF, 0xC8F2FF, 0x800000},
    {TKColorScheme::Royale, 0x97D4FF, 0xC8F2FF, 0x800000},
    {TKColorScheme::Aero, 0x97D4FF, 0xC8F2FF, 0x800000},
    {TKColorScheme::LunaOlive, 0x97D4FF, 0xC8F2FF, 0x385D3F},
    {TKColorScheme::LunaSilver, 0x97D4FF, 0xC8F2FF, 0x6F4B4B},
};
constexpr COLORREF kOtherBottom = 0xFFFFFF;
constexpr COLORREF kOtherFrame = 0x000000;

}  // namespace

// Under a listed scheme the table replaces the context's background colour, so SetTipBkColor has
// an effect only under the other schemes. The gradient covers the whole rectangle and the frame
// goes over its edge, so the fill must come first.
void CTKToolTipContext::CLunaToolTip::DrawBackground(CDC* pDC, TOOLITEM*, CRect rc) {
  const TKColorScheme scheme = GetColorManager()->GetCurrentTheme();
  COLORREF clrTop = m_pContext->GetTipBkColor(), clrBottom = kOtherBottom, clrFrame = kOtherFrame;
  for (const LunaColors& colors : kLunaColors) {
    if (colors.scheme != scheme) continue;
    clrTop = colors.top;
    clrBottom = colors.bottom;
    clrFrame = colors.frame;
  }
  GetDrawHelpers()->GradientFill(pDC, rc, clrTop, clrBottom, FALSE);
  pDC->Draw3dRect(rc, clrFrame, clrFrame);
}

// ---- rich text ---------------------------------------------------------------------------------

CTKToolTipContext::CRichEditToolTip::CRichEditToolTip(CTKToolTipContext* pContext)
    : CTKToolTipContextToolTip(pContext), m_pRender(std::make_unique<CTKRichRender>()) {}

// Defined here because unique_ptr needs the complete CTKRichRender type to delete it.
CTKToolTipContext::CRichEditToolTip::~CRichEditToolTip() = default;

// Measures by loading the text into m_pRender, and DrawContent later paints what was loaded here,
// so a size must be taken before each new text is painted. A size of 0 x 0 tells ShowTip that
// there is nothing to show. Neither the title nor the icon takes part in this look.
CSize CTKToolTipContext::CRichEditToolTip::CalcTipSize(TOOLITEM* pItem) {
  if (!m_pRender->IsAvailable() || !GetSafeHwnd()) return CSize(0, 0);
  const CString strText = GetItemText(pItem);
  if (strText.IsEmpty()) return CSize(0, 0);
  CClientDC dc(this);
  LOGFONT lf{};
  m_pContext->GetFont()->GetLogFont(&lf);
  CHARFORMATW cf{};
  cf.cbSize = sizeof(cf);
  cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_COLOR | CFM_FACE | CFM_SIZE;
  // The mask names these effects and no effect bit is set, which turns bold, italic, underline,
  // strikeout and protection off, even when the context's font has them. Without the
  // automatic-colour bit crTextColor applies.
  cf.dwEffects = 0;
  // A cell height (positive) counts like a character height here.
  cf.yHeight = std::abs(lf.lfHeight) * 1440 / std::max(dc.GetDeviceCaps(LOGPIXELSY), 1);
  cf.crTextColor = m_pContext->GetTipTextColor();
  // Copies one character less than the field holds; the zeroed structure supplies the terminator.
  std::copy_n(lf.lfFaceName, LF_FACESIZE_RICH - 1, cf.szFaceName);
  // The old text is cleared and the default format set before the new text goes in, so that the
  // format applies to all of it.
  m_pRender->SetText(u"");
  m_pRender->SetDefaultCharFormat(&cf);
  m_pRender->SetText(strText);
  const CSize frame = GetFrameSize();
  // The wrap width leaves room for the frame, which is added back to the result below.
  const CSize extent = m_pRender->GetTextExtent(&dc, GetMaxTipWidth() - frame.cx);
  if (extent.cx == 0 && extent.cy == 0) return CSize(0, 0);
  return CSize(extent.cx + frame.cx, extent.cy + frame.cy);
}

void CTKToolTipContext::CRichEditToolTip::DrawContent(CDC* pDC, TOOLITEM*, CRect rc) {
  const CRect rcContent = GetContentRect(rc);
  m_pRender->Draw(pDC, rcContent);
}

// ---- HTML --------------------------------------------------------------------------------------

CSize CTKToolTipContext::CHTMLToolTip::CalcTipSize(TOOLITEM*) { return CSize(0, 0); }

// ---- markup ------------------------------------------------------------------------------------

void TKSetToolTipMarkupFunctions(const TK_TOOLTIP_MARKUP_FUNCTIONS* pFunctions) { g_pMarkupFunctions = pFunctions; }

const TK_TOOLTIP_MARKUP_FUNCTIONS* TKGetToolTipMarkupFunctions() { return g_pMarkupFunctions; }

// The table pointer is taken once, so a later TKSetToolTipMarkupFunctions reaches only tips
// constructed after it, and a context is released through the same table that created it.
CTKToolTipContext::CMarkupToolTip::CMarkupToolTip(CTKToolTipContext* pContext) : CTKToolTipContextToolTip(pContext) {
  m_pFunctions = g_pMarkupFunctions;
  if (m_pFunctions) m_pMarkupContext = m_pFunctions->pfnCreateContext(nullptr);
}

CTKToolTipContext::CMarkupToolTip::~CMarkupToolTip() {
  ReleaseElement();
  // A context exists only if there was a table, so the table needs no check of its own. The
  // context goes after the element that was parsed in it.
  if (m_pMarkupContext) m_pFunctions->pfnReleaseContext(m_pMarkupContext);
}

void CTKToolTipContext::CMarkupToolTip::ReleaseElement() {
  if (m_pElement) m_pFunctions->pfnReleaseElement(m_pElement);
}

CSize CTKToolTipContext::CMarkupToolTip::CalcTipSize(TOOLITEM* pItem) {
  ReleaseElement();
  const CString strText = GetItemText(pItem);
  if (strText.IsEmpty()) return CSize(0, 0);
  if (m_pMarkupContext) {
    // The font and colour are handed over before each parse, so a change of the context's settings
    // reaches the next tip.
    m_pFunctions->pfnSetDefaultFont(m_pMarkupContext, static_cast<HFONT>(m_pContext->GetFont()->GetSafeHandle()),
                                    m_pContext->GetTipTextColor());
    m_pElement = m_pFunctions->pfnParseText(m_pMarkupContext, strText);
  }
  // Text that does not parse shows as plain text.
  if (!m_pElement) return CTKToolTipContextToolTip::CalcTipSize(pItem);
  const CSize frame = GetFrameSize();
  // Only the width is limited; the height may grow as far as the text needs.
  const SIZE size = m_pFunctions->pfnMeasureElement(m_pElement, GetMaxTipWidth() - frame.cx, 0x7FFFFFFF);
  return CSize(size.cx + frame.cx, size.cy + frame.cy);
}

// The choice follows m_pElement as in CalcTipSize, because the base class reserves room for title
// and icon and the markup branch does not. Measuring one way and painting the other would not fit
// the window.
void CTKToolTipContext::CMarkupToolTip::DrawContent(CDC* pDC, TOOLITEM* pItem, CRect rc) {
  if (!m_pElement) {
    CTKToolTipContextToolTip::DrawContent(pDC, pItem, rc);
    return;
  }
  const CRect rcContent = GetContentRect(rc);
  m_pFunctions->pfnRenderElement(m_pElement, pDC->GetSafeHdc(), &rcContent);
}
