/*
 * Builds, places, trims and removes the windows that imitate a drop shadow beside a popup. The
 * manager keeps every shadow in one list and finds an owner's shadows by walking it, so a single
 * owner may have several entries. CreateShadow makes a shadow, sets its owner, places it, cuts
 * away what other windows cover, shows it and hooks it to the owner. Resizing a shadow window
 * redraws its alpha ramp through WM_SIZE, so type and owner have to be set before the window gets
 * its size. A shadow leaves through RemoveShadow, called by the manager or by the shadow's own
 * hook when the owner is destroyed.
 */
#include "toolkit/common/shadowmanager.h"

#include <algorithm>

#include "platform/framework/afxgdi.h"
#include "platform/framework/afxmsg.h"
#include "platform/system/modules.h"
#include "platform/window/winuser.h"
#include "toolkit/common/colormanager.h"
#include "toolkit/common/systemservices.h"

namespace {

// SWP_NOZORDER is left out on purpose, because the call that uses these flags also lifts the
// shadow in the z-order. SWP_NOACTIVATE keeps the focus where it is.
constexpr UINT kShowFlags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER;  // 0x253
constexpr UINT kOffsetFlags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;                            // 0x214

// Gives an empty rectangle when there is no live window, which ExcludeRect then treats as nothing
// to cut.
CRect WindowRectOfWnd(const CWnd* pWnd) {
  CRect rc(0, 0, 0, 0);
  if (HWND hWnd = CWnd::HwndOf(pWnd); hWnd && ::IsWindow(hWnd)) ::GetWindowRect(hWnd, &rc);
  return rc;
}

// The shadow colour with red, green and blue scaled by the factor.
DWORD ShadowPixel(COLORREF color, double factor, int alpha) {
  // The factor stays between 0 and 1 in this file, so a scaled channel fits its byte.
  const auto scale = [factor](int channel) { return static_cast<DWORD>(channel * factor) & 0xFF; };
  // COLORREF keeps red in the low byte, while a 32-bit DIB wants blue there, so the channels
  // change places. RGB(0x10, 0x20, 0x30) with factor 1.0 and alpha 60 gives 0x3C102030.
  return (static_cast<DWORD>(std::min(alpha, 255)) << 24) | (scale(GetRValue(color)) << 16) |
         (scale(GetGValue(color)) << 8) | scale(GetBValue(color));
}

}  // namespace

// ---- the shadow window ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTKShadowManager::CShadowWnd, CWnd)
ON_WM_ERASEBKGND()
ON_WM_NCHITTEST()
ON_WM_PAINT()
ON_WM_SIZE()
END_MESSAGE_MAP()

CTKShadowManager::CShadowWnd::CShadowWnd(CTKShadowManager* pManager) : m_pManager(pManager) {}

CTKShadowManager::CShadowWnd::~CShadowWnd() {
  // The window goes before the manager reference, because its message handlers read the manager.
  if (m_hWnd) DestroyWindow();
  m_pManager.Reset();
}

