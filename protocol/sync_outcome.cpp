/*
 * Turns a job's outcome and missing-chunk count into Chinese and English texts for the user, and
 * maps the event's lParam back to a SyncOutcome.
 */
#include "protocol/sync_outcome.h"

#include "protocol/sync_ledger.h"

namespace fenno {

TextPair SyncOutcomeText(SyncOutcome outcome, bool writeJob) {
    // Complete and VersionRefused both yield an empty pair.
    if (outcome != SyncOutcome::Interrupted && outcome != SyncOutcome::Incomplete) return {};
    if (writeJob)
        return {"写入未完成，设备中的设置可能不完整",
                "Writing did not finish; the device's settings may be incomplete"};
    return {"同步未完成，请重新连接设备", "Synchronisation did not finish; please connect again"};
}

TextPair MissingChunksText(int missing, bool writeJob) {
    if (missing <= 0) return {};
    // For example, missing 3 on a read gives "3 of 70 blocks did not arrive".
    const std::string n = std::to_string(missing), of = std::to_string(kImageChunks);
    if (writeJob)
        return {"设备未确认 " + n + " 个数据块（共 " + of + " 个）",
                n + " of " + of + " blocks were not confirmed by the device"};
    return {"有 " + n + " 个数据块未收到（共 " + of + " 个）",
            n + " of " + of + " blocks did not arrive"};
}

SyncOutcome SyncOutcomeFromParam(intptr_t l) {
    // The cast happens only for the four known values, so no out-of-range enum value is ever
    // produced.
    switch (l) {
    case intptr_t(SyncOutcome::Complete):
    case intptr_t(SyncOutcome::Interrupted):
    case intptr_t(SyncOutcome::Incomplete):
    case intptr_t(SyncOutcome::VersionRefused):
        return SyncOutcome(l);
    default:
        return SyncOutcome::Interrupted;
    }
}

} // namespace fenno
