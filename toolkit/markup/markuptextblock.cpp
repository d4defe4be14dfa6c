// Text layout: how inlines are walked position by position, measured and
// drawn, and how the text block breaks them into lines (word and character
// wrapping, ellipsis trimming), aligns, justifies and draws them.
#include <algorithm>
#include <cstring>
#include <deque>

#include "toolkit/common/osversioninfo.h"
#include "toolkit/markup/markupcontext.h"
#include "toolkit/markup/markupconverters.h"
#include "toolkit/markup/markupdrawingcontext.h"
#include "toolkit/markup/markuplayoutmath.h"
#include "toolkit/markup/markuptext.h"

namespace {

// An object made through a context comes from that context's CreateObject; without one, the type
// makes a bare instance itself.
CTKMarkupObject* CreateThrough(CTKMarkupContext* pContext, CTKMarkupType* pType) {
  return pContext ? pContext->CreateObject(pType) : pType->CreateInstance();
}

// Null both when the run has no text and when the value is not a string, so callers test one
// pointer for both.
const CTKMarkupString* TextOf(const CTKMarkupRun* pRun) {
  return MarkupDynamicCast<CTKMarkupString>(pRun->GetValue(CTKMarkupRun::m_pTextProperty));
}

}  // namespace

// ---- the text walk -----------------------------------------------------------------------------

CTKMarkupInline* CTKMarkupInline::GetNextInline() {
  CTKMarkupInline* pCurrent = this;
  // Bounds the climb through nested spans, so that even a parent chain that never ends cannot hang
  // the walk.
  for (int nGuard = 0; nGuard < kMaxTreeWalkDepth; nGuard++) {
    CTKMarkupInlineCollection* pCollection = MarkupDynamicCast<CTKMarkupInlineCollection>(pCurrent->GetLogicalParent());
    if (!pCollection) return nullptr;
    // An inline that was never given an index has -1 here, which makes nNext 0; the test below
    // refuses 0, so such an inline does not send the walk back to the first item.
    const int nNext = pCurrent->m_nIndex + 1;
    if (nNext > 0 && nNext < pCollection->GetCount()) {
      CTKMarkupInline* pInline = MarkupDynamicCast<CTKMarkupInline>(pCollection->GetItem(nNext));
      return pInline ? pInline->GetFirstInline() : nullptr;
    }
    CTKMarkupSpan* pSpan = MarkupDynamicCast<CTKMarkupSpan>(pCollection->GetLogicalParent());
    if (!pSpan) return nullptr;
    pCurrent = pSpan;
  }
  return nullptr;
}

CTKMarkupInline* CTKMarkupSpan::GetFirstInline() {
  CTKMarkupInlineCollection* pInlines = GetInlines();
  // An empty span stands in for itself as a leaf. Its inherited GetTextStart answers -1, so it
  // adds no text, but GetNextInline can still go on from it to what follows.
  if (pInlines->GetCount() == 0) return this;
  CTKMarkupInline* pFirst = MarkupDynamicCast<CTKMarkupInline>(pInlines->GetItem(0));
  return pFirst ? pFirst->GetFirstInline() : this;
}

TKMARKUPTEXTPOS CTKMarkupRun::GetTextStart() const {
  const CTKMarkupString* pText = TextOf(this);
  return (pText && pText->GetLength() > 0) ? 0 : -1;
}

// The end of the text is a position of its own: "ab" is walked as 0, 1, 2, -1. Build relies on the
// stop at 2 to extend its range over the last character before the walk ends.
void CTKMarkupRun::Advance(TKMARKUPTEXTPOS& pos) const {
  if (pos < 0) return;
  const CTKMarkupString* pText = TextOf(this);
  const int nLength = pText ? pText->GetLength() : 0;
  pos = pos < nLength ? MarkupNextCharacterStop(pText->GetBuffer(), nLength, pos) : -1;
}

namespace {
// Answers 0 outside the text, so every character test below is false at the end position and needs
// no range check of its own.
WCHAR CharAt(const CTKMarkupRun* pRun, TKMARKUPTEXTPOS pos) {
  const CTKMarkupString* pText = TextOf(pRun);
  if (!pText || pos < 0 || pos >= pText->GetLength()) return 0;
  return pText->GetBuffer()[pos];
}
}  // namespace

BOOL CTKMarkupRun::IsWordBreak(TKMARKUPTEXTPOS pos) const {
  const WCHAR ch = CharAt(this, pos);
  return ch == u'\t' || ch == u'\n' || ch == u' ';
}
BOOL CTKMarkupRun::IsLineBreak(TKMARKUPTEXTPOS pos) const { return CharAt(this, pos) == u'\n'; }
BOOL CTKMarkupRun::IsCarriageReturn(TKMARKUPTEXTPOS pos) const { return CharAt(this, pos) == u'\r'; }
BOOL CTKMarkupRun::IsBlank(TKMARKUPTEXTPOS pos) const {
  const WCHAR ch = CharAt(this, pos);
  return ch == u' ' || ch == u'\t';
}