// With an owner at (100,100)-(300,200) and the alpha width of 4, the bottom shadow covers
// (104,200)-(304,204), the right one (300,104)-(304,200) and the corner (299,199)-(300,200).
// Returns FALSE only when the window cannot be created.
BOOL CTKShadowManager::CShadowWnd::Create(int nType, const CRect& rcOwner) {
  const BOOL alpha = m_pManager->m_bAlphaShadow;
  if (!m_hWnd) {
    LPCTSTR className = AfxRegisterWndClass(m_pManager->m_bUseClassStyles ? CS_SAVEBITS | CS_OWNDC : 0,
                                            ::LoadCursorW(nullptr, IDC_ARROW));
    const HWND hWndOwner = CWnd::HwndOf(m_pOwner);
    // The popup is owned by the owner's parent and not by the owner itself, so Windows does not
    // destroy it along with the owner. The WM_DESTROY hook takes care of that.
    const HWND hWndParent = hWndOwner ? ::GetParent(hWndOwner) : nullptr;
    // The window starts with no size. OnSize ignores that, and the first drawing comes with the
    // SetWindowPos below.
    if (!CreateEx(WS_EX_TOOLWINDOW | (alpha ? WS_EX_LAYERED : 0), className, nullptr, WS_POPUP, 0, 0, 0, 0, hWndParent,
                  nullptr))
      return FALSE;
  }
  ::SetWindowRgn(m_hWnd, nullptr, FALSE);
  // Mirrors whether the window has a region, so that the next ExcludeRect starts again from the
  // full rectangle.
  m_bRegion = FALSE;
  // Must be stored before the window is sized, since OnSize picks the ramp by type.
  m_nType = nType;
  // The alpha width equals the four steps that FillShadowPixels draws.
  const int t = alpha ? 4 : 2;
  CRect rc;
  switch (nType) {
    case kShadowBottom:  // covers the corner below the right shadow
      rc.SetRect(rcOwner.left + t, rcOwner.bottom, rcOwner.right + t, rcOwner.bottom + t);
      break;
    case kShadowRight:
      rc.SetRect(rcOwner.right, rcOwner.top + t, rcOwner.right + t, rcOwner.bottom);
      break;
    default:  // one pixel inside the owner's corner
      rc.SetRect(rcOwner.right - 1, rcOwner.bottom - 1, rcOwner.right, rcOwner.bottom);
      break;
  }
  ::SetWindowPos(m_hWnd, nullptr, rc.left, rc.top, rc.Width(), rc.Height(),
                 SWP_NOREDRAW | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  return TRUE;
}

// Only the left or top edge moves while the opposite edge stays, so the shadow gets longer and
// does not shift. The comparisons use the live rectangles of the shadows already listed.
void CTKShadowManager::CShadowWnd::FitToShadows() {
  if (!m_hWnd || m_nType == kShadowCorner) return;
  CRect rc;
  ::GetWindowRect(m_hWnd, &rc);
  const CRect original = rc;
  for (POSITION pos = m_pManager->m_lstShadow.GetHeadPosition(); pos;) {
    CShadowWnd* other = m_pManager->m_lstShadow.GetNext(pos);
    if (other == this || !other->m_hWnd) continue;
    CRect rcOther;
    ::GetWindowRect(other->m_hWnd, &rcOther);
    if (m_nType == kShadowBottom && other->m_nType == kShadowRight) {
      // With a right shadow spanning x 100 to 104, a bottom shadow starting at 103 matches, and
      // its left edge goes back by 2 * 4 + 1 to 94.
      if (rc.left == rcOther.right - 1 && rcOther.top <= rc.top && rcOther.bottom >= rc.bottom)
        rc.left -= 2 * rcOther.Width() + 1;
    } else if (m_nType == kShadowRight && other->m_nType == kShadowBottom) {
      // With a bottom shadow spanning y 200 to 204, a right shadow starting at 203 goes back by 2
      // * 4 to 195, provided its right edge lies within the other's width.
      if (rc.top == rcOther.bottom - 1 && rc.right > rcOther.left && rc.right <= rcOther.right)
        rc.top -= 2 * rcOther.Height();
    }
  }
  // SetWindowPos is skipped when nothing matched.
  if (rc != original)
    ::SetWindowPos(m_hWnd, nullptr, rc.left, rc.top, rc.Width(), rc.Height(),
                   SWP_NOREDRAW | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

void CTKShadowManager::CShadowWnd::ExcludeRect(CRect rcExclude) {
  if (!m_hWnd) return;
  CRect rcWindow;
  ::GetWindowRect(m_hWnd, &rcWindow);
  CRect rcCut;
  // An empty exclusion rectangle, the default in AddWindowShadows, ends here without giving the
  // window a region.
  if (!rcCut.IntersectRect(&rcWindow, &rcExclude)) return;
  // Window regions are relative to the window's own corner. For a shadow at (300,104), a cut at
  // (300,150)-(304,160) becomes (0,46)-(4,56).
  rcCut.OffsetRect(-rcWindow.left, -rcWindow.top);
  // A second cut keeps the first: the region only ever loses pixels.
  HRGN region = ::CreateRectRgn(0, 0, rcWindow.Width(), rcWindow.Height());
  // GetWindowRgn copies into a region that must already exist, which is why the full rectangle is
  // created first. It stays as the starting shape when there was no earlier cut.
  if (m_bRegion) ::GetWindowRgn(m_hWnd, region);
  HRGN cut = ::CreateRectRgn(rcCut.left, rcCut.top, rcCut.right, rcCut.bottom);
  ::CombineRgn(region, region, cut, RGN_DIFF);
  ::DeleteObject(cut);
  ::SetWindowRgn(m_hWnd, region, FALSE);  // the window owns the region now
  m_bRegion = TRUE;
}

int CTKShadowManager::CShadowWnd::HandleHookedMessage(HWND, UINT nMessage, WPARAM& wParam, LPARAM&, LRESULT&) {
  switch (nMessage) {
    case WM_SHOWWINDOW:
      // For WM_SHOWWINDOW, wParam is nonzero when the owner is being shown. SW_SHOWNA shows the
      // shadow without activating it.
      if (m_hWnd) ::ShowWindow(m_hWnd, wParam ? SW_SHOWNA : SW_HIDE);
      break;
    case WM_DESTROY:
      if (m_pOwner) GetHookManager()->RemoveHook(m_pOwner->GetSafeHwnd(), this);
      // No member may be used after this call, and the code after the switch uses none.
      m_pManager->RemoveShadow(this);  // deletes this shadow
      break;
    default:
      break;
  }
  return 0;
}

// OnPaint fills the whole client area, so a separate erase would only add flicker.
BOOL CTKShadowManager::CShadowWnd::OnEraseBkgnd(CDC*) { return TRUE; }

// Passes the mouse on to the window of the same thread underneath, so that the strip does not
// swallow clicks.
LRESULT CTKShadowManager::CShadowWnd::OnNcHitTest(CPoint) { return HTTRANSPARENT; }

void CTKShadowManager::CShadowWnd::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  // The plain strip takes the system's button shadow colour; m_clrShadow goes only into the alpha
  // ramp.
  dc.FillSolidRect(&rc, m_pManager->m_bAlphaShadow ? RGB(0, 0, 0) : GetColorManager()->GetColor(COLOR_BTNSHADOW));
}

// Renders the ramp into a temporary bitmap and hands it to the layered window. RefreshMetrics
// sends WM_SIZE with an unchanged size just to get this redraw.
void CTKShadowManager::CShadowWnd::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  if (!m_pManager->m_bAlphaShadow || !m_pManager->m_pfnUpdateLayeredWindow || !m_pOwner || cx <= 0 || cy <= 0) return;
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = cx;
  bmi.bmiHeader.biHeight = cy;  // bottom-up
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  bmi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateDIBSection(screen, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap && bits) {
    // Option bit 0 halves the strength: the darkest pixels reach alpha 60 instead of 120.
    const int s = (m_pManager->m_nOptions & 1) ? 1 : 2;
    FillShadowPixels(static_cast<DWORD*>(bits), cx, cy, m_nType, s, m_pManager->m_clrShadow);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    SIZE size{cx, cy};
    POINT source{0, 0};
    // The constant alpha of 255 leaves the transparency to each pixel's own alpha.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // The null destination point leaves the window where it is; only its size and content are set.
    m_pManager->m_pfnUpdateLayeredWindow(m_hWnd, nullptr, nullptr, &size, memory, &source, 0, &blend, ULW_ALPHA);
    ::SelectObject(memory, old);
  }
  if (bitmap) ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
}

void CTKShadowManager::CShadowWnd::FillShadowPixels(DWORD* pBits, int cx, int cy, int nType, int s,
                                                    COLORREF clrShadow) {
  if (!pBits || cx <= 0 || cy <= 0) return;
  // (x, y) from the top-left corner; rows are stored bottom-up.
  const auto put = [&](int x, int y, int alpha, double factor) {
    // The fades address four pixels whatever the bitmap's size, so a short shadow relies on this
    // test to stay inside the buffer.
    if (x < 0 || x >= cx || y < 0 || y >= cy) return;
    // In a bitmap 4 wide and 100 high, (0, 0) is element 396, the start of the last stored row.
    pBits[static_cast<size_t>(cy - 1 - y) * cx + x] = ShadowPixel(clrShadow, factor, alpha);
  };
  switch (nType) {
    case kShadowCorner:
      // The same alpha as the ramp's darkest column, 15 * s * 4.
      put(0, 0, 60 * s, 1.0);
      break;
    case kShadowRight:
      // d counts from the far column (1) to the one touching the owner (4);
      // the top four rows fade in with e.
      for (int x = 0; x < std::min(cx, 4); ++x) {
        const int d = 4 - x;
        for (int y = 0; y < cy; ++y) {
          if (y < 4) {
            const int e = y + 1;
            // The fade runs into the full ramp without a jump, since e = 5 would give exactly 15 *
            // s * d and d / 4. With s = 2 and d = 4 the alphas go 24, 48, 72, 96 and then 120.
            put(x, y, 3 * s * d * e, d * e / 20.0);
          } else {
            put(x, y, 15 * s * d, d / 4.0);
          }
        }
      }
      break;
    case kShadowBottom:
      for (int y = 0; y < std::min(cy, 4); ++y) {
        const int d = 4 - y;
        // The middle exists only when the two four-pixel ends leave room between them.
        if (cx > 8)
          for (int x = 4; x < cx - 4; ++x) put(x, y, 15 * s * d, d / 4.0);
        // In a strip narrower than eight pixels the two ends overlap, and the later k, with the
        // stronger alpha, is what remains.
        for (int k = 0; k < 4; ++k) {
          const int e = k + 1;
          put(k, y, 3 * s * d * e, d * e / 20.0);           // fading in from the left end
          put(cx - 1 - k, y, 3 * s * d * e, d * e / 20.0);  // and out at the right end
        }
      }
      break;
    default:
      break;
  }
}

// ---- the manager ---------------------------------------------------------------------------------

CTKShadowManager::CTKShadowManager() {
  // Has to come before the lookup, which would otherwise depend on the module and its export being
  // registered already.
  TKEnsureUser32Module();
  if (HMODULE user32 = ::GetModuleHandleW(u"USER32"))
    m_pfnUpdateLayeredWindow = pv::ProcAs<BOOL(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*, DWORD)>(
        ::GetProcAddress(user32, "UpdateLayeredWindow"));
  // Needs the function pointer found above.
  m_bAlphaShadow = IsAlphaShadowAvailable();
}

CTKShadowManager::~CTKShadowManager() {
  // The windows die with their owners; only the list goes here.
  m_lstShadow.RemoveAll();
}

BOOL CTKShadowManager::IsAlphaShadowAvailable() const {
  return !CTKColorManager::IsLowResolution() && m_pfnUpdateLayeredWindow != nullptr;
}

void CTKShadowManager::RefreshMetrics() {
  // Decided before the loop, because the WM_SIZE and paint handlers it triggers read this flag.
  m_bAlphaShadow = IsAlphaShadowAvailable();
  for (POSITION pos = m_lstShadow.GetHeadPosition(); pos;) {
    CShadowWnd* shadow = m_lstShadow.GetNext(pos);
    if (!shadow->m_hWnd) continue;
    CRect rc;
    ::GetClientRect(shadow->m_hWnd, &rc);
    // WM_SIZE draws a layered shadow; a plain one paints.
    ::SendMessageW(shadow->m_hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.Width(), rc.Height()));
    ::InvalidateRect(shadow->m_hWnd, nullptr, TRUE);
  }
}

