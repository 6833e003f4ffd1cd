// tskfuzzy::to_bytes and from_bytes: a model back bit for bit, the version
// mark refused, and bytes cut short, lengthened or corrupted refused without
// a crash or an allocation beyond their size.
#include "api/serialization.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "model/constants.h"
#include "model/membership.h"
#include "model/rule.h"
#include "model/system.h"

using tskfuzzy::Conjunction;
using tskfuzzy::Description;
using tskfuzzy::Error;
using tskfuzzy::ErrorKind;
using tskfuzzy::Model;

namespace {

// Comparing bits tells -0.0 from 0.0 and lets a NaN equal itself, neither of which == on doubles
// does. The copy through memcpy avoids reading a double through a pointer of another type.
std::uint64_t bits_of(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

// The way back, used to build a NaN with a chosen payload that no literal can give.
double from_bits(std::uint64_t b) {
  double x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

// Values whose bits a decimal text or a careless copy would change.
const double kOddValues[] = {0.1,
                             -0.0,
                             std::numeric_limits<double>::denorm_min(),
                             1.0 / 3.0,
                             from_bits(0x7FF8000000000123),  // a NaN with a payload
                             std::numeric_limits<double>::infinity(),
                             -1e308,
                             2.5};

// Three inputs, two outputs; the rules go through every function type, an
// input with no function, and the odd values as parameters and coefficients.
Model every_kind_of_model(Conjunction conjunction) {
  // The first output has one rule for each function type. With the type taken as (r + i) modulo
  // their number, every input meets every type once there.
  int rules[] = {MF_TYPE_COUNT, 2};
  System system(3, 2, rules);
  int value = 0;
  // Goes through the odd values in turn and adds the running count on every third call, so that
  // repeats of a value differ. The third call, for example, takes the smallest denormal, adds 3
  // and returns 3.
  auto next = [&value] {
    const double v = kOddValues[value % (sizeof kOddValues / sizeof kOddValues[0])];
    return v + (++value % 3 == 0 ? value : 0);
  };
  for (int o = 0; o < 2; ++o)
    for (int r = 0; r < rules[o]; ++r) {
      Rule* rule = system.read_Rule(r, o);
      for (int i = 0; i < 3; ++i) {
        if (o == 1 && i == 2) continue;  // no function at all
        const TYPE_MF type = static_cast<TYPE_MF>((r + i) % MF_TYPE_COUNT);
        // The type has to be set before the parameters, since it decides how many of them the loop
        // below fills.
        rule->change_function(type, i);
        for (int k = 0; k < MF_PARAM_NUMBER[type]; ++k) rule->read_function(i)->edit(k, next());
      }
      // One coefficient for each of the three inputs and one more for the constant.
      for (int k = 0; k <= 3; ++k) rule->write_TSK(next(), k);
    }
  double mins[] = {-1.0, -0.0, 0.1}, maxs[] = {1.0, 1e-310, 7.0};
  system.in_min(mins);
  system.in_max(maxs);
  Description d;
  // The byte 0xff is not valid in UTF-8, so the name survives only if it is treated as plain
  // bytes.
  d.name = "every\xff kind";
  // The second input repeats the first one's name and gets a label; the
  // third has none.
  d.inputs = {{"level", {-1.0, 1.0}}, {"level", {-0.0, 1e-310}}, {"", {0.1, 7.0}}};
  // Only the first of the two outputs is described, which leaves the second to be labelled.
  d.outputs = {{"rate", {-100, 100}}};
  return Model(std::move(system), std::move(d), conjunction);
}

// The sizes are asserted before they serve as loop bounds for both models. A failed ASSERT leaves
// only this helper; the calling test goes on.
void expect_same_bits(const Model& a, const Model& b) {
  const System &x = a.system(), &y = b.system();
  ASSERT_EQ(x.inputs(), y.inputs());
  ASSERT_EQ(x.outputs(), y.outputs());
  EXPECT_EQ(a.conjunction(), b.conjunction());
  EXPECT_EQ(a.description().name, b.description().name);
  for (int i = 0; i < x.inputs(); ++i) {
    EXPECT_EQ(a.description().inputs[i].name, b.description().inputs[i].name);
    EXPECT_EQ(a.description().inputs[i].labelled, b.description().inputs[i].labelled);
    EXPECT_EQ(bits_of(x.in_min(i)), bits_of(y.in_min(i)));
    EXPECT_EQ(bits_of(x.in_max(i)), bits_of(y.in_max(i)));
  }
  for (int o = 0; o < x.outputs(); ++o) {
    EXPECT_EQ(a.description().outputs[o].name, b.description().outputs[o].name);
    EXPECT_EQ(bits_of(x.out_min(o)), bits_of(y.out_min(o)));
    ASSERT_EQ(x.rule_count(o), y.rule_count(o));
    for (int r = 0; r < x.rule_count(o); ++r) {
      const Rule &p = x.rules_of(o)[r], &q = y.rules_of(o)[r];
      for (int i = 0; i < x.inputs(); ++i) {
        // A missing function must be missing on both sides, and only then may the slot be skipped.
        ASSERT_EQ(p.function(i) == nullptr, q.function(i) == nullptr);
        if (!p.function(i)) continue;
        ASSERT_EQ(p.function(i)->type(), q.function(i)->type());
        for (int k = 0; k < p.function(i)->n_param(); ++k)
          EXPECT_EQ(bits_of(p.function(i)->parameters()[k]),
                    bits_of(q.function(i)->parameters()[k]));
      }
      for (int k = 0; k <= x.inputs(); ++k)
        EXPECT_EQ(bits_of(p.coefficients()[k]), bits_of(q.coefficients()[k]));
    }
  }
}

TEST(Serialization, GivesTheModelBackBitForBit) {
  for (Conjunction conjunction : {Conjunction::Product, Conjunction::Minimum}) {
    const Model model = every_kind_of_model(conjunction);
    const std::string bytes = tskfuzzy::to_bytes(model);
    const Model back = tskfuzzy::from_bytes(bytes);
    expect_same_bits(model, back);
    // Writing the restored model again must give the same bytes, which also covers content that
    // the helper does not compare.
    EXPECT_EQ(tskfuzzy::to_bytes(back), bytes);
    // A label is not stored as a name, so the reader has to make it again from the input's place.
    EXPECT_EQ(back.description().inputs[1].name, "Input2");
    EXPECT_TRUE(back.description().inputs[1].labelled);
  }
  const Model empty;
  EXPECT_EQ(tskfuzzy::from_bytes(tskfuzzy::to_bytes(empty)).inputs(), 0);
}

TEST(Serialization, EvaluatesAsTheModelItWasMadeFrom) {
  // A model every slot of which evaluates: the odd values kept out.
  int rules[] = {3};
  System system(2, 1, rules);
  const TYPE_MF types[] = {GAUSSMF, BELLMF, SIGMF};
  for (int r = 0; r < 3; ++r) {
    Rule* rule = system.read_Rule(r, 0);
    for (int i = 0; i < 2; ++i) {
      // Neighbouring inputs get different types: the three rules pair Gaussian with bell, bell
      // with sigmoid and sigmoid with Gaussian.
      rule->change_function(types[(r + i) % 3], i);
      for (int k = 0; k < MF_PARAM_NUMBER[types[(r + i) % 3]]; ++k)
        rule->read_function(i)->edit(k, 0.3 + 0.1 * r + 0.7 * k + 0.01 * i);
    }
    for (int k = 0; k <= 2; ++k) rule->write_TSK(1.0 / (r + k + 3), k);
  }
  const Model model(std::move(system));
  const Model back = tskfuzzy::from_bytes(tskfuzzy::to_bytes(model));
  // The step 0.125 is exact in binary, so the loop makes exactly 17 points and includes 1.0.
  for (double x0 = -1.0; x0 <= 1.0; x0 += 0.125) {
    const double x[] = {x0, 0.5 - x0};
    double y = 0.0, z = 0.0;
    EXPECT_EQ(model.evaluate(x, &y), back.evaluate(x, &z));
    EXPECT_EQ(bits_of(y), bits_of(z));
  }
}

TEST(Serialization, RefusesAnotherVersionNamingBoth) {
  std::string bytes = tskfuzzy::to_bytes(every_kind_of_model(Conjunction::Product));
  // The version follows the mark of eight bytes, lowest byte first, so changing this one byte
  // turns version 1 into 2.
  bytes[8] = 2;
  try {
    tskfuzzy::from_bytes(bytes);
    FAIL() << "another version taken";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::Version);
    EXPECT_STREQ(e.what(),
                 "the bytes are of a tskfuzzy model of format version 2; this library reads "
                 "version 1");
  }
}

ErrorKind refusal_of(const std::string& bytes) {
  try {
    tskfuzzy::from_bytes(bytes);
  } catch (const Error& e) {
    return e.kind();
  }
  // No test expects Usage from here, so bytes that were accepted make the comparison fail.
  return ErrorKind::Usage;  // taken
}

TEST(Serialization, RefusesBytesCutShortLengthenedOrNotAModel) {
  const std::string bytes = tskfuzzy::to_bytes(every_kind_of_model(Conjunction::Minimum));
  // Every proper prefix is tried, from no bytes at all to one byte short.
  for (std::size_t size = 0; size < bytes.size(); ++size)
    EXPECT_EQ(refusal_of(bytes.substr(0, size)), ErrorKind::Model) << size;
  EXPECT_EQ(refusal_of(bytes + '\0'), ErrorKind::Model);
  EXPECT_EQ(refusal_of("TSKMODEX" + bytes.substr(8)), ErrorKind::Model);
  std::string conjunction = bytes;
  // Byte 12 follows the mark and the version and holds the conjunction.
  conjunction[12] = 2;
  EXPECT_EQ(refusal_of(conjunction), ErrorKind::Model);
  try {
    // The fixed fields before the name take 17 bytes, so 20 bytes leave only 3 of the name's 11.
    tskfuzzy::from_bytes(bytes.substr(0, 20));
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "not the bytes of a tskfuzzy model: they end within the model's name");
  }
}

TEST(Serialization, RefusesCountsTheBytesCannotHoldBeforeMakingAnything) {
  const std::string bytes = tskfuzzy::to_bytes(every_kind_of_model(Conjunction::Product));
  // After the mark, the version, the conjunction and the name come the
  // numbers of inputs and outputs.
  const std::size_t counts = 8 + 4 + 1 + 4 + std::strlen("every\xff kind");
  for (std::size_t at : {counts, counts + 4})
    for (const char* big : {"\xff\xff\xff\xff", "\x00\x00\x00\x80", "\x00\x00\x01\x00"}) {
      std::string hostile = bytes;
      // The length 4 is passed because some of these patterns contain zero bytes, at which a plain
      // C string would end. Read lowest byte first, they are 4294967295, 2147483648 and 65536.
      hostile.replace(at, 4, big, 4);
      EXPECT_EQ(refusal_of(hostile), ErrorKind::Model);
    }
  // The first output's number of rules, after the variables: level, two
  // without a name (a label), rate and one without.
  std::string rules = bytes;
  // Each variable takes 4 bytes for the length of its name, the name itself and 16 for its two
  // range limits; a labelled one has an empty name. With counts at 28 the sum is 145.
  const std::size_t first_count =
      counts + 8 + (4 + 5 + 16) + 2 * (4 + 16) + (4 + 4 + 16) + (4 + 16);
  // Makes sure that the offset really lands on the rule count, 14, or the refusal below could come
  // from some other field.
  ASSERT_EQ(rules.substr(first_count, 4), std::string("\x0e\x00\x00\x00", 4));
  // The largest positive 32-bit integer, which a check for negative counts alone would let
  // through.
  rules.replace(first_count, 4, "\xff\xff\xff\x7f", 4);
  EXPECT_EQ(refusal_of(rules), ErrorKind::Model);
}

TEST(Serialization, CorruptedBytesGiveAModelOrARefusalNeverACrash) {
  const std::string bytes = tskfuzzy::to_bytes(every_kind_of_model(Conjunction::Product));
  // A fixed start makes the sequence of corruptions the same on every run, so a failing trial can
  // be repeated.
  std::uint32_t state = 12345;
  for (int trial = 0; trial < 3000; ++trial) {
    std::string hostile = bytes;
    for (int flips = 0; flips < 1 + trial % 4; ++flips) {
      state = state * 1664525u + 1013904223u;
      // The bits from the eighth up choose the byte and the lowest three choose the bit in it.
      // Flips never change the length.
      hostile[(state >> 8) % hostile.size()] ^= static_cast<char>(1u << (state % 8));
    }
    try {
      const Model m = tskfuzzy::from_bytes(hostile);
      // Some flips only change a number or a letter and still leave a model. It must then write
      // out to the same size, so no byte was ignored.
      EXPECT_EQ(tskfuzzy::to_bytes(m).size(), hostile.size());
    } catch (const Error& e) {
      EXPECT_TRUE(e.kind() == ErrorKind::Model || e.kind() == ErrorKind::Version);
    }
  }
}

}  // namespace
