/*
 * Keeps a range and a position and paints them as a partly filled bar, either flat in system
 * colours or in visual-style chunks. The base class holds the numbers and asks its holder for a
 * redraw when one changes. The control supplies the rectangle and finds the painter through its
 * bar's paint manager; the painter reads everything back through the base class, so it depends on
 * no particular control. Stored numbers may contradict each other, and the fill is made to fit
 * only when it is drawn.
 */
#include "toolkit/commandbars/controlprogress.h"

#include <algorithm>

#include "platform/framework/afxgdi.h"
#include "platform/gdi/syscolors.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/common/painttheme.h"
#include "toolkit/common/propexchange.h"
#include "toolkit/common/propexchangeschema.h"

IMPLEMENT_SERIAL(CTKControlProgress, CTKControl, VERSIONABLE_SCHEMA | kTKSchemaCurrent)

namespace {

// The visual-style class, parts and properties of progress bars.
constexpr const char16_t* kProgressClass = u"PROGRESS";
constexpr int kPartBar = 1;    // PP_BAR
constexpr int kPartChunk = 3;  // PP_CHUNK
constexpr int kPropChunkSize = 2411;  // TMT_PROGRESSCHUNKSIZE
constexpr int kPropSpaceSize = 2412;  // TMT_PROGRESSSPACESIZE

}  // namespace

// ---- range and position ----

void CTKProgressBase::SetRange(int nLower, int nUpper) {
  if (nLower == m_nLower && nUpper == m_nUpper) return;
  // The order of the bounds is not checked; a reversed range is kept as given and draws no fill.
  m_nLower = nLower;
  m_nUpper = nUpper;
  RedrawProgress();
}

void CTKProgressBase::SetPos(int nPos) {
  // The order of the two steps decides what a reversed range gives: with 100 to 0, position 50
  // becomes 100 and then 0, so the upper bound wins. std::clamp would be undefined for such a
  // range.
  nPos = std::max(nPos, m_nLower);
  nPos = std::min(nPos, m_nUpper);
  // Compared after clamping, so asking for 150 in a range of 0 to 100 redraws nothing once the
  // position is 100.
  if (nPos == m_nPos) return;
  m_nPos = nPos;
  RedrawProgress();
}

// ---- drawing ----

CTKProgressPaintManager::CTKProgressPaintManager(CTKBarPaintManager* pPaintManager) : m_pPaintManager(pPaintManager) {
  // During construction this runs this class's own version, even when a derived painter overrides
  // it.
  RefreshMetrics();
}

CTKProgressPaintManager::~CTKProgressPaintManager() = default;

void CTKProgressPaintManager::RefreshMetrics() { m_themeProgress.OpenThemeData(nullptr, kProgressClass); }

BOOL CTKProgressPaintManager::IsThemed() {
  // A painter whose look does not tell counts as the default look.
  auto* pSource = dynamic_cast<CTKPaintThemeSource*>(m_pPaintManager);
  const TKPaintTheme theme = pSource ? pSource->GetBaseTheme() : TKPaintTheme::Default;
  if (theme == TKPaintTheme::Default || theme == TKPaintTheme::Office)
    return FALSE;
  return m_themeProgress.IsAppThemed();
}

int CTKProgressPaintManager::FilledWidth(int nInnerWidth, int nLower, int nUpper, int nPos) {
  // The stored range may be empty or reversed, and the position may lie
  // outside a range narrowed after it was set.
  if (nInnerWidth <= 0 || nUpper <= nLower) return 0;
  // The difference of two ints can exceed an int: -2000000000 to 2000000000 spans 4000000000.
  const long long nSpan = static_cast<long long>(nUpper) - nLower;
  const long long nDone = static_cast<long long>(std::clamp(nPos, nLower, nUpper)) - nLower;
  // Adding half the span rounds to the nearest pixel. An inner width of 96 at position 33 of 0 to
  // 100 gives (3168 + 50) / 100 = 32, and the upper bound gives exactly the inner width.
  return static_cast<int>((nInnerWidth * nDone + nSpan / 2) / nSpan);
}

