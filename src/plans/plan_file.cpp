/*
 * Moves a plan between three forms: a JSON text, the PlanFile record and the rows of three
 * database tables. Reading runs in stages: the bytes are decoded, JsonReader builds a tree of
 * Nodes that know their lines, and Checker with read_program_object turns the tree into records.
 * The first fault ends the reading and becomes a PlanFileProblem, which is put into words
 * separately. Writing builds the text by hand in a fixed field order. The database half joins the
 * three tables by the plan's name. A program field has its name in the field list, in the reading
 * and in the writing, so the three must change together.
 */
#include "plans/plan_file.h"

#include "core/own_messages.h"
#include "db/db_schema.h"
#include "db/dbengine.h"
#include "link/formats.h"
#include "plans/program_rules.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cmath>
#include <functional>
#include <set>

namespace zt7 {

namespace {

// ---- a JSON reader that keeps the line of every value, so that a refusal can name it

struct Member;

// One JSON value of any type. The type tells which of the other fields counts; the rest keep their
// defaults, and the reader relies on that by handing in a fresh Node for each value.
struct Node
{
    enum class Type { Null, Bool, Number, String, Array, Object };
    Type type = Type::Null;
    bool boolean = false;
    double number = 0;
    bool whole = false; // a number written without fraction or exponent
    // A string value with its escapes already resolved.
    QString text;
    std::vector<Node> items;
    // A member of its own type rather than a pair: a pair may not hold a type not yet complete
    // (some standard libraries refuse it), a vector may.
    std::vector<Member> members;
    // The 1-based line on which the value starts; for an object or array, the line of its opening
    // bracket.
    int line = 0;

    const Node *member(const QString &name) const;
};

// Holds a Node by value, so it can be defined only once Node is complete.
struct Member
{
    QString name;
    Node value;
};

// Defined down here because the loop needs the complete Member. A linear search, giving nullptr
// for an absent name; the reader refuses a name given twice, so the first hit is the sole one. The
// pointer leads into the members vector and lasts only as long as that vector is unchanged.
const Node *Node::member(const QString &name) const
{
    for (const Member &m : members)
        if (m.name == name)
            return &m.value;
    return nullptr;
}

// A recursive descent over one text with one shared position. Each parsing method starts with the
// position on the first character of its construct and leaves it just behind the last one. A false
// return travels straight up through all callers, so the line and the key stay as the fault left
// them.
class JsonReader
{
public:
    explicit JsonReader(const QString &text) : s_(text) {}

