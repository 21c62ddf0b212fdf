// What arrived intact while a job ran: the dispatcher notes answers, the job checks them.
#pragma once

#include "protocol/commands.h"
#include "protocol/param_table.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace fenno {

inline constexpr int kImageChunks = 70;

struct ImageChunk {
    int offset;
    int length;
};
// Chunk i starts at 56 * i (one memory payload each); the last one is 48 bytes long.
static_assert((kImageChunks - 1) * kMaxMemData < kDeviceImageSize &&
              kImageChunks * kMaxMemData >= kDeviceImageSize);
constexpr ImageChunk ImageChunkAt(int i) {
    return {i * kMaxMemData,
            i == kImageChunks - 1 ? kDeviceImageSize - i * kMaxMemData : kMaxMemData};
}

using DeviceImageArray = std::array<uint8_t, kDeviceImageSize>;

// A damaged frame never reaches the dispatcher, so "the answer arrived" is all a job can learn
// about it. Answers are counted per command code; image read answers are also kept apart from
// the store while a read runs, so that a read that fails leaves the old image in place.
class SyncLedger {
  public:
    // Link thread: every payload, before the reply event is signalled.
    void NoteAnswer(uint8_t cmd) {
        m_answers[cmd].fetch_add(1, std::memory_order_release);
        m_total.fetch_add(1, std::memory_order_relaxed);
    }
    uint32_t Answers(uint8_t cmd) const { return m_answers[cmd].load(std::memory_order_acquire); }
    // Every answer of any kind: a job that sees this grow is still making progress.
    uint64_t TotalAnswers() const { return m_total.load(std::memory_order_relaxed); }

    // Job thread: from here on 0x30 answers go to a staging copy that starts as current.
    void BeginImageRead(const DeviceImageArray& current);
    // Link thread, for a 0x30 answer of count bytes at offset (already cut at the image's end).
    // True when a read is running and took the bytes; the store must then stay untouched.
    bool StageImage(size_t offset, const uint8_t* data, size_t count);
    bool ChunkArrived(int i) const {
        return m_chunkArrived[size_t(i)].load(std::memory_order_acquire);
    }
    int MissingChunks() const;
    // Job thread: ends the read; with commit the staged image replaces target.
    void EndImageRead(bool commit, DeviceImageArray& target);
    bool ImageReadRunning() const;

  private:
    std::array<std::atomic<uint32_t>, 256> m_answers{};
    std::atomic<uint64_t> m_total{0};
    std::array<std::atomic<bool>, kImageChunks> m_chunkArrived{};
    mutable std::mutex m_imageMutex; // guards the two below
    bool m_reading = false;
    DeviceImageArray m_staged{};
};

} // namespace fenno
