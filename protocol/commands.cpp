/*
 * Turns each setting into two steps, in order: the value is written into the ParamStore (host
 * value, image word or EQ record), then a command goes out through the current transport. Every
 * send passes through SendPayload, which runs the m_onSend hook before checking for a transport,
 * so the store changes even with no link. EQ bands go to a block's module as biquad coefficients
 * and are also kept as records in the EQ image. The delay split filters sit in bands 13 and 14 of
 * the output blocks, which is why SetDelayMode rewrites them. The device-mode calls record the
 * mode in m_state, and the machine-settings calls copy their record there under its mutex.
 */
#include "protocol/commands.h"

#include "eq/biquad.h"
#include "eq/eq_block.h"
#include "protocol/bytes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace fenno {
namespace {

std::array<uint8_t, 4> Be32(uint32_t v) {
    std::array<uint8_t, 4> b{};
    StoreBe32(b.data(), v);
    return b;
}

// The number of band records CopyEqBlock copies when the two blocks are not both output blocks: 15
// for blocks 0 and 1, 7 for 2..5, 10 for 6, 9 for 7..14, 5 for the record EQ, otherwise 8.
int CopyCount(int block) {
    if (block <= 1) return 15;
    if (block <= 5) return 7;
    if (block == 6) return 10;
    if (block <= 14) return 9;
    if (block == kRecordEqBlock) return 5;
    return 8;
}

} // namespace

// Both gains convert dB to a linear amplitude, 10^(x/20); g2 first bends the level with a
// quadratic. At 0 dB both come out as 1.0. The g1, g2 pair appears again in words 4 and 5, after
// the two fixed words.
std::array<uint32_t, 6> SurroundDistanceFilter(float levelDb) {
    double l = levelDb;
    uint32_t g1 = FloatBits(float(std::pow(10.0, l / 20.0)));
    uint32_t g2 = FloatBits(float(std::pow(10.0, (0.0022594517 * l * l + 0.799902 * l) / 20.0)));
    return {g1, g2, kDistanceFilterWord2, kDistanceFilterWord3, g1, g2};
}

// m_onSend runs on every call, even when nothing is sent. The transport pointer is loaded once for
// the whole send. The result is 0 with no transport or an empty payload.
int Commands::SendPayload(const uint8_t* payload, size_t length, bool wait) {
    if (m_onSend) m_onSend();
    Transport* t = m_transport.load();
    if (!t || length == 0) return 0;
    return t->SendPayload(payload, length, wait);
}

int Commands::SendCommandBytes(std::span<const uint8_t> bytes) {
    uint8_t buf[kMaxPayload];
    size_t n = 0;
    // Network links put a prefix byte before the command. Command bytes beyond kMaxUsbPayload are
    // cut off without notice.
    if (IsNetwork()) buf[n++] = kTcpPrefixCommand;
    size_t take = std::min(bytes.size(), kMaxUsbPayload);
    std::copy_n(bytes.begin(), take, buf + n);
    return SendPayload(buf, n + take, true);
}

int Commands::SendCommand(std::initializer_list<uint8_t> bytes) {
    return SendCommandBytes(std::span<const uint8_t>(bytes.begin(), bytes.size()));
}

int Commands::SendMemCommand(uint8_t cmd, uint8_t offsetHi, uint8_t offsetLo, uint8_t length,
                             const uint8_t* data) {
    uint8_t buf[4 + kMaxMemData] = {cmd, offsetHi, offsetLo, length};
    size_t total = 4;
    if (data) { // reads carry a length but no data
        // Written data is capped at kMaxMemData and the length byte is rewritten to match, so the
        // header never claims more than was copied. A read keeps the caller's length.
        uint8_t n = std::min<uint8_t>(length, kMaxMemData);
        buf[3] = n;
        std::copy_n(data, n, buf + 4);
        total += n;
    }
    return SendCommandBytes({buf, total});
}

int Commands::SendParamValues(uint8_t module, uint8_t index, const uint8_t* values, int n) {
    n = std::clamp(n, 0, 13); // 5 + 4n must fit one report
    uint8_t buf[5 + 4 * 13];
    buf[0] = kCmdSetParam;
    buf[1] = 0;
    buf[2] = module;
    buf[3] = index;
    buf[4] = uint8_t(n);
    std::copy_n(values, 4 * n, buf + 5);
    return SendCommandBytes({buf, size_t(5 + 4 * n)});
}

