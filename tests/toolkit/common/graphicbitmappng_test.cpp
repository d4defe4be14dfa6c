// PNG decoding: fixtures of every colour type and the chunks the decoder
// acts on, written by an independent writer, give exact pixels or a clean
// refusal; icon handles own what they hold.
#include "toolkit/common/graphicbitmappng.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/resource.h>

#include "image_test_support.h"
#include "platform/base/file.h"
#include "platform/gdi/wingdi.h"
#include "toolkit/common/iconhandle.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/resourceimages.h"

using namespace imagetest;

namespace {

struct PngCase {
  const char* file;
  int width, height;
  BOOL alpha;
  Bytes bgra;  // top-down pixels
};

class PngFixtureTest : public ::testing::TestWithParam<PngCase> {};

TEST_P(PngFixtureTest, DecodesToExactPixels) {
  const PngCase& c = GetParam();
  CTKGraphicBitmapPng png;
  ASSERT_TRUE(png.LoadFromFile(WidePath(FixturePath(c.file))));
  EXPECT_EQ(png.IsAlpha(), c.alpha);
  BITMAP bm{};
  ASSERT_TRUE(png.GetBitmap(&bm));
  EXPECT_EQ(bm.bmWidth, c.width);
  EXPECT_EQ(bm.bmHeight, c.height);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  EXPECT_EQ(Pixels(png), c.bgra);
}

// A theme image of a package decodes the PNG straight into its own pixels:
// the same colours, rows bottom-up, and opaque where the PNG has no alpha.
TEST_P(PngFixtureTest, DecodesIntoAThemeImageBottomUp) {
  const PngCase& c = GetParam();
  const std::string file = c.file;
  ResourceModule module(u"tkpngimage_" + std::u16string(file.begin(), file.end() - 4));
  module.Add(u"PNG", u"PICTURE", ReadFile(FixturePath(c.file)));
  for (auto& item : module.items) item.data.shrink_to_fit();  // so that reading past an end is caught
  HMODULE m = module.Register();
  CTKResourceImage image(nullptr);
  ASSERT_TRUE(image.LoadFromModule(m, u"PICTURE"));
  EXPECT_EQ(image.IsAlpha(), c.alpha);
  EXPECT_EQ(image.GetExtent(), CSize(c.width, c.height));
  Bytes expected;
  for (int y = c.height - 1; y >= 0; --y) {
    for (int x = 0; x < c.width; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * c.width + x) * 4;
      expected.insert(expected.end(), {c.bgra[at], c.bgra[at + 1], c.bgra[at + 2], c.alpha ? c.bgra[at + 3] : BYTE{255}});
    }
  }
  EXPECT_EQ(image.GetBits(), expected);
}

// The header alone tells the size and the alpha channel decoding gives.
TEST_P(PngFixtureTest, TheHeaderTellsWhatDecodingGives) {
  const PngCase& c = GetParam();
  const Bytes bytes = ReadFile(FixturePath(c.file));
  CTKGraphicBitmapPng::Header header;
  ASSERT_TRUE(CTKGraphicBitmapPng::ReadHeader(bytes.data(), bytes.size(), &header));
  EXPECT_EQ(header.width, c.width);
  EXPECT_EQ(header.height, c.height);
  EXPECT_EQ(header.alpha, c.alpha);
}