    // false with line() and why() at the first fault.
    bool read(Node &root)
    {
        skipBlanks();
        if (!value(root, 0))
            return false;
        skipBlanks();
        // Blanks may follow the outermost value, anything else is a fault: "{} x" stops at the x.
        if (i_ < s_.size())
            return fail("json_trailing");
        return true;
    }
    int line() const { return line_; }
    // The own message key of the fault, and its argument.
    const char *why() const { return why_; }
    QString arg() const { return arg_; }

private:
    // Returns false so that a caller can report and leave in one statement. The line is not passed
    // in: it is the line the reader has reached.
    bool fail(const char *key, const QString &arg = QString())
    {
        why_ = key;
        arg_ = arg;
        return false;
    }
    // The one place where lines are counted. That is enough because a raw line feed inside a
    // string is refused as a control character, so no other method steps over one. CR LF counts
    // once, for its LF.
    void skipBlanks()
    {
        while (i_ < s_.size()) {
            const QChar c = s_[i_];
            if (c == u'\n')
                ++line_;
            else if (c != u' ' && c != u'\t' && c != u'\r')
                break;
            ++i_;
        }
    }
    // The view is cut short at the end of the text, so "tru" as the last characters does not
    // match. What follows the word is left to the caller: in "truex" the word is taken, then the x
    // is refused where a comma, a closing bracket or the end is due.
    bool literal(const char *word)
    {
        const QLatin1String w(word);
        if (QStringView(s_).mid(i_, w.size()) != w)
            return fail("json_unexpected");
        i_ += w.size();
        return true;
    }
    // Chooses the parser by the first character; the caller has skipped the blanks before it. The
    // depth grows by one with each object or array entered.
    bool value(Node &n, int depth)
    {
        // Plan files are flat; a deep nesting is no plan file and must not exhaust the stack.
        if (depth > 32)
            return fail("json_deep");
        // Reached when the text breaks off where a value is due, as in "[1,".
        if (i_ >= s_.size())
            return fail("json_end");
        // Set before the children are read, since they move the line on; a missing field is later
        // reported at this line.
        n.line = line_;
        const QChar c = s_[i_];
        if (c == u'{')
            return object(n, depth);
        if (c == u'[')
            return array(n, depth);
        if (c == u'"') {
            n.type = Node::Type::String;
            return string(n.text);
        }
        if (c == u't') {
            n.type = Node::Type::Bool;
            n.boolean = true;
            return literal("true");
        }
        if (c == u'f') {
            n.type = Node::Type::Bool;
            return literal("false");
        }
        if (c == u'n') {
            n.type = Node::Type::Null;
            return literal("null");
        }
        // A number starts with a minus or a digit, so "+1" and ".5" fall through to the refusal
        // below.
        if (c == u'-' || (c >= u'0' && c <= u'9'))
            return number(n);
        return fail("json_char", QString(c));
    }
    bool object(Node &n, int depth)
    {
        n.type = Node::Type::Object;
        ++i_;
        skipBlanks();
        // The empty object is settled here because the loop demands a name on every round. That is
        // also why a comma before the closing brace, as in {"a":1,}, is refused.
        if (i_ < s_.size() && s_[i_] == u'}') {
            ++i_;
            return true;
        }
        for (;;) {
            skipBlanks();
            if (i_ >= s_.size() || s_[i_] != u'"')
                return fail("json_name");
            const int keyLine = line_;
            QString key;
            if (!string(key))
                return false;
            // A second member of the same name is a fault; otherwise one of the two values would
            // be dropped without a word.
            for (const Member &m : n.members)
                if (m.name == key) {
                    line_ = keyLine;
                    return fail("json_twice", key);
                }
            skipBlanks();
            if (i_ >= s_.size() || s_[i_] != u':')
                return fail("json_colon");
            ++i_;
            skipBlanks();
            // A new Node each round, so nothing of the previous member's value remains in it.
            Node child;
            if (!value(child, depth + 1))
                return false;
            n.members.push_back({key, std::move(child)});
            skipBlanks();
            if (i_ < s_.size() && s_[i_] == u',') {
                ++i_;
                continue;
            }
            if (i_ < s_.size() && s_[i_] == u'}') {
                ++i_;
                return true;
            }
            return fail("json_comma_brace");
        }
    }
    // Built like object(). A comma before the closing bracket, as in [1,], sends value() to the
    // "]", which it refuses as an unexpected character.
    bool array(Node &n, int depth)
    {
        n.type = Node::Type::Array;
        ++i_;
        skipBlanks();
        if (i_ < s_.size() && s_[i_] == u']') {
            ++i_;
            return true;
        }
        for (;;) {
            skipBlanks();
            Node child;
            if (!value(child, depth + 1))
                return false;
            n.items.push_back(std::move(child));
            skipBlanks();
            if (i_ < s_.size() && s_[i_] == u',') {
                ++i_;
                continue;
            }
            if (i_ < s_.size() && s_[i_] == u']') {
                ++i_;
                return true;
            }
            return fail("json_comma_bracket");
        }
    }
    // Reads member names as well as string values. It starts on the opening quote and ends behind
    // the closing one.
    bool string(QString &out)
    {
        ++i_; // the opening quote
        out.clear();
        while (i_ < s_.size()) {
            const QChar c = s_[i_++];
            if (c == u'"')
                return true;
            // A line break or tab must be written as an escape inside a string; the raw character
            // is refused.
            if (c.unicode() < 0x20)
                return fail("json_control");
            if (c != u'\\') {
                out += c;
                continue;
            }
            // A backslash as the very last character: the break leaves the loop and the string is
            // reported as unclosed.
            if (i_ >= s_.size())
                break;
            const QChar e = s_[i_++];
            switch (e.unicode()) {
            case '"':
            case '\\':
            case '/':
                out += e;
                break;
            case 'b':
                out += QChar(8);
                break;
            case 'f':
                out += QChar(12);
                break;
            case 'n':
                out += QChar(10);
                break;
            case 'r':
                out += QChar(13);
                break;
            case 't':
                out += QChar(9);
                break;
            case 'u': {
                bool ok = false;
                const ushort code = QStringView(s_).mid(i_, 4).toUShort(&ok, 16);
                if (!ok || i_ + 4 > s_.size())
                    return fail("json_escape");
                i_ += 4;
                // Adds one UTF-16 unit. A character beyond U+FFFF is written as two such escapes,
                // whose units stand side by side in the QString as a surrogate pair.
                out += QChar(code);
                break;
            }
            default:
                return fail("json_escape");
            }
        }
        return fail("json_unclosed");
    }
    bool number(Node &n)
    {
        // The \G ties the match to the current position; without it the search would run on to a
        // later number. A leading zero stands alone: of "012" only the "0" is taken, and the
        // caller then refuses the "1".
        static const QRegularExpression grammar(
            QStringLiteral("\\G-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][+-]?[0-9]+)?"));
        const QRegularExpressionMatch m = grammar.match(s_, i_);
        if (!m.hasMatch() || m.capturedLength() == 0)
            return fail("json_number");
        bool ok = false;
        n.type = Node::Type::Number;
        n.number = m.captured().toDouble(&ok);
        // Goes by how the number is written, not by its value: "1" is whole, "1.0" has group 2 and
        // "1e0" has group 3, so neither is.
        n.whole = m.captured(2).isEmpty() && m.captured(3).isEmpty();
        i_ += m.capturedLength();
        // The grammar sets no limit on size, so "1e999" gets this far and is refused here for not
        // fitting a double.
        if (!ok || !std::isfinite(n.number))
            return fail("json_number");
        return true;
    }

