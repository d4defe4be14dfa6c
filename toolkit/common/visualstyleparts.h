// The visual styles' parts, states and properties the looks draw with, by
// the numbers of the published style tables, written once for every look;
// and the small window frame's edges, drawn the same way by the floating
// bars and the floating panes.
#pragma once

#include "platform/base/geometry.h"
#include "platform/base/wintypes.h"

class CTKWinThemeWrapper;

namespace tkvs {

// The states most buttons of the styles share.
constexpr int kNormal = 1;
constexpr int kHot = 2;
constexpr int kPressed = 3;
constexpr int kDisabled = 4;

// Properties.
constexpr int kTextColor = 3803;
constexpr int kEdgeHighlightColor = 3805;
constexpr int kEdgeShadowColor = 3806;
constexpr int kFillColorHint = 3821;

namespace window {
constexpr int kSmallCaption = 2;
constexpr int kSmallFrameLeft = 10;
constexpr int kSmallFrameRight = 11;
constexpr int kSmallFrameBottom = 12;
constexpr int kMinimizeButton = 16;
constexpr int kSmallCloseButton = 19;
constexpr int kCloseButton = 20;
constexpr int kRestoreButton = 22;
// The caption's and the frame's states.
constexpr int kActive = 1;
constexpr int kInactive = 2;
// A caption button's state in an inactive window.
constexpr int kButtonInactive = 5;
}  // namespace window

namespace rebar {
constexpr int kBackground = 0;
constexpr int kGripper = 1;
constexpr int kGripperVert = 2;
constexpr int kBand = 3;
// A system boolean: menus drawn flat.
constexpr int kFlatMenusSysBool = 1001;
}  // namespace rebar

namespace toolbar {
constexpr int kBackground = 0;
constexpr int kButton = 1;
constexpr int kSplitButton = 3;
constexpr int kSplitButtonDropDown = 4;
constexpr int kSeparator = 5;
constexpr int kSeparatorVert = 6;
constexpr int kChecked = 5;
constexpr int kHotChecked = 6;
}  // namespace toolbar

namespace menu {
constexpr int kPopupBackground = 9;
constexpr int kPopupBorders = 10;
constexpr int kPopupCheck = 11;
constexpr int kPopupCheckBackground = 12;
constexpr int kPopupGutter = 13;
constexpr int kPopupItem = 14;
constexpr int kPopupSeparator = 15;
constexpr int kCheckMarkNormal = 1;
constexpr int kCheckMarkDisabled = 2;
constexpr int kBulletNormal = 3;
constexpr int kBulletDisabled = 4;
constexpr int kCheckBackgroundDisabled = 1;
constexpr int kCheckBackgroundNormal = 2;
constexpr int kItemHot = 2;
// A menu style without this integer of its popup background draws no
// themed popups.
constexpr int kPopupThemedProperty = 2403;
}  // namespace menu

namespace button {
constexpr int kPush = 1;
}  // namespace button

namespace combo {
constexpr int kDropDownButton = 1;
}  // namespace combo

namespace spin {
constexpr int kUp = 1;
constexpr int kDown = 2;
}  // namespace spin

namespace explorerbar {
constexpr int kHeaderClose = 2;
constexpr int kHeaderPin = 3;
// The standing pin's states follow the lying one's.
constexpr int kStandingPinStates = 3;
}  // namespace explorerbar

namespace status {
constexpr int kPane = 1;
}  // namespace status

namespace tab {
constexpr int kItem = 5;
constexpr int kItemFirst = 6;
constexpr int kItemLast = 7;
constexpr int kPane = 9;
constexpr int kSelected = 3;
}  // namespace tab

// How thick the small frame's edges are drawn.
constexpr int kSmallFrameThickness = 3;

}  // namespace tkvs

// The left, right and bottom edges of a small window frame round rc, in the
// window style of `theme`; the side edges start at nTop (below a caption).
void TKDrawSmallFrameEdges(CTKWinThemeWrapper& theme, HDC hdc, const CRect& rc, int nTop, int nState);
