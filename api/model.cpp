// tskfuzzy::Model: the declared functions put together once, for every
// front end.
#include "api/model.h"

#include <sys/stat.h>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "algorithms/conjunction.h"
#include "algorithms/evaluation_plan.h"
#include "algorithms/selection.h"
#include "algorithms/txt_model.h"
#include "algorithms/utilities.h"
#include "algorithms/whole_file.h"
#include "api/fis_structure.h"
#include "api/fll_fcl.h"
#include "matlab/aux_matlab.h"
#include "matlab/fis_fields.h"
#include "matlab/fis_files.h"
#include "matlab/fis_import.h"
#include "matlab/fis_names.h"
#include "matlab/reports.h"
#include "mex.h"
#include "model/constants.h"

namespace tskfuzzy {

// What a Model holds, kept behind a shared pointer so that several Models can share one. Model's
// methods change parameters or rules by making a new Model, never by editing the System here, so
// the plan built from system and conjunction stays right as long as it is kept. The plan's members
// are mutable because const methods build it on demand.
struct Model::Contents {
  System system;
  Description description;
  Conjunction conjunction = Conjunction::Product;

  // Built at the first evaluation, once, whichever thread asks first (a
  // lock rather than std::call_once, whose thread-local state a MEX file
  // cannot import).
  const EvaluationPlan& plan() const {
    // The acquire load pairs with the release store below: a thread that sees the pointer also
    // sees the finished plan, and takes no lock.
    if (const EvaluationPlan* ready = built.load(std::memory_order_acquire)) return *ready;
    std::lock_guard<std::mutex> hold(building);
    // Two threads can both find built null. The second gets the lock after the first has finished
    // and must find owned set here, or it would replace a plan the first is already using.
    if (!owned) {
      owned = std::make_unique<const EvaluationPlan>(system, conjunction);
      // Published only after the plan is complete. If building it throws, owned and built both
      // stay empty and the next caller tries again.
      built.store(owned.get(), std::memory_order_release);
    }
    return *owned;
  }

