// Writes the placeholder assets of the manifest into an asset folder:
//   tanvel_placeholders <manifest> <asset folder>
// Pictures are flat colours chosen from the name, with a one-pixel darker
// border so the slices of a 9-slice sprite show, and the file name written
// across them in small outlined text of a colour of their folder, so a
// screen drawn with placeholders shows what stands where; fonts are BMFont
// text files with a page picture of their glyphs; particle definitions are
// XML property lists.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <pango/pangocairo.h>
#include <png.h>

#include "engine/render/FontCacheLeaks.h"
#include "tools/placeholders/Manifest.h"

namespace fs = std::filesystem;
using placeholders::AssetKind;
using placeholders::Manifest;
using placeholders::ManifestEntry;

namespace {

// The list of files written last time, so entries dropped from the manifest
// do not linger in the asset folder.
constexpr const char* kWrittenList = ".placeholders";

struct Rgba {
  uint8_t r, g, b, a;
};

// FNV-1a: a stable colour per name, kept in the middle range so the border
// (darker) always differs from the fill.
Rgba colourForName(const std::string& name) {
  uint32_t hash = 2166136261u;
  for (unsigned char c : name) {
    hash ^= c;
    hash *= 16777619u;
  }
  return {static_cast<uint8_t>(64 + (hash & 0x7F)), static_cast<uint8_t>(64 + ((hash >> 8) & 0x7F)),
          static_cast<uint8_t>(64 + ((hash >> 16) & 0x7F)), 255};
}

// Light enough to read over any fill, one per folder.
Rgba textColourForFolder(const std::string& folder) {
  // The slash keeps a folder's hash input apart from that of a file with the same name. Adding
  // another 64 gives 128 to 255, so the sum still fits a byte.
  const Rgba c = colourForName(folder + "/");
  return {static_cast<uint8_t>(c.r + 64), static_cast<uint8_t>(c.g + 64), static_cast<uint8_t>(c.b + 64), 255};
}

Rgba darker(Rgba c) { return {static_cast<uint8_t>(c.r / 2), static_cast<uint8_t>(c.g / 2), static_cast<uint8_t>(c.b / 2), c.a}; }

struct Rect4 {
  int x, y, w, h;
};

// Straight RGBA pixels, four bytes each, row after row from the top. The pixel at (x, y) starts at
// byte (y * width + x) * 4, and set() takes that byte offset rather than a pixel number.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  Picture(int w, int h, Rgba fill) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4) {
    for (size_t i = 0; i < rgba.size(); i += 4) set(i, fill);
  }
  void set(size_t offset, Rgba c) {
    rgba[offset] = c.r;
    rgba[offset + 1] = c.g;
    rgba[offset + 2] = c.b;
    rgba[offset + 3] = c.a;
  }
  // Touches only the edge pixels of the rectangle and does no bounds check, so the rectangle has
  // to lie inside the picture. One that is a single pixel wide is filled completely.
  void frame(int x0, int y0, int w, int h, Rgba c) {
    for (int y = y0; y < y0 + h; ++y) {
      for (int x = x0; x < x0 + w; ++x) {
        if (x == x0 || y == y0 || x == x0 + w - 1 || y == y0 + h - 1) {
          set((static_cast<size_t>(y) * width + x) * 4, c);
        }
      }
    }
  }
};

// Cairo's premultiplied pixels and the picture's straight RGBA, both ways.
cairo_surface_t* toSurface(const Picture& picture) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.width, picture.height);
  auto* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < picture.height; ++y) {
    // Rows are found by cairo's stride, which cairo chooses, and not by width * 4.
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < picture.width; ++x) {
      const uint8_t* p = picture.rgba.data() + (static_cast<size_t>(y) * picture.width + x) * 4;
      const uint32_t a = p[3];
      // Each colour is multiplied by its alpha: 200 at alpha 128 becomes 200 * 128 / 255 = 100.
      // fromSurface() turns that into 100 * 255 / 128 = 199, so a half-transparent pixel can lose
      // a step, while opaque ones come back exactly.
      row[x] = (a << 24) | (p[0] * a / 255 << 16) | (p[1] * a / 255 << 8) | (p[2] * a / 255);
    }
  }
  // Cairo has to be told that the pixels were changed behind its back, before anything is drawn on
  // them.
  cairo_surface_mark_dirty(surface);
  return surface;
}

