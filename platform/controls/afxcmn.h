// Framework wrappers of the standard controls. Create() registers the
// control classes on first use, so callers need no set-up call.
#pragma once

#include "platform/controls/commctrl.h"
#include "platform/framework/afxwnd.h"
#include "platform/gdi/imagelist.h"

namespace pv::controls {
// Creates a control of a standard class as a child of pParentWnd.
BOOL CreateControl(CWnd* self, LPCWSTR cls, DWORD style, const RECT& rect, CWnd* pParentWnd, UINT nID,
                   LPCWSTR text = u"");
}  // namespace pv::controls

// Wraps a static control. Icons and bitmaps travel by different messages here, so the two pairs of
// accessors do not mirror each other: STM_SETICON takes the handle in wParam, while STM_SETIMAGE
// takes the image type in wParam and the handle in lParam.
class CStatic : public CWnd {
  DECLARE_DYNAMIC(CStatic)
 public:
  using CWnd::Create;
  // The ID defaults to 0xFFFF, the usual ID for a label that nobody looks up or handles
  // notifications from; pass a distinct one if the control must be found by ID later.
  BOOL Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xFFFF) {
    return pv::controls::CreateControl(this, WC_STATIC, dwStyle, rect, pParentWnd, nID, lpszText);
  }
  // The result is the icon that was shown before, or null if there was none. The handle passed in
  // must stay valid while the control displays it.
  HICON SetIcon(HICON hIcon) {
    return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(hIcon)));
  }
  HICON GetIcon() const { return reinterpret_cast<HICON>(::SendMessage(m_hWnd, STM_GETICON, 0, 0)); }
  // IMAGE_BITMAP tells the control how to interpret the handle in lParam. The previous bitmap
  // comes back to the caller, which is the moment to release it if the caller owns it.
  HBITMAP SetBitmap(HBITMAP hBitmap) {
    return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap)));
  }
  HBITMAP GetBitmap() const { return reinterpret_cast<HBITMAP>(::SendMessage(m_hWnd, STM_GETIMAGE, IMAGE_BITMAP, 0)); }
};

