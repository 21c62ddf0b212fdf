// WindowId: the one set of ids by which the program knows its pages and tool windows. The ids are
// also the keys of their captions in the language tables.
#pragma once

namespace fenno {

enum WindowId : int {
    // Pages of the main view's page area.
    kMusicPage = 313,
    kDelayPage = 333,
    kSurroundPage = 334,
    kCompressorPage = 346,
    kOutputPage = 385,
    kEfxPage = 421,
    kRecordPage = 522,
    // Tool windows above the main window.
    kToolMachineSettings = 335,
    kToolInfo = 344,
    kToolRemoteStudy = 372,
    kToolRemote = 373,
    kToolAutoSub = 410,
    kToolHomeTheater = 479,
    kToolZwaveEdit = 480,
    kToolZwaveLight = 484,
    kToolZwaveSwitch = 485,
    kToolInputSource = 512,
    kToolFeatures = 515,
    kToolNetwork = 521,
    kToolAdvEq = 542,
    kToolInputSourceSet = 543,
};

// What a page or tool window is opened with when the opener has nothing to say.
inline constexpr int kNoWindowArg = -1;

} // namespace fenno
