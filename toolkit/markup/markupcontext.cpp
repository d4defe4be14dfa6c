/*
 * Ties a tree of markup elements to one host window: it turns markup text into elements, shares
 * fonts among them, and feeds window messages to them. A message enters through the relay
 * functions at the end and reaches HandleMessage, which finds the element under the mouse or the
 * one holding capture and offers the event to it and then to its logical ancestors until one marks
 * it handled. Elements hold counted references to the context, while the context keeps plain
 * pointers to the hovered and capturing elements, so these must be dropped when an element goes
 * away.
 */
#include "toolkit/markup/markupcontext.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "toolkit/common/imagemanager.h"
#include "toolkit/common/tooltipwindow.h"
#include "toolkit/markup/markupbuilder.h"
#include "toolkit/markup/markupdrawingcontext.h"
#include "toolkit/markup/markupgdiplus.h"
#include "toolkit/markup/markuplayoutmath.h"
#include "toolkit/markup/markupelements.h"
#include "toolkit/markup/markupparser.h"
#include "toolkit/markup/markuptext.h"

// ---- fonts -------------------------------------------------------------------------------------

CTKMarkupFont::~CTKMarkupFont() {
  // The list does not keep fonts alive, so a dying font has to take itself out of it. The owner is
  // null if the context went first.
  if (m_pOwner) m_pOwner->UnlinkFont(this);
  if (m_hFont) MarkupGetHostServices()->DeleteFont(m_hFont);
}

// Walks the links themselves and not the fonts, so the head of the list needs no special case. A
// font that is not in the list leaves the list as it was and still loses its owner.
void CTKMarkupContext::UnlinkFont(CTKMarkupFont* pFont) {
  CTKMarkupFont** pp = &m_pFontList;
  while (*pp && *pp != pFont) pp = &(*pp)->m_pNextFont;
  if (*pp) *pp = pFont->m_pNextFont;
  pFont->m_pNextFont = nullptr;
  pFont->m_pOwner = nullptr;
}

// Returns a font with one reference for the caller, either a shared one from the list or a new
// one. Height, weight, italic, quality and face name decide whether a listed font fits. Null input
// gives null.
CTKMarkupFont* CTKMarkupContext::GetFont(const TKMARKUPLOGFONT* pLogFont) {
  if (!pLogFont) return nullptr;
  CTKMarkupFont* pLast = nullptr;
  for (CTKMarkupFont* p = m_pFontList; p; p = p->m_pNextFont) {
    const TKMARKUPLOGFONT& lf = p->m_lf;
    if (lf.lfHeight == pLogFont->lfHeight && lf.lfWeight == pLogFont->lfWeight && lf.lfItalic == pLogFont->lfItalic &&
        lf.lfQuality == pLogFont->lfQuality &&
        std::u16string_view(lf.lfFaceName) == std::u16string_view(pLogFont->lfFaceName)) {
      // A hit needs a reference of its own, as the list holds none; a new font below is handed out
      // with the one it was created with.
      p->AddRef();
      return p;
    }
    pLast = p;
  }
  CTKMarkupFont* pFont = new CTKMarkupFont();
  pFont->m_lf = *pLogFont;
  // Makes sure the stored name ends, since later lookups compare it as a terminated string.
  pFont->m_lf.lfFaceName[31] = 0;
  if (pLast) pLast->m_pNextFont = pFont;
  else m_pFontList = pFont;
  pFont->m_hFont = MarkupGetHostServices()->CreateFontIndirect(&pFont->m_lf);
  pFont->m_pOwner = this;
  return pFont;
}

// ---- construction --------------------------------------------------------------------------------

class CTKMarkupContext::CTooltipContext : public CTKToolTipContext {
 public:
  explicit CTooltipContext(CTKMarkupContext* pContext) : m_pMarkupContext(pContext) {}
  INT_PTR HitTestTool(CWnd*, CPoint, TOOLINFO* pToolInfo) override { return m_pMarkupContext->HitTestTool(pToolInfo); }

 protected:
  // A plain pointer, because the context owns this object; a counted one back would keep both
  // alive for good.
  CTKMarkupContext* m_pMarkupContext;
};

namespace {

// What the toolkit's markup tooltip window needs of the engine.
const TK_TOOLTIP_MARKUP_FUNCTIONS kToolTipMarkupFunctions = {
    [](HWND hWnd) { return MarkupCreateContext(hWnd); },
    [](CTKMarkupContext*& pContext) { MarkupReleaseContext(pContext); },
    [](CTKMarkupContext* pContext, LPCWSTR lpszText) -> CTKMarkupObject* {
      // The result is a more derived pointer than the table entry returns, which is why this entry
      // states its return type.
      return MarkupParseText(pContext, lpszText);
    },
    [](CTKMarkupObject*& pElement) { MarkupReleaseElement(pElement); },
    [](CTKMarkupContext* pContext, HFONT hFont, COLORREF clrText) { MarkupSetDefaultFont(pContext, hFont, clrText); },
    [](CTKMarkupObject* pElement, int cx, int cy) { return MarkupMeasureElement(pElement, cx, cy); },
    [](CTKMarkupObject* pElement, HDC hDC, const RECT* pRect) { MarkupRenderElement(pElement, hDC, pRect); },
};

}  // namespace