    // A reference, not a copy: the text must outlive the reader.
    const QString &s_;
    // The index of the next character not yet read.
    qsizetype i_ = 0;
    int line_ = 1;
    // Points to a string literal, so a problem record may keep the pointer after the reader is
    // gone.
    const char *why_ = "";
    QString arg_;
};

// ---- the checks

using Kind = PlanFileProblem::Kind;

// Checks values and copies them into the records. Each check returns false once it has filled in
// the problem, and writes its output only on success. Callers must stop at the first false: a
// further failure would overwrite the problem already noted.
class Checker
{
public:
    PlanFileProblem problem;

    bool fail(Kind kind, int line, const QString &field, const char *detailKey = nullptr,
              const QStringList &detailArgs = {})
    {
        problem = PlanFileProblem{kind, line, field, detailKey, detailArgs};
        return false;
    }

    // The object holds only these fields, and all of them.
    bool fields(const Node &object, const QString &path, const QStringList &names)
    {
        // Unknown names are looked for first, so a misspelt field is reported at its own line
        // rather than as missing from the object. After a true return, member() finds every one of
        // the names, and callers dereference its result on that ground.
        for (const Member &m : object.members)
            if (!names.contains(m.name))
                return fail(Kind::Unknown, m.value.line, join(path, m.name));
        for (const QString &name : names)
            if (!object.member(name))
                return fail(Kind::Missing, object.line, join(path, name));
        return true;
    }

    // "programs[2]" and "symbol_rate" give "programs[2].symbol_rate"; at the top level the path is
    // empty and the name stands alone.
    static QString join(const QString &path, const QString &name)
    {
        return path.isEmpty() ? name : path + QLatin1Char('.') + name;
    }

