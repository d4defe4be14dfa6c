/*
 * Keeps a tree of flags for mouse presses and releases on report rows. Constructors build it from
 * the behavior down to the single button and destructors delete it the same way, so a pointer from
 * GetRowButton must not outlive its behavior. SetScheme rewrites the flags of the Row branch in
 * place, which keeps such pointers valid across a change of scheme.
 */
#include "toolkit/report/reportbehavior.h"

void CTKReportBehaviorRowMouseButton::Reset() {
  bFocusRow = bFocusRowTemporarily = bSelectRow = FALSE;
  bKeepSelectionIfSelected = bKeepFocusIfSelected = FALSE;
  bKeepSelectionIfModifierAtDown = bKeepFocusIfModifierAtDown = FALSE;
  bKeepSelectionIfModifier = bKeepFocusIfModifier = FALSE;
  bFocusColumn = bMakeRowVisible = bClick = bContextMenu = FALSE;
  bCheckSelectedRows = bStartDrag = bStopDrag = FALSE;
}

// Left gets button number 1 and Right 3, the number GetRowButton tests for; nEvent is 0 for
// MouseDown and 1 for MouseUp.
CTKReportBehaviorRowMouse::CTKReportBehaviorRowMouse(int nEvent)
    : Left(new CTKReportBehaviorRowMouseButton(1, nEvent)), Right(new CTKReportBehaviorRowMouseButton(3, nEvent)) {}

CTKReportBehaviorRowMouse::~CTKReportBehaviorRowMouse() {
  delete Left;
  delete Right;
}

CTKReportBehaviorRow::CTKReportBehaviorRow()
    : MouseDown(new CTKReportBehaviorRowMouse(0)), MouseUp(new CTKReportBehaviorRowMouse(1)) {}

CTKReportBehaviorRow::~CTKReportBehaviorRow() {
  delete MouseDown;
  delete MouseUp;
}

std::optional<TKReportBehaviorScheme> TKReportBehaviorSchemeFromNumber(int nScheme) {
  for (TKReportBehaviorScheme scheme : {TKReportBehaviorScheme::None, TKReportBehaviorScheme::Default})
    if (TKReportBehaviorSchemeNumber(scheme) == nScheme) return scheme;
  // An unknown number gives no value, which a caller can tell apart from None.
  return std::nullopt;
}

CTKReportBehavior::CTKReportBehavior(TKReportBehaviorScheme scheme)
    : Row(new CTKReportBehaviorRow), GroupRow(new CTKReportBehaviorRow), m_scheme(scheme) {
  SetScheme(scheme);
}

CTKReportBehavior::~CTKReportBehavior() {
  delete Row;
  delete GroupRow;
}

CTKReportBehaviorRowMouseButton* CTKReportBehavior::GetRowButton(int nButton, int nEvent) const {
  // Only event 0 means the press and only button 3 the right one: button 2 with event 5 gives
  // MouseUp->Left.
  CTKReportBehaviorRowMouse* mouse = nEvent == 0 ? Row->MouseDown : Row->MouseUp;
  return nButton == 3 ? mouse->Right : mouse->Left;
}

void CTKReportBehavior::SetScheme(TKReportBehaviorScheme scheme) {
  m_scheme = scheme;
  Row->MouseDown->Left->Reset();
  Row->MouseDown->Right->Reset();
  Row->MouseUp->Left->Reset();
  Row->MouseUp->Right->Reset();
  // None ends here with the Row flags cleared. Default sets its own on top of the cleared ones, so
  // nothing of an earlier scheme or a manual change remains.
  if (scheme != TKReportBehaviorScheme::Default) return;

  CTKReportBehaviorRowMouseButton* downLeft = Row->MouseDown->Left;
  downLeft->bFocusRow = TRUE;
  downLeft->bSelectRow = TRUE;
  downLeft->bKeepSelectionIfSelected = TRUE;
  downLeft->bKeepFocusIfSelected = TRUE;
  downLeft->bFocusColumn = TRUE;
  downLeft->bMakeRowVisible = TRUE;
  downLeft->bStartDrag = TRUE;

  CTKReportBehaviorRowMouseButton* upLeft = Row->MouseUp->Left;
  upLeft->bFocusRow = TRUE;
  upLeft->bSelectRow = TRUE;
  upLeft->bKeepSelectionIfModifierAtDown = TRUE;
  upLeft->bKeepFocusIfModifierAtDown = TRUE;
  upLeft->bClick = TRUE;
  upLeft->bStopDrag = TRUE;

  // A right press changes nothing.
  CTKReportBehaviorRowMouseButton* upRight = Row->MouseUp->Right;
  upRight->bFocusRow = TRUE;
  upRight->bSelectRow = TRUE;
  upRight->bKeepSelectionIfSelected = TRUE;
  upRight->bFocusColumn = TRUE;
  upRight->bClick = TRUE;
  upRight->bContextMenu = TRUE;
  upRight->bStopDrag = TRUE;
}
