#pragma once
// The root of every model of the kit: a name and a tag. Controls, menus, timers and image
// lists are components; handlers receive the component that raised the event.

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vcl {

class Component;

// A handler list (OnClick, OnChange, OnExit...). Assigning a handler replaces the list, as
// assigning an event handler does; Add appends one more.
//
// The list may change while it runs: a handler removed (or replaced) before its turn does
// not run in that round, so a handler can safely detach one whose target is going away; a
// handler added runs from the next round on. When the list itself goes away during a round
// (a handler destroyed the control), the round ends at once.
class NotifyEvent {
 public:
  using Handler = std::function<void(Component& sender)>;

  NotifyEvent() = default;
  NotifyEvent(const NotifyEvent&) = delete;
  NotifyEvent& operator=(const NotifyEvent&) = delete;
  ~NotifyEvent() {
    for (Round* r = rounds_; r != nullptr; r = r->outer) r->alive = false;
  }

  NotifyEvent& operator=(Handler handler) {
    handlers_.clear();
    if (handler) handlers_.push_back({nextId_++, std::move(handler)});
    return *this;
  }
  // Returns an id for Remove.
  int Add(Handler handler) {
    handlers_.push_back({nextId_, std::move(handler)});
    return nextId_++;
  }
  void Remove(int id) {
    std::erase_if(handlers_, [id](const Entry& e) { return e.id == id; });
  }
  void Clear() { handlers_.clear(); }
  bool Assigned() const { return !handlers_.empty(); }
  explicit operator bool() const { return Assigned(); }

  void operator()(Component& sender) const {
    if (handlers_.empty()) return;
    // Copies: a handler that removes itself keeps running on its own copy.
    const std::vector<Entry> round = handlers_;
    RoundGuard guard(*this);
    for (const Entry& e : round) {
      if (!Holds(e.id)) continue;
      e.handler(sender);
      if (!guard.round.alive) return;
    }
  }

 private:
  struct Entry {
    int id;
    Handler handler;
  };
  // One running round; rounds nest when a handler raises the same event again.
  struct Round {
    Round* outer = nullptr;
    bool alive = true;
  };
  struct RoundGuard {
    explicit RoundGuard(const NotifyEvent& event) : event(event) {
      round.outer = event.rounds_;
      event.rounds_ = &round;
    }
    ~RoundGuard() {
      if (round.alive) event.rounds_ = round.outer;
    }
    RoundGuard(const RoundGuard&) = delete;
    RoundGuard& operator=(const RoundGuard&) = delete;
    const NotifyEvent& event;
    Round round;
  };

  bool Holds(int id) const {
    for (const Entry& e : handlers_) {
      if (e.id == id) return true;
    }
    return false;
  }

  std::vector<Entry> handlers_;
  int nextId_ = 1;
  mutable Round* rounds_ = nullptr;
};

class Component {
 public:
  explicit Component(std::string name) : name_(std::move(name)) {}
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  const std::string& Name() const { return name_; }
  // The class name ("TEdit"...), for diagnostics and views.
  virtual const char* ClassName() const = 0;

  long long Tag() const { return tag_; }
  void SetTag(long long tag) { tag_ = tag; }

 private:
  std::string name_;
  long long tag_ = 0;
};

}  // namespace vcl
