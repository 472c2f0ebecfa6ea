// Whether a translated text may stand in for its original in a printf-style
// call: a catalog is data from outside the program, and a translation that
// asks for other arguments than the code passes (a string where a number
// comes, one argument more, a %n) would read or write memory it must not.
#pragma once

#include <string_view>

namespace mova {

// True when the translation's conversions take the same arguments as the
// original's: as many, in the same order, of the same types. Widths, flags
// and precisions may differ; a * width or precision counts as an int
// argument. Positional (%1$d) and %n conversions are never accepted in a
// translation. An original that is no format at all (a lone %) accepts only
// a translation without any %.
bool same_conversions(std::string_view original, std::string_view translation);

}  // namespace mova