// Starts with one reference, which belongs to the creator and is given back through
// MarkupReleaseContext.
CTKMarkupContext::CTKMarkupContext()
    : m_hContextWnd(nullptr),
      m_clrDefault(0),
      m_lfDefault(),
      m_pMouseOverElement(nullptr),
      m_pActiveElement(nullptr),
      m_pMouseRoot(nullptr),
      m_pFontList(nullptr),
      m_pHandlers(nullptr),
      m_pDelegates(nullptr),
      m_pKeyboardNavigation(nullptr),
      m_dwRef(1),
      m_pImageManager(nullptr),
      m_bEnableGdiPlus(TRUE) {
  static std::once_flag registered;
  // The markup types are registered once per process, before the first context creates anything. A
  // second thread making a context at the same time waits here until that is done.
  std::call_once(registered, [] { CTKMarkupType::RegisterAllTypes(); });
  CTKMarkupHostServices* pServices = MarkupGetHostServices();
  pServices->GetMessageFont(&m_lfDefault);
  m_lfDefault.lfCharSet = pServices->GetFontCharset();
  m_pKeyboardNavigation = new CTKMarkupKeyboardNavigation(this);
  m_pToolTipContext = CTKRefPtr<CTooltipContext>::Adopt(new CTooltipContext(this));
  m_pToolTipContext->SetStyle(TKToolTipStyle::Markup);
  // From now on markup tooltips show markup.
  TKSetToolTipMarkupFunctions(&kToolTipMarkupFunctions);
  MarkupGdiPlusReference(TRUE);
}

CTKMarkupContext::~CTKMarkupContext() {
  m_pMouseOverElement = nullptr;
  MarkupRelease(m_pKeyboardNavigation);
  if (m_pHandlers) {
    delete m_pHandlers;
    m_pHandlers = nullptr;
  }
  if (m_pDelegates) {
    // Each entry owns one reference, taken over in AddDelegate.
    for (auto& entry : *m_pDelegates) entry.second->Release();
    delete m_pDelegates;
    m_pDelegates = nullptr;
  }
  // Fonts still held elsewhere forget their owner.
  while (m_pFontList) UnlinkFont(m_pFontList);
  m_pToolTipContext.Reset();
  // Pairs with the call in the constructor, and comes last so that GDI+ stays available while the
  // rest is torn down.
  MarkupGdiPlusReference(FALSE);
}

CTKToolTipContext* CTKMarkupContext::GetToolTipContext() const { return m_pToolTipContext.Get(); }

CTKImageManager* CTKMarkupContext::GetImageManager() const {
  return m_pImageManager ? m_pImageManager : CTKImageManager::GetDefault();
}

// ---- parsing and objects ---------------------------------------------------------------------------

// The length of a terminated text, or some length above nMax once it is
// longer. Whole 32-byte blocks are read once aligned: an aligned block never
// spans two pages, so nothing past the terminator's page is touched. Under
// AddressSanitizer (which would see the bytes after the terminator) the
// characters are read one by one.
#if defined(__SANITIZE_ADDRESS__)
#define TK_MARKUP_WIDE_SCAN 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TK_MARKUP_WIDE_SCAN 0
#endif
#endif
#if !defined(TK_MARKUP_WIDE_SCAN) && defined(__SSE2__)
#define TK_MARKUP_WIDE_SCAN 1
#endif

static int TextLengthUpTo(LPCWSTR p, int nMax) {
  int n = 0;
#if TK_MARKUP_WIDE_SCAN
  // Steps one character at a time up to a 32-byte boundary, at most 15 steps for aligned 16-bit
  // text. The aligned loads below depend on it.
  for (; (reinterpret_cast<uintptr_t>(p + n) & 31) != 0; n++)
    if (!p[n] || n > nMax) return n;
  const __m128i zero = _mm_setzero_si128();
  // Each round checks 16 characters and stops at the block holding the terminator, whose exact
  // place the last loop finds. With nMax 100, an aligned text and a terminator at 105, the block
  // at 96 stops this loop and the last one runs on to 101, which is above nMax and so reads as too
  // long.
  for (; n <= nMax; n += 16) {
    __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(p + n));
    __m128i b = _mm_load_si128(reinterpret_cast<const __m128i*>(p + n + 8));
    if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(a, zero), _mm_cmpeq_epi16(b, zero))) != 0) break;
  }
#endif
  for (; n <= nMax && p[n]; n++) {}
  return n;
}

