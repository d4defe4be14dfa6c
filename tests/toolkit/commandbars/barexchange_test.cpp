// The stored form of each bar class, against key tables written here: the
// bytes a bar stores, the values a store of each older schema gives a new
// bar (the keys it lacks keep their defaults), values no bar can take, and
// the menu bar's per-document menus with the popups they open.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/archive.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "tests/toolkit/commandbars/cbtest_support.h"
#include "toolkit/commandbars/commandbarlist.h"
#include "toolkit/commandbars/controlbutton.h"
#include "toolkit/commandbars/controlpopup.h"
#include "toolkit/commandbars/menubar.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/commandbars/toolbar.h"
#include "toolkit/common/propexchange_backends.h"

namespace {

// Archive bytes written by hand, in the archive's encodings.
struct Bytes {
  std::vector<uint8_t> b;
  Bytes& I32(int v) {
    // Low byte first: 7400 is 0x1CE8 and gives E8 1C 00 00. The cast to unsigned makes the shift
    // of a negative value well defined.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    return *this;
  }
  Bytes& Count(uint32_t n) {
    // A count below 0xFFFF takes two bytes. From there on 0xFFFF is an escape and the full 32 bits
    // follow: 100000 gives FF FF A0 86 01 00.
    if (n < 0xFFFF) {
      b.push_back(static_cast<uint8_t>(n));
      b.push_back(static_cast<uint8_t>(n >> 8));
      return *this;
    }
    b.push_back(0xFF);
    b.push_back(0xFF);
    return I32(static_cast<int>(n));
  }
  Bytes& Str(const std::u16string& s) {
    // FF FE FF marks a UTF-16 string, then comes its length in characters. "Std" gives FF FE FF 03
    // 53 00 74 00 64 00. The length has one byte here, so keep test strings under 255 characters.
    b.insert(b.end(), {0xFF, 0xFE, 0xFF, static_cast<uint8_t>(s.size())});
    for (char16_t c : s) {
      b.push_back(static_cast<uint8_t>(c));
      b.push_back(static_cast<uint8_t>(c >> 8));
    }
    return *this;
  }
  Bytes& Size(int cx, int cy) { return I32(cx).I32(cy); }
  Bytes& Rect(int l, int t, int r, int bottom) { return I32(l).I32(t).I32(r).I32(bottom); }
};

// The keys of every bar, in exchange order, with the schema that brought
// each; then an empty control collection.
struct BarKeys {
  // The defaults describe a bar the load accepts, so a test changes just the values it is about.
  // The style 0x400000 is the gripper: with the gripper switched off the stored style is 0.
  int nType = 1, nPosition = 7, nBarID = 0, nFlags = 0x3F, nStyle = 0x400000;
  std::u16string title;
  int bCustomizable = 1, nMRUWidth = 32767;
  int cxIcon = 0, cyIcon = 0, cxButton = 0, cyButton = 0;
  int nShowText = 2, bAnimation = 0, nDefaultStyle = 0;

  void Write(Bytes& out, int nSchema) const {
    out.I32(nType).I32(nPosition).I32(nBarID).I32(nFlags).I32(nStyle).Str(title).I32(bCustomizable).I32(nMRUWidth);
    // The bytes hold no key names, so position alone tells one value from the next. A key written
    // under the wrong schema would shift all that follow it. "Greater than 2" means from schema 3
    // on.
    if (nSchema > 2) out.Size(cxIcon, cyIcon);
    if (nSchema > 17) out.Size(cxButton, cyButton).I32(nShowText).I32(bAnimation);
    if (nSchema > 18) out.I32(nDefaultStyle);
    // "Controls": no control, then the original and customised flags.
    out.Count(0);
    // The two flags came with schema 3; an older collection is the bare count.
    if (nSchema > 2) out.I32(0).I32(0);
  }
};

// The tool bar's own keys, to be written straight after BarKeys. The tests fill the struct by
// position, so a new field must go where the stored order has it.
struct ToolBarKeys {
  int bBuiltIn = 1, bTearOff = 0, bCloseable = 1, bContextMenuPresent = 1, bCustomizeDialogPresent = 1;
  void Write(Bytes& out, int nSchema) const {
    out.I32(bBuiltIn).I32(bTearOff);
    if (nSchema > 6) out.I32(bCloseable);
    if (nSchema > 7) out.I32(bContextMenuPresent);
    if (nSchema > 16) out.I32(bCustomizeDialogPresent);
  }
};

struct PopupKeys {
  int bTearOffPopup = 0;
  std::u16string caption;
  int nTearOffId = 0, nTearOffWidth = 0;
  int l = 2, t = 4, r = 2, b = 4;
  int bShowShadow = 1, bDoubleGripper = 0, bContextMenu = 0;
  void Write(Bytes& out, int nSchema) const {
    out.I32(bTearOffPopup).Str(caption).I32(nTearOffId).I32(nTearOffWidth);
    // The borders and the shadow came together with schema 4; a store of schema 3 ends after the
    // tear-off width.
    if (nSchema > 3) out.Rect(l, t, r, b).I32(bShowShadow);
    if (nSchema > 8) out.I32(bDoubleGripper);
    if (nSchema > 18) out.I32(bContextMenu);
  }
};

// Gives the bytes the bar writes under the schema a new exchange starts with. The tests compare
// them with tables written for 38.
std::vector<uint8_t> Store(CTKCommandBar& bar) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    CTKPropExchangeArchive px(ar);
    bar.DoPropExchange(&px);
    // Closing flushes the archive's buffer into the file; before that the length read below could
    // be short.
    ar.Close();
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(file.GetLength()));
  // Storing left the position at the end, so reading has to start over.
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

