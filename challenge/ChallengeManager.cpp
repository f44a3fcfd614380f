/*
 * Runs song challenges against the service and holds their state: tickets, costs, prop switches
 * and the period summary. Requests go out through send, with a slot for each kind;
 * pfRequestDidFinished routes an answer by its tag to a method that updates the state and tells
 * the listener, if one is set. Failures meet in handleFailure. A finish that fails joins a queue
 * stored per user, and checkChallengeRecordArr uploads from its front, one record at a time.
 * songId and challengeId have to be current before the requests that send them.
 */
#include "challenge/ChallengeManager.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "app/PlatformUtils.h"
#include "app/ServiceSettings.h"
#include "challenge/ChallengeAnswers.h"
#include "challenge/ChallengePropData.h"
#include "challenge/ChallengeQueue.h"
#include "challenge/ChallengeRequests.h"
#include "challenge/DataChallengeSummary.h"
#include "challenge/JsonMember.h"
#include "challenge/RankChallengeBook.h"
#include "engine/base/Log.h"
#include "engine/base/RefString.h"
#include "engine/base/Value.h"
#include "engine/services/KeyValueStore.h"

namespace {

ChallengeManager* gInstance = nullptr;

// Prop kinds by key: which switch a prop turns and how many charges it brings.
struct PropKind {
  const char* key;
  // Pointers to members, so one table serves isPropOnWith, turnOnProp, turnOffProp and
  // turnOffAllTools without a branch for each key.
  bool ChallengeManager::*flag;
  int32_t ChallengeManager::*charges;  // null for props without charges
  int32_t chargesWhenOn;
};
constexpr PropKind kPropKinds[] = {
    {"key1", &ChallengeManager::lifeShieldOn, &ChallengeManager::lifeShieldCount,
     ChallengeManager::kLifeShieldCharges},
    {"key2", &ChallengeManager::comboShieldOn, &ChallengeManager::comboShieldCount,
     ChallengeManager::kComboShieldCharges},
    {"key3", &ChallengeManager::comboBonusOn, nullptr, 0},
    {"key4", &ChallengeManager::timePropOn, nullptr, 0},
};

// A null prop is logged and an unknown key passes silently, but both return null. Callers read
// that as a prop that is off and cannot be switched.
const PropKind* kindOf(const ChallengePropData* prop) {
  if (!prop) {
    engine::log("ChallengeManager: null prop");
    return nullptr;
  }
  for (const PropKind& kind : kPropKinds) {
    if (prop->key == kind.key) return &kind;
  }
  return nullptr;
}

// Saturates instead of wrapping: 3,000,000,000 becomes 2,147,483,647.
int32_t clampToInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

int32_t currentUserId() { return PlatformUtils::getInstance()->getUserId(); }

engine::KeyValueStore& store() { return engine::KeyValueStore::instance(); }

// A new array handed to a listener: it lives to the end of the frame unless
// the listener retains it.
engine::RefArray* handOver(engine::RefArray* array) {
  array->autorelease();
  return array;
}

}  // namespace

// Looks the manager up without creating it. getInstance here could build a new manager, load the
// queue and start an upload just because a listener was being destroyed. The other two listener
// destructors follow the same rule.
ChallengeManagerDelegate::~ChallengeManagerDelegate() {
  if (ChallengeManager* manager = ChallengeManager::existingInstance()) manager->clearDelegate(this);
}

ChallengeSummaryDelegate::~ChallengeSummaryDelegate() {
  if (ChallengeManager* manager = ChallengeManager::existingInstance()) manager->clearDelegateSummary(this);
}

ChallengeRewardDelegate::~ChallengeRewardDelegate() {
  if (ChallengeManager* manager = ChallengeManager::existingInstance()) manager->clearDelegateReward(this);
}

ChallengeManager* ChallengeManager::getInstance() {
  if (gInstance) return gInstance;
  // Published before the queue is loaded: the first upload may fail inside
  // its own start and reach code that asks for the instance.
  gInstance = new ChallengeManager;
  // Loads the current user's stored queue and sends its first record, so the first call to
  // getInstance can already cause network traffic.
  gInstance->checkChallengeData();
  return gInstance;
}

ChallengeManager* ChallengeManager::existingInstance() { return gInstance; }

