#pragma once

#include <cstdint>
#include <string>

#include <rapidjson/document.h>

#include "app/PFHTTPRequest.h"
#include "app/PFHTTPRequestDelegate.h"
#include "engine/base/RefArray.h"

class ChallengePropData;
class DataChallengeSummary;
class RankChallengeBook;

// The three listener interfaces of the challenge client. Calls come on the
// engine thread from the answer handlers, only while the listener is set.
// Arrays handed over are autoreleased and never null: a listener retains what
// it keeps. A listener that is destroyed while still set is cleared (the
// destructors below), so no answer reaches a freed listener.

// The play scene: info, enter, finish, fail and revive.
class ChallengeManagerDelegate {
 public:
  virtual void getChallengeInfoSuc(int ticket, int ticketTotal, engine::RefArray* rank,
                                   engine::RefArray* aroundRank) = 0;
  virtual void getChallengeInfoFailed() = 0;
  virtual void startChallengeSuc() = 0;
  virtual void startChallengeFailed() = 0;
  virtual void finishChallengeSuc(int curRank, bool newRecord, int improveRank, engine::RefArray* rank,
                                  engine::RefArray* tasks, engine::RefArray* rewards) = 0;
  virtual void finishChallengeFailed() = 0;
  virtual void failChallengeSuc(RankChallengeBook* closeToRank, int improveRank, bool newRecord,
                                engine::RefArray* tasks, engine::RefArray* rewards) = 0;
  virtual void failChallengeFailed() = 0;
  virtual void resurgenceChallengeSuc() = 0;
  virtual void resurgenceChallengeFailed() = 0;

 protected:
  ~ChallengeManagerDelegate();
};

// The challenge home: the period summary.
class ChallengeSummaryDelegate {
 public:
  virtual void getChallengeSummarySuc() = 0;
  virtual void getChallengeSummaryFailed() = 0;

 protected:
  ~ChallengeSummaryDelegate();
};

// The challenge home and the play scene: sign-in and share rewards.
class ChallengeRewardDelegate {
 public:
  virtual void postChallengeRewardSuc(int rewardTicket) = 0;

 protected:
  ~ChallengeRewardDelegate();
};

// The process-wide client and state holder of the ranked song challenge: the
// only object that talks to the service's challenge endpoints. Its state is
// public because the play scene, the note lane, the song page, the dialogs and
// the challenge home read and write it directly. Engine thread only.
class ChallengeManager : public PFHTTPRequestDelegate {
 public:
  static constexpr int32_t kLifeShieldCharges = 2;
  static constexpr int32_t kComboShieldCharges = 5;

  ChallengeManagerDelegate* delegate = nullptr;
  ChallengeSummaryDelegate* delegateSummary = nullptr;
  ChallengeRewardDelegate* delegateReward = nullptr;
  int32_t songId = 0;
  int32_t ticket = 0;
  int32_t ticketTotal = 3;
  int32_t cost = 0;
  int32_t challengeId = 0;
  int32_t lastScore = 0;
  int32_t resurgenceCost = 0;
  bool resurgenceEnable = true;
  engine::RefArray* props = nullptr;  // of ChallengePropData; owned, never null once created
  bool lifeShieldOn = false;
  int32_t lifeShieldCount = 0;
  bool comboShieldOn = false;
  int32_t comboShieldCount = 0;
  bool comboBonusOn = false;
  float comboBonusRatio = 1.3f;
  bool timePropOn = false;
  float timePropRatio = 0.75f;
  engine::RefArray* recordArr = nullptr;  // of engine::RefString "id:score"; owned; null until loaded
  // The user whose stored queue recordArr is: saved under that user's key and
  // uploaded with that user's id, whoever is logged in meanwhile.
  int32_t recordOwner = -1;
  DataChallengeSummary* summary = nullptr;  // owned; replace it through setSummary
  PFHTTPRequest* infoRequest = nullptr;
  PFHTTPRequest* enterRequest = nullptr;
  PFHTTPRequest* finishRequest = nullptr;
  PFHTTPRequest* failRequest = nullptr;
  PFHTTPRequest* resurgenceRequest = nullptr;
  PFHTTPRequest* uploadRequest = nullptr;
  PFHTTPRequest* summaryRequest = nullptr;
  PFHTTPRequest* rewardRequest = nullptr;

