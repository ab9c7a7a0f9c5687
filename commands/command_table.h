#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/numeric.h"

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

// Arguments as every command reads them: integers truncated toward zero, a "flag" is a
// truncated non-zero value, "on" is anything but exactly 0.0, and a 16-bit field keeps the low
// 16 bits of the truncated value (32,768 reads -32,768).
inline int Int(float value) { return TruncToInt(value); }
inline bool Flag(float value) { return TruncToInt(value) != 0; }
inline bool On(float value) { return value != 0.0f; }
inline std::int16_t Int16(float value) { return WrapToInt16(TruncToInt(value)); }
// The same for argument `index` of a command.
inline int Int(const float* args, int index) { return Int(args[index]); }
inline bool Flag(const float* args, int index) { return Flag(args[index]); }
inline bool On(const float* args, int index) { return On(args[index]); }
inline std::int16_t Int16(const float* args, int index) { return Int16(args[index]); }
