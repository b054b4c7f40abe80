#pragma once
// The program's own messages: what the 23 rows of the message table do not word (errors the
// instrument's own texts leave out, the words of our mends). Keyed by name, in English and
// Italian, so the 23 rows keep their numbers and every window finds its texts in one place.

#include "core/language.h"

#include <QString>

#include <string_view>

namespace zt7 {

// The text of `key` in `language`. A key that is not in the table throws std::out_of_range: a
// missing text is a fault of the program, not something to show.
QString own_message(std::string_view key, Language language);

} // namespace zt7
