/*
 * Drives the simulated amplifier directly with hand-built payloads and checks its answers and its
 * memory. Rig passes one payload at a time to HandlePayload and collects whatever the device emits
 * through its output callback, so each test sees only the answers that payload caused. Memory
 * checks copy the image before a command, change just the bytes the command should reach, and
 * compare the whole image, so a stray write anywhere fails. Timed behaviour is driven by calling
 * Tick with chosen times, and the mode-file fixture writes a header and an image to a temporary
 * file for LoadSimModeFile.
 */
#include "protocol/bytes.h"
#include "protocol/commands.h"
#include "protocol/device_info.h"
#include "protocol/param_store.h"
#include "protocol/param_table.h"
#include "sim/sim_device.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace fenno {
namespace {

using Bytes = std::vector<uint8_t>;

// A device with its answers recorded.
struct Rig {
    // Every emitted answer is appended to out; one payload may cause none, one or several.
    explicit Rig(SimConfig config = {}) : device(std::move(config)) {
        device.SetOutput([this](const uint8_t* p, size_t n) { out.emplace_back(p, p + n); });
    }
    // Clears out first, so the result holds only this payload's answers; answers that Tick emits
    // later stay in out until the next Send.
    std::vector<Bytes> Send(const Bytes& payload) {
        out.clear();
        device.HandlePayload(payload.data(), payload.size());
        return out;
    }
    // Returns an empty vector unless exactly one answer came, so a missing or doubled answer fails
    // any comparison with a real answer.
    Bytes One(const Bytes& payload) {
        auto a = Send(payload);
        return a.size() == 1 ? a[0] : Bytes{};
    }
    SimDevice device;
    std::vector<Bytes> out;
};

// Layout of a parameter write: 0x09, a zero byte, module, index, word count, then each word
// big-endian; (1, 14, {0x3F000000}) gives 09 00 01 0E 01 3F 00 00 00.
Bytes ParamWrite(int module, int index, std::initializer_list<uint32_t> words) {
    Bytes p{0x09, 0x00, uint8_t(module), uint8_t(index), uint8_t(words.size())};
    for (uint32_t w : words) {
        uint8_t b[4];
        StoreBe32(b, w);
        p.insert(p.end(), b, b + 4);
    }
    return p;
}

// The factory image as the client's ParamStore holds it; a fresh simulator is checked below to
// start from the same bytes.
DeviceImageBytes Factory() {
    ParamStore s;
    s.LoadFactoryImage();
    return s.image;
}

// The PC waits for an answer to everything it sends, except a key learn (the answer comes when
// the key is pressed) and the farewell. A missing or doubled answer stalls or confuses it.
TEST(SimDeviceTest, EveryPacedCommandGetsExactlyOneAnswer) {
    // answers is how many payloads the device must emit, and code is the first byte of the first
    // one.
    struct Case {
        Bytes payload;
        size_t answers;
        uint8_t code;
    };
    // A key-table write of 30 entries after its command byte, and a settings write of 14 bytes
    // after 0x91.
    Bytes keys{0x63};
    keys.resize(31, 0x11);
    Bytes settings{0x91};
    settings.resize(15, 0x22);
    const std::vector<Case> cases = {
        {{0x03, 1}, 1, 0x03},
        {{0x04, 1}, 1, 0x04},
        {{0x05, 1}, 1, 0x05},
        {{0x06, 1}, 1, 0x06},
        {{0x05, 9}, 1, 0x05}, // a bad mode number still releases the PC
        {{0x07}, 1, 0x07},
        {ParamWrite(1, 14, {0x3F000000}), 1, 0x09},
        {ParamWrite(99, 1, {0}), 1, 0x09}, // unknown parameter: acknowledged, nothing written
        {{0x0E}, 1, 0x0E},
        {{0x12, 5, 0x01, 0x03, 0x00, 0x02, 0xFE}, 1, 0x12},
        {{0x13, 0x00, 0x1C, 0x01, 0x05}, 1, 0x13},
        {{0x14, 0x00, 0x1C, 0x1C}, 1, 0x14},
        {{0x30, 0x00, 0x00, 0x38}, 1, 0x30},
        {{0x31, 0x00, 0x00, 0x01, 0x00}, 1, 0x31},
        {{0x32}, 1, 0x32},
        {{0x60, 3}, 0, 0},
        {{0x61}, 1, 0x61},
        {{0x62}, 1, 0x62},
        {keys, 1, 0x63},
        {{0x68, 0xAA}, 1, 0x68},
        {{0x7E}, 1, 0x7E},
        {{0x7F}, 1, 0x7F},
        {{0x80}, 1, 0x80},
        {{0x81}, 1, 0x81},
        {{0x85, 0x00, 0x00, 0x01, 0x00}, 1, 0x85},
        {{0x8A}, 0, 0},
        {settings, 1, 0x91},
        {{0x92}, 1, 0x92},
    };
    // One rig serves every case, so the frame counters below add up over the whole list.
    Rig rig;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "command 0x" << std::hex << int(c.payload[0]));
        auto answers = rig.Send(c.payload);
        ASSERT_EQ(answers.size(), c.answers);
        if (c.answers) {
            EXPECT_EQ(answers[0][0], c.code);
        }
    }
    // 0x05 appears twice in the list, once with a valid mode and once with 9, and both were
    // answered.
    EXPECT_EQ(rig.device.FramesIn(0x05), 2u);
    EXPECT_EQ(rig.device.FramesOut(0x05), 2u);
    EXPECT_EQ(rig.device.FramesOut(0x60), 0u);
    EXPECT_EQ(rig.device.TotalFramesIn(), cases.size());
    // Two payloads, the key learn 0x60 and 0x8A, get no answer, hence two fewer frames out than
    // in.
    EXPECT_EQ(rig.device.TotalFramesOut(), cases.size() - 2);
}

