/*
 * Decides from mouse and key messages which tool tip to show, and keeps the one tip window it
 * needs. FilterToolTipMessage is the centre: it creates the window on demand, hit-tests the owner,
 * registers the tool found and relays the message to the tip. m_lastInfo remembers the registered
 * tool, so that moves within it cost only a relay. Most setters destroy the window instead of
 * updating it, and the next suitable mouse message builds it again from the stored settings. Texts
 * that a hit test allocates are freed at the end of that same call.
 */
#include "toolkit/common/tooltipcontext.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/base/clock.h"
#include "platform/controls/commctrl.h"
#include "toolkit/common/colormanager.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/modulehandle.h"
#include "toolkit/common/resourceimages.h"
#include "toolkit/common/resourcemanager.h"
#include "toolkit/common/tooltipwindow.h"

namespace {

// Flags meant for this class alone; they are masked out before a tool is handed to the tip window.
constexpr DWORD kToolkitFlags = TKTTF_ALWAYSACTIVATE | TKTTF_RESERVED;

// The text must not be null. The copy comes from malloc, so it has to be released with free, and
// it is null when memory runs out.
LPWSTR CopyText(LPCWSTR lpszText) {
  size_t n = std::u16string_view(lpszText).size();
  auto* copy = static_cast<LPWSTR>(std::malloc((n + 1) * sizeof(WCHAR)));
  if (copy) std::memcpy(copy, lpszText, (n + 1) * sizeof(WCHAR));
  return copy;
}

// A text the hit test allocated (not the callback marker or a resource id).
bool IsHeapText(LPCWSTR lpszText, HINSTANCE hInstance) {
  // Only such a text may be edited in place or freed. A callback marker, a resource id or a string
  // tied to a module is not ours.
  return lpszText && lpszText != LPSTR_TEXTCALLBACKW && !hInstance && !IS_INTRESOURCE(lpszText);
}

// Removes a trailing "..." from a text longer than three characters.
void StripEllipsis(LPWSTR lpszText) {
  if (!lpszText) return;
  size_t n = std::u16string_view(lpszText).size();
  // "Save As..." has 10 characters and is cut at index 7, while a text that is only "..." stays.
  if (n > 3 && std::u16string_view(lpszText + n - 3) == u"...") lpszText[n - 3] = 0;
}

// These messages lead to a new hit test. Button releases are among them, so a tip can return after
// a click without waiting for a move.
bool IsMouseMoveFamily(UINT message) {
  return message == WM_NCMOUSEMOVE || message == WM_MOUSEMOVE || message == WM_LBUTTONUP || message == WM_RBUTTONUP ||
         message == WM_MBUTTONUP || message == WM_MOUSELEAVE;
}

bool IsDeactivatingMessage(UINT message) {
  // Keyboard messages hide the tip just as mouse presses do.
  if (message >= WM_KEYFIRST && message <= 0x108) return true;
  switch (message) {
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONDBLCLK:
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONDBLCLK:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      return true;
    default:
      return false;
  }
}

bool AnyMouseButtonDown() {
  // GetKeyState sets the high bit for a key that is down, which makes the result negative.
  return ::GetKeyState(VK_LBUTTON) < 0 || ::GetKeyState(VK_RBUTTON) < 0 || ::GetKeyState(VK_MBUTTON) < 0;
}

// The top-level window a tip of this owner belongs to.
HWND ParentOwnerOf(CWnd* pOwner) {
  CWnd* pParentOwner = pOwner->GetParentOwner();
  return pParentOwner ? pParentOwner->GetSafeHwnd() : pOwner->GetSafeHwnd();
}

}  // namespace

CTKToolTipContext::CTKToolTipContext() {
  m_dwComCtlVersion = GetComCtl32Version();
  m_nMaxTipWidth = ::GetSystemMetrics(SM_CXSCREEN) / 2;
  NONCLIENTMETRICSW ncm{};
  // SystemParametersInfo tells the structure's version by this size, so it must be filled in
  // first.
  ncm.cbSize = sizeof(ncm);
  ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
  // The status font supplies the face and size, while the character set follows the resource
  // manager.
  ncm.lfStatusFont.lfCharSet = GetResourceManager()->GetFontCharset();
  SetFontIndirect(&ncm.lfStatusFont);
}

CTKToolTipContext::~CTKToolTipContext() { DestroyToolTip(TRUE); }

