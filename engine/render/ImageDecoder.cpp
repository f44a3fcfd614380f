#include "engine/render/ImageDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

namespace engine {
namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t kJpegSignature[3] = {0xFF, 0xD8, 0xFF};
// Ancillary chunks (text, profiles) are bounded so a crafted file cannot make
// libpng allocate much before the first row.
constexpr png_alloc_size_t kMaxPngChunkBytes = 4u * 1024u * 1024u;
// libjpeg's own working memory (progressive pictures hold every coefficient);
// beyond this it fails instead of asking for a backing store.
constexpr long kMaxJpegWorkingBytes = 512L * 1024L * 1024L;

bool sideInRange(unsigned long side) { return side >= 1 && side <= static_cast<unsigned long>(kMaxImageSide); }

// Written into a caller's buffer: the PNG path formats it just before a
// longjmp, which must not skip a std::string's destructor.
void formatSizeError(char (&buffer)[96], unsigned long width, unsigned long height) {
  std::snprintf(buffer, sizeof buffer, "picture size %lu x %lu is outside 1..%d", width, height, kMaxImageSide);
}

// ---- PNG -------------------------------------------------------------------

struct PngSource {
  const uint8_t* data;
  size_t size;
  size_t offset;
  std::string* error;
};

void onPngError(png_structp png, png_const_charp message) {
  auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
  *source->error = message ? message : "PNG error";
  png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {
  // Warnings concern ancillary data that libpng drops; the picture stays usable.
}

void readPngBytes(png_structp png, png_bytep out, png_size_t count) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (count > source->size - source->offset) png_error(png, "PNG data is truncated");
  std::memcpy(out, source->data + source->offset, count);
  source->offset += count;
}

// Runs under libpng's setjmp: it owns no object with a destructor, so a
// longjmp out of it leaks nothing. The row buffer lives in the caller.
void readPng(png_structp png, png_infop info, DecodeMode mode, DecodedImage& out,
             std::vector<uint8_t>& row) {
  // The size is checked here, after the header and before any row memory;
  // libpng's own default limit (a million) stays as the outer bound.
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (!sideInRange(width) || !sideInRange(height)) {
    char message[96];
    formatSizeError(message, width, height);
    png_error(png, message);
  }

  // Everything becomes 8-bit RGBA.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  if (rowBytes != static_cast<size_t>(width) * 4) png_error(png, "unexpected PNG row layout");

  if (mode == DecodeMode::KeepPixels) {
    out.pixels.resize(rowBytes * height);
  } else {
    row.resize(rowBytes);
  }
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < height; ++y) {
      uint8_t* target = mode == DecodeMode::KeepPixels ? out.pixels.data() + rowBytes * y : row.data();
      png_read_row(png, target, nullptr);
    }
  }
  png_read_end(png, nullptr);
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
}

bool decodePng(const uint8_t* data, size_t size, DecodeMode mode, DecodedImage& out, std::string& error) {
  PngSource source{data, size, 0, &error};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, onPngError, onPngWarning);
  if (!png) {
    error = "cannot create a PNG reader";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    error = "cannot create a PNG reader";
    return false;
  }
  png_set_read_fn(png, &source, readPngBytes);
  png_set_chunk_malloc_max(png, kMaxPngChunkBytes);

  std::vector<uint8_t> row;
  volatile bool ok = false;
  if (setjmp(png_jmpbuf(png)) == 0) {
    readPng(png, info, mode, out, row);
    ok = true;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return ok;
}

// ---- JPEG ------------------------------------------------------------------

struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void onJpegError(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, errors->message);
  std::longjmp(errors->jump, 1);
}

// libjpeg reports corrupt or missing data as a warning and goes on with grey
// rows; a picture with holes is not whole, so a warning fails the load.
void onJpegMessage(j_common_ptr cinfo, int level) {
  if (level < 0) onJpegError(cinfo);
}

