#pragma once

#include <cstdint>
#include <string>

// The host's callbacks as plain C++: the exported natives (HostCallbacksJni.cpp)
// convert their JNI arguments into these records and call the functions
// below, which unit tests call directly. Every text is already UTF-8 (a null
// Java string arrives as "").

// A service answer. The handle is the value the library gave the host with
// the request; it comes back from outside and is only ever looked up, never
// turned into a pointer.
struct RequestAnswer {
  int64_t handle = 0;
  int64_t requestId = 0;
  std::string url;
  std::string tag;
  std::string body;  // success answers only
  bool flag = false;
};

// A part of a song picked in the host, argument by argument.
struct SongPartPick {
  int mode = 0;
  int64_t part = 0;
  std::string partText1;
  std::string partText2;
  std::string partText3;
  std::string digitalAudio;
  int64_t puId = 0;
  int64_t boutiqueCourseId = 0;
  std::string name;
  std::string segment;
  int versionCode = 0;
};

// A song picked in the host's library, argument by argument. The unread
// arguments are kept so their positions can be checked against the host.
struct SongLibPick {
  int64_t idSong = 0;
  std::string digitalAudio;
  int64_t puId = 0;
  int64_t boutiqueCourseId = 0;
  float unusedFloat = 0.0f;
  int favorite = 0;
  int unused1 = 0;
  int unused2 = 0;
  int unused3 = 0;
  int unused4 = 0;
  std::string name;
  std::string subName;
  std::string videoLink;
  std::string segment;
  std::string unusedText;
  std::string groupingTags;
  int versionCode = 0;
  int challenge = 0;
  int difficulty = 0;
};

// Where the callbacks' work goes. The request layer and the home routing
// take the callbacks over as they are built; until then a sink installed here
// receives them (tests, the desktop integration run).
class HostCallbackSink {
 public:
  virtual ~HostCallbackSink() = default;
  virtual void onRequestSuccess(const RequestAnswer& /*answer*/) {}
  virtual void onRequestFailed(const RequestAnswer& /*answer*/) {}
  virtual void onAgreementConfirm() {}
  virtual void onSongPartSelected(const SongPartPick& /*pick*/) {}
  virtual void onSongLibSelected(const SongLibPick& /*pick*/) {}
  virtual void onSettingEnd() {}
  virtual void showSkillLoading() {}
  virtual void onSystemConfigLoaded() {}
  virtual void onVideoGuideComplete() {}
  virtual void onShareSuccess() {}
  virtual void onShareFail() {}
  virtual void onSongChallengeSummary() {}
};

struct SongSelection;

class HostCallbacks {
 public:
  // Notifications the share callbacks post, with no object.
  static constexpr const char* kShareSuccess = "onShareSuccess";
  static constexpr const char* kShareFail = "onShareFail";

  // What the two song-selection callbacks write into a home's selection.
  static void fillSelection(SongSelection& selection, const SongPartPick& pick);
  static void fillSelection(SongSelection& selection, const SongLibPick& pick);

  static void onRequestSuccess(const RequestAnswer& answer);
  static void onRequestFailed(const RequestAnswer& answer);
  static void onAgreementConfirm();
  static void onSongPartSelected(const SongPartPick& pick);
  static void onSongLibSelected(const SongLibPick& pick);
  static void onSettingEnd();
  static void showSkillLoading();
  static void onSystemConfigLoaded();
  static void onVideoGuideComplete();
  static void onShareSuccess();
  static void onShareFail();
  static void onSongChallengeSummary();

  // Not owned; null (the default) drops the callbacks after their log line.
  static void setSink(HostCallbackSink* sink);
  static HostCallbackSink* sink();
};
