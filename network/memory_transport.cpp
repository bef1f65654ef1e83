/*
 * Carries messages between machines through one queue per player id and decides which machine's
 * thread runs. A provider's send goes to post, which applies the hook, silencing and faults and
 * stamps a due time; take hands out the head of the receiver's queue once it is due. When nothing
 * is due, take calls the idle hook, which MachineSet points at its yield: that passes the turn on
 * and, after enough fruitless rounds, lets time advance. Bodies must be added before run starts.
 */
#include "network/memory_transport.h"

#include <condition_variable>
#include <cstring>
#include <thread>

#include "host/clock.h"

// --- MemoryNetwork -------------------------------------------------------------

void MemoryNetwork::set_faults(const MemoryFaults& faults) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_ = faults;
  // A xorshift state of 0 would yield only zeros, so seed 0 becomes 1.
  random_state_ = faults.seed != 0 ? faults.seed : 1;
}

void MemoryNetwork::set_silent(uint32_t id, bool silent) {
  std::lock_guard<std::mutex> lock(mutex_);
  silent_[id] = silent;
}

// Xorshift step on 64 bits, returning bits 11 to 42. The caller holds mutex_.
uint32_t MemoryNetwork::next_random() {
  random_state_ ^= random_state_ << 13;
  random_state_ ^= random_state_ >> 7;
  random_state_ ^= random_state_ << 17;
  return static_cast<uint32_t>(random_state_ >> 11);
}

bool MemoryNetwork::open_session(const char* name, uint32_t host_id, const char* host_name) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!session_name_.empty()) return false;
  session_name_ = name != nullptr && name[0] != '\0' ? name : "session";
  members_.clear();
  members_.push_back({host_id, host_name != nullptr ? host_name : "", true});
  // Indexing creates the queue; post refuses a receiver that has none.
  queues_[host_id];
  return true;
}

void MemoryNetwork::join(uint32_t id, const char* name) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const Member& m : members_)
    if (m.id == id) return;
  members_.push_back({id, name != nullptr ? name : "", false});
  queues_[id];
}

void MemoryNetwork::leave(uint32_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (size_t i = 0; i < members_.size(); ++i)
    if (members_[i].id == id) members_.erase(members_.begin() + long(i));
  // Unread messages go with the queue, and later posts to this id return -1.
  queues_.erase(id);
  // The last member to leave closes the session, so another can be opened.
  if (members_.empty()) session_name_.clear();
}

std::vector<MemoryNetwork::Member> MemoryNetwork::members() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return members_;
}

bool MemoryNetwork::is_member(uint32_t id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const Member& m : members_)
    if (m.id == id) return true;
  return false;
}

int MemoryNetwork::post(uint32_t from, uint32_t to, const void* message, uint32_t size, bool guaranteed) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto queue = queues_.find(to);
  if (queue == queues_.end()) return -1;
  // Counted before the hook and the faults, so even a lost message counts as activity and restarts
  // the idle count in note_idle.
  ++posted_;
  if (post_hook_ && !post_hook_(from, to, static_cast<const uint8_t*>(message), size)) return 0;
  if (silent_[from] || silent_[to]) return 0;
  Entry e{from, host::clock_ms(), {}};
  if (!guaranteed) {
    // The draw is 0..99: at 30 percent, draws 0 to 29 lose the message. A fault set to 0 draws
    // nothing, so it does not shift the random sequence.
    if (faults_.drop_percent > 0 && next_random() % 100 < faults_.drop_percent) return 0;
    if (faults_.delay_max_ms > 0) e.due_ms += next_random() % (faults_.delay_max_ms + 1);
  }
  const uint8_t* bytes = static_cast<const uint8_t*>(message);
  e.bytes.assign(bytes, bytes + size);
  std::deque<Entry>& q = queue->second;
  const bool reorder = !guaranteed && !q.empty() && faults_.reorder_percent > 0 &&
                       next_random() % 100 < faults_.reorder_percent;
  // With A and B queued, a reordered C gives A, C, B. Guaranteed messages keep their order among
  // themselves, since only plain ones are inserted early.
  if (reorder) q.insert(q.end() - 1, std::move(e));
  else q.push_back(std::move(e));
  return 0;
}

