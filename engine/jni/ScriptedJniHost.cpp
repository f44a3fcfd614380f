/*
 * Stands in for the Java host: tests register methods with prepared answers, and invoke looks them
 * up, records the call and answers without a VM. A method is found by class and name and must also
 * match the signature exactly. Answers come from the queue first, then the responder or fixed
 * value, then the default given to add. Arguments and results pass through the UTF-16 conversion a
 * real call would apply to text. The bridge owns the host once installed, so a reference to it
 * lasts until the next backend change.
 */
#include "engine/jni/ScriptedJniHost.h"

#include <memory>

#include "engine/jni/JniBridge.h"
#include "engine/jni/Utf.h"

namespace engine {
namespace {

// Texts as the Java side would see them (cut at the first NUL, invalid bytes
// as U+FFFD), so tests of the scripted host see what a real host receives.
JniArg asJavaSees(const JniArg& arg) {
  if (arg.kind() != JniArg::Kind::Text) return arg;
  return JniArg(utf16ToUtf8(utf8ToUtf16(arg.asText())));
}

JniArgs asJavaSees(const JniArgs& args) {
  JniArgs seen;
  seen.reserve(args.size());
  for (const JniArg& arg : args) seen.push_back(asJavaSees(arg));
  return seen;
}

}  // namespace

// Drops the responder, which invoke would otherwise prefer to the fixed value. Queued answers stay
// and are still used first.
ScriptedJniHost::Method& ScriptedJniHost::Method::returns(JniArg value) {
  fixed_ = std::move(value);
  responder_ = nullptr;
  return *this;
}

// Replaces what was left in the queue. With returns(9) and returnsInOrder({1, 2}), successive
// calls give 1, 2, 9, 9.
ScriptedJniHost::Method& ScriptedJniHost::Method::returnsInOrder(std::vector<JniArg> values) {
  queued_.assign(values.begin(), values.end());
  return *this;
}

ScriptedJniHost::Method& ScriptedJniHost::Method::respondsWith(Responder responder) {
  responder_ = std::move(responder);
  fixed_.reset();
  return *this;
}

// While on, calls fail before an answer is chosen, so queued values are kept for when it is turned
// off.
ScriptedJniHost::Method& ScriptedJniHost::Method::throws(bool on) {
  throws_ = on;
  return *this;
}

// Adding the same class and name again replaces the whole entry, including its queue and
// signature, so overloads of one name cannot exist side by side.
ScriptedJniHost::Method& ScriptedJniHost::add(const std::string& className,
                                              const std::string& name,
                                              const std::string& signature,
                                              std::optional<JniArg> defaultResult) {
  Method method;
  method.signature_ = signature;
  method.default_ = std::move(defaultResult);
  Method& stored = methods_[{className, name}];
  stored = std::move(method);
  return stored;
}

ScriptedJniHost::Method* ScriptedJniHost::find(const std::string& className,
                                               const std::string& name) {
  const auto it = methods_.find({className, name});
  return it == methods_.end() ? nullptr : &it->second;
}

void ScriptedJniHost::remove(const std::string& className, const std::string& name) {
  methods_.erase({className, name});
}

void ScriptedJniHost::removeClass(const std::string& className) {
  for (auto it = methods_.begin(); it != methods_.end();) {
    // Takes the iterator that erase returns, since the erased one can no longer be advanced.
    it = it->first.first == className ? methods_.erase(it) : std::next(it);
  }
}

int ScriptedJniHost::lookups(const std::string& className, const std::string& name) const {
  const auto it = lookups_.find({className, name});
  return it == lookups_.end() ? 0 : it->second;
}

std::vector<ScriptedJniHost::Call> ScriptedJniHost::callsTo(const std::string& className,
                                                            const std::string& name) const {
  std::vector<Call> matching;
  for (const Call& call : calls_) {
    if (call.className == className && call.name == name) matching.push_back(call);
  }
  return matching;
}

void ScriptedJniHost::clearCalls() {
  calls_.clear();
  lookups_.clear();
}

JniOutcome ScriptedJniHost::invoke(const JniCall& call) {
  // Counted before the search, so lookups includes calls to missing methods, while callsTo lists
  // only those that reached a method.
  ++lookups_[{call.className, call.name}];
  Method* method = find(call.className, call.name);
  // A different signature counts as a missing method, as it does in a real JVM lookup.
  if (!method || method->signature_ != call.signature) {
    JniOutcome missing;
    missing.failure = "no such method";
    return missing;
  }

  const JniArgs args = asJavaSees(call.args);
  Call record{call.className, call.name, call.signature, args, std::nullopt, false};
  if (method->throws_) {
    record.threw = true;
    calls_.push_back(std::move(record));
    JniOutcome thrown;
    thrown.failure = "the host threw";
    return thrown;
  }

  JniOutcome outcome;
  outcome.ok = true;
  if (call.parsed.result != JniType::Void) {
    std::optional<JniArg> value;
    if (!method->queued_.empty()) {
      value = method->queued_.front();
      method->queued_.pop_front();
    } else if (method->responder_) {
      value = method->responder_(args);
    } else if (method->fixed_) {
      value = method->fixed_;
    } else {
      value = method->default_;
    }
    // A non-void method without any answer fails the call but is still recorded, with no result.
    if (!value) {
      calls_.push_back(std::move(record));
      JniOutcome unanswered;
      unanswered.failure = "scripted method has no result";
      return unanswered;
    }
    // The caller gets the text as Java would pass it, while the record keeps the value as the test
    // supplied it.
    outcome.value = asJavaSees(*value);
    record.result = *value;
  } else if (method->responder_) {
    // Void methods may still respond, so a test can act on the arguments.
    method->responder_(args);
  }
  // Recorded after the responder has run, so a responder that looks at callsTo does not see the
  // call it is answering.
  calls_.push_back(std::move(record));
  return outcome;
}

// The bridge's test entry points are defined here, with the double they
// install, so that only what links the test support library can reach them.
ScriptedJniHost& JniBridge::useScriptedHost() {
  auto host = std::make_unique<ScriptedJniHost>();
  ScriptedJniHost& ref = *host;
  setBackend(std::move(host));
  // Must follow setBackend, which clears scripted_. The reference stays valid through the move,
  // because only ownership of the host changes.
  scripted_ = &ref;
  return ref;
}

ScriptedJniHost* JniBridge::scriptedHost() { return scripted_; }

void JniBridge::resetForTests() { useScriptedHost(); }

}  // namespace engine
