// tsk: TSK fuzzy models from the command line, on the library's core API.
#include <csignal>
#include <cstdio>
#include <exception>
#include <new>
#include <set>
#include <string>

#include "algorithms/whole_file.h"
#include "api/error.h"
#include "cli/args.h"
#include "cli/help.h"
#include "cli/messages.h"
#include "cli/models.h"
#include "cli/verbs.h"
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

// Runs a verb; what it lets through (an allocation that fails where the
// verb has no message of its own, say) is reported and ends the verb, not
// the program.
int run_verb(const Verb& verb, const Args& args) {
  try {
    return verb.run(args);
  } catch (const tskfuzzy::Error& error) {
    return report(error);
  } catch (const std::bad_alloc&) {
    return fail(kModel, "not enough memory");
  } catch (const std::exception& error) {
    return fail(kModel, error.what());
  }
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
  const Verb* current = find_verb(first);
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
  return run_verb(*current, args);
}

}  // namespace

int main(int argc, char** argv) {
  remove_temporaries_on_signals();
#ifdef SIGXFSZ
  // Past the file size limit (ulimit -f) a write fails with EFBIG, which is
  // reported and leaves no temporary, instead of the signal ending tsk.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  begin_reports();
  int status = run(argc, argv);
  if (std::fflush(stdout) != 0 || std::ferror(stdout))
    status = fail(kDataFile, "cannot write standard output");
  end_reports();
  return status;
}
