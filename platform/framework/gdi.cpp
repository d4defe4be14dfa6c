// The drawing and menu wrappers: handle maps and the few members that need
// a window.
#include <cstdlib>

#include "platform/framework/afxstate.h"
#include "platform/window/screenoutline.h"
#include "platform/system/resources.h"

// Wraps drawing objects, device contexts and menus in C++ objects, with a permanent and a
// temporary handle map for each kind in the thread's state. Attach enters an object as owner of
// its handle; FromHandle looks among the owners, then among the temporaries, and makes a temporary
// object if neither map knows the handle. Ownership is what separates the two: destroying an
// attached object frees its handle, while a temporary one must have its handle cleared before it
// is deleted. DCs obtained from a window detach in their own destructors and hand the DC back
// there.
IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)
IMPLEMENT_DYNAMIC(CPalette, CGdiObject)
IMPLEMENT_DYNCREATE(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)
IMPLEMENT_DYNCREATE(CMenu, CObject)

using pv::afx::State;

namespace {

// Temporary objects of a handle map: made on demand, deleted at idle time.
template <class T, class H>
T* MakeObject(H) {
  return new T;
}

// A temporary drawing object has the class of what its handle is, so that
// CPen::FromHandle and friends hand out a real CPen.
template <>
CGdiObject* MakeObject<CGdiObject, HGDIOBJ>(HGDIOBJ h) {
  // GetObjectType returns 0 for a handle that names no object. That lands in the default case, so
  // the caller still gets a plain CGdiObject.
  switch (::GetObjectType(h)) {
    case OBJ_PEN:
    case OBJ_EXTPEN:
      return new CPen;
    case OBJ_BRUSH:
      return new CBrush;
    case OBJ_FONT:
      return new CFont;
    case OBJ_BITMAP:
      return new CBitmap;
    case OBJ_REGION:
      return new CRgn;
    case OBJ_PAL:
      return new CPalette;
    default:
      return new CGdiObject;
  }
}

// A temporary object returned from here belongs to the map: callers must not delete it, nor keep
// the pointer past the next cleanup. The permanent map is searched first, so an attached handle
// yields the object that owns it.
template <class T, class H>
T* FromHandleIn(std::unordered_map<H, T*>& perm, std::unordered_map<H, T*>& temp, H h, H T::*member) {
  if (!h) return nullptr;
  if (auto it = perm.find(h); it != perm.end()) return it->second;
  if (auto it = temp.find(h); it != temp.end()) return it->second;
  T* obj = MakeObject<T, H>(h);
  // Set directly, not through Attach, which would enter the object in the permanent map as owner.
  obj->*member = h;
  temp.emplace(h, obj);
  return obj;
}

template <class T, class H>
void DeleteTemps(std::unordered_map<H, T*>& temp, H T::*member) {
  // The shared map is emptied before the first delete, so destructors run while it holds no dying
  // objects. A moved-from map has unspecified contents, hence the clear.
  auto old = std::move(temp);
  temp.clear();
  for (auto& [h, obj] : old) {
    obj->*member = nullptr;  // a temporary object never owns its handle
    delete obj;
  }
}

// Makes obj the owner of h. A null handle is refused, so callers can pass the result of a create
// call straight in and get FALSE when it failed. An object that still holds a handle is refused as
// well.
template <class T, class H>
bool AttachIn(std::unordered_map<H, T*>& perm, std::unordered_map<H, T*>& temp, T* obj, H h, H T::*member) {
  if (!h || obj->*member) return false;
  // FromHandle returns obj from now on, so the temporary object is retired, and pointers to it
  // taken earlier become invalid. Its handle is cleared first, or its destructor would free what
  // obj now owns.
  if (auto it = temp.find(h); it != temp.end()) {
    it->second->*member = nullptr;
    delete it->second;
    temp.erase(it);
  }
  perm[h] = obj;
  obj->*member = h;
  return true;
}

// Gives up the handle without freeing it; the caller has to free it or hand it on. Returns null if
// the object held none.
template <class T, class H>
H DetachIn(std::unordered_map<H, T*>& perm, T* obj, H T::*member) {
  H h = obj->*member;
  if (h) {
    auto it = perm.find(h);
    // AttachIn overwrites an existing entry, so the handle may by now be listed for another
    // object, whose entry must stay.
    if (it != perm.end() && it->second == obj) perm.erase(it);
  }
  obj->*member = nullptr;
  return h;
}

}  // namespace

// Thread state cleanup for the maps declared here.
namespace pv::afx {
void DeleteGdiTemps() { DeleteGdiTemps(State()); }
void DeleteGdiTemps(ThreadState& st) {
  DeleteTemps(st.tempGdi, &CGdiObject::m_hObject);
  DeleteTemps(st.tempDC, &CDC::m_hDC);
  DeleteTemps(st.tempMenu, &CMenu::m_hMenu);
}
}  // namespace pv::afx

