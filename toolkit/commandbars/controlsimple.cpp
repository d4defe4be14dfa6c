/*
 * Implements small bar controls that mostly differ in how they measure and draw themselves and in
 * what a click does. Measuring and drawing share helpers for the font and the icon, so the space a
 * control asks for matches what it paints. The markup label owns a parsed element that is replaced
 * on each caption change and falls back to the plain label without one. The hyperlink tests its
 * address at the moment it is executed, whichever way the call came.
 */
#include "toolkit/commandbars/controlsimple.h"

#include "platform/framework/afxgdi.h"
#include "platform/gdi/syscolors.h"
#include "platform/shell/shellapi.h"
#include "platform/window/winuser.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/propexchangeschema.h"
#include "toolkit/common/scopeddc.h"
#include "toolkit/markup/markupcontext.h"
#include "toolkit/markup/markupinput.h"

// The second name must be the class's direct base, since the runtime class chain follows it.
// VERSIONABLE_SCHEMA lets the archive read objects stored under another schema number instead of
// refusing them.
IMPLEMENT_SERIAL(CTKControlLabel, CTKControl, VERSIONABLE_SCHEMA | kTKSchemaCurrent)
IMPLEMENT_SERIAL(CTKControlMarkupLabel, CTKControlLabel, VERSIONABLE_SCHEMA | kTKSchemaCurrent)
IMPLEMENT_SERIAL(CTKControlBitmap, CTKControlLabel, VERSIONABLE_SCHEMA | kTKSchemaCurrent)
IMPLEMENT_SERIAL(CTKControlCheckBox, CTKControlButton, VERSIONABLE_SCHEMA | kTKSchemaCurrent)
IMPLEMENT_SERIAL(CTKControlRadioButton, CTKControlButton, VERSIONABLE_SCHEMA | kTKSchemaCurrent)
IMPLEMENT_SERIAL(CTKControlHyperlink, CTKControl, VERSIONABLE_SCHEMA | kTKSchemaCurrent)

namespace {

// The look's regular font, else the stock GUI font.
CFont* RegularFont(CTKBarPaintManager* pPaintManager) {
  CFont* pFont = pPaintManager ? pPaintManager->GetRegularFont() : nullptr;
  // A font object without a handle counts as no font. FromHandle may return a temporary wrapper,
  // so callers use the result at once and do not keep it.
  return pFont && pFont->GetSafeHandle() ? pFont : CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
}

// A DC to measure on: the given one, else the screen's.
class MeasuringDC {
 public:
  explicit MeasuringDC(CDC* pDC) : m_pDC(pDC) {
    if (!m_pDC) {
      m_screen.Attach(::GetDC(nullptr));
      m_pDC = &m_screen;
    }
  }
  ~MeasuringDC() {
    // A DC from GetDC must be released, not deleted. Detach takes the handle away from m_screen
    // first, so its destructor does not delete it. A DC passed in by the caller was never attached
    // here and stays untouched.
    if (m_screen.GetSafeHdc()) ::ReleaseDC(nullptr, m_screen.Detach());
  }
  MeasuringDC(const MeasuringDC&) = delete;
  MeasuringDC& operator=(const MeasuringDC&) = delete;
  CDC* operator->() const { return m_pDC; }
  CDC* Get() const { return m_pDC; }

 private:
  CDC* m_pDC;
  CDC m_screen;
};

// Space clicks a selected check box or radio button as the keyboard does.
int ClickOnSpace(CTKControl* pControl, UINT nChar) {
  if (nChar != VK_SPACE) return kTKKeyRefused;
  pControl->OnClick(TRUE);
  return kTKKeyTaken;
}

// The bare prefix matches too, so a caller that needs something after it must test the length
// itself.
bool StartsWithNoCase(const CString& strText, const char16_t* pszPrefix) {
  const CString strPrefix(pszPrefix);
  return strText.GetLength() >= strPrefix.GetLength() &&
         strText.Left(strPrefix.GetLength()).CompareNoCase(strPrefix) == 0;
}

}  // namespace

// ---- label ----

CTKControlLabel::CTKControlLabel() {
  // The markup label and the bitmap set neither value themselves and so keep this type and these
  // flags.
  m_controlType = TKControlType::Label;
  m_dwFlags = kLabelFlags;
}