// Unknown and Raw parameters are ignored. The value is first reduced to what the device receives:
// truncated for integer kinds, rounded through float otherwise. So 3.9 for an integer kind stores
// and sends 3.
void Commands::SetParam(int module, int index, double value) {
    const ParamEntry* e = FindParam(module, index);
    if (!e || e->kind == ValueKind::Raw) return;
    double host = IsIntKind(e->kind) ? std::trunc(value) : double(float(value));
    m_store.host[ParamRowOf(e)] = host;
    uint32_t word = HostToDevice(e->kind, host);
    // A parameter without an image slot updates only the host value and the device.
    if (e->hasImageSlot) m_store.SetWord(*e, 0, word);
    auto b = Be32(word);
    SendParamValues(uint8_t(module), uint8_t(index), b.data(), 1);
}

void Commands::SetParamArray(int module, int index, const uint8_t* values, int n) {
    const ParamEntry* e = FindParam(module, index);
    if (e && e->hasImageSlot) {
        int words = std::min<int>(n, e->count); // never spill into the next record
        std::copy_n(values, 4 * words, &m_store.image[e->ValueOffset()]);
    }
    // Sent even when the table has no entry for the parameter, and with the caller's full count.
    SendParamValues(uint8_t(module), uint8_t(index), values, n);
}

void Commands::SetParamWords(int module, int index, std::span<const uint32_t> words) {
    std::vector<uint8_t> bytes(words.size() * 4);
    for (size_t i = 0; i < words.size(); ++i)
        StoreBe32(&bytes[4 * i], words[i]);
    SetParamArray(module, index, bytes.data(), int(words.size()));
}

// The five coefficients go out as big-endian floats in the order the caller gives them.
void Commands::SendBiquad(int module, int index, float c0, float c1, float c2, float c3, float c4) {
    uint8_t v[20];
    float c[5] = {c0, c1, c2, c3, c4};
    for (int i = 0; i < 5; ++i)
        StoreBeFloat(v + 4 * i, c[i]);
    SendParamValues(uint8_t(module), uint8_t(index), v, 5);
}

void Commands::WriteEqRecord(int block, int band, float gainDb, int freqHz, float q,
                             int filterType) {
    // The store is written before the offset check, so a record that is not sent is still kept on
    // the PC.
    EqRecordBytes rec = EncodeEqRecord(gainDb, freqHz, q, uint8_t(filterType));
    m_store.StoreEqRecord(block, band, rec);
    int off = EqRecordOffset(block, band);
    // The record EQ has no place in the device's image: sending it would land on Mic A's bands.
    if (off < 0 || off + kEqRecordSize > kEqSectionSize) return;
    SendMemCommandAt(kCmdWriteEqImage, off, rec);
}

void Commands::SetEqBand(int block, int band, int filterType, int freqHz, float gainDb, float q,
                         float aux) {
    // Module 13 from index 0 holds the record levels and the record compressor, not the record
    // EQ's filters: sending them there would rewrite the record mix. The record EQ stays on the PC.
    if (block == kRecordEqBlock) {
        WriteEqRecord(block, band, gainDb, freqHz, q, filterType);
        return;
    }
    BiquadCoeffs bq = ComputeBiquad(filterType, freqHz, gainDb, q, aux, kSampleRate);
    // An invalid block sends to block 7's module at base index 0.
    int module = IsValidBlock(block) ? kEqBlocks[block].module : kEqBlocks[7].module;
    int base = IsValidBlock(block) ? kEqBlocks[block].baseIndex : 0;
    // The feedback terms go first and negated, -a1 then -a2, followed by b0, b1 and b2.
    SendBiquad(module, base + band, float(-bq.a1), float(-bq.a2), float(bq.b0), float(bq.b1),
               float(bq.b2));
    WriteEqRecord(block, band, gainDb, freqHz, q, filterType);
}

void Commands::ResetEqBlock(int block) {
    if (!IsValidBlock(block)) return;
    std::span<const int> freqs = DefaultFreqs(block); // output blocks leave bands 13, 14 alone
    // Each listed band becomes type 1 at 0 dB and Q 1.41 at the block's default frequency.
    for (size_t b = 0; b < freqs.size(); ++b)
        SetEqBand(block, int(b), 1, freqs[b], 0.0f, 1.41f);
}

void Commands::ResetSubEqBlock(int block) {
    if (!IsOutputBlock(block)) return;
    // Writes bands 0..12 of an output block. Bands 0..8 go flat at their frequencies, band 9
    // becomes type 18 and band 10 type 20 at 100 Hz, and bands 11 and 12 become type 1 at 100 Hz.
    // Bands 13 and 14 are left alone.
    constexpr int freqs[13] = {31, 62, 250, 500, 1000, 2000, 4000, 8000, 16000, 100, 100, 100, 100};
    constexpr int types[13] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 18, 20, 1, 1};
    for (int b = 0; b < 13; ++b)
        SetEqBand(block, b, types[b], freqs[b], 0.0f, 1.41f);
}

