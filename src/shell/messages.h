#pragma once
// The bilingual message table: 23 rows by 6 language columns, read as text(column, row) with
// the language as the column (0 English, 4 Italian).

#include "shell/language.h"

#include <QString>

namespace zt7 {

class Messages
{
public:
    static constexpr int Rows = 23;
    static constexpr int Columns = 6;

    void load_messages();
    // Throws std::out_of_range for a column outside 0..5 or a row outside 0..22.
    QString text(int column, int row) const;
    // The row in the language's column.
    QString text(Language language, int row) const { return text(column(language), row); }

private:
    QString table_[Columns][Rows];
};

} // namespace zt7
