/*
 * Paints tabs in a fixed palette that does not follow the theme. The constructor builds the
 * header's pattern brush once, and RefreshMetrics runs the 2008 refresh before writing its own
 * colours over the result. The system version read there selects between two sets of item faces
 * and also decides whether FillItem adds a gradient to the selected item. Navigate buttons take
 * most of their colours from constants and only the frame from the colour set.
 */
#include "toolkit/tabmanager/tabcolorsetvisualstudio2010.h"

#include "platform/gdi/syscolors.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/osversioninfo.h"
#include "toolkit/tabmanager/tabmanager.h"
#include "toolkit/tabmanager/tabpaintmanager.h"

namespace {

// The item gradients and the header pattern.
constexpr COLORREF kVs2010SelectedLight = RGB(255, 254, 242);
constexpr COLORREF kVs2010SelectedDark = RGB(255, 243, 207);
constexpr COLORREF kVs2010HotLight = RGB(109, 117, 118);
constexpr COLORREF kVs2010HeaderBase = RGB(45, 63, 92);
constexpr COLORREF kVs2010HeaderDark = RGB(41, 57, 86);
constexpr COLORREF kVs2010HeaderLight = RGB(53, 73, 106);

// A colour as a 32-bit bitmap pixel (blue, green, red, unused).
DWORD ToPixel(COLORREF clr) {
  // COLORREF holds red in its low byte while the bitmap pixel holds blue there, so the two change
  // places: RGB(45, 63, 92) becomes 0x002D3F5C.
  return static_cast<DWORD>(GetBValue(clr)) | (static_cast<DWORD>(GetGValue(clr)) << 8) |
         (static_cast<DWORD>(GetRValue(clr)) << 16);
}

// The Visual Studio 2010 navigate-button colours.
constexpr COLORREF kVs2010NavigatePressed = RGB(255, 232, 166);
constexpr COLORREF kVs2010NavigateHot = RGB(255, 252, 244);
constexpr COLORREF kVs2010GlyphOnFace = RGB(0, 0, 0);
constexpr COLORREF kVs2010GlyphSelectedItem = RGB(117, 99, 61);
constexpr COLORREF kVs2010GlyphLight = RGB(206, 212, 221);
constexpr COLORREF kVs2010GlyphItem = RGB(41, 56, 82);

}  // namespace

CTKTabColorSetVisualStudio2010::CTKTabColorSetVisualStudio2010(BOOL bWhiteSelection)
    : m_bWhiteSelection(bWhiteSelection) {
  // A 4 x 4 pattern, top-down, row by row: darker and lighter specks on
  // the header colour.
  DWORD pixels[16];
  for (DWORD& pixel : pixels) pixel = ToPixel(kVs2010HeaderBase);
  // The index is row * 4 + column, so the dark specks sit at row 0, column 0 and row 2, column 2,
  // and the light ones below at row 1, column 0 and row 3, column 2.
  pixels[0] = pixels[10] = ToPixel(kVs2010HeaderDark);
  pixels[4] = pixels[14] = ToPixel(kVs2010HeaderLight);
  LPBYTE pBits = nullptr;
  // The negative height asks for top-down rows, which matches the order of the array.
  HBITMAP hBitmap = CTKImageManager::CreateDIB32(nullptr, 4, -4, &pBits);
  if (hBitmap && pBits) {
    // Four 32-bit pixels fill a 16-byte row without padding, so the 64 bytes can be copied in one
    // go.
    std::memcpy(pBits, pixels, sizeof(pixels));
    CBitmap bitmap;
    // The CBitmap now owns the handle and deletes it at the end of the block; a pattern brush does
    // not need its bitmap after creation.
    bitmap.Attach(hBitmap);
    m_brushHeader.CreatePatternBrush(&bitmap);
  } else if (hBitmap) {
    ::DeleteObject(hBitmap);
  }
}

CTKTabColorSetVisualStudio2010::~CTKTabColorSetVisualStudio2010() = default;

void CTKTabColorSetVisualStudio2010::FillHeader(CDC* pDC, CRect rc, CTKTabManager* pTabManager) {
  if (!m_brushHeader.GetSafeHandle()) {
    CTKTabColorSetVisualStudio2008::FillHeader(pDC, rc, pTabManager);
    return;
  }
  pDC->FillRect(rc, &m_brushHeader);
}