void ChallengeManager::resetForTests() {
  ChallengeManager* old = gInstance;
  // Cleared before the delete, so code that runs during destruction and calls existingInstance
  // gets null, not a half-destroyed object.
  gInstance = nullptr;
  delete old;
}

ChallengeManager::ChallengeManager() : props(new engine::RefArray) {}

ChallengeManager::~ChallengeManager() {
  // Every request is detached before the held objects go, since each was started with this manager
  // as its receiver and a late answer must not reach it.
  for (PFHTTPRequest** slot : {&infoRequest, &enterRequest, &finishRequest, &failRequest, &resurgenceRequest,
                               &uploadRequest, &summaryRequest, &rewardRequest}) {
    PFHTTPRequest::retire(*slot);
  }
  engine::releaseHeld(props);
  engine::releaseHeld(recordArr);
  engine::releaseHeld(summary);
}

void ChallengeManager::clearDelegate(ChallengeManagerDelegate* listener) {
  // Compared first because a newer listener may have taken the place: destroying the old screen
  // must not disconnect the new one.
  if (delegate == listener) delegate = nullptr;
}

void ChallengeManager::clearDelegateSummary(ChallengeSummaryDelegate* listener) {
  if (delegateSummary == listener) delegateSummary = nullptr;
}

void ChallengeManager::clearDelegateReward(ChallengeRewardDelegate* listener) {
  if (delegateReward == listener) delegateReward = nullptr;
}

// Takes its own reference, so the caller still has to release the one it holds. Passing the period
// already held changes nothing.
void ChallengeManager::setSummary(DataChallengeSummary* period) {
  if (period == summary) return;
  if (period) period->retain();
  engine::releaseHeld(summary);
  summary = period;
}

// ---- props

bool ChallengeManager::isPropOnWith(const ChallengePropData* prop) const {
  const PropKind* kind = kindOf(prop);
  return kind && this->*(kind->flag);
}

void ChallengeManager::turnOnProp(const ChallengePropData* prop) {
  const PropKind* kind = kindOf(prop);
  if (!kind) return;
  this->*(kind->flag) = true;
  // Sets the full number of charges and does not add to what is left, so turning a prop on twice
  // gives the same count as once.
  if (kind->charges) this->*(kind->charges) = kind->chargesWhenOn;
}

void ChallengeManager::turnOffProp(const ChallengePropData* prop) {
  const PropKind* kind = kindOf(prop);
  if (!kind) return;
  this->*(kind->flag) = false;
  if (kind->charges) this->*(kind->charges) = 0;
}

void ChallengeManager::turnOffAllTools() {
  for (const PropKind& kind : kPropKinds) {
    this->*(kind.flag) = false;
    if (kind.charges) this->*(kind.charges) = 0;
  }
}

// The price of the switched-on props the user has none of. With one at price 30 and count 0, and
// another at price 50 and count 2, the result is 30, because the second is taken from stock. The
// sum is kept in 64 bits and clamped at the end.
int ChallengeManager::totalCostOfTools() const {
  if (!props) return 0;
  int64_t total = 0;
  for (engine::Ref* object : *props) {
    const auto* prop = static_cast<const ChallengePropData*>(object);
    if (isPropOnWith(prop) && prop->count <= 0) total += prop->price;
  }
  return clampToInt32(total);
}

// ---- requests

void ChallengeManager::send(PFHTTPRequest*& slot, const std::string& tag, const std::string& url,
                            const std::string* body) {
  // The previous request of this kind is detached, so its answer is dropped.
  PFHTTPRequest::retire(slot);
  auto* request = new PFHTTPRequest(this, tag);
  // The slot is filled before the start so that a nested send or cancel finds this request and can
  // retire it.
  slot = request;
  // Starting may report a failure at once, and a listener may then send this
  // kind again and retire `request`: nothing touches it after the start.
  if (body) {
    // Posts get a time limit, and gets a cache lifetime along with the default cache policy.
    request->setRequestTimeOut(challenge::kTimeOutSeconds);
    request->startPostRequest(url, *body);
  } else {
    request->setRequestCacheSeconds(challenge::kCacheSeconds);
    request->startGetRequest(url, PFRequestCachePolicyDefault);
  }
}