// With FALSE the C++ object stays and only its window goes, which is enough when a setting is sent
// at creation. TRUE also deletes the object, as a change of style needs, because the style decides
// its class.
void CTKToolTipContext::DestroyToolTip(BOOL bDelete) {
  if (!m_pToolTip) return;
  if (m_pToolTip->GetSafeHwnd()) m_pToolTip->DestroyWindow();
  // The last tool went with the window.
  m_lastInfo = TOOLINFO{};
  if (bDelete) {
    delete m_pToolTip;
    m_pToolTip = nullptr;
  }
}

BOOL CTKToolTipContext::IsOwnToolTip() const { return dynamic_cast<CTKToolTipContextToolTip*>(m_pToolTip) != nullptr; }

// Creates only the object; FilterToolTipMessage creates the window later. Standard and Balloon
// both end in the default case and differ by a window style alone.
CWnd* CTKToolTipContext::CreateToolTip(CWnd* pOwner) {
  switch (m_style) {
    case TKToolTipStyle::Own:
    case TKToolTipStyle::Theme:
      return new CTKToolTipContextToolTip(this);
    case TKToolTipStyle::RichEdit:
      return new CRichEditToolTip(this);
    case TKToolTipStyle::Luna:
      return new CLunaToolTip(this);
    case TKToolTipStyle::HTML:
      return new CHTMLToolTip(this);
    case TKToolTipStyle::Markup:
      return new CMarkupToolTip(this);
    default:
      return new CStandardToolTip();
  }
}

// A null window counts as no hit, which is -1.
INT_PTR CTKToolTipContext::HitTestTool(CWnd* pWnd, CPoint point, TOOLINFO* pToolInfo) {
  return pWnd ? pWnd->OnToolHitTest(point, pToolInfo) : -1;
}

// ---- settings ----------------------------------------------------------------------------------

BOOL CTKToolTipContext::IsBalloonSupported() const { return m_dwComCtlVersion > 0x5004F; }

std::optional<TKToolTipStyle> TKToolTipStyleFromNumber(int nStyle) {
  // Relies on Standard being the lowest number and Markup the highest; a style numbered outside
  // them would be refused.
  if (nStyle < TKToolTipStyleNumber(TKToolTipStyle::Standard) || nStyle > TKToolTipStyleNumber(TKToolTipStyle::Markup))
    return std::nullopt;
  return static_cast<TKToolTipStyle>(nStyle);
}

// An unsupported balloon request leaves the current style in force.
void CTKToolTipContext::SetStyle(TKToolTipStyle style) {
  if (style == m_style) return;
  if (style == TKToolTipStyle::Balloon && !IsBalloonSupported()) return;
  const TKToolTipStyle old = m_style;
  m_style = style;
  DestroyToolTip(TRUE);
  // The old style's bits go before the new ones come. From Own to Theme, the button face edge and
  // no-shadow bits are cleared and then the theme look bit is set.
  if (old == TKToolTipStyle::Own) ModifyToolTipStyle(TKTTS_BUTTONFACEEDGE | TKTTS_NOSHADOW, 0);
  if (old == TKToolTipStyle::Theme) ModifyToolTipStyle(TKTTS_THEMELOOK, 0);
  if (style == TKToolTipStyle::Own) ModifyToolTipStyle(0, TKTTS_BUTTONFACEEDGE | TKTTS_NOSHADOW);
  if (style == TKToolTipStyle::Theme) ModifyToolTipStyle(0, TKTTS_THEMELOOK);
}

void CTKToolTipContext::ModifyToolTipStyle(DWORD dwRemove, DWORD dwAdd) {
  // Removal comes first, so a bit named in both arguments ends up set.
  DWORD dwStyle = (m_dwToolTipStyle & ~dwRemove) | dwAdd;
  if (dwStyle == m_dwToolTipStyle) return;
  m_dwToolTipStyle = dwStyle;
  DestroyToolTip(TRUE);
}

// The tip is left alone here, because the title settings are read again with every filtered mouse
// message.
void CTKToolTipContext::SetShowTitle(BOOL bShowTitle, int nTitleIcon) {
  m_bShowTitle = bShowTitle;
  m_nTitleIcon = nTitleIcon;
}

void CTKToolTipContext::SetShowImage(BOOL bShowImage, int nImageIdOffset, int nImageWidth) {
  m_bShowImage = bShowImage;
  m_nImageIdOffset = nImageIdOffset;
  m_nImageWidth = nImageWidth;
  DestroyToolTip(TRUE);
}

