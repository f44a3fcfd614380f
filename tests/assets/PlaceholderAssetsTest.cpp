// The generated placeholder assets, seen through the engine the way the
// screens use them: every picture of the manifest loads at its listed size
// from the search paths, the bitmap fonts measure, and a menu built from
// manifest pictures activates under a tap.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/testing/Harness.h"
#include "tools/placeholders/Manifest.h"

namespace {

// Loads the manifest before each test and registers its folders, so tests can name an asset by its
// bare file name. The harness is a member and is therefore built before SetUp touches the engine's
// file lookup.
class PlaceholderAssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // The fatal assertion ends SetUp here, and the test body is then skipped instead of running on
    // a partly read manifest.
    ASSERT_TRUE(placeholders::readManifestFile(TANVEL_MANIFEST, manifest, error)) << error;
    for (const std::string& folder : manifest.folders) engine::Files::instance().addSearchPath(folder);
  }

  engine::testing::Harness harness{TANVEL_ASSET_DIR};
  placeholders::Manifest manifest;
};

TEST_F(PlaceholderAssetsTest, EveryPictureLoadsAtItsListedSize) {
  int pictures = 0;
  for (const placeholders::ManifestEntry& entry : manifest.entries) {
    if (entry.kind != placeholders::AssetKind::Picture) continue;
    SCOPED_TRACE(entry.name);
    engine::Sprite* sprite = engine::Sprite::create(entry.name);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), engine::Size(entry.width, entry.height));
    // Besides the size, the folder must match. A picture of the same name in another search folder
    // could otherwise be found in its place and still pass the size check.
    EXPECT_EQ(engine::Files::instance().fullPathForFilename(entry.name),
              engine::Files::instance().getAssetRoot() + entry.folder + "/" + entry.name);
    ++pictures;
  }
  // Without a count, a manifest that lists no pictures would pass with nothing checked.
  EXPECT_GT(pictures, 0);
}

TEST_F(PlaceholderAssetsTest, BitmapFontsCoverTheCharactersLabelsShow) {
  for (const placeholders::ManifestEntry& entry : manifest.entries) {
    if (entry.kind != placeholders::AssetKind::Font) continue;
    SCOPED_TRACE(entry.name);
    engine::BitmapFont* font = engine::BitmapFont::forFile(entry.name);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getNativeSize(), entry.nativeSize);
    // Codes 32 to 126 are the printable ASCII characters, from space to tilde.
    for (char32_t c = 32; c <= 126; ++c) EXPECT_NE(font->glyph(c), nullptr) << static_cast<char>(c);
    EXPECT_NE(font->getPageTexture(0), nullptr);

    // Scores and counters: the label's width is the glyphs' advances and
    // kernings at the shown size.
    engine::Label* label = engine::Label::createWithBitmapFont(entry.name, "11,740 x3");
    ASSERT_NE(label, nullptr);
    label->setBitmapFontSize(27);
    // Advances and kernings are in units of the font's native size. For a native size of 54,
    // showing at 27 would halve them.
    const float scale = 27.0f / static_cast<float>(entry.nativeSize);
    float expected = 0;
    char32_t previous = 0;
    for (char32_t c : std::u32string(U"11,740 x3")) {
      // The first character has no left neighbour, so previous is 0 and no kerning is added. The
      // sum runs in the same order as the text because kerning belongs to an ordered pair.
      expected += static_cast<float>(font->glyph(c)->xadvance + (previous ? font->kerning(previous, c) : 0)) * scale;
      previous = c;
    }
    EXPECT_FLOAT_EQ(label->getContentSize().width, expected);
    // The text above begins with this pair, so a label that ignored kerning would come out with a
    // different width.
    EXPECT_NE(font->kerning(U'1', U'1'), 0);  // the placeholders exercise kerning
  }
}

TEST_F(PlaceholderAssetsTest, ParticleDefinitionsReadBackAsListed) {
  int definitions = 0;
  for (const placeholders::ManifestEntry& entry : manifest.entries) {
    if (entry.kind != placeholders::AssetKind::Particle) continue;
    SCOPED_TRACE(entry.name);
    engine::ParticleEmitter* emitter = engine::ParticleEmitter::create(entry.name);
    ASSERT_NE(emitter, nullptr);
    const engine::ParticleDefinition& d = emitter->getDefinition();
    EXPECT_DOUBLE_EQ(d.duration, entry.duration);
    EXPECT_DOUBLE_EQ(d.lifespan, entry.lifespan);
    EXPECT_DOUBLE_EQ(d.lifespanVariance, entry.lifespanVariance);
    EXPECT_EQ(d.maxParticles, entry.maxParticles);
    // The texture is optional in a listing, and the emitter must have one exactly when the
    // manifest names one.
    EXPECT_EQ(emitter->getTexture() != nullptr, !entry.texture.empty());
    ++definitions;
  }
  EXPECT_GT(definitions, 0);
}

