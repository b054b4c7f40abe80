/*
 * Builds command texts for the instrument and returns them as strings; it keeps no state and sends
 * nothing. Fixed commands are plain literals, numbers go through pattern(), and text handed in by
 * the caller is appended unchanged and unchecked. The finished text also steers the transport:
 * command_needs() looks for words such as "DATA" or "ASL" in it to choose the time-out, so a
 * changed spelling here can change how long an answer is waited for.
 */
#include "instrument/commands.h"

#include "link/formats.h"

namespace zt7::cmd {

namespace {

// The blank inside form becomes the separator in the command, so callers add none: 7 with " 00"
// gives " 07".
QString pattern(double value, const char *form)
{
    return format_pattern(value, QString::fromLatin1(form));
}

} // namespace

QString atten_query()
{
    return QStringLiteral("ATTEN?");
}
QString ver_query()
{
    return QStringLiteral("VER") + QStringLiteral("?");
}

QString measure()
{
    return QStringLiteral("MEASURE");
}
QString atten(double step)
{
    return QStringLiteral("ATTEN") + pattern(step, " 0");
}
// Kept apart from atten() because the one-digit pattern there would turn step 0 into "ATTEN 0".
QString atten_00()
{
    return QStringLiteral("ATTEN") + QStringLiteral(" 00");
}
QString levanl_query()
{
    return QStringLiteral("LEVANL?");
}
QString levcna_query()
{
    return QStringLiteral("LEVCNA?");
}
QString levcnd_query()
{
    return QStringLiteral("LEVCND?");
}
QString levdcp_query()
{
    return QStringLiteral("LEVDCP?");
}
QString marker(bool digital)
{
    return digital ? QStringLiteral("MARKER 1 1") : QStringLiteral("MARKER 1 0");
}
QString berqpsk()
{
    return QStringLiteral("BERQPSK");
}
QString berqpsk_query()
{
    // command_needs() compares the whole command with this text to expect the shorter answer
    // ending; berqpsk(), without the question mark, keeps the default ending.
    return QStringLiteral("BERQPSK?");
}

QString freq_text(const QString &text)
{
    return QStringLiteral("FREQ") + QStringLiteral(" ") + text;
}
QString freq_query()
{
    return QStringLiteral("FREQ") + QStringLiteral("?");
}
QString freq_first_if(double mhz)
{
    // Keeps one decimal, so 1234.56 is sent as "FREQ 1234.6", while freq_with_oscillator() rounds
    // to whole numbers.
    return QStringLiteral("FREQ") + pattern(mhz, " 0000.0");
}
QString freq_with_oscillator(double mhz)
{
    return QStringLiteral("FREQ") + pattern(mhz, " 00000");
}
QString locosc_off()
{
    return QStringLiteral("LOCOSC") + QStringLiteral(" 00");
}
QString locosc_select(int oscillator)
{
    return QStringLiteral("LOCOSC") + pattern(oscillator, " 0");
}
QString locosc_set(int oscillator, double mhz)
{
    // Extends the select command, so the oscillator digit is written the same way in both: 1 and
    // 9750 give "LOCOSC 1" and then " 09750".
    return locosc_select(oscillator) + pattern(mhz, " 00000");
}
QString locosc01()
{
    return QStringLiteral("LOCOSC") + QStringLiteral("01");
}
QString locosc01_set(double mhz)
{
    // With no blank in this form, the zero padding alone keeps the frequency at five digits: 9750
    // gives "LOCOSC0109750".
    return locosc01() + pattern(mhz, "00000");
}
QString locosc_1a()
{
    return QStringLiteral("LOCOSC") + QStringLiteral(" 1 A");
}
QString locosc_1a_set(double mhz)
{
    return locosc_1a() + pattern(mhz, " 00000");
}
QString lnb(bool on)
{
    return QStringLiteral("LNB") + (on ? QStringLiteral(" 01") : QStringLiteral(" 00"));
}
QString lnvolt(int volts)
{
    return QStringLiteral("LNVOLT") + pattern(volts, " 00");
}
QString tone22k(int state)
{
    return QStringLiteral("TONE22K") + pattern(state, " 00");
}
QString symbrateqpsk_text(const QString &text)
{
    return QStringLiteral("SYMBRATEQPSK") + QStringLiteral(" ") + text;
}
QString symbrateqpsk(double rate)
{
    return QStringLiteral("SYMBRATEQPSK") + pattern(rate, " 00000");
}
QString symbrateqpsk_query()
{
    return QStringLiteral("SYMBRATEQPSK") + QStringLiteral("?");
}
QString chbw_text(const QString &text)
{
    return QStringLiteral("CHBW") + QStringLiteral(" ") + text;
}
QString chbw(double mhz)
{
    return QStringLiteral("CHBW") + pattern(mhz, " 00");
}
QString unit(int index)
{
    return QStringLiteral("UNIT") + pattern(index, " 00");
}
QString unit_query()
{
    return QStringLiteral("UNIT") + QStringLiteral("?");
}

QString diseqcmot(int button, const QString &boxText, bool sBoxActive)
{
    const QString word = QStringLiteral("DISEQCMOT");
    // The button decides the arguments: 5 gives just "DISEQCMOT 05", whatever boxText and
    // sBoxActive hold.
    switch (button) {
    case 6:
    case 7:
        return word + pattern(button, " 00") + boxText;
    case 8:
    case 9:
        // The pattern's trailing blank separates the button from boxText; the case above has none,
        // so its box text follows the digits directly.
        return word + pattern(button, " 00 ") + boxText +
               (sBoxActive ? QStringLiteral(" 01") : QStringLiteral(" 00"));
    default:
        return word + pattern(button, " 00");
    }
}

QString program(double slot)
{
    return QStringLiteral("PROGRAM") + pattern(slot, " 00");
}
QString store()
{
    return QStringLiteral("STORE");
}
QString delete_all_programs()
{
    // Both numbers are fixed, 0 written as " 00" and 99 as " 99". The word "DELETE" gives this
    // command its 240 s time-out.
    return QStringLiteral("DELETE") + pattern(0, " 00") + pattern(99, " 00");
}
QString dataprogram_query()
{
    return QStringLiteral("DATAPROGRAM") + QStringLiteral("?");
}
QString dataprogram_clear()
{
    return QStringLiteral("DATAPROGRAM") + QStringLiteral(" *");
}
QString dataprogram(double position, double program, double state)
{
    return QStringLiteral("DATAPROGRAM") + pattern(position, " 00") + pattern(program, " 00") +
           pattern(state, " 00");
}
QString dataprogram_disable(const QString &position, const QString &program)
{
    // The fields are joined as text without conversion, so they must already be padded: "03" and
    // "12" give the same command as dataprogram(3, 12, 0).
    return QStringLiteral("DATAPROGRAM") + QStringLiteral(" ") + position + QStringLiteral(" ") + program +
           QStringLiteral(" 00");
}

QString device_0()
{
    return QStringLiteral("DEVICE 0");
}
QString dataout()
{
    return QStringLiteral("DATAOUT");
}
QString datalastout()
{
    return QStringLiteral("DATALASTOUT");
}
QString datain()
{
    return QStringLiteral("DATAIN");
}
QString datadelall()
{
    return QStringLiteral("DATADELALL");
}
QString datadellast()
{
    return QStringLiteral("DATADELLAST");
}

QString aslname_query()
{
    return QStringLiteral("ASLNAME") + QStringLiteral("?");
}
QString mastercopy_query()
{
    return QStringLiteral("MASTERCOPY 6?");
}
QString asldel(int slot)
{
    // One digit is the minimum, not the limit: slot 3 gives "ASLDEL 3" and slot 12 "ASLDEL 12".
    return QStringLiteral("ASLDEL") + pattern(slot, " 0");
}
QString asllearn(int slot)
{
    return QStringLiteral("ASLLEARN") + pattern(slot, " 00");
}
QString aslname_learned(int slot, const QString &name)
{
    return QStringLiteral("ASLNAME") + pattern(slot, " 00 ") + name;
}
QString aslname_saved(int slot, const QString &name)
{
    // Differs from aslname_learned() only below slot 10: slot 3 is written "3" here and "03"
    // there.
    return QStringLiteral("ASLNAME") + pattern(slot, " 0 ") + name;
}

QString logo(const QString &text)
{
    return QStringLiteral("LOGO") + QStringLiteral(" ") + text;
}
QString logo_query()
{
    return QStringLiteral("LOGO") + QStringLiteral("?");
}
QString time_query()
{
    return QStringLiteral("TIME") + QStringLiteral("?");
}
QString date_query()
{
    return QStringLiteral("DATE") + QStringLiteral("?");
}

} // namespace zt7::cmd
