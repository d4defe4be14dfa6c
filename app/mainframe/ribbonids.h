// Ids of the main frame's ribbon, galleries, mini tool bar and context
// menu. Read by the C++ sources and by the resource compiler
// (resources/app/ribbon.pvrc, resources/app/ribbonimages.pvrc). Commands
// the forms already handle keep their ids from app/resource.h.
#pragma once

// Tabs (string ids: the tab's caption).
#define ID_TAB_PRAVENOR 5004
#define ID_TAB_SETTINGS 5034

// Groups (string ids "tooltip\ncaption"; each has a tool bar of its commands).
#define ID_GROUP_WORK 6021
#define ID_GROUP_TASK 6020
#define ID_GROUP_FINANCIAL 37
#define ID_GROUP_ATTACHMENT 6019
#define ID_GROUP_REMINDER 6030
#define ID_GROUP_DISPLAY 6031
#define ID_GROUP_ENQUIRY 27
#define ID_GROUP_POPUP 270
#define ID_GROUP_SKIN 331
// The Work group's option button (kept hidden) and its icon.
#define ID_WORK_OPTION 2719
#define ID_WORK_GROUP_ICON 2000

// The command icons' tool bars: small and large icons of the first tab,
// small icons of the settings and the mini tool bar, and the groups' own
// icons (shown by a group reduced to its button).
#define IDR_RIBBON_SMALL 128
#define IDR_RIBBON_LARGE 131
#define IDR_RIBBON_SETTINGS 143
#define IDR_RIBBON_GROUPS 145

// Icon strips (PNG) loaded over the tool bars' icons at 16 x 16.
#define IDB_ICONS_WORK 320
#define IDB_ICONS_SAVE 321
#define IDB_ICONS_COMPLETED 319
#define IDB_ICONS_SCHEDULED 318
#define IDB_ICONS_DELETETASK 317
#define IDB_ICONS_ATTACHMENT 322
#define IDB_ICONS_FINANCIAL 336
#define IDB_ICONS_REMINDER 323
#define IDB_ICONS_TREE 326
#define IDB_ICONS_WINDOWS 327
#define IDB_ICONS_SEARCH 328
#define IDB_ICONS_SKIN 329
#define IDB_ICONS_SOUND 334
#define IDB_ICONS_MESSAGES 335
// Spare pictures of the strip range, kept for the quick-access toolbar.
#define IDB_ICONS_SPARE_324 324
#define IDB_ICONS_SPARE_325 325
#define IDB_ICONS_SPARE_330 330
// (331 is the skin group's tool bar picture.)
#define IDB_ICONS_SPARE_332 332
#define IDB_ICONS_SPARE_333 333
// The pictures of the large tooltips (100 x 130 each).
#define IDB_TOOLTIP_PICTURES 1001
// The minimise and expand buttons' icons.
#define IDB_ICONS_MINIMIZE 1535
// Gallery pictures: columns (32 x 32), shapes (20 x 20), styles (64 x 48).
#define IDB_GALLERY_COLUMNS 2900
#define IDB_GALLERY_SHAPES 3000
#define IDB_GALLERY_STYLES 3001

// Work commands (acting once the tree commands land).
#define ID_WORK_NEW 7616
#define ID_WORK_RENAME 304
#define ID_WORK_DELETE 303
// Tree and window commands of the Display group.
#define ID_TREE_EXPAND_ALL 17
#define ID_TREE_FOLD_ALL 18
#define ID_TREE_FOLD_OTHER 19
#define ID_WINDOW_CLOSE_ALL 20
#define ID_WINDOW_CLOSE_OTHER 21
#define ID_WINDOW_VERTICAL_TILE 22
// The enquiry group: range combo (28), keyword edit (29), Search (30) and
// the range combo's gallery.
#define ID_ENQUIRY_RANGE_GALLERY 31
// Display toggles that are only shown checked (no control carries them):
// themes, the view options, the view layout switches.
#define ID_THEMES 32827
#define ID_VIEW_OPTION_FIRST 2807
#define ID_VIEW_OPTION_LAST 2811
#define ID_VIEW_LAYOUT_FIRST 7700
#define ID_VIEW_LAYOUT_LAST 7704
// Status-bar panes the frame serves when present (it makes none of them):
// the Caps Lock state, the view layout switches and a progress pane, and
// the command that runs the progress pane once.
#define ID_INDICATOR_CAPS_STATE 224
#define ID_SHOW_PROGRESS 226
#define ID_PANE_VIEW_LAYOUT 227
#define ID_PANE_PROGRESS 230
// Help.
#define ID_HELP_POPUP 1599
#define ID_HELP_MANUAL 1600
#define ID_HELP_ABOUT 1601
// The ribbon's minimise toggles.
#define ID_RIBBON_MINIMIZE 1444
#define ID_RIBBON_EXPAND 1445
#define ID_RIBBON_TOGGLE 32845
// The ribbon's own menu item that minimises it (an id the toolkit keeps).
#define ID_RIBBON_MENU_MINIMIZE 9612

