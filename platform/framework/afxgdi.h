// The framework's drawing objects: CGdiObject (CPen, CBrush, CFont, CBitmap,
// CRgn, CPalette), CDC (CPaintDC, CClientDC, CWindowDC) and CMenu.
//
// Each wraps a handle; FromHandle answers the permanent object bound to a
// handle or a temporary one (deleted at idle time, see CWnd::DeleteTempMap).
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/geometry.h"
#include "platform/base/object.h"
#include "platform/gdi/imagelist.h"
#include "platform/gdi/wingdi.h"
#include "platform/window/winuser.h"

// Puts C++ objects around handles of GDI objects, device contexts and menus; the inline methods
// pass the stored handle on to global functions. A wrapper starts with a null handle, and the
// inline Create methods end in Attach, which binds the new one. Wrapper pointers given as GDI
// object arguments go through SafeHandleOf, so null becomes a null handle, while handles coming
// back are turned into pointers by FromHandle and may be temporary objects. To draw, select
// objects into a CDC, draw, then select the former objects back before deleting the new ones.
class CWnd;
class CBitmap;
class CDC;

// Base of the typed wrappers, which add no data of their own: pen, brush, font, bitmap, region and
// palette all live in m_hObject. That is why one handle map and one SafeHandleOf can serve them,
// and why a typed wrapper can be viewed as a CGdiObject without loss.
class CGdiObject : public CObject {
  DECLARE_DYNCREATE(CGdiObject)
 public:
  CGdiObject() noexcept = default;
  ~CGdiObject() override;

  // Null means that no object is bound. Methods that pass this field straight to a global function
  // need a real wrapper object; SafeHandleOf is the path that also takes a null wrapper pointer.
  HGDIOBJ m_hObject = nullptr;
  operator HGDIOBJ() const { return SafeHandleOf(this); }  // NOLINT
  HGDIOBJ GetSafeHandle() const { return SafeHandleOf(this); }
  // Static, with the object as a parameter, so that callers can hand over an optional pointer
  // without testing it first.
  static HGDIOBJ SafeHandleOf(const CGdiObject* p) {
    const void* self = p;
    // The empty asm claims to modify the pointer, so the compiler must forget what it knows about
    // it. Without this, a call through operator HGDIOBJ or GetSafeHandle passes this, which the
    // compiler may assume is not null, and it could drop the test on the next line.
    asm("" : "+r"(self));
    return self ? p->m_hObject : nullptr;
  }

  static CGdiObject* FromHandle(HGDIOBJ hObject);
  static void DeleteTempMap();
  BOOL Attach(HGDIOBJ hObject);
  HGDIOBJ Detach();
  BOOL DeleteObject();
  // The leading :: is needed: a plain GetObject would find this member instead of the global
  // function. The typed getters (GetLogPen, GetLogBrush, GetLogFont, GetBitmap) come through here
  // with the size of their own structure, and nCount must not exceed the buffer behind lpObject.
  int GetObject(int nCount, LPVOID lpObject) const { return ::GetObject(m_hObject, nCount, lpObject); }
  UINT GetObjectType() const { return static_cast<UINT>(::GetObjectType(m_hObject)); }
  // Stock objects belong to the system and are shared, so this wrapper ends up holding a handle it
  // did not create.
  BOOL CreateStockObject(int nIndex) { return Attach(::GetStockObject(nIndex)); }
};

class CPen : public CGdiObject {
  DECLARE_DYNAMIC(CPen)
 public:
  CPen() = default;
  // A constructor has no result, so the BOOL of CreatePen is lost here. Where failure matters, use
  // the default constructor and call CreatePen, or test the handle afterwards.
  CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }
  // The cast does no type check: a handle of another kind would come back labelled as a CPen. The
  // same holds for FromHandle in the other typed wrappers, so the caller must know what kind of
  // handle it has.
  static CPen* FromHandle(HPEN hPen) { return static_cast<CPen*>(CGdiObject::FromHandle(hPen)); }
  operator HPEN() const { return static_cast<HPEN>(GetSafeHandle()); }  // NOLINT
  BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor) {
    return Attach(::CreatePen(nPenStyle, nWidth, crColor));
  }
  BOOL CreatePenIndirect(LPLOGPEN lpLogPen) { return Attach(::CreatePenIndirect(lpLogPen)); }
  int GetLogPen(LOGPEN* pLogPen) { return GetObject(sizeof(LOGPEN), pLogPen); }
};

class CBrush : public CGdiObject {
  DECLARE_DYNAMIC(CBrush)
 public:
  CBrush() = default;
  // Explicit because COLORREF is a plain integer type; otherwise a number passed where a CBrush is
  // expected would silently create a brush.
  explicit CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
  CBrush(int nIndex, COLORREF crColor) { CreateHatchBrush(nIndex, crColor); }
  explicit CBrush(CBitmap* pBitmap);
  static CBrush* FromHandle(HBRUSH hBrush) { return static_cast<CBrush*>(CGdiObject::FromHandle(hBrush)); }
  operator HBRUSH() const { return static_cast<HBRUSH>(GetSafeHandle()); }  // NOLINT
  BOOL CreateSolidBrush(COLORREF crColor) { return Attach(::CreateSolidBrush(crColor)); }
  BOOL CreateHatchBrush(int nIndex, COLORREF crColor) { return Attach(::CreateHatchBrush(nIndex, crColor)); }
  BOOL CreatePatternBrush(CBitmap* pBitmap);
  BOOL CreateBrushIndirect(const LOGBRUSH* lpLogBrush) { return Attach(::CreateBrushIndirect(lpLogBrush)); }
  // Makes a new solid brush from the system colour as it is now. The brush is therefore this
  // object's own rather than the system's shared one, and it keeps its colour when the system
  // colours change later: create it again after such a change.
  BOOL CreateSysColorBrush(int nIndex) { return Attach(::CreateSolidBrush(::GetSysColor(nIndex))); }
  int GetLogBrush(LOGBRUSH* pLogBrush) { return GetObject(sizeof(LOGBRUSH), pLogBrush); }
};

