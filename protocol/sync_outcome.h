// How a read or write job ended, as carried in lParam of the sync-done event, with its texts.
#pragma once

#include <cstdint>
#include <string>

namespace fenno {

enum class SyncOutcome : intptr_t {
    Complete = 0,
    Interrupted = 1,    // the link dropped or the device fell silent during the job
    Incomplete = 2,     // chunks still missing or unacknowledged after the retries
    VersionRefused = 3, // the device speaks another command set
};

// Texts in both languages, UTF-8.
struct TextPair {
    std::string zh;
    std::string en;
    const std::string& Pick(int languageIndex) const { return languageIndex == 0 ? zh : en; }
    bool Empty() const { return zh.empty() && en.empty(); }
    friend bool operator==(const TextPair&, const TextPair&) = default;
};

// What to tell the user after a job; empty for Complete. VersionRefused has its own box, built
// from the identity (VersionMismatchText), so it gets no text here either.
TextPair SyncOutcomeText(SyncOutcome outcome, bool writeJob);
// One more line for an incomplete job: how many chunks the device never confirmed.
TextPair MissingChunksText(int missing, bool writeJob);

// The event's lParam back to the outcome; anything unknown counts as interrupted.
SyncOutcome SyncOutcomeFromParam(intptr_t l);

} // namespace fenno
