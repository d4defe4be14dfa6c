// The command bars' stored options: which keys a profile holds, that a
// missing value keeps the setting, the schema gates of older stores, the
// INI and binary forms of command-id sets and a damaged archive refused.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/base/archive.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/base/utf.h"
#include "platform/system/registry.h"
#include "tests/toolkit/common/settings_test_support.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/common/propexchange_backends.h"

namespace {

using tk_settings_test::RawKey;
using tk_settings_test::ReadFileText;
using tk_settings_test::TempHome;
using tk_settings_test::WriteFileText;

// Gives the map's keys in ascending order, so the tests compare contents whatever order the map
// walks them in. The stored BOOL is dropped: a key counts as present even if its value is FALSE.
std::set<UINT> Ids(const CMap<UINT, UINT, BOOL, BOOL>& set) {
  std::set<UINT> ids;
  // GetNextAssoc moves pos on and makes it null after the last pair; an empty map starts at null,
  // so the result is an empty set.
  for (POSITION pos = set.GetStartPosition(); pos;) {
    UINT id = 0;
    BOOL value = FALSE;
    set.GetNextAssoc(pos, id, value);
    ids.insert(id);
  }
  return ids;
}

// Replaces the whole set rather than adding to it; an id given twice ends up as one key.
void SetIds(CMap<UINT, UINT, BOOL, BOOL>& set, std::initializer_list<UINT> ids) {
  set.RemoveAll();
  for (UINT id : ids) set[id] = TRUE;
}

// The value names of a registry key.
std::set<std::string> ValueNames(HKEY key) {
  // Walks the values by index until the first call that does not succeed. That is normally the end
  // of the list, but a name too long for the buffer would end it early as well.
  std::set<std::string> names;
  for (DWORD i = 0;; ++i) {
    char16_t name[256];
    // In and out: the call takes the buffer size and leaves the name's length without its
    // terminator. It has to be set again for each value, or the next longer name would not fit.
    DWORD chars = 256;
    if (RegEnumValueW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.insert(pv::Utf16ToUtf8(std::u16string(name, chars)));
  }
  return names;
}

// The options of a profile kept in an INI file of a temporary home.
class OptionsIniFixture : public ::testing::Test {
 protected:
  // The body runs after the member initialisers, so m_ini already holds its path here although it
  // is declared further down.
  OptionsIniFixture() { TempHome::SetAppNames("", m_ini.c_str()); }
  TempHome m_home;
  // Must stay declared after m_home, whose path its initialiser uses.
  std::string m_ini = m_home.path() + "/bars.ini";
  CString Ini() const { return CString(m_ini.c_str()); }
};

// The keys in the order they are saved. The test sets AlwaysShowFullMenus and ToolBarAccelTips;
// the values of ShowFullAfterDelay, ToolBarScreenTips and LargeIcons are what untouched options
// save.
const char* const kUserKeys =
    "Schema=38\nAlwaysShowFullMenus=0\nShowFullAfterDelay=1\nToolBarScreenTips=1\nToolBarAccelTips=1\nLargeIcons=0\n";

TEST_F(OptionsIniFixture, SaveOptionsWritesTheUserOptionsOnlyWithUsedCommandsAsASection) {
  struct Case {
    std::initializer_list<UINT> used;
    std::string expected;
  };
  // The second case gives its ids in descending order and expects Item0=40001 before Item1=40002:
  // items are written sorted by id, which keeps the file the same from one save to the next.
  const Case cases[] = {
      {{}, std::string("[CommandBars-Options]\n") + kUserKeys + "Animation=3\n"},
      {{40002, 40001},
       std::string("[CommandBars-Options]\n") + kUserKeys +
           "Animation=3\n[CommandBars-Options\\UsedCommands]\nCount=2\nItem0=40001\nItem1=40002\n"},
  };
  for (const Case& c : cases) {
    // A stale key and a stale set from an earlier save go with the section.
    WriteFileText(Ini(), "[CommandBars-Options]\nStale=1\n[CommandBars-Options\\UsedCommands]\nCount=1\nItem0=7\n");
    CTKCommandBars bars;
    CTKCommandBarsOptions* o = bars.GetCommandBarsOptions();
    o->bAlwaysShowFullMenus = FALSE;
    o->bToolBarAccelTips = TRUE;
    o->nAnimationType = 3;
    o->bDblClickFloat = TRUE;  // not a user option
    SetIds(o->m_mapUsedCommands, c.used);
    SetIds(o->m_mapHiddenCommands, {5});  // nor is this
    // The section name is the argument with "-Options" added. The check below compares the whole
    // file, so one extra key, such as one for bDblClickFloat, fails it.
    bars.SaveOptions(u"CommandBars");
    EXPECT_EQ(ReadFileText(Ini()), c.expected);
  }
}

TEST_F(OptionsIniFixture, LoadOptionsKeepsWhatIsMissingAndReadsTheUsedCommands) {
  // There is no Schema key here, yet Animation and UsedCommands are expected to load: a store
  // without a schema is not treated as one older than 8.
  WriteFileText(Ini(),
                "[CommandBars-Options]\nLargeIcons=1\nAnimation=2\n"
                "[CommandBars-Options\\UsedCommands]\nCount=2\nItem0=11\nItem1=12\n");
  CTKCommandBars bars;
  CTKCommandBarsOptions* o = bars.GetCommandBarsOptions();
  // Set before the load so that a reset would show. ToolBarScreenTips, for one, is TRUE in
  // untouched options, so it stays FALSE only if the load leaves a missing key alone.
  o->bAlwaysShowFullMenus = FALSE;
  o->bToolBarScreenTips = FALSE;
  o->bToolBarAccelTips = TRUE;
  bars.LoadOptions(u"CommandBars");
  EXPECT_TRUE(o->bLargeIcons);
  EXPECT_EQ(o->nAnimationType, 2);
  EXPECT_FALSE(o->bAlwaysShowFullMenus);
  EXPECT_FALSE(o->bToolBarScreenTips);
  EXPECT_TRUE(o->bToolBarAccelTips);
  EXPECT_EQ(Ids(o->m_mapUsedCommands), (std::set<UINT>{11, 12}));
}

// A damaged count would walk billions of keys: the items end at the first
// missing one.
TEST_F(OptionsIniFixture, AHugeItemCountStopsAtTheFirstMissingItem) {
  // Both counts exceed the items present. Item0 and Item1 give 21 and 22, Item2 is missing, and so
  // 24 under Item3 is not reached.
  for (const char* count : {"5", "2000000000"}) {
    SCOPED_TRACE(count);
    WriteFileText(Ini(), std::string("[CommandBars-Options]\nSchema=38\n[CommandBars-Options\\UsedCommands]\nCount=") +
                             count + "\nItem0=21\nItem1=22\nItem3=24\n");
    CTKCommandBars bars;
    bars.LoadOptions(u"CommandBars");
    EXPECT_EQ(Ids(bars.GetCommandBarsOptions()->m_mapUsedCommands), (std::set<UINT>{21, 22}));
  }
}

// Keys that came with later schemas are neither read from nor written to
// an older store.
TEST_F(OptionsIniFixture, SchemaGatesTheLaterKeys) {
  struct Case {
    int schema;
    bool usedAndAnimation;  // schema 8: "UsedCommands", "Animation", the second group
    bool cues;              // schema 9: the keyboard-cue settings
  };
  // 7 and 8 lie on either side of the first gate, 8 and 9 on either side of the second; 38 is the
  // schema that SaveOptions writes.
  const Case cases[] = {{7, false, false}, {8, true, false}, {9, true, true}, {38, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.schema);
    // Apart from the schema the text is the same for each case, and its gated values differ from
    // the defaults: Animation is 4 against 0, KeyboardCuesUse 2 against 1. A skipped key therefore
    // shows as the default. LargeIcons and SyncFloatingBars have no gate and are read even at 7.
    WriteFileText(Ini(), "[Bars]\nSchema=" + std::to_string(c.schema) +
                             "\nLargeIcons=1\nAnimation=4\nDblClickFloat=1\nKeyboardCuesUse=2\nKeyboardCuesShow=1\n"
                             "SyncFloatingBars=0\n[Bars\\UsedCommands]\nCount=1\nItem0=31\n");
    CTKCommandBarsOptions o;
    {
      CTKPropExchangeIniFile px(TRUE, nullptr, u"Bars");
      px.AssignFile(Ini());
      // Called on the options directly because LoadOptions and SaveOptions deal with the user
      // options, while this store also holds DblClickFloat, which SaveOptions leaves out.
      o.DoPropExchange(&px);
    }
    EXPECT_TRUE(o.bLargeIcons);
    EXPECT_FALSE(o.bSyncFloatingBars);
    EXPECT_EQ(o.nAnimationType, c.usedAndAnimation ? 4 : 0);
    EXPECT_EQ(Ids(o.m_mapUsedCommands).count(31), c.usedAndAnimation ? 1u : 0u);
    EXPECT_EQ(o.bDblClickFloat, c.usedAndAnimation ? TRUE : FALSE);
    EXPECT_EQ(o.nKeyboardCuesUse, c.cues ? 2 : 1);
    EXPECT_EQ(o.nKeyboardCuesShow, c.cues ? 1 : 2);
  }
}

// In the registry the sets are one binary value each; an empty set is left
// out.
TEST(CommandBarsOptionsRegistry, UserOptionsRoundTripWithTheSetAsOneValue) {
  TempHome home;
  struct Case {
    std::initializer_list<UINT> used;
    bool usedValue;
  };
  // The empty set goes first, so the absence of UsedCommands is checked before any save has
  // written that value.
  const Case cases[] = {{{}, false}, {{9001, 9002, 9003}, true}};
  for (const Case& c : cases) {
    {
      // These bars end with the block; the load below starts from a new object, so what it shows
      // can only have come from the store.
      CTKCommandBars bars;
      CTKCommandBarsOptions* o = bars.GetCommandBarsOptions();
      o->bLargeIcons = TRUE;
      o->nAnimationType = 1;
      SetIds(o->m_mapUsedCommands, c.used);
      bars.SaveOptions(u"CommandBars");
    }
    RawKey key(HKEY_CURRENT_USER, u"Software\\TestCo\\Planner\\CommandBars-Options", false);
    ASSERT_TRUE(key);
    std::set<std::string> expected{"Schema",           "AlwaysShowFullMenus", "ShowFullAfterDelay", "ToolBarScreenTips",
                                   "ToolBarAccelTips", "LargeIcons",          "Animation"};
    if (c.usedValue) expected.insert("UsedCommands");
    EXPECT_EQ(ValueNames(key.get()), expected);

    CTKCommandBars bars;
    bars.LoadOptions(u"CommandBars");
    const CTKCommandBarsOptions* o = bars.GetCommandBarsOptions();
    EXPECT_TRUE(o->bLargeIcons);
    EXPECT_EQ(o->nAnimationType, 1);
    EXPECT_EQ(Ids(o->m_mapUsedCommands), std::set<UINT>(c.used));
  }
}

std::vector<BYTE> StoreOptions(CTKCommandBarsOptions& o) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    o.Serialize(ar);
    // Closing flushes the archive's buffer into the file. Without it the length taken below could
    // miss the last bytes.
    ar.Close();
  }
  std::vector<BYTE> bytes(static_cast<size_t>(file.GetLength()));
  // Writing left the position at the end, where a read would return nothing.
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

// Throws what the archive throws.
void LoadOptionsFrom(CTKCommandBarsOptions& o, std::vector<BYTE> bytes) {
  // The file reads straight from the vector's memory without taking ownership. The by-value
  // parameter outlives both file and archive, also when Serialize throws.
  CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
  CArchive ar(&file, CArchive::load);
  o.Serialize(ar);
}

TEST(CommandBarsOptionsArchive, EveryOptionRoundTripsAndADamagedStoreChangesNothing) {
  CTKCommandBarsOptions stored;
  stored.bShowTextBelowIcons = TRUE;
  stored.szPopupIcons = CSize(24, 24);
  stored.nKeyboardCuesUse = 4;
  SetIds(stored.m_mapHiddenCommands, {100, 200});
  SetIds(stored.m_mapUsedCommands, {200});
  const std::vector<BYTE> bytes = StoreOptions(stored);

  CTKCommandBarsOptions loaded;
  LoadOptionsFrom(loaded, bytes);
  EXPECT_TRUE(loaded.bShowTextBelowIcons);
  EXPECT_EQ(loaded.szPopupIcons, CSize(24, 24));
  EXPECT_EQ(loaded.nKeyboardCuesUse, 4);
  EXPECT_EQ(Ids(loaded.m_mapHiddenCommands), (std::set<UINT>{100, 200}));
  EXPECT_EQ(Ids(loaded.m_mapUsedCommands), (std::set<UINT>{200}));

  // Cut anywhere after the schema: the load is refused and nothing changes.
  for (size_t cut : {size_t{12}, bytes.size() / 2, bytes.size() - 1}) {
    SCOPED_TRACE(cut);
    CTKCommandBarsOptions o;
    // A set that is not in the store: it shows both a load that cleared the old ids and one that
    // put 200 in their place.
    SetIds(o.m_mapUsedCommands, {7});
    bool refused = false;
    try {
      LoadOptionsFrom(o, std::vector<BYTE>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
    } catch (CException* e) {
      // A caught CException pointer is released through Delete, not the delete operator.
      e->Delete();
      refused = true;
    }
    EXPECT_TRUE(refused);
    // The store holds TRUE here and 4 for the cues. Finding the defaults after a cut near the end
    // shows that values are not assigned one by one as they are read.
    EXPECT_FALSE(o.bShowTextBelowIcons);
    EXPECT_EQ(o.nKeyboardCuesUse, 1);
    EXPECT_EQ(Ids(o.m_mapUsedCommands), (std::set<UINT>{7}));
    EXPECT_TRUE(Ids(o.m_mapHiddenCommands).empty());
  }
}

}  // namespace