void fromSurface(cairo_surface_t* surface, Picture& picture) {
  // Pending drawing is finished before the memory is read directly.
  cairo_surface_flush(surface);
  const auto* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < picture.height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < picture.width; ++x) {
      const uint32_t v = row[x];
      const uint32_t a = v >> 24;
      // Alpha 0 gives colour 0 and avoids a division by zero. The cap keeps a colour larger than
      // its alpha from wrapping in the byte.
      auto straight = [a](uint32_t c) { return static_cast<uint8_t>(a ? std::min(255u, c * 255 / a) : 0); };
      picture.set((static_cast<size_t>(y) * picture.width + x) * 4,
                  {straight((v >> 16) & 0xFF), straight((v >> 8) & 0xFF), straight(v & 0xFF), static_cast<uint8_t>(a)});
    }
  }
}

// The caller owns the returned layout and has to unref it. An absolute size is used so that the
// text comes out in pixels, whatever the screen resolution setting.
PangoLayout* textLayout(cairo_t* cr, const std::string& text, double size) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("Sans");
  pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  // The layout has made its own copy of the description, so this one can go.
  pango_font_description_free(font);
  pango_layout_set_text(layout, text.c_str(), -1);
  return layout;
}

// The name in small outlined text, shrunk to fit the width, centred.
void writeName(cairo_t* cr, const std::string& name, int width, int height, Rgba colour) {
  constexpr double kLargest = 14, kSmallest = 5;
  // The height sets the first size, held between 5 and 14: a picture 20 high gets 9, and one 100
  // high would get 45 and is held at 14.
  double size = std::min(kLargest, std::max(kSmallest, height * 0.45));
  PangoLayout* layout = textLayout(cr, name, size);
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout, &w, &h);
  if (w > width - 4 && size > kSmallest) {
    // Shrinks in proportion, with two pixels spare on each side: a name 200 wide at size 14 in a
    // picture 104 wide gets 14 * 100 / 200 = 7. At size 5 a long name may still be too wide; it
    // then starts left of the picture and is cut at both ends by the caller's clip.
    size = std::max(kSmallest, size * (width - 4) / w);
    g_object_unref(layout);
    layout = textLayout(cr, name, size);
    pango_layout_get_pixel_size(layout, &w, &h);
  }
  cairo_move_to(cr, (width - w) / 2.0, (height - h) / 2.0);
  pango_cairo_layout_path(cr, layout);
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  cairo_set_line_width(cr, std::max(1.5, size / 5));
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // The outline goes first and keeps the path, so the fill then covers its inner half and the
  // letters keep their full shape. Filling first would let the dark line eat into them.
  cairo_stroke_preserve(cr);
  cairo_set_source_rgb(cr, colour.r / 255.0, colour.g / 255.0, colour.b / 255.0);
  cairo_fill(cr);
  g_object_unref(layout);
}

Picture placeholderPicture(const ManifestEntry& entry) {
  const Rgba fill = colourForName(entry.name);
  Picture picture(entry.width, entry.height, fill);
  picture.frame(0, 0, entry.width, entry.height, darker(fill));
  cairo_surface_t* surface = toSurface(picture);
  cairo_t* cr = cairo_create(surface);
  // The clip is one pixel smaller on each side, so a long name cannot paint over the border drawn
  // just before. In a picture two pixels wide nothing is left to draw in.
  cairo_rectangle(cr, 1, 1, entry.width - 2, entry.height - 2);
  cairo_clip(cr);
  writeName(cr, entry.name, entry.width, entry.height, textColourForFolder(entry.folder));
  cairo_destroy(cr);
  fromSurface(surface, picture);
  cairo_surface_destroy(surface);
  return picture;
}

