// Temporary until the core's sync outcome lands; removed at merge.
#pragma once
#include <string>
namespace fenno {
enum class SyncOutcome : int { Complete = 0, Interrupted = 1, Incomplete = 2, VersionRefused = 3 };
struct BilingualText {
    std::string zh, en;
};
inline BilingualText SyncOutcomeText(SyncOutcome, bool write) {
    if (write) return {"写入未完成，设备中的设置可能不完整", "Writing did not finish; the device's settings may be incomplete"};
    return {"同步未完成，请重新连接设备", "Synchronisation did not finish; please connect again"};
}
} // namespace fenno