// Starts from a complete LOGFONTW and overwrites just the fields whose property has a value of the
// expected type; the others keep the default font's setting.
void CTKMarkupRun::GetLogFont(LOGFONTW* pLogFont) const {
  if (m_pMarkupContext) *pLogFont = m_pMarkupContext->GetDefaultFont();
  else *pLogFont = LOGFONTW{};
  // A negative lfHeight asks GDI for a character height instead of a cell height, so a FontSize of
  // 12 becomes -12. Clamping before the sign is turned also keeps the negation from overflowing:
  // 20000 gives -16384.
  if (const CTKMarkupInt* p = MarkupDynamicCast<CTKMarkupInt>(GetValue(m_pFontSizeProperty)))
    pLogFont->lfHeight = -std::clamp(p->GetValue(), -kMaxFontSize, kMaxFontSize);
  if (const CTKMarkupEnum* p = MarkupDynamicCast<CTKMarkupEnum>(GetValue(m_pFontWeightProperty)))
    pLogFont->lfWeight = p->GetValue();
  if (const CTKMarkupEnum* p = MarkupDynamicCast<CTKMarkupEnum>(GetValue(m_pFontStyleProperty)))
    pLogFont->lfItalic = TKMarkupFontStyleFromNumber(p->GetValue()) == TKMarkupFontStyle::Italic ? 1 : 0;
  if (const CTKMarkupEnum* p = MarkupDynamicCast<CTKMarkupEnum>(GetValue(m_pFontQualityProperty)))
    if (GetOSVersionInfo()->IsClearTypeQualityAvailable()) pLogFont->lfQuality = static_cast<BYTE>(p->GetValue());
  if (const CTKMarkupInt* p = MarkupDynamicCast<CTKMarkupInt>(GetValue(m_pFontCharsetProperty)))
    pLogFont->lfCharSet = static_cast<BYTE>(p->GetValue() & 0xFF);
  if (const CTKMarkupString* p = MarkupDynamicCast<CTKMarkupString>(GetValue(m_pFontFamilyProperty))) {
    // The face name holds 31 characters; a longer family is cut to fit.
    const int n = std::min(p->GetLength(), 31);
    std::copy(p->GetBuffer(), p->GetBuffer() + n, pLogFont->lfFaceName);
    pLogFont->lfFaceName[n] = 0;
  }
  // The font itself never carries the bars, even when the default font does: OnRender draws them
  // from TextDecorations, in the colour of the element that set them.
  pLogFont->lfUnderline = 0;
  pLogFont->lfStrikeOut = 0;
}

// Must run before the run is measured or drawn: MeasureRange and RenderRange select the font
// chosen here, and Measure copies the descent read here into the piece. Without a drawing context
// the font is still chosen, but the descent stays as it was.
void CTKMarkupRun::PrepareFont(CTKMarkupDrawingContext* pDC) {
  LOGFONTW lf;
  GetLogFont(&lf);
  const bool bSame = m_pFont && m_pFont->m_lf.lfHeight == lf.lfHeight && m_pFont->m_lf.lfWeight == lf.lfWeight &&
                     m_pFont->m_lf.lfItalic == lf.lfItalic && m_pFont->m_lf.lfQuality == lf.lfQuality &&
                     std::u16string_view(m_pFont->m_lf.lfFaceName) == std::u16string_view(lf.lfFaceName);
  if (!bSame && m_pMarkupContext) {
    // The new font is fetched before the old one is released, so a font that turns out to be the
    // same object is not let go in between.
    CTKMarkupFont* pFont = m_pMarkupContext->GetFont(&lf);
    MarkupRelease(m_pFont);
    m_pFont = pFont;
  }
  if (!pDC) return;
  if (m_pFont) pDC->SetFont(m_pFont);
  HDC hDC = pDC->GetDC();
  // The metrics describe the font selected in the device context, so this has to follow SetFont.
  TEXTMETRICW tm{};
  if (hDC && ::GetTextMetricsW(hDC, &tm)) m_nDescent = tm.tmDescent;
  pDC->ReleaseDC(hDC);
}

