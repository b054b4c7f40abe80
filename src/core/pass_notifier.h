#pragma once
// What a measurement pass of the Real Time window produced, told to whoever listens (the trend
// window, the report) without the Real Time window knowing them. The notifier sits below both:
// the Real Time window tells it after each stored pass; listeners connect to passTaken.

#include <QDateTime>
#include <QObject>
#include <QString>

#include <vector>

namespace zt7 {

// One reading of a pass: a ticked measurement and the text its result label shows.
struct PassReading
{
    QString key;        // "level", "cn", "dcp", "chber", "pvber", "cfo", "mer"
    QString shown;      // the label's text as the operator sees it (a "<" / ">" mark included)
    bool alarm = false; // its alarm box is ticked: min and max are the limits it was checked with
    QString min;
    QString max;
};

struct PassRecord
{
    QDateTime time;                    // when the row was stored
    QString frequency;                 // fsat as stored
    QString oscillator;                // ol_freq as stored
    std::vector<PassReading> readings; // the ticked measurements, in the window's order
    QString status;                    // "PASS", "FAIL" or empty (no alarm ticked)
};

class PassNotifier final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    void tell(const PassRecord &pass) { emit passTaken(pass); }

signals:
    void passTaken(const zt7::PassRecord &pass);
};

} // namespace zt7
