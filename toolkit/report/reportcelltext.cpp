// The paint manager's drawing of cell text: single lines ended by an
// ellipsis, word-wrapped lines, and the hyperlinks inside them. Each drawn
// hyperlink remembers where it was drawn, for the control's hit tests.
//
// Character 1 stands for a space inside a hyperlink that must not break a
// line; it is turned back into a space before anything is measured or drawn.
#include <algorithm>
#include <climits>

#include "platform/framework/afxgdi.h"
#include "toolkit/common/scopeddc.h"
#include "toolkit/report/reporthyperlink.h"
#include "toolkit/report/reportpaintmanager.h"
#include "toolkit/report/reportrecorditem.h"

namespace {

constexpr TCHAR kLinkSpace = 1;

CString WithSpaces(const CString& text) {
  CString copy = text;
  copy.Replace(kLinkSpace, u' ');
  return copy;
}

// kLinkSpace is not a delimiter, which is what makes a marked link such as "click here" count as
// one word. A carriage return is not one either; DrawMultiLineText turns it into a space before it
// splits words.
bool IsDelimiter(TCHAR ch) { return ch == u' ' || ch == u'\t' || ch == u'\n'; }

// The DrawText flags of an alignment (the item's own icon bits are no
// DrawText flags: 0x200000 would draw only the prefix underline).
UINT DrawTextFlags(int alignment) { return static_cast<UINT>(alignment) & 0xFFFFu; }

// Where a link's range ends, held within [0, limit]: stored starts and
// lengths are untrusted and their sum may pass the int range.
int LinkEnd(const CTKReportHyperlink* link, int limit) {
  const long long end = static_cast<long long>(link->m_nHyperTextBegin) + link->m_nHyperTextLen;
  return static_cast<int>(std::clamp<long long>(end, 0, limit));
}

// x advanced by a width, saturated at the int range.
int Advance(int x, int width) {
  const long long moved = static_cast<long long>(x) + width;
  return static_cast<int>(std::clamp<long long>(moved, INT_MIN, INT_MAX));
}

int HyperlinkCount(CTKReportRecordItem* item) { return item ? item->GetHyperlinksCount() : 0; }

// At least 1, so that a measurement of 0 cannot put all lines on top of each other.
int SpaceHeight(CDC* pDC) { return std::max(1, static_cast<int>(pDC->GetTextExtent(u" ", 1).cy)); }

}  // namespace

int CTKReportPaintManager::GetTextWidth(CDC* pDC, const CString& strText) {
  return GetTextWidth(pDC, strText, strText.GetLength());
}

// Takes nCount on trust, so the caller must keep the range inside its text. Markers are measured
// as spaces, which makes the width agree with what WithSpaces gives to DrawText.
int CTKReportPaintManager::GetTextWidth(CDC* pDC, LPCTSTR lpszText, int nCount) {
  if (!pDC || !lpszText || nCount <= 0) return 0;
  CString text(lpszText, nCount);
  text.Replace(kLinkSpace, u' ');
  SIZE size{};
  ::GetTextExtentPoint32(pDC->GetSafeHdc(), text, text.GetLength(), &size);
  // A printing DC may measure on a second handle; we draw and measure on
  // one, so the attribute and output widths are the same.
  return size.cx;
}