// Builds a new element tree, whose reference belongs to the caller. Null is returned for null
// text, with an empty error, for text beyond kMaxTextLength, or when the builder yields nothing.
// The mouse state is reset first even if parsing then fails, so hover and capture in an earlier
// tree of this context end without leave events.
CTKMarkupInputElement* CTKMarkupContext::Parse(LPCWSTR lpszText) {
  ResetMouseState();
  m_strLastError.Empty();
  if (!lpszText) return nullptr;
  int nLength = TextLengthUpTo(lpszText, kMaxTextLength);
  if (nLength > kMaxTextLength) {
    m_strLastError = u"The markup text is too long";
    return nullptr;
  }
  CTKMarkupParser parser;
  parser.SetBuffer(lpszText, lpszText + nLength);
  CTKMarkupBuilder builder(this);
  AddRef();  // the build may release the last element that holds this context
  CTKMarkupObject* pRoot = builder.BuildFromTokens(&parser);
  // Must be copied before the Release below, which may destroy this context.
  m_strLastError = builder.GetLastErrorText();
  CTKMarkupInputElement* pElement = static_cast<CTKMarkupInputElement*>(pRoot);  // the builder answers UI elements only
  Release();
  return pElement;
}

// Gives every input element a counted reference to the context, so the context outlives a
// MarkupReleaseContext for as long as elements remain. The cast is unchecked: bInputElement has to
// be true only for real input elements.
inline CTKMarkupObject* CTKMarkupContext::TakeCreated(CTKMarkupObject* pObject, bool bInputElement) {
  if (bInputElement && pObject) {
    static_cast<CTKMarkupInputElement*>(pObject)->SetMarkupContext(this);
    AddRef();
  }
  return pObject;
}

CTKMarkupObject* CTKMarkupContext::CreateObject(CTKMarkupType* pType) {
  if (!pType) return nullptr;
  CTKMarkupObject* pObject = pType->CreateInstance();
  return TakeCreated(pObject, MarkupDynamicCast<CTKMarkupInputElement>(pObject) != nullptr);
}

// Skips the type test of CreateObject, so the caller vouches for both the kind and a type that is
// not null.
CTKMarkupObject* CTKMarkupContext::CreateObjectOfKnownKind(CTKMarkupType* pType, bool bInputElement) {
  return TakeCreated(pType->CreateInstance(), bInputElement);
}

// The context's element pointers are not counted, so an element on its way out must be removed
// from all three. The active pointer is cleared before capture is released, so that a capture
// message arriving during that call finds no element to notify.
void CTKMarkupContext::ForgetReleasedElement(CTKMarkupInputElement* pElement) {
  if (m_pMouseOverElement == pElement) m_pMouseOverElement = nullptr;
  if (m_pMouseRoot == pElement) m_pMouseRoot = nullptr;
  if (m_pActiveElement == pElement) {
    m_pActiveElement = nullptr;
    MarkupGetHostServices()->ReleaseCapture();
  }
}

void CTKMarkupContext::ResetMouseState() {
  m_pMouseOverElement = nullptr;
  m_pMouseRoot = nullptr;
  if (m_pActiveElement) {
    m_pActiveElement = nullptr;
    MarkupGetHostServices()->ReleaseCapture();
  }
}

// The element is recorded after the host call. A capture change reported during that call
// therefore goes to the previous holder and not to the new one.
void CTKMarkupContext::SetCapture(CTKMarkupInputElement* pElement) {
  if (m_pActiveElement == pElement) return;
  MarkupGetHostServices()->SetCapture(m_hContextWnd);
  m_pActiveElement = pElement;
}

// Clearing the pointer first means a deliberate release does not come back as a lost capture. The
// argument is not looked at, so capture ends whichever element holds it.
void CTKMarkupContext::ReleaseCapture(CTKMarkupInputElement*) {
  m_pActiveElement = nullptr;
  MarkupGetHostServices()->ReleaseCapture();
}

// Takes over the caller's reference to the delegate in every case; when the event is missing it is
// released here, so the caller must not release it again.
void CTKMarkupContext::AddEventHandler(CTKMarkupRoutedEvent* pEvent, CTKMarkupDelegate* pDelegate) {
  if (!pEvent || !pDelegate) {
    if (pDelegate) pDelegate->Release();
    return;
  }
  if (!m_pHandlers) m_pHandlers = new CTKMarkupEventHandlers();
  m_pHandlers->Add(pEvent, pDelegate);
}

// Works on its own list, so handlers may add others meanwhile. The list carries a reference for
// each delegate, given back after all have run. Unlike the mouse routes, this does not stop at a
// handled event.
void CTKMarkupContext::RaiseContextEvent(CTKMarkupObject* pSource, CTKMarkupRoutedEventArgs* pArgs) {
  if (!m_pHandlers || !pArgs) return;
  std::vector<CTKMarkupDelegate*> list = m_pHandlers->Get(pArgs->m_pEvent);
  for (CTKMarkupDelegate* p : list) p->Execute(pSource, pArgs);
  for (CTKMarkupDelegate* p : list) p->Release();
}