TEST_F(PlaceholderAssetsTest, ASceneOfManifestPicturesAndAMenuThatActivates) {
  engine::Scene* scene = engine::Scene::create();
  engine::Layer* layer = engine::Layer::create();
  scene->addChild(layer);

  engine::Sprite* background = engine::Sprite::create("pic_loading.png");
  ASSERT_NE(background, nullptr);
  background->setPosition(360, 640);
  layer->addChild(background);
  engine::NineSliceSprite* panel = engine::NineSliceSprite::create("bg_challenge_popup.png", engine::Rect(0, 0, 560, 720),
                                                                   engine::Rect(8, 8, 544, 704));
  ASSERT_NE(panel, nullptr);
  // The panel is resized from 720 high to 304, less than half the source picture, while its width
  // stays 560.
  panel->setPreferredSize(engine::Size(560, 304));
  panel->setPosition(360, 640);
  layer->addChild(panel);

  engine::Label* title = engine::Label::createWithSystemFont("歌曲加载中\n请稍候...", "Arial", 30);
  title->setAlignment(engine::TextHAlignment::Center);
  panel->addChild(title);
  // At size 30 the first line's five full-width characters take 5 x 30 = 150, and the two lines
  // take 36 each, making 72.
  EXPECT_EQ(title->getContentSize(), engine::Size(150, 72));

  int closes = 0;
  // Both states use the same picture, so the pressed look comes only from the gray tint set on the
  // selected image below.
  engine::MenuItemImage* close =
      engine::MenuItemImage::create("btn_popup_close.png", "btn_popup_close.png", [&](engine::Ref*) { ++closes; });
  ASSERT_NE(close, nullptr);
  const placeholders::ManifestEntry* closeEntry = manifest.find("btn_popup_close.png");
  ASSERT_NE(closeEntry, nullptr);
  EXPECT_EQ(close->getContentSize(), engine::Size(closeEntry->width, closeEntry->height));
  close->getSelectedImage()->setColor(engine::Color3B::GRAY);
  close->setPosition(600, 800);
  engine::Menu* menu = engine::Menu::create({close});
  panel->addChild(menu);
  // The scale is set after the children are added and must still reach the button, in its drawing
  // and in its hit area.
  panel->setScale(0.5f);  // the menu lives in the scaled panel's space
  harness.director().runWithScene(scene);
  harness.step();

  // The point lies 2 units inside the button's corner, converted through the panel's scale. Moving
  // 10 world units away is 20 units in the half-size panel, which lands at -18, -18 and misses the
  // button, so the count stays at 1.
  const engine::Vec2 onButton = close->convertToWorldSpace(engine::Vec2(2, 2));
  harness.tap(onButton.x, onButton.y);
  EXPECT_EQ(closes, 1);
  harness.tap(onButton.x - 10, onButton.y - 10);
  EXPECT_EQ(closes, 1);
}

TEST(PlaceholderManifest, RefusesWhatWouldBreakTheAssets) {
  // The last two rows, which carry no note, are a folder that climbs out of the asset root and an
  // entry keyword the parser does not accept.
  const char* bad[] = {
      "picture Pic a.png 10 10\n",                          // undeclared folder
      "folder Pic\npicture Pic a.png 0 10\n",               // zero size
      "folder Pic\npicture Pic a.png 9000 10\n",            // beyond the decoder's limit
      "folder Pic\npicture Pic a.gif 10 10\n",              // not a PNG or JPEG
      "folder Pic\npicture Pic ../a.png 10 10\n",           // a path, not a name
      "folder Pic\nfolder Pic/X\npicture Pic a.png 1 1\npicture Pic/X a.png 1 1\n",  // shadowed
      "folder Pic\nfont Pic n.fnt 40\npicture Pic n_0.png 1 1\n",                    // clashes with a page
      "folder Pic\nparticle Pic p.plist lifespan=1 max=5 texture=none.png\n",        // unknown texture
      "folder ../up\n",
      "folder Pic\nsprite Pic a.png 1 1\n",
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    std::istringstream in(text);
    // Each text gets its own manifest, so entries taken in before one refusal cannot affect the
    // next text.
    placeholders::Manifest manifest;
    std::string error;
    EXPECT_FALSE(placeholders::parseManifest(in, manifest, error));
    // The message has to mention a line, so that whoever edits the manifest can find the bad
    // entry.
    EXPECT_NE(error.find("line"), std::string::npos);
  }
  // A # at the start of a line makes it a comment, but one inside a file name belongs to the name
  // and must survive parsing.
  std::istringstream good("# a comment\nfolder Pic\npicture Pic num_note_1#--.png 36 48\n");
  placeholders::Manifest manifest;
  std::string error;
  ASSERT_TRUE(placeholders::parseManifest(good, manifest, error)) << error;
  ASSERT_EQ(manifest.entries.size(), 1u);
  EXPECT_EQ(manifest.entries[0].name, "num_note_1#--.png");
}

}  // namespace
