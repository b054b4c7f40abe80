#pragma once
// What the transport must know of a command to run its exchange: how long the answer may take,
// whether a long listing may run past that while it keeps flowing, and how a query's answer
// closes. The transport never reads these from the command's words itself: the rule belongs
// with the instrument's vocabulary, and whoever builds a Modulo1 hands it that rule.

#include <QString>

namespace zt7 {

struct CommandNeeds
{
    // How a query's answer ends before the CR that closes every line: most answers with CR and
    // "OK"; an answer whose last line keeps its own CR with "OK" right after that CR, which the
    // transport then drops with the rest of the frame.
    enum class AnswerClose { CrOk, Ok };

    // Seconds the answer may take, counted from the start of the attempt.
    int replyTimeoutS = 15;
    // A listing that keeps arriving at about line speed may outlast the time-out: each character
    // heard starts it again, up to a ceiling of the time-out plus twice the line time of what has
    // arrived. Without it an answer has its time-out from the start, whatever trickles in.
    bool mayOutlastWhileFlowing = false;
    AnswerClose answerClose = AnswerClose::CrOk;

    friend bool operator==(const CommandNeeds &, const CommandNeeds &) = default;
};

// The rule a transport runs on: a command's needs from its text.
using CommandRule = CommandNeeds (*)(const QString &command);

} // namespace zt7
