// The score view's staff pages: the "/song/pu" request and its answers, and
// the page pane downloading, caching, failing and retrying the pictures the
// test transport serves.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/MD5.h"
#include "app/ServiceSettings.h"
#include "engine/render/MenuItem.h"
#include "engine/render/Sprite.h"
#include "engine/services/Files.h"
#include "engine/services/KeyValueStore.h"
#include "engine/testing/FakeHttpTransport.h"
#include "score/StaffPagesAnswer.h"
#include "score/StaffViewLayer.h"
#include "score/TanvelStaffScene.h"
#include "tests/app/ScreenDrawing.h"
#include "tests/score/StaffTestSupport.h"

namespace {

using engine::testing::FakeHttpTransport;
using stafftest::ReaderSong;
using stafftest::SentRequest;
using stafftest::StaffSceneTest;

// The build passes the fixture directory in as a macro. The constant ends in a slash, so picture()
// can append a bare file name.
const std::string kImages = std::string(TANVEL_TEST_FIXTURES) + "/images/";
const std::string kPageA = "http://pages.example/a.png";
const std::string kPageB = "http://pages.example/b.png";
const std::string kPageC = "http://pages.example/c.png";

// Returns the file's raw bytes as a string, which can serve as a response body or be written
// straight into the cache.
std::string picture(const char* name) { return engine::Files::instance().getStringFromFile(kImages + name); }

// Builds a successful answer for staff pages 7. The URLs go into the JSON unescaped, so they must
// not contain quotes or backslashes; an empty list gives "imgs":[].
std::string pagesAnswer(const std::vector<std::string>& urls) {
  std::string list;
  // The comma depends on what the list already holds, not on the URL. An empty URL therefore still
  // adds a pair of quotes, and the next entry gets its comma.
  for (const std::string& url : urls) list += (list.empty() ? "\"" : ",\"") + url + "\"";
  return R"({"errorCode":0,"pu":{"id":7,"imgs":[)" + list + "]}}";
}

class StaffPagesTest : public StaffSceneTest {
 protected:
  // installed() must already return a transport here, because the reference is bound while the
  // fixture is being constructed. The second note ends at 9.5, which leaves the demonstration
  // running long enough for several page downloads before the end of the song brings up its
  // dialog.
  StaffPagesTest() : fake(*FakeHttpTransport::installed()), song({{50, 5, 0.0f, 0.5f}, {52, 6, 9.0f, 9.5f}}) {}

  StaffViewLayer* pane() const { return staff()->getStaffView(); }
  std::string icon() const { return pane()->getStatusPicture(); }
  bool listShown() const { return pane()->getPageList()->isVisible(); }
  // Finds the request by its tag and returns a copy of the first match. Without a match the test
  // is marked failed but goes on with an empty request.
  SentRequest pagesRequest() const {
    for (const SentRequest& request : sent()) {
      if (request.tag == kStaffPagesTag) return request;
    }
    ADD_FAILURE() << "no staff pages request";
    return {};
  }
  // Opens the song with staff pages 7 and answers the request.
  void openWithPages(const std::string& body) {
    open(makeSong("7"));
    answer(pagesRequest(), body);
  }
  // Serves the next page download with this status and body.
  void serve(long status, const std::string& body) {
    // Answers the newest request, which is the right one because the pane asks for one page at a
    // time. The assertion leaves this helper alone, so after a timeout the calling test still runs
    // on to its own checks.
    ASSERT_TRUE(tickUntil([&] { return fake.unansweredCount() > 0; }, 5)) << "no page asked for";
    const size_t index = fake.requestCount() - 1;
    // Status 0 stands for a connection that failed, so there is no response and the body is
    // ignored.
    if (status == 0) {
      fake.fail(index);
    } else {
      fake.respond(index, status, body);
    }
    // These ticks let the pane take in the result and ask for its next page before the caller
    // checks anything.
    tick(2);
  }
  // Rebuilds the pane's cache path: writable directory, MD5 of the full URL, then an extension
  // chosen by content and not by the URL. It has to match the pane's own naming, or the checks
  // that a file is gone would pass without testing anything.
  std::string cached(const std::string& url, const char* extension) const {
    return bed.harness.writablePath() + MD5::md5(url) + extension;
  }
  // Lists the page downloads in the order they were asked for. The "/song/pu" request does not
  // appear here; it is read through sent().
  std::vector<std::string> askedUrls() const {
    std::vector<std::string> urls;
    for (size_t i = 0; i < fake.requestCount(); ++i) urls.push_back(fake.request(i).url);
    return urls;
  }

