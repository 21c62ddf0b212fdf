// Where imported or fitted filters go in a block: its free bands, held to the band rules.
#pragma once

#include "measure/filter_file.h"
#include "protocol/commands.h"
#include "protocol/param_store.h"

#include <span>
#include <vector>

namespace fenno {

// One band to set through SetEqBand, in the values its record holds.
struct BandSetting {
    int band = 0;
    int kind = 1;
    int freqHz = 1000;
    float gainDb = 0;
    float q = 1.41f;
    friend bool operator==(const BandSetting&, const BandSetting&) = default;
};

// The bands an import or a fit may set: 0..8 of an output block (band 9 and its followers are
// the crossover, 13 and 14 the hidden delay split), every band of the other blocks.
std::vector<int> FreeBands(int block);

// What a band holds once its record is written: whole Hz, 0.1 dB, Q to 0.001. The Q given back
// is the value to pass to SetEqBand for that thousandth to reach the record (for a few values
// it is 0.0002 above it, because the record truncates in single precision).
BandSetting StoredBand(int band, int kind, double freqHz, double gainDb, double q);

// The flat band a free band gets when nothing is placed on it: PEQ, 0 dB, Q 1.41 at the
// block's default frequency of that band.
BandSetting FlatBand(int block, int band);

struct BlockImport {
    int block = 0;
    std::vector<BandSetting> bands; // every free band of the block, in band order
    std::vector<TextPair> notes;    // clamped, rounded or skipped filters
};

// The filters fill the free bands in order, each held to the band rules; the free bands left
// over become flat. Filters beyond the free bands are skipped with a note.
BlockImport PlaceFilters(int block, std::span<const FileFilter> filters);

// A file imported into one block: the filters before any Channel: line plus those of the first
// section that has any. Other sections are left out with a note (they belong to "all outputs").
BlockImport PlaceFileOnBlock(int block, const FilterFile& file);

// APO speaker names (L, R, C, LFE, SL, SR, RL, RR, their device spellings CEN, SUB, SBL, SBR),
// "ALL", or channel numbers 1..8: the output channels (0..7) a name selects in this store.
std::vector<int> ChannelsForName(const ParamStore& store, const std::string& name);

// Every section sent to the output channels whose speaker role it names; a channel collects
// the filters of every section that selects it, in file order. Channels no section names are
// left out of the result and stay as they are.
std::vector<BlockImport> PlaceFileOnOutputs(const FilterFile& file, const ParamStore& store);

// Sends each setting with SetEqBand (stores, then the device when a link is up).
void ApplyBands(Commands& commands, int block, std::span<const BandSetting> bands);
// The same into a store alone, e.g. a mode image being edited.
void ApplyBandsToStore(ParamStore& store, int block, std::span<const BandSetting> bands);

// The free bands of a block as the store holds them, for export.
std::vector<FilterBand> ReadBlockBands(const ParamStore& store, int block);

} // namespace fenno