// Settings tab: pop-up window and skin.
#define ID_POP_STYLE 272
#define ID_POP_STYLE_GALLERY 273
#define ID_POP_TRANSPARENCY 275
#define ID_POP_EFFECT_GALLERY 276
#define ID_POP_SPEED_GALLERY 277
#define ID_POP_DURATION 278
#define ID_POP_SOUND 279
#define ID_POP_EFFECT 280
#define ID_POP_SPEED 281
#define ID_SKIN_STYLE 282
#define ID_SKIN_SIZE 283
#define ID_SKIN_STYLE_GALLERY 284
#define ID_SKIN_SIZE_GALLERY 285
#define ID_BACKGROUND_GALLERY 45

// Galleries of the mini tool bar, the style menu and the application menu.
#define ID_GALLERY_SHAPES 3000
#define ID_GALLERY_STYLES 3001
#define ID_GALLERY_STYLESET 2771
#define ID_GALLERY_THEMECOLORS 773
#define ID_GALLERY_THEMEFONTS 774
#define ID_GALLERY_FONTCOLOR 778
#define ID_GALLERY_BACKCOLOR 779
#define ID_GALLERY_FONTFACE 2717
#define ID_GALLERY_FONTSIZE 2716
#define ID_GALLERY_COLUMNS 2900

// The mini tool bar (bar 177): the font face and size combos have ids of
// their own (the task's delete command keeps 7618).
#define ID_MINIBAR 177
#define ID_MINIBAR_FONTFACE 2723
#define ID_MINIBAR_FONTSIZE 2724
#define ID_FONT_GROW 2721
#define ID_FONT_SHRINK 2722
#define ID_CHANGE_STYLES 2815
#define ID_FORMAT_PAINTER 7610
#define ID_TEXT_BOLD 32803
#define ID_TEXT_ITALIC 32804
#define ID_TEXT_CENTER 32805
#define ID_TEXT_HIGHLIGHT 2799
#define ID_TEXT_COLOR 2798
#define ID_TEXT_BULLETS 32777
#define ID_STYLESET_RESET 32772
#define ID_THEMECOLORS_NEW 32776
#define ID_THEMEFONTS_NEW 32775

// The context menu (147) and its items.
#define IDR_CONTEXT_MENU 147
#define ID_FORMAT_FONT 32832
#define ID_FORMAT_PARAGRAPH 32833
#define ID_STYLE_FIRST 2890
#define ID_STYLE_LAST 2899
#define ID_FONT_SYSTEM 32883
#define ID_FONT_NORMAL 32884
#define ID_FONT_LARGE 32885
#define ID_FONT_EXTRA 32886
#define ID_AUTO_RESIZE_ICONS 32887
#define ID_FRAME_THEME 32888
#define ID_ANIMATION 32838
#define ID_RIGHT_TO_LEFT 32839

// Menus: Help (155), the application menu's pages (175, 178), Change
// Styles (2815).
#define IDR_HELP_MENU 155
#define IDR_SAVEAS_PAGE 175
#define IDR_MESSAGES_PAGE 178
// The application menu's Save As keeps the id its menu and pages were made
// with, not the framework's 0xE104. The framework's header is read first, so
// this one wins in every file that reads both, in whatever order it includes
// them (a batch of files compiled as one reads each header once).
#include "platform/framework/afxwnd.h"
#undef ID_FILE_SAVE_AS
#define ID_FILE_SAVE_AS 57607
#define ID_PAGE_MESSAGES 32881
#define ID_SAVEAS_LABEL 2718
#define ID_MESSAGES_LABEL 2822
#define ID_RECENT_FILES 32876
#define ID_APP_OPTIONS 32880
#define ID_SPLIT_POPUP 32851
#define ID_BUTTON_POPUP 32846

// Commands handled by doing nothing: the font, page and colour commands,
// e-mail, fax; the desktop command stays disabled.
#define ID_IGNORED_FIRST 32809
#define ID_IGNORED_LAST 32831
#define ID_SEND_MAIL 57612
#define ID_SEND_FAX 32878
#define ID_DESKTOP 306

// Gallery label strings.
#define IDS_FONT_COLORS_FIRST 9900
#define IDS_FONT_COLORS_LAST 9931
