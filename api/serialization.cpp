// A Model as bytes and back (api/serialization.h has the layout).
#include "api/serialization.h"

#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "model/constants.h"
#include "model/membership.h"
#include "model/rule.h"
#include "model/system.h"

namespace tskfuzzy {

namespace {

// Writes a model into one flat byte string and rebuilds an equal model from it. The put_ helpers
// append fixed-width little-endian fields, and Reader takes the same fields off the front,
// refusing any read that passes the end. to_bytes and from_bytes go through the fields in the same
// order, since the bytes carry no field tags: a change to one must be made in the other, with a
// new kSerializationVersion. Counts come before what they count, so the reader can check them
// against the bytes left before it builds anything.
constexpr char kMark[] = "TSKMODEL";
// Leaves out the literal's terminating null, which is not written.
constexpr std::size_t kMarkBytes = sizeof kMark - 1;
// Stands where a function's type would, so no TYPE_MF may ever take this value.
constexpr std::uint8_t kNoFunction = 255;
// The fewest bytes a variable takes (an empty name, min, max).
constexpr std::uint64_t kVariableBytes = 4 + 8 + 8;

// Shifting the value, rather than copying its memory, gives the same bytes on any machine: 258
// (0x102) becomes 02 01 00 00.
void put_u32(std::string& out, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
}

void put_f64(std::string& out, double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  for (int k = 0; k < 8; ++k) out.push_back(static_cast<char>((bits >> (8 * k)) & 0xFF));
}

void put_text(std::string& out, const std::string& text) {
  put_u32(out, static_cast<std::uint32_t>(text.size()));
  out += text;
}

// Every malformed input ends here with kind Model; only a foreign version is reported otherwise.
[[noreturn]] void refuse(const std::string& why) {
  throw Error(ErrorKind::Model, "not the bytes of a tskfuzzy model: " + why);
}

// The bytes read from the front, each read checked against what is left.
class Reader {
 public:
  // Keeps a view, not a copy: the caller's bytes must outlive the reader and whatever take
  // returns.
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  // Cannot wrap below zero, because at_ moves only after need has passed.
  std::uint64_t left() const { return bytes_.size() - at_; }
  // Compares with what is left instead of adding to at_, so a huge count cannot overflow the test.
  void need(std::uint64_t count, const char* what) const {
    if (count > left()) refuse(std::string("they end within ") + what);
  }
  std::uint8_t u8(const char* what) {
    need(1, what);
    return static_cast<std::uint8_t>(bytes_[at_++]);
  }
  std::uint32_t u32(const char* what) {
    need(4, what);
    std::uint32_t v = 0;
    // The cast to unsigned char matters where char is signed: a byte of 0x80 or more would
    // otherwise be sign-extended and set all the higher bits.
    for (int k = 0; k < 4; ++k)
      v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes_[at_ + k])) << (8 * k);
    at_ += 4;
    return v;
  }
  double f64(const char* what) {
    need(8, what);
    std::uint64_t bits = 0;
    for (int k = 0; k < 8; ++k)
      bits |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes_[at_ + k])) << (8 * k);
    at_ += 8;
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
  }
  std::string text(const char* what) {
    const std::uint32_t size = u32(what);
    // Checked before the string is made, so a false length is refused without allocating for it.
    need(size, what);
    std::string t(bytes_.substr(at_, size));
    at_ += size;
    return t;
  }
  std::string_view take(std::size_t count, const char* what) {
    need(count, what);
    const std::string_view part = bytes_.substr(at_, count);
    at_ += count;
    return part;
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

}  // namespace

std::string to_bytes(const Model& model) {
  const System& system = model.system();
  const Description& d = model.description();
  const int n = system.inputs(), m = system.outputs();
  std::string out(kMark, kMarkBytes);
  put_u32(out, kSerializationVersion);
  out.push_back(static_cast<char>(model.conjunction() == Conjunction::Minimum ? 1 : 0));
  put_text(out, d.name);
  put_u32(out, static_cast<std::uint32_t>(n));
  put_u32(out, static_cast<std::uint32_t>(m));
  // A label is written as no name: the model gives it again when read.
  for (int i = 0; i < n; ++i) {
    put_text(out, d.inputs[i].labelled ? std::string() : d.inputs[i].name);
    put_f64(out, system.in_min(i));
    put_f64(out, system.in_max(i));
  }
  for (int o = 0; o < m; ++o) {
    put_text(out, d.outputs[o].labelled ? std::string() : d.outputs[o].name);
    put_f64(out, system.out_min(o));
    put_f64(out, system.out_max(o));
  }
  // All the rule counts precede the first rule, because the reader needs them together to
  // construct the System.
  for (int o = 0; o < m; ++o) put_u32(out, static_cast<std::uint32_t>(system.rule_count(o)));
  for (int o = 0; o < m; ++o) {
    const Rule* rules = system.rules_of(o);
    for (int r = 0; r < system.rule_count(o); ++r) {
      const Rule& rule = rules[r];
      for (int i = 0; i < n; ++i) {
        const Membership* f = rule.function(i);
        if (f == nullptr) {
          out.push_back(static_cast<char>(kNoFunction));
          continue;
        }
        const TYPE_MF type = f->type();
        out.push_back(static_cast<char>(type));
        const int count = MF_PARAM_NUMBER[type];
        // The reader knows only the type, so exactly MF_PARAM_NUMBER values must follow it; a
        // function holding fewer is padded with zeros.
        for (int k = 0; k < count; ++k) put_f64(out, k < f->n_param() ? f->parameters()[k] : 0.0);
      }
      const double* coefficients = rule.coefficients();
      for (int k = 0; k <= n; ++k) put_f64(out, coefficients[k]);
    }
  }
  return out;
}

