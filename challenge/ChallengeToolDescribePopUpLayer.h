#pragma once

#include <string>

#include "challenge/ChallengePopUpLayer.h"

namespace engine {
class RefArray;
}

// Explains the props of the next run: one row per prop with its picture,
// name and description. Only the close button ends it.
class ChallengeToolDescribePopUpLayer : public ChallengePopUpLayer {
 public:
  static constexpr const char* kTitle = "icon_popup_title_tools.png";
  static constexpr engine::Size kSize{560, 720};
  static constexpr int kTag = 3001;  // also its z-order on the song page
  // Each row's own picture until its download arrives, and if it fails: by
  // row index, not by the prop's kind.
  static constexpr const char* kLocalPictures[] = {
      "icon_challenge_tools_heartshield.png",
      "icon_challenge_tools_comboshield.png",
      "icon_challenge_tools_combobonus.png",
      "icon_challenge_tools_time.png",
  };
  static constexpr float kRowHeight = 112;
  static constexpr float kFirstRowDrop = 120;  // below the panel's top edge
  static constexpr float kDetailDrop = 48;     // below its row's name

  // `props` (of ChallengePropData) is only read; null counts as none.
  static ChallengeToolDescribePopUpLayer* createLayerWithProps(const std::string& title, const engine::Size& size,
                                                               engine::RefArray* props);
  ~ChallengeToolDescribePopUpLayer() override;

  // The local picture of a row; rows past the fourth keep the last one.
  static const char* localPictureForRow(long row);

  engine::RefArray* getNameArr() const { return nameArr; }

 private:
  ChallengeToolDescribePopUpLayer() = default;
  void takeProps(const engine::RefArray* props);
  void addContents();

  // Parallel arrays of engine::RefString, owned: element i of each is row i.
  engine::RefArray* iconArr = nullptr;
  engine::RefArray* nameArr = nullptr;
  engine::RefArray* detailArr = nullptr;
};