// Loads the bytes into the bar with the schema; the bytes left unread, or
// -1 when the load was refused.
int Load(CTKCommandBar& bar, std::vector<uint8_t> bytes, int nSchema) {
  // The file works on the vector's own buffer and does not copy it. The bytes are therefore taken
  // by value, which gives a writable buffer that outlives the file.
  CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
  try {
    CArchive ar(&file, CArchive::load);
    CTKPropExchangeArchive px(ar);
    // Must be set before the exchange, since it decides which keys the bar looks for.
    px.m_nSchema = nSchema;
    bar.DoPropExchange(&px);
    // An archive reads ahead in blocks. Closing it puts the file position back to the first byte
    // not consumed, and the count returned below depends on that.
    ar.Close();
  } catch (CException* e) {
    // These exceptions are thrown by pointer and free themselves through Delete.
    e->Delete();
    return -1;
  }
  // With 0 the bar read exactly what was stored. A bar that wanted more would run into the end of
  // the file, which throws and gives -1.
  return static_cast<int>(file.GetLength() - file.GetPosition());
}

class BarExchangeTest : public cbtest::CommandBarsFixture {};

TEST_F(BarExchangeTest, ATooBarStoresItsKeysInOrder) {
  CTKToolBar bar;
  bar.SetBarID(5);
  bar.SetTitle(u"Std");
  // The first argument sets bits and the second clears them: 0x3F with 0x40 set and 0x10 cleared
  // is 0x6F, the value expected below.
  bar.ModifyFlags(0x40, 0x10);
  bar.SetShowGripper(FALSE);
  bar.SetCustomizable(FALSE);
  bar.SetMRUWidth(300);
  bar.SetIconSize(CSize(24, 24));
  bar.SetButtonSize(CSize(30, 28));
  bar.SetShowTextBelowIcons(1);
  bar.SetAnimationEnabled(TRUE);
  bar.SetDefaultButtonStyle(TKButtonStyle::IconAndCaption);
  bar.SetBuiltIn(FALSE);
  bar.SetTearOff(TRUE);
  bar.SetCloseable(FALSE);
  bar.SetContextMenuPresent(FALSE);
  bar.SetCustomizeDialogPresent(FALSE);

  BarKeys keys;
  keys.nBarID = 5;
  keys.title = u"Std";
  keys.nFlags = 0x2F | 0x40;
  keys.nStyle = 0;
  keys.bCustomizable = 0;
  keys.nMRUWidth = 300;
  keys.cxIcon = keys.cyIcon = 24;
  keys.cxButton = 30;
  keys.cyButton = 28;
  keys.nShowText = 1;
  keys.bAnimation = 1;
  keys.nDefaultStyle = 3;
  // By position: not built in, tear-off allowed, not closeable, no context menu, no customize
  // dialog. Each is the opposite of a new bar's value, so a key left out would show.
  const ToolBarKeys tool{0, 1, 0, 0, 0};
  Bytes expected;
  keys.Write(expected, 38);
  tool.Write(expected, 38);
  EXPECT_EQ(Store(bar), expected.b);

  // And a new bar takes every value back.
  CTKToolBar loaded;
  // Loads the table written by hand and not the output of Store, so an error made alike in storing
  // and loading can't cancel itself out.
  ASSERT_EQ(Load(loaded, expected.b, 38), 0);
  EXPECT_EQ(loaded.GetBarID(), 5);
  EXPECT_EQ(loaded.GetTitle(), u"Std");
  EXPECT_EQ(loaded.GetFlags(), 0x6Fu);
  EXPECT_FALSE(loaded.GetShowGripper());
  EXPECT_FALSE(loaded.IsCustomizable());
  EXPECT_EQ(loaded.GetMRUWidth(), 300);
  EXPECT_EQ(loaded.GetButtonSize(), CSize(30, 28));
  EXPECT_EQ(loaded.GetShowTextBelowIcons(), 1);
  EXPECT_TRUE(loaded.IsAnimationEnabled());
  EXPECT_EQ(loaded.GetDefaultButtonStyle(), TKButtonStyle::IconAndCaption);
  EXPECT_FALSE(loaded.IsBuiltIn());
  EXPECT_TRUE(loaded.IsTearOff());
  EXPECT_FALSE(loaded.IsCloseable());
  EXPECT_FALSE(loaded.IsContextMenuPresent());
  EXPECT_FALSE(loaded.IsCustomizeDialogPresent());
}

