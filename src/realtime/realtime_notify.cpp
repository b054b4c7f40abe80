// After a stored pass: what it read goes to the pass notifier, for the windows that follow the
// measurements (the trend) without this window knowing them.

#include "realtime/realtime.h"

#include "link/formats.h"
#include "shell/app_context.h"
#include "shell/pass_notifier.h"

namespace zt7 {

void realtime::tell_pass(const QString &status, const QDateTime &time)
{
    PassRecord pass;
    pass.time = time;
    pass.frequency = trim_spaces(fsat->text());
    pass.oscillator = trim_spaces(ol_freq->text());
    pass.status = status;
    const auto add = [&pass](const char *key, const CheckBox *measured, const QLabel *label,
                             const CheckBox *alarm, const TextBox *min, const TextBox *max) {
        if (measured->value() != 1)
            return;
        PassReading r;
        r.key = QString::fromLatin1(key);
        r.shown = trim_spaces(label->text());
        if (alarm && alarm->value() == 1) {
            r.alarm = true;
            r.min = min->text();
            r.max = max->text();
        }
        pass.readings.push_back(r);
    };
    // The readings the pass took: its path follows the digital options frame, as the pass does.
    if (!satdigmea->isHidden()) {
        add("dcp", meas_stated[0], dcplev, alarm_stated[0], lev_mind, lev_maxd);
        add("cn", meas_stated[1], cndlev, alarm_stated[1], cn_mind, cn_maxd);
        add("chber", meas_stated[3], bercomune, alarm_stated[2], chber_mind, chber_maxd);
        add("pvber", meas_stated[4], pvbercomune, nullptr, nullptr, nullptr);
        add("cfo", meas_stated[5], cfcomune, nullptr, nullptr, nullptr);
        add("mer", meas_stated[6], mercomune, alarm_stated[3], mer_mind, mer_maxd);
    } else {
        add("level", meas_statea[0], leva, alarm_statea[0], lev_mina, lev_maxa);
        add("cn", meas_statea[1], cnalev, alarm_statea[1], cn_mina, cn_maxa);
    }
    app().passes.tell(pass);
}

} // namespace zt7
