/*
 * Turns one received command line into the reply bytes of a simulated instrument. answer() cuts
 * the line into a command word and its arguments, hands them to query() or command(), and wraps
 * the optional text they return into the reply. The commands write tuning_, the stored programs,
 * the logger and the satellite table; the signal queries compute their reading from tuning_ when
 * asked, so a setting counts from the very next query. The helpers at the top parse arguments
 * strictly and format numbers without regard to the locale.
 */
#include "instrument_model.h"

#include "signal_model.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string_view>

namespace {

constexpr std::string_view commandWords[] = {
    "ATTEN",     "ASLDEL",      "ASLLEARN", "ASLNAME",     "BERQPSK", "CHBW",    "DATADELALL", "DATADELLAST",
    "DATAIN",    "DATALASTOUT", "DATAOUT",  "DATAPROGRAM", "DATE",    "DELETE",  "DEVICE",     "DISEQC",
    "DISEQCMOT", "FREQ",        "LEVANL",   "LEVCNA",      "LEVCND",  "LEVDCP",  "LNB",        "LNVOLT",
    "LOCOSC",    "LOGO",        "MARKER",   "MASTERCOPY",  "MEASURE", "PROGRAM", "STORE",      "SYMBRATEQPSK",
    "TIME",      "TONE22K",     "UNIT",     "VER",
};

constexpr const char *unitNames[] = {"dBuV", "dBmV", "dBm"};
// Added to a level in dBuV and indexed by tuning_.unit like unitNames, so both arrays keep the
// same order: 67.4 dBuV reads 7.4 dBmV or -41.6 dBm.
constexpr double unitOffsets[] = {0.0, -60.0, -109.0};
constexpr double LevelLowDbuv = 20.0;
constexpr double LevelHighDbuv = 130.0;

bool isUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The longest command word the line starts with, when no further letter follows it.
std::string_view commandWord(const std::string &body)
{
    std::string_view found;
    for (const std::string_view word : commandWords) {
        // A following capital rules a word out, so DISEQCMOT is not taken for DISEQC, while the
        // digits in LOCOSC01 may follow their word directly.
        if (word.size() > found.size() && body.compare(0, word.size(), word) == 0 &&
            (body.size() == word.size() || !isUpper(body[word.size()])))
            found = word;
    }
    return found;
}

// Arguments as the program writes them: each with one leading blank. nullopt for anything else.
std::optional<std::vector<std::string>> fields(const std::string &args)
{
    // Empty arguments give an empty list, not a refusal, so callers check the count themselves. "
    // 1 A 10600" gives "1", "A" and "10600"; a doubled or trailing blank makes an empty field and
    // refuses all the arguments.
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < args.size()) {
        if (args[at] != ' ')
            return std::nullopt;
        const std::size_t end = args.find(' ', at + 1);
        std::string field = args.substr(at + 1, end == std::string::npos ? end : end - at - 1);
        if (field.empty())
            return std::nullopt;
        out.push_back(std::move(field));
        at = end == std::string::npos ? args.size() : end;
    }
    return out;
}

std::optional<int> number(const std::string &text, int low, int high)
{
    // At most six digits, so the sum below cannot overflow an int. A sign is no digit and is
    // refused; leading zeros are accepted, so "007" is 7.
    if (text.empty() || text.size() > 6)
        return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (!isDigit(c))
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

// A single numeric argument of a command.
std::optional<int> singleNumber(const std::string &args, int low, int high)
{
    const auto f = fields(args);
    if (!f || f->size() != 1)
        return std::nullopt;
    return number(f->front(), low, high);
}

// Digits with an optional decimal point ("1450.0", "11778"). Read by hand, like the numbers
// written below, so that the locale of a host process never turns the point into a comma.
std::optional<double> decimal(const std::string &text)
{
    // "10.25" becomes 10 + 25 / 100. Without a point the fraction is taken as "0"; with one, both
    // sides need digits, so "12." and ".5" are refused.
    const std::size_t point = text.find('.');
    const std::string whole = text.substr(0, point);
    const std::string fraction = point == std::string::npos ? "0" : text.substr(point + 1);
    const auto w = number(whole, 0, 999999);
    const auto f = number(fraction, 0, 999999);
    if (!w || !f)
        return std::nullopt;
    return *w + *f / std::pow(10.0, static_cast<double>(fraction.size()));
}

std::string formatted(double value, std::chars_format format)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value, format, 1).ptr;
    std::string out(text, end);
    for (char &c : out)
        c = c == 'e' ? 'E' : c;
    return out;
}

