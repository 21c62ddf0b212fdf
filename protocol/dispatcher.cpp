/*
 * Routes each payload from the device by its command byte p[1] into the parameter store, the
 * shared device state, the optional hooks, the sync ledger or the event sink. DispatchReceived
 * wraps every call in a ReplySignal so the link's reply event is set once per payload: early by
 * the load and restore cases, otherwise when the guard leaves scope, which is after the ledger has
 * counted the answer. Handlers that write DeviceState hold its mutex, and copies are clipped to
 * the bytes that arrived and to the size of the target buffer.
 */
#include "protocol/dispatcher.h"

#include "link/debug_output.h"
#include "link/link_state.h"
#include "protocol/commands.h"
#include "protocol/device_state.h"
#include "protocol/event_sink.h"
#include "protocol/param_address.h"
#include "protocol/param_store.h"
#include "protocol/sync_ledger.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace fenno {

namespace {

// Bytes ahead of any argument: the ignored p[0] and the command byte p[1].
constexpr size_t kArgs = 2;
// hi lo n, then the data
constexpr size_t kBlockData = 5;
// A 0x7F answer carries board codes only when its length value is above this.
constexpr size_t kBoardCodeMinLength = 8;
// Offsets in a command-set answer where the board code array and the second board array start.
constexpr size_t kBoardCodeAt = 4;
constexpr size_t kBoardHalfAt = 8;
// Status bytes are copied from p[kArgs], so the pitch byte lies kStatusPitchFormat bytes into the
// status block.
constexpr size_t kPitchAt = kArgs + kStatusPitchFormat;

// Bytes of a "hi lo n data" block that both arrived and fit below the target's end.
size_t BlockCount(const uint8_t* p, size_t avail, size_t offset, size_t targetSize) {
    // Precondition: avail >= kBlockData, which callers check. Example: n byte 40 with avail 30
    // leaves min(40, 25) = 25 bytes, then at most targetSize - offset of them.
    size_t count = p[4];
    count = std::min(count, avail - kBlockData);
    // An offset at or past the end yields 0, so the caller copies nothing instead of writing past
    // the target.
    return offset < targetSize ? std::min(count, targetSize - offset) : 0;
}

} // namespace

// Signals the reply event exactly once, on whichever path the payload leaves by.
class Dispatcher::ReplySignal {
  public:
    explicit ReplySignal(AutoResetEvent& event) : m_event(event) {}
    // The destructor covers both early returns and the normal end, and m_done keeps a prior
    // explicit Signal from setting the event a second time.
    ~ReplySignal() { Signal(); }
    ReplySignal(const ReplySignal&) = delete;
    ReplySignal& operator=(const ReplySignal&) = delete;
    void Signal() {
        if (m_done) return;
        m_done = true;
        m_event.Set();
    }

  private:
    AutoResetEvent& m_event;
    bool m_done = false;
};

// sink, ledger and each hook may be empty; every use checks first, so a missing one makes its step
// a no-op.
Dispatcher::Dispatcher(ParamStore& store, DeviceState& state, LinkState& link, EventSink* sink,
                       DispatcherHooks hooks, SyncLedger* ledger)
    : m_store(store), m_state(state), m_link(link), m_sink(sink), m_hooks(std::move(hooks)),
      m_ledger(ledger) {}

void Dispatcher::DispatchReceived(const uint8_t* p, size_t L, size_t available) {
    // Built before the size check so that even a null or too-short payload still releases a
    // waiting sender.
    ReplySignal reply(m_link.replyEvent);
    // Below two bytes there is no command byte to switch on.
    if (!p || available < kArgs) return;
    Dispatch(p, L, available, reply);
    // Before the reply event: a job that wakes on it must see the answer counted.
    if (m_ledger) m_ledger->NoteAnswer(p[1]);
}

