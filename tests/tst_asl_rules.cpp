// The satellite locator's S-record rules: the header line of a slot, the number conversions it
// is built with, the empty slot block, and the patch of the instrument's table, checked against
// written-out values and against the simulator's own S-record code.

#include "jobs/asl_rules.h"
#include "srecord.h"

#include <QtTest>

using namespace zt7;

namespace {

// Five records joined by CR, with none after the last: three of 42 characters, the name line of 30
// and the end record of 10, plus four CRs, make 170. A checksum is the complement of the low byte
// of the sum of count, address and data; the name line sums to 1E1, so it ends in 1E.
const QString EmptyBlock = QStringLiteral("S113000000000000000000000000000000000000EC\r"
                                          "S113001000000000000000000000000000000000DC\r"
                                          "S113002000000000000000000000000000000000CC\r"
                                          "S10D00302A2A2A2A2A2A2A2A2A2A1E\r"
                                          "S9030000FC");
// The count 0A covers two address bytes, the seven characters of "ASL 000" and the checksum. The
// bytes sum to 19A, whose low byte complements to 65; each step up in the last digit lowers the
// checksum by one.
const QString Header0 = QStringLiteral("S00A000041534C2030303065"); // ASL 000
const QString Header1 = QStringLiteral("S00A000041534C2030303164"); // ASL 001
const QString Header2 = QStringLiteral("S00A000041534C2030303263"); // ASL 002
// A block of another shape: one 8-byte line and the name line "SHORT     ".
const QString ShortBlock = QStringLiteral("S10B00000102030405060708D0\r"
                                          "S10D003053484F5254202020202092\r"
                                          "S9030000FC");

} // namespace

// Qt Test runs the private slots as tests, and one whose name has a _data partner runs once for
// each row that partner adds. A failed check leaves only the current function call, so the
// remaining rows still run.
class tst_asl_rules : public QObject
{
    Q_OBJECT
private slots:
    void header_data();
    void header();
    void headerAgreesWithTheSimulator();
    void hexToDec_data();
    void hexToDec();
    void decToHex_data();
    void decToHex();
    void emptyBlock();
    void lineCheck_data();
    void lineCheck();
    void patch_data();
    void patch();
    void names_data();
    void names();
};

void tst_asl_rules::header_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("line");
    QTest::newRow("worked example, slot 1") << 1 << Header1;
    QTest::newRow("slot 0") << 0 << Header0;
    QTest::newRow("slot 19") << 19 << QStringLiteral("S00A000041534C203031395B");
    // Three digits is the least width, not a limit: the fourth digit adds a data byte, so the
    // count rises from 0A to 0B and the sum 1CC gives the checksum 33.
    QTest::newRow("four digits") << 1000 << QStringLiteral("S00B000041534C203130303033");
}

void tst_asl_rules::header()
{
    QFETCH(int, slot);
    QFETCH(QString, line);
    QCOMPARE(make_asl_record(slot), line);
    QVERIFY(srecord_line_ok(line));
}

// Compares the two implementations in both directions: the same text is built from the slot
// number, and the slot number is read back out of that text. The slots cover one, two and three
// significant digits, where the zero padding differs.
void tst_asl_rules::headerAgreesWithTheSimulator()
{
    for (int slot : {0, 1, 7, 10, 18, 19, 99, 123, 999}) {
        const QString ours = make_asl_record(slot);
        QCOMPARE(ours, QString::fromStdString(srecord::slotHeader(slot)));
        const auto parsed = srecord::parse(ours.toStdString());
        QVERIFY(parsed && parsed->checksumOk);
        QCOMPARE(srecord::headerSlot(ours.toStdString()), std::optional<int>(slot));
    }
}

void tst_asl_rules::hexToDec_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");
    QTest::newRow("lower case") << "1e"
                                << "30";
    QTest::newRow("leading zero") << "0A"
                                  << "10";
    QTest::newRow("FF") << "FF"
                        << "255";
    QTest::newRow("empty") << ""
                           << "0";
    // The unknown G still takes up a digit place, so the 1 before it becomes 1 * 16 + 0 = 16.
    // Skipping the character would give 1.
    QTest::newRow("other characters add nothing but shift") << "1G"
                                                            << "16";
    QTest::newRow("long") << "B3B7D0"
                          << "11778000";
}

