// The Styles libraries beside the program: LoadLibrary opens each package
// file, and the theme-image store reads its INI texts and images back. Every
// package, the program's own and the libraries', answers every key and
// image the looks ask for (theme_package_contents.h).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "platform/framework/afxgdi.h"
#include "platform/system/modules.h"
#include "platform/system/resources.h"
#include "platform/system/sysutil.h"
#include "tests/toolkit/common/theme_package_contents.h"
#include "toolkit/common/colormanager.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/resourceimages.h"

namespace {

std::u16string StylesFile(const char* name) { return pv::sys::FromUtf8(std::string(PRAVENOR_STYLES_DIR "/") + name); }

// A Styles library opened for one test and freed after it.
class Library {
 public:
  explicit Library(const char* file) : module_(file ? LoadLibraryW(StylesFile(file).c_str()) : nullptr) {}
  ~Library() {
    if (module_) FreeLibrary(module_);
  }
  HMODULE get() const { return module_; }

 private:
  HMODULE module_;
};

struct PackageCase {
  const char* library;  // null: the program's own resources
  const char16_t* ini;
};

void PrintTo(const PackageCase& c, std::ostream* os) {
  *os << (c.library ? c.library : "program") << " " << pv::sys::ToUtf8(c.ini);
}

// Whether a value reads in the form its reader expects.
bool ReadsAs(CTKResourceImages& images, const tktest::PackageKey& k) {
  int a = 0, b = 0, c = 0, d = 0;
  const std::string value = pv::sys::ToUtf8(images.GetIniString(k.section, k.key).GetString());
  switch (k.form) {
    case tktest::PackageValue::Colour:
      return std::sscanf(value.c_str(), "%i %i %i", &a, &b, &c) == 3 && a >= 0 && a < 256 && b >= 0 && b < 256 &&
             c >= 0 && c < 256;
    case tktest::PackageValue::Integer:
      return std::sscanf(value.c_str(), "%i", &a) == 1;
    case tktest::PackageValue::Rectangle:
      return std::sscanf(value.c_str(), "%i %i %i %i", &a, &b, &c, &d) == 4;
  }
  return false;
}

// Each package loaded from its library (or the program's own resources).
class EveryPackage : public ::testing::TestWithParam<PackageCase> {
 protected:
  void SetUp() override {
    const PackageCase& c = GetParam();
    m_library = std::make_unique<Library>(c.library);
    HMODULE module = c.library ? m_library->get() : AfxGetInstanceHandle();
    ASSERT_NE(module, nullptr) << "no " << c.library << " in " << PRAVENOR_STYLES_DIR;
    ASSERT_TRUE(m_images.SetModule(module, c.ini, FALSE));
  }
  std::unique_ptr<Library> m_library;
  CTKResourceImages m_images;  // let go before the library
};

int Brightness(COLORREF c) { return (299 * GetRValue(c) + 587 * GetGValue(c) + 114 * GetBValue(c)) / 1000; }

TEST_P(EveryPackage, AnswersEveryKeyAndImageTheLooksAskFor) {
  CTKResourceImages& images = m_images;
  for (const auto& k : tktest::kPackageKeys)
    EXPECT_TRUE(ReadsAs(images, k)) << pv::sys::ToUtf8(k.section) << "/" << pv::sys::ToUtf8(k.key) << " = \""
                                    << pv::sys::ToUtf8(images.GetIniString(k.section, k.key).GetString()) << "\"";
  for (const char16_t* name : tktest::kPackageImages) {
    CTKResourceImage* image = images.GetImage(name);
    ASSERT_NE(image, nullptr) << pv::sys::ToUtf8(name);
    EXPECT_GT(image->GetExtent().cx, 0) << pv::sys::ToUtf8(name);
    EXPECT_GT(image->GetExtent().cy, 0) << pv::sys::ToUtf8(name);
  }
}

TEST_P(EveryPackage, StacksTheStatesOfAnImageInTheRowsTheLooksCut) {
  CTKResourceImages& images = m_images;
  for (const auto& r : tktest::kPackageImageRows) {
    CTKResourceImage* image = images.GetImage(r.name);
    ASSERT_NE(image, nullptr) << pv::sys::ToUtf8(r.name);
    EXPECT_GT(image->GetExtent().cy, 0) << pv::sys::ToUtf8(r.name);
    EXPECT_EQ(image->GetExtent().cy % r.nRows, 0) << pv::sys::ToUtf8(r.name) << " is " << image->GetExtent().cy
                                                 << " high, cut into " << r.nRows;
    if (r.nRowHeight) {
      EXPECT_EQ(image->GetExtent().cy, r.nRows * r.nRowHeight)
          << pv::sys::ToUtf8(r.name) << ": " << r.nRows << " rows of " << r.nRowHeight;
    }
  }
}

// Menus, galleries and lists write their items in the menu text colour on
// the menus' face (the middle of the menu frame picture): the two must be
// far apart in brightness in every package, dark skins included.
TEST_P(EveryPackage, MenuTextReadsOnTheMenuFace) {
  CTKResourceImages& images = m_images;
  CTKResourceImage* frame = images.GetImage(u"POPUPBARFRAME");
  ASSERT_NE(frame, nullptr);
  HBITMAP bitmap = CTKImageManager::CreateDIB32(nullptr, 60, -60, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  frame->DrawImage(CDC::FromHandle(dc), CRect(0, 0, 60, 60), CRect(CPoint(0, 0), frame->GetExtent()),
                   CRect(4, 4, 4, 4));
  const COLORREF face = GetPixel(dc, 30, 30);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
  const COLORREF text = images.GetIniColor(u"Ribbon", u"MenuPopupText", RGB(0, 0, 0));
  EXPECT_GE(std::abs(Brightness(face) - Brightness(text)), 100)
      << std::hex << "face 0x" << face << ", text 0x" << text;
}

// A checked box or radio button shows its mark in the middle: each checked
// state differs there from the same state unchecked (the ribbon's filter
// buttons looked unchecked, or disabled, when they were checked).
TEST_P(EveryPackage, CheckedMarksShowInTheMiddleOfTheBox) {
  CTKResourceImages& images = m_images;
  for (const char16_t* name : {u"TOOLBARBUTTONCHECKBOX", u"TOOLBARBUTTONRADIOBUTTON"}) {
    CTKResourceImage* image = images.GetImage(name);
    ASSERT_NE(image, nullptr);
    const CSize extent = image->GetExtent();
    const int states = extent.cy / extent.cx;
    ASSERT_GE(states, 8);
    HBITMAP bitmap = CTKImageManager::CreateDIB32(nullptr, extent.cx, -extent.cy, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    image->DrawImage(CDC::FromHandle(dc), CRect(CPoint(0, 0), extent), CRect(CPoint(0, 0), extent));
    const int middle = extent.cx / 2;
    for (int state = 0; state < 4; ++state) {
      const COLORREF unchecked = GetPixel(dc, middle, state * extent.cx + middle);
      const COLORREF checked = GetPixel(dc, middle, (state + 4) * extent.cx + middle);
      EXPECT_GE(std::abs(Brightness(unchecked) - Brightness(checked)), 60)
          << std::hex << "state " << state << ": 0x" << unchecked << " and 0x" << checked;
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Packages, EveryPackage,
    ::testing::Values(PackageCase{nullptr, u"OFFICE2007BLUE_INI"}, PackageCase{"Office2007.dll", u"OFFICE2007BLACK_INI"},
                      PackageCase{"Office2007.dll", u"OFFICE2007AQUA_INI"},
                      PackageCase{"Office2007.dll", u"OFFICE2007SILVER_INI"},
                      PackageCase{"Office2010.dll", u"OFFICE2010BLUE_INI"},
                      PackageCase{"Office2010.dll", u"OFFICE2010SILVER_INI"},
                      PackageCase{"Office2010.dll", u"OFFICE2010BLACK_INI"},
                      PackageCase{"Windows7.dll", u"WINDOWS7BLUE_INI"}));

// The INI text read through the store is the package's source, key by key.
TEST(StylePackages, TheStoreReadsBackTheSourceText) {
  Library library("Windows7.dll");
  ASSERT_NE(library.get(), nullptr);
  CTKResourceImages images;
  ASSERT_TRUE(images.SetModule(library.get(), u"Windows7Blue.ini", FALSE));  // '.' names the resource
  std::ifstream source(PRAVENOR_THEMES_DIR "/windows7blue.ini", std::ios::binary);
  ASSERT_TRUE(source);
  std::string line, section;
  int keys = 0;
  while (std::getline(source, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      section = line.substr(1, line.size() - 2);
      continue;
    }
    const std::size_t eq = line.find('=');
    ASSERT_NE(eq, std::string::npos) << line;
    std::string expected = line.substr(eq + 1);
    for (char& ch : expected) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(pv::sys::ToUtf8(images.GetIniString(pv::sys::FromUtf8(section).c_str(),
                                                  pv::sys::FromUtf8(line.substr(0, eq)).c_str())
                                  .GetString()),
              expected)
        << section << "/" << line;
    ++keys;
  }
  EXPECT_GT(keys, 400);
}

// An image of a package file decodes to the package's own colours: the
// page frame's border, its inner light line and its face.
TEST(StylePackages, ImagesDecodeFromThePackageFile) {
  Library library("Windows7.dll");
  ASSERT_NE(library.get(), nullptr);
  CTKResourceImages images;
  ASSERT_TRUE(images.SetModule(library.get(), u"WINDOWS7BLUE_INI", FALSE));
  CTKResourceImage* page = images.GetImage(u"TabControlPage");
  ASSERT_NE(page, nullptr);
  const CSize size = page->GetExtent();
  ASSERT_EQ(size, CSize(24, 24));
  auto pixel = [&](int x, int y) {  // rows bottom-up, BGRA
    const BYTE* p = page->GetBits().data() + ((size.cy - 1 - y) * size.cx + x) * 4;
    return RGB(p[2], p[1], p[0]);
  };
  EXPECT_EQ(pixel(0, 0), images.GetIniColor(u"Window", u"WindowFrame", 0));  // the border is the frame colour
  EXPECT_EQ(pixel(0, 0), RGB(145, 168, 199));
  EXPECT_EQ(pixel(1, 5), RGB(255, 255, 255));
  EXPECT_EQ(pixel(12, 12), RGB(233, 240, 250));
  // A contextual colour's background takes that colour: green over red.
  CTKResourceImage* green = images.GetImage(u"ContextTabGreenBackground");
  ASSERT_NE(green, nullptr);
  const BYTE* g = green->GetBits().data() + (green->GetExtent().cy / 2 * green->GetExtent().cx) * 4;
  EXPECT_GT(g[1], g[2]);
}

// The gradient reader on a Styles package: both ends from the section.
TEST(StylePackages, GradientsReadFromAPackageFile) {
  Library library("Office2010.dll");
  ASSERT_NE(library.get(), nullptr);
  CTKResourceImages images;
  ASSERT_TRUE(images.SetModule(library.get(), u"OFFICE2010SILVER_INI", FALSE));
  CTKPaintManagerColorGradient gradient;
  gradient.SetStandardColors(RGB(1, 1, 1), RGB(2, 2, 2));
  EXPECT_TRUE(images.GetIniGradient(gradient, u"StatusBar", u"StatusBarFaceTopLight", u"StatusBarFaceTopDark", 0.3f));
  EXPECT_EQ(gradient.clrLight.GetStandardColor(), images.GetIniColor(u"StatusBar", u"StatusBarFaceTopLight", 0));
  EXPECT_EQ(gradient.clrDark.GetStandardColor(), images.GetIniColor(u"StatusBar", u"StatusBarFaceTopDark", 0));
  EXPECT_EQ(gradient.clrLight.GetStandardColor(), RGB(250, 250, 251));
  EXPECT_FLOAT_EQ(gradient.fGradientFactor, 0.3f);
}

// The Styles folder holds exactly the three libraries, and a name in it
// that is not there is no library.
TEST(StylePackages, AMissingStylesFileIsNoLibrary) {
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(StylesFile("Office2003.dll").c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

}  // namespace
