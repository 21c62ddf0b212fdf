// A real broker for the bridge tests (Debian's mosquitto on a free loopback port) and a
// libmosquitto client that records what it receives and waits for messages with a deadline.
#pragma once

#include "tests/tools/process.h"

#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mosquitto.h>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fenno::test {

// Fixed path to the broker binary; Broker::Start cannot succeed if it is absent.
inline constexpr char kMosquitto[] = "/usr/sbin/mosquitto";

// Binding to port 0 makes the kernel choose a free loopback port, and getsockname reads back the
// one it chose. The result is 0 if bind or getsockname fails. The socket is closed before
// returning, so the port is free again for the broker to bind.
inline uint16_t FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

// A plain TCP connect probe. Broker::Start uses it to tell when mosquitto has started listening.
inline bool PortAccepts(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// mosquitto without persistence: a restart forgets every retained message.
class Broker {
  public:
    explicit Broker(std::filesystem::path dir) : m_dir(std::move(dir)) {
        std::filesystem::create_directories(m_dir);
    }
    // port 0 picks a free one; a restart passes the old port.
    bool Start(uint16_t port = 0) {
        // A restart passes the old port so that clients configured for it can reconnect to the
        // same address.
        m_port = port ? port : FreeLoopbackPort();
        const auto conf = m_dir / "mosquitto.conf";
        std::ofstream(conf) << "listener " << m_port << " 127.0.0.1\nallow_anonymous true\n";
        m_process = std::make_unique<ChildProcess>(
            kMosquitto, std::vector<std::string>{"-c", conf.string()}, m_dir);
        // Polls every 10 ms for up to 5 s. On time-out it returns false but leaves the child
        // process running until Stop or the destructor.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < until) {
            if (PortAccepts(m_port)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Safe to call repeatedly: after the first call m_process is null and later calls return at
    // once.
    void Stop() {
        if (!m_process) return;
        m_process->Signal(SIGTERM);
        m_process->Wait();
        m_process.reset();
    }
    ~Broker() { Stop(); }
    uint16_t Port() const { return m_port; }

  private:
    std::filesystem::path m_dir;
    uint16_t m_port = 0;
    std::unique_ptr<ChildProcess> m_process;
};

// Subscribes to everything under its filters and keeps, per topic, the last payload and a count.
class TestClient {
  public:
    TestClient(uint16_t port, std::vector<std::string> filters) : m_filters(std::move(filters)) {
        mosquitto_lib_init();
        // The client id is chosen by the library and the session is clean. Passing this as user
        // data is how the capture-less callbacks below reach the object.
        m_mosq = mosquitto_new(nullptr, true, this);
        // Subscribing on every successful connect means a reconnect after a broker restart
        // subscribes again to every filter at QoS 1. A refused connection (rc != 0) subscribes to
        // nothing.
        mosquitto_connect_callback_set(m_mosq, [](mosquitto* m, void* self, int rc) {
            if (rc != 0) return;
            for (const std::string& f : static_cast<TestClient*>(self)->m_filters)
                mosquitto_subscribe(m, nullptr, f.c_str(), 1);
        });
        // One subscribe call is made per filter, so each acknowledgement adds one to m_subacks.
        // Acknowledgements from later reconnects keep adding to the same count.
        mosquitto_subscribe_callback_set(m_mosq, [](mosquitto*, void* self, int, int, const int*) {
            auto* c = static_cast<TestClient*>(self);
            std::lock_guard lock(c->m_mutex);
            ++c->m_subacks;
            c->m_cv.notify_all();
        });
        mosquitto_message_callback_set(m_mosq,
                                       [](mosquitto*, void* self, const mosquitto_message* msg) {
                                           auto* c = static_cast<TestClient*>(self);
                                           std::lock_guard lock(c->m_mutex);
                                           // Only the latest payload per topic is kept, and count
                                           // counts every delivery, retained ones included. A
                                           // negative length is treated as empty.
                                           Record& r = c->m_records[msg->topic];
                                           r.payload.assign(static_cast<const char*>(msg->payload),
                                                            size_t(std::max(msg->payloadlen, 0)));
                                           ++r.count;
                                           c->m_cv.notify_all();
                                       });
        // Reconnects after a fixed one-second delay with no back-off, so a restarted broker is
        // picked up quickly.
        mosquitto_reconnect_delay_set(m_mosq, 1, 1, false);
        // Connects with a 10 s keepalive without blocking. The network loop runs on its own
        // thread, which is why every record is guarded by m_mutex.
        mosquitto_connect_async(m_mosq, "127.0.0.1", port, 10);
        mosquitto_loop_start(m_mosq);
    }
    ~TestClient() {
        mosquitto_disconnect(m_mosq);
        // The loop thread is joined without being forced, after the disconnect request, and only
        // then is the handle destroyed.
        mosquitto_loop_stop(m_mosq, false);
        mosquitto_destroy(m_mosq);
    }
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    // Waits until the first connection's filters were acknowledged.
    bool WaitSubscribed(std::chrono::milliseconds bound = std::chrono::seconds(5)) {
        std::unique_lock lock(m_mutex);
        // Compares the running total of acknowledgements with the filter count. With no filters it
        // succeeds at once.
        return m_cv.wait_for(lock, bound, [&] { return m_subacks >= m_filters.size(); });
    }

    // Waits until the last payload on topic satisfies pred; returns it, or nullopt on time-out.
    std::optional<std::string> WaitFor(const std::string& topic,
                                       const std::function<bool(const std::string&)>& pred,
                                       std::chrono::milliseconds bound = std::chrono::seconds(5)) {
        std::unique_lock lock(m_mutex);
        std::optional<std::string> got;
        // The predicate is evaluated under the lock each time a message or acknowledgement wakes
        // the waiter. got is filled only when it holds, so a time-out leaves it nullopt.
        m_cv.wait_for(lock, bound, [&] {
            auto it = m_records.find(topic);
            if (it == m_records.end() || !pred(it->second.payload)) return false;
            got = it->second.payload;
            return true;
        });
        return got;
    }
    bool WaitForPayload(const std::string& topic, const std::string& payload,
                        std::chrono::milliseconds bound = std::chrono::seconds(5)) {
        return WaitFor(
                   topic, [&](const std::string& p) { return p == payload; }, bound)
            .has_value();
    }
    std::optional<std::string> Last(const std::string& topic) {
        std::lock_guard lock(m_mutex);
        auto it = m_records.find(topic);
        if (it == m_records.end()) return std::nullopt;
        return it->second.payload;
    }
    int Count(const std::string& topic) {
        std::lock_guard lock(m_mutex);
        auto it = m_records.find(topic);
        return it == m_records.end() ? 0 : it->second.count;
    }
    std::vector<std::string> Topics() {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> t;
        for (const auto& [k, v] : m_records)
            t.push_back(k);
        return t;
    }
    // Forgets what was received so that a message sent again can be awaited.
    void Forget() {
        std::lock_guard lock(m_mutex);
        m_records.clear();
    }
    void Publish(const std::string& topic, const std::string& payload, bool retain = false) {
        // Publishes at QoS 1. The return code is not checked, so a publish while disconnected
        // fails silently.
        mosquitto_publish(m_mosq, nullptr, topic.c_str(), int(payload.size()), payload.data(), 1,
                          retain);
    }

  private:
    struct Record {
        std::string payload;
        int count = 0;
    };
    // The filters are kept so that the connect callback can subscribe again after each reconnect.
    std::vector<std::string> m_filters;
    mosquitto* m_mosq = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::map<std::string, Record> m_records;
    size_t m_subacks = 0;
};

} // namespace fenno::test