SIZE CTKMarkupRun::MeasureRange(CTKMarkupDrawingContext* pDC, TKMARKUPTEXTPOS start, TKMARKUPTEXTPOS end) {
  if (start < 0 || end < 0 || !pDC) return SIZE{0, 0};
  if (m_pFont) pDC->SetFont(m_pFont);
  const CTKMarkupString* pText = TextOf(this);
  if (start != end && pText) return pDC->GetTextExtent(pText->GetBuffer() + start, end - start);
  // An empty range has no width but the height of a space in the run's font. This is what gives
  // blank lines their height.
  const SIZE sz = pDC->GetTextExtent(u" ", 1);
  return SIZE{0, sz.cy};
}

void CTKMarkupRun::RenderRange(CTKMarkupDrawingContext* pDC, const RECT& rc, TKMARKUPTEXTPOS start,
                               TKMARKUPTEXTPOS end) {
  if (start < 0 || end < 0 || start == end) return;
  const CTKMarkupString* pText = TextOf(this);
  if (!pText) return;
  if (m_pFont) pDC->SetFont(m_pFont);
  pDC->DrawTextLine(pText->GetBuffer() + start, end - start, rc);
}

// The child occupies the range from 0 to 1, so a range that starts at 0 holds it; one starting at
// 1 is the empty rest behind it and must not place the child again.
void CTKMarkupInlineUIContainer::ArrangeRange(const RECT& rc, TKMARKUPTEXTPOS start, TKMARKUPTEXTPOS) {
  if (start == 0 && m_pChild) m_pChild->Arrange(rc);
}

SIZE CTKMarkupInlineUIContainer::MeasureRange(CTKMarkupDrawingContext* pDC, TKMARKUPTEXTPOS start, TKMARKUPTEXTPOS) {
  if (start != 0 || !m_pChild) return SIZE{0, 0};
  // The child is measured against a fixed size, not the room left on the line, so its desired size
  // does not depend on the text block's width. The line builder treats it as one unbreakable
  // character.
  m_pChild->Measure(pDC, 32000, 32000);
  return m_pChild->GetDesiredSize();
}

void CTKMarkupInlineUIContainer::RenderRange(CTKMarkupDrawingContext* pDC, const RECT&, TKMARKUPTEXTPOS start,
                                             TKMARKUPTEXTPOS) {
  if (start == 0 && m_pChild) m_pChild->Render(pDC);
}

// ---- pieces ------------------------------------------------------------------------------------

CTKMarkupTextBlock::Piece::Piece(CTKMarkupInline* p, TKMARKUPTEXTPOS nStart, TKMARKUPTEXTPOS nEnd, BOOL bParagraph)
    : pInline(p), start(nStart), end(nEnd), bParagraphStart(bParagraph) {
  if (pInline) pInline->AddRef();
}

// Starts from an empty piece, so the assignment finds no old inline to release.
CTKMarkupTextBlock::Piece::Piece(const Piece& other) : Piece() { *this = other; }

CTKMarkupTextBlock::Piece& CTKMarkupTextBlock::Piece::operator=(const Piece& other) {
  if (this == &other) return *this;
  // The reference is added before the old one is released: when both pieces share an inline,
  // releasing first could destroy it while it is still needed.
  if (other.pInline) other.pInline->AddRef();
  if (pInline) pInline->Release();
  pInline = other.pInline;
  start = other.start;
  end = other.end;
  x = other.x;
  y = other.y;
  xOffset = other.xOffset;
  yOffset = other.yOffset;
  width = other.width;
  height = other.height;
  descent = other.descent;
  bParagraphStart = other.bParagraphStart;
  return *this;
}

CTKMarkupTextBlock::Piece::~Piece() {
  if (pInline) pInline->Release();
}

// ---- line building -----------------------------------------------------------------------------

// One pass of line building for a content width.
class CTKMarkupTextBlock::LineBuilder {
 public:
  LineBuilder(CTKMarkupTextBlock* pBlock, CTKMarkupDrawingContext* pDC, int nWidth, int nWrapping, int nTrimming,
              bool bJustify)
      : m_pBlock(pBlock),
        m_pDC(pDC),
        m_nWidth(nWidth),
        m_nWrapping(nWrapping),
        m_nTrimming(nTrimming),
        m_bJustify(bJustify) {}