int MemoryNetwork::take(uint32_t id, uint32_t* sender, void* buffer, uint32_t* size, bool remove) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto queue = queues_.find(id);
    // Only the head is checked, so a delayed message also holds back those behind it. The signed
    // difference survives the clock's wrap: due at 0xFFFFFFF0 and now 5 gives 21, which is due.
    const bool due = queue != queues_.end() && !queue->second.empty() &&
                     int32_t(host::clock_ms() - queue->second.front().due_ms) >= 0;
    if (due) {
      Entry& head = queue->second.front();
      const uint32_t n = static_cast<uint32_t>(head.bytes.size());
      // A null buffer with remove discards the head unread.
      if (buffer == nullptr && remove) {
        queue->second.pop_front();
        return 1;
      }
      // Too little room leaves the message queued and reports its length: 40 bytes into a 16-byte
      // buffer sets *size to 40 and returns 0.
      if (buffer == nullptr || *size < n) {
        *size = n;
        return 0;
      }
      if (n != 0) std::memcpy(buffer, head.bytes.data(), n);  // an empty message has no bytes to point at
      *size = n;
      *sender = head.sender;
      if (remove) queue->second.pop_front();
      return 1;
    }
  }
  *size = 0;
  // Called after the lock's scope has ended: the hook runs other machines, which need mutex_ to
  // post and read.
  idle();
  return 0;
}

void MemoryNetwork::idle() {
  if (idle_hook_) idle_hook_();
}

// --- MemoryProvider ---------------------------------------------------------------

MemoryProvider::~MemoryProvider() {
  if (connected) network_.leave(id_);
}

int MemoryProvider::Init(const uint8_t*, const uint8_t*, const ServiceProviderCallbacks* record, void* user) {
  ServiceProvider::Init(record, user);
  initialised = 1;
  return 0;
}

int MemoryProvider::Release() {
  if (connected) Stop();
  return ServiceProvider::Release();
}

int MemoryProvider::Start(const char* session_name, const char* player_name, uint32_t, void*) {
  if (!initialised) return -1;
  // Leaving first matters because the network holds one session; a sole member's departure closes
  // the old one, so open_session can succeed.
  if (connected) Stop();
  if (!network_.open_session(session_name, id_, player_name)) return -1;
  ClearPlayers();
  localPlayerId = id_;
  AddPlayer(id_, player_name, 1, 1);
  connected = 1;
  return 0;
}

int MemoryProvider::Start(const ServiceProviderSession*, const char* player_name, void*) {
  if (!initialised || !network_.session_open()) return -1;
  if (connected) Stop();
  ClearPlayers();
  // The member list is read before this player joins the network, so it enters its own table once,
  // through the local AddPlayer below.
  for (const MemoryNetwork::Member& m : network_.members()) AddPlayer(m.id, m.name.c_str(), 0, m.host ? 1 : 0);
  localPlayerId = id_;
  if (AddPlayer(id_, player_name, 1, 0) != 0) return -1;
  // Joining comes before the broadcast so that the queue exists when others answer.
  network_.join(id_, player_name);
  connected = 1;
  uint8_t message[40];
  BuildAddPlayerMessage(message, id_, player_name);
  return BroadcastSystemMessage(message);
}

int MemoryProvider::Stop() {
  if (!initialised || !connected) return -1;
  uint8_t message[8];
  BuildDeletePlayerMessage(message, id_);
  // Sent while connected is still 1, since SendMessage refuses afterwards.
  BroadcastSystemMessage(message);
  connected = 0;
  network_.leave(id_);
  ClearPlayers();
  return 0;
}

int MemoryProvider::Enumerate(const ServiceProviderSession*, PlayerCallback callback, void* user) {
  if (connected) return EnumeratePlayersForSessionRunning(callback, user);
  for (const MemoryNetwork::Member& m : network_.members()) {
    ServiceProviderPlayer p{};
    p.id = m.id;
    p.isHost = m.host ? 1 : 0;
    // The struct starts zeroed and the last byte is not copied to, so a long name is cut but stays
    // terminated.
    std::strncpy(p.name, m.name.c_str(), sizeof p.name - 1);
    callback(&p, user);
  }
  return 0;
}

int MemoryProvider::Enumerate(SessionCallback callback, void* user) {
  if (!network_.session_open()) return 0;
  ServiceProviderSession s{};
  s.inUse = 1;
  std::strncpy(s.name, network_.session_name().c_str(), sizeof s.name - 1);
  callback(&s, user);
  return 0;
}

int MemoryProvider::ChangeSettings(uint32_t, const void*) { return 0; }