// Wraps a button control: push button, check box, radio button or group box, depending on the
// style bits given to Create(). Check state and highlight state are separate and have separate
// accessors.
class CButton : public CWnd {
  DECLARE_DYNAMIC(CButton)
 public:
  using CWnd::Create;
  BOOL Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return pv::controls::CreateControl(this, WC_BUTTON, dwStyle, rect, pParentWnd, nID, lpszCaption);
  }
  // The result is a three-way value, not a BOOL: BST_UNCHECKED (0), BST_CHECKED (1) or, for
  // three-state buttons, BST_INDETERMINATE (2). A plain truth test therefore counts the
  // indeterminate state as checked.
  int GetCheck() const { return static_cast<int>(::SendMessage(m_hWnd, BM_GETCHECK, 0, 0)); }
  void SetCheck(int nCheck) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck)); }
  // Returns a set of BST_ bits that combines the check state with highlight and focus, so mask it
  // before comparing. A checked button that also has the focus does not compare equal to
  // BST_CHECKED.
  UINT GetState() const { return static_cast<UINT>(::SendMessage(m_hWnd, BM_GETSTATE, 0, 0)); }
  // Changes only the pressed look; it neither clicks the button nor alters what GetCheck()
  // returns.
  void SetState(BOOL bHighlight) { SendMessage(BM_SETSTATE, static_cast<WPARAM>(bHighlight)); }
  // The low 16 bits of a window style belong to the control class (BS_ values) and the high 16
  // bits to the general WS_ styles, so the mask drops WS_CHILD, WS_VISIBLE and the like. For
  // example, style 0x50010003 gives 0x0003.
  UINT GetButtonStyle() const { return GetStyle() & 0xFFFF; }
  void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE) { SendMessage(BM_SETSTYLE, nStyle, bRedraw); }
  // Shares BM_SETIMAGE with SetIcon(); the type in wParam separates the two. The return value is
  // the previous image handle of the button, which stays the caller's to manage.
  HBITMAP SetBitmap(HBITMAP h) {
    return reinterpret_cast<HBITMAP>(SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(h)));
  }
  HICON SetIcon(HICON h) {
    return reinterpret_cast<HICON>(SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(h)));
  }
  // Owner-drawn buttons override this (called for WM_DRAWITEM reflected to the button).
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}

 protected:
  // Entry point for messages that the parent window passes back to the button, WM_DRAWITEM among
  // them. An override in a derived class should call this one for messages it does not handle, or
  // DrawItem() loses its route.
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// Wraps an edit control. Positions are zero-based character indexes into the whole text, lines are
// zero-based too, and LineIndex() and LineFromChar() convert between them. Several messages pack
// two values into one 32-bit word, which limits each half to 16 bits.
class CEdit : public CWnd {
  DECLARE_DYNAMIC(CEdit)
 public:
  using CWnd::Create;
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return pv::controls::CreateControl(this, WC_EDIT, dwStyle, rect, pParentWnd, nID);
  }
  BOOL CanUndo() const { return static_cast<BOOL>(::SendMessage(m_hWnd, EM_CANUNDO, 0, 0)); }
  BOOL Undo() { return static_cast<BOOL>(SendMessage(EM_UNDO)); }
  void EmptyUndoBuffer() { SendMessage(EM_EMPTYUNDOBUFFER); }
  void Clear() { SendMessage(WM_CLEAR); }
  void Copy() { SendMessage(WM_COPY); }
  void Cut() { SendMessage(WM_CUT); }
  void Paste() { SendMessage(WM_PASTE); }
  // Receives the start and end through pointers to full DWORDs, so positions beyond 65535 survive,
  // unlike in the packed overload. The end is the position after the last selected character;
  // equal values mean an empty selection, that is, just the caret.
  void GetSel(int& nStartChar, int& nEndChar) const {
    // EM_GETSEL writes 32-bit DWORDs through these addresses, hence the temporaries instead of the
    // caller's int references.
    DWORD a = 0, b = 0;
    ::SendMessage(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    nStartChar = static_cast<int>(a);
    nEndChar = static_cast<int>(b);
  }
  // Packed form: LOWORD is the start and HIWORD the end, so a selection from 3 to 10 is
  // 0x000A0003. Use the two-reference overload where positions may not fit in 16 bits.
  DWORD GetSel() const { return static_cast<DWORD>(::SendMessage(m_hWnd, EM_GETSEL, 0, 0)); }
  // The pair (0, -1) selects the whole text, and a start of -1 removes the selection. The casts to
  // WPARAM and LPARAM sign-extend, so -1 reaches the control intact.
  void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE) {
    SendMessage(EM_SETSEL, static_cast<WPARAM>(nStartChar), static_cast<LPARAM>(nEndChar));
    // EM_SETSEL moves the selection without scrolling, so a separate message brings the caret into
    // view unless the caller opted out.
    if (!bNoScroll) SendMessage(EM_SCROLLCARET);
  }
  // Takes the packed layout that GetSel() returns, so a saved selection can be put back in one
  // call.
  void SetSel(DWORD dwSelection, BOOL bNoScroll = FALSE) {
    // The casts to short turn a half of 0xFFFF back into -1, which keeps the special values
    // working: 0xFFFF0000 unpacks to start 0 and end -1, select all. The same cast limits ordinary
    // positions here to 32767; larger ones need the two-int overload.
    SetSel(static_cast<short>(LOWORD(dwSelection)), static_cast<short>(HIWORD(dwSelection)), bNoScroll);
  }
  // Replaces the selection, or inserts at the caret when nothing is selected. With the default
  // bCanUndo of FALSE the change cannot be undone by the user.
  void ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo = FALSE) {
    SendMessage(EM_REPLACESEL, static_cast<WPARAM>(bCanUndo), reinterpret_cast<LPARAM>(lpszNewText));
  }
  // Restricts what the user can type or paste; text set by the program may still be longer, and
  // text already present is not cut.
  void SetLimitText(UINT nMax) { SendMessage(EM_SETLIMITTEXT, nMax); }
  void LimitText(int nChars = 0) { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(nChars)); }
  UINT GetLimitText() const { return static_cast<UINT>(::SendMessage(m_hWnd, EM_GETLIMITTEXT, 0, 0)); }
  // The control sets this flag when the user edits the text. It stays set until cleared, so call
  // SetModify(FALSE) after saving or loading.
  BOOL GetModify() const { return static_cast<BOOL>(::SendMessage(m_hWnd, EM_GETMODIFY, 0, 0)); }
  void SetModify(BOOL bModified = TRUE) { SendMessage(EM_SETMODIFY, static_cast<WPARAM>(bModified)); }
  BOOL SetReadOnly(BOOL bReadOnly = TRUE) {
    return static_cast<BOOL>(SendMessage(EM_SETREADONLY, static_cast<WPARAM>(bReadOnly)));
  }
  int GetLineCount() const { return static_cast<int>(::SendMessage(m_hWnd, EM_GETLINECOUNT, 0, 0)); }
  // Gives the character index at which a line starts. The default of -1 means the line holding the
  // caret; a line number past the end gives -1.
  int LineIndex(int nLine = -1) const {
    return static_cast<int>(::SendMessage(m_hWnd, EM_LINEINDEX, static_cast<WPARAM>(nLine), 0));
  }
  // The inverse of LineIndex(). With the default of -1 it reports the line where the selection
  // starts, or the caret line when there is no selection.
  int LineFromChar(int nIndex = -1) const {
    return static_cast<int>(::SendMessage(m_hWnd, EM_LINEFROMCHAR, static_cast<WPARAM>(nIndex), 0));
  }
  int LineLength(int nLine = -1) const {
    return static_cast<int>(::SendMessage(m_hWnd, EM_LINELENGTH, static_cast<WPARAM>(nLine), 0));
  }
  // Returns the number of characters copied. The control does not add a terminator, so the caller
  // must write one at the returned index and keep room for it in the buffer.
  int GetLine(int nIndex, LPTSTR lpszBuffer, int nMaxLength) const {
    // EM_GETLINE has no parameter for the buffer size; it reads the capacity from the first unit
    // of the buffer. This must therefore come before the send, the buffer must hold at least one
    // unit, and the capacity must fit in 16 bits.
    lpszBuffer[0] = static_cast<WCHAR>(nMaxLength);
    return static_cast<int>(
        ::SendMessage(m_hWnd, EM_GETLINE, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszBuffer)));
  }
  // The message takes the horizontal amount in wParam and the vertical one in lParam, the reverse
  // of this method's argument order. Both are relative to the current position, and negative
  // values scroll back.
  void LineScroll(int nLines, int nChars = 0) { SendMessage(EM_LINESCROLL, static_cast<WPARAM>(nChars), nLines); }
  int GetFirstVisibleLine() const { return static_cast<int>(::SendMessage(m_hWnd, EM_GETFIRSTVISIBLELINE, 0, 0)); }
  // Both flags are sent, so both margins are replaced at once; to change one, read the other from
  // GetMargins() first. Left goes in the low word and right in the high word: margins 4 and 6 are
  // sent as 0x00060004.
  void SetMargins(UINT nLeft, UINT nRight) {
    SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(nLeft, nRight));
  }
  DWORD GetMargins() const { return static_cast<DWORD>(::SendMessage(m_hWnd, EM_GETMARGINS, 0, 0)); }
  // A character of 0 turns masking off, so the text is displayed as typed.
  void SetPasswordChar(TCHAR ch) { SendMessage(EM_SETPASSWORDCHAR, ch); }
  TCHAR GetPasswordChar() const { return static_cast<TCHAR>(::SendMessage(m_hWnd, EM_GETPASSWORDCHAR, 0, 0)); }
  // The wParam of 0 makes the hint disappear as soon as the control gets the focus, even while it
  // is still empty.
  BOOL SetCueBanner(LPCWSTR lpszText) {
    return static_cast<BOOL>(SendMessage(EM_SETCUEBANNER, 0, reinterpret_cast<LPARAM>(lpszText)));
  }
  // Coordinates are relative to the client area.
  CPoint PosFromChar(UINT nChar) const {
    LRESULT r = ::SendMessage(m_hWnd, EM_POSFROMCHAR, nChar, 0);
    // Each half is sign-extended through short because a character scrolled out of view lies at
    // negative coordinates: a half of 0xFFF0 must become -16, not 65520.
    return CPoint(static_cast<short>(LOWORD(r)), static_cast<short>(HIWORD(r)));
  }
  int CharFromPos(CPoint pt) const {
    return static_cast<int>(::SendMessage(m_hWnd, EM_CHARFROMPOS, 0, MAKELPARAM(pt.x, pt.y)));
  }
  // This is the formatting rectangle in which the text is laid out, which can be smaller than the
  // client area.
  void GetRect(LPRECT lpRect) const { ::SendMessage(m_hWnd, EM_GETRECT, 0, reinterpret_cast<LPARAM>(lpRect)); }
};

