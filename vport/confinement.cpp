#include "vport/confinement.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/landlock.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "vport/shared_state.h"

namespace mova::vport {

namespace {

// Landlock's newer rights, which older headers lack.
constexpr std::uint64_t landlock_make_char = 1ULL << 6;
constexpr std::uint64_t landlock_make_block = 1ULL << 11;
constexpr std::uint64_t landlock_ioctl_dev = 1ULL << 15;
constexpr int landlock_ioctl_abi = 5;

// The device nodes a program may still open: the ones that reach no
// hardware. The pseudo-terminals (the virtual port's among them) are a
// folder of their own file system.
struct AllowedNode {
  const char* path;
  bool folder;
};
constexpr AllowedNode allowed_nodes[] = {
    {.path = "/dev/pts", .folder = true},     {.path = "/dev/ptmx", .folder = false},
    {.path = "/dev/tty", .folder = false},    {.path = "/dev/null", .folder = false},
    {.path = "/dev/zero", .folder = false},   {.path = "/dev/full", .folder = false},
    {.path = "/dev/random", .folder = false}, {.path = "/dev/urandom", .folder = false},
};

std::string failed(std::string_view what) {
  return std::string(what) + ": " + std::strerror(errno);
}

bool write_file(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return written;
}

bool write_identities(const std::string& folder, uid_t uid, gid_t gid) {
  const std::string one_user = std::to_string(uid) + " " + std::to_string(uid) + " 1\n";
  const std::string one_group = std::to_string(gid) + " " + std::to_string(gid) + " 1\n";
  const std::string everyone = "0 0 4294967295\n";
  if (uid == 0) {
    return write_file((folder + "/uid_map").c_str(), everyone) &&
           write_file((folder + "/gid_map").c_str(), everyone);
  }
  return write_file((folder + "/setgroups").c_str(), "deny") &&
         write_file((folder + "/uid_map").c_str(), one_user) &&
         write_file((folder + "/gid_map").c_str(), one_group);
}

// A user namespace of our own, in which the user stays who they are, and a
// mount namespace it owns. The kernel's own checks of privilege (real-time
// scheduling, negative nice values, iopl, ioperm, opening by file handle,
// making device nodes) then fail as for any unprivileged user. Root keeps
// every identity, so that other users' files stay as reachable as before;
// only a process left outside may give it those, so a helper does.
bool enter_namespaces(std::string& why) {
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  int go[2];
  if (::pipe2(go, O_CLOEXEC) != 0) {
    why = failed("a user namespace cannot be made");
    return false;
  }
  const pid_t self = ::getpid();
  pid_t helper = -1;
  if (uid == 0) {
    helper = ::fork();
    if (helper == 0) {
      ::close(go[1]);
      char byte = 0;
      const bool told = ::read(go[0], &byte, 1) == 1;
      ::_exit(told && write_identities("/proc/" + std::to_string(self), uid, gid) ? 0 : 1);
    }
  }
  ::close(go[0]);
  const bool made = helper != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0;
  const int unshare_error = errno;
  if (helper > 0) {
    if (made) static_cast<void>(::write(go[1], "", 1));
    ::close(go[1]);
    int status = 1;
    while (::waitpid(helper, &status, 0) < 0 && errno == EINTR) {
    }
    if (made && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
      errno = EPERM;
      why = failed("the user namespace's identities cannot be set");
      return false;
    }
  } else {
    ::close(go[1]);
  }
  if (!made) {
    errno = helper < 0 && uid == 0 ? errno : unshare_error;
    why = failed("a user namespace cannot be made");
    return false;
  }
  if (uid != 0 && !write_identities("/proc/self", uid, gid)) {
    why = failed("the user namespace's identities cannot be set");
    return false;
  }
  return true;
}

int set_mount_attributes(const char* path, unsigned flags, std::uint64_t set,
                         std::uint64_t clear) {
  mount_attr attributes{};
  attributes.attr_set = set;
  attributes.attr_clr = clear;
  return static_cast<int>(
      ::syscall(SYS_mount_setattr, AT_FDCWD, path, flags, &attributes, sizeof attributes));
}

// Every mount refuses device nodes; then each allowed node is mounted over
// itself, on a mount of its own that opens it.
bool close_device_nodes(std::string& why) {
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    why = failed("the mounts cannot be made private");
    return false;
  }
  if (set_mount_attributes("/", AT_RECURSIVE, MOUNT_ATTR_NODEV, 0) != 0) {
    why = failed("the mounts cannot be made to refuse device nodes");
    return false;
  }
  for (const AllowedNode& node : allowed_nodes) {
    struct stat found {};
    if (::lstat(node.path, &found) != 0 || S_ISLNK(found.st_mode)) continue;
    if (::mount(node.path, node.path, nullptr, MS_BIND, nullptr) != 0 ||
        set_mount_attributes(node.path, 0, 0, MOUNT_ATTR_NODEV) != 0) {
      why = failed(std::string(node.path) + " cannot be kept open");
      return false;
    }
  }
  return true;
}

long landlock_call(long number, const void* a, std::size_t b, unsigned c) {
  return ::syscall(number, a, b, c);
}

// Landlock: no device node may be made, no device but the allowed ones
// driven by ioctl, and no process outside the run reached through /proc
// (its root, for one, would lead to the machine's own /dev). A process so
// confined cannot change the mounts either.
bool confine_with_landlock(std::string& why, bool& ioctls_guarded) {
  const long abi = landlock_call(SYS_landlock_create_ruleset, nullptr, 0,
                                 LANDLOCK_CREATE_RULESET_VERSION);
  if (abi < 0) {
    why = failed("Landlock");
    return false;
  }
  ioctls_guarded = abi >= landlock_ioctl_abi;
  landlock_ruleset_attr ruleset{};
  ruleset.handled_access_fs =
      landlock_make_char | landlock_make_block | (ioctls_guarded ? landlock_ioctl_dev : 0);
  const int fd = static_cast<int>(
      landlock_call(SYS_landlock_create_ruleset, &ruleset, sizeof ruleset, 0));
  if (fd < 0) {
    why = failed("Landlock");
    return false;
  }
  bool ok = true;
  if (ioctls_guarded) {
    for (const AllowedNode& node : allowed_nodes) {
      const int path_fd = ::open(node.path, O_PATH | O_CLOEXEC);
      if (path_fd < 0) continue;
      landlock_path_beneath_attr rule{};
      rule.allowed_access = landlock_ioctl_dev;
      rule.parent_fd = path_fd;
      if (::syscall(SYS_landlock_add_rule, fd, LANDLOCK_RULE_PATH_BENEATH, &rule, 0) != 0) {
        ok = false;
      }
      ::close(path_fd);
    }
  }
  if (!ok || ::syscall(SYS_landlock_restrict_self, fd, 0) != 0) {
    why = failed("Landlock");
    ::close(fd);
    return false;
  }
  ::close(fd);
  return true;
}

// The system calls no program under test has a use for and that could undo
// the rest: those that change or clone mounts, opening by file handle, and
// the I/O port calls. Each fails with EPERM.
struct DeniedCall {
  long native;
  long i386;  // the same call's number for a 32-bit x86 program
};
constexpr long open_tree_attr_call = 467;  // newer than the headers
constexpr DeniedCall denied_calls[] = {
    {.native = SYS_mount_setattr, .i386 = 442},  {.native = SYS_open_tree, .i386 = 428},
    {.native = SYS_move_mount, .i386 = 429},     {.native = SYS_fsopen, .i386 = 430},
    {.native = SYS_fsmount, .i386 = 432},        {.native = SYS_fspick, .i386 = 433},
    {.native = open_tree_attr_call, .i386 = 467}, {.native = SYS_open_by_handle_at, .i386 = 342},
#ifdef SYS_iopl
    {.native = SYS_iopl, .i386 = 110},
#endif
#ifdef SYS_ioperm
    {.native = SYS_ioperm, .i386 = 101},
#endif
};

#if defined(__x86_64__)
constexpr std::uint32_t native_arch = AUDIT_ARCH_X86_64;
constexpr std::uint32_t foreign_arch = AUDIT_ARCH_I386;
constexpr std::uint32_t x32_bit = 0x40000000;
#elif defined(__aarch64__)
constexpr std::uint32_t native_arch = AUDIT_ARCH_AARCH64;
constexpr std::uint32_t foreign_arch = 0;
constexpr std::uint32_t x32_bit = 0;
#else
constexpr std::uint32_t native_arch = 0;
constexpr std::uint32_t foreign_arch = 0;
constexpr std::uint32_t x32_bit = 0;
#endif

void add_denials(std::vector<sock_filter>& program, bool foreign) {
  for (const DeniedCall& call : denied_calls) {
    const auto number = static_cast<std::uint32_t>(foreign ? call.i386 : call.native);
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, number, 0, 1));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM));
  }
  program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
}