// Each glyph's own character, white (labels tint it), in its cell.
void drawGlyphs(Picture& page, const std::vector<std::pair<int, Rect4>>& cells, double size) {
  cairo_surface_t* surface = toSurface(page);
  cairo_t* cr = cairo_create(surface);
  for (const auto& [code, cell] : cells) {
    // One byte is a complete UTF-8 character only for codes below 128, which the range in
    // writeFont() respects.
    const std::string text(1, static_cast<char>(code));
    PangoLayout* layout = textLayout(cr, text, size);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    // A clip can only get smaller, so each glyph saves and restores the state. Without that, the
    // second cell would be cut by the first one and stay empty.
    cairo_save(cr);
    cairo_rectangle(cr, cell.x, cell.y, cell.w, cell.h);
    cairo_clip(cr);
    cairo_move_to(cr, cell.x + (cell.w - logical.width) / 2.0, cell.y + (cell.h - logical.height) / 2.0);
    cairo_set_source_rgb(cr, 1, 1, 1);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
  }
  cairo_destroy(cr);
  fromSurface(surface, page);
  cairo_surface_destroy(surface);
}

bool writePng(const fs::path& path, const Picture& picture) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Set after setjmp() and read after a possible jump back, so it has to be volatile to have a
  // defined value.
  volatile bool ok = false;
  // A libpng error jumps back here with a non-zero result. The block is then skipped, ok stays
  // false, and the clean-up below still runs.
  if (png && info && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y) {
      png_write_row(png, picture.rgba.data() + static_cast<size_t>(y) * picture.width * 4);
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  // fclose() stands first so that the file is closed even when the write failed. Its result counts
  // because buffered data may reach the disk only now.
  return std::fclose(file) == 0 && ok;
}

// The default libjpeg error handler exits the process, which is what a
// build tool should do on an impossible write.
bool writeJpeg(const fs::path& path, const Picture& picture) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  // The error handler has to be in place before the compressor is created, since creation can
  // already report an error.
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = static_cast<JDIMENSION>(picture.width);
  cinfo.image_height = static_cast<JDIMENSION>(picture.height);
  cinfo.input_components = 4;
  // This libjpeg-turbo format takes the picture's rows as they are and ignores the alpha byte. It
  // has to be set before jpeg_set_defaults(), which bases its choices on the input colour space.
  cinfo.in_color_space = JCS_EXT_RGBA;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    // The library takes a non-const row but only reads it. next_scanline is moved on by the write
    // call, which is what ends the loop.
    JSAMPROW row = const_cast<JSAMPROW>(picture.rgba.data() + static_cast<size_t>(cinfo.next_scanline) * picture.width * 4);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return std::fclose(file) == 0;
}