// The delegate returned is borrowed: no reference is added for the caller.
CTKMarkupDelegate* CTKMarkupContext::FindDelegate(LPCWSTR lpszName) const {
  if (!m_pDelegates || !lpszName) return nullptr;
  auto it = m_pDelegates->find(std::u16string(lpszName));
  return it == m_pDelegates->end() ? nullptr : it->second;
}

void CTKMarkupContext::AddDelegate(LPCWSTR lpszName, CTKMarkupDelegate* pDelegate) {
  if (!lpszName || !pDelegate) {
    if (pDelegate) pDelegate->Release();
    return;
  }
  if (!m_pDelegates) m_pDelegates = new std::unordered_map<std::u16string, CTKMarkupDelegate*>();
  // A second delegate under the same name replaces the first, whose reference is released.
  auto& slot = (*m_pDelegates)[std::u16string(lpszName)];
  if (slot) slot->Release();
  slot = pDelegate;
}

// ---- geometry and invalidation ----------------------------------------------------------------------

RECT CTKMarkupContext::GetElementRect(CTKMarkupObject* pObject) const {
  RECT rc = {0, 0, 0, 0};
  CTKMarkupVisual* pVisual = MarkupDynamicCast<CTKMarkupVisual>(pObject);
  if (!pVisual) {
    CTKMarkupFrameworkContentElement* pContent = MarkupDynamicCast<CTKMarkupFrameworkContentElement>(pObject);
    if (!pContent) return rc;
    // The inline's own rectangle comes with text layout; until then the
    // rectangle of the text block that hosts it.
    pVisual = pContent->GetHostElement();
    if (!pVisual) return rc;
  }
  rc = pVisual->GetBounds();
  // Starts at the visual itself, so its own offset counts too, and logical parents that are not
  // visuals add nothing. Bounds 0,0,50,20 with offset 10,5 inside a parent at 30,40 give
  // 40,45,90,65.
  for (CTKMarkupObject* p = pVisual; p; p = p->GetLogicalParent()) {
    if (CTKMarkupVisual* v = MarkupDynamicCast<CTKMarkupVisual>(p)) {
      rc.left = MarkupAdd(rc.left, v->GetVisualOffset().x);
      rc.right = MarkupAdd(rc.right, v->GetVisualOffset().x);
      rc.top = MarkupAdd(rc.top, v->GetVisualOffset().y);
      rc.bottom = MarkupAdd(rc.bottom, v->GetVisualOffset().y);
    }
  }
  return rc;
}

// Without a host window nothing happens. The region is marked first and the redraw message is sent
// after it, so the host already knows what to paint.
void CTKMarkupContext::InvalidateElement(CTKMarkupObject* pElement) {
  if (!m_hContextWnd) return;
  RECT rc = GetElementRect(pElement);
  CTKMarkupHostServices* pServices = MarkupGetHostServices();
  pServices->InvalidateRect(m_hContextWnd, &rc, FALSE);
  pServices->SendMessage(m_hContextWnd, TKMARKUP_WM_REDRAW, 0, 0);
}

void CTKMarkupContext::InvalidateHost() {
  if (!m_hContextWnd) return;
  CTKMarkupHostServices* pServices = MarkupGetHostServices();
  pServices->InvalidateRect(m_hContextWnd, nullptr, FALSE);
  pServices->SendMessage(m_hContextWnd, TKMARKUP_WM_REDRAW, 0, 0);
}

// ---- mouse routing ------------------------------------------------------------------------------------

void CTKMarkupContext::BuildRoute(CTKMarkupInputElement* pElement, std::vector<CTKMarkupInputElement*>& route) const {
  // Lists the input elements from the given one outwards along the logical parents. Each gets a
  // reference, because a handler may release part of the tree while the route is still being
  // walked. A null element gives an empty route.
  for (CTKMarkupObject* p = pElement; p; p = p->GetLogicalParent()) {
    if (CTKMarkupInputElement* e = MarkupDynamicCast<CTKMarkupInputElement>(p)) {
      e->AddRef();
      route.push_back(e);
    }
  }
}

void CTKMarkupContext::ReleaseRoute(std::vector<CTKMarkupInputElement*>& route) {
  for (CTKMarkupInputElement* p : route) p->Release();
  route.clear();
}

// At each element the attached handlers run before the class's own handler, and either can end the
// walk by marking the event handled.
void CTKMarkupContext::Dispatch(std::vector<CTKMarkupInputElement*>& route, size_t nCount,
                                CTKMarkupMouseEventArgs* pArgs, PFNMOUSEHANDLER pfnHandler) {
  for (size_t i = 0; i < nCount && i < route.size(); i++) {
    CTKMarkupInputElement* pElement = route[i];
    pElement->RaiseEvent(pArgs);
    if (pArgs->m_bHandled) break;
    (pElement->*pfnHandler)(pArgs);
    if (pArgs->m_bHandled) break;
  }
}