COLORREF CTKTabColorSetVisualStudio2010::FillItem(CDC* pDC, CRect rc, const TKTabItemLook& look) {
  if (look.bSelected) {
    const COLORREF clr = GetItemColor(look);
    if (clr == kNone) return clr;
    pDC->FillSolidRect(rc, clr);
    // Before Vista, or with the white selection, the solid fill above is the final look.
    if (m_bVista && !m_bWhiteSelection) {
      // The half toward the header's outer edge.
      CRect rcHalf = rc;
      // The division rounds down: an item 21 pixels high gets a gradient of 10 pixels, starting at
      // rc.top for Top and ending at rc.bottom for Bottom.
      switch (static_cast<TKTabPosition>(look.nPosition)) {
        case TKTabPosition::Top:
          rcHalf.bottom = rc.top + rc.Height() / 2;
          break;
        case TKTabPosition::Bottom:
          rcHalf.top = rc.bottom - rc.Height() / 2;
          break;
        case TKTabPosition::Left:
          rcHalf.right = rc.left + rc.Width() / 2;
          break;
        case TKTabPosition::Right:
          rcHalf.left = rc.right - rc.Width() / 2;
          break;
      }
      FillGradient(pDC, rcHalf, kVs2010SelectedLight, kVs2010SelectedDark, look.nPosition);
    }
    return clr;
  }
  if (look.bHot) {
    const COLORREF clr = m_clrButtonHighlighted.GetColor();
    if (clr != kNone) FillGradient(pDC, rc, kVs2010HotLight, clr, look.nPosition);
    return clr;
  }
  // Calls the root class directly, so the gradient flag that the 2008 refresh may have set has no
  // effect on plain items.
  return CTKTabPaintManagerColorSet::FillItem(pDC, rc, look);
}

void CTKTabColorSetVisualStudio2010::RefreshMetrics() {
  // Has to run first. It may return early or pick theme colours, and the assignments below replace
  // them in either case.
  CTKTabColorSetVisualStudio2008::RefreshMetrics();
  m_bVista = GetOSVersionInfo()->IsWinVistaOrLater();
  m_clrInactiveText.SetStandardValue(RGB(206, 212, 221));
  m_clrDisabledText.SetStandardValue(RGB(206, 212, 221));
  m_clrSelectedText.SetStandardValue(RGB(0, 0, 0));
  m_clrHighlightText.SetStandardValue(RGB(255, 255, 255));
  m_clrNormalText.SetStandardValue(RGB(255, 255, 255));
  m_clrButtonNormal.SetStandardValue(RGB(74, 93, 128));
  m_clrButtonSelected.SetStandardValue(m_bWhiteSelection ? RGB(255, 255, 255) : RGB(255, 232, 166));
  m_clrButtonHighlighted.SetStandardValue(RGB(95, 107, 117));
  m_clrButtonPressed.SetStandardValue(RGB(255, 232, 166));
  m_clrHeaderFace.SetStandardColor(RGB(45, 63, 92));
  m_clrAutoHideFace.SetStandardColor(RGB(45, 63, 92));
  m_clrNavigateButtonBorder.SetStandardValue(RGB(229, 195, 101));
  m_clrTabSelectedBorder.SetStandardValue(RGB(47, 65, 95));
  m_clrFrameBorder.SetStandardValue(RGB(47, 65, 95));
  m_clrHotFrame.SetStandardValue(RGB(155, 167, 183));
  m_clrTabBorder.SetStandardValue(RGB(155, 167, 183));
  m_clrTabHighlight.SetStandardValue(RGB(41, 58, 86));
  m_clrTabInnerHighlight.SetStandardValue(RGB(41, 58, 86));
  // Older systems get their own normal, hot and selected faces; the pressed face and the borders
  // stay as set above.
  if (!m_bVista) {
    m_clrButtonHighlighted.SetStandardValue(RGB(74, 93, 115));
    m_clrButtonNormal.SetStandardValue(RGB(57, 81, 115));
    m_clrButtonSelected.SetStandardValue(m_bWhiteSelection ? RGB(255, 255, 255) : RGB(255, 243, 206));
  }
}

void CTKTabColorSetVisualStudio2010::FillNavigateButton(CDC* pDC, CTKTabManagerNavigateButton* pButton, CRect& rc) {
  const BOOL bPressed = IsButtonPressed(pButton), bHot = IsButtonHot(pButton);
  if (bPressed || bHot) {
    pDC->FillSolidRect(rc, bPressed ? kVs2010NavigatePressed : kVs2010NavigateHot);
    const COLORREF clrFrame = m_clrNavigateButtonBorder.GetColor();
    Frame(pDC, rc, clrFrame, clrFrame);
    pDC->SetTextColor(kVs2010GlyphOnFace);
    return;
  }
  // The light glyph remains for a button without an item and for the button of a highlighted item
  // that is not selected.
  COLORREF clrGlyph = kVs2010GlyphLight;
  if (CTKTabManagerItem* pItem = pButton->GetItem()) {
    CTKTabManager* pManager = pButton->GetTabManager();
    // Selection is tested before highlighting, so a selected item's button looks the same whether
    // or not the item is highlighted. An item's button without a manager falls through to
    // kVs2010GlyphItem.
    if (pManager && pManager->GetSelectedItem() == pItem) clrGlyph = kVs2010GlyphSelectedItem;
    else if (!pManager || pManager->GetHighlighted() != pItem) clrGlyph = kVs2010GlyphItem;
  }
  pDC->SetTextColor(clrGlyph);
}