  // Grows m_current along each leaf and hands it to FlushWord at word and line breaks. A word may
  // run across inlines, as when its last letter is bold, so the end of an inline only queues its
  // piece; the next break, or the end of the walk, decides where the whole word goes.
  void Build(std::vector<Line>& lines, int& nContentWidth, int& nContentHeight) {
    m_pLines = &lines;
    CTKMarkupInline* pFirst = m_pBlock->GetFirstInline();
    // A block without inlines still gets one line with the height of its own font, not a height of
    // zero.
    if (!pFirst) AddEmptyLinePiece();
    for (CTKMarkupInline* pInline = pFirst; pInline; pInline = pInline->GetNextInline()) {
      pInline->PrepareFont(m_pDC);
      TKMARKUPTEXTPOS pos = pInline->GetTextStart();
      m_current = Piece(pInline, pos, pos, FALSE);
      m_bHasCurrent = true;
      while (pos != -1) {
        m_current.end = pos;
        // The range end was set before this step, so in a carriage return and line feed pair
        // neither character becomes part of the piece.
        if (pInline->IsCarriageReturn(pos)) pInline->Advance(pos);
        // The break character is not consumed: it starts the next piece. With wrapping, "ab cd" is
        // flushed as "ab" and " cd", and the blank is dropped later if " cd" opens a new line.
        if (m_nWrapping && pInline->IsWordBreak(pos)) {
          Measure(m_current);
          FlushWord();
        }
        if (pInline->IsLineBreak(pos)) {
          Measure(m_current);
          FlushWord();
          // FinishLine ignores a line without pieces, so a break with nothing before it, as in a
          // text that starts with a line feed, needs an empty piece to count as a line.
          if (m_line.pieces.empty()) {
            AddEmptyLinePiece();
            FlushWord();
          }
          FinishLine();
          pInline->Advance(pos);
          m_current.start = m_current.end = pos;
          // The mark keeps an empty piece alive through the tests that drop empty ranges. So "a"
          // followed by a line feed gives two lines, the second one empty.
          m_current.bParagraphStart = TRUE;
        } else {
          pInline->Advance(pos);
        }
      }
      if (!(m_current.start == m_current.end && !m_current.bParagraphStart)) {
        Measure(m_current);
        m_pending.push_back(m_current);
      }
      // The remainder is already queued; without this the next FlushWord could queue the same
      // piece again.
      m_bHasCurrent = false;
    }
    FlushWord();
    FinishLine();
    nContentWidth = m_nWidest;
    nContentHeight = m_nTotalHeight;
  }

 private:
  void Measure(Piece& p) {
    const SIZE sz = p.pInline->MeasureRange(m_pDC, p.start, p.end);
    p.width = sz.cx;
    p.height = sz.cy;
    p.descent = p.pInline->GetDescent();
  }

  // A run of one space in the text block's font, for empty lines and ellipses.
  CTKMarkupRun* CreateBlockRun(LPCWSTR lpszText) {
    CTKMarkupRun* pRun =
        static_cast<CTKMarkupRun*>(CreateThrough(m_pBlock->GetMarkupContext(), CTKMarkupRun::GetMarkupClass()));
    pRun->SetLogicalParent(m_pBlock);
    pRun->SetText(lpszText);
    pRun->PrepareFont(m_pDC);
    return pRun;
  }

  void AddEmptyLinePiece() {
    CTKMarkupRun* pRun = CreateBlockRun(u" ");
    // The range 0 to 0 covers none of the space, so the piece measures zero wide and one line
    // high.
    Piece p(pRun, 0, 0, FALSE);
    pRun->Release();  // the piece holds it
    Measure(p);
    m_pending.push_back(p);
  }

  TKMARKUPTEXTPOS AdvancedFrom(const Piece& p, TKMARKUPTEXTPOS pos) const {
    p.pInline->Advance(pos);
    return pos;
  }

  // Queues the current range, moves to a new line if the queued word does not fit, then places the
  // queue piece by piece. Pieces are expected to be measured before they are queued, since the
  // sums here use their widths.
  void FlushWord() {
    if (m_bHasCurrent && (m_current.start != m_current.end || m_current.bParagraphStart)) {
      m_pending.push_back(m_current);
      m_current = Piece(m_current.pInline, m_current.end, m_current.end, FALSE);
    }
    // The word moves down only when something already stands on the line; otherwise a word wider
    // than the block would be pushed from line to line. With a width of 50, a position of 30 and a
    // word of 25, the sum 55 starts a new line.
    if (m_nWrapping && m_nCurrentX > 0) {
      long long nSum = m_nCurrentX;
      for (const Piece& p : m_pending) nSum += p.width;
      if (nSum > m_nWidth) {
        m_line.bWrapped = TRUE;
        FinishLine();
      }
    }
    while (!m_pending.empty()) {
      Piece p = m_pending.front();
      m_pending.pop_front();
      // Blanks are dropped at the start of every line but the first, whether the line began by
      // wrapping or by a line feed. Leading blanks of the first line stay, since no height has
      // been added yet.
      if (m_nCurrentX == 0 && m_nTotalHeight > 0) {
        bool bSkipped = false;
        while (p.start != p.end && p.start >= 0 && p.pInline->IsBlank(p.start)) {
          p.start = AdvancedFrom(p, p.start);
          bSkipped = true;
        }
        if (bSkipped) {
          if (p.start == p.end || p.start < 0) continue;  // only blanks
          Measure(p);
        }
      }
      // Only wrapping mode 1 breaks inside a word. In the other wrapping modes a word that is too
      // wide is placed whole and runs past the width.
      if (m_nWrapping == 1 && p.start != p.end && static_cast<long long>(m_nCurrentX) + p.width > m_nWidth) {
        BreakWord(p);
        continue;
      }
      // Neighbouring ranges of one inline are joined into one piece, so they are drawn in one
      // call. Justified text keeps its words apart, because ArrangeOverride has to shift each of
      // them.
      if (!m_bJustify && !m_line.pieces.empty()) {
        Piece& last = m_line.pieces.back();
        if (last.pInline == p.pInline && last.end == p.start && !p.bParagraphStart) {
          const int nOld = last.width;
          last.end = p.end;
          Measure(last);
          // The joined range is measured anew and may differ from the sum of its parts, so the
          // position moves by the difference. A last piece growing from 20 to 45 moves the
          // position from 20 to 45.
          m_nCurrentX = MarkupSaturate(static_cast<long long>(m_nCurrentX) + last.width - nOld);
          continue;
        }
      }
      Place(p);
    }
  }