  FakeHttpTransport& fake;
  ReaderSong song;
};

TEST_F(StaffPagesTest, NoUsableStaffPagesIdSendsNothingAndShowsTheNoPagesIcon) {
  // None of these ids yields a positive number: empty, zero, negative and plain text.
  for (const char* id : {"", "0", "-3", "abc"}) {
    bed.clearCalls();
    open(makeSong(id));
    EXPECT_TRUE(sent().empty()) << id;
    EXPECT_EQ(icon(), StaffViewLayer::kNoPagesIcon) << id;
    // The demonstration runs all the same.
    EXPECT_TRUE(staff()->isPlaying()) << id;
    // Leaves the score view and lets the exit run, so that the next id opens a view of its own.
    staff()->onExitConfirm();
    tick();
  }
}

TEST_F(StaffPagesTest, PagesLoadOneByOneAndTheAnswerIsStoredUnderItsUrl) {
  openWithPages(pagesAnswer({kPageA, kPageB}));
  const SentRequest request = pagesRequest();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.url, ServiceSettings::baseAddress() + "/song/pu?puId=7");
  // The stored value is the answer's exact text and its key is the full request URL, query
  // included.
  EXPECT_EQ(engine::KeyValueStore::instance().getString(request.url), pagesAnswer({kPageA, kPageB}));
  EXPECT_EQ(icon(), StaffViewLayer::kLoadingIcon);

  serve(200, picture("valid.png"));
  EXPECT_EQ(fake.requestCount(), 2u);  // the second page only once the first has ended
  EXPECT_FALSE(listShown());
  serve(200, picture("valid.jpg"));  // a JPEG body is cached under ".jpg" and shown
  EXPECT_EQ(askedUrls(), (std::vector<std::string>{kPageA, kPageB}));
  EXPECT_TRUE(engine::Files::instance().isFileExist(cached(kPageB, ".jpg")));
  EXPECT_TRUE(listShown());
  EXPECT_FALSE(pane()->getStatusLayer()->isVisible());
  ASSERT_EQ(pane()->getPageList()->getNumberOfCells(), 2);
  // Each page as wide as the window.
  const engine::Size cell = pane()->tableCellSizeForIndex(pane()->getPageList(), 0);
  EXPECT_FLOAT_EQ(cell.width, 720);
}

TEST_F(StaffPagesTest, AMissingOrCorruptPageFailsThePaneAndATouchReloadsEveryPage) {
  struct Case {
    const char* what;
    long status;  // 0: transport failure
    std::string body;
    const char* dropped;  // the cache file a failed decode removes
  };
  // The second of three pages is the bad one, so a loaded count of 2 shows that the page after it
  // is still fetched. Bodies that are not JPEG, even HTML or GIF data, are expected under ".png".
  const Case cases[] = {
      {"transport failure", 0, "", nullptr},
      {"truncated PNG", 200, picture("truncated_data.png"), ".png"},
      {"truncated JPEG", 200, picture("truncated.jpg"), ".jpg"},
      {"not a picture", 200, "<html>gone</html>", ".png"},
      {"another format", 200, picture("gif.png"), ".png"},
  };
  int rounds = 0;
  for (const Case& c : cases) {
    bed.clearCalls();
    // Pages of their own each round, so nothing cached earlier stands in.
    const std::string round = "?round=" + std::to_string(++rounds);
    const std::string pageB = kPageB + round;
    // The transport's count runs on through the rounds, so each round measures from its own start.
    const size_t first = fake.requestCount();
    openWithPages(pagesAnswer({kPageA + round, pageB, kPageC + round}));
    serve(200, picture("valid.png"));
    serve(c.status, c.body);
    serve(200, picture("valid.png"));
    EXPECT_EQ(icon(), StaffViewLayer::kFailedIcon) << c.what;
    EXPECT_TRUE(pane()->isLoadFailed()) << c.what;
    EXPECT_FALSE(listShown()) << c.what;
    EXPECT_EQ(pane()->getLoadedCount(), 2) << c.what;
    if (c.dropped) {
      // A bad file left in the cache could be picked up later, since a failed download falls back
      // to the cached picture.
      EXPECT_FALSE(engine::Files::instance().isFileExist(cached(pageB, c.dropped))) << c.what;
    }

    // The list is enabled (nobody is logged in): a touch loads all three again.
    bed.harness.tap(360, 300);
    tick();
    EXPECT_EQ(icon(), StaffViewLayer::kLoadingIcon) << c.what;
    serve(200, picture("valid.png"));
    serve(200, picture("valid.png"));
    serve(200, picture("valid.png"));
    // Three requests for the first load and three for the reload. The reload asks again even for
    // the two pages that had already arrived.
    EXPECT_EQ(fake.requestCount() - first, 6u) << c.what;
    EXPECT_TRUE(listShown()) << c.what;
    EXPECT_EQ(pane()->getPageList()->getNumberOfCells(), 3) << c.what;
    staff()->onExitConfirm();
    tick();
  }
}

