#include "engine/render/ImageDecoder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> readFixture(const std::string& name) {
  std::ifstream in(std::string(TANVEL_TEST_FIXTURES) + "/images/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Case {
  const char* file;
  bool loads;
  int width;
  int height;
};

// Each bad file is something a download or a damaged install can produce.
constexpr Case kCases[] = {
    {"valid.png", true, 5, 3},
    {"palette_interlaced.png", true, 7, 5},
    {"gray16.png", true, 3, 2},
    {"valid.jpg", true, 24, 16},
    {"progressive.jpg", true, 24, 16},
    {"gray.jpg", true, 9, 7},
    {"cmyk.jpg", true, 9, 7},
    {"jpeg_body.png", true, 24, 16},  // a JPEG saved under a ".png" name
    {"widest.png", true, 8192, 1},
    {"empty.png", false, 0, 0},
    {"html.png", false, 0, 0},
    {"gif.png", false, 0, 0},
    {"bad_crc.png", false, 0, 0},
    {"truncated_header.png", false, 0, 0},
    {"truncated_data.png", false, 0, 0},
    {"bad_idat.png", false, 0, 0},
    {"zero_width.png", false, 0, 0},
    {"huge.png", false, 0, 0},  // whole and valid, but 20000 wide
    {"truncated.jpg", false, 0, 0},
    {"huge.jpg", false, 0, 0},  // whole and valid, but 8200 wide
};

TEST(ImageDecoder, LoadsWholePicturesAndRefusesBrokenOnes) {
  for (const Case& c : kCases) {
    for (engine::DecodeMode mode : {engine::DecodeMode::CheckOnly, engine::DecodeMode::KeepPixels}) {
      SCOPED_TRACE(std::string(c.file) + (mode == engine::DecodeMode::CheckOnly ? " check" : " pixels"));
      const std::vector<uint8_t> bytes = readFixture(c.file);
      engine::DecodedImage image;
      std::string error;
      const bool loaded = engine::decodeImage(bytes.data(), bytes.size(), mode, image, error);
      ASSERT_EQ(loaded, c.loads) << error;
      EXPECT_EQ(image.width, c.width);
      EXPECT_EQ(image.height, c.height);
      const size_t pixelBytes = mode == engine::DecodeMode::KeepPixels ? size_t(c.width) * c.height * 4 : 0;
      EXPECT_EQ(image.pixels.size(), pixelBytes);
      EXPECT_EQ(error.empty(), c.loads);
    }
  }
}

TEST(ImageDecoder, OversizedPicturesAreRefusedForTheirSize) {
  // Both files are whole, so only the size check can refuse them, and it
  // must do so from the header, before any pixel memory exists.
  for (const char* file : {"huge.png", "huge.jpg"}) {
    SCOPED_TRACE(file);
    const std::vector<uint8_t> bytes = readFixture(file);
    engine::DecodedImage image;
    std::string error;
    EXPECT_FALSE(engine::decodeImage(bytes.data(), bytes.size(), engine::DecodeMode::KeepPixels, image, error));
    EXPECT_NE(error.find("8192"), std::string::npos) << error;
  }
}

struct PixelCase {
  const char* file;
  int x, y;
  uint8_t r, g, b, a;
};

// Every source layout becomes 8-bit RGBA, top row first.
constexpr PixelCase kPixels[] = {
    {"valid.png", 0, 0, 0, 0, 200, 255},
    {"valid.png", 4, 2, 160, 160, 200, 215},
    {"palette_interlaced.png", 0, 0, 255, 0, 0, 128},    // palette entry 0 with its tRNS alpha
    {"palette_interlaced.png", 3, 0, 255, 255, 255, 0},  // entry 3, fully transparent
    {"palette_interlaced.png", 6, 4, 0, 0, 255, 255},    // last pixel, from a late pass
    {"gray16.png", 1, 0, 78, 78, 78, 255},               // 20000 / 256
    {"gray.jpg", 4, 3, 128, 128, 128, 255},
    {"cmyk.jpg", 2, 2, 200, 100, 50, 255},  // stored inverted, as Adobe software writes it
};

TEST(ImageDecoder, ConvertsEveryLayoutToRgba) {
  for (const PixelCase& c : kPixels) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.x) + "," + std::to_string(c.y));
    const std::vector<uint8_t> bytes = readFixture(c.file);
    engine::DecodedImage image;
    std::string error;
    ASSERT_TRUE(engine::decodeImage(bytes.data(), bytes.size(), engine::DecodeMode::KeepPixels, image, error));
    const uint8_t* p = image.pixels.data() + (size_t(c.y) * image.width + c.x) * 4;
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{c.r, c.g, c.b, c.a}));
  }
}

TEST(ImageDecoder, FormatComesFromTheSignature) {
  const std::vector<uint8_t> png = readFixture("valid.png");
  const std::vector<uint8_t> jpeg = readFixture("jpeg_body.png");
  EXPECT_EQ(engine::detectImageFormat(png.data(), png.size()), engine::ImageFormat::Png);
  EXPECT_EQ(engine::detectImageFormat(jpeg.data(), jpeg.size()), engine::ImageFormat::Jpeg);
  EXPECT_EQ(engine::detectImageFormat(png.data(), 7), engine::ImageFormat::Unknown);
  EXPECT_EQ(engine::detectImageFormat(nullptr, 0), engine::ImageFormat::Unknown);
}

}  // namespace
