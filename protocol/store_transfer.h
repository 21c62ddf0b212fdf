// The items that differ between two parameter stores, and sending one store's values of them.
//
// Undo, redo, the A/B slots and resending changes a dropped link lost all move the device from
// what it holds to another complete set of settings. Sending only what differs keeps that fast
// and leaves the rest of the device untouched; the order is the image's, the order a write job
// sends in.
#pragma once

#include "protocol/param_store.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace fenno {

class Commands;

struct StoreDifference {
    std::vector<std::pair<int, int>> bands; // (block, band), the record EQ's included
    std::vector<int> surroundLevels;        // output channels
    bool surroundLayout = false;
    bool surroundConfig = false;
    std::vector<int> paramRows; // rows of the parameter table, in table order

    bool Empty() const {
        return bands.empty() && surroundLevels.empty() && !surroundLayout && !surroundConfig &&
               paramRows.empty();
    }
    int Count() const {
        return int(bands.size() + surroundLevels.size() + paramRows.size()) + int(surroundLayout) +
               int(surroundConfig);
    }
};

// What differs between a and b. The music pitch is left out: the device reports it and the
// remote changes it, so it is not a setting one store can impose on another.
StoreDifference DiffStores(const ParamStore& a, const ParamStore& b);

// Sends target's values of every item in which `commands`' store differs from target, then
// makes that store equal to target (the pitch excepted). Returns the number of items sent.
int SendStoreDifferences(Commands& commands, ParamStore& live, const ParamStore& target);

// Makes live equal to from, all but the music pitch (the device's, see DiffStores).
void ReplaceStoresKeepingPitch(ParamStore& live, const ParamStore& from);

// Copies from's values of `items` into `into`, with the derived values that follow them.
void CopyStoreItems(ParamStore& into, const ParamStore& from, const StoreDifference& items);

} // namespace fenno