  // The height of all finished lines is the top of this one; FinishLine therefore adds a line's
  // height only after its pieces are placed.
  void Place(Piece& p) {
    p.x = m_nCurrentX;
    p.y = m_nTotalHeight;
    m_nCurrentX = MarkupAdd(m_nCurrentX, p.width);
    m_line.pieces.push_back(p);
  }

  // Wrap: the longest prefix (at least one character) that fits goes on this
  // line; the rest is handled next and may be broken again.
  void BreakWord(Piece& p) {
    const TKMARKUPTEXTPOS oldEnd = p.end;
    const int nRoom = MarkupSub(m_nWidth, m_nCurrentX);
    // Taking one character without measuring guarantees progress; with a width of 0 the same rest
    // would otherwise come back forever.
    TKMARKUPTEXTPOS fit = AdvancedFrom(p, p.start);  // at least one character
    for (;;) {
      TKMARKUPTEXTPOS next = AdvancedFrom(p, fit);
      if (next < 0 || next > oldEnd || fit == oldEnd) break;
      const SIZE sz = p.pInline->MeasureRange(m_pDC, p.start, next);
      if (sz.cx > nRoom) break;
      fit = next;
    }
    // A stop beyond the piece, or none at all, means the piece cannot be split, so it is taken
    // whole.
    if (fit < 0 || fit > oldEnd) fit = oldEnd;
    p.end = fit;
    Measure(p);
    Place(p);
    m_line.bWrapped = TRUE;
    FinishLine();
    if (fit != oldEnd) {
      Piece rest(p.pInline, fit, oldEnd, FALSE);
      Measure(rest);
      m_pending.push_front(rest);
    }
  }

  // Does nothing for a line without pieces, so callers may call it whenever a line could be open.
  // bWrapped has to be set beforehand, because the line is moved away here.
  void FinishLine() {
    if (m_line.pieces.empty()) return;
    // Trimming comes first because it changes the pieces that the width, descent and height below
    // are taken from.
    if (m_nTrimming && m_nCurrentX > m_nWidth) AddEllipsis();
    int nWidth = 0, nDescent = 0;
    for (const Piece& p : m_line.pieces) {
      nWidth = MarkupAdd(nWidth, p.width);
      nDescent = std::max(nDescent, p.descent);
    }
    int nHeight = 0;
    // The pieces share a baseline, so the height is the tallest part above it plus the deepest
    // descent. Pieces of height 20 with descent 4 and height 12 with descent 6 give a line of 22,
    // more than either of them.
    for (const Piece& p : m_line.pieces)
      nHeight = std::max(nHeight, MarkupSaturate(static_cast<long long>(nDescent) + p.height - p.descent));
    m_line.width = nWidth;
    m_line.descent = nDescent;
    m_line.height = nHeight;
    m_nWidest = std::max(m_nWidest, nWidth);
    m_nCurrentX = 0;
    m_nTotalHeight = MarkupAdd(m_nTotalHeight, nHeight);
    m_pLines->push_back(std::move(m_line));
    // Moving empties the vector of pieces but leaves the plain numbers and bWrapped as they were,
    // so a fresh line is assigned.
    m_line = Line();
  }