// Wraps a tree view. Items are opaque HTREEITEM handles that stay valid until the item is deleted.
// Item accessors fill a zeroed TVITEM whose mask names the fields in use; a field without its mask
// bit is ignored, so a new accessor must set both.
class CTreeCtrl : public CWnd {
  DECLARE_DYNAMIC(CTreeCtrl)
 public:
  using CWnd::Create;
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return pv::controls::CreateControl(this, WC_TREEVIEW, dwStyle, rect, pParentWnd, nID);
  }
  HTREEITEM InsertItem(LPTVINSERTSTRUCT lpInsertStruct) {
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(lpInsertStruct)));
  }
  // Only the values named by nMask take effect; the other arguments are copied into the structure
  // but ignored. To store lParam, for example, nMask must contain TVIF_PARAM.
  HTREEITEM InsertItem(UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState, UINT nStateMask,
                       LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter) {
    TVINSERTSTRUCT is{};
    is.hParent = hParent;
    is.hInsertAfter = hInsertAfter;
    is.item.mask = nMask;
    // TVITEM serves both reading and writing, so its text pointer is not const. Inserting only
    // reads the string, which makes the cast acceptable.
    is.item.pszText = const_cast<LPWSTR>(lpszItem);
    is.item.iImage = nImage;
    is.item.iSelectedImage = nSelectedImage;
    is.item.state = nState;
    is.item.stateMask = nStateMask;
    is.item.lParam = lParam;
    return InsertItem(&is);
  }
  HTREEITEM InsertItem(LPCTSTR lpszItem, HTREEITEM hParent = TVI_ROOT, HTREEITEM hInsertAfter = TVI_LAST) {
    // The zeros for image, state and lParam are placeholders: with TVIF_TEXT alone in the mask
    // they are not applied.
    return InsertItem(TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0, hParent, hInsertAfter);
  }
  HTREEITEM InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent = TVI_ROOT,
                       HTREEITEM hInsertAfter = TVI_LAST) {
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, lpszItem, nImage, nSelectedImage, 0, 0, 0, hParent,
                      hInsertAfter);
  }
  BOOL DeleteItem(HTREEITEM hItem) {
    return static_cast<BOOL>(SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(hItem)));
  }
  BOOL DeleteAllItems() {
    // TVI_ROOT stands for the invisible root, so deleting it removes the whole tree. Handles held
    // by the caller are invalid afterwards.
    return static_cast<BOOL>(SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
  }
  // nCode is a TVE_ action such as TVE_EXPAND, TVE_COLLAPSE or TVE_TOGGLE.
  BOOL Expand(HTREEITEM hItem, UINT nCode) {
    return static_cast<BOOL>(SendMessage(TVM_EXPAND, nCode, reinterpret_cast<LPARAM>(hItem)));
  }
  // Common path for the navigation helpers below: nCode names the relation (TVGN_ value), and null
  // means there is no such item. Helpers for tree-wide items, such as the root or the selection,
  // pass null as the start. To walk a level, call GetChildItem() once and then
  // GetNextSiblingItem() until it returns null.
  HTREEITEM GetNextItem(HTREEITEM hItem, UINT nCode) const {
    return reinterpret_cast<HTREEITEM>(::SendMessage(m_hWnd, TVM_GETNEXTITEM, nCode, reinterpret_cast<LPARAM>(hItem)));
  }
  HTREEITEM GetChildItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_CHILD); }
  HTREEITEM GetNextSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXT); }
  HTREEITEM GetPrevSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PREVIOUS); }
  HTREEITEM GetParentItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PARENT); }
  HTREEITEM GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
  HTREEITEM GetNextVisibleItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXTVISIBLE); }
  HTREEITEM GetPrevVisibleItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PREVIOUSVISIBLE); }
  HTREEITEM GetLastVisibleItem() const { return GetNextItem(nullptr, TVGN_LASTVISIBLE); }
  HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
  HTREEITEM GetDropHilightItem() const { return GetNextItem(nullptr, TVGN_DROPHILITE); }
  HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
  // Reads the child-count field instead of looking for a child. That field can be set by the
  // program before children are inserted, so TRUE does not guarantee that GetChildItem() finds
  // one.
  BOOL ItemHasChildren(HTREEITEM hItem) const {
    TVITEM it{};
    it.mask = TVIF_CHILDREN;
    it.hItem = hItem;
    ::SendMessage(m_hWnd, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it));
    return it.cChildren != 0;
  }
  // One message covers three effects, chosen by nCode: moving the selection, marking a drop
  // target, or scrolling the item to the top. A null item with TVGN_CARET clears the selection,
  // and with TVGN_DROPHILITE removes the drop mark.
  BOOL Select(HTREEITEM hItem, UINT nCode) {
    return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, nCode, reinterpret_cast<LPARAM>(hItem)));
  }
  BOOL SelectItem(HTREEITEM hItem) { return Select(hItem, TVGN_CARET); }
  BOOL SelectDropTarget(HTREEITEM hItem) { return Select(hItem, TVGN_DROPHILITE); }
  BOOL SelectSetFirstVisible(HTREEITEM hItem) { return Select(hItem, TVGN_FIRSTVISIBLE); }
  // The caller fills in hItem and mask first. When asking for text it must also supply pszText and
  // cchTextMax, since the control copies into that buffer.
  BOOL GetItem(TVITEM* pItem) const {
    return static_cast<BOOL>(::SendMessage(m_hWnd, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(pItem)));
  }
  BOOL SetItem(TVITEM* pItem) {
    return static_cast<BOOL>(SendMessage(TVM_SETITEM, 0, reinterpret_cast<LPARAM>(pItem)));
  }
  CString GetItemText(HTREEITEM hItem) const;
  BOOL SetItemText(HTREEITEM hItem, LPCTSTR lpszItem) {
    TVITEM it{};
    it.mask = TVIF_TEXT;
    it.hItem = hItem;
    it.pszText = const_cast<LPWSTR>(lpszItem);
    return SetItem(&it);
  }
  // Both outputs are assigned even when the query fails, so check the return value before using
  // them; index 0 is also a valid image.
  BOOL GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const {
    TVITEM it{};
    it.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    it.hItem = hItem;
    BOOL ok = GetItem(&it);
    nImage = it.iImage;
    nSelectedImage = it.iSelectedImage;
    return ok;
  }
  BOOL SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage) {
    TVITEM it{};
    it.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    it.hItem = hItem;
    it.iImage = nImage;
    it.iSelectedImage = nSelectedImage;
    return SetItem(&it);
  }
  UINT GetItemState(HTREEITEM hItem, UINT nStateMask) const {
    return static_cast<UINT>(::SendMessage(m_hWnd, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(hItem), nStateMask));
  }
  // Only the bits in nStateMask change; the rest of the state is kept. To clear bold, pass 0 as
  // the state and TVIS_BOLD as the mask.
  BOOL SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask) {
    TVITEM it{};
    it.mask = TVIF_STATE;
    it.hItem = hItem;
    it.state = nState;
    it.stateMask = nStateMask;
    return SetItem(&it);
  }
  // The outcome of the query is not reported: a 0 may be the stored value or come from the zeroed
  // structure after a failed lookup.
  DWORD_PTR GetItemData(HTREEITEM hItem) const {
    TVITEM it{};
    it.mask = TVIF_PARAM;
    it.hItem = hItem;
    GetItem(&it);
    return static_cast<DWORD_PTR>(it.lParam);
  }
  BOOL SetItemData(HTREEITEM hItem, DWORD_PTR dwData) {
    TVITEM it{};
    it.mask = TVIF_PARAM;
    it.hItem = hItem;
    it.lParam = static_cast<LPARAM>(dwData);
    return SetItem(&it);
  }
  // The state image index sits in bits 12 to 15, where 1 is the unchecked box and 2 the checked
  // one. State 0x2000 gives 2 - 1 == 1, true; 0x1000 gives 0, false. An item without a box has
  // index 0, and the unsigned subtraction wraps to a huge value, which is also false.
  BOOL GetCheck(HTREEITEM hItem) const { return ((GetItemState(hItem, TVIS_STATEIMAGEMASK) >> 12) - 1) == 1; }
  BOOL SetCheck(HTREEITEM hItem, BOOL fCheck = TRUE) {
    // Stores 0x2000 for checked and 0x1000 for unchecked, matching what GetCheck() decodes. Index
    // 0 is not used because it would remove the box altogether.
    return SetItemState(hItem, INDEXTOSTATEIMAGEMASK(fCheck ? 2u : 1u), TVIS_STATEIMAGEMASK);
  }
  // bTextOnly selects the rectangle of the label alone instead of the whole row. The result is
  // FALSE when the item is not visible, for example under a collapsed parent, and the rectangle is
  // then not usable.
  BOOL GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const {
    *reinterpret_cast<HTREEITEM*>(lpRect) = hItem;
    return static_cast<BOOL>(
        ::SendMessage(m_hWnd, TVM_GETITEMRECT, static_cast<WPARAM>(bTextOnly), reinterpret_cast<LPARAM>(lpRect)));
  }
  // The point is in client coordinates. Null means no item was hit; the optional flags tell which
  // part was hit, such as the label, the icon or the expand button.
  HTREEITEM HitTest(CPoint pt, UINT* pFlags = nullptr) const {
    TVHITTESTINFO ht{};
    ht.pt = pt;
    auto r = reinterpret_cast<HTREEITEM>(::SendMessage(m_hWnd, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht)));
    if (pFlags) *pFlags = ht.flags;
    return r;
  }
  HTREEITEM HitTest(TVHITTESTINFO* pHitTestInfo) const {
    return reinterpret_cast<HTREEITEM>(::SendMessage(m_hWnd, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(pHitTestInfo)));
  }
  BOOL EnsureVisible(HTREEITEM hItem) {
    return static_cast<BOOL>(SendMessage(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(hItem)));
  }
  // Starts in-place editing of the label. The CEdit returned is the tree's to manage: callers must
  // not delete it, nor keep it after editing ends.
  CEdit* EditLabel(HTREEITEM hItem);
  CEdit* GetEditControl() const;
  // TRUE discards what the user typed, FALSE keeps it.
  BOOL EndEditLabelNow(BOOL fCancelWithoutSave) {
    return static_cast<BOOL>(SendMessage(TVM_ENDEDITLABELNOW, static_cast<WPARAM>(fCancelWithoutSave)));
  }
  BOOL SortChildren(HTREEITEM hItem) {
    return static_cast<BOOL>(SendMessage(TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(hItem)));
  }
  // The comparison callback gets the lParam values of two items, not their handles, so items need
  // meaningful data from SetItemData() or insertion before this is called.
  BOOL SortChildrenCB(LPTVSORTCB pSort) {
    return static_cast<BOOL>(SendMessage(TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(pSort)));
  }
  UINT GetCount() const { return static_cast<UINT>(::SendMessage(m_hWnd, TVM_GETCOUNT, 0, 0)); }
  UINT GetVisibleCount() const { return static_cast<UINT>(::SendMessage(m_hWnd, TVM_GETVISIBLECOUNT, 0, 0)); }
  UINT GetIndent() const { return static_cast<UINT>(::SendMessage(m_hWnd, TVM_GETINDENT, 0, 0)); }
  void SetIndent(UINT nIndent) { SendMessage(TVM_SETINDENT, nIndent); }
  SHORT GetItemHeight() const { return static_cast<SHORT>(::SendMessage(m_hWnd, TVM_GETITEMHEIGHT, 0, 0)); }
  // Returns the previous height. A height of -1 restores the default, which works because the cast
  // to WPARAM sign-extends it.
  SHORT SetItemHeight(SHORT cyHeight) {
    return static_cast<SHORT>(SendMessage(TVM_SETITEMHEIGHT, static_cast<WPARAM>(cyHeight)));
  }
  CImageList* SetImageList(CImageList* pImageList, int nImageListType);
  CImageList* GetImageList(int nImageListType) const;
  COLORREF SetBkColor(COLORREF clr) {
    return static_cast<COLORREF>(SendMessage(TVM_SETBKCOLOR, 0, static_cast<LPARAM>(clr)));
  }
  COLORREF GetBkColor() const { return static_cast<COLORREF>(::SendMessage(m_hWnd, TVM_GETBKCOLOR, 0, 0)); }
  COLORREF SetTextColor(COLORREF clr) {
    return static_cast<COLORREF>(SendMessage(TVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(clr)));
  }
  COLORREF GetTextColor() const { return static_cast<COLORREF>(::SendMessage(m_hWnd, TVM_GETTEXTCOLOR, 0, 0)); }
  COLORREF SetLineColor(COLORREF clr = CLR_DEFAULT) {
    return static_cast<COLORREF>(SendMessage(TVM_SETLINECOLOR, 0, static_cast<LPARAM>(clr)));
  }
  COLORREF GetLineColor() const { return static_cast<COLORREF>(::SendMessage(m_hWnd, TVM_GETLINECOLOR, 0, 0)); }
  ~CTreeCtrl() override;

 private:
  CEdit* WrapEdit(HWND e) const;
  // Mutable because the const GetEditControl() also has to hand out a non-const CEdit. There is
  // one wrapper per tree, and it lives and dies with the tree object.
  mutable CEdit m_labelEdit;  // the wrapper handed out for the label editor
  // Plain pointers, null until a list is set. An image list object must outlive the time its
  // address is kept here.
  CImageList* m_normalImages = nullptr;
  CImageList* m_stateImages = nullptr;
};