void Commands::ResendEqBlock(int block) {
    if (!IsValidBlock(block)) return;
    // Replays every band from its stored record through SetEqBand, so the device gets fresh
    // coefficients and each record is rewritten from its own decoded values.
    for (int b = 0; b < kEqBlocks[block].bands; ++b) {
        EqRecord r = m_store.ReadEqBand(block, b);
        SetEqBand(block, b, r.type, r.freqHz, r.gainDb, r.q);
    }
}

int Commands::CopyEqBlock(int src, int dst) {
    if (!IsValidBlock(src) || !IsValidBlock(dst)) return 0;
    // Two output blocks copy 13 bands (0..12, leaving the split filters alone); any other pair
    // copies the smaller of the two CopyCount values. For example, block 6 to block 0 copies 10.
    int count =
        (IsOutputBlock(src) && IsOutputBlock(dst)) ? 13 : std::min(CopyCount(src), CopyCount(dst));
    // Records are copied byte for byte in the store first. ResendEqBlock then sends every band of
    // dst, including bands that were not copied. Returns 1, or 0 when either block is invalid.
    for (int b = 0; b < count; ++b) {
        EqRecordBytes rec;
        const uint8_t* p = m_store.EqRecordAt(src, b);
        std::copy_n(p, kEqRecordSize, rec.begin());
        m_store.StoreEqRecord(dst, b, rec);
    }
    ResendEqBlock(dst);
    return 1;
}

// Seven words: the threshold as given, then 0, then 1 − 1/ratio, then two fixed values, then
// attack and release as 1 − e^(−1/(ms × 48)). A ratio of 4 gives 0.75, and an attack of 1 ms gives
// 1 − e^(−1/48) ≈ 0.0206.
std::array<uint32_t, 7> Commands::CompressorWords(float threshold, float ratio, float attackMs,
                                                  float releaseMs) const {
    return {FloatBits(threshold),
            FloatBits(0.0f),
            FloatBits(1.0f - 1.0f / ratio),
            FloatBits(20.0f),
            FloatBits(0.05f),
            FloatBits(float(1.0 - std::exp(-1.0 / (double(attackMs) * 48.0)))),
            FloatBits(float(1.0 - std::exp(-1.0 / (double(releaseMs) * 48.0))))};
}

void Commands::SetChannelCompressor(int ch, float threshold, float ratio, float attackMs,
                                    float releaseMs) {
    // Accepts channels 0..kRecordChannel. The record channel writes index 4 of its module, every
    // other channel index 27. The store keeps the four values exactly as passed.
    if (ch < 0 || ch > kRecordChannel) return;
    m_store.compressor[ch] = {threshold, ratio, attackMs, releaseMs};
    auto w = CompressorWords(threshold, ratio, attackMs, releaseMs);
    SetParamWords(ChannelModule(ch), ch == kRecordChannel ? 4 : 27, w);
}

void Commands::SetMusicCompressor(float threshold, float ratio, float attackMs, float releaseMs) {
    m_store.musicCompressor = {threshold, ratio, attackMs, releaseMs};
    auto w = CompressorWords(threshold, ratio, attackMs, releaseMs);
    SetParamWords(4, 14, w);
}

void Commands::SetDelayMode(int ch, int mode) {
    if (ch < 0 || ch >= kOutputChannels) return;
    // The mode is normalised to 0 or 1 and stored before SetDelaySplit runs, because the split
    // takes its filter types from delayMode. The row is read back from band 13, so the split
    // frequency is kept.
    mode = mode ? 1 : 0;
    m_store.delayMode[ch] = mode;
    // The first word is always 1.0; the second is 1.0 for mode 0 and 0.0 for mode 1.
    const uint32_t w[2] = {FloatBits(1.0f), FloatBits(mode == 0 ? 1.0f : 0.0f)};
    SetParamWords(ch + 5, 17, w);
    SetDelaySplit(ch, FindDelaySplitRow(ch));
}