// Insets a copy of the item's rectangle and picks the path: one line ended by an ellipsis when row
// heights are fixed, otherwise DrawMultiLineText, which marks the link spaces in its own copy of
// the caption.
void CTKReportPaintManager::DrawItemCaption(TK_REPORTRECORDITEM_DRAWARGS* pDrawArgs,
                                            TK_REPORTRECORDITEM_METRICS* pMetrics) {
  if (!pDrawArgs || !pMetrics || !pDrawArgs->pDC) return;
  CRect rcItem(pDrawArgs->rcItem);
  rcItem.left += 2;
  rcItem.top += 1;
  rcItem.right -= 2;
  if (pMetrics->strText.IsEmpty()) return;

  CTKFontDC font(pDrawArgs->pDC, pMetrics->pFont);
  if (m_bFixedRowHeight) {
    int chars = 0, links = 0;
    DrawTextLine(pDrawArgs, pMetrics, pMetrics->strText, rcItem, DT_END_ELLIPSIS, &chars, &links);
    return;
  }
  const BOOL wordBreak = (pDrawArgs->nTextAlign & DT_WORDBREAK) != 0;
  if (pDrawArgs->nTextAlign & DT_VCENTER) {
    CString text = pMetrics->strText;
    ReplaceSpacesInHyperlinks(pDrawArgs->pItem, text, kLinkSpace);
    const int spare = rcItem.Height() - CalcTextHeight(pDrawArgs->pDC, text, rcItem.Width(), wordBreak);
    // With an item 40 high and text 16 high, spare is 24 and the top moves down by 24 / 2 - 2 =
    // 10. A spare of 3 or less is left alone, since 3 / 2 - 2 = -1 would push the text up.
    if (spare > 3) rcItem.top += spare / 2 - 2;
  }
  DrawMultiLineText(pDrawArgs, pMetrics, pMetrics->strText, rcItem, wordBreak);
}

