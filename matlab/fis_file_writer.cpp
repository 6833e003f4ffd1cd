// The FIS file writer (writefis): writes a FIS structure as a FIS file in the text format the
// fuzzy toolboxes read.
//
// A structure that lacks what the file needs is refused with what is wrong,
// and nothing is written. The file is replaced whole (write_whole_file), its
// text written in pieces as it is made, so a failed write or a refusal never
// leaves a damaged file behind. Bytes are written as they are (LF line
// ends on every system). Every real is written in the shortest form that
// reads back to the same double; whole numbers (counts, rule indices) as
// integers.
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "../algorithms/whole_file.h"
#include "fis_files.h"
#include "mex.h"

namespace fisfile {
namespace {

struct Refused {
  std::string what;
};

[[noreturn]] void refuse(std::string what) { throw Refused{std::move(what)}; }

std::string real(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Inf" : "-Inf";
  char buffer[32];
  for (int precision = 15; precision <= 17; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
    if (std::strtod(buffer, nullptr) == value) break;
  }
  return buffer;
}

bool whole(double value) {
  return std::trunc(value) == value && value >= INT_MIN && value <= INT_MAX;
}

// The text being made: counted only, kept whole, or handed on in pieces of
// about kPiece bytes as it grows.
class Text {
 public:
  struct Stopped {};  // a piece could not be written

  enum class Keep { Count, Whole };
  explicit Text(Keep keep) : keep_(keep == Keep::Whole) {}
  explicit Text(const WritePiece& write) : keep_(true), write_(&write) {}

  Text& operator+=(const std::string& more) {
    size_ += more.size();
    // Beyond what readfis reads the text is only counted: it is refused.
    if (write_ && size_ > kMaxFisFileBytes) keep_ = false;
    if (keep_) bytes_ += more;
    if (write_ && bytes_.size() >= kPiece) flush();
    return *this;
  }
  // All of it so far: the whole text when kept, the count otherwise.
  size_t size() const { return size_; }
  std::string& bytes() { return bytes_; }
  // Writes what is left of a text made in pieces.
  void flush() {
    if (keep_ && !bytes_.empty() && !(*write_)(bytes_.data(), bytes_.size())) throw Stopped{};
    bytes_.clear();
  }

 private:
  static constexpr size_t kPiece = size_t{1} << 20;
  bool keep_;
  const WritePiece* write_ = nullptr;
  size_t size_ = 0;
  std::string bytes_;
};

// One structure element and the path that names it in reports.
struct Element {
  const mxArray* array;
  mwIndex index;
  std::string path;  // "input(2).", or "" for the top level

  const mxArray* field(const char* name) const {
    if (mxGetFieldNumber(array, name) < 0) refuse(path + name + " is missing");
    return mxGetField(array, index, name);  // null: an empty field
  }

