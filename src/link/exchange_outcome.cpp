/*
 * Maps each exchange outcome to a fixed string literal, which the caller must not free.
 */
#include "link/exchange_outcome.h"

namespace zt7 {

const char *outcome_name(ExchangeOutcome outcome)
{
    switch (outcome) {
    case ExchangeOutcome::Answered:
        return "answered";
    case ExchangeOutcome::Refused:
        return "refused three times";
    case ExchangeOutcome::NoEcho:
        return "no echo";
    case ExchangeOutcome::Silent:
        return "silent";
    case ExchangeOutcome::LinkLost:
        return "link lost";
    case ExchangeOutcome::TooLong:
        return "reply too long";
    case ExchangeOutcome::NotSent:
        return "not sent";
    }
    // Reached only by a value outside the enumerators; without a default case, compilers can warn
    // about an outcome left out above.
    return "?";
}

} // namespace zt7