// n is the number of valid bytes and is at least kArgs here, so n - kArgs below cannot wrap.
void Dispatcher::Dispatch(const uint8_t* p, size_t L, size_t n, ReplySignal& reply) {
    switch (p[1]) {
    case kCmdLoadMode:
    case kCmdRestoreMode:
        // The read job's first send waits for this signal.
        reply.Signal();
        DebugOutput("Start thread:SynchronizeData\n");
        // The hook is called on this receiving thread; the job it starts finds the reply event
        // already set.
        if (m_hooks.startReadJob) m_hooks.startReadJob();
        return;
    case kCmdGetMode:
        // Only a mode byte that arrived and is below kDeviceModeCount replaces the current mode;
        // anything else keeps the old one.
        if (n > 2 && p[2] < kDeviceModeCount) m_state.currentMode = p[2];
        break;
    case kCmdSetParam:
        m_state.settingsChanged = true;
        break;
    case kCmdParamError:
        ReportError(p, n);
        break;
    case kCmdStatus: {
        std::lock_guard lock(m_state.mutex);
        // A short status answer overwrites only its first count bytes and leaves the rest of the
        // block as it was.
        const size_t count = std::min<size_t>(n - kArgs, kStatusBlockSize);
        std::memcpy(m_state.status.data(), p + kArgs, count);
        // The high nibble minus kMusicPitchBias gives the pitch, for example byte 0x7A gives 7 -
        // kMusicPitchBias. This is done only when that byte arrived.
        if (n > kPitchAt) m_store.musicPitch = (p[kPitchAt] >> 4) - kMusicPitchBias;
        break;
    }
    case kCmdZWave:
        if (m_hooks.processZwaveMsg) m_hooks.processZwaveMsg(p, n);
        break;
    case kCmdReadPlugMem:
        if (m_hooks.zwaveReadMem) m_hooks.zwaveReadMem(p, n);
        break;
    case kCmdReadImage:
        CopyImage(p, n);
        break;
    // These answers carry nothing to store; the guard still releases the reply event.
    case kCmdWriteImage:
    case kCmdWriteImageEnd:
        break;
    case kCmdLearnKey:
        RemoteKey(p, n);
        break;
    case kCmdReadKeys: {
        std::lock_guard lock(m_state.mutex);
        std::memcpy(m_state.remoteKeys.data(), p + kArgs,
                    std::min(n - kArgs, size_t(kRemoteKeyReplySize)));
        break;
    }
    case kCmdDspVersion:
        CopyText(m_state.info.dspVersion.data(), m_state.info.dspVersion.size(), p, n);
        break;
    case kCmdCommandSet:
        // The raw length value is passed because the presence of board codes depends on L, not on
        // how many bytes arrived.
        SetVersionAndBoard(p, L, n);
        break;
    case kCmdModel:
        CopyText(m_state.info.modelName.data(), m_state.info.modelName.size(), p, n);
        break;
    case kCmdMcuVersion:
        CopyText(m_state.info.mcuVersion.data(), m_state.info.mcuVersion.size(), p, n);
        break;
    case kCmdEqImageChanged:
        CopyEqImage(p, n);
        break;
    case kCmdReadSettings: {
        std::lock_guard lock(m_state.mutex);
        const size_t count = std::min<size_t>(n - kArgs, kMachineSettingsSize);
        std::memcpy(m_state.machineSettings.data(), p + kArgs, count);
        // Both copies get the same bytes, so after a read the live and sent settings compare equal
        // over the copied range.
        std::memcpy(m_state.machineSettingsSent.data(), p + kArgs, count);
        break;
    }
    default:
        break;
    }
}

void Dispatcher::CopyImage(const uint8_t* p, size_t n) {
    if (n < kBlockData) return;
    // Big-endian offset from p[2] and p[3], for example 01 20 gives 0x120 = 288.
    const size_t offset = size_t(p[2]) << 8 | p[3];
    const size_t count = BlockCount(p, n, offset, kDeviceImageSize);
    // When the ledger takes the block (StageImage returns true), the store's image is not written.
    if (m_ledger && m_ledger->StageImage(offset, p + kBlockData, count)) return;
    if (count) std::memcpy(m_store.image.data() + offset, p + kBlockData, count);
}

