// How the MDI tab client looks under each command-bar theme (a table), and
// the parts of its group mode the look draws: the frame around the client
// and the splitters between groups.
#pragma once

#include "platform/base/geometry.h"
#include "platform/base/wintypes.h"
#include "toolkit/common/painttheme.h"

class CDC;
class CTKTabPaintManager;

// Sets the tab look for the command-bar look (Custom: the plain property
// page): appearance, colours and options; the ribbon look takes the
// ribbon's tabs when the menu bar is a ribbon. May change the navigate
// button flags (Visual Studio 2010).
void TKApplyTabClientLook(CTKTabPaintManager& look, TKPaintTheme barTheme, BOOL bRibbonMenuBar, BOOL bClearType,
                          DWORD* pdwNavigateFlags);

// The parts of a group-mode client the look draws.
enum class TKTabWorkspacePart { Frame = 0, FrameInsets = 1, Splitter = 2, SplitterStacked = 3 };

// The frame's width at each side (left, top, right, bottom) with the static
// frame on.
CRect TKTabWorkspaceFrameInsets(const CTKTabPaintManager& look);
void TKDrawTabWorkspacePart(CTKTabPaintManager& look, CDC* pDC, CRect rc, TKTabWorkspacePart part);
