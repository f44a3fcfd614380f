/*
 * Gives a menu its pressable items, from a bare callback holder to pictured and multi-state ones.
 * The base class keeps the callback and the selected and enabled flags; the sprite item turns
 * those flags into the choice of one visible child, and the image item only loads sprites by name
 * and hands them to it. The toggle keeps its items in a list and makes just the current one a
 * child. Overrides of the flag setters call the base first, because what they do next may read the
 * new flags.
 */
#include "engine/render/MenuItem.h"

#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/render/Sprite.h"
#include "engine/scene/RetainAncestors.h"

namespace engine {

// ---- MenuItem ----------------------------------------------------------------

MenuItem::MenuItem() {
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  setCascadeOpacityEnabled(true);
  setCascadeColorEnabled(true);
}

MenuItem* MenuItem::create() { return create(MenuCallback()); }

MenuItem* MenuItem::create(const MenuCallback& callback) {
  return twoPhaseCreate(new MenuItem, [&](MenuItem* item) { return item->initWithCallback(callback); });
}

bool MenuItem::initWithCallback(const MenuCallback& callback) {
  if (!init()) return false;
  callback_ = callback;
  return true;
}

void MenuItem::activate() {
  if (!enabled_) return;
  // The item and what holds it: the callback usually closes its dialog.
  RetainAncestors keepAlive(this);
  // A copy: the callback may replace itself or free what holds it.
  const MenuCallback callback = callback_;
  // An item may have no callback, and calling an empty std::function throws.
  if (callback) callback(this);
}

void MenuItem::selected() { selected_ = true; }
void MenuItem::unselected() { selected_ = false; }
void MenuItem::setEnabled(bool enabled) { enabled_ = enabled; }

// ---- MenuItemSprite --------------------------------------------------------------

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, const MenuCallback& callback) {
  return create(normal, selected, nullptr, callback);
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, const MenuCallback& callback) {
  return twoPhaseCreate(new MenuItemSprite, [&](MenuItemSprite* item) {
    return item->initWithNormalSprite(normal, selected, disabled, callback);
  });
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled, const MenuCallback& callback) {
  if (!normal) {
    log("MenuItemSprite: no normal image");
    return false;
  }
  // A normal picture that belongs to another node fails the whole item. The two optional pictures
  // are treated more mildly: setStateImage() logs an unusable one, leaves its slot empty, and the
  // item is still created.
  if (!usable(normal, "normal") || !initWithCallback(callback)) return false;
  // The normal picture goes first because setStateImage() compares the other two with normal_.
  setNormalImage(normal);
  setSelectedImage(selected);
  setDisabledImage(disabled);
  return true;
}

// Null passes, since the optional pictures may be cleared with it, and so does a node that is
// already this item's child.
bool MenuItemSprite::usable(Node* image, const char* role) const {
  if (image && image->getParent() && image->getParent() != this) {
    log("MenuItemSprite: the %s image already has a parent; each item needs its own node", role);
    return false;
  }
  return true;
}

void MenuItemSprite::replace(Node*& slot, Node* image) {
  // Without this return, setting the same picture again would remove the node, perhaps freeing it,
  // and then use it.
  if (slot == image) return;
  if (slot) removeChild(slot, true);
  slot = image;
  if (!image) return;
  // Anchor and position at zero put the picture's lower-left corner on the item's own, so the
  // content size taken from the normal picture covers it exactly.
  image->setAnchorPoint(Vec2::ZERO);
  image->setPosition(Vec2::ZERO);
  addChild(image);
}

void MenuItemSprite::setNormalImage(Node* image) {
  if (!image) {
    log("MenuItemSprite::setNormalImage: null image ignored");
    return;
  }
  if (!usable(image, "normal")) return;
  // Each node may fill one slot only. If two slots shared it, replacing one would remove the node
  // while the other still pointed to it.
  if (image == selectedImage_ || image == disabled_) {
    log("MenuItemSprite::setNormalImage: the node is already another picture of the item");
    return;
  }
  replace(normal_, image);
  setContentSize(image->getContentSize());
  updateImages();
}

void MenuItemSprite::setSelectedImage(Node* image) { setStateImage(selectedImage_, image, disabled_, "selected"); }

void MenuItemSprite::setDisabledImage(Node* image) { setStateImage(disabled_, image, selectedImage_, "disabled"); }

void MenuItemSprite::setStateImage(Node*& slot, Node* image, const Node* otherState, const char* role) {
  if (image && image == normal_) {
    // One node cannot be shown in two states; it stays the normal picture.
    log("MenuItemSprite: the normal image cannot also be the %s one", role);
    return;
  }
  // Null gets through to replace(), which empties the slot. A node already used for the other
  // state is ignored without a log, so giving one node as both selected and disabled leaves it as
  // the selected picture alone.
  if (!usable(image, role) || (image && image == otherState)) return;
  replace(slot, image);
  updateImages();
}

void MenuItemSprite::selected() {
  MenuItem::selected();
  updateImages();
}

void MenuItemSprite::unselected() {
  MenuItem::unselected();
  updateImages();
}

void MenuItemSprite::setEnabled(bool enabled) {
  MenuItem::setEnabled(enabled);
  updateImages();
}