void ChallengeManager::getSongChallengeInfo() {
  send(infoRequest, challenge::kTagInfo, challenge::infoUrl(ServiceSettings::baseAddress(), songId), nullptr);
}

void ChallengeManager::getSongChallengeSummary() {
  send(summaryRequest, challenge::kTagSummary, challenge::summaryUrl(ServiceSettings::baseAddress()), nullptr);
}

// Drops the answer still on its way; a summary loaded earlier stays held.
void ChallengeManager::cancelSongChallengeSummary() { PFHTTPRequest::retire(summaryRequest); }

void ChallengeManager::startChallenge() {
  std::vector<int32_t> propIds;
  if (props) {
    for (engine::Ref* object : *props) {
      const auto* prop = static_cast<const ChallengePropData*>(object);
      // Lists every prop that is on, whether owned or paid for now; the cost in the body is what
      // tells them apart.
      if (isPropOnWith(prop)) propIds.push_back(prop->id);
    }
  }
  // A ticket covers the entry. With no ticket, cost 20 and tools worth 30, the body carries 50;
  // with one ticket it carries 30.
  const int64_t entry = ticket < 1 ? cost : 0;
  // Until a summary has been loaded there is no period id, and enterBody gets an empty optional in
  // its place.
  const std::string body = challenge::enterBody(summary ? std::optional<int32_t>(summary->id) : std::nullopt, propIds,
                                                currentUserId(), songId, clampToInt32(totalCostOfTools() + entry));
  send(enterRequest, challenge::kTagEnter, challenge::postUrl(ServiceSettings::baseAddress(), challenge::kPathEnter),
       &body);
}

void ChallengeManager::finishChallenge(int score) {
  // The score, user and challenge id are saved before the send, because the request may fail
  // inside its own start and queueFailedFinish builds the record from them. The user or
  // challengeId may also have changed by the time a later failure arrives.
  lastScore = score;
  finishUser_ = currentUserId();
  finishChallengeId_ = challengeId;
  const std::string body = challenge::scoreBody(finishUser_, challengeId, score);
  send(finishRequest, challenge::kTagFinish,
       challenge::postUrl(ServiceSettings::baseAddress(), challenge::kPathFinish), &body);
}

// Unlike a finish, a failed run whose request fails is not queued; the listener is told and the
// score is not sent again.
void ChallengeManager::failChallenge(int score) {
  const std::string body = challenge::scoreBody(currentUserId(), challengeId, score);
  send(failRequest, challenge::kTagFail, challenge::postUrl(ServiceSettings::baseAddress(), challenge::kPathFail),
       &body);
}

void ChallengeManager::resurgenceChallenge() {
  // Sends the price last received from the service, which applyEnter and applyResurgence keep up
  // to date.
  const std::string body = challenge::resurgenceBody(currentUserId(), challengeId, resurgenceCost);
  send(resurgenceRequest, challenge::kTagResurgence,
       challenge::postUrl(ServiceSettings::baseAddress(), challenge::kPathResurgence), &body);
}

void ChallengeManager::postSongChallengeReward(const std::string& type) {
  const std::string body = challenge::rewardBody(type);
  send(rewardRequest, challenge::kTagReward,
       challenge::postUrl(ServiceSettings::baseAddress(), challenge::kPathReward), &body);
}

void ChallengeManager::uploadChallenge(int challengeIdToSend, int score) {
  // A queued result goes out under the user who queued it.
  uploadOwner_ = recordOwner;
  const std::string body = challenge::scoreBody(recordOwner, challengeIdToSend, score);
  // Uses the same service path as a finish but a tag that carries the challenge id, so the answer
  // goes to applyUpload, which reads the id back from the tag.
  send(uploadRequest, challenge::uploadTag(challengeIdToSend),
       challenge::postUrl(ServiceSettings::baseAddress(), challenge::kPathFinish), &body);
}

// ---- answers