// Palette with tRNS: four channels. 16-bit: the high byte of each sample.
// Grey expands to RGB with alpha 0 (three channels). bKGD composites onto
// the background and drops the alpha channel. Low bit depths expand.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, PngFixtureTest,
    ::testing::Values(
        PngCase{"palette_trns.png", 2, 2, TRUE, {0, 0, 255, 255, 0, 255, 0, 128, 255, 0, 0, 0, 255, 255, 255, 255}},
        PngCase{"rgba16.png", 2, 1, TRUE, {0xFF, 0xAB, 0x12, 0x80, 0x7F, 0x00, 0x00, 0xFF}},
        PngCase{"grey.png", 3, 1, FALSE, {0, 0, 0, 0, 128, 128, 128, 0, 255, 255, 255, 0}},
        PngCase{"grey_alpha.png", 2, 1, TRUE, {100, 100, 100, 50, 200, 200, 200, 255}},
        PngCase{"bkgd.png", 2, 1, FALSE, {0, 0, 255, 0, 255, 0, 0, 0}},
        PngCase{"grey1.png", 8, 1, FALSE, {255, 255, 255, 0, 0, 0, 0, 0, 255, 255, 255, 0, 255, 255, 255, 0,
                                           0,   0,   0,   0, 0, 0, 0, 0, 0,   0,   0,   0, 0,   0,   0,   0}},
        PngCase{"palette2.png", 4, 1, FALSE, {30, 20, 10, 0, 60, 50, 40, 0, 90, 80, 70, 0, 120, 110, 100, 0}},
        PngCase{"grey4.png", 3, 1, FALSE, {0, 0, 0, 0, 0x88, 0x88, 0x88, 0, 255, 255, 255, 0}}),
    [](const auto& info) {
      std::string name = info.param.file;
      return name.substr(0, name.find('.'));
    });

// The plain fixtures' pixel (plain_pixel of make_png_fixtures.py) as the
// decoder gives it: blue, green, red, alpha (`opaque` without an alpha channel).
std::array<BYTE, 4> PlainPixel(int x, int y, int channels, BYTE opaque) {
  const BYTE red = (x * 37 + y * 11) & 0xFF, green = (x * 5 + y * 67 + 13) & 0xFF, blue = (y * 5 - x * 10 + 200) & 0xFF;
  return {blue, green, red, channels == 4 ? static_cast<BYTE>((x * 29 + y * 7 + 200) & 0xFF) : opaque};
}

struct PlainCase {
  const char* file;
  int width, height, channels;
};

class PlainPngTest : public ::testing::TestWithParam<PlainCase> {};

