#include "engine/ui/TableView.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/render/Menu.h"
#include "engine/render/MenuItem.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "tests/engine/TouchProbe.h"

using engine::Size;
using engine::TableView;
using engine::TableViewCell;
using engine::Vec2;

namespace {

// Rows of given heights; cells come from the reuse queue when it has any.
class Rows : public engine::TableViewDataSource, public engine::TableViewDelegate {
 public:
  explicit Rows(std::vector<float> heights) : heights(std::move(heights)) {}

  ssize_t numberOfCellsInTableView(TableView*) override { return static_cast<ssize_t>(heights.size()); }
  Size tableCellSizeForIndex(TableView*, ssize_t idx) override { return Size(300, heights[static_cast<size_t>(idx)]); }
  TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) override {
    asked.push_back(idx);
    TableViewCell* cell = table->dequeueCell();
    if (cell) {
      ++reused;
      cell->removeAllChildren();
    } else {
      cell = TableViewCell::create();
    }
    return cell;
  }
  void tableCellTouched(TableView* table, TableViewCell* cell) override {
    touched.push_back(cell->getIdx());
    if (onTouched) onTouched(table);
  }

  std::vector<float> heights;
  std::vector<ssize_t> asked;
  std::vector<ssize_t> touched;
  int reused = 0;
  std::function<void(TableView*)> onTouched;
};

std::vector<ssize_t> builtRows(TableView* table) {
  std::vector<ssize_t> rows;
  for (ssize_t i = 0; i < table->getNumberOfCells(); ++i) {
    if (table->cellAtIndex(i)) rows.push_back(i);
  }
  return rows;
}

// Ten rows of 50 in a view of 300 x 200 at (100, 100), over a layer with a
// catch-all swallowing listener (a dialog's).
class TableViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Scene* scene = engine::Scene::create();
    layer = engine::Layer::create();
    scene->addChild(layer);
    enginetest::countTouchesReaching(layer, &touchesBelow);
    table = TableView::create(&rows, Size(300, 200));
    table->setDelegate(&rows);
    table->setPosition(100, 100);
    layer->addChild(table);
    harness.director().runWithScene(scene);
    harness.step();
  }

  void drag(float fromY, float toY) {
    harness.touchDown(1, 200, fromY);
    harness.touchMove(1, 200, (fromY + toY) / 2);
    harness.touchMove(1, 200, toY);
    harness.touchUp(1, 200, toY);
  }

  engine::testing::Harness harness;
  Rows rows{std::vector<float>(10, 50)};
  engine::Layer* layer = nullptr;
  TableView* table = nullptr;
  int touchesBelow = 0;
};

TEST_F(TableViewTest, CreateBuildsTheVisibleRowsAtTheTop) {
  EXPECT_EQ(table->getContentSize(), Size(300, 500));
  EXPECT_EQ(table->getViewSize(), Size(300, 200));
  EXPECT_EQ(table->getContentOffset(), Vec2(0, -300));  // V - C
  EXPECT_EQ(builtRows(table), (std::vector<ssize_t>{0, 1, 2, 3}));
  EXPECT_EQ(table->cellAtIndex(0)->getPosition(), Vec2(0, 450));  // row 0 at the content's top
  EXPECT_EQ(table->cellAtIndex(3)->getPosition(), Vec2(0, 300));
  EXPECT_EQ(table->cellAtIndex(4), nullptr);
  EXPECT_TRUE(table->isIgnoreAnchorPointForPosition());

  // A list shorter than the view sits at its top.
  Rows shortList({50, 50});
  TableView* small = TableView::create(&shortList, Size(300, 200));
  EXPECT_EQ(small->getContentOffset(), Vec2(0, 100));
  EXPECT_EQ(builtRows(small), (std::vector<ssize_t>{0, 1}));

  // Rows of different heights (a header and then rows).
  Rows mixed({364, 80, 80, 80});
  TableView* tall = TableView::create(&mixed, Size(300, 400));
  EXPECT_EQ(tall->getContentOffset(), Vec2(0, 400 - 604));
  EXPECT_EQ(builtRows(tall), (std::vector<ssize_t>{0, 1}));
  EXPECT_EQ(tall->cellAtIndex(1)->getPosition(), Vec2(0, 160));

  Rows none({});
  TableView* empty = TableView::create(&none, Size(300, 200));
  EXPECT_EQ(empty->getContentSize(), Size(300, 0));
  EXPECT_EQ(empty->getContentOffset(), Vec2(0, 200));
}

