// The font box: the families it lists (each once, no vertical or Mac
// faces, enumerated once per process), the record it sends its owner, what
// typing or choosing a face sends, the list painted when opened, and its
// copies and stored form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/gdi/fontenum_testing.h"
#include "tests/toolkit/commandbars/barwindow_support.h"
#include "tests/toolkit/commandbars/combolist_support.h"
#include "tests/toolkit/commandbars/fontsize_support.h"
#include "tests/toolkit/commandbars/toolbar_support.h"
#include "platform/base/archive.h"
#include "platform/base/file.h"
#include "toolkit/commandbars/commandbarlist.h"
#include "toolkit/commandbars/fontcombobox.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/commandbars/twips.h"
#include "toolkit/common/propexchange_backends.h"

namespace {

using cbtest::FormatSeen;
using cbtest::Narrow;
using cbtest::ReadRecord;
using cbtest::RowBar;
using CFontDesc = CTKControlFontComboBoxList::CFontDesc;

// Drives a live font box on a toolbar and compares what it lists, sends, paints and stores with a
// fresh system enumeration and with what its owner receives. The fixture logs notification codes
// and commands into one vector, so a test can compare their order, and ReadRecord decodes the face
// records beside it. List contents are read through list box messages, so the tests see what the
// window really holds. The made-up faces of the support header are enumerated beside the installed
// ones and give the listing rules something to reject.
constexpr int kFontId = 310;

// Owners read the record as raw bytes, so a moved member or a changed packing would break them
// with no compile error. The 92 bytes are 26 of fixed fields, 64 for a face of 32 two-byte units,
// and 2 of padding up to the next multiple of 4.
TEST(FontComboRecord, TheFormatFollowsTheHeaderAtFixedOffsets) {
  EXPECT_EQ(sizeof(CHARFORMATW), 92u);
  EXPECT_EQ(offsetof(CHARFORMATW, dwMask), 4u);
  EXPECT_EQ(offsetof(CHARFORMATW, yHeight), 12u);
  EXPECT_EQ(offsetof(CHARFORMATW, bCharSet), 24u);
  EXPECT_EQ(offsetof(CHARFORMATW, bPitchAndFamily), 25u);
  EXPECT_EQ(offsetof(CHARFORMATW, szFaceName), 26u);
  // No gap may lie between header and format: ReadRecord finds the format at sizeof(TK_NMCONTROL)
  // past the start of the record.
  EXPECT_EQ(offsetof(TK_NMCHARFORMAT, cf), sizeof(TK_NMCONTROL));
  EXPECT_EQ(offsetof(TK_NMCHARFORMAT, cf) + sizeof(CHARFORMATW), sizeof(TK_NMCONTROL) + 92);
  // The two masks share no bit, so an owner can tell a face record from a size record by the mask
  // alone.
  EXPECT_EQ(kTKCharFormatFace, 0x28000000u);
  EXPECT_EQ(kTKCharFormatSize, 0x80000000u);
}

// One font box on a top toolbar, with a site that records what it is sent. The box is handed to
// the toolbar's controls, and the fixture itself never releases m_pFont.
class FontComboTest : public cbtest::BarWindowFixture {
 protected:
  FontComboTest() : m_toolBar(TKBarType::Normal, TKBarPosition::Top, &m_site, CRect(100, 100, 600, 200)) {
    m_pFont = static_cast<CTKControlFontComboBox*>(m_toolBar.GetControls()->Add(new CTKControlFontComboBox(), kFontId));
    m_toolBar.OnRecalcLayout();
    m_site.m_commands.insert(kFontId);
    // The record is decoded while the handler runs, since lParam points at the sender's record;
    // ReadRecord copies the values out, so the entries in m_formats stay usable afterwards.
    m_site.m_handlers[TK_CBM_CONTROLNOTIFY] = [this](WPARAM, LPARAM lParam) {
      const UINT code = reinterpret_cast<TK_NMCONTROL*>(lParam)->hdr.code;
      m_codes.push_back(code);
      if (code == TK_CBN_APPLYCHARFORMAT) m_formats.push_back(ReadRecord(lParam));
      return LRESULT{0};
    };
    // The command, kept apart from the notification codes.
    m_site.m_handlers[WM_COMMAND] = [this](WPARAM wParam, LPARAM) {
      // The low word of wParam is the command id. The added bit lifts it above 16 bits, so id 310
      // is logged as 0x10136 and cannot be mistaken for a notification code such as 4096.
      m_codes.push_back(0x10000u | LOWORD(wParam));
      return LRESULT{0};
    };
    // Messages left over from creating and laying out the bar are handled here, before the test
    // body starts to count.
    pv::test::PumpUntilIdle();
  }
  // This body runs before the members are destroyed, so the toolbar and its box still exist when
  // the focus is taken away. A box without a parent is left alone.
  ~FontComboTest() override {
    if (m_pFont->GetParent()) m_pFont->SetFocused(FALSE);
  }

