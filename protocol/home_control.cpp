/*
 * Drives the Z-Wave side of the device. It builds request frames and sends them through Commands,
 * parses controller frames given to ProcessZwaveMsg and plug-memory answers given to
 * ZWaveReadMemFunc, and keeps a node table and a mirror of plug memory under m_mutex. A request
 * method clears an atomic flag, sends, then polls the flag until an answer handler sets it. The
 * read, reset and scene-run work runs as SyncJobs jobs, and the read and reset jobs bypass the TCP
 * write queue while they run. Results reach the GUI as posted or sent sink events.
 */
#include "protocol/home_control.h"

#include "link/debug_output.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace fenno {

using namespace std::chrono_literals;

namespace {

// Incoming payload [b0][12][n][frame...]: where the frame's bytes sit.
constexpr size_t kFrameLengthAt = 2; // n
constexpr size_t kFrameAt = 3;       // SOF or ACK
constexpr size_t kFrameLAt = 4;      // the frame's L
// Function id and callback id inside the SOF frame.
constexpr size_t kFunctionAt = 6;
constexpr size_t kCallbackAt = 7;
constexpr size_t kStatusAt = 8; // also the reporting node of an application command
constexpr size_t kNodeIdAt = 9; // added or removed node; bitmap length; command length
constexpr size_t kBitmapAt = 10;

// Incoming plug memory [b0][14][hi][lo][n][data...].
constexpr size_t kMemDataAt = 5;

constexpr auto kNodeListPoll = 30ms;
// 30 ms times 200 bounds a node-list wait at 6 s, and 10 ms times 600 bounds a step wait at 6 s.
constexpr int kNodeListPolls = 200;
constexpr auto kStepPoll = 10ms;
constexpr int kStepPolls = 600;
constexpr auto kReadAllStart = 30ms;
constexpr auto kReadAllScenes = 50ms;
constexpr auto kJobEndPause = 100ms;
constexpr auto kSceneStepPause = 20ms;
constexpr auto kSleepSlice = 100ms;
// Bound for a single wait on the reply event.
constexpr auto kReplyBound = 2000ms;

// The USB form carries the command and a length before the ack byte; the TCP form has only its
// prefix, as in SendZWaveRequest.
constexpr uint8_t kUsbZWaveAck[] = {kCmdZWave, 1, kZWaveAck};
constexpr uint8_t kTcpZWaveAck[] = {kTcpPrefixZWave, kZWaveAck};

// Bypasses the TCP write queue while a job runs; puts the previous setting back.
class QueueBypass {
  public:
    explicit QueueBypass(LinkState& link)
        : m_link(link), m_was(link.queueEnabled.exchange(false)) {}
    ~QueueBypass() { Restore(); }
    QueueBypass(const QueueBypass&) = delete;
    QueueBypass& operator=(const QueueBypass&) = delete;
    // Restore may run before scope end so the queue is back before a job's end event; the
    // destructor then does nothing.
    void Restore() {
        if (m_done) return;
        m_done = true;
        m_link.queueEnabled.store(m_was);
    }

  private:
    LinkState& m_link;
    bool m_was;
    bool m_done = false;
};

} // namespace

HomeControl::HomeControl(Commands& commands, LinkState& link, DeviceState& state, SyncJobs& jobs,
                         EventSink* sink)
    : m_cmd(commands), m_link(link), m_state(state), m_jobs(jobs), m_sink(sink) {}

HomeControl::~HomeControl() {
    // Scene runs and Z-Wave jobs use this object until their last step.
    m_jobs.JoinAll();
}

bool HomeControl::Network() const {
    Transport* t = m_cmd.ActiveTransport();
    // With no active transport, the USB framing is chosen.
    return t && t->IsNetwork();
}

