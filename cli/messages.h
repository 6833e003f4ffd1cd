// What tsk tells its user: exit statuses, errors, warnings and usage lines.
#ifndef TSK_CLI_MESSAGES_H
#define TSK_CLI_MESSAGES_H

#include <cstddef>
#include <string>

namespace cli {

// Exit statuses.
constexpr int kDone = 0;
constexpr int kUsage = 2;     // unknown verb or option, missing or malformed argument
constexpr int kModel = 3;     // a model cannot be read or used
constexpr int kDataFile = 4;  // a points or output file cannot be read or written

// The verb being run, named in usage lines ("tsk eval: ..."); null before one is chosen.
void set_verb(const char* name);

// What the library and the host print (mexPrintf) is held in a capture and
// goes to standard error, always ahead of tsk's own line about it: from
// begin_reports, at the start of tsk, to end_reports, at its end.
void begin_reports();
void end_reports();
void flush_reports();

// "tsk: MESSAGE" on standard error; returns status.
int fail(int status, const std::string& message);
// "tsk: warning: MESSAGE" on standard error.
void warn(const std::string& message);
// "tsk VERB: MESSAGE" and a pointer to the verb's help; returns kUsage.
int usage(const std::string& message);

// Whether standard error is a terminal, where long work shows a progress line.
bool stderr_is_terminal();

// "1 input", "2 inputs".
std::string count_of(std::size_t n, const char* thing);

}  // namespace cli

#endif