  // Asked for afresh at each use, so no test keeps a window handle across a change to the list.
  HWND List() const { return m_pFont->GetFontList()->GetSafeHwnd(); }
  int Count() const { return static_cast<int>(::SendMessage(List(), LB_GETCOUNT, 0, 0)); }
  // LB_GETTEXT takes no buffer size, so the buffer is made from LB_GETTEXTLEN plus one for the
  // null. A bad index gives a length of -1, which max turns into 0, and the zeroed one-unit buffer
  // then reads as an empty string.
  CString ItemText(int i) const {
    const int n = static_cast<int>(::SendMessage(List(), LB_GETTEXTLEN, static_cast<WPARAM>(i), 0));
    std::vector<char16_t> buf(static_cast<size_t>(std::max(n, 0)) + 1);
    ::SendMessage(List(), LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf.data()));
    return CString(buf.data());
  }
  // The item of the face; -1 when not listed.
  int Find(const char16_t* face) const {
    // Compares whole names and their case, where LB_FINDSTRING would also accept a longer name
    // that starts the same way. Callers check the result for -1 before they use it as an index.
    for (int i = 0; i < Count(); ++i)
      if (ItemText(i) == face) return i;
    return -1;
  }

  RowBar m_toolBar;
  CTKControlFontComboBox* m_pFont;
  // Notification codes and marked commands in order of arrival. Tests that compare positions clear
  // it first, so that older entries cannot match.
  std::vector<UINT> m_codes;
  // One entry for each apply record, in order; other notifications leave a trace in m_codes only.
  std::vector<FormatSeen> m_formats;
};

// Families as the system enumerates them, with the rules the box applies.
struct Enumerated {
  // Sets, because a family is reported once per character set. kThreeCharsetFace comes as Mac,
  // Greek and Western and so lands in both sets; being in skipped therefore does not mean that a
  // face must be absent from the list.
  std::set<std::u16string> listable;
  std::set<std::u16string> skipped;
};
// Applies the listing rules on its own, without the box's code, so that the two results can be
// held against each other.
int CALLBACK CollectFamily(const LOGFONTW* plf, const TEXTMETRICW*, DWORD type, LPARAM lParam) {
  auto* pSeen = reinterpret_cast<Enumerated*>(lParam);
  const std::u16string face = plf->lfFaceName;
  // The type is a set of bits, so raster is tested with a mask. A face of type 0, neither raster
  // nor TrueType, passes and has to be listed.
  const bool bSkip = (type & RASTER_FONTTYPE) || plf->lfCharSet == MAC_CHARSET || face[0] == u'@';
  (bSkip ? pSeen->skipped : pSeen->listable).insert(face);
  // A nonzero result keeps the enumeration going; 0 would stop it after the first face.
  return 1;
}

