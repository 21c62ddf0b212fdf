// Caption-table helpers for page tests: a table, or the shipped ones, applied through the page
// context's hook the way the shell applies them.
#pragma once

#include "app/lang/apply_language.h"
#include "app/lang/language_table.h"
#include "tests/support/page_rig.h"

#include <gtest/gtest.h>

namespace fenno::test {

// The caption table shipped for a language (0 Chinese, 1 English); empty, with a failure, when
// it is missing.
inline LanguageTable ShippedTable(int language) {
    const auto text = LanguageTable::BuiltInText(language == 1 ? kEnglishTableId : kChineseTableId);
    EXPECT_TRUE(text.has_value()) << "no shipped table for language " << language;
    return LanguageTable::Parse(text.value_or(QByteArray()));
}

// Every caption walk uses `table`, which must outlive the pages that walk it.
inline void ApplyTableOnWalks(PageRig& rig, const LanguageTable& table) {
    rig.context.Hooks().applyCaptions = [&table](QWidget* window, int templateId) {
        fenno::ApplyLanguage(window, templateId, table);
    };
}

// Every caption walk uses the shipped table of the language the context has at that moment.
inline void ApplyShippedTablesOnWalks(PageRig& rig) {
    rig.context.Hooks().applyCaptions = [&rig](QWidget* window, int templateId) {
        fenno::ApplyLanguage(window, templateId, ShippedTable(rig.context.Language()));
    };
}

} // namespace fenno::test
