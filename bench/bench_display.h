#pragma once
// Where zt7bench shows its windows. The figures that use the link and the windows run on a
// real display server: the one in $DISPLAY, or a private virtual display (Xvfb) started for the
// run when there is none. QT_QPA_PLATFORM set by the caller wins (offscreen shows the windows
// too, exposed, but paints into memory only).

#include <QString>

#include <sys/types.h>

class BenchDisplay
{
public:
    BenchDisplay() = default;
    ~BenchDisplay();
    BenchDisplay(const BenchDisplay &) = delete;
    BenchDisplay &operator=(const BenchDisplay &) = delete;

    // Chooses the platform before QApplication exists; sets DISPLAY and QT_QPA_PLATFORM.
    void choose();
    // What the windows run on, for the output: "xcb (private Xvfb :N)", "xcb (:0)", "offscreen".
    QString description() const { return description_; }
    // True when the windows go to an X server (needed for the start-up figure).
    bool isX() const { return x_; }
    // CPU seconds the private display server has used so far (0 without one).
    double serverCpuSeconds() const;

private:
    bool startXvfb();

    pid_t server_ = -1;
    bool x_ = false;
    QString description_;
};