void CTKShadowManager::AddWindowShadows(CWnd* pOwner, CRect rcExclude, int nKey) {
  const HWND hWndOwner = CWnd::HwndOf(pOwner);
  if (!hWndOwner || !::IsWindow(hWndOwner)) return;
  // Bit 0 overrides both the missing alpha support and the user's system setting.
  if (!(m_nOptions & 1)) {
    BOOL dropShadow = FALSE;
    ::SystemParametersInfoW(SPI_GETDROPSHADOW, 0, &dropShadow, 0);
    if (!m_bAlphaShadow || !dropShadow) return;
  }
  const CRect rcOwner = WindowRectOfWnd(pOwner);
  CreateShadow(kShadowBottom, rcOwner, rcExclude, pOwner, FALSE, nKey);
  CreateShadow(kShadowRight, rcOwner, rcExclude, pOwner, FALSE, nKey);
  HRGN region = ::CreateRectRgn(0, 0, 0, 0);
  // The corner pixel is wanted only for an owner whose region is not a plain rectangle.
  // GetWindowRgn needs an existing region to copy into, hence the empty one.
  if (::GetWindowRgn(hWndOwner, region) == COMPLEXREGION)
    CreateShadow(kShadowCorner, rcOwner, rcExclude, pOwner, FALSE, nKey);
  ::DeleteObject(region);
}