// Class handlers taking a more derived argument type, adapted to one shape.
namespace {
// The casts hold only because HandleMouseButton, which picks these functions, always passes button
// arguments.
struct ButtonHandlers {
  static void LeftDown(CTKMarkupInputElement* e, CTKMarkupMouseEventArgs* a) {
    e->OnMouseLeftButtonDown(static_cast<CTKMarkupMouseButtonEventArgs*>(a));
  }
  static void LeftUp(CTKMarkupInputElement* e, CTKMarkupMouseEventArgs* a) {
    e->OnMouseLeftButtonUp(static_cast<CTKMarkupMouseButtonEventArgs*>(a));
  }
  static void RightDown(CTKMarkupInputElement* e, CTKMarkupMouseEventArgs* a) {
    e->OnMouseRightButtonDown(static_cast<CTKMarkupMouseButtonEventArgs*>(a));
  }
  static void RightUp(CTKMarkupInputElement* e, CTKMarkupMouseEventArgs* a) {
    e->OnMouseRightButtonUp(static_cast<CTKMarkupMouseButtonEventArgs*>(a));
  }
};
}  // namespace

// Moves the hover from one element to another and tells just the elements affected. With old route
// A, P, R and new route B, P, R, the shared tail P, R is cut off, so A gets the leave and B the
// enter while P and R notice nothing.
void CTKMarkupContext::SetElementUnderMouse(CTKMarkupInputElement* pElement, int x, int y) {
  CTKMarkupInputElement* pOld = m_pMouseOverElement;
  if (pElement == pOld) return;
  if (!pElement) m_pMouseRoot = nullptr;
  std::vector<CTKMarkupInputElement*> routeOld, routeNew;
  BuildRoute(pOld, routeOld);
  BuildRoute(pElement, routeNew);
  while (!routeOld.empty() && !routeNew.empty() && routeOld.back() == routeNew.back()) {
    routeOld.back()->Release();
    routeOld.pop_back();
    routeNew.back()->Release();
    routeNew.pop_back();
  }
  CTKMarkupMouseEventArgs* pLeave =
      new CTKMarkupMouseEventArgs(CTKMarkupInputElement::m_pMouseLeaveEvent, pOld, m_hContextWnd, x, y);
  CTKMarkupMouseEventArgs* pEnter =
      new CTKMarkupMouseEventArgs(CTKMarkupInputElement::m_pMouseEnterEvent, pElement, m_hContextWnd, x, y);
  // Set before the handlers run, so they already see the new element, and so that
  // ForgetReleasedElement can still clear it if one of them releases that element.
  m_pMouseOverElement = pElement;
  Dispatch(routeOld, routeOld.size(), pLeave, &CTKMarkupInputElement::OnMouseLeave);
  Dispatch(routeNew, routeNew.size(), pEnter, &CTKMarkupInputElement::OnMouseEnter);
  pLeave->Release();
  pEnter->Release();
  ReleaseRoute(routeOld);
  ReleaseRoute(routeNew);
}

// An object counts as its own descendant; null gives false.
static bool IsLogicalDescendant(CTKMarkupObject* pObject, CTKMarkupObject* pAncestor) {
  for (CTKMarkupObject* p = pObject; p; p = p->GetLogicalParent())
    if (p == pAncestor) return true;
  return false;
}

void CTKMarkupContext::HandleMouseMove(CTKMarkupInputElement* pRoot, int x, int y) {
  CTKMarkupInputElement* pHit = pRoot->InputHitTest(x, y);
  // While an element has capture, it stands for everything inside it, and all else counts as no
  // element. A pressed button thus gets plain enter and leave calls as the pointer crosses its
  // edge, and no other element is hovered.
  if (m_pActiveElement) pHit = IsLogicalDescendant(pHit, m_pActiveElement) ? m_pActiveElement : nullptr;
  if (pHit != m_pMouseOverElement) {
    SetElementUnderMouse(pHit, x, y);
    // Windows reports a leave once per request, so tracking is asked for again with each new
    // element. The member is tested and not pHit, as the handlers just run may have changed it.
    if (m_pMouseOverElement) MarkupGetHostServices()->TrackMouseLeave(m_hContextWnd);
    if (!QueryCursor()) MarkupGetHostServices()->SetCursor(MarkupGetHostServices()->LoadSystemCursor(32512));
  }
  // Marks that the hover belongs to a live root, so that a later message without a root knows
  // there is a hover to end.
  m_pMouseRoot = m_pMouseOverElement ? pRoot : nullptr;
  if (m_pMouseOverElement) {
    std::vector<CTKMarkupInputElement*> route;
    BuildRoute(m_pMouseOverElement, route);
    CTKMarkupMouseEventArgs* pArgs =
        new CTKMarkupMouseEventArgs(CTKMarkupInputElement::m_pMouseMoveEvent, m_pMouseOverElement, m_hContextWnd, x, y);
    Dispatch(route, route.size(), pArgs, &CTKMarkupInputElement::OnMouseMove);
    pArgs->Release();
    ReleaseRoute(route);
  }
}