// 8-bit RGB and RGBA pictures with nothing but their image data, the form
// of every picture the program ships, decode to their pixels whatever the
// rows' filters and however the data are cut into chunks: in memory (a
// package's picture), as a bitmap from a resource, and drawn.
TEST_P(PlainPngTest, DecodesToItsPixelsEveryWay) {
  const PlainCase& c = GetParam();
  const Bytes bytes = ReadFile(FixturePath(c.file));
  std::vector<BYTE> pixels;
  int w = 0, h = 0;
  BOOL alpha = FALSE;
  ASSERT_TRUE(CTKGraphicBitmapPng::DecodePixels(bytes.data(), bytes.size(), &pixels, &w, &h, &alpha));
  EXPECT_EQ(w, c.width);
  EXPECT_EQ(h, c.height);
  EXPECT_EQ(alpha, c.channels == 4);
  Bytes bottomUp, topDown;
  for (int y = c.height - 1; y >= 0; --y)
    for (int x = 0; x < c.width; ++x) {
      const auto px = PlainPixel(x, y, c.channels, 255);
      bottomUp.insert(bottomUp.end(), px.begin(), px.end());
    }
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      const auto px = PlainPixel(x, y, c.channels, 0);
      topDown.insert(topDown.end(), px.begin(), px.end());
    }
  EXPECT_EQ(Bytes(pixels.begin(), pixels.end()), bottomUp);
  CTKGraphicBitmapPng::Header header;
  ASSERT_TRUE(CTKGraphicBitmapPng::ReadHeader(bytes.data(), bytes.size(), &header));
  EXPECT_EQ(header.width, c.width);
  EXPECT_EQ(header.height, c.height);
  EXPECT_EQ(header.alpha, c.channels == 4);

  const std::string file = c.file;
  ResourceModule module(u"tkplainpng_" + std::u16string(file.begin(), file.end() - 4));
  module.Add(u"PNG", u"PICTURE", bytes);
  for (auto& item : module.items) item.data.shrink_to_fit();  // so that reading past an end is caught
  HMODULE m = module.Register();
  CTKGraphicBitmapPng bitmap;
  ASSERT_TRUE(bitmap.LoadFromResource(m, FindResource(m, u"PICTURE", u"PNG")));
  EXPECT_EQ(Pixels(bitmap), topDown);

  // Drawn one to one over black, a picture shows its pixels: an opaque one
  // is copied, one with alpha is blended as stored, which over black leaves
  // its colours.
  CTKResourceImages images;
  CTKResourceImage image(&images);
  ASSERT_TRUE(image.LoadFromModule(m, u"PICTURE"));
  LPBYTE bits = nullptr;
  HBITMAP surface = CTKImageManager::CreateDIB32(nullptr, c.width, -c.height, &bits);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, surface);
  CRect all(0, 0, c.width, c.height);
  GdiFillSolidRect(dc, &all, RGB(0, 0, 0));
  image.DrawImage(CDC::FromHandle(dc), all, all);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      const auto px = PlainPixel(x, y, c.channels, 255);
      EXPECT_EQ(GetPixel(dc, x, y), RGB(px[2], px[1], px[0])) << x << "," << y;
    }
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(surface);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PlainPngTest,
                         ::testing::Values(PlainCase{"plain_rgba_sub.png", 7, 5, 4}, PlainCase{"plain_rgba_up.png", 7, 5, 4},
                                           PlainCase{"plain_rgba_avg.png", 7, 5, 4},
                                           PlainCase{"plain_rgba_paeth.png", 7, 5, 4},
                                           PlainCase{"plain_rgb_mixed.png", 9, 10, 3},
                                           PlainCase{"plain_rgb_split.png", 13, 11, 3},
                                           PlainCase{"plain_rgba_narrow.png", 1, 6, 4},
                                           PlainCase{"plain_text_chunk.png", 5, 4, 4}),
                         [](const auto& info) {
                           std::string name = info.param.file;
                           return name.substr(0, name.find('.'));
                         });

// What DecodePixels gives for PNG bytes, set beside what the same bytes
// read from a file give, in DecodePixels' form.
struct Decoded {
  bool ok = false;
  int width = 0, height = 0;
  BOOL alpha = FALSE;
  Bytes pixels;  // bottom-up
};

Decoded DecodeInMemory(const Bytes& bytes) {
  Decoded d;
  std::vector<BYTE> pixels;
  d.ok = CTKGraphicBitmapPng::DecodePixels(bytes.data(), bytes.size(), &pixels, &d.width, &d.height, &d.alpha);
  d.pixels.assign(pixels.begin(), pixels.end());
  return d;
}

Decoded DecodeFromFile(const std::string& path) {
  Decoded d;
  CTKGraphicBitmapPng png;
  d.ok = png.LoadFromFile(WidePath(path));
  if (!d.ok) return d;
  d.alpha = png.IsAlpha();
  const Bytes topDown = Pixels(png, &d.width, &d.height);
  const size_t row = static_cast<size_t>(d.width) * 4;
  for (int y = d.height - 1; y >= 0; --y) d.pixels.insert(d.pixels.end(), topDown.begin() + y * row, topDown.begin() + (y + 1) * row);
  if (!d.alpha)
    for (size_t i = 3; i < d.pixels.size(); i += 4) d.pixels[i] = 255;
  return d;
}

void ExpectSameDecoding(const std::string& path) {
  const Bytes bytes = ReadFile(path);
  const Decoded memory = DecodeInMemory(bytes), file = DecodeFromFile(path);
  EXPECT_EQ(memory.ok, file.ok) << path;
  EXPECT_EQ(memory.width, file.width) << path;
  EXPECT_EQ(memory.height, file.height) << path;
  EXPECT_EQ(memory.alpha, file.alpha) << path;
  EXPECT_TRUE(memory.pixels == file.pixels) << path;
  CTKGraphicBitmapPng::Header header;
  if (memory.ok) {
    EXPECT_TRUE(CTKGraphicBitmapPng::ReadHeader(bytes.data(), bytes.size(), &header)) << path;
    EXPECT_EQ(header.width, memory.width) << path;
    EXPECT_EQ(header.alpha, memory.alpha) << path;
  }
}