// Wraps a list box. Items are addressed by zero-based index, and indexes shift when items are
// inserted or deleted. Failures come back as negative codes (LB_ERR, LB_ERRSPACE), so test for
// values below 0, not for 0.
class CListBox : public CWnd {
  DECLARE_DYNAMIC(CListBox)
 public:
  using CWnd::Create;
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return pv::controls::CreateControl(this, WC_LISTBOX, dwStyle, rect, pParentWnd, nID);
  }
  int GetCount() const { return static_cast<int>(::SendMessage(m_hWnd, LB_GETCOUNT, 0, 0)); }
  // Returns the index where the string ended up. In a sorted list that need not be the end, so use
  // this value for a following SetItemData().
  int AddString(LPCTSTR s) { return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s))); }
  // Inserts exactly at nIndex, even in a sorted list; -1 appends.
  int InsertString(int nIndex, LPCTSTR s) {
    return static_cast<int>(SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(s)));
  }
  // Later items move down by one index, so delete from the highest index to the lowest when
  // removing several.
  int DeleteString(UINT nIndex) { return static_cast<int>(SendMessage(LB_DELETESTRING, nIndex)); }
  void ResetContent() { SendMessage(LB_RESETCONTENT); }
  int GetCurSel() const { return static_cast<int>(::SendMessage(m_hWnd, LB_GETCURSEL, 0, 0)); }
  // For single-selection lists. Passing -1 clears the selection, and the result is then LB_ERR
  // although nothing went wrong.
  int SetCurSel(int nSelect) { return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(nSelect))); }
  int GetSel(int nIndex) const {
    return static_cast<int>(::SendMessage(m_hWnd, LB_GETSEL, static_cast<WPARAM>(nIndex), 0));
  }
  // For multiple-selection lists. The index travels in lParam; -1 applies the change to the entire
  // list.
  int SetSel(int nIndex, BOOL bSelect = TRUE) {
    return static_cast<int>(SendMessage(LB_SETSEL, static_cast<WPARAM>(bSelect), nIndex));
  }
  int GetSelCount() const { return static_cast<int>(::SendMessage(m_hWnd, LB_GETSELCOUNT, 0, 0)); }
  // Fills rgIndex with at most nMaxItems indexes and returns how many were written; GetSelCount()
  // gives the size needed.
  int GetSelItems(int nMaxItems, LPINT rgIndex) const {
    return static_cast<int>(
        ::SendMessage(m_hWnd, LB_GETSELITEMS, static_cast<WPARAM>(nMaxItems), reinterpret_cast<LPARAM>(rgIndex)));
  }
  // The two ends are packed into one 32-bit value, so indexes above 65535 cannot be expressed
  // here; the range includes both ends.
  int SelItemRange(BOOL bSelect, int nFirst, int nLast) {
    return static_cast<int>(SendMessage(LB_SELITEMRANGE, static_cast<WPARAM>(bSelect), MAKELONG(nFirst, nLast)));
  }
  // The message has no size argument, so the buffer must already hold GetTextLen(nIndex) + 1
  // units. The CString overload spares the caller this.
  int GetText(int nIndex, LPTSTR lpszBuffer) const {
    return static_cast<int>(
        ::SendMessage(m_hWnd, LB_GETTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszBuffer)));
  }
  void GetText(int nIndex, CString& rString) const;
  int GetTextLen(int nIndex) const {
    return static_cast<int>(::SendMessage(m_hWnd, LB_GETTEXTLEN, static_cast<WPARAM>(nIndex), 0));
  }
  // An invalid index gives LB_ERR converted to DWORD_PTR, that is, all bits set, which cannot be
  // told apart from a stored -1.
  DWORD_PTR GetItemData(int nIndex) const {
    return static_cast<DWORD_PTR>(::SendMessage(m_hWnd, LB_GETITEMDATA, static_cast<WPARAM>(nIndex), 0));
  }
  int SetItemData(int nIndex, DWORD_PTR dwItemData) {
    return static_cast<int>(SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(dwItemData)));
  }
  // For an invalid index the result is the pointer value -1, not null, so a null test does not
  // detect failure.
  void* GetItemDataPtr(int nIndex) const { return reinterpret_cast<void*>(GetItemData(nIndex)); }
  int SetItemDataPtr(int nIndex, void* p) { return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(p)); }
  // Matches items that begin with s, ignoring case. The search starts after nStartAfter and wraps
  // round to the top; -1 searches from the first item.
  int FindString(int nStartAfter, LPCTSTR s) const {
    return static_cast<int>(
        ::SendMessage(m_hWnd, LB_FINDSTRING, static_cast<WPARAM>(nStartAfter), reinterpret_cast<LPARAM>(s)));
  }
  // Like FindString(), but the whole item must equal s, still ignoring case.
  int FindStringExact(int nIndexStart, LPCTSTR s) const {
    return static_cast<int>(
        ::SendMessage(m_hWnd, LB_FINDSTRINGEXACT, static_cast<WPARAM>(nIndexStart), reinterpret_cast<LPARAM>(s)));
  }
  // Finds by prefix as FindString() does and also selects the match; when nothing matches, the
  // selection is unchanged.
  int SelectString(int nStartAfter, LPCTSTR s) {
    return static_cast<int>(
        SendMessage(LB_SELECTSTRING, static_cast<WPARAM>(nStartAfter), reinterpret_cast<LPARAM>(s)));
  }
  int GetTopIndex() const { return static_cast<int>(::SendMessage(m_hWnd, LB_GETTOPINDEX, 0, 0)); }
  int SetTopIndex(int nIndex) { return static_cast<int>(SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(nIndex))); }
  int GetCaretIndex() const { return static_cast<int>(::SendMessage(m_hWnd, LB_GETCARETINDEX, 0, 0)); }
  int SetCaretIndex(int nIndex, BOOL bScroll = TRUE) {
    return static_cast<int>(SendMessage(LB_SETCARETINDEX, static_cast<WPARAM>(nIndex), bScroll));
  }
  int GetAnchorIndex() const { return static_cast<int>(::SendMessage(m_hWnd, LB_GETANCHORINDEX, 0, 0)); }
  void SetAnchorIndex(int nIndex) { SendMessage(LB_SETANCHORINDEX, static_cast<WPARAM>(nIndex)); }
  int GetItemRect(int nIndex, LPRECT lpRect) const {
    return static_cast<int>(
        ::SendMessage(m_hWnd, LB_GETITEMRECT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpRect)));
  }
  int GetItemHeight(int nIndex) const {
    return static_cast<int>(::SendMessage(m_hWnd, LB_GETITEMHEIGHT, static_cast<WPARAM>(nIndex), 0));
  }
  // The height goes in the low word with the high word zero. nIndex matters only for owner-drawn
  // lists with variable heights; otherwise pass 0.
  int SetItemHeight(int nIndex, UINT cyItemHeight) {
    return static_cast<int>(SendMessage(LB_SETITEMHEIGHT, static_cast<WPARAM>(nIndex), MAKELONG(cyItemHeight, 0)));
  }
  // Takes client coordinates and returns the nearest item even when the point misses, so check
  // bOutside before treating the result as a hit. A reply of 0x00010004 means item 4 is nearest
  // but the point is outside.
  UINT ItemFromPoint(CPoint pt, BOOL& bOutside) const {
    DWORD r = static_cast<DWORD>(::SendMessage(m_hWnd, LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y)));
    bOutside = HIWORD(r);
    return LOWORD(r);
  }
};