class CFont : public CGdiObject {
  DECLARE_DYNAMIC(CFont)
 public:
  static CFont* FromHandle(HFONT hFont) { return static_cast<CFont*>(CGdiObject::FromHandle(hFont)); }
  operator HFONT() const { return static_cast<HFONT>(GetSafeHandle()); }  // NOLINT
  BOOL CreateFontIndirect(const LOGFONT* lpLogFont) { return Attach(::CreateFontIndirect(lpLogFont)); }
  // A negative nHeight asks for a character height, a positive one for a cell height that includes
  // internal leading, so -16 and 16 give fonts of different size. Fonts are matched to the request
  // when selected, so success here does not prove that lpszFacename exists.
  BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                  BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                  BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename) {
    return Attach(::CreateFont(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline, cStrikeOut,
                               nCharSet, nOutPrecision, nClipPrecision, nQuality, nPitchAndFamily, lpszFacename));
  }
  // Size in tenths of a point on the screen (or pDC).
  BOOL CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, class CDC* pDC = nullptr);
  BOOL CreatePointFontIndirect(const LOGFONT* lpLogFont, class CDC* pDC = nullptr);
  int GetLogFont(LOGFONT* pLogFont) { return GetObject(sizeof(LOGFONT), pLogFont); }
};

class CBitmap : public CGdiObject {
  DECLARE_DYNAMIC(CBitmap)
 public:
  static CBitmap* FromHandle(HBITMAP hBitmap) { return static_cast<CBitmap*>(CGdiObject::FromHandle(hBitmap)); }
  operator HBITMAP() const { return static_cast<HBITMAP>(GetSafeHandle()); }  // NOLINT
  BOOL LoadBitmap(LPCTSTR lpszResourceName);
  // MAKEINTRESOURCE packs the number into a pointer value, so the string overload receives an id
  // and not readable text. Code behind that overload must not treat such a value as a string.
  BOOL LoadBitmap(UINT nIDResource) { return LoadBitmap(MAKEINTRESOURCE(nIDResource)); }
  // The null instance selects the system's predefined bitmaps instead of the program's resources.
  BOOL LoadOEMBitmap(UINT nIDBitmap) { return Attach(::LoadBitmap(nullptr, MAKEINTRESOURCE(nIDBitmap))); }
  // lpBits may be null, which leaves the pixels undefined until something is drawn. When given,
  // its rows are padded to 16 bits: a 10-pixel-wide, 1-bit bitmap takes 2 bytes a row.
  BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits) {
    return Attach(::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits));
  }
  BOOL CreateBitmapIndirect(LPBITMAP lpBitmap) { return Attach(::CreateBitmapIndirect(lpBitmap)); }
  BOOL CreateCompatibleBitmap(class CDC* pDC, int nWidth, int nHeight);
  int GetBitmap(BITMAP* pBitMap) { return GetObject(sizeof(BITMAP), pBitMap); }
  CSize GetBitmapDimension() const;
  // The size is cut to a signed LONG for the global call, so dwCount has to stay below 2^31. The
  // result is the number of bytes copied, 0 on failure.
  DWORD GetBitmapBits(DWORD dwCount, LPVOID lpBits) const {
    return static_cast<DWORD>(::GetBitmapBits(static_cast<HBITMAP>(m_hObject), static_cast<LONG>(dwCount), lpBits));
  }
  DWORD SetBitmapBits(DWORD dwCount, const void* lpBits) {
    return static_cast<DWORD>(::SetBitmapBits(static_cast<HBITMAP>(m_hObject), dwCount, lpBits));
  }
};

class CRgn : public CGdiObject {
  DECLARE_DYNAMIC(CRgn)
 public:
  static CRgn* FromHandle(HRGN hRgn) { return static_cast<CRgn*>(CGdiObject::FromHandle(hRgn)); }
  operator HRGN() const { return static_cast<HRGN>(GetSafeHandle()); }  // NOLINT
  // The right and bottom edges lie outside the region: (0, 0, 10, 10) contains the point (9, 9)
  // but not (10, 10).
  BOOL CreateRectRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateRectRgn(x1, y1, x2, y2)); }
  BOOL CreateRectRgnIndirect(LPCRECT lpRect) { return Attach(::CreateRectRgnIndirect(lpRect)); }
  BOOL CreateEllipticRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateEllipticRgn(x1, y1, x2, y2)); }
  BOOL CreateEllipticRgnIndirect(LPCRECT lpRect) { return Attach(::CreateEllipticRgnIndirect(lpRect)); }
  BOOL CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3) {
    return Attach(::CreateRoundRectRgn(x1, y1, x2, y2, x3, y3));
  }
  BOOL CreatePolygonRgn(const POINT* lpPoints, int nCount, int nMode) {
    return Attach(::CreatePolygonRgn(lpPoints, nCount, nMode));
  }
  // Reshapes the region already bound to this object and keeps its handle, so one of the Create
  // methods must have succeeded first.
  void SetRectRgn(int x1, int y1, int x2, int y2) { ::SetRectRgn(static_cast<HRGN>(m_hObject), x1, y1, x2, y2); }
  void SetRectRgn(LPCRECT r) { SetRectRgn(r->left, r->top, r->right, r->bottom); }
  // The result replaces the contents of this region; no new region is created. This object must
  // already hold one, for instance from CreateRectRgn(0, 0, 0, 0), and it may also be one of the
  // sources. The int tells the kind of the result: ERROR, NULLREGION, SIMPLEREGION or
  // COMPLEXREGION.
  int CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode) {
    return ::CombineRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(SafeHandleOf(pRgn1)),
                        static_cast<HRGN>(SafeHandleOf(pRgn2)), nCombineMode);
  }
  // RGN_COPY reads just the first source, hence the null second one. As with CombineRgn, this
  // object needs a region before the call.
  int CopyRgn(const CRgn* pRgnSrc) {
    return ::CombineRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(SafeHandleOf(pRgnSrc)), nullptr, RGN_COPY);
  }
  BOOL EqualRgn(const CRgn* pRgn) const {
    return ::EqualRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(SafeHandleOf(pRgn)));
  }
  int OffsetRgn(int x, int y) { return ::OffsetRgn(static_cast<HRGN>(m_hObject), x, y); }
  int OffsetRgn(POINT point) { return OffsetRgn(point.x, point.y); }
  // Besides filling lpRect it answers the region's kind, so an empty region shows as NULLREGION
  // without looking at the rectangle.
  int GetRgnBox(LPRECT lpRect) const { return ::GetRgnBox(static_cast<HRGN>(m_hObject), lpRect); }
  BOOL PtInRegion(int x, int y) const { return ::PtInRegion(static_cast<HRGN>(m_hObject), x, y); }
  BOOL PtInRegion(POINT point) const { return PtInRegion(point.x, point.y); }
  BOOL RectInRegion(LPCRECT lpRect) const { return ::RectInRegion(static_cast<HRGN>(m_hObject), lpRect); }
};

