#pragma once

#include <string>

// The one way the app reaches its Java host for navigation, sharing,
// analytics, toasts, the privacy agreement, end-of-flow notices and the host's
// settings. Every host call looks the method up anew (nothing is cached), and
// a host without the method turns the operation into a no-op or the getter's
// default; the caller is never told. Engine thread only; no lock.
class PlatformUtils {
 public:
  // The host class of every static method the library calls (the voice engine
  // and the request layer use it too).
  static constexpr const char* kHostClass = "com/oakenstage/jni/JniHelper";

  static PlatformUtils* getInstance();

  // Navigation, notices and analytics, in slot order.
  virtual void transToLessonHall(int page);
  virtual void transToSetting();
  virtual void transToSongLib();
  virtual void transToShop();
  virtual void transToShortLink(const std::string& link);
  virtual void transToLogin();
  virtual void transToShareApp(const std::string& link, const std::string& second,
                               const std::string& message, const std::string& title,
                               const std::string& pictureUrl);
  virtual void onUmengEvent(const std::string& name, const std::string& value);
  virtual void onSongLibPlayEnd();
  virtual void showToast(const std::string& text);
  virtual void handleSimpleRecommendPW(const std::string& kind, int id);
  virtual void cancelSimpleRecommendPW();
  virtual void hideLoadingHolder();
  virtual void handleAgreement(bool show);
  virtual void onBoutiqueCourseEnd();
  virtual void onSongChallengeSummaryEnd();
  virtual void appClose();
  virtual void onGuideStart(const std::string& video, const std::string& image,
                            const std::string& title, const std::string& detail);
  // No host call: favourites are the service's business.
  virtual void postFavor(int songId, int on);

  // Settings and configuration getters, in slot order. Each asks the host
  // afresh, so a change made in the host's settings page shows at once.
  virtual bool getIsConfigSynced();
  virtual bool getIsInReview();
  virtual std::string getAdTipsLoading();
  virtual std::string getSystemAds();
  virtual int getUserId();
  virtual std::string getSystemConfigTips();
  virtual std::string getConfigGuide();
  virtual int homePageType();
  virtual void setHomePageType(int type);
  virtual bool isNoviceNo();
  virtual bool isSkillOn();
  virtual int getCurrentTimbre();
  virtual int getCurrentTuning();
  virtual std::string getSongConfDefault();
  virtual int getUserCoin();
  virtual void setUserCoin(int coins);
  virtual int getLoginUserPortrait();
  virtual std::string getLoginUserNickname();

  // The host's unsafe top/bottom height in device pixels (host method
  // "getEdgeTB"); 0 when the host lacks it.
  float getUnsafeHeight();
  // The edge inset in design units, stored once at launch. getEdgeTB reads the
  // stored value and never calls the host.
  void setEdgeTB(float inset);
  float getEdgeTB() const;

  // Never reached while getIsConfigSynced answers true; kept as a no-op so the
  // homes' call has somewhere to go.
  void startConfigSynced();

  // Clears the stored inset, as at process start.
  void resetForTests();

 protected:
  PlatformUtils() = default;
  // Never destroyed: it lives for the process.
  virtual ~PlatformUtils() = default;

 private:
  float edgeTB_ = 0.0f;
};