// Bytes in memory (pictures in packages, command strips) and the same
// bytes in a file decode alike, refused alike, whatever the file holds:
// every fixture, and alike-looking images with an ancillary chunk, a row of
// image data too few or too many, or an unknown filter type.
TEST(GraphicBitmapPng, MemoryAndFileDecodeAlike) {
  for (const char* name :
       {"palette_trns.png", "rgba16.png", "grey.png", "grey_alpha.png", "bkgd.png", "gama.png", "grey1.png",
        "palette2.png", "grey4.png", "truncated.png", "badcrc.png", "strip_rgba.png", "strip_idat_badcrc.png",
        "strip_bad_deflate.png", "plain_rgba_sub.png", "plain_rgba_up.png", "plain_rgba_avg.png",
        "plain_rgba_paeth.png", "plain_rgb_mixed.png", "plain_rgb_split.png", "plain_rgba_narrow.png",
        "plain_text_chunk.png", "plain_row_missing.png", "plain_row_extra.png", "plain_bad_filter.png"})
    ExpectSameDecoding(FixturePath(name));
  // An unknown filter type and missing image data are refused.
  EXPECT_FALSE(DecodeInMemory(ReadFile(FixturePath("plain_bad_filter.png"))).ok);
  EXPECT_FALSE(DecodeInMemory(ReadFile(FixturePath("plain_row_missing.png"))).ok);
}

// Every picture the program ships decodes from memory as from its file.
TEST(GraphicBitmapPng, ShippedPicturesDecodeInMemoryAsFromTheirFiles) {
  const char* src = std::getenv("PRAVENOR_TEST_SOURCE_DIR");
  ASSERT_NE(src, nullptr);
  size_t count = 0;
  for (const char* folder : {"/resources", "/toolkit/docking"})
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(src) + folder))
      if (entry.path().extension() == ".png") {
        ExpectSameDecoding(entry.path().string());
        ++count;
      }
  EXPECT_GT(count, 1000u);
}

TEST(GraphicBitmapPng, GammaOfTheFileIsCorrectedForAScreenOf22) {
  CTKGraphicBitmapPng png;
  ASSERT_TRUE(png.LoadFromFile(WidePath(FixturePath("gama.png"))));
  Bytes px = Pixels(png);
  ASSERT_EQ(px.size(), 12u);
  EXPECT_EQ(px[0], 0);
  EXPECT_NEAR(px[4], 186, 1);  // 255 x (128 / 255)^(1 / 2.2)
  EXPECT_EQ(px[8], 255);
}

TEST(GraphicBitmapPng, BrokenDataIsRefusedAndHoldsNothing) {
  for (const char* name : {"truncated.png", "badcrc.png"}) {
    CTKGraphicBitmapPng png;
    ASSERT_TRUE(png.LoadFromFile(WidePath(FixturePath("grey.png"))));
    EXPECT_FALSE(png.LoadFromFile(WidePath(FixturePath(name)))) << name;
    EXPECT_EQ(png.GetSafeHandle(), nullptr) << name;
    EXPECT_FALSE(png.IsAlpha()) << name;
  }
  // The same data in a package give a theme image nothing either.
  ResourceModule module(u"tkpngbroken");
  module.Add(u"PNG", u"TRUNCATED", ReadFile(FixturePath("truncated.png")));
  module.Add(u"PNG", u"BADCRC", ReadFile(FixturePath("badcrc.png")));
  for (auto& item : module.items) item.data.shrink_to_fit();
  HMODULE m = module.Register();
  for (const char16_t* name : {u"TRUNCATED", u"BADCRC"}) {
    CTKResourceImage image(nullptr);
    EXPECT_FALSE(image.LoadFromModule(m, name));
    EXPECT_TRUE(image.GetBits().empty());
    EXPECT_EQ(image.GetExtent(), CSize(0, 0));
  }
  CTKGraphicBitmapPng png;
  EXPECT_FALSE(png.LoadFromFile(u"/nonexistent/none.png"));
  // Not a PNG at all.
  CMemFile text(reinterpret_cast<BYTE*>(const_cast<char*>("GIF89a not a png")), 16);
  EXPECT_FALSE(png.LoadFromCFile(&text));
}

