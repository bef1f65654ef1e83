#pragma once
// The in-memory transport: a real ServiceProvider whose wire is a set of queues in
// this process, one per player id, for tests, benchmarks and the runner's peers.
// Plain sends can be dropped, delayed and reordered by a seeded generator, and a
// player can be silenced, so that the exchange's resends and time-outs are tried
// without a network; guaranteed sends arrive once and in order unless silenced.
// MachineSet plays several machines in one process, one thread each, passing a
// baton so that only one runs at a time: runs are deterministic, and when every
// machine waits on an empty queue the fake clock moves on.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "network/service_provider.h"

struct MemoryFaults {
  uint32_t seed = 1;
  uint32_t drop_percent = 0;     // plain sends lost
  uint32_t reorder_percent = 0;  // plain sends put before the message queued last
  uint32_t delay_max_ms = 0;     // plain sends held back 0..delay_max_ms
};

class MemoryNetwork {
 public:
  void set_faults(const MemoryFaults& faults);
  // A silent player's messages, to it and from it, vanish.
  void set_silent(uint32_t id, bool silent);
  // Called whenever a machine finds nothing to read (MachineSet's baton pass).
  void set_idle_hook(std::function<void()> hook) { idle_hook_ = std::move(hook); }
  // Sees every message posted (before faults); false drops it. For tests.
  using PostHook = std::function<bool(uint32_t from, uint32_t to, const uint8_t* message, uint32_t size)>;
  void set_post_hook(PostHook hook) { post_hook_ = std::move(hook); }

  // Sessions: one per network.
  bool open_session(const char* name, uint32_t host_id, const char* host_name);
  bool session_open() const { return !session_name_.empty(); }
  const std::string& session_name() const { return session_name_; }
  void join(uint32_t id, const char* name);
  void leave(uint32_t id);
  struct Member {
    uint32_t id;
    std::string name;
    bool host;
  };
  std::vector<Member> members() const;
  bool is_member(uint32_t id) const;

  // 0, or -1 when the receiver is unknown.
  int post(uint32_t from, uint32_t to, const void* message, uint32_t size, bool guaranteed);
  // Copies the next due message for `id` (ReadMessage/PeekMessage's contract).
  int take(uint32_t id, uint32_t* sender, void* buffer, uint32_t* size, bool remove);
  uint64_t messages_posted() const { return posted_; }
  void idle();

 private:
  struct Entry {
    uint32_t sender;
    uint32_t due_ms;
    std::vector<uint8_t> bytes;
  };
  uint32_t next_random();

  mutable std::mutex mutex_;
  MemoryFaults faults_;
  uint64_t random_state_ = 1;
  std::map<uint32_t, std::deque<Entry>> queues_;
  std::map<uint32_t, bool> silent_;
  std::vector<Member> members_;
  std::string session_name_;
  uint64_t posted_ = 0;
  std::function<void()> idle_hook_;
  PostHook post_hook_;
};

class MemoryProvider : public ServiceProvider {
 public:
  MemoryProvider(MemoryNetwork& network, uint32_t id) : network_(network), id_(id) {}
  ~MemoryProvider() override;

  int Start(const char* session_name, const char* player_name, uint32_t max_players, void* options) override;
  int Start(const ServiceProviderSession* session, const char* player_name, void* options) override;
  int Stop() override;
  int Enumerate(const ServiceProviderSession* session, PlayerCallback callback, void* user) override;
  int Enumerate(SessionCallback callback, void* user) override;
  int Init(const uint8_t* application_guid, const uint8_t* service_guid, const ServiceProviderCallbacks* callbacks,
           void* user) override;
  int Release() override;
  int ChangeSettings(uint32_t parameter, const void* value) override;
  int ReadMessage(uint32_t* sender, void* buffer, uint32_t* size) override;
  int PeekMessage(uint32_t* sender, void* buffer, uint32_t* size) override;
  int SendMessage(uint32_t receiver, const void* message, uint32_t mode) override;

 private:
  MemoryNetwork& network_;
  uint32_t id_;
};

// Several machines in one process: each body runs on its own thread (the first on
// the caller's), with its own network state; only one runs at a time.
class MachineSet {
 public:
  explicit MachineSet(MemoryNetwork& network);
  ~MachineSet();
  void add(std::function<void()> body);
  // Runs every body to its end. Idle rounds sleep on the host clock, so tests
  // install the fake clock (host/null).
  void run();
  // Lets the other machines run; called by the network when a machine is idle, and
  // by bodies that wait for something other than a message. When every machine
  // has yielded without a message posted, time moves on.
  void yield();
  // Lets the other machines run once without counting this one as waiting.
  void take_turns();

 private:
  struct Impl;
  Impl* impl_;
};