class CPalette : public CGdiObject {
  DECLARE_DYNAMIC(CPalette)
 public:
  // Palettes matter only on 8-bit displays, which this system never has:
  // the object only carries a handle.
  static CPalette* FromHandle(HPALETTE hPalette) { return static_cast<CPalette*>(CGdiObject::FromHandle(hPalette)); }
  operator HPALETTE() const { return static_cast<HPALETTE>(GetSafeHandle()); }  // NOLINT
};

// ---- device contexts --------------------------------------------------------------------------
class CDC : public CObject {
  DECLARE_DYNCREATE(CDC)
 public:
  CDC() noexcept = default;
  ~CDC() override;

  HDC m_hDC = nullptr;
  // The inline queries below, such as GetTextColor and GetDeviceCaps, read from m_hDC and not from
  // this handle. Code that sets the two to different contexts has to allow for that.
  HDC m_hAttribDC = nullptr;
  operator HDC() const { return GetSafeHdc(); }  // NOLINT
  HDC GetSafeHdc() const {
    const void* self = this;
    // Same device as in CGdiObject::SafeHandleOf: the compiler may take this as non-null, and the
    // asm keeps the test below alive for calls through a null CDC pointer.
    asm("" : "+r"(self));
    return self ? m_hDC : nullptr;
  }