void CTKControlLabel::OnClick(BOOL bKeyboard, CPoint pt) {
  if (!bKeyboard && IsCustomizeMode() && IsCustomizable()) CustomizeStartDrag(pt);
}

CTKControl* CTKControlLabel::Clone(BOOL bRecursive) {
  // Creates exactly this class, so a derived class must override Clone or its copies would be
  // plain labels. The other Clone methods here follow the same pattern.
  auto* pClone = new CTKControlLabel();
  pClone->Copy(this, bRecursive);
  return pClone;
}

// ---- markup label ----

CTKControlMarkupLabel::~CTKControlMarkupLabel() { MarkupReleaseElement(m_pMarkupElement); }

void CTKControlMarkupLabel::OnCaptionChanged() {
  // The control owns one element at a time: the old one is released before the new caption is
  // parsed, and the destructor releases the last. A null result makes GetSize and Draw use the
  // plain label's.
  MarkupReleaseElement(m_pMarkupElement);
  CTKMarkupContext* pContext = MarkupCreateContext(nullptr);
  m_pMarkupElement = MarkupParseText(pContext, GetCaption());
  // The element keeps what it needs of the context.
  MarkupReleaseContext(pContext);
}

void CTKControlMarkupLabel::SetDefaultFont(COLORREF clrText) {
  // Needs an element; both callers test for one first. They set the font again on each measure and
  // draw, so a changed look takes effect without parsing the caption again.
  MarkupSetDefaultFont(MarkupGetElementContext(m_pMarkupElement),
                       static_cast<HFONT>(RegularFont(GetPaintManager())->GetSafeHandle()), clrText);
}

CSize CTKControlMarkupLabel::GetSize(CDC* pDC) {
  if (!m_pMarkupElement) return CTKControlLabel::GetSize(pDC);
  SetDefaultFont(static_cast<COLORREF>(-1));
  // The largest int in both directions means no limit, so the markup is not squeezed into a given
  // width.
  return MarkupMeasureElement(m_pMarkupElement, 0x7FFFFFFF, 0x7FFFFFFF);
}

void CTKControlMarkupLabel::Draw(CDC* pDC) {
  if (!m_pMarkupElement) {
    CTKControlLabel::Draw(pDC);
    return;
  }
  if (!pDC) return;
  CTKBarPaintManager* pPaintManager = GetPaintManager();
  SetDefaultFont(pPaintManager ? pPaintManager->GetControlTextColor(this) : ::GetSysColor(COLOR_BTNTEXT));
  const RECT rc = m_rcControl;
  MarkupRenderElement(m_pMarkupElement, pDC->GetSafeHdc(), &rc);
}

CTKControl* CTKControlMarkupLabel::Clone(BOOL bRecursive) {
  auto* pClone = new CTKControlMarkupLabel();
  pClone->Copy(this, bRecursive);
  return pClone;
}

// ---- bitmap ----

namespace {

// The largest icon the image manager holds for the control's command id.
CTKImageManagerIcon* LargestIcon(const CTKControl* pControl) {
  CTKImageManager* pImageManager = pControl->GetImageManager();
  // The id is tested before the cast, as a negative one would turn into a huge unsigned number.
  CTKImageManagerIconSet* pSet =
      pImageManager && pControl->GetID() > 0 ? pImageManager->GetIconSet(static_cast<UINT>(pControl->GetID())) : nullptr;
  if (!pSet || pSet->GetIcons().empty()) return nullptr;
  // The icons are held in ascending order, so the last is the largest: of 16, 24 and 32 it is 32.
  // The empty test above must come first, as an empty set has no last entry.
  return pSet->GetIcons().rbegin()->second.Get();
}

}  // namespace

CSize CTKControlBitmap::GetSize(CDC*) {
  CTKImageManagerIcon* pIcon = LargestIcon(this);
  return pIcon ? pIcon->GetExtent() : CSize(0, 0);
}

void CTKControlBitmap::Draw(CDC* pDC) {
  CTKImageManagerIcon* pIcon = LargestIcon(this);
  // The icon keeps its own size at the top-left corner; a larger control rectangle neither scales
  // nor centres it.
  if (pIcon && pDC) pIcon->DrawNormal(pDC, m_rcControl.TopLeft(), pIcon->GetExtent());
}

CTKControl* CTKControlBitmap::Clone(BOOL bRecursive) {
  auto* pClone = new CTKControlBitmap();
  pClone->Copy(this, bRecursive);
  return pClone;
}

