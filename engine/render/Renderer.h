#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Node;

// Draws a scene tree into a frame of pixels: one pass in the engine's
// drawing order, each node with its world transform and its displayed
// opacity and colour. Only a call to draw draws; the frame step never does,
// and pictures keep their pixels (in the renderer's cache) only while
// something shown uses them.
class Renderer {
 public:
  static Renderer& instance();
  ~Renderer();

  // The design height fills the frame's height; x starts at the frame's
  // left edge. argb: width x height pixels, rows top to bottom, each
  // 0xAARRGGBB and opaque. False (argb untouched) for a null root or frame.
  bool draw(Node* root, uint32_t* argb, int width, int height);

  // Writes a frame (0xAARRGGBB, rows top to bottom) as a PNG file.
  static bool writePng(const std::string& path, const uint32_t* argb, int width, int height);

  // Drops every cached picture (the engine stops).
  void releasePictures();
  // Kinds it could not draw were logged once each; this forgets them and
  // drops every cached picture.
  void resetForTests();

  struct Cache;

 private:
  Renderer();
  std::unique_ptr<Cache> cache_;
};

}  // namespace engine
