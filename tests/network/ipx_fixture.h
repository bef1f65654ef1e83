#pragma once
// Machines for the datagram transport's tests on the in-process network: a Machine runs
// one provider on a thread of its own (a join blocks until the host answers, so each
// side needs its own), and a RawPeer is a bare socket that writes packets by hand.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "host/clock.h"
#include "host/datagram.h"
#include "network/IPXServiceProvider.h"
#include "network/ipx_internal.h"
#include "network/message_stub.h"

namespace ipx_test {

inline constexpr uint8_t kGuid[16] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88,
                                      0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xF0, 0x01};
inline constexpr uint32_t kBroadcast = 0x7FFFFFFFu;

struct Message {
  uint32_t sender;
  std::vector<uint8_t> bytes;
  uint32_t type() const { return stub_type(read_u32le(bytes.data())); }
  uint32_t id() const { return bytes.size() >= 8 ? read_u32le(bytes.data() + 4) : ~0u; }
};

// The transport's clock in these tests runs four times as fast as real time, however
// many machine threads wait on it: its waits of seconds pass quickly, and a thread the
// system holds back a little does not make a peer time out.
class ScaledClock {
 public:
  static constexpr uint32_t kSpeed = 4;
  static void install() {
    start() = std::chrono::steady_clock::now();
    host::set_clock(&ops());
  }
  static void uninstall() { host::set_clock(nullptr); }

 private:
  static std::chrono::steady_clock::time_point& start() {
    static std::chrono::steady_clock::time_point t;
    return t;
  }
  static uint32_t now() {
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start());
    return 100000 + uint32_t(us.count() * kSpeed / 1000);
  }
  static void sleep(uint32_t ms) { std::this_thread::sleep_for(std::chrono::microseconds(ms * 1000 / kSpeed)); }
  static const host::ClockOps& ops() {
    static const host::ClockOps o{now, sleep};
    return o;
  }
};

// Waits (real time, bounded) until `done` holds.
inline bool eventually(const std::function<bool()>& done, int ms = 20000) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

class Machine {
 public:
  explicit Machine(uint32_t ip = host::kLoopbackAddress, uint32_t player_limit = 4)
      : provider_(DatagramSettings{ip, kBroadcast}, player_limit) {
    worker_ = std::thread([this] { Loop(); });
    init_result_ = Run([this] { return provider_.Init(kGuid, nullptr, nullptr, nullptr); });
  }
  ~Machine() {
    Run([this] { return provider_.Release(); });
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    worker_.join();
  }
  int init_result() const { return init_result_; }

  // Runs `f` on the machine's thread, between its polls, and returns its result.
  template <class F>
  auto Run(F f) -> decltype(f()) {
    using R = decltype(f());
    std::packaged_task<R()> task(std::move(f));
    auto result = task.get_future();
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back([&task] { task(); });
    }
    return result.get();
  }
  int Host(const char* session = "cellar", const char* player = "host", uint32_t max_players = 4) {
    return Run([&] { return provider_.Start(session, player, max_players, nullptr); });
  }
  // Looks for sessions until one is found (or time runs out), then joins the first.
  int Join(const char* player) {
    ServiceProviderSession found{};
    const bool any = eventually([&] { return Run([&] { return FirstSession(&found); }); });
    if (!any) return -1;
    return Run([&] { return provider_.Start(&found, player, nullptr); });
  }
  std::vector<ServiceProviderSession> Sessions() {
    return Run([&] {
      std::vector<ServiceProviderSession> list;
      provider_.Enumerate([](const ServiceProviderSession* s, void* u) {
        static_cast<std::vector<ServiceProviderSession>*>(u)->push_back(*s);
      }, &list);
      return list;
    });
  }
  std::vector<ServiceProviderPlayer> Players() {
    return Run([&] {
      return std::vector<ServiceProviderPlayer>(provider_.Players(), provider_.Players() + provider_.PlayerCount());
    });
  }
  std::vector<Message> Received() {
    std::lock_guard lock(mutex_);
    return std::vector<Message>(received_.begin(), received_.end());
  }
  host::DatagramAddress address() { return Run([&] { return provider_.OwnDatagramAddress(); }); }
  IPXServiceProvider& provider() { return provider_; }  // only inside Run

 private:
  bool FirstSession(ServiceProviderSession* out) {
    struct Found {
      ServiceProviderSession* out;
      bool any;
    } found{out, false};
    provider_.Enumerate([](const ServiceProviderSession* s, void* u) {
      auto* f = static_cast<Found*>(u);
      if (!f->any) *f->out = *s;
      f->any = true;
    }, &found);
    return found.any;
  }
  void Loop() {
    for (;;) {
      std::function<void()> task;
      {
        std::lock_guard lock(mutex_);
        if (stop_) return;
        if (!tasks_.empty()) {
          task = std::move(tasks_.front());
          tasks_.pop_front();
        }
      }
      if (task) {
        task();
        continue;
      }
      if (!provider_.IsInitialised()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      uint8_t buffer[kMaxMessageBytes];
      uint32_t size = sizeof buffer, sender = 0;
      if (provider_.ReadMessage(&sender, buffer, &size)) {
        std::lock_guard lock(mutex_);
        received_.push_back({sender, std::vector<uint8_t>(buffer, buffer + size)});
      }
    }
  }

  IPXServiceProvider provider_;
  std::thread worker_;
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  std::deque<Message> received_;
  bool stop_ = false;
  int init_result_ = -1;
};