void Commands::SetDelaySplit(int ch, int row) {
    if (ch < 0 || ch >= kOutputChannels) return;
    // A row outside the table is clamped. Row 3 gives 800 Hz on band 13 and 1300 Hz on band 14.
    row = std::clamp(row, 0, kDelaySplitRows - 1);
    int f1 = 500 + 100 * row, f2 = 1000 + 100 * row;
    bool highFreqDelay = m_store.delayMode[ch] == 0;
    // Mode 0 uses types 3 and 2 on bands 13 and 14; mode 1 makes both type 1, and at 0 dB they
    // leave the signal flat.
    SetEqBand(ch + 7, 13, highFreqDelay ? 3 : 1, f1, 0.0f, 0.707f);
    SetEqBand(ch + 7, 14, highFreqDelay ? 2 : 1, f2, 0.0f, 0.707f);
}

int Commands::FindDelaySplitRow(int ch) const {
    int f = m_store.ReadEqBand(ch + 7, 13).freqHz;
    for (int r = 0; r < kDelaySplitRows; ++r)
        if (500 + 100 * r == f) return r;
    return 0;
}

void Commands::SetEchoRightPredelay(int echo, int percent) {
    echo = echo ? 1 : 0;
    percent = std::clamp(percent, 0, 50);
    // Any non-zero echo selects indices 28, 30 and 27, and zero selects 11, 13 and 10. The percent
    // goes into the host row and out as a word with the percent in its low byte. The delay sent is
    // that share of the truncated time, never below 1.35 ms: a 200 ms time at 30% sends 60 ms.
    const int pctIndex = echo ? 28 : 11, timeIndex = echo ? 30 : 13, outIndex = echo ? 27 : 10;
    m_store.host[ParamRowOf(FindParam(2, pctIndex))] = percent;
    const uint8_t pct[4] = {0, 0, 0, uint8_t(percent)};
    SetParamArray(2, pctIndex, pct, 1);
    float t = std::trunc(float(m_store.Host(2, timeIndex)));
    float delay = t * float(percent) / 100.0f;
    if (delay < 1.35f) delay = 1.35f;
    auto b = Be32(MsToSamples(delay));
    SetParamArray(2, outIndex, b.data(), 1);
}

void Commands::SetEchoRightDelay(int echo, int percent) {
    echo = echo ? 1 : 0;
    // Here the percent may be negative. Its low byte carries it in two's complement (−20 becomes
    // 0xEC), and the delay is the time plus that share: 200 ms at −20% gives 160 ms.
    percent = std::clamp(percent, -50, 50);
    const int pctIndex = echo ? 29 : 12, timeIndex = echo ? 30 : 13, outIndex = echo ? 32 : 15;
    m_store.host[ParamRowOf(FindParam(2, pctIndex))] = percent;
    const uint8_t pct[4] = {0, 0, 0, uint8_t(int8_t(percent))};
    SetParamArray(2, pctIndex, pct, 1);
    float t = std::trunc(float(m_store.Host(2, timeIndex)));
    float delay = t * float(percent) / 100.0f + t;
    auto b = Be32(MsToSamples(delay));
    SetParamArray(2, outIndex, b.data(), 1);
}

void Commands::SetMicFbc(int mic, int rate) {
    mic = mic ? 1 : 0;
    const int rateIndex = mic ? 61 : 38, timeIndex = mic ? 62 : 39, flagIndex = mic ? 63 : 40;
    m_store.fbcRate[mic] = rate;
    // A rate of 1, 0 or below only sets the flag word to 1; the rate and time words are not sent.
    // fbcRate is stored in every case.
    if (rate == 1 || rate <= 0) {
        const uint8_t on[4] = {0, 0, 0, 1};
        SetParamArray(1, flagIndex, on, 1);
        return;
    }
    const uint8_t off[4] = {0, 0, 0, 0};
    SetParamArray(1, flagIndex, off, 1);
    // A rate of 5 sends a step of 2π·5/48000 ≈ 0.000654 and a time of 1000/20 − 25 = 25 ms.
    auto step = Be32(FloatBits(float(2.0 * std::numbers::pi * rate / 48000.0)));
    SetParamArray(1, rateIndex, step.data(), 1);
    // A rate above 10 Hz would ask for a negative delay; MsToSamples floors it at zero.
    auto samples = Be32(MsToSamples(1000.0 / (4.0 * rate) - 25.0));
    SetParamArray(1, timeIndex, samples.data(), 1);
}

void Commands::SetSurroundConfig(uint8_t value) {
    // The byte is written into the EQ image at its offset and is also sent as a 32-bit word to
    // index 33 of module 4.
    m_store.eq[kSurroundConfigOffset] = value;
    SendMemCommandAt(kCmdWriteEqImage, kSurroundConfigOffset, {&value, 1});
    auto b = Be32(value);
    SendParamValues(4, 33, b.data(), 1);
}

void Commands::SetSurroundLayout(const SurroundLayout& layout) {
    m_store.surround = layout;
    SendSurroundLayout();
}