// ---- check box and radio button ----

CTKControlCheckBox::CTKControlCheckBox() { m_controlType = TKControlType::CheckBox; }

int CTKControlCheckBox::OnHookKeyDown(UINT nChar, LPARAM) { return ClickOnSpace(this, nChar); }

CTKControl* CTKControlCheckBox::Clone(BOOL bRecursive) {
  auto* pClone = new CTKControlCheckBox();
  pClone->Copy(this, bRecursive);
  return pClone;
}

CTKControlRadioButton::CTKControlRadioButton() { m_controlType = TKControlType::RadioButton; }

int CTKControlRadioButton::OnHookKeyDown(UINT nChar, LPARAM) { return ClickOnSpace(this, nChar); }

CTKControl* CTKControlRadioButton::Clone(BOOL bRecursive) {
  auto* pClone = new CTKControlRadioButton();
  pClone->Copy(this, bRecursive);
  return pClone;
}

// ---- hyperlink ----

CTKControlHyperlink::CTKControlHyperlink() : m_hCursor(::LoadCursor(nullptr, IDC_HAND)) {
  m_controlType = TKControlType::Plain;
}

BOOL CTKControlHyperlink::IsOpenableAddress(const CString& strAddress) {
  // A control character anywhere refuses the address, before its scheme is looked at.
  for (int i = 0; i < strAddress.GetLength(); ++i)
    if (strAddress[i] < u' ' || strAddress[i] == 0x7F) return FALSE;
  for (const char16_t* pszScheme : {u"http://", u"https://"})
    if (StartsWithNoCase(strAddress, pszScheme) && strAddress.GetLength() > CString(pszScheme).GetLength())
      return TRUE;
  return StartsWithNoCase(strAddress, u"mailto:") && strAddress.GetLength() > 7;
}

void CTKControlHyperlink::OnExecute() {
  const CString strAddress = GetTooltip();
  // Tested here and not in OnClick, so a direct call of OnExecute is held to the same rule. A
  // refused address does nothing.
  if (!IsOpenableAddress(strAddress)) return;
  ::ShellExecuteW(nullptr, u"open", strAddress, nullptr, nullptr, SW_SHOW);
}

void CTKControlHyperlink::OnClick(BOOL bKeyboard, CPoint pt) {
  // Comes before the enabled test, so a greyed link can still be dragged while customising.
  if (!bKeyboard && IsCustomizeMode() && IsCustomizable()) {
    CustomizeStartDrag(pt);
    return;
  }
  // A greyed link opens nothing.
  if (GetEnabled() == 0) return;
  OnExecute();
}

void CTKControlHyperlink::OnMouseMove(CPoint) {
  // SetCursor with null would remove the cursor from the screen, so a failed load leaves it as it
  // was.
  if (m_hCursor) ::SetCursor(m_hCursor);
}

CSize CTKControlHyperlink::GetSize(CDC* pDC) {
  MeasuringDC dc(pDC);
  // Declared after the DC, so it is destroyed first, while a borrowed screen DC still exists.
  CTKFontDC font(dc.Get(), RegularFont(GetPaintManager()));
  // GetTextExtent counts an ampersand as a character, and Draw passes DT_NOPREFIX to show it as
  // one, so "A&B" is measured and drawn as three characters.
  return dc->GetTextExtent(GetCaption());
}

void CTKControlHyperlink::Draw(CDC* pDC) {
  if (!pDC) return;
  CTKFontDC font(pDC, RegularFont(GetPaintManager()));
  COLORREF clrText = ::GetSysColor(COLOR_GRAYTEXT);
  // Being disabled wins over being selected: a greyed link stays grey under the cursor.
  if (GetEnabled() != 0) clrText = GetSelected() ? kSelectedColor : kNormalColor;
  pDC->SetTextColor(clrText);
  pDC->SetBkMode(TRANSPARENT);
  CRect rc(m_rcControl);
  // No control lies on a glass caption without a ribbon, so no glow here.
  pDC->DrawText(GetCaption(), rc, DT_SINGLELINE | DT_NOPREFIX);
}

CTKControl* CTKControlHyperlink::Clone(BOOL bRecursive) {
  auto* pClone = new CTKControlHyperlink();
  pClone->Copy(this, bRecursive);
  return pClone;
}