void ChallengeManager::pfRequestDidFinished(PFHTTPRequestImpl* request, const rapidjson::Document& document,
                                            const std::string& url) {
  (void)url;
  if (!request) return;
  // A handler may replace (and so free) this very request; everything needed
  // from it is copied first.
  const std::string tag = request->getTag();
  if (request->answerFlag) return;
  if (!document.IsObject()) {
    // An answer that is not an object counts as a failed request. For an upload this means
    // applyUpload is not reached, and the record stays in the queue.
    handleFailure(tag);
    return;
  }
  const bool succeeded = challenge::isCleanZeroErrorCode(document);

  using Apply = void (ChallengeManager::*)(const rapidjson::Document&);
  struct Handler {
    const char* tag;
    Apply apply;
  };
  // Tags fixed at build time. Upload tags vary with the challenge id, so they match no row and
  // fall through to applyUpload after the loop.
  static constexpr Handler kHandlers[] = {
      {challenge::kTagInfo, &ChallengeManager::applyInfo},
      {challenge::kTagSummary, &ChallengeManager::applySummary},
      {challenge::kTagEnter, &ChallengeManager::applyEnter},
      {challenge::kTagFinish, &ChallengeManager::applyFinish},
      {challenge::kTagFail, &ChallengeManager::applyFail},
      {challenge::kTagResurgence, &ChallengeManager::applyResurgence},
      {challenge::kTagReward, &ChallengeManager::applyReward},
  };
  for (const Handler& handler : kHandlers) {
    if (tag != handler.tag) continue;
    if (succeeded) {
      (this->*handler.apply)(document);
    } else {
      // An error reported by the service takes the same path as a lost connection, so a finish the
      // service refuses is queued as well. If its upload is refused too, applyUpload removes it.
      handleFailure(tag);
    }
    return;
  }
  applyUpload(tag, document, succeeded);
}

void ChallengeManager::pfRequestDidFailed(PFHTTPRequestImpl* request, const std::string& url) {
  (void)url;
  if (!request) return;
  handleFailure(request->getTag());
}

void ChallengeManager::handleFailure(const std::string& tag) {
  // The summary has a listener of its own and returns here, before the test for the main delegate.
  if (tag == challenge::kTagSummary) {
    if (delegateSummary) delegateSummary->getChallengeSummaryFailed();
    return;
  }
  // Stands before the delegate check so that a result is kept even when no screen is listening.
  if (tag == challenge::kTagFinish) queueFailedFinish();
  if (!delegate) return;
  if (tag == challenge::kTagInfo) {
    delegate->getChallengeInfoFailed();
  } else if (tag == challenge::kTagEnter) {
    delegate->startChallengeFailed();
  } else if (tag == challenge::kTagFinish) {
    delegate->finishChallengeFailed();
  } else if (tag == challenge::kTagFail) {
    delegate->failChallengeFailed();
  } else if (tag == challenge::kTagResurgence) {
    delegate->resurgenceChallengeFailed();
  }
  // Rewards and uploads fail silently.
}

void ChallengeManager::applyInfo(const rapidjson::Document& answer) {
  ticketTotal = challenge::readIntegerOrText(answer, "ticketTotal");
  ticket = challenge::readIntegerOrText(answer, "ticket");
  cost = challenge::readIntegerOrText(answer, "cost");
  engine::RefArray* rank = handOver(challenge::readRowList(answer, "rank"));
  engine::RefArray* aroundRank = handOver(challenge::readRowList(answer, "aroundRank"));
  engine::RefArray* offered = challenge::readPropList(answer, "props");
  if (!props) props = new engine::RefArray;
  // The array object stays and its contents are replaced. The switches live in the manager and go
  // by key, so a prop that was on stays on when the new list offers the same key.
  props->clear();
  props->pushBack(*offered);
  offered->release();
  if (delegate) delegate->getChallengeInfoSuc(ticket, ticketTotal, rank, aroundRank);
}

void ChallengeManager::applySummary(const rapidjson::Document& answer) {
  DataChallengeSummary* period = challenge::readSummary(answer);
  setSummary(period);
  // The new summary has two references after setSummary, the creator's and the manager's. Dropping
  // the first leaves the manager as the holder.
  period->release();
  if (delegateSummary) delegateSummary->getChallengeSummarySuc();
}

