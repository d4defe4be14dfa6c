// A bar's buttons from a tool-bar resource or a list of ids, the icon and
// button sizes that follow, and the tips the bar shows over its buttons.
#include <cstdint>
#include <vector>

#include "platform/system/resources.h"
#include "tests/toolkit/commandbars/barwindow_support.h"
#include "toolkit/commandbars/shortcutmanager.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/tooltipcontext.h"
#include "toolkit/common/tooltipwindow.h"

namespace cbtest {
namespace {

// Tool-bar resources and their bitmaps, registered with the program for
// one test.
constexpr UINT kGroupsBar = 7401;     // 16 x 16: a, sep, b, c, sep, sep, d
constexpr UINT kLargeBar = 7402;      // 24 x 24, two buttons, with a bitmap
constexpr UINT kTruncatedBar = 7403;  // claims five ids, holds two
constexpr UINT kSmallBar = 7404;      // 16 x 16, two buttons, with a bitmap
constexpr UINT kNoImagesBar = 7405;   // 24 x 24, no bitmap
constexpr UINT kSaveId = 7501;

using ButtonBytes = std::vector<unsigned char>;

// Low byte first, whatever the host's byte order; bits above the low 16 are dropped. 7501 is
// 0x1D4D and goes in as 4D 1D.
void PutWord(ButtonBytes& b, unsigned v) {
  b.push_back(static_cast<unsigned char>(v & 0xFF));
  b.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}
// Low word first, so together with PutWord the four bytes come out little-endian: 0x00C08040 is
// stored as 40 80 C0 00.
void PutDword(ButtonBytes& b, uint32_t v) {
  PutWord(b, v & 0xFFFF);
  PutWord(b, v >> 16);
}

// Four header words, then one word per id, where 0 stands for a separator. nCount is written as
// given and not checked against ids, which is how kTruncatedBar can claim more ids than it holds.
ButtonBytes ToolBarBytes(int nWidth, int nHeight, int nCount, const std::vector<unsigned>& ids) {
  ButtonBytes b;
  PutWord(b, 1);
  PutWord(b, static_cast<unsigned>(nWidth));
  PutWord(b, static_cast<unsigned>(nHeight));
  PutWord(b, static_cast<unsigned>(nCount));
  for (unsigned id : ids) PutWord(b, id);
  return b;
}

// A packed 32-bit bitmap of one colour, as a bitmap resource stores it.
ButtonBytes BitmapBytes(int nWidth, int nHeight) {
  ButtonBytes b;
  // The header's own size in bytes. The fields below must add up to it: 4 + 4 + 4 for the size and
  // dimensions, 2 + 2 for the two words, and 24 for the six zero dwords make 40.
  PutDword(b, 40);
  PutDword(b, static_cast<uint32_t>(nWidth));
  PutDword(b, static_cast<uint32_t>(nHeight));
  PutWord(b, 1);
  PutWord(b, 32);
  for (int i = 0; i < 6; ++i) PutDword(b, 0);
  // At 32 bits a pixel the rows need no padding, and with a single colour their order does not
  // matter. A 48 x 24 bitmap gives 1152 pixels, so 4608 bytes after the header.
  for (int i = 0; i < nWidth * nHeight; ++i) PutDword(b, 0x00C08040);
  return b;
}

// Registers the resources for as long as the object lives. The registered set points into this
// object's own vectors, so these must not change between construction and destruction.
class ToolBarResources {
 public:
  ToolBarResources() {
    Add(241, kGroupsBar, ToolBarBytes(16, 16, 7, {kSaveId, 0, 7502, 7503, 0, 0, 7504}));
    Add(241, kLargeBar, ToolBarBytes(24, 24, 2, {7511, 7512}));
    // The bitmap shares its name with the tool bar and differs by type: 241 for the button lists,
    // 2 for the bitmaps. Its images stand side by side, so two of 24 x 24 need a width of 48.
    Add(2, kLargeBar, BitmapBytes(48, 24));
    // Five ids would need 8 + 10 = 18 bytes; this one ends after 8 + 4 = 12.
    Add(241, kTruncatedBar, ToolBarBytes(16, 16, 5, {7521, 7522}));
    Add(241, kSmallBar, ToolBarBytes(16, 16, 2, {7531, 7532}));
    Add(2, kSmallBar, BitmapBytes(32, 16));
    Add(241, kNoImagesBar, ToolBarBytes(24, 24, 2, {7541, 7542}));
    // Runs once all items are added, and takes them by reference: each entry keeps a bare pointer
    // to the item's bytes, and a copy's bytes would be gone at the end of the turn.
    for (const auto& item : m_items)
      m_entries.push_back(pv::ResourceEntry{nullptr, item.nType, nullptr, item.nName, 0, item.data.data(),
                                            static_cast<DWORD>(item.data.size())});
    // Taken after the loop because push_back may move the entries, which would leave an earlier
    // data() pointer dangling.
    m_set = pv::ResourceSet{nullptr, m_entries.data(), m_entries.size()};
    pv::RegisterResourceSet(&m_set);
  }
  // The body runs before the members are destroyed, so the set is withdrawn while its entries and
  // bytes still exist.
  ~ToolBarResources() { pv::UnregisterResourceSet(&m_set); }
  // A copy's m_set would still point at the first object's entries, and its destructor would
  // unregister a set that was not registered.
  ToolBarResources(const ToolBarResources&) = delete;
  ToolBarResources& operator=(const ToolBarResources&) = delete;