void CTKToolTipContext::SetMaxTipWidth(int nWidth) {
  m_nMaxTipWidth = nWidth;
  DestroyToolTip(FALSE);
}

void CTKToolTipContext::SetMargin(const RECT& rc) {
  m_rcMargin = rc;
  DestroyToolTip(FALSE);
}

void CTKToolTipContext::SetDelayTime(DWORD dwKind, int nMilliseconds) {
  switch (dwKind) {
    case tkDelayReshow:
      m_nDelayReshow = nMilliseconds;
      break;
    case tkDelayAutoPop:
      m_nDelayAutoPop = nMilliseconds;
      break;
    case tkDelayInitial:
      m_nDelayInitial = nMilliseconds;
      break;
    default:
      // An unknown kind changes nothing and leaves the tip window standing.
      return;
  }
  DestroyToolTip(FALSE);
}

void CTKToolTipContext::SetFont(CFont* pFont) {
  LOGFONT lf{};
  // A font without a handle is ignored and the present one kept.
  if (pFont && pFont->GetSafeHandle() && pFont->GetLogFont(&lf)) SetFontIndirect(&lf);
}

void CTKToolTipContext::SetFontIndirect(const LOGFONT* pLogFont) {
  if (!pLogFont) return;
  LOGFONT lf = *pLogFont;
  // A CFont can hold one handle only, so the old fonts are released before new ones are created.
  m_fnt.DeleteObject();
  m_fntBold.DeleteObject();
  // The caller's weight is replaced: the same face is kept once normal and once bold.
  lf.lfWeight = FW_NORMAL;
  m_fnt.CreateFontIndirect(&lf);
  lf.lfWeight = FW_BOLD;
  m_fntBold.CreateFontIndirect(&lf);
  // The existing window was given the old font's handle, so it goes, and its successor receives
  // the new font.
  DestroyToolTip(FALSE);
}

COLORREF CTKToolTipContext::GetTipBkColor() const {
  // A colour of -1 means none was set, so the system colour applies.
  return m_clrTipBack != static_cast<COLORREF>(-1) ? m_clrTipBack : GetColorManager()->GetColor(COLOR_INFOBK);
}

COLORREF CTKToolTipContext::GetTipTextColor() const {
  if (m_clrTipText != static_cast<COLORREF>(-1)) return m_clrTipText;
  return (m_dwToolTipStyle & TKTTS_THEMELOOK) ? RGB(0x4C, 0x4C, 0x4C) : GetColorManager()->GetColor(COLOR_INFOTEXT);
}

// ---- tool records ------------------------------------------------------------------------------

void CTKToolTipContext::InitToolInfo(TOOLINFO* pToolInfo, HWND hWnd, const RECT& rc, INT_PTR nId, LPCWSTR lpszText) {
  // The caller has to fill in cbSize beforehand; a smaller record is left untouched.
  if (!pToolInfo || pToolInfo->cbSize < TKTOOLINFO_SIZE) return;
  pToolInfo->hwnd = hWnd;
  pToolInfo->uId = static_cast<UINT_PTR>(nId);
  pToolInfo->rect = rc;
  // A null text becomes an allocated empty string. FilterToolTipMessage frees this copy after use.
  pToolInfo->lpszText = CopyText(lpszText ? lpszText : u"");
}

void CTKToolTipContext::InitToolInfoEx(TOOLINFO* pToolInfo, HWND hWnd, const RECT& rc, INT_PTR nId, LPCWSTR lpszText,
                                       LPCWSTR lpszTitle, LPCWSTR lpszBody, CTKImageManager* pImageManager) {
  InitToolInfo(pToolInfo, hWnd, rc, nId, lpszText);
  // The extended part hangs on lParam. A caller that asked for the basic size gets only the basic
  // fields.
  if (!pToolInfo || pToolInfo->cbSize < TKTOOLINFO_SIZE_EX || !pToolInfo->lParam) return;
  auto* pEx = reinterpret_cast<TK_TOOLTIP_TOOLINFO_EX*>(pToolInfo->lParam);
  pEx->pImageManager = pImageManager;
  // Title and body are taken only as a pair; when either is missing, both earlier values stay.
  if (lpszTitle && *lpszTitle && lpszBody && *lpszBody) {
    // Filling the same record twice would otherwise leak the first pair of strings.
    std::free(pEx->lpszTitle);
    std::free(pEx->lpszBody);
    pEx->lpszTitle = CopyText(lpszTitle);
    pEx->lpszBody = CopyText(lpszBody);
  }
}