int MemoryProvider::ReadMessage(uint32_t* sender, void* buffer, uint32_t* size) {
  return network_.take(id_, sender, buffer, size, true);
}

int MemoryProvider::PeekMessage(uint32_t* sender, void* buffer, uint32_t* size) {
  return network_.take(id_, sender, buffer, size, false);
}

int MemoryProvider::SendMessage(uint32_t receiver, const void* message, uint32_t mode) {
  if (!connected || mode > kSendGuaranteed) return -1;
  return network_.post(id_, receiver, message, message_size(message), mode == kSendGuaranteed);
}

// --- MachineSet ------------------------------------------------------------------

struct MachineSet::Impl {
  MemoryNetwork& network;
  std::vector<std::function<void()>> bodies;
  std::vector<bool> done;
  std::mutex mutex;
  std::condition_variable changed;
  // Index of the machine that may run; the others wait on changed until it equals their own.
  size_t turn = 0;
  // Idle rounds: when the live machines have yielded three times each with no
  // message posted since (a machine may look at its queue twice before it sends),
  // time moves on, in steps that double while nothing happens.
  uint64_t posted_seen = 0;
  size_t idle_yields = 0;
  uint32_t step_ms = 1;

  explicit Impl(MemoryNetwork& n) : network(n) {}
  size_t live() const {
    size_t n = 0;
    for (bool d : done) n += !d;
    return n;
  }
  // With three live machines, nine yields without a post sleep 1 ms, the next nine 2 ms, and so on
  // up to 16384 ms; a post resets the step to 1. The caller holds the mutex.
  void note_idle() {
    const uint64_t posted = network.messages_posted();
    if (posted != posted_seen) {
      posted_seen = posted;
      idle_yields = 0;
      step_ms = 1;
      return;
    }
    if (++idle_yields < 3 * live()) return;
    idle_yields = 0;
    host::sleep_ms(step_ms);
    if (step_ms < (1u << 14)) step_ms *= 2;
  }
  // Hands the baton from machine `me` to the next live one and waits for it back.
  void pass(std::unique_lock<std::mutex>& lock, size_t me) {
    // The search goes round and ends at `me`: from 1 of 3 it tries 2, 0, 1. A sole live machine
    // thus keeps the turn and its wait returns at once.
    for (size_t k = 1; k <= bodies.size(); ++k) {
      const size_t next = (me + k) % bodies.size();
      if (done[next]) continue;
      turn = next;
      break;
    }
    changed.notify_all();
    // A finished machine does not wait, so its thread can end.
    if (!done[me]) changed.wait(lock, [&] { return turn == me; });
  }
};

namespace {
// Tells yield which machine is calling, as each body runs on its own thread.
thread_local size_t machine_index = 0;
}

MachineSet::MachineSet(MemoryNetwork& network) : impl_(new Impl(network)) {
  network.set_idle_hook([this] { yield(); });
}

MachineSet::~MachineSet() {
  // The hook captures this object, so it must go before the network can call it again.
  impl_->network.set_idle_hook(nullptr);
  delete impl_;
}

void MachineSet::add(std::function<void()> body) {
  impl_->bodies.push_back(std::move(body));
  impl_->done.push_back(false);
}

void MachineSet::yield() {
  std::unique_lock<std::mutex> lock(impl_->mutex);
  impl_->note_idle();
  impl_->pass(lock, machine_index);
}

void MachineSet::take_turns() {
  std::unique_lock<std::mutex> lock(impl_->mutex);
  impl_->pass(lock, machine_index);
}

void MachineSet::run() {
  Impl& m = *impl_;
  auto machine = [&m](size_t index) {
    machine_index = index;
    {
      std::unique_lock<std::mutex> lock(m.mutex);
      m.changed.wait(lock, [&] { return m.turn == index; });
    }
    // The body runs without the mutex, because yield and take_turns lock it themselves.
    m.bodies[index]();
    std::unique_lock<std::mutex> lock(m.mutex);
    // Marked before pass, so the turn never comes back to a finished machine.
    m.done[index] = true;
    m.pass(lock, index);
  };
  std::vector<std::thread> threads;
  for (size_t i = 1; i < m.bodies.size(); ++i) threads.emplace_back(machine, i);
  // Machine 0 runs on the calling thread and holds the first turn. The threads are joined only
  // after its body ends and it has passed the turn on, so the rest can finish.
  if (!m.bodies.empty()) machine(0);
  for (std::thread& t : threads) t.join();
  machine_index = 0;
}