void tst_asl_rules::hexToDec()
{
    QFETCH(QString, text);
    QFETCH(QString, value);
    QCOMPARE(hex_to_dec(text, 16), value);
}

void tst_asl_rules::decToHex_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("text");
    // Zero produces no digits at all, and no result is padded (10 gives "A", not "0A"), so a field
    // of fixed width needs its zeros added by the caller. The qint64 casts matter because QTest
    // insists that a row's value has the type of its column.
    QTest::newRow("zero is empty") << qint64(0) << "";
    QTest::newRow("one digit") << qint64(10) << "A";
    QTest::newRow("255") << qint64(255) << "FF";
    QTest::newRow("256") << qint64(256) << "100";
    QTest::newRow("frequency") << qint64(11778000) << "B3B7D0";
}

void tst_asl_rules::decToHex()
{
    QFETCH(qint64, value);
    QFETCH(QString, text);
    QCOMPARE(dec_to_hex(value, 16), text);
}

void tst_asl_rules::emptyBlock()
{
    QCOMPARE(asl_empty_block(), EmptyBlock);
    QCOMPARE(asl_empty_block().size(), 170);
    // A CR after the end record would show up here as a sixth, empty piece.
    const QStringList lines = asl_empty_block().split(u'\r');
    QCOMPARE(lines.size(), 5);
    for (const QString &line : lines) {
        QVERIFY2(srecord_line_ok(line), qPrintable(line));
        const auto parsed = srecord::parse(line.toStdString());
        QVERIFY(parsed && parsed->checksumOk);
    }
    // The simulator's own builder writes the same name line.
    QCOMPARE(lines[3], QString::fromStdString(srecord::line('1', 0x30, std::vector<std::uint8_t>(10, '*'))));
}

void tst_asl_rules::lineCheck_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("ok");
    QTest::newRow("end record") << "S9030000FC" << true;
    QTest::newRow("short block line") << "S10B00000102030405060708D0" << true;
    // The bytes 03, 00 and 00 sum to 03, so the only checksum that fits is FC.
    QTest::newRow("checksum off by one") << "S9030000FB" << false;
    // The count promises four bytes, but only three follow: two of address and the checksum.
    QTest::newRow("count too long") << "S9040000FC" << false;
    QTest::newRow("odd length") << "S9030000FC0" << false;
    // The digits have the right value; only their case makes the line unacceptable.
    QTest::newRow("lower-case hex") << "S9030000fc" << false;
    QTest::newRow("not a record") << "OK" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_asl_rules::lineCheck()
{
    QFETCH(QString, line);
    QFETCH(bool, ok);
    QCOMPARE(srecord_line_ok(line), ok);
    // The simulator agrees on every well-formed line.
    const auto parsed = srecord::parse(line.toStdString());
    // The comparison goes one way: for a line that srecord_line_ok refuses, the parser's opinion
    // is not tested, so the two may differ there.
    if (ok)
        QVERIFY(parsed && parsed->checksumOk);
}