// ---- the filter --------------------------------------------------------------------------------

void CTKToolTipContext::DeactivateTip() {
  if (m_pToolTip && m_pToolTip->GetSafeHwnd()) m_pToolTip->SendMessage(TTM_ACTIVATE, FALSE);
}

// Builds a full message from window procedure arguments, using the present cursor position and
// tick count.
void CTKToolTipContext::RelayToolTipMessage(CWnd* pWnd, UINT nMessage, WPARAM wParam, LPARAM lParam) {
  if (!pWnd || !pWnd->GetSafeHwnd()) return;
  MSG msg{};
  msg.hwnd = pWnd->GetSafeHwnd();
  msg.message = nMessage;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = ::GetTickCount();
  ::GetCursorPos(&msg.pt);
  FilterToolTipMessage(pWnd, &msg);
}

// Works on a copy, so the caller's message stays as it was. The tip window itself names the window
// under the point, and mouse coordinates are converted to that window's client area.
void CTKToolTipContext::RelayEvent(CWnd* pToolTip, MSG* pMsg) {
  MSG msg = *pMsg;
  msg.hwnd = reinterpret_cast<HWND>(pToolTip->SendMessage(TTM_WINDOWFROMPOINT, 0, reinterpret_cast<LPARAM>(&msg.pt)));
  if (msg.message >= WM_MOUSEFIRST && msg.message <= 0x20D) {
    POINT pt = msg.pt;
    ::ScreenToClient(msg.hwnd, &pt);
    msg.lParam = MAKELPARAM(pt.x, pt.y);
  }
  pToolTip->SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

void CTKToolTipContext::FilterToolTipMessage(CWnd* pOwner, MSG* pMsg) {
  if (!pOwner || !pOwner->GetSafeHwnd() || !pMsg) return;
  const UINT message = pMsg->message;
  if (!IsMouseMoveFamily(message)) {
    // Other messages, such as timers or paints, leave the tip as it is.
    if (IsDeactivatingMessage(message)) DeactivateTip();
    return;
  }
  // No tip appears or changes while a mouse button is held, as during a drag.
  if (AnyMouseButtonDown()) return;

  const BOOL bActive = CTKDrawHelpers::IsTopParentActive(pOwner);
  // A tip of an inactive window hides, unless its tool asked to show regardless.
  if (m_pToolTip && m_pToolTip->GetSafeHwnd() && m_pToolTip->IsWindowVisible() && !bActive &&
      !(m_lastInfo.uFlags & TKTTF_ALWAYSACTIVATE)) {
    DeactivateTip();
    return;
  }

  // One tip window per context, owned by the top-level window in use.
  const HWND hParentOwner = ParentOwnerOf(pOwner);
  // The owner is fixed when the window is created, so a different top-level window means creating
  // it again. The object is kept.
  if (m_pToolTip && m_pToolTip->GetSafeHwnd() && ::GetWindow(m_pToolTip->GetSafeHwnd(), GW_OWNER) != hParentOwner)
    DestroyToolTip(FALSE);
  if (!m_pToolTip) m_pToolTip = CreateToolTip(CWnd::FromHandle(hParentOwner));
  if (!m_pToolTip) return;
  if (!m_pToolTip->GetSafeHwnd()) {
    // The two families of tip classes have separate Create functions, so the cast picks the right
    // one. If creation fails, the object remains and the next mouse message tries again.
    BOOL bCreated = FALSE;
    if (auto* pOwn = dynamic_cast<CTKToolTipContextToolTip*>(m_pToolTip))
      bCreated = pOwn->Create(CWnd::FromHandle(hParentOwner), m_dwToolTipStyle | TTS_ALWAYSTIP | TTS_NOPREFIX);
    else if (auto* pStandard = dynamic_cast<CToolTipCtrl*>(m_pToolTip))
      bCreated = pStandard->Create(CWnd::FromHandle(hParentOwner), (m_style == TKToolTipStyle::Balloon ? TTS_BALLOON : 0) |
                                                                       m_dwToolTipStyle | TTS_ALWAYSTIP | TTS_NOPREFIX);
    if (!bCreated) return;
    // A new window knows no tools, so the record of the last one must be empty too.
    m_lastInfo = TOOLINFO{};
    m_pToolTip->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_fnt.GetSafeHandle()), FALSE);
    m_pToolTip->SendMessage(TTM_SETMAXTIPWIDTH, 0, m_nMaxTipWidth);
    m_pToolTip->SendMessage(TTM_SETMARGIN, 0, reinterpret_cast<LPARAM>(&m_rcMargin));
    if (m_clrTipBack != static_cast<COLORREF>(-1)) m_pToolTip->SendMessage(TTM_SETTIPBKCOLOR, m_clrTipBack);
    if (m_clrTipText != static_cast<COLORREF>(-1)) m_pToolTip->SendMessage(TTM_SETTIPTEXTCOLOR, m_clrTipText);
    // A delay of -1 was never set, and the control then keeps its own default.
    if (m_nDelayReshow != -1) m_pToolTip->SendMessage(TTM_SETDELAYTIME, tkDelayReshow, MAKELONG(m_nDelayReshow, 0));
    if (m_nDelayInitial != -1) m_pToolTip->SendMessage(TTM_SETDELAYTIME, tkDelayInitial, MAKELONG(m_nDelayInitial, 0));
    if (m_nDelayAutoPop != -1) m_pToolTip->SendMessage(TTM_SETDELAYTIME, tkDelayAutoPop, MAKELONG(m_nDelayAutoPop, 0));
    // The tip stays inactive until a tool is found further down.
    m_pToolTip->SendMessage(TTM_ACTIVATE, FALSE);
  }
  CWnd* pToolTip = m_pToolTip;

  // Which tool is under the cursor.
  TOOLINFO ti{};
  // The size tells the hit test whether it may fill in title, body and image as well.
  ti.cbSize = (m_bShowTitle || m_bShowImage) ? TKTOOLINFO_SIZE_EX : TKTOOLINFO_SIZE;
  TK_TOOLTIP_TOOLINFO_EX tiEx;
  ti.lParam = reinterpret_cast<LPARAM>(&tiEx);
  POINT pt = pMsg->pt;
  pOwner->ScreenToClient(&pt);
  const INT_PTR nHit = HitTestTool(pOwner, CPoint(pt.x, pt.y), &ti);

  // The texts as the tip shows them.
  const BOOL bHeapText = IsHeapText(ti.lpszText, ti.hinst);
  // A body that merely repeats the title is dropped, so the text appears once. Clearing the
  // pointer also keeps the free at the end from releasing it twice.
  if (m_bShowTitle && tiEx.lpszBody && tiEx.lpszTitle && std::u16string_view(tiEx.lpszBody) == tiEx.lpszTitle) {
    std::free(tiEx.lpszBody);
    tiEx.lpszBody = nullptr;
  }
  // The window is always created with TTS_NOPREFIX, so the control leaves ampersands alone and
  // they are removed here. Text that was not allocated by the hit test is not edited.
  if (!(m_dwToolTipStyle & TTS_NOPREFIX)) {
    if (bHeapText) StripMnemonicsInPlace(ti.lpszText);
    StripMnemonicsInPlace(tiEx.lpszTitle);
  }
  if (m_bStripEllipsis) {
    if (bHeapText) StripEllipsis(ti.lpszText);
    StripEllipsis(tiEx.lpszTitle);
  }

  // A cleared record has a cbSize of 0, which marks it as holding no registered tool.
  const BOOL bLastValid = m_lastInfo.cbSize >= TKTOOLINFO_SIZE;
  const BOOL bSameTool = ti.hwnd == m_lastInfo.hwnd && ti.uId == m_lastInfo.uId;
  // After a miss the record is cleared, so a further miss that leaves ti untouched also matches
  // here and sends nothing.
  if (bSameTool && ::EqualRect(&ti.rect, &m_lastInfo.rect)) {
    if (nHit != -1) RelayEvent(pToolTip, pMsg);
  } else if (nHit == -1) {
    pToolTip->SendMessage(TTM_ACTIVATE, FALSE);
    // Forget the tool, so that the cursor coming back registers and shows it again.
    if (bLastValid) pToolTip->SendMessage(TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&m_lastInfo));
    m_lastInfo = TOOLINFO{};
  } else {
    // The same tool with a moved rectangle has to be unregistered before it is added again,
    // because both registrations carry the same window and id.
    if (bSameTool && bLastValid) pToolTip->SendMessage(TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&m_lastInfo));
    TOOLINFO tiAdd = ti;
    tiAdd.uFlags &= ~kToolkitFlags;
    pToolTip->SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&tiAdd));

    const BOOL bTitles = m_style == TKToolTipStyle::Balloon || m_style == TKToolTipStyle::Own || m_style == TKToolTipStyle::Luna ||
                         m_style == TKToolTipStyle::Theme ||
                         (m_style != TKToolTipStyle::RichEdit && m_style != TKToolTipStyle::HTML && m_style != TKToolTipStyle::Markup &&
                          m_dwComCtlVersion > 0x5004F);
    if (bTitles) {
      // The title goes to the title line, and the tool's text is then replaced by the body.
      if (m_bShowTitle && tiEx.lpszBody) {
        pToolTip->SendMessage(TTM_SETTITLE, m_nTitleIcon, reinterpret_cast<LPARAM>(tiEx.lpszTitle));
        TOOLINFO tiBody = tiAdd;
        tiBody.lpszText = tiEx.lpszBody;
        pToolTip->SendMessage(TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&tiBody));
      } else {
        // Clears a title left by the previous tool.
        pToolTip->SendMessage(TTM_SETTITLE, 0, 0);
      }
    }
    if (m_bShowImage) {
      // The icon id is the hit number plus the offset: a hit of 100 with an offset of 1000 looks
      // up 1100. A null result is sent as well, so the window hears about tools without an image.
      CTKImageManagerIcon* pIcon =
          tiEx.pImageManager ? tiEx.pImageManager->LookupIcon(static_cast<UINT>(nHit + m_nImageIdOffset), m_nImageWidth)
                             : nullptr;
      pToolTip->SendMessage(WM_TK_TOOLTIPIMAGE, 0, reinterpret_cast<LPARAM>(pIcon));
    }
    // In an inactive window only a tool with the always-activate flag gets its tip.
    if ((ti.uFlags & TKTTF_ALWAYSACTIVATE) || bActive) {
      pToolTip->SendMessage(TTM_ACTIVATE, TRUE);
      pToolTip->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    }
    // Sent after the tool is added, so the control already knows it when it handles the mouse
    // message.
    RelayEvent(pToolTip, pMsg);
    // A different earlier tool is removed only now, once the new one is in place.
    if (!bSameTool && bLastValid) pToolTip->SendMessage(TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&m_lastInfo));
    m_lastInfo = ti;
    // The strings are freed below; the record keeps only the tool's identity.
    m_lastInfo.lpszText = nullptr;
    m_lastInfo.lParam = 0;
  }

  // Reached by every path after the hit test, so each allocated text is released exactly once.
  if (bHeapText) std::free(ti.lpszText);
  std::free(tiEx.lpszTitle);
  std::free(tiEx.lpszBody);
}