  static CDC* FromHandle(HDC hDC);
  static void DeleteTempMap();
  BOOL Attach(HDC hDC);
  HDC Detach();
  // A null pDC gives a memory context compatible with the screen. A fresh memory context holds a 1
  // by 1 monochrome bitmap, so select a bitmap of the wanted size before drawing into it.
  BOOL CreateCompatibleDC(CDC* pDC) { return Attach(::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr)); }
  BOOL CreateDC(LPCTSTR driver, LPCTSTR device, LPCTSTR output, const void* initData);
  BOOL DeleteDC();
  CWnd* GetWindow() const;
  int SaveDC() { return ::SaveDC(m_hDC); }
  // A positive nSavedDC is a level that SaveDC answered, a negative one counts back from the
  // latest. After two saves (levels 1 and 2), RestoreDC(-1) undoes the second, while RestoreDC(1)
  // goes back to the first and discards both.
  BOOL RestoreDC(int nSavedDC) { return ::RestoreDC(m_hDC, nSavedDC); }
  int GetDeviceCaps(int nIndex) const { return ::GetDeviceCaps(m_hDC, nIndex); }
  BOOL IsPrinting() const { return m_bPrinting; }
  // IsPrinting answers this field as it stands; StartDoc, EndDoc and AbortDoc below do not change
  // it.
  BOOL m_bPrinting = FALSE;

  // ---- objects ----
  CGdiObject* SelectStockObject(int nIndex) {
    return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(nIndex)));
  }
  // Answers the pen that was selected before, to be selected back when drawing is done. An object
  // must not be deleted while it is still selected. If the former pen must survive idle time, keep
  // its handle, since the pointer may be to a temporary object. The brush, font and bitmap
  // overloads work alike.
  CPen* SelectObject(CPen* pPen) { return CPen::FromHandle(static_cast<HPEN>(Select(pPen))); }
  CBrush* SelectObject(CBrush* pBrush) { return CBrush::FromHandle(static_cast<HBRUSH>(Select(pBrush))); }
  CFont* SelectObject(CFont* pFont) { return CFont::FromHandle(static_cast<HFONT>(Select(pFont))); }
  CBitmap* SelectObject(CBitmap* pBitmap) { return CBitmap::FromHandle(static_cast<HBITMAP>(Select(pBitmap))); }
  // Regions differ from the other overloads: the result is the kind of the new clip region, not
  // the former object, so there is nothing to select back. The context uses a copy, which leaves
  // pRgn free to be changed or deleted afterwards. A null pRgn removes the clip region.
  int SelectObject(CRgn* pRgn) { return ::SelectClipRgn(m_hDC, static_cast<HRGN>(CGdiObject::SafeHandleOf(pRgn))); }
  // The object a typed select gave back, kept as a CGdiObject*: selected by its
  // handle (without this overload the pointer itself would pass as a handle).
  CGdiObject* SelectObject(CGdiObject* pObject) { return CGdiObject::FromHandle(Select(pObject)); }
  // Works on raw handles and creates no wrapper, so the former handle it answers can be kept
  // across idle time.
  HGDIOBJ SelectObject(HGDIOBJ hObject) { return ::SelectObject(m_hDC, hObject); }
  // Selects into the hDC argument and leaves this object's own context alone.
  CGdiObject* SelectGdiObject(HDC hDC, HGDIOBJ h) { return CGdiObject::FromHandle(::SelectObject(hDC, h)); }
  CPen* GetCurrentPen() const { return CPen::FromHandle(static_cast<HPEN>(::GetCurrentObject(m_hDC, OBJ_PEN))); }
  CBrush* GetCurrentBrush() const {
    return CBrush::FromHandle(static_cast<HBRUSH>(::GetCurrentObject(m_hDC, OBJ_BRUSH)));
  }
  CFont* GetCurrentFont() const { return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT))); }
  CBitmap* GetCurrentBitmap() const {
    return CBitmap::FromHandle(static_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
  }

  // ---- attributes ----
  COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
  COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
  int SetBkMode(int nBkMode) { return ::SetBkMode(m_hDC, nBkMode); }
  int GetBkMode() const { return ::GetBkMode(m_hDC); }
  COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
  COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
  UINT SetTextAlign(UINT nFlags) { return ::SetTextAlign(m_hDC, nFlags); }
  UINT GetTextAlign() const { return ::GetTextAlign(m_hDC); }
  int SetROP2(int nDrawMode) { return ::SetROP2(m_hDC, nDrawMode); }
  int GetROP2() const { return ::GetROP2(m_hDC); }
  int SetStretchBltMode(int nMode) { return ::SetStretchBltMode(m_hDC, nMode); }
  int SetPolyFillMode(int nMode) { return ::SetPolyFillMode(m_hDC, nMode); }
  CPoint SetBrushOrg(int x, int y) {
    // Starts as (0, 0), so a call that fails without filling it gives the caller that point. The
    // other origin, extent and position methods prepare their result the same way, and for them a
    // zero answer does not prove success.
    POINT p{};
    ::SetBrushOrgEx(m_hDC, x, y, &p);
    return CPoint(p);
  }
  CPoint SetBrushOrg(POINT point) { return SetBrushOrg(point.x, point.y); }
  DWORD SetLayout(DWORD dwLayout) { return ::SetLayout(m_hDC, dwLayout); }
  DWORD GetLayout() const { return ::GetLayout(m_hDC); }
  int SetMapMode(int nMapMode) { return ::SetMapMode(m_hDC, nMapMode); }
  int GetMapMode() const { return ::GetMapMode(m_hDC); }
  CPoint SetViewportOrg(int x, int y) {
    POINT p{};
    ::SetViewportOrgEx(m_hDC, x, y, &p);
    return CPoint(p);
  }
  CPoint SetViewportOrg(POINT point) { return SetViewportOrg(point.x, point.y); }
  CPoint GetViewportOrg() const {
    POINT p{};
    ::GetViewportOrgEx(m_hDC, &p);
    return CPoint(p);
  }
  // Moves the origin relative to where it is and answers the old one. From (10, 10), an offset of
  // (5, -3) sets (15, 7) and answers (10, 10), which SetViewportOrg can put back.
  CPoint OffsetViewportOrg(int nWidth, int nHeight) {
    POINT p{};
    ::OffsetViewportOrgEx(m_hDC, nWidth, nHeight, &p);
    return CPoint(p);
  }
  CPoint SetWindowOrg(int x, int y) {
    POINT p{};
    ::SetWindowOrgEx(m_hDC, x, y, &p);
    return CPoint(p);
  }
  CPoint SetWindowOrg(POINT point) { return SetWindowOrg(point.x, point.y); }
  CPoint GetWindowOrg() const {
    POINT p{};
    ::GetWindowOrgEx(m_hDC, &p);
    return CPoint(p);
  }
  CPoint OffsetWindowOrg(int nWidth, int nHeight) {
    POINT p{};
    ::OffsetWindowOrgEx(m_hDC, nWidth, nHeight, &p);
    return CPoint(p);
  }
  // Extents take effect only in the MM_ISOTROPIC and MM_ANISOTROPIC mapping modes. In MM_ISOTROPIC
  // set the window extents first, because the viewport extents are adjusted to them to keep both
  // axes at one scale.
  CSize SetViewportExt(int cx, int cy) {
    SIZE s{};
    ::SetViewportExtEx(m_hDC, cx, cy, &s);
    return CSize(s);
  }
  CSize SetWindowExt(int cx, int cy) {
    SIZE s{};
    ::SetWindowExtEx(m_hDC, cx, cy, &s);
    return CSize(s);
  }
  void LPtoDP(LPPOINT lpPoints, int nCount = 1) const { ::LPtoDP(m_hDC, lpPoints, nCount); }
  // A RECT is laid out as two POINTs, (left, top) and (right, bottom), so it is converted as an
  // array of 2. The corners are mapped separately: if the mapping flips an axis, top can end up
  // greater than bottom and the rectangle needs normalizing. DPtoLP below does the same in
  // reverse.
  void LPtoDP(LPRECT lpRect) const { ::LPtoDP(m_hDC, reinterpret_cast<LPPOINT>(lpRect), 2); }
  void DPtoLP(LPPOINT lpPoints, int nCount = 1) const { ::DPtoLP(m_hDC, lpPoints, nCount); }
  void DPtoLP(LPRECT lpRect) const { ::DPtoLP(m_hDC, reinterpret_cast<LPPOINT>(lpRect), 2); }
  // Sizes in HIMETRIC (0.01 mm) to device units (through the device's
  // pixels per inch) and to logical units (then through the mapping's
  // extents); both answer positive sizes whatever the axis directions.
  void HIMETRICtoDP(LPSIZE lpSize) const;
  void HIMETRICtoLP(LPSIZE lpSize) const;

  // ---- clipping ----
  int GetClipBox(LPRECT lpRect) const { return ::GetClipBox(m_hDC, lpRect); }
  int SelectClipRgn(CRgn* pRgn) { return ::SelectClipRgn(m_hDC, static_cast<HRGN>(CGdiObject::SafeHandleOf(pRgn))); }
  // A null pRgn is accepted only with RGN_COPY, where it resets the clipping; the combining modes
  // need a region.
  int SelectClipRgn(CRgn* pRgn, int nMode) {
    return ::ExtSelectClipRgn(m_hDC, static_cast<HRGN>(CGdiObject::SafeHandleOf(pRgn)), nMode);
  }
  // Can only shrink the clip region. To widen it again, bracket the change with SaveDC and
  // RestoreDC or select a new clip region. ExcludeClipRect below also only takes area away.
  int IntersectClipRect(int x1, int y1, int x2, int y2) { return ::IntersectClipRect(m_hDC, x1, y1, x2, y2); }
  int IntersectClipRect(LPCRECT r) { return IntersectClipRect(r->left, r->top, r->right, r->bottom); }
  int ExcludeClipRect(int x1, int y1, int x2, int y2) { return ::ExcludeClipRect(m_hDC, x1, y1, x2, y2); }
  int ExcludeClipRect(LPCRECT r) { return ExcludeClipRect(r->left, r->top, r->right, r->bottom); }
  int OffsetClipRgn(int x, int y) { return ::OffsetClipRgn(m_hDC, x, y); }
  BOOL PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
  BOOL RectVisible(LPCRECT lpRect) const { return ::RectVisible(m_hDC, lpRect); }

  // ---- lines and shapes ----
  CPoint MoveTo(int x, int y) {
    POINT p{};
    ::MoveToEx(m_hDC, x, y, &p);
    return CPoint(p);
  }
  CPoint MoveTo(POINT point) { return MoveTo(point.x, point.y); }
  // The end point itself is not drawn, but it becomes the current position, so chained calls join
  // without painting the shared pixel twice.
  BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
  BOOL LineTo(POINT point) { return LineTo(point.x, point.y); }
  CPoint GetCurrentPosition() const {
    POINT p{};
    ::GetCurrentPositionEx(m_hDC, &p);
    return CPoint(p);
  }
  BOOL Polyline(const POINT* lpPoints, int nCount) { return ::Polyline(m_hDC, lpPoints, nCount); }
  BOOL Polygon(const POINT* lpPoints, int nCount) { return ::Polygon(m_hDC, lpPoints, nCount); }
  // The first curve takes 4 points and each further one 3 more, starting at the last end point:
  // two curves need nCount = 7.
  BOOL PolyBezier(const POINT* lpPoints, int nCount) {
    return ::PolyBezier(m_hDC, lpPoints, static_cast<DWORD>(nCount));
  }
  // The pen draws the outline and the brush fills the inside, both as currently selected. Select a
  // null pen or hollow brush to get just one of them.
  BOOL Rectangle(int x1, int y1, int x2, int y2) { return ::Rectangle(m_hDC, x1, y1, x2, y2); }
  BOOL Rectangle(LPCRECT r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
  BOOL RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) { return ::RoundRect(m_hDC, x1, y1, x2, y2, x3, y3); }
  BOOL RoundRect(LPCRECT r, POINT point) { return RoundRect(r->left, r->top, r->right, r->bottom, point.x, point.y); }
  BOOL Ellipse(int x1, int y1, int x2, int y2) { return ::Ellipse(m_hDC, x1, y1, x2, y2); }
  BOOL Ellipse(LPCRECT r) { return Ellipse(r->left, r->top, r->right, r->bottom); }
  // The first four numbers are the bounding box of the ellipse. The last two points need not lie
  // on it: the arc starts and ends where the lines from the centre towards them cross the ellipse.
  // Pie and Chord take the same arguments.
  BOOL Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    return ::Arc(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4);
  }
  BOOL Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    return ::Pie(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4);
  }
  BOOL Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    return ::Chord(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4);
  }
  // Answers the colour really set, which can differ from c, or -1 on failure, for instance outside
  // the clip region. SetPixelV below skips that answer and just reports success.
  COLORREF SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
  COLORREF SetPixel(POINT point, COLORREF c) { return SetPixel(point.x, point.y, c); }
  BOOL SetPixelV(int x, int y, COLORREF c) { return ::SetPixelV(m_hDC, x, y, c); }
  COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
  COLORREF GetPixel(POINT point) const { return GetPixel(point.x, point.y); }

  // ---- fills ----
  void FillRect(LPCRECT lpRect, CBrush* pBrush) {
    ::FillRect(m_hDC, lpRect, static_cast<HBRUSH>(CGdiObject::SafeHandleOf(pBrush)));
  }
  // Draws the border with the brush, not the selected pen, one logical unit wide and inside
  // lpRect.
  void FrameRect(LPCRECT lpRect, CBrush* pBrush) {
    ::FrameRect(m_hDC, lpRect, static_cast<HBRUSH>(CGdiObject::SafeHandleOf(pBrush)));
  }
  // Inverting the same rectangle a second time restores the pixels, so it can serve for a
  // temporary highlight. DrawFocusRect below is likewise removed by drawing it again.
  void InvertRect(LPCRECT lpRect) { ::InvertRect(m_hDC, lpRect); }
  void FillSolidRect(LPCRECT lpRect, COLORREF clr) { ::GdiFillSolidRect(m_hDC, lpRect, clr); }
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
    // Turns position and size into edges: (10, 20) with size 30 by 40 becomes left 10, top 20,
    // right 40, bottom 60. Draw3dRect with a rectangle converts the other way, because its global
    // function takes a size.
    RECT r{x, y, x + cx, y + cy};
    ::GdiFillSolidRect(m_hDC, &r, clr);
  }
  void Draw3dRect(LPCRECT r, COLORREF clrTopLeft, COLORREF clrBottomRight) {
    ::GdiDraw3dRect(m_hDC, r->left, r->top, r->right - r->left, r->bottom - r->top, clrTopLeft, clrBottomRight);
  }
  void Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight) {
    ::GdiDraw3dRect(m_hDC, x, y, cx, cy, clrTopLeft, clrBottomRight);
  }
  void DrawFocusRect(LPCRECT lpRect) { ::DrawFocusRect(m_hDC, lpRect); }
  // lpRect is not const because BF_ADJUST in nFlags shrinks it to the area inside the edge. Pass a
  // copy if the outer rectangle is still needed.
  BOOL DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags) { return ::DrawEdge(m_hDC, lpRect, nEdge, nFlags); }
  BOOL DrawFrameControl(LPRECT lpRect, UINT nType, UINT nState) {
    return ::DrawFrameControl(m_hDC, lpRect, nType, nState);
  }
  BOOL FillRgn(CRgn* pRgn, CBrush* pBrush) {
    return ::FillRgn(m_hDC, static_cast<HRGN>(CGdiObject::SafeHandleOf(pRgn)),
                     static_cast<HBRUSH>(CGdiObject::SafeHandleOf(pBrush)));
  }
  BOOL FrameRgn(CRgn* pRgn, CBrush* pBrush, int nWidth, int nHeight) {
    return ::FrameRgn(m_hDC, static_cast<HRGN>(CGdiObject::SafeHandleOf(pRgn)),
                      static_cast<HBRUSH>(CGdiObject::SafeHandleOf(pBrush)), nWidth, nHeight);
  }
  BOOL PaintRgn(CRgn* pRgn) { return ::PaintRgn(m_hDC, static_cast<HRGN>(CGdiObject::SafeHandleOf(pRgn))); }
  BOOL DrawIcon(int x, int y, HICON hIcon) { return ::DrawIcon(m_hDC, x, y, hIcon); }
  BOOL DrawIcon(POINT point, HICON hIcon) { return DrawIcon(point.x, point.y, hIcon); }
  // DST_ICON is added here to tell the global function what the LPARAM holds, so nFlags should
  // carry just the DSS_* state bits. A DST_* type from the caller would be mixed with it into
  // another value. The bitmap overload does the same with DST_BITMAP.
  BOOL DrawState(CPoint pt, CSize size, HICON hIcon, UINT nFlags, HBRUSH hBrush = nullptr) {
    return ::DrawState(m_hDC, hBrush, nullptr, reinterpret_cast<LPARAM>(hIcon), 0, pt.x, pt.y, size.cx, size.cy,
                       nFlags | DST_ICON);
  }
  BOOL DrawState(CPoint pt, CSize size, HBITMAP hBitmap, UINT nFlags, HBRUSH hBrush = nullptr) {
    return ::DrawState(m_hDC, hBrush, nullptr, reinterpret_cast<LPARAM>(hBitmap), 0, pt.x, pt.y, size.cx, size.cy,
                       nFlags | DST_BITMAP);
  }
  // dwMode decides what pMesh points to: GRADIENT_RECT elements for the two rectangle modes,
  // GRADIENT_TRIANGLE elements for the triangle mode. The void pointer hides a mismatch from the
  // compiler.
  BOOL GradientFill(TRIVERTEX* pVertices, ULONG nVertices, void* pMesh, ULONG nMeshElements, DWORD dwMode) {
    return ::GradientFill(m_hDC, pVertices, nVertices, pMesh, nMeshElements, dwMode);
  }

  // ---- blits ----
  BOOL PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop) {
    return ::PatBlt(m_hDC, x, y, nWidth, nHeight, dwRop);
  }
  // The 50% checkerboard brush of drag outlines (a temporary object: keep
  // the handle, not the pointer, across idle time).
  static CBrush* GetHalftoneBrush();
  // Moves a drag outline: the frame of lpRect (size.cx wide at the sides,
  // size.cy at top and bottom) is inverted with pBrush (null: the halftone
  // brush), and the frame of lpRectLast (if any) inverted back, so calling
  // it with the last call's rectangle erases the old outline and draws the
  // new one; where both frames overlap nothing flickers. With a different
  // pBrushLast the old frame is erased with it first. An empty new frame
  // (size 0) only erases. The DC's clip region and brush are kept.
  void DrawDragRect(LPCRECT lpRect, SIZE size, LPCRECT lpRectLast, SIZE sizeLast, CBrush* pBrush = nullptr,
                    CBrush* pBrushLast = nullptr);
  // A null pSrcDC is passed on as a null handle, which suits raster operations that read no
  // source, such as BLACKNESS or PATCOPY. Operations like SRCCOPY need a real source.
  BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop) {
    return ::BitBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc, dwRop);
  }
  BOOL StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth, int nSrcHeight,
                  DWORD dwRop) {
    return ::StretchBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc, nSrcWidth,
                        nSrcHeight, dwRop);
  }
  BOOL AlphaBlend(int xDest, int yDest, int nDestWidth, int nDestHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                  int nSrcHeight, BLENDFUNCTION blend) {
    return ::AlphaBlend(m_hDC, xDest, yDest, nDestWidth, nDestHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc,
                        nSrcWidth, nSrcHeight, blend);
  }
  // Source pixels equal to clrTransparent are left out of the copy, so the colour must match
  // exactly; a picture with blended edges keeps a fringe of nearly matching pixels.
  BOOL TransparentBlt(int xDest, int yDest, int nDestWidth, int nDestHeight, CDC* pSrcDC, int xSrc, int ySrc,
                      int nSrcWidth, int nSrcHeight, UINT clrTransparent) {
    return ::TransparentBlt(m_hDC, xDest, yDest, nDestWidth, nDestHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc,
                            nSrcWidth, nSrcHeight, clrTransparent);
  }

  // ---- text ----
  BOOL TextOut(int x, int y, LPCTSTR lpszString, int nCount) { return ::TextOut(m_hDC, x, y, lpszString, nCount); }
  // Passes the stored length, so the text is not measured again by looking for a terminator.
  BOOL TextOut(int x, int y, const CString& str) { return TextOut(x, y, str, str.GetLength()); }
  BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCTSTR lpszString, UINT nCount, LPINT lpDxWidths) {
    return ::ExtTextOut(m_hDC, x, y, nOptions, lpRect, lpszString, nCount, lpDxWidths);
  }
  BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const CString& str, LPINT lpDxWidths) {
    return ExtTextOut(x, y, nOptions, lpRect, str, static_cast<UINT>(str.GetLength()), lpDxWidths);
  }
  // lpRect is read and, with DT_CALCRECT, written: that flag draws nothing and adjusts the
  // rectangle to the size of the text. A count of -1 means that lpszString ends with a null
  // character.
  int DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat) {
    return ::DrawText(m_hDC, lpszString, nCount, lpRect, nFormat);
  }
  // The string's own buffer is passed as constant text, so flags that modify the text, such as
  // DT_MODIFYSTRING, do not belong here. DrawTextEx takes a writable buffer for that.
  int DrawText(const CString& str, LPRECT lpRect, UINT nFormat) {
    return ::DrawText(m_hDC, str, str.GetLength(), lpRect, nFormat);
  }
  int DrawTextEx(LPTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat, LPDRAWTEXTPARAMS lpDTParams) {
    return ::DrawTextEx(m_hDC, lpszString, nCount, lpRect, nFormat, lpDTParams);
  }
  CSize GetTextExtent(LPCTSTR lpszString, int nCount) const {
    // A failed call that leaves this untouched gives a size of 0 by 0, the same as empty text
    // could.
    SIZE s{};
    ::GetTextExtentPoint32(m_hDC, lpszString, nCount, &s);
    return CSize(s);
  }
  CSize GetTextExtent(const CString& str) const { return GetTextExtent(str, str.GetLength()); }
  CSize GetOutputTextExtent(const CString& str) const { return GetTextExtent(str); }
  CSize GetTabbedTextExtent(LPCTSTR lpszString, int nCount, int nTabPositions, LPINT lpnTabStopPositions) const {
    DWORD d = ::GetTabbedTextExtent(m_hDC, lpszString, nCount, nTabPositions, lpnTabStopPositions);
    // The width comes in the low word and the height in the high word: 0x00100064 gives cx = 100
    // and cy = 16. Neither can exceed 65535.
    return CSize(LOWORD(d), HIWORD(d));
  }
  BOOL GetTextMetrics(LPTEXTMETRIC lpMetrics) const { return ::GetTextMetrics(m_hDC, lpMetrics); }
  int GetTextFace(int nCount, LPTSTR lpszFacename) const { return ::GetTextFace(m_hDC, nCount, lpszFacename); }
  int GetTextFace(CString& rString) const;
  int SetTextCharacterExtra(int nCharExtra) { return ::SetTextCharacterExtra(m_hDC, nCharExtra); }
  // Fills one int per character of the closed range, so lpBuffer needs nLastChar - nFirstChar + 1
  // entries: 26 for 97 to 122.
  BOOL GetCharWidth(UINT nFirstChar, UINT nLastChar, LPINT lpBuffer) const {
    return ::GetCharWidth32(m_hDC, nFirstChar, nLastChar, lpBuffer);
  }

  // ---- printing ----
  int StartDoc(const DOCINFOW* lpDocInfo) { return ::StartDoc(m_hDC, lpDocInfo); }
  int EndDoc() { return ::EndDoc(m_hDC); }
  // Pages go between StartDoc and EndDoc, with the drawing of a page between StartPage and
  // EndPage. These methods do not track that order, and a result of 0 or less reports an error
  // that the caller should act on before continuing.
  int StartPage() { return ::StartPage(m_hDC); }
  int EndPage() { return ::EndPage(m_hDC); }
  int AbortDoc() { return ::AbortDoc(m_hDC); }

 private:
  // Shared by the typed SelectObject overloads. It is where a null wrapper pointer becomes a null
  // handle, and it answers the raw former handle for the overload to wrap in its own type.
  HGDIOBJ Select(CGdiObject* p) { return ::SelectObject(m_hDC, CGdiObject::SafeHandleOf(p)); }
};