// The header reader refuses what decoding refuses for a bad header, a chunk
// cut off or a critical chunk's wrong CRC; a broken compressed stream under
// sound chunks shows only when the pixels are decoded.
TEST(GraphicBitmapPng, TheHeaderReaderRefusesCutOffOrDamagedChunks) {
  const Bytes strip = ReadFile(FixturePath("strip_rgba.png"));
  struct Case {
    const char* what;
    Bytes bytes;
  };
  const Case refused[] = {
      {"truncated", ReadFile(FixturePath("truncated.png"))},
      {"header CRC", ReadFile(FixturePath("badcrc.png"))},
      {"image data CRC", ReadFile(FixturePath("strip_idat_badcrc.png"))},
      {"cut in the image data", Bytes(strip.begin(), strip.begin() + strip.size() / 2)},
      {"no IEND", Bytes(strip.begin(), strip.end() - 12)},
      {"IEND cut", Bytes(strip.begin(), strip.end() - 1)},
      {"signature only", Bytes(strip.begin(), strip.begin() + 8)},
      {"empty", Bytes{}},
  };
  for (const Case& c : refused) {
    CTKGraphicBitmapPng::Header header;
    EXPECT_FALSE(CTKGraphicBitmapPng::ReadHeader(c.bytes.data(), c.bytes.size(), &header)) << c.what;
    EXPECT_EQ(header.width, 0) << c.what;
    std::vector<BYTE> pixels;
    int w = 0, h = 0;
    BOOL alpha = FALSE;
    EXPECT_FALSE(CTKGraphicBitmapPng::DecodePixels(c.bytes.data(), c.bytes.size(), &pixels, &w, &h, &alpha)) << c.what;
  }
  // Bytes after IEND are never read, by either.
  Bytes trailing = strip;
  trailing.insert(trailing.end(), {1, 2, 3});
  CTKGraphicBitmapPng::Header header;
  EXPECT_TRUE(CTKGraphicBitmapPng::ReadHeader(trailing.data(), trailing.size(), &header));
  EXPECT_EQ(header.width, 48);
  EXPECT_EQ(header.height, 16);
  EXPECT_TRUE(header.alpha);
  const Bytes late = ReadFile(FixturePath("strip_bad_deflate.png"));
  EXPECT_TRUE(CTKGraphicBitmapPng::ReadHeader(late.data(), late.size(), &header));
  EXPECT_EQ(header.width, 32);
  std::vector<BYTE> pixels;
  int w = 0, h = 0;
  BOOL alpha = FALSE;
  EXPECT_FALSE(CTKGraphicBitmapPng::DecodePixels(late.data(), late.size(), &pixels, &w, &h, &alpha));
}