// A store of an older schema has only the keys of its time; the others
// keep the new bar's values. A menu bar stored before the close button
// could be set has none.
TEST_F(BarExchangeTest, OlderToolBarStoresLoadOnlyTheKeysOfTheirTime) {
  struct Case {
    int nSchema;
    int nType;
    bool bCloseable;
  };
  // The schemas sit on both sides of the steps where keys were added: 2 and 3, 7 and 8, 16 and 17,
  // 18 and 19. Type 0 is the menu bar: at 7 and 16 it loads as not closeable although the stored
  // key says 1, and from 17 on the stored key counts.
  const Case cases[] = {{2, 1, true},  {3, 1, true},  {7, 0, false}, {8, 1, true},  {16, 0, false},
                        {17, 0, true}, {18, 1, true}, {19, 1, true}, {38, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nSchema);
    BarKeys keys;
    keys.nType = c.nType;
    keys.nBarID = 9;
    // The values from here on differ from those of a new bar, so a getter shows whether its key
    // was read or left alone.
    keys.cxIcon = keys.cyIcon = 20;
    keys.cxButton = keys.cyButton = 31;
    keys.nShowText = 1;
    keys.bAnimation = 1;
    keys.nDefaultStyle = 2;
    ToolBarKeys tool;
    tool.bContextMenuPresent = 0;
    tool.bCustomizeDialogPresent = 0;
    Bytes bytes;
    keys.Write(bytes, c.nSchema);
    tool.Write(bytes, c.nSchema);
    CTKToolBar bar;
    ASSERT_EQ(Load(bar, bytes.b, c.nSchema), 0) << "every stored key read, nothing more";
    EXPECT_EQ(bar.GetBarID(), 9);
    EXPECT_EQ(bar.GetType(), static_cast<TKBarType>(c.nType));
    // The comparison works both ways: the stored size must arrive from schema 3 on, and must not
    // appear before.
    EXPECT_EQ(bar.GetIconSize() == CSize(20, 20), c.nSchema > 2);
    EXPECT_EQ(bar.GetButtonSize() == CSize(31, 31), c.nSchema > 17);
    EXPECT_EQ(bar.GetShowTextBelowIcons() == 1, c.nSchema > 17);
    EXPECT_EQ(bar.IsAnimationEnabled() != FALSE, c.nSchema > 17);
    EXPECT_EQ(bar.GetDefaultButtonStyle() == TKButtonStyle::Icon, c.nSchema > 18);
    EXPECT_EQ(bar.IsCloseable() != FALSE, c.bCloseable);
    EXPECT_EQ(bar.IsContextMenuPresent() == FALSE, c.nSchema > 7);
    EXPECT_EQ(bar.IsCustomizeDialogPresent() == FALSE, c.nSchema > 16);
  }
}

