#include "protocol/sync_ledger.h"

#include <algorithm>
#include <cstring>

namespace fenno {

void SyncLedger::BeginImageRead(const DeviceImageArray& current) {
    std::lock_guard lock(m_imageMutex);
    for (auto& f : m_chunkArrived)
        f.store(false, std::memory_order_relaxed);
    m_staged = current;
    m_reading = true;
}

bool SyncLedger::StageImage(size_t offset, const uint8_t* data, size_t count) {
    std::lock_guard lock(m_imageMutex);
    if (!m_reading) return false;
    if (offset >= m_staged.size()) return true;
    count = std::min(count, m_staged.size() - offset);
    std::memcpy(m_staged.data() + offset, data, count);
    // Only an answer that covers a whole chunk from its start counts for it; a device that
    // answers a different offset or fewer bytes has not delivered that chunk.
    if (offset % kMaxMemData == 0) {
        const int i = int(offset / kMaxMemData);
        if (i < kImageChunks && count >= size_t(ImageChunkAt(i).length))
            m_chunkArrived[size_t(i)].store(true, std::memory_order_release);
    }
    return true;
}

int SyncLedger::MissingChunks() const {
    int n = 0;
    for (int i = 0; i < kImageChunks; ++i)
        n += !ChunkArrived(i);
    return n;
}

void SyncLedger::EndImageRead(bool commit, DeviceImageArray& target) {
    std::lock_guard lock(m_imageMutex);
    if (commit && m_reading) target = m_staged;
    m_reading = false;
}

bool SyncLedger::ImageReadRunning() const {
    std::lock_guard lock(m_imageMutex);
    return m_reading;
}

} // namespace fenno