bool HomeControl::PollFlag(const std::atomic<bool>& flag, std::chrono::milliseconds every,
                           int times) const {
    // A deadline, not a count of naps: naps oversleep on a busy machine, and 200 of them
    // would stretch the bound well past what the user was promised.
    const auto until = std::chrono::steady_clock::now() + every * times;
    while (!flag.load()) {
        // Without a link no answer can come; the wait would only hold up closing.
        if (!Connected()) break;
        const auto now = std::chrono::steady_clock::now();
        if (now >= until) break;
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(every, until - now));
    }
    // The final load reports the flag's value even when the loop stopped for a dropped link or the
    // deadline.
    return flag.load();
}

void HomeControl::SleepWhileConnected(std::chrono::milliseconds total) const {
    const auto until = std::chrono::steady_clock::now() + total;
    // Returns early once the link drops, so a delay step does not hold up closing.
    while (Connected()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= until) break;
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(kSleepSlice, until - now));
    }
}

int HomeControl::SendZWaveRequest(const uint8_t* data, size_t n) {
    const std::vector<uint8_t> frame = EncodeZWaveFrame(kZWaveTypeRequest, data, n);
    // Returns 0 without sending when encoding gives no frame; otherwise it returns what
    // SendPayload returns.
    if (frame.empty()) return 0;
    uint8_t payload[kMaxPayload];
    size_t len = 0;
    if (Network()) {
        // TCP payload is the prefix followed by the frame; USB payload is the command, the frame
        // length, then the frame.
        payload[len++] = kTcpPrefixZWave;
    } else {
        payload[len++] = kCmdZWave;
        payload[len++] = uint8_t(frame.size());
    }
    std::copy(frame.begin(), frame.end(), payload + len);
    len += frame.size();
    return m_cmd.SendPayload(payload, len, false);
}

int HomeControl::SendZWaveAck() {
    if (Network()) return m_cmd.SendPayload(kTcpZWaveAck, sizeof kTcpZWaveAck, false);
    return m_cmd.SendPayload(kUsbZWaveAck, sizeof kUsbZWaveAck, false);
}

bool HomeControl::ZWaveGetNodeList() {
    // Cleared before the send so that only an answer to this request can set it.
    m_nodeListReceived.store(false);
    SendZWaveRequest({kZwNodeList});
    return PollFlag(m_nodeListReceived, kNodeListPoll, kNodeListPolls);
}

bool HomeControl::ZWaveSetDefault() {
    // Set by ProcessZwaveMsg when the set-default frame arrives.
    m_stepDone.store(false);
    SendZWaveRequest({kZwSetDefault, kCallbackSetDefault});
    return PollFlag(m_stepDone, kStepPoll, kStepPolls);
}

void HomeControl::ZWaveAddNode() {
    // No wait here: progress comes back as events from AddNodeProgress.
    SendZWaveRequest({kZwAddNode, kZwModeAny, kCallbackAddNode});
}

void HomeControl::ZWaveRemoveStop() {
    // A sender may be waiting for an answer that the removal flow swallowed.
    m_link.replyEvent.Set();
    SendZWaveRequest({kZwRemoveNode, kZwModeStop});
}

void HomeControl::ZWaveSetNode(int node, uint8_t value) {
    // The HDMI and delay steps and an absent node all finish inside this call by setting
    // m_stepDone, so a scene run does not wait on them.
    m_stepDone.store(false);
    if (node == kHdmiStepNode) {
        DebugOutput("正在执行HDMI操作\n");
        m_stepDone.store(true);
        return;
    }
    if (node == kDelayStepNode) {
        DebugOutput("正在执行延时操作\n");
        SleepWhileConnected(std::chrono::seconds(value));
        m_stepDone.store(true);
        return;
    }
    if (!IsNodePresent(node)) {
        m_stepDone.store(true);
        DebugOutput("此ID不存在，跳过设置命令\n");
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        // Recorded before the send. A transmit without acknowledgement does not restore the old
        // value; it only sets m_plugChanged.
        m_nodes[size_t(node)].state = value;
    }
    // Values 0x80 to 0xFE use the key callback, whose transmit-ok does not finish the step:
    // SendDataCallback leaves that to the plug's report.
    const uint8_t callback = (value >= 0x80 && value <= 0xFE) ? kCallbackKey : kCallbackSwitch;
    SendZWaveRequest(
        {kZwSendData, uint8_t(node), 3, kBasicClass, kBasicSet, value, kTransmitOptions, callback});
}

