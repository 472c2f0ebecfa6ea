// One list of model names: the simulator's models. The programs' chip rows
// name the same chips, and every place a user reads the models from names
// them all: the README's socket section, the manual pages in both
// languages, mova-vport --help and the sigrok decoder's chip option.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "c509/chip_table.h"
#include "f84/chip_table.h"
#include "sim/chip_models.h"
#include "tests/app/model_runs.h"
#include "tests/support/blackbox.h"
#include "tests/vport/vport_blackbox.h"

namespace mova::test {
namespace {

std::set<std::string> simulator_models() {
  std::set<std::string> names;
  for (const std::string_view name : sim::chip_model_names()) names.emplace(name);
  return names;
}

template <class Rows>
std::set<std::string> row_names(const Rows& rows) {
  std::set<std::string> names;
  for (const auto* row : rows) names.emplace(row->name);
  return names;
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The text from the first line that starts with `first` up to the first
// line after it that starts with `next` (or the end).
std::string part_of(const std::string& text, const std::string& first, const std::string& next) {
  const std::size_t start = text.find("\n" + first);
  EXPECT_NE(start, std::string::npos) << "no line starts with " << first;
  if (start == std::string::npos) return "";
  const std::size_t end = text.find("\n" + next, start + 1 + first.size());
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The models that the text, read without case, does not name.
std::vector<std::string> missing(const std::set<std::string>& models, const std::string& text) {
  const std::string folded = lower(text);
  std::vector<std::string> absent;
  for (const std::string& model : models) {
    const std::regex word("(^|[^a-z0-9])" + model + "($|[^a-z0-9])");
    if (!std::regex_search(folded, word)) absent.push_back(model);
  }
  return absent;
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

TEST(ModelNames, TheProgramsRowsAreTheSimulatorsModels) {
  std::set<std::string> rows = row_names(mova::f84::chip_rows);
  const std::set<std::string> c509_rows = row_names(mova::c509::chip_rows);
  for (const std::string& name : c509_rows) {
    EXPECT_FALSE(rows.contains(name)) << name << " is a row of both programs";
  }
  rows.insert(c509_rows.begin(), c509_rows.end());
  const std::set<std::string> models = simulator_models();
  std::vector<std::string> without_model;
  std::vector<std::string> without_row;
  std::set_difference(rows.begin(), rows.end(), models.begin(), models.end(),
                      std::back_inserter(without_model));
  std::set_difference(models.begin(), models.end(), rows.begin(), rows.end(),
                      std::back_inserter(without_row));
  EXPECT_EQ(joined(without_model), "") << "chip rows the simulator has no model of";
  EXPECT_EQ(joined(without_row), "") << "simulated models no program has a row for";
}

struct Document {
  const char* name;
  std::string (*text)();
  // Which models it must name: all of them, or one program's rows.
  std::set<std::string> (*models)();
};

void PrintTo(const Document& d, std::ostream* os) {
  *os << d.name;
}

std::set<std::string> f84_rows() {
  return row_names(mova::f84::chip_rows);
}
std::set<std::string> c509_rows() {
  return row_names(mova::c509::chip_rows);
}

std::string source(const std::string& path) {
  return read_file(std::string(MOVA_SOURCE_DIR) + "/" + path);
}

// A manual page's Japanese half (up to the English section) or English half.
std::string japanese(const std::string& page) {
  return page.substr(0, page.find("\n.SH ENGLISH"));
}
std::string english(const std::string& page) {
  const std::size_t at = page.find("\n.SH ENGLISH");
  return at == std::string::npos ? "" : page.substr(at);
}

// The paragraph of the simulator's chip= key.
std::string chip_key(const std::string& half) {
  return part_of(half, ".BI chip= ", ".TP");
}

std::string vport_help() {
  Scratch dir;
  RunSpec spec;
  spec.program = vport::vport_path();
  spec.args = {"--help"};
  const RunResult r = dir.run(spec);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

const Document documents[] = {
    {"readme_socket_section",
     [] { return part_of(source("README.md"), "### What is in the socket", "#"); },
     simulator_models},
    {"movaf84_page_japanese_chip_key", [] { return chip_key(japanese(source("man/movaf84.1"))); },
     simulator_models},
    {"movaf84_page_english_chip_key", [] { return chip_key(english(source("man/movaf84.1"))); },
     simulator_models},
    {"mova509_page_japanese_chip_key", [] { return chip_key(japanese(source("man/mova509.1"))); },
     simulator_models},
    {"mova509_page_english_chip_key", [] { return chip_key(english(source("man/mova509.1"))); },
     simulator_models},
    {"movaf84_page_japanese", [] { return japanese(source("man/movaf84.1")); }, f84_rows},
    {"movaf84_page_english", [] { return english(source("man/movaf84.1")); }, f84_rows},
    {"mova509_page_japanese", [] { return japanese(source("man/mova509.1")); }, c509_rows},
    {"mova509_page_english", [] { return english(source("man/mova509.1")); }, c509_rows},
    {"vport_page_chip_option",
     [] { return part_of(source("man/mova-vport.1"), ".BI \\-\\-chip= ", ".TP"); },
     simulator_models},
    {"vport_help_chip_option",
     [] {
       // Appended: GCC 12 in Release misreads "\n" + std::string&& (-Wrestrict).
       std::string help = "\n";
       help += vport_help();
       return part_of(help, "  --chip=", "  --image=");
     },
     simulator_models},
};

class DocumentNames : public ::testing::TestWithParam<Document> {};

TEST_P(DocumentNames, EveryModel) {
  const Document& d = GetParam();
  const std::string text = d.text();
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(joined(missing(d.models(), text)), "") << "models " << d.name << " does not name";
}

INSTANTIATE_TEST_SUITE_P(Documents, DocumentNames, ::testing::ValuesIn(documents),
                         [](const auto& p) { return std::string(p.param.name); });

// Each program's usage screen tells how to choose each of its chips that
// the default does not: the row's own option, or for a part chosen by /p
// its part name in the list of the option's parts.
TEST(ModelNames, TheUsageScreensTellEveryChipsOption) {
  for (const ModelRun& model : model_runs()) {
    if (model.program == nullptr || model.choosing.empty()) continue;
    SCOPED_TRACE(model.name);
    Scratch dir;
    const RunResult r = dir.run(model.program({"--help"}, {}, ""));
    EXPECT_EQ(r.status, 0) << r.err;
    for (const std::string& argument : model.choosing) {
      const bool by_part = argument.starts_with("/p") &&
                           missing({argument.substr(2)}, r.out).empty() &&
                           r.out.find("/p") != std::string::npos;
      EXPECT_TRUE(r.out.find(argument) != std::string::npos || by_part) << argument << " not in\n"
                                                                        << r.out;
    }
  }
}

// A decoder row as the simulator's row gives it: the family, and the facts
// the decoder times and decodes by (command 8's cycle, whether 0x18 exists,
// the counter bits of the data EEPROM; the 12-bit parts' hold before the
// first clock and whether they have a bulk erase).
using Facts = std::map<std::string, std::string>;

Facts decoder_facts(const sim::Pic14Model& model) {
  Facts facts = {{"family", "14"}, {"program_only", "False"}};
  for (const sim::Pic14Command& command : model.commands) {
    if (command.code == 0x08) {
      const auto us = command.op == sim::Pic14Op::program_only_cycle ? model.program_only_us
                                                                     : model.erase_program_us;
      facts["cycle_us"] = std::to_string(us.value_or(0));
    }
    if (command.code == 0x18) facts["program_only"] = "True";
  }
  unsigned bits = 0;
  while ((1u << bits) < model.data_bytes) ++bits;
  facts["data_bits"] = std::to_string(bits);
  return facts;
}

Facts decoder_facts(const sim::Pic12Model& model) {
  return {{"family", "12"},
          {"hold_us", std::to_string(model.hold_us)},
          {"bulk_erase", model.erase ? "True" : "False"}};
}

// The decoder keeps a table of its own (Python cannot read ours): its keys,
// which are also its chip option's values, are exactly the simulator's
// models, each with the simulator's facts.
TEST(ModelNames, TheSigrokDecodersChipsAreTheSimulatorsModels) {
  std::map<std::string, Facts> models;
  for (const sim::Pic14Model& model : sim::pic14_model_rows()) {
    models[std::string(model.name)] = decoder_facts(model);
  }
  for (const sim::Pic12Model& model : sim::pic12_model_rows()) {
    models[std::string(model.name)] = decoder_facts(model);
  }
  const std::string decoder = source("sigrok/pic_icsp/pd.py");
  const std::string table = part_of(decoder, "CHIPS = {", "}");
  static const std::regex row("\n +'([a-z0-9]+)': *\\{([^}]*)\\}");
  static const std::regex fact("'([a-z_]+)': *([A-Za-z0-9]+)");
  std::map<std::string, Facts> chips;
  for (std::sregex_iterator it(table.begin(), table.end(), row), end; it != end; ++it) {
    const std::string name = (*it)[1];
    const std::string fields = (*it)[2];
    Facts& facts = chips[name];
    for (std::sregex_iterator f(fields.begin(), fields.end(), fact); f != end; ++f) {
      facts[(*f)[1]] = (*f)[2];
    }
    // A fact the simulator does not hold for the model is the decoder's own.
    const auto model = models.find(name);
    if (model == models.end()) continue;
    if (!facts.contains("bulk_erase") && model->second.contains("bulk_erase")) {
      facts["bulk_erase"] = "False";
    }
    std::erase_if(facts, [&](const auto& f) { return !model->second.contains(f.first); });
  }
  EXPECT_EQ(chips, models);
  EXPECT_NE(decoder.find("'values': tuple(CHIPS.keys())"), std::string::npos)
      << "the chip option offers the table's chips";
}

}  // namespace
}  // namespace mova::test