 private:
  mutable std::mutex building;
  // The owner of the plan, touched only under the lock; built is a plain pointer to the same
  // object for the path without a lock.
  mutable std::unique_ptr<const EvaluationPlan> owned;
  mutable std::atomic<const EvaluationPlan*> built{nullptr};
};

namespace {

// The declared functions take System& but only read it where they are
// called so here.
System& readable(const System& system) { return const_cast<System&>(system); }

// A report of several lines as one.
std::string one_line(std::string text) {
  // A run of line breaks becomes one space, and breaks at the start vanish: "\n\na\n\nb" gives "a
  // b". A break at the end leaves one space behind, which read_fis trims.
  std::string line;
  for (const char c : text)
    if (c != '\n')
      line += c;
    else if (!line.empty() && line.back() != ' ')
      line += ' ';
  return line;
}

// The plural is made by adding an s, for every number but 1: "0 inputs", "1 input", "3 inputs".
// Only words with such a plural may be passed.
std::string count_of(long long n, const char* what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// An error_number of 0 stands for a failure with no errno behind it, as in the refusals of a
// model's content or of an argument.
[[noreturn]] void raise(ErrorKind kind, const std::string& message, int error_number = 0) {
  throw Error(kind, message, error_number);
}

// The error number is passed as a value, not read from errno here, because building the message
// could change errno. It goes both into the text and into the Error.
[[noreturn]] void raise_file(const std::string& what, const std::string& path, int error) {
  raise(ErrorKind::File, what + " " + path + ": " + std::strerror(error), error);
}

// For index 3 of 3 outputs the message reads "output 3 does not exist: the model has 3 outputs (0
// to 2)". With a count of 0 the range is left out, since it would read "0 to -1".
void check_index(int index, int count, const char* what, const char* of) {
  if (index < 0 || index >= count)
    raise(ErrorKind::Usage, std::string(what) + " " + std::to_string(index) +
                                " does not exist: " + of + " has " + count_of(count, what) +
                                (count > 0 ? " (0 to " + std::to_string(count - 1) + ")" : ""));
}

// An empty string means the plan can be used; otherwise the result is the whole message, which
// opens with the words in which. A model of 2 inputs and 3 outputs gives "the model cannot be
// evaluated: it has 2 inputs, fewer than its 3 outputs". Any status without a case of its own is
// told as a missing membership function.
std::string refusal_of(const EvaluationPlan& plan, const System& system, const char* which) {
  switch (plan.status()) {
    case EvaluationPlan::Status::Ready:
      return "";
    case EvaluationPlan::Status::FewerInputsThanOutputs:
      return std::string(which) + " cannot be evaluated: it has " +
             count_of(system.inputs(), "input") + ", fewer than its " +
             count_of(system.outputs(), "output");
    case EvaluationPlan::Status::TooLarge:
      return std::string(which) + " is too large to evaluate";
    default:
      return std::string(which) +
             " cannot be evaluated: a rule lacks a membership function for an input";
  }
}

// --- Files ---

// The model file at path, open for reading. A device such as /dev/zero never
// ends and a directory holds no model: both are refused before anything is
// read. A FIFO is read, as a file, unless only regular files are taken; it
// is then refused without waiting for a writer, as is a socket.
UniqueFile open_model(const std::string& path, ModelFiles files) {
  const bool regular_only = files == ModelFiles::RegularOnly;
  // Cleared so that a value left by an earlier call is not taken for the reason of this open; if
  // the open fails and sets none, ENOENT is reported.
  errno = 0;
#ifdef _WIN32
  UniqueFile file(std::fopen(path.c_str(), "rb"));
#else
  // Opened without waiting, when only regular files are taken: the open of
  // a FIFO would wait for its writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (regular_only ? O_NONBLOCK : 0));
  // Not waiting was wanted for the open alone. The flag is taken off again so that the reads that
  // follow block as usual.
  if (fd >= 0 && regular_only) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  UniqueFile file(fd >= 0 ? ::fdopen(fd, "rb") : nullptr);
  // fdopen takes over the descriptor only when it succeeds; after a failure it is still ours and
  // would leak.
  if (fd >= 0 && !file) ::close(fd);
#endif
  if (!file) raise_file("cannot open the model", path, errno ? errno : ENOENT);
  struct stat info;
  // Without the file's kind none of the checks below can be made, so the open file is handed on as
  // it is.
  if (fstat(fileno(file.get()), &info) != 0) return file;
  // Opening a directory for reading can succeed on POSIX systems, so it has to be told apart here.
  // This comes before the test for regular files, so a directory gives the same File error in both
  // modes.
  if (S_ISDIR(info.st_mode)) raise_file("cannot read the model", path, EISDIR);
  // With RegularOnly this also catches devices, as a Usage error; the device test below therefore
  // decides only for ModelFiles::Any.
  if (regular_only && !S_ISREG(info.st_mode))
    raise(ErrorKind::Usage, path + ": not a regular file (a FIFO, a device or a socket)");
  bool device = S_ISCHR(info.st_mode);
#ifdef S_ISBLK
  device = device || S_ISBLK(info.st_mode);
#endif
  if (device) raise(ErrorKind::File, "cannot read the model " + path + ": a device, not a file");
  return file;
}

// The bytes of the file at path, at most limit + 1 of them; a regular file
// larger than limit is refused with too_large before it is read.
std::string read_bytes(const std::string& path, std::size_t limit, ModelFiles files,
                       const std::string& too_large) {
  // The size is asked of the open file, not of the path, so it belongs to the very file that is
  // read even if the path is replaced meanwhile.
  UniqueFile file = open_model(path, files);
  struct stat info;
  if (fstat(fileno(file.get()), &info) == 0 && S_ISREG(info.st_mode) &&
      static_cast<unsigned long long>(info.st_size) > limit)
    raise(ErrorKind::Model, too_large);
  std::string bytes;
  std::vector<char> chunk(std::size_t{1} << 16);  // on the heap: the caller's stack may be small
  std::size_t got;
  // A FIFO has no size to check beforehand, so the loop itself stops once more than limit bytes
  // are in. The last chunk is appended whole, so the result can pass limit by up to 65536 bytes; a
  // caller recognises too long an input by size() > limit.
  while (bytes.size() <= limit && (got = std::fread(chunk.data(), 1, chunk.size(), file.get())) > 0)
    bytes.append(chunk.data(), got);
  // fread gives 0 both at the end of the file and on an error; only ferror tells a complete file
  // from one cut short.
  if (std::ferror(file.get())) raise_file("cannot read the model", path, errno ? errno : EIO);
  return bytes;
}

Model read_txt(const std::string& path, ModelFiles files) {
  UniqueFile file = open_model(path, files);
  System system;
  TxtRefusal why;
  if (!read_txt_model(file.get(), system, &why)) {
    // The order of these tests matters: lack of memory or a failed read also stops the parser, and
    // would otherwise be told as a mistake in the model's text.
    if (why.memory) throw std::bad_alloc();
    if (std::ferror(file.get())) raise_file("cannot read the model", path, errno ? errno : EIO);
    // A line of 0 means that the refusal belongs to no single line, and the message then names
    // none.
    raise(ErrorKind::Model, "cannot read the model " + path + ": " +
                                (why.line > 0 ? "line " + std::to_string(why.line) + ": " : "") +
                                why.what);
  }
  // No description is given, so Model's constructor labels the variables and takes the ranges from
  // the system.
  return Model(std::move(system));
}

std::vector<Variable> variables_of(const std::vector<NamedVariable>& named) {
  std::vector<Variable> variables;
  for (const NamedVariable& v : named) variables.push_back(Variable{v.name, Range{v.min, v.max}});
  return variables;
}

// The model of a normalised structure; the import's result is released
// before the Model is made.
Model model_of_import(FisImport imported, std::vector<std::string>* warnings,
                      const std::string& where) {
  // The import's changes are told even when the structure is refused after them.
  if (warnings)
    for (const std::string& line : imported.warnings) warnings->push_back(where + line);
  // An empty fis is how the import says it refused the structure; refusal then holds the reason.
  if (!imported.fis) raise(ErrorKind::Unsupported, imported.refusal);
  // The conjunction travels beside the System, which holds products only.
  if (imported.conjunction == Conjunction::Minimum) fis_as_product(imported.fis.get());
  System system;
  {
    // FIS2System tells its reasons by printing them. The capture turns that text into the Error's
    // message, and the block ends it so that later output is not held back. The message has to be
    // taken while printed still exists.
    ReportCapture printed;
    if (!FIS2System(imported.fis.get(), system)) raise(ErrorKind::Model, printed.printed());
  }
  FisNames names;
  // The names must be copied out before the structure is released two lines below.
  read_fis_names(imported.fis.get(), names);
  imported.fis.reset();
  Description description;
  description.name = names.name;
  // The ranges are the system's; the structure gave both.
  description.inputs = variables_of(names.inputs);
  description.outputs = variables_of(names.outputs);
  // Model's constructor refuses a description with more variables than the system but fills up a
  // shorter one, so surplus names are cut here: 3 names for 2 inputs keep the first 2.
  description.inputs.resize(std::min<std::size_t>(description.inputs.size(), system.inputs()));
  description.outputs.resize(std::min<std::size_t>(description.outputs.size(), system.outputs()));
  // The constructor writes the description's ranges into the system, so they are first set to the
  // system's own and that step changes nothing.
  for (int i = 0; i < static_cast<int>(description.inputs.size()); ++i)
    description.inputs[i].range = Range{system.in_min(i), system.in_max(i)};
  for (int o = 0; o < static_cast<int>(description.outputs.size()); ++o)
    description.outputs[o].range = Range{system.out_min(o), system.out_max(o)};
  // The System was built from a structure turned into products, so a minimum survives only as this
  // argument; without it the model would be evaluated with the product.
  return Model(std::move(system), std::move(description), imported.conjunction);
}

Model read_fis(const std::string& path, std::vector<std::string>* warnings, ModelFiles files) {
  const std::string bytes =
      read_bytes(path, fisfile::kMaxFisFileBytes, files,
                 "cannot read the model " + path + ": the file is larger than 256 MiB");
  std::string error;
  MxArrayPtr fis(fisfile::read_fis_text(bytes, path, fisfile::FisLayout::Host, &error));
  if (!fis) {
    // The parser gives its failures as text only, so lack of memory is known by its wording. A
    // change of that phrase in the parser must be made here too.
    if (error.find("not enough memory") != std::string::npos) throw std::bad_alloc();
    raise(ErrorKind::Model, "cannot read the model " + error);
  }
  try {
    // Errors raised in the import name no file, so the handler below adds the path and keeps the
    // kind. A Model error carries a printed report of several lines, which is first joined into
    // one. Exceptions of other types, such as std::bad_alloc, pass through unchanged.
    return model_of_import(normalize_fis(fis, AndMethods::ProductOrMinimum), warnings, path + ": ");
  } catch (const Error& e) {
    std::string why = e.what();
    if (e.kind() == ErrorKind::Model) {
      why = one_line(why);
      while (!why.empty() && why.back() == ' ') why.pop_back();
    }
    raise(e.kind(), "cannot read the model " + path + ": " + why);
  }
}

// An empty text or a field the structure lacks changes nothing, so a variable without a name keeps
// what the structure already says. index counts the elements of the structure array from 0.
void set_text(mxArray* structure, std::size_t index, const char* field, const std::string& text) {
  const int number = mxGetFieldNumber(structure, field);
  if (number < 0 || text.empty()) return;
  // The new string is made before the old one is touched, so a lack of memory leaves the structure
  // whole.
  mxArray* made = mxCreateString(text.c_str());
  if (!made) throw std::bad_alloc();
  mxArray* old = mxGetFieldByNumber(structure, index, number);
  mxSetFieldByNumber(structure, index, number, made);
  // mxSetFieldByNumber does not free the value it replaces, so the old array is destroyed here.
  // This has to come after the field points to the new one.
  mxDestroyArray(old);
}

void set_names(mxArray* variables, const std::vector<Variable>& named) {
  // Names are matched to variables by position alone, so with a missing array or a different
  // number of elements none is written.
  if (variables == nullptr || mxGetNumberOfElements(variables) != named.size()) return;
  for (std::size_t v = 0; v < named.size(); ++v) set_text(variables, v, "name", named[v].name);
}

// The refusals come before the file is opened, so a model that TXT cannot hold leaves an existing
// file at path as it was.
void write_txt(const Model& model, const std::string& path) {
  const System& system = model.system();
  // The TXT format has no place for the conjunction: its models are products.
  if (model.conjunction() == Conjunction::Minimum)
    raise(ErrorKind::Unsupported,
          "the model's AND method is min, which a TXT model file cannot hold (its models take "
          "the product); nothing written to " +
              path + "; a .fis, .fll or .fcl file holds it");
  // No reader takes a count of 0 rules.
  for (int o = 0; o < system.outputs(); ++o)
    if (system.rules(o) < 1)
      raise(ErrorKind::Unsupported, "output " + std::to_string(o) +
                                        " of the model has no rules, which a TXT model file "
                                        "cannot hold; nothing written to " +
                                        path);
  // Cleared so that, after a failed write, errno is either the reason of this write or 0, which
  // becomes EIO.
  errno = 0;
  if (System2TXT(readable(system), path.c_str())) return;
  // Saved at once, because the test of the system that follows may change errno.
  const int error = errno;
  // System2TXT returns failure both for an incomplete model and for a file it cannot write; asking
  // the system tells the two apart.
  if (!system.test())
    raise(ErrorKind::Model, "the model is incomplete; nothing written to " + path);
  raise_file("cannot write", path, error ? error : EIO);
}

// The FIS structure of the model as the FIS writer takes it.
MxArrayPtr fis_file_structure(const Model& model) {
  // Shared by write_fis and Model::text, so a file and the text of the same model agree. Callers
  // of fis_structure itself do not get this change of aggMethod.
  MxArrayPtr fis = fis_structure(model);
  // The library's outputs are weighted averages: the toolkit's sum.
  set_text(fis.get(), 0, "aggMethod", "sum");
  return fis;
}

void write_fis(const Model& model, const std::string& path) {
  const MxArrayPtr fis = fis_file_structure(model);
  std::string error;
  // The writer gives one string for both kinds of failure. Text that starts with the path and
  // "cannot write the file: " is a File error with errno; all else is a Model error, so this
  // prefix has to match the writer's wording exactly.
  if (!fisfile::write_fis_file(fis.get(), path, &error)) {
    // The writer's errno after a failed write; a refusal is the structure's.
    const bool failed_write = error.rfind(path + ": cannot write the file: ", 0) == 0;
    if (failed_write) raise(ErrorKind::File, error, errno ? errno : EIO);
    raise(ErrorKind::Model, error);
  }
}

// The words of the refusal of a file name of no model format.
constexpr char kModelFileNames[] = ": a model file name ends in .fis, .txt, .fll or .fcl";

// The text of an FLL or FCL file, of at most 64 MiB (a model of a million
// rules takes less).
constexpr std::size_t kMaxLanguageBytes = std::size_t{64} << 20;

std::string read_language(const std::string& path, ModelFiles files) {
  const std::string too_large = path + ": larger than the 64 MiB an FLL or FCL file may have";
  std::string text = read_bytes(path, kMaxLanguageBytes, files, too_large);
  // read_bytes refuses by size only a regular file. A FIFO, or a file that grew while being read,
  // shows its excess only in the length of what came back.
  if (text.size() > kMaxLanguageBytes) raise(ErrorKind::Model, too_large);
  return text;
}

void write_text(const std::string& text, const std::string& path) {
  const FileWrite done = write_whole_file(path.c_str(), text, FileMode::Text);
  if (!done.written) raise_file("cannot write", path, done.error ? done.error : EIO);
}

}  // namespace

// --- Model ---

Model::Model() : Model(System()) {}

// Puts the system and its description in agreement. A description may cover fewer variables than
// the system but not more: with 3 inputs and 1 described, the first range comes from the
// description, the other two from the system, and all three are then labelled. Ranges given in the
// description win over the system's.
Model::Model(System system, Description description, Conjunction conjunction) {
  if (description.inputs.size() > static_cast<std::size_t>(system.inputs()) ||
      description.outputs.size() > static_cast<std::size_t>(system.outputs()))
    raise(ErrorKind::Usage,
          "the description names " +
              count_of(static_cast<long long>(description.inputs.size()), "input") + " and " +
              count_of(static_cast<long long>(description.outputs.size()), "output") +
              "; the system has " + count_of(system.inputs(), "input") + " and " +
              count_of(system.outputs(), "output"));
  auto contents = std::make_shared<Contents>();
  // The ranges the description gives are the system's from here on.
  std::vector<double> mins, maxs;
  // The setters take the ranges of all inputs in one array, so the vectors are filled for every
  // input, with the system's own value where the description is silent.
  for (int i = 0; i < system.inputs(); ++i) {
    const bool given = static_cast<std::size_t>(i) < description.inputs.size();
    mins.push_back(given ? description.inputs[i].range.min : system.in_min(i));
    maxs.push_back(given ? description.inputs[i].range.max : system.in_max(i));
  }
  // A system without inputs has no array to pass; data() of an empty vector may be null.
  if (!mins.empty()) system.in_min(mins.data()), system.in_max(maxs.data());
  mins.clear(), maxs.clear();
  for (int o = 0; o < system.outputs(); ++o) {
    const bool given = static_cast<std::size_t>(o) < description.outputs.size();
    mins.push_back(given ? description.outputs[o].range.min : system.out_min(o));
    maxs.push_back(given ? description.outputs[o].range.max : system.out_max(o));
  }
  if (!mins.empty()) system.out_min(mins.data()), system.out_max(maxs.data());
  description.inputs.resize(static_cast<std::size_t>(system.inputs()));
  description.outputs.resize(static_cast<std::size_t>(system.outputs()));
  // Read back from the system rather than kept as given, so that description() and system() cannot
  // tell different ranges.
  for (int i = 0; i < system.inputs(); ++i)
    description.inputs[i].range = Range{system.in_min(i), system.in_max(i)};
  for (int o = 0; o < system.outputs(); ++o)
    description.outputs[o].range = Range{system.out_min(o), system.out_max(o)};
  // subsystem and with_parameters pass on the description of another model. Its flags are cleared
  // so that the labels are worked out for this system.
  for (Variable& v : description.inputs) v.labelled = false;
  for (Variable& v : description.outputs) v.labelled = false;
  label_variables(description.inputs, U_FISInput);
  label_variables(description.outputs, U_FISOutput);
  contents->system = std::move(system);
  contents->description = std::move(description);
  contents->conjunction = conjunction;
  // Set last, when the contents are complete. From here on they are held as const, and the plan,
  // not yet built, will see the final system.
  contents_ = std::move(contents);
}

Model Model::read(const std::string& path, std::vector<std::string>* warnings) {
  return read(path, warnings, ModelFiles::Any);
}

// The format is chosen by the file's name alone, never by its content. A TXT file gives no
// warnings; the other three readers may add some.
Model Model::read(const std::string& path, std::vector<std::string>* warnings, ModelFiles files) {
  switch (model_format(path)) {
    case ModelFormat::Fis:
      return read_fis(path, warnings, files);
    case ModelFormat::Txt:
      return read_txt(path, files);
    case ModelFormat::Fll:
      return read_fll(read_language(path, files), path, warnings);
    case ModelFormat::Fcl:
      return read_fcl(read_language(path, files), path, warnings);
    default:
      raise(ErrorKind::Usage, path + kModelFileNames);
  }
}

// The FLL and FCL texts are made in full before write_text is entered, so a model those formats
// cannot hold raises its error with the file untouched.
void Model::write(const std::string& path) const {
  switch (model_format(path)) {
    case ModelFormat::Fis:
      return write_fis(*this, path);
    case ModelFormat::Txt:
      return write_txt(*this, path);
    case ModelFormat::Fll:
      return write_text(fll_text(*this), path);
    case ModelFormat::Fcl:
      return write_text(fcl_text(*this), path);
    default:
      raise(ErrorKind::Usage, path + kModelFileNames);
  }
}

// Only FIS and TXT are served here; FLL and FCL end in the Usage error, their texts coming from
// fll_text and fcl_text.
std::string Model::text(ModelFormat format) const {
  std::string text, error;
  switch (format) {
    case ModelFormat::Fis:
      if (!fisfile::fis_file_text(fis_file_structure(*this).get(), &text, &error))
        raise(ErrorKind::Model, error);
      return text;
    case ModelFormat::Txt:
      if (conjunction() == Conjunction::Minimum)
        raise(ErrorKind::Unsupported,
              "the model's AND method is min, which a TXT model file cannot hold");
      if (!txt_model_text(system(), text))
        raise(ErrorKind::Model,
              "the model is incomplete or has an output without rules, which "
              "a TXT model file cannot hold");
      return text;
    default:
      raise(ErrorKind::Usage, "a model's text is a FIS or a TXT file's");
  }
}

System Model::take_system() {
  // Moved, not copied, so that this Model no longer counts as a holder: a use_count of 1 then
  // means that held is the last one. If a second Model shares the contents, the count is 2 and the
  // system is copied.
  std::shared_ptr<const Contents> held = std::move(contents_);
  // This Model gets the contents of an empty one, because its methods read contents_ without
  // testing it and would otherwise meet a null pointer.
  contents_ = Model().contents_;
  // The only holder may take the system: nobody else reads it.
  if (held.use_count() == 1) return std::move(const_cast<Contents&>(*held).system);
  return held->system;
}

int Model::inputs() const { return contents_->system.inputs(); }
int Model::outputs() const { return contents_->system.outputs(); }
int Model::rules(int output) const {
  check_index(output, outputs(), "output", "the model");
  return contents_->system.rule_count(output);
}
const System& Model::system() const { return contents_->system; }
const Description& Model::description() const { return contents_->description; }
Conjunction Model::conjunction() const { return contents_->conjunction; }

// --- The selection ---

Model Model::subsystem(const std::vector<RulePick>& picks, Reduced form) const {
  // The picks count as two rows of equal length, one of outputs and one of rules: 5 picks are
  // checked as 1 by 5 and 1 by 5.
  const SelectionCheck shape = check_selection_shape(1, picks.size(), 1, picks.size());
  if (!shape.accepted)
    raise(ErrorKind::Selection,
          shape.note.empty() ? shape.report : shape.note + "\n" + shape.report);
  std::vector<int> kept_outputs, kept_rules;
  kept_outputs.reserve(picks.size());
  kept_rules.reserve(picks.size());
  for (const RulePick& pick : picks) {
    kept_outputs.push_back(pick.output);
    kept_rules.push_back(pick.rule);
  }
  System reduced;
  // An index that names no rule would make the model print "Rule limit
  // exceeded.": such a selection is refused with the report at once.
  bool named = true;
  // The tests run from left to right, so rule_count is asked only for an output that exists. After
  // the first bad pick the remaining ones are skipped.
  for (const RulePick& pick : picks)
    named = named && pick.output >= 0 && pick.output < outputs() && pick.rule >= 0 &&
            pick.rule < system().rule_count(pick.output);
  if (!named) raise(ErrorKind::Selection, rule_count_report());
  // The two lists run in parallel: entry k of both together names pick k.
  const SelectionCheck kept = select_rules(readable(system()), kept_outputs, kept_rules, reduced);
  if (!kept.accepted) raise(ErrorKind::Selection, kept.report);
  // Declared: the MEX function's names and ranges, System's defaults.
  if (form == Reduced::Declared) return Model(std::move(reduced), {}, conjunction());
  // The reduced System does not know the AND method, so it is passed on in both forms; left out, a
  // model of minimums would lose it.
  return Model(std::move(reduced), description(), conjunction());
}

// --- Evaluation ---

std::size_t Model::point_width(const EvaluateOptions& options) const {
  // The distance between points in x. A model of 4 inputs and 2 outputs takes 4 values a point
  // alone, but 2 when fed, the other 2 coming from the feeder.
  return static_cast<std::size_t>(options.feeder ? outputs() : inputs());
}

namespace {

// The one feeder rule. A model fed by a feeder reads outputs() state values;
// the feeder's inputs are those states, and the model's inputs the states
// then the feeder's outputs. The feeder needs no state/external layout of
// its own: with more outputs than inputs it is evaluated in series, by the
// library's two-model Evaluate.
void check_feeder(const Model& model, const Model& feeder) {
  // For example, a model of 3 inputs and 2 outputs needs a feeder of 2 inputs and 1 output: 2
  // states plus 1 fed value make its 3 inputs.
  const int m = model.outputs();
  if (feeder.inputs() != m)
    raise(ErrorKind::Evaluation, "the feeder cannot feed the model: it must have as many inputs (" +
                                     std::to_string(feeder.inputs()) +
                                     ") as the model has outputs (" + std::to_string(m) + ")");
  if (model.inputs() != m + feeder.outputs())
    raise(ErrorKind::Evaluation,
          "the feeder cannot feed the model: the model must have as many "
          "inputs (" +
              std::to_string(model.inputs()) + ") as its own outputs (" + std::to_string(m) +
              ") and the feeder's (" + std::to_string(feeder.outputs()) + ") together");
}

}  // namespace

int Model::evaluate(const double* x, double* y, const EvaluateOptions& options) const {
  int flag = 1;
  evaluate(x, y, 1, options, &flag);
  return flag;
}

// x holds the points one after another, point_width values each, and y gets outputs() values for
// each. Refusals of the model or feeder come before anything is written, even for 0 points. flags
// may be null; when given it needs one place per point.
void Model::evaluate(const double* x, double* y, std::size_t points, const EvaluateOptions& options,
                     int* flags) const {
  const EvaluationPlan& plan = contents_->plan();
  const std::string refusal = refusal_of(plan, system(), "the model");
  if (!refusal.empty()) raise(ErrorKind::Evaluation, refusal);
  const Model* feeder = options.feeder;
  // The feeder's plan lives in the feeder's own contents, so it too is built once and used again
  // by later calls.
  const EvaluationPlan* fed = feeder ? &feeder->contents_->plan() : nullptr;
  if (feeder) {
    check_feeder(*this, *feeder);
    // A feeder is evaluated as a whole: its own layout does not matter.
    if (fed->status() != EvaluationPlan::Status::FewerInputsThanOutputs) {
      // A feeder with fewer inputs than outputs passes this test, but its plan is not ready, so
      // planned becomes false and the points go through evaluate_fed_system.
      const std::string why = refusal_of(*fed, feeder->system(), "the feeder");
      if (!why.empty()) raise(ErrorKind::Evaluation, why);
    }
  }
  // The plan evaluates either conjunction alone, and products when fed;
  // anything else goes point by point.
  const bool planned =
      plan.ready() && (!feeder || (fed->ready() && conjunction() == Conjunction::Product &&
                                   feeder->conjunction() == Conjunction::Product));
  if (planned) {
    EvaluationPlan::BatchOptions batch;
    batch.threads = options.threads;
    batch.exp = options.fast ? EvaluationPlan::Exp::Fast : EvaluationPlan::Exp::Exact;
    // The batch forms receive flags here; the one-point forms return theirs instead, which is why
    // flags[0] is set after the call for them.
    batch.flags = flags;
    // One point takes the plan's one-point form, the same numbers without a
    // pass of the batch's lanes: a simulation evaluates one point a step.
    const bool one = points == 1 && !options.fast;
    // No points counts as success and leaves y alone. A single point with fast still takes the
    // batch form, because the choice of exp is passed only through batch.
    const int done = points == 0     ? 1
                     : one && feeder ? plan.evaluate_fed(*fed, x, y)
                     : one           ? plan.evaluate(x, y)
                     : feeder        ? plan.evaluate_fed(*fed, x, y, points, batch)
                                     : plan.evaluate(x, y, points, batch);
    if (done == 0) raise(ErrorKind::Evaluation, "the model cannot be evaluated");
    if (one && flags) flags[0] = done;
    return;
  }
  // Here threads and fast have no effect. Point p starts at p * width in x and p * m in y: with 4
  // inputs, 2 outputs and a feeder, point 3 starts at 6 in both; without a feeder it starts at 12
  // in x.
  const std::size_t width = point_width(options);
  const std::size_t m = static_cast<std::size_t>(outputs());
  for (std::size_t p = 0; p < points; ++p) {
    const int flag = feeder ? evaluate_fed_system(x + p * width, y + p * m, system(), conjunction(),
                                                  feeder->system(), feeder->conjunction())
                            : evaluate_system(x + p * width, y + p * m, system(), conjunction());
    // Raised in the middle of the loop: results of the points before p are already in y and flags.
    if (flag == 0) raise(ErrorKind::Evaluation, "the model cannot be evaluated");
    if (flags) flags[p] = flag;
  }
}

// --- Linearization, firing ---

Linearization Model::linearize(const double* x, const double* u) const {
  return linearize(x, u, LinearizeOptions{});
}

Linearization Model::linearize(const double* x, const double* u,
                               const LinearizeOptions& options) const {
  // This also refuses a model with fewer inputs than outputs, so externals below cannot be
  // negative.
  const std::string refusal = refusal_of(contents_->plan(), system(), "the model");
  if (!refusal.empty()) raise(ErrorKind::Evaluation, refusal);
  Linearization result;
  // The first outputs() inputs are the states and the rest are external: 5 inputs and 2 outputs
  // give 2 states and 3 externals, so A is 2 by 2 and B is 2 by 3.
  result.states = outputs();
  result.externals = inputs() - outputs();
  const std::size_t m = static_cast<std::size_t>(result.states);
  const std::size_t q = static_cast<std::size_t>(result.externals);
  const double none = 0.0;
  if (!u) {
    if (q > 0)
      raise(ErrorKind::Usage,
            "u must hold " + count_of(result.externals, "value") + ", one per external input");
    // With no external inputs a null u is allowed; it is replaced by a valid address, so the calls
    // below get no null pointer.
    u = &none;
  }
  if (options.method == Linearizer::Differences) {
    const double h = options.step;
    if (!std::isfinite(h) || h == 0.0) raise(ErrorKind::Usage, "the step must be finite and not 0");
    for (std::size_t k = 0; k < m + q; ++k) {
      const double v = k < m ? x[k] : u[k - m];
      // A step lost in rounding would give a difference of 0 whatever the model does. At 1e16 a
      // step of 1 is refused, since the sum rounds back to 1e16. The sign of the step is free.
      if (v + h == v) raise(ErrorKind::Usage, "the step is too small to change the point");
    }
  }
  result.A.assign(m * m, 0.0);
  result.B.assign(m * q, 0.0);
  result.y0.assign(m, 0.0);
  std::vector<double*> a_rows(m), b_rows(m);
  for (std::size_t k = 0; k < m; ++k) {
    // Both matrices are stored row by row in one block, and the library gets a pointer to each
    // row: with 2 states and 3 externals, row 1 of B starts at element 3. The vectors must not be
    // resized while these pointers are in use.
    a_rows[k] = result.A.data() + k * m;
    b_rows[k] = result.B.data() + k * q;
  }
  const System& model = system();
  double* y0 = result.y0.data();
  int done = 0;
  switch (options.method) {
    case Linearizer::OnePass: {
      // Through the plan's tables, of the model's conjunction: the same numbers.
      const EvaluationPlan& plan = contents_->plan();
      done = plan.ready() ? plan.linearize(x, u, a_rows.data(), b_rows.data(), y0)
                          : linearize_system_one_pass(model, x, u, a_rows.data(), b_rows.data(), y0,
                                                      conjunction());
      break;
    }
    case Linearizer::Declared:
      done = linearize_system(model, x, u, a_rows.data(), b_rows.data(), y0, conjunction());
      break;
    case Linearizer::Differences:
      done = linearize_by_differences(model, x, u, a_rows.data(), b_rows.data(), options.step, y0,
                                      conjunction());
      // Only for differences is a result of 0 an error; for the other two methods it goes to the
      // caller as in_range being false.
      if (!done)
        raise(ErrorKind::Evaluation,
              "the model's outputs are infinite or at least 2^53 in magnitude at the point or a "
              "step away from it");
      break;
  }
  result.in_range = done != 0;
  return result;
}

Firing Model::firing(int output, const double* x) const {
  check_index(output, outputs(), "output", "the model");
  const int n = inputs();
  const int count = system().rule_count(output);
  Firing result;
  // One degree for each rule and n derivatives for each rule, rule after rule: with 3 inputs, the
  // gradient of rule 2 starts at element 6. The evaluation plan is not used, so a model with fewer
  // inputs than outputs can be asked too. rule_activation returns 0 for success, unlike the
  // evaluation calls above.
  result.degrees.assign(static_cast<std::size_t>(count), 0.0);
  result.gradients.assign(static_cast<std::size_t>(count) * n, 0.0);
  for (int r = 0; r < count; ++r)
    if (rule_activation(system(), output, r, x, &result.degrees[r],
                        result.gradients.data() + static_cast<std::size_t>(r) * n,
                        conjunction()) != 0)
      raise(ErrorKind::Evaluation, "rule " + std::to_string(r) + " of output " +
                                       std::to_string(output) +
                                       " cannot be evaluated: it lacks a membership function "
                                       "for an input");
  return result;
}

bool Model::no_rule_fires(int output, const double* x, const EvaluateOptions& options) const {
  check_index(output, outputs(), "output", "the model");
  // Declared outside the block because x is pointed into it and read after the block ends.
  std::vector<double> fed;
  if (options.feeder) {
    // The states, then the feeder's outputs at them.
    const Model& feeder = *options.feeder;
    check_feeder(*this, feeder);
    // During the loop x still points to the caller's states, which are exactly the feeder's
    // inputs, as check_feeder has made sure.
    fed.assign(x, x + outputs());
    // Each output of the feeder as a whole, whatever its own layout: the
    // weighted average of its rules' consequents (constant first), 0 where
    // none fires.
    for (int k = 0; k < feeder.outputs(); ++k) {
      const std::vector<double> degrees = feeder.firing(k, x).degrees;
      double num = 0.0, weight = 0.0;
      for (int r = 0; r < static_cast<int>(degrees.size()); ++r) {
        const std::vector<double> c = feeder.parameters(Parameters::Consequents, {k, r});
        // With c = {1, 2, 3} and states 4 and 5, z is 1 + 8 + 15 = 24. If that rule fires at 0.25
        // and another with z = 6 at 0.5, the output is (6 + 3) / 0.75 = 12.
        double z = c[0];
        for (int i = 0; i < feeder.inputs(); ++i) z += c[i + 1] * x[i];
        num += degrees[r] * z;
        weight += degrees[r];
      }
      fed.push_back(weight != 0.0 ? num / weight : 0.0);
    }
    // Taken only after the last push_back, since growing the vector can move its data, and the
    // loop still needs the old x.
    x = fed.data();
  }
  const Firing firing = this->firing(output, x);
  // The comparison with 0 is exact, so a degree as small as 1e-300 still counts as firing. An
  // output without rules gives true.
  return std::all_of(firing.degrees.begin(), firing.degrees.end(),
                     [](double degree) { return degree == 0.0; });
}

// --- Parameters ---

namespace {

// A null rule asks for the whole model, otherwise for that one rule; parameters_of and
// with_parameters_of follow the same convention.
int parameter_count(System& model, Parameters kind, const RulePick* rule) {
  if (kind == Parameters::Antecedents)
    return rule ? NumbersOfAntecedentsData(model, rule->output, rule->rule)
                : NumbersOfAntecedentsData(model);
  return rule ? NumbersOfConsequentsData(model, rule->output, rule->rule)
              : NumbersOfConsequentsData(model);
}

void check_rule(const Model& model, RulePick rule) {
  // The output is checked first, because the number of rules can be asked only of an output that
  // exists.
  check_index(rule.output, model.outputs(), "output", "the model");
  check_index(rule.rule, model.rules(rule.output), "rule", "that output");
}

std::vector<double> parameters_of(const Model& m, Parameters kind, const RulePick* rule) {
  System& model = readable(m.system());
  const int count = parameter_count(model, kind, rule);
  std::vector<double> values(static_cast<std::size_t>(std::max(count, 0)));
  int done;
  if (kind == Parameters::Antecedents)
    done = rule ? getAntecedents(model, values.data(), rule->output, rule->rule)
                : getAntecedents(model, values.data());
  else
    done = rule ? getConsequents(model, values.data(), rule->output, rule->rule)
                : getConsequents(model, values.data());
  // A failure counts only when there was something to read: a model without parameters of this
  // kind gives an empty vector, not an error.
  if (!done && count > 0)
    raise(ErrorKind::Evaluation,
          "the parameters cannot be read: a rule lacks a membership "
          "function for an input");
  return values;
}

Model with_parameters_of(const Model& m, Parameters kind, const RulePick* rule,
                         const std::vector<double>& values) {
  // The change is made in a copy, so the given Model and all that share its contents keep their
  // values. The result is a Model of its own, whose plan is built anew at its first evaluation.
  System model = m.system();
  const int count = parameter_count(model, kind, rule);
  // The count is the one parameters_of uses, so a vector read for the same kind and rule has the
  // right length. Any other length is refused before a value is written.
  if (values.size() != static_cast<std::size_t>(std::max(count, 0)))
    raise(ErrorKind::Usage,
          "expected " + count_of(count, "parameter") + ", given " + std::to_string(values.size()));
  int done;
  if (kind == Parameters::Antecedents)
    done = rule ? setAntecedents(model, values.data(), rule->output, rule->rule)
                : setAntecedents(model, values.data());
  else
    done = rule ? setConsequents(model, values.data(), rule->output, rule->rule)
                : setConsequents(model, values.data());
  if (!done && count > 0)
    raise(ErrorKind::Model, "the parameters cannot be written into this model");
  return Model(std::move(model), m.description(), m.conjunction());
}

}  // namespace

std::vector<double> Model::parameters(Parameters kind) const {
  return parameters_of(*this, kind, nullptr);
}

std::vector<double> Model::parameters(Parameters kind, RulePick rule) const {
  check_rule(*this, rule);
  return parameters_of(*this, kind, &rule);
}

Model Model::with_parameters(Parameters kind, const std::vector<double>& values) const {
  return with_parameters_of(*this, kind, nullptr, values);
}

Model Model::with_parameters(Parameters kind, RulePick rule,
                             const std::vector<double>& values) const {
  check_rule(*this, rule);
  return with_parameters_of(*this, kind, &rule, values);
}

// --- The listing ---

std::string Model::listing(int precision) const {
  if (precision < 0 || precision > 17)
    raise(ErrorKind::Usage, "the precision must be 0 (shortest exact) or from 1 to 17 digits");
  // These are borrowed pointers to the names in the description, valid because this Model holds
  // its contents during the call. The first list is for inputs, the second for outputs.
  std::vector<const char*> names[2];
  for (const Variable& v : description().inputs) names[0].push_back(v.name.c_str());
  for (const Variable& v : description().outputs) names[1].push_back(v.name.c_str());
  std::string text;
  // Without variables a null pointer is passed instead of the address of an empty list.
  if (!list_system_text(text, system(), names[0].empty() ? nullptr : names[0].data(),
                        names[1].empty() ? nullptr : names[1].data(), precision))
    raise(ErrorKind::Model,
          "the model's rules cannot be listed: a rule lacks a membership "
          "function for an input");
  return text;
}

// Gives a copy in which an input that a rule leaves untested (NOMF) has the constant function 1. A
// factor of 1 leaves a product as it was, and a minimum too as long as the other degrees do not
// exceed 1. The ranges, names and AND method stay.
Model untested_as_constant(const Model& model) {
  System system = model.system();
  std::unique_ptr<Membership> one(createMF(CONSTMF));
  if (!one) throw std::bad_alloc();
  one->edit(0, 1.0);
  for (int o = 0; o < system.outputs(); ++o)
    for (int r = 0; r < system.rules(o); ++r) {
      Rule* rule = system.read_Rule(r, o);
      for (int i = 0; rule != nullptr && i < system.inputs(); ++i) {
        // An empty slot, where there is no function at all, is left empty and is not taken for an
        // untested input.
        const Membership* mf = static_cast<const Rule*>(rule)->read_function(i);
        // The slot must first become a CONSTMF before the value 1 can be written into it; if that
        // change fails, nothing is written.
        if (mf != nullptr && mf->type() == NOMF && rule->change_function(CONSTMF, i))
          rule->write_function(*one, i);
      }
    }
  return Model(std::move(system), model.description(), model.conjunction());
}

std::string write_warning(const Model& model, const std::string& path) {
  // An empty string means there is nothing to warn of, which holds for every format but TXT.
  if (model_format(path) != ModelFormat::Txt) return "";
  return txt_precision_warning(model.system(), path);
}

// --- FIS structures ---

Model model_of_fis(const mxArray* fis, std::vector<std::string>* warnings) {
  return model_of_import(normalize_fis(fis, AndMethods::ProductOrMinimum), warnings, "");
}

Model model_of_fis(MxArrayPtr fis, std::vector<std::string>* warnings) {
  return model_of_import(normalize_fis(fis, AndMethods::ProductOrMinimum), warnings, "");
}

MxArrayPtr fis_structure(const Model& model) {
  System system = model.system();
  MxArrayPtr fis = create_fis_structure();
  if (!fis) throw std::bad_alloc();
  {
    // As in model_of_import, the conversion prints its reasons; they are captured for the message,
    // and only for the length of this block.
    ReportCapture printed;
    if (!System2FIS(system, fis.get()))
      raise(ErrorKind::Model, "the model cannot be written as a FIS structure: " + printed.text());
  }
  const Description& d = model.description();
  // Written after System2FIS, which is given the System alone and so cannot know these names.
  set_text(fis.get(), 0, "name", d.name);
  set_names(mxGetField(fis.get(), 0, "input"), d.inputs);
  set_names(mxGetField(fis.get(), 0, "output"), d.outputs);
  // The System says nothing of a minimum, so it must be set here; otherwise the structure would
  // not carry the model's AND method.
  if (model.conjunction() == Conjunction::Minimum) set_text(fis.get(), 0, "andMethod", "min");
  return fis;
}

}  // namespace tskfuzzy