TEST(SimDeviceTest, IdentityAnswersCarryTheConfiguredIdentity) {
    SimConfig config;
    config.identity.model = "Belto";
    // A second identity: another model name, command set 23 and six board bytes that 0x7F must
    // echo.
    config.identity.commandSet = 23;
    config.identity.board = {0x55, 0x10, 0x20, 0x30, 0x40, 0x50};
    Rig custom(config);
    Rig standard;
    struct Case {
        Rig* rig;
        Bytes query;
        Bytes answer;
    };
    // Text answers are the command byte, the string and a terminating zero.
    const std::vector<Case> cases = {
        {&standard, {0x80}, {0x80, 'F', 'e', 'n', 'n', 'o', 0}},
        {&standard, {0x81}, {0x81, '2', '0', '1', '8', '-', '0', '9', '-', '2', '0', 0}},
        {&standard, {0x7E}, {0x7E, '2', '0', '1', '8', '-', '0', '9', '-', '2', '0', 0}},
        // version in p[2], board code word in p[4..7], half-word in p[8..9] once prefixed
        {&standard, {0x7F}, {0x7F, 24, 0, 0x01, 0x02, 0x03, 0x04, 0x05, 0x00}},
        {&custom, {0x80}, {0x80, 'B', 'e', 'l', 't', 'o', 0}},
        {&custom, {0x7F}, {0x7F, 23, 0, 0x55, 0x10, 0x20, 0x30, 0x40, 0x50}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rig->One(c.query), c.answer);
}

TEST(SimDeviceTest, OverlongModelNameIsCutToOnePayload) {
    SimConfig config;
    config.identity.model = std::string(80, 'x');
    Rig rig(config);
    Bytes a = rig.One({0x80});
    // The answer is the command byte, kMaxTextReply characters and the terminating zero.
    ASSERT_EQ(a.size(), kMaxTextReply + 2);
    EXPECT_EQ(a.back(), 0);
}

// 0x09 must land in the record of (module, index) and nowhere else.
TEST(SimDeviceTest, ParamWriteChangesOnlyTheAddressedRecord) {
    struct Case {
        const char* what;
        int module, index;
        std::vector<uint32_t> words;
        size_t written; // words expected in memory
    };
    // written is how many leading words must reach memory; two words sent to (1, 15) write only
    // the one its record holds, and the unknown address writes none.
    const std::vector<Case> cases = {
        {"first record of the section", 1, 4, {0x3F800001}, 1},
        {"middle record", 1, 14, {0x3ECCCCCD}, 1},
        {"seven-word record", 4, 14, {1, 2, 3, 4, 5, 6, 7}, 7},
        {"leading words only", 5, 27, {0xAAAAAAAA, 0xBBBBBBBB}, 2},
        {"more words than the record holds", 1, 15, {0x11111111, 0x22222222}, 1},
        {"record the PC keeps no slot for", 4, 16, {8}, 1},
        {"last record of the image", 14, 11, {0x12345678}, 1},
        {"unknown parameter", 99, 1, {0xDEADBEEF}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        const DeviceImageBytes before = rig.device.Memory();
        Bytes p{0x09, 0x00, uint8_t(c.module), uint8_t(c.index), uint8_t(c.words.size())};
        for (uint32_t w : c.words) {
            uint8_t b[4];
            StoreBe32(b, w);
            p.insert(p.end(), b, b + 4);
        }
        // Even the unknown parameter gets its one-byte acknowledgement.
        ASSERT_EQ(rig.One(p), Bytes{0x09});
        DeviceImageBytes expected = before;
        // The expected image is the old one with only the leading words stored big-endian from the
        // row's value offset.
        if (c.written > 0) {
            const ParamEntry* row = FindParam(c.module, c.index);
            ASSERT_NE(row, nullptr);
            for (size_t w = 0; w < c.written; ++w)
                StoreBe32(&expected[row->ValueOffset() + 4 * w], c.words[w]);
        }
        EXPECT_EQ(rig.device.Memory(), expected);
    }
}

TEST(SimDeviceTest, TruncatedParamWriteTakesOnlyTheWordsPresent) {
    Rig rig;
    const DeviceImageBytes before = rig.device.Memory();
    // Claims two words, carries one and a half.
    Bytes p = ParamWrite(4, 14, {0x01020304, 0x05060708});
    // Cutting two bytes leaves the first word whole and half of the second, which must not be
    // written.
    p.resize(p.size() - 2);
    EXPECT_EQ(rig.One(p), Bytes{0x09});
    DeviceImageBytes expected = before;
    StoreBe32(&expected[FindParam(4, 14)->ValueOffset()], 0x01020304);
    EXPECT_EQ(rig.device.Memory(), expected);
}

TEST(SimDeviceTest, FindParamRecordWalksTheImagesOwnRecords) {
    const DeviceImageBytes image = Factory();
    // Each table row must be found at its own value offset, with the table's word count, by
    // walking the factory image.
    for (const ParamEntry& row : ParamTable()) {
        int words = 0;
        ASSERT_EQ(FindParamRecord(image.data(), row.module, row.index, &words), row.ValueOffset());
        EXPECT_EQ(words, row.count);
    }
    // A broken record ends the walk instead of reading garbage as records.
    DeviceImageBytes broken = image;
    // Zeroing offset 2 of the parameter section, where the array test below finds a record's count
    // byte, must make the lookup of the last record (14, 11) return -1.
    broken[kParamSectionOffset + 2] = 0;
    EXPECT_EQ(FindParamRecord(broken.data(), 14, 11), -1);
}

// An image write may leave any count byte in memory; a long array must still stop at the row's
// own word and leave the next record alone.
TEST(SimDeviceTest, ArrayWriteStopsAtTheRowEvenWithACorruptCountByte) {
    Rig rig;
    const ParamEntry* row = FindParam(1, 15);
    // The count byte sits two bytes into the record.
    const int countAt = row->recordOffset + 2;
    // An image write (0x31) of one byte at countAt, high offset byte first, sets that count to 7.
    rig.Send({0x31, uint8_t(countAt >> 8), uint8_t(countAt), 1, 7}); // claims seven words
    const DeviceImageBytes before = rig.device.Memory();
    ASSERT_EQ(before[size_t(countAt)], 7);

    // Three words sent to a one-word row: only the first may land, even though the count byte
    // claims seven.
    ASSERT_EQ(rig.One(ParamWrite(1, 15, {0x11111111, 0x22222222, 0x33333333})), Bytes{0x09});
    DeviceImageBytes expected = before;
    StoreBe32(&expected[row->ValueOffset()], 0x11111111);
    EXPECT_EQ(rig.device.Memory(), expected) << "the write spilled into module 1 index 16";

    // A record emptied by an image write still takes its word at its fixed place.
    rig.Send({0x31, uint8_t(countAt >> 8), uint8_t(countAt), 1, 0});
    rig.Send(ParamWrite(1, 15, {0x44444444}));
    EXPECT_EQ(LoadBe32(&rig.device.Memory()[row->ValueOffset()]), 0x44444444u);
}

TEST(SimDeviceTest, ModesStoreLoadAndRestore) {
    Rig rig;
    const DeviceImageBytes factory = rig.device.Memory();
    // The simulator starts from the same factory bytes as the client's store.
    ASSERT_EQ(factory, Factory());

    rig.Send(ParamWrite(1, 14, {0x3E800000}));
    const DeviceImageBytes changed = rig.device.Memory();
    ASSERT_NE(changed, factory);
    // 0x04 stores the current memory into mode slot 2, while slot 0 keeps the factory content.
    EXPECT_EQ(rig.One({0x04, 2}), Bytes{0x04});
    EXPECT_EQ(rig.device.StoredMode(2), changed);
    EXPECT_EQ(rig.device.StoredMode(0), factory);

    // Restoring another mode loads the factory content into memory.
    EXPECT_EQ(rig.One({0x06, 0}), Bytes{0x06});
    EXPECT_EQ(rig.device.Memory(), factory);
    EXPECT_EQ(rig.device.CurrentMode(), 0);

    // 0x05 loads slot 2 back into memory and makes it the current mode, which 0x07 then reports
    // after its command byte.
    EXPECT_EQ(rig.One({0x05, 2}), Bytes{0x05});
    EXPECT_EQ(rig.device.Memory(), changed);
    EXPECT_EQ(rig.device.CurrentMode(), 2);
    EXPECT_EQ(rig.One({0x07}), (Bytes{0x07, 2}));

    // Restoring the loaded mode throws its stored change away.
    EXPECT_EQ(rig.One({0x06, 2}), Bytes{0x06});
    EXPECT_EQ(rig.device.StoredMode(2), factory);
    EXPECT_EQ(rig.device.Memory(), factory);

    EXPECT_EQ(rig.One({0x03, 3}), Bytes{0x03});
    EXPECT_EQ(rig.device.CurrentMode(), 3);
    // Out-of-range mode numbers change nothing.
    rig.Send({0x03, 4});
    rig.Send({0x04, 7});
    rig.Send({0x05, 4});
    // Mode 3 was accepted, but 4 and 7 are not, so the current mode and memory stay as they were.
    EXPECT_EQ(rig.device.CurrentMode(), 3);
    EXPECT_EQ(rig.device.Memory(), factory);
}

TEST(SimDeviceTest, MemoryReadsAndWritesStopAtTheirAreas) {
    Rig rig;
    const DeviceImageBytes before = rig.device.Memory();

    // A read at 3880 asking 56 bytes returns the 32 that exist, and says so.
    Bytes a = rig.One({0x30, 0x0F, 0x28, 0x38});
    ASSERT_EQ(a.size(), 4u + 32u);
    EXPECT_EQ(a[3], 32);
    EXPECT_TRUE(std::equal(a.begin() + 4, a.end(), before.begin() + 3880));
    // A read starting at 0x0F48, that is 3912, the end of memory, returns only the header with a
    // count of 0.
    EXPECT_EQ(rig.One({0x30, 0x0F, 0x48, 0x10}), (Bytes{0x30, 0x0F, 0x48, 0x00}));
    // Longer reads than one payload holds are cut to 56.
    EXPECT_EQ(rig.One({0x30, 0x00, 0x00, 0xFF}).size(), 4u + 56u);

    // An image write at 3910 keeps its first two bytes.
    rig.Send({0x31, 0x0F, 0x46, 0x04, 0xA1, 0xA2, 0xA3, 0xA4});
    DeviceImageBytes expected = before;
    // 0x0F46 is 3910, so of the four bytes sent only 3910 and 3911 lie inside memory.
    expected[3910] = 0xA1;
    expected[3911] = 0xA2;
    EXPECT_EQ(rig.device.Memory(), expected);

    // An EQ image write may not reach the parameter section at 1835.
    rig.Send({0x85, 0x07, 0x29, 0x06, 1, 2, 3, 4, 5, 6}); // offset 1833
    // 0x0729 is 1833, so of six bytes only 1833 and 1834 land before the parameter section.
    expected[1833] = 1;
    expected[1834] = 2;
    EXPECT_EQ(rig.device.Memory(), expected);
    rig.Send({0x85, 0x07, 0x2B, 0x01, 9}); // offset 1835: refused
    EXPECT_EQ(rig.device.Memory(), expected);

    // A write whose count claims more bytes than the payload has takes what is there.
    rig.Send({0x31, 0x00, 0x10, 0x08, 0xB1, 0xB2});
    // The count says 8 but only two data bytes follow, so just offsets 0x10 and 0x11 change.
    expected[0x10] = 0xB1;
    expected[0x11] = 0xB2;
    EXPECT_EQ(rig.device.Memory(), expected);
}

TEST(SimDeviceTest, StatusCarriesPitchCodecsAndMovingMeters) {
    SimConfig config;
    config.identity.codecs = {.mic = 3, .music = 1, .ch12 = 4, .ch34 = 2, .ch56 = 1, .ch78 = 3};
    config.decoderFormat = 2;
    Rig rig(config);

    Bytes s1 = rig.One({0x0E});
    ASSERT_EQ(s1.size(), 1u + kStatusBlockSize);
    // Status byte 7 packs the pitch in its upper four bits and the format in the lower four:
    // factory pitch 5 and format 2 give 0x52.
    EXPECT_EQ(s1[1 + 7], 0x52); // factory pitch byte 5, format DTS
    const CodecBoards boards = CodecBoardsFromStatus(s1.data() + 1, kStatusBlockSize);
    EXPECT_EQ(boards.mic, 3);
    EXPECT_EQ(boards.music, 1);
    EXPECT_EQ(boards.ch12, 4);
    EXPECT_EQ(boards.ch34, 2);
    EXPECT_EQ(boards.ch56, 1);
    EXPECT_EQ(boards.ch78, 3);

    // The pitch follows the device's memory: pitch +3 is stored as 8.
    rig.Send(ParamWrite(4, 16, {8}));
    Bytes s2 = rig.One({0x0E});
    // Writing 8 to (4, 16) must move the upper nibble of status byte 7 from the factory 5 to 8.
    EXPECT_EQ(s2[1 + 7] >> 4, 8);
    EXPECT_FALSE(std::equal(s1.begin() + 1, s1.begin() + 7, s2.begin() + 1))
        << "the meters should move from one poll to the next";
    // Status bytes 1 to 6 are the meters, each kept to 60 or below.
    for (int i = 1; i <= 6; ++i)
        EXPECT_LE(s2[i], 60);
}

TEST(SimDeviceTest, LearnedKeyArrivesAfterTheDelayAndIsStored) {
    SimConfig config;
    config.learnDelay = std::chrono::milliseconds(300);
    Rig rig(config);
    // The learn starts between before and after, so its deadline lies between before plus 300 ms
    // and after plus 300 ms.
    const auto before = SimClock::now();
    EXPECT_TRUE(rig.Send({0x60, 5}).empty());
    const auto after = SimClock::now();
    ASSERT_TRUE(rig.device.NextDeadline().has_value());

    // At before plus 299 ms the delay cannot have run out, whenever within that window the learn
    // started.
    rig.device.Tick(before + std::chrono::milliseconds(299));
    EXPECT_TRUE(rig.out.empty());
    rig.device.Tick(after + std::chrono::milliseconds(300));
    const uint8_t v = SimDevice::LearnedCode(5);
    ASSERT_EQ(rig.out.size(), 1u);
    // The answer carries the learned remote type, the key number and its code; the code also goes
    // into the key table at the key's index and the type into entry 0.
    EXPECT_EQ(rig.out[0], (Bytes{0x60, SimDevice::kLearnedRemoteType, 5, v}));
    EXPECT_NE(v, 0);
    EXPECT_EQ(rig.device.KeyTable()[5], v);
    EXPECT_EQ(rig.device.KeyTable()[0], SimDevice::kLearnedRemoteType);
    EXPECT_FALSE(rig.device.NextDeadline().has_value());

    // Sent once only.
    rig.out.clear();
    rig.device.Tick(after + std::chrono::seconds(5));
    EXPECT_TRUE(rig.out.empty());

    // Ending the learning before a key is pressed cancels it.
    rig.Send({0x60, 6});
    // 0x61 ends learning, so a Tick five seconds on emits nothing and key 6 stays 0.
    rig.Send({0x61});
    rig.out.clear();
    rig.device.Tick(SimClock::now() + std::chrono::seconds(5));
    EXPECT_TRUE(rig.out.empty());
    EXPECT_EQ(rig.device.KeyTable()[6], 0);
}

TEST(SimDeviceTest, LearnedCodesAreDistinctPerKey) {
    // Every key from 1 to the table size minus one gets a code; once sorted, no two neighbours may
    // be equal.
    std::vector<uint8_t> codes;
    for (uint8_t k = 1; k < kRemoteKeyTableSize; ++k)
        codes.push_back(SimDevice::LearnedCode(k));
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(std::adjacent_find(codes.begin(), codes.end()), codes.end());
}

TEST(SimDeviceTest, KeyTableAndSettingsRoundTrip) {
    Rig rig;
    // A full key-table write, entry i holding 0xC0 + i.
    Bytes table{0x63};
    for (int i = 0; i < kRemoteKeyTableSize; ++i)
        table.push_back(uint8_t(0xC0 + i));
    rig.Send(table);
    Bytes expectKeys{0x62};
    for (int i = 0; i < 16; ++i)
        expectKeys.push_back(uint8_t(0xC0 + i));
    // The 0x62 answer carries only the first 16 entries, while the device keeps them all, as entry
    // 29 shows.
    EXPECT_EQ(rig.One({0x62}), expectKeys);
    EXPECT_EQ(rig.device.KeyTable()[29], 0xC0 + 29);

    Bytes settings = rig.One({0x92});
    ASSERT_EQ(settings.size(), 1u + kMachineSettingsSize);
    // Factory machine settings hold 0x63 at positions 5 and 6.
    EXPECT_EQ(settings[1 + 5], 0x63);
    EXPECT_EQ(settings[1 + 6], 0x63);

    Bytes write{0x91};
    for (int i = 0; i < kMachineSettingsSize; ++i)
        write.push_back(uint8_t(i + 1));
    // Fourteen settings bytes written with 0x91 must come back unchanged from 0x92.
    rig.Send(write);
    Bytes expect{0x92};
    for (int i = 0; i < kMachineSettingsSize; ++i)
        expect.push_back(uint8_t(i + 1));
    EXPECT_EQ(rig.One({0x92}), expect);
}

TEST(SimDeviceTest, ConfiguredSettingsAreWhatTheDeviceReports) {
    SimConfig config;
    config.settings =
        std::array<uint8_t, kMachineSettingsSize>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    Rig rig(config);
    EXPECT_EQ(rig.One({0x92}), (Bytes{0x92, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
}

TEST(SimDeviceTest, JournalKeepsTheNewestPayloadsWithTimes) {
    SimConfig config;
    config.journalLimit = 3;
    // A limit of 3 keeps only the newest three of five payloads, those ending in 3, 4 and 5.
    SimDevice device(config);
    for (uint8_t i = 1; i <= 5; ++i) {
        const Bytes p{0x81, 0x07, i};
        device.NoteReceived(p.data(), p.size());
    }
    const auto journal = device.Journal();
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_EQ(journal.front().bytes, (Bytes{0x81, 0x07, 3}));
    EXPECT_EQ(journal.back().bytes, (Bytes{0x81, 0x07, 5}));
    EXPECT_LE(journal.front().time, journal.back().time);
    // A journal line is the time in milliseconds followed by each byte as two upper-case hex
    // digits.
    EXPECT_EQ(SimJournalLine({std::chrono::milliseconds(42), {0x81, 0x0A, 0xFF}}), "42 81 0A FF");

    device.ClearJournal();
    EXPECT_TRUE(device.Journal().empty());

    SimConfig off;
    off.journalLimit = 0;
    SimDevice quiet(off);
    const Bytes p{0x81, 0x07};
    quiet.NoteReceived(p.data(), p.size());
    EXPECT_TRUE(quiet.Journal().empty());
}

TEST(SimDeviceTest, TraceFileGetsOneLinePerPayload) {
    // The process id in the name keeps concurrent test runs from sharing one trace file.
    const std::string path = ::testing::TempDir() + "sim_trace_" + std::to_string(::getpid());
    {
        SimConfig config;
        config.traceFile = path;
        SimDevice device(config);
        ASSERT_TRUE(device.TraceOpen());
        for (const Bytes& p : {Bytes{0x81, 0x0E}, Bytes{0x80, 0x01, 0x03, 0x00}}) {
            device.NoteReceived(p.data(), p.size());
            // The line is on disk at once, not when the device goes.
            std::ifstream now(path);
            std::string last, line;
            while (std::getline(now, line))
                last = line;
            // Only what follows the time is compared: SimJournalLine with a zero time gives "0 81
            // 0E", and dropping its first character leaves " 81 0E", the file line from its first
            // space.
            EXPECT_EQ(last.substr(last.find(' ')), SimJournalLine({{}, p}).substr(1));
        }
    }
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // The device is gone by here, and the file holds exactly one line for each of the two
    // payloads.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find(" 80 01 03 00"), std::string::npos);
    std::filesystem::remove(path);

    SimConfig bad;
    bad.traceFile = "/nonexistent-dir/trace.txt";
    // A trace path in a missing directory makes TraceOpen report failure.
    EXPECT_FALSE(SimDevice(bad).TraceOpen());
}

TEST(SimDeviceTest, UsbPaddingDoesNotChangeTheMeaning) {
    // Over USB every payload arrives zero-filled to 60 bytes.
    Rig rig;
    Bytes p = ParamWrite(1, 14, {0x3F000000});
    p.resize(60, 0);
    // The trailing zeros are ignored: the one-word write still lands and is acknowledged once.
    EXPECT_EQ(rig.One(p), Bytes{0x09});
    EXPECT_EQ(LoadBe32(&rig.device.Memory()[FindParam(1, 14)->ValueOffset()]), 0x3F000000u);
    Bytes read{0x30, 0x00, 0x00, 0x38};
    read.resize(60, 0);
    // The 56-byte read answers with four header bytes and 56 data bytes, 60 in all.
    EXPECT_EQ(rig.One(read).size(), 60u);
}

class SimModeFileTest : public testing::Test {
  protected:
    void SetUp() override {
        // The path is unique per process, and TearDown removes the file after every test.
        m_path = (std::filesystem::temp_directory_path() /
                  ("sim_mode_" + std::to_string(::getpid()) + ".mode"))
                     .string();
    }
    void TearDown() override { std::filesystem::remove(m_path); }

    // Writes the header made from a DeviceInfo with the given version and model, then the first
    // imageBytes bytes of image; a small count leaves a short file.
    void Write(int version, const char* model, size_t imageBytes, const DeviceImageBytes& image) {
        DeviceInfo info;
        info.commandVersion = version;
        info.modelName = {};
        // The name array is zeroed first and strncpy copies at most size - 1 bytes, so the name
        // always ends with a zero.
        std::strncpy(info.modelName.data(), model, info.modelName.size() - 1);
        auto header = info.ToHeader();
        std::ofstream f(m_path, std::ios::binary);
        f.write(reinterpret_cast<const char*>(header.data()), header.size());
        f.write(reinterpret_cast<const char*>(image.data()), std::streamsize(imageBytes));
    }

    std::string m_path;
};

TEST_F(SimModeFileTest, ImageAndHeaderBecomeTheDevice) {
    DeviceImageBytes image = Factory();
    // Fills the EQ section with i * 7 cut to a byte, so the loaded image differs from the factory
    // one.
    for (int i = 0; i < kEqSectionSize; ++i)
        image[i] = uint8_t(i * 7);
    Write(24, "Gresk", image.size(), image);

    SimConfig config;
    std::string error;
    ASSERT_TRUE(LoadSimModeFile(m_path, config, error)) << error;
    EXPECT_EQ(config.identity.model, "Gresk");
    ASSERT_TRUE(config.image.has_value());
    EXPECT_EQ(*config.image, image);

    Rig rig(config);
    EXPECT_EQ(rig.device.Memory(), image);
    // The file's image fills memory and mode slot 3 as well.
    EXPECT_EQ(rig.device.StoredMode(3), image);
    // Restoring factory settings still means the factory image, not the file.
    rig.Send({0x06, 3});
    EXPECT_EQ(rig.device.Memory(), Factory());
}

TEST_F(SimModeFileTest, ShortFileKeepsTheFactoryTail) {
    DeviceImageBytes image{};
    image.fill(0xEE);
    // Only 100 bytes of 0xEE are written, with an empty model name.
    Write(24, "", 100, image);
    SimConfig config;
    std::string error;
    ASSERT_TRUE(LoadSimModeFile(m_path, config, error)) << error;
    EXPECT_EQ(config.identity.model, "Fenno"); // empty header name keeps the default
    const DeviceImageBytes factory = Factory();
    EXPECT_TRUE(std::all_of(config.image->begin(), config.image->begin() + 100,
                            [](uint8_t b) { return b == 0xEE; }));
    // From byte 100 on, the image keeps the factory bytes.
    EXPECT_TRUE(
        std::equal(config.image->begin() + 100, config.image->end(), factory.begin() + 100));
}

TEST_F(SimModeFileTest, RefusesOtherVersionsAndMissingFiles) {
    Write(23, "Fenno", kDeviceImageSize, Factory());
    SimConfig config;
    std::string error;
    // Command version 23 is refused with an error text and leaves config.image unset.
    EXPECT_FALSE(LoadSimModeFile(m_path, config, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(config.image.has_value());
    // A file that does not exist is refused too.
    EXPECT_FALSE(LoadSimModeFile(m_path + ".missing", config, error));
}

} // namespace
} // namespace fenno
