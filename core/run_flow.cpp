#include "core/run_flow.h"

#include <string>

#include "core/confirm.h"
#include "core/exit_status.h"
#include "core/messages.h"
#include "core/run_stop.h"
#include "core/settings.h"
#include "core/timer_test.h"
#include "core/version.h"

namespace mova {

namespace {

constexpr std::string_view credit_line = "(C) mova contributors";

int finish_files(Session& session, int status) {
  if (!session.files.close_all_files()) {
    // An operation that stopped has reported its own failure, a write error
    // seen by the HEX writer included; the message is not repeated.
    if (status == exit_status::completed) session.console.put_line(tr("ファイルライトエラー！"));
    return exit_status::failed;
  }
  if (status == exit_status::completed) session.files.keep_output();
  return status;
}

// An argument beginning with '/' is an option, unless it is an absolute path:
// "/tmp/blink.hex" names a file (and is refused as one), "/vx" is /v.
bool is_option(std::string_view argument) {
  return !argument.empty() && argument.front() == '/' &&
         argument.find('/', 1) == std::string_view::npos;
}

// Parses the arguments; returns false when any message was printed.
bool parse_arguments(ProgramFlow& flow, int argc, const char* const* argv, Console& console) {
  bool good = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const bool taken = is_option(argument) ? flow.take_option(argument, console)
                           : take_file_name(argument, flow.file_argument(), console);
    good = taken && good;
  }
  return good;
}

// The checks after parsing, in their order; the first failure ends the run.
bool open_files(ProgramFlow& flow, Session& session) {
  Console& console = session.console;
  FileArgument& file = flow.file_argument();
  if (flow.needs_input_file()) {
    if (!file.has_file_name) {
      console.put_line(tr("ファイル名が有りません！"));
      return false;
    }
    if (!session.files.open_input(file.file_name)) {
      console.put_line(tr("入力ファイルがオープンできません！"));
      tell_file_refusal(console, file.file_name, session.files.refusal);
      return false;
    }
  }
  if (flow.wants_output_file()) {
    if (!file.has_file_name) {
      console.put_line(tr("ファイル名が有りません！"));
      return false;
    }
    switch (session.files.create_output(file.file_name)) {
      case OutputOpen::opened:
        break;
      case OutputOpen::exists:
        console.put_line(tr("ファイル名が重複しています！"));
        return false;
      case OutputOpen::failed:
        console.put_line(tr("出力力ファイルがオープンできません！"));
        tell_file_refusal(console, file.file_name, session.files.refusal);
        return false;
    }
  }
  if (!session.files.open_settings()) {
    console.put_line(tr("初期化ファイルがオープンできません！"));
    tell_file_refusal(console, "mova.ini", session.files.refusal);
    return false;
  }
  if (flow.refuses_file_name() && file.has_file_name) {
    console.put_line(tr("無効なオプションが有ります！"));
    return false;
  }
  return true;
}

// --help and --version, the first things a Linux user tries, are taken only
// as the sole argument: among other arguments they are read as file names,
// as every argument not beginning with '/' is. Neither opens a file or
// starts the port.
enum class InfoRequest { none, help, version };

InfoRequest info_request(int argc, const char* const* argv) {
  if (argc != 2) return InfoRequest::none;
  const std::string_view argument = argv[1];
  if (argument == "--help") return InfoRequest::help;
  if (argument == "--version") return InfoRequest::version;
  return InfoRequest::none;
}

void print_version(const ProgramFlow& flow, Console& console) {
  std::string line(flow.program_name());
  line += " (";
  line += package_name();
  line += ") ";
  line += package_version();
  console.put_line(line);
}

int run_timer_test_dialog(Session& session) {
  Console& console = session.console;
  session.files.close_all_files();
  console.put_line(tr("＊ 書き込みタイマーテストモード ＊\n"));
  console.put_line(tr("警告：ライターにＰＩＣを絶対にセットしないでください破損します！\n"));
  console.put_line(tr("約１０秒で終了すればタイマー設定値はＯＫです。\n"));
  if (!confirm(console, tr("テスト実行は １，中止は ０ ---- "))) return exit_status::failed;
  timer_test(session.hw, console);
  return exit_status::completed;
}

int run_session(ProgramFlow& flow, int argc, const char* const* argv, Session& session,
                BackendStarter& starter) {
  Console& console = session.console;
  const InfoRequest request = info_request(argc, argv);
  if (request == InfoRequest::version) {
    print_version(flow, console);
    return exit_status::completed;
  }
  console.put_line(flow.banner_title());
  console.put_line(credit_line);
  console.put_line("");

  if (request == InfoRequest::help) {
    flow.print_usage(console);
    return exit_status::completed;
  }
  if (argc - 1 < 1 || argc - 1 > 3) {
    flow.print_usage(console);
    lines_off(session.hw);
    session.files.close_all_files();
    return exit_status::setup_fault;
  }
  if (!parse_arguments(flow, argc, argv, console)) return exit_status::setup_fault;
  // The files are checked before the port starts: a run that cannot go on
  // for a missing file touches no line and creates no image or trace.
  if (!open_files(flow, session)) {
    session.files.close_all_files();
    return exit_status::setup_fault;
  }
  // mova.ini is read before the port starts: a run that cannot go on for a
  // damaged settings file drives no line and writes no trace or image.
  const CalibrationLine calibration = read_calibration_line(
      session.files.settings_stream, session.line_buffer, console, session.abort_flag);
  if (session.abort_flag) {
    session.files.close_all_files();
    return exit_status::setup_fault;
  }
  console.flush();
  if (!starter.start(session.files, flow.may_change_chip())) return exit_status::port_fault;
  apply_calibration(calibration, console, session.hw.line_record);
  port_init(session.hw);
  lines_off(session.hw);

  if (flow.timer_test_requested()) return run_timer_test_dialog(session);

  ReadTally tally(flow.erased_reads());
  int result;
  {
    ReadsTo counted(session.hw, &tally);
    result = flow.run_operation(session);
  }
  lines_off(session.hw);
  if (flow.tells_all_erased()) note_if_all_erased(console, tally);
  return finish_files(session, result == 0 ? exit_status::completed : exit_status::failed);
}

}  // namespace

int run_program(ProgramFlow& flow, int argc, const char* const* argv, Console& console,
                PortAccess& port, BackendStarter& starter) {
  Session session(console, port, flow.frame_gap());
  int status;
  try {
    status = run_session(flow, argc, argv, session, starter);
  } catch (const RunStop& stop) {
    status = stop.exit_status;
    clear_signal();
    try {
      lines_off(session.hw);
    } catch (const RunStop&) {
      // The port has failed; its backend switches the lines off as it closes.
    }
    session.files.close_all_files();
    // Whatever tells why the run stopped starts on a line of its own, not
    // over the progress line.
    console.end_progress_line();
  }
  session.files.remove_unkept_output();
  try {
    console.flush();
  } catch (const RunStop& stop) {
    status = stop.exit_status;
  }
  return status;
}

}  // namespace mova
