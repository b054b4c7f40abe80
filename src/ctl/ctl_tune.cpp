#include "ctl/ctl_tune.h"

#include "core/own_messages.h"
#include "ctl/ctl_options.h"
#include "ctl/ctl_session.h"
#include "engine/measure_engine.h"
#include "engine/tuning.h"
#include "instrument/diseqc_commands.h"
#include "instrument/tuning_rules.h"
#include "link/formats.h"
#include "link/modulo1.h"
#include "plans/plan_file.h"
#include "plans/plan_transfer.h"

namespace zt7::ctl {

namespace {

QString msg(const Output &out, const char *key)
{
    return own_message(key, out.language());
}

int bad_value(Output &out, const char *option, const QString &given, const QString &allowed)
{
    out.error(msg(out, "ctl_bad_value").arg(QLatin1String(option), given, allowed));
    return UsageError;
}

// The entry of a list given by its caption, letter case ignored; -1 for none.
int entry_of(const QString &given, const QStringList &captions)
{
    for (int i = 0; i < captions.size(); ++i)
        if (given.compare(captions[i], Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A number, as a script writes it: the boxes' lenient reading would take "abc" as 0.
bool is_number(const QString &text)
{
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}

// --diseqc: the list's index 0-73, or its text where the list holds it once (the positioner
// texts are there twice, as two entries of the instrument).
int diseqc_entry(const QString &given)
{
    bool ok = false;
    const int index = given.trimmed().toInt(&ok);
    const QStringList &texts = diseqc_command_texts();
    if (ok)
        return index >= 0 && index < texts.size() ? index : -1;
    return texts.count(given) == 1 ? int(texts.indexOf(given)) : -1;
}

// The options a program of a plan brings itself: in plan mode the window's tuning panel is
// disabled, and the program says which path it is on.
constexpr const char *tuningOptions[] = {"--freq", "--lo",          "--lnb",     "--tone",  "--diseqc",
                                         "--chbw", "--symbol-rate", "--digital", "--analog"};

int program_of(Output &out, const PlanFile &plan, const QString &given, TuneSetup &setup)
{
    const int number = given.toInt();
    for (const ProgramRecord &p : plan.programs) {
        if (text_value(p.pg_num) != number)
            continue;
        // As the window's loading: a program left out of the measurements is not loaded.
        if (p.monitor_state == 0) {
            out.error(msg(out, "ctl_program_not_measured").arg(plan.name, trim_spaces(p.pg_num)));
            return NotPossible;
        }
        setup.program = p;
        setup.plan = plan.name;
        setup.config = plan.config;
        return Success;
    }
    out.error(msg(out, "ctl_no_program").arg(plan.name, given));
    return NotFound;
}

} // namespace

int tune_setup_of(const Invocation &inv, Output &out, const PlanFile *plan, TuneSetup &setup)
{
    setup = TuneSetup{};
    if (inv.has("--plan") != inv.has("--program")) {
        out.error(msg(out, "ctl_plan_and_program"));
        return UsageError;
    }
    const QString program = inv.value("--program").trimmed();
    if (inv.has("--plan")) {
        for (const char *option : tuningOptions) {
            if (inv.has(option)) {
                out.error(msg(out, "ctl_plan_option").arg(QLatin1String(option)));
                return UsageError;
            }
        }
        // db copy takes --plan once for each plan; a program is of one plan.
        if (inv.value("--plan").contains(QLatin1Char('\n')))
            return bad_value(out, "--plan", inv.value("--plan").replace(QLatin1Char('\n'), QLatin1Char(' ')),
                             QStringLiteral("one plan"));
        bool ok = false;
        const int number = program.toInt(&ok);
        if (!ok || number < 0 || number > 99)
            return bad_value(out, "--program", program, QStringLiteral("a program number, 0-99"));
    }
    if (inv.has("--digital") && inv.has("--analog"))
        return bad_value(out, "--analog", QStringLiteral("--digital"), QStringLiteral("one path"));
    if (inv.has("--digital") || inv.has("--analog"))
        setup.digital = inv.has("--digital");

    const QStringList units{QStringLiteral("dBuV"), QStringLiteral("dBmV"), QStringLiteral("dBm")};
    if (inv.has("--unit")) {
        setup.unit = int(units.indexOf(inv.value("--unit")));
        if (*setup.unit < 0)
            return bad_value(out, "--unit", inv.value("--unit"), units.join(QStringLiteral(", ")));
    }
    // The number boxes: the window corrects a value into its range on Enter; a script's value
    // that is no number at all is a mistake, not a request for the range's bound.
    const auto number = [&](const char *option, std::optional<QString> &into, const char *allowed) -> int {
        if (!inv.has(option))
            return Success;
        if (!is_number(inv.value(option)))
            return bad_value(out, option, inv.value(option), QLatin1String(allowed));
        into = inv.value(option).trimmed();
        return Success;
    };
    if (const int bad = number("--freq", setup.frequency, "a frequency in MHz"))
        return bad;
    if (const int bad = number("--lo", setup.oscillator, "a frequency in MHz"))
        return bad;
    // The oscillator box's own correction, so that what is sent and the band agree.
    if (setup.oscillator)
        setup.oscillator = clamp_oscillator(*setup.oscillator);
    if (const int bad = number("--symbol-rate", setup.symbolRate, "a symbol rate, 1500-45000"))
        return bad;
    if (const int bad = number("--chbw", setup.bandwidth, "a bandwidth, 05-36"))
        return bad;
    if (inv.has("--lnb")) {
        const QStringList lnb{QStringLiteral("OFF"), QStringLiteral("13V"), QStringLiteral("18V")};
        setup.lnb = entry_of(inv.value("--lnb"), lnb);
        if (*setup.lnb < 0)
            return bad_value(out, "--lnb", inv.value("--lnb"), lnb.join(QStringLiteral(", ")));
    }
    if (inv.has("--tone")) {
        // The Real Time window's list: "ON" first.
        const QStringList tone{QStringLiteral("ON"), QStringLiteral("OFF")};
        setup.tone = entry_of(inv.value("--tone"), tone);
        if (*setup.tone < 0)
            return bad_value(out, "--tone", inv.value("--tone"), tone.join(QStringLiteral(", ")));
    }
    if (inv.has("--diseqc")) {
        setup.diseqc = diseqc_entry(inv.value("--diseqc"));
        if (*setup.diseqc < 0)
            return bad_value(out, "--diseqc", inv.value("--diseqc"),
                             QStringLiteral("an entry of the DiSEqC command list, 0-73"));
    }
    if (plan)
        return program_of(out, *plan, program, setup);
    return Success;
}

bool setup_path(const TuneSetup &setup, bool otherwise)
{
    if (setup.program && (setup.program->sat_ad == 0 || setup.program->sat_ad == 1))
        return setup.program->sat_ad == 1;
    return setup.digital.value_or(otherwise);
}

void send_tune_setup(Modulo1 &link, const TuneSetup &setup, PassSettings &s)
{
    const auto band = [&s] { return frequency_band(s.first_if, text_value(s.oscillator)); };
    if (setup.program) {
        // The program loaded as the window loads it, its controls being filled: the lists and
        // the option send nothing but the option's frequency query, whose answer the program's
        // frequency then replaces; the digital mode brings the set-up into line, the tone list
        // shown on "OFF" silently.
        const ProgramRecord &p = *setup.program;
        s.first_if = p.loc_osc;
        choose_oscillator_option(link, p.loc_osc, s.oscillator, true);
        s.frequency = p.frequenza;
        if (p.loc_osc0 >= 0 && p.loc_osc0 <= 3)
            s.oscillator = oscillator_text(setup.config, p.loc_osc0);
        if (p.sat_ad == 0) {
            s.digital = false;
        } else if (p.sat_ad == 1) {
            s.digital = true;
            reset_satellite_setup(link, {});
        }
        s.symbol_rate = p.qpsk_symbolrate;
    }
    if (setup.digital) {
        s.digital = *setup.digital;
        // The QPSK key; the analog key sends nothing.
        if (s.digital) {
            if (const auto rate = reset_satellite_setup(link, [&link] { choose_tone(link, 1); }))
                s.symbol_rate = *rate;
        }
    }
    if (setup.unit) {
        choose_unit(link, *setup.unit);
        s.level_unit = *setup.unit;
        s.unit_entry = *setup.unit;
    }
    if (setup.oscillator) {
        s.first_if = false;
        s.oscillator = *setup.oscillator;
        if (const auto tuned = choose_oscillator_option(link, false, s.oscillator, false))
            s.frequency = *tuned;
    }
    if (setup.frequency)
        s.frequency = enter_frequency(link, *setup.frequency, band(), {});
    if (setup.lnb)
        choose_lnb_supply(link, *setup.lnb);
    if (setup.tone)
        choose_tone(link, *setup.tone);
    if (setup.diseqc)
        exchange(link, diseqc_command(*setup.diseqc));
    if (setup.symbolRate)
        s.symbol_rate = enter_symbol_rate(link, *setup.symbolRate, {});
    if (setup.bandwidth)
        s.bandwidth = enter_bandwidth(link, *setup.bandwidth, {});
}

int tune_command(const Invocation &inv, Output &out, const PlanFile *plan)
{
    TuneSetup setup;
    if (const int bad = tune_setup_of(inv, out, plan, setup))
        return bad;
    Session session(out);
    if (const int failed = session.connect(inv.value("--port")))
        return failed;
    PassSettings settings;
    send_tune_setup(session.link(), setup, settings);
    if (const int lost = session.linkState())
        return lost;
    if (setup.program)
        out.note(msg(out, "ctl_program_loaded")
                     .arg(setup.plan, trim_spaces(setup.program->pg_num), trim_spaces(settings.frequency)));
    else
        out.note(msg(out, "ctl_tuned"));
    return Success;
}

} // namespace zt7::ctl
