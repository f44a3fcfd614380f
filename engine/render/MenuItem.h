#pragma once

#include <functional>
#include <vector>

#include "engine/base/RefVector.h"
#include "engine/scene/Node.h"

namespace engine {

using MenuCallback = std::function<void(Ref* sender)>;

// Something a Menu can activate. A plain item has no picture: its size is
// set by its user and it may hold children (labels). Items pass opacity and
// colour on to their children.
class MenuItem : public Node {
 public:
  static MenuItem* create();
  static MenuItem* create(const MenuCallback& callback);

  virtual bool initWithCallback(const MenuCallback& callback);
  void setCallback(const MenuCallback& callback) { callback_ = callback; }

  // Calls the callback with this item as sender; the item stays alive for
  // the call even when the callback removes it. A disabled item does nothing.
  virtual void activate();
  // The pressed look while a touch is on the item.
  virtual void selected();
  virtual void unselected();
  bool isSelected() const { return selected_; }
  // A disabled item is not hit by touches.
  virtual void setEnabled(bool enabled);
  bool isEnabled() const { return enabled_; }

 protected:
  MenuItem();

 private:
  MenuCallback callback_;
  bool selected_ = false;
  bool enabled_ = true;
};

// An item drawn by nodes: the normal one, and optionally a selected and a
// disabled one. They are children at (0, 0) with anchor (0, 0), and the
// item's size is the normal node's.
class MenuItemSprite : public MenuItem {
 public:
  static MenuItemSprite* create(Node* normal, Node* selected, const MenuCallback& callback);
  static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, const MenuCallback& callback);

  virtual bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, const MenuCallback& callback);

  void setNormalImage(Node* image);
  void setSelectedImage(Node* image);
  void setDisabledImage(Node* image);
  Node* getNormalImage() const { return normal_; }
  Node* getSelectedImage() const { return selectedImage_; }
  Node* getDisabledImage() const { return disabled_; }

  void selected() override;
  void unselected() override;
  void setEnabled(bool enabled) override;

 protected:
  MenuItemSprite() = default;

 private:
  bool usable(Node* image, const char* role) const;
  void replace(Node*& slot, Node* image);
  void setStateImage(Node*& slot, Node* image, const Node* otherState, const char* role);
  void updateImages();

  Node* normal_ = nullptr;  // children of the item
  Node* selectedImage_ = nullptr;
  Node* disabled_ = nullptr;
};

// MenuItemSprite from picture names. Null when a named picture cannot be
// loaded; an empty name means no such picture.
class MenuItemImage : public MenuItemSprite {
 public:
  static MenuItemImage* create(const std::string& normalName, const std::string& selectedName,
                               const MenuCallback& callback);
  static MenuItemImage* create(const std::string& normalName, const std::string& selectedName,
                               const std::string& disabledName, const MenuCallback& callback);

  virtual bool initWithNormalImage(const std::string& normalName, const std::string& selectedName,
                                   const std::string& disabledName, const MenuCallback& callback);

 protected:
  MenuItemImage() = default;
};

// Shows one of its items at a time. Activation moves to the next item
// (wrapping) before the callback runs, so the callback sees the new index.
class MenuItemToggle : public MenuItem {
 public:
  static MenuItemToggle* create(const MenuCallback& callback, const std::vector<MenuItem*>& items);

  using MenuItem::initWithCallback;
  virtual bool initWithCallback(const MenuCallback& callback, const std::vector<MenuItem*>& items);
  void addSubItem(MenuItem* item);
  const RefVector<MenuItem>& getSubItems() const { return subItems_; }

  // Out of range: logged, nothing changes. Never calls the callback.
  void setSelectedIndex(int index);
  int getSelectedIndex() const { return selectedIndex_; }
  MenuItem* getSelectedItem() const;

  void activate() override;
  void selected() override;
  void unselected() override;
  void setEnabled(bool enabled) override;

 protected:
  MenuItemToggle() = default;

 private:
  void show(int index);

  RefVector<MenuItem> subItems_;
  int selectedIndex_ = 0;
};

}  // namespace engine
