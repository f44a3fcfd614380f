#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/jni/JniBackend.h"

namespace engine {

// An in-process stand-in for the Java host, for unit tests. Methods are
// registered by class, name and signature; an unregistered name, or a
// registered name with another signature, is a failed lookup. Every call that
// reaches a method is recorded in order, and every lookup is counted, so a
// test can tell "looked up twice" from "cached". It knows nothing of any app:
// tests register the host table they need.
class ScriptedJniHost : public JniBackend {
 public:
  using Responder = std::function<JniArg(const JniArgs& args)>;

  // What one registered method answers. Precedence at a call: throws, then a
  // queued value, then the fixed value or responder (whichever was set last),
  // then the default given at registration.
  class Method {
   public:
    Method& returns(JniArg value);
    Method& returnsInOrder(std::vector<JniArg> values);
    Method& respondsWith(Responder responder);
    // The call fails as if the Java method threw.
    Method& throws(bool on = true);

   private:
    friend class ScriptedJniHost;
    std::string signature_;
    std::optional<JniArg> default_;
    std::optional<JniArg> fixed_;
    std::deque<JniArg> queued_;
    Responder responder_;
    bool throws_ = false;
  };

  struct Call {
    std::string className;
    std::string name;
    std::string signature;
    JniArgs args;
    std::optional<JniArg> result;  // none for void methods and throwing calls
    bool threw = false;
  };

  // A getter registered without a default answers nothing until scripted,
  // and such a call fails.
  Method& add(const std::string& className, const std::string& name,
              const std::string& signature, std::optional<JniArg> defaultResult = std::nullopt);
  Method* find(const std::string& className, const std::string& name);
  void remove(const std::string& className, const std::string& name);
  void removeClass(const std::string& className);

  // Lookups of this name, found or not.
  int lookups(const std::string& className, const std::string& name) const;
  const std::vector<Call>& calls() const { return calls_; }
  std::vector<Call> callsTo(const std::string& className, const std::string& name) const;
  void clearCalls();

  JniOutcome invoke(const JniCall& call) override;

 private:
  using Key = std::pair<std::string, std::string>;
  std::map<Key, Method> methods_;
  std::map<Key, int> lookups_;
  std::vector<Call> calls_;
};

}  // namespace engine