void CTKProgressPaintManager::DrawProgress(CDC* pDC, CTKProgressBase* pProgress) {
  if (!pDC || !pProgress) return;
  const CRect rc = pProgress->GetProgressRect();
  const BOOL bThemed = IsThemed();
  CRect rcInner(rc);
  // The inset leaves room for the frame. A bar of 100 by 16 keeps 92 by 10 inside when themed and
  // 96 by 12 when classic.
  if (bThemed) rcInner.DeflateRect(4, 3);
  else rcInner.DeflateRect(2, 2);
  int nLower = 0, nUpper = 0;
  pProgress->GetRange(nLower, nUpper);
  const int nFilled = FilledWidth(rcInner.Width(), nLower, nUpper, pProgress->GetPos());

  if (!bThemed) {
    pDC->FillSolidRect(rc, ::GetSysColor(COLOR_BTNFACE));
    pDC->Draw3dRect(rc, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNSHADOW));
    // Too narrow for a fill, so only the frame is shown.
    if (rcInner.Width() < 2) return;
    pDC->FillSolidRect(rcInner.left, rcInner.top, nFilled, rcInner.Height(), ::GetSysColor(COLOR_HIGHLIGHT));
    return;
  }

  m_themeProgress.DrawThemeBackground(pDC->GetSafeHdc(), kPartBar, 0, rc, nullptr);
  // These starting values stand in for sizes the theme does not supply; an inner height of 10
  // gives chunks 6 wide with gaps of 2.
  int nChunk = rcInner.Height() * 2 / 3;
  int nSpace = 2;
  m_themeProgress.GetThemeInt(0, 0, kPropChunkSize, &nChunk);
  m_themeProgress.GetThemeInt(0, 0, kPropSpaceSize, &nSpace);
  // A damaged theme must not make the steps stand still or run backwards.
  nChunk = std::max(nChunk, 1);
  nSpace = std::max(nSpace, 0);
  // Rounds up, so each step begun by the filled width gets a chunk. With chunks of 6 and gaps of
  // 2, a width of 46 gives 53 / 8 = 6 chunks, and a width of 0 gives none.
  const int nChunks = static_cast<int>((static_cast<long long>(nFilled) + nSpace + nChunk - 1) / (nChunk + nSpace));
  // The last chunk ends a pixel before the inner edge; a chunk with no room
  // left is not drawn.
  int x = rcInner.left;
  for (int i = 0; i < nChunks && x < rcInner.right - 1; ++i) {
    // The last chunk is cut to fit. In an inner width of 92 the twelfth chunk starts at 88 and
    // ends at 91, 3 pixels wide.
    CRect rcChunk(x, rcInner.top, std::min(x + nChunk, rcInner.right - 1), rcInner.bottom);
    m_themeProgress.DrawThemeBackground(pDC->GetSafeHdc(), kPartChunk, 0, rcChunk, nullptr);
    x += nChunk + nSpace;
  }
}

// ---- the control ----

CTKControlProgress::CTKControlProgress() {
  m_controlType = TKControlType::Plain;
  m_nWidth = kDefaultWidth;
}

CTKProgressPaintManager* CTKControlProgress::GetProgressPaintManager() {
  CTKBarPaintManager* pPaintManager = GetPaintManager();
  // Null when the control has no paint manager, so callers must test the result.
  return pPaintManager ? pPaintManager->GetProgressPaintManager() : nullptr;
}

CSize CTKControlProgress::GetSize(CDC*) {
  // A height of zero or less counts as not set.
  if (m_nHeight > 0) return CSize(m_nWidth, m_nHeight);
  CTKProgressPaintManager* pProgressPaint = GetProgressPaintManager();
  return CSize(m_nWidth, pProgressPaint ? pProgressPaint->m_nDefaultHeight : CTKProgressPaintManager::kDefaultHeight);
}

void CTKControlProgress::Draw(CDC* pDC) {
  if (CTKProgressPaintManager* pProgressPaint = GetProgressPaintManager()) pProgressPaint->DrawProgress(pDC, this);
}

void CTKControlProgress::OnClick(BOOL bKeyboard, CPoint pt) {
  // A drag needs a mouse position, so a keyboard click does nothing.
  if (!bKeyboard && IsCustomizeMode() && IsCustomizable()) CustomizeStartDrag(pt);
}

void CTKControlProgress::Copy(CTKControl* pSource, BOOL bRecursive) {
  CTKControl::Copy(pSource, bRecursive);
  auto* pProgress = dynamic_cast<CTKControlProgress*>(pSource);
  if (!pProgress) return;
  int nLower = 0, nUpper = 0;
  pProgress->GetRange(nLower, nUpper);
  // The range must come before the position, because SetPos clamps to the range in force. Copying
  // position 300 of 0 to 500 into a new control would otherwise stop at 100. A source position
  // outside its own range arrives clamped.
  SetRange(nLower, nUpper);
  SetPos(pProgress->GetPos());
}

CTKControl* CTKControlProgress::Clone(BOOL bRecursive) {
  auto* pClone = new CTKControlProgress();
  pClone->Copy(this, bRecursive);
  return pClone;
}

void CTKControlProgress::DoPropExchange(CTKPropExchange* pPX) {
  CTKControl::DoPropExchange(pPX);
  // The locals start with the current values, so the same three calls serve storing and loading.
  int nLower = m_nLower, nUpper = m_nUpper, nPos = m_nPos;
  PropExchangeIntDefault(pPX, u"Min", &nLower, 0);
  PropExchangeIntDefault(pPX, u"Max", &nUpper, 100);
  PropExchangeIntDefault(pPX, u"Pos", &nPos, 0);
  // Only a load goes on from here. It bypasses SetRange and SetPos, so nothing is clamped or
  // redrawn.
  if (pPX->IsStoring()) return;
  // Any three numbers draw soundly: the drawing keeps the fill inside.
  m_nLower = nLower;
  m_nUpper = nUpper;
  m_nPos = nPos;
}
