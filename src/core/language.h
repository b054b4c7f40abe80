#pragma once
// The language of the program's texts. Its value is the column of the message table that holds
// the texts: 0 English, 4 Italian. Columns 1 to 3 hold English too, so any other column a port
// choice or an old setting leaves behind reads as English.

namespace zt7 {

enum class Language : int {
    English = 0,
    Italian = 4,
};

// The message table's column for the language.
constexpr int column(Language language)
{
    return static_cast<int>(language);
}

// The language a column of the message table is in: 4 is Italian, every other one English.
constexpr Language language_of_column(int column)
{
    return column == static_cast<int>(Language::Italian) ? Language::Italian : Language::English;
}

} // namespace zt7
