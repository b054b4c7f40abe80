/*
 * Holds the program table and the logged entries in memory and renders both as text lines joined
 * by CR. setTableEntry() and deleteLast() return false when they change nothing, and each listing
 * is built afresh from the present state. An empty log still lists its header line.
 */
#include "data_logger.h"

#include <cstdio>

bool DataLogger::setTableEntry(int position, int program, int state)
{
    if (position < 0 || position >= TablePositions || program < 0 || program > 99 || state < 0 || state > 1)
        return false;
    table_[position] = TableEntry{program, state};
    return true;
}

void DataLogger::clearTable()
{
    table_.fill(std::nullopt);
}

std::string DataLogger::tableListing() const
{
    std::string out;
    for (int position = 0; position < TablePositions; ++position) {
        if (!table_[position])
            continue;
        char line[16];
        // The limits in setTableEntry() keep each number to two digits, so a line is eight
        // characters, as in "03 12 01", and fits the buffer.
        std::snprintf(line, sizeof line, "%02d %02d %02d", position, table_[position]->program,
                      table_[position]->state);
        if (!out.empty())
            out += '\r';
        out += line;
    }
    return out;
}

void DataLogger::log(Entry entry)
{
    entries_.push_back(std::move(entry));
}

bool DataLogger::deleteLast()
{
    if (entries_.empty())
        return false;
    entries_.pop_back();
    return true;
}

void DataLogger::deleteAll()
{
    entries_.clear();
}

std::string DataLogger::header()
{
    return "NR    PRG DATE     TIME     FREQ     LO    LEVEL  UNIT C/N";
}

std::string DataLogger::entryLine(std::size_t index) const
{
    const Entry &e = entries_[index];
    char line[128];
    // Entries are numbered from 1. The precisions cut a long frequency to 8 characters and a long
    // level to 6, which keeps the later columns in place.
    std::snprintf(line, sizeof line, "%05zu %03d %-8s %-8s %-8.8s %05d %-6.6s %-4s %s", index + 1, e.program,
                  e.date.c_str(), e.time.c_str(), e.frequency.c_str(), e.oscillatorMHz, e.level.c_str(),
                  e.unit.c_str(), e.cn.c_str());
    return line;
}

std::string DataLogger::listing() const
{
    std::string out = header();
    out.reserve(out.size() + entries_.size() * 64);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        out += '\r';
        out += entryLine(i);
    }
    return out;
}

std::string DataLogger::lastListing() const
{
    std::string out = header();
    if (!entries_.empty()) {
        out += '\r';
        out += entryLine(entries_.size() - 1);
    }
    return out;
}
