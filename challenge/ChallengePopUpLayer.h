#pragma once

#include <functional>
#include <string>

#include "engine/base/Create.h"
#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"

class DataChallengeRewardItem;

namespace engine {
class Event;
class RefArray;
class Label;
class Menu;
class MenuItem;
class NineSliceSprite;
class Ref;
class Touch;
}  // namespace engine

// The base of the challenge mode's modal dialogs: it dims the visible area,
// swallows every touch, and draws a framed panel of the opener's size in the
// centre with an optional title picture above and a close button in its
// top-right corner. Subclasses put their contents on `panel`, in panel
// coordinates (origin at its bottom-left corner).
class ChallengePopUpLayer : public engine::Layer {
 public:
  // The frame picture and its stretchable centre: an 8-unit border all round.
  static constexpr const char* kFramePicture = "bg_challenge_popup.png";
  static constexpr engine::Rect kPanelRect{0, 0, 560, 720};
  static constexpr engine::Rect kPanelCentre{8, 8, 544, 704};
  static constexpr float kBorder = 8;
  // A panel smaller than the frame picture gets an inner fill.
  static constexpr engine::Size kFullPanel{560, 720};
  // The title picture's centre below the panel's top edge.
  static constexpr float kTitleDrop = 68;
  static constexpr engine::Color4B kDimmer{0, 0, 0, 128};
  // The texts of every challenge dialog on the light panel.
  static constexpr engine::Color4B kTextColor{74, 27, 27, 255};
  static constexpr const char* kFontName = "Arial";
  // The service's web page where tickets are earned and tasks listed.
  static constexpr const char* kFooter = "本活动最终解释权归橡台所有";
  static constexpr const char* kTasksPagePath = "/tasks/challenge";

  bool init() override;
  bool onTouchBegan(engine::Touch* touch, engine::Event* event);
  // The close button's press (through this slot, so subclasses may take it
  // over): removes the dialog.
  virtual void onPopClose(engine::Ref* sender);

  const std::string& getTitleImage() const { return titleImage; }
  const engine::Size& getPanelSize() const { return panelSize; }
  // The framed panel, or a plain node of the panel's size when the frame
  // picture did not load.
  engine::Node* getPanel() const { return panel; }
  engine::Menu* getCloseMenu() const { return closeMenu; }

 protected:
  ChallengePopUpLayer() = default;

  // init, the title and the size, then the frame; false only when the
  // engine layer cannot be made. A missing picture is left out.
  bool initWithFrame(const std::string& title, const engine::Size& size);
  // The subclasses' createLayer: the frame, then `fill` (the subclass's own
  // data and contents); autoreleased, or null with nothing leaked when the
  // layer cannot be made.
  template <class Dialog, class Fill>
  static Dialog* createWithFrame(Dialog* dialog, const std::string& title, const engine::Size& size, Fill fill) {
    return engine::twoPhaseCreate(dialog, [&](Dialog* built) {
      if (!built->initWithFrame(title, size)) return false;
      fill(built);
      return true;
    });
  }
  bool addUIElements();

  // A button of one picture (normal and pressed), in `menu`; pressing it runs
  // `press` (the engine keeps the dialog alive for the call, so a handler
  // that removes the dialog may still finish). Null (logged) when the picture
  // is missing: the button is left out.
  engine::MenuItem* addButton(engine::Menu* menu, const std::string& picture, const engine::Vec2& anchor,
                              const engine::Vec2& position, std::function<void(engine::Ref*)> press);
  // The array with one more reference, or null.
  static engine::RefArray* retainedOrNull(engine::RefArray* array);
  // Element i of an array of engine::RefString; "" for anything else.
  static const std::string& textAt(const engine::RefArray* texts, long i);
  // The footer of the rules dialogs, at a fixed place near the panel's bottom.
  engine::Label* addFooter();
  // One reward item of the reward dialogs, its top edge at `top`: the
  // item's picture (a local coupon until its download arrives) at `pictureX`,
  // its text at `textX`, and after the text a link button when the item has
  // a button text; the button runs `openLink` with the item's link.
  void addRewardItemRow(const DataChallengeRewardItem& item, float pictureX, float textX, float top,
                        std::function<void(engine::Ref* sender, const std::string& url)> openLink);
  // Asks the host to open a link; an empty link does nothing.
  static void openLink(const std::string& url);
  // Asks the host to open the tasks page; the dialog stays open.
  static void openTasksPage();
  // A system-font label in the dialogs' text colour, aligned left, added to `parent`.
  static engine::Label* addText(engine::Node* parent, const std::string& text, float fontSize,
                                const engine::Vec2& anchor, const engine::Vec2& position);

  engine::Size visibleSize;
  std::string titleImage;
  engine::Size panelSize;
  engine::Node* panel = nullptr;      // a child
  engine::Menu* closeMenu = nullptr;  // a child of the panel
};
