// tsk: TSK fuzzy models from the command line, on the library and the
// substitute MEX host.
#include <csignal>
#include <cstdio>
#include <set>
#include <string>

#include "algorithms/whole_file.h"
#include "cli/args.h"
#include "cli/help.h"
#include "cli/messages.h"
#include "cli/verbs.h"
#include "mex.h"
#include "mex_host.h"
#include "tsk_version.h"

using namespace cli;

namespace {

struct Verb {
  const char* name;
  const char* help;
  std::set<std::string> options;   // those that take a value
  std::set<std::string> switches;  // those that take none
  int (*run)(const Args&);
};

const Verb kVerbs[] = {
    {"subsystem", kSubsystemHelp, {"-o", "--select"}, {"--normalize", "--declared"}, run_subsystem},
    {"eval", kEvalHelp, {"--feed", "--precision", "--format"}, {"--header", "--json"}, run_eval},
    {"linearize",
     kLinearizeHelp,
     {"--x", "--u", "--step", "--form", "--precision", "--format"},
     {"--json"},
     run_linearize},
    {"list", kListHelp, {"--precision", "--inputs", "--outputs", "-o"}, {}, run_list},
    {"convert", kConvertHelp, {}, {}, run_convert},
    {"show", kShowHelp, {}, {"--json"}, run_show},
    {"plot", kPlotHelp, {"--input", "--surface", "--x", "--y", "--at", "-o"}, {}, run_plot},
    {"codegen", kCodegenHelp, {"-o", "--name"}, {"--jacobian", "--float"}, run_codegen},
    {"fit",
     kFitHelp,
     {"-o", "--outputs", "--check", "--structure", "--functions", "--type", "--radius",
      "--clusters", "--exponent", "--ridge", "--tuning", "--epochs", "--step", "--patience",
      "--threads", "--seed", "--curve"},
     {"--per-output", "--local"},
     run_fit},
    {"simulate",
     kSimulateHelp,
     {"--x0", "--controller", "--u", "--interpolation", "--reading", "--steps", "--until", "--dt",
      "--rtol", "--atol", "-o", "--plot", "--precision", "--format"},
     {},
     run_simulate},
    {"equilibria",
     kEquilibriaHelp,
     {"--controller", "--u", "--reading", "--starts", "--precision", "--format"},
     {"--json"},
     run_equilibria},
};

const Verb* find_verb(const std::string& name) {
  for (const Verb& verb : kVerbs)
    if (name == verb.name) return &verb;
  return nullptr;
}

// Runs the current verb inside the host's call boundary, as MATLAB would run
// a MEX function: an error that ends the call (out of memory, for one) is
// reported and ends the verb, not the program.
const Verb* current = nullptr;
const Args* current_args = nullptr;
int verb_status = kDone;

void run_current(int, mxArray*[], int, const mxArray*[]) {
  verb_status = current->run(*current_args);
}

int run(int argc, char** argv) {
  if (argc < 2) return usage("no verb given");
  const std::string first = argv[1];
  if (first == "--help" || first == "-h" || (first == "help" && argc == 2)) {
    std::fputs(kOverviewHelp, stdout);
    return kDone;
  }
  if (first == "--version") {
    std::printf("tsk %s\n", TSK_VERSION);
    return kDone;
  }
  if (first == "help") {
    const Verb* verb = argc == 3 ? find_verb(argv[2]) : nullptr;
    if (!verb)
      return usage(
          "help takes one verb: subsystem, eval, linearize, list, convert, show, plot, codegen, "
          "fit, simulate or equilibria");
    std::fputs(verb->help, stdout);
    return kDone;
  }
  current = find_verb(first);
  if (!current) return usage("unknown verb '" + first + "'");
  set_verb(current->name);
  Args args;
  std::string error;
  if (!parse_args(argc - 2, argv + 2, current->options, current->switches, args, error))
    return usage(error);
  if (args.help) {
    std::fputs(current->help, stdout);
    return kDone;
  }
  current_args = &args;
  if (mexhost::call(run_current, 0, nullptr, 0, nullptr, "tsk") != 0) return kModel;
  return verb_status;
}

}  // namespace

int main(int argc, char** argv) {
  remove_temporaries_on_signals();
#ifdef SIGXFSZ
  // Past the file size limit (ulimit -f) a write fails with EFBIG, which is
  // reported and leaves no temporary, instead of the signal ending tsk.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  mexhost::begin_capture();
  int status = run(argc, argv);
  if (std::fflush(stdout) != 0 || std::ferror(stdout))
    status = fail(kDataFile, "cannot write standard output");
  const std::string reports = mexhost::end_capture();
  std::fwrite(reports.data(), 1, reports.size(), stderr);
  return status;
}
