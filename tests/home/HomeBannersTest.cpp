// The tips banner, the ad bubble and the first-run guide against the host's
// configuration texts, good and bad.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/HostCallbacks.h"
#include "app/PlatformUtils.h"
#include "engine/render/Label.h"
#include "engine/render/Menu.h"
#include "engine/render/MenuItem.h"
#include "engine/services/KeyValueStore.h"
#include "home/TanvelScene_New.h"
#include "home/TanvelScene_iPhone.h"
#include "tests/home/HomeTestSupport.h"

namespace {

using tanvel::testing::AppTestBed;
using tanvel::testing::runHome;

// Runs a whole home scene against scripted host answers and checks what the tips banner, the ad
// bubble and the guide make of each text. Every test follows the same path: hostSays stores the
// answers, runHome starts a home that reads them, bed.step advances frames, and the node tree or
// the log of host calls is compared. The answers must be set before runHome, since the banner, ad
// and guide state is expected right after it. The step counts rest on 60 frames a second, so 54
// steps are 0.9 s.
constexpr const char* kGoodGuide =
    R"({"music":{"title":"十分钟上手","detail":"先看视频","img_url":"http://i/1.png","v_m3u8":"http://v/1.m3u8",)"
    R"("v_normal":"http://v/1.mp4"},"song":{"id":"42","name":"渔舟唱晚","digital_audio":"9001","pu_id":"3"},)"
    R"("courseId":"7"})";

class HomeBannersTest : public tanvel::testing::HomeTest {
 protected:
  static engine::Node* banner(TanvelHomeShell* home) { return home->getChildByTag(TanvelHomeShell::kTipsBannerTag); }
  static engine::Node* bubble(TanvelHomeShell* home) { return home->getChildByTag(TanvelHomeShell::kAdBubbleTag); }
  // Dereferences the banner without a check. That holds even where no tip is shown, because the
  // banner node then exists and is merely invisible; the bubble, by contrast, can be null.
  static engine::Menu* tipsMenu(TanvelHomeShell* home) {
    return static_cast<engine::Menu*>(banner(home)->getChildByTag(TanvelHomeShell::kTipsMenuTag));
  }
  // The same tag is used on two levels: once for the link item within the menu and once for the
  // label inside that item.
  static std::string tipsText(TanvelHomeShell* home) {
    engine::Node* link = tipsMenu(home)->getChildByTag(TanvelHomeShell::kTipsTextTag);
    return static_cast<engine::Label*>(link->getChildByTag(TanvelHomeShell::kTipsTextTag))->getString();
  }
  // The menu items of a node's menus, in child order.
  static std::vector<engine::MenuItem*> itemsOf(engine::Node* node) {
    std::vector<engine::MenuItem*> items;
    for (engine::Node* child : node->getChildren()) {
      // Children that are not menus, such as backgrounds, are passed over. The children of a menu
      // are cast unchecked, so a menu may hold nothing but menu items.
      if (!dynamic_cast<engine::Menu*>(child)) continue;
      for (engine::Node* item : child->getChildren()) items.push_back(static_cast<engine::MenuItem*>(item));
    }
    return items;
  }
  void tap(engine::Node* item) { tanvel::testing::tapCentre(bed(), item); }
  // A button of the home's menu (on the base layer, or in the new home's panel).
  static engine::Node* menuButton(TanvelHomeShell* home, int tag) {
    engine::Node* holder = home->getChildByTag(TanvelHomeShell::kBaseLayerTag);
    // The panel is optional: where it is missing, the menu is looked up on the base layer itself.
    if (engine::Node* panel = holder->getChildByTag(TanvelHomeShell::kMenuPanelTag)) holder = panel;
    engine::Node* menu = holder->getChildByTag(TanvelHomeShell::kMenuTag);
    return menu ? menu->getChildByTag(tag) : nullptr;
  }
};

TEST_F(HomeBannersTest, TheTipsBannerShowsTheFirstTipOfAGoodTextOnly) {
  struct Case {
    const char* json;
    bool inReview;
    bool shown;
    const char* title;
    const char* link;
  };
  // Values are read leniently: the number 12 becomes the text "12" and a null link becomes empty.
  // A null title hides the banner although its link is still kept, while in review neither title
  // nor link is taken over.
  const Case cases[] = {
      {R"({"home":[{"title":"新曲上线","link":"https://t/1"},{"title":"second"}]})", false, true, "新曲上线",
       "https://t/1"},
      {R"({"home":[{"title":"只有标题"}]})", false, true, "只有标题", ""},
      {R"({"home":[{"title":12,"link":null}]})", false, true, "12", ""},
      {R"({"home":[{"title":"新曲上线","link":"https://t/1"}]})", true, false, "", ""},
      {R"({"home":[]})", false, false, "", ""},
      {R"({"home":[{"title":null,"link":"https://t/1"}]})", false, false, "", "https://t/1"},
      {R"({"home":{"title":"an object"}})", false, false, "", ""},
      {R"({"home":["a text"]})", false, false, "", ""},
      {R"([{"title":"an array"}])", false, false, "", ""},
      {"not json", false, false, "", ""},
      {"", false, false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    AppTestBed& bed = freshBed();
    bed.hostSays("getSystemConfigTips", engine::JniArg(c.json));
    bed.hostSays("getIsInReview", engine::JniArg(c.inReview));
    TanvelScene_iPhone* home = runHome<TanvelScene_iPhone>(bed);
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(banner(home)->isVisible(), c.shown);
    EXPECT_EQ(home->getTipsTitle(), c.title);
    EXPECT_EQ(home->getTipsLink(), c.link);
    // The label is compared only for a visible banner; for a hidden one the getters above are the
    // whole check.
    if (c.shown) {
      EXPECT_EQ(tipsText(home), c.title);
    }
  }
}

TEST_F(HomeBannersTest, TheTipsLinkOpensThroughTheHostAndEitherTapHidesTheBannerForGood) {
  for (bool onLink : {true, false}) {
    SCOPED_TRACE(onLink ? "link" : "close icon");
    // Each round needs its own bed, as one tap already hides the banner for the rest of that
    // home's life.
    AppTestBed& bed = freshBed();
    bed.hostSays("getSystemConfigTips", engine::JniArg(R"({"home":[{"title":"新曲上线","link":"https://t/1"}]})"));
    TanvelScene_New* home = runHome<TanvelScene_New>(bed);
    ASSERT_NE(home, nullptr);
    std::vector<engine::MenuItem*> items = itemsOf(banner(home));
    ASSERT_EQ(items.size(), 2u);
    bed.clearCalls();
    // Child order decides the meaning: item 0 is the text link, item 1 the close icon.
    tap(items[onLink ? 0 : 1]);
    EXPECT_EQ(bed.calls({"transToShortLink"}),
              onLink ? std::vector<std::string>({"transToShortLink(\"https://t/1\")"}) : std::vector<std::string>());
    EXPECT_FALSE(banner(home)->isVisible());
    tap(items[0]);  // a hidden banner takes no tap
    // The log was not cleared between the taps, so the count covers both: still 1 after the link,
    // still 0 after the close icon.
    EXPECT_EQ(bed.calls({"transToShortLink"}).size(), onLink ? 1u : 0u);
  }
}

TEST_F(HomeBannersTest, TheAdBubbleShowsTheFirstAdOnceFromASecondToElevenSeconds) {
  struct Case {
    const char* json;
    bool inReview;
    size_t ads;
    const char* shownTitle;  // null: no bubble
  };
  // Entries that are not objects are skipped, so [7, {...}] yields one ad, whose numeric title 5
  // shows as "5". In review the ad list is still filled, with 1 entry here, and only the bubble is
  // withheld. A text cut off in the middle gives no ads at all.
  const Case cases[] = {
      {R"({"home":[{"title":"古筝大师课","link":"https://a/1","img":"i"},{"title":"second","link":"https://a/2"}]})",
       false, 2, "古筝大师课"},
      {R"({"home":[7,{"title":5,"link":"https://a/1"}]})", false, 1, "5"},
      {R"({"home":[{"title":"古筝大师课","link":"https://a/1"}]})", true, 1, nullptr},
      {"[]", false, 0, nullptr},
      {"{}", false, 0, nullptr},
      {R"({"home":5})", false, 0, nullptr},
      {R"({"home":[{"title":"cut)", false, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    AppTestBed& bed = freshBed();
    bed.hostSays("getSystemAds", engine::JniArg(c.json));
    bed.hostSays("getIsInReview", engine::JniArg(c.inReview));
    TanvelScene_iPhone* home = runHome<TanvelScene_iPhone>(bed);
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->getAdList().size(), static_cast<long>(c.ads));

    bed.step(54);  // 0.9 s after entering
    EXPECT_EQ(bubble(home), nullptr);
    // 54 + 7 = 61 frames, just past the first second, when the bubble node is created.
    bed.step(7);
    if (!c.shownTitle) {
      EXPECT_EQ(bubble(home), nullptr);
      // Without an ad to show the node is never created, so the checks below would dereference
      // null.
      continue;
    }
    ASSERT_NE(bubble(home), nullptr);
    EXPECT_TRUE(bubble(home)->isVisible());
    // 12 frames are 0.2 s, enough for the fade-in to reach full opacity.
    bed.step(12);
    EXPECT_EQ(bubble(home)->getOpacity(), 255);
    std::vector<engine::MenuItem*> items = itemsOf(bubble(home));
    ASSERT_EQ(items.size(), 2u);
    engine::Label* title = nullptr;
    // The title label has no tag to go by here and is found by its type; with several labels the
    // last one would win.
    for (engine::Node* child : items[0]->getChildren()) {
      if (auto* label = dynamic_cast<engine::Label*>(child)) title = label;
    }
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), c.shownTitle);

    // 61 + 12 + 600 = 673 frames, about 11.2 s after entering: one second of waiting, ten of
    // standing and the short fade-out all fit in.
    bed.step(60 * 10);  // hidden after ten seconds, faded out
    EXPECT_FALSE(bubble(home)->isVisible());
  }
}

TEST_F(HomeBannersTest, TappingTheBubbleOpensTheFirstAdAndEveryMenuButtonHidesIt) {
  const char* ads = R"({"home":[{"title":"古筝大师课","link":"https://a/1"},{"title":"second","link":"https://a/2"}]})";
  {
    AppTestBed& bed = freshBed();
    bed.hostSays("getSystemAds", engine::JniArg(ads));
    TanvelScene_iPhone* home = runHome<TanvelScene_iPhone>(bed);
    // 75 frames cover the first second and the 12 frames of fading in, so the bubble stands fully
    // shown when it is tapped.
    bed.step(75);
    bed.clearCalls();
    tap(itemsOf(bubble(home))[0]);
    EXPECT_EQ(bed.calls({"transToShortLink"}), std::vector<std::string>({"transToShortLink(\"https://a/1\")"}));
    bed.step(12);
    EXPECT_FALSE(bubble(home)->isVisible());
  }
  // Every button of either menu starts the bubble's fade before its own
  // work, the switch buttons too (their home is replaced a frame later).
  struct Case {
    bool classic;
    int tag;
  };
  const Case cases[] = {{true, 500},  {true, 510},  {true, 520},  {true, 540},  {true, 550},
                        {false, 500}, {false, 510}, {false, 520}, {false, 540}, {false, 550}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.classic ? "classic" : "new") + " button " + std::to_string(c.tag));
    AppTestBed& bed = freshBed();
    bed.hostSays("getSystemAds", engine::JniArg(ads));
    // The cast gives both arms of the conditional the common base pointer type.
    TanvelHomeShell* home = c.classic ? static_cast<TanvelHomeShell*>(runHome<TanvelScene_iPhone>(bed))
                                      : runHome<TanvelScene_New>(bed);
    bed.step(75);
    ASSERT_TRUE(bubble(home)->isVisible());
    // Must be 0 before the tap; otherwise a leftover fade-in could pass for the fade-out counted
    // below.
    ASSERT_EQ(bubble(home)->getNumberOfRunningActions(), 0) << "faded in and standing";
    engine::Node* item = menuButton(home, c.tag);
    ASSERT_NE(item, nullptr);
    const engine::Size size = item->getContentSize();
    // The tap needs world coordinates, while the item's centre is known only in its own space.
    const engine::Vec2 centre = item->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
    bed.harness.tap(centre.x, centre.y);
    EXPECT_EQ(bubble(home)->getNumberOfRunningActions(), 1) << "the bubble fades out";
    // The two homes use tags 540 and 550 in opposite roles, so the switch tag has to be chosen by
    // home.
    const bool switches = c.tag == (c.classic ? TanvelScene_iPhone::kSwitchButtonTag : TanvelScene_New::kSwitchButtonTag);
    // A switch button gets its home replaced, so the old bubble must not be touched once frames
    // are stepped.
    if (switches) continue;
    bed.step(12);
    EXPECT_FALSE(bubble(home)->isVisible());
  }
}

TEST_F(HomeBannersTest, TheGuideStartsOnceFromAGoodTextAndWaitsForTheHostOtherwise) {
  struct Case {
    const char* json;
    bool loaded;
    std::vector<std::string> start;
  };
  const std::string goodStart =
      "onGuideStart(\"http://v/1.m3u8\", \"http://i/1.png\", \"十分钟上手\", \"先看视频\")";
  // An empty v_m3u8 falls back to v_normal, missing img_url and detail are passed on as empty
  // texts, and an empty song object or a numeric courseId is accepted. A null song or a music
  // value that is plain text leaves the guide unloaded.
  const Case cases[] = {
      {kGoodGuide, true, {goodStart}},
      {R"({"music":{"title":"t","v_m3u8":"","v_normal":"http://v/n.mp4"},"song":{},"courseId":7})", true,
       {"onGuideStart(\"http://v/n.mp4\", \"\", \"t\", \"\")"}},
      {R"({"music":{"title":"t"},"song":{"id":"42"}})", false, {}},
      {R"({"music":{"title":"t"},"song":null,"courseId":"7"})", false, {}},
      {R"({"music":"t","song":{},"courseId":"7"})", false, {}},
      {"{}", false, {}},
      {"", false, {}},
      {"{\"music\":", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    AppTestBed& bed = freshBed();
    bed.hostSays("getConfigGuide", engine::JniArg(c.json));
    TanvelScene_iPhone* home = runHome<TanvelScene_iPhone>(bed);
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->isGuideLoaded(), c.loaded);
    EXPECT_EQ(bed.calls({"onGuideStart"}), c.start);
    // The stored flag follows the actual start: a refused text leaves it unset, which lets a later
    // configuration still start the guide.
    EXPECT_EQ(engine::KeyValueStore::instance().getBool(TanvelHomeShell::kGuideShowedKey), c.loaded);

    // The host's configuration arrives later: the guide is read then.
    bed.hostSays("getConfigGuide", engine::JniArg(kGoodGuide));
    HostCallbacks::onSystemConfigLoaded();
    EXPECT_TRUE(home->isGuideLoaded());
    // The total is 1 on both paths: a good text started the guide at once and is not started again
    // (1 + 0), a bad one starts it only now (0 + 1).
    EXPECT_EQ(bed.calls({"onGuideStart"}).size(), 1u) << "once per installation";
  }
}

TEST_F(HomeBannersTest, ALaterHomeDoesNotStartTheGuideAgain) {
  AppTestBed& bed = this->bed();
  bed.hostSays("getConfigGuide", engine::JniArg(kGoodGuide));
  runHome<TanvelScene_iPhone>(bed);
  bed.hostSays("homePageType", engine::JniArg(2));
  HostCallbacks::onSettingEnd();
  // The classic home is replaced by the new one a frame after the callback.
  bed.step(1);
  TanvelScene_New* next = tanvel::testing::runningHome<TanvelScene_New>();
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(next->isGuideLoaded());
  // The second home still parses the guide and offers its video; only the start call to the host
  // is held back.
  EXPECT_EQ(next->getGuideVideo(), "http://v/1.m3u8");
  EXPECT_EQ(bed.calls({"onGuideStart"}).size(), 1u);
}

}  // namespace