// BeginPaint/EndPaint for a window's WM_PAINT.
class CPaintDC : public CDC {
  DECLARE_DYNAMIC(CPaintDC)
 public:
  // Meant for WM_PAINT handling: BeginPaint marks the update region as painted, and until that
  // happens the window keeps receiving WM_PAINT.
  explicit CPaintDC(CWnd* pWnd);
  ~CPaintDC() override;
  // EndPaint needs the same structure that BeginPaint filled, so it lives as long as the object.
  // Its rcPaint tells a paint handler which part needs drawing.
  PAINTSTRUCT m_ps{};

 protected:
  // Ending the paint takes the window as well as m_ps, so the handle is kept here apart from the
  // context.
  HWND m_hWnd = nullptr;
};

// GetDC/ReleaseDC of a window's client area.
class CClientDC : public CDC {
  DECLARE_DYNAMIC(CClientDC)
 public:
  explicit CClientDC(CWnd* pWnd);
  ~CClientDC() override;

 protected:
  // ReleaseDC needs the window together with the context, and m_hDC alone does not supply it.
  HWND m_hWnd = nullptr;
};

// GetWindowDC/ReleaseDC of a whole window (non-client area included).
class CWindowDC : public CDC {
  DECLARE_DYNAMIC(CWindowDC)
 public:
  explicit CWindowDC(CWnd* pWnd);
  ~CWindowDC() override;