// The set comparison finds a missing family as well as an extra one, while the result of each
// insert finds a name listed twice, which a set alone would hide.
TEST_F(FontComboTest, TheListHoldsEachFamilyOnceWithItsFirstDescription) {
  EXPECT_EQ(m_pFont->GetWidth(), CTKControlFontComboBox::kDefaultWidth);
  EXPECT_EQ(m_pFont->GetFontList()->GetListWidth(), CTKControlFontComboBox::kDefaultListWidth);
  EXPECT_TRUE(m_pFont->GetDropDownStyle());
  EXPECT_TRUE(m_pFont->IsAutoCompleteEnabled());
  ASSERT_NE(List(), nullptr);
  // The window sorts its own items, so an index in the list is no index into the shared
  // descriptions. GetItemFont is therefore checked by name for every item below.
  EXPECT_NE(::GetWindowLong(List(), GWL_STYLE) & LBS_SORT, 0);
  EXPECT_EQ(m_pFont->GetFontList()->GetFontListStyle(), TKFontListStyle::Standard);

  Enumerated system;
  LOGFONTW lf{};
  // With the default character set and the rest of the structure zero, the enumeration covers
  // every family in each of its character sets.
  lf.lfCharSet = DEFAULT_CHARSET;
  ::EnumFontFamiliesEx(::GetDC(nullptr), &lf, CollectFamily, reinterpret_cast<LPARAM>(&system), 0);
  // Without these two checks the test could pass for no reason: a raster or vertical face that was
  // never reported would be missing from the list anyway.
  ASSERT_TRUE(system.skipped.count(cbtest::kRasterFace));
  ASSERT_TRUE(system.skipped.count(cbtest::kVerticalFace));

  std::set<std::u16string> listed;
  for (int i = 0; i < Count(); ++i) {
    const CString text = ItemText(i);
    const std::u16string face(text.GetString());
    EXPECT_TRUE(listed.insert(face).second) << "twice: " << Narrow(text);
    const CFontDesc* pDesc = m_pFont->GetFontList()->GetItemFont(i);
    ASSERT_NE(pDesc, nullptr) << Narrow(text);
    EXPECT_EQ(pDesc->strFaceName, text);
    EXPECT_NE(face[0], u'@');
    EXPECT_NE(pDesc->nCharSet, MAC_CHARSET) << Narrow(text);
  }
  EXPECT_EQ(listed, system.listable);
  EXPECT_EQ(listed.count(cbtest::kRasterFace), 0u);

  // The shared descriptions are in ordinal name order, one per name.
  const auto& fonts = CTKControlFontComboBoxList::GetSharedFonts();
  // Equal sizes tie the descriptions to the listed names. The strict comparison of neighbours that
  // follows rules out a repeated name as well as a wrong order.
  ASSERT_EQ(fonts.size(), listed.size());
  for (size_t i = 1; i < fonts.size(); ++i)
    EXPECT_LT(std::u16string(fonts[i - 1]->strFaceName.GetString()), std::u16string(fonts[i]->strFaceName.GetString()));

  struct Case {
    const char16_t* face;
    BYTE nCharSet;
    BYTE nPitchAndFamily;
    int nFontType;
    const char16_t* script;
  };
  // A box that kept the very first report of the three-charset face would show Mac and one that
  // kept the last would show Western, so the Greek row tells the right choice from both. The plain
  // face carries none of the type bits.
  const Case cases[] = {
      // First seen under the Mac set (left out), then Greek, then Western.
      {cbtest::kThreeCharsetFace, GREEK_CHARSET, VARIABLE_PITCH | FF_ROMAN, CTKControlFontComboBoxList::kTrueTypeFamily,
       u"Greek"},
      {cbtest::kPlainFace, ANSI_CHARSET, VARIABLE_PITCH | FF_ROMAN, 0, u"Western"},
      {u"Tahoma", ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, CTKControlFontComboBoxList::kTrueTypeFamily, u"Western"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(pv::sys::ToUtf8(c.face));
    const int i = Find(c.face);
    ASSERT_GE(i, 0);
    const CFontDesc* pDesc = m_pFont->GetFontList()->GetItemFont(i);
    ASSERT_NE(pDesc, nullptr);
    EXPECT_EQ(pDesc->nCharSet, c.nCharSet);
    EXPECT_EQ(pDesc->nPitchAndFamily, c.nPitchAndFamily);
    EXPECT_EQ(pDesc->nFontType, c.nFontType);
    EXPECT_EQ(pDesc->strScript, c.script);
  }
}

// Makes a second box, clones the first and sets its list style again, then expects the process's
// enumeration counter not to have moved. Only the difference counts, because the fixture's own
// box, or an earlier test, has already caused the one enumeration.
TEST_F(FontComboTest, TheFamiliesAreEnumeratedOncePerProcess) {
  const int nBefore = pv::gdi::AllFamilyEnumerationsForTests();
  ASSERT_FALSE(CTKControlFontComboBoxList::GetSharedFonts().empty());
  // The address is kept, so that the later check proves the same object is still in use and not an
  // equal copy.
  const CFontDesc* pFirst = CTKControlFontComboBoxList::GetSharedFonts().front().get();
  // Neither this box nor the clone is put on a bar, so the test releases both itself at the end.
  auto* pSecond = new CTKControlFontComboBox(TKFontListStyle::Plain);
  CTKControl* pClone = m_pFont->Clone(TRUE);
  m_pFont->GetFontList()->SetListStyle(TKFontListStyle::Standard);
  EXPECT_EQ(pv::gdi::AllFamilyEnumerationsForTests(), nBefore);
  EXPECT_EQ(CTKControlFontComboBoxList::GetSharedFonts().front().get(), pFirst);
  // Every list's items point at the one shared description.
  ASSERT_GT(Count(), 0);
  // Both windows sort the same names, so item 0 is the same family in each, and the pointers can
  // be compared directly.
  EXPECT_EQ(pSecond->GetFontList()->GetItemFont(0), m_pFont->GetFontList()->GetItemFont(0));
  EXPECT_EQ(pSecond->GetFontList()->GetFontListStyle(), TKFontListStyle::Plain);
  pSecond->InternalRelease();
  pClone->InternalRelease();
}

// The typed face goes to the owner before the command: a listed one with
// its family's charset and pitch, any other with the default charset.
TEST_F(FontComboTest, ExecutingSendsTheTypedFaceBeforeTheCommand) {
  struct Case {
    const char16_t* typed;
    bool bSent;
    const char16_t* face;
    BYTE nCharSet;
    BYTE nPitchAndFamily;
  };
  // The lower-case row comes back as "Tahoma": the lookup ignores case and the family's own
  // spelling is sent. The record's face holds 32 units with its null, so the 45-character name
  // arrives as its first 31. An empty field sends no face, yet the command still follows.
  const Case cases[] = {
      {u"Pravenor Charsets", true, u"Pravenor Charsets", GREEK_CHARSET, VARIABLE_PITCH | FF_ROMAN},
      {u"tahoma", true, u"Tahoma", ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS},
      {u"Not Installed Face", true, u"Not Installed Face", DEFAULT_CHARSET, 0},
      {u"A face name longer than thirty-one characters", true, u"A face name longer than thirty-", DEFAULT_CHARSET, 0},
      {u"", false, u"", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(pv::sys::ToUtf8(c.typed));
    // Cleared for each row, so that counts and positions belong to this row's typing alone.
    m_codes.clear();
    m_formats.clear();
    cbtest::TypeIntoComboAndEnter(m_pFont, c.typed);
    ASSERT_EQ(m_formats.size(), c.bSent ? 1u : 0u);
    const auto itCommand = std::find(m_codes.begin(), m_codes.end(), 0x10000u | kFontId);
    EXPECT_NE(itCommand, m_codes.end()) << "the box executes in every case";
    if (!c.bSent) continue;
    const FormatSeen& seen = m_formats[0];
    // Both iterators point into m_codes, so the smaller one came earlier. A missing record would
    // give end() and fail here too.
    EXPECT_LT(std::find(m_codes.begin(), m_codes.end(), TK_CBN_APPLYCHARFORMAT), itCommand);
    EXPECT_EQ(seen.cbSize, 92u);
    EXPECT_EQ(seen.dwMask, kTKCharFormatFace);
    EXPECT_EQ(seen.face, c.face);
    EXPECT_EQ(seen.bCharSet, c.nCharSet);
    EXPECT_EQ(seen.bPitchAndFamily, c.nPitchAndFamily);
    // The height stays 0 and its bit is absent from the mask, so a change of face leaves the size
    // to the owner.
    EXPECT_EQ(seen.yHeight, 0);
  }
}

// A family chosen with the mouse in the open list goes to the owner with
// its first description.
TEST_F(FontComboTest, AFamilyChosenInTheListIsSentWithItsDescription) {
  const POINT pt = m_toolBar.ScreenPoint(m_pFont, 4);
  pv::test::Click(pt.x, pt.y);
  pv::test::PumpUntilIdle();
  ASSERT_TRUE(::IsWindowVisible(List()));
  const int nIndex = Find(cbtest::kThreeCharsetFace);
  ASSERT_GE(nIndex, 0);
  // The user turns the wheel over the list until the family shows.
  CRect rcClient;
  ::GetClientRect(List(), &rcClient);
  RECT rcItem{};
  // The item rectangle is in client coordinates even for a row out of view: a negative top lies
  // above the list, a bottom past the client height below it. The 50 turns are a limit, so a list
  // that does not scroll fails the check after the loop instead of hanging the test.
  for (int nTurns = 0; nTurns < 50; ++nTurns) {
    ::SendMessage(List(), LB_GETITEMRECT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&rcItem));
    if (rcItem.top >= 0 && rcItem.bottom <= rcClient.bottom) break;
    POINT ptList = rcClient.CenterPoint();
    ::ClientToScreen(List(), &ptList);
    // A positive delta scrolls towards the top, which is the way to go when the row lies above the
    // visible part.
    pv::test::Wheel(rcItem.top < 0 ? WHEEL_DELTA : -WHEEL_DELTA, ptList.x, ptList.y);
    pv::test::PumpUntilIdle();
  }
  ASSERT_TRUE(rcItem.top >= 0 && rcItem.bottom <= rcClient.bottom);
  POINT ptItem{(rcItem.left + rcItem.right) / 2, (rcItem.top + rcItem.bottom) / 2};
  ::ClientToScreen(List(), &ptItem);
  // Only the codes are cleared. m_formats keeps everything since the start of the test, so the
  // single record expected below also shows that opening and scrolling the list sent no face.
  m_codes.clear();
  pv::test::MouseMove(ptItem.x, ptItem.y);
  pv::test::PumpUntilIdle();
  pv::test::Click(ptItem.x, ptItem.y);
  pv::test::PumpUntilIdle();
  ASSERT_EQ(m_formats.size(), 1u);
  EXPECT_EQ(m_formats[0].face, cbtest::kThreeCharsetFace);
  EXPECT_EQ(m_formats[0].bCharSet, GREEK_CHARSET);
  EXPECT_EQ(m_formats[0].bPitchAndFamily, VARIABLE_PITCH | FF_ROMAN);
  EXPECT_EQ(m_pFont->GetEditText(), cbtest::kThreeCharsetFace);
  const auto itCommand = std::find(m_codes.begin(), m_codes.end(), 0x10000u | kFontId);
  ASSERT_NE(itCommand, m_codes.end());
  EXPECT_LT(std::find(m_codes.begin(), m_codes.end(), TK_CBN_APPLYCHARFORMAT), itCommand);
}

// Clicking the drop-down button opens the list; its rows show their names
// in ink where a user looks.
TEST_F(FontComboTest, AClickOpensTheListWithItsNamesPainted) {
  const POINT pt = m_toolBar.ScreenPoint(m_pFont, 4);
  pv::test::Click(pt.x, pt.y);
  pv::test::PumpUntilIdle();
  ASSERT_TRUE(::IsWindowVisible(List()));
  CRect rcClient;
  ::GetClientRect(List(), &rcClient);
  const int nItemHeight = static_cast<int>(::SendMessage(List(), LB_GETITEMHEIGHT, 0, 0));
  ASSERT_GT(nItemHeight, 0);
  // A list with fewer items than the drop-down limit shows just those, so the smaller number is
  // the count of rows that must be visible.
  const int nRows = std::min(Count(), m_pFont->GetDropDownItemCount());
  ASSERT_GT(nRows, 0);
  EXPECT_GE(rcClient.Height(), nRows * nItemHeight);
  const COLORREF clrBack = ::GetSysColor(COLOR_WINDOW);
  for (int i = 0; i < nRows; ++i) {
    const cbtest::PaintedListRow row = cbtest::ListRow(List(), i);
    ASSERT_FALSE(row.rc.IsRectEmpty()) << "row " << i;
    // Ink is the row's area less its background pixels. A row of 100 by 16 with 1580 background
    // pixels has 20 left and fails; one more passes.
    EXPECT_GT(row.Area() - row.Pixels(clrBack), 20) << "row " << i << " " << Narrow(ItemText(i));
  }
  // Escape closes the list, so no open popup is left when the fixture goes.
  pv::test::KeyPress(VK_ESCAPE);
  pv::test::PumpUntilIdle();
}

// A clone is a font box with a font list of the same style.
TEST_F(FontComboTest, ClonesKeepTheListStyle) {
  // A new font box is Standard, so Plain is set first: a clone that lost the style would then be
  // noticed.
  m_pFont->GetFontList()->SetListStyle(TKFontListStyle::Plain);
  for (BOOL bRecursive : {FALSE, TRUE}) {
    CTKControl* pClone = m_pFont->Clone(bRecursive);
    // Clone returns the base type. The cast gives null if the copy came back as some other
    // control, such as a plain combo box.
    auto* pFontClone = dynamic_cast<CTKControlFontComboBox*>(pClone);
    ASSERT_NE(pFontClone, nullptr);
    ASSERT_NE(pFontClone->GetFontList(), nullptr);
    EXPECT_EQ(pFontClone->GetFontList()->GetFontListStyle(), TKFontListStyle::Plain);
    EXPECT_EQ(pFontClone->GetWidth(), CTKControlFontComboBox::kDefaultWidth);
    // The clone was never opened, so its window must have been filled when the copy was made.
    EXPECT_EQ(static_cast<int>(::SendMessage(pFontClone->GetFontList()->GetSafeHwnd(), LB_GETCOUNT, 0, 0)), Count());
    pClone->InternalRelease();
  }
  CTKPopupBar* pListClone = m_pFont->GetFontList()->Clone(FALSE);
  auto* pFontListClone = dynamic_cast<CTKControlFontComboBoxList*>(pListClone);
  ASSERT_NE(pFontListClone, nullptr);
  EXPECT_EQ(pFontListClone->GetFontListStyle(), TKFontListStyle::Plain);
  EXPECT_EQ(static_cast<int>(::SendMessage(pFontListClone->GetSafeHwnd(), LB_GETCOUNT, 0, 0)), Count());
  pListClone->InternalRelease();
}

// A font box among the stored bars comes back a font box whose list has
// the stored style and the system's families; a store cut short, or one
// whose style is a number no style has, is refused whole.
TEST_F(FontComboTest, TheStoredBarsBringTheListStyleBack) {
  CTKCommandBars commandBars;
  // The menu holds one control, a font box, whose list is a popup bar of its own. That is why two
  // bars are collected and stored.
  CTKPopupBar* pMenu = CTKPopupBar::CreatePopupBar(&commandBars);
  pMenu->SetBarID(5);
  auto* pStored = static_cast<CTKControlFontComboBox*>(
      pMenu->GetControls()->Add(new CTKControlFontComboBox(TKFontListStyle::Plain), 300));
  ASSERT_EQ(pStored->GetFontList()->GetFontListStyle(), TKFontListStyle::Plain);

  TK_COMMANDBARS_STATE_PARAMS params;
  params.pCommandBars = &commandBars;
  // Collects and writes the menu anew at each call, so a second call after a change of style gives
  // bytes to compare with the first.
  auto store = [&]() {
    CTKCommandBarList bars;
    int nNextId = 0x1000000;
    pMenu->CollectCommandBars(&nNextId, &bars, &params);
    EXPECT_EQ(bars.GetCount(), 2);
    CMemFile file;
    {
      CArchive ar(&file, CArchive::store);
      CTKPropExchangeArchive px(ar);
      px.m_pOwner = &params;
      EXPECT_TRUE(commandBars.SaveCommandBarList(&px, &bars));
      // The archive buffers what it writes; closing it puts the last bytes into the file before
      // the length is taken.
      ar.Close();
    }
    std::vector<BYTE> bytes(static_cast<size_t>(file.GetLength()));
    file.SeekToBegin();
    file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
  };
  const std::vector<BYTE> bytes = store();
  // The byte count is passed apart from the vector, so that a test can offer only the beginning of
  // a store. A load may fail by returning FALSE or by throwing; both come out as false, and the
  // caught exception is deleted here because it is thrown by pointer.
  auto load = [&](const std::vector<BYTE>& stored, size_t nBytes, CTKCommandBarList* pLoaded) {
    CMemFile in;
    in.Write(stored.data(), static_cast<UINT>(nBytes));
    in.SeekToBegin();
    try {
      CArchive ar(&in, CArchive::load);
      CTKPropExchangeArchive px(ar);
      px.m_pOwner = &params;
      return commandBars.LoadCommandBarList(&px, pLoaded) != FALSE;
    } catch (CException* e) {
      e->Delete();
      return false;
    }
  };
  CTKCommandBarList cut;
  // The last two bytes are missing, so the load fails near its end. The empty list shows that bars
  // read up to then are not handed out.
  EXPECT_FALSE(load(bytes, bytes.size() - 2, &cut));
  EXPECT_EQ(cut.GetCount(), 0);
  CTKCommandBarList loaded;
  ASSERT_TRUE(load(bytes, bytes.size(), &loaded));
  ASSERT_EQ(loaded.GetCount(), 2);
  // Linking comes before the box is asked for its list: the list is a stored bar of its own, here
  // the second, and the box must point at that very bar.
  ASSERT_TRUE(loaded.GetAt(0)->LinkLoadedCommandBars(&loaded));
  auto* pLoaded = dynamic_cast<CTKControlFontComboBox*>(loaded.GetAt(0)->GetControl(0));
  ASSERT_NE(pLoaded, nullptr);
  CTKControlFontComboBoxList* pLoadedList = pLoaded->GetFontList();
  ASSERT_NE(pLoadedList, nullptr);
  EXPECT_EQ(pLoadedList, loaded.GetAt(1));
  EXPECT_EQ(pLoadedList->GetFontListStyle(), TKFontListStyle::Plain);
  EXPECT_NE(::GetWindowLong(pLoadedList->GetSafeHwnd(), GWL_STYLE) & LBS_SORT, 0);
  EXPECT_EQ(static_cast<int>(::SendMessage(pLoadedList->GetSafeHwnd(), LB_GETCOUNT, 0, 0)), Count());

  // The stored style is where the stores of the two styles differ; a number
  // of no style there refuses the load.
  pStored->GetFontList()->SetListStyle(TKFontListStyle::Standard);
  const std::vector<BYTE> standard = store();
  // Equal lengths are needed for the byte-by-byte comparison: if one store were longer, everything
  // behind the style would be shifted and seem to differ.
  ASSERT_EQ(standard.size(), bytes.size());
  std::vector<size_t> differ;
  for (size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] != standard[i]) differ.push_back(i);
  ASSERT_EQ(differ.size(), 1u);
  // Plain is stored as 0 and Standard as 1, so 2 is the first number past the known styles and
  // 0xFF the largest a byte can hold.
  for (BYTE nUnknown : {BYTE{2}, BYTE{7}, BYTE{0xFF}}) {
    SCOPED_TRACE(static_cast<int>(nUnknown));
    std::vector<BYTE> bad = standard;
    bad[differ[0]] = nUnknown;
    CTKCommandBarList refused;
    EXPECT_FALSE(load(bad, bad.size(), &refused));
    EXPECT_EQ(refused.GetCount(), 0);
  }
  CTKCommandBarList again;
  // The unchanged bytes load well, so the refusals above come from the altered byte and from
  // nothing else in the store.
  ASSERT_TRUE(load(standard, standard.size(), &again));
  ASSERT_TRUE(again.GetAt(0)->LinkLoadedCommandBars(&again));
  auto* pAgain = dynamic_cast<CTKControlFontComboBox*>(again.GetAt(0)->GetControl(0));
  ASSERT_NE(pAgain, nullptr);
  EXPECT_EQ(pAgain->GetFontList()->GetFontListStyle(), TKFontListStyle::Standard);
  pMenu->InternalRelease();
}

// The styles by their stored numbers: 0 and 1, every other refused.
TEST(FontListStyleFromNumber, KnowsTheTwoStylesAndRefusesTheRest) {
  // The refused numbers include the neighbours on both sides, -1 and 2, and the largest int.
  const struct {
    int nNumber;
    std::optional<TKFontListStyle> style;
  } cases[] = {{0, TKFontListStyle::Plain}, {1, TKFontListStyle::Standard}, {-1, std::nullopt},
               {2, std::nullopt},           {4, std::nullopt},              {0x7FFFFFFF, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nNumber);
    EXPECT_EQ(TKFontListStyleFromNumber(c.nNumber), c.style);
    // The way back from style to number is checked for the known styles only, since an empty
    // optional holds no style to convert.
    if (c.style) {
      EXPECT_EQ(TKFontListStyleNumber(*c.style), c.nNumber);
    }
  }
}

}  // namespace