TEST_F(BarExchangeTest, APopupBarStoresItsOwnKeysAfterTheBars) {
  struct Case {
    int nSchema;
  };
  // Pairs around the steps at 4, 9, 19 and 20, then the schema that Store writes.
  for (const Case& c : {Case{3}, Case{4}, Case{8}, Case{9}, Case{18}, Case{19}, Case{20}, Case{38}}) {
    SCOPED_TRACE(c.nSchema);
    BarKeys keys;
    keys.nType = 2;
    keys.nPosition = 5;
    keys.nMRUWidth = 0;
    keys.nFlags = 0;
    keys.nStyle = 0;  // no gripper
    // In field order: tear-off on, caption, id 77, width 120, borders 1, 2, 3, 4, no shadow,
    // double gripper, context menu. The values depart from the defaults, so a key that was skipped
    // is noticed.
    PopupKeys popup{1, u"Tear", 77, 120, 1, 2, 3, 4, 0, 1, 1};
    Bytes bytes;
    keys.Write(bytes, c.nSchema);
    popup.Write(bytes, c.nSchema);
    auto* pBar = new CTKPopupBar();
    ASSERT_EQ(Load(*pBar, bytes.b, c.nSchema), 0);
    EXPECT_TRUE(pBar->m_bTearOffPopup);
    EXPECT_EQ(pBar->m_strTearOffCaption, u"Tear");
    EXPECT_EQ(pBar->m_nTearOffId, 77);
    EXPECT_EQ(pBar->m_nTearOffWidth, 120);
    EXPECT_EQ(pBar->m_rcBorders == CRect(1, 2, 3, 4), c.nSchema > 3);
    EXPECT_EQ(pBar->m_bShowShadow == FALSE, c.nSchema > 3);
    EXPECT_EQ(pBar->m_bDoubleGripper != FALSE, c.nSchema > 8);
    EXPECT_EQ(pBar->m_bContextMenu != FALSE, c.nSchema > 18);
    // The stored style has no gripper in any of the cases. Below schema 20 the load shows it all
    // the same; from 20 on the style is taken as stored.
    EXPECT_EQ(pBar->GetShowGripper() != FALSE, c.nSchema < 20) << "older popups showed their gripper";
    // Storing uses the current schema, so the bytes can match only for the table written with 38.
    if (c.nSchema == 38) {
      EXPECT_EQ(Store(*pBar), bytes.b);
    }
    // The bar is reference counted and was made with new, so it goes by releasing the test's
    // reference.
    pBar->InternalRelease();
  }
}

TEST_F(BarExchangeTest, ValuesNoBarCanTakeAreRefused) {
  struct Case {
    const char* name;
    BarKeys keys;
  };
  // One bad value per case, all other keys valid, so a refusal can come from that value alone.
  // Position 8 and text value 3 lie just past 7 and 2, which other tests load.
  BarKeys type, position, icon, text, style;
  type.nType = 4;
  position.nPosition = 8;
  icon.cxIcon = -1;
  text.nShowText = 3;
  style.nDefaultStyle = 6;
  for (const Case& c : {Case{"type", type}, Case{"position", position}, Case{"icon size", icon},
                        Case{"text below icons", text}, Case{"button style", style}}) {
    SCOPED_TRACE(c.name);
    Bytes bytes;
    // Schema 38 writes all the keys, including the sizes and the button style that older stores
    // lack.
    c.keys.Write(bytes, 38);
    ToolBarKeys().Write(bytes, 38);
    CTKToolBar bar;
    EXPECT_EQ(Load(bar, bytes.b, 38), -1);
  }
}