// Draws plain text and links in turn, each piece starting at the x where the one before ended. The
// counters carry the character and the link to start from, and come back with where drawing
// stopped. The walk goes forward only, so links have to be listed by rising start. The icon view
// and items without links return early and leave the counters alone.
void CTKReportPaintManager::DrawTextLine(TK_REPORTRECORDITEM_DRAWARGS* pDrawArgs, TK_REPORTRECORDITEM_METRICS* pMetrics,
                                         const CString& strText, CRect rcItem, UINT nFlags, int* pnCharCounter,
                                         int* pnHyperlinkCounter) {
  CDC* pDC = pDrawArgs->pDC;
  if (IsControlInIconView()) {
    DrawMultiLineText(pDrawArgs, pMetrics, strText, rcItem, TRUE);
    return;
  }
  const UINT align = DrawTextFlags(pDrawArgs->nTextAlign);
  CTKReportRecordItem* item = pDrawArgs->pItem;
  const int linkCount = HyperlinkCount(item);
  if (linkCount == 0) {
    pDC->DrawText(WithSpaces(strText), &rcItem, align | nFlags | DT_SINGLELINE | DT_NOPREFIX);
    return;
  }

  CRect rcText(rcItem);
  // The pieces are drawn separately, so the alignment is worked out once from the width of the
  // whole line. In an item 100 wide, text 60 wide starts 20 from the left when centred and 40 when
  // right-aligned. Text that fills the item starts at its left edge.
  pDC->DrawText(WithSpaces(strText), &rcText, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
  int x = rcItem.left;
  if (rcText.Width() < rcItem.Width()) {
    if ((align & 3) == DT_CENTER) x += (rcItem.Width() - rcText.Width()) / 2;
    else if ((align & 3) == DT_RIGHT) x = rcItem.right - rcText.Width();
  }

  const int length = strText.GetLength();
  int current = pnCharCounter ? *pnCharCounter : 0;
  int link = pnHyperlinkCounter ? *pnHyperlinkCounter : 0;
  while (x < rcItem.right && current < length) {
    if (link >= linkCount) {
      DrawString(&x, pDC, strText.Mid(current), CRect(x, rcItem.top, rcItem.right, rcItem.bottom), nFlags);
      current = length;
      break;
    }
    CTKReportHyperlink* hyperlink = item->GetHyperlinkAt(link);
    const int start = hyperlink ? hyperlink->m_nHyperTextBegin : -1;
    const int linkLength = hyperlink ? hyperlink->m_nHyperTextLen : 0;
    // A link outside the caption, or behind text already drawn, is skipped:
    // it draws nothing and keeps its old rectangle.
    if (start < current || start >= length || linkLength < 1) {
      link++;
      continue;
    }
    CString piece = strText.Mid(current, start - current);
    if (!piece.IsEmpty()) {
      piece.Remove(u'\n');
      piece.Remove(u'\r');
      const int drawn = DrawString(&x, pDC, piece, CRect(x, rcItem.top, rcItem.right, rcItem.bottom), nFlags);
      current = start;
      // A result of -1 means the piece reached the right edge, so no room is left for the link
      // behind it.
      if (drawn < piece.GetLength()) break;
    }
    const int drawn = DrawHyperlink(&x, pDrawArgs, pMetrics, hyperlink, strText,
                                    CRect(x, rcItem.top, rcItem.right, rcItem.bottom), nFlags, FALSE);
    x = std::min(static_cast<int>(rcItem.right), x);
    // The end is held to the caption: a link at 6 with length 8 in a text of 10 characters ends at
    // 10, not 14.
    current = LinkEnd(hyperlink, length);
    link++;
    if (drawn < linkLength) break;
  }
  if (pnCharCounter) *pnCharCounter = current;
  if (pnHyperlinkCounter) *pnHyperlinkCounter = link;
  pDC->SetTextAlign(TA_LEFT | TA_TOP);
}

// Draws a piece at the left of rcDraw and moves *pnCurrDrawPos behind it by the full text width,
// even where the ellipsis cuts it. With no flags but centre, right and end ellipsis, it returns
// the character count if the piece ends before the right edge, and -1 if it touches or passes it.
// DrawTextLine stops on that -1.
int CTKReportPaintManager::DrawString(int* pnCurrDrawPos, CDC* pDC, const CString& strDraw, CRect rcDraw,
                                      UINT nFormat) {
  if (!pDC || !pnCurrDrawPos) return 0;
  const UINT kind = nFormat & ~static_cast<UINT>(DT_CENTER | DT_RIGHT | DT_END_ELLIPSIS);
  if (kind == 0) {
    const int width = GetTextWidth(pDC, strDraw);
    *pnCurrDrawPos = Advance(*pnCurrDrawPos, width);
    const int result = *pnCurrDrawPos < rcDraw.right ? strDraw.GetLength() : -1;
    pDC->DrawText(WithSpaces(strDraw), &rcDraw, nFormat | DT_NOPREFIX);
    return result;
  }
  if (nFormat & DT_WORDBREAK) {
    // Whole words, joined by single spaces, while they fit; a first word
    // too wide for the rectangle is taken alone.
    CString taken;
    int start = 0;
    const int length = strDraw.GetLength();
    while (start < length) {
      while (start < length && IsDelimiter(strDraw[start])) start++;
      int end = start;
      while (end < length && !IsDelimiter(strDraw[end])) end++;
      if (end == start) break;
      const CString word = strDraw.Mid(start, end - start);
      const CString joined = taken.IsEmpty() ? word : taken + u" " + word;
      // The width must stay below the rectangle's. With 50 to fill, "ab" at 20 and "ab cd" at 45
      // are taken, and "ab cd ef" at 70 leaves the last word out.
      if (GetTextWidth(pDC, joined) >= rcDraw.Width()) {
        if (taken.IsEmpty()) taken = word;
        break;
      }
      taken = joined;
      start = end;
    }
    *pnCurrDrawPos = Advance(*pnCurrDrawPos, GetTextWidth(pDC, taken));
    pDC->DrawText(WithSpaces(taken), &rcDraw, DT_NOPREFIX);
    return taken.GetLength();
  }
  // Other flags, DT_SINGLELINE among them, draw nothing and leave the position alone.
  return 0;
}

// Draws the part of strText that the link covers in the link's own colour and font, and records
// the place in m_rcHyperSpot. A link whose range lies outside the text returns 0 and keeps the
// rectangle of an earlier drawing.
int CTKReportPaintManager::DrawHyperlink(int* pnCurrDrawPos, TK_REPORTRECORDITEM_DRAWARGS* pDrawArgs,
                                         TK_REPORTRECORDITEM_METRICS* pMetrics, CTKReportHyperlink* pHyperlink,
                                         CString strText, CRect rcLink, UINT nFlags, BOOL bTrim) {
  if (!pHyperlink || !pDrawArgs || !pDrawArgs->pDC || !pnCurrDrawPos) return 0;
  const int textLength = strText.GetLength();
  const int start = pHyperlink->m_nHyperTextBegin;
  if (start < 0 || start >= textLength) return 0;
  // Subtracting from the text length avoids adding start and length, a sum that could overflow.
  // Start 5 and length 100 in 12 characters leave 7.
  const int length = std::min(pHyperlink->m_nHyperTextLen, textLength - start);
  if (length < 1) return 0;

  CString piece = strText.Mid(start, length);
  if (bTrim) piece.Trim();
  piece.Replace(kLinkSpace, u' ');

  COLORREF color;
  BOOL underline;
  if (UseSelectionTextForHyperlink(pDrawArgs)) {
    color = m_clrHighlightText;
    underline = FALSE;
  } else {
    CTKReportHyperlinkStyle* style = IsHotHyperlink(pDrawArgs, pHyperlink) ? GetHyperlinkHoverStyle() : GetHyperlinkStyle();
    color = style->GetColor();
    underline = style->GetTextDecoration() == 1;
  }

  CDC* pDC = pDrawArgs->pDC;
  LOGFONTW lf{};
  CFont* base = pMetrics && pMetrics->pFont ? pMetrics->pFont : &m_fontText;
  // The link font is the caption's font with just the underline changed, so face and size match
  // the text around it. It is declared before fontDC and therefore outlives it.
  base->GetLogFont(&lf);
  lf.lfUnderline = underline ? 1 : 0;
  CFont font;
  font.CreateFontIndirect(&lf);
  CTKFontDC fontDC(pDC, &font, color);
  TEXTMETRICW tm{};
  pDC->GetTextMetrics(&tm);

  // The left edge has to be read before DrawString moves the position, the right edge after it: a
  // link drawn at 20 and 35 wide gets 20 to 55. The height is one text line from the top of
  // rcLink, not the whole rectangle, which may reach down over later lines.
  pHyperlink->m_rcHyperSpot.left = *pnCurrDrawPos;
  const int result = DrawString(pnCurrDrawPos, pDC, piece, rcLink, nFlags);
  pHyperlink->m_rcHyperSpot.right = *pnCurrDrawPos;
  pHyperlink->m_rcHyperSpot.top = rcLink.top;
  pHyperlink->m_rcHyperSpot.bottom = rcLink.top + tm.tmHeight;
  return result;
}

// With links in the item, the lines are broken here, since each link needs its own font and
// rectangle; otherwise DrawText does the whole job. The loop gathers words into the range
// [lineFirst, lineLast) and draws it when the next word no longer fits, at a line feed, or at the
// end. Link offsets stay valid in the working copy, because characters are replaced one for one
// and the text grows only at its end.
void CTKReportPaintManager::DrawMultiLineText(TK_REPORTRECORDITEM_DRAWARGS* pDrawArgs,
                                              TK_REPORTRECORDITEM_METRICS* pMetrics, const CString& strText,
                                              CRect rcItem, BOOL bWordBreak) {
  CDC* pDC = pDrawArgs->pDC;
  if (!pDC) return;
  const UINT align = DrawTextFlags(pDrawArgs->nTextAlign);
  if (HyperlinkCount(pDrawArgs->pItem) == 0) {
    pDC->DrawText(WithSpaces(strText), &rcItem,
                  align | DT_NOPREFIX | DT_WORD_ELLIPSIS | (bWordBreak ? DT_WORDBREAK : 0));
    return;
  }

  // The added space is the delimiter that closes the last word inside the loop.
  CString work = strText + u" ";
  work.Replace(u'\r', u' ');
  ReplaceSpacesInHyperlinks(pDrawArgs->pItem, work, kLinkSpace);
  const int lineHeight = SpaceHeight(pDC);
  const int maxWidth = rcItem.Width();

  int y = rcItem.top;
  int lineFirst = -1, lineLast = -1;  // the line's character range [first, last)
  int wordFirst = -1;
  auto drawRange = [&](int first, int last) {
    CRect rcLine(rcItem.left, y, rcItem.right, rcItem.bottom);
    const int width = GetTextWidth(pDC, static_cast<LPCTSTR>(work) + first, last - first);
    DrawTextLineWithHyperlinks(pDrawArgs, pMetrics, work, rcLine, first, last, width);
  };
  for (int i = 0; i < work.GetLength(); i++) {
    const TCHAR ch = work[i];
    if (!IsDelimiter(ch)) {
      if (wordFirst < 0) wordFirst = i;
      continue;
    }
    const bool wordEmpty = wordFirst < 0;
    // A run of delimiters has no word to place. A line feed still goes on, because it must end the
    // line gathered so far.
    if (wordEmpty && ch != u'\n') continue;
    const int first = wordEmpty ? i : wordFirst;
    const int wordWidth = wordEmpty ? 0 : GetTextWidth(pDC, static_cast<LPCTSTR>(work) + first, i - first);
    if ((bWordBreak && wordWidth > maxWidth) || ch == u'\n') {
      if (lineFirst >= 0) {
        drawRange(lineFirst, lineLast);
        y += lineHeight;
      }
      if (!wordEmpty) {
        drawRange(first, i);
        y += lineHeight;
      }
      lineFirst = lineLast = -1;
    } else if (lineFirst < 0) {
      lineFirst = first;
      lineLast = i;
    } else {
      // Measured from the start of the line to the end of this word, gaps included. With 100 to
      // fill and a line of 70 that this word would take to 110, the line is drawn as it stood and
      // the word opens the next one.
      const int joined = GetTextWidth(pDC, static_cast<LPCTSTR>(work) + lineFirst, i - lineFirst);
      if (bWordBreak && joined > maxWidth) {
        drawRange(lineFirst, lineLast);
        y += lineHeight;
        lineFirst = first;
      }
      lineLast = i;
    }
    wordFirst = -1;
  }
  if (lineFirst >= 0) drawRange(lineFirst, lineLast);
}

// Draws the words in [nFirst, nLast) of the marked text with one space between them, however many
// delimiters stood there. nLineWidth serves only to find the starting x.
void CTKReportPaintManager::DrawTextLineWithHyperlinks(TK_REPORTRECORDITEM_DRAWARGS* pDrawArgs,
                                                       TK_REPORTRECORDITEM_METRICS* pMetrics, const CString& strText,
                                                       CRect rcItem, int nFirst, int nLast, int nLineWidth) {
  CDC* pDC = pDrawArgs->pDC;
  const UINT align = DrawTextFlags(pDrawArgs->nTextAlign);
  int x = rcItem.left;
  if (align & DT_RIGHT) x = rcItem.right - nLineWidth;
  else if (align & DT_CENTER) x = rcItem.left + (rcItem.Width() - nLineWidth) / 2;
  x = std::max(x, static_cast<int>(rcItem.left));

  CTKReportRecordItem* item = pDrawArgs->pItem;
  const int linkCount = HyperlinkCount(item);
  const int spaceWidth = GetTextWidth(pDC, CString(u" "));
  const UINT wordFlags = DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE;
  nLast = std::min(nLast, strText.GetLength());
  bool firstWord = true;
  int wordStart = -1;
  // Position nLast is visited as if it were a delimiter, to close the last word. atEnd is tested
  // first, so the character there is not read.
  for (int i = nFirst; i <= nLast; i++) {
    const bool atEnd = i == nLast;
    if (!atEnd && !IsDelimiter(strText[i])) {
      if (wordStart < 0) wordStart = i;
      continue;
    }
    if (wordStart < 0) continue;
    const int wordEnd = i;
    if (!firstWord) {
      CRect rcSpace(x, rcItem.top, rcItem.right, rcItem.bottom);
      pDC->DrawText(u" ", 1, &rcSpace, DT_NOPREFIX | DT_SINGLELINE);
      x = Advance(x, spaceWidth);
    }
    firstWord = false;

    CTKReportHyperlink* hyperlink = nullptr;
    // Takes the first listed link of two or more characters that lies wholly within the word;
    // links with spaces can do so because these were marked. In a word from 4 to 12, a link at 5
    // with length 7 fits and one with length 8 does not. A word gets one link at most.
    for (int l = 0; l < linkCount && !hyperlink; l++) {
      CTKReportHyperlink* candidate = item->GetHyperlinkAt(l);
      if (candidate && candidate->m_nHyperTextLen >= 2 && candidate->m_nHyperTextBegin >= wordStart &&
          static_cast<long long>(candidate->m_nHyperTextBegin) + candidate->m_nHyperTextLen <= wordEnd)
        hyperlink = candidate;
    }
    if (hyperlink) {
      // Characters attached to the link are drawn plain: "(here)," becomes the pieces "(", "here"
      // and "),".
      const int linkStart = hyperlink->m_nHyperTextBegin;
      const int linkEnd = LinkEnd(hyperlink, wordEnd);
      if (linkStart > wordStart)
        DrawString(&x, pDC, strText.Mid(wordStart, linkStart - wordStart),
                   CRect(x, rcItem.top, rcItem.right, rcItem.bottom), DT_END_ELLIPSIS);
      DrawHyperlink(&x, pDrawArgs, pMetrics, hyperlink, strText, CRect(x, rcItem.top, rcItem.right, rcItem.bottom),
                    DT_END_ELLIPSIS, TRUE);
      if (linkEnd < wordEnd)
        DrawString(&x, pDC, strText.Mid(linkEnd, wordEnd - linkEnd), CRect(x, rcItem.top, rcItem.right, rcItem.bottom),
                   DT_END_ELLIPSIS);
    } else {
      const CString word = strText.Mid(wordStart, wordEnd - wordStart);
      CRect rcWord(x, rcItem.top, rcItem.right, rcItem.bottom);
      pDC->DrawText(WithSpaces(word), &rcWord, wordFlags);
      x = Advance(x, GetTextWidth(pDC, word));
    }
    wordStart = -1;
  }
}

// With a DC, the result is at least one line height, even for empty text. Without word breaking
// the line feeds are counted, so two of them make three lines.
int CTKReportPaintManager::CalcTextHeight(CDC* pDC, const CString& strText, int nMaxWidth, BOOL bWordBreak) {
  if (!pDC) return 0;
  const CString text = WithSpaces(strText) + u" ";
  const int lineHeight = SpaceHeight(pDC);
  if (bWordBreak) {
    CRect rc(0, 0, nMaxWidth, lineHeight);
    pDC->DrawText(text, &rc, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_WORD_ELLIPSIS);
    return std::max(rc.Height(), lineHeight);
  }
  int lines = 1;
  for (int i = 0; i < text.GetLength(); i++)
    if (text[i] == u'\n') lines++;
  return lines * lineHeight;
}

// DT_CALCRECT may grow the rectangle past the item, and bLimitSize cuts it back: text of 120 by 16
// in an item of 80 by 20 gives 80 by 16. Without a DC the result is rcItem. pResult must not be
// null.
CRect* CTKReportPaintManager::CalcTextRect(CRect* pResult, CDC* pDC, const CString& strText, CRect rcItem,
                                           BOOL bWordBreak, BOOL bLimitSize, UINT nFormat) {
  CRect rc(rcItem);
  if (pDC)
    pDC->DrawText(WithSpaces(strText), &rc, nFormat | DT_CALCRECT | DT_NOPREFIX | (bWordBreak ? DT_WORDBREAK : 0));
  if (bLimitSize) {
    rc.right = std::min(rc.right, rc.left + rcItem.Width());
    rc.bottom = std::min(rc.bottom, rc.top + rcItem.Height());
  }
  *pResult = rc;
  return pResult;
}

void CTKReportPaintManager::ReplaceSpacesInHyperlinks(CTKReportRecordItem* pItem, CString& strText, TCHAR chReplace) {
  const int count = HyperlinkCount(pItem);
  const int length = strText.GetLength();
  // An empty text must leave here, because std::clamp below would get an upper bound of -1 under
  // its lower bound of 0.
  if (length == 0) return;
  for (int l = 0; l < count; l++) {
    CTKReportHyperlink* link = pItem->GetHyperlinkAt(l);
    if (!link) continue;
    // A negative start is held at 0 while the end still counts from the stored start: start -3
    // with length 5 marks within characters 0 and 1. Tabs and line feeds stay as they are and
    // still split the link.
    const int start = std::clamp(link->m_nHyperTextBegin, 0, length - 1);
    const int end = LinkEnd(link, length);
    for (int i = start; i < end; i++)
      if (strText[i] == u' ') strText.SetAt(i, chReplace);
  }
}