// A 112-byte picture whose text chunk claims almost a gigabyte, and which
// ends long before: every reader refuses it without allocating what the
// chunk claims (the peak resident set is the witness).
TEST(GraphicBitmapPng, AChunkClaimingAGigabyteIsRefusedWithoutTakingIt) {
  const char* hex =
      "89504e470d0a1a0a0000000d49484452000000050000000408060000004633f5403a00000d74455874436f6d6d656e7400706c61"
      "696ec9cf6a6d0000001e4944415478da6361e03d714295f59b2c3166e1766665e76645c5c40b020037380900be123e81000000"
      "0049454e44ae426082";
  Bytes bytes;
  for (const char* p = hex; p[0] && p[1]; p += 2) bytes.push_back(static_cast<unsigned char>(std::stoi(std::string(p, 2), nullptr, 16)));
  ASSERT_EQ(bytes.size(), 112u);
  const std::string path = FixtureDir() + "/claims_a_gigabyte.png";
  WriteFile(path, bytes);
  auto peakKiB = [] {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
  };
  const long before = peakKiB();
  CTKGraphicBitmapPng::Header header;
  EXPECT_FALSE(CTKGraphicBitmapPng::ReadHeader(bytes.data(), bytes.size(), &header));
  std::vector<BYTE> pixels;
  int w = 0, h = 0;
  BOOL alpha = FALSE;
  EXPECT_FALSE(CTKGraphicBitmapPng::DecodePixels(bytes.data(), bytes.size(), &pixels, &w, &h, &alpha));
  CTKGraphicBitmapPng png;
  EXPECT_FALSE(png.LoadFromFile(WidePath(path)));
  EXPECT_EQ(GdiLoadPngFromMemory(bytes.data(), bytes.size()), nullptr);
  EXPECT_LT(peakKiB() - before, 64L * 1024) << "KiB taken at the peak while reading 112 bytes";
}

TEST(GraphicBitmapPng, ResourcesUnderTenBytesAreRefusedUnread) {
  Bytes whole = ReadFile(FixturePath("grey.png"));
  ResourceModule module(u"tkpngfixture");
  module.Add(u"PNG", u"NINE", Bytes(whole.begin(), whole.begin() + 9));
  module.Add(u"PNG", u"WHOLE", whole);
  HMODULE m = module.Register();
  CTKGraphicBitmapPng png;
  EXPECT_FALSE(png.LoadFromResource(m, FindResource(m, u"NINE", u"PNG")));
  EXPECT_FALSE(png.LoadFromResource(m, nullptr));
  EXPECT_TRUE(png.LoadFromResource(m, FindResource(m, u"WHOLE", u"PNG")));
  EXPECT_FALSE(png.IsAlpha());
}

TEST(GraphicBitmapPng, BitmapLoadersDecodeAnythingWithThePngSignature) {
  // A file named .bmp that holds a PNG is decoded as PNG.
  std::string path = FixtureDir() + "/disguised.bmp";
  WriteFile(path, ReadFile(FixturePath("palette_trns.png")));
  BOOL alpha = FALSE;
  HBITMAP bitmap = CTKImageManager::LoadBitmapFromFile(WidePath(path), &alpha);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_TRUE(alpha);
  DeleteObject(bitmap);
  // A PNG resource of a module, through the bitmap loader.
  ResourceModule module(u"tkpngloader");
  module.Add(u"PNG", u"IMAGE", ReadFile(FixturePath("grey_alpha.png")));
  HMODULE m = module.Register();
  bitmap = CTKImageManager::LoadBitmapFromModule(m, u"IMAGE", &alpha);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_TRUE(alpha);
  DeleteObject(bitmap);
  EXPECT_EQ(CTKImageManager::LoadBitmapFromModule(m, u"MISSING", &alpha), nullptr);
}

TEST(IconHandle, AssigningDestroysTheIconHeldBefore) {
  HICON first = MakeSolidIcon(4, 4, RGB(1, 2, 3));
  HICON second = MakeSolidIcon(4, 4, RGB(1, 2, 3));
  ICONINFO info{};
  {
    CTKIconHandle handle;
    EXPECT_EQ(static_cast<HICON>(handle), nullptr);
    handle = first;
    handle = second;
    EXPECT_FALSE(GetIconInfo(first, &info));  // destroyed
    EXPECT_EQ(handle.GetHandle(), second);
    handle = nullptr;  // only destroys
    EXPECT_FALSE(GetIconInfo(second, &info));
    handle = MakeSolidIcon(4, 4, RGB(1, 2, 3));
  }  // the destructor destroys the last one (the leak checker would tell)
}

}  // namespace
