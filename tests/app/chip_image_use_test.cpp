// The file that keeps a simulated chip is the chip: a run never replaces
// one the user made read-only, yet reads it for a verify, a read-out or a
// check; a read-out or a HEX file never takes the image's name; a trace
// name that is a symbolic link is written at its target, like the image.
// Each run is compared with the same run on a writable image, in Japanese
// and in English.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/program_dir.h"
#include "tests/support/vcd.h"

namespace mova::test {
namespace {

namespace fs = std::filesystem;
using test::PrintTo;

struct Step {
  std::vector<std::string> args;
  std::string input = "";
};

struct ImageUseCase {
  std::string name;
  Program program;
  std::string chip;
  std::vector<std::string> fixtures;
  std::vector<Step> before;  // on the writable image, before it is made read-only
  Step step;
  // Empty: the run goes as on a writable image. Else the whole of stderr
  // after "program: MOVA_PORT=...: the chip image IMAGE ", and status 3.
  std::string refusal;
};

const char* name_of(Program program) {
  return program == Program::movaf84 ? "movaf84" : "mova509";
}

class ReadOnlyImage
    : public testing::TestWithParam<std::tuple<ImageUseCase, std::map<std::string, std::string>>> {
};

// The chip as the steps before leave it, in a directory of its own; a
// timer test declined makes the image of a new chip.
void prepare(const ProgramDir& dir, const ImageUseCase& c) {
  dir.run_on(c.chip, {"/t"}, "0\n");
  for (const Step& step : c.before) {
    ASSERT_EQ(dir.run_on(c.chip, step.args, step.input).status, 0);
  }
}

TEST_P(ReadOnlyImage, RefusedToAChangeServesARead) {
  const auto& [c, env] = GetParam();
  ProgramDir writable(c.program, c.fixtures);
  prepare(writable, c);
  const std::string chip_before = writable.read(writable.image_name());
  const RunResult expected = writable.run_on(c.chip, c.step.args, c.step.input, "", env);

  ProgramDir dir(c.program, c.fixtures);
  prepare(dir, c);
  ASSERT_EQ(dir.read(dir.image_name()), chip_before);
  ASSERT_EQ(::chmod(dir.file(dir.image_name()).c_str(), 0444), 0);
  const RunResult r = dir.run_on(c.chip, c.step.args, c.step.input, "", env);

  if (c.refusal.empty()) {
    EXPECT_EQ(r.out, expected.out);
    EXPECT_EQ(r.err, expected.err);
    EXPECT_EQ(r.status, expected.status);
    EXPECT_EQ(writable.read(writable.image_name()), chip_before);  // reads change nothing
  } else {
    // Nothing after the banner: no file was read, no line moved.
    EXPECT_EQ(r.out, expected.out.substr(0, expected.out.find("\n\n") + 2));
    EXPECT_EQ(r.err, std::string(name_of(c.program)) + ": MOVA_PORT=" + dir.chip_port(c.chip) +
                         ": the chip image " + dir.image_name() + " " + c.refusal + "\n");
    EXPECT_EQ(r.status, 3);
  }
  EXPECT_EQ(dir.read(dir.image_name()), chip_before);
  struct stat st {};
  ASSERT_EQ(::stat(dir.file(dir.image_name()).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
}

const std::string read_only_refusal =
    "is read-only (mode 444), and this run may change the chip: make it writable or name "
    "another image";

const ImageUseCase read_only_cases[] = {
    {"f84_program", Program::movaf84, "pic16f84", {"small.hex"}, {}, {{"small"}, "1\n"},
     read_only_refusal},
    {"f84_erase", Program::movaf84, "pic16f84", {}, {}, {{"/e"}, "1\n"}, read_only_refusal},
    {"f84_verify", Program::movaf84, "pic16f84", {"small.hex"}, {{{"small"}, "1\n"}},
     {{"/v", "small"}}, ""},
    {"f84_read_out", Program::movaf84, "pic16f84", {"small.hex"}, {{{"small"}, "1\n"}},
     {{"/r", "back"}}, ""},
    {"c509_program", Program::mova509, "pic12c509", {"prog509.hex"}, {}, {{"prog509"}, "1\n"},
     read_only_refusal},
    {"c509_cal_value", Program::mova509, "pic12c509", {"prog509.hex"}, {},
     {{"/cC40", "prog509"}, "1\n"}, read_only_refusal},
    {"c509_verify", Program::mova509, "pic12c509", {"prog509.hex"}, {{{"prog509"}, "1\n"}},
     {{"/v", "prog509"}}, ""},
    {"c509_blank_check", Program::mova509, "pic12c509", {}, {}, {{"/e"}}, ""},
    {"c509_show_cal", Program::mova509, "pic12c509", {}, {}, {{"/d"}}, ""},
    {"c509_read_out", Program::mova509, "pic12c509", {}, {}, {{"/r", "back"}}, ""},
};

const std::map<std::string, std::string> languages[] = {{}, {{"LANGUAGE", "en"}}};

std::string image_use_case_name(
    const testing::TestParamInfo<std::tuple<ImageUseCase, std::map<std::string, std::string>>>&
        info) {
  return std::get<0>(info.param).name + (std::get<1>(info.param).empty() ? "_ja" : "_en");
}

INSTANTIATE_TEST_SUITE_P(Runs, ReadOnlyImage,
                         testing::Combine(testing::ValuesIn(read_only_cases),
                                          testing::ValuesIn(languages)),
                         image_use_case_name);

// A verify, a blank check: on a read-only file system, as on any other.
// The directory is mounted read-only in a mount namespace of the run's own,
// where the machine lets the test make one (root, namespaces allowed).
TEST(ReadOnlyFileSystem, AVerifyReadsTheImage) {
  struct FsCase {
    Program program;
    std::string chip;
    std::string fixture;
    std::vector<std::string> args;
  };
  const FsCase fs_cases[] = {
      {Program::movaf84, "pic16f84", "small.hex", {"/v", "small"}},
      {Program::mova509, "pic12c509", "prog509.hex", {"/v", "prog509"}},
      {Program::mova509, "pic12c509", "prog509.hex", {"/e"}},
  };
  for (const FsCase& f : fs_cases) {
    for (const auto& env : languages) {
      SCOPED_TRACE(f.args[0] + " " + f.fixture + (env.empty() ? " ja" : " en"));
      ProgramDir dir(f.program, {f.fixture});
      const std::string name = f.fixture.substr(0, f.fixture.find('.'));
      ASSERT_EQ(dir.run_on(f.chip, {name}, "1\n").status, 0);
      const std::string chip = dir.read(dir.image_name());
      const RunResult expected = dir.run_on(f.chip, f.args, "", "", env);
      RunSpec spec;
      spec.program = f.program == Program::movaf84 ? movaf84_path() : mova509_path();
      spec.args = f.args;
      spec.env = env;
      spec.env["MOVA_PORT"] = dir.chip_port(f.chip);
      const std::string where = dir.path().string();
      spec.child_setup = [where] {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(where.c_str(), where.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, where.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) !=
                0) {
          _exit(125);
        }
      };
      const RunResult r = dir.run(spec);
      if (r.status == 125 && r.out.empty()) GTEST_SKIP() << "no mount namespace here";
      EXPECT_EQ(r.out, expected.out);
      EXPECT_EQ(r.err, expected.err);
      EXPECT_EQ(r.status, expected.status);
      EXPECT_EQ(dir.read(dir.image_name()), chip);
    }
  }
}

// A read-out under the image's name, or an image named like the HEX file:
// refused by name before any line moves; the read-out the run created is
// gone again, the HEX file untouched.
TEST(ImageName, ARunFileIsNeverTheImage) {
  struct NameCase {
    Program program;
    std::string chip;
    std::vector<std::string> args;
    std::string image;
    std::string what;
  };
  const NameCase name_cases[] = {
      {Program::movaf84, "pic16f84", {"/r", "chip.hex"}, "chip.hex", "the read-out file"},
      {Program::mova509, "pic12c509", {"/r", "chip.img"}, "chip.img", "the read-out file"},
      {Program::movaf84, "pic16f84", {"small"}, "small.hex", "the HEX file"},
  };
  for (const NameCase& n : name_cases) {
    for (const auto& env : languages) {
      SCOPED_TRACE(n.image + (env.empty() ? " ja" : " en"));
      ProgramDir dir(n.program);
      dir.write("small.hex", expected_file(Program::movaf84, "fixtures/small.hex"));
      const std::string small = dir.read("small.hex");
      const std::string port = "sim:chip=" + n.chip + ",image=" + n.image + ",strict";
      const RunResult r = dir.run_on_port(n.args, port, "1\n", env);
      const RunResult banner = dir.run_on_port({}, "sim:chip=none", "", env);
      EXPECT_EQ(r.out, banner.out.substr(0, banner.out.find("\n\n") + 2));
      EXPECT_EQ(r.err, std::string(name_of(n.program)) + ": MOVA_PORT=" + port +
                           ": the chip image " + n.image + " is " + n.what +
                           " of this run; give each its own name\n");
      EXPECT_EQ(r.status, 3);
      EXPECT_EQ(dir.files(), (std::vector<std::string>{"mova.ini", "small.hex"}));
      EXPECT_EQ(dir.read("small.hex"), small);
    }
  }
}

// MOVA_TRACE naming a symbolic link: the trace is written where the link
// points (an older trace there, or no file yet), and the link stays a link.
TEST(TraceName, ASymbolicLinkIsFollowed) {
  for (const bool older_trace : {false, true}) {
    SCOPED_TRACE(older_trace ? "older trace" : "no file yet");
    ProgramDir dir(Program::movaf84, {"small.hex"});
    fs::create_directory(dir.file("traces"));
    if (older_trace) dir.write("traces/run.vcd", "$date old $end\n");
    fs::create_symlink("traces/run.vcd", dir.file("latest.vcd"));
    const RunResult r = dir.run_on("pic16f84", {"small"}, "1\n", "", {{"MOVA_TRACE", "latest.vcd"}});
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(fs::is_symlink(dir.file("latest.vcd")));
    EXPECT_EQ(fs::read_symlink(dir.file("latest.vcd")), "traces/run.vcd");
    const Vcd vcd = parse_vcd(dir.read("traces/run.vcd"));
    EXPECT_FALSE(vcd.changes.empty());
  }
}

}  // namespace
}  // namespace mova::test
