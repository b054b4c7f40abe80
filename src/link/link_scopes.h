#pragma once
// Habits around exchanges, as scopes, so a caller cannot forget to undo them on an early return.

namespace zt7 {

class Modulo1;

// Commands are muted for the scope's life (a window filling its controls from stored values
// must not send what each control would send on its own); the previous state comes back after.
class MuteScope
{
public:
    explicit MuteScope(Modulo1 &link);
    ~MuteScope();
    MuteScope(const MuteScope &) = delete;
    MuteScope &operator=(const MuteScope &) = delete;

private:
    Modulo1 &link_;
    bool was_;
};

// A job made of many exchanges (a measurement pass, a plan transfer, a logger download) keeps the
// hourglass and the progress bar up from its first exchange to its last, also through the waits
// between them: the window never looks ready in the middle of a job. Each exchange still steps
// and resets the bar as it always does. Scopes nest; the outermost one ends the job.
class BusyScope
{
public:
    explicit BusyScope(Modulo1 &link);
    ~BusyScope();
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    Modulo1 &link_;
};

} // namespace zt7