TEST_F(TableViewTest, ScrollingReusesCellsAndReloadGoesBackToTheTop) {
  rows.asked.clear();
  table->setContentOffset(Vec2(0, 0));  // the last row at the bottom
  EXPECT_EQ(builtRows(table), (std::vector<ssize_t>{6, 7, 8, 9}));
  EXPECT_EQ(rows.asked, (std::vector<ssize_t>{6, 7, 8, 9}));
  EXPECT_EQ(rows.reused, 4);  // every cell came back from the queue

  table->setContentOffset(Vec2(0, -25));  // half rows at both edges
  EXPECT_EQ(builtRows(table), (std::vector<ssize_t>{5, 6, 7, 8, 9}));

  rows.heights.resize(3);
  table->reloadData();
  EXPECT_EQ(table->getContentOffset(), Vec2(0, 50));
  EXPECT_EQ(builtRows(table), (std::vector<ssize_t>{0, 1, 2}));
  EXPECT_EQ(table->getContentSize(), Size(300, 150));
}

TEST_F(TableViewTest, TapsCallTheDelegateAndDragsScroll) {
  // The view spans y 100..300; row 0 (the top 50 units) is y 250..300.
  harness.tap(200, 280);
  harness.tap(200, 140);
  EXPECT_EQ(rows.touched, (std::vector<ssize_t>{0, 3}));

  // A small wobble is still a tap.
  harness.touchDown(1, 200, 280);
  harness.touchMove(1, 205, 284);
  harness.touchUp(1, 205, 284);
  EXPECT_EQ(rows.touched.size(), 3u);

  // A drag moves the content with the finger and taps nothing.
  table->reloadData();  // the wobble moved it by 4
  drag(150, 210);
  EXPECT_EQ(table->getContentOffset(), Vec2(0, -240));
  EXPECT_EQ(rows.touched.size(), 3u);
  EXPECT_EQ(builtRows(table), (std::vector<ssize_t>{1, 2, 3, 4, 5}));

  // Kept within [V - C, 0].
  drag(110, 290);
  drag(110, 290);
  EXPECT_EQ(table->getContentOffset(), Vec2(0, 0));
  drag(290, 110);
  drag(290, 110);
  EXPECT_EQ(table->getContentOffset(), Vec2(0, -300));

  // A drag out and back is no tap.
  harness.touchDown(1, 200, 280);
  harness.touchMove(1, 200, 240);
  harness.touchMove(1, 200, 280);
  harness.touchUp(1, 200, 280);
  EXPECT_EQ(rows.touched.size(), 3u);
  EXPECT_EQ(touchesBelow, 0);
}

TEST_F(TableViewTest, WhatTheTableDoesNotTakeGoesBelow) {
  const struct {
    const char* what;
    std::function<void(bool)> set;
  } cases[] = {
      {"outside the view", [](bool) {}},
      {"touch disabled", [this](bool on) { table->setTouchEnabled(!on); }},
      {"hidden", [this](bool on) { table->setVisible(!on); }},
      {"hidden parent", [this](bool on) { layer->setVisible(!on); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    touchesBelow = 0;
    rows.touched.clear();
    c.set(true);
    const bool outside = std::string(c.what) == "outside the view";
    harness.tap(outside ? 50.0f : 200.0f, 280);
    EXPECT_TRUE(rows.touched.empty());
    c.set(false);
    EXPECT_EQ(touchesBelow, std::string(c.what) == "hidden parent" ? 0 : 1);
  }
}

TEST_F(TableViewTest, CellMenusComeFirstAndTheDelegateMayReload) {
  // A button inside row 1 takes its touch before the table does.
  int pressed = 0;
  auto* button = engine::MenuItem::create([&](engine::Ref*) { ++pressed; });
  button->setContentSize(Size(40, 40));
  button->setPosition(250, 25);
  engine::Menu* menu = engine::Menu::create({button});
  table->cellAtIndex(1)->addChild(menu);
  harness.tap(100 + 250, 100 + 125);  // row 1 spans y 200..250 on screen
  EXPECT_EQ(pressed, 1);
  EXPECT_TRUE(rows.touched.empty());

  // Reloading from inside the touched call is safe.
  rows.onTouched = [](TableView* t) { t->reloadData(); };
  harness.tap(200, 280);
  harness.tap(200, 140);
  EXPECT_EQ(rows.touched, (std::vector<ssize_t>{0, 3}));
}

}  // namespace