// A bare socket that speaks the packets by hand: a stranger, or a member that joined
// with a hand-made HVCJ.
class RawPeer {
 public:
  explicit RawPeer(host::DatagramAddress bind = {host::kLoopbackAddress, 0}, bool reuse = false) {
    socket_ = host::datagram_open(bind, reuse);
    host::datagram_local_address(socket_, &address_);
  }
  ~RawPeer() { host::datagram_close(socket_); }
  host::DatagramAddress address() const { return address_; }
  IPXAddress record() const { return ipx_address(address_); }

  void Send(const void* packet, uint32_t size, host::DatagramAddress to) { host::datagram_send(socket_, packet, size, to); }

  // The next datagram with this tag (others are skipped), within `ms` of real time.
  bool Next(const char* tag, std::vector<uint8_t>* out, int ms = 2000) {
    return eventually([&] {
      uint8_t buffer[1024];
      uint32_t size = 0;
      host::DatagramAddress from;
      while (host::datagram_receive(socket_, buffer, sizeof buffer, &size, &from) == host::Received::kDatagram) {
        if (size >= 4 && std::memcmp(buffer, tag, 4) == 0) {
          out->assign(buffer, buffer + size);
          return true;
        }
      }
      return false;
    }, ms);
  }
  int Count(const char* tag, int ms) {
    int n = 0;
    std::vector<uint8_t> p;
    while (Next(tag, &p, ms)) ++n;
    return n;
  }

  template <class P>
  static P Packet(const char* tag, uint32_t sender = 0) {
    P p{};
    std::memcpy(&p, tag, 4);
    std::memcpy(reinterpret_cast<uint8_t*>(&p) + 4, &sender, 4);
    if constexpr (sizeof(P) >= sizeof(IPXHeader) && !std::is_same_v<P, IPXDataPacket>)
      std::memcpy(reinterpret_cast<IPXHeader*>(&p)->guid, kGuid, 16);
    return p;
  }
  IPXConnectJoin Join(uint16_t session_number, const char* name) const {
    auto j = Packet<IPXConnectJoin>(ipx::kTagConnectJoin);
    j.session_number = session_number;
    std::strncpy(j.player_name, name, 31);
    j.address = record();
    return j;
  }
  static IPXDataPacket Data(const char* tag, uint32_t sender, uint8_t counter, uint8_t sequence, uint32_t body_length) {
    auto p = Packet<IPXDataPacket>(tag, sender);
    p.counter = counter;
    p.sequence = sequence;
    write_u32le(p.message, make_message_stub(body_length, kMsgSystemUser, 0));
    p.message[4] = counter;  // tells the copies apart
    return p;
  }

 private:
  host::DatagramSocket socket_ = host::kNoSocket;
  host::DatagramAddress address_;
};

}  // namespace ipx_test