 private:
  struct Item {
    WORD nType;
    WORD nName;
    ButtonBytes data;
  };
  void Add(WORD nType, UINT nName, ButtonBytes data) {
    m_items.push_back(Item{nType, static_cast<WORD>(nName), std::move(data)});
  }
  // Owns the bytes: m_entries points into these items, and m_set points at m_entries.
  std::vector<Item> m_items;
  std::vector<pv::ResourceEntry> m_entries;
  pv::ResourceSet m_set{};
};

// One top bar tied to a set of command bars, with the test resources registered around them. Tests
// that need a fresh or different bar make their own and tie it to the same m_commandBars.
class BarButtonsTest : public BarWindowFixture {
 protected:
  BarButtonsTest() {
    pv::test::SetScreen(1280, 800, 40);
    m_commandBars.SetSite(&m_site);
    m_bar.SetCommandBars(&m_commandBars);
  }
  // Takes off a context left on the bar while m_bar is still alive, since members are destroyed
  // after this body.
  ~BarButtonsTest() override { m_bar.SetToolTipContext(nullptr); }

  std::vector<int> Ids() const {
    std::vector<int> ids;
    for (int i = 0; i < m_bar.GetControlCount(); ++i) ids.push_back(m_bar.GetControl(i)->GetID());
    return ids;
  }
  // The ids of the controls that begin a group, in bar order; the first button is listed only if
  // it is flagged too.
  std::vector<int> GroupStarts() const {
    std::vector<int> ids;
    for (int i = 0; i < m_bar.GetControlCount(); ++i)
      if (m_bar.GetControl(i)->GetBeginGroup()) ids.push_back(m_bar.GetControl(i)->GetID());
    return ids;
  }

