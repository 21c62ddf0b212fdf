// RecordingEventSink: the tests' EventSink; keeps every event and lets a test wait for one.
#pragma once

#include "protocol/event_sink.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace fenno::test {

class RecordingEventSink : public EventSink {
  public:
    enum class How { Posted, Sent, Text };
    struct Event {
        int id;
        intptr_t w = 0, l = 0;
        How how = How::Posted;
        std::string text{};
        friend bool operator==(const Event&, const Event&) = default;
    };

    // Runs on the sender's thread inside Send, before the event is recorded.
    std::function<void(int id, intptr_t w)> onSend;

    void Post(int id, intptr_t w, intptr_t l) override { Record({id, w, l, How::Posted, {}}); }
    void Send(int id, intptr_t w, intptr_t l) override {
        if (onSend) onSend(id, w);
        Record({id, w, l, How::Sent, {}});
    }
    void PostText(int id, const std::string& text) override { Record({id, 0, 0, How::Text, text}); }

    // The first event with this id (and w and l, when given) that no wait has taken yet,
    // within the bound; each event satisfies one wait only.
    bool WaitFor(int id, std::chrono::milliseconds bound, Event* found = nullptr) {
        return Wait(bound, found, [id](const Event& e) { return e.id == id; });
    }
    bool WaitFor(int id, intptr_t w, intptr_t l, std::chrono::milliseconds bound,
                 Event* found = nullptr) {
        return Wait(bound, found,
                    [=](const Event& e) { return e.id == id && e.w == w && e.l == l; });
    }

    std::vector<Event> Events() const {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    std::vector<Event> EventsOf(int id) const {
        std::vector<Event> out;
        for (const Event& e : Events())
            if (e.id == id) out.push_back(e);
        return out;
    }

  private:
    template <class Match>
    bool Wait(std::chrono::milliseconds bound, Event* found, const Match& match) {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, bound, [&] {
            for (size_t i = 0; i < m_events.size(); ++i) {
                if (m_taken[i] || !match(m_events[i])) continue;
                m_taken[i] = true;
                if (found) *found = m_events[i];
                return true;
            }
            return false;
        });
    }
    void Record(Event e) {
        {
            std::lock_guard lock(m_mutex);
            m_events.push_back(std::move(e));
            m_taken.push_back(false);
        }
        m_cv.notify_all();
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<Event> m_events;
    std::vector<bool> m_taken;
};

} // namespace fenno::test
