#!/usr/bin/env python3
"""Generates the theme packages: their INI texts, every image their [Images]
sections name, and the resource sources that compile them. Run from
anywhere: generate_themes.py [output folder] (default: the folder of this
script). The output is committed.

Packages and where they go:
- OFFICE2007BLUE: themes.pvrc, compiled into the program.
- OFFICE2007BLACK, AQUA, SILVER: office2007.pvrc, the Styles library
  "Office2007.dll".
- OFFICE2010BLUE, SILVER, BLACK: office2010.pvrc, "Office2010.dll".
- WINDOWS7BLUE: windows7.pvrc, "Windows7.dll".

Every picture is drawn here from a table: each image holds its states
stacked vertically, keeps room for the sizing margins its callers use, and
is either an opaque image whose transparent parts are magenta 0xFF00FF (the
colour key of its callers) or an image with an alpha channel. Alpha images
are written with premultiplied colour, since the packages do not ask the
store to premultiply them (PremultiplyImages stays commented out).
"""
import os
import struct
import sys
import zlib

# ---- PNG writing ----------------------------------------------------------------------------


def _chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)


def png_bytes(width, height, pixels, alpha):
    """pixels: rows of (r, g, b, a) tuples, top row first."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a)) if alpha else bytes((r, g, b))
    colour_type = 6 if alpha else 2
    return (b'\x89PNG\r\n\x1a\n' +
            _chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, colour_type, 0, 0, 0)) +
            _chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + _chunk(b'IEND', b''))


# ---- the palettes -----------------------------------------------------------------------------

# Package name → palette. The first four are the Office2007 family.
THEMES = {
    'Office2007Blue': dict(light=(227, 239, 255), mid=(191, 219, 255), dark=(101, 147, 207), deep=(59, 90, 130),
                 text=(21, 66, 139), face=(213, 228, 242)),
    'Office2007Aqua': dict(light=(230, 246, 248), mid=(188, 229, 234), dark=(86, 158, 176), deep=(38, 96, 112),
                 text=(24, 78, 96), face=(211, 236, 240)),
    # The black packages: their dark is in the frames and lines; faces stay
    # light enough to read dark text on from top to bottom.
    'Office2007Black': dict(light=(235, 235, 235), mid=(150, 150, 150), dark=(47, 47, 47), deep=(20, 20, 20),
                  text=(20, 20, 20), face=(196, 196, 196)),
    'Office2007Silver': dict(light=(240, 241, 243), mid=(208, 212, 221), dark=(140, 146, 158), deep=(92, 98, 110),
                   text=(76, 83, 92), face=(221, 224, 229)),
    # The flatter family: paler faces, one strong accent.
    'Office2010Blue': dict(light=(242, 247, 253), mid=(214, 229, 245), dark=(132, 164, 204), deep=(42, 87, 154),
                           text=(30, 57, 91), face=(223, 234, 247)),
    'Office2010Silver': dict(light=(250, 250, 251), mid=(226, 229, 234), dark=(160, 166, 176), deep=(88, 94, 104),
                             text=(59, 59, 59), face=(233, 236, 240)),
    'Office2010Black': dict(light=(214, 214, 214), mid=(145, 145, 145), dark=(60, 60, 60), deep=(30, 30, 30),
                            text=(30, 30, 30), face=(146, 146, 146)),
    'Windows7Blue': dict(light=(255, 255, 255), mid=(220, 231, 245), dark=(145, 168, 199), deep=(53, 81, 121),
                         text=(30, 57, 91), face=(233, 240, 250)),
}


def family(theme):
    """'Office2007', 'Office2010' or 'Windows7'."""
    return theme[:-len(colour_of(theme))]


def colour_of(theme):
    for colour in ('Blue', 'Aqua', 'Black', 'Silver'):
        if theme.endswith(colour):
            return colour
    raise ValueError(theme)

# State tints shared by the packages: normal, hot, pressed, checked, then greys.
HOT = ((255, 245, 204), (255, 214, 110))
PRESSED = ((252, 200, 140), (246, 150, 70))
CHECKED = ((255, 228, 170), (255, 190, 100))
DISABLED = ((236, 236, 236), (200, 200, 200))
MAGENTA = (255, 0, 255, 255)
POPUP_FACE = (250, 250, 250)
GREY_INK = (141, 141, 141)  # disabled marks and glyphs
DISABLED_ICON = {'ControlDisabledIconLight': (226, 226, 226), 'ControlDisabledIconDark': (96, 96, 96)}

# ---- INI texts ------------------------------------------------------------------------------

SECTIONS = [
    ('Window', 'BorderActive0 BorderActive1 BorderActive2 BorderActive3 BorderInactive0 BorderInactive1 '
               'BorderInactive2 BorderInactive3 CaptionTextActive CaptionTextInActive CaptionTextActiveTitle '
               'WindowFrame EdgeHighLightColor ButtonFace HighlightSelected HighlightSelectedBorder '
               'HighlightChecked HighlightCheckedBorder HighlightPressed HighlightPressedBorder '
               'HighlightSelectedLight HighlightSelectedDark HighlightCheckedLight HighlightCheckedDark '
               'HighlightPressedLight HighlightPressedDark TooltipLight TooltipDark TooltipBorder SplitterFace '
               'SplitterFrame SplitterFaceTab SplitterFrameTab FlatFrame'),
    ('Workspace', 'AppWorkspace WorkspaceClientTop WorkspaceClientMiddle WorkspaceClientBottom'),
    ('StatusBar', 'StatusBarText StatusBarTextGray StatusBarFaceTopLight StatusBarFaceTopDark '
                  'StatusBarFaceBottomLight StatusBarFaceBottomDark StatusBarShadow'),
    ('MessageBar', 'MessageBar MessageBarText MessageBarFrame MessageBarLight MessageBarDark'),
    ('Toolbar', 'ControlDisabledIcon ControlDisabledIconLight ControlDisabledIconDark ControlGallerySelected '
                'ControlGalleryNormal ControlGalleryBorder ControlLabel ControlEditBorder ControlEditDisabledBorder '
                'DockBarFace ToolbarFace ToolbarFaceLight ToolbarFaceDark ToolbarFaceShadow ToolbarSeparator '
                'ControlToolbarExpandLight ControlToolbarExpandDark ControlHighlightPopupedLight '
                'ControlHighlightPopupedDark MenuPopupBorder ToolbarGripper FloatingBarGripper '
                'FloatingBarGripperText FloatingBarBorder MenuBarText MenuPopupGripperLight MenuPopupGripperDark '
                'MenuPopupExpandedGripperLight MenuPopupExpandedGripperDark MenuPopupTearOffGripper'),
    ('Ribbon', 'RibbonFace RibbonText TabSelectedText TabNormalText GroupCaptionText GroupClientText '
               'ControlEditNormal MenuPopupText ControlHighlightText RecentFileListBackground '
               'RecentFileListEdgeHighLight RecentFileListEdgeShadow MinimizedFrameEdgeHighLight '
               'MinimizedFrameEdgeShadow MenuPopupGripper MenuPopupExpandedGripperLight '
               'MenuPopupExpandedGripperDark FileButtonText RibbonGrayText BackstageMenuTextColor '
               'GroupSpacing ControlEditSelected MenuPopupSeparator MenuPopupGripperShadow RibbonInactiveFace '
               'FileButtonMargin FileButtonImageCount TabHighlightText'),
    ('DockingPane', 'Splitter SplitterLight SplitterDark NormalCaptionLight NormalCaptionDark NormalCaptionText '
                    'ActiveCaptionLight ActiveCaptionDark ActiveCaptionText WordSplitter WordNormalCaption '
                    'WordActiveCaption WordPaneBackground WordCaptionText WordPaneBorder Office2010Style'),
    ('TabManager', 'FrameBorder DarkShadow LightShadow HeaderFaceLight HeaderFaceDark AutoHideFaceLight '
                   'AutoHideFaceDark AccessHeader AccessBorder'),
    ('ShortcutBar', 'NormalText SelectedText FrameBorder CaptionLight CaptionDark CaptionText GripperLight '
                    'GripperDark ItemNormalCaptionLight ItemNormalCaptionDark ItemHotCaptionLight '
                    'ItemHotCaptionDark ItemCaptionText ItemCaptionTop ItemCaptionShadow'),
    ('Controls', 'GroupBoxFrame'),
    ('PopupControl', 'FrameBorder BackgroundLight BackgroundDark CaptionLight CaptionDark NormalText '
                     'ButtonSelected ButtonPressed ButtonBorder'),
    ('PropertyGrid', 'Background Shadow HelpBack HelpFore GridLine CategoryText HighlightText Highlight'),
    ('ListBox', 'NormalText'),
    ('ReportControl', 'NormalColumnLight NormalColumnDark PressedColumnLight PressedColumnDark ColumnShadow '
                      'ColumnSeparator GroupBoxBackground GroupBoxTextColor GroupShadeBackground GroupShadeBorder '
                      'SelectionBackground GroupShadeIndent'),
    ('CalendarControl', 'BaseColor SelectedBk MultiDayEventFromToDates MonthViewEventTime TimeScaleBk '
                        'TimeScaleLine HeaderBorder DayBorder DayViewCellNonWorkBk '
                        'DayViewCellWorkBorderBottomInHour DayViewCellWorkBorderBottomHour '
                        'DayViewCellNonWorkBorderBottomInHour DayViewCellNonWorkBorderBottomHour '
                        'DayViewAllDayEventsBk DayViewAllDayEventsBorderBottom MultiDayEventBorder '
                        'MultiDayEventBkGRfrom MultiDayEventBkGRto DayViewSingleDayEventBorder '
                        'DayViewSingleDayEventBkGRto MonthViewWeekHeaderFreeSpaceBk MonthViewWeekDayHeaderBk '
                        'MonthViewWeekDayHeaderText MonthViewDayBkDark MonthViewDayBkSelected '
                        'MonthViewSingleDayEventBorder MonthViewSingleDayEventBkGRfrom '
                        'MonthViewSingleDayEventBkGRto WeekViewDayBkDark WeekViewDayBkSelected WeekViewEventTime '
                        'WeekViewSingleDayEventBorder WeekViewSingleDayEventBkGRfrom WeekViewSingleDayEventBkGRto '
                        'CaptionBarSwitchViewBarBk CaptionBarDateBarBk CaptionBarBorders'),
    ('DatePicker', 'MonthBorder MonthHeaderBack MonthHeaderButton'),
    ('ComboBox', 'Background BackgroundDisabled Border BorderHilite BorderPressed BorderDisabled ButtonLt ButtonDk '
                 'ButtonHiliteLt ButtonHiliteDk ButtonPressedLt ButtonPressedDk ButtonDisabled Glyph GlyphDisabled'),
    ('RibbonComboBox', 'Background BackgroundHilite BackgroundDisabled Border BorderHilite BorderPressed '
                       'BorderDisabled'),
]


def key_value(theme, key):
    """The text of a key that is not a colour (an integer or a rectangle), or None."""
    flat = family(theme) != 'Office2007'
    values = {
        # Flat frames and the flatter docking panes belong to the newer families.
        'FlatFrame': '1' if flat else '0',
        'Office2010Style': '1' if flat else '0',
        # Groups sit apart in the rounded family, edge to edge in the flat ones.
        'GroupSpacing': '0' if flat else '2',
        # Every FileButton image holds seven stacked states.
        'FileButtonImageCount': '7',
        'FileButtonMargin': '3 0 3 0' if flat else '0 0 0 0',
    }
    return values.get(key)


def mix(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def key_colour(theme, key):
    """A colour for a key, chosen by the words of its name."""
    p = THEMES[theme]
    k = key.lower()
    if key == 'ControlEditSelected':  # an edit being typed in is white in every package
        return (255, 255, 255)
    if key == 'ControlEditNormal' and sum(p['face']) < 3 * 160:
        # A field at rest on a dark face would read as greyed: it takes the
        # light colour, where its text and hint can be read.
        return p['light']
    if key == 'RibbonInactiveFace':
        return mix(p['face'], p['light'], 0.5)
    if key == 'TooltipDark':
        # Tips and key tips are drawn on this gradient, their greyed letters
        # too: its dark end stays half-way to the light one.
        return mix(p['light'], p['mid'], 0.5)
    if key in DISABLED_ICON:
        # A disabled icon's drawing is mapped between these two greys: apart,
        # so that it keeps its lines.
        return DISABLED_ICON[key]
    if 'gray' in k or 'disabled' in k:
        return (141, 141, 141)
    if 'text' in k or 'fore' in k or k.endswith('glyph'):
        return p['text']
    if 'highlight' in k or 'selected' in k or 'hilite' in k or 'hot' in k:
        if 'pressed' in k:
            return PRESSED[1]
        return HOT[1] if ('dark' in k or 'border' in k) else HOT[0]
    if 'pressed' in k:
        return PRESSED[1] if ('dark' in k or 'border' in k) else PRESSED[0]
    if 'checked' in k:
        return CHECKED[1] if ('dark' in k or 'border' in k) else CHECKED[0]
    if 'border' in k or 'frame' in k or 'shadow' in k or 'line' in k or 'separator' in k:
        return p['dark']
    if 'dark' in k or k.endswith('dk') or 'to' == k[-2:]:
        return p['mid']
    if 'light' in k or k.endswith('lt') or 'background' in k or 'back' in k or 'bk' in k:
        return p['light']
    return p['face']


def ini_text(theme, images):
    lines = ['; Theme package %s: colours (red green blue), integers and image names.' % theme,
             '[Global]', '; The pictures carry premultiplied colour already.', 'PremultiplyImages=0', '']
    for section, keys in SECTIONS:
        lines.append('[%s]' % section)
        for key in keys.split():
            value = key_value(theme, key)
            if value is not None:
                lines.append('%s=%s' % (key, value))
                continue
            colour = key_colour(theme, key)
            if theme == 'Office2007Blue' and section == 'Window' and key == 'BorderActive0':
                colour = (59, 90, 130)
            lines.append('%s=%d %d %d' % ((key,) + colour))
        lines.append('')
    lines.append('[Images]')
    for name in images:
        folder = image_folder(theme, name)
        lines.append('%s=%s\\%s.bmp' % (name, folder, name))
    return '\r\n'.join(lines) + '\r\n'


# ---- image table ------------------------------------------------------------------------------
# name: (width, height of one state, states, kind, magenta key)
# kinds: button (rounded frame, gradient face), face (gradient without
# corners), frame (border around a keyed or light middle), line, glyph (a
# mark), arrows (a strip of arrow cells), tab (rounded top corners), check
# (a tick, then a bullet), dots (a gripper's triangle of dots).

IMAGES = {}


def image(names, width, height, states=1, kind='button', key=False):
    for n in names.split():
        IMAGES[n] = (width, height, states, kind, key)


image('FileButton', 54, 24, 7, key=True)
image('PushButton', 40, 22, 5)
image('WorkspaceTopLeft', 16, 16, 1, 'face')
image('FrameSystemButton', 36, 36, 3)
image('FrameSystemButton52', 52, 52, 3)
image('ToolbarFaceHorizontal', 20, 26, 1, 'face')
image('ToolbarFaceVertical', 26, 20, 1, 'face')
image('ToolbarExpandButtonHorizontal', 13, 26, 3)
image('ToolbarExpandButtonVertical', 26, 13, 3)
image('ToolbarButtons50', 32, 50, 4)
image('ToolbarButtons22', 32, 22, 4)
# A split button's parts: a row per state of the command part and of the
# drop-down part (their order is in STATE_TINTS).
image('ToolbarButtonsSplit50', 32, 50, 6)
image('ToolbarButtonsSplit22', 32, 22, 6)
image('ToolbarButtonsSplitDropDown50', 14, 50, 5)
image('ToolbarButtonsSplitDropDown22', 14, 22, 5)
for colour in 'Green Orange Blue Cyan Purple Red Yellow'.split():
    image('ContextTab%sBackground' % colour, 10, 22, 1, 'face')
    image('ContextTab%sGroupClient' % colour, 20, 20, 2, 'face')
    image('ContextTab%sGroupButton' % colour, 42, 86, 3, key=True)
    image('ContextTab%s' % colour, 30, 22, 3, 'tab', key=True)
    image('ContextTab%sClient' % colour, 20, 20, 1, 'face')
    image('ContextTab%sHeader' % colour, 20, 18, 1, 'face')
image('RibbonTab', 30, 24, 6, 'tab', key=True)
image('RibbonGroupSeparator', 3, 80, 1, 'line')
image('RibbonGroupPopupBackground', 24, 24, 1, 'face')
image('TabControlPage', 24, 24, 1, 'frame')
image('RibbonGroupButton', 42, 86, 3, key=True)
# Unchecked, checked (and for a check box mixed), each normal, hot, pressed
# and disabled.
image('ToolbarButtonCheckBox', 13, 13, 12, 'mark')
image('ToolbarButtonRadioButton', 13, 13, 8, 'mark')
image('ToolbarButtonSpinArrowsVertical ToolbarButtonSpinArrowsHorizontal', 17, 12, 10, key=True)
image('ToolbarButtonSpinArrowGlyphs', 5, 4, 16, 'glyph', key=True)
image('MenuSelectedItem54 MenuSelectedDisabledItem54', 30, 54, 1)
image('MenuSelectedItem22 MenuSelectedDisabledItem22', 30, 22, 1)
image('ControlGalleryPopup ControlGalleryUp ControlGalleryDown', 15, 20, 5, key=True)
# One state behind the groups of a plain tab (and the tab looks' page).
image('RibbonGroups', 32, 86, 1, 'face')
image('RibbonQuickAccessButton', 22, 22, 5, key=True)
image('RibbonQuickAccessMore', 13, 22, 4, key=True)
image('ToolbarButtonsSpecialSingle ToolbarButtonsSpecialSplitRight ToolbarButtonsSpecialLeft '
      'ToolbarButtonsSpecialSplitDropDownLeft ToolbarButtonsSpecialRight ToolbarButtonsSpecialCenter',
      20, 22, 5, key=True)
# Grouped split buttons: the ordinary parts' rows after a first, idle row.
image('ToolbarButtonsSpecialSplitLeft ToolbarButtonsSpecialSplitCenter', 20, 22, 7, key=True)
image('ToolbarButtonsSpecialSplitDropDownRight ToolbarButtonsSpecialSplitDropDownCenter', 20, 22, 6, key=True)
image('FrameCaptionButton', 21, 21, 2, key=True)
# Each caption button's own background, looked up before the shared one.
image('FrameCaptionCloseButton FrameCaptionMaximizeButton FrameCaptionMinimizeButton FrameCaptionRestoreButton',
      21, 21, 2, key=True)
for n in (23, 17, 13):
    image('FrameCaptionClose%d FrameCaptionRestore%d FrameCaptionMaximize%d FrameCaptionMinimize%d' % (n, n, n, n),
          n, n, 5, 'caption', key=True)
image('ControlGalleryScrollThumbVertical', 15, 20, 3)
image('ControlGalleryScrollThumbHorizontal', 20, 15, 3)
image('ControlGalleryScrollThumbGripperVertical ControlGalleryScrollThumbGripperHorizontal', 8, 8, 3, 'glyph')
image('ControlGalleryScrollArrowsVerticalLight ControlGalleryScrollArrowsVerticalDark', 15, 15, 4, key=True)
image('ControlGalleryScrollArrowsHorizontalLight ControlGalleryScrollArrowsHorizontalDark', 15, 15, 4, key=True)
image('ControlGalleryScrollVerticalLight ControlGalleryScrollVerticalDark', 15, 20, 2, 'face')
image('ControlGalleryScrollHorizontalLight ControlGalleryScrollHorizontalDark', 20, 15, 2, 'face')
image('ControlGalleryScrollArrowGlyphs ControlGalleryScrollArrowGlyphsDark', 9, 9, 20, 'arrows', key=True)
# The dark scroll bar's own thumbs (its background and buttons are above).
image('ControlGalleryScrollThumbVerticalDark', 15, 20, 3)
image('ControlGalleryScrollThumbHorizontalDark', 20, 15, 3)
# A group: normal, then a paler face while the mouse is over it.
image('ContextTabGroupClient RibbonGroupClient', 20, 20, 2, 'face')
image('ContextTabGroupCaption RibbonGroupCaption', 20, 17, 2, 'face')
image('RibbonOptionButton', 15, 14, 4, key=True)
image('ToolbarButtonsComboDropDown', 14, 20, 5)
image('MenuCheckedItemMark', 16, 16, 4, 'check')
image('FrameTopLeft FrameTopRight', 6, 30, 2, 'corner')
image('FrameTopCenter', 8, 30, 2, 'face')
image('FrameBottomLeft FrameBottomRight', 4, 4, 2, 'frame', key=True)
image('RibbonGroupButtonIcon', 32, 32, 1)
image('MenuCheckedItem', 20, 20, 2)
image('RibbonGroupQuickAccess', 24, 22, 3)
image('RibbonQuickAccessFrame', 20, 26, 1, 'frame')
image('RibbonQuickAccessArea RibbonQuickAccessAreaDwm', 30, 26, 1, 'face')
image('StatusBarDevider StatusBarSeparator', 2, 18, 1, 'line')
image('ToolbarButtonDropDownGlyph', 5, 3, 4, 'glyph')
image('PopupBarFrame MorePopupBarFrame', 20, 20, 1, 'frame')
image('StatusBarGripper', 12, 12, 1, 'dots')
image('StatusBarLight StatusBarDark', 6, 22, 1, 'face')
image('RibbonTabSeparator', 1, 22, 1, 'line')
image('ContextTabSeparator', 2, 90, 1, 'line')
image('RibbonGroupsScrollLeft RibbonGroupsScrollRight', 12, 86, 3, key=True)
image('RibbonGroupsScrollLeftGlyph RibbonGroupsScrollRightGlyph', 4, 7, 3, 'glyph')
image('RibbonSystemMenu', 40, 40, 2, 'frame', key=True)
image('RibbonSystemMenuButton', 40, 24, 2)
image('MenuSplitDropDown MenuSplitItem', 20, 22, 3)
image('MenuPopupGlyph', 8, 8, 2, 'glyph')
image('PopupBarResizeGripperFace', 10, 8, 1, 'face')
image('PopupBarResizeGripperWidth PopupBarResizeGripperHeight', 8, 8, 1, 'glyph')
image('ListBox', 20, 20, 3)
image('StatusBarSwitches', 20, 18, 6)
image('SliderUp SliderDown SliderThumb', 11, 11, 3)
image('SliderTick', 1, 4, 1, 'line')
image('SliderTrack', 20, 3, 1, 'face')
image('ShortcutBarItems', 40, 32, 3)
image('ShortcutBarNavigateItem', 24, 24, 3)
image('ShortcutBarGlyphs', 8, 8, 4, 'glyph')
image('ShortcutBarGripper', 40, 7, 1, 'face')
image('ProgressTrack', 20, 14, 1, 'frame', key=True)
image('ProgressChunk', 24, 10, 1, 'face')
image('CalendarCaptionBarSwitchViewButton CalendarCaptionBarPrevDateButton CalendarCaptionBarNextDateButton '
      'CalendarCaptionBarExpandButton CalendarPrevNextEventButton', 16, 16, 3)
image('CalendarPrevNextEventButtonArr', 8, 8, 3, 'glyph')
image('AccessTab', 40, 26, 4, 'accesstab', key=True)
image('BackstageMenuBackground', 100, 100, 1, 'face')
image('BackstageMenuCommand', 100, 30, 3)
image('BackstageMenuPage', 100, 36, 4)
image('BackstageMenuPageGlyph', 8, 14, 1, 'glyph')
image('BackstageTopBorder', 10, 3, 1, 'face')
image('BackstageButton', 60, 60, 3)
image('BackstageButtonShadow', 60, 4, 1, 'face')
image('BackstageButtonGlyph', 8, 8, 1, 'glyph')
image('BackstagePaneSeparator SystemIconSeparator', 2, 20, 1, 'line')
# Only a frame: the tooltip gradient shows through its middle.
image('TooltipFrame', 16, 16, 1, 'frame', key=True)
image('CalendarHeader CalendarHeaderDVGroup CalendarHeaderMVDay CalendarHeaderMVWeek CalendarHeaderWVDay',
      20, 20, 2, 'face')

# Glyph strips and marks that look the same in every package.
COMMON = set('ToolbarButtonSpinArrowGlyphs ControlGalleryScrollArrowGlyphs ControlGalleryScrollArrowGlyphsDark '
             'MenuCheckedItemMark '
             'ToolbarButtonDropDownGlyph RibbonGroupsScrollLeftGlyph RibbonGroupsScrollRightGlyph MenuPopupGlyph '
             'BackstageMenuPageGlyph BackstageButtonGlyph ShortcutBarGlyphs CalendarPrevNextEventButtonArr '
             'PopupBarResizeGripperWidth PopupBarResizeGripperHeight'.split())


def image_folder(theme, name):
    """The folder an image of a package lives in: the Office2007 family shares its glyphs."""
    if family(theme) == 'Office2007' and name in COMMON:
        return 'Office2007Common'
    return theme

# ---- drawing ----------------------------------------------------------------------------------


# Images whose states are not in the usual order (normal, hot, pressed,
# checked, disabled): their tints state by state; None is the normal face.
CHECKED_HOT = ((255, 214, 150), (250, 170, 80))
# The part of a split button beside the one under the mouse: a paler hot.
PART_HOT = ((255, 251, 232), (255, 236, 180))
# Command part: hot, pressed, checked, checked and hot, disabled beside a
# live drop-down, beside the hot drop-down (or popped up). Drop-down part:
# hot, pressed, popped up or checked, disabled beside a live command, beside
# the hot command.
SPLIT_TINTS = [HOT, PRESSED, CHECKED, CHECKED_HOT, DISABLED, PART_HOT]
SPLIT_DROPDOWN_TINTS = [HOT, PRESSED, CHECKED, DISABLED, PART_HOT]
STATE_TINTS = {
    # Groups light up under the mouse (None: the palette's own face).
    'RibbonGroupClient': [None, 'highlight'],
    'RibbonGroupCaption': [None, 'highlight'],
    'ContextTabGroupClient': [None, 'highlight'],
    'ContextTabGroupCaption': [None, 'highlight'],
    'ToolbarButtons22': [HOT, PRESSED, CHECKED, CHECKED_HOT],
    'ToolbarButtons50': [HOT, PRESSED, CHECKED, CHECKED_HOT],
    'FrameCaptionButton': [HOT, PRESSED],  # drawn only under the pointer
    'FrameCaptionCloseButton': [HOT, PRESSED],
    'FrameCaptionMaximizeButton': [HOT, PRESSED],
    'FrameCaptionMinimizeButton': [HOT, PRESSED],
    'FrameCaptionRestoreButton': [HOT, PRESSED],
    'MenuSelectedItem22': [HOT],
    'MenuSelectedItem54': [HOT],
    'MenuCheckedItem': [CHECKED, DISABLED],
    # Tabs: normal, hot, pressed, selected, selected and hot, selected
    # with the focus; the Access tabs: normal, hot, selected, selected and hot.
    'RibbonTab': [None, HOT, PRESSED, CHECKED, CHECKED_HOT, CHECKED],
    'AccessTab': [None, HOT, CHECKED, CHECKED_HOT],
    'StatusBarSwitches': [None, HOT, PRESSED, CHECKED, CHECKED_HOT, DISABLED],
    'ToolbarButtonsSplit22': SPLIT_TINTS,
    'ToolbarButtonsSplit50': SPLIT_TINTS,
    'ToolbarButtonsSplitDropDown22': SPLIT_DROPDOWN_TINTS,
    'ToolbarButtonsSplitDropDown50': SPLIT_DROPDOWN_TINTS,
    'ToolbarButtonsSpecialSplitLeft': [None] + SPLIT_TINTS,
    'ToolbarButtonsSpecialSplitCenter': [None] + SPLIT_TINTS,
    'ToolbarButtonsSpecialSplitDropDownRight': [None] + SPLIT_DROPDOWN_TINTS,
    'ToolbarButtonsSpecialSplitDropDownCenter': [None] + SPLIT_DROPDOWN_TINTS,
}


def state_colours(palette, state, name):
    """(light, dark, border) of a state: normal, hot, pressed, checked, then greys."""
    if 'Disabled' in name:
        return DISABLED + ((160, 160, 160),)
    if name == 'StatusBarDark':  # the part after the divider is a shade deeper
        light, dark = palette['mid'], mix(palette['mid'], palette['dark'], 0.35)
        return light, dark, mix(dark, (0, 0, 0), 0.35)
    if name.startswith('FrameTop'):  # active, then a paler inactive caption
        light, dark = (palette['light'], palette['mid']) if state == 0 else (palette['light'], palette['face'])
        return light, dark, mix(dark, (0, 0, 0), 0.35)
    if name in STATE_TINTS:
        tints = STATE_TINTS[name]
        tint = tints[state % len(tints)] or (palette['light'], palette['mid'])
        if tint == 'highlight':
            tint = (mix(palette['light'], (255, 255, 255), 0.5), mix(palette['mid'], palette['light'], 0.5))
        return tint[0], tint[1], mix(tint[1], (0, 0, 0), 0.35)
    order = [(palette['light'], palette['mid']), HOT, PRESSED, CHECKED, DISABLED]
    light, dark = order[state % len(order)]
    return light, dark, mix(dark, (0, 0, 0), 0.35)


def draw_state(name, width, height, state, states, kind, key, palette):
    """One state as rows of (r, g, b, a) straight colour."""
    clear = MAGENTA if key else (0, 0, 0, 0)
    light, dark, border = state_colours(palette, state, name)
    rows = [[clear] * width for _ in range(height)]
    radius = 0 if kind in ('face', 'line') else min(2, width // 4, height // 4)

    def inside(x, y, r):
        for cx, cy in ((r, r), (width - 1 - r, r), (r, height - 1 - r), (width - 1 - r, height - 1 - r)):
            if (x < r or x > width - 1 - r) and (y < r or y > height - 1 - r):
                if (x - cx) ** 2 + (y - cy) ** 2 > r * r + 0.5:
                    return False
        return True

    if kind == 'accesstab':
        # A tab whose right end slants down into the next tab: the part that
        # reaches over its neighbour (the unstretched right margin) covers
        # only that tab's corner, not the start of its caption.
        slant = 22
        for y in range(height):
            t = y / max(1, height - 1)
            fill = mix(light, dark, t)
            right = width - slant + round(t * (slant - 1))
            for x in range(right + 1):
                if y > height // 2 or inside(x, y, radius):
                    edge = x == 0 or y == 0 or x == right
                    rows[y][x] = (border if edge else fill) + (255,)
    elif kind in ('button', 'face', 'tab'):
        for y in range(height):
            t = y / max(1, height - 1)
            fill = mix(light, dark, t)
            for x in range(width):
                top_only = kind == 'tab' and y > height // 2
                if not (top_only or inside(x, y, radius)):
                    continue
                edge = kind != 'face' and (x == 0 or x == width - 1 or y == 0 or (y == height - 1 and kind != 'tab'))
                rows[y][x] = (border if edge else fill) + (255,)
    elif kind == 'frame':
        for y in range(height):
            for x in range(width):
                if x in (0, width - 1) or y in (0, height - 1):
                    rows[y][x] = palette['dark'] + (255,)
                elif x in (1, width - 2) or y in (1, height - 2):
                    rows[y][x] = palette['light'] + (255,)
                elif not key:
                    # A popup's frame holds the menu's near-white face.
                    middle = POPUP_FACE if 'PopupBarFrame' in name else palette['face']
                    rows[y][x] = middle + (255,)
    elif kind == 'corner':
        # A caption end: the caption's own face, with the frame's dark and
        # light lines down its outer side.
        light, dark, _ = state_colours(palette, state, 'FrameTopCenter')
        outer = 0 if name.endswith('Left') else width - 1
        inner = 1 if outer == 0 else width - 2
        for y in range(height):
            fill = mix(light, dark, y / max(1, height - 1))
            for x in range(width):
                colour = palette['dark'] if x == outer else palette['light'] if x == inner else fill
                rows[y][x] = colour + (255,)
    elif kind == 'caption':
        # The caption buttons' signs: close (a cross), maximise (a window),
        # restore (two windows), minimise (a bar).
        ink = palette['text'] if state % 4 != 3 else GREY_INK
        m = max(2, width // 4)  # margin round the sign
        lo, hi = m, width - 1 - m
        thick = 1 if width < 17 else 2

        def box(x0, y0, x1, y1, x, y):
            return x0 <= x <= x1 and y0 <= y <= y1 and (x in (x0, x1) or y == y1 or y0 <= y < y0 + thick + 1)

        for y in range(height):
            for x in range(width):
                if name.startswith('FrameCaptionClose'):
                    hit = lo <= x <= hi and lo <= y <= hi and (abs(x - y) < thick or abs(x + y - (width - 1)) < thick)
                elif name.startswith('FrameCaptionMaximize'):
                    hit = box(lo, lo, hi, hi, x, y)
                elif name.startswith('FrameCaptionRestore'):
                    d = max(2, (hi - lo) // 3)
                    hit = box(lo + d, lo, hi, hi - d, x, y) and not (lo <= x <= hi - d and lo + d <= y <= hi)
                    hit = hit or box(lo, lo + d, hi - d, hi, x, y)
                else:
                    hit = lo <= x <= hi and hi - thick < y <= hi
                if hit:
                    rows[y][x] = ink + (255,)
    elif kind == 'line':
        for y in range(height):
            for x in range(width):
                rows[y][x] = (palette['dark'] if x % 2 == 0 else palette['light']) + (255,)
    elif kind in ('glyph', 'arrows'):
        ink = palette['text'] if state % 4 != 3 else GREY_INK
        if name.endswith('Dark') and state % 4 in (1, 2):
            ink = palette['deep']  # on a lit button's light face
        if kind == 'arrows':
            # Four cells a direction (up, down, left, right), each normal, lit,
            # pressed and disabled; then four more upward.
            direction = state // 4 % 4
        elif name == 'MenuPopupGlyph':
            direction = 3  # a submenu opens to the right
        else:
            direction = 1
        for y in range(height):
            for x in range(width):
                u, v = (x + 0.5) / width, (y + 0.5) / height
                if direction == 0:
                    hit = v > 0.25 and abs(u - 0.5) < (v - 0.25) * 0.75
                elif direction == 1:
                    hit = v < 0.75 and abs(u - 0.5) < (0.75 - v) * 0.75
                elif direction == 2:
                    hit = u > 0.25 and abs(v - 0.5) < (u - 0.25) * 0.75
                else:
                    hit = u < 0.75 and abs(v - 0.5) < (0.75 - u) * 0.75
                if hit or (width <= 5 and height <= 4 and abs(u - 0.5) < 0.3):
                    rows[y][x] = ink + (255,)
    elif kind == 'check':
        # States: tick, grey tick, bullet, grey bullet.
        ink = palette['text'] if state % 2 == 0 else GREY_INK
        for y in range(height):
            for x in range(width):
                u, v = x - (width - 1) / 2, y - (height - 1) / 2
                if state < 2:
                    # Two strokes: down to the right from the left, then up to the top right.
                    hit = (-4 <= u <= -1 and abs(v - (u + 1) - 1) <= 1) or (-1 <= u <= 4 and abs(v - (1 - u) + 1) <= 1)
                else:
                    hit = u * u + v * v <= 6.5
                if hit:
                    rows[y][x] = ink + (255,)
    elif kind == 'mark':
        # A check box or radio button: its box in the state's face, then
        # the tick, the dot or the mixed square of a checked state.
        base = state % 4
        light, dark, border = state_colours(palette, (0, 1, 2, 4)[base], name)
        ink = palette['deep'] if base != 3 else (141, 141, 141)
        radio = 'Radio' in name
        c = (width - 1) / 2
        for y in range(height):
            fill = mix(light, dark, y / max(1, height - 1))
            for x in range(width):
                u, v = x - c, y - c
                if radio:
                    d = (u * u + v * v) ** 0.5
                    if d > c + 0.5:
                        continue
                    edge = d > c - 0.5
                else:
                    edge = x in (0, width - 1) or y in (0, height - 1)
                colour = border if edge else fill
                if state >= 8:
                    hit = abs(u) <= 2 and abs(v) <= 2
                elif state >= 4 and radio:
                    hit = u * u + v * v <= 6.5
                elif state >= 4:
                    # The tick of the menus' marks, a pixel lower to clear the top edge.
                    w = v - 1
                    hit = (-4 <= u <= -1 and abs(w - (u + 1) - 1) <= 1) or (-1 <= u <= 4 and abs(w - (1 - u) + 1) <= 1)
                else:
                    hit = False
                rows[y][x] = (ink if hit and not edge else colour) + (255,)
    elif kind == 'dots':
        # Three rows of 3, 2 and 1 dots from the bottom right, each lit below right.
        for row in range(3):
            for dot in range(3 - row):
                x, y = width - 3 - 4 * dot, height - 3 - 4 * row
                for dx in (0, 1):
                    for dy in (0, 1):
                        rows[y + dy][x + dx] = (255, 255, 255, 255)
                        rows[y - 1 + dy][x - 1 + dx] = palette['dark'] + (255,)
    return rows


# The contextual tab colours: their backgrounds and group clients take the
# tab's own colour over the package's face.
CONTEXT_COLOURS = {'Green': (120, 190, 90), 'Orange': (245, 160, 60), 'Blue': (90, 150, 230),
                   'Cyan': (70, 190, 210), 'Purple': (160, 110, 200), 'Red': (220, 90, 90),
                   'Yellow': (240, 210, 70)}


def context_palette(name, palette):
    for colour, tint in CONTEXT_COLOURS.items():
        if name in ('ContextTab%sBackground' % colour, 'ContextTab%sGroupClient' % colour):
            return dict(palette, light=mix(palette['light'], tint, 0.25), mid=mix(palette['mid'], tint, 0.5),
                        dark=mix(palette['dark'], tint, 0.6))
    return palette


def dark_palette(name, palette):
    """The dark gallery scroll bar's pictures: the package's deep colours
    with light glyphs."""
    if not (name.startswith('ControlGalleryScroll') and name.endswith('Dark')):
        return palette
    return dict(palette, light=mix(palette['dark'], palette['deep'], 0.3), mid=palette['deep'], face=palette['deep'],
                text=(240, 240, 240))


def draw_image(name, palette):
    width, height, states, kind, key = IMAGES[name]
    palette = dark_palette(name, context_palette(name, palette))
    rows = []
    for s in range(states):
        rows += draw_state(name, width, height, s, states, kind, key, palette)
    if not key:  # premultiplied colour in the alpha images
        rows = [[(r * a // 255, g * a // 255, b * a // 255, a) for r, g, b, a in row] for row in rows]
    return png_bytes(width, height * states, rows, alpha=not key)


# ---- output -------------------------------------------------------------------------------------


# Resource sources written, and the packages each compiles: the program's
# own, then one per Styles library.
SOURCES = {
    'themes.pvrc': ('OFFICE2007BLUE, compiled into the program', ['Office2007Blue']),
    'office2007.pvrc': ('the Styles library Office2007.dll', ['Office2007Black', 'Office2007Aqua', 'Office2007Silver']),
    'office2010.pvrc': ('the Styles library Office2010.dll', ['Office2010Blue', 'Office2010Silver', 'Office2010Black']),
    'windows7.pvrc': ('the Styles library Windows7.dll', ['Windows7Blue']),
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    names = list(IMAGES)
    files = 0
    lines_of = {}  # theme -> its pvrc lines (INI and images)
    common_lines = []
    common = os.path.join(out, 'office2007common')
    os.makedirs(common, exist_ok=True)
    for name in sorted(COMMON):
        with open(os.path.join(common, name + '.png'), 'wb') as f:
            f.write(draw_image(name, THEMES['Office2007Blue']))
        files += 1
        common_lines.append('png OFFICE2007COMMON_%s_BMP "office2007common/%s.png"' % (name.upper(), name))
    for theme, palette in THEMES.items():
        folder = theme.lower()
        os.makedirs(os.path.join(out, folder), exist_ok=True)
        with open(os.path.join(out, folder + '.ini'), 'wb') as f:
            f.write(ini_text(theme, names).encode('ascii'))
        lines = ['', 'textfile %s_INI "%s.ini"' % (theme.upper(), folder)]
        for name in names:
            if image_folder(theme, name) != theme:
                continue
            with open(os.path.join(out, folder, name + '.png'), 'wb') as f:
                f.write(draw_image(name, palette))
            files += 1
            lines.append('png %s_%s_BMP "%s/%s.png"' % (theme.upper(), name.upper(), folder, name))
        lines_of[theme] = lines
    for source, (what, themes) in SOURCES.items():
        pvrc = ['// Generated by generate_themes.py: %s.' % what, '']
        if any(family(t) == 'Office2007' for t in themes):
            pvrc += common_lines
        for theme in themes:
            pvrc += lines_of[theme]
        with open(os.path.join(out, source), 'w') as f:
            f.write('\n'.join(pvrc) + '\n')
    print('%d image names, %d PNG files' % (len(names), files))


if __name__ == '__main__':
    main()
