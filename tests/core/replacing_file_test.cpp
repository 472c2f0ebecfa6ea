// A file written under a temporary name and given its final name only when
// complete: over an existing name or none, under two umasks, with a name
// that another run makes first; and, in a whole run whose system calls are
// recorded, each temporary file on the disk before it takes its name.
#include "core/replacing_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/blackbox.h"

namespace mova::test {
namespace {

// The process's umask for one block.
class Umask {
 public:
  explicit Umask(mode_t mask) : previous_(::umask(mask)) {}
  ~Umask() { ::umask(previous_); }
  Umask(const Umask&) = delete;
  Umask& operator=(const Umask&) = delete;

 private:
  mode_t previous_;
};

mode_t mode_of(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

enum class Commit { replacing, if_absent };

struct CommitCase {
  const char* name;
  Commit commit;
  bool name_present;   // a file of that name exists before the commit
  mode_t mask;
  std::string after;   // the final name's text afterwards
  mode_t mode_after;
};

TEST(ReplacingFile, TakesItsNameOnlyWhenComplete) {
  const CommitCase cases[] = {
      {"replacing_absent_umask_022", Commit::replacing, false, 022, "new\n", 0644},
      {"replacing_absent_umask_077", Commit::replacing, false, 077, "new\n", 0600},
      {"replacing_present", Commit::replacing, true, 022, "new\n", 0644},
      {"if_absent_absent_umask_022", Commit::if_absent, false, 022, "new\n", 0644},
      {"if_absent_absent_umask_077", Commit::if_absent, false, 077, "new\n", 0600},
      // Another run made the file between our check and our commit: its
      // file stays, and that is no failure.
      {"if_absent_present", Commit::if_absent, true, 022, "made first\n", 0640},
  };
  for (const CommitCase& c : cases) {
    Scratch dir;
    const std::string path = dir.file("chip.hex").string();
    Umask mask(c.mask);
    ReplacingFile file;
    ASSERT_TRUE(file.open(path, new_file_mode())) << c.name;
    ASSERT_EQ(std::fputs("new\n", file.stream()), 1) << c.name;
    if (c.name_present) {
      dir.write("chip.hex", "made first\n");
      ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    }
    const bool committed = c.commit == Commit::replacing ? file.commit() : file.commit_if_absent();
    EXPECT_TRUE(committed) << c.name << ": " << std::strerror(errno);
    EXPECT_EQ(dir.read("chip.hex"), c.after) << c.name;
    EXPECT_EQ(mode_of(path), c.mode_after) << c.name;
    EXPECT_EQ(dir.files(), std::vector<std::string>{"chip.hex"}) << c.name << ": no temporary file left";
  }
}

// Abandoned, or failing for want of a directory, the file leaves the final
// name as it was and no temporary file.
TEST(ReplacingFile, AbandonedOrFailedLeavesTheNameAsItWas) {
  Scratch dir;
  dir.write("trace.vcd", "older\n");
  {
    ReplacingFile file;
    ASSERT_TRUE(file.open(dir.file("trace.vcd").string(), 0644));
    std::fputs("part", file.stream());
  }
  EXPECT_EQ(dir.read("trace.vcd"), "older\n");
  EXPECT_EQ(dir.files(), std::vector<std::string>{"trace.vcd"});

  ReplacingFile file;
  errno = 0;
  EXPECT_FALSE(file.open(dir.file("missing/trace.vcd").string(), 0644));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(dir.files(), std::vector<std::string>{"trace.vcd"});
}

// The system calls of a traced run, as strace -f writes them: for each
// rename or link, whether its source was synced (fsync or fdatasync on a
// descriptor opened under that name) before it.
using Renames = std::vector<std::pair<std::string, bool>>;  // temporary name, synced first

Renames renames_in(const std::string& log) {
  static const std::regex opened(R"re(^(\d+) +open(?:at)?\((?:AT_FDCWD, )?"([^"]+)", [^)]*\) += (\d+))re");
  static const std::regex synced(R"re(^(\d+) +f(?:data)?sync\((\d+)\) += 0)re");
  static const std::regex closed(R"re(^(\d+) +close\((\d+)\))re");
  static const std::regex moved(
      R"re(^(\d+) +(?:rename|link)(?:at2?)?\((?:AT_FDCWD, )?"([^"]+)", (?:AT_FDCWD, )?"[^"]+"[^)]*\) += 0)re");
  std::map<std::pair<std::string, std::string>, std::string> names;  // (pid, fd) -> name
  std::set<std::string> on_disk;
  Renames result;
  std::istringstream lines(log);
  std::string line;
  std::smatch m;
  while (std::getline(lines, line)) {
    if (std::regex_search(line, m, opened)) {
      names[{m[1], m[3]}] = m[2];
    } else if (std::regex_search(line, m, synced)) {
      const auto name = names.find({m[1], m[2]});
      if (name != names.end()) on_disk.insert(name->second);
    } else if (std::regex_search(line, m, closed)) {
      names.erase({m[1], m[2]});
    } else if (std::regex_search(line, m, moved)) {
      result.emplace_back(m[2], on_disk.count(m[2]) != 0);
    }
  }
  return result;
}

std::string strace_path() {
  for (const char* path : {"/usr/bin/strace", "/bin/strace"}) {
    if (::access(path, X_OK) == 0) return path;
  }
  return "";
}

// A crash just after a rename must not leave a file whose text never
// reached the disk: the new chip image (linked into place, as it is new) and
// the trace (renamed over its name) are each synced first.
TEST(ReplacingFile, EachFileIsOnTheDiskBeforeItTakesItsName) {
  const std::string strace = strace_path();
  if (strace.empty()) GTEST_SKIP() << "strace is not installed (see .ci/run)";
  Scratch dir;
  dir.write("mova.ini", "100\r\n");
  dir.write("small.hex", test_file("f84/fixtures/small.hex"));
  RunSpec spec;
  spec.program = strace;
  spec.args = {"-f", "-qq", "-o", "calls.log", "-e", "trace=%file,fsync,fdatasync,close",
               "--", movaf84_path(), "small"};
  spec.env = {{"MOVA_PORT", "sim:chip=pic16f84,image=chip.hex,strict"},
              {"MOVA_TRACE", "trace.vcd"},
              // LeakSanitizer stops the process with ptrace at its exit,
              // which a traced process cannot do.
              {"ASAN_OPTIONS", "detect_leaks=0"}};
  spec.input = "1\n";
  const RunResult r = dir.run(spec);
  if (r.status != 0 && !dir.exists("chip.hex") && r.err.find("strace:") != std::string::npos) {
    GTEST_SKIP() << "strace cannot trace here: " << r.err;
  }
  ASSERT_EQ(r.status, 0) << r.err;
  const Renames renames = renames_in(dir.read("calls.log"));
  std::set<std::string> finals;
  for (const auto& [source, was_synced] : renames) {
    EXPECT_TRUE(was_synced) << source << " took its name before it was synced";
    finals.insert(source.substr(0, source.rfind('.')));
  }
  EXPECT_EQ(finals, (std::set<std::string>{"chip.hex", "trace.vcd"})) << dir.read("calls.log");
}

}  // namespace
}  // namespace mova::test