 protected:
  HWND m_hWnd = nullptr;
};

// ---- menus ---------------------------------------------------------------------------------------
class CMenu : public CObject {
  DECLARE_DYNCREATE(CMenu)
 public:
  CMenu() noexcept = default;
  ~CMenu() override;

  HMENU m_hMenu = nullptr;
  operator HMENU() const { return GetSafeHmenu(); }  // NOLINT
  HMENU GetSafeHmenu() const {
    const void* self = this;
    // Keeps the null test below from being optimized away, as in CGdiObject::SafeHandleOf.
    asm("" : "+r"(self));
    return self ? m_hMenu : nullptr;
  }
  // Compares handles, not items: two menus with equal contents differ, and two wrappers without a
  // menu are equal.
  bool operator==(const CMenu& m) const { return m_hMenu == m.m_hMenu; }

  static CMenu* FromHandle(HMENU hMenu);
  static void DeleteTempMap();
  BOOL Attach(HMENU hMenu);
  HMENU Detach();
  BOOL CreateMenu() { return Attach(::CreateMenu()); }
  BOOL CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
  BOOL LoadMenu(LPCTSTR lpszResourceName);
  BOOL LoadMenu(UINT nIDResource) { return LoadMenu(MAKEINTRESOURCE(nIDResource)); }
  BOOL LoadMenuIndirect(const void* lpMenuTemplate) { return Attach(::LoadMenuIndirect(lpMenuTemplate)); }
  BOOL DestroyMenu();