Model from_bytes(std::string_view bytes) {
  Reader in(bytes);
  // The size is tested first so that short input gets the message about the mark, not the one
  // about ending early.
  if (bytes.size() < kMarkBytes || in.take(kMarkBytes, "the mark") != kMark)
    refuse("they do not begin with the mark TSKMODEL");
  // Read before the rest, as the layout of what follows is known only for this version.
  const std::uint32_t version = in.u32("the version");
  if (version != kSerializationVersion)
    throw Error(ErrorKind::Version, "the bytes are of a tskfuzzy model of format version " +
                                        std::to_string(version) + "; this library reads version " +
                                        std::to_string(kSerializationVersion));
  const std::uint8_t conjunction = in.u8("the conjunction");
  if (conjunction > 1) refuse("the conjunction " + std::to_string(conjunction) + " is unknown");
  Description d;
  d.name = in.text("the model's name");
  // Held in 64 bits so that the size products below cannot wrap: in 32 bits, two counts of
  // 2147483648 would add up to 0 and pass.
  const std::uint64_t n = in.u32("the number of inputs");
  const std::uint64_t m = in.u32("the number of outputs");
  // Every count is held to what the bytes left can hold before anything is
  // made of it.
  in.need((n + m) * kVariableBytes, "the variables");
  constexpr std::uint64_t kMostCount = std::numeric_limits<int>::max();
  // Separate statements fix the order name, min, max, as to_bytes writes them.
  const auto variable = [&in](const char* what) {
    Variable v;
    v.name = in.text(what);
    v.range.min = in.f64(what);
    v.range.max = in.f64(what);
    return v;
  };
  for (std::uint64_t i = 0; i < n; ++i) d.inputs.push_back(variable("an input"));
  for (std::uint64_t o = 0; o < m; ++o) d.outputs.push_back(variable("an output"));
  in.need(4 * m, "the numbers of rules");
  std::vector<int> counts;
  std::uint64_t total = 0;
  for (std::uint64_t o = 0; o < m; ++o) {
    const std::uint32_t count = in.u32("the numbers of rules");
    if (count > kMostCount) refuse("they end within the rules");
    // Dividing the bytes left avoids multiplying the total. With 2 inputs a rule takes at least 2
    // + 8 * 3 = 26 bytes, so 100 bytes left allow 3 rules in all. Parameters are not counted here;
    // each is checked when it is read.
    total += count;
    // Every rule takes a byte per input and inputs + 1 coefficients.
    if (total > in.left() / (n + 8 * (n + 1))) refuse("they end within the rules");
    counts.push_back(static_cast<int>(count));
  }
  // Must come before the casts to int below.
  if (n > kMostCount || m > kMostCount) refuse("they end within the variables");
  const int inputs = static_cast<int>(n);
  System system(inputs, static_cast<int>(m), counts.data());
  for (int o = 0; o < static_cast<int>(m); ++o)
    for (int r = 0; r < counts[o]; ++r) {
      // The rule is filled in place inside the system.
      Rule* rule = system.read_Rule(r, o);
      for (int i = 0; i < inputs; ++i) {
        const std::uint8_t type = in.u8("a rule");
        // Tested before the range check, which is meant for types that name a function.
        if (type == kNoFunction) continue;
        if (type >= MF_TYPE_COUNT)
          refuse("a rule has a function of the unknown type " + std::to_string(type));
        // The type is set first, then its parameters are written into that function.
        rule->change_function(static_cast<TYPE_MF>(type), i);
        for (int k = 0; k < MF_PARAM_NUMBER[type]; ++k) rule->edit_function(i, k, in.f64("a rule"));
      }
      for (int k = 0; k <= inputs; ++k) rule->write_TSK(in.f64("a rule"), k);
    }
  if (in.left() != 0) refuse("more bytes follow the model");
  return Model(std::move(system), std::move(d),
               conjunction == 1 ? Conjunction::Minimum : Conjunction::Product);
}

}  // namespace tskfuzzy