// ---- drawing -----------------------------------------------------------------------------------

void CTKToolTipContext::DrawBackground(CDC* pDC, CRect rc) {
  if (m_dwToolTipStyle & TKTTS_THEMELOOK) {
    CTKResourceImages* pImages = GetResourceImages();
    const COLORREF clrLight = pImages->GetIniColor(u"Window", u"TooltipLight", RGB(0xFF, 0xFF, 0xFF));
    const COLORREF clrDark = pImages->GetIniColor(u"Window", u"TooltipDark", RGB(0xC9, 0xD9, 0xEF));
    GetDrawHelpers()->GradientFill(pDC, rc, clrLight, clrDark, FALSE);
    // Without the frame image a single-colour border is drawn instead.
    if (CTKResourceImage* pFrame = pImages->GetImage(u"TOOLTIPFRAME")) {
      const CSize size = pFrame->GetExtent();
      pFrame->DrawImageTransparent(pDC, rc, CRect(0, 0, size.cx, size.cy), CRect(3, 3, 3, 3), RGB(0xFF, 0x00, 0xFF));
    } else {
      const COLORREF clrBorder = pImages->GetIniColor(u"Window", u"TooltipBorder", RGB(0x76, 0x76, 0x76));
      pDC->Draw3dRect(rc, clrBorder, clrBorder);
    }
  } else {
    pDC->FillSolidRect(rc, GetTipBkColor());
    const COLORREF clrTopLeft =
        (m_dwToolTipStyle & TKTTS_BUTTONFACEEDGE) ? GetColorManager()->GetColor(COLOR_BTNFACE) : 0;
    pDC->Draw3dRect(rc, clrTopLeft, 0);
  }
  // Left set on the DC for the text that is drawn next.
  pDC->SetTextColor(GetTipTextColor());
}
