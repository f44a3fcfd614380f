#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the host calls: plain functions, wrapped by thin JNI natives. Called
// from a thread other than the engine thread, an entry posts itself to the
// engine-thread queue and runs at the next frame.
namespace engine::entry {

// Calls the app-init hook (once per process), takes the application's surface
// attributes, sets the frame size, asset root and writable path, then
// launches. A failed launch is logged and the engine stays idle.
void start(int frameW, int frameH, const std::string& assetRoot, const std::string& writablePath);
// One frame (nothing while idle).
void step(float dt);
// phase: 0 began, 1 moved, 2 ended, 3 cancelled; frame pixels, origin top-left.
void touches(int phase, const std::vector<int>& ids, const std::vector<float>& xs, const std::vector<float>& ys);
void key(int code, bool pressed);
// Cancels every active touch, then tells the application.
void background();
void foreground();
// Abandons running HTTP transfers, deletes the application and purges the
// director.
void stop();

// Draws the running scene into argb (width x height pixels, rows top to
// bottom, each pixel 0xAARRGGBB, opaque): the design height fills the
// frame's height. The frame step never draws; only this call does. False,
// with argb untouched, while idle, when argb is null or the size is not
// positive, or when called on a thread other than the one that steps frames
// (a frame cannot wait for the engine-thread queue).
bool drawFrame(uint32_t* argb, int width, int height);

// Back to a fresh process: the next start calls the app-init hook again.
void resetForTests();
bool isLaunched();

}  // namespace engine::entry
