// The engine on its own: an application launched through the host entry
// points, a small scene with nodes, actions, a timer, a touch and a key
// listener, stepped for three seconds of 60 Hz frames while the host taps,
// presses back and goes to the background. Prints what happens.
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/Engine.h"
#include "engine/platform/Entry.h"

using namespace engine;

namespace {

long frameNumber() { return Director::instance().getTotalFrames(); }

// Reads the director for the frame and time stamp, so it belongs between the start and the stop of
// the engine.
void say(const std::string& text) {
  std::printf("[frame %3ld, t=%.3f] %s\n", frameNumber(), Director::instance().getTotalTime(), text.c_str());
}

// Builds its nodes, actions and listeners in init() and reports through say() as they fire. ball_
// is shared by the actions, the timer and the touch handler, so their lines can be checked against
// each other.
class DemoScene : public Scene {
 public:
  static DemoScene* create() {
    return twoPhaseCreate(new DemoScene, [](DemoScene* s) { return s->init(); });
  }

  bool init() override {
    if (!Scene::init()) return false;
    const Size window = Director::instance().getWinSize();

    auto* backdrop = ColorLayer::create(Color4B(30, 30, 60, 255));
    addChild(backdrop, -1);

    ball_ = Node::create();
    ball_->setContentSize(Size(80, 80));
    ball_->setAnchorPoint(Vec2(0.5f, 0.5f));
    ball_->setPosition(100, 640);
    addChild(ball_, 1);
    // The steps run one after another: the move takes 1 s, then scaling and fading share the next
    // 0.5 s, so the last callback comes about 1.5 s in. By then the 80 x 80 ball has grown by 1.5
    // to a 120 x 120 box, with opacity 128.
    ball_->runAction(Sequence::create(
        {EaseInOut::create(MoveTo::create(1.0f, Vec2(window.width - 100, 640)), 2),
         Call::create([] { say("ball reached the right edge"); }),
         Parallel::create({ScaleTo::create(0.5f, 1.5f), FadeTo::create(0.5f, 128)}),
         CallWithNode::create([](Node* n) {
           const Rect box = n->getBoundingBox();
           say("ball grown: box " + std::to_string(box.size.width) + " x " + std::to_string(box.size.height) +
               ", opacity " + std::to_string(n->getOpacity()));
         })}));

    auto* spinner = Node::create();
    spinner->setPosition(360, 1000);
    addChild(spinner);
    // Each round adds 90 degrees after 0.75 s, and the angle is not wrapped here: 90, 180, 270,
    // 360 and on. The callback holds a plain pointer to the node that runs the action.
    spinner->runAction(RepeatForever::create(Sequence::create({Delay::create(0.75f), Call::create([spinner] {
                                                                 spinner->setRotation(spinner->getRotation() + 90);
                                                                 say("spinner turned to " +
                                                                     std::to_string(static_cast<int>(spinner->getRotation())));
                                                               })})));

    schedule([this](float dt) { report(dt); }, "report", 0.5f);

    auto* touches = TouchOneByOneListener::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [this](Touch* touch, Event*) {
      // The touch is also given in the ball's own coordinates, which can lie outside 0 to 80
      // because the handler accepts touches anywhere in the window.
      const Vec2 local = ball_->convertTouchToNodeSpace(touch);
      say("touch " + std::to_string(touch->getId()) + " began at (" + std::to_string(touch->getLocation().x) + ", " +
          std::to_string(touch->getLocation().y) + "), in the ball (" + std::to_string(local.x) + ", " +
          std::to_string(local.y) + ")");
      return true;
    };
    touches->onTouchEnded = [](Touch* touch, Event*) { say("touch " + std::to_string(touch->getId()) + " ended"); };
    // Both listeners are registered with this scene as their node, which is why their callbacks
    // may use its members.
    EventDispatcher::instance().addListener(touches, this);

    auto* keys = KeyListener::create();
    keys->onKeyReleased = [](KeyCode code, Event*) {
      say(code == KeyCode::Back ? "back key released" : "key " + std::to_string(static_cast<int>(code)));
    };
    EventDispatcher::instance().addListener(keys, this);
    return true;
  }

  void onEnter() override {
    Scene::onEnter();
    say("scene entered, window " + std::to_string(getContentSize().width) + " x " +
        std::to_string(getContentSize().height));
  }

 private:
  void report(float dt) {
    say("timer after " + std::to_string(dt) + " s: ball at (" + std::to_string(ball_->getPositionX()) + ", " +
        std::to_string(ball_->getPositionY()) + ")");
  }

  Node* ball_ = nullptr;
};

class DemoApp : public Application {
 public:
  bool launch() override {
    // Fitting the height maps the 1080 x 1920 frame set in main() to 720 x 1280, a factor of 1.5.
    // The tap at (540, 960) therefore lands at (360, 640), the middle of the window.
    Director::instance().getView().setDesignResolution(720, 1280, ResolutionPolicy::FitHeight);
    Director::instance().runWithScene(DemoScene::create());
    return true;
  }
  void enterBackground() override {
    say("to the background");
    Application::enterBackground();
  }
  void enterForeground() override {
    say("back in the foreground");
    Application::enterForeground();
  }
};

}  // namespace

// entry::start() is given no application object. This hook creates it, and the pointer is not kept
// here.
void engine::appInitHook() {
  platformLog("main", "engine demo: app-init hook");
  new DemoApp;
}

int main() {
  // The slash is added by hand because the path is passed on as plain text, to which a file name
  // can be appended directly.
  const std::string writable = (std::filesystem::temp_directory_path() / "engine-demo").string() + "/";
  entry::start(1080, 1920, std::filesystem::current_path().string(), writable);

  const float dt = 1.0f / 60;
  for (int frame = 1; frame <= 180; ++frame) {
    // Events for a frame are sent before its step. Both touch calls carry id 3 and the same point,
    // two frames apart, so they make one tap.
    if (frame == 50) entry::touches(0, {3}, {540.0f}, {960.0f});
    if (frame == 52) entry::touches(2, {3}, {540.0f}, {960.0f});
    if (frame == 100) {
      // Press and release come in the same frame, and the scene's listener prints only on the
      // release.
      entry::key(6, true);
      entry::key(6, false);
    }
    // Stepping goes on while the app is in the background, for the 20 frames from 120 to 139.
    if (frame == 120) entry::background();
    if (frame == 140) entry::foreground();
    entry::step(dt);
  }
  // Printed before stop() because say() still needs the director.
  say("done");
  entry::stop();
  return 0;
}