// These are screen coordinates, as they go unchanged into the placing of a popup window. The
// shadows belong to the popup bar and go when it goes, but the control flag makes OffsetShadows
// pass over them.
void CTKShadowManager::AddControlShadows(int left, int top, int right, int bottom, CWnd* pPopupBar) {
  if ((m_nOptions & 3) != 3) return;
  const CRect rc(left, top, right, bottom);
  CreateShadow(kShadowBottom, rc, CRect(0, 0, 0, 0), pPopupBar, TRUE, 0);
  CreateShadow(kShadowRight, rc, CRect(0, 0, 0, 0), pPopupBar, TRUE, 0);
}

CTKShadowManager::CShadowWnd* CTKShadowManager::CreateShadow(int nType, const CRect& rcOwner, const CRect& rcExclude,
                                                             CWnd* pOwner, BOOL bControlShadow, int nKey) {
  auto* shadow = new CShadowWnd(this);
  shadow->m_bControlShadow = bControlShadow;
  shadow->m_nKey = nKey;
  // Set before Create, because OnSize draws nothing for a shadow without an owner.
  shadow->m_pOwner = pOwner;
  // A shadow whose window could not be created still joins the list; the steps that follow test
  // m_hWnd themselves.
  shadow->Create(nType, rcOwner);
  shadow->FitToShadows();
  m_lstShadow.AddTail(shadow);
  // Cutting comes after FitToShadows, since the cut is worked out from the window's final
  // rectangle.
  if (m_nOptions & 2) shadow->ExcludeRect(rcExclude);
  for (POSITION pos = m_lstShadow.GetHeadPosition(); pos;) {
    CShadowWnd* other = m_lstShadow.GetNext(pos);
    // Owners with the same key are cut out of each other's shadows. Only the new shadow is trimmed
    // here; older ones keep their regions.
    if (!other->m_pOwner || other->m_nKey != nKey) continue;
    // The corner pixel lies inside its owner's rectangle, so cutting that rectangle out would
    // remove the whole shadow.
    if (nType == kShadowCorner && other->m_pOwner == pOwner) continue;
    shadow->ExcludeRect(WindowRectOfWnd(other->m_pOwner));
  }
  if (shadow->m_hWnd) {
    const HWND hWndOwner = CWnd::HwndOf(pOwner);
    // HWND_TOP stays below topmost windows, so the shadow of a topmost owner has to be made
    // topmost too.
    const bool topmost = hWndOwner && (::GetWindowLongW(hWndOwner, GWL_EXSTYLE) & WS_EX_TOPMOST);
    ::SetWindowPos(shadow->m_hWnd, topmost ? HWND_TOPMOST : HWND_TOP, 0, 0, 0, 0, kShowFlags);
  }
  if (HWND hWndOwner = CWnd::HwndOf(pOwner)) GetHookManager()->AddHook(hWndOwner, shadow);
  return shadow;
}