    // The caller supplies the rule as a function, and in allowed the message key that words the
    // permitted values when the rule says no.
    bool text(const Node &n, const QString &field, QString &out,
              const std::function<bool(const QString &)> &ok, const char *allowed)
    {
        if (n.type != Node::Type::String)
            return fail(Kind::Type, n.line, field, "pf_text");
        if (!ok(n.text))
            return fail(Kind::Range, n.line, field, allowed);
        // An empty text is stored as an empty text, not as no value.
        out = n.text.isEmpty() ? QStringLiteral("") : n.text;
        return true;
    }
    // Unlike the reader's whole mark, this goes by the value: 3, 3.0 and 3e0 are all taken as 3,
    // while 3.5 is a type fault. Both bounds are included.
    bool whole(const Node &n, const QString &field, int &out, int low, int high)
    {
        if (n.type != Node::Type::Number || n.number != std::floor(n.number))
            return fail(Kind::Type, n.line, field, "pf_whole");
        // Must come before the conversion below, since converting a double outside the range of
        // int is undefined.
        if (n.number < low || n.number > high)
            return fail(Kind::Range, n.line, field, "pf_between",
                        {QString::number(low), QString::number(high)});
        out = int(n.number);
        return true;
    }
    // Both bounds are included. Infinities and NaN need no test here, as the reader lets only
    // finite numbers through.
    bool number(const Node &n, const QString &field, double &out, double low, double high)
    {
        if (n.type != Node::Type::Number)
            return fail(Kind::Type, n.line, field, "pf_number");
        if (n.number < low || n.number > high)
            return fail(Kind::Range, n.line, field, "pf_between",
                        {QString::number(low), QString::number(high)});
        out = n.number;
        return true;
    }
    // Takes true and false alone; a 0 or 1 is a type fault here, though other on/off fields of the
    // file are numbers.
    bool flag(const Node &n, const QString &field, bool &out)
    {
        if (n.type != Node::Type::Bool)
            return fail(Kind::Type, n.line, field, "pf_flag");
        out = n.boolean;
        return true;
    }
};

// The fields a program must have, no more and no fewer. The order decides which of several missing
// fields is reported. A name that read_program_object looks up must stand here, or its lookup
// would dereference a null pointer; a name written but not listed would make an exported file be
// refused as having an unknown field.
const QStringList &program_fields()
{
    static const QStringList names{"number",        "frequency",   "first_if",          "oscillator",
                                   "digital",       "symbol_rate", "channel_bandwidth", "lnb_supply",
                                   "tone_22khz",    "diseqc",      "diseqc_2",          "logger_position",
                                   "logger_active", "monitor",     "level_min",         "level_max",
                                   "cn_min",        "cn_max",      "chber_min",         "chber_max",
                                   "mer_min",       "mer_max"};
    return names;
}

const QStringList &plan_fields()
{
    static const QStringList names{"format", "version", "name", "oscillators", "programs"};
    return names;
}

// The whole text must match, not a part of it: "12a" does not pass "[0-9]{1,2}".
bool matches(const QString &text, const char *pattern)
{
    const QRegularExpression re(QRegularExpression::anchoredPattern(QLatin1String(pattern)));
    return re.match(text).hasMatch();
}

// A frequency, a symbol rate: a plain decimal number as the window's boxes keep them.
bool plain_decimal(const QString &text, int maxChars)
{
    // The length counts the point as well: with 6 allowed, "1234.5" passes and "12345.6" does not.
    // An empty text, a sign and a bare ".5" fail the pattern.
    return text.size() <= maxChars && matches(text, "[0-9]+(\\.[0-9]+)?");
}

// Fills the record from one element of the programs array. On false the record may be half filled
// and must be dropped. The plan's name is not set here but by the caller.
bool read_program_object(Checker &c, const Node &n, const QString &path, ProgramRecord &p)
{
    if (n.type != Node::Type::Object)
        return c.fail(Kind::NotAnObject, n.line, path);
    if (!c.fields(n, path, program_fields()))
        return false;
    // Dereferences without a test because fields() has just confirmed every name.
    const auto at = [&](const char *name) -> const Node & { return *n.member(QLatin1String(name)); };
    const auto f = [&](const char *name) { return Checker::join(path, QLatin1String(name)); };
    // The rule shared by the eight limits: a decimal number of at most 32 characters without
    // blanks around it, kept as the text it was typed as.
    const auto limit = [&](const char *name, QString &out) {
        return c.text(
            at(name), f(name), out,
            [](const QString &t) { return t.size() <= 32 && t == t.trimmed() && is_decimal_number(t); },
            "pf_range_limit");
    };
    // The chain stops at its first failure, so with several bad values the order below decides
    // which is reported, not the order in the file. A program number has three digits starting
    // with 0: "007" passes, "7" does not. A logger position is empty or one or two digits up to
    // 41.
    bool first_if = true;
    if (!c.text(
            at("number"), f("number"), p.pg_num, [](const QString &t) { return matches(t, "0[0-9][0-9]"); },
            "pf_range_number") ||
        !c.text(
            at("frequency"), f("frequency"), p.frequenza,
            [](const QString &t) { return plain_decimal(t, 6); }, "pf_range_frequency") ||
        !c.flag(at("first_if"), f("first_if"), first_if) ||
        !c.whole(at("oscillator"), f("oscillator"), p.loc_osc0, 0, 3) ||
        !c.whole(at("digital"), f("digital"), p.sat_ad, 0, 1) ||
        !c.text(
            at("symbol_rate"), f("symbol_rate"), p.qpsk_symbolrate,
            [](const QString &t) {
                // The value is taken only from a text already found to be a plain decimal. "27500"
                // passes; "900" has the right form but lies below 1500.
                return plain_decimal(t, 6) && text_value(t) >= 1500 && text_value(t) <= 45000;
            },
            "pf_range_symbol_rate") ||
        !c.number(at("channel_bandwidth"), f("channel_bandwidth"), p.satchbw, 1, 40) ||
        !c.whole(at("lnb_supply"), f("lnb_supply"), p.lnb_volt, 0, 2) ||
        !c.whole(at("tone_22khz"), f("tone_22khz"), p.K22, 0, 1) ||
        !c.whole(at("diseqc"), f("diseqc"), p.diseqc_cmd, 0, 73) ||
        !c.whole(at("diseqc_2"), f("diseqc_2"), p.diseqc_cmd2, 0, 73) ||
        !c.text(
            at("logger_position"), f("logger_position"), p.logger_pos,
            [](const QString &t) { return t.isEmpty() || (matches(t, "[0-9]{1,2}") && t.toInt() <= 41); },
            "pf_range_logger") ||
        !c.whole(at("logger_active"), f("logger_active"), p.logger_state, 0, 1))
        return false;
    p.loc_osc = first_if;
    // whole() fills an int, so the value passes through a local before it goes into the record,
    // whose field is written back with json_number.
    int monitor = 1;
    if (!c.whole(at("monitor"), f("monitor"), monitor, 0, 1))
        return false;
    p.monitor_state = monitor;
    return limit("level_min", p.lev_min) && limit("level_max", p.lev_max) && limit("cn_min", p.noise_min) &&
           limit("cn_max", p.noise_max) && limit("chber_min", p.chber_min) &&
           limit("chber_max", p.chber_max) && limit("mer_min", p.mer_min) && limit("mer_max", p.mer_max);
}

// The counterpart of the reader's string(): quote, backslash and control characters are escaped,
// since the reader refuses them raw. Everything else goes in as it is and becomes UTF-8 with the
// whole text.
QString json_text(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + QLatin1Char('"');
}

// The shortest text that reads back as the same double.
QString json_number(double value)
{
    // Should an exponent come out, the reader's grammar takes it, and the checks go by the value
    // rather than by the spelling.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

// Puts the text together by hand, which keeps the field order and the one field a line that a
// reported line number depends on to be of use.
QByteArray plan_file_bytes(const PlanFile &plan)
{
    QString out;
    out += QStringLiteral("{\n");
    out += QStringLiteral("  \"format\": %1,\n").arg(json_text(QLatin1String(planFileFormat)));
    out += QStringLiteral("  \"version\": %1,\n").arg(planFileVersion);
    out += QStringLiteral("  \"name\": %1,\n").arg(json_text(plan.name));
    out += QStringLiteral("  \"oscillators\": [%1, %2, %3, %4],\n")
               .arg(json_number(plan.config.loc_osc[0]), json_number(plan.config.loc_osc[1]),
                    json_number(plan.config.loc_osc[2]), json_number(plan.config.loc_osc[3]));
    out += QStringLiteral("  \"programs\": [");
    bool first = true;
    for (const ProgramRecord &p : plan.programs) {
        // The comma goes before each program except the first, so none is left before the closing
        // bracket, which the reader would refuse.
        out += first ? QStringLiteral("\n") : QStringLiteral(",\n");
        first = false;
        // One field line; the last one of a program goes without its comma. The three texts are
        // filled in by a single arg call, so a "%1" inside a value stays as it is and is not taken
        // for a marker.
        const auto line = [&](const char *name, const QString &value, bool last = false) {
            out += QStringLiteral("      \"%1\": %2%3\n")
                       .arg(QLatin1String(name), value, last ? QString() : QStringLiteral(","));
        };
        out += QStringLiteral("    {\n");
        line("number", json_text(p.pg_num));
        line("frequency", json_text(p.frequenza));
        line("first_if", p.loc_osc ? QStringLiteral("true") : QStringLiteral("false"));
        line("oscillator", QString::number(p.loc_osc0));
        line("digital", QString::number(p.sat_ad));
        line("symbol_rate", json_text(p.qpsk_symbolrate));
        line("channel_bandwidth", json_number(p.satchbw));
        line("lnb_supply", QString::number(p.lnb_volt));
        line("tone_22khz", QString::number(p.K22));
        line("diseqc", QString::number(p.diseqc_cmd));
        line("diseqc_2", QString::number(p.diseqc_cmd2));
        line("logger_position", json_text(p.logger_pos));
        line("logger_active", QString::number(p.logger_state));
        line("monitor", json_number(p.monitor_state));
        line("level_min", json_text(p.lev_min));
        line("level_max", json_text(p.lev_max));
        line("cn_min", json_text(p.noise_min));
        line("cn_max", json_text(p.noise_max));
        line("chber_min", json_text(p.chber_min));
        line("chber_max", json_text(p.chber_max));
        line("mer_min", json_text(p.mer_min));
        line("mer_max", json_text(p.mer_max), true);
        out += QStringLiteral("    }");
    }
    // Without programs the bracket closes on the same line; otherwise the last program's brace
    // still lacks its line end, which is added first.
    out += plan.programs.empty() ? QStringLiteral("]\n") : QStringLiteral("\n  ]\n");
    out += QStringLiteral("}\n");
    return out.toUtf8();
}

// Either the plan is set or the problem is filled. The plan is built in a local and handed over at
// the very end, so a refusal midway leaves nothing of it in the result.
PlanFileRead read_plan_file(const QByteArray &bytes)
{
    PlanFileRead result;
    Checker c;
    auto decode = QStringDecoder(QStringDecoder::Utf8);
    const QString text = decode(bytes);
    if (decode.hasError()) {
        c.fail(Kind::NotJson, 1, QString(), "json_not_utf8");
        result.problem = c.problem;
        return result;
    }
    Node root;
    JsonReader reader(text);
    if (!reader.read(root)) {
        // The argument is passed on even when empty; the wording step uses it only where the
        // message has a marker for it.
        c.fail(Kind::NotJson, reader.line(), QString(), reader.why(), {reader.arg()});
        result.problem = c.problem;
        return result;
    }
    // The common way out for the refusals below: takes over the problem the checker has noted,
    // with the plan left unset.
    const auto done = [&] {
        result.problem = c.problem;
        return result;
    };
    if (root.type != Node::Type::Object) {
        c.fail(Kind::NotAnObject, root.line, QString());
        return done();
    }
    // The format and the version first: a file of another kind or version is refused as such,
    // whatever else it holds.
    const Node *format = root.member(QStringLiteral("format"));
    // When the field is there but wrong, its own line is named; when it is absent, the line of the
    // outer object.
    if (!format || format->type != Node::Type::String || format->text != QLatin1String(planFileFormat)) {
        c.fail(Kind::Format, format ? format->line : root.line, QStringLiteral("format"), nullptr,
               {QLatin1String(planFileFormat)});
        return done();
    }
    const Node *version = root.member(QStringLiteral("version"));
    // The version must be written as a plain integer: 1 is taken, 1.0 is refused although the
    // value is equal.
    if (!version || version->type != Node::Type::Number || !version->whole ||
        version->number != planFileVersion) {
        c.fail(Kind::Version, version ? version->line : root.line, QStringLiteral("version"), nullptr,
               {QString::number(planFileVersion)});
        return done();
    }
    // From here on the top-level fields are known to exist and are dereferenced without a test.
    if (!c.fields(root, QString(), plan_fields()))
        return done();

    PlanFile plan;
    if (!c.text(
            *root.member(QStringLiteral("name")), QStringLiteral("name"), plan.name,
            [](const QString &t) {
                // One to ten characters, no blanks at either end and nothing that upper case would
                // change: "PLAN A" passes, "Plan A" does not.
                return !t.isEmpty() && t.size() <= 10 && t == t.trimmed() && t == t.toUpper();
            },
            "pf_range_name"))
        return done();
    plan.config.nome = plan.name;

    const Node &oscillators = *root.member(QStringLiteral("oscillators"));
    // The count is settled here, so the loop below can index 0 to 3 directly.
    if (oscillators.type != Node::Type::Array || oscillators.items.size() != 4) {
        c.fail(Kind::Type, oscillators.line, QStringLiteral("oscillators"), "pf_oscillators");
        return done();
    }
    for (int k = 0; k < 4; ++k) {
        if (!c.number(oscillators.items[k], QStringLiteral("oscillators[%1]").arg(k), plan.config.loc_osc[k],
                      3070, 12000))
            return done();
    }

    const Node &programs = *root.member(QStringLiteral("programs"));
    if (programs.type != Node::Type::Array) {
        c.fail(Kind::Type, programs.line, QStringLiteral("programs"), "pf_programs");
        return done();
    }
    if (programs.items.empty()) {
        c.fail(Kind::NoPrograms, programs.line, QStringLiteral("programs"));
        return done();
    }
    // The numbers and positions seen so far. An insert that adds nothing means an earlier program
    // has the same text, and the later program is the one reported.
    std::set<QString> numbers;
    std::set<QString> positions;
    for (size_t i = 0; i < programs.items.size(); ++i) {
        const Node &n = programs.items[i];
        const QString path = QStringLiteral("programs[%1]").arg(i);
        ProgramRecord p;
        if (!read_program_object(c, n, path, p))
            return done();
        p.nome = plan.name;
        // The editor's duplicate checks: one program a number, one program a logger position
        // (compared as text, as the editor compares them).
        if (!numbers.insert(p.pg_num).second) {
            c.fail(Kind::Duplicate, n.member(QStringLiteral("number"))->line,
                   path + QStringLiteral(".number"), nullptr, {p.pg_num});
            return done();
        }
        // An empty position is left out of the comparison, so several programs may have none. As
        // texts, "5" and "05" are two different positions.
        if (!p.logger_pos.isEmpty() && !positions.insert(p.logger_pos).second) {
            c.fail(Kind::Duplicate, n.member(QStringLiteral("logger_position"))->line,
                   path + QStringLiteral(".logger_position"), nullptr, {p.logger_pos});
            return done();
        }
        plan.programs.push_back(p);
    }
    result.plan = plan;
    return result;
}

// Works in two steps: the detail is worded first, then set into the sentence for the kind, and
// that into a frame naming the line and, where there is one, the field.
QString plan_file_problem_text(const PlanFileProblem &problem, Language language)
{
    // Empty when there are no arguments. It serves the kinds that carry an argument without a
    // detail key.
    const QString arg = problem.detailArgs.value(0);
    // The detail: a word of its own (a type, the values allowed, what the reader met), with the
    // arguments it takes.
    QString detail;
    if (problem.detailKey) {
        detail = own_message(problem.detailKey, language);
        static const QRegularExpression marker(QStringLiteral("%[1-9]"));
        // arg() fills the lowest marker still present, so the arguments go in by order, the low
        // bound before the high one. The test skips an argument that the message has no place for.
        for (const QString &a : problem.detailArgs)
            if (detail.contains(marker))
                detail = detail.arg(a);
    }
    QString what;
    // Each kind has its case and there is no default; a new kind without one would leave the
    // reason empty.
    switch (problem.kind) {
    case Kind::NotJson:
        what = own_message("plan_file_not_json", language).arg(detail);
        break;
    case Kind::NotAnObject:
        what = own_message("plan_file_not_object", language);
        break;
    case Kind::Format:
        what = own_message("plan_file_format", language).arg(arg);
        break;
    case Kind::Version:
        what = own_message("plan_file_version", language).arg(arg);
        break;
    case Kind::Missing:
        what = own_message("plan_file_missing", language);
        break;
    case Kind::Unknown:
        what = own_message("plan_file_unknown", language);
        break;
    case Kind::Type:
        what = own_message("plan_file_type", language).arg(detail);
        break;
    case Kind::Range:
        what = own_message("plan_file_range", language).arg(detail);
        break;
    case Kind::Duplicate:
        what = own_message("plan_file_duplicate", language).arg(arg);
        break;
    case Kind::NoPrograms:
        what = own_message("plan_file_no_programs", language);
        break;
    }
    // Without a field the fault concerns the file as a whole: text that could not be read, or an
    // outermost value that is no object.
    if (problem.field.isEmpty())
        return own_message("plan_file_refused_at_line", language).arg(problem.line).arg(what);
    // The field and the reason go in together in one call, because the field can hold an unknown
    // name straight from the file, and a "%" in it must not be taken for a marker.
    return own_message("plan_file_refused_at_field", language).arg(problem.line).arg(problem.field, what);
}

QStringList plan_names(Database &db)
{
    QStringList names;
    RecordSet list = db.openTable(table::gruppo);
    for (list.moveFirst(); !list.eof(); list.moveNext())
        names << read_text(list, field::nome);
    return names;
}

// The gruppo record decides whether the plan exists; the other two tables only add to it.
std::optional<PlanFile> load_plan(Database &db, const QString &name)
{
    RecordSet list = db.openFiltered(table::gruppo, field::nome, name);
    if (list.eof())
        return std::nullopt;
    PlanFile plan;
    plan.name = read_text(list, field::nome);
    RecordSet config = db.openFiltered(table::configurazione, field::nome, name);
    // A plan without a configuration record is still returned, with the default configuration.
    if (!config.eof())
        plan.config = read_config(config);
    // Set in either case, so that the configuration carries the name as gruppo spells it.
    plan.config.nome = plan.name;
    RecordSet programs = db.openFiltered(table::programmi, field::nome, name);
    for (programs.moveFirst(); !programs.eof(); programs.moveNext())
        plan.programs.push_back(read_program(programs));
    return plan;
}

// The check for an existing plan comes before the first write, so the false return has changed
// nothing. The commit is reached only after the old records are gone and all the new ones are in.
bool store_plan(Database &db, const PlanFile &plan, bool replace)
{
    Transaction transaction(db);
    if (!db.openFiltered(table::gruppo, field::nome, plan.name).eof()) {
        if (!replace)
            return false;
        // All three tables are emptied of the plan, or the old programs would mix with the new
        // ones under the same name.
        for (const QLatin1String t : {table::gruppo, table::configurazione, table::programmi}) {
            RecordSet old = db.openFiltered(t, field::nome, plan.name);
            for (old.moveFirst(); !old.eof(); old.moveNext())
                old.deleteCurrent();
        }
    }
    RecordSet gruppo = db.openTable(table::gruppo);
    gruppo.addNew();
    gruppo.setField(field::nome, plan.name);
    gruppo.update();
    RecordSet config = db.openTable(table::configurazione);
    config.addNew();
    // A copy, since the plan is const and the record must carry the plan's name whatever its own
    // field holds; the name is what load_plan finds it by. The programs below are copied for the
    // same reason.
    PlanConfig c = plan.config;
    c.nome = plan.name;
    write_config(config, c);
    config.update();
    RecordSet programs = db.openTable(table::programmi);
    for (ProgramRecord p : plan.programs) {
        p.nome = plan.name;
        programs.addNew();
        write_program(programs, p);
        programs.update();
    }
    transaction.commit();
    return true;
}

} // namespace zt7