// The normal picture is the fallback for a state without its own. A disabled item shows the
// disabled picture even while selected; if it has none it shows the normal one, not the selected
// one.
void MenuItemSprite::updateImages() {
  Node* shown = normal_;
  if (!isEnabled() && disabled_) shown = disabled_;
  if (isEnabled() && isSelected() && selectedImage_) shown = selectedImage_;
  // Visibility is set on all the pictures each time, so one that was just added is hidden or shown
  // correctly too.
  for (Node* image : {normal_, selectedImage_, disabled_}) {
    if (image) image->setVisible(image == shown);
  }
}

// ---- MenuItemImage ---------------------------------------------------------------

MenuItemImage* MenuItemImage::create(const std::string& normalName, const std::string& selectedName,
                                     const MenuCallback& callback) {
  return create(normalName, selectedName, "", callback);
}

MenuItemImage* MenuItemImage::create(const std::string& normalName, const std::string& selectedName,
                                     const std::string& disabledName, const MenuCallback& callback) {
  return twoPhaseCreate(new MenuItemImage, [&](MenuItemImage* item) {
    return item->initWithNormalImage(normalName, selectedName, disabledName, callback);
  });
}

bool MenuItemImage::initWithNormalImage(const std::string& normalName, const std::string& selectedName,
                                        const std::string& disabledName, const MenuCallback& callback) {
  Sprite* normal = Sprite::create(normalName);
  Sprite* selected = selectedName.empty() ? nullptr : Sprite::create(selectedName);
  Sprite* disabled = disabledName.empty() ? nullptr : Sprite::create(disabledName);
  // Tells a picture that was not asked for from one that failed: an empty name leaves its slot
  // empty, but a name that yields no sprite fails the item.
  if (!normal || (!selectedName.empty() && !selected) || (!disabledName.empty() && !disabled)) {
    log("MenuItemImage: a picture of \"%s\" / \"%s\" / \"%s\" cannot be loaded", normalName.c_str(),
        selectedName.c_str(), disabledName.c_str());
    return false;
  }
  return initWithNormalSprite(normal, selected, disabled, callback);
}

// ---- MenuItemToggle --------------------------------------------------------------

MenuItemToggle* MenuItemToggle::create(const MenuCallback& callback, const std::vector<MenuItem*>& items) {
  return twoPhaseCreate(new MenuItemToggle,
                        [&](MenuItemToggle* toggle) { return toggle->initWithCallback(callback, items); });
}

bool MenuItemToggle::initWithCallback(const MenuCallback& callback, const std::vector<MenuItem*>& items) {
  if (!MenuItem::initWithCallback(callback)) return false;
  for (MenuItem* item : items) addSubItem(item);
  return true;
}

void MenuItemToggle::addSubItem(MenuItem* item) {
  if (!item) {
    log("MenuItemToggle::addSubItem: null item ignored");
    return;
  }
  // The list has to be searched as well, because a sub item that is not being shown has no parent.
  if (item->getParent() || subItems_.contains(item)) {
    log("MenuItemToggle::addSubItem: the item already has a place");
    return;
  }
  subItems_.pushBack(item);
  // The first item is shown at once; later ones wait in the list without a parent until show()
  // reaches them.
  if (subItems_.size() == 1) show(0);
}

MenuItem* MenuItemToggle::getSelectedItem() const {
  return subItems_.empty() ? nullptr : subItems_.at(selectedIndex_);
}

void MenuItemToggle::setSelectedIndex(int index) {
  // With no sub items every index is refused, so show() is not asked for an item that does not
  // exist.
  if (index < 0 || index >= subItems_.size()) {
    log("MenuItemToggle::setSelectedIndex: %d is outside 0..%ld", index, subItems_.size() - 1);
    return;
  }
  show(index);
}

void MenuItemToggle::show(int index) {
  MenuItem* current = getSelectedItem();
  // On the very first show the current item is the one about to be added and is not a child yet,
  // so there is nothing to remove. The outgoing item stays in subItems_ and can be shown again.
  if (current && current->getParent() == this) removeChild(current, false);
  selectedIndex_ = index;
  MenuItem* item = subItems_.at(index);
  item->setAnchorPoint(Vec2::ZERO);
  item->setPosition(Vec2::ZERO);
  // Brings an item added after the toggle was disabled into line when it is shown.
  item->setEnabled(isEnabled());
  addChild(item);
  setContentSize(item->getContentSize());
}

void MenuItemToggle::activate() {
  // The base repeats this test, but only after the step below; without it here a disabled toggle
  // would still move on.
  if (!isEnabled()) return;
  // With three items, index 2 goes to (2 + 1) % 3 = 0. The empty test also keeps the remainder
  // from dividing by zero.
  if (!subItems_.empty()) show(static_cast<int>((selectedIndex_ + 1) % subItems_.size()));
  MenuItem::activate();
}

void MenuItemToggle::selected() {
  MenuItem::selected();
  // A menu hits only its direct children, so the touch selects the toggle, which passes the
  // pressed look on to the item it shows.
  if (MenuItem* item = getSelectedItem()) item->selected();
}

void MenuItemToggle::unselected() {
  MenuItem::unselected();
  if (MenuItem* item = getSelectedItem()) item->unselected();
}

void MenuItemToggle::setEnabled(bool enabled) {
  MenuItem::setEnabled(enabled);
  // Hidden items are updated too, not just the one on show.
  for (MenuItem* item : subItems_) item->setEnabled(enabled);
}

}  // namespace engine