void Dispatcher::CopyEqImage(const uint8_t* p, size_t n) {
    if (n < kBlockData) return;
    const size_t offset = size_t(p[2]) << 8 | p[3];
    // Blocks inside the EQ section are accepted. Past it, only a block that starts exactly at one
    // of the three surround offsets is accepted; others are dropped.
    if (offset < size_t(kEqSectionSize)) {
        // FF FF in the first two data bytes means "no EQ records", whatever the count says.
        if (n >= kBlockData + 2 && p[5] == 0xFF && p[6] == 0xFF) {
            std::fill_n(m_store.eq.begin(), kEqSectionSize, uint8_t(0));
            return;
        }
    } else if (offset != size_t(kSurroundLevelOffset) && offset != size_t(kSurroundLayoutOffset) &&
               offset != size_t(kSurroundFloatOffset)) {
        return;
    }
    const size_t count = BlockCount(p, n, offset, kEqImageSize);
    if (count) std::memcpy(m_store.eq.data() + offset, p + kBlockData, count);
    // The surround layout is decoded again from the bytes just stored, so m_store.surround follows
    // the image.
    if (offset == size_t(kSurroundLayoutOffset))
        m_store.surround = DecodeSurroundLayout(&m_store.eq[kSurroundLayoutOffset]);
}

void Dispatcher::ReportError(const uint8_t* p, size_t n) {
    // Indices at or past n read as 0, so a cut report still formats.
    auto at = [&](size_t i) -> unsigned { return i < n ? p[i] : 0; };
    const unsigned code = at(2);
    // Code 0 means no error.
    if (code == 0 || !m_sink) return;
    // exchange sets the flag and tests it in one step; while it stays set, further reports post
    // nothing.
    if (m_state.errorShown.exchange(true)) return;
    char text[128];
    std::snprintf(text, sizeof text, "参数错误,代码0x:%02X,指令1:0x%02X,指令2:0x%02X ", code, at(3),
                  at(4));
    m_sink->PostText(kEvDeviceError, text);
}

void Dispatcher::RemoteKey(const uint8_t* p, size_t n) {
    // A report cut short carries no key; inventing one would learn a wrong code.
    if (n < 5) return;
    // t always goes to slot 0 and v to slot k. A k outside the table is not stored, but v is still
    // sent to the sink.
    const uint8_t t = p[2], k = p[3], v = p[4];
    {
        std::lock_guard lock(m_state.mutex);
        m_state.remoteKeys[0] = t;
        if (k < kRemoteKeyTableSize) m_state.remoteKeys[k] = v;
    }
    // Not under the lock: the GUI reads the table while handling the event.
    if (m_sink) m_sink->Send(kEvRemoteKey, v, 0);
}

void Dispatcher::CopyText(char* field, size_t fieldSize, const uint8_t* p, size_t n) {
    // Keeps at least one trailing zero in the field. For example, with fieldSize 16 and 40 bytes
    // arrived, at most 15 characters are copied, fewer if kMaxTextReply is smaller or a zero byte
    // comes first.
    const size_t limit = std::min({kMaxTextReply, fieldSize - 1, n - kArgs});
    std::lock_guard lock(m_state.mutex);
    // Clearing first means a shorter answer leaves no tail of the previous text.
    std::memset(field, 0, fieldSize);
    for (size_t i = 0; i < limit && p[kArgs + i] != 0; ++i)
        field[i] = char(p[kArgs + i]);
}

void Dispatcher::SetVersionAndBoard(const uint8_t* p, size_t L, size_t n) {
    std::lock_guard lock(m_state.mutex);
    DeviceInfo& info = m_state.info;
    if (n > 2) info.commandVersion = p[2];
    // Zeroed before the length test, so an answer with L <= kBoardCodeMinLength clears board codes
    // left from an earlier answer.
    info.boardCode.fill(0);
    info.boardCodeHalf.fill(0);
    if (L <= kBoardCodeMinLength) return;
    // L can promise more than arrived; bytes past the payload stay 0.
    for (size_t i = 0; i < info.boardCode.size() && kBoardCodeAt + i < n; ++i)
        info.boardCode[i] = p[kBoardCodeAt + i];
    for (size_t i = 0; i < info.boardCodeHalf.size() && kBoardHalfAt + i < n; ++i)
        info.boardCodeHalf[i] = p[kBoardHalfAt + i];
}

} // namespace fenno