bool deny_calls(std::string& why) {
  if (native_arch == 0) {
    errno = ENOSYS;
    why = failed("seccomp");
    return false;
  }
  std::vector<sock_filter> foreign_part;
  if (foreign_arch != 0) add_denials(foreign_part, true);
  std::vector<sock_filter> native_part;
  native_part.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
  native_part.push_back(BPF_STMT(BPF_ALU | BPF_AND | BPF_K, ~x32_bit));
  add_denials(native_part, false);

  std::vector<sock_filter> program;
  program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
  program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, native_arch, 0,
                             static_cast<std::uint8_t>(native_part.size())));
  program.insert(program.end(), native_part.begin(), native_part.end());
  if (foreign_arch != 0) {
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, foreign_arch, 1, 0));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    program.insert(program.end(), foreign_part.begin(), foreign_part.end());
  } else {
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  }
  const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
  if (::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0) {
    why = failed("seccomp");
    return false;
  }
  return true;
}

// A user other than root keeps no privilege in the namespace: the command,
// which has none, may then look into mova-vport's /proc entries as before.
void drop_privileges() {
  if (::geteuid() == 0) return;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3]{};
  ::syscall(SYS_capset, &header, none);
}

// Run by a command of another mova-vport: its guards already hold here,
// and keep this one from setting up its own mounts.
bool confined_by_another_run() {
  if (std::getenv(state_variable) == nullptr) return false;
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("Seccomp:")) return line.find('2') != std::string::npos;
  }
  return false;
}

}  // namespace

std::vector<std::string> confine_to_bench() {
  std::string why;
  if (!enter_namespaces(why) || !close_device_nodes(why)) {
    std::string ignored;
    deny_calls(ignored);
    if (confined_by_another_run()) return {};
    return {std::string(no_kernel_guard) + " (" + why +
           "); only the preloaded library keeps it from real ports, in programs that call the C "
           "library by name"};
  }
  std::vector<std::string> notes;
  bool ioctls_guarded = false;
  if (!confine_with_landlock(why, ioctls_guarded)) {
    notes.push_back("note: the kernel closes the device nodes to the command, but without Landlock (" +
                    why + ") not those it reaches through other processes' entries in /proc");
  } else if (!ioctls_guarded) {
    notes.push_back("note: this kernel's Landlock cannot limit device ioctls; the device nodes "
                    "are closed to the command all the same");
  }
  if (!deny_calls(why)) {
    notes.push_back("note: without seccomp (" + why +
                    "), a command run as root could change the mounts that keep device nodes "
                    "closed");
  }
  drop_privileges();
  return notes;
}

}  // namespace mova::vport
