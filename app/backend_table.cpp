/*
 * Ties each scheme to its text form, wiring and functions in one constant table, which the parser
 * and the openers reach through the lookups below. The rows have static storage, so the span and
 * the row pointers handed out, such as the one a parsed setting keeps, stay valid for the whole
 * run.
 */
#include "app/backend_table.h"

#include "app/backend_opens.h"

namespace mova {

namespace {

// The order is the order of the "known:" list in messages.
constexpr BackendRow rows[] = {
    {
        .scheme = "sim",
        .example = "sim:...",
        .help = "sim:chip=MODEL,KEY=VALUE,...  the simulated programmer with a simulated chip",
        .text = SettingText::keys,
        .wiring = nullptr,
        .open = open_sim_backend,
        .files = sim_backend_files,
    },
    {
        .scheme = "tty",
        .example = "tty:PATH",
        .help = "tty:PATH  the programmer on a serial port (a path beginning with / too)",
        .text = SettingText::path,
        .wiring = &rs232_wiring,
        .open = open_tty_backend,
        .files = no_backend_files,
    },
    {
        .scheme = "ftdi",
        .example = "ftdi:DEVICE",
        .help = "ftdi:[DEVICE][,pins=C:D:V:I]  the programmer on an FT232R cable in synchronous "
                "bit-bang mode",
        .text = SettingText::device_keys,
        .wiring = &rs232_wiring,
        .open = open_ftdi_backend,
        .files = no_backend_files,
    },
};

}  // namespace

std::span<const BackendRow> backend_rows() {
  return rows;
}

// The match is exact and case-sensitive: "TTY" finds nothing, nor does the empty scheme of ":x".
const BackendRow* find_backend(std::string_view scheme) {
  for (const BackendRow& row : rows) {
    if (row.scheme == scheme) return &row;
  }
  return nullptr;
}

// Lets callers use a row's files function without testing for null.
std::vector<BackendFile> no_backend_files(const BackendSetting&) {
  return {};
}

}  // namespace mova