void ChallengeManager::applyEnter(const rapidjson::Document& answer) {
  challengeId = challenge::readNumber(answer, "id", challengeId);
  // When the price is present it also decides whether revival is offered: 5 enables it and 0
  // disables it. When it is absent, both fields keep their values.
  if (challenge::hasMember(answer, "resurgenceCost")) {
    resurgenceCost = challenge::readNumber(answer, "resurgenceCost", resurgenceCost);
    resurgenceEnable = resurgenceCost > 0;
  }
  // Tickets and stock are counted down locally to match the entry just made, without another info
  // request. Neither goes below zero.
  if (ticket > 0) --ticket;
  if (props) {
    for (engine::Ref* object : *props) {
      auto* prop = static_cast<ChallengePropData*>(object);
      // Takes one from stock for each prop in use: a count of 2 becomes 1. A count of 0 stays,
      // since totalCostOfTools had put that prop's price into the request. The switches remain on.
      if (isPropOnWith(prop) && prop->count > 0) --prop->count;
    }
  }
  cost = challenge::readNumber(answer, "nextCost", cost);
  if (delegate) delegate->startChallengeSuc();
}

namespace {

struct RewardTips {
  engine::RefArray* tasks;
  engine::RefArray* rewards;
};

// Both arrays exist even when the answer has no tips, so listeners get empty lists and not null.
RewardTips readRewardTips(const rapidjson::Value& answer) {
  const rapidjson::Value& tips = challenge::objectMember(answer, "rewardTips");
  return {handOver(challenge::readTextList(tips, "tasks")), handOver(challenge::readTextList(tips, "rewards"))};
}

}  // namespace

void ChallengeManager::applyFinish(const rapidjson::Document& answer) {
  // Missing numbers read as 0 and a missing flag as false, so the listener is still called when
  // the answer is sparse.
  const int curRank = challenge::readNumber(answer, "curRank", 0);
  const int improveRank = challenge::readNumber(answer, "improveRank", 0);
  const bool newRecord = challenge::readFlag(answer, "newRecord", false);
  engine::RefArray* rank = handOver(challenge::readRowList(answer, "rank"));
  const RewardTips tips = readRewardTips(answer);
  if (delegate) delegate->finishChallengeSuc(curRank, newRecord, improveRank, rank, tips.tasks, tips.rewards);
}

void ChallengeManager::applyFail(const rapidjson::Document& answer) {
  const int improveRank = challenge::readNumber(answer, "improveRank", 0);
  const bool newRecord = challenge::readFlag(answer, "newRecord", false);
  RankChallengeBook* closeToRank = challenge::readCloseToRank(answer);
  // May be null when the answer names nobody above the user, and the listener then receives that
  // null.
  if (closeToRank) closeToRank->autorelease();
  const RewardTips tips = readRewardTips(answer);
  if (delegate) delegate->failChallengeSuc(closeToRank, improveRank, newRecord, tips.tasks, tips.rewards);
}

void ChallengeManager::applyResurgence(const rapidjson::Document& answer) {
  // Each value falls back to the one held, so an answer with just one of the two members changes
  // just that one.
  resurgenceEnable = challenge::readFlag(answer, "enable", resurgenceEnable);
  resurgenceCost = challenge::readNumber(answer, "nextCost", resurgenceCost);
  if (delegate) delegate->resurgenceChallengeSuc();
}

void ChallengeManager::applyReward(const rapidjson::Document& answer) {
  if (!challenge::hasMember(answer, "rewardTicket")) return;
  const int tickets = challenge::readNumber(answer, "rewardTicket", 0);
  // The listener hears of positive amounts alone. The ticket field is not raised here, so it
  // changes with the next info answer.
  if (tickets > 0 && delegateReward) delegateReward->postChallengeRewardSuc(tickets);
}

void ChallengeManager::applyUpload(const std::string& tag, const rapidjson::Document& answer, bool succeeded) {
  const int32_t id = engine::leadingInt(tag);
  // Three outcomes: success removes the record and sends the next; a refusal removes it and sends
  // nothing; an answer without "errorCode" leaves it queued for a later try.
  if (succeeded) {
    dealChallenge(id);
  } else if (challenge::hasMember(answer, "errorCode")) {
    // The service refused the result: retrying it would block the records
    // behind it for good. The chain stops here as after any failure.
    engine::log("ChallengeManager: queued result %d refused by the service", id);
    removeRecord(uploadOwner_, id);
  }
  handleFailure(tag);
}

// ---- queue and stars