  // Creates the manager at the first call; creation loads the current user's
  // unsent results and sends the first at once.
  static ChallengeManager* getInstance();
  // Forgets the instance as if the process ended (its requests detached), so
  // the next getInstance starts afresh, reading the stored queue again.
  static void resetForTests();

  void setDelegate(ChallengeManagerDelegate* listener) { delegate = listener; }
  void setDelegateSummary(ChallengeSummaryDelegate* listener) { delegateSummary = listener; }
  void setDelegateReward(ChallengeRewardDelegate* listener) { delegateReward = listener; }
  // Clear the listener only when it is still the given one.
  void clearDelegate(ChallengeManagerDelegate* listener);
  void clearDelegateSummary(ChallengeSummaryDelegate* listener);
  void clearDelegateReward(ChallengeRewardDelegate* listener);
  // Holds the given summary (or none), releasing the previous one.
  void setSummary(DataChallengeSummary* period);

  bool isPropOnWith(const ChallengePropData* prop) const;
  void turnOnProp(const ChallengePropData* prop);
  void turnOffProp(const ChallengePropData* prop);
  void turnOffAllTools();
  // Coins for the switched-on props the user owns none of.
  int totalCostOfTools() const;

  void getSongChallengeInfo();
  void getSongChallengeSummary();
  // Drops the summary request on its way: its answer changes nothing.
  void cancelSongChallengeSummary();
  void startChallenge();
  void finishChallenge(int score);
  void failChallenge(int score);
  void resurgenceChallenge();
  void postSongChallengeReward(const std::string& type);
  void uploadChallenge(int challengeIdToSend, int score);

  void pfRequestDidFinished(PFHTTPRequestImpl* request, const rapidjson::Document& document,
                            const std::string& url) override;
  void pfRequestDidFailed(PFHTTPRequestImpl* request, const std::string& url) override;

  void checkChallengeData();
  void checkChallengeRecordArr();
  void dealChallenge(int challengeIdTaken);
  void saveChallengeRecordArr();
  void setPracticeStarWith(const std::string& songKey, int segment, int stars);
  int getPracticeStarWith(const std::string& songKey, int segment);

  // The instance if one has been created, without creating it.
  static ChallengeManager* existingInstance();

 private:
  ChallengeManager();
  ~ChallengeManager() override;

  void send(PFHTTPRequest*& slot, const std::string& tag, const std::string& url, const std::string* body);

  void applyInfo(const rapidjson::Document& answer);
  void applySummary(const rapidjson::Document& answer);
  void applyEnter(const rapidjson::Document& answer);
  void applyFinish(const rapidjson::Document& answer);
  void applyFail(const rapidjson::Document& answer);
  void applyResurgence(const rapidjson::Document& answer);
  void applyReward(const rapidjson::Document& answer);
  void applyUpload(const std::string& tag, const rapidjson::Document& answer, bool succeeded);
  void handleFailure(const std::string& tag);

  void loadQueue(int32_t user);
  void queueFailedFinish();
  // Removes the first queued record of that run from the owner's queue and
  // stores that queue.
  void removeRecord(int32_t owner, int32_t challengeIdTaken);

  // The user the upload on the way was queued by.
  int32_t uploadOwner_ = -1;
  // The run the finish on the way reports: a failed finish is queued for
  // the user who played it, whoever is logged in when the failure comes.
  int32_t finishUser_ = -1;
  int32_t finishChallengeId_ = 0;
};