TEST_F(StaffPagesTest, AFailedDownloadOfACachedPageShowsTheCachedPicture) {
  // The picture is in the cache before the view opens, yet the pane still tries the network first;
  // serve() would time out otherwise.
  engine::Files::instance().writeStringToFile(picture("valid.png"), cached(kPageA, ".png"));
  openWithPages(pagesAnswer({kPageA}));
  serve(0, "");
  EXPECT_TRUE(listShown());
}

TEST_F(StaffPagesTest, TheSamePageTwiceInARowLoadsBoth) {
  openWithPages(pagesAnswer({kPageA, kPageA, kPageB}));
  serve(200, picture("valid.png"));
  serve(200, picture("valid.png"));
  serve(200, picture("valid.png"));
  // The repeated URL gets a request of its own, and page B after it shows that loading moves on
  // past the repeat.
  EXPECT_EQ(askedUrls(), (std::vector<std::string>{kPageA, kPageA, kPageB}));
  EXPECT_TRUE(listShown());
  EXPECT_EQ(pane()->getPageList()->getNumberOfCells(), 3);
}

TEST_F(StaffPagesTest, UnfetchablePageUrlsCountAsMissing) {
  // This URL is 20025 characters long: 21 before the run of x, 20000 in it and 4 after.
  const std::string longUrl = "http://pages.example/" + std::string(20000, 'x') + ".png";
  openWithPages(pagesAnswer({"", "ftp://pages.example/a.png", "file:///etc/passwd", longUrl}));
  // Only the long one reaches the network.
  serve(404, "");
  EXPECT_EQ(askedUrls(), std::vector<std::string>{longUrl});
  EXPECT_EQ(icon(), StaffViewLayer::kFailedIcon);
  EXPECT_EQ(pane()->getLoadedCount(), 0);
}