void CTKShadowManager::RemoveWindowShadows(CWnd* pOwner) {
  POSITION pos = FindShadowPosition(pOwner);
  while (pos) {
    // Moves pos on to the owner's next shadow before this one is deleted, so the walk survives the
    // removal.
    CShadowWnd* shadow = GetNextShadow(pos);
    GetHookManager()->RemoveHook(CWnd::HwndOf(pOwner), shadow);
    RemoveShadow(shadow);
  }
}

POSITION CTKShadowManager::FindShadowPosition(CWnd* pOwner) const {
  for (POSITION pos = m_lstShadow.GetHeadPosition(); pos;) {
    const POSITION here = pos;
    if (m_lstShadow.GetNext(pos)->m_pOwner == pOwner) return here;
  }
  return nullptr;
}

// Returns the shadow at pos and moves pos to the next one with the same owner, or to null when
// there is none.
CTKShadowManager::CShadowWnd* CTKShadowManager::GetNextShadow(POSITION& pos) const {
  if (!pos) return nullptr;
  CShadowWnd* shadow = m_lstShadow.GetNext(pos);
  while (pos) {
    const POSITION here = pos;
    if (m_lstShadow.GetNext(pos)->m_pOwner == shadow->m_pOwner) {
      // GetNext has already stepped past the match, so the remembered position is put back.
      pos = here;
      return shadow;
    }
  }
  return shadow;
}

