/*
 * Fills and reads the fixed table of window texts, addressed by language column and row number.
 * load_messages must run before the first lookup: until then text() returns empty strings rather
 * than failing. It copies the English and Italian literals into QStrings, repeating English over
 * columns 0 to 3, and then corrects the one row whose English differs between those columns. The
 * other text() overloads in the header turn a Language or MessageRow into numbers and end in the
 * checked lookup here.
 */
#include "core/messages.h"

#include <stdexcept>

namespace zt7 {

namespace {

// A row's position in the array is its number, the one MessageRow uses, so inserting or removing
// an entry in the middle would shift the text of each row after it. The array size is fixed at
// Messages::Rows: an extra entry does not compile, while a lacking one leaves null pointers that
// load as an empty text.
struct Row
{
    const char *english;
    const char *italian;
};

// English and Italian text of every row, trailing blanks included. Rows 8 to 14 and 17 are not
// shown by any window; they keep their places so that the other rows keep their numbers.
constexpr Row rows[Messages::Rows] = {
    {"Download is too long.Data are saved in '", "Download e' troppo lungo.I dati sono stati salvati in '"},
    {"Define a Temporary file name.", "Definire Nome per un file temporaneo"},
    {"Filename Error.", "Nome file errato."},
    {"No Data Download.", "Non ci sono Dati da scaricare."},
    {"Do you want to continue?", "Vuoi continuare?"},
    {"The Programme in the data base already exist.", "Il programma esiste già nel database."},
    {"The Programme in the logger status table already exist.",
     "Il programma nella tabella del datalogger già esiste."},
    {"Remove program: ", "Rimuovi il programma: "},
    {"Select file '*.upg', press 'Download'", "Selezionare il file '*.upg', premere 'Download'"},
    {"Turn off the instuments!", "Spegnere lo strumento!"},
    {"Select file '*.upg'!", "Selezionare il file '*.upg'!"},
    // Columns 1-3 of this row end with a comma instead of the full stop: set apart below.
    {"Select file '*.upg', turn on the instruments and press 'Download'.",
     "Selezionare il file '*.upg',\raccendere lo strumento e premere 'Download'"},
    {"Do you want download FW application?", "Vuoi trasmettere l'upgrade Firmware dell'applicazione?"},
    {"Do you want save program configuration?", "Vuoi salvare la configurazione dei programmi?"},
    {"Do you want restore program configuration?", "Vuoi reimpostare la configurazione dei programmi?"},
    {"Satellite already exist! Do you want restore it?", "Il nome del satellite esiste! vuoi risalvarlo?"},
    {"Satellite already exist! Do you want reprogram it?", "Il satellite esiste! Vuoi riprogrammarlo?"},
    {"Do you want save ZT7 configuration?", "Salvare la configurazione del ZT7?"},
    {"(Add)Program plan code.", "Aggiungi un piano di programmi"},
    {"Do you want delete satellite from list? ", "Vuoi cancellare il satellite dalla lista? "},
    {"Do you want learn a satellite?", "Vuoi acquisire un satellite?"},
    {"Insert Satellite name:", "Inserire il nome del Satellite:"},
    {"Invalid Satellite name!", "Nome non valido del Satellite!"},
};

// Also serves as the end of the English columns: loops that stop below it cover columns up to 3.
// It has to equal the value of Language::Italian, because that value is used directly as the
// column.
constexpr int italianColumn = 4;
constexpr int row11 = 11;
// Differs from the row's text in column 0 only in its last character, a comma in place of the full
// stop.
constexpr char row11OtherEnglish[] = "Select file '*.upg', turn on the instruments and press 'Download',";

} // namespace

// Overwrites the entire table, so calling it again gives the same result. Column 5 (Columns - 1)
// is left empty on purpose of the code: it is a valid column whose lookups give an empty text.
void Messages::load_messages()
{
    for (int row = 0; row < Rows; ++row) {
        // The literals are read as UTF-8, which the accented letters in rows such as 5 and 6
        // depend on.
        const QString english = QString::fromUtf8(rows[row].english);
        for (int column = 0; column < italianColumn; ++column)
            table_[column][row] = english;
        table_[italianColumn][row] = QString::fromUtf8(rows[row].italian);
        table_[Columns - 1][row].clear();
    }
    // Has to follow the loop above, which writes the common English text into these same cells.
    // Column 0 is skipped and keeps the full stop.
    for (int column = 1; column < italianColumn; ++column)
        table_[column][row11] = QString::fromUtf8(row11OtherEnglish);
}

QString Messages::text(int column, int row) const
{
    // Both indexes are checked before the array is touched, the column first, so a call with both
    // wrong reports the column. Language values give column 0 or 4 and pass; a raw number can
    // fail, for example column 6 or row 23, each one past the end.
    if (column < 0 || column >= Columns)
        throw std::out_of_range("message column outside 0..5");
    if (row < 0 || row >= Rows)
        throw std::out_of_range("message row outside 0..22");
    return table_[column][row];
}

} // namespace zt7
