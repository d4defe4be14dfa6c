// The Office2007 theme packages, BLUE compiled into the program and the
// others in the Styles library Office2007.dll: every section and key the
// themes read, and every image their [Images] sections name, loads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system/modules.h"
#include "platform/system/resources.h"
#include "platform/system/sysutil.h"
#include "toolkit/common/resourceimages.h"

namespace {

// The names of a package's [Images] section, read from its text.
std::vector<std::u16string> ImageNames(HMODULE module, LPCTSTR ini) {
  // A package without the resource or without an [Images] section gives an empty list rather than
  // an error; the test's check on the number of names is what reports it.
  std::vector<std::u16string> names;
  HRSRC res = FindResource(module, ini, u"TEXTFILE");
  if (!res) return names;
  const char* text = static_cast<const char*>(LockResource(LoadResource(module, res)));
  // Resource data carries no terminating zero, so the length has to come from SizeofResource.
  std::string all(text, SizeofResource(module, res));
  size_t start = all.find("[Images]\r\n");
  if (start == std::string::npos) return names;
  // The heading "[Images]" with its CR LF is 10 characters long, so start + 10 is the first line
  // after it. The walk goes on to the end of the text and takes each key it meets for an image
  // name, so [Images] has to be the last section.
  for (size_t pos = start + 10; pos < all.size();) {
    size_t end = all.find("\r\n", pos);
    std::string line = all.substr(pos, end - pos);
    pos = end + 2;
    size_t eq = line.find('=');
    // Lines without "=" give no name. Each byte before it becomes one UTF-16 unit, which suits
    // ASCII names only.
    if (eq != std::string::npos) names.emplace_back(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(eq));
  }
  return names;
}

// A package and the module that holds it: the program, or the Styles
// library Office2007.dll opened for the test.
class ThemePackages : public ::testing::TestWithParam<const char16_t*> {
 protected:
  // The blue package serves as the probe for whether packages are linked in at all. When it is
  // missing, the test is skipped before the library is touched, and TearDown then finds library_
  // null.
  void SetUp() override {
    if (!FindResource(AfxGetInstanceHandle(), u"OFFICE2007BLUE_INI", u"TEXTFILE"))
      GTEST_SKIP() << "the theme packages are not linked in";
    if (FindResource(AfxGetInstanceHandle(), GetParam(), u"TEXTFILE")) {
      module_ = AfxGetInstanceHandle();
    } else {
      // A failed load leaves module_ null, which the test's first assertion catches.
      library_ = LoadLibraryW(pv::sys::FromUtf8(PRAVENOR_STYLES_DIR "/Office2007.dll").c_str());
      module_ = library_;
    }
  }
  void TearDown() override {
    if (library_) FreeLibrary(library_);
  }
  HMODULE module_ = nullptr;
  // Set only when SetUp loaded the library, so that TearDown never frees the program's own module.
  HMODULE library_ = nullptr;
};

// The images object is a local of the test, so it is gone before TearDown frees the library whose
// resources it reads.
TEST_P(ThemePackages, EveryKeyAndImageIsThere) {
  ASSERT_NE(module_, nullptr);
  CTKResourceImages images;
  ASSERT_TRUE(images.SetModule(module_, GetParam(), FALSE));
  EXPECT_EQ(images.GetIniInt(u"Global", u"PremultiplyImages", -1), 0);  // the pictures are premultiplied already
  // One key stands for each section, so a section that is missing altogether shows up by name.
  const std::pair<const char16_t*, const char16_t*> keys[] = {
      {u"Window", u"SplitterFrameTab"},
      {u"Workspace", u"WorkspaceClientBottom"},
      {u"StatusBar", u"StatusBarShadow"},
      {u"MessageBar", u"MessageBarDark"},
      {u"Toolbar", u"MenuPopupTearOffGripper"},
      {u"Ribbon", u"BackstageMenuTextColor"},
      {u"DockingPane", u"WordPaneBorder"},
      {u"TabManager", u"AccessBorder"},
      {u"ShortcutBar", u"ItemCaptionShadow"},
      {u"Controls", u"GroupBoxFrame"},
      {u"PopupControl", u"ButtonBorder"},
      {u"PropertyGrid", u"Highlight"},
      {u"ListBox", u"NormalText"},
      {u"ReportControl", u"GroupShadeIndent"},
      {u"CalendarControl", u"CaptionBarBorders"},
      {u"DatePicker", u"MonthHeaderButton"},
      {u"ComboBox", u"GlyphDisabled"},
      {u"RibbonComboBox", u"BorderDisabled"},
  };
  // The default has all 32 bits set, while an RGB colour has a zero top byte. A missing key
  // therefore cannot be confused with a real colour, not even with white, 0x00FFFFFF.
  for (const auto& [section, key] : keys)
    EXPECT_NE(images.GetIniColor(section, key, static_cast<COLORREF>(-1)), static_cast<COLORREF>(-1))
        << CString(section) << "/" << CString(key);
  std::vector<std::u16string> names = ImageNames(module_, GetParam());
  // The count also keeps the loop below from passing on an empty list.
  EXPECT_EQ(names.size(), 196u);
  for (const auto& name : names) {
    CTKResourceImage* image = images.GetImage(name.c_str());
    ASSERT_NE(image, nullptr) << CString(name.c_str());
    EXPECT_GT(image->GetExtent().cx, 0);
  }
}

// Each package runs as a test of its own with its own SetUp. One added here must hold all the keys
// above and exactly 196 image names.
INSTANTIATE_TEST_SUITE_P(Packages, ThemePackages,
                         ::testing::Values(u"OFFICE2007BLUE_INI", u"OFFICE2007AQUA_INI", u"OFFICE2007BLACK_INI",
                                           u"OFFICE2007SILVER_INI"));

// Only OFFICE2007BLUE is the program's own; the others come from Styles.
TEST(ThemePackagesDefault, OnlyTheBluePackageIsTheProgramsOwn) {
  for (const char16_t* ini : {u"OFFICE2007AQUA_INI", u"OFFICE2007BLACK_INI", u"OFFICE2007SILVER_INI",
                              u"OFFICE2010BLUE_INI", u"WINDOWS7BLUE_INI"})
    EXPECT_EQ(FindResource(AfxGetInstanceHandle(), ini, u"TEXTFILE"), nullptr) << pv::sys::ToUtf8(ini);
}

// ThemePackages loads into an object of its own and not through GetResourceImages, so those tests
// do not choose the package seen here.
TEST(ThemePackagesDefault, TheStoreStartsWithTheBluePackage) {
  if (!FindResource(AfxGetInstanceHandle(), u"OFFICE2007BLUE_INI", u"TEXTFILE"))
    GTEST_SKIP() << "the theme packages are not linked in";
  CTKResourceImages* images = GetResourceImages();
  ASSERT_TRUE(images->IsLoaded());
  EXPECT_EQ(images->GetIniName(), CString(u"OFFICE2007BLUE_INI"));
  // The section is asked for as "window" here and as "Window" in the key table above: its case
  // does not matter. The default 0 is black, so a missing key fails the comparison.
  EXPECT_EQ(images->GetIniColor(u"window", u"BORDERACTIVE0", 0), RGB(59, 90, 130));
  CTKResourceImage* buttons = images->GetImage(u"ToolbarButtons50");
  ASSERT_NE(buttons, nullptr);
  // Asking twice must give the same object, not a second copy of the picture.
  EXPECT_EQ(images->GetImage(u"ToolbarButtons50"), buttons);
  EXPECT_EQ(buttons->GetStateRect(1, 4).Height(), 50);
}

}  // namespace