int HomeControl::WritePlugMemory(int address, const uint8_t* data, size_t n) {
    // Rejects a negative address, a block over kMaxMemData, or a range past plug memory, and
    // returns 0 without sending.
    if (address < 0 || n > size_t(kMaxMemData) || address + int(n) > kPlugMemorySize) return 0;
    return m_cmd.SendMemCommandAt(kCmdWritePlugMem, address, {data, n});
}

void HomeControl::SetPlugRecord(int node, const PlugRecord& record) {
    if (!IsValidNode(node)) return;
    PlugRecord host;
    {
        std::lock_guard lock(m_mutex);
        // Only byte 0 and the name come from record; every other byte keeps the mirrored value,
        // and the merged record is written back to the mirror and then to the device.
        uint8_t* r = &m_memory[size_t(PlugRecordAddress(node))];
        std::copy_n(r, kPlugRecordSize, host.begin());
        host[0] = record[0];
        SetPlugName(host, PlugName(record));
        std::copy(host.begin(), host.end(), r);
    }
    WritePlugMemory(PlugRecordAddress(node), host.data(), host.size());
}

// Sends the mirrored record as it stands.
void HomeControl::WritePlugRecord(int node) {
    if (!IsValidNode(node)) return;
    const PlugRecord host = GetPlugRecord(node);
    WritePlugMemory(PlugRecordAddress(node), host.data(), host.size());
}

void HomeControl::ClearScenes() {
    {
        std::lock_guard lock(m_mutex);
        // Zeroes the mirror from kSceneMemoryBase to its end, then writes an empty record to the
        // device for each scene.
        std::fill(m_memory.begin() + kSceneMemoryBase, m_memory.end(), uint8_t(0));
    }
    const SceneRecord empty{};
    for (int s = 0; s < kSceneCount; ++s)
        WritePlugMemory(SceneAddress(s), empty.data(), empty.size());
}

void HomeControl::SaveScene(int scene, const SceneRecord& record) {
    if (!IsValidScene(scene)) return;
    SetScene(scene, record);
    WritePlugMemory(SceneAddress(scene), record.data(), record.size());
}

// Only sends the read requests: the answers are stored in m_memory when they are handed to
// ZWaveReadMemFunc. Plugs come from the node table as it stands now.
void HomeControl::ZWAVE_ReadAll() {
    std::this_thread::sleep_for(kReadAllStart);
    DebugOutput("ZWAVE_ReadAll\n");
    auto read = [this](int address, int length) {
        // The address is split into high and low bytes, for example 0x0123 gives 0x01 and 0x23.
        m_cmd.SendMemCommand(kCmdReadPlugMem, uint8_t(address >> 8), uint8_t(address),
                             uint8_t(length), nullptr);
    };
    for (int n : PlugNodes())
        read(PlugRecordAddress(n), kPlugRecordSize);
    std::this_thread::sleep_for(kReadAllScenes);
    for (int s = 0; s < kSceneCount; ++s)
        read(SceneAddress(s), kSceneRecordSize);
    // The last answer too, so that a job ending after this has every record; then the signal
    // goes back to the next sender.
    if (m_link.replyEvent.Wait(kReplyBound)) m_link.replyEvent.Set();
}

