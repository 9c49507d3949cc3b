// The search works with the snapshot of its settings taken when it started; only an xboard
// "option" line that arrives during the search takes a new one at once.
#include "frontend/insearch.h"

#include <gtest/gtest.h>

#include <cstring>

#include "../app/startup_fixture.h"
#include "base/option.h"
#include "search/searchinput.h"
#include "search/searchparams.h"
#include "search/searchstats.h"
#include "search/switches.h"

namespace {

using InSearchOption = ShellTest;

TEST_F(InSearchOption, AChangeBetweenSearchesWaitsAndOneDuringASearchTakesEffectAtOnce) {
  ASSERT_EQ(search.UseNull, 1);
  // Between searches the value goes to the settings; the next search's snapshot reads it.
  qelchess_set_option("NullMovePruning", "false");
  EXPECT_EQ(SearchOptions.UseNull, 0);
  EXPECT_EQ(search.UseNull, 1);
  SearchInit(&SearchOptions);
  EXPECT_EQ(search.UseNull, 0);

  // During a search: the row of "option" applies the line and renews the snapshot.
  static searchparams_t params;
  static searchdata_t data;
  static searchstats_t stats;
  std::memset(&stats, 0, sizeof stats);
  char line[] = "option NullMovePruning=true";
  search_input_t in{&params, &data, &stats, line, false};
  const search_input_row_t *row = SearchInputRow(1, line);
  ASSERT_NE(row, nullptr);
  ASSERT_STREQ(row->word, "option");
  ASSERT_NE(row->answer, nullptr);
  row->answer(&in);
  EXPECT_EQ(SearchOptions.UseNull, 1);
  EXPECT_EQ(search.UseNull, 1);
}

}  // namespace
