/*
 * Walks a node tree and paints it with Cairo straight into the caller's pixel buffer. draw sets up
 * the transform from design units to pixels and hands the root to a Pass, which visits nodes
 * recursively, passing opacity and colour down, and calls a drawing function for the kinds that
 * paint something. Those functions come back to the Pass through DrawContext for tinted pictures,
 * scaled pieces and subtrees drawn apart. Surfaces outlive the frame in the Cache, which draw
 * sweeps once the tree is painted.
 */
#include "engine/render/Renderer.h"

#include <cstring>
#include <map>
#include <tuple>
#include <set>
#include <utility>

#include "engine/base/Log.h"
#include "engine/render/DrawContext.h"
#include "engine/render/GridNode.h"
#include "engine/render/Label.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/ProgressSprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/scene/ColorLayer.h"
#include "engine/ui/TableView.h"

namespace engine {
namespace {

constexpr float kDesignHeight = 1280;

// Multiplies two bytes as fractions of 255, rounding down: 128 with 128 gives 64, and 255 leaves
// the other value unchanged.
uint8_t mixByte(uint8_t own, uint8_t parent) {
  return static_cast<uint8_t>(static_cast<unsigned>(own) * parent / 255u);
}

// Packs a tint into one integer for use as a map key: (255, 128, 0) becomes 0xFF8000.
uint32_t colorKey(const Color3B& c) { return (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b; }

// RGBA straight alpha to Cairo's premultiplied 0xAARRGGBB, tinted.
cairo_surface_t* makeSurface(const std::vector<uint8_t>& rgba, int width, int height, const Color3B& tint) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  // Cairo reports a failed creation through the status of an error surface, not by a null pointer,
  // so the status has to be read before the pixels are.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned tr = tint.r, tg = tint.g, tb = tint.b;
  bool opaque = true;
  for (int y = 0; y < height; ++y) {
    // Rows are found through Cairo's stride, which may be wider than the picture; the input rows
    // are packed at four bytes per pixel.
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * static_cast<size_t>(stride));
    const uint8_t* in = rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
    for (int x = 0; x < width; ++x, in += 4) {
      const unsigned a = in[3];
      opaque = opaque && a == 255;
      // Tint first, then premultiply, each step rounding down: red 200 with tint 128 gives 100,
      // and alpha 128 then makes it 50. No channel can exceed alpha, as the premultiplied format
      // requires.
      const unsigned r = in[0] * tr / 255u * a / 255u;
      const unsigned g = in[1] * tg / 255u * a / 255u;
      const unsigned b = in[2] * tb / 255u * a / 255u;
      row[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  // The pixels were written behind Cairo's back; flush before and mark_dirty after keep it from
  // using stale copies of them.
  cairo_surface_mark_dirty(surface);
  if (opaque) markOpaque(surface);
  return surface;
}

}  // namespace

// Decoded pictures, kept while a shown node uses them: a texture held only
// by this cache is dropped after the frame.
struct Renderer::Cache {
  // One decoded picture and its tinted surfaces, keyed by colorKey. failed marks a texture that
  // could not be decoded, so that the decoding is not tried again every frame while the entry
  // lives.
  struct Entry {
    std::vector<uint8_t> rgba;  // the decoded picture, for further tints
    int width = 0;
    int height = 0;
    std::map<uint32_t, cairo_surface_t*> tinted;
    bool failed = false;
  };
  std::map<Texture*, Entry> pictures;
  std::set<std::string> loggedKinds;

  // Large pieces scaled to their frame size, by (picture, piece, size);
  // one not drawn in a frame is dropped after it.
  struct ScaledKey {
    // The picture is compared by address. Each tint has a surface of its own, so the address also
    // tells the tints of one texture apart.
    cairo_surface_t* picture;
    float x, y, w, h;
    int width, height;
    bool operator<(const ScaledKey& o) const {
      return std::tie(picture, x, y, w, h, width, height) <
             std::tie(o.picture, o.x, o.y, o.w, o.h, o.width, o.height);
    }
  };
  struct Scaled {
    cairo_surface_t* surface;
    bool used;
  };
  std::map<ScaledKey, Scaled> scaled;
  // Where a grid draws its subtree: kept, so a ripple does not map and
  // fault in a new frame-sized picture every frame.
  cairo_surface_t* apart = nullptr;

  ~Cache() { clear(); }

  // Keeps the pieces asked for since the last sweep and clears their mark, so that each must be
  // asked for again in the next frame to survive it.
  void dropUnusedScaled() {
    for (auto it = scaled.begin(); it != scaled.end();) {
      if (it->second.used) {
        it->second.used = false;
        ++it;
        continue;
      }
      cairo_surface_destroy(it->second.surface);
      it = scaled.erase(it);
    }
  }

  // Gives back what the cache owns: the surfaces and one reference per texture. The members are
  // left empty and usable, so this can run again, as it does from the destructor.
  void clear() {
    if (apart) cairo_surface_destroy(apart);
    apart = nullptr;
    for (auto& [key, entry] : scaled) cairo_surface_destroy(entry.surface);
    scaled.clear();
    for (auto& [texture, entry] : pictures) {
      for (auto& [key, surface] : entry.tinted) cairo_surface_destroy(surface);
      texture->release();
    }
    pictures.clear();
  }

  void dropUnused() {
    for (auto it = pictures.begin(); it != pictures.end();) {
      // A count of 1 means that the reference taken in surfaceFor is the only one left, so no node
      // can be holding the texture any more.
      if (it->first->getReferenceCount() > 1) {
        ++it;
        continue;
      }
      for (auto& [key, surface] : it->second.tinted) cairo_surface_destroy(surface);
      it->first->release();
      it = pictures.erase(it);
    }
  }
};

namespace {

// The state of one walk over the tree. cr_ is the context being painted on, swapped while a
// subtree is drawn apart; covered_, groundPending_ and transparentGround_ describe that same
// target and are swapped with it.
class Pass final : public DrawContext {
 public:
  Pass(Renderer::Cache& cache, cairo_t* cr) : cache_(cache), cr_(cr) {}

  // Decodes a texture the first time it is asked for and makes a surface for each new tint from
  // the kept bytes. The cache owns the result, so callers must not destroy it, and they must
  // expect null when decoding or surface creation fails.
  cairo_surface_t* surfaceFor(Texture* texture, const Color3B& tint) override {
    if (!texture) return nullptr;
    auto found = cache_.pictures.find(texture);
    if (found == cache_.pictures.end()) {
      texture->retain();
      Renderer::Cache::Entry entry;
      // The texture itself keeps no pixels: the cache holds them as long as
      // something shown uses the picture.
      const bool hadPixels = texture->hasPixels();
      if (hadPixels || texture->decodePixels()) {
        entry.rgba = texture->getPixels();
        entry.width = texture->getPixelsWide();
        entry.height = texture->getPixelsHigh();
        // Pixels that were already there before this call stay with the texture; only those
        // decoded here are dropped again.
        if (!hadPixels) texture->releasePixels();
      } else {
        entry.failed = true;
      }
      found = cache_.pictures.emplace(texture, std::move(entry)).first;
    }
    Renderer::Cache::Entry& entry = found->second;
    if (entry.failed) {
      cannotDraw("picture", texture->getPath() + ": its pixels could not be read");
      return nullptr;
    }
    const uint32_t key = colorKey(tint);
    auto tinted = entry.tinted.find(key);
    if (tinted != entry.tinted.end()) return tinted->second;
    cairo_surface_t* surface = makeSurface(entry.rgba, entry.width, entry.height, tint);
    // A null from makeSurface is stored too, so a failed tint is not retried on each request;
    // cairo_surface_destroy accepts null when the entry goes.
    entry.tinted.emplace(key, surface);
    return surface;
  }

  // Returns the src part of a picture resampled to w by h pixels, made once and reused while it is
  // asked for every frame. The cache owns it; null means that the surface could not be created.
  cairo_surface_t* scaledPiece(cairo_surface_t* picture, const Rect& src, int w, int h) override {
    const Renderer::Cache::ScaledKey key{picture, src.origin.x, src.origin.y, src.size.width, src.size.height, w, h};
    auto found = cache_.scaled.find(key);
    if (found != cache_.scaled.end()) {
      found->second.used = true;
      return found->second.surface;
    }
    cairo_surface_t* made = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(made) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(made);
      return nullptr;
    }
    cairo_t* cr = cairo_create(made);
    // Maps the piece's own size onto the target: a 100 by 50 piece made 200 by 100 is scaled by 2
    // both ways. An empty src would divide by zero, so callers must pass a piece with an area.
    cairo_scale(cr, w / src.size.width, h / src.size.height);
    cairo_surface_t* piece =
        cairo_surface_create_for_rectangle(picture, src.origin.x, src.origin.y, src.size.width, src.size.height);
    cairo_set_source_surface(cr, piece, 0, 0);
    // Filtering at the border samples beyond the piece. Padding repeats its edge pixels there,
    // where the default would blend in transparency and soften the edge.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(piece);
    if (isOpaque(picture)) markOpaque(made);
    cache_.scaled.emplace(key, Renderer::Cache::Scaled{made, true});
    return made;
  }

  void cannotDraw(const char* kind, const std::string& why) override {
    if (!cache_.loggedKinds.insert(kind).second) return;
    log("Renderer: cannot draw a %s (%s)", kind, why.c_str());
  }

  // Draws a node and its subtree; an invisible node hides its children too. The two flags belong
  // to the parent: with opacity 128 on both, a cascading parent gives 64 and any other leaves 128.
  // Save and restore keep the node's transform and clip from reaching its siblings.
  void visit(Node* node, uint8_t parentOpacity, Color3B parentColor, bool opacityCascades, bool colorCascades) {
    if (!node->isVisible()) return;
    const uint8_t opacity = opacityCascades ? mixByte(node->getOpacity(), parentOpacity) : node->getOpacity();
    const Color3B own = node->getColor();
    const Color3B color = colorCascades ? Color3B(mixByte(own.r, parentColor.r), mixByte(own.g, parentColor.g),
                                                 mixByte(own.b, parentColor.b))
                                        : own;
    cairo_save(cr_);
    const Transform2D t = node->getNodeToParentTransform();
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(cr_, &matrix);
    const DrawState state{cr_, static_cast<float>(opacity) / 255.0f, color, opacity};
    // A grid node without an active grid falls through and is drawn like any other node.
    if (auto* grid = dynamic_cast<GridNode*>(node); grid && grid->getGrid()) {
      paintGround();
      drawGrid(*this, state, grid);
    } else {
      if (auto* table = dynamic_cast<TableView*>(node)) {
        // The ground has to be painted before the clip below, or it would fill only the table's
        // view and leave the rest of the target unpainted.
        paintGround();
        const Size view = table->getViewSize();
        cairo_rectangle(cr_, 0, 0, view.width, view.height);
        cairo_clip(cr_);
      }
      drawChildrenOf(node, state);
    }
    cairo_restore(cr_);
  }

  void beforePaint(bool replacesTarget) override {
    // A painter that replaces every pixel makes the ground needless, so it is dropped unpainted
    // and the target counts as covered.
    if (!replacesTarget) return paintGround();
    covered_ = true;
    groundPending_ = false;
  }

  // The frame is black under everything, a subtree drawn apart transparent;
  // painting that ground waits for the first thing drawn, which often
  // replaces every pixel (a background). Nothing clips the target before
  // that but the areas a subtree is drawn apart in.
  void paintGround() {
    if (!groundPending_) return;
    groundPending_ = false;
    cairo_save(cr_);
    cairo_set_source_rgb(cr_, 0, 0, 0);
    // Both operators replace what is there instead of blending: CLEAR leaves transparent pixels
    // whatever the source colour, SOURCE writes the black.
    cairo_set_operator(cr_, transparentGround_ ? CAIRO_OPERATOR_CLEAR : CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr_);
    cairo_restore(cr_);
  }

  void drawChildren(Node* node, const DrawState& state) override { drawChildrenOf(node, state); }

  // Draws a node's subtree into the kept side surface, at the size and transform of the current
  // target but limited to areas. The result belongs to the cache and holds this subtree only until
  // the surface is drawn to again.
  cairo_surface_t* drawChildrenApart(Node* node, const DrawState& state, const std::vector<Rect>& areas) override {
    cairo_surface_t* target = cairo_get_target(cr_);
    const int width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
    cairo_surface_t*& apart = cache_.apart;
    if (apart && (cairo_image_surface_get_width(apart) != width || cairo_image_surface_get_height(apart) != height)) {
      cairo_surface_destroy(apart);
      apart = nullptr;
    }
    if (!apart) apart = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(apart);
    // The new context still has the identity matrix here, so the areas are taken as target pixels.
    // Setting the outer matrix first would turn them into design units.
    for (const Rect& area : areas) cairo_rectangle(cr, area.origin.x, area.origin.y, area.size.width, area.size.height);
    cairo_clip(cr);
    cairo_matrix_t matrix;
    cairo_get_matrix(cr_, &matrix);
    cairo_set_matrix(cr, &matrix);
    cairo_t* outer = cr_;
    // The visiting code reads these members, so they are pointed at the side surface for the
    // subtree and put back afterwards; otherwise the outer target would lose track of its own
    // pending ground.
    const bool outerCovered = covered_, outerGroundPending = groundPending_, outerTransparent = transparentGround_;
    cr_ = cr;
    covered_ = false;
    groundPending_ = transparentGround_ = true;
    drawChildrenOf(node, DrawState{cr, state.opacity, state.color, state.opacityByte});
    paintGround();  // nothing was drawn
    // Passed on either way, because the surface is reused and may have been covered in an earlier
    // frame but not in this one.
    markOpaque(apart, covered_);
    cr_ = outer;
    covered_ = outerCovered;
    groundPending_ = outerGroundPending;
    transparentGround_ = outerTransparent;
    cairo_destroy(cr);
    cairo_surface_flush(apart);
    return apart;
  }

  // Children with z < 0, the node itself, then the others.
  void drawChildrenOf(Node* node, const DrawState& state) {
    const RefVector<Node>& children = node->getChildren();
    const long count = children.size();
    long i = 0;
    // Relies on the children being sorted by z: with -2, -1, 0, 3 the first two go under the node
    // and the rest over it. The second loop goes on from the same index.
    for (; i < count && children.at(i)->getLocalZOrder() < 0; ++i) {
      visit(children.at(i), state.opacityByte, state.color, node->isCascadeOpacityEnabled(), node->isCascadeColorEnabled());
    }
    drawSelf(node, state);
    for (; i < count; ++i) {
      visit(children.at(i), state.opacityByte, state.color, node->isCascadeOpacityEnabled(), node->isCascadeColorEnabled());
    }
  }

 private:
  // The kinds that draw something of their own; every other node (plain
  // nodes, layers, scenes, menus and items, table views and their cells)
  // only holds children. A sprite says itself whether the ground under it
  // shows; the other kinds draw over it.
  void drawSelf(Node* node, const DrawState& state) {
    // The first matching cast wins, so a class derived from one of these kinds is drawn as that
    // kind.
    if (auto* sprite = dynamic_cast<Sprite*>(node)) return drawSprite(*this, state, sprite);
    if (auto* progress = dynamic_cast<ProgressSprite*>(node)) {
      paintGround();
      drawProgress(*this, state, progress);
    } else if (auto* label = dynamic_cast<Label*>(node)) {
      paintGround();
      drawLabel(*this, state, label);
    } else if (auto* slices = dynamic_cast<NineSliceSprite*>(node)) {
      paintGround();
      drawNineSlice(*this, state, slices);
    } else if (auto* layer = dynamic_cast<ColorLayer*>(node)) {
      paintGround();
      drawColorLayer(state, layer);
    } else if (auto* emitter = dynamic_cast<ParticleEmitter*>(node)) {
      paintGround();
      drawParticles(*this, state, emitter);
    }
  }

  Renderer::Cache& cache_;
  cairo_t* cr_;
  bool covered_ = false;
  bool groundPending_ = true;
  bool transparentGround_ = false;
};

}  // namespace

Renderer& Renderer::instance() {
  static Renderer renderer;
  return renderer;
}

Renderer::Renderer() : cache_(std::make_unique<Cache>()) {}
Renderer::~Renderer() = default;

bool Renderer::writePng(const std::string& path, const uint32_t* argb, int width, int height) {
  if (!argb || width <= 0 || height <= 0) return false;
  // Cairo only reads the pixels here.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(argb)), CAIRO_FORMAT_ARGB32, width, height, width * 4);
  const bool written = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
                       cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  if (!written) log("Renderer: could not write %s", path.c_str());
  return written;
}

void Renderer::releasePictures() { cache_->clear(); }

void Renderer::resetForTests() {
  cache_->clear();
  cache_->loggedKinds.clear();
}

// Paints one frame and then sweeps the cache. The surface only wraps argb, so rows must be packed
// at width * 4 bytes and the buffer stays the caller's.
bool Renderer::draw(Node* root, uint32_t* argb, int width, int height) {
  if (!root || !argb || width <= 0 || height <= 0) return false;
  // Cairo's ARGB32 is premultiplied 0xAARRGGBB in native order; over an
  // opaque black ground every pixel stays opaque, so it is the frame's own
  // format and Cairo draws straight into it.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(argb),
                                                                 CAIRO_FORMAT_ARGB32, width, height, width * 4);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    log("Renderer: a frame of %dx%d cannot be drawn", width, height);
    cairo_surface_destroy(surface);
    return false;
  }
  cairo_t* cr = cairo_create(surface);
  // Design units, y up, to frame pixels, y down.
  const double scale = static_cast<double>(height) / kDesignHeight;
  cairo_matrix_t toFrame;
  cairo_matrix_init(&toFrame, scale, 0, 0, -scale, 0, height);
  cairo_set_matrix(cr, &toFrame);
  {
    Pass pass(*cache_, cr);
    // The root has no parent to mix with, so both cascades are off and its own opacity and colour
    // count as they are.
    pass.visit(root, 255, Color3B::WHITE, false, false);
    pass.paintGround();  // nothing was drawn
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  // Sweeping waits until the whole tree is drawn, since only then is it known which pieces this
  // frame used.
  cache_->dropUnusedScaled();
  cache_->dropUnused();
  return true;
}

}  // namespace engine