// Stores older than the control's own "Style" keep a button's style after
// its values, and a popup's after its bar's id (popups only from version 5).
TEST_F(BarExchangeTest, ButtonsAndPopupsOfOlderStoresKeepTheirStyleAfterTheirValues) {
  struct Case {
    bool bPopup;
    int nSchema;
    // Compared with the end of the bytes; what comes before is not spelled out. For a popup it is
    // the bar's id and then the style, where 2 is TKButtonStyle::Icon.
    std::vector<int> tail;  // the last values stored
    bool bStyleStored;
  };
  const Case cases[] = {
      {false, 17, {2}, true},
      {true, 17, {0x1000005, 2}, true},
      {true, 5, {0x1000005, 2}, true},
      {true, 4, {0x1000005}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.nSchema) + (c.bPopup ? " popup" : " button"));
    CTKCommandBars commandBars;
    CTKControls controls;
    controls.SetCommandBars(&commandBars);
    CTKControl* pControl = controls.AddByType(c.bPopup ? TKControlType::Popup : TKControlType::Button, 400);
    pControl->SetStyle(TKButtonStyle::Icon);
    if (c.bPopup) {
      CTKPopupBar* pBar = CTKPopupBar::CreatePopupBar(&commandBars);
      pBar->SetBarID(0x1000005);
      static_cast<CTKControlPopup*>(pControl)->SetCommandBar(pBar);
      // Gives up the reference from creation; from here on the popup control keeps the bar alive.
      pBar->InternalRelease();
    }
    CMemFile file;
    {
      CArchive ar(&file, CArchive::store);
      CTKPropExchangeArchive px(ar);
      // The schema is set for storing too, so the control writes the old form itself.
      px.m_nSchema = c.nSchema;
      pControl->DoPropExchange(&px);
      ar.Close();
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(file.GetLength()));
    file.SeekToBegin();
    file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    // Guards the iterator arithmetic below, which would otherwise step before the start of a short
    // vector.
    ASSERT_GE(bytes.size(), c.tail.size() * 4);
    Bytes tail;
    for (int v : c.tail) tail.I32(v);
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - static_cast<std::ptrdiff_t>(tail.b.size()), bytes.end()), tail.b);

    // A new control of the same class, without command bars. The casts give both branches one
    // type, as the conditional needs.
    CTKControl* pLoaded = c.bPopup ? static_cast<CTKControl*>(CTKControlPopup::CreateControlPopup(TKControlType::Popup))
                                   : static_cast<CTKControl*>(RUNTIME_CLASS(CTKControlButton)->CreateObject());
    CMemFile in(bytes.data(), static_cast<UINT>(bytes.size()));
    {
      CArchive ar(&in, CArchive::load);
      CTKPropExchangeArchive px(ar);
      px.m_nSchema = c.nSchema;
      pLoaded->DoPropExchange(&px);
    }
    // The archive was closed by its destructor at the end of the block, so the position now tells
    // what was really consumed.
    EXPECT_EQ(in.GetPosition(), in.GetLength()) << "every stored value read";
    // For the popup at schema 4 this demands the opposite: the style was not stored, so the new
    // control must not show Icon.
    EXPECT_EQ(pLoaded->GetStyle() == TKButtonStyle::Icon, c.bStyleStored);
    if (c.bPopup) {
      // A loaded popup just remembers the id of its bar. The bar itself is found later, once the
      // whole list is loaded, as the last test shows.
      EXPECT_EQ(static_cast<CTKControlPopup*>(pLoaded)->GetLoadedBarId(), 0x1000005);
    }
    pLoaded->InternalRelease();
  }
}

