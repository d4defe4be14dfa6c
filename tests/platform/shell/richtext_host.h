// A windowless text host for tests and the rich-text fuzz target: fixed
// answers, remembers the last size the services asked for; and a stream
// callback reading from memory.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/gdi/syscolors.h"
#include "platform/shell/textserv.h"

namespace pvtest {

// The reference count is not real and no interface is handed out, so whoever owns the Host must
// keep it alive until the text services are released.
struct Host : ITextHost {
  // The format getters below hand out the addresses of these two members, not copies.
  CHARFORMATW cf{};
  PARAFORMAT2 pf{};
  SIZE requested{0, 0};
  int resizeCount = 0;

  Host() {
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_CHARSET | CFM_FACE | CFM_COLOR | CFM_SIZE;
    cf.yHeight = 200;  // 10 pt
    cf.crTextColor = RGB(0, 0, 0);
    std::u16string face = u"Arial";
    // The structure was zeroed, so the copied name is already followed by a terminator.
    std::copy(face.begin(), face.end(), cf.szFaceName);
    pf.cbSize = sizeof pf;
    pf.dwMask = PFM_ALIGNMENT;
    pf.wAlignment = PFA_LEFT;
  }
  STDMETHODIMP QueryInterface(REFIID, void** o) override {
    *o = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 1; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  HDC TxGetDC() override { return nullptr; }
  INT TxReleaseDC(HDC) override { return 0; }
  BOOL TxShowScrollBar(INT, BOOL) override { return FALSE; }
  BOOL TxEnableScrollBar(INT, INT) override { return FALSE; }
  BOOL TxSetScrollRange(INT, LONG, INT, BOOL) override { return FALSE; }
  BOOL TxSetScrollPos(INT, INT, BOOL) override { return FALSE; }
  void TxInvalidateRect(LPCRECT, BOOL) override {}
  void TxViewChange(BOOL) override {}
  BOOL TxCreateCaret(HBITMAP, INT, INT) override { return FALSE; }
  BOOL TxShowCaret(BOOL) override { return FALSE; }
  BOOL TxSetCaretPos(INT, INT) override { return FALSE; }
  BOOL TxSetTimer(UINT, UINT) override { return FALSE; }
  void TxKillTimer(UINT) override {}
  void TxScrollWindowEx(INT, INT, LPCRECT, LPCRECT, HRGN, LPRECT, UINT) override {}
  void TxSetCapture(BOOL) override {}
  void TxSetFocus() override {}
  void TxSetCursor(HCURSOR, BOOL) override {}
  BOOL TxScreenToClient(LPPOINT) override { return FALSE; }
  BOOL TxClientToScreen(LPPOINT) override { return FALSE; }
  HRESULT TxActivate(LONG*) override { return E_FAIL; }
  HRESULT TxDeactivate(LONG) override { return E_FAIL; }
  // There is no window behind this host; the tests pass the bounds straight to TxDraw.
  HRESULT TxGetClientRect(LPRECT) override { return E_FAIL; }
  HRESULT TxGetViewInset(LPRECT rc) override {
    *rc = {};
    return S_OK;
  }
  HRESULT TxGetCharFormat(const CHARFORMATW** p) override {
    *p = &cf;
    return S_OK;
  }
  // PARAFORMAT2 extends PARAFORMAT, so its address serves here; cbSize tells the reader which of
  // the two it got.
  HRESULT TxGetParaFormat(const PARAFORMAT** p) override {
    *p = &pf;
    return S_OK;
  }
  COLORREF TxGetSysColor(int index) override { return GetSysColor(index); }
  HRESULT TxGetBackStyle(DWORD* s) override {
    *s = TXTBACK_TRANSPARENT;
    return S_OK;
  }
  HRESULT TxGetMaxLength(DWORD* n) override {
    *n = 0x1000000;
    return S_OK;
  }
  HRESULT TxGetScrollBars(DWORD* b) override {
    *b = 0;
    return S_OK;
  }
  HRESULT TxGetPasswordChar(WCHAR*) override { return S_FALSE; }
  HRESULT TxGetAcceleratorPos(LONG* p) override {
    *p = -1;
    return S_OK;
  }
  HRESULT TxGetExtent(SIZEL*) override { return E_NOTIMPL; }
  HRESULT OnTxCharFormatChange(const CHARFORMATW*) override { return E_FAIL; }
  HRESULT OnTxParaFormatChange(const PARAFORMAT*) override { return E_FAIL; }
  // Only bits the caller asked about are reported: a mask of TXTBIT_WORDWRAP alone gives back just
  // that bit.
  HRESULT TxGetPropertyBits(DWORD mask, DWORD* bits) override {
    *bits = mask & (TXTBIT_RICHTEXT | TXTBIT_MULTILINE | TXTBIT_WORDWRAP);
    return S_OK;
  }
  HRESULT TxNotify(DWORD code, void* data) override {
    // The rectangle is turned into a size, so edges 10 and 90 give a width of 80. The counter lets
    // a test tell a repeated request from none at all.
    if (code == EN_REQUESTRESIZE) {
      auto* r = static_cast<REQRESIZE*>(data);
      requested = {r->rc.right - r->rc.left, r->rc.bottom - r->rc.top};
      ++resizeCount;
    }
    return S_OK;
  }
  HIMC TxImmGetContext() override { return nullptr; }
  void TxImmReleaseContext(HIMC) override {}
  HRESULT TxGetSelectionBarWidth(LONG* w) override {
    *w = 0;
    return S_OK;
  }
};

struct Memory {
  // Borrowed, so the string must outlive the streaming call.
  const std::string* bytes;
  size_t pos = 0;
};

// Copies the next piece and reports its length. With 10 bytes and a buffer of 4, successive calls
// deliver 4, 4, 2 and then 0, which ends the stream; the return value 0 means no error.
inline DWORD ReadMemory(DWORD_PTR cookie, LPBYTE buffer, LONG count, LONG* done) {
  auto* m = reinterpret_cast<Memory*>(cookie);
  // pos never passes the size, because each step is capped by what is left, so this subtraction
  // cannot wrap.
  size_t n = std::min<size_t>(static_cast<size_t>(count), m->bytes->size() - m->pos);
  std::memcpy(buffer, m->bytes->data() + m->pos, n);
  m->pos += n;
  *done = static_cast<LONG>(n);
  return 0;
}

}  // namespace pvtest
