// What a mouse click on a row does: for each button (left, right) and
// event (down, up), which steps the click performs. The control builds one
// set from a scheme and the mouse dispatch reads it.
#pragma once

#include <optional>

#include "platform/base/cmdtarget.h"

// The click schemes by their numbers: the control's own, and one whose
// clicks do nothing on a row.
enum class TKReportBehaviorScheme : int {
  None = 0,
  Default = 0x20000000,  // the scheme the control uses
};

// The scheme of a number (0 or 0x20000000); none for any other.
std::optional<TKReportBehaviorScheme> TKReportBehaviorSchemeFromNumber(int nScheme);
inline int TKReportBehaviorSchemeNumber(TKReportBehaviorScheme scheme) { return static_cast<int>(scheme); }

class CTKReportBehaviorRowMouseButton : public CCmdTarget {
 public:
  CTKReportBehaviorRowMouseButton(int nButton, int nEvent) : m_nButton(nButton), m_nEvent(nEvent) {}
  // Every setting FALSE.
  void Reset();

  BOOL bFocusRow = FALSE;
  BOOL bFocusRowTemporarily = FALSE;
  BOOL bSelectRow = FALSE;
  BOOL bKeepSelectionIfSelected = FALSE;
  BOOL bKeepFocusIfSelected = FALSE;
  BOOL bKeepSelectionIfModifierAtDown = FALSE;
  BOOL bKeepFocusIfModifierAtDown = FALSE;
  BOOL bKeepSelectionIfModifier = FALSE;
  BOOL bKeepFocusIfModifier = FALSE;
  BOOL bFocusColumn = FALSE;
  BOOL bMakeRowVisible = FALSE;
  BOOL bClick = FALSE;
  BOOL bContextMenu = FALSE;
  BOOL bCheckSelectedRows = FALSE;
  BOOL bStartDrag = FALSE;
  BOOL bStopDrag = FALSE;

  const int m_nButton;  // 1 left, 3 right
  const int m_nEvent;   // 0 down, 1 up
};

class CTKReportBehaviorRowMouse : public CCmdTarget {
 public:
  explicit CTKReportBehaviorRowMouse(int nEvent);
  ~CTKReportBehaviorRowMouse() override;

  CTKReportBehaviorRowMouseButton* Left;
  CTKReportBehaviorRowMouseButton* Right;
};

class CTKReportBehaviorRow : public CCmdTarget {
 public:
  CTKReportBehaviorRow();
  ~CTKReportBehaviorRow() override;

  CTKReportBehaviorRowMouse* MouseDown;
  CTKReportBehaviorRowMouse* MouseUp;
};

class CTKReportBehavior : public CCmdTarget {
 public:
  explicit CTKReportBehavior(TKReportBehaviorScheme scheme = TKReportBehaviorScheme::Default);
  ~CTKReportBehavior() override;

  // Clears the row part's settings and applies the scheme's.
  void SetScheme(TKReportBehaviorScheme scheme);
  TKReportBehaviorScheme GetScheme() const { return m_scheme; }
  // The button object the mouse dispatch reads for a button (1 left, 3
  // right) and event (0 down, 1 up).
  CTKReportBehaviorRowMouseButton* GetRowButton(int nButton, int nEvent) const;

  CTKReportBehaviorRow* Row;
  CTKReportBehaviorRow* GroupRow;  // read by nothing; kept all FALSE

 private:
  TKReportBehaviorScheme m_scheme;
};
