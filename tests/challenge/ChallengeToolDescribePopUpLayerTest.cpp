/*
 * Checks the dialog that lists an offer's props, one row each with picture, name and description.
 * The fixture builds the props, opens the dialog over them and picks the picture nodes out of its
 * panel, so rows are read back from the node tree. Pictures are requested through a fake transport
 * answered by request index, which lets a test decide which of them arrive. After answering, a
 * frame must be stepped before the textures are compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ServiceSettings.h"
#include "app/SpriteWeb.h"
#include "challenge/ChallengePropData.h"
#include "challenge/ChallengeToolDescribePopUpLayer.h"
#include "engine/base/RefArray.h"
#include "engine/base/RefString.h"
#include "engine/render/Label.h"
#include "engine/render/Menu.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Layer.h"
#include "engine/services/Files.h"
#include "engine/testing/FakeHttpTransport.h"
#include "tests/challenge/DialogTestSupport.h"

namespace {

class ChallengeToolDescribePopUpLayerTest : public dialogtest::DialogTest {
 protected:
  // Props as the info answer lists them, keys in another order than the pictures.
  engine::RefArray* props(int count) {
    // Five keys, so count may not exceed 5: a sixth prop would read past the array. Because the
    // order is mixed, a placeholder chosen by key would differ from one chosen by row.
    static const char* const keys[] = {"key3", "key1", "key4", "key2", "key5"};
    engine::RefArray* array = engine::RefArray::create();
    for (int i = 0; i < count; ++i) {
      auto* prop = new ChallengePropData;
      prop->key = keys[i];
      // Gives every row its own attachment id: the third prop asks for id=702.
      prop->icon = 700 + i;
      prop->title = "道具" + std::to_string(i);
      // Only the first description gets 60 extra characters, enough for the overflow check.
      prop->detail = "说明" + std::to_string(i) + (i == 0 ? std::string(60, 'x') : "");
      array->pushBack(prop);
      // The array holds the prop from here on, so the reference from new is given up.
      prop->release();
    }
    return array;
  }
  // Looks at the panel's direct children only and keeps their order, which the tests use as the
  // row index.
  static std::vector<SpriteWeb*> pictures(ChallengeToolDescribePopUpLayer* dialog) {
    std::vector<SpriteWeb*> found;
    for (engine::Node* child : dialog->getPanel()->getChildren()) {
      if (auto* picture = dynamic_cast<SpriteWeb*>(child)) found.push_back(picture);
    }
    return found;
  }
  // The offer may be null as well as empty.
  ChallengeToolDescribePopUpLayer* open(engine::RefArray* offer) {
    ChallengeToolDescribePopUpLayer* dialog = ChallengeToolDescribePopUpLayer::createLayerWithProps(
        ChallengeToolDescribePopUpLayer::kTitle, ChallengeToolDescribePopUpLayer::kSize, offer);
    show(dialog, 3001);
    return dialog;
  }
  // Textures are compared by pointer, which relies on the cache giving one object per name.
  static engine::Texture* texture(const char* name) { return engine::TextureCache::instance().addImage(name); }
};

TEST_F(ChallengeToolDescribePopUpLayerTest, OneRowPerPropInOrderWithRowIndexPlaceholders) {
  ChallengeToolDescribePopUpLayer* dialog = open(props(5));
  const std::vector<SpriteWeb*> rows = pictures(dialog);
  ASSERT_EQ(rows.size(), 5u);
  // A fifth row keeps the last local picture.
  const char* const locals[] = {"icon_challenge_tools_heartshield.png", "icon_challenge_tools_comboshield.png",
                                "icon_challenge_tools_combobonus.png", "icon_challenge_tools_time.png",
                                "icon_challenge_tools_time.png"};
  // Rows are 112 apart: the fifth starts at 600 - 4 * 112 = 152.
  const float tops[] = {600, 488, 376, 264, 152};
  std::vector<std::string> urls;
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string url =
        ServiceSettings::baseAddress() + "/attachment?id=" + std::to_string(700 + i) + "&size=120x120";
    urls.push_back(url);
    EXPECT_EQ(rows[i]->getUrl(), url);
    EXPECT_EQ(rows[i]->getTexture(), texture(locals[i]));
    EXPECT_EQ(rows[i]->getFallback(), locals[i]);
    // The row draws 80x80 although the url asks for a 120x120 picture.
    EXPECT_EQ(rows[i]->getTextureRect(), engine::Rect(0, 0, 80, 80));
    EXPECT_EQ(rows[i]->getAnchorPoint(), engine::Vec2(0, 1));
    EXPECT_EQ(rows[i]->getPosition(), engine::Vec2(48, tops[i]));

    engine::Label* name = dialogtest::labelWithText(dialog, "道具" + std::to_string(i));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getPosition(), engine::Vec2(152, tops[i]));
    EXPECT_EQ(name->getSystemFontSize(), 28);
    EXPECT_EQ(name->getTextColor(), engine::Color4B(74, 27, 27, 255));
    EXPECT_EQ(name->getAnchorPoint(), engine::Vec2(0, 1));
    const std::string detailText = "说明" + std::to_string(i) + (i == 0 ? std::string(60, 'x') : "");
    engine::Label* detail = dialogtest::labelWithText(dialog, detailText);
    ASSERT_NE(detail, nullptr);
    // The description sits 48 below the name, so at 440 in the second row, whose top is 488.
    EXPECT_EQ(detail->getPosition(), engine::Vec2(152, tops[i] - 48));
    EXPECT_EQ(detail->getSystemFontSize(), 24);
    EXPECT_EQ(detail->getTextColor(), engine::Color4B(74, 27, 27, 153));
  }
  // Comparing the whole list also proves one request per row, in row order, and none besides.
  EXPECT_EQ(downloads(), urls);
  // A long description runs past the panel rather than wrapping.
  engine::Label* longest = dialogtest::labelWithText(dialog, "说明0" + std::string(60, 'x'));
  EXPECT_EQ(longest->getLineCount(), 1);
  EXPECT_GT(longest->getPositionX() + longest->getContentSize().width, 560);
}

TEST_F(ChallengeToolDescribePopUpLayerTest, AFailedPictureKeepsItsRowsLocalOneAndArrivingOnesReplaceIt) {
  ChallengeToolDescribePopUpLayer* dialog = open(props(2));
  auto& fake = *engine::testing::FakeHttpTransport::installed();
  // Requests go out in row order, so index 0 is the first row's picture and index 1 the second's.
  fake.respond(0, 404, "<html>missing</html>");
  fake.respond(1, 200,
               engine::Files::instance().getStringFromFile(std::string(TANVEL_TEST_FIXTURES) + "/images/valid.png"));
  harness.step(1);
  const std::vector<SpriteWeb*> rows = pictures(dialog);
  EXPECT_EQ(rows[0]->getTexture(), texture("icon_challenge_tools_heartshield.png"));
  EXPECT_NE(rows[1]->getTexture(), texture("icon_challenge_tools_comboshield.png"));
  // The arrived picture must keep the placeholder's 80x80 area, or it would spill into the text.
  EXPECT_EQ(rows[1]->getTextureRect(), engine::Rect(0, 0, 80, 80));
}

TEST_F(ChallengeToolDescribePopUpLayerTest, NoPropsLeaveTheTitleAndCloseButtonOnly) {
  // The cast gives both list entries one type; a bare nullptr beside the array would not compile.
  for (engine::RefArray* offer : {engine::RefArray::create(), static_cast<engine::RefArray*>(nullptr)}) {
    ChallengeToolDescribePopUpLayer* dialog = open(offer);
    EXPECT_TRUE(pictures(dialog).empty());
    EXPECT_TRUE(dialog->getNameArr()->empty());
    EXPECT_EQ(dialog->getPanel()->getChildrenCount(), 1);  // the close menu: a full-size panel has no fill
    EXPECT_EQ(dialog->getCloseMenu()->getChildrenCount(), 1);
    // Takes the first dialog away so the null case starts without it.
    dialog->removeFromParent();
  }
  EXPECT_TRUE(downloads().empty());
}

}  // namespace
