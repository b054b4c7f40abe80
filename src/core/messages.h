#pragma once
// The bilingual message table: 23 rows by 6 language columns, read as text(column, row) with
// the language as the column (0 English, 4 Italian).

#include "core/language.h"

#include <QString>

namespace zt7 {

// The rows of the message table by what they say; the numbers are the rows the windows were
// written against and stay as they are.
enum class MessageRow : int {
    download_too_long = 0,        // "Download is too long.Data are saved in '"
    no_temporary_file_name = 1,   // "Define a Temporary file name."
    filename_error = 2,           // "Filename Error."
    no_data_download = 3,         // "No Data Download."
    continue_question = 4,        // "Do you want to continue?"
    program_exists = 5,           // "The Programme in the data base already exist."
    logger_program_exists = 6,    // "The Programme in the logger status table already exist."
    remove_program = 7,           // "Remove program: "
    firmware_select_download = 8, // rows 8 to 14: the firmware upgrade, shown by no window
    firmware_turn_off = 9,
    firmware_select = 10,
    firmware_select_turn_on = 11,
    firmware_download_question = 12,
    save_programs_question = 13,
    restore_programs_question = 14,
    satellite_exists_restore = 15,    // "Satellite already exist! Do you want restore it?"
    satellite_exists_reprogram = 16,  // "Satellite already exist! Do you want reprogram it?"
    save_configuration_question = 17, // shown by no window
    add_plan_code = 18,               // "(Add)Program plan code."
    delete_satellite_question = 19,   // "Do you want delete satellite from list? "
    learn_satellite_question = 20,    // "Do you want learn a satellite?"
    satellite_name_prompt = 21,       // "Insert Satellite name:"
    invalid_satellite_name = 22,      // "Invalid Satellite name!"
};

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
    QString text(int column, MessageRow row) const { return text(column, static_cast<int>(row)); }
    QString text(Language language, MessageRow row) const { return text(column(language), row); }

private:
    QString table_[Columns][Rows];
};

} // namespace zt7