  // Keeps whole pieces while they fit beside the dots, cuts the first one that does not, and drops
  // all after it. The dots are in the block's font, not the font of the text they replace.
  void AddEllipsis() {
    CTKMarkupRun* pRun = CreateBlockRun(u"...");
    Piece ellipsis(pRun, 0, 3, FALSE);
    pRun->Release();
    Measure(ellipsis);
    // Can be negative in a very narrow block; then the first piece is cut to nothing and the dots
    // stand alone.
    const int nLimit = MarkupSub(m_nWidth, ellipsis.width);
    int nSum = 0;
    size_t i = 0;
    for (; i < m_line.pieces.size(); i++) {
      Piece& p = m_line.pieces[i];
      if (static_cast<long long>(nSum) + p.width <= nLimit) {
        nSum = MarkupAdd(nSum, p.width);
        continue;
      }
      const TKMARKUPTEXTPOS oldEnd = p.end;
      TKMARKUPTEXTPOS cut = p.start, lastWordBreak = -1;
      for (TKMARKUPTEXTPOS next = AdvancedFrom(p, cut); next >= 0 && next <= oldEnd && cut != oldEnd;
           next = AdvancedFrom(p, cut)) {
        if (static_cast<long long>(nSum) + p.pInline->MeasureRange(m_pDC, p.start, next).cx > nLimit) break;
        cut = next;
        if (p.pInline->IsWordBreak(cut)) lastWordBreak = cut;
      }
      // Mode 2 cuts at a word break. With a limit of 50 and characters 10 wide, "one two" first
      // fits as "one t" and falls back to "one". If the piece has no break, it is dropped when
      // other text precedes it; with nothing before it, the cut inside the word stands, so some
      // text remains.
      if (m_nTrimming == 2) {
        if (lastWordBreak >= 0) cut = lastWordBreak;
        else if (nSum != 0) cut = p.start;
      }
      p.end = cut;
      Measure(p);
      nSum = MarkupAdd(nSum, p.width);
      i++;
      break;
    }
    m_line.pieces.resize(std::min(i, m_line.pieces.size()));
    ellipsis.x = nSum;
    ellipsis.y = m_nTotalHeight;
    m_line.pieces.push_back(ellipsis);
    m_nCurrentX = MarkupAdd(nSum, ellipsis.width);
  }

  CTKMarkupTextBlock* m_pBlock;
  CTKMarkupDrawingContext* m_pDC;
  const int m_nWidth;
  const int m_nWrapping;
  const int m_nTrimming;
  const bool m_bJustify;
  std::vector<Line>* m_pLines = nullptr;
  Line m_line;
  // The range read since the last flush; it is valid only while m_bHasCurrent is set.
  Piece m_current;
  bool m_bHasCurrent = false;
  // Measured pieces of the word being gathered, in text order, not yet given a line.
  std::deque<Piece> m_pending;
  // Also tells FlushWord whether the line is still at its start, so FinishLine has to set it back
  // to 0.
  int m_nCurrentX = 0;
  int m_nTotalHeight = 0;
  int m_nWidest = 0;
};

// ---- text block --------------------------------------------------------------------------------

const std::vector<CTKMarkupTextBlock::Line>& CTKMarkupTextBlock::GetLines() const {
  static const std::vector<Line> s_empty;
  return m_pLines ? *m_pLines : s_empty;
}

CTKMarkupInline* CTKMarkupTextBlock::GetFirstInline() const {
  // The runs have to exist before an item is read: a text still kept in its run's place is no
  // inline, and the cast would answer null.
  m_pInlines->MakeRuns();
  if (m_pInlines->GetCount() == 0) return nullptr;
  CTKMarkupInline* pFirst = MarkupDynamicCast<CTKMarkupInline>(m_pInlines->GetItem(0));
  return pFirst ? pFirst->GetFirstInline() : nullptr;
}

void CTKMarkupTextBlock::InvalidateMeasureCore(CTKMarkupDrawingContext* pDC) {
  // Content widths are never negative, so -1 matches none and the next measure rebuilds. The old
  // lines stay until then, and drawing and hit testing go on using them.
  m_nRememberedWidth = -1;
  CTKMarkupFrameworkElement::InvalidateMeasureCore(pDC);
}