// Wraps a combo box: the CB_ messages largely parallel those of CListBox, with extra ones for the
// edit field and the drop-down list. Failures are negative here as well (CB_ERR, CB_ERRSPACE).
class CComboBox : public CWnd {
  DECLARE_DYNAMIC(CComboBox)
 public:
  using CWnd::Create;
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return pv::controls::CreateControl(this, WC_COMBOBOX, dwStyle, rect, pParentWnd, nID);
  }
  int GetCount() const { return static_cast<int>(::SendMessage(m_hWnd, CB_GETCOUNT, 0, 0)); }
  int AddString(LPCTSTR s) { return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s))); }
  int InsertString(int nIndex, LPCTSTR s) {
    return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(s)));
  }
  int DeleteString(UINT nIndex) { return static_cast<int>(SendMessage(CB_DELETESTRING, nIndex)); }
  void ResetContent() { SendMessage(CB_RESETCONTENT); }
  int GetCurSel() const { return static_cast<int>(::SendMessage(m_hWnd, CB_GETCURSEL, 0, 0)); }
  // -1 clears the selection and empties the edit field. Selecting from code does not send the
  // parent CBN_SELCHANGE, so callers must run any dependent update themselves.
  int SetCurSel(int nSelect) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(nSelect))); }
  // The buffer must hold GetLBTextLen(nIndex) + 1 units, because its size is not passed to the
  // control.
  int GetLBText(int nIndex, LPTSTR lpszText) const {
    return static_cast<int>(
        ::SendMessage(m_hWnd, CB_GETLBTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszText)));
  }
  void GetLBText(int nIndex, CString& rString) const;
  int GetLBTextLen(int nIndex) const {
    return static_cast<int>(::SendMessage(m_hWnd, CB_GETLBTEXTLEN, static_cast<WPARAM>(nIndex), 0));
  }
  DWORD_PTR GetItemData(int nIndex) const {
    return static_cast<DWORD_PTR>(::SendMessage(m_hWnd, CB_GETITEMDATA, static_cast<WPARAM>(nIndex), 0));
  }
  int SetItemData(int nIndex, DWORD_PTR dwItemData) {
    return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(dwItemData)));
  }
  // As in the list box, an invalid index yields the pointer value -1 rather than null.
  void* GetItemDataPtr(int nIndex) const { return reinterpret_cast<void*>(GetItemData(nIndex)); }
  int SetItemDataPtr(int nIndex, void* p) { return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(p)); }
  int FindString(int nStartAfter, LPCTSTR s) const {
    return static_cast<int>(
        ::SendMessage(m_hWnd, CB_FINDSTRING, static_cast<WPARAM>(nStartAfter), reinterpret_cast<LPARAM>(s)));
  }
  int FindStringExact(int nIndexStart, LPCTSTR s) const {
    return static_cast<int>(
        ::SendMessage(m_hWnd, CB_FINDSTRINGEXACT, static_cast<WPARAM>(nIndexStart), reinterpret_cast<LPARAM>(s)));
  }
  // On a match the item is selected and its text copied to the edit field; without one, both stay
  // as they were.
  int SelectString(int nStartAfter, LPCTSTR s) {
    return static_cast<int>(
        SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(nStartAfter), reinterpret_cast<LPARAM>(s)));
  }
  void ShowDropDown(BOOL bShowIt = TRUE) { SendMessage(CB_SHOWDROPDOWN, static_cast<WPARAM>(bShowIt)); }
  BOOL GetDroppedState() const { return static_cast<BOOL>(::SendMessage(m_hWnd, CB_GETDROPPEDSTATE, 0, 0)); }
  // The rectangle is in screen coordinates; convert it before comparing it with client positions.
  void GetDroppedControlRect(LPRECT lprect) const {
    ::SendMessage(m_hWnd, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(lprect));
  }
  int SetDroppedWidth(UINT nWidth) { return static_cast<int>(SendMessage(CB_SETDROPPEDWIDTH, nWidth)); }
  int GetDroppedWidth() const { return static_cast<int>(::SendMessage(m_hWnd, CB_GETDROPPEDWIDTH, 0, 0)); }
  BOOL SetMinVisibleItems(int iMinVisible) {
    return static_cast<BOOL>(SendMessage(CB_SETMINVISIBLE, static_cast<WPARAM>(iMinVisible)));
  }
  BOOL LimitText(int nMaxChars) { return static_cast<BOOL>(SendMessage(CB_LIMITTEXT, static_cast<WPARAM>(nMaxChars))); }
  // LOWORD is the start and HIWORD the end of the selection in the edit field, the same packing
  // that SetEditSel() sends.
  DWORD GetEditSel() const { return static_cast<DWORD>(::SendMessage(m_hWnd, CB_GETEDITSEL, 0, 0)); }
  // Unlike CEdit::SetSel(), both positions share lParam. An end of -1 becomes 0xFFFF in the high
  // word, which selects to the end of the text; a start of -1 removes the selection.
  BOOL SetEditSel(int nStartChar, int nEndChar) {
    return static_cast<BOOL>(SendMessage(CB_SETEDITSEL, 0, MAKELONG(nStartChar, nEndChar)));
  }
  // Index -1 asks for the height of the selection field, and 0 or more for the height of list
  // items.
  int GetItemHeight(int nIndex) const {
    return static_cast<int>(::SendMessage(m_hWnd, CB_GETITEMHEIGHT, static_cast<WPARAM>(nIndex), 0));
  }
  // Index -1 sets the selection field and not the list, so resizing both takes two calls. The
  // height is passed as is, without the word packing CListBox uses.
  int SetItemHeight(int nIndex, UINT cyItemHeight) {
    return static_cast<int>(SendMessage(CB_SETITEMHEIGHT, static_cast<WPARAM>(nIndex), cyItemHeight));
  }
  int GetTopIndex() const { return static_cast<int>(::SendMessage(m_hWnd, CB_GETTOPINDEX, 0, 0)); }
  int SetTopIndex(int nIndex) { return static_cast<int>(SendMessage(CB_SETTOPINDEX, static_cast<WPARAM>(nIndex))); }
  BOOL SetCueBanner(LPCTSTR lpszText) {
    return static_cast<BOOL>(SendMessage(CB_SETCUEBANNER, 0, reinterpret_cast<LPARAM>(lpszText)));
  }
};