void tst_asl_rules::patch_data()
{
    QTest::addColumn<QString>("master");
    QTest::addColumn<QString>("quale");
    QTest::addColumn<QString>("patched"); // empty: read the table again

    const QString CR = QStringLiteral("\r");
    // Slots 0 and 2 hold 170 characters and slot 1 holds 68, so a block can be sent that is longer
    // or shorter than the one it would replace. Slot 2 ends the text with no CR behind it.
    const QString master =
        Header0 + CR + EmptyBlock + CR + Header1 + CR + ShortBlock + CR + Header2 + CR + EmptyBlock;
    // Keeps the three data lines and swaps the name line for "AMOS 4W" padded to ten characters,
    // so the block stays at 170 and can be patched in place.
    const QString named = EmptyBlock.left(EmptyBlock.indexOf(QLatin1String("S10D"))) +
                          QStringLiteral("S10D0030414D4F5320345720202087\rS9030000FC");
    QTest::newRow("same length, slot 2")
        << master << Header2 + CR + named
        << Header0 + CR + EmptyBlock + CR + Header1 + CR + ShortBlock + CR + Header2 + CR + named;
    QTest::newRow("same length, first slot")
        << master << Header0 + CR + named
        << Header0 + CR + named + CR + Header1 + CR + ShortBlock + CR + Header2 + CR + EmptyBlock;
    QTest::newRow("longer than the stored block") << master << Header1 + CR + EmptyBlock << QString();
    QTest::newRow("shorter than the stored block") << master << Header0 + CR + ShortBlock << QString();
    // A block that ends just where a line of the stored one ends: written over it, the stored
    // block's last three lines would stay behind it and the slot would still read back as the
    // new block. Only the length tells.
    const QString twoLines =
        QStringLiteral("S1230000") + QString(64, u'0') + QStringLiteral("DC\rS9030000FC");
    // The sent block is 74 + 1 + 10 = 85 characters, exactly the first two stored lines with the
    // CR between them (42 + 1 + 42).
    QTest::newRow("shorter, ending on a line end of the stored block")
        << master << Header0 + CR + twoLines << QString();
    QTest::newRow("header not in the table") << master << make_asl_record(7) + CR + EmptyBlock << QString();
    // The 11 characters dropped are a CR and the end record, so the next S9 line in the table
    // belongs to slot 1.
    QTest::newRow("stored block without its end record")
        << Header0 + CR + EmptyBlock.left(EmptyBlock.size() - 11) + CR + Header1 + CR + ShortBlock
        << Header0 + CR + EmptyBlock << QString();
    // A stored record that is no whole block (cut short, or running into another header) would
    // leave a table that no longer reads back as the instrument holds it.
    QTest::newRow("sent block without its end record")
        << master << Header2 + CR + EmptyBlock.left(EmptyBlock.size() - 10) + QStringLiteral("S9030000FD")
        << QString();
    // The 24 characters cut off are replaced by a header of 24, so the block still measures 170
    // and its length cannot be what refuses it. The row above keeps 170 in the same way, with a
    // wrong checksum in its end record.
    QTest::newRow("sent block holding a header line")
        << master << Header2 + CR + EmptyBlock.left(EmptyBlock.size() - 24) + Header0 << QString();
    QTest::newRow("empty table") << QString() << Header0 + CR + EmptyBlock << QString();
    QTest::newRow("no header line") << master << EmptyBlock.left(42) << QString();
}

void tst_asl_rules::patch()
{
    QFETCH(QString, master);
    QFETCH(QString, quale);
    QFETCH(QString, patched);
    const std::optional<QString> result = patch_asl_master(master, quale);
    // An empty expected text stands for "no patch", which is unambiguous because a patched table
    // always holds at least the sent block.
    if (patched.isEmpty()) {
        QCOMPARE(result, std::nullopt);
    } else {
        // QVERIFY returns on failure, so the dereference below is reached only with a value.
        QVERIFY(result);
        QCOMPARE(*result, patched);
    }
}

void tst_asl_rules::names_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<int>("verdict");
    const int empty = int(AslName::Empty), invalid = int(AslName::Invalid), ok = int(AslName::Ok);
    QTest::newRow("plain") << "ASTRA"
                           << "ASTRA" << ok;
    QTest::newRow("blanks kept") << " ASTRA "
                                 << " ASTRA " << ok;
    QTest::newRow("ten characters") << "EUTELSAT7A"
                                    << "EUTELSAT7A" << ok;
    QTest::newRow("cut to ten") << "HOTBIRD13EAST"
                                << "HOTBIRD13E" << ok;
    // Ten asterisks are what the name line of an empty slot holds, so a satellite of that name
    // could not be told from a free slot.
    QTest::newRow("ten asterisks") << "**********"
                                   << "**********" << invalid;
    QTest::newRow("asterisks cut to ten") << "************"
                                          << "**********" << invalid;
    QTest::newRow("holds ERROR") << "SATERROR"
                                 << "SATERROR" << invalid;
    // Fixes the order of the two steps: the name is cut first and judged afterwards. Judging the
    // typed text would refuse this one.
    QTest::newRow("ERROR past ten is cut away") << "ABCDEFGHIJERROR"
                                                << "ABCDEFGHIJ" << ok;
    // The blanks come through learned_name untouched; it is the verdict that treats them as no
    // name.
    QTest::newRow("blanks only") << "   "
                                 << "   " << empty;
    QTest::newRow("nothing") << ""
                             << "" << empty;
}

void tst_asl_rules::names()
{
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    QFETCH(int, verdict);
    QCOMPARE(learned_name(typed), sent);
    QCOMPARE(int(check_asl_name(learned_name(typed))), verdict);
}

// These rules work on text alone, so the test runs without a GUI application. The moc include
// below is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(tst_asl_rules)
#include "tst_asl_rules.moc"