TEST_F(StaffPagesTest, AnswersOfTheWrongShapeFailThePaneAndOneThatIsNoObjectChangesNothing) {
  struct Case {
    const char* body;
    const char* icon;
    bool stored;
  };
  // Whether an object is stored depends on its errorCode: 0 or the text "0" stores it even when
  // "pu" or "imgs" is unusable, while 1, false or no code does not. A top-level array or string
  // leaves the loading icon in place.
  const Case cases[] = {
      {R"({"errorCode":1,"pu":{"imgs":["http://pages.example/a.png"]}})", StaffViewLayer::kFailedIcon, false},
      {R"({"errorCode":"0","pu":{"imgs":[]}})", StaffViewLayer::kFailedIcon, true},
      {R"({"errorCode":0,"pu":"imgs"})", StaffViewLayer::kFailedIcon, true},
      {R"({"errorCode":0,"pu":{"imgs":{"0":"http://pages.example/a.png"}}})", StaffViewLayer::kFailedIcon, true},
      {R"({"errorCode":0,"pu":{"imgs":[1,null,{}]}})", StaffViewLayer::kFailedIcon, true},
      {R"({"errorCode":false,"pu":{"imgs":["http://pages.example/a.png"]}})", StaffViewLayer::kFailedIcon, false},
      {R"({"pu":{"imgs":["http://pages.example/a.png"]}})", StaffViewLayer::kFailedIcon, false},
      // A number past the double range is the parse error it is: nothing is stored.
      {R"({"errorCode":0,"x":9e308,"pu":{"imgs":["http://pages.example/a.png"]}})", StaffViewLayer::kFailedIcon,
       false},
      {R"(["errorCode",0])", StaffViewLayer::kLoadingIcon, false},
      {R"("just text")", StaffViewLayer::kLoadingIcon, false},
  };
  for (const Case& c : cases) {
    bed.clearCalls();
    // The cases share one URL, so a body stored by an earlier case would make hasKey() true for a
    // later one.
    engine::KeyValueStore::instance().remove(ServiceSettings::baseAddress() + "/song/pu?puId=7");
    openWithPages(c.body);
    EXPECT_EQ(icon(), c.icon) << c.body;
    EXPECT_EQ(engine::KeyValueStore::instance().hasKey(pagesRequest().url), c.stored) << c.body;
    // Rows that do carry a page URL must not start a download when the answer itself is refused.
    EXPECT_EQ(fake.unansweredCount(), 0u) << c.body;
    staff()->onExitConfirm();
    tick();
  }
  // A transport failure fails the pane too.
  bed.clearCalls();
  open(makeSong("7"));
  failTransport(pagesRequest());
  EXPECT_EQ(icon(), StaffViewLayer::kFailedIcon);
}

TEST_F(StaffPagesTest, ADeeplyNestedAnswerIsStoredWholeAndItsPagesLoad) {
  // A parser that recursed once per bracket would need 100000 nested calls here. The nested value
  // sits before "pu", so it has to be passed before the pages can be found.
  const int depth = 100000;
  const std::string nested = std::string(depth, '[') + std::string(depth, ']');
  const std::string body = R"({"errorCode":0,"x":)" + nested + R"(,"pu":{"imgs":[")" + kPageA + R"("]}})";
  openWithPages(body);
  EXPECT_EQ(engine::KeyValueStore::instance().getString(pagesRequest().url), body);
  serve(200, picture("valid.png"));
  EXPECT_TRUE(listShown());
}

TEST_F(StaffPagesTest, TheFoldButtonSwitchesLayoutsAndKeepsTheLoadingState) {
  openWithPages(pagesAnswer({kPageA}));
  // The page is still unanswered at this point, so the change of layout happens in the middle of a
  // download.
  staff()->onSlideButton();
  EXPECT_TRUE(pane()->isExpanded());
  EXPECT_EQ(icon(), StaffViewLayer::kLoadingIcon);
  EXPECT_FLOAT_EQ(pane()->getStatusIcon()->getPositionY(), 632);
  EXPECT_FLOAT_EQ(pane()->getPageList()->getViewSize().height, 1120);
  EXPECT_FLOAT_EQ(pane()->getFavoriteToggle()->getPositionY(), 1224);
  staff()->onSlideButton();
  EXPECT_FALSE(pane()->isExpanded());
  EXPECT_FLOAT_EQ(pane()->getStatusIcon()->getPositionY(), 270);
  EXPECT_FLOAT_EQ(pane()->getPageList()->getViewSize().height, 400);
  // One event per press, named after the change made: the first press unfolds the pane, the second
  // folds it.
  EXPECT_EQ(bed.events(), (std::vector<std::string>{"SongsTool/unfold", "SongsTool/fold"}));
}

TEST_F(StaffPagesTest, UnderTheSegmentDefaultThePracticeButtonIsHidden) {
  // The host's answer has to be in place before open(), since the button is checked straight after
  // the view is built.
  bed.hostSays("getSongConfDefault", engine::JniArg("segment"));
  open();
  EXPECT_FALSE(pane()->getPracticeButton()->isVisible());
}

TEST(StaffPagesAnswerTest, OnlyTheIdsNumberReachesTheQuery) {
  // Leading spaces and zeros disappear and reading stops at the first character that is not a
  // digit. " 7?a" becomes 7, so text after the number cannot add a parameter or a fragment to the
  // URL.
  for (const char* id : {"7", "7&x=y", "7#top", "007", " 7?a"}) {
    EXPECT_EQ(staffPagesUrl(id), ServiceSettings::baseAddress() + "/song/pu?puId=7") << id;
  }
}

}  // namespace

// One PNG page and one JPEG page are loaded first, so the drawing covers pictures decoded from
// both formats.
TEST_F(StaffPagesTest, TheScoreViewWithItsPagesDrawsAWholeScreen) {
  openWithPages(pagesAnswer({kPageA, kPageB}));
  serve(200, picture("valid.png"));
  serve(200, picture("valid.jpg"));
  ASSERT_TRUE(listShown());
  tick(10);
  const std::vector<std::string> problems = tanvel::testing::drawScreen("score-view");
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}