// ---- CGdiObject ---------------------------------------------------------------------------------------
CGdiObject::~CGdiObject() { DeleteObject(); }

CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject) {
  auto& st = State();
  return FromHandleIn(st.permGdi, st.tempGdi, hObject, &CGdiObject::m_hObject);
}

void CGdiObject::DeleteTempMap() { DeleteTemps(State().tempGdi, &CGdiObject::m_hObject); }
int AfxTemporaryGdiObjectCount() { return static_cast<int>(State().tempGdi.size()); }

BOOL CGdiObject::Attach(HGDIOBJ hObject) {
  auto& st = State();
  return AttachIn(st.permGdi, st.tempGdi, this, hObject, &CGdiObject::m_hObject) ? TRUE : FALSE;
}

HGDIOBJ CGdiObject::Detach() { return DetachIn(State().permGdi, this, &CGdiObject::m_hObject); }

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  // Detach runs first, so the map has lost the handle before it is freed. The system may reuse the
  // value, and FromHandle would then find this object for it.
  return ::DeleteObject(Detach());
}

CBrush::CBrush(CBitmap* pBitmap) { CreatePatternBrush(pBitmap); }
BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap) {
  return Attach(::CreatePatternBrush(static_cast<HBITMAP>(SafeHandleOf(pBitmap))));
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* pDC) {
  // Without a DC the screen's is borrowed for its resolution and mapping, and released below; a DC
  // passed in stays the caller's.
  HDC hdc = pDC ? pDC->m_hDC : ::GetDC(nullptr);
  LOGFONT lf = *lpLogFont;
  // lfHeight holds tenths of a point: convert to device units.
  POINT pt{0, MulDiv(::GetDeviceCaps(hdc, LOGPIXELSY), lf.lfHeight, 720)};
  POINT org{0, 0};
  ::DPtoLP(hdc, &pt, 1);
  ::DPtoLP(hdc, &org, 1);
  // Mapping a point also applies the DC's origin, so the mapped zero point is subtracted to leave
  // a pure length. The minus sign asks for character height, not cell height. At 96 dpi in
  // MM_TEXT, 120 tenths give 96 * 120 / 720 = 16, so lfHeight becomes -16.
  lf.lfHeight = -std::abs(pt.y - org.y);
  if (!pDC) ::ReleaseDC(nullptr, hdc);
  return CreateFontIndirect(&lf);
}

BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC) {
  LOGFONT lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfHeight = nPointSize;
  if (lpszFaceName) {
    int i = 0;
    // A longer name is cut so that the terminator still fits in lfFaceName.
    for (; lpszFaceName[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = lpszFaceName[i];
    lf.lfFaceName[i] = 0;
  }
  return CreatePointFontIndirect(&lf, pDC);
}

BOOL CBitmap::LoadBitmap(LPCTSTR lpszResourceName) {
  HINSTANCE inst = AfxFindResourceHandle(lpszResourceName, RT_BITMAP);
  // If the search names no module, the current resource handle is tried. A failed load reaches
  // Attach as null and returns FALSE.
  return Attach(::LoadBitmap(inst ? inst : AfxGetResourceHandle(), lpszResourceName));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight) {
  return Attach(::CreateCompatibleBitmap(pDC ? pDC->m_hDC : nullptr, nWidth, nHeight));
}

CSize CBitmap::GetBitmapDimension() const {
  SIZE s{};
  ::GetBitmapDimensionEx(static_cast<HBITMAP>(m_hObject), &s);
  return CSize(s);
}

// ---- CDC ---------------------------------------------------------------------------------------------
CBrush* CDC::GetHalftoneBrush() { return CBrush::FromHandle(::GdiGetHalftoneBrush()); }

namespace {
// The frame of a rectangle as a region in device units (clip regions are).
HRGN FrameRegion(HDC hdc, const RECT& rect, SIZE frame) {
  RECT outer = rect;
  RECT inner = rect;
  ::InflateRect(&inner, -frame.cx, -frame.cy);
  // A frame thicker than half the rectangle turns the inner one inside out; emptying it makes the
  // frame the whole rectangle. For 100 x 50 at the origin and a 2 x 2 frame, the inner one is (2,
  // 2, 98, 48).
  if (!::IntersectRect(&inner, &inner, &rect)) ::SetRectEmpty(&inner);
  ::LPtoDP(hdc, reinterpret_cast<LPPOINT>(&outer), 2);
  ::LPtoDP(hdc, reinterpret_cast<LPPOINT>(&inner), 2);
  HRGN out = ::CreateRectRgnIndirect(&outer);
  HRGN in = ::CreateRectRgnIndirect(&inner);
  ::CombineRgn(out, out, in, RGN_XOR);
  ::DeleteObject(in);
  // The inner area lies within the outer one, so XOR leaves the ring between them. The caller has
  // to delete the region.
  return out;
}

// Inverts the pattern of `brush` over `region`, within the DC's own clip.
void InvertRegion(HDC hdc, HRGN region, HBRUSH brush) {
  // RestoreDC brings back both the clip region and the brush that are changed below.
  int saved = ::SaveDC(hdc);
  RECT box{};
  // Nothing is drawn if the region is clipped away. GetClipBox answers in the logical units PatBlt
  // takes; the box may be larger than the region, as the clip gives the shape.
  if (::ExtSelectClipRgn(hdc, region, RGN_AND) != NULLREGION && ::GetClipBox(hdc, &box) != NULLREGION) {
    ::SelectObject(hdc, brush);
    ::PatBlt(hdc, box.left, box.top, box.right - box.left, box.bottom - box.top, PATINVERT);
  }
  ::RestoreDC(hdc, saved);
}
}  // namespace

void CDC::DrawDragRect(LPCRECT lpRect, SIZE size, LPCRECT lpRectLast, SIZE sizeLast, CBrush* pBrush,
                       CBrush* pBrushLast) {
  if (!m_hDC || !lpRect) return;
  if (::WindowFromDC(m_hDC) == ::GetDesktopWindow()) {
    // Nobody sees the desktop's surface: the frame shows on the screen
    // outline. Drawing the frame that shows once more erases it, as
    // inverting twice does.
    RECT rcShown{};
    // Only a call without a last rectangle can hide the outline. With one, the call is a move and
    // shows lpRect, even where the outline is already there.
    const bool bSame = !lpRectLast && pv::GetScreenOutline(&rcShown) && ::EqualRect(&rcShown, lpRect);
    if (bSame) pv::HideScreenOutline();
    else pv::ShowScreenOutline(*lpRect, size);
    return;
  }
  HBRUSH brush = pBrush ? static_cast<HBRUSH>(pBrush->m_hObject) : ::GdiGetHalftoneBrush();
  // Without a brush for the last frame, the old frame counts as drawn with the current one, which
  // selects the cheaper XOR path below.
  HBRUSH brushLast = pBrushLast ? static_cast<HBRUSH>(pBrushLast->m_hObject) : brush;
  HRGN frame = FrameRegion(m_hDC, *lpRect, size);
  HRGN last = lpRectLast ? FrameRegion(m_hDC, *lpRectLast, sizeLast) : nullptr;
  if (last && brushLast != brush) {
    // Different patterns do not cancel out: erase the old frame whole.
    InvertRegion(m_hDC, last, brushLast);
  } else if (last) {
    // Same pattern: inverting only the difference erases the old frame and
    // draws the new one, and leaves their common part alone.
    ::CombineRgn(frame, frame, last, RGN_XOR);
  }
  InvertRegion(m_hDC, frame, brush);
  if (last) ::DeleteObject(last);
  ::DeleteObject(frame);
}

CDC::~CDC() {
  if (m_hDC) DeleteDC();
}

CDC* CDC::FromHandle(HDC hDC) {
  auto& st = State();
  CDC* dc = FromHandleIn(st.permDC, st.tempDC, hDC, &CDC::m_hDC);
  // The map helper sets m_hDC alone; the attribute DC has to be kept in step here.
  if (dc) dc->m_hAttribDC = hDC;
  return dc;
}

void CDC::DeleteTempMap() { DeleteTemps(State().tempDC, &CDC::m_hDC); }
int AfxTemporaryDCCount() { return static_cast<int>(State().tempDC.size()); }

BOOL CDC::Attach(HDC hDC) {
  auto& st = State();
  if (!AttachIn(st.permDC, st.tempDC, this, hDC, &CDC::m_hDC)) return FALSE;
  m_hAttribDC = hDC;
  return TRUE;
}

HDC CDC::Detach() {
  m_hAttribDC = nullptr;
  return DetachIn(State().permDC, this, &CDC::m_hDC);
}

BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  return ::DeleteDC(Detach());
}

void CDC::HIMETRICtoDP(LPSIZE lpSize) const {
  if (!lpSize) return;
  HDC attrib = m_hAttribDC ? m_hAttribDC : m_hDC;
  // HIMETRIC units are hundredths of a millimetre, 2540 to the inch: at 96 dpi a width of 2540
  // becomes 96 pixels.
  lpSize->cx = MulDiv(lpSize->cx, ::GetDeviceCaps(attrib, LOGPIXELSX), 2540);
  lpSize->cy = MulDiv(lpSize->cy, ::GetDeviceCaps(attrib, LOGPIXELSY), 2540);
}

void CDC::HIMETRICtoLP(LPSIZE lpSize) const {
  if (!lpSize) return;
  HIMETRICtoDP(lpSize);
  SIZE window{1, 1}, viewport{1, 1};
  ::GetWindowExtEx(m_hDC, &window);
  ::GetViewportExtEx(m_hDC, &viewport);
  // A zero extent cannot be divided by; the size then stays in device units.
  if (!viewport.cx || !viewport.cy) return;
  // Logical size is device size times window extent over viewport extent: 96 device units with
  // extents 200 and 100 become 192. Absolute values keep the size from changing sign when an axis
  // is flipped.
  lpSize->cx = MulDiv(lpSize->cx, std::abs(window.cx), std::abs(viewport.cx));
  lpSize->cy = MulDiv(lpSize->cy, std::abs(window.cy), std::abs(viewport.cy));
}

BOOL CDC::CreateDC(LPCTSTR driver, LPCTSTR device, LPCTSTR output, const void* initData) {
  return Attach(::CreateDC(driver, device, output, initData));
}

CWnd* CDC::GetWindow() const { return CWnd::FromHandle(::WindowFromDC(m_hDC)); }

int CDC::GetTextFace(CString& rString) const {
  WCHAR buf[LF_FACESIZE] = {};
  int n = ::GetTextFace(m_hDC, LF_FACESIZE, buf);
  rString = buf;
  return n;
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(CWnd::HwndOf(pWnd)) { Attach(::BeginPaint(m_hWnd, &m_ps)); }
CPaintDC::~CPaintDC() {
  // EndPaint releases the DC that BeginPaint gave. With m_hDC cleared first, the CDC destructor
  // that follows finds nothing to delete.
  Detach();
  ::EndPaint(m_hWnd, &m_ps);
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(CWnd::HwndOf(pWnd)) { Attach(::GetDC(m_hWnd)); }
// A DC from GetDC must be released, not deleted. Detach supplies the handle and at the same time
// keeps the base destructor off it.
CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(CWnd::HwndOf(pWnd)) { Attach(::GetWindowDC(m_hWnd)); }
CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }

// ---- CMenu --------------------------------------------------------------------------------------------
CMenu::~CMenu() { DestroyMenu(); }

CMenu* CMenu::FromHandle(HMENU hMenu) {
  auto& st = State();
  return FromHandleIn(st.permMenu, st.tempMenu, hMenu, &CMenu::m_hMenu);
}

void CMenu::DeleteTempMap() { DeleteTemps(State().tempMenu, &CMenu::m_hMenu); }
int AfxTemporaryMenuCount() { return static_cast<int>(State().tempMenu.size()); }

BOOL CMenu::Attach(HMENU hMenu) {
  auto& st = State();
  return AttachIn(st.permMenu, st.tempMenu, this, hMenu, &CMenu::m_hMenu) ? TRUE : FALSE;
}

HMENU CMenu::Detach() { return DetachIn(State().permMenu, this, &CMenu::m_hMenu); }

BOOL CMenu::DestroyMenu() {
  if (!m_hMenu) return FALSE;
  return ::DestroyMenu(Detach());
}

BOOL CMenu::LoadMenu(LPCTSTR lpszResourceName) {
  HINSTANCE inst = AfxFindResourceHandle(lpszResourceName, RT_MENU);
  return Attach(::LoadMenu(inst ? inst : AfxGetResourceHandle(), lpszResourceName));
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const {
  // With no buffer the call returns the length alone. One more character is allocated for the
  // terminator and cut off again after the copy, so an item without text gives an empty string.
  int n = ::GetMenuString(m_hMenu, nIDItem, nullptr, 0, nFlags);
  std::u16string buf(static_cast<size_t>(n < 0 ? 0 : n) + 1, u'\0');
  n = ::GetMenuString(m_hMenu, nIDItem, buf.data(), static_cast<int>(buf.size()), nFlags);
  buf.resize(static_cast<size_t>(n < 0 ? 0 : n));
  rString = CString(std::move(buf));
  return n;
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect) {
  return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, CWnd::HwndOf(pWnd), lpRect);
}

BOOL CMenu::TrackPopupMenuEx(UINT fuFlags, int x, int y, CWnd* pWnd, LPTPMPARAMS lptpm) {
  return ::TrackPopupMenuEx(m_hMenu, fuFlags, x, y, CWnd::HwndOf(pWnd), lptpm);
}
