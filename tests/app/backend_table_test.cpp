// The backend table: every row complete, and the setting read from the rows.
#include "app/backend_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/backend_setting.h"

namespace mova {
namespace {

TEST(BackendTable, EveryRowIsCompleteAndItsSchemeUnique) {
  std::set<std::string_view> schemes;
  for (const BackendRow& row : backend_rows()) {
    SCOPED_TRACE(std::string(row.scheme));
    // insert() reports false for a scheme already in the set, so a second row with the same scheme
    // fails here.
    EXPECT_TRUE(schemes.insert(row.scheme).second);
    EXPECT_FALSE(row.scheme.empty());
    // The extra character takes in the colon: for the scheme sim, the first four characters must
    // be "sim:".
    EXPECT_EQ(row.example.substr(0, row.scheme.size() + 1), std::string(row.scheme) + ":");
    EXPECT_EQ(row.help.substr(0, row.scheme.size() + 1), std::string(row.scheme) + ":");
    EXPECT_EQ(row.help.find('\n'), std::string_view::npos) << "help is one line";
    EXPECT_NE(row.open, nullptr);
    EXPECT_NE(row.files, nullptr);
    // Addresses are compared, so the lookup must return the table's own row, not a copy.
    EXPECT_EQ(find_backend(row.scheme), &row);
    // A backend on a real port drives a circuit, whose wiring it must carry.
    if (row.text == SettingText::path) {
      EXPECT_NE(row.wiring, nullptr);
    }
  }
  // An unknown scheme gives null, not a default row.
  EXPECT_EQ(find_backend("nosuch"), nullptr);
}

TEST(BackendTable, TheSettingNamesItsRowAndItsWrittenFiles) {
  std::string error;
  const auto sim = parse_backend_setting("sim:chip=pic16f84,image=chip.hex", error);
  ASSERT_TRUE(sim) << error;
  EXPECT_EQ(sim->row, find_backend("sim"));
  const std::vector<BackendFile> files = sim->row->files(*sim);
  // ASSERT ends the test here, before files[0] could index an empty vector.
  ASSERT_EQ(files.size(), 1u);
  EXPECT_STREQ(files[0].what, "the chip image");
  EXPECT_EQ(files[0].path, "chip.hex");

  // Text that starts with no scheme selects the tty row and is kept whole as the path.
  const auto bare_path = parse_backend_setting("/nonexistent/mova-port", error);
  ASSERT_TRUE(bare_path) << error;
  EXPECT_EQ(bare_path->row, find_backend("tty"));
  EXPECT_EQ(bare_path->path, "/nonexistent/mova-port");
  EXPECT_TRUE(bare_path->row->files(*bare_path).empty());
}

}  // namespace
}  // namespace mova