// Wraps a stand-alone scroll bar control. SB_CTL says that m_hWnd is itself the scroll bar, as
// opposed to the bars on the edge of a window. The :: prefix is required, since the members have
// the same names as the global functions and would hide them.
class CScrollBar : public CWnd {
  DECLARE_DYNAMIC(CScrollBar)
 public:
  using CWnd::Create;
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return pv::controls::CreateControl(this, WC_SCROLLBAR, dwStyle, rect, pParentWnd, nID);
  }
  int GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
  // Returns the previous position. The parent is not notified, so the code that moves the thumb
  // must also scroll the content.
  int SetScrollPos(int nPos, BOOL bRedraw = TRUE) { return ::SetScrollPos(m_hWnd, SB_CTL, nPos, bRedraw); }
  void GetScrollRange(LPINT lpMinPos, LPINT lpMaxPos) const { ::GetScrollRange(m_hWnd, SB_CTL, lpMinPos, lpMaxPos); }
  void SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw = TRUE) {
    ::SetScrollRange(m_hWnd, SB_CTL, nMinPos, nMaxPos, bRedraw);
  }
  BOOL SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE) {
    return ::SetScrollInfo(m_hWnd, SB_CTL, lpScrollInfo, bRedraw) != 0;
  }
  // Sets the size and mask fields itself, so the caller can pass an uninitialised structure. Only
  // the fields named by nMask are filled in.
  BOOL GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL) {
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    lpScrollInfo->fMask = nMask;
    return ::GetScrollInfo(m_hWnd, SB_CTL, lpScrollInfo);
  }
  BOOL EnableScrollBar(UINT nArrowFlags = ESB_ENABLE_BOTH) { return ::EnableScrollBar(m_hWnd, SB_CTL, nArrowFlags); }
};