// The offered height is not used: lines are built for the width alone, and the result may be
// taller than the offer.
SIZE CTKMarkupTextBlock::MeasureOverride(CTKMarkupDrawingContext* pDC, int cx, int) {
  const CTKMarkupThickness* pPadding = MarkupDynamicCast<CTKMarkupThickness>(GetValue(m_pPaddingProperty));
  if (!pPadding) pPadding = CTKMarkupThickness::GetSharedZeroThickness();
  const int nWidth =
      MarkupSaturate(std::max<long long>(0, static_cast<long long>(cx) - pPadding->left - pPadding->right));
  const int nWrapping = MarkupEnumValue(GetValue(m_pTextWrappingProperty), 0);
  // Trimming applies only to text that does not wrap, and justifying only to text that does.
  const int nTrimming = nWrapping ? 0 : MarkupEnumValue(GetValue(m_pTextTrimmingProperty), 0);
  const bool bJustify = nWrapping && MarkupEnumValue(GetValue(m_pTextAlignmentProperty), 0) == 3;
  // Without wrapping or trimming the lines do not depend on the width, so any lines still valid
  // can be kept when only the width changes.
  const bool bReuse = nWidth == m_nRememberedWidth || (!nWrapping && !nTrimming && m_nRememberedWidth != -1);
  if (!bReuse || !m_pLines) {
    m_nRememberedWidth = nWidth;
    auto pLines = std::make_unique<std::vector<Line>>();
    LineBuilder builder(this, pDC, nWidth, nWrapping, nTrimming, bJustify);
    builder.Build(*pLines, m_nContentWidth, m_nContentHeight);
    m_pLines = std::move(pLines);
  }
  return SIZE{MarkupSaturate(static_cast<long long>(pPadding->left) + pPadding->right + m_nContentWidth),
              MarkupSaturate(static_cast<long long>(pPadding->top) + pPadding->bottom + m_nContentHeight)};
}

// Sets only the offsets of the pieces; x and y from line building stay, so the same lines can be
// arranged again for another size without adding up shifts.
SIZE CTKMarkupTextBlock::ArrangeOverride(int cx, int cy) {
  if (!m_pLines) return SIZE{cx, cy};
  const CTKMarkupThickness* pPadding = MarkupDynamicCast<CTKMarkupThickness>(GetValue(m_pPaddingProperty));
  if (!pPadding) pPadding = CTKMarkupThickness::GetSharedZeroThickness();
  const int nAlignment = MarkupEnumValue(GetValue(m_pTextAlignmentProperty), 0);
  for (Line& line : *m_pLines) {
    const int nFree = MarkupSaturate(static_cast<long long>(cx) - line.width - pPadding->right - pPadding->left);
    int nOffset = nAlignment == 1 ? nFree : nAlignment == 2 ? nFree / 2 : 0;
    int nGaps = -1, nRemaining = nFree;
    // Only lines that ended by wrapping are stretched; the last line of a paragraph keeps its
    // natural spacing. The count starts at -1 because there is one gap fewer than there are words.
    if (nAlignment == 3 && line.bWrapped && static_cast<long long>(cx) - line.width > 0 && !line.pieces.empty()) {
      nGaps = -1;
      for (const Piece& p : line.pieces)
        if (!p.bParagraphStart) nGaps++;
    }
    bool bFirstWord = true;
    for (Piece& p : line.pieces) {
      if (nGaps > 0 && !p.bParagraphStart) {
        if (bFirstWord) {
          bFirstWord = false;
        } else {
          // Dividing what is left by the gaps left spreads the rounding: 10 pixels over 3 gaps
          // become 3, 3 and 4. The offset accumulates, so each word also carries the shifts before
          // it.
          const int nShare = std::max(nRemaining / nGaps, 1);
          nOffset = MarkupAdd(nOffset, nShare);
          nRemaining = MarkupSub(nRemaining, nShare);
          nGaps--;
        }
      }
      p.xOffset = MarkupAdd(pPadding->left, nOffset);
      // Starts with the piece at the bottom of the line; the cases below correct from there, and
      // values without a case keep this position.
      p.yOffset = MarkupSaturate(static_cast<long long>(line.height) + pPadding->top - p.height);
      switch (MarkupEnumValue(p.pInline->GetValue(CTKMarkupInline::m_pBaselineAlignmentProperty), 3)) {
        case 0:
        case 4:
          // The line height cancels out, which leaves the piece at the top of the line.
          p.yOffset = MarkupSaturate(static_cast<long long>(p.yOffset) + p.height - line.height);
          break;
        case 1:
          p.yOffset = MarkupSaturate(p.yOffset + (static_cast<long long>(p.height) - line.height) / 2);
          break;
        case 3:
          // Lifts the piece until the baselines meet. In a line of height 22 and descent 6, a
          // piece of height 20 and descent 4 gets offset 0 and one of height 12 and descent 6 gets
          // 10; both baselines are then at 16. This is also the choice when no alignment is set.
          p.yOffset = MarkupSaturate(static_cast<long long>(p.yOffset) + p.descent - line.descent);
          break;
        case 6:
          // Puts the baseline half the line's descent below the common one.
          p.yOffset = MarkupSaturate(static_cast<long long>(p.yOffset) + p.descent - line.descent / 2);
          break;
        case 7:
          // The line height cancels out here too: the top of the piece ends up at half the line's
          // descent less its own descent, which can lie above the line.
          p.yOffset =
              MarkupSaturate(static_cast<long long>(p.yOffset) + line.descent / 2 + p.height - p.descent - line.height);
          break;
        default:
          break;
      }
      p.pInline->ArrangeRange(p.GetArrangedRect(), p.start, p.end);
    }
  }
  return SIZE{cx, cy};
}