void ChallengeManager::loadQueue(int32_t user) {
  engine::releaseHeld(recordArr);
  recordOwner = user;
  const std::vector<std::string> records = challenge::parseQueueText(store().getString(challenge::queueKey(user)));
  // An empty stored queue makes no array, which is why the users of recordArr test it for null.
  if (records.empty()) return;
  recordArr = new engine::RefArray;
  for (const std::string& record : records) {
    auto* text = new engine::RefString(record);
    recordArr->pushBack(text);
    text->release();
  }
}

// Reloads the queue for whoever is the current user, then starts on its first record. Call it
// again after a change of user to switch queues.
void ChallengeManager::checkChallengeData() {
  loadQueue(currentUserId());
  checkChallengeRecordArr();
}

void ChallengeManager::checkChallengeRecordArr() {
  if (!recordArr || recordArr->empty()) return;
  const auto* first = static_cast<const engine::RefString*>(recordArr->front());
  const std::optional<challenge::QueueRecord> record = challenge::parseRecord(first->getString());
  // Sends just the front record. The next one follows from dealChallenge once this upload has
  // succeeded, so results go out in the order they were queued.
  if (record) uploadChallenge(record->challengeId, record->score);
}

void ChallengeManager::removeRecord(int32_t owner, int32_t challengeIdTaken) {
  auto matches = [challengeIdTaken](const std::string& text) {
    const std::optional<challenge::QueueRecord> record = challenge::parseRecord(text);
    return record && record->challengeId == challengeIdTaken;
  };
  if (owner != recordOwner) {
    // The user changed while this upload was on the way: its record is in
    // the previous user's stored queue, not in the one held now.
    std::vector<std::string> records = challenge::parseQueueText(store().getString(challenge::queueKey(owner)));
    const auto it = std::find_if(records.begin(), records.end(), matches);
    if (it == records.end()) return;
    // Erases the first match alone; if the same challenge id is queued twice, the later record
    // remains.
    records.erase(it);
    store().setString(challenge::queueKey(owner), challenge::joinQueue(records));
    return;
  }
  if (recordArr) {
    for (long i = 0; i < recordArr->size(); ++i) {
      if (!matches(static_cast<const engine::RefString*>(recordArr->at(i))->getString())) continue;
      recordArr->erase(i);
      // Stops at once, because the erase has moved the later records down by one index.
      break;
    }
  }
  saveChallengeRecordArr();
}

// Removal comes before the next check; otherwise the front of the queue would still be the record
// just delivered and would be sent again.
void ChallengeManager::dealChallenge(int challengeIdTaken) {
  removeRecord(uploadOwner_, challengeIdTaken);
  checkChallengeRecordArr();
}

void ChallengeManager::saveChallengeRecordArr() {
  if (!recordArr) return;
  std::vector<std::string> records;
  for (engine::Ref* object : *recordArr) records.push_back(static_cast<const engine::RefString*>(object)->getString());
  // An array that has become empty is written as well, which is how the last delivered record
  // leaves the store. A null array returns above and leaves the stored text as it was.
  store().setString(challenge::queueKey(recordOwner), challenge::joinQueue(records));
}

void ChallengeManager::queueFailedFinish() {
  // The user who played, not the one signed in now: if user 7 finishes and user 9 has signed in
  // before the failure arrives, the record still goes to the queue of user 7.
  const int32_t user = finishUser_;
  // The held queue is always the stored queue of its owner; a different user
  // gets their own stored queue, so results never mix between users.
  if (!recordArr || user != recordOwner) loadQueue(user);
  if (!recordArr) recordArr = new engine::RefArray;
  auto* record = new engine::RefString(challenge::formatRecord(finishChallengeId_, lastScore));
  recordArr->pushBack(record);
  record->release();
  // Stored at once, so the result survives a restart. No upload starts here; the record waits for
  // checkChallengeData or for another upload to succeed.
  saveChallengeRecordArr();
}

void ChallengeManager::setPracticeStarWith(const std::string& songKey, int segment, int stars) {
  // Overwrites without comparing: storing 2 after 3 leaves 2, so a caller that wants the best
  // result has to compare first.
  store().setInt(challenge::practiceStarKey(currentUserId(), songKey, segment), stars);
}

int ChallengeManager::getPracticeStarWith(const std::string& songKey, int segment) {
  // A segment with no stored value reads as 0 stars. The key includes the user, so each user sees
  // their own stars.
  return store().getInt(challenge::practiceStarKey(currentUserId(), songKey, segment), 0);
}
