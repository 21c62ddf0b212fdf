/*
 * Checks that a ParamStore saved as a mode file loads back the same, that malformed or missing
 * files are refused and leave the store untouched, and that a failed save keeps the previous file
 * and leaves no temporary file. Each fixture test works in its own temporary folder, named after
 * the process id and the test name, so parallel runs and leftovers from an earlier run cannot
 * collide. The last test checks how a pending mode number is read from a file name.
 */
#include "protocol/device_state.h"
#include "protocol/mode_file.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace fenno;
namespace fs = std::filesystem;

namespace {

// Each test gets a fresh folder; TearDown gives the owner full permissions again before removing
// it, so the folder can still be deleted whatever its permissions were left at.
struct ModeFileTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("fenno-mode-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        fs::permissions(dir, fs::perms::owner_all);
        fs::remove_all(dir);
    }
    std::vector<uint8_t> Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void Write(const fs::path& p, const std::vector<uint8_t>& bytes) {
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // A DeviceInfo whose command version 24 becomes the first header byte of a saved file.
    DeviceInfo Info24() {
        DeviceInfo i;
        i.commandVersion = 24;
        return i;
    }
};

TEST_F(ModeFileTest, SaveThenLoadReproducesTheImageWithEqChanges) {
    ParamStore a;
    // The edit exists only in the EQ store and not in the image, so finding it in b after loading
    // shows that saving takes the EQ section from eq.
    a.eq[EqRecordOffset(9, 2) + 3] = 0x77; // an EQ edit not yet in the image
    a.image[3000] = 0x5A;
    fs::path p = dir / "club.mode";
    ASSERT_TRUE(SaveModeFile(p, a, Info24()));
    auto bytes = Read(p);
    ASSERT_EQ(bytes.size(), size_t(kModeFileSize));
    EXPECT_EQ(bytes[0], 24);
    EXPECT_EQ(bytes[1], 0);
    // For a default DeviceInfo the text from byte 4 reads "Unknown", and the load below passes
    // that same model.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[4])), "Unknown");

    ParamStore b;
    ASSERT_TRUE(LoadModeFile(p, b, "Unknown"));
    EXPECT_EQ(b.image, a.image);
    EXPECT_EQ(b.eq[EqRecordOffset(9, 2) + 3], 0x77);
}

// Every refused case, from an empty file to 24 stored in the opposite byte order, reports
// badVersion with one shared message, and the image must keep the 0x11 written at 2000.
TEST_F(ModeFileTest, RefusedFilesLeaveTheStoresAlone) {
    ParamStore good;
    ParamStore s;
    s.image[2000] = 0x11;
    auto before = s.image;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"three bytes", {24, 0, 0}},
        {"version 23",
         [] {
             std::vector<uint8_t> v(kModeFileSize, 0);
             v[0] = 23;
             return v;
         }()},
        {"big-endian 24",
         [] {
             std::vector<uint8_t> v(kModeFileSize, 0);
             v[3] = 24;
             return v;
         }()},
    };
    for (const Case& c : cases) {
        fs::path p = dir / (std::string(c.name) + ".mode");
        Write(p, c.bytes);
        ModeFileError err;
        EXPECT_FALSE(LoadModeFile(p, s, "Fenno", &err)) << c.name;
        EXPECT_TRUE(err.badVersion) << c.name;
        EXPECT_EQ(err.message, "Mode file version not support!");
        EXPECT_EQ(s.image, before) << c.name;
    }
    ModeFileError err;
    EXPECT_FALSE(LoadModeFile(dir / "missing.mode", s, "Fenno", &err));
    // A file that does not exist is reported by its errno, not as a version problem.
    EXPECT_EQ(err.code, ENOENT);
}

TEST_F(ModeFileTest, ShortFileKeepsTheRestAndInputSourceFollowsTheModel) {
    ParamStore src;
    // The input source is the last byte of the first word of parameter (4,18); loading with model
    // Fenno turns the saved 4 into 0, while Istren and an unknown model keep 4.
    const int sourceAt = FindParam(4, 18)->ValueOffset() + 3;
    src.image[sourceAt] = 4;
    src.eq[100] = 0x33; // saving takes the EQ section from the EqImage
    fs::path full = dir / "full.mode";
    ASSERT_TRUE(SaveModeFile(full, src, Info24()));
    auto bytes = Read(full);

    struct Case {
        const char* model;
        uint8_t expect;
    } cases[] = {{"Fenno", 0}, {"Istren", 4}, {"Zzz", 4}};
    for (const Case& c : cases) {
        ParamStore s;
        ASSERT_TRUE(LoadModeFile(full, s, c.model));
        EXPECT_EQ(s.image[sourceAt], c.expect) << c.model;
        EXPECT_EQ(s.Host(4, 18), c.expect) << c.model;
    }

    // A file cut to the header plus 200 bytes still loads: byte 100 comes from the file, and byte
    // 3900, past the cut, keeps the value already in the store.
    bytes.resize(kModeHeaderSize + 200);
    fs::path cut = dir / "cut.mode";
    Write(cut, bytes);
    ParamStore s;
    s.image[3900] = 0x44;
    ASSERT_TRUE(LoadModeFile(cut, s, "Zzz"));
    EXPECT_EQ(s.image[100], 0x33);
    EXPECT_EQ(s.image[3900], 0x44);
}

// With the file-size limit at 1000 bytes, writing fails with EFBIG; SIGXFSZ is ignored so the
// limit makes the write fail instead of ending the process.
TEST_F(ModeFileTest, SaveFailingHalfWayKeepsThePreviousFile) {
    ParamStore s;
    fs::path p = dir / "keep.mode";
    ASSERT_TRUE(SaveModeFile(p, s, Info24()));
    auto before = Read(p);

    // A file-size limit makes the write stop part-way, as a full disk would (root too).
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    s.image[3000] ^= 0xFF;
    ModeFileError err;
    bool saved = SaveModeFile(p, s, Info24(), &err);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_EQ(err.code, EFBIG);
    EXPECT_EQ(err.message.rfind("Errcode=27,Can't write to file:\n", 0), 0u) << err.message;
    EXPECT_EQ(Read(p), before);
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename(), "keep.mode"); // no temporary left behind
}

// A save into a folder that does not exist fails with ENOENT and must not create that folder.
TEST_F(ModeFileTest, SaveIntoAMissingFolderFailsWithoutCreatingAnything) {
    ParamStore s;
    ModeFileError err;
    EXPECT_FALSE(SaveModeFile(dir / "no" / "such.mode", s, Info24(), &err));
    EXPECT_EQ(err.code, ENOENT);
    EXPECT_FALSE(fs::exists(dir / "no"));
}

// M1 to M4 at the start of the file name, in either case, give modes 0 to 3, as in "M3 club"
// giving 2. A name that starts with other text, an m with no digit, or m5 gives nothing. Only the
// file name counts, not a folder name such as m2dir, and both slash and backslash separate
// folders.
TEST(PendingMode, FromFileName) {
    struct Case {
        const char* path;
        std::optional<int> mode;
    } cases[] = {
        {"/x/M3 club.mode", 2},   {"my m1.mode", std::nullopt},        {"m4", 3},
        {"M1.MODE", 0},           {"/m2dir/party.mode", std::nullopt}, {"m5.mode", std::nullopt},
        {"m.mode", std::nullopt}, {"C:\\x\\m2.live.mode", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PendingModeFromName(c.path), c.mode) << c.path;
}

} // namespace