std::string fixed1(double value)
{
    const std::string out = formatted(value, std::chars_format::fixed);
    return out == "-0.0" ? "0.0" : out;
}

// 2.0E-05
std::string scientific(double value)
{
    return formatted(value, std::chars_format::scientific);
}

std::string clockText(const char *format)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

} // namespace

// Fills the log through the same tuning_ and logEntry() path that DATAIN uses, so preset entries
// are formatted like later ones. The tuning is borrowed for this and put back afterwards.
InstrumentModel::InstrumentModel(bool oldModel, int loggerEntries) : oldModel_(oldModel)
{
    // A logger that has been recording on its own: entries spread over the preset carriers,
    // ten seconds apart, the high band through the second oscillator.
    static constexpr int frequencies[] = {11778, 10971, 12188, 11494, 12640};
    const Tuning start = tuning_;
    tuning_.lnbSupply = true;
    for (int i = 0; i < loggerEntries; ++i) {
        const int mhz = frequencies[i % 5];
        tuning_.frequencyText = std::to_string(mhz);
        tuning_.frequencyMHz = mhz;
        tuning_.oscillator = mhz >= 11700 ? 2 : 1;
        selectedProgram_ = i % ProgramSlots;
        // Entry 0 is stamped 08:00:00 and entry 1 08:00:10. The hour wraps at 24, so entry 5760
        // reads 00:00:00 with the date unchanged.
        const int seconds = 8 * 3600 + i * 10;
        char time[16];
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", seconds / 3600 % 24, seconds / 60 % 60,
                      seconds % 60);
        logEntry("01/01/25", time);
    }
    tuning_ = start;
    selectedProgram_ = 0;
}

std::string InstrumentModel::answer(const std::string &line)
{
    // The last character alone decides between query and command: "FREQ?" reaches query() with no
    // arguments, "FREQ 11778.0" reaches command() with " 11778.0", its leading blank included.
    const bool isQuery = !line.empty() && line.back() == '?';
    const std::string body = isQuery ? line.substr(0, line.size() - 1) : line;
    const std::string word(commandWord(body));
    if (word.empty())
        return "COMMAND ERROR\r";
    const std::string args = body.substr(word.size());
    if (isQuery) {
        const Result text = query(word, args);
        // An empty text is still an answer here: with no logger table set, DATAPROGRAM? gives a
        // lone CR before OK. In the command branch below, an empty text means a plain OK without
        // that CR.
        return text ? *text + "\r" + "OK\r"
                    : "Invalid Parameter(s)\r"
                      "OK\r";
    }
    const Result text = command(word, args);
    if (!text)
        return "ERROR\r";
    return text->empty() ? "OK\r" : *text + "\r" + "OK\r";
}

bool InstrumentModel::storeSatelliteBlock(const std::vector<std::string> &lines)
{
    return satellites_.storeBlock(lines);
}

std::string InstrumentModel::levelText(double dbuv) const
{
    // The value field: a blank and the number, or "<" / ">" and the range bound, in the unit set.
    const double offset = unitOffsets[tuning_.unit];
    const double value = dbuv + offset;
    // The range is fixed in dBuV and moves with the unit, so 15.0 dBuV shows as "<20.0" in dBuV
    // and "<-40.0" in dBmV.
    if (value < LevelLowDbuv + offset)
        return "<" + fixed1(LevelLowDbuv + offset);
    if (value > LevelHighDbuv + offset)
        return ">" + fixed1(LevelHighDbuv + offset);
    return " " + fixed1(value);
}