// Wraps a tooltip window that serves several tools. A tool is identified by its window together
// with nIDTool, so the pair given to AddTool() must be repeated to update, query or remove it.
class CToolTipCtrl : public CWnd {
  DECLARE_DYNAMIC(CToolTipCtrl)
 public:
  using CWnd::Create;
  BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
  // The default text, LPSTR_TEXTCALLBACK, makes the tooltip ask for its text by notification when
  // it is about to appear, which suits text that changes.
  BOOL AddTool(CWnd* pWnd, LPCTSTR lpszText = LPSTR_TEXTCALLBACK, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
  BOOL AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
  void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
  void UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0);
  void SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect);
  BOOL GetToolInfo(TOOLINFO& ti, CWnd* pWnd, UINT_PTR nIDTool = 0) const;
  void SetToolInfo(LPTOOLINFO lpToolInfo) { SendMessage(TTM_SETTOOLINFO, 0, reinterpret_cast<LPARAM>(lpToolInfo)); }
  void GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool = 0) const;
  void Activate(BOOL bActivate) { SendMessage(TTM_ACTIVATE, static_cast<WPARAM>(bActivate)); }
  // Feeds mouse messages to the tooltip so that it can time its appearance. Tools that the tooltip
  // does not subclass depend on this being called from the message loop or PreTranslateMessage.
  void RelayEvent(LPMSG lpMsg) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(lpMsg)); }
  // TTDT_AUTOMATIC derives the three delays from one number of milliseconds: 500 gives an initial
  // delay of 500, a display time of 5000 and a reshow delay of 100.
  void SetDelayTime(UINT nDelay) { SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, MAKELONG(nDelay, 0)); }
  // Despite its name, dwDuration is the TTDT_ code of the delay to change; iTime holds the
  // milliseconds. The time is packed into the low word, so it is limited to 16 bits.
  void SetDelayTime(DWORD dwDuration, int iTime) { SendMessage(TTM_SETDELAYTIME, dwDuration, MAKELONG(iTime, 0)); }
  int GetDelayTime(DWORD dwDuration) const {
    return static_cast<int>(::SendMessage(m_hWnd, TTM_GETDELAYTIME, dwDuration, 0));
  }
  // Setting a width also enables line breaks in the tip text; -1 removes the limit. Returns the
  // previous width.
  int SetMaxTipWidth(int iWidth) { return static_cast<int>(SendMessage(TTM_SETMAXTIPWIDTH, 0, iWidth)); }
  int GetMaxTipWidth() const { return static_cast<int>(::SendMessage(m_hWnd, TTM_GETMAXTIPWIDTH, 0, 0)); }
  void SetTipBkColor(COLORREF clr) { SendMessage(TTM_SETTIPBKCOLOR, clr); }
  void SetTipTextColor(COLORREF clr) { SendMessage(TTM_SETTIPTEXTCOLOR, clr); }
  BOOL SetTitle(UINT uIcon, LPCTSTR lpstrTitle) {
    return static_cast<BOOL>(SendMessage(TTM_SETTITLE, uIcon, reinterpret_cast<LPARAM>(lpstrTitle)));
  }
  void Pop() { SendMessage(TTM_POP); }
  void Popup() { SendMessage(TTM_POPUP); }
  void Update() { SendMessage(TTM_UPDATE); }
  int GetToolCount() const { return static_cast<int>(::SendMessage(m_hWnd, TTM_GETTOOLCOUNT, 0, 0)); }
  // With bLarger TRUE, turns a text rectangle into the window rectangle needed to show it; with
  // FALSE, does the reverse. The result replaces the contents of lprc.
  BOOL AdjustRect(LPRECT lprc, BOOL bLarger = TRUE) {
    return static_cast<BOOL>(SendMessage(TTM_ADJUSTRECT, static_cast<WPARAM>(bLarger), reinterpret_cast<LPARAM>(lprc)));
  }
};

