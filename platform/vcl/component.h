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
class NotifyEvent {
 public:
  using Handler = std::function<void(Component& sender)>;

  NotifyEvent() = default;
  NotifyEvent(const NotifyEvent&) = delete;
  NotifyEvent& operator=(const NotifyEvent&) = delete;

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

  // Runs every handler; a handler may change the list while it runs.
  void operator()(Component& sender) const {
    if (handlers_.empty()) return;
    const std::vector<Entry> snapshot = handlers_;
    for (const Entry& e : snapshot) e.handler(sender);
  }

 private:
  struct Entry {
    int id;
    Handler handler;
  };
  std::vector<Entry> handlers_;
  int nextId_ = 1;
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