InstrumentModel::Result InstrumentModel::query(const std::string &word, const std::string &args) const
{
    // MASTERCOPY is handled first because it is the one query that takes an argument, and that
    // must be exactly " 6". The check after it refuses arguments for the rest.
    if (word == "MASTERCOPY")
        return args == " 6" ? Result(satellites_.masterCopy()) : std::nullopt;
    if (!args.empty())
        return std::nullopt;

    const auto reading = [this] { return SignalModel::read(tuning_); };
    if (word == "ATTEN")
        return std::to_string(tuning_.attenuator);
    if (word == "ASLNAME")
        return satellites_.nameList();
    if (word == "BERQPSK") {
        const SignalModel::Reading r = reading();
        return "CHBER :" + scientific(r.channelBer) + "\rPvBER :" + scientific(r.postViterbiBer) +
               "\rCFO   :" + fixed1(r.carrierOffsetMHz) + "\rMER   :" + fixed1(r.merDb);
    }
    if (word == "DATAPROGRAM")
        return logger_.tableListing();
    if (word == "DATE")
        return clockText("%d/%m/%y");
    if (word == "TIME")
        return clockText("%H:%M:%S");
    if (word == "FREQ")
        return tuning_.frequencyText;
    // Level replies carry one leading blank before the value field.
    if (word == "LEVANL") {
        const SignalModel::Reading r = reading();
        // When the reading has no path, the level is taken as 0.0 dBuV, which lies below the range
        // and shows as "<20.0" in dBuV.
        return " " + levelText(r.path ? r.levelDbuv : 0.0);
    }
    if (word == "LEVDCP") {
        const SignalModel::Reading r = reading();
        return " " + levelText(r.path ? r.channelPowerDbuv : 0.0);
    }
    if (word == "LEVCND")
        return " " + fixed1(reading().cnDb);
    if (word == "LEVCNA")
        return "   " + fixed1(reading().cnDb);
    if (word == "LOGO")
        return logo_;
    if (word == "SYMBRATEQPSK") {
        char text[16];
        std::snprintf(text, sizeof text, "%05d", tuning_.symbolRate);
        return std::string(text);
    }
    if (word == "UNIT")
        return std::to_string(tuning_.unit);
    if (word == "VER")
        return std::string(oldModel_ ? "V3.0.0 ZT7" : "V3.0.0 ZT7 PLUS");
    return std::nullopt;
}

