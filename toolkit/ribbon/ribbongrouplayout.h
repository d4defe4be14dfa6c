// The layout record of a group: one entry per visible control, made at
// the start of a layout pass and freed at its end.
#pragma once

#include <vector>

#include "toolkit/commandbars/control.h"
#include "toolkit/ribbon/ribbongroup.h"

// The ribbon's measures a group's layout works with.
struct TKRibbonGroupMetrics {
  int h = 22;  // control height
  int c = 17;  // group caption height
  int H = 93;  // group height
  int R = 3;   // rows of small controls
};

struct CTKRibbonGroup::LayoutItem {
  CTKControl* pControl = nullptr;
  CRect rcControl;
  CRect rcRow;
  int cx = 0;
  int cy = 0;
  BOOL bHidden = FALSE;
  BOOL bWrap = FALSE;
  BOOL bBeginGroup = FALSE;
  BOOL bGroupStart = FALSE;
  TKButtonStyle measuredStyle = TKButtonStyle::Automatic;
  int nRunWidth = 0;
  TKRibbonSize size = TKRibbonSize::None;
  BOOL IsGallery() const { return pControl->GetType() == TKControlType::Gallery; }
};

struct CTKRibbonGroup::LayoutRecord {
  // The ribbon's measures hold for the whole pass: read once at its start
  // rather than at every reduction step.
  TKRibbonGroupMetrics metrics;
  std::vector<LayoutItem> items;
  int nCaptionWidth = 0;
  int nWidth = 0;
  BOOL bOldReduced = FALSE;
};

