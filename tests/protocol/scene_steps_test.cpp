// Which scene steps the editor lists, and the record a list saves as.
#include "protocol/plug_record.h"

#include <gtest/gtest.h>
#include <set>

namespace fenno {
namespace {

// Writes the given pairs from position 0 upward; every later pair stays value-initialised, the
// empty pair that ends a list.
SceneRecord Scene(std::initializer_list<ScenePair> steps) {
    SceneRecord r{};
    int i = 0;
    for (ScenePair s : steps)
        SetSceneStep(r, i++, s);
    return r;
}

TEST(SceneStepsTest, ListedStepsKeepTheirPlaceAndSkipWhatCannotBeShown) {
    const std::set<int> present{3, 9};
    // Only nodes 3 and 9 count as present, so node 7 in the first case is dropped while the rows
    // after it keep their positions 1 and 2.
    const auto isPresent = [&](int node) { return present.count(node) != 0; };
    struct Case {
        const char* name;
        SceneRecord scene;
        std::vector<SceneStepRow> rows;
    } cases[] = {
        {"absent plug, delay, present dimmer",
         Scene({{7, 1}, {kDelayStepNode, 5}, {3, 50}}),
         {{1, {kDelayStepNode, 5}}, {2, {3, 50}}}},
        {"empty pair ends the list", Scene({{3, 1}, {0, 0}, {9, 1}}), {{0, {3, 1}}}},
        {"HDMI, controller and nodes beyond 232 are not listed",
         Scene({{kHdmiStepNode, 1}, {1, 1}, {233, 1}, {9, 0}}),
         {{3, {9, 0}}}},
        {"empty scene", SceneRecord{}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListedSceneSteps(c.scene, isPresent), c.rows) << c.name;

    // All 28 pairs used: every one is looked at, none beyond.
    SceneRecord full{};
    for (int i = 0; i < kScenePairs; ++i)
        SetSceneStep(full, i, {kDelayStepNode, uint8_t(i + 1)});
    // Twenty-eight delay steps and none empty, so the scan reaches the last position: 28 rows, the
    // last at position 27.
    const auto rows = ListedSceneSteps(full, isPresent);
    ASSERT_EQ(rows.size(), size_t(kScenePairs));
    EXPECT_EQ(rows.back().position, kScenePairs - 1);
}

TEST(SceneStepsTest, RecordFromStepsFillsTheRestWithEmptyPairsAndCutsAt28) {
    const std::vector<ScenePair> two{{kDelayStepNode, 5}, {3, 50}};
    EXPECT_EQ(SceneRecordFromSteps(two), Scene({{kDelayStepNode, 5}, {3, 50}}));

    // Thirty-one copies of {4, 1} with {9, 9} last; only the first 28 fit, so the record holds {4,
    // 1} throughout and the final pair never appears.
    std::vector<ScenePair> many(kScenePairs + 3, ScenePair{4, 1});
    many.back() = {9, 9};
    const SceneRecord r = SceneRecordFromSteps(many);
    for (int i = 0; i < kScenePairs; ++i)
        EXPECT_EQ(SceneStep(r, i), (ScenePair{4, 1})) << i;
}

} // namespace
} // namespace fenno