// CMYK from Adobe software is stored inverted; this is the usual reading.
void cmykRowToRgba(uint8_t* row, JDIMENSION width) {
  for (JDIMENSION x = 0; x < width; ++x) {
    uint8_t* p = row + x * 4;
    const unsigned k = p[3];
    p[0] = static_cast<uint8_t>(p[0] * k / 255);
    p[1] = static_cast<uint8_t>(p[1] * k / 255);
    p[2] = static_cast<uint8_t>(p[2] * k / 255);
    p[3] = 255;
  }
}

// Runs under the error handler's setjmp: no object with a destructor here.
void readJpeg(jpeg_decompress_struct& cinfo, DecodeMode mode, DecodedImage& out, std::vector<uint8_t>& row,
              std::string& error) {
  jpeg_read_header(&cinfo, TRUE);
  if (!sideInRange(cinfo.image_width) || !sideInRange(cinfo.image_height)) {
    char message[96];
    formatSizeError(message, cinfo.image_width, cinfo.image_height);
    error = message;
    std::longjmp(reinterpret_cast<JpegErrors*>(cinfo.err)->jump, 2);
  }
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  jpeg_start_decompress(&cinfo);
  const size_t rowBytes = static_cast<size_t>(cinfo.output_width) * 4;
  if (cinfo.output_components != 4) {
    error = "unexpected JPEG output layout";
    std::longjmp(reinterpret_cast<JpegErrors*>(cinfo.err)->jump, 2);
  }

  if (mode == DecodeMode::KeepPixels) {
    out.pixels.resize(rowBytes * cinfo.output_height);
  } else {
    row.resize(rowBytes);
  }
  while (cinfo.output_scanline < cinfo.output_height) {
    uint8_t* target = mode == DecodeMode::KeepPixels ? out.pixels.data() + rowBytes * cinfo.output_scanline
                                                     : row.data();
    JSAMPROW rows[1] = {target};
    jpeg_read_scanlines(&cinfo, rows, 1);
    if (cmyk && mode == DecodeMode::KeepPixels) cmykRowToRgba(target, cinfo.output_width);
  }
  jpeg_finish_decompress(&cinfo);
  out.width = static_cast<int>(cinfo.output_width);
  out.height = static_cast<int>(cinfo.output_height);
}

bool decodeJpeg(const uint8_t* data, size_t size, DecodeMode mode, DecodedImage& out, std::string& error) {
  jpeg_decompress_struct cinfo;
  JpegErrors errors;
  cinfo.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = onJpegError;
  errors.manager.emit_message = onJpegMessage;
  errors.message[0] = '\0';

  std::vector<uint8_t> row;
  volatile bool ok = false;
  const int jumped = setjmp(errors.jump);
  if (jumped == 0) {
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = kMaxJpegWorkingBytes;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    readJpeg(cinfo, mode, out, row, error);
    ok = true;
  } else if (jumped == 1) {
    error = errors.message;
  }
  jpeg_destroy_decompress(&cinfo);
  return ok;
}

}  // namespace

ImageFormat detectImageFormat(const uint8_t* data, size_t size) {
  if (!data) return ImageFormat::Unknown;
  if (size >= sizeof(kPngSignature) && std::memcmp(data, kPngSignature, sizeof(kPngSignature)) == 0) {
    return ImageFormat::Png;
  }
  if (size >= sizeof(kJpegSignature) && std::memcmp(data, kJpegSignature, sizeof(kJpegSignature)) == 0) {
    return ImageFormat::Jpeg;
  }
  return ImageFormat::Unknown;
}

bool decodeImage(const uint8_t* data, size_t size, DecodeMode mode, DecodedImage& out, std::string& error) {
  out = DecodedImage{};
  error.clear();
  bool ok = false;
  switch (detectImageFormat(data, size)) {
    case ImageFormat::Png:
      ok = decodePng(data, size, mode, out, error);
      break;
    case ImageFormat::Jpeg:
      ok = decodeJpeg(data, size, mode, out, error);
      break;
    case ImageFormat::Unknown:
      error = size == 0 ? "the file is empty" : "not a PNG or JPEG picture";
      break;
  }
  if (!ok) out = DecodedImage{};
  return ok;
}

}  // namespace engine