  std::string text(const char* name) const {
    const mxArray* a = field(name);
    if (a && !mxIsChar(a)) refuse(path + name + " must be text");
    std::string buffer(mxGetNumberOfElements(a) + 1, '\0');
    if (a) mxGetString(a, &buffer[0], buffer.size());
    buffer.pop_back();
    for (char c : buffer)
      if (c == '\'' || (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f)
        refuse(path + name + " holds a quote or a control character, which a FIS file cannot hold");
    return buffer;
  }

  std::vector<double> reals(const char* name) const {
    const mxArray* a = field(name);
    if (a && (!mxIsDouble(a) || mxIsComplex(a) || mxIsSparse(a)))
      refuse(path + name + " must be real doubles, full (not sparse)");
    const double* pr = mxGetPr(a);
    return std::vector<double>(pr, pr + mxGetNumberOfElements(a));
  }

  double scalar(const char* name) const {
    const std::vector<double> values = reals(name);
    if (values.size() != 1) refuse(path + name + " must be one real double");
    return values[0];
  }

  // Rule indices: one whole number in int range per variable.
  std::string indices(const char* name, size_t n, const char* per, const char* count) const {
    const std::vector<double> values = reals(name);
    bool fits = values.size() == n;
    for (double v : values) fits = fits && whole(v);
    if (!fits)
      refuse(path + name + " must hold one whole number per " + per + " (" + count + "=" +
             std::to_string(n) + ")");
    std::string out;
    for (double v : values) out += (out.empty() ? "" : " ") + std::to_string(static_cast<int>(v));
    return out;
  }

  // A structure array (or an empty value): its elements.
  struct List {
    const mxArray* array;
    size_t count;
    std::string path;  // "input(2).mf", named in the elements' paths

    size_t size() const { return count; }
    // Element i, made when it is needed: a list may have a million of them.
    Element operator[](size_t i) const {
      // mwIndex is unsigned in some hosts and signed in others (Octave).
      return {array, static_cast<mwIndex>(i), path + "(" + std::to_string(i + 1) + ")."};
    }
  };
  List elements(const char* name) const {
    const mxArray* a = field(name);
    if (a && !mxIsStruct(a) && !mxIsEmpty(a)) refuse(path + name + " must be a structure array");
    return {a, mxIsStruct(a) ? mxGetNumberOfElements(a) : 0, path + name};
  }
};

void variable(Text& out, const Element& v, const std::string& section) {
  const std::vector<double> range = v.reals("range");
  if (range.size() != 2) refuse(v.path + "range must be two real doubles");
  const Element::List mfs = v.elements("mf");
  out += "\n[" + section + "]\n";
  out += "Name='" + v.text("name") + "'\n";
  out += "Range=[" + real(range[0]) + " " + real(range[1]) + "]\n";
  out += "NumMFs=" + std::to_string(mfs.size()) + "\n";
  for (size_t k = 0; k < mfs.size(); ++k) {
    const Element mf = mfs[k];
    std::string params;
    for (double p : mf.reals("params")) params += (params.empty() ? "" : " ") + real(p);
    out += "MF" + std::to_string(k + 1) + "='" + mf.text("name") + "':'" + mf.text("type") + "',[" +
           params + "]\n";
  }
}

void fis_text(const mxArray* fis, Text& out) {
  if (!mxIsStruct(fis) || mxGetNumberOfElements(fis) != 1)
    refuse("the first argument must be a 1-by-1 FIS structure");
  const Element top{fis, 0, ""};
  const Element::List inputs = top.elements("input");
  const Element::List outputs = top.elements("output");
  const Element::List rules = top.elements("rule");

  out += "[System]\n";
  out += "Name='" + top.text("name") + "'\n";
  out += "Type='" + top.text("type") + "'\n";
  out += "Version=2.0\n";
  out += "NumInputs=" + std::to_string(inputs.size()) + "\n";
  out += "NumOutputs=" + std::to_string(outputs.size()) + "\n";
  out += "NumRules=" + std::to_string(rules.size()) + "\n";
  out += "AndMethod='" + top.text("andMethod") + "'\n";
  out += "OrMethod='" + top.text("orMethod") + "'\n";
  out += "ImpMethod='" + top.text("impMethod") + "'\n";
  out += "AggMethod='" + top.text("aggMethod") + "'\n";
  out += "DefuzzMethod='" + top.text("defuzzMethod") + "'\n";
  for (size_t i = 0; i < inputs.size(); ++i)
    variable(out, inputs[i], "Input" + std::to_string(i + 1));
  for (size_t o = 0; o < outputs.size(); ++o)
    variable(out, outputs[o], "Output" + std::to_string(o + 1));
  out += "\n[Rules]\n";
  for (size_t k = 0; k < rules.size(); ++k) {
    const Element r = rules[k];
    // readfis refuses a negative consequent (a NOT of the output), so no file holds one.
    for (double c : r.reals("consequent"))
      if (c < 0) refuse(r.path + "consequent holds a negative index, which readfis refuses");
    out += r.indices("antecedent", inputs.size(), "input", "NumInputs") + ", " +
           r.indices("consequent", outputs.size(), "output", "NumOutputs") + " (" +
           real(r.scalar("weight")) + ") : " + real(r.scalar("connection")) + "\n";
  }
}

// What readfis would refuse is not written.
void check_size(const Text& text) {
  if (text.size() > kMaxFisFileBytes)
    refuse("the FIS file would be larger than 256 MiB, which readfis does not read");
}

}  // namespace

bool fis_file_text(const mxArray* fis, std::string* text, std::string* error) {
  try {
    Text made(Text::Keep::Whole);
    fis_text(fis, made);
    check_size(made);
    *text = std::move(made.bytes());
    return true;
  } catch (const Refused& r) {
    *error = r.what;
  } catch (const std::bad_alloc&) {
    *error = "not enough memory for the text of the FIS file";
  }
  text->clear();
  return false;
}

// The text is written in pieces as it is made, so that the structure and its
// whole text are never held at once. A refusal found on the way gives the
// write up, the target left as it was; a write that fails first is reported
// as such only for a structure that passes every check, as when the whole text
// is made before the file is touched.
bool write_fis_file(const mxArray* fis, const std::string& name, std::string* error) {
  bool refused = false;
  const auto refuses = [&](auto&& make) {
    try {
      make();
      return false;
    } catch (const Refused& r) {
      *error = r.what;
    } catch (const std::bad_alloc&) {
      *error = "not enough memory for the text of the FIS file";
    }
    refused = true;
    return true;
  };
  const FileWrite write = write_whole_file(
      name.c_str(),
      [&](const WritePiece& write_piece, bool in_place) {
        bool written = false;
        const bool gave_up = refuses([&] {
          if (in_place) {  // kept whole: a device keeps what it is given
            Text whole(Text::Keep::Whole);
            fis_text(fis, whole);
            check_size(whole);
            written = write_piece(whole.bytes().data(), whole.size());
            return;
          }
          Text text(write_piece);
          try {
            fis_text(fis, text);
            check_size(text);
            text.flush();
            written = true;
          } catch (const Text::Stopped&) {
          }
        });
        return !gave_up && written;
      },
      FileMode::Binary);
  if (write.written) return true;
  if (!refused) {
    Text counted(Text::Keep::Count);
    if (refuses([&] {
          fis_text(fis, counted);
          check_size(counted);
        }))
      return false;
    *error = name + ": cannot write the file: " + std::strerror(write.error);
  }
  return false;
}

}  // namespace fisfile