bool writeText(const fs::path& path, const std::string& text) {
  // Binary mode keeps the line ends as written on any platform.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

bool isJpegName(const std::string& name) {
  // The length tests demand something before the ending, so a bare ".jpg" does not count as a JPEG
  // name.
  return name.size() > 4 && (name.compare(name.size() - 4, 4, ".jpg") == 0 ||
                             (name.size() > 5 && name.compare(name.size() - 5, 5, ".jpeg") == 0));
}

// Glyph advances as fractions of the native size: narrow punctuation, digits
// of one width (scores line up), wider capitals.
int advanceFor(int code, int size) {
  double factor = 0.5;
  if (code == ' ') factor = 0.3;
  else if (code >= '0' && code <= '9') factor = 0.6;
  else if (code >= 'A' && code <= 'Z') factor = 0.65;
  else if (code >= 'a' && code <= 'z') factor = 0.55;
  else if (code == '.' || code == ',' || code == ':' || code == ';' || code == '\'' || code == '!' || code == '|') factor = 0.3;
  else if (code == '%' || code == 'W' || code == 'M' || code == '@') factor = 0.8;
  // At size 40 a digit advances 24 and a space 12. The minimum of 1 matters for tiny fonts: at
  // size 1 a space would round to 0.
  return std::max(1, static_cast<int>(std::lround(size * factor)));
}

struct KerningPair {
  int first, second;
  double fraction;  // of the native size, negative = closer
};
// A few pairs so kerning is exercised by layouts that measure numbers.
constexpr KerningPair kKerningPairs[] = {{'1', '1', -0.1}, {'7', '4', -0.075}, {'x', '1', -0.05}, {'A', 'V', -0.1}};

bool writeFont(const fs::path& folder, const ManifestEntry& entry) {
  const int size = entry.nativeSize;
  const int lineHeight = static_cast<int>(std::lround(size * 1.2));
  const int base = static_cast<int>(std::lround(size * 0.95));
  constexpr int kColumns = 16;
  constexpr int kFirst = 32;
  constexpr int kLast = 126;
  const int cell = size;  // every advance fits a cell of the native size
  // Rounds up: 95 characters in 16 columns need (94 + 16) / 16 = 6 rows.
  const int rows = (kLast - kFirst + kColumns) / kColumns;
  const int pageWidth = kColumns * cell;
  const int pageHeight = rows * lineHeight;
  const std::string pageName = placeholders::fontPageName(entry.name);
  // Cuts off ".fnt", an ending the manifest parser has already required.
  const std::string face = entry.name.substr(0, entry.name.size() - 4);

  std::ostringstream fnt;
  fnt << "info face=\"" << face << "\" size=" << size
      << " bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=1,1 outline=0\n";
  fnt << "common lineHeight=" << lineHeight << " base=" << base << " scaleW=" << pageWidth << " scaleH=" << pageHeight
      << " pages=1 packed=0\n";
  fnt << "page id=0 file=\"" << pageName << "\"\n";
  fnt << "chars count=" << (kLast - kFirst + 1) << "\n";

  Picture page(pageWidth, pageHeight, {0, 0, 0, 0});
  std::vector<std::pair<int, Rect4>> cells;
  for (int code = kFirst; code <= kLast; ++code) {
    const int index = code - kFirst;
    // 'A' is code 65, so its index is 33: column 1 of row 2, which at size 40 puts it at x 40, y
    // 96.
    const int x = (index % kColumns) * cell;
    const int y = (index / kColumns) * lineHeight;
    const int advance = advanceFor(code, size);
    // A space has an advance but no picture, so its size is 0 and it gets no cell to draw.
    const int width = code == ' ' ? 0 : std::min(advance, cell);
    const int height = code == ' ' ? 0 : base;
    fnt << "char id=" << code << " x=" << x << " y=" << y << " width=" << width << " height=" << height
        << " xoffset=0 yoffset=" << (lineHeight - base) / 2 << " xadvance=" << advance << " page=0 chnl=15\n";
    if (width > 0) cells.push_back({code, {x, y, width, height}});
  }
  // Drawn a little smaller than the cell height, 34.2 for a base of 38 at size 40, to leave room
  // around the letters.
  drawGlyphs(page, cells, base * 0.9);
  fnt << "kernings count=" << std::size(kKerningPairs) << "\n";
  for (const KerningPair& pair : kKerningPairs) {
    fnt << "kerning first=" << pair.first << " second=" << pair.second
        << " amount=" << std::lround(size * pair.fraction) << "\n";
  }
  return writeText(folder / entry.name, fnt.str()) && writePng(folder / pageName, page);
}

std::string plistReal(double value) {
  std::ostringstream out;
  // The stream's default of six significant digits applies, so 100 / 3 is written as 33.3333.
  out << value;
  return out.str();
}

bool writeParticle(const fs::path& folder, const ManifestEntry& entry) {
  // Gives a steady flow that just fills the limit: 50 particles that live 2 s need 25 a second.
  // The parser has made sure that the lifespan is above zero.
  const double emissionRate = entry.maxParticles / entry.lifespan;
  std::ostringstream xml;
  xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<plist version=\"1.0\">\n<dict>\n"
      << "  <key>duration</key>\n  <real>" << plistReal(entry.duration) << "</real>\n"
      << "  <key>particleLifespan</key>\n  <real>" << plistReal(entry.lifespan) << "</real>\n"
      << "  <key>particleLifespanVariance</key>\n  <real>" << plistReal(entry.lifespanVariance) << "</real>\n"
      << "  <key>maxParticles</key>\n  <integer>" << entry.maxParticles << "</integer>\n"
      << "  <key>emissionRate</key>\n  <real>" << plistReal(emissionRate) << "</real>\n"
      << "  <key>speed</key>\n  <real>80</real>\n"
      << "  <key>angleVariance</key>\n  <real>360</real>\n";
  if (!entry.texture.empty()) xml << "  <key>textureFileName</key>\n  <string>" << entry.texture << "</string>\n";
  xml << "</dict>\n</plist>\n";
  return writeText(folder / entry.name, xml.str());
}

// On a first run there is no list, the read fails at once and the set is empty, so nothing gets
// removed.
std::set<std::string> readWrittenList(const fs::path& root) {
  std::set<std::string> written;
  std::ifstream in(root / kWrittenList);
  std::string line;
  while (std::getline(in, line)) {
    // The lines are later joined to root and deleted. An absolute path would replace root in that
    // join and ".." could lead out of it, so both are left out.
    if (!line.empty() && line.find("..") == std::string::npos && line.front() != '/') written.insert(line);
  }
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: " << argv[0] << " <manifest> <asset folder>\n";
    return 2;
  }
  Manifest manifest;
  std::string error;
  if (!placeholders::readManifestFile(argv[1], manifest, error)) {
    std::cerr << argv[1] << ": " << error << "\n";
    return 1;
  }
  const fs::path root = argv[2];
  std::error_code ec;
  for (const std::string& folder : manifest.folders) {
    // A folder that already exists is not an error here, so the tool can be run again over its own
    // output.
    fs::create_directories(root / folder, ec);
    if (ec) {
      std::cerr << "cannot create " << (root / folder) << ": " << ec.message() << "\n";
      return 1;
    }
  }

  // Paths relative to the asset folder, written with '/', the same form as in the saved list, so
  // the two can be compared as text.
  std::set<std::string> written;
  for (const ManifestEntry& entry : manifest.entries) {
    const fs::path folder = root / entry.folder;
    bool ok = false;
    switch (entry.kind) {
      case AssetKind::Picture: {
        const Picture picture = placeholderPicture(entry);
        ok = isJpegName(entry.name) ? writeJpeg(folder / entry.name, picture) : writePng(folder / entry.name, picture);
        break;
      }
      case AssetKind::Font:
        ok = writeFont(folder, entry);
        // The page is not a manifest entry of its own, so it has to be recorded here; otherwise it
        // would stay behind after its font is dropped.
        written.insert(entry.folder + "/" + placeholders::fontPageName(entry.name));
        break;
      case AssetKind::Particle:
        ok = writeParticle(folder, entry);
        break;
    }
    if (!ok) {
      std::cerr << "cannot write " << (folder / entry.name) << "\n";
      // Leaving here keeps the previous list on disk, so a later run still knows the files named
      // in it.
      return 1;
    }
    written.insert(entry.folder + "/" + entry.name);
  }

  // Drop what an earlier manifest listed and this one no longer does. Only
  // files this tool wrote are ever removed.
  for (const std::string& old : readWrittenList(root)) {
    // With a/x.png and a/y.png in the old list and only a/x.png written now, a/y.png is removed. A
    // file that is already gone is no error, and a failed removal does not stop the run.
    if (!written.count(old)) fs::remove(root / old, ec);
  }
  std::ostringstream list;
  // The old list has been read by now, so it can be replaced. The set is sorted, so the same
  // manifest gives the same list whatever the order of its lines.
  for (const std::string& path : written) list << path << "\n";
  if (!writeText(root / kWrittenList, list.str())) {
    std::cerr << "cannot write " << (root / kWrittenList) << "\n";
    return 1;
  }
  std::cout << "placeholders: " << manifest.entries.size() << " assets in " << root.string() << "\n";
  return 0;
}
