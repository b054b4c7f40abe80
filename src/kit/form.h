#pragma once
// A child window of the main frame. The frame builds it on first use, runs Form_Load once,
// shows it, and runs Form_Activate each time it becomes the active window (also right after
// loading). Closing it destroys it; opening it again builds a new one.

#include <QWidget>

namespace zt7 {

class Form : public QWidget
{
    Q_OBJECT
public:
    explicit Form(QWidget *parent = nullptr) : QWidget(parent) {}

    virtual void Form_Load() {}
    virtual void Form_Activate() {}

    bool isLoaded() const { return loaded_; }
    void markLoaded() { loaded_ = true; }

    // Puts the window on screen at once and paints it, for a load that talks to the instrument
    // and should not leave an empty frame meanwhile.
    void showNow();
    // Closes the window (and its frame inside the main window).
    void closeForm();

private:
    bool loaded_ = false;
};

} // namespace zt7
