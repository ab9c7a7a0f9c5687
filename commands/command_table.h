#pragma once
#include <cstddef>
#include <cstring>

// Every command table of the engine is searched the same way: rows in a fixed order, and the
// first row whose keyword occurs anywhere in the command name wins ("restart" runs "start",
// "mycolor" runs "color"). Scripts rely on this to reach names that are keywords of the
// language ("setobject" for "object"), so the match is a substring match on purpose.

// True when `keyword` occurs anywhere inside `name` (case-sensitive).
inline bool NameHas(const char* name, const char* keyword) { return std::strstr(name, keyword) != nullptr; }

// One row of a command table: a keyword and what it runs. `Run` is the table's function type.
template <class Run>
struct CommandRow {
    const char* keyword;
    Run run;
};

// The first row whose keyword occurs in `name`; null when none does (the name is unknown).
template <class Run, std::size_t N>
const CommandRow<Run>* FirstKeyword(const CommandRow<Run> (&rows)[N], const char* name) {
    for (const CommandRow<Run>& row : rows)
        if (NameHas(name, row.keyword)) return &row;
    return nullptr;
}