InstrumentModel::Result InstrumentModel::command(const std::string &word, const std::string &args)
{
    const Result ok = std::string();
    // The value arrives already parsed and range-checked. A nullopt is passed on as a refusal and
    // leaves the target as it was.
    const auto set = [&](std::optional<int> value, int &target) -> Result {
        if (!value)
            return std::nullopt;
        target = *value;
        return ok;
    };
    const auto setFlag = [&](std::optional<int> value, bool &target) -> Result {
        if (!value)
            return std::nullopt;
        target = *value != 0;
        return ok;
    };
    // For commands without arguments: any argument refuses the command before the action runs, so
    // "DATADELALL 1" deletes nothing.
    const auto plain = [&](auto &&action) -> Result {
        if (!args.empty())
            return std::nullopt;
        action();
        return ok;
    };

    if (word == "ATTEN")
        return set(singleNumber(args, 0, 9), tuning_.attenuator);
    if (word == "ASLDEL") {
        const auto slot = singleNumber(args, 0, SatelliteTable::SlotCount - 1);
        return slot && satellites_.clear(*slot) ? ok : std::nullopt;
    }
    if (word == "ASLLEARN") {
        const auto slot = singleNumber(args, 0, SatelliteTable::SlotCount - 1);
        return slot && satellites_.learn(*slot, tuning_) ? ok : std::nullopt;
    }
    if (word == "ASLNAME")
        return renameSatellite(args) ? ok : std::nullopt;
    if (word == "BERQPSK" || word == "MEASURE")
        return plain([] {});
    if (word == "CHBW")
        return set(singleNumber(args, 1, 99), tuning_.channelBandwidth);
    if (word == "DATADELALL")
        return plain([this] { logger_.deleteAll(); });
    if (word == "DATADELLAST")
        return plain([this] { logger_.deleteLast(); });
    if (word == "DATAIN")
        return plain([this] { logEntry(clockText("%d/%m/%y"), clockText("%H:%M:%S")); });
    // A listing is requested without a question mark, so its text goes back through command(). It
    // holds at least the header line, so answer() cannot mistake it for a plain OK.
    if (word == "DATAOUT")
        return args.empty() ? Result(logger_.listing()) : std::nullopt;
    if (word == "DATALASTOUT")
        return args.empty() ? Result(logger_.lastListing()) : std::nullopt;
    if (word == "DATAPROGRAM")
        return setLoggerTable(args) ? ok : std::nullopt;
    if (word == "DELETE") {
        const auto f = fields(args);
        if (!f || f->size() != 2)
            return std::nullopt;
        const auto first = number((*f)[0], 0, ProgramSlots - 1);
        const auto last = number((*f)[1], 0, ProgramSlots - 1);
        // Both ends are checked before the loop, so a refused range leaves the programs untouched.
        // The range includes both ends: DELETE 3 5 empties three slots.
        if (!first || !last || *first > *last)
            return std::nullopt;
        for (int slot = *first; slot <= *last; ++slot)
            programs_[slot].reset();
        return ok;
    }
    if (word == "DEVICE")
        return singleNumber(args, 0, 9) ? ok : std::nullopt;
    if (word == "DISEQC")
        return set(singleNumber(args, 0, 73), tuning_.diseqc);
    if (word == "DISEQCMOT")
        return setPositioner(args) ? ok : std::nullopt;
    if (word == "FREQ") {
        const auto f = fields(args);
        const auto value = f && f->size() == 1 ? decimal(f->front()) : std::nullopt;
        if (!value || *value > 99999.9)
            return std::nullopt;
        // The text is kept beside the number so that FREQ? gives back the digits as sent: "1450.0"
        // stays "1450.0".
        tuning_.frequencyText = f->front();
        tuning_.frequencyMHz = *value;
        return ok;
    }
    if (word == "LNB")
        return setFlag(singleNumber(args, 0, 1), tuning_.lnbSupply);
    if (word == "LNVOLT") {
        // singleNumber() lets 13 to 18 through, then only the two ends are accepted; LNVOLT 15 is
        // refused, and so is a nullopt, which equals neither.
        const auto volts = singleNumber(args, 13, 18);
        return volts == 13 || volts == 18 ? set(volts, tuning_.lnbVolts) : std::nullopt;
    }
    if (word == "LOCOSC")
        return setOscillator(args) ? ok : std::nullopt;
    if (word == "LOGO") {
        // The rest of the line is one text, blanks included, so fields() is not used. It is cut to
        // 80 characters, and LOGO alone clears it.
        if (!args.empty() && args[0] != ' ')
            return std::nullopt;
        logo_ = args.empty() ? std::string() : args.substr(1, 80);
        return ok;
    }
    if (word == "MARKER") {
        const auto f = fields(args);
        if (!f || f->size() != 2 || (*f)[0] != "1")
            return std::nullopt;
        return setFlag(number((*f)[1], 0, 1), tuning_.digitalMarker);
    }
    if (word == "PROGRAM")
        return set(singleNumber(args, 0, ProgramSlots - 1), selectedProgram_);
    // Copies the whole tuning into the slot chosen last. PROGRAM itself just selects a slot and
    // does not load its stored tuning.
    if (word == "STORE")
        return plain([this] { programs_[selectedProgram_] = tuning_; });
    if (word == "SYMBRATEQPSK")
        return set(singleNumber(args, 1000, 45000), tuning_.symbolRate);
    if (word == "TONE22K")
        return setFlag(singleNumber(args, 0, 1), tuning_.tone22k);
    if (word == "UNIT")
        return set(singleNumber(args, 0, 2), tuning_.unit);
    // ASL queries, levels, MASTERCOPY, TIME, DATE and VER exist only as queries.
    return std::nullopt;
}