// The menu bar stores each document type's controls after its own keys; a
// second entry of one id is read past and dropped; a count beyond reason
// is refused.
TEST_F(BarExchangeTest, AMenuBarKeepsEachDocumentTypesMenu) {
  struct Case {
    const char* name;
    std::vector<int> ids;
    // Written as it stands in front of the entries, so that it can disagree with the number of
    // ids.
    uint32_t nCount;
    int nSchema;
    bool bLoads;
    std::vector<int> loaded;
  };
  const Case cases[] = {
      {"two types", {128, 129}, 2, 38, true, {128, 129}},
      {"one id twice", {128, 128}, 2, 38, true, {128}},
      {"a store before the menus", {}, 0, 4, true, {}},
      {"a count beyond reason", {128}, 100000, 38, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BarKeys keys;
    keys.nType = 0;
    keys.nBarID = 1;
    Bytes bytes;
    keys.Write(bytes, c.nSchema);
    ToolBarKeys().Write(bytes, c.nSchema);
    // The default menu's id follows the tool bar keys in stores of any schema used here; the
    // counted menus come after it from schema 5 on.
    bytes.I32(7400);
    if (c.nSchema > 4) {
      bytes.Count(c.nCount);
      for (int nId : c.ids) {
        bytes.I32(nId);
        // An empty control collection: no control and the two flags, as at the end of BarKeys.
        bytes.Count(0).I32(0).I32(0);
      }
    }
    CTKMenuBar bar;
    // For the id stored twice, 0 means that the second entry's bytes were consumed too, though the
    // map takes one entry.
    EXPECT_EQ(Load(bar, bytes.b, c.nSchema), c.bLoads ? 0 : -1);
    if (!c.bLoads) continue;
    EXPECT_EQ(bar.GetDefaultMenuId(), 7400u);
    std::vector<int> loaded;
    // Looks the ids up in a fixed order, so the result does not depend on the map's own order.
    for (int nId : {128, 129})
      if (bar.GetMDIMenus()->Lookup(static_cast<UINT>(nId))) loaded.push_back(nId);
    EXPECT_EQ(loaded, c.loaded);
    if (c.name == std::string("two types")) {
      // Storing gives the same bytes back, in the map's order.
      std::vector<uint8_t> stored = Store(bar);
      // Just the sizes are compared, because the map may give the two entries in another order
      // than the table.
      EXPECT_EQ(stored.size(), bytes.b.size());
    }
  }
}

// A popup in a document type's menu opens a bar of its own: a save
// collects it (numbered) and a load links it again.
TEST_F(BarExchangeTest, APopupInADocumentTypesMenuIsCollectedAndLinkedAgain) {
  CTKCommandBars commandBars;
  auto* pMenuBar = new CTKMenuBar();
  pMenuBar->SetCommandBars(&commandBars);
  pMenuBar->SetBarID(1);
  // Belongs to the map after SetAt below; the test does not delete it.
  auto* pInfo = new CTKMenuBarMDIMenuInfo(&commandBars, 128);
  auto* pPopup = static_cast<CTKControlPopup*>(pInfo->m_pControls->AddByType(TKControlType::Popup, 300));
  CTKPopupBar* pMenu = CTKPopupBar::CreatePopupBar(&commandBars);
  pMenu->GetControls()->AddByType(TKControlType::Button, 301);
  pPopup->SetCommandBar(pMenu);
  pMenu->InternalRelease();
  pMenuBar->GetMDIMenus()->SetAt(128, pInfo);

  TK_COMMANDBARS_STATE_PARAMS params;
  params.pCommandBars = &commandBars;
  CTKCommandBarList bars;
  // The first number to give out. The submenu has no id of its own yet and gets 0x1000000; the
  // menu bar comes first in the list and the submenu after it.
  int nNextId = 0x1000000;
  pMenuBar->CollectCommandBars(&nNextId, &bars, &params);
  ASSERT_EQ(bars.GetCount(), 2);
  EXPECT_EQ(bars.GetAt(1), pMenu);
  EXPECT_EQ(pMenu->GetBarID(), 0x1000000);

  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    CTKPropExchangeArchive px(ar);
    // Storing and loading get the same params as owner, through which the exchange reaches
    // commandBars.
    px.m_pOwner = &params;
    ASSERT_TRUE(commandBars.SaveCommandBarList(&px, &bars));
    ar.Close();
  }
  file.SeekToBegin();
  CTKCommandBarList loaded;
  {
    CArchive ar(&file, CArchive::load);
    CTKPropExchangeArchive px(ar);
    px.m_pOwner = &params;
    ASSERT_TRUE(commandBars.LoadCommandBarList(&px, &loaded));
  }
  ASSERT_EQ(loaded.GetCount(), 2);
  auto* pLoadedBar = dynamic_cast<CTKMenuBar*>(loaded.GetAt(0));
  ASSERT_NE(pLoadedBar, nullptr);
  // Until this call the loaded popup knows its bar by id alone; linking looks the id up among the
  // loaded bars.
  ASSERT_TRUE(pLoadedBar->LinkLoadedCommandBars(&loaded));
  CTKMenuBarMDIMenuInfo* pLoadedInfo = pLoadedBar->GetMDIMenus()->Lookup(128);
  ASSERT_NE(pLoadedInfo, nullptr);
  CTKControl* pLoadedPopup = pLoadedInfo->m_pControls->FindControl(300);
  ASSERT_NE(pLoadedPopup, nullptr);
  // The link must lead to the newly loaded bar in the list, not to pMenu, which still exists under
  // the same id.
  EXPECT_EQ(pLoadedPopup->GetCommandBar(), loaded.GetAt(1));
  EXPECT_EQ(loaded.GetAt(1)->GetControl(0)->GetID(), 301);
  EXPECT_EQ(loaded.GetAt(1)->GetCommandBars(), &commandBars);
  // Released while commandBars still stands, because the bar refers to it.
  pMenuBar->InternalRelease();
}

}  // namespace