  // Members are destroyed in reverse order: the bar goes first, then the command bars it refers
  // to, and the resources last. Keep this order when adding members.
  ToolBarResources m_resources;
  CTKCommandBars m_commandBars;
  RowBar m_bar{TKBarType::Normal, TKBarPosition::Top, nullptr};
};

// ---- loading ----

TEST_F(BarButtonsTest, SeparatorsStartGroupsAndMakeNoControl) {
  // This id has no bitmap, so images are not asked for: with TRUE a bar without a bitmap reports
  // FALSE, as the size test below shows for kNoImagesBar.
  EXPECT_TRUE(m_bar.LoadToolBar(kGroupsBar, FALSE));
  // Seven entries, three of them 0, leave four controls.
  EXPECT_EQ(Ids(), (std::vector<int>{static_cast<int>(kSaveId), 7502, 7503, 7504}));
  // Two separators in a row make one group start.
  EXPECT_EQ(GroupStarts(), (std::vector<int>{7502, 7504}));
  ExpectSane(m_bar);
}

TEST_F(BarButtonsTest, ResourcesThatCannotBeReadLeaveNoButtons) {
  struct BadCase {
    const char* name;
    UINT nId;
  } cases[] = {
      {"the count runs past the resource's end", kTruncatedBar},
      {"no such resource", 7499},
      {"an id without a low word", 0x10000},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Fills the bar with four buttons before each bad load, so that the count of 0 below proves
    // the failed load removed them and did not merely add none.
    ASSERT_TRUE(m_bar.LoadToolBar(kGroupsBar, FALSE));
    EXPECT_FALSE(m_bar.LoadToolBar(c.nId, FALSE));
    EXPECT_EQ(m_bar.GetControlCount(), 0);
  }
}

TEST_F(BarButtonsTest, BitmapSizeGivesTheBarItsIconAndButtonSizes) {
  struct SizeCase {
    const char* name;
    UINT nId;
    // What LoadToolBar returns when images are asked for. FALSE does not mean an empty bar here:
    // without a bitmap both buttons and the 24 x 24 size are still taken from the button list.
    BOOL bResult;
    CSize szOwnIcons;  // (0, 0): the bar keeps none
    int nFirstButton;
  } cases[] = {
      {"24 x 24 images", kLargeBar, TRUE, CSize(24, 24), 7511},
      {"16 x 16 images", kSmallBar, TRUE, CSize(0, 0), 7531},
      {"no bitmap: the buttons stay", kNoImagesBar, FALSE, CSize(24, 24), 7541},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new bar for each case, since an icon size kept from one load would carry over into the
    // next.
    RowBar bar(TKBarType::Normal, TKBarPosition::Top, nullptr);
    bar.SetCommandBars(&m_commandBars);
    // Read before loading, as the load may give the bar a size of its own.
    const CSize szDefault = bar.GetIconSize();
    EXPECT_EQ(bar.LoadToolBar(c.nId, TRUE), c.bResult);
    ASSERT_EQ(bar.GetControlCount(), 2);
    EXPECT_EQ(bar.GetControl(0)->GetID(), c.nFirstButton);
    const CSize szIcon = c.szOwnIcons == CSize(0, 0) ? szDefault : c.szOwnIcons;
    EXPECT_EQ(bar.GetIconSize(), szIcon);
    // A button is its icon plus 6 in each direction: 24 x 24 icons make 30 x 30 buttons.
    EXPECT_EQ(bar.GetButtonSize(), CSize(szIcon.cx + 6, szIcon.cy + 6));
    // The command bars' own setting still reaches a bar without its own size.
    m_commandBars.GetCommandBarsOptions()->szIcons = CSize(20, 20);
    EXPECT_EQ(bar.GetIconSize(), c.szOwnIcons == CSize(0, 0) ? CSize(20, 20) : c.szOwnIcons);
    // The options are shared by all cases; left at 20 x 20 they would become the next case's
    // szDefault.
    m_commandBars.GetCommandBarsOptions()->szIcons = CSize(0, 0);
    if (c.bResult) {
      // The images are filed under the button ids, so the first id of the list must have an icon
      // of the bar's width.
      EXPECT_TRUE(m_commandBars.GetImageManager()->HasIcon(c.nFirstButton, szIcon.cx));
    }
  }
}

// The order of choice: a popup bar looks at its own option and ignores the large setting; another
// bar goes large only if it has no button size of its own; a size of (0, 0) counts as not set and
// falls back to the look's.
TEST_F(BarButtonsTest, IconSizeTable) {
  CTKCommandBarsOptions* pOptions = m_commandBars.GetCommandBarsOptions();
  struct IconCase {
    const char* name;
    TKBarType type;
    BOOL bLargeIcons;
    CSize szOwnButtons;
    CSize szIcons, szLargeIcons, szPopupIcons;
    CSize szExpected;
  } cases[] = {
      {"the look's small size", TKBarType::Normal, FALSE, CSize(), CSize(), CSize(), CSize(), CSize(16, 16)},
      {"the option's size", TKBarType::Normal, FALSE, CSize(), CSize(20, 20), CSize(), CSize(), CSize(20, 20)},
      {"large icons", TKBarType::Normal, TRUE, CSize(), CSize(), CSize(), CSize(), CSize(32, 32)},
      {"large icons of the option", TKBarType::Normal, TRUE, CSize(), CSize(), CSize(40, 40), CSize(), CSize(40, 40)},
      {"own buttons keep small icons", TKBarType::Normal, TRUE, CSize(24, 24), CSize(), CSize(), CSize(),
       CSize(16, 16)},
      {"own buttons, the option's small size", TKBarType::Normal, TRUE, CSize(24, 24), CSize(20, 20), CSize(40, 40),
       CSize(), CSize(20, 20)},
      {"menus take their own option", TKBarType::Popup, TRUE, CSize(), CSize(20, 20), CSize(40, 40), CSize(18, 18),
       CSize(18, 18)},
      {"menus never grow large", TKBarType::Popup, TRUE, CSize(), CSize(), CSize(), CSize(), CSize(16, 16)},
  };
  // Each turn writes all four options, because m_commandBars outlives the case and would otherwise
  // hand its values on.
  for (const IconCase& c : cases) {
    SCOPED_TRACE(c.name);
    RowBar bar(c.type, TKBarPosition::Top, nullptr);
    bar.SetCommandBars(&m_commandBars);
    bar.SetButtonSize(c.szOwnButtons);
    pOptions->bLargeIcons = c.bLargeIcons;
    pOptions->szIcons = c.szIcons;
    pOptions->szLargeIcons = c.szLargeIcons;
    pOptions->szPopupIcons = c.szPopupIcons;
    EXPECT_EQ(bar.GetIconSize(), c.szExpected);
  }
  RowBar loose(TKBarType::Normal, TKBarPosition::Top, nullptr);
  EXPECT_EQ(loose.GetIconSize(), CSize(16, 16)) << "a bar without command bars";
}

// An own value of 0 or 1 wins over the option; 2 means the bar has no say of its own and takes the
// option, so 2 with TRUE gives 1.
TEST_F(BarButtonsTest, ShowTextBelowIconsFollowsTheOptionUnlessSet) {
  struct TextCase {
    int nOwn;
    BOOL bOption;
    int nExpected;
  } cases[] = {{2, FALSE, 0}, {2, TRUE, 1}, {0, TRUE, 0}, {1, FALSE, 1}};
  for (const TextCase& c : cases) {
    m_commandBars.GetCommandBarsOptions()->bShowTextBelowIcons = c.bOption;
    m_bar.SetShowTextBelowIcons(c.nOwn);
    EXPECT_EQ(m_bar.GetShowTextBelowIcons(), c.nExpected) << c.nOwn << " " << c.bOption;
  }
}

// ---- buttons by id and the site's say ----

TEST_F(BarButtonsTest, SiteSuppliesOrChangesButtons) {
  // The title comes back as the category of the requests, checked at the end of the test.
  m_bar.SetTitle(u"Standard");
  std::vector<CString> categories;
  std::vector<int> created;
  CTKControl* pOwn = nullptr;
  // Called once for each button about to be made. A return of 1 makes the bar use what the handler
  // wrote into the request, either another type or a finished control.
  m_site.m_handlers[TK_CBM_CREATECONTROL] = [&](WPARAM, LPARAM lParam) -> LRESULT {
    auto* pRequest = reinterpret_cast<TK_CREATECONTROL_REQUEST*>(lParam);
    categories.push_back(pRequest->strCategory);
    if (pRequest->nID == 7602) {
      pRequest->controlType = TKControlType::SplitButtonPopup;
      return 1;
    }
    if (pRequest->nID == 7603) {
      // The bar must take this very object, so its pointer is kept to compare with GetControl(2).
      pOwn = new CTKControlButton();
      pRequest->pControl = pOwn;
      return 1;
    }
    // Changes without an answer do not count.
    pRequest->controlType = TKControlType::Popup;
    // The Popup type written above is therefore ignored, and 7601 comes out as a plain Button.
    return 0;
  };
  // Runs when the control exists and already has its id, including the one the site made itself,
  // which was constructed without any.
  m_site.m_handlers[TK_CBM_CONTROLCREATED] = [&](WPARAM, LPARAM lParam) -> LRESULT {
    created.push_back(reinterpret_cast<TK_CREATECONTROL_REQUEST*>(lParam)->pControl->GetID());
    return 0;
  };
  // The 0 is a separator, as in a resource: it counts among the four entries but makes no control
  // and no request, and it puts the group start on 7602.
  const UINT ids[] = {7601, 0, 7602, 7603};
  EXPECT_TRUE(m_bar.SetButtons(ids, 4));
  ASSERT_EQ(Ids(), (std::vector<int>{7601, 7602, 7603}));
  EXPECT_EQ(m_bar.GetControl(0)->GetType(), TKControlType::Button);
  EXPECT_EQ(m_bar.GetControl(1)->GetType(), TKControlType::SplitButtonPopup);
  EXPECT_TRUE(m_bar.GetControl(1)->GetBeginGroup());
  EXPECT_EQ(m_bar.GetControl(2), pOwn);
  EXPECT_EQ(created, (std::vector<int>{7601, 7602, 7603}));
  ASSERT_EQ(categories.size(), 3u);
  EXPECT_EQ(Narrow(categories[0]), "Standard");
  ExpectSane(m_bar);
}

// ---- tips ----

class BarTipsTest : public BarButtonsTest {
 protected:
  BarTipsTest() {
    // The fixture holds its own reference besides what the bars do with the context, and gives it
    // up in the destructor.
    m_pContext = new CTKToolTipContext();
    m_pContext->SetStyle(TKToolTipStyle::Own);
    ::SetForegroundWindow(m_bar.GetSafeHwnd());
  }
  ~BarTipsTest() override {
    // The bar lets go of the context before the fixture's reference is released, so it is not left
    // pointing at a context that may be gone.
    m_bar.SetToolTipContext(nullptr);
    m_pContext->InternalRelease();
  }
  // The pointer comes from nowhere and rests on the control past the tip's
  // delay; the text of the tip that shows, empty for none.
  std::string TipOver(RowBar& bar, CTKControl* pControl) {
    // Leaving the bar first makes the next move an arrival, even when two cases in a row use the
    // same control.
    pv::test::MouseMove(0, 0);
    pv::test::PumpUntilIdle();
    pv::test::AdvanceAndPump(1000);
    const POINT pt = bar.ScreenPoint(pControl);
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::PumpUntilIdle();
    pv::test::AdvanceAndPump(600);
    auto* pTip = dynamic_cast<CTKToolTipContextToolTip*>(m_pContext->GetToolTip());
    // Covers both no tip at all, where the cast gives null, and a tip window that exists but is
    // hidden.
    if (!pTip || !pTip->GetSafeHwnd() || !pTip->IsWindowVisible()) return "";
    return Narrow(pTip->GetCurrentItem().strText);
  }
  CTKToolTipContext* m_pContext = nullptr;
};

TEST_F(BarTipsTest, ShortcutJoinsTheTipOnlyWhenAskedAndNeverAMarkupTip) {
  m_bar.SetToolTipContext(m_pContext);
  CTKControl* pSave = m_bar.Add(TKControlType::Button, static_cast<int>(kSaveId), u"Save");
  pSave->SetShortcutText(u"Ctrl+S");
  CTKControl* pMarkup = m_bar.Add(TKControlType::Button, 7505, u"Print");
  pMarkup->SetShortcutText(u"Ctrl+P");
  pMarkup->SetTooltip(u"<TextBlock>Print</TextBlock>");
  CTKControl* pSilent = m_bar.Add(TKControlType::Button, 7506, u"Silent");
  // A button without a shortcut of its own shows the frame's key for it.
  CTKControl* pOpen = m_bar.Add(TKControlType::Button, 7507, u"Open");
  // The command id ties the key to pOpen: both are 7507, and the tip spells the key out as Ctrl+O.
  const ACCEL accel{FVIRTKEY | FCONTROL, 'O', 7507};
  m_commandBars.GetShortcutManager()->SetAccelerators(&accel, 1);
  CTKCommandBarsOptions* pOptions = m_commandBars.GetCommandBarsOptions();
  struct TipCase {
    const char* name;
    BOOL bScreenTips, bAccelTips;
    CTKControl* pControl;
    // Set on the control before the case runs; nullptr leaves the tip as it is, which keeps the
    // markup given to pMarkup above.
    const char* tooltip;
    const char* expected;
  } cases[] = {
      {"plain", TRUE, FALSE, pSave, "Save", "Save"},
      {"with its shortcut", TRUE, TRUE, pSave, "Save", "Save (Ctrl+S)"},
      {"markup keeps its text", TRUE, TRUE, pMarkup, nullptr, "<TextBlock>Print</TextBlock>"},
      {"no tip text", TRUE, TRUE, pSilent, "", ""},
      {"the frame's key", TRUE, TRUE, pOpen, "Open", "Open (Ctrl+O)"},
      {"tips switched off", FALSE, TRUE, pSave, "Save", ""},
  };
  for (const TipCase& c : cases) {
    SCOPED_TRACE(c.name);
    pOptions->bToolBarScreenTips = c.bScreenTips;
    pOptions->bToolBarAccelTips = c.bAccelTips;
    if (c.tooltip) c.pControl->SetTooltip(CString(pv::Utf8ToUtf16(c.tooltip).c_str()));
    EXPECT_EQ(TipOver(m_bar, c.pControl), c.expected);
  }
  // While a drag loop holds the mouse no tip shows.
  pOptions->bToolBarScreenTips = TRUE;
  {
    // The suspension lasts as long as this object, so it ends with the block.
    const auto suspend = GetMouseManager()->Suspend();
    EXPECT_EQ(TipOver(m_bar, pSave), "");
  }
  // The same control shows its tip again, so the empty result above came from the suspension. The
  // shortcut is there because the last case left bToolBarAccelTips on.
  EXPECT_EQ(TipOver(m_bar, pSave), "Save (Ctrl+S)");
}

// Two ways let a menu item show its tip: the flag on the control itself, or the option for all
// popup bars. With neither, its tooltip text stays hidden.
TEST_F(BarTipsTest, MenuItemsShowTipsOnlyWhenAllowed) {
  RowBar menu(TKBarType::Popup, TKBarPosition::Popup, nullptr, CRect(500, 100, 700, 300));
  menu.SetCommandBars(&m_commandBars);
  menu.SetToolTipContext(m_pContext);
  ::SetForegroundWindow(menu.GetSafeHwnd());
  CTKControl* pPlain = menu.Add(TKControlType::Button, 7511, u"Plain");
  pPlain->SetTooltip(u"Plain tip");
  CTKControl* pFlagged = menu.Add(TKControlType::Button, 7512, u"Flagged");
  pFlagged->SetTooltip(u"Flagged tip");
  // Adds the flag to those the control already has instead of replacing them.
  pFlagged->SetFlags(pFlagged->GetFlags() | kTKControlFlagShowTooltipInMenu);
  CTKCommandBarsOptions* pOptions = m_commandBars.GetCommandBarsOptions();
  struct MenuCase {
    const char* name;
    BOOL bMenuTips;
    CTKControl* pControl;
    const char* expected;
  } cases[] = {
      {"a menu item", FALSE, pPlain, ""},
      {"an item that asks for its tip", FALSE, pFlagged, "Flagged tip"},
      {"tips allowed in menus", TRUE, pPlain, "Plain tip"},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.name);
    pOptions->bShowPopupBarToolTips = c.bMenuTips;
    EXPECT_EQ(TipOver(menu, c.pControl), c.expected);
  }
  // The fixture's destructors clear the context of m_bar alone, so this local bar has to let go of
  // it here.
  menu.SetToolTipContext(nullptr);
}

}  // namespace
}  // namespace cbtest