void CTKMarkupTextBlock::OnRender(CTKMarkupDrawingContext* pDC) {
  CTKMarkupBrush* pBlockBackground =
      MarkupDynamicCast<CTKMarkupBrush>(GetValue(CTKMarkupTextElement::m_pBackgroundProperty));
  if (pBlockBackground) pDC->FillRectangle(RECT{0, 0, m_szRenderSize.cx, m_szRenderSize.cy}, pBlockBackground);
  if (!m_pLines) return;
  const COLORREF clrDefault = m_pMarkupContext ? m_pMarkupContext->GetDefaultColor() : 0;
  CTKMarkupSolidColorBrush* pFallback = new CTKMarkupSolidColorBrush(new CTKMarkupColor(clrDefault));
  CTKMarkupBrush* pLastColor = nullptr;
  const RECT& rcClip = pDC->GetClipBox();
  for (const Line& line : *m_pLines) {
    for (const Piece& p : line.pieces) {
      const RECT rc = p.GetArrangedRect();
      // Skips pieces outside the clip box, and also those without width, such as the ones made for
      // empty lines.
      if (std::max(rc.left, rcClip.left) >= std::min(rc.right, rcClip.right) ||
          std::max(rc.top, rcClip.top) >= std::min(rc.bottom, rcClip.bottom))
        continue;
      CTKMarkupBrush* pBackground =
          MarkupDynamicCast<CTKMarkupBrush>(p.pInline->GetValue(CTKMarkupTextElement::m_pBackgroundProperty));
      // A piece whose background is the very brush of the block is skipped, as that brush has
      // already filled the whole area.
      if (pBackground && pBackground != pBlockBackground) pDC->FillRectangle(rc, pBackground);
      CTKMarkupBrush* pForeground =
          MarkupDynamicCast<CTKMarkupBrush>(p.pInline->GetValue(CTKMarkupTextElement::m_pForegroundProperty));
      if (!pForeground) pForeground = pFallback;
      if (pForeground != pLastColor) {
        pDC->SetTextColor(pForeground);
        pLastColor = pForeground;
      }
      p.pInline->RenderRange(pDC, rc, p.start, p.end);

      // Underline and strike-through bars, in the colour of the element that
      // asked for them.
      const int nDecorations =
          MarkupEnumValue(p.pInline->GetValue(CTKMarkupTextElement::m_pTextDecorationsProperty), 0);
      // The value may come from an enclosing element, say an underlined span; its foreground
      // colours the bar even where a run inside has a colour of its own.
      const CTKMarkupObject* pHolder = p.pInline->FindValueOwner(CTKMarkupTextElement::m_pTextDecorationsProperty);
      if (!nDecorations || !pHolder) continue;
      CTKMarkupBrush* pBarBrush =
          MarkupDynamicCast<CTKMarkupBrush>(pHolder->GetValue(CTKMarkupTextElement::m_pForegroundProperty));
      if (!pBarBrush) pBarBrush = pFallback;
      const int D = line.descent, H = line.height, d = p.descent;
      const int nBar = std::max(D / 3, 1);
      if (nDecorations & 1) {
        // The underline starts one bar thickness below the baseline. With a bottom of 30 and
        // descents of 6, the bar is 2 thick and reaches from 26 to 28.
        const int top = MarkupSaturate(static_cast<long long>(rc.bottom) - d + nBar);
        pDC->FillRectangle(RECT{rc.left, top, rc.right, MarkupAdd(top, nBar)}, pBarBrush);
      }
      if (nDecorations & 2) {
        const int top = MarkupSaturate(static_cast<long long>(rc.bottom) - d + D - (static_cast<long long>(H) - D) / 2);
        pDC->FillRectangle(RECT{rc.left, top, rc.right, MarkupAdd(top, nBar)}, pBarBrush);
      }
    }
  }
  // The context is made to let go of the brush before the fallback, possibly the last one set, is
  // released.
  pDC->SetTextColor(nullptr);
  pFallback->Release();
}

// Uses the same arranged rectangles as drawing, with right and bottom edges excluded so that
// adjoining pieces do not both claim a point. Padding, gaps and the space beside short lines
// belong to the block itself.
CTKMarkupInputElement* CTKMarkupTextBlock::HitTestCore(int x, int y) {
  if (m_pLines) {
    for (const Line& line : *m_pLines) {
      for (const Piece& p : line.pieces) {
        const RECT rc = p.GetArrangedRect();
        if (x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom) {
          CTKMarkupInputElement* pHit = p.pInline->InputHitTest(x, y);
          return pHit ? pHit : this;
        }
      }
    }
  }
  return this;
}