BOOL CTKMarkupContext::HandleMouseButton(UINT nMessage, WPARAM, LPARAM lParam) {
  // Capture comes first, so a button that took the press also gets the release when the pointer is
  // outside it.
  CTKMarkupInputElement* pTarget = m_pActiveElement ? m_pActiveElement : m_pMouseOverElement;
  if (!pTarget) return FALSE;
  CTKMarkupRoutedEvent* pEvent;
  void (*pfn)(CTKMarkupInputElement*, CTKMarkupMouseEventArgs*);
  switch (nMessage) {
    case TKMARKUP_WM_LBUTTONDOWN:
    // A double click counts as one more press; otherwise every second click of a quick series
    // would be lost to buttons.
    case TKMARKUP_WM_LBUTTONDBLCLK:
      pEvent = CTKMarkupInputElement::m_pMouseLeftButtonDownEvent;
      pfn = &ButtonHandlers::LeftDown;
      break;
    case TKMARKUP_WM_LBUTTONUP:
      pEvent = CTKMarkupInputElement::m_pMouseLeftButtonUpEvent;
      pfn = &ButtonHandlers::LeftUp;
      break;
    case TKMARKUP_WM_RBUTTONDOWN:
      pEvent = CTKMarkupInputElement::m_pMouseRightButtonDownEvent;
      pfn = &ButtonHandlers::RightDown;
      break;
    case TKMARKUP_WM_RBUTTONUP:
      pEvent = CTKMarkupInputElement::m_pMouseRightButtonUpEvent;
      pfn = &ButtonHandlers::RightUp;
      break;
    default:
      return FALSE;
  }
  std::vector<CTKMarkupInputElement*> route;
  BuildRoute(pTarget, route);
  CTKMarkupMouseButtonEventArgs* pArgs =
      new CTKMarkupMouseButtonEventArgs(pEvent, pTarget, m_hContextWnd, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  for (CTKMarkupInputElement* pElement : route) {
    pElement->RaiseEvent(pArgs);
    if (pArgs->m_bHandled) break;
    pfn(pElement, pArgs);
    if (pArgs->m_bHandled) break;
  }
  BOOL bHandled = pArgs->m_bHandled;
  pArgs->Release();
  ReleaseRoute(route);
  return bHandled;
}

// Goes to the element under the mouse even while another has capture. Only the class handlers are
// asked here, without RaiseEvent.
BOOL CTKMarkupContext::HandleMouseWheel(int nDelta) {
  if (!m_pMouseOverElement) return FALSE;
  std::vector<CTKMarkupInputElement*> route;
  BuildRoute(m_pMouseOverElement, route);
  CTKMarkupMouseWheelEventArgs* pArgs = new CTKMarkupMouseWheelEventArgs(m_pMouseOverElement, m_hContextWnd, nDelta);
  for (CTKMarkupInputElement* pElement : route) {
    pElement->OnMouseWheel(pArgs);
    if (pArgs->m_bHandled) break;
  }
  BOOL bHandled = pArgs->m_bHandled;
  pArgs->Release();
  ReleaseRoute(route);
  return bHandled;
}

BOOL CTKMarkupContext::QueryCursor() {
  if (!m_pMouseOverElement) return FALSE;
  std::vector<CTKMarkupInputElement*> route;
  BuildRoute(m_pMouseOverElement, route);
  CTKMarkupQueryCursorEventArgs* pArgs = new CTKMarkupQueryCursorEventArgs(m_pMouseOverElement, m_hContextWnd, 0, 0);
  for (CTKMarkupInputElement* pElement : route) {
    pElement->OnQueryCursor(pArgs);
    if (pArgs->m_bHandled) break;
  }
  // A handler that marks the query handled without giving a cursor ends the walk but still yields
  // FALSE, so the caller falls back to its default.
  BOOL bSet = pArgs->m_bHandled && pArgs->m_hCursor;
  if (bSet) MarkupGetHostServices()->SetCursor(pArgs->m_hCursor);
  pArgs->Release();
  ReleaseRoute(route);
  return bSet;
}

// Entry point for all window messages of one root. A null root means there is no tree to serve any
// more: a remaining hover is ended and the message is left to the host. Both context and root are
// held for the duration, since a handler may drop the last other reference.
BOOL CTKMarkupContext::HandleMessage(CTKMarkupInputElement* pRoot, UINT nMessage, WPARAM wParam, LPARAM lParam,
                                     LRESULT* pResult) {
  if (!m_hContextWnd) return FALSE;
  if (!pRoot) {
    if (m_pMouseRoot) SetElementUnderMouse(nullptr, -1, -1);
    return FALSE;
  }
  AddRef();  // handlers may release the last element holding this context
  pRoot->AddRef();
  BOOL bHandled = FALSE;
  LRESULT lDummy = 0;
  if (!pResult) pResult = &lDummy;
  if (nMessage == TKMARKUP_WM_MOUSEMOVE) HandleMouseMove(pRoot, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  if (nMessage == TKMARKUP_WM_DESTROY || nMessage == TKMARKUP_WM_MOUSELEAVE) SetElementUnderMouse(nullptr, -1, -1);
  // Relayed after the hover has been updated, because HitTestTool answers from the element now
  // under the mouse.
  if ((nMessage >= TKMARKUP_WM_MOUSEMOVE && nMessage <= 0x20D) || nMessage == TKMARKUP_WM_MOUSELEAVE)
    MarkupGetHostServices()->RelayToolTipMessage(this, m_hContextWnd, nMessage, wParam, lParam);
  switch (nMessage) {
    case TKMARKUP_WM_SETCURSOR:
      if (QueryCursor()) {
        *pResult = 1;
        bHandled = TRUE;
      }
      break;
    case TKMARKUP_WM_MOUSEWHEEL:
      // The cast to SHORT keeps the sign of the wheel step: a high word of 0xFF88 becomes -120 and
      // not 65416.
      if (HandleMouseWheel(static_cast<SHORT>(HIWORD(wParam)))) {
        *pResult = 1;
        bHandled = TRUE;
      }
      break;
    case TKMARKUP_WM_LBUTTONDOWN:
    case TKMARKUP_WM_RBUTTONDOWN:
    case TKMARKUP_WM_LBUTTONUP:
    case TKMARKUP_WM_RBUTTONUP:
    case TKMARKUP_WM_LBUTTONDBLCLK:
      if (HandleMouseButton(nMessage, wParam, lParam)) {
        *pResult = 1;
        bHandled = TRUE;
      }
      break;
    case TKMARKUP_WM_CAPTURECHANGED:
      // Capture was taken away from outside. The element is held through its handlers, and for a
      // button OnLostMouseCapture ends the press without a click. The context's own release calls
      // clear the pointer first and so do not get here.
      if (CTKMarkupInputElement* pCaptured = m_pActiveElement) {
        pCaptured->AddRef();
        CTKMarkupMouseEventArgs* pArgs = new CTKMarkupMouseEventArgs(CTKMarkupInputElement::m_pLostMouseCaptureEvent,
                                                                     pCaptured, m_hContextWnd, 0, 0);
        pCaptured->RaiseEvent(pArgs);
        if (!pArgs->m_bHandled) pCaptured->OnLostMouseCapture(pArgs);
        pArgs->Release();
        m_pActiveElement = nullptr;
        pCaptured->Release();
      }
      break;
    case TKMARKUP_WM_KEYDOWN:
    case TKMARKUP_WM_SETFOCUS:
    case TKMARKUP_WM_KILLFOCUS:
      if (m_pKeyboardNavigation) bHandled = m_pKeyboardNavigation->OnHookMessage(nMessage, wParam, lParam, *pResult);
      break;
    default:
      break;
  }
  pRoot->Release();
  Release();
  return bHandled;
}

// Finds the nearest element, from the hovered one outwards, that has a text tooltip, so a child
// without one shows its parent's. The element's address serves as the tool's id, which tells one
// element's tip from another's. The answer is -1 when there is none.
INT_PTR CTKMarkupContext::HitTestTool(TOOLINFO* pToolInfo) {
  if (!m_pMouseOverElement) return -1;
  std::vector<CTKMarkupInputElement*> route;
  BuildRoute(m_pMouseOverElement, route);
  INT_PTR nResult = -1;
  for (CTKMarkupInputElement* pElement : route) {
    CTKMarkupString* pTip =
        MarkupDynamicCast<CTKMarkupString>(pElement->GetValue(CTKMarkupInputElement::m_pToolTipProperty));
    if (!pTip) continue;
    nResult = reinterpret_cast<INT_PTR>(pElement);
    CTKToolTipContext::InitToolInfo(pToolInfo, m_hContextWnd, GetElementRect(pElement), nResult, pTip->GetBuffer());
    break;
  }
  ReleaseRoute(route);
  return nResult;
}

// ---- host functions --------------------------------------------------------------------------------------

CTKMarkupContext* MarkupCreateContext(HWND hWnd) {
  CTKMarkupContext* pContext = new CTKMarkupContext();
  pContext->SetHostWindow(hWnd);
  return pContext;
}

CTKMarkupContext* MarkupSetContextWindow(CTKMarkupContext* pContext, HWND hWnd) {
  if (pContext) pContext->SetHostWindow(hWnd);
  return pContext;
}

// Gives up the caller's reference only; elements still alive keep the context going.
void MarkupReleaseContext(CTKMarkupContext*& pContext) {
  if (pContext) {
    pContext->Release();
    pContext = nullptr;
  }
}

CTKMarkupInputElement* MarkupParseText(CTKMarkupContext* pContext, LPCWSTR lpszText) {
  return pContext ? pContext->Parse(lpszText) : nullptr;
}

CTKMarkupContext* MarkupGetElementContext(CTKMarkupObject* pElement) {
  CTKMarkupInputElement* p = MarkupDynamicCast<CTKMarkupInputElement>(pElement);
  return p ? p->GetMarkupContext() : nullptr;
}

// The two parts are independent: a font that is null or cannot be read leaves the default font
// alone, and a colour of -1 leaves the default colour alone.
void MarkupSetDefaultFont(CTKMarkupContext* pContext, HFONT hFont, COLORREF clrText) {
  if (!pContext) return;
  TKMARKUPLOGFONT lf;
  if (hFont && MarkupGetHostServices()->GetLogFont(hFont, &lf)) pContext->SetDefaultFont(lf);
  if (clrText != static_cast<COLORREF>(-1)) pContext->SetDefaultColor(clrText);
}

BOOL MarkupRelayElementMessage(CTKMarkupObject* pElement, UINT nMessage, WPARAM wParam, LPARAM lParam,
                               LRESULT* pResult) {
  CTKMarkupInputElement* p = MarkupDynamicCast<CTKMarkupInputElement>(pElement);
  if (!p || !p->GetMarkupContext()) return FALSE;
  return p->GetMarkupContext()->HandleMessage(p, nMessage, wParam, lParam, pResult);
}

// Passes no root, so its only effect is to end a remaining hover, and it always answers FALSE.
BOOL MarkupRelayContextMessage(CTKMarkupContext* pContext, UINT nMessage, WPARAM wParam, LPARAM lParam,
                               LRESULT* pResult) {
  if (!pContext) return FALSE;
  return pContext->HandleMessage(nullptr, nMessage, wParam, lParam, pResult);
}

// Measures with a drawing context that is given no DC. Anything that is not a UI element has size
// 0 by 0.
SIZE MarkupMeasureElement(CTKMarkupObject* pElement, int cx, int cy) {
  CTKMarkupUIElement* pUIElement = MarkupDynamicCast<CTKMarkupUIElement>(pElement);
  if (!pUIElement) return SIZE{0, 0};
  CTKMarkupDrawingContext dc(pUIElement->GetMarkupContext());
  pUIElement->Measure(&dc, cx, cy);
  return pUIElement->GetDesiredSize();
}

void MarkupRenderElement(CTKMarkupObject* pElement, HDC hDC, const RECT* pRect) {
  CTKMarkupUIElement* pUIElement = MarkupDynamicCast<CTKMarkupUIElement>(pElement);
  if (!pUIElement || !hDC || !pRect) return;
  CTKMarkupDrawingContext dc(pUIElement->GetMarkupContext(), hDC);
  pUIElement->Arrange(*pRect);
  pUIElement->Render(&dc);
}

// Draws markup in the manner of DrawText, and falls back to DrawText itself when there is no
// context or the text does not parse. As it goes through Parse, it also resets the mouse state of
// the context, and it replaces the context's defaults with the font and text colour of the DC.
void MarkupDrawText(CTKMarkupContext* pContext, HDC hDC, LPCWSTR lpszText, RECT* pRect, UINT nFormat) {
  if (!pRect) return;
  CTKMarkupInputElement* pElement = pContext ? pContext->Parse(lpszText) : nullptr;
  if (!pElement) {
    ::DrawTextW(hDC, lpszText, -1, pRect, nFormat);
    return;
  }
  MarkupSetDefaultFont(pContext, static_cast<HFONT>(::GetCurrentObject(hDC, OBJ_FONT)), ::GetTextColor(hDC));
  SIZE sz = MarkupMeasureElement(pElement, pRect->right - pRect->left, pRect->bottom - pRect->top);
  int left = pRect->left, top = pRect->top;
  // Alignment is worked out from the measured size: 60 pixels of content centred in 0 to 200 start
  // at 70. Content wider than the rectangle sticks out equally on both sides when centred.
  if (nFormat & DT_CENTER) left = (pRect->right + pRect->left - sz.cx) / 2;
  else if (nFormat & DT_RIGHT) left = pRect->right - sz.cx;
  if (nFormat & DT_VCENTER) top = (pRect->bottom + pRect->top - sz.cy) / 2;
  else if (nFormat & DT_BOTTOM) top = pRect->bottom - sz.cy;
  RECT rc{left, top, left + sz.cx, top + sz.cy};
  MarkupRenderElement(pElement, hDC, &rc);
  MarkupReleaseElement(pElement);
}