bool InstrumentModel::setOscillator(const std::string &args)
{
    // LOCOSC01 / LOCOSC0110600: two digits for the oscillator, then its frequency.
    if (args.size() >= 2 && isDigit(args[0])) {
        const auto oscillator = number(args.substr(0, 2), 1, 4);
        if (!oscillator)
            return false;
        if (args.size() == 2) {
            tuning_.oscillator = *oscillator;
            tuning_.oscillatorBand = 0;
            return true;
        }
        const auto mhz = number(args.substr(2), 0, 99999);
        if (!mhz)
            return false;
        // Oscillators count from 1 and the array from 0. LOCOSC0110600 puts 10600 into element 0
        // and leaves the selected oscillator as it is.
        tuning_.oscillatorMHz[*oscillator - 1] = *mhz;
        return true;
    }
    // LOCOSC 0 / LOCOSC 00: no oscillator. LOCOSC n [A] [frequency]: select oscillator n, or set
    // its frequency when one is given.
    const auto f = fields(args);
    if (!f || f->empty() || f->size() > 3)
        return false;
    const auto oscillator = number((*f)[0], 0, 4);
    if (!oscillator)
        return false;
    if (*oscillator == 0) {
        if (f->size() != 1)
            return false;
        tuning_.oscillator = 0;
        tuning_.oscillatorBand = 0;
        return true;
    }
    // next is the index of the first field after the optional band letter: it stays 1 for "2
    // 10600" and becomes 2 for "2 A 10600".
    std::size_t next = 1;
    char band = 0;
    if (f->size() > 1 && (*f)[1].size() == 1 && isUpper((*f)[1][0]))
        band = (*f)[next++][0];
    if (next == f->size()) {
        tuning_.oscillator = *oscillator;
        tuning_.oscillatorBand = band;
        return true;
    }
    // Exactly one field may remain, so "1 5 6" is refused. Setting a frequency neither selects the
    // oscillator nor stores the band letter.
    const auto mhz = next + 1 == f->size() ? number((*f)[next], 0, 99999) : std::nullopt;
    if (!mhz)
        return false;
    tuning_.oscillatorMHz[*oscillator - 1] = *mhz;
    return true;
}

bool InstrumentModel::setPositioner(const std::string &args)
{
    // DISEQCMOT nn; 06pp / 07pp store and recall a position; 08 / 09 pp ss drive east or west
    // by pp steps (ss 01) or to a time (ss 00).
    const auto f = fields(args);
    if (!f || f->empty())
        return false;
    const std::string &first = f->front();
    bool valid = false;
    // The number of fields and the length of the first one tell the forms apart. Buttons 06 to 09
    // are refused alone, because they need the position or step values of the forms below; "0612"
    // is button 06 with position 12.
    if (f->size() == 1 && first.size() == 2) {
        const auto button = number(first, 0, 11);
        valid = button && *button != 6 && *button != 7 && *button != 8 && *button != 9;
    } else if (f->size() == 1 && first.size() == 4) {
        const auto button = number(first.substr(0, 2), 6, 7);
        valid = button && number(first.substr(2), 1, 99);
    } else if (f->size() == 3 && first.size() == 2) {
        const auto button = number(first, 8, 9);
        valid = button && number((*f)[1], 1, 99) && number((*f)[2], 0, 1);
    }
    // Kept as sent without the leading blank, for example "08 10 01". args is not empty here,
    // since fields() found a field.
    if (valid)
        tuning_.positioner = args.substr(1);
    return valid;
}

bool InstrumentModel::renameSatellite(const std::string &args)
{
    // ASLNAME nn NAME or ASLNAME n NAME; the name runs to the end of the line.
    if (args.size() < 2 || args[0] != ' ')
        return false;
    // fields() would split a name that holds blanks, so just the first blank after the slot
    // counts: " 05 THOR 1W" gives slot 5 and the name "THOR 1W".
    const std::size_t blank = args.find(' ', 1);
    if (blank == std::string::npos)
        return false;
    const auto slot = number(args.substr(1, blank - 1), 0, SatelliteTable::SlotCount - 1);
    return slot && satellites_.rename(*slot, args.substr(blank + 1));
}

bool InstrumentModel::setLoggerTable(const std::string &args)
{
    if (args == " *") {
        logger_.clearTable();
        return true;
    }
    const auto f = fields(args);
    if (!f || f->size() != 3)
        return false;
    const auto position = number((*f)[0], 0, DataLogger::TablePositions - 1);
    const auto program = number((*f)[1], 0, ProgramSlots - 1);
    const auto state = number((*f)[2], 0, 1);
    return position && program && state && logger_.setTableEntry(*position, *program, *state);
}

void InstrumentModel::logEntry(const std::string &date, const std::string &time)
{
    // The entry freezes the reading, the selected program and the unit of this moment; a later
    // UNIT or FREQ does not change entries already logged.
    const SignalModel::Reading r = SignalModel::read(tuning_);
    std::string level = levelText(r.path ? r.levelDbuv : 0.0);
    // levelText() puts a blank where "<" or ">" may stand. It is removed here, so " 67.4" is
    // logged as "67.4".
    level.erase(0, level.find_first_not_of(' '));
    logger_.log({date, time, selectedProgram_, tuning_.frequencyText, tuning_.localOscillatorMHz(), level,
                 unitNames[tuning_.unit], fixed1(r.cnDb)});
}
