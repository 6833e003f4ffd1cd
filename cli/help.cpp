// The help texts of tsk: the overview and one per verb.
#include "cli/help.h"

namespace cli {

// The extern declaration in help.h gives this const array external linkage; without that include
// it would be local to this file and the program would not link. The literals join into one
// string, so each line needs its own \n. With 17 significant digits any double reads back exactly:
// 0.1 prints as 0.10000000000000001. The exit statuses must agree with the values of kDone,
// kUsage, kModel and kDataFile.
const char kOverviewHelp[] =
    "Usage: tsk VERB [ARGUMENTS]\n"
    "\n"
    "First-order Takagi-Sugeno-Kang (TSK) fuzzy models from the command line.\n"
    "\n"
    "Verbs:\n"
    "  subsystem MODEL OUTPUTS RULES [-o OUT]\n"
    "        keep the selected rules of a model, as the MEX function subsystem does\n"
    "  eval MODEL [POINTS] [--feed MODEL2]\n"
    "        the outputs of a model at each row of POINTS (or of standard input)\n"
    "  linearize MODEL --x X [--u U] [--step H]\n"
    "        A, B and y0 of a model at an operating point\n"
    "  list MODEL [--precision P] [--inputs NAMES] [--outputs NAMES] [-o FILE]\n"
    "        the rules of a model as IF-THEN statements\n"
    "  convert IN OUT\n"
    "        a model from a .fis file to a .txt file or back\n"
    "\n"
    "Models are read and written by the end of their file name: .fis for FIS\n"
    "files, .txt for TXT model files. Numbers are printed with 17 significant\n"
    "digits, so that they read back exactly. Results go to standard output,\n"
    "errors and warnings to standard error.\n"
    "\n"
    "'tsk VERB --help' (or 'tsk help VERB') describes a verb.\n"
    "\n"
    "Exit status:\n"
    "  0  done (warnings, if any, on standard error)\n"
    "  2  bad usage: unknown verb or option, missing or malformed argument\n"
    "  3  a model cannot be read or used\n"
    "  4  another file (points, output) cannot be read or written\n";

// The two lists are read in parallel, so their lengths must match. The example keeps rules 3 and 1
// of output 1, which needs a plant.fis with a single output, since a second one would keep no
// rule. The quotes let the shell pass a list with blanks as one argument.
const char kSubsystemHelp[] =
    "Usage: tsk subsystem MODEL OUTPUTS RULES [-o OUT]\n"
    "\n"
    "Keeps the rules of MODEL that OUTPUTS and RULES select: pair k selects rule\n"
    "RULES(k) of output OUTPUTS(k), both counted from 1, and every output must\n"
    "keep at least one rule. This runs the MEX function subsystem: its checks and\n"
    "error reports are those of fis = subsystem(MODEL, OUTPUTS, RULES).\n"
    "\n"
    "  MODEL    a .fis or .txt model file\n"
    "  OUTPUTS  output numbers as MATLAB users write them: \"[1 1 2]\", 1,1,2,\n"
    "           \"1 1 2\", or \"[1;1;2]\" for a column\n"
    "  RULES    rule numbers, in a list of the same shape\n"
    "  -o OUT   write the reduced model to OUT, a .fis or .txt file; without\n"
    "           it the reduced model is printed as a FIS file\n"
    "\n"
    "Example: tsk subsystem plant.fis \"[1 1]\" \"[3 1]\" -o reduced.fis\n";

// The doubled backslashes leave \n in the printed example, for the shell's printf to turn into
// line ends. Its rows fit a model with one output and two inputs: in the first, 0.5 is the state
// and 1 the other input. With --feed that row would be just 0.5.
const char kEvalHelp[] =
    "Usage: tsk eval MODEL [POINTS] [--feed MODEL2]\n"
    "\n"
    "Prints the outputs of MODEL at each row of POINTS, a file of rows of numbers\n"
    "separated by commas or blanks; without POINTS, or when it is -, the rows are\n"
    "read from standard input. Blank lines are skipped. A row holds one value per\n"
    "input, the state inputs (one per output) first; each result row holds one\n"
    "value per output.\n"
    "\n"
    "  --feed MODEL2  evaluate MODEL fed by MODEL2: a row holds the state values\n"
    "                 only; MODEL2 reads them, and its outputs take the place of\n"
    "                 the other inputs of MODEL\n"
    "\n"
    "Example: printf '0.5,1\\n2,3\\n' | tsk eval plant.txt\n";

// run_linearize checks --x against the number of outputs and --u against the inputs left over. In
// the example, one state and one external input make A and B 1 by 1. H may be negative but not 0.
const char kLinearizeHelp[] =
    "Usage: tsk linearize MODEL --x X [--u U] [--step H]\n"
    "\n"
    "Linearizes MODEL at the state X (one value per output, the first inputs) and\n"
    "the external input U (one value for each further input; needed when the\n"
    "model has such inputs). Prints A (a row per output, a column per state),\n"
    "B (a row per output, a column per external input) and y0, the outputs at\n"
    "the point, each under its name.\n"
    "\n"
    "  --x X     state values, as 1,2 or \"[1 2]\"\n"
    "  --u U     external input values, in the same form\n"
    "  --step H  forward differences of step H instead of the closed form\n"
    "\n"
    "Example: tsk linearize plant.txt --x 0.5 --u 1\n";

// Names are split at commas without trimming, so "speed, load" would keep the blank in the second
// name. The example needs a model with exactly two inputs.
const char kListHelp[] =
    "Usage: tsk list MODEL [--precision P] [--inputs NAMES] [--outputs NAMES] [-o FILE]\n"
    "\n"
    "Lists the rules of MODEL as IF-THEN statements, output by output.\n"
    "\n"
    "  --precision P    significant digits of every number, 1 to 17 (default: the\n"
    "                   fewest with which every number reads back exactly)\n"
    "  --inputs NAMES   the names of the inputs, separated by commas\n"
    "                   (default Input1, Input2, ...)\n"
    "  --outputs NAMES  the names of the outputs, likewise (default Output1, ...)\n"
    "  -o FILE          write the listing into FILE instead of standard output\n"
    "\n"
    "Example: tsk list plant.fis --precision 4 --inputs speed,load\n";

// Ten digits are fewer than a double may need: 1/3 becomes 0.3333333333 in a .txt file, and
// converting back to .fis does not restore the rest.
const char kConvertHelp[] =
    "Usage: tsk convert IN OUT\n"
    "\n"
    "Reads the model IN and writes it to OUT; each is a .fis or a .txt file.\n"
    "A .txt file keeps 10 significant digits of every number.\n"
    "\n"
    "Example: tsk convert plant.fis plant.txt\n";

}  // namespace cli
