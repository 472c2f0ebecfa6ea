/*
 * Decodes a configuration word for the console, one line per setting; the HEX loader and the
 * configuration dialog both receive the function as a callback.
 */
#include "c509/config_word.h"

#include "core/messages.h"

namespace mova::c509 {

void print_config_word(Console& console, std::uint16_t word) {
  static constexpr const char* oscillators[] = {
      "      [ LP_OSC ]", "      [ XT_OSC ]", "      [ INT_RC ]", "      [ EXT_RC ]"};
  console.put_line(tr("    Cnfiguration word"));
  // The mask keeps the index within the four names: 0xFEA gives 2, INT_RC.
  console.put_line(oscillators[word & 0x3]);
  console.put_line((word & 0x10) != 0 ? "      [ /MCLR Enabled ]" : "      [ /MCLR INT Vdd ]");
  console.put_line((word & 0x04) != 0 ? "      [ WDT Enabled ]" : "      [ WDT Disabled ]");
  console.put_line((word & config_code_protect_off) != 0 ? "      [ Code Protect Off ]\n"
                                                         : "      [ Code Protected ]\n");
}

}  // namespace mova::c509
