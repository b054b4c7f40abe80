#pragma once
// How one exchange with the instrument ended, for callers that must tell a refusal from a dead
// line, and for the line trace.

namespace zt7 {

enum class ExchangeOutcome {
    Answered, // the echo came and the answer closed with "OK" + CR (send_raw: a CR came)
    Refused,  // "ERROR" or "COMMAND ERROR" three times in a row of attempts
    NoEcho,   // characters came back, but never the command's own echo
    Silent,   // nothing at all came back
    LinkLost, // the instrument echoed but never closed its answer in time
    TooLong,  // the answer passed the size no listing of the instrument reaches
    NotSent,  // the link was down, commands were muted, or the text holds a character the line
              // cannot carry: nothing went out
};

// A short English name for the trace: "answered", "refused three times", ...
const char *outcome_name(ExchangeOutcome outcome);

} // namespace zt7