  // With MF_POPUP, nIDNewItem is the handle of the submenu, which then belongs to this menu and is
  // destroyed with it; a CMenu that still holds that handle should Detach it. The defaults let
  // AppendMenu(MF_SEPARATOR) stand alone.
  BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr) {
    return ::AppendMenu(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
  }
  // nPosition is a command id unless nFlags contains MF_BYPOSITION, when it is a zero-based index.
  // The other methods taking MF_* flags with an item follow the same rule.
  BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr) {
    return ::InsertMenu(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
  }
  BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr) {
    return ::ModifyMenu(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
  }
  // fByPos comes last here so that it can have a default, but third in the global function; the
  // call reorders the arguments. The caller must set cbSize and fMask in the structure first.
  BOOL InsertMenuItem(UINT uItem, LPMENUITEMINFO lpMenuItemInfo, BOOL fByPos = FALSE) {
    return ::InsertMenuItem(m_hMenu, uItem, fByPos, lpMenuItemInfo);
  }
  // Takes the item out but leaves its submenu alive, so the caller has to keep or destroy that
  // submenu. DeleteMenu below destroys it along with the item.
  BOOL RemoveMenu(UINT nPosition, UINT nFlags) { return ::RemoveMenu(m_hMenu, nPosition, nFlags); }
  BOOL DeleteMenu(UINT nPosition, UINT nFlags) { return ::DeleteMenu(m_hMenu, nPosition, nFlags); }
  UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable) { return ::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable); }
  // Answers the former check state; an item that does not exist gives -1, seen here as 0xFFFFFFFF.
  UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck) {
    return static_cast<UINT>(::CheckMenuItem(m_hMenu, nIDCheckItem, nCheck));
  }
  BOOL CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags) {
    return ::CheckMenuRadioItem(m_hMenu, nIDFirst, nIDLast, nIDItem, nFlags);
  }
  // The global function answers -1 on failure, which the cast turns into 0xFFFFFFFF. Check for
  // that value before using the count as a loop limit.
  UINT GetMenuItemCount() const { return static_cast<UINT>(::GetMenuItemCount(m_hMenu)); }
  // Gives 0xFFFFFFFF for an item that opens a submenu, since such an item has no command id; use
  // GetSubMenu for it.
  UINT GetMenuItemID(int nPos) const { return ::GetMenuItemID(m_hMenu, nPos); }
  // For an item with a submenu the low byte holds the flags and the high byte the number of items
  // in that submenu, so test single bits and do not compare the whole value. A missing item gives
  // 0xFFFFFFFF.
  UINT GetMenuState(UINT nID, UINT nFlags) const { return ::GetMenuState(m_hMenu, nID, nFlags); }
  int GetMenuString(UINT nIDItem, LPTSTR lpString, int nMaxCount, UINT nFlags) const {
    return ::GetMenuString(m_hMenu, nIDItem, lpString, nMaxCount, nFlags);
  }
  int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
  BOOL GetMenuItemInfo(UINT uItem, LPMENUITEMINFO lpMenuItemInfo, BOOL fByPos = FALSE) const {
    return ::GetMenuItemInfo(m_hMenu, uItem, fByPos, lpMenuItemInfo);
  }
  BOOL SetMenuItemInfo(UINT uItem, LPMENUITEMINFO lpMenuItemInfo, BOOL fByPos = FALSE) {
    return ::SetMenuItemInfo(m_hMenu, uItem, fByPos, lpMenuItemInfo);
  }
  // The submenu still belongs to this menu, so do not destroy it through the returned object, and
  // fetch it again instead of keeping the pointer past idle time.
  CMenu* GetSubMenu(int nPos) const { return FromHandle(::GetSubMenu(m_hMenu, nPos)); }
  UINT GetDefaultItem(UINT gmdiFlags, BOOL fByPos = FALSE) const {
    return ::GetMenuDefaultItem(m_hMenu, fByPos, gmdiFlags);
  }
  BOOL SetDefaultItem(UINT uItem, BOOL fByPos = FALSE) { return ::SetMenuDefaultItem(m_hMenu, uItem, fByPos); }
  BOOL GetMenuInfo(LPMENUINFO lpcmi) const { return ::GetMenuInfo(m_hMenu, lpcmi); }
  BOOL SetMenuInfo(LPCMENUINFO lpcmi) { return ::SetMenuInfo(m_hMenu, lpcmi); }
  // The menu uses the bitmaps but does not take them over: they must outlive their use in the
  // menu, and their owner deletes them. Where one is null, nothing is shown for that state; with
  // both null the standard check mark returns.
  BOOL SetMenuItemBitmaps(UINT nPosition, UINT nFlags, const CBitmap* pBmpUnchecked, const CBitmap* pBmpChecked) {
    return ::SetMenuItemBitmaps(m_hMenu, nPosition, nFlags,
                                static_cast<HBITMAP>(CGdiObject::SafeHandleOf(pBmpUnchecked)),
                                static_cast<HBITMAP>(CGdiObject::SafeHandleOf(pBmpChecked)));
  }
  BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);
  BOOL TrackPopupMenuEx(UINT fuFlags, int x, int y, CWnd* pWnd, LPTPMPARAMS lptpm);
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  virtual void MeasureItem(LPMEASUREITEMSTRUCT) {}
};

// The number of temporary objects of each handle map on this thread (tests).
int AfxTemporaryGdiObjectCount();
int AfxTemporaryDCCount();
int AfxTemporaryMenuCount();
