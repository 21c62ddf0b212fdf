/*
 * Simulates the amplifier's end of the protocol. Each payload is counted, dispatched on its
 * command byte into zero or more answer payloads, and emitted in order to the output while the
 * call lock is held. Memory, stored modes, key table and settings live under m_mutex so that
 * accessors can copy them from other threads. Z-Wave and plug-memory traffic goes to a replaceable
 * home-control object, by default one that only acknowledges. A key-learn request arms a deadline
 * that Tick later fires. Received payloads are journalled under their own mutex and optionally
 * traced to a file.
 */
#include "sim/sim_device.h"

#include "protocol/commands.h"
#include "protocol/mode_file.h"
#include "protocol/param_address.h"
#include "protocol/param_store.h"
#include "protocol/zwave_frame.h"

#include <algorithm>
#include <cstring>

namespace fenno {
namespace {

// Each record in the parameter section is this header followed by word-count 4-byte words.
constexpr int kParamRecordHeader = 3; // module, index, word count
constexpr int kMeterCount = 6;
constexpr int kMeterRange = 60; // the PC's peak meters show 0..60

// Start volumes unused, both maximum volumes at 99.
constexpr std::array<uint8_t, kMachineSettingsSize> kFactorySettings{0, 0, 0, 0, 0, 0x63, 0x63,
                                                                     0, 0, 0, 0, 0, 0,    0};

// Builds the factory memory through a scratch ParamStore, so the simulator starts from the image
// the parameter store produces.
DeviceImageBytes FactoryImage() {
    ParamStore store;
    store.LoadFactoryImage();
    return store.image;
}

// Longer texts are cut at kMaxTextReply, and the zero-filled vector supplies the terminator;
// "Fenno" gives 7 bytes: command, five letters, 0.
std::vector<uint8_t> TextAnswer(uint8_t cmd, const std::string& text) {
    const size_t n = std::min(text.size(), kMaxTextReply);
    std::vector<uint8_t> a(n + 2, 0); // command, text, terminating zero
    a[0] = cmd;
    std::memcpy(a.data() + 1, text.data(), n);
    return a;
}

// A triangle wave so the PC's meters visibly move, each meter out of phase with the others.
uint8_t MeterLevel(uint32_t poll, int meter) {
    const int period = 2 * kMeterRange;
    // The phase advances 7 per poll, is offset 23 per meter and is taken modulo 120. For poll 10,
    // meter 1: (70 + 23) % 120 = 93, which is above 60, so the level is 120 − 93 = 27.
    const int phase = int((poll * 7u + uint32_t(meter) * 23u) % uint32_t(period));
    return uint8_t(phase <= kMeterRange ? phase : period - phase);
}

} // namespace

// Steps over each record by its header plus 4 bytes per word, so a 2-word record at X puts the
// next header at X + 11. On no match count is left untouched.
int FindParamRecord(const uint8_t* image, int module, int index, int* count) {
    int off = kParamSectionOffset;
    while (off + kParamRecordHeader <= kDeviceImageSize) {
        const int words = image[off + 2];
        const int end = off + kParamRecordHeader + 4 * words;
        // A record without words or running past the end means the rest is not a record list.
        if (words == 0 || end > kDeviceImageSize) return -1;
        if (image[off] == module && image[off + 1] == index) {
            if (count != nullptr) *count = words;
            return off + 3;
        }
        off = end;
    }
    return -1;
}

// The scratch store starts from the factory image, so bytes the file does not cover stay factory.
// config is changed only on success, and only the header's non-empty texts replace the configured
// identity.
bool LoadSimModeFile(const std::string& path, SimConfig& config, std::string& error) {
    ParamStore store;
    store.LoadFactoryImage();
    DeviceInfo header;
    ModeFileError failure;
    // No model to correct the input source for: the file's memory is taken as it stands.
    if (!LoadModeFile(path, store, "", &failure, &header)) {
        error = failure.message;
        return false;
    }
    if (!header.Model().empty()) config.identity.model = std::string(header.Model());
    if (!header.Mcu().empty()) config.identity.mcuVersion = std::string(header.Mcu());
    if (!header.Dsp().empty()) config.identity.dspVersion = std::string(header.Dsp());
    config.image = store.image;
    return true;
}

void SimNoHomeControl::HandleCommand(const uint8_t* p, size_t n, const Emit& emit) {
    switch (p[0]) {
    case kCmdZWave:
        // A Z-Wave command gets a one-byte ACK answer, whatever frame it carried.
        emit({kCmdZWave, 1, kZWaveAck});
        break;
    case kCmdReadPlugMem:
        // No plug memory: an answer with no data bytes keeps the PC's read going.
        emit({kCmdReadPlugMem, n > 1 ? p[1] : uint8_t(0), n > 2 ? p[2] : uint8_t(0), 0});
        break;
    // Any other command routed here, such as a plug-memory write, is answered with its bare
    // command byte.
    default:
        emit({p[0]});
        break;
    }
}

// Bare frames get the same ACK answer as a kCmdZWave command, without inspecting the frame.
void SimNoHomeControl::HandleZWaveFrame(const uint8_t*, size_t, const Emit& emit) {
    emit({kCmdZWave, 1, kZWaveAck});
}

// Every stored mode starts as the power-on memory, while the factory image is kept apart for
// restore. The default home control is installed here, so m_home is never null. A trace file that
// fails to open leaves m_trace null, which TraceOpen reports.
SimDevice::SimDevice(SimConfig config) : m_config(std::move(config)) {
    m_factory = FactoryImage();
    m_memory = m_config.image ? *m_config.image : m_factory;
    m_modes.fill(m_memory);
    m_settings = m_config.settings ? *m_config.settings : kFactorySettings;
    m_home = std::make_unique<SimNoHomeControl>();
    if (!m_config.traceFile.empty()) m_trace = std::fopen(m_config.traceFile.c_str(), "w");
}

SimDevice::~SimDevice() {
    if (m_trace != nullptr) std::fclose(m_trace);
}

// Time in ms, then each byte as a space and two upper-case hex digits: 1500 ms with bytes 0x0E
// 0x01 gives "1500 0E 01".
std::string SimJournalLine(const SimJournalEntry& entry) {
    std::string line = std::to_string(entry.time.count());
    char hex[4];
    for (uint8_t b : entry.bytes) {
        std::snprintf(hex, sizeof hex, " %02X", b);
        line += hex;
    }
    return line;
}

// The trace line is written before the journalLimit check, so tracing works even with a limit of
// 0. A full journal drops its oldest entry, so it holds at most journalLimit entries.
void SimDevice::NoteReceived(const uint8_t* bytes, size_t n) {
    if (bytes == nullptr || n == 0) return;
    SimJournalEntry entry{
        std::chrono::duration_cast<std::chrono::milliseconds>(SimClock::now() - m_start),
        std::vector<uint8_t>(bytes, bytes + n)};
    std::lock_guard lock(m_journalMutex);
    if (m_trace != nullptr) {
        // One whole line per payload, flushed, so a trace survives the process being killed.
        std::fprintf(m_trace, "%s\n", SimJournalLine(entry).c_str());
        std::fflush(m_trace);
    }
    if (m_config.journalLimit == 0) return;
    if (m_journal.size() >= m_config.journalLimit) m_journal.pop_front();
    m_journal.push_back(std::move(entry));
}

std::vector<SimJournalEntry> SimDevice::Journal() const {
    std::lock_guard lock(m_journalMutex);
    return {m_journal.begin(), m_journal.end()};
}

void SimDevice::ClearJournal() {
    std::lock_guard lock(m_journalMutex);
    m_journal.clear();
}

// Taking the call lock means the output is never swapped while a handler is emitting through it.
void SimDevice::SetOutput(SimOutput output) {
    std::lock_guard call(m_callMutex);
    m_output = std::move(output);
}

// A null argument restores the acknowledging default, keeping m_home non-null for every handler.
void SimDevice::SetHomeControl(std::unique_ptr<SimHomeControl> homeControl) {
    std::lock_guard call(m_callMutex);
    m_home = homeControl ? std::move(homeControl) : std::make_unique<SimNoHomeControl>();
}

// Counting happens before dispatch, so unanswered commands still appear in FramesIn. Answers are
// gathered first and emitted under the same call lock, so they leave in order and before any other
// call's answers.
void SimDevice::HandlePayload(const uint8_t* payload, size_t n) {
    if (payload == nullptr || n == 0) return;
    std::lock_guard call(m_callMutex);
    m_framesIn[payload[0]].fetch_add(1);
    Answers answers;
    Dispatch(payload, n, answers);
    Emit(answers);
}

// Bare frames are counted in m_zwaveIn only, not in the per-command counters.
void SimDevice::HandleZWaveFrame(const uint8_t* frame, size_t n) {
    if (frame == nullptr || n == 0) return;
    std::lock_guard call(m_callMutex);
    m_zwaveIn.fetch_add(1);
    Answers answers;
    m_home->HandleZWaveFrame(frame, n,
                             [&](std::vector<uint8_t> a) { answers.push_back(std::move(a)); });
    Emit(answers);
}

// A pending learn fires once now reaches its due time: it is cleared, byte 0 of the key table
// becomes kLearnedRemoteType, and the answer carries the type, the key and the code. m_mutex is
// released before the home control ticks.
void SimDevice::Tick(SimClock::time_point now) {
    std::lock_guard call(m_callMutex);
    Answers answers;
    {
        std::lock_guard lock(m_mutex);
        if (m_learn && now >= m_learn->due) {
            const uint8_t k = m_learn->key;
            const uint8_t v = LearnedCode(k);
            m_learn.reset();
            m_keys[0] = kLearnedRemoteType;
            // Byte 0 holds the remote type; a key number outside the table is not stored.
            if (k >= 1 && k < kRemoteKeyTableSize) m_keys[k] = v;
            answers.push_back({kCmdLearnKey, kLearnedRemoteType, k, v});
        }
    }
    m_home->Tick(now, [&](std::vector<uint8_t> a) { answers.push_back(std::move(a)); });
    Emit(answers);
}

// Returns the earlier of the home control's deadline and a pending learn's due time, or whichever
// exists. The call lock is released before m_mutex is taken, so this method never holds both.
std::optional<SimClock::time_point> SimDevice::NextDeadline() const {
    std::optional<SimClock::time_point> home;
    {
        std::lock_guard call(m_callMutex);
        home = m_home->NextDeadline();
    }
    std::lock_guard lock(m_mutex);
    if (!m_learn) return home;
    if (!home) return m_learn->due;
    return std::min(*home, m_learn->due);
}

// Empty answers have no command byte to count and are skipped. Without an output, answers are
// still counted in FramesOut.
void SimDevice::Emit(const Answers& answers) {
    for (const auto& a : answers) {
        if (a.empty()) continue;
        m_framesOut[a[0]].fetch_add(1);
        if (m_output) m_output(a.data(), a.size());
    }
}

// For key 5: 5 × 29 = 145, the low seven bits give 17, and setting the top bit gives 0x91.
uint8_t SimDevice::LearnedCode(uint8_t key) {
    // Distinct and non-zero for every key number below 128.
    return uint8_t(0x80 | ((key * 29) & 0x7F));
}

// arg is the second byte, or 0 when absent. An out-of-range or missing mode is ignored but still
// acknowledged, so the PC always gets its answer.
void SimDevice::Dispatch(const uint8_t* p, size_t n, Answers& out) {
    const uint8_t cmd = p[0];
    const uint8_t arg = n > 1 ? p[1] : 0;
    const bool modeOk = n > 1 && arg < kDeviceModeCount;
    auto ack = [&] { out.push_back({cmd}); };

    switch (cmd) {
    case kCmdSetCurrentMode: {
        std::lock_guard lock(m_mutex);
        if (modeOk) m_currentMode = arg;
        ack();
        break;
    }
    case kCmdStoreMode: {
        std::lock_guard lock(m_mutex);
        // Stores a copy: later edits to working memory reach the slot only when stored again.
        if (modeOk) m_modes[arg] = m_memory;
        ack();
        break;
    }
    case kCmdLoadMode:
    case kCmdRestoreMode: {
        std::lock_guard lock(m_mutex);
        if (modeOk) {
            // Restore first resets the slot to the factory image; then both commands copy the slot
            // into working memory and make it current.
            if (cmd == kCmdRestoreMode) m_modes[arg] = m_factory;
            m_memory = m_modes[arg];
            m_currentMode = arg;
        }
        // Exactly one answer: each one makes the PC start a full read.
        ack();
        break;
    }
    case kCmdGetMode: {
        std::lock_guard lock(m_mutex);
        out.push_back({kCmdGetMode, uint8_t(m_currentMode)});
        break;
    }
    case kCmdSetParam:
        // Parameter writes that are malformed or name no known row are dropped, yet still
        // acknowledged.
        WriteParam(p, n);
        ack();
        break;
    case kCmdStatus: {
        std::lock_guard lock(m_mutex);
        std::vector<uint8_t> a{kCmdStatus};
        const auto status = StatusLocked();
        a.insert(a.end(), status.begin(), status.end());
        // The meter levels overwrite the first kMeterCount status bytes, and each poll advances
        // the wave.
        for (int i = 0; i < kMeterCount; ++i)
            a[1 + i] = MeterLevel(m_statusPolls, i);
        ++m_statusPolls;
        out.push_back(std::move(a));
        break;
    }
    case kCmdZWave:
    case kCmdWritePlugMem:
    case kCmdReadPlugMem:
        m_home->HandleCommand(p, n, [&](std::vector<uint8_t> a) { out.push_back(std::move(a)); });
        break;
    case kCmdReadImage:
        ReadMemory(p, n, out);
        break;
    case kCmdWriteImage:
        WriteMemory(p, n, kDeviceImageSize);
        ack();
        break;
    case kCmdWriteEqImage:
        // Only the EQ part of the memory can be reached this way.
        WriteMemory(p, n, kEqImageSize);
        ack();
        break;
    case kCmdWriteImageEnd:
    case kCmdResetMachine:
        ack();
        break;
    case kCmdLearnKey: {
        std::lock_guard lock(m_mutex);
        // The answer is the learned key itself, once the pretend remote has been pressed.
        m_learn = PendingLearn{arg, SimClock::now() + m_config.learnDelay};
        break;
    }
    case kCmdEndLearn: {
        std::lock_guard lock(m_mutex);
        // Cancelling drops any pending learn, so Tick sends nothing for it.
        m_learn.reset();
        ack();
        break;
    }
    case kCmdReadKeys: {
        std::lock_guard lock(m_mutex);
        std::vector<uint8_t> a{kCmdReadKeys};
        // Only the first kRemoteKeyReplySize bytes of the table are sent.
        a.insert(a.end(), m_keys.begin(), m_keys.begin() + kRemoteKeyReplySize);
        out.push_back(std::move(a));
        break;
    }
    case kCmdWriteKeys: {
        std::lock_guard lock(m_mutex);
        // n is at least 1 here because HandlePayload rejects empty payloads. A short payload
        // updates only the leading entries; a long one is cut at the table size.
        const size_t k = std::min(n - 1, m_keys.size());
        std::copy_n(p + 1, k, m_keys.begin());
        ack();
        break;
    }
    case kCmdWriteSettings: {
        std::lock_guard lock(m_mutex);
        // The same rule as the key table: leading bytes only, at most the block size.
        const size_t k = std::min(n - 1, m_settings.size());
        std::copy_n(p + 1, k, m_settings.begin());
        ack();
        break;
    }
    case kCmdReadSettings: {
        std::lock_guard lock(m_mutex);
        std::vector<uint8_t> a{kCmdReadSettings};
        a.insert(a.end(), m_settings.begin(), m_settings.end());
        out.push_back(std::move(a));
        break;
    }
    case kCmdDspVersion:
        out.push_back(TextAnswer(cmd, m_config.identity.dspVersion));
        break;
    case kCmdModel:
        out.push_back(TextAnswer(cmd, m_config.identity.model));
        break;
    case kCmdMcuVersion:
        out.push_back(TextAnswer(cmd, m_config.identity.mcuVersion));
        break;
    case kCmdCommandSet: {
        const auto& id = m_config.identity;
        // The answer is the command, the command-set number, a zero byte, then the kBoardCodeSize
        // board-code bytes.
        std::vector<uint8_t> a{kCmdCommandSet, uint8_t(id.commandSet), 0};
        a.insert(a.end(), id.board.begin(), id.board.end());
        out.push_back(std::move(a));
        break;
    }
    default:
        break; // 0x8A: the PC is gone; unknown commands: no answer either
    }
}

// The record must be named by an unknown-free lookup and p[1] must be 0. The word count is limited
// by the count byte, by the whole words present and by the row's count: a count of 4 with 9 data
// bytes gives 2 words, and a 1-word row writes only 1.
void SimDevice::WriteParam(const uint8_t* p, size_t n) {
    // 09 00 module index count, then count big-endian words.
    if (n < 5 || p[1] != 0) return;
    const ParamEntry* row = FindParam(p[2], p[3]);
    if (row == nullptr) return;
    // The layout is fixed: a longer array stops at the row's own words, whatever count byte an
    // image write left in memory, so it never reaches the next record.
    const size_t given = std::min<size_t>(p[4], (n - 5) / 4);
    const size_t k = std::min<size_t>(given, row->count);
    std::lock_guard lock(m_mutex);
    std::copy_n(p + 5, 4 * k, m_memory.begin() + row->ValueOffset());
}

// A request too short to carry a count is answered with zero data bytes, echoing whatever address
// bytes came. The offset is big-endian from bytes 1 and 2. The count is capped at kMaxMemData and
// at the bytes left in the image, so an offset past the end gives 0 and copies nothing.
void SimDevice::ReadMemory(const uint8_t* p, size_t n, Answers& out) const {
    if (n < 4) {
        out.push_back({kCmdReadImage, n > 1 ? p[1] : uint8_t(0), n > 2 ? p[2] : uint8_t(0), 0});
        return;
    }
    const int offset = p[1] * 256 + p[2];
    int count = std::min<int>(p[3], kMaxMemData);
    count = std::clamp(count, 0, std::max(0, kDeviceImageSize - offset));
    // The answer's count says how many bytes follow, so the PC never reads past the payload.
    std::vector<uint8_t> a{kCmdReadImage, p[1], p[2], uint8_t(count)};
    std::lock_guard lock(m_mutex);
    a.insert(a.end(), m_memory.begin() + std::min(offset, kDeviceImageSize),
             m_memory.begin() + std::min(offset, kDeviceImageSize) + count);
    out.push_back(std::move(a));
}

// Offsets at or past limit are ignored. The count is the smallest of the count byte, the data
// bytes present and the room left below limit.
void SimDevice::WriteMemory(const uint8_t* p, size_t n, int limit) {
    if (n < 4) return;
    const int offset = p[1] * 256 + p[2];
    if (offset >= limit) return;
    const int count = std::min({int(p[3]), int(n - 4), limit - offset});
    std::lock_guard lock(m_mutex);
    std::copy_n(p + 4, count, m_memory.begin() + offset);
}

// The caller must hold m_mutex. Pitch is capped at 15 to fit the high nibble, and the decoder
// format fills the low nibble.
std::array<uint8_t, kStatusBlockSize> SimDevice::StatusLocked() const {
    std::array<uint8_t, kStatusBlockSize> s{};
    // The pitch record holds pitch + 5 in its last byte.
    const uint8_t pitch =
        std::min<uint8_t>(m_memory[FindParam(kMusicPitch)->ValueOffset() + 3], 0x0F);
    s[kStatusPitchFormat] = uint8_t((pitch << 4) | (m_config.decoderFormat & 0x0F));
    const CodecBoards& c = m_config.identity.codecs;
    s[kStatusMicCodec] = c.mic;
    s[kStatusCh78Codec] = c.ch78;
    s[kStatusCh56Codec] = c.ch56;
    s[kStatusCh34Codec] = c.ch34;
    s[kStatusCh12Codec] = c.ch12;
    s[kStatusMusicCodec] = c.music;
    return s;
}

// Each load is atomic, but the sum is not one snapshot while handlers run.
uint64_t SimDevice::TotalFramesIn() const {
    uint64_t t = 0;
    for (const auto& c : m_framesIn)
        t += c.load();
    return t;
}

uint64_t SimDevice::TotalFramesOut() const {
    uint64_t t = 0;
    for (const auto& c : m_framesOut)
        t += c.load();
    return t;
}

DeviceImageBytes SimDevice::Memory() const {
    std::lock_guard lock(m_mutex);
    return m_memory;
}

// Out-of-range mode numbers are clamped to the nearest slot, so -1 gives mode 0.
DeviceImageBytes SimDevice::StoredMode(int mode) const {
    std::lock_guard lock(m_mutex);
    return m_modes[size_t(std::clamp(mode, 0, kDeviceModeCount - 1))];
}

std::array<uint8_t, kRemoteKeyTableSize> SimDevice::KeyTable() const {
    std::lock_guard lock(m_mutex);
    return m_keys;
}

std::array<uint8_t, kMachineSettingsSize> SimDevice::Settings() const {
    std::lock_guard lock(m_mutex);
    return m_settings;
}

int SimDevice::CurrentMode() const {
    std::lock_guard lock(m_mutex);
    return m_currentMode;
}

// m_config is not written after construction, so no lock is taken.
SimIdentity SimDevice::Identity() const {
    return m_config.identity;
}

// Takes the state lock itself, unlike StatusLocked, which Dispatch calls with the lock already
// held.
std::array<uint8_t, kStatusBlockSize> SimDevice::StatusBlock() const {
    std::lock_guard lock(m_mutex);
    return StatusLocked();
}

} // namespace fenno
