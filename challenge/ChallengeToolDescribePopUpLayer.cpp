/*
 * Turns a list of props into rows of picture, name and description on a pop-up panel. takeProps
 * first copies what it needs from each prop into three parallel string arrays, and addContents
 * then draws from those arrays alone, so the props are not needed afterwards. Row i is element i
 * of all three arrays, which is why an element must be added to all of them or to none.
 */
#include "challenge/ChallengeToolDescribePopUpLayer.h"

#include <algorithm>
#include <iterator>

#include "app/ServiceSettings.h"
#include "app/SpriteWeb.h"
#include "challenge/ChallengePropData.h"
#include "engine/base/Log.h"
#include "engine/base/RefArray.h"
#include "engine/base/RefString.h"
#include "engine/base/Value.h"
#include "engine/render/Label.h"
#include "engine/render/NineSliceSprite.h"

namespace {

constexpr float kPictureX = 48;
constexpr float kTextXWithPictures = 152;
constexpr float kTextXWithoutPictures = 48;
constexpr float kNameFontSize = 28;
constexpr float kDetailFontSize = 24;
constexpr uint8_t kDetailAlpha = 153;
// The placeholder shows as a square of this side until the download replaces it.
constexpr float kPictureSide = 80;
constexpr const char* kPictureSize = "120x120";

}  // namespace

ChallengeToolDescribePopUpLayer* ChallengeToolDescribePopUpLayer::createLayerWithProps(const std::string& title,
                                                                                       const engine::Size& size,
                                                                                       engine::RefArray* props) {
  return createWithFrame(new ChallengeToolDescribePopUpLayer, title, size,
                         [props](ChallengeToolDescribePopUpLayer* built) {
                           built->takeProps(props);
                           built->addContents();
                         });
}

void ChallengeToolDescribePopUpLayer::takeProps(const engine::RefArray* props) {
  // Made with new: the dialog holds the one reference, released with it.
  iconArr = new engine::RefArray;
  nameArr = new engine::RefArray;
  detailArr = new engine::RefArray;
  // Null props leave three empty arrays rather than null ones, so addContents runs its loops zero
  // times.
  if (!props) return;
  for (engine::Ref* element : *props) {
    const auto* prop = dynamic_cast<const ChallengePropData*>(element);
    if (!prop) {
      engine::log("ChallengeToolDescribePopUpLayer: an element that is no prop, skipped");
      // Skipped before any of the three pushes, so the arrays stay the same length and later props
      // move up a row.
      continue;
    }
    // The picture number is kept as text so that all three arrays hold the same element type;
    // addContents reads it back with leadingInt.
    iconArr->pushBack(engine::RefString::create(std::to_string(prop->icon)));
    nameArr->pushBack(engine::RefString::create(prop->title));
    detailArr->pushBack(engine::RefString::create(prop->detail));
  }
}

ChallengeToolDescribePopUpLayer::~ChallengeToolDescribePopUpLayer() {
  // These are null if the dialog is destroyed before takeProps has run.
  if (iconArr) iconArr->release();
  if (nameArr) nameArr->release();
  if (detailArr) detailArr->release();
}

const char* ChallengeToolDescribePopUpLayer::localPictureForRow(long row) {
  constexpr long last = static_cast<long>(std::size(kLocalPictures)) - 1;
  // Clamping keeps the index inside the table: row 7 gives the last picture, index 3, and a
  // negative row gives the first.
  return kLocalPictures[std::clamp(row, 0L, last)];
}

void ChallengeToolDescribePopUpLayer::addContents() {
  const float top = panelSize.height - kFirstRowDrop;
  // With a 720-high panel the first row's top is at 720 - 120 = 600, the second at 488 and the
  // fifth at 152.
  auto rowTop = [top](long i) { return top - kRowHeight * static_cast<float>(i); };

  for (long i = 0; i < iconArr->size(); ++i) {
    const char* local = localPictureForRow(i);
    SpriteWeb* picture = SpriteWeb::spriteWithFile(local);
    if (!picture) {
      engine::log("ChallengeToolDescribePopUpLayer: no picture %s, row %ld without one", local, i);
      // Only the picture is left out: the name and description loops below still fill this row, at
      // the same x as the others.
      continue;
    }
    const int attachment = engine::leadingInt(textAt(iconArr, i));
    // The bundled picture goes in along with the download address, so the row has something to
    // show while the download runs or if it fails.
    picture->setImageWith(ServiceSettings::attachmentUrl(attachment, kPictureSize), local, local);
    picture->setTextureRect(engine::Rect(0, 0, kPictureSide, kPictureSide));
    // Pictures and texts are both anchored at their top left, so giving them the same rowTop lines
    // up their upper edges.
    picture->setAnchorPoint(engine::Vec2(0, 1));
    picture->setPosition(kPictureX, rowTop(i));
    panel->addChild(picture);
  }

  const float textX = iconArr->empty() ? kTextXWithoutPictures : kTextXWithPictures;
  for (long i = 0; i < nameArr->size(); ++i) {
    addText(panel, textAt(nameArr, i), kNameFontSize, engine::Vec2(0, 1), engine::Vec2(textX, rowTop(i)));
  }
  // The description starts 48 below the name's top, so in a 720-high panel the first one is at 600
  // - 48 = 552.
  const float detailDrop = nameArr->empty() ? 0 : kDetailDrop;
  for (long i = 0; i < detailArr->size(); ++i) {
    // No wrapping width: a description keeps the lines it holds.
    engine::Label* detail = addText(panel, textAt(detailArr, i), kDetailFontSize, engine::Vec2(0, 1),
                                    engine::Vec2(textX, rowTop(i) - detailDrop));
    // The usual text colour at 153 of 255, or 60 percent opacity, which sets the description apart
    // from the name.
    detail->setTextColor(engine::Color4B(kTextColor.r, kTextColor.g, kTextColor.b, kDetailAlpha));
  }
}