void CTKShadowManager::RemoveShadow(CShadowWnd* pShadow) {
  if (!pShadow) return;
  if (pShadow->m_hWnd) pShadow->ShowWindow(SW_HIDE);
  // Without an owner, a late WM_SIZE no longer draws.
  pShadow->m_pOwner = nullptr;
  GetHookManager()->RemoveClient(pShadow);  // never leave a deleted client hooked
  // Taken off the list before the delete, so that no walk meets a dead pointer.
  if (POSITION pos = m_lstShadow.Find(pShadow)) m_lstShadow.RemoveAt(pos);
  delete pShadow;  // destroys its window
}

// dx and dy are the amounts by which the owner grew. For 10 and 20, a right shadow at (300,104) of
// 4 x 96 goes to (310,104) and 4 x 116, and a bottom shadow at (104,200) of 200 x 4 goes to
// (104,220) and 210 x 4.
void CTKShadowManager::OffsetShadows(CWnd* pOwner, int dx, int dy) {
  const HWND hWndOwner = CWnd::HwndOf(pOwner);
  // A right-to-left owner grows towards the left: its right shadow keeps its x, and its bottom
  // shadow moves left by dx while widening.
  const bool rtl = hWndOwner && (::GetWindowLongW(hWndOwner, GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
  for (POSITION pos = FindShadowPosition(pOwner); pos;) {
    CShadowWnd* shadow = GetNextShadow(pos);
    if (!shadow->m_hWnd || shadow->m_bControlShadow) continue;
    ::SetWindowRgn(shadow->m_hWnd, nullptr, FALSE);
    // Old cuts were measured for the old size and would hide the wrong part of the stretched
    // shadow.
    shadow->m_bRegion = FALSE;
    CRect rc;
    ::GetWindowRect(shadow->m_hWnd, &rc);
    int left = rc.left, top = rc.top, width = rc.Width(), height = rc.Height();
    switch (shadow->m_nType) {
      case kShadowRight:
        if (!rtl) left += dx;
        height += dy;
        break;
      case kShadowBottom:
        left += rtl ? -dx : 0;
        top += dy;
        width += dx;
        break;
      default:
        if (!rtl) left += dx;
        top += dy;
        break;
    }
    ::SetWindowPos(shadow->m_hWnd, nullptr, left, top, width, height, kOffsetFlags);
  }
}
