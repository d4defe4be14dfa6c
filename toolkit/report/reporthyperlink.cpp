/*
 * Keeps a caption's link ranges: parses them out of marked text, copies them between items and
 * loads or stores them. The parser fills the item's collection with offsets into the text it
 * returns, so those offsets fit only that stripped text. The collection holds one reference to
 * each link, taken on adding and given up on removal.
 */
#include "toolkit/report/reporthyperlink.h"

#include "toolkit/common/propexchange.h"
#include "toolkit/common/refptr.h"
#include "toolkit/report/reportrecorditem.h"

CTKReportHyperlink::CTKReportHyperlink(int nHyperTextBegin, int nHyperTextLen)
    : m_nHyperTextBegin(nHyperTextBegin), m_nHyperTextLen(nHyperTextLen) {}

void CTKReportHyperlink::DoPropExchange(CTKPropExchange* pPX) {
  PropExchangeInt(pPX, u"HyperTextBegin", &m_nHyperTextBegin);
  PropExchangeInt(pPX, u"HyperTextLen", &m_nHyperTextLen);
}

CTKReportHyperlinks::~CTKReportHyperlinks() { CTKReportHyperlinks::RemoveAll(); }

void CTKReportHyperlinks::RemoveAll() {
  // The list's references go, last first.
  TKReportReleaseFrom(m_arrElements);
}

void CTKReportHyperlinks::DoPropExchange(CTKPropExchange* pPX) {
  CTKPropExchangeEnumeratorHolder enumerator(pPX->GetEnumerator(u"Hyperlink"));
  POSITION pos = enumerator->GetPosition(static_cast<DWORD>(GetSize()));
  if (pPX->IsStoring()) {
    for (INT_PTR i = 0; pos; ++i) {
      CTKPropExchangeSection section(enumerator->GetNext(pos));
      m_arrElements[i]->DoPropExchange(section);
    }
    return;
  }
  while (pos) {
    CTKPropExchangeSection section(enumerator->GetNext(pos));
    auto* link = new CTKReportHyperlink(0, 0);
    Add(link);  // the list takes the new link's reference
    link->DoPropExchange(section);
  }
}

void CTKReportHyperlinks::RemoveLinkAt(int nIndex) {
  if (nIndex < 0 || nIndex >= GetSize()) return;
  m_arrElements.RemoveAt(nIndex);
}

void CTKReportHyperlinks::CopyFrom(CTKReportHyperlinks* pSrc) {
  // Without this check a copy onto itself would empty the list before reading it.
  if (pSrc == this) return;
  RemoveAll();
  if (!pSrc) return;
  // Each link is shared: the list takes a reference of its own.
  for (INT_PTR i = 0; i < pSrc->GetSize(); ++i) Add(CTKRefPtr(pSrc->GetAt(i)));
}

CString TKParseHyperlinks(CTKReportRecordItem* pItem, const CString& strText) {
  CTKReportHyperlinks* links = pItem ? pItem->GetHyperlinks() : nullptr;
  if (links) links->RemoveAll();
  CString text = strText;
  // Each pass strips the leftmost mark, so later offsets already count in stripped text. For
  // "a[url=x]bc[/url]d", open is 1, close 7 and end 10; length is 10 - 7 - 1 = 2, the text becomes
  // "abcd" and the link is (1, 2).
  for (;;) {
    int open = text.Find(u"[url");
    if (open < 0) break;
    int close = text.Find(u']', open);
    if (close < 0) break;
    int end = text.Find(u"[/url]", close + 1);
    if (end < 0) break;
    int length = end - close - 1;
    CString rest = text.Mid(end + 6);
    text = text.Left(open) + text.Mid(close + 1, length) + rest;
    if (links) links->Add(new CTKReportHyperlink(open, length));
  }
  return text;
}