void HomeControl::ZWAVE_LoadMode(int scene) {
    if (!IsValidScene(scene)) return;
    const SceneRecord record = GetScene(scene);
    for (int i = 0; i < kScenePairs; ++i) {
        const ScenePair step = SceneStep(record, i);
        if (step.node == kEmptyStepNode) continue;
        ZWaveSetNode(step.node, step.value);
        // Steps that finished inside ZWaveSetNode skip the wait. On a timeout the message is
        // logged and the run goes on to the next step.
        if (!m_stepDone.load() && !PollFlag(m_stepDone, kStepPoll, kStepPolls))
            DebugOutput("ZWAVE_LoadMode Time out!\n");
        std::this_thread::sleep_for(kSceneStepPause);
    }
}

int HomeControl::SendRemoteKeyTable() {
    const auto table = RemoteKeyTable();
    // The command byte is followed by the whole table.
    uint8_t payload[1 + kRemoteKeyTableSize] = {kCmdWriteKeys};
    std::copy(table.begin(), table.end(), payload + 1);
    return m_cmd.SendCommandBytes(payload);
}

bool HomeControl::ReadRemoteKeyTable() {
    QueueBypass bypass(m_link);
    // A send that reports 0 or less fails at once and waits for nothing.
    if (m_cmd.SendCommand({kCmdReadKeys}) <= 0) return false;
    const bool answered = m_link.replyEvent.Wait(kReplyBound);
    // The answer's signal belongs to the next sender as well.
    if (answered) m_link.replyEvent.Set();
    // True only when the answer came and the link is still up; the dispatcher's read-keys case
    // stores the table itself.
    return answered && Connected();
}

void HomeControl::SendZWaveJobStart(int kind, int arg1, int arg2) {
    switch (kind) {
    case kZwSendData:
        // arg1 0 means no node; only its low byte is used as the node id.
        if (arg1 != 0) ZWaveSetNode(arg1 & 0xFF, uint8_t(arg2));
        break;
    case kZwAddNode:
        ZWaveAddNode();
        break;
    case kZwRemoveNode:
        SendZWaveRequest({kZwRemoveNode, kZwModeAny, kCallbackRemoveNode});
        break;
    default:
        break;
    }
}

void HomeControl::SendZWaveJobCancel(int kind) {
    // A send-data job is stopped by the abort request: "13 05 00" would be a send to node 5.
    if (kind == kZwSendData)
        SendZWaveRequest({kZwSendDataAbort});
    else if (kind == kZwAddNode || kind == kZwRemoveNode)
        SendZWaveRequest({uint8_t(kind), kZwModeStop, 0x00});
}

