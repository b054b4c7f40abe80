#pragma once
// What the line to the instrument can carry. The transport writes a text one byte a character
// (Latin-1): a character past U+00FF would leave as "?", the instrument would keep that, and its
// echo would no longer be the command. A text the operator typed is checked with these before
// anything of it is sent, so the operator is told which character stands in the way.

#include <QString>
#include <QStringView>

#include <optional>

namespace zt7 {

// Where the first character of text is that the line cannot carry; nullopt when it carries all.
std::optional<qsizetype> first_uncarried(QStringView text);

// The character of text at `at` as a message names it: in quotes, with its code point,
// "€" (U+20AC). A surrogate pair is named as the one character it makes; half of a pair, which
// is no character, only by its code.
QString character_named(QStringView text, qsizetype at);

} // namespace zt7