// Wraps a month calendar. Dates pass as SYSTEMTIME structures owned by the caller.
class CMonthCalCtrl : public CWnd {
  DECLARE_DYNAMIC(CMonthCalCtrl)
 public:
  using CWnd::Create;
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return pv::controls::CreateControl(this, MONTHCAL_CLASS, dwStyle, rect, pParentWnd, nID);
  }
  // Works for single-selection calendars; with the MCS_MULTISELECT style the message fails and the
  // date must not be used.
  BOOL GetCurSel(LPSYSTEMTIME pDateTime) const {
    return static_cast<BOOL>(::SendMessage(m_hWnd, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(pDateTime)));
  }
  BOOL SetCurSel(const SYSTEMTIME* pDateTime) {
    return static_cast<BOOL>(SendMessage(MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(pDateTime)));
  }
  BOOL GetToday(LPSYSTEMTIME pDateTime) const {
    return static_cast<BOOL>(::SendMessage(m_hWnd, MCM_GETTODAY, 0, reinterpret_cast<LPARAM>(pDateTime)));
  }
  void SetToday(const SYSTEMTIME* pDateTime) { SendMessage(MCM_SETTODAY, 0, reinterpret_cast<LPARAM>(pDateTime)); }
  // Gives the smallest size that shows one full month. It depends on the font, so ask again after
  // changing the font and before sizing the window.
  BOOL GetMinReqRect(RECT* pRect) const {
    return static_cast<BOOL>(::SendMessage(m_hWnd, MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(pRect)));
  }
  BOOL SetRange(const SYSTEMTIME* pMinRange, const SYSTEMTIME* pMaxRange);
  DWORD GetRange(LPSYSTEMTIME pMinRange, LPSYSTEMTIME pMaxRange) const;
};

// Wraps a date and time picker. The value may be absent when the control has the DTS_SHOWNONE
// check box, and both GetTime() and SetTime() account for that.
class CDateTimeCtrl : public CWnd {
  DECLARE_DYNAMIC(CDateTimeCtrl)
 public:
  using CWnd::Create;
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return pv::controls::CreateControl(this, DATETIMEPICK_CLASS, dwStyle, rect, pParentWnd, nID);
  }
  // Returns a status, not a BOOL: GDT_VALID is 0, so success tests false. Compare with GDT_VALID
  // before reading pTimeDest; GDT_NONE means the check box is cleared.
  DWORD GetTime(LPSYSTEMTIME pTimeDest) const {
    return static_cast<DWORD>(::SendMessage(m_hWnd, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(pTimeDest)));
  }
  BOOL SetTime(const SYSTEMTIME* pTimeNew = nullptr) {
    // The flag and the pointer must agree, so the flag is derived from the pointer: null sends
    // GDT_NONE, which clears the date and needs DTS_SHOWNONE.
    return static_cast<BOOL>(
        SendMessage(DTM_SETSYSTEMTIME, pTimeNew ? GDT_VALID : GDT_NONE, reinterpret_cast<LPARAM>(pTimeNew)));
  }
  // A null format returns the control to the default format of its style.
  BOOL SetFormat(LPCTSTR pstrFormat) {
    return static_cast<BOOL>(SendMessage(DTM_SETFORMAT, 0, reinterpret_cast<LPARAM>(pstrFormat)));
  }
  // The calendar exists only while it is dropped down, so fetch this each time, typically from the
  // drop-down notification, and do not keep or delete the pointer.
  CMonthCalCtrl* GetMonthCalCtrl() const;
  BOOL SetRange(const SYSTEMTIME* pMinRange, const SYSTEMTIME* pMaxRange);
  DWORD GetRange(LPSYSTEMTIME pMinRange, LPSYSTEMTIME pMaxRange) const;
  void CloseMonthCal() { SendMessage(DTM_CLOSEMONTHCAL); }
  ~CDateTimeCtrl() override;

 private:
  // Mutable so that the const GetMonthCalCtrl() can return it as a non-const pointer.
  mutable CMonthCalCtrl m_cal;  // wrapper of the drop-down calendar while it is open
};