void HomeControl::ProcessZwaveMsg(const uint8_t* p, size_t available) {
    if (p == nullptr || available <= kFrameAt) return;
    // Read only what both arrived and the frame itself claims: n after 0x12, then the frame's L
    // (bytes after L, the checksum last, which is not a parameter).
    size_t end = std::min(available, kFrameAt + size_t(p[kFrameLengthAt]));
    if (end <= kFrameAt) return;
    const uint8_t first = p[kFrameAt];
    // A bare ACK needs no reply and carries nothing to act on.
    if (first == kZWaveAck) return;
    // A NAK, CAN or stray byte is not a frame to answer or act on.
    if (first != kZWaveSof || end <= kFrameLAt) return;
    // Example: n 10 and L 8 give min(available, 13) and then 4 + 8 = 12, so the frame's bytes
    // p[5..12] are cut before p[12], the checksum.
    end = std::min(end, kFrameLAt + size_t(p[kFrameLAt]));

    // Every SOF frame is acknowledged before it is acted on, including frames whose function is
    // not handled below.
    SendZWaveAck();
    // The pause is read from m_ackPauseMs on each frame; 0 or less skips it.
    if (int ms = m_ackPauseMs.load(); ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    if (end <= kFunctionAt) return;

    switch (p[kFunctionAt]) {
    case kZwNodeList:
        NodeListAnswer(p, end);
        break;
    case kZwApplicationCommand:
        NodeReport(p, end);
        break;
    case kZwSendData:
        SendDataCallback(p, end);
        break;
    case kZwSetDefault:
        m_stepDone.store(true);
        Post(kEvZWaveEvent, kZwSetDefault, 0);
        break;
    case kZwAddNode:
        AddNodeProgress(p, end);
        break;
    case kZwRemoveNode:
        RemoveNodeProgress(p, end);
        break;
    default:
        break;
    }
}

void HomeControl::NodeListAnswer(const uint8_t* p, size_t end) {
    // Bit j of byte i names node 8 * i + j + 1; for example, byte 0 = 0x05 marks nodes 1 and 3.
    if (end <= kNodeIdAt) return; // no bitmap length: not a node list we can use
    // The bitmap is cut at the frame's end, and at node 232: later bits name no node.
    const size_t bytes =
        std::min({size_t(p[kNodeIdAt]), end - std::min(end, kBitmapAt), size_t(kNodeBitmapSize)});
    {
        std::lock_guard lock(m_mutex);
        // Cleared first, so nodes missing from the new list drop out and every stored state
        // resets.
        m_nodes.fill({});
        for (size_t i = 0; i < bytes; ++i)
            for (int j = 0; j < 8; ++j)
                if (p[kBitmapAt + i] & (1u << j)) {
                    const int node = int(8 * i) + j + 1;
                    // present holds the node id itself, which is never 0 here, so a nonzero value
                    // means present.
                    m_nodes[size_t(node)].present = uint8_t(node);
                }
    }
    m_nodeListReceived.store(true);
}

void HomeControl::NodeReport(const uint8_t* p, size_t end) {
    if (end <= kNodeIdAt) return;
    const size_t length = p[kNodeIdAt];
    // The value is the command's last byte; for example, length 3 reads p[12], which needs end >
    // 12.
    const size_t last = kNodeIdAt + length;
    // An empty command has no value; a length past the frame would read a foreign byte.
    if (length == 0 || last >= end) return;
    const int node = p[kStatusAt];
    if (!IsValidNode(node)) return;
    const uint8_t value = p[last];
    {
        std::lock_guard lock(m_mutex);
        m_nodes[size_t(node)].state = value;
    }
    m_plugChanged.store(true);
    m_stepDone.store(true);
    // lParam packs the node above bit 16 and the value below; for example, node 5 with 0xFF gives
    // 0x0500FF.
    Post(kEvZWaveEvent, kZwApplicationCommand, intptr_t(node) << 16 | value);
}

void HomeControl::SendDataCallback(const uint8_t* p, size_t end) {
    if (end <= kStatusAt) return; // a response without a status, or a cut frame
    const intptr_t callback = p[kCallbackAt];
    // Statuses other than ok and no-ack are ignored. The lParam carries the callback id shifted by
    // 16, plus 1 for no-ack.
    switch (p[kStatusAt]) {
    case kTransmitOk:
        // A key request is done only when the plug reports what it did.
        if (callback != kCallbackKey) m_stepDone.store(true);
        Post(kEvZWaveEvent, kZwSendData, callback << 16);
        break;
    case kTransmitNoAck:
        m_stepDone.store(true);
        m_plugChanged.store(true);
        Post(kEvZWaveEvent, kZwSendData, (callback << 16) + 1);
        break;
    default:
        break;
    }
}

void HomeControl::AddNodeProgress(const uint8_t* p, size_t end) {
    if (end <= kStatusAt) return;
    const uint8_t status = p[kStatusAt];
    switch (status) {
    case kZwStatusReady:
    case kZwStatusFound:
    case kZwStatusFailed:
        Post(kEvZWaveEvent, kZwAddNode, status);
        break;
    case kZwStatusNodeAdded: {
        // Without a usable node id there is no record to fill or write.
        if (end <= kNodeIdAt || !IsValidNode(p[kNodeIdAt])) return;
        const int node = p[kNodeIdAt];
        {
            std::lock_guard lock(m_mutex);
            m_nodes[size_t(node)].present = uint8_t(node);
            std::copy(m_template.begin(), m_template.end(),
                      m_memory.begin() + PlugRecordAddress(node));
        }
        Post(kEvZWaveEvent, kZwAddNode, intptr_t(node) << 16 | kZwStatusNodeAdded);
        break;
    }
    default:
        break;
    }
}

void HomeControl::RemoveNodeProgress(const uint8_t* p, size_t end) {
    if (end <= kStatusAt) return;
    const uint8_t status = p[kStatusAt];
    // Any status other than done is forwarded to the GUI as it came.
    if (status != kZwStatusDone) {
        Post(kEvZWaveEvent, kZwRemoveNode, status);
        return;
    }
    if (end <= kNodeIdAt || !IsValidNode(p[kNodeIdAt])) return;
    const int node = p[kNodeIdAt];
    DebugOutput("REMOVE ID= %d\n", node);
    if (node != 0) {
        std::lock_guard lock(m_mutex);
        m_nodes[size_t(node)].present = 0;
    }
    Post(kEvZWaveEvent, kZwRemoveNode, (intptr_t(node) << 16) + kZwStatusDone);
}

void HomeControl::ZWaveReadMemFunc(const uint8_t* p, size_t available) {
    if (p == nullptr || available < kMemDataAt) return;
    const int a = p[2] << 8 | p[3];
    // Limited first to the bytes that arrived, then below to the length of a single record.
    size_t count = std::min<size_t>(p[4], available - kMemDataAt);
    int start = 0;
    // The address picks the region: below kSceneMemoryBase it is a plug record, and below
    // kPlugMemorySize a scene. The data is copied to the start of the record chosen from a.
    if (a < kSceneMemoryBase) {
        start = PlugRecordAddress(a / kPlugRecordSize);
        count = std::min<size_t>(count, kPlugRecordSize);
    } else if (a < kPlugMemorySize) {
        start = SceneAddress((a - kSceneMemoryBase) / kSceneRecordSize);
        count = std::min<size_t>(count, kSceneRecordSize);
    } else {
        DebugOutput("ZWaveReadMemFunc over range\n");
        return;
    }
    std::lock_guard lock(m_mutex);
    std::memcpy(m_memory.data() + start, p + kMemDataAt, count);
}

void HomeControl::StartReadJob() {
    m_jobs.StartJob("SynchronizeReadZWAVEThreadProc", [this] { SynchronizeReadZWAVEThreadProc(); });
}

void HomeControl::StartResetJob() {
    m_jobs.StartJob("SynchronizeResetThreadProc", [this] { SynchronizeResetThreadProc(); });
}

void HomeControl::StartSceneRun(int scene) {
    // The job reads m_sceneIndex when it runs, not when it is queued.
    m_sceneIndex.store(scene);
    m_jobs.StartJob("ZWAVE_LoadMode", [this] {
        Post(kEvZWaveProgress, kZWaveProgressScene, 0);
        ZWAVE_LoadMode(m_sceneIndex.load());
        Post(kEvZWaveProgress, kZWaveProgressScene, 1);
    });
}

void HomeControl::SynchronizeReadZWAVEThreadProc() {
    QueueBypass bypass(m_link);
    const bool arrived = ZWaveGetNodeList();
    // Records are read only when the list arrived and the controller node is present. If the
    // controller is in the table but the list did not arrive this time, m_synced keeps its old
    // value.
    if (IsNodePresent(kControllerNode)) {
        if (arrived) {
            ZWAVE_ReadAll();
            m_synced.store(true);
            std::this_thread::sleep_for(kJobEndPause);
        }
        bypass.Restore();
        // Send returns only after the GUI handled the end event; when the controller is missing,
        // the event is only posted.
        Send(kEvZWaveProgress, kZWaveProgressJob, 0);
        return;
    }
    m_synced.store(false);
    bypass.Restore();
    Post(kEvZWaveProgress, kZWaveProgressJob, 0);
}

void HomeControl::SynchronizeResetThreadProc() {
    QueueBypass bypass(m_link);
    // Scenes name plugs of the old network: they go only when the controller confirmed that the
    // network is gone, never on a reset that may not have happened.
    if (ZWaveSetDefault()) ClearScenes();
    const bool arrived = ZWaveGetNodeList();
    // Runs whether or not the list arrived.
    ZWAVE_ReadAll();
    // The scenes page trusts this flag: it must say whether the re-read found the module.
    m_synced.store(arrived && IsNodePresent(kControllerNode));
    std::this_thread::sleep_for(kJobEndPause);
    bypass.Restore();
    // The end event is sent, blocking, only when the list arrived; otherwise it is posted.
    if (arrived)
        Send(kEvZWaveProgress, kZWaveProgressJob, 0);
    else
        Post(kEvZWaveProgress, kZWaveProgressJob, 0);
}

// Returns copies taken under m_mutex, so no caller holds a reference into the shared table.
NodeTable HomeControl::Nodes() const {
    std::lock_guard lock(m_mutex);
    return m_nodes;
}

bool HomeControl::IsNodePresent(int node) const {
    if (!IsValidNode(node)) return false;
    std::lock_guard lock(m_mutex);
    return m_nodes[size_t(node)].present != 0;
}

uint8_t HomeControl::NodeState(int node) const {
    if (!IsValidNode(node)) return 0;
    std::lock_guard lock(m_mutex);
    return m_nodes[size_t(node)].state;
}

std::vector<int> HomeControl::PlugNodes() const {
    std::vector<int> nodes;
    std::lock_guard lock(m_mutex);
    for (int n = kFirstPlugNode; n <= kZWaveMaxNode; ++n)
        if (m_nodes[size_t(n)].present != 0) nodes.push_back(n);
    return nodes;
}

PlugRecord HomeControl::GetPlugRecord(int node) const {
    PlugRecord r{};
    // An invalid node gives a zeroed record.
    if (!IsValidNode(node)) return r;
    std::lock_guard lock(m_mutex);
    std::copy_n(m_memory.begin() + PlugRecordAddress(node), kPlugRecordSize, r.begin());
    return r;
}

SceneRecord HomeControl::GetScene(int scene) const {
    SceneRecord r{};
    if (!IsValidScene(scene)) return r;
    std::lock_guard lock(m_mutex);
    std::copy_n(m_memory.begin() + SceneAddress(scene), kSceneRecordSize, r.begin());
    return r;
}

void HomeControl::SetScene(int scene, const SceneRecord& record) {
    if (!IsValidScene(scene)) return;
    std::lock_guard lock(m_mutex);
    std::copy(record.begin(), record.end(), m_memory.begin() + SceneAddress(scene));
}

PlugMemory HomeControl::Memory() const {
    std::lock_guard lock(m_mutex);
    return m_memory;
}

void HomeControl::SetNewPlugTemplate(const PlugRecord& record) {
    std::lock_guard lock(m_mutex);
    m_template = record;
}

PlugRecord HomeControl::NewPlugTemplate() const {
    std::lock_guard lock(m_mutex);
    return m_template;
}

std::array<uint8_t, kRemoteKeyTableSize> HomeControl::RemoteKeyTable() const {
    // Uses m_state.mutex, the lock the dispatcher holds while it writes remoteKeys.
    std::lock_guard lock(m_state.mutex);
    return m_state.remoteKeys;
}

void HomeControl::SetRemoteKeyTable(const std::array<uint8_t, kRemoteKeyTableSize>& table) {
    std::lock_guard lock(m_state.mutex);
    m_state.remoteKeys = table;
}

} // namespace fenno