void Commands::SendSurroundLayout() {
    // Encodes from m_store.surround, so SetSurroundLayout has to update it first. The image copy
    // is refreshed before the write goes out.
    auto rec = EncodeSurroundLayout(m_store.surround);
    std::copy(rec.begin(), rec.end(), m_store.eq.begin() + kSurroundLayoutOffset);
    SendMemCommandAt(kCmdWriteEqImage, kSurroundLayoutOffset, rec);
}

void Commands::SetSurroundLevel(int ch, float levelDb) {
    if (ch < 0 || ch >= kOutputChannels) return;
    // Only this channel's 4-byte slot changes, but all eight slots (32 bytes) are sent together,
    // so the other channels' stored levels go out again too.
    StoreBeFloat(&m_store.eq[kSurroundLevelOffset + 4 * ch], levelDb);
    SendMemCommandAt(kCmdWriteEqImage, kSurroundLevelOffset,
                     {&m_store.eq[kSurroundLevelOffset], 32});
    auto w = SurroundDistanceFilter(levelDb);
    SetParamWords(ch + 5, 29, w);
}

void Commands::ResetSurround() {
    for (int ch = 0; ch < kOutputChannels; ++ch)
        SetSurroundLevel(ch, 0.0f);
    // The factory bytes are decoded back into m_store.surround so the layout and the image agree
    // before SendSurroundLayout encodes and sends them.
    std::copy(kFactorySurroundLayout.begin(), kFactorySurroundLayout.end(),
              m_store.eq.begin() + kSurroundLayoutOffset);
    m_store.surround = DecodeSurroundLayout(&m_store.eq[kSurroundLayoutOffset]);
    SendSurroundLayout();
}

namespace {
int ClampMode(int mode) {
    return std::clamp(mode, 0, kDeviceModeCount - 1);
}
} // namespace

void Commands::SelectDeviceMode(int mode) {
    mode = ClampMode(mode);
    m_state.currentMode = mode;
    SendCommand({kCmdSetCurrentMode, uint8_t(mode)});
}

void Commands::SaveDeviceMode(int mode) {
    // Only a save clears settingsChanged; select, load and restore record the mode and leave it
    // alone.
    m_state.settingsChanged = false;
    mode = ClampMode(mode);
    m_state.currentMode = mode;
    SendCommand({kCmdStoreMode, uint8_t(mode)});
}

void Commands::LoadDeviceMode(int mode) {
    mode = ClampMode(mode);
    m_state.currentMode = mode;
    SendCommand({kCmdLoadMode, uint8_t(mode)});
}

void Commands::RestoreDeviceMode(int mode) {
    mode = ClampMode(mode);
    m_state.currentMode = mode;
    SendCommand({kCmdRestoreMode, uint8_t(mode)});
}

void Commands::ResetMachine() {
    SendCommand({kCmdResetMachine, kResetMachineConfirm});
}

void Commands::LearnRemoteKey(int key) {
    // Keys 1..kRemoteKeyTableSize−1 only; key 0 and anything past the table send nothing.
    if (key < 1 || key >= kRemoteKeyTableSize) return;
    SendCommand({kCmdLearnKey, uint8_t(key)});
}

void Commands::EndRemoteLearning() {
    // Assembled by hand so it can pass wait = false, which SendCommand never does; the network
    // prefix is added the same way.
    uint8_t buf[2];
    size_t n = 0;
    if (IsNetwork()) buf[n++] = kTcpPrefixCommand;
    buf[n++] = kCmdEndLearn;
    SendPayload(buf, n, false);
}

void Commands::SendMachineSettings(const std::array<uint8_t, kMachineSettingsSize>& record) {
    {
        // The lock covers only the copy into m_state. Sending happens afterwards, in the overload
        // that takes the lock again.
        std::lock_guard lock(m_state.mutex);
        m_state.machineSettings = record;
    }
    SendMachineSettings();
}

void Commands::SendMachineSettings() {
    std::array<uint8_t, 1 + kMachineSettingsSize> buf{};
    {
        std::lock_guard lock(m_state.mutex);
        // machineSettingsSent and buf are filled under the same lock, so the record marked as sent
        // is exactly the one copied into buf, even if another thread changes machineSettings
        // meanwhile.
        m_state.machineSettingsSent = m_state.machineSettings;
        buf[0] = kCmdWriteSettings;
        std::copy(m_state.machineSettings.begin(), m_state.machineSettings.end(), buf.begin() + 1);
    }
    SendCommandBytes(buf);
}

} // namespace fenno
