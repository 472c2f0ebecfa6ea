// The configuration word of the 12-bit parts as a chip row lays it out: its
// fields, each with the question the dialog asks and the values it can take
// with the line that shows each. On the PIC12C5xx and PIC12F5xx: bits 1-0
// oscillator, bit 4 /MCLR enable, bit 2 watchdog enable, bit 3 code
// protection (0 = protected); bits 11-5 are unused and kept at 1.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/console.h"
#include "core/messages.h"

namespace mova::c509 {

struct ConfigChoice {
  std::uint16_t bits;
  std::string_view shown;  // the line of the decoded word
};

struct ConfigField {
  std::uint16_t mask;
  std::string_view lead;      // printed just before the question; may be empty
  std::string_view question;  // answer n takes choices[n]
  std::span<const ConfigChoice> choices;
};

inline constexpr ConfigChoice oscillator_choices[] = {
    {0x0, "      [ LP_OSC ]"}, {0x1, "      [ XT_OSC ]"},
    {0x2, "      [ INT_RC ]"}, {0x3, "      [ EXT_RC ]"}};
inline constexpr ConfigChoice mclr_choices[] = {{0x00, "      [ /MCLR INT Vdd ]"},
                                                {0x10, "      [ /MCLR Enabled ]"}};
inline constexpr ConfigChoice watchdog_choices[] = {{0x00, "      [ WDT Disabled ]"},
                                                    {0x04, "      [ WDT Enabled ]"}};
inline constexpr ConfigChoice protection_choices[] = {{0x00, "      [ Code Protected ]\n"},
                                                      {0x08, "      [ Code Protect Off ]\n"}};

// The fields in the order the dialog asks them and the display shows them.
// The bar over "ＭＣＬＲ" marks the active-low pin name: "２．" takes four
// columns on the console and the four letters eight.
inline constexpr ConfigField pic12_config_fields[] = {
    {0x03, "", tr_noop("１．ＯＳＣ設定( LP = 0, XT = 1, INTRC = 2, EXTRC = 3 ) -- "),
     oscillator_choices},
    // TRANSLATORS: the bar over the pin name MCLR of the next prompt (the pin
    // is active low): as many spaces as come before the name, then one
    // underscore for each column of the name.
    {0x10, tr_noop("    ________\n"), tr_noop("２．ＭＣＬＲ設定( INT Vdd = 0, Enabled = 1 ) -- "),
     mclr_choices},
    {0x04, "", tr_noop("３．ウォッチドックタイマー設定( Disabled = 0, Enabled = 1 ) -- "),
     watchdog_choices},
    {0x08, "", tr_noop("４．コードプロテクト設定( Protected = 0, Protection Off = 1 ) -- "),
     protection_choices},
};

// The word decoded, a heading and a line per field (then an empty one).
void print_config_word(Console& console, std::span<const ConfigField> fields, std::uint16_t word);

}  // namespace mova::c509
